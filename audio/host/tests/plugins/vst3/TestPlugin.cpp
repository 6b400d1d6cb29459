// The test plug-ins of the VST3 hosting tests: one source, built once per
// module with TAVREL_VST3_TEST_KIND naming what the module holds (and
// TAVREL_VST3_TEST_NAME its file stem):
//
//   1 gain           a component and its controller: output = input x
//                    "Gain" (id 100), a side-chain input bus that is not
//                    active by default, "Program" (102, a program change of
//                    five programs in the root unit's list) before "Bypass"
//                    (101), MIDI mapping (controller 7 and pitch bend move
//                    Gain, aftertouch Bypass), a view for native parents
//                    and X windows (drawn from the host's run loop)
//   2 echo           stereo in and out, accepting no other layout; delays
//                    its audio by its latency (64) and sends back every note
//                    it receives at the same offset; one parameter
//                    ("Level", -60 to 0 dB); no "ModuleEntry" or
//                    "ModuleExit"
//   3 params         10 parameters (automatable: 2 "Frequency" and 5
//                    "Mode"), component and controller state, a view that
//                    takes no native parent
//   4 two effects    "Effect A" with its controller, "Effect B" that names
//                    none (the factory's last controller class serves), two
//                    controller classes, and a component class no
//                    description lists (kTestVST3UnlistedClass)
//   5 single         a component that is its own controller
//   6 no controller  no controller class, a factory without class
//                    information of the second kind
//   7 false entry    "ModuleEntry" answers false
//   8 refused state  the component refuses getState
//
// Every module exports the probe (TestPluginProbe.h). The log entries:
// "ModuleEntry with its handle" (the handle it was given is its library's),
// "ModuleExit", "GetPluginFactory", "createInstance NAME" (or "createInstance
// refused"), "component ..." and "controller ..." with the method's name and
// its arguments ("component initialize Orvane's VST3 Host", "component
// activateBus in 1 0", "component setBusArrangements 3,0 3",
// "controller setComponentHandler set"), "view ..." ("view setFrame null"),
// "process N", and "... released" when an object's last reference goes.

#include "audio/host/tests/plugins/ColourView.h"
#include "audio/host/tests/plugins/ProbeLog.h"
#include "audio/host/tests/plugins/vst3/TestPluginProbe.h"
#include "platform/appkit/AppKit.h"
#include "platform/appkit/Services.h"
#include "platform/objc/Runtime.h"
#include "platform/vst3/VST3View.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

// C linkage keeps the names unmangled and default visibility keeps them in the dynamic symbol
// table, so the host and the tests can find the exported functions by plain name with dlsym, even
// if the module is built with hidden symbols.
#define TAVREL_EXPORT extern "C" __attribute__((visibility("default")))

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Tavrel::Platform;

namespace {

// The values must equal the numbers the build passes in TAVREL_VST3_TEST_KIND. kKind is a
// compile-time constant, so a module behaves as one kind from loading to unloading, and the tests
// on kKind below need no run-time state.
enum EKind
{
    kKindGain = 1,
    kKindEcho = 2,
    kKindParams = 3,
    kKindTwoEffects = 4,
    kKindSingle = 5,
    kKindNoController = 6,
    kKindFalseEntry = 7,
    kKindRefusedState = 8
};

constexpr int kKind = TAVREL_VST3_TEST_KIND;
// Serves both as the latency the echo reports and as the length of its delay ring, so the two
// agree by construction. A change here shifts the echo's audio and its answer to getLatencySamples
// together.
constexpr int kLatency = 64;
// The capacity of the call, event and point tables. They are plain arrays inside the probe, so
// recording during process allocates nothing; once a table is full, further records are dropped
// and its count stays at 4096.
constexpr int kMaxRecords = 4096;
constexpr unsigned kViewColour = 0x22AA66;
constexpr unsigned kViewSecondColour = 0xAA2266;
// The view's timer period on the host's run loop, in milliseconds.
constexpr int kViewTimerPeriod = 20;

// ---------------------------------------------------------------------------
// Class ids: four words each, the kind in the last.

FUID ClassId(uint32 role) { return FUID(0x54565354, 0x33434C53, role, static_cast<uint32>(kKind)); }
// The role becomes the third word of the class id, and ClassesOf pairs it with a name and
// category. kRoleController is the one getControllerClassId hands out, so the listed controller
// class has to keep that role or the host will look for a class the factory refuses.
enum ERole : uint32
{
    kRoleComponent = 1,
    kRoleController = 2,
    kRoleComponentB = 3,
    kRoleControllerB = 4
};

// ---------------------------------------------------------------------------
// Parameters

struct SParam
{
    ParamID id;
    const char* title;
    const char* units;
    int32 steps;
    double defaultValue;
    int32 flags;
    double min;
    double max;
};

// Positions matter here as well as ids: Render reads the gain from index 0 and the bypass from
// index 2 of the component's values. Reordering the rows changes which parameter does what, and
// also the order of the numbers in saved state.
const SParam kGainParams[] = {
    {100, "Gain", "", 0, 1.0, ParameterInfo::kCanAutomate, 0.0, 1.0},
    {102, "Program", "", 4, 0.0, ParameterInfo::kIsProgramChange, 0.0, 4.0},
    {101, "Bypass", "", 1, 0.0, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass, 0.0, 1.0},
};
// Ten rows is the size of the value arrays in the controller and the component, so a longer table
// needs those arrays enlarged too. The text conversions pick their rule by title, and
// setParamNormalized treats id 12 specially, so titles and ids are part of the behaviour.
const SParam kManyParams[] = {
    {10, "Switch", "", 1, 0.0, 0, 0.0, 1.0},
    {11, "Level", "dB", 0, 0.5, 0, -60.0, 0.0},
    {12, "Frequency", "Hz", 0, 0.5, ParameterInfo::kCanAutomate, 20.0, 20000.0},
    {13, "Steps", "", 3, 0.0, 0, 0.0, 3.0},
    {14, "Depth", "%", 0, 0.25, 0, 0.0, 100.0},
    {15, "Mode", "", 3, 0.0, ParameterInfo::kCanAutomate, 0.0, 3.0},
    {16, "Hidden A", "", 0, 0.0, 0, 0.0, 1.0},
    {17, "Hidden B", "", 0, 0.0, 0, 0.0, 1.0},
    {18, "Hidden C", "", 0, 0.0, 0, 0.0, 1.0},
    {19, "Hidden D", "", 0, 0.0, 0, 0.0, 1.0},
};
const SParam kOneParam[] = {{1, "Level", "", 0, 0.5, ParameterInfo::kCanAutomate, 0.0, 1.0}};
const SParam kEchoParams[] = {{1, "Level", "dB", 0, 0.5, ParameterInfo::kCanAutomate, -60.0, 0.0}};
const char* const kModeNames[] = {"Off", "Low", "Mid", "High"};
// Five names for the five positions of "Program" (4 steps). getProgramListInfo and getProgramName
// repeat the count as a literal 5, so a name added here has to be matched there and in the
// parameter's steps.
const char* const kProgramNames[] = {"Unity", "Warm", "Bright", "Dark", "Loud"};
constexpr ProgramListID kProgramList = 7;

struct SParamTable
{
    const SParam* params;
    int count;
};

// The counts are literals and must match the arrays above. They bound the loops over parameters,
// so a count above 10 would run past the value arrays.
SParamTable ParamsOf()
{
    switch (kKind)
    {
    case kKindGain: return {kGainParams, 3};
    case kKindParams: return {kManyParams, 10};
    case kKindEcho: return {kEchoParams, 1};
    case kKindNoController: return {nullptr, 0};
    default: return {kOneParam, 1};
    }
}

// The result is the position in the table and also the index into the value arrays. Callers have
// to check for -1 before using it, since hosts and tests may pass an id this kind doesn't have.
int IndexOf(ParamID id)
{
    const SParamTable table = ParamsOf();
    for (int i = 0; i < table.count; ++i)
        if (table.params[i].id == id)
            return i;
    return -1;
}

double Clamp01(double value) { return std::min(1.0, std::max(0.0, value)); }

// Stepped parameters round to the nearest position first. "Mode" at 0.5 gives floor(0.5 x 3 + 0.5)
// = 2, so plain 2; "Frequency" at 0.5 is continuous and gives 20 + 0.5 x 19980 = 10010. Input
// outside 0 to 1 is clamped, so the result stays within min and max.
double ToPlain(const SParam& param, double normalized)
{
    const double n = Clamp01(normalized);
    if (param.steps > 0)
        return param.min + std::floor(n * param.steps + 0.5) * (param.max - param.min) / param.steps;
    return param.min + n * (param.max - param.min);
}

// The inverse of ToPlain, with the same rounding. "Mode" at plain 2 gives 2/3, and "Level" in dB
// at -15 gives 45/60 = 0.75. Plain values beyond the range end up at 0 or 1 instead of being
// refused.
double ToNormalized(const SParam& param, double plain)
{
    // Guards the division below against an empty range.
    if (param.max == param.min)
        return 0.0;
    const double n = Clamp01((plain - param.min) / (param.max - param.min));
    if (param.steps > 0)
        return std::floor(n * param.steps + 0.5) / param.steps;
    return n;
}

// 128 is the capacity of a String128, so targets must be whole String128 fields or parameters.
void CopyText(const char* text, String128 target) { Utf8ToUtf16(text, target, 128); }

// ---------------------------------------------------------------------------
// The probe's state

constexpr int kLogEntries = 16384;
constexpr int kLogEntryBytes = 112;

// The probe holds pointers to both classes, which are defined further down and in turn call the
// probe. The probe methods that look inside a controller or view are therefore defined at the end,
// after both are complete.
class CController;
class CView;

// Shared by the test and the plug-in objects, possibly on different threads. Three locks split the
// state: m_lock for the records of processing, m_gateLock for the process gate and m_objectsLock
// for the object pointers. The atomics stand alone and are written directly by the plug-in
// classes.
class CProbe : public Tavrel::Testing::TLoggingProbe<Tavrel::Testing::ITestVST3PluginProbe, kLogEntries, kLogEntryBytes>
{
public:
    // Resets what processing and arrangement trials recorded. Settings such as wide buses or kept
    // contexts, the live object counts, the view counters and the terminated-while-processing flag
    // survive, so a test that needs those fresh cannot rely on this call.
    void ClearLog() override
    {
        m_log.Clear();
        std::lock_guard<std::mutex> lock(m_lock);
        m_callCount = 0;
        m_eventCount = 0;
        m_pointCount = 0;
        m_hasContext = false;
        m_trials = 0;
        m_accepted = 0;
    }

    int GetLiveObjectsCount() const override { return m_liveObjects.load(); }
    int GetLiveControllersCount() const override { return m_liveControllers.load(); }

    tresult BeginEdit(ParamID id) override;
    tresult PerformEdit(ParamID id, double normalized) override;
    tresult EndEdit(ParamID id) override;
    tresult CallHandler(const char* method) override;
    tresult QueryHandler(const char* interfaceName) override;
    double GetControllerValue(ParamID id) const override;
    void SetControllerValue(ParamID id, double normalized) override;

    tresult ResizeView(int left, int top, int right, int bottom, bool anotherView, bool withoutRect) override;
    // Changes what getSize answers from now on and the size used by the next attach. It doesn't
    // tell the host; ResizeView does that.
    void SetViewSize(int width, int height) override
    {
        m_viewWidth.store(width);
        m_viewHeight.store(height);
    }
    bool HasViewFrame() const override;
    void* GetViewParent() const override { return m_viewParent.load(); }
    unsigned GetViewColour() const override { return kViewColour; }
    unsigned GetViewSecondColour() const override { return kViewSecondColour; }
    bool HasViewRunLoop() const override { return m_viewRunLoop.load(); }
    int GetViewTimerCalls() const override { return m_viewTimerCalls.load(); }
    int GetViewEventCalls() const override { return m_viewEventCalls.load(); }
    int GetViewDrawCalls() const override { return m_viewDrawCalls.load(); }
    void GetViewOnSize(int& width, int& height) const override
    {
        width = m_onSizeWidth.load();
        height = m_onSizeHeight.load();
    }

    void SetWideBuses(bool wide) override { m_wideBuses.store(wide); }
    void SetSideChainRequired(bool required) override { m_sideChainRequired.store(required); }
    void SetKeepHostContext(bool keep) override { m_keepHost.store(keep); }
    bool UseKeptHostContext(char* name, int size) override;
    void SetKeepView(bool keep) override { m_keepView.store(keep); }
    void ReleaseKeptView() override;

    // Arms or disarms the gate. Clearing m_waiting as well keeps a later WaitForGatedCall from
    // being satisfied by a call that waited earlier. The order for a test is: arm, let another
    // thread make a process call with 0 samples, WaitForGatedCall, act, OpenProcessGate.
    void SetProcessGate(bool gated) override
    {
        std::lock_guard<std::mutex> lock(m_gateLock);
        m_gated = gated;
        m_waiting = false;
    }
    // False means no gated call arrived within ten seconds, so a host that never makes one fails
    // the test instead of hanging it.
    bool WaitForGatedCall() override
    {
        std::unique_lock<std::mutex> lock(m_gateLock);
        return m_gateChanged.wait_for(lock, std::chrono::seconds(10), [this] { return m_waiting; });
    }
    // One condition variable serves both directions, the test waiting for a call and the call
    // waiting for the gate, so all waiters are woken and each checks its own condition.
    void OpenProcessGate() override
    {
        std::lock_guard<std::mutex> lock(m_gateLock);
        m_gated = false;
        m_gateChanged.notify_all();
    }
    // At a gated call: waits until the gate opens.
    void PassGate()
    {
        std::unique_lock<std::mutex> lock(m_gateLock);
        if (!m_gated)
            return;
        m_waiting = true;
        m_gateChanged.notify_all();
        m_gateChanged.wait(lock, [this] { return !m_gated; });
        m_waiting = false;
    }
    bool WasTerminatedWhileProcessing() const override { return m_terminatedWhileProcessing.load(); }

    // The answer is the number of stored calls, which can exceed `capacity`; the copy is cut to
    // the smaller of the two. The event and point getters work the same way.
    int GetProcessCalls(Tavrel::Testing::STestVST3Call* calls, int capacity) const override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::copy(m_calls, m_calls + std::min(capacity, m_callCount), calls);
        return m_callCount;
    }
    int GetReceivedEvents(Tavrel::Testing::STestVST3Event* events, int capacity) const override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::copy(m_events, m_events + std::min(capacity, m_eventCount), events);
        return m_eventCount;
    }
    int GetReceivedPoints(Tavrel::Testing::STestVST3Point* points, int capacity) const override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::copy(m_points, m_points + std::min(capacity, m_pointCount), points);
        return m_pointCount;
    }
    // The context of the latest call that carried one. A later call without a context doesn't
    // clear it, so whether a particular call had one is told by that call's hasContext.
    bool GetLastContext(ProcessContext& context) const override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        context = m_context;
        return m_hasContext;
    }
    int GetArrangementTrials() const override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_trials;
    }
    int GetAcceptedArrangements() const override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_accepted;
    }

    // For the plug-ins.
    int RecordCall(ProcessData& data)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The index ties events and points to their call: in the third call since ClearLog it is
        // 2, and its events and points carry call 2. When the call table is full it stays at 4096,
        // which matches no stored call.
        const int call = m_callCount;
        if (m_callCount < kMaxRecords)
        {
            Tavrel::Testing::STestVST3Call& record = m_calls[m_callCount++];
            record.numSamples = data.numSamples;
            record.events = data.inputEvents != nullptr ? data.inputEvents->getEventCount() : 0;
            record.hasChanges = data.inputParameterChanges != nullptr;
            record.queues = data.inputParameterChanges != nullptr ? data.inputParameterChanges->getParameterCount() : 0;
            record.hasContext = data.processContext != nullptr;
        }
        if (data.processContext != nullptr)
        {
            m_context = *data.processContext;
            m_hasContext = true;
        }
        if (data.inputEvents != nullptr)
        {
            for (int32 i = 0; i < data.inputEvents->getEventCount(); ++i)
            {
                Event event;
                // An event the list fails to deliver, or one that no longer fits, is skipped
                // without ending the call's recording.
                if (data.inputEvents->getEvent(i, event) != kResultOk || m_eventCount >= kMaxRecords)
                    continue;
                Tavrel::Testing::STestVST3Event& record = m_events[m_eventCount++];
                record.call = call;
                record.sampleOffset = event.sampleOffset;
                record.type = event.type;
                switch (event.type)
                {
                case Event::kNoteOnEvent:
                    record.channel = event.noteOn.channel;
                    record.pitch = event.noteOn.pitch;
                    record.value = event.noteOn.velocity;
                    break;
                case Event::kNoteOffEvent:
                    record.channel = event.noteOff.channel;
                    record.pitch = event.noteOff.pitch;
                    record.value = event.noteOff.velocity;
                    break;
                // Every type other than note on and note off is read through the poly pressure
                // member, so channel, pitch and value have to be interpreted together with the
                // recorded type.
                default:
                    record.channel = event.polyPressure.channel;
                    record.pitch = event.polyPressure.pitch;
                    record.value = event.polyPressure.pressure;
                    break;
                }
            }
        }
        if (data.inputParameterChanges != nullptr)
        {
            for (int32 q = 0; q < data.inputParameterChanges->getParameterCount(); ++q)
            {
                IParamValueQueue* queue = data.inputParameterChanges->getParameterData(q);
                // A missing queue is skipped here, though it still counts in the call's `queues`,
                // which comes from getParameterCount.
                if (queue == nullptr)
                    continue;
                for (int32 p = 0; p < queue->getPointCount() && m_pointCount < kMaxRecords; ++p)
                {
                    Tavrel::Testing::STestVST3Point& record = m_points[m_pointCount++];
                    record.call = call;
                    record.id = queue->getParameterId();
                    queue->getPoint(p, record.sampleOffset, record.value);
                }
            }
        }
        return call;
    }
    // Counts every setBusArrangements the host tries, so a test can tell how many proposals it
    // took to reach an accepted one.
    void RecordTrial(bool accepted)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_trials;
        if (accepted)
            ++m_accepted;
    }

    std::atomic<int> m_liveObjects{0};
    std::atomic<int> m_liveControllers{0};
    std::atomic<bool> m_wideBuses{false};
    std::atomic<bool> m_sideChainRequired{false};
    std::atomic<bool> m_keepHost{false};
    std::atomic<bool> m_keepView{false};
    std::atomic<int> m_viewWidth{400};
    std::atomic<int> m_viewHeight{300};
    std::atomic<void*> m_viewParent{nullptr};
    std::atomic<bool> m_viewRunLoop{false};
    std::atomic<int> m_viewTimerCalls{0};
    std::atomic<int> m_viewEventCalls{0};
    std::atomic<int> m_viewDrawCalls{0};
    std::atomic<int> m_onSizeWidth{0};
    std::atomic<int> m_onSizeHeight{0};
    std::atomic<bool> m_terminatedWhileProcessing{false};
    std::mutex m_objectsLock; // the last controller and view, the kept objects
    // m_lastController and m_lastView are plain observers without a reference; the objects'
    // destructors reset them. m_keptView and m_keptHost each own one reference, given back by
    // ReleaseKeptView and UseKeptHostContext.
    CController* m_lastController = nullptr;
    CView* m_lastView = nullptr;
    CView* m_keptView = nullptr;
    FUnknown* m_keptHost = nullptr;

private:
    mutable std::mutex m_lock;
    Tavrel::Testing::STestVST3Call m_calls[kMaxRecords];
    int m_callCount = 0;
    Tavrel::Testing::STestVST3Event m_events[kMaxRecords];
    int m_eventCount = 0;
    Tavrel::Testing::STestVST3Point m_points[kMaxRecords];
    int m_pointCount = 0;
    ProcessContext m_context{};
    bool m_hasContext = false;
    int m_trials = 0;
    int m_accepted = 0;

    std::mutex m_gateLock;
    std::condition_variable m_gateChanged;
    bool m_gated = false;
    bool m_waiting = false;
};

// Created on first use and never deleted, so objects the host releases late, even while static
// objects are being destroyed, still find a working log and lock.
CProbe& Probe()
{
    static CProbe* probe = new CProbe();
    return *probe;
}

// One reference less; the last one logs "<what> released" and deletes the
// object.
template <class T>
uint32 ReleaseObject(T* object, std::atomic<uint32>& count, const char* what)
{
    // The count lives inside the object, so the result is copied to a local before the delete.
    // Reading `count` afterwards would touch freed memory.
    const uint32 left = --count;
    if (left == 0)
    {
        Probe().Log("%s released", what);
        delete object;
    }
    return left;
}

// Answers FUnknown's id and I's with `object`, one reference added.
template <class I, class Self>
bool Answer(Self* self, I* object, const TUID iid, void** obj)
{
    if (!IidEqual(iid, I::iid))
        return false;
    self->addRef();
    *obj = object;
    return true;
}

// ---------------------------------------------------------------------------
// The view

// The view's own X window inside the host's, on a connection of its own,
// drawn from the host's run loop, as editors on Linux do: the handler of the
// connection's descriptor reads what came, and the timer handles what Xlib
// already read into its queue (its calls read from the connection too). The
// timer makes no X call while that queue is empty, so data that arrives
// then reaches the view through the descriptor's handler alone.
class CXWindowEditor final : public Linux::IEventHandler, public Linux::ITimerHandler
{
public:
    // If no display can be opened, m_display stays null and the object is usable only for IsOpen
    // and destruction; the owner has to check IsOpen before calling anything else.
    CXWindowEditor(unsigned long parent, int width, int height) : m_width(width), m_height(height)
    {
        m_display = XOpenDisplay(nullptr);
        if (m_display == nullptr)
            return;
        m_window = XCreateSimpleWindow(m_display, static_cast<Window>(parent), 0, 0, static_cast<unsigned>(width),
                                       static_cast<unsigned>(height), 0, 0, kViewColour);
        // Selected before the window is mapped, so the Expose event that mapping causes is
        // reported and leads to the first drawing.
        XSelectInput(m_display, m_window, ExposureMask);
        m_gc = XCreateGC(m_display, m_window, 0, nullptr);
        XMapWindow(m_display, m_window);
        // Xlib buffers requests. Without the flush the window might not appear until some later
        // call sends the buffer, and no Expose would come to wake the descriptor's handler.
        XFlush(m_display);
    }
    ~CXWindowEditor()
    {
        if (m_display == nullptr)
            return;
        XFreeGC(m_display, m_gc);
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }

    bool IsOpen() const { return m_display != nullptr; }
    int GetDescriptor() const { return ConnectionNumber(m_display); }
    // The resize request precedes the drawing on the same connection, and the server carries out a
    // connection's requests in order, so the fills cover the new area.
    void Resize(int width, int height)
    {
        m_width = width;
        m_height = height;
        XResizeWindow(m_display, m_window, static_cast<unsigned>(width), static_cast<unsigned>(height));
        Draw();
    }

    tresult queryInterface(const TUID iid, void** obj) override
    {
        // FUnknown is a base of both handler interfaces, so one path has to be chosen; taking the
        // event handler's consistently gives the object a single identity.
        if (IidEqual(iid, FUnknown::iid) || IidEqual(iid, Linux::IEventHandler::iid))
            *obj = static_cast<Linux::IEventHandler*>(this);
        else if (IidEqual(iid, Linux::ITimerHandler::iid))
            *obj = static_cast<Linux::ITimerHandler*>(this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }
    // Owned by its view; the host's references only count.
    uint32 addRef() override { return ++m_count; }
    // Reaching zero deletes nothing. The view deletes the editor itself, after checking through
    // GetReferences that the host gave its references back.
    uint32 release() override { return --m_count; }
    uint32 GetReferences() const { return m_count.load(); }

    void onFDIsSet(Linux::FileDescriptor) override;
    void onTimer() override;

private:
    // Handles the events of the queue (and, `reading`, of the connection).
    void HandleEvents(bool reading)
    {
        // XPending sends buffered requests and reads the connection, while XQLength only looks at
        // events already in memory. The length is checked before every XNextEvent because that
        // call blocks on an empty queue and would stall the host's run loop.
        while (reading ? XPending(m_display) > 0 : XQLength(m_display) > 0)
        {
            XEvent event;
            XNextEvent(m_display, &event);
            // Expose events come in series, with `count` telling how many follow. Draw fills the
            // whole window, so one drawing at the end of the series is enough.
            if (event.type == Expose && event.xexpose.count == 0)
                Draw();
        }
    }
    void Draw()
    {
        ++Probe().m_viewDrawCalls;
        // For an odd height the lower half takes the extra row: 301 gives 150 rows of the first
        // colour and 151 of the second, leaving no row unpainted.
        const int upper = m_height / 2;
        XSetForeground(m_display, m_gc, kViewColour);
        XFillRectangle(m_display, m_window, m_gc, 0, 0, static_cast<unsigned>(m_width), static_cast<unsigned>(upper));
        XSetForeground(m_display, m_gc, kViewSecondColour);
        XFillRectangle(m_display, m_window, m_gc, 0, upper, static_cast<unsigned>(m_width),
                       static_cast<unsigned>(m_height - upper));
        // Done on the server before the handler returns: what the host reads
        // back on its own connection then shows it.
        XSync(m_display, False);
    }

    Display* m_display = nullptr;
    Window m_window = 0;
    GC m_gc = nullptr;
    int m_width;
    int m_height;
    // Starts at 1 for the owning view, which is why DetachFromXWindow expects exactly 1 once the
    // host has let go.
    std::atomic<uint32> m_count{1};
};

// Created with one reference for the caller of createView. It takes one of two routes on attach: a
// native subview in m_native, or a CXWindowEditor driven by the run loop found through the frame.
// removed() undoes either one.
class CView : public IPlugView
{
public:
    CView()
    {
        ++Probe().m_liveObjects;
        std::lock_guard<std::mutex> lock(Probe().m_objectsLock);
        Probe().m_lastView = this;
    }
    virtual ~CView()
    {
        --Probe().m_liveObjects;
        std::lock_guard<std::mutex> lock(Probe().m_objectsLock);
        // A newer view may have registered itself in the meantime, and its entry must stay.
        if (Probe().m_lastView == this)
            Probe().m_lastView = nullptr;
    }

    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (Answer<FUnknown>(this, this, iid, obj) || Answer<IPlugView>(this, this, iid, obj))
            return kResultOk;
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++m_count; }
    // The name is chosen before the count drops, while the object is certain to exist. "view with
    // its frame released" in the log means the host let the last reference go without calling
    // setFrame(nullptr) first.
    uint32 release() override
    {
        return ReleaseObject(this, m_count, m_frame != nullptr ? "view with its frame" : "view");
    }

    // Native views, and for the gain X windows too; the params plug-in's view
    // takes neither.
    tresult isPlatformTypeSupported(FIDString type) override
    {
        if (type == nullptr || kKind == kKindParams)
            return kResultFalse;
        if (std::strcmp(type, kPlatformTypeNSView) == 0)
            return kResultTrue;
        return kKind == kKindGain && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue
                                                                                           : kResultFalse;
    }
    tresult attached(void* parent, FIDString type) override
    {
        // Logged before the checks, so refused attempts with an unsupported type or null parent
        // show up as well.
        Probe().Log("view attached %s", type != nullptr ? type : "(null)");
        if (isPlatformTypeSupported(type) != kResultTrue || parent == nullptr)
            return kResultFalse;
        // For this type the pointer isn't an address but carries the X window's number, so it is
        // converted back to an integer and must not be dereferenced.
        if (std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0)
            return AttachToXWindow(reinterpret_cast<unsigned long>(parent));
        Probe().m_viewParent.store(parent);
        const NSRect bounds = Send<NSRect>(static_cast<id>(parent), "bounds");
        const CGFloat width = Probe().m_viewWidth.load();
        const CGFloat height = Probe().m_viewHeight.load();
        // AppKit's default coordinates start at the bottom left, so the offset puts the view at
        // the top of the parent: in a parent 500 high, a view 300 high gets y = 200.
        const NSRect frame = NSMakeRect(0, bounds.size.height - height, width, height);
        Class viewClass = Tavrel::Testing::ColourViewClass<kViewColour>("TavrelVST3TestView_" TAVREL_VST3_TEST_NAME);
        // alloc gives the view object a reference of its own besides the one the parent takes in
        // addSubview:. removed() gives it back with release after taking the view out of the
        // parent.
        m_native = Send<id>(Send<id>(viewClass, "alloc"), "initWithFrame:", frame);
        Send<void>(static_cast<id>(parent), "addSubview:", m_native);
        Send<void>(m_native, "setNeedsDisplay:", YES);
        return kResultOk;
    }
    // Handles both routes and tolerates a view that was never attached or was already removed,
    // because each part checks its pointer and resets it.
    tresult removed() override
    {
        Probe().Log("view removed");
        DetachFromXWindow();
        if (m_native != nullptr)
        {
            Send<void>(m_native, "removeFromSuperview");
            Send<void>(m_native, "release");
            m_native = nullptr;
        }
        Probe().m_viewParent.store(nullptr);
        return kResultOk;
    }
    tresult getSize(ViewRect* size) override
    {
        if (size == nullptr)
            return kInvalidArgument;
        size->left = 0;
        size->top = 0;
        size->right = Probe().m_viewWidth.load();
        size->bottom = Probe().m_viewHeight.load();
        return kResultOk;
    }
    tresult onWheel(float) override { return kResultFalse; }
    tresult onKeyDown(char16, int16, int16) override { return kResultFalse; }
    tresult onKeyUp(char16, int16, int16) override { return kResultFalse; }
    // Records what the host announced and, for an X window, resizes and redraws it. It leaves the
    // probe's own view size alone, so getSize goes on answering what SetViewSize set.
    tresult onSize(ViewRect* newSize) override
    {
        if (newSize == nullptr)
            return kInvalidArgument;
        Probe().Log("view onSize %d %d", newSize->getWidth(), newSize->getHeight());
        Probe().m_onSizeWidth.store(newSize->getWidth());
        Probe().m_onSizeHeight.store(newSize->getHeight());
        if (m_xEditor != nullptr)
            m_xEditor->Resize(newSize->getWidth(), newSize->getHeight());
        return kResultOk;
    }
    tresult onFocus(TBool) override { return kResultOk; }
    tresult canResize() override { return kResultFalse; }
    tresult checkSizeConstraint(ViewRect*) override { return kResultFalse; }
    // The frame is stored without a reference, so the host has to keep it alive until it sets
    // another one or null. ResizeView reaches the host through this pointer.
    tresult setFrame(IPlugFrame* frame) override
    {
        Probe().Log("view setFrame %s", frame != nullptr ? "frame" : "null");
        m_frame = frame;
        return kResultOk;
    }

    IPlugFrame* GetFrame() const { return m_frame; }

private:
    tresult AttachToXWindow(unsigned long parent)
    {
        // Drops a previous attachment first, so attaching twice without removed() neither leaks
        // the old window nor leaves its handler registered. The counters then start from zero for
        // the new window.
        DetachFromXWindow();
        Probe().m_viewParent.store(reinterpret_cast<void*>(parent));
        Probe().m_viewTimerCalls.store(0);
        Probe().m_viewEventCalls.store(0);
        Probe().m_viewDrawCalls.store(0);
        m_xEditor = new CXWindowEditor(parent, Probe().m_viewWidth.load(), Probe().m_viewHeight.load());
        if (!m_xEditor->IsOpen())
        {
            DetachFromXWindow();
            return kResultFalse;
        }
        // The run loop is looked up through the frame, so setFrame has to come before attached.
        // Without a run loop the view still attaches, but no Expose is handled and it is drawn
        // only by onSize.
        m_runLoop = QueryInterface<Linux::IRunLoop>(m_frame);
        Probe().m_viewRunLoop.store(m_runLoop != nullptr);
        if (m_runLoop != nullptr)
        {
            m_runLoop->registerEventHandler(m_xEditor, m_xEditor->GetDescriptor());
            m_runLoop->registerTimer(m_xEditor, kViewTimerPeriod);
        }
        return kResultOk;
    }
    void DetachFromXWindow()
    {
        // Unregistering comes before the delete: the run loop holds the editor's address, and a
        // timer or descriptor call after the delete would reach freed memory. The editor is
        // deleted even if the host still holds references; the log entry then shows the count,
        // such as 2 for one reference too many.
        if (m_runLoop != nullptr)
        {
            m_runLoop->unregisterTimer(m_xEditor);
            m_runLoop->unregisterEventHandler(m_xEditor);
            m_runLoop->release();
            m_runLoop = nullptr;
        }
        if (m_xEditor != nullptr && m_xEditor->GetReferences() != 1)
            Probe().Log("view handler still held %u", m_xEditor->GetReferences());
        delete m_xEditor;
        m_xEditor = nullptr;
    }

    std::atomic<uint32> m_count{1};
    IPlugFrame* m_frame = nullptr;
    id m_native = nullptr;
    CXWindowEditor* m_xEditor = nullptr;
    Linux::IRunLoop* m_runLoop = nullptr;
};

void CXWindowEditor::onFDIsSet(Linux::FileDescriptor)
{
    // Counted even when the descriptor's data yields no event, so the counter tells how often the
    // host called, not how often something was drawn.
    ++Probe().m_viewEventCalls;
    HandleEvents(true);
}

void CXWindowEditor::onTimer()
{
    ++Probe().m_viewTimerCalls;
    HandleEvents(false);
}

// ---------------------------------------------------------------------------
// The controller: parameters, their texts, units and programs, MIDI
// mapping, state, the view

class CController : public IEditController,
                    public IEditController2,
                    public IUnitInfo,
                    public IMidiMapping,
                    public IConnectionPoint
{
public:
    // With an outer object (a component that is its own controller), the
    // reference count and the interfaces are the outer object's.
    explicit CController(FUnknown* outer = nullptr) : m_outer(outer)
    {
        const SParamTable table = ParamsOf();
        // Going through the plain value puts a stepped default exactly on a step. getParameterInfo
        // uses the same expression, so the default the host is told equals the value stored here.
        for (int i = 0; i < table.count; ++i)
            m_values[i].store(ToNormalized(table.params[i], ToPlain(table.params[i], table.params[i].defaultValue)));
        // A controller inside a component isn't an object of its own for the host, so it stays out
        // of the live counts, which a test can then compare with what the host created. It still
        // registers as the last controller, so edits through the probe work for it too.
        if (m_outer == nullptr)
        {
            ++Probe().m_liveObjects;
            ++Probe().m_liveControllers;
        }
        std::lock_guard<std::mutex> lock(Probe().m_objectsLock);
        Probe().m_lastController = this;
    }
    virtual ~CController()
    {
        if (m_handler != nullptr)
            m_handler->release();
        if (m_outer == nullptr)
        {
            --Probe().m_liveObjects;
            --Probe().m_liveControllers;
        }
        std::lock_guard<std::mutex> lock(Probe().m_objectsLock);
        if (Probe().m_lastController == this)
            Probe().m_lastController = nullptr;
    }

    // The controller's own interfaces.
    bool AnswerOwn(const TUID iid, void** obj)
    {
        FUnknown* self = Self();
        if (Answer<IEditController>(self, this, iid, obj) || Answer<IPluginBase>(self, this, iid, obj) ||
            Answer<IEditController2>(self, this, iid, obj) || Answer<IMidiMapping>(self, this, iid, obj) ||
            (kKind == kKindGain && Answer<IUnitInfo>(self, this, iid, obj)))
            return true;
        return false;
    }

    tresult queryInterface(const TUID iid, void** obj) override
    {
        // The outer object answers with its own interfaces and then asks AnswerOwn, not this
        // method, so the two don't call each other endlessly.
        if (m_outer != nullptr)
            return m_outer->queryInterface(iid, obj);
        if (AnswerOwn(iid, obj) || Answer<IConnectionPoint>(this, this, iid, obj) ||
            Answer<FUnknown>(this, static_cast<IEditController*>(this), iid, obj))
            return kResultOk;
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return m_outer != nullptr ? m_outer->addRef() : ++m_count; }
    uint32 release() override
    {
        return m_outer != nullptr ? m_outer->release() : ReleaseObject(this, m_count, "controller");
    }

    tresult initialize(FUnknown* context) override
    {
        Probe().Log("controller initialize%s", context != nullptr ? "" : " without host");
        return kResultOk;
    }
    // Drops the handler here instead of waiting for the destructor, which then finds null and
    // doesn't release it a second time. Afterwards the probe's edit calls answer kNotInitialized
    // until a new handler is set.
    tresult terminate() override
    {
        Probe().Log("controller terminate");
        if (m_handler != nullptr)
        {
            m_handler->release();
            m_handler = nullptr;
        }
        return kResultOk;
    }

    // Logs the size of the component's state but doesn't take over its values, so after this call
    // the controller still shows what it had before.
    tresult setComponentState(IBStream* state) override
    {
        const std::string bytes = ReadAll(state);
        Probe().Log("controller setComponentState %zu", bytes.size());
        return kResultOk;
    }
    tresult setState(IBStream* state) override
    {
        const std::string bytes = ReadAll(state);
        Probe().Log("controller setState %zu", bytes.size());
        ReadValues(bytes, "K", m_values);
        return kResultOk;
    }
    tresult getState(IBStream* state) override
    {
        Probe().Log("controller getState");
        // The other kinds have no controller state to save, so a host has to cope with
        // kNotImplemented here.
        if (kKind != kKindParams && kKind != kKindRefusedState)
            return kNotImplemented;
        const std::string bytes = WriteValues("K", m_values);
        int32 written = 0;
        return state->write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
    }

    int32 getParameterCount() override { return ParamsOf().count; }
    tresult getParameterInfo(int32 index, ParameterInfo& info) override
    {
        const SParamTable table = ParamsOf();
        if (index < 0 || index >= table.count)
            return kInvalidArgument;
        const SParam& param = table.params[index];
        // Clears the fields and the rest of the text buffers, so nothing from the caller's memory
        // remains in what isn't set below.
        std::memset(&info, 0, sizeof(info));
        info.id = param.id;
        CopyText(param.title, info.title);
        CopyText(param.title, info.shortTitle);
        CopyText(param.units, info.units);
        info.stepCount = param.steps;
        info.defaultNormalizedValue = ToNormalized(param, ToPlain(param, param.defaultValue));
        info.unitId = kRootUnitId;
        info.flags = param.flags;
        return kResultOk;
    }
    // For example "Mode" at 0.7 gives floor(0.7 x 3 + 0.5) = 2, so "Mid"; "Frequency" at 0.5 gives
    // "10010.0" and "Level" in dB at 0.5 gives "-30.000". Units are not part of the text.
    tresult getParamStringByValue(ParamID id, ParamValue value, String128 string) override
    {
        const int index = IndexOf(id);
        if (index < 0)
            return kInvalidArgument;
        const SParam& param = ParamsOf().params[index];
        const double plain = ToPlain(param, value);
        char text[64];
        // These leave their texts to the host.
        if (std::strncmp(param.title, "Hidden", 6) == 0 || std::strcmp(param.title, "Steps") == 0)
            return kResultFalse;
        // ToPlain clamps and rounds to 0, 1, 2 or 3 for this parameter, so the index stays inside
        // kModeNames whatever value the host passes.
        if (std::strcmp(param.title, "Mode") == 0)
            std::snprintf(text, sizeof(text), "%s", kModeNames[static_cast<int>(plain)]);
        else if (std::strcmp(param.title, "Switch") == 0)
            std::snprintf(text, sizeof(text), "%s", plain > 0.5 ? "On" : "Off");
        else if (std::strcmp(param.title, "Frequency") == 0)
            std::snprintf(text, sizeof(text), "%.1f", plain);
        else
            std::snprintf(text, sizeof(text), "%.3f", plain);
        CopyText(text, string);
        return kResultOk;
    }
    // Only names for "Mode" and numbers for "Frequency" and "Gain" are understood; for other
    // parameters the host gets kResultFalse and has to convert the text on its own.
    tresult getParamValueByString(ParamID id, TChar* string, ParamValue& value) override
    {
        const int index = IndexOf(id);
        if (index < 0 || string == nullptr)
            return kInvalidArgument;
        const SParam& param = ParamsOf().params[index];
        const std::string text = Utf16ToUtf8(string, 128);
        if (std::strcmp(param.title, "Mode") == 0)
        {
            for (int m = 0; m < 4; ++m)
                if (text == kModeNames[m])
                {
                    value = ToNormalized(param, m);
                    return kResultOk;
                }
            return kResultFalse;
        }
        if (std::strcmp(param.title, "Frequency") == 0 || std::strcmp(param.title, "Gain") == 0)
        {
            char* end = nullptr;
            const double plain = std::strtod(text.c_str(), &end);
            // The whole text must be a number: "440" becomes 420/19980, about 0.021, while "440
            // Hz" is refused because of what follows. A number out of range isn't refused but
            // clamped by ToNormalized.
            if (text.empty() || end == nullptr || *end != '\0')
                return kResultFalse;
            value = ToNormalized(param, plain);
            return kResultOk;
        }
        return kResultFalse;
    }
    ParamValue normalizedParamToPlain(ParamID id, ParamValue value) override
    {
        const int index = IndexOf(id);
        // For an unknown id the value comes back unchanged, as it does in plainParamToNormalized,
        // because these methods have no way to report an error.
        return index >= 0 ? ToPlain(ParamsOf().params[index], value) : value;
    }
    ParamValue plainParamToNormalized(ParamID id, ParamValue plain) override
    {
        const int index = IndexOf(id);
        return index >= 0 ? ToNormalized(ParamsOf().params[index], plain) : plain;
    }
    ParamValue getParamNormalized(ParamID id) override
    {
        const int index = IndexOf(id);
        return index >= 0 ? m_values[index].load() : 0.0;
    }
    tresult setParamNormalized(ParamID id, ParamValue value) override
    {
        const int index = IndexOf(id);
        if (index < 0)
            return kInvalidArgument;
        Probe().Log("controller setParamNormalized %u %g", id, value);
        // Stored before performEdit below, so a host that reads the parameter back from within
        // that call gets the new value. The host must be ready for performEdit to arrive while its
        // own setParamNormalized is still running.
        m_values[index].store(value);
        // The params plug-in's editor follows a host change of the
        // frequency at once, as some plug-ins do.
        if (kKind == kKindParams && id == 12 && m_handler != nullptr)
            m_handler->performEdit(id, value);
        return kResultOk;
    }
    tresult setComponentHandler(IComponentHandler* handler) override
    {
        Probe().Log("controller setComponentHandler %s", handler != nullptr ? "set" : "null");
        // The new handler gets its reference before the old one loses its own. If both are the
        // same object, the opposite order could bring its count to zero in between.
        if (handler != nullptr)
            handler->addRef();
        if (m_handler != nullptr)
            m_handler->release();
        m_handler = handler;
        return kResultOk;
    }
    IPlugView* createView(FIDString name) override
    {
        Probe().Log("controller createView %s", name != nullptr ? name : "(null)");
        if (name == nullptr || std::strcmp(name, kEditorViewName) != 0 ||
            (kKind != kKindGain && kKind != kKindParams))
            return nullptr;
        CView* view = new CView();
        if (Probe().m_keepView.load())
        {
            // The second reference belongs to the probe and keeps the view alive after the host's
            // last release, so a test can use it against the frame afterwards. ReleaseKeptView
            // gives it back.
            view->addRef();
            std::lock_guard<std::mutex> lock(Probe().m_objectsLock);
            if (Probe().m_keptView != nullptr)
                Probe().m_keptView->release();
            Probe().m_keptView = view;
        }
        return view;
    }

    tresult setKnobMode(KnobMode mode) override
    {
        Probe().Log("controller setKnobMode %d", mode);
        return kResultOk;
    }
    tresult openHelp(TBool) override { return kResultFalse; }
    tresult openAboutBox(TBool) override { return kResultFalse; }

    int32 getUnitCount() override { return 1; }
    tresult getUnitInfo(int32 index, UnitInfo& info) override
    {
        if (index != 0)
            return kInvalidArgument;
        info.id = kRootUnitId;
        info.parentUnitId = -1;
        CopyText("Root", info.name);
        info.programListId = kProgramList;
        return kResultOk;
    }
    int32 getProgramListCount() override { return 1; }
    tresult getProgramListInfo(int32 index, ProgramListInfo& info) override
    {
        if (index != 0)
            return kInvalidArgument;
        info.id = kProgramList;
        CopyText("Factory", info.name);
        info.programCount = 5;
        return kResultOk;
    }
    tresult getProgramName(ProgramListID list, int32 index, String128 name) override
    {
        if (list != kProgramList || index < 0 || index >= 5)
            return kInvalidArgument;
        CopyText(kProgramNames[index], name);
        return kResultOk;
    }
    tresult getProgramInfo(ProgramListID, int32, CString, String128) override { return kResultFalse; }
    tresult hasProgramPitchNames(ProgramListID, int32) override { return kResultFalse; }
    tresult getProgramPitchName(ProgramListID, int32, int16, String128) override { return kResultFalse; }
    UnitID getSelectedUnit() override { return kRootUnitId; }
    tresult selectUnit(UnitID) override { return kResultOk; }
    tresult getUnitByBus(MediaType, BusDirection, int32, int32, UnitID& unitId) override
    {
        unitId = kRootUnitId;
        return kResultOk;
    }
    tresult setUnitProgramData(int32, int32, IBStream*) override { return kResultFalse; }

    // The ids are those of "Gain" and "Bypass" in kGainParams. Every channel from 0 to 15 of the
    // first event bus gets the same mapping; the controller has no per-channel parameters.
    tresult getMidiControllerAssignment(int32 bus, int16 channel, CtrlNumber number, ParamID& id) override
    {
        if (kKind != kKindGain || bus != 0 || channel < 0 || channel > 15)
            return kResultFalse;
        if (number == 7 || number == kPitchBend)
            id = 100;
        else if (number == kAfterTouch)
            id = 101;
        else
            return kResultFalse;
        return kResultOk;
    }

    tresult connect(IConnectionPoint* other) override
    {
        Probe().Log("controller connect%s", other != nullptr ? "" : " null");
        return kResultOk;
    }
    tresult disconnect(IConnectionPoint*) override
    {
        Probe().Log("controller disconnect");
        return kResultOk;
    }
    tresult notify(IMessage*) override { return kResultOk; }

    IComponentHandler* GetHandler() const { return m_handler; }
    std::atomic<double>* Values() { return m_values; }

    // Reads in pieces of up to 256 bytes until the stream reports an error or delivers nothing, so
    // the size needn't be known ahead. A null stream gives an empty string, which ReadValues then
    // ignores for lack of a tag.
    static std::string ReadAll(IBStream* state)
    {
        std::string bytes;
        if (state == nullptr)
            return bytes;
        char buffer[256];
        int32 read = 0;
        while (state->read(buffer, sizeof(buffer), &read) == kResultOk && read > 0)
            bytes.append(buffer, static_cast<std::size_t>(read));
        return bytes;
    }
    // State is text: the tag and then one number per parameter. The gain's component starts as "C
    // 1 0 0", so restoring it logs a size of 7. Seventeen significant digits are enough to read
    // back exactly the same double.
    static std::string WriteValues(const char* tag, const std::atomic<double>* values)
    {
        std::string text = tag;
        for (int i = 0; i < ParamsOf().count; ++i)
        {
            char number[40];
            std::snprintf(number, sizeof(number), " %.17g", values[i].load());
            text += number;
        }
        return text;
    }
    // A wrong tag leaves all values alone, which keeps component state (\"C\") from being taken
    // for controller state (\"K\"). Reading stops at the first missing number: "C 0.5" given to
    // the gain sets index 0 and leaves the other two as they were.
    static void ReadValues(const std::string& bytes, const char* tag, std::atomic<double>* values)
    {
        if (bytes.compare(0, std::strlen(tag), tag) != 0)
            return;
        const char* next = bytes.c_str() + std::strlen(tag);
        for (int i = 0; i < ParamsOf().count; ++i)
        {
            char* end = nullptr;
            const double value = std::strtod(next, &end);
            if (end == next)
                return;
            values[i].store(value);
            next = end;
        }
    }

private:
    // The object whose count and identity the host sees. The cast picks one of the several
    // FUnknown bases, the same one queryInterface answers with.
    FUnknown* Self() { return m_outer != nullptr ? m_outer : static_cast<IEditController*>(this); }

    FUnknown* m_outer;
    std::atomic<uint32> m_count{1};
    IComponentHandler* m_handler = nullptr;
    std::atomic<double> m_values[10];
};

// ---------------------------------------------------------------------------
// The component: buses, processing, state

struct SBus
{
    const char* name;
    BusType type;
    uint32 flags;
    SpeakerArrangement arrangement;
};

// Covers all kinds; the differences lie in the tests on kKind. The host's parameter changes reach
// m_values through process, and state goes through setState and getState. The controller keeps
// separate values, so the host has to carry changes between the two.
class CComponent : public IComponent, public IAudioProcessor, public IConnectionPoint
{
public:
    explicit CComponent(uint32 role) : m_role(role)
    {
        ++Probe().m_liveObjects;
        // Taken once at creation, so SetWideBuses affects components made after it and a living
        // one doesn't change its buses.
        m_wide = Probe().m_wideBuses.load();
        const SParamTable table = ParamsOf();
        for (int i = 0; i < table.count; ++i)
            m_values[i] = ToNormalized(table.params[i], ToPlain(table.params[i], table.params[i].defaultValue));
        m_inputs[0] = {"Main In", kMain, BusInfo::kDefaultActive, SpeakerArr::kStereo};
        // Set up for every kind, but getBusCount reports a second input for the gain alone, so the
        // others never show it to the host.
        m_inputs[1] = {"Side Chain", kAux, 0, SpeakerArr::kStereo};
        m_outputs[0] = {"Main Out", kMain, BusInfo::kDefaultActive, SpeakerArr::kStereo};
        std::memset(m_delay, 0, sizeof(m_delay));
        if (kKind == kKindSingle)
            m_controller = new CController(static_cast<IComponent*>(this));
    }
    virtual ~CComponent()
    {
        // The component owns the controller outright. The controller takes no reference on its
        // outer object, as that would keep the count above zero for good.
        delete m_controller;
        if (m_host != nullptr)
            m_host->release();
        --Probe().m_liveObjects;
    }

    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (obj == nullptr)
            return kInvalidArgument;
        if (Answer<FUnknown>(this, static_cast<IComponent*>(this), iid, obj) ||
            Answer<IComponent>(this, this, iid, obj) ||
            Answer<IPluginBase>(this, static_cast<IComponent*>(this), iid, obj) ||
            Answer<IAudioProcessor>(this, this, iid, obj) || Answer<IConnectionPoint>(this, this, iid, obj))
            return kResultOk;
        if (m_controller != nullptr && m_controller->AnswerOwn(iid, obj))
            return kResultOk;
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++m_count; }
    uint32 release() override { return ReleaseObject(this, m_count, "component"); }

    // IPluginBase, for the component and (single) its controller at once.
    tresult initialize(FUnknown* context) override
    {
        char name[128] = "(none)";
        // The log shows the name the host gives itself, or "(none)" when there is no host
        // application interface or it gives no name. This temporary reference is released at once;
        // the context's own is handled below.
        if (IHostApplication* host = QueryInterface<IHostApplication>(context))
        {
            String128 text;
            if (host->getName(text) == kResultOk)
                std::snprintf(name, sizeof(name), "%s", Utf16ToUtf8(text, 128).c_str());
            host->release();
        }
        Probe().Log("component initialize %s", name);
        if (context != nullptr)
        {
            // One reference is taken and ends up with exactly one owner. Normally that is m_host,
            // released in terminate; with SetKeepHostContext it is the probe, so the context
            // outlives the component until UseKeptHostContext.
            context->addRef();
            if (Probe().m_keepHost.load())
            {
                std::lock_guard<std::mutex> lock(Probe().m_objectsLock);
                if (Probe().m_keptHost != nullptr)
                    Probe().m_keptHost->release();
                Probe().m_keptHost = context;
            }
            else
                m_host = context;
        }
        return kResultOk;
    }
    tresult terminate() override
    {
        Probe().Log("component terminate");
        // Above zero means a process call is still running on another thread, for instance one
        // held at the gate. The flag stays set for the rest of the module's life.
        if (m_processing.load() > 0)
            Probe().m_terminatedWhileProcessing.store(true);
        // In the single kind the host terminates one object, so the component passes the call on
        // and the controller's handler gets released too.
        if (m_controller != nullptr)
            m_controller->terminate();
        if (m_host != nullptr)
        {
            m_host->release();
            m_host = nullptr;
        }
        return kResultOk;
    }

    tresult getControllerClassId(TUID classId) override
    {
        Probe().Log("component getControllerClassId");
        switch (kKind)
        {
        case kKindSingle:
        case kKindNoController:
            return kResultFalse;
        // Effect A names the first controller class and Effect B refuses. The refusal codes differ
        // between kinds, kResultFalse and kNotImplemented, so a host has to treat any failure as
        // no controller named.
        case kKindTwoEffects:
            if (m_role != kRoleComponent)
                return kNotImplemented;
            break;
        default:
            break;
        }
        ClassId(kRoleController).toTUID(classId);
        return kResultOk;
    }
    tresult setIoMode(IoMode) override { return kResultOk; }
    tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    int32 getBusCount(MediaType type, BusDirection dir) override
    {
        if (type == kEvent)
        {
            const bool input = dir == kInput && (kKind == kKindGain || kKind == kKindEcho);
            // The condition covers the whole `||`: echo has one event bus each way, gain has one
            // for input, and the other kinds have none.
            return input || (dir == kOutput && kKind == kKindEcho) ? 1 : 0;
        }
        if (dir == kInput)
            return kKind == kKindGain ? 2 : 1;
        return 1;
    }
    tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override
    {
        if (index < 0 || index >= getBusCount(type, dir))
            return kInvalidArgument;
        std::memset(&bus, 0, sizeof(bus));
        bus.mediaType = type;
        bus.direction = dir;
        if (type == kEvent)
        {
            CopyText(dir == kInput ? "MIDI In" : "MIDI Out", bus.name);
            bus.channelCount = 16;
            bus.flags = BusInfo::kDefaultActive;
            return kResultOk;
        }
        const SBus& info = dir == kInput ? m_inputs[index] : m_outputs[index];
        CopyText(info.name, bus.name);
        bus.busType = info.type;
        bus.flags = info.flags;
        // Wide components report 24 inputs and 16 outputs regardless of the stored arrangement.
        // They also refuse every arrangement call, so the host has nothing but these counts to
        // size its buffers by.
        bus.channelCount = m_wide ? (dir == kInput ? 24 : 16) : SpeakerArr::getChannelCount(info.arrangement);
        return kResultOk;
    }
    tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override
    {
        Probe().Log("component activateBus %s%s %d %d", type == kEvent ? "event " : "", dir == kInput ? "in" : "out",
                    index, state);
        return kResultOk;
    }
    tresult setActive(TBool state) override
    {
        Probe().Log("component setActive %d", state);
        return kResultOk;
    }
    tresult setState(IBStream* state) override
    {
        const std::string bytes = CController::ReadAll(state);
        Probe().Log("component setState %zu", bytes.size());
        std::atomic<double> values[10];
        // Starts from the current values, so a state that is short or carries another tag leaves
        // the missing ones unchanged. The temporary array is there because ReadValues works on
        // atomics, while processing uses plain doubles.
        for (int i = 0; i < 10; ++i)
            values[i].store(m_values[i]);
        CController::ReadValues(bytes, "C", values);
        for (int i = 0; i < 10; ++i)
            m_values[i] = values[i].load();
        return kResultOk;
    }
    tresult getState(IBStream* state) override
    {
        Probe().Log("component getState");
        if (kKind == kKindRefusedState)
            return kResultFalse;
        std::atomic<double> values[10];
        for (int i = 0; i < 10; ++i)
            values[i].store(m_values[i]);
        const std::string bytes = CController::WriteValues("C", values);
        int32 written = 0;
        return state->write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
    }

    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                               int32 numOuts) override
    {
        char text[96];
        int used = std::snprintf(text, sizeof(text), "component setBusArrangements");
        // snprintf answers the length it wanted, even if it cut the text. An entry takes at most
        // 17 characters, so starting below 80 leaves `used` at 96 or less, and a value of 80 or
        // more ends both loops before the remaining size can go wrong.
        for (int32 i = 0; i < numIns && used < 80; ++i)
            used += std::snprintf(text + used, sizeof(text) - used, "%s%llx", i == 0 ? " " : ",",
                                  static_cast<unsigned long long>(inputs[i]));
        for (int32 j = 0; j < numOuts && used < 80; ++j)
            used += std::snprintf(text + used, sizeof(text) - used, "%s%llx", j == 0 ? " " : ",",
                                  static_cast<unsigned long long>(outputs[j]));
        Probe().Log("%s", text);
        const bool accepted = Accepts(inputs, numIns, outputs, numOuts);
        Probe().RecordTrial(accepted);
        if (!accepted)
            return kResultFalse;
        // Reached only after Accepts has matched the number of buses, so the indexes stay inside
        // m_inputs and m_outputs. A refused proposal changes nothing, and getBusArrangement goes
        // on answering the last accepted one.
        for (int32 i = 0; i < numIns; ++i)
            m_inputs[i].arrangement = inputs[i];
        for (int32 j = 0; j < numOuts; ++j)
            m_outputs[j].arrangement = outputs[j];
        return kResultOk;
    }
    tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arrangement) override
    {
        if (m_wide || index < 0 || index >= getBusCount(kAudio, dir))
            return kResultFalse;
        arrangement = dir == kInput ? m_inputs[index].arrangement : m_outputs[index].arrangement;
        return kResultOk;
    }
    tresult canProcessSampleSize(int32 size) override { return size == kSample32 ? kResultTrue : kResultFalse; }
    uint32 getLatencySamples() override { return kKind == kKindEcho ? kLatency : 0; }
    tresult setupProcessing(ProcessSetup& setup) override
    {
        Probe().Log("component setupProcessing %g %d", setup.sampleRate, setup.maxSamplesPerBlock);
        return kResultOk;
    }
    tresult setProcessing(TBool state) override
    {
        Probe().Log("component setProcessing %d", state);
        return kResultOk;
    }
    tresult process(ProcessData& data) override
    {
        // Raised before the gate and lowered at the very end, so terminate can notice a call that
        // is waiting as well as one that is working.
        ++m_processing;
        Probe().Log("process %d", data.numSamples);
        // Only empty calls stop at the gate; ordinary blocks pass. "process 0" is already in the
        // log while the call waits, but it isn't recorded as a call until the gate opens.
        if (data.numSamples == 0)
            Probe().PassGate();
        const int call = Probe().RecordCall(data);
        (void)call;
        // Comes before Render, so a change delivered with a block is heard in that same block. An
        // empty call still applies its changes, which lets a host pass parameters without audio.
        ApplyChanges(data.inputParameterChanges);
        if (data.numSamples > 0 && data.numOutputs > 0 && data.outputs != nullptr)
            Render(data);
        if (kKind == kKindEcho && data.inputEvents != nullptr && data.outputEvents != nullptr)
        {
            for (int32 i = 0; i < data.inputEvents->getEventCount(); ++i)
            {
                Event event;
                // Events keep their sample offset although the audio comes out 64 samples late,
                // and every type is sent back, not just notes.
                if (data.inputEvents->getEvent(i, event) == kResultOk)
                    data.outputEvents->addEvent(event);
            }
        }
        --m_processing;
        return kResultOk;
    }
    uint32 getTailSamples() override
    {
        switch (kKind)
        {
        case kKindEcho: return kInfiniteTail;
        case kKindParams: return 5000;
        default: return 0;
        }
    }

    tresult connect(IConnectionPoint* other) override
    {
        Probe().Log("component connect%s", other == static_cast<IConnectionPoint*>(this) ? " itself" : "");
        return kResultOk;
    }
    tresult disconnect(IConnectionPoint*) override
    {
        Probe().Log("component disconnect");
        return kResultOk;
    }
    tresult notify(IMessage*) override { return kResultOk; }

private:
    bool Accepts(const SpeakerArrangement* inputs, int32 numIns, const SpeakerArrangement* outputs, int32 numOuts)
    {
        // The number of input buses is settled here, which is what allows the gain's case to read
        // inputs[1]: its count is 2.
        if (m_wide || numIns != getBusCount(kAudio, kInput) || numOuts != 1)
            return false;
        const int in = SpeakerArr::getChannelCount(inputs[0]);
        const int out = SpeakerArr::getChannelCount(outputs[0]);
        switch (kKind)
        {
        case kKindGain:
        {
            const int side = SpeakerArr::getChannelCount(inputs[1]);
            // The gain takes mono to mono or stereo to stereo, with a side chain of at most two
            // channels. The proposal "3,0 3" has 2 channels in, 2 out and none on the side chain,
            // so it is accepted unless SetSideChainRequired is on.
            return in >= 1 && in <= 2 && out == in && side <= 2 && (side > 0 || !Probe().m_sideChainRequired.load());
        }
        case kKindEcho: return inputs[0] == SpeakerArr::kStereo && outputs[0] == SpeakerArr::kStereo;
        case kKindParams: return in == out;
        default: return in == out && in >= 1 && in <= 2;
        }
    }

    // Takes the last point of each queue and applies it to the whole block, without ramps: points
    // 0.2 at offset 0 and 0.8 at offset 100 make the entire block use 0.8. Unknown ids and empty
    // queues are skipped.
    void ApplyChanges(IParameterChanges* changes)
    {
        if (changes == nullptr)
            return;
        for (int32 q = 0; q < changes->getParameterCount(); ++q)
        {
            IParamValueQueue* queue = changes->getParameterData(q);
            const int index = queue != nullptr ? IndexOf(queue->getParameterId()) : -1;
            int32 offset = 0;
            double value = 0.0;
            if (index >= 0 && queue->getPointCount() > 0 &&
                queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
                m_values[index] = value;
        }
    }

    void Render(ProcessData& data)
    {
        AudioBusBuffers& out = data.outputs[0];
        const AudioBusBuffers* in = data.numInputs > 0 && data.inputs != nullptr ? &data.inputs[0] : nullptr;
        const bool bypassed = kKind == kKindGain && m_values[2] > 0.5;
        const float gain = kKind == kKindGain && !bypassed ? static_cast<float>(m_values[0]) : 1.0f;
        for (int32 c = 0; c < out.numChannels; ++c)
        {
            float* target = out.channelBuffers32[c];
            // An output channel without a matching input is filled with silence, so the host never
            // gets back whatever its buffer held before.
            const float* source = in != nullptr && c < in->numChannels ? in->channelBuffers32[c] : nullptr;
            for (int32 i = 0; i < data.numSamples; ++i)
            {
                // The input is read before the output is written, so a host may pass the same
                // buffer for both.
                const float sample = source != nullptr ? source[i] : 0.0f;
                if (kKind == kKindEcho && c < 2)
                {
                    // The ring holds 64 samples per channel. The old cell goes out before the new
                    // sample goes in, so a sample written at i = 0 is read at i = 64 of the same
                    // block, or in a later one if the block is shorter. The first 64 outputs are
                    // the zeros set in the constructor.
                    float& cell = m_delay[c][(m_delayPosition + i) % kLatency];
                    target[i] = cell;
                    cell = sample;
                }
                else
                    target[i] = sample * gain;
            }
        }
        // Advanced once after all channels, so they share the same positions. After a block of 100
        // samples from 0 it is 36, and the cell there holds sample 36, which comes out at sample
        // 100, again 64 later.
        m_delayPosition = (m_delayPosition + data.numSamples) % kLatency;
    }

    uint32 m_role;
    std::atomic<uint32> m_count{1};
    std::atomic<int> m_processing{0};
    bool m_wide = false;
    SBus m_inputs[2];
    SBus m_outputs[1];
    double m_values[10] = {};
    float m_delay[2][kLatency];
    int m_delayPosition = 0;
    FUnknown* m_host = nullptr;
    CController* m_controller = nullptr;
};

// ---------------------------------------------------------------------------
// The factory

struct SClass
{
    uint32 role;
    const char* category;
    const char* name;
    const char* subCategories;
};

// The order of the rows is the class index the host sees, and the answer limits how many exist.
// The single and no-controller kinds share kOne but answer 1, which hides the controller row from
// listing and from createInstance alike.
int ClassesOf(const SClass*& classes)
{
    static const SClass kGain[] = {{kRoleComponent, kVstAudioEffectClass, "Test Gain", "Fx|Dynamics"},
                                   {kRoleController, kVstComponentControllerClass, "Test Gain Controller", ""}};
    static const SClass kEcho[] = {{kRoleComponent, kVstAudioEffectClass, "Test Echo", "Instrument|Synth"},
                                   {kRoleController, kVstComponentControllerClass, "Test Echo Controller", ""}};
    static const SClass kParams[] = {{kRoleComponent, kVstAudioEffectClass, "Test Params", ""},
                                     {kRoleController, kVstComponentControllerClass, "Test Params Controller", ""}};
    static const SClass kTwo[] = {{kRoleComponent, kVstAudioEffectClass, "Effect A", "Fx|Filter|EQ"},
                                  {kRoleController, kVstComponentControllerClass, "Controller X", ""},
                                  {kRoleComponentB, kVstAudioEffectClass, "Effect B", "Fx|EQ"},
                                  {kRoleControllerB, kVstComponentControllerClass, "Controller Y", ""}};
    static const SClass kOne[] = {
        {kRoleComponent, kVstAudioEffectClass, TAVREL_VST3_TEST_NAME, "Fx"},
        {kRoleController, kVstComponentControllerClass, TAVREL_VST3_TEST_NAME " Controller", ""}};
    switch (kKind)
    {
    case kKindGain: classes = kGain; return 2;
    case kKindEcho: classes = kEcho; return 2;
    case kKindParams: classes = kParams; return 2;
    case kKindTwoEffects: classes = kTwo; return 4;
    case kKindSingle:
    case kKindNoController: classes = kOne; return 1;
    default: classes = kOne; return 2;
    }
}

class CFactory : public IPluginFactory2
{
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        // Without the second interface the host has to fall back on getClassInfo and gets no
        // subcategories, vendor or version per class.
        if (Answer<FUnknown>(this, this, iid, obj) || Answer<IPluginFactory>(this, this, iid, obj) ||
            (kKind != kKindNoController && Answer<IPluginFactory2>(this, this, iid, obj)))
            return kResultOk;
        *obj = nullptr;
        return kNoInterface;
    }
    // The factory lives as long as the module.
    uint32 addRef() override { return 2; }
    uint32 release() override { return 1; }

    tresult getFactoryInfo(PFactoryInfo* info) override
    {
        if (info == nullptr)
            return kInvalidArgument;
        std::memset(info, 0, sizeof(*info));
        std::snprintf(info->vendor, sizeof(info->vendor), "Tavrel Tests");
        return kResultOk;
    }
    int32 countClasses() override
    {
        const SClass* classes = nullptr;
        return ClassesOf(classes);
    }
    tresult getClassInfo(int32 index, PClassInfo* info) override
    {
        return Describe(index, info) ? kResultOk : kInvalidArgument;
    }
    tresult getClassInfo2(int32 index, PClassInfo2* info) override
    {
        // Describe checks both the pointer and the index, so the table access below needs no check
        // of its own.
        if (!Describe(index, info))
            return kInvalidArgument;
        const SClass* classes = nullptr;
        ClassesOf(classes);
        std::snprintf(info->subCategories, sizeof(info->subCategories), "%s", classes[index].subCategories);
        std::snprintf(info->vendor, sizeof(info->vendor), "Tavrel Tests %d", kKind);
        std::snprintf(info->version, sizeof(info->version), "1.%d", kKind);
        return kResultOk;
    }
    tresult createInstance(FIDString cid, FIDString iid, void** obj) override
    {
        if (obj == nullptr)
            return kInvalidArgument;
        *obj = nullptr;
        const SClass* classes = nullptr;
        const int count = ClassesOf(classes);
        const FUID requested(cid);
        FUID unlisted;
        unlisted.fromString(kTestVST3UnlistedClass);
        for (int i = 0; i < count; ++i)
        {
            if (ClassId(classes[i].role) != requested)
                continue;
            const bool component = std::strcmp(classes[i].category, kVstAudioEffectClass) == 0;
            Probe().Log("createInstance %s", classes[i].name);
            return Make(component, classes[i].role, iid, obj);
        }
        // Compared after the listed classes. The id gives a working effect in Effect A's role
        // although countClasses doesn't include it, so it can only be reached by a host that
        // already knows the id.
        if (kKind == kKindTwoEffects && requested == unlisted)
        {
            Probe().Log("createInstance unlisted");
            return Make(true, kRoleComponent, iid, obj);
        }
        Probe().Log("createInstance refused");
        return kResultFalse;
    }

private:
    // What both kinds of class information hold.
    template <class Info>
    static bool Describe(int32 index, Info* info)
    {
        const SClass* classes = nullptr;
        if (info == nullptr || index < 0 || index >= ClassesOf(classes))
            return false;
        std::memset(info, 0, sizeof(*info));
        ClassId(classes[index].role).toTUID(info->cid);
        info->cardinality = 0x7FFFFFFF;
        std::snprintf(info->category, sizeof(info->category), "%s", classes[index].category);
        std::snprintf(info->name, sizeof(info->name), "%s", classes[index].name);
        return true;
    }

    // The new object starts with one reference, queryInterface adds the caller's and release drops
    // the first, leaving exactly one. If the interface is unknown, that same release deletes the
    // object, and the log shows it as released.
    static tresult Make(bool component, uint32 role, FIDString iid, void** obj)
    {
        FUnknown* made = nullptr;
        if (component)
            made = static_cast<IComponent*>(new CComponent(role));
        else
            made = static_cast<IEditController*>(new CController());
        const tresult result = made->queryInterface(iid, obj);
        made->release();
        return result;
    }
};

} // namespace

// ---------------------------------------------------------------------------
// The probe's plug-in side

namespace {

// The handler of the last controller, with one reference, or null.
IComponentHandler* LastHandler()
{
    // The lock keeps the controller from finishing its destructor between the lookup and the
    // addRef. The reference then lets the caller use the handler with the lock already released.
    std::lock_guard<std::mutex> lock(Probe().m_objectsLock);
    IComponentHandler* handler = Probe().m_lastController != nullptr ? Probe().m_lastController->GetHandler() : nullptr;
    if (handler != nullptr)
        handler->addRef();
    return handler;
}

template <class Call>
tresult WithHandler(Call call)
{
    IComponentHandler* handler = LastHandler();
    if (handler == nullptr)
        return kNotInitialized;
    // Runs without m_objectsLock. The host may call back into the plug-in from here, for example
    // to create a view, and that would wait forever on a lock this thread already holds.
    const tresult result = call(handler);
    handler->release();
    return result;
}

} // namespace

tresult CProbe::BeginEdit(ParamID id)
{
    return WithHandler([id](IComponentHandler* handler) { return handler->beginEdit(id); });
}

tresult CProbe::PerformEdit(ParamID id, double normalized)
{
    // The controller's value changes first, as when a user moves a control, so a host that reads
    // the parameter back during performEdit sees the new one. It changes even if there is no
    // handler to tell.
    SetControllerValue(id, normalized);
    return WithHandler([id, normalized](IComponentHandler* handler) { return handler->performEdit(id, normalized); });
}

tresult CProbe::EndEdit(ParamID id)
{
    return WithHandler([id](IComponentHandler* handler) { return handler->endEdit(id); });
}

tresult CProbe::CallHandler(const char* method)
{
    // Sends the named call to whichever handler interface has it. kNoInterface doubles as the mark
    // for a name not matched yet: "notifyUnitSelection" matches nothing in the first group and
    // moves on to the unit handler. An unknown name ends with kNoInterface.
    const std::string name = method != nullptr ? method : "";
    return WithHandler([&name](IComponentHandler* handler) -> tresult {
        if (name == "restartComponent")
            return handler->restartComponent(0xFFFF);
        if (IComponentHandler2* second = QueryInterface<IComponentHandler2>(handler))
        {
            tresult result = kNoInterface;
            if (name == "setDirty")
                result = second->setDirty(1);
            else if (name == "requestOpenEditor")
                result = second->requestOpenEditor(kEditorViewName);
            else if (name == "startGroupEdit")
                result = second->startGroupEdit();
            else if (name == "finishGroupEdit")
                result = second->finishGroupEdit();
            second->release();
            if (result != kNoInterface)
                return result;
        }
        if (IUnitHandler* units = QueryInterface<IUnitHandler>(handler))
        {
            tresult result = kNoInterface;
            if (name == "notifyUnitSelection")
                result = units->notifyUnitSelection(kRootUnitId);
            else if (name == "notifyProgramListChange")
                result = units->notifyProgramListChange(kProgramList, 2);
            units->release();
            return result;
        }
        return kNoInterface;
    });
}

tresult CProbe::QueryHandler(const char* interfaceName)
{
    const std::string name = interfaceName != nullptr ? interfaceName : "";
    return WithHandler([&name](IComponentHandler* handler) -> tresult {
        const struct
        {
            const char* name;
            const char* iid;
        } kInterfaces[] = {{"IComponentHandler", IComponentHandler::iid},
                           {"IComponentHandler2", IComponentHandler2::iid},
                           {"IUnitHandler", IUnitHandler::iid},
                           {"FUnknown", FUnknown::iid},
                           {"IPlugFrame", IPlugFrame::iid}};
        for (const auto& entry : kInterfaces)
        {
            if (name != entry.name)
                continue;
            void* answer = nullptr;
            const tresult result = handler->queryInterface(entry.iid, &answer);
            // Only the answer matters to the test, so the reference that came with it is given
            // back right away.
            if (answer != nullptr)
                static_cast<FUnknown*>(answer)->release();
            return result;
        }
        return kInvalidArgument;
    });
}

double CProbe::GetControllerValue(ParamID id) const
{
    std::lock_guard<std::mutex> lock(const_cast<CProbe*>(this)->m_objectsLock);
    const int index = IndexOf(id);
    // -1 lies outside the normalized range, so a test can tell a missing controller or unknown id
    // from a real value.
    if (m_lastController == nullptr || index < 0)
        return -1.0;
    return m_lastController->Values()[index].load();
}

void CProbe::SetControllerValue(ParamID id, double normalized)
{
    // Writes the value without a log entry and without calling the host, unlike
    // setParamNormalized.
    std::lock_guard<std::mutex> lock(m_objectsLock);
    const int index = IndexOf(id);
    if (m_lastController != nullptr && index >= 0)
        m_lastController->Values()[index].store(normalized);
}

tresult CProbe::ResizeView(int left, int top, int right, int bottom, bool anotherView, bool withoutRect)
{
    IPlugFrame* frame = nullptr;
    CView* view = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_objectsLock);
        // The newest living view comes first; the kept one serves when no view is registered as
        // last. The lock ends with this block because the host may release the view during
        // resizeView, and the view's destructor takes the same lock.
        view = m_lastView != nullptr ? m_lastView : m_keptView;
        frame = view != nullptr ? view->GetFrame() : nullptr;
    }
    if (frame == nullptr)
        return kNotInitialized;
    ViewRect rect;
    rect.left = left;
    rect.top = top;
    rect.right = right;
    rect.bottom = bottom;
    // Any address that is not the frame's view.
    static char another;
    // The substitute is there to be compared, not called: a host that used it as a view before
    // checking it against its own would read a single char as an object.
    IPlugView* asked = anotherView ? reinterpret_cast<IPlugView*>(&another) : view;
    return frame->resizeView(asked, withoutRect ? nullptr : &rect);
}

bool CProbe::HasViewFrame() const
{
    std::lock_guard<std::mutex> lock(const_cast<CProbe*>(this)->m_objectsLock);
    const CView* view = m_lastView != nullptr ? m_lastView : m_keptView;
    return view != nullptr && view->GetFrame() != nullptr;
}

bool CProbe::UseKeptHostContext(char* name, int size)
{
    FUnknown* host = nullptr;
    {
        // Taking the pointer out under the lock makes the reference this call's own, so a second
        // call finds null and answers false. The host's code then runs without the lock.
        std::lock_guard<std::mutex> lock(m_objectsLock);
        host = m_keptHost;
        m_keptHost = nullptr;
    }
    if (host == nullptr)
        return false;
    if (IHostApplication* application = QueryInterface<IHostApplication>(host))
    {
        String128 text;
        // `name` is left untouched when the host gives no name, yet the answer is still true, so
        // the caller should fill it beforehand.
        if (application->getName(text) == kResultOk && name != nullptr && size > 0)
            std::snprintf(name, static_cast<std::size_t>(size), "%s", Utf16ToUtf8(text, 128).c_str());
        application->release();
    }
    host->release();
    return true;
}

void CProbe::ReleaseKeptView()
{
    CView* view = nullptr;
    {
        // The release happens after the lock is gone, because a last release runs the view's
        // destructor, which locks m_objectsLock again, and a std::mutex can't be taken twice by
        // one thread.
        std::lock_guard<std::mutex> lock(m_objectsLock);
        view = m_keptView;
        m_keptView = nullptr;
    }
    if (view != nullptr)
        view->release();
}

TAVREL_EXPORT Tavrel::Testing::ITestVST3PluginProbe* TavrelVST3TestProbe() { return &Probe(); }

// Every call logs an entry and returns the same object, so the number of entries shows how often
// the host asked for the factory.
TAVREL_EXPORT IPluginFactory* GetPluginFactory()
{
    Probe().Log("GetPluginFactory");
    static CFactory factory;
    return &factory;
}

#if TAVREL_VST3_TEST_KIND != 2
TAVREL_EXPORT bool ModuleEntry(void* handle)
{
    // The handle the host gives is the library's own: it finds this very
    // function (the library is loaded locally, so no other handle would).
    const bool ours = handle != nullptr && dlsym(handle, "ModuleEntry") == reinterpret_cast<void*>(&ModuleEntry);
    Probe().Log("ModuleEntry %s", ours ? "with its handle" : "without its handle");
    // The log entry is written first, so in the false-entry kind a test can see that the host did
    // call the function before being refused.
    return kKind != kKindFalseEntry;
}

TAVREL_EXPORT bool ModuleExit()
{
    Probe().Log("ModuleExit");
    return true;
}
#endif
