/*
 * Checks WriteFileAtomically on real files in a fresh temporary folder per test. The fixture
 * creates the folder, offers small helpers to write, read and list, and removes the folder
 * afterwards. Besides the content, the tests compare permissions and the complete list of names,
 * so a temporary file left behind by a successful or failed write shows up as an extra entry.
 */
#include "foundation/system/AtomicFile.h"

#include "foundation/system/DirectoryWalker.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using Tavrel::System::CDirectoryWalker;
using Tavrel::System::WriteFileAtomically;

namespace {

class AtomicFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array, since mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/tavrel-atomic-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_root + "'").c_str()); }

    std::string Path(const std::string& name) const { return m_root + "/" + name; }

    static bool Write(const std::string& path, const std::string& text)
    {
        return WriteFileAtomically(path.c_str(), text.data(), text.size());
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static mode_t ModeOf(const std::string& path)
    {
        struct stat info;
        // lstat does not follow links, so a link reports its own type; 0 stands for a path that
        // cannot be examined.
        return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
    }
    // Every name in the folder apart from "." and "..".
    std::set<std::string> Entries() const
    {
        std::set<std::string> names;
        CDirectoryWalker walker(m_root.c_str());
        for (walker.GoFirst(); !walker.IsEnd(); walker.GoNext())
            if (std::strcmp(walker.GetValue(), ".") != 0 && std::strcmp(walker.GetValue(), "..") != 0)
                names.insert(walker.GetValue());
        return names;
    }

    std::string m_root;
};

} // namespace

TEST_F(AtomicFileTest, NewFileGetsTheProcessModeAndNothingIsLeftBeside)
{
    // With this mask a file created with 0666 ends up as 0640, the mode expected below.
    const mode_t previous = umask(027);
    const bool written = Write(Path("a.pref"), "content");
    // The mask belongs to the whole process, and a failing ASSERT leaves the test at once, so it
    // is restored before the checks.
    umask(previous);
    ASSERT_TRUE(written);
    EXPECT_EQ(Read(Path("a.pref")), "content");
    EXPECT_EQ(ModeOf(Path("a.pref")) & 0777, 0640u);
    EXPECT_EQ(Entries(), std::set<std::string>({"a.pref"}));
}

TEST_F(AtomicFileTest, ReplacingKeepsTheOldPermissions)
{
    ASSERT_TRUE(Write(Path("a.pref"), "old"));
    // A usual mask such as 022 would give a new file 0644, so 0604 can be told apart from a
    // default.
    ASSERT_EQ(chmod(Path("a.pref").c_str(), 0604), 0);
    ASSERT_TRUE(Write(Path("a.pref"), "new and longer"));
    EXPECT_EQ(Read(Path("a.pref")), "new and longer");
    EXPECT_EQ(ModeOf(Path("a.pref")) & 0777, 0604u);
}

TEST_F(AtomicFileTest, AWriteThatFailsHalfwayKeepsTheOldFile)
{
    ASSERT_TRUE(Write(Path("a.pref"), "the old settings"));
    // The disk "fills up" after 64 bytes: writing stops with an error, as it
    // does on a full disk. A file truncated in place would now be lost.
    void (*previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    struct rlimit small = previous;
    // Lowering just the soft limit allows it to be raised again afterwards. With SIGXFSZ ignored,
    // a write beyond the limit returns an error instead of ending the process.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = Write(Path("a.pref"), std::string(4096, 'x'));
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(Read(Path("a.pref")), "the old settings");
    EXPECT_EQ(Entries(), std::set<std::string>({"a.pref"}));
}

TEST_F(AtomicFileTest, ALinkStaysALinkAndItsFileIsReplaced)
{
    ASSERT_TRUE(Write(Path("real.pref"), "old"));
    ASSERT_EQ(symlink(Path("real.pref").c_str(), Path("link.pref").c_str()), 0);
    ASSERT_TRUE(Write(Path("link.pref"), "new"));
    // Renaming a new file onto the link's own path would have turned it into a regular file.
    EXPECT_TRUE(S_ISLNK(ModeOf(Path("link.pref"))));
    EXPECT_EQ(Read(Path("real.pref")), "new");
}

TEST_F(AtomicFileTest, DevicesAreWrittenDirectlyAndFoldersRefused)
{
    EXPECT_TRUE(Write("/dev/null", "gone"));
    EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null")));
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0700), 0);
    EXPECT_FALSE(Write(Path("folder"), "x"));
    EXPECT_FALSE(Write(Path("missing/a.pref"), "x"));
    EXPECT_FALSE(WriteFileAtomically(nullptr, "x", 1));
    EXPECT_FALSE(WriteFileAtomically("", "x", 1));
    // The refused writes must not leave anything next to the folder either.
    EXPECT_EQ(Entries(), std::set<std::string>({"folder"}));
}
