#pragma once

// The commands of tavrel-host that show the plug-in, its files and its
// global settings as the plug-in sees them, each through a plug-in core built
// from the product's definition around the effect:
//
//   tavrel-host params
//   tavrel-host info
//   tavrel-host paths
//   tavrel-host prefs [--program-change-channel N] [--refresh-rate HZ]
//                     [--cc NAME=CH:NUM ...] [--save]
//   tavrel-host map NAME CC-VALUE
//   tavrel-host programs
//
// and the two options every command takes, which move the plug-in's
// folders for the rest of the run:
//
//   --user-root DIR   the user's and the computer's standard folders become
//                     DIR/Library, DIR/Documents and DIR/Shared
//   --data-dir DIR    the plug-in's data folder becomes DIR
//
// The plug-in's parameters are the core's: "Bypass" (parameter 0), then the
// hosted effect's.

#include "audio/dsp/Filter.h"
#include "audio/plugin/PackageInfo.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace Tavrel {
namespace Tools {

struct CFolderOptions
{
    std::string userRoot;
    std::string dataDir;
};

// Takes --user-root and --data-dir (each with its value, at most once)
// out of the arguments. False with a message for a missing or empty value
// or a repeated option.
bool ExtractFolderOptions(std::vector<std::string>& arguments, CFolderOptions& options, std::string& error);
// Checks the folders the options name: a data folder must be a folder that
// exists, a user root a folder or a path where none exists yet (it is made
// when needed). False with a message naming the option otherwise.
bool CheckFolderOptions(const CFolderOptions& options, std::string& error);
// Moves the folders as the options say; an option not given changes
// nothing.
void ApplyFolderOptions(const CFolderOptions& options);

// Whether the command is one of params, info, paths, prefs, map and programs.
bool IsPluginCommand(const std::string& command);

// The usage lines of these commands and options, and of one of them.
std::string GetPluginCommandsUsage();
std::string GetPluginCommandUsage(const std::string& command);

// Runs one of the commands (arguments after the program name, folder
// options already taken out) for the filter the factory makes and the
// package description (null: none). Exit codes as RunCommandLine.
int RunPluginCommand(const std::vector<std::string>& arguments,
                     const std::function<Audio::DSP::IFilter*()>& factory,
                     const Audio::Plugin::IPackageInfo* package, std::FILE* out, std::FILE* err);

} // namespace Tools
} // namespace Tavrel
