// Processing under the plug-in core and the plug-in face over it: the
// set-up of processing, the hand-over of values as ramps, MIDI control and
// program changes, the per-block sequence of the audio processor, output
// publication, and what holds between the host's and the audio thread.

#include "audio/plugin/AudioPluginFromCore.h"

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/MIDIEventBuffer.h"
#include "foundation/tests/allocation/AllocationCounter.h"
#include "audio/plugin/HostedValues.h"
#include "audio/plugin/MIDILearner.h"
#include "audio/plugin/tests/support/CoreTestSupport.h"
#include "audio/plugin/tests/support/PluginTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace Plugin {

// The program-change hand-over fields of a core.
struct CAudioPluginInternalsTestPeer
{
    static int Bank(const CAudioPluginInternalsBase& core) { return core.m_bank.load(); }
    static int Program(const CAudioPluginInternalsBase& core) { return core.m_program.load(); }
    static int Pending(const CAudioPluginInternalsBase& core) { return core.m_programChangePending.load(); }
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel

using namespace Tavrel::Audio;
using namespace Tavrel::Audio::Plugin;
using Tavrel::Audio::Plugin::Testing::CEventCounter;
using Tavrel::Audio::Plugin::Testing::CTestFilter;
using Tavrel::Audio::Plugin::Testing::CTestFilterShape;
using Tavrel::Audio::Plugin::Testing::CTracedFunction;
using Peer = Tavrel::Audio::Plugin::CAudioPluginInternalsTestPeer;
typedef CAudioPluginFromCore::CAudioProcessor CProcessor;

namespace {

MIDI::CMIDIEvent ControlChange(int channel, int number, int value)
{
    MIDI::CMIDIEvent event;
    event.SetLength(3);
    event.GetData()[0] = static_cast<uint8_t>(0xB0 | (channel - 1));
    event.GetData()[1] = static_cast<uint8_t>(number);
    event.GetData()[2] = static_cast<uint8_t>(value);
    return event;
}

MIDI::CMIDIEvent ProgramChange(int channel, int program)
{
    MIDI::CMIDIEvent event;
    event.SetLength(2);
    event.GetData()[0] = static_cast<uint8_t>(0xC0 | (channel - 1));
    event.GetData()[1] = static_cast<uint8_t>(program);
    return event;
}

// Two channels of audio in and out for blocks of up to `capacity` frames.
class CTestBlock
{
public:
    explicit CTestBlock(int channels = 2, int capacity = 1024)
        : m_in(channels, std::vector<float>(capacity, 0.0f)),
          m_out(channels, std::vector<float>(capacity, 0.0f)),
          m_inputs(channels),
          m_outputs(channels)
    {
        for (int c = 0; c < channels; ++c)
        {
            m_inPointers.push_back(m_in[c].data());
            m_outPointers.push_back(m_out[c].data());
        }
    }

    void Fill(float value)
    {
        for (std::vector<float>& channel : m_in)
            std::fill(channel.begin(), channel.end(), value);
    }
    void SetSample(int channel, int index, float value) { m_in[channel][index] = value; }
    float Out(int channel, int index) const { return m_out[channel][index]; }

    DSP::CProcessingBlock Get(int frames)
    {
        m_inputs.SetBuffers(m_inPointers.data(), frames);
        m_outputs.SetBuffers(m_outPointers.data(), frames);
        DSP::CProcessingBlock block;
        block.inputs = &m_inputs;
        block.outputs = &m_outputs;
        block.samplesCount = frames;
        return block;
    }

private:
    std::vector<std::vector<float>> m_in;
    std::vector<std::vector<float>> m_out;
    std::vector<float*> m_inPointers;
    std::vector<float*> m_outPointers;
    DSP::CAudioStreams m_inputs;
    DSP::CAudioStreams m_outputs;
};

// An editor object that records the calls it gets.
class CRecordingGUI : public IPluginGUI
{
public:
    explicit CRecordingGUI(std::vector<std::string>& calls) : m_calls(calls) {}
    ~CRecordingGUI() override { m_calls.push_back("deleted"); }
    void SetConnections(const IPluginGUIConnections* connections) override
    {
        m_calls.push_back(connections != nullptr ? "connect" : "disconnect");
    }
    bool Open(void*) override
    {
        m_calls.push_back("open");
        return false;
    }
    void Close() override { m_calls.push_back("close"); }
    void SetVisible(bool visible) override { m_calls.push_back(visible ? "show" : "hide"); }
    Tavrel::Core::C2DSize GetSize() const override { return Tavrel::Core::C2DSize(320, 200); }
    Tavrel::Core::IEventProvider& GetSizeChangedEvent() const override { return m_sizeChanged; }
    Tavrel::Core::IEventProvider& GetStateChangedEvent() const override { return m_stateChanged; }
    double GetOpacity() const override { return 1.0; }
    Tavrel::Core::IEventProvider& GetOpacityChangedEvent() const override { return m_opacityChanged; }
    void BeginStateChange() override {}
    void EndStateChange() override {}
    bool Serialize(Tavrel::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Tavrel::Serialization::IReadDataStream&) override { return true; }

    mutable Tavrel::Core::CEventProvider m_sizeChanged;
    mutable Tavrel::Core::CEventProvider m_opacityChanged;
    mutable Tavrel::Core::CEventProvider m_stateChanged;

private:
    std::vector<std::string>& m_calls;
};

// A plug-in face over a core around a test filter, with a configuration of
// the test's own.
class FaceTest : public Testing::UserRootTest
{
protected:
    void SetUp() override
    {
        UserRootTest::SetUp();
        config.reset(new TAudioPluginConfig<CAudioPluginDllFilePaths>(&package));
    }
    void TearDown() override
    {
        plugin.reset();
        config.reset();
        UserRootTest::TearDown();
    }

    CTestFilter* Build(const CTestFilterShape& shape = CTestFilterShape(), IPluginGUI* gui = nullptr)
    {
        CTestFilter* filter = new CTestFilter(shape);
        CAudioPluginDefinition definition;
        definition.filter = filter;
        definition.gui = gui;
        definition.packageInfo = &package;
        // The tests take pending program changes themselves.
        definition.options.guiDrivenProgramChanges = true;
        plugin.reset(new CAudioPluginFromCore("test", definition, new CAudioPluginInternalsBase(definition, *config)));
        return filter;
    }

    CProcessor& Processor() { return plugin->GetProcessor(); }
    CAudioPluginInternalsBase& Core() { return plugin->GetCore(); }
    IMIDICCSetting& InputSetting(int index) { return Core().GetMIDIController().GetInputCCSettings().GetItem(index); }
    double Param(int index) { return Processor().GetParams().GetItem(index).GetValue(); }

    static DSP::CAudioInitSettings Setup(int maxBlockSize = 1024, bool applyDefaults = false, int inputs = -1)
    {
        DSP::CAudioInitSettings setup;
        setup.applyDefaults = applyDefaults;
        setup.maxBlockSize = maxBlockSize;
        setup.variationPointsCount = 1;
        setup.inputsCount = inputs;
        return setup;
    }

    // Follows controller `number` on `channel` (0: any) over 0 to 10.
    void MapController(int index, int channel, int number)
    {
        IMIDICCSetting& setting = InputSetting(index);
        setting.SetType(kMIDICCTypeControlChange);
        setting.SetChannel(channel);
        setting.SetNumber(number);
        setting.SetMin(0.0);
        setting.SetMax(10.0);
        setting.SetMIDIEnabled(true);
    }

    void Run(CTestBlock& block, int frames, const MIDI::CBufferMIDITarget* midi = nullptr,
             MIDI::IMIDITarget* midiOutput = nullptr)
    {
        DSP::CProcessingBlock processing = block.Get(frames);
        processing.midiInput = midi != nullptr ? &midi->GetEvents() : nullptr;
        processing.midiOutput = midiOutput;
        Processor().Process(processing);
    }

    CPackageInfo package{"Orvane Audio", "Test Product", ""};
    std::unique_ptr<TAudioPluginConfig<CAudioPluginDllFilePaths>> config;
    std::unique_ptr<CAudioPluginFromCore> plugin;
};

} // namespace

// ---------------------------------------------------------------------------
// Set-up

// One host-side parameter per input ("Bypass" first) and output parameter
// at its default; the editor forwards to the GUI, opening shows it; the
// processor shuts the core down (the GUI is detached) before the core and
// its GUI are deleted.
TEST_F(FaceTest, TheFaceCarriesEveryParameterAndAnEditorOverTheGUI)
{
    CTestFilterShape shape;
    shape.params = 3;
    shape.outputParams = 2;
    std::vector<std::string> calls;
    Build(shape, new CRecordingGUI(calls));
    const IAudioProcessor::IParams& params = Processor().GetParams();
    ASSERT_EQ(params.GetCount(), 1 + 3 + 2);
    EXPECT_STREQ(params.GetItem(0).GetInfo().GetName(), "Bypass");
    for (int i = 0; i < params.GetCount(); ++i)
        EXPECT_EQ(params.GetItem(i).GetValue(), params.GetItem(i).GetInfo().GetDefault()) << i;
    EXPECT_EQ(Core().GetConnections().inputParams->GetCount(), 4);
    EXPECT_EQ(&Core().GetConnections().inputParams->GetItem(2), &params.GetItem(2));
    EXPECT_EQ(plugin->GetPrograms(), Core().GetPrograms());
    ASSERT_NE(plugin->GetPrograms(), nullptr);

    IPluginEditor* editor = plugin->GetEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetSize().width, 320);
    calls.clear();
    EXPECT_FALSE(editor->Open(nullptr));
    editor->Close();
    EXPECT_EQ(calls, (std::vector<std::string>{"open", "show", "close"}));

    calls.clear();
    plugin.reset();
    EXPECT_EQ(calls, (std::vector<std::string>{"disconnect", "deleted"}));

    Build(shape);
    EXPECT_EQ(plugin->GetEditor(), nullptr);
}

// What Init publishes follows the setup; a second Init with the same values
// fires none of the published values' events.
TEST_F(FaceTest, InitPublishesTheSetupAndFiresOnlyForChanges)
{
    struct CCase
    {
        int maxBlockSize;
        int inputs;
        double expectedMaxBlock;
        int expectedInputs;
    };
    const CCase cases[] = {{-1, -1, 0.0, 2}, {512, -1, 512.0, 2}, {256, 1, 256.0, 1}};
    for (const CCase& test : cases)
    {
        CTestFilter* filter = Build();
        Processor().Init(48000.0, Setup(test.maxBlockSize, false, test.inputs));
        EXPECT_EQ(Core().GetSampleRate().GetValue(), 48000.0);
        EXPECT_EQ(Core().GetMaxBlockSize().GetValue(), test.expectedMaxBlock);
        EXPECT_EQ(Core().GetConnectedInputsCount().GetValue(), test.expectedInputs);
        EXPECT_EQ(Core().GetConnectedOutputsCount().GetValue(), 2);
        EXPECT_EQ(Core().GetInputBusesCount().GetValue(), 1);
        EXPECT_EQ(filter->initRate, 48000.0);
        EXPECT_FALSE(filter->initSettings.applyDefaults);
        DSP::CAudioInitConfig record;
        Core().GetAudioInitConfig(record);
        EXPECT_EQ(record.sampleRate, 48000.0);
        EXPECT_EQ(record.maxBlockSize, static_cast<int>(test.expectedMaxBlock));
        EXPECT_EQ(record.inputChannels, test.expectedInputs);

        CEventCounter rate(Core().GetSampleRate().GetValueChangedEvent());
        CEventCounter block(Core().GetMaxBlockSize().GetValueChangedEvent());
        CEventCounter inputs(Core().GetConnectedInputsCount().GetValueChangedEvent());
        Processor().Init(48000.0, Setup(test.maxBlockSize, false, test.inputs));
        EXPECT_EQ(rate.count + block.count + inputs.count, 0);
        Processor().Init(44100.0, Setup(test.maxBlockSize, false, test.inputs));
        EXPECT_EQ(rate.count, 1);
        EXPECT_EQ(block.count, 0);
    }
}

// The values set before Init reach the filter with Init, so the first block
// starts on them without a ramp; a host change between blocks ramps over the
// next block from the old value, and the block after has no ramp. "Bypass"
// is the bypass manager's: it never reaches the filter's values.
TEST_F(FaceTest, ValuesReachTheFilterAtInitAndRampBetweenBlocks)
{
    CTestFilter* filter = Build();
    Processor().SetParamValue(1, 4.0);
    Processor().Init(44100.0, Setup());
    EXPECT_EQ(filter->TakenValue(0), 4.0);
    CTestBlock block;
    block.Fill(0.5f);
    Run(block, 100);
    EXPECT_FALSE(filter->lastBlockHadVariations);
    EXPECT_EQ(block.Out(0, 0), 0.5f * 5.0f);

    Processor().SetParamValue(1, 9.0);
    Run(block, 100);
    EXPECT_TRUE(filter->lastBlockHadVariations);
    EXPECT_DOUBLE_EQ(filter->lastRamp0, (9.0 - 4.0) / 100.0);
    Run(block, 100);
    EXPECT_FALSE(filter->lastBlockHadVariations);

    Processor().SetParamValue(0, 1.0);
    EXPECT_EQ(Core().PrepareBlockInputs(100), nullptr);
}

// Defaults requested by Init are loaded once; Reinit applies the stored
// setup again without them and hands the filter the current values, input
// objects included (not their defaults).
TEST_F(FaceTest, DefaultsLoadOnceAndReinitKeepsTheCurrentValues)
{
    CTestFilterShape shape;
    shape.inputCurves = 1;
    CTestFilter* filter = Build(shape);
    Core().GetInputCurves().GetFactory(0).SetValue(CTracedFunction(7.0));
    Processor().SetParamValue(1, 5.0);
    Processor().Init(44100.0, Setup(512, true));
    EXPECT_EQ(Param(1), 1.0);
    EXPECT_EQ(filter->TakenValue(0), 1.0);
    EXPECT_EQ(filter->HeldCurves().GetValue(0)->GetValue().Evaluate(0.0), -1.0);

    Core().GetInputCurves().GetFactory(0).SetValue(CTracedFunction(7.0));
    Processor().SetParamValue(1, 5.0);
    CTestBlock block;
    Run(block, 64);
    const int initCalls = filter->initCalls.load();
    Processor().Reinit();
    EXPECT_EQ(filter->initCalls.load(), initCalls + 1);
    EXPECT_EQ(Param(1), 5.0);
    EXPECT_EQ(filter->TakenValue(0), 5.0);
    EXPECT_EQ(filter->HeldCurves().GetValue(0)->GetValue().Evaluate(0.0), 7.0);
    EXPECT_EQ(filter->initSettings.maxBlockSize, 512);

    Core().ResetInputsToDefaults();
    EXPECT_EQ(Param(1), 1.0);
    Run(block, 64);
    EXPECT_EQ(filter->HeldCurves().GetValue(0)->GetValue().Evaluate(0.0), -1.0);
}

// A custom-property value that hosts audio of its own gets the rate and the
// audio record through a new value that replaces it; one that wants neither
// keeps its value through the initialisation.
TEST_F(FaceTest, HostingCustomPropertyValuesLearnTheRateAndTheRecord)
{
    class CHostingValue : public Tavrel::DataModel::Objects::CEmptyDynamicPropertyValue,
                          public DSP::ISampleRate,
                          public DSP::IAudioInit
    {
    public:
        Tavrel::Runtime::IDynamicObject* GetObject(const char* name) override
        {
            const std::string wanted = name != nullptr ? name : "";
            if (wanted == Tavrel::Runtime::TTypeInfo<DSP::ISampleRate>::TypeId() ||
                wanted == Tavrel::Runtime::TTypeInfo<DSP::IAudioInit>::TypeId())
                return this;
            return CEmptyDynamicPropertyValue::GetObject(name);
        }
        IDynamicPropertyValue* Clone() const override { return new CHostingValue(*this); }
        bool IsEqual(const IDynamicPropertyValue& other) const override
        {
            const CHostingValue* value = dynamic_cast<const CHostingValue*>(&other);
            return value != nullptr && value->rate == rate && value->record.sampleRate == record.sampleRate &&
                   value->record.maxBlockSize == record.maxBlockSize;
        }
        void SetSampleRate(double sampleRate) override { rate = sampleRate; }
        double GetSampleRate() const override { return rate; }
        void Init(const DSP::CAudioInitConfig& config) override { record = config; }
        double rate = 0.0;
        DSP::CAudioInitConfig record;
    };
    CTestFilterShape shape;
    shape.inputCustomProperties = 2;
    Build(shape);
    auto& hosting = Core().GetInputCustomProperties().GetFactory(0);
    auto& plain = Core().GetInputCustomProperties().GetFactory(1);
    hosting.SetValue(CHostingValue());
    const auto* plainItem = plain.GetCurrentItem();
    Processor().Init(96000.0, Setup(256));

    const auto* value = dynamic_cast<const CHostingValue*>(&hosting.GetCurrentItem()->GetValue());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->rate, 96000.0);
    EXPECT_EQ(value->record.sampleRate, 96000.0);
    EXPECT_EQ(value->record.maxBlockSize, 256);
    EXPECT_EQ(value->record.outputChannels, 2);
    EXPECT_EQ(value->record.inputBuses, 1);
    EXPECT_EQ(plain.GetCurrentItem(), plainItem);
}

TEST_F(FaceTest, ActivationAndTerminationReachTheFilter)
{
    CTestFilter* filter = Build();
    Processor().Init(44100.0, Setup());
    const int resets = filter->resets.load();
    Processor().Activate();
    EXPECT_EQ(filter->resets.load(), resets + 1);
    Processor().Deactivate();
    EXPECT_EQ(filter->terminations.load(), 1);
    Core().TerminateProcessing();
    EXPECT_EQ(filter->terminations.load(), 2);
}

// Indices outside the parameters do nothing; values are clamped to the
// parameter's range without an edit gesture.
TEST_F(FaceTest, SetParamValueClampsAndIgnoresOtherIndices)
{
    Build();
    CEventCounter begins(Processor().GetParams().GetItem(1).GetBeginCaptureEvent());
    Processor().SetParamValue(1, 50.0);
    EXPECT_EQ(Param(1), 10.0);
    Processor().SetParamValue(-1, 3.0);
    Processor().SetParamValue(Processor().GetParams().GetCount(), 3.0);
    EXPECT_EQ(Param(1), 10.0);
    EXPECT_EQ(begins.count, 0);
}

// ---------------------------------------------------------------------------
// Bypass and silence

// SetBypass is one complete edit gesture; a second equal call changes
// nothing, and a gesture the user keeps open stays open. Any value above 0.5
// is bypassed; the bypass manager hands the state to the filter at the next
// block.
TEST_F(FaceTest, SetBypassIsOneGestureAndAboveAHalfIsBypassed)
{
    CTestFilter* filter = Build();
    Processor().Init(44100.0, Setup());
    auto& bypass = Processor().GetParams().GetItem(0);
    CEventCounter changes(bypass.GetValueChangedEvent());
    CEventCounter begins(bypass.GetBeginCaptureEvent());
    CEventCounter ends(bypass.GetEndCaptureEvent());
    Processor().SetBypass(true);
    Processor().SetBypass(true);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(begins.count, 2);
    EXPECT_EQ(ends.count, 2);
    EXPECT_FALSE(bypass.IsCaptured());
    EXPECT_TRUE(Processor().IsBypassed());
    CTestBlock block;
    Run(block, 32);
    EXPECT_TRUE(filter->bypassed.load());

    bypass.BeginCapture();
    Processor().SetBypass(false);
    EXPECT_TRUE(bypass.IsCaptured());
    EXPECT_FALSE(Processor().IsBypassed());

    struct CCase
    {
        double value;
        bool bypassed;
    };
    const CCase cases[] = {{0.5, false}, {0.50001, true}, {1.0, true}, {0.0, false}};
    for (const CCase& test : cases)
    {
        bypass.SetValue(test.value);
        EXPECT_EQ(Processor().IsBypassed(), test.bypassed) << test.value;
    }
}

// "Bypass" fades over two phases of 10 ms, or of the latency when that is
// longer; afterwards the output is the input delayed by the latency.
TEST_F(FaceTest, BypassFadesOverTheLongerOfTenMillisecondsAndTheLatency)
{
    struct CCase
    {
        int latency;
        int phase;
    };
    const CCase cases[] = {{0, 441}, {100, 441}, {600, 600}};
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.latency);
        CTestFilterShape shape;
        shape.latency = test.latency;
        Build(shape);
        Processor().Init(44100.0, Setup(100));
        CTestBlock block(2, 100);
        std::vector<float> input;
        std::vector<float> output;
        for (int k = 0; k < 40; ++k)
        {
            if (k == 10)
                Processor().SetBypass(true);
            for (int i = 0; i < 100; ++i)
            {
                input.push_back(0.1f + 0.001f * static_cast<float>(input.size() % 200));
                block.SetSample(0, i, input.back());
                block.SetSample(1, i, input.back());
            }
            Run(block, 100);
            for (int i = 0; i < 100; ++i)
                output.push_back(block.Out(0, i));
        }
        const int end = 1000 + 2 * test.phase;
        for (int n = 0; n < 1000; ++n)
            ASSERT_EQ(output[n], input[n] * 2.0f) << n;
        bool fading = false;
        for (int n = 1000; n < end; ++n)
            fading = fading || output[n] != input[n - test.latency];
        EXPECT_TRUE(fading);
        for (int n = end; n < 4000; ++n)
            ASSERT_EQ(output[n], input[n - test.latency]) << n;
    }
}

// A block runs the filter's silent-input path when it has no input list or
// when every input the configuration has is silent (streams beyond it are
// not looked at); a sample counts as sound only above 1e-10.
TEST_F(FaceTest, SilentBlocksTakeTheSilentInputPath)
{
    struct CCase
    {
        const char* name;
        int streams;
        bool withInputs;
        int loudStream;
        float level;
        bool silent;
    };
    const float threshold = 1e-10f;
    const CCase cases[] = {
        {"no input list", 2, false, -1, 0.0f, true},
        {"all zero", 2, true, -1, 0.0f, true},
        {"the threshold itself", 2, true, 0, threshold, true},
        {"just above it", 2, true, 1, std::nextafter(threshold, 1.0f), false},
        {"a loud third stream", 3, true, 2, 0.5f, true},
        {"a loud first stream of three", 3, true, 0, 0.5f, false},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        CTestFilter* filter = Build();
        Processor().Init(44100.0, Setup());
        CTestBlock block(test.streams);
        if (test.loudStream >= 0)
            block.SetSample(test.loudStream, 10, -test.level);
        DSP::CProcessingBlock processing = block.Get(64);
        if (!test.withInputs)
            processing.inputs = nullptr;
        const int silent = filter->silentCalls.load();
        const int processed = filter->processCalls.load();
        Processor().Process(processing);
        EXPECT_EQ(filter->silentCalls.load() - silent, test.silent ? 1 : 0);
        EXPECT_EQ(filter->processCalls.load() - processed, test.silent ? 0 : 1);
    }
}

// ---------------------------------------------------------------------------
// Output publication

// With 441-sample blocks at 44.1 kHz and 50 publications a second, every
// second block publishes, starting with the first; output control changes
// are sent only then, and only for a changed 7-bit value.
TEST_F(FaceTest, OutputsArePublishedWhenDueAndOnlyThen)
{
    CTestFilterShape shape;
    shape.outputParams = 1;
    shape.privateOutputs = 1;
    CTestFilter* filter = Build(shape);
    IMIDICCSetting& output = Core().GetMIDIController().GetOutputCCSettings().GetItem(0);
    output.SetChannel(2);
    output.SetNumber(30);
    output.SetMin(0.0);
    output.SetMax(1.0);
    output.SetMIDIEnabled(true);
    Processor().Init(44100.0, Setup(441));
    const std::int64_t afterInit = Processor().GetPublicationsCount();

    MIDI::CBufferMIDITarget sent(16);
    CTestBlock block;
    std::vector<int> published;
    std::vector<int> sentCounts;
    for (int k = 0; k < 6; ++k)
    {
        filter->SetOutputValue(0, k < 4 ? 0.1 * k : 0.3);
        filter->SetPrivateValue(0, k);
        const std::int64_t before = Processor().GetPublicationsCount();
        sent.Clear();
        Run(block, 441, nullptr, &sent);
        published.push_back(static_cast<int>(Processor().GetPublicationsCount() - before));
        sentCounts.push_back(sent.GetEvents().GetCount());
    }
    EXPECT_EQ(afterInit, 1);
    EXPECT_EQ(published, (std::vector<int>{1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(sentCounts, (std::vector<int>{1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(Core().GetPrivateOutputParams().GetItem(0).GetValue(), 4.0);
    EXPECT_EQ(Processor().GetParams().GetItem(Core().GetInputParamInfos().GetCount()).GetValue(), 0.3);

    // An unchanged value sends nothing at the next due block.
    sent.Clear();
    Run(block, 441, nullptr, &sent);
    Run(block, 441, nullptr, &sent);
    EXPECT_EQ(sent.GetEvents().GetCount(), 0);
}

// A refresh rate changed in the global settings (on the settings' thread)
// is taken over by the next block, never under a block's feet.
TEST_F(FaceTest, ARefreshRateChangeWaitsForTheNextBlock)
{
    Build();
    Processor().Init(44100.0, Setup(441));
    DSP::COutputDataSync& sync = Core().GetCoreOutputDataSync();
    EXPECT_EQ(sync.GetThreshold(), 882);
    config->GetDefaultSettings().SetOutputRefreshRate(100.0);
    EXPECT_EQ(sync.GetThreshold(), 882);
    CTestBlock block;
    Run(block, 441);
    EXPECT_EQ(sync.GetThreshold(), 441);
    const std::int64_t before = Processor().GetPublicationsCount();
    for (int k = 0; k < 3; ++k)
        Run(block, 441);
    EXPECT_EQ(Processor().GetPublicationsCount() - before, 3);

    // The same while blocks run on another thread: the settings' thread
    // never writes the sync itself.
    std::atomic<bool> done{false};
    std::thread audio([&] {
        CTestBlock own;
        while (!done.load())
            Run(own, 64);
    });
    for (int i = 0; i < 200; ++i)
        config->GetDefaultSettings().SetOutputRefreshRate(i % 2 == 0 ? 30.0 : 60.0);
    done = true;
    audio.join();
    Run(block, 64);
    EXPECT_EQ(sync.GetThreshold(), 735);
}

// ---------------------------------------------------------------------------
// MIDI control

// Which settings a control change moves: MIDI on, of type control change,
// on its channel (0: any) with its number; every matching one moves, each
// to the value its setting maps the control value to.
TEST_F(FaceTest, ControlChangesMoveTheParametersMappedToThem)
{
    CTestFilterShape shape;
    shape.params = 5;
    Build(shape);
    Processor().Init(44100.0, Setup());
    MapController(1, 0, 20);
    MapController(2, 3, 20);
    MapController(3, 0, 20);
    InputSetting(3).SetMIDIEnabled(false);
    MapController(4, 0, 20);
    InputSetting(4).SetType(kMIDICCTypeNote);
    MapController(5, 0, 21);

    struct CCase
    {
        int channel;
        int number;
        int value;
        double expected[5];
    };
    // Linear settings over 0 to 10: value v gives 10 v / 127.
    const CCase cases[] = {
        {1, 20, 127, {10.0, 1.0, 1.0, 1.0, 1.0}},
        {3, 20, 0, {0.0, 0.0, 1.0, 1.0, 1.0}},
        {5, 21, 127, {0.0, 0.0, 1.0, 1.0, 10.0}},
        {3, 20, 127, {10.0, 10.0, 1.0, 1.0, 10.0}},
        {16, 20, 0, {0.0, 10.0, 1.0, 1.0, 10.0}},
    };
    CTestBlock block;
    for (const CCase& test : cases)
    {
        MIDI::CBufferMIDITarget events(4);
        events.SendEvent(ControlChange(test.channel, test.number, test.value));
        Run(block, 32, &events);
        for (int i = 0; i < 5; ++i)
            EXPECT_DOUBLE_EQ(Param(i + 1), test.expected[i]) << "channel " << test.channel << ", parameter " << i + 1;
    }
    EXPECT_DOUBLE_EQ(Core().InputCCToParamValue(1, 64), 10.0 * 64.0 / 127.0);
}

// A control change edits a parameter as a user would: one gesture; a
// parameter the user holds takes the value and stays held.
TEST_F(FaceTest, AControlChangeIsOneGestureUnlessTheUserHoldsTheParameter)
{
    Build();
    MapController(1, 0, 7);
    auto& param = Processor().GetParams().GetItem(1);
    CEventCounter begins(param.GetBeginCaptureEvent());
    CEventCounter ends(param.GetEndCaptureEvent());
    CMIDICCMessage scratch;
    EXPECT_TRUE(Core().ProcessMIDIEvent(ControlChange(1, 7, 127), scratch));
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(ends.count, 1);
    EXPECT_EQ(scratch.GetChannel(), 1);
    EXPECT_EQ(scratch.GetNumber(), 7);
    EXPECT_EQ(scratch.GetValue(), 127);

    param.BeginCapture();
    EXPECT_TRUE(Core().ProcessMIDIEvent(ControlChange(1, 7, 0), scratch));
    EXPECT_TRUE(param.IsCaptured());
    EXPECT_EQ(param.GetValue(), 0.0);
    EXPECT_EQ(ends.count, 1);

    // Other events are no control change; a program change is none either.
    EXPECT_FALSE(Core().ProcessMIDIEvent(ProgramChange(1, 4), scratch));
    MIDI::CMIDIEvent note;
    note.GetData()[0] = 0x90;
    EXPECT_FALSE(Core().ProcessMIDIEvent(note, scratch));
}

// Before a host is connected a control change moves nothing and reports
// nothing.
TEST_F(FaceTest, WithoutHostParametersControlChangesAreNotTaken)
{
    CAudioPluginDefinition definition;
    definition.filter = new CTestFilter();
    CAudioPluginInternalsBase core(definition, *config);
    CMIDICCMessage scratch;
    EXPECT_FALSE(core.ProcessMIDIEvent(ControlChange(2, 9, 100), scratch));
    EXPECT_EQ(scratch.GetChannel(), 0);
    EXPECT_EQ(scratch.GetValue(), 0);
}

// Program changes and bank selects on the program-change channel of the
// global settings.
TEST_F(FaceTest, ProgramChangesAndBankSelectsOnTheProgramChangeChannel)
{
    struct CCase
    {
        const char* name;
        int channel;
        std::vector<MIDI::CMIDIEvent> events;
        int pending;
        int bank;
        int program;
    };
    const CCase cases[] = {
        {"off", -1, {ControlChange(1, 0, 1), ProgramChange(1, 3)}, 0, 0, -1},
        {"any channel", 0, {ProgramChange(7, 3)}, 1, 0, 3},
        {"another channel", 5, {ProgramChange(6, 3)}, 0, 0, -1},
        {"a control change elsewhere cancels nothing", 5, {ProgramChange(5, 3), ControlChange(6, 7, 1)}, 1, 0, 3},
        {"both halves", 5, {ControlChange(5, 0, 1), ControlChange(5, 32, 5), ProgramChange(5, 3)}, 1, 133, 3},
        {"the bank stays", 5,
         {ControlChange(5, 0, 1), ControlChange(5, 32, 5), ProgramChange(5, 3), ProgramChange(5, 4)}, 1, 133, 4},
        {"only the low half", 1, {ControlChange(1, 32, 7), ProgramChange(1, 2)}, 1, 7, 2},
        {"only the high half", 1, {ControlChange(1, 0, 2), ProgramChange(1, 2)}, 1, 2, 2},
        {"a control change drops it", 1, {ProgramChange(1, 3), ControlChange(1, 7, 100)}, 0, 0, 3},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        Build();
        config->GetDefaultSettings().SetProgramChangeChannel(test.channel);
        CMIDICCMessage scratch;
        for (const MIDI::CMIDIEvent& event : test.events)
            Core().ProcessMIDIEvent(event, scratch);
        EXPECT_EQ(Peer::Pending(Core()), test.pending);
        EXPECT_EQ(Peer::Bank(Core()), test.bank);
        EXPECT_EQ(Peer::Program(Core()), test.program);
    }
}

// The block's last control change is recorded once per block; a block
// without one leaves the record alone.
TEST_F(FaceTest, TheLastControlChangeIsRecordedOncePerBlock)
{
    Build();
    Processor().Init(44100.0, Setup());
    IMIDICCMessage& last = Core().GetMIDIController().GetLastCCMessage();
    CEventCounter received(last.GetReceivedEvent());
    CEventCounter changed(last.GetChangedEvent());
    MIDI::CBufferMIDITarget events(8);
    events.SendEvent(ControlChange(1, 10, 1));
    events.SendEvent(ProgramChange(1, 2));
    events.SendEvent(ControlChange(4, 11, 2));
    events.SendEvent(ControlChange(9, 12, 3));
    CTestBlock block;
    Run(block, 64, &events);
    EXPECT_EQ(received.count, 1);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(last.GetChannel(), 9);
    EXPECT_EQ(last.GetNumber(), 12);
    EXPECT_EQ(last.GetValue(), 3);

    MIDI::CBufferMIDITarget noControlChange(2);
    noControlChange.SendEvent(ProgramChange(2, 1));
    Run(block, 64, &noControlChange);
    Run(block, 64);
    EXPECT_EQ(received.count, 1);
}

// MIDI learn from the stream: the block's last control change teaches the
// learning setting its channel and number; from then on that controller
// moves the parameter.
TEST_F(FaceTest, ASettingLearnsItsControllerFromTheStream)
{
    Build();
    Processor().Init(44100.0, Setup());
    MapController(2, 1, 1);
    CMIDILearner learner(Core().GetMIDIController().GetLastCCMessage(), InputSetting(2), true);
    MIDI::CBufferMIDITarget events(4);
    events.SendEvent(ControlChange(6, 74, 127));
    CTestBlock block;
    Run(block, 64, &events);
    EXPECT_EQ(InputSetting(2).GetChannel(), 6);
    EXPECT_EQ(InputSetting(2).GetNumber(), 74);
    EXPECT_EQ(Param(2), 1.0) << "learning does not move the parameter";
    learner.SetEnabled(false);

    events.Clear();
    events.SendEvent(ControlChange(6, 74, 0));
    Run(block, 64, &events);
    EXPECT_EQ(Param(2), 0.0);
}

// Output control values: rounded to the nearest step, 127 at the top, sent
// once after every initialisation and then only on a change; a setting on
// channel 0 leaves the event's channel as it was.
TEST_F(FaceTest, OutputControlChangesRoundAndSendOnlyChanges)
{
    CTestFilterShape shape;
    shape.outputParams = 1;
    CTestFilter* filter = Build(shape);
    IMIDICCSetting& setting = Core().GetMIDIController().GetOutputCCSettings().GetItem(0);
    setting.SetMin(0.0);
    setting.SetMax(1.0);
    setting.SetChannel(0);
    setting.SetNumber(30);
    struct CCase
    {
        double value;
        int expected;
    };
    const CCase cases[] = {{0.0, 0}, {126.4 / 127.0, 126}, {126.6 / 127.0, 127}, {1.0, 127}, {0.5, 64}};
    for (const CCase& test : cases)
        EXPECT_EQ(Core().OutputParamValueToCC(0, test.value), test.expected) << test.value;

    MIDI::CMIDIEvent event;
    event.GetData()[0] = 0x93;
    EXPECT_FALSE(Core().GetOutputCCEvent(0, event)) << "MIDI is off";
    setting.SetMIDIEnabled(true);
    filter->SetOutputValue(0, 0.5);
    ASSERT_TRUE(Core().GetOutputCCEvent(0, event));
    EXPECT_EQ(event.GetData()[0], 0xB3);
    EXPECT_EQ(event.GetData()[1], 30);
    EXPECT_EQ(event.GetData()[2], 64);
    EXPECT_FALSE(Core().GetOutputCCEvent(0, event));
    Processor().Init(44100.0, Setup());
    EXPECT_TRUE(Core().GetOutputCCEvent(0, event));
}

// ---------------------------------------------------------------------------
// Threads and the real-time road

// After Init a block allocates nothing and frees nothing, with automation,
// MIDI control, learning and output publication running.
TEST_F(FaceTest, ABlockAllocatesNothingAfterInit)
{
    CTestFilterShape shape;
    shape.inputCurves = 1;
    shape.outputCurves = 1;
    shape.outputStrings = 1;
    shape.outputParams = 1;
    shape.privateOutputs = 2;
    Build(shape);
    MapController(1, 0, 20);
    IMIDICCSetting& output = Core().GetMIDIController().GetOutputCCSettings().GetItem(0);
    output.SetMIDIEnabled(true);
    CMIDILearner learner(Core().GetMIDIController().GetLastCCMessage(), InputSetting(2), true);
    Processor().Init(44100.0, Setup(256));
    CTestBlock block;
    block.Fill(0.25f);
    MIDI::CBufferMIDITarget events(8);
    MIDI::CBufferMIDITarget sent(64);
    Run(block, 256, &events, &sent);

    Tavrel::Testing::CScopedAllocationCounter counter;
    for (int k = 0; k < 200; ++k)
    {
        Processor().SetParamValue(2, (k % 10) * 0.5);
        events.Clear();
        events.SendEvent(ControlChange(1 + k % 16, 20, k % 128));
        sent.Clear();
        Run(block, 256, &events, &sent);
    }
    const long long allocations = counter.GetCount();
    const long long releases = counter.GetReleasesCount();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(releases, 0);
    EXPECT_GE(Processor().GetPublicationsCount(), 50);
}

// The host-side parameters have two writers: the host on its thread and MIDI
// control on the audio thread. Both write the same parameter at full speed;
// every value read is one of those written.
TEST_F(FaceTest, HostAndMIDIWriteTheSameParameterFromTwoThreads)
{
    Build();
    MapController(1, 0, 20);
    Processor().Init(44100.0, Setup(64));
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        CTestBlock block;
        MIDI::CBufferMIDITarget events(2);
        for (int k = 0; !done.load() || k < 50; ++k)
        {
            events.Clear();
            events.SendEvent(ControlChange(1, 20, 127));
            Run(block, 64, &events);
            ++blocks;
        }
    });
    for (int i = 0; i < 20000; ++i)
    {
        Processor().SetParamValue(1, 5.0);
        const double value = Param(1);
        if (value != 5.0 && value != 10.0)
            ADD_FAILURE() << value;
    }
    done = true;
    audio.join();
    EXPECT_GE(blocks.load(), 50);
}

// A reinitialisation on the host's thread while blocks run never deadlocks,
// also in locked mode: every thread takes the processing-activity lock,
// then the outputs lock, then the processing lock.
TEST_F(FaceTest, ReinitWhileBlocksRunNeverDeadlocks)
{
    CTestFilterShape shape;
    shape.internalState = true;
    shape.outputCurves = 1;
    Build(shape);
    ASSERT_TRUE(Core().IsLockedMode());
    Processor().Init(44100.0, Setup(64));
    std::atomic<bool> done{false};
    std::thread audio([&] {
        CTestBlock block;
        while (!done.load())
            Run(block, 64);
    });
    std::future<void> host = std::async(std::launch::async, [&] {
        for (int i = 0; i < 300; ++i)
            Processor().Reinit();
    });
    const bool finished = host.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!finished)
    {
        ADD_FAILURE() << "Reinit and Process deadlocked";
        std::abort();
    }
    done = true;
    audio.join();
}
