/*
 * Lists the Audio Units that a component bundle declares, opens one through the Component Manager
 * and adapts it to the plug-in interface. An id such as FindBundleComponents returns goes to
 * CreateAUPluginAdapter, which looks the component up, opens it and hands the unit to an adapter;
 * processor, editor and presets then share that one unit. State goes out and in as the unit's
 * class info property, turned into bytes through Core Foundation streams, while CAUStateData
 * copies the same keys without touching a unit.
 */
#include "audio/host/au/AUPluginAdapter.h"

#include "audio/host/au/AUEditor.h"
#include "platform/corefoundation/CFData.h"
#include "platform/corefoundation/CFPropertyList.h"
#include "platform/folders/StandardFolders.h"
#include "serialization/DataStream.h"

#include <cctype>
#include <climits>
#include <cstring>

namespace Tavrel {
namespace Audio {
namespace AUHost {

using PluginHost::CBytes;

namespace {

struct CReleaser
{
    void operator()(const void* object) const
    {
        if (object != nullptr)
            CFRelease(object);
    }
};
// Holds one reference to a Core Foundation object of whatever type. It may take only what a Create
// or Copy function returned; the result of a Get function is not owned and would be released once
// too often.
typedef std::unique_ptr<const void, CReleaser> CHeld;

struct CHandleOwner
{
    void operator()(char** handle) const { DisposeHandle(handle); }
};
typedef std::unique_ptr<char*, CHandleOwner> CHandle;

// The component's name as the Component Manager gives it; false when it
// gives none.
bool ComponentName(Component component, std::string& name)
{
    CHandle nameHandle(NewHandle(4));
    CHandle infoHandle(NewHandle(4));
    if (nameHandle == nullptr || infoHandle == nullptr)
        return false;
    ComponentDescription description{};
    if (GetComponentInfo(component, &description, nameHandle.get(), infoHandle.get(), nullptr) != noErr)
        return false;
    const Size size = GetHandleSize(nameHandle.get());
    if (size < 1)
        return false;
    // The handle is dereferenced only after the call that resizes it, because resizing may move
    // the block.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(*nameHandle);
    // The text is a Pascal string, a length byte and then the characters. The length is cut to
    // what the handle holds: with 6 bytes and a length byte of 9, 5 characters are taken. An empty
    // name still returns true, so callers test for it.
    const std::size_t length = std::min<std::size_t>(bytes[0], static_cast<std::size_t>(size - 1));
    name.assign(reinterpret_cast<const char*>(bytes + 1), length);
    return true;
}

std::string TrimLeft(const std::string& text)
{
    std::size_t start = 0;
    // isspace is undefined for negative values, hence the cast for bytes above 127.
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}

std::string TrimRight(const std::string& text)
{
    std::size_t end = text.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(0, end);
}

// Searches from the first component and returns the first match or null. The Component Manager
// takes a zero field as matching anything, and the zero flags and mask leave the flags out of the
// comparison.
Component FindComponent(const AUComponentId& id)
{
    ComponentDescription description{id.type, id.subType, id.manufacturer, 0, 0};
    return FindNextComponent(nullptr, &description);
}

int CategoryOf(OSType type)
{
    switch (type)
    {
    case kAudioUnitType_Effect:
    case kAudioUnitType_MusicEffect:
        return 2;
    case kAudioUnitType_Generator:
        return 11;
    case kAudioUnitType_MIDIProcessor:
        return 12;
    case kAudioUnitType_MusicDevice:
        return 10;
    case kAudioUnitType_Panner:
        return 13;
    default:
        return 14;
    }
}

bool IsListedType(OSType type)
{
    return type == kAudioUnitType_Effect || type == kAudioUnitType_MusicEffect ||
           type == kAudioUnitType_Generator || type == kAudioUnitType_MIDIProcessor ||
           type == kAudioUnitType_MusicDevice || type == kAudioUnitType_Panner;
}

// The file name of the path without its extension.
std::string FileStem(const std::string& path)
{
    std::string name = path;
    // Trailing slashes go first, since a bundle is a folder and its path may end in one:
    // "/a/Gain.component/" gives "Gain".
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::size_t dot = name.rfind('.');
    // Only the last extension goes, so "a.b.component" gives "a.b"; a leading dot is part of the
    // name and stays.
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

// Asks the unit for its preset array; null without a unit or when the unit refuses. The caller
// owns the array and releases it, and its AUPreset entries may be read only until then.
CFArrayRef FactoryPresets(AudioUnit unit)
{
    CFArrayRef presets = nullptr;
    UInt32 size = sizeof(presets);
    if (unit == nullptr ||
        AudioUnitGetProperty(unit, kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, &presets, &size) !=
            noErr)
        return nullptr;
    return presets;
}

} // namespace

const char* GetAUFileExtension() { return "component"; }

std::string GetAUDefaultFolder()
{
    std::string library;
    if (!Platform::FindStandardFolder(Platform::kFolderUserLibrary, library))
        return std::string();
    return library + "/Audio/Plug-Ins/Components";
}

CAUComponentEntries FindBundleComponents(const char* path)
{
    CAUComponentEntries entries;
    if (path == nullptr || *path == 0)
        return entries;
    CHeld url(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path),
                                                      static_cast<CFIndex>(std::strlen(path)), false));
    CFBundleRef bundle = url != nullptr ? CFBundleCreate(nullptr, static_cast<CFURLRef>(url.get())) : nullptr;
    url.reset();
    if (bundle == nullptr)
        return entries;
    CHeld heldBundle(bundle);

    std::string bundleName;
    // A Get function, so infoName is not released here. The type is checked because the key may
    // hold something other than a string.
    CFTypeRef infoName = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleName"));
    if (infoName != nullptr && CFGetTypeID(infoName) == CFStringGetTypeID())
        bundleName = TextOf(static_cast<CFStringRef>(infoName)).GetString();
    if (bundleName.empty())
        bundleName = FileStem(path);

    const CFBundleRefNum map = CFBundleOpenBundleResourceMap(bundle);
    if (map < 0)
        return entries;
    // Count1Resources and Get1IndResource look only in the current resource file, so the bundle's
    // map must be made current before the loop.
    UseResFile(map);
    for (SInt16 i = 1; i <= Count1Resources(kComponentResourceType); ++i)
    {
        Handle resource = Get1IndResource(kComponentResourceType, i);
        if (resource == nullptr)
            continue;
        HLock(resource);
        AUComponentId id;
        // Three codes of 4 bytes need 12 bytes. With a shorter resource the id stays zero, which
        // IsListedType rejects, so no component is looked up for it.
        if (GetHandleSize(resource) >= static_cast<Size>(3 * sizeof(OSType)))
        {
            std::memcpy(&id.type, *resource, sizeof(OSType));
            std::memcpy(&id.subType, *resource + sizeof(OSType), sizeof(OSType));
            std::memcpy(&id.manufacturer, *resource + 2 * sizeof(OSType), sizeof(OSType));
        }
        Component component = IsListedType(id.type) ? FindComponent(id) : nullptr;
        if (component != nullptr)
        {
            std::string name;
            std::string shown;
            if (ComponentName(component, name) && !name.empty())
            {
                // "Vendor: Gain" is shown as "Gain". With nothing after the colon, shown stays
                // empty and the bundle's name steps in below.
                const std::size_t colon = name.find(':');
                shown = colon != std::string::npos ? TrimLeft(name.substr(colon + 1)) : name;
            }
            if (shown.empty())
                shown = bundleName;
            entries.push_back({id, Core::CCharString(shown.c_str())});
        }
        HUnlock(resource);
        ReleaseResource(resource);
    }
    CFBundleCloseBundleResourceMap(bundle, map);
    return entries;
}

CAUPluginAdapter* CreateAUPluginAdapter(const AUComponentId& id)
{
    // An all-zero id would match the first component of whatever kind, so it is refused before the
    // search.
    if (id.IsEmpty())
        return nullptr;
    Component component = FindComponent(id);
    if (component == nullptr)
        return nullptr;
    std::string text, name, vendor;
    if (ComponentName(component, text) && !text.empty())
    {
        const std::size_t colon = text.find(':');
        // "Maker : Gain" gives the vendor "Maker" and the name "Gain". A colon in first place has
        // no vendor before it, so ":Gain" stays whole as the name, where the bundle scan shows
        // "Gain".
        if (colon != std::string::npos && colon >= 1)
        {
            vendor = TrimRight(text.substr(0, colon));
            name = TrimLeft(text.substr(colon + 1));
        }
        else
            name = text;
    }
    AudioUnit unit = OpenComponent(component);
    if (unit == nullptr)
        return nullptr;
    return new CAUPluginAdapter(unit, name.c_str(), vendor.c_str(), id);
}

// ---------------------------------------------------------------------------
// Presets

const char* CAUPreset::GetName() const
{
    CFArrayRef presets = FactoryPresets(m_unit);
    if (presets != nullptr)
    {
        for (CFIndex i = 0; i < CFArrayGetCount(presets); ++i)
        {
            const AUPreset* preset = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i));
            if (preset != nullptr && preset->presetNumber == m_number)
            {
                // Taken over into m_name before the release below, since the preset and its string
                // are reached through the array.
                m_name = TextOf(preset->presetName);
                break;
            }
        }
        CFRelease(presets);
    }
    return m_name.GetString();
}

bool CAUPreset::Load()
{
    if (m_unit == nullptr)
        return false;
    const AUPreset preset{m_number, CFSTR("")};
    return AudioUnitSetProperty(m_unit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &preset,
                                sizeof(preset)) == noErr;
}

// ---------------------------------------------------------------------------
// The adapter

CAUPluginAdapter::CAUPluginAdapter(AudioUnit unit, const char* name, const char* vendor, const AUComponentId& id)
    : m_description("", "", "", "", "", 13, ""), m_unit(unit), m_id(id), m_processor(unit), m_editor(nullptr),
      m_readVersion(1)
{
    m_description.SetName(name);
    m_description.SetVendor(vendor);
    m_description.SetCategory(CategoryOf(id.type));
    if (HasAUEditor(unit))
        if (CAUEditorMaker maker = GetAUEditorMaker())
            m_editor = maker(unit);
    if (CFArrayRef presets = FactoryPresets(unit))
    {
        std::vector<CAUPreset>& list = m_programs.GetPresets();
        for (CFIndex i = 0; i < CFArrayGetCount(presets); ++i)
        {
            const AUPreset* preset = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i));
            list.emplace_back();
            list.back().Set(unit, preset != nullptr ? preset->presetNumber : 0);
        }
        CFRelease(presets);
    }
}

CAUPluginAdapter::~CAUPluginAdapter()
{
    // The editor was made over the unit, so it goes while the unit is still open. The members
    // follow in reverse order of declaration, m_programs before m_processor, so their order in the
    // class matters.
    delete m_editor;
    m_editor = nullptr;
}

bool CAUPluginAdapter::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool written = stream.WriteInt32("version", kStateVersion);
    // The write stands before && so that it is made even after an earlier one failed; written only
    // gathers the results.
    written = stream.WriteBool("bypassed", const_cast<CAUAudioProcessor&>(m_processor).IsBypassed()) && written;
    written = stream.WriteInt32("auId.type", static_cast<std::int32_t>(m_id.type)) && written;
    written = stream.WriteInt32("auId.subType", static_cast<std::int32_t>(m_id.subType)) && written;
    written = stream.WriteInt32("auId.manufacturer", static_cast<std::int32_t>(m_id.manufacturer)) && written;

    CFPropertyListRef list = nullptr;
    UInt32 size = sizeof(list);
    // The unit hands over a property list that the caller must release. A unit that gives none
    // still makes a complete record, only without "chunk", so this is no failure.
    if (AudioUnitGetProperty(m_unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &list, &size) !=
            noErr ||
        list == nullptr)
        return written;
    CHeld heldList(list);
    CHeld writeStream(CFWriteStreamCreateWithAllocatedBuffers(nullptr, nullptr));
    CFWriteStreamRef out = static_cast<CFWriteStreamRef>(writeStream.get());
    CFWriteStreamOpen(out);
    const CFIndex count = CFPropertyListWriteToStream(list, out, kCFPropertyListBinaryFormat_v1_0, nullptr);
    CFWriteStreamClose(out);
    CHeld data(CFWriteStreamCopyProperty(out, kCFStreamPropertyDataWritten));
    CFDataRef bytes = static_cast<CFDataRef>(data.get());
    // A failed write gives a count of 0 or less. The count must also lie within the bytes
    // obtained, as it sets how far WriteData reads, and within unsigned int, where the cast would
    // otherwise cut off upper bits.
    if (count <= 0 || bytes == nullptr || count > CFDataGetLength(bytes) || count > static_cast<CFIndex>(UINT_MAX))
        return false;
    return stream.WriteData("chunk", CFDataGetBytePtr(bytes), static_cast<unsigned int>(count)) && written;
}

bool CAUPluginAdapter::DeSerialize(const Serialization::IReadDataStream& stream)
{
    std::int32_t version = m_readVersion;
    // A full record without a version counts as version 1; an incremental stream that leaves it
    // out keeps the version read before.
    if (stream.ReadInt32("version", version))
        m_readVersion = version;
    else if (!stream.IsIncremental())
        m_readVersion = 1;

    bool bypassed = m_processor.IsBypassed();
    const bool readBypass = stream.ReadBool("bypassed", bypassed);
    if (readBypass)
        m_processor.SetBypass(bypassed);

    std::int32_t ids[3] = {0, 0, 0};
    const bool readType = stream.ReadInt32("auId.type", ids[0]);
    const bool readSubType = stream.ReadInt32("auId.subType", ids[1]);
    const bool readManufacturer = stream.ReadInt32("auId.manufacturer", ids[2]);
    const bool readIds = readType && readSubType && readManufacturer;
    if (readIds)
    {
        const AUComponentId saved{static_cast<OSType>(ids[0]), static_cast<OSType>(ids[1]),
                                  static_cast<OSType>(ids[2])};
        if (saved != m_id)
            return false;
    }

    void* bytes = nullptr;
    unsigned int count = 0;
    const bool readChunk = stream.ReadNewData("chunk", bytes, count);
    // The buffer from ReadNewData is freed by held, which is declared outside the block below so
    // that the bytes outlive the stream reading them in place. For the same reason the stream gets
    // kCFAllocatorNull, or the bytes would be freed twice.
    CBytes held(bytes);
    if (readChunk && count > 0 && bytes != nullptr)
    {
        CHeld readStream(CFReadStreamCreateWithBytesNoCopy(nullptr, static_cast<const UInt8*>(bytes),
                                                           static_cast<CFIndex>(count), kCFAllocatorNull));
        CFReadStreamRef in = static_cast<CFReadStreamRef>(readStream.get());
        CFReadStreamOpen(in);
        CFPropertyListFormat format = kCFPropertyListBinaryFormat_v1_0;
        CHeld list(CFPropertyListCreateFromStream(nullptr, in, 0, kCFPropertyListImmutable, &format, nullptr));
        CFReadStreamClose(in);
        readStream.reset();
        if (list != nullptr)
        {
            CFPropertyListRef value = list.get();
            // The property's value is the reference itself, so its address and the size of a
            // pointer are passed; list keeps the ownership.
            AudioUnitSetProperty(m_unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &value,
                                 sizeof(value));
        }
    }
    return (readIds && readBypass && readChunk) || stream.IsIncremental();
}

// ---------------------------------------------------------------------------
// The kept record

bool CAUStateData::DeSerialize(const Serialization::IReadDataStream& stream)
{
    using Serialization::CMemDataObject;
    using Serialization::IReadDataStream;
    // Each copy stands before && read, so a missing key does not stop the later ones from being
    // copied.
    bool read = PluginHost::CopyValue<std::int32_t>(stream, m_data, "version", &IReadDataStream::ReadInt32,
                                                    &CMemDataObject::WriteInt32);
    read = PluginHost::CopyValue<bool>(stream, m_data, "bypassed", &IReadDataStream::ReadBool,
                                       &CMemDataObject::WriteBool) &&
           read;
    for (const char* name : {"auId.type", "auId.subType", "auId.manufacturer"})
        read = PluginHost::CopyValue<std::int32_t>(stream, m_data, name, &IReadDataStream::ReadInt32,
                                                   &CMemDataObject::WriteInt32) &&
               read;
    read = PluginHost::CopyBytes(stream, m_data, "chunk") && read;
    return read || stream.IsIncremental();
}

} // namespace AUHost
} // namespace Audio
} // namespace Tavrel
