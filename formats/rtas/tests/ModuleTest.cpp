// The plug-in as a loadable object: what it exports, and loading,
// unloading and loading again several copies of it.

#include "formats/rtas/tests/support/LoadedPlugin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace TavrelExt {
namespace RTASPlugin {
namespace Testing {
namespace {

std::string RunCommand(const std::string& command, int& status)
{
    std::string output;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        status = -1;
        return output;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
        output += buffer;
    status = pclose(pipe);
    return output;
}

TEST(RTASModuleTest, ExportsOnlyTheEntryTable)
{
    int status = 0;
    RunCommand("command -v nm >/dev/null 2>&1", status);
    if (status != 0)
        GTEST_SKIP() << "nm is not installed";
    const std::string listing = RunCommand("nm -D --defined-only '" + GetBuiltModulePath() + "'", status);
    ASSERT_EQ(status, 0) << listing;
    std::vector<std::string> symbols;
    size_t start = 0;
    while (start < listing.size())
    {
        size_t end = listing.find('\n', start);
        if (end == std::string::npos)
            end = listing.size();
        const std::string line = listing.substr(start, end - start);
        if (!line.empty())
            symbols.push_back(line.substr(line.rfind(' ') + 1));
        start = end + 1;
    }
    EXPECT_EQ(symbols, std::vector<std::string>{TAVREL_RTAS_ENTRY_SYMBOL});
}

TEST(RTASModuleTest, FileHasNoVersionSuffixAndADataFolderBesideIt)
{
    namespace fs = std::filesystem;
    const fs::path module(GetBuiltModulePath());
    EXPECT_EQ(module.filename().string(), "FlexibleDistortion.so");
    EXPECT_TRUE(fs::is_directory(module.parent_path() / "FlexibleDistortion data"));
}

// One session of a host with one copy: the group built and deleted twice,
// an instance rendering a block in between.
void RunSession(const CLoadedPlugin& plugin)
{
    for (int round = 0; round < 2; ++round)
    {
        TavrelRTASGroup* group = plugin->CreateGroup();
        ASSERT_NE(group, nullptr);
        TavrelRTASGroupInfo info;
        ASSERT_EQ(plugin->GetGroupInfo(group, &info), 0);
        ASSERT_GT(info.effectTypesCount, 0);
        const TavrelRTASInstanceSetup setup = MakeSetup(48000, 64);
        TavrelRTASInstance* instance = plugin->CreateInstance(group, 0, &setup);
        ASSERT_NE(instance, nullptr);
        int32_t inputs = 0;
        int32_t outputs = 0;
        ASSERT_EQ(plugin->GetInstanceChannels(instance, &inputs, &outputs), 0);
        std::vector<std::vector<float>> in(inputs + 1, std::vector<float>(64, 0.25f));
        std::vector<std::vector<float>> out(outputs, std::vector<float>(64, 0.0f));
        std::vector<float*> inPointers;
        std::vector<float*> outPointers;
        for (auto& channel : in)
            inPointers.push_back(channel.data());
        for (auto& channel : out)
            outPointers.push_back(channel.data());
        EXPECT_EQ(plugin->Render(instance, inPointers.data(), outPointers.data(), 64), 0);
        // A group with a live instance is not deleted.
        EXPECT_EQ(plugin->DeleteGroup(group), kTavrelRTASErrorBusy);
        EXPECT_EQ(plugin->DeleteInstance(instance), 0);
        EXPECT_EQ(plugin->DeleteGroup(group), 0);
    }
}

TEST(RTASModuleTest, TwoCopiesLoadedAndUnloadedTwiceBuildTheirProcessInfoOnceEach)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("rtas-module-test-" + std::to_string(::getpid()));
    const std::string first = CopyModule((root / "a").string());
    const std::string second = CopyModule((root / "b").string());
    for (int load = 0; load < 2; ++load)
    {
        CLoadedPlugin a(first);
        CLoadedPlugin b(second);
        ASSERT_TRUE(a.IsLoaded());
        ASSERT_TRUE(b.IsLoaded());
        // Two copies are two modules, each with its own state.
        ASSERT_NE(&*a, &*b);
        RunSession(a);
        RunSession(b);
        for (const CLoadedPlugin* plugin : {&a, &b})
        {
            TavrelRTASModuleInfo info;
            ASSERT_EQ((*plugin)->GetModuleInfo(&info), 0);
            // Once per loaded module: had the object stayed mapped after the
            // first unload, the second load would count 2.
            EXPECT_EQ(info.processInfoBuilds, 1) << "load " << load;
            // One effect per instance (two in a session): the first instance
            // takes the one the layouts were learnt from.
            EXPECT_EQ(info.effectBuilds, 2) << "load " << load;
            EXPECT_EQ(info.liveGroups, 0);
            EXPECT_EQ(info.liveInstances, 0);
        }
    }
    fs::remove_all(root);
}

TEST(RTASModuleTest, ABlockLongerThanAnnouncedIsRefused)
{
    CLoadedPlugin plugin(GetBuiltModulePath());
    ASSERT_TRUE(plugin.IsLoaded());
    TavrelRTASGroup* group = plugin->CreateGroup();
    ASSERT_NE(group, nullptr);
    const TavrelRTASInstanceSetup setup = MakeSetup(44100, 64);
    TavrelRTASInstance* instance = plugin->CreateInstance(group, 0, &setup);
    ASSERT_NE(instance, nullptr);
    std::vector<float> in(2 * 65, 0.5f);
    std::vector<float> out(65, 7.0f);
    float* inputs[] = {in.data(), in.data() + 65};
    float* outputs[] = {out.data()};
    EXPECT_EQ(plugin->Render(instance, inputs, outputs, 65), kTavrelRTASErrorBlockTooLarge);
    EXPECT_EQ(out[0], 7.0f);
    EXPECT_EQ(plugin->Render(instance, inputs, outputs, 64), kTavrelRTASNoError);
    EXPECT_NE(out[0], 7.0f);
    // Control numbers outside the controls are told apart.
    EXPECT_EQ(plugin->SetControlValue(instance, 0, 5), kTavrelRTASErrorArgument);
    EXPECT_EQ(plugin->SetControlValue(instance, plugin->GetControlsCount(instance) + 1, 5), kTavrelRTASErrorArgument);
    EXPECT_EQ(plugin->DeleteInstance(instance), 0);
    EXPECT_EQ(plugin->DeleteGroup(group), 0);
}

} // namespace
} // namespace Testing
} // namespace RTASPlugin
} // namespace TavrelExt
