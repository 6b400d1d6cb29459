// The plug-in core: construction, the host connection, its timers, its
// shutdown, and the hand-over of input and output objects between threads.

#include "audio/plugin/PluginInternals.h"

#include "foundation/tests/allocation/AllocationCounter.h"
#include "audio/plugin/CustomPropertyPostCreate.h"
#include "audio/plugin/HostSideParams.h"
#include "audio/plugin/tests/support/CoreTestSupport.h"
#include "audio/plugin/tests/support/PluginTestSupport.h"
#include "datamodel/binding/CaptureObjectTimerProxy.h"
#include "foundation/system/FilePath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Tavrel {
namespace Audio {
namespace Plugin {

// Reaches the timer bodies and the hand-over fields of a core.
struct CAudioPluginInternalsTestPeer
{
    static bool HasReleaseTimer(const CAudioPluginInternalsBase& core) { return core.m_releaseTimer != nullptr; }
    static bool HasProgramChangeTimer(const CAudioPluginInternalsBase& core)
    {
        return core.m_programChangeTimer != nullptr;
    }
    static void IdleTick(CAudioPluginInternalsBase& core) { core.OnIdleRefreshTimer(); }
    // Leaves the watchdog's ticks to the test.
    static void StopIdleTimer(CAudioPluginInternalsBase& core) { core.StopTimer(core.m_idleTimer); }
    static void SetProcessingInitialized(CAudioPluginInternalsBase& core) { core.m_processingInitialized.store(true); }
    static bool IsProcessingActive(const CAudioPluginInternalsBase& core) { return core.m_processingActive.load(); }
    static void SetProcessingActive(CAudioPluginInternalsBase& core, bool active)
    {
        core.m_processingActive.store(active);
    }
    static void HandOverProgramChange(CAudioPluginInternalsBase& core, int bank, int program)
    {
        core.m_bank = bank;
        core.m_program = program;
        core.m_programChangePending.store(1);
    }
    static int PendingProgramChange(const CAudioPluginInternalsBase& core) { return core.m_programChangePending.load(); }
    static void CommitInputs(CAudioPluginInternalsBase& core) { core.m_inputValues.CommitChanges(); }
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel

using namespace Tavrel::Audio::Plugin;
using Tavrel::Audio::Plugin::Testing::CDeletionTrace;
using Tavrel::Audio::Plugin::Testing::CEventCounter;
using Tavrel::Audio::Plugin::Testing::CFakeSkinModel;
using Tavrel::Audio::Plugin::Testing::CFakeSkinModelBackend;
using Tavrel::Audio::Plugin::Testing::CScopedBackend;
using Tavrel::Audio::Plugin::Testing::CTestFilter;
using Tavrel::Audio::Plugin::Testing::CTestFilterShape;
using Tavrel::Audio::Plugin::Testing::CTracedFunction;
using Peer = Tavrel::Audio::Plugin::CAudioPluginInternalsTestPeer;

namespace {

// Counts its runs; optionally takes its time over each.
class CCountingCommand : public Tavrel::Core::ICommand
{
public:
    void Execute() override
    {
        running.store(true);
        if (sleepMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
        ++runs;
        running.store(false);
    }
    std::atomic<int> runs{0};
    std::atomic<bool> running{false};
    int sleepMs = 0;
};

// An editor object that records what the core does with it.
class CFakeGUI : public IPluginGUI
{
public:
    explicit CFakeGUI(std::atomic<bool>* deleted) : m_deleted(deleted) {}
    ~CFakeGUI() override { m_deleted->store(true); }
    void SetConnections(const IPluginGUIConnections* connections) override
    {
        this->connections = connections;
        ++connectionCalls;
    }
    bool Open(void*) override { return true; }
    void Close() override {}
    void SetVisible(bool) override {}
    Tavrel::Core::C2DSize GetSize() const override { return Tavrel::Core::C2DSize(); }
    Tavrel::Core::IEventProvider& GetSizeChangedEvent() const override { return sizeChanged; }
    Tavrel::Core::IEventProvider& GetStateChangedEvent() const override { return stateChanged; }
    double GetOpacity() const override { return 1.0; }
    Tavrel::Core::IEventProvider& GetOpacityChangedEvent() const override { return opacityChanged; }
    void BeginStateChange() override {}
    void EndStateChange() override {}
    bool Serialize(Tavrel::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Tavrel::Serialization::IReadDataStream&) override { return true; }

    const IPluginGUIConnections* connections = nullptr;
    int connectionCalls = 0;
    mutable Tavrel::Core::CEventProvider sizeChanged;
    mutable Tavrel::Core::CEventProvider opacityChanged;
    mutable Tavrel::Core::CEventProvider stateChanged;

private:
    std::atomic<bool>* m_deleted;
};

// A core over a test filter and a configuration of the test's own, and the
// host side that connects to it.
class CoreTest : public Testing::UserRootTest
{
protected:
    void SetUp() override
    {
        UserRootTest::SetUp();
        config.reset(new TAudioPluginConfig<CAudioPluginDllFilePaths>(&package));
    }
    void TearDown() override
    {
        core.reset();
        host.reset();
        config.reset();
        UserRootTest::TearDown();
    }

    CTestFilter* Build(const CTestFilterShape& shape, const CAudioPluginOptions& options = CAudioPluginOptions(),
                       IPluginGUI* gui = nullptr)
    {
        CTestFilter* filter = new CTestFilter(shape);
        CAudioPluginDefinition definition;
        definition.filter = filter;
        definition.gui = gui;
        definition.options = options;
        definition.packageInfo = &package;
        core.reset(new CAudioPluginInternalsBase(definition, *config));
        host.reset(new CHostSideParams(core->GetInputParamInfos(), core->GetOutputParamInfos()));
        return filter;
    }
    void Connect(Tavrel::Core::ICommand* notifier = nullptr, Tavrel::Core::ICommand* output = nullptr)
    {
        core->ConnectHost(&host->GetInputs(), &host->GetOutputs(), notifier, output);
    }

    CPackageInfo package{"Orvane Audio", "Test Product", ""};
    std::unique_ptr<TAudioPluginConfig<CAudioPluginDllFilePaths>> config;
    std::unique_ptr<CHostSideParams> host;
    std::unique_ptr<CAudioPluginInternalsBase> core;
};

bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace

// "Bypass" in front of the filter's parameters, one MIDI setting per
// parameter of the core, and the timers and table entries the filter and
// the options call for.
TEST_F(CoreTest, ConstructionFollowsTheFilterAndTheOptions)
{
    struct CCase
    {
        const char* name;
        CTestFilterShape shape;
        bool guiDrivenRelease;
        bool guiDrivenProgramChanges;
        bool expectReleaseTimer;
        bool expectProgramChangeTimer;
        bool expectHousekeeping;
        bool expectLocked;
    };
    CTestFilterShape plain;
    CTestFilterShape curves;
    curves.inputCurves = 2;
    CTestFilterShape strings;
    strings.inputStrings = 1;
    CTestFilterShape properties;
    properties.inputCustomProperties = 1;
    CTestFilterShape locked;
    locked.internalState = true;
    const CCase cases[] = {
        {"no input objects", plain, false, false, false, true, false, false},
        {"input curves", curves, false, false, true, true, false, false},
        {"an input string", strings, false, false, true, true, false, false},
        {"custom property, editor-driven release", properties, true, false, true, true, true, false},
        {"editor-driven program changes", plain, false, true, false, false, true, false},
        {"an internal state", locked, false, false, false, true, false, true},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAudioPluginOptions options;
        options.guiDrivenRelease = c.guiDrivenRelease;
        options.guiDrivenProgramChanges = c.guiDrivenProgramChanges;
        CTestFilter* filter = Build(c.shape, options);
        Connect();
        const auto& inputs = core->GetInputParamInfos();
        ASSERT_EQ(inputs.GetCount(), filter->GetInputParamInfos().GetCount() + 1);
        EXPECT_STREQ(inputs.GetItem(0).GetName(), "Bypass");
        EXPECT_EQ(inputs.GetItem(0).GetType(), Tavrel::DataModel::Objects::kParamTypeBoolean);
        for (int i = 0; i < filter->GetInputParamInfos().GetCount(); ++i)
            EXPECT_STREQ(inputs.GetItem(i + 1).GetName(), filter->GetInputParamInfos().GetItem(i).GetName());
        EXPECT_EQ(core->GetMIDIController().GetInputCCSettings().GetCount(), inputs.GetCount());
        EXPECT_EQ(Peer::HasReleaseTimer(*core), c.expectReleaseTimer);
        EXPECT_EQ(Peer::HasProgramChangeTimer(*core), c.expectProgramChangeTimer);
        EXPECT_EQ(core->GetConnections().GetHousekeepingCommand() != nullptr, c.expectHousekeeping);
        EXPECT_EQ(core->IsLockedMode(), c.expectLocked);
        EXPECT_EQ(core->GetConnections().GetInputParams(), &host->GetInputs());
        EXPECT_EQ(core->GetConnections().GetPackageInfo(), &core->GetPackageInfo());
        EXPECT_EQ(core->GetConnectedInputsCount().GetValue(), 2);
        core.reset();
    }
}

// The definition's product description (a copy), else the filter's, else,
// once the filter is gone, an empty one of category 13.
TEST_F(CoreTest, TheProductDescriptionFallsBackToTheFiltersThenAnEmptyOne)
{
    Build(CTestFilterShape());
    EXPECT_STREQ(core->GetProductInfo().GetName(), "Test Filter");
    core->Shutdown();
    EXPECT_STREQ(core->GetProductInfo().GetName(), "");
    EXPECT_EQ(core->GetProductInfo().GetCategory(), 13);

    Tavrel::Audio::DSP::CFilterProductInfo product("Vendor", "Product", "2.0", "", "", 5, "P");
    CAudioPluginDefinition definition;
    definition.filter = new CTestFilter();
    definition.productInfo = &product;
    CAudioPluginInternalsBase withProduct(definition, *config);
    EXPECT_NE(&withProduct.GetProductInfo(), &product);
    EXPECT_STREQ(withProduct.GetProductInfo().GetName(), "Product");
    EXPECT_EQ(withProduct.GetProductInfo().GetCategory(), 5);
}

// Shutdown detaches the editor and the model, deletes the filter and frees
// every retired value; a second one does nothing, and the teardown deletes
// the editor.
TEST_F(CoreTest, ShutdownReleasesEverythingOnceAndTwiceIsHarmless)
{
    std::atomic<bool> guiDeleted{false};
    CFakeGUI* gui = new CFakeGUI(&guiDeleted);
    CTestFilterShape shape;
    shape.inputCurves = 1;
    const int alive = CDeletionTrace::Alive().load();
    CTestFilter* filter = Build(shape, CAudioPluginOptions(), gui);
    Connect();
    EXPECT_EQ(gui->connections, &core->GetConnections());

    // The filter takes the first value, then a second one retires it while
    // the filter still holds it.
    auto& curve = core->GetInputCurves().GetFactory(0);
    curve.SetValue(CTracedFunction(1.0));
    filter->SetProperties(*core->PullInputs());
    curve.SetValue(CTracedFunction(2.0));
    curve.ReleaseUnusedItems();
    EXPECT_EQ(curve.GetRetiredCount(), 1);

    core->Shutdown();
    EXPECT_TRUE(core->IsShutDown());
    EXPECT_EQ(core->GetFilter(), nullptr);
    EXPECT_EQ(gui->connections, nullptr);
    EXPECT_EQ(curve.GetRetiredCount(), 0);
    const int calls = gui->connectionCalls;
    core->Shutdown();
    EXPECT_EQ(gui->connectionCalls, calls);
    EXPECT_FALSE(guiDeleted.load());
    core.reset();
    EXPECT_TRUE(guiDeleted.load());
    EXPECT_EQ(CDeletionTrace::Alive().load(), alive);
}

// The state-changed event gathers input object changes, the editor's state
// changes and the model's; the host's notifier hears the input objects.
TEST_F(CoreTest, StateChangesOfEveryOriginReachTheCoresEvent)
{
    CFakeSkinModelBackend backend;
    CScopedBackend registered(backend);
    Tavrel::System::CFilePath modelFile(config->GetFilePaths().GetModelFilePath());
    Tavrel::System::CFilePath::CreateDirectories(Testing::Take(modelFile.GetDirectory()).c_str());
    Testing::WriteText(modelFile.GetString(), "name=Main");
    std::atomic<bool> guiDeleted{false};
    CFakeGUI* gui = new CFakeGUI(&guiDeleted);
    CTestFilterShape shape;
    shape.inputStrings = 1;
    Build(shape, CAudioPluginOptions(), gui);
    CCountingCommand notifier;
    Connect(&notifier);
    ASSERT_NE(core->GetModel().GetModel(), nullptr);
    CEventCounter changes(core->GetStateChangedEvent());

    core->GetInputStrings().GetFactory(0).SetValue("changed");
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(notifier.runs.load(), 1);
    gui->stateChanged.Notify();
    EXPECT_EQ(changes.count, 2);
    CFakeSkinModelBackend::Of(core->GetModel().GetModel()).SetLevel(1.0);
    EXPECT_EQ(changes.count, 3);
    EXPECT_EQ(notifier.runs.load(), 1);

    core->Shutdown();
    core->GetInputStrings().GetFactory(0).SetValue("after");
    EXPECT_EQ(changes.count, 3);
    EXPECT_EQ(backend.alive.load(), 0);
}

// The core follows the global input CC settings while it is told to.
TEST_F(CoreTest, TheMIDIControllerFollowsTheGlobalSettings)
{
    Build(CTestFilterShape());
    CAudioPluginDefaultSettings& global = config->GetDefaultSettings();
    CInputMIDICCSettings settings(global.GetInputCount());
    global.GetInputCCSettings(settings);
    settings.GetItem(1).SetNumber(42);
    global.SetInputCCSettings(settings);
    EXPECT_EQ(core->GetMIDIController().GetInputCCSettings().GetItem(1).GetNumber(), 42);
}

// The idle watchdog, tick by tick: processing goes inactive on the 30th tick
// without a block (1.5 s), not earlier; a block restarts the count; then
// every tick publishes. Without a host output command nothing happens.
TEST_F(CoreTest, TheIdleWatchdogTakesOverAfterThirtyIdleTicks)
{
    Build(CTestFilterShape());
    CCountingCommand output;
    Connect(nullptr, &output);
    Peer::StopIdleTimer(*core);
    Peer::SetProcessingInitialized(*core);
    core->BeginProcessing();
    core->EndProcessing();
    Peer::IdleTick(*core); // takes the block into account
    for (int tick = 1; tick < 30; ++tick)
        Peer::IdleTick(*core);
    const bool activeAfter29 = Peer::IsProcessingActive(*core);
    Peer::IdleTick(*core);
    EXPECT_TRUE(activeAfter29);
    EXPECT_FALSE(Peer::IsProcessingActive(*core));
    EXPECT_GE(output.runs.load(), 1);

    // A block makes processing active again and restarts the count.
    core->BeginProcessing();
    core->EndProcessing();
    const int runs = output.runs.load();
    Peer::IdleTick(*core);
    EXPECT_TRUE(Peer::IsProcessingActive(*core));
    EXPECT_EQ(output.runs.load(), runs);
}

TEST_F(CoreTest, WithoutAHostOutputCommandTheWatchdogNeverPublishes)
{
    Build(CTestFilterShape());
    Connect();
    Peer::StopIdleTimer(*core);
    Peer::SetProcessingInitialized(*core);
    for (int tick = 0; tick < 40; ++tick)
        Peer::IdleTick(*core);
    EXPECT_TRUE(Peer::IsProcessingActive(*core));
}

// The real timer: while blocks arrive nothing is published; once they stop,
// publication starts after about 1.5 s.
TEST_F(CoreTest, TheIdleWatchdogRunsOnItsOwnTimer)
{
    CTestFilterShape shape;
    shape.privateOutputs = 1;
    Build(shape);
    CCountingCommand output;
    Connect(nullptr, &output);
    Peer::SetProcessingInitialized(*core);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        while (!stop.load())
        {
            core->BeginProcessing();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            core->EndProcessing();
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    stop = true;
    audio.join();
    EXPECT_EQ(output.runs.load(), 0);
    const auto stopped = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return output.runs.load() > 0; }, 10000));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
    EXPECT_GE(seconds, 1.4);
    EXPECT_FALSE(Peer::IsProcessingActive(*core));
}

// Deleting the core while a timer body runs waits for it and leaves nothing
// running afterwards (the address sanitizer would see a late one).
TEST_F(CoreTest, ACoreDestroyedMidTimerLeavesNothingRunning)
{
    Build(CTestFilterShape());
    CCountingCommand output;
    output.sleepMs = 150;
    Connect(nullptr, &output);
    Peer::SetProcessingInitialized(*core);
    Peer::SetProcessingActive(*core, false);
    ASSERT_TRUE(WaitFor([&] { return output.running.load(); }, 5000));
    core.reset();
    EXPECT_FALSE(output.running.load());
    const int runs = output.runs.load();
    EXPECT_GE(runs, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(output.runs.load(), runs);
}

// A program change handed over by the audio thread is taken by the core's
// own thread within its period, or, with editor-driven program changes,
// only when the housekeeping command runs.
TEST_F(CoreTest, PendingProgramChangesAreTakenByTheirOwner)
{
    Build(CTestFilterShape());
    Connect();
    Peer::HandOverProgramChange(*core, 1, 3);
    EXPECT_TRUE(WaitFor([&] { return Peer::PendingProgramChange(*core) == 0; }, 2000));

    CAudioPluginOptions options;
    options.guiDrivenProgramChanges = true;
    Build(CTestFilterShape(), options);
    Connect();
    Peer::HandOverProgramChange(*core, 1, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(Peer::PendingProgramChange(*core), 1);
    ASSERT_NE(core->GetConnections().GetHousekeepingCommand(), nullptr);
    core->GetConnections().GetHousekeepingCommand()->Execute();
    EXPECT_EQ(Peer::PendingProgramChange(*core), 0);
}

// With editor-driven release, retired custom-property values wait for the
// editor's thread: the core's timer skips them, the housekeeping command
// frees them.
TEST_F(CoreTest, EditorDrivenReleaseWaitsForTheHousekeepingCommand)
{
    CTestFilterShape shape;
    shape.inputCustomProperties = 1;
    CAudioPluginOptions options;
    options.guiDrivenRelease = true;
    Build(shape, options);
    Connect();
    auto& property = core->GetInputCustomProperties().GetFactory(0);
    std::thread editor([&] {
        // Distinct values: the empty value's clones are all equal, so each
        // write attaches a new object that is retired at once.
        for (int i = 0; i < 3; ++i)
            property.AttachValue(new Tavrel::DataModel::Objects::CEmptyDynamicPropertyValue());
    });
    editor.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(250)); // two release ticks
    EXPECT_EQ(property.GetRetiredCount(), 3);
    std::thread gui([&] { core->GetConnections().GetHousekeepingCommand()->Execute(); });
    gui.join();
    EXPECT_EQ(property.GetRetiredCount(), 0);
}

// The post-create callback hands a new custom-property value the plug-in's
// environment; a null value is ignored.
TEST_F(CoreTest, NewCustomPropertyValuesGetThePluginsEnvironment)
{
    class CValue : public Tavrel::DataModel::Objects::CEmptyDynamicPropertyValue, public Tavrel::Audio::DSP::IAudioInit
    {
    public:
        Tavrel::Runtime::IDynamicObject* GetObject(const char* name) override
        {
            if (name != nullptr && std::string(name) == Tavrel::Runtime::TTypeInfo<Tavrel::Audio::DSP::IAudioInit>::TypeId())
                return this;
            return CEmptyDynamicPropertyValue::GetObject(name);
        }
        void Init(const Tavrel::Audio::DSP::CAudioInitConfig& config) override { rate = config.sampleRate; }
        double rate = 0.0;
    };
    Build(CTestFilterShape());
    Tavrel::Audio::DSP::CAudioInitConfig init;
    init.sampleRate = 96000.0;
    CCustomPropertyValuePostCreateCallback callback(&core->GetModel(), &init);
    Tavrel::DataModel::Objects::CCustomPropertyInfo info("Slot");
    callback.Connect(info);
    callback.Execute(nullptr);
    CValue value;
    std::unique_ptr<CCustomPropertyValuePostCreateCallback> copy(callback.Duplicate());
    copy->Execute(&value);
    EXPECT_EQ(value.rate, 96000.0);
    EXPECT_EQ(copy->GetInfo(), &info);
}

// The whole hand-over under load: an editor writes an input curve and a
// host thread a parameter, the audio thread pulls, processes and publishes
// output curves, texts and meters, an editor proxy reads the published curve
// and the core's own thread releases retired values. The audio thread
// allocates nothing, gives no block back and deletes no value.
TEST_F(CoreTest, TheAudioThreadFreesNothingDuringTheHandOver)
{
    CTestFilterShape shape;
    shape.inputCurves = 1;
    shape.outputCurves = 1;
    shape.outputStrings = 1;
    shape.privateOutputs = 2;
    const int alive = CDeletionTrace::Alive().load();
    CTestFilter* filter = Build(shape);
    Connect();
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    long long audioAllocations = -1;
    long long audioReleases = -1;

    // The first block, with its first pull of everything.
    core->BeginProcessing();
    filter->SetProperties(*core->PullInputs());
    Peer::CommitInputs(*core);
    core->UpdateOutputs(true);
    core->EndProcessing();

    typedef Tavrel::DataModel::TConstCaptureObjectTimerProxy<const Tavrel::Math::IFunction&,
                                                             Tavrel::DataModel::Objects::IConstCurveInfo>
        CCurveProxy;
    std::unique_ptr<CCurveProxy> proxy(new CCurveProxy(core->GetOutputCurves().GetFactory(0), nullptr));
    std::thread audio([&] {
        CDeletionTrace::Watch(Tavrel::System::CThread::GetCurrentThreadHandle());
        Tavrel::Testing::CScopedAllocationCounter counter;
        while (!done.load())
        {
            core->BeginProcessing();
            if (const auto* properties = core->PullInputs())
            {
                core->LockProcessing();
                filter->SetProperties(*properties);
                core->UnlockProcessing();
            }
            Peer::CommitInputs(*core);
            core->SetOutputsPublicationPending(!core->UpdateOutputs(false));
            core->EndProcessing();
            ++blocks;
        }
        audioAllocations = counter.GetCount();
        audioReleases = counter.GetReleasesCount();
        CDeletionTrace::StopWatching();
    });
    std::atomic<long long> editorAllocations{0};
    std::thread editor([&] {
        Tavrel::Testing::CScopedAllocationCounter counter;
        auto& curve = core->GetInputCurves().GetFactory(0);
        for (int i = 0; i < 2000 && !done.load(); ++i)
        {
            curve.SetValue(CTracedFunction(i));
            host->GetInputs().GetItem(1).SetValue(i % 10);
            if (i % 8 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        editorAllocations = counter.GetCount();
    });
    std::thread viewer([&] {
        double sum = 0.0;
        while (!done.load())
        {
            proxy->OnRefreshTimer();
            sum += proxy->GetValue().Evaluate(0.0);
            delete[] core->GetOutputStrings().GetFactory(0).CreateValue();
            std::this_thread::yield();
        }
        EXPECT_GE(sum, 0.0);
    });
    editor.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(250)); // release ticks
    done = true;
    audio.join();
    viewer.join();

    EXPECT_GT(blocks.load(), 0);
    EXPECT_GT(filter->updates.load(), 1);
    EXPECT_GT(editorAllocations.load(), 0) << "the counter counts in this build";
    EXPECT_EQ(audioAllocations, 0);
    EXPECT_EQ(audioReleases, 0);
    EXPECT_EQ(CDeletionTrace::DeletedOnWatched().load(), 0);
    EXPECT_EQ(filter->HeldCurves().GetValue(0)->GetValue().Evaluate(0.0), 1999.0);
    EXPECT_EQ(core->GetInputCurves().GetFactory(0).GetRetiredCount(), 0);
    proxy.reset();
    core.reset();
    EXPECT_EQ(CDeletionTrace::Alive().load(), alive);
}

// The table the core fills reaches every object of the core; a copy shows
// the same objects, and assigning null puts every entry back.
TEST_F(CoreTest, TheConnectionsTableReachesTheCoresObjects)
{
    CTestFilterShape shape;
    shape.inputCurves = 1;
    Build(shape);
    Connect();
    const CGUIConnections& table = core->GetConnections();
    EXPECT_EQ(table.GetProductInfo(), &core->GetProductInfo());
    EXPECT_EQ(table.GetProcessInfo(), &core->GetFilter()->GetProcessInfo());
    EXPECT_EQ(table.GetInputCurves()->GetCount(), 1);
    EXPECT_EQ(table.GetOutputParams(), &host->GetOutputs());
    EXPECT_EQ(table.GetModel(), &core->GetModel());
    EXPECT_EQ(table.GetPluginState(), static_cast<Tavrel::Serialization::ISerializable*>(core.get()));
    EXPECT_EQ(table.GetMIDIController(), &core->GetMIDIController());
    EXPECT_EQ(table.GetDefaultSettings(), &config->GetDefaultSettings());
    EXPECT_EQ(table.GetDataPath(), &config->GetFilePaths());
    EXPECT_EQ(table.GetSampleRate(), &core->GetSampleRate());
    EXPECT_TRUE(table.GetMIDIInputDefault()->GetValue());

    CGUIConnections copy;
    copy.Assign(&table);
    EXPECT_EQ(copy.GetInputCurves(), table.GetInputCurves());
    EXPECT_EQ(copy.GetHistoryManager(), table.GetHistoryManager());
    EXPECT_EQ(copy.GetOptions().maxUndoStates, table.GetOptions().maxUndoStates);
    copy.Assign(nullptr);
    EXPECT_EQ(copy.GetInputCurves(), nullptr);
    EXPECT_EQ(copy.GetModel(), nullptr);
    EXPECT_EQ(copy.GetDataPath(), nullptr);
    const CAudioPluginOptions options = copy.GetOptions();
    EXPECT_TRUE(options.stateSaving);
    EXPECT_EQ(options.maxUndoStates, 128);
    EXPECT_FALSE(options.guiOption1);
    EXPECT_TRUE(options.guiOption2);
    EXPECT_FALSE(options.guiDrivenRelease);
}

// Cores that host bridges create share the process-wide configuration,
// which the first request builds; later requests ignore their package.
TEST_F(CoreTest, BridgeCoresShareTheProcessConfiguration)
{
    CAudioPluginInternals::CProcessConfig& config = CAudioPluginInternals::GetProcessConfig(&package);
    CPackageInfo other("Other", "Other", "");
    EXPECT_EQ(&CAudioPluginInternals::GetProcessConfig(&other), &config);
    CAudioPluginDefinition definition;
    definition.filter = new CTestFilter();
    definition.packageInfo = &other;
    CAudioPluginInternals first(definition);
    definition.filter = new CTestFilter();
    CAudioPluginInternals second(definition);
    EXPECT_EQ(&first.GetStaticSettings(), &second.GetStaticSettings());
    EXPECT_EQ(&first.GetStaticSettings(), static_cast<IStaticSettings*>(&config));
    EXPECT_TRUE(config.IsInitialized());
    EXPECT_EQ(config.GetDefaultSettings().GetInputCount(), 3) << "\"Bypass\" and the filter's two";
}
