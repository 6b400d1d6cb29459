#include "audio/dsp/FilterCascade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using Tavrel::Audio::DSP::Algorithm::BiquadFiltersCascadeProc;
using Tavrel::Audio::DSP::Algorithm::ButterworthFilterProc;

namespace {

typedef ButterworthFilterProc<double> CCascade;

const double kPi = 3.141592653589793;

// A cascade of one channel sized like a filter after Init, designed for
// `order`, that has run `samples` samples of a fixed pseudo-random signal.
CCascade Warmed(CCascade::EResponse response, double w, double order, int samples)
{
    CCascade cascade(1, 20);
    cascade.Design(response, w, order);
    std::uint32_t seed = 987u;
    for (int n = 0; n < samples; ++n)
    {
        seed = seed * 1664525u + 1013904223u;
        double x = static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
        cascade.ProcessSample(cascade.GetChannels()[0], x);
    }
    return cascade;
}

std::uint64_t Bits(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The largest difference between two designs of the same structure, over
// every section coefficient and the first-order stage.
double LargestCoefficientDistance(const CCascade& first, const CCascade& second)
{
    double worst = 0.0;
    const auto& a = first.GetSections();
    const auto& e = second.GetSections();
    for (int k = 0; k < a.GetSize() && k < e.GetSize(); ++k)
        for (double d : {a[k].c0 - e[k].c0, a[k].c1 - e[k].c1, a[k].c2 - e[k].c2, a[k].c3 - e[k].c3, a[k].c4 - e[k].c4})
            worst = std::max(worst, std::fabs(d));
    const auto& fa = first.GetFirstOrderCoefficients();
    const auto& fe = second.GetFirstOrderCoefficients();
    for (double d : {fa.d0 - fe.d0, fa.d1 - fe.d1, fa.d2 - fe.d2})
        worst = std::max(worst, std::fabs(d));
    return worst;
}

} // namespace

// The output is a continuous function of the order, across every integer:
// the structure just below an integer and just above it give the same
// sample from the same memories.
TEST(FilterCascadeTest, StepIsContinuousInTheOrderAcrossIntegers)
{
    for (CCascade::EResponse response : {CCascade::kLowPass, CCascade::kHighPass})
        for (int order = 1; order <= 19; ++order)
        {
            SCOPED_TRACE(::testing::Message() << (response == CCascade::kHighPass ? "high-pass" : "low-pass")
                                              << " at order " << order);
            const double w = 2.0 * kPi * 0.05;
            // Memories of the order just below the integer, which the
            // design just above it extends.
            const CCascade base = Warmed(response, w, order - 1e-9, 500);
            CCascade below(base);
            CCascade above(base);
            below.Design(response, w, order - 1e-9);
            above.Design(response, w, order + 1e-9);
            double yBelow = 0.3;
            double yAbove = 0.3;
            below.ProcessSample(below.GetChannels()[0], yBelow);
            above.ProcessSample(above.GetChannels()[0], yAbove);
            EXPECT_NEAR(yBelow, yAbove, 1e-7);
        }
}

// A crossfaded step is exactly the weighted sum of the section or stage with
// the signal that bypasses it.
TEST(FilterCascadeTest, CrossfadeMixesTheLastStageWithItsInput)
{
    const double w = 0.4;
    // Order 3.25: one full section, the second fading in (A = 0.25), the
    // stage fading out (B = 0.75).
    CCascade cascade(1, 20);
    cascade.Design(CCascade::kLowPass, w, 3.25);
    ASSERT_EQ(cascade.GetSections().GetSize(), 2);
    EXPECT_DOUBLE_EQ(cascade.GetSectionWeight(), 0.25);
    EXPECT_DOUBLE_EQ(cascade.GetStageWeight(), 0.75);
    EXPECT_FALSE(cascade.IsOdd());

    double x = 1.0;
    cascade.ProcessSample(cascade.GetChannels()[0], x);
    const auto& s = cascade.GetSections();
    const auto& d = cascade.GetFirstOrderCoefficients();
    // From zero memories: section 0 gives c0, the second section c0' A
    // plus (1 - A) times its input, the stage d0 B plus (1 - B) times its
    // input.
    const double afterFirst = s[0].c0;
    const double afterSecond = s[1].c0 * (0.25 * afterFirst) + 0.75 * afterFirst;
    const double expected = d.d0 * (0.75 * afterSecond) + 0.25 * afterSecond;
    EXPECT_EQ(x, expected);
    EXPECT_EQ(cascade.GetChannels()[0].GetSection(1).x1, 0.25 * afterFirst);
    EXPECT_EQ(cascade.GetChannels()[0].GetFirstOrder().x1, 0.75 * afterSecond);
}

TEST(FilterCascadeTest, TinyOutputsAreFlushedInsideTheCascade)
{
    CCascade cascade(1, 4);
    cascade.Design(CCascade::kLowPass, 0.5, 3.0);
    double x = 1.0e-307; // above 2^-1021, its product with c0 below
    cascade.ProcessSample(cascade.GetChannels()[0], x);
    EXPECT_EQ(Bits(x), 0u);
    EXPECT_EQ(Bits(cascade.GetChannels()[0].GetSection(0).y1), 0u);
    EXPECT_EQ(Bits(cascade.GetChannels()[0].GetFirstOrder().y1), 0u);
    // The input memory keeps what came in.
    EXPECT_EQ(cascade.GetChannels()[0].GetSection(0).x1, 1.0e-307);
}

TEST(FilterCascadeTest, DesignHoldsTheCutOffBelowHalfTheSampleRate)
{
    const double highest = CCascade::HoldAngularFrequency(kPi);
    EXPECT_LT(highest, kPi);
    EXPECT_DOUBLE_EQ(highest, 2.0 * kPi * 22000.0 / 44100.0);
    EXPECT_EQ(CCascade::HoldAngularFrequency(10.0), highest);
    EXPECT_EQ(CCascade::HoldAngularFrequency(1.0), 1.0);
    EXPECT_GT(CCascade::HoldAngularFrequency(0.0), 0.0);
    EXPECT_EQ(CCascade::HoldAngularFrequency(std::nan("")), CCascade::HoldAngularFrequency(-1.0));

    // Negative and not-a-number orders design nothing: the signal passes.
    CCascade cascade(1, 6);
    for (double order : {-3.0, std::nan("")})
    {
        cascade.Design(CCascade::kHighPass, 0.3, order);
        EXPECT_EQ(cascade.GetSections().GetSize(), 0);
        EXPECT_EQ(cascade.GetStageWeight(), 0.0);
        double x = 0.625;
        cascade.ProcessSample(cascade.GetChannels()[0], x);
        EXPECT_EQ(x, 0.625);
    }
}

TEST(FilterCascadeTest, SizingForAnOrderAndChannels)
{
    CCascade cascade(2, 8);
    cascade.Design(CCascade::kLowPass, 0.3, 8.0);
    cascade.GetChannels()[1].SetSection(3, {0.0, 0.0, 0.5, 0.0});
    cascade.GetChannels()[1].SetFirstOrder({0.25, 0.0});

    cascade.SetChannelsCount(3);
    ASSERT_EQ(cascade.GetChannels().GetSize(), 3);
    EXPECT_EQ(cascade.GetChannels().GetCapacity(), 3);
    EXPECT_EQ(cascade.GetChannels()[1].GetSection(3).y1, 0.5);
    EXPECT_EQ(cascade.GetChannels()[2].GetSectionsCount(), 0);
    EXPECT_EQ(cascade.GetChannels()[2].GetOrder(), 0);

    cascade.SetOrder(12);
    EXPECT_EQ(cascade.GetSections().GetSize(), 6);
    cascade.SetOrder(4);
    EXPECT_EQ(cascade.GetSections().GetSize(), 2);
    EXPECT_EQ(cascade.GetSections().GetCapacity(), 2);

    // Sizing a pair sizes both its channels.
    auto& channel = cascade.GetChannels()[1];
    channel.pair->SetOrder(7);
    EXPECT_EQ(channel.GetSectionsCount(), 3);
    EXPECT_EQ(channel.pair->sections.GetCapacity(), 3);
    EXPECT_EQ(channel.GetOrder(), 7);
    EXPECT_EQ(channel.GetFirstOrder().x1, 0.0);
    EXPECT_EQ(cascade.GetChannels()[0].GetSectionsCount(), 3);
    EXPECT_EQ(cascade.GetChannels()[2].GetSectionsCount(), 0);
    cascade.SetChannelsOrder(5);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(cascade.GetChannels()[c].GetSectionsCount(), 2);
        EXPECT_EQ(cascade.GetChannels()[c].GetOrder(), 5);
    }

    cascade.SetChannelsCount(1);
    EXPECT_EQ(cascade.GetChannels().GetSize(), 1);
    EXPECT_EQ(cascade.GetChannels().GetCapacity(), 1);
}

// A design that shrinks keeps the dropped records within the capacity;
// growing again zeroes the section memories that come back and, for an odd
// order above the recorded one, the first-order memory.
TEST(FilterCascadeTest, DesignMovesWithinTheCapacity)
{
    CCascade cascade(1, 20);
    cascade.Design(CCascade::kHighPass, 0.2, 9.0);
    auto& channel = cascade.GetChannels()[0];
    channel.SetSection(3, {0.0, 0.0, 0.0, 0.75});
    channel.SetFirstOrder({0.0, 0.5});
    const void* data = cascade.GetSections().GetData();

    cascade.Design(CCascade::kHighPass, 0.2, 5.0);
    EXPECT_EQ(channel.GetSectionsCount(), 2);
    EXPECT_EQ(channel.GetFirstOrder().y1, 0.5); // recorded order 9 is above 5
    cascade.Design(CCascade::kHighPass, 0.2, 11.0);
    EXPECT_EQ(channel.GetSectionsCount(), 5);
    EXPECT_EQ(channel.GetSection(3).y2, 0.0);
    EXPECT_EQ(channel.GetFirstOrder().y1, 0.0);
    EXPECT_EQ(channel.GetOrder(), 11);
    EXPECT_EQ(static_cast<const void*>(cascade.GetSections().GetData()), data);
}

// Copies keep the capacity of the source, so a copy made at a low order
// can take the maximum order without reallocating its arrays.
TEST(FilterCascadeTest, CopiesKeepTheRoomOfTheMaximumOrder)
{
    CCascade source(2, 20);
    source.Design(CCascade::kLowPass, 0.1, 3.0);
    ASSERT_EQ(source.GetSections().GetSize(), 1);
    ASSERT_EQ(source.GetSections().GetCapacity(), 10);
    source.GetChannels()[1].SetSection(0, {0.0, 0.0, 0.125, 0.0});

    CCascade copy(source);
    EXPECT_EQ(copy.GetSections().GetSize(), 1);
    EXPECT_EQ(copy.GetSections().GetCapacity(), 10);
    EXPECT_FALSE(copy.GetSections().GetClearOnGrow());
    EXPECT_EQ(copy.GetChannels()[1].pair->sections.GetCapacity(), 10);
    EXPECT_EQ(copy.GetChannels()[1].GetSection(0).y1, 0.125);
    EXPECT_NE(copy.GetChannels()[1].pair->sections.GetData(), source.GetChannels()[1].pair->sections.GetData());

    const void* sections = copy.GetSections().GetData();
    const void* memories = copy.GetChannels()[0].pair->sections.GetData();
    copy.Design(CCascade::kLowPass, 0.1, 20.0);
    EXPECT_EQ(static_cast<const void*>(copy.GetSections().GetData()), sections);
    EXPECT_EQ(static_cast<const void*>(copy.GetChannels()[0].pair->sections.GetData()), memories);

    CCascade assigned(1, 2);
    assigned = source;
    EXPECT_EQ(assigned.GetChannels().GetSize(), 2);
    EXPECT_EQ(assigned.GetSections().GetCapacity(), 10);
    EXPECT_EQ(assigned.GetChannels()[1].GetSection(0).y1, 0.125);
}

// Two channels stepped together give, bit for bit, what stepping each on
// its own gives: plain sections, a crossfaded last section, the first-order
// stage, both responses, tiny values that the flush catches and a value
// that is not a number.
TEST(FilterCascadeTest, PairedChannelsStepExactlyAsSingleOnes)
{
    const double orders[] = {0.0, 1.0, 2.0, 3.5, 4.0, 6.25, 7.0, 9.9, 20.0};
    const double specials[] = {0.0, -0.0, 1e-310, -0x1p-1021 * 0.5, 0x1p-1020, 4.0};
    for (int response = 0; response < 2; ++response)
        for (double order : orders)
        {
            SCOPED_TRACE(order);
            CCascade paired(2, 20);
            CCascade single(2, 20);
            for (CCascade* cascade : {&paired, &single})
            {
                cascade->SetChannelsOrder(20);
                // A ramp's design, whose coefficients come from the other
                // pole sines, for the odd orders.
                const bool exact = static_cast<int>(order) % 2 == 0;
                cascade->Design(static_cast<CCascade::EResponse>(response), 0.3, order, exact);
            }
            auto& p = paired.GetChannels();
            auto& s = single.GetChannels();
            for (int n = 0; n < 300; ++n)
            {
                double a = n % 23 < 6 ? specials[n % 23] : std::sin(0.17 * n);
                double b = n == 150 ? std::nan("") : std::cos(0.05 * n) * (n % 7 == 0 ? 1e-300 : 1.0);
                double a1 = a;
                double b1 = b;
                paired.ProcessSamplePair(p[0], p[1], a, b);
                single.ProcessSample(s[0], a1);
                single.ProcessSample(s[1], b1);
                ASSERT_EQ(0, std::memcmp(&a, &a1, sizeof(double))) << n;
                ASSERT_EQ(0, std::memcmp(&b, &b1, sizeof(double))) << n;
            }
            for (int c = 0; c < 2; ++c)
            {
                ASSERT_EQ(p[c].GetSectionsCount(), s[c].GetSectionsCount());
                for (int k = 0; k < s[c].GetSectionsCount(); ++k)
                {
                    const CCascade::CSectionState pm = p[c].GetSection(k);
                    const CCascade::CSectionState sm = s[c].GetSection(k);
                    EXPECT_EQ(0, std::memcmp(&pm, &sm, sizeof(sm))) << k;
                }
                const auto pf = p[c].GetFirstOrder();
                const auto sf = s[c].GetFirstOrder();
                EXPECT_EQ(0, std::memcmp(&pf, &sf, sizeof(sf)));
            }
        }
}

// Designs made while a ramp moves the order (recurrent pole sines, series
// sine and cosine) stay within 1e-13 of the designs for settled values,
// coefficient by coefficient, over every order and the whole frequency
// range; and a settled design after a ramp is the exact one again.
TEST(FilterCascadeTest, RampDesignsStayWithinRoundingOfExactDesigns)
{
    for (int response = 0; response < 2; ++response)
    {
        CCascade ramped(1, 20);
        CCascade exact(1, 20);
        double worst = 0.0;
        for (double order = 0.25; order <= 20.0; order += 0.37)
            for (double w : {1e-4, 0.01, 0.3, 1.0, 2.0, 3.1})
            {
                ramped.Design(static_cast<CCascade::EResponse>(response), w, order, false);
                exact.Design(static_cast<CCascade::EResponse>(response), w, order, true);
                ASSERT_EQ(ramped.GetSections().GetSize(), exact.GetSections().GetSize());
                worst = std::max(worst, LargestCoefficientDistance(ramped, exact));
            }
        EXPECT_LT(worst, 1e-13);
        EXPECT_GT(worst, 0.0);

        // Settled again: the library's values, bit for bit.
        ramped.Design(static_cast<CCascade::EResponse>(response), 0.7, 13.3, true);
        exact.Design(static_cast<CCascade::EResponse>(response), 0.7, 13.3, true);
        for (int k = 0; k < exact.GetSections().GetSize(); ++k)
            EXPECT_EQ(0, std::memcmp(&exact.GetSections()[k], &ramped.GetSections()[k],
                                     sizeof(CCascade::CSectionCoefficients)));
    }
}

// A linear cut-off sweep as a ramp makes it (the settled design at its
// start, then one design per sample, each angle the last plus the step):
// while the order holds, the designs differ from the settled ones only in
// sin and cos w, and stay within a few units in the last place of them.
TEST(FilterCascadeTest, LinearSweepDesignsStayWithinAFewUnitsOfSettledDesigns)
{
    struct Case
    {
        double w;
        double step;
        double order;
    };
    for (int response = 0; response < 2; ++response)
        for (const Case& c : {Case{0.003, 1.3e-5, 7.5}, Case{2.9, -4.1e-3, 4.0}, Case{0.7, 1e-9, 19.25}})
        {
            const auto kind = static_cast<CCascade::EResponse>(response);
            CCascade ramped(1, 20);
            CCascade exact(1, 20);
            ramped.Design(kind, c.w, c.order, true);
            double w = c.w;
            double worst = 0.0;
            for (int n = 0; n < 600; ++n)
            {
                w += c.step;
                ramped.Design(kind, w, c.order, false);
                exact.Design(kind, w, c.order, true);
                ASSERT_EQ(ramped.GetSections().GetSize(), exact.GetSections().GetSize());
                worst = std::max(worst, LargestCoefficientDistance(ramped, exact));
            }
            EXPECT_LT(worst, 1e-14) << c.w << " by " << c.step;
        }
}

// A slow ramp of the order (the pole sines then follow the half step by
// small rotations between full evaluations) stays as close to the designs
// for settled values as the coarse steps above, up and down, across every
// integer order, and after a jump the rotation starts afresh.
TEST(FilterCascadeTest, SlowOrderRampsStayWithinRoundingOfExactDesigns)
{
    CCascade ramped(1, 20);
    CCascade exact(1, 20);
    double worst = 0.0;
    const auto compare = [&](double w, double order) {
        ramped.Design(CCascade::kLowPass, w, order, false);
        exact.Design(CCascade::kLowPass, w, order, true);
        ASSERT_EQ(ramped.GetSections().GetSize(), exact.GetSections().GetSize());
        worst = std::max(worst, LargestCoefficientDistance(ramped, exact));
    };
    for (double order = 0.5; order <= 20.0; order += 0.0007)
        compare(0.05, order);
    for (double order = 20.0; order >= 0.5; order -= 0.0011)
        compare(2.5, order);
    for (double order : {3.0, 17.5, 17.5007, 2.2, 2.2004})
        compare(0.4, order);
    EXPECT_LT(worst, 1e-13);
}

// A settled design is, bit for bit, the Butterworth formula worked out
// section by section: alpha = sin w sin ((k + 0.5) pi / order),
// g = 1 / (1 + alpha), and the low- or high-pass numerator.
TEST(FilterCascadeTest, SettledDesignsAreTheFormulaBitForBit)
{
    for (int response = 0; response < 2; ++response)
        for (double order : {1.0, 2.0, 5.0, 7.5, 12.0, 19.25, 20.0})
            for (double w : {0.001, 0.4, 2.9})
            {
                CCascade cascade(1, 20);
                cascade.Design(static_cast<CCascade::EResponse>(response), w, order, true);
                const double s = std::sin(w);
                const double c = std::cos(w);
                const double step = kPi / order;
                const int sections = static_cast<int>(std::ceil(order)) / 2;
                ASSERT_EQ(sections, cascade.GetSections().GetSize());
                for (int k = 0; k < sections; ++k)
                {
                    const double alpha = s * std::sin((k + 0.5) * step);
                    const double g = 1.0 / (1.0 + alpha);
                    double c0;
                    double c1;
                    if (response == CCascade::kHighPass)
                    {
                        c1 = -(1.0 + c) * g;
                        c0 = -0.5 * c1;
                    }
                    else
                    {
                        c1 = (1.0 - c) * g;
                        c0 = 0.5 * c1;
                    }
                    // Every coefficient with its twin.
                    CCascade::CSectionCoefficients e;
                    e.Set(c0, c1, c0, 2.0 * c * g, (alpha - 1.0) * g);
                    EXPECT_EQ(0, std::memcmp(&e, &cascade.GetSections()[k], sizeof(e)))
                        << "order " << order << " w " << w << " section " << k;
                }
            }
}

// Channels stepped two at a time, across changes of the channel count, give
// what one-channel cascades give: kept channels keep their memories, a new
// channel starts from silence also where it shares its pair of memories with
// a kept one (3 -> 4) or a dropped one left it (4 -> 3 -> 4), and channels
// of different pairs stepped together (1 with 2) run one after the other.
TEST(FilterCascadeTest, ChannelCountChangesKeepTheKeptChannelsAndStartNewOnesSilent)
{
    CCascade cascade(3, 20);
    cascade.SetChannelsOrder(20);
    std::vector<CCascade> singles(4, CCascade(1, 20));
    const auto design = [&](double order) {
        cascade.Design(CCascade::kHighPass, 0.2, order);
        for (CCascade& single : singles)
            single.Design(CCascade::kHighPass, 0.2, order);
    };
    for (CCascade& single : singles)
        single.SetChannelsOrder(20);
    int n = 0;
    const auto run = [&](int channels, int samples, bool acrossPairs) {
        auto& states = cascade.GetChannels();
        ASSERT_EQ(states.GetSize(), channels);
        for (int end = n + samples; n < end; ++n)
        {
            double frame[4];
            double expected[4];
            for (int c = 0; c < channels; ++c)
            {
                frame[c] = expected[c] = std::sin(0.21 * n * (c + 1)) + 0.1 * c;
                singles[c].ProcessSample(singles[c].GetChannels()[0], expected[c]);
            }
            int c = 0;
            if (acrossPairs && channels > 2)
            {
                cascade.ProcessSample(states[0], frame[0]);
                cascade.ProcessSamplePair(states[1], states[2], frame[1], frame[2]);
                c = 3;
            }
            for (; c + 1 < channels; c += 2)
                cascade.ProcessSamplePair(states[c], states[c + 1], frame[c], frame[c + 1]);
            if (c < channels)
                cascade.ProcessSample(states[c], frame[c]);
            for (c = 0; c < channels; ++c)
                ASSERT_EQ(0, std::memcmp(&expected[c], &frame[c], sizeof(double))) << n << " " << c;
        }
    };
    design(7.0);
    run(3, 40, false);
    cascade.SetChannelsCount(4);
    run(4, 40, true);
    design(9.5);
    run(4, 40, false);
    cascade.SetChannelsCount(3);
    singles[3] = CCascade(1, 20);
    singles[3].SetChannelsOrder(20);
    singles[3].Design(CCascade::kHighPass, 0.2, 9.5);
    run(3, 20, true);
    cascade.SetChannelsCount(4);
    for (int k = 0; k < cascade.GetChannels()[3].GetSectionsCount(); ++k)
    {
        const CCascade::CSectionState m = cascade.GetChannels()[3].GetSection(k);
        EXPECT_EQ(m.x1, 0.0);
        EXPECT_EQ(m.y2, 0.0);
    }
    EXPECT_EQ(cascade.GetChannels()[3].GetFirstOrder().y1, 0.0);
    run(4, 40, false);

    // A copy steps on its own memories.
    const CCascade copy(cascade);
    EXPECT_EQ(copy.GetChannels()[3].pair, &copy.GetChannelPairs()[1]);
    EXPECT_EQ(copy.GetChannels()[3].lane, 1);
    cascade.SetChannelsCount(1);
    run(1, 20, false);
}
