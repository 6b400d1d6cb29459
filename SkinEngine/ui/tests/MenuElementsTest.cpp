// The menu elements: where a menu or entry may stand, what each entry
// shows (action, text, separator, sub-menu, the missing action), ticks that
// follow parameters, and file menus: which files they list and in which
// order, the folders they do not enter, the root a file belongs to, and the
// chosen file written to the model.

#include "SkinEngine/ui/SkinMenus.h"
#include "SkinEngine/ui/tests/support/ElementsRig.h"
#include "SkinEngine/ui/tests/support/FixtureSkin.h"
#include "datamodel/capture/CapturedString.h"
#include "foundation/utilities/MemMessageLog.h"
#include "platform/appkit/Controls.h"
#include "platform/testing/Events.h"

#include <unistd.h>

#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;
using Platform::Testing::CMenuResponder;

namespace {

typedef std::vector<std::string> Titles;
typedef std::vector<int> Indices;

class MenuElementsTest : public CElementsTest
{
protected:
    void TearDown() override
    {
        skin->Close();
        CElementsTest::TearDown();
    }
    int Errors(const std::string& text) const { return CountMessages(Core::IMessageLog::kError, text); }
};

TEST_F(MenuElementsTest, MenusAndEntriesOnlyWhereAMenuIsOpen)
{
    struct SCase
    {
        const char* text;
        int nestedErrors;
        int outsideErrors;
    };
    const SCase cases[] = {
        {"<COLUMN><POPUP_MENU><POPUP_MENU/></POPUP_MENU></COLUMN>", 1, 0},
        // After the end of the first, a second one is welcome.
        {"<COLUMN><POPUP_MENU/><POPUP_MENU><MENU_ITEM name=\"a\"/></POPUP_MENU></COLUMN>", 0, 0},
        {"<COLUMN><MENU_ITEM name=\"a\"/></COLUMN>", 0, 1},
        {"<COLUMN><MENU_SEPARATOR/></COLUMN>", 0, 1},
        {"<COLUMN><POPUP_MENU><MENU_ITEM name=\"a\"/></POPUP_MENU><MENU_SEPARATOR/></COLUMN>", 0, 1},
        // A file menu never becomes the parent of entries.
        {"<COLUMN><FILE_SELECT_MENU scan_on_load=\"false\"><MENU_ITEM name=\"a\"/></FILE_SELECT_MENU></COLUMN>", 0,
         1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        skin->Close();
        log.Clear();
        CBuilder& rig = AddBuilder();
        rig.Parse(c.text);
        EXPECT_EQ(c.nestedErrors, Errors("Cannot instantiate a popup menu within another"));
        EXPECT_EQ(c.outsideErrors, Errors("Cannot instantiate a menu item outside of a menu"));
        rig.handler->OnSkinEnd();
    }
}

TEST_F(MenuElementsTest, AMissingActionReadsActionNotFoundAndFailsTheLink)
{
    GUI::Testing::CTestWindow* window = AddWindow();
    ASSERT_TRUE(window->CreateNative(nullptr));
    CSkinUIElementsHandler::CHandlerState state;
    state.rootHost.window = window;
    Handler().RestoreHandlerState(state);
    Require("m.Popup");
    ASSERT_TRUE(builder->Parse("<COLUMN><POPUP_MENU id=\"m\"><MENU_ITEM name=\"Kept\"/>"
                               "<MENU_ITEM action_id=\"nothing\"/></POPUP_MENU></COLUMN>"));
    EXPECT_FALSE(Handler().OnSkinEnd());
    EXPECT_EQ(1, Errors("nothing: Unknown identifier (object does not exist)."));
    auto* popup =
        GetDictionaryObject<DataModel::Objects::IConstAction>(Model().GetObjectsDictionary(), "m.Popup", false);
    ASSERT_NE(nullptr, popup);
    CMenuResponder menus;
    popup->Execute();
    ASSERT_EQ(1u, menus.GetShown().size());
    EXPECT_EQ((Titles{"Kept", "Action Not Found"}), menus.GetShown()[0]);
}

// Whole skins whose menus are shown by their published actions and
// answered by the menu responder.
class MenuSkinTest : public CFixtureSkinTest
{
protected:
    // The fixture with every "@KEY@" replaced, opened; true when it loaded
    // without error.
    bool OpenWith(const std::string& fixture, const std::vector<std::pair<std::string, std::string>>& values)
    {
        std::string text = ReadText(std::string(TAVREL_UI_FIXTURES) + "/menus/" + fixture);
        for (const auto& value : values)
        {
            for (std::string::size_type at = text.find(value.first); at != std::string::npos;
                 at = text.find(value.first))
                text.replace(at, value.first.size(), value.second);
        }
        const std::string path = folder.Write("skin.xml", text);
        widget = std::make_unique<CGUISkinWidget>();
        widget->SetShowLoadingReport(false);
        widget->SetReportTarget(&report);
        widget->SetSize(Core::C2DSize(200, 100));
        const bool opened = widget->Open(Content(), path.c_str(), true);
        Display();
        for (const auto& message : report.GetMessages())
        {
            if (message.type == Core::IMessageLog::kError)
                ADD_FAILURE() << message.text.GetString();
        }
        return opened;
    }
    DataModel::Objects::IConstAction* Action(const char* id)
    {
        auto* action = GetDictionaryObject<DataModel::Objects::IConstAction>(Model().GetObjectsDictionary(), id, false);
        EXPECT_NE(nullptr, action) << id;
        return action;
    }
    // Runs the action with the answer given to the next menu; the titles
    // and ticks of the menu shown.
    void Show(const char* id, const std::vector<int>& choice = {})
    {
        if (choice.empty())
            menus.Dismiss();
        else
            menus.Choose(choice);
        if (auto* action = Action(id))
            action->Execute();
    }
    std::string Text(const char* id)
    {
        auto* text = GetDictionaryObject<DataModel::ICaptureString>(Model().GetObjectsDictionary(), id, false);
        EXPECT_NE(nullptr, text) << id;
        return text != nullptr && text->GetValue() != nullptr ? text->GetValue() : "";
    }
    std::string Dir(const std::string& relative) const { return folder.GetPath() + "/" + relative; }

    CMenuResponder menus;
};

TEST_F(MenuSkinTest, EntriesShowTheirActionTextSeparatorAndSubMenuWithTicksWhereTheParameterIsNotZero)
{
    ASSERT_TRUE(OpenWith("popup.xml", {}));
    Show("m.Popup");
    ASSERT_EQ(1u, menus.GetShown().size());
    // The action wins over the name; with children the name titles the
    // sub-menu and the action is not used.
    EXPECT_EQ((Titles{"Bump", "Half", "Negative", "Zero", "", "More"}), menus.GetShown()[0]);
    EXPECT_EQ((Indices{1, 2}), menus.GetChecked()[0]) << "0.5 and -1 tick, 0 does not";

    Param("half").SetValue(0.0);
    Param("zero").SetValue(1.0);
    Show("m.Popup");
    EXPECT_EQ((Indices{2, 3}), menus.GetChecked().back()) << "the ticks follow their parameters";

    Show("m.Popup", {0});
    EXPECT_EQ(1.0, Param("count").GetValue()) << "the chosen entry runs its action";
    Show("m.Popup", {5, 0});
    EXPECT_EQ(2.0, Param("count").GetValue()) << "so does an entry of a sub-menu";
}

// A folder tree in the scratch folder: files of several extensions, a file
// with no name before its dot, a sub-folder, a linked file and a link back
// to the folder itself.
class FileMenuTest : public MenuSkinTest
{
protected:
    void SetUp() override
    {
        MenuSkinTest::SetUp();
        for (const char* name : {"files/c.txt", "files/a.wav", "files/b.aif", "files/.hidden", "files/noext",
                                 "files/sub/d.aif"})
            folder.Write(name, "x");
        ASSERT_EQ(0, symlink(Dir("files/b.aif").c_str(), Dir("files/linked.aif").c_str()));
        ASSERT_EQ(0, symlink(Dir("files").c_str(), Dir("files/loop").c_str()));
    }
};

TEST_F(FileMenuTest, FileTypesChooseTheFilesListedFoldersFirstEachInNameOrderWithoutLinks)
{
    struct SCase
    {
        const char* attributes;
        Titles shown;
    };
    const SCase cases[] = {
        // Extensions carry their dot: "wav" matches nothing.
        {"file_types=\"wav;*.aif\"", {"sub", "b"}},
        {"file_types=\"*.*\"", {"sub", "a", "b", "c", "noext"}},
        {"", {"sub", "a", "b", "c", "noext"}},
        // ".*" accepts everything and ends the list.
        {"file_types=\".txt;.*;.aif\"", {"sub", "a", "b", "c", "noext"}},
        {"file_types=\".txt\"", {"sub", "c"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        ASSERT_TRUE(OpenWith("files.xml", {{"@DIR@", Dir("files")}, {"@ATTRIBUTES@", c.attributes}}));
        Show("f.Popup");
        EXPECT_EQ(c.shown, menus.GetShown().back());
        widget.reset();
    }
}

TEST_F(FileMenuTest, TheChosenFileIsWrittenRelativeToItsRootAndTickedAndARefreshWaitsForTheAction)
{
    ASSERT_TRUE(OpenWith("files.xml", {{"@DIR@", Dir("files")}, {"@ATTRIBUTES@", "scan_on_load=\"false\""}}));
    Show("f.Popup");
    EXPECT_EQ(Titles{}, menus.GetShown().back()) << "not scanned at load";
    Action("f.Refresh")->Execute();
    Show("f.Popup", {2});
    EXPECT_EQ("b.aif", Text("path"));
    EXPECT_EQ("b", Text("name"));
    EXPECT_EQ(0.0, Param("root").GetValue());
    Show("f.Popup");
    EXPECT_EQ(Indices{2}, menus.GetChecked().back());

    // A new file before the chosen one: the tick moves with it.
    folder.Write("files/a0.aif", "x");
    Action("f.Refresh")->Execute();
    Show("f.Popup");
    EXPECT_EQ(Indices{3}, menus.GetChecked().back());
    EXPECT_EQ("b.aif", Text("path"));

    // The path string selects what it names; a path no entry has clears
    // the tick and keeps the other objects.
    auto* path = GetDictionaryObject<DataModel::ICaptureString>(Model().GetObjectsDictionary(), "path", false);
    ASSERT_NE(nullptr, path);
    path->SetValue("sub\\d.aif");
    EXPECT_EQ("d", Text("name"));
    Show("f.Popup");
    EXPECT_EQ(Indices{}, menus.GetChecked().back()) << "the tick is inside the sub-menu";
    path->SetValue("c.txt");
    EXPECT_EQ("c", Text("name"));
    Show("f.Popup");
    EXPECT_EQ(Indices{4}, menus.GetChecked().back());
    path->SetValue("gone.txt");
    Show("f.Popup");
    EXPECT_EQ(Indices{}, menus.GetChecked().back());
    EXPECT_EQ("c", Text("name"));
}

TEST_F(FileMenuTest, AFileMenuInsideAnEntryIsItsSubMenu)
{
    ASSERT_TRUE(OpenWith("nested_files.xml", {{"@DIR@", Dir("files")}}));
    Show("m.Popup");
    EXPECT_EQ((Titles{"First", "Holder"}), menus.GetShown().back());
}

// The scanner on its own.
class DirectoryMenuBuilderTest : public ::testing::Test
{
protected:
    std::vector<std::string> Paths(CDirectoryMenuBuilder& builder)
    {
        std::vector<std::string> paths;
        for (const auto& entry : builder.GetEntries())
            paths.push_back(std::to_string(entry.rootIndex) + " " + entry.path);
        return paths;
    }
    CScratchFolder folder;
    GUI::CMenu menu;
};

TEST_F(DirectoryMenuBuilderTest, RootsAreComparedCaseSensitivelyAtFolderBoundaries)
{
    folder.Write("R1/a.txt", "x");
    folder.Write("R10/b.txt", "x");
    const std::string base = folder.GetPath() + "/";
    struct SCase
    {
        std::vector<std::string> roots;
        std::vector<std::string> paths;
    };
    const SCase cases[] = {
        {{base + "R1"}, {"0 a.txt", "-1 " + base + "R10/b.txt"}},
        {{base + "r1"}, {"-1 " + base + "R1/a.txt", "-1 " + base + "R10/b.txt"}},
        // The first root in list order that holds the file.
        {{base, base + "R1"}, {"0 R1/a.txt", "0 R10/b.txt"}},
        {{base + "R10", base + "R1\\"}, {"1 a.txt", "0 b.txt"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.roots.front());
        CDirectoryMenuBuilder builder(menu);
        builder.AddFolder((base + "R1").c_str());
        builder.AddFolder((base + "R10").c_str());
        for (const std::string& root : c.roots)
            builder.AddRootPath(root.c_str());
        builder.Scan();
        EXPECT_EQ(c.paths, Paths(builder));
    }
}

TEST_F(DirectoryMenuBuilderTest, TheScanStopsThirtyTwoFoldersDownAndEntersNoLinks)
{
    std::string relative = "top";
    for (int depth = 0; depth <= 40; ++depth)
    {
        folder.Write(relative + "/f.txt", "x");
        relative += "/d";
    }
    ASSERT_EQ(0, symlink(folder.GetPath().c_str(), (folder.GetPath() + "/top/up").c_str()));
    CDirectoryMenuBuilder builder(menu);
    builder.AddFolder((folder.GetPath() + "/top").c_str());
    builder.Scan();
    EXPECT_EQ(static_cast<std::size_t>(CDirectoryMenuBuilder::kMaxDepth + 1), builder.GetEntries().size());
}

// On this system "\" is a character of a file name: the file 'a\b.xml' and
// the file 'b.xml' of the folder 'a' are two entries, each chosen alone. A
// stored path that names no entry exactly still reads "\" as a separator.
TEST_F(DirectoryMenuBuilderTest, AFileNameHoldingABackslashIsAnEntryOfItsOwn)
{
    folder.Write("a/b.xml", "x");
    folder.Write("a\\b.xml", "x");
    folder.Write("c/d.xml", "x");
    CDirectoryMenuBuilder builder(menu);
    builder.AddFolder(folder.GetPath().c_str());
    builder.AddRootPath(folder.GetPath().c_str());
    builder.Scan();
    ASSERT_EQ((std::vector<std::string>{"0 a/b.xml", "0 c/d.xml", "0 a\\b.xml"}), Paths(builder));

    DataModel::Objects::CCaptureString path;
    builder.SetFilePathString(&path);
    struct SCase
    {
        const char* written;
        int entry;
    };
    const SCase cases[] = {
        {"a\\b.xml", 2}, {"a/b.xml", 0}, {"a//b.xml", 0}, {"c\\d.xml", 1}, {"a\\b.xml", 2},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.written);
        path.SetValue(c.written);
        EXPECT_EQ(c.entry, builder.GetCurrentEntry());
    }
    for (int entry : {2, 0, 2})
    {
        builder.SelectEntry(entry);
        EXPECT_EQ(builder.GetEntries()[entry].path, path.GetValue());
        EXPECT_EQ(entry, builder.GetCurrentEntry()) << "choosing one selects no other";
    }
    builder.Scan();
    EXPECT_EQ(2, builder.GetCurrentEntry()) << "found again by a new scan";
    builder.Disconnect();
}

// A huge tree opens at once: the scan reads at most kMaxEntries entries
// (folders among them, files of any type) in all its folders, ends the menu
// with a disabled item saying so and warns once.
TEST_F(DirectoryMenuBuilderTest, TheScanStopsAtTheEntryLimitAndSaysSo)
{
    const std::size_t limit = CDirectoryMenuBuilder::kMaxEntries;
    folder.Write("big/sub/inner.txt", "x");
    for (std::size_t i = 0; i + 1 < limit; ++i)
        folder.Write("big/f" + std::to_string(i) + (i % 2 == 0 ? ".txt" : ".wav"), "");
    folder.Write("later/late.txt", "x");
    CoreUtilities::CMemMessageLog log;
    CDirectoryMenuBuilder builder(menu);
    builder.SetMessageLog(&log);
    builder.AddFileType(".txt");
    builder.AddFolder((folder.GetPath() + "/big").c_str());
    builder.AddFolder((folder.GetPath() + "/later").c_str());

    builder.Scan();
    EXPECT_EQ(limit / 2, builder.GetEntries().size())
        << "the first folder's entries, its sub-folder among them, use up the limit";
    for (const auto& entry : builder.GetEntries())
        EXPECT_NE("late", entry.name) << "the next folder is not read";
    const std::vector<NSMenuItem*>& items = menu.GetNativeMenu()->GetItems();
    ASSERT_FALSE(items.empty());
    EXPECT_STREQ(("More than " + std::to_string(limit) + " entries: not all are listed").c_str(),
                 items.back()->GetTitle());
    EXPECT_FALSE(items.back()->IsEnabledItem());
    ASSERT_EQ(1, log.GetCount());
    EXPECT_EQ(static_cast<int>(Core::IMessageLog::kWarning), log.GetMessages()[0].type);
    EXPECT_EQ("FILE_SELECT_MENU: more than " + std::to_string(limit) + " entries under '" + folder.GetPath() +
                  "/big': the menu stops after " + std::to_string(limit),
              std::string(log.GetMessages()[0].text.GetString()));

    // Exactly the limit: everything is listed and nothing said.
    ::unlink((folder.GetPath() + "/big/f0.txt").c_str());
    log.Clear();
    CDirectoryMenuBuilder exact(menu);
    exact.SetMessageLog(&log);
    exact.AddFolder((folder.GetPath() + "/big").c_str());
    exact.Scan();
    EXPECT_EQ(limit - 1, exact.GetEntries().size()) << "every file and the sub-folder's file";
    EXPECT_EQ(0, log.GetCount());
}

TEST_F(DirectoryMenuBuilderTest, SelectingOutOfRangeWritesNothingAndAMissingFolderListsNothing)
{
    folder.Write("a.txt", "x");
    CDirectoryMenuBuilder builder(menu);
    builder.AddFolder((folder.GetPath() + "/absent").c_str());
    builder.AddFolder(folder.GetPath().c_str());
    builder.Scan();
    ASSERT_EQ(1u, builder.GetEntries().size());
    DataModel::Objects::CCaptureParam selection;
    selection.GetInfo().SetMin(-1.0);
    selection.GetInfo().SetMax(10.0);
    selection.SetValue(-1.0);
    builder.SetSelectedIndexParam(&selection);
    builder.SelectEntry(1);
    EXPECT_EQ(-1.0, selection.GetValue());
    EXPECT_EQ(1, builder.GetCurrentEntry());
    selection.SetValue(0.0);
    EXPECT_EQ(0, builder.GetCurrentEntry()) << "the selection parameter selects";
    builder.Disconnect();
}

} // namespace
