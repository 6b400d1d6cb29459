#pragma once

// Audio Unit component bundles as `tavrel-host hosted` drives them: a module
// whose path ends in ".component" (the bundle, or a file inside it). A unit
// of the bundle is named by its description, the three four-character
// codes joined by ':' ("aufx:gain:Tvrl"); without a choice the bundle's
// first unit is loaded. The bundle's folder joins the folders the
// Component Manager scans.

#include "audio/plugin/AudioPlugin.h"
#include "tools/host/gui/HostedPlugins.h"

#include <memory>
#include <string>
#include <vector>

namespace Tavrel {
namespace Tools {

bool IsAUModule(const std::string& module);
// The bundle path of a module given as the bundle or a file inside it.
std::string AUBundleOf(const std::string& module);
bool ListAUPlugins(const std::string& module, std::vector<CHostedPluginEntry>& plugins);
std::unique_ptr<Audio::Plugin::IAudioPlugin> LoadAUPlugin(const std::string& module, const std::string& unit,
                                                          std::string& identity, std::string& error);
// Reads "TYPE:SUBT:MANU" (four characters each); false otherwise.
bool ParseAUComponentId(const std::string& text, std::uint32_t (&codes)[3]);
std::string FormatAUComponentId(const std::uint32_t (&codes)[3]);

} // namespace Tools
} // namespace Tavrel
