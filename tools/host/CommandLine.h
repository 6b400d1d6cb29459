#pragma once

// The command line of tavrel-host:
//
//   tavrel-host render INPUT.wav OUTPUT.wav [--sidechain FILE.wav]
//               [--set "NAME=VALUE" ...] [--block N] [--tail]
//               [--engine plugin|filter] [--automate FRAME:NAME=VALUE ...]
//               [--midi FILE] [--bypass-from FRAME] [--report-outputs FILE]
//               [--learn NAME] [--print-params] [--threads]
//               [--preset FILE] [--save-preset FILE] [--quiet]
//   tavrel-host diff A.wav B.wav [--from FRAME] [--to FRAME]
//   tavrel-host --help | --version | help [COMMAND] | COMMAND --help
//   tavrel-host params | info | paths | prefs ... | map NAME CC-VALUE
//                                                (tools/host/PluginCommands.h)
//
// Every command also takes --user-root DIR and --data-dir DIR, which move the
// plug-in's folders (PluginCommands.h).
//
// Options take their value as the next argument or after "=" ("--block 64",
// "--block=64"). "tavrel-host COMMAND --help" shows one command's usage,
// "tavrel-host --version" the program's version.
//
// Messages go to the error stream, prefixed "tavrel-host: "; a command line
// that is not understood gets one line saying why and a hint where the
// usage is. "-" as an input file reads the standard input, as an output file
// writes the standard output (the messages that would go there then go to
// the error stream).
//
// Exit codes: 0 on success, 1 when a render or a listing failed (files,
// parameter names or values), 2 for a command line that is not understood
// (a block size out of range included), 4 for a preset that --preset names
// and the plug-in refuses; `diff` and `plugin chunk compare` answer as cmp
// does: 0 when the two are the same, 1 when they differ, 2 on trouble. A run
// stopped by SIGHUP, SIGINT, SIGPIPE or SIGTERM removes its temporary files
// and exits with 128 + the signal's number (129, 130, 141, 143).

#include "audio/dsp/Filter.h"
#include "tools/host/EffectHost.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace Tavrel {
namespace Tools {

const int kExitSuccess = 0;
const int kExitFailure = 1;
const int kExitUsage = 2;
// A preset that --preset names was refused (unreadable, not well-formed XML,
// not a preset): nothing was rendered and nothing written.
const int kExitPresetRefused = 4;
// What `diff` and `plugin chunk compare` answer.
const int kExitSame = 0;
const int kExitDifferent = 1;
const int kExitTrouble = 2;
// Added to a signal's number for the exit code of a run it stopped.
const int kExitSignalBase = 128;

// Writes "tavrel-host: MESSAGE" to `err` and returns the code; with a
// command (a usage error), a second line tells where its usage is
// ("Try \"tavrel-host COMMAND --help\" ..."; "-" names the whole usage).
int ReportCommandError(std::FILE* err, const std::string& message, int code, const std::string& usageOf = "");
// The same with kExitUsage.
int ReportUsageError(std::FILE* err, const std::string& message, const std::string& usageOf);

// Splits "--NAME=VALUE" into "--NAME" and "VALUE" for the options that take
// a value; false with a message for an option that takes none given one.
bool SplitOptionValues(std::vector<std::string>& arguments, std::string& error);

// The version the program shows.
std::string GetProgramVersion();

// Whether a render shows its progress line: on a terminal, unless --quiet.
bool ShowsProgress(bool terminal, bool quiet);

// The program's signal handling: SIGHUP, SIGINT, SIGPIPE and SIGTERM remove
// the temporary files being written (foundation/system/TemporaryFiles.h)
// and end the program with kExitSignalBase + the signal.
void InstallStopHandlers();

enum ECommand
{
    kCommandHelp,
    kCommandVersion,
    kCommandRender,
    kCommandParams,
    kCommandDiff
};

struct CDiffOptions
{
    std::string pathA;
    std::string pathB;
    std::int64_t from = 0;
    // -1: to the end.
    std::int64_t to = -1;
};

struct CCommandLine
{
    ECommand command = kCommandHelp;
    CRenderOptions render;
    // Print the final parameter values after a render.
    bool printParams = false;
    // No progress line.
    bool quiet = false;
    // `help COMMAND` or `COMMAND --help`: the command whose usage to show
    // (empty: all).
    std::string helpOn;
    CDiffOptions diff;
};

// Reads the arguments after the program name. Fails with a message for an
// unknown command or option, a missing or extra argument, a block size that
// is not a whole number from 1 to kMaxBlockSize, a frame that is not a whole
// number from 0, an option given twice that takes one value, and an option
// of the plug-in engine with --engine filter.
bool ParseCommandLine(const std::vector<std::string>& arguments, CCommandLine& commandLine, std::string& error);

// The usage text of every command.
std::string GetUsage();
// One command's usage ("render", "diff", "params", "plugin", ...); empty for
// a command that does not exist.
std::string GetCommandUsage(const std::string& command);

// The table of `tavrel-host params`: one line per parameter description
// (the plug-in core's: "Bypass", then the effect's) with its index, name,
// range, default, unit, the text of the default and, for a list, its entries
// in index order (joined by ";").
std::string FormatParameterList(const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& infos);

// Seconds on a monotonic clock.
typedef std::function<double()> CClock;
double MonotonicSeconds();

// The progress line of a render on a terminal: nothing during the first
// kQuietSeconds (short renders stay quiet), then "\r"-rewritten percentages
// at most every kRefreshSeconds (the complete one at once), and a final
// newline once something was shown.
class CProgressLine
{
public:
    static constexpr double kQuietSeconds = 3.0;
    static constexpr double kRefreshSeconds = 0.25;

    // `enabled` false shows nothing at all (not a terminal).
    CProgressLine(std::FILE* stream, bool enabled, const CClock& clock = MonotonicSeconds);
    CProgressLine(const CProgressLine&) = delete;
    CProgressLine& operator=(const CProgressLine&) = delete;
    ~CProgressLine();

    void Update(std::int64_t done, std::int64_t total);
    // Ends the line when one was shown.
    void Finish();
    bool HasShown() const { return m_shown; }

private:
    std::FILE* m_stream;
    bool m_enabled;
    CClock m_clock;
    double m_start;
    double m_lastShown;
    bool m_shown;
    bool m_finished;
};

// What a render reports of the non-finite input samples the effect
// replaced (a count above 0).
std::string DescribeReplacedSamples(std::int64_t count);

// Runs one command line (arguments after the program name) and answers the
// exit code. The result goes to `out`, messages and the progress line to
// `err` (the progress line only when `err` is a terminal). With a counter,
// a render that had non-finite input samples replaced says how many.
int RunCommandLine(const std::vector<std::string>& arguments, const CFilterFactory& factory, std::FILE* out,
                   std::FILE* err, const CReplacedSamplesCounter& counter = CReplacedSamplesCounter());

} // namespace Tools
} // namespace Tavrel
