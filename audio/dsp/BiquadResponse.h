#pragma once

// Magnitude and phase of one second-order recursive section (a biquad) as
// functions of a frequency in Hz, for curve viewers and stored curves.
//
// The feedback coefficients are held with their sign folded in, as every
// filter of the library runs its sections:
//
//   y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2]
//   H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 - a1 z^-1 - a2 z^-2)
//
// The members are plain public values that the owning filter writes
// directly; the defaults give H = 1. Both classes store the six values as
// doubles under the member names and are registered with the objects factory
// under their class GUID for the IFunction interface.

#include "audio/dsp/ResponseFunction.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "foundation/runtime/SharedTypeInfo.h"
#include "foundation/runtime/TypeInfo.h"
#include "math/Function.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Functions {

// The coefficients of one section and the reciprocal of the sample rate;
// serialisation is shared by the magnitude and the phase classes.
class CBiquadFrequencyResponse : public virtual Math::IFunction
{
public:
    // The six values under their names; true when every write succeeded.
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // The six values; a missing one takes its default on a full stream and
    // keeps its value on an incremental one. True when all six were read,
    // otherwise IsIncremental().
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    double inputCoeff0 = 1.0;   // b0
    double inputCoeff1 = 0.0;   // b1
    double inputCoeff2 = 0.0;   // b2
    double outputCoeff1 = 0.0;  // a1 (sign folded in)
    double outputCoeff2 = 0.0;  // a2 (sign folded in)
    double invSampleRate = 0.0; // 1 / sample rate, 0 until a rate is known

protected:
    // Real and imaginary parts of the numerator and denominator polynomials
    // at the normalised frequency f (cycles per sample).
    void EvaluatePolynomials(double f, double& nr, double& ni, double& dr, double& di) const;
};

// |H| at a frequency in Hz, a linear gain. Frequencies above half the sample
// rate give the value at half the sample rate.
class CBiquadGain : public TResponseFunction<CBiquadFrequencyResponse, CBiquadGain>
{
public:
    const char* GetTypeId() const override;
    double Evaluate(double x) const override;
};

// The phase lag of the section at a frequency in Hz, in turns, within
// (-1, 1) and not wrapped; 0 above half the sample rate.
class CBiquadPhaseShift : public TResponseFunction<CBiquadFrequencyResponse, CBiquadPhaseShift>
{
public:
    const char* GetTypeId() const override;
    double Evaluate(double x) const override;
};

} // namespace Functions
} // namespace DSP
} // namespace Audio
} // namespace Tavrel

TAVREL_TYPE_INFO(Tavrel::Audio::DSP::Functions::CBiquadGain, "CBiquadGain", "{F5A5C4CC-51D6-49ec-A269-A3B2B1E8037E}")
TAVREL_TYPE_INFO(Tavrel::Audio::DSP::Functions::CBiquadPhaseShift, "CBiquadPhaseShift",
                 "{EAC674E4-4C25-46bd-8D83-F9BB83604BA7}")

TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Audio::DSP::Functions::CBiquadGain, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Audio::DSP::Functions::CBiquadPhaseShift, Tavrel::Math::IFunction)
