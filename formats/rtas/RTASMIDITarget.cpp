/*
 * Turns each event into a host record on the stack and hands it to the node at once, so when a
 * list stops at a refusal, the events before it have already gone out.
 */
#include "formats/rtas/RTASMIDITarget.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TavrelExt {
namespace RTASPlugin {

CRTASMIDITarget::CRTASMIDITarget(CEffectMIDIRTASBufferedOutputNode* node, int samples)
    : m_node(node), m_samples(samples)
{
}

CRTASMIDITarget::~CRTASMIDITarget() = default;

// In a block of 64 samples, 10.9 gives 10, 200 gives 63 and -2 gives 0; a block of one sample or
// none gives 0.
uint32_t CRTASMIDITarget::ClampTime(double time, int samples)
{
    const double last = samples > 1 ? static_cast<double>(samples - 1) : 0.0;
    // Not a number, or before the block: its first sample.
    if (!(time > 0.0))
        return 0;
    const double truncated = std::trunc(time);
    // The limit comes before the cast, because converting a double too large for 32 bits is
    // undefined.
    return static_cast<uint32_t>(std::min(truncated, last));
}

bool CRTASMIDITarget::SendEvent(const Tavrel::Audio::MIDI::IConstMIDIEvent& event)
{
    if (m_node == nullptr)
        return false;
    SMIDIRecord record;
    std::memset(&record, 0, sizeof(record));
    record.time = ClampTime(event.GetTime(), m_samples);
    const int length = std::max(0, std::min(event.GetLength(), 4));
    record.length = length;
    const uint8_t* data = event.GetData();
    if (data != nullptr && length > 0)
        std::memcpy(record.data, data, static_cast<std::size_t>(length));
    return m_node->SendRecord(record) != kMIDINodeRefused;
}

// An empty list succeeds, even without a node.
bool CRTASMIDITarget::SendEvents(
    const Tavrel::Containers::IConstVector<Tavrel::Audio::MIDI::IConstMIDIEvent>& events)
{
    for (int i = 0; i < events.GetCount(); ++i)
        if (!SendEvent(events.GetItem(i)))
            return false;
    return true;
}

} // namespace RTASPlugin
} // namespace TavrelExt
