#pragma once

// The transfer curve of the distortion core: the function every sample is
// shaped through.
//
//   CWaveShapingFunction      one polarity: three straight segments (a line
//                             through the origin, a middle segment, a top
//                             segment) joined by two quadratic knees;
//   CAsymWaveShapingFunction  a positive and a negative curve joined at the
//                             origin, the negative curve described in positive
//                             coordinates and mirrored through the origin;
//   CTransferFunction         the whole per-sample transfer: the asymmetric
//                             curve, then rectification, bit-depth
//                             quantisation and the blend with the dry input.
//
// The core exposes the three classes as its nested types, so the rest of the
// code names them CDrevakCore::CWaveShapingFunction and so on:
//
//   class CDrevakCore : ...
//   {
//   public:
//       typedef DrevakCoreCurves::CWaveShapingFunction CWaveShapingFunction;
//       typedef DrevakCoreCurves::CAsymWaveShapingFunction CAsymWaveShapingFunction;
//       typedef DrevakCoreCurves::CTransferFunction CTransferFunction;
//       ...
//
// All three are IFunction objects registered with the objects factory, both
// under their own class GUID and under IFunction, so stored curves are
// re-created by class GUID. The GUIDs and the stored keys are part of saved
// data: never change them.
//
// Evaluation allocates nothing and never fails: inputs that are not numbers
// propagate into the result. The classes take no locks.

#include "foundation/runtime/ObjectsFactory.h"
#include "foundation/runtime/TypeInfo.h"
#include "audio/dsp/ExpLogLanes.h"
#include "audio/dsp/TwoLanes.h"
#include "math/Function.h"

#include <cmath>

namespace PluginsFilters {
namespace DrevakCoreCurves {

// One polarity of the curve. The first nine values are its stored state;
// the four knee coefficients are derived from the three slopes and kept up to
// date by every operation that changes a slope.
class CWaveShapingFunction final : public virtual Tavrel::Math::IFunction
{
public:
    // The identity: both points at (1, 1) and (1, 0), every slope 1, no knees.
    CWaveShapingFunction();
    CWaveShapingFunction(const CWaveShapingFunction& other) = default;
    CWaveShapingFunction& operator=(const CWaveShapingFunction& other) = default;
    ~CWaveShapingFunction() override;

    // IFunction
    // Writes "upKnee", "downKnee", "xUp", "yUp", "upRatio", "midRatio",
    // "xDown", "yDown", "downRatio"; true when every write succeeded.
    bool Serialize(Tavrel::Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override;
    double Evaluate(double x) const override;
    Tavrel::Math::IFunction* Clone() const override;
    // Reads the nine stored values; a value that cannot be read keeps the
    // field it would set. The knee coefficients are recomputed in any case.
    // True when every value was read.
    bool DeSerialize(const Tavrel::Serialization::IReadDataStream& stream) override;

    // Sets the whole curve from the user's breakpoints. `driveGain` scales
    // the x of every point that lies off the diagonal (a point with x == y
    // keeps its place); the points are ordered so that the down point comes
    // first; the top segment reaches `yMax` at x = 1; `smooth` (0 to 1) sets
    // each knee's half-width as a fraction of the distance from its point to
    // the nearer end of the unit range, never more than half the distance
    // between the points.
    void SetPoints(double xDown, double yDown, double xUp, double yUp, double smooth, double driveGain, double yMax);
    // SetPoints of two curves at once, each with its own points, smooth
    // and yMax and the one drive gain, in the two lanes of one register:
    // each curve gets exactly SetPoints' fields.
    struct CPoints
    {
        double xDown, yDown, xUp, yUp, smooth, yMax;
    };
    static void SetPointsPair(CWaveShapingFunction& first, const CPoints& firstPoints, CWaveShapingFunction& second,
                              const CPoints& secondPoints, double driveGain);

    double GetUpKnee() const { return upKnee; }
    double GetDownKnee() const { return downKnee; }
    double GetXUp() const { return xUp; }
    double GetYUp() const { return yUp; }
    double GetUpRatio() const { return upRatio; }
    double GetMidRatio() const { return midRatio; }
    double GetXDown() const { return xDown; }
    double GetYDown() const { return yDown; }
    double GetDownRatio() const { return downRatio; }
    double GetUpKneeCurvature() const { return upKneeCurvature; }
    double GetUpKneeSlope() const { return upKneeSlope; }
    double GetDownKneeCurvature() const { return downKneeCurvature; }
    double GetDownKneeSlope() const { return downKneeSlope; }

private:
    void UpdateKneeCoefficients();

    double upKnee;
    double downKnee;
    double xUp;
    double yUp;
    double upRatio;
    double midRatio;
    double xDown;
    double yDown;
    double downRatio;
    double upKneeCurvature;
    double upKneeSlope;
    double downKneeCurvature;
    double downKneeSlope;
};

// The curve over all real inputs: the positive curve for x >= 0 (and for
// inputs that are not numbers), the negative curve mirrored through the
// origin for x < 0.
class CAsymWaveShapingFunction final : public virtual Tavrel::Math::IFunction
{
public:
    // Both halves the identity.
    CAsymWaveShapingFunction();
    CAsymWaveShapingFunction(const CAsymWaveShapingFunction& other) = default;
    CAsymWaveShapingFunction& operator=(const CAsymWaveShapingFunction& other) = default;
    ~CAsymWaveShapingFunction() override;

    // IFunction
    // Nested objects "positiveFunction" and "negativeFunction", written in
    // place (no class GUID of their own).
    bool Serialize(Tavrel::Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override;
    double Evaluate(double x) const override;
    Tavrel::Math::IFunction* Clone() const override;
    bool DeSerialize(const Tavrel::Serialization::IReadDataStream& stream) override;

    CWaveShapingFunction& GetPositiveFunction() { return positiveFunction; }
    const CWaveShapingFunction& GetPositiveFunction() const { return positiveFunction; }
    // Described in positive coordinates: set it from negated parameter
    // values.
    CWaveShapingFunction& GetNegativeFunction() { return negativeFunction; }
    const CWaveShapingFunction& GetNegativeFunction() const { return negativeFunction; }

private:
    CWaveShapingFunction positiveFunction;
    CWaveShapingFunction negativeFunction;
};

// The complete per-sample transfer.
class CTransferFunction final : public virtual Tavrel::Math::IFunction
{
public:
    // The value of maxValue that turns quantisation off (the 32-bit integer
    // 1 shifted left by 31, as a double).
    static constexpr double kNoQuantization = -2147483648.0;

    // Both curve halves the identity, rectify 1, no quantisation, shape
    // amount 1: the identity.
    CTransferFunction();
    CTransferFunction(const CTransferFunction& other) = default;
    CTransferFunction& operator=(const CTransferFunction& other) = default;
    ~CTransferFunction() override;

    // IFunction
    // "responseCurve" (nested object), "rectify", "maxValue"; the shape
    // amount is neither written nor read.
    bool Serialize(Tavrel::Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override;
    // a = curve (x); a negative (or not-a-number) a is multiplied by
    // rectify; a is rounded to the nearest multiple of 1 / maxValue (halves
    // away from zero) unless quantisation is off; the result blends the
    // input and a with the shape amount p:
    //   ((sa - sx) p + sx) |a|^p |x|^(1 - p)
    // where sa and sx are the signs of a and x (+1 for zeros of either sign).
    // With p = 0 the value is sx |x| and the curve is not evaluated; with
    // p = 1 it is sa |a| (both exactly what the powers give); otherwise,
    // while |a| and |x| are finite normal numbers, one power of their ratio
    // serves: |x| (|a| / |x|)^p, taken as |x| e^(p ln (|a| / |x|)) through
    // the two-lane exponential and the logarithm of the ratio (within about
    // 1e-12 of the library's powers, relative; 7.4e-13 at worst over every
    // normal magnitude and ratio), and the library's powers where not.
    double Evaluate(double x) const override;
    // Evaluate of two inputs at once, each with exactly Evaluate's value:
    // the general blend runs both in the two lanes of one register.
    void EvaluatePair(double& x0, double& x1) const;
    // The same for four inputs, x[0] to x[3], and for eight, x[0] to x[7].
    void EvaluateFour(double* x) const;
    void EvaluateEight(double* x) const;
    Tavrel::Math::IFunction* Clone() const override;
    bool DeSerialize(const Tavrel::Serialization::IReadDataStream& stream) override;

    CAsymWaveShapingFunction& GetResponseCurve() { return responseCurve; }
    const CAsymWaveShapingFunction& GetResponseCurve() const { return responseCurve; }

    // Factor of negative shaped values: 1 - 0.02 x the "Rectify" percentage
    // (1 keeps them, 0 zeroes them, -1 flips them).
    double GetRectify() const { return rectify; }
    void SetRectify(double value) { rectify = value; }

    // Quantisation levels per unit, or kNoQuantization.
    double GetMaxValue() const { return maxValue; }
    void SetMaxValue(double value) { maxValue = value; }

    // Blend exponent between the dry input (0) and the shaped value (1).
    double GetShapeAmount() const { return shapeAmount; }
    void SetShapeAmount(double value) { shapeAmount = value; }

    // The maxValue of a bit depth: 2^(bits - 1) for 1 to 31 bits, and
    // kNoQuantization for 32 bits ("Off") and above. Depths below 1 count
    // as 1 bit.
    static double MaxValueForBitDepth(int bits);

    // Step 3 of Evaluate on its own: `value` rounded to the nearest multiple
    // of 1 / maxValue, halves away from zero, computed in double precision so
    // that no level overflows. Values that are not numbers, infinities, and
    // values so large that they already lie on the grid come back unchanged;
    // a maxValue of kNoQuantization, 0 or not a number leaves every value
    // unchanged. A rounded zero is +0.
    static double Quantize(double value, double maxValue);

private:
    // Steps 1 to 3 of Evaluate: the curve, rectification, quantisation.
    double Shaped(double x) const;
    // Shaped of 2 kPairs values x into a, rectified and quantised in lanes.
    template <int kPairs>
    void ShapedLanes(const double* x, double* a) const;
    // Whether Quantize changes values at all for these levels.
    static bool Quantizes(double levels);
    // Quantize of two values for levels that quantise, in both lanes.
    static __m128d QuantizePair(__m128d value, __m128d levels);
    // Step 4 for the general shape amount p, for kPairs pairs of inputs x
    // and their shaped values a.
    template <int kPairs>
    static void Blend(double p, const double* x, const double* a, double* result);

    CAsymWaveShapingFunction responseCurve;
    double rectify;
    double maxValue;
    double shapeAmount;
};

// The core asks for it after every sample of a ramp: 2^(bits - 1) is exact
// as the integer power of two it is.
inline double CTransferFunction::MaxValueForBitDepth(int bits)
{
    if (bits >= 32)
        return kNoQuantization;
    if (bits < 1)
        bits = 1;
    return static_cast<double>(1u << (bits - 1));
}

// ---------------------------------------------------------------------------
// Evaluation, inline: the core shapes every (oversampled) sample through it.

inline double CWaveShapingFunction::Evaluate(double x) const
{
    // The knees are entered only when their width is not 0, so the division
    // by the width never meets a zero.
    const double b = x - xUp;
    if (b >= upKnee)
        return yUp + b * upRatio;
    if (b >= -upKnee)
        return yUp + b * upKneeSlope + (b * b / upKnee + upKnee) * upKneeCurvature;
    const double d = x - xDown;
    if (d >= downKnee)
        return yDown + d * midRatio;
    if (d >= -downKnee)
        return yDown + d * downKneeSlope + (d * d / downKnee + downKnee) * downKneeCurvature;
    return x * downRatio;
}

inline double CAsymWaveShapingFunction::Evaluate(double x) const
{
    if (x < 0.0)
        return -negativeFunction.Evaluate(-x);
    return positiveFunction.Evaluate(x);
}

inline double CTransferFunction::Quantize(double value, double levels)
{
    // Rounding in double precision instead of through a 32-bit integer: no
    // level of signal or of bit depth can overflow the conversion.
    if (!Quantizes(levels))
        return value;
    const double scaled = levels * value;
    // Not a number or infinite (an infinite input, or a finite one whose
    // product overflowed): nothing finer than the value itself to round to.
    if (!std::isfinite(scaled))
        return value;
    // From 2^52 on every double is a whole number, so a scaled value this
    // large is already on the quantisation grid.
    if (std::fabs(scaled) >= 4503599627370496.0)
        return value;
    // Rounded halves away from zero, as std::round does, without the call:
    // below 2^52 the whole part fits an integer and the fraction
    // scaled - whole is exact. The step of 1, 0 or -1 comes from two
    // comparison masks instead of branches, which a signal's fractions
    // would make the processor guess wrong about half the time (whole + 0
    // is whole, but for a zero's sign, which the final + 0 sets to + in any
    // case). Adding +0 turns a rounded negative zero into +0.
    const double whole = static_cast<double>(static_cast<long long>(scaled));
    const __m128d fraction = _mm_set_sd(scaled - whole);
    const __m128d one = _mm_set_sd(1.0);
    const __m128d up = _mm_and_pd(_mm_cmpge_sd(fraction, _mm_set_sd(0.5)), one);
    const __m128d down = _mm_and_pd(_mm_cmple_sd(fraction, _mm_set_sd(-0.5)), one);
    const double rounded = whole + _mm_cvtsd_f64(_mm_sub_sd(up, down));
    return (rounded + 0.0) / levels;
}

__attribute__((always_inline)) inline double CTransferFunction::Shaped(double x) const
{
    double a = responseCurve.Evaluate(x);
    if (!(a >= 0.0))
        a *= rectify;
    return Quantize(a, maxValue);
}

inline bool CTransferFunction::Quantizes(double levels)
{
    return !(levels == kNoQuantization || levels != levels || levels == 0.0);
}

__attribute__((always_inline)) inline __m128d CTransferFunction::QuantizePair(__m128d value, __m128d levels)
{
    // Quantize's steps for levels that quantise, two lanes at once, with
    // its values bit for bit. The whole part comes without a conversion to
    // integers (SSE2 converts two doubles only to 32-bit integers): below
    // 2^52, adding 2^52 to the magnitude leaves a whole number, the
    // magnitude's floor or ceiling in any rounding mode, and 1 less where it
    // came out above the magnitude gives the floor, which is the magnitude's
    // whole part. The sign goes back on after the rounding; a rounded zero
    // becomes +0 through the final + 0 as in Quantize.
    const __m128d signBit = _mm_set1_pd(-0.0);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d twoTo52 = _mm_set1_pd(4503599627370496.0);
    const __m128d scaled = _mm_mul_pd(levels, value);
    const __m128d magnitude = _mm_andnot_pd(signBit, scaled);
    // Not a number, infinite or already on the grid: the value unchanged.
    const __m128d rounds = _mm_cmplt_pd(magnitude, twoTo52);
    const __m128d nearWhole = _mm_sub_pd(_mm_add_pd(magnitude, twoTo52), twoTo52);
    const __m128d whole = _mm_sub_pd(nearWhole, _mm_and_pd(_mm_cmpgt_pd(nearWhole, magnitude), one));
    const __m128d up = _mm_and_pd(_mm_cmpge_pd(_mm_sub_pd(magnitude, whole), _mm_set1_pd(0.5)), one);
    const __m128d rounded = _mm_or_pd(_mm_add_pd(whole, up), _mm_and_pd(scaled, signBit));
    const __m128d quantized = _mm_div_pd(_mm_add_pd(rounded, _mm_setzero_pd()), levels);
    return _mm_or_pd(_mm_and_pd(rounds, quantized), _mm_andnot_pd(rounds, value));
}

template <int kPairs>
__attribute__((always_inline)) inline void CTransferFunction::ShapedLanes(const double* x, double* a) const
{
    // The curve value by value (in lanes it costs more than the branches
    // it saves: every segment and both knees' divisions for every value);
    // the rectification two lanes at once, the product selected where the
    // value is not >= 0 instead of a branch, which the processor would guess
    // wrong at every change of sign; the quantisation in lanes too, behind
    // one test of the levels for all values.
#pragma GCC unroll 8
    for (int i = 0; i < 2 * kPairs; ++i)
        a[i] = responseCurve.Evaluate(x[i]);
    const __m128d twinRectify = _mm_set1_pd(rectify);
#pragma GCC unroll 8
    for (int j = 0; j < kPairs; ++j)
    {
        const __m128d shaped = _mm_loadu_pd(a + 2 * j);
        const __m128d keep = _mm_cmpge_pd(shaped, _mm_setzero_pd());
        const __m128d product = _mm_mul_pd(shaped, twinRectify);
        _mm_storeu_pd(a + 2 * j, _mm_or_pd(_mm_and_pd(keep, shaped), _mm_andnot_pd(keep, product)));
    }
    const double levels = maxValue;
    if (!Quantizes(levels))
        return;
    const __m128d twinLevels = _mm_set1_pd(levels);
#pragma GCC unroll 8
    for (int j = 0; j < kPairs; ++j)
        _mm_storeu_pd(a + 2 * j, QuantizePair(_mm_loadu_pd(a + 2 * j), twinLevels));
}

template <int kPairs>
__attribute__((always_inline)) inline void CTransferFunction::Blend(double p, const double* x, const double* a,
                                                                    double* result)
{
    // |a|^p |x|^(1 - p) = |x| (|a| / |x|)^p = |x| e^(p ln (|a| / |x|)), two
    // lanes at once, the pairs' steps side by side so that their chains
    // overlap; the logarithm of the ratio comes from |a| and |x| themselves,
    // without the quotient. A lane where |a| or |x| is 0, not finite or
    // subnormal, or whose power leaves the exponential's range, takes the
    // two library powers.
    namespace L = Tavrel::Audio::DSP::Lanes;
    const L::CPair magnitudeMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    L::CPair ax[kPairs];
    L::CPair exponent[kPairs];
    L::CPair inRange[kPairs];
    L::CPair powers[kPairs];
    int fast[kPairs];
#pragma GCC unroll 8
    for (int j = 0; j < kPairs; ++j)
    {
        ax[j] = _mm_and_pd(_mm_loadu_pd(x + 2 * j), magnitudeMask);
        const L::CPair aa = _mm_and_pd(_mm_loadu_pd(a + 2 * j), magnitudeMask);
        // Both normal and finite: the smaller at least the smallest normal,
        // the larger at most the largest double. With a not-a-number in a
        // lane, the minimum gives |x| and the maximum |a|, so that either
        // operand's not-a-number fails one of the two comparisons. Lanes
        // outside give LogRatio finite values of no meaning, never used.
        inRange[j] = _mm_and_pd(_mm_cmpge_pd(_mm_min_pd(aa, ax[j]), L::Both(0x1p-1022)),
                                _mm_cmple_pd(_mm_max_pd(ax[j], aa), L::Both(0x1.fffffffffffffp+1023)));
        exponent[j] = L::Mul(L::Both(p), L::LogRatio(aa, ax[j]));
    }
    // Exponents out of range are replaced by 0 before the exponential, so
    // that no lane works on values it has no meaning for.
#pragma GCC unroll 8
    for (int j = 0; j < kPairs; ++j)
    {
        inRange[j] = _mm_and_pd(inRange[j], L::ExpRange(exponent[j]));
        powers[j] = L::Mul(ax[j], L::Exp(_mm_and_pd(inRange[j], exponent[j])));
        fast[j] = _mm_movemask_pd(inRange[j]);
    }
    // The signs' blend k = (sa - sx) p + sx and k x the power, lane by lane
    // (the comparisons give -1 for a not-a-number, as the scalar test does);
    // lanes out of range take the two library powers.
    const L::CPair one = L::Both(1.0);
    const L::CPair signBit = L::Both(-0.0);
    const L::CPair zero = L::Both(0.0);
#pragma GCC unroll 8
    for (int j = 0; j < kPairs; ++j)
    {
        const L::CPair xs = _mm_loadu_pd(x + 2 * j);
        const L::CPair as = _mm_loadu_pd(a + 2 * j);
        // 1 with the sign bit set where the value is not >= 0.
        const L::CPair sx = _mm_or_pd(one, _mm_andnot_pd(_mm_cmpge_pd(xs, zero), signBit));
        const L::CPair sa = _mm_or_pd(one, _mm_andnot_pd(_mm_cmpge_pd(as, zero), signBit));
        const L::CPair k = L::Add(L::Mul(L::Sub(sa, sx), L::Both(p)), sx);
        _mm_storeu_pd(result + 2 * j, L::Mul(k, powers[j]));
        if (fast[j] != 3)
        {
            double ks[2];
            _mm_storeu_pd(ks, k);
            for (int i = 0; i < 2; ++i)
                if (!(fast[j] & (1 << i)))
                    result[2 * j + i] =
                        ks[i] * std::pow(std::fabs(a[2 * j + i]), p) * std::pow(std::fabs(x[2 * j + i]), 1.0 - p);
        }
    }
}

inline double CTransferFunction::Evaluate(double x) const
{
    const double p = shapeAmount;
    // |a|^0 is 1 for every a: the curve does not matter.
    if (p == 0.0)
        return (x >= 0.0 ? 1.0 : -1.0) * std::fabs(x);
    const double a = Shaped(x);
    // |a|^1 is |a| and |x|^0 is 1, exactly.
    if (p == 1.0)
        return (a >= 0.0 ? 1.0 : -1.0) * std::fabs(a);
    // The second lane repeats the first: the value is the one EvaluatePair
    // gives for the same input.
    const double xs[2] = {x, x};
    const double as[2] = {a, a};
    double result[2];
    Blend<1>(p, xs, as, result);
    return result[0];
}

__attribute__((always_inline)) inline void CTransferFunction::EvaluatePair(double& x0, double& x1) const
{
    const double p = shapeAmount;
    if (p == 0.0)
    {
        x0 = Evaluate(x0);
        x1 = Evaluate(x1);
        return;
    }
    const double xs[2] = {x0, x1};
    double as[2];
    ShapedLanes<1>(xs, as);
    if (p == 1.0)
    {
        x0 = (as[0] >= 0.0 ? 1.0 : -1.0) * std::fabs(as[0]);
        x1 = (as[1] >= 0.0 ? 1.0 : -1.0) * std::fabs(as[1]);
        return;
    }
    double result[2];
    Blend<1>(p, xs, as, result);
    x0 = result[0];
    x1 = result[1];
}

__attribute__((always_inline)) inline void CTransferFunction::EvaluateFour(double* x) const
{
    const double p = shapeAmount;
    if (p == 0.0)
    {
        for (int i = 0; i < 4; ++i)
            x[i] = Evaluate(x[i]);
        return;
    }
    const double xs[4] = {x[0], x[1], x[2], x[3]};
    double as[4];
    ShapedLanes<2>(xs, as);
    if (p == 1.0)
    {
#pragma GCC unroll 8
        for (int i = 0; i < 4; ++i)
            x[i] = (as[i] >= 0.0 ? 1.0 : -1.0) * std::fabs(as[i]);
        return;
    }
    Blend<2>(p, xs, as, x);
}

__attribute__((always_inline)) inline void CTransferFunction::EvaluateEight(double* x) const
{
    const double p = shapeAmount;
    if (p == 0.0)
    {
        for (int i = 0; i < 8; ++i)
            x[i] = Evaluate(x[i]);
        return;
    }
    double xs[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        xs[i] = x[i];
    double as[8];
    ShapedLanes<4>(xs, as);
    if (p == 1.0)
    {
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i)
            x[i] = (as[i] >= 0.0 ? 1.0 : -1.0) * std::fabs(as[i]);
        return;
    }
    Blend<4>(p, xs, as, x);
}

} // namespace DrevakCoreCurves
} // namespace PluginsFilters

// Type names and class GUIDs, in registration order. The GUID texts are
// stored in saved data and matched byte for byte: never change them.
TAVREL_TYPE_INFO(PluginsFilters::DrevakCoreCurves::CWaveShapingFunction, "CDrevakCore::CWaveShapingFunction",
                 "{F85A01EE-14A2-433e-B0B0-1C0D7E087306}")
TAVREL_TYPE_INFO(PluginsFilters::DrevakCoreCurves::CAsymWaveShapingFunction, "CDrevakCore::CAsymWaveShapingFunction",
                 "{F1C8A05E-D89E-4400-85C0-5983F727E7AF}")
TAVREL_TYPE_INFO(PluginsFilters::DrevakCoreCurves::CTransferFunction, "CDrevakCore::CTransferFunction",
                 "{97DFF935-BDCD-4e40-AE60-1457A78D9611}")

// Registered by the effect library (each under its own class GUID and under
// IFunction).
TAVREL_DECLARE_OBJECT_FACTORY(PluginsFilters::DrevakCoreCurves::CWaveShapingFunction,
                              PluginsFilters::DrevakCoreCurves::CWaveShapingFunction)
TAVREL_DECLARE_OBJECT_FACTORY(PluginsFilters::DrevakCoreCurves::CWaveShapingFunction, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(PluginsFilters::DrevakCoreCurves::CAsymWaveShapingFunction,
                              PluginsFilters::DrevakCoreCurves::CAsymWaveShapingFunction)
TAVREL_DECLARE_OBJECT_FACTORY(PluginsFilters::DrevakCoreCurves::CAsymWaveShapingFunction, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(PluginsFilters::DrevakCoreCurves::CTransferFunction,
                              PluginsFilters::DrevakCoreCurves::CTransferFunction)
TAVREL_DECLARE_OBJECT_FACTORY(PluginsFilters::DrevakCoreCurves::CTransferFunction, Tavrel::Math::IFunction)
