#pragma once

// `tavrel-host hosted scan [--format vst|vst3]`: every plug-in of the
// modules in the Linux plug-in folders (audio/host/PluginFolders.h), one
// line each, tab-separated:
//   PATH  NAME  VENDOR  ID  category N  INPUTS in / OUTPUTS out  editor yes|no
// (ID: a VST plug-in's unique id in decimal, a VST3 class's id), and one
// line "PATH  error: REASON" for a module that does not load. Each module
// is probed in a child process, so that a module that crashes or hangs
// (past kScanProbeSeconds) is listed with that reason and the scan goes on.
// Without --format both formats are scanned, VST first.

#include <cstdio>
#include <string>
#include <vector>

namespace Tavrel {
namespace Tools {

constexpr int kScanProbeSeconds = 60;

bool IsHostedScanCommand(const std::vector<std::string>& arguments);
int RunHostedScanCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

} // namespace Tools
} // namespace Tavrel
