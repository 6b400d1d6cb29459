/*
 * Checks that a plug-in configuration finds its settings file, loads it once and keeps every
 * caller of Initialize waiting until that load is done. The file paths come first: a test writes
 * the file or fills in the data path, then Initialize reads the settings through the
 * configuration's own paths object. Several threads share one configuration and its parameter
 * collections by reference, so each test joins them before looking at the results. The bypass
 * parameter, used as an input of the configuration, is checked by itself.
 */
#include "audio/plugin/PluginConfig.h"

#include "audio/plugin/BypassParam.h"
#include "audio/plugin/tests/support/PluginTestSupport.h"
#include "foundation/system/FilePath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace Tavrel::Audio::Plugin;
using Tavrel::DataModel::Objects::CParamInfo;
using Tavrel::DataModel::Objects::CParamInfoCollection;

namespace {

class StaticConfigTest : public Testing::UserRootTest
{
};

// Counts the reads of the settings file's path: each load reads it once.
class CCountingPaths : public CAudioPluginDummyFilePaths
{
public:
    // The count goes up before the base class answers, so a read is noticed even when the path
    // turns out empty.
    const char* GetGlobalSettingsFilePath() const override
    {
        ++reads;
        return CAudioPluginDummyFilePaths::GetGlobalSettingsFilePath();
    }
    // Mutable because the path getter is const, atomic because several threads may ask for the
    // path at once.
    mutable std::atomic<int> reads{0};
};

} // namespace

TEST_F(StaticConfigTest, CoresBuiltAtOnceInitialiseTheConfigurationOnce)
{
    CPackageInfo package("Orvane Audio", "Orvane's Drevak", "");
    {
        // A separate paths object for the same package leads to the file the configuration will
        // read. The file has to exist before Initialize runs.
        CAudioPluginDllFilePaths paths(&package);
        Testing::WriteText(paths.GetGlobalSettingsFilePath(),
                           "<GlobalSettings version='4' programChangeChannel='7'><inputCCSettings/>"
                           "<outputCCSettings/></GlobalSettings>");
    }
    TAudioPluginConfig<CAudioPluginDllFilePaths> config(&package);
    EXPECT_FALSE(config.IsInitialized());
    // The settings refer to the configuration's own paths object, not to a copy, so a path filled
    // in later reaches them too.
    EXPECT_EQ(&config.GetDefaultSettings().GetFilePaths(), &config.GetFilePaths());

    CParamInfoCollection inputs;
    // Two inputs, the first of them the bypass switch. The input count expected at the end comes
    // from here, the channel 7 from the file.
    inputs.GetStorage().SetSize(2, true);
    BuildBypassParamInfo(inputs.GetStorage()[0]);
    CParamInfoCollection outputs;
    std::vector<std::thread> cores;
    for (int i = 0; i < 4; ++i)
        cores.emplace_back([&] { config.Initialize(inputs, outputs); });
    for (std::thread& core : cores)
        core.join();
    EXPECT_TRUE(config.IsInitialized());
    EXPECT_EQ(config.GetDefaultSettings().GetProgramChangeChannel(), 7);
    EXPECT_EQ(config.GetDefaultSettings().GetInputCount(), 2);
}

TEST(BypassParamTest, IsAnOffOnSwitchThatStartsOff)
{
    CParamInfo bypass;
    BuildBypassParamInfo(bypass);
    EXPECT_STREQ(bypass.GetName(), "Bypass");
    EXPECT_EQ(bypass.GetType(), Tavrel::DataModel::Objects::kParamTypeBoolean);
    EXPECT_EQ(bypass.GetMin(), 0.0);
    EXPECT_EQ(bypass.GetMax(), 1.0);
    EXPECT_EQ(bypass.GetDefault(), 0.0);
    char* text = nullptr;
    bypass.GetValueToText().ValueToText(1.0, text);
    EXPECT_EQ(Testing::Take(text), "On");
    bypass.GetValueToText().ValueToText(0.0, text);
    EXPECT_EQ(Testing::Take(text), "Off");
}

TEST_F(StaticConfigTest, TheDevelopmentLayoutIsFilledBeforeInitialising)
{
    TAudioPluginConfig<CAudioPluginDummyFilePaths> config;
    // Until InitWithDataPath has run, this layout has an empty settings path, so that call must
    // come before Initialize.
    EXPECT_STREQ(config.GetFilePaths().GetGlobalSettingsFilePath(), "");
    config.GetPaths().InitWithDataPath((root + "/a/b/c/d/e/f/g/h/i/x data").c_str(), "id", nullptr);
    EXPECT_NE(std::string(config.GetFilePaths().GetGlobalSettingsFilePath()).find("id-globalSettings.xml"),
              std::string::npos);
    CParamInfoCollection none;
    config.Initialize(none, none);
    EXPECT_TRUE(config.GetDefaultSettings().SaveSettingsFile());
    EXPECT_TRUE(Tavrel::System::CFilePath::Exists(config.GetFilePaths().GetGlobalSettingsFilePath()));
}

// Cores built on several threads at once load the settings once, and none
// of them goes on before that load is complete.
TEST_F(StaticConfigTest, ConcurrentInitialisationLoadsOnceAndWaitsForIt)
{
    // A configuration loads only once, so each round needs a new one to race on. Repeating it
    // gives the threads more chances to interleave differently.
    for (int round = 0; round < 20; ++round)
    {
        TAudioPluginConfig<CCountingPaths> config;
        config.GetPaths().InitWithDataPath((root + "/a/b/c/d/e/f/g/h/i/x data").c_str(), "id", nullptr);
        CParamInfoCollection inputs;
        inputs.GetStorage().SetSize(1, true);
        CParamInfoCollection outputs;
        std::atomic<int> ready{0};
        std::atomic<int> sawUninitialised{0};
        std::vector<std::thread> cores;
        for (int i = 0; i < 6; ++i)
            cores.emplace_back([&] {
                // Each thread reports in and spins until all six have, so that the Initialize
                // calls start as close together as possible.
                ++ready;
                while (ready.load() < 6)
                {
                }
                config.Initialize(inputs, outputs);
                // Checked straight after the thread's own call: a thread that returned while
                // another was still loading would be counted here.
                if (!config.IsInitialized())
                    ++sawUninitialised;
            });
        for (std::thread& core : cores)
            core.join();
        // The test itself does not ask for the path, as that would add to the count.
        EXPECT_EQ(config.GetPaths().reads.load(), 1);
        EXPECT_EQ(sawUninitialised.load(), 0);
    }
}
