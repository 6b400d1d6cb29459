/*
 * Turns two breakpoints per polarity into the slopes and knee widths that the header's inline
 * Evaluate reads, and saves and restores the curves under fixed keys. SetPoints fills the nine
 * stored fields, then UpdateKneeCoefficients derives four more from the slopes, so it has to
 * follow every slope change. SetPointsPair does both steps itself for two curves at once. Saving
 * is nested: the transfer function writes its asymmetric curve as an object, and that curve writes
 * its two halves the same way.
 */
#include "effect/TransferCurve.h"

#include <emmintrin.h>

#include <cmath>

#include "serialization/DataStream.h"

namespace PluginsFilters {
namespace DrevakCoreCurves {

namespace {

using Tavrel::Math::IFunction;
using Tavrel::Serialization::IReadDataStream;
using Tavrel::Serialization::IWriteDataStream;

// Writing and reading share these constants, so the two sides cannot drift apart.
const char* const kUpKneeKey = "upKnee";
const char* const kDownKneeKey = "downKnee";
const char* const kXUpKey = "xUp";
const char* const kYUpKey = "yUp";
const char* const kUpRatioKey = "upRatio";
const char* const kMidRatioKey = "midRatio";
const char* const kXDownKey = "xDown";
const char* const kYDownKey = "yDown";
const char* const kDownRatioKey = "downRatio";
const char* const kPositiveFunctionKey = "positiveFunction";
const char* const kNegativeFunctionKey = "negativeFunction";
const char* const kResponseCurveKey = "responseCurve";
const char* const kRectifyKey = "rectify";
const char* const kMaxValueKey = "maxValue";

} // namespace

// ---------------------------------------------------------------------------
// CWaveShapingFunction

CWaveShapingFunction::CWaveShapingFunction()
    : upKnee(0.0),
      downKnee(0.0),
      xUp(1.0),
      yUp(1.0),
      upRatio(1.0),
      midRatio(1.0),
      xDown(1.0),
      yDown(0.0),
      downRatio(1.0),
      upKneeCurvature(0.0),
      upKneeSlope(1.0),
      downKneeCurvature(0.0),
      downKneeSlope(1.0)
{
}

CWaveShapingFunction::~CWaveShapingFunction() {}

// The four knee coefficients are left out because DeSerialize rebuilds them from the slopes. `&=`
// does not short-circuit, so a failed write still lets the remaining values be written.
bool CWaveShapingFunction::Serialize(IWriteDataStream& stream) const
{
    bool ok = stream.WriteDouble(kUpKneeKey, upKnee);
    ok &= stream.WriteDouble(kDownKneeKey, downKnee);
    ok &= stream.WriteDouble(kXUpKey, xUp);
    ok &= stream.WriteDouble(kYUpKey, yUp);
    ok &= stream.WriteDouble(kUpRatioKey, upRatio);
    ok &= stream.WriteDouble(kMidRatioKey, midRatio);
    ok &= stream.WriteDouble(kXDownKey, xDown);
    ok &= stream.WriteDouble(kYDownKey, yDown);
    ok &= stream.WriteDouble(kDownRatioKey, downRatio);
    return ok;
}

const char* CWaveShapingFunction::GetTypeId() const
{
    return Tavrel::Runtime::TTypeInfo<CWaveShapingFunction>::TypeId();
}

IFunction* CWaveShapingFunction::Clone() const { return new CWaveShapingFunction(*this); }

bool CWaveShapingFunction::DeSerialize(const IReadDataStream& stream)
{
    // A value that cannot be read keeps its field.
    bool ok = stream.ReadDouble(kUpKneeKey, upKnee);
    ok &= stream.ReadDouble(kDownKneeKey, downKnee);
    ok &= stream.ReadDouble(kXUpKey, xUp);
    ok &= stream.ReadDouble(kYUpKey, yUp);
    ok &= stream.ReadDouble(kUpRatioKey, upRatio);
    ok &= stream.ReadDouble(kMidRatioKey, midRatio);
    ok &= stream.ReadDouble(kXDownKey, xDown);
    ok &= stream.ReadDouble(kYDownKey, yDown);
    ok &= stream.ReadDouble(kDownRatioKey, downRatio);
    // Needed after a partial read too: one slope may be new while another kept its old value, and
    // the coefficients must match the mix.
    UpdateKneeCoefficients();
    return ok;
}

// Example with down point (0.25, 0.25), up point (0.5, 0.75), smooth 0.5, drive 1 and yMax 1: the
// slopes become 1, 2 and 0.5; half is 0.125, the up reach 0.25 and the down reach 0.125, so both
// knees get half-width 0.125.
void CWaveShapingFunction::SetPoints(double xDownValue, double yDownValue, double xUpValue, double yUpValue,
                                     double smooth, double driveGain, double yMax)
{
    // The drive moves only the points that lie off the diagonal.
    xDown = xDownValue != yDownValue ? xDownValue * driveGain : xDownValue;
    yDown = yDownValue;
    xUp = xUpValue != yUpValue ? xUpValue * driveGain : xUpValue;
    yUp = yUpValue;
    // Ordering has to wait for the drive, which can make the points change places: with drive 0.5
    // an up point (0.6, 0.9) moves to x = 0.3, left of a down point that stays at (0.5, 0.5) on
    // the diagonal.
    if (xDown > xUp)
    {
        const double x = xDown;
        const double y = yDown;
        xDown = xUp;
        yDown = yUp;
        xUp = x;
        yUp = y;
    }

    // With the down point at x = 0 the first segment covers no positive input, so 1 merely stands
    // in for 0 / 0 or a division by zero.
    downRatio = xDown != 0.0 ? yDown / xDown : 1.0;
    // Points sharing one x leave the middle segment no width; half is then 0 too.
    midRatio = xUp != xDown ? (yUp - yDown) / (xUp - xDown) : 1.0;
    // An up point at x = 1 leaves no room for a top segment, so the middle slope carries on beyond
    // it and yMax has no effect.
    upRatio = xUp != 1.0 ? (yMax - yUp) / (1.0 - xUp) : midRatio;

    // Limiting each knee to half the gap keeps the two from overlapping; at most they meet midway
    // between the points.
    const double half = (xUp - xDown) * 0.5;
    const double upReach = (1.0 - xUp) * smooth;
    const double downReach = xDown * smooth;
    // The operand order matters for a not-a-number: a false comparison picks the last operand,
    // half here and downReach below. SetPointsPair's minimums keep the same orders.
    upKnee = upReach < half ? upReach : half;
    downKnee = half < downReach ? half : downReach;
    UpdateKneeCoefficients();
}

// The first curve travels in the low lane and the second in the high lane. Any change to SetPoints
// or UpdateKneeCoefficients has to be repeated here, or the two routes give different curves.
void CWaveShapingFunction::SetPointsPair(CWaveShapingFunction& first, const CPoints& a, CWaveShapingFunction& second,
                                         const CPoints& b, double driveGain)
{
    // SetPoints' steps with selects in place of its branches; the
    // comparisons are the scalar ones (!= true for a not-a-number, < and >
    // false), and the minimum instruction answers a < b ? a : b.
    const auto pair = [](double low, double high) { return _mm_set_pd(high, low); };
    // Both alternatives are already computed when the mask picks one, bit by bit in each lane.
    const auto select = [](__m128d mask, __m128d ifSet, __m128d otherwise) {
        return _mm_or_pd(_mm_and_pd(mask, ifSet), _mm_andnot_pd(mask, otherwise));
    };
    const __m128d gain = _mm_set1_pd(driveGain);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d zero = _mm_setzero_pd();
    const __m128d xDownIn = pair(a.xDown, b.xDown);
    const __m128d yDownIn = pair(a.yDown, b.yDown);
    const __m128d xUpIn = pair(a.xUp, b.xUp);
    const __m128d yUpIn = pair(a.yUp, b.yUp);
    const __m128d smooth = pair(a.smooth, b.smooth);
    const __m128d yMax = pair(a.yMax, b.yMax);
    const __m128d xDownMoved = select(_mm_cmpneq_pd(xDownIn, yDownIn), _mm_mul_pd(xDownIn, gain), xDownIn);
    const __m128d xUpMoved = select(_mm_cmpneq_pd(xUpIn, yUpIn), _mm_mul_pd(xUpIn, gain), xUpIn);
    // One lane may swap while the other does not; x and y are selected by the same mask so that
    // each point stays whole.
    const __m128d swap = _mm_cmpgt_pd(xDownMoved, xUpMoved);
    const __m128d xD = select(swap, xUpMoved, xDownMoved);
    const __m128d yD = select(swap, yUpIn, yDownIn);
    const __m128d xU = select(swap, xDownMoved, xUpMoved);
    const __m128d yU = select(swap, yDownIn, yUpIn);
    // The division also runs in a lane where xD is 0; the mask discards its infinity or
    // not-a-number and puts 1 there.
    const __m128d downRatio = select(_mm_cmpneq_pd(xD, zero), _mm_div_pd(yD, xD), one);
    const __m128d midRatio = select(_mm_cmpneq_pd(xU, xD), _mm_div_pd(_mm_sub_pd(yU, yD), _mm_sub_pd(xU, xD)), one);
    const __m128d oneMinusXU = _mm_sub_pd(one, xU);
    // Falls back on midRatio as selected above, including its own fallback of 1.
    const __m128d upRatio = select(_mm_cmpneq_pd(xU, one), _mm_div_pd(_mm_sub_pd(yMax, yU), oneMinusXU), midRatio);
    const __m128d half = _mm_mul_pd(_mm_sub_pd(xU, xD), _mm_set1_pd(0.5));
    const __m128d upKnee = _mm_min_pd(_mm_mul_pd(oneMinusXU, smooth), half);
    const __m128d downKnee = _mm_min_pd(half, _mm_mul_pd(xD, smooth));
    // The formulas of UpdateKneeCoefficients, lane by lane.
    const __m128d upKneeCurvature = _mm_mul_pd(_mm_sub_pd(upRatio, midRatio), _mm_set1_pd(0.25));
    const __m128d upKneeSlope = _mm_mul_pd(_mm_add_pd(upRatio, midRatio), _mm_set1_pd(0.5));
    const __m128d downKneeCurvature = _mm_mul_pd(_mm_sub_pd(midRatio, downRatio), _mm_set1_pd(0.25));
    const __m128d downKneeSlope = _mm_mul_pd(_mm_add_pd(midRatio, downRatio), _mm_set1_pd(0.5));
    const auto store = [](__m128d value, double& low, double& high) {
        _mm_storel_pd(&low, value);
        _mm_storeh_pd(&high, value);
    };
    store(upKnee, first.upKnee, second.upKnee);
    store(downKnee, first.downKnee, second.downKnee);
    store(xU, first.xUp, second.xUp);
    store(yU, first.yUp, second.yUp);
    store(upRatio, first.upRatio, second.upRatio);
    store(midRatio, first.midRatio, second.midRatio);
    store(xD, first.xDown, second.xDown);
    store(yD, first.yDown, second.yDown);
    store(downRatio, first.downRatio, second.downRatio);
    store(upKneeCurvature, first.upKneeCurvature, second.upKneeCurvature);
    store(upKneeSlope, first.upKneeSlope, second.upKneeSlope);
    store(downKneeCurvature, first.downKneeCurvature, second.downKneeCurvature);
    store(downKneeSlope, first.downKneeSlope, second.downKneeSlope);
}

// Chosen so that Evaluate's quadratic meets both neighbouring segments in value and slope. At b =
// upKnee its terms add up to upKnee x upRatio, at b = -upKnee to -upKnee x midRatio. With slopes 2
// and 0.5 around the up point, the curvature is -0.375 and the knee slope 1.25, the mean of the
// two.
void CWaveShapingFunction::UpdateKneeCoefficients()
{
    upKneeCurvature = (upRatio - midRatio) * 0.25;
    upKneeSlope = (upRatio + midRatio) * 0.5;
    downKneeCurvature = (midRatio - downRatio) * 0.25;
    downKneeSlope = (midRatio + downRatio) * 0.5;
}

// ---------------------------------------------------------------------------
// CAsymWaveShapingFunction

CAsymWaveShapingFunction::CAsymWaveShapingFunction() {}

CAsymWaveShapingFunction::~CAsymWaveShapingFunction() {}

bool CAsymWaveShapingFunction::Serialize(IWriteDataStream& stream) const
{
    bool ok = stream.WriteObject(kPositiveFunctionKey, positiveFunction);
    ok &= stream.WriteObject(kNegativeFunctionKey, negativeFunction);
    return ok;
}

const char* CAsymWaveShapingFunction::GetTypeId() const
{
    return Tavrel::Runtime::TTypeInfo<CAsymWaveShapingFunction>::TypeId();
}

// Both halves are held by value, so the copy shares nothing with this curve.
IFunction* CAsymWaveShapingFunction::Clone() const { return new CAsymWaveShapingFunction(*this); }

// The second half is read even when the first fails, so a false result can leave one half
// restored.
bool CAsymWaveShapingFunction::DeSerialize(const IReadDataStream& stream)
{
    bool ok = stream.ReadObject(kPositiveFunctionKey, positiveFunction);
    ok &= stream.ReadObject(kNegativeFunctionKey, negativeFunction);
    return ok;
}

// ---------------------------------------------------------------------------
// CTransferFunction

CTransferFunction::CTransferFunction() : rectify(1.0), maxValue(kNoQuantization), shapeAmount(1.0) {}

CTransferFunction::~CTransferFunction() {}

bool CTransferFunction::Serialize(IWriteDataStream& stream) const
{
    bool ok = stream.WriteObject(kResponseCurveKey, responseCurve);
    ok &= stream.WriteDouble(kRectifyKey, rectify);
    // Written as it stands, so switched-off quantisation is stored as the negative
    // kNoQuantization.
    ok &= stream.WriteDouble(kMaxValueKey, maxValue);
    return ok;
}

const char* CTransferFunction::GetTypeId() const
{
    return Tavrel::Runtime::TTypeInfo<CTransferFunction>::TypeId();
}

// The copy keeps shapeAmount, unlike a trip through Serialize and DeSerialize.
IFunction* CTransferFunction::Clone() const { return new CTransferFunction(*this); }

// The shape amount stays whatever this object already had, 1 in a newly constructed one, so an
// owner that wants another blend has to set it separately.
bool CTransferFunction::DeSerialize(const IReadDataStream& stream)
{
    bool ok = stream.ReadObject(kResponseCurveKey, responseCurve);
    ok &= stream.ReadDouble(kRectifyKey, rectify);
    ok &= stream.ReadDouble(kMaxValueKey, maxValue);
    return ok;
}

} // namespace DrevakCoreCurves
} // namespace PluginsFilters

// Registered when the effect library is loaded, in this order.
TAVREL_REGISTER_OBJECT_FACTORY(PluginsFilters::DrevakCoreCurves::CWaveShapingFunction,
                               PluginsFilters::DrevakCoreCurves::CWaveShapingFunction)
TAVREL_REGISTER_OBJECT_FACTORY(PluginsFilters::DrevakCoreCurves::CWaveShapingFunction, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(PluginsFilters::DrevakCoreCurves::CAsymWaveShapingFunction,
                               PluginsFilters::DrevakCoreCurves::CAsymWaveShapingFunction)
TAVREL_REGISTER_OBJECT_FACTORY(PluginsFilters::DrevakCoreCurves::CAsymWaveShapingFunction, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(PluginsFilters::DrevakCoreCurves::CTransferFunction,
                               PluginsFilters::DrevakCoreCurves::CTransferFunction)
TAVREL_REGISTER_OBJECT_FACTORY(PluginsFilters::DrevakCoreCurves::CTransferFunction, Tavrel::Math::IFunction)
