#include "audio/dsp/CombFilterResponse.h"

#include <cmath>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Functions {

namespace {

const double kTwoPi = 6.283185307179586;

bool ReadValue(const Serialization::IReadDataStream& stream, const char* key, double& value, double defaultValue)
{
    if (stream.ReadDouble(key, value))
        return true;
    if (!stream.IsIncremental())
        value = defaultValue;
    return false;
}

} // namespace

bool CCombFilterFrequencyResponse::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool result = stream.WriteDouble("dry", dry);
    result = stream.WriteDouble("wet", wet) && result;
    result = stream.WriteDouble("delay", delay) && result;
    result = stream.WriteDouble("invSampleRate", invSampleRate) && result;
    return result;
}

bool CCombFilterFrequencyResponse::DeSerialize(const Serialization::IReadDataStream& stream)
{
    bool result = ReadValue(stream, "dry", dry, 1.0);
    result = ReadValue(stream, "wet", wet, 0.0) && result;
    result = ReadValue(stream, "delay", delay, 0.0) && result;
    result = ReadValue(stream, "invSampleRate", invSampleRate, 0.0) && result;
    return result;
}

const char* CCombFilterGain::GetTypeId() const
{
    return Runtime::TTypeInfo<CCombFilterGain>::TypeId();
}

double CCombFilterGain::Evaluate(double x) const
{
    const double theta = ((x * kTwoPi) * invSampleRate) * delay;
    // sqrt(dry^2 + wet^2 + 2 dry wet cos theta); rounding may take an exact
    // notch a hair below zero, which must not turn into NaN.
    const double squared = ((2.0 * dry * std::cos(theta)) + wet) * wet + dry * dry;
    return squared > 0.0 ? std::sqrt(squared) : 0.0;
}

Math::IFunction* CCombFilterGain::Clone() const
{
    return new CCombFilterGain(*this);
}

} // namespace Functions
} // namespace DSP
} // namespace Audio
} // namespace Tavrel

TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Audio::DSP::Functions::CCombFilterGain, Tavrel::Math::IFunction)
