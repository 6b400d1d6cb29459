#pragma once

// SineCosineLanes (SineCosineLanes.h) for four angles in the four-double
// lanes (AVX2; LaneWidth.h): the same reduction, the same series in the same
// order and no fused multiply-add, so each lane's values are those of
// SineCosine for its angle, bit for bit. Its functions are compiled for the
// wide lanes' target; call them only from a TAVREL_BEGIN_WIDE_LANES region,
// where WideLanes() allows.

#include "audio/dsp/SineCosineLanes.h"
#include "audio/dsp/WideLanesTarget.h"

#include <immintrin.h>

TAVREL_BEGIN_WIDE_LANES

namespace Tavrel {
namespace Audio {
namespace DSP {

namespace SineCosineWideLanesDetail {

__attribute__((always_inline)) inline __m256d Term(int i) { return _mm256_set1_pd(SineCosineLanesDetail::kTerms[i][0]); }

__attribute__((always_inline)) inline void Reduce(__m256d x, __m256d& k, __m256d& r)
{
    k = _mm256_cvtepi32_pd(
        _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(x, _mm256_set1_pd(0.6366197723675814)), _mm256_set1_pd(0.5))));
    r = _mm256_sub_pd(_mm256_sub_pd(x, _mm256_mul_pd(k, _mm256_set1_pd(1.5707963267948966))),
                      _mm256_mul_pd(k, _mm256_set1_pd(6.123233995736766e-17)));
}

struct CPowers
{
    explicit CPowers(__m256d r)
        : z(_mm256_mul_pd(r, r)), z2(_mm256_mul_pd(z, z)), z4(_mm256_mul_pd(z2, z2)), z8(_mm256_mul_pd(z4, z4))
    {
    }
    __m256d z, z2, z4, z8;
};

// a b + c, rounded twice (no fused multiply-add).
__attribute__((always_inline)) inline __m256d MulAdd(__m256d a, __m256d b, __m256d c)
{
    return _mm256_add_pd(_mm256_mul_pd(a, b), c);
}

__attribute__((always_inline)) inline __m256d Series(int first, const CPowers& powers)
{
    const __m256d z = powers.z;
    const __m256d t01 = MulAdd(Term(first + 1), z, Term(first + 0));
    const __m256d t23 = MulAdd(Term(first + 3), z, Term(first + 2));
    const __m256d t45 = MulAdd(Term(first + 5), z, Term(first + 4));
    const __m256d t67 = MulAdd(Term(first + 7), z, Term(first + 6));
    const __m256d t89 = MulAdd(Term(first + 9), z, Term(first + 8));
    const __m256d t03 = MulAdd(t23, powers.z2, t01);
    const __m256d t47 = MulAdd(t67, powers.z2, t45);
    const __m256d t07 = MulAdd(t47, powers.z4, t03);
    return MulAdd(t89, powers.z8, t07);
}

__attribute__((always_inline)) inline __m256d Select(__m256d mask, __m256d a, __m256d b)
{
    return _mm256_or_pd(_mm256_and_pd(mask, a), _mm256_andnot_pd(mask, b));
}

} // namespace SineCosineWideLanesDetail

// Angles of 0 to pi.
__attribute__((always_inline)) inline void SineCosineWideLanes(__m256d x, __m256d& sine, __m256d& cosine)
{
    namespace D = SineCosineWideLanesDetail;
    __m256d k;
    __m256d r;
    D::Reduce(x, k, r);
    const D::CPowers powers(r);
    const __m256d s = _mm256_mul_pd(r, D::Series(0, powers));
    const __m256d c = D::Series(10, powers);
    const __m256d negative = _mm256_set1_pd(-0.0);
    const __m256d one = _mm256_cmp_pd(k, _mm256_set1_pd(1.0), _CMP_EQ_OQ);
    const __m256d two = _mm256_cmp_pd(k, _mm256_set1_pd(2.0), _CMP_EQ_OQ);
    const __m256d minusS = _mm256_xor_pd(s, negative);
    const __m256d minusC = _mm256_xor_pd(c, negative);
    sine = D::Select(one, c, D::Select(two, minusS, s));
    cosine = D::Select(one, minusS, D::Select(two, minusC, c));
}

// The sine alone, for angles of 0 to pi/2.
__attribute__((always_inline)) inline __m256d SineWideLanes(__m256d x)
{
    namespace D = SineCosineWideLanesDetail;
    __m256d k;
    __m256d r;
    D::Reduce(x, k, r);
    const D::CPowers powers(r);
    const __m256d one = _mm256_cmp_pd(k, _mm256_set1_pd(1.0), _CMP_EQ_OQ);
    const __m256d s = _mm256_mul_pd(r, D::Series(0, powers));
    if (_mm256_movemask_pd(one) == 0)
        return s;
    return D::Select(one, D::Series(10, powers), s);
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel

TAVREL_END_WIDE_LANES
