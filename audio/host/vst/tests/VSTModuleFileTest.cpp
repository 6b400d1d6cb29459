/*
 * These tests pin down how a module path on Linux becomes a plug-in or a refusal with a reason.
 * They put module files into scratch folders, whole copies or prefixes of one working shared
 * object as well as files that are no module, and pass the paths to the functions that create,
 * list and resolve. The program headers of the working object give the exact length at which a cut
 * file becomes loadable, and two tests stand on either side of it.
 */
#include "audio/host/tests/support/ScratchUserRoot.h"
#include "audio/host/vst/VSTModule.h"
#include "audio/host/vst/VSTPluginPropertyValue.h"
#include "audio/host/vst/tests/support/TestPlugins.h"
#include "serialization/XMLDataObject.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Tavrel;
using Audio::VSTHost::CreateVSTPlugin;
using Audio::VSTHost::CVSTPluginAdapter;
using Audio::VSTHost::CVSTPluginPropertyValue;
using Audio::VSTHost::GetDefaultVSTFolder;
using Audio::VSTHost::GetShellPlugins;
using Audio::VSTHost::GetVSTModuleFile;

namespace {

std::string GainFile()
{
    return Testing::TestPluginPath("VSTTestGain") + "/Contents/Linux/VSTTestGain.so";
}

// The first `length` bytes of the file, written to `target`.
void WritePrefix(const std::string& source, const std::string& target, std::size_t length)
{
    std::ifstream in(source, std::ios::binary);
    std::vector<char> bytes(length);
    in.read(bytes.data(), static_cast<std::streamsize>(length));
    std::ofstream out(target, std::ios::binary);
    // gcount is what the read delivered, so a source shorter than `length` gives a shorter copy,
    // not one padded with the vector's zeros. Both streams close on return, before a caller loads
    // the file.
    out.write(bytes.data(), in.gcount());
}

// Where the file's last loadable segment ends: a file cut before it cannot
// be mapped whole.
std::size_t LoadableEnd(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    Elf64_Ehdr header{};
    in.read(reinterpret_cast<char*>(&header), sizeof(header));
    std::size_t end = 0;
    for (int i = 0; i < header.e_phnum; ++i)
    {
        Elf64_Phdr segment{};
        // Entries follow one another from e_phoff: with e_phoff 64 and 56-byte entries, entry 2
        // starts at 64 + 2 * 56 = 176.
        in.seekg(static_cast<std::streamoff>(header.e_phoff + i * sizeof(segment)));
        in.read(reinterpret_cast<char*>(&segment), sizeof(segment));
        // Counts p_filesz, not p_memsz, since zero-filled data has no bytes in the file. A segment
        // at offset 8192 with 600 bytes in the file ends at 8792.
        if (segment.p_type == PT_LOAD)
            end = std::max<std::size_t>(end, segment.p_offset + segment.p_filesz);
    }
    return end;
}

} // namespace

TEST(VSTModuleFileTest, ATruncatedModuleIsRefusedWithItsReasonBeforeTheLoaderMapsIt)
{
    Testing::CScratchUserRoot root;
    const std::string folder = GetDefaultVSTFolder();
    std::filesystem::create_directories(folder);
    const std::size_t end = LoadableEnd(GainFile());
    // Stops the test if the headers could not be read and gave 0, and keeps the 2000-byte cut well
    // short of the end.
    ASSERT_GT(end, 4000u);
    // With an end of 10000 the lengths are 2000, 5000 and 9999; the last lacks a single byte, the
    // tightest case that must be refused.
    for (const std::size_t length : {std::size_t(2000), end / 2, end - 1})
    {
        SCOPED_TRACE(length);
        const std::string cut = folder + "/Cut" + std::to_string(length) + ".so";
        WritePrefix(GainFile(), cut, length);
        std::string error;
        std::unique_ptr<CVSTPluginAdapter> plugin(CreateVSTPlugin(cut.c_str(), 0, &error));
        EXPECT_EQ(plugin, nullptr);
        EXPECT_NE(error.find("is truncated"), std::string::npos) << error;
        EXPECT_NE(error.find(cut), std::string::npos) << "the message names the file: " << error;
        EXPECT_TRUE(GetShellPlugins(cut.c_str()).empty());

        // A saved state naming it in the user's folder reads with the plug-in
        // missing, as for a module that is not there, and keeps its form.
        const std::string form = "<Plugin type=\"vst\" path=\"Cut" + std::to_string(length) +
                                 ".so\" pluginID=\"1414743662\" savedState=\"0\" pluginName=\"Gain\"/>";
        Serialization::CXmlDataObject xml("Plugin", Serialization::kXmlModeAttributes);
        ASSERT_TRUE(xml.LoadFromString(form.c_str(), form.size()));
        CVSTPluginPropertyValue value;
        value.DeSerialize(xml);
        EXPECT_EQ(value.GetPlugin(), nullptr);
        EXPECT_TRUE(value.IsMissing());
        // The saved path is relative: "Cut2000.so" is read as the full path in the default folder,
        // and saving turns it back into the short form.
        EXPECT_EQ(value.GetPath().GetString(), cut);
        EXPECT_NE(Testing::SavedText(value).find("path=\"Cut" + std::to_string(length) + ".so\""), std::string::npos);
    }
}

TEST(VSTModuleFileTest, WhatDoesNotLoadSaysWhyAndTheLoadersReasonComesAlong)
{
    Testing::CScratchUserRoot root;
    const std::string folder = root.GetPath() + "/files";
    std::filesystem::create_directories(folder);
    // At 201 bytes the file is longer than a 64-byte ELF64 header, so its content and not its
    // length is the reason given.
    std::ofstream(folder + "/Text.so") << std::string(200, 'x') << "\n";
    std::ofstream(folder + "/Empty.so");
    // An ELF object for this machine that the loader itself refuses: an
    // executable that is no shared object's loadable form.
    std::filesystem::copy_file("/bin/true", folder + "/Program.so");
    // Missing.so is never written. For Program.so only the file name is expected, which leaves the
    // loader's own wording open.
    const struct
    {
        const char* file;
        const char* reason;
    } cases[] = {{"Text.so", "is not an ELF file"},
                 {"Empty.so", "is too short for a shared object (0 bytes)"},
                 {"Missing.so", "there is no module file or folder"},
                 {"Program.so", "Program.so"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::string error;
        std::unique_ptr<CVSTPluginAdapter> plugin(CreateVSTPlugin((folder + "/" + c.file).c_str(), 0, &error));
        EXPECT_EQ(plugin, nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(CreateVSTPlugin(Testing::TestPluginPath("VSTTestNoEntry").c_str(), 0, &error), nullptr);
    EXPECT_NE(error.find("exports neither"), std::string::npos) << error;
}

TEST(VSTModuleFileTest, AFileCutAfterItsLoadableSegmentsStillLoads)
{
    Testing::CScratchUserRoot root;
    const std::string cut = root.GetPath() + "/Whole.so";
    // One byte more than the longest refused cut. What is lost lies after the segments, such as
    // section headers, which the loader does not need for mapping.
    WritePrefix(GainFile(), cut, LoadableEnd(GainFile()));
    std::string error;
    std::unique_ptr<CVSTPluginAdapter> plugin(CreateVSTPlugin(cut.c_str(), 0, &error));
    EXPECT_NE(plugin, nullptr) << error;
}

TEST(VSTModuleFileTest, AModuleIsASharedObjectOrABundleWithItsCodeInsideOrBeside)
{
    Testing::CScratchUserRoot root;
    const std::string folder = root.GetPath() + "/modules";
    std::filesystem::create_directories(folder + "/Beside.vst");
    std::filesystem::copy_file(GainFile(), folder + "/Beside.vst/Beside.so");
    std::filesystem::copy_file(GainFile(), folder + "/Plain.so");
    // Code lying directly in the folder resolves to that inner file, a plain file to itself.
    EXPECT_EQ(GetVSTModuleFile(folder + "/Beside.vst"), folder + "/Beside.vst/Beside.so");
    EXPECT_EQ(GetVSTModuleFile(folder + "/Plain.so"), folder + "/Plain.so");
    EXPECT_EQ(GetVSTModuleFile(Testing::TestPluginPath("VSTTestGain")), Testing::TestPluginPath("VSTTestGain"))
        << "a bundle with Contents/Linux is opened as a bundle";
    for (const std::string& module : {folder + "/Beside.vst", folder + "/Plain.so"})
    {
        std::unique_ptr<CVSTPluginAdapter> plugin(CreateVSTPlugin(module.c_str(), 0));
        ASSERT_NE(plugin, nullptr) << module;
        EXPECT_STREQ(plugin->GetProductInfo().GetName(), "Test Gain");
    }
}
