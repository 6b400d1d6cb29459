#include "SkinEngine/ui/SkinCustomActions.h"

#include "SkinEngine/ui/tests/support/FixtureSkin.h"
#include "gui/macos/tests/support/PanelResponder.h"
#include "platform/testing/Events.h"
#include "platform/testing/RecordingOpener.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace Tavrel {
namespace AppEngine {
namespace Testing {
namespace {

// Shared by the dialog tests and, through a derived fixture, the message box tests. The roots R1
// and R2 used in the tests are folders below Root().
class SkinCustomActionsTest : public CFixtureSkinTest
{
protected:
    void SetUp() override
    {
        // The base goes first. Cancelling is the starting state, so a test that only looks at how
        // a panel was opened need not call Answer.
        CFixtureSkinTest::SetUp();
        panels.cancel = true;
    }
    std::string Root() const { return folder.GetPath(); }
    void MakeFolder(const std::string& relative)
    {
        // A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_TRUE(System::CFilePath::CreateDirectories((Root() + "/" + relative).c_str()));
    }

    // The panels answer the path given, or cancel when none is.
    void Answer(const std::string& path)
    {
        // Both fields are set on each call, so a later Answer("") turns an earlier choice back
        // into a cancel.
        panels.answer = path;
        panels.cancel = path.empty();
    }

    // Holds the scripted answer and what the panel was last asked for. As a member of the derived
    // class it is destroyed before the members of the base fixture.
    GUI::Testing::CScriptedPanelResponder panels;
};

// Root indices count from 0: R1 is 0 and R2 is 1. "presets" is made in R2, so the dialog starts
// there, and choosing R2/presets/b.xml stores "presets/b.xml", the name "b" and root 1.
TEST_F(SkinCustomActionsTest, AStoredPathOpensInTheRootThatHoldsItsFolderAndAChoiceStoresItRelative)
{
    ASSERT_TRUE(OpenWithRoot("custom_actions/dialogs.xml"));
    MakeFolder("R2/presets");
    // The test makes the folder but not a.xml, so finding the root must rest on the folder, not on
    // the file.
    String("path").SetValue("presets/a.xml");
    Answer(Root() + "/R2/presets/b.xml");
    Run("open");
    ASSERT_EQ(1, panels.runs);
    EXPECT_TRUE(panels.open);
    // The comparison is exact, trailing slash included. The first-root fallback and the folder
    // chooser hand over a directory without one.
    EXPECT_EQ(Root() + "/R2/presets/", panels.directory);
    EXPECT_EQ("a.xml", panels.file);
    EXPECT_EQ((std::vector<std::string>{"xml", "preset"}), panels.types);
    EXPECT_TRUE(panels.packagesAsFolders);
    EXPECT_STREQ("presets/b.xml", String("path").GetValue());
    EXPECT_STREQ("b", String("name").GetValue());
    EXPECT_EQ(1, Param("root").GetValue());
    EXPECT_EQ(1, Param("result").GetValue());
}

// Roots are this system's folders: exact case, whole components.
TEST_F(SkinCustomActionsTest, AChoiceOutsideEveryRootStaysAbsoluteWithRootIndexMinusOne)
{
    ASSERT_TRUE(OpenWithRoot("custom_actions/dialogs.xml"));
    MakeFolder("R1");
    // Three near misses: "r1" differs from R1 in case, "R10" merely begins with the letters of R1,
    // and the last path shares nothing with the roots. A plain prefix test would wrongly turn the
    // second into "0/x.xml".
    for (const std::string& outside : {Root() + "/r1/x.xml", Root() + "/R10/x.xml", std::string("/elsewhere/y.xml")})
    {
        Answer(outside);
        Run("open");
        EXPECT_EQ(outside, String("path").GetValue());
        EXPECT_EQ(-1, Param("root").GetValue()) << outside;
        EXPECT_EQ(1, Param("result").GetValue());
    }
    // A choice inside R1 after three outside it shows that the index -1 does not stick: it becomes
    // 0 and the path is relative again.
    Answer(Root() + "/R1/x.xml");
    Run("open");
    EXPECT_STREQ("x.xml", String("path").GetValue());
    EXPECT_EQ(0, Param("root").GetValue());
}

// No Answer is given, so the panel cancels as SetUp left it.
TEST_F(SkinCustomActionsTest, CancellingASaveSetsTheResultZeroInOneGestureAndKeepsTheStrings)
{
    ASSERT_TRUE(OpenWithRoot("custom_actions/dialogs.xml"));
    String("path").SetValue("kept.xml");
    String("name").SetValue("proposed");
    CGestureLog gestures;
    // The watches are attached after the strings are set and just before the run, so the log holds
    // nothing but what the cancel does to "result".
    gestures.WatchCapture("result", Param("result"));
    gestures.WatchValue("result", Param("result").GetValueChangedEvent());
    Run("save");
    ASSERT_EQ(1, panels.runs);
    EXPECT_EQ((std::vector<std::string>{"result begin", "result value", "result end"}), gestures.GetEntries());
    EXPECT_EQ(0, Param("result").GetValue());
    EXPECT_STREQ("kept.xml", String("path").GetValue());
    EXPECT_STREQ("proposed", String("name").GetValue());
}

TEST_F(SkinCustomActionsTest, ASaveWithoutAResolvedPathOpensTheMadeDefaultFolderWithTheStoredName)
{
    ASSERT_TRUE(OpenWithRoot("custom_actions/dialogs.xml"));
    const std::string made = Root() + "/made/on/demand";
    // The folder must be absent beforehand, or finding it afterwards would not show that the run
    // made it.
    ASSERT_FALSE(System::CFilePath::Exists(made.c_str()));
    // "nowhere" is not made in a root, so the path does not resolve, yet its last component
    // "kept.xml" is still proposed as the file name.
    String("path").SetValue("nowhere/kept.xml");
    Run("save");
    EXPECT_TRUE(System::CFilePath::IsDirectory(made.c_str()));
    EXPECT_FALSE(panels.open);
    EXPECT_EQ(made + "/", panels.directory);
    EXPECT_EQ("kept.xml", panels.file);
    // Only the exact word "false" stops bundles being browsed.
    EXPECT_TRUE(panels.packagesAsFolders);
    // "*" lets every file through; no extension is forced on the name.
    EXPECT_FALSE(panels.typesGiven);

    // With no path to take a name from, the proposal comes from the "name" string instead.
    String("path").SetValue("");
    String("name").SetValue("proposed");
    Run("save");
    EXPECT_EQ("proposed", panels.file);
}

TEST_F(SkinCustomActionsTest, WithoutAFilePathStringTheRootsLeaveTheDialogAloneAndTheChoiceIsReported)
{
    ASSERT_TRUE(OpenWithRoot("custom_actions/dialogs.xml"));
    MakeFolder("R1");
    // The test does not make "sub". The choice still counts as inside R1, giving root 0 and the
    // name "c" without its extension.
    Answer(Root() + "/R1/sub/c.preset");
    Run("bare");
    EXPECT_TRUE(panels.open);
    EXPECT_EQ("", panels.file);
    EXPECT_FALSE(panels.packagesAsFolders);
    EXPECT_STREQ("c", String("name").GetValue());
    EXPECT_EQ(0, Param("root").GetValue());
    EXPECT_EQ(1, Param("result").GetValue());
}

TEST_F(SkinCustomActionsTest, ARootIndexOutOfRangeFallsBackToTheFirstRootAsFolder)
{
    ASSERT_TRUE(OpenWithRoot("custom_actions/dialogs.xml"));
    // Index 5 is past the last root, and the stored folder "missing" exists in none, so neither
    // can supply a starting folder.
    Param("root").SetValue(5);
    String("path").SetValue("missing/a.xml");
    Run("open");
    EXPECT_EQ(Root() + "/R1", panels.directory);
    // An open dialog proposes no name for a path that did not resolve.
    EXPECT_EQ("", panels.file);
    // The test does not create R1 itself, so the fallback also has to leave a real folder behind
    // for the panel to start in.
    EXPECT_TRUE(System::CFilePath::IsDirectory((Root() + "/R1").c_str()));
}

TEST(SkinCustomActionsDefaults, TheSaveExtensionIsTheFirstPatternAndNoneForAWildcard)
{
    // The list is cut at the first semicolon and a leading "*." is dropped: "*.preset;*.xml" gives
    // "preset". Everything after that "*." is kept, so "*.tar.gz" gives "tar.gz", and a bare "xml"
    // passes unchanged.
    const struct
    {
        const char* types;
        const char* extension;
    } cases[] = {{"*.preset;*.xml", "preset"}, {"*", ""}, {"*.*", ""}, {"xml", "xml"}, {"", ""}, {"*.tar.gz", "tar.gz"}};
    for (const auto& c : cases)
        EXPECT_STREQ(c.extension, CLaunchFileSaveDialogAction::DefaultExtensionOf(c.types).GetString()) << c.types;
}

TEST_F(SkinCustomActionsTest, TheFolderChooserStartsInTheRootHoldingTheFolderAndStoresTheChoiceRelative)
{
    ASSERT_TRUE(OpenWithRoot("custom_actions/dialogs.xml"));
    MakeFolder("R2/banks");
    // "banks" exists in R2, so the chooser starts there. The choice lies in R1 and is stored
    // relative to that root, as "other".
    String("path").SetValue("banks");
    Answer(Root() + "/R1/other");
    Run("folder");
    EXPECT_EQ(Root() + "/R2/banks", panels.directory);
    EXPECT_STREQ("other", String("path").GetValue());
    // A cancel after a choice must leave the chosen value alone.
    Answer("");
    Run("folder");
    EXPECT_STREQ("other", String("path").GetValue());
}

TEST_F(SkinCustomActionsTest, LookupsReportTheMissingAndTheWrongTypedObjectsAtTheLink)
{
    // The widget is opened by hand because this load is expected to fail, while the other tests
    // require OpenWithRoot to succeed.
    widget = std::make_unique<CGUISkinWidget>();
    const std::string text = ReadText(std::string(TAVREL_UI_FIXTURES) + "/custom_actions/lookups.xml");
    const std::string path = folder.Write("skin.xml", text);
    widget->SetShowLoadingReport(false);
    // Set before Open, since the lookups report while the skin is being linked.
    widget->SetReportTarget(&report);
    // A failed lookup fails the link.
    EXPECT_FALSE(widget->Open(Content(), path.c_str(), true));
    // An object of the wrong type and an absent one give different messages, each reported once.
    EXPECT_EQ(1, CountReported(0, "result: Unknown writable string identifier (wrong object type)."));
    EXPECT_EQ(1, CountReported(0, "missing: Unknown identifier (object does not exist)."));
}

TEST(SkinCustomActionsLogs, SetMessageLogHandsBackTheLogSetBefore)
{
    // Declared before the factory and the action, so the logs outlive the objects that point to
    // them.
    CoreUtilities::CMemMessageLog first, second;
    CLaunchFolderSelectDialogActionFactory factory;
    EXPECT_EQ(nullptr, factory.SetMessageLog(&first));
    EXPECT_EQ(&first, factory.SetMessageLog(&second));
    // Passing null detaches the log and still returns the one in place, so a caller can restore
    // what it found.
    EXPECT_EQ(&second, factory.SetMessageLog(nullptr));
    CLaunchFileOpenDialogAction action("", "*");
    EXPECT_EQ(nullptr, action.SetMessageLog(&first));
    EXPECT_EQ(&first, action.SetMessageLog(&second));
}

class MessageBoxActionsTest : public SkinCustomActionsTest
{
protected:
    void SetUp() override
    {
        SkinCustomActionsTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the tests below can rely
        // on a loaded skin.
        ASSERT_TRUE(OpenWithRoot("custom_actions/boxes.xml"));
    }
    Platform::Testing::CModalResponder responder;
};

TEST_F(MessageBoxActionsTest, TheButtonsEndAtTheFirstMissingCaptionAndThePressedOneRunsItsAction)
{
    // Scripted before Run, because the box is answered while the action is running.
    responder.PressButton(0);
    Run("gap");
    // Must stop the test on failure: front() on an empty list is undefined.
    ASSERT_EQ(1u, responder.GetShown().size());
    const auto& shown = responder.GetShown().front();
    EXPECT_EQ(std::vector<std::string>{"A"}, shown.buttons);
    EXPECT_EQ("T", shown.messageText);
    EXPECT_EQ("M", shown.informativeText);
    EXPECT_EQ(NSCriticalAlertStyle, shown.style);
    // The result is the pressed button's index from 0, so "A" stores 0, and its action raises
    // "hits_a" to 1.
    EXPECT_EQ(0, Param("result").GetValue());
    EXPECT_EQ(1, Param("hits_a").GetValue());
    // "button2_action_id" names nothing, yet the skin loaded: it was never
    // looked up.
    EXPECT_EQ(0, CountReported(0, "not_there: Unknown identifier (object does not exist)."));
}

TEST_F(MessageBoxActionsTest, ATimedOutBoxTakesTheCloseButtonInOneGestureAndRunsNoAction)
{
    CGestureLog gestures;
    gestures.WatchCapture("result", Param("result"));
    gestures.WatchValue("result", Param("result").GetValueChangedEvent());
    responder.LeaveOpen();
    Run("timed");
    // Counting from 0, 3 is the fourth button. The time-out stores that index, but the button's
    // action is not run as it would be for a press.
    EXPECT_EQ(3, Param("result").GetValue());
    EXPECT_EQ((std::vector<std::string>{"result begin", "result value", "result end"}), gestures.GetEntries());
    EXPECT_EQ(0, Param("hits_a").GetValue());
    EXPECT_EQ(0, Param("hits_d").GetValue());
}

TEST_F(MessageBoxActionsTest, WithoutACloseButtonATimeOutStoresMinusOneAndAnUnknownStyleIsInformational)
{
    responder.LeaveOpen();
    Run("unclosed");
    // Button indices start at 0, so -1 cannot be mistaken for a press.
    EXPECT_EQ(-1, Param("result").GetValue());
    ASSERT_EQ(1u, responder.GetShown().size());
    EXPECT_EQ(NSInformationalAlertStyle, responder.GetShown().front().style);
}

// A url can come back from a preset: only web and mail addresses and files
// inside the roots are opened, and never with the program the skin names.
TEST_F(MessageBoxActionsTest, OnlyWebAddressesAndExistingPathsInsideTheRootsAreOpenedByTheSystem)
{
    Platform::Testing::CRecordingOpener opener;
    // The file outside "docs" really exists, so refusing it cannot be put down to a missing file.
    folder.Write("docs/manual.pdf", "pdf");
    folder.Write("secret.txt", "no");
    // A link inside the root that leads out of it.
    ASSERT_EQ(0, ::symlink((Root() + "/secret.txt").c_str(), (Root() + "/docs/out.txt").c_str()));
    Run("web");
    const struct
    {
        // "bound" resolves against the "docs" folder and "rootless" has no root, so the same
        // manual opens through the first and not the second, while a web address opens through
        // both kinds. A doubled slash inside an accepted path is reduced to one.
        const char* action;
        std::string target;
        std::string opened; // empty: nothing runs
    } cases[] = {
        {"bound", "manual.pdf", Root() + "/docs/manual.pdf"},
        {"bound", "//manual.pdf", ""}, // absolute: the file system's root
        {"bound", Root() + "/docs//manual.pdf", Root() + "/docs/manual.pdf"},
        {"bound", "../secret.txt", ""},
        {"bound", Root() + "/secret.txt", ""},
        {"bound", "missing.pdf", ""},
        {"bound", "out.txt", ""},
        {"bound", "mailto:someone@example.org", "mailto:someone@example.org"},
        {"bound", "file:///etc/passwd", ""},
        {"bound", "", ""},
        {"rootless", Root() + "/docs/manual.pdf", ""},
        {"rootless", "HTTP://example.org", "HTTP://example.org"},
    };
    // Grows across the cases and starts with the address opened by "web". A refused target adds
    // nothing, so an unwanted opening shows up as an extra entry.
    std::vector<std::string> expected{"https://example.org/a?b"};
    for (const auto& c : cases)
    {
        String("target").SetValue(c.target.c_str());
        Run(c.action);
        if (!c.opened.empty())
            expected.push_back(c.opened);
        EXPECT_EQ(expected, opener.Arguments()) << c.action << " " << c.target;
    }
    // Searches the complete log lines, not just the arguments compared above, so a program name
    // would be found as well.
    for (const std::string& line : opener.Log())
        EXPECT_EQ(std::string::npos, line.find("xterm"));
}

TEST_F(MessageBoxActionsTest, OpenDirectoryShowsAFolderOrTheFolderOfAFileFoundInTheRoots)
{
    Platform::Testing::CRecordingOpener opener;
    folder.Write("docs/banks/one.bank", "x");
    const struct
    {
        // A folder opens itself, a file opens the folder that holds it, and an absolute path is
        // accepted when it lies inside the root. All three end at the same folder.
        std::string target;
        std::string opened;
    } cases[] = {
        {"banks", Root() + "/docs/banks"},
        {"banks/one.bank", Root() + "/docs/banks"},
        {Root() + "/docs//banks", Root() + "/docs/banks"},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases)
    {
        String("target").SetValue(c.target.c_str());
        Run("dir");
        expected.push_back(c.opened);
        EXPECT_EQ(expected, opener.Arguments()) << c.target;
    }
    // An empty target opens nothing, so the list stays at its three entries.
    String("target").SetValue("");
    Run("dir");
    EXPECT_EQ(expected, opener.Arguments());
}

} // namespace
} // namespace Testing
} // namespace AppEngine
} // namespace Tavrel
