#pragma once

// Natural exponential and logarithm of two doubles at once, in the two lanes
// of one SSE2 register, for the per-sample powers of the shaping: the
// library's exp and log, one call each per value, cost several times more.
// Both are accurate to about 1e-12 (Exp relative, Log absolute): some
// 240 dB below the signal, far below the rounding of the float samples the
// effect writes, but not the library's values bit for bit.
//
//   Exp  e^x for |x| <= 708 (normal results): x = n ln 2 + r with n the
//        nearest whole number to x / ln 2 (ln 2 subtracted in two parts, the
//        first exactly), |r| <= ln 2 / 2, e^r by its Taylor series to the
//        10th power (the next term is below 2.3e-13 of the sum there), times
//        2^n built in the exponent bits.
//   Log  ln x for positive, finite, normal x: x = 2^e m with m in
//        [sqrt(1/2), sqrt(2)), ln m = 2 atanh s with s = (m - 1) / (m + 1),
//        |s| <= 0.1716, by its series to the 13th power of s (the next term
//        is below 5e-13 there), plus e ln 2 in two parts.
//   LogRatio  ln (a / b) for positive, finite, normal a and b, the quotient
//        itself never formed (it may lie outside the normal range): the
//        same series, of s = (ma - mb) / (ma + mb) for the two fractions
//        brought within a factor sqrt(2) of each other, plus the difference
//        of the exponents times ln 2. Accurate as Log, with one division
//        where the quotient and Log take two.
//
// Outside those ranges the lanes hold no meaningful value: callers check
// the range first (ExpRange, LogRange; both operands for LogRatio) and
// take the library there.
//
//   ExpOrLibrary  e^x in both lanes through one Exp, a lane outside Exp's
//        range (or not a number) through the library's exp.
//   ExpOfTwo  e^a and e^b in the two lanes of one ExpOrLibrary, for the
//        pairs of per-sample coefficients (attack and release) that a ramp
//        sets up after every sample.

#include <emmintrin.h>

#include <cmath>
#include <cstdint>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Lanes {

namespace ExpLogDetail {

// ln 2 = high + low, high with enough trailing zero bits that n x high is
// exact for every |n| below 2^11.
constexpr double kLn2High = 6.93147180369123816490e-01;
constexpr double kLn2Low = 1.90821492927058770002e-10;
constexpr double kLog2e = 1.4426950408889634;
// 1.5 x 2^52: adding it rounds a value below 2^51 in magnitude to a whole
// number and leaves that number in the low bits of the sum.
constexpr double kRoundingShift = 6755399441055744.0;
constexpr long long kRoundingShiftBits = 0x4338000000000000LL;

inline __m128d MulAdd(__m128d a, __m128d b, __m128d c) { return _mm_add_pd(_mm_mul_pd(a, b), c); }

} // namespace ExpLogDetail

// Lanes whose x lies in Exp's range, as a comparison mask (not-a-number
// lanes are outside).
inline __m128d ExpRange(__m128d x)
{
    const __m128d magnitude = _mm_and_pd(x, _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL)));
    return _mm_cmple_pd(magnitude, _mm_set1_pd(708.0));
}

// Lanes whose x lies in Log's range (positive, finite, normal).
inline __m128d LogRange(__m128d x)
{
    return _mm_and_pd(_mm_cmpge_pd(x, _mm_set1_pd(0x1p-1022)), _mm_cmple_pd(x, _mm_set1_pd(0x1.fffffffffffffp+1023)));
}

inline __m128d Exp(__m128d x)
{
    using namespace ExpLogDetail;
    const __m128d shifted = _mm_add_pd(_mm_mul_pd(x, _mm_set1_pd(kLog2e)), _mm_set1_pd(kRoundingShift));
    const __m128d n = _mm_sub_pd(shifted, _mm_set1_pd(kRoundingShift));
    const __m128d r = _mm_sub_pd(_mm_sub_pd(x, _mm_mul_pd(n, _mm_set1_pd(kLn2High))),
                                 _mm_mul_pd(n, _mm_set1_pd(kLn2Low)));

    // sum r^k / k!, k = 0 to 10, by Estrin's scheme.
    const __m128d r2 = _mm_mul_pd(r, r);
    const __m128d r4 = _mm_mul_pd(r2, r2);
    const __m128d r8 = _mm_mul_pd(r4, r4);
    const auto c = [](double value) { return _mm_set1_pd(value); };
    const __m128d t01 = _mm_add_pd(r, c(1.0));
    const __m128d t23 = MulAdd(r, c(1.0 / 6.0), c(1.0 / 2.0));
    const __m128d t45 = MulAdd(r, c(1.0 / 120.0), c(1.0 / 24.0));
    const __m128d t67 = MulAdd(r, c(1.0 / 5040.0), c(1.0 / 720.0));
    const __m128d t810 = MulAdd(r2, c(1.0 / 3628800.0), MulAdd(r, c(1.0 / 362880.0), c(1.0 / 40320.0)));
    const __m128d t03 = MulAdd(t23, r2, t01);
    const __m128d t47 = MulAdd(t67, r2, t45);
    const __m128d t07 = MulAdd(t47, r4, t03);
    const __m128d sum = MulAdd(t810, r8, t07);

    // 2^n: n + 1023 in the exponent field. The shifted sum holds n in its
    // low bits, so its bit pattern less the shift's is n itself.
    const __m128i whole = _mm_sub_epi64(_mm_castpd_si128(shifted), _mm_set1_epi64x(kRoundingShiftBits));
    const __m128i scale = _mm_slli_epi64(_mm_add_epi64(whole, _mm_set1_epi64x(1023)), 52);
    return _mm_mul_pd(sum, _mm_castsi128_pd(scale));
}

namespace ExpLogDetail {

// ln m + e ln 2 for m in [sqrt(1/2), sqrt(2)] given as the quotient
// (num - den) / (num + den) = s: ln m = 2 atanh s.
inline __m128d AtanhLog(__m128d difference, __m128d sum, __m128d e)
{
    const __m128d s = _mm_div_pd(difference, sum);
    const __m128d z = _mm_mul_pd(s, s);
    // atanh s / s - 1 = sum z^k / (2k + 1), k = 1 to 6, by Estrin's scheme
    // in z (one factor z taken out).
    const __m128d z2 = _mm_mul_pd(z, z);
    const __m128d z4 = _mm_mul_pd(z2, z2);
    const auto c = [](double value) { return _mm_set1_pd(value); };
    const __m128d t12 = MulAdd(z, c(1.0 / 5.0), c(1.0 / 3.0));
    const __m128d t34 = MulAdd(z, c(1.0 / 9.0), c(1.0 / 7.0));
    const __m128d t56 = MulAdd(z, c(1.0 / 13.0), c(1.0 / 11.0));
    const __m128d t14 = MulAdd(t34, z2, t12);
    const __m128d tail = _mm_mul_pd(z, MulAdd(t56, z4, t14));
    const __m128d twoS = _mm_add_pd(s, s);
    // e ln 2 + 2 s + 2 s tail, the small parts summed first.
    const __m128d small = MulAdd(twoS, tail, _mm_mul_pd(e, _mm_set1_pd(kLn2Low)));
    return _mm_add_pd(_mm_mul_pd(e, _mm_set1_pd(kLn2High)), _mm_add_pd(twoS, small));
}

// The fraction of a positive double as a value in [1, 2).
inline __m128d Mantissa(__m128i bits)
{
    const __m128i fraction = _mm_and_si128(bits, _mm_set1_epi64x(0x000FFFFFFFFFFFFFLL));
    return _mm_castsi128_pd(_mm_or_si128(fraction, _mm_set1_epi64x(0x3FF0000000000000LL)));
}

} // namespace ExpLogDetail

inline __m128d Log(__m128d x)
{
    using namespace ExpLogDetail;
    const __m128i bits = _mm_castpd_si128(x);
    // m in [1, 2) from the fraction bits, the biased exponent as a double
    // (placed in the fraction of 2^52 and the 2^52 taken away again).
    const __m128d m1 = Mantissa(bits);
    const __m128d biased = _mm_sub_pd(
        _mm_castsi128_pd(_mm_or_si128(_mm_srli_epi64(bits, 52), _mm_set1_epi64x(0x4330000000000000LL))),
        _mm_set1_pd(4503599627370496.0));
    // Above sqrt(2): halve m (exactly) and count one more in the exponent.
    const __m128d high = _mm_cmpgt_pd(m1, _mm_set1_pd(1.4142135623730951));
    const __m128d m = _mm_sub_pd(m1, _mm_and_pd(high, _mm_mul_pd(m1, _mm_set1_pd(0.5))));
    const __m128d e = _mm_add_pd(_mm_sub_pd(biased, _mm_set1_pd(1023.0)), _mm_and_pd(high, _mm_set1_pd(1.0)));
    const __m128d one = _mm_set1_pd(1.0);
    return AtanhLog(_mm_sub_pd(m, one), _mm_add_pd(m, one), e);
}

// ln (a / b) for positive, finite, normal a and b, without the quotient
// a / b: a = 2^ea ma and b = 2^eb mb with ma, mb in [1, 2); ma is halved or
// doubled (exactly) until ma / mb lies within [sqrt(1/2), sqrt(2)], and
// ln (ma / mb) = 2 atanh s with s = (ma - mb) / (ma + mb), where ma - mb is
// exact (the two lie within a factor 2 of each other). One division instead
// of the quotient's and the logarithm's, and no rounding of the quotient.
// The quotient itself may lie outside the normal range.
inline __m128d LogRatio(__m128d a, __m128d b)
{
    using namespace ExpLogDetail;
    const __m128i aBits = _mm_castpd_si128(a);
    const __m128i bBits = _mm_castpd_si128(b);
    const __m128d ma = Mantissa(aBits);
    const __m128d mb = Mantissa(bBits);
    // ea - eb as a double: the difference (below 2^11 in magnitude) added
    // to the bits of 1.5 x 2^52, and 1.5 x 2^52 taken away again.
    const __m128i exponents = _mm_sub_epi64(_mm_srli_epi64(aBits, 52), _mm_srli_epi64(bBits, 52));
    const __m128d difference =
        _mm_sub_pd(_mm_castsi128_pd(_mm_add_epi64(exponents, _mm_set1_epi64x(kRoundingShiftBits))),
                   _mm_set1_pd(kRoundingShift));
    const __m128d sqrt2 = _mm_set1_pd(1.4142135623730951);
    const __m128d high = _mm_cmpgt_pd(ma, _mm_mul_pd(mb, sqrt2));
    const __m128d low = _mm_cmplt_pd(_mm_mul_pd(ma, sqrt2), mb);
    const __m128d halved = _mm_sub_pd(ma, _mm_and_pd(high, _mm_mul_pd(ma, _mm_set1_pd(0.5))));
    const __m128d m = _mm_add_pd(halved, _mm_and_pd(low, ma));
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d e = _mm_sub_pd(_mm_add_pd(difference, _mm_and_pd(high, one)), _mm_and_pd(low, one));
    return AtanhLog(_mm_sub_pd(m, mb), _mm_add_pd(m, mb), e);
}

inline __m128d ExpOrLibrary(__m128d x)
{
    const __m128d range = ExpRange(x);
    const __m128d results = Exp(_mm_and_pd(x, range));
    const int outside = ~_mm_movemask_pd(range) & 3;
    if (outside == 0)
        return results;
    alignas(16) double values[2];
    alignas(16) double arguments[2];
    _mm_store_pd(values, results);
    _mm_store_pd(arguments, x);
    for (int lane = 0; lane < 2; ++lane)
        if ((outside >> lane & 1) != 0)
            values[lane] = std::exp(arguments[lane]);
    return _mm_load_pd(values);
}

inline void ExpOfTwo(double a, double b, double& ea, double& eb)
{
    const __m128d results = ExpOrLibrary(_mm_set_pd(b, a));
    ea = _mm_cvtsd_f64(results);
    eb = _mm_cvtsd_f64(_mm_unpackhi_pd(results, results));
}

} // namespace Lanes
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
