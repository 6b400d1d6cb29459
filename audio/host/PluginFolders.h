#pragma once

// The folders where Linux keeps plug-in modules, beside the <Library>/Audio/
// Plug-ins/... folders every format has, and the modules they hold.
//
// VST 2: the folders of $VST_PATH (colon-separated), else ~/.vst, ~/.lxvst,
// /usr/local/lib/vst, /usr/local/lib/lxvst, /usr/lib/vst and /usr/lib/lxvst
// (packages use both names, and some install into a sub-folder of their
// own). VST3: the folders of $VST3_PATH, else ~/.vst3, /usr/local/lib/vst3
// and /usr/lib/vst3. "~" is the account's home folder as the standard
// folders give it (a folders root R makes it R/Home). Empty entries of a
// variable are skipped; a variable that names no folder at all counts as
// not set.
//
// Finding modules walks each folder and its sub-folders (never through a
// link to a folder, at most kMaxFolderDepth deep, at most kMaxModules in
// all), in name order: for VST 2 every ".so" file and every ".vst" bundle
// folder (whose inside is the bundle's own); for VST3 every ".vst3" bundle
// folder or file. A module reached twice (through overlapping folders) is
// listed once.

#include <string>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace PluginHost {

constexpr int kMaxFolderDepth = 8;
constexpr int kMaxModules = 4096;

// The non-empty entries of a colon-separated list of folders.
std::vector<std::string> SplitFolderList(const char* list);

std::vector<std::string> GetLinuxVSTFolders();
std::vector<std::string> GetLinuxVST3Folders();

std::vector<std::string> FindVSTModules(const std::vector<std::string>& folders);
std::vector<std::string> FindVST3Modules(const std::vector<std::string>& folders);

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
