/*
 * Checks that regular files can be opened and read while pipes, devices and folders are refused
 * without waiting. The fixture builds a temporary folder with one entry of each kind the tests
 * need. One test reads whole files against a size limit, the other opens a descriptor and looks at
 * its flags, size and content.
 */
#include "foundation/system/RegularFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using Tavrel::System::ERegularFileRead;
using Tavrel::System::OpenRegularFile;
using Tavrel::System::ReadRegularFile;

namespace {

class RegularFileTest : public ::testing::Test
{
protected:
    RegularFileTest()
    {
        // mkdtemp fills in the six X in place, so the name must be a writable array.
        char name[] = "/tmp/tavrel-regular-XXXXXX";
        folder = ::mkdtemp(name) != nullptr ? name : "";
        std::ofstream(File("text")) << "hello";
        // Opening the stream creates the file, and it stays at zero bytes.
        std::ofstream(File("empty")).flush();
        ::mkdir(File("folder").c_str(), 0700);
        ::mkfifo(File("pipe").c_str(), 0600);
        ::symlink(File("text").c_str(), File("link").c_str());
    }
    ~RegularFileTest() override
    {
        // The entries go first because rmdir removes only an empty folder. Unlinking the link
        // leaves its target alone.
        for (const char* name : {"text", "empty", "pipe", "link"})
            ::unlink(File(name).c_str());
        ::rmdir(File("folder").c_str());
        ::rmdir(folder.c_str());
    }

    std::string File(const std::string& name) const { return folder + "/" + name; }

    std::string folder;
};

// A pipe without a writer would hold an open for reading, and a device
// would never end: neither is read, and nothing waits.
TEST_F(RegularFileTest, OnlyRegularFilesAreRead)
{
    struct SCase
    {
        std::string path;
        std::size_t maxBytes;
        ERegularFileRead result;
        std::string bytes;
    };
    // The limit is inclusive: the five bytes of "hello" pass with 5 and fail with 4. A link is
    // followed to its target.
    const SCase cases[] = {
        {File("text"), 5, ERegularFileRead::kRead, "hello"},
        {File("link"), 100, ERegularFileRead::kRead, "hello"},
        {File("empty"), 0, ERegularFileRead::kRead, ""},
        {File("text"), 4, ERegularFileRead::kTooLarge, ""},
        {File("pipe"), 100, ERegularFileRead::kNotRegular, ""},
        {"/dev/zero", 100, ERegularFileRead::kNotRegular, ""},
        {File("folder"), 100, ERegularFileRead::kNotRegular, ""},
        {File("missing"), 100, ERegularFileRead::kUnreadable, ""},
        {"", 100, ERegularFileRead::kUnreadable, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        // Filled beforehand, so the failing cases also prove that the old content is cleared.
        std::string bytes = "left over";
        EXPECT_EQ(c.result, ReadRegularFile(c.path.c_str(), c.maxBytes, bytes));
        EXPECT_EQ(c.bytes, bytes);
    }
    std::string bytes;
    EXPECT_EQ(ERegularFileRead::kUnreadable, ReadRegularFile(nullptr, 100, bytes));
}

// Readers that wrap the descriptor in a stream get ordinary blocking reads
// and the file's size.
TEST_F(RegularFileTest, AnOpenedFileReadsAsUsualAndKnowsItsSize)
{
    // Starts on a failure value, so the kRead expected below must come from the call.
    ERegularFileRead result = ERegularFileRead::kUnreadable;
    unsigned long long size = 0;
    const int descriptor = OpenRegularFile(File("text").c_str(), result, &size);
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(ERegularFileRead::kRead, result);
    EXPECT_EQ(5u, size);
    const int flags = ::fcntl(descriptor, F_GETFL);
    // Reads on the returned descriptor must block as usual, and close-on-exec keeps it out of
    // programs started later.
    EXPECT_EQ(0, flags & O_NONBLOCK);
    EXPECT_NE(0, ::fcntl(descriptor, F_GETFD) & FD_CLOEXEC);
    // Zeroed and longer than the five bytes read, so the text stays terminated for EXPECT_STREQ.
    char buffer[8] = {};
    EXPECT_EQ(5, ::read(descriptor, buffer, sizeof buffer));
    EXPECT_STREQ("hello", buffer);
    ::close(descriptor);

    for (const char* name : {"pipe", "folder"})
    {
        EXPECT_EQ(-1, OpenRegularFile(File(name).c_str(), result)) << name;
        EXPECT_EQ(ERegularFileRead::kNotRegular, result) << name;
    }
    EXPECT_EQ(-1, OpenRegularFile(File("missing").c_str(), result));
    EXPECT_EQ(ERegularFileRead::kUnreadable, result);
}

} // namespace
