/*
 * Evaluates a biquad's transfer function on the unit circle and reduces it to a magnitude or a
 * phase lag. Both Evaluate methods turn Hz into cycles per sample through invSampleRate, then
 * share EvaluatePolynomials for the numerator and denominator. The gain divides their lengths, the
 * phase subtracts their angles. One value table drives reading and writing for both classes.
 */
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

// The last column repeats the member initialisers in the header; keep the two equal, so that a
// value missing from a full stream reads as in a new object.
const TResponseValue<CBiquadFrequencyResponse> kValues[] = {
    {"inputCoeff0", &CBiquadFrequencyResponse::inputCoeff0, 1.0},
    {"inputCoeff1", &CBiquadFrequencyResponse::inputCoeff1, 0.0},
    {"inputCoeff2", &CBiquadFrequencyResponse::inputCoeff2, 0.0},
    {"outputCoeff1", &CBiquadFrequencyResponse::outputCoeff1, 0.0},
    {"outputCoeff2", &CBiquadFrequencyResponse::outputCoeff2, 0.0},
    {"invSampleRate", &CBiquadFrequencyResponse::invSampleRate, 0.0},
};

// Angle of the point (re, im) in turns, in [0, 1); 0 at the origin.
double AngleInTurns(double re, double im)
{
    const double m = std::sqrt(re * re + im * im);
    // Guards the division by m below.
    if (m == 0.0)
        return 0.0;
    double angle = std::acos(re / m) * kInvTwoPi;
    // acos covers just the upper half turn, so points below the real axis are mirrored: (0, -1)
    // gives 0.25, then 0.75.
    if (!(im >= 0.0))
        angle = 1.0 - angle;
    return angle;
}

} // namespace

// ---------------------------------------------------------------------------
// CBiquadFrequencyResponse

bool CBiquadFrequencyResponse::Serialize(Serialization::IWriteDataStream& stream) const
{
    return WriteResponseValues(stream, *this, kValues);
}

bool CBiquadFrequencyResponse::DeSerialize(const Serialization::IReadDataStream& stream)
{
    return ReadResponseValues(stream, *this, kValues) || stream.IsIncremental();
}

void CBiquadFrequencyResponse::EvaluatePolynomials(double f, double& nr, double& ni, double& dr, double& di) const
{
    const double w = kTwoPi * f;
    const double w2 = kFourPi * f;
    const double cosW = std::cos(w);
    const double sinW = std::sin(w);
    const double cosW2 = std::cos(w2);
    const double sinW2 = std::sin(w2);
    // The sine terms are positive, which conjugates both polynomials: lengths are unchanged, and
    // angles count delay as positive. A pure one-sample delay (inputCoeff1 = 1, the rest 0) at f =
    // 0.25 gives (0, 1), a lag of 0.25 turns.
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
    // With invSampleRate still 0, every finite x evaluates at f = 0.
    double f = x * invSampleRate;
    // Above half the sample rate the curve holds its value at half the rate.
    if (f > 0.5)
        f = 0.5;
    double nr, ni, dr, di;
    EvaluatePolynomials(f, nr, ni, dr, di);
    return std::sqrt(nr * nr + ni * ni) / std::sqrt(dr * dr + di * di);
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
    // Angles of 0.1 and 0.9 give -0.8, not 0.2.
    return AngleInTurns(nr, ni) - AngleInTurns(dr, di);
}

} // namespace Functions
} // namespace DSP
} // namespace Audio
} // namespace Tavrel

// The magnitude first, then the phase.
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Audio::DSP::Functions::CBiquadGain, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Audio::DSP::Functions::CBiquadPhaseShift, Tavrel::Math::IFunction)
