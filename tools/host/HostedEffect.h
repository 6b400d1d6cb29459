#pragma once

// The one place that decides which effect tavrel-host renders through.

#include "audio/dsp/Filter.h"

#include <cstdint>

namespace Tavrel {
namespace Tools {

// A new instance of the hosted effect, owned by the caller.
Audio::DSP::IFilter* CreateHostedEffect();

// How many non-finite input samples the hosted effect replaced since its
// Init; -1 when it keeps no count.
std::int64_t CountHostedEffectReplacedSamples(Audio::DSP::IFilter& effect);

} // namespace Tools
} // namespace Tavrel
