#pragma once

// The one place that decides which effect tavrel-host renders through.

#include "audio/dsp/Filter.h"

namespace Tavrel {
namespace Tools {

// A new instance of the hosted effect, owned by the caller.
Audio::DSP::IFilter* CreateHostedEffect();

} // namespace Tools
} // namespace Tavrel
