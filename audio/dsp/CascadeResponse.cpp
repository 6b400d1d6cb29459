/*
 * Computes the gain and the phase shift of first-order filter stages over frequency, and the total
 * gain of a chain of such stages with biquads. Each stage works from its own coefficients and its
 * own inverse sample rate, so Evaluate needs no other state and changes nothing. The rate reaches
 * the stages either from a stream or through SetSampleRate, which hands one value to the whole
 * chain. Reading follows one rule throughout: an incremental stream may leave values out, while
 * any other stream must hold them all.
 */
#include "audio/dsp/CascadeResponse.h"

#include <cmath>

#include "serialization/Serializers.h"

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Functions {

namespace {

const double kPi = 3.141592653589793;
const double kTwoPi = 6.283185307179586;

// A missing key resets the value to 0 on a full read, so no old coefficient survives among new
// ones. On an incremental read it is not reset. Both cases answer false, and the caller decides
// whether that is a failure.
bool ReadValue(const Serialization::IReadDataStream& stream, const char* key, double& value)
{
    if (stream.ReadDouble(key, value))
        return true;
    if (!stream.IsIncremental())
        value = 0.0;
    return false;
}

// Angle of the point (x, y) in turns, in [0, 1); 0 at the origin.
double AngleInTurns(double x, double y)
{
    const double r = std::sqrt(x * x + y * y);
    // Avoids 0 / 0 at the origin, where no angle exists.
    if (r == 0.0)
        return 0.0;
    // acos covers only the upper half turn, 0 to 0.5, so points below the x axis are mirrored. For
    // (0, -1), acos(0) gives 0.25, which becomes 0.75.
    double p = std::acos(x / r) / kTwoPi;
    if (!(y >= 0.0))
        p = 1.0 - p;
    return p;
}

} // namespace

// ---------------------------------------------------------------------------
// CMonoQuadFrequencyResponse

bool CMonoQuadFrequencyResponse::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool result = stream.WriteDouble("inputCoeff0", inputCoeff0);
    // The call stands before "&& result", so the remaining values are still written after one has
    // failed.
    result = stream.WriteDouble("inputCoeff1", inputCoeff1) && result;
    result = stream.WriteDouble("outputCoeff1", outputCoeff1) && result;
    result = stream.WriteDouble("invSampleRate", invSampleRate) && result;
    return result;
}

bool CMonoQuadFrequencyResponse::DeSerialize(const Serialization::IReadDataStream& stream)
{
    bool result = ReadValue(stream, "inputCoeff0", inputCoeff0);
    result = ReadValue(stream, "inputCoeff1", inputCoeff1) && result;
    result = ReadValue(stream, "outputCoeff1", outputCoeff1) && result;
    result = ReadValue(stream, "invSampleRate", invSampleRate) && result;
    // ReadValue also answers false for a key that an incremental stream leaves out, so such a
    // stream always counts as read.
    return result || stream.IsIncremental();
}

// ---------------------------------------------------------------------------
// CMonoQuadGain

const char* CMonoQuadGain::GetTypeId() const
{
    return Runtime::TTypeInfo<CMonoQuadGain>::TypeId();
}

double CMonoQuadGain::Evaluate(double x) const
{
    // Frequency as a fraction of the sample rate: at 48000 Hz, x = 12000 gives 0.25 and w = pi /
    // 2, while x = 30000 gives 0.625 and is held at pi.
    const double t = invSampleRate * x;
    // Above the Nyquist frequency the response is held at its Nyquist value.
    const double w = t > 0.5 ? kPi : kTwoPi * t;
    const double sinW = std::sin(w);
    const double cosW = std::cos(w);
    const double nSin = inputCoeff1 * sinW;
    // Real part of the numerator. With both input coefficients 0.5 the numerator's magnitude is 1
    // at frequency 0 and 0 at Nyquist.
    const double nCos = inputCoeff0 + inputCoeff1 * cosW;
    const double dSin = outputCoeff1 * sinW;
    const double dCos = 1.0 - outputCoeff1 * cosW;
    return std::sqrt(nSin * nSin + nCos * nCos) / std::sqrt(dSin * dSin + dCos * dCos);
}

Math::IFunction* CMonoQuadGain::Clone() const
{
    return new CMonoQuadGain(*this);
}

// ---------------------------------------------------------------------------
// CMonoQuadPhaseShift

const char* CMonoQuadPhaseShift::GetTypeId() const
{
    return Runtime::TTypeInfo<CMonoQuadPhaseShift>::TypeId();
}

double CMonoQuadPhaseShift::Evaluate(double x) const
{
    const double t = invSampleRate * x;
    // Unlike the gain, the phase is not held above Nyquist but drops to 0.
    if (t > 0.5)
        return 0.0;
    const double w = kTwoPi * t;
    const double sinW = std::sin(w);
    const double cosW = std::cos(w);
    const double p = AngleInTurns(inputCoeff0 + inputCoeff1 * cosW, inputCoeff1 * sinW);
    const double q = AngleInTurns(1.0 + outputCoeff1 * cosW, outputCoeff1 * sinW);
    // In turns, not radians, and not wrapped: angles of 0.9 and 0.1 give 0.8, not -0.2.
    return p - q;
}

Math::IFunction* CMonoQuadPhaseShift::Clone() const
{
    return new CMonoQuadPhaseShift(*this);
}

// ---------------------------------------------------------------------------
// CFilterCascadeGainResponse

bool CFilterCascadeGainResponse::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool result = stream.WriteObject("biquads", Serialization::TVectorSerializer<CBiquadsVector>(m_biquads, "filter"));
    result = stream.WriteBool("useOddStage", m_useOddStage) && result;
    result = stream.WriteObject("oddFilter", m_oddStage) && result;
    return result;
}

const char* CFilterCascadeGainResponse::GetTypeId() const
{
    return Runtime::TTypeInfo<CFilterCascadeGainResponse>::TypeId();
}

double CFilterCascadeGainResponse::Evaluate(double x) const
{
    // Gains of stages in series multiply, so 1.0 is the neutral start and also the answer for an
    // empty chain without the odd stage.
    double result = m_useOddStage ? m_oddStage.Evaluate(x) : 1.0;
    const int count = m_biquads.GetSize();
    for (int i = 0; i < count; ++i)
        result *= m_biquads[i].Evaluate(x);
    return result;
}

Math::IFunction* CFilterCascadeGainResponse::Clone() const
{
    return new CFilterCascadeGainResponse(*this);
}

bool CFilterCascadeGainResponse::DeSerialize(const Serialization::IReadDataStream& stream)
{
    // The list reader checks the stored count before it sizes the list: a
    // negative count, or one above the items really stored, fails the read
    // and leaves the list as it was.
    Serialization::TDynamicVectorDeSerializer<CBiquadsVector> biquads(m_biquads, "filter");
    const bool hasBiquads = stream.ReadObject("biquads", biquads);

    bool hasFlag = stream.ReadBool("useOddStage", m_useOddStage);
    // The flag follows the same rule as ReadValue: it is cleared only when a full read lacks it.
    if (!hasFlag && !stream.IsIncremental())
        m_useOddStage = false;

    const bool hasOddStage = stream.ReadObject("oddFilter", m_oddStage);
    return (hasBiquads && hasFlag && hasOddStage) || stream.IsIncremental();
}

void CFilterCascadeGainResponse::SetSampleRate(double rate)
{
    // A rate of 0 gives an inverse of 0 instead of a division by zero.
    m_invSampleRate = rate != 0.0 ? 1.0 / rate : 0.0;
    // Set even while m_useOddStage is false, since the stage keeps its own copy of the rate.
    m_oddStage.invSampleRate = m_invSampleRate;
    const int count = m_biquads.GetSize();
    for (int i = 0; i < count; ++i)
        m_biquads[i].invSampleRate = m_invSampleRate;
}

} // namespace Functions
} // namespace DSP
} // namespace Audio
} // namespace Tavrel

TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Audio::DSP::Functions::CMonoQuadGain, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Audio::DSP::Functions::CMonoQuadPhaseShift, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Audio::DSP::Functions::CFilterCascadeGainResponse, Tavrel::Math::IFunction)
