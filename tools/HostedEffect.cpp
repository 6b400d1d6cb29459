/*
 * Ties the host tools to one effect class, named both where it is created and where its count is
 * read.
 */
#include "tools/host/HostedEffect.h"

#include "effect/StereoDrevak.h"
#include "tools/host/ReplacedSamples.h"

namespace Tavrel {
namespace Tools {

// The caller owns the returned object.
Audio::DSP::IFilter* CreateHostedEffect() { return new PluginsFilters::CStereoDrevak(); }

std::int64_t CountHostedEffectReplacedSamples(Audio::DSP::IFilter& effect)
{
    return ReadReplacedSampleCount<PluginsFilters::CStereoDrevak>(effect);
}

} // namespace Tools
} // namespace Tavrel
