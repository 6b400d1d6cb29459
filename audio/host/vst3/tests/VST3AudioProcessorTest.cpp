/*
 * Runs the hosted VST3 audio processor against small test plug-ins and compares both the audio it
 * renders and what the plug-in was told. The usual path is to load a plug-in, call Init, clear the
 * probe's log, process a block and read back the recorded calls, events and parameter points. The
 * clear comes after Init because the set-up calls are logged too. Later tests leave the block path
 * for the idle timer, which sends edits while no audio runs, and for teardown and edits that meet
 * other threads.
 */
#include <gtest/gtest.h>

#include "audio/dsp/MIDIEventBuffer.h"
#include "audio/host/vst3/VST3Module.h"
#include "audio/host/vst3/tests/support/VST3TestPlugins.h"
#include "foundation/tests/allocation/AllocationCounter.h"
#include "platform/testing/Fixture.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio;
using namespace Tavrel::Audio::VST3Host;
using namespace Tavrel::Testing;
using Steinberg::Vst::Event;
using Steinberg::Vst::ProcessContext;

namespace {

constexpr int kMaxRecordsShown = 4096;

// The probe copies into a buffer of fixed size and returns a count; the count is capped at that
// size, so the final resize can shrink the vector but not add empty records.
std::vector<STestVST3Call> Calls(const ITestVST3PluginProbe& probe)
{
    std::vector<STestVST3Call> calls(kMaxRecordsShown);
    calls.resize(static_cast<std::size_t>(std::min<int>(probe.GetProcessCalls(calls.data(), kMaxRecordsShown),
                                                         kMaxRecordsShown)));
    return calls;
}

// The size of each process call in order, which shows how a block was sliced. A call of 0 samples
// is one that carried parameter changes without audio.
std::vector<int> CallSizes(const ITestVST3PluginProbe& probe)
{
    std::vector<int> sizes;
    for (const STestVST3Call& call : Calls(probe))
        sizes.push_back(call.numSamples);
    return sizes;
}

// Note and pressure events as the plug-in received them, each with the index of its process call
// and its offset inside that call, capped like the calls.
std::vector<STestVST3Event> Events(const ITestVST3PluginProbe& probe)
{
    std::vector<STestVST3Event> events(kMaxRecordsShown);
    events.resize(static_cast<std::size_t>(
        std::min<int>(probe.GetReceivedEvents(events.data(), kMaxRecordsShown), kMaxRecordsShown)));
    return events;
}

// Parameter points as the plug-in received them, with normalised values.
std::vector<STestVST3Point> Points(const ITestVST3PluginProbe& probe)
{
    std::vector<STestVST3Point> points(kMaxRecordsShown);
    points.resize(static_cast<std::size_t>(
        std::min<int>(probe.GetReceivedPoints(points.data(), kMaxRecordsShown), kMaxRecordsShown)));
    return points;
}

// Turns each sent event into "time status data data", the bytes in hexadecimal, so a whole list
// can be compared at once: note 60 with velocity 100 at 2000 becomes "2000 90 3C 64".
std::vector<std::string> SentMIDI(const MIDI::CBufferMIDITarget& target)
{
    std::vector<std::string> sent;
    for (int i = 0; i < target.GetEvents().GetCount(); ++i)
    {
        const MIDI::IConstMIDIEvent& event = target.GetEvents().GetItem(i);
        char text[48];
        std::snprintf(text, sizeof(text), "%g %02X %02X %02X", event.GetTime(), event.GetData()[0],
                      event.GetData()[1], event.GetData()[2]);
        sent.push_back(text);
    }
    return sent;
}

// An impulse every 100 samples, of rising height, on channel c scaled by c + 1.
void FillPattern(CTestBlock& block, int channels, int frames, int start = 0)
{
    // A start continues the pattern from an earlier block: with start 256 the first impulse falls
    // at i = 44, which is sample 300, with height 0.04 on channel 0 and 0.08 on channel 1.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            block.Input(c)[i] = (i + start) % 100 == 0 ? static_cast<float>((i + start) / 100 + 1) * 0.01f * (c + 1)
                                                       : 0.0f;
}

// Timers whose ticks the test runs on a thread of their own.
class CThreadTimers : public System::ITimerProvider
{
public:
    // A std::thread destroyed while still joinable ends the process, so a tick left over from
    // TickAsync is joined here.
    ~CThreadTimers() override
    {
        if (m_tick.joinable())
            m_tick.join();
    }
    // The interval is ignored and a single command is kept; time passes when the test asks for a
    // tick.
    void StartTimer(int, Core::ICommand* command) override { m_command = command; }
    void StopTimer(Core::ICommand* command, bool deleteCommand) override
    {
        {
            // The flag is set under the lock and before the command is deleted, so a waiter learns
            // of the stop whether it started waiting earlier or later.
            std::lock_guard<std::mutex> lock(m_lock);
            m_stopped = true;
            m_changed.notify_all();
        }
        if (command == m_command)
            m_command = nullptr;
        if (deleteCommand)
            delete command;
    }
    // One tick on the tick thread; Tick waits for it to end.
    void Tick()
    {
        TickAsync();
        m_tick.join();
    }
    // Starts a tick and returns while it may still be running. A timer must have been started,
    // since the command is called without a check.
    void TickAsync()
    {
        // Assigning to a joinable std::thread ends the process, so the previous tick is finished
        // first.
        if (m_tick.joinable())
            m_tick.join();
        // The pointer is copied before the thread starts; the tick then does not read m_command,
        // which StopTimer may clear from another thread meanwhile.
        Core::ICommand* command = m_command;
        m_tick = std::thread([command] { command->Execute(); });
    }
    void JoinTick()
    {
        if (m_tick.joinable())
            m_tick.join();
    }
    // False after ten seconds without a stop, so a hang in the teardown fails the test instead of
    // blocking it. The flag is not reset, so one object can observe one stop.
    bool WaitForStop()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_stopped; });
    }

private:
    Core::ICommand* m_command = nullptr;
    std::thread m_tick;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_stopped = false;
};

} // namespace

TEST(VST3AudioProcessorTest, TheGainAtOneHalfRendersItsInputTimesOneHalfExactly)
{
    CLoadedVST3 gain("VST3TestGain");
    ASSERT_NE(gain.plugin, nullptr);
    gain.Init(48000.0, 512, 0);
    gain.Processor().GetParams().GetItem(0).SetValue(0.5);
    CTestBlock block(2, 2, 512);
    for (int i = 0; i < 512; ++i)
    {
        // The channels carry different signals, so swapped or merged channels would show in the
        // comparison.
        block.Input(0)[i] = static_cast<float>(std::sin(0.01 * i) * 0.9);
        block.Input(1)[i] = static_cast<float>(i) / 513.0f - 0.5f;
    }
    gain.probe->ClearLog();
    gain.Processor().Process(block.Block());
    // Exact equality is fair here: halving a float of this size changes its exponent alone and
    // rounds nothing.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ(block.Output(c)[i], block.Input(c)[i] * 0.5f) << c << " " << i;
    EXPECT_EQ(LogOf(*gain.probe), std::vector<std::string>{"process 512"});
    // The edit made before the block arrives as one point at its first sample.
    const std::vector<STestVST3Point> points = Points(*gain.probe);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].id, 100u);
    EXPECT_EQ(points[0].sampleOffset, 0);
    EXPECT_EQ(points[0].value, 0.5);
}

TEST(VST3AudioProcessorTest, InitSetsUpArrangesActivatesAndStartsProcessingEachTime)
{
    CLoadedVST3 gain("VST3TestGain");
    ASSERT_NE(gain.plugin, nullptr);
    // Before the first Init the size reads -1; an Init without an announced maximum, passed as -1,
    // turns it into 0.
    EXPECT_EQ(gain.Processor().GetMaxBlockSize(), -1);
    gain.Init(44100.0, -1, 0);
    EXPECT_EQ(gain.Processor().GetMaxBlockSize(), 0);
    gain.probe->ClearLog();
    // The configuration of index 3 ("1+2/1"), its first input channel only.
    gain.Init(96000.0, 256, 3, 1, -1);
    // The expected order matters: VST3 wants set-up and bus arrangements while the component is
    // inactive, so the earlier Init is undone first. The arrangements are a mono and a stereo
    // input bus and a mono output, which gives the 3 input channels and 1 output channel checked
    // below. The second input bus is switched off because Init asked for the first input channel
    // alone.
    EXPECT_EQ(LogOf(*gain.probe),
              (std::vector<std::string>{"component setProcessing 0", "component setActive 0",
                                        "component setupProcessing 96000 256",
                                        "component setBusArrangements 80000,3 80000", "component activateBus in 0 1",
                                        "component activateBus in 1 0", "component activateBus out 0 1",
                                        "component setActive 1", "component setProcessing 1"}));
    EXPECT_EQ(gain.Processor().GetMaxBlockSize(), 256);
    EXPECT_EQ(gain.Processor().GetTotalInputChannels(), 3);
    EXPECT_EQ(gain.Processor().GetTotalOutputChannels(), 1);
    EXPECT_EQ(&gain.Processor().GetIOConfiguration(),
              &gain.Processor().GetProcessInfo().GetIOConfigurations().GetItem(3));

    // Processing switches only on a change; activation does nothing.
    gain.probe->ClearLog();
    gain.Processor().Reinit();
    gain.Processor().Deactivate();
    gain.Processor().Deactivate();
    gain.Processor().Activate();
    gain.Processor().Reinit();
    // Five calls leave one switch off and one switch on, with no setActive among them, so the
    // component itself stays active.
    EXPECT_EQ(LogOf(*gain.probe),
              (std::vector<std::string>{"component setProcessing 0", "component setProcessing 1"}));
    EXPECT_EQ(gain.Processor().GetTailSize(), 0);

    CLoadedVST3 echo("VST3TestEcho");
    ASSERT_NE(echo.plugin, nullptr);
    EXPECT_EQ(echo.Processor().GetTailSize(), -1) << "an endless tail";
    EXPECT_EQ(echo.Processor().GetLatency(), 64);
}

TEST(VST3AudioProcessorTest, ABlockBeyondTheDefaultSizeGoesInSlicesWithItsMIDIAndTheChangesOnlyOnce)
{
    CLoadedVST3 echo("VST3TestEcho");
    ASSERT_NE(echo.plugin, nullptr);
    // With -1 no maximum is announced, and blocks are cut at the default of 1,024 samples.
    echo.Init(44100.0, -1);
    echo.Processor().GetParams().GetItem(0).SetValue(-12.0);
    CTestBlock block(2, 2, 3000);
    block.AddEvent(2000.0, 0x90, 60, 100);  // MIDI channel 1
    block.AddEvent(2058.0, 0x91, 62, 64);   // channel 2, the third slice's offset 10
    block.AddEvent(2999.5, 0x8F, 60, 0);    // channel 16
    block.AddEvent(-1.0, 0x90, 61, 1);      // before the block: dropped
    block.AddEvent(3000.0, 0x90, 63, 1);    // after it: dropped
    MIDI::CBufferMIDITarget sent(64);
    echo.probe->ClearLog();
    echo.Processor().Process(block.Block(&sent));

    // 3,000 samples are two full slices of 1,024 and a rest of 952.
    EXPECT_EQ(CallSizes(*echo.probe), (std::vector<int>{1024, 1024, 952}));
    const std::vector<STestVST3Call> calls = Calls(*echo.probe);
    ASSERT_EQ(calls.size(), 3u);
    // The edit goes out with the first slice; sending it again with the later ones would repeat
    // the change inside one block.
    EXPECT_TRUE(calls[0].hasChanges);
    EXPECT_FALSE(calls[1].hasChanges);
    EXPECT_FALSE(calls[2].hasChanges);
    const std::vector<STestVST3Point> points = Points(*echo.probe);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].call, 0);
    // The level runs linearly over 60 units up to 0, so -12 is 48 / 60 = 0.8.
    EXPECT_DOUBLE_EQ(points[0].value, 0.8);

    const std::vector<STestVST3Event> events = Events(*echo.probe);
    ASSERT_EQ(events.size(), 3u);
    // Each time is split into a slice and an offset: 2000 - 1024 = 976 in call 1, 2058 - 2048 = 10
    // in call 2, and 2999.5 is cut to 2999, offset 951. Channels count from 0, so status 0x8F
    // gives 15, and velocities are divided by 127.
    const struct
    {
        int call, offset, type, channel, pitch;
        float value;
    } expected[] = {{1, 976, Event::kNoteOnEvent, 0, 60, 100.0f / 127.0f},
                    {2, 10, Event::kNoteOnEvent, 1, 62, 64.0f / 127.0f},
                    {2, 951, Event::kNoteOffEvent, 15, 60, 0.0f}};
    for (int e = 0; e < 3; ++e)
    {
        SCOPED_TRACE(e);
        EXPECT_EQ(events[e].call, expected[e].call);
        EXPECT_EQ(events[e].sampleOffset, expected[e].offset);
        EXPECT_EQ(events[e].type, expected[e].type);
        EXPECT_EQ(events[e].channel, expected[e].channel);
        EXPECT_EQ(events[e].pitch, expected[e].pitch);
        EXPECT_FLOAT_EQ(events[e].value, expected[e].value);
    }
    // The notes come back at their times in the block, on their channels.
    EXPECT_EQ(SentMIDI(sent), (std::vector<std::string>{"2000 90 3C 64", "2058 91 3E 40", "2999 8F 3C 00"}));

    // Nothing changed: the next block sends no changes.
    echo.probe->ClearLog();
    block.ClearEvents();
    echo.Processor().Process(block.Block());
    for (const STestVST3Call& call : Calls(*echo.probe))
        EXPECT_FALSE(call.hasChanges);

    // An announced maximum keeps the block whole.
    echo.Init(44100.0, 4096);
    echo.probe->ClearLog();
    echo.Processor().Process(block.Block());
    EXPECT_EQ(CallSizes(*echo.probe), std::vector<int>{3000});
}

TEST(VST3AudioProcessorTest, ControllersAftertouchPitchBendAndProgramsBecomePointsOfTheirParameters)
{
    CLoadedVST3 gain("VST3TestGain");
    ASSERT_NE(gain.plugin, nullptr);
    // The program parameter stands before the bypass in the list, so the search must not end at
    // the first special parameter it meets.
    EXPECT_EQ(gain.Processor().GetProgramParamIndex(), 1) << "found though before the bypass";
    EXPECT_EQ(gain.Processor().GetBypassParamIndex(), 2);
    gain.Init(44100.0, 512, 0);
    CTestBlock block(2, 2, 512);
    block.AddEvent(5.0, 0xB0, 7, 64);     // mapped: Gain
    // The two data bytes form 0x40 * 128 = 8192, and the expected point is exactly 0.5, which is
    // 8192 / 16384; dividing by 16383 would miss it.
    block.AddEvent(7.0, 0xE3, 0x00, 0x40); // pitch bend at the centre: Gain 0.5
    // The last argument is the event's length: aftertouch and program changes have two bytes, not
    // three.
    block.AddEvent(9.0, 0xD0, 127, 0, 2);  // aftertouch: Bypass
    block.AddEvent(11.0, 0xB0, 10, 127);   // not mapped
    // Program 3 of 4 steps becomes 3 / 4 = 0.75, and program 4 would be the last that fits.
    block.AddEvent(13.0, 0xC0, 3, 0, 2);   // program 3 of 4 steps
    block.AddEvent(15.0, 0xC0, 5, 0, 2);   // beyond the steps: dropped
    block.AddEvent(17.0, 0xA0, 60, 99);    // poly pressure: an event
    gain.probe->ClearLog();
    gain.Processor().Process(block.Block());
    const std::vector<STestVST3Point> points = Points(*gain.probe);
    const struct
    {
        Steinberg::Vst::ParamID id;
        int offset;
        double value;
    } expected[] = {{100, 5, 64.0 / 127.0}, {100, 7, 0.5}, {101, 9, 1.0}, {102, 13, 0.75}};
    // Seven events went in: four become points, one stays an event, and the unmapped controller
    // and the program beyond the steps leave no trace.
    ASSERT_EQ(points.size(), 4u);
    for (int p = 0; p < 4; ++p)
    {
        SCOPED_TRACE(p);
        EXPECT_EQ(points[p].id, expected[p].id);
        EXPECT_EQ(points[p].sampleOffset, expected[p].offset);
        EXPECT_DOUBLE_EQ(points[p].value, expected[p].value);
    }
    const std::vector<STestVST3Event> events = Events(*gain.probe);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, Event::kPolyPressureEvent);
    EXPECT_EQ(events[0].sampleOffset, 17);
    EXPECT_FLOAT_EQ(events[0].value, 99.0f / 127.0f);
    EXPECT_TRUE(Calls(*gain.probe)[0].hasChanges);

    // A plug-in without mapping drops controllers; its notes still go.
    CLoadedVST3 echo("VST3TestEcho");
    echo.Init(44100.0, 512);
    CTestBlock notes(2, 2, 512);
    notes.AddEvent(1.0, 0xB0, 7, 64);
    notes.AddEvent(2.0, 0x90, 60, 1);
    notes.AddEvent(3.0, 0x90, 60, 0, 2); // cut short: no note
    echo.probe->ClearLog();
    echo.Processor().Process(notes.Block());
    EXPECT_TRUE(Points(*echo.probe).empty());
    // What remains is the complete note; the one cut to two bytes is not passed on.
    EXPECT_EQ(Events(*echo.probe).size(), 1u);
}

TEST(VST3AudioProcessorTest, APluginWithABypassParameterBypassesItselfAndKeepsProcessing)
{
    CLoadedVST3 gain("VST3TestGain");
    ASSERT_NE(gain.plugin, nullptr);
    gain.Init(44100.0, 256, 0);
    // A gain of 0.25 makes the check below meaningful, since an output equal to the input can then
    // come from the bypass alone.
    gain.Processor().GetParams().GetItem(0).SetValue(0.25);
    gain.Processor().SetBypass(true);
    // The bypass reaches the controller as the normalised value 1.0 of parameter 101.
    EXPECT_EQ(gain.probe->GetControllerValue(101), 1.0);
    EXPECT_TRUE(gain.Processor().IsBypassed());
    CTestBlock block(2, 2, 256);
    FillPattern(block, 2, 256);
    gain.probe->ClearLog();
    gain.Processor().Process(block.Block());
    // The plug-in still gets the whole block while bypassed, because it does the bypassing itself.
    EXPECT_EQ(CallSizes(*gain.probe), std::vector<int>{256});
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(block.Output(c)[i], block.Input(c)[i]) << c << " " << i;

    gain.Processor().SetBypass(false);
    EXPECT_EQ(gain.probe->GetControllerValue(101), 0.0);
    EXPECT_FALSE(gain.Processor().IsBypassed());
    // The plug-in's own state decides: at 0.5 it is not bypassed.
    gain.probe->SetControllerValue(101, 0.5);
    EXPECT_FALSE(gain.Processor().IsBypassed());
    gain.probe->SetControllerValue(101, 0.75);
    EXPECT_TRUE(gain.Processor().IsBypassed());
}

TEST(VST3AudioProcessorTest, WithoutABypassParameterTheOutputIsTheInputDelayedByTheLatency)
{
    CLoadedVST3 echo("VST3TestEcho");
    ASSERT_NE(echo.plugin, nullptr);
    echo.Init(44100.0, 256);
    CTestBlock block(2, 2, 256);
    // All four blocks are joined per channel, so the delay can be checked across block borders and
    // across the switch.
    std::vector<std::vector<float>> input(2), output(2);
    // Two blocks through the plug-in, then two bypassed: the plug-in delays
    // by its latency as well, and the bypass delay was fed meanwhile, so the
    // switch stays aligned.
    for (int b = 0; b < 4; ++b)
    {
        SCOPED_TRACE(b);
        const bool bypassed = b >= 2;
        echo.Processor().SetBypass(bypassed);
        EXPECT_EQ(echo.Processor().IsBypassed(), bypassed);
        // The start offset continues the impulses from block to block; a restarted pattern would
        // hide a misplaced delay.
        FillPattern(block, 2, 256, b * 256);
        echo.probe->ClearLog();
        if (b == 3)
            echo.Processor().GetParams().GetItem(0).SetValue(-6.0);
        echo.Processor().Process(block.Block());
        // Bypassed, the plug-in only receives the edits, in a call of 0 samples.
        EXPECT_EQ(CallSizes(*echo.probe), bypassed ? (b == 3 ? std::vector<int>{0} : std::vector<int>{})
                                                   : std::vector<int>{256});
        for (int c = 0; c < 2; ++c)
        {
            input[c].insert(input[c].end(), block.Input(c).begin(), block.Input(c).end());
            output[c].insert(output[c].end(), block.Output(c).begin(), block.Output(c).end());
        }
    }
    // The log was cleared at the start of the last round, so this is that round's edit: -6 is 54 /
    // 60 = 0.9.
    const std::vector<STestVST3Point> points = Points(*echo.probe);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_DOUBLE_EQ(points[0].value, 0.9);
    // The impulse at sample 500 goes in while the plug-in still runs and must come out at 564,
    // inside the first bypassed block. It would be lost if the bypass delay were fed during bypass
    // alone.
    for (int c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < output[c].size(); ++i)
            ASSERT_EQ(output[c][i], i < 64 ? 0.0f : input[c][i - 64]) << c << " " << i;
}

TEST(VST3AudioProcessorTest, ChannelsMapAcrossBusesWithMonoInputsAndOutputsSpreadAndStridedStreamsCopied)
{
    CLoadedVST3 gain("VST3TestGain");
    ASSERT_NE(gain.plugin, nullptr);
    // A mono block input feeds both plug-in inputs.
    gain.Init(44100.0, 128, 0);
    {
        CTestBlock block(1, 2, 128);
        FillPattern(block, 1, 128);
        gain.Processor().Process(block.Block());
        for (int i = 0; i < 128; ++i)
        {
            ASSERT_EQ(block.Output(0)[i], block.Input(0)[i]);
            ASSERT_EQ(block.Output(1)[i], block.Input(0)[i]);
        }
    }
    // A mono plug-in output ("1/1") feeds every block output.
    gain.Init(44100.0, 128, 1);
    {
        // The second input is twice as high as the first, so mixing it into the mono plug-in would
        // change the output.
        CTestBlock block(2, 3, 128);
        FillPattern(block, 2, 128);
        gain.Processor().Process(block.Block());
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 128; ++i)
                ASSERT_EQ(block.Output(c)[i], block.Input(0)[i]) << c << " " << i;
    }
    // Two plug-in outputs and four block outputs: the last two are silent.
    gain.Init(44100.0, 128, 0);
    {
        CTestBlock block(2, 4, 128);
        FillPattern(block, 2, 128);
        // Filled beforehand, so silence on the extra channels must really be written and cannot be
        // left over from an empty buffer.
        for (int c = 2; c < 4; ++c)
            std::fill(block.Output(c).begin(), block.Output(c).end(), 0.5f);
        gain.Processor().Process(block.Block());
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 128; ++i)
                ASSERT_EQ(block.Output(c)[i], c < 2 ? block.Input(c)[i] : 0.0f) << c << " " << i;
    }
    // Interleaved streams go through scratch streams both ways; no block
    // input at all reads silence.
    {
        // 256 floats hold 128 frames of two channels; the output starts at 9, a value the input
        // does not contain, so untouched samples stand out.
        std::vector<float> in(256), out(256, 9.0f);
        for (int i = 0; i < 256; ++i)
            in[i] = static_cast<float>(i) / 256.0f;
        DSP::CAudioStreams inputs(2);
        DSP::CAudioStreams outputs(2);
        for (int c = 0; c < 2; ++c)
        {
            // Channel c starts at element c and takes every second float, so frame 5 of channel 1
            // is element 11.
            inputs.GetStream(c).SetBuffer(in.data() + c, 256, 2);
            outputs.GetStream(c).SetBuffer(out.data() + c, 256, 2);
        }
        DSP::CProcessingBlock block;
        block.inputs = &inputs;
        block.outputs = &outputs;
        block.samplesCount = 128;
        gain.Processor().Process(block);
        EXPECT_EQ(out, in);
        // The output still holds the previous result, so the zeros expected below must come from
        // this call.
        block.inputs = nullptr;
        gain.Processor().Process(block);
        EXPECT_EQ(out, std::vector<float>(256, 0.0f));
    }
}

TEST(VST3AudioProcessorTest, TheTransportBecomesTheContextAndEverySliceAdvancesIt)
{
    CLoadedVST3 echo("VST3TestEcho");
    ASSERT_NE(echo.plugin, nullptr);
    // Without a maximum the 3,000 samples go in three slices, and the probe's last context is that
    // of the third.
    echo.Init(48000.0, -1);
    CTransport transport;
    transport.tempo = 120.0;
    transport.numerator = 3;
    transport.denominator = 4;
    transport.playing = true;
    transport.looping = true;
    transport.samples = 96000;
    transport.ppq = 5.95;
    transport.bar = 3.0;
    transport.loopStart = 2.0;
    transport.loopEnd = 10.0;
    CTestBlock block(2, 2, 3000);
    echo.Processor().Process(block.Block(nullptr, &transport));
    ProcessContext context;
    ASSERT_TRUE(echo.probe->GetLastContext(context));
    EXPECT_EQ(context.state & 0x2E00u, 0x2E00u);
    EXPECT_EQ(context.state, 0x2E00u | ProcessContext::kPlaying | ProcessContext::kCycleValid |
                                 ProcessContext::kCycleActive | ProcessContext::kSystemTimeValid);
    // The third slice starts 2,048 samples in: 2,048 / 48,000 s at 120 beats
    // per minute is 0.08533 quarter notes on; bars of three quarters.
    EXPECT_EQ(context.projectTimeSamples, 96000 + 2048);
    EXPECT_DOUBLE_EQ(context.projectTimeMusic, 5.95 + 2048.0 / 48000.0 * 2.0);
    // The second slice starts at 5.9927, still in the bar that began at 3. The third starts at
    // 6.0353, past the next bar line, so the bar position moves on by 3 to 6.
    EXPECT_DOUBLE_EQ(context.barPositionMusic, 6.0);
    EXPECT_DOUBLE_EQ(context.tempo, 120.0);
    EXPECT_EQ(context.timeSigNumerator, 3);
    EXPECT_DOUBLE_EQ(context.cycleStartMusic, 2.0);
    EXPECT_DOUBLE_EQ(context.cycleEndMusic, 10.0);
    EXPECT_DOUBLE_EQ(context.sampleRate, 48000.0);

    // Stopped: the positions stay; without a transport only the clock is valid.
    transport.playing = false;
    transport.looping = false;
    echo.Processor().Process(block.Block(nullptr, &transport));
    ASSERT_TRUE(echo.probe->GetLastContext(context));
    // Still 96,000 after three slices: a stopped transport is not advanced by the samples
    // processed.
    EXPECT_EQ(context.projectTimeSamples, 96000);
    // The 0x2E00 bits depend on a transport being given, not on it playing; the playing and cycle
    // bits are gone.
    EXPECT_EQ(context.state, 0x2E00u | ProcessContext::kSystemTimeValid);
    echo.Processor().Process(block.Block());
    ASSERT_TRUE(echo.probe->GetLastContext(context));
    EXPECT_EQ(context.state, static_cast<Steinberg::uint32>(ProcessContext::kSystemTimeValid));
    EXPECT_EQ(context.projectTimeSamples, 0);

    // A song position far out moves the bar in one step.
    transport.playing = true;
    transport.ppq = 1e12;
    transport.bar = 0.0;
    echo.Processor().Process(block.Block(nullptr, &transport));
    ASSERT_TRUE(echo.probe->GetLastContext(context));
    // Adding one bar of 3 at a time would take some 333 billion turns on the way to 1e12. The two
    // bounds ask for the bar that contains the position without fixing its exact value.
    EXPECT_LE(context.barPositionMusic, context.projectTimeMusic);
    EXPECT_GT(context.barPositionMusic + 3.0, context.projectTimeMusic);
}

TEST(VST3AudioProcessorTest, AfterItsFirstABlockAllocatesNothing)
{
    CLoadedVST3 gain("VST3TestGain");
    ASSERT_NE(gain.plugin, nullptr);
    gain.Init(44100.0, 512, 0);
    CTestBlock block(2, 2, 512);
    FillPattern(block, 2, 512);
    block.AddEvent(3.0, 0xB0, 7, 20);
    block.AddEvent(4.0, 0x90, 60, 20);
    MIDI::CBufferMIDITarget sent(64);
    DSP::CProcessingBlock processing = block.Block(&sent);
    // The first block runs before counting, since buffers may still grow in it. The edit that
    // follows is made before counting too, so the counted blocks include one that carries a
    // change.
    gain.Processor().Process(processing);
    gain.Processor().GetParams().GetItem(0).SetValue(0.3);
    CScopedAllocationCounter counter;
    for (int b = 0; b < 4; ++b)
        gain.Processor().Process(processing);
    // The count is read before the check, so that whatever the check allocates is not counted.
    const long long allocations = counter.GetCount();
    EXPECT_EQ(allocations, 0);
}

// Provides the platform whose timers the test moves on with Advance, so no real waiting is needed.
class VST3IdleTimerTest : public Platform::Testing::CPlatformTest
{
};

TEST_F(VST3IdleTimerTest, WithoutAudioEditsGoOutEvery150MillisecondsAfterAboutOneAndAHalfSeconds)
{
    CLoadedVST3 echo("VST3TestEcho");
    ASSERT_NE(echo.plugin, nullptr);
    echo.Init(44100.0, 512);
    IHostedParam& level = echo.Processor().GetParams().GetItem(0);
    level.SetValue(-20.0);
    echo.probe->ClearLog();
    // Init counts as audio: the edit waits for the audio thread.
    Platform::Testing::Advance(1500);
    // 1,500 ms hold ten ticks: the first notices Init and nine are quiet, one short of the limit.
    EXPECT_TRUE(CallSizes(*echo.probe).empty());
    EXPECT_TRUE(echo.Processor().IsAudioActive());
    // The tenth quiet tick after the one that saw Init takes over.
    Platform::Testing::Advance(150);
    EXPECT_FALSE(echo.Processor().IsAudioActive());
    // The edit goes out in a call of 0 samples, which carries the change and renders nothing.
    EXPECT_EQ(CallSizes(*echo.probe), std::vector<int>{0});
    ProcessContext context;
    ASSERT_TRUE(echo.probe->GetLastContext(context));
    EXPECT_EQ(context.state, static_cast<Steinberg::uint32>(ProcessContext::kSystemTimeValid));
    EXPECT_DOUBLE_EQ(context.sampleRate, 44100.0);
    ASSERT_EQ(Points(*echo.probe).size(), 1u);
    // -20 on the 60-unit range is 40 / 60, or two thirds.
    EXPECT_DOUBLE_EQ(Points(*echo.probe)[0].value, 2.0 / 3.0);

    // From now on every tick sends what changed, and nothing else.
    for (int tick = 0; tick < 3; ++tick)
    {
        SCOPED_TRACE(tick);
        echo.probe->ClearLog();
        // The middle round makes no edit, and its tick must then make no call at all. The other
        // two set different values, -30 and -32, so each is a real change.
        if (tick != 1)
            level.SetValue(-30.0 - tick);
        Platform::Testing::Advance(150);
        EXPECT_EQ(CallSizes(*echo.probe), tick != 1 ? std::vector<int>{0} : std::vector<int>{});
    }

    // Audio again: the audio thread sends the edits, the timer stops flushing.
    CTestBlock block(2, 2, 512);
    echo.Processor().Process(block.Block());
    EXPECT_TRUE(echo.Processor().IsAudioActive());
    level.SetValue(-40.0);
    echo.probe->ClearLog();
    // Two ticks pass, too few to count as silence again, so the edit waits for the next block.
    Platform::Testing::Advance(300);
    EXPECT_TRUE(CallSizes(*echo.probe).empty());
    echo.Processor().Process(block.Block());
    EXPECT_EQ(CallSizes(*echo.probe), std::vector<int>{512});
    EXPECT_TRUE(Calls(*echo.probe)[0].hasChanges);
}

TEST(VST3AudioProcessorTest, ReleaseWaitsForARunningIdleTick)
{
    ITestVST3PluginProbe* probe = VST3ProbeOf("VST3TestEcho");
    ASSERT_NE(probe, nullptr);
    // Declared before the plug-in, so the timers outlive it and can still take its StopTimer if
    // the test ends early.
    CThreadTimers timers;
    std::unique_ptr<CVST3PluginAdapter> plugin(CreateVST3PluginAdapter(
        VST3PluginPath("VST3TestEcho").c_str(), VST3ClassOf("VST3TestEcho"), &timers));
    ASSERT_NE(plugin, nullptr);
    plugin->GetProcessor().Init(44100.0, DSP::CAudioInitSettings());
    // The tick that sees Init, then ten quiet ones: audio is inactive.
    for (int tick = 0; tick < 11; ++tick)
        timers.Tick();
    ASSERT_FALSE(plugin->GetProcessor().IsAudioActive());
    // Without a pending edit the tick would have nothing to send and would not reach the gate.
    plugin->GetProcessor().GetParams().GetItem(0).SetValue(-3.0);
    // The gate must be closed before the tick starts, or the flush could pass before the teardown
    // begins.
    probe->SetProcessGate(true);
    timers.TickAsync();
    ASSERT_TRUE(probe->WaitForGatedCall()) << "the tick's flush waits at the gate";
    // The teardown has to wait for the held tick, so it needs a thread of its own; on this one it
    // would keep the gate from being opened.
    std::thread teardown([&plugin] { plugin.reset(); });
    // Once StopTimer has been called, the teardown is under way while the flush is still held.
    // Opening the gate before that would let the tick end first and test nothing.
    ASSERT_TRUE(timers.WaitForStop());
    probe->OpenProcessGate();
    teardown.join();
    timers.JoinTick();
    // The component must not be terminated while its process call is running, and afterwards no
    // plug-in object may be left alive.
    EXPECT_FALSE(probe->WasTerminatedWhileProcessing());
    EXPECT_EQ(probe->GetLiveObjectsCount(), 0);
}

TEST(VST3AudioProcessorTest, EditsOnOtherThreadsMeetTheAudioThreadAndTheProcessWideTimer)
{
    // The idle timer runs on the process-wide message loop here.
    ITestVST3PluginProbe* probe = VST3ProbeOf("VST3TestParams");
    ASSERT_NE(probe, nullptr);
    // No timer provider is passed, so the default one is used.
    std::unique_ptr<CVST3PluginAdapter> plugin(
        CreateVST3PluginAdapter(VST3PluginPath("VST3TestParams").c_str(), VST3ClassOf("VST3TestParams")));
    ASSERT_NE(plugin, nullptr);
    CVST3AudioProcessor& processor = plugin->GetProcessor();
    processor.Init(44100.0, DSP::CAudioInitSettings());
    std::atomic<bool> done{false};
    // The audio thread decides how long the test lasts: after 400 blocks it sets the flag that
    // stops both edit loops early.
    std::thread audio([&] {
        CTestBlock block(2, 2, 64);
        for (int b = 0; b < 400; ++b)
            processor.Process(block.Block());
        done.store(true);
    });
    // Edits from the plug-in's side, stepping through 0, 1/3, 2/3 and 1.
    std::thread plugInEdits([&] {
        for (int e = 0; e < 200 && !done.load(); ++e)
            probe->PerformEdit(15, (e % 4) / 3.0);
    });
    for (int e = 0; e < 200 && !done.load(); ++e)
    {
        // Three ways to edit from this thread: a parameter object, a parameter index and the
        // bypass, each with changing values so that there is something to send.
        processor.GetParams().GetItem(2).SetValue(100.0 + e);
        processor.SetParamValue(5, e % 4);
        processor.SetBypass(e % 2 == 0);
    }
    // Both threads use the processor or the plug-in, so they must end before the adapter is
    // destroyed.
    audio.join();
    plugInEdits.join();
    plugin.reset();
    // How the edits interleave differs from run to run, so no points are compared; the test asks
    // that everything runs to its end and every plug-in object is released.
    EXPECT_EQ(probe->GetLiveObjectsCount(), 0);
}
