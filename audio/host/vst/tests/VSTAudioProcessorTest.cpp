/*
 * Drives a hosted plug-in's audio processor with small test plug-ins and checks both the sound
 * that comes out and the calls that went in. A test loads a plug-in through CLoaded, usually
 * prepares it with Init, and sends a CTestBlock through Process. The probe found under the
 * plug-in's name then tells what the plug-in saw: its log, the events it received or its last time
 * information. Where the log is compared, it is cleared after the preparation, so that it holds
 * only the calls of the step under test.
 */
#include <gtest/gtest.h>

#include "audio/dsp/MIDIEventBuffer.h"
#include "audio/host/vst/VSTModule.h"
#include "audio/host/vst/tests/support/TestPlugins.h"
#include "foundation/tests/allocation/AllocationCounter.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio;
using namespace Tavrel::Audio::VSTHost;
using Tavrel::Testing::CTestBlock;
using Tavrel::Testing::CTransport;
using Tavrel::Testing::LogOf;
using Tavrel::Testing::LogStartingWith;
using Tavrel::Testing::ProbeOf;
using Tavrel::Testing::TestPluginPath;

namespace {

// A test plug-in together with its probe. The members are initialised in the order of their
// declaration, so the probe is looked up before the plug-in is created. The plug-in is null when
// loading fails, and Processor dereferences it, so a test asserts on it first. The probe is only
// borrowed; the plug-in is owned and closed with this object.
struct CLoaded
{
    explicit CLoaded(const std::string& name)
        : probe(ProbeOf(name)), plugin(CreateVSTPlugin(TestPluginPath(name).c_str(), 0))
    {
    }
    CVSTAudioProcessor& Processor() { return plugin->GetProcessor(); }
    // The value -1 leaves a setting open: without a maximum the plug-in is told 1024 frames, and
    // without a channel count it keeps its own number of channels.
    void Init(double rate = 44100.0, int maxBlock = -1, int inputs = -1, int outputs = -1)
    {
        DSP::CAudioInitSettings settings;
        settings.maxBlockSize = maxBlock;
        settings.inputsCount = inputs;
        settings.outputsCount = outputs;
        Processor().Init(rate, settings);
    }

    Testing::ITestPluginProbe* probe;
    std::unique_ptr<CVSTPluginAdapter> plugin;
};

// The block sizes of the plug-in's process calls, in order. The prefix "process " is 8 characters
// long, so "process 952" yields 952.
std::vector<int> ProcessCalls(const Testing::ITestPluginProbe& probe)
{
    std::vector<int> sizes;
    for (const std::string& entry : LogStartingWith(probe, {"process "}))
        sizes.push_back(std::stoi(entry.substr(8)));
    return sizes;
}

// The events the plug-in received. There is room for 64 records, and the result is cut to that
// number even if a larger count is reported.
std::vector<Testing::STestMIDIRecord> Received(const Testing::ITestPluginProbe& probe)
{
    std::vector<Testing::STestMIDIRecord> records(64);
    const int count = probe.GetReceivedEvents(records.data(), static_cast<int>(records.size()));
    records.resize(static_cast<std::size_t>(std::min(count, 64)));
    return records;
}

} // namespace

TEST(VSTAudioProcessorTest, TheGainRendersItsInputTimesItsGainExactly)
{
    CLoaded gain("VSTTestGain");
    ASSERT_NE(gain.plugin, nullptr);
    gain.Init(48000.0, 512);
    // Halving a float in this range only changes its exponent and so loses nothing, which is why
    // the outputs can be compared for equality and not within a tolerance.
    gain.Processor().GetParams().GetItem(0).SetValue(0.5);
    CTestBlock block(2, 2, 512);
    // The channels carry different signals, a sine and a ramp from -0.5 to about 0.496, so swapped
    // channels would not go unnoticed.
    for (int i = 0; i < 512; ++i)
    {
        block.Input(0)[i] = std::sin(0.01 * i) * 0.9f;
        block.Input(1)[i] = static_cast<float>(i) / 513.0f - 0.5f;
    }
    gain.Processor().Process(block.Block());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ(block.Output(c)[i], block.Input(c)[i] * 0.5f) << c << " " << i;
}

TEST(VSTAudioProcessorTest, InitSwitchesTheMainsAroundTheRateTheBlockSizeAndTheArrangements)
{
    CLoaded gain("VSTTestGain");
    ASSERT_NE(gain.plugin, nullptr);
    gain.probe->ClearLog();
    // One input is asked for and the outputs are left open. The log then shows "1:0 2:1", pairs of
    // channel count and arrangement type: mono in, and the plug-in's own two outputs in stereo.
    gain.Init(48000.0, -1, 1, -1);
    gain.Init(44100.0, 256, 2, 0);
    // The first Init logs no stop because the mains are still off. The second must stop processing
    // and switch the mains off before it changes rate, block size and arrangements, and switch
    // them on again afterwards.
    const std::vector<std::string> expected = {
        "effSetSampleRate 48000", "effSetBlockSize 1024", "effSetSpeakerArrangement 1:0 2:1", "effMainsChanged 1",
        "effStartProcess",        "effStopProcess",       "effMainsChanged 0",
        "effSetSampleRate 44100", "effSetBlockSize 256",  "effSetSpeakerArrangement 2:1 0:-1",
        "effMainsChanged 1",      "effStartProcess"};
    EXPECT_EQ(LogOf(*gain.probe), expected);
    EXPECT_EQ(gain.Processor().GetIOConfiguration().GetInputs().GetCount(), 2);
    EXPECT_EQ(gain.Processor().GetIOConfiguration().GetOutputs().GetCount(), 0);
    EXPECT_EQ(gain.Processor().GetMaxBlockSize(), 256);

    // A plug-in that refuses the arrangements keeps all of its channels.
    gain.probe->SetSpeakerArrangementAnswer(0);
    // One channel each way is asked for, but the answer 0 makes the processor fall back to the
    // plug-in's two inputs and two outputs.
    gain.Init(44100.0, 256, 1, 1);
    gain.probe->SetSpeakerArrangementAnswer(1);
    EXPECT_EQ(gain.Processor().GetIOConfiguration().GetInputs().GetCount(), 2);
    EXPECT_EQ(gain.Processor().GetIOConfiguration().GetOutputs().GetCount(), 2);

    // Mains switch only on a change.
    gain.probe->ClearLog();
    gain.Processor().Reinit();
    gain.Processor().Deactivate();
    gain.Processor().Deactivate();
    gain.Processor().Reinit();
    // Four calls leave only two changes: the first Reinit finds the mains on, and the second
    // Deactivate finds them off, so neither reaches the plug-in.
    EXPECT_EQ(LogOf(*gain.probe), (std::vector<std::string>{"effStopProcess", "effMainsChanged 0",
                                                             "effMainsChanged 1", "effStartProcess"}));
}

TEST(VSTAudioProcessorTest, SpeakerArrangementsAreEmptyMonoStereoOrUserDefinedByChannelCount)
{
    const struct
    {
        // Only 0, 1 and 2 channels have an arrangement of their own; the larger counts tried here,
        // 3, 8 and 24, share the user-defined type.
        int channels;
        VstInt32 type;
    } cases[] = {{0, kSpeakerArrEmpty}, {1, kSpeakerArrMono}, {2, kSpeakerArrStereo}, {3, kSpeakerArrUserDefined},
                 {8, kSpeakerArrUserDefined}, {24, kSpeakerArrUserDefined}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.channels);
        EXPECT_EQ(CVSTAudioProcessor::GetSpeakerArrangementType(c.channels), c.type);
    }
}

TEST(VSTAudioProcessorTest, TheTailSizeTellsNoneAndNoTailApart)
{
    const struct
    {
        const char* plugin;
        // The values -1 and 0 are different answers and must not be folded into one; the third
        // case is a real tail length that has to come through unchanged.
        int tail;
    } cases[] = {{"VSTTestEcho", -1}, {"VSTTestGain", 0}, {"VSTTestLatency", 5000}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.plugin);
        CLoaded loaded(c.plugin);
        ASSERT_NE(loaded.plugin, nullptr);
        EXPECT_EQ(loaded.Processor().GetTailSize(), c.tail);
    }
    CLoaded latency("VSTTestLatency");
    // The bypass test relies on this latency when it expects impulses 64 samples late.
    EXPECT_EQ(latency.Processor().GetLatency(), 64);
}

TEST(VSTAudioProcessorTest, BlocksWithoutAMaximumGoInSlicesEachWithItsOwnEvents)
{
    const struct
    {
        const char* name;
        int maxBlock;
        int frames;
        // The slices must add up to the block: 3000 = 1024 + 1024 + 952. A maximum of 0 counts as
        // no maximum, just like -1, while an announced maximum of 4096 lets 3000 frames through in
        // one call.
        std::vector<int> calls;
    } cases[] = {
        {"no maximum, 3000", -1, 3000, {1024, 1024, 952}},
        {"no maximum, 1024", -1, 1024, {1024}},
        {"no maximum, 2048", 0, 2048, {1024, 1024}},
        {"maximum announced", 4096, 3000, {3000}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLoaded echo("VSTTestEcho");
        ASSERT_NE(echo.plugin, nullptr);
        echo.Init(44100.0, c.maxBlock);
        echo.probe->ClearLog();
        CTestBlock block(2, 2, c.frames);
        block.AddEvent(10.0, 0x90, 60, 100);
        // The fraction is cut off, not rounded: 2000.7 is expected at sample 2000.
        block.AddEvent(2000.7, 0x90, 64, 90);
        block.AddEvent(2999.0, 0x80, 64, 0);
        echo.Processor().Process(block.Block());
        EXPECT_EQ(ProcessCalls(*echo.probe), c.calls);

        // Every event reaches the slice it falls into, at its offset there;
        // events past the block's end go with the last slice.
        const std::vector<Testing::STestMIDIRecord> received = Received(*echo.probe);
        ASSERT_EQ(received.size(), 3u);
        // Works out where each slice starts in the block, for example 0, 1024 and 2048 for 3000
        // frames.
        int start = 0;
        std::vector<int> starts;
        for (int size : c.calls)
        {
            starts.push_back(start);
            start += size;
        }
        const int times[] = {10, 2000, 2999};
        for (std::size_t e = 0; e < received.size(); ++e)
        {
            const int call = received[e].call;
            // The call number is used as an index into the starts, so it is checked before that
            // use.
            ASSERT_LT(call, static_cast<int>(starts.size()));
            // Offset plus slice start must give back the place in the block: 2999 arrives in the
            // third slice at 951, and 951 + 2048 = 2999. In the block of 1024 frames it stays in
            // the only slice, with offset 2999.
            EXPECT_EQ(received[e].deltaFrames + starts[call], times[e]) << e;
            EXPECT_GE(received[e].deltaFrames, 0);
        }
    }
}

TEST(VSTAudioProcessorTest, ANoteAt2000OfA3000SampleBlockReachesTheSecondSliceAt976)
{
    CLoaded echo("VSTTestEcho");
    ASSERT_NE(echo.plugin, nullptr);
    echo.Init(44100.0, -1);
    echo.probe->ClearLog();
    CTestBlock block(2, 2, 3000);
    block.AddEvent(2000.0, 0x90, 60, 100);
    MIDI::CBufferMIDITarget output(16);
    echo.Processor().Process(block.Block(&output));
    const std::vector<Testing::STestMIDIRecord> received = Received(*echo.probe);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].call, 1);
    // Sample 2000 lies in the second slice, which starts at 1024, and 2000 - 1024 = 976.
    EXPECT_EQ(received[0].deltaFrames, 976);
    // The events are handed over directly before the slice they belong to, and slices without
    // events get no effProcessEvents call.
    EXPECT_EQ(LogStartingWith(*echo.probe, {"effProcessEvents", "process"}),
              (std::vector<std::string>{"process 1024", "effProcessEvents 1", "process 1024", "process 952"}));
    // The echo leaves at the note's place in the block.
    ASSERT_EQ(output.GetEvents().GetCount(), 1);
    // The plug-in echoes at offset 976 of its slice; the slice's start has to be added again for
    // the event to leave at 2000.
    EXPECT_EQ(output.GetEvents().GetItem(0).GetTime(), 2000.0);
}

TEST(VSTAudioProcessorTest, EchoedNotesKeepTheirOffsetsAndShortEventsTheirBytes)
{
    CLoaded echo("VSTTestEcho");
    ASSERT_NE(echo.plugin, nullptr);
    echo.Init(44100.0, 512);
    echo.probe->ClearLog();
    CTestBlock block(2, 2, 512);
    block.AddEvent(0.0, 0x90, 60, 100);
    // Time 17.9 becomes offset 17, and the echo comes back at 17.0: the fraction is not restored.
    block.AddEvent(17.9, 0xB0, 7, 64);
    // The third byte, 99, is beyond the stated length of 2, so the plug-in must see 0 in its
    // place.
    block.AddEvent(300.0, 0xD0, 42, 99, 2); // channel pressure: two bytes
    MIDI::CBufferMIDITarget output(16);
    echo.Processor().Process(block.Block(&output));

    const std::vector<Testing::STestMIDIRecord> received = Received(*echo.probe);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[2].bytes[0], 0xD0);
    EXPECT_EQ(received[2].bytes[1], 42);
    EXPECT_EQ(received[2].bytes[2], 0) << "a two-byte event carries two bytes";
    const struct
    {
        double time;
        unsigned char status;
        unsigned char data1;
    } expected[] = {{0.0, 0x90, 60}, {17.0, 0xB0, 7}, {300.0, 0xD0, 42}};
    ASSERT_EQ(output.GetEvents().GetCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const MIDI::IConstMIDIEvent& event = output.GetEvents().GetItem(i);
        EXPECT_EQ(event.GetTime(), expected[i].time);
        EXPECT_EQ(event.GetData()[0], expected[i].status);
        EXPECT_EQ(event.GetData()[1], expected[i].data1);
    }
}

TEST(VSTAudioProcessorTest, EventsSentOutsideProcessingReachTheNextBlocksTarget)
{
    CLoaded echo("VSTTestEcho");
    ASSERT_NE(echo.plugin, nullptr);
    echo.Init(44100.0, 64);
    const unsigned char note[4] = {0x91, 72, 80, 0};
    // The plug-in sends while no block is being processed, so the event has to wait in the
    // processor, with its offset of 5, until the next Process call has a target for it.
    EXPECT_EQ(echo.probe->SendMIDI(echo.plugin->GetEffect(), note, 5), 1);
    CTestBlock block(2, 2, 64);
    MIDI::CBufferMIDITarget first(16);
    echo.Processor().Process(block.Block(&first));
    ASSERT_EQ(first.GetEvents().GetCount(), 1);
    EXPECT_EQ(first.GetEvents().GetItem(0).GetData()[0], 0x91);
    EXPECT_EQ(first.GetEvents().GetItem(0).GetTime(), 5.0);
    MIDI::CBufferMIDITarget second(16);
    echo.Processor().Process(block.Block(&second));
    EXPECT_EQ(second.GetEvents().GetCount(), 0) << "handed over once";

    // What the buffer cannot keep is refused.
    for (int i = 0; i < CVSTAudioProcessor::kMaxMIDIEvents; ++i)
        ASSERT_EQ(echo.probe->SendMIDI(echo.plugin->GetEffect(), note, 0), 1);
    EXPECT_EQ(echo.probe->SendMIDI(echo.plugin->GetEffect(), note, 0), 0);
    // A null event list is answered with 0, as a refused event is.
    EXPECT_EQ(echo.Processor().SendPluginEvents(nullptr), 0);
}

TEST(VSTAudioProcessorTest, StreamsReachThePluginDirectlyOrThroughScratch)
{
    CLoaded gain("VSTTestGain");
    ASSERT_NE(gain.plugin, nullptr);
    gain.Init(44100.0, 64);
    gain.Processor().GetParams().GetItem(0).SetValue(0.5);
    const struct
    {
        const char* name;
        int inputs;
        bool withInputs;
        // The expected values include the gain of 0.5: inputs of 0.5 and -1.0 give 0.25 and -0.5.
        // With a single input stream both plug-in inputs read it, and without streams the plug-in
        // hears silence.
        float left;
        float right;
    } cases[] = {
        {"two inputs", 2, true, 0.25f, -0.5f},
        {"one input read on both", 1, true, 0.25f, 0.25f},
        {"no input streams", 2, false, 0.0f, 0.0f},
        {"an empty input list", 0, true, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTestBlock block(c.inputs, 2, 64);
        if (c.inputs > 0)
            std::fill(block.Input(0).begin(), block.Input(0).end(), 0.5f);
        if (c.inputs > 1)
            std::fill(block.Input(1).begin(), block.Input(1).end(), -1.0f);
        // The outputs start at 9.0, a value no case expects, so a channel that is not written
        // shows up, also where silence is the right result.
        std::fill(block.Output(0).begin(), block.Output(0).end(), 9.0f);
        std::fill(block.Output(1).begin(), block.Output(1).end(), 9.0f);
        gain.Processor().Process(block.Block(nullptr, nullptr, c.withInputs));
        for (int i = 0; i < 64; ++i)
        {
            ASSERT_EQ(block.Output(0)[i], c.left);
            ASSERT_EQ(block.Output(1)[i], c.right);
        }
    }

    // An output stream with another stride is written through scratch.
    std::vector<float> interleaved(128, 9.0f);
    DSP::CAudioStreams outputs(2);
    // Both streams share one buffer with a stride of 2. The right channel starts one float later
    // and so has 127 floats left; frame 63 lands at index 126 on the left and 127 on the right.
    outputs.GetStream(0).SetBuffer(interleaved.data(), 128, 2);
    outputs.GetStream(1).SetBuffer(interleaved.data() + 1, 127, 2);
    CTestBlock block(2, 0, 64);
    std::fill(block.Input(0).begin(), block.Input(0).end(), 0.5f);
    std::fill(block.Input(1).begin(), block.Input(1).end(), 1.0f);
    DSP::CProcessingBlock interleavedBlock = block.Block();
    // The test block itself was made without outputs; only the stream list in this copy of the
    // processing block is replaced, the inputs stay.
    interleavedBlock.outputs = &outputs;
    gain.Processor().Process(interleavedBlock);
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_EQ(interleaved[2 * i], 0.25f);
        ASSERT_EQ(interleaved[2 * i + 1], 0.5f);
    }
}

TEST(VSTAudioProcessorTest, BypassIsThePluginsOwnOrTheInputDelayedByTheLatency)
{
    // The gain bypasses itself: it hears effSetBypass and keeps processing.
    CLoaded gain("VSTTestGain");
    ASSERT_NE(gain.plugin, nullptr);
    EXPECT_TRUE(gain.Processor().CanBypass());
    gain.Init(44100.0, 128);
    // With the gain at one half, a bypass that failed would give 0.25 where the untouched input is
    // 0.5.
    gain.Processor().GetParams().GetItem(0).SetValue(0.5);
    gain.probe->ClearLog();
    gain.Processor().SetBypass(true);
    EXPECT_TRUE(gain.Processor().IsBypassed());
    CTestBlock gainBlock(2, 2, 128);
    std::fill(gainBlock.Input(0).begin(), gainBlock.Input(0).end(), 0.5f);
    gain.Processor().Process(gainBlock.Block());
    // The process entry shows that a plug-in with its own bypass is still called while bypassed.
    EXPECT_EQ(LogOf(*gain.probe), (std::vector<std::string>{"effSetBypass 1", "process 128"}));
    EXPECT_EQ(gainBlock.Output(0)[0], 0.5f);

    // The latency plug-in is not called while bypassed; an impulse leaves
    // 64 samples later, whichever way it goes.
    CLoaded latency("VSTTestLatency");
    ASSERT_NE(latency.plugin, nullptr);
    EXPECT_FALSE(latency.Processor().CanBypass());
    latency.Init(44100.0, 128);
    // The same impulses go through the plug-in first and through the host's delay second. Input 10
    // leaves at 74 and input 20 at 84, both within the block of 128, so the first pass leaves no
    // impulse behind for the second.
    for (bool bypassed : {false, true})
    {
        SCOPED_TRACE(bypassed);
        latency.Processor().SetBypass(bypassed);
        latency.probe->ClearLog();
        CTestBlock block(2, 2, 128);
        block.Input(0)[10] = 1.0f;
        block.Input(1)[20] = -1.0f;
        latency.Processor().Process(block.Block());
        for (int i = 0; i < 128; ++i)
        {
            ASSERT_EQ(block.Output(0)[i], i == 74 ? 1.0f : 0.0f) << i;
            ASSERT_EQ(block.Output(1)[i], i == 84 ? -1.0f : 0.0f) << i;
        }
        // With the plug-in's own processing the log has one call; under bypass it has none, so the
        // delayed impulse must have come from the processor.
        EXPECT_EQ(ProcessCalls(*latency.probe).size(), bypassed ? 0u : 1u);
    }

    // Switching mid-stream stays aligned: the delay was fed while the
    // plug-in ran.
    latency.Processor().SetBypass(false);
    CTestBlock before(2, 2, 128);
    before.Input(0)[100] = 1.0f;
    latency.Processor().Process(before.Block());
    latency.Processor().SetBypass(true);
    // This block's input is left silent, so the impulse found in its output can only come from
    // what the delay took in before the switch.
    CTestBlock after(2, 2, 128);
    latency.Processor().Process(after.Block());
    EXPECT_EQ(after.Output(0)[36], 1.0f) << "sample 100 leaves at 164, that is 36 of the next block";
}

TEST(VSTAudioProcessorTest, WithoutATransportThePluginSeesTempo100AndFourFourUnflagged)
{
    CLoaded echo("VSTTestEcho");
    ASSERT_NE(echo.plugin, nullptr);
    EXPECT_FALSE(echo.Processor().WantsTimeInfo()) << "the echo answers receiveTimeInfo with 0";
    echo.Init(48000.0, 64);
    CTestBlock block(2, 2, 64);
    // In its first block the plug-in asks for the time, and that request is what turns
    // WantsTimeInfo on; the values are read after the second block.
    echo.Processor().Process(block.Block());
    EXPECT_TRUE(echo.Processor().WantsTimeInfo()) << "it asked audioMasterGetTime";
    echo.Processor().Process(block.Block());
    VstTimeInfo info;
    ASSERT_TRUE(echo.probe->GetLastTimeInfo(info));
    EXPECT_EQ(info.tempo, 100.0);
    EXPECT_EQ(info.timeSigNumerator, 4);
    EXPECT_EQ(info.timeSigDenominator, 4);
    EXPECT_EQ(info.sampleRate, 48000.0);
    EXPECT_EQ(info.samplePos, 0.0);
    // Tempo and time signature hold usable defaults, but their valid flags stay clear, so a
    // plug-in can tell them from values given by a transport.
    EXPECT_EQ(info.flags & (kVstTempoValid | kVstTimeSigValid), 0);
    // These three flags are expected even without a transport.
    const VstInt32 always = kVstNanosValid | kVstPpqPosValid | kVstBarsValid;
    EXPECT_EQ(info.flags & always, always);
}

TEST(VSTAudioProcessorTest, ATransportFillsTheTimeInformation)
{
    CLoaded echo("VSTTestEcho");
    ASSERT_NE(echo.plugin, nullptr);
    echo.Init(44100.0, 64);
    CTransport transport;
    transport.tempo = 120.0;
    transport.numerator = 3;
    transport.denominator = 8;
    transport.samples = 88200;
    transport.ppq = 4.5;
    transport.bar = 3.0;
    transport.looping = true;
    transport.loopStart = 2.0;
    transport.loopEnd = 6.0;
    // Expected below as 120: VST counts this offset in eightieths of a frame, and 1.5 * 80 = 120.
    transport.offset = 1.5;
    CTestBlock block(2, 2, 64);
    echo.Processor().Process(block.Block(nullptr, &transport)); // asks for the time from here on

    // The play state's change is flagged once.
    const struct
    {
        // The change flag compares a block with the one before it. Starting to play sets it, going
        // on playing clears it, adding recording sets it again, and dropping both at once counts
        // as one change.
        bool playing;
        bool recording;
        bool changed;
    } steps[] = {{false, false, false}, {true, false, true}, {true, false, false}, {true, true, true},
                 {false, false, true},  {false, false, false}};
    for (const auto& step : steps)
    {
        transport.playing = step.playing;
        transport.recording = step.recording;
        echo.Processor().Process(block.Block(nullptr, &transport));
        VstTimeInfo info;
        ASSERT_TRUE(echo.probe->GetLastTimeInfo(info));
        EXPECT_EQ((info.flags & kVstTransportChanged) != 0, step.changed);
        EXPECT_EQ((info.flags & kVstTransportPlaying) != 0, step.playing);
        EXPECT_EQ((info.flags & kVstTransportRecording) != 0, step.recording);
        EXPECT_EQ(info.tempo, 120.0);
        EXPECT_EQ(info.timeSigNumerator, 3);
        EXPECT_EQ(info.timeSigDenominator, 8);
        EXPECT_EQ(info.samplePos, 88200.0);
        EXPECT_EQ(info.ppqPos, 4.5);
        EXPECT_EQ(info.barStartPos, 3.0);
        EXPECT_EQ(info.cycleStartPos, 2.0);
        EXPECT_EQ(info.cycleEndPos, 6.0);
        EXPECT_EQ(info.smpteOffset, 120);
        const VstInt32 set = kVstTempoValid | kVstTimeSigValid | kVstCyclePosValid | kVstTransportCycleActive;
        EXPECT_EQ(info.flags & set, set);
    }
}

TEST(VSTAudioProcessorTest, FrameRateCodesOutsideTheTableActAsNone)
{
    const struct
    {
        // Codes 1 to 10 each have a VST rate. Zero, the first code past the end, a negative and a
        // large one must all give rate 0 and false, without a read outside the table.
        int code;
        VstInt32 rate;
        bool valid;
    } cases[] = {{0, 0, false},  {1, kVstSmpte24fps, true},    {2, kVstSmpte25fps, true},  {3, kVstSmpte2997fps, true},
                 {4, kVstSmpte2997dfps, true}, {5, kVstSmpte30fps, true}, {6, kVstSmpte30dfps, true},
                 {7, kVstSmpte239fps, true},   {8, kVstSmpte249fps, true}, {9, kVstSmpte599fps, true},
                 {10, kVstSmpte60fps, true},   {11, 0, false},            {-1, 0, false},          {1000, 0, false}};
    CLoaded echo("VSTTestEcho");
    ASSERT_NE(echo.plugin, nullptr);
    echo.Init(44100.0, 64);
    CTransport transport;
    CTestBlock block(2, 2, 64);
    // One block runs first so that the plug-in has asked for the time before the codes are tried.
    echo.Processor().Process(block.Block(nullptr, &transport));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        // Starts at a value that no case expects, so the comparison also proves that 0 is written
        // for an invalid code.
        VstInt32 rate = -5;
        EXPECT_EQ(CVSTAudioProcessor::MapSMPTEFrameRate(c.code, rate), c.valid);
        EXPECT_EQ(rate, c.rate);
        transport.frameRate = c.code;
        echo.Processor().Process(block.Block(nullptr, &transport));
        VstTimeInfo info;
        ASSERT_TRUE(echo.probe->GetLastTimeInfo(info));
        EXPECT_EQ(info.smpteFrameRate, c.rate);
        // An invalid code must also leave the valid flag clear, so the plug-in does not take rate
        // 0 for a real frame rate.
        EXPECT_EQ((info.flags & kVstSmpteValid) != 0, c.valid);
    }
}

TEST(VSTAudioProcessorTest, ABlockAllocatesNothingOnceTheFirstHasRun)
{
    const struct
    {
        const char* plugin;
        // The cases cover a block handed over whole, one cut into slices, and a plug-in with
        // latency.
        int maxBlock;
        int frames;
    } cases[] = {{"VSTTestEcho", 512, 512}, {"VSTTestEcho", -1, 3000}, {"VSTTestLatency", 256, 256}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.plugin);
        CLoaded loaded(c.plugin);
        ASSERT_NE(loaded.plugin, nullptr);
        loaded.Init(44100.0, c.maxBlock);
        CTestBlock block(2, 2, c.frames);
        // Forty events, 7 samples apart, reach sample 273. In the block of 256 frames the last
        // three lie past the end, so that path is covered too.
        for (int i = 0; i < 40; ++i)
            block.AddEvent(i * 7.0, 0x90, 60 + i, 100);
        MIDI::CBufferMIDITarget output(256);
        CTransport transport;
        transport.playing = true;
        // Built once and before the counting starts, so that what the test itself sets up is not
        // counted.
        DSP::CProcessingBlock processing = block.Block(&output, &transport);
        // The first block may still allocate; counting starts after it.
        loaded.Processor().Process(processing);
        output.Clear();
        Testing::CScopedAllocationCounter counter;
        for (int round = 0; round < 4; ++round)
        {
            loaded.Processor().Process(processing);
            output.Clear();
        }
        // The count is taken before the check, so that nothing the test framework allocates can
        // enter it.
        const long long allocations = counter.GetCount();
        EXPECT_EQ(allocations, 0);
    }
}

TEST(VSTAudioProcessorTest, RenderingOnAnotherThreadWhileThePluginAutomatesIsClean)
{
    CLoaded gain("VSTTestGain");
    ASSERT_NE(gain.plugin, nullptr);
    gain.Init(44100.0, 256);
    IHostedParam& param = gain.Processor().GetParams().GetItem(0);
    // Atomic because Execute may be called from the audio thread.
    std::atomic<int> heard{0};
    struct CCount : Core::ICommand
    {
        explicit CCount(std::atomic<int>& count_) : count(count_) {}
        void Execute() override { ++count; }
        std::atomic<int>& count;
    } listener(heard);
    param.GetValueChangedEvent().Connect(listener);
    // From here on the plug-in changes its parameter while it processes. The blocks are as long as
    // the announced maximum, so each is one process call, and one notification per block is
    // expected, 200 in all.
    gain.probe->SetAutomateWhileProcessing(true);
    constexpr int kBlocks = 200;
    std::atomic<bool> done{false};
    std::thread audio([&] {
        CTestBlock block(2, 2, 256);
        for (int i = 0; i < kBlocks; ++i)
            gain.Processor().Process(block.Block());
        done.store(true);
    });
    double sum = 0.0;
    // Reads the value and its text for as long as the audio thread renders, so that reads and
    // automated changes overlap.
    while (!done.load())
    {
        sum += param.GetValue();
        char* text = nullptr;
        param.GetInfo().GetValueToText().ValueToText(param.GetValue(), text);
        delete[] text;
    }
    // Joining first ends the notifications from the audio thread, so the count is final and the
    // listener can be disconnected while nothing calls it.
    audio.join();
    gain.probe->SetAutomateWhileProcessing(false);
    // The listener is a local declared after the plug-in and so is destroyed before it; the
    // parameter must not keep a reference to it.
    param.GetValueChangedEvent().DisconnectAll(&listener);
    EXPECT_EQ(heard.load(), kBlocks);
    // Uses the sum, so that the reads in the loop have a result that counts.
    EXPECT_GE(sum, 0.0);
}
