#include "tools/host/HostedEffect.h"

#include "effect/StereoDrevak.h"

namespace Tavrel {
namespace Tools {

Audio::DSP::IFilter* CreateHostedEffect() { return new PluginsFilters::CStereoDrevak(); }

} // namespace Tools
} // namespace Tavrel
