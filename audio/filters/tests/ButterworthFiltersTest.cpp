#include "audio/filters/ButterworthFilters.h"
#include "audio/filters/tests/support/FilterMeasures.h"
#include "audio/filters/tests/support/FilterTestDriving.h"

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/LaneWidth.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/PropertiesVariations.h"
#include "foundation/tests/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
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
using Tavrel::Audio::DSP::Filters::CButterworthFilter;
using Tavrel::Audio::DSP::Filters::CButterworthHighPassFilter;
using Tavrel::Audio::DSP::Filters::CButterworthLowPassFilter;

namespace {

using FilterTesting::Bits;
using FilterTesting::InitSettings;
using FilterTesting::SetParams;
using FilterTesting::Text;

const double kPi = 3.141592653589793;

typedef CButterworthFilter::CCascade CCascade;

CButterworthFilter::CSettings Settings(int channels, int maxOrder = 20)
{
    CButterworthFilter::CSettings settings;
    settings.channelsCount = channels;
    settings.maxOrder = maxOrder;
    return settings;
}

std::unique_ptr<CButterworthFilter> MakeFilter(bool highPass, int channels, int maxOrder = 20)
{
    if (highPass)
        return std::unique_ptr<CButterworthFilter>(new CButterworthHighPassFilter(Settings(channels, maxOrder)));
    return std::unique_ptr<CButterworthFilter>(new CButterworthLowPassFilter(Settings(channels, maxOrder)));
}

// H(e^jw) of the cascade's integer structure, from its coefficients:
// every section (b0 + b1 z^-1 + b2 z^-2) / (1 - c3 z^-1 - c4 z^-2) and, for
// an odd order, (d0 + d1 z^-1) / (1 - d2 z^-1). Evaluated in extended
// precision: near z = 1 the polynomials cancel to a few millionths, and the
// evaluation must not add more error than the coefficients carry.
std::complex<double> CascadeResponse(const CCascade& cascade, double w)
{
    typedef long double R;
    const std::complex<R> z1 = std::polar(R(1), -R(w));
    const std::complex<R> z2 = z1 * z1;
    std::complex<R> h = 1.0L;
    const auto& sections = cascade.GetSections();
    for (int k = 0; k < sections.GetSize(); ++k)
    {
        const auto& c = sections[k];
        h *= (R(c.c0) + R(c.c1) * z1 + R(c.c2) * z2) / (R(1) - R(c.c3) * z1 - R(c.c4) * z2);
    }
    if (cascade.IsOdd())
    {
        const auto& d = cascade.GetFirstOrderCoefficients();
        h *= (R(d.d0) + R(d.d1) * z1) / (R(1) - R(d.d2) * z1);
    }
    return std::complex<double>(static_cast<double>(h.real()), static_cast<double>(h.imag()));
}

// The pre-warped Butterworth magnitude in dB: 1 / sqrt (1 + r^(2N)) with
// r = tan (pi f / fs) / tan (pi fc / fs) for the low-pass, 1 / r for the
// high-pass.
double AnalyticdB(bool highPass, int order, double f, double fc, double fs)
{
    double r = std::tan(kPi * f / fs) / std::tan(kPi * fc / fs);
    if (highPass)
        r = 1.0 / r;
    // 10 log10 (1 + r^2N), written so that large ratios do not overflow.
    const double logR2N = 2.0 * order * std::log10(r);
    const double tenLog = logR2N > 30.0 ? logR2N + std::log10(1.0 + std::pow(10.0, -logR2N))
                                        : std::log10(1.0 + std::pow(10.0, logR2N));
    return -10.0 * tenLog;
}

using FilterTesting::Amplitude;
using FilterTesting::CBlockDriver;
using FilterTesting::CStreams;

} // namespace

TEST(ButterworthFiltersTest, DescribesParametersCurvesAndProducts)
{
    const CButterworthHighPassFilter highPass(Settings(2));
    const CButterworthLowPassFilter lowPass(Settings(2));

    const auto& params = highPass.GetInputParamInfos();
    ASSERT_EQ(params.GetCount(), 2);
    const auto& frequency = params.GetItem(0);
    EXPECT_STREQ(frequency.GetName(), "Frequency");
    EXPECT_STREQ(frequency.GetUnit(), "Hz");
    EXPECT_STREQ(frequency.GetComment(), "");
    EXPECT_EQ(frequency.GetType(), Tavrel::DataModel::Objects::kParamTypeReal);
    EXPECT_EQ(frequency.GetMin(), 20.0);
    EXPECT_EQ(frequency.GetMax(), 22000.0);
    EXPECT_EQ(frequency.GetDefault(), 20.0);
    EXPECT_EQ(lowPass.GetInputParamInfos().GetItem(0).GetDefault(), 22000.0);
    EXPECT_NEAR(frequency.GetPositionMapper().ValueToPosition(std::sqrt(20.0 * 22000.0)), 0.5, 1e-12);

    const auto& slope = params.GetItem(1);
    EXPECT_STREQ(slope.GetName(), "Slope");
    EXPECT_STREQ(slope.GetUnit(), "dB/oct");
    EXPECT_EQ(slope.GetType(), Tavrel::DataModel::Objects::kParamTypeInteger);
    EXPECT_EQ(slope.GetMin(), 0.0);
    EXPECT_EQ(slope.GetMax(), 20.0);
    EXPECT_EQ(slope.GetDefault(), 0.0);
    // 21 items, 0 to 120 in steps of 6.
    EXPECT_EQ(Text(slope, 0.0), "0");
    EXPECT_EQ(Text(slope, 1.0), "6");
    EXPECT_EQ(Text(slope, 20.0), "120");
    EXPECT_EQ(Text(slope, 21.0), "Out Of Bounds");
    const CButterworthLowPassFilter small(Settings(1, 3));
    EXPECT_EQ(small.GetInputParamInfos().GetItem(1).GetMax(), 3.0);
    EXPECT_EQ(Text(small.GetInputParamInfos().GetItem(1), 3.0), "18");

    const auto& curves = highPass.GetOutputCurveInfos();
    ASSERT_EQ(curves.GetCount(), 2);
    EXPECT_STREQ(curves.GetItem(0).GetName(), "Frequency Response (Gain)");
    EXPECT_STREQ(curves.GetItem(1).GetName(), "Frequency Response (Gain dB)");
    EXPECT_DOUBLE_EQ(curves.GetItem(0).GetYInfo().GetMin(), 0.01);
    EXPECT_DOUBLE_EQ(curves.GetItem(0).GetYInfo().GetMax(), 100.0);
    EXPECT_STREQ(curves.GetItem(0).GetYInfo().GetUnit(), "dB");
    EXPECT_EQ(curves.GetItem(1).GetYInfo().GetMin(), -40.0);
    EXPECT_EQ(curves.GetItem(1).GetYInfo().GetMax(), 40.0);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_STREQ(curves.GetItem(i).GetXInfo().GetName(), "Frequency");
        EXPECT_EQ(curves.GetItem(i).GetXInfo().GetMin(), 20.0);
        EXPECT_EQ(curves.GetItem(i).GetXInfo().GetMax(), 22000.0);
    }

    EXPECT_STREQ(highPass.GetProductInfo().GetName(), "Butterworth HP Filter");
    EXPECT_STREQ(lowPass.GetProductInfo().GetName(), "Butterworth LP Filter");
    EXPECT_STREQ(lowPass.GetProductInfo().GetVendor(), "Orvane Audio");
    EXPECT_STREQ(lowPass.GetProductInfo().GetVersion(), "1.1");
    EXPECT_EQ(lowPass.GetProductInfo().GetCategory(), 13);
    EXPECT_EQ(highPass.GetProcessInfo().GetInputs().GetCount(), 2);
    EXPECT_EQ(highPass.GetProcessInfo().GetOutputs().GetCount(), 2);
}

// The designed filter against the pre-warped analytic Butterworth magnitude,
// both kinds, every order up to 20, several cut-offs and rates; -3.0103 dB
// exactly at the cut-off.
TEST(ButterworthFiltersTest, DesignMatchesThePrewarpedButterworthResponse)
{
    struct Case
    {
        double fs;
        double fc;
        double tolerancedB;
    };
    // The lowest cut-off (20 Hz) puts the high orders' poles within a few
    // 1e-4 of z = 1, where the rounding of the double coefficients alone
    // moves the response by a few 1e-9 dB.
    const Case cases[] = {{44100.0, 1000.0, 1e-9}, {44100.0, 100.0, 1e-9},  {48000.0, 12000.0, 1e-9},
                          {44100.0, 22000.0, 1e-9}, {96000.0, 200.0, 1e-9}, {44100.0, 20.0, 1e-8},
                          {96000.0, 20.0, 1e-8}};
    const double probes[] = {0.1, 0.25, 0.5, 0.8, 0.95, 1.0, 1.05, 1.25, 2.0, 4.0, 10.0};
    for (bool highPass : {false, true})
        for (const Case& c : cases)
        {
            auto filter = MakeFilter(highPass, 1);
            filter->Init(c.fs, InitSettings());
            for (int order = 1; order <= 20; ++order)
            {
                SCOPED_TRACE(::testing::Message() << (highPass ? "high-pass" : "low-pass") << " fc " << c.fc << " at "
                                                  << c.fs << ", order " << order);
                SetParams(*filter, {c.fc, static_cast<double>(order)});
                const CCascade& cascade = filter->GetCascade();
                ASSERT_EQ(cascade.GetSections().GetSize(), order / 2);
                ASSERT_EQ(cascade.IsOdd(), order % 2 == 1);
                EXPECT_NEAR(20.0 * std::log10(std::abs(CascadeResponse(cascade, 2.0 * kPi * c.fc / c.fs))),
                            -3.010299956639812, c.tolerancedB);
                for (double probe : probes)
                {
                    const double f = c.fc * probe;
                    if (f >= 0.5 * c.fs)
                        continue;
                    const double expected = AnalyticdB(highPass, order, f, c.fc, c.fs);
                    if (expected < -250.0)
                        continue; // below what double coefficients can resolve
                    const double measured = 20.0 * std::log10(std::abs(CascadeResponse(cascade, 2.0 * kPi * f / c.fs)));
                    EXPECT_NEAR(measured, expected, c.tolerancedB) << "at " << f << " Hz";
                }
            }
        }
}

// The same point measured on the signal: a sine at the cut-off comes out
// 3.0103 dB down once the filter has settled.
TEST(ButterworthFiltersTest, SineAtTheCutOffComesOutThreeDecibelsDown)
{
    const double fs = 48000.0;
    const double fc = 1500.0;
    const int samples = 48000;
    const double w = 2.0 * kPi * fc / fs;
    for (bool highPass : {false, true})
        for (int order : {1, 2, 3, 6, 11, 20})
        {
            SCOPED_TRACE(::testing::Message() << (highPass ? "high-pass" : "low-pass") << " order " << order);
            auto filter = MakeFilter(highPass, 1);
            filter->Init(fs, InitSettings());
            SetParams(*filter, {fc, static_cast<double>(order)});
            CBlockDriver driver(*filter, 1, samples);
            for (int n = 0; n < samples; ++n)
                driver.inputs.buffers[0][n] = static_cast<float>(0.5 * std::sin(w * n));
            driver.ProcessAndCommit();
            std::vector<double> y(driver.outputs.buffers[0].begin(), driver.outputs.buffers[0].end());
            std::vector<double> x(driver.inputs.buffers[0].begin(), driver.inputs.buffers[0].end());
            const double gaindB = 20.0 * std::log10(Amplitude(y, samples / 2, w) / Amplitude(x, samples / 2, w));
            EXPECT_NEAR(gaindB, -3.010299956639812, 2e-5);
        }
}

TEST(ButterworthFiltersTest, SlopeStepsSelectTheIntegerStructures)
{
    // Q of a section from its coefficients: c4 = (alpha - 1) / (alpha + 1)
    // and alpha = sin w / (2 Q).
    const double fs = 44100.0;
    const double fc = 3000.0;
    const double w = 2.0 * kPi * fc / fs;
    struct Case
    {
        int slope;
        std::vector<double> q;
        bool stage;
    };
    const Case cases[] = {
        {0, {}, false},
        {1, {}, true},
        {2, {1.0 / std::sqrt(2.0)}, false},
        {3, {1.0}, true},
        {4, {1.0 / (2.0 * std::sin(kPi / 8.0)), 1.0 / (2.0 * std::sin(3.0 * kPi / 8.0))}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "slope " << c.slope);
        CButterworthLowPassFilter filter(Settings(1));
        filter.Init(fs, InitSettings());
        SetParams(filter, {fc, static_cast<double>(c.slope)});
        const CCascade& cascade = filter.GetCascade();
        ASSERT_EQ(cascade.GetSections().GetSize(), static_cast<int>(c.q.size()));
        EXPECT_EQ(cascade.IsOdd(), c.stage);
        EXPECT_EQ(cascade.GetStageWeight(), c.stage ? 1.0 : 0.0);
        EXPECT_EQ(cascade.GetSectionWeight(), c.stage ? 0.0 : 1.0);
        for (size_t k = 0; k < c.q.size(); ++k)
        {
            const double c4 = cascade.GetSections()[static_cast<int>(k)].c4;
            const double alpha = (1.0 + c4) / (1.0 - c4);
            EXPECT_NEAR(std::sin(w) / (2.0 * alpha), c.q[k], 1e-12) << "section " << k;
        }
    }
    // Q = 1.307 and 0.541 for the fourth order, as the textbooks list them.
    CButterworthLowPassFilter fourth(Settings(1));
    fourth.Init(fs, InitSettings());
    SetParams(fourth, {fc, 4});
    const double c4 = fourth.GetCascade().GetSections()[0].c4;
    EXPECT_NEAR(std::sin(w) * (1.0 - c4) / (2.0 * (1.0 + c4)), 1.30656, 1e-5);
}

TEST(ButterworthFiltersTest, SlopeZeroPassesTheSignal)
{
    for (bool highPass : {false, true})
    {
        auto filter = MakeFilter(highPass, 2);
        filter->Init(44100.0, InitSettings());
        SetParams(*filter, {500.0, 0.0});
        CBlockDriver driver(*filter, 2, 64);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 64; ++n)
                driver.inputs.buffers[c][n] = static_cast<float>(std::sin(0.37 * n + c)) * 0.9f;
        driver.ProcessAndCommit();
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 64; ++n)
                EXPECT_EQ(Bits(driver.outputs.buffers[c][n]), Bits(driver.inputs.buffers[c][n]));
    }
}

// While the slope glides across every order from 0 to 20, a signal the
// filter passes at unit gain for every order (DC through the low-pass, the
// Nyquist alternation through the high-pass) stays where it is: the
// structures are crossfaded, never switched.
TEST(ButterworthFiltersTest, SlopeGlideIsContinuousAcrossEveryOrder)
{
    const int samples = 8192;
    struct Case
    {
        bool highPass;
        double from;
        double to;
    };
    const Case cases[] = {{false, 0.0, 20.0}, {false, 20.0, 0.0}, {true, 0.0, 20.0}, {true, 20.0, 0.0},
                          {false, 2.0, 4.0},  {true, 4.0, 3.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << (c.highPass ? "high-pass" : "low-pass") << " slope " << c.from << " to "
                                          << c.to);
        auto filter = MakeFilter(c.highPass, 1);
        filter->Init(44100.0, InitSettings());
        CBlockDriver driver(*filter, 1, samples);
        for (int n = 0; n < samples; ++n)
            driver.inputs.buffers[0][n] = c.highPass ? (n % 2 == 0 ? 0.5f : -0.5f) : 0.5f;
        driver.SetValue(0, 3000.0);
        driver.SetValue(1, c.from);
        driver.ProcessAndCommit();
        driver.ProcessAndCommit(); // settled at the start order

        driver.SetValue(1, c.to);
        driver.ProcessAndCommit();
        double worst = 0.0;
        for (int n = 0; n < samples; ++n)
        {
            const double expected = driver.inputs.buffers[0][n];
            worst = std::max(worst, std::fabs(driver.outputs.buffers[0][n] - expected));
        }
        // A switched structure would leave a step of the order of the
        // signal itself (a new section starts from silence).
        EXPECT_LT(worst, 0.01);
        EXPECT_EQ(filter->GetCascade().GetSections().GetSize(), static_cast<int>(c.to) / 2);
        EXPECT_EQ(filter->GetParameterSets()[0].order, c.to);
    }
}

// The weights of the crossfade while the slope ramps from 2 to 4 and from 4
// down to 3, checked after every sample of a ramped block.
TEST(ButterworthFiltersTest, RampedSlopeCrossfadesTheNeighbouringOrders)
{
    struct Case
    {
        double from;
        double to;
    };
    for (const Case& c : {Case{2.0, 4.0}, Case{4.0, 3.0}})
    {
        CButterworthLowPassFilter filter(Settings(1));
        filter.Init(44100.0, InitSettings());
        SetParams(filter, {1000.0, c.from});
        const int samples = 100;
        CBlockDriver driver(filter, 1, 1);
        driver.SetValue(0, 1000.0);
        driver.SetValue(1, c.from);
        driver.ProcessAndCommit();

        // One-sample blocks cannot show the ramp: drive the hooks as the
        // frame loop does, with the increment of a 100-sample ramp.
        Tavrel::Audio::DSP::CDynamicParamsValues step(2);
        step.SetValue(0, 0.0);
        step.SetValue(1, (c.to - c.from) / samples);
        filter.ReadParams(step, 1);
        for (int s = 0; s < samples - 1; ++s)
        {
            filter.AdvanceRamp(0);
            filter.UpdateCoefficients();
            const double order = filter.GetParameterSets()[0].order;
            const int n = static_cast<int>(std::ceil(order));
            const double d = n - order;
            const CCascade& cascade = filter.GetCascade();
            SCOPED_TRACE(::testing::Message() << "order " << order);
            ASSERT_EQ(cascade.GetSections().GetSize(), n / 2);
            if (n % 2 == 0)
            {
                EXPECT_NEAR(cascade.GetSectionWeight(), 1.0 - d, 1e-12);
                EXPECT_NEAR(cascade.GetStageWeight(), d, 1e-12);
            }
            else
            {
                EXPECT_EQ(cascade.GetSectionWeight(), 0.0);
                EXPECT_NEAR(cascade.GetStageWeight(), 1.0 - d, 1e-12);
            }
            EXPECT_NEAR(cascade.GetPoleStep(), kPi / order, 1e-12);
            if (cascade.GetStageWeight() != 0.0)
            {
                // The stage is designed for the current frequency.
                const double w = 2.0 * kPi * 1000.0 / 44100.0;
                EXPECT_NEAR(cascade.GetFirstOrderCoefficients().d0,
                            std::sin(w) / (1.0 + std::cos(w) + std::sin(w)), 1e-15);
            }
        }
    }
}

// Cut-offs at and far above half the sample rate, at the low rates where
// the parameter range exceeds it: every design stays inside the unit circle
// and the output stays bounded.
TEST(ButterworthFiltersTest, CutOffsAtOrAboveNyquistStayStable)
{
    struct Case
    {
        double fs;
        double fc;
    };
    const Case cases[] = {{32000.0, 16000.0}, {32000.0, 22000.0}, {22050.0, 11025.0}, {22050.0, 22000.0},
                          {22050.0, 1.0e6},   {22050.0, 0.0},     {32000.0, -100.0}};
    const int samples = 4096;
    for (bool highPass : {false, true})
        for (const Case& c : cases)
            for (int order : {1, 2, 5, 12, 20})
            {
                SCOPED_TRACE(::testing::Message() << (highPass ? "high-pass" : "low-pass") << " fc " << c.fc
                                                  << " at " << c.fs << ", order " << order);
                auto filter = MakeFilter(highPass, 1);
                filter->Init(c.fs, InitSettings());
                SetParams(*filter, {c.fc, static_cast<double>(order)});
                const CCascade& cascade = filter->GetCascade();
                for (int k = 0; k < cascade.GetSections().GetSize(); ++k)
                {
                    // Stability triangle of 1 - c3 z^-1 - c4 z^-2.
                    const auto& s = cascade.GetSections()[k];
                    EXPECT_LT(std::fabs(s.c4), 1.0);
                    EXPECT_LT(std::fabs(s.c3), 1.0 - s.c4);
                }
                if (cascade.IsOdd())
                {
                    EXPECT_LT(std::fabs(cascade.GetFirstOrderCoefficients().d2), 1.0);
                }

                CBlockDriver driver(*filter, 1, samples);
                std::uint32_t seed = 12345u;
                for (int n = 0; n < samples; ++n)
                {
                    seed = seed * 1664525u + 1013904223u;
                    driver.inputs.buffers[0][n] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
                }
                for (int b = 0; b < 4; ++b)
                    driver.ProcessAndCommit();
                float peak = 0.0f;
                for (float y : driver.outputs.buffers[0])
                {
                    ASSERT_TRUE(std::isfinite(y));
                    peak = std::max(peak, std::fabs(y));
                }
                EXPECT_LT(peak, 100.0f);
            }

    // A ramp of the cut-off that runs from inside the range past Nyquist.
    CButterworthLowPassFilter filter(Settings(1));
    filter.Init(22050.0, InitSettings());
    CBlockDriver driver(filter, 1, samples);
    for (int n = 0; n < samples; ++n)
        driver.inputs.buffers[0][n] = n % 7 == 0 ? 1.0f : -0.1f;
    driver.SetValue(0, 1000.0);
    driver.SetValue(1, 20.0);
    driver.ProcessAndCommit();
    driver.SetValue(0, 22000.0);
    driver.ProcessAndCommit();
    driver.ProcessAndCommit();
    for (float y : driver.outputs.buffers[0])
        ASSERT_LT(std::fabs(y), 100.0f);
}

TEST(ButterworthFiltersTest, CurvesShowTheIntegerStructureAndFloorTheirZeros)
{
    const double fs = 44100.0;
    CButterworthHighPassFilter filter(Settings(1));
    filter.Init(fs, InitSettings());
    for (int i = 0; i < 2; ++i)
        filter.GetOutputCurvesDirty().GetItem(i).ClearDirty();
    SetParams(filter, {2000.0, 5.0});
    EXPECT_TRUE(filter.GetCurvesChanged());
    filter.UpdateOutputData();
    EXPECT_FALSE(filter.GetCurvesChanged());
    EXPECT_TRUE(filter.GetOutputCurvesDirty().GetItem(0).IsDirty());
    EXPECT_TRUE(filter.GetOutputCurvesDirty().GetItem(1).IsDirty());

    const auto& curves = filter.GetOutputCurves();
    ASSERT_EQ(curves.GetCount(), 2);
    for (double f : {300.0, 1000.0, 2000.0, 5000.0, 15000.0})
    {
        const double gain = curves.GetValue(0).Evaluate(f);
        EXPECT_NEAR(20.0 * std::log10(gain), AnalyticdB(true, 5, f, 2000.0, fs), 1e-7) << f;
        EXPECT_NEAR(curves.GetValue(1).Evaluate(f), 20.0 * std::log10(gain), 1e-12) << f;
    }
    // Below the floor (and at the zero at 0 Hz) the dB curve shows the floor.
    EXPECT_LT(curves.GetValue(0).Evaluate(50.0), std::pow(10.0, -150.0 / 20.0));
    EXPECT_NEAR(curves.GetValue(1).Evaluate(50.0), CButterworthFilter::kGainFloordB, 1e-9);
    EXPECT_EQ(curves.GetValue(0).Evaluate(0.0), 0.0);
    EXPECT_NEAR(curves.GetValue(1).Evaluate(0.0), CButterworthFilter::kGainFloordB, 1e-9);

    // The same values again: nothing to publish.
    for (int i = 0; i < 2; ++i)
        filter.GetOutputCurvesDirty().GetItem(i).ClearDirty();
    SetParams(filter, {2000.0, 5.0});
    filter.UpdateOutputData();
    EXPECT_FALSE(filter.GetOutputCurvesDirty().GetItem(0).IsDirty());

    // A fractional order publishes the structure of its ceiling.
    Tavrel::Audio::DSP::Functions::CFilterCascadeGainResponse response;
    CButterworthLowPassFilter::CCascade cascade(1, 20);
    cascade.Design(CCascade::kLowPass, 0.3, 6.4);
    EXPECT_TRUE(CButterworthFilter::UpdateResponse(response, cascade));
    EXPECT_EQ(response.GetBiquads().GetSize(), 3);
    EXPECT_TRUE(response.IsOddStageUsed());
    EXPECT_GE(response.GetBiquads().GetCapacity(), 3);
    EXPECT_FALSE(CButterworthFilter::UpdateResponse(response, cascade));
}

TEST(ButterworthFiltersTest, ResetAndSkippedSilenceClearTheMemories)
{
    CButterworthLowPassFilter filter(Settings(1));
    filter.Init(44100.0, InitSettings());
    SetParams(filter, {800.0, 7.0});
    CBlockDriver driver(filter, 1, 256);
    driver.inputs.buffers[0][0] = 1.0f;
    driver.ProcessAndCommit();
    const std::vector<float> impulseResponse = driver.outputs.buffers[0];

    driver.ProcessAndCommit(); // leaves the memories non-zero
    filter.Reset();
    driver.ProcessAndCommit();
    EXPECT_EQ(driver.outputs.buffers[0], impulseResponse);

    // A block of silence skipped (the filter declares no tail) clears the
    // memories as well.
    driver.ProcessAndCommit();
    CProcessingBlock silent;
    silent.inputs = &driver.inputs.list;
    silent.outputs = &driver.outputs.list;
    silent.samplesCount = 256;
    EXPECT_FALSE(filter.ProcessSilentInput(silent));
    const auto& channel = filter.GetCascade().GetChannels()[0];
    for (int k = 0; k < channel.GetSectionsCount(); ++k)
    {
        EXPECT_EQ(channel.GetSection(k).x1, 0.0);
        EXPECT_EQ(channel.GetSection(k).y1, 0.0);
        EXPECT_EQ(channel.GetSection(k).y2, 0.0);
    }
    EXPECT_EQ(channel.GetFirstOrder().y1, 0.0);
    driver.ProcessAndCommit();
    EXPECT_EQ(driver.outputs.buffers[0], impulseResponse);
}

// A copy taken mid-signal continues bit for bit, and keeps the room of the
// maximum order: it moves to the highest slope without allocating.
TEST(ButterworthFiltersTest, CloneContinuesBitExactlyMidSignal)
{
    const int samples = 512;
    for (bool highPass : {false, true})
    {
        auto filter = MakeFilter(highPass, 2);
        filter->Init(48000.0, InitSettings());
        CBlockDriver driver(*filter, 2, samples);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < samples; ++n)
                driver.inputs.buffers[c][n] = static_cast<float>(std::sin(0.05 * n * (c + 1)) + 0.3 * std::sin(1.3 * n));
        driver.SetValue(0, 700.0);
        driver.SetValue(1, 3.0);
        driver.ProcessAndCommit();
        driver.ProcessAndCommit();

        std::unique_ptr<IFilter> clone(filter->Clone());
        ASSERT_NE(dynamic_cast<CButterworthFilter*>(clone.get()), nullptr);
        EXPECT_STREQ(clone->GetProductInfo().GetName(), filter->GetProductInfo().GetName());
        EXPECT_FALSE(dynamic_cast<CButterworthFilter&>(*clone).GetCurvesChanged());

        // The same ramped blocks through both.
        for (int b = 0; b < 4; ++b)
        {
            driver.SetValue(0, 700.0 + 900.0 * b);
            driver.SetValue(1, b % 2 == 0 ? 20.0 : 1.0);
            driver.Process();
            const std::vector<std::vector<float>> original = driver.outputs.buffers;
            Tavrel::Testing::CScopedAllocationCounter counter;
            driver.Process(clone.get());
            const long long allocations = counter.GetCount();
            driver.Commit();
            EXPECT_EQ(allocations, 0);
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < samples; ++n)
                    ASSERT_EQ(Bits(driver.outputs.buffers[c][n]), Bits(original[c][n]))
                        << "block " << b << " channel " << c << " sample " << n;
        }
    }
}

TEST(ButterworthFiltersTest, ProcessingAllocatesNothingAfterInit)
{
    const int samples = 64;
    for (bool highPass : {false, true})
    {
        auto filter = MakeFilter(highPass, 2);
        filter->Init(44100.0, InitSettings());
        CBlockDriver driver(*filter, 2, samples);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < samples; ++n)
                driver.inputs.buffers[c][n] = static_cast<float>(std::sin(0.2 * n + c));
        driver.SetValue(0, 100.0);
        driver.SetValue(1, 0.0);
        driver.ProcessAndCommit();

        Tavrel::Testing::CScopedAllocationCounter counter;
        for (int b = 0; b < 4000; ++b)
        {
            // Ramps of both values on most blocks, sweeping every order.
            if (b % 5 != 4)
            {
                driver.SetValue(0, 50.0 + (b * 37) % 20000);
                driver.SetValue(1, static_cast<double>((b * 7) % 21));
            }
            driver.ProcessAndCommit();
        }
        const long long allocations = counter.GetCount();
        EXPECT_EQ(allocations, 0);
    }
}

// The published response has the room of the maximum order from Init on
// (and in a copy): the first output update after Init, at the highest slope,
// allocates nothing, and neither does a later move to an odd structure.
TEST(ButterworthFiltersTest, FirstOutputUpdateAfterInitAllocatesNothing)
{
    for (bool highPass : {false, true})
    {
        auto filter = MakeFilter(highPass, 2);
        filter->Init(44100.0, InitSettings());
        std::unique_ptr<IFilter> clone(filter->Clone());
        for (IFilter* target : {static_cast<IFilter*>(filter.get()), clone.get()})
        {
            CButterworthFilter& bw = dynamic_cast<CButterworthFilter&>(*target);
            for (int i = 0; i < 2; ++i)
                bw.GetOutputCurvesDirty().GetItem(i).ClearDirty();
            // (The values are handed over outside the counted spans: the
            // properties object of this helper allocates.)
            SetParams(bw, {1000.0, 20.0});
            Tavrel::Testing::CScopedAllocationCounter counter;
            bw.UpdateOutputData();
            const long long first = counter.GetCount();
            EXPECT_EQ(bw.GetResponse().GetBiquads().GetSize(), 10);
            SetParams(bw, {3000.0, 19.0});
            counter.Restart();
            bw.UpdateOutputData();
            const long long second = counter.GetCount();
            EXPECT_EQ(first, 0) << (highPass ? "high" : "low") << "-pass";
            EXPECT_EQ(second, 0) << (highPass ? "high" : "low") << "-pass";
            EXPECT_TRUE(bw.GetOutputCurvesDirty().GetItem(0).IsDirty());
            EXPECT_EQ(bw.GetResponse().GetBiquads().GetSize(), 9);
            EXPECT_TRUE(bw.GetResponse().IsOddStageUsed());
            EXPECT_NEAR(20.0 * std::log10(bw.GetOutputCurves().GetValue(0).Evaluate(3000.0)),
                        AnalyticdB(highPass, 19, 3000.0, 3000.0, 44100.0), 1e-7);
        }
    }
}

TEST(ButterworthFiltersTest, InitWithoutValuesRunsTheCurrentSet)
{
    // No values applied: the parameter set says slope 0, so the signal
    // passes instead of running sections that were never designed.
    CButterworthLowPassFilter filter(Settings(1));
    filter.Init(44100.0, InitSettings(false));
    EXPECT_EQ(filter.GetCascade().GetSections().GetSize(), 0);
    EXPECT_EQ(filter.GetCascade().GetSections().GetCapacity(), 10);
    CBlockDriver driver(filter, 1, 16);
    for (int n = 0; n < 16; ++n)
        driver.inputs.buffers[0][n] = 0.25f * static_cast<float>(n);
    driver.Process();
    EXPECT_EQ(driver.outputs.buffers[0], driver.inputs.buffers[0]);

    // Values before Init are ignored.
    CButterworthHighPassFilter early(Settings(1));
    SetParams(early, {1000.0, 4.0});
    EXPECT_EQ(early.GetParameterSets()[0].order, 0.0);
    EXPECT_EQ(early.GetAngularFactor(), 0.0);
}

namespace {

// The cascade of one channel from the formulas, sample for sample: every
// design from the library's sine and cosine, every section in the direct
// form, memories following the structure as the cascade's do.
class CReferenceCascade
{
public:
    explicit CReferenceCascade(bool highPass) : m_highPass(highPass) {}

    void Design(double w, double order)
    {
        order = std::min(std::max(order, 0.0), 20.0);
        int n = static_cast<int>(std::ceil(order));
        const int sections = n / 2;
        m_odd = n % 2 != 0;
        const double d = n - order;
        m_sectionWeight = m_odd ? 0.0 : 1.0 - d;
        m_stageWeight = m_odd ? 1.0 - d : d;
        for (int k = m_size; k < sections; ++k)
            for (double& m : m_memory[k])
                m = 0.0;
        m_size = sections;
        if (m_odd && m_recorded < n)
            m_firstMemory[0] = m_firstMemory[1] = 0.0;
        m_recorded = n;
        w = std::min(std::max(w, 2.0 * kPi * 1e-7), 2.0 * kPi * 22000.0 / 44100.0);
        const double s = std::sin(w);
        const double c = std::cos(w);
        for (int k = 0; k < sections; ++k)
        {
            const double alpha = s * std::sin((k + 0.5) * kPi / order);
            const double g = 1.0 / (1.0 + alpha);
            const double c1 = m_highPass ? -(1.0 + c) * g : (1.0 - c) * g;
            const double c0 = (m_highPass ? -0.5 : 0.5) * c1;
            const double coefficients[5] = {c0, c1, c0, 2.0 * c * g, (alpha - 1.0) * g};
            std::memcpy(m_sections[k], coefficients, sizeof(coefficients));
        }
        const double l = 1.0 / (1.0 + c + s);
        m_first[0] = m_highPass ? (1.0 + c) * l : s * l;
        m_first[1] = m_highPass ? -(1.0 + c) * l : s * l;
        m_first[2] = (1.0 + c - s) * l;
    }

    double Process(double x)
    {
        const int plain = m_sectionWeight != 0.0 && m_size > 0 ? m_size - 1 : m_size;
        for (int k = 0; k < plain; ++k)
            x = Section(k, x);
        if (plain < m_size)
            x = Section(plain, m_sectionWeight * x) + (1.0 - m_sectionWeight) * x;
        if (m_stageWeight != 0.0)
        {
            const double v = m_stageWeight * x;
            const double y = m_first[0] * v + m_first[1] * m_firstMemory[0] + m_first[2] * m_firstMemory[1];
            m_firstMemory[0] = v;
            m_firstMemory[1] = y;
            x = y + (1.0 - m_stageWeight) * x;
        }
        return x;
    }

    // Section k's coefficients c0 to c4.
    const double* Coefficients(int k) const { return m_sections[k]; }

private:
    double Section(int k, double x)
    {
        const double* c = m_sections[k];
        double* m = m_memory[k];
        const double y = c[0] * x + c[1] * m[0] + c[2] * m[1] + c[3] * m[2] + c[4] * m[3];
        m[1] = m[0];
        m[0] = x;
        m[3] = m[2];
        m[2] = y;
        return y;
    }

    bool m_highPass;
    bool m_odd = false;
    double m_sectionWeight = 0.0;
    double m_stageWeight = 0.0;
    int m_size = 0;
    int m_recorded = 0;
    double m_sections[10][5] = {};
    double m_memory[10][4] = {};
    double m_first[3] = {};
    double m_firstMemory[2] = {};
};

} // namespace

// Ramps of the cut-off and of the slope (across every integer order on the
// way up and down, at a step that keeps a design's run of samples short or
// long) run in the ramp's factored form with designs made ahead: every
// output sample equals that of the cascade designed from the formulas at
// that sample, within rounding. A block that then runs without new values,
// or an output update, leaves the cascade's coefficients (and the published
// response) at the last ramp design.
TEST(ButterworthFiltersTest, RampedBlocksFollowTheDesignOfEverySample)
{
    const double angularFactor = 6.283185307179586 / 44100.0;
    for (bool highPass : {false, true})
        for (int channels : {2, 3})
        {
            SCOPED_TRACE(::testing::Message() << (highPass ? "high-pass" : "low-pass") << ", channels " << channels);
            std::unique_ptr<CButterworthFilter> filter = MakeFilter(highPass, channels);
            filter->Init(44100.0, InitSettings());
            double frequency = 300.0;
            double order = 1.5;
            SetParams(*filter, {frequency, order});
            std::vector<CReferenceCascade> references(channels, CReferenceCascade(highPass));
            double w = frequency * angularFactor;
            for (auto& reference : references)
                reference.Design(w, order);

            struct Ramp
            {
                double frequencyStep;
                double orderStep;
                int samples;
            };
            double worst = 0.0;
            long sample = 0;
            for (const Ramp& ramp : {Ramp{14.5, 0.0095, 600}, Ramp{-9.0, -0.011, 600}, Ramp{3.0, 0.37, 40}})
            {
                Tavrel::Audio::DSP::CDynamicParamsValues step(2);
                step.SetValue(0, ramp.frequencyStep);
                step.SetValue(1, ramp.orderStep);
                filter->ReadParams(step, 1);
                const double wStep = ramp.frequencyStep * angularFactor;
                for (int s = 0; s < ramp.samples; ++s, ++sample)
                {
                    double frame[3];
                    for (int c = 0; c < channels; ++c)
                        frame[c] = 0.5 * std::sin(0.031 * (c + 1) * sample) + 0.3 * std::sin(0.9 * sample + c);
                    double expected[3];
                    for (int c = 0; c < channels; ++c)
                        expected[c] = references[c].Process(frame[c]);
                    filter->ProcessFrame(frame);
                    for (int c = 0; c < channels; ++c)
                    {
                        worst = std::max(worst, std::fabs(frame[c] - expected[c]));
                        ASSERT_NEAR(frame[c], expected[c], 1e-9) << "sample " << sample << " channel " << c;
                    }
                    filter->AdvanceRamp(0);
                    w += wStep;
                    order += ramp.orderStep;
                    if (highPass)
                        static_cast<CButterworthHighPassFilter&>(*filter).UpdateCoefficients();
                    else
                        static_cast<CButterworthLowPassFilter&>(*filter).UpdateCoefficients();
                    for (auto& reference : references)
                        reference.Design(w, order);
                }
            }
            EXPECT_GT(worst, 0.0);

            // A block without new values (or, for three channels, an output
            // update before any further block): the ramp's last design
            // stays, in the cascade's own coefficients afterwards.
            if (channels == 2)
            {
                CBlockDriver driver(*filter, channels, 16);
                driver.Process();
            }
            else
            {
                filter->UpdateOutputData();
                const auto& biquads = filter->GetResponse().GetBiquads();
                ASSERT_EQ(biquads.GetSize(), filter->GetCascade().GetSections().GetSize());
                for (int k = 0; k < biquads.GetSize(); ++k)
                    EXPECT_NEAR(biquads[k].outputCoeff2, references[0].Coefficients(k)[4], 1e-13) << k;
            }
            const auto& sections = filter->GetCascade().GetSections();
            ASSERT_EQ(sections.GetSize(), static_cast<int>(std::ceil(std::min(order, 20.0))) / 2);
            for (int k = 0; k < sections.GetSize(); ++k)
            {
                const double* c = references[0].Coefficients(k);
                const double actual[5] = {sections[k].c0, sections[k].c1, sections[k].c2, sections[k].c3, sections[k].c4};
                for (int i = 0; i < 5; ++i)
                    EXPECT_NEAR(actual[i], c[i], 1e-13 * (1.0 + std::fabs(c[i]))) << "section " << k << " term " << i;
            }
        }
}

// A ramp's designs are made four at a time where the processor has the
// four-double lanes and two at a time otherwise: both give the same designs
// bit for bit, and outputs within the rounding of the wide lanes' fused
// multiply-adds, for every count of designs the structure leaves (ramps that
// cross integer orders at every few samples), slopes from 0 to the maximum,
// ramps of first and second order, and one, two and three channels.
// Ramped blocks design their start and end values with the ramp designs'
// sines; settled values given outside ramps still get the library's
// design, bit for bit what a filter that never ramped designs for them.
TEST(ButterworthFiltersTest, SettledValuesAfterRampsGetTheDesignOfAFilterThatNeverRamped)
{
    for (bool highPass : {false, true})
    {
        std::unique_ptr<CButterworthFilter> ramped = MakeFilter(highPass, 2);
        std::unique_ptr<CButterworthFilter> fresh = MakeFilter(highPass, 2);
        ramped->Init(44100.0, InitSettings());
        fresh->Init(44100.0, InitSettings());
        SetParams(*ramped, {300.0, 3.0});
        FilterTesting::CRamps ramps(*ramped, {300.0, 3.0});
        FilterTesting::CBuffers buffers(2, 16);
        for (int block = 0; block < 6; ++block)
            ramped->Process(buffers.Block(16, ramps.Next({300.0 + 500.0 * (block + 1), 3.0 + 2.0 * block}, 16)));
        const auto same = [](const CButterworthFilter& a, const CButterworthFilter& b, double tolerance) {
            const auto& x = a.GetCascade();
            const auto& y = b.GetCascade();
            ASSERT_EQ(x.GetSections().GetSize(), y.GetSections().GetSize());
            for (int k = 0; k < x.GetSections().GetSize(); ++k)
            {
                const auto& p = x.GetSections()[k];
                const auto& q = y.GetSections()[k];
                for (const auto& pair : {std::make_pair(p.c0, q.c0), std::make_pair(p.c1, q.c1),
                                         std::make_pair(p.c2, q.c2), std::make_pair(p.c3, q.c3),
                                         std::make_pair(p.c4, q.c4)})
                {
                    if (tolerance == 0.0)
                        EXPECT_EQ(pair.first, pair.second) << "section " << k;
                    else
                        EXPECT_NEAR(pair.first, pair.second, tolerance) << "section " << k;
                }
            }
            EXPECT_EQ(x.GetSectionWeight(), y.GetSectionWeight());
            EXPECT_EQ(x.GetStageWeight(), y.GetStageWeight());
            EXPECT_NEAR(x.GetFirstOrderCoefficients().d0, y.GetFirstOrderCoefficients().d0, tolerance);
            EXPECT_NEAR(x.GetFirstOrderCoefficients().d2, y.GetFirstOrderCoefficients().d2, tolerance);
        };
        SetParams(*fresh, {3300.0, 13.0});
        same(*ramped, *fresh, 1e-14);
        for (const std::vector<double>& values : {std::vector<double>{2500.0, 7.0}, std::vector<double>{21900.0, 20.0}})
        {
            SetParams(*ramped, values);
            SetParams(*fresh, values);
            same(*ramped, *fresh, 0.0);
        }
    }
}

namespace {

// The design in force in the cascade's own form: every section's
// coefficients, the first-order stage, the weights and the pole step.
std::vector<double> DesignInForce(const CButterworthFilter& filter)
{
    const CCascade& cascade = filter.GetCascade();
    std::vector<double> design;
    for (int k = 0; k < cascade.GetSections().GetSize(); ++k)
    {
        const auto& c = cascade.GetSections()[k];
        design.insert(design.end(), {c.c0, c.c1, c.c2, c.c3, c.c4});
    }
    const auto& d = cascade.GetFirstOrderCoefficients();
    design.insert(design.end(), {d.d0, d.d1, d.d2, cascade.GetSectionWeight(), cascade.GetStageWeight(),
                                 cascade.GetPoleStep(), cascade.IsOdd() ? 1.0 : 0.0});
    return design;
}

} // namespace

// A ramped block ends on the design of its end values, bit for bit what a
// filter that ramps to them from elsewhere in one sample designs for them,
// in both lane widths, block after block: for blocks shorter and longer
// than the designs made ahead, ramps of the cut-off alone (whose sines
// rotate along the block), of the slope within one structure and across
// one, near the block's end too.
TEST(ButterworthFiltersTest, RampedBlocksEndOnTheDesignOfTheirEndValues)
{
    using Tavrel::Audio::DSP::Lanes::AllowWideLanes;
    struct Case
    {
        int samples;
        std::vector<double> start;
        std::vector<double> end;
    };
    const Case cases[] = {{1, {300.0, 3.0}, {320.0, 3.0}},         {2, {300.0, 3.0}, {340.0, 3.2}},
                          {5, {1000.0, 6.2}, {900.0, 6.9}},        {15, {5000.0, 12.5}, {5600.0, 12.5}},
                          {16, {2000.0, 7.1}, {2400.0, 7.9}},      {17, {80.0, 19.2}, {90.0, 19.8}},
                          {16, {700.0, 4.0}, {760.0, 5.05}},       {33, {12000.0, 1.5}, {13000.0, 1.5}},
                          {100, {21000.0, 20.0}, {20000.0, 19.5}}, {37, {60.0, 0.0}, {90.0, 0.4}},
                          {16, {500.0, 6.0}, {540.0, 7.0}},        {64, {3000.0, 11.0}, {2500.0, 12.0}}};
    for (bool wide : {true, false})
        for (bool highPass : {false, true})
            for (const Case& c : cases)
            {
                SCOPED_TRACE(::testing::Message() << (wide ? "four" : "two") << "-double lanes, "
                                                  << (highPass ? "high-pass" : "low-pass") << ", " << c.samples
                                                  << " samples from order " << c.start[1]);
                AllowWideLanes(wide);
                std::unique_ptr<CButterworthFilter> ramped = MakeFilter(highPass, 2);
                ramped->Init(44100.0, InitSettings());
                SetParams(*ramped, c.start);
                FilterTesting::CRamps ramps(*ramped, c.start);
                FilterTesting::CBuffers buffers(2, c.samples);
                for (int s = 0; s < c.samples; ++s)
                    buffers.in[0][s] = buffers.in[1][s] = static_cast<float>(0.5 * std::sin(0.07 * s));
                // There and back and there again.
                for (const std::vector<double>* target : {&c.end, &c.start, &c.end})
                {
                    ramped->Process(buffers.Block(c.samples, ramps.Next(*target, c.samples)));

                    std::unique_ptr<CButterworthFilter> reference = MakeFilter(highPass, 2);
                    reference->Init(44100.0, InitSettings());
                    const std::vector<double> elsewhere = {(*target)[0] * 1.5, (*target)[1] > 10.0 ? 2.0 : 15.0};
                    SetParams(*reference, elsewhere);
                    FilterTesting::CRamps jump(*reference, elsewhere);
                    FilterTesting::CBuffers one(2, 1);
                    reference->Process(one.Block(1, jump.Next(*target, 1)));

                    const std::vector<double> x = DesignInForce(*ramped);
                    const std::vector<double> y = DesignInForce(*reference);
                    ASSERT_EQ(x.size(), y.size());
                    EXPECT_EQ(0, std::memcmp(x.data(), y.data(), x.size() * sizeof(double)));
                }
                AllowWideLanes(true);
            }
}

namespace {

// The ramp's frames run with fused multiply-adds in the four-double lanes
// and without them in the two-double ones: the two forms' values agree
// within the allowance of the effect's renders, an error energy 120 dB
// below the signal's.
template <class T>
void ExpectWithinRounding(const std::vector<T>& actual, const std::vector<T>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    double signal = 0.0;
    double error = 0.0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        signal += static_cast<double>(expected[i]) * expected[i];
        const double d = static_cast<double>(actual[i]) - static_cast<double>(expected[i]);
        error += d * d;
    }
    EXPECT_GT(signal, 0.0);
    EXPECT_LE(error, 1e-12 * signal);
}

} // namespace

namespace {

// A ramp from (frequency, order): per-sample steps of both and a second-order
// step of the order, over `samples` samples.
struct Ramp
{
    double frequency;
    double order;
    double frequencyStep;
    double orderStep;
    double orderStep2;
    int samples;

    // The filter at the ramp's start values, with its steps read.
    void Start(CButterworthFilter& filter) const
    {
        SetParams(filter, {frequency, order});
        Tavrel::Audio::DSP::CDynamicParamsValues step(2);
        step.SetValue(0, frequencyStep);
        step.SetValue(1, orderStep);
        filter.ReadParams(step, 1);
        if (orderStep2 != 0.0)
        {
            step.SetValue(0, 0.0);
            step.SetValue(1, orderStep2);
            filter.ReadParams(step, 2);
        }
    }
};

} // namespace

TEST(ButterworthFiltersTest, RampDesignsMatchInBothLaneWidths)
{
    using Tavrel::Audio::DSP::Lanes::AllowWideLanes;
    const Ramp ramps[] = {{300.0, 0.0, 14.5, 0.37, 0.0, 60},    {5000.0, 20.0, -40.0, -0.29, 0.0, 70},
                          {1000.0, 3.5, 3.0, 0.0095, 0.0, 50},  {20.0, 1.0, 2.0, 0.05, 0.004, 80},
                          {21000.0, 12.2, 9.0, -0.6, 0.01, 40}, {80.0, 19.5, 1.0, 0.02, 0.0, 30}};
    for (bool highPass : {false, true})
        for (int channels : {1, 2, 3})
            for (const Ramp& ramp : ramps)
            {
                SCOPED_TRACE(::testing::Message() << (highPass ? "high-pass" : "low-pass") << ", channels "
                                                  << channels << ", from order " << ramp.order);
                std::vector<double> outputs[2];
                std::vector<double> coefficients[2];
                for (int form = 0; form < 2; ++form)
                {
                    AllowWideLanes(form == 0);
                    std::unique_ptr<CButterworthFilter> filter = MakeFilter(highPass, channels);
                    filter->Init(44100.0, InitSettings());
                    ramp.Start(*filter);
                    for (int s = 0; s < ramp.samples; ++s)
                    {
                        double frame[3];
                        for (int c = 0; c < channels; ++c)
                            frame[c] = 0.5 * std::sin(0.031 * (c + 1) * s) + 0.3 * std::sin(0.9 * s + c);
                        filter->ProcessFrame(frame);
                        outputs[form].insert(outputs[form].end(), frame, frame + channels);
                        if (ramp.orderStep2 != 0.0)
                            filter->AdvanceRamp(1);
                        filter->AdvanceRamp(0);
                        if (highPass)
                            static_cast<CButterworthHighPassFilter&>(*filter).UpdateCoefficients();
                        else
                            static_cast<CButterworthLowPassFilter&>(*filter).UpdateCoefficients();
                    }
                    // The ramp's last design in the cascade's own form.
                    filter->UpdateOutputData();
                    const CCascade& cascade = filter->GetCascade();
                    for (int k = 0; k < cascade.GetSections().GetSize(); ++k)
                    {
                        const auto& c = cascade.GetSections()[k];
                        coefficients[form].insert(coefficients[form].end(), {c.c0, c.c1, c.c2, c.c3, c.c4});
                    }
                    const auto& d = cascade.GetFirstOrderCoefficients();
                    coefficients[form].insert(coefficients[form].end(),
                                              {d.d0, d.d1, d.d2, cascade.GetSectionWeight(), cascade.GetStageWeight(),
                                               cascade.GetPoleStep()});
                }
                AllowWideLanes(true);
                ExpectWithinRounding(outputs[0], outputs[1]);
                ASSERT_EQ(coefficients[0].size(), coefficients[1].size());
                EXPECT_EQ(0, std::memcmp(coefficients[0].data(), coefficients[1].data(),
                                         coefficients[0].size() * sizeof(double)));
            }
}

namespace {

// Every memory of the cascade's first channel pair, in order.
std::vector<double> PairMemories(const CButterworthFilter& filter)
{
    const CCascade& cascade = filter.GetCascade();
    const auto& pair = cascade.GetChannelPairs()[0];
    std::vector<double> memories;
    for (int k = 0; k < pair.sections.GetSize(); ++k)
    {
        const auto& m = pair.sections[k];
        memories.insert(memories.end(), {m.x1[0], m.x1[1], m.x2[0], m.x2[1], m.y1[0], m.y1[1], m.y2[0], m.y2[1]});
    }
    memories.insert(memories.end(), {pair.firstOrder.x1[0], pair.firstOrder.x1[1], pair.firstOrder.y1[0],
                                     pair.firstOrder.y1[1]});
    return memories;
}

void NextDesign(CButterworthFilter& filter, bool highPass)
{
    if (highPass)
        static_cast<CButterworthHighPassFilter&>(filter).UpdateCoefficients();
    else
        static_cast<CButterworthLowPassFilter&>(filter).UpdateCoefficients();
}

} // namespace

// A ramp's stereo frames taken a run at a time (sections side by side in
// the four-double lanes) give what frame after frame gives, bit for bit:
// outputs, memories and the design in force, for ramps that pass through
// every order from 0 to the maximum (the structure changing every few
// samples, so many runs are shorter than the sections), slow ones whose
// runs are as long as the designs made ahead, runs cut at any length (long
// ones taking the plain sections in wavefronts), and ramps of first and
// second order.
TEST(ButterworthFiltersTest, RampRunsMatchFrameAfterFrame)
{
    if (!Tavrel::Audio::DSP::Lanes::WideLanes())
        GTEST_SKIP() << "runs take the four-double lanes, which this processor lacks";
    const Ramp ramps[] = {{300.0, 0.0, 14.5, 0.37, 0.0, 80},     {5000.0, 20.0, -40.0, -0.29, 0.0, 90},
                          {1000.0, 0.5, 3.0, 0.0095, 0.0, 300},   {20.0, 1.0, 2.0, 0.05, 0.004, 100},
                          {21000.0, 12.2, -9.0, -0.6, 0.01, 50},  {80.0, 19.5, 1.0, 0.02, 0.0, 60},
                          {700.0, 8.0, 5.0, 0.0, 0.0, 70},        {40.0, 19.0, 1.0, 0.0, 0.0, 70}};
    const int cuts[] = {20, 16, 3, 5, 7, 11, 1, 2, 48};
    for (bool highPass : {false, true})
        for (const Ramp& ramp : ramps)
            for (int cut : cuts)
            {
                SCOPED_TRACE(::testing::Message() << (highPass ? "high-pass" : "low-pass") << ", from order "
                                                  << ramp.order << ", runs of at most " << cut);
                std::unique_ptr<CButterworthFilter> filters[2] = {MakeFilter(highPass, 2), MakeFilter(highPass, 2)};
                for (auto& filter : filters)
                {
                    filter->Init(44100.0, InitSettings());
                    ramp.Start(*filter);
                    NextDesign(*filter, highPass);
                }
                const auto advance = [&](CButterworthFilter& filter) {
                    if (ramp.orderStep2 != 0.0)
                        filter.AdvanceRamp(1);
                    filter.AdvanceRamp(0);
                    NextDesign(filter, highPass);
                };
                std::vector<double> signal(2 * ramp.samples);
                for (int s = 0; s < ramp.samples; ++s)
                    for (int c = 0; c < 2; ++c)
                        signal[2 * s + c] = 0.5 * std::sin(0.031 * (c + 1) * s) + 0.3 * std::sin(0.9 * s + c);
                std::vector<double> byFrame = signal;
                for (int s = 0; s < ramp.samples; ++s)
                {
                    filters[0]->ProcessFrame(&byFrame[2 * s]);
                    advance(*filters[0]);
                }
                std::vector<double> byRun = signal;
                int longest = 0;
                for (int s = 0; s < ramp.samples;)
                {
                    const int left = std::min(cut, ramp.samples - s);
                    const int run = filters[1]->RampRunLength(2, left);
                    ASSERT_LE(run, left);
                    longest = std::max(longest, run);
                    if (run > 0)
                        filters[1]->ProcessRampRun(&byRun[2 * s], run);
                    else
                        filters[1]->ProcessFrame(&byRun[2 * s]);
                    for (int r = 0; r < std::max(run, 1); ++r)
                        advance(*filters[1]);
                    s += std::max(run, 1);
                }
                // A settled slope keeps one structure: runs as long as the
                // designs made ahead (64) or the cut.
                if (ramp.orderStep == 0.0)
                    EXPECT_EQ(longest, std::min(cut, 64));
                else
                    EXPECT_GE(longest, 1);
                EXPECT_EQ(0, std::memcmp(byFrame.data(), byRun.data(), byFrame.size() * sizeof(double)));
                const std::vector<double> memories[2] = {PairMemories(*filters[0]), PairMemories(*filters[1])};
                ASSERT_EQ(memories[0].size(), memories[1].size());
                EXPECT_EQ(0, std::memcmp(memories[0].data(), memories[1].data(), memories[0].size() * sizeof(double)));
                const CCascade& x = filters[0]->GetCascade();
                const CCascade& y = filters[1]->GetCascade();
                EXPECT_EQ(x.GetSections().GetSize(), y.GetSections().GetSize());
                EXPECT_EQ(x.GetSectionWeight(), y.GetSectionWeight());
                EXPECT_EQ(x.GetStageWeight(), y.GetStageWeight());
            }
}

// Runs that cross a change of structure (the order rising and falling
// through odd and even values, sections added and dropped, the first-order
// stage coming and going, several orders in one sample, the top and the
// bottom of the range) give what the same designs give frame after frame,
// bit for bit in outputs and memories, whatever the runs' length (1 to
// 100); the cascade ends in the same structure.
TEST(ButterworthFiltersTest, RampRunsAcrossStructureChangesMatchFrameAfterFrame)
{
    if (!Tavrel::Audio::DSP::Lanes::WideLanes())
        GTEST_SKIP() << "runs take the four-double lanes, which this processor lacks";
    const Ramp ramps[] = {{300.0, 3.6, 14.5, 0.11, 0.0, 120},   {5000.0, 8.4, -40.0, -0.13, 0.0, 120},
                          {1000.0, 0.0, 3.0, 0.07, 0.0, 120},   {700.0, 6.0, 5.0, -0.06, 0.0, 120},
                          {21000.0, 2.0, -9.0, 1.2, -0.025, 110}, {80.0, 19.2, 1.0, -0.45, 0.01, 110},
                          {40.0, 17.5, 2.0, 0.05, 0.0, 120}};
    for (bool highPass : {false, true})
        for (const Ramp& ramp : ramps)
        {
            std::vector<double> signal(2 * ramp.samples);
            for (int s = 0; s < ramp.samples; ++s)
                for (int c = 0; c < 2; ++c)
                    signal[2 * s + c] = 0.6 * std::sin(0.047 * (c + 1) * s) + 0.3 * std::sin(1.7 * s + c);
            const auto advance = [&](CButterworthFilter& filter) {
                if (ramp.orderStep2 != 0.0)
                    filter.AdvanceRamp(1);
                filter.AdvanceRamp(0);
                NextDesign(filter, highPass);
            };
            auto reference = MakeFilter(highPass, 2);
            reference->Init(44100.0, InitSettings());
            ramp.Start(*reference);
            NextDesign(*reference, highPass);
            std::vector<double> byFrame = signal;
            for (int s = 0; s < ramp.samples; ++s)
            {
                reference->ProcessFrame(&byFrame[2 * s]);
                advance(*reference);
            }
            int crossings = 0;
            for (int cut = 1; cut <= 100; ++cut)
            {
                SCOPED_TRACE(::testing::Message() << (highPass ? "high-pass" : "low-pass") << ", from order "
                                                  << ramp.order << ", runs of at most " << cut);
                auto filter = MakeFilter(highPass, 2);
                filter->Init(44100.0, InitSettings());
                ramp.Start(*filter);
                NextDesign(*filter, highPass);
                std::vector<double> byRun = signal;
                for (int s = 0; s < ramp.samples;)
                {
                    const int run = filter->RampRunLength(2, std::min(cut, ramp.samples - s));
                    const int before = filter->GetCascade().GetSections().GetSize();
                    const bool odd = filter->GetCascade().IsOdd();
                    if (run > 0)
                        filter->ProcessRampRun(&byRun[2 * s], run);
                    else
                        filter->ProcessFrame(&byRun[2 * s]);
                    if (filter->GetCascade().GetSections().GetSize() != before || filter->GetCascade().IsOdd() != odd)
                        ++crossings;
                    for (int r = 0; r < std::max(run, 1); ++r)
                        advance(*filter);
                    s += std::max(run, 1);
                }
                ASSERT_EQ(0, std::memcmp(byFrame.data(), byRun.data(), byFrame.size() * sizeof(double)));
                const std::vector<double> memories[2] = {PairMemories(*reference), PairMemories(*filter)};
                ASSERT_EQ(memories[0].size(), memories[1].size());
                ASSERT_EQ(0, std::memcmp(memories[0].data(), memories[1].data(), memories[0].size() * sizeof(double)));
                ASSERT_EQ(reference->GetCascade().IsOdd(), filter->GetCascade().IsOdd());
            }
            // The runs did cross changes of structure.
            EXPECT_GE(crossings, 50);
        }
}

// Ramped blocks through the frame loop take runs where the wide lanes are
// allowed and frame after frame where not: the same outputs and memories
// within the rounding of the runs' fused multiply-adds, for block lengths
// odd and even, shorter and longer than the runs, inputs with NaN and
// infinities (read as 0 either way), streams in place, and the settled
// block after the ramps.
TEST(ButterworthFiltersTest, RampedBlocksAgreeInRunsAndFrameAfterFrame)
{
    using Tavrel::Audio::DSP::Lanes::AllowWideLanes;
    const int lengths[] = {1, 2, 3, 7, 9, 16, 37, 64};
    for (bool highPass : {false, true})
        for (bool inPlace : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << (highPass ? "high-pass" : "low-pass") << (inPlace ? ", in place" : ""));
            std::vector<float> outputs[2];
            std::vector<double> memories[2];
            for (int form = 0; form < 2; ++form)
            {
                AllowWideLanes(form == 0);
                std::unique_ptr<CButterworthFilter> filter = MakeFilter(highPass, 2);
                filter->Init(44100.0, InitSettings());
                SetParams(*filter, {200.0, 0.0});
                FilterTesting::CRamps ramps(*filter, {200.0, 0.0});
                FilterTesting::CBuffers buffers(2, 64);
                long sample = 0;
                int block = 0;
                for (int round = 0; round < 3; ++round)
                    for (int length : lengths)
                    {
                        for (int s = 0; s < length; ++s, ++sample)
                            for (int c = 0; c < 2; ++c)
                            {
                                float x = static_cast<float>(0.5 * std::sin(0.05 * (c + 1) * sample) +
                                                             0.3 * std::sin(1.3 * sample + c));
                                if (sample % 97 == 5)
                                    x = c == 0 ? std::numeric_limits<float>::quiet_NaN()
                                               : -std::numeric_limits<float>::infinity();
                                buffers.in[c][s] = x;
                            }
                        if (inPlace)
                            for (int c = 0; c < 2; ++c)
                                buffers.out[c] = buffers.in[c];
                        ++block;
                        // Up through every order and back, the cut-off
                        // moving too; the last blocks settle.
                        const double order = round == 2 ? 20.0 - 2.5 * (block % 8) : (block % 9) * 2.3;
                        const double frequency = 200.0 + 700.0 * (block % 5);
                        CProcessingBlock processing = buffers.Block(length, ramps.Next({frequency, order}, length));
                        if (inPlace)
                            processing.inputs = processing.outputs;
                        filter->Process(processing);
                        for (int c = 0; c < 2; ++c)
                            outputs[form].insert(outputs[form].end(), buffers.out[c].begin(),
                                                 buffers.out[c].begin() + length);
                    }
                filter->Process(buffers.Block(64));
                for (int c = 0; c < 2; ++c)
                    outputs[form].insert(outputs[form].end(), buffers.out[c].begin(), buffers.out[c].end());
                memories[form] = PairMemories(*filter);
                for (double m : memories[form])
                    EXPECT_TRUE(std::isfinite(m));
            }
            AllowWideLanes(true);
            ExpectWithinRounding(outputs[0], outputs[1]);
            ExpectWithinRounding(memories[0], memories[1]);
        }
}
