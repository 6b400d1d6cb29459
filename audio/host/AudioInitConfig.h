#pragma once

// What a host that embeds the system may supply to adapt the initialisation
// of hosted plug-ins: given a hosted plug-in's capabilities and the record
// the plug-in core hands over, the record to initialise the plug-in with.
// The system has no implementation of its own; a host offers one under the
// name "AudioInitConfig" in its metadata (CAudioPluginPropertyValue).

#include "audio/dsp/AudioInit.h"
#include "audio/dsp/ProcessInfo.h"
#include "foundation/runtime/SharedTypeInfo.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

class IAudioInitConfig
{
public:
    virtual CAudioInitConfig AdaptAudioInitInfo(const IProcessInfo& processInfo,
                                                const CAudioInitConfig& init) const = 0;
    virtual ~IAudioInitConfig() = default;
};

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
