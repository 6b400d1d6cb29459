/*
 * Opens a module, calls its entry point with HostCallback and answers what the plug-in then asks
 * through that callback. OpenModule supplies the bundle handle and the entry point to
 * CreateVSTPlugin, which hands handle and effect to a new adapter, and to GetShellPlugins, which
 * queries and closes a temporary effect without one. HostCallback finds the adapter through the
 * effect's resvd1, so calls that come before an adapter is ready get default answers. The shell id
 * and the editor maker are process-wide and atomic.
 */
#include "audio/host/vst/VSTModule.h"

#include "foundation/system/FilePath.h"
#include "foundation/system/Module.h"
#include "platform/folders/StandardFolders.h"

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <memory>

namespace Tavrel {
namespace Audio {
namespace VSTHost {

const char* const kHostVendorString = "Orvane Audio";
const char* const kHostProductString = "Orvane's VST Host";

namespace {

// Kept outside the adapters because a shell's entry point asks for it before it has returned an
// effect.
std::atomic<std::int32_t> s_currentShellPluginId{0};
// Read while an adapter is constructed, so a maker set later reaches only plug-ins created after
// it.
std::atomic<CVSTEditorMaker> s_editorMaker{nullptr};

// Shell members' names come in buffers of this size.
constexpr int kShellNameBytes = 128;
// The identity strings the host copies, with their terminating zero.
constexpr int kIdentityBytes = 64;

// The capabilities the host has, as plug-ins ask for them (exact texts).
const char* const kHostCapabilities[] = {"sendVstEvents",    "sendVstMidiEvent", "receiveVstMidiEvent",
                                         "receiveVstEvents", "shellCategory",    "sendVstTimeInfo",
                                         "startStopProcess", "supportShell"};

// The module's code and entry point; null (with nothing kept, and the
// reason said) when either is missing.
struct COpenedModule
{
    System::BundleHandle bundle = nullptr;
    VstPluginMainProc entry = nullptr;
    std::string error;
};

// With a non-null entry the caller holds one reference to the bundle and must release it or pass
// it on.
COpenedModule OpenModule(const char* path)
{
    COpenedModule module;
    const std::string file = path != nullptr ? GetVSTModuleFile(path) : std::string();
    module.bundle = System::LoadBundle(file.c_str(), module.error);
    if (module.bundle == nullptr)
        return module;
    void* entry = System::GetBundleFunction(module.bundle, kVstPluginMainEntry);
    if (entry == nullptr)
        entry = System::GetBundleFunction(module.bundle, kVstPluginOldMainEntry);
    if (entry == nullptr)
    {
        // The reference is given back here because callers test only the entry and return without
        // releasing anything when it is null.
        System::ReleaseBundle(module.bundle);
        module.bundle = nullptr;
        module.error = "it exports neither \"" kVstPluginMainEntry "\" nor \"" kVstPluginOldMainEntry "\"";
        return module;
    }
    module.entry = reinterpret_cast<VstPluginMainProc>(entry);
    return module;
}

void SetError(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
}

bool IsFolder(const std::string& path)
{
    // stat follows symbolic links, so a link to a folder counts as a folder; a path that cannot be
    // examined counts as none.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The stem arrives as a new[] array that belongs to this function, so it is copied into the string
// before it is deleted.
Core::CCharString FileStem(const char* path)
{
    const System::CFilePath filePath(path);
    char* stem = filePath.GetFileNameWithoutExtension();
    Core::CCharString name(stem);
    delete[] stem;
    return name;
}

// Returns 1 when the text was written and 0 for a null buffer. strncpy pads short texts with zeros
// but leaves long ones unterminated, hence the explicit last zero. All 64 bytes are written
// whatever the text's length, so the target must hold that many.
VstIntPtr CopyIdentity(void* ptr, const char* text)
{
    if (ptr == nullptr)
        return 0;
    char* target = static_cast<char*>(ptr);
    std::strncpy(target, text, kIdentityBytes - 1);
    target[kIdentityBytes - 1] = '\0';
    return 1;
}

// The adapter stores its address in resvd1 before it opens the effect and clears it before
// closing. IsReady refuses null and an adapter still under construction, so a plug-in that calls
// back from within effOpen gets null here.
CVSTPluginAdapter* ReadyAdapter(AEffect* effect)
{
    if (effect == nullptr)
        return nullptr;
    CVSTPluginAdapter* adapter = reinterpret_cast<CVSTPluginAdapter*>(effect->resvd1);
    return CVSTPluginAdapter::IsReady(adapter) ? adapter : nullptr;
}

// The parameter adapter for a plug-in's index, or null for an index
// outside its parameters.
CVSTHostParamAdapter* ParamOf(CVSTPluginAdapter* adapter, VstInt32 index)
{
    if (adapter == nullptr)
        return nullptr;
    CVSTHostParamsAdapter& params = adapter->GetProcessor().GetParamsAdapter();
    if (index < 0 || index >= params.GetCount())
        return nullptr;
    return &params.GetAdapter(index);
}

// The rate as a float, truncated; 0 for a rate no integer holds.
VstIntPtr WholeRate(double rate)
{
    // The range is tested before the cast because converting a float that the integer cannot hold
    // is undefined. The test is negated so that a NaN, which fails both comparisons, also gives 0.
    // A rate of 44100.5 gives 44100.
    const float single = static_cast<float>(rate);
    if (!(single >= 0.0f && single < 2147483648.0f))
        return 0;
    return static_cast<VstIntPtr>(single);
}

} // namespace

void SetVSTEditorMaker(CVSTEditorMaker maker) { s_editorMaker.store(maker); }
CVSTEditorMaker GetVSTEditorMaker() { return s_editorMaker.load(); }

const char* GetVSTExtension() { return "vst"; }

std::string GetDefaultVSTFolder()
{
    std::string library;
    if (!Platform::FindStandardFolder(Platform::kFolderUserLibrary, library))
        return std::string();
    return library + "/Audio/Plug-ins/VST";
}

std::int32_t GetCurrentShellPluginId() { return s_currentShellPluginId.load(); }

std::string GetVSTModuleFile(const std::string& path)
{
    if (!IsFolder(path))
        return path;
    std::string folder = path;
    // Trailing slashes go first so that the last path component is the bundle's name:
    // "/p/Echo.vst/" gives the stem "Echo" and the candidate "/p/Echo.vst/Contents/Linux/Echo.so".
    // The size test keeps the root "/" whole.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const Core::CCharString stem = FileStem(folder.c_str());
    const std::string inside = folder + "/Contents/Linux/" + stem.GetString() + ".so";
    const std::string beside = folder + "/" + stem.GetString() + ".so";
    // Only the file directly in the folder needs naming here. When the inner file exists, or
    // neither does, the folder path goes on unchanged, and finding the file or reporting its
    // absence is left to the bundle functions.
    if (!IsFile(inside) && IsFile(beside))
        return beside;
    return path;
}

CVSTPluginAdapter* CreateVSTPlugin(const char* path, std::int32_t shellPluginId, std::string* error)
{
    SetError(error, std::string());
    const COpenedModule module = OpenModule(path);
    if (module.entry == nullptr)
    {
        SetError(error, module.error);
        return nullptr;
    }
    // The id must be in place before the entry point runs and is cleared before the result is
    // looked at, so the failing returns below leave it at 0 too.
    s_currentShellPluginId.store(shellPluginId);
    AEffect* effect = module.entry(&HostCallback);
    s_currentShellPluginId.store(0);
    if (effect == nullptr)
    {
        System::ReleaseBundle(module.bundle);
        SetError(error, shellPluginId != 0 ? "its entry point made no effect for the id " + std::to_string(shellPluginId)
                                           : "its entry point made no effect");
        return nullptr;
    }
    if (effect->magic != kEffectMagic)
    {
        // Not an effect record: nothing of it can be trusted, not even its
        // dispatcher, so it is left as it is.
        System::ReleaseBundle(module.bundle);
        SetError(error, "its entry point returned no VST effect");
        return nullptr;
    }
    const Core::CCharString name = FileStem(path);
    // From here the adapter owns the effect and the bundle reference: its destructor closes the
    // one and releases the other. The file's stem serves only when the plug-in gives no name of
    // its own.
    return new CVSTPluginAdapter(effect, module.bundle, name.GetString());
}

CShellPluginInfos GetShellPlugins(const char* path) { return GetShellPlugins(path, nullptr); }

CShellPluginInfos GetShellPlugins(const char* path, std::string* error)
{
    SetError(error, std::string());
    CShellPluginInfos plugins;
    const COpenedModule module = OpenModule(path);
    if (module.entry == nullptr)
    {
        SetError(error, module.error);
        return plugins;
    }
    // The current shell id is 0 here, so a shell module is asked for the shell itself and not for
    // one of its members.
    AEffect* effect = module.entry(&HostCallback);
    if (effect == nullptr || effect->magic != kEffectMagic)
    {
        System::ReleaseBundle(module.bundle);
        SetError(error, effect == nullptr ? "its entry point made no effect" : "its entry point returned no VST effect");
        return plugins;
    }
    // Cleared before the first dispatcher call so that ReadyAdapter finds no adapter address here,
    // whatever the plug-in left in the field.
    effect->resvd1 = 0;
    effect->resvd2 = 0;
    if (effect->dispatcher(effect, effGetPlugCategory, 0, 0, nullptr, 0.0f) != kPlugCategShell)
    {
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
        ShellPluginInfo plugin;
        plugin.name = FileStem(path);
        plugins.push_back(plugin);
    }
    else
    {
        // The plug-in keeps the position in the list: each call gives the next member's id and
        // name, and id 0 ends it. Answers of 11, 12 and 0 make two entries.
        for (;;)
        {
            char name[kShellNameBytes];
            // Zeroed for each member, so one that writes no name gets an empty one and not the
            // text of the member before.
            std::memset(name, 0, sizeof(name));
            const VstIntPtr id = effect->dispatcher(effect, effShellGetNextPlugin, 0, 0, name, 0.0f);
            if (id == 0)
                break;
            name[sizeof(name) - 1] = '\0';
            ShellPluginInfo plugin;
            plugin.id = static_cast<std::int32_t>(id);
            plugin.name = name;
            plugins.push_back(plugin);
        }
    }
    // The effect is closed while the module reference is still held, because the dispatcher is
    // code of that module.
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    System::ReleaseBundle(module.bundle);
    return plugins;
}

// Runs inside entry points and effOpen as well, so each case that needs the adapter must cope with
// null.
VstIntPtr HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float)
{
    CVSTPluginAdapter* adapter = ReadyAdapter(effect);
    switch (opcode)
    {
    case audioMasterAutomate:
        // The new value passed by the plug-in is not used; listeners read it through GetValue. An
        // index outside the parameters is dropped by ParamOf.
        if (CVSTHostParamAdapter* param = ParamOf(adapter, index))
            param->NotifyValueChanged();
        return 0;
    case audioMasterVersion:
        return kHostVSTVersion;
    case audioMasterCurrentId:
        return s_currentShellPluginId.load();
    case audioMasterGetTime:
        return adapter != nullptr ? reinterpret_cast<VstIntPtr>(adapter->GetProcessor().GetTimeInfo()) : 0;
    case audioMasterProcessEvents:
        return adapter != nullptr ? adapter->GetProcessor().SendPluginEvents(static_cast<const VstEvents*>(ptr)) : 0;
    case audioMasterSizeWindow:
        if (adapter != nullptr && adapter->GetVSTEditor() != nullptr)
        {
            IVSTEditor* editor = adapter->GetVSTEditor();
            // For this opcode index carries the width and value the height.
            editor->StopSizePolling();
            editor->SetSize(Core::C2DSize(index, static_cast<int>(value)));
        }
        return 1;
    case audioMasterGetSampleRate:
        return adapter != nullptr ? WholeRate(adapter->GetProcessor().GetSampleRate()) : 44100;
    case audioMasterGetBlockSize:
        return adapter != nullptr ? adapter->GetProcessor().GetHostBlockSize() : 512;
    case audioMasterGetInputLatency:
    case audioMasterGetOutputLatency:
        return 0;
    case audioMasterGetCurrentProcessLevel:
        // Without a ready adapter nobody can tell whether processing is under way, so the level is
        // unknown rather than user.
        if (adapter == nullptr)
            return kVstProcessLevelUnknown;
        return adapter->GetProcessor().IsProcessing() ? kVstProcessLevelRealtime : kVstProcessLevelUser;
    case audioMasterGetAutomationState:
        return kVstAutomationOff;
    case audioMasterGetVendorString:
        return CopyIdentity(ptr, kHostVendorString);
    case audioMasterGetProductString:
        return CopyIdentity(ptr, kHostProductString);
    case audioMasterGetVendorVersion:
        return kHostVendorVersion;
    case audioMasterCanDo:
    {
        if (ptr == nullptr)
            return 0;
        const char* text = static_cast<const char*>(ptr);
        // Kept out of the capability table because the question has an effect: a plug-in that asks
        // it is taken to set its size itself, so its editor stops polling for the rectangle.
        if (std::strcmp(text, "sizeWindow") == 0)
        {
            if (adapter != nullptr && adapter->GetVSTEditor() != nullptr)
                adapter->GetVSTEditor()->StopSizePolling();
            return 1;
        }
        // The comparison is exact, including case; a text that is not in the table is answered
        // with 0, meaning the host does not say yes.
        for (const char* capability : kHostCapabilities)
        {
            if (std::strcmp(text, capability) == 0)
                return 1;
        }
        return 0;
    }
    case audioMasterGetLanguage:
        return kVstLangEnglish;
    case audioMasterBeginEdit:
        if (CVSTHostParamAdapter* param = ParamOf(adapter, index))
            param->NotifyBeginEdit();
        return 0;
    case audioMasterEndEdit:
        if (CVSTHostParamAdapter* param = ParamOf(adapter, index))
            param->NotifyEndEdit();
        return 0;
    default:
        return 0;
    }
}

} // namespace VSTHost
} // namespace Audio
} // namespace Tavrel
