#pragma once

// The custom-property value that holds a hosted VST3 plug-in: its identity
// is the module path and the audio class id (saved as 32 hexadecimal
// digits, read back only from exactly 32). Saved paths are relative to the
// VST3 folder (<Library>/Audio/Plug-Ins/VST3) and read back only inside it.
// The state object is "plugin" followed by the class id's text.

#include "audio/host/ModulePluginPropertyValue.h"
#include "platform/vst3/VST3Base.h"

namespace Tavrel {
namespace Audio {
namespace VST3Host {

class CVST3PluginPropertyValue : public PluginHost::TModulePluginPropertyValue<Steinberg::FUID>
{
public:
    CVST3PluginPropertyValue() = default;
    CVST3PluginPropertyValue(const CVST3PluginPropertyValue& other) = default;
    ~CVST3PluginPropertyValue() override = default;

    DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CVST3PluginPropertyValue(*this); }
    const char* GetTypeId() const override;

protected:
    PluginHost::CKeptStateRecord* NewHolder() const override;
    Core::CCharString StateKey() const override;
    Plugin::IAudioPlugin* CreateAdapter(const char* path, const Steinberg::FUID& id) const override;
    std::string PluginsFolder() const override;
    // The default folder and the Linux VST3 folders (audio/host/PluginFolders.h).
    std::vector<std::string> AllowedFolders() const override;
    const char* Extension() const override;
    const char* FormatType() const override { return "vst3"; }
    bool WriteId(Serialization::IWriteDataStream& stream) const override;
    bool ReadId(const Serialization::IReadDataStream& stream, Steinberg::FUID& id) const override;
    bool IdRequired() const override { return true; }
};

} // namespace VST3Host
} // namespace Audio
} // namespace Tavrel

TAVREL_TYPE_INFO(Tavrel::Audio::VST3Host::CVST3PluginPropertyValue, "CVST3PluginPropertyValue",
                 "{F3E2022D-A285-4F68-9D9A-9BD01C3C1479}")
