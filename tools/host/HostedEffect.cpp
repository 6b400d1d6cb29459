/*
 * Builds the effect that renders go through and reads its replaced-sample count through a
 * dynamic_cast, so a filter not derived from CDrevak gives -1.
 */
#include "tools/host/HostedEffect.h"

#include "effect/StereoDrevak.h"

namespace Tavrel {
namespace Tools {

Audio::DSP::IFilter* CreateHostedEffect() { return new PluginsFilters::CStereoDrevak(); }

std::int64_t CountHostedEffectReplacedSamples(Audio::DSP::IFilter& effect)
{
    const PluginsFilters::CDrevak* drevak = dynamic_cast<const PluginsFilters::CDrevak*>(&effect);
    return drevak != nullptr ? drevak->GetReplacedInputSamplesCount() : -1;
}

} // namespace Tools
} // namespace Tavrel
