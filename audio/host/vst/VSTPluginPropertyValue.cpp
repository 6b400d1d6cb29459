/*
 * Fills in the VST-specific steps of the module plug-in value: the folder its paths are relative
 * to, the creation and identity of the adapter, and the reading and writing of the id. The folder
 * comes from a preference object that ConnectPreferences obtains and DisconnectPreferences drops.
 * GetPluginsFolder reads it under m_lock, and AllowedFolders builds on that result.
 */
#include "audio/host/vst/VSTPluginPropertyValue.h"

#include "audio/host/PluginFolders.h"
#include "audio/host/vst/VSTModule.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "foundation/system/FilePath.h"

#include <cstdio>
#include <cstring>

namespace Tavrel {
namespace Audio {
namespace VSTHost {

// The lock itself is not copied: the new value gets its own, and other's lock is held while the
// shared pointer is read, since a connect or disconnect there may replace it.
CVSTPluginPropertyValue::CVSTPluginPropertyValue(const CVSTPluginPropertyValue& other)
    : IAudioPluginPropertyValue(), TModulePluginPropertyValue<std::int32_t>(other)
{
    Core::CAutoLock lock(other.m_lock);
    m_folderPreference = other.m_folderPreference;
}

const char* CVSTPluginPropertyValue::GetTypeId() const { return Runtime::TTypeInfo<CVSTPluginPropertyValue>::TypeId(); }

void CVSTPluginPropertyValue::ConnectPreferences(Runtime::INamedObjectsFactory& preferences)
{
    Core::CAutoLock lock(m_lock);
    // A preference already connected is kept; a new one is taken only after DisconnectPreferences.
    if (m_folderPreference != nullptr)
        return;
    const char* interfaceId = Runtime::TTypeInfo<DataModel::ICaptureString>::TypeId();
    void* made = preferences.CreateObject("vst_plugins_path", interfaceId);
    if (made == nullptr)
        made = preferences.CreateObject("vst_plugins_path_x86", interfaceId);
    if (made != nullptr)
        m_folderPreference.reset(static_cast<DataModel::ICaptureString*>(made));
}

void CVSTPluginPropertyValue::DisconnectPreferences()
{
    Core::CAutoLock lock(m_lock);
    m_folderPreference.reset();
}

Core::CCharString CVSTPluginPropertyValue::GetPluginsFolder() const
{
    System::CFilePath folder;
    {
        Core::CAutoLock lock(m_lock);
        const char* preference = m_folderPreference != nullptr ? m_folderPreference->GetValue() : nullptr;
        // An empty preference counts as none. The text is copied into folder before the lock is
        // released, so a disconnect cannot drop the preference object while its value is read.
        folder = preference != nullptr && *preference != 0 ? preference : GetDefaultVSTFolder().c_str();
    }
    folder.Normalize();
    return Core::CCharString(folder.GetString());
}

std::vector<std::string> CVSTPluginPropertyValue::AllowedFolders() const
{
    std::vector<std::string> folders = {GetPluginsFolder().GetString(), GetDefaultVSTFolder()};
    for (const std::string& folder : PluginHost::GetLinuxVSTFolders())
        folders.push_back(folder);
    return folders;
}

PluginHost::CKeptStateRecord* CVSTPluginPropertyValue::NewHolder() const { return new CVSTStateData; }

Core::CCharString CVSTPluginPropertyValue::StateKey() const
{
    char key[32];
    // The cast to unsigned keeps a minus sign out of the key: id -1 gives "plugin4294967295", 16
    // characters, well within the buffer.
    std::snprintf(key, sizeof(key), "plugin%u", static_cast<unsigned>(static_cast<std::uint32_t>(m_id)));
    return Core::CCharString(key);
}

Plugin::IAudioPlugin* CVSTPluginPropertyValue::CreateAdapter(const char* path, const std::int32_t& id) const
{
    return CreateVSTPlugin(path, id);
}

std::int32_t CVSTPluginPropertyValue::AdapterId(Plugin::IAudioPlugin& adapter, const std::int32_t& requested) const
{
    // IAudioPlugin is a virtual base of the adapter, so only dynamic_cast can go down to it;
    // another kind of adapter keeps the requested id.
    const CVSTPluginAdapter* vst = dynamic_cast<const CVSTPluginAdapter*>(&adapter);
    return vst != nullptr ? vst->GetUniqueID() : requested;
}

const char* CVSTPluginPropertyValue::Extension() const { return GetVSTExtension(); }

bool CVSTPluginPropertyValue::WriteId(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteInt32("pluginID", m_id);
}

bool CVSTPluginPropertyValue::ReadId(const Serialization::IReadDataStream& stream, std::int32_t& id) const
{
    return stream.ReadInt32("pluginID", id);
}

} // namespace VSTHost
} // namespace Audio
} // namespace Tavrel

TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Audio::VSTHost::CVSTPluginPropertyValue,
                               Tavrel::DataModel::Objects::IDynamicPropertyValue)
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Audio::VSTHost::CVSTPluginPropertyValue,
                               Tavrel::Audio::PluginHost::IAudioPluginPropertyValue)
