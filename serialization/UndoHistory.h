#pragma once

// The undo/redo history of one serialisable target (in practice the whole
// state of a plug-in instance).
//
// SaveState asks the target to write its complete state into a new
// incremental snapshot built on the current one, so unchanged values are
// shared and a save without change is dropped. Undo and Redo move the
// current position and make the target read the state they move to: the
// whole snapshot, or in incremental-restore mode only the values that differ
// from the state being left (an incremental stream, so the target keeps
// every value that is absent).
//
// Every stream the target sees carries the context "ApplicativeContext" =
// "Undo". The history does not watch the target; it saves only when asked.
// Single-threaded; events are notified synchronously on the calling thread.

#include <list>

#include "foundation/containers/NamedAttributes.h"
#include "foundation/core/EventProvider.h"
#include "serialization/DataStream.h"
#include "serialization/IncrementalMemoryDataObject.h"

namespace Tavrel {
namespace Serialization {

class IHistoryManager
{
public:
    virtual bool CanRedo() const = 0;
    virtual bool CanUndo() const = 0;
    virtual void Redo() = 0;
    virtual void Undo() = 0;
    virtual void SaveState() = 0;
    virtual void UpdateCurrentState() = 0;
    virtual void Clear() = 0;
    virtual bool IsRestoring() const = 0;
    virtual Core::IEventProvider& GetRedoStateChangedEvent() = 0;
    virtual Core::IEventProvider& GetUndoStateChangedEvent() = 0;
    virtual ~IHistoryManager() = default;
    virtual Core::IEventProvider& GetStateSavedEvent() = 0;
};

class CIncrementalHistoryManager : public virtual IHistoryManager
{
public:
    // The target is not owned and may be null.
    explicit CIncrementalHistoryManager(ISerializable* target = nullptr);
    explicit CIncrementalHistoryManager(ISerializable& target);
    CIncrementalHistoryManager(const CIncrementalHistoryManager&) = delete;
    CIncrementalHistoryManager& operator=(const CIncrementalHistoryManager&) = delete;
    // Clears first (with the events Clear fires).
    ~CIncrementalHistoryManager() override;

    // -1: unlimited (the default); 0: nothing is saved. Existing states are
    // trimmed by later saves, one per save.
    void SetMaxStatesCount(int count) { m_maxStatesCount = count; }
    int GetMaxStatesCount() const { return m_maxStatesCount; }
    void SetIncrementalRestore(bool incremental) { m_incrementalRestore = incremental; }
    bool IsIncrementalRestore() const { return m_incrementalRestore; }
    // Clears the history, then takes the new target.
    void SetTarget(ISerializable* target);

    bool CanRedo() const override;
    bool CanUndo() const override;
    void Redo() override;
    void Undo() override;
    void SaveState() override;
    // Rewrites the current snapshot in place (SaveState when empty); fires
    // nothing.
    void UpdateCurrentState() override;
    void Clear() override;
    bool IsRestoring() const override { return m_restoring; }
    Core::IEventProvider& GetRedoStateChangedEvent() override { return m_redoStateChanged; }
    Core::IEventProvider& GetUndoStateChangedEvent() override { return m_undoStateChanged; }
    Core::IEventProvider& GetStateSavedEvent() override { return m_stateSaved; }

    int GetStatesCount() const { return m_statesCount; }
    // The current snapshot, null when the history is empty.
    const CIncrementalMemDataObject* GetCurrentState() const;
    // The context every snapshot and delta carries.
    const Containers::IConstNamedAttributes& GetContext() const { return m_context; }

private:
    typedef std::list<CIncrementalMemDataObject*> CStates;

    bool IsFirst(CStates::const_iterator position) const;
    // Makes the target read the state at the (already moved) position,
    // coming from `from`.
    void Restore(const CIncrementalMemDataObject& from);

    CStates m_states; // owned, oldest first
    CStates::iterator m_current;
    ISerializable* m_target;
    Core::CEventProvider m_undoStateChanged;
    Core::CEventProvider m_redoStateChanged;
    Core::CEventProvider m_stateSaved;
    Containers::CNamedAttributes m_context;
    int m_statesCount;
    int m_maxStatesCount;
    bool m_incrementalRestore;
    bool m_restoring;
};

} // namespace Serialization
} // namespace Tavrel
