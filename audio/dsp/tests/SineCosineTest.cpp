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
