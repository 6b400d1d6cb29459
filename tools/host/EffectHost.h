#pragma once

// Drives a filter the way an audio host and the plug-in core drive the
// effect, so that files rendered here sound as they would in a session:
//
// - the I/O configuration is chosen for the file's channel count (1 or 2),
//   with a "Side Chain" input bus when a side-chain signal is given;
// - Init gets the file's sample rate and the chosen configuration;
// - the starting values (defaults, then what the caller sets) reach the
//   filter through SetProperties before the first block, as a restored
//   session state does, so the render starts on them without a ramp;
// - every block: the values changed since the last block are written into
//   the end set of the properties variations, the per-sample ramps computed
//   ((new - old) / block length), the block processed and the changes
//   committed, so a change between blocks glides over the next block.
//
// Parameter names and values are read as a user types them: numbers in the
// classic "C" locale whatever the process locale, or the parameter's display
// text through its own text-to-value converter.
//
// One thread: the host is not locked. After Prepare, ProcessBlock allocates
// nothing.

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/Filter.h"
#include "audio/dsp/MIDIEvent.h"
#include "audio/dsp/PropertiesVariations.h"
#include "tools/host/RenderDriver.h"
#include "tools/host/MIDIFiles.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Tavrel {
namespace Tools {

// The parameter of that name: an exact match, else the only match that
// ignores letter case; -1 when there is none.
int FindParameter(const IConstParamInfos& infos, const std::string& name);
// The same among the filter's input parameters.
int FindParameter(const Audio::DSP::IFilter& filter, const std::string& name);

// The whole text (surrounding blanks allowed) as a finite number in the
// classic "C" locale; a leading "+" is allowed.
bool ParseNumber(const std::string& text, double& value);
// The whole text as a whole number from `low` to `high`: digits with an
// optional leading "+" (or "-" when low is negative), nothing else.
bool ParseWholeNumber(const std::string& text, long long low, long long high, long long& value);

// The entries of a list: a switch or a whole-number parameter whose display
// texts are not simply its values (at most kMaxListEntries of them). Entry
// i is the display text of the value minimum + i. Empty for any other
// parameter.
const int kMaxListEntries = 256;
std::vector<std::string> GetListEntries(const DataModel::Objects::IConstParamInfo& info);

// A value typed for a parameter. For a list, an entry's display text first
// (letter case ignored, with or without the parameter's unit), so "12"
// selects the entry shown as "12", not the thirteenth; then, as for every
// parameter, a number (for a list: the entry's index, snapped), or else a
// text the parameter's converter understands (a number with its unit). The
// value must be finite and inside the parameter's range; it is then snapped
// to the parameter's type (whole numbers for lists and switches).
bool ParseParameterValue(const DataModel::Objects::IConstParamInfo& info, const std::string& text, double& value,
                         std::string& error);

// "NAME=VALUE": the name up to the first "=", blanks around it ignored,
// among the given parameters (or the filter's input parameters).
bool ParseAssignment(const IConstParamInfos& infos, const std::string& assignment, CParameterSetting& setting,
                     std::string& error);
bool ParseAssignment(const Audio::DSP::IFilter& filter, const std::string& assignment, CParameterSetting& setting,
                     std::string& error);

// The shortest text that reads back as the same double, in the classic "C"
// locale.
std::string FormatNumber(double value);
// The parameter's display text of a value.
std::string FormatParameterValue(const DataModel::Objects::IConstParamInfo& info, double value);

class CEffectHost : public CRenderDriver
{
public:
    // The filter stays the caller's.
    explicit CEffectHost(Audio::DSP::IFilter& filter);
    CEffectHost(const CEffectHost&) = delete;
    CEffectHost& operator=(const CEffectHost&) = delete;
    ~CEffectHost() override;

    // The filter's input parameters.
    const IConstParamInfos& GetParamInfos() const override { return m_filter.GetInputParamInfos(); }

    // Chooses the configuration, initialises the filter for the rate, sizes
    // every buffer for blocks of up to maxBlockSize frames and hands the
    // filter its starting values: the defaults with `initial` applied. A
    // rate outside kMinSampleRate to kMaxSampleRate fails before the filter
    // is touched.
    bool Prepare(double sampleRate, int channels, bool sideChain, int maxBlockSize,
                 const std::vector<CParameterSetting>& initial, std::string& error) override;

    // A value for the next block, which ramps to it from the current one.
    // Ignored for an index outside the parameters.
    void SetParameter(int index, double value) override;
    // The value the filter has (or ramps to in the next block).
    double GetParameter(int index) const override;

    // One block of `frames` frames (1 to the maxBlockSize of Prepare; other
    // counts process nothing). `input` and `output` hold the layout's
    // channels count of buffers; `sideChain` as many, or null for silence.
    // The caller's input is copied first, so the filter never writes it.
    void ProcessBlock(const float* const* input, const float* const* sideChain, float* const* output,
                      int frames) override;

    // Frames of output that follow the end of the input: latency plus tail;
    // -1 for an endless tail.
    std::int64_t GetTailLength() const override;
    const CChannelLayout& GetLayout() const override { return m_layout; }
    int GetMaxBlockSize() const { return m_maxBlockSize; }
    Audio::DSP::IFilter& GetFilter() const { return m_filter; }
    Audio::DSP::IFilter& GetEffect() const override { return m_filter; }

private:
    Audio::DSP::IFilter& m_filter;
    CChannelLayout m_layout;
    int m_maxBlockSize;
    bool m_prepared;
    bool m_changed;
    Audio::DSP::CFilterPropertiesVariations m_variations;
    CBlockStaging m_staging;
};

// ---------------------------------------------------------------------------
// Rendering files

// What renders the audio: the plug-in as a host sees it (its core, its
// "Bypass", its MIDI control and output publication), or the effect driven
// directly as a filter.
enum ERenderEngine
{
    kEnginePlugin,
    kEngineFilter
};

struct CRenderOptions
{
    std::string inputPath;
    std::string outputPath;
    // Empty: no side-chain signal.
    std::string sideChainPath;
    // "NAME=VALUE" texts, applied in order (a later one wins).
    std::vector<std::string> assignments;
    int blockSize = kDefaultBlockSize;
    // Renders the effect's latency and tail after the input ends, ending
    // early once the output stays quiet (kTailSilenceSeconds).
    bool renderTail = false;
    // Which engine RunCommandLine renders through.
    ERenderEngine engine = kEnginePlugin;
    // "FRAME:NAME=VALUE" texts: a host's change of the parameter before the
    // block that holds the frame, ramped over that block as every change
    // between blocks is. Changes for one block apply in order.
    std::vector<std::string> automation;
    // A MIDI file (MIDIFiles.h: a Standard MIDI File or text lines); empty:
    // none. Plug-in engine only.
    std::string midiPath;
    // The plug-in is bypassed from the block that holds this frame on; -1:
    // never. Plug-in engine only.
    std::int64_t bypassFrom = -1;
    // A file that gets one line per block that published output data; empty:
    // none. Plug-in engine only.
    std::string reportPath;
    // The input parameter whose controller the stream's first control change
    // teaches it (MIDI learn); empty: none. Plug-in engine only.
    std::string learnName;
    // Processing runs on a thread of its own while the main thread reads
    // the files, automates and reads the published values.
    bool threads = false;
    // A preset file the plug-in loads before the render, and one it saves
    // its state into after the render; empty: none. Plug-in engine only.
    std::string presetPath;
    std::string savePresetPath;
};

// One parameter's value after a render.
struct CParameterValue
{
    std::string name;
    double value = 0.0;
    // Its display text.
    std::string text;
};

struct CRenderResult
{
    int sampleRate = 0;
    int channels = 0;
    std::int64_t framesWritten = 0;
    // Non-finite input samples the filter replaced; -1 when it keeps no
    // count (or none was asked for).
    std::int64_t replacedSamples = -1;
    // Every parameter the settings name, with its final value.
    std::vector<CParameterValue> finalParameters;
    // What MIDI learn taught, when it was asked for and a control change
    // came: the controller's channel (1 to 16) and number.
    bool learned = false;
    int learnedChannel = 0;
    int learnedNumber = 0;
    // What the user should know of the render (a program change that loaded
    // nothing, a mono side chain fed to every channel), one sentence each.
    std::vector<std::string> notes;
    // The user preset the plug-in started on by itself (the user's
    // "Default.preset"); empty when it started on a factory program, its
    // defaults or a preset the options gave.
    std::string startPreset;
};

// "FRAME:NAME=VALUE" among the parameters.
struct CAutomationEvent
{
    std::int64_t frame = 0;
    CParameterSetting setting;
};
bool ParseAutomation(const IConstParamInfos& infos, const std::string& text, CAutomationEvent& event,
                     std::string& error);


// Makes the filter to host; the caller owns it (null: it could not be made).
typedef std::function<Audio::DSP::IFilter*()> CFilterFactory;
// Reads how many non-finite input samples the filter replaced since its
// Init; -1 when it keeps no count.
typedef std::function<std::int64_t(Audio::DSP::IFilter&)> CReplacedSamplesCounter;

// Called after every block with the frames done and the frames expected
// (0 when not known).
typedef std::function<void(std::int64_t done, std::int64_t total)> CProgressFunction;

// A tail ends early once the output has stayed below kTailSilenceLevel
// (-120 dBFS) in every channel for kTailSilenceSeconds; an endless tail ends
// so too, or after kMaxEndlessTailSeconds at the latest. A sample that is
// not a number counts as loud.
const double kTailSilenceSeconds = 1.0;
const float kTailSilenceLevel = 1e-6f;
const double kMaxEndlessTailSeconds = 30.0;

// Makes the driver of a render, owned by the caller; null with `error` set
// when it cannot.
typedef std::function<CRenderDriver*(std::string& error)> CDriverFactory;

// Renders the input file through a driver made by `factory` once the input
// files and the options passed their checks (RenderFile comes here too):
// the starting values and the automation from the options, the MIDI file's
// events block by block, and the bypass switch when the options ask; with
// `threads`, the blocks run on a processing thread. Files and checks as
// RenderFile says; afterwards the counter, when given, reads the effect's
// replaced samples and the result takes the final parameter values.
bool RenderThroughDriver(const CDriverFactory& factory, const CReplacedSamplesCounter& counter,
                         const CRenderOptions& options, CRenderResult& result, std::string& error,
                         const CProgressFunction& progress = CProgressFunction());

// Renders the input file through the filter into a 32-bit float WAV file of
// the input's rate and channel count. A side-chain file must have the
// input's rate and one channel or as many as the input; a shorter one is
// continued with silence, a longer one cut. Every check runs before any
// output is written; on failure `error` says why, no output file is written
// and a file already at the output path stays as it was (a device or a pipe
// there may have taken part of the output: it is written into, never
// replaced).
bool RenderFile(Audio::DSP::IFilter& filter, const CRenderOptions& options, CRenderResult& result,
                std::string& error, const CProgressFunction& progress = CProgressFunction());

// The same with a filter made by `factory` only once the input files (and
// the block size) have passed their checks, so a file that cannot be
// rendered builds nothing. After the render the counter, when given, reads
// the filter's replaced samples into the result.
bool RenderFile(const CFilterFactory& factory, const CReplacedSamplesCounter& counter, const CRenderOptions& options,
                CRenderResult& result, std::string& error, const CProgressFunction& progress = CProgressFunction());

} // namespace Tools
} // namespace Tavrel
