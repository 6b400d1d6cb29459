// The editor's menus on a real core whose editor it is: the main menu's
// entries and their order, the presets with their MIDI bank and program
// numbers (and a program change that reaches the same preset), the MIDI
// program change channel, the skin folders and the skin commands, the web
// pages and the legal information, and the factory preset export.

#include "editor/AudioPluginSkinGUI.h"

#include "audio/dsp/MIDIEventBuffer.h"
#include "audio/plugin/DefaultSettings.h"
#include "audio/plugin/FilePaths.h"
#include "audio/plugin/Presets.h"
#include "editor/tests/support/PresetCommandsRig.h"
#include "gui/macos/Menu.h"
#include "gui/macos/Utilities.h"
#include "platform/testing/MenuTree.h"
#include "platform/testing/RecordingOpener.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Tavrel {
namespace EditorTests {
namespace {

using Audio::Plugin::CAudioPluginSkinGUI;
using Audio::Plugin::CSkinFolder;
using Platform::Testing::CMenuTree;
using Audio::Plugin::Testing::ReadText;
using Audio::Plugin::Testing::WriteText;
using Strings = std::vector<std::string>;

// One empty row of 120 by 60, with no right-click action of its own, which the right-click test
// depends on. The tests write this same text to their skin files, so they tell skins apart by
// path, not by content.
const char* const kPlainSkin = "<SKIN><ROW width=\"120\" height=\"60\"/></SKIN>";

// A preset named after its file, holding the value of host parameter 1.
void WritePreset(const std::string& path, double value)
{
    // The stem drops the folder and the last extension, so "B/Beta.preset" gets the progName
    // "Beta". The value is written with six decimals, which holds the whole numbers and the 0.5
    // used here exactly.
    const std::filesystem::path file(path);
    std::filesystem::create_directories(file.parent_path());
    WriteText(path, "<?xml version=\"1.0\"?>\n<Preset version=\"4\" progName=\"" + file.stem().string() +
                        "\"><inputParams count=\"3\" p1=\"" + std::to_string(value) + "\"/></Preset>\n");
}

// Parent folders are made first because writing a file does not create them. This lets a test name
// a path such as "duo/one.xml" without any preparation.
void WriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteText(path, text);
}

// A test usually writes its presets and skins to disk, then calls Build, OpenEditor and OpenMenu
// in that order, and last reads what was shown from tree. Tests that need just the presets part
// can stop after Build and use PresetsPart.
class EditorMenusTest : public CPresetCommandsTest
{
protected:
    void SetUp() override
    {
        CPresetCommandsTest::SetUp();
        // Every alert of a test is answered.
        for (int i = 0; i < 8; ++i)
            modals.PressButton(0);
    }
    void TearDown() override
    {
        // The editor's views go before the window that holds them.
        plugin.reset();
        CPresetCommandsTest::TearDown();
    }

    // Five factory presets; the user's: one in sub-folder A, two in B and
    // one directly in the user presets folder.
    void WritePresets()
    {
        // The names are in alphabetical order, so the index here is also the program number in the
        // menu, and the stored value is one more. "Warm Drive" has index 4, is listed as 000/004
        // and holds 5.0.
        const char* const factory[] = {"Crunch", "Default", "Fuzz", "Lo-Fi", "Warm Drive"};
        for (int i = 0; i < 5; ++i)
            WritePreset(FactoryFolder() + factory[i] + ".preset", 1.0 * (i + 1));
        WritePreset(UserFolder() + "A/Alpha.preset", 6.0);
        WritePreset(UserFolder() + "B/Beta.preset", 7.0);
        WritePreset(UserFolder() + "B/Gamma.preset", 8.0);
        WritePreset(UserFolder() + "Top.preset", 9.0);
    }

    // The core over the test filter with the editor; program change on the
    // channel (-1: off).
    void Build(int programChangeChannel = 0)
    {
        // The channel goes into the default settings before the plug-in is built, so the new core
        // and editor start with it in place.
        config->GetDefaultSettings().SetProgramChangeChannel(programChangeChannel);
        editor = new CAudioPluginSkinGUI;
        editor->GetSkinWidget().SetShowLoadingReport(false);
        // The definition receives the raw pointer and the fixture never deletes it. A second Build
        // in the same test makes a new editor, so nothing obtained from the earlier one may be
        // kept across the call.
        BuildWith(new Audio::Plugin::Testing::CTestFilter, [&](Audio::Plugin::CAudioPluginDefinition& definition) {
            definition.gui = editor;
        });
    }
    const Audio::Plugin::IAudioPluginDataPath& Paths() const { return config->GetFilePaths(); }
    void OpenEditor()
    {
        // Needs Build first, since both the paths and the editor come from there. The default skin
        // file is written before opening so that the editor finds a skin at that path.
        WriteFile(Paths().GetDefaultSkinFilePath(), kPlainSkin);
        // A failing ASSERT leaves just this helper; the test that called it goes on.
        ASSERT_TRUE(editor->Open(Owner().GetNativeHandle()));
        Platform::Testing::Advance(100);
    }

    // The presets part as FillPresetsMenu makes it.
    Strings PresetsPart(const Strings& path = {})
    {
        // The menu is filled but never shown, so this works without an open editor. The path leads
        // into a submenu: {"002 - B"} gives the entries of B, while an empty path gives the top
        // level. Deeper entries are left out in both cases.
        GUI::CMenu menu("Presets");
        editor->FillPresetsMenu(menu);
        return CMenuTree::TopLevel(CMenuTree::SubTree(CMenuTree::Describe(*menu.GetNativeMenu()), path));
    }

    // Opens the main menu, choosing the item at the path (none: dismissed).
    void OpenMenu(const Strings& choice = {})
    {
        // The choice has to be set before the menu opens, because the tests check its effect as
        // soon as OpenMenu returns.
        if (!choice.empty())
            tree.Choose(choice);
        editor->OpenMenu();
    }

    // Keeps the entries of the shown menu, so they can still be read after it has closed.
    CMenuTree tree;
    // Null until Build, and replaced by every further Build.
    CAudioPluginSkinGUI* editor = nullptr;
};

// --- The main menu ---------------------------------------------------------------

TEST_F(EditorMenusTest, TheMainMenuListsItsEntriesInOrderWithoutAManualThatIsNotThere)
{
    WritePresets();
    Build();
    OpenEditor();
    // Made for both cases, so that the manual is the one thing that differs between them.
    std::filesystem::create_directories(Paths().GetLegalInformationPath());
    const struct
    {
        bool manual;
        Strings shown;
    } cases[] = {
        {false,
         {"Presets", "-", "Preset Skin", "-", "Undo (off)", "Redo (off)", "-", "Preset Settings...",
          "Global Settings...", "-", "Check for Updates", "Get More Skins", "-", "Legal Information", "About"}},
        {true,
         {"Presets", "-", "Preset Skin", "-", "Undo (off)", "Redo (off)", "-", "Preset Settings...",
          "Global Settings...", "-", "User Manual", "Check for Updates", "Get More Skins", "-", "Legal Information",
          "About"}},
    };
    // The manual stays on disk once written, so the case without it must come first. Both cases
    // use the same editor, which shows that the menu looks for the file anew when it opens.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.manual ? "with a manual" : "without a manual");
        if (c.manual)
            WriteFile(Paths().GetManualFilePath(), "%PDF-1.4\n");
        OpenMenu();
        EXPECT_EQ(tree.Items(), c.shown);
    }
}

// A skin without a right-click action of its own opens the main menu on a
// right click.
TEST_F(EditorMenusTest, ARightClickOnTheSkinOpensTheMainMenu)
{
    Build();
    OpenEditor();
    editor->SetVisible(true);
    Platform::Testing::DisplayWindow(GUI::OSX::AsWindow(window->GetNativeHandle()));
    Platform::Testing::CEventInjector input(GUI::OSX::AsWindow(window->GetNativeHandle()));
    // The point lies inside the 120 by 60 row of the plain skin, so the click lands on the skin
    // itself.
    input.RightClick(20, 20);
    Platform::Testing::Advance(100);
    // Stops here if no menu came up, since front() and back() must not be called on an empty list.
    ASSERT_EQ(tree.GetShown().size(), 1u);
    EXPECT_EQ(tree.Items().front(), "Presets");
    EXPECT_EQ(tree.Items().back(), "About");
}

TEST_F(EditorMenusTest, WhileTheGlobalSkinIsUsedItsEntryIsCheckedAndDisabled)
{
    Build();
    WriteFile(std::string(Paths().GetFactorySkinsPath()) + "bright.xml", kPlainSkin);
    WriteFile(std::string(Paths().GetUserSkinsPath()) + "green.xml", kPlainSkin);
    OpenEditor();
    ASSERT_TRUE(editor->IsUsingDefaultSkin());
    OpenMenu();
    // Factory skins come first, then the user's, then the commands. Names are shown without the
    // extension and with a capital, so "green.xml" is listed as "Green".
    EXPECT_EQ(tree.Items({"Preset Skin"}), (Strings{"Bright", "Default", "-", "Green", "-", "Use Global Skin [x] (off)",
                                                   "Load...", "-", "Save As Global Skin (off)"}));

    // A skin of the preset's own: both entries apply.
    OpenMenu({"Preset Skin", "Green"});
    EXPECT_FALSE(editor->IsUsingDefaultSkin());
    EXPECT_EQ(editor->GetSkinFile(), std::string(Paths().GetUserSkinsPath()) + "green.xml");
    // The skin belongs to the preset, so choosing one counts as a change to the preset.
    EXPECT_TRUE(editor->IsChangedSincePresetLoaded());
    OpenMenu();
    EXPECT_EQ(tree.Items({"Preset Skin"}), (Strings{"Bright", "Default", "-", "Green", "-", "Use Global Skin",
                                                   "Load...", "-", "Save As Global Skin"}));
    OpenMenu({"Preset Skin", "Use Global Skin"});
    EXPECT_TRUE(editor->IsUsingDefaultSkin());
    EXPECT_EQ(editor->GetSkinFile(), std::string(Paths().GetDefaultSkinFilePath()));
}

TEST_F(EditorMenusTest, SaveAsGlobalSkinMakesThePresetsSkinTheGlobalOne)
{
    Build();
    const std::string green = std::string(Paths().GetUserSkinsPath()) + "green.xml";
    WriteFile(green, kPlainSkin);
    OpenEditor();
    // A skin of the preset's own has to be chosen first, as "Save As Global Skin" is disabled
    // while the global skin is in use.
    OpenMenu({"Preset Skin", "Green"});
    OpenMenu({"Preset Skin", "Save As Global Skin"});
    // After saving, the preset follows the global skin again, which is now the green one.
    EXPECT_TRUE(editor->IsUsingDefaultSkin());
    char* global = nullptr;
    // The settings hand back a newly allocated string that the caller must release with delete[].
    config->GetDefaultSettings().GetSkinFile(&global);
    EXPECT_EQ(std::string(global), green);
    delete[] global;
}

TEST_F(EditorMenusTest, ACancelledSkinChoiceLeavesTheSkinAndRecordsNothing)
{
    Build();
    OpenEditor();
    // Copied into a string, so the later comparison does not depend on a buffer held by the
    // editor.
    const std::string before = editor->GetSkinFile();
    panels.cancel = true;
    OpenMenu({"Preset Skin", "Load..."});
    // One run proves that the panel did come up, so the unchanged state below results from the
    // cancel and not from a command that did nothing.
    EXPECT_EQ(panels.runs, 1);
    EXPECT_TRUE(editor->IsUsingDefaultSkin());
    EXPECT_EQ(editor->GetSkinFile(), before);
    EXPECT_FALSE(editor->IsChangedSincePresetLoaded());
}

TEST_F(EditorMenusTest, TheWebPagesAndTheLegalFolderOpenWithTheSystem)
{
    Build();
    OpenEditor();
    std::filesystem::create_directories(Paths().GetLegalInformationPath());
    // Has to exist before the first choice. Each opening adds three entries to its log: the
    // recorder's name, the argument in brackets and an end mark. They follow the order of the
    // choices, not that of the menu.
    Platform::Testing::CRecordingOpener opener;
    OpenMenu({"Get More Skins"});
    OpenMenu({"Check for Updates"});
    OpenMenu({"Legal Information"});
    EXPECT_EQ(opener.Log(), (Strings{"recorder", "[https://www.orvaneaudio.com/Skins/?plugin]", "<end>", "recorder",
                                     "[https://www.orvaneaudio.com/?plugin]", "<end>", "recorder",
                                     "[" + std::string(Paths().GetLegalInformationPath()) + "]", "<end>"}));
}

// --- Presets -------------------------------------------------------------------------

TEST_F(EditorMenusTest, PresetsCarryTheirBankAndProgramWhileProgramChangeIsOn)
{
    WritePresets();
    // The factory presets are bank 0 and the user's sub-folders follow as 1 and 2. Presets
    // directly in the user folder share the next bank, 3, but are listed without a submenu, so
    // "Top" shows both numbers. With the channel at -1 the same entries appear without numbers.
    const struct
    {
        int channel;
        Strings factory;
        Strings top;
    } cases[] = {
        {0,
         {"000/000 - Crunch", "000/001 - Default", "000/002 - Fuzz", "000/003 - Lo-Fi", "000/004 - Warm Drive"},
         {"000 - Factory Presets", "001 - A", "002 - B", "003/000 - Top", "-", "MIDI Program Change", "-", "Load...",
          "Save (off)", "Save As...", "-", "Copy", "Paste (off)", "-", "Save As User Default", "Clear User Default"}},
        {-1,
         {"Crunch", "Default", "Fuzz", "Lo-Fi", "Warm Drive"},
         {"Factory Presets", "A", "B", "Top", "-", "MIDI Program Change", "-", "Load...", "Save (off)", "Save As...",
          "-", "Copy", "Paste (off)", "-", "Save As User Default", "Clear User Default"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.channel);
        Build(c.channel);
        EXPECT_EQ(PresetsPart(), c.top);
        // The submenu is looked up by the label expected for this case, because the folder labels
        // carry bank numbers too.
        EXPECT_EQ(PresetsPart({c.top[0]}), c.factory);
        EXPECT_EQ(PresetsPart({c.top[2]}), c.channel >= 0 ? Strings({"002/000 - Beta", "002/001 - Gamma"})
                                                           : Strings({"Beta", "Gamma"}));
    }
}

// The presets menu is the presets part alone, and its entries load.
TEST_F(EditorMenusTest, ThePresetsMenuShowsThePresetsPartAlone)
{
    WritePresets();
    Build(0);
    OpenEditor();
    // This menu has no "Presets" parent, so the path starts at the preset itself. It is set
    // directly on tree because the OpenMenu helper would open the main menu.
    tree.Choose({"003/000 - Top"});
    editor->OpenPresetsMenu();
    const Strings shown = tree.Items();
    // Three folders, one loose preset and the twelve separators and commands after them.
    EXPECT_EQ(shown.size(), 16u);
    EXPECT_EQ(Strings(shown.begin(), shown.begin() + 6),
              (Strings{"000 - Factory Presets", "001 - A", "002 - B", "003/000 - Top", "-", "MIDI Program Change"}));
    EXPECT_DOUBLE_EQ(Param(1), 9.0);
}

TEST_F(EditorMenusTest, TheProgramChangeChannelIsChecked)
{
    // The checked row is the channel plus one: -1 is "Disabled" in row 0, 0 is "All Channels" in
    // row 1, and 16 is "Channel 16" in row 17.
    const struct
    {
        int channel;
        int checked;
    } cases[] = {{-1, 0}, {0, 1}, {5, 6}, {16, 17}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.channel);
        Build(c.channel);
        const Strings channels = PresetsPart({"MIDI Program Change"});
        ASSERT_EQ(channels.size(), 18u);
        // Just the start of the label is compared, since the checked entry ends in " [x]".
        EXPECT_EQ(channels[0].substr(0, 8), "Disabled");
        EXPECT_EQ(channels[1].substr(0, 12), "All Channels");
        EXPECT_EQ(channels[17].substr(0, 10), "Channel 16");
        // Going through all 18 rows also shows that no second entry is checked.
        for (int i = 0; i < 18; ++i)
            EXPECT_EQ(channels[static_cast<std::size_t>(i)].find(" [x]") != std::string::npos, i == c.checked) << i;
    }
    // Choosing an entry stores the channel.
    Build(-1);
    OpenEditor();
    OpenMenu({"Presets", "MIDI Program Change", "Channel 5"});
    EXPECT_EQ(config->GetDefaultSettings().GetProgramChangeChannel(), 5);
}

TEST_F(EditorMenusTest, WithoutPresetsTheMenuStartsWithADisabledNone)
{
    Build();
    EXPECT_EQ(PresetsPart().front(), "(None) (off)");
    // An empty user sub-folder is a bank of its own that lists nothing.
    std::filesystem::create_directories(UserFolder() + "Empty");
    // The core is built again after the folder is made, so that its preset folders are read with
    // "Empty" present. Bank 0 stays with the factory presets even when there are none, which is
    // why the folder is 001.
    Build();
    EXPECT_EQ(PresetsPart({"001 - Empty"}), Strings{"(None) (off)"});
}

TEST_F(EditorMenusTest, TheProgramsOfABankEndAt127)
{
    // Two more than the 128 programs a bank can address. The zero-padded names sort in numeric
    // order, so the position in the list equals the number in the name.
    for (int i = 0; i < 130; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "P%03d", i);
        WritePreset(UserFolder() + "Many/" + name + ".preset", 0.5);
    }
    Build();
    const Strings many = PresetsPart({"001 - Many"});
    ASSERT_EQ(many.size(), 130u);
    EXPECT_EQ(many[127], "001/127 - P127");
    // Presets past program 127 stay in the menu but lose their number, as no program change can
    // reach them.
    EXPECT_EQ(many[128], "P128");
    EXPECT_EQ(many[129], "P129");
}

// An item past the end of its list gives no entry and takes no number.
TEST_F(EditorMenusTest, AFolderItemPastTheEndOfItsListIsSkipped)
{
    WritePresets();
    Build();
    Audio::Plugin::IPresetsManager& presets = Core();
    Audio::Plugin::CPresetFolder folder("Loose");
    folder.AddItem(0);
    // The count is the first index past the end. It sits between two valid items to show that the
    // numbering does not jump over it.
    folder.AddItem(presets.GetPresetFiles().GetCount());
    folder.AddItem(1);
    GUI::CMenu menu("Loose");
    // Bank 4, starting at program 7. The result counts entries added, not items: two of three,
    // numbered 007 and 008.
    EXPECT_EQ(editor->AddPresetFolderEntries(menu, folder, presets.GetPresetFiles(), 4, 7, false), 2);
    const std::string first = presets.GetPresetFiles().GetItem(0).GetName();
    const std::string second = presets.GetPresetFiles().GetItem(1).GetName();
    EXPECT_EQ(CMenuTree::Describe(*menu.GetNativeMenu()), (Strings{"004/007 - " + first, "004/008 - " + second}));
}

// The entry numbered 002/000 and bank select 2 with program change 0 on the
// program change channel reach the same preset.
TEST_F(EditorMenusTest, AnEntrysNumbersSelectItsPresetThroughMIDI)
{
    WritePresets();
    Build(0);
    OpenEditor();
    Processor().Init(44100.0, Audio::DSP::CAudioInitSettings());
    // Marked as changed beforehand, so the check after the choice proves that loading a preset
    // clears the mark.
    editor->SetChangedSincePresetLoaded(true);
    OpenMenu({"Presets", "002 - B", "002/000 - Beta"});
    EXPECT_FALSE(editor->IsChangedSincePresetLoaded());
    const double chosen = Param(1);
    EXPECT_DOUBLE_EQ(chosen, 7.0);

    // Moves away from Beta, so that the 7.0 expected at the end can come from nothing but the MIDI
    // events.
    OpenMenu({"Presets", "000 - Factory Presets", "000/004 - Warm Drive"});
    EXPECT_DOUBLE_EQ(Param(1), 5.0);

    Audio::MIDI::CBufferMIDITarget events(4);
    // Controller 0 is bank select. It must precede the program change, which is what makes the
    // selected bank take effect.
    events.SendEvent(Audio::Plugin::Testing::MakeControlChange(1, 0, 2));
    events.SendEvent(Audio::Plugin::Testing::MakeProgramChange(1, 0));
    RunMIDI(events);
    // The preset need not be loaded yet when RunMIDI returns, so the parameter is read after this
    // wait.
    ASSERT_TRUE(WaitForProgramChange());
    EXPECT_DOUBLE_EQ(Param(1), chosen);
    editor->UpdateCurrentPresetInfo();
    EXPECT_STREQ(editor->GetCurrentPresetName(), "Beta");
}

// --- The skin folder tree -------------------------------------------------------------

TEST_F(EditorMenusTest, TheSkinFolderTreeListsSkinsOneLevelDeep)
{
    const std::string skins = root + "/skins";
    for (const char* file : {"green.xml", "Skin.XML", "notes.txt", "dark.theme/night.xml", "duo/one.xml",
                             "duo/two.xml", "empty/readme.txt", "deep/inner/far.xml", "deep/near.xml"})
        WriteFile(skins + "/" + file, kPlainSkin);
    std::filesystem::create_directories(skins + "/folder.xml");

    CSkinFolder user;
    // Counted are green, night, one, two and near. The text files, "Skin.XML", the empty directory
    // "folder.xml" and "inner/far.xml", which lies two levels down, are not.
    EXPECT_EQ(Audio::Plugin::ScanSkinFolder(skins.c_str(), user, true), 5);
    ASSERT_EQ(user.GetSubFoldersCount(), 1);
    EXPECT_STREQ(user.GetSubFolder(0).GetName(), "Duo");
    EXPECT_EQ(user.GetSubFolder(0).GetItemsCount(), 2);
    // A sub-folder with a single skin becomes an item named after the folder, not the file:
    // "dark.theme/night.xml" is "Dark". "duo" holds two skins and so stays a sub-folder.
    const struct
    {
        const char* name;
        std::string path;
    } expected[] = {
        {"Dark", skins + "/dark.theme/night.xml"},
        {"Deep", skins + "/deep/near.xml"},
        {"Green", skins + "/green.xml"},
    };
    ASSERT_EQ(user.GetItemsCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(user.GetItem(i).name.GetString(), expected[i].name);
        EXPECT_EQ(user.GetItem(i).path.GetString(), expected[i].path);
    }

    // Without sub-folders directories are not entered, and one named like a
    // skin counts as one.
    CSkinFolder factory;
    // The two are "green.xml" and the directory "folder.xml".
    EXPECT_EQ(Audio::Plugin::ScanSkinFolder(skins.c_str(), factory, false), 2);
    EXPECT_EQ(factory.GetSubFoldersCount(), 0);
    EXPECT_STREQ(factory.GetItem(0).name.GetString(), "Folder");
    EXPECT_STREQ(factory.GetItem(1).name.GetString(), "Green");

    CSkinFolder none;
    // A folder that does not exist counts as one without skins.
    EXPECT_EQ(Audio::Plugin::ScanSkinFolder((root + "/missing").c_str(), none, true), 0);
}

TEST_F(EditorMenusTest, TheSkinMenuShowsUserSubFoldersAndSelectsTheirSkins)
{
    Build();
    const std::string user = Paths().GetUserSkinsPath();
    WriteFile(user + "dark.theme/night.xml", kPlainSkin);
    WriteFile(user + "duo/one.xml", kPlainSkin);
    WriteFile(user + "duo/two.xml", kPlainSkin);
    OpenEditor();
    OpenMenu({"Preset Skin", "Dark"});
    // These are the entries as they stood when the menu opened, before "Dark" took effect, so the
    // global skin is still checked here although the editor has left it by now. Sub-folders come
    // ahead of single skins, hence "Duo" before "Dark".
    EXPECT_EQ(tree.Items({"Preset Skin"}), (Strings{"Default", "-", "Duo", "Dark", "-", "Use Global Skin [x] (off)",
                                                   "Load...", "-", "Save As Global Skin (off)"}));
    EXPECT_EQ(tree.Items({"Preset Skin", "Duo"}), (Strings{"One", "Two"}));
    EXPECT_EQ(editor->GetSkinFile(), user + "dark.theme/night.xml");
    EXPECT_FALSE(editor->IsUsingDefaultSkin());
}

// --- The factory preset export ---------------------------------------------------------

TEST_F(EditorMenusTest, TheFactoryPresetsAreExportedOneByOneIntoFactory)
{
    WritePresets();
    Build();
    OpenEditor();
    editor->ExportFactoryPresets();
    // The export goes on while time advances, so the loop waits for the fifth preset but gives up
    // after ten steps rather than hang.
    for (int i = 0; i < 10 && editor->GetExportPosition() < 5; ++i)
        Platform::Testing::Advance(100);
    EXPECT_EQ(editor->GetExportPosition(), 5);
    const char* const names[] = {"Crunch", "Default", "Fuzz", "Lo-Fi", "Warm Drive"};
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(names[i]);
        const std::string exported = UserFolder() + "Factory/" + names[i] + ".preset";
        ASSERT_TRUE(std::filesystem::exists(exported));
        // Loading each file back shows that it holds its own preset's value: "Lo-Fi", the fourth,
        // must give 4.0.
        ASSERT_TRUE(Core().LoadPreset(exported.c_str()));
        EXPECT_DOUBLE_EQ(Param(1), 1.0 * (i + 1));
    }
}

} // namespace
} // namespace EditorTests
} // namespace Tavrel
