/*
 * Moves a plug-in's state between the live plug-in, the holder and a stream, and converts module
 * paths to and from their saved form. KeepState takes the state out of the plug-in,
 * WriteSavedState writes it from whichever of the two is held, ReadSavedState reads it back into
 * the same place, and InstallAdapter hands a kept state to a new plug-in. A plug-in or holder must
 * be in place before ReadSavedState, which otherwise reads no state object. ReadModulePath does
 * not check the folders, so a caller asks IsModulePathAllowed separately.
 */
#include "audio/host/FormatPluginPropertyValue.h"

#include "foundation/system/FilePath.h"

#include <cstring>

namespace Tavrel {
namespace Audio {
namespace PluginHost {

namespace {

std::string Taken(char* text)
{
    // The text is a new[] array owned here, hence delete[] after the copy; null gives an empty
    // string.
    std::string copy(text != nullptr ? text : "");
    delete[] text;
    return copy;
}

std::string Normalized(const char* path)
{
    System::CFilePath normalized(path != nullptr ? path : "");
    normalized.Normalize();
    return normalized.GetString();
}

// Whether `path` lies inside `folder` (both normalised), with letter case,
// at a component boundary.
bool IsInside(const std::string& path, std::string folder)
{
    // "/a/VST/" is compared as "/a/VST", while the root "/" stays as it is.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0)
        return false;
    // The root already ends in the separator, so the character after it starts a component and
    // cannot be tested for "/".
    return folder == "/" || path[folder.size()] == '/';
}

bool EndsWithSharedObject(const char* path)
{
    const std::size_t length = path != nullptr ? std::strlen(path) : 0;
    // A length above 3 keeps path[length - 4] in range; "/a/.so" has no name before the dot and
    // does not count.
    return length > 3 && std::strcmp(path + length - 3, ".so") == 0 && path[length - 4] != '/';
}

} // namespace

// With the folder "/a/VST", "/a/VST/sub/x.vst3" is saved as "sub/x" and "/a/VST/sub/x.so" as
// "sub/x.so".
std::string SavedModulePath(const char* path, const char* folder)
{
    System::CFilePath relative(path != nullptr ? path : "");
    relative.MakeRelativeTo(folder, false);
    System::CFilePath saved(Taken(relative.GetDirectory()).c_str());
    // A shared object given directly (as Linux takes VST modules) keeps its
    // ".so": it is part of the file's name, not the format's extension.
    const bool sharedObject = EndsWithSharedObject(path);
    const std::string name = sharedObject ? Taken(relative.GetFileName()) : Taken(relative.GetFileNameWithoutExtension());
    // Append inserts "/" only between a directory part and the name.
    if (saved.GetLength() > 0 && saved.GetString()[saved.GetLength() - 1] != '/')
        saved.Append(name.c_str());
    else
        saved = (std::string(saved.GetString()) + name).c_str();
    saved.ToForwardSlashes();
    return saved.GetString();
}

// Reverses SavedModulePath: "sub/x" with the folder "/a/VST" and the extension "vst3" gives
// "/a/VST/sub/x.vst3".
std::string ReadModulePath(const char* saved, const char* folder, const char* extension)
{
    System::CFilePath path(saved != nullptr ? saved : "");
    path.Normalize();
    if (!path.IsAbsolute())
        path.MakeAbsolute(folder);
    if (EndsWithSharedObject(path.GetString()))
        return path.GetString();
    return std::string(path.GetString()) + "." + (extension != nullptr ? extension : "");
}

bool IsModulePathAllowed(const std::string& path, const std::vector<std::string>& folders)
{
    const std::string normalized = Normalized(path.c_str());
    if (normalized.empty() || normalized[0] != '/')
        return false;
    // Starts after the leading "/" and tests whole components, so "/a/..b" passes this loop and
    // "/a/../b" does not. A trailing "/" yields one empty component, which ends the loop.
    std::size_t start = 1;
    while (start <= normalized.size())
    {
        std::size_t end = normalized.find('/', start);
        if (end == std::string::npos)
            end = normalized.size();
        const std::string component = normalized.substr(start, end - start);
        if (component == "." || component == "..")
            return false;
        start = end + 1;
    }
    for (const std::string& folder : folders)
        if (!folder.empty() && IsInside(normalized, Normalized(folder.c_str())))
            return true;
    return false;
}

// ---------------------------------------------------------------------------

CFormatPluginPropertyValue::CFormatPluginPropertyValue(const CFormatPluginPropertyValue& other)
    : IAudioPluginPropertyValue(), CAudioPluginPropertyValue(other), m_storedName(other.m_storedName)
{
    if (other.m_holder != nullptr)
    {
        // NewHolder is called on the other value because a virtual call on this one would not
        // reach the format class while its base is still being constructed.
        m_holder.reset(other.NewHolder());
        m_holder->Assign(*other.m_holder);
    }
}

Runtime::IDynamicObject* CFormatPluginPropertyValue::GetObject(const char* name)
{
    return const_cast<Runtime::IDynamicObject*>(static_cast<const CFormatPluginPropertyValue*>(this)->GetObject(name));
}

const Runtime::IDynamicObject* CFormatPluginPropertyValue::GetObject(const char* name) const
{
    if (name != nullptr && std::strcmp(name, GetTypeId()) == 0)
        return static_cast<const Runtime::IDynamicObject*>(this);
    return CAudioPluginPropertyValue::GetObject(name);
}

bool CFormatPluginPropertyValue::IsEqual(const DataModel::Objects::IDynamicPropertyValue& other) const
{
    if (!IsSharedPartEqual(other))
        return false;
    // A value of another format does not answer to this format's class id, so the cast gives null
    // and the values differ.
    const CFormatPluginPropertyValue* value =
        dynamic_cast<const CFormatPluginPropertyValue*>(other.GetObject(GetTypeId()));
    return value != nullptr && HasSameIdentity(*value);
}

Core::CCharString CFormatPluginPropertyValue::GetPluginName() const
{
    if (Plugin::IAudioPlugin* plugin = GetPlugin())
        return Core::CCharString(plugin->GetProductInfo().GetName());
    if (m_storedName.GetLength() > 0)
        return m_storedName;
    return FallbackName();
}

bool CFormatPluginPropertyValue::WriteIOMap(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteObject("ioMap", GetIOMap());
}

bool CFormatPluginPropertyValue::WriteSavedState(Serialization::IWriteDataStream& stream,
                                                 bool& savedStateWritten) const
{
    Plugin::IAudioPlugin* plugin = GetPlugin();
    const bool saved = plugin != nullptr || (m_holder != nullptr && m_holder->GetData().GetCount() > 0);
    // The flag's result goes out separately, so the caller can tell a failed flag from a failed
    // state object.
    savedStateWritten = stream.WriteBool("savedState", saved);
    if (!saved)
        return true;
    const Core::CCharString key = StateKey();
    if (plugin != nullptr)
        return stream.WriteObject(key.GetString(), *plugin);
    return stream.WriteObject(key.GetString(), *m_holder);
}

bool CFormatPluginPropertyValue::ReadIOMap(const Serialization::IReadDataStream& stream)
{
    // Reading starts from the current map, so an incremental stream without "ioMap" leaves it as
    // it was. AssignIOMap does not initialise the plug-in again; the returned flag tells the
    // caller that the map changed.
    DSP::CProcessorIOMap map(GetIOMap());
    if (!stream.ReadObject("ioMap", map) && !stream.IsIncremental())
        map = DSP::CProcessorIOMap();
    if (!(map != GetIOMap()))
        return false;
    AssignIOMap(map);
    return true;
}

bool CFormatPluginPropertyValue::ReadSavedState(const Serialization::IReadDataStream& stream)
{
    bool saved = false;
    bool result = true;
    if (!stream.ReadBool("savedState", saved))
    {
        result = false;
        // An incremental stream may leave the flag out and still carry a state object, so reading
        // goes on; a full stream stops here with a failure.
        saved = stream.IsIncremental();
    }
    if (!saved)
        return result;
    Serialization::IDeSerialize* target = GetPlugin();
    if (target == nullptr)
        target = m_holder.get();
    if (target == nullptr)
        return result;
    const Core::CCharString key = StateKey();
    // "plugin" is tried only after the state key fails. When both fail, the object that is
    // present, the state key's first, is probed for being empty.
    if (!stream.ReadObject(key.GetString(), *target) && !stream.ReadObject("plugin", *target) &&
        !HoldsNoState(stream, stream.HasValue(key.GetString()) ? key.GetString() : "plugin"))
        result = false;
    return result;
}

bool CFormatPluginPropertyValue::HoldsNoState(const Serialization::IReadDataStream& stream, const char* key) const
{
    if (!stream.HasValue(key))
        return false;
    // The probe is a throwaway holder, so the value's own state stays untouched; the count of what
    // it took in decides, not the read's result.
    std::unique_ptr<CKeptStateRecord> probe(NewHolder());
    stream.ReadObject(key, *probe);
    return probe->GetData().GetCount() == 0;
}

void CFormatPluginPropertyValue::KeepState()
{
    std::unique_ptr<CKeptStateRecord> holder(NewHolder());
    if (Plugin::IAudioPlugin* plugin = GetPlugin())
        plugin->Serialize(holder->GetMutableData());
    // Releasing the item may delete the plug-in, so its state has to be serialised before this.
    SetPluginItem(nullptr);
    m_holder = std::move(holder);
}

void CFormatPluginPropertyValue::EnsureHolder()
{
    if (m_holder == nullptr)
        m_holder.reset(NewHolder());
}

void CFormatPluginPropertyValue::InstallAdapter(Plugin::IAudioPlugin* adapter)
{
    // Installing may initialise the plug-in with its defaults, so the kept state is applied
    // afterwards; the other order would let the defaults overwrite it. A null adapter leaves the
    // holder in place.
    InstallPlugin(adapter);
    if (adapter != nullptr && m_holder != nullptr)
    {
        adapter->DeSerialize(m_holder->GetData());
        m_holder.reset();
    }
}

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
