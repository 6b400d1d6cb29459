// The editor's two settings dialogs on a real core, answered as the user
// answers them: the controls of each form, the refresh rate typed in, the
// tabs there are and the tab each form reopens on, and what "Ok", "Cancel"
// and Escape do to the core, the global settings and the undo history.

#include "editor/AudioPluginSkinGUI.h"

#include "audio/plugin/DefaultSettings.h"
#include "audio/plugin/MIDIController.h"
#include "editor/PluginSettingsDialog.h"
#include "editor/tests/support/PresetCommandsRig.h"
#include "editor/tests/support/SettingsPaneRig.h"
#include "gui/NativeFacade.h"
#include "platform/appkit/ScrollAndTabViews.h"
#include "serialization/MemoryDataObject.h"
#include "serialization/UndoHistory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace Tavrel {
namespace EditorTests {
namespace {

using Audio::Plugin::CAudioPluginSkinGUI;
using Audio::Plugin::CPluginSettingsDialog;
using Platform::Testing::CEventInjector;
// A script plays the user. It gets the dialog for its controls and the native window for mouse and
// key events, and it runs while the dialog is open.
typedef std::function<void(CPluginSettingsDialog&, NSWindow*)> CScript;

// Counts the notifications of an event through a member function. It refers to the event, so it
// must end before the object that owns the event.
class CCounter
{
public:
    explicit CCounter(Core::IEventProvider& event) : m_event(event), m_command(this, &CCounter::Add)
    {
        m_event.Connect(m_command);
    }
    ~CCounter() { m_event.DisconnectAll(&m_command); }
    // The event is connected to this object's own command, so a copy would hold a command that was
    // never connected and would disconnect the wrong one.
    CCounter(const CCounter&) = delete;
    CCounter& operator=(const CCounter&) = delete;

    int count = 0;

private:
    void Add() { ++count; }

    Core::IEventProvider& m_event;
    Core::TCommand<CCounter> m_command;
};

// A test calls Make, then Answer, then the editor method that opens a dialog. That method returns
// once the dialog is closed, so checks placed after it see the final state of the core.
class SettingsDialogsTest : public CPresetCommandsTest
{
protected:
    // The editor was given a pointer to the core's connections, so it goes first and the base
    // class, which supplies the core, goes last.
    void TearDown() override
    {
        editor.reset();
        Platform::Testing::Advance(1);
        CPresetCommandsTest::TearDown();
    }

    // Builds the core and an editor connected to it; the accessors below need both steps done. The
    // number of output parameters decides the tabs: 1 gives three, 0 leaves out "Control Output".
    void Make(int outputParams)
    {
        Audio::Plugin::Testing::CTestFilterShape shape;
        shape.params = 3;
        shape.outputParams = outputParams;
        Build(shape);
        editor = std::make_unique<CAudioPluginSkinGUI>();
        editor->SetConnections(&Core().GetConnections());
    }

    // The next dialog run: the script, then Escape when it left the dialog
    // open (a failed assertion must not leave the run waiting).
    void Answer(CScript script)
    {
        // The script is captured by value because it runs after Answer has returned. What a script
        // itself captures by reference must live until the dialog closes, which the locals of a
        // test do.
        modals.Run([script](NSWindow* window) {
            auto* dialog = dynamic_cast<CPluginSettingsDialog*>(GUI::GetWindowFromNativeWindow(window));
            // A failed assertion in a lambda returns from that lambda and not from the test.
            ASSERT_NE(dialog, nullptr);
            script(*dialog, window);
            // Once a script has pressed a closing button the native window is gone, and the key
            // must not be sent.
            if (dialog->HasSystemObject())
                CEventInjector(window).Key(0x1B);
        });
    }

    static void Click(CPluginSettingsDialog& dialog, NSWindow* window, const GUI::IWidget& widget)
    {
        // The click is worked out relative to the dialog's content, so the content goes along with
        // the widget.
        ClickWidget(window, *dialog.GetContent(), widget);
    }
    static void Type(CPluginSettingsDialog& dialog, NSWindow* window, const GUI::IWidget& field,
                     const std::u16string& text)
    {
        TypeIntoField(window, *dialog.GetContent(), field, text);
    }
    // Clicks the tab as the user does.
    static void ClickTab(CPluginSettingsDialog& dialog, NSWindow* window, int index)
    {
        // The tab's rectangle is relative to the tab view, while the event needs a point in the
        // dialog's content. With the content at screen x 100, the view at 110 and the tab at 80,
        // the click lands at 110 - 100 + 80 + 10 = 100. The added 10 moves it off the tab's corner
        // to its inside.
        GUI::Widgets::CTabWidget& tabs = dialog.GetTabs();
        const NSRect tab = Platform::ObjectCast<NSTabView>(tabs.GetNativeHandle())->GetTabRect(index);
        const Core::C2DPoint origin = dialog.GetContent()->GetScreenPosition();
        const Core::C2DPoint at = tabs.GetScreenPosition();
        CEventInjector(window).Click(at.x - origin.x + static_cast<int>(tab.origin.x) + 10,
                                     at.y - origin.y + static_cast<int>(tab.origin.y) + 10);
    }
    static void Ok(CPluginSettingsDialog& dialog, NSWindow* window) { Click(dialog, window, dialog.GetOkButton()); }

    Audio::Plugin::IAudioPluginDefaultSettings& Defaults() { return *Core().GetConnections().GetDefaultSettings(); }
    Audio::Plugin::IMIDIController& MIDI() { return *Core().GetConnections().GetMIDIController(); }
    std::string ProductName() { return Core().GetConnections().GetProductInfo()->GetName(); }

    std::unique_ptr<CAudioPluginSkinGUI> editor;
};

// A null pointer stands for a control the form does not have. The preset form offers the two boxes
// that hand over to global settings; the global form has the refresh rate instead.
TEST_F(SettingsDialogsTest, EachFormShowsTheControlsOfWhatItEdits)
{
    const struct
    {
        const char* name;
        bool global;
        // The title is appended to the product name, hence the leading space.
        const char* title;
        bool globalSkinBox;
        bool rateBox;
        bool useGlobalSetting;
    } cases[] = {
        {"current preset", false, " Current Preset Settings", true, false, true},
        {"global", true, " Global Settings", false, true, false},
    };
    Make(1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The checks live inside the script, so without this count the test would also pass if no
        // dialog had opened.
        int runs = 0;
        Answer([&](CPluginSettingsDialog& dialog, NSWindow*) {
            ++runs;
            EXPECT_EQ(std::string(dialog.GetTitle()), ProductName() + c.title);
            EXPECT_EQ(dialog.GetGeneralPane().GetGlobalSkinCheckBox() != nullptr, c.globalSkinBox);
            EXPECT_EQ(dialog.GetGeneralPane().GetRefreshRateBox() != nullptr, c.rateBox);
            EXPECT_EQ(dialog.GetInputPane().GetUseGlobalCheckBox() != nullptr, c.useGlobalSetting);
            EXPECT_EQ(dialog.GetTabCount(), 3);
            // This holds for the second row too, because each form has its own remembered tab. The
            // script leaves the dialog open, and Answer closes it with Escape.
            EXPECT_EQ(dialog.GetTabs().GetSelectedTab(), 0) << "a first run shows the first tab";
        });
        if (c.global)
            editor->OpenGlobalSettings();
        else
            editor->OpenPresetSettings();
        EXPECT_EQ(runs, 1);
    }
}

// A rate outside 1 to 500 is moved to the nearest end: 1000 becomes 500 and 0 becomes 1. Text that
// is no number leaves the 50 that was there, even though "Ok" is pressed.
TEST_F(SettingsDialogsTest, ATypedRefreshRateIsClampedAndAWrongOneLeavesTheRate)
{
    const struct
    {
        const char* name;
        double before;
        const char* shown;
        std::u16string typed;
        double stored;
    } cases[] = {
        {"above the range", 50.0, "50", u"1000", 500.0},
        {"zero", 50.0, "50", u"0", 1.0},
        {"letters", 50.0, "50", u"abc", 50.0},
        {"a fraction is shown whole", 20.4, "20", u"30", 30.0},
    };
    Make(0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The rate is set before the dialog opens, since the box is checked for what it shows at
        // the start: 20.4 appears as "20".
        Defaults().SetOutputRefreshRate(c.before);
        Answer([&](CPluginSettingsDialog& dialog, NSWindow* window) {
            DataModel::GUIWidgets::CGUISysParamTextEditBox* rate = dialog.GetGeneralPane().GetRefreshRateBox();
            ASSERT_NE(rate, nullptr);
            EXPECT_EQ(FieldText(*rate), c.shown);
            Type(dialog, window, *rate, c.typed);
            Ok(dialog, window);
        });
        editor->OpenGlobalSettings();
        EXPECT_DOUBLE_EQ(Defaults().GetOutputRefreshRate(), c.stored);
    }
}

// Index 2 is the output tab of an effect that has outputs. Here the indices end at 1, so the
// request is ignored and the first tab stays selected.
TEST_F(SettingsDialogsTest, AnEffectWithoutOutputsHasNoControlOutputTabAndIgnoresItsSelection)
{
    Make(0);
    int runs = 0;
    Answer([&](CPluginSettingsDialog& dialog, NSWindow*) {
        ++runs;
        EXPECT_EQ(dialog.GetTabCount(), 2) << "\"General\" and \"Control Input\"";
        // The native view is asked as well, so the widget's own count cannot disagree with what is
        // on the screen.
        EXPECT_EQ(Platform::ObjectCast<NSTabView>(dialog.GetTabs().GetNativeHandle())->NumberOfTabViewItems(), 2);
        EXPECT_EQ(dialog.GetTabs().GetSelectedTab(), 0);
    });
    editor->ShowPresetSettings(2);
    EXPECT_EQ(runs, 1);
}

// Each row types 7 over a stored 3 and closes the dialog in its own way. "Ok" writes the copy
// back; "Cancel" and Escape drop it.
TEST_F(SettingsDialogsTest, OnlyOkAppliesTheEditedCopiesToTheCore)
{
    enum class EClose
    {
        kOk,
        kCancel,
        kEscape
    };
    const struct
    {
        const char* name;
        EClose close;
        int channel;
    } cases[] = {
        {"Ok", EClose::kOk, 7},
        {"Cancel", EClose::kCancel, 3},
        {"Escape", EClose::kEscape, 3},
    };
    Make(1);
    // Takes the preset off the global defaults, so that it edits input settings of its own.
    Core().GetConnections().GetMIDIInputDefault()->SetValue(false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Restores the start value, because the "Ok" row leaves 7 behind and the later rows would
        // then fail.
        MIDI().GetInputCCSettings().GetItem(1).SetChannel(3);
        Answer([&](CPluginSettingsDialog& dialog, NSWindow* window) {
            // The input pane is on the second tab, so it is brought to the front before its field
            // is typed into.
            ClickTab(dialog, window, 1);
            ASSERT_EQ(dialog.GetTabs().GetSelectedTab(), 1);
            const auto& rows = dialog.GetInputPane().GetRows();
            ASSERT_GT(rows.size(), 2u);
            // Rows run one ahead of the settings: the field in row 2 edits item 1, as the checks
            // on that item show. The assertion above keeps the index in range.
            Type(dialog, window, *rows[2].channel, u"7");
            EXPECT_EQ(MIDI().GetInputCCSettings().GetItem(1).GetChannel(), 3) << "the dialog edits a copy";
            switch (c.close)
            {
            case EClose::kOk:
                Ok(dialog, window);
                break;
            case EClose::kCancel:
                Click(dialog, window, dialog.GetCancelButton());
                break;
            case EClose::kEscape:
                CEventInjector(window).Key(0x1B);
                break;
            }
        });
        editor->OpenPresetSettings();
        EXPECT_EQ(MIDI().GetInputCCSettings().GetItem(1).GetChannel(), c.channel);
    }
}

// The tab is remembered per form and even after "Cancel", which drops the edits but not the tab.
TEST_F(SettingsDialogsTest, EachFormReopensOnItsOwnLastTab)
{
    Make(1);
    std::vector<int> opened;
    auto record = [&](int leaveOn) {
        // The index to leave on is captured by value, because the script runs after record has
        // returned. A negative index leaves the tab as it was found.
        Answer([&opened, leaveOn](CPluginSettingsDialog& dialog, NSWindow* window) {
            opened.push_back(dialog.GetTabs().GetSelectedTab());
            if (leaveOn >= 0)
                ClickTab(dialog, window, leaveOn);
            Click(dialog, window, dialog.GetCancelButton());
        });
    };
    record(2);
    editor->OpenPresetSettings();
    record(1);
    editor->OpenGlobalSettings();
    record(-1);
    editor->OpenPresetSettings();
    record(-1);
    editor->OpenGlobalSettings();
    record(-1);
    editor->ShowPresetSettings(1);
    // The preset form opens on 0 and is left on 2, then the global form opens on 0 and is left on
    // 1. Each comes back on its own tab, 2 and 1. In the last run the explicit request for tab 1
    // wins over the remembered 2.
    EXPECT_EQ(opened, (std::vector<int>{0, 0, 2, 1, 1}));
}

// "Cancel" comes first, while the counters are 0 and the flag is clear. After "Ok" neither could
// show that "Cancel" does nothing.
TEST_F(SettingsDialogsTest, OkWithoutAChangeStillRecordsAnUndoStepAndFlagsThePreset)
{
    Make(0);
    Serialization::IHistoryManager* history = Core().GetConnections().GetHistoryManager();
    ASSERT_NE(history, nullptr);
    // Both counters are locals of the test body, so they disconnect before TearDown destroys the
    // editor.
    CCounter saved(history->GetStateSavedEvent());
    CCounter stateChanged(editor->GetStateChangedEvent());
    EXPECT_FALSE(editor->IsChangedSincePresetLoaded());

    Answer([](CPluginSettingsDialog& dialog, NSWindow* window) { Click(dialog, window, dialog.GetCancelButton()); });
    editor->OpenPresetSettings();
    EXPECT_EQ(saved.count, 0) << "Cancel leaves everything as it was";
    EXPECT_FALSE(editor->IsChangedSincePresetLoaded());

    Answer([](CPluginSettingsDialog& dialog, NSWindow* window) { Ok(dialog, window); });
    editor->OpenPresetSettings();
    // No control was touched, so the undo step, the state change and the flag all come from
    // pressing "Ok", not from a comparison of old and new settings.
    EXPECT_EQ(saved.count, 1);
    EXPECT_EQ(stateChanged.count, 1);
    EXPECT_TRUE(editor->IsChangedSincePresetLoaded());
}

// The preset is first made to differ from the defaults. After the box is ticked and "Ok" pressed,
// both the switch and the number itself must be back at the global values.
TEST_F(SettingsDialogsTest, ThePresetFormCanHandTheSettingsBackToTheGlobalDefaults)
{
    Make(0);
    Core().GetConnections().GetMIDIInputDefault()->SetValue(false);
    // The collection is given the same number of items as the core's and is then filled from the
    // global defaults for comparison.
    Audio::Plugin::CInputMIDICCSettings defaults(MIDI().GetInputCCSettings().GetCount());
    Defaults().GetInputCCSettings(defaults);
    // One above the default is enough to make the final equality mean something, whatever the
    // default number is.
    MIDI().GetInputCCSettings().GetItem(0).SetNumber(defaults.GetItem(0).GetNumber() + 1);
    Answer([](CPluginSettingsDialog& dialog, NSWindow* window) {
        ClickTab(dialog, window, 1);
        DataModel::GUIWidgets::CGUISysParamCheckBox* useGlobal = dialog.GetInputPane().GetUseGlobalCheckBox();
        ASSERT_NE(useGlobal, nullptr);
        EXPECT_FALSE(useGlobal->IsChecked());
        Click(dialog, window, *useGlobal);
        Ok(dialog, window);
    });
    editor->OpenPresetSettings();
    EXPECT_TRUE(Core().GetConnections().GetMIDIInputDefault()->GetValue());
    EXPECT_EQ(MIDI().GetInputCCSettings().GetItem(0).GetNumber(), defaults.GetItem(0).GetNumber());
}

// The dialog is built by hand from empty parameter lists and null pointers, without an editor or a
// built core. What it saves and restores is tested alone.
TEST_F(SettingsDialogsTest, TheKeptStateIsTheTabAndAMissingTabLeavesTheFirstOne)
{
    Audio::Plugin::CMIDICCMessage message;
    DataModel::CCaptureText path("skin.xml");
    Audio::Plugin::CMIDICCSettings inputs(2);
    Audio::Plugin::CMIDICCSettings outputs(0);
    struct CNoParams : Audio::Plugin::IConstPluginParams
    {
        int GetCount() const override { return 0; }
        // With a count of 0 there is no valid index, so a call ends the test program at once
        // instead of returning an invalid reference.
        const Audio::Plugin::IConstPluginParam& GetItem(int) const override { std::abort(); }
    } none;
    CPluginSettingsDialog dialog(message, path, none, inputs, none, outputs, nullptr, nullptr, nullptr, nullptr);
    // The native window has to exist before the tabs can be counted and selected.
    ASSERT_TRUE(dialog.CreateNative(nullptr));
    ASSERT_EQ(dialog.GetTabCount(), 2) << "no output settings, no \"Control Output\"";

    const struct
    {
        const char* name;
        bool writeVersion;
        bool writeTab;
        int tab;
        // Both entries must be present for the read to succeed, and a failed read leaves the
        // selection alone: the row without a version ignores its tab 1. A tab that does not exist
        // is no failure, so that row returns true and stays on 0.
        bool read;
        int selected;
    } cases[] = {
        {"the second tab", true, true, 1, true, 1},
        {"a tab there is not", true, true, 2, true, 0},
        {"no version", false, true, 1, false, 0},
        {"no tab", true, false, 1, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts each row on the first tab, because the first row leaves the second one selected.
        dialog.SelectTab(0);
        Serialization::CMemDataObject state;
        if (c.writeVersion)
            state.WriteInt32("v", 5);
        if (c.writeTab)
            state.WriteInt32("tab", c.tab);
        EXPECT_EQ(dialog.DeSerialize(state), c.read);
        EXPECT_EQ(dialog.GetTabs().GetSelectedTab(), c.selected);
    }
    dialog.SelectTab(1);
    Serialization::CMemDataObject written;
    EXPECT_TRUE(dialog.Serialize(written));
    // Neither number is expected to be -1, so a read that stored nothing would show up.
    std::int32_t version = -1;
    std::int32_t tab = -1;
    EXPECT_TRUE(written.ReadInt32("v", version));
    EXPECT_TRUE(written.ReadInt32("tab", tab));
    // The dialog writes version 0, while the rows above were read with version 5: the entry has to
    // be there, but a higher number is accepted.
    EXPECT_EQ(version, 0);
    EXPECT_EQ(tab, 1);
}

// The box, the path and the button are checked within one run, before any "Ok", since they must
// react as soon as the box is clicked.
TEST_F(SettingsDialogsTest, ThePathAndBrowseFollowTheGlobalSkinBoxAtOnce)
{
    Make(0);
    // No file is written here. The test compares the path as text and cancels the dialog, so this
    // skin is not applied to the editor.
    const std::string chosen = std::string(config->GetFilePaths().GetUserSkinsPath()) + "green.xml";
    const struct
    {
        const char* name;
        bool cancel;
        // Used by the first row alone; the cancelled row compares with the text read before the
        // panel opened.
        std::string expected;
    } cases[] = {
        {"a chosen skin becomes the path", false, chosen},
        {"a cancelled choice changes nothing", true, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The answer of the file panel is set in advance, because the panel is opened and answered
        // within the click on the button.
        panels.cancel = c.cancel;
        panels.answer = chosen;
        Answer([&](CPluginSettingsDialog& dialog, NSWindow* window) {
            Audio::Plugin::CGeneralSettingsPane& pane = dialog.GetGeneralPane();
            ASSERT_NE(pane.GetGlobalSkinCheckBox(), nullptr);
            EXPECT_TRUE(pane.GetGlobalSkinCheckBox()->IsChecked()) << "the editor uses the global skin";
            EXPECT_FALSE(pane.GetPathBox().IsEnabled());
            EXPECT_FALSE(pane.GetBrowseButton().IsEnabled());
            Click(dialog, window, *pane.GetGlobalSkinCheckBox());
            EXPECT_TRUE(pane.GetPathBox().IsEnabled());
            EXPECT_TRUE(pane.GetBrowseButton().IsEnabled());
            const std::string before = pane.GetPathBox().GetTextObject()->GetValue();
            // The count runs on across rows, so the check is for one more than before and not for
            // a fixed number.
            const int runs = panels.runs;
            Click(dialog, window, pane.GetBrowseButton());
            EXPECT_EQ(panels.runs, runs + 1);
            EXPECT_TRUE(panels.open);
            EXPECT_EQ(pane.GetPathBox().GetTextObject()->GetValue(), c.cancel ? before : c.expected);
            // The text object and the visible field are compared separately, so a path that was
            // stored but not redrawn would fail.
            EXPECT_EQ(FieldText(pane.GetPathBox()), c.cancel ? before : c.expected);
            // Cancelling also leaves the editor on the global skin, so the second row finds the
            // box ticked again.
            Click(dialog, window, dialog.GetCancelButton());
        });
        editor->OpenPresetSettings();
        EXPECT_TRUE(editor->IsUsingDefaultSkin()) << "cancelled";
    }
}

// The editor starts on a skin of its own and is open while the dialog runs, so the change has to
// reach a live editor and not just its stored settings.
TEST_F(SettingsDialogsTest, TickingUseGlobalSkinAndOkLoadsTheGlobalSkinInAnOpenEditor)
{
    Make(0);
    const char* const skin = "<SKIN><ROW width=\"120\" height=\"60\"/></SKIN>";
    const std::string factory = config->GetFilePaths().GetDefaultSkinFilePath();
    const std::string own = std::string(config->GetFilePaths().GetUserSkinsPath()) + "own.xml";
    // The editor loads both skins, the own one on opening and the global one after "Ok", so both
    // files must exist first.
    for (const std::string& path : {factory, own})
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the editor reads it.
        std::ofstream(path) << skin;
    }
    editor->GetSkinWidget().SetShowLoadingReport(false);
    editor->SetUseDefaultSkin(false);
    editor->SetSkinFile(own.c_str());
    ASSERT_TRUE(editor->Open(Owner().GetNativeHandle()));
    // Confirms the start: without it, the final check could pass because the global skin had been
    // showing all along.
    ASSERT_EQ(editor->GetSkinFile(), own);
    Answer([](CPluginSettingsDialog& dialog, NSWindow* window) {
        DataModel::GUIWidgets::CGUISysParamCheckBox* box = dialog.GetGeneralPane().GetGlobalSkinCheckBox();
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->IsChecked());
        EXPECT_TRUE(dialog.GetGeneralPane().GetPathBox().IsEnabled());
        Click(dialog, window, *box);
        Ok(dialog, window);
    });
    editor->OpenPresetSettings();
    EXPECT_TRUE(editor->IsUsingDefaultSkin());
    char* global = nullptr;
    // The call hands over an array that the caller must free with delete[]. The copy into a string
    // above it is made before that.
    Defaults().GetSkinFile(&global);
    EXPECT_EQ(editor->GetSkinFile(), std::string(global));
    delete[] global;
    editor->Close();
}

// The new path is saved to the global settings in both rows. What differs is the open editor: the
// one on the global skin switches to it, the one with its own skin keeps that.
TEST_F(SettingsDialogsTest, ANewGlobalSkinIsSavedAndShownAtOnceOnlyByAnEditorUsingTheGlobalSkin)
{
    Make(0);
    const char* const skin = "<SKIN><ROW width=\"120\" height=\"60\"/></SKIN>";
    const std::string factory = config->GetFilePaths().GetDefaultSkinFilePath();
    const std::string own = std::string(config->GetFilePaths().GetUserSkinsPath()) + "own.xml";
    const std::string chosen = std::string(config->GetFilePaths().GetUserSkinsPath()) + "chosen.xml";
    // All three files are written, because each is a skin that one of the rows may load.
    for (const std::string& path : {factory, own, chosen})
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << skin;
    }
    const struct
    {
        const char* name;
        bool usesGlobal;
        std::string shown;
    } cases[] = {
        {"the editor uses the global skin", true, chosen},
        {"the preset has a skin of its own", false, own},
    };
    editor->GetSkinWidget().SetShowLoadingReport(false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The first row changes the global skin, so it is put back; otherwise the second row would
        // start with the chosen skin already saved.
        Defaults().SetSkinFile(factory.c_str());
        editor->SetUseDefaultSkin(c.usesGlobal);
        editor->SetSkinFile(c.usesGlobal ? factory.c_str() : own.c_str());
        ASSERT_TRUE(editor->Open(Owner().GetNativeHandle()));
        panels.cancel = false;
        panels.answer = chosen;
        Answer([](CPluginSettingsDialog& dialog, NSWindow* window) {
            Audio::Plugin::CGeneralSettingsPane& pane = dialog.GetGeneralPane();
            EXPECT_TRUE(pane.GetPathBox().IsEnabled()) << "the global form has no global-skin box";
            Click(dialog, window, pane.GetBrowseButton());
            Ok(dialog, window);
        });
        editor->OpenGlobalSettings();
        char* global = nullptr;
        Defaults().GetSkinFile(&global);
        EXPECT_EQ(std::string(global), chosen);
        delete[] global;
        EXPECT_EQ(editor->GetSkinFile(), c.shown);
        // Closing lets the next row set the other skin mode and open the editor again from the
        // start.
        editor->Close();
    }
}

} // namespace
} // namespace EditorTests
} // namespace Tavrel
