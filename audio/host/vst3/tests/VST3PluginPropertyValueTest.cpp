/*
 * Checks the property value that stores a chosen VST3 plug-in: its path, class id, name and saved
 * state. Most tests build a saved XML form, read it into a value and look at what was opened, what
 * is reported missing and what is written back. A value whose module cannot be opened keeps its
 * state under a key made from the class id, so it can be saved again or relocated later. Each test
 * has its own scratch root, in which the default plug-in folder is created first.
 */
#include "audio/host/tests/support/ScratchUserRoot.h"
#include "audio/host/vst3/VST3PluginPropertyValue.h"
#include "audio/host/vst3/tests/support/VST3TestPlugins.h"
#include "serialization/XMLDataObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace Tavrel;
using Audio::VST3Host::CVST3PluginPropertyValue;
using Audio::VST3Host::GetVST3DefaultFolder;
using Serialization::CXmlDataObject;
using Testing::CNamesStream;
using Testing::SavedText;
using Testing::VST3ClassOf;
using Testing::VST3PluginPath;

namespace {

class VST3PluginPropertyValueTest : public ::testing::Test
{
protected:
    // m_root is constructed before this body runs, so the scratch root exists by the time
    // GetVST3DefaultFolder is asked. "Sub" is needed by the path tests below.
    VST3PluginPropertyValueTest() { std::filesystem::create_directories(GetVST3DefaultFolder() + "/Sub"); }

    // The saved text of a value read from `text`.
    static std::unique_ptr<CVST3PluginPropertyValue> Read(const std::string& text, bool* result = nullptr)
    {
        // The value is returned even if DeSerialize fails, so a test can inspect what a rejected
        // form leaves behind.
        CXmlDataObject xml("Plugin", Serialization::kXmlModeAttributes);
        EXPECT_TRUE(xml.LoadFromString(text.c_str(), text.size()));
        std::unique_ptr<CVST3PluginPropertyValue> value(new CVST3PluginPropertyValue);
        const bool read = value->DeSerialize(xml);
        if (result != nullptr)
            *result = read;
        return value;
    }

    // A saved form naming `path` (as saved) with the class id `id`.
    static std::string Form(const std::string& path, const std::string& id)
    {
        // The id appears twice, as the pluginID attribute and inside the name of the state's
        // element; the two must agree for the state to be found.
        return "<Plugin type=\"vst3\" path=\"" + path + "\" pluginID=\"" + id +
               "\" savedState=\"1\" pluginName=\"Echo\"><ioMap inputsCount=\"-1\" outputsCount=\"-1\"/>"
               "<plugin" + id + " version=\"1\" bypassed=\"0\" chunk=\"AAAA\"/></Plugin>";
    }

    Testing::CScratchUserRoot m_root;
};

} // namespace

TEST_F(VST3PluginPropertyValueTest, TheClassIdNamesTheStateAndOnlyThirtyTwoDigitsAreTaken)
{
    const Steinberg::uint8 bytes[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                        0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    CVST3PluginPropertyValue value;
    // Loading fails because the path does not exist, but the value still takes the class id, whose
    // bytes print in order as two digits each: 0x00, 0x11 become "0011".
    EXPECT_FALSE(value.LoadPlugin("/nowhere/Echo.vst3", Steinberg::FUID(reinterpret_cast<const char*>(bytes))));
    EXPECT_EQ(value.GetId().toString(), "00112233445566778899AABBCCDDEEFF");
    // A plug-in that never ran kept no state and saves none.
    CNamesStream unsaved;
    EXPECT_TRUE(value.Serialize(unsaved));
    EXPECT_EQ(unsaved.names, (std::vector<std::string>{"ioMap", "type", "path", "pluginID", "savedState", "pluginName"}));

    // A kept state is saved under the key.
    std::unique_ptr<CVST3PluginPropertyValue> kept = Read(Form("/nowhere/Echo", value.GetId().toString()));
    EXPECT_TRUE(kept->IsMissing());
    CNamesStream names;
    EXPECT_TRUE(kept->Serialize(names));
    EXPECT_EQ(names.names, (std::vector<std::string>{"ioMap", "type", "path", "pluginID", "savedState",
                                                     "plugin00112233445566778899AABBCCDDEEFF", "pluginName"}));

    // This id has 31 digits, one short. The read fails and the id stays at its default instead of
    // taking a partial value.
    bool read = true;
    std::unique_ptr<CVST3PluginPropertyValue> shortId =
        Read(Form("Echo", "00112233445566778899AABBCCDDEEF"), &read);
    EXPECT_FALSE(read);
    EXPECT_EQ(shortId->GetId(), Steinberg::FUID());
}

TEST_F(VST3PluginPropertyValueTest, PathsInsideTheFolderRoundTripAndAMissingModuleKeepsItsState)
{
    const std::string id = "0123456789ABCDEF0123456789ABCDEF";
    const std::string text = Form("Sub/Echo", id);
    bool read = false;
    std::unique_ptr<CVST3PluginPropertyValue> value = Read(text, &read);
    EXPECT_TRUE(read);
    // The saved path is relative to the default folder and lacks the extension: "Sub/Echo" becomes
    // the folder, "/Sub/Echo" and ".vst3". Saving takes both off again.
    EXPECT_EQ(std::string(value->GetPath().GetString()), GetVST3DefaultFolder() + "/Sub/Echo.vst3");
    EXPECT_TRUE(value->IsMissing());
    EXPECT_STREQ(value->GetPluginName().GetString(), "Echo");
    const std::string written = SavedText(*value);
    EXPECT_NE(written.find("path=\"Sub/Echo\""), std::string::npos) << written;
    EXPECT_NE(written.find("<plugin" + id + " version=\"1\" bypassed=\"0\" chunk=\"AAAA\"/>"), std::string::npos)
        << written;
    // Reading the written text and saving once more must change nothing, or a project with a
    // missing plug-in would drift with every save.
    EXPECT_EQ(SavedText(*Read(written)), written);
}

// A module of the right class outside the folder, or reached with "..",
// is not opened from saved data; inside the folder it is.
TEST_F(VST3PluginPropertyValueTest, SavedPathsNeverOpenModulesOutsideTheFolder)
{
    const Steinberg::FUID gainClass = VST3ClassOf("VST3TestGain");
    // With an invalid class id the refusals below would prove nothing, since no path could open
    // the plug-in.
    ASSERT_TRUE(gainClass.isValid());
    const std::string id = gainClass.toString();
    const std::string outside = VST3PluginPath("VST3TestGain");
    const std::string stem = outside.substr(0, outside.size() - 5); // without ".vst3"
    // Makes the same module reachable under a name inside the folder, so the cases differ only in
    // the path they save.
    std::filesystem::create_symlink(outside, GetVST3DefaultFolder() + "/Gain.vst3");

    struct Case
    {
        std::string saved;
        bool opened;
    };
    // "Sub/../Gain" leads to the very link that "Gain" opens, so it is the ".." that gets it
    // refused and not where it ends.
    const Case cases[] = {
        {stem, false},
        {"../../../../../../../../.." + stem, false},
        {"Sub/../Gain", false},
        {"Gain", true},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<CVST3PluginPropertyValue> value = Read(Form(c.saved, id));
        EXPECT_EQ(value->GetPlugin() != nullptr, c.opened) << c.saved;
        EXPECT_EQ(value->IsMissing(), !c.opened) << c.saved;
    }
    // The user's own choice opens the module where it is.
    CVST3PluginPropertyValue chosen;
    EXPECT_TRUE(chosen.LoadPlugin(outside.c_str(), gainClass));
    // And a missing value relocated there takes its kept state.
    std::unique_ptr<CVST3PluginPropertyValue> missing = Read(Form(stem, id));
    // Relocate is only meaningful on a value that failed to open; the path outside the folder
    // brings that about.
    ASSERT_TRUE(missing->IsMissing());
    EXPECT_TRUE(missing->Relocate(outside.c_str()));
    EXPECT_FALSE(missing->IsMissing());
    // The form said "Echo"; after relocation the name comes from the opened module.
    EXPECT_STREQ(missing->GetPluginName().GetString(), "Test Gain");
}

TEST_F(VST3PluginPropertyValueTest, SavingReportsEveryWrite)
{
    // Records each name like its base but reports failure for "pluginName", the last key in the
    // order listed above. Serialize must therefore carry even its final write into the result.
    class CRefusing : public CNamesStream
    {
    public:
        bool WriteString(const char* name, const char* text) override
        {
            CNamesStream::WriteString(name, text);
            return std::string(name) != "pluginName";
        }
    };
    CVST3PluginPropertyValue value;
    value.LoadPlugin(VST3PluginPath("VST3TestGain").c_str(), VST3ClassOf("VST3TestGain"));
    CRefusing refusing;
    EXPECT_FALSE(value.Serialize(refusing));
    // The same value succeeds with a stream that accepts everything, so the failure above came
    // from the refused write.
    CNamesStream accepting;
    EXPECT_TRUE(value.Serialize(accepting));
}
