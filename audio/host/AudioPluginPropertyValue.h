#pragma once

// The custom-property value that holds a hosted plug-in: what every plug-in
// format shares. The plug-in core writes such a value into one of its input
// custom properties, saves it with its state and re-creates it from the
// saved form; the format classes (VST, VST3, Audio Unit) derive from
// CAudioPluginPropertyValue and add the plug-in's identity, its loading and
// its saved form.
//
// The value holds
//   - the loaded plug-in behind a thread-safe reference count (the plug-in
//     item): a clone shares the item, so every copy of the value drives the
//     same plug-in, and the last release deletes the plug-in;
//   - the audio initialisation record the plug-in core hands over through
//     IAudioInit (a new value holds {0.0, 0, -1, -1, 0, 0});
//   - the processor I/O map that chooses how many host channels the plug-in
//     takes and which ones;
//   - an optional object of the host's metadata ("AudioInitConfig") that
//     adapts the record to the plug-in (the configuration item).
// A change of the record or of the map initialises the held plug-in again
// (without its defaults); installing a plug-in initialises it with its
// defaults once the record carries a sample rate.
//
// GetObject answers, in this order: the format class's own class id (the
// format class's GetObject), CAudioPluginPropertyValue's class id, the
// interface ids of IAudioPluginPropertyValue, IAudioInit,
// IPreferencesConnect and IMetadataConnect (the value itself), IAudioPlugin
// (the held plug-in, none without one) and CProcessorIOMap (the map, only
// while one of its counts is explicit). Pointers that are no dynamic object
// of their own (the plug-in, the map) come wrapped as
// Runtime::TInterfaceObject; Runtime::QueryInterface unwraps either kind.
//
// No lock of its own: the item's count is atomic, and the values are set up
// and changed on the threads that configure processing and edit the slot,
// never on the audio thread (the plug-in core frees the values it held on
// its own timer).

#include "audio/dsp/AudioInit.h"
#include "audio/dsp/ProcessorIOMap.h"
#include "audio/host/AudioInitConfig.h"
#include "audio/plugin/AudioPlugin.h"
#include "audio/plugin/HostedValues.h"
#include "datamodel/objects/DynamicPropertyValue.h"
#include "foundation/core/CharString.h"
#include "foundation/core/RefCountItem.h"
#include "foundation/runtime/InterfaceObject.h"
#include "foundation/runtime/TypeInfo.h"

#include <memory>

namespace Tavrel {
namespace Audio {
namespace PluginHost {

// Owns the hosted plug-in and hands out the plug-in itself, not a read-only
// view of it: whoever holds a reference drives the plug-in.
class CPluginOwner : public Core::OwnedPtr<Plugin::IAudioPlugin>
{
public:
    explicit CPluginOwner(Plugin::IAudioPlugin* plugin) : Core::OwnedPtr<Plugin::IAudioPlugin>(plugin) {}
};

} // namespace PluginHost
} // namespace Audio

namespace Core {
template <>
struct TRefCountHolder<Audio::PluginHost::CPluginOwner>
{
    typedef Audio::Plugin::IAudioPlugin* Source;
    static Audio::Plugin::IAudioPlugin* Get(const Audio::PluginHost::CPluginOwner& holder) { return holder.Get(); }
};
} // namespace Core

namespace Audio {
namespace PluginHost {

typedef Core::IRefCountItem<Plugin::IAudioPlugin*> IPluginItem;
typedef Core::MTRefCountItem<Plugin::IAudioPlugin*, CPluginOwner> CPluginItem;
typedef Core::IRefCountItem<const DSP::IAudioInitConfig&> IAudioInitConfigItem;
typedef Core::MTRefCountItem<const DSP::IAudioInitConfig&, Core::OwnedPtr<const DSP::IAudioInitConfig>>
    CAudioInitConfigItem;

class IAudioPluginPropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue,
                                  public virtual DSP::IAudioInit,
                                  public virtual Plugin::IPreferencesConnect,
                                  public virtual Plugin::IMetadataConnect
{
public:
    // The hosted plug-in's display name.
    virtual Core::CCharString GetPluginName() const = 0;
    // The held plug-in item, null when no plug-in is loaded. Not the
    // caller's: one who keeps the plug-in beyond the call takes a reference
    // (Retain) and gives it back (Release).
    virtual IPluginItem* GetPluginItem() const = 0;
    virtual const DSP::CProcessorIOMap& GetIOMap() const = 0;
    // A different map replaces the held one and initialises the plug-in
    // again; an equal one changes nothing.
    virtual void SetIOMap(const DSP::CProcessorIOMap& map) = 0;
};

class CAudioPluginPropertyValue : public virtual IAudioPluginPropertyValue
{
public:
    ~CAudioPluginPropertyValue() override;
    CAudioPluginPropertyValue& operator=(const CAudioPluginPropertyValue&) = delete;

    Runtime::IDynamicObject* GetObject(const char* name) override;
    const Runtime::IDynamicObject* GetObject(const char* name) const override;

    IPluginItem* GetPluginItem() const override { return m_plugin; }
    const DSP::CProcessorIOMap& GetIOMap() const override { return m_ioMap; }
    void SetIOMap(const DSP::CProcessorIOMap& map) override;

    // Takes the record when any field differs and initialises the plug-in
    // again; an identical record changes nothing. Stored with or without a
    // plug-in.
    void Init(const DSP::CAudioInitConfig& init) override;
    // Replaces the configuration item by the metadata's "AudioInitConfig"
    // object, when it makes one; the plug-in is not initialised again here.
    void ConnectMetadata(Runtime::INamedObjectsFactory& metadata) override;
    void DisconnectMetadata() override;

    const DSP::CAudioInitConfig& GetAudioInit() const { return m_init; }
    // The plug-in held, or null.
    Plugin::IAudioPlugin* GetPlugin() const { return m_plugin != nullptr ? m_plugin->GetValue() : nullptr; }
    // The configuration object in force, or null.
    const DSP::IAudioInitConfig* GetAudioInitConfig() const;

    // Initialises the held plug-in's processor from the record (adapted by
    // the configuration object, with the map's explicit counts, each count
    // lowered to the plug-in's channels), in the configuration that fits
    // best; nothing without a plug-in.
    void InitHostedPlugin(bool applyDefaults);

protected:
    // Empty: no plug-in, the record {0.0, 0, -1, -1, 0, 0}, an automatic
    // map, no configuration.
    CAudioPluginPropertyValue();
    // Shares the other's plug-in and configuration items (one reference
    // more each) and copies its record and map.
    CAudioPluginPropertyValue(const CAudioPluginPropertyValue& other);

    // The shared part of IsEqual: the other value has a shared part, both
    // hold the same plug-in (or none) and their maps are equal. A value that
    // holds a freshly loaded plug-in therefore never equals another.
    bool IsSharedPartEqual(const DataModel::Objects::IDynamicPropertyValue& other) const;

    // Holds `plugin` (adopted: a new item with one reference, the old one
    // released; null holds none) and, once the record carries a sample
    // rate, initialises it with its defaults.
    void InstallPlugin(Plugin::IAudioPlugin* plugin);
    // Holds another reference to an existing item instead (null holds
    // none), without initialising it.
    void SetPluginItem(IPluginItem* item);
    // Replaces the map without initialising the plug-in.
    void AssignIOMap(const DSP::CProcessorIOMap& map) { m_ioMap = map; }

private:
    void UpdatePluginObject();

    DSP::CAudioInitConfig m_init;
    IPluginItem* m_plugin;
    DSP::CProcessorIOMap m_ioMap;
    IAudioInitConfigItem* m_config;
    // The plug-in and the map as GetObject hands them out.
    std::unique_ptr<Runtime::TInterfaceObject<Plugin::IAudioPlugin>> m_pluginObject;
    Runtime::TInterfaceObject<DSP::CProcessorIOMap> m_ioMapObject;
};

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel

TAVREL_TYPE_INFO(Tavrel::Audio::PluginHost::IAudioPluginPropertyValue, "IAudioPluginPropertyValue",
                 "{1CB9A905-C305-400d-8779-1D74B17255AB}")
TAVREL_TYPE_INFO(Tavrel::Audio::PluginHost::CAudioPluginPropertyValue, "CAudioPluginPropertyValue",
                 "{5E522DDD-C426-466f-ACBD-6CBAA35C2FE6}")
