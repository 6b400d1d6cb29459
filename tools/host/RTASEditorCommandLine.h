#pragma once

// tavrel-host as a host that shows the plug-in's editor:
//
//   tavrel-host plugin editor SO [--snapshot FILE.png] [--type ID]
//                                [--set NAME=VALUE ...] [--play IN.wav [--loop]]
//
// loads the plug-in, makes an instance of its first effect type (or the one
// --type names, or, with --play, the first one for the file's channels),
// sets the parameters --set names (as plugin render does), for a snapshot
// renders IN.wav through it (the output is dropped: what counts is what the
// editor shows of it, its meters), opens the instance's editor view and
// shows it in a
// document window of the older window toolkit, as a host of that toolkit
// does: the window's content is the view's size plus a strip of
// kEditorHeaderHeight pixels above it where the host draws its own header,
// and the port's bounds start that much above the content's top so that
// the view begins below the strip. Once the main run loop ran its pending
// work (the editor's first display pass), the host window's content as the
// screen shows it (its own background and header, then every visible window
// the editor placed over it, with its opacity) goes to FILE.png, written to
// a temporary file and renamed into place. Without --snapshot the window
// is shown on the display (the screen presenter), with the host's own
// background and header drawn in it and the editor's window in front, so
// that the screen shows what the snapshot saves, until it is closed.
// Meanwhile the host plays as a host does while its editor is open
// (RealTimePlayback.h): a thread of its own renders blocks through the
// instance in real time, IN.wav (read whole before the window opens; again
// and again with --loop) and then silence, so that meters fall, analysers
// run and curves follow edits and loaded presets; the output goes nowhere.
// The blocks end, then the editor is closed and the instance and the
// window go.
//
// Failures have a message and exit code 1, with nothing written: a plug-in
// that cannot be loaded, no instance, no editor view, an editor of no size
// (the plug-in has none), no editor window over the host's, a file that
// cannot be written, a parameter or WAV file that cannot be used (or, for
// the window, longer than kMaxPlaybackSamples), no display to show the
// window on. --loop without --play, or with --snapshot, is a usage error.

#include "audio/dsp/Filter.h"
#include "audio/plugin/PackageInfo.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace Tavrel {
namespace Tools {

const int kEditorHeaderHeight = 24;
// The host's own colours (0xRRGGBB): the window's background and its header.
const std::uint32_t kEditorHostBackground = 0x404040;
const std::uint32_t kEditorHostHeader = 0xC0C0C0;

// Whether the arguments (after "plugin") are an `editor` command.
bool IsRTASEditorCommand(const std::vector<std::string>& arguments);
std::string GetRTASEditorCommandUsage();
// Runs `plugin editor ...` (arguments after "plugin") in the GUI commands'
// module (tools/host/GUIModule.h); exit codes as
// RunCommandLine. The factory and the package are the product's, for the
// parameter descriptions --set reads (as plugin render has them).
int RunRTASEditorCommand(const std::vector<std::string>& arguments,
                         const std::function<Audio::DSP::IFilter*()>& factory,
                         const Audio::Plugin::IPackageInfo* package, std::FILE* out, std::FILE* err);

// tavrel-host as the plug-in's editor exporting its factory presets:
//
//   tavrel-host plugin export-factory SO
//
// checks that SO is a plug-in, takes its data folder ("<stem> data" beside
// it, unless --data-dir names another) and has the editor of a plug-in core
// of the product's definition over that folder save every factory program
// as a preset file, "<program>.preset", in the folder "Factory" of the user
// presets folder (made when missing), one program at a time as the editor
// does it. Failures have a message and exit code 1: a plug-in that cannot
// be loaded, no factory programs, a program whose file was not written.
bool IsRTASExportCommand(const std::vector<std::string>& arguments);
std::string GetRTASExportCommandUsage();
int RunRTASExportCommand(const std::vector<std::string>& arguments,
                         const std::function<Audio::DSP::IFilter*()>& factory,
                         const Audio::Plugin::IPackageInfo* package, std::FILE* out, std::FILE* err);

} // namespace Tools
} // namespace Tavrel
