#include "audio/dsp/SineCosine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using Tavrel::Audio::DSP::SineCosine;

// Against the library over the whole design range: dense steps, the
// quadrant boundaries and their neighbours, both ends.
TEST(SineCosineTest, StaysWithinAFewUnitsInTheLastPlaceOfTheLibrary)
{
    const double pi = 3.141592653589793;
    std::vector<double> angles = {0.0, 1e-300, 1e-7, pi, std::nextafter(pi, 0.0)};
    for (double edge : {pi / 4, pi / 2, 3 * pi / 4})
        for (int k = -3; k <= 3; ++k)
        {
            double a = edge;
            for (int i = 0; i < std::abs(k); ++i)
                a = std::nextafter(a, k < 0 ? 0.0 : 4.0);
            angles.push_back(a);
        }
    for (int i = 0; i <= 200000; ++i)
        angles.push_back(pi * i / 200000.0);
    double worst = 0.0;
    for (double x : angles)
    {
        double s = 0.0;
        double c = 0.0;
        SineCosine(x, s, c);
        worst = std::max(worst, std::max(std::fabs(s - std::sin(x)), std::fabs(c - std::cos(x))));
        ASSERT_LE(std::fabs(s - std::sin(x)), 4.5e-16) << x;
        ASSERT_LE(std::fabs(c - std::cos(x)), 4.5e-16) << x;
    }
    EXPECT_GT(worst, 0.0);
}

// Angles outside the range, and values that are not numbers, are the
// library's.
TEST(SineCosineTest, OutsideTheRangeGivesTheLibrarysValues)
{
    for (double x : {-0.5, -1e-300, 3.2, 100.0, std::nan(""), static_cast<double>(INFINITY)})
    {
        double s = 0.0;
        double c = 0.0;
        SineCosine(x, s, c);
        const double es = std::sin(x);
        const double ec = std::cos(x);
        EXPECT_EQ(0, std::memcmp(&s, &es, sizeof(double))) << x;
        EXPECT_EQ(0, std::memcmp(&c, &ec, sizeof(double))) << x;
    }
}

namespace {

using Tavrel::Audio::DSP::CRampSineCosine;

const double kPi = 3.141592653589793;

// The largest distance of any value from the library's, over one sequence
// of angles fed to one helper.
struct CDistance
{
    double worst = 0.0;
    // Of the sine, relative to the sine: what the designs' alpha terms see.
    double worstRelativeSine = 0.0;

    void Add(double x, double s, double c)
    {
        worst = std::max(worst, std::max(std::fabs(s - std::sin(x)), std::fabs(c - std::cos(x))));
        if (std::sin(x) != 0.0)
            worstRelativeSine = std::max(worstRelativeSine, std::fabs(s / std::sin(x) - 1.0));
    }
};

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

} // namespace

// Linear ramps as the frame loop makes them (each angle the last plus the
// step, rounded): up and down, tiny and large steps, near 0 and near pi,
// long enough for many anchors, against the library at every sample.
TEST(RampSineCosineTest, LinearRampsStayWithinTheStatedDistanceOfTheLibrary)
{
    struct Case
    {
        double start;
        double step;
        int count;
    };
    const Case cases[] = {
        {1e-4, 1e-9, 100000},            // tiny steps near 0
        {1e-3, 3.3e-7, 100000},          // a slow sweep up from the lowest bands
        {0.01, 2.9e-5, 100000},          // up over most of the range
        {3.1, -2.9e-5, 100000},          // the same down from near pi
        {kPi - 1e-6, -1e-12, 50000},     // next to pi, barely moving
        {2.0, 0.011, 100},               // large steps up to pi
        {3.0, -0.029, 100},              // large steps down to 0
        {0.5, 1.0 / 3.0 * 1e-3, 5000},   // a step that is not a short binary number
        {1.5707963267948966, 1e-15, 5000} // steps of a few units in the last place
    };
    for (const Case& c : cases)
    {
        CRampSineCosine ramp;
        CDistance distance;
        double x = c.start;
        for (int n = 0; n < c.count && x >= 0.0 && x <= kPi; ++n, x += c.step)
        {
            double s = 0.0;
            double co = 0.0;
            ramp.Next(x, s, co);
            distance.Add(x, s, co);
        }
        EXPECT_LE(distance.worst, 2.5e-15) << c.start << " by " << c.step;
        EXPECT_LE(distance.worstRelativeSine, 6e-15) << c.start << " by " << c.step;
    }
}

// Sequences that break a ramp: a held angle (the clamp at a range limit),
// a step that changes mid-ramp, a restart far away, a reversal. Every value
// stays as close to the library as on a plain ramp.
TEST(RampSineCosineTest, BrokenRampsStayWithinTheStatedDistance)
{
    std::vector<double> angles;
    double x = 0.2;
    for (int n = 0; n < 300; ++n)
        angles.push_back(x += 1e-4);
    for (int n = 0; n < 100; ++n)
        angles.push_back(x); // held
    for (int n = 0; n < 300; ++n)
        angles.push_back(x += 3e-4);
    for (int n = 0; n < 300; ++n)
        angles.push_back(x -= 7e-5); // reversed
    x = 2.9;
    for (int n = 0; n < 300; ++n)
        angles.push_back(x += 1e-4); // restarted
    for (int n = 0; n < 50; ++n)
        angles.push_back(n % 2 == 0 ? 0.3 : 0.3 + 1e-5); // back and forth
    CRampSineCosine ramp;
    CDistance distance;
    for (double a : angles)
    {
        double s = 0.0;
        double c = 0.0;
        ramp.Next(a, s, c);
        distance.Add(a, s, c);
    }
    EXPECT_LE(distance.worst, 2.5e-15);
    EXPECT_GT(distance.worst, 0.0);
}

// Angles whose step changes every sample (second-order ramps) never
// repeat a step: every value is SineCosine's, bit for bit. So is the first
// value after a design of settled values, which also gives the library's
// own.
TEST(RampSineCosineTest, SequencesWithoutARepeatedStepAreSineCosineBitForBit)
{
    struct Case
    {
        double start;
        double step;
        double change;
    };
    for (const Case& c : {Case{0.1, 1e-4, 1e-6}, Case{3.0, -1e-3, 2e-6}, Case{1.0, 0.0, 1e-5}})
    {
        CRampSineCosine ramp;
        double x = c.start;
        double step = c.step;
        for (int n = 0; n < 1000; ++n, step += c.change, x += step)
        {
            double s = 0.0;
            double co = 0.0;
            ramp.Next(x, s, co);
            double es = 0.0;
            double ec = 0.0;
            SineCosine(x, es, ec);
            ASSERT_TRUE(SameBits(s, es) && SameBits(co, ec)) << n;
        }
    }

    CRampSineCosine ramp;
    double s = 0.0;
    double c = 0.0;
    for (int n = 0; n < 100; ++n)
        ramp.Next(0.5 + n * 1e-4, s, c);
    ramp.Design(0.7, true, s, c);
    EXPECT_TRUE(SameBits(s, std::sin(0.7)) && SameBits(c, std::cos(0.7)));
    ramp.Next(0.7001, s, c);
    double es = 0.0;
    double ec = 0.0;
    SineCosine(0.7001, es, ec);
    EXPECT_TRUE(SameBits(s, es) && SameBits(c, ec));
}

// After a design of settled values, a ramp's values depend only on the
// angles since, even where the ramp resumes as if the design had not come
// between: a helper with a history gives a fresh one's values bit for bit.
// A copy continues exactly as its original.
TEST(RampSineCosineTest, SettledDesignsForgetAndCopiesContinue)
{
    CRampSineCosine used;
    double s = 0.0;
    double c = 0.0;
    for (int n = 0; n < 77; ++n)
        used.Next(1.2 - n * 3e-4, s, c);
    used.Design(0.4, true, s, c);
    CRampSineCosine fresh;
    CRampSineCosine copy;
    for (int n = 77; n < 300; ++n)
    {
        const double x = 1.2 - n * 3e-4;
        double us = 0.0;
        double uc = 0.0;
        double fs = 0.0;
        double fc = 0.0;
        used.Next(x, us, uc);
        fresh.Next(x, fs, fc);
        ASSERT_TRUE(SameBits(us, fs) && SameBits(uc, fc)) << n;
        if (n > 150)
        {
            double cs = 0.0;
            double cc = 0.0;
            copy.Next(x, cs, cc);
            ASSERT_TRUE(SameBits(us, cs) && SameBits(uc, cc)) << n;
        }
        if (n == 150)
            copy = used;
    }
}

// Outside 0 to pi, and for values that are not numbers, the library's
// values; the ramp resumes afterwards as accurately as before.
TEST(RampSineCosineTest, AnglesOutsideTheRangeGiveTheLibrarysValues)
{
    CRampSineCosine ramp;
    CDistance distance;
    double s = 0.0;
    double c = 0.0;
    double x = 3.1;
    for (int n = 0; n < 40; ++n)
    {
        ramp.Next(x, s, c);
        distance.Add(x, s, c);
        x += 1e-3;
    }
    // Just past pi on the same ramp, then anything else.
    for (double bad : {x + 2e-3, x + 3e-3, -1e-3, std::nan(""), static_cast<double>(INFINITY), -0.5})
    {
        ramp.Next(bad, s, c);
        EXPECT_TRUE(SameBits(s, std::sin(bad)) && SameBits(c, std::cos(bad))) << bad;
    }
    for (int n = 0; n < 100; ++n)
    {
        x = 1.0 + n * 1e-3;
        ramp.Next(x, s, c);
        distance.Add(x, s, c);
    }
    EXPECT_LE(distance.worst, 2.5e-15);
}
