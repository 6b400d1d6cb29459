/*
 * Supplies the VST3 side of a plug-in property value: the type name, the holder for an unloaded
 * state, the adapter, the folders a module may come from and the saved form of the class id. The
 * base template calls these steps; nothing here keeps data beyond the id it already holds.
 */
#include "audio/host/vst3/VST3PluginPropertyValue.h"

#include "audio/host/PluginFolders.h"
#include "audio/host/vst3/VST3Module.h"
#include "foundation/runtime/ObjectsFactory.h"

#include <cstring>

namespace Tavrel {
namespace Audio {
namespace VST3Host {

const char* CVST3PluginPropertyValue::GetTypeId() const
{
    return Runtime::TTypeInfo<CVST3PluginPropertyValue>::TypeId();
}

PluginHost::CKeptStateRecord* CVST3PluginPropertyValue::NewHolder() const { return new CVST3StateData; }

Core::CCharString CVST3PluginPropertyValue::StateKey() const
{
    return Core::CCharString(("plugin" + m_id.toString()).c_str());
}

Plugin::IAudioPlugin* CVST3PluginPropertyValue::CreateAdapter(const char* path, const Steinberg::FUID& id) const
{
    return CreateVST3PluginAdapter(path, id);
}

std::string CVST3PluginPropertyValue::PluginsFolder() const { return GetVST3DefaultFolder(); }

std::vector<std::string> CVST3PluginPropertyValue::AllowedFolders() const
{
    std::vector<std::string> folders = {PluginsFolder()};
    // The default folder stays first in the list; a folder that is also among the Linux ones would
    // be listed twice.
    for (const std::string& folder : PluginHost::GetLinuxVST3Folders())
        folders.push_back(folder);
    return folders;
}

const char* CVST3PluginPropertyValue::Extension() const { return GetVST3FileExtension(); }

bool CVST3PluginPropertyValue::WriteId(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteString("pluginID", m_id.toString().c_str());
}

bool CVST3PluginPropertyValue::ReadId(const Serialization::IReadDataStream& stream, Steinberg::FUID& id) const
{
    char* text = nullptr;
    // ReadString hands over an array that this method must release, and does so on both outcomes
    // of the check below.
    if (!stream.ReadString("pluginID", text))
        return false;
    // The length is tested first, so a text of 31 or 33 characters is refused before fromString
    // sees it.
    const bool usable = std::strlen(text) == 32 && id.fromString(text);
    delete[] text;
    return usable;
}

} // namespace VST3Host
} // namespace Audio
} // namespace Tavrel

// Registered under two interfaces, so the same class can be created as a general dynamic value or
// as an audio plug-in value.
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Audio::VST3Host::CVST3PluginPropertyValue,
                               Tavrel::DataModel::Objects::IDynamicPropertyValue)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Audio::VST3Host::CVST3PluginPropertyValue,
                               Tavrel::Audio::PluginHost::IAudioPluginPropertyValue)
