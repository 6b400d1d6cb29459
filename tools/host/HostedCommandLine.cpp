/*
 * Recognises a "hosted" command line, holds its help text and forwards the command to the GUI
 * module, so that this side does none of the plug-in work itself. RunHostedCommand reaches the
 * module through RunGUIModuleCommand, which loads it on first use. FormatHostedMIDI stands apart
 * from that path: it needs nothing but the events it is given.
 */
#include "tools/host/HostedCommandLine.h"

#include "tools/host/CommandLine.h"
#include "tools/host/GUIModule.h"

#include <algorithm>

namespace Tavrel {
namespace Tools {

// Only the first word is compared, and exactly, so a bare "hosted" counts as well. The empty test
// has to come first because arguments[0] does not exist in an empty vector.
bool IsHostedCommand(const std::vector<std::string>& arguments)
{
    return !arguments.empty() && arguments[0] == "hosted";
}

std::string GetHostedCommandsUsage()
{
    // One literal joined from many, with its own final newline. The block limits and the default
    // are typed into the text, so a change to them has to be made here by hand.
    return "Hosted plug-ins (VST, VST3 and Audio Unit modules: a .vst, .vst3 or .component bundle, or a VST\n"
           "module's shared object):\n"
           "  tavrel-host hosted list MODULE\n"
           "  tavrel-host hosted params MODULE [--shell ID | --class ID]\n"
           "  tavrel-host hosted render MODULE INPUT.wav OUTPUT.wav [--shell ID | --class ID] [--set PARAM=VALUE ...]\n"
           "                     [--block N] [--max-block N] [--midi FILE] [--midi-out FILE] [--bypass]\n"
           "                     [--threads]\n"
           "  tavrel-host hosted editor MODULE [--snapshot FILE.png] [--shell ID | --class ID]\n"
           "  tavrel-host hosted state save|load MODULE FILE [--shell ID | --class ID]\n"
           "  tavrel-host hosted scan [--format vst|vst3]\n"
           "list      the module's plug-ins: id (a VST module that is no shell: 0; a VST3 class: 32 hexadecimal\n"
           "          digits) and name\n"
           "params    the plug-in's description, channels, latency, tail, parameters (index, name, unit,\n"
           "          normalised value, display text) and programs\n"
           "render    INPUT through the plug-in into OUTPUT (its outputs, up to two channels)\n"
           "  --shell ID        the plug-in of a VST shell module\n"
           "  --class ID        the audio class of a VST3 module, or the unit of a component bundle as\n"
           "                    TYPE:SUBT:MANU (default: its first)\n"
           "  --set PARAM=VALUE a parameter (index or name) takes a value first: normalised for VST,\n"
           "                    in the plug-in's own units for VST3\n"
           "  --block N         block size, 1 to 65536 (default 512)\n"
           "  --max-block N     the largest block announced (default none: longer blocks go in slices)\n"
           "  --midi FILE       MIDI input, as render reads it: a Standard MIDI File or text lines\n"
           "                    (\"FRAME cc CH NUM VAL\", \"FRAME pc CH PROG\", \"FRAME STATUS DATA1 [DATA2]\")\n"
           "  --midi-out FILE   writes the MIDI the plug-in sent, as lines \"FRAME STATUS DATA1 [DATA2]\"\n"
           "  --bypass          bypasses the plug-in\n"
           "  --threads         processes on a thread of its own\n"
           "editor    opens the plug-in's editor in its window on the X display until the window is closed;\n"
           "          --snapshot writes what the editor drew to a PNG instead (read back from the X server\n"
           "          for a plug-in that draws into its own X window)\n"
           "state     save: the plug-in's saved form, as the plug-in state keeps it, into FILE; load: reads\n"
           "          FILE into a new value of the module's format and prints its name, its state (loaded,\n"
           "          missing, empty) and the form it saves\n"
           "scan      every plug-in in the plug-in folders ($VST_PATH, else ~/.vst, ~/.lxvst,\n"
           "          /usr/local/lib/vst, /usr/local/lib/lxvst, /usr/lib/vst, /usr/lib/lxvst; $VST3_PATH,\n"
           "          else ~/.vst3, /usr/local/lib/vst3, /usr/lib/vst3), one line each: path, name, vendor,\n"
           "          unique id or class id, category, inputs / outputs, editor; a module that does not\n"
           "          load: its path and the reason. Each module is probed in a process of its own\n";
}

int RunHostedCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err)
{
    // The arguments go over unchanged, the leading "hosted" included. The exit code is the
    // module's own, or kExitFailure when its function cannot be reached.
    return RunGUIModuleCommand(kHostedCommandEntry, arguments, out, err);
}

// Writes one line per event in the order given, without sorting. An event at frame 480 with length
// 2 and the bytes C0 05 becomes "480 C0 05"; its third byte is left out.
std::string FormatHostedMIDI(const std::vector<CHostedMIDIEvent>& events)
{
    std::string text;
    for (const CHostedMIDIEvent& event : events)
    {
        char line[64];
        // A length of 0 still prints the status byte, and a length of 7 is cut to 3, which keeps
        // the loop below within the three bytes of an event.
        const int length = std::min(std::max(event.length, 1), 3);
        // The frame takes at most 20 characters and each byte three more with its space, 29 in
        // all, so the line fits its 64 and the remaining size computed below cannot wrap.
        int written = std::snprintf(line, sizeof(line), "%lld %02X", static_cast<long long>(event.frame),
                                    static_cast<unsigned>(event.bytes[0]));
        for (int b = 1; b < length; ++b)
            written += std::snprintf(line + written, sizeof(line) - static_cast<std::size_t>(written), " %02X",
                                     static_cast<unsigned>(event.bytes[b]));
        text += line;
        text += "\n";
    }
    return text;
}

} // namespace Tools
} // namespace Tavrel
