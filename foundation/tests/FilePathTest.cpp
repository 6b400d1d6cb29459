#include "foundation/system/DirectoryWalker.h"
#include "foundation/system/FilePath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <cstddef>
#include <dirent.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using Tavrel::System::CDirectoryWalker;
using Tavrel::System::CFilePath;

namespace {

std::string Take(char* text)
{
    if (text == nullptr)
        return "<null>";
    std::string result = text;
    delete[] text;
    return result;
}

std::string Normalized(const char* path)
{
    CFilePath p(path);
    p.Normalize();
    return p.GetString();
}

std::string Parent(const char* path)
{
    CFilePath p(path);
    p.GoToParent();
    return p.GetString();
}

// ---------------------------------------------------------------------------
// Path text

TEST(FilePathTest, NormalizeCollapsesSeparators)
{
    const struct
    {
        const char* path;
        const char* expected;
    } cases[] = {
        {"a\\b//c/", "a/b/c/"}, {"//x", "/x"},   {"abc", "abc"},         {"/", "/"},
        {"", ""},               {"a/./../b", "a/./../b"}, {"\\\\srv\\x", "/srv/x"}, {"a///", "a/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Normalized(c.path), c.expected) << "'" << c.path << "'";
}

// A path the file system gave keeps a "\" as a character of its name.
TEST(FilePathTest, NormalizeCanKeepBackslashesInNames)
{
    const struct
    {
        const char* path;
        const char* expected;
    } cases[] = {{"a\\b//c/", "a\\b/c/"}, {"\\\\srv\\x", "\\\\srv\\x"}, {"//x//y", "/x/y"}, {"", ""}};
    for (const auto& c : cases)
    {
        CFilePath path(c.path);
        path.Normalize(Tavrel::System::EBackslash::kInName);
        EXPECT_STREQ(c.expected, path.GetString()) << "'" << c.path << "'";
    }
}

TEST(FilePathTest, GoToParent)
{
    const struct
    {
        const char* path;
        const char* expected;
    } cases[] = {
        {"a/b/c", "a/b"}, {"a/b/", "a/"},       {"/b/", "/"},     {"/b", "/b/.."},  {"b", "b/.."},
        {"a/..", "a/../.."}, {"a/.", "a/.."},   {".", ".."},      {"", ".."},       {"/", "/"},
        {"a//b\\c", "a/b"},  {"a/./", "a/.."}, {"b/", "b/.."},   {"/a/b/../", "/a/b/../.."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parent(c.path), c.expected) << "'" << c.path << "'";
}

TEST(FilePathTest, NameAndExtensionParts)
{
    const struct
    {
        const char* path;
        const char* directory;
        const char* extension;
        const char* fileName;
        const char* fileNameWithoutExtension;
        const char* pathWithoutExtension;
    } cases[] = {
        {"a/b.txt", "a/", ".txt", "b.txt", "b", "a/b"},
        {"a/b/", "a/b/", "", "b", "b", "a/b/"},
        {"b", "", "", "b", "b", "b"},
        {"/", "/", "", "<null>", "", "/"},
        {"///", "///", "", "<null>", "", "///"},
        {"a.b/c", "a.b/", ".b/c", "c", "c", "a"},
        {"x/y.tar.gz", "x/", ".gz", "y.tar.gz", "y.tar", "x/y.tar"},
        {".hidden", "", ".hidden", ".hidden", "", "<null>"},
        {"", "", "", "", "", ""},
    };
    for (const auto& c : cases)
    {
        const CFilePath p(c.path);
        EXPECT_EQ(Take(p.GetDirectory()), c.directory) << "'" << c.path << "'";
        EXPECT_EQ(Take(p.GetExtension()), c.extension) << "'" << c.path << "'";
        EXPECT_EQ(Take(p.GetFileName()), c.fileName) << "'" << c.path << "'";
        EXPECT_EQ(Take(p.GetFileNameWithoutExtension()), c.fileNameWithoutExtension) << "'" << c.path << "'";
        EXPECT_EQ(Take(p.GetPathWithoutExtension()), c.pathWithoutExtension) << "'" << c.path << "'";
    }
}

TEST(FilePathTest, JoiningAndSlashes)
{
    CFilePath p("dir");
    p.Append("file.txt");
    EXPECT_STREQ(p.GetString(), "dir/file.txt");
    p.InsertBeforeExtension("@2x");
    EXPECT_STREQ(p.GetString(), "dir/file@2x.txt");

    CFilePath noDot("dir/file");
    noDot.InsertBeforeExtension("@2x");
    EXPECT_STREQ(noDot.GetString(), "dir/file");

    CFilePath empty;
    empty.EnsureTrailingSlash();
    EXPECT_STREQ(empty.GetString(), "");
    empty.Append("x");
    EXPECT_STREQ(empty.GetString(), "x");

    CFilePath slashed("a/");
    slashed.Append("b");
    EXPECT_STREQ(slashed.GetString(), "a/b");

    CFilePath trailing("/a///");
    trailing.RemoveTrailingSlashes();
    EXPECT_STREQ(trailing.GetString(), "/a");
    CFilePath root("/");
    root.RemoveTrailingSlashes();
    EXPECT_STREQ(root.GetString(), "");

    CFilePath windows("c:\\a\\b/c");
    EXPECT_EQ(windows.ToForwardSlashes(), 2);
    EXPECT_STREQ(windows.GetString(), "c:/a/b/c");

    EXPECT_TRUE(CFilePath("/x").IsAbsolute());
    EXPECT_FALSE(CFilePath("x/y").IsAbsolute());
    EXPECT_FALSE(CFilePath("").IsAbsolute());
}

TEST(FilePathTest, MakeAbsolute)
{
    CFilePath relative("rel/x");
    EXPECT_TRUE(relative.MakeAbsolute("/base"));
    EXPECT_STREQ(relative.GetString(), "/base/rel/x");

    // The base is normalised, the path is kept as it was.
    CFilePath kept("a//b");
    EXPECT_TRUE(kept.MakeAbsolute("//base//"));
    EXPECT_STREQ(kept.GetString(), "/base/a//b");

    CFilePath absolute("/abs");
    EXPECT_FALSE(absolute.MakeAbsolute("/base"));
    EXPECT_STREQ(absolute.GetString(), "/abs");
}

TEST(FilePathTest, MakeRelativeToIgnoresLetterCase)
{
    CFilePath inside("/users/x/Skins/a.xml");
    EXPECT_TRUE(inside.MakeRelativeTo("/Users/X/"));
    EXPECT_STREQ(inside.GetString(), "Skins/a.xml");

    CFilePath noSlash("/data//Skins/a.xml");
    EXPECT_TRUE(noSlash.MakeRelativeTo("/data"));
    EXPECT_STREQ(noSlash.GetString(), "Skins/a.xml");

    // A folder whose name only starts like the base is not inside it.
    CFilePath sibling("/database/a");
    EXPECT_FALSE(sibling.MakeRelativeTo("/data"));
    EXPECT_STREQ(sibling.GetString(), "/database/a");

    CFilePath outside("/other//a");
    EXPECT_FALSE(outside.MakeRelativeTo("/Users/X/"));
    EXPECT_STREQ(outside.GetString(), "/other/a");
}

TEST(FilePathTest, MakeRelativeToCanCompareLetterCaseExactly)
{
    // Folders differing only in case are different folders here: a file in
    // "/Data" is not inside "/data".
    struct CCase
    {
        const char* path;
        const char* base;
        bool inside;
        const char* result;
    } const cases[] = {
        {"/data/Skins/a.xml", "/data", true, "Skins/a.xml"},
        {"/Data/Skins/a.xml", "/data", false, "/Data/Skins/a.xml"},
        {"/data/Skins/a.xml", "/DATA/", false, "/data/Skins/a.xml"},
        {"/data//x", "/data/", true, "x"},
    };
    for (const CCase& c : cases)
    {
        CFilePath path(c.path);
        EXPECT_EQ(path.MakeRelativeTo(c.base, false), c.inside) << c.path << " in " << c.base;
        EXPECT_STREQ(path.GetString(), c.result) << c.path << " in " << c.base;
    }
}

// A file named 'a\b.xml' lies in the base itself, not in its folder 'a'.
TEST(FilePathTest, MakeRelativeToCanKeepBackslashesInNames)
{
    CFilePath named("/data//a\\b.xml");
    EXPECT_TRUE(named.MakeRelativeTo("/data", false, Tavrel::System::EBackslash::kInName));
    EXPECT_STREQ("a\\b.xml", named.GetString());

    CFilePath separated("/data//a\\b.xml");
    EXPECT_TRUE(separated.MakeRelativeTo("/data", false));
    EXPECT_STREQ("a/b.xml", separated.GetString()) << "by default a separator, as before";

    CFilePath outside("/da\\ta/x");
    EXPECT_FALSE(outside.MakeRelativeTo("/da/ta", false, Tavrel::System::EBackslash::kInName));
    EXPECT_STREQ("/da\\ta/x", outside.GetString());
}

// ---------------------------------------------------------------------------
// File system

// Lowers the limit on open files so that only `available` more can be opened
// (file numbers in use stay valid); the old limit is back when this goes.
class CScopedFileLimit
{
public:
    explicit CScopedFileLimit(int available)
    {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        std::set<int> open;
        if (DIR* descriptors = opendir("/proc/self/fd"))
        {
            while (const dirent* entry = readdir(descriptors))
                if (entry->d_name[0] != '.')
                    open.insert(std::atoi(entry->d_name));
            closedir(descriptors);
        }
        // New files take the lowest free numbers below the limit.
        rlim_t limit = 0;
        for (int free = 0; free < available; ++limit)
            if (open.count(static_cast<int>(limit)) == 0)
                ++free;
        rlimit lowered = m_saved;
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~CScopedFileLimit() { setrlimit(RLIMIT_NOFILE, &m_saved); }

private:
    rlimit m_saved;
};

// Installs a system-call filter in the calling process that fails every
// removal of a directory with EPERM (rmdir, and unlinkat with AT_REMOVEDIR).
// For a child process only: a filter cannot be taken back.
bool RefuseDirectoryRemoval()
{
#if defined(__x86_64__)
    const __u32 arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    const __u32 arch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
#ifdef __NR_rmdir
    const __u32 rmdirCall = __NR_rmdir;
#else
    const __u32 rmdirCall = 0xffffffffu; // no such call here
#endif
    sock_filter filter[] = {
        /* 0 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        /* 1 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 0, 5),
        /* 2 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        /* 3 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, rmdirCall, 4, 0),
        /* 4 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_unlinkat, 0, 2),
        /* 5 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args) + 2 * sizeof(__u64)),
        /* 6 */ BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, AT_REMOVEDIR, 1, 0),
        /* 7 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        /* 8 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
    };
    sock_fprog program = {static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
}

class FileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tavrel-fs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
    }

    void TearDown() override
    {
        if (!m_root.empty())
            std::system(("rm -rf '" + m_root + "'").c_str());
    }

    std::string Path(const std::string& relative) const { return m_root + "/" + relative; }

    static void WriteFile(const std::string& path, const std::string& content)
    {
        std::ofstream out(path, std::ios::binary);
        out << content;
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static bool IsLink(const std::string& path)
    {
        struct stat info;
        return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    }

    static std::set<std::string> List(const std::string& path)
    {
        std::set<std::string> names;
        CDirectoryWalker walker(path.c_str());
        for (walker.GoFirst(); !walker.IsEnd(); walker.GoNext())
            names.insert(std::string(walker.GetValue()) + (walker.IsDirectory() ? "/" : ""));
        return names;
    }

    std::string m_root;
};

TEST_F(FileSystemTest, CreateDirectoryUsesOwnerOnlyMode)
{
    const mode_t previous = umask(022);
    const bool created = CFilePath::CreateDirectory(Path("d").c_str());
    const bool createdAll = CFilePath::CreateDirectories(Path("x/y/z").c_str());
    umask(previous);
    ASSERT_TRUE(created);
    ASSERT_TRUE(createdAll);
    for (const char* p : {"d", "x", "x/y", "x/y/z"})
    {
        struct stat info;
        ASSERT_EQ(stat(Path(p).c_str(), &info), 0) << p;
        EXPECT_EQ(info.st_mode & 07777, 0700u) << p;
    }
    // An existing directory is success; a file of that name is not a directory.
    EXPECT_TRUE(CFilePath::CreateDirectory(Path("d").c_str()));
    EXPECT_TRUE(CFilePath::CreateDirectories(Path("x/y").c_str()));
    WriteFile(Path("file"), "x");
    EXPECT_FALSE(CFilePath::CreateDirectory(Path("file").c_str()));
    EXPECT_FALSE(CFilePath::CreateDirectories(Path("file").c_str()));
    EXPECT_FALSE(CFilePath::CreateDirectories(Path("file/sub").c_str()));
}

TEST_F(FileSystemTest, CreateDirectoriesRefusesEmptyAndUnreachableParents)
{
    EXPECT_FALSE(CFilePath::CreateDirectories(""));
    EXPECT_TRUE(CFilePath::CreateDirectories("/")); // exists
    // A relative path below a folder that cannot be created must fail, not
    // climb up through ever longer "../" parents.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(m_root.c_str()), 0);
    WriteFile("blocker", "x");
    const bool created = CFilePath::CreateDirectories("blocker/a/b");
    const bool relative = CFilePath::CreateDirectories("rel/a/b");
    // In a working folder that no longer exists every mkdir fails with
    // ENOENT, and the only parents left are "a/..", "a/../..", ...
    ASSERT_EQ(mkdir(Path("gone").c_str(), 0700), 0);
    ASSERT_EQ(chdir(Path("gone").c_str()), 0);
    ASSERT_EQ(rmdir(Path("gone").c_str()), 0);
    const bool inRemovedFolder = CFilePath::CreateDirectories("a/b");
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_FALSE(inRemovedFolder);
    EXPECT_FALSE(created);
    EXPECT_TRUE(relative);
    EXPECT_TRUE(CFilePath::IsDirectory(Path("rel/a/b").c_str()));
}

TEST_F(FileSystemTest, ExistsAndIsDirectory)
{
    WriteFile(Path("f"), "x");
    EXPECT_TRUE(CFilePath::Exists(Path("f").c_str()));
    EXPECT_FALSE(CFilePath::IsDirectory(Path("f").c_str()));
    EXPECT_TRUE(CFilePath::Exists(m_root.c_str()));
    EXPECT_TRUE(CFilePath::IsDirectory(m_root.c_str()));
    EXPECT_FALSE(CFilePath::Exists(Path("missing").c_str()));
    EXPECT_FALSE(CFilePath::IsDirectory(Path("missing").c_str()));
    EXPECT_TRUE(CFilePath::Delete(Path("f").c_str()));
    EXPECT_FALSE(CFilePath::Delete(Path("f").c_str()));
}

TEST_F(FileSystemTest, CopyFile)
{
    std::string binary("a\0b\xff", 4);
    binary += std::string(200000, 'z'); // more than one buffer
    WriteFile(Path("src"), binary);
    ASSERT_TRUE(CFilePath::CopyFile(Path("src").c_str(), Path("dst").c_str()));
    EXPECT_EQ(ReadFile(Path("dst")), binary);

    WriteFile(Path("empty"), "");
    ASSERT_TRUE(CFilePath::CopyFile(Path("empty").c_str(), Path("empty-copy").c_str()));
    EXPECT_TRUE(CFilePath::Exists(Path("empty-copy").c_str()));
    EXPECT_EQ(ReadFile(Path("empty-copy")), "");

    EXPECT_FALSE(CFilePath::CopyFile(Path("missing").c_str(), Path("x").c_str()));
    EXPECT_FALSE(CFilePath::CopyFile(Path("src").c_str(), Path("no/such/dir/x").c_str()));
    // A directory opened as a file gives nothing to read.
    EXPECT_FALSE(CFilePath::CopyFile(m_root.c_str(), Path("x").c_str()));
}

TEST_F(FileSystemTest, WalkerListsEntriesWithDotsAndDoesNotFollowLinks)
{
    ASSERT_EQ(mkdir(Path("w").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("w/sub").c_str(), 0700), 0);
    WriteFile(Path("w/file"), "x");
    ASSERT_EQ(symlink(Path("w/sub").c_str(), Path("w/link").c_str()), 0);
    EXPECT_EQ(List(Path("w")), (std::set<std::string>{"./", "../", "sub/", "file", "link"}));

    CDirectoryWalker walker(Path("w").c_str());
    EXPECT_TRUE(walker.IsEnd());
    EXPECT_EQ(walker.GetValue(), nullptr);
    EXPECT_FALSE(walker.IsDirectory());
    walker.GoFirst();
    ASSERT_FALSE(walker.IsEnd());
    EXPECT_NE(walker.GetValue(), nullptr);
    walker.Reset();
    EXPECT_TRUE(walker.IsEnd());
    EXPECT_EQ(walker.GetValue(), nullptr);

    // A copy walks the same folder on its own; a walker dropped mid-walk
    // closes its stream.
    CDirectoryWalker copy(walker);
    copy.GoFirst();
    EXPECT_FALSE(copy.IsEnd());
}

TEST_F(FileSystemTest, WalkerOverMissingOrUnreadableDirectoryIsAtEnd)
{
    CDirectoryWalker missing(Path("missing").c_str());
    missing.GoFirst();
    EXPECT_TRUE(missing.IsEnd());
    EXPECT_EQ(missing.GetValue(), nullptr);
    missing.GoNext();
    EXPECT_TRUE(missing.IsEnd());

    ASSERT_EQ(mkdir(Path("closed").c_str(), 0000), 0);
    CDirectoryWalker closed(Path("closed").c_str());
    closed.GoFirst();
    if (geteuid() != 0) // the super-user reads any folder
    {
        EXPECT_TRUE(closed.IsEnd());
    }
    chmod(Path("closed").c_str(), 0700);
}

TEST_F(FileSystemTest, CopyDirectoryCopiesTreeAndLinksAsLinks)
{
    ASSERT_EQ(mkdir(Path("outside").c_str(), 0700), 0);
    WriteFile(Path("outside/secret"), "s");
    ASSERT_EQ(mkdir(Path("src").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("src/sub").c_str(), 0700), 0);
    WriteFile(Path("src/a"), "A");
    WriteFile(Path("src/sub/b"), "B");
    WriteFile(Path("src/sub/empty"), "");
    ASSERT_EQ(symlink(Path("outside").c_str(), Path("src/sub/out").c_str()), 0);

    ASSERT_TRUE(CFilePath::CopyDirectory(Path("src").c_str(), Path("dst").c_str()));
    EXPECT_EQ(ReadFile(Path("dst/a")), "A");
    EXPECT_EQ(ReadFile(Path("dst/sub/b")), "B");
    EXPECT_TRUE(CFilePath::Exists(Path("dst/sub/empty").c_str()));
    EXPECT_TRUE(IsLink(Path("dst/sub/out")));
    char target[4096] = {};
    ASSERT_GT(readlink(Path("dst/sub/out").c_str(), target, sizeof(target) - 1), 0);
    EXPECT_EQ(std::string(target), Path("outside"));

    EXPECT_FALSE(CFilePath::CopyDirectory(Path("src/a").c_str(), Path("x").c_str()));
    EXPECT_FALSE(CFilePath::CopyDirectory(Path("missing").c_str(), Path("x").c_str()));
    // The destination cannot become a directory.
    EXPECT_FALSE(CFilePath::CopyDirectory(Path("src").c_str(), Path("src/a").c_str()));
}

TEST_F(FileSystemTest, DeleteTreeRemovesLinksButNotWhatTheyPointTo)
{
    ASSERT_EQ(mkdir(Path("outside").c_str(), 0700), 0);
    WriteFile(Path("outside/keep"), "k");
    ASSERT_EQ(mkdir(Path("tree").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("tree/sub").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("tree/sub/deeper").c_str(), 0700), 0);
    WriteFile(Path("tree/f"), "f");
    WriteFile(Path("tree/sub/deeper/g"), "g");
    ASSERT_EQ(symlink(Path("outside").c_str(), Path("tree/sub/dirlink").c_str()), 0);
    ASSERT_EQ(symlink(Path("outside/keep").c_str(), Path("tree/filelink").c_str()), 0);
    ASSERT_EQ(symlink(Path("nowhere").c_str(), Path("tree/dangling").c_str()), 0);

    EXPECT_TRUE(CFilePath::DeleteTree(Path("tree").c_str()));
    EXPECT_FALSE(CFilePath::Exists(Path("tree").c_str()));
    EXPECT_EQ(ReadFile(Path("outside/keep")), "k");

    // A link to a folder given as the tree itself is not a tree to empty.
    ASSERT_EQ(symlink(Path("outside").c_str(), Path("toplink").c_str()), 0);
    EXPECT_FALSE(CFilePath::DeleteTree(Path("toplink").c_str()));
    EXPECT_EQ(ReadFile(Path("outside/keep")), "k");

    EXPECT_FALSE(CFilePath::DeleteTree(Path("missing").c_str()));
    WriteFile(Path("plain"), "p");
    EXPECT_FALSE(CFilePath::DeleteTree(Path("plain").c_str()));
}

TEST_F(FileSystemTest, RemoveFileRemovesFilesAndLinksButNeverFolders)
{
    WriteFile(Path("target"), "kept");
    ASSERT_EQ(symlink(Path("target").c_str(), Path("link").c_str()), 0);
    ASSERT_TRUE(CFilePath::CreateDirectory(Path("folder").c_str()));
    WriteFile(Path("file"), "x");

    EXPECT_TRUE(CFilePath::RemoveFile(Path("file").c_str()));
    EXPECT_FALSE(CFilePath::Exists(Path("file").c_str()));
    EXPECT_TRUE(CFilePath::RemoveFile(Path("link").c_str()));
    EXPECT_EQ(ReadFile(Path("target")), "kept");
    // An empty folder is not a file: remove() would take it, this does not.
    EXPECT_FALSE(CFilePath::RemoveFile(Path("folder").c_str()));
    EXPECT_TRUE(CFilePath::IsDirectory(Path("folder").c_str()));
    EXPECT_FALSE(CFilePath::RemoveFile(Path("missing").c_str()));
    EXPECT_FALSE(CFilePath::RemoveFile(nullptr));
}

// Removing directories is refused to a child process by a system-call filter,
// which binds the super-user as well as anyone else. Everything that is not a
// directory is still removed at every level; the directories stay, and the
// result says so.
TEST_F(FileSystemTest, DeleteTreeReportsWhatItCouldNotRemove)
{
    ASSERT_EQ(mkdir(Path("tree").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("tree/a").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("tree/a/b").c_str(), 0700), 0);
    WriteFile(Path("tree/other"), "o");
    WriteFile(Path("tree/a/f"), "f");
    WriteFile(Path("tree/a/b/g"), "g");
    ASSERT_EQ(symlink(Path("tree/a").c_str(), Path("tree/a/b/link").c_str()), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        if (!RefuseDirectoryRemoval())
            _exit(2);
        _exit(CFilePath::DeleteTree(Path("tree").c_str()) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 2) << "the system-call filter could not be installed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "reported as removed";
    EXPECT_EQ(List(Path("tree")), (std::set<std::string>{"./", "../", "a/"}));
    EXPECT_EQ(List(Path("tree/a")), (std::set<std::string>{"./", "../", "b/"}));
    EXPECT_EQ(List(Path("tree/a/b")), (std::set<std::string>{"./", "../"}));
}

// A deep tree is removed whole: the walk keeps no open folder per level, so a
// tree far deeper than the files a process may open is no obstacle, nor is a
// tree whose paths are longer than any path the system accepts.
TEST_F(FileSystemTest, DeleteTreeRemovesTreesDeeperThanOpenFilesAndPathsAllow)
{
    const int kDepth = 2100; // "d/" per level: paths beyond PATH_MAX
    ASSERT_EQ(mkdir(Path("deep").c_str(), 0700), 0);
    int fd = open(Path("deep").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < kDepth; ++level)
    {
        ASSERT_EQ(mkdirat(fd, "d", 0700), 0);
        const int file = openat(fd, "f", O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(file, 0);
        close(file);
        const int child = openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ASSERT_GE(child, 0);
        close(fd);
        fd = child;
    }
    close(fd);

    bool removed = false;
    {
        CScopedFileLimit limit(16);
        removed = CFilePath::DeleteTree(Path("deep").c_str());
    }
    EXPECT_TRUE(removed);
    EXPECT_FALSE(CFilePath::Exists(Path("deep").c_str()));
}

// Without a file handle to spare, neither tree helper can read a folder; both
// say so instead of reporting success.
TEST_F(FileSystemTest, TreeHelpersReportFoldersTheyCannotRead)
{
    ASSERT_EQ(mkdir(Path("src").c_str(), 0700), 0);
    WriteFile(Path("src/a"), "A");
    bool copied = true, removed = true;
    {
        CScopedFileLimit limit(0);
        copied = CFilePath::CopyDirectory(Path("src").c_str(), Path("dst").c_str());
        removed = CFilePath::DeleteTree(Path("src").c_str());
    }
    EXPECT_FALSE(copied);
    EXPECT_FALSE(removed);
    EXPECT_EQ(ReadFile(Path("src/a")), "A");
}

// Links planted in the destination are never written through: the entry they
// stand in for is not copied and the copy reports it; everything else is
// copied.
TEST_F(FileSystemTest, CopyDirectoryNeverWritesThroughLinksInTheDestination)
{
    ASSERT_EQ(mkdir(Path("outside").c_str(), 0700), 0);
    WriteFile(Path("outside/victim"), "keep");
    ASSERT_EQ(mkdir(Path("src").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("src/sub").c_str(), 0700), 0);
    WriteFile(Path("src/file"), "new");
    WriteFile(Path("src/sub/inner"), "in");
    WriteFile(Path("src/other"), "o");

    struct Case
    {
        const char* what;
        const char* link;   // planted in the destination
        const char* target; // what it points to
    };
    const Case cases[] = {
        {"file over a link to a file", "file", "outside/victim"},
        {"file over a dangling link", "file", "outside/created"},
        {"folder over a link to a folder", "sub", "outside"},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string destination = "dst" + std::to_string(index++);
        ASSERT_EQ(mkdir(Path(destination).c_str(), 0700), 0);
        ASSERT_EQ(symlink(Path(c.target).c_str(), Path(destination + "/" + c.link).c_str()), 0);
        EXPECT_FALSE(CFilePath::CopyDirectory(Path("src").c_str(), Path(destination).c_str()));
        EXPECT_TRUE(IsLink(Path(destination + "/" + c.link)));
        EXPECT_EQ(ReadFile(Path(destination + "/other")), "o");
        EXPECT_EQ(List(Path("outside")), (std::set<std::string>{"./", "../", "victim"}));
        EXPECT_EQ(ReadFile(Path("outside/victim")), "keep");
    }

    // A destination that is itself a link is not entered either.
    ASSERT_EQ(symlink(Path("outside").c_str(), Path("dstlink").c_str()), 0);
    EXPECT_FALSE(CFilePath::CopyDirectory(Path("src").c_str(), Path("dstlink").c_str()));
    EXPECT_EQ(List(Path("outside")), (std::set<std::string>{"./", "../", "victim"}));
}

// A copy into the source itself or any folder inside it is refused before
// anything is made, however the destination is spelled; a neighbour whose
// name merely begins like the source's is not inside it.
TEST_F(FileSystemTest, CopyDirectoryRefusesADestinationInsideTheSource)
{
    ASSERT_EQ(mkdir(Path("src").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("src/sub").c_str(), 0700), 0);
    WriteFile(Path("src/a"), "A");
    ASSERT_EQ(symlink(Path("src").c_str(), Path("srclink").c_str()), 0);
    const std::set<std::string> before = List(Path("src"));

    for (const char* destination : {"src", "src/", "src/copy", "src/sub/copy", "src/./sub/../sub/copy", "srclink/copy"})
    {
        SCOPED_TRACE(destination);
        EXPECT_FALSE(CFilePath::CopyDirectory(Path("src").c_str(), Path(destination).c_str()));
        EXPECT_EQ(List(Path("src")), before);
        EXPECT_EQ(List(Path("src/sub")), (std::set<std::string>{"./", "../"}));
        EXPECT_EQ(ReadFile(Path("src/a")), "A");
    }

    for (const char* destination : {"src2", "src-copy"})
    {
        SCOPED_TRACE(destination);
        EXPECT_TRUE(CFilePath::CopyDirectory(Path("src").c_str(), Path(destination).c_str()));
        EXPECT_EQ(ReadFile(Path(std::string(destination) + "/a")), "A");
    }
}

// Copying a file onto itself, under its own name or another link to it,
// would empty it: it is refused and the file is kept.
TEST_F(FileSystemTest, CopyFileOntoItselfKeepsTheFile)
{
    WriteFile(Path("f"), "content");
    ASSERT_EQ(link(Path("f").c_str(), Path("hard").c_str()), 0);
    EXPECT_FALSE(CFilePath::CopyFile(Path("f").c_str(), Path("f").c_str()));
    EXPECT_FALSE(CFilePath::CopyFile(Path("f").c_str(), Path("hard").c_str()));
    EXPECT_EQ(ReadFile(Path("f")), "content");
}

} // namespace
