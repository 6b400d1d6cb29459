#pragma once

// The audio face of a plug-in, shared by the system's own plug-in core and
// every hosted plug-in: its configurations, its processing, its bypass and
// its parameters. Hosts and the processor I/O map reach every processor
// through it alike.

#include "audio/dsp/Filter.h"
#include "audio/dsp/IOConfiguration.h"
#include "audio/dsp/ProcessInfo.h"
#include "datamodel/capture/CaptureObject.h"
#include "datamodel/objects/ParamInfo.h"
#include "foundation/containers/Containers.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

class IAudioProcessor
{
public:
    typedef Containers::IVector<DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>> IParams;

    // The processor's supported configurations, the main one being the info
    // itself.
    virtual const DSP::IProcessInfo& GetProcessInfo() const = 0;
    // The current configuration: its input and output lists give the
    // processor's channel counts.
    virtual const DSP::IIOConfiguration& GetIOConfiguration() const = 0;
    // Samples; -1 = endless.
    virtual int GetTailSize() const = 0;
    virtual int GetLatency() const = 0;
    virtual void Init(double sampleRate, const DSP::CAudioInitSettings& settings) = 0;
    // Applies the stored configuration again.
    virtual void Reinit() = 0;
    virtual void Process(const DSP::CProcessingBlock& block) = 0;
    // Bracket periods of processing.
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    virtual void SetBypass(bool bypass) = 0;
    virtual bool IsBypassed() const = 0;
    // Every parameter in index order (inputs, then outputs).
    virtual IParams& GetParams() = 0;
    virtual const IParams& GetParams() const = 0;
    // Sets parameter `index` (clamped to its range); other indices do
    // nothing.
    virtual void SetParamValue(int index, double value) = 0;
    virtual ~IAudioProcessor() = default;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
