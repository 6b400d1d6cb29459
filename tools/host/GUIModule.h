#pragma once

// The commands of tavrel-host whose code needs the skin engine, the editor
// or the GUI (skin, hosted, plugin editor, and what info and defines show of
// the plug-in's model) live in a module of their own, tools/host/gui/, that
// lies beside this library and is loaded the first time one of them runs:
// a render, a diff or a listing of parameters loads none of it.
//
// The module is reached through one exported function per command family,
// named below; each takes the C++ arguments of the command it stands for
// (both sides are this build's own code).

#include "audio/dsp/Filter.h"
#include "audio/plugin/PackageInfo.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace Plugin {
class CAudioPluginInternalsBase;
} // namespace Plugin
} // namespace Audio
} // namespace Tavrel

extern "C" {
// `tavrel-host skin ...` and `tavrel-host hosted ...`: the arguments after
// the program name, folder options taken out; exit codes as RunCommandLine.
typedef int (*TavrelHostCommandEntry)(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);
// `tavrel-host plugin editor ...` and `tavrel-host plugin export-factory
// ...` (arguments after "plugin").
typedef int (*TavrelHostPluginEditorEntry)(const std::vector<std::string>& arguments,
                                           const std::function<Tavrel::Audio::DSP::IFilter*()>& factory,
                                           const Tavrel::Audio::Plugin::IPackageInfo* package, std::FILE* out,
                                           std::FILE* err);
// The plug-in's model: `query` is one of Tavrel::Tools::EModelQuery; the
// core is null for kModelUse. False when the query has no answer.
typedef bool (*TavrelHostPluginModelEntry)(int query, Tavrel::Audio::Plugin::CAudioPluginInternalsBase* core,
                                           std::string& text);
}

namespace Tavrel {
namespace Tools {

// The module's file name; it lies in the folder of the library that holds
// this code.
extern const char* const kGUIModuleFileName;

// The exported functions of the module, one per command family.
extern const char* const kSkinCommandEntry;
extern const char* const kHostedCommandEntry;
extern const char* const kPluginEditorEntry;
extern const char* const kPluginExportEntry;
extern const char* const kPluginModelEntry;

enum EModelQuery
{
    // Makes the skin engine's model the plug-in framework's for the rest of
    // the process, so that plug-ins opened afterwards load their model files.
    kModelUse,
    // The plug-in objects ("dsp." and "midi." names) the core's main model
    // requires, in name order, joined by ", " ("none" when it requires none).
    kModelRequiredIds,
    // The defines a model file or a skin of the plug-in sees, one
    // "NAME VALUE" line each, in name order.
    kModelDefines
};

// The module's exported function `name`, loading the module the first time
// (it then stays loaded). Null with a message when the module or the
// function is not there.
void* FindGUIModuleEntry(const char* name, std::string& error);

// Runs a command of the skin or hosted family in the module (exit code 1
// with a message when the module cannot be loaded).
int RunGUIModuleCommand(const char* entryName, const std::vector<std::string>& arguments, std::FILE* out,
                        std::FILE* err);

// kModelUse through the module; false with a message when it is not there.
bool UsePluginModel(std::string& error);
// A query of the core's model through the module; false with a message.
bool DescribePluginModel(EModelQuery query, Audio::Plugin::CAudioPluginInternalsBase& core, std::string& text,
                         std::string& error);

} // namespace Tools
} // namespace Tavrel
