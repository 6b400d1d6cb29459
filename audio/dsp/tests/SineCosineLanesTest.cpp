/*
 * Checks the two-lane sine and cosine functions against the scalar SineCosine, which serves as the
 * reference. Angles builds the inputs up to a given top, each test loads two of them into one
 * vector, and Bits turns every result into an integer so that equality means identical doubles.
 */
#include "audio/dsp/SineCosineLanes.h"

#include "audio/dsp/SineCosine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using Tavrel::Audio::DSP::SineCosine;
using Tavrel::Audio::DSP::SineCosineLanes;
using Tavrel::Audio::DSP::SineLanes;

namespace {

// Comparing bits tells 0.0 from -0.0, which == on doubles would treat as equal.
std::uint64_t Bits(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Dense steps over 0 to `top`, the quadrant boundaries and their neighbours.
std::vector<double> Angles(double top)
{
    const double pi = 3.141592653589793;
    std::vector<double> angles = {0.0, 1e-300, 1e-7, top, std::nextafter(top, 0.0)};
    for (double edge : {pi / 4, pi / 2, 3 * pi / 4})
        for (int k = -3; k <= 3; ++k)
        {
            double a = edge;
            for (int i = 0; i < std::abs(k); ++i)
                a = std::nextafter(a, k < 0 ? 0.0 : 4.0);
            // With top at pi/2 this keeps pi/2 and its three lower neighbours, and drops the three
            // above it and all seven around 3*pi/4.
            if (a <= top)
                angles.push_back(a);
        }
    for (int i = 0; i <= 100000; ++i)
        angles.push_back(top * i / 100000.0);
    return angles;
}

} // namespace

// Each lane gives SineCosine's values for its angle, bit for bit, whatever
// the other lane holds.
TEST(SineCosineLanesTest, EachLaneIsSineCosineBitForBit)
{
    const std::vector<double> angles = Angles(3.141592653589793);
    for (size_t i = 0; i < angles.size(); ++i)
    {
        const double a = angles[i];
        // The list holds 100027 angles, which shares no factor with 7919, so b also visits each
        // entry once, in scattered order: i = 13 pairs with entry 2920.
        const double b = angles[(i * 7919) % angles.size()];
        __m128d s;
        __m128d c;
        // _mm_set_pd takes the high lane first, so a lands in index 0 after the store.
        SineCosineLanes(_mm_set_pd(b, a), s, c);
        double lanes[2][2];
        _mm_storeu_pd(lanes[0], s);
        _mm_storeu_pd(lanes[1], c);
        double sa, ca, sb, cb;
        SineCosine(a, sa, ca);
        SineCosine(b, sb, cb);
        ASSERT_EQ(Bits(lanes[0][0]), Bits(sa)) << a;
        ASSERT_EQ(Bits(lanes[1][0]), Bits(ca)) << a;
        ASSERT_EQ(Bits(lanes[0][1]), Bits(sb)) << b;
        ASSERT_EQ(Bits(lanes[1][1]), Bits(cb)) << b;
    }
}

// The sine alone, over 0 to pi/2, with either lane past pi/4 or not.
TEST(SineCosineLanesTest, SineAloneIsSineCosinesSine)
{
    const std::vector<double> angles = Angles(1.5707963267948966);
    for (size_t i = 0; i < angles.size(); ++i)
    {
        const double a = angles[i];
        // Here the stride wraps to 4712 over 100017 angles.
        const double b = angles[(i * 104729) % angles.size()];
        double lanes[2];
        _mm_storeu_pd(lanes, SineLanes(_mm_set_pd(b, a)));
        double sa, ca, sb, cb;
        SineCosine(a, sa, ca);
        SineCosine(b, sb, cb);
        ASSERT_EQ(Bits(lanes[0]), Bits(sa)) << a;
        ASSERT_EQ(Bits(lanes[1]), Bits(sb)) << b;
    }
}
