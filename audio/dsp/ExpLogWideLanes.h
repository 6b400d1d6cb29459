#pragma once

// Exp, LogRatio and ExpOrLibrary of ExpLogLanes.h for four doubles in the four-double lanes
// (AVX2; LaneWidth.h): the same reduction, the same series in the same order
// and no fused multiply-add, so each lane's value is that of the two-double
// form for its argument, bit for bit, with the same ranges (ExpRange,
// LogRange) outside which callers take the library. Its functions are
// compiled for the wide lanes' target; call them only from a
// TAVREL_BEGIN_WIDE_LANES region, where WideLanes() allows.

#include "audio/dsp/ExpLogLanes.h"
#include "audio/dsp/WideLanesTarget.h"

#include <immintrin.h>

#include <cmath>

TAVREL_BEGIN_WIDE_LANES

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Lanes {

namespace ExpLogWideDetail {

__attribute__((always_inline)) inline __m256d C(double value) { return _mm256_set1_pd(value); }

__attribute__((always_inline)) inline __m256d MulAdd(__m256d a, __m256d b, __m256d c)
{
    return _mm256_add_pd(_mm256_mul_pd(a, b), c);
}

// The fraction of a positive double as a value in [1, 2).
__attribute__((always_inline)) inline __m256d Mantissa(__m256i bits)
{
    const __m256i fraction = _mm256_and_si256(bits, _mm256_set1_epi64x(0x000FFFFFFFFFFFFFLL));
    return _mm256_castsi256_pd(_mm256_or_si256(fraction, _mm256_set1_epi64x(0x3FF0000000000000LL)));
}

__attribute__((always_inline)) inline __m256d AtanhLog(__m256d difference, __m256d sum, __m256d e)
{
    const __m256d s = _mm256_div_pd(difference, sum);
    const __m256d z = _mm256_mul_pd(s, s);
    const __m256d z2 = _mm256_mul_pd(z, z);
    const __m256d z4 = _mm256_mul_pd(z2, z2);
    const __m256d t12 = MulAdd(z, C(1.0 / 5.0), C(1.0 / 3.0));
    const __m256d t34 = MulAdd(z, C(1.0 / 9.0), C(1.0 / 7.0));
    const __m256d t56 = MulAdd(z, C(1.0 / 13.0), C(1.0 / 11.0));
    const __m256d t14 = MulAdd(t34, z2, t12);
    const __m256d tail = _mm256_mul_pd(z, MulAdd(t56, z4, t14));
    const __m256d twoS = _mm256_add_pd(s, s);
    const __m256d small = MulAdd(twoS, tail, _mm256_mul_pd(e, C(ExpLogDetail::kLn2Low)));
    return _mm256_add_pd(_mm256_mul_pd(e, C(ExpLogDetail::kLn2High)), _mm256_add_pd(twoS, small));
}

} // namespace ExpLogWideDetail

__attribute__((always_inline)) inline __m256d ExpRangeWide(__m256d x)
{
    const __m256d magnitude = _mm256_and_pd(x, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL)));
    return _mm256_cmp_pd(magnitude, _mm256_set1_pd(708.0), _CMP_LE_OQ);
}

__attribute__((always_inline)) inline __m256d LogRangeWide(__m256d x)
{
    return _mm256_and_pd(_mm256_cmp_pd(x, _mm256_set1_pd(0x1p-1022), _CMP_GE_OQ),
                         _mm256_cmp_pd(x, _mm256_set1_pd(0x1.fffffffffffffp+1023), _CMP_LE_OQ));
}

__attribute__((always_inline)) inline __m256d ExpWide(__m256d x)
{
    using namespace ExpLogWideDetail;
    using ExpLogDetail::kRoundingShift;
    const __m256d shifted = _mm256_add_pd(_mm256_mul_pd(x, C(ExpLogDetail::kLog2e)), C(kRoundingShift));
    const __m256d n = _mm256_sub_pd(shifted, C(kRoundingShift));
    const __m256d r = _mm256_sub_pd(_mm256_sub_pd(x, _mm256_mul_pd(n, C(ExpLogDetail::kLn2High))),
                                    _mm256_mul_pd(n, C(ExpLogDetail::kLn2Low)));
    const __m256d r2 = _mm256_mul_pd(r, r);
    const __m256d r4 = _mm256_mul_pd(r2, r2);
    const __m256d r8 = _mm256_mul_pd(r4, r4);
    const __m256d t01 = _mm256_add_pd(r, C(1.0));
    const __m256d t23 = MulAdd(r, C(1.0 / 6.0), C(1.0 / 2.0));
    const __m256d t45 = MulAdd(r, C(1.0 / 120.0), C(1.0 / 24.0));
    const __m256d t67 = MulAdd(r, C(1.0 / 5040.0), C(1.0 / 720.0));
    const __m256d t810 = MulAdd(r2, C(1.0 / 3628800.0), MulAdd(r, C(1.0 / 362880.0), C(1.0 / 40320.0)));
    const __m256d t03 = MulAdd(t23, r2, t01);
    const __m256d t47 = MulAdd(t67, r2, t45);
    const __m256d t07 = MulAdd(t47, r4, t03);
    const __m256d sum = MulAdd(t810, r8, t07);
    const __m256i whole =
        _mm256_sub_epi64(_mm256_castpd_si256(shifted), _mm256_set1_epi64x(ExpLogDetail::kRoundingShiftBits));
    const __m256i scale = _mm256_slli_epi64(_mm256_add_epi64(whole, _mm256_set1_epi64x(1023)), 52);
    return _mm256_mul_pd(sum, _mm256_castsi256_pd(scale));
}

__attribute__((always_inline)) inline __m256d LogRatioWide(__m256d a, __m256d b)
{
    using namespace ExpLogWideDetail;
    const __m256i aBits = _mm256_castpd_si256(a);
    const __m256i bBits = _mm256_castpd_si256(b);
    const __m256d ma = Mantissa(aBits);
    const __m256d mb = Mantissa(bBits);
    const __m256i exponents = _mm256_sub_epi64(_mm256_srli_epi64(aBits, 52), _mm256_srli_epi64(bBits, 52));
    const __m256d difference = _mm256_sub_pd(
        _mm256_castsi256_pd(_mm256_add_epi64(exponents, _mm256_set1_epi64x(ExpLogDetail::kRoundingShiftBits))),
        C(ExpLogDetail::kRoundingShift));
    const __m256d sqrt2 = C(1.4142135623730951);
    const __m256d high = _mm256_cmp_pd(ma, _mm256_mul_pd(mb, sqrt2), _CMP_GT_OQ);
    const __m256d low = _mm256_cmp_pd(_mm256_mul_pd(ma, sqrt2), mb, _CMP_LT_OQ);
    const __m256d halved = _mm256_sub_pd(ma, _mm256_and_pd(high, _mm256_mul_pd(ma, C(0.5))));
    const __m256d m = _mm256_add_pd(halved, _mm256_and_pd(low, ma));
    const __m256d one = C(1.0);
    const __m256d e = _mm256_sub_pd(_mm256_add_pd(difference, _mm256_and_pd(high, one)), _mm256_and_pd(low, one));
    return AtanhLog(_mm256_sub_pd(m, mb), _mm256_add_pd(m, mb), e);
}

// e^x in the four wide lanes through one Exp, a lane outside Exp's range (or
// not a number) through the library's exp: ExpOrLibrary's value in every
// lane, bit for bit.
__attribute__((always_inline)) inline __m256d ExpOrLibraryWide(__m256d x)
{
    const __m256d range = ExpRangeWide(x);
    const __m256d results = ExpWide(_mm256_and_pd(x, range));
    const int outside = ~_mm256_movemask_pd(range) & 15;
    if (outside == 0)
        return results;
    alignas(32) double values[4];
    alignas(32) double arguments[4];
    _mm256_store_pd(values, results);
    _mm256_store_pd(arguments, x);
    for (int lane = 0; lane < 4; ++lane)
        if ((outside >> lane & 1) != 0)
            values[lane] = std::exp(arguments[lane]);
    return _mm256_load_pd(values);
}

} // namespace Lanes
} // namespace DSP
} // namespace Audio
} // namespace Tavrel

TAVREL_END_WIDE_LANES
