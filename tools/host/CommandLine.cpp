#include "tools/host/CommandLine.h"

#include "audio/plugin/PluginModule.h"
#include "datamodel/objects/ParamInfo.h"
#include "tools/host/AudioFiles.h"
#include "tools/host/GUIModule.h"
#include "tools/host/HostedCommands.h"
#include "tools/host/PluginCommands.h"
#include "tools/host/PluginHost.h"
#include "tools/host/RTASPluginHost.h"
#include "tools/host/SkinCommand.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <limits>
#include <memory>
#include <unistd.h>

namespace Tavrel {
namespace Tools {

namespace {

const char* const kProgram = "tavrel-host";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool ParseBlockSize(const std::string& text, int& blockSize)
{
    long long value = 0;
    if (!ParseWholeNumber(text, 1, kMaxBlockSize, value))
        return false;
    blockSize = static_cast<int>(value);
    return true;
}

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
            files.push_back(argument);
        }
    }
    if (files.size() != 2 || files[0].empty() || files[1].empty())
    {
        error = "\"diff\" needs two audio files";
        return false;
    }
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
    seen.push_back(argument);
    (argument == "--preset" ? render.presetPath : render.savePresetPath) = arguments[++i];
    return true;
}

std::string GetPresetOptionsUsage()
{
    return "  --preset FILE     loads the preset FILE into the plug-in before rendering (--set values\n"
           "                    apply over it); a file that is not a preset renders nothing (exit code 4)\n"
           "  --save-preset FILE  saves the plug-in's state as a preset FILE after rendering\n";
}

std::string PaddedLeft(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

} // namespace

// ---------------------------------------------------------------------------
// Parsing

std::string GetUsage()
{
    return "Usage:\n"
           "  tavrel-host render INPUT.wav OUTPUT.wav [--sidechain FILE.wav] [--set \"NAME=VALUE\" ...]\n"
           "                     [--block N] [--tail] [--engine plugin|filter]\n"
           "                     [--automate FRAME:NAME=VALUE ...] [--midi FILE] [--bypass-from FRAME]\n"
           "                     [--report-outputs FILE] [--learn NAME] [--print-params] [--threads]\n"
           "                     [--preset FILE] [--save-preset FILE]\n"
           "  tavrel-host diff A.wav B.wav [--from FRAME] [--to FRAME]\n"
           "  tavrel-host params\n"
           "  tavrel-host skin FILE.xml [--snapshot FILE.png]\n"
           "  tavrel-host --help\n"
           "\n"
           "render    renders INPUT (mono or stereo, any format libsndfile reads) through the effect\n"
           "          into OUTPUT, a 32-bit float WAV file at the input's rate and channel count.\n"
           "  --sidechain FILE  feeds FILE to the effect's side-chain input (shorter: silence after)\n"
           "  --set NAME=VALUE  sets a parameter before rendering: a number (\".\" decimals) or its\n"
           "                    display text (\"Side Chain=External\"); a list takes its entry's\n"
           "                    text first (\"Pre LC Slope=12\" is 12 dB/oct), else its index;\n"
           "                    repeat for more parameters\n"
           "  --block N         block size in frames, 1 to 65536 (default 512)\n"
           "  --tail            also renders the effect's latency and tail after the input ends,\n"
           "                    ending once the output has stayed below -120 dBFS for a second\n"
           "  --engine E        \"plugin\" (the default) renders through the plug-in as a host sees it;\n"
           "                    \"filter\" drives the effect directly\n"
           "  --automate FRAME:NAME=VALUE\n"
           "                    a host's change of NAME before the block that holds FRAME, ramped over\n"
           "                    that block; repeat for more\n"
           "  --midi FILE       MIDI input: lines \"FRAME cc CH NUM VAL\" and \"FRAME pc CH PROG\"\n"
           "                    (channels 1 to 16; \"#\" starts a comment line)\n"
           "  --bypass-from FRAME  bypasses the plug-in from the block that holds FRAME on\n"
           "  --report-outputs FILE  one line per block that published output data: its first frame,\n"
           "                    then NAME=VALUE for every output and meter, tab-separated\n"
           "  --learn NAME      the first control change teaches NAME its controller (MIDI learn)\n"
           "  --print-params    prints every parameter's final value\n"
           "  --threads         processes on a thread of its own while the main thread automates\n" +
           GetPresetOptionsUsage() +
           "                    (--midi, --bypass-from, --report-outputs, --learn and the presets need\n"
           "                    the plug-in)\n"
           "diff      prints the largest absolute sample difference of two audio files of one rate\n"
           "          and channel count (frames past a file's end count as silence), optionally\n"
           "          over frames FROM to TO (TO excluded)\n"
           "params    lists the plug-in's parameters (\"Bypass\", then the effect's): index, name, range,\n"
           "          default, unit, default text and, for a list, its entries by index (--set takes an\n"
           "          entry's text, or its index)\n"
           "\n" +
           GetPluginCommandsUsage() + "\n" + GetRTASPluginCommandUsage() + "\n" + GetHostedCommandsUsage();
}

bool ParseCommandLine(const std::vector<std::string>& arguments, CCommandLine& commandLine, std::string& error)
{
    commandLine = CCommandLine();
    if (arguments.empty())
    {
        error = "no command given";
        return false;
    }
    const std::string& command = arguments[0];
    if (command == "--help" || command == "-h" || command == "help")
    {
        if (arguments.size() > 1)
        {
            error = "unexpected argument " + Quoted(arguments[1]);
            return false;
        }
        commandLine.command = kCommandHelp;
        return true;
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
        error = "unknown command " + Quoted(command);
        return false;
    }

    commandLine.command = kCommandRender;
    CRenderOptions& render = commandLine.render;
    std::vector<std::string> files;
    bool hasSideChain = false;
    std::vector<std::string> seen;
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
        else if (argument == "--sidechain" || argument == "--set" || argument == "--block")
        {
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
    if (render.engine == kEngineFilter && !pluginOnly.empty())
    {
        error = pluginOnly[0] + " needs the plug-in engine, not --engine filter";
        return false;
    }
    render.inputPath = files[0];
    render.outputPath = files[1];
    return true;
}

// ---------------------------------------------------------------------------
// Parameter list

std::string FormatParameterList(const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& infos)
{
    struct CRow
    {
        std::string index, name, range, defaultValue, unit, defaultText, entries;
    };
    std::vector<CRow> rows;
    rows.push_back({"Index", "Name", "Range", "Default", "Unit", "Default text", "Entries"});
    for (int i = 0; i < infos.GetCount(); ++i)
    {
        const DataModel::Objects::IConstParamInfo& info = infos.GetItem(i);
        CRow row;
        row.index = std::to_string(i);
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
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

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

CProgressLine::~CProgressLine() { Finish(); }

void CProgressLine::Update(std::int64_t done, std::int64_t total)
{
    if (!m_enabled || m_finished)
        return;
    const double now = m_clock();
    if (now - m_start < kQuietSeconds)
        return;
    // The last update always shows, so a finished render reads 100%.
    const bool complete = total > 0 && done >= total;
    if (m_shown && now - m_lastShown < kRefreshSeconds && !complete)
        return;
    if (total > 0)
    {
        long long percent = done >= total ? 100 : static_cast<long long>(done * 100 / total);
        std::fprintf(m_stream, "\r%s: rendering %3lld%%", kProgram, percent);
    }
    else
    {
        std::fprintf(m_stream, "\r%s: rendering, %lld frames", kProgram, static_cast<long long>(done));
    }
    std::fflush(m_stream);
    m_shown = true;
    m_lastShown = now;
}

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

int RunDiff(const CDiffOptions& diff, std::FILE* out, std::FILE* err)
{
    CAudioDifference difference;
    std::string error;
    if (!DiffAudioFiles(diff.pathA, diff.pathB, diff.from, diff.to, difference, error))
    {
        std::fprintf(err, "%s: %s\n", kProgram, error.c_str());
        return kExitFailure;
    }
    if (difference.frame < 0)
        std::fputs("0\n", out);
    else
        std::fprintf(out, "%s at frame %lld, channel %d\n", FormatNumber(difference.largest).c_str(),
                     static_cast<long long>(difference.frame), difference.channel);
    if (difference.framesA != difference.framesB)
        std::fprintf(err, "%s: note: %s has %lld frames, %s %lld; frames past an end count as silence\n", kProgram,
                     Quoted(diff.pathA).c_str(), static_cast<long long>(difference.framesA),
                     Quoted(diff.pathB).c_str(), static_cast<long long>(difference.framesB));
    return std::fflush(out) == 0 ? kExitSuccess : kExitFailure;
}

} // namespace

int ReportCommandError(std::FILE* err, const std::string& message, int code, const std::string& usage)
{
    std::fprintf(err, "%s: %s\n%s", kProgram, message.c_str(), usage.c_str());
    return code;
}

int RunCommandLine(const std::vector<std::string>& allArguments, const CFilterFactory& factory, std::FILE* out,
                   std::FILE* err, const CReplacedSamplesCounter& counter)
{
    CCommandLine commandLine;
    std::string error;
    std::vector<std::string> arguments = allArguments;
    CFolderOptions folders;
    if (!ExtractFolderOptions(arguments, folders, error))
    {
        std::fprintf(err, "%s: %s\n%s", kProgram, error.c_str(), GetUsage().c_str());
        return kExitUsage;
    }
    ApplyFolderOptions(folders);
    if (IsHostedCommand(arguments))
        return RunHostedCommand(arguments, out, err);
    if (IsSkinCommand(arguments))
        return RunSkinCommand(arguments, out, err);
    if (IsRTASPluginCommand(arguments))
        return RunRTASPluginCommand(arguments, factory, Audio::Plugin::GetProductPackageInfo(), out, err);
    if (!arguments.empty() && IsPluginCommand(arguments[0]))
        return RunPluginCommand(arguments, factory, Audio::Plugin::GetProductPackageInfo(), out, err);

    if (!ParseCommandLine(arguments, commandLine, error))
    {
        std::fprintf(err, "%s: %s\n%s", kProgram, error.c_str(), GetUsage().c_str());
        return kExitUsage;
    }
    if (commandLine.command == kCommandHelp)
    {
        std::fputs(GetUsage().c_str(), out);
        return kExitSuccess;
    }
    if (commandLine.command == kCommandDiff)
        return RunDiff(commandLine.diff, out, err);

    // The effect (and the plug-in around it) is made only once the input
    // files have passed their checks.
    const CRenderOptions& render = commandLine.render;
    CRenderResult result;
    bool rendered;
    bool presetRefused = false;
    {
        CProgressLine progress(err, isatty(fileno(err)) == 1);
        const CProgressFunction update = [&progress](std::int64_t done, std::int64_t total) {
            progress.Update(done, total);
        };
        if (render.engine == kEngineFilter)
        {
            rendered = RenderFile(factory, counter, render, result, error, update);
        }
        else
        {
            const CDriverFactory makePlugin = [&factory, &render, &presetRefused,
                                               err](std::string& why) -> CRenderDriver* {
                // A preset carries the state of the plug-in's model beside
                // its parameters: the model is there when one is loaded or
                // saved. The sound never depends on it, so a plain render
                // goes without it (and without the skin engine).
                if ((!render.presetPath.empty() || !render.savePresetPath.empty()) && !UsePluginModel(why))
                    return nullptr;
                std::unique_ptr<CPluginHost> host(new CPluginHost());
                if (!host->Open(factory, Audio::Plugin::GetProductPackageInfo(), why))
                    return nullptr;
                PrintSettingsMessages(host->GetInstance().GetConfig().GetDefaultSettings(), err);
                // The preset to load before the render, and the one to save
                // after it, started now: a path that cannot be written ends
                // the run before the render, not after it.
                if (!render.presetPath.empty() && !host->LoadPreset(render.presetPath, why))
                {
                    presetRefused = true;
                    return nullptr;
                }
                if (!render.savePresetPath.empty() && !host->OpenSavePreset(render.savePresetPath, why))
                    return nullptr;
                if (!render.reportPath.empty() && !host->OpenOutputReport(render.reportPath, why))
                    return nullptr;
                if (!render.learnName.empty() && !host->LearnController(render.learnName, why))
                    return nullptr;
                return host.release();
            };
            rendered = RenderThroughDriver(makePlugin, counter, render, result, error, update);
        }
    }
    if (!rendered)
    {
        std::fprintf(err, "%s: %s\n", kProgram, error.c_str());
        return presetRefused ? kExitPresetRefused : kExitFailure;
    }
    if (result.replacedSamples > 0)
        std::fprintf(err, "%s: %s\n", kProgram, DescribeReplacedSamples(result.replacedSamples).c_str());
    const double seconds = result.sampleRate > 0 ? static_cast<double>(result.framesWritten) / result.sampleRate : 0.0;
    char duration[64];
    std::snprintf(duration, sizeof(duration), "%lld.%03lld", static_cast<long long>(seconds),
                  static_cast<long long>((seconds - static_cast<long long>(seconds)) * 1000.0));
    std::fprintf(out, "Rendered %lld frames (%s s, %d Hz, %s) to %s\n", static_cast<long long>(result.framesWritten),
                 duration, result.sampleRate, result.channels == 1 ? "mono" : "stereo",
                 commandLine.render.outputPath.c_str());
    if (!render.learnName.empty())
    {
        if (result.learned)
            std::fprintf(out, "Learned: %s follows controller %d on channel %d\n", render.learnName.c_str(),
                         result.learnedNumber, result.learnedChannel);
        else
            std::fprintf(err, "%s: no control change came for %s to learn\n", kProgram,
                         Quoted(render.learnName).c_str());
    }
    if (commandLine.printParams)
    {
        std::fputs("Final parameter values:\n", out);
        for (const CParameterValue& parameter : result.finalParameters)
            std::fprintf(out, "%s=%s (%s)\n", parameter.name.c_str(), FormatNumber(parameter.value).c_str(),
                         parameter.text.c_str());
    }
    return std::fflush(out) == 0 ? kExitSuccess : kExitFailure;
}

} // namespace Tools
} // namespace Tavrel
