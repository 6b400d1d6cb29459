// The control-setup command of one plug-in control on a real core: its
// pop-up menu, MIDI learn started and stopped by the same item, unlearn,
// automation for outputs only, the control's setup dialog made once and
// reopened, and the use-defaults flag of the control's direction cleared
// inside the skin's edit gesture.

#include "editor/MIDIAutomSetupCommand.h"

#include "editor/ControlSetupDialog.h"
#include "editor/tests/support/PresetCommandsRig.h"
#include "gui/macos/tests/support/TestWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Tavrel {
namespace EditorTests {
namespace {

using Audio::Plugin::CAudioPluginSkinGUI;
using Audio::Plugin::IMIDICCSetting;
using Titles = std::vector<std::string>;

const Titles kMenu{"MIDI Learn", "MIDI Unlearn", "Enable Automation", "Control Settings...",
                   "All Controls Settings..."};

struct CCounter : Core::ICommand
{
    int count = 0;
    void Execute() override { ++count; }
};

class MIDIAutomSetupCommandTest : public CPresetCommandsTest
{
protected:
    void SetUp() override
    {
        CPresetCommandsTest::SetUp();
        Audio::Plugin::Testing::CTestFilterShape shape;
        shape.params = 2;
        shape.outputParams = 1;
        Build(shape);
    }
    void TearDown() override
    {
        commands.clear();
        CPresetCommandsTest::TearDown();
    }

    Audio::Plugin::CMIDIController& Controller() { return Core().GetMIDIController(); }
    IMIDICCSetting& Setting(bool output)
    {
        return output ? Controller().GetOutputCCSettings().GetItem(0) : Controller().GetInputCCSettings().GetItem(1);
    }
    Core::TIValue<bool>& UseDefaults(bool output)
    {
        const Audio::Plugin::IPluginGUIConnections& table = Core().GetConnections();
        return output ? *table.GetMIDIOutputDefault() : *table.GetMIDIInputDefault();
    }

    // A command for input parameter 1 ("P0") or output 0, connected the way
    // the editor's builder connects it.
    CAudioPluginSkinGUI::CMIDIAutomSetupCommand& Make(bool output)
    {
        const DataModel::Objects::IConstParamInfo& info =
            output ? Core().GetOutputParamInfos().GetItem(0) : Core().GetInputParamInfos().GetItem(1);
        IMIDICCSetting& setting = Setting(output);
        setting.GetChangedEvent().Connect(&stateCommand);
        UseDefaults(output).GetValueChangedEvent().Connect(&stateCommand);
        commands.emplace_back(new CAudioPluginSkinGUI::CMIDIAutomSetupCommand(
            Owner(), setting, Controller().GetLastCCMessage(), info, gesture, &UseDefaults(output), output,
            &stateCommand, &allSettings));
        return *commands.back();
    }

    // The command run with that item chosen in its menu (-1: dismissed).
    void Choose(CAudioPluginSkinGUI::CMIDIAutomSetupCommand& command, int item)
    {
        if (item < 0)
            menus.Dismiss();
        else
            menus.Choose({item});
        command.Execute();
    }

    // A control change arriving from MIDI.
    void Receive(int channel, int number, int value)
    {
        Audio::Plugin::CMIDICCMessage message;
        message.StoreQuietly(channel, number, value);
        Controller().GetLastCCMessage().Set(message, false);
    }

    CCountingGesture gesture;
    CCounter stateCommand;
    CCounter allSettings;
    std::vector<std::unique_ptr<CAudioPluginSkinGUI::CMIDIAutomSetupCommand>> commands;
};

TEST_F(MIDIAutomSetupCommandTest, MIDILearnChosenTwiceStartsThenStopsLearningAndTheMenuTicksItWhileLearning)
{
    CAudioPluginSkinGUI::CMIDIAutomSetupCommand& command = Make(false);
    IMIDICCSetting& setting = Setting(false);
    ASSERT_TRUE(UseDefaults(false).GetValue());
    ASSERT_FALSE(setting.IsMIDIEnabled());

    Choose(command, 0);
    EXPECT_TRUE(command.IsLearning());
    EXPECT_TRUE(setting.IsMIDIEnabled());
    EXPECT_FALSE(UseDefaults(false).GetValue()) << "a learned controller is the preset's own";
    Receive(3, 21, 64);
    Receive(5, 74, 10);
    EXPECT_EQ(setting.GetChannel(), 5);
    EXPECT_EQ(setting.GetNumber(), 74);

    Choose(command, 0);
    EXPECT_FALSE(command.IsLearning());
    Receive(7, 9, 1);
    EXPECT_EQ(setting.GetChannel(), 5) << "stopped: the setting keeps what it learned";
    EXPECT_EQ(setting.GetNumber(), 74);
    EXPECT_TRUE(setting.IsMIDIEnabled());

    ASSERT_EQ(menus.GetShown().size(), 2u);
    EXPECT_EQ(menus.GetShown()[0], kMenu);
    std::vector<int> ticked;
    if (setting.IsAutomationEnabled())
        ticked.push_back(2);
    EXPECT_EQ(menus.GetChecked()[0], ticked);
    ticked.insert(ticked.begin(), 0);
    EXPECT_EQ(menus.GetChecked()[1], ticked) << "ticked while learning";
}

TEST_F(MIDIAutomSetupCommandTest, UnlearnStopsLearningAndSwitchesMIDIOff)
{
    CAudioPluginSkinGUI::CMIDIAutomSetupCommand& command = Make(false);
    Choose(command, 0);
    ASSERT_TRUE(command.IsLearning());
    Choose(command, 1);
    EXPECT_FALSE(command.IsLearning());
    EXPECT_FALSE(Setting(false).IsMIDIEnabled());
    Receive(2, 30, 5);
    EXPECT_NE(Setting(false).GetNumber(), 30);
}

// Automation is chosen for an output only; the input's item is greyed out
// and choosing it changes nothing.
TEST_F(MIDIAutomSetupCommandTest, EnableAutomationTogglesAnOutputAndIsGreyedOutForAnInput)
{
    struct Case
    {
        bool output;
        bool toggles;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}})
    {
        SCOPED_TRACE(c.output ? "output" : "input");
        CAudioPluginSkinGUI::CMIDIAutomSetupCommand& command = Make(c.output);
        IMIDICCSetting& setting = Setting(c.output);
        UseDefaults(c.output).SetValue(true);
        const bool before = setting.IsAutomationEnabled();
        Choose(command, 2);
        EXPECT_EQ(setting.IsAutomationEnabled(), c.toggles ? !before : before);
        EXPECT_EQ(UseDefaults(c.output).GetValue(), !c.toggles);
        if (!c.toggles)
            continue;
        Choose(command, 2);
        EXPECT_EQ(setting.IsAutomationEnabled(), before);
        Choose(command, -1);
        const std::vector<int> ticked = before ? std::vector<int>{2} : std::vector<int>{};
        EXPECT_EQ(menus.GetChecked().back(), ticked);
    }
}

// Whatever is chosen, or nothing, the command's run is one gesture of the
// skin; a learned controller, an automation switch and the dialog's edits
// each end up in one undo snapshot that way.
TEST_F(MIDIAutomSetupCommandTest, EveryRunIsOneEditGestureOfTheSkin)
{
    CAudioPluginSkinGUI::CMIDIAutomSetupCommand& command = Make(true);
    int runs = 0;
    for (int item : {-1, 0, 0, 1, 2, 4})
    {
        Choose(command, item);
        ++runs;
        EXPECT_EQ(gesture.begins, runs);
        EXPECT_EQ(gesture.ends, runs);
        EXPECT_EQ(gesture.depth, 0);
    }
    EXPECT_EQ(allSettings.count, 1);
}

TEST_F(MIDIAutomSetupCommandTest, ControlSettingsOpensOneDialogPerControlAndReopensTheSameOne)
{
    CAudioPluginSkinGUI::CMIDIAutomSetupCommand& command = Make(true);
    EXPECT_EQ(command.GetDialog(), nullptr);
    Choose(command, 3);
    Audio::Plugin::CGUIControlSetupDialog* dialog = command.GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsOpen());
    EXPECT_TRUE(dialog->IsOutput());
    EXPECT_EQ(&dialog->GetSetting(), &Setting(true));

    dialog->Close();
    Platform::Testing::Advance(1);
    Choose(command, 3);
    EXPECT_EQ(command.GetDialog(), dialog);
    EXPECT_TRUE(dialog->IsOpen());
}

// An edit in the dialog (a click on its MIDI switch): the direction stops
// following the global defaults, inside the skin's gesture, and the edit
// stays one gesture of the skin.
TEST_F(MIDIAutomSetupCommandTest, ADialogEditClearsTheUseDefaultsFlagInsideTheSkinsGesture)
{
    CAudioPluginSkinGUI::CMIDIAutomSetupCommand& command = Make(false);
    Choose(command, 3);
    Audio::Plugin::CGUIControlSetupDialog* dialog = command.GetDialog();
    ASSERT_TRUE(dialog != nullptr && dialog->IsOpen());
    NSWindow* native = GUI::OSX::AsWindow(dialog->GetNativeHandle());
    Platform::Testing::DisplayWindow(native);
    ASSERT_FALSE(dialog->GetNativeControls().empty());
    UseDefaults(false).SetValue(true);
    Setting(false).SetMIDIEnabled(false);

    struct CWatch : Core::ICommand
    {
        CCountingGesture* gesture;
        bool captured = false;
        void Execute() override { captured = gesture->IsCaptured(); }
    } watch;
    watch.gesture = &gesture;
    UseDefaults(false).GetValueChangedEvent().Connect(&watch);
    GUI::Testing::CCounted gestures(gesture.GetBeginCaptureEvent());
    // The input's first control is its MIDI switch.
    const GUI::IWidget& midiSwitch = *dialog->GetNativeControls()[0];
    const Core::C2DPoint content = dialog->GetContent()->GetScreenPosition();
    const Core::C2DPoint at = midiSwitch.GetScreenPosition();
    Platform::Testing::CEventInjector(native).Click(at.x - content.x + midiSwitch.GetSize().width / 2,
                                                    at.y - content.y + midiSwitch.GetSize().height / 2);
    UseDefaults(false).GetValueChangedEvent().DisconnectAll(&watch);

    EXPECT_TRUE(Setting(false).IsMIDIEnabled());
    EXPECT_FALSE(UseDefaults(false).GetValue());
    EXPECT_TRUE(watch.captured);
    EXPECT_EQ(gestures.Count(), 1);
    EXPECT_EQ(gesture.depth, 0);
}

// Deleting a command stops learning and leaves the core's events without
// its connections, while another control's command keeps its own.
TEST_F(MIDIAutomSetupCommandTest, DeletionLeavesTheCoreWithoutItsConnectionsAndStopsLearning)
{
    CAudioPluginSkinGUI::CMIDIAutomSetupCommand& first = Make(false);
    Make(false);
    Choose(first, 0);
    ASSERT_TRUE(first.IsLearning());
    commands.erase(commands.begin());

    stateCommand.count = 0;
    Receive(9, 99, 1);
    EXPECT_NE(Setting(false).GetNumber(), 99) << "no learner outlives its command";
    UseDefaults(false).SetValue(!UseDefaults(false).GetValue());
    EXPECT_EQ(stateCommand.count, 1) << "the remaining command's flag connection";
    Setting(false).SetCurve(Setting(false).GetCurve() == 0 ? 1 : 0);
    EXPECT_EQ(stateCommand.count, 2) << "the remaining command's setting connection";

    commands.clear();
    UseDefaults(false).SetValue(!UseDefaults(false).GetValue());
    Setting(false).SetCurve(Setting(false).GetCurve() == 0 ? 1 : 0);
    EXPECT_EQ(stateCommand.count, 2);
}

} // namespace
} // namespace EditorTests
} // namespace Tavrel
