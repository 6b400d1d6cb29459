/*
 * Checks how OpenDocument turns a path and an optional application into one program run, or into
 * none. A recording program takes the desktop opener's place and logs its name, its arguments in
 * brackets and an end mark, so a test compares the whole command line. The boolean result is
 * checked beside the log, because a program can run and still report failure.
 */
#include "gui/macos/OpenDocument.h"
#include "foundation/system/SystemFolders.h"
#include "platform/appkit/Workspace.h"
#include "platform/testing/RecordingOpener.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Tavrel::System;

namespace {

// The recording program stands in for the opener (see RecordingOpener.h).
class OpenDocumentTest : public ::testing::Test
{
protected:
    void TearDown() override { SetStandardFoldersRoot(nullptr); }

    void SetStatus(int status) { m_opener.SetStatus(status); }
    std::vector<std::string> Log() const { return m_opener.Log(); }

    // Must stay ahead of the two references below: they bind to what its getters return, and
    // members are initialised in declaration order.
    Tavrel::Platform::Testing::CRecordingOpener m_opener;
    const std::string& m_folder = m_opener.GetFolder();
    const std::string& m_program = m_opener.GetProgram();
};

} // namespace

TEST_F(OpenDocumentTest, ArgumentsReachTheProgramExactlyAsOneEach)
{
    // A null and an empty application both choose the opener, and a pair of enclosing quotes is
    // taken off the path. "Finder" passes the holding folder instead: a closing slash is ignored,
    // so "/Users/me/Presets/" gives "/Users/me", and "/top" gives "/".
    struct
    {
        const char* path;
        const char* application;
        std::vector<std::string> log;
    } const cases[] = {
        {"a b;rm -rf x", nullptr, {"recorder", "[a b;rm -rf x]", "<end>"}},
        {"$(touch pwned) `id` | > &", "", {"recorder", "[$(touch pwned) `id` | > &]", "<end>"}},
        {"\"/Users/me/My File.txt\"", nullptr, {"recorder", "[/Users/me/My File.txt]", "<end>"}},
        {"http://example.com/?a=1&b=2", nullptr, {"recorder", "[http://example.com/?a=1&b=2]", "<end>"}},
        // Revealing opens the holding folder.
        {"/Users/me/Presets/Lead.preset", "Finder", {"recorder", "[/Users/me/Presets]", "<end>"}},
        {"/Users/me/Presets/", "Finder", {"recorder", "[/Users/me]", "<end>"}},
        {"/top", "Finder", {"recorder", "[/]", "<end>"}},
    };
    for (const auto& c : cases)
    {
        // The log grows with each run, so it is removed to leave just this case's three entries.
        std::remove((m_folder + "/log").c_str());
        EXPECT_TRUE(OpenDocument(c.path, c.application)) << c.path;
        EXPECT_EQ(Log(), c.log) << c.path;
    }
    struct stat info;
    EXPECT_NE(stat((m_folder + "/pwned").c_str(), &info), 0);
    EXPECT_NE(stat("pwned", &info), 0);
}

TEST_F(OpenDocumentTest, FinderWithoutPathOpensTheDocumentsFolder)
{
    SetStandardFoldersRoot(m_folder.c_str());
    EXPECT_TRUE(OpenDocument("", "Finder"));
    EXPECT_EQ(Log(), (std::vector<std::string>{"recorder", "[" + m_folder + "/Documents]", "<end>"}));
}

TEST_F(OpenDocumentTest, AnApplicationIsRunWithThePath)
{
    const std::string quoted = "\"" + m_program + "\"";
    EXPECT_TRUE(OpenDocument("/Users/me/a b.txt", quoted.c_str()));
    EXPECT_TRUE(OpenDocument(nullptr, m_program.c_str()));
    EXPECT_EQ(Log(), (std::vector<std::string>{"recorder", "[/Users/me/a b.txt]", "<end>", "recorder", "<end>"}));
}

TEST_F(OpenDocumentTest, TheExitStatusIsTheAnswer)
{
    SetStatus(1);
    EXPECT_FALSE(OpenDocument("/Users/me/missing.txt", nullptr));
    // Three entries show that the program did run; the false comes from its exit status of 1.
    EXPECT_EQ(Log().size(), 3u);
    Tavrel::Platform::SetDesktopOpener("/nonexistent/opener");
    EXPECT_FALSE(OpenDocument("/Users/me/a.txt", nullptr));
    EXPECT_FALSE(OpenDocument("/Users/me/a.txt", "/nonexistent/program"));
}

TEST_F(OpenDocumentTest, APathThatLooksLikeAnOptionRunsNothing)
{
    // The quoted "-x" is refused too, so quotes do not hide a leading dash.
    for (const char* path : {"-e", "--help", "\"-x\"", "-/x/y"})
    {
        EXPECT_FALSE(OpenDocument(path, nullptr)) << path;
        EXPECT_FALSE(OpenDocument(path, "Finder")) << path;
        EXPECT_FALSE(OpenDocument(path, m_program.c_str())) << path;
    }
    EXPECT_TRUE(Log().empty());
}

TEST_F(OpenDocumentTest, NothingToOpenRunsNothing)
{
    EXPECT_FALSE(OpenDocument(nullptr, nullptr));
    EXPECT_FALSE(OpenDocument("", ""));
    EXPECT_TRUE(Log().empty());
}
