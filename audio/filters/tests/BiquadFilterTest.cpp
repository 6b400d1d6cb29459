#include "audio/filters/BiquadFilter.h"
#include "audio/filters/ShelfFilters.h"
#include "audio/filters/tests/support/FilterMeasures.h"
#include "audio/filters/tests/support/FilterTestDriving.h"

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/LaneWidth.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/PropertiesVariations.h"
#include "foundation/tests/allocation/AllocationCounter.h"
#include "math/FunctionAggregates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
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
using Tavrel::Audio::DSP::Filters::CPeakFilter;
using Tavrel::Audio::DSP::Filters::CShelfFilter;

namespace {

const double kPi = 3.141592653589793;

using namespace FilterTesting;

// The peaking equaliser of the Audio EQ Cookbook with Q = 1 / bandwidth,
// normalised by a0 and with the feedback signs folded in.
CCoefficients CookbookPeak(double sampleRate, double frequency, double bandwidth, double gaindB)
{
    const double A = std::pow(10.0, gaindB / 40.0);
    const double w0 = 2.0 * kPi * frequency / sampleRate;
    const double Q = 1.0 / bandwidth;
    const double alpha = std::sin(w0) / (2.0 * Q);
    const double a0 = 1.0 + alpha / A;
    return {(1.0 + alpha * A) / a0, -2.0 * std::cos(w0) / a0, (1.0 - alpha * A) / a0, 2.0 * std::cos(w0) / a0,
            -(1.0 - alpha / A) / a0};
}

} // namespace

TEST(BiquadFilterTest, PeakCoefficientsFollowTheCookbook)
{
    const double rates[] = {44100.0, 48000.0, 96000.0};
    const double frequencies[] = {20.0, 100.0, 650.0, 1000.0, 4321.0, 12000.0, 20000.0, 22000.0};
    const double bandwidths[] = {0.01, 0.3, 1.0, 2.5, 5.0};
    const double gains[] = {-40.0, -12.0, -0.5, 0.0, 3.0, 12.0, 40.0};
    for (double rate : rates)
    {
        CPeakFilter filter(2);
        InitFilter(filter, rate);
        for (double frequency : frequencies)
            for (double bandwidth : bandwidths)
                for (double gain : gains)
                {
                    SCOPED_TRACE(::testing::Message() << rate << " Hz rate, " << frequency << " Hz, " << bandwidth
                                                      << " oct, " << gain << " dB");
                    SetParams(filter, {frequency, bandwidth, gain});
                    ExpectCoefficientsNear(Coefficients(filter), CookbookPeak(rate, frequency, bandwidth, gain), 1e-12);
                }
    }
}

TEST(BiquadFilterTest, ZeroGainIsAFlatUnityResponse)
{
    CPeakFilter filter(1);
    InitFilter(filter, 48000.0);
    SetParams(filter, {1000.0, 0.7, 0.0});
    const CCoefficients c = Coefficients(filter);
    EXPECT_EQ(c.b0, 1.0);
    EXPECT_EQ(c.a1, -c.b1);
    EXPECT_EQ(c.a2, -c.b2);

    const int samples = 512;
    CBuffers buffers(1, samples);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (float& x : buffers.in[0])
        x = noise(random);
    filter.Process(buffers.Block(samples));
    for (int n = 0; n < samples; ++n)
        ASSERT_NEAR(buffers.out[0][n], buffers.in[0][n], 1e-6f) << "sample " << n;
}

TEST(BiquadFilterTest, SineAtTheCentreFrequencyComesOutWithTheGain)
{
    struct Case
    {
        double rate;
        double frequency; // a whole number of samples per period
        double bandwidth;
        double gain;
    };
    const Case cases[] = {{48000.0, 1000.0, 1.0, 12.0},  {48000.0, 1000.0, 0.1, -12.0}, {44100.0, 441.0, 2.0, 40.0},
                          {44100.0, 4410.0, 0.5, -40.0}, {96000.0, 12000.0, 3.0, 6.0},  {96000.0, 200.0, 0.2, 24.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz rate, " << c.frequency << " Hz, " << c.gain << " dB");
        CPeakFilter filter(1);
        InitFilter(filter, c.rate);
        SetParams(filter, {c.frequency, c.bandwidth, c.gain});
        const int samples = static_cast<int>(c.rate); // one second: the ringing has died away
        CBuffers buffers(1, samples);
        for (int n = 0; n < samples; ++n)
            buffers.in[0][n] = static_cast<float>(0.5 * std::sin(2.0 * kPi * c.frequency * n / c.rate));
        filter.Process(buffers.Block(samples));
        const double measured = MeasureAmplitude(buffers.out[0], samples / 4, c.frequency, c.rate) / 0.5;
        EXPECT_NEAR(measured / std::pow(10.0, c.gain / 20.0), 1.0, 1e-4);
    }
}

TEST(BiquadFilterTest, PublishedCurvesAreTheSectionsResponse)
{
    const double rate = 44100.0;
    CPeakFilter filter(2);
    InitFilter(filter, rate);
    SetParams(filter, {2500.0, 0.8, -9.0});
    filter.UpdateOutputData();

    const auto& curves = filter.GetOutputCurves();
    ASSERT_EQ(curves.GetCount(), 3);
    const CCoefficients c = CookbookPeak(rate, 2500.0, 0.8, -9.0);
    for (double f = 20.0; f <= 22000.0; f *= 1.07)
    {
        SCOPED_TRACE(::testing::Message() << f << " Hz");
        const std::complex<double> h = Response(c, f, rate);
        EXPECT_NEAR(curves.GetValue(0).Evaluate(f), std::abs(h), 1e-9);
        EXPECT_NEAR(curves.GetValue(1).Evaluate(f), 20.0 * std::log10(std::abs(h)), 1e-8);
        // The phase curve is the lag in turns, not wrapped: compare modulo 1.
        const double lag = -std::arg(h) / (2.0 * kPi);
        const double difference = curves.GetValue(2).Evaluate(f) - lag;
        EXPECT_NEAR(difference - std::round(difference), 0.0, 1e-9);
    }
    // Above half the sample rate: the magnitude at half the rate, phase 0.
    const std::complex<double> nyquist = Response(c, rate / 2.0, rate);
    EXPECT_NEAR(curves.GetValue(0).Evaluate(30000.0), std::abs(nyquist), 1e-9);
    EXPECT_EQ(curves.GetValue(2).Evaluate(30000.0), 0.0);
}

TEST(BiquadFilterTest, CurvesAreFlaggedOnlyWhenTheCoefficientsChange)
{
    CPeakFilter filter(1);
    auto& dirty = filter.GetOutputCurvesDirty();
    ASSERT_EQ(dirty.GetCount(), 3);
    // Fresh: flat curves, nothing flagged.
    filter.UpdateOutputData();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(dirty.GetItem(i).IsDirty());
    EXPECT_EQ(filter.GetOutputCurves().GetValue(0).Evaluate(1000.0), 1.0);
    EXPECT_EQ(filter.GetOutputCurves().GetValue(1).Evaluate(1000.0), 0.0);
    EXPECT_EQ(filter.GetOutputCurves().GetValue(2).Evaluate(1000.0), 0.0);

    InitFilter(filter, 48000.0);
    SetParams(filter, {800.0, 1.0, 6.0});
    filter.UpdateOutputData();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(dirty.GetItem(i).IsDirty()) << "curve " << i;
        dirty.GetItem(i).ClearDirty();
    }
    EXPECT_FALSE(filter.GetCoefficientsChanged());

    // The same values again: recomputed, but the published functions stay.
    SetParams(filter, {800.0, 1.0, 6.0});
    EXPECT_TRUE(filter.GetCoefficientsChanged());
    filter.UpdateOutputData();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(dirty.GetItem(i).IsDirty()) << "curve " << i;
}

TEST(BiquadFilterTest, GaindBCurveReadsAFloorForAZeroMagnitude)
{
    CPeakFilter filter(1);
    InitFilter(filter, 48000.0);
    SetParams(filter, {800.0, 1.0, 6.0});
    filter.UpdateOutputData();

    // A copy of the published curve whose section has a zero magnitude
    // everywhere (all coefficients 0, as a filter that never got values).
    std::unique_ptr<Tavrel::Math::IFunction> copy(filter.GetOutputCurves().GetValue(1).Clone());
    auto* composition = dynamic_cast<Tavrel::Math::CFunctionsComposition*>(copy.get());
    ASSERT_NE(composition, nullptr);
    auto* gain = const_cast<Tavrel::Audio::DSP::Functions::CBiquadGain*>(
        dynamic_cast<const Tavrel::Audio::DSP::Functions::CBiquadGain*>(composition->GetFunction(0)));
    ASSERT_NE(gain, nullptr);
    gain->inputCoeff0 = gain->inputCoeff1 = gain->inputCoeff2 = 0.0;
    for (double f : {20.0, 1000.0, 20000.0})
    {
        const double value = copy->Evaluate(f);
        EXPECT_TRUE(std::isfinite(value)) << f << " Hz";
        EXPECT_EQ(value, CBiquadFilter::kGainFloordB) << f << " Hz";
    }
}

TEST(BiquadFilterTest, FrequenciesAtOrAboveHalfTheRateAreClampedAndStable)
{
    struct Case
    {
        double rate;
        double frequency;
    };
    // 22000 Hz is inside the parameter range: at 32 kHz and below it lies
    // above half the rate; 22050 Hz is half of 44.1 kHz exactly.
    const Case cases[] = {{44100.0, 22050.0}, {44100.0, 30000.0}, {32000.0, 22000.0}, {22050.0, 22000.0},
                          {8000.0, 22000.0},  {8000.0, 4000.0},   {44100.0, 1.0e9}};
    for (const Case& c : cases)
    {
        for (double bandwidth : {0.01, 1.0, 5.0})
            for (double gain : {-40.0, 40.0})
            {
                SCOPED_TRACE(::testing::Message() << c.rate << " Hz rate, " << c.frequency << " Hz, " << bandwidth
                                                  << " oct, " << gain << " dB");
                CPeakFilter filter(1);
                InitFilter(filter, c.rate);
                SetParams(filter, {c.frequency, bandwidth, gain});
                const CCoefficients coefficients = Coefficients(filter);
                EXPECT_TRUE(IsStable(coefficients));
                // Held at the highest design frequency.
                const double highest = c.rate * CBiquadFilter::kMaxNormalisedFrequency;
                ExpectCoefficientsNear(coefficients, CookbookPeak(c.rate, highest, bandwidth, gain), 1e-9);

                // Loud noise stays bounded and finite.
                const int samples = 4096;
                CBuffers buffers(1, samples);
                std::mt19937 random(11);
                std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
                for (int block = 0; block < 8; ++block)
                {
                    for (float& x : buffers.in[0])
                        x = noise(random);
                    filter.Process(buffers.Block(samples));
                }
                for (float y : buffers.out[0])
                    ASSERT_TRUE(std::isfinite(y) && std::fabs(y) < 1.0e4f);
            }
    }
}

TEST(BiquadFilterTest, AFreshFilterOutputsSilenceAndIgnoresValuesBeforeInit)
{
    CPeakFilter filter(2);
    SetParams(filter, {1000.0, 1.0, 12.0}); // no sample rate yet: ignored
    EXPECT_EQ(filter.GetSection().b0, 0.0);
    EXPECT_FALSE(filter.GetCoefficientsChanged());

    InitFilter(filter, 44100.0);
    CBuffers buffers(2, 64);
    for (int n = 0; n < 64; ++n)
        buffers.in[0][n] = buffers.in[1][n] = 0.5f;
    filter.Process(buffers.Block(64));
    for (int c = 0; c < 2; ++c)
        for (float y : buffers.out[c])
        {
            EXPECT_EQ(y, 0.0f);
            EXPECT_FALSE(std::signbit(y));
        }
}

TEST(BiquadFilterTest, ChannelsAreFilteredIndependently)
{
    const int samples = 1000;
    CPeakFilter stereo(2);
    CPeakFilter left(1);
    CPeakFilter right(1);
    for (CPeakFilter* filter : {&stereo, &left, &right})
    {
        InitFilter(*filter, 48000.0);
        SetParams(*filter, {3000.0, 0.5, 9.0});
    }
    CBuffers both(2, samples);
    CBuffers one(1, samples);
    CBuffers other(1, samples);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int n = 0; n < samples; ++n)
    {
        both.in[0][n] = one.in[0][n] = noise(random);
        both.in[1][n] = other.in[0][n] = (n == 10) ? 1.0f : 0.0f;
    }
    stereo.Process(both.Block(samples));
    left.Process(one.Block(samples));
    right.Process(other.Block(samples));
    EXPECT_EQ(0, std::memcmp(both.out[0].data(), one.out[0].data(), samples * sizeof(float)));
    EXPECT_EQ(0, std::memcmp(both.out[1].data(), other.out[0].data(), samples * sizeof(float)));
}

TEST(BiquadFilterTest, GainRampMovesLinearlyInDecibelsWithCoefficientsEverySample)
{
    const double rate = 48000.0;
    const int samples = 256;
    CPeakFilter filter(1);
    InitFilter(filter, rate);
    SetParams(filter, {1500.0, 1.2, 0.0});
    CRamps ramps(filter, {1500.0, 1.2, 0.0});

    CBuffers buffers(1, samples);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (float& x : buffers.in[0])
        x = noise(random);
    filter.Process(buffers.Block(samples, ramps.Next({3000.0, 1.2, 12.0}, samples)));

    // Reference: frame n runs with the design of the values n steps along
    // both ramps (frequency linear in Hz, gain linear in dB).
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (int n = 0; n < samples; ++n)
    {
        const double frequency = 1500.0 + n * (1500.0 / samples);
        const double gain = n * (12.0 / samples);
        const CCoefficients c = CookbookPeak(rate, frequency, 1.2, gain);
        const double x = buffers.in[0][n];
        const double y = c.b0 * x + c.b1 * x1 + c.b2 * x2 + c.a1 * y1 + c.a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        ASSERT_NEAR(buffers.out[0][n], y, 1e-5) << "sample " << n;
    }
    // The block ends on the exact end values.
    ExpectCoefficientsNear(Coefficients(filter), CookbookPeak(rate, 3000.0, 1.2, 12.0), 1e-12);
}

// Ramped stereo blocks on streams of consecutive samples convert their
// frames four at a time; interleaved streams convert them frame after
// frame: the same bits either way, for block lengths odd and even, shorter
// and longer than the runs, inputs with NaN and infinities (read as 0) and
// subnormals, streams in place, and both outputs on one stream (the second
// channel's samples land there).
TEST(BiquadFilterTest, RampedStereoBlocksGiveTheSameBitsOnConsecutiveAndInterleavedStreams)
{
    enum ELayout
    {
        kInterleaved,
        kSeparate,
        kInPlace,
        kOneOutput,
        kLayouts
    };
    const int lengths[] = {1, 2, 3, 5, 7, 16, 17, 37, 64};
    struct CKind
    {
        const char* name;
        std::vector<double> start;
        std::vector<double> end;
    };
    const CKind kinds[] = {{"peak", {300.0, 0.7, -9.0}, {2500.0, 1.6, 14.0}}, {"low shelf", {120.0, 6.0}, {900.0, -11.0}}};
    for (const CKind& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        std::vector<float> renders[kLayouts];
        for (int layout = 0; layout < kLayouts; ++layout)
        {
            std::unique_ptr<IFilter> filter;
            if (kind.start.size() == 3)
                filter.reset(new CPeakFilter(2));
            else
                filter.reset(new CLowShelfFilter(2));
            InitFilter(*filter, 44100.0);
            SetParams(*filter, kind.start);
            CRamps ramps(*filter, kind.start);
            long sample = 0;
            int block = 0;
            for (int round = 0; round < 2; ++round)
                for (int length : lengths)
                {
                    std::vector<float> in[2];
                    for (int c = 0; c < 2; ++c)
                        for (int s = 0; s < length; ++s)
                        {
                            const long n = sample + s;
                            float x = static_cast<float>(0.6 * std::sin(0.07 * (c + 1) * n) + 0.2 * std::sin(2.1 * n + c));
                            if (n % 23 == 4)
                                x = c == 0 ? std::numeric_limits<float>::quiet_NaN()
                                           : std::numeric_limits<float>::infinity();
                            if (n % 31 == 9)
                                x = c == 0 ? 1e-40f : -3e-42f;
                            in[c].push_back(x);
                        }
                    sample += length;
                    std::vector<float> interleavedIn(2 * length);
                    std::vector<float> interleavedOut(2 * length, -5.0f);
                    std::vector<float> out[2] = {std::vector<float>(length, -5.0f), std::vector<float>(length, -5.0f)};
                    CAudioStreams inputs(2);
                    CAudioStreams outputs(2);
                    for (int c = 0; c < 2; ++c)
                    {
                        for (int s = 0; s < length; ++s)
                            interleavedIn[2 * s + c] = in[c][s];
                        if (layout == kInterleaved)
                        {
                            inputs.GetStream(c).SetBuffer(interleavedIn.data(), 2 * length, 2);
                            inputs.GetStream(c).SetOffset(c);
                            outputs.GetStream(c).SetBuffer(interleavedOut.data(), 2 * length, 2);
                            outputs.GetStream(c).SetOffset(c);
                            continue;
                        }
                        if (layout == kInPlace)
                            out[c] = in[c];
                        inputs.GetStream(c).SetBuffer(layout == kInPlace ? out[c].data() : in[c].data(), length, 1);
                        outputs.GetStream(c).SetBuffer(out[layout == kOneOutput ? 0 : c].data(), length, 1);
                    }
                    ++block;
                    std::vector<double> end = kind.end;
                    for (double& value : end)
                        value *= 1.0 - 0.1 * (block % 4);
                    CProcessingBlock processing;
                    processing.inputs = &inputs;
                    processing.outputs = &outputs;
                    processing.samplesCount = length;
                    processing.propertiesVariations = ramps.Next(end, length);
                    filter->Process(processing);
                    for (int c = 0; c < 2; ++c)
                        for (int s = 0; s < length; ++s)
                        {
                            float y = 0.0f;
                            if (layout == kInterleaved)
                                y = interleavedOut[2 * s + c];
                            else if (layout == kOneOutput)
                                y = c == 0 ? 0.0f : out[0][s];
                            else
                                y = out[c][s];
                            renders[layout].push_back(y);
                        }
                }
        }
        std::vector<float> secondOnly = renders[kInterleaved];
        for (size_t k = 0, offset = 0; k < 2 * (sizeof(lengths) / sizeof(lengths[0])); ++k)
        {
            const size_t length = static_cast<size_t>(lengths[k % (sizeof(lengths) / sizeof(lengths[0]))]);
            std::fill(secondOnly.begin() + offset, secondOnly.begin() + offset + length, 0.0f);
            offset += 2 * length;
        }
        for (int layout = kSeparate; layout < kLayouts; ++layout)
        {
            SCOPED_TRACE(layout);
            const std::vector<float>& expected = layout == kOneOutput ? secondOnly : renders[kInterleaved];
            ASSERT_EQ(expected.size(), renders[layout].size());
            EXPECT_EQ(0, std::memcmp(expected.data(), renders[layout].data(), expected.size() * sizeof(float)));
        }
        for (float y : renders[kInterleaved])
            ASSERT_TRUE(std::isfinite(y));
    }
}

// A ramped stereo block whose outputs land in place on the other channel's
// input (each output sample on the input sample it comes from, channels
// crossed) reads every input before it is written over: the outputs are
// those of separate streams, channels swapped, bit for bit, for peaks and
// shelves, blocks shorter and longer than the runs.
TEST(BiquadFilterTest, RampedStereoBlocksWithCrossedInPlaceOutputsGiveTheSeparateBits)
{
    const std::vector<double> peaks[] = {{300.0, 0.7, -9.0}, {2500.0, 1.6, 14.0}};
    const std::vector<double> shelves[] = {{120.0, 6.0}, {900.0, -11.0}};
    for (int kind = 0; kind < 2; ++kind)
        for (int length : {3, 16, 37})
        {
            SCOPED_TRACE(::testing::Message() << (kind == 0 ? "peak" : "low shelf") << ", " << length << " samples");
            const std::vector<double>* ends = kind == 0 ? peaks : shelves;
            std::unique_ptr<CBiquadFilter> separate;
            std::unique_ptr<CBiquadFilter> crossed;
            if (kind == 0)
            {
                separate.reset(new CPeakFilter(2));
                crossed.reset(new CPeakFilter(2));
            }
            else
            {
                separate.reset(new CLowShelfFilter(2));
                crossed.reset(new CLowShelfFilter(2));
            }
            CRamps* ramps[2] = {nullptr, nullptr};
            std::unique_ptr<CRamps> keep[2];
            CBiquadFilter* filters[2] = {separate.get(), crossed.get()};
            for (int f = 0; f < 2; ++f)
            {
                InitFilter(*filters[f], 44100.0);
                SetParams(*filters[f], ends[0]);
                keep[f].reset(new CRamps(*filters[f], ends[0]));
                ramps[f] = keep[f].get();
            }
            long sample = 0;
            for (int block = 1; block <= 5; ++block)
            {
                std::vector<float> in[2];
                for (int c = 0; c < 2; ++c)
                    for (int s = 0; s < length; ++s)
                        in[c].push_back(static_cast<float>(0.6 * std::sin(0.07 * (c + 1) * (sample + s)) +
                                                           0.2 * std::sin(2.1 * (sample + s) + c)));
                sample += length;
                const std::vector<double>& end = ends[block % 2];

                CBuffers buffers(2, length);
                buffers.in[0] = in[0];
                buffers.in[1] = in[1];
                for (int c = 0; c < 2; ++c)
                    buffers.inputs.GetStream(c).SetBuffer(buffers.in[c].data(), length, 1);
                separate->Process(buffers.Block(length, ramps[0]->Next(end, length)));

                std::vector<float> memory[2] = {in[0], in[1]};
                CAudioStreams inputs(2);
                CAudioStreams outputs(2);
                for (int c = 0; c < 2; ++c)
                {
                    inputs.GetStream(c).SetBuffer(memory[c].data(), length, 1);
                    outputs.GetStream(c).SetBuffer(memory[1 - c].data(), length, 1);
                }
                CProcessingBlock processing;
                processing.inputs = &inputs;
                processing.outputs = &outputs;
                processing.samplesCount = length;
                processing.propertiesVariations = ramps[1]->Next(end, length);
                crossed->Process(processing);

                for (int c = 0; c < 2; ++c)
                    EXPECT_EQ(0, std::memcmp(buffers.out[c].data(), memory[1 - c].data(), length * sizeof(float)))
                        << "block " << block << ", channel " << c;
            }
        }
}

// A ramped stereo block, in place on the routing tables a chain hands its
// members, filters frame s with the cookbook design of the values the ramp
// has reached there, start + s (end - start) / n: the first frame with the
// block's start values, none a frame early or late, block after block, for
// blocks shorter and longer than the designs made ahead.
TEST(BiquadFilterTest, RampedBlocksFilterEachFrameWithTheDesignOfItsValues)
{
    const double rate = 44100.0;
    const std::vector<double> ends[] = {{300.0, 0.7, -9.0}, {2500.0, 1.6, 14.0}};
    for (int length : {1, 2, 15, 16, 17, 33, 40, 100})
    {
        SCOPED_TRACE(length);
        CPeakFilter filter(2);
        InitFilter(filter, rate);
        SetParams(filter, ends[0]);
        CRamps ramps(filter, ends[0]);
        CBiquadSection reference(2);
        CRoutedBlock routed;
        std::vector<double> start = ends[0];
        long sample = 0;
        double worst = 0.0;
        for (int block = 1; block <= 6; ++block)
        {
            const std::vector<double>& end = ends[block % 2];
            CBuffers buffers(2, length);
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < length; ++s)
                    buffers.in[c][s] = static_cast<float>(0.5 * std::sin(0.05 * (c + 1) * (sample + s)));
            std::vector<double> expected[2];
            for (int s = 0; s < length; ++s)
            {
                const double t = static_cast<double>(s) / length;
                const CCoefficients c = CookbookPeak(rate, start[0] + (end[0] - start[0]) * t,
                                                     start[1] + (end[1] - start[1]) * t,
                                                     start[2] + (end[2] - start[2]) * t);
                reference.b0 = c.b0;
                reference.b1 = c.b1;
                reference.b2 = c.b2;
                reference.a1 = c.a1;
                reference.a2 = c.a2;
                double frame[2] = {buffers.in[0][s], buffers.in[1][s]};
                reference.ProcessFrame(frame);
                expected[0].push_back(frame[0]);
                expected[1].push_back(frame[1]);
            }
            CProcessingBlock block0 = buffers.Block(length, ramps.Next(end, length));
            block0.outputs = block0.inputs;
            filter.Process(routed.Route(block0));
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < length; ++s)
                    worst = std::max(worst, std::fabs(buffers.in[c][s] - expected[c][s]));
            start = end;
            sample += length;
        }
        // The float outputs' rounding and the ramp designs' few units in
        // the last place; a design one frame off moves these outputs by
        // more than 1e-3.
        EXPECT_LT(worst, 1e-5);
    }
}

// Whatever design a ramped block starts from (a settled value's, the end
// design of a ramp that led into it, a ramp that did not move, the clamped
// top of the range, values that jumped between blocks), each of its frames
// is filtered with the design of the values the ramp has reached there,
// start + s (end - start) / n, as a filter settled on them designs it:
// peaks and both shelves, up and down, for blocks shorter and longer than
// the designs made ahead.
TEST(BiquadFilterTest, RampedBlocksFollowTheirValuesFromAnyDesignInForce)
{
    const double rate = 44100.0;
    enum EStep
    {
        kRamp,   // a ramped block to the values
        kSettle, // the values set between blocks
    };
    struct CStep
    {
        EStep kind;
        std::vector<double> values; // Frequency, Bandwidth (peak only), Gain
    };
    struct CKind
    {
        const char* name;
        std::function<std::unique_ptr<CBiquadFilter>()> make;
        std::vector<CStep> steps;
    };
    const CKind kinds[] = {
        {"peak",
         [] { return std::unique_ptr<CBiquadFilter>(new CPeakFilter(2)); },
         {{kSettle, {400.0, 0.9, 6.0}},
          {kRamp, {2500.0, 1.6, -12.0}},
          {kRamp, {400.0, 0.9, 6.0}},
          {kRamp, {400.0, 0.9, 6.0}},
          {kRamp, {23000.0, 2.0, 18.0}},
          {kRamp, {900.0, 0.4, -3.0}},
          {kSettle, {2500.0, 1.6, -12.0}},
          {kRamp, {60.0, 3.0, 30.0}},
          {kSettle, {5000.0, 0.7, 2.0}},
          {kRamp, {4000.0, 0.7, 2.0}}}},
        {"low shelf",
         [] { return std::unique_ptr<CBiquadFilter>(new CLowShelfFilter(2)); },
         {{kSettle, {300.0, 9.0}},
          {kRamp, {1800.0, -15.0}},
          {kRamp, {300.0, 9.0}},
          {kRamp, {300.0, 9.0}},
          {kRamp, {23000.0, 4.0}},
          {kRamp, {120.0, -30.0}},
          {kSettle, {1800.0, -15.0}},
          {kRamp, {40.0, 40.0}}}},
        {"high shelf",
         [] { return std::unique_ptr<CBiquadFilter>(new CHighShelfFilter(2)); },
         {{kSettle, {6000.0, -9.0}},
          {kRamp, {1200.0, 12.0}},
          {kRamp, {6000.0, -9.0}},
          {kRamp, {6000.0, -9.0}},
          {kRamp, {22500.0, 3.0}},
          {kRamp, {15000.0, -24.0}},
          {kSettle, {1200.0, 12.0}},
          {kRamp, {9000.0, 0.0}}}},
    };
    for (const CKind& kind : kinds)
        for (int length : {5, 16, 40, 130})
        {
            SCOPED_TRACE(::testing::Message() << kind.name << ", " << length << " samples");
            std::unique_ptr<CBiquadFilter> filter = kind.make();
            InitFilter(*filter, rate);
            std::vector<double> start = kind.steps.front().values;
            SetParams(*filter, start);
            std::unique_ptr<CRamps> ramps(new CRamps(*filter, start));
            std::unique_ptr<CBiquadFilter> settled = kind.make();
            InitFilter(*settled, rate);
            CBiquadSection reference(2);
            CRoutedBlock routed;
            long sample = 0;
            double worst = 0.0;
            for (const CStep& step : kind.steps)
            {
                if (step.kind == kSettle)
                {
                    // Between blocks, where a host's change lands.
                    SetParams(*filter, step.values);
                    ramps.reset(new CRamps(*filter, step.values));
                    start = step.values;
                    continue;
                }
                CBuffers buffers(2, length);
                std::vector<double> expected[2];
                for (int s = 0; s < length; ++s)
                {
                    const double t = static_cast<double>(s) / length;
                    std::vector<double> values(start.size());
                    for (size_t k = 0; k < start.size(); ++k)
                        values[k] = start[k] + (step.values[k] - start[k]) * t;
                    SetParams(*settled, values);
                    const CCoefficients c = Coefficients(*settled);
                    reference.b0 = c.b0;
                    reference.b1 = c.b1;
                    reference.b2 = c.b2;
                    reference.a1 = c.a1;
                    reference.a2 = c.a2;
                    double frame[2];
                    for (int channel = 0; channel < 2; ++channel)
                    {
                        buffers.in[channel][s] =
                            static_cast<float>(0.5 * std::sin(0.05 * (channel + 1) * (sample + s)) +
                                               0.2 * std::sin(1.7 * (sample + s) + channel));
                        frame[channel] = buffers.in[channel][s];
                    }
                    reference.ProcessFrame(frame);
                    expected[0].push_back(frame[0]);
                    expected[1].push_back(frame[1]);
                }
                CProcessingBlock block = buffers.Block(length, ramps->Next(step.values, length));
                block.outputs = block.inputs;
                filter->Process(routed.Route(block));
                for (int channel = 0; channel < 2; ++channel)
                    for (int s = 0; s < length; ++s)
                        worst = std::max(worst, std::fabs(buffers.in[channel][s] - expected[channel][s]));
                start = step.values;
                sample += length;
            }
            // The float outputs' rounding; a design one frame off, or the
            // wrong angle's, moves these outputs by more than 1e-3.
            EXPECT_LT(worst, 1e-5);
        }
}

// A first-order ramp driven as the frame loop drives its runs (a frame,
// then runs of up to 16 frames, each finished at once): after every step
// the design in force is the cookbook design of the values the ramp holds
// there, within a few units in the last place, over thousands of frames
// whose designs are made ahead batch after batch, for peaks and both
// shelves, sweeps up and down, fast and slow.
TEST(BiquadFilterTest, LongRampsDrivenInRunsKeepTheirDesignsNearTheCookbook)
{
    struct CCase
    {
        int kind; // 0 peak, 1 low shelf, 2 high shelf
        std::vector<double> start;
        std::vector<double> end;
        int samples;
    };
    const CCase cases[] = {
        {0, {20.0, 0.3, -20.0}, {20000.0, 2.0, 20.0}, 512},
        {0, {15000.0, 1.0, 12.0}, {40.0, 0.5, -6.0}, 4096},
        {0, {1000.0, 0.8, 9.0}, {1000.5, 0.8, 9.0}, 4096},
        {1, {30.0, -30.0}, {18000.0, 30.0}, 1024},
        {1, {5000.0, 6.0}, {4990.0, 5.0}, 4096},
        {2, {21000.0, 12.0}, {100.0, -12.0}, 4096},
    };
    const double rate = 44100.0;
    const double twoPi = 2.0 * kPi;
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " from " << c.start[0] << " Hz over " << c.samples);
        std::unique_ptr<CBiquadFilter> owner;
        if (c.kind == 0)
            owner.reset(new CPeakFilter(2));
        else if (c.kind == 1)
            owner.reset(new CLowShelfFilter(2));
        else
            owner.reset(new CHighShelfFilter(2));
        InitFilter(*owner, rate);
        SetParams(*owner, c.start);
        Tavrel::Audio::DSP::CParamsValues step(static_cast<int>(c.start.size()));
        for (size_t k = 0; k < c.start.size(); ++k)
            step.SetValue(static_cast<int>(k), (c.end[k] - c.start[k]) / c.samples);
        // The cookbook design of the values the ramp holds now.
        const auto cookbook = [&]() -> CCoefficients {
            if (c.kind == 0)
            {
                const CPeakFilter::CParams& v = static_cast<CPeakFilter&>(*owner).GetParameterSets()[0];
                const double alpha = std::sin(v.w0) * v.halfBandwidth;
                const double a0 = 1.0 + alpha / v.gain;
                return {(1.0 + alpha * v.gain) / a0, -2.0 * std::cos(v.w0) / a0, (1.0 - alpha * v.gain) / a0,
                        2.0 * std::cos(v.w0) / a0, -(1.0 - alpha / v.gain) / a0};
            }
            const CShelfFilter::CParams& v = static_cast<CShelfFilter&>(*owner).GetParameterSets()[0];
            const double A = v.s * v.s;
            const double cw = std::cos(v.w0) * (c.kind == 1 ? 1.0 : -1.0);
            const double r = std::sqrt(2.0) * v.s * std::sin(v.w0);
            const double a0 = (A + 1.0) + (A - 1.0) * cw + r;
            const double sign = c.kind == 1 ? 1.0 : -1.0;
            return {A * ((A + 1.0) - (A - 1.0) * cw + r) / a0, sign * 2.0 * A * ((A - 1.0) - (A + 1.0) * cw) / a0,
                    A * ((A + 1.0) - (A - 1.0) * cw - r) / a0, sign * 2.0 * ((A + 1.0) * cw + (A - 1.0)) / a0,
                    -((A + 1.0) + (A - 1.0) * cw - r) / a0};
        };
        const auto drive = [&](auto& filter) {
            filter.ReadParams(step, 1);
            double worst = 0.0;
            double frames[2 * 16] = {};
            for (int n = 0; n < c.samples;)
            {
                const int left = c.samples - n < 16 ? c.samples - n : 16;
                const int run = filter.RampRunLength(2, left);
                if (run > 1)
                {
                    filter.ProcessRampRun(frames, run);
                    filter.FinishRampRun(run, 1);
                    n += run;
                }
                else
                {
                    filter.AdvanceRamp(0);
                    filter.UpdateCoefficients();
                    ++n;
                }
                const double w0 = filter.GetParameterSets()[0].w0;
                if (w0 <= twoPi * CBiquadFilter::kMinNormalisedFrequency ||
                    w0 >= twoPi * CBiquadFilter::kMaxNormalisedFrequency)
                    continue;
                const CCoefficients a = Coefficients(filter);
                const CCoefficients e = cookbook();
                const double pairs[5][2] = {{a.b0, e.b0}, {a.b1, e.b1}, {a.b2, e.b2}, {a.a1, e.a1}, {a.a2, e.a2}};
                for (const auto& pair : pairs)
                    worst = std::max(worst, std::fabs(pair[0] - pair[1]) / std::max(1.0, std::fabs(pair[1])));
            }
            return worst;
        };
        double worst = 0.0;
        if (c.kind == 0)
            worst = drive(static_cast<CPeakFilter&>(*owner));
        else if (c.kind == 1)
            worst = drive(static_cast<CLowShelfFilter&>(*owner));
        else
            worst = drive(static_cast<CHighShelfFilter&>(*owner));
        EXPECT_LT(worst, 1e-14);
    }
}

TEST(BiquadFilterTest, SkippedSilenceClearsTheMemories)
{
    const int samples = 32;
    CPeakFilter filter(1);
    InitFilter(filter, 44100.0);
    SetParams(filter, {500.0, 0.3, 12.0});
    CBuffers buffers(1, samples);
    buffers.in[0][0] = 1.0f;
    filter.Process(buffers.Block(samples));
    const std::vector<float> fresh = buffers.out[0];

    // Zero samples skipped: the ringing goes on.
    buffers.in[0][0] = 0.0f;
    EXPECT_FALSE(filter.ProcessSilentInput(buffers.Block(0)));
    filter.Process(buffers.Block(samples));
    EXPECT_NE(buffers.out[0][0], 0.0f);

    // A skipped block: the next impulse answers like the first one.
    EXPECT_FALSE(filter.ProcessSilentInput(buffers.Block(samples)));
    buffers.in[0][0] = 1.0f;
    filter.Process(buffers.Block(samples));
    EXPECT_EQ(0, std::memcmp(buffers.out[0].data(), fresh.data(), samples * sizeof(float)));
}

TEST(BiquadFilterTest, CloneContinuesExactlyWhereItsSourceStands)
{
    const int samples = 300;
    CPeakFilter filter(2);
    InitFilter(filter, 44100.0);
    SetParams(filter, {700.0, 0.4, 15.0});
    CBuffers buffers(2, samples);
    std::mt19937 random(17);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (auto& channel : buffers.in)
        for (float& x : channel)
            x = noise(random);
    CRamps ramps(filter, {700.0, 0.4, 15.0});
    filter.Process(buffers.Block(samples, ramps.Next({900.0, 0.5, 10.0}, samples)));

    std::unique_ptr<IFilter> clone(filter.Clone());
    CPeakFilter& copy = dynamic_cast<CPeakFilter&>(*clone);
    CRamps copyRamps(copy, {900.0, 0.5, 10.0});
    CBuffers copyBuffers(2, samples);
    for (int block = 0; block < 4; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < samples; ++n)
                buffers.in[c][n] = copyBuffers.in[c][n] = noise(random);
        const std::vector<double> end = {900.0 + 100.0 * block, 0.5, 10.0 - block};
        filter.Process(buffers.Block(samples, block == 0 ? nullptr : ramps.Next(end, samples)));
        copy.Process(copyBuffers.Block(samples, block == 0 ? nullptr : copyRamps.Next(end, samples)));
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(0, std::memcmp(buffers.out[c].data(), copyBuffers.out[c].data(), samples * sizeof(float)))
                << "block " << block << ", channel " << c;
    }

    // The copy publishes its own curves.
    copy.UpdateOutputData();
    EXPECT_NE(&copy.GetOutputCurves().GetValue(0), &filter.GetOutputCurves().GetValue(0));
    EXPECT_EQ(copy.GetGainResponse().inputCoeff0, copy.GetSection().b0);
}

TEST(BiquadFilterTest, ProcessingAllocatesNothingAfterInit)
{
    const int samples = 64;
    CPeakFilter filter(2);
    InitFilter(filter, 44100.0);
    SetParams(filter, {650.0, 1.0, 0.0});
    CRamps ramps(filter, {650.0, 1.0, 0.0});
    CBuffers buffers(2, samples);
    std::mt19937 random(23);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);

    long long allocations = 0;
    for (int block = 0; block < 4000; ++block)
    {
        for (auto& channel : buffers.in)
            for (float& x : channel)
                x = noise(random);
        const std::vector<double> end = {650.0 + 10.0 * (block % 50), 1.0 + 0.01 * (block % 7), (block % 25) - 12.0};
        const IConstFilterPropertiesVariations* variations = (block % 3 == 0) ? nullptr : ramps.Next(end, samples);
        Tavrel::Testing::CScopedAllocationCounter counter;
        filter.Process(buffers.Block(samples, variations));
        filter.UpdateOutputData();
        allocations += counter.GetCount();
    }
    EXPECT_EQ(allocations, 0);
}

TEST(BiquadFilterTest, DescriptionsAndProductInfo)
{
    CPeakFilter filter(2);
    const auto& params = filter.GetInputParamInfos();
    ASSERT_EQ(params.GetCount(), 3);
    struct Expected
    {
        const char* name;
        const char* unit;
        double min, max, def;
    };
    const Expected expected[] = {
        {"Frequency", "Hz", 20.0, 22000.0, 650.0}, {"Bandwidth", "Oct", 0.01, 5.0, 1.0}, {"Gain", "dB", -40.0, 40.0, 0.0}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(params.GetItem(i).GetName(), expected[i].name);
        EXPECT_STREQ(params.GetItem(i).GetUnit(), expected[i].unit);
        EXPECT_EQ(params.GetItem(i).GetMin(), expected[i].min);
        EXPECT_EQ(params.GetItem(i).GetMax(), expected[i].max);
        EXPECT_EQ(params.GetItem(i).GetDefault(), expected[i].def);
    }
    const auto& curves = filter.GetOutputCurveInfos();
    ASSERT_EQ(curves.GetCount(), 3);
    EXPECT_STREQ(curves.GetItem(0).GetName(), "Frequency Response (Gain)");
    EXPECT_STREQ(curves.GetItem(1).GetName(), "Frequency Response (Gain dB)");
    EXPECT_STREQ(curves.GetItem(2).GetName(), "Frequency Response (Phase)");
    EXPECT_STREQ(filter.GetProductInfo().GetName(), "Peak Filter");
    EXPECT_STREQ(filter.GetProductInfo().GetVendor(), "Orvane Audio");
    EXPECT_EQ(filter.GetProductInfo().GetCategory(), 13);
    EXPECT_EQ(filter.GetProcessInfo().GetInputs().GetCount(), 2);
    EXPECT_EQ(filter.GetProcessInfo().GetOutputs().GetCount(), 2);
}

// A ramp driven through the frame loop's hooks: the design made for each
// sample (UpdateCoefficients) stays within a few units in the last place of
// the settled design of the same set 0, for sweeps up and down, fast and
// slow, and across the clamp at the top of the frequency range.
TEST(BiquadFilterTest, RampDesignsStayWithinAFewUnitsOfSettledDesigns)
{
    struct Case
    {
        double from;
        double to;
        int samples;
    };
    for (const Case& c : {Case{20.0, 20000.0, 512}, Case{15000.0, 40.0, 4096}, Case{1000.0, 1000.5, 4096},
                          Case{20000.0, 24000.0, 512}})
    {
        CPeakFilter ramped(1);
        CPeakFilter exact(1);
        InitFilter(ramped, 48000.0);
        InitFilter(exact, 48000.0);
        SetParams(ramped, {c.from, 0.8, 9.0});
        SetParams(exact, {c.from, 0.8, 9.0});
        const double worst =
            LargestRampDesignDistance(ramped, exact, {(c.to - c.from) / c.samples, 0.0, 0.0}, c.samples);
        EXPECT_LT(worst, 1e-14) << c.from << " to " << c.to;
    }
}

// Ramps of every parameter, of first and second order, up and down, near
// the ends of the frequency range (and across the clamps), at the extreme
// gains and bandwidths: in either lane width each sample's design stays
// within a few units in the last place of the settled design of the same
// values, through and beyond the designs made ahead.
TEST(BiquadFilterTest, RampDesignsOfEveryParameterStayNearSettledDesigns)
{
    struct Case
    {
        std::vector<double> start;  // Frequency, Bandwidth, Gain
        std::vector<double> step;   // per sample
        std::vector<double> step2;  // per sample and sample
    };
    const Case cases[] = {
        {{20.0, 0.01, -40.0}, {0.01, 0.0001, 0.02}, {0.0, 0.0, 0.0}},
        {{21900.0, 5.0, 40.0}, {0.5, -0.001, -0.01}, {0.001, 0.0, 0.0}},
        {{22050.0, 1.0, 12.0}, {-2.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
        {{2.0, 0.3, -3.0}, {0.0, 0.0, 0.0}, {1e-4, 1e-6, 1e-5}},
        {{1000.0, 2.0, 24.0}, {3.0, 0.002, -0.05}, {-0.01, -1e-6, 1e-4}},
    };
    for (bool wide : {true, false})
        for (const Case& c : cases)
        {
            CPeakFilter ramped(2);
            CPeakFilter exact(2);
            InitFilter(ramped, 44100.0);
            InitFilter(exact, 44100.0);
            SetParams(ramped, c.start);
            SetParams(exact, c.start);
            const double worst = LargestRelativeRampDesignDistance(ramped, exact, c.step, c.step2, 203, wide);
            EXPECT_LT(worst, 2e-14) << c.start[0] << " Hz, wide " << wide;
        }
}

// Ramped blocks design their start and end values with the series sines;
// settled values given outside ramps still get the library's design, bit
// for bit what a filter that never ramped designs for them.
TEST(BiquadFilterTest, SettledValuesAfterRampsGetTheDesignOfAFilterThatNeverRamped)
{
    CPeakFilter ramped(2);
    CPeakFilter fresh(2);
    InitFilter(ramped, 44100.0);
    InitFilter(fresh, 44100.0);
    SetParams(ramped, {500.0, 1.0, 0.0});
    CRamps ramps(ramped, {500.0, 1.0, 0.0});
    CBuffers buffers(2, 16);
    for (int block = 0; block < 5; ++block)
        ramped.Process(buffers.Block(16, ramps.Next({500.0 + 300.0 * (block + 1), 1.0 + 0.1 * block, 3.0 * block}, 16)));
    const CCoefficients endOfRamp = Coefficients(ramped);
    SetParams(fresh, {2000.0, 1.4, 12.0});
    ExpectCoefficientsNear(endOfRamp, Coefficients(fresh), 1e-15);
    for (const std::vector<double>& values :
         {std::vector<double>{2500.0, 0.4, -7.5}, std::vector<double>{21000.0, 5.0, 40.0}})
    {
        SetParams(ramped, values);
        SetParams(fresh, values);
        const CCoefficients a = Coefficients(ramped);
        const CCoefficients b = Coefficients(fresh);
        EXPECT_EQ(0, std::memcmp(&a, &b, sizeof(a))) << values[0] << " Hz";
    }
}

// After every ramped block the design in force is bit for bit the one a
// fresh filter that jumps to the block's end values in one sample designs
// for them without designs made ahead, in both lane widths, block after block: peaks and both shelves,
// blocks shorter and longer than the designs made ahead, ramps of one value
// and of all, ends at the clamped frequency and below the narrowest width.
TEST(BiquadFilterTest, RampedBlocksEndOnTheDesignOfTheirEndValues)
{
    using Tavrel::Audio::DSP::Lanes::AllowWideLanes;
    enum EKind
    {
        kPeak,
        kLowShelf,
        kHighShelf
    };
    struct Case
    {
        EKind kind;
        int samples;
        std::vector<double> start;
        std::vector<double> end;
    };
    const Case cases[] = {
        {kPeak, 1, {300.0, 1.0, 0.0}, {320.0, 1.0, 0.0}},
        {kPeak, 2, {300.0, 1.0, 3.0}, {340.0, 1.3, -6.0}},
        {kPeak, 15, {5000.0, 0.5, 12.0}, {5600.0, 0.5, 12.0}},
        {kPeak, 16, {2000.0, 2.0, -20.0}, {2400.0, 2.5, 18.0}},
        {kPeak, 16, {700.0, 0.3, 6.0}, {700.0, 0.3, 7.5}},
        {kPeak, 17, {80.0, 4.0, 40.0}, {90.0, 0.002, -40.0}},
        {kPeak, 33, {12000.0, 1.0, 1.0}, {22000.0, 1.0, 1.0}},
        {kPeak, 128, {21000.0, 5.0, -3.0}, {20000.0, 4.5, 9.0}},
        {kLowShelf, 1, {300.0, 0.0}, {320.0, 0.0}},
        {kLowShelf, 5, {1000.0, 6.0}, {900.0, -6.5}},
        {kLowShelf, 16, {2000.0, 12.0}, {2400.0, 12.0}},
        {kLowShelf, 31, {10.0, -40.0}, {12.0, 40.0}},
        {kLowShelf, 128, {500.0, 3.0}, {22000.0, 2.0}},
        {kHighShelf, 2, {6000.0, -3.0}, {6100.0, 4.0}},
        {kHighShelf, 16, {8000.0, 20.0}, {8000.0, 21.0}},
        {kHighShelf, 17, {15000.0, 0.0}, {21500.0, -12.0}},
        {kHighShelf, 100, {40.0, 9.0}, {60.0, -9.0}},
    };
    const auto make = [](EKind kind) -> std::unique_ptr<CBiquadFilter> {
        if (kind == kPeak)
            return std::make_unique<CPeakFilter>(2);
        if (kind == kLowShelf)
            return std::make_unique<CLowShelfFilter>(2);
        return std::make_unique<CHighShelfFilter>(2);
    };
    for (bool wide : {true, false})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << (wide ? "four" : "two") << "-double lanes, kind " << c.kind << ", "
                                              << c.samples << " samples from " << c.start[0] << " Hz");
            AllowWideLanes(wide);
            std::unique_ptr<CBiquadFilter> ramped = make(c.kind);
            InitFilter(*ramped, 44100.0);
            SetParams(*ramped, c.start);
            CRamps ramps(*ramped, c.start);
            CBuffers buffers(2, c.samples);
            for (int s = 0; s < c.samples; ++s)
                buffers.in[0][s] = buffers.in[1][s] = static_cast<float>(0.5 * std::sin(0.07 * s));
            // There and back and there again.
            for (const std::vector<double>* target : {&c.end, &c.start, &c.end})
            {
                ramped->Process(buffers.Block(c.samples, ramps.Next(*target, c.samples)));

                std::unique_ptr<CBiquadFilter> reference = make(c.kind);
                InitFilter(*reference, 44100.0);
                std::vector<double> elsewhere = *target;
                elsewhere[0] *= 0.75;
                elsewhere.back() = elsewhere.back() > 0.0 ? -10.0 : 10.0;
                SetParams(*reference, elsewhere);
                CRamps jump(*reference, elsewhere);
                CBuffers one(2, 1);
                // In the two-double lanes, which make no designs ahead.
                AllowWideLanes(false);
                reference->Process(one.Block(1, jump.Next(*target, 1)));
                AllowWideLanes(wide);

                const CCoefficients x = Coefficients(*ramped);
                const CCoefficients y = Coefficients(*reference);
                EXPECT_EQ(0, std::memcmp(&x, &y, sizeof(x)));
            }
            AllowWideLanes(true);
        }
}

TEST(BiquadFilterTest, HooksNeverReachPastTheParameterSets)
{
    CPeakFilter filter(1);
    InitFilter(filter, 48000.0);
    SetParams(filter, {1000.0, 1.0, 6.0});
    const CPeakFilter::CParameterSets before = filter.GetParameterSets();
    Tavrel::Audio::DSP::CParamsValues values(3);
    values.SetValue(0, 5.0);
    Tavrel::Audio::DSP::CParamsValues shortValues(2);
    // A fourth ramp order, a set below 0, a step past the last set and a
    // vector too short for the parameters change nothing.
    filter.ReadParams(values, 3);
    filter.ReadParams(values, -1);
    filter.ReadParams(shortValues, 1);
    filter.AdvanceRamp(2);
    filter.AdvanceRamp(-1);
    for (int k = 0; k < CPeakFilter::CParameterSets::kCount; ++k)
    {
        EXPECT_EQ(filter.GetParameterSets()[k].w0, before[k].w0) << "set " << k;
        EXPECT_EQ(filter.GetParameterSets()[k].halfBandwidth, before[k].halfBandwidth) << "set " << k;
        EXPECT_EQ(filter.GetParameterSets()[k].gain, before[k].gain) << "set " << k;
    }
    // Freshly made, the ramp sets are neutral steps.
    CPeakFilter fresh(1);
    for (int k = 1; k < CPeakFilter::CParameterSets::kCount; ++k)
    {
        EXPECT_EQ(fresh.GetParameterSets()[k].w0, 0.0);
        EXPECT_EQ(fresh.GetParameterSets()[k].halfBandwidth, 0.0);
        EXPECT_EQ(fresh.GetParameterSets()[k].gain, 1.0);
    }
}

// Channels filtered two at a time give, bit for bit, what filtering each
// alone gives, tiny and non-number values included; an odd channel runs on
// its own.
TEST(BiquadSectionTest, PairedChannelsFilterExactlyAsSingleOnes)
{
    Tavrel::Audio::DSP::Filters::CBiquadSection together(3);
    Tavrel::Audio::DSP::Filters::CBiquadSection alone(1);
    for (auto* section : {&together, &alone})
    {
        section->b0 = 0.2929;
        section->b1 = 0.5858;
        section->b2 = 0.2929;
        section->a1 = 0.0;
        section->a2 = -0.1716;
    }
    std::vector<Tavrel::Audio::DSP::Filters::CBiquadSection> singles(3, alone);
    const double specials[] = {0.0, -0.0, 1e-310, -0x1p-1021 * 0.5, std::nan("")};
    for (int n = 0; n < 400; ++n)
    {
        double frame[3];
        for (int c = 0; c < 3; ++c)
            frame[c] = n % 37 == 5 * c ? specials[(n / 37 + c) % 5]
                                       : std::sin(0.13 * n * (c + 1)) * (n % 9 ? 1.0 : 1e-300);
        double expected[3];
        for (int c = 0; c < 3; ++c)
        {
            expected[c] = frame[c];
            singles[c].ProcessFrame(&expected[c]);
        }
        together.ProcessFrame(frame);
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(0, std::memcmp(&expected[c], &frame[c], sizeof(double))) << n << " " << c;
    }
}

// Changing the channel count keeps what the kept channels remember and
// starts new ones from silence, also where a new channel shares its pair of
// memories with a kept one (3 -> 4) or a dropped one left it (4 -> 3 -> 4).
TEST(BiquadSectionTest, ChannelCountChangesKeepTheKeptChannelsAndStartNewOnesSilent)
{
    using Tavrel::Audio::DSP::Filters::CBiquadSection;
    CBiquadSection section(3);
    CBiquadSection alone(1);
    for (auto* s : {&section, &alone})
    {
        s->b0 = 0.5;
        s->b1 = 0.25;
        s->b2 = -0.125;
        s->a1 = 0.75;
        s->a2 = -0.25;
    }
    std::vector<CBiquadSection> singles(4, alone);
    int n = 0;
    const auto run = [&](int channels, int samples) {
        for (int end = n + samples; n < end; ++n)
        {
            double frame[4];
            for (int c = 0; c < channels; ++c)
                frame[c] = std::sin(0.21 * n * (c + 1)) + 0.1 * c;
            double expected[4];
            for (int c = 0; c < channels; ++c)
            {
                expected[c] = frame[c];
                singles[c].ProcessFrame(&expected[c]);
            }
            section.ProcessFrame(frame);
            for (int c = 0; c < channels; ++c)
                ASSERT_EQ(0, std::memcmp(&expected[c], &frame[c], sizeof(double))) << n << " " << c;
        }
    };
    run(3, 50);
    section.SetChannelsCount(4);
    EXPECT_EQ(section.GetChannelsCount(), 4);
    run(4, 50);
    section.SetChannelsCount(3);
    singles[3] = alone;
    run(3, 20);
    section.SetChannelsCount(4);
    const CBiquadSection::CChannelState fresh = section.GetState(3);
    EXPECT_EQ(fresh.x1, 0.0);
    EXPECT_EQ(fresh.x2, 0.0);
    EXPECT_EQ(fresh.y1, 0.0);
    EXPECT_EQ(fresh.y2, 0.0);
    run(4, 50);
    section.SetChannelsCount(1);
    run(1, 20);
}
