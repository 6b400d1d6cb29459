/*
 * Renders sound files through an audio effect: text settings become parameter values, the input
 * goes through the effect block by block, and the result is written out. The render functions
 * first open and check the inputs, then RenderOpened parses the settings, prepares the driver,
 * runs the input and the optional tail, and commits the output last. CEffectHost drives a filter
 * directly and must be prepared before it processes; it keeps a start and an end set of parameter
 * values so that a change reaches the filter with the next block. CBlockSequencer applies
 * automation, bypass and MIDI ahead of each block, which may run on CProcessingThread.
 */
#include "tools/host/EffectHost.h"

#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/IOConfiguration.h"
#include "audio/dsp/MIDIEventBuffer.h"
#include "audio/dsp/ProcessInfo.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/ParamType.h"
#include "datamodel/objects/ParamValueToText.h"
#include "tools/host/AudioFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace Tavrel {
namespace Tools {

using Audio::DSP::CAudioInitSettings;
using Audio::DSP::CAudioStreams;
using Audio::DSP::CProcessingBlock;
using Audio::DSP::IBusInfo;
using Audio::DSP::IFilter;
using Audio::DSP::IIOConfiguration;
using Audio::DSP::IProcessInfo;
using DataModel::Objects::IConstParamInfo;

namespace {

// A fixed set of characters instead of std::isspace, whose answer depends on the process locale
// and which must not be given a negative char, such as a byte of a UTF-8 text where char is
// signed.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string Trimmed(const std::string& text)
{
    // Both ends stop where they meet, so a text of blanks alone gives the empty string. " 12 dB "
    // gives "12 dB": blanks inside the text stay.
    std::string::size_type begin = 0;
    std::string::size_type end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Letter case folded in the classic locale only: names are ASCII, and the
// process locale must not change what matches.
char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `a` must not be null; callers test a name from the parameter infos before they pass it. Only the
// letters A to Z are folded, so any other byte has to match exactly.
bool EqualIgnoringCase(const char* a, const std::string& b)
{
    const std::size_t length = std::strlen(a);
    if (length != b.size())
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool EqualIgnoringCase(const std::string& a, const std::string& b) { return EqualIgnoringCase(a.c_str(), b); }

// The text without the parameter's unit at its end (any letter case) and
// the blanks before it.
std::string WithoutUnit(const std::string& text, const IConstParamInfo& info)
{
    const std::string unit = info.GetUnit() != nullptr ? Trimmed(info.GetUnit()) : "";
    // The size test has to come before the substr: with a text shorter than the unit the
    // subtraction would wrap around and substr would throw. With the unit "dB", "12 dB" gives "12"
    // and "dB" alone gives the empty text, a case ParseParameterValue guards against.
    if (unit.empty() || text.size() < unit.size() ||
        !EqualIgnoringCase(unit, text.substr(text.size() - unit.size())))
        return text;
    return Trimmed(text.substr(0, text.size() - unit.size()));
}

std::string NameOf(const IConstParamInfo& info) { return info.GetName() != nullptr ? info.GetName() : ""; }

} // namespace

// ---------------------------------------------------------------------------
// Names and values

int FindParameter(const IFilter& filter, const std::string& name)
{
    return FindParameter(filter.GetInputParamInfos(), name);
}

int FindParameter(const IConstParamInfos& infos, const std::string& name)
{
    // Two passes: the first takes an exact match at once, the second ignores letter case and
    // accepts a name only when a single parameter fits. With parameters "Mix" and "MIX", "MIX"
    // finds the second, while "mix" fits both and gives -1, the same answer as for an unknown
    // name.
    const int count = infos.GetCount();
    for (int i = 0; i < count; ++i)
    {
        const char* candidate = infos.GetItem(i).GetName();
        if (candidate != nullptr && name == candidate)
            return i;
    }
    int found = -1;
    for (int i = 0; i < count; ++i)
    {
        const char* candidate = infos.GetItem(i).GetName();
        if (candidate != nullptr && EqualIgnoringCase(candidate, name))
        {
            if (found >= 0)
                return -1; // ambiguous without the exact case
            found = i;
        }
    }
    return found;
}

// Reads a plain decimal number with blanks around it and nothing else; `value` is written only on
// success. "inf" and "nan", which from_chars accepts, are turned away by the finiteness test.
bool ParseNumber(const std::string& text, double& value)
{
    const std::string trimmed = Trimmed(text);
    const char* begin = trimmed.data();
    const char* end = begin + trimmed.size();
    // from_chars reads the classic format whatever the locale, but takes no
    // "+" sign.
    if (begin != end && *begin == '+')
    {
        // Once the plus is skipped, from_chars would read the rest of "+-5" as -5, so a second
        // sign is refused here.
        ++begin;
        if (begin != end && (*begin == '-' || *begin == '+'))
            return false;
    }
    if (begin == end)
        return false;
    double parsed = 0.0;
    const std::from_chars_result result = std::from_chars(begin, end, parsed);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// Unlike ParseNumber this does not trim, so callers that allow blanks do it themselves. A number
// too large for long long makes from_chars report an error, so it fails just as one outside `low`
// to `high` does.
bool ParseWholeNumber(const std::string& text, long long low, long long high, long long& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
    {
        ++begin;
        if (begin != end && *begin == '-')
            return false;
    }
    if (begin == end)
        return false;
    long long parsed = 0;
    const std::from_chars_result result = std::from_chars(begin, end, parsed);
    if (result.ec != std::errc() || result.ptr != end || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

// The entry at position i belongs to the value ceil(lowest) + i; ParseParameterValue counts on
// that to turn a matched entry back into a value. An empty list means that the parameter has no
// named entries: it is not a whole-number type, its range is unbounded, empty or too long, or its
// values show as plain numbers.
std::vector<std::string> GetListEntries(const IConstParamInfo& info)
{
    std::vector<std::string> entries;
    const DataModel::Objects::EParamType type = info.GetType();
    if (type != DataModel::Objects::kParamTypeBoolean && type != DataModel::Objects::kParamTypeInteger)
        return entries;
    // The limits may come in either order and need not be whole, so they are sorted and rounded
    // inwards: 0.5 to 3.2 lists 1, 2 and 3.
    const double low = std::ceil(std::min(info.GetMin(), info.GetMax()));
    const double high = std::floor(std::max(info.GetMin(), info.GetMax()));
    if (!std::isfinite(low) || !std::isfinite(high) || high < low || high - low + 1.0 > kMaxListEntries)
        return entries;
    bool named = false;
    for (double v = low; v <= high; v += 1.0)
    {
        entries.push_back(Trimmed(FormatParameterValue(info, v)));
        double shown = 0.0;
        // One entry that does not read back as its own value makes the whole list named. A range 0
        // to 2 shown as "0 ms", "1 ms", "2 ms" with the unit "ms" stays unnamed; shown as "Off",
        // "1 ms", "2 ms" it is kept, numbers included.
        named = named || !ParseNumber(WithoutUnit(entries.back(), info), shown) || shown != v;
    }
    if (!named)
        entries.clear(); // plain whole numbers: nothing to list
    return entries;
}

namespace {

// The text without `affix` at its start (or end), letter case ignored,
// blanks trimmed; the text itself when it does not begin (or end) so.
std::string WithoutPrefix(const std::string& text, const std::string& affix)
{
    if (affix.empty() || text.size() < affix.size() || !EqualIgnoringCase(affix, text.substr(0, affix.size())))
        return text;
    return Trimmed(text.substr(affix.size()));
}

std::string WithoutSuffix(const std::string& text, const std::string& affix)
{
    // An empty affix leaves the text as it is, untrimmed. That is the case where the display's
    // template has nothing after its number.
    if (affix.empty() || text.size() < affix.size() ||
        !EqualIgnoringCase(affix, text.substr(text.size() - affix.size())))
        return text;
    return Trimmed(text.substr(0, text.size() - affix.size()));
}

// The scale of an SI prefix as the display texts write it (the micro sign
// also as UTF-8 or "u"); 0 for anything else. Letter case counts: "m" is
// milli, "M" mega.
double PrefixScale(const std::string& prefix)
{
    static const struct
    {
        const char* text;
        double scale;
    } kPrefixes[] = {{"\xB5", 1e-6}, {"\xC2\xB5", 1e-6}, {"u", 1e-6}, {"m", 1e-3},
                     {"k", 1e3},     {"M", 1e6},         {"G", 1e9},  {"T", 1e12}};
    for (const auto& known : kPrefixes)
        if (prefix == known.text)
            return known.scale;
    // No real prefix has the scale 0, so the caller can use it as "not a prefix".
    return 0.0;
}

// A number as the parameter's display text writes it: the number, then
// optionally the SI prefix (when the display uses them) and the unit, with
// or without blanks, inside the literal text of the display's template.
// False with what is left over when the text starts with a number but has
// more after it than that; false with `leftover` empty when it does not
// start with a number at all.
bool ParseShownNumber(const IConstParamInfo& info, const std::string& text, double& value, std::string& leftover)
{
    leftover.clear();
    std::string rest = text;
    bool prefixes = false;
    // A converter of another class gives a null pointer here. The text is then read without a
    // template and without SI prefixes.
    const DataModel::Objects::CParamValueToText* shown =
        dynamic_cast<const DataModel::Objects::CParamValueToText*>(&info.GetValueToText());
    if (shown != nullptr)
    {
        prefixes = shown->GetValueSuffix();
        // The template's own text around the number ("{value}x").
        const std::string pattern = shown->GetTemplate();
        // The literal text is cut off only when the template holds the placeholder exactly once,
        // since otherwise it is unclear which part surrounds the number. The 7 below is the length
        // of "{value}": for "{value}x" the suffix is "x", so "4x" leaves "4".
        const std::string::size_type at = pattern.find("{value}");
        if (at != std::string::npos && pattern.find("{value}", at + 1) == std::string::npos)
        {
            rest = WithoutPrefix(rest, Trimmed(pattern.substr(0, at)));
            rest = WithoutSuffix(rest, Trimmed(pattern.substr(at + 7)));
        }
    }
    const char* begin = rest.data();
    const char* end = begin + rest.size();
    if (begin != end && *begin == '+')
    {
        ++begin;
        if (begin != end && (*begin == '-' || *begin == '+'))
            return false;
    }
    double parsed = 0.0;
    const std::from_chars_result read = std::from_chars(begin, end, parsed);
    if (read.ec != std::errc() || read.ptr == begin)
        return false;
    // from_chars stops at the first character that is no longer part of the number, so the unit
    // and the prefix are still in what follows. For "20 kHz" with the unit "Hz" that is "kHz",
    // which WithoutUnit shortens to "k"; the scale 1e3 then makes 20000.
    std::string after = Trimmed(std::string(read.ptr, end));
    after = WithoutUnit(after, info);
    // The unit has been taken off before the prefix is looked up, so a unit spelled like a prefix
    // wins: with the unit "m", "5 m" is 5 and not 0.005.
    if (!after.empty() && prefixes && PrefixScale(after) != 0.0)
    {
        parsed *= PrefixScale(after);
        after.clear();
    }
    if (!after.empty() || !std::isfinite(parsed))
    {
        leftover = after;
        return false;
    }
    value = parsed;
    return true;
}

} // namespace

// Tries three readings in turn: a list entry, a number as the display writes it, and finally
// whatever the parameter's own converter makes of the text. Numbers then have to lie in the range
// and are snapped to the parameter's type. `value` is written only on success.
bool ParseParameterValue(const IConstParamInfo& info, const std::string& text, double& value, std::string& error)
{
    const std::string trimmed = Trimmed(text);
    const std::string bare = WithoutUnit(trimmed, info);
    // Entries are tried before numbers because an entry may itself look like one. If the values 0,
    // 1, 2 show as "1x", "2x", "4x", then "2x" matches position 1 and gives 0 + 1 = 1, where a
    // numeric reading could give 2.
    const std::vector<std::string> entries = GetListEntries(info);
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const std::string entry = WithoutUnit(entries[i], info);
        // The tests for empty text matter when only the unit was typed: "dB" without its unit is
        // empty and would otherwise match an entry that consists of the unit alone.
        if ((!trimmed.empty() && EqualIgnoringCase(entries[i], trimmed)) ||
            (!bare.empty() && EqualIgnoringCase(entry, bare)))
        {
            value = std::ceil(std::min(info.GetMin(), info.GetMax())) + static_cast<double>(i);
            return true;
        }
    }
    double parsed = 0.0;
    std::string leftover;
    bool understood = !trimmed.empty() && ParseShownNumber(info, trimmed, parsed, leftover);
    if (!understood && !trimmed.empty())
    {
        // Another display text ("Off", a ratio): what the converter reads,
        // as long as that value shows as the text typed.
        double candidate = 0.0;
        if (info.GetValueToText().TextToValue(trimmed.c_str(), candidate) && std::isfinite(candidate))
        {
            // The converter's answer counts only if it shows as the text typed, with or without
            // the unit. A converter that reads just part of a text, or falls back to some value,
            // therefore cannot turn a typing mistake into a setting.
            const std::string shown = Trimmed(FormatParameterValue(info, candidate));
            if (EqualIgnoringCase(shown, trimmed) || EqualIgnoringCase(WithoutUnit(shown, info), bare))
            {
                parsed = candidate;
                understood = true;
            }
        }
    }
    if (!understood)
    {
        error = Quoted(trimmed) + " is not a value of " + Quoted(NameOf(info));
        if (!leftover.empty())
            error += ": " + Quoted(leftover) + " is left over";
        return false;
    }
    const double low = std::min(info.GetMin(), info.GetMax());
    const double high = std::max(info.GetMin(), info.GetMax());
    // A number outside the range is an error, not clamped, and the test runs before snapping, so
    // the message shows the number as it was read.
    if (parsed < low || parsed > high)
    {
        error = FormatNumber(parsed) + " is outside the range of " + Quoted(NameOf(info)) + " (" + FormatNumber(low) +
                " to " + FormatNumber(high) + ")";
        return false;
    }
    value = DataModel::Objects::SnapValueToType(parsed, info.GetMin(), info.GetMax(), info.GetType());
    return true;
}

bool ParseAssignment(const IFilter& filter, const std::string& assignment, CParameterSetting& setting,
                     std::string& error)
{
    return ParseAssignment(filter.GetInputParamInfos(), assignment, setting, error);
}

bool ParseAssignment(const IConstParamInfos& infos, const std::string& assignment, CParameterSetting& setting,
                     std::string& error)
{
    // The split is at the first "=", so the value may contain further ones but the name cannot.
    // Blanks around both parts are dropped, here for the name and in ParseParameterValue for the
    // value; "Mix=" with nothing after it fails there as not being a value.
    const std::string::size_type equals = assignment.find('=');
    if (equals == std::string::npos)
    {
        error = "a setting is NAME=VALUE, not " + Quoted(assignment);
        return false;
    }
    const std::string name = Trimmed(assignment.substr(0, equals));
    const std::string text = assignment.substr(equals + 1);
    if (name.empty())
    {
        error = "a setting is NAME=VALUE, not " + Quoted(assignment);
        return false;
    }
    const int index = FindParameter(infos, name);
    if (index < 0)
    {
        error = "unknown parameter " + Quoted(name) + " (\"tavrel-host params\" lists them)";
        return false;
    }
    double value = 0.0;
    if (!ParseParameterValue(infos.GetItem(index), text, value, error))
        return false;
    // Reached only when name and value were both understood, so a failed call leaves the caller's
    // setting as it was.
    setting.index = index;
    setting.value = value;
    return true;
}

std::string FormatNumber(double value)
{
    // -0.0 compares equal to 0.0, so the assignment replaces it with the positive zero.
    if (value == 0.0)
        value = 0.0; // no "-0"
    char buffer[64];
    // Without a precision to_chars writes the shortest text that reads back as the same double,
    // whatever the locale, so 0.1 stays "0.1". The buffer has ample room for that.
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    if (result.ec != std::errc())
        return "?";
    return std::string(buffer, result.ptr);
}

std::string FormatParameterValue(const IConstParamInfo& info, double value)
{
    // The converter hands back an array that this function has to release with delete[]. A pointer
    // still null after the call gives an empty text, and deleting null does nothing.
    char* text = nullptr;
    info.GetValueToText().ValueToText(value, text);
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

// ---------------------------------------------------------------------------
// CEffectHost

CEffectHost::CEffectHost(IFilter& filter) : m_filter(filter), m_maxBlockSize(0), m_prepared(false), m_changed(false)
{
}

// The filter is only terminated here, not deleted: the host holds a reference, so whoever owns the
// filter must keep it alive until after this point.
CEffectHost::~CEffectHost()
{
    if (m_prepared)
        m_filter.Terminate();
}

bool CEffectHost::Prepare(double sampleRate, int channels, bool sideChain, int maxBlockSize,
                          const std::vector<CParameterSetting>& initial, std::string& error)
{
    CChannelLayout layout;
    // Checked before anything changes, so a refused call on a host that is already prepared leaves
    // its earlier preparation in place.
    if (!CheckPrepare(m_filter, sampleRate, channels, sideChain, maxBlockSize, layout, error))
        return false;

    // Calls of Init and Terminate stay paired when a host is prepared again. m_prepared is lowered
    // until the end of the method, so ProcessBlock does nothing while the set-up is incomplete.
    if (m_prepared)
        m_filter.Terminate();
    m_prepared = false;
    m_layout = layout;
    m_maxBlockSize = maxBlockSize;

    // What a host bridge passes, with the configuration and the largest
    // block known here.
    m_filter.Init(sampleRate, MakeInitSettings(layout, maxBlockSize));

    // Both value sets start on the defaults with the caller's values; the
    // start set has every flag raised, so the filter takes all of them now
    // and the first block starts on them without a ramp.
    m_variations.Init(m_filter, 1);
    const int parametersCount = m_filter.GetInputParamInfos().GetCount();
    for (const CParameterSetting& setting : initial)
    {
        // An index that is out of range is skipped without an error; the settings RenderOpened
        // passes come from FindParameter and do lie in range.
        if (setting.index < 0 || setting.index >= parametersCount)
            continue;
        m_variations.GetStartProperties().GetParams().SetValue(setting.index, setting.value);
        m_variations.GetEndProperties().GetParams().SetValue(setting.index, setting.value);
    }
    m_filter.SetProperties(m_variations.GetStartProperties());
    // The filter has just been given every value, so the flags come down on both sets. Left
    // raised, they would mark parameters as changed that nobody has touched since.
    m_variations.GetStartProperties().ClearAllDirty();
    m_variations.GetEndProperties().ClearAllDirty();
    m_changed = false;

    m_staging.Prepare(layout, maxBlockSize);
    m_prepared = true;
    return true;
}

// Writes only the end set and raises the parameter's flag; the filter hears of it with the next
// ProcessBlock. Several calls for one parameter between two blocks leave just the last value. An
// unknown index is ignored.
void CEffectHost::SetParameter(int index, double value)
{
    if (index < 0 || index >= m_variations.GetEndProperties().GetParams().GetCount())
        return;
    m_variations.GetEndProperties().GetParams().SetValue(index, value);
    m_variations.GetEndProperties().GetDirtyFlags(Audio::DSP::kParamValues).GetItem(index).SetDirty();
    m_changed = true;
}

double CEffectHost::GetParameter(int index) const
{
    // Reads the end set, so a value given to SetParameter is returned at once, even before a block
    // has carried it to the filter.
    const Containers::IConstValueVector<double>& values = m_variations.GetEndProperties().GetParamValues();
    if (index < 0 || index >= values.GetCount())
        return 0.0;
    return values.GetValue(index);
}

void CEffectHost::ProcessBlock(const float* const* input, const float* const* sideChain, float* const* output,
                               int frames)
{
    // The output is left untouched when the host is not prepared or the frame count lies outside 1
    // to the prepared maximum, which is what the staging buffers were sized for.
    if (!m_prepared || frames < 1 || frames > m_maxBlockSize)
        return;
    CProcessingBlock block;
    m_staging.Stage(input, sideChain, frames, block);
    // The variations are attached only when something changed since the last block. They cover
    // this block's actual length, so they are computed anew here for `frames` and not for the
    // maximum.
    if (m_changed)
    {
        m_variations.ComputeVariations(frames);
        block.propertiesVariations = &m_variations;
    }
    m_filter.Process(block);
    if (m_changed)
    {
        // Must come after Process, which works from the difference between the two sets. Clearing
        // m_changed lets the following blocks go out without variations until SetParameter is
        // called again.
        m_variations.CommitChanges();
        m_changed = false;
    }
    m_staging.CopyOut(output, frames);
}

// Frames to render after the input ends, or -1 for a tail without end. The latency is added
// because the effect's output lags by that much: a tail of 4800 with a latency of 64 gives 4864,
// and an effect with no tail still gives 64.
std::int64_t CEffectHost::GetTailLength() const
{
    const int tail = m_filter.GetTailSize();
    if (tail < 0)
        return -1;
    const int latency = m_filter.GetLatency();
    return static_cast<std::int64_t>(tail) + (latency > 0 ? latency : 0);
}

// ---------------------------------------------------------------------------
// MIDI files and automation

namespace {

// The largest frame an automation may name: far beyond any
// render, small enough that no frame arithmetic overflows.
const long long kMaxEventFrame = (1LL << 53);

} // namespace

bool ParseAutomation(const IConstParamInfos& infos, const std::string& text, CAutomationEvent& event,
                     std::string& error)
{
    // Split at the first colon, so a parameter name may contain one itself: "48000:Mix=50" is
    // frame 48000 and the assignment "Mix=50". The event is written only when both parts are
    // valid.
    const std::string::size_type colon = text.find(':');
    long long frame = 0;
    if (colon == std::string::npos || !ParseWholeNumber(Trimmed(text.substr(0, colon)), 0, kMaxEventFrame, frame))
    {
        error = "an automation is FRAME:NAME=VALUE with a frame from 0, not " + Quoted(text);
        return false;
    }
    CParameterSetting setting;
    if (!ParseAssignment(infos, text.substr(colon + 1), setting, error))
        return false;
    event.frame = frame;
    event.setting = setting;
    return true;
}

// ---------------------------------------------------------------------------
// Rendering files

namespace {

// Runs the driver's blocks on a thread of its own, one at a time: the main
// thread hands a block over and waits until it is done, reading what a host
// shows meanwhile. The hand-over orders every change the main thread made
// before a block ahead of that block, and the block ahead of whatever the
// main thread does after it, so a render comes out the same every time.
class CProcessingThread
{
public:
    // The thread starts inside the initializer list and may enter Run at once. That works because
    // m_thread is the last member declared, so the lock, the condition variable and the flags
    // exist by then.
    explicit CProcessingThread(CRenderDriver& driver) : m_driver(driver), m_thread(&CProcessingThread::Run, this) {}
    CProcessingThread(const CProcessingThread&) = delete;
    CProcessingThread& operator=(const CProcessingThread&) = delete;
    ~CProcessingThread()
    {
        {
            // The flag is set under the lock so that the worker cannot miss it between testing its
            // condition and going to sleep. The inner scope releases the lock before join; holding
            // it would keep the worker from waking and hang both threads.
            std::lock_guard<std::mutex> guard(m_lock);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // Returns only when the block is done, so the caller's pointers need to stay valid no longer
    // than this call, and one set of fields is enough for the hand-over.
    void ProcessBlock(const float* const* input, const float* const* sideChain, float* const* output, int frames)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_input = input;
            m_sideChain = sideChain;
            m_output = output;
            m_frames = frames;
            m_pending = true;
        }
        m_wake.notify_all();
        // Runs on the calling thread while the worker may be inside the driver's ProcessBlock, so
        // a driver has to cope with these two of its methods running at the same time.
        m_driver.WhileProcessing();
        std::unique_lock<std::mutex> guard(m_lock);
        m_wake.wait(guard, [this] { return !m_pending; });
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        for (;;)
        {
            // One condition variable serves both directions, and each side tests its own condition
            // again after waking. That also covers spurious wake-ups and a notification sent
            // before the wait began.
            m_wake.wait(guard, [this] { return m_pending || m_quit; });
            if (m_quit)
                return;
            // The block runs without the lock. The fields read below cannot change meanwhile,
            // because the caller does not store another block until it has seen m_pending fall.
            guard.unlock();
            m_driver.ProcessBlock(m_input, m_sideChain, m_output, m_frames);
            guard.lock();
            m_pending = false;
            m_wake.notify_all();
        }
    }

    CRenderDriver& m_driver;
    std::mutex m_lock;
    std::condition_variable m_wake;
    const float* const* m_input = nullptr;
    const float* const* m_sideChain = nullptr;
    float* const* m_output = nullptr;
    int m_frames = 0;
    bool m_pending = false;
    bool m_quit = false;
    // Keep this member last: the thread it starts uses all the others.
    std::thread m_thread;
};

// What a render does around each block: the host's changes before it (the
// automation, the bypass switch, the block's MIDI events), the block on the
// main thread or the processing thread, and the driver's look after it.
class CBlockSequencer
{
public:
    // Automation and MIDI events are held by reference and have to outlive the sequencer. Both
    // lists must be in frame order, since Process walks them once from front to back; RenderOpened
    // sorts the automation beforehand.
    CBlockSequencer(CRenderDriver& driver, const std::vector<CAutomationEvent>& automation,
                    const std::vector<CTimedMIDIEvent>& midi, std::int64_t bypassFrom, bool threads)
        : m_driver(driver),
          m_automation(automation),
          m_midi(midi),
          m_bypassFrom(bypassFrom),
          // Room for every event of the file: no block ever drops one.
          m_blockEvents(static_cast<int>(midi.size())),
          m_thread(threads ? new CProcessingThread(driver) : nullptr)
    {
    }

    // Blocks must come in order without gaps, as the cursors into the event lists only move
    // forwards. Changes are made on the calling thread before the block is handed over.
    bool Process(std::int64_t start, const float* const* input, const float* const* sideChain, float* const* output,
                 int frames, std::string& error)
    {
        const std::int64_t end = start + frames;
        // A change takes effect from the start of the block that contains its frame. With blocks
        // of 512, an event at frame 700 is applied before the block of frames 512 to 1023. Its
        // timing thus depends on the block size.
        while (m_nextAutomation < m_automation.size() && m_automation[m_nextAutomation].frame < end)
        {
            const CParameterSetting& setting = m_automation[m_nextAutomation].setting;
            m_driver.SetParameter(setting.index, setting.value);
            ++m_nextAutomation;
        }
        // Switched on once, at the start of the block that holds the frame, and never off again. A
        // negative frame means no bypass.
        if (m_bypassFrom >= 0 && !m_bypassed && m_bypassFrom < end)
        {
            m_driver.SetBypass(true);
            m_bypassed = true;
        }
        bool hasEvents = false;
        if (!m_midi.empty())
        {
            m_blockEvents.Clear();
            while (m_nextEvent < m_midi.size() && m_midi[m_nextEvent].frame < end)
            {
                const CTimedMIDIEvent& timed = m_midi[m_nextEvent];
                Audio::MIDI::CMIDIEvent event;
                event.SetLength(timed.length);
                for (int b = 0; b < 3; ++b)
                    event.GetData()[b] = timed.bytes[b];
                // Event times count from the start of the block: frame 700 in the block that
                // starts at 512 gets 188. An event from before the block is placed at 0 instead of
                // at a negative time.
                event.SetTime(static_cast<double>(timed.frame >= start ? timed.frame - start : 0));
                m_blockEvents.SendEvent(event);
                hasEvents = true;
                ++m_nextEvent;
            }
        }
        // Set for every block, with null when there are no events, so that the driver does not go
        // on using the buffer of an earlier block.
        m_driver.SetBlockMIDI(hasEvents ? &m_blockEvents.GetEvents() : nullptr);

        if (m_thread)
            m_thread->ProcessBlock(input, sideChain, output, frames);
        else
            m_driver.ProcessBlock(input, sideChain, output, frames);
        return m_driver.AfterBlock(start, frames, error);
    }

private:
    CRenderDriver& m_driver;
    const std::vector<CAutomationEvent>& m_automation;
    const std::vector<CTimedMIDIEvent>& m_midi;
    std::int64_t m_bypassFrom;
    bool m_bypassed = false;
    std::size_t m_nextAutomation = 0;
    std::size_t m_nextEvent = 0;
    Audio::MIDI::CBufferMIDITarget m_blockEvents;
    std::unique_ptr<CProcessingThread> m_thread;
};

// Planar buffers of one block and the pointer tables that show them.
struct CBlockBuffers
{
    // The pointer table refers to the vectors in `data`, so these must not be resized except by
    // calling Make again. Clear only overwrites the samples and leaves the pointers valid.
    void Make(int channels, int frames)
    {
        data.assign(channels, std::vector<float>(frames, 0.0f));
        pointers.resize(channels);
        for (int c = 0; c < channels; ++c)
            pointers[c] = data[c].data();
    }
    void Clear()
    {
        for (std::vector<float>& channel : data)
            std::fill(channel.begin(), channel.end(), 0.0f);
    }

    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

// The files a render reads, opened and checked before any filter is
// prepared for them.
struct CRenderInputs
{
    bool Open(const CRenderOptions& options, std::string& error)
    {
        const int blockSize = options.blockSize;
        // Tested before any file is opened, since the buffers and the driver are later sized by
        // this number.
        if (blockSize < 1 || blockSize > kMaxBlockSize)
        {
            error = "the block size must be from 1 to " + std::to_string(kMaxBlockSize) + ", not " +
                    std::to_string(blockSize);
            return false;
        }
        if (!input.Open(options.inputPath, error))
            return false;
        hasSideChain = !options.sideChainPath.empty();
        if (hasSideChain)
        {
            if (!sideChain.Open(options.sideChainPath, error))
                return false;
            // Nothing here resamples: both files are read frame for frame in step, so different
            // rates would let them drift apart.
            if (sideChain.GetFormat().sampleRate != input.GetFormat().sampleRate)
            {
                error = "the side-chain file " + Quoted(options.sideChainPath) + " runs at " +
                        std::to_string(sideChain.GetFormat().sampleRate) + " Hz, the input at " +
                        std::to_string(input.GetFormat().sampleRate) + " Hz";
                return false;
            }
        }
        // The MIDI file is read last because its event times are turned into frames at the input's
        // sample rate.
        if (!options.midiPath.empty() &&
            !ReadMIDIFile(options.midiPath, input.GetFormat().sampleRate, midi, error))
            return false;
        return true;
    }

    CAudioFileReader input;
    CAudioFileReader sideChain;
    bool hasSideChain = false;
    std::vector<CTimedMIDIEvent> midi;
};

// A host that owns the filter it drives: the filter goes after the host has
// terminated it.
struct COwnedFilter
{
    explicit COwnedFilter(IFilter* owned) : filter(owned) {}
    std::unique_ptr<IFilter> filter;
};

// The order of the bases matters. COwnedFilter is built first, so the filter exists when
// CEffectHost takes its reference, and is destroyed last, so ~CEffectHost can still call Terminate
// on it.
struct COwningEffectHost : COwnedFilter, CEffectHost
{
    explicit COwningEffectHost(IFilter* owned) : COwnedFilter(owned), CEffectHost(*filter) {}
};

// Shared by every way to render. It returns false at the first error, and since Commit is the last
// step that can fail, no failed render ever commits its output.
bool RenderOpened(CRenderDriver& driver, CRenderInputs& files, const CRenderOptions& options, CRenderResult& result,
                  std::string& error, const CProgressFunction& progress)
{
    const int blockSize = options.blockSize;
    CAudioFileReader& input = files.input;
    CAudioFileReader& sideChain = files.sideChain;
    const bool hasSideChain = files.hasSideChain;
    const CAudioFormat format = input.GetFormat();
    // This reference and the indices found through it are used again after Prepare, so a driver
    // has to keep the same parameter list throughout.
    const IConstParamInfos& infos = driver.GetParamInfos();

    // All settings and automation are parsed before the driver is prepared, so a mistyped name or
    // value costs no set-up and creates no output.
    std::vector<CParameterSetting> settings;
    for (const std::string& assignment : options.assignments)
    {
        CParameterSetting setting;
        if (!ParseAssignment(infos, assignment, setting, error))
            return false;
        settings.push_back(setting);
    }
    std::vector<CAutomationEvent> automation;
    for (const std::string& text : options.automation)
    {
        CAutomationEvent event;
        if (!ParseAutomation(infos, text, event, error))
            return false;
        automation.push_back(event);
    }
    // The sort is stable so that events on the same frame keep the order of the command line: of
    // two values for one parameter at frame 0, the later one wins.
    std::stable_sort(automation.begin(), automation.end(),
                     [](const CAutomationEvent& a, const CAutomationEvent& b) { return a.frame < b.frame; });

    if (!driver.Prepare(format.sampleRate, format.channels, hasSideChain, blockSize, settings, error))
        return false;
    const CChannelLayout& layout = driver.GetLayout();

    // Side-chain file channels to the bus's: a mono file feeds every channel
    // of the bus, otherwise channel for channel.
    const int sideChainFileChannels = hasSideChain ? sideChain.GetFormat().channels : 0;
    // Can only be checked now, because Prepare settles the layout and with it the width of the
    // side-chain bus. The output file is created after this check.
    if (hasSideChain && sideChainFileChannels != 1 && sideChainFileChannels != layout.sideChainCount)
    {
        error = "the side-chain file " + DescribeAudioPath(options.sideChainPath) + " has " +
                std::to_string(sideChainFileChannels) + " channels; the effect's side-chain input takes " +
                std::to_string(layout.sideChainCount);
        return false;
    }

    if (hasSideChain && sideChainFileChannels == 1 && layout.sideChainCount > 1)
        result.notes.push_back("the mono side-chain file " + DescribeAudioPath(options.sideChainPath) + " feeds all " +
                               std::to_string(layout.sideChainCount) + " channels of the side-chain input");

    CAudioFileWriter writer;
    if (!writer.Create(options.outputPath, format.sampleRate, format.channels, error))
        return false;

    CBlockBuffers in;
    CBlockBuffers out;
    CBlockBuffers sideChainFile;
    in.Make(format.channels, blockSize);
    out.Make(format.channels, blockSize);
    sideChainFile.Make(sideChainFileChannels, blockSize);
    std::vector<const float*> sideChainBus(layout.sideChainCount, nullptr);
    // Several bus channels may share one file buffer: a mono file gives every entry channel 0.
    // Otherwise the counts are equal by the check above, so c is a valid index.
    for (int c = 0; c < layout.sideChainCount && hasSideChain; ++c)
        sideChainBus[c] = sideChainFile.pointers[sideChainFileChannels == 1 ? 0 : c];
    const float* const* sideChainInput = hasSideChain ? sideChainBus.data() : nullptr;

    CBlockSequencer sequencer(driver, automation, files.midi, options.bypassFrom, options.threads);

    // Asked for once, after Prepare and before the first block, so later automation does not alter
    // the planned length. A tail without end (-1) adds nothing to the total shown as progress.
    std::int64_t tail = options.renderTail ? driver.GetTailLength() : 0;
    const std::int64_t expected = format.frames + (tail > 0 ? tail : 0);
    std::int64_t done = 0;
    bool sideChainEnded = !hasSideChain;

    for (;;)
    {
        const int frames = input.Read(in.pointers.data(), blockSize, error);
        if (frames < 0)
            return false;
        if (frames == 0)
            break;
        if (hasSideChain)
        {
            int got = 0;
            if (!sideChainEnded)
            {
                got = sideChain.Read(sideChainFile.pointers.data(), frames, error);
                if (got < 0)
                    return false;
                // A short read means the side-chain file is finished. It is not read again, and
                // the rest of the render gets silence on that input.
                if (got < frames)
                    sideChainEnded = true;
            }
            // The buffers still hold the previous block, so what was not read must be overwritten.
            // If 200 of 512 frames arrived, 200 to 511 become zero; once the file has ended `got`
            // is 0 and the whole block does.
            for (int c = 0; c < sideChainFileChannels; ++c)
                std::fill(sideChainFile.data[c].begin() + got, sideChainFile.data[c].begin() + frames, 0.0f);
        }
        if (!sequencer.Process(done, in.pointers.data(), sideChainInput, out.pointers.data(), frames, error))
            return false;
        if (!writer.Write(out.pointers.data(), frames, error))
            return false;
        done += frames;
        if (progress)
            progress(done, expected);
        // Only the last block may be short, so this ends the loop without another read. An input
        // of 1000 frames in blocks of 512 gives 512, then 488, and stops.
        if (frames < blockSize)
            break;
    }

    if (options.renderTail && tail != 0)
    {
        // The input has ended: silence in, until the tail is out.
        in.Clear();
        sideChainFile.Clear();
        const bool endless = tail < 0;
        const std::int64_t limit =
            endless ? static_cast<std::int64_t>(kMaxEndlessTailSeconds * format.sampleRate) : tail;
        // At least 1, because a product that rounds down to 0 would end the tail at its first
        // sample, loud or not.
        const std::int64_t quietNeeded =
            std::max<std::int64_t>(1, static_cast<std::int64_t>(kTailSilenceSeconds * format.sampleRate));
        std::int64_t rendered = 0;
        std::int64_t quiet = 0;
        bool finished = false;
        // The tail stops at its limit or after a long enough quiet run, whichever comes first;
        // that holds for finite tails too. `done` keeps counting from the input, so automation and
        // MIDI events placed after the input's end still take effect.
        while (rendered < limit && !finished)
        {
            const int frames = static_cast<int>(std::min<std::int64_t>(blockSize, limit - rendered));
            if (!sequencer.Process(done, in.pointers.data(), sideChainInput, out.pointers.data(), frames, error))
                return false;
            int keep = frames;
            // Counted sample by sample, so the end does not depend on the
            // block size.
            for (int i = 0; i < frames; ++i)
            {
                bool loud = false;
                // A frame is quiet only when every channel is below the level. The test is written
                // as a negated "less than" so that a NaN, for which any comparison is false,
                // counts as loud.
                for (int c = 0; c < format.channels; ++c)
                    loud = loud || !(std::fabs(out.data[c][i]) < kTailSilenceLevel);
                // The run carries over from block to block and starts anew at any loud frame. If
                // 100 quiet frames are needed and 70 came before this block, the one at i = 29
                // completes them and `keep` is 30.
                quiet = loud ? 0 : quiet + 1;
                if (quiet >= quietNeeded)
                {
                    keep = i + 1;
                    finished = true;
                    break;
                }
            }
            // Writes only up to the frame that completed the quiet run, which is itself part of
            // the file.
            if (!writer.Write(out.pointers.data(), keep, error))
                return false;
            rendered += keep;
            done += keep;
            if (progress)
                progress(done, expected);
        }
    }

    // The driver has its last chance to refuse the render here, before the output is committed.
    if (!driver.FinishRender(result, error))
        return false;
    if (!writer.Commit(error))
        return false;
    result.sampleRate = format.sampleRate;
    result.channels = format.channels;
    result.framesWritten = done;
    result.finalParameters.clear();
    // Read after the last block, so the values include the automation that was applied and not
    // just the initial settings.
    for (int i = 0; i < infos.GetCount(); ++i)
    {
        CParameterValue parameter;
        parameter.name = NameOf(infos.GetItem(i));
        parameter.value = driver.GetParameter(i);
        parameter.text = FormatParameterValue(infos.GetItem(i), parameter.value);
        result.finalParameters.push_back(parameter);
    }
    return true;
}

} // namespace

bool RenderFile(IFilter& filter, const CRenderOptions& options, CRenderResult& result, std::string& error,
                const CProgressFunction& progress)
{
    // Cleared first so that a caller who reuses a result does not see values of an earlier render
    // after a failure.
    result = CRenderResult();
    CRenderInputs files;
    if (!files.Open(options, error))
        return false;
    // The filter stays the caller's. The local host terminates it on return, whether the render
    // succeeded or not.
    CEffectHost host(filter);
    return RenderOpened(host, files, options, result, error, progress);
}

bool RenderFile(const CFilterFactory& factory, const CReplacedSamplesCounter& counter, const CRenderOptions& options,
                CRenderResult& result, std::string& error, const CProgressFunction& progress)
{
    // The lambda captures the factory by reference, which is enough because RenderThroughDriver
    // calls it before it returns. The host it makes takes ownership of the new filter.
    return RenderThroughDriver(
        [&factory](std::string& why) -> CRenderDriver* {
            IFilter* filter = factory ? factory() : nullptr;
            if (filter == nullptr)
            {
                why = "the effect could not be created";
                return nullptr;
            }
            return new COwningEffectHost(filter);
        },
        counter, options, result, error, progress);
}

bool RenderThroughDriver(const CDriverFactory& factory, const CReplacedSamplesCounter& counter,
                         const CRenderOptions& options, CRenderResult& result, std::string& error,
                         const CProgressFunction& progress)
{
    result = CRenderResult();
    CRenderInputs files;
    if (!files.Open(options, error))
        return false;
    // The driver is created only after the inputs have been opened and checked, so a missing file
    // is reported without creating the effect.
    std::unique_ptr<CRenderDriver> driver(factory ? factory(error) : nullptr);
    if (!driver)
    {
        // A message from the factory takes precedence; the general one fills in when it gave none
        // or there is no factory.
        if (error.empty())
            error = "the effect could not be created";
        return false;
    }
    if (!RenderOpened(*driver, files, options, result, error, progress))
        return false;
    // Asked while the driver, and with it the effect, still exists, and only after a successful
    // render. Without a counter the field keeps the value it has in a fresh result.
    if (counter)
        result.replacedSamples = counter(driver->GetEffect());
    return true;
}

} // namespace Tools
} // namespace Tavrel
