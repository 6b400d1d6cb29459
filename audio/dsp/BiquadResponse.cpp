#include "audio/dsp/BiquadResponse.h"

#include <cmath>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Functions {

namespace {

const double kTwoPi = 6.283185307179586;
const double kFourPi = 12.566370614359172;
const double kInvTwoPi = 0.15915494309189535;

const char* const kInputCoeff0Key = "inputCoeff0";
const char* const kInputCoeff1Key = "inputCoeff1";
const char* const kInputCoeff2Key = "inputCoeff2";
const char* const kOutputCoeff1Key = "outputCoeff1";
const char* const kOutputCoeff2Key = "outputCoeff2";
const char* const kInvSampleRateKey = "invSampleRate";

// One value under the reading rule: a missing value takes its default on a
// full stream and stays on an incremental one.
bool ReadValue(const Serialization::IReadDataStream& stream, const char* key, double& value, double defaultValue)
{
    if (stream.ReadDouble(key, value))
        return true;
    if (!stream.IsIncremental())
        value = defaultValue;
    return false;
}

// Angle of the point (re, im) in turns, in [0, 1); 0 at the origin.
double AngleInTurns(double re, double im)
{
    const double m = std::sqrt(re * re + im * im);
    if (m == 0.0)
        return 0.0;
    double angle = std::acos(re / m) * kInvTwoPi;
    if (!(im >= 0.0))
        angle = 1.0 - angle;
    return angle;
}

} // namespace

// ---------------------------------------------------------------------------
// CBiquadFrequencyResponse

bool CBiquadFrequencyResponse::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool result = stream.WriteDouble(kInputCoeff0Key, inputCoeff0);
    result = stream.WriteDouble(kInputCoeff1Key, inputCoeff1) && result;
    result = stream.WriteDouble(kInputCoeff2Key, inputCoeff2) && result;
    result = stream.WriteDouble(kOutputCoeff1Key, outputCoeff1) && result;
    result = stream.WriteDouble(kOutputCoeff2Key, outputCoeff2) && result;
    result = stream.WriteDouble(kInvSampleRateKey, invSampleRate) && result;
    return result;
}

bool CBiquadFrequencyResponse::DeSerialize(const Serialization::IReadDataStream& stream)
{
    bool result = ReadValue(stream, kInputCoeff0Key, inputCoeff0, 1.0);
    result = ReadValue(stream, kInputCoeff1Key, inputCoeff1, 0.0) && result;
    result = ReadValue(stream, kInputCoeff2Key, inputCoeff2, 0.0) && result;
    result = ReadValue(stream, kOutputCoeff1Key, outputCoeff1, 0.0) && result;
    result = ReadValue(stream, kOutputCoeff2Key, outputCoeff2, 0.0) && result;
    result = ReadValue(stream, kInvSampleRateKey, invSampleRate, 0.0) && result;
    return result || stream.IsIncremental();
}

void CBiquadFrequencyResponse::EvaluatePolynomials(double f, double& nr, double& ni, double& dr, double& di) const
{
    const double w = kTwoPi * f;
    const double w2 = kFourPi * f;
    const double cosW = std::cos(w);
    const double sinW = std::sin(w);
    const double cosW2 = std::cos(w2);
    const double sinW2 = std::sin(w2);
    nr = inputCoeff0 + inputCoeff1 * cosW + inputCoeff2 * cosW2;
    ni = inputCoeff1 * sinW + inputCoeff2 * sinW2;
    dr = 1.0 - outputCoeff1 * cosW - outputCoeff2 * cosW2;
    di = -outputCoeff1 * sinW - outputCoeff2 * sinW2;
}

// ---------------------------------------------------------------------------
// CBiquadGain

const char* CBiquadGain::GetTypeId() const
{
    return Runtime::TTypeInfo<CBiquadGain>::TypeId();
}

double CBiquadGain::Evaluate(double x) const
{
    double f = x * invSampleRate;
    // Above half the sample rate the curve holds its value at half the rate.
    if (f > 0.5)
        f = 0.5;
    double nr, ni, dr, di;
    EvaluatePolynomials(f, nr, ni, dr, di);
    return std::sqrt(nr * nr + ni * ni) / std::sqrt(dr * dr + di * di);
}

Math::IFunction* CBiquadGain::Clone() const
{
    return new CBiquadGain(*this);
}

// ---------------------------------------------------------------------------
// CBiquadPhaseShift

const char* CBiquadPhaseShift::GetTypeId() const
{
    return Runtime::TTypeInfo<CBiquadPhaseShift>::TypeId();
}

double CBiquadPhaseShift::Evaluate(double x) const
{
    const double f = x * invSampleRate;
    if (f > 0.5)
        return 0.0;
    double nr, ni, dr, di;
    EvaluatePolynomials(f, nr, ni, dr, di);
    return AngleInTurns(nr, ni) - AngleInTurns(dr, di);
}

Math::IFunction* CBiquadPhaseShift::Clone() const
{
    return new CBiquadPhaseShift(*this);
}

} // namespace Functions
} // namespace DSP
} // namespace Audio
} // namespace Tavrel

// The magnitude first, then the phase.
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Audio::DSP::Functions::CBiquadGain, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Audio::DSP::Functions::CBiquadPhaseShift, Tavrel::Math::IFunction)
