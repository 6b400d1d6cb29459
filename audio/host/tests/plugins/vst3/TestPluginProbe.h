#pragma once

// The probe every VST3 test plug-in module exports: how a test watches what
// the host did to the module's objects and makes them do what a real
// plug-in does on its own (edits through the component handler, resize
// requests through the view's frame, references kept beyond their time).
// Tests reach it by opening the module's code a second time with dlopen and
// looking up kTestVST3PluginProbeSymbol; both handles share the module's
// state.
//
// The log and the records are fixed tables, written without allocating, so
// that processing stays free of allocations even while it logs.

#include "platform/vst3/VST3Interface.h"

namespace Tavrel {
namespace Testing {

// One process call.
struct STestVST3Call
{
    int numSamples;
    int events;
    // The call had input parameter changes (not null), with so many queues.
    bool hasChanges;
    int queues;
    bool hasContext;
};

// One event as the processor received it, or as a note it sent.
struct STestVST3Event
{
    int call; // the process call, counted from 0 since the log was cleared
    int sampleOffset;
    int type; // Steinberg::Vst::Event::EventTypes
    int channel;
    int pitch;
    float value; // velocity or pressure
};

// One point of the input parameter changes.
struct STestVST3Point
{
    int call;
    Steinberg::Vst::ParamID id;
    int sampleOffset;
    double value;
};

class ITestVST3PluginProbe
{
public:
    // The calls the module's objects received since the log was cleared,
    // oldest first ("bundleEntry", "GetPluginFactory", "createInstance
    // Test Gain", "component initialize Orvane's VST3 Host", ...; see the
    // module's source for every form).
    virtual int GetLogCount() const = 0;
    virtual bool GetLogEntry(int index, char* text, int size) const = 0;
    // Also forgets the records.
    virtual void ClearLog() = 0;
    virtual int GetDroppedLogCount() const = 0;

    // Objects of the module alive now (components, controllers, views) and
    // controllers among them.
    virtual int GetLiveObjectsCount() const = 0;
    virtual int GetLiveControllersCount() const = 0;

    // The last controller's edits through the handler it was given;
    // kNotInitialized when it has none.
    virtual Steinberg::tresult BeginEdit(Steinberg::Vst::ParamID id) = 0;
    virtual Steinberg::tresult PerformEdit(Steinberg::Vst::ParamID id, double normalized) = 0;
    virtual Steinberg::tresult EndEdit(Steinberg::Vst::ParamID id) = 0;
    // A handler method by name ("restartComponent", "setDirty",
    // "requestOpenEditor", "startGroupEdit", "finishGroupEdit",
    // "notifyUnitSelection", "notifyProgramListChange"), through the
    // interface that has it; kNoInterface when the handler lacks it.
    virtual Steinberg::tresult CallHandler(const char* method) = 0;
    // Asks the handler for an interface by the name of the probe's table
    // ("IComponentHandler", "IComponentHandler2", "IUnitHandler",
    // "FUnknown", "IPlugFrame"); releases what it got.
    virtual Steinberg::tresult QueryHandler(const char* interfaceName) = 0;
    // The controller's present normalised value (setParamNormalized).
    virtual double GetControllerValue(Steinberg::Vst::ParamID id) const = 0;
    // The last controller sets a value of its own, as its editor would,
    // without telling the host.
    virtual void SetControllerValue(Steinberg::Vst::ParamID id, double normalized) = 0;

    // The last view asks its frame for a new size (another view: as if for
    // a view that is not the frame's); kNotInitialized without frame.
    virtual Steinberg::tresult ResizeView(int left, int top, int right, int bottom, bool anotherView,
                                          bool withoutRect) = 0;
    // What the views' getSize answers from now on.
    virtual void SetViewSize(int width, int height) = 0;
    virtual bool HasViewFrame() const = 0;
    // The parent the last view was attached to.
    virtual void* GetViewParent() const = 0;
    // The colour (0xRRGGBB) the view fills itself with. Attached to an X
    // window, it fills its upper half so and its lower half with the
    // second colour.
    virtual unsigned GetViewColour() const = 0;
    virtual unsigned GetViewSecondColour() const = 0;
    // Attached to an X window: whether the frame gave the view a run loop,
    // and how often the run loop called the view's timer and its handler
    // of its X connection since the view was attached.
    virtual bool HasViewRunLoop() const = 0;
    virtual int GetViewTimerCalls() const = 0;
    virtual int GetViewEventCalls() const = 0;
    // How often it drew itself (on exposures) since it was attached.
    virtual int GetViewDrawCalls() const = 0;
    // The last onSize the view received (0 x 0 before any).
    virtual void GetViewOnSize(int& width, int& height) const = 0;

    // Buses that report 24 input and 16 output channels, answer no
    // arrangement and refuse every trial (for the components made from now
    // on).
    virtual void SetWideBuses(bool wide) = 0;
    // The gain accepts only layouts with its side chain from now on.
    virtual void SetSideChainRequired(bool required) = 0;
    // Components made from now on keep a reference to their host context
    // beyond terminate.
    virtual void SetKeepHostContext(bool keep) = 0;
    // Asks the kept host context for its name, then gives the reference
    // back; false when none is kept.
    virtual bool UseKeptHostContext(char* name, int size) = 0;
    // Controllers keep a reference to the last view they made.
    virtual void SetKeepView(bool keep) = 0;
    virtual void ReleaseKeptView() = 0;

    // While gated, a process call of 0 samples waits until the gate opens.
    virtual void SetProcessGate(bool gated) = 0;
    // Waits until a call waits at the gate (true), or gives up after about
    // ten seconds (false).
    virtual bool WaitForGatedCall() = 0;
    virtual void OpenProcessGate() = 0;
    // Whether a component was terminated while one of its process calls
    // ran.
    virtual bool WasTerminatedWhileProcessing() const = 0;

    // The records since the log was cleared; each copies at most `capacity`
    // and answers how many there are.
    virtual int GetProcessCalls(STestVST3Call* calls, int capacity) const = 0;
    virtual int GetReceivedEvents(STestVST3Event* events, int capacity) const = 0;
    virtual int GetReceivedPoints(STestVST3Point* points, int capacity) const = 0;
    // The context of the last call that had one.
    virtual bool GetLastContext(Steinberg::Vst::ProcessContext& context) const = 0;
    // How many setBusArrangements calls came, and how many were accepted.
    virtual int GetArrangementTrials() const = 0;
    virtual int GetAcceptedArrangements() const = 0;

protected:
    ~ITestVST3PluginProbe() = default;
};

} // namespace Testing
} // namespace Tavrel

#define kTestVST3PluginProbeSymbol "TavrelVST3TestProbe"
extern "C" typedef Tavrel::Testing::ITestVST3PluginProbe* (*TavrelVST3TestProbeProc)();

// A class that the two-effects module makes as a component although none
// of its class descriptions lists it.
#define kTestVST3UnlistedClass "5445535456535433554E4C4953544544"
