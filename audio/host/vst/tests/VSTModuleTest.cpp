/*
 * The tests drive the plug-in host from both ends: they create adapters from test modules, and
 * they call the host callback as a plug-in would. A probe reports what a module saw, so a test
 * clears the probe's log, loads or destroys an adapter and then compares the calls. The callback
 * is tried with no effect, with an effect that has no adapter and with one that belongs to a live
 * adapter, since some answers depend on it.
 */
#include <gtest/gtest.h>

#include "audio/host/vst/VSTModule.h"
#include "audio/host/vst/tests/support/TestPlugins.h"
#include "platform/folders/StandardFolders.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio::VSTHost;
using Tavrel::Testing::LogOf;
using Tavrel::Testing::LogStartingWith;
using Tavrel::Testing::ProbeOf;
using Tavrel::Testing::TestPluginPath;

namespace {

std::unique_ptr<CVSTPluginAdapter> Load(const std::string& name, std::int32_t shellId = 0)
{
    // The raw pointer goes straight into an owner, so the adapter is destroyed when a test ends,
    // also after a failed assertion. Id 0 asks for no particular shell member.
    return std::unique_ptr<CVSTPluginAdapter>(CreateVSTPlugin(TestPluginPath(name).c_str(), shellId));
}

} // namespace

TEST(VSTModuleTest, AModuleOpensThroughItsEntryPointAndAnythingElseGivesNull)
{
    const struct
    {
        std::string file;
        bool loads;
        const char* entry; // the entry point the module's log names first
    } cases[] = {
        {"VSTTestGain", true, "VSTPluginMain"}, // exports both: the new name wins
        {"VSTTestMainOnly", true, "main"},      // a C module with the old name only
        {"VSTTestNullEffect", false, "VSTPluginMain"},
        {"VSTTestNoEntry", false, nullptr},
        {"VSTTestBroken", false, nullptr}, // a text file
        {"VSTTestEmpty", false, nullptr},  // a bundle folder without code
        {"VSTTestMissing", false, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        // The probe is fetched and its log cleared before loading, so that the first entry read
        // below belongs to this load. Without a probe there is no log to check.
        Testing::ITestPluginProbe* probe = ProbeOf(c.file);
        if (probe != nullptr)
            probe->ClearLog();
        std::unique_ptr<CVSTPluginAdapter> plugin = Load(c.file);
        EXPECT_EQ(plugin != nullptr, c.loads);
        // The VSTTestNullEffect row names an entry point and still expects no plug-in: the module
        // is called and loading fails afterwards. Rows with a null entry must fail before any
        // call.
        if (c.entry != nullptr)
        {
            ASSERT_NE(probe, nullptr);
            const std::vector<std::string> log = LogOf(*probe);
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.front(), c.entry);
        }
        else if (probe != nullptr)
        {
            EXPECT_EQ(probe->GetLogCount(), 0) << "no entry point was called";
        }
    }
    EXPECT_EQ(CreateVSTPlugin(nullptr, 0), nullptr);
    EXPECT_EQ(CreateVSTPlugin("", 0), nullptr);
    // Listing fails with an empty list in both cases, whether no code could run or the entry point
    // ran in vain.
    EXPECT_TRUE(GetShellPlugins(TestPluginPath("VSTTestBroken").c_str()).empty());
    EXPECT_TRUE(GetShellPlugins(TestPluginPath("VSTTestNullEffect").c_str()).empty());
}

TEST(VSTModuleTest, LoadingOpensTheEffectAsksItsDescriptionAndTeardownClosesIt)
{
    Testing::ITestPluginProbe* probe = ProbeOf("VSTTestGain");
    ASSERT_NE(probe, nullptr);
    probe->ClearLog();
    std::unique_ptr<CVSTPluginAdapter> plugin = Load("VSTTestGain");
    ASSERT_NE(plugin, nullptr);
    // Compared as a whole, so an extra, lost or reordered call fails. The single parameter is
    // asked as index 0, the two inputs and two outputs as 0 and 1.
    const std::vector<std::string> expected = {
        "VSTPluginMain",          "effOpen",           "effGetParamName 0",       "effGetParamLabel 0",
        "effGetInputProperties 0", "effGetInputProperties 1", "effGetOutputProperties 0", "effGetOutputProperties 1",
        "effCanDo bypass",        "effCanDo receiveTimeInfo", "effGetEffectName",       "effGetVendorString",
        "effGetProductString",    "effGetPlugCategory"};
    EXPECT_EQ(LogOf(*probe), expected);
    // The effect carries its adapter's address in resvd1, a way back from the bare AEffect that
    // the callback receives.
    EXPECT_EQ(plugin->GetEffect()->resvd1, reinterpret_cast<VstIntPtr>(plugin.get()));
    EXPECT_TRUE(CVSTPluginAdapter::IsReady(plugin.get()));

    probe->ClearLog();
    // Taken before the reset and compared as a difference, so other live effects of the module do
    // not matter.
    const int live = probe->GetLiveEffectsCount();
    plugin.reset();
    EXPECT_EQ(LogOf(*probe), std::vector<std::string>{"effClose"}) << "no effMainsChanged, nothing after effClose";
    EXPECT_EQ(probe->GetLiveEffectsCount(), live - 1);
    EXPECT_FALSE(CVSTPluginAdapter::IsReady(nullptr));
}

TEST(VSTModuleTest, AShellListsItsPluginsInOrderAndCreatesTheOneAsked)
{
    const CShellPluginInfos shell = GetShellPlugins(TestPluginPath("VSTTestShell").c_str());
    ASSERT_EQ(shell.size(), 3u);
    const struct
    {
        std::int32_t id;
        const char* name;
    } members[] = {{1001, "Shell Gain"}, {1002, "Shell Echo"}, {1003, "Shell Latency"}};
    for (std::size_t i = 0; i < shell.size(); ++i)
    {
        EXPECT_EQ(shell[i].id, members[i].id);
        EXPECT_STREQ(shell[i].name.GetString(), members[i].name);
    }
    // An ordinary module is one plug-in with id 0 and its file's name.
    const CShellPluginInfos single = GetShellPlugins(TestPluginPath("VSTTestGain").c_str());
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].id, 0);
    EXPECT_STREQ(single[0].name.GetString(), "VSTTestGain");

    Testing::ITestPluginProbe* probe = ProbeOf("VSTTestShell");
    ASSERT_NE(probe, nullptr);
    // 4242 is no member and gives null. 0 gives the shell itself, with its own unique id and no
    // inputs, where the members made here have two.
    const struct
    {
        std::int32_t asked;
        bool made;
        std::int32_t uniqueID;
        int inputs;
    } creations[] = {{1002, true, 1002, 2}, {1003, true, 1003, 2}, {4242, false, 0, 0}, {0, true, 0x5453686c, 0}};
    for (const auto& c : creations)
    {
        SCOPED_TRACE(c.asked);
        std::unique_ptr<CVSTPluginAdapter> plugin = Load("VSTTestShell", c.asked);
        EXPECT_EQ(probe->GetCreationShellId(), c.asked) << "the id, while the entry point runs";
        // Checked after the failed 4242 round too: a refused creation must not leave its id behind
        // for later queries.
        EXPECT_EQ(GetCurrentShellPluginId(), 0);
        // Ends the test on a mismatch, so the 4242 round alone reaches the null check below and
        // skips the calls through the pointer.
        ASSERT_EQ(plugin != nullptr, c.made);
        if (!plugin)
            continue;
        EXPECT_EQ(plugin->GetUniqueID(), c.uniqueID);
        EXPECT_EQ(plugin->GetProcessor().GetProcessInfo().GetInputs().GetCount(), c.inputs);
        // Asked again later, the member hears 0.
        EXPECT_EQ(probe->CallHost(plugin->GetEffect(), audioMasterCurrentId, 0, 0, nullptr, 0.0f), 0);
    }
}

TEST(VSTModuleTest, TheCallbackGivesItsConstantAnswersToAnyoneAndTheRestOnlyToAReadyAdapter)
{
    char vendor[64];
    char product[64];
    // A string query answers 0 without a buffer and 1 with one. The audioMasterSizeWindow row
    // passes the width 640 as index and the height 480 as value, and gets 1 even with no adapter.
    const struct
    {
        VstInt32 opcode;
        VstInt32 index;
        VstIntPtr value;
        void* ptr;
        VstIntPtr answer;
    } cases[] = {
        {audioMasterVersion, 0, 0, nullptr, 2400},
        {audioMasterCurrentId, 0, 0, nullptr, 0},
        {audioMasterGetVendorVersion, 0, 0, nullptr, 1000},
        {audioMasterGetLanguage, 0, 0, nullptr, kVstLangEnglish},
        {audioMasterGetSampleRate, 0, 0, nullptr, 44100},
        {audioMasterGetBlockSize, 0, 0, nullptr, 512},
        {audioMasterGetTime, 0, 0, nullptr, 0},
        {audioMasterProcessEvents, 0, 0, nullptr, 0},
        {audioMasterSizeWindow, 640, 480, nullptr, 1},
        {audioMasterAutomate, 0, 0, nullptr, 0},
        {audioMasterBeginEdit, 0, 0, nullptr, 0},
        {audioMasterIOChanged, 0, 0, nullptr, 0},
        {audioMasterIdle, 0, 0, nullptr, 0},
        {audioMasterGetVendorString, 0, 0, nullptr, 0},
        {audioMasterGetVendorString, 0, 0, vendor, 1},
        {audioMasterGetProductString, 0, 0, product, 1},
        {99, 0, 0, nullptr, 0},
    };
    // Zeroing leaves resvd1 null, so this effect leads to no adapter and must get the same answers
    // as no effect at all. Uninitialised, the field could pass for an address.
    AEffect orphan;
    std::memset(&orphan, 0, sizeof(orphan));
    for (AEffect* effect : {static_cast<AEffect*>(nullptr), &orphan})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.opcode);
            EXPECT_EQ(HostCallback(effect, c.opcode, c.index, c.value, c.ptr, 0.0f), c.answer);
        }
    }
    EXPECT_STREQ(vendor, "Orvane Audio");
    EXPECT_STREQ(product, "Orvane's VST Host");
}

TEST(VSTModuleTest, CanDoAnswersTheHostsCapabilitiesByExactText)
{
    std::unique_ptr<CVSTPluginAdapter> plugin = Load("VSTTestGain");
    ASSERT_NE(plugin, nullptr);
    // The whole text must match, case and blanks included: "SizeWindow" and "receiveVstEvents "
    // answer 0 although "sizeWindow" and "receiveVstEvents" answer 1.
    const struct
    {
        const char* text;
        VstIntPtr answer;
    } cases[] = {
        {"sizeWindow", 1},        {"SizeWindow", 0},          {"sendVstEvents", 1},   {"sendVstMidiEvent", 1},
        {"receiveVstMidiEvent", 1}, {"receiveVstEvents", 1},  {"shellCategory", 1},   {"sendVstTimeInfo", 1},
        {"receiveVstEvents ", 0}, {"openFileSelector", 0},    {"", 0},
    };
    for (AEffect* effect : {static_cast<AEffect*>(nullptr), plugin->GetEffect()})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(HostCallback(effect, audioMasterCanDo, 0, 0, const_cast<char*>(c.text), 0.0f), c.answer);
        }
    EXPECT_EQ(HostCallback(plugin->GetEffect(), audioMasterCanDo, 0, 0, nullptr, 0.0f), 0);
}

TEST(VSTModuleTest, AReadyAdapterAnswersItsProcessorsRateAndBlockSize)
{
    std::unique_ptr<CVSTPluginAdapter> plugin = Load("VSTTestGain");
    ASSERT_NE(plugin, nullptr);
    AEffect* effect = plugin->GetEffect();
    // Without an adapter the answer is 512, so 1024 also shows that the adapter was found through
    // the effect.
    EXPECT_EQ(HostCallback(effect, audioMasterGetBlockSize, 0, 0, nullptr, 0.0f), 1024) << "before Init";
    EXPECT_EQ(HostCallback(effect, audioMasterGetSampleRate, 0, 0, nullptr, 0.0f), 44100);
    // The rate is cut, not rounded: 22050.75 gives 22050, where rounding would give 22051. A
    // maximum block of -1 or 0 gives 1024.
    const struct
    {
        double rate;
        int maxBlock;
        VstIntPtr rateAnswer;
        VstIntPtr blockAnswer;
    } cases[] = {{48000.0, 256, 48000, 256}, {22050.75, -1, 22050, 1024}, {96000.0, 0, 96000, 1024}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        Audio::DSP::CAudioInitSettings settings;
        settings.maxBlockSize = c.maxBlock;
        // The same processor is set up again in each round, so the second one also shows that the
        // 256 of the first is not kept.
        plugin->GetProcessor().Init(c.rate, settings);
        EXPECT_EQ(HostCallback(effect, audioMasterGetSampleRate, 0, 0, nullptr, 0.0f), c.rateAnswer);
        EXPECT_EQ(HostCallback(effect, audioMasterGetBlockSize, 0, 0, nullptr, 0.0f), c.blockAnswer);
    }
}

TEST(VSTModuleTest, TheDefaultFolderLiesUnderTheLibraryOfTheStandardFolders)
{
    // The folder is worked out from the root in force when it is asked for, so the root must be
    // set first. The check that follows does not end the test on failure, so the second root call
    // still runs.
    Platform::SetStandardFoldersRoot("/tmp/tavrel-vst-folders-test");
    EXPECT_EQ(GetDefaultVSTFolder(), "/tmp/tavrel-vst-folders-test/Library/Audio/Plug-ins/VST");
    Platform::SetStandardFoldersRoot("");
    EXPECT_STREQ(GetVSTExtension(), "vst");
}
