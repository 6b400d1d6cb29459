/*
 * Drives one plug-in slot through the parameters, strings and property of a test skin and checks
 * what the slot's action does in return. A test opens the slot, puts a plug-in value in the
 * property with SetSlot(), Load() or Empty(), and reads back the parameters, the editor window and
 * the counts kept by the fixture's gesture and state command. Those counts live as long as the
 * fixture, so tests reset them or compare against a value taken just before the step. Work posted
 * from another thread stays queued until Drain() runs it, so the threaded tests check both before
 * and after that call.
 */
#include "audio/host/action/tests/support/SlotRig.h"

#include "audio/host/tests/support/ScratchUserRoot.h"
#include "audio/host/vst/VSTPluginPropertyValue.h"
#include "audio/host/vst/tests/support/TestPlugins.h"
#include "foundation/containers/NamedAttributes.h"
#include "audio/host/windows/PluginEditorWindow.h"
#include "platform/testing/Driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace Tavrel;
using namespace Tavrel::Audio::PluginHost;
using namespace Tavrel::Audio::PluginHost::Testing;

namespace {

// Compared with exact equality below, so the action has to write this very value when it forgets a
// position, not merely something near it.
constexpr double kNotSet = CLoadAudioPluginAction::kPositionNotSet;

// Records, for each value change of a parameter, whether the skin state
// gesture was open.
class CGestureWatch
{
public:
    // The gesture and the event are held by reference and must outlive the watch. Changes made
    // before construction are not recorded, so where a test creates the watch decides which
    // changes it sees.
    CGestureWatch(const CStateGesture& gesture, Core::IEventProvider& changed)
        : m_gesture(gesture), m_changed(changed), m_command(this, &CGestureWatch::Record)
    {
        m_changed.Connect(m_command);
    }
    // The command is bound to this object's address, so a copied watch would carry a command that
    // still records into the original.
    CGestureWatch(const CGestureWatch&) = delete;
    CGestureWatch& operator=(const CGestureWatch&) = delete;
    // Without this the event would keep a command that points into a destroyed watch and would
    // call it at the next change.
    ~CGestureWatch() { m_changed.DisconnectAll(&m_command); }

    // One entry per change, in order. Comparing with {true} therefore proves two things at once:
    // the value changed exactly once, and it did so inside the gesture.
    std::vector<bool> inside;

private:
    // The gesture has to be asked during the change itself; once the action returns, the gesture
    // is closed again and the answer would be lost.
    void Record() { inside.push_back(m_gesture.IsCaptured()); }

    const CStateGesture& m_gesture;
    Core::IEventProvider& m_changed;
    Core::TCommand<CGestureWatch> m_command;
};

// The generic editor the plug-in editor would make: an editor of the
// test's own, counted.
class CTestGenericEditor : public IGenericEditor
{
public:
    // The counter belongs to the test and must outlive the editor. It counts living editors: 1
    // while one exists, 0 again when its owner has deleted it.
    explicit CTestGenericEditor(int& alive) : m_alive(alive) { ++m_alive; }
    ~CTestGenericEditor() override { --m_alive; }
    // Hands out the address of a member, so the pointer is valid only as long as this object
    // lives.
    Audio::Plugin::IPluginEditor* GetEditor() override { return &editor; }

    CTestEditor editor;

private:
    int& m_alive;
};

class LoadAudioPluginLifecycleTest : public CSlotTest
{
protected:
    // Asked of the action at each use because unloading makes it null. A test that stores the
    // pointer does so to prove that the window object stayed the same.
    CPluginEditorWindow* Window() { return Action().GetEditorWindow(); }
    // Runs the posts that wait for the model thread.
    void Drain() { Platform::Testing::Advance(200); }
    // The hosted parameter goes through one gesture with `changes` values.
    static void Gesture(DataModel::ICaptureParam& param, int changes)
    {
        // The changes lie strictly between begin and end. With three changes the values are 0.1,
        // 0.2 and 0.3; counting from 1 keeps each value different from the one before and avoids
        // starting with 0.
        param.BeginCapture();
        for (int i = 1; i <= changes; ++i)
            param.SetValue(0.1 * i);
        param.EndCapture();
    }
};

} // namespace

TEST_F(LoadAudioPluginLifecycleTest, TheSlotShowsWhetherItIsEmptyMissingOrRunning)
{
    Tavrel::Testing::CScratchUserRoot root;
    ASSERT_TRUE(OpenSlot());
    // The order of the rows matters: each one starts from the slot as the row before left it. The
    // custom name set in the fourth row is still there in the fifth, which shows that a missing
    // plug-in is reported as missing whatever the custom name says.
    const struct
    {
        const char* name;
        // Returns void, so an ASSERT inside a row's lambda leaves that lambda only; the loop goes
        // on to the checks and to the next row.
        std::function<void()> set;
        double loaded;
        double error;
        const char* shown;
    } cases[] = {
        {"empty", [this] { this->Empty(); }, 0, 0, "No Plug-in"},
        {"missing", [this] { this->SetSlot(CTestPluginValue()); }, 0, 1, "Plug-In Missing!"},
        {"running", [this] { this->Load("Phaser"); }, 1, 0, "Phaser"},
        {"running with a custom name",
         [this] {
             this->String("slot_custom_name").SetValue("Amp Two");
             this->Load("Phaser");
         },
         1, 0, "Amp Two"},
        {"missing with a custom name", [this] { this->SetSlot(CTestPluginValue()); }, 0, 1,
         "Plug-In Missing!"},
        {"missing VST",
         [this] {
             // Clears the name left by the earlier rows. Otherwise the running VST two rows on
             // would show "Amp Two" instead of its own "Test Gain".
             this->String("slot_custom_name").SetValue("");
             Audio::VSTHost::CVSTPluginPropertyValue value;
             // The load has to fail here. The value is still put in the slot afterwards, because a
             // value whose plug-in could not be loaded is what makes the slot missing rather than
             // empty.
             EXPECT_FALSE(value.LoadPlugin("/nowhere/Echo.vst", 0));
             this->SetSlot(value);
         },
         0, 1, "Plug-In Missing!"},
        {"running VST",
         [this] {
             Audio::VSTHost::CVSTPluginPropertyValue value;
             ASSERT_TRUE(value.LoadPlugin(Tavrel::Testing::TestPluginPath("VSTTestGain").c_str(), 0));
             this->SetSlot(value);
         },
         1, 0, "Test Gain"},
        {"empty again", [this] { this->Empty(); }, 0, 0, "No Plug-in"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The previous case's values must not leak into this one.
        Param("slot_loaded").SetValue(0.5);
        // 0.5 is neither of the values expected below, so a passing check proves that the action
        // wrote the parameter during set() and did not just leave a matching old value.
        Param("slot_error").SetValue(0.5);
        Param("slot_bypass").SetValue(0.5);
        c.set();
        EXPECT_EQ(c.loaded, Value("slot_loaded"));
        EXPECT_EQ(c.error, Value("slot_error"));
        // Bypass is expected to go back to 0 in every row, even where there is no plug-in to
        // bypass.
        EXPECT_EQ(0.0, Value("slot_bypass"));
        EXPECT_EQ(c.shown, Text("slot_name"));
        // The loaded flag and the running plug-in must agree: a missing plug-in leaves
        // GetRunningPlugin() null just as an empty slot does.
        EXPECT_EQ(c.loaded != 0, Action().GetRunningPlugin() != nullptr);
    }
}

TEST_F(LoadAudioPluginLifecycleTest, BypassFollowsTheHostedProcessorBothWays)
{
    ASSERT_TRUE(OpenSlot());
    auto* plugin = new CTestPlugin("Phaser");
    // Set before the slot sees the plug-in, so the 1.0 read below can only come from the action
    // asking the processor while loading. The later writes test the opposite direction.
    plugin->processor.bypassed = true;
    SetSlot(CTestPluginValue(plugin));
    EXPECT_EQ(1.0, Value("slot_bypass"));
    Param("slot_bypass").SetValue(0.0);
    EXPECT_FALSE(plugin->processor.bypassed);
    Param("slot_bypass").SetValue(1.0);
    EXPECT_TRUE(plugin->processor.bypassed);
}

TEST_F(LoadAudioPluginLifecycleTest, TheReleasedPluginGoesWithItsLastReference)
{
    ASSERT_TRUE(OpenSlot());
    // Declared outside the inner block because the plug-in reports its deletion here after the
    // local value has gone.
    bool deleted = false;
    {
        CTestPluginValue value(new CTestPlugin("Phaser", &deleted));
        SetSlot(value);
    }
    EXPECT_FALSE(deleted) << "the property and the action hold it";
    // Emptying the slot has to drop both remaining references; if the action kept its own, the
    // flag would stay false.
    Empty();
    EXPECT_TRUE(deleted);
}

TEST_F(LoadAudioPluginLifecycleTest, UnloadingWithTheEditorOpenForgetsTheWindowInOneGesture)
{
    ASSERT_TRUE(OpenSlot());
    CTestPlugin& plugin = Load("Phaser");
    Param("slot_show_editor").SetValue(1.0);
    ASSERT_NE(nullptr, Window());
    EXPECT_TRUE(Window()->HasSystemObject());
    EXPECT_TRUE(plugin.editor.IsOpen());
    // Gives the window a set position, so that the return to kNotSet below is a real change made
    // by the unload.
    Param("slot_editor_x").SetValue(120.0);
    Param("slot_editor_y").SetValue(80.0);
    EXPECT_EQ(Core::C2DPoint(120, 80), Window()->GetPosition());

    // Created after the parameter went to 1, so it records the change to 0 made by the unload and
    // nothing earlier.
    CGestureWatch show(gesture, Param("slot_show_editor").GetValueChangedEvent());
    // Outermost gestures are counted as a difference because opening the editor and moving it may
    // already have opened some. An increase of exactly 1 means that clearing x, y and the show
    // parameter share one gesture instead of opening one each.
    const int before = gesture.outermost;
    Empty();
    EXPECT_EQ(nullptr, Window());
    EXPECT_EQ(kNotSet, Value("slot_editor_x"));
    EXPECT_EQ(kNotSet, Value("slot_editor_y"));
    EXPECT_EQ(0.0, Value("slot_show_editor"));
    EXPECT_EQ(std::vector<bool>{true}, show.inside);
    EXPECT_EQ(before + 1, gesture.outermost);
    // Each begin has met its end; a depth left above 0 would make the skin look captured from then
    // on.
    EXPECT_EQ(0, gesture.depth);
    EXPECT_EQ(0.0, Value("slot_loaded"));
    EXPECT_EQ(0.0, Value("slot_error"));
    EXPECT_EQ("No Plug-in", Text("slot_name"));
}

TEST_F(LoadAudioPluginLifecycleTest, AnotherPluginOpensItsEditorInTheSameWindow)
{
    ASSERT_TRUE(OpenSlot());
    // The test keeps the first plug-in alive to see its editor close.
    auto* firstPlugin = new CTestPlugin("Phaser");
    CTestPluginValue kept(firstPlugin);
    SetSlot(kept);
    CTestPlugin& first = *firstPlugin;
    Param("slot_show_editor").SetValue(1.0);
    // Stored on purpose: the comparison after the second load shows that the window is reused, not
    // deleted and made again.
    CPluginEditorWindow* window = Window();
    ASSERT_NE(nullptr, window);
    CTestPlugin& second = Load("Flanger");
    EXPECT_EQ(window, Window());
    // Reading the first plug-in here works because the value in `kept` still holds it after the
    // slot has let it go.
    EXPECT_FALSE(first.editor.IsOpen());
    EXPECT_TRUE(second.editor.IsOpen());
    EXPECT_TRUE(window->HasSystemObject());
    EXPECT_STREQ("Slot 1: Flanger", window->GetTitle());

    // A copy that shares the running plug-in changes nothing.
    const int opens = second.editor.opens;
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(Property().GetValue().Clone());
    SetSlot(*copy);
    // Comparing the count catches an editor that was closed and opened again, which IsOpen() alone
    // would not show.
    EXPECT_EQ(opens, second.editor.opens);
    EXPECT_EQ(window, Window());
    EXPECT_EQ(&second, Action().GetRunningPlugin());
}

TEST_F(LoadAudioPluginLifecycleTest, ACustomNameTitlesTheWindowAndClearingItBringsTheProductBack)
{
    ASSERT_TRUE(OpenSlot());
    Load("Phaser");
    Param("slot_show_editor").SetValue(1.0);
    ASSERT_NE(nullptr, Window());
    EXPECT_STREQ("Slot 1: Phaser", Window()->GetTitle());
    // The window stays open during the change, so its title has to follow at once. The slot name
    // shows the custom name alone, while the title keeps the product after a slash.
    String("slot_custom_name").SetValue("Amp Two");
    EXPECT_EQ("Amp Two", Text("slot_name"));
    EXPECT_STREQ("Slot 1: Amp Two / Phaser", Window()->GetTitle());
    String("slot_custom_name").SetValue("");
    EXPECT_EQ("Phaser", Text("slot_name"));
    EXPECT_STREQ("Slot 1: Phaser", Window()->GetTitle());
}

TEST_F(LoadAudioPluginLifecycleTest, TheShowParameterAndTheCloseBoxDriveTheWindow)
{
    ASSERT_TRUE(OpenSlot());
    // Nothing to show while the slot is empty or missing.
    Param("slot_show_editor").SetValue(1.0);
    EXPECT_EQ(nullptr, Window());
    // The show parameter is still 1 here, so this covers a plug-in value arriving in a slot that
    // already asks for its editor.
    SetSlot(CTestPluginValue());
    EXPECT_EQ(nullptr, Window());
    // Back to 0 before loading, otherwise the load would open the window and the next check could
    // not show that a plug-in alone does not.
    Param("slot_show_editor").SetValue(0.0);

    CTestPlugin& plugin = Load("Phaser");
    EXPECT_EQ(nullptr, Window()) << "the show parameter is 0";
    Param("slot_show_editor").SetValue(1.0);
    ASSERT_NE(nullptr, Window());
    Param("slot_show_editor").SetValue(0.0);
    ASSERT_NE(nullptr, Window()) << "closed, not deleted";
    EXPECT_FALSE(Window()->HasSystemObject());
    EXPECT_FALSE(plugin.editor.IsOpen());

    Param("slot_show_editor").SetValue(1.0);
    ASSERT_TRUE(Window()->HasSystemObject());
    // Connected after the window is shown again, so the list holds the change caused by the close
    // box alone.
    CGestureWatch show(gesture, Param("slot_show_editor").GetValueChangedEvent());
    const int before = gesture.outermost;
    // The close box.
    Platform::Send<void>(static_cast<id>(Window()->GetNativeHandle()), "performClose:", static_cast<id>(nullptr));
    // performClose: acts like a click on the close button, so this time the window leads and the
    // parameter follows, again in one gesture. The window object survives and loses only its
    // system object, as when the parameter closes it.
    EXPECT_EQ(0.0, Value("slot_show_editor"));
    EXPECT_EQ(std::vector<bool>{true}, show.inside);
    EXPECT_EQ(before + 1, gesture.outermost);
    ASSERT_NE(nullptr, Window());
    EXPECT_FALSE(Window()->HasSystemObject());
}

TEST_F(LoadAudioPluginLifecycleTest, PositionsMoveTheWindowAndAMovedWindowWritesThem)
{
    ASSERT_TRUE(OpenSlot());
    Load("Phaser");
    Param("slot_show_editor").SetValue(1.0);
    ASSERT_NE(nullptr, Window());
    // Not set: centred, and the parameters stay not set.
    EXPECT_EQ(kNotSet, Value("slot_editor_x"));
    EXPECT_EQ(kNotSet, Value("slot_editor_y"));
    CGestureWatch x(gesture, Param("slot_editor_x").GetValueChangedEvent());

    Param("slot_editor_x").SetValue(300.7);
    Param("slot_editor_y").SetValue(200.0);
    // The window takes whole points: 300.7 becomes 300, cut off and not rounded to 301.
    EXPECT_EQ(Core::C2DPoint(300, 200), Window()->GetPosition());
    // A move caused by the parameters must not come back as a user's move, or the stored 300.7
    // would turn into 300.
    EXPECT_EQ(300.7, Value("slot_editor_x")) << "not written back";

    // Moved by hand.
    Window()->SetPosition(Core::C2DPoint(40, 60));
    EXPECT_EQ(40.0, Value("slot_editor_x"));
    EXPECT_EQ(60.0, Value("slot_editor_y"));
    EXPECT_EQ(Core::C2DPoint(40, 60), Window()->GetPosition());
}

TEST_F(LoadAudioPluginLifecycleTest, WithoutAnEditorTheWindowStaysClosedUnlessAGenericOneIsNamed)
{
    ASSERT_TRUE(OpenSlot());
    Load("Phaser", false);
    Param("slot_show_editor").SetValue(1.0);
    ASSERT_NE(nullptr, Window());
    // The window object is made even though there is no editor to put in it, so the check has to
    // ask for the system object and not for a null pointer.
    EXPECT_FALSE(Window()->HasSystemObject());
    EXPECT_FALSE(Action().HasGenericEditor());

    int generic = 0;
    // The maker returns a new object and the action becomes its owner; the count falling to 0 at
    // the end of the test shows that it deletes it.
    genericEditorMaker = [&generic](Audio::Plugin::IAudioPlugin&, const char* path) -> IGenericEditor* {
        EXPECT_STREQ("generic.xml", path);
        return new CTestGenericEditor(generic);
    };
    std::string text = Tavrel::AppEngine::Testing::ReadText(std::string(TAVREL_UI_FIXTURES) + "/slot.xml");
    // A replacement of length 0 is an insertion, here just before the display_prefix attribute.
    // The fixture must contain that attribute: without it find() returns npos and replace()
    // throws.
    text.replace(text.find("display_prefix="), 0, "generic_editor_skin_path=\"generic.xml\" ");
    ASSERT_TRUE(OpenSlotText(text));
    // The show parameter has to be 0 before the load, otherwise the generic editor would be made
    // at once and the check for 0 could not tell loading from opening.
    Param("slot_show_editor").SetValue(0.0);
    Load("Phaser", false);
    EXPECT_EQ(0, generic) << "made when the editor opens";
    Param("slot_show_editor").SetValue(1.0);
    EXPECT_EQ(1, generic);
    ASSERT_NE(nullptr, Window());
    EXPECT_TRUE(Window()->HasSystemObject());
    // Shown again: the same one.
    Param("slot_show_editor").SetValue(0.0);
    Param("slot_show_editor").SetValue(1.0);
    EXPECT_EQ(1, generic);
    Empty();
    // Also needed for the counter's lifetime: it is a local of this test, and the editor writes to
    // it when destroyed.
    EXPECT_EQ(0, generic);
}

TEST_F(LoadAudioPluginLifecycleTest, HostedGesturesNotifyAtTheFirstChangeAndCommitAtTheEnd)
{
    const struct
    {
        const char* name;
        bool trackUndo;
        // These two columns hold the totals after the first gesture. The totals for the later
        // steps are spelled out at the checks.
        int notifications;
        int commits;
    } cases[] = {{"tracking undo", true, 1, 1}, {"not tracking undo", false, 1, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenSlot());
        // OpenSlot() runs in each round, but the counters belong to the fixture and would carry
        // the first round's totals into the second.
        stateCommand.notifications = 0;
        stateCommand.commits = 0;
        Param("slot_track_undo").SetValue(c.trackUndo ? 1.0 : 0.0);
        auto* plugin = new CTestPlugin("Phaser", nullptr);
        // Both parameters are added before the plug-in reaches the slot, so they are already there
        // when the action starts to listen to it.
        DataModel::ICaptureParam& drive = plugin->processor.params.Add("Drive");
        DataModel::ICaptureParam& tone = plugin->processor.params.Add("Tone");
        SetSlot(CTestPluginValue(plugin));
        // Three changes in one gesture give one notification, not three. With undo off the
        // notification still comes, but the end of the gesture commits nothing.
        Gesture(drive, 3);
        EXPECT_EQ(c.notifications, stateCommand.notifications);
        EXPECT_EQ(c.commits, stateCommand.commits);
        EXPECT_EQ(0, gesture.depth);

        // Two overlapping gestures commit once, after the second ends.
        drive.BeginCapture();
        drive.SetValue(0.9);
        // Tone begins before drive ends, so the number of open captures goes 1, 2, 1, 0. Drive's
        // end leaves one open and must not commit; the step to 0 does.
        tone.BeginCapture();
        drive.EndCapture();
        EXPECT_EQ(c.commits, stateCommand.commits);
        tone.SetValue(0.9);
        tone.EndCapture();
        EXPECT_EQ(c.trackUndo ? 2 : 1, stateCommand.notifications) << "undo off: only the first change notifies";
        EXPECT_EQ(c.trackUndo ? 2 : 0, stateCommand.commits);

        // Automation (no gesture) notifies but never commits.
        drive.SetValue(0.2);
        // With undo on the totals run 1, 2, 3 for notifications and 1, 2, 2 for commits. With undo
        // off they stay at 1 and 0.
        EXPECT_EQ(c.trackUndo ? 3 : 1, stateCommand.notifications);
        EXPECT_EQ(c.trackUndo ? 2 : 0, stateCommand.commits);
    }
}

// A hosted VST plug-in whose own editor moves its parameter from another
// thread: the notification and the commit wait for the model thread.
TEST_F(LoadAudioPluginLifecycleTest, EditsFromAnotherThreadReachTheModelThreadOnce)
{
    Tavrel::Testing::CScratchUserRoot root;
    ASSERT_TRUE(OpenSlot());
    Audio::VSTHost::CVSTPluginPropertyValue value;
    ASSERT_TRUE(value.LoadPlugin(Tavrel::Testing::TestPluginPath("VSTTestGain").c_str(), 0));
    SetSlot(value);
    Tavrel::Testing::ITestPluginProbe* probe = Tavrel::Testing::ProbeOf("VSTTestGain");
    ASSERT_NE(nullptr, probe);
    // The probe returns the effect made last, so the plug-in has to be loaded before this call for
    // the pointer to be the slot's.
    AEffect* effect = probe->GetLastEffect();
    ASSERT_NE(nullptr, effect);

    std::thread editor([probe, effect] {
        probe->CallHost(effect, audioMasterBeginEdit, 0, 0, nullptr, 0.0f);
        for (float v : {0.2f, 0.4f, 0.6f})
            probe->Automate(effect, 0, v);
        probe->CallHost(effect, audioMasterEndEdit, 0, 0, nullptr, 0.0f);
    });
    // After the join all the edits have been made, so the zeros below show that their effects are
    // waiting in the queue, not that the thread was slow.
    editor.join();
    EXPECT_EQ(0, stateCommand.notifications);
    EXPECT_EQ(0, stateCommand.commits);
    Drain();
    // The three values sent between begin and end arrive as one notification and one commit, the
    // same result as for a gesture on the model thread.
    EXPECT_EQ(1, stateCommand.notifications);
    EXPECT_EQ(1, stateCommand.commits);
}

// A notification still queued for the model thread when the action goes
// runs as nothing: the action disconnected, or deleted (a second action on
// the skin's objects, which the test deletes while the skin's queue lives).
TEST_F(LoadAudioPluginLifecycleTest, ANotificationQueuedWhenTheActionGoesRunsAsNothing)
{
    ASSERT_TRUE(OpenSlot());
    auto* plugin = new CTestPlugin("Phaser");
    DataModel::ICaptureParam& drive = plugin->processor.params.Add("Drive");
    SetSlot(CTestPluginValue(plugin));
    CSkinModelAccess access(Model());
    const struct
    {
        const char* name;
        bool deleted;
    } cases[] = {{"disconnected", false}, {"deleted", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Runs what the previous round left queued, so that nothing from it can reach this round's
        // action.
        Drain();
        // The fixture's own action listens to the same plug-in and counts into the fixture's
        // command. Separate objects keep the second action's count apart. They are declared before
        // the action because it is given pointers to them and locals are destroyed in reverse
        // order.
        CStateGesture ownGesture;
        CStateCommand ownCommand(ownGesture);
        CLoadAudioPluginActionFactory factory(&ownGesture, &ownCommand, nullptr);
        Containers::CNamedAttributes attributes;
        attributes.SetValue("plugin_property_id", "dsp.input_property0");
        std::unique_ptr<AppEngine::ICustomAction> action(factory.CreateAction(attributes));
        ASSERT_TRUE(action->Connect(access));
        // The gesture comes from another thread so that its notification is queued; made on this
        // thread, it would not have to wait and there would be nothing to outlive the action.
        std::thread editor([&drive] { Gesture(drive, 1); });
        editor.join();
        // Done in both rounds while the notification is still queued. The second round also
        // deletes the action, so the queued call must cope with an object that no longer exists.
        action->Disconnect();
        if (c.deleted)
            action.reset();
        Drain();
        EXPECT_EQ(0, ownCommand.notifications);
        EXPECT_EQ(0, ownCommand.commits);
    }
}
