/*
 * Runs the open, save and folder dialogs against a scripted panel responder and checks both what
 * the panel is given and what the dialog hands back. The responder is never passed to a dialog;
 * having one alive in the test is enough for it to answer, and with none alive a run counts as
 * cancelled. Its answer or cancel flag must be set before Show, and its recorded fields describe
 * the run just made.
 */
#include "gui/macos/FileDialogs.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/macos/tests/support/PanelResponder.h"
#include "platform/appkit/FilePanels.h"

using namespace Tavrel::GUI::Dialogs;

namespace {

typedef Tavrel::GUI::Testing::CScriptedPanelResponder CScriptedResponder;

std::string Show(CFileDialog& dialog)
{
    // The start value is neither null nor a real string, so a cancelled run that leaves the
    // pointer untouched can be told from one that clears it. It must never reach delete[], which
    // is why the cancelled branch returns first.
    char* path = reinterpret_cast<char*>(1);
    if (!dialog.Show(nullptr, &path))
        return path == nullptr ? "<cancelled>" : "<cancelled, path not cleared>";
    std::string result = path != nullptr ? path : "<null>";
    // The path of a successful run belongs to the caller and is an array, hence delete[]; a null
    // path is harmless here.
    delete[] path;
    return result;
}

} // namespace

TEST(FileDialogs, TheDefaultExtensionIsAddedToAFileNameWithoutOne)
{
    // Only a dot in the last path component counts as an extension. "My.Presets/Lead" and
    // ".hidden/Lead" therefore still get ".preset", while "Lead.xml" keeps its own extension
    // instead of gaining or swapping one.
    const struct
    {
        const char* chosen;
        const char* result;
    } cases[] = {
        {"/Users/me/Presets/Lead", "/Users/me/Presets/Lead.preset"},
        {"/Users/me/My.Presets/Lead", "/Users/me/My.Presets/Lead.preset"},
        {"/Users/me/.hidden/Lead", "/Users/me/.hidden/Lead.preset"},
        {"/Users/me/Presets/Lead.preset", "/Users/me/Presets/Lead.preset"},
        {"/Users/me/Presets/Lead.xml", "/Users/me/Presets/Lead.xml"},
        {"Lead", "Lead.preset"},
    };
    CScriptedResponder responder;
    for (bool save : {true, false})
    {
        CFileSaveDialog saveDialog;
        CFileOpenDialog openDialog;
        CFileDialog& dialog = save ? static_cast<CFileDialog&>(saveDialog) : openDialog;
        dialog.AddFilter("Presets", "*.preset");
        dialog.SetDefaultExtension("preset");
        for (const auto& c : cases)
        {
            responder.answer = c.chosen;
            EXPECT_EQ(Show(dialog), c.result) << c.chosen;
            EXPECT_EQ(responder.open, !save);
        }
        // Without a default extension the path stays as chosen.
        dialog.SetDefaultExtension(nullptr);
        responder.answer = "/Users/me/Presets/Lead";
        EXPECT_EQ(Show(dialog), "/Users/me/Presets/Lead");
    }
}

TEST(FileDialogs, AFilePathAloneOpensItsFolderWithTheNameProposed)
{
    // A file name that contains a path wins over the folder: with "/Users/other" set, the panel
    // still opens "/Users/me/Presets/". The folder cut from a file name keeps its trailing slash,
    // and a folder set by itself gets none added. Backslashes become slashes and doubled ones
    // collapse, so C:\Presets\\Mine turns into C:/Presets/Mine.
    const struct
    {
        const char* folder;
        const char* fileName;
        const char* runDirectory;
        const char* runFile;
    } cases[] = {
        {nullptr, "/Users/me/Presets/Lead.preset", "/Users/me/Presets/", "Lead.preset"},
        {"/Users/other", "/Users/me/Presets/Lead.preset", "/Users/me/Presets/", "Lead.preset"},
        {"/Users/me/Presets", "Lead.preset", "/Users/me/Presets", "Lead.preset"},
        {nullptr, "Lead.preset", "", "Lead.preset"},
        {"C:\\Presets\\\\Mine", "Lead.preset", "C:/Presets/Mine", "Lead.preset"},
        {nullptr, "\\Users\\me\\Lead.preset", "/Users/me/", "Lead.preset"},
        {"/Users/me/Presets", nullptr, "/Users/me/Presets", ""},
    };
    CScriptedResponder responder;
    responder.answer = "/x";
    for (const auto& c : cases)
    {
        CFileOpenDialog dialog;
        dialog.SetFolder(c.folder);
        dialog.SetFileName(c.fileName);
        Show(dialog);
        EXPECT_EQ(responder.directory, c.runDirectory) << c.fileName;
        EXPECT_EQ(responder.file, c.runFile) << c.fileName;
    }
}

TEST(FileDialogs, FiltersAllowTheirExtensionsUnlessOneAllowsEverything)
{
    // Patterns of all filters are joined into one list. Inside one filter a catch-all wins
    // wherever it stands, but between filters the order matters: "*.xml" then "*" is unrestricted,
    // while "*.*" then "*.xml" allows xml only. An empty pattern also lifts the restriction.
    const struct
    {
        std::vector<const char*> filters;
        bool restricted;
        std::vector<std::string> types;
    } cases[] = {
        {{}, false, {}},
        {{"*.xml"}, true, {"xml"}},
        {{"*.vst;*.vst3", "*.component"}, true, {"vst", "vst3", "component"}},
        {{"*.*;*.xml"}, false, {}},
        {{"*.xml;*.*"}, false, {}},
        {{"*.xml", "*"}, false, {}},
        {{"*.xml", ""}, false, {}},
        {{"*.*", "*.xml"}, true, {"xml"}}, // a later filter makes a new list
    };
    CScriptedResponder responder;
    responder.answer = "/x";
    for (bool save : {true, false})
    {
        for (const auto& c : cases)
        {
            CFileSaveDialog saveDialog;
            CFileOpenDialog openDialog;
            CFileDialog& dialog = save ? static_cast<CFileDialog&>(saveDialog) : openDialog;
            for (const char* filter : c.filters)
                dialog.AddFilter("Files", filter);
            // Setting an index does not narrow the list to one filter: the row with two filters
            // still expects vst, vst3 and component together.
            dialog.SetFilterIndex(1);
            Show(dialog);
            EXPECT_EQ(responder.typesGiven, c.restricted) << c.filters.size() << (save ? " save" : " open");
            EXPECT_EQ(responder.types, c.types);
        }
    }
}

TEST(FileDialogs, CancelAnswersFalseAndLeavesNoPath)
{
    CScriptedResponder responder;
    responder.cancel = true;
    CFileSaveDialog save;
    CFileOpenDialog open;
    EXPECT_EQ(Show(save), "<cancelled>");
    EXPECT_EQ(Show(open), "<cancelled>");

    CFolderSelectDialog folder;
    // Unlike the open and save dialogs, the folder dialog does not clear the pointer on cancel, so
    // a caller has to go by the returned bool.
    char* path = reinterpret_cast<char*>(1);
    EXPECT_FALSE(folder.Show(nullptr, &path));
    EXPECT_EQ(path, reinterpret_cast<char*>(1)); // left as it was
    EXPECT_EQ(responder.runs, 3);
}

TEST(FileDialogs, TheFolderDialogChoosesFoldersOnly)
{
    CScriptedResponder responder;
    responder.answer = "/Users/me/Skins";
    CFolderSelectDialog dialog;
    dialog.SetTitle("Skins");
    dialog.SetFolder("/Users//me");
    char* path = nullptr;
    ASSERT_TRUE(dialog.Show(nullptr, &path));
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path, "/Users/me/Skins");
    delete[] path;
    EXPECT_TRUE(responder.open);
    EXPECT_EQ(responder.directory, "/Users/me");
    EXPECT_EQ(responder.file, "");
    EXPECT_FALSE(responder.typesGiven);
    EXPECT_TRUE(responder.chooseDirectories);
    EXPECT_FALSE(responder.chooseFiles);
}

TEST(FileDialogs, BundlesAreBrowsedAsFoldersUnlessTurnedOff)
{
    CScriptedResponder responder;
    responder.answer = "/x";
    CFileOpenDialog dialog;
    Show(dialog);
    EXPECT_TRUE(responder.packagesAsFolders);
    // The same dialog is shown again, so the setting has to be applied at each run and not just at
    // the first.
    dialog.SetOpenBundles(false);
    Show(dialog);
    EXPECT_FALSE(responder.packagesAsFolders);
}

TEST(FileDialogs, WithoutAResponderEveryRunIsCancelled)
{
    CFileSaveDialog dialog;
    EXPECT_EQ(Show(dialog), "<cancelled>");
}
