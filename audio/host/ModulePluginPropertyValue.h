#pragma once

// What the property values of the formats whose plug-ins live in module
// files (VST, VST3) share: the identity {module path, id}, loading,
// relocating and installing an adapter, the fallback name (the module's
// file name), and the saved form
//   "ioMap", "type", "path", "pluginID", "savedState", the state object,
//   "pluginName"
// with the path relative to the format's plug-in folder; an empty value
// saves an empty path, and a form with an empty path and no id reads back
// as an empty value. Writing reports whether every write succeeded.
//
// A module path read from a saved form is opened only when it stays inside
// the folders the format allows (FormatPluginPropertyValue.h); otherwise
// the value keeps the path and the saved state, missing, ready to be
// relocated. Paths the user chooses (LoadPlugin, Relocate) are opened as
// given.
//
// Header only: each format's library instantiates it with its id type.

#include "audio/host/FormatPluginPropertyValue.h"
#include "foundation/system/FilePath.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace PluginHost {

template <class Id>
class TModulePluginPropertyValue : public CFormatPluginPropertyValue
{
public:
    // Loads the module's plug-in `id` and installs it; true when a plug-in
    // is held afterwards. The state of a plug-in of the same id that the
    // module cannot provide is kept.
    bool LoadPlugin(const char* path, const Id& id) { return Load(path, id, true); }

    // Loads the identified plug-in from another module; false (nothing
    // changed) when it cannot be loaded there or is another plug-in.
    bool Relocate(const char* path)
    {
        std::unique_ptr<Plugin::IAudioPlugin> adapter(CreateAdapter(path, m_id));
        if (adapter == nullptr || !RelocateAccepts(*adapter))
            return false;
        SetPlugin(adapter.release(), path, m_id);
        return true;
    }

    // Installs a loaded adapter (the value's) or none, with its path and id.
    void SetPlugin(Plugin::IAudioPlugin* adapter, const char* path, const Id& id)
    {
        if (adapter == nullptr)
        {
            EnsureHolder();
            if (Plugin::IAudioPlugin* plugin = GetPlugin())
                if (id == m_id)
                    plugin->Serialize(m_holder->GetMutableData());
        }
        m_path = path != nullptr ? path : "";
        m_id = id;
        SetPluginItem(nullptr);
        if (adapter != nullptr)
        {
            m_id = AdapterId(*adapter, id);
            m_storedName = adapter->GetProductInfo().GetName();
            InstallAdapter(adapter);
        }
    }

    const Core::CCharString& GetPath() const { return m_path; }
    const Id& GetId() const { return m_id; }

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        bool written = WriteIOMap(stream);
        written = stream.WriteString("type", FormatType()) && written;
        const std::string folder = PluginsFolder();
        written = stream.WriteString("path", SavedModulePath(m_path.GetString(), folder.c_str()).c_str()) && written;
        written = WriteId(stream) && written;
        bool savedState = true;
        written = WriteSavedState(stream, savedState) && written && savedState;
        written = stream.WriteString("pluginName", GetPluginName().GetString()) && written;
        return written;
    }

    bool DeSerialize(const Serialization::IReadDataStream& stream) override
    {
        bool mapChanged = ReadIOMap(stream);
        char* type = nullptr;
        if (stream.ReadString("type", type))
            delete[] type;

        bool result = true;
        Id id = stream.IsIncremental() ? m_id : Id();
        const bool hasId = ReadId(stream, id);
        if (!hasId && IdRequired())
            result = false;
        std::string candidate = m_path.GetString();
        char* saved = nullptr;
        const bool hasPath = stream.ReadString("path", saved);
        if (hasPath)
        {
            // An empty path names no module (an empty value saves one).
            const std::string folder = PluginsFolder();
            candidate = *saved != 0 ? ReadModulePath(saved, folder.c_str(), Extension()) : std::string();
            delete[] saved;
        }
        else
            result = false;
        bool loaded = false;
        if ((hasPath || hasId) && (candidate != m_path.GetString() || id != m_id))
        {
            if (candidate.empty() && id == Id())
            {
                // A form that names no plug-in gives an empty value.
                SetPluginItem(nullptr);
                DropHolder();
                m_path = "";
                m_id = id;
            }
            else // Saved data opens modules only inside the plug-in folders.
                Load(candidate.c_str(), id, IsModulePathAllowed(candidate, AllowedFolders()));
            loaded = true;
            mapChanged = false;
        }

        result = ReadSavedState(stream) && result;

        char* name = nullptr;
        if (stream.ReadString("pluginName", name))
        {
            m_storedName = name;
            delete[] name;
        }
        else if (!stream.IsIncremental())
            m_storedName = "";

        if (mapChanged && !loaded && GetAudioInit().sampleRate > 0.0)
            InitHostedPlugin(false);
        return result || stream.IsIncremental();
    }

protected:
    TModulePluginPropertyValue() : m_id() {}
    TModulePluginPropertyValue(const TModulePluginPropertyValue& other)
        : IAudioPluginPropertyValue(), CFormatPluginPropertyValue(other), m_path(other.m_path), m_id(other.m_id)
    {
    }

    // The same module path and id.
    bool HasSameIdentity(const CFormatPluginPropertyValue& other) const override
    {
        const TModulePluginPropertyValue* value = dynamic_cast<const TModulePluginPropertyValue*>(&other);
        return value != nullptr && std::strcmp(value->m_path.GetString(), m_path.GetString()) == 0 &&
               value->m_id == m_id;
    }

    // A new adapter of the module's plug-in (the caller's), or null.
    virtual Plugin::IAudioPlugin* CreateAdapter(const char* path, const Id& id) const = 0;
    // The id of the plug-in an adapter holds; `requested` unless the format
    // learns it from the plug-in.
    virtual Id AdapterId(Plugin::IAudioPlugin& adapter, const Id& requested) const
    {
        (void)adapter;
        return requested;
    }
    // Whether a relocated module holds the identified plug-in.
    virtual bool RelocateAccepts(Plugin::IAudioPlugin& adapter) const { return AdapterId(adapter, m_id) == m_id; }
    // The folder saved paths are relative to, and every folder saved paths
    // may name.
    virtual std::string PluginsFolder() const = 0;
    virtual std::vector<std::string> AllowedFolders() const { return {PluginsFolder()}; }
    virtual const char* Extension() const = 0;
    virtual const char* FormatType() const = 0;
    // "pluginID": writing, and reading into `id` (true when a usable one was
    // there).
    virtual bool WriteId(Serialization::IWriteDataStream& stream) const = 0;
    virtual bool ReadId(const Serialization::IReadDataStream& stream, Id& id) const = 0;
    virtual bool IdRequired() const = 0;

    Core::CCharString FallbackName() const override
    {
        System::CFilePath path(m_path.GetString());
        char* name = path.GetFileNameWithoutExtension();
        Core::CCharString result(name);
        delete[] name;
        return result;
    }

    Core::CCharString m_path;
    Id m_id;

private:
    bool Load(const char* path, const Id& id, bool open)
    {
        Plugin::IAudioPlugin* adapter = open ? CreateAdapter(path, id) : nullptr;
        const Id loaded = adapter != nullptr ? AdapterId(*adapter, id) : id;
        if (adapter != nullptr && loaded != m_id)
            DropHolder();
        if (loaded != m_id)
            m_storedName = "";
        SetPlugin(adapter, path, loaded);
        return GetPlugin() != nullptr;
    }
};

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
