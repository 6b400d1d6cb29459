/*
 * Checks a low shelf and a high shelf filter against an independent double precision design,
 * CookbookShelf, which yields expected coefficients, responses and, through a plain recursion,
 * expected samples. Tests build a shelf, initialise it with a sample rate, set frequency and gain
 * in that order, and then read coefficients, published curves or processed blocks. Ramped blocks
 * take their variations from a CRamps object started at the values the shelf already holds. The
 * templated helpers compare two shelves of the same class, one driven by ramps and one settled, so
 * they need no outside reference.
 */
#include "audio/filters/ShelfFilters.h"
#include "audio/filters/tests/support/FilterMeasures.h"
#include "audio/filters/tests/support/FilterTestDriving.h"

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/PropertiesVariations.h"
#include "foundation/tests/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <random>
#include <typeinfo>
#include <vector>

using Tavrel::Audio::DSP::CAudioInitSettings;
using Tavrel::Audio::DSP::CAudioStreams;
using Tavrel::Audio::DSP::CFilterProperties;
using Tavrel::Audio::DSP::CFilterPropertiesVariations;
using Tavrel::Audio::DSP::CProcessingBlock;
using Tavrel::Audio::DSP::IConstFilterPropertiesVariations;
using Tavrel::Audio::DSP::IFilter;
using Tavrel::Audio::DSP::Filters::CBiquadFilter;
using Tavrel::Audio::DSP::Filters::CBiquadSection;
using Tavrel::Audio::DSP::Filters::CHighShelfFilter;
using Tavrel::Audio::DSP::Filters::CLowShelfFilter;

namespace {

const double kPi = 3.141592653589793;

using namespace FilterTesting;

// The shelving equalisers of the Audio EQ Cookbook with shelf slope S = 1,
// normalised by a0 and with the feedback signs folded in.
CCoefficients CookbookShelf(bool high, double sampleRate, double frequency, double gaindB)
{
    // Dividing by 40 makes A the square root of the shelf's amplitude gain, so A squared is the
    // gain itself: 12 dB gives A = 1.995 and a shelf of 3.98. At zero frequency the low shelf's
    // numerator sums to 4 A^2 (1 - c) and its denominator to 4 (1 - c), which leaves A^2.
    const double A = std::pow(10.0, gaindB / 40.0);
    const double w0 = 2.0 * kPi * frequency / sampleRate;
    const double S = 1.0;
    // With S = 1 the term in A drops out and alpha is sin(w0) / sqrt(2), independent of the gain.
    const double alpha = std::sin(w0) / 2.0 * std::sqrt((A + 1.0 / A) * (1.0 / S - 1.0) + 2.0);
    const double c = std::cos(w0);
    const double r = 2.0 * std::sqrt(A) * alpha;
    double b0, b1, b2, a0, a1, a2;
    if (!high)
    {
        b0 = A * ((A + 1.0) - (A - 1.0) * c + r);
        b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
        b2 = A * ((A + 1.0) - (A - 1.0) * c - r);
        a0 = (A + 1.0) + (A - 1.0) * c + r;
        a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
        a2 = (A + 1.0) + (A - 1.0) * c - r;
    }
    else
    {
        // The high shelf is the low shelf mirrored in frequency: c changes sign throughout, and b1
        // and a1 are negated as well. An edit to one branch therefore needs its mirror image in
        // the other.
        b0 = A * ((A + 1.0) + (A - 1.0) * c + r);
        b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
        b2 = A * ((A + 1.0) + (A - 1.0) * c - r);
        a0 = (A + 1.0) - (A - 1.0) * c + r;
        a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
        a2 = (A + 1.0) - (A - 1.0) * c - r;
    }
    // Negating a1 and a2 lets the recursion add all five products, as
    // GainRampMovesLinearlyInDecibels does. Code that expects the textbook signs must negate them
    // back.
    return {b0 / a0, b1 / a0, b2 / a0, -a1 / a0, -a2 / a0};
}

// Both shelves behind one interface, so every test runs for each.
std::unique_ptr<CBiquadFilter> MakeShelf(bool high, int channels)
{
    if (high)
        return std::unique_ptr<CBiquadFilter>(new CHighShelfFilter(channels));
    return std::unique_ptr<CBiquadFilter>(new CLowShelfFilter(channels));
}

const char* ShelfName(bool high) { return high ? "high shelf" : "low shelf"; }

} // namespace

// Compares designs over a grid of rates, frequencies and gains. The highest frequency, 22000 Hz,
// stays below half of the lowest rate, 22050 Hz, so the reference can do without a frequency clamp
// here.
TEST(ShelfFiltersTest, CoefficientsFollowTheCookbook)
{
    const double rates[] = {44100.0, 48000.0, 96000.0};
    const double frequencies[] = {10.0, 45.0, 500.0, 1000.0, 3333.0, 12000.0, 20000.0, 22000.0};
    const double gains[] = {-40.0, -18.0, -1.0, 0.0, 0.5, 6.0, 24.0, 40.0};
    for (bool high : {false, true})
        for (double rate : rates)
        {
            // One filter serves the whole grid at a given rate, so a design that kept something
            // from the previous parameters would show up as a mismatch.
            std::unique_ptr<CBiquadFilter> filter = MakeShelf(high, 2);
            InitFilter(*filter, rate);
            for (double frequency : frequencies)
                for (double gain : gains)
                {
                    SCOPED_TRACE(::testing::Message() << ShelfName(high) << ", " << rate << " Hz rate, " << frequency
                                                      << " Hz, " << gain << " dB");
                    SetParams(*filter, {frequency, gain});
                    ExpectCoefficientsNear(Coefficients(*filter), CookbookShelf(high, rate, frequency, gain), 1e-12);
                }
        }
}

TEST(ShelfFiltersTest, ZeroGainIsAFlatUnityResponse)
{
    for (bool high : {false, true})
    {
        SCOPED_TRACE(ShelfName(high));
        std::unique_ptr<CBiquadFilter> filter = MakeShelf(high, 1);
        InitFilter(*filter, 48000.0);
        SetParams(*filter, {750.0, 0.0});
        // At 0 dB A is 1, so b0 and a0 are both 2 + r, b1 and a1 both -4c, and b2 and a2 both 2 -
        // r. Numerator and denominator then cancel at every frequency, whatever the corner. The
        // comparisons are exact, because even a rounding difference would leave the response
        // slightly off unity.
        const CCoefficients c = Coefficients(*filter);
        EXPECT_EQ(c.b0, 1.0);
        EXPECT_EQ(c.a1, -c.b1);
        EXPECT_EQ(c.a2, -c.b2);
    }
}

TEST(ShelfFiltersTest, MagnitudeIsHalfTheShelfGainAtTheFrequencyAndTheGainOnTheShelf)
{
    struct Case
    {
        double rate;
        double frequency; // a whole number of samples per period
        double gain;
    };
    // The periods come to 48, 48, 100, 10 and 16 samples. Boosts and cuts are both present, up to
    // the 40 dB limits of the gain parameter.
    const Case cases[] = {{48000.0, 1000.0, 12.0}, {48000.0, 1000.0, -12.0}, {44100.0, 441.0, 40.0},
                          {44100.0, 4410.0, -40.0}, {96000.0, 6000.0, 6.0}};
    for (bool high : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << ShelfName(high) << ", " << c.rate << " Hz rate, " << c.frequency
                                              << " Hz, " << c.gain << " dB");
            std::unique_ptr<CBiquadFilter> filter = MakeShelf(high, 1);
            InitFilter(*filter, c.rate);
            SetParams(*filter, {c.frequency, c.gain});
            // A quarter of a second of signal; the measurement is given samples / 2, so that the
            // filter's start-up transient does not have to count.
            const int samples = static_cast<int>(c.rate) / 4;
            CBuffers buffers(1, samples);
            for (int n = 0; n < samples; ++n)
                buffers.in[0][n] = static_cast<float>(0.5 * std::sin(2.0 * kPi * c.frequency * n / c.rate));
            filter->Process(buffers.Block(samples));
            // Dividing by the input amplitude of 0.5 turns the measured amplitude into a gain.
            const double measured = MeasureAmplitude(buffers.out[0], samples / 2, c.frequency, c.rate) / 0.5;
            // Half the gain in decibels is the square root in amplitude, hence 40 instead of 20:
            // for 12 dB the tone must come out 1.995 times as large, which is 6 dB.
            EXPECT_NEAR(measured / std::pow(10.0, c.gain / 40.0), 1.0, 1e-4);

            // On the shelf the curve tends to the full gain, off it to 1.
            filter->UpdateOutputData();
            const auto& magnitude = filter->GetOutputCurves().GetValue(0);
            const double shelf = std::pow(10.0, c.gain / 20.0);
            // The low shelf lifts the bottom of the spectrum and the high shelf the top, so 1 Hz
            // and half the sample rate swap roles between the two.
            const double far = high ? 1.0 : c.rate / 2.0;
            const double near = high ? c.rate / 2.0 : 1.0;
            // The ends of the spectrum show the plateaus only when the corner lies well inside it.
            // For 4410 Hz at 44100 Hz, three times the corner is 13230, below 22050, so that case
            // is checked.
            if (c.frequency / 100.0 >= 1.0 && c.frequency * 3.0 < c.rate / 2.0)
            {
                EXPECT_NEAR(magnitude.Evaluate(near) / shelf, 1.0, 2e-2);
                EXPECT_NEAR(magnitude.Evaluate(far), 1.0, 2e-2);
            }
        }
}

// Three curves are published, in this order: magnitude, magnitude in decibels, and phase lag in
// turns. The reference response is computed from CookbookShelf, not from the filter's own
// coefficients.
TEST(ShelfFiltersTest, PublishedCurvesAreTheSectionsResponse)
{
    const double rate = 48000.0;
    for (bool high : {false, true})
    {
        std::unique_ptr<CBiquadFilter> filter = MakeShelf(high, 2);
        InitFilter(*filter, rate);
        SetParams(*filter, {1800.0, 9.5});
        filter->UpdateOutputData();
        const auto& curves = filter->GetOutputCurves();
        // Stops the test here if a curve is missing, since the loop below reads indices 0 to 2.
        ASSERT_EQ(curves.GetCount(), 3);
        const CCoefficients c = CookbookShelf(high, rate, 1800.0, 9.5);
        // Multiplying by 1.09 spaces the points evenly on a logarithmic scale, about eighty
        // between 20 Hz and 22 kHz.
        for (double f = 20.0; f <= 22000.0; f *= 1.09)
        {
            SCOPED_TRACE(::testing::Message() << ShelfName(high) << ", " << f << " Hz");
            const std::complex<double> h = Response(c, f, rate);
            EXPECT_NEAR(curves.GetValue(0).Evaluate(f), std::abs(h), 1e-9);
            EXPECT_NEAR(curves.GetValue(1).Evaluate(f), 20.0 * std::log10(std::abs(h)), 1e-8);
            // The curve holds minus the phase over 2 pi, so adding the phase in turns should leave
            // a whole number. Taking off the nearest integer then accepts a curve that is
            // unwrapped or wrapped at another place.
            const double difference = curves.GetValue(2).Evaluate(f) + std::arg(h) / (2.0 * kPi);
            EXPECT_NEAR(difference - std::round(difference), 0.0, 1e-9);
        }
    }
}

// At half the sample rate sin(w0) is 0, so r vanishes, a2 equals a0 and the poles reach the unit
// circle. The filter has to hold the frequency below that point, and the cases sit on both sides
// of the limit.
TEST(ShelfFiltersTest, ExtremeFrequenciesStayFiniteAndStable)
{
    struct Case
    {
        double rate;
        double frequency;
        bool clamped;
    };
    // 22000 / 44100 is about 0.4989 and must be designed as given, while 22050 / 44100 is 0.5 and
    // must be clamped. At 32000 and 8000 Hz a frequency of 22000 lies beyond half the rate
    // altogether.
    const Case cases[] = {{44100.0, 10.0, false},   {44100.0, 22000.0, false}, {44100.0, 22050.0, true},
                          {32000.0, 22000.0, true}, {8000.0, 22000.0, true},   {192000.0, 10.0, false}};
    for (bool high : {false, true})
        for (const Case& c : cases)
            for (double gain : {-40.0, 40.0})
            {
                SCOPED_TRACE(::testing::Message() << ShelfName(high) << ", " << c.rate << " Hz rate, " << c.frequency
                                                  << " Hz, " << gain << " dB");
                std::unique_ptr<CBiquadFilter> filter = MakeShelf(high, 1);
                InitFilter(*filter, c.rate);
                SetParams(*filter, {c.frequency, gain});
                const CCoefficients coefficients = Coefficients(*filter);
                EXPECT_TRUE(std::isfinite(coefficients.b0) && std::isfinite(coefficients.b1) &&
                            std::isfinite(coefficients.b2));
                EXPECT_TRUE(IsStable(coefficients));
                // A clamped design must equal the cookbook's at the limit frequency, which scales
                // with the sample rate. Being merely stable is not enough.
                const double design = c.clamped ? c.rate * CBiquadFilter::kMaxNormalisedFrequency : c.frequency;
                ExpectCoefficientsNear(coefficients, CookbookShelf(high, c.rate, design, gain), 1e-9);

                const int samples = 4096;
                CBuffers buffers(1, samples);
                // The fixed seed is set anew for each case, so a failure can be repeated and all
                // cases hear the same noise.
                std::mt19937 random(13);
                std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
                for (int block = 0; block < 8; ++block)
                {
                    for (float& x : buffers.in[0])
                        x = noise(random);
                    filter->Process(buffers.Block(samples));
                }
                // Checked once, after eight blocks: in a recursive filter a NaN or a growing
                // oscillation carries on into later output. The bound leaves room above the full
                // 40 dB boost, which multiplies by 100.
                for (float y : buffers.out[0])
                    ASSERT_TRUE(std::isfinite(y) && std::fabs(y) < 1.0e4f);
            }
}

// The expected output comes from a recursion whose coefficients are designed afresh for every
// sample, with the gain interpolated in decibels rather than in amplitude or in the coefficients.
TEST(ShelfFiltersTest, GainRampMovesLinearlyInDecibels)
{
    const double rate = 44100.0;
    const int samples = 200;
    for (bool high : {false, true})
    {
        SCOPED_TRACE(ShelfName(high));
        std::unique_ptr<CBiquadFilter> filter = MakeShelf(high, 1);
        InitFilter(*filter, rate);
        SetParams(*filter, {400.0, -6.0});
        // The ramp's starting point repeats the values just set, so the first block begins where
        // the filter already stands.
        CRamps ramps(*filter, {400.0, -6.0});
        CBuffers buffers(1, samples);
        std::mt19937 random(19);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        for (float& x : buffers.in[0])
            x = noise(random);
        filter->Process(buffers.Block(samples, ramps.Next({400.0, 18.0}, samples)));

        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (int n = 0; n < samples; ++n)
        {
            // The step is 24 / 200 = 0.12 dB. Sample 0 still has the start value of -6 dB, sample
            // 100 has 6 dB and the last sample 17.88 dB.
            const CCoefficients c = CookbookShelf(high, rate, 400.0, -6.0 + n * (24.0 / samples));
            const double x = buffers.in[0][n];
            // All terms are added since the feedback signs are already folded in. The history is
            // shifted only after y is known, older value first, or x1 and y1 would be lost.
            const double y = c.b0 * x + c.b1 * x1 + c.b2 * x2 + c.a1 * y1 + c.a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            ASSERT_NEAR(buffers.out[0][n], y, 1e-5) << "sample " << n;
        }
        // No sample of the block uses 18 dB itself, yet the filter must stand exactly on that end
        // value when the block is done.
        ExpectCoefficientsNear(Coefficients(*filter), CookbookShelf(high, rate, 400.0, 18.0), 1e-12);
    }
}

// The design a ramp makes for each sample (the frame loop's hooks: set 0
// advanced, then UpdateCoefficients) stays within a few units in the last
// place of the settled design of the same set 0, for frequency and gain
// sweeps up and down, fast and slow.
template <class TShelf>
void ExpectRampDesignsNearSettledDesigns()
{
    // The sweeps are straight lines from the first pair of values to the second, spread over the
    // given number of samples.
    struct Case
    {
        double fromHz, fromdB, toHz, todB;
        int samples;
    };
    // The first sweep moves about 39 Hz per sample, the second falls by about 2.9 Hz, and the last
    // creeps by less than a ten-thousandth of a hertz, where rounding could pile up over 4096
    // steps.
    for (const Case& c : {Case{20.0, -12.0, 20000.0, 12.0, 512}, Case{12000.0, 18.0, 60.0, -18.0, 4096},
                          Case{800.0, 3.0, 800.3, 3.2, 4096}})
    {
        TShelf ramped(1);
        TShelf exact(1);
        // Both shelves start from the same settled state, so a distance measured later comes from
        // the way the ramp designs its coefficients.
        for (TShelf* filter : {&ramped, &exact})
        {
            InitFilter(*filter, 48000.0);
            SetParams(*filter, {c.fromHz, c.fromdB});
        }
        const double worst = LargestRampDesignDistance(
            ramped, exact, {(c.toHz - c.fromHz) / c.samples, (c.todB - c.fromdB) / c.samples}, c.samples);
        EXPECT_LT(worst, 4e-14) << c.fromHz << " to " << c.toHz;
    }
}

TEST(ShelfFiltersTest, RampDesignsStayWithinAFewUnitsOfSettledDesigns)
{
    ExpectRampDesignsNearSettledDesigns<CLowShelfFilter>();
    ExpectRampDesignsNearSettledDesigns<CHighShelfFilter>();
}

// Ramps of both parameters, of first and second order, up and down, near
// the ends of the frequency range (and across the clamps) and at the
// extreme gains: in either lane width each sample's design stays within a
// few units in the last place of the settled design of the same values.
template <class TShelf>
void ExpectEveryRampNearSettledDesigns()
{
    // Each vector holds frequency first and gain second, matching the order in which SetParams
    // takes them.
    struct Case
    {
        std::vector<double> start;  // Frequency, Gain
        std::vector<double> step;   // per sample
        std::vector<double> step2;  // per sample and sample
    };
    // The third case starts at half the sample rate and falls by 2 Hz per sample, so it leaves the
    // clamp during the ramp. The fourth starts at 2 Hz, below the parameter's minimum of 10 Hz,
    // with no first-order step, so it moves by the second-order term alone.
    const Case cases[] = {
        {{10.0, -40.0}, {0.01, 0.02}, {0.0, 0.0}},
        {{21900.0, 40.0}, {0.5, -0.01}, {0.001, 0.0}},
        {{22050.0, 12.0}, {-2.0, 0.0}, {0.0, 0.0}},
        {{2.0, -3.0}, {0.0, 0.0}, {1e-4, 1e-5}},
        {{1000.0, 24.0}, {3.0, -0.05}, {-0.01, 1e-4}},
    };
    for (bool wide : {true, false})
        for (const Case& c : cases)
        {
            TShelf ramped(2);
            TShelf exact(2);
            InitFilter(ramped, 44100.0);
            InitFilter(exact, 44100.0);
            SetParams(ramped, c.start);
            SetParams(exact, c.start);
            // 203 is odd, so no even lane width divides it and a remainder is left at the end of
            // the ramp.
            const double worst = LargestRelativeRampDesignDistance(ramped, exact, c.step, c.step2, 203, wide);
            EXPECT_LT(worst, 4e-14) << typeid(TShelf).name() << " " << c.start[0] << " Hz, wide " << wide;
        }
}

TEST(ShelfFiltersTest, RampDesignsOfEveryParameterStayNearSettledDesigns)
{
    ExpectEveryRampNearSettledDesigns<CLowShelfFilter>();
    ExpectEveryRampNearSettledDesigns<CHighShelfFilter>();
}

// Ramped blocks design their start and end values with the series sines;
// settled values given outside ramps still get the library's design, bit
// for bit what a shelf that never ramped designs for them.
template <class TShelf>
void ExpectSettledDesignsAfterRampsAsWithoutRamps()
{
    TShelf ramped(2);
    TShelf fresh(2);
    InitFilter(ramped, 44100.0);
    InitFilter(fresh, 44100.0);
    SetParams(ramped, {500.0, 0.0});
    CRamps ramps(ramped, {500.0, 0.0});
    CBuffers buffers(2, 16);
    // The end values climb to 500 + 300 * 5 = 2000 Hz and 3 * 4 = 12 dB in the last block, which
    // are the values given to the fresh shelf below.
    for (int block = 0; block < 5; ++block)
        ramped.Process(buffers.Block(16, ramps.Next({500.0 + 300.0 * (block + 1), 3.0 * block}, 16)));
    const CCoefficients endOfRamp = Coefficients(ramped);
    SetParams(fresh, {2000.0, 12.0});
    // Only close, not equal: the end of a ramp is designed with the series sines, the fresh
    // shelf's values with the library's.
    ExpectCoefficientsNear(endOfRamp, Coefficients(fresh), 1e-15);
    for (const std::vector<double>& values : {std::vector<double>{2500.0, -7.5}, std::vector<double>{21000.0, 40.0}})
    {
        SetParams(ramped, values);
        SetParams(fresh, values);
        const CCoefficients a = Coefficients(ramped);
        const CCoefficients b = Coefficients(fresh);
        // Comparing bytes is stricter than comparing values, as it also tells 0.0 from -0.0. Any
        // trace of the ramp's design path would show.
        EXPECT_EQ(0, std::memcmp(&a, &b, sizeof(a))) << typeid(TShelf).name() << " " << values[0] << " Hz";
    }
}

TEST(ShelfFiltersTest, SettledValuesAfterRampsGetTheDesignOfAShelfThatNeverRamped)
{
    ExpectSettledDesignsAfterRampsAsWithoutRamps<CLowShelfFilter>();
    ExpectSettledDesignsAfterRampsAsWithoutRamps<CHighShelfFilter>();
}

// A clone has to take over the signal history as well as the parameters. The source therefore
// processes noise under a ramp before it is copied, and both then receive identical input.
TEST(ShelfFiltersTest, CloneContinuesExactlyWhereItsSourceStands)
{
    const int samples = 256;
    for (bool high : {false, true})
    {
        SCOPED_TRACE(ShelfName(high));
        std::unique_ptr<CBiquadFilter> filter = MakeShelf(high, 2);
        InitFilter(*filter, 48000.0);
        SetParams(*filter, {250.0, 12.0});
        CRamps ramps(*filter, {250.0, 12.0});
        CBuffers buffers(2, samples);
        std::mt19937 random(29);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        for (auto& channel : buffers.in)
            for (float& x : channel)
                x = noise(random);
        filter->Process(buffers.Block(samples, ramps.Next({300.0, 6.0}, samples)));

        std::unique_ptr<IFilter> copy(filter->Clone());
        // Compares the dynamic types, so a clone that came back as a base class or as the other
        // shelf fails before any sound is compared.
        ASSERT_EQ(typeid(*copy), typeid(*filter));
        // The clone gets its own ramp source, started at 300 Hz and 6 dB, where the source's ramp
        // has just ended.
        CRamps copyRamps(*copy, {300.0, 6.0});
        CBuffers copyBuffers(2, samples);
        for (int block = 0; block < 4; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < samples; ++n)
                    buffers.in[c][n] = copyBuffers.in[c][n] = noise(random);
            // Block 0 ends at 300 Hz and 6 dB, so it holds still; the last block ends at 1800 Hz
            // and -6 dB.
            const std::vector<double> end = {300.0 + 500.0 * block, 6.0 - 4.0 * block};
            filter->Process(buffers.Block(samples, ramps.Next(end, samples)));
            copy->Process(copyBuffers.Block(samples, copyRamps.Next(end, samples)));
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ(0, std::memcmp(buffers.out[c].data(), copyBuffers.out[c].data(), samples * sizeof(float)))
                    << "block " << block << ", channel " << c;
        }
    }
}

TEST(ShelfFiltersTest, ProcessingAllocatesNothingAfterInit)
{
    const int samples = 64;
    for (bool high : {false, true})
    {
        SCOPED_TRACE(ShelfName(high));
        std::unique_ptr<CBiquadFilter> filter = MakeShelf(high, 2);
        InitFilter(*filter, 44100.0);
        SetParams(*filter, {500.0, 0.0});
        CRamps ramps(*filter, {500.0, 0.0});
        CBuffers buffers(2, samples);
        std::mt19937 random(31);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        long long allocations = 0;
        // Frequency repeats after 40 blocks and gain after 21, so their pairings keep changing.
        // Every fourth block carries no variations, which mixes settled processing with ramped.
        for (int block = 0; block < 3000; ++block)
        {
            for (auto& channel : buffers.in)
                for (float& x : channel)
                    x = noise(random);
            const std::vector<double> end = {500.0 + 20.0 * (block % 40), (block % 21) - 10.0};
            const IConstFilterPropertiesVariations* variations = (block % 4 == 0) ? nullptr : ramps.Next(end, samples);
            // Created after the noise, the end vector and the ramp are ready, so that only Process
            // and UpdateOutputData are counted.
            Tavrel::Testing::CScopedAllocationCounter counter;
            filter->Process(buffers.Block(samples, variations));
            filter->UpdateOutputData();
            allocations += counter.GetCount();
        }
        EXPECT_EQ(allocations, 0);
    }
}

TEST(ShelfFiltersTest, DescriptionsAndProductInfo)
{
    CLowShelfFilter low(2);
    CHighShelfFilter high(2);
    // The casts give both list elements one type; pointers to two different classes would not form
    // a list that the loop can walk.
    for (CBiquadFilter* filter : {static_cast<CBiquadFilter*>(&low), static_cast<CBiquadFilter*>(&high)})
    {
        const auto& params = filter->GetInputParamInfos();
        ASSERT_EQ(params.GetCount(), 2);
        EXPECT_STREQ(params.GetItem(0).GetName(), "Frequency");
        EXPECT_STREQ(params.GetItem(0).GetUnit(), "Hz");
        EXPECT_EQ(params.GetItem(0).GetMin(), 10.0);
        // This range is independent of the sample rate, so at 32000 Hz it reaches past the 16000
        // Hz limit, which is what the clamped cases of the stability test cover.
        EXPECT_EQ(params.GetItem(0).GetMax(), 22000.0);
        EXPECT_EQ(params.GetItem(0).GetDefault(), 500.0);
        EXPECT_STREQ(params.GetItem(1).GetName(), "Gain");
        EXPECT_STREQ(params.GetItem(1).GetUnit(), "dB");
        EXPECT_EQ(params.GetItem(1).GetMin(), -40.0);
        EXPECT_EQ(params.GetItem(1).GetMax(), 40.0);
        EXPECT_EQ(params.GetItem(1).GetDefault(), 0.0);
        EXPECT_EQ(filter->GetOutputCurveInfos().GetCount(), 3);
        EXPECT_STREQ(filter->GetProductInfo().GetVendor(), "Orvane Audio");
        EXPECT_STREQ(filter->GetProductInfo().GetVersion(), "1.0");
        EXPECT_EQ(filter->GetProductInfo().GetCategory(), 13);
    }
    EXPECT_STREQ(low.GetProductInfo().GetName(), "Low Shelf Filter");
    EXPECT_STREQ(high.GetProductInfo().GetName(), "High Shelf Filter");
}

// Calls the ramp hooks with set indices and value counts that do not fit and expects the stored
// sets to stay as they were.
TEST(ShelfFiltersTest, HooksNeverReachPastTheParameterSets)
{
    CLowShelfFilter filter(1);
    InitFilter(filter, 48000.0);
    SetParams(filter, {1000.0, 6.0});
    // Held by value: a reference would follow the filter and compare the sets with themselves.
    const CLowShelfFilter::CParameterSets before = filter.GetParameterSets();
    Tavrel::Audio::DSP::CParamsValues values(2);
    // 5 Hz differs from the 1000 Hz in use, so a value that slipped into a set would change w0.
    values.SetValue(0, 5.0);
    Tavrel::Audio::DSP::CParamsValues shortValues(1);
    filter.ReadParams(values, 3);
    filter.ReadParams(values, -1);
    // The index is valid here, but the vector holds one value where a shelf has two parameters, so
    // nothing may be taken from it.
    filter.ReadParams(shortValues, 1);
    filter.AdvanceRamp(2);
    filter.AdvanceRamp(-1);
    for (int k = 0; k < CLowShelfFilter::CParameterSets::kCount; ++k)
    {
        EXPECT_EQ(filter.GetParameterSets()[k].w0, before[k].w0) << "set " << k;
        EXPECT_EQ(filter.GetParameterSets()[k].s, before[k].s) << "set " << k;
    }
    CHighShelfFilter fresh(1);
    // Starts at 1 because set 0 holds the design values; the sets above it must begin with w0 at 0
    // and s at 1.
    for (int k = 1; k < CHighShelfFilter::CParameterSets::kCount; ++k)
    {
        EXPECT_EQ(fresh.GetParameterSets()[k].w0, 0.0);
        EXPECT_EQ(fresh.GetParameterSets()[k].s, 1.0);
    }
}
