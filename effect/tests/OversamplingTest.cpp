#include "effect/Oversampling.h"

#include "audio/dsp/LaneWidth.h"
#include "effect/CoreBlocks.h"

#include "foundation/tests/allocation/AllocationCounter.h"
#include "serialization/XMLDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

using PluginsFilters::CDecimator;
using PluginsFilters::CHalfBandFilter;
using PluginsFilters::COversampler;
using PluginsFilters::COversamplingStage;
using PluginsFilters::CScaledLUTFunction;
using PluginsFilters::ShapeOversampled;
using PluginsFilters::ShapeOversampledPair;

namespace {

const double kPi = 3.141592653589793;

// The designs as published with the effect, kept here independently of the
// code under test.
struct CDesignCase
{
    const char* name;
    int sections;
    bool steep;
    std::vector<double> pathA;
    std::vector<double> pathB;
};

const std::vector<CDesignCase>& Designs()
{
    static const std::vector<CDesignCase> designs = {
        {"steep 0", 0, true, {}, {}},
        {"steep 1", 1, true, {0.23647102099689224}, {0.7145421497126001}},
        {"gentle 1", 1, false, {0.23647102099689224}, {0.7145421497126001}},
        {"gentle 2", 2, false, {0.07986642623635751, 0.5453536510711322}, {0.28382934487410993, 0.8344118914807379}},
        {"gentle 3",
         3,
         false,
         {0.06029739095712437, 0.4125907203610563, 0.7727156537429234},
         {0.21597144456092948, 0.6043586264658363, 0.9238861386532906}},
        {"gentle 4",
         4,
         false,
         {0.03583278843106211, 0.2720401433964576, 0.5720571972357003, 0.827124761997324},
         {0.1340901419430669, 0.4243248712718685, 0.7062921421386394, 0.9415030941737551}},
        {"gentle 5",
         5,
         false,
         {0.02366831419883467, 0.18989476227180174, 0.43157318062118555, 0.6632020224193995, 0.860015542499582},
         {0.09056555904993387, 0.3078575723749043, 0.5516782402507934, 0.7652146863779808, 0.9524772837866754}},
        {"gentle 6",
         6,
         false,
         {0.01677466677723562, 0.13902148819717805, 0.3325011117394731, 0.53766105314488, 0.7214184024215805,
          0.8821858402078155},
         {0.06501319274445962, 0.23094129990840923, 0.4364942348420355, 0.6329609551399348, 0.8037808679411123,
          0.9599687404800694}},
        {"steep 2", 2, true, {0.12073211751675449, 0.6632020224193995}, {0.3903621872345006, 0.890786832653497}},
        {"steep 3",
         3,
         true,
         {0.1271414136264853, 0.6528245886369117, 0.9176942834328115},
         {0.40056789819445626, 0.8204163891923343, 0.9763114515836773}},
        {"steep 4",
         4,
         true,
         {0.07711507983241622, 0.4820706250610472, 0.7968204713315797, 0.9412514277740471},
         {0.2659685265210946, 0.6651041532634957, 0.8841015085506159, 0.9820054141886075}},
        {"steep 5",
         5,
         true,
         {0.051457617441190984, 0.35978656070567017, 0.6725475931034693, 0.8590884928249939, 0.9540209867860787},
         {0.18621906251989334, 0.529951372847964, 0.7810257527489514, 0.9141815687605308, 0.985475023014907}},
        {"steep 6",
         6,
         true,
         {0.036681502163648017, 0.2746317593794541, 0.5610989697879195, 0.769741833862266, 0.8922608180038789,
          0.962094548378084},
         {0.13654762463195771, 0.42313861743656667, 0.6775400499741616, 0.839889624849638, 0.9315419599631839,
          0.9878163707328971}},
    };
    return designs;
}

const CDesignCase& FindDesign(int sections, bool steep)
{
    for (const CDesignCase& design : Designs())
        if (design.sections == sections && design.steep == steep)
            return design;
    return Designs().front();
}

// The transfer function of a two-path half-band filter with output gain g:
// H(z) = g (A(z^2) + z^-1 B(z^2)), each path a product of (a + z^-2) / (1 + a z^-2).
std::complex<double> Response(const std::vector<double>& pathA, const std::vector<double>& pathB, double gain,
                              double f)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f);
    const std::complex<double> z2 = z1 * z1;
    std::complex<double> a = 1.0;
    std::complex<double> b = 1.0;
    for (double c : pathA)
        a *= (c + z2) / (1.0 + c * z2);
    for (double c : pathB)
        b *= (c + z2) / (1.0 + c * z2);
    return gain * (a + z1 * b);
}

// The DFT of an impulse response at f cycles per sample.
std::complex<double> Measure(const std::vector<double>& impulse, double f)
{
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < impulse.size(); ++n)
        sum += impulse[n] * std::polar(1.0, -2.0 * kPi * f * static_cast<double>(n));
    return sum;
}

std::vector<double> ImpulseResponse(CHalfBandFilter& filter, int length)
{
    std::vector<double> impulse(static_cast<size_t>(length));
    for (int n = 0; n < length; ++n)
    {
        double x = n == 0 ? 1.0 : 0.0;
        filter.Process(0, x);
        impulse[static_cast<size_t>(n)] = x;
    }
    return impulse;
}

double dB(double magnitude)
{
    return 20.0 * std::log10(magnitude);
}

// A function object standing for the core's transfer function.
struct CLinear
{
    double gain;
    double offset;
    double Evaluate(double x) const { return gain * x + offset; }
};

// Amplitude of the f-cycles-per-sample component of x[from, from + count),
// by least squares over whole periods.
double Amplitude(const std::vector<double>& x, size_t from, size_t count, double f)
{
    double s = 0.0;
    double c = 0.0;
    for (size_t n = from; n < from + count; ++n)
    {
        s += x[n] * std::sin(2.0 * kPi * f * static_cast<double>(n));
        c += x[n] * std::cos(2.0 * kPi * f * static_cast<double>(n));
    }
    return 2.0 * std::hypot(s, c) / static_cast<double>(count);
}

bool IsPositiveZero(double value)
{
    return value == 0.0 && !std::signbit(value);
}

// Two channel memories hold the same values, bit for bit (compared field by
// field: the record has padding).
bool SameMemories(const CHalfBandFilter::CChannelState& a, const CHalfBandFilter::CChannelState& b)
{
    if (a.sectionsCount != b.sectionsCount)
        return false;
    const auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof(double)) == 0; };
    for (int i = 0; i < CHalfBandFilter::kMaxSections; ++i)
        for (int path = 0; path < 2; ++path)
        {
            const CHalfBandFilter::CSectionState x = path == 0 ? a.PathA(i) : a.PathB(i);
            const CHalfBandFilter::CSectionState y = path == 0 ? b.PathA(i) : b.PathB(i);
            if (!same(x.x0, y.x0) || !same(x.x1, y.x1) || !same(x.x2, y.x2) || !same(x.y0, y.y0) ||
                !same(x.y1, y.y1) || !same(x.y2, y.y2))
                return false;
        }
    return same(a.delayedB, b.delayedB);
}

// Both filters of the first `stages` stages of two oversamplers hold the
// same memories for each of `channels` channels.
void ExpectSameMemories(const COversampler& a, const COversampler& b, int stages, int channels)
{
    for (int s = 0; s < stages; ++s)
        for (int c = 0; c < channels; ++c)
        {
            SCOPED_TRACE(testing::Message() << "stage " << s << ", channel " << c);
            EXPECT_TRUE(SameMemories(a.GetStage(s).GetInterpolator().GetChannelState(c),
                                     b.GetStage(s).GetInterpolator().GetChannelState(c)));
            EXPECT_TRUE(SameMemories(a.GetStage(s).GetDecimator().GetChannelState(c),
                                     b.GetStage(s).GetDecimator().GetChannelState(c)));
        }
}

// The identity curve: the filters alone.
struct CIdentity
{
    double Evaluate(double x) const { return x; }
};

// Zeros of both signs, a subnormal, values around the bound below which the
// filters flush their memories, and two plain values.
const double kSpecials[] = {0.0, -0.0, 1e-310, -0x1p-1021 * 0.75, 0x1p-1021, -0x1p-1021, 3.0, -2.5};

// `body(level, sections, steep, wide)` at 2x and 4x, for four designs, in
// two-double lanes and (where the processor has them) four-double lanes;
// stops at the first fatal failure.
template <class FBody>
void ForEachLaneCase(FBody body)
{
    const bool wideAvailable = Tavrel::Audio::DSP::Lanes::WideLanes();
    for (int level = 1; level <= 2; ++level)
        for (const auto& design : {std::make_pair(3, true), std::make_pair(1, false), std::make_pair(6, false),
                                   std::make_pair(0, true)})
            for (const bool wide : {false, true})
            {
                if (wide && !wideAvailable)
                    continue;
                SCOPED_TRACE(testing::Message() << "level " << level << ", sections " << design.first
                                                << (wide ? ", four-double lanes" : ", two-double lanes"));
                body(level, design.first, design.second, wide);
                if (testing::Test::HasFatalFailure())
                    return;
            }
}

} // namespace

// ---------------------------------------------------------------------------
// Half-band designs

TEST(HalfBandFilterTest, NewFilterHasZeroCoefficientsGainHalfAndGentleFamily)
{
    const CHalfBandFilter filter(2, 6);
    EXPECT_EQ(6, filter.GetSectionsCount());
    EXPECT_EQ(0.5, filter.GetGain());
    EXPECT_FALSE(filter.IsSteep());
    EXPECT_EQ(2, filter.GetChannelsCount());
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(0.0, filter.GetPathA()[i]);
        EXPECT_EQ(0.0, filter.GetPathB()[i]);
    }
}

TEST(HalfBandFilterTest, DesignsCopyTheTableExactly)
{
    for (const CDesignCase& design : Designs())
    {
        SCOPED_TRACE(design.name);
        CHalfBandFilter filter(1, 6);
        filter.Design(design.sections, design.steep);
        ASSERT_EQ(design.sections, filter.GetSectionsCount());
        EXPECT_EQ(design.steep, filter.IsSteep());
        for (int i = 0; i < design.sections; ++i)
        {
            // Bit for bit: the designs are not recomputed.
            EXPECT_EQ(0, std::memcmp(&design.pathA[static_cast<size_t>(i)], &filter.GetPathA()[i], sizeof(double)));
            EXPECT_EQ(0, std::memcmp(&design.pathB[static_cast<size_t>(i)], &filter.GetPathB()[i], sizeof(double)));
        }
    }
}

// Designing again gives the table's design whatever came between: the same
// design, another one, or a section count set directly (which leaves
// coefficients of its own).
TEST(HalfBandFilterTest, DesigningAgainAlwaysGivesTheTablesDesign)
{
    const auto expectDesign = [](const CHalfBandFilter& filter, const CDesignCase& design) {
        ASSERT_EQ(design.sections, filter.GetSectionsCount());
        EXPECT_EQ(design.steep, filter.IsSteep());
        for (int i = 0; i < CHalfBandFilter::kMaxSections; ++i)
        {
            const double a = i < design.sections ? design.pathA[static_cast<size_t>(i)] : 0.0;
            const double b = i < design.sections ? design.pathB[static_cast<size_t>(i)] : 0.0;
            EXPECT_EQ(0, std::memcmp(&a, &filter.GetPathA()[i], sizeof(double))) << i;
            EXPECT_EQ(0, std::memcmp(&b, &filter.GetPathB()[i], sizeof(double))) << i;
        }
    };
    for (const CDesignCase& design : Designs())
        for (int between = 0; between < 4; ++between)
        {
            SCOPED_TRACE(::testing::Message() << design.name << ", " << between);
            CHalfBandFilter filter(1, 6);
            filter.Design(design.sections, design.steep);
            if (between == 1)
                filter.Design(design.sections == 3 ? 5 : 3, !design.steep);
            else if (between == 2)
                filter.SetSectionsCount(design.sections > 1 ? design.sections - 1 : 6);
            else if (between == 3)
            {
                filter.SetSectionsCount(1);
                filter.SetSectionsCount(6);
            }
            filter.Design(design.sections, design.steep);
            expectDesign(filter, design);
            filter.Design(design.sections, design.steep);
            expectDesign(filter, design);
        }
}

TEST(HalfBandFilterTest, CountsOutsideTheTableGiveTheFamilysFourSectionDesign)
{
    const struct
    {
        int sections;
        bool steep;
    } cases[] = {{0, false}, {7, false}, {-1, false}, {7, true}, {-3, true}, {100, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sections);
        CHalfBandFilter filter(1, 6);
        filter.Design(c.sections, c.steep);
        const CDesignCase& four = FindDesign(4, c.steep);
        ASSERT_EQ(4, filter.GetSectionsCount());
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(four.pathA[static_cast<size_t>(i)], filter.GetPathA()[i]);
            EXPECT_EQ(four.pathB[static_cast<size_t>(i)], filter.GetPathB()[i]);
        }
    }
}

TEST(HalfBandFilterTest, DesignKeepsGainAndMemories)
{
    CHalfBandFilter filter(1, 6);
    filter.SetGain(1.0);
    double x = 1.0;
    filter.Process(0, x);
    const CHalfBandFilter::CChannelState before = filter.GetChannelState(0);
    filter.Design(3, true);
    EXPECT_EQ(1.0, filter.GetGain());
    const CHalfBandFilter::CChannelState after = filter.GetChannelState(0);
    EXPECT_EQ(0, std::memcmp(&before, &after, sizeof(before)));
}

// Every design, measured through Process from an impulse: unity at DC,
// -3.01 dB at a quarter of the rate, a zero at half the rate, the response
// the coefficients give everywhere, and the stopband peak they give.
TEST(HalfBandFilterTest, ResponseOfEveryDesignMatchesItsCoefficients)
{
    for (const CDesignCase& design : Designs())
    {
        SCOPED_TRACE(design.name);
        CHalfBandFilter filter(1, 6);
        filter.Design(design.sections, design.steep);
        const std::vector<double> impulse = ImpulseResponse(filter, 8192);

        EXPECT_NEAR(1.0, std::abs(Measure(impulse, 0.0)), 1e-12);
        EXPECT_NEAR(-3.0103, dB(std::abs(Measure(impulse, 0.25))), 1e-4);
        EXPECT_NEAR(std::sqrt(0.5), std::abs(Measure(impulse, 0.25)), 1e-12);
        EXPECT_NEAR(0.0, std::abs(Measure(impulse, 0.5)), 1e-12);

        for (int i = 0; i <= 50; ++i)
        {
            const double f = 0.5 * i / 50.0;
            EXPECT_NEAR(0.0, std::abs(Measure(impulse, f) - Response(design.pathA, design.pathB, 0.5, f)), 1e-12)
                << "f = " << f;
        }

        if (design.sections == 0)
            continue;
        // Stopband: beyond a quarter of the rate the magnitude falls to the
        // first transmission zero; every local maximum above it is a stopband
        // ripple. The largest, located on a fine grid from the coefficients:
        const int steps = 20000;
        std::vector<double> magnitude(steps + 1);
        for (int i = 0; i <= steps; ++i)
            magnitude[static_cast<size_t>(i)] =
                std::abs(Response(design.pathA, design.pathB, 0.5, 0.25 + 0.25 * i / steps));
        double peak = 0.0;
        double peakFrequency = 0.0;
        for (int i = 1; i < steps; ++i)
        {
            const size_t k = static_cast<size_t>(i);
            if (magnitude[k] >= magnitude[k - 1] && magnitude[k] >= magnitude[k + 1] && magnitude[k] > peak)
            {
                peak = magnitude[k];
                peakFrequency = 0.25 + 0.25 * i / steps;
            }
        }
        ASSERT_GT(peak, 0.0);
        EXPECT_LT(dB(peak), -36.0);
        // The filter attenuates exactly as much at that peak.
        EXPECT_NEAR(dB(peak), dB(std::abs(Measure(impulse, peakFrequency))), 1e-6);
    }
}

TEST(HalfBandFilterTest, EmptyPathsOutputGainTimesSumOfLastTwoInputs)
{
    CHalfBandFilter filter(1, 6);
    filter.Design(0, true);
    const double input[] = {1.0, 2.0, 4.0, -8.0, 3.0};
    double previous = 0.0;
    for (double in : input)
    {
        double x = in;
        filter.Process(0, x);
        EXPECT_EQ(0.5 * (in + previous), x);
        previous = in;
    }
}

TEST(HalfBandFilterTest, ChannelsKeepTheirOwnMemories)
{
    CHalfBandFilter filter(2, 6);
    filter.Design(3, true);
    CHalfBandFilter single(1, 6);
    single.Design(3, true);
    for (int n = 0; n < 50; ++n)
    {
        double a = std::sin(0.3 * n);
        double b = 7.0;
        double reference = a;
        filter.Process(0, a);
        filter.Process(1, b);
        single.Process(0, reference);
        EXPECT_EQ(reference, a);
    }
}

TEST(HalfBandFilterTest, TinyValuesBecomePositiveZero)
{
    CHalfBandFilter filter(1, 6);
    filter.Design(3, true);
    const double tiny[] = {-1e-310, 0x1p-1022, -0x1p-1021 * 0.75, 1e-320};
    for (double value : tiny)
    {
        double x = value;
        filter.Process(0, x);
        EXPECT_TRUE(IsPositiveZero(x)) << x;
        const CHalfBandFilter::CChannelState& state = filter.GetChannelState(0);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(IsPositiveZero(state.PathA(i).y0));
            EXPECT_TRUE(IsPositiveZero(state.PathB(i).y0));
        }
    }
}

// The polyphase forms against the filter run over every sample: for every
// design, a long signal with values that exercise the flush (tiny values,
// negative zeros) gives bit-identical outputs, and the interpolator's
// memories end exactly where processing the stuffed zeros leaves them.
TEST(HalfBandFilterTest, PolyphaseFormsGiveTheValuesOfProcessingEverySample)
{
    const double specials[] = {0.0, -0.0, 1e-310, -0x1p-1021 * 0.75, 0x1p-1021, 3.0, -2.5};
    for (const CDesignCase& design : Designs())
    {
        SCOPED_TRACE(design.name);
        CHalfBandFilter direct(1, 6);
        CHalfBandFilter polyphase(1, 6);
        direct.Design(design.sections, design.steep);
        polyphase.Design(design.sections, design.steep);
        direct.SetGain(0.75);
        polyphase.SetGain(0.75);
        for (int n = 0; n < 400; ++n)
        {
            const double x = n % 37 < 7 ? specials[n % 37] : std::sin(0.37 * n) * (n % 5 == 0 ? 1e-3 : 1.0);
            double first = x;
            double second = 0.0;
            direct.Process(0, first);
            direct.Process(0, second);
            double polyFirst = 1.0;
            double polySecond = 1.0;
            polyphase.Interpolate(0, x, polyFirst, polySecond);
            ASSERT_EQ(0, std::memcmp(&first, &polyFirst, sizeof(double))) << n;
            ASSERT_EQ(0, std::memcmp(&second, &polySecond, sizeof(double))) << n;
        }
        EXPECT_TRUE(SameMemories(direct.GetChannelState(0), polyphase.GetChannelState(0)));

        CHalfBandFilter decimating(1, 6);
        CHalfBandFilter kept(1, 6);
        decimating.Design(design.sections, design.steep);
        kept.Design(design.sections, design.steep);
        for (int n = 0; n < 400; ++n)
        {
            const double x0 = n % 29 < 7 ? specials[n % 29] : std::cos(0.21 * n);
            const double x1 = n % 31 < 7 ? specials[n % 31] : std::sin(0.53 * n + 1.0);
            double first = x0;
            double second = x1;
            kept.Process(0, first);
            kept.Process(0, second);
            const double polyFirst = decimating.Decimate(0, x0, x1);
            ASSERT_EQ(0, std::memcmp(&first, &polyFirst, sizeof(double))) << n;
        }
    }
}

namespace {

// A channel's memories as read through the state's accessors.
struct CMemories
{
    CHalfBandFilter::CSectionState pathA[CHalfBandFilter::kMaxSections];
    CHalfBandFilter::CSectionState pathB[CHalfBandFilter::kMaxSections];
    double delayedB;
};

CMemories ReadMemories(const CHalfBandFilter& filter, int channel)
{
    const CHalfBandFilter::CChannelState& state = filter.GetChannelState(channel);
    CMemories m;
    for (int i = 0; i < CHalfBandFilter::kMaxSections; ++i)
    {
        m.pathA[i] = state.PathA(i);
        m.pathB[i] = state.PathB(i);
    }
    m.delayedB = state.delayedB;
    return m;
}

bool Same(double x, double y)
{
    return std::memcmp(&x, &y, sizeof(double)) == 0;
}

bool SameSection(const CHalfBandFilter::CSectionState& a, const CHalfBandFilter::CSectionState& b)
{
    return Same(a.x0, b.x0) && Same(a.x1, b.x1) && Same(a.x2, b.x2) && Same(a.y0, b.y0) && Same(a.y1, b.y1) &&
           Same(a.y2, b.y2);
}

// One sample through the filter's defining recurrence, on memories held
// apart from any filter: each path section shifts its inputs and outputs
// and computes y0 = x2 + (x0 - y2) a, tiny values flushed to +0; the output
// is gain (A + B of the previous sample).
double ModelStep(CMemories& m, const double* pathA, const double* pathB, int sections, double gain, double input)
{
    const auto flush = [](double v) { return std::fabs(v) < 0x1p-1021 ? 0.0 : v; };
    const auto run = [&](CHalfBandFilter::CSectionState* s, const double* a, double x) {
        for (int i = 0; i < sections; ++i)
        {
            s[i] = {x, s[i].x0, s[i].x1, flush(s[i].x1 + (x - s[i].y1) * a[i]), s[i].y0, s[i].y1};
            x = s[i].y0;
        }
        return x;
    };
    const double a = run(m.pathA, pathA, input);
    const double out = flush((a + m.delayedB) * gain);
    m.delayedB = run(m.pathB, pathB, input);
    return out;
}

} // namespace

// The forms keep the memories in different arrangements; whichever ran
// last, the memories read the same and the next form goes on from them.
// Decimating after Process advances exactly the kept chains (A's x1, y1 and
// B's x0, y0, x2, y2, delayed B) as Process would and keeps the others;
// Process after Decimate goes on from the memories as read.
TEST(HalfBandFilterTest, FormsGoOnFromTheMemoriesTheOtherFormsLeft)
{
    const double specials[] = {0.0, -0.0, 1e-310, -0x1p-1021 * 0.75, 0x1p-1021, 3.0, -2.5};
    const auto signal = [&specials](int n) {
        return n % 23 < 7 ? specials[n % 23] : std::sin(0.41 * n) * (n % 3 == 0 ? 1e-300 : 1.0);
    };
    for (const CDesignCase& design : Designs())
    {
        SCOPED_TRACE(design.name);
        CHalfBandFilter filter(2, 6);
        CHalfBandFilter reference(2, 6);
        filter.Design(design.sections, design.steep);
        reference.Design(design.sections, design.steep);
        filter.SetGain(0.625);
        reference.SetGain(0.625);
        const double* a = filter.GetPathA();
        const double* b = filter.GetPathB();
        int n = 0;
        for (int round = 0; round < 3; ++round)
        {
            // Process: every memory in use, odd chains included.
            for (int k = 0; k < 30; ++k, ++n)
            {
                double x = signal(n);
                double y = x;
                filter.Process(1, x);
                reference.Process(1, y);
                ASSERT_TRUE(Same(x, y)) << n;
            }
            const CMemories before = ReadMemories(filter, 1);
            for (int k = 0; k < 25; ++k, n += 2)
            {
                double first = signal(n);
                double second = signal(n + 1);
                const double kept = filter.Decimate(1, first, second);
                reference.Process(1, first);
                reference.Process(1, second);
                ASSERT_TRUE(Same(first, kept)) << n;
            }
            const CMemories after = ReadMemories(filter, 1);
            const CMemories processed = ReadMemories(reference, 1);
            for (int i = 0; i < CHalfBandFilter::kMaxSections; ++i)
            {
                SCOPED_TRACE(i);
                const CHalfBandFilter::CSectionState keptA = {before.pathA[i].x0, processed.pathA[i].x1,
                                                              before.pathA[i].x2, before.pathA[i].y0,
                                                              processed.pathA[i].y1, before.pathA[i].y2};
                const CHalfBandFilter::CSectionState keptB = {processed.pathB[i].x0, before.pathB[i].x1,
                                                              processed.pathB[i].x2, processed.pathB[i].y0,
                                                              before.pathB[i].y1, processed.pathB[i].y2};
                EXPECT_TRUE(SameSection(keptA, after.pathA[i]));
                EXPECT_TRUE(SameSection(keptB, after.pathB[i]));
            }
            EXPECT_TRUE(Same(processed.delayedB, after.delayedB));

            // Process again, from the decimated memories.
            CMemories model = after;
            for (int k = 0; k < 20; ++k, ++n)
            {
                double x = signal(n);
                const double expected = ModelStep(model, a, b, design.sections, 0.625, x);
                filter.Process(1, x);
                ASSERT_TRUE(Same(expected, x)) << n;
            }
            const CMemories now = ReadMemories(filter, 1);
            for (int i = 0; i < design.sections; ++i)
            {
                EXPECT_TRUE(SameSection(model.pathA[i], now.pathA[i])) << i;
                EXPECT_TRUE(SameSection(model.pathB[i], now.pathB[i])) << i;
            }
            EXPECT_TRUE(Same(model.delayedB, now.delayedB));
            // The reference follows the filter's memories from here.
            reference = filter;
        }
        // The other channel never ran.
        const CMemories idle = ReadMemories(filter, 0);
        for (int i = 0; i < CHalfBandFilter::kMaxSections; ++i)
            EXPECT_TRUE(SameSection(CHalfBandFilter::CSectionState(), idle.pathA[i]) &&
                        SameSection(CHalfBandFilter::CSectionState(), idle.pathB[i]));
    }
}

TEST(HalfBandFilterTest, ResetClearsMemoriesAndCopiesAreDeep)
{
    CHalfBandFilter filter(1, 6);
    filter.Design(4, false);
    for (int n = 0; n < 20; ++n)
    {
        double x = n;
        filter.Process(0, x);
    }
    CHalfBandFilter copy(filter);
    std::vector<double> a;
    std::vector<double> b;
    for (int n = 0; n < 30; ++n)
    {
        double x = std::cos(n);
        double y = x;
        filter.Process(0, x);
        copy.Process(0, y);
        EXPECT_EQ(x, y);
    }
    filter.Reset();
    CHalfBandFilter fresh(1, 6);
    fresh.Design(4, false);
    for (int n = 0; n < 30; ++n)
    {
        double x = std::sin(n);
        double y = x;
        filter.Process(0, x);
        fresh.Process(0, y);
        EXPECT_EQ(y, x);
    }
}

// ---------------------------------------------------------------------------
// Stages and the oversampler

TEST(OversamplingStageTest, InterpolatorHasUnityGainAndSetupSizesBothFilters)
{
    COversamplingStage stage(1, 6);
    EXPECT_EQ(1.0, stage.GetInterpolator().GetGain());
    EXPECT_EQ(0.5, stage.GetDecimator().GetGain());
    stage.Setup(6, 3);
    EXPECT_EQ(3, stage.GetChannelsCount());
    EXPECT_EQ(3, stage.GetInterpolator().GetChannelsCount());
    EXPECT_EQ(3, stage.GetDecimator().GetChannelsCount());
    // Setup designs with the filter's own (gentle) family.
    EXPECT_EQ(FindDesign(6, false).pathA[5], stage.GetInterpolator().GetPathA()[5]);
    EXPECT_EQ(FindDesign(6, false).pathB[0], stage.GetDecimator().GetPathB()[0]);
}

TEST(OversamplerTest, NewOversamplerHoldsGentleSixSectionStagesAndNoneActive)
{
    const COversampler oversampler(2, 2);
    EXPECT_EQ(2, oversampler.GetStageCount());
    EXPECT_EQ(0, oversampler.GetActiveCount());
    for (int s = 0; s < 2; ++s)
    {
        EXPECT_EQ(2, oversampler.GetStage(s).GetChannelsCount());
        EXPECT_EQ(6, oversampler.GetStage(s).GetInterpolator().GetSectionsCount());
        EXPECT_EQ(FindDesign(6, false).pathA[0], oversampler.GetStage(s).GetInterpolator().GetPathA()[0]);
    }
}

TEST(OversamplerTest, SetStagesDesignsTheActiveStagesOnly)
{
    COversampler oversampler(1, 2);
    oversampler.SetStages(1, 3, true);
    EXPECT_EQ(1, oversampler.GetActiveCount());
    EXPECT_TRUE(oversampler.GetStage(0).GetDecimator().IsSteep());
    EXPECT_EQ(3, oversampler.GetStage(0).GetDecimator().GetSectionsCount());
    EXPECT_FALSE(oversampler.GetStage(1).GetDecimator().IsSteep());
    EXPECT_EQ(6, oversampler.GetStage(1).GetDecimator().GetSectionsCount());
    oversampler.SetStages(5, 3, true);
    EXPECT_EQ(2, oversampler.GetActiveCount());
    // SetSize brings every stage back to 6 sections of the family it had.
    oversampler.SetSize(1, 2);
    EXPECT_EQ(6, oversampler.GetStage(1).GetInterpolator().GetSectionsCount());
    EXPECT_TRUE(oversampler.GetStage(1).GetInterpolator().IsSteep());
}

TEST(OversamplerTest, StagesBecomingActiveStartFromSilence)
{
    COversampler oversampler(1, 2);
    const CLinear identity = {1.0, 0.0};
    oversampler.SetStages(2, 3, true);
    for (int n = 0; n < 100; ++n)
    {
        double x = 1.0;
        ShapeOversampled(oversampler, identity, x, 0, 2);
    }
    oversampler.SetStages(0, 3, true);
    oversampler.SetStages(2, 3, true);

    COversampler fresh(1, 2);
    fresh.SetStages(2, 3, true);
    for (int n = 0; n < 50; ++n)
    {
        double x = std::sin(0.1 * n);
        double y = x;
        ShapeOversampled(oversampler, identity, x, 0, 2);
        ShapeOversampled(fresh, identity, y, 0, 2);
        EXPECT_EQ(y, x);
    }
}

TEST(OversamplerTest, NoOversamplingEvaluatesTheTransferAtOnce)
{
    COversampler oversampler(1, 2);
    oversampler.SetStages(0, 3, true);
    const CLinear transfer = {2.0, 1.0};
    const double input[] = {0.0, 0.5, -3.0, 7.25};
    for (double in : input)
    {
        double x = in;
        ShapeOversampled(oversampler, transfer, x, 0, oversampler.GetActiveCount());
        EXPECT_EQ(2.0 * in + 1.0, x);
    }
}

// An identity curve at 2x and 4x keeps a 1 kHz sine's amplitude within
// 0.001 dB once the filters' delay has passed, on every channel.
TEST(OversamplerTest, IdentityCurveKeepsSineAmplitudeAtTwoAndFourTimes)
{
    const double rate = 44100.0;
    const double f = 1000.0 / rate;
    const CLinear identity = {1.0, 0.0};
    for (int level = 1; level <= 2; ++level)
    {
        SCOPED_TRACE(level);
        COversampler oversampler(2, 2);
        oversampler.SetStages(level, 3, true);
        const size_t count = 44100 / 10;
        std::vector<double> out[2] = {std::vector<double>(count), std::vector<double>(count)};
        for (size_t n = 0; n < count; ++n)
        {
            for (int c = 0; c < 2; ++c)
            {
                double x = (c == 0 ? 0.5 : 0.25) * std::sin(2.0 * kPi * f * static_cast<double>(n));
                ShapeOversampled(oversampler, identity, x, c, level);
                out[c][n] = x;
            }
        }
        // 441 samples hold exactly 10 periods.
        EXPECT_NEAR(0.0, dB(Amplitude(out[0], count - 441, 441, f) / 0.5), 0.001);
        EXPECT_NEAR(0.0, dB(Amplitude(out[1], count - 441, 441, f) / 0.25), 0.001);
    }
}

TEST(OversamplerTest, EachInputCostsTwoToTheLevelEvaluations)
{
    struct CCounting
    {
        mutable int count = 0;
        double Evaluate(double x) const
        {
            ++count;
            return x;
        }
    };
    COversampler oversampler(1, 2);
    oversampler.SetStages(2, 3, true);
    for (int level = 0; level <= 2; ++level)
    {
        CCounting counting;
        double x = 0.5;
        ShapeOversampled(oversampler, counting, x, 0, level);
        EXPECT_EQ(1 << level, counting.count);
    }
}

// Two channels shaped together get, bit for bit, what shaping each alone
// gives, and leave the same memories behind, at every level; so does a
// shaped pair run beside an identity pair.
TEST(OversamplerTest, PairedChannelsShapeExactlyAsSingleOnes)
{
    struct CCubic
    {
        double Evaluate(double x) const { return x - x * x * x / 3.0; }
    };
    const CCubic cubic;
    // Section counts the filters share (1, 3, 6) and, last, an identity
    // path whose filters have fewer sections than the shaped one's.
    struct CCase
    {
        int level;
        int sections;
        int linearSections;
    };
    std::vector<CCase> cases;
    for (const auto& count : {std::make_pair(3, 3), std::make_pair(1, 1), std::make_pair(6, 6), std::make_pair(3, 2)})
        for (int level = 0; level <= 2; ++level)
            cases.push_back({level, count.first, count.second});
    for (const CCase& test : cases)
    {
        const int level = test.level;
        const int count[2] = {test.sections, test.linearSections};
        SCOPED_TRACE(testing::Message() << "level " << level << ", sections " << count[0] << "/" << count[1]);
        COversampler paired(3, 2);
        COversampler single(3, 2);
        // The shaped pair beside an identity pair, against each alone.
        COversampler beside(3, 2);
        COversampler besideLinear(3, 2);
        COversampler singleLinear(3, 2);
        for (COversampler* o : {&paired, &single, &beside})
            o->SetStages(level, count[0], true);
        for (COversampler* o : {&besideLinear, &singleLinear})
            o->SetStages(level, count[1], true);
        for (int n = 0; n < 300; ++n)
        {
            double a = std::sin(0.31 * n);
            double b = n % 50 == 0 ? 1e-310 : 0.8 * std::cos(0.07 * n);
            double a1 = a;
            double b1 = b;
            double a2 = a;
            double b2 = b;
            double la = 0.9 * std::cos(0.13 * n);
            double lb = n % 70 == 0 ? -1e-310 : 0.5 * std::sin(0.011 * n);
            double la1 = la;
            double lb1 = lb;
            ShapeOversampledPair(paired, cubic, a, b, 2, 0, level);
            ShapeOversampled(single, cubic, a1, 2, level);
            ShapeOversampled(single, cubic, b1, 0, level);
            ASSERT_EQ(0, std::memcmp(&a, &a1, sizeof(double))) << n;
            ASSERT_EQ(0, std::memcmp(&b, &b1, sizeof(double))) << n;
            PluginsFilters::ShapeOversampledPairWithLinear(beside, besideLinear, cubic, a2, b2, la, lb, 2, 0, level);
            if (level > 0)
            {
                ShapeOversampled(singleLinear, CIdentity(), la1, 2, level);
                ShapeOversampled(singleLinear, CIdentity(), lb1, 0, level);
            }
            ASSERT_EQ(0, std::memcmp(&a2, &a1, sizeof(double))) << n;
            ASSERT_EQ(0, std::memcmp(&b2, &b1, sizeof(double))) << n;
            ASSERT_EQ(0, std::memcmp(&la, &la1, sizeof(double))) << n;
            ASSERT_EQ(0, std::memcmp(&lb, &lb1, sizeof(double))) << n;
        }
        ExpectSameMemories(paired, single, 2, 3);
        ExpectSameMemories(beside, single, 2, 3);
        ExpectSameMemories(besideLinear, singleLinear, 2, 3);
    }
}

// A channel pair shaped beside an identity pair runs its filters side by
// side, in two-double and (where the processor has them) four-double lanes:
// both give, bit for bit, what shaping each channel alone gives, and leave
// the same memories, at 2x and 4x, over runs of odd lengths whose values
// reach the flush (zeros of both signs, subnormals, values decaying below
// 2^-1021) and the slots of either pair.
TEST(OversamplerTest, ChannelPairsGiveTheSingleChannelValuesInBothLaneWidths)
{
    struct CCubic
    {
        double Evaluate(double x) const { return x - x * x * x / 3.0; }
    };
    const auto signal = [](int n, int channel) {
        // Stretches of specials, of decays into the subnormals and of tones.
        const int phase = (n + 13 * channel) % 97;
        if (phase < 8)
            return kSpecials[(phase + channel) % 8];
        if (phase < 40)
            return std::ldexp(std::sin(0.3 * n + channel), -1000 - phase);
        return std::sin(0.19 * n + 0.7 * channel) * (channel % 2 == 0 ? 1.0 : 0.3);
    };
    ForEachLaneCase([&](int level, int sections, bool steep, bool wide) {
        COversampler paired(4, 2);
        COversampler pairedLinear(4, 2);
        COversampler single(4, 2);
        COversampler singleLinear(4, 2);
        for (COversampler* o : {&paired, &pairedLinear, &single, &singleLinear})
            o->SetStages(level, sections, steep);
        int n = 0;
        for (const int length : {1, 7, 33, 301})
        {
            for (int k = 0; k < length; ++k, ++n)
                for (int first = 0; first < 4; first += 2)
                {
                    double x[2] = {signal(n, first), signal(n, first + 1)};
                    double l[2] = {signal(n + 5, first + 2), signal(n + 5, first + 3)};
                    double expected[2] = {x[0], x[1]};
                    double expectedLinear[2] = {l[0], l[1]};
                    PluginsFilters::ShapeOversampledPairWithLinear(paired, pairedLinear, CCubic(), x[0], x[1],
                                                                   l[0], l[1], first, first + 1, level, wide);
                    for (int c = 0; c < 2; ++c)
                    {
                        ShapeOversampled(single, CCubic(), expected[c], first + c, level);
                        ShapeOversampled(singleLinear, CIdentity(), expectedLinear[c], first + c, level);
                        ASSERT_EQ(0, std::memcmp(&expected[c], &x[c], sizeof(double))) << n << " " << c;
                        ASSERT_EQ(0, std::memcmp(&expectedLinear[c], &l[c], sizeof(double))) << n << " " << c;
                    }
                }
            SCOPED_TRACE(testing::Message() << "after " << n);
            ExpectSameMemories(paired, single, level, 4);
            ExpectSameMemories(pairedLinear, singleLinear, level, 4);
        }
    });
}

// The core's runs of a channel pair through the filters alone (ShapeRun
// without a transfer, and DecimateRun of its top-rate values through a
// second oversampler) give, bit for bit, what each channel's samples one at
// a time give through the identity, and leave the same memories: at 2x and
// 4x, in both lane widths, over runs of every length up to the longest,
// whose tiny values (the flushing steps) fall at every position of a run.
TEST(OversamplerTest, CoreRunsGiveTheSampleBySampleValuesInBothLaneWidths)
{
    namespace CB = PluginsFilters::CoreBlocks;
    const auto signal = [](int n, int channel) {
        // Lone specials, stretches of decays into the subnormals and tones.
        const int phase = (n + 11 * channel) % 173;
        if (phase % 29 == 3)
            return kSpecials[(n / 29 + channel) % 8];
        if (phase < 30)
            return std::ldexp(std::sin(0.3 * n + channel), -1000 - phase);
        return std::sin(0.23 * n + 0.9 * channel) * (channel == 0 ? 1.0 : 0.4);
    };
    ForEachLaneCase([&](int level, int sections, bool steep, bool wide) {
        const int perFrame = 1 << level;
        COversampler run(2, 2);
        COversampler twin(2, 2);
        COversampler single(2, 2);
        for (COversampler* o : {&run, &twin, &single})
            o->SetStages(level, sections, steep);
        int n = 0;
        for (int length = 1; length <= CB::kRunFrames; length += length < 8 ? 1 : 7)
        {
            std::vector<double> in[2];
            std::vector<double> expected[2];
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < length; ++s)
                {
                    in[c].push_back(signal(n + s, c));
                    double x = in[c].back();
                    ShapeOversampled(single, CIdentity(), x, c, level);
                    expected[c].push_back(x);
                }
            n += length;
            std::vector<double> out[2] = {std::vector<double>(length), std::vector<double>(length)};
            std::vector<double> top[2] = {std::vector<double>(length * perFrame),
                                          std::vector<double>(length * perFrame)};
            CB::CShapingRun shaping;
            shaping.oversampler = &run;
            shaping.transfer = nullptr;
            shaping.channel = 0;
            shaping.both = true;
            shaping.level = level;
            shaping.frames = length;
            shaping.in[0] = in[0].data();
            shaping.in[1] = in[1].data();
            shaping.out[0] = out[0].data();
            shaping.out[1] = out[1].data();
            shaping.p = nullptr;
            shaping.top[0] = top[0].data();
            shaping.top[1] = top[1].data();
            ASSERT_TRUE(CB::ShapeRun(wide, shaping));
            std::vector<double> decimated[2] = {std::vector<double>(length), std::vector<double>(length)};
            const double* const tops[2] = {top[0].data(), top[1].data()};
            double* const decimatedOut[2] = {decimated[0].data(), decimated[1].data()};
            ASSERT_TRUE(CB::DecimateRun(wide, twin, 0, true, level, length, tops, decimatedOut));
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < length; ++s)
                {
                    ASSERT_EQ(0, std::memcmp(&expected[c][s], &out[c][s], sizeof(double)))
                        << "length " << length << " channel " << c << " frame " << s;
                    ASSERT_EQ(0, std::memcmp(&expected[c][s], &decimated[c][s], sizeof(double)))
                        << "length " << length << " channel " << c << " frame " << s;
                }
            SCOPED_TRACE(testing::Message() << "after " << n);
            ExpectSameMemories(run, single, level, 2);
            for (int k = 0; k < level; ++k)
                for (int c = 0; c < 2; ++c)
                    EXPECT_TRUE(SameMemories(twin.GetStage(k).GetDecimator().GetChannelState(c),
                                             single.GetStage(k).GetDecimator().GetChannelState(c)))
                        << "stage " << k << ", channel " << c;
        }
    });
}

TEST(OversamplerTest, CopiesAreDeep)
{
    COversampler oversampler(1, 2);
    oversampler.SetStages(2, 3, true);
    const CLinear curve = {1.5, 0.0};
    for (int n = 0; n < 40; ++n)
    {
        double x = std::sin(0.2 * n);
        ShapeOversampled(oversampler, curve, x, 0, 2);
    }
    COversampler copy(oversampler);
    for (int n = 0; n < 40; ++n)
    {
        double x = std::cos(0.3 * n);
        double y = x;
        ShapeOversampled(oversampler, curve, x, 0, 2);
        ShapeOversampled(copy, curve, y, 0, 2);
        EXPECT_EQ(x, y);
    }
}

// ---------------------------------------------------------------------------
// Decimation

namespace {

std::vector<double> RunRamp(CDecimator& decimator, int count)
{
    std::vector<double> out(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n)
    {
        double x = n + 1.0;
        decimator.Process(x);
        out[static_cast<size_t>(n)] = x;
    }
    return out;
}

} // namespace

TEST(DecimatorTest, LevelZeroLeavesEverySampleUntouched)
{
    CDecimator decimator;
    decimator.SetAntiAlias(3);
    const std::vector<double> out = RunRamp(decimator, 100);
    for (int n = 0; n < 100; ++n)
        EXPECT_EQ(n + 1.0, out[static_cast<size_t>(n)]);
}

// Without anti-aliasing each level keeps the newer sample of every pair; the
// top level still runs its interpolator, whose zero coefficients delay each
// kept sample by 6 kept samples and output it twice; the levels below repeat
// each sample twice. The first 2^d - 1 samples pass (nothing waits yet).
TEST(DecimatorTest, RampWithoutAntiAliasGivesTheExactDecimatedSequence)
{
    {
        // "2x", spelled out: 1, then six pairs of zeros, then 2, 2, 4, 4, ...
        CDecimator decimator;
        decimator.SetLevels(1);
        const std::vector<double> out = RunRamp(decimator, 19);
        const std::vector<double> expected = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 4, 4, 6, 6};
        EXPECT_EQ(expected, out);
    }
    for (int levels : {1, 2, 3, 5, 8})
    {
        SCOPED_TRACE(levels);
        CDecimator decimator;
        decimator.SetLevels(levels);
        const int factor = 1 << levels;
        const int count = factor * 12;
        const std::vector<double> out = RunRamp(decimator, count);
        for (int n = 0; n < count; ++n)
        {
            double expected = n + 1.0;
            if (n >= factor - 1)
            {
                // Top-level pair j completes at input factor (j + 1) - 1 and
                // keeps that input; its output pair is the one 6 pairs older.
                const int j = (n - (factor - 1)) / factor;
                expected = j >= 6 ? factor * (j - 6) + factor : 0.0;
            }
            ASSERT_EQ(expected, out[static_cast<size_t>(n)]) << "n = " << n;
        }
    }
}

// A run gives every sample and every memory exactly what the calls one
// sample at a time give: for each level count and design, runs of uneven
// lengths (so that they start at every phase), some longer than a hundred
// samples, a signal that passes through
// tiny values (the flushing steps), and level changes between runs.
TEST(DecimatorTest, RunsMatchSampleBySampleProcessingExactly)
{
    for (int antiAlias = 0; antiAlias <= CHalfBandFilter::kMaxSections; ++antiAlias)
        for (int levels : {1, 2, 3, 8})
        {
            SCOPED_TRACE(::testing::Message() << "anti-alias " << antiAlias << ", levels " << levels);
            CDecimator single;
            single.SetLevels(levels);
            single.SetAntiAlias(antiAlias);
            CDecimator runs(single);
            int n = 0;
            for (int run = 0; run < 40; ++run)
            {
                if (run == 25)
                {
                    // Fewer levels: waiting samples of the dropped ones stay.
                    single.SetLevels(levels - 1);
                    runs.SetLevels(levels - 1);
                }
                // Every tenth run longer than a hundred samples.
                const int length = run % 10 == 9 ? 131 + run : 1 + (run * 7) % 23;
                std::vector<double> x(static_cast<size_t>(length));
                for (double& value : x)
                {
                    // Silence with tiny values from n = 300 to 400.
                    const double scale = n >= 300 && n < 400 ? 0x1p-1060 : 1.0;
                    value = scale * std::sin(0.3 * n) * (1.0 + 0.5 * std::cos(0.01 * n));
                    ++n;
                }
                std::vector<double> expected = x;
                for (double& value : expected)
                    single.Process(value);
                runs.ProcessRun(x.data(), length);
                for (int s = 0; s < length; ++s)
                    ASSERT_EQ(0, std::memcmp(&expected[static_cast<size_t>(s)], &x[static_cast<size_t>(s)],
                                             sizeof(double)))
                        << "run " << run << ", sample " << s << ": " << expected[static_cast<size_t>(s)] << " vs "
                        << x[static_cast<size_t>(s)];
            }
            for (int k = 0; k < CDecimator::kMaxLevels; ++k)
            {
                EXPECT_EQ(single.GetPhase(k), runs.GetPhase(k));
                EXPECT_EQ(single.GetPending(k), runs.GetPending(k));
                EXPECT_TRUE(SameMemories(single.GetStage(k).GetDecimator().GetChannelState(0),
                                         runs.GetStage(k).GetDecimator().GetChannelState(0)));
                EXPECT_TRUE(SameMemories(single.GetStage(k).GetInterpolator().GetChannelState(0),
                                         runs.GetStage(k).GetInterpolator().GetChannelState(0)));
            }
        }
}

TEST(DecimatorTest, PairRunsGiveEachChannelsOwnRunValuesInBothLaneWidths)
{
    const auto signal = [](int n, int channel) {
        // Stretches of specials, of decays into the subnormals (in one
        // channel at a time) and of tones.
        const int phase = (n + 29 * channel) % 131;
        if (phase < 8)
            return kSpecials[(phase + channel) % 8];
        if (phase < 40)
            return std::ldexp(std::sin(0.3 * n + channel), -1000 - phase);
        return std::sin(0.19 * n + 0.7 * channel) * (channel == 0 ? 1.0 : 0.3);
    };
    std::vector<bool> widths = {false};
    if (Tavrel::Audio::DSP::Lanes::WideLanes())
        widths.push_back(true);
    for (bool wide : widths)
        for (int antiAlias = 1; antiAlias <= CHalfBandFilter::kMaxSections; ++antiAlias)
        {
            SCOPED_TRACE(::testing::Message() << "wide " << wide << ", anti-alias " << antiAlias);
            CDecimator single[2];
            for (int c = 0; c < 2; ++c)
            {
                single[c].SetAntiAlias(antiAlias);
                // Half the cases come down from three levels, whose waiting
                // samples stay for the first level to give out.
                single[c].SetLevels(antiAlias % 2 == 0 ? 3 : 1);
                for (int s = 0; s < 37; ++s)
                {
                    double value = signal(s, c);
                    single[c].Process(value);
                }
                single[c].SetLevels(1);
            }
            if (antiAlias % 2 == 0)
            {
                ASSERT_GT(single[0].GetPending(0), 1);
            }
            CDecimator paired[2] = {single[0], single[1]};
            // The pair's filters start from another design: the run designs
            // them again.
            COversampler pairedFilters(2, 1);
            int n = 0;
            for (int run = 0; run < 30; ++run)
            {
                if (run == 20)
                    for (CDecimator* decimators : {single, paired})
                        for (int c = 0; c < 2; ++c)
                            decimators[c].SetAntiAlias(antiAlias % 6 + 1);
                // Odd lengths move the phase; lengths above 64 cross the
                // run's pieces.
                const int length = 1 + (run * 37) % 151;
                std::vector<double> x[2];
                for (int c = 0; c < 2; ++c)
                    for (int s = 0; s < length; ++s)
                        x[c].push_back(signal(n + s, c));
                n += length;
                std::vector<double> expected[2] = {x[0], x[1]};
                for (int c = 0; c < 2; ++c)
                    single[c].ProcessRun(expected[c].data(), length);
                ASSERT_TRUE(paired[0].ProcessPairRun(paired[1], pairedFilters, x[0].data(), x[1].data(), length,
                                                     &PluginsFilters::CoreBlocks::DecimatorPairFilters, &wide));
                for (int c = 0; c < 2; ++c)
                    for (int s = 0; s < length; ++s)
                        ASSERT_EQ(0, std::memcmp(&expected[c][static_cast<size_t>(s)], &x[c][static_cast<size_t>(s)],
                                                 sizeof(double)))
                            << "run " << run << ", channel " << c << ", sample " << s;
                for (int c = 0; c < 2; ++c)
                {
                    ASSERT_EQ(single[c].GetPhase(0), paired[c].GetPhase(0));
                    ASSERT_EQ(single[c].GetPending(0), paired[c].GetPending(0));
                    ASSERT_TRUE(SameMemories(single[c].GetStage(0).GetDecimator().GetChannelState(0),
                                             paired[c].GetStage(0).GetDecimator().GetChannelState(0)));
                    ASSERT_TRUE(SameMemories(single[c].GetStage(0).GetInterpolator().GetChannelState(0),
                                             paired[c].GetStage(0).GetInterpolator().GetChannelState(0)));
                }
            }
        }
}

TEST(DecimatorTest, PairRunsTakeOnlyDecimatorsThatStepTogether)
{
    // Each case changes one thing in the second decimator: the pair run
    // refuses it and leaves both decimators and the values as they were.
    struct CCase
    {
        const char* name;
        int levels;
        int antiAlias;
        int extraSamples;
    };
    const CCase cases[] = {
        {"two levels", 2, 3, 0},
        {"other level count", 1, 3, 0},
        {"anti-alias off", 1, 0, 0},
        {"other phase", 1, 3, 1},
        {"other design", 1, 3, 0},
    };
    bool wide = Tavrel::Audio::DSP::Lanes::WideLanes();
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDecimator first;
        first.SetLevels(c.levels);
        first.SetAntiAlias(c.antiAlias);
        CDecimator second(first);
        if (std::strcmp(c.name, "other level count") == 0)
            second.SetLevels(2);
        if (std::strcmp(c.name, "other design") == 0)
            second.SetAntiAlias(4);
        if (std::strcmp(c.name, "anti-alias off") == 0)
        {
            // Never designed: the filters keep zero coefficients the pair's
            // filters cannot take.
            ASSERT_FALSE(first.GetAntiAlias());
        }
        for (int s = 0; s < c.extraSamples; ++s)
        {
            double value = 0.5;
            second.Process(value);
        }
        const CDecimator firstBefore(first);
        const CDecimator secondBefore(second);
        COversampler pairedFilters(2, 1);
        std::vector<double> x[2] = {std::vector<double>(9, 0.25), std::vector<double>(9, -0.5)};
        EXPECT_FALSE(first.ProcessPairRun(second, pairedFilters, x[0].data(), x[1].data(), 9,
                                          &PluginsFilters::CoreBlocks::DecimatorPairFilters, &wide));
        for (int s = 0; s < 9; ++s)
        {
            EXPECT_EQ(0.25, x[0][static_cast<size_t>(s)]);
            EXPECT_EQ(-0.5, x[1][static_cast<size_t>(s)]);
        }
        EXPECT_EQ(firstBefore.GetPhase(0), first.GetPhase(0));
        EXPECT_EQ(secondBefore.GetPhase(0), second.GetPhase(0));
        EXPECT_EQ(firstBefore.GetPending(0), first.GetPending(0));
        EXPECT_EQ(secondBefore.GetPending(0), second.GetPending(0));
    }
}

TEST(DecimatorTest, AfterResetTheFirstSamplesPassUnchanged)
{
    for (int levels : {1, 3, 8})
    {
        SCOPED_TRACE(levels);
        CDecimator decimator;
        decimator.SetLevels(levels);
        decimator.SetAntiAlias(2);
        RunRamp(decimator, 1000);
        decimator.Reset();
        for (int k = 0; k < CDecimator::kMaxLevels; ++k)
        {
            EXPECT_EQ(0, decimator.GetPhase(k));
            EXPECT_EQ(0, decimator.GetPending(k));
        }
        const int factor = 1 << levels;
        for (int n = 0; n < factor - 1; ++n)
        {
            double x = 100.0 + n;
            decimator.Process(x);
            EXPECT_EQ(100.0 + n, x);
        }
        // From then on every call outputs a restored sample.
        double x = 5000.0;
        decimator.Process(x);
        EXPECT_NE(5000.0, x);
        EXPECT_EQ(factor - 1, decimator.GetPending(0));
    }
}

// With anti-aliasing the half-band filters band-limit both ways: a slow sine
// comes back with its amplitude and little else, a constant as itself.
TEST(DecimatorTest, AntiAliasRestoresSlowSignals)
{
    for (int levels : {1, 2, 4})
    {
        double previousResidual = 0.0;
        for (int antiAlias : {1, 3, 6})
        {
            SCOPED_TRACE(testing::Message() << levels << " levels, anti-alias " << antiAlias);
            CDecimator decimator;
            decimator.SetLevels(levels);
            decimator.SetAntiAlias(antiAlias);
            EXPECT_TRUE(decimator.GetAntiAlias());
            const double f = 1.0 / 500.0;
            std::vector<double> out(8000);
            for (size_t n = 0; n < out.size(); ++n)
            {
                double x = std::sin(2.0 * kPi * f * static_cast<double>(n));
                decimator.Process(x);
                out[n] = x;
            }
            const size_t from = out.size() - 2000; // 4 periods
            const double amplitude = Amplitude(out, from, 2000, f);
            EXPECT_NEAR(0.0, dB(amplitude), 0.001);
            // What is left besides the sine: images that the filters let pass.
            double phaseS = 0.0;
            double phaseC = 0.0;
            for (size_t n = from; n < out.size(); ++n)
            {
                phaseS += out[n] * std::sin(2.0 * kPi * f * static_cast<double>(n));
                phaseC += out[n] * std::cos(2.0 * kPi * f * static_cast<double>(n));
            }
            double residual = 0.0;
            for (size_t n = from; n < out.size(); ++n)
            {
                const double fitted = (2.0 / 2000.0) * (phaseS * std::sin(2.0 * kPi * f * static_cast<double>(n)) +
                                                        phaseC * std::cos(2.0 * kPi * f * static_cast<double>(n)));
                residual += (out[n] - fitted) * (out[n] - fitted);
            }
            // Power of the rest against the sine's power of 1/2: below -40 dB
            // even for the weakest design, and lower for every stronger one.
            const double residualdB = 10.0 * std::log10(residual / 2000.0 / 0.5);
            EXPECT_LT(residualdB, -40.0);
            if (antiAlias > 1)
            {
                EXPECT_LT(residualdB, previousResidual - 20.0);
            }
            previousResidual = residualdB;

            CDecimator constant;
            constant.SetLevels(levels);
            constant.SetAntiAlias(antiAlias);
            double x = 0.0;
            for (int n = 0; n < 6000; ++n)
            {
                x = 0.75;
                constant.Process(x);
            }
            EXPECT_NEAR(0.75, x, 1e-6);
        }
    }
}

TEST(DecimatorTest, AntiAliasNoneKeepsTheLastDesignForTheTopLevel)
{
    CDecimator decimator;
    decimator.SetAntiAlias(3);
    decimator.SetAntiAlias(0);
    EXPECT_FALSE(decimator.GetAntiAlias());
    for (int k = 0; k < CDecimator::kMaxLevels; ++k)
    {
        EXPECT_EQ(3, decimator.GetStage(k).GetInterpolator().GetSectionsCount());
        EXPECT_EQ(FindDesign(3, false).pathB[2], decimator.GetStage(k).GetInterpolator().GetPathB()[2]);
        EXPECT_FALSE(decimator.GetStage(k).GetDecimator().IsSteep());
    }
    // Levels are kept without filtering, but the top-level interpolation now
    // runs the gentle 3-section design: a constant comes back as itself
    // after the transient instead of as a zero-coefficient delay's pairs.
    decimator.SetLevels(1);
    double x = 0.0;
    for (int n = 0; n < 400; ++n)
    {
        x = 1.0;
        decimator.Process(x);
    }
    EXPECT_NEAR(1.0, x, 1e-9);
    // "Full" is the gentle 6-section design.
    decimator.SetAntiAlias(6);
    EXPECT_EQ(6, decimator.GetStage(0).GetDecimator().GetSectionsCount());
    decimator.SetAntiAlias(9);
    EXPECT_EQ(6, decimator.GetStage(0).GetDecimator().GetSectionsCount());
}

TEST(DecimatorTest, ReducingLevelsClearsTheDroppedCountersOnly)
{
    CDecimator decimator;
    decimator.SetLevels(3);
    RunRamp(decimator, 8 * 10 + 5);
    const int phase0 = decimator.GetPhase(0);
    const int pending0 = decimator.GetPending(0);
    ASSERT_GT(pending0, 0);
    decimator.SetLevels(1);
    EXPECT_EQ(1, decimator.GetLevels());
    EXPECT_EQ(phase0, decimator.GetPhase(0));
    EXPECT_EQ(pending0, decimator.GetPending(0));
    for (int k = 1; k < CDecimator::kMaxLevels; ++k)
    {
        EXPECT_EQ(0, decimator.GetPhase(k));
        EXPECT_EQ(0, decimator.GetPending(k));
    }
    // The waiting samples still come out first.
    double x = -1.0;
    decimator.Process(x);
    EXPECT_NE(-1.0, x);
}

// However the level count changes, the samples waiting at a level fit its
// ring (a ring of 2^(8-k) samples for level k), so the oldest waiting sample
// is never overwritten.
TEST(DecimatorTest, WaitingSamplesFitTheirRingAcrossLevelChanges)
{
    CDecimator decimator;
    const int changes[][2] = {{8, 2047}, {1, 7}, {8, 300}, {3, 5}, {7, 129}, {8, 1000}, {2, 3}, {8, 513}, {0, 9}, {6, 77}};
    for (const auto& change : changes)
    {
        decimator.SetLevels(change[0]);
        for (int n = 0; n < change[1]; ++n)
        {
            double x = n;
            decimator.Process(x);
            for (int k = 0; k < CDecimator::kMaxLevels; ++k)
                ASSERT_LE(decimator.GetPending(k), 1 << (CDecimator::kMaxLevels - k)) << k;
        }
    }
}

TEST(DecimatorTest, CopiesAreDeep)
{
    CDecimator decimator;
    decimator.SetLevels(2);
    decimator.SetAntiAlias(4);
    RunRamp(decimator, 37);
    CDecimator copy(decimator);
    for (int n = 0; n < 100; ++n)
    {
        double x = std::sin(n * 0.7);
        double y = x;
        decimator.Process(x);
        copy.Process(y);
        ASSERT_EQ(x, y);
    }
    copy.SetLevels(0);
    EXPECT_EQ(2, decimator.GetLevels());
}

// ---------------------------------------------------------------------------
// Display copy of a histogram

TEST(ScaledLUTFunctionTest, ValueIsGainTimesTableAndCopiesReadTheirOwnMembers)
{
    CScaledLUTFunction function;
    EXPECT_EQ(1.0, function.GetGain());
    EXPECT_EQ(0, function.GetTable().GetCount());

    CScaledLUTFunction::CTable& table = function.GetTable();
    table.SetCount(3);
    table.SetMin(0.0f);
    table.SetMax(2.0f);
    table.GetSamples()[0] = 1.0f;
    table.GetSamples()[1] = 4.0f;
    table.GetSamples()[2] = 9.0f;
    table.UpdateGuards();
    function.SetGain(0.5);
    EXPECT_EQ(2.0, function.Evaluate(1.0));
    EXPECT_EQ(4.5, function.Evaluate(2.0));

    CScaledLUTFunction copy(function);
    function.SetGain(2.0);
    EXPECT_EQ(2.0, copy.Evaluate(1.0));
    EXPECT_EQ(8.0, function.Evaluate(1.0));

    CScaledLUTFunction assigned;
    assigned = function;
    EXPECT_EQ(8.0, assigned.Evaluate(1.0));
    std::unique_ptr<Tavrel::Math::IFunction> clone(function.Clone());
    function.SetGain(0.0);
    EXPECT_EQ(8.0, clone->Evaluate(1.0));
    EXPECT_EQ(0.0, function.Evaluate(1.0));
}

TEST(ScaledLUTFunctionTest, SavesAsTheProductAndReadsBackIntoItsMembers)
{
    CScaledLUTFunction function;
    CScaledLUTFunction::CTable& table = function.GetTable();
    table.SetCount(2);
    table.SetMin(-1.0f);
    table.SetMax(1.0f);
    table.GetSamples()[0] = 3.0f;
    table.GetSamples()[1] = 5.0f;
    table.UpdateGuards();
    function.SetGain(0.25);
    EXPECT_STREQ(function.GetScaledFunction().GetTypeId(), function.GetTypeId());

    Tavrel::Serialization::CXmlDataObject xml("State", Tavrel::Serialization::kXmlModeAttributes);
    ASSERT_TRUE(function.Serialize(xml));
    CScaledLUTFunction back;
    ASSERT_TRUE(back.DeSerialize(xml));
    EXPECT_EQ(0.25, back.GetGain());
    EXPECT_EQ(function.Evaluate(-1.0), back.Evaluate(-1.0));
    EXPECT_EQ(function.Evaluate(1.0), back.Evaluate(1.0));
    // Still linked to its own members.
    back.SetGain(1.0);
    EXPECT_EQ(5.0, back.Evaluate(1.0));
}

// ---------------------------------------------------------------------------
// Audio-thread work allocates nothing

TEST(OversamplingAllocationTest, ShapingDecimatingAndParameterUpdatesAllocateNothing)
{
    COversampler oversampler(2, 2);
    oversampler.SetSize(2, 2);
    CDecimator decimators[2];
    const CLinear curve = {1.0, 0.0};

    Tavrel::Testing::CScopedAllocationCounter counter;
    for (int block = 0; block < 8; ++block)
    {
        // The core's parameter update, as at the start of every block.
        oversampler.SetStages(block % 3, 3, true);
        for (CDecimator& decimator : decimators)
        {
            decimator.SetLevels(block);
            decimator.SetAntiAlias(block % 7);
        }
        for (int n = 0; n < 256; ++n)
        {
            for (int c = 0; c < 2; ++c)
            {
                double x = std::sin(0.01 * n + c);
                ShapeOversampled(oversampler, curve, x, c, oversampler.GetActiveCount());
                decimators[c].Process(x);
            }
        }
    }
    oversampler.Reset();
    for (CDecimator& decimator : decimators)
        decimator.Reset();
    const long long allocations = counter.GetCount();
    EXPECT_EQ(0, allocations);
}
