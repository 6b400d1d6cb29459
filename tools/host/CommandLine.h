#pragma once

// The command line of tavrel-host:
//
//   tavrel-host render INPUT.wav OUTPUT.wav [--sidechain FILE.wav]
//               [--set "NAME=VALUE" ...] [--block N] [--tail]
//               [--engine plugin|filter] [--automate FRAME:NAME=VALUE ...]
//               [--midi FILE] [--bypass-from FRAME] [--report-outputs FILE]
//               [--learn NAME] [--print-params] [--threads]
//               [--preset FILE] [--save-preset FILE]
//   tavrel-host diff A.wav B.wav [--from FRAME] [--to FRAME]
//   tavrel-host --help
//   tavrel-host params | info | paths | prefs ... | map NAME CC-VALUE
//                                                (tools/host/PluginCommands.h)
//
// Every command also takes --user-root DIR and --data-dir DIR, which move the
// plug-in's folders (PluginCommands.h).
//
// Messages go to the error stream, prefixed "tavrel-host: "; the exit code
// is 0 on success, 1 when a render or a listing failed (files, parameter
// names or values), 2 for a command line that is not understood (a block
// size out of range included) and 4 for a preset that --preset names and the
// plug-in refuses.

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

// Writes "tavrel-host: MESSAGE" and the usage text (when given) to `err`;
// returns the code.
int ReportCommandError(std::FILE* err, const std::string& message, int code, const std::string& usage = "");

enum ECommand
{
    kCommandHelp,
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
    CDiffOptions diff;
};

// Reads the arguments after the program name. Fails with a message for an
// unknown command or option, a missing or extra argument, a block size that
// is not a whole number from 1 to kMaxBlockSize, a frame that is not a whole
// number from 0, an option given twice that takes one value, and an option
// of the plug-in engine with --engine filter.
bool ParseCommandLine(const std::vector<std::string>& arguments, CCommandLine& commandLine, std::string& error);

// The usage text.
std::string GetUsage();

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
