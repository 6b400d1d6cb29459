#include "audio/dsp/MIDIEventBuffer.h"

#include "audio/dsp/MIDISort.h"

namespace Tavrel {
namespace Audio {
namespace MIDI {

CBufferMIDITarget::CBufferMIDITarget(int capacity)
    : m_events(capacity > 0 ? capacity : 0), m_constView(m_events), m_view(m_events)
{
    // Every place up to the capacity holds a constructed default event; with
    // the tail kept, shrinking and regrowing reuse them without allocating.
    m_events.SetClearOnGrow(false);
    m_events.SetSize(0);
}

CBufferMIDITarget::~CBufferMIDITarget() {}

bool CBufferMIDITarget::SendEvent(const IConstMIDIEvent& event)
{
    const int size = m_events.GetSize();
    if (size >= m_events.GetCapacity() && !m_canGrow)
        return false;
    const CMIDIEvent stored(event);
    m_events.SetSize(size + 1);
    m_events[size] = stored;
    m_sorted = false;
    return true;
}

bool CBufferMIDITarget::SendEvents(const Containers::IConstVector<IConstMIDIEvent>& events)
{
    const int count = events.GetCount();
    const int oldSize = m_events.GetSize();
    const int wanted = oldSize + (count > 0 ? count : 0);
    int newSize = wanted;
    bool ok = true;
    if (!m_canGrow)
    {
        const int capacity = m_events.GetCapacity();
        newSize = wanted < capacity ? wanted : capacity;
        if (newSize < oldSize)
            newSize = oldSize;
        ok = newSize == wanted;
    }
    if (newSize == oldSize)
        return ok;
    m_events.SetSize(newSize);
    for (int i = 0; i < newSize - oldSize; ++i)
        m_events[oldSize + i] = CMIDIEvent(events.GetItem(i));
    m_sorted = false;
    return ok;
}

void CBufferMIDITarget::Sort()
{
    if (m_events.GetSize() != 0 && !m_sorted)
        SortEventsByTime(m_events.GetData(), m_events.GetSize());
    m_sorted = true;
}

void CBufferMIDITarget::Clear()
{
    m_events.SetSize(0);
    m_sorted = true;
    // A limit found for the events just dropped says nothing about the next
    // ones: without lifting it, the events of the next batch would be cut at
    // a stale count.
    m_constView.SetCount(-1);
}

void CBufferMIDITarget::AdvanceTime(double t)
{
    const int size = m_events.GetSize();
    if (size == 0)
    {
        m_sorted = true;
        return;
    }
    Sort();

    int first = 0;
    while (first < size && !(m_events[first].GetTime() >= t))
        ++first;
    if (first > 0)
    {
        for (int i = first; i < size; ++i)
            m_events[i - first] = m_events[i];
        m_events.SetSize(size - first);
    }
    const int remaining = m_events.GetSize();
    for (int i = 0; i < remaining; ++i)
        m_events[i].SetTime(m_events[i].GetTime() - t);
}

void CBufferMIDITarget::LimitEventsBefore(double t)
{
    Sort();
    int limit = -1;
    if (t >= 0.0)
    {
        const int size = m_events.GetSize();
        for (int i = 0; i < size; ++i)
            if (m_events[i].GetTime() >= t)
            {
                limit = i;
                break;
            }
    }
    m_constView.SetCount(limit);
}

} // namespace MIDI
} // namespace Audio
} // namespace Tavrel
