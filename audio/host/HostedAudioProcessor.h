#pragma once

// What the processors of the three plug-in formats keep alike: the limits
// of a block, the process description they fill from the plug-in, its
// parameters' adapter, and the calls that have nothing to do for a hosted
// plug-in. Each format's processor derives from it and keeps the rest.

#include "audio/dsp/ProcessInfo.h"
#include "audio/dsp/AudioProcessor.h"

#include <utility>

namespace Tavrel {
namespace Audio {
namespace PluginHost {

template <class TParams>
class THostedAudioProcessor : public virtual Plugin::IAudioProcessor
{
public:
    // The most MIDI events a block hands the plug-in, and the most of the
    // plug-in's own events kept between blocks.
    static constexpr int kMaxMIDIEvents = 2048;
    // The block size announced when the caller announces none, and the
    // longest slice of such a caller's blocks.
    static constexpr int kDefaultBlockSize = 1024;

    const DSP::IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    // A hosted plug-in is active from Init on.
    void Activate() override {}
    IParams& GetParams() override { return m_params; }
    const IParams& GetParams() const override { return m_params; }
    TParams& GetParamsAdapter() { return m_params; }

protected:
    // The arguments make the parameters' adapter.
    template <class... TArgs>
    explicit THostedAudioProcessor(TArgs&&... args) : m_params(std::forward<TArgs>(args)...)
    {
    }

    TParams m_params;
    DSP::CProcessInfo m_processInfo;
};

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
