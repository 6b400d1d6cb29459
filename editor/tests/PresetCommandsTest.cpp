// The editor's preset commands on a real core whose editor it is: what the
// editor shows of the current preset (a factory preset has no file and no
// "Save"), the modified flag after saves and loads that succeed or fail,
// stepping through the presets with wrap-around, the whole state through
// the clipboard, and the preset's MIDI settings back to the defaults.

#include "editor/AudioPluginSkinGUI.h"

#include "audio/plugin/DefaultSettings.h"
#include "audio/plugin/MIDIController.h"
#include "editor/tests/support/PresetCommandsRig.h"
#include "foundation/runtime/InterfaceObject.h"
#include "gui/macos/tests/support/TestWindow.h"
#include "serialization/ObjectClipboard.h"
#include "serialization/XMLDataObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Tavrel {
namespace EditorTests {
namespace {

using Audio::Plugin::CAudioPluginSkinGUI;
using Audio::Plugin::Testing::ReadText;
using Audio::Plugin::Testing::WriteText;
using Alert = std::pair<std::string, std::string>;

const Alert kLoadError{"Load Preset Error", "Could not load preset file. Invalid preset file."};
const Alert kSaveError{"Save Preset Error", "Could not save preset file."};
const Alert kPasteError{"Paste Preset Error", "Could not paste preset from clipboard."};

class PresetCommandsTest : public CPresetCommandsTest
{
protected:
    void SetUp() override
    {
        CPresetCommandsTest::SetUp();
        // The numbering: F0, F1 (factory), then U0 (the user's).
        WritePreset(FactoryFolder() + "F0.preset", 1.0);
        WritePreset(FactoryFolder() + "F1.preset", 2.0);
        WritePreset(UserFolder() + "U0.preset", 3.0);
        BuildWithEditor(&package);
    }
    void TearDown() override
    {
        // The editor's views go before the window that holds them.
        plugin.reset();
        CPresetCommandsTest::TearDown();
    }

    // A preset named after its file, holding the value of host parameter 1.
    void WritePreset(const std::string& path, double value)
    {
        const std::filesystem::path file(path);
        std::filesystem::create_directories(file.parent_path());
        WriteText(path, "<?xml version=\"1.0\"?>\n<Preset version=\"4\" progName=\"" + file.stem().string() +
                            "\"><inputParams count=\"3\" p1=\"" + std::to_string(value) + "\"/></Preset>\n");
    }

    // The core over the test filter, with an editor of its own.
    void BuildWithEditor(const Audio::Plugin::IPackageInfo* packageInfo, bool stateSaving = true)
    {
        editor = new CAudioPluginSkinGUI;
        BuildWith(new Audio::Plugin::Testing::CTestFilter, [&](Audio::Plugin::CAudioPluginDefinition& definition) {
            definition.packageInfo = packageInfo;
            definition.options.stateSaving = stateSaving;
            definition.gui = editor;
        });
        ASSERT_EQ(editor->GetConnections().GetPresetsManager(), &Core());
    }

    // The editor bound to another table than its core's.
    void Connect(const Audio::Plugin::IPluginGUIConnections& table)
    {
        editor->SetConnections(&table);
    }

    void Load(const std::string& path)
    {
        panels.answer = path;
        editor->LoadPreset();
        editor->UpdateCurrentPresetInfo();
    }
    void SaveAs(const std::string& path)
    {
        panels.answer = path;
        editor->SavePreset();
        editor->UpdateCurrentPresetInfo();
    }
    // The editor shown in the window, with a small skin of the data folder.
    void OpenEditor(const std::string& skin =
                        "<SKIN><TEXT string_id=\"current_preset.name\" width=\"100\" height=\"20\"/></SKIN>")
    {
        std::filesystem::create_directories(dataPath + "/Skins");
        WriteText(dataPath + "/Skins/default.xml", skin);
        ASSERT_TRUE(editor->Open(Owner().GetNativeHandle()));
        Platform::Testing::Advance(100);
        ASSERT_TRUE(Alerts().empty()) << Alerts().front().second;
    }
    bool SaveEnabled() { return editor->GetAction("SaveCurrentPreset")->IsEnabled(); }

    CAudioPluginSkinGUI* editor = nullptr;
};

// Which loaded files count as the user's own: the factory folder is
// compared with letter case and at component boundaries, so a folder that
// differs only in case, or whose name extends the factory folder's, is not
// the factory folder.
TEST_F(PresetCommandsTest, OnlyFilesInsideTheFactoryFolderItselfAreFactoryPresets)
{
    const std::string data = dataPath + "/";
    struct Case
    {
        std::string path;
        bool factory;
    };
    const std::vector<Case> cases{
        {FactoryFolder() + "F1.preset", true},
        {FactoryFolder() + "Bank/F2.preset", true},
        {UserFolder() + "U0.preset", false},
        {data + "presets/V.preset", false},
        {data + "PRESETS/V.preset", false},
        {data + "Presets2/V.preset", false},
        {data + "Presets.old/V.preset", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        WritePreset(c.path, 4.0);
        Load(c.path);
        ASSERT_TRUE(Alerts().empty());
        EXPECT_EQ(editor->GetCurrentPresetFile(), c.factory ? std::string() : c.path);
        EXPECT_EQ(SaveEnabled(), !c.factory);
    }
}

// Data paths that name no factory folder hold no factory preset: every
// loaded file is the user's.
TEST_F(PresetCommandsTest, AnUnknownFactoryFolderHoldsNothing)
{
    Audio::Plugin::CAudioPluginDummyFilePaths noPaths;
    Audio::Plugin::CGUIConnections table(Core().GetConnections());
    table.dataPath = &noPaths;
    Connect(table);
    Load(FactoryFolder() + "F1.preset");
    EXPECT_EQ(editor->GetCurrentPresetFile(), FactoryFolder() + "F1.preset");
    EXPECT_TRUE(SaveEnabled());
    editor->SetConnections(&Core().GetConnections());
}

// A factory preset: "Save" is off, and "Save As..." starts in the user
// presets folder with the preset's name; a user preset's "Save As..." starts
// at its file.
TEST_F(PresetCommandsTest, AFactoryPresetDisablesSaveAndSaveAsStartsInTheUserFolder)
{
    Load(FactoryFolder() + "F1.preset");
    EXPECT_STREQ(editor->GetCurrentPresetName(), "F1");
    EXPECT_FALSE(SaveEnabled());
    panels.cancel = true;
    editor->SavePreset();
    ASSERT_EQ(panels.runs, 2);
    EXPECT_FALSE(panels.open);
    EXPECT_EQ(std::filesystem::path(panels.directory), std::filesystem::path(UserFolder()));
    EXPECT_EQ(panels.file, "F1");
    EXPECT_EQ(panels.types, std::vector<std::string>{"preset"});

    panels.cancel = false;
    Load(UserFolder() + "U0.preset");
    EXPECT_TRUE(SaveEnabled());
    panels.cancel = true;
    editor->SavePreset();
    EXPECT_EQ(std::filesystem::path(panels.directory), std::filesystem::path(UserFolder()));
    EXPECT_EQ(panels.file, "U0.preset");
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(PresetCommandsTest, LoadStartsInTheUserFolderAndItsCancelChangesNothing)
{
    editor->SetChangedSincePresetLoaded(true);
    panels.cancel = true;
    editor->LoadPreset();
    ASSERT_EQ(panels.runs, 1);
    EXPECT_TRUE(panels.open);
    EXPECT_EQ(std::filesystem::path(panels.directory), std::filesystem::path(UserFolder()));
    EXPECT_EQ(panels.file, "Preset File");
    EXPECT_EQ(panels.types, std::vector<std::string>{"preset"});
    EXPECT_TRUE(editor->IsChangedSincePresetLoaded());
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(PresetCommandsTest, WithoutPresetSavingSaveStaysOffForAUserPreset)
{
    BuildWithEditor(&package, false);
    Load(UserFolder() + "U0.preset");
    EXPECT_EQ(editor->GetCurrentPresetFile(), UserFolder() + "U0.preset");
    EXPECT_FALSE(SaveEnabled());
}

// The modified flag goes down only when a save or a load succeeded; a
// failed one keeps it up and says why. Its event fires once for a success
// and never for a failure.
TEST_F(PresetCommandsTest, OnlyASaveOrLoadThatSucceededClearsTheModifiedFlag)
{
    const std::string missingFolder = root + "/gone/X.preset";
    const std::string garbage = UserFolder() + "garbage.preset";
    WriteText(garbage, "not a preset");
    struct Case
    {
        const char* name;
        std::function<void()> run;
        bool succeeds;
        Alert alert;
    };
    const std::vector<Case> cases{
        {"save as into a missing folder", [&] { SaveAs(missingFolder); }, false, kSaveError},
        {"save as", [&] { SaveAs(UserFolder() + "Mine.preset"); }, true, {}},
        {"save the current file", [&] { editor->SaveCurrentPreset(); }, true, {}},
        {"save as user default", [&] { editor->SaveAsDefaultPreset(); }, true, {}},
        {"load a file that is no preset", [&] { Load(garbage); }, false, kLoadError},
        {"load a file that is not there", [&] { Load(root + "/none.preset"); }, false, kLoadError},
        {"load", [&] { Load(UserFolder() + "Mine.preset"); }, true, {}},
        {"save the current file, its folder gone",
         [&] {
             std::filesystem::remove_all(UserFolder());
             editor->SaveCurrentPreset();
         },
         false, kSaveError},
        {"save as user default, its folder gone", [&] { editor->SaveAsDefaultPreset(); }, false, kSaveError},
    };
    // The current file the third case saves to is the one the second made.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::size_t alertsBefore = Alerts().size();
        editor->SetChangedSincePresetLoaded(true);
        GUI::Testing::CCounted flagEvents(editor->GetChangedSincePresetLoadedEvent());
        if (!c.succeeds)
            modals.PressButton(0);
        c.run();
        EXPECT_EQ(editor->IsChangedSincePresetLoaded(), !c.succeeds);
        EXPECT_EQ(flagEvents.Count(), c.succeeds ? 1 : 0);
        if (c.succeeds)
        {
            EXPECT_EQ(Alerts().size(), alertsBefore);
        }
        else
        {
            ASSERT_EQ(Alerts().size(), alertsBefore + 1);
            EXPECT_EQ(Alerts().back(), c.alert);
        }
    }
}

// The state a save writes is the state once saved: the editor's part of it
// holds the flag down, so loading the file back does not show it modified.
TEST_F(PresetCommandsTest, ASavedPresetHoldsTheFlagDown)
{
    editor->SetChangedSincePresetLoaded(true);
    SaveAs(UserFolder() + "Mine.preset");
    const std::string text = ReadText(UserFolder() + "Mine.preset");
    ASSERT_NE(text.find("<Preset"), std::string::npos) << text;
    EXPECT_EQ(text.find("changedSincePresetLoaded=\"1\""), std::string::npos) << text;
    Load(UserFolder() + "Mine.preset");
    EXPECT_FALSE(editor->IsChangedSincePresetLoaded());
}

// Next and previous step through the factory presets and then the user's,
// wrapping around at both ends; each clears the modified flag, and the
// preset-name event fires once per new name.
TEST_F(PresetCommandsTest, NextAndPreviousWrapAroundTheFactoryAndUserPresets)
{
    GUI::Testing::CCounted names(editor->GetPresetNameEvent());
    std::vector<std::string> seen;
    for (int step = 0; step < 4; ++step)
    {
        editor->SetChangedSincePresetLoaded(true);
        editor->NextPreset();
        editor->UpdateCurrentPresetInfo();
        EXPECT_FALSE(editor->IsChangedSincePresetLoaded());
        seen.push_back(editor->GetCurrentPresetName());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"F0", "F1", "U0", "F0"}));
    EXPECT_EQ(Param(1), 1.0) << "F0 is applied";
    const int namesAfterNext = names.Count();

    seen.clear();
    for (int step = 0; step < 3; ++step)
    {
        editor->SetChangedSincePresetLoaded(true);
        editor->PreviousPreset();
        editor->UpdateCurrentPresetInfo();
        EXPECT_FALSE(editor->IsChangedSincePresetLoaded());
        seen.push_back(editor->GetCurrentPresetName());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"U0", "F1", "F0"}));
    EXPECT_EQ(names.Count(), namesAfterNext + 3);
    editor->UpdateCurrentPresetInfo();
    EXPECT_EQ(names.Count(), namesAfterNext + 3) << "no new name, no event";
}

// A paste is no preset load: the state comes back whole, the editor's part
// with it, and the modified flag is not cleared.
TEST_F(PresetCommandsTest, CopyThenPasteRestoresTheWholeStateAndKeepsTheModifiedFlag)
{
    EXPECT_FALSE(editor->CanPastePreset());
    SetParam(1, 3.5);
    editor->SetChangedSincePresetLoaded(true);
    editor->CopyPreset();
    EXPECT_TRUE(editor->CanPastePreset());
    SetParam(1, 7.0);
    editor->PastePreset();
    EXPECT_EQ(Param(1), 3.5);
    EXPECT_TRUE(editor->IsChangedSincePresetLoaded());
    EXPECT_TRUE(Alerts().empty());

    System::GetClipboard()->Clear();
    EXPECT_FALSE(editor->CanPastePreset());
    SetParam(1, 7.0);
    modals.PressButton(0);
    editor->PastePreset();
    EXPECT_EQ(Param(1), 7.0);
    EXPECT_EQ(Alerts(), std::vector<Alert>{kPasteError});
}

// The clipboard type names the product: a preset of another product, or of
// a product without its package's third text, is no preset of this one.
TEST_F(PresetCommandsTest, OnlyPresetsOfTheSameProductPaste)
{
    EXPECT_STREQ(editor->GetPresetClipboardType().GetString(), "Preset_Orvane Audio_Test Product_");
    Audio::Plugin::CPackageInfo variant("Orvane Audio", "Test Product", "Lite");
    BuildWithEditor(&variant);
    EXPECT_STREQ(editor->GetPresetClipboardType().GetString(), "Preset_Orvane Audio_Test Product_Lite");
    SetParam(1, 4.0);
    editor->CopyPreset();
    EXPECT_TRUE(editor->CanPastePreset());

    BuildWithEditor(&package);
    EXPECT_FALSE(editor->CanPastePreset());
    SetParam(1, 6.0);
    modals.PressButton(0);
    editor->PastePreset();
    EXPECT_EQ(Param(1), 6.0);
    EXPECT_EQ(Alerts(), std::vector<Alert>{kPasteError});

    // Without a package the product description names the product.
    BuildWithEditor(nullptr);
    EXPECT_STREQ(editor->GetPresetClipboardType().GetString(), "Preset_Test Vendor_Test Filter_");
    EXPECT_FALSE(editor->CanPastePreset());
}

// The preset's own MIDI settings go: the global defaults are copied in,
// both directions follow them again, and the change is one undo step at
// once.
TEST_F(PresetCommandsTest, ResetPresetMIDISettingsReturnsToTheGlobalDefaultsInOneUndoStep)
{
    Audio::Plugin::CMIDIController& midi = Core().GetMIDIController();
    const Audio::Plugin::IPluginGUIConnections& table = Core().GetConnections();
    Serialization::IHistoryManager& history = Core().GetHistoryManager();
    table.GetMIDIInputDefault()->SetValue(false);
    table.GetMIDIOutputDefault()->SetValue(false);
    midi.GetInputCCSettings().GetItem(1).SetNumber(33);
    midi.GetInputCCSettings().GetItem(1).SetMIDIEnabled(true);
    history.SaveState();
    ASSERT_FALSE(history.CanUndo());

    editor->ResetPresetMIDISettings();
    Audio::Plugin::CInputMIDICCSettings expected(midi.GetInputCCSettings().GetCount());
    table.GetDefaultSettings()->GetInputCCSettings(expected);
    for (int i = 0; i < expected.GetCount(); ++i)
        EXPECT_TRUE(Audio::Plugin::CMIDICCSetting(midi.GetInputCCSettings().GetItem(i)) ==
                    Audio::Plugin::CMIDICCSetting(expected.GetItem(i)))
            << "input " << i;
    EXPECT_TRUE(table.GetMIDIInputDefault()->GetValue());
    EXPECT_TRUE(table.GetMIDIOutputDefault()->GetValue());
    EXPECT_TRUE(history.CanUndo());
}

// With the editor open, a load's undo snapshot is taken afterwards on the
// GUI thread, and undoing it gives the state from before the load back.
TEST_F(PresetCommandsTest, AnOpenEditorTakesALoadsUndoSnapshotLaterOnTheGUIThread)
{
    OpenEditor();
    Serialization::IHistoryManager& history = Core().GetHistoryManager();
    SetParam(1, 5.0);
    history.SaveState();
    ASSERT_FALSE(history.CanRedo());
    const bool couldUndo = history.CanUndo();

    GUI::Testing::CCounted snapshots(history.GetStateSavedEvent());
    Load(UserFolder() + "U0.preset");
    ASSERT_EQ(Param(1), 3.0);
    EXPECT_EQ(snapshots.Count(), 0) << "not during the command";
    Platform::Testing::Advance(100);
    EXPECT_EQ(snapshots.Count(), 1);
    ASSERT_TRUE(history.CanUndo());
    history.Undo();
    EXPECT_EQ(Param(1), 5.0);
    EXPECT_EQ(history.CanUndo(), couldUndo) << "one snapshot for the load";
}

// A program change from MIDI is applied on the core's own thread; the
// editor shows the new preset at its next tick, without "Save" for a
// factory preset and with it for the user's.
TEST_F(PresetCommandsTest, AProgramChangeOnAnotherThreadReachesTheEditorAtItsNextTick)
{
    config->GetDefaultSettings().SetProgramChangeChannel(0);
    BuildWithEditor(&package);
    OpenEditor();
    Processor().Init(44100.0, Audio::DSP::CAudioInitSettings());
    // Bank 0 holds the factory presets, bank 1 the user folder's own files.
    struct Case
    {
        int bank;
        int program;
        const char* name;
        bool save;
    };
    for (const Case& c : {Case{0, 1, "F1", false}, Case{1, 0, "U0", true}, Case{0, 0, "F0", false}})
    {
        SCOPED_TRACE(c.name);
        Audio::MIDI::CBufferMIDITarget events(2);
        events.SendEvent(Audio::Plugin::Testing::MakeControlChange(1, 0, c.bank));
        events.SendEvent(Audio::Plugin::Testing::MakeProgramChange(1, c.program));
        RunMIDI(events);
        ASSERT_TRUE(WaitForProgramChange());
        EXPECT_TRUE(Platform::Testing::RunUntil(
            [&] { return std::string(editor->GetCurrentPresetName()) == c.name; }, 1000));
        EXPECT_EQ(SaveEnabled(), c.save);
    }
}

// Through the skin: a control's setup action learns the controller of the
// control changes MIDI brings, as the editor's refreshed record passes them
// on, from the first "MIDI Learn" to the second.
TEST_F(PresetCommandsTest, ASkinsControlSetupActionLearnsFromMIDIUntilMIDILearnIsChosenAgain)
{
    OpenEditor("<SKIN><INVISIBLE_ACTION_BUTTON action_id=\"Show_dsp.input1_ControlSetup\" width=\"10\" "
               "height=\"10\"/></SKIN>");
    Processor().Init(44100.0, Audio::DSP::CAudioInitSettings());
    DataModel::Objects::IConstAction* action = Runtime::QueryInterface<DataModel::Objects::IConstAction>(
        editor->GetSkinWidget().GetSkinUI()->GetSkinModel().GetObjectsDictionary().GetObject(
            "Show_dsp.input1_ControlSetup"));
    ASSERT_NE(action, nullptr);
    Audio::Plugin::IMIDICCSetting& setting = Core().GetMIDIController().GetInputCCSettings().GetItem(1);
    const auto receive = [this](int channel, int number) {
        Audio::MIDI::CBufferMIDITarget events(1);
        events.SendEvent(Audio::Plugin::Testing::MakeControlChange(channel, number, 64));
        RunMIDI(events);
        Platform::Testing::Advance(100);
    };

    menus.Choose({0});
    action->Execute();
    EXPECT_TRUE(setting.IsMIDIEnabled());
    EXPECT_FALSE(Core().GetConnections().GetMIDIInputDefault()->GetValue());
    receive(6, 74);
    EXPECT_EQ(setting.GetChannel(), 6);
    EXPECT_EQ(setting.GetNumber(), 74);

    menus.Choose({0});
    action->Execute();
    receive(2, 20);
    EXPECT_EQ(setting.GetChannel(), 6) << "learning stopped";
    EXPECT_EQ(setting.GetNumber(), 74);
    ASSERT_EQ(menus.GetChecked().size(), 2u);
    EXPECT_EQ(std::count(menus.GetChecked()[1].begin(), menus.GetChecked()[1].end(), 0), 1)
        << "ticked while learning";
}

TEST_F(PresetCommandsTest, TheUserDefaultIsSavedAndCleared)
{
    const std::string file = UserFolder() + "Default.preset";
    editor->SaveAsDefaultPreset();
    EXPECT_TRUE(std::filesystem::exists(file));
    editor->ClearUserDefault();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(Alerts().empty());
}

} // namespace
} // namespace EditorTests
} // namespace Tavrel
