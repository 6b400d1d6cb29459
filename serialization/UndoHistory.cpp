/*
 * Keeps a linear list of snapshots of one target object and steps a current position back and
 * forth through it. SaveState serializes the target into a snapshot built on the current one and
 * drops what could be redone; Undo and Redo move the position, then feed the state found there
 * back to the target. The manager owns the snapshots and deletes them. Events about undo and redo
 * fire when availability changes, which is why methods sample CanUndo and CanRedo before touching
 * the list.
 */
#include "serialization/UndoHistory.h"

#include <iterator>

namespace Tavrel {
namespace Serialization {

// m_current at end() stands for no state at all, and a maximum of -1 for no limit.
CIncrementalHistoryManager::CIncrementalHistoryManager(ISerializable* target)
    : m_current(m_states.end()), m_target(target), m_statesCount(0), m_maxStatesCount(-1),
      m_incrementalRestore(false), m_restoring(false)
{
    m_context.SetValue("ApplicativeContext", "Undo");
}

CIncrementalHistoryManager::CIncrementalHistoryManager(ISerializable& target)
    : CIncrementalHistoryManager(&target)
{
}

CIncrementalHistoryManager::~CIncrementalHistoryManager()
{
    Clear();
}

void CIncrementalHistoryManager::SetTarget(ISerializable* target)
{
    // The stored states describe the old target, so they go before the new one is set.
    Clear();
    m_target = target;
}

bool CIncrementalHistoryManager::IsFirst(CStates::const_iterator position) const
{
    return position == m_states.begin();
}

const CIncrementalMemDataObject* CIncrementalHistoryManager::GetCurrentState() const
{
    return m_current != m_states.end() ? *m_current : nullptr;
}

bool CIncrementalHistoryManager::CanUndo() const
{
    // The first state is the baseline: with one state saved there is nothing earlier to restore.
    return m_current != m_states.end() && !IsFirst(m_current);
}

bool CIncrementalHistoryManager::CanRedo() const
{
    return m_current != m_states.end() && std::next(m_current) != m_states.end();
}

void CIncrementalHistoryManager::SaveState()
{
    bool redoBefore = CanRedo();
    bool undoBefore = CanUndo();
    if (m_target == nullptr || m_maxStatesCount == 0)
        return;

    const CIncrementalMemDataObject* previous = m_current != m_states.end() ? *m_current : nullptr;
    CIncrementalMemDataObject* snapshot = new CIncrementalMemDataObject(previous, false, &m_context);
    m_target->Serialize(*snapshot);
    // An unchanged target adds no entry and leaves the redo tail intact.
    if (snapshot->IsSameAsPrevious())
    {
        delete snapshot;
        return;
    }

    // The redo tail goes: the new state follows the current one.
    if (m_current != m_states.end())
    {
        CStates::iterator it = std::next(m_current);
        while (it != m_states.end())
        {
            delete *it;
            it = m_states.erase(it);
            --m_statesCount;
        }
    }

    m_states.push_back(snapshot);
    m_current = std::prev(m_states.end());
    // The count excludes the new state: with a maximum of 3 and 3 states held, the push makes 4
    // and the oldest is dropped.
    int countBefore = m_statesCount++;

    if (m_maxStatesCount != -1 && countBefore >= m_maxStatesCount)
    {
        CStates::iterator oldest = m_states.begin();
        bool wasCurrent = oldest == m_current;
        delete *oldest;
        m_states.erase(oldest);
        --m_statesCount;
        // The new front was built on the state just deleted, so that link must be cut.
        if (!m_states.empty())
            m_states.front()->SetPrevious(nullptr);
        if (wasCurrent)
            m_current = m_states.begin();
    }

    m_stateSaved.Notify();
    if (!undoBefore && m_current != m_states.end() && !IsFirst(m_current))
        m_undoStateChanged.Notify();
    if (redoBefore)
        m_redoStateChanged.Notify();
}

void CIncrementalHistoryManager::UpdateCurrentState()
{
    if (m_target == nullptr)
        return;
    if (m_current == m_states.end())
    {
        SaveState();
        return;
    }
    // The current entry is rewritten in place, so the position and any redo tail stay.
    CIncrementalMemDataObject* snapshot = *m_current;
    snapshot->Clear();
    snapshot->ResetSameAsPrevious();
    m_target->Serialize(*snapshot);
}

void CIncrementalHistoryManager::Restore(const CIncrementalMemDataObject& from)
{
    // The caller has already moved m_current to the state to restore; `from` is the one it left.
    const CIncrementalMemDataObject& to = **m_current;
    if (m_incrementalRestore)
    {
        CIncrementalMemDataObject delta(&m_context);
        if (CIncrementalMemDataObject::BuildDelta(from, to, delta))
        {
            m_target->DeSerialize(delta);
            return;
        }
    }
    // Full restore (also the fallback should two states ever not be built
    // one on the other).
    m_target->DeSerialize(to);
}

void CIncrementalHistoryManager::Undo()
{
    if (!CanUndo() || m_target == nullptr)
        return;
    bool redoBefore = CanRedo();
    m_restoring = true;

    const CIncrementalMemDataObject* from = *m_current;
    --m_current;
    Restore(*from);

    // Undo was possible on entry, so this holds only on reaching the first state. From the second
    // of three states, only the undo event fires, as redo was already possible.
    if (!CanUndo())
        m_undoStateChanged.Notify();
    if (!redoBefore)
        m_redoStateChanged.Notify();
    m_restoring = false;
}

void CIncrementalHistoryManager::Redo()
{
    if (!CanRedo() || m_target == nullptr)
        return;
    bool undoBefore = CanUndo();
    m_restoring = true;

    const CIncrementalMemDataObject* from = *m_current;
    ++m_current;
    Restore(*from);

    if (!CanRedo())
        m_redoStateChanged.Notify();
    if (!undoBefore)
        m_undoStateChanged.Notify();
    m_restoring = false;
}

void CIncrementalHistoryManager::Clear()
{
    bool redoBefore = CanRedo();
    bool undoBefore = CanUndo();
    // Newest first, so a state is deleted before the one it was built on.
    for (CStates::reverse_iterator it = m_states.rbegin(); it != m_states.rend(); ++it)
        delete *it;
    m_states.clear();
    m_statesCount = 0;
    // The position is reset before the events, so a listener that asks CanUndo or CanRedo gets
    // false.
    m_current = m_states.end();
    if (redoBefore)
        m_redoStateChanged.Notify();
    if (undoBefore)
        m_undoStateChanged.Notify();
}

} // namespace Serialization
} // namespace Tavrel
