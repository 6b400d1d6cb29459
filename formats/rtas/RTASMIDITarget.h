#pragma once

// The framework's MIDI target over the instance's MIDI output node, built on
// the stack of Render for one block. Each event goes to the node as the
// host's 16-byte record: its time as a sample offset in the block (clamped
// to the block, so no time outside it, negative or not a number, reaches
// the host), at most four data bytes and their count. A refused event
// (kMIDINodeRefused) fails the send and stops a list; nothing is retried.
// Audio thread; allocates nothing.

#include "audio/dsp/MIDIEventBuffer.h"
#include "platform/rtas/MIDINodes.h"

namespace TavrelExt {
namespace RTASPlugin {

class CRTASMIDITarget : public virtual Tavrel::Audio::MIDI::IMIDITarget
{
public:
    // `node` may be null (every send fails); `samples` is the block's length.
    CRTASMIDITarget(CEffectMIDIRTASBufferedOutputNode* node, int samples);
    ~CRTASMIDITarget() override;

    bool SendEvent(const Tavrel::Audio::MIDI::IConstMIDIEvent& event) override;
    bool SendEvents(const Tavrel::Containers::IConstVector<Tavrel::Audio::MIDI::IConstMIDIEvent>& events) override;

    // The record's sample offset for an event time in a block of `samples`:
    // truncated toward zero, then kept within 0 .. samples - 1.
    static uint32_t ClampTime(double time, int samples);

private:
    CEffectMIDIRTASBufferedOutputNode* m_node;
    int m_samples;
};

} // namespace RTASPlugin
} // namespace TavrelExt
