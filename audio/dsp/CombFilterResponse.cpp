#include "audio/dsp/CombFilterResponse.h"

#include <cmath>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Functions {

namespace {

const double kTwoPi = 6.283185307179586;

const TResponseValue<CCombFilterFrequencyResponse> kValues[] = {
    {"dry", &CCombFilterFrequencyResponse::dry, 1.0},
    {"wet", &CCombFilterFrequencyResponse::wet, 0.0},
    {"delay", &CCombFilterFrequencyResponse::delay, 0.0},
    {"invSampleRate", &CCombFilterFrequencyResponse::invSampleRate, 0.0},
};

} // namespace

bool CCombFilterFrequencyResponse::Serialize(Serialization::IWriteDataStream& stream) const
{
    return WriteResponseValues(stream, *this, kValues);
}

bool CCombFilterFrequencyResponse::DeSerialize(const Serialization::IReadDataStream& stream)
{
    return ReadResponseValues(stream, *this, kValues);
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

} // namespace Functions
} // namespace DSP
} // namespace Audio
} // namespace Tavrel

TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Audio::DSP::Functions::CCombFilterGain, Tavrel::Math::IFunction)
