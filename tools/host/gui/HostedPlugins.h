#pragma once

// The plug-ins `tavrel-host hosted` drives, whatever their format: a module
// whose path ends in ".vst3" (the bundle, or a file inside it) is a VST3
// module, any other a VST module. The commands name a plug-in of a module by
// what `hosted list` prints: a VST shell member's id, or a VST3 audio
// class's id (32 hexadecimal digits; the module's first audio class when
// none is given).

#include "audio/plugin/AudioPlugin.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tavrel {
namespace Tools {

// One plug-in of a module, as `hosted list` prints it.
struct CHostedPluginEntry
{
    std::string id;
    std::string name;
};

// Which plug-in of the module to load.
struct CHostedPluginChoice
{
    std::int32_t shellId = 0;
    std::string classId;
};

bool IsVST3Module(const std::string& module);

// The module's plug-ins; false when the file opens as no module of its
// format, with `reason` (when given) saying why where the format tells.
bool ListHostedPlugins(const std::string& module, std::vector<CHostedPluginEntry>& plugins,
                       std::string* reason = nullptr);

// A new plug-in of the module, or null with `error` saying why. `identity`
// names what was loaded ("unique id: 1416064609", "class id: 5456...").
std::unique_ptr<Audio::Plugin::IAudioPlugin> LoadHostedPlugin(const std::string& module,
                                                              const CHostedPluginChoice& choice,
                                                              std::string& identity, std::string& error);

} // namespace Tools
} // namespace Tavrel
