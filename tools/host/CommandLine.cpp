#include "tools/host/CommandLine.h"

#include "audio/plugin/PluginModule.h"
#include "datamodel/objects/ParamInfo.h"
#include "tools/host/PluginCommands.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <memory>
#include <unistd.h>

namespace Tavrel {
namespace Tools {

namespace {

const char* const kProgram = "tavrel-host";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool ParseBlockSize(const std::string& text, int& blockSize)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    long long value = 0;
    const std::from_chars_result result = std::from_chars(begin, end, value);
    if (begin == end || result.ec != std::errc() || result.ptr != end || value < 1 || value > kMaxBlockSize)
        return false;
    blockSize = static_cast<int>(value);
    return true;
}

std::string Padded(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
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
           "                     [--block N] [--tail]\n"
           "  tavrel-host params\n"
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
           "params    lists the plug-in's parameters (\"Bypass\", then the effect's): index, name, range,\n"
           "          default, unit, default text and, for a list, its entries by index (--set takes an\n"
           "          entry's text, or its index)\n"
           "\n" +
           GetPluginCommandsUsage();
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
    if (command != "render")
    {
        error = "unknown command " + Quoted(command);
        return false;
    }

    commandLine.command = kCommandRender;
    CRenderOptions& render = commandLine.render;
    std::vector<std::string> files;
    bool hasSideChain = false;
    for (std::size_t i = 1; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--sidechain" || argument == "--set" || argument == "--block")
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

    // The effect is made only once the input files have passed their
    // checks.
    CRenderResult result;
    bool rendered;
    {
        CProgressLine progress(err, isatty(fileno(err)) == 1);
        rendered = RenderFile(
            factory, counter, commandLine.render, result, error,
            [&progress](std::int64_t done, std::int64_t total) { progress.Update(done, total); });
    }
    if (!rendered)
    {
        std::fprintf(err, "%s: %s\n", kProgram, error.c_str());
        return kExitFailure;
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
    return kExitSuccess;
}

} // namespace Tools
} // namespace Tavrel
