/*
 * Checks the undo history through a small target state that records how it was written and read.
 * The fixture ties three objects together: the state, a history that saves snapshots of it, and a
 * log connected to the history's three events. A test changes the state's fields, calls SaveState,
 * Undo or Redo, then compares the fields, the number of states and the event text that the log's
 * Take returns. Take also empties the log, so tests call it before a step whose events they want
 * alone. Two tests build their own objects, for deleting a history and for a history without a
 * target.
 */
#include "serialization/UndoHistory.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/containers/NamedAttributes.h"
#include "foundation/core/Command.h"

namespace {

using namespace Tavrel::Serialization;
using Tavrel::Containers::IConstNamedAttributes;

// A stream without a context, or a context without this entry, counts as no undo. Both nulls are
// ruled out first because strcmp needs two real strings.
bool IsUndoContext(const IConstNamedAttributes* context)
{
    if (context == nullptr)
        return false;
    const char* value = context->GetValue("ApplicativeContext");
    return value != nullptr && std::strcmp(value, "Undo") == 0;
}

// A nested part of the target state.
class CFilter : public virtual ISerializable
{
public:
    bool Serialize(IWriteDataStream& stream) const override
    {
        contextSeen = IsUndoContext(stream.GetContext());
        bool a = stream.WriteDouble("freq", freq);
        bool b = stream.WriteDouble("q", q);
        return a && b;
    }
    bool DeSerialize(const IReadDataStream& stream) override
    {
        incremental = stream.IsIncremental();
        present.clear();
        bool a = Read(stream, "freq", freq, 1000.0);
        bool b = Read(stream, "q", q, 0.7);
        // A full read succeeds when both values were there. A delta read succeeds even with
        // neither, since an absent value then means it did not change.
        return (a && b) || stream.IsIncremental();
    }

    // On a miss the value takes its default in a full read and stays untouched in a delta read.
    // The name goes into present only when the stream really had it, which is how the tests tell a
    // delta from a full snapshot.
    bool Read(const IReadDataStream& stream, const char* name, double& value, double def)
    {
        bool ok = stream.ReadDouble(name, value);
        if (ok)
            present.insert(name);
        else if (!stream.IsIncremental())
            value = def;
        return ok;
    }

    double freq = 1000.0;
    double q = 0.7;
    bool incremental = false;
    std::set<std::string> present;
    // Mutable because the const Serialize sets it.
    mutable bool contextSeen = false;
};

// The target: a few values and a nested object, following the reading rule,
// recording what each read saw.
class CState : public virtual ISerializable
{
public:
    bool Serialize(IWriteDataStream& stream) const override
    {
        ++serializeCount;
        contextSeen = IsUndoContext(stream.GetContext());
        bool ok = stream.WriteDouble("gain", gain);
        // The write stands left of && so that it runs even after an earlier one failed; swapping
        // the operands would skip the remaining entries.
        ok = stream.WriteInt32("mode", mode) && ok;
        ok = stream.WriteString("name", name.c_str()) && ok;
        ok = stream.WriteObject("filter", filter) && ok;
        return ok;
    }

    bool DeSerialize(const IReadDataStream& stream) override
    {
        ++deserializeCount;
        incremental = stream.IsIncremental();
        contextSeen = IsUndoContext(stream.GetContext());
        // A state used without the fixture has no history set, so the pointer is tested before it
        // is asked.
        restoringSeen = history != nullptr && history->IsRestoring();
        present.clear();
        bool ok = true;
        if (stream.ReadDouble("gain", gain))
            present.insert("gain");
        else if (!stream.IsIncremental())
        {
            gain = 0.0;
            ok = false;
        }
        if (stream.ReadInt32("mode", mode))
            present.insert("mode");
        else if (!stream.IsIncremental())
        {
            mode = 0;
            ok = false;
        }
        char* text = nullptr;
        if (stream.ReadString("name", text))
        {
            present.insert("name");
            name = text != nullptr ? text : "";
            // The string that ReadString hands out belongs to the reader and is released as an
            // array once it has been copied into name.
            delete[] text;
        }
        else if (!stream.IsIncremental())
        {
            name.clear();
            ok = false;
        }
        if (stream.ReadObject("filter", filter))
            present.insert("filter");
        else if (!stream.IsIncremental())
        {
            // Assigning a fresh filter resets its recorded flags and names along with its two
            // values.
            filter = CFilter();
            ok = false;
        }
        return ok || stream.IsIncremental();
    }

    double gain = 0.0;
    std::int32_t mode = 0;
    std::string name;
    CFilter filter;

    // Not owned; the fixture sets it so that a read can ask whether a restore is running.
    IHistoryManager* history = nullptr;
    mutable int serializeCount = 0;
    int deserializeCount = 0;
    bool incremental = false;
    mutable bool contextSeen = false;
    bool restoringSeen = false;
    std::set<std::string> present;
};

// Records the events in order, with the restoring flag at each.
class CEventLog
{
public:
    // The commands hold the address of this log, which is why the log cannot be copied.
    explicit CEventLog(IHistoryManager& history)
        : m_history(history), m_undo(this, &CEventLog::OnUndo), m_redo(this, &CEventLog::OnRedo),
          m_saved(this, &CEventLog::OnSaved)
    {
        history.GetUndoStateChangedEvent().Connect(m_undo);
        history.GetRedoStateChangedEvent().Connect(m_redo);
        history.GetStateSavedEvent().Connect(m_saved);
    }
    CEventLog(const CEventLog&) = delete;
    CEventLog& operator=(const CEventLog&) = delete;

    ~CEventLog()
    {
        // The commands are members and die with the log, so they are taken off the events first.
        // The history must therefore outlive the log.
        m_history.GetUndoStateChangedEvent().DisconnectAll(&m_undo);
        m_history.GetRedoStateChangedEvent().DisconnectAll(&m_redo);
        m_history.GetStateSavedEvent().DisconnectAll(&m_saved);
    }

    // The events since the last call, e.g. "saved undo".
    std::string Take()
    {
        std::string result;
        for (const std::string& e : m_events)
            result += (result.empty() ? "" : " ") + e;
        m_events.clear();
        return result;
    }

    // Holds one flag per event, in event order. Take does not empty it; tests clear it themselves.
    std::vector<bool> restoring;

private:
    void Record(const char* what)
    {
        m_events.push_back(what);
        restoring.push_back(m_history.IsRestoring());
    }
    void OnUndo() { Record("undo"); }
    void OnRedo() { Record("redo"); }
    void OnSaved() { Record("saved"); }

    IHistoryManager& m_history;
    Tavrel::Core::TCommand<CEventLog> m_undo;
    Tavrel::Core::TCommand<CEventLog> m_redo;
    Tavrel::Core::TCommand<CEventLog> m_saved;
    std::vector<std::string> m_events;
};

class UndoHistoryTest : public ::testing::Test
{
protected:
    // The member order matters: the history is built on the state and the log on the history.
    // Destruction runs the other way, so the log disconnects before the history, which fires
    // events when it is destroyed, goes away.
    UndoHistoryTest() : history(state), log(history) { state.history = &history; }

    // Saves the state with gain set to `gain`.
    void SaveGain(double gain)
    {
        state.gain = gain;
        history.SaveState();
    }

    CState state;
    CIncrementalHistoryManager history;
    CEventLog log;
};

TEST_F(UndoHistoryTest, SavesFireTheirEventsInOrder)
{
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());

    SaveGain(1.0);
    EXPECT_EQ(log.Take(), "saved");
    EXPECT_EQ(history.GetStatesCount(), 1);
    // A single state is just the current one; undo needs an earlier state to go back to.
    EXPECT_FALSE(history.CanUndo());
    EXPECT_TRUE(state.contextSeen);
    EXPECT_TRUE(state.filter.contextSeen);

    SaveGain(2.0);
    EXPECT_EQ(log.Take(), "saved undo");
    EXPECT_TRUE(history.CanUndo());

    SaveGain(3.0);
    EXPECT_EQ(log.Take(), "saved"); // undo was already possible
    EXPECT_EQ(history.GetStatesCount(), 3);
}

TEST_F(UndoHistoryTest, ASaveWithoutChangeKeepsNothing)
{
    SaveGain(1.0);
    log.Take();
    const CIncrementalMemDataObject* current = history.GetCurrentState();
    SaveGain(1.0);
    EXPECT_EQ(log.Take(), "");
    EXPECT_EQ(history.GetStatesCount(), 1);
    EXPECT_EQ(history.GetCurrentState(), current);
    EXPECT_EQ(state.serializeCount, 2); // the state was written, then dropped
}

TEST_F(UndoHistoryTest, UnchangedNestedStateIsSharedBetweenStates)
{
    SaveGain(1.0);
    const CIncrementalMemDataObject* first = history.GetCurrentState();
    SaveGain(2.0);
    const CIncrementalMemDataObject* second = history.GetCurrentState();
    ASSERT_NE(first, second);
    // Comparing the holder pointers shows sharing, not mere equality: the entries that did not
    // change are the same objects in both snapshots, and only gain has a new one.
    EXPECT_EQ(second->GetHolder("filter"), first->GetHolder("filter"));
    EXPECT_EQ(second->GetHolder("name"), first->GetHolder("name"));
    EXPECT_NE(second->GetHolder("gain"), first->GetHolder("gain"));
}

TEST_F(UndoHistoryTest, UndoAndRedoRestoreAndFireTheirEvents)
{
    SaveGain(1.0);
    SaveGain(2.0);
    SaveGain(3.0);
    log.Take();

    // Three states with the last current: this undo leaves one earlier state, so only the ability
    // to redo changes. The next one reaches the first state, and only the ability to undo changes.
    history.Undo();
    EXPECT_EQ(state.gain, 2.0);
    EXPECT_EQ(log.Take(), "redo"); // redo became possible, undo still is
    history.Undo();
    EXPECT_EQ(state.gain, 1.0);
    EXPECT_EQ(log.Take(), "undo"); // undo no longer possible
    EXPECT_FALSE(history.CanUndo());
    history.Undo(); // nothing to undo
    EXPECT_EQ(log.Take(), "");
    EXPECT_EQ(state.gain, 1.0);

    history.Redo();
    EXPECT_EQ(state.gain, 2.0);
    EXPECT_EQ(log.Take(), "undo"); // undo became possible again
    history.Redo();
    EXPECT_EQ(state.gain, 3.0);
    EXPECT_EQ(log.Take(), "redo"); // redo no longer possible
    history.Redo();
    EXPECT_EQ(log.Take(), "");
    EXPECT_FALSE(state.incremental);
}

TEST_F(UndoHistoryTest, UndoToTheFirstStateFromTwoFiresBoth)
{
    SaveGain(1.0);
    SaveGain(2.0);
    log.Take();
    // With two states one step flips both abilities at once. The order of the events is part of
    // the check: undo comes first when undoing, redo first when redoing.
    history.Undo();
    EXPECT_EQ(log.Take(), "undo redo");
    history.Redo();
    EXPECT_EQ(log.Take(), "redo undo");
}

TEST_F(UndoHistoryTest, SavingAfterUndoDropsTheRedoTail)
{
    SaveGain(1.0);
    SaveGain(2.0);
    SaveGain(3.0);
    history.Undo();
    history.Undo();
    log.Take();

    // The first of three states is current here. The save drops the states with gain 2 and 3 and
    // appends 5, leaving two; undo becomes possible and redo impossible, hence all three events.
    SaveGain(5.0);
    EXPECT_EQ(log.Take(), "saved undo redo");
    EXPECT_EQ(history.GetStatesCount(), 2);
    EXPECT_FALSE(history.CanRedo());
    history.Undo();
    EXPECT_EQ(state.gain, 1.0);
}

TEST_F(UndoHistoryTest, TheMaximumDropsTheOldestState)
{
    history.SetMaxStatesCount(3);
    // Gains 1 to 4 are saved with room for three, so the state with gain 1 goes. Two undos then
    // lead from 4 over 3 to 2, the new first state.
    for (int i = 1; i <= 4; ++i)
        SaveGain(i);
    EXPECT_EQ(history.GetStatesCount(), 3);
    history.Undo();
    history.Undo();
    EXPECT_EQ(state.gain, 2.0);
    EXPECT_FALSE(history.CanUndo());

    // The state that became first still restores in delta mode.
    history.SetIncrementalRestore(true);
    history.Redo();
    EXPECT_EQ(state.gain, 3.0);
    history.Undo();
    EXPECT_EQ(state.gain, 2.0);
}

TEST_F(UndoHistoryTest, MaximumOneKeepsOnlyTheLastState)
{
    history.SetMaxStatesCount(1);
    SaveGain(1.0);
    SaveGain(2.0);
    EXPECT_EQ(history.GetStatesCount(), 1);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(log.Take(), "saved saved");
    // The kept state must not link back to the dropped one.
    EXPECT_EQ(history.GetCurrentState()->GetPrevious(), nullptr);
}

TEST_F(UndoHistoryTest, MaximumZeroSavesNothingAndUnlimitedKeepsAll)
{
    history.SetMaxStatesCount(0);
    SaveGain(1.0);
    SaveGain(2.0);
    EXPECT_EQ(history.GetStatesCount(), 0);
    EXPECT_EQ(log.Take(), "");
    // With a maximum of zero the target is not even asked to write itself.
    EXPECT_EQ(state.serializeCount, 0);

    // A negative maximum means no limit.
    history.SetMaxStatesCount(-1);
    for (int i = 0; i < 50; ++i)
        SaveGain(i);
    EXPECT_EQ(history.GetStatesCount(), 50);
}

TEST_F(UndoHistoryTest, UpdateCurrentState)
{
    state.gain = 1.0;
    history.UpdateCurrentState(); // empty: a save
    EXPECT_EQ(log.Take(), "saved");
    EXPECT_EQ(history.GetStatesCount(), 1);

    SaveGain(2.0);
    log.Take();
    state.gain = 2.5;
    // Replaces the snapshot with gain 2 by one with 2.5 in place: no event fires and the count
    // stays at two. The undo and redo below show that the new value was stored.
    history.UpdateCurrentState();
    EXPECT_EQ(log.Take(), "");
    EXPECT_EQ(history.GetStatesCount(), 2);

    history.Undo();
    EXPECT_EQ(state.gain, 1.0);
    history.Redo();
    EXPECT_EQ(state.gain, 2.5);
}

TEST_F(UndoHistoryTest, RestoringIsTrueOnlyWhileUndoOrRedoRuns)
{
    SaveGain(1.0);
    SaveGain(2.0);
    EXPECT_FALSE(history.IsRestoring());
    // The two saves have left entries here; without this the count of four below, two events for
    // each restore, would not hold.
    log.restoring.clear();

    history.Undo();
    EXPECT_TRUE(state.restoringSeen);
    history.Redo();
    EXPECT_TRUE(state.restoringSeen);
    ASSERT_EQ(log.restoring.size(), 4u);
    for (bool restoring : log.restoring)
        EXPECT_TRUE(restoring);
    EXPECT_FALSE(history.IsRestoring());

    log.restoring.clear();
    SaveGain(3.0);
    ASSERT_FALSE(log.restoring.empty());
    EXPECT_FALSE(log.restoring[0]);
}

TEST_F(UndoHistoryTest, ClearFiresWhatBecameImpossible)
{
    history.Clear();
    EXPECT_EQ(log.Take(), "");

    SaveGain(1.0);
    SaveGain(2.0);
    SaveGain(3.0);
    // Leaves the middle of a history where both directions are possible, so clearing fires both
    // events, redo first. The empty history above fires none.
    history.Undo();
    log.Take();
    history.Clear();
    EXPECT_EQ(log.Take(), "redo undo");
    EXPECT_EQ(history.GetStatesCount(), 0);
    EXPECT_EQ(history.GetCurrentState(), nullptr);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());

    // The next save starts a new history.
    SaveGain(4.0);
    EXPECT_EQ(log.Take(), "saved");
}

TEST(UndoHistoryLifetimeTest, DeletingAHistoryFiresTheClearEvents)
{
    struct CCounter
    {
        void OnUndo() { ++undo; }
        void OnRedo() { ++redo; }
        int undo = 0;
        int redo = 0;
    } counter;
    // The commands and the state are declared ahead of the history and so are still alive when its
    // deletion fires the events.
    Tavrel::Core::TCommand<CCounter> onUndo(&counter, &CCounter::OnUndo);
    Tavrel::Core::TCommand<CCounter> onRedo(&counter, &CCounter::OnRedo);

    CState state;
    CIncrementalHistoryManager* history = new CIncrementalHistoryManager(state);
    history->GetUndoStateChangedEvent().Connect(onUndo);
    history->GetRedoStateChangedEvent().Connect(onRedo);
    for (int i = 1; i <= 3; ++i)
    {
        state.gain = i;
        history->SaveState();
    }
    history->Undo();
    // The second save made undo possible and the undo made redo possible, one event each. Deletion
    // ends both abilities and brings each counter to 2.
    EXPECT_EQ(counter.undo, 1);
    EXPECT_EQ(counter.redo, 1);

    delete history; // undo and redo were both possible
    EXPECT_EQ(counter.undo, 2);
    EXPECT_EQ(counter.redo, 2);
}

TEST(UndoHistoryNoTargetTest, WithoutTargetNothingHappens)
{
    CIncrementalHistoryManager history(nullptr);
    CEventLog log(history);
    history.SaveState();
    history.UpdateCurrentState();
    history.Undo();
    history.Redo();
    EXPECT_EQ(history.GetStatesCount(), 0);
    EXPECT_EQ(log.Take(), "");

    CState state;
    history.SetTarget(&state);
    state.gain = 1.0;
    history.SaveState();
    state.gain = 2.0;
    history.SaveState();
    log.Take();
    CState other;
    // Two saves without an undo made only undo possible, so the clearing fires just that event.
    history.SetTarget(&other); // clears
    EXPECT_EQ(log.Take(), "undo");
    EXPECT_EQ(history.GetStatesCount(), 0);
}

TEST_F(UndoHistoryTest, FullRestoreReadsTheWholeSnapshot)
{
    state.name = "one";
    SaveGain(1.0);
    SaveGain(2.0);
    history.Undo();
    EXPECT_FALSE(state.incremental);
    EXPECT_TRUE(state.contextSeen);
    EXPECT_EQ(state.present, (std::set<std::string>{"gain", "mode", "name", "filter"}));
    EXPECT_FALSE(state.filter.incremental);
    EXPECT_EQ(state.filter.present, (std::set<std::string>{"freq", "q"}));
}

TEST_F(UndoHistoryTest, IncrementalRestoreReadsOnlyWhatChanged)
{
    history.SetIncrementalRestore(true);
    state.mode = 1;
    state.name = "patch";
    state.filter.freq = 500.0;
    SaveGain(1.0);
    state.filter.q = 2.0;
    SaveGain(2.0);

    // A value that did not change between the states is absent, so the
    // target keeps whatever it holds now.
    state.mode = 77;
    // Goes from gain 2 and q 2.0 back to gain 1 and q 0.7. The other entries are equal in both
    // snapshots, so the delta holds neither mode, name nor freq.
    history.Undo();
    EXPECT_TRUE(state.incremental);
    EXPECT_TRUE(state.contextSeen);
    EXPECT_EQ(state.present, (std::set<std::string>{"gain", "filter"}));
    EXPECT_EQ(state.gain, 1.0);
    EXPECT_EQ(state.mode, 77);
    EXPECT_EQ(state.name, "patch");
    EXPECT_TRUE(state.filter.incremental);
    EXPECT_EQ(state.filter.present, (std::set<std::string>{"q"}));
    EXPECT_EQ(state.filter.q, 0.7);
    EXPECT_EQ(state.filter.freq, 500.0);

    history.Redo();
    EXPECT_TRUE(state.incremental);
    EXPECT_EQ(state.gain, 2.0);
    EXPECT_EQ(state.filter.q, 2.0);
    EXPECT_EQ(state.mode, 77);
}

TEST_F(UndoHistoryTest, IncrementalRestoreAfterTheCurrentStateWasRewritten)
{
    history.SetIncrementalRestore(true);
    state.filter.freq = 100.0;
    SaveGain(1.0);
    state.filter.freq = 200.0;
    state.filter.q = 3.0;
    SaveGain(2.0);
    history.Undo();

    // The first state is rewritten in place while a later state exists:
    // its nested snapshot no longer chains to the later one's.
    state.filter.freq = 150.0;
    // The first state now holds freq 150 and q 0.7, while the second still holds 200 and 3.0.
    history.UpdateCurrentState();
    // Neither snapshot holds -1, so a value the delta wrongly left out would show in the checks
    // after the redo.
    state.filter.freq = -1.0;
    state.filter.q = -1.0;

    history.Redo();
    EXPECT_EQ(state.gain, 2.0);
    EXPECT_EQ(state.filter.freq, 200.0);
    EXPECT_EQ(state.filter.q, 3.0);

    history.Undo();
    EXPECT_EQ(state.gain, 1.0);
    EXPECT_EQ(state.filter.freq, 150.0);
    EXPECT_EQ(state.filter.q, 0.7);
}

} // namespace
