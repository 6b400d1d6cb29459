/*
 * Checks how parameters of a hosted plug-in are tied to the skin's four controls, by a direct
 * call, by mapping all of them, or by learning from a touch in the plug-in. An entry in the
 * mapping table pairs a plug-in index with a parameter index, and its place in the table is the
 * control it belongs to. Edits made on the plug-in's side come from a second thread through
 * EditInPlugin() and take effect when Drain() runs the skin's queue. Tests that open another skin
 * must fetch the action again before using it.
 */
#include "audio/host/action/tests/support/SlotSkin.h"

#include "audio/host/tests/plugins/vst/TestPluginProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace PluginHost {
namespace Testing {
namespace {


class MappingTest : public CSlotSkinTest
{
protected:
    // The probe of the VST parameters plug-in and its effect, after
    // PutVST("VSTTestParams").
    Tavrel::Testing::ITestPluginProbe& Probe()
    {
        // The probe is looked up by symbol in the loaded code of the plug-in itself, so the
        // plug-in must be loaded before this is called.
        auto* probe = Tavrel::Testing::OpenProbe<Tavrel::Testing::ITestPluginProbe>(VSTCode("VSTTestParams"),
                                                                                      kTestPluginProbeSymbol);
        // EXPECT is used because a fatal assertion needs a function that returns void, and this
        // one returns a reference.
        EXPECT_NE(nullptr, probe);
        return *probe;
    }
    // What the plug-in's own editor does, from a thread of its own: an edit
    // gesture with values, or a bare automation value.
    void EditInPlugin(int index, const std::vector<float>& values, bool gesture)
    {
        // Fetched here and not inside the thread, so the test thread does the lookup and its
        // assertion, and the second thread makes nothing but host calls.
        Tavrel::Testing::ITestPluginProbe& probe = Probe();
        AEffect* effect = probe.GetLastEffect();
        ASSERT_NE(nullptr, effect);
        // Capturing by reference works because the join below waits for the thread before the
        // locals go. The bool parameter hides the fixture's `gesture` in here.
        std::thread editor([&] {
            if (gesture)
                probe.CallHost(effect, audioMasterBeginEdit, index, 0, nullptr, 0.0f);
            for (float value : values)
                probe.Automate(effect, index, value);
            if (gesture)
                probe.CallHost(effect, audioMasterEndEdit, index, 0, nullptr, 0.0f);
        });
        // When this returns, every edit has been made and its handlers are queued but not yet run.
        // Callers look at the state before Drain() to test the queueing and after it to test the
        // effect.
        editor.join();
    }
};

// The mapping rule on tables of four controls, for plug-in 0 (no plug-in
// runs: only the table changes).
TEST_F(MappingTest, MappingAParameterTakesTheFirstFreeSlotOrGrowsAndMappingItAgainRemovesIt)
{
    // The rows show an order of choice: an entry that already maps the parameter is emptied; else
    // the first empty entry is taken; else the table grows while it has fewer entries than
    // controls; else the call returns false. Entries of other plug-ins are left alone throughout.
    const struct
    {
        const char* name;
        CEntries before;
        int param;
        bool result;
        CEntries after;
    } cases[] = {
        {"an empty table grows by the entry", {}, 3, true, {{0, 3}}},
        {"mapped again: removed, the table keeps its size", {{0, 3}}, 3, true, {kEmpty}},
        {"the first empty entry of no other plug-in", {{1, 0}, kEmpty, {0, 5}, {1, 2}}, 7, true,
         {{1, 0}, {0, 7}, {0, 5}, {1, 2}}},
        {"no free entry and as many entries as controls", {{1, 0}, {0, 7}, {0, 5}, {1, 2}}, 8, false,
         {{1, 0}, {0, 7}, {0, 5}, {1, 2}}},
        {"fewer entries than controls: appended", {{1, 0}, {0, 7}, {1, 2}}, 8, true,
         {{1, 0}, {0, 7}, {1, 2}, {0, 8}}},
        {"an entry past the controls is found and removed", {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {0, 9}}, 9, true,
         {{1, 0}, {1, 1}, {1, 2}, {1, 3}, kEmpty}},
        {"-1 empties every entry of this plug-in only", {{0, 1}, {1, 1}, {0, 2}}, -1, true,
         {kEmpty, {1, 1}, kEmpty}},
        {"-1 on an empty table", {}, -1, true, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CParamsMappingTable table(static_cast<int>(c.before.size()));
        for (std::size_t i = 0; i < c.before.size(); ++i)
            table.GetEntries()[static_cast<int>(i)] =
                CParamsMappingTable::PluginParamIndex(c.before[i].first, c.before[i].second);
        // Works on the local table, so the mapping property and the controls are not involved.
        EXPECT_EQ(c.result, action->MapParameterInTable(table, c.param));
        CEntries after;
        // Rebuilds the whole list so that its length is compared too: a removed mapping must leave
        // an empty entry in place, since closing the gap would move the later entries to other
        // controls.
        for (int i = 0; i < table.GetEntries().GetSize(); ++i)
            after.emplace_back(table.GetEntries()[i].pluginPropIndex, table.GetEntries()[i].paramIndex);
        EXPECT_EQ(c.after, after);
    }
}

TEST_F(MappingTest, MapParameterStoresATableInsideOneGestureOfTheMappingProperty)
{
    AppEngine::Testing::CGestureLog log;
    // Both watches write to one log, so the order of the entries shows that the value changed
    // between begin and end.
    log.WatchCapture("mapping", Mapping());
    log.WatchValue("mapping", Mapping().GetValueChangedEvent());

    EXPECT_TRUE(action->MapParameter(3));
    EXPECT_EQ((CEntries{{0, 3}}), Entries());
    EXPECT_EQ((std::vector<std::string>{"mapping begin", "mapping value", "mapping end"}), log.GetEntries());
    EXPECT_TRUE(action->MapParameter(3));
    // The second call with the same parameter removes the mapping and leaves one empty entry, not
    // an empty table.
    EXPECT_EQ((CEntries{kEmpty}), Entries());

    // Unmapping everything of the slot stores a table even when the
    // property held none.
    Mapping().SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
    EXPECT_TRUE(action->MapParameter(-1));
    EXPECT_NE(nullptr, CParamsMappingTable::Of(Mapping().GetValue()));
    EXPECT_TRUE(Entries().empty());
}

TEST_F(MappingTest, AParameterThatFindsNoControlIsReportedByTheMenuItem)
{
    // All four controls are held by plug-in 1, so plug-in 0 finds neither an empty entry nor room
    // to grow.
    SetEntries({{1, 0}, {1, 1}, {1, 2}, {1, 3}});
    // The button press is arranged first because the box is modal and opens inside the next call.
    modal.PressButton(0);
    action->ToggleParameterMapping(2);
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{
                  {"Parameter Mapping Failed", "Could not map parameter: all controls are already assigned."}}),
              Boxes());
    EXPECT_EQ((CEntries{{1, 0}, {1, 1}, {1, 2}, {1, 3}}), Entries());
}

// A hosted parameter at a quarter of its range (the VST3 plug-in's Depth,
// 0 to 100 %, at 25 %) puts a control of another range (0 to 1) at a
// quarter of its own, and names both.
TEST_F(MappingTest, AMappedControlTakesTheHostedPositionAndTheSlotShowsTheParameter)
{
    PutVST3("VST3TestParams");
    // Index 4 is used below, so at least five parameters are needed. The name check then makes
    // sure that index 4 is the one the expected numbers belong to.
    ASSERT_GE(HostedParams().GetCount(), 5);
    ASSERT_STREQ("Depth", HostedParams().GetItem(4).GetInfo().GetName());
    EXPECT_DOUBLE_EQ(0.25, HostedParams().GetItem(4).GetInfo().GetPositionMapper().ValueToPosition(
                               HostedParams().GetItem(4).GetValue()));

    AppEngine::Testing::CGestureLog log;
    log.WatchCapture("knob", Param("knob_a"));
    log.WatchValue("knob", Param("knob_a").GetValueChangedEvent());
    EXPECT_TRUE(action->MapParameter(4));
    // The position is carried over, not the value: 25 on a range of 0 to 100 is position 0.25,
    // which on a range of 0 to 1 is 0.25. Passing the plain value would ask the control for 25.
    EXPECT_DOUBLE_EQ(0.25, Param("knob_a").GetValue());
    // The control is moved inside a gesture of its own, as if a user had moved it.
    EXPECT_EQ((std::vector<std::string>{"knob begin", "knob value", "knob end"}), log.GetEntries());
    EXPECT_STREQ("Depth mapped to Knob A", String("slot_message").GetValue());
    EXPECT_STREQ("Depth", String("knob_a_name").GetValue());
    EXPECT_EQ(1.0, Param("knob_a_on").GetValue());

    // Unmapped, the slot's name and enabled flag return to their defaults.
    EXPECT_TRUE(action->MapParameter(4));
    EXPECT_STREQ("", String("knob_a_name").GetValue());
    EXPECT_EQ(0.0, Param("knob_a_on").GetValue());
}

// The VST3 plug-in shows six of its ten parameters (the hidden ones are not
// the host's); four controls, some held by another plug-in's entries.
TEST_F(MappingTest, MapAllMapsUntilTheControlsRunOutAndSaysSoInTheMessage)
{
    PutVST3("VST3TestParams");
    ASSERT_EQ(6, HostedParams().GetCount());
    // In the second row {0, 7} is emptied first. Parameter 0 then takes that place, parameter 1 is
    // appended as the fourth entry, and parameters 2 to 5 find no control, which causes the
    // message.
    const struct
    {
        const char* name;
        CEntries before;
        CEntries after;
    } cases[] = {
        {"four free controls", {}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        {"two held by plug-in 1, and this slot's old entries go", {{1, 0}, {0, 7}, {1, 1}},
         {{1, 0}, {0, 0}, {1, 1}, {0, 1}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetEntries(c.before);
        // Cleared in each round, so that the text found below was written by this round's call.
        String("slot_message").SetValue("");
        action->MapAllParameters();
        EXPECT_EQ(c.after, Entries());
        EXPECT_STREQ("Not enough controls for all parameters.", String("slot_message").GetValue());
        EXPECT_TRUE(Boxes().empty()) << "the message string takes it";
    }
    // These follow from the last row's table: the second control holds parameter 0, "Switch", and
    // the fourth holds parameter 1, "Level".
    EXPECT_STREQ("Switch", String("knob_b_name").GetValue());
    EXPECT_STREQ("Level", String("knob_d_name").GetValue());
}

// The slot skin without one of its attributes.
std::string SlotWithout(const std::string& attribute)
{
    std::string text = AppEngine::Testing::ReadText(std::string(TAVREL_UI_FIXTURES) + "/slot.xml");
    // The leading space and the equals sign make the search match a whole attribute name and not
    // the end of a longer one.
    const std::size_t at = text.find(" " + attribute + "=");
    // An attribute that isn't there leaves the text as it was. Otherwise the cut runs from the
    // space to the closing quote: for ` a="b"` the quotes are at 3 and 5, so 5 + 1 - 0 = 6
    // characters go.
    if (at != std::string::npos)
        text.erase(at, text.find('"', text.find('"', at) + 1) + 1 - at);
    return text;
}

TEST_F(MappingTest, WithoutAMessageStringMapAllSaysItInAWarningBox)
{
    ASSERT_TRUE(OpenSlotText(SlotWithout("message_string_id")));
    // The new skin comes with its own action, so the fixture's pointer has to be set again or it
    // would still mean the action of the skin opened before.
    action = &Action();
    PutVST3("VST3TestParams");
    modal.PressButton(0);
    action->MapAllParameters();
    EXPECT_EQ((CEntries{{0, 0}, {0, 1}, {0, 2}, {0, 3}}), Entries());
    // Fatal on purpose, because the next line reads the first box.
    ASSERT_EQ(1u, modal.GetShown().size());
    EXPECT_EQ(NSWarningAlertStyle, modal.GetShown()[0].style);
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{
                  {"Not Enough Controls for All Parameters",
                   "All parameters could not be mapped: not enough controls available."}}),
              Boxes());
}

TEST_F(MappingTest, WithoutAMappingPropertyNothingIsMappedReportedOrReset)
{
    ASSERT_TRUE(OpenSlotText(SlotWithout("param_mapping_property_id")));
    action = &Action();
    PutVST("VSTTestParams");
    // Both values differ from the defaults "" and 0 that unmapping restores, so a reset of the
    // control's name or flag would show at the end.
    String("knob_a_name").SetValue("kept");
    Param("knob_a_on").SetValue(1.0);
    EXPECT_FALSE(action->MapParameter(0));
    // With a mapping property this call reports a failure in a box; without one it must stay
    // silent, although nothing could be mapped.
    action->ToggleParameterMapping(0);
    action->MapAllParameters();
    action->ToggleLearnMode();
    EditInPlugin(0, {0.9f}, true);
    Drain();
    EXPECT_TRUE(modal.GetShown().empty());
    EXPECT_TRUE(Entries().empty());
    EXPECT_STREQ("kept", String("knob_a_name").GetValue());
    EXPECT_EQ(1.0, Param("knob_a_on").GetValue());
}

TEST_F(MappingTest, AGestureInTheHostedEditorBecomesOneOnTheControlAndADragInTheSkinNeverWritesBack)
{
    PutVST("VSTTestParams");
    ASSERT_TRUE(action->MapParameter(1));
    ASSERT_EQ((CEntries{{0, 1}}), Entries());
    CLoadAudioPluginAction::CParam& hosted = HostedParams().GetItem(1);

    AppEngine::Testing::CGestureLog log;
    log.WatchCapture("knob", Param("knob_a"));
    log.WatchValue("knob", Param("knob_a").GetValueChangedEvent());
    EditInPlugin(1, {0.6f, 0.8f}, true);
    // Looked at before Drain(): a direct call from the plug-in's thread would already have filled
    // the log.
    EXPECT_TRUE(log.GetEntries().empty()) << "posted to the skin's thread, not run on the plug-in's";
    Drain();
    // Two values were sent but the control changes once, to the last one, because the queued
    // handler reads the parameter when it runs.
    EXPECT_EQ((std::vector<std::string>{"knob begin", "knob value", "knob end"}), log.GetEntries());
    // A tolerance is needed because VST parameters are 32-bit floats, and 0.8 stored as a float is
    // not exactly the double 0.8.
    EXPECT_NEAR(0.8, Param("knob_a").GetValue(), 1e-6);
    EXPECT_FALSE(Param("knob_a").IsCaptured());

    // The user drags the control in the skin: the hosted parameter keeps its
    // value, and its own automation meanwhile leaves the dragged control
    // alone.
    Probe().ClearLog();
    Param("knob_a").BeginCapture();
    Param("knob_a").SetValue(0.1);
    // Sent while the control is captured by the drag. The hosted parameter does change to 0.3, but
    // the control has to keep the user's value.
    EditInPlugin(1, {0.3f}, false);
    Drain();
    Param("knob_a").SetValue(0.2);
    Param("knob_a").EndCapture();
    Drain();
    // Exact, unlike the other checks, because this value was set by the test on the control and
    // did not pass through the plug-in's floats.
    EXPECT_EQ(0.2, Param("knob_a").GetValue());
    EXPECT_NEAR(0.3, hosted.GetValue(), 1e-6);
    // The log was cleared just before the drag, so a setParameter entry here could only mean that
    // moving the control had written to the plug-in.
    for (const std::string& entry : Tavrel::Testing::LogOf(Probe()))
        EXPECT_EQ(std::string::npos, entry.find("setParameter")) << entry;

    // Automation outside a gesture moves an idle control again.
    EditInPlugin(1, {0.5f}, false);
    Drain();
    EXPECT_NEAR(0.5, Param("knob_a").GetValue(), 1e-6);
}

TEST_F(MappingTest, LearnMapsTheFirstTouchedParameterToTheFirstFreeSlotOnce)
{
    PutVST("VSTTestParams");
    // The first control is taken by plug-in 1, so the learned parameter has to go to the second
    // one, knob_b.
    SetEntries({{1, 0}});
    action->ToggleLearnMode();
    ASSERT_TRUE(action->IsLearning());

    EditInPlugin(2, {0.9f}, true);
    Drain();
    EXPECT_EQ((CEntries{{1, 0}, {0, 2}}), Entries());
    EXPECT_STREQ("Mix", String("knob_b_name").GetValue());
    EXPECT_NEAR(0.9, Param("knob_b").GetValue(), 1e-6);
    // Learning opens the skin's state gesture; it must be closed again after the step.
    EXPECT_FALSE(gesture.IsCaptured());

    // Touched again: nothing changes (its learner is disarmed).
    EditInPlugin(2, {0.4f}, true);
    Drain();
    EXPECT_EQ((CEntries{{1, 0}, {0, 2}}), Entries());

    // The remaining controls go to two more parameters; the last one finds
    // none and says so.
    EditInPlugin(0, {0.1f}, false);
    Drain();
    EditInPlugin(1, {0.1f}, false);
    Drain();
    // Together with the entry of plug-in 1 the table now has four entries, one for each control,
    // so the next touched parameter cannot be placed.
    EXPECT_EQ((CEntries{{1, 0}, {0, 2}, {0, 0}, {0, 1}}), Entries());
    EditInPlugin(3, {0.1f}, false);
    Drain();
    EXPECT_EQ((CEntries{{1, 0}, {0, 2}, {0, 0}, {0, 1}}), Entries());
    EXPECT_STREQ("Mapping failed: no control available.", String("slot_message").GetValue());

    action->ToggleLearnMode();
    EXPECT_FALSE(action->IsLearning());
    // Emptying the table makes all controls free again. Parameter 3 was not mapped before, so
    // learn mode being off is what keeps the table empty below.
    SetEntries({});
    EditInPlugin(3, {0.2f}, false);
    Drain();
    EXPECT_TRUE(Entries().empty()) << "learn mode is off";
}

TEST_F(MappingTest, LearnModeEndsWithThePluginItWasLearning)
{
    PutVST("VSTTestParams");
    action->ToggleLearnMode();
    ASSERT_TRUE(action->IsLearning());
    // Loading another plug-in into the same slot replaces the one whose parameters were being
    // listened to, and learn mode must not carry over to the new one.
    PutVST("VSTTestGain");
    EXPECT_FALSE(action->IsLearning());
}

TEST_F(MappingTest, EveryLearnStepRunsInsideTheSkinStateGesture)
{
    PutVST("VSTTestParams");
    AppEngine::Testing::CGestureLog log;
    // Skin and mapping share one log, which shows the nesting: the skin's gesture opens before the
    // mapping's and closes after it. No value event is watched, so none appears in the expected
    // list.
    log.WatchCapture("skin", gesture);
    log.WatchCapture("mapping", Mapping());
    action->ToggleLearnMode();
    EditInPlugin(0, {0.7f}, false);
    Drain();
    EXPECT_EQ((std::vector<std::string>{"skin begin", "mapping begin", "mapping end", "skin end"}),
              log.GetEntries());
}

// Handlers may still be queued when learn mode ends or the skin closes:
// they find their listener disconnected, and the posted deletions free it.
TEST_F(MappingTest, ListenersDroppedWithHandlersQueuedAreDeletedAfterThemOrWithTheQueue)
{
    PutVST("VSTTestParams");
    ASSERT_TRUE(action->MapParameter(0));
    action->ToggleLearnMode();
    // Queues a touch for parameter 1, which is only being learned; the next line does the same for
    // parameter 0, which is already mapped. Both kinds of listener therefore have handlers
    // waiting.
    EditInPlugin(1, {0.3f}, true);
    EditInPlugin(0, {0.3f}, true);
    // Ending learn mode drops the learners and the next call unmaps parameter 0, both before
    // Drain(), so the queued handlers run after their listeners were let go.
    action->ToggleLearnMode();
    action->MapParameter(0);
    Drain();
    // Had the learner's touch still counted, parameter 1 would have taken the empty entry and the
    // table would read {{0, 1}}.
    EXPECT_TRUE(Entries() == CEntries{kEmpty}) << "the learner's queued touch ran as nothing";

    ASSERT_TRUE(action->MapParameter(0));
    action->ToggleLearnMode();
    EditInPlugin(0, {0.6f}, true);
    EditInPlugin(2, {0.6f}, true);
    // The action goes with the skin, so nothing may use `action` after this. There is no value
    // left to compare: the test passes if the last Drain() ends without touching a deleted object.
    widget.reset(); // the skin closes with both queued
    Drain();
}

} // namespace
} // namespace Testing
} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
