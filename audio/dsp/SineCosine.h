#pragma once

// Sine and cosine of one angle together, for the filter designs that a ramp
// makes once per sample. The library's sin and cos cost about a hundred
// instructions each; this costs a few dozen for both and stays within
// 4.5e-16 of them on the designs' range, 0 to pi (a few units in the last
// place of the coefficients that come from them). Designs for settled
// values keep the library's functions.
//
// The angle is brought to [-pi/4, pi/4] by the nearest multiple k of pi/2
// (subtracted in two parts, the first exactly), and both Taylor series run
// to the 19th and 18th power, side by side in the two lanes of one
// register: the next terms are below 1e-21 there.

#include <emmintrin.h>

#include <cmath>

namespace Tavrel {
namespace Audio {
namespace DSP {

inline void SineCosine(double x, double& sine, double& cosine)
{
    if (!(x >= 0.0 && x <= 3.141592653589793))
    {
        // Outside the designs' range (their angles never are): the library.
        sine = std::sin(x);
        cosine = std::cos(x);
        return;
    }
    const int k = static_cast<int>(x * 0.6366197723675814 + 0.5); // 2 / pi; 0, 1 or 2
    // pi/2 = high + low; k x high is exact for k up to 2.
    const double halfPiHigh = 1.5707963267948966;
    const double halfPiLow = 6.123233995736766e-17;
    const double r = (x - k * halfPiHigh) - k * halfPiLow;
    const __m128d z = _mm_set1_pd(r * r);

    // Low lane: sin r / r = sum (-1)^j r^2j / (2j + 1)!; high lane: cos r =
    // sum (-1)^j r^2j / (2j)!, j from 0 to 9, both lanes' coefficients side
    // by side.
    alignas(16) static const double kTerms[10][2] = {{1.0, 1.0},
                                                     {-1.0 / 6.0, -1.0 / 2.0},
                                                     {1.0 / 120.0, 1.0 / 24.0},
                                                     {-1.0 / 5040.0, -1.0 / 720.0},
                                                     {1.0 / 362880.0, 1.0 / 40320.0},
                                                     {-1.0 / 39916800.0, -1.0 / 3628800.0},
                                                     {1.0 / 6227020800.0, 1.0 / 479001600.0},
                                                     {-1.0 / 1307674368000.0, -1.0 / 87178291200.0},
                                                     {1.0 / 355687428096000.0, 1.0 / 20922789888000.0},
                                                     {-1.0 / 121645100408832000.0, -1.0 / 6402373705728000.0}};
    // Estrin's scheme: pairs of terms, then pairs of pairs, so that the
    // chain of dependent operations is a third of Horner's.
    const auto term = [](const double* t) { return _mm_load_pd(t); };
    const auto fma = [](__m128d a, __m128d b, __m128d c) { return _mm_add_pd(_mm_mul_pd(a, b), c); };
    const __m128d z2 = _mm_mul_pd(z, z);
    const __m128d z4 = _mm_mul_pd(z2, z2);
    const __m128d z8 = _mm_mul_pd(z4, z4);
    const __m128d t01 = fma(term(kTerms[1]), z, term(kTerms[0]));
    const __m128d t23 = fma(term(kTerms[3]), z, term(kTerms[2]));
    const __m128d t45 = fma(term(kTerms[5]), z, term(kTerms[4]));
    const __m128d t67 = fma(term(kTerms[7]), z, term(kTerms[6]));
    const __m128d t89 = fma(term(kTerms[9]), z, term(kTerms[8]));
    const __m128d t03 = fma(t23, z2, t01);
    const __m128d t47 = fma(t67, z2, t45);
    const __m128d t07 = fma(t47, z4, t03);
    const __m128d p = fma(t89, z8, t07);
    const double s = r * _mm_cvtsd_f64(p);
    const double c = _mm_cvtsd_f64(_mm_unpackhi_pd(p, p));

    // sin (k pi/2 + r), cos (k pi/2 + r).
    if (k == 0)
    {
        sine = s;
        cosine = c;
    }
    else if (k == 1)
    {
        sine = c;
        cosine = -s;
    }
    else
    {
        sine = -s;
        cosine = -c;
    }
}

// The sine and cosine of a filter design's angle: the library's for a design
// of settled values (`exact`), SineCosine for the designs a ramp makes once
// per sample.
__attribute__((always_inline)) inline void DesignSineCosine(double x, bool exact, double& sine, double& cosine)
{
    if (exact)
    {
        sine = std::sin(x);
        cosine = std::cos(x);
    }
    else
        SineCosine(x, sine, cosine);
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
