#pragma once

// MIDI targets take the events that a filter or a hosted plug-in produces.
// CBufferMIDITarget stores them in an array of event records that is fully
// constructed up front, so that receiving, reading, sorting and emptying on
// the audio thread allocate nothing.

#include "audio/dsp/MIDIEvent.h"
#include "foundation/containers/Containers.h"
#include "foundation/containers/VectorAdapters.h"
#include "foundation/core/Array.h"

namespace Tavrel {
namespace Audio {
namespace MIDI {

class IMIDITarget
{
public:
    // True when the target took the event.
    virtual bool SendEvent(const IConstMIDIEvent& event) = 0;
    // True when the target took all of them.
    virtual bool SendEvents(const Containers::IConstVector<IConstMIDIEvent>& events) = 0;
    virtual ~IMIDITarget() {}
};

// Collects events in a fixed array (growing only when canGrow is set, which
// nothing sets). Takes no lock: its user serialises the calls.
class CBufferMIDITarget : public virtual IMIDITarget
{
public:
    typedef Core::Array<CMIDIEvent> CEventArray;
    typedef Containers::TConstVectorAdapter<CMIDIEvent, IConstMIDIEvent, CEventArray,
                                            Core::TIdentityConverter<IConstMIDIEvent, CMIDIEvent>>
        CConstEventsView;
    typedef Containers::TVectorAdapter<CMIDIEvent, IMIDIEvent, CEventArray,
                                       Core::TIdentityConverter<IMIDIEvent, CMIDIEvent>>
        CEventsView;

    // Constructs all capacity events at once; 0 or below leaves no storage.
    explicit CBufferMIDITarget(int capacity);
    ~CBufferMIDITarget() override;

    CBufferMIDITarget(const CBufferMIDITarget&) = delete;
    CBufferMIDITarget& operator=(const CBufferMIDITarget&) = delete;

    // A full buffer refuses: SendEvent stores nothing and SendEvents stores
    // the first events that fit; both then return false.
    bool SendEvent(const IConstMIDIEvent& event) override;
    bool SendEvents(const Containers::IConstVector<IConstMIDIEvent>& events) override;

    // The events in the order received (or by time after sorting); neither
    // sorts.
    const Containers::IConstVector<IConstMIDIEvent>& GetEvents() const { return m_constView; }
    Containers::IVector<IMIDIEvent>& GetMutableEvents() { return m_view; }

    // Stable sort by time.
    void Sort();
    // Empties the buffer; the events stay constructed and the read-only
    // view's limit is lifted.
    void Clear();
    // Sorts, drops the events before t and makes the rest relative to t.
    void AdvanceTime(double t);
    // Sorts and limits the read-only view to the events earlier than t; a
    // negative t (or not a number) lifts the limit.
    void LimitEventsBefore(double t);

private:
    bool m_canGrow = false;
    CEventArray m_events;
    bool m_sorted = true;
    CConstEventsView m_constView;
    CEventsView m_view;
};

} // namespace MIDI
} // namespace Audio
} // namespace Tavrel
