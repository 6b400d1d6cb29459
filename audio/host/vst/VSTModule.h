#pragma once

// Opening VST plug-in modules and answering their calls into the system.
//
// A module is a shared object file (as Linux hosts take them, "NAME.so"), or
// a ".vst" bundle folder holding Contents/Linux/<stem>.so or <stem>.so,
// opened through the system's bundle functions (which check the file before
// the loader maps it); its entry point is "VSTPluginMain", else "main". Modules stay loaded until the
// process ends: the bundle functions keep a reference of their own.
//
// A shell module holds several plug-ins: the entry point asks the host
// (audioMasterCurrentId) which one to make, and the host answers with the id
// being created only while CreateVSTPlugin calls the entry point.
//
// The host callback serves every effect: the constant answers (versions,
// the identity "Orvane Audio" / "Orvane's VST Host", sample rate 44,100 and
// block size 512 by default, the capabilities) to anyone, and everything
// that needs the plug-in's adapter (automation, edit gestures, time
// information, MIDI output, sizing the editor, the real sample rate and
// block size) once the adapter that owns the effect is constructed.
//
// Threads: plug-ins are created and listed on one thread at a time (the
// current shell id is process-wide). The callback runs on whatever thread
// the plug-in calls from and takes no lock of its own.

#include "audio/host/vst/VSTPluginAdapter.h"
#include "foundation/core/CharString.h"
#include "platform/vst/VSTInterface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace VSTHost {

// One plug-in of a module: its id (0 for a module that is no shell) and
// its name.
struct ShellPluginInfo
{
    std::int32_t id = 0;
    Core::CCharString name;
};
typedef std::vector<ShellPluginInfo> CShellPluginInfos;

// The identity the system gives hosted plug-ins.
extern const char* const kHostVendorString;
extern const char* const kHostProductString;
constexpr VstIntPtr kHostVendorVersion = 1000;
constexpr VstIntPtr kHostVSTVersion = kVstVersion;

// "vst", without the dot.
const char* GetVSTExtension();
// The VST folder under the Library of the standard folders
// (<Library>/Audio/Plug-ins/VST); empty when there is no Library folder.
std::string GetDefaultVSTFolder();

// The shared object a module path names: the path itself for a file; for a
// bundle folder its Contents/Linux/<stem>.so, or, when that is missing and
// the folder holds <stem>.so itself, that file.
std::string GetVSTModuleFile(const std::string& path);

// A new adapter over the module's effect (the caller's), or null: no module
// at the path, a file that fails the module check or the loader, no entry
// point, no effect, or a record that is no VST effect (its magic); `error`
// (when given) says which, with the loader's reason. `shellPluginId`
// selects a shell's plug-in (0 for an ordinary module).
CVSTPluginAdapter* CreateVSTPlugin(const char* path, std::int32_t shellPluginId, std::string* error = nullptr);
// The plug-ins of the module in the order it reports them: a shell's
// members, one entry with id 0 and the file's name for any other module,
// none (with `error` saying why) for a file that does not open as a VST
// module.
CShellPluginInfos GetShellPlugins(const char* path, std::string* error);
CShellPluginInfos GetShellPlugins(const char* path);

// The callback every entry point is given.
VstIntPtr HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
// The id CreateVSTPlugin is creating; 0 outside its entry-point call.
std::int32_t GetCurrentShellPluginId();

} // namespace VSTHost
} // namespace Audio
} // namespace Tavrel
