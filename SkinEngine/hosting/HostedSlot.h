#pragma once

// What the slot's operations read of the slot's property: its value as a
// hosted plug-in value, and the running plug-in's parameters. Each answers
// null for a missing property, an empty slot or a plug-in that is not
// running.

#include "audio/host/AudioPluginPropertyValue.h"
#include "datamodel/capture/CaptureObject.h"
#include "foundation/runtime/InterfaceObject.h"

namespace Tavrel {
namespace Audio {
namespace PluginHost {

inline IAudioPluginPropertyValue* HostedValueOf(const DataModel::ICaptureCustomProperty* property)
{
    if (property == nullptr)
        return nullptr;
    const IAudioPluginPropertyValue* value = Runtime::QueryInterface<IAudioPluginPropertyValue>(
        static_cast<const Runtime::IDynamicObject*>(&property->GetValue()));
    // The property's own value; the slot's operations read the plug-in it
    // holds, which a value hands out as the plug-in itself.
    return const_cast<IAudioPluginPropertyValue*>(value);
}

inline Plugin::IAudioPlugin* HostedPluginOf(const DataModel::ICaptureCustomProperty* property)
{
    const IAudioPluginPropertyValue* value = HostedValueOf(property);
    IPluginItem* item = value != nullptr ? value->GetPluginItem() : nullptr;
    return item != nullptr ? item->GetValue() : nullptr;
}

inline Plugin::IAudioProcessor::IParams* HostedParamsOf(const DataModel::ICaptureCustomProperty* property)
{
    Plugin::IAudioPlugin* plugin = HostedPluginOf(property);
    return plugin != nullptr ? &plugin->GetAudioProcessor().GetParams() : nullptr;
}

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
