/*
 * Keeps a hosted plug-in together with the initialisation record and channel map it runs with.
 * Setting a different record or map re-initialises the plug-in at once, while installing one does
 * so only if a rate is already known. These paths meet in InitHostedPlugin, which merges record,
 * host adapter and map into one set of settings. Plug-in and adapter sit in reference-counted
 * items that copies of a value share, so copies refer to the same plug-in. Connecting or
 * disconnecting metadata only swaps the adapter, which takes effect at the next initialisation.
 */
#include "audio/host/AudioPluginPropertyValue.h"

#include <cstring>

namespace Tavrel {
namespace Audio {
namespace PluginHost {

namespace {

// The record a new value holds: no rate yet, every channel connected.
DSP::CAudioInitConfig NewRecord()
{
    DSP::CAudioInitConfig init;
    // InstallPlugin initialises only at a rate above 0, so it leaves a plug-in put into a new
    // value uninitialised.
    init.sampleRate = 0.0;
    init.maxBlockSize = 0;
    init.inputChannels = -1;
    init.outputChannels = -1;
    init.inputBuses = 0;
    init.outputBuses = 0;
    return init;
}

bool SameRecord(const DSP::CAudioInitConfig& a, const DSP::CAudioInitConfig& b)
{
    // Rates compare as numbers, so a NaN rate never matches and is taken.
    return a.sampleRate == b.sampleRate && a.maxBlockSize == b.maxBlockSize && a.inputChannels == b.inputChannels &&
           a.outputChannels == b.outputChannels && a.inputBuses == b.inputBuses && a.outputBuses == b.outputBuses;
}

// -1 (all) stays; a count above what the plug-in has is lowered to it.
int LimitCount(int count, int available)
{
    if (count < 0)
        return count;
    // With 2 channels available, a count of 6 becomes 2 and a count of 1 stays 1.
    return count < available ? count : available;
}

bool Is(const char* name, const char* id) { return std::strcmp(name, id) == 0; }

} // namespace

CAudioPluginPropertyValue::CAudioPluginPropertyValue()
    : m_init(NewRecord()), m_plugin(nullptr), m_config(nullptr), m_ioMapObject(&m_ioMap, false)
{
}

// The map object is built on this copy's own m_ioMap, not taken from `other`, whose map may change
// or go away separately.
CAudioPluginPropertyValue::CAudioPluginPropertyValue(const CAudioPluginPropertyValue& other)
    : IAudioPluginPropertyValue(), m_init(other.m_init),
      m_plugin(other.m_plugin), m_ioMap(other.m_ioMap), m_config(other.m_config), m_ioMapObject(&m_ioMap, false)
{
    if (m_plugin != nullptr)
        m_plugin->Retain();
    if (m_config != nullptr)
        m_config->Retain();
    UpdatePluginObject();
}

CAudioPluginPropertyValue::~CAudioPluginPropertyValue()
{
    // The wrapper refers to the plug-in, so it goes before the release that may drop the last
    // reference.
    m_pluginObject.reset();
    if (m_plugin != nullptr)
        m_plugin->Release();
    if (m_config != nullptr)
        m_config->Release();
}

Runtime::IDynamicObject* CAudioPluginPropertyValue::GetObject(const char* name)
{
    // The cast to const selects the other overload; without it this method would call itself.
    return const_cast<Runtime::IDynamicObject*>(static_cast<const CAudioPluginPropertyValue*>(this)->GetObject(name));
}

const Runtime::IDynamicObject* CAudioPluginPropertyValue::GetObject(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const Runtime::IDynamicObject* self = this;
    if (Is(name, Runtime::TTypeInfo<CAudioPluginPropertyValue>::TypeId()) ||
        Is(name, Runtime::TTypeInfo<IAudioPluginPropertyValue>::TypeId()) ||
        Is(name, Runtime::TTypeInfo<DSP::IAudioInit>::TypeId()) ||
        Is(name, Runtime::TTypeInfo<Plugin::IPreferencesConnect>::TypeId()) ||
        Is(name, Runtime::TTypeInfo<Plugin::IMetadataConnect>::TypeId()))
        return self;
    if (Is(name, Runtime::TTypeInfo<Plugin::IAudioPlugin>::TypeId()))
        return m_pluginObject.get();
    // An unset map is reported as null, so callers can tell it from a map that is present.
    if (Is(name, Runtime::TTypeInfo<DSP::CProcessorIOMap>::TypeId()))
        return m_ioMap.IsSet() ? &m_ioMapObject : nullptr;
    return nullptr;
}

void CAudioPluginPropertyValue::SetIOMap(const DSP::CProcessorIOMap& map)
{
    if (!(map != m_ioMap))
        return;
    m_ioMap = map;
    InitHostedPlugin(false);
}

void CAudioPluginPropertyValue::Init(const DSP::CAudioInitConfig& init)
{
    if (SameRecord(init, m_init))
        return;
    m_init = init;
    // False because the plug-in is already installed; only InstallPlugin asks for defaults.
    InitHostedPlugin(false);
}

void CAudioPluginPropertyValue::ConnectMetadata(Runtime::INamedObjectsFactory& metadata)
{
    // Dropping the old adapter first means a factory that makes nothing leaves none connected.
    DisconnectMetadata();
    void* made = metadata.CreateObject("AudioInitConfig", Runtime::TTypeInfo<DSP::IAudioInitConfig>::TypeId());
    if (made != nullptr)
        m_config = new CAudioInitConfigItem(static_cast<DSP::IAudioInitConfig*>(made));
}

void CAudioPluginPropertyValue::DisconnectMetadata()
{
    if (m_config != nullptr)
        m_config->Release();
    // Cleared so that a repeated call or the destructor does not release the item twice.
    m_config = nullptr;
}

const DSP::IAudioInitConfig* CAudioPluginPropertyValue::GetAudioInitConfig() const
{
    return m_config != nullptr ? &m_config->GetValue() : nullptr;
}

void CAudioPluginPropertyValue::InitHostedPlugin(bool applyDefaults)
{
    Plugin::IAudioPlugin* plugin = GetPlugin();
    if (plugin == nullptr)
        return;
    Plugin::IAudioProcessor& processor = plugin->GetAudioProcessor();
    const DSP::IProcessInfo& info = processor.GetProcessInfo();

    // Adaptation works on a local record, so m_init stays as the host gave it and Init compares
    // like with like.
    DSP::CAudioInitConfig init = m_init;
    if (m_config != nullptr)
        init = m_config->GetValue().AdaptAudioInitInfo(info, m_init);
    if (m_ioMap.IsSet())
    {
        if (m_ioMap.GetInputsCount() >= 0)
            init.inputChannels = m_ioMap.GetInputsCount();
        if (m_ioMap.GetOutputsCount() >= 0)
            init.outputChannels = m_ioMap.GetOutputsCount();
    }
    // Limiting comes last so that it also covers counts from the adapter or the map: record -1,
    // map 6 and 2 available inputs give 2.
    init.inputChannels = LimitCount(init.inputChannels, info.GetInputs().GetCount());
    init.outputChannels = LimitCount(init.outputChannels, info.GetOutputs().GetCount());

    DSP::CAudioInitSettings settings;
    settings.applyDefaults = applyDefaults;
    settings.maxBlockSize = init.maxBlockSize;
    settings.variationPointsCount = 2;
    settings.ioConfigurationIndex =
        info.FindBestIOConfiguration(init.inputChannels, init.outputChannels, init.inputBuses, init.outputBuses);
    settings.inputsCount = init.inputChannels;
    settings.outputsCount = init.outputChannels;
    processor.Init(init.sampleRate, settings);
}

// Compares plug-in identity and map only; differing records or adapters do not make values
// unequal.
bool CAudioPluginPropertyValue::IsSharedPartEqual(const DataModel::Objects::IDynamicPropertyValue& other) const
{
    const CAudioPluginPropertyValue* shared = dynamic_cast<const CAudioPluginPropertyValue*>(
        other.GetObject(Runtime::TTypeInfo<CAudioPluginPropertyValue>::TypeId()));
    if (shared == nullptr)
        return false;
    return GetPlugin() == shared->GetPlugin() && m_ioMap == shared->m_ioMap;
}

void CAudioPluginPropertyValue::InstallPlugin(Plugin::IAudioPlugin* plugin)
{
    IPluginItem* item = plugin != nullptr ? new CPluginItem(plugin) : nullptr;
    SetPluginItem(item);
    if (item != nullptr)
        item->Release(); // the value's own reference stays
    if (m_init.sampleRate > 0.0)
        InitHostedPlugin(true);
}

void CAudioPluginPropertyValue::SetPluginItem(IPluginItem* item)
{
    // Retaining before the old item is released keeps it alive when both are the same item.
    if (item != nullptr)
        item->Retain();
    IPluginItem* old = m_plugin;
    m_plugin = item;
    UpdatePluginObject();
    if (old != nullptr)
        old->Release();
}

void CAudioPluginPropertyValue::UpdatePluginObject()
{
    Plugin::IAudioPlugin* plugin = GetPlugin();
    if (plugin == nullptr)
        m_pluginObject.reset();
    else
        m_pluginObject.reset(new Runtime::TInterfaceObject<Plugin::IAudioPlugin>(plugin, false));
}

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
