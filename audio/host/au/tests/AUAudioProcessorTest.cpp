/*
 * Checks the Audio Unit processor against test units whose calls are recorded in a shared probe
 * log. A typical test opens a unit, calls Init, clears the log so that only the next step counts,
 * runs Process on a CTestBlock and compares the log and the output samples. The probe is shared,
 * so a setting changed on it has to be put back. Outputs filled with a marker value beforehand
 * show which samples were left alone.
 */
#include "audio/host/au/tests/support/AUTestUnits.h"

#include "audio/dsp/MIDIEventBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio::AUHost;
using Testing::AUProbe;
using Testing::AUTestUnit;
using Testing::CTestBlock;
using Testing::OpenTestUnit;

namespace {

const OSType kVendor = TAVREL_AU_CODE('T', 'v', 'r', 'l');

// A maxBlockSize of 0 announces no maximum, and the processor is then expected to settle on 1024
// frames.
Audio::DSP::CAudioInitSettings Settings(int maxBlockSize, int configuration = 0)
{
    Audio::DSP::CAudioInitSettings settings;
    settings.applyDefaults = true;
    settings.maxBlockSize = maxBlockSize;
    settings.ioConfigurationIndex = configuration;
    return settings;
}

// The probe's entries that start with the prefix, since the log was cleared.
std::vector<std::string> Logged(const std::string& prefix)
{
    return Testing::LogStartingWith(AUProbe(), {prefix});
}

void Fill(std::vector<float>& samples, float start, float step)
{
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = start + step * static_cast<float>(i);
}

} // namespace

TEST(AUAudioProcessorTest, AUnitThatRefusesTheFormatIsNeverRendered)
{
    // Refusal is on only while the unit is opened, yet the unit has to refuse later in Init, so
    // the test relies on the setting being taken at opening. Switching it off at once keeps it
    // from units opened afterwards.
    AUProbe().SetRefuseStreamFormat(true);
    std::unique_ptr<CAUPluginAdapter> gain = OpenTestUnit(AUTestUnit("gain"));
    AUProbe().SetRefuseStreamFormat(false);
    CAUAudioProcessor& processor = gain->GetProcessor();
    AUProbe().ClearLog();
    processor.Init(44100.0, Settings(64));
    EXPECT_FALSE(processor.IsInitialised());
    EXPECT_EQ(Logged("format in 0"), (std::vector<std::string>{"format in 0 channels 2 refused"}));

    CTestBlock block(2, 2, 64);
    Fill(block.Input(0), 1.0f, 0.0f);
    // If the processor wrote to the output, even silence, the 7 would be gone.
    Fill(block.Output(0), 7.0f, 0.0f);
    processor.Process(block.Block());
    EXPECT_TRUE(Logged("render").empty());
    EXPECT_EQ(block.Output(0)[10], 7.0f);
}

TEST(AUAudioProcessorTest, TheGainRendersExactlyAndLeavesOutputsBeyondItsChannels)
{
    std::unique_ptr<CAUPluginAdapter> gain = OpenTestUnit(AUTestUnit("gain"));
    CAUAudioProcessor& processor = gain->GetProcessor();
    processor.Init(48000.0, Settings(256));
    ASSERT_TRUE(processor.IsInitialised());
    // Halving floats of this size is exact, so the outputs can be compared for equality without a
    // tolerance.
    processor.SetParamValue(0, 0.5);
    processor.SetParamValue(7, 2.0); // no such parameter

    // Two inputs and four outputs for a unit that renders two channels: outputs 2 and 3 have no
    // source, and their 9 must survive.
    CTestBlock block(2, 4, 256);
    Fill(block.Input(0), -1.0f, 1.0f / 128.0f);
    Fill(block.Input(1), 0.25f, -0.001f);
    Fill(block.Output(2), 9.0f, 0.0f);
    Fill(block.Output(3), 9.0f, 0.0f);
    AUProbe().ClearLog();
    processor.Process(block.Block());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(block.Output(c)[i], block.Input(c)[i] * 0.5f) << c << " " << i;
    EXPECT_EQ(block.Output(2)[0], 9.0f);
    EXPECT_EQ(block.Output(3)[255], 9.0f);
    EXPECT_EQ(Logged("render"), (std::vector<std::string>{"render bus 0 frames 256"}));
    EXPECT_EQ(processor.GetRenderSampleTime(), 256.0);
    // The log was cleared after Init, so an entry here would mean that Process sets the rate
    // again.
    EXPECT_EQ(Logged("rate in 0"), std::vector<std::string>());
    // At 48000 Hz these are 1 millisecond of latency and half a second of tail, given in samples.
    EXPECT_EQ(processor.GetLatency(), 48);
    EXPECT_EQ(processor.GetTailSize(), 24000);
}

TEST(AUAudioProcessorTest, LongBlocksWithoutAMaximumGoInSlicesEachWithItsOwnMIDI)
{
    std::unique_ptr<CAUPluginAdapter> echo = OpenTestUnit(AUTestUnit("echo", kVendor, kAudioUnitType_MIDIProcessor));
    CAUAudioProcessor& processor = echo->GetProcessor();
    AUProbe().ClearLog();
    processor.Init(44100.0, Settings(0));
    EXPECT_EQ(Logged("max frames"), (std::vector<std::string>{"max frames 1024"}));

    // 2500 frames split into 1024, 1024 and 452. The event at 1500 falls in the second slice at
    // 1500 - 1024 = 476, and the one at 12.7 is cut to 12.
    CTestBlock block(2, 2, 2500);
    block.AddEvent(12.7, 0x90, 60, 100);
    block.AddEvent(1500.0, 0x80, 60, 0);
    Audio::MIDI::CBufferMIDITarget output(16);
    AUProbe().ClearLog();
    const double before = processor.GetRenderSampleTime();
    processor.Process(block.Block(&output));
    EXPECT_EQ(Testing::LogStartingWith(AUProbe(), {"render", "midi"}),
              (std::vector<std::string>{"midi 90 3C 64 at 12", "render bus 0 frames 1024", "midi 80 3C 00 at 476",
                                        "render bus 0 frames 1024", "render bus 0 frames 452"}));
    EXPECT_EQ(processor.GetRenderSampleTime() - before, 2500.0);
    // The echo comes back at the offsets of the slices it was rendered in.
    ASSERT_EQ(output.GetEvents().GetCount(), 2);
    EXPECT_EQ(output.GetEvents().GetItem(0).GetTime(), 12.0);
    EXPECT_EQ(output.GetEvents().GetItem(0).GetData()[0], 0x90);
    EXPECT_EQ(output.GetEvents().GetItem(1).GetTime(), 476.0);
    EXPECT_EQ(block.Output(1)[2499], block.Input(1)[2499]);
}

TEST(AUAudioProcessorTest, AnnouncedBlocksAreRenderedWholeWithEveryEventAtItsOffset)
{
    std::unique_ptr<CAUPluginAdapter> echo = OpenTestUnit(AUTestUnit("echo", kVendor, kAudioUnitType_MIDIProcessor));
    CAUAudioProcessor& processor = echo->GetProcessor();
    // 2048 is more than the 1024 used without a maximum, yet the block goes in one piece because
    // its size was announced. The event at 1500 thus keeps its offset.
    processor.Init(44100.0, Settings(2048));
    CTestBlock block(2, 2, 2048);
    block.AddEvent(12.7, 0x90, 60, 100);
    block.AddEvent(1500.0, 0xB0, 7, 10);
    // Added last but with an earlier time than the event before it: the log expects the order of
    // adding, not of time.
    block.AddEvent(20.0, 0xF0, 1, 2, 4);
    AUProbe().ClearLog();
    processor.Process(block.Block());
    EXPECT_EQ(Testing::LogStartingWith(AUProbe(), {"render", "midi", "sysex"}),
              (std::vector<std::string>{"midi 90 3C 64 at 12", "midi B0 07 0A at 1500", "sysex 4",
                                        "render bus 0 frames 2048"}));

    // Without a MIDI output, the unit's events wait for the next block's.
    block.ClearEvents();
    // Three events come back at the last call: 60 and 7 from the first block and 61 from this one.
    // The last block brings none of its own, so all three had been waiting.
    block.AddEvent(3.0, 0x90, 61, 1);
    processor.Process(block.Block());
    Audio::MIDI::CBufferMIDITarget later(16);
    block.ClearEvents();
    processor.Process(block.Block(&later));
    ASSERT_EQ(later.GetEvents().GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(later.GetEvents().GetItem(i).GetData()[1], (std::vector<int>{60, 7, 61})[i]) << i;
}

TEST(AUAudioProcessorTest, TheHostCallbacksAnswerFromTheBlocksTransport)
{
    std::unique_ptr<CAUPluginAdapter> gain = OpenTestUnit(AUTestUnit("gain"));
    CAUAudioProcessor& processor = gain->GetProcessor();
    processor.Init(44100.0, Settings(64));
    Testing::CTransport transport;
    transport.tempo = 120.0;
    transport.ppq = 3.25;
    transport.numerator = 3;
    transport.denominator = 4;
    transport.bar = 3.0;
    transport.playing = true;
    transport.samples = 12345;
    CTestBlock block(2, 2, 64);
    processor.Process(block.Block(nullptr, &transport));

    UInt32 toNextBeat = 0, denominator = 0;
    Float32 numerator = 0.0f;
    Float64 downBeat = 0.0, beat = 0.0, tempo = 0.0, sample = 0.0;
    EXPECT_EQ(CAUAudioProcessor::GetMusicalTimeLocation(&processor, &toNextBeat, &numerator, &denominator, &downBeat),
              noErr);
    // At 120 beats a minute a beat lasts 44100 * 60 / 120 = 22050 samples. From 3.25 to beat 4 is
    // 0.75 of that, 16537.5, cut to 16537.
    EXPECT_EQ(toNextBeat, 16537u);
    EXPECT_EQ(numerator, 3.0f);
    EXPECT_EQ(denominator, 4u);
    EXPECT_EQ(downBeat, 3.0);
    CAUAudioProcessor::GetBeatAndTempo(&processor, &beat, &tempo);
    EXPECT_EQ(beat, 3.25);
    EXPECT_EQ(tempo, 120.0);
    Boolean playing = false, changed = false;
    // Asks without the changed flag, so the change stays pending; the next call reports it and the
    // one after no longer does.
    CAUAudioProcessor::GetTransportState(&processor, &playing, nullptr, &sample, nullptr, nullptr, nullptr);
    CAUAudioProcessor::GetTransportState(&processor, &playing, &changed, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(playing);
    EXPECT_TRUE(changed); // the first call did not ask
    CAUAudioProcessor::GetTransportState(&processor, nullptr, &changed, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(changed);
    EXPECT_EQ(sample, 12345.0);
}

TEST(AUAudioProcessorTest, BypassUsesTheUnitsPropertyOrALatencyCompensatedDryPath)
{
    std::unique_ptr<CAUPluginAdapter> phaser = OpenTestUnit(AUTestUnit("phsr"));
    CAUAudioProcessor& own = phaser->GetProcessor();
    ASSERT_TRUE(own.SupportsBypass());
    own.Init(44100.0, Settings(32, 1));
    AUProbe().ClearLog();
    // With a bypass property of its own the unit is still rendered and passes the sound itself, so
    // the log must show both entries.
    own.SetBypass(true);
    EXPECT_TRUE(own.IsBypassed());
    CTestBlock block(2, 2, 32);
    Fill(block.Input(0), 0.5f, 0.0f);
    own.Process(block.Block());
    EXPECT_EQ(Testing::LogStartingWith(AUProbe(), {"bypass", "render"}),
              (std::vector<std::string>{"bypass 1", "render bus 0 frames 32"}));
    EXPECT_EQ(block.Output(0)[5], 0.5f);

    std::unique_ptr<CAUPluginAdapter> gain = OpenTestUnit(AUTestUnit("gain"));
    CAUAudioProcessor& dry = gain->GetProcessor();
    ASSERT_FALSE(dry.SupportsBypass());
    dry.Init(44100.0, Settings(128));
    const int latency = dry.GetLatency();
    ASSERT_EQ(latency, 44);
    dry.SetBypass(true);
    EXPECT_TRUE(dry.IsBypassed());
    CTestBlock impulse(2, 2, 128);
    // Without such a property the processor delays the input by the latency, 1 millisecond or 44.1
    // samples cut to 44. The impulse at 3 has to come out at 3 + 44 = 47 with zeros elsewhere, and
    // the unit is not rendered.
    impulse.Input(1)[3] = 1.0f;
    AUProbe().ClearLog();
    dry.Process(impulse.Block());
    EXPECT_TRUE(Logged("render").empty());
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(impulse.Output(1)[i], i == 3 + latency ? 1.0f : 0.0f) << i;
}

TEST(AUAudioProcessorTest, ASideChainBusReadsItsOwnChannelsOrSilenceWhenTheConfigurationLacksIt)
{
    std::unique_ptr<CAUPluginAdapter> side = OpenTestUnit(AUTestUnit("side"));
    CAUAudioProcessor& processor = side->GetProcessor();
    for (int configuration : {0, 1})
    {
        processor.Init(44100.0, Settings(16, configuration));
        CTestBlock block(4, 2, 16);
        // Channel c is filled with c + 1, so the sums show which inputs were used: with the side
        // chain, output 0 is 1 + 3 = 4 and output 1 is 2 + 4 = 6; without it they stay 1 and 2.
        for (int c = 0; c < 4; ++c)
            Fill(block.Input(c), static_cast<float>(c + 1), 0.0f);
        AUProbe().ClearLog();
        processor.Process(block.Block());
        EXPECT_EQ(Logged("pull"), (std::vector<std::string>{configuration == 0 ? "pull bus 1 silent 1"
                                                                              : "pull bus 1 silent 0"}));
        EXPECT_EQ(block.Output(0)[7], configuration == 0 ? 1.0f : 1.0f + 3.0f);
        EXPECT_EQ(block.Output(1)[7], configuration == 0 ? 2.0f : 2.0f + 4.0f);
    }
}

// The unit asks for more than the input holds, or gives a buffer smaller
// than it asks for: the copy stays within both, the rest is zero.
TEST(AUAudioProcessorTest, RenderInputCopiesAtMostWhatBothBuffersHold)
{
    std::unique_ptr<CAUPluginAdapter> gain = OpenTestUnit(AUTestUnit("gain"));
    CAUAudioProcessor& processor = gain->GetProcessor();
    processor.Init(44100.0, Settings(64));
    CTestBlock block(2, 2, 64);
    Fill(block.Input(0), 1.0f, 0.0f);
    // RenderInput serves the input of the processed block, so a Process call must come first.
    processor.Process(block.Block());

    struct Case
    {
        UInt32 frames;
        UInt32 bufferBytes;
        int copied;
    };
    // Samples have 4 bytes. The first case wants 128 frames but the input holds 64, so 64 zeros
    // follow. The second has room for 100 / 4 = 25 samples. The third asks for 16, and the larger
    // buffer stays untouched beyond them.
    const Case cases[] = {{128, 512, 64}, {64, 100, 25}, {16, 512, 16}};
    for (const Case& c : cases)
    {
        std::vector<float> target(256, 5.0f);
        AudioBufferList list{1, {{1, c.bufferBytes, target.data()}}};
        AudioUnitRenderActionFlags flags = 0;
        AudioTimeStamp time{};
        EXPECT_EQ(CAUAudioProcessor::RenderInput(&processor, &flags, &time, 0, c.frames, &list), noErr);
        const int written = static_cast<int>(std::min(c.frames * 4, c.bufferBytes) / 4);
        for (int i = 0; i < 256; ++i)
        {
            const float expected = i < c.copied ? 1.0f : i < written ? 0.0f : 5.0f;
            ASSERT_EQ(target[static_cast<std::size_t>(i)], expected) << c.frames << " " << i;
        }
    }
}

TEST(AUAudioProcessorTest, AProcessorWithoutAUnitDoesNothing)
{
    // With a null unit the lists must be empty, the latency 0 and the output as it was, while Init
    // and Process can still be called.
    CAUAudioProcessor processor(nullptr);
    EXPECT_EQ(processor.GetProcessInfo().GetIOConfigurations().GetCount(), 0);
    EXPECT_EQ(processor.GetParams().GetCount(), 0);
    processor.Init(44100.0, Settings(64));
    CTestBlock block(2, 2, 64);
    Fill(block.Output(0), 3.0f, 0.0f);
    processor.Process(block.Block());
    EXPECT_EQ(block.Output(0)[0], 3.0f);
    EXPECT_EQ(processor.GetLatency(), 0);
}
