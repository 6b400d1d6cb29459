#pragma once

// MIDI targets take the events that a filter or a hosted plug-in produces.
// CBufferMIDITarget stores them in an array of event records that is fully
// constructed up front, so that receiving, reading, sorting and emptying on
// the audio thread allocate nothing.

#include "audio/dsp/MIDIEvent.h"
#include "foundation/containers/Containers.h"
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

namespace Detail {

// Presents an Item as its own Interface base.
template <class Interface, class Item>
struct TIdentityConverter
{
    static const Interface& Convert(const Item& item) { return item; }
    static Interface& Convert(Item& item) { return item; }
};

// Read-only and writable views of an array of Item as vectors of Interface:
// a start offset, a count (-1: up to the array's size) and the array. A count
// that was set is never allowed to reach past the array's size, so a view
// never shows places whose events are no longer stored.
template <class Item, class Interface, class Storage, class Converter>
class TConstVectorAdapter : public virtual Containers::IConstVector<Interface>
{
public:
    explicit TConstVectorAdapter(const Storage& storage, int start = 0, int count = -1)
        : m_start(start), m_count(count), m_storage(storage)
    {
    }

    int GetCount() const override
    {
        const int available = m_storage.GetSize() - m_start;
        if (m_count < 0 || m_count > available)
            return available < 0 ? 0 : available;
        return m_count;
    }

    const Interface& GetItem(int index) const override { return Converter::Convert(m_storage[m_start + index]); }

    void SetCount(int count) { m_count = count; }
    int GetSetCount() const { return m_count; }

private:
    int m_start;
    int m_count;
    const Storage& m_storage;
};

template <class Item, class Interface, class Storage, class Converter>
class TVectorAdapter : public virtual Containers::IVector<Interface>
{
public:
    explicit TVectorAdapter(Storage& storage, int start = 0, int count = -1)
        : m_start(start), m_count(count), m_storage(storage)
    {
    }

    int GetCount() const override
    {
        const int available = m_storage.GetSize() - m_start;
        if (m_count < 0 || m_count > available)
            return available < 0 ? 0 : available;
        return m_count;
    }

    // The same writable event from both slots.
    const Interface& GetItem(int index) const override { return Converter::Convert(m_storage[m_start + index]); }
    Interface& GetItem(int index) override { return Converter::Convert(m_storage[m_start + index]); }

private:
    int m_start;
    int m_count;
    Storage& m_storage;
};

} // namespace Detail

// Collects events in a fixed array (growing only when canGrow is set, which
// nothing sets). Takes no lock: its user serialises the calls.
class CBufferMIDITarget : public virtual IMIDITarget
{
public:
    typedef Core::Array<CMIDIEvent> CEventArray;
    typedef Detail::TConstVectorAdapter<CMIDIEvent, IConstMIDIEvent, CEventArray,
                                        Detail::TIdentityConverter<IConstMIDIEvent, CMIDIEvent>>
        CConstEventsView;
    typedef Detail::TVectorAdapter<CMIDIEvent, IMIDIEvent, CEventArray,
                                   Detail::TIdentityConverter<IMIDIEvent, CMIDIEvent>>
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
