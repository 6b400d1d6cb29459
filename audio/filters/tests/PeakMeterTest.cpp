#include "audio/filters/PeakMeter.h"
#include "audio/filters/tests/support/FilterMeasures.h"

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/LaneWidth.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/PropertiesVariations.h"
#include "audio/dsp/RoutingTable.h"
#include "foundation/tests/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using Tavrel::Audio::DSP::CAudioInitSettings;
using Tavrel::Audio::DSP::CAudioStreams;
using Tavrel::Audio::DSP::CFilterProperties;
using Tavrel::Audio::DSP::CFilterPropertiesVariations;
using Tavrel::Audio::DSP::CProcessingBlock;
using Tavrel::Audio::DSP::IFilter;
using Tavrel::Audio::DSP::Filters::CPeakMeter;

namespace {

using FilterTesting::Text;

const double kSampleRate = 48000.0;
const double kPi = 3.14159265358979323846;

// 20 log10 (x), written out here rather than taken from the library.
double dB(double magnitude) { return 20.0 * std::log10(magnitude); }

CPeakMeter::CSettings MeterSettings(int channels, bool privateOutputs = true)
{
    CPeakMeter::CSettings settings;
    settings.channels = channels;
    settings.privateOutputs = privateOutputs;
    return settings;
}

// A meter initialised at 48 kHz with the default parameter values
// (Attack 0, Hold 0, Release 400 ms, Meter Hold 1500 ms, 15 dB/s).
class CMeter
{
public:
    explicit CMeter(int channels = 1, int blockSize = 480)
        : meter(MeterSettings(channels)),
          m_buffers(channels, std::vector<float>(blockSize, 0.0f)),
          m_streams(channels),
          m_outputs(0),
          m_blockSize(blockSize)
    {
        for (int c = 0; c < channels; ++c)
            m_streams.GetStream(c).SetBuffer(m_buffers[c].data(), blockSize, 1);
        CAudioInitSettings settings;
        settings.applyDefaults = true;
        meter.Init(kSampleRate, settings);
        m_properties.Init(meter);
    }

    // Changes one parameter, all others keeping their last value here.
    void Set(int index, double value)
    {
        m_properties.GetParams().SetValue(index, value);
        meter.SetProperties(m_properties);
    }

    // Feeds `samples` samples of f(i) (i counted over the whole run) to
    // every channel, in blocks.
    template <class F>
    void Feed(int samples, F f)
    {
        for (int done = 0; done < samples;)
        {
            const int n = samples - done < m_blockSize ? samples - done : m_blockSize;
            for (auto& buffer : m_buffers)
                for (int i = 0; i < n; ++i)
                    buffer[i] = static_cast<float>(f(m_position + i));
            meter.Process(Block(n));
            done += n;
            m_position += n;
        }
    }
    void FeedConstant(int samples, double value)
    {
        Feed(samples, [value](long long) { return value; });
    }

    CProcessingBlock Block(int n)
    {
        CProcessingBlock block;
        block.inputs = &m_streams;
        block.outputs = &m_outputs;
        block.samplesCount = n;
        return block;
    }

    // Publishes and reads output `which` of channel `channel`.
    double Output(int which, int channel = 0)
    {
        meter.UpdateOutputParams();
        return meter.GetPrivateOutputParamValues().GetValue(CPeakMeter::kOutputsPerChannel * channel + which);
    }

    CAudioStreams& Streams() { return m_streams; }

    CPeakMeter meter;

private:
    std::vector<std::vector<float>> m_buffers;
    CAudioStreams m_streams;
    CAudioStreams m_outputs;
    CFilterProperties m_properties;
    int m_blockSize;
    long long m_position = 0;
};

} // namespace

TEST(PeakMeterTest, DescribesItsParametersOutputsAndProduct)
{
    CPeakMeter mono(MeterSettings(1));
    const auto& inputs = mono.GetInputParamInfos();
    ASSERT_EQ(inputs.GetCount(), 7);
    struct Param
    {
        const char* name;
        const char* unit;
        double max;
        double def;
    } params[] = {{"Attack", "ms", 1000, 0},     {"Hold", "ms", 500, 0},
                  {"Release", "ms", 3000, 400},  {"Meter Hold", "ms", 3000, 1500},
                  {"Hold Reset Speed", "dB/s", 60, 15}, {"Clip Reset", "", 1, 0},
                  {"Max Peak Reset", "", 1, 0}};
    for (int i = 0; i < 7; ++i)
    {
        const auto& info = inputs.GetItem(i);
        EXPECT_STREQ(info.GetName(), params[i].name);
        EXPECT_STREQ(info.GetUnit(), params[i].unit) << params[i].name;
        EXPECT_EQ(info.GetMin(), 0.0) << params[i].name;
        EXPECT_EQ(info.GetMax(), params[i].max) << params[i].name;
        EXPECT_EQ(info.GetDefault(), params[i].def) << params[i].name;
    }
    EXPECT_EQ(Text(inputs.GetItem(2), 399.6), "400");
    EXPECT_EQ(inputs.GetItem(5).GetType(), Tavrel::DataModel::Objects::kParamTypeTrigger);
    EXPECT_STREQ(inputs.GetItem(5).GetComment(), "Resets the Clip Memory when value changes");
    EXPECT_STREQ(inputs.GetItem(6).GetComment(), "Resets the Max Value Memory when value changes");

    // One channel: the template names; private outputs by default.
    const auto& outputs = mono.GetPrivateOutputParamInfos();
    ASSERT_EQ(outputs.GetCount(), 4);
    EXPECT_EQ(mono.GetOutputParamInfos().GetCount(), 0);
    const char* names[] = {"Peak", "Peak Hold", "Peak Max", "Clipped"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(outputs.GetItem(i).GetName(), names[i]);
    EXPECT_EQ(outputs.GetItem(0).GetMin(), -60.0);
    EXPECT_EQ(outputs.GetItem(0).GetMax(), 0.0);
    EXPECT_EQ(outputs.GetItem(0).GetDefault(), -60.0);
    EXPECT_STREQ(outputs.GetItem(0).GetUnit(), "dB");
    EXPECT_EQ(outputs.GetItem(2).GetMax(), 10.0);
    EXPECT_EQ(Text(outputs.GetItem(0), -6.0206), "-6.0");
    EXPECT_EQ(Text(outputs.GetItem(2), 6.02), "+6.0");
    EXPECT_EQ(Text(outputs.GetItem(3), 0.0), "No Clip");
    EXPECT_EQ(Text(outputs.GetItem(3), 1.0), "Clip");
    EXPECT_EQ(mono.GetPrivateOutputParamValues().GetCount(), 4);
    EXPECT_EQ(mono.GetOutputParamValues().GetCount(), 0);

    // Two channels, host-visible outputs: eight entries, the second
    // channel's numbered.
    CPeakMeter stereo(MeterSettings(2, false));
    const auto& visible = stereo.GetOutputParamInfos();
    ASSERT_EQ(visible.GetCount(), 8);
    EXPECT_EQ(stereo.GetPrivateOutputParamInfos().GetCount(), 0);
    const char* stereoNames[] = {"Peak(1)", "Peak Hold(1)", "Peak Max(1)", "Clipped(1)",
                                 "Peak(2)", "Peak Hold(2)", "Peak Max(2)", "Clipped(2)"};
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(visible.GetItem(i).GetName(), stereoNames[i]);
    EXPECT_EQ(stereo.GetOutputParamValues().GetCount(), 8);
    EXPECT_EQ(stereo.GetPrivateOutputParamValues().GetCount(), 0);

    // n inputs, no outputs.
    const auto& info = stereo.GetProcessInfo();
    EXPECT_STREQ(info.GetName(), "Main");
    EXPECT_EQ(info.GetInputs().GetCount(), 2);
    EXPECT_EQ(info.GetOutputs().GetCount(), 0);
    ASSERT_EQ(info.GetInputBusses().GetCount(), 1);
    EXPECT_STREQ(info.GetInputBusses().GetItem(0).GetName(), "Input");
    EXPECT_EQ(info.GetOutputBusses().GetCount(), 0);

    const auto& product = mono.GetProductInfo();
    EXPECT_STREQ(product.GetVendor(), "Orvane Audio");
    EXPECT_STREQ(product.GetName(), "Peak Meter");
    EXPECT_STREQ(product.GetVersion(), "1.0");
    EXPECT_STREQ(product.GetComment(), "Peak Level Meter");
    EXPECT_EQ(product.GetCategory(), 13);
    EXPECT_EQ(mono.GetLatency(), 0);
}

TEST(PeakMeterTest, SineReadsItsPeak)
{
    struct Case
    {
        double amplitude;
        double frequency;
    } cases[] = {
        {1.0, 1000.0},    // full scale: +0.0, the maximum, and no clip
        {0.5, 1000.0},    // every 48th sample is a crest
        {0.25, 12000.0},  // every fourth sample is a crest
        {2.0, 1000.0},    // above full scale: clamped to the maxima, clipped
        {0.0001, 1000.0}, // below the floor reads the floor
    };
    auto clamp = [](double value, double ceiling) { return std::max(-60.0, std::min(value, ceiling)); };
    for (const Case& c : cases)
    {
        CMeter m;
        // A cosine: 4801 samples end on a crest of both frequencies.
        m.Feed(4801, [&c](long long i) { return c.amplitude * std::cos(2.0 * kPi * c.frequency * i / kSampleRate); });
        const double crest = dB(c.amplitude);
        EXPECT_NEAR(m.Output(CPeakMeter::kPeak), clamp(crest, 0.0), 1e-5) << c.amplitude;
        EXPECT_NEAR(m.Output(CPeakMeter::kPeakHold), clamp(crest, 0.0), 1e-5) << c.amplitude;
        EXPECT_NEAR(m.Output(CPeakMeter::kPeakMax), clamp(crest, 10.0), 1e-5) << c.amplitude;
        EXPECT_EQ(m.Output(CPeakMeter::kClipped), c.amplitude > 1.0 ? 1.0 : 0.0) << c.amplitude;
        // Between crests the envelope releases a little; the hold and the
        // maximum stay.
        m.Feed(24, [&c](long long i) { return c.amplitude * std::cos(2.0 * kPi * c.frequency * i / kSampleRate); });
        EXPECT_LE(m.Output(CPeakMeter::kPeak), clamp(crest, 0.0)) << c.amplitude;
        EXPECT_NEAR(m.Output(CPeakMeter::kPeakMax), clamp(crest, 10.0), 1e-5) << c.amplitude;
    }
}

TEST(PeakMeterTest, ImpulseJumpsThenReleasesTwentyDecibelsPerReleaseTime)
{
    CMeter m;
    // Defaults: Attack 0, Hold 0, Release 400 ms (19200 samples).
    m.Feed(1, [](long long) { return 0.5; });
    EXPECT_NEAR(m.Output(CPeakMeter::kPeak), -6.0206, 5e-5);
    EXPECT_NEAR(m.Output(CPeakMeter::kPeakHold), -6.0206, 5e-5);

    // After 19200 samples of silence the envelope has covered 90 % of the
    // way to 0: 20 dB down.
    m.FeedConstant(19200, 0.0);
    EXPECT_NEAR(m.Output(CPeakMeter::kPeak), dB(0.5) - 20.0, 1e-6);
    m.FeedConstant(9600, 0.0);
    EXPECT_NEAR(m.Output(CPeakMeter::kPeak), dB(0.5) - 30.0, 1e-6);

    // Peak Hold stays for 1500 ms (72000 samples after the impulse) ...
    m.FeedConstant(72000 - 28800, 0.0);
    EXPECT_NEAR(m.Output(CPeakMeter::kPeakHold), dB(0.5), 1e-9);
    EXPECT_EQ(m.Output(CPeakMeter::kPeak), -60.0);
    // ... and then falls 15 dB per second (the envelope under it is below
    // -80 dB by now and adds less than 0.001 dB).
    m.FeedConstant(48000, 0.0);
    EXPECT_NEAR(m.Output(CPeakMeter::kPeakHold), dB(0.5) - 15.0, 1e-3);
    m.FeedConstant(48000, 0.0);
    EXPECT_NEAR(m.Output(CPeakMeter::kPeakHold), dB(0.5) - 30.0, 1e-3);
    // A magnitude that has fallen to nothing reads the floor, never -inf.
    m.FeedConstant(48000 * 20, 0.0);
    EXPECT_EQ(m.Output(CPeakMeter::kPeak), -60.0);
    EXPECT_EQ(m.Output(CPeakMeter::kPeakHold), -60.0);
}

TEST(PeakMeterTest, StepAttackAndHoldFollowTheirTimes)
{
    {
        // Attack 10 ms = 480 samples: a step of 0.25 is 90 % reached then.
        CMeter m;
        m.Set(CPeakMeter::kAttack, 10.0);
        m.FeedConstant(480, 0.25);
        EXPECT_NEAR(m.Output(CPeakMeter::kPeak), dB(0.25 * 0.9), 1e-9);
        m.FeedConstant(480, 0.25);
        EXPECT_NEAR(m.Output(CPeakMeter::kPeak), dB(0.25 * 0.99), 1e-9);
    }
    {
        // Attack 0: the step is there at once.
        CMeter m(1, 1);
        m.FeedConstant(1, 0.25);
        EXPECT_NEAR(m.Output(CPeakMeter::kPeak), dB(0.25), 1e-12);
    }
    {
        // Hold 10 ms = 480 samples: the envelope stays, then releases.
        CMeter m(1, 1);
        m.Set(CPeakMeter::kHold, 10.0);
        m.Set(CPeakMeter::kRelease, 0.0);
        m.FeedConstant(1, 0.5);
        m.FeedConstant(480, 0.125);
        EXPECT_NEAR(m.Output(CPeakMeter::kPeak), dB(0.5), 1e-12);
        m.FeedConstant(1, 0.125);
        EXPECT_NEAR(m.Output(CPeakMeter::kPeak), dB(0.125), 1e-12);
    }
    {
        // Peak Hold over a step down (Release 0, so the envelope steps too):
        // held for the meter hold, then the distance to the envelope falls
        // by exactly "Hold Reset Speed" dB per second.
        CMeter m;
        m.Set(CPeakMeter::kRelease, 0.0);
        m.Set(CPeakMeter::kMeterHold, 500.0);   // 24000 samples
        m.Set(CPeakMeter::kHoldResetSpeed, 30.0);
        m.FeedConstant(1, 1.0);
        m.FeedConstant(24000, 0.125);
        EXPECT_NEAR(m.Output(CPeakMeter::kPeakHold), 0.0, 1e-12);
        EXPECT_NEAR(m.Output(CPeakMeter::kPeak), dB(0.125), 1e-12);
        m.FeedConstant(48000, 0.125);
        EXPECT_NEAR(m.Output(CPeakMeter::kPeakHold), dB(0.125 + 0.875 * std::pow(10.0, -30.0 / 20.0)), 1e-9);
    }
    {
        // "Hold Reset Speed" 0: the peak-hold value never falls.
        CMeter m;
        m.Set(CPeakMeter::kMeterHold, 0.0);
        m.Set(CPeakMeter::kHoldResetSpeed, 0.0);
        m.FeedConstant(1, 0.5);
        m.FeedConstant(48000 * 5, 0.0);
        EXPECT_NEAR(m.Output(CPeakMeter::kPeakHold), dB(0.5), 1e-9);
        EXPECT_EQ(m.meter.GetHoldFollower().GetReleaseCoefficient(), 1.0);
        EXPECT_EQ(m.meter.GetHoldFollower().GetReleaseLength(), 0);
    }
}

TEST(PeakMeterTest, TimesBecomeSampleCounts)
{
    struct Case
    {
        int param;
        double ms;
        int peakHold;
        int meterHold;
    } cases[] = {
        {CPeakMeter::kHold, 0.011, 1, 72000},    // 0.528 samples rounds up
        {CPeakMeter::kHold, 0.01, 0, 72000},     // 0.48 rounds down
        {CPeakMeter::kMeterHold, 0.011, 0, 0},   // meter hold truncates
        {CPeakMeter::kMeterHold, 3000.0, 0, 144000},
    };
    for (const Case& c : cases)
    {
        CMeter m;
        m.Set(c.param, c.ms);
        EXPECT_EQ(m.meter.GetPeakHoldLength(), c.peakHold) << c.ms;
        EXPECT_EQ(m.meter.GetHoldFollower().GetHoldLength(), c.meterHold) << c.ms;
    }
    CMeter m;
    EXPECT_EQ(m.meter.GetPeakReleaseLength(), 19200);
    EXPECT_NEAR(std::pow(m.meter.GetPeakReleaseCoefficient(), 19200.0), 0.1, 1e-12);
    EXPECT_EQ(m.meter.GetPeakAttackCoefficient(), 0.0);
    EXPECT_NEAR(std::pow(m.meter.GetHoldFollower().GetReleaseCoefficient(), 48000.0), std::pow(10.0, -15.0 / 20.0),
                1e-12);

    // Before Init a parameter update is ignored.
    CPeakMeter fresh(MeterSettings(1));
    CFilterProperties properties;
    properties.Init(fresh);
    fresh.SetProperties(properties);
    EXPECT_EQ(fresh.GetPeakReleaseLength(), 0);
    EXPECT_EQ(fresh.GetPeakReleaseCoefficient(), 0.0);
    EXPECT_EQ(fresh.GetHoldFollower().GetHoldLength(), 0);
}

TEST(PeakMeterTest, ClipFlagIsStickyUntilClipResetChanges)
{
    CMeter m;
    m.FeedConstant(100, 1.0);
    EXPECT_EQ(m.Output(CPeakMeter::kClipped), 0.0);
    m.FeedConstant(1, -1.0001);
    m.FeedConstant(48000 * 10, 0.0);
    EXPECT_EQ(m.Output(CPeakMeter::kClipped), 1.0);
    m.meter.Reset();
    EXPECT_EQ(m.Output(CPeakMeter::kClipped), 1.0);

    // Every change of state clears it, on and off alike.
    m.Set(CPeakMeter::kClipReset, 1.0);
    EXPECT_EQ(m.Output(CPeakMeter::kClipped), 0.0);
    m.FeedConstant(1, 1.5);
    m.Set(CPeakMeter::kClipReset, 1.0); // no change of state
    EXPECT_EQ(m.Output(CPeakMeter::kClipped), 1.0);
    m.Set(CPeakMeter::kClipReset, 0.0);
    EXPECT_EQ(m.Output(CPeakMeter::kClipped), 0.0);
}

TEST(PeakMeterTest, PeakMaxSurvivesResetUntilMaxPeakResetChanges)
{
    CMeter m;
    m.FeedConstant(10, 2.0);
    EXPECT_NEAR(m.Output(CPeakMeter::kPeakMax), dB(2.0), 1e-9);
    EXPECT_EQ(m.Output(CPeakMeter::kPeak), 0.0);
    m.FeedConstant(10, 5.0);
    EXPECT_EQ(m.Output(CPeakMeter::kPeakMax), 10.0); // published up to +10 dB

    m.meter.Reset();
    EXPECT_EQ(m.Output(CPeakMeter::kPeak), -60.0);
    EXPECT_EQ(m.Output(CPeakMeter::kPeakHold), -60.0);
    EXPECT_EQ(m.Output(CPeakMeter::kPeakMax), 10.0);

    // On, then off: cleared both times.
    m.Set(CPeakMeter::kMaxPeakReset, 1.0);
    EXPECT_EQ(m.Output(CPeakMeter::kPeakMax), -60.0);
    m.FeedConstant(1, 0.5);
    EXPECT_NEAR(m.Output(CPeakMeter::kPeakMax), dB(0.5), 1e-9);
    m.Set(CPeakMeter::kMaxPeakReset, 0.0);
    EXPECT_EQ(m.Output(CPeakMeter::kPeakMax), -60.0);
}

TEST(PeakMeterTest, ZeroInputReadsTheFloor)
{
    CMeter m(2);
    // Published before anything was measured, and after silence.
    for (int which = 0; which < 3; ++which)
        EXPECT_EQ(m.Output(which, 1), -60.0);
    m.FeedConstant(4800, 0.0);
    for (int c = 0; c < 2; ++c)
    {
        for (int which = 0; which < 3; ++which)
        {
            const double value = m.Output(which, c);
            EXPECT_TRUE(std::isfinite(value));
            EXPECT_EQ(value, -60.0);
        }
        EXPECT_EQ(m.Output(CPeakMeter::kClipped, c), 0.0);
    }
}

// Every publication reads the three levels from where the followers stand,
// whether they moved since the last one or not: 20 log10 of the magnitude,
// at least the floor (-60 dB), at most 0 dB (peak, hold) or 10 dB (max).
TEST(PeakMeterTest, EveryPublicationReadsTheLevelsWhereTheFollowersStand)
{
    struct CStep
    {
        const char* what;
        int samples;
        double value;
    };
    const CStep steps[] = {
        {"nothing yet", 0, 0.0},         {"a level", 480, 0.5},           {"the same again", 0, 0.5},
        {"over 0 dB", 48, 1.5},          {"held", 0, 1.5},                {"over 10 dB", 1, 4.0},
        {"falling", 4800, 0.0},          {"falling on", 48000, 0.0},      {"below the floor", 96000, 1e-5},
        {"unchanged", 0, 1e-5},          {"back up", 1, 0.75},
    };
    const auto expected = [](double magnitude, double ceiling) {
        if (!(magnitude > 0.0))
            return -60.0;
        return std::max(std::min(dB(magnitude), ceiling), -60.0);
    };
    CMeter m(2);
    m.Set(CPeakMeter::kMeterHold, 100.0);
    for (const CStep& step : steps)
    {
        if (step.samples > 0)
            m.Feed(step.samples, [&step](long long) { return step.value; });
        for (int publication = 0; publication < 2; ++publication)
        {
            m.meter.UpdateOutputParams();
            const auto& values = m.meter.GetPrivateOutputParamValues();
            const auto& peaks = m.meter.GetPeakChannels();
            const auto& holds = m.meter.GetHoldFollower().GetChannels();
            for (int c = 0; c < 2; ++c)
            {
                const int base = CPeakMeter::kOutputsPerChannel * c;
                EXPECT_EQ(values.GetValue(base + CPeakMeter::kPeak), expected(peaks[c].envelope, 0.0))
                    << step.what << ", channel " << c;
                EXPECT_EQ(values.GetValue(base + CPeakMeter::kPeakHold), expected(holds[c].envelope, 0.0))
                    << step.what << ", channel " << c;
                EXPECT_EQ(values.GetValue(base + CPeakMeter::kPeakMax), expected(peaks[c].maximum, 10.0))
                    << step.what << ", channel " << c;
            }
        }
    }
}

TEST(PeakMeterTest, ChannelsAreMeteredSeparately)
{
    const int n = 64;
    CPeakMeter meter(MeterSettings(2));
    CAudioInitSettings settings;
    settings.applyDefaults = true;
    meter.Init(kSampleRate, settings);
    std::vector<float> left(n, 0.0f), right(n, 0.0f);
    left[3] = 0.5f;
    right[7] = -0.25f;
    CAudioStreams streams(2);
    streams.GetStream(0).SetBuffer(left.data(), n, 1);
    streams.GetStream(1).SetBuffer(right.data(), n, 1);
    CAudioStreams none(0);
    CProcessingBlock block;
    block.inputs = &streams;
    block.outputs = &none;
    block.samplesCount = n;
    meter.Process(block);
    meter.UpdateOutputParams();
    const auto& values = meter.GetPrivateOutputParamValues();
    EXPECT_NEAR(values.GetValue(CPeakMeter::kPeakMax), dB(0.5), 1e-9);
    EXPECT_NEAR(values.GetValue(4 + CPeakMeter::kPeakMax), dB(0.25), 1e-9);

    // A block with fewer streams than channels, or without a list, is
    // ignored.
    CAudioStreams one(1);
    std::vector<float> loud(n, 0.9f);
    one.GetStream(0).SetBuffer(loud.data(), n, 1);
    block.inputs = &one;
    meter.Process(block);
    block.inputs = &streams;
    block.outputs = nullptr;
    streams.GetStream(0).SetBuffer(loud.data(), n, 1);
    meter.Process(block);
    block.inputs = nullptr;
    block.outputs = &none;
    meter.Process(block);
    meter.UpdateOutputParams();
    EXPECT_NEAR(values.GetValue(CPeakMeter::kPeakMax), dB(0.5), 1e-9);
}

// Channels metered two at a time follow, bit for bit, what a meter of one
// channel does with the same signal: attacks, holds of both followers,
// releases, clipping and the maximum, with a stride and a third channel left
// over on its own.
TEST(PeakMeterTest, PairedChannelsFollowExactlyAsSingleOnes)
{
    const int n = 97;
    const int channels = 3;
    CPeakMeter together(MeterSettings(channels));
    std::vector<std::unique_ptr<CPeakMeter>> alone;
    CAudioInitSettings settings;
    settings.applyDefaults = true;
    together.Init(kSampleRate, settings);
    CFilterProperties properties;
    properties.Init(together);
    // Attack 2 ms, Hold 1 ms, Release 50 ms, Meter Hold 3 ms.
    properties.GetParams().SetValue(CPeakMeter::kAttack, 2.0);
    properties.GetParams().SetValue(CPeakMeter::kHold, 1.0);
    properties.GetParams().SetValue(CPeakMeter::kRelease, 50.0);
    properties.GetParams().SetValue(CPeakMeter::kMeterHold, 3.0);
    together.SetProperties(properties);
    for (int c = 0; c < channels; ++c)
    {
        alone.emplace_back(new CPeakMeter(MeterSettings(1)));
        alone.back()->Init(kSampleRate, settings);
        alone.back()->SetProperties(properties);
    }
    // Interleaved in one buffer: stride 3.
    std::vector<float> interleaved(static_cast<size_t>(n * channels));
    CAudioStreams streams(channels);
    for (int c = 0; c < channels; ++c)
        streams.GetStream(c).SetBuffer(interleaved.data() + c, n * channels, channels);
    std::vector<std::vector<float>> single(channels, std::vector<float>(n));
    CAudioStreams none(0);
    for (int b = 0; b < 40; ++b)
    {
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
            {
                const long t = static_cast<long>(b) * n + i;
                const double burst = (t / (300 + 50 * c)) % 3 == 0 ? 1.3 : 0.2;
                const float x = static_cast<float>(burst * std::sin(0.01 * t * (c + 1)));
                interleaved[static_cast<size_t>(i * channels + c)] = x;
                single[c][i] = x;
            }
        CProcessingBlock block;
        block.inputs = &streams;
        block.outputs = &none;
        block.samplesCount = n;
        together.Process(block);
        for (int c = 0; c < channels; ++c)
        {
            CAudioStreams one(1);
            one.GetStream(0).SetBuffer(single[c].data(), n, 1);
            block.inputs = &one;
            alone[c]->Process(block);
            const CPeakMeter::CPeakChannel& a = together.GetPeakChannels()[c];
            const CPeakMeter::CPeakChannel& e = alone[c]->GetPeakChannels()[0];
            ASSERT_EQ(0, std::memcmp(&a.envelope, &e.envelope, sizeof(double))) << b << " " << c;
            ASSERT_EQ(a.holdCounter, e.holdCounter) << b << " " << c;
            ASSERT_EQ(a.maximum, e.maximum) << b << " " << c;
            ASSERT_EQ(a.clipped, e.clipped) << b << " " << c;
            const auto& ah = together.GetHoldFollower().GetChannels()[c];
            const auto& eh = alone[c]->GetHoldFollower().GetChannels()[0];
            ASSERT_EQ(0, std::memcmp(&ah.envelope, &eh.envelope, sizeof(double))) << b << " " << c;
            ASSERT_EQ(ah.holdCounter, eh.holdCounter) << b << " " << c;
        }
    }
    EXPECT_TRUE(together.GetPeakChannels()[0].clipped);
}

namespace {

// Every record of two meters, bit for bit.
void ExpectSameState(const CPeakMeter& a, const CPeakMeter& e, const std::string& where)
{
    ASSERT_EQ(a.GetPeakChannels().GetSize(), e.GetPeakChannels().GetSize()) << where;
    for (int c = 0; c < a.GetPeakChannels().GetSize(); ++c)
    {
        const CPeakMeter::CPeakChannel& ap = a.GetPeakChannels()[c];
        const CPeakMeter::CPeakChannel& ep = e.GetPeakChannels()[c];
        ASSERT_EQ(0, std::memcmp(&ap.envelope, &ep.envelope, sizeof(double))) << where << " channel " << c;
        ASSERT_EQ(ap.holdCounter, ep.holdCounter) << where << " channel " << c;
        ASSERT_EQ(0, std::memcmp(&ap.maximum, &ep.maximum, sizeof(double))) << where << " channel " << c;
        ASSERT_EQ(ap.clipped, ep.clipped) << where << " channel " << c;
        const auto& ah = a.GetHoldFollower().GetChannels()[c];
        const auto& eh = e.GetHoldFollower().GetChannels()[c];
        ASSERT_EQ(0, std::memcmp(&ah.envelope, &eh.envelope, sizeof(double))) << where << " channel " << c;
        ASSERT_EQ(ah.holdCounter, eh.holdCounter) << where << " channel " << c;
    }
}

// A deferred and an immediate meter for each channel count, initialised
// with the defaults for blocks up to `largest`, then given their times by
// `times (properties, meter index)`.
template <class TTimes>
void MakeMeterPairs(const int* channelCounts, int meters, int largest, TTimes times,
                    std::vector<std::unique_ptr<CPeakMeter>>& deferred,
                    std::vector<std::unique_ptr<CPeakMeter>>& immediate)
{
    CAudioInitSettings settings;
    settings.applyDefaults = true;
    settings.maxBlockSize = largest;
    for (int m = 0; m < meters; ++m)
        for (auto* list : {&deferred, &immediate})
        {
            list->emplace_back(new CPeakMeter(MeterSettings(channelCounts[m])));
            CPeakMeter& meter = *list->back();
            meter.SetDeferred(list == &deferred);
            meter.Init(kSampleRate, settings);
            CFilterProperties properties;
            properties.Init(meter);
            times(properties, m);
            meter.SetProperties(properties);
        }
}

// One block of n samples of `buffers` (channel c flagged silent when
// `silent (c)`) through both meters; the reference meter always runs the
// two-double form, the deferred one the width `wide` allows.
template <class TSilent>
void ProcessBoth(CPeakMeter& deferred, CPeakMeter& immediate, int channels, std::vector<std::vector<float>>& buffers,
                 int n, const CFilterPropertiesVariations* variations, bool wide, TSilent silent)
{
    CAudioStreams streams(channels);
    CAudioStreams none(0);
    for (int c = 0; c < channels; ++c)
        streams.GetStream(c).SetBuffer(buffers[c].data(), n, 1);
    // The deferred meter reads its inputs through a routing table the block
    // carries resolved, as in a chain; the flags are raised after the table
    // was filled, as members raise them during a chain's block.
    Tavrel::Audio::DSP::CRoutingTable table;
    table.SetSize(channels, false);
    for (int c = 0; c < channels; ++c)
        table.SetItem(c, &streams, c);
    Tavrel::Audio::DSP::CResolvedRouting routing;
    routing.first = &table;
    for (int c = 0; c < channels; ++c)
        streams.GetStream(c).SetSilent(silent(c));
    CProcessingBlock block;
    block.inputs = &streams;
    block.outputs = &none;
    block.samplesCount = n;
    block.propertiesVariations = variations;
    CProcessingBlock routed = block;
    routed.inputs = &table;
    routed.routing = &routing;
    deferred.Process(routed);
    Tavrel::Audio::DSP::Lanes::AllowWideLanes(false);
    immediate.Process(block);
    Tavrel::Audio::DSP::Lanes::AllowWideLanes(wide);
}

// Both meters publish; every value the same.
void ExpectSamePublished(CPeakMeter& deferred, CPeakMeter& immediate, int channels, const std::string& where)
{
    deferred.UpdateOutputParams();
    immediate.UpdateOutputParams();
    for (int i = 0; i < CPeakMeter::kOutputsPerChannel * channels; ++i)
        ASSERT_EQ(deferred.GetPrivateOutputParamValues().GetValue(i), immediate.GetPrivateOutputParamValues().GetValue(i))
            << where << " output " << i;
}

} // namespace

// Meters that keep their blocks and are metered together later (reading
// their inputs through resolved routing tables) reach the states, and
// publish the values, of meters that meter each block at once in two-double
// lanes (asking their streams): in either lane width, the block lengths (one longer than the kept
// copy holds), blocks with variations among them, reads and copies between
// blocks, and blocks left unsettled by the owner.
TEST(PeakMeterTest, DeferredMetersMeterAsImmediateOnes)
{
    const int channelCounts[] = {2, 1, 3, 2};
    const int kMeters = 4;
    const int capacity = 200;
    // Lengths of successive blocks; 0 marks a block with variations, 300
    // one longer than the copy.
    const int lengths[] = {200, 17, 1, 0, 64, 300, 199, 3, 0, 200, 128, 5};
    for (bool wide : {false, true})
    {
        Tavrel::Audio::DSP::Lanes::AllowWideLanes(wide);
        std::vector<std::unique_ptr<CPeakMeter>> deferred, immediate;
        MakeMeterPairs(channelCounts, kMeters, capacity,
                       [](CFilterProperties& properties, int m) {
                           // Short times, so that holds end and releases
                           // run within the test: Hold 0.5 ms, Release 20
                           // ms, Meter Hold 2 ms, a different attack per
                           // meter (the first none, so that the envelope
                           // meets its input exactly).
                           properties.GetParams().SetValue(CPeakMeter::kAttack, m == 0 ? 0.0 : 1.0 + 0.5 * m);
                           properties.GetParams().SetValue(CPeakMeter::kHold, 0.5);
                           properties.GetParams().SetValue(CPeakMeter::kRelease, 20.0);
                           properties.GetParams().SetValue(CPeakMeter::kMeterHold, 2.0);
                       },
                       deferred, immediate);
        ASSERT_TRUE(deferred[0]->IsDeferred());
        const int longest = 300;
        std::vector<std::vector<float>> buffers(3, std::vector<float>(longest));
        long long t = 0;
        int round = 0;
        for (int pass = 0; pass < 6; ++pass)
            for (int length : lengths)
            {
                ++round;
                const bool varied = length == 0;
                const int n = varied ? 150 : length;
                for (int c = 0; c < 3; ++c)
                    for (int i = 0; i < n; ++i)
                    {
                        const long long s = t + i;
                        const double burst = (s / (400 + 90 * c)) % 3 == 0 ? 1.4 : 0.1;
                        // Stretches of held values and of exact zeros
                        // among the tones.
                        const long long phase = s % 1000;
                        const long long held = phase < 300 ? s - s % 8 : s;
                        buffers[c][i] = phase >= 900 ? 0.0f : static_cast<float>(burst * std::sin(0.013 * held * (c + 1)));
                    }
                t += n;
                CFilterPropertiesVariations variations;
                if (varied)
                {
                    variations.Init(*immediate[0], 1);
                    variations.GetEndProperties().GetParams().SetValue(CPeakMeter::kRelease, 30.0 + pass);
                    variations.GetEndProperties().GetDirtyFlags(0).GetItem(CPeakMeter::kRelease).SetDirty();
                    variations.ComputeVariations(n);
                }
                // The third channel falls silent in some rounds.
                for (int m = 0; m < kMeters; ++m)
                    ProcessBoth(*deferred[m], *immediate[m], channelCounts[m], buffers, n,
                                varied ? &variations : nullptr, wide,
                                [round](int c) { return c == 2 && round % 5 == 0; });
                // The owner settles most rounds, all meters together; the
                // others are settled by whatever comes next.
                if (round % 4 != 1)
                {
                    CPeakMeter* const meters[kMeters + 1] = {deferred[0].get(), nullptr, deferred[1].get(),
                                                             deferred[2].get(), deferred[3].get()};
                    CPeakMeter::SettleAll(meters, kMeters + 1);
                }
                const std::string where = std::string(wide ? "wide" : "portable") + " round " + std::to_string(round);
                if (round % 3 == 0)
                    for (int m = 0; m < kMeters; ++m)
                        ExpectSamePublished(*deferred[m], *immediate[m], channelCounts[m],
                                            where + " meter " + std::to_string(m));
                if (round % 7 == 0)
                {
                    // A copy of a meter with a kept block continues where the
                    // source stands.
                    std::unique_ptr<IFilter> clone(deferred[1]->Clone());
                    auto* copy = dynamic_cast<CPeakMeter*>(clone.get());
                    ASSERT_NE(copy, nullptr);
                    ExpectSameState(*copy, *immediate[1], where + " copy");
                }
                for (int m = 0; m < kMeters; ++m)
                    ExpectSameState(*deferred[m], *immediate[m], where + " meter " + std::to_string(m));
            }
    }
    Tavrel::Audio::DSP::Lanes::AllowWideLanes(true);
}

// Times short enough for levels of -34 dB to fall below the silence level
// within a stretch of zeros: Release 20 ms, Meter Hold 2 ms, Hold 0.5 ms,
// 60 dB/s; the attack as given.
void SetQuickTimes(CFilterProperties& properties, double attack)
{
    properties.GetParams().SetValue(CPeakMeter::kAttack, attack);
    properties.GetParams().SetValue(CPeakMeter::kHold, 0.5);
    properties.GetParams().SetValue(CPeakMeter::kRelease, 20.0);
    properties.GetParams().SetValue(CPeakMeter::kMeterHold, 2.0);
    properties.GetParams().SetValue(CPeakMeter::kHoldResetSpeed, 60.0);
}

// Deferred meters given small blocks keep many of them before their owner
// settles them (when one of them says it is full), and still reach the
// states and publish the values of meters that meter each block at once:
// with runs of blocks broken by silent blocks (zeros flagged silent, in
// which a channel is skipped once its levels have fallen, and samples
// flagged silent over memory that is not), blocks with variations, and
// reads at odd moments.
TEST(PeakMeterTest, DeferredMetersKeepingManySmallBlocksMeterAsImmediateOnes)
{
    const int channelCounts[] = {2, 3, 1};
    const int kMeters = 3;
    const int kLargest = 24;
    const int kBlocks = 4000;
    for (bool wide : {false, true})
    {
        SCOPED_TRACE(wide ? "wide" : "portable");
        Tavrel::Audio::DSP::Lanes::AllowWideLanes(wide);
        std::vector<std::unique_ptr<CPeakMeter>> deferred, immediate;
        MakeMeterPairs(channelCounts, kMeters, kLargest,
                       [](CFilterProperties& properties, int m) { SetQuickTimes(properties, 0.5 * m); }, deferred,
                       immediate);
        std::vector<std::vector<float>> buffers(3, std::vector<float>(kLargest));
        CPeakMeter* const owned[kMeters] = {deferred[0].get(), deferred[1].get(), deferred[2].get()};
        int settles = 0;
        long long t = 0;
        for (int b = 0; b < kBlocks; ++b)
        {
            const bool varied = b % 61 == 60;
            // Variations that change none of the meters' values, as an
            // owner's automation of its other members hands them.
            const bool unchanged = !varied && b % 5 == 2;
            const int n = varied ? kLargest : 1 + (b * 7) % kLargest;
            // Bursts of -34 and -52 dB in turn, each followed by 27000
            // samples of zeros: blocks wholly inside those are flagged
            // silent.
            const long long kPeriod = 30000;
            const bool zeros = t % kPeriod >= 3000 && (t + n) % kPeriod >= 3000 && (t + n) % kPeriod > t % kPeriod;
            for (int c = 0; c < 3; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const long long s = t + i;
                    const double level = (s / kPeriod) % 2 == 0 ? 0.02 : 0.0025;
                    buffers[c][i] =
                        s % kPeriod >= 3000 ? 0.0f : static_cast<float>(level * std::sin(0.011 * s * (c + 1)));
                }
            t += n;
            CFilterPropertiesVariations variations;
            if (varied)
            {
                // The release moves and comes back in the next; every other
                // value stays (the attack is meter 0's, which the variations
                // serve).
                variations.Init(*immediate[0], 1);
                SetQuickTimes(variations.GetStartProperties(), 0.0);
                SetQuickTimes(variations.GetEndProperties(), 0.0);
                variations.GetEndProperties().GetParams().SetValue(CPeakMeter::kRelease, 20.0 + b % 7);
                variations.GetEndProperties().GetDirtyFlags(0).GetItem(CPeakMeter::kRelease).SetDirty();
                variations.ComputeVariations(n);
            }
            else if (unchanged)
            {
                variations.Init(*immediate[0], 1);
                variations.GetStartProperties().ClearAllDirty();
                variations.ComputeVariations(n);
            }
            // The third channel's flag is raised over samples in some
            // blocks.
            for (int m = 0; m < kMeters; ++m)
                ProcessBoth(*deferred[m], *immediate[m], channelCounts[m], buffers, n,
                            varied || unchanged ? &variations : nullptr, wide,
                            [zeros, b](int c) { return zeros || (c == 2 && b % 13 == 0); });
            // The owner's rule.
            if (deferred[0]->IsKeptFull() || deferred[1]->IsKeptFull() || deferred[2]->IsKeptFull())
            {
                CPeakMeter::SettleAll(owned, kMeters);
                ++settles;
            }
            const std::string where = "block " + std::to_string(b);
            if (b % 41 == 40)
                for (int m = 0; m < kMeters; ++m)
                    ExpectSamePublished(*deferred[m], *immediate[m], channelCounts[m],
                                        where + " meter " + std::to_string(m));
            if (b % 97 == 96)
                for (int m = 0; m < kMeters; ++m)
                    ExpectSameState(*deferred[m], *immediate[m], where + " meter " + std::to_string(m));
        }
        for (int m = 0; m < kMeters; ++m)
            ExpectSameState(*deferred[m], *immediate[m], "end, meter " + std::to_string(m));
        // Blocks of 12 samples on average: several to a settling.
        EXPECT_LT(settles, kBlocks / 4);
    }
    Tavrel::Audio::DSP::Lanes::AllowWideLanes(true);
}

// A deferred meter with nothing kept, whose channels are all flagged silent
// with their levels fallen below the silence level, keeps none of those
// blocks (each of them would skip every channel): however many come, it
// never fills, and it stands where a meter metering them at once does.
TEST(PeakMeterTest, DeferredMeterKeepsNothingOfSilenceAfterItsLevelsFell)
{
    std::vector<std::unique_ptr<CPeakMeter>> deferred, immediate;
    const int channelCounts[] = {2};
    MakeMeterPairs(channelCounts, 1, 16, [](CFilterProperties& properties, int) { SetQuickTimes(properties, 0.0); },
                   deferred, immediate);
    std::vector<std::vector<float>> buffers(2, std::vector<float>(16, 0.0f));
    // A tone at -34 dB, then zeros flagged silent long enough for both
    // levels to fall below the silence level (-60 dB).
    for (int i = 0; i < 16; ++i)
        buffers[0][i] = buffers[1][i] = static_cast<float>(0.02 * std::sin(0.3 * i));
    ProcessBoth(*deferred[0], *immediate[0], 2, buffers, 16, nullptr, true, [](int) { return false; });
    std::fill(buffers[0].begin(), buffers[0].end(), 0.0f);
    std::fill(buffers[1].begin(), buffers[1].end(), 0.0f);
    CPeakMeter* const owned[1] = {deferred[0].get()};
    for (int b = 0; b < 2000; ++b)
    {
        ProcessBoth(*deferred[0], *immediate[0], 2, buffers, 16, nullptr, true, [](int) { return true; });
        if (deferred[0]->IsKeptFull())
            CPeakMeter::SettleAll(owned, 1);
    }
    const double level = immediate[0]->GetSilenceLevel();
    ASSERT_LE(immediate[0]->GetPeakChannels()[0].envelope, level);
    ASSERT_LE(immediate[0]->GetHoldFollower().GetChannels()[1].envelope, level);
    ExpectSameState(*deferred[0], *immediate[0], "after the fall");
    // From here on, silence leaves nothing to meter.
    const int counter = immediate[0]->GetHoldFollower().GetChannels()[0].holdCounter;
    for (int b = 0; b < 4 * CPeakMeter::kKeptSamples / 16; ++b)
    {
        ProcessBoth(*deferred[0], *immediate[0], 2, buffers, 16, nullptr, true, [](int) { return true; });
        ASSERT_FALSE(deferred[0]->IsKeptFull()) << "block " << b;
    }
    ExpectSameState(*deferred[0], *immediate[0], "after the silence");
    EXPECT_EQ(deferred[0]->GetHoldFollower().GetChannels()[0].holdCounter, counter);
    // A block with samples is kept again, and metered as at once.
    buffers[0][3] = 0.5f;
    ProcessBoth(*deferred[0], *immediate[0], 2, buffers, 16, nullptr, true, [](int c) { return c == 1; });
    ExpectSameState(*deferred[0], *immediate[0], "after a sample");
    EXPECT_EQ(deferred[0]->GetPeakChannels()[0].envelope, 0.5);
}

// A deferred meter keeps blocks whose variations change none of its values
// as it keeps plain ones: blocks of 16 samples fill its copy.
TEST(PeakMeterTest, DeferredMeterKeepsBlocksWhoseVariationsChangeNothing)
{
    std::vector<std::unique_ptr<CPeakMeter>> deferred, immediate;
    const int channelCounts[] = {2};
    MakeMeterPairs(channelCounts, 1, 16, [](CFilterProperties&, int) {}, deferred, immediate);
    std::vector<std::vector<float>> buffers(2, std::vector<float>(16, 0.5f));
    CFilterPropertiesVariations variations;
    variations.Init(*immediate[0], 1);
    variations.GetStartProperties().ClearAllDirty();
    variations.ComputeVariations(16);
    const int blocks = CPeakMeter::kKeptSamples / 16;
    for (int b = 0; b < blocks; ++b)
    {
        EXPECT_FALSE(deferred[0]->IsKeptFull()) << "block " << b;
        ProcessBoth(*deferred[0], *immediate[0], 2, buffers, 16, &variations, true, [](int) { return false; });
    }
    EXPECT_TRUE(deferred[0]->IsKeptFull());
    ExpectSameState(*deferred[0], *immediate[0], "after the blocks");
}

namespace {

// The plain per-sample definition of one metered channel: the peak
// follower's scalar step, the clip test and the maximum on its input, then
// the hold follower's scalar step on the new envelope.
struct CPlainChannel
{
    CPeakMeter::CHoldFollower::CChannelData peak = {0, 0.0};
    CPeakMeter::CHoldFollower::CChannelData hold = {0, 0.0};
    double maximum = 0.0;
    bool clipped = false;

    void Step(const CPeakMeter::CHoldFollower& peakSteps, const CPeakMeter::CHoldFollower& holdSteps, float x)
    {
        peakSteps.ProcessSample(peak, static_cast<double>(x));
        clipped = clipped || std::fabs(static_cast<double>(x)) > 1.0;
        maximum = peak.envelope > maximum ? peak.envelope : maximum;
        holdSteps.ProcessSample(hold, peak.envelope);
    }
};

// The peak follower a meter's current values give.
CPeakMeter::CHoldFollower PeakSteps(const CPeakMeter& meter)
{
    CPeakMeter::CHoldFollower steps(0);
    steps.SetAttackCoefficient(meter.GetPeakAttackCoefficient());
    steps.SetReleaseCoefficient(meter.GetPeakReleaseCoefficient());
    steps.SetHoldLength(meter.GetPeakHoldLength());
    return steps;
}

void ExpectPlainState(const CPeakMeter& meter, const std::vector<CPlainChannel>& plain, const std::string& where)
{
    for (size_t c = 0; c < plain.size(); ++c)
    {
        const CPeakMeter::CPeakChannel& peak = meter.GetPeakChannels()[static_cast<int>(c)];
        const auto& hold = meter.GetHoldFollower().GetChannels()[static_cast<int>(c)];
        ASSERT_EQ(0, std::memcmp(&peak.envelope, &plain[c].peak.envelope, sizeof(double)))
            << where << " channel " << c << ": " << peak.envelope << " " << plain[c].peak.envelope;
        ASSERT_EQ(peak.holdCounter, plain[c].peak.holdCounter) << where << " channel " << c;
        ASSERT_EQ(0, std::memcmp(&peak.maximum, &plain[c].maximum, sizeof(double))) << where << " channel " << c;
        ASSERT_EQ(peak.clipped, plain[c].clipped) << where << " channel " << c;
        ASSERT_EQ(0, std::memcmp(&hold.envelope, &plain[c].hold.envelope, sizeof(double)))
            << where << " channel " << c;
        ASSERT_EQ(hold.holdCounter, plain[c].hold.holdCounter) << where << " channel " << c;
    }
}

} // namespace

// Meters that keep their blocks and settle together, as the effect's do,
// follow the plain per-sample definition bit for bit: for block sizes from
// 1 to 600, levels that fall below the flush threshold and those that stay
// far above it, instant and gradual attacks, clipping, and blocks whose
// variations change the release between blocks, in either lane width.
TEST(PeakMeterTest, MetersFollowThePlainPerSampleDefinition)
{
    struct CCase
    {
        const char* name;
        double attack, hold, release, meterHold, speed;
        // Silent stretches long enough for the envelope to fall through
        // the whole double range.
        bool decays;
    };
    const CCase cases[] = {
        {"defaults", 0.0, 0.0, 400.0, 1500.0, 15.0, false},
        {"fast release decaying to nothing", 0.0, 0.0, 0.05, 0.0, 60.0, true},
        {"attack and holds", 2.0, 1.0, 5.0, 3.0, 60.0, false},
        {"attack and holds decaying to nothing", 0.5, 0.1, 0.05, 0.0, 60.0, true},
    };
    // Block sizes: fixed ones and a walk over 1 .. 600.
    const int kSizes[] = {1, 16, 600, -1};
    const int kLargest = 600;
    const int channelCounts[] = {2, 2, 1, 2, 3};
    const int kMeters = 5;
    const int kSamples = 12000;
    for (bool wide : {false, true})
        for (const CCase& testCase : cases)
            for (int size : kSizes)
            {
                const std::string name = std::string(wide ? "wide, " : "portable, ") + testCase.name +
                                         ", blocks of " + (size > 0 ? std::to_string(size) : std::string("1..600"));
                SCOPED_TRACE(name);
                Tavrel::Audio::DSP::Lanes::AllowWideLanes(wide);
                std::vector<std::unique_ptr<CPeakMeter>> meters;
                std::vector<std::vector<CPlainChannel>> plain;
                CAudioInitSettings settings;
                settings.applyDefaults = true;
                settings.maxBlockSize = kLargest;
                for (int m = 0; m < kMeters; ++m)
                {
                    meters.emplace_back(new CPeakMeter(MeterSettings(channelCounts[m])));
                    CPeakMeter& meter = *meters.back();
                    meter.SetDeferred(true);
                    meter.Init(kSampleRate, settings);
                    CFilterProperties properties;
                    properties.Init(meter);
                    properties.GetParams().SetValue(CPeakMeter::kAttack, testCase.attack);
                    properties.GetParams().SetValue(CPeakMeter::kHold, testCase.hold);
                    properties.GetParams().SetValue(CPeakMeter::kRelease, testCase.release);
                    properties.GetParams().SetValue(CPeakMeter::kMeterHold, testCase.meterHold);
                    properties.GetParams().SetValue(CPeakMeter::kHoldResetSpeed, testCase.speed);
                    meter.SetProperties(properties);
                    plain.emplace_back(channelCounts[m]);
                }
                const CPeakMeter::CHoldFollower holdSteps = meters[0]->GetHoldFollower();
                CPeakMeter* owned[kMeters];
                for (int m = 0; m < kMeters; ++m)
                    owned[m] = meters[m].get();
                std::vector<std::vector<float>> buffers(3, std::vector<float>(kLargest));
                int done = 0;
                for (int b = 0; done < kSamples; ++b)
                {
                    const int n = std::min(kSamples - done, size > 0 ? size : 1 + (b * 37) % kLargest);
                    for (int c = 0; c < 3; ++c)
                        for (int i = 0; i < n; ++i)
                        {
                            const long long s = done + i;
                            float x;
                            if (testCase.decays)
                                // A pulse, then zeros, every 3000 samples.
                                x = s % 3000 < 5 + c ? static_cast<float>(0.9 - 0.2 * c) : 0.0f;
                            else
                            {
                                const double burst = (s / (700 + 130 * c)) % 3 == 0 ? 1.3 : 0.2;
                                x = (s % 2000) >= 1900 ? 0.0f
                                                       : static_cast<float>(burst * std::sin(0.021 * s * (c + 1)));
                            }
                            buffers[c][i] = x;
                        }
                    // Every seventh block moves the release, which the next
                    // moves back; each block is metered with its start
                    // values.
                    CFilterPropertiesVariations variations;
                    const bool varied = b % 7 == 3 || b % 7 == 4;
                    for (int m = 0; m < kMeters; ++m)
                    {
                        CPeakMeter& meter = *meters[m];
                        const CPeakMeter::CHoldFollower peakSteps = PeakSteps(meter);
                        CAudioStreams streams(channelCounts[m]);
                        CAudioStreams none(0);
                        for (int c = 0; c < channelCounts[m]; ++c)
                            streams.GetStream(c).SetBuffer(buffers[c].data(), n, 1);
                        CProcessingBlock block;
                        block.inputs = &streams;
                        block.outputs = &none;
                        block.samplesCount = n;
                        if (varied)
                        {
                            variations.Init(meter, 1);
                            variations.GetStartProperties().ClearAllDirty();
                            CFilterProperties& end = variations.GetEndProperties();
                            end.GetParams().SetValue(CPeakMeter::kAttack, testCase.attack);
                            end.GetParams().SetValue(CPeakMeter::kHold, testCase.hold);
                            end.GetParams().SetValue(CPeakMeter::kRelease,
                                                     b % 7 == 3 ? testCase.release * 2.0 : testCase.release);
                            end.GetParams().SetValue(CPeakMeter::kMeterHold, testCase.meterHold);
                            end.GetParams().SetValue(CPeakMeter::kHoldResetSpeed, testCase.speed);
                            end.GetDirtyFlags(0).GetItem(CPeakMeter::kRelease).SetDirty();
                            variations.ComputeVariations(n);
                            block.propertiesVariations = &variations;
                        }
                        meter.Process(block);
                        for (int c = 0; c < channelCounts[m]; ++c)
                            for (int i = 0; i < n; ++i)
                                plain[m][c].Step(peakSteps, holdSteps, buffers[c][i]);
                    }
                    // The owner's rule.
                    bool full = false;
                    for (CPeakMeter* meter : owned)
                        full = full || meter->IsKeptFull();
                    if (full)
                        CPeakMeter::SettleAll(owned, kMeters);
                    done += n;
                    if (b % 50 == 49)
                        for (int m = 0; m < kMeters; ++m)
                            ExpectPlainState(*meters[m], plain[m], "block " + std::to_string(b));
                }
                for (int m = 0; m < kMeters; ++m)
                    ExpectPlainState(*meters[m], plain[m], "end, meter " + std::to_string(m));
            }
    Tavrel::Audio::DSP::Lanes::AllowWideLanes(true);
}

// Meters metered at once and deferred ones follow the plain per-sample
// definition bit for bit through clipping (with clip and maximum resets
// between blocks), a hold follower that holds across whole stretches and
// one that keeps releasing, levels that fall below the flush threshold,
// samples read with a stride, and inputs that are not a number or
// infinite, for block sizes from 1 to 600 in either lane width.
TEST(PeakMeterTest, MetersFollowThePlainDefinitionThroughClipsAndNonFiniteSamples)
{
    struct CCase
    {
        const char* name;
        double attack, hold, release, meterHold, speed;
        bool decays;
    };
    const CCase cases[] = {
        {"defaults", 0.0, 0.0, 400.0, 1500.0, 15.0, false},
        {"short meter hold", 0.0, 0.0, 20.0, 2.0, 60.0, false},
        {"decaying to nothing", 0.0, 0.0, 0.05, 30.0, 60.0, true},
        {"attack and holds", 1.0, 0.5, 5.0, 3.0, 60.0, false},
    };
    const int kSizes[] = {1, 16, 600, -1};
    const int kLargest = 600;
    // Eleven channels in all: the lanes of the widest registers end with a
    // spare one. The last meter reads every other sample of its buffer.
    const int channelCounts[] = {2, 3, 1, 2, 3};
    const int kMeters = 5;
    const int kStrided = kMeters - 1;
    const int kSamples = 9000;
    const float kInfinity = std::numeric_limits<float>::infinity();
    // Channel c's sample s: bursts above full scale and quiet stretches;
    // late in the run one channel turns not a number and two infinite.
    const auto sample = [&](const CCase& testCase, int c, long long s) {
        if (c == 1 && s == 7000)
            return std::numeric_limits<float>::quiet_NaN();
        if (c == 2 && s == 7500)
            return kInfinity;
        if (c == 0 && s == 8200 && testCase.decays)
            return -kInfinity;
        if (testCase.decays && s % 3000 >= 1500 + 100 * c)
            return 0.0f;
        const double burst = (s / (450 + 70 * c)) % 3 == 0 ? 1.4 : 0.3;
        return static_cast<float>(burst * std::sin(0.013 * s * (c + 1) + c));
    };
    for (bool wide : {false, true})
        for (bool deferred : {false, true})
            for (const CCase& testCase : cases)
                for (int size : kSizes)
                {
                    SCOPED_TRACE(std::string(wide ? "wide, " : "portable, ") + (deferred ? "deferred, " : "at once, ") +
                                 testCase.name + ", blocks of " +
                                 (size > 0 ? std::to_string(size) : std::string("1..600")));
                    Tavrel::Audio::DSP::Lanes::AllowWideLanes(wide);
                    std::vector<std::unique_ptr<CPeakMeter>> meters;
                    std::vector<CFilterProperties> properties(kMeters);
                    std::vector<std::vector<CPlainChannel>> plain;
                    CAudioInitSettings settings;
                    settings.applyDefaults = true;
                    settings.maxBlockSize = kLargest;
                    for (int m = 0; m < kMeters; ++m)
                    {
                        meters.emplace_back(new CPeakMeter(MeterSettings(channelCounts[m])));
                        CPeakMeter& meter = *meters.back();
                        meter.SetDeferred(deferred);
                        meter.Init(kSampleRate, settings);
                        properties[m].Init(meter);
                        properties[m].GetParams().SetValue(CPeakMeter::kAttack, testCase.attack);
                        properties[m].GetParams().SetValue(CPeakMeter::kHold, testCase.hold);
                        properties[m].GetParams().SetValue(CPeakMeter::kRelease, testCase.release);
                        properties[m].GetParams().SetValue(CPeakMeter::kMeterHold, testCase.meterHold);
                        properties[m].GetParams().SetValue(CPeakMeter::kHoldResetSpeed, testCase.speed);
                        meter.SetProperties(properties[m]);
                        plain.emplace_back(channelCounts[m]);
                    }
                    const CPeakMeter::CHoldFollower holdSteps = meters[0]->GetHoldFollower();
                    const CPeakMeter::CHoldFollower peakSteps = PeakSteps(*meters[0]);
                    CPeakMeter* owned[kMeters];
                    for (int m = 0; m < kMeters; ++m)
                        owned[m] = meters[m].get();
                    std::vector<std::vector<float>> buffers(3, std::vector<float>(kLargest));
                    std::vector<float> interleaved(3 * 2 * kLargest);
                    int done = 0;
                    bool clipReset = false;
                    bool maxReset = false;
                    for (int b = 0; done < kSamples; ++b)
                    {
                        const int n = std::min(kSamples - done, size > 0 ? size : 1 + (b * 37) % kLargest);
                        for (int c = 0; c < 3; ++c)
                            for (int i = 0; i < n; ++i)
                            {
                                buffers[c][i] = sample(testCase, c, done + i);
                                interleaved[static_cast<size_t>(3 * 2 * i + 2 * c)] = buffers[c][i];
                                interleaved[static_cast<size_t>(3 * 2 * i + 2 * c + 1)] = 1e9f;
                            }
                        // Now and then the clip flags, or the maxima, are reset
                        // while the envelopes stand above full scale.
                        const bool resetClips = (done / 1300) != ((done + n) / 1300);
                        const bool resetMaxima = (done / 2100) != ((done + n) / 2100);
                        if (resetClips)
                            clipReset = !clipReset;
                        if (resetMaxima)
                            maxReset = !maxReset;
                        for (int m = 0; m < kMeters; ++m)
                        {
                            CPeakMeter& meter = *meters[m];
                            if (resetClips || resetMaxima)
                            {
                                properties[m].GetParams().SetValue(CPeakMeter::kClipReset, clipReset ? 1.0 : 0.0);
                                properties[m].GetParams().SetValue(CPeakMeter::kMaxPeakReset, maxReset ? 1.0 : 0.0);
                                meter.SetProperties(properties[m]);
                                for (CPlainChannel& channel : plain[m])
                                {
                                    channel.clipped = channel.clipped && !resetClips;
                                    channel.maximum = resetMaxima ? 0.0 : channel.maximum;
                                }
                            }
                            CAudioStreams streams(channelCounts[m]);
                            CAudioStreams none(0);
                            for (int c = 0; c < channelCounts[m]; ++c)
                            {
                                if (m == kStrided)
                                    streams.GetStream(c).SetBuffer(interleaved.data() + 2 * c, n, 6);
                                else
                                    streams.GetStream(c).SetBuffer(buffers[c].data(), n, 1);
                            }
                            CProcessingBlock block;
                            block.inputs = &streams;
                            block.outputs = &none;
                            block.samplesCount = n;
                            meter.Process(block);
                            for (int c = 0; c < channelCounts[m]; ++c)
                                for (int i = 0; i < n; ++i)
                                    plain[m][c].Step(peakSteps, holdSteps, buffers[c][i]);
                        }
                        bool full = false;
                        for (CPeakMeter* meter : owned)
                            full = full || meter->IsKeptFull();
                        if (full)
                            CPeakMeter::SettleAll(owned, kMeters);
                        done += n;
                        if (b % 40 == 39)
                            for (int m = 0; m < kMeters; ++m)
                                ExpectPlainState(*meters[m], plain[m], "block " + std::to_string(b));
                    }
                    for (int m = 0; m < kMeters; ++m)
                        ExpectPlainState(*meters[m], plain[m], "end, meter " + std::to_string(m));
                    // The run went through what it was made to show.
                    EXPECT_TRUE(std::isnan(plain[1][1].peak.envelope));
                    EXPECT_TRUE(std::isnan(plain[1][2].peak.envelope));
                    EXPECT_TRUE(plain[0][0].clipped || plain[0][1].clipped);
                }
    Tavrel::Audio::DSP::Lanes::AllowWideLanes(true);
}

TEST(PeakMeterTest, SilentChannelBelowTheSilenceLevelIsSkipped)
{
    CMeter m(1, 100);
    // About 10^(-60/20), from the bit-level approximation.
    EXPECT_NEAR(m.meter.GetSilenceLevel(), 0.001, 0.001 * 0.05);

    // A fresh meter: a silent stream is skipped, the hold counter stays.
    m.Streams().GetStream(0).SetSilent(true);
    m.meter.Process(m.Block(100));
    EXPECT_EQ(m.meter.GetHoldFollower().GetChannels()[0].holdCounter, 0);
    // The same zeros not flagged silent are processed.
    m.Streams().GetStream(0).SetSilent(false);
    m.meter.Process(m.Block(100));
    EXPECT_EQ(m.meter.GetHoldFollower().GetChannels()[0].holdCounter, 100);

    // While the levels are above the silence level a silent stream still
    // lets them fall.
    m.FeedConstant(1, 0.5);
    m.Streams().GetStream(0).SetSilent(true);
    m.meter.Process(m.Block(100));
    EXPECT_LT(m.meter.GetPeakChannels()[0].envelope, 0.5);
}

TEST(PeakMeterTest, TailCoversTheFallOverThePublishedRange)
{
    CMeter m;
    // A = 19200 x 0.05 x 70 = 67200; B = 64000 x 0.05 x 60 + 72000 = 264000.
    EXPECT_EQ(m.meter.GetTailSize(), 264000);
    m.Set(CPeakMeter::kMeterHold, 0.0);
    m.Set(CPeakMeter::kHoldResetSpeed, 60.0); // 16000 x 3 = 48000
    EXPECT_EQ(m.meter.GetTailSize(), 67200);
    m.Set(CPeakMeter::kHold, 100.0);
    EXPECT_EQ(m.meter.GetTailSize(), 67200 + 4800);
    // Never more than ten seconds.
    m.Set(CPeakMeter::kMeterHold, 3000.0);
    m.Set(CPeakMeter::kHoldResetSpeed, 1.0);
    EXPECT_EQ(m.meter.GetTailSize(), 480000);
    m.Set(CPeakMeter::kRelease, 0.0);
    m.Set(CPeakMeter::kHold, 0.0);
    m.Set(CPeakMeter::kHoldResetSpeed, 0.0);
    m.Set(CPeakMeter::kMeterHold, 0.0);
    EXPECT_EQ(m.meter.GetTailSize(), 0);
}

TEST(PeakMeterTest, CloneContinuesWhereTheSourceStands)
{
    CMeter m;
    m.Set(CPeakMeter::kMeterHold, 100.0);
    m.FeedConstant(1, 0.75);
    m.FeedConstant(1, 1.25);
    m.FeedConstant(3000, 0.0);
    std::unique_ptr<IFilter> clone(m.meter.Clone());
    auto* copy = dynamic_cast<CPeakMeter*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTailSize(), m.meter.GetTailSize());
    EXPECT_EQ(copy->GetPrivateOutputParamInfos().GetCount(), 4);

    m.FeedConstant(5000, 0.0);
    CProcessingBlock block = m.Block(480);
    // The streams hold zeros now; run the copy over as many samples.
    for (int b = 0; b < 10; ++b)
        copy->Process(block);
    copy->Process(m.Block(200));
    m.meter.UpdateOutputParams();
    copy->UpdateOutputParams();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(copy->GetPrivateOutputParamValues().GetValue(i), m.meter.GetPrivateOutputParamValues().GetValue(i))
            << i;
    EXPECT_EQ(copy->GetPrivateOutputParamValues().GetValue(CPeakMeter::kClipped), 1.0);
}

TEST(PeakMeterTest, ProcessingAndPublishingAllocateNothing)
{
    const int n = 256;
    CPeakMeter meter(MeterSettings(2));
    CAudioInitSettings settings;
    settings.applyDefaults = true;
    meter.Init(kSampleRate, settings);
    std::vector<float> left(n), right(n);
    for (int i = 0; i < n; ++i)
    {
        left[i] = static_cast<float>(1.2 * std::sin(2.0 * kPi * 440.0 * i / kSampleRate));
        right[i] = static_cast<float>(0.3 * std::sin(2.0 * kPi * 1000.0 * i / kSampleRate));
    }
    CAudioStreams streams(2);
    streams.GetStream(0).SetBuffer(left.data(), n, 1);
    streams.GetStream(1).SetBuffer(right.data(), n, 1);
    CAudioStreams none(0);

    // Every block carries variations that toggle both resets and change
    // the times at its start and end.
    CFilterPropertiesVariations variations;
    variations.Init(meter, 1);
    variations.GetEndProperties().GetParams().SetValue(CPeakMeter::kRelease, 1200.0);
    variations.GetEndProperties().GetParams().SetValue(CPeakMeter::kClipReset, 1.0);
    variations.GetEndProperties().GetParams().SetValue(CPeakMeter::kMaxPeakReset, 1.0);
    for (int i : {CPeakMeter::kRelease, CPeakMeter::kClipReset, CPeakMeter::kMaxPeakReset})
        variations.GetEndProperties().GetDirtyFlags(0).GetItem(i).SetDirty();
    variations.ComputeVariations(n);
    CProcessingBlock block;
    block.inputs = &streams;
    block.outputs = &none;
    block.samplesCount = n;
    block.propertiesVariations = &variations;

    // A deferred meter keeps the blocks without variations.
    CPeakMeter deferred(MeterSettings(2));
    deferred.SetDeferred(true);
    settings.maxBlockSize = n;
    deferred.Init(kSampleRate, settings);
    CProcessingBlock plain = block;
    plain.propertiesVariations = nullptr;
    CPeakMeter* const meters[] = {&deferred};

    Tavrel::Testing::CScopedAllocationCounter counter;
    for (int b = 0; b < 5000; ++b)
    {
        meter.Process(block);
        deferred.Process(b % 3 == 0 ? block : plain);
        if (b % 2 == 0)
            CPeakMeter::SettleAll(meters, 1);
        if (b % 4 == 0)
        {
            meter.UpdateOutputParams();
            deferred.UpdateOutputParams();
        }
    }
    const long long allocations = counter.GetCount();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(meter.GetPrivateOutputParamValues().GetValue(CPeakMeter::kClipped), 0.0);
}
