#pragma once

// SineCosine (SineCosine.h) for the two angles in the lanes of one register,
// with the same reduction and the same series in the same order, so each
// lane's values are those of SineCosine for its angle, bit for bit. For the
// designs that a ramp makes for several samples at once. Angles must lie in
// 0 to pi (the designs' range); others give unspecified values.

#include <emmintrin.h>

namespace Tavrel {
namespace Audio {
namespace DSP {

namespace SineCosineLanesDetail {

// The series' coefficients, each twice (one aligned load gives both lanes):
// sin r / r in the first ten, cos r in the next ten.
alignas(16) constexpr double kTerms[20][2] = {{1.0, 1.0},
                                              {-1.0 / 6.0, -1.0 / 6.0},
                                              {1.0 / 120.0, 1.0 / 120.0},
                                              {-1.0 / 5040.0, -1.0 / 5040.0},
                                              {1.0 / 362880.0, 1.0 / 362880.0},
                                              {-1.0 / 39916800.0, -1.0 / 39916800.0},
                                              {1.0 / 6227020800.0, 1.0 / 6227020800.0},
                                              {-1.0 / 1307674368000.0, -1.0 / 1307674368000.0},
                                              {1.0 / 355687428096000.0, 1.0 / 355687428096000.0},
                                              {-1.0 / 121645100408832000.0, -1.0 / 121645100408832000.0},
                                              {1.0, 1.0},
                                              {-1.0 / 2.0, -1.0 / 2.0},
                                              {1.0 / 24.0, 1.0 / 24.0},
                                              {-1.0 / 720.0, -1.0 / 720.0},
                                              {1.0 / 40320.0, 1.0 / 40320.0},
                                              {-1.0 / 3628800.0, -1.0 / 3628800.0},
                                              {1.0 / 479001600.0, 1.0 / 479001600.0},
                                              {-1.0 / 87178291200.0, -1.0 / 87178291200.0},
                                              {1.0 / 20922789888000.0, 1.0 / 20922789888000.0},
                                              {-1.0 / 6402373705728000.0, -1.0 / 6402373705728000.0}};

// k, the nearest multiple of pi/2 (truncated as SineCosine's int
// conversion does for these non-negative angles), and r = x - k pi/2 in two
// parts.
__attribute__((always_inline)) inline void Reduce(__m128d x, __m128d& k, __m128d& r)
{
    k = _mm_cvtepi32_pd(
        _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(x, _mm_set1_pd(0.6366197723675814)), _mm_set1_pd(0.5))));
    r = _mm_sub_pd(_mm_sub_pd(x, _mm_mul_pd(k, _mm_set1_pd(1.5707963267948966))),
                   _mm_mul_pd(k, _mm_set1_pd(6.123233995736766e-17)));
}

// z = r^2 and its square, fourth and eighth powers.
struct CPowers
{
    explicit CPowers(__m128d r)
        : z(_mm_mul_pd(r, r)), z2(_mm_mul_pd(z, z)), z4(_mm_mul_pd(z2, z2)), z8(_mm_mul_pd(z4, z4))
    {
    }
    __m128d z, z2, z4, z8;
};

// One of the series (`first` 0 for sin r / r, 10 for cos r) at z = r^2, by
// SineCosine's Estrin scheme.
__attribute__((always_inline)) inline __m128d Series(int first, const CPowers& powers)
{
    const auto fma = [](__m128d a, __m128d b, __m128d c) { return _mm_add_pd(_mm_mul_pd(a, b), c); };
    const auto term = [first](int i) { return _mm_load_pd(kTerms[first + i]); };
    const __m128d z = powers.z;
    const __m128d z2 = powers.z2;
    const __m128d z4 = powers.z4;
    const __m128d z8 = powers.z8;
    const __m128d t01 = fma(term(1), z, term(0));
    const __m128d t23 = fma(term(3), z, term(2));
    const __m128d t45 = fma(term(5), z, term(4));
    const __m128d t67 = fma(term(7), z, term(6));
    const __m128d t89 = fma(term(9), z, term(8));
    const __m128d t03 = fma(t23, z2, t01);
    const __m128d t47 = fma(t67, z2, t45);
    const __m128d t07 = fma(t47, z4, t03);
    return fma(t89, z8, t07);
}

__attribute__((always_inline)) inline __m128d Select(__m128d mask, __m128d a, __m128d b)
{
    return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
}

} // namespace SineCosineLanesDetail

__attribute__((always_inline)) inline void SineCosineLanes(__m128d x, __m128d& sine, __m128d& cosine)
{
    namespace D = SineCosineLanesDetail;
    __m128d k;
    __m128d r;
    D::Reduce(x, k, r);
    const D::CPowers powers(r);
    const __m128d s = _mm_mul_pd(r, D::Series(0, powers));
    const __m128d c = D::Series(10, powers);

    // sin (k pi/2 + r), cos (k pi/2 + r): k = 1 gives (c, -s), k = 2
    // gives (-s, -c).
    const __m128d negative = _mm_set1_pd(-0.0);
    const __m128d one = _mm_cmpeq_pd(k, _mm_set1_pd(1.0));
    const __m128d two = _mm_cmpeq_pd(k, _mm_set1_pd(2.0));
    const __m128d minusS = _mm_xor_pd(s, negative);
    const __m128d minusC = _mm_xor_pd(c, negative);
    sine = D::Select(one, c, D::Select(two, minusS, s));
    cosine = D::Select(one, minusS, D::Select(two, minusC, c));
}

// The sine alone of SineCosineLanes, for angles of 0 to pi/2.
__attribute__((always_inline)) inline __m128d SineLanes(__m128d x)
{
    namespace D = SineCosineLanesDetail;
    __m128d k;
    __m128d r;
    D::Reduce(x, k, r);
    const D::CPowers powers(r);
    const __m128d one = _mm_cmpeq_pd(k, _mm_set1_pd(1.0));
    // k = 1 gives cos r; the cosine's series only where a lane needs it.
    const __m128d s = _mm_mul_pd(r, D::Series(0, powers));
    if (_mm_movemask_pd(one) == 0)
        return s;
    return D::Select(one, D::Series(10, powers), s);
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
