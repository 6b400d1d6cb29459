/*
 * Turns the program's arguments into one command, runs it and gives back the exit code.
 * RunCommandLine is the way in: it splits "--name=value" arguments, takes out the folder options,
 * then either has ParseCommandLine read the command or hands the arguments to the module that owns
 * it. The parsing functions open no file; they return false with a message in `error`, and the
 * caller chooses the exit code. A render runs either on the effect directly or through a plug-in
 * host set up on demand. Results go to `out` unless the standard output carries data of the
 * render, and errors and progress go to `err`.
 */
#include "tools/host/CommandLine.h"

#include "audio/plugin/PluginModule.h"
#include "datamodel/objects/ParamInfo.h"
#include "foundation/system/TemporaryFiles.h"
#include "tools/host/AudioFiles.h"
#include "tools/host/GUIModule.h"
#include "tools/host/HostedCommandLine.h"
#include "tools/host/PluginCommands.h"
#include "tools/host/PluginHost.h"
#include "tools/host/RTASPluginHost.h"
#include "tools/host/SkinCommandLine.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstring>
#include <ctime>
#include <iterator>
#include <limits>
#include <memory>
#include <unistd.h>

namespace Tavrel {
namespace Tools {

namespace {

const char* const kProgram = "tavrel-host";

// For messages. The quotes make an empty or blank value visible: an empty text shows as "". Quotes
// inside the text are not escaped.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Leaves `blockSize` as it was when the text is refused. The range is checked on the wide type, so
// the cast to int cannot lose anything.
bool ParseBlockSize(const std::string& text, int& blockSize)
{
    long long value = 0;
    if (!ParseWholeNumber(text, 1, kMaxBlockSize, value))
        return false;
    blockSize = static_cast<int>(value);
    return true;
}

// Fills up with spaces on the right: "ab" at width 5 gets three. A text of the full width or more
// comes back whole, never cut, and that test also keeps the unsigned subtraction from wrapping
// round.
std::string Padded(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// A frame: a whole number from 0.
bool ParseFrame(const std::string& text, std::int64_t& frame)
{
    long long value = 0;
    if (!ParseWholeNumber(text, 0, std::numeric_limits<long long>::max(), value))
        return false;
    // Set only after a successful parse, so a refused text leaves the caller's default in place.
    frame = value;
    return true;
}

bool ParseDiff(const std::vector<std::string>& arguments, CDiffOptions& diff, std::string& error)
{
    std::vector<std::string> files;
    bool hasFrom = false;
    bool hasTo = false;
    for (std::size_t i = 1; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        if (argument == "--from" || argument == "--to")
        {
            // Refers to the flag of the option at hand, so one piece of code serves both; setting
            // `seen` below marks that option as given.
            bool& seen = argument == "--from" ? hasFrom : hasTo;
            if (seen)
            {
                error = argument + " given twice";
                return false;
            }
            if (i + 1 >= arguments.size())
            {
                error = argument + " needs a frame";
                return false;
            }
            // Moving `i` here consumes the value, so the loop does not take it for a file or an
            // option on its next turn.
            const std::string& value = arguments[++i];
            if (!ParseFrame(value, argument == "--from" ? diff.from : diff.to))
            {
                error = argument + " takes a whole number of frames from 0, not " + Quoted(value);
                return false;
            }
            seen = true;
        }
        else if (argument.size() > 1 && argument[0] == '-')
        {
            error = "unknown option " + Quoted(argument);
            return false;
        }
        else
        {
            // A lone "-" lands here too, since the option test above wants at least two
            // characters; it names the standard input. An empty argument is also collected and
            // then refused after the loop.
            files.push_back(argument);
        }
    }
    if (files.size() != 2 || files[0].empty() || files[1].empty())
    {
        error = "\"diff\" needs two audio files";
        return false;
    }
    // Compared only when --to was given, since otherwise `diff.to` holds its default and not a
    // frame the user chose. Equal bounds pass: --from 10 --to 10 is an empty range, as TO is
    // excluded.
    if (hasTo && diff.to < diff.from)
    {
        error = "--to comes before --from";
        return false;
    }
    diff.pathA = files[0];
    diff.pathB = files[1];
    return true;
}

// --preset FILE and --save-preset FILE, each at most once, at arguments[i]
// (i moves past the value).
bool ParsePresetOption(const std::vector<std::string>& arguments, std::size_t& i, CRenderOptions& render,
                       std::vector<std::string>& seen, std::string& error)
{
    const std::string& argument = arguments[i];
    // An empty name is refused like a missing one, because an empty path in the render options
    // stands for "not given" and the option would be dropped without a word.
    if (i + 1 >= arguments.size() || arguments[i + 1].empty())
    {
        error = argument + " needs a file name";
        return false;
    }
    if (std::find(seen.begin(), seen.end(), argument) != seen.end())
    {
        error = argument + " given twice";
        return false;
    }
    // `argument` is bound to the option's element, not to the index, so it still names the option
    // after `i` moves on in the next statement.
    seen.push_back(argument);
    (argument == "--preset" ? render.presetPath : render.savePresetPath) = arguments[++i];
    return true;
}

// The right-aligned counterpart of Padded, for the number columns of the parameter list: "7" at
// width 5 gets four spaces before it.
std::string PaddedLeft(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

} // namespace

// ---------------------------------------------------------------------------
// Parsing

namespace {

// The block size limits are written out in this text, while ParseBlockSize checks against
// kMaxBlockSize, so a change of the constant needs a change here. The same holds for the option
// names, which ParseCommandLine and the tables of SplitOptionValues spell out again.
std::string GetRenderUsage()
{
    return "  tavrel-host render INPUT OUTPUT [--sidechain FILE] [--set \"NAME=VALUE\" ...] [--block N] [--tail]\n"
           "                     [--engine plugin|filter] [--automate FRAME:NAME=VALUE ...] [--midi FILE]\n"
           "                     [--bypass-from FRAME] [--report-outputs FILE] [--learn NAME] [--print-params]\n"
           "                     [--threads] [--preset FILE] [--save-preset FILE] [--quiet]\n"
           "render    renders INPUT (mono or stereo, any format libsndfile reads; \"-\" reads the standard\n"
           "          input) through the effect into OUTPUT, a 32-bit float WAV file at the input's rate and\n"
           "          channel count (\"-\" writes the standard output; the messages then go to the error\n"
           "          stream). Starts on the user's \"Default.preset\" when there is one (and says so).\n"
           "  --sidechain FILE  feeds FILE to the effect's side-chain input (shorter: silence after; a mono\n"
           "                    file feeds every channel of a stereo input)\n"
           "  --set NAME=VALUE  sets a parameter before rendering: a number (\".\" decimals) or a value as\n"
           "                    \"params\" shows it (\"22.0 k\", \"22.0 kHz\", \"-6 dB\", \"Side Chain=External\");\n"
           "                    a list takes its entry's text first (\"Pre LC Slope=12\" is 12 dB/oct), else\n"
           "                    its index; anything else is refused; repeat for more parameters\n"
           "  --block N         block size in frames, 1 to 65536 (default 512)\n"
           "  --tail            also renders the effect's latency and tail after the input ends,\n"
           "                    ending once the output has stayed below -120 dBFS for a second\n"
           "  --engine E        \"plugin\" (the default) renders through the plug-in as a host sees it;\n"
           "                    \"filter\" drives the effect directly\n"
           "  --automate FRAME:NAME=VALUE\n"
           "                    a host's change of NAME before the block that holds FRAME, ramped over\n"
           "                    that block; repeat for more\n"
           "  --midi FILE       MIDI input: a Standard MIDI File (each event at its time by the file's\n"
           "                    tempo map) or text lines \"FRAME cc CH NUM VAL\", \"FRAME pc CH PROG\",\n"
           "                    \"FRAME raw HH ...\" (channels 1 to 16; \"#\" starts a comment line)\n"
           "  --bypass-from FRAME  bypasses the plug-in from the block that holds FRAME on\n"
           "  --report-outputs FILE  one line per block that published output data: its first frame,\n"
           "                    then NAME=VALUE for every output and meter, tab-separated\n"
           "  --learn NAME      the first control change teaches NAME its controller (MIDI learn)\n"
           "  --print-params    prints every parameter's final value\n"
           "  --threads         processes on a thread of its own while the main thread automates\n"
           "  --preset FILE     loads the preset FILE into the plug-in before rendering (--set values\n"
           "                    apply over it); a file that is not a preset renders nothing (exit code 4)\n"
           "  --save-preset FILE  saves the plug-in's state as a preset FILE after rendering\n"
           "  --quiet           no progress line (shown on a terminal during a render longer than a few\n"
           "                    seconds)\n"
           "                    (--midi, --bypass-from, --report-outputs, --learn and the presets need\n"
           "                    the plug-in)\n";
}

std::string GetDiffUsage()
{
    return "  tavrel-host diff A B [--from FRAME] [--to FRAME]\n"
           "diff      prints the largest absolute sample difference of two audio files of one rate\n"
           "          and channel count (frames past a file's end count as silence; \"-\" reads the\n"
           "          standard input), optionally over frames FROM to TO (TO excluded); exits 0 when\n"
           "          they are the same, 1 when they differ, 2 on trouble (as cmp does)\n";
}

std::string GetParamsUsage()
{
    return "  tavrel-host params\n"
           "params    lists the plug-in's parameters (\"Bypass\", then the effect's): index (from 0, as\n"
           "          --set and the presets count them), name, range, default, unit, default text and, for\n"
           "          a list, its entries by index (--set takes an entry's text, or its index)\n";
}

// The four signal codes are 128 plus the signal numbers 1, 2, 13 and 15. They are literal text
// here, while OnStopSignal computes its code from kExitSignalBase, so the two have to stay in
// step.
std::string GetExitCodesUsage()
{
    return "Options take their value as the next argument or after \"=\" (--block=64).\n"
           "Exit codes: 0 done; 1 failed (files, names, values); 2 command line not understood; 4 a preset\n"
           "--preset names was refused; diff and plugin chunk compare: 0 same, 1 different, 2 trouble;\n"
           "129, 130, 141, 143: stopped by SIGHUP, SIGINT, SIGPIPE, SIGTERM (temporary files removed).\n";
}

// The first arguments that count as a command. A name left out is read by ParseCommandLine as
// unknown and gets no "COMMAND --help"; a name added here also needs a branch in GetCommandUsage,
// or its help prints nothing.
const char* const kCommands[] = {"render", "diff",     "params",  "info",   "paths", "prefs",
                                 "map",    "programs", "defines", "plugin", "hosted", "skin"};

bool IsKnownCommand(const std::string& command)
{
    return std::find(std::begin(kCommands), std::end(kCommands), command) != std::end(kCommands);
}

} // namespace

// Gives an empty text for a name it does not know. ParseCommandLine lets only names from kCommands
// through as a help topic. "params" is tested before IsPluginCommand, so its text is the one of
// this file in any case.
std::string GetCommandUsage(const std::string& command)
{
    if (command == "render")
        return GetRenderUsage();
    if (command == "diff")
        return GetDiffUsage();
    if (command == "params")
        return GetParamsUsage();
    if (IsPluginCommand(command))
        return GetPluginCommandUsage(command);
    if (command == "plugin")
        return GetRTASPluginCommandUsage();
    if (command == "hosted")
        return GetHostedCommandsUsage();
    if (command == "skin")
        return GetSkinCommandUsage();
    return std::string();
}

std::string GetUsage()
{
    return "Usage:\n" + GetRenderUsage() + GetDiffUsage() + GetParamsUsage() + "  tavrel-host --help | --version | help COMMAND | COMMAND --help\n\n" +
           GetPluginCommandsUsage() + "\nThe plug-in built for the host's plug-in library:\n" + GetRTASPluginCommandUsage() +
           "\n" + GetHostedCommandsUsage() + "\n" + GetSkinCommandUsage() + "\n" + GetExitCodesUsage();
}

// The macro has to be a string literal set by the build; a build without it still compiles and
// reports "unknown".
std::string GetProgramVersion()
{
#ifdef TAVREL_HOST_VERSION
    return TAVREL_HOST_VERSION;
#else
    return "unknown";
#endif
}

bool ShowsProgress(bool terminal, bool quiet) { return terminal && !quiet; }

namespace {

// Only what is safe in a signal handler: unlinks and _exit.
void OnStopSignal(int signal)
{
    // Must come before _exit, which runs no destructors or exit handlers: nothing after it would
    // remove the files of a stopped render. The code then tells the signal, 130 for SIGINT (2).
    System::RemoveTemporaryFiles();
    ::_exit(kExitSignalBase + signal);
}

} // namespace

// Has to run before the first temporary file is made for a stop to clean up every one. Clearing
// the whole structure also sets its flags to 0.
void InstallStopHandlers()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Each handler runs with all four signals blocked, so a second Ctrl-C or a SIGTERM cannot
    // start another handler in the middle of the removal.
    for (int signal : {SIGHUP, SIGINT, SIGPIPE, SIGTERM})
        sigaddset(&action.sa_mask, signal);
    for (int signal : {SIGHUP, SIGINT, SIGPIPE, SIGTERM})
        ::sigaction(signal, &action, nullptr);
}

namespace {

// The options of every command that take a value.
const char* const kValueOptions[] = {
    "--sidechain", "--set", "--block", "--engine", "--automate", "--midi", "--bypass-from", "--report-outputs",
    "--learn", "--preset", "--save-preset", "--from", "--to", "--user-root", "--data-dir",
    "--program-change-channel", "--refresh-rate", "--cc", "--type", "--automation-log", "--chunk", "--transport",
    "--midi-out", "--snapshot", "--play", "--shell", "--class", "--max-block"};
// Those that take none.
const char* const kFlagOptions[] = {"--tail", "--print-params", "--threads", "--quiet", "--save", "--bypass", "--loop",
                                    "--help", "--version"};

bool IsOneOf(const std::string& name, const char* const* names, std::size_t count)
{
    return std::find(names, names + count, name) != names + count;
}

} // namespace

// Brings "--block=64" into the form "--block", "64", so that the parsers handle one form only. The
// split is at the first "=": "--set=Gain=3" gives "--set" and "Gain=3". On failure `arguments` is
// unchanged, as the new list is swapped in at the very end.
bool SplitOptionValues(std::vector<std::string>& arguments, std::string& error)
{
    std::vector<std::string> split;
    for (const std::string& argument : arguments)
    {
        const std::string::size_type equals = argument.find('=');
        // An argument without the two dashes stays whole, so the "Gain=3" that follows a separate
        // --set is not torn apart. The comparison copes with arguments shorter than two
        // characters.
        if (argument.compare(0, 2, "--") != 0 || equals == std::string::npos)
        {
            split.push_back(argument);
            continue;
        }
        const std::string name = argument.substr(0, equals);
        if (IsOneOf(name, kValueOptions, sizeof(kValueOptions) / sizeof(kValueOptions[0])))
        {
            split.push_back(name);
            // "--midi=" yields an empty argument here rather than none, so the option does not
            // swallow the next argument as its value, and the parser can refuse the empty one.
            split.push_back(argument.substr(equals + 1));
        }
        else if (IsOneOf(name, kFlagOptions, sizeof(kFlagOptions) / sizeof(kFlagOptions[0])))
        {
            // Refused here because after a split the stray value would pass for a file name.
            error = name + " takes no value";
            return false;
        }
        else
        {
            // An option that is in neither table stays as typed, so ParseCommandLine's "unknown
            // option" message shows the whole argument. A new option that takes a value has to be
            // added to kValueOptions, or its "=" form ends here.
            split.push_back(argument);
        }
    }
    arguments.swap(split);
    return true;
}

// Expects arguments that went through SplitOptionValues, with the command first and no program
// name. The cases are tried in order: version, help, a command's --help, then the commands
// themselves. When it returns false, `commandLine` may be partly filled and must not be used.
bool ParseCommandLine(const std::vector<std::string>& arguments, CCommandLine& commandLine, std::string& error)
{
    commandLine = CCommandLine();
    if (arguments.empty())
    {
        error = "no command given";
        return false;
    }
    const std::string& command = arguments[0];
    if (command == "--version")
    {
        if (arguments.size() > 1)
        {
            error = "unexpected argument " + Quoted(arguments[1]);
            return false;
        }
        commandLine.command = kCommandVersion;
        return true;
    }
    if (command == "--help" || command == "-h" || command == "help")
    {
        // "help COMMAND" shows that command's usage.
        if (arguments.size() > (command == "help" ? 2u : 1u))
        {
            // "help" may have one topic after it, while "--help" and "-h" stand alone: "help
            // render" passes and "--help render" is refused.
            error = "unexpected argument " + Quoted(arguments.back());
            return false;
        }
        // Two arguments can only mean "help TOPIC" at this point, as the other two spellings were
        // refused above.
        if (arguments.size() == 2 && !IsKnownCommand(arguments[1]))
        {
            error = "unknown command " + Quoted(arguments[1]);
            return false;
        }
        commandLine.command = kCommandHelp;
        commandLine.helpOn = arguments.size() == 2 ? arguments[1] : "";
        return true;
    }
    // "COMMAND ... --help" (or -h) shows the command's usage, whatever else
    // is there.
    if (IsKnownCommand(command))
    {
        for (std::size_t i = 1; i < arguments.size(); ++i)
        {
            // Looks at option values as well, so "render --learn -h" shows the help. That is why
            // this runs before any option is read.
            if (arguments[i] == "--help" || arguments[i] == "-h")
            {
                commandLine.command = kCommandHelp;
                commandLine.helpOn = command;
                return true;
            }
        }
    }
    if (command == "params")
    {
        if (arguments.size() > 1)
        {
            error = "\"params\" takes no arguments, not " + Quoted(arguments[1]);
            return false;
        }
        commandLine.command = kCommandParams;
        return true;
    }
    if (command == "diff")
    {
        commandLine.command = kCommandDiff;
        return ParseDiff(arguments, commandLine.diff, error);
    }
    if (command != "render")
    {
        // The known commands that are read by their own modules would end here too, if they came
        // without --help; RunCommandLine does not send them this way.
        error = "unknown command " + Quoted(command);
        return false;
    }

    commandLine.command = kCommandRender;
    CRenderOptions& render = commandLine.render;
    std::vector<std::string> files;
    bool hasSideChain = false;
    // The options given so far that may stand only once. ParsePresetOption shares the list.
    std::vector<std::string> seen;
    // The options given that the filter engine cannot serve, in the order given. They are judged
    // after the loop, because --engine may follow them: "--midi FILE --engine filter" has to fail
    // like the other order.
    std::vector<std::string> pluginOnly;
    for (std::size_t i = 1; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--preset" || argument == "--save-preset")
        {
            if (!ParsePresetOption(arguments, i, render, seen, error))
                return false;
            pluginOnly.push_back(argument);
        }
        else if (argument == "--engine" || argument == "--midi" || argument == "--bypass-from" ||
            argument == "--report-outputs" || argument == "--learn" || argument == "--automate")
        {
            // This group takes no empty value: an empty path or name in the render options means
            // the option was not given.
            if (!hasValue || arguments[i + 1].empty())
            {
                error = argument + " needs a value";
                return false;
            }
            const std::string& value = arguments[++i];
            if (argument != "--automate")
            {
                if (std::find(seen.begin(), seen.end(), argument) != seen.end())
                {
                    error = argument + " given twice";
                    return false;
                }
                seen.push_back(argument);
            }
            // Both engines can automate, and --engine makes the choice itself, so neither counts
            // as needing the plug-in.
            if (argument != "--automate" && argument != "--engine")
                pluginOnly.push_back(argument);
            if (argument == "--engine")
            {
                if (value == "plugin")
                    render.engine = kEnginePlugin;
                else if (value == "filter")
                    render.engine = kEngineFilter;
                else
                {
                    error = "--engine takes \"plugin\" or \"filter\", not " + Quoted(value);
                    return false;
                }
            }
            else if (argument == "--midi")
                render.midiPath = value;
            else if (argument == "--report-outputs")
                render.reportPath = value;
            else if (argument == "--learn")
                render.learnName = value;
            else if (argument == "--automate")
                render.automation.push_back(value);
            else if (!ParseFrame(value, render.bypassFrom))
            {
                // The branches above have taken every other name of this group, so the option here
                // is --bypass-from. A new option added to the group without a branch of its own
                // would be read as a frame number.
                error = "--bypass-from takes a whole number of frames from 0, not " + Quoted(value);
                return false;
            }
        }
        else if (argument == "--print-params")
        {
            commandLine.printParams = true;
        }
        else if (argument == "--threads")
        {
            render.threads = true;
        }
        else if (argument == "--quiet")
        {
            commandLine.quiet = true;
        }
        else if (argument == "--sidechain" || argument == "--set" || argument == "--block")
        {
            // An empty value passes this test, unlike in the group above: --sidechain refuses it
            // below, and --set keeps it as it is.
            if (!hasValue)
            {
                error = argument + " needs a value";
                return false;
            }
            const std::string& value = arguments[++i];
            if (argument == "--sidechain")
            {
                if (hasSideChain)
                {
                    error = "--sidechain given twice";
                    return false;
                }
                if (value.empty())
                {
                    error = "--sidechain needs a file name";
                    return false;
                }
                hasSideChain = true;
                render.sideChainPath = value;
            }
            else if (argument == "--set")
            {
                // Kept as text, in the order given. Names and values can only be checked against
                // the effect's parameters, and there is no effect yet while the command line is
                // read.
                render.assignments.push_back(value);
            }
            else if (!ParseBlockSize(value, render.blockSize))
            {
                error = "--block takes a whole number from 1 to " + std::to_string(kMaxBlockSize) + ", not " +
                        Quoted(value);
                return false;
            }
        }
        else if (argument == "--tail")
        {
            render.renderTail = true;
        }
        else if (argument.size() > 1 && argument[0] == '-')
        {
            error = "unknown option " + Quoted(argument);
            return false;
        }
        else
        {
            // Takes in a lone "-", a standard stream, and leaves the count and empty names to the
            // checks after the loop.
            files.push_back(argument);
        }
    }
    if (files.size() < 2)
    {
        error = "\"render\" needs an input and an output file";
        return false;
    }
    if (files.size() > 2)
    {
        error = "unexpected argument " + Quoted(files[2]);
        return false;
    }
    if (files[0].empty() || files[1].empty())
    {
        error = "empty file name";
        return false;
    }
    // Names the first such option on the command line, wherever --engine stood.
    if (render.engine == kEngineFilter && !pluginOnly.empty())
    {
        error = pluginOnly[0] + " needs the plug-in engine, not --engine filter";
        return false;
    }
    render.inputPath = files[0];
    render.outputPath = files[1];
    // One stream each way.
    const std::string* inputs[] = {&render.inputPath, &render.sideChainPath, &render.midiPath};
    const std::string* outputs[] = {&render.outputPath, &render.reportPath, &render.savePresetPath};
    // Two readers would each get a part of the one stream. A path that was not given is empty and
    // does not count, so "render - out.wav" passes and "render - out.wav --sidechain -" is
    // refused.
    if (std::count_if(std::begin(inputs), std::end(inputs), [](const std::string* p) { return *p == "-"; }) > 1)
    {
        error = "only one input can be the standard input (\"-\")";
        return false;
    }
    // Two writers would mix their bytes in one stream: "render in.wav - --report-outputs -" would
    // put text lines into the WAV data.
    if (std::count_if(std::begin(outputs), std::end(outputs), [](const std::string* p) { return *p == "-"; }) > 1)
    {
        error = "only one output can be the standard output (\"-\")";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Parameter list

std::string FormatParameterList(const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& infos)
{
    // All cells become text first and are laid out in a second pass, since a column's width is
    // known only when every row is there.
    struct CRow
    {
        std::string index, name, range, defaultValue, unit, defaultText, entries;
    };
    std::vector<CRow> rows;
    // The headings are an ordinary row, so they count towards the widths: a column is never
    // narrower than its title.
    rows.push_back({"Index", "Name", "Range", "Default", "Unit", "Default text", "Entries"});
    for (int i = 0; i < infos.GetCount(); ++i)
    {
        const DataModel::Objects::IConstParamInfo& info = infos.GetItem(i);
        CRow row;
        row.index = std::to_string(i);
        // A null name or unit becomes an empty cell, as a std::string must not be made from a null
        // pointer.
        row.name = info.GetName() != nullptr ? info.GetName() : "";
        row.range = FormatNumber(info.GetMin()) + " to " + FormatNumber(info.GetMax());
        row.defaultValue = FormatNumber(info.GetDefault());
        row.unit = info.GetUnit() != nullptr ? info.GetUnit() : "";
        row.defaultText = FormatParameterValue(info, info.GetDefault());
        // A list's entries, in index order, so that what --set takes is in
        // sight.
        for (const std::string& entry : GetListEntries(info))
            row.entries += (row.entries.empty() ? "" : ";") + entry;
        rows.push_back(row);
    }
    // Six widths for seven cells: the entries come last on the line and need no padding. The
    // widths count bytes, not characters on the screen.
    std::size_t widths[6] = {0, 0, 0, 0, 0, 0};
    for (const CRow& row : rows)
    {
        widths[0] = std::max(widths[0], row.index.size());
        widths[1] = std::max(widths[1], row.name.size());
        widths[2] = std::max(widths[2], row.range.size());
        widths[3] = std::max(widths[3], row.defaultValue.size());
        widths[4] = std::max(widths[4], row.unit.size());
        widths[5] = std::max(widths[5], row.defaultText.size());
    }
    std::string text;
    for (const CRow& row : rows)
    {
        std::string line = PaddedLeft(row.index, widths[0]) + "  " + Padded(row.name, widths[1]) + "  " +
                           Padded(row.range, widths[2]) + "  " + PaddedLeft(row.defaultValue, widths[3]) + "  " +
                           Padded(row.unit, widths[4]) + "  " + Padded(row.defaultText, widths[5]) + "  " +
                           row.entries;
        // A parameter without entries would otherwise end in the padding of the columns before.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line + "\n";
    }
    return text;
}

// ---------------------------------------------------------------------------
// Progress

double MonotonicSeconds()
{
    // The monotonic clock does not jump when the system time is set, but its zero point is
    // arbitrary, so only the difference of two readings means something. 5 s and 250000000 ns give
    // 5.25.
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A null stream switches the line off for good, and the clock is then not read. The start time
// depends on m_enabled, and members are set up in the order of their declaration, so m_enabled has
// to be declared before m_start.
CProgressLine::CProgressLine(std::FILE* stream, bool enabled, const CClock& clock)
    : m_stream(stream),
      m_enabled(enabled && stream != nullptr),
      m_clock(clock),
      m_start(m_enabled ? clock() : 0.0),
      m_lastShown(0.0),
      m_shown(false),
      m_finished(false)
{
}

// Ends the line on every way out of the scope, early returns included.
CProgressLine::~CProgressLine() { Finish(); }

// Called as often as the render likes: it prints nothing during the first kQuietSeconds, then at
// most once per kRefreshSeconds. A `total` of 0 or less means the length is not known, and the
// line then counts frames.
void CProgressLine::Update(std::int64_t done, std::int64_t total)
{
    if (!m_enabled || m_finished)
        return;
    const double now = m_clock();
    if (now - m_start < kQuietSeconds)
        return;
    // The last update always shows, so a finished render reads 100%.
    const bool complete = total > 0 && done >= total;
    // The first line does not wait for the refresh interval, as m_lastShown means nothing until
    // something was shown. Completion skips this interval but not the quiet time above, so a short
    // render prints nothing at all.
    if (m_shown && now - m_lastShown < kRefreshSeconds && !complete)
        return;
    if (total > 0)
    {
        // The division rounds down, so 999 of 1000 frames show 99% and 100% appears only at the
        // end. More frames than announced stay at 100.
        long long percent = done >= total ? 100 : static_cast<long long>(done * 100 / total);
        std::fprintf(m_stream, "\r%s: rendering %3lld%%", kProgram, percent);
    }
    else
    {
        std::fprintf(m_stream, "\r%s: rendering, %lld frames", kProgram, static_cast<long long>(done));
    }
    // The text ends without a newline, so a buffered stream could hold it back. The carriage
    // return at its start makes the next update write over it.
    std::fflush(m_stream);
    m_shown = true;
    m_lastShown = now;
}

// Works once and may be called before the destructor does so again; later updates print nothing.
// The newline is written only if a line was shown, so a quiet render leaves no blank line.
void CProgressLine::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_shown)
    {
        std::fputc('\n', m_stream);
        std::fflush(m_stream);
    }
}

// ---------------------------------------------------------------------------
// Running

std::string DescribeReplacedSamples(std::int64_t count)
{
    return "the input had " + std::to_string(count) + " non-finite sample" + (count == 1 ? "" : "s") +
           " (NaN or infinite), replaced by 0";
}

namespace {

// Writes the result as one line to `out` and everything else to `err`, so a script can read the
// output directly. A file that cannot be read is trouble, not a difference.
int RunDiff(const CDiffOptions& diff, std::FILE* out, std::FILE* err)
{
    CAudioDifference difference;
    std::string error;
    if (!DiffAudioFiles(diff.pathA, diff.pathB, diff.from, diff.to, difference, error))
        return ReportCommandError(err, error, kExitTrouble);
    if (difference.frame < 0)
        std::fputs("0\n", out);
    else
        std::fprintf(out, "%s at frame %lld, channel %d\n", FormatNumber(difference.largest).c_str(),
                     static_cast<long long>(difference.frame), difference.channel);
    // Different lengths alone do not make the files different: extra frames that are all zero
    // equal the silence they are compared with. The note tells of them while the exit code can
    // still say "same".
    if (difference.framesA != difference.framesB)
        std::fprintf(err, "%s: note: %s has %lld frames, %s %lld; frames past an end count as silence\n", kProgram,
                     DescribeAudioPath(diff.pathA).c_str(), static_cast<long long>(difference.framesA),
                     DescribeAudioPath(diff.pathB).c_str(), static_cast<long long>(difference.framesB));
    // A result that did not get out, as on a full disk, must not be reported as "same" or
    // "different".
    if (std::fflush(out) != 0)
        return kExitTrouble;
    return difference.frame < 0 ? kExitSame : kExitDifferent;
}

} // namespace

// Hands `code` back so that a caller can report and return in one statement. `usageOf` chooses the
// hint: empty prints none, "-" points to "tavrel-host --help", and "render" to "tavrel-host render
// --help".
int ReportCommandError(std::FILE* err, const std::string& message, int code, const std::string& usageOf)
{
    std::fprintf(err, "%s: %s\n", kProgram, message.c_str());
    if (!usageOf.empty())
        std::fprintf(err, "Try \"%s%s --help\" for more information.\n", kProgram,
                     usageOf == "-" ? "" : (" " + usageOf).c_str());
    return code;
}

// Unlike ReportCommandError it always prints a hint: an empty command becomes "-", the general
// help.
int ReportUsageError(std::FILE* err, const std::string& message, const std::string& usageOf)
{
    return ReportCommandError(err, message, kExitUsage, usageOf.empty() ? "-" : usageOf);
}

// Expects the arguments without the program's name. The splitting comes first, so that
// ExtractFolderOptions and all later readers see an option and its value as two arguments.
int RunCommandLine(const std::vector<std::string>& allArguments, const CFilterFactory& factory, std::FILE* out,
                   std::FILE* err, const CReplacedSamplesCounter& counter)
{
    CCommandLine commandLine;
    std::string error;
    std::vector<std::string> arguments = allArguments;
    CFolderOptions folders;
    if (!SplitOptionValues(arguments, error) || !ExtractFolderOptions(arguments, folders, error))
    {
        // The command may not be in first place yet, as folder options can stand before it, so the
        // whole list is searched for a name to give the hint for. Without one the hint is the
        // general help.
        const auto command = std::find_if(arguments.begin(), arguments.end(), IsKnownCommand);
        return ReportUsageError(err, error, command != arguments.end() ? *command : "");
    }
    // Empty when the first argument is no known command, as for "--version", a mistyped name or no
    // arguments.
    const std::string named = !arguments.empty() && IsKnownCommand(arguments[0]) ? arguments[0] : "";
    // A diff that cannot run is trouble, as cmp has it.
    const int usageCode = named == "diff" ? kExitTrouble : kExitUsage;
    // The line was understood but its folders cannot be used, so this is a plain failure without a
    // usage hint. Nothing is applied before the check has passed.
    if (!CheckFolderOptions(folders, error))
        return ReportCommandError(err, error, kExitFailure);
    ApplyFolderOptions(folders);
    // Help and the version, and the commands of this file, are read here;
    // the other commands read their own arguments. Every command's usage is
    // this library's, so that its help needs none of the modules that run it.
    const bool wantsHelp =
        !named.empty() && std::any_of(arguments.begin(), arguments.end(),
                                      [](const std::string& a) { return a == "--help" || a == "-h"; });
    // An empty `named` is included, so that ParseCommandLine handles --help and --version and also
    // words the errors for a missing or unknown command. For a command not read here,
    // `commandLine` keeps its defaults.
    const bool readHere = named.empty() || named == "render" || named == "diff" || wantsHelp;
    if (readHere)
    {
        if (!ParseCommandLine(arguments, commandLine, error))
            return ReportCommandError(err, error, usageCode, named.empty() ? "-" : named);
        if (commandLine.command == kCommandHelp)
        {
            std::fputs((commandLine.helpOn.empty() ? GetUsage() : GetCommandUsage(commandLine.helpOn)).c_str(), out);
            return std::fflush(out) == 0 ? kExitSuccess : kExitFailure;
        }
        if (commandLine.command == kCommandVersion)
        {
            std::fprintf(out, "%s %s\n", kProgram, GetProgramVersion().c_str());
            return std::fflush(out) == 0 ? kExitSuccess : kExitFailure;
        }
    }
    // From here on each module is asked in turn whether the command is its own, and its exit code
    // is passed on as it is. A render goes past all of these tests.
    if (IsHostedCommand(arguments))
        return RunHostedCommand(arguments, out, err);
    if (IsSkinCommand(arguments))
        return RunSkinCommand(arguments, out, err);
    if (IsRTASPluginCommand(arguments))
        return RunRTASPluginCommand(arguments, factory, Audio::Plugin::GetProductPackageInfo(), out, err);
    if (!arguments.empty() && IsPluginCommand(arguments[0]))
        return RunPluginCommand(arguments, factory, Audio::Plugin::GetProductPackageInfo(), out, err);
    if (commandLine.command == kCommandDiff)
        return RunDiff(commandLine.diff, out, err);

    // The effect (and the plug-in around it) is made only once the input
    // files have passed their checks.
    const CRenderOptions& render = commandLine.render;
    CRenderResult result;
    bool rendered;
    // Set by the plug-in factory below, so that a refused preset can be told from other failures,
    // which reach this function in the same way.
    bool presetRefused = false;
    {
        // The inner scope matters: the progress line shares `err` with the messages further down,
        // and its destructor ends the line before the first of them is printed.
        CProgressLine progress(err, ShowsProgress(isatty(fileno(err)) == 1, commandLine.quiet));
        const CProgressFunction update = [&progress](std::int64_t done, std::int64_t total) {
            progress.Update(done, total);
        };
        if (render.engine == kEngineFilter)
        {
            rendered = RenderFile(factory, counter, render, result, error, update);
        }
        else
        {
            // RenderThroughDriver decides when this runs. A null return means failure, with the
            // reason in `why`. It captures locals by reference, so it must not outlive this call.
            const CDriverFactory makePlugin = [&factory, &render, &presetRefused,
                                               err](std::string& why) -> CRenderDriver* {
                // A preset carries the state of the plug-in's model beside
                // its parameters: the model is there when one is loaded or
                // saved. The sound never depends on it, so a plain render
                // goes without it (and without the skin engine).
                if ((!render.presetPath.empty() || !render.savePresetPath.empty()) && !UsePluginModel(why))
                    return nullptr;
                // Owns the host during the set-up, so each early return below destroys it together
                // with what it has opened so far.
                std::unique_ptr<CPluginHost> host(new CPluginHost());
                if (!host->Open(factory, Audio::Plugin::GetProductPackageInfo(), why))
                    return nullptr;
                PrintSettingsMessages(host->GetInstance().GetConfig().GetDefaultSettings(), err);
                // The preset to load before the render, and the one to save
                // after it, started now: a path that cannot be written ends
                // the run before the render, not after it.
                if (!render.presetPath.empty() && !host->LoadPreset(render.presetPath, why))
                {
                    // Sets exit code 4 for this step alone; a failure to open the report or the
                    // preset to save stays a general failure.
                    presetRefused = true;
                    return nullptr;
                }
                // Comes after the load, so one path can serve both: "--preset P --save-preset P"
                // has read the old file before the new one is started.
                if (!render.savePresetPath.empty() && !host->OpenSavePreset(render.savePresetPath, why))
                    return nullptr;
                if (!render.reportPath.empty() && !host->OpenOutputReport(render.reportPath, why))
                    return nullptr;
                if (!render.learnName.empty() && !host->LearnController(render.learnName, why))
                    return nullptr;
                // Gives up ownership: whoever receives the pointer has to delete the host.
                return host.release();
            };
            rendered = RenderThroughDriver(makePlugin, counter, render, result, error, update);
        }
    }
    if (!rendered)
        return ReportCommandError(err, error, presetRefused ? kExitPresetRefused : kExitFailure);
    if (result.replacedSamples > 0)
        std::fprintf(err, "%s: %s\n", kProgram, DescribeReplacedSamples(result.replacedSamples).c_str());
    for (const std::string& note : result.notes)
        std::fprintf(err, "%s: note: %s\n", kProgram, note.c_str());
    // The audio itself may be what the standard output carries.
    std::FILE* report = IsStandardOutput(render.outputPath) || IsStandardOutput(render.reportPath) ||
                                IsStandardOutput(render.savePresetPath)
                            ? err
                            : out;
    // The test avoids a division by zero for a result without a rate. 66150 frames at 44100 Hz
    // give 1.5.
    const double seconds = result.sampleRate > 0 ? static_cast<double>(result.framesWritten) / result.sampleRate : 0.0;
    char duration[64];
    // Whole seconds and milliseconds are printed as two integers, so the decimal point does not
    // depend on the locale. The digits are cut, not rounded: 1.5 gives "1.500" and 1.9996 gives
    // "1.999".
    std::snprintf(duration, sizeof(duration), "%lld.%03lld", static_cast<long long>(seconds),
                  static_cast<long long>((seconds - static_cast<long long>(seconds)) * 1000.0));
    // The strings joined inside the call live until the call has returned, so their c_str()
    // pointers are valid here; moving one into a variable before the call would leave it dangling.
    std::fprintf(report, "Rendered %lld frames (%s s, %d Hz, %s) to %s%s\n",
                 static_cast<long long>(result.framesWritten), duration, result.sampleRate,
                 result.channels == 1 ? "mono" : "stereo",
                 render.outputPath == kStandardStream ? "the standard output" : render.outputPath.c_str(),
                 result.startPreset.empty() ? "" : (", starting on the user preset " + Quoted(result.startPreset)).c_str());
    // A render in which no controller was learned still counts as done: the exit code is not
    // changed, and only the message goes to `err` instead of the report.
    if (!render.learnName.empty())
    {
        if (result.learned)
            std::fprintf(report, "Learned: %s follows controller %d on channel %d\n", render.learnName.c_str(),
                         result.learnedNumber, result.learnedChannel);
        else
            std::fprintf(err, "%s: no control change came for %s to learn\n", kProgram,
                         Quoted(render.learnName).c_str());
    }
    if (commandLine.printParams)
    {
        // These are the values after the render, so automation and MIDI changes show in them. They
        // follow the summary on the same stream and so stay out of audio written to the standard
        // output.
        std::fputs("Final parameter values:\n", report);
        for (const CParameterValue& parameter : result.finalParameters)
            std::fprintf(report, "%s=%s (%s)\n", parameter.name.c_str(), FormatNumber(parameter.value).c_str(),
                         parameter.text.c_str());
    }
    // The files are finished by now, but a report that could not be written still makes the run
    // fail, so a script does not take a cut-off list for a full one.
    return std::fflush(report) == 0 ? kExitSuccess : kExitFailure;
}

} // namespace Tools
} // namespace Tavrel
