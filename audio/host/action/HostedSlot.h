#pragma once

// What the slot's operations share: the slot's property read as a hosted
// plug-in value, its plug-in and that plug-in's parameters (each null for a
// missing property, an empty slot or a plug-in that is not running), a copy
// of the mapping table to change, and a value set inside its object's edit
// gesture.

#include "audio/host/AudioPluginPropertyValue.h"
#include "audio/host/HostTables.h"
#include "datamodel/capture/CaptureObject.h"
#include "foundation/runtime/InterfaceObject.h"

namespace Tavrel {
namespace Audio {
namespace PluginHost {

// The slot's value as a hosted plug-in value.
inline const IAudioPluginPropertyValue* HostedValueOf(const DataModel::ICaptureCustomProperty* property)
{
    if (property == nullptr)
        return nullptr;
    return Runtime::QueryInterface<IAudioPluginPropertyValue>(
        static_cast<const Runtime::IDynamicObject*>(&property->GetValue()));
}

// The plug-in a hosted value holds, and its parameters; the same for the
// slot's property.
inline Plugin::IAudioPlugin* HostedPluginOf(const IAudioPluginPropertyValue* value)
{
    IPluginItem* item = value != nullptr ? value->GetPluginItem() : nullptr;
    return item != nullptr ? item->GetValue() : nullptr;
}

inline Plugin::IAudioProcessor::IParams* HostedParamsOf(const IAudioPluginPropertyValue* value)
{
    Plugin::IAudioPlugin* plugin = HostedPluginOf(value);
    return plugin != nullptr ? &plugin->GetAudioProcessor().GetParams() : nullptr;
}

inline Plugin::IAudioPlugin* HostedPluginOf(const DataModel::ICaptureCustomProperty* property)
{
    return HostedPluginOf(HostedValueOf(property));
}

inline Plugin::IAudioProcessor::IParams* HostedParamsOf(const DataModel::ICaptureCustomProperty* property)
{
    return HostedParamsOf(HostedValueOf(property));
}

// A new table with the current entries (none without a table).
inline CParamsMappingTable CopyOfTable(const CParamsMappingTable* current)
{
    CParamsMappingTable copy(0);
    if (current != nullptr)
        copy.GetEntries() = current->GetEntries();
    return copy;
}

template <class Object, class Value>
void SetInGesture(Object& object, const Value& value)
{
    object.BeginCapture();
    object.SetValue(value);
    object.EndCapture();
}

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
