#pragma once

// The interfaces through which the plug-in core hands its environment to a
// custom-property value that hosts something of its own (a hosted plug-in,
// say): the sample rate, the audio initialisation record, the metadata of
// the value's description and the plug-in's preferences. A value answers its
// GetObject with the interface's type id ("ISampleRate", "IAudioInit",
// "IMetadataConnect", "IPreferencesConnect" in SharedTypeInfo.h) when it
// takes what the interface offers.

#include "audio/dsp/AudioInit.h"
#include "foundation/runtime/NamedObjectsFactory.h"
#include "foundation/runtime/SharedTypeInfo.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

class ISampleRate
{
public:
    virtual void SetSampleRate(double sampleRate) = 0;
    virtual double GetSampleRate() const = 0;
    virtual ~ISampleRate() = default;
};

// A value re-initialises only when a field differs from the record it
// holds.
class IAudioInit
{
public:
    virtual void Init(const CAudioInitConfig& config) = 0;
    virtual ~IAudioInit() = default;
};

} // namespace DSP

namespace Plugin {

// A value that reads its description's metadata; the core calls the
// disconnect at shutdown.
class IMetadataConnect
{
public:
    virtual void ConnectMetadata(Runtime::INamedObjectsFactory& metadata) = 0;
    virtual void DisconnectMetadata() = 0;
    virtual ~IMetadataConnect() = default;
};

// A value that makes its own proxies of the preferences' objects while the
// factory lives (for the call only); the core calls the disconnect at
// shutdown.
class IPreferencesConnect
{
public:
    virtual void ConnectPreferences(Runtime::INamedObjectsFactory& preferences) = 0;
    virtual void DisconnectPreferences() = 0;
    virtual ~IPreferencesConnect() = default;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
