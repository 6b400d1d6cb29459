/*
 * Checks the spectrum analyzer from its frame positions to the stored form of its curves. Samples
 * go in through AddSample or AddSamples; when a frame is full its transform updates the smoothed
 * powers, and UpdateCurves then turns these into the instant and the max spectrum in decibels,
 * reporting whether anything had changed. The curves therefore stay as they were until
 * UpdateCurves is called. Levels are compared with a directly summed DFT, and runs of samples with
 * single samples bit for bit. The last test writes a curve to XML and reads it back.
 */
#include "audio/filters/FFTAnalysis.h"
#include "audio/dsp/LaneWidth.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/tests/allocation/AllocationCounter.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "serialization/Serializers.h"
#include "serialization/XMLDataObject.h"

namespace {

using namespace Tavrel;
using namespace Tavrel::Audio::DSP::Algorithm;
using namespace Tavrel::Serialization;
using Tavrel::Math::IFunction;

typedef CFFTAnalyzer CAnalyzer;

const double kRate = 48000.0;
// The curve reports this id as its type, and the object factory creates an empty curve from it;
// the second id names the interface asked for.
const char* const kCurveId = "{629B2D7F-DC01-4b8f-807A-404F3C396155}";
const char* const kIFunctionId = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";

// The curve's stored value of bin k.
double Bin(const CAnalyzer::CCurve& curve, int k)
{
    return curve.GetTable().GetSamples()[k];
}

// The start shifts the sine in time, so that a later piece of a continuous tone can be fed to a
// fresh analyzer.
void FeedSine(CAnalyzer& analyzer, double amplitude, double frequency, int count, int start = 0)
{
    for (int j = 0; j < count; ++j)
        analyzer.AddSample(static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * (start + j) / kRate)));
}

void FeedSilence(CAnalyzer& analyzer, int count)
{
    for (int j = 0; j < count; ++j)
        analyzer.AddSample(0.0f);
}

// The power of bin k of one Hann-windowed frame by the definition of the
// DFT, normalised as the engine normalises it (4 / N^2).
double ExpectedBinPower(const std::vector<float>& frame, int k)
{
    // The sum is done in long double, so its own rounding stays far below the tolerances. The
    // window divides by n - 1 and ends on 0 at both sides, while the transform's angle divides by
    // n. For a full-scale sine on a bin centre the sum has a magnitude of about n / 4, so the
    // result is about 4 / 16 = 0.25, or -6.02 dB.
    const int n = static_cast<int>(frame.size());
    std::complex<long double> sum = 0;
    for (int j = 0; j < n; ++j)
    {
        const long double window = 0.5L - 0.5L * std::cos(2.0L * M_PI * j / (n - 1));
        sum += std::polar<long double>(window * frame[j], 2.0L * M_PI * j * k / n);
    }
    return static_cast<double>(std::norm(sum) * 4.0L / (static_cast<long double>(n) * n));
}

// ---------------------------------------------------------------------------

TEST(FFTAnalyzer, FramesStartAFractionOfAFrameApart)
{
    CAnalyzer analyzer;
    // The arguments are sample rate, frame size, attack, release, number of frames and highest
    // frequency shown.
    analyzer.SetParameters(kRate, 2048, 0.0, 0.0, 3, 22000.0);
    ASSERT_EQ(analyzer.GetFramesCount(), 3);
    EXPECT_EQ(analyzer.GetFramePosition(0), 0);
    // A negative position is the number of samples a frame still waits before it starts to fill.
    // The step is 2048 / 3 = 682.67, and the multiples are cut towards zero: -682 and -1365.
    EXPECT_EQ(analyzer.GetFramePosition(1), -682);
    EXPECT_EQ(analyzer.GetFramePosition(2), -1365);

    // A phase of 0.25 delays all three frames by a quarter of 2048, 512 samples; the positions are
    // read after a Reset.
    analyzer.SetPhase(0.25);
    analyzer.Reset();
    EXPECT_EQ(analyzer.GetFramePosition(0), -512);
    EXPECT_EQ(analyzer.GetFramePosition(1), -682 - 512);
    EXPECT_EQ(analyzer.GetFramePosition(2), -1365 - 512);

    // A phase outside 0..1 never leaves a position beyond the frame.
    analyzer.SetPhase(-1.5);
    analyzer.Reset();
    for (int k = 0; k < 3; ++k)
        EXPECT_LT(analyzer.GetFramePosition(k), 2048);
    FeedSilence(analyzer, 5000); // must stay within the buffers (sanitizer build)

    // Zero frames count as one.
    analyzer.SetParameters(kRate, 1024, 0.0, 0.0, 0, 22000.0);
    EXPECT_EQ(analyzer.GetFramesCount(), 1);
}

TEST(FFTAnalyzer, BinsCountAndCurveRange)
{
    CAnalyzer analyzer;
    analyzer.SetParameters(kRate, 1024, 0.0, 0.0, 1, 22000.0);
    // 1024 * 22000 / 48000 is 469.33, which rounds to 469; bin 0 makes it 470.
    const int bins = static_cast<int>(1024 * 22000.0 / kRate + 0.5) + 1;
    EXPECT_EQ(analyzer.GetBinsCount(), bins);
    const auto& table = analyzer.GetInstantSpectrum().GetTable();
    EXPECT_EQ(table.GetMin(), 0.0);
    // The range divides by 1023, not 1024, so 470 bins reach to about 22052.8 Hz.
    EXPECT_DOUBLE_EQ(table.GetMax(), bins * kRate / 1023.0);
    EXPECT_EQ(analyzer.GetMaxSpectrum().GetTable().GetCount(), bins);
    // Fresh curves sit at the floor.
    for (int k = 0; k < bins; ++k)
    {
        EXPECT_EQ(Bin(analyzer.GetInstantSpectrum(), k), -120.0);
        EXPECT_EQ(Bin(analyzer.GetMaxSpectrum(), k), -120.0);
    }
}

TEST(FFTAnalyzer, FullScaleSineAtABinCentreReadsAboutMinusSixDecibels)
{
    const int n = 1024;
    const int bin = 64; // 3000 Hz
    // A whole number of cycles fits into the frame, so the tone falls on one bin and, through the
    // window, on its neighbours.
    const double frequency = bin * kRate / n;
    CAnalyzer analyzer;
    analyzer.SetParameters(kRate, n, 0.0, 0.0, 1, 24000.0);
    std::vector<float> frame(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        frame[j] = static_cast<float>(std::sin(2.0 * M_PI * frequency * j / kRate));
    for (float x : frame)
        analyzer.AddSample(x);
    // With one frame starting at position 0, these 1024 samples complete exactly one transform.
    ASSERT_TRUE(analyzer.UpdateCurves());

    const auto& instant = analyzer.GetInstantSpectrum();
    const double level = Bin(instant, bin);
    EXPECT_NEAR(level, -6.0206, 0.02);
    // Every bin as the definition of the windowed DFT says.
    for (int k : {0, 10, bin - 2, bin - 1, bin, bin + 1, bin + 2, 200, n / 2})
    {
        const double p = ExpectedBinPower(frame, k);
        // A power of 1e-12 is -120 dB, the floor; below it the curve shows the floor and not the
        // logarithm.
        const double expected = p >= 1e-12 ? 10.0 * std::log10(p) : -120.0;
        EXPECT_NEAR(Bin(instant, k), expected, 1e-3) << k;
    }
    // The neighbours carry the Hann main lobe (half amplitude, -6 dB more).
    EXPECT_NEAR(Bin(instant, bin - 1), level - 6.02, 0.05);
    EXPECT_NEAR(Bin(instant, bin + 1), level - 6.02, 0.05);

    // The curve evaluates to the bin's value where the bin's sample lies,
    // and holds the end values outside its range.
    const auto& table = instant.GetTable();
    // The scale is in table samples per hertz, so dividing the bin number by it gives the
    // frequency at which that sample is stored. This is not quite the tone's 3000 Hz, because of
    // the range above.
    const double x = bin / table.GetScale();
    EXPECT_NEAR(instant.Evaluate(x), level, 1e-9);
    EXPECT_EQ(instant.Evaluate(-100.0), Bin(instant, 0));
    EXPECT_EQ(instant.Evaluate(1e9), Bin(instant, table.GetCount() - 1));
    // Peak hold follows a rising spectrum at once.
    EXPECT_EQ(Bin(analyzer.GetMaxSpectrum(), bin), level);
}

TEST(FFTAnalyzer, WithoutSmoothingTheInstantSpectrumShowsTheLastTransform)
{
    const int n = 256;
    CAnalyzer a;
    a.SetParameters(kRate, n, 0.0, 0.0, 1, 24000.0);
    FeedSine(a, 1.0, 16 * kRate / n, n);
    a.UpdateCurves();
    FeedSine(a, 0.1, 40 * kRate / n, n);
    // The second frame must replace the first completely in the instant curve; the analyzer below
    // only ever sees the second tone.
    a.UpdateCurves();

    CAnalyzer b;
    b.SetParameters(kRate, n, 0.0, 0.0, 1, 24000.0);
    // 40 whole cycles fit into n samples, so starting at n gives the same phase as the start at 0
    // above.
    FeedSine(b, 0.1, 40 * kRate / n, n, n);
    b.UpdateCurves();
    for (int k = 0; k < a.GetBinsCount(); ++k)
        EXPECT_EQ(Bin(a.GetInstantSpectrum(), k), Bin(b.GetInstantSpectrum(), k)) << k;
    // The first frame's peak stays in the max spectrum.
    EXPECT_GT(Bin(a.GetMaxSpectrum(), 16), -10.0);
    EXPECT_LT(Bin(a.GetInstantSpectrum(), 16), -60.0);
}

TEST(FFTAnalyzer, AttackAndReleaseSmoothPerTransform)
{
    const int n = 512;
    const int frames = 2;
    const double attack = 4096.0;
    const double release = 8192.0;
    CAnalyzer analyzer;
    analyzer.SetParameters(kRate, n, attack, release, frames, 24000.0);
    // The times are in samples and the coefficient applies once per transform, so the frame size
    // and the number of frames enter the exponent. Here it is 512 / 4096 = 0.125 for the attack, a
    // coefficient of about 0.75; the release gets 0.0625 and about 0.866.
    const double attackCoeff = std::exp(-std::log(10.0) * n / (0.5 * frames * attack));
    const double releaseCoeff = std::exp(-std::log(10.0) * n / (0.5 * frames * release));
    EXPECT_FLOAT_EQ(analyzer.GetAttackCoefficient(), static_cast<float>(attackCoeff));
    EXPECT_FLOAT_EQ(analyzer.GetReleaseCoefficient(), static_cast<float>(releaseCoeff));

    // One transform of a steady sine: s = p (1 - attackCoeff).
    const int bin = 32;
    // The second frame starts 256 samples later and is only half full after n samples, so exactly
    // one transform has been smoothed. From a power of about 0.25 and a coefficient of 0.75 the
    // result is about 0.062.
    FeedSine(analyzer, 1.0, bin * kRate / n, n);
    std::vector<float> frame(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        frame[j] = static_cast<float>(std::sin(2.0 * M_PI * bin * j / n));
    const double p = ExpectedBinPower(frame, bin);
    EXPECT_NEAR(analyzer.GetSmoothedPower(bin), p * (1.0 - attackCoeff), 1e-5);

    // Zero times follow each transform at once.
    CAnalyzer instant;
    instant.SetParameters(kRate, n, 0.0, 0.0, frames, 24000.0);
    EXPECT_EQ(instant.GetAttackCoefficient(), 0.0f);
    EXPECT_EQ(instant.GetReleaseCoefficient(), 0.0f);
}

TEST(FFTAnalyzer, ThresholdsPushBinsToTheFloor)
{
    const int n = 256;
    CAnalyzer analyzer;
    analyzer.SetParameters(kRate, n, 0.0, 0.0, 1, 24000.0);
    // Two sines of different levels.
    for (int j = 0; j < n; ++j)
        analyzer.AddSample(static_cast<float>(std::sin(2.0 * M_PI * 20 * j / n) + 0.01 * std::sin(2.0 * M_PI * 70 * j / n)));

    // The thresholds are set after the samples are in, since they act when the curves are updated
    // and not in the transform. At 1.0 only a bin as strong as the strongest one remains.
    analyzer.SetRelThreshold(1.0);
    ASSERT_TRUE(analyzer.UpdateCurves());
    int above = 0;
    for (int k = 0; k < analyzer.GetBinsCount(); ++k)
        if (Bin(analyzer.GetInstantSpectrum(), k) > -120.0)
            ++above;
    EXPECT_EQ(above, 1); // only the highest bin
    EXPECT_GT(Bin(analyzer.GetInstantSpectrum(), 20), -7.0);

    analyzer.SetRelThreshold(0.0);
    // No sample came in since the last call; the changed threshold alone is reason enough for an
    // update.
    ASSERT_TRUE(analyzer.UpdateCurves());
    // An amplitude of 0.01 is -40 dB, and with the 6 dB of the normalisation the bin stands near
    // -46 dB.
    EXPECT_GT(Bin(analyzer.GetInstantSpectrum(), 70), -50.0);
    EXPECT_GT(Bin(analyzer.GetInstantSpectrum(), 19), -120.0);

    // An absolute threshold of -30 dB (power 1e-3) drops the quiet sine.
    analyzer.SetAbsThreshold(1e-3);
    // The quiet sine's power is about 2.5e-5 and lies below the threshold, the loud one's 0.25
    // above it.
    ASSERT_TRUE(analyzer.UpdateCurves());
    EXPECT_EQ(Bin(analyzer.GetInstantSpectrum(), 70), -120.0);
    EXPECT_GT(Bin(analyzer.GetInstantSpectrum(), 20), -7.0);

    // Nothing changed: no update.
    EXPECT_FALSE(analyzer.UpdateCurves());
    // Setting the value already in force does not count as a change.
    analyzer.SetAbsThreshold(1e-3);
    EXPECT_FALSE(analyzer.UpdateCurves());
    analyzer.SetFloor(-90.0);
    EXPECT_TRUE(analyzer.UpdateCurves());
    // A bin below the threshold takes the new floor, so it rises from -120 to -90 without any new
    // sound.
    EXPECT_EQ(Bin(analyzer.GetInstantSpectrum(), 70), -90.0);
}

TEST(FFTAnalyzer, SilenceAndZeroPowerShowTheFloorNeverMinusInfinity)
{
    // The last floor corresponds to a power of 1e-400, which a double can only hold as 0. A
    // comparison of powers alone would let a zero power through to the logarithm, which gives
    // minus infinity.
    for (double floor : {-120.0, -60.0, -4000.0})
    {
        SCOPED_TRACE(floor);
        CAnalyzer analyzer;
        analyzer.SetFloor(floor);
        analyzer.SetParameters(kRate, 128, 0.0, 0.0, 2, 24000.0);
        analyzer.SetRelThreshold(0.0);
        FeedSilence(analyzer, 512);
        ASSERT_TRUE(analyzer.UpdateCurves());
        for (int k = 0; k < analyzer.GetBinsCount(); ++k)
        {
            EXPECT_EQ(Bin(analyzer.GetInstantSpectrum(), k), floor) << k;
            EXPECT_EQ(Bin(analyzer.GetMaxSpectrum(), k), floor) << k;
        }
        EXPECT_TRUE(std::isfinite(analyzer.GetInstantSpectrum().Evaluate(1000.0)));
    }
}

TEST(FFTAnalyzer, SubnormalPowersAreStoredAsZero)
{
    CAnalyzer analyzer;
    analyzer.SetParameters(kRate, 64, 0.0, 0.0, 1, 24000.0);
    // With the absolute threshold at 0, it cannot be what brings the bin down to the floor.
    analyzer.SetAbsThreshold(0.0);
    // An amplitude whose bin power lies in the subnormal range of float.
    FeedSine(analyzer, 1e-21, 8 * kRate / 64, 64);
    // The power would be about 0.25 * 1e-42; the smallest normal float is about 1.18e-38.
    const float power = analyzer.GetSmoothedPower(8);
    std::uint32_t bits;
    // The bits are checked because a processor set to treat subnormals as zero would find such a
    // value equal to 0.0f.
    std::memcpy(&bits, &power, sizeof(bits));
    EXPECT_EQ(bits, 0u);
    analyzer.UpdateCurves();
    EXPECT_EQ(Bin(analyzer.GetInstantSpectrum(), 8), -120.0);
}

TEST(FFTAnalyzer, BinsAboveNyquistStayAtTheFloor)
{
    const double rate = 22050.0;
    const int n = 256;
    CAnalyzer analyzer;
    analyzer.SetParameters(rate, n, 0.0, 0.0, 1, 22000.0);
    // At this rate 22000 Hz asks for 256 bins, but a transform of 256 real samples gives only 129,
    // up to bin 128.
    ASSERT_GT(analyzer.GetBinsCount(), n / 2 + 1);
    for (int j = 0; j < n; ++j)
        analyzer.AddSample(static_cast<float>(std::cos(M_PI * j))); // the Nyquist tone
    analyzer.UpdateCurves();
    EXPECT_GT(Bin(analyzer.GetInstantSpectrum(), n / 2), -10.0);
    for (int k = n / 2 + 1; k < analyzer.GetBinsCount(); ++k)
    {
        EXPECT_EQ(analyzer.GetSmoothedPower(k), 0.0f);
        EXPECT_EQ(Bin(analyzer.GetInstantSpectrum(), k), -120.0);
    }
}

TEST(FFTAnalyzer, MaxSpectrumFallsByThePeakDecay)
{
    const int n = 256;
    const double decay = 0.01; // dB per sample
    CAnalyzer analyzer;
    analyzer.SetParameters(kRate, n, 0.0, 0.0, 1, 24000.0);
    analyzer.SetPeakDecay(decay);
    FeedSine(analyzer, 1.0, 32 * kRate / n, n);
    analyzer.UpdateCurves();
    const double peak = Bin(analyzer.GetMaxSpectrum(), 32);

    FeedSilence(analyzer, n);
    analyzer.UpdateCurves();
    // The decay runs by samples and not by updates: 256 samples at 0.01 dB lower the peak by 2.56
    // dB.
    EXPECT_NEAR(Bin(analyzer.GetMaxSpectrum(), 32), peak - decay * n, 1e-9);
    EXPECT_EQ(Bin(analyzer.GetInstantSpectrum(), 32), -120.0);

    // Skipped samples move no frame through a transform and leave the curves
    // alone; their decay counts at the next update after a transform.
    analyzer.SkipSamples(100);
    EXPECT_FALSE(analyzer.UpdateCurves());
    // The skip left the frame at position 100, so its transform comes after 156 of these samples;
    // all 356 count for the decay, another 3.56 dB.
    FeedSilence(analyzer, n);
    analyzer.UpdateCurves();
    EXPECT_NEAR(Bin(analyzer.GetMaxSpectrum(), 32), peak - decay * n - decay * (100 + n), 1e-9);
}

TEST(FFTAnalyzer, SkipSamplesAdvancesThePositions)
{
    CAnalyzer analyzer;
    analyzer.SetParameters(kRate, 100, 0.0, 0.0, 4, 24000.0);
    // Positions 0, -25, -50, -75.
    analyzer.SkipSamples(60);
    EXPECT_EQ(analyzer.GetFramePosition(0), 60);
    EXPECT_EQ(analyzer.GetFramePosition(1), 35);
    EXPECT_EQ(analyzer.GetFramePosition(2), 10);
    EXPECT_EQ(analyzer.GetFramePosition(3), -15);
    analyzer.SkipSamples(250);
    // Positions wrap at the frame size: 60 + 250 = 310 becomes 10, and -15 + 250 = 235 becomes 35.
    EXPECT_EQ(analyzer.GetFramePosition(0), 10);
    EXPECT_EQ(analyzer.GetFramePosition(3), 35);
    // A negative count moves nothing.
    analyzer.SkipSamples(-5);
    EXPECT_EQ(analyzer.GetFramePosition(0), 10);
}

// Runs of samples give what the same samples one at a time give, bit for
// bit: frame positions, smoothed powers and both curves after every run, for
// runs that end before, on and across frame ends, for strided input, for
// frames that complete on the same sample (more frames than samples in a
// frame) and for awkward values.
TEST(FFTAnalyzer, RunsOfSamplesMatchSamplesOneAtATime)
{
    struct Case
    {
        int frameSize;
        int frames;
        double attack;
        double release;
    };
    // In the third case 16 frames share 8 samples, half a sample apart, so some of them complete
    // together.
    const Case cases[] = {{64, 3, 30.0, 400.0}, {128, 4, 0.0, 0.0}, {8, 16, 5.0, 50.0}, {32, 1, 100.0, 100.0}};
    const int runs[] = {1, 7, 64, 333, 0, 5, 1000, 2, 129};
    // These hold subnormals, both zeros and values close to float's limit, whose squares no float
    // can hold.
    const float awkward[] = {1e-39f, -0.0f, 0.0f, -1e-45f, 3e38f, -3e38f, 1e-30f};
    for (const Case& c : cases)
    {
        for (int stride = 1; stride <= 3; stride += 2)
        {
            SCOPED_TRACE(::testing::Message() << c.frameSize << " x " << c.frames << ", stride " << stride);
            CAnalyzer single;
            CAnalyzer runsOf;
            single.SetParameters(kRate, c.frameSize, c.attack, c.release, c.frames, 24000.0);
            runsOf.SetParameters(kRate, c.frameSize, c.attack, c.release, c.frames, 24000.0);
            // The signal runs on across the runs, so both analyzers see one continuous stream.
            int t = 0;
            for (int r = 0; r < 3 * static_cast<int>(sizeof(runs) / sizeof(runs[0])); ++r)
            {
                const int count = runs[r % (sizeof(runs) / sizeof(runs[0]))];
                // The gaps between strided samples hold 99, so a sample read from the wrong place
                // shows up in the powers. The extra element keeps the buffer from being empty when
                // the count is 0.
                std::vector<float> data(static_cast<size_t>(count * stride + 1), 99.0f);
                for (int i = 0; i < count; ++i, ++t)
                    data[static_cast<size_t>(i * stride)] =
                        t % 13 == 4 ? awkward[(t / 13) % 7]
                                    : static_cast<float>(0.8 * std::sin(0.37 * t) + 0.1 * std::cos(2.1 * t));
                // One at a time in the two-double lanes, the runs in the
                // wide lanes where the processor has them: the same bits.
                Tavrel::Audio::DSP::Lanes::AllowWideLanes(false);
                for (int i = 0; i < count; ++i)
                    single.AddSample(data[static_cast<size_t>(i * stride)]);
                Tavrel::Audio::DSP::Lanes::AllowWideLanes(true);
                runsOf.AddSamples(data.data(), stride, count);
                // Compared before the update below, so a change must be reported after the same
                // run by both.
                ASSERT_EQ(single.HaveCurvesChanged(), runsOf.HaveCurvesChanged()) << "run " << r;
                // Updating only after every fourth run lets several transforms and their decay
                // pile up in between.
                if (r % 4 == 3)
                {
                    ASSERT_EQ(single.UpdateCurves(), runsOf.UpdateCurves()) << "run " << r;
                }
                for (int k = 0; k < single.GetFramesCount(); ++k)
                    ASSERT_EQ(single.GetFramePosition(k), runsOf.GetFramePosition(k)) << "run " << r;
                for (int b = 0; b < single.GetBinsCount(); ++b)
                {
                    const float p0 = single.GetSmoothedPower(b);
                    const float p1 = runsOf.GetSmoothedPower(b);
                    ASSERT_EQ(0, std::memcmp(&p0, &p1, sizeof(p0))) << "run " << r << " bin " << b;
                    const double i0 = Bin(single.GetInstantSpectrum(), b);
                    const double i1 = Bin(runsOf.GetInstantSpectrum(), b);
                    ASSERT_EQ(0, std::memcmp(&i0, &i1, sizeof(i0))) << "run " << r << " bin " << b;
                    const double m0 = Bin(single.GetMaxSpectrum(), b);
                    const double m1 = Bin(runsOf.GetMaxSpectrum(), b);
                    ASSERT_EQ(0, std::memcmp(&m0, &m1, sizeof(m0))) << "run " << r << " bin " << b;
                }
            }
        }
    }
}

TEST(FFTAnalyzer, TailSize)
{
    CAnalyzer analyzer;
    analyzer.SetParameters(kRate, 1024, 0.0, 4800.0, 2, 22000.0);
    // int(0.05 * 120 * 4800) + 2 N
    EXPECT_EQ(analyzer.GetTailSize(), 28800 + 2048);
    analyzer.SetPeakDecay(0.001); // 120 / 0.001 = 120000 samples
    EXPECT_EQ(analyzer.GetTailSize(), 120000 + 2048);
    analyzer.SetPeakDecay(1e-9); // too small to count
    // 120 / 1e-9 would be 1.2e11 samples, more than a 32-bit int holds; the tail is then the one
    // given by the release.
    EXPECT_EQ(analyzer.GetTailSize(), 28800 + 2048);
}

TEST(FFTAnalyzer, ResizingRestartsAndCopiesAreIndependent)
{
    const int n = 256;
    CAnalyzer analyzer;
    analyzer.SetParameters(kRate, n, 0.0, 0.0, 1, 24000.0);
    FeedSine(analyzer, 1.0, 10 * kRate / n, n);
    analyzer.UpdateCurves();

    CAnalyzer copy(analyzer);
    // Only the copy hears silence. If the two shared their powers or curves, the original's tone
    // would vanish as well.
    FeedSilence(copy, n);
    copy.UpdateCurves();
    EXPECT_EQ(Bin(copy.GetInstantSpectrum(), 10), -120.0);
    EXPECT_GT(Bin(analyzer.GetInstantSpectrum(), 10), -10.0);

    // A new frame size clears the smoothing and restarts the max spectrum
    // from the instant one.
    analyzer.SetParameters(kRate, 2 * n, 0.0, 0.0, 1, 24000.0);
    EXPECT_EQ(analyzer.GetFrameSize(), 2 * n);
    // The powers are read before any new sample, so only the resize can have cleared them.
    for (int k = 0; k < analyzer.GetBinsCount(); ++k)
        EXPECT_EQ(analyzer.GetSmoothedPower(k), 0.0f);
    FeedSine(analyzer, 1.0, 40 * kRate / (2 * n), 2 * n);
    ASSERT_TRUE(analyzer.UpdateCurves());
    EXPECT_NEAR(Bin(analyzer.GetInstantSpectrum(), 40), -6.02, 0.05);
}

TEST(FFTAnalyzer, AddingSamplesAllocatesNothing)
{
    CAnalyzer analyzer;
    analyzer.SetParameters(kRate, 2048, 100.0, 1000.0, 4, 22000.0);
    FeedSine(analyzer, 0.5, 1000.0, 4096); // tables built
    // The first 4096 samples have filled the frames and run transforms, so the count covers steady
    // running only: adding, skipping and updating.
    Testing::CScopedAllocationCounter counter;
    FeedSine(analyzer, 0.5, 1000.0, 8192);
    analyzer.SkipSamples(3000);
    analyzer.UpdateCurves();
    const long long allocations = counter.GetCount();
    EXPECT_EQ(allocations, 0);
}

TEST(FFTAnalyzerCurves, StoredCurveIsRecreatedByItsClassId)
{
    CAnalyzer analyzer;
    analyzer.SetParameters(kRate, 256, 0.0, 0.0, 1, 22000.0);
    FeedSine(analyzer, 0.8, 3000.0, 256);
    analyzer.UpdateCurves();
    const IFunction& curve = analyzer.GetInstantSpectrum();
    EXPECT_STREQ(curve.GetTypeId(), kCurveId);

    CXmlDataObject written("Spectrum", kXmlModeAttributes);
    ASSERT_TRUE(written.WriteObject("curve", CTypeSerializer(&curve)));
    char* text = nullptr;
    written.PrintToString(text);
    const std::string xml = text;
    // The text comes back as an array this test owns; it is copied into a string first and then
    // released.
    delete[] text;
    CXmlDataObject read("Spectrum", kXmlModeAttributes);
    ASSERT_TRUE(read.LoadFromString(xml.c_str(), xml.size()));
    IFunction* created = nullptr;
    TRuntimeDeSerializer<IFunction> reader(&created);
    ASSERT_TRUE(read.ReadObject("curve", reader));
    // The reader leaves a newly created object in the pointer, and this test takes over its
    // ownership.
    std::unique_ptr<IFunction> owned(created);
    ASSERT_NE(owned, nullptr);
    // Exact equality means the doubles must survive the way through text unharmed. The first and
    // last points lie outside the table and check that its range came back too.
    for (double f : {-5.0, 0.0, 100.0, 2999.0, 3000.0, 12345.0, 22000.0, 1e6})
        EXPECT_EQ(owned->Evaluate(f), curve.Evaluate(f)) << f;

    // A stored count that does not match the stored values is refused and
    // leaves the curve as it was.
    std::unique_ptr<IFunction> target(static_cast<IFunction*>(Runtime::CreateObject(kCurveId, kIFunctionId)));
    ASSERT_NE(target, nullptr);
    CXmlDataObject forged("Spectrum", kXmlModeAttributes);
    // Writes a table that claims a thousand million values but holds two. Each write is done
    // before its result is combined with the others, so a failed one does not suppress those after
    // it.
    struct CForgedTable : public ISerialize
    {
        bool Serialize(IWriteDataStream& stream) const override
        {
            const double values[2] = {1.0, 2.0};
            bool ok = stream.WriteDouble("min", 0.0);
            ok = stream.WriteDouble("max", 10.0) && ok;
            ok = stream.WriteInt32("valuesCount", 1000000000) && ok;
            return stream.WriteData("values", values, sizeof(values)) && ok;
        }
    } table;
    ASSERT_TRUE(forged.WriteObject("table", table));
    EXPECT_FALSE(target->DeSerialize(forged));
    // A fresh curve gives 0 here. Had the forged range of 0 to 10 and its values 1 and 2 been
    // taken over, the result at 5 would lie between 1 and 2.
    EXPECT_EQ(target->Evaluate(5.0), 0.0);
}

} // namespace
