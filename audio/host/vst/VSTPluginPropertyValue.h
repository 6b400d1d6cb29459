#pragma once

// The custom-property value that holds a hosted VST plug-in: its identity
// is the module path and the plug-in's unique id (a shell module's member
// is chosen by it; a loaded plug-in's own id replaces the one asked for).
// Saved paths are relative to the VST folder: the user's folder preference
// ("vst_plugins_path", else "vst_plugins_path_x86") when the preferences
// give one, else <Library>/Audio/Plug-ins/VST; they are read back only
// inside that folder, the default one or the Linux VST folders
// (audio/host/PluginFolders.h). The state object is "plugin"
// followed by the unique id in decimal, read as unsigned.
//
// The folder preference is read under the value's own lock; the preference
// object is a thread-safe proxy of the preferences, shared by copies.

#include "audio/host/ModulePluginPropertyValue.h"
#include "datamodel/capture/CaptureObject.h"
#include "foundation/system/CriticalSection.h"

#include <cstdint>
#include <memory>

namespace Tavrel {
namespace Audio {
namespace VSTHost {

class CVSTPluginPropertyValue : public PluginHost::TModulePluginPropertyValue<std::int32_t>
{
public:
    CVSTPluginPropertyValue() = default;
    CVSTPluginPropertyValue(const CVSTPluginPropertyValue& other);
    ~CVSTPluginPropertyValue() override = default;

    DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CVSTPluginPropertyValue(*this); }
    const char* GetTypeId() const override;
    void ConnectPreferences(Runtime::INamedObjectsFactory& preferences) override;
    void DisconnectPreferences() override;

    // The folder preference's value, else the default folder; normalised.
    Core::CCharString GetPluginsFolder() const;

protected:
    PluginHost::CKeptStateRecord* NewHolder() const override;
    Core::CCharString StateKey() const override;
    Plugin::IAudioPlugin* CreateAdapter(const char* path, const std::int32_t& id) const override;
    std::int32_t AdapterId(Plugin::IAudioPlugin& adapter, const std::int32_t& requested) const override;
    std::string PluginsFolder() const override { return GetPluginsFolder().GetString(); }
    std::vector<std::string> AllowedFolders() const override;
    const char* Extension() const override;
    const char* FormatType() const override { return "vst"; }
    bool WriteId(Serialization::IWriteDataStream& stream) const override;
    bool ReadId(const Serialization::IReadDataStream& stream, std::int32_t& id) const override;
    bool IdRequired() const override { return false; }

private:
    std::shared_ptr<DataModel::ICaptureString> m_folderPreference;
    mutable System::CCriticalSection m_lock;
};

} // namespace VSTHost
} // namespace Audio
} // namespace Tavrel

TAVREL_TYPE_INFO(Tavrel::Audio::VSTHost::CVSTPluginPropertyValue, "CVSTPluginPropertyValue",
                 "{37B3E375-2258-4189-8507-350088B68F4C}")
