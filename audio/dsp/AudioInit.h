#pragma once

// The audio initialisation record: what a processing object learns about the
// audio around it before it runs. The plug-in core hands it to custom-property
// values that host processing of their own (audio/plugin/HostedValues.h).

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

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
