#include "effect/TransferCurve.h"

#include <cmath>

#include "serialization/DataStream.h"

namespace PluginsFilters {
namespace DrevakCoreCurves {

namespace {

using Tavrel::Math::IFunction;
using Tavrel::Serialization::IReadDataStream;
using Tavrel::Serialization::IWriteDataStream;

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

// From this magnitude on every double is a whole number, so a scaled value
// this large is already on the quantisation grid.
const double kWholeNumbersFrom = 4503599627370496.0; // 2^52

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

double CWaveShapingFunction::Evaluate(double x) const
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
    UpdateKneeCoefficients();
    return ok;
}

void CWaveShapingFunction::SetPoints(double xDownValue, double yDownValue, double xUpValue, double yUpValue,
                                     double smooth, double driveGain, double yMax)
{
    // The drive moves only the points that lie off the diagonal.
    xDown = xDownValue != yDownValue ? xDownValue * driveGain : xDownValue;
    yDown = yDownValue;
    xUp = xUpValue != yUpValue ? xUpValue * driveGain : xUpValue;
    yUp = yUpValue;
    if (xDown > xUp)
    {
        const double x = xDown;
        const double y = yDown;
        xDown = xUp;
        yDown = yUp;
        xUp = x;
        yUp = y;
    }

    downRatio = xDown != 0.0 ? yDown / xDown : 1.0;
    midRatio = xUp != xDown ? (yUp - yDown) / (xUp - xDown) : 1.0;
    upRatio = xUp != 1.0 ? (yMax - yUp) / (1.0 - xUp) : midRatio;

    const double half = (xUp - xDown) * 0.5;
    const double upReach = (1.0 - xUp) * smooth;
    const double downReach = xDown * smooth;
    upKnee = upReach < half ? upReach : half;
    downKnee = half < downReach ? half : downReach;
    UpdateKneeCoefficients();
}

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

double CAsymWaveShapingFunction::Evaluate(double x) const
{
    if (x < 0.0)
        return -negativeFunction.Evaluate(-x);
    return positiveFunction.Evaluate(x);
}

IFunction* CAsymWaveShapingFunction::Clone() const { return new CAsymWaveShapingFunction(*this); }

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
    ok &= stream.WriteDouble(kMaxValueKey, maxValue);
    return ok;
}

const char* CTransferFunction::GetTypeId() const
{
    return Tavrel::Runtime::TTypeInfo<CTransferFunction>::TypeId();
}

double CTransferFunction::Quantize(double value, double levels)
{
    // Rounding in double precision instead of through a 32-bit integer: no
    // level of signal or of bit depth can overflow the conversion.
    if (levels == kNoQuantization || levels != levels || levels == 0.0)
        return value;
    const double scaled = levels * value;
    // Not a number or infinite (an infinite input, or a finite one whose
    // product overflowed): nothing finer than the value itself to round to.
    if (!std::isfinite(scaled))
        return value;
    if (std::fabs(scaled) >= kWholeNumbersFrom)
        return value;
    // std::round rounds halves away from zero, exactly; adding +0 turns a
    // rounded negative zero into +0.
    return (std::round(scaled) + 0.0) / levels;
}

double CTransferFunction::MaxValueForBitDepth(int bits)
{
    if (bits >= 32)
        return kNoQuantization;
    if (bits < 1)
        bits = 1;
    return std::ldexp(1.0, bits - 1);
}

double CTransferFunction::Evaluate(double x) const
{
    double a = responseCurve.Evaluate(x);
    if (!(a >= 0.0))
        a *= rectify;
    a = Quantize(a, maxValue);

    const double sa = a >= 0.0 ? 1.0 : -1.0;
    const double sx = x >= 0.0 ? 1.0 : -1.0;
    const double p = shapeAmount;
    return ((sa - sx) * p + sx) * std::pow(std::fabs(a), p) * std::pow(std::fabs(x), 1.0 - p);
}

IFunction* CTransferFunction::Clone() const { return new CTransferFunction(*this); }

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
