/*
 * Checks an in-memory message log whose threshold works at two moments: Log drops messages with a
 * level above it, and counting and printing skip stored messages above its current value. Lowering
 * the threshold therefore only hides what is stored, and raising it shows those messages again,
 * but a message dropped by Log is lost. GetMessages ignores the threshold, which lets the tests
 * tell hidden messages from missing ones. The printing tests share a fixture and compare captured
 * standard output.
 */
#include "foundation/utilities/MemMessageLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tavrel::Core::IMessageLog;
using Tavrel::CoreUtilities::CMemMessageLog;

namespace {

// The largest 32-bit unsigned value; since a message passes when its level is at most the
// threshold, no level can exceed it.
const uint32_t kAllLevels = 4294967295u;

// Gives the text of every stored message in log order, whatever the threshold, so that a whole log
// can be compared at once.
std::vector<std::string> Texts(const CMemMessageLog& log)
{
    std::vector<std::string> texts;
    for (const CMemMessageLog::CMessage& message : log.GetMessages())
        texts.push_back(message.text.GetString());
    return texts;
}

TEST(MessageLogTest, FreshLogAcceptsEveryLevel)
{
    CMemMessageLog log;
    EXPECT_EQ(log.GetThreshold(), kAllLevels);
    EXPECT_EQ(log.GetCount(), 0);
    log.Log(0, "top", kAllLevels);
    log.Log(1, "zero", 0);
    EXPECT_EQ(log.GetCount(), 2);
    ASSERT_EQ(log.GetMessages().size(), 2u);
    EXPECT_EQ(log.GetMessages()[0].level, kAllLevels);
    EXPECT_EQ(log.GetMessages()[0].type, 0);
}

TEST(MessageLogTest, LogStoresACopyOfTheText)
{
    CMemMessageLog log;
    char text[] = "original";
    log.Log(2, text, 0);
    // Overwriting the caller's buffer after the call would turn the stored text into "Xriginal" if
    // the log had kept only the pointer.
    text[0] = 'X';
    EXPECT_EQ(Texts(log), std::vector<std::string>{"original"});
    log.Log(2, nullptr, 0);
    EXPECT_EQ(log.GetMessages().back().text.GetLength(), 0) << "a null text is an empty message";
}

TEST(MessageLogTest, ThresholdFiltersWhatIsStored)
{
    CMemMessageLog log;
    // The bound is inclusive: level 3 is dropped and level 2 is kept.
    log.SetThreshold(2);
    log.Log(1, "x", 3);
    EXPECT_EQ(log.GetMessages().size(), 0u);
    log.Log(1, "x", 2);
    EXPECT_EQ(log.GetMessages().size(), 1u);
    EXPECT_EQ(log.GetCount(1), 1);
}

TEST(MessageLogTest, ThresholdChangesWhatCountsSeeNotWhatIsStored)
{
    CMemMessageLog log;
    log.Log(0, "one", 1);
    log.Log(1, "two", 2);
    log.Log(0, "three", 3);

    // Levels 1 and 2 still pass and 3 is hidden, so type 0 counts only "one" although "three" is
    // still stored.
    log.SetThreshold(2);
    EXPECT_EQ(log.GetCount(), 2);
    EXPECT_EQ(log.GetCount(0), 1);
    EXPECT_EQ(log.GetCount(1), 1);
    EXPECT_EQ(log.GetMessages().size(), 3u);

    log.SetThreshold(0);
    EXPECT_EQ(log.GetCount(), 0);

    log.SetThreshold(kAllLevels);
    EXPECT_EQ(log.GetCount(), 3);
    EXPECT_EQ(log.GetCount(0), 2);
}

TEST(MessageLogTest, RemoveMessagesKeepsTheOrderOfTheOthers)
{
    CMemMessageLog log;
    log.Log(0, "error 1", 0);
    log.Log(2, "info", 0);
    log.Log(0, "error 2", 0);
    log.Log(1, "warning", 0);

    // The two messages of type 0 are separated by another one, so removal has to work on more than
    // a single run of neighbours.
    log.RemoveMessages(0);
    EXPECT_EQ(Texts(log), (std::vector<std::string>{"info", "warning"}));
    EXPECT_EQ(log.GetCount(0), 0);

    log.RemoveMessages(5); // no message of that type
    EXPECT_EQ(log.GetCount(), 2);

    log.Clear();
    EXPECT_EQ(log.GetCount(), 0);
    EXPECT_TRUE(log.GetMessages().empty());
    log.Log(0, "after clear", 0);
    EXPECT_EQ(log.GetCount(0), 1);
}

TEST(MessageLogTest, UsableThroughTheInterface)
{
    CMemMessageLog memoryLog;
    IMessageLog& log = memoryLog;
    log.Log(IMessageLog::kError, "e", 0);
    log.Log(IMessageLog::kWarning, "w", 0);
    // An exact repeat is stored as a message of its own, which is why the warnings count as two.
    log.Log(IMessageLog::kWarning, "w", 0);
    EXPECT_EQ(log.GetCount(), 3);
    EXPECT_EQ(log.GetCount(IMessageLog::kWarning), 2);
    EXPECT_EQ(log.GetCount(IMessageLog::kInfo), 0);
    log.RemoveMessages(IMessageLog::kWarning);
    EXPECT_EQ(log.GetCount(), 1);
    log.Clear();
    EXPECT_EQ(log.GetCount(), 0);
}

TEST(MessageLogTest, TypeNames)
{
    // Only types 0 to 2 have names of their own; any other number tried here, negative ones
    // included, falls back to "Message".
    struct Case {
        int type;
        const char* name;
    } const cases[] = {{0, "Error"}, {1, "Warning"}, {2, "Info"}, {3, "Message"}, {7, "Message"}, {-1, "Message"}};
    for (const Case& c : cases)
        EXPECT_STREQ(CMemMessageLog::GetTypeName(c.type), c.name) << c.type;
}

// Fills a new log before each test with levels 1, 5, 1, 9 and 1, so that a threshold of 5 hides
// only the late warning and 4 hides both warnings.
class MessageLogPrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        log.Log(0, "bad file", 1);
        log.Log(1, "odd value", 5);
        log.Log(2, "loaded", 1);
        log.Log(1, "late warning", 9);
        log.Log(7, "custom", 1);
    }

    template <class F>
    static std::string Capture(F print)
    {
        ::testing::internal::CaptureStdout();
        // Must run between the start and the end of the capture; GoogleTest allows only one stdout
        // capture at a time, so calls cannot be nested.
        print();
        return ::testing::internal::GetCapturedStdout();
    }

    CMemMessageLog log;
};

TEST_F(MessageLogPrintTest, PrintShowsVisibleMessagesInOrder)
{
    EXPECT_EQ(Capture([&] { log.Print(); }),
              "Error: bad file\nWarning: odd value\nInfo: loaded\nWarning: late warning\nMessage: custom\n");
    log.SetThreshold(5);
    EXPECT_EQ(Capture([&] { log.Print(); }), "Error: bad file\nWarning: odd value\nInfo: loaded\nMessage: custom\n");
}

TEST_F(MessageLogPrintTest, PrintLastPicksTheLastVisibleMessage)
{
    EXPECT_EQ(Capture([&] { log.PrintLast(); }), "Message: custom\n");
    EXPECT_EQ(Capture([&] { log.PrintLastOfType(1); }), "Warning: late warning\n");

    // The late warning has level 9 and is now hidden, so the search goes on to the earlier visible
    // warning instead of printing nothing.
    log.SetThreshold(5);
    EXPECT_EQ(Capture([&] { log.PrintLastOfType(1); }), "Warning: odd value\n");
    // The custom message prints with the label "Message" but its type is 7, so a search for type 3
    // finds nothing: the match is on the number, not the label.
    EXPECT_EQ(Capture([&] { log.PrintLastOfType(3); }), "");

    log.SetThreshold(0);
    EXPECT_EQ(Capture([&] { log.PrintLast(); }), "");

    CMemMessageLog empty;
    EXPECT_EQ(Capture([&] { empty.PrintLast(); }), "");
}

TEST_F(MessageLogPrintTest, PrintMessageOnlyWhenVisible)
{
    // A reference into the log's own storage, used here while only the threshold changes and no
    // message is added or removed.
    const CMemMessageLog::CMessage& warning = log.GetMessages()[1];
    EXPECT_EQ(Capture([&] { log.PrintMessage(warning); }), "Warning: odd value\n");
    log.SetThreshold(4);
    EXPECT_EQ(Capture([&] { log.PrintMessage(warning); }), "");
}

} // namespace
