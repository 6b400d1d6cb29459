/*
 * Checks a writer that puts new content under a temporary name and moves it onto the target on
 * Commit, so that readers see the old file or the whole new one. The tests follow that life cycle:
 * open, write, then commit, discard or simply destroy, comparing the folder's listing and the
 * target's content. Devices and pipes cannot be replaced that way, so they are checked for being
 * written in place. The last test covers the list of temporary names that a signal handler clears.
 */
#include "foundation/system/ReplacingFile.h"
#include "foundation/system/TemporaryFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Tavrel::System::CReplacingFile;

namespace {

class ReplacingFileTest : public ::testing::Test
{
protected:
    ReplacingFileTest()
    {
        // mkdtemp changes its argument, so the pattern is copied into a writable buffer with its
        // own terminator.
        std::string pattern = "/tmp/tavrel-replacing-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        folder = ::mkdtemp(name.data()) != nullptr ? name.data() : "";
    }
    ~ReplacingFileTest() override
    {
        // List has read all names before the first unlink, so the folder does not change during
        // the walk. unlink does not remove folders, so a test that makes one has to remove it
        // itself.
        for (const std::string& entry : List())
            ::unlink((folder + "/" + entry).c_str());
        ::rmdir(folder.c_str());
    }

    std::vector<std::string> List() const
    {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(folder.c_str()))
        {
            while (dirent* e = ::readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.push_back(e->d_name);
            ::closedir(d);
        }
        // readdir promises no order, and the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // A file that cannot be opened also gives an empty text.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string folder;
};

TEST_F(ReplacingFileTest, TheTargetAppearsOnlyOnCommit)
{
    const std::string path = folder + "/out.txt";
    {
        // The inner block closes the stream, which puts "old" on disk before the replacement
        // starts.
        std::ofstream(path) << "old";
    }
    CReplacingFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path, error)) << error;
    ASSERT_TRUE(file.Write("new", 3));
    EXPECT_EQ("old", Read(path));
    EXPECT_EQ(2u, List().size()); // the target and the hidden temporary file
    ASSERT_TRUE(file.Commit(error)) << error;
    EXPECT_EQ("new", Read(path));
    EXPECT_EQ(std::vector<std::string>{"out.txt"}, List());
    // After the rename there is no temporary file left to name or remove.
    EXPECT_TRUE(file.GetTemporaryPath().empty());
}

TEST_F(ReplacingFileTest, AnAbandonedFileLeavesTheOldTarget)
{
    const std::string path = folder + "/out.txt";
    {
        std::ofstream(path) << "old";
    }
    {
        // Leaving the block without Commit makes the destructor clean up, even though data was
        // written.
        CReplacingFile file;
        std::string error;
        ASSERT_TRUE(file.Open(path, error));
        file.Write("partial", 7);
    }
    EXPECT_EQ("old", Read(path));
    EXPECT_EQ(std::vector<std::string>{"out.txt"}, List());
    CReplacingFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path, error));
    // Discard ends the writing while the object lives on, so the later Write and Commit must both
    // refuse.
    file.Discard();
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.Commit(error));
    EXPECT_EQ(std::vector<std::string>{"out.txt"}, List());
}

TEST_F(ReplacingFileTest, TargetsThatCannotBeMadeFailWithAReason)
{
    CReplacingFile file;
    std::string error;
    EXPECT_FALSE(file.Open(folder + "/missing/out.txt", error));
    EXPECT_NE(std::string::npos, error.find("No such file")) << error;
    // A path ending in a slash names no file inside the folder, so Open refuses it before anything
    // is created.
    EXPECT_FALSE(file.Open(folder + "/", error));
    EXPECT_NE(std::string::npos, error.find("not a file name")) << error;
    // A folder in the way: the rename fails and the temporary file goes.
    ASSERT_EQ(0, ::mkdir((folder + "/taken").c_str(), 0755));
    // Open succeeds although a folder holds the name, because the target is not touched until
    // Commit.
    ASSERT_TRUE(file.Open(folder + "/taken", error));
    EXPECT_FALSE(file.Commit(error));
    EXPECT_NE(std::string::npos, error.find("cannot write")) << error;
    EXPECT_EQ(std::vector<std::string>{"taken"}, List());
    ::rmdir((folder + "/taken").c_str());
}

TEST_F(ReplacingFileTest, ADeviceIsWrittenInPlace)
{
    CReplacingFile file;
    std::string error;
    ASSERT_TRUE(file.Open("/dev/null", error)) << error;
    EXPECT_TRUE(file.GetTemporaryPath().empty());
    EXPECT_TRUE(file.Write("discarded", 9));
    EXPECT_TRUE(file.Commit(error)) << error;
    // The node must still be a character device. A rename over it would have left a regular file
    // there.
    struct stat info;
    ASSERT_EQ(0, ::stat("/dev/null", &info));
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// A pipe cannot be replaced and cannot seek. A plain writer writes into it;
// a seeking writer (one that rewrites its header at the end) writes into a
// staging file that reaches the pipe whole on Commit, rewritten header
// included.
TEST_F(ReplacingFileTest, APipeReceivesEveryByteAndASeekingWriterItsRewrittenStart)
{
    for (const bool seekable : {false, true})
    {
        SCOPED_TRACE(seekable ? "seekable" : "sequential");
        const std::string pipe = folder + "/pipe";
        ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600)) << std::strerror(errno);
        // Opening a pipe for reading normally waits for a writer. O_NONBLOCK returns at once, so
        // one thread can open both ends in turn.
        const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        // Keeps the reader from seeing the end before the file under test is
        // done with the pipe.
        const int keeper = ::open(pipe.c_str(), O_WRONLY);
        ASSERT_GE(keeper, 0);
        // Blocking reads are wanted from here on: with O_NONBLOCK an empty pipe would give EAGAIN,
        // which ends the drain loop too early.
        ASSERT_EQ(0, ::fcntl(reader, F_SETFL, 0));
        std::string received;
        // The pipe must be emptied while the test writes. The body of 100000 bytes is larger than
        // the usual 65536 byte pipe buffer, so a write without a running reader would wait
        // forever.
        std::thread drain([&] {
            char buffer[4096];
            for (;;)
            {
                const ssize_t got = ::read(reader, buffer, sizeof(buffer));
                if (got < 0 && errno == EINTR)
                    continue;
                // Zero means that the last writer has closed its end; a real error stops the loop
                // too.
                if (got <= 0)
                    break;
                received.append(buffer, static_cast<std::size_t>(got));
            }
        });

        const std::string body(100000, 'b');
        std::string error;
        // Failures are gathered here instead of asserted. An ASSERT would return with the thread
        // still joinable, and destroying such a thread ends the program.
        bool written = false;
        {
            CReplacingFile file;
            written = seekable ? file.OpenSeekable(pipe, error) : file.Open(pipe, error);
            EXPECT_TRUE(file.GetTemporaryPath().empty());
            written = written && file.Write("HEAD", 4) && file.Write(body.data(), body.size());
            // Goes back to offset 0 and turns "HEAD" into "head". lseek fails on a pipe itself, so
            // this also shows that the descriptor belongs to a staging file.
            if (seekable)
                written = written && ::lseek(file.GetDescriptor(), 0, SEEK_SET) == 0 && file.Write("head", 4);
            written = written && file.Commit(error);
        }
        ::close(keeper);
        // With the keeper closed no writer is left, so the thread reads the end and join returns.
        // Joining before that close would hang.
        drain.join();
        ::close(reader);
        EXPECT_TRUE(written) << error;
        EXPECT_EQ((seekable ? "head" : "HEAD") + body, received);
        struct stat info;
        ASSERT_EQ(0, ::lstat(pipe.c_str(), &info));
        // The pipe must still be a pipe, not a regular file renamed over it.
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        EXPECT_EQ(std::vector<std::string>{"pipe"}, List());
        ::unlink(pipe.c_str());
    }
}

} // namespace

// While a file is being written its temporary name is held for a signal
// handler, which removes it; a committed or discarded file is forgotten.
TEST_F(ReplacingFileTest, ASignalHandlerRemovesTheTemporaryFilesBeingWritten)
{
    using Tavrel::System::CountTemporaryFiles;
    // Names may already be held when the test starts, so the next counts are relative to this one.
    const int before = CountTemporaryFiles();
    std::string error;
    CReplacingFile kept;
    CReplacingFile cut;
    ASSERT_TRUE(kept.Open(folder + "/kept.txt", error)) << error;
    ASSERT_TRUE(cut.Open(folder + "/cut.txt", error)) << error;
    EXPECT_EQ(CountTemporaryFiles(), before + 2);
    ASSERT_TRUE(kept.Write("done", 4));
    ASSERT_TRUE(kept.Commit(error)) << error;
    EXPECT_EQ(CountTemporaryFiles(), before + 1);
    ASSERT_EQ(List().size(), 2u) << "the finished file and the other's temporary one";

    // Called directly, standing in for the handler. The committed file is no longer listed and
    // survives, while the one still being written goes.
    Tavrel::System::RemoveTemporaryFiles();
    EXPECT_EQ(List(), std::vector<std::string>{"kept.txt"});
    EXPECT_EQ(Read(folder + "/kept.txt"), "done");
    // The call empties the whole list, hence 0 and not the earlier count.
    EXPECT_EQ(CountTemporaryFiles(), 0);
    // The temporary file is already gone, and discarding must cope with that and leave the
    // finished file alone.
    cut.Discard();
    EXPECT_EQ(List(), std::vector<std::string>{"kept.txt"});
}
