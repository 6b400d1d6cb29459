#pragma once

// The probe every test plug-in module exports: how a test watches what the
// host did to the plug-ins of the module and makes them do what a real
// plug-in does on its own (automation, edit gestures, MIDI output, editor
// resizing). Tests reach it by opening the module's code a second time with
// dlopen and looking up kTestPluginProbeSymbol; both handles share the
// module's state.
//
// The log is a fixed table of short entries, written without allocating,
// so that processing stays free of allocations even while it logs.

#include "platform/vst/VSTInterface.h"

namespace Tavrel {
namespace Testing {

// One MIDI event as a plug-in received it.
struct STestMIDIRecord
{
    VstInt32 deltaFrames;
    unsigned char bytes[4];
    // The processReplacing call (counted from 0 since the log was cleared)
    // that followed the event.
    int call;
};

class ITestPluginProbe
{
public:
    // The calls the module's plug-ins received since the log was cleared,
    // oldest first: "VSTPluginMain", "effOpen", "effSetSampleRate 48000",
    // "process 1024", ... (see the module's source for every form).
    virtual int GetLogCount() const = 0;
    // Copies entry `index` into `text` (at most `size` bytes with the
    // terminating zero); false past the end.
    virtual bool GetLogEntry(int index, char* text, int size) const = 0;
    // Also forgets the received events and time information.
    virtual void ClearLog() = 0;
    // Entries that did not fit into the table.
    virtual int GetDroppedLogCount() const = 0;

    // The effect created last (open or not) and how many are alive.
    virtual AEffect* GetLastEffect() const = 0;
    virtual int GetLiveEffectsCount() const = 0;

    // Calls the effect's host callback as the plug-in would.
    virtual VstIntPtr CallHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                               float opt) = 0;
    // A control of the plug-in's own moved: the value, then
    // audioMasterAutomate.
    virtual void Automate(AEffect* effect, int index, float value) = 0;
    // While set, every processReplacing call moves parameter 0 (when the
    // plug-in has one) and announces it with audioMasterAutomate.
    virtual void SetAutomateWhileProcessing(bool automate) = 0;
    // The plug-in's editor takes another size: effEditGetRect answers it
    // from now on; with tellHost the plug-in also calls
    // audioMasterSizeWindow.
    virtual void ResizeEditor(AEffect* effect, int width, int height, bool tellHost) = 0;
    // What the plug-ins answer to canDo "hasCockosViewAsConfig" (the editor
    // plug-in answers 0xbeef0000 until told otherwise).
    virtual void SetViewAnswer(VstIntPtr answer) = 0;
    // What effGetChunk hands out: 0 the state, 1 a null buffer, 2 no bytes.
    virtual void SetChunkMode(int mode) = 0;
    // What effSetSpeakerArrangement answers (1 until told otherwise).
    virtual void SetSpeakerArrangementAnswer(VstIntPtr answer) = 0;
    // The plug-in sends a MIDI event to the host (audioMasterProcessEvents)
    // and answers what the host answered.
    virtual VstIntPtr SendMIDI(AEffect* effect, const unsigned char bytes[4], VstInt32 deltaFrames) = 0;

    // The events received (effProcessEvents) since the log was cleared;
    // copies at most `capacity` and answers how many there are.
    virtual int GetReceivedEvents(STestMIDIRecord* records, int capacity) const = 0;
    // The time information the plug-in read during its last
    // processReplacing call; false when it read none.
    virtual bool GetLastTimeInfo(VstTimeInfo& info) const = 0;
    // What audioMasterCurrentId answered while the module's entry point
    // ran last.
    virtual VstIntPtr GetCreationShellId() const = 0;
    // The parent the last effEditOpen was given, and whether it was a view
    // (the plug-in's answer was 0xbeef0000) or a window reference.
    virtual void* GetEditorParent() const = 0;
    virtual bool IsEditorParentView() const = 0;
    // The colour (0xRRGGBB) the editor fills its view with.
    virtual unsigned GetEditorColour() const = 0;

protected:
    ~ITestPluginProbe() = default;
};

} // namespace Testing
} // namespace Tavrel

#define kTestPluginProbeSymbol "TavrelVSTTestProbe"
extern "C" typedef Tavrel::Testing::ITestPluginProbe* (*TavrelVSTTestProbeProc)();
