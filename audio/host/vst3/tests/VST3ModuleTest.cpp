/*
 * Checks how plug-in modules are loaded, described and unloaded, with the order of the calls as
 * the main witness. A test plug-in's probe logs what the host calls and counts the objects still
 * alive; a test clears the log, acts and compares. The probe outlasts the adapters made from its
 * module, so it can still be read once the plug-in is gone. Timers are declared before the adapter
 * that uses them and are thus destroyed after it.
 */
#include <gtest/gtest.h>

#include "audio/host/vst3/VST3Module.h"
#include "audio/host/vst3/tests/support/VST3TestPlugins.h"
#include "platform/folders/StandardFolders.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio::VST3Host;
using namespace Tavrel::Testing;

namespace {

// The adapter runs its idle timer in the given timers, so they must outlive it. A failed load
// gives an empty pointer.
std::unique_ptr<CVST3PluginAdapter> Load(const std::string& name, const Steinberg::FUID& id, CRunLoopTimers& timers)
{
    return std::unique_ptr<CVST3PluginAdapter>(CreateVST3PluginAdapter(VST3PluginPath(name).c_str(), id, &timers));
}

// The log without the probing of the bus arrangements.
std::vector<std::string> CallsOf(const ITestVST3PluginProbe& probe)
{
    // The number of trials depends on the plug-in's buses, so leaving them out allows an exact
    // comparison of the other calls, whose order is kept.
    std::vector<std::string> calls;
    for (const std::string& entry : LogOf(probe))
        if (entry.find("setBusArrangements") == std::string::npos)
            calls.push_back(entry);
    return calls;
}

} // namespace

TEST(VST3ModuleTest, LoadingConstructionInitAndTeardownComeInTheirOrder)
{
    ITestVST3PluginProbe* probe = VST3ProbeOf("VST3TestGain");
    ASSERT_NE(probe, nullptr);
    // The id is looked up before the log is cleared, so that nothing the lookup may log gets into
    // the sequence below.
    const Steinberg::FUID id = VST3ClassOf("VST3TestGain");
    probe->ClearLog();
    CRunLoopTimers timers;
    std::unique_ptr<CVST3PluginAdapter> plugin = Load("VST3TestGain", id, timers);
    ASSERT_NE(plugin, nullptr);
    // The editor library is not loaded here: the view goes at once.
    EXPECT_EQ(CallsOf(*probe), (std::vector<std::string>{
                                   "ModuleEntry with its handle", "GetPluginFactory", "createInstance Test Gain",
                                   "component initialize Orvane's VST3 Host", "component getControllerClassId",
                                   "createInstance Test Gain Controller", "controller initialize",
                                   "controller connect", "component connect", "component getState",
                                   "controller setComponentState 7", "controller setComponentHandler set",
                                   "controller setKnobMode 2", "controller createView editor", "view released"}));
    EXPECT_GT(probe->GetArrangementTrials(), 0);

    probe->ClearLog();
    Audio::DSP::CAudioInitSettings settings;
    settings.ioConfigurationIndex = 0;
    plugin->GetProcessor().Init(48000.0, settings);
    // The component is set inactive before its setup and arrangements change, and becomes active
    // once the buses are switched; processing starts last. The side chain is given its stereo
    // arrangement, the second 3, but "in 1 0" switches it off, because configuration 0 is the
    // plug-in's own layout.
    EXPECT_EQ(LogOf(*probe), (std::vector<std::string>{
                                 "component setActive 0", "component setupProcessing 48000 1024",
                                 "component setBusArrangements 3,3 3", "component activateBus in 0 1",
                                 "component activateBus in 1 0", "component activateBus out 0 1",
                                 "component setActive 1", "component setProcessing 1"}));

    probe->ClearLog();
    plugin.reset();
    // The teardown runs the other way: processing stops before the component goes inactive, both
    // ends are disconnected before either is terminated, and the module is left once both objects
    // are released.
    EXPECT_EQ(LogOf(*probe), (std::vector<std::string>{"component setProcessing 0", "component setActive 0",
                                                      "controller disconnect", "component disconnect",
                                                      "controller terminate", "controller released",
                                                      "component terminate", "component released", "ModuleExit"}));
    EXPECT_EQ(probe->GetLiveObjectsCount(), 0);
    EXPECT_EQ(timers.GetTimerCount(), 0) << "the idle timer stopped";
}

TEST(VST3ModuleTest, WhatDoesNotOpenAsAModuleGivesNullAndNothingIsLeft)
{
    const struct
    {
        std::string file;
        bool loads;
        std::vector<std::string> calls; // the module's log, when it has a probe
    } cases[] = {
        // No "ModuleEntry": the rest is enough.
        {"VST3TestEcho", true, {"GetPluginFactory", "createInstance Test Echo"}},
        {"VST3TestFalseEntry", false, {"ModuleEntry with its handle"}},
        {"VST3TestBroken", false, {}}, // a text file
        {"VST3TestEmpty", false, {}},  // a bundle folder without code
        {"VST3TestMissing", false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        CRunLoopTimers timers;
        ITestVST3PluginProbe* probe = VST3ProbeOf(c.file);
        // The last word tells the class wanted: 2 is the one Echo makes, 7 goes with the files
        // that are expected to give nothing.
        const Steinberg::FUID id(0x54565354, 0x33434C53, 1, c.file == "VST3TestEcho" ? 2 : 7);
        if (probe != nullptr)
            probe->ClearLog();
        std::unique_ptr<CVST3PluginAdapter> plugin = Load(c.file, id, timers);
        EXPECT_EQ(plugin != nullptr, c.loads);
        // The two sides must differ: Echo gives false for empty() and true for loads, a missing
        // file true and false. The class listing thus has to agree with the load.
        EXPECT_TRUE(FindVST3AudioClasses(VST3PluginPath(c.file).c_str()).empty() != c.loads);
        if (probe != nullptr)
        {
            const std::vector<std::string> log = LogOf(*probe);
            // Only the beginning of the log is compared, because a successful load goes on with
            // more calls. The size check keeps the end iterator inside the log.
            ASSERT_GE(log.size(), c.calls.size());
            EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + static_cast<long>(c.calls.size())), c.calls);
        }
        plugin.reset();
        if (probe != nullptr)
        {
            EXPECT_EQ(probe->GetLiveObjectsCount(), 0);
        }
    }
    CRunLoopTimers timers;
    EXPECT_EQ(CreateVST3PluginAdapter(nullptr, Steinberg::FUID(), &timers), nullptr);
    EXPECT_EQ(CreateVST3PluginAdapter("", Steinberg::FUID(), &timers), nullptr);
    // A class the module does not make.
    ITestVST3PluginProbe* gain = VST3ProbeOf("VST3TestGain");
    gain->ClearLog();
    EXPECT_EQ(Load("VST3TestGain", Steinberg::FUID(1, 2, 3, 4), timers), nullptr);
    const std::vector<std::string> refused = LogOf(*gain);
    // The last two entries are compared, so there must be at least two. They show that a module
    // which was entered is also left when it refuses the class.
    ASSERT_GE(refused.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(refused.end() - 2, refused.end()),
              (std::vector<std::string>{"createInstance refused", "ModuleExit"}));
    EXPECT_EQ(gain->GetLiveObjectsCount(), 0);
}

TEST(VST3ModuleTest, AModuleIsEnteredByItsFirstUserAndLeftAfterItsLast)
{
    ITestVST3PluginProbe* probe = VST3ProbeOf("VST3TestGain");
    ASSERT_NE(probe, nullptr);
    const Steinberg::FUID id = VST3ClassOf("VST3TestGain");
    // The log is fetched anew on each call, so a count taken after a reset sees the entries the
    // reset added.
    const auto count = [probe](const std::string& entry) {
        const std::vector<std::string> log = LogOf(*probe);
        return std::count(log.begin(), log.end(), entry);
    };
    probe->ClearLog();
    CRunLoopTimers timers;
    std::unique_ptr<CVST3PluginAdapter> first = Load("VST3TestGain", id, timers);
    std::unique_ptr<CVST3PluginAdapter> second = Load("VST3TestGain", id, timers);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Listing the classes uses the module too, but finds it already entered for the two plug-ins,
    // hence the single entry counted below.
    EXPECT_EQ(FindVST3AudioClasses(VST3PluginPath("VST3TestGain").c_str()).size(), 1u);
    EXPECT_EQ(LogOf(*probe).front(), "ModuleEntry with its handle");
    EXPECT_EQ(count("ModuleEntry with its handle"), 1);
    first.reset();
    EXPECT_EQ(count("ModuleExit"), 0) << "the second plug-in still uses the module";
    second.reset();
    EXPECT_EQ(count("ModuleExit"), 1);
    EXPECT_EQ(LogOf(*probe).back(), "ModuleExit") << "after the module's last object went";
    // A module used again is entered again.
    probe->ClearLog();
    // This time the listing is the module's only user, so it enters the module, asks for the
    // factory and leaves again without making an object.
    EXPECT_EQ(FindVST3AudioClasses(VST3PluginPath("VST3TestGain").c_str()).size(), 1u);
    EXPECT_EQ(LogOf(*probe), (std::vector<std::string>{"ModuleEntry with its handle", "GetPluginFactory", "ModuleExit"}));
}

TEST(VST3ModuleTest, AModuleListsItsAudioClassesInFactoryOrder)
{
    const CVST3ClassEntries classes = FindVST3AudioClasses(VST3PluginPath("VST3TestTwoEffects").c_str());
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_STREQ(classes[0].name.GetString(), "Effect A");
    EXPECT_STREQ(classes[1].name.GetString(), "Effect B");
    EXPECT_NE(classes[0].classId, classes[1].classId);
    EXPECT_EQ(classes[0].classId.toString(), "5456535433434C530000000100000004");
    EXPECT_EQ(FindVST3AudioClasses(VST3PluginPath("VST3TestGain").c_str()).size(), 1u);
}

TEST(VST3ModuleTest, TheDescriptionComesFromTheClassInformationOrTheFactory)
{
    // The factory makes this class but does not list it, so the load works and the description
    // stays empty.
    Steinberg::FUID unlisted;
    ASSERT_TRUE(unlisted.fromString(kTestVST3UnlistedClass));
    // Category 13 is the answer when there is no sub-category text to go by. A text that is there
    // but matches nothing gives 14 instead, as the next test shows.
    const struct
    {
        const char* file;
        Steinberg::FUID id;
        const char* name;
        const char* vendor;
        const char* version;
        int category;
    } cases[] = {
        {"VST3TestGain", VST3ClassOf("VST3TestGain"), "Test Gain", "Tavrel Tests 1", "1.1", 1},
        {"VST3TestEcho", VST3ClassOf("VST3TestEcho"), "Test Echo", "Tavrel Tests 2", "1.2", 10},
        {"VST3TestParams", VST3ClassOf("VST3TestParams"), "Test Params", "Tavrel Tests 3", "1.3", 14},
        {"VST3TestTwoEffects", VST3ClassOf("VST3TestTwoEffects", 0), "Effect A", "Tavrel Tests 4", "1.4", 4},
        {"VST3TestTwoEffects", VST3ClassOf("VST3TestTwoEffects", 1), "Effect B", "Tavrel Tests 4", "1.4", 2},
        // Without the second kind of class information: the factory's vendor, no version, no category.
        {"VST3TestNoController", VST3ClassOf("VST3TestNoController"), "VST3TestNoController", "Tavrel Tests", "", 13},
        // A component no description lists.
        {"VST3TestTwoEffects", unlisted, "", "", "", 13},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + " " + c.name);
        CRunLoopTimers timers;
        std::unique_ptr<CVST3PluginAdapter> plugin = Load(c.file, c.id, timers);
        ASSERT_NE(plugin, nullptr);
        const Audio::DSP::IConstFilterProductInfo& info = plugin->GetProductInfo();
        EXPECT_STREQ(info.GetName(), c.name);
        EXPECT_STREQ(info.GetVendor(), c.vendor);
        EXPECT_STREQ(info.GetCopyright(), c.vendor);
        EXPECT_STREQ(info.GetVersion(), c.version);
        EXPECT_EQ(info.GetCategory(), c.category);
    }
}

TEST(VST3ModuleTest, SubCategoriesGiveTheCategoryOfTheirFirstMatchingBeginning)
{
    // The text is compared from its start and by case: "Fx|Filter|EQ" gives 4 through "Fx|Filter"
    // although it also ends in EQ, "Fx" alone gives 2 just as "Fx|EQ" does, and "fx|Filter"
    // matches nothing and gives 14.
    const struct
    {
        const char* text;
        int category;
    } cases[] = {{"Fx|Filter|EQ", 4}, {"Fx|EQ", 2},      {"Instrument|Synth", 10}, {"Spatial", 14},
                 {"Fx|Dynamics", 1},  {"", 14},          {"Fx|Analyzer", 0},       {"Fx|Distortion", 5},
                 {"Fx|Delay|Tape", 6}, {"Fx|Reverb", 7}, {"Fx|Modulation", 8},     {"Fx|Generator", 11},
                 {"Fx", 2},           {"fx|Filter", 14}, {"Instrument", 10}};
    for (const auto& c : cases)
        EXPECT_EQ(CategoryOfSubCategories(c.text), c.category) << c.text;
    EXPECT_EQ(CategoryOfSubCategories(nullptr), 14);
}

TEST(VST3ModuleTest, TheControllerIsTheComponentTheNamedClassOrTheLastControllerClassAndNoOtherIsMade)
{
    // A null in made or notMade means that there is nothing to look for in the log. VST3TestSingle
    // has a controller although none is made, because its component serves as its own;
    // VST3TestNoController has neither a controller nor a handler.
    const struct
    {
        const char* file;
        std::size_t classIndex;
        bool controller;
        const char* made; // the controller class made, if any
        const char* notMade;
    } cases[] = {
        {"VST3TestGain", 0, true, "createInstance Test Gain Controller", nullptr},
        {"VST3TestTwoEffects", 0, true, "createInstance Controller X", "createInstance Controller Y"},
        // Effect B names no controller: the factory's last controller class serves, the other is never made.
        {"VST3TestTwoEffects", 1, true, "createInstance Controller Y", "createInstance Controller X"},
        {"VST3TestSingle", 0, true, nullptr, "createInstance VST3TestSingle Controller"},
        {"VST3TestNoController", 0, false, nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.classIndex));
        ITestVST3PluginProbe* probe = VST3ProbeOf(c.file);
        const Steinberg::FUID id = VST3ClassOf(c.file, c.classIndex);
        probe->ClearLog();
        CRunLoopTimers timers;
        std::unique_ptr<CVST3PluginAdapter> plugin = Load(c.file, id, timers);
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(plugin->GetController() != nullptr, c.controller);
        // The handler is there for the controller, which receives it during the load, so one does
        // not exist without the other.
        EXPECT_EQ(plugin->GetComponentHandler() != nullptr, c.controller);
        const std::vector<std::string> log = LogOf(*probe);
        if (c.made != nullptr)
        {
            EXPECT_EQ(std::count(log.begin(), log.end(), c.made), 1);
        }
        if (c.notMade != nullptr)
        {
            EXPECT_EQ(std::count(log.begin(), log.end(), c.notMade), 0);
        }
        // This counts controllers made as objects of their own, so VST3TestSingle gives 0 although
        // it has a controller.
        EXPECT_EQ(probe->GetLiveControllersCount(), c.made != nullptr ? 1 : 0);
        plugin.reset();
        EXPECT_EQ(probe->GetLiveObjectsCount(), 0) << "every object the load made is gone";
    }
}

TEST(VST3ModuleTest, AComponentThatIsItsOwnControllerIsInitialisedTerminatedAndConnectedOnce)
{
    ITestVST3PluginProbe* probe = VST3ProbeOf("VST3TestSingle");
    const Steinberg::FUID id = VST3ClassOf("VST3TestSingle");
    probe->ClearLog();
    CRunLoopTimers timers;
    std::unique_ptr<CVST3PluginAdapter> plugin = Load("VST3TestSingle", id, timers);
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->IsSingleObject());
    EXPECT_EQ(plugin->GetProcessor().GetParams().GetCount(), 1);
    plugin.reset();
    // The prefixes cover both roles of the object, so a second initialize or terminate through the
    // controller side would show up as an extra entry. Nothing is connected, since there is no
    // second object to connect to.
    const std::vector<std::string> calls =
        LogStartingWith(*probe, {"component initialize", "controller initialize", "component connect",
                                 "controller connect", "component terminate", "component disconnect",
                                 "controller disconnect"});
    EXPECT_EQ(calls, (std::vector<std::string>{"component initialize Orvane's VST3 Host", "component terminate"}));
    EXPECT_EQ(probe->GetLiveObjectsCount(), 0);
}

TEST(VST3ModuleTest, TheHostApplicationOutlivesTheAdapterWhileThePluginHoldsIt)
{
    ITestVST3PluginProbe* probe = VST3ProbeOf("VST3TestEcho");
    const Steinberg::FUID id = VST3ClassOf("VST3TestEcho");
    // The plug-in is given the host when its component is initialised, so the switch must be on
    // before the load.
    probe->SetKeepHostContext(true);
    {
        CRunLoopTimers timers;
        std::unique_ptr<CVST3PluginAdapter> plugin = Load("VST3TestEcho", id, timers);
        ASSERT_NE(plugin, nullptr);
    }
    probe->SetKeepHostContext(false);
    // The plug-in asks the host it kept for its name after the adapter went.
    char name[128] = "";
    ASSERT_TRUE(probe->UseKeptHostContext(name, sizeof(name)));
    EXPECT_STREQ(name, "Orvane's VST3 Host");
    EXPECT_FALSE(probe->UseKeptHostContext(name, sizeof(name)));
}

TEST(VST3ModuleTest, TheComponentHandlerAnswersEveryMethodAndReachesNothingOnceCleared)
{
    ITestVST3PluginProbe* probe = VST3ProbeOf("VST3TestParams");
    const Steinberg::FUID id = VST3ClassOf("VST3TestParams");
    CRunLoopTimers timers;
    std::unique_ptr<CVST3PluginAdapter> plugin = Load("VST3TestParams", id, timers);
    ASSERT_NE(plugin, nullptr);
    const struct
    {
        const char* method;
        Steinberg::tresult result;
    } methods[] = {{"restartComponent", Steinberg::kResultOk},      {"setDirty", Steinberg::kResultOk},
                   {"requestOpenEditor", Steinberg::kNotImplemented}, {"startGroupEdit", Steinberg::kResultOk},
                   {"finishGroupEdit", Steinberg::kResultOk},      {"notifyUnitSelection", Steinberg::kResultOk},
                   {"notifyProgramListChange", Steinberg::kResultOk}};
    for (const auto& m : methods)
        EXPECT_EQ(probe->CallHandler(m.method), m.result) << m.method;
    // One object serves the handler interfaces and FUnknown. IPlugFrame belongs to an editor view,
    // so a query for it must be refused rather than answered with a pointer.
    const struct
    {
        const char* name;
        Steinberg::tresult result;
    } interfaces[] = {{"IComponentHandler", Steinberg::kResultOk},
                      {"IComponentHandler2", Steinberg::kResultOk},
                      {"IUnitHandler", Steinberg::kResultOk},
                      {"FUnknown", Steinberg::kResultOk},
                      {"IPlugFrame", Steinberg::kNoInterface}};
    for (const auto& i : interfaces)
        EXPECT_EQ(probe->QueryHandler(i.name), i.result) << i.name;

    // Edits of the plug-in's own reach the parameter (index 2, "Frequency").
    CVST3HostParamAdapter& frequency = plugin->GetProcessor().GetParamsAdapter().GetAdapter(2);
    // The counters attach before the edits, so that they see the whole gesture. In this plug-in an
    // id is the index plus 10, so id 12 is index 2.
    CEventCounter begins(frequency.GetBeginCaptureEvent());
    CEventCounter changes(frequency.GetValueChangedEvent());
    CEventCounter ends(frequency.GetEndCaptureEvent());
    EXPECT_EQ(probe->BeginEdit(12), Steinberg::kResultOk);
    EXPECT_TRUE(frequency.IsCaptured());
    EXPECT_EQ(probe->PerformEdit(12, 0.25), Steinberg::kResultOk);
    EXPECT_EQ(probe->EndEdit(12), Steinberg::kResultOk);
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(ends.count, 1);
    EXPECT_EQ(plugin->GetProcessor().GetParamsAdapter().GetParamValue(2), 0.25);
    // Ids that are no automatable parameter begin no gesture.
    EXPECT_EQ(probe->BeginEdit(11), Steinberg::kResultOk);
    EXPECT_EQ(probe->BeginEdit(999), Steinberg::kResultOk);
    EXPECT_FALSE(plugin->GetProcessor().GetParamsAdapter().GetAdapter(1).IsCaptured());

    // Once cleared, every method answers as before and reaches nothing.
    plugin->GetComponentHandler()->ClearTarget();
    // The plug-in can go on calling a handler it holds, so the object must answer without its
    // target too. The 0.75 sent here does not arrive: the value stays at the 0.25 of the first
    // gesture.
    EXPECT_EQ(probe->BeginEdit(12), Steinberg::kResultOk);
    EXPECT_EQ(probe->PerformEdit(12, 0.75), Steinberg::kResultOk);
    EXPECT_EQ(probe->EndEdit(12), Steinberg::kResultOk);
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(plugin->GetProcessor().GetParamsAdapter().GetParamValue(2), 0.25);
}

TEST(VST3ModuleTest, TheHostsNameTheExtensionAndTheDefaultFolder)
{
    // The host starts with one reference, which belongs to the caller. The release() below gives
    // it back and ends the object, hence the 0 and no delete here.
    CVST3HostApplication* host = new CVST3HostApplication();
    Steinberg::String128 name;
    EXPECT_EQ(host->getName(name), Steinberg::kResultOk);
    EXPECT_EQ(Steinberg::Utf16ToUtf8(name, 128), "Orvane's VST3 Host");
    void* answer = nullptr;
    EXPECT_EQ(host->queryInterface(Steinberg::Vst::IComponent::iid, &answer), Steinberg::kResultFalse);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(host->release(), 0u);

    EXPECT_STREQ(GetVST3FileExtension(), "vst3");
    // mkdtemp writes the name it chose over the X characters, so the text has to be a writable
    // array.
    char scratch[] = "/tmp/tavrel-vst3-folders-XXXXXX";
    ASSERT_NE(mkdtemp(scratch), nullptr);
    // With the root moved, the default folder is built under the scratch directory instead of the
    // user's own.
    Platform::SetStandardFoldersRoot(scratch);
    EXPECT_EQ(GetVST3DefaultFolder(), std::string(scratch) + "/Library/Audio/Plug-Ins/VST3");
    // The root is shared by the whole process, so it must not go on pointing at a directory that
    // is about to be removed.
    Platform::SetStandardFoldersRoot("");
    rmdir(scratch);
}
