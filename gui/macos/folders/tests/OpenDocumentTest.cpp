/*
 * Runs the opener for real, with a shell script in its place that records what it was given, and
 * compares the recorded lines with the expected ones. SetUp makes a scratch folder, writes the
 * script and its exit status there and installs the script through SetDocumentOpener; TearDown
 * undoes this. OpenDocument waits for its child, so the log is complete when the call returns and
 * Log can read it at once.
 */
#include "gui/macos/folders/SystemFolders.h"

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

// A scratch folder with a recording program that stands in for the opener:
// it writes its program name and each argument on a line of its own (an
// argument "<end>" line closes each run) and exits with the status kept in
// the file "status".
class OpenDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/tavrel-open-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        m_program = m_folder + "/recorder";
        std::ofstream script(m_program);
        // The brackets show where an argument ends: "a b" passed whole gives one line "[a b]",
        // passed split it gives two. Runs are appended, so several calls in one test leave their
        // records in order.
        script << "#!/bin/sh\n"
               << "{ printf '%s\\n' \"$(basename \"$0\")\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; "
               << "echo '<end>'; } >> '" << m_folder << "/log'\n"
               << "exit $(cat '" << m_folder << "/status')\n";
        // Closed before any run: the text must have reached the file, and Linux does not execute a
        // file that is still open for writing.
        script.close();
        chmod(m_program.c_str(), 0755);
        SetStatus(0);
        SetDocumentOpener(m_program.c_str());
    }

    void TearDown() override
    {
        // The opener and the root hold for the whole process; left alone, they would point the
        // next test into a deleted folder.
        SetDocumentOpener(nullptr);
        SetStandardFoldersRoot(nullptr);
        const std::string command = "rm -rf '" + m_folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // The script reads the file at each run, so a test can change the answer without writing the
    // script again.
    void SetStatus(int status)
    {
        std::ofstream file(m_folder + "/status");
        file << status << "\n";
    }

    // The recorded lines; empty when nothing ran.
    std::vector<std::string> Log() const
    {
        // Without a log file the stream fails to open, the loop ends at once and the list stays
        // empty.
        std::ifstream file(m_folder + "/log");
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(file, line))
            lines.push_back(line);
        return lines;
    }

    std::string m_folder;
    std::string m_program;
};

} // namespace

TEST_F(OpenDocumentTest, ArgumentsReachTheProgramExactlyAsOneEach)
{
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
        // The script appends, so without this a case would also see the lines of the cases before
        // it.
        std::remove((m_folder + "/log").c_str());
        EXPECT_TRUE(OpenDocument(c.path, c.application)) << c.path;
        EXPECT_EQ(Log(), c.log) << c.path;
    }
    struct stat info;
    // Had a shell seen the second case, its "touch" would have made this file in the working
    // folder; the scratch folder is checked as well.
    EXPECT_NE(stat((m_folder + "/pwned").c_str(), &info), 0);
    EXPECT_NE(stat("pwned", &info), 0);
}

TEST_F(OpenDocumentTest, FinderWithoutPathOpensTheDocumentsFolder)
{
    SetStandardFoldersRoot(m_folder.c_str());
    EXPECT_TRUE(OpenDocument("", "Finder"));
    // Only the path is compared; the folder itself need not exist.
    EXPECT_EQ(Log(), (std::vector<std::string>{"recorder", "[" + m_folder + "/Documents]", "<end>"}));
}

TEST_F(OpenDocumentTest, AnApplicationIsRunWithThePath)
{
    // The quotes must come off before the program is looked up, or no such file would be found.
    const std::string quoted = "\"" + m_program + "\"";
    EXPECT_TRUE(OpenDocument("/Users/me/a b.txt", quoted.c_str()));
    EXPECT_TRUE(OpenDocument(nullptr, m_program.c_str()));
    EXPECT_EQ(Log(), (std::vector<std::string>{"recorder", "[/Users/me/a b.txt]", "<end>", "recorder", "<end>"}));
}

TEST_F(OpenDocumentTest, TheExitStatusIsTheAnswer)
{
    SetStatus(1);
    EXPECT_FALSE(OpenDocument("/Users/me/missing.txt", nullptr));
    // Three lines (name, argument, end) prove that the program ran, so the false came from status
    // 1 and not from a failed start.
    EXPECT_EQ(Log().size(), 3u);
    SetDocumentOpener("/nonexistent/opener");
    EXPECT_FALSE(OpenDocument("/Users/me/a.txt", nullptr));
    EXPECT_FALSE(OpenDocument("/Users/me/a.txt", "/nonexistent/program"));
}

TEST_F(OpenDocumentTest, APathThatLooksLikeAnOptionRunsNothing)
{
    // The quoted "-x" shows that the check looks at the path after its quotes are removed.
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
