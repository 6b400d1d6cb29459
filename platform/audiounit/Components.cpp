// The Component Manager and the Resource Manager of the audio plug-in
// interface's stand-in.

#include "platform/audiounit/AudioUnitImplementation.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/bundle/Bundle.h"
#include "platform/folders/StandardFolders.h"

// Finds component bundles in a list of folders, turns their tables into records and opens
// instances from them; it also provides resizable memory handles and resource maps built from the
// same tables. FindNextComponent rescans when the folder list has changed, and a record it returns
// can be passed to OpenComponent, whose instance lives until CloseComponent. The registry and the
// resource maps are separate process-wide objects, each guarded by its own mutex, while handles
// have no lock. Resources are read in order: open a map, make it current with UseResFile, then
// count and fetch.
struct ComponentRecord
{
    ComponentDescription description{};
    std::string name;
    TavrelAudioComponentFactory factory = nullptr;
};

// One open instance, created by OpenComponent and deleted by CloseComponent. Its address is the
// handle the host holds.
struct ComponentInstanceRecord
{
    Component component = nullptr;
    // Owned by the instance. It is still null while the factory runs, so a unit call made on the
    // instance from inside the factory gets badComponentInstance.
    TavrelAudioComponentImplementation* implementation = nullptr;
};

namespace Tavrel {
namespace Platform {

TavrelAudioComponentImplementation* GetImplementation(ComponentInstance instance)
{
    // Only null is detected; the handle must not have been closed, since it is dereferenced
    // directly.
    return instance != nullptr ? instance->implementation : nullptr;
}

} // namespace Platform
} // namespace Tavrel

namespace {

// Components are never freed: a Component stays valid for the process, as
// on the platform; a bundle that is scanned again keeps its records.
struct CRegistry
{
    std::mutex lock;
    // Kept in the order added, which is also the order they are scanned in.
    std::vector<std::string> extraFolders;
    // The folder list that components was built from; ScanLocked compares against it to decide
    // whether to rebuild.
    std::vector<std::string> scannedFolders;
    // Bundles already read, by path: their records stay valid.
    std::map<std::string, std::vector<ComponentRecord*>> bundles;
    // Holds just the records of the folders last scanned, whereas bundles also keeps those of
    // folders since removed.
    std::vector<ComponentRecord*> components; // in scan order
};

CRegistry& GetRegistry()
{
    // Allocated once and never deleted, so calls made while static objects are being destroyed at
    // exit still find a live registry.
    static CRegistry* registry = new CRegistry;
    return *registry;
}

// The standard folder comes first, so its components are found before those of added folders; it
// is left out if the user library cannot be located. The caller must hold the registry lock, as
// extraFolders is read here.
std::vector<std::string> ComponentFolders(const CRegistry& registry)
{
    std::vector<std::string> folders;
    std::string library;
    if (Tavrel::Platform::FindStandardFolder(Tavrel::Platform::kFolderUserLibrary, library))
        folders.push_back(library + "/Audio/Plug-Ins/Components");
    for (const std::string& folder : registry.extraFolders)
        folders.push_back(folder);
    return folders;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The length test must come first, because the unsigned subtraction would wrap for a shorter
    // text. For "Synth.component" and ".component" the comparison starts at 15 - 10 = 5.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The bundle's table, its code loaded (and kept loaded); null without one.
const TavrelAudioComponentTable* TableOf(TavrelBundle* bundle)
{
    TavrelAudioComponentsProc proc = reinterpret_cast<TavrelAudioComponentsProc>(
        TavrelBundleGetFunctionPointerForName(bundle, kTavrelAudioComponentsSymbol));
    const TavrelAudioComponentTable* table = proc != nullptr ? proc() : nullptr;
    // A count of 0 is valid even with null entries; a positive count needs entries, since callers
    // index them without a further test.
    if (table == nullptr || table->count < 0 || (table->count > 0 && table->entries == nullptr))
        return nullptr;
    return table;
}

// Rebuilds the component list; the caller must hold the registry lock. A bundle's table function
// runs under that lock, which is not recursive, so it must not call back into functions that take
// it.
void ScanLocked(CRegistry& registry)
{
    const std::vector<std::string> folders = ComponentFolders(registry);
    // The trigger is a change in the folder list, not in the folders' contents: a bundle copied
    // into an already scanned folder is not noticed until the list differs.
    if (folders == registry.scannedFolders)
        return;
    registry.scannedFolders = folders;
    registry.components.clear();
    for (const std::string& folder : folders)
    {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(folder.c_str()))
        {
            while (dirent* entry = ::readdir(dir))
                if (EndsWith(entry->d_name, ".component"))
                    names.push_back(entry->d_name);
            ::closedir(dir);
        }
        // readdir gives no particular order; sorting makes the search order within a folder
        // repeatable.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
        {
            const std::string path = folder + "/" + name;
            auto known = registry.bundles.find(path);
            // A path is read at most once per process. Reusing its records keeps the Component
            // pointers the host already holds equal to those found later. A bundle that failed to
            // load is remembered too, with an empty list, and is not tried again.
            if (known == registry.bundles.end())
            {
                std::vector<ComponentRecord*> records;
                // The bundle's code stays loaded for the process: its
                // factories and implementations live there.
                if (TavrelBundle* bundle = TavrelBundleCreate(path.c_str()))
                {
                    if (const TavrelAudioComponentTable* table = TableOf(bundle))
                        for (int i = 0; i < table->count; ++i)
                        {
                            const TavrelAudioComponentEntry& entry = table->entries[i];
                            ComponentRecord* record = new ComponentRecord;
                            record->description = {entry.type, entry.subType, entry.manufacturer, 0, 0};
                            // A std::string cannot be built from a null pointer, so a missing name
                            // becomes an empty one.
                            record->name = entry.name != nullptr ? entry.name : "";
                            record->factory = entry.factory;
                            records.push_back(record);
                        }
                    else
                        TavrelBundleRelease(bundle);
                }
                known = registry.bundles.emplace(path, records).first;
            }
            registry.components.insert(registry.components.end(), known->second.begin(), known->second.end());
        }
    }
}

bool Matches(const ComponentDescription& wanted, const ComponentDescription& present)
{
    // Zero in a wanted field matches anything: a description with just the type set finds every
    // component of that type, and one with all three zero finds every component. The flags and
    // mask are not compared.
    return (wanted.componentType == 0 || wanted.componentType == present.componentType) &&
           (wanted.componentSubType == 0 || wanted.componentSubType == present.componentSubType) &&
           (wanted.componentManufacturer == 0 || wanted.componentManufacturer == present.componentManufacturer);
}

// Looks through all bundles ever read rather than the current list, so a component stays usable
// after its folder is removed. Only pointer values are compared, so an unknown pointer is never
// dereferenced. The caller must hold the registry lock.
bool IsKnown(CRegistry& registry, Component component)
{
    for (const auto& bundle : registry.bundles)
        if (std::find(bundle.second.begin(), bundle.second.end(), component) != bundle.second.end())
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Handles: the handle points at the block's data pointer, its first member.

struct CHandleBlock
{
    char* data;
    Size size;
};

// Valid only for handles made by NewHandle, which returns the address of the block's first member.
CHandleBlock* Block(Handle handle) { return reinterpret_cast<CHandleBlock*>(handle); }

void SetPascalString(Handle handle, const std::string& text)
{
    // A Pascal string keeps its length in one byte, so longer text is cut at 255. A text of 300
    // characters gives a handle of 256 bytes: the length, then 255 characters.
    const std::size_t length = std::min<std::size_t>(text.size(), 255);
    // Resizing replaces the data, so *handle may be read only after this call.
    SetHandleSize(handle, static_cast<Size>(length + 1));
    (*handle)[0] = static_cast<char>(length);
    std::memcpy(*handle + 1, text.data(), length);
}

// ---------------------------------------------------------------------------
// Resource maps: one 'thng' resource per table entry.

struct CThingResource
{
    OSType type;
    OSType subType;
    OSType manufacturer;
    UInt32 flags;
    UInt32 mask;
};

struct CResources
{
    std::mutex lock;
    std::map<ResFileRefNum, std::vector<CThingResource>> maps;
    // The map that counting and fetching use; -1 means none, as map numbers start at 1.
    ResFileRefNum current = -1;
    ResFileRefNum next = 1;
};

CResources& GetResources()
{
    static CResources* resources = new CResources;
    return *resources;
}

} // namespace

extern "C" {

// Pass null to start and the previous result to continue. The search resumes after that record's
// position in the current list.
Component FindNextComponent(Component after, ComponentDescription* looking)
{
    if (looking == nullptr)
        return nullptr;
    CRegistry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    ScanLocked(registry);
    auto it = registry.components.begin();
    if (after != nullptr)
    {
        it = std::find(registry.components.begin(), registry.components.end(), after);
        // If the folder list changed during an enumeration and the previous component is no longer
        // listed, the enumeration ends here.
        if (it == registry.components.end())
            return nullptr;
        ++it;
    }
    for (; it != registry.components.end(); ++it)
        if (Matches(*looking, (*it)->description))
            return *it;
    return nullptr;
}

OSErr GetComponentInfo(Component component, ComponentDescription* description, char** name, char** info, char**)
{
    CRegistry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Null is refused before the search; after it, the record can be read because records are
    // never freed.
    if (component == nullptr || !IsKnown(registry, component))
        return paramErr;
    if (description != nullptr)
        *description = component->description;
    // The name and info handles belong to the caller and are resized to fit; each output may be
    // null if not wanted.
    if (name != nullptr)
        SetPascalString(name, component->name);
    if (info != nullptr)
        SetPascalString(info, "");
    return noErr;
}

ComponentInstance OpenComponent(Component component)
{
    {
        // The lock covers just the check and is released before the factory runs, so a factory can
        // itself look up or open components without deadlocking.
        CRegistry& registry = GetRegistry();
        std::lock_guard<std::mutex> guard(registry.lock);
        if (component == nullptr || !IsKnown(registry, component) || component->factory == nullptr)
            return nullptr;
    }
    ComponentInstanceRecord* instance = new ComponentInstanceRecord;
    instance->component = component;
    // The instance must exist before the factory is called, since it receives the handle as an
    // argument.
    instance->implementation = component->factory(&component->description, instance);
    if (instance->implementation == nullptr)
    {
        delete instance;
        return nullptr;
    }
    return instance;
}

OSErr CloseComponent(ComponentInstance instance)
{
    if (instance == nullptr)
        return static_cast<OSErr>(paramErr);
    // The implementation goes first, so the instance record still exists while its destructor
    // runs.
    delete instance->implementation;
    delete instance;
    return noErr;
}

Component GetComponentFromInstance(ComponentInstance instance)
{
    return instance != nullptr ? instance->component : nullptr;
}

Handle NewHandle(Size size)
{
    if (size < 0)
        return nullptr;
    // The extra byte means even a size of 0 has data to point at, and leaves a zero after the
    // contents. It is not counted in the size.
    CHandleBlock* block = new CHandleBlock{new char[static_cast<std::size_t>(size) + 1](), size};
    return &block->data;
}

void DisposeHandle(Handle handle)
{
    if (handle == nullptr)
        return;
    CHandleBlock* block = Block(handle);
    delete[] block->data;
    delete block;
}

void SetHandleSize(Handle handle, Size size)
{
    // On a null handle or a negative size nothing changes, and no error is reported.
    if (handle == nullptr || size < 0)
        return;
    CHandleBlock* block = Block(handle);
    char* data = new char[static_cast<std::size_t>(size) + 1]();
    // Copying the smaller of both sizes covers growing and shrinking: from 4 to 10 bytes, 4 are
    // kept and the other 6 stay zero. The handle itself remains valid, but pointers taken from
    // *handle before the call do not.
    std::memcpy(data, block->data, static_cast<std::size_t>(std::min(size, block->size)));
    delete[] block->data;
    block->data = data;
    block->size = size;
}

Size GetHandleSize(Handle handle) { return handle != nullptr ? Block(handle)->size : 0; }
// Data moves only when SetHandleSize replaces it, so locking has nothing to do.
void HLock(Handle) {}
void HUnlock(Handle) {}

CFBundleRefNum CFBundleOpenBundleResourceMap(CFBundleRef bundle)
{
    TavrelBundle* code = Tavrel::Platform::GetBundleCode(bundle);
    const TavrelAudioComponentTable* table = code != nullptr ? TableOf(code) : nullptr;
    if (table == nullptr)
        return -1;
    std::vector<CThingResource> things;
    for (int i = 0; i < table->count; ++i)
        things.push_back({table->entries[i].type, table->entries[i].subType, table->entries[i].manufacturer, 0, 0});
    CResources& resources = GetResources();
    std::lock_guard<std::mutex> guard(resources.lock);
    const ResFileRefNum refNum = resources.next++;
    // The table is copied into the map, which is not made current here; the caller does that with
    // UseResFile.
    resources.maps[refNum] = things;
    return refNum;
}

void CFBundleCloseBundleResourceMap(CFBundleRef, CFBundleRefNum refNum)
{
    CResources& resources = GetResources();
    std::lock_guard<std::mutex> guard(resources.lock);
    resources.maps.erase(refNum);
    // Closing the current map leaves none selected, so later counts are 0 and fetches return null.
    if (resources.current == refNum)
        resources.current = -1;
}

void UseResFile(ResFileRefNum refNum)
{
    CResources& resources = GetResources();
    std::lock_guard<std::mutex> guard(resources.lock);
    // The number is stored unchecked, so a caller can save CurResFile and restore it later; an
    // unknown number behaves like an empty map.
    resources.current = refNum;
}

ResFileRefNum CurResFile()
{
    CResources& resources = GetResources();
    std::lock_guard<std::mutex> guard(resources.lock);
    return resources.current;
}

SInt16 Count1Resources(ResType type)
{
    CResources& resources = GetResources();
    std::lock_guard<std::mutex> guard(resources.lock);
    auto found = resources.maps.find(resources.current);
    if (type != kComponentResourceType || found == resources.maps.end())
        return 0;
    // The cap is the largest value a signed 16-bit result can hold.
    return static_cast<SInt16>(std::min<std::size_t>(found->second.size(), 32767));
}

Handle Get1IndResource(ResType type, SInt16 index)
{
    // Copied out under the lock, so the handle can be allocated after the lock is released.
    CThingResource thing{};
    {
        CResources& resources = GetResources();
        std::lock_guard<std::mutex> guard(resources.lock);
        auto found = resources.maps.find(resources.current);
        // Indexes start at 1: with three entries, 1 to 3 are valid and 1 reads element 0. Index 0
        // and 4 give null.
        if (type != kComponentResourceType || found == resources.maps.end() || index < 1 ||
            static_cast<std::size_t>(index) > found->second.size())
            return nullptr;
        thing = found->second[static_cast<std::size_t>(index - 1)];
    }
    // Each fetch makes a fresh copy that the caller frees with ReleaseResource; it outlives the
    // closing of its map.
    Handle handle = NewHandle(sizeof(thing));
    std::memcpy(*handle, &thing, sizeof(thing));
    return handle;
}

void ReleaseResource(Handle resource) { DisposeHandle(resource); }

} // extern "C"

void Tavrel::Platform::AddAudioComponentFolder(const char* folder)
{
    if (folder == nullptr || *folder == 0)
        return;
    CRegistry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Folders are compared as exact text. Only the list changes here; bundles are read at the next
    // FindNextComponent.
    if (std::find(registry.extraFolders.begin(), registry.extraFolders.end(), folder) == registry.extraFolders.end())
        registry.extraFolders.push_back(folder);
}

void Tavrel::Platform::RemoveAudioComponentFolder(const char* folder)
{
    if (folder == nullptr)
        return;
    CRegistry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Records and loaded code stay, so components already found and instances already open keep
    // working; the next look-up just stops listing them.
    registry.extraFolders.erase(std::remove(registry.extraFolders.begin(), registry.extraFolders.end(), folder),
                                registry.extraFolders.end());
}
