/*
 * Checks which program the shared workspace starts for each request, with which arguments, and
 * what it answers. A recording program takes the place of the desktop opener and logs its runs;
 * the tests send selectors through Ask, then compare that log and the boolean answer. The opener,
 * its exit status and the folder root are settings that the tests change as they go, so the order
 * of steps within a test matters.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/appkit/Workspace.h"
#include "platform/folders/StandardFolders.h"
#include "platform/testing/Fixture.h"
#include "platform/testing/RecordingOpener.h"

using namespace Tavrel::Platform;

namespace {

// The recording program stands in for the opener; "editor", a link to it,
// is an application of its own, so the log tells the two apart.
class WorkspaceTest : public Testing::CPlatformTest
{
protected:
    void SetUp() override
    {
        CPlatformTest::SetUp();
        m_editor = m_opener.GetFolder() + "/editor";
        // The log shows the name a program was started under, so a link is enough to make the same
        // recorder appear as "editor".
        ASSERT_EQ(symlink(m_opener.GetProgram().c_str(), m_editor.c_str()), 0);
    }

    void TearDown() override
    {
        // Done after each test, so a folder root set by one does not carry over to the next.
        SetStandardFoldersRoot("");
        CPlatformTest::TearDown();
    }

    // Sends the selector with the texts as strings (null stays nil).
    bool Ask(const char* selector, const char* first, const char* second = nullptr)
    {
        NSString* one = first != nullptr ? NSString::Create(first) : nullptr;
        NSString* two = second != nullptr ? NSString::Create(second) : nullptr;
        id workspace = Send<id>(NSWorkspace::GetNativeClass(), "sharedWorkspace");
        // Tells one argument from two by the colons. In "openFile:" the first and last colon are
        // both at 8; in "openFile:withApplication:" they are at 8 and 24, so the second text is
        // passed too, nil when it was left out.
        const bool answer = std::string(selector).find(':') == std::string(selector).rfind(':')
                                ? Send<bool>(workspace, selector, one)
                                : Send<bool>(workspace, selector, one, two);
        for (NSString* text : {one, two})
            if (text != nullptr)
                text->Release();
        return answer;
    }

    Testing::CRecordingOpener m_opener;
    std::string m_editor;
};

} // namespace

TEST_F(WorkspaceTest, EachCallRunsItsProgramWithItsArgumentsAsGiven)
{
    SetStandardFoldersRoot(m_opener.GetFolder());
    // Expected for "Finder", which opens the documents folder under the root set above. The log
    // puts brackets around an argument.
    const std::string documents = "[" + m_opener.GetFolder() + "/Documents]";
    const struct
    {
        const char* selector;
        const char* first;
        const char* second;
        std::vector<std::string> log;
    } cases[] = {
        {"openFile:", "/Users/me/a b;c.txt", nullptr, {"recorder", "[/Users/me/a b;c.txt]", "<end>"}},
        {"openFile:", "http://example.com/?a=1&b=2", nullptr, {"recorder", "[http://example.com/?a=1&b=2]", "<end>"}},
        {"openFile:withApplication:", "/Users/me/a.txt", nullptr, {"recorder", "[/Users/me/a.txt]", "<end>"}},
        {"openFile:withApplication:", "/Users/me/a.txt", "", {"recorder", "[/Users/me/a.txt]", "<end>"}},
        {"openFile:withApplication:", "$(id) `id`", m_editor.c_str(), {"editor", "[$(id) `id`]", "<end>"}},
        {"selectFile:inFileViewerRootedAtPath:", "/Users/me/Presets/Lead.preset", "/elsewhere",
         {"recorder", "[/Users/me/Presets]", "<end>"}},
        {"selectFile:inFileViewerRootedAtPath:", "Lead.preset", nullptr, {"recorder", "[.]", "<end>"}},
        {"launchApplication:", m_editor.c_str(), nullptr, {"editor", "<end>"}},
        {"launchApplication:", "Finder", nullptr, {"recorder", documents, "<end>"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.selector) + " " + c.first);
        // The log is compared whole, so each case starts empty; an extra run or argument would
        // show. The text `$(id)` has to arrive unchanged, and selecting a file opens its folder,
        // "." for a bare name.
        m_opener.Forget();
        EXPECT_TRUE(Ask(c.selector, c.first, c.second));
        EXPECT_EQ(m_opener.Log(), c.log);
    }
}

TEST_F(WorkspaceTest, PathsThatLookLikeOptionsOrAreMissingRunNothing)
{
    // An object that is not a string has to be refused like a bad path.
    NSArray* notAString = NSArray::Create({});
    id workspace = Send<id>(NSWorkspace::GetNativeClass(), "sharedWorkspace");
    EXPECT_FALSE(Send<bool>(workspace, "openFile:", notAString));
    notAString->Release();
    for (const char* path : {"-e", "--help", "-/x/y", "", static_cast<const char*>(nullptr)})
    {
        SCOPED_TRACE(path != nullptr ? path : "nil");
        EXPECT_FALSE(Ask("openFile:", path));
        EXPECT_FALSE(Ask("openFile:withApplication:", path, m_editor.c_str()));
        EXPECT_FALSE(Ask("selectFile:inFileViewerRootedAtPath:", path, nullptr));
    }
    EXPECT_FALSE(Ask("launchApplication:", ""));
    // Looked at once, after all the calls: the log was never cleared, so one started program
    // anywhere above would show.
    EXPECT_TRUE(m_opener.Log().empty());
}

TEST_F(WorkspaceTest, TheProgramsExitStatusIsTheAnswer)
{
    m_opener.SetStatus(2);
    EXPECT_FALSE(Ask("openFile:", "/Users/me/a.txt"));
    EXPECT_FALSE(Ask("launchApplication:", m_editor.c_str()));
    // Both programs did run, the second without arguments, so the false answers come from status 2
    // and not from a failed start.
    EXPECT_EQ(m_opener.Arguments(), (std::vector<std::string>{"/Users/me/a.txt", ""}));
    m_opener.SetStatus(0);
    // The status is 0 again, so false here can only mean that the program did not start.
    EXPECT_FALSE(Ask("openFile:withApplication:", "/Users/me/a.txt", "/nonexistent/program"));
    SetDesktopOpener("/nonexistent/opener");
    EXPECT_FALSE(Ask("openFile:", "/Users/me/a.txt"));
    EXPECT_FALSE(Ask("launchApplication:", "Finder"));
    // Putting the recorder back makes the same call succeed, so an earlier failure is not
    // remembered.
    SetDesktopOpener(m_opener.GetProgram().c_str());
    EXPECT_TRUE(Ask("openFile:", "/Users/me/a.txt"));
}
