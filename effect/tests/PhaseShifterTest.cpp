#include "effect/PhaseShifter.h"

#include "audio/dsp/LaneWidth.h"
#include "foundation/tests/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <complex>
#include <vector>

namespace PhaseShifter = PluginsFilters::PhaseShifter;
using CCascade = PhaseShifter::CCascade;

namespace {

const double kPi = 3.141592653589793;

CCascade MakeShifter(int channels = 1)
{
    CCascade shifter(channels, PhaseShifter::kMaxOrder);
    PhaseShifter::Size(shifter, channels);
    return shifter;
}

// The response at w radians per sample, from the cascade's coefficients and
// weights: full sections, the last one blended (1 - A) + A H when A is not 0,
// the first-order stage blended (1 - B) + B H1 when B is not 0.
std::complex<double> Response(const CCascade& shifter, double w)
{
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    const int count = PhaseShifter::Sections(shifter).GetSize();
    const double a = shifter.GetSectionWeight();
    const double b = shifter.GetStageWeight();
    std::complex<double> h = 1.0;
    for (int i = 0; i < count; ++i)
    {
        const CCascade::CAllPassCoefficients& s = PhaseShifter::Sections(shifter)[i];
        const std::complex<double> section = (s.a - s.b * z1 + z2) / (1.0 - s.b * z1 + s.a * z2);
        h *= (i == count - 1 && a != 0.0) ? (1.0 - a) + a * section : section;
    }
    if (b != 0.0)
    {
        const CCascade::CFirstOrderCoefficients& f = shifter.GetFirstOrderCoefficients();
        const std::complex<double> stage = (f.d0 + f.d1 * z1) / (1.0 - f.d2 * z1);
        h *= (1.0 - b) + b * stage;
    }
    return h;
}

// The phase difference between two angles, wrapped into (-pi, pi].
double WrapAngle(double angle)
{
    double wrapped = std::fmod(angle, 2.0 * kPi);
    if (wrapped <= -kPi)
        wrapped += 2.0 * kPi;
    if (wrapped > kPi)
        wrapped -= 2.0 * kPi;
    return wrapped;
}

bool IsPositiveZero(double value)
{
    return value == 0.0 && !std::signbit(value);
}

} // namespace

TEST(PhaseShifterTest, SizeMakesRoomForTheLargestOrder)
{
    CCascade shifter(1, 0);
    PhaseShifter::Size(shifter, 3);
    EXPECT_EQ(3, shifter.GetChannels().GetSize());
    EXPECT_EQ(50, PhaseShifter::Sections(shifter).GetSize());
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(50, shifter.GetChannels()[c].GetSectionsCount());
        EXPECT_EQ(100, shifter.GetChannels()[c].GetOrder());
    }
}

TEST(PhaseShifterTest, OrderZeroPassesTheSignalUnchanged)
{
    CCascade shifter = MakeShifter();
    PhaseShifter::Design(shifter, 0.0, 0.3);
    EXPECT_EQ(0, PhaseShifter::Sections(shifter).GetSize());
    EXPECT_EQ(1.0, shifter.GetSectionWeight());
    EXPECT_EQ(0.0, shifter.GetStageWeight());
    for (int n = 0; n < 100; ++n)
    {
        const double in = std::sin(0.37 * n);
        double x = in;
        PhaseShifter::Process(shifter, shifter.GetChannels()[0], x);
        EXPECT_EQ(in, x);
    }
}

// Integer orders are all-passes: |H| = 1 at every frequency, and at w the
// phase is -90 degrees per first-order and -180 per second-order section.
TEST(PhaseShifterTest, IntegerOrdersHaveUnitMagnitudeAndTheirPhaseAtTheShiftFrequency)
{
    const struct
    {
        double order;
        double rate;
        double frequency;
    } cases[] = {
        {1, 44100, 1000}, {2, 44100, 1000},  {3, 48000, 20},    {4, 96000, 5000},
        {7, 44100, 15000}, {20, 32000, 440}, {100, 44100, 2000}, {2, 22050, 10000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "order " << c.order << " at " << c.frequency << " Hz");
        CCascade shifter = MakeShifter();
        const double w = c.frequency * 2.0 * kPi / c.rate;
        PhaseShifter::Design(shifter, c.order, w);
        const int e = static_cast<int>(c.order);
        EXPECT_EQ(e / 2, PhaseShifter::Sections(shifter).GetSize());
        EXPECT_EQ(e % 2 != 0, shifter.IsOdd());

        for (int i = 1; i < 200; ++i)
            EXPECT_NEAR(1.0, std::abs(Response(shifter, kPi * i / 200.0)), 1e-9) << i;

        const double expected = -(kPi * (e / 2) + 0.5 * kPi * (e % 2));
        EXPECT_NEAR(0.0, WrapAngle(std::arg(Response(shifter, w)) - expected), 1e-9);
    }
}

TEST(PhaseShifterTest, FirstOrderCoefficientsAreTheNinetyDegreeAllPass)
{
    CCascade shifter = MakeShifter();
    const double w = 0.4;
    PhaseShifter::Design(shifter, 1.0, w);
    const double t = std::tan(w / 2.0);
    const double h = (t - 1.0) / (t + 1.0);
    EXPECT_NEAR(h, shifter.GetFirstOrderCoefficients().d0, 1e-15);
    EXPECT_EQ(1.0, shifter.GetFirstOrderCoefficients().d1);
    EXPECT_NEAR(-h, shifter.GetFirstOrderCoefficients().d2, 1e-15);
    EXPECT_EQ(0.0, shifter.GetSectionWeight());
    EXPECT_EQ(1.0, shifter.GetStageWeight());
}

// Measured on a sine: a 1 kHz tone comes out with its amplitude and a
// quarter (one first-order stage) or half (one second-order section) period
// late.
TEST(PhaseShifterTest, SineAtTheShiftFrequencyIsTurnedByNinetyOrOneEightyDegrees)
{
    const double rate = 44100.0;
    const double w = 1000.0 * 2.0 * kPi / rate;
    for (int order : {1, 2})
    {
        SCOPED_TRACE(order);
        CCascade shifter = MakeShifter();
        PhaseShifter::Design(shifter, order, w);
        const int settle = 8820;
        const int window = 441; // 10 periods
        double s = 0.0;
        double c = 0.0;
        for (int n = 0; n < settle + window; ++n)
        {
            double x = std::sin(w * n);
            PhaseShifter::Process(shifter, shifter.GetChannels()[0], x);
            if (n >= settle)
            {
                s += x * std::sin(w * n);
                c += x * std::cos(w * n);
            }
        }
        // x = A sin(w n + phi): s = A cos(phi) N / 2, c = A sin(phi) N / 2.
        const double amplitude = 2.0 * std::hypot(s, c) / window;
        const double phase = std::atan2(c, s);
        EXPECT_NEAR(1.0, amplitude, 1e-6);
        EXPECT_NEAR(0.0, WrapAngle(phase - (order == 1 ? -0.5 * kPi : -kPi)), 1e-6);
    }
}

TEST(PhaseShifterTest, FractionalOrdersBlendTheLastStage)
{
    CCascade shifter = MakeShifter();
    const double w = 0.25;
    // 2.5: one full section, the first-order stage at weight 0.5.
    PhaseShifter::Design(shifter, 2.5, w);
    EXPECT_EQ(1, PhaseShifter::Sections(shifter).GetSize());
    EXPECT_TRUE(shifter.IsOdd());
    EXPECT_EQ(0.0, shifter.GetSectionWeight());
    EXPECT_EQ(0.5, shifter.GetStageWeight());
    EXPECT_NEAR(kPi / 2.5, shifter.GetPoleStep(), 1e-15);

    // 3.25: the second section at weight 0.25, the stage at 0.75.
    PhaseShifter::Design(shifter, 3.25, w);
    EXPECT_EQ(2, PhaseShifter::Sections(shifter).GetSize());
    EXPECT_FALSE(shifter.IsOdd());
    EXPECT_EQ(0.25, shifter.GetSectionWeight());
    EXPECT_EQ(0.75, shifter.GetStageWeight());

    // What Process does is the blended response.
    CCascade::CChannelState& state = shifter.GetChannels()[0];
    std::vector<double> impulse(4000);
    for (size_t n = 0; n < impulse.size(); ++n)
    {
        double x = n == 0 ? 1.0 : 0.0;
        PhaseShifter::Process(shifter, state, x);
        impulse[n] = x;
    }
    for (double f : {0.05, 0.25, 1.0, 2.0, 3.0})
    {
        std::complex<double> measured = 0.0;
        for (size_t n = 0; n < impulse.size(); ++n)
            measured += impulse[n] * std::polar(1.0, -f * static_cast<double>(n));
        EXPECT_NEAR(0.0, std::abs(measured - Response(shifter, f)), 1e-9) << f;
    }
}

// A ramp from 4 down to 3 fades the first-order stage in with the
// coefficients the last odd design left; the memory of the stage is cleared
// only when the order grows to an odd value above the one recorded.
TEST(PhaseShifterTest, RampDownFromEvenOrderUsesTheLastOddDesignOfTheStage)
{
    CCascade shifter = MakeShifter();
    PhaseShifter::Design(shifter, 3.0, 0.2);
    const CCascade::CFirstOrderCoefficients odd = shifter.GetFirstOrderCoefficients();
    PhaseShifter::Design(shifter, 4.0, 0.9);
    PhaseShifter::Design(shifter, 3.5, 0.9);
    EXPECT_EQ(2, PhaseShifter::Sections(shifter).GetSize());
    EXPECT_EQ(0.5, shifter.GetSectionWeight());
    EXPECT_EQ(0.5, shifter.GetStageWeight());
    EXPECT_EQ(odd.d0, shifter.GetFirstOrderCoefficients().d0);
    EXPECT_EQ(odd.d2, shifter.GetFirstOrderCoefficients().d2);

    CCascade::CChannelState& state = shifter.GetChannels()[0];
    for (int n = 0; n < 10; ++n)
    {
        double x = 1.0;
        PhaseShifter::Process(shifter, state, x);
    }
    ASSERT_NE(0.0, state.GetFirstOrder().y1);
    PhaseShifter::Design(shifter, 3.0, 0.9); // recorded 4: kept
    EXPECT_NE(0.0, state.GetFirstOrder().y1);
    EXPECT_EQ(3, state.GetOrder());
    PhaseShifter::Design(shifter, 2.0, 0.9);
    PhaseShifter::Design(shifter, 3.0, 0.9); // grows from 2 to odd 3: cleared
    EXPECT_EQ(0.0, state.GetFirstOrder().x1);
    EXPECT_EQ(0.0, state.GetFirstOrder().y1);
}

TEST(PhaseShifterTest, SectionsComingIntoUseStartFromSilence)
{
    CCascade shifter = MakeShifter();
    PhaseShifter::Design(shifter, 6.0, 0.5);
    CCascade::CChannelState& state = shifter.GetChannels()[0];
    for (int n = 0; n < 20; ++n)
    {
        double x = 1.0;
        PhaseShifter::Process(shifter, state, x);
    }
    PhaseShifter::Design(shifter, 2.0, 0.5);
    PhaseShifter::Design(shifter, 6.0, 0.5);
    ASSERT_EQ(3, state.GetSectionsCount());
    EXPECT_NE(0.0, state.GetSection(0).y1);
    for (int k = 1; k < 3; ++k)
    {
        EXPECT_EQ(0.0, state.GetSection(k).x1);
        EXPECT_EQ(0.0, state.GetSection(k).y1);
        EXPECT_EQ(0.0, state.GetSection(k).y2);
    }
}

// "Shift Freq" goes up to 22 kHz at any rate: at 22.05 and 32 kHz (and at
// half of any rate, or beyond it) the design is held below half the rate, so
// every section keeps its poles inside the unit circle and stays an
// all-pass.
TEST(PhaseShifterTest, StableWithTheShiftFrequencyAtOrAboveHalfTheRate)
{
    for (double rate : {22050.0, 32000.0})
    {
        for (double frequency : {rate / 2.0, rate / 2.0 - 1e-9, 0.75 * rate, 22000.0, rate, 1.5 * rate})
        {
            for (double order : {1.0, 2.0, 3.0, 5.5, 100.0})
            {
                SCOPED_TRACE(testing::Message()
                             << rate << " Hz rate, " << frequency << " Hz shift, order " << order);
                CCascade shifter = MakeShifter();
                PhaseShifter::Design(shifter, order, frequency * 2.0 * kPi / rate);
                for (int i = 0; i < PhaseShifter::Sections(shifter).GetSize(); ++i)
                {
                    const CCascade::CAllPassCoefficients& s = PhaseShifter::Sections(shifter)[i];
                    // Poles of z^2 - b z + a inside the unit circle.
                    ASSERT_TRUE(std::isfinite(s.a) && std::isfinite(s.b));
                    EXPECT_LT(std::fabs(s.a), 1.0);
                    EXPECT_LT(std::fabs(s.b), 1.0 + s.a);
                }
                if (shifter.IsOdd())
                {
                    ASSERT_TRUE(std::isfinite(shifter.GetFirstOrderCoefficients().d2));
                    EXPECT_LT(std::fabs(shifter.GetFirstOrderCoefficients().d2), 1.0);
                }
                if (order == std::floor(order))
                {
                    for (int i = 1; i < 50; ++i)
                        EXPECT_NEAR(1.0, std::abs(Response(shifter, kPi * i / 50.0)), 1e-9);
                }

                // An all-pass impulse response carries exactly the impulse's
                // energy: no sample grows past 1 and the sum stays 1.
                CCascade::CChannelState& state = shifter.GetChannels()[0];
                double energy = 0.0;
                double largest = 0.0;
                for (int n = 0; n < 20000; ++n)
                {
                    double x = n == 0 ? 1.0 : 0.0;
                    PhaseShifter::Process(shifter, state, x);
                    ASSERT_TRUE(std::isfinite(x)) << n;
                    energy += x * x;
                    largest = std::fmax(largest, std::fabs(x));
                }
                EXPECT_LE(energy, 1.0 + 1e-9);
                EXPECT_LE(largest, 1.0 + 1e-9);
            }
        }
    }
}

TEST(PhaseShifterTest, HeldAngleStaysInsideTheOpenRangeUpToHalfTheRate)
{
    EXPECT_EQ(0.3, PhaseShifter::HoldAngle(0.3));
    EXPECT_LT(PhaseShifter::HoldAngle(kPi), kPi);
    EXPECT_LT(PhaseShifter::HoldAngle(10.0), kPi);
    EXPECT_GT(PhaseShifter::HoldAngle(0.0), 0.0);
    EXPECT_GT(PhaseShifter::HoldAngle(-1.0), 0.0);
    EXPECT_GT(PhaseShifter::HoldAngle(std::nan("")), 0.0);
    // Every "Shift Freq" up to 22 kHz at 44.1 kHz is designed as given.
    const double top = 22000.0 * 2.0 * kPi / 44100.0;
    EXPECT_EQ(top, PhaseShifter::HoldAngle(top));
}

TEST(PhaseShifterTest, TinyValuesInsideTheSectionsBecomePositiveZero)
{
    CCascade shifter = MakeShifter();
    PhaseShifter::Design(shifter, 3.0, 0.5);
    CCascade::CChannelState& state = shifter.GetChannels()[0];
    for (double tiny : {1e-310, -1e-310, 0x1p-1022, -0x1p-1023})
    {
        double x = tiny;
        PhaseShifter::Process(shifter, state, x);
        EXPECT_TRUE(IsPositiveZero(x)) << tiny;
        EXPECT_TRUE(IsPositiveZero(state.GetSection(0).y1));
        EXPECT_TRUE(IsPositiveZero(state.GetFirstOrder().y1));
    }
}

TEST(PhaseShifterTest, ChannelsAreIndependent)
{
    CCascade shifter = MakeShifter(2);
    CCascade single = MakeShifter(1);
    PhaseShifter::Design(shifter, 5.0, 0.7);
    PhaseShifter::Design(single, 5.0, 0.7);
    for (int n = 0; n < 100; ++n)
    {
        double a = std::sin(0.1 * n);
        double b = 3.0;
        double reference = a;
        PhaseShifter::Process(shifter, shifter.GetChannels()[0], a);
        PhaseShifter::Process(shifter, shifter.GetChannels()[1], b);
        PhaseShifter::Process(single, single.GetChannels()[0], reference);
        EXPECT_EQ(reference, a);
    }
}

// A ramp of "Shift Amount" redesigns at every sample: once sized for the
// largest order, neither the designs nor the samples allocate.
TEST(PhaseShifterTest, DesignsAndSamplesAllocateNothingAfterSizing)
{
    CCascade shifter = MakeShifter(2);
    Tavrel::Testing::CScopedAllocationCounter counter;
    for (int n = 0; n <= 2000; ++n)
    {
        const double order = 100.0 * n / 2000.0;
        PhaseShifter::Design(shifter, order, 0.001 + 3.0 * n / 2000.0);
        for (int c = 0; c < 2; ++c)
        {
            double x = std::sin(0.05 * n + c);
            PhaseShifter::Process(shifter, shifter.GetChannels()[c], x);
        }
    }
    PhaseShifter::Design(shifter, 1000.0, 0.5); // held to the largest order
    const long long allocations = counter.GetCount();
    EXPECT_EQ(0, allocations);
    EXPECT_EQ(50, PhaseShifter::Sections(shifter).GetSize());
}

// A copy of a sized shifter (made or assigned while its design is small)
// keeps the room for the largest order: designing that order allocates
// nothing and gives the source's coefficients.
TEST(PhaseShifterTest, CopiesDesignTheLargestOrderWithoutAllocating)
{
    CCascade source = MakeShifter(2);
    PhaseShifter::Design(source, 3.0, 0.5);
    CCascade copy(source);
    CCascade assigned(1, 0);
    assigned = source;
    PhaseShifter::Design(source, 100.0, 0.5);
    const auto& expected = PhaseShifter::Sections(source);
    for (CCascade* shifter : {&copy, &assigned})
    {
        Tavrel::Testing::CScopedAllocationCounter counter;
        PhaseShifter::Design(*shifter, 100.0, 0.5);
        const long long allocations = counter.GetCount();
        EXPECT_EQ(0, allocations);
        const auto& actual = PhaseShifter::Sections(*shifter);
        ASSERT_EQ(expected.GetSize(), actual.GetSize());
        EXPECT_EQ(0, std::memcmp(expected.GetData(), actual.GetData(), expected.GetSize() * sizeof(*expected.GetData())));
    }
}

// The designs a ramp makes every sample (pole sines from the recurrence,
// series sine and cosine) stay within 1e-13 of the exact designs up to the
// largest order, where the recurrence runs longest.
TEST(PhaseShifterTest, RampDesignsStayWithinRoundingOfExactDesigns)
{
    CCascade ramped(1, 0);
    CCascade exact(1, 0);
    PhaseShifter::Size(ramped, 1);
    PhaseShifter::Size(exact, 1);
    double worst = 0.0;
    for (double order = 0.5; order <= 100.0; order += 1.37)
        for (double w : {0.001, 0.2, 1.5, 3.0})
        {
            PhaseShifter::Design(ramped, order, w, false);
            PhaseShifter::Design(exact, order, w, true);
            const auto& a = PhaseShifter::Sections(ramped);
            const auto& e = PhaseShifter::Sections(exact);
            ASSERT_EQ(a.GetSize(), e.GetSize());
            for (int k = 0; k < a.GetSize(); ++k)
                for (double d : {a[k].a - e[k].a, a[k].b - e[k].b})
                    worst = std::max(worst, std::fabs(d));
        }
    EXPECT_LT(worst, 1e-13);
    EXPECT_GT(worst, 0.0);
}

// A settled design is, bit for bit, the all-pass formula worked out section
// by section: m = sin ((i + 0.5) pi / C) sin w, and the coefficients
// a = (1 - m) / (1 + m), b = 2 cos w / (1 + m), each through the reciprocal
// of 1 + m.
TEST(PhaseShifterTest, SettledDesignsAreTheFormulaBitForBit)
{
    CCascade shifter = MakeShifter();
    for (double order : {1.0, 2.0, 7.0, 40.0, 63.5, 100.0})
        for (double w : {0.001, 0.5, 2.8})
        {
            PhaseShifter::Design(shifter, order, w);
            const double sinW = std::sin(w);
            const double cosW = std::cos(w);
            const int sections = static_cast<int>(std::ceil(order)) / 2;
            ASSERT_EQ(sections, PhaseShifter::Sections(shifter).GetSize());
            for (int i = 0; i < sections; ++i)
            {
                const double m = std::sin((i + 0.5) * (kPi / order)) * sinW;
                const double inverse = 1.0 / (1.0 + m);
                // Every coefficient with its twin.
                CCascade::CAllPassCoefficients e;
                e.Set((1.0 - m) * inverse, 2.0 * cosW * inverse);
                EXPECT_EQ(0, std::memcmp(&e, &PhaseShifter::Sections(shifter)[i], sizeof(e)))
                    << "order " << order << " w " << w << " section " << i;
            }
        }
}

// Four frames' designs side by side in the wide lanes have the structure and
// weights of the exact designs, bit for bit, and their coefficients within
// 1e-13, for one to four frames at a time, up to the largest order.
TEST(PhaseShifterTest, DesignsOfFourFramesInLanesStayWithinRoundingOfExactDesigns)
{
    if (!Tavrel::Audio::DSP::Lanes::WideLanes())
        GTEST_SKIP() << "no four-double lanes here";
    // Four columns a row, one row per section.
    constexpr int kStride = 4;
    constexpr int kRows = PhaseShifter::kMaxOrder / 2;
    CCascade exact = MakeShifter();
    std::vector<CCascade::CAllPassFrame> frames(4);
    std::vector<double> a(kRows * kStride);
    std::vector<double> b(kRows * kStride);
    double worst = 0.0;
    int count = 1;
    for (double first = 0.0; first <= 100.0; first += 1.37, count = count % 4 + 1)
        for (double w : {0.001, 0.2, 1.5, 3.0})
        {
            const double orders[4] = {first, std::min(100.0, first + 0.3), std::min(100.0, first + 0.9), 100.0 - first};
            const double angles[4] = {w, 0.9 * w, 1.1 * w, 0.5 * w};
            Tavrel::Audio::DSP::Algorithm::DesignAllPassFrames(orders, angles, count, frames.data(), a.data(),
                                                               b.data(), kStride);
            for (int f = 0; f < count; ++f)
            {
                SCOPED_TRACE(testing::Message() << "order " << orders[f] << " w " << angles[f]);
                PhaseShifter::Design(exact, orders[f], angles[f], true);
                const CCascade::CAllPassFrame& frame = frames[f];
                ASSERT_EQ(PhaseShifter::Sections(exact).GetSize(), frame.sectionsCount);
                EXPECT_EQ(exact.IsOdd(), frame.ceiling % 2 != 0);
                EXPECT_EQ(exact.GetSectionWeight(), frame.sectionWeight);
                EXPECT_EQ(exact.GetStageWeight(), frame.stageWeight);
                EXPECT_EQ(exact.GetPoleStep(), frame.poleStep);
                if (exact.IsOdd())
                    worst = std::max(worst, std::fabs(exact.GetFirstOrderCoefficients().d0 - frame.firstOrder.d0));
                for (int k = 0; k < frame.sectionsCount; ++k)
                {
                    const CCascade::CAllPassCoefficients& e = PhaseShifter::Sections(exact)[k];
                    worst = std::max({worst, std::fabs(a[k * kStride + f] - e.a), std::fabs(b[k * kStride + f] - e.b)});
                }
            }
        }
    EXPECT_LT(worst, 1e-13);
}

// A ramping run through recorded designs (some frames keep the design
// before them, the last one is for the frame after the run) gives what
// designing exactly before each such frame and processing it gives, within
// rounding, and leaves the shifter with the last design.
TEST(PhaseShifterTest, RampRunsFollowTheirRecordedDesigns)
{
    if (!Tavrel::Audio::DSP::Lanes::WideLanes())
        GTEST_SKIP() << "no four-double lanes here";
    constexpr int kFrames = 64;
    for (int channels : {1, 2, 3})
    {
        SCOPED_TRACE(channels);
        CCascade ramped = MakeShifter(channels);
        CCascade reference = MakeShifter(channels);
        PhaseShifter::Design(ramped, 9.5, 0.3);
        PhaseShifter::Design(reference, 9.5, 0.3);
        PhaseShifter::CRampRun run;
        std::vector<std::vector<double>> in(channels, std::vector<double>(kFrames));
        std::vector<std::vector<double>> out(channels, std::vector<double>(kFrames));
        std::vector<const double*> inputs;
        std::vector<double*> outputs;
        for (int c = 0; c < channels; ++c)
        {
            for (int s = 0; s < kFrames; ++s)
                in[c][s] = std::sin(0.07 * s + c) + 0.3 * std::sin(1.9 * s);
            inputs.push_back(in[c].data());
            outputs.push_back(out[c].data());
        }
        const auto orderOf = [](int frame) { return frame < 40 ? 9.5 + 0.37 * frame : 24.3 - 0.61 * (frame - 40); };
        const auto angleOf = [](int frame) { return 0.3 + 0.011 * frame; };
        const auto recorded = [](int frame) { return frame % 3 != 2 && frame != 0; };
        run.Start();
        for (int frame = 1; frame <= kFrames; ++frame)
            if (recorded(frame))
                run.Record(frame, orderOf(frame), angleOf(frame));
        EXPECT_TRUE(run.Run(ramped, inputs.data(), outputs.data(), channels, kFrames));

        double signal = 0.0;
        double error = 0.0;
        for (int s = 0; s < kFrames; ++s)
        {
            if (recorded(s))
                PhaseShifter::Design(reference, orderOf(s), angleOf(s), true);
            for (int c = 0; c < channels; ++c)
            {
                double x = in[c][s];
                PhaseShifter::Process(reference, reference.GetChannels()[c], x);
                signal += x * x;
                error += (out[c][s] - x) * (out[c][s] - x);
            }
        }
        EXPECT_LT(error, 1e-24 * signal);
        PhaseShifter::Design(reference, orderOf(kFrames), angleOf(kFrames), true);
        const auto& expected = PhaseShifter::Sections(reference);
        const auto& actual = PhaseShifter::Sections(ramped);
        ASSERT_EQ(expected.GetSize(), actual.GetSize());
        for (int k = 0; k < expected.GetSize(); ++k)
            EXPECT_NEAR(expected[k].a, actual[k].a, 1e-13) << "section " << k;
        EXPECT_EQ(reference.GetStageWeight(), ramped.GetStageWeight());
        EXPECT_EQ(reference.IsOdd(), ramped.IsOdd());
    }
}

// Ramping runs of many shapes (designs recorded every frame, every few
// frames or never; orders crossing integer orders up and down, down to 0
// and back; the last design after the run; one frame), on two, five and
// nineteen channels: the frames and the memories the run leaves are those of
// designing exactly before each recorded frame and processing frame by
// frame, within rounding, and the run answers whether anything shifted.
TEST(PhaseShifterTest, RampRunsOfEveryShapeMatchFrameByFrameProcessing)
{
    if (!Tavrel::Audio::DSP::Lanes::WideLanes())
        GTEST_SKIP() << "no four-double lanes here";
    struct CCase
    {
        const char* name;
        int frames;
        // Frames recorded: every `every`-th (0: none).
        int every;
        // The order goes from `from` to `middle` half way and back.
        double from;
        double middle;
        // Frames between the run's end and its last design (0: the run's
        // last frame records the design for the frame after it).
        int beyond;
    };
    const CCase cases[] = {
        {"every frame up and down across ceilings", 128, 1, 3.2, 11.9, 0},
        {"every frame down to nothing and back", 90, 1, 2.5, 0.0, 0},
        {"every third frame", 77, 3, 8.0, 1.5, 0},
        {"none", 50, 0, 12.5, 12.5, 0},
        {"nothing shifts", 20, 0, 0.0, 0.0, 0},
        {"last design after the run", 33, 1, 5.0, 7.0, 10},
        {"a single frame", 1, 1, 6.5, 6.5, 0},
    };
    constexpr int kAfter = 64;
    for (const CCase& c : cases)
        for (int channels : {2, 5, 19})
        {
            SCOPED_TRACE(testing::Message() << c.name << ", " << channels << " channels");
            const int frames = c.frames;
            const auto orderOf = [&](int frame) {
                const double t = std::min(1.0, static_cast<double>(frame) / frames);
                return c.from + (c.middle - c.from) * (1.0 - std::fabs(2.0 * t - 1.0));
            };
            const auto angleOf = [](int frame) { return 0.2 + 0.004 * frame; };
            const auto recorded = [&](int frame) {
                if (c.every == 0 || frame <= 0)
                    return false;
                if (c.beyond > 0 && frame >= frames)
                    return frame == frames + c.beyond;
                return frame <= frames && frame % c.every == 0;
            };
            const int lastFrame = frames + c.beyond;
            CCascade ramped = MakeShifter(channels);
            CCascade reference = MakeShifter(channels);
            PhaseShifter::Design(ramped, orderOf(0), angleOf(0));
            PhaseShifter::Design(reference, orderOf(0), angleOf(0));
            const int total = frames + kAfter;
            std::vector<std::vector<double>> in(channels, std::vector<double>(total));
            std::vector<std::vector<double>> out(channels, std::vector<double>(frames));
            std::vector<const double*> inputs;
            std::vector<double*> outputs;
            for (int ch = 0; ch < channels; ++ch)
            {
                for (int s = 0; s < total; ++s)
                    in[ch][s] = std::sin(0.05 * s + ch) + 0.4 * std::sin((1.3 + 0.2 * ch) * s);
                inputs.push_back(in[ch].data());
                outputs.push_back(out[ch].data());
            }
            PhaseShifter::CRampRun run;
            run.Start();
            for (int frame = 1; frame <= lastFrame; ++frame)
                if (recorded(frame))
                    run.Record(frame, orderOf(frame), angleOf(frame));
            const bool shifted = run.Run(ramped, inputs.data(), outputs.data(), channels, frames);

            double signal = 0.0;
            double error = 0.0;
            bool anyShift = false;
            const auto step = [&](int s, double actual, int ch) {
                double x = in[ch][s];
                PhaseShifter::Process(reference, reference.GetChannels()[ch], x);
                signal += x * x;
                error += (actual - x) * (actual - x);
            };
            for (int s = 0; s < frames; ++s)
            {
                if (recorded(s))
                    PhaseShifter::Design(reference, orderOf(s), angleOf(s), true);
                anyShift = anyShift || !PhaseShifter::PassesAll(reference);
                for (int ch = 0; ch < channels; ++ch)
                    step(s, out[ch][s], ch);
            }
            EXPECT_EQ(anyShift, shifted);
            EXPECT_LE(error, 1e-24 * signal);

            // Past the run both go on from the memories they were left
            // with, the ramped one with the design the run left it.
            for (int s = frames; s <= lastFrame; ++s)
                if (recorded(s))
                    PhaseShifter::Design(reference, orderOf(s), angleOf(s), true);
            ASSERT_EQ(PhaseShifter::Sections(reference).GetSize(), PhaseShifter::Sections(ramped).GetSize());
            EXPECT_EQ(reference.GetStageWeight(), ramped.GetStageWeight());
            signal = 0.0;
            error = 0.0;
            for (int s = frames; s < total; ++s)
                for (int ch = 0; ch < channels; ++ch)
                {
                    double x = in[ch][s];
                    PhaseShifter::Process(ramped, ramped.GetChannels()[ch], x);
                    step(s, x, ch);
                }
            EXPECT_LE(error, 1e-24 * signal);
        }
}
