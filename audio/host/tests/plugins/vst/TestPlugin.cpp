// The test plug-ins of the VST hosting tests: one source, built once per
// module with TAVREL_VST_TEST_KIND naming what the module holds (and
// TAVREL_VST_TEST_NAME its file stem):
//
//   1 gain      2 in, 2 out, parameter "Gain" (output = input x gain), its
//               own bypass, pin labels; exports "VSTPluginMain" and "main"
//   2 echo      2 in, 2 out, passes audio; hands back every MIDI event it
//               receives at the same offset and reads the time information
//               in each processReplacing call (though it answers canDo
//               "receiveTimeInfo" with 0); flagged as a synth
//   3 params    4 parameters, 3 programs, its state in chunks, an editor
//               of 400 x 300 that fills its view with one colour
//   4 latency   2 in, 2 out, no bypass of its own, latency 64: the output
//               is the input 64 samples later
//   5 shell     three plug-ins: 1001 a gain, 1002 an echo, 1003 a latency
//   6 null      an entry point that makes no effect
//   7 no entry  exports neither entry point
//   8 crash     its entry point dies of a segmentation fault
// A module built with TAVREL_VST_TEST_NO_PLUGIN_MAIN exports no
// "VSTPluginMain"; the C module beside this file adds "main" to such a gain.
//
// Every module exports the probe (TestPluginProbe.h). The log entries: the
// entry point's name, "audioMasterCurrentId N" (shells), the dispatcher
// opcode's name with its arguments ("effSetSampleRate 44100",
// "effSetBlockSize 1024", "effMainsChanged 1", "effCanDo bypass",
// "effSetSpeakerArrangement 2:1 2:1" for channels:type of inputs and
// outputs, "effSetChunk 0 42" for index and size, "effProcessEvents 3",
// "effEditOpen view" or "effEditOpen window"), "setParameter 0 0.5" and
// "process 1024".

#include "audio/host/tests/plugins/ColourView.h"
#include "audio/host/tests/plugins/ProbeLog.h"
#include "audio/host/tests/plugins/vst/TestPluginProbe.h"
#include "platform/appkit/AppKit.h"
#include "platform/appkit/Services.h"
#include "platform/carbon/Windows.h"
#include "platform/objc/Runtime.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

// Builds a small VST plug-in whose behaviour is fixed at compile time, and lets a test watch and
// steer it from outside. An entry point calls Create, which makes a CEffect and hands the host the
// AEffect record inside it. From then on the host comes in through the four callbacks in that
// record, and effClose ends the object's life. The callbacks report to one CProbe per module and
// read their adjustable answers from it, so settings made there affect every effect of the module.
// Calls in the other direction, from plug-in to host, use the callback stored when the effect was
// created.
#define TAVREL_EXPORT extern "C" __attribute__((visibility("default")))

using namespace Tavrel::Platform;

namespace {

// The values must agree with the numbers the build passes in TAVREL_VST_TEST_KIND. The
// preprocessor cannot see enumerators, so the condition around VSTPluginMain compares with a
// literal 7, which has to change together with kKindNoEntry.
enum EKind
{
    kKindGain = 1,
    kKindEcho = 2,
    kKindParams = 3,
    kKindLatency = 4,
    kKindShell = 5,
    kKindNull = 6,
    kKindNoEntry = 7,
    kKindCrash = 8
};

constexpr int kMaxParams = 4;
constexpr int kPrograms = 3;
constexpr int kNameBytes = 96;
constexpr int kLatency = 64;
constexpr int kMaxEvents = 2048;
// Serves twice: it is the default answer to "hasCockosViewAsConfig", and the value that OpenEditor
// and LogCall compare with to decide whether the parent is a view. The constant is unsigned before
// the cast, so a 64-bit VstIntPtr receives it without sign extension.
constexpr VstIntPtr kViewAnswer = static_cast<VstIntPtr>(0xbeef0000u);
constexpr unsigned kEditorColour = 0x3366CC;

// Packs four characters with the first in the highest byte: "TGan" is 0x54, 0x47, 0x61, 0x6E and
// gives 0x5447616E. The parameter type counts the terminator, so a literal of any length but four
// does not compile.
constexpr VstInt32 FourCC(const char (&code)[5])
{
    return static_cast<VstInt32>((static_cast<unsigned>(code[0]) << 24) | (static_cast<unsigned>(code[1]) << 16) |
                                 (static_cast<unsigned>(code[2]) << 8) | static_cast<unsigned>(code[3]));
}

// ---------------------------------------------------------------------------
// The probe's state

constexpr int kLogEntries = 8192;
constexpr int kLogEntryBytes = 96;

struct CEffect;

// Single values are atomics, so a test can read or set them while another thread is processing.
// The event list, the call counter and the time information span several fields and are guarded by
// m_lock instead.
class CProbe : public Tavrel::Testing::TLoggingProbe<Tavrel::Testing::ITestPluginProbe, kLogEntries, kLogEntryBytes>
{
public:
    // Forgets what was recorded, not how the module is set up: the answers, the chunk mode, the
    // automation switch, the last effect and the count of live effects all stay. Resetting m_calls
    // makes the call numbers of later events start at 0 again.
    void ClearLog() override
    {
        m_log.Clear();
        std::lock_guard<std::mutex> lock(m_lock);
        m_eventCount = 0;
        m_calls = 0;
        m_hasTimeInfo = false;
    }


    AEffect* GetLastEffect() const override { return m_lastEffect.load(); }
    int GetLiveEffectsCount() const override { return m_liveEffects.load(); }

    VstIntPtr CallHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                       float opt) override;
    void Automate(AEffect* effect, int index, float value) override;
    void SetAutomateWhileProcessing(bool automate) override { m_automate.store(automate); }
    void ResizeEditor(AEffect* effect, int width, int height, bool tellHost) override;
    void SetViewAnswer(VstIntPtr answer) override { m_viewAnswer.store(answer); }
    void SetChunkMode(int mode) override { m_chunkMode.store(mode); }
    void SetSpeakerArrangementAnswer(VstIntPtr answer) override { m_speakerAnswer.store(answer); }
    VstIntPtr SendMIDI(AEffect* effect, const unsigned char bytes[4], VstInt32 deltaFrames) override;

    // Returns how many events are held, not how many were copied. With 5 held and a capacity of 3
    // it copies the first 3 and returns 5, so a caller can tell that its array was too small; a
    // capacity of 0 just asks for the count.
    int GetReceivedEvents(Tavrel::Testing::STestMIDIRecord* records, int capacity) const override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const int copied = std::min(capacity, m_eventCount);
        for (int i = 0; i < copied; ++i)
            records[i] = m_events[i];
        return m_eventCount;
    }

    // Leaves info untouched and returns false until an echo has received time information from the
    // host, and again after ClearLog.
    bool GetLastTimeInfo(VstTimeInfo& info) const override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_hasTimeInfo)
            return false;
        info = m_timeInfo;
        return true;
    }

    VstIntPtr GetCreationShellId() const override { return m_creationShellId.load(); }
    void* GetEditorParent() const override { return m_editorParent.load(); }
    bool IsEditorParentView() const override { return m_editorParentIsView.load(); }
    unsigned GetEditorColour() const override { return kEditorColour; }

    // For the plug-ins.
    void RecordEvent(const VstMidiEvent& event)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The list keeps the first 2048 events; later ones are dropped, and the count stays at
        // 2048 until ClearLog.
        if (m_eventCount >= kMaxEvents)
            return;
        Tavrel::Testing::STestMIDIRecord& record = m_events[m_eventCount++];
        record.deltaFrames = event.deltaFrames;
        for (int b = 0; b < 4; ++b)
            record.bytes[b] = static_cast<unsigned char>(event.midiData[b]);
        // The number of process calls finished so far, which is the zero-based index of the block
        // the event is meant for. An event delivered before the first block gets 0, one delivered
        // between the second and third gets 2.
        record.call = m_calls;
    }

    void RecordCall()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_calls;
    }

    void RecordTimeInfo(const VstTimeInfo& info)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_timeInfo = info;
        m_hasTimeInfo = true;
    }

    // Cleared by effClose only when the effect being closed is the one stored here.
    std::atomic<AEffect*> m_lastEffect{nullptr};
    std::atomic<int> m_liveEffects{0};
    std::atomic<bool> m_automate{false};
    std::atomic<VstIntPtr> m_viewAnswer{kViewAnswer};
    // 0 answers effGetChunk normally; 1 and 2 give contradictory answers, as GetChunk shows.
    std::atomic<int> m_chunkMode{0};
    std::atomic<VstIntPtr> m_speakerAnswer{1};
    // What the host answered when a shell asked which plug-in to create. The start value -1 means
    // that it was not asked yet, as 0 is a real answer: the shell itself.
    std::atomic<VstIntPtr> m_creationShellId{-1};
    std::atomic<void*> m_editorParent{nullptr};
    std::atomic<bool> m_editorParentIsView{false};

private:
    // Mutable because the const getters lock it too.
    mutable std::mutex m_lock;
    Tavrel::Testing::STestMIDIRecord m_events[kMaxEvents];
    int m_eventCount = 0;
    int m_calls = 0;
    VstTimeInfo m_timeInfo{};
    bool m_hasTimeInfo = false;
};

// Allocated once and never deleted, so no destructor runs at exit and the pointer returned by
// TavrelVSTTestProbe stays valid as long as the module is loaded. C++ makes the first call safe
// against a race between threads.
CProbe& Probe()
{
    static CProbe* probe = new CProbe();
    return *probe;
}

// ---------------------------------------------------------------------------
// The editor's view

// ---------------------------------------------------------------------------
// The effect

const char* const kParamNames[kMaxParams] = {"Drive", "Tone", "Mix", "Blank"};
const char* const kParamUnits[kMaxParams] = {"dB", "Hz", "%", ""};
const char* const kProgramNames[kPrograms] = {"Init", "Warm", "Bright"};

// Declared ahead because the constructor of CEffect stores their addresses in the effect record.
VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
void SetParameter(AEffect* effect, VstInt32 index, float value);
float GetParameter(AEffect* effect, VstInt32 index);
void ProcessReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 frames);

// Allocated by Create and deleted by effClose. The host holds only the address of the first
// member, and Of turns that back into the object, so nothing may be placed before it, nor may the
// struct gain a virtual function.
struct CEffect
{
    AEffect effect; // first: the effect record is the object's address
    audioMasterCallback host;
    int kind;
    std::atomic<float> params[kMaxParams];
    int program = 0;
    char programNames[kPrograms][kNameBytes];
    std::atomic<bool> bypassed{false};
    // The order is top, left, bottom, right, so this is 400 wide and 300 high. The host is given a
    // pointer to this very member, not a copy.
    ERect rect{0, 0, 300, 400};
    id view = nullptr;
    // MIDI echo: what arrived since the last call.
    VstMidiEvent pending[kMaxEvents];
    int pendingCount = 0;
    // VstEvents ends in an array of pointers whose length varies, so room for the longest list is
    // reserved as raw bytes, aligned for the cast in ProcessReplacing. Keeping it in the object
    // avoids allocating memory during processing.
    alignas(VstEvents) unsigned char outgoingList[VST_EVENTS_SIZE(kMaxEvents)];
    // Latency: one ring per channel.
    float delay[2][kLatency];
    int delayPosition = 0;
    // Owns the bytes whose address GetChunk hands out; they stay valid until the next effGetChunk
    // or the effect's end.
    std::string chunk;
    // The next member effShellGetNextPlugin will report, from 0 to 3, where 3 means that the list
    // is done.
    int shellNext = 0;

    CEffect(int kind_, audioMasterCallback host_, VstInt32 uniqueID) : host(host_), kind(kind_)
    {
        // Has to come before the assignments below. Whatever a kind does not set, such as the
        // counts of parameters and programs or the initial delay, stays 0, and the range checks in
        // the callbacks rely on that.
        std::memset(&effect, 0, sizeof(effect));
        effect.magic = kEffectMagic;
        effect.dispatcher = &Dispatch;
        effect.setParameter = &SetParameter;
        effect.getParameter = &GetParameter;
        effect.processReplacing = &ProcessReplacing;
        effect.uniqueID = uniqueID;
        effect.flags = effFlagsCanReplacing;
        effect.numInputs = 2;
        effect.numOutputs = 2;
        for (std::atomic<float>& param : params)
            param.store(0.0f);
        for (int i = 0; i < kPrograms; ++i)
            std::snprintf(programNames[i], kNameBytes, "%s", kProgramNames[i]);
        std::memset(delay, 0, sizeof(delay));
        std::memset(pending, 0, sizeof(pending));
        std::memset(outgoingList, 0, sizeof(outgoingList));
        switch (kind)
        {
        case kKindGain:
            effect.numParams = 1;
            // Unity gain, so a new gain passes its input unchanged until the host sets the
            // parameter.
            params[0].store(1.0f);
            break;
        case kKindEcho:
            effect.flags |= effFlagsIsSynth;
            break;
        case kKindParams:
            effect.numParams = kMaxParams;
            effect.numPrograms = kPrograms;
            effect.flags |= effFlagsProgramChunks | effFlagsHasEditor;
            params[0].store(0.25f);
            params[1].store(0.5f);
            params[2].store(0.75f);
            break;
        case kKindLatency:
            // Must equal the length of the delay ring, since a host compensates for the delay
            // reported here while ProcessReplacing produces the real one.
            effect.initialDelay = kLatency;
            break;
        case kKindShell:
            effect.numInputs = 0;
            effect.numOutputs = 0;
            break;
        default:
            break;
        }
    }
};

// Valid only for a record made by Create in this module. There is no null check here, so the
// probe's methods test the pointer before they call this.
CEffect& Of(AEffect* effect) { return *reinterpret_cast<CEffect*>(effect); }

const char* OpcodeName(VstInt32 opcode)
{
    switch (opcode)
    {
    case effOpen: return "effOpen";
    case effClose: return "effClose";
    case effSetProgram: return "effSetProgram";
    case effGetProgram: return "effGetProgram";
    case effSetProgramName: return "effSetProgramName";
    case effGetProgramName: return "effGetProgramName";
    case effGetProgramNameIndexed: return "effGetProgramNameIndexed";
    case effGetParamLabel: return "effGetParamLabel";
    case effGetParamDisplay: return "effGetParamDisplay";
    case effGetParamName: return "effGetParamName";
    case effSetSampleRate: return "effSetSampleRate";
    case effSetBlockSize: return "effSetBlockSize";
    case effMainsChanged: return "effMainsChanged";
    case effEditGetRect: return "effEditGetRect";
    case effEditOpen: return "effEditOpen";
    case effEditClose: return "effEditClose";
    case effEditIdle: return "effEditIdle";
    case effIdle: return "effIdle";
    case effGetChunk: return "effGetChunk";
    case effSetChunk: return "effSetChunk";
    case effProcessEvents: return "effProcessEvents";
    case effGetInputProperties: return "effGetInputProperties";
    case effGetOutputProperties: return "effGetOutputProperties";
    case effGetPlugCategory: return "effGetPlugCategory";
    case effSetSpeakerArrangement: return "effSetSpeakerArrangement";
    case effSetBypass: return "effSetBypass";
    case effGetEffectName: return "effGetEffectName";
    case effGetVendorString: return "effGetVendorString";
    case effGetProductString: return "effGetProductString";
    case effCanDo: return "effCanDo";
    case effGetTailSize: return "effGetTailSize";
    case effShellGetNextPlugin: return "effShellGetNextPlugin";
    case effStartProcess: return "effStartProcess";
    case effStopProcess: return "effStopProcess";
    default: return "effUnknown";
    }
}

// The meaning of value, ptr and opt depends on the opcode, so each case prints just the argument
// that opcode uses. In particular, ptr may be read as text only for the opcodes that pass text.
void LogCall(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    const char* name = OpcodeName(opcode);
    switch (opcode)
    {
    case effSetProgram:
    case effSetBlockSize:
    case effMainsChanged:
    case effSetBypass:
        Probe().Log("%s %ld", name, static_cast<long>(value));
        break;
    case effSetSampleRate:
        Probe().Log("%s %g", name, static_cast<double>(opt));
        break;
    case effCanDo:
    case effSetProgramName:
        Probe().Log("%s %s", name, ptr != nullptr ? static_cast<const char*>(ptr) : "(null)");
        break;
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
    case effGetProgramNameIndexed:
    case effGetInputProperties:
    case effGetOutputProperties:
    case effGetChunk:
        Probe().Log("%s %d", name, index);
        break;
    case effSetChunk:
        Probe().Log("%s %d %ld", name, index, static_cast<long>(value));
        break;
    // A null list is logged as -1, which keeps it apart from an empty list, logged as 0.
    case effProcessEvents:
        Probe().Log("%s %d", name, ptr != nullptr ? static_cast<const VstEvents*>(ptr)->numEvents : -1);
        break;
    case effSetSpeakerArrangement:
    {
        // This opcode passes two pointers: the inputs' arrangement travels in the integer
        // argument, the outputs' in ptr. A missing one is logged as -1:-9, so null inputs with
        // stereo outputs might read "-1:-9 2:1".
        const VstSpeakerArrangement* in = reinterpret_cast<const VstSpeakerArrangement*>(value);
        const VstSpeakerArrangement* out = static_cast<const VstSpeakerArrangement*>(ptr);
        Probe().Log("%s %d:%d %d:%d", name, in != nullptr ? in->numChannels : -1, in != nullptr ? in->type : -9,
                    out != nullptr ? out->numChannels : -1, out != nullptr ? out->type : -9);
        break;
    }
    case effEditOpen:
        Probe().Log("%s %s", name, Probe().m_viewAnswer.load() == kViewAnswer ? "view" : "window");
        break;
    default:
        Probe().Log("%s", name);
        break;
    }
}

// The size includes the terminator, so 64 leaves room for 63 characters and longer text is cut.
// The result doubles as the opcode's answer: 0 when there is nowhere to write, 1 otherwise.
VstIntPtr CopyText(void* ptr, const char* text, std::size_t size)
{
    if (ptr == nullptr)
        return 0;
    std::snprintf(static_cast<char*>(ptr), size, "%s", text);
    return 1;
}

// The parent and its kind are recorded before the early return, so a test can check them even when
// the parent is a window or null and no view is made.
void OpenEditor(CEffect& plugin, void* parent)
{
    const bool isView = Probe().m_viewAnswer.load() == kViewAnswer;
    Probe().m_editorParent.store(parent);
    Probe().m_editorParentIsView.store(isView);
    if (!isView || parent == nullptr)
        return;
    // AppKit's y axis points up in a view that is not flipped, so the top-left corner needs an
    // offset: in a parent 500 high, an editor 300 high is placed at y = 200.
    const NSRect bounds = Send<NSRect>(static_cast<id>(parent), "bounds");
    const CGFloat width = plugin.rect.right - plugin.rect.left;
    const CGFloat height = plugin.rect.bottom - plugin.rect.top;
    // At the parent's top-left corner.
    const NSRect frame = NSMakeRect(0, bounds.size.height - height, width, height);
    // Objective-C class names are shared by the whole process, and several test modules may be
    // loaded at once, so the name includes the module's own.
    Class viewClass = Tavrel::Testing::ColourViewClass<kEditorColour>("TavrelVSTTestEditorView_" TAVREL_VST_TEST_NAME);
    // alloc gives this object a reference of its own, besides the one the parent takes in
    // addSubview:. CloseEditor gives it back.
    plugin.view = Send<id>(Send<id>(viewClass, "alloc"), "initWithFrame:", frame);
    Send<void>(static_cast<id>(parent), "addSubview:", plugin.view);
    Send<void>(plugin.view, "setNeedsDisplay:", YES);
}

// Does nothing when no view is open, so effClose can call it whether or not effEditClose came
// first. Clearing the pointer prevents a second release and tells ResizeEditor that there is no
// view to resize.
void CloseEditor(CEffect& plugin)
{
    if (plugin.view == nullptr)
        return;
    Send<void>(plugin.view, "removeFromSuperview");
    Send<void>(plugin.view, "release");
    plugin.view = nullptr;
}

// The caller checks the index and supplies at least 24 bytes. In the params kind 0.25 is shown as
// "6.0" and 0.5 as "12.0"; a gain of 1 is shown as "1.000". The fourth parameter deliberately has
// no text.
void ParamDisplay(const CEffect& plugin, int index, char* text)
{
    const float value = plugin.params[index].load();
    if (plugin.kind == kKindParams && index == 3)
        text[0] = '\0';
    else if (plugin.kind == kKindParams)
        std::snprintf(text, 24, "%.1f", value * 24.0f);
    else
        std::snprintf(text, 24, "%.3f", value);
}

// A new params effect yields "TVST 0.25 0.5 0.75 0 0", 22 bytes without the terminator. Nine
// significant digits are enough for every float to come back exactly through SetChunk.
VstIntPtr GetChunk(CEffect& plugin, void* ptr)
{
    void** data = static_cast<void**>(ptr);
    char text[256];
    std::snprintf(text, sizeof(text), "TVST %.9g %.9g %.9g %.9g %d", plugin.params[0].load(),
                  plugin.params[1].load(), plugin.params[2].load(), plugin.params[3].load(), plugin.program);
    plugin.chunk = text;
    switch (Probe().m_chunkMode.load())
    {
    // Claims a size but gives no data.
    case 1:
        *data = nullptr;
        return static_cast<VstIntPtr>(plugin.chunk.size());
    // Gives data but claims a size of 0.
    case 2:
        *data = &plugin.chunk[0];
        return 0;
    default:
        *data = &plugin.chunk[0];
        return static_cast<VstIntPtr>(plugin.chunk.size());
    }
}

VstIntPtr SetChunk(CEffect& plugin, VstIntPtr size, const void* data)
{
    if (data == nullptr || size <= 0)
        return 0;
    // The host's bytes need not end in a terminator, which sscanf requires, so they are copied
    // into a string first.
    const std::string text(static_cast<const char*>(data), static_cast<std::size_t>(size));
    float values[kMaxParams] = {0, 0, 0, 0};
    int program = 0;
    // Parsed into locals, and all five fields must be read before anything is stored, so a chunk
    // that does not match leaves the parameters and the program as they were.
    if (std::sscanf(text.c_str(), "TVST %f %f %f %f %d", &values[0], &values[1], &values[2], &values[3],
                    &program) != 5)
        return 0;
    for (int i = 0; i < kMaxParams; ++i)
        plugin.params[i].store(values[i]);
    plugin.program = program;
    return 1;
}

// Logging comes first, so that even effClose, which deletes the object, and opcodes that are not
// handled leave an entry. Opcodes without a case answer 0.
VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    CEffect& plugin = Of(effect);
    LogCall(opcode, index, value, ptr, opt);
    switch (opcode)
    {
    // The view goes first, while the object that owns it still exists. With two effects open,
    // closing the older leaves m_lastEffect on the newer. Nothing may touch the effect after the
    // delete, hence the immediate return.
    case effClose:
        CloseEditor(plugin);
        if (Probe().m_lastEffect.load() == effect)
            Probe().m_lastEffect.store(nullptr);
        --Probe().m_liveEffects;
        delete &plugin;
        return 1;
    case effSetProgram:
        // Kinds other than params have 0 programs, so for them no value passes this check and the
        // request is ignored.
        if (value >= 0 && value < effect->numPrograms)
            plugin.program = static_cast<int>(value);
        return 0;
    case effGetProgram:
        return plugin.program;
    case effSetProgramName:
        if (ptr != nullptr && effect->numPrograms > 0)
            std::snprintf(plugin.programNames[plugin.program], kNameBytes, "%s", static_cast<const char*>(ptr));
        return 0;
    case effGetProgramName:
        return effect->numPrograms > 0 ? CopyText(ptr, plugin.programNames[plugin.program], kNameBytes) : 0;
    case effGetProgramNameIndexed:
        if (index < 0 || index >= effect->numPrograms)
            return 0;
        return CopyText(ptr, plugin.programNames[index], kNameBytes);
    case effGetParamName:
        if (index < 0 || index >= effect->numParams)
            return 0;
        return CopyText(ptr, plugin.kind == kKindParams ? kParamNames[index] : "Gain", 256);
    case effGetParamLabel:
        if (index < 0 || index >= effect->numParams)
            return 0;
        return CopyText(ptr, plugin.kind == kKindParams ? kParamUnits[index] : "", 256);
    case effGetParamDisplay:
    {
        if (index < 0 || index >= effect->numParams)
            return 0;
        char text[24];
        ParamDisplay(plugin, index, text);
        return CopyText(ptr, text, 256);
    }
    // The pointer handed out leads to the live rectangle, so a host that keeps it also sees sizes
    // set later by ResizeEditor.
    case effEditGetRect:
        if ((effect->flags & effFlagsHasEditor) == 0 || ptr == nullptr)
            return 0;
        *static_cast<ERect**>(ptr) = &plugin.rect;
        return 1;
    case effEditOpen:
        OpenEditor(plugin, ptr);
        return 1;
    case effEditClose:
        CloseEditor(plugin);
        return 0;
    case effGetChunk:
        return ptr != nullptr ? GetChunk(plugin, ptr) : 0;
    case effSetChunk:
        return SetChunk(plugin, value, ptr);
    case effProcessEvents:
    {
        const VstEvents* events = static_cast<const VstEvents*>(ptr);
        if (events == nullptr)
            return 0;
        for (VstInt32 i = 0; i < events->numEvents; ++i)
        {
            const VstEvent* event = VstEventsConstSlots(events)[i];
            // Other event types, such as system exclusive, have a different layout behind the
            // common header, so the type is checked before the cast below.
            if (event == nullptr || event->type != kVstMidiType)
                continue;
            const VstMidiEvent& midi = *reinterpret_cast<const VstMidiEvent*>(event);
            Probe().RecordEvent(midi);
            // Every kind records the events in the probe, but only the echo queues them. They are
            // copied because the host's list need not outlive this call, while the echo sends them
            // in the next ProcessReplacing.
            if (plugin.kind == kKindEcho && plugin.pendingCount < kMaxEvents)
                plugin.pending[plugin.pendingCount++] = midi;
        }
        return 1;
    }
    case effGetInputProperties:
    case effGetOutputProperties:
        if (plugin.kind != kKindGain || index < 0 || index >= 2 || ptr == nullptr)
            return 0;
        std::snprintf(static_cast<VstPinProperties*>(ptr)->label, 64, "%s %d",
                      opcode == effGetInputProperties ? "In" : "Out", index + 1);
        return 1;
    case effGetPlugCategory:
        switch (plugin.kind)
        {
        case kKindShell: return kPlugCategShell;
        case kKindParams: return kPlugCategMastering;
        case kKindLatency: return 99;
        default: return kPlugCategEffect;
        }
    // Answers with whatever the test has set and changes nothing: the effect keeps its channel
    // counts even when it accepts.
    case effSetSpeakerArrangement:
        return Probe().m_speakerAnswer.load();
    case effSetBypass:
        plugin.bypassed.store(value != 0);
        return 1;
    case effGetEffectName:
        switch (plugin.kind)
        {
        case kKindGain: return CopyText(ptr, "Test Gain", 64);
        case kKindEcho: return CopyText(ptr, "Test Echo", 64);
        case kKindParams: return CopyText(ptr, "Test Params", 64);
        default: return 0; // the host falls back on the file's name
        }
    case effGetVendorString:
        return CopyText(ptr, "Tavrel Tests", 64);
    case effGetProductString:
        return CopyText(ptr, "Test Suite", 64);
    case effCanDo:
    {
        const char* text = static_cast<const char*>(ptr);
        if (text == nullptr)
            return 0;
        if (std::strcmp(text, "bypass") == 0)
            return plugin.kind == kKindGain ? 1 : 0;
        // SetViewAnswer changes this answer and, through the same value, what OpenEditor takes the
        // parent for, so the two sides of the agreement stay in step.
        if (std::strcmp(text, "hasCockosViewAsConfig") == 0)
            return (effect->flags & effFlagsHasEditor) != 0 ? Probe().m_viewAnswer.load() : 0;
        return 0;
    }
    case effGetTailSize:
        switch (plugin.kind)
        {
        case kKindLatency: return 5000;
        case kKindEcho: return 0;
        default: return 1;
        }
    // Each call reports one member and moves on: 1001, 1002, 1003, then 0 for the end. The
    // position is never reset, so listing the members again takes a new shell. The ID returned is
    // the one Create expects as the answer to audioMasterCurrentId.
    case effShellGetNextPlugin:
    {
        static const struct
        {
            VstInt32 id;
            const char* name;
        } kMembers[] = {{1001, "Shell Gain"}, {1002, "Shell Echo"}, {1003, "Shell Latency"}};
        if (plugin.kind != kKindShell || plugin.shellNext >= 3)
            return 0;
        const auto& member = kMembers[plugin.shellNext++];
        CopyText(ptr, member.name, 64);
        return member.id;
    }
    default:
        return 0;
    }
}

// An index out of range is ignored without a log entry, so each "setParameter" entry stands for a
// value that was stored.
void SetParameter(AEffect* effect, VstInt32 index, float value)
{
    if (index < 0 || index >= effect->numParams)
        return;
    Probe().Log("setParameter %d %g", index, static_cast<double>(value));
    Of(effect).params[index].store(value);
}

float GetParameter(AEffect* effect, VstInt32 index)
{
    if (index < 0 || index >= effect->numParams)
        return 0.0f;
    return Of(effect).params[index].load();
}

void ProcessReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 frames)
{
    CEffect& plugin = Of(effect);
    Probe().Log("process %d", frames);
    // Moves the first parameter by an eighth per block, wrapping at 1: 0.75, 0.875, 0, 0.125. The
    // host is told from inside processReplacing, on the thread that processes, and a gain already
    // uses the new value in this block. No "setParameter" entry appears, as SetParameter is not
    // involved.
    if (Probe().m_automate.load() && effect->numParams > 0)
    {
        const float moved = std::fmod(plugin.params[0].load() + 0.125f, 1.0f);
        plugin.params[0].store(moved);
        plugin.host(effect, audioMasterAutomate, 0, 0, nullptr, moved);
    }
    switch (plugin.kind)
    {
    case kKindGain:
    {
        // Read once per block, so a change arriving meanwhile takes effect at the next block
        // rather than in the middle of this one.
        const float gain = plugin.bypassed.load() ? 1.0f : plugin.params[0].load();
        for (int c = 0; c < 2; ++c)
            for (VstInt32 i = 0; i < frames; ++i)
                outputs[c][i] = inputs[c][i] * gain;
        break;
    }
    case kKindLatency:
        for (VstInt32 i = 0; i < frames; ++i)
        {
            for (int c = 0; c < 2; ++c)
            {
                // The input is saved before the output is written, because the host may pass the
                // same buffer for both. The slot at the current position holds the sample from 64
                // frames ago: input 0 goes to slot 0 and comes out at frame 64. The position lives
                // on between calls, so the block size does not matter.
                const float in = inputs[c][i];
                outputs[c][i] = plugin.delay[c][plugin.delayPosition];
                plugin.delay[c][plugin.delayPosition] = in;
            }
            plugin.delayPosition = (plugin.delayPosition + 1) % kLatency;
        }
        break;
    case kKindEcho:
    {
        VstTimeInfo* time = reinterpret_cast<VstTimeInfo*>(plugin.host(effect, audioMasterGetTime, 0, 0, nullptr, 0));
        if (time != nullptr)
            Probe().RecordTimeInfo(*time);
        if (plugin.pendingCount > 0)
        {
            VstEvents* list = reinterpret_cast<VstEvents*>(plugin.outgoingList);
            list->numEvents = plugin.pendingCount;
            VstEvent** slots = VstEventsSlots(list);
            // The slots point into the pending array instead of copying the events, so the count
            // may be reset only after the host has returned. Offsets are left as they arrived.
            for (int i = 0; i < plugin.pendingCount; ++i)
                slots[i] = reinterpret_cast<VstEvent*>(&plugin.pending[i]);
            plugin.host(effect, audioMasterProcessEvents, 0, 0, list, 0);
            plugin.pendingCount = 0;
        }
    }
        [[fallthrough]];
    default:
        // Copies as many channels as both sides have, which is none for a shell. The buffers may
        // be identical, and are then skipped, or overlap, which memmove allows.
        for (int c = 0; c < effect->numOutputs && c < effect->numInputs; ++c)
            if (outputs[c] != inputs[c])
                std::memmove(outputs[c], inputs[c], sizeof(float) * static_cast<std::size_t>(frames));
        break;
    }
    // Counted at the end, so events recorded before this block carry its index and later ones the
    // next.
    Probe().RecordCall();
}

// Calls the host as the plug-in itself would, with any opcode, and returns the host's answer;
// without an effect there is no callback to use, and the answer is 0.
VstIntPtr CProbe::CallHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (effect == nullptr)
        return 0;
    return Of(effect).host(effect, opcode, index, value, ptr, opt);
}

// Acts like a user moving a control in the editor. The value is stored before the host is told, so
// a host that calls getParameter from within its callback already reads the new one.
void CProbe::Automate(AEffect* effect, int index, float value)
{
    if (effect == nullptr || index < 0 || index >= effect->numParams)
        return;
    Of(effect).params[index].store(value);
    Of(effect).host(effect, audioMasterAutomate, index, 0, nullptr, value);
}

// The rectangle and the view are changed before the host is told, so a host that asks for
// effEditGetRect during the callback gets the new size. With tellHost false, the host has to
// notice the change by itself.
void CProbe::ResizeEditor(AEffect* effect, int width, int height, bool tellHost)
{
    if (effect == nullptr)
        return;
    CEffect& plugin = Of(effect);
    plugin.rect.right = static_cast<VstInt16>(plugin.rect.left + width);
    plugin.rect.bottom = static_cast<VstInt16>(plugin.rect.top + height);
    if (plugin.view != nullptr)
        Send<void>(plugin.view, "setFrameSize:", NSMakeSize(width, height));
    if (tellHost)
        plugin.host(effect, audioMasterSizeWindow, width, height, nullptr, 0);
}

// The event and the list live on the stack, so the host has to copy what it wants to keep before
// its callback returns. Unlike the echo's output, this does not wait for a process call.
VstIntPtr CProbe::SendMIDI(AEffect* effect, const unsigned char bytes[4], VstInt32 deltaFrames)
{
    if (effect == nullptr)
        return 0;
    VstMidiEvent event;
    std::memset(&event, 0, sizeof(event));
    event.type = kVstMidiType;
    event.byteSize = static_cast<VstInt32>(sizeof(event));
    event.deltaFrames = deltaFrames;
    for (int b = 0; b < 4; ++b)
        event.midiData[b] = static_cast<char>(bytes[b]);
    VstEvents events;
    VstEvents* list = &events;
    list->numEvents = 1;
    list->reserved = 0;
    list->events[0] = reinterpret_cast<VstEvent*>(&event);
    return Of(effect).host(effect, audioMasterProcessEvents, 0, 0, list, 0);
}

// The entry's name is logged before anything can fail, so an entry that makes no effect still
// leaves a trace. The effect returned belongs to the caller, who ends it with effClose.
AEffect* Create(audioMasterCallback host, const char* entry)
{
    Probe().Log("%s", entry);
    int kind = TAVREL_VST_TEST_KIND;
    VstInt32 uniqueID = 0;
    switch (kind)
    {
    case kKindNull:
        return nullptr;
    case kKindCrash:
        std::raise(SIGSEGV);
        return nullptr;
    case kKindShell:
    {
        // No effect exists yet, so the host is called with a null one. Its answer chooses the
        // kind: 0 makes the shell itself, which can list its members, 1002 makes an echo with the
        // unique ID 1002, and an unknown ID makes nothing.
        const VstIntPtr id = host(nullptr, audioMasterCurrentId, 0, 0, nullptr, 0);
        Probe().m_creationShellId.store(id);
        Probe().Log("audioMasterCurrentId %ld", static_cast<long>(id));
        switch (id)
        {
        case 0: uniqueID = FourCC("TShl"); break;
        case 1001: kind = kKindGain; uniqueID = 1001; break;
        case 1002: kind = kKindEcho; uniqueID = 1002; break;
        case 1003: kind = kKindLatency; uniqueID = 1003; break;
        default: return nullptr;
        }
        break;
    }
    // The two entry points give a gain different unique IDs, so a test can tell from the effect
    // alone which one the host called.
    case kKindGain: uniqueID = std::strcmp(entry, "main") == 0 ? FourCC("TMan") : FourCC("TGan"); break;
    case kKindEcho: uniqueID = FourCC("TEco"); break;
    case kKindParams: uniqueID = FourCC("TPrm"); break;
    case kKindLatency: uniqueID = FourCC("TLat"); break;
    default: break;
    }
    CEffect* plugin = new CEffect(kind, host, uniqueID);
    // Counted only once the effect exists and balanced by effClose, so a count above 0 after a
    // test means that the host left an effect open.
    ++Probe().m_liveEffects;
    Probe().m_lastEffect.store(&plugin->effect);
    return &plugin->effect;
}

} // namespace

// The way in for a test that has loaded the module: it looks up this symbol and works through the
// interface. Each module has its own probe, so logs and settings of different modules do not mix.
TAVREL_EXPORT Tavrel::Testing::ITestPluginProbe* TavrelVSTTestProbe() { return &Probe(); }

// The old entry's body, for the C module that exports it as "main".
TAVREL_EXPORT AEffect* TavrelVSTTestCreateFromMain(audioMasterCallback host) { return Create(host, "main"); }

#if !defined(TAVREL_VST_TEST_NO_PLUGIN_MAIN) && TAVREL_VST_TEST_KIND != 7
// Shares Create with the old entry; the name passed on is what sets the two apart in the log.
TAVREL_EXPORT AEffect* VSTPluginMain(audioMasterCallback host) { return Create(host, "VSTPluginMain"); }
#endif

#if defined(TAVREL_VST_TEST_ALSO_MAIN)
// The old entry name beside the new one; C++ cannot name a function "main"
// itself, so the symbol is named in assembly.
TAVREL_EXPORT AEffect* TavrelVSTTestOldMain(audioMasterCallback host) __asm__("main");
TAVREL_EXPORT AEffect* TavrelVSTTestOldMain(audioMasterCallback host) { return Create(host, "main"); }
#endif
