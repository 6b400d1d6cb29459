#pragma once

// The commands of tavrel-host that drive a hosted plug-in (a VST or a VST3
// module, tools/host/gui/HostedPlugins.h, or a component bundle's Audio Unit,
// tools/host/gui/HostedAUPlugins.h):
//
//   tavrel-host hosted list MODULE
//   tavrel-host hosted params MODULE [--shell ID | --class ID]
//   tavrel-host hosted render MODULE INPUT.wav OUTPUT.wav [--shell ID | --class ID]
//               [--set PARAM=VALUE ...] [--block N] [--max-block N]
//               [--midi FILE] [--midi-out FILE] [--bypass] [--threads]
//   tavrel-host hosted editor MODULE [--snapshot FILE.png] [--shell ID | --class ID]
//   tavrel-host hosted state save|load MODULE FILE [--shell ID | --class ID]
//   (tools/host/gui/HostedStateCommands.h)
//
// list prints the module's plug-ins, one line "ID<TAB>NAME" each (a VST
// module that is no shell: id 0 and its file's name; a VST3 module: its
// audio classes, by their 32-digit ids). params loads the plug-in and
// prints its description, channels, latency and tail, then one line per
// parameter "INDEX<TAB>NAME<TAB>UNIT<TAB>VALUE<TAB>TEXT" and one per program
// "program INDEX<TAB>NAME". render processes INPUT (mono or stereo) through
// the plug-in at the file's rate into OUTPUT (32-bit float WAV, the plug-in's
// outputs up to two channels), in blocks of N frames (default 512), with
// the largest block announced as --max-block (default: none, so that longer
// blocks go in slices); --set gives a parameter (its index or name) a
// value first (normalised for VST, in the plug-in's own units for VST3),
// --bypass bypasses the plug-in, --threads processes on a thread of its
// own. --midi feeds the events of a MIDI file (MIDIFiles.h: a Standard
// MIDI File or text lines, as render reads them) to the plug-in; --midi-out
// writes what the plug-in sent, at the frames it sent them, as lines
// "FRAME STATUS DATA1 [DATA2]" with the bytes in hexadecimal
// ("2000 90 3C 64"), which --midi reads back. editor opens the plug-in's editor in the hosted plug-in editor
// window, lets the run loop run its pending work and writes the window's
// content to FILE.png.
//
// Exit codes as RunCommandLine: 1 for a module that does not load, a
// plug-in without what the command needs and files that cannot be read or
// written (nothing is left at an output path then), 2 for a command line
// that is not understood.

#include "tools/host/MIDIFiles.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Tavrel {
namespace Tools {

// Whether the arguments are a "hosted" command.
bool IsHostedCommand(const std::vector<std::string>& arguments);
std::string GetHostedCommandsUsage();
// Runs one (arguments after the program name, folder options taken out)
// in the GUI commands' module (tools/host/GUIModule.h).
int RunHostedCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

// A MIDI event of a hosted render at a frame of the whole render; the
// render reads its --midi file as every render does (MIDIFiles.h).
typedef CTimedMIDIEvent CHostedMIDIEvent;

// The lines "FRAME STATUS DATA1 [DATA2]" (bytes in hexadecimal) of what a
// hosted plug-in sent; ReadMIDIFile reads them back.
std::string FormatHostedMIDI(const std::vector<CHostedMIDIEvent>& events);

} // namespace Tools
} // namespace Tavrel
