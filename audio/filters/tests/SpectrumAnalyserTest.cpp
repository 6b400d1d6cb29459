/*
 * Exercises the spectrum analyser filter by feeding it synthetic signals and comparing the
 * published curves, parameters and dirty flags with values worked out in closed form. The small
 * harness class owns the sample buffers, calls Init before it hands over any properties, and
 * pushes generated samples through Process in blocks. Processing alone leaves the curves as they
 * were; a test has to publish before it reads a level or a flag. Curves are numbered in pairs per
 * channel, instant spectrum at 2c and max spectrum at 2c + 1. Later tests cover saved curves,
 * clones, bypass, and the absence of heap allocation while processing and publishing.
 */
#include "audio/filters/SpectrumAnalyser.h"
#include "audio/filters/tests/support/FilterMeasures.h"

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/PropertiesVariations.h"
#include "foundation/tests/allocation/AllocationCounter.h"
#include "serialization/MemoryDataObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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
using Tavrel::Audio::DSP::Filters::CSpectrumAnalyzer;
using Tavrel::Serialization::CMemDataObject;

namespace {

using FilterTesting::Text;

const double kPi = 3.14159265358979323846;

// Builds the settings most tests share. A negative phase asks for a random one, and monoSum has an
// effect with two channels or more.
CSpectrumAnalyzer::CSettings Settings(int channels, bool monoSum = false, double phase = 0.0)
{
    CSpectrumAnalyzer::CSettings settings;
    settings.channels = channels;
    settings.minFrequency = 20.0;
    settings.maxFrequency = 22000.0;
    settings.minGain = -120.0;
    settings.monoSum = monoSum;
    settings.phase = phase;
    return settings;
}

// An analyser initialised with the default parameter values, fed block by
// block from per-channel signal functions.
class CAnalyser
{
public:
    // The buffers are sized from the blockSize parameter because m_blockSize is declared after
    // them and is not yet set at that point. There are no output streams, as the filter describes
    // none.
    CAnalyser(const CSpectrumAnalyzer::CSettings& settings, double sampleRate, int blockSize = 512)
        : analyser(settings),
          m_buffers(settings.channels, std::vector<float>(blockSize, 0.0f)),
          m_streams(settings.channels),
          m_outputs(0),
          m_blockSize(blockSize)
    {
        // Each stream is handed a raw pointer into its channel's vector, with a stride of 1, so
        // the vectors must keep their size and storage for as long as the streams use them.
        for (int c = 0; c < settings.channels; ++c)
            m_streams.GetStream(c).SetBuffer(m_buffers[c].data(), blockSize, 1);
        CAudioInitSettings init;
        init.applyDefaults = true;
        // Init has to come before any SetProperties, which the analyser ignores until it knows its
        // sample rate. The property set is then shaped after the initialised filter.
        analyser.Init(sampleRate, init);
        m_properties.Init(analyser);
    }

    // The property set lives in the harness, so values from earlier calls stay in force: setting
    // the precision and then the peak reset leaves both applied.
    void Set(int index, double value)
    {
        m_properties.GetParams().SetValue(index, value);
        analyser.SetProperties(m_properties);
    }

    // Feeds `samples` samples; channel c gets f(c, i) with i counted over
    // the whole run.
    template <class F>
    void Feed(int samples, F f)
    {
        for (int done = 0; done < samples;)
        {
            // The last block may be shorter than the rest. With blocks of 301, a run of 12288
            // samples is 40 full blocks and one of 248.
            const int n = samples - done < m_blockSize ? samples - done : m_blockSize;
            // Signals are computed in double and narrowed to float here. Samples past n keep the
            // previous block's values, which does no harm because the block states its own length.
            for (size_t c = 0; c < m_buffers.size(); ++c)
                for (int i = 0; i < n; ++i)
                    m_buffers[c][i] = static_cast<float>(f(static_cast<int>(c), m_position + i));
            analyser.Process(Block(n));
            done += n;
            // The position survives between calls, so a second Feed continues the signal without a
            // phase jump that would smear the spectrum.
            m_position += n;
        }
    }

    // The block points at the harness's own streams and is valid while the harness lives. Tests
    // may keep one and reuse it, or swap its inputs or variations before processing.
    CProcessingBlock Block(int n)
    {
        CProcessingBlock block;
        block.inputs = &m_streams;
        block.outputs = &m_outputs;
        block.samplesCount = n;
        return block;
    }

    // What the framework does when outputs are due.
    void Publish()
    {
        analyser.UpdateOutputParams();
        analyser.UpdateOutputData();
    }

    // The index counts curves, not channels: in a stereo analyser 0 and 1 are the first channel's
    // instant and max spectra, 2 and 3 the second's.
    double Curve(int index, double frequency) const
    {
        return analyser.GetOutputCurves().GetValue(index).Evaluate(frequency);
    }

    // Lets a test replace the buffers with its own layout, such as interleaved or absent data.
    // Such a test must call Process itself, since Feed writes to the harness's buffers.
    CAudioStreams& Streams() { return m_streams; }
    CAudioStreams& Outputs() { return m_outputs; }

    CSpectrumAnalyzer analyser;

private:
    std::vector<std::vector<float>> m_buffers;
    CAudioStreams m_streams;
    CAudioStreams m_outputs;
    CFilterProperties m_properties;
    int m_blockSize;
    long long m_position = 0;
};

// Where bin k of an N-point transform shows on the published curves: the
// engine's axis spans B bins over [0, B sr / (N - 1)].
double BinFrequency(int k, int n, double sampleRate)
{
    // For n = 2048 at 44100 Hz, 1021.68 + 0.5 truncates to 1022, giving 1023 bins and maxX of
    // about 22039.2 Hz. Bins are then about 21.565 Hz apart on the curve against a true spacing of
    // 21.533 Hz, so bin 93 shows near 2005.5 Hz although the sine fed is at 2002.6 Hz. Tests must
    // therefore look for peaks at this frequency and not at the signal's.
    const int bins = static_cast<int>(n * 22000.0 / sampleRate + 0.5) + 1;
    const double maxX = bins * sampleRate / (n - 1);
    return k * maxX / (bins - 1);
}

// The highest value of a curve over a fine frequency grid, and where it is.
struct CPeak
{
    double frequency = 0.0;
    // Starting at minus infinity lets the first finite value win, however low the curve lies.
    double level = -std::numeric_limits<double>::infinity();
};

// Scans from the low end with a strict comparison, so among equal levels the lowest frequency is
// kept. The result is no finer than the step, which the caller's tolerance has to allow for.
CPeak FindPeak(const Tavrel::Math::IFunction& curve, double from, double to, double step)
{
    CPeak peak;
    for (double f = from; f <= to; f += step)
    {
        const double v = curve.Evaluate(f);
        if (v > peak.level)
        {
            peak.level = v;
            peak.frequency = f;
        }
    }
    return peak;
}

// The Hann window's coherent gain (1/2) and the normalisation by the frame
// length put a sine of amplitude a at a bin centre at power a^2 / 4.
double SineLeveldB(double amplitude) { return 10.0 * std::log10(amplitude * amplitude / 4.0); }

} // namespace

// ---------------------------------------------------------------------------
// Descriptions

TEST(SpectrumAnalyserDescriptions, InputParametersAreTheSevenOfTheList)
{
    // The type is compared as a plain number, which pins the enumeration's values. Type 1 prints
    // its default without decimals (7) and type 2 with two (100.00).
    struct CExpected
    {
        const char* name;
        int type;
        const char* unit;
        double min, max, def;
        const char* comment;
        const char* defaultText;
    };
    const CExpected expected[] = {
        {"Precision", 1, "", 1, 10, 7, "Precision of the audio to frequencies transform.", "7"},
        {"Speed", 2, "%", 0, 200, 100, "", "100.00"},
        {"Attack", 2, "ms", 0, 5000, 0, "", "0.00"},
        {"Release", 2, "ms", 0, 5000, 300, "", "300.00"},
        {"Peak Reset", 2, "dB/s", 0, 60, 0, "", "0.00"},
        {"Abs Threshold", 2, "dB", -120, 0, -120, "", "-120.00"},
        {"Rel Threshold", 2, "%", 0, 100, 0, "", "0.00"},
    };
    // No Init is called here: the descriptions must be complete as soon as the analyser is
    // constructed.
    CSpectrumAnalyzer analyser(Settings(1));
    const IFilter::IConstParamInfos& infos = analyser.GetInputParamInfos();
    // A fatal check, so that a shorter list ends the test before the loop asks for items it does
    // not have.
    ASSERT_EQ(infos.GetCount(), 7);
    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(expected[i].name);
        const auto& info = infos.GetItem(i);
        EXPECT_STREQ(info.GetName(), expected[i].name);
        EXPECT_EQ(static_cast<int>(info.GetType()), expected[i].type);
        EXPECT_STREQ(info.GetUnit(), expected[i].unit);
        EXPECT_EQ(info.GetMin(), expected[i].min);
        EXPECT_EQ(info.GetMax(), expected[i].max);
        EXPECT_EQ(info.GetDefault(), expected[i].def);
        EXPECT_STREQ(info.GetComment(), expected[i].comment);
        EXPECT_EQ(Text(info, expected[i].def), expected[i].defaultText);
    }
}

TEST(SpectrumAnalyserDescriptions, OneChannelCurvesKeepPlainNamesAndAxes)
{
    // The limits differ from those of the shared settings, so an axis that ignored the settings
    // would be noticed. Both curves must take their gain range from minGain, while the frequency
    // range reaches the instant spectrum alone.
    CSpectrumAnalyzer::CSettings settings = Settings(1);
    settings.minFrequency = 30.0;
    settings.maxFrequency = 16000.0;
    settings.minGain = -90.0;
    CSpectrumAnalyzer analyser(settings);
    const IFilter::IConstCurveInfos& curves = analyser.GetOutputCurveInfos();
    ASSERT_EQ(curves.GetCount(), 2);

    const auto& instant = curves.GetItem(0);
    EXPECT_STREQ(instant.GetName(), "Instant Spectrum");
    EXPECT_STREQ(instant.GetXInfo().GetName(), "Frequency");
    EXPECT_STREQ(instant.GetXInfo().GetUnit(), "Hz");
    EXPECT_EQ(instant.GetXInfo().GetMin(), 30.0);
    EXPECT_EQ(instant.GetXInfo().GetMax(), 16000.0);
    EXPECT_EQ(instant.GetXInfo().GetDefault(), 30.0);

    // The max spectrum's axis does not follow the settings.
    const auto& peak = curves.GetItem(1);
    EXPECT_STREQ(peak.GetName(), "Max Spectrum");
    EXPECT_EQ(peak.GetXInfo().GetMin(), 10.0);
    EXPECT_EQ(peak.GetXInfo().GetMax(), 22000.0);
    EXPECT_EQ(peak.GetXInfo().GetDefault(), 10.0);

    for (int i = 0; i < 2; ++i)
    {
        const auto& y = curves.GetItem(i).GetYInfo();
        EXPECT_STREQ(y.GetName(), "Gain");
        EXPECT_STREQ(y.GetUnit(), "dB");
        EXPECT_EQ(y.GetMin(), -90.0);
        EXPECT_EQ(y.GetMax(), 0.0);
        EXPECT_EQ(y.GetDefault(), -90.0);
    }
    // The curve values and their dirty flags are lists parallel to the descriptions, so one index
    // serves all three.
    EXPECT_EQ(analyser.GetOutputCurves().GetCount(), 2);
    EXPECT_EQ(analyser.GetOutputCurvesDirty().GetCount(), 2);
}

TEST(SpectrumAnalyserDescriptions, SeveralChannelsNumberTheirCurves)
{
    CSpectrumAnalyzer analyser(Settings(3));
    const IFilter::IConstCurveInfos& curves = analyser.GetOutputCurveInfos();
    // The order is both curves of one channel, then both of the next, with channel numbers counted
    // from 1. Index 5 is thus channel 3's max spectrum.
    const char* names[] = {"Instant Spectrum(1)", "Max Spectrum(1)", "Instant Spectrum(2)",
                           "Max Spectrum(2)",     "Instant Spectrum(3)", "Max Spectrum(3)"};
    ASSERT_EQ(curves.GetCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(curves.GetItem(i).GetName(), names[i]);
    EXPECT_EQ(curves.GetItem(5).GetXInfo().GetMax(), 22000.0);
}

TEST(SpectrumAnalyserDescriptions, InputsOnlyAndProductInfo)
{
    CSpectrumAnalyzer analyser(Settings(2));
    EXPECT_EQ(analyser.GetProcessInfo().GetInputs().GetCount(), 2);
    EXPECT_EQ(analyser.GetProcessInfo().GetOutputs().GetCount(), 0);
    EXPECT_STREQ(analyser.GetProcessInfo().GetInputs().GetItem(0).GetName(), "In");

    const auto& product = analyser.GetProductInfo();
    EXPECT_STREQ(product.GetVendor(), "Orvane Audio");
    EXPECT_STREQ(product.GetName(), "Spectrum Analyzer");
    EXPECT_STREQ(product.GetVersion(), "1.0");
    EXPECT_STREQ(product.GetDescription(), "Spectrum Analyzer");
    EXPECT_EQ(product.GetCategory(), 13);
    // No short name of its own: the description answers the name.
    EXPECT_STREQ(product.GetShortName(), "Spectrum Analyzer");
}

// ---------------------------------------------------------------------------
// Parameters

TEST(SpectrumAnalyserParams, TransformSizeIsThePowerOfTwoNearestTheTarget)
{
    // The expected sizes follow a target of sampleRate / 44100 x 2^(precision + 4). At 44100 Hz,
    // precision 7 gives 2^11 = 2048; at 96000 Hz the target is about 4458, and 4096 is the nearest
    // power of two.
    struct CCase
    {
        double sampleRate;
        double precision;
        int expected;
    };
    // The 33075 and 33100 Hz rows pin the rounding at the midpoint between 1024 and 2048: exactly
    // 1536 goes down, anything above goes up. The row at 1e300 shows the rate being limited before
    // the target is formed: 768000 Hz at precision 1 gives about 557, hence 512.
    const CCase cases[] = {
        {44100.0, 7.0, 2048},  {44100.0, 1.0, 32},   {44100.0, 10.0, 16384},
        {48000.0, 7.0, 2048},  // target 2229
        {96000.0, 7.0, 4096},  {88200.0, 6.0, 2048},
        {33075.0, 7.0, 1024},  // target 1536: exactly three quarters of 2048
        {33100.0, 7.0, 2048},  // target 1537
        {1000.0, 1.0, 2},      // below the supported rates: still a usable size
        {768000.0, 10.0, 262144}, // the highest supported rate: target 285328
        // A forged rate sizes no more than the highest supported one; one
        // that is not a rate at all gets the smallest size.
        {2147483647.0, 10.0, 262144},
        {1e300, 1.0, 512},
        {-44100.0, 7.0, 2},
        {std::numeric_limits<double>::quiet_NaN(), 7.0, 2},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.sampleRate);
        EXPECT_EQ(CSpectrumAnalyzer::ComputeFrameSize(c.sampleRate, c.precision), c.expected) << c.precision;
    }
}

TEST(SpectrumAnalyserParams, FramesFollowSpeed)
{
    // t = N (1 + 0.095 Speed) / sr.
    EXPECT_EQ(CSpectrumAnalyzer::ComputeFramesCount(44100.0, 16384, 100.0), 4); // t = 3.9
    EXPECT_EQ(CSpectrumAnalyzer::ComputeFramesCount(44100.0, 2048, 100.0), 1);  // t = 0.49
    // Here t is about 0.37, which would round to no frame at all; the count has a minimum of one.
    // The other cases round to the nearest whole number.
    EXPECT_EQ(CSpectrumAnalyzer::ComputeFramesCount(44100.0, 16384, 0.0), 1);
    EXPECT_EQ(CSpectrumAnalyzer::ComputeFramesCount(44100.0, 16384, 200.0), 7); // t = 7.43
}

TEST(SpectrumAnalyserParams, EnginesTakeTheParameters)
{
    CAnalyser a(Settings(2), 44100.0);
    // Must hold before engine 1 is asked for below.
    ASSERT_EQ(a.analyser.GetEnginesCount(), 2);
    EXPECT_EQ(a.analyser.GetEngine(0).GetFrameSize(), 2048);
    EXPECT_EQ(a.analyser.GetEngine(1).GetFrameSize(), 2048);
    EXPECT_EQ(a.analyser.GetEngine(0).GetFramesCount(), 1);
    // B = int(2048 x 22000 / 44100 + 0.5) + 1 bins up to 22 kHz.
    EXPECT_EQ(a.analyser.GetEngine(0).GetBinsCount(), 1023);
    // The engine's floor is independent of the displayed minimum gain, which is -120 dB in these
    // settings.
    EXPECT_EQ(a.analyser.GetEngine(0).GetFloor(), -200.0);

    a.Set(CSpectrumAnalyzer::kPrecision, 10.0);
    a.Set(CSpectrumAnalyzer::kPeakReset, 44.1);
    // Read from the second engine to show that a parameter change reaches every channel. The
    // larger frame also raises the overlap: at the default speed t is about 3.9, so four frames.
    EXPECT_EQ(a.analyser.GetEngine(1).GetFrameSize(), 16384);
    EXPECT_EQ(a.analyser.GetEngine(1).GetFramesCount(), 4);
    // The parameter is in dB per second and the engine keeps dB per sample: 44.1 / 44100 = 0.001.
    EXPECT_DOUBLE_EQ(a.analyser.GetEngine(1).GetPeakDecay(), 0.001);
    // The release (300 ms) at one transform every N / F samples.
    const double release = 300.0 * 0.001 * 44100.0;
    // The release is 13230 samples and a transform comes every 16384 / 4 = 4096. The factor on the
    // power is 10^(-2 x 4096 / 13230), about 0.24, so the power falls by 20 dB over one release
    // time. The tail length tested further down rests on the same rate.
    EXPECT_FLOAT_EQ(a.analyser.GetEngine(0).GetReleaseCoefficient(),
                    static_cast<float>(std::exp(-std::log(10.0) * 16384 / (0.5 * 4 * release))));
    // The default attack of 0 ms gives a coefficient of exactly zero, so the expected value needs
    // no tolerance.
    EXPECT_EQ(a.analyser.GetEngine(0).GetAttackCoefficient(), 0.0f);
}

TEST(SpectrumAnalyserParams, IgnoredBeforeInit)
{
    // The engine object exists from construction on, but it has no frame size and so no tail until
    // Init supplies a sample rate.
    CSpectrumAnalyzer analyser(Settings(1));
    CFilterProperties properties;
    properties.Init(analyser);
    analyser.SetProperties(properties);
    EXPECT_EQ(analyser.GetEngine(0).GetFrameSize(), 0);
    EXPECT_EQ(analyser.GetTailSize(), 0);
}

// ---------------------------------------------------------------------------
// Analysis

TEST(SpectrumAnalyserAnalysis, SineShowsItsPeakAtItsFrequencyAndLevel)
{
    struct CCase
    {
        double sampleRate;
        int bin;
        double amplitude;
    };
    const CCase cases[] = {
        {44100.0, 93, 1.0},
        {44100.0, 300, 0.5},
        {48000.0, 64, 0.25},
        {96000.0, 120, 1.0}, // N = 4096
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.sampleRate);
        SCOPED_TRACE(c.bin);
        CAnalyser a(Settings(1), c.sampleRate);
        const int n = a.analyser.GetEngine(0).GetFrameSize();
        // The frequency is a whole number of cycles per frame, which puts the sine on a bin centre
        // where the closed-form level holds. Between two centres the window would read lower.
        const double frequency = c.bin * c.sampleRate / n;
        // Eight frame lengths fill the frame completely several times, so the last transforms see
        // a steady sine without the silence it began from.
        a.Feed(8 * n, [&](int, long long i) { return c.amplitude * std::sin(2.0 * kPi * frequency * i / c.sampleRate); });
        a.Publish();

        const double binWidth = BinFrequency(1, n, c.sampleRate);
        const double expectedAt = BinFrequency(c.bin, n, c.sampleRate);
        // The search step is a sixteenth of a bin, half the tolerance of an eighth that the peak's
        // position is given below.
        const CPeak peak = FindPeak(a.analyser.GetOutputCurves().GetValue(0), 20.0, 20000.0, binWidth / 16.0);
        EXPECT_NEAR(peak.frequency, expectedAt, binWidth / 8.0);
        EXPECT_NEAR(peak.level, SineLeveldB(c.amplitude), 0.1);
        EXPECT_NEAR(a.Curve(0, expectedAt), SineLeveldB(c.amplitude), 0.1);
        // The peak hold reads the same after one steady run.
        EXPECT_NEAR(a.Curve(1, expectedAt), SineLeveldB(c.amplitude), 0.1);
        // Far from the sine only the window's side lobes are left.
        EXPECT_LT(a.Curve(0, 3.0 * expectedAt + 40.0 * binWidth), SineLeveldB(c.amplitude) - 60.0);
    }
}

TEST(SpectrumAnalyserAnalysis, PublishingFlagsTheCurvesOnce)
{
    CAnalyser a(Settings(1), 44100.0);
    auto& dirty = a.analyser.GetOutputCurvesDirty();
    // Init sizes the curves, but that alone must not flag them as changed.
    EXPECT_FALSE(dirty.GetItem(0).IsDirty());
    a.Feed(4096, [](int, long long i) { return std::sin(0.1 * i); });
    a.Publish();
    EXPECT_TRUE(dirty.GetItem(0).IsDirty());
    EXPECT_TRUE(dirty.GetItem(1).IsDirty());
    // Publishing sets the flags and leaves clearing them to the reader, so they are reset by hand
    // to make the second publication tell.
    dirty.GetItem(0).ClearDirty();
    dirty.GetItem(1).ClearDirty();
    // Nothing new: nothing flagged.
    a.Publish();
    EXPECT_FALSE(dirty.GetItem(0).IsDirty());
    EXPECT_FALSE(dirty.GetItem(1).IsDirty());
}

TEST(SpectrumAnalyserAnalysis, ChannelsAreAnalysedApart)
{
    CAnalyser a(Settings(2), 44100.0);
    const int n = 2048;
    // Both tones sit on bin centres, at about 1077 and 8613 Hz. They are far enough apart that a
    // level above -80 dB at the other channel's bin would mean the channels had mixed.
    const double f0 = 50 * 44100.0 / n;
    const double f1 = 400 * 44100.0 / n;
    a.Feed(8 * n, [&](int c, long long i) { return std::sin(2.0 * kPi * (c == 0 ? f0 : f1) * i / 44100.0); });
    a.Publish();
    const double at0 = BinFrequency(50, n, 44100.0);
    const double at1 = BinFrequency(400, n, 44100.0);
    EXPECT_NEAR(a.Curve(0, at0), SineLeveldB(1.0), 0.1);
    EXPECT_LT(a.Curve(0, at1), -80.0);
    // Curve 2 is the second channel's instant spectrum; curve 1 would be the first channel's max
    // spectrum.
    EXPECT_NEAR(a.Curve(2, at1), SineLeveldB(1.0), 0.1);
    EXPECT_LT(a.Curve(2, at0), -80.0);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(a.analyser.GetOutputCurvesDirty().GetItem(i).IsDirty());
}

TEST(SpectrumAnalyserAnalysis, MonoSumAnalysesTheAverageWithOneEngine)
{
    CAnalyser a(Settings(2, true), 44100.0);
    ASSERT_TRUE(a.analyser.IsMonoSum());
    ASSERT_EQ(a.analyser.GetEnginesCount(), 1);
    EXPECT_FLOAT_EQ(a.analyser.GetAveragingFactor(), 0.5f);
    const auto& curves = a.analyser.GetOutputCurves();
    // There is one pair of curves for the single engine, and the entries of both channels refer to
    // it. Code that walks the list may meet the same function twice.
    EXPECT_EQ(&curves.GetValue(0), &curves.GetValue(2));
    EXPECT_EQ(&curves.GetValue(1), &curves.GetValue(3));
    EXPECT_NE(&curves.GetValue(0), &curves.GetValue(1));

    const int n = 2048;
    const double f = 93 * 44100.0 / n;
    // A full-scale sine on one channel only: the average has amplitude 1/2.
    a.Feed(8 * n, [&](int c, long long i) { return c == 0 ? std::sin(2.0 * kPi * f * i / 44100.0) : 0.0; });
    a.Publish();
    // The flags are not shared as the functions are: each entry has its own, and all four must be
    // raised or a reader of the second channel would miss the update.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(a.analyser.GetOutputCurvesDirty().GetItem(i).IsDirty()) << i;
    // Read through the second channel's entry although the sine was on the first. Half amplitude
    // is about -12.04 dB, 6.02 dB below full scale.
    EXPECT_NEAR(a.Curve(2, BinFrequency(93, n, 44100.0)), SineLeveldB(0.5), 0.1);
}

// The engine of a mono sum sees each sample's average over the channels,
// summed in channel order and scaled by 1 / channels in float: the same
// curves, bit for bit, as one channel fed that average. Blocks of 301
// samples leave a few samples past every step of four.
TEST(SpectrumAnalyserAnalysis, MonoSumOfContiguousChannelsIsTheAverageOfEachSample)
{
    const double sampleRate = 44100.0;
    for (int channels : {2, 3})
    {
        SCOPED_TRACE(channels);
        // Both analysers use the same block size, so that their transforms fall at the same points
        // of the run.
        CAnalyser sum(Settings(channels, true), sampleRate, 301);
        CAnalyser single(Settings(1), sampleRate, 301);
        const float factor = 1.0f / static_cast<float>(channels);
        const auto signal = [](int c, long long i) {
            return 0.6 * std::sin(0.031 * (c + 1) * static_cast<double>(i)) + 0.01 * c;
        };
        sum.Feed(6 * 2048, signal);
        // Repeats the sum in the engine's own order and precision: each channel narrowed to float
        // first, added in ascending order, then scaled once. Adding in double or dividing at the
        // end could round differently and break the exact equality. The return through double
        // loses nothing, as Feed narrows it back to the same float.
        single.Feed(6 * 2048, [&](int, long long i) {
            float total = 0.0f;
            for (int c = 0; c < channels; ++c)
                total += static_cast<float>(signal(c, i));
            return static_cast<double>(total * factor);
        });
        sum.Publish();
        single.Publish();
        // The probes are spaced by a constant ratio, 22 points from 20 Hz to just under 20 kHz, so
        // low and high bins are both covered.
        for (double f = 20.0; f < 20000.0; f *= 1.37)
        {
            EXPECT_EQ(sum.Curve(0, f), single.Curve(0, f)) << f;
            EXPECT_EQ(sum.Curve(1, f), single.Curve(1, f)) << f;
        }
    }
}

TEST(SpectrumAnalyserAnalysis, MonoSumIsIgnoredForOneChannel)
{
    CSpectrumAnalyzer analyser(Settings(1, true));
    EXPECT_FALSE(analyser.IsMonoSum());
    EXPECT_EQ(analyser.GetEnginesCount(), 1);
    // Without a mono sum the factor stays 0, not the 1 that 1 / channels would give, so it must
    // not be used as a general gain.
    EXPECT_EQ(analyser.GetAveragingFactor(), 0.0f);
}

TEST(SpectrumAnalyserAnalysis, ShortInputListIsIgnored)
{
    CAnalyser a(Settings(2), 44100.0);
    // Flushes whatever the start-up left to publish, so that a flag seen at the end can come from
    // the short blocks alone.
    a.Publish();
    for (int i = 0; i < 4; ++i)
        a.analyser.GetOutputCurvesDirty().GetItem(i).ClearDirty();
    CAudioStreams one(1);
    std::vector<float> samples(512, 0.5f);
    one.GetStream(0).SetBuffer(samples.data(), 512, 1);
    CProcessingBlock block = a.Block(512);
    block.inputs = &one;
    // The 20 blocks hold 10240 samples, five frames of 2048, which would be ample for a transform
    // if the input were taken.
    for (int b = 0; b < 20; ++b)
        a.analyser.Process(block);
    a.Publish();
    // The channel that was supplied must stay unflagged too: a block with fewer streams than the
    // analyser needs is dropped as a whole.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(a.analyser.GetOutputCurvesDirty().GetItem(i).IsDirty()) << i;
}

TEST(SpectrumAnalyserAnalysis, EnginesFollowTheInitChannelCount)
{
    CAnalyser a(Settings(3), 44100.0);
    CAudioInitSettings init;
    init.applyDefaults = true;
    // Overrides the channel count of the settings for this Init. The list of curves keeps its
    // entries for three channels, so index 2 below is still valid but has no engine behind it.
    init.inputsCount = 1;
    a.analyser.Init(44100.0, init);
    EXPECT_EQ(a.analyser.GetEnginesCount(), 1);
    // The harness still supplies three streams. More inputs than engines are accepted, unlike
    // fewer.
    a.Feed(4096, [](int, long long i) { return std::sin(0.2 * i); });
    a.Publish();
    EXPECT_TRUE(a.analyser.GetOutputCurvesDirty().GetItem(0).IsDirty());
    EXPECT_FALSE(a.analyser.GetOutputCurvesDirty().GetItem(2).IsDirty());

    // Back to three: the added engines start like the first ones.
    init.inputsCount = -1;
    a.analyser.Init(44100.0, init);
    ASSERT_EQ(a.analyser.GetEnginesCount(), 3);
    EXPECT_EQ(a.analyser.GetEngine(2).GetFloor(), -200.0);
    EXPECT_EQ(a.analyser.GetEngine(2).GetFrameSize(), 2048);
}

TEST(SpectrumAnalyserAnalysis, SilenceAfterTheTailIsSkipped)
{
    CAnalyser a(Settings(1), 44100.0);
    const int tail = a.analyser.GetTailSize();
    // |floor| 200 dB at 20 dB per release time, plus two frames.
    EXPECT_EQ(tail, static_cast<int>(0.05 * 200.0 * 300.0 * 0.001 * 44100.0) + 2 * 2048);
    // The block's length is what counts the tail down; its samples stand for silence.
    CProcessingBlock block = a.Block(512);
    int processed = 0;
    // Runs ten blocks or so past the end to see the answer turn false. The tail is 132300 + 4096 =
    // 136396 samples, or 266.4 blocks of 512, so a partly covered block still counts and 267 are
    // processed.
    for (int b = 0; b < (tail / 512) + 10; ++b)
        processed += a.analyser.ProcessSilentInput(block) ? 1 : 0;
    EXPECT_EQ(processed, (tail + 511) / 512);
}

// A bypassed analyser is not shown: its silent-input path leaves the
// engines and the curves alone and answers false from the first block on;
// enabled again it starts from silence instead of the audio before the
// bypass.
TEST(SpectrumAnalyserAnalysis, BypassedSilenceIsNotAnalysed)
{
    CAnalyser a(Settings(1), 44100.0);
    a.Feed(8192, [](int, long long i) { return 0.5 * std::sin(0.05 * i); });
    a.Publish();
    a.analyser.GetOutputCurvesDirty().GetItem(0).ClearDirty();
    // Taken before the bypass to show afterwards that the silent blocks did not move the frame on.
    const int position = a.analyser.GetEngine(0).GetFramePosition(0);
    float power = 0.0f;
    for (int k = 0; k < a.analyser.GetEngine(0).GetBinsCount(); ++k)
        power = std::max(power, a.analyser.GetEngine(0).GetSmoothedPower(k));
    // Makes sure that there is some power to clear, or the zero check after the bypass would prove
    // nothing.
    ASSERT_GT(power, 0.0f);

    a.analyser.SetBypass(true);
    CProcessingBlock block = a.Block(512);
    for (int b = 0; b < 20; ++b)
        EXPECT_FALSE(a.analyser.ProcessSilentInput(block)) << b;
    EXPECT_EQ(position, a.analyser.GetEngine(0).GetFramePosition(0));
    a.Publish();
    EXPECT_FALSE(a.analyser.GetOutputCurvesDirty().GetItem(0).IsDirty());

    a.analyser.SetBypass(false);
    // Leaving the bypass is what clears the smoothed power, with no block processed in between.
    for (int k = 0; k < a.analyser.GetEngine(0).GetBinsCount(); ++k)
        ASSERT_EQ(0.0f, a.analyser.GetEngine(0).GetSmoothedPower(k)) << k;
    // Not bypassed, silence is analysed again while the tail lasts.
    EXPECT_TRUE(a.analyser.ProcessSilentInput(block));
}

// ---------------------------------------------------------------------------
// Curves as saved data

TEST(SpectrumAnalyserCurves, EmptyCurveEvaluatesSafely)
{
    // Before any publication the curves have no values at all.
    CSpectrumAnalyzer analyser(Settings(2));
    // The clone is owned by the caller. It is checked beside its source because it must also start
    // with usable, if empty, curves.
    std::unique_ptr<IFilter> clone(analyser.Clone());
    const double xs[] = {-1.0, 0.0, 1000.0, 1e12, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()};
    for (const IFilter* filter : {static_cast<const IFilter*>(&analyser), static_cast<const IFilter*>(clone.get())})
    {
        const auto& curves = filter->GetOutputCurves();
        for (int i = 0; i < curves.GetCount(); ++i)
            for (double x : xs)
                EXPECT_TRUE(std::isfinite(curves.GetValue(i).Evaluate(x))) << i << " " << x;
    }
    // Publishing an engine that was never sized is just as safe.
    const_cast<CSpectrumAnalyzer&>(analyser).UpdateOutputParams();
    analyser.UpdateOutputData();
    for (double x : xs)
        EXPECT_TRUE(std::isfinite(analyser.GetOutputCurves().GetValue(0).Evaluate(x)));
}

namespace {

// A "table" object written field by field, to forge saved curves.
struct CForgedTable : public virtual Tavrel::Serialization::ISerialize
{
    double min = 0.0;
    double max = 1000.0;
    // Kept apart from the number of values so that the two can be made to disagree.
    std::int32_t count = 0;
    std::vector<double> values;

    bool Serialize(Tavrel::Serialization::IWriteDataStream& stream) const override
    {
        // The field names and types must match what the curve's table reads back, or loading would
        // fail for a reason other than the count under test.
        stream.WriteDouble("min", min);
        stream.WriteDouble("max", max);
        stream.WriteInt32("valuesCount", count);
        stream.WriteData("values", values.data(), static_cast<unsigned int>(values.size() * sizeof(double)));
        return true;
    }
};

} // namespace

TEST(SpectrumAnalyserCurves, PublishedCurveRoundTripsExactly)
{
    CAnalyser a(Settings(1), 44100.0);
    a.Feed(8192, [](int, long long i) { return 0.3 * std::sin(0.05 * i); });
    a.Publish();
    const CSpectrumAnalyzer::CCurveFunction& published = a.analyser.GetInstantFunction(0);
    CMemDataObject stream;
    ASSERT_TRUE(published.Serialize(stream));

    CSpectrumAnalyzer::CCurveFunction read;
    ASSERT_TRUE(read.DeSerialize(stream));
    ASSERT_EQ(read.GetTable().GetCount(), published.GetTable().GetCount());
    EXPECT_EQ(read.GetTable().GetMax(), published.GetTable().GetMax());
    // The table holds three samples beyond its count, and they are compared as well. Comparing
    // bytes demands identical doubles, not merely close ones.
    EXPECT_EQ(std::memcmp(read.GetTable().GetValues(), published.GetTable().GetValues(),
                          sizeof(double) * (published.GetTable().GetCount() + 3)),
              0);
    EXPECT_STREQ(published.GetTypeId(), "{629B2D7F-DC01-4b8f-807A-404F3C396155}");
}

TEST(SpectrumAnalyserCurves, SavedTableWithBadCountFailsAndKeepsTheCurve)
{
    CAnalyser a(Settings(1), 44100.0);
    a.Feed(8192, [](int, long long i) { return 0.3 * std::sin(0.05 * i); });
    a.Publish();
    // Loads go into a copy that already holds a real curve, so a failed load has something to
    // damage.
    CSpectrumAnalyzer::CCurveFunction curve(a.analyser.GetInstantFunction(0));
    const int count = curve.GetTable().GetCount();
    // Includes the three samples past the count, so that a partial overwrite there is noticed too.
    std::vector<double> before(curve.GetTable().GetValues(), curve.GetTable().GetValues() + count + 3);

    struct CCase
    {
        const char* what;
        std::int32_t count;
        int storedValues;
    };
    // A count is refused whether it lies above or below the number of stored values. At eight
    // bytes a value, the huge count also stands for a byte size that does not fit in 32 bits.
    const CCase cases[] = {
        {"negative count", -1, 4},
        {"huge count", 0x7FFFFFFF, 4},
        {"count above the data", 10, 4},
        {"count below the data", 2, 4},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CForgedTable forged;
        forged.count = c.count;
        forged.values.assign(static_cast<size_t>(c.storedValues), -3.0);
        CMemDataObject stream;
        stream.WriteObject("table", forged);
        EXPECT_FALSE(curve.DeSerialize(stream));
        // Fatal, because the comparison below reads the old number of values and would run past a
        // table that had shrunk.
        ASSERT_EQ(curve.GetTable().GetCount(), count);
        EXPECT_EQ(std::memcmp(curve.GetTable().GetValues(), before.data(), sizeof(double) * before.size()), 0);
        EXPECT_TRUE(std::isfinite(curve.Evaluate(1000.0)));
    }

    // A consistent table is taken.
    CForgedTable good;
    good.count = 4;
    good.values = {-10.0, -20.0, -30.0, -40.0};
    CMemDataObject stream;
    stream.WriteObject("table", good);
    EXPECT_TRUE(curve.DeSerialize(stream));
    EXPECT_EQ(curve.GetTable().GetCount(), 4);
    // Four values over 0 to 1000 lie 333.3 apart, so 1000 is the last point and gives -40 with no
    // interpolation.
    EXPECT_DOUBLE_EQ(curve.Evaluate(1000.0), -40.0);
}

// ---------------------------------------------------------------------------
// Copies and real time

TEST(SpectrumAnalyserClone, CopyIsIndependentAndContinues)
{
    CAnalyser a(Settings(1), 44100.0);
    const double f = 93 * 44100.0 / 2048;
    a.Feed(8192, [&](int, long long i) { return std::sin(2.0 * kPi * f * i / 44100.0); });
    // Cloned after feeding but before any publication: the signal is present in the engine's state
    // and not yet in the curves.
    std::unique_ptr<IFilter> copy(a.analyser.Clone());
    auto& clone = dynamic_cast<CSpectrumAnalyzer&>(*copy);
    EXPECT_NE(&clone.GetOutputCurves().GetValue(0), &a.analyser.GetOutputCurves().GetValue(0));
    // The clone's list must refer to its own functions. Entries copied as they were would still
    // lead to the source and dangle once it was gone.
    EXPECT_EQ(&clone.GetOutputCurves().GetValue(0), &clone.GetInstantFunction(0));
    EXPECT_EQ(clone.GetEngine(0).GetFrameSize(), 2048);

    clone.UpdateOutputParams();
    clone.UpdateOutputData();
    // Nothing was fed to the clone, so this level can come only from the engine state it took
    // over.
    EXPECT_NEAR(clone.GetOutputCurves().GetValue(0).Evaluate(BinFrequency(93, 2048, 44100.0)), SineLeveldB(1.0), 0.1);
    // The source has published nothing yet: its curve keeps the empty
    // spectrum (the floor) it was sized with when its parameters came.
    EXPECT_FALSE(a.analyser.GetOutputCurvesDirty().GetItem(0).IsDirty());
    EXPECT_EQ(a.analyser.GetInstantFunction(0).GetTable().GetCount(), a.analyser.GetEngine(0).GetBinsCount());
    EXPECT_DOUBLE_EQ(a.analyser.GetOutputCurves().GetValue(0).Evaluate(BinFrequency(93, 2048, 44100.0)),
                     CSpectrumAnalyzer::kEngineFloor);
}

TEST(SpectrumAnalyserClone, RandomPhaseIsDrawnInsideAFrame)
{
    // A negative phase requests the random draw. It happens once per analyser, which is why both
    // engines must report the same value and their transforms stay in step.
    CSpectrumAnalyzer analyser(Settings(2, false, -1.0));
    EXPECT_TRUE(analyser.HasRandomPhase());
    const double phase = analyser.GetEngine(0).GetPhase();
    EXPECT_GE(phase, 0.0);
    EXPECT_LT(phase, 1.0);
    EXPECT_EQ(analyser.GetEngine(1).GetPhase(), phase);
    std::unique_ptr<IFilter> copy(analyser.Clone());
    // The clone's phase is checked for its range alone; the test does not ask for it to equal or
    // to differ from the source's.
    const double copied = dynamic_cast<CSpectrumAnalyzer&>(*copy).GetEngine(0).GetPhase();
    EXPECT_GE(copied, 0.0);
    EXPECT_LT(copied, 1.0);

    // A given phase is used as it is, at most one frame.
    CSpectrumAnalyzer fixed(Settings(1, false, 3.0));
    EXPECT_FALSE(fixed.HasRandomPhase());
    EXPECT_EQ(fixed.GetEngine(0).GetPhase(), 1.0);
}

TEST(SpectrumAnalyserRealTime, NoAllocationPerBlockAfterInit)
{
    for (bool monoSum : {false, true})
    {
        SCOPED_TRACE(monoSum);
        CAnalyser a(Settings(2, monoSum), 48000.0, 256);
        const int n = 256;
        // Ramps of the times and thresholds in every block; the transform
        // size stays.
        CFilterPropertiesVariations variations;
        variations.Init(a.analyser, 1);
        auto& end = variations.GetEndProperties();
        // The end values all differ from the defaults (300, 0, 0 and 0), so every block that
        // carries the variations has real ramps to compute.
        end.GetParams().SetValue(CSpectrumAnalyzer::kRelease, 1200.0);
        end.GetParams().SetValue(CSpectrumAnalyzer::kAttack, 20.0);
        end.GetParams().SetValue(CSpectrumAnalyzer::kRelThreshold, 30.0);
        end.GetParams().SetValue(CSpectrumAnalyzer::kPeakReset, 10.0);
        for (int i : {CSpectrumAnalyzer::kRelease, CSpectrumAnalyzer::kAttack, CSpectrumAnalyzer::kRelThreshold,
                      CSpectrumAnalyzer::kPeakReset})
            end.GetDirtyFlags(0).GetItem(i).SetDirty();
        // Computed for the block length n, and the blocks processed with it must have that same
        // length.
        variations.ComputeVariations(n);

        a.Feed(4 * n, [](int c, long long i) { return std::sin(0.01 * (c + 1) * i); });
        a.Publish();
        CProcessingBlock block = a.Block(n);
        block.propertiesVariations = &variations;
        // One block with variations and one publication run before the counter starts, so that a
        // one-time allocation on this path is not charged to the steady state.
        a.analyser.Process(block);
        a.Publish();

        Tavrel::Testing::CScopedAllocationCounter counter;
        for (int b = 0; b < 4000; ++b)
        {
            // Each 500 blocks hold 450 of signal and 50 of silence, so both entry points and the
            // changes between them are covered.
            if (b % 500 < 450)
                a.analyser.Process(block);
            else
                a.analyser.ProcessSilentInput(block);
            // Eight blocks of 256 samples are one frame of 2048, so each publication is likely to
            // find a new transform.
            if (b % 8 == 0)
                a.Publish();
        }
        // The count is read before the assertion, since the test framework may allocate for
        // itself.
        const long long allocations = counter.GetCount();
        EXPECT_EQ(allocations, 0);
    }
}

// The published curves take their size where the engines' tables change
// (Init, a parameter update): the first publication after Init, and the first
// after a new transform size, only copy samples.
TEST(SpectrumAnalyserRealTime, FirstPublicationAfterInitAllocatesNothing)
{
    for (bool monoSum : {false, true})
    {
        SCOPED_TRACE(monoSum);
        CAnalyser a(Settings(2, monoSum), 48000.0, 256);
        auto& dirty = a.analyser.GetOutputCurvesDirty();
        for (int precision : {7, 9})
        {
            SCOPED_TRACE(precision);
            // Precision 7 is the default and tests the state left by Init. Precision 9 has a
            // target of about 8916 at 48 kHz, so the frame becomes 8192, and the curves must grow
            // here, outside the counted part.
            if (precision != 7)
                a.Set(CSpectrumAnalyzer::kPrecision, precision);
            // Two frames even at the larger size, so there is a spectrum to publish in both
            // rounds.
            a.Feed(16384, [](int c, long long i) { return std::sin(0.02 * (c + 1) * i); });
            // Clears earlier flags, so that those checked after the publication are its own.
            for (int i = 0; i < dirty.GetCount(); ++i)
                dirty.GetItem(i).ClearDirty();

            Tavrel::Testing::CScopedAllocationCounter counter;
            a.Publish();
            const long long allocations = counter.GetCount();
            EXPECT_EQ(allocations, 0);

            for (int i = 0; i < dirty.GetCount(); ++i)
                EXPECT_TRUE(dirty.GetItem(i).IsDirty()) << i;
            const auto& engine = a.analyser.GetEngine(0);
            const auto& from = engine.GetInstantSpectrum().GetTable();
            const auto& to = a.analyser.GetInstantFunction(0).GetTable();
            ASSERT_EQ(to.GetCount(), from.GetCount());
            EXPECT_EQ(to.GetMax(), from.GetMax());
            // Exact equality is right here: publishing copies the engine's samples and does not
            // recompute them.
            for (int k = 0; k < from.GetCount(); ++k)
                ASSERT_EQ(to.GetSamples()[k], from.GetSamples()[k]) << k;
            EXPECT_EQ(a.analyser.GetMaxFunction(0).GetTable().GetCount(), engine.GetMaxSpectrum().GetTable().GetCount());
        }
    }
}

// The mono sum over interleaved streams (stride 2) and a stream without
// data, in blocks that are no multiple of the lanes: each channel's sine
// shows at its own bin with 1/3 of its amplitude (the average of three
// channels, the silent one counted).
TEST(SpectrumAnalyserAnalysis, MonoSumAveragesInterleavedAndMissingStreams)
{
    const double sampleRate = 44100.0;
    const int blockSize = 301;
    CAnalyser a(Settings(3, true), sampleRate, blockSize);
    ASSERT_EQ(a.analyser.GetEnginesCount(), 1);
    std::vector<float> interleaved(2 * blockSize, 0.0f);
    // Both channels share one buffer of 602 floats: the first takes the even places, the second
    // the odd ones, each with 301 samples.
    a.Streams().GetStream(0).SetBuffer(interleaved.data(), blockSize, 2);
    a.Streams().GetStream(1).SetBuffer(interleaved.data() + 1, blockSize, 2);
    a.Streams().GetStream(2).SetBuffer(nullptr, blockSize, 1);
    const int n = 2048;
    const double f0 = 93 * sampleRate / n;
    const double f1 = 141 * sampleRate / n;
    long long position = 0;
    // A whole number of blocks: 55 of 301 make 16555 samples, just over eight frames. The position
    // advances with them to keep both sines continuous.
    for (int done = 0; done < 8 * n; done += blockSize, position += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            interleaved[2 * i] = static_cast<float>(std::sin(2.0 * kPi * f0 * (position + i) / sampleRate));
            interleaved[2 * i + 1] = static_cast<float>(std::sin(2.0 * kPi * f1 * (position + i) / sampleRate));
        }
        a.analyser.Process(a.Block(blockSize));
    }
    a.Publish();
    // A third of full scale is 10 log10(1 / 36), about -15.56 dB. Had the stream without data been
    // left out of the average, the factor would be 1/2 and the level about -12.04 dB.
    EXPECT_NEAR(a.Curve(0, BinFrequency(93, n, sampleRate)), SineLeveldB(1.0 / 3.0), 0.1);
    EXPECT_NEAR(a.Curve(0, BinFrequency(141, n, sampleRate)), SineLeveldB(1.0 / 3.0), 0.1);
}
