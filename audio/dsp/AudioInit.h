#pragma once

// What a processing object learns about the audio around it before it runs:
// the audio initialisation record, and the two interfaces through which
// objects that are not filters themselves (custom-property values such as a
// hosted plug-in) take it. Such a value answers its GetObject with the
// interface's type id ("ISampleRate", "IAudioInit" in SharedTypeInfo.h).

#include "foundation/runtime/SharedTypeInfo.h"

#include <cstdint>

namespace Tavrel {
namespace Audio {
namespace DSP {

struct CAudioInitConfig
{
    double sampleRate = 0.0; // Hz
    std::int32_t maxBlockSize = 0;
    std::int32_t inputChannels = 0;  // connected input channels
    std::int32_t outputChannels = 0; // connected output channels
    std::int32_t inputBuses = 0;
    std::int32_t outputBuses = 0;
};

class ISampleRate
{
public:
    virtual void SetSampleRate(double sampleRate) = 0;
    virtual double GetSampleRate() const = 0;
    virtual ~ISampleRate() = default;
};

class IAudioInit
{
public:
    virtual void Init(const CAudioInitConfig& config) = 0;
    virtual ~IAudioInit() = default;
};

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
