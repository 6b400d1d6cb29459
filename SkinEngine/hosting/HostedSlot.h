#pragma once

// What the slot's operations share: the plug-in a slot's value holds and
// its parameters (each null for no value or a plug-in that is not
// running), a copy of the mapping table to change, and a value set inside
// its object's edit gesture.

#include "audio/host/AudioPluginPropertyValue.h"
#include "audio/host/HostTables.h"

namespace Tavrel {
namespace Audio {
namespace PluginHost {

// The plug-in a slot's value holds, and its parameters.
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
