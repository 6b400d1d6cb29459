/*
 * Feeds repeated messages through the limiting log into a memory log and checks both ends: the
 * text that reaches the target and the counts the limiter reports. A message is told apart by type
 * as well as text, passes five times and is then held back until Flush writes one summary line for
 * it. Flush restarts the count, while Clear and RemoveMessages drop what is held. Lines turns the
 * target into "type/level text" strings, so a whole run can be compared at once.
 */
#include "SkinEngine/reader/RepeatLimitedLog.h"

#include "foundation/utilities/MemMessageLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tavrel;
using AppEngine::CRepeatLimitedLog;

namespace {

std::vector<std::string> Lines(const CoreUtilities::CMemMessageLog& log)
{
    std::vector<std::string> lines;
    for (const auto& message : log.GetMessages())
        lines.push_back(std::to_string(message.type) + "/" + std::to_string(message.level) + " " +
                        message.text.GetString());
    return lines;
}

TEST(RepeatLimitedLog, TheFirstFewOfEachMessagePassAndFlushCountsTheRest)
{
    CoreUtilities::CMemMessageLog target;
    CRepeatLimitedLog log(&target);
    for (int i = 0; i < 8; ++i)
        log.Log(0, "same", 3);
    log.Log(1, "same", 0); // another type: another message
    log.Log(0, "other", 0);
    log.Log(0, "other", 0);
    for (int i = 0; i < 7; ++i)
        log.Log(2, "late", 1);

    EXPECT_EQ(std::vector<std::string>({"0/3 same", "0/3 same", "0/3 same", "0/3 same", "0/3 same", "1/0 same",
                                        "0/0 other", "0/0 other", "2/1 late", "2/1 late", "2/1 late", "2/1 late",
                                        "2/1 late"}),
              Lines(target));
    // What is held back counts.
    EXPECT_EQ(18, log.GetCount());
    // Eight "same" and two "other" of type 0 give 10, the three held back included.
    EXPECT_EQ(10, log.GetCount(0));
    EXPECT_EQ(7, log.GetCount(2));

    log.Flush();
    const std::vector<std::string> lines = Lines(target);
    ASSERT_EQ(15u, lines.size());
    EXPECT_EQ("0/3 same (3 more of this message left out)", lines[13]);
    EXPECT_EQ("2/1 late (2 more of this message left out)", lines[14]);
    // The five held back have given way to two summary lines: 13 passed plus 2 make 15.
    EXPECT_EQ(15, log.GetCount());

    // Counting starts again.
    log.Log(0, "same", 3);
    EXPECT_EQ("0/3 same", Lines(target).back());
    log.Flush();
    // A single message is under the limit, so Flush adds no summary: 15 lines plus this one make
    // 16.
    EXPECT_EQ(16, target.GetCount());
}

TEST(RepeatLimitedLog, RemovedAndClearedMessagesAreNotCountedLater)
{
    CoreUtilities::CMemMessageLog target;
    CRepeatLimitedLog log(&target);
    for (int i = 0; i < 9; ++i)
    {
        // The two messages alternate, so the limit goes by total occurrences and not by an
        // unbroken run: of nine each, five pass and four are held back.
        log.Log(1, "warned", 0);
        log.Log(2, "told", 0);
    }
    log.RemoveMessages(1);
    EXPECT_EQ(0, log.GetCount(1));
    EXPECT_EQ(9, log.GetCount(2));
    log.Flush();
    EXPECT_EQ(std::vector<std::string>({"2/0 told", "2/0 told", "2/0 told", "2/0 told", "2/0 told",
                                        "2/0 told (4 more of this message left out)"}),
              Lines(target));
    for (int i = 0; i < 9; ++i)
        log.Log(0, "again", 0);
    log.Clear();
    EXPECT_EQ(0, log.GetCount());
    log.Flush();
    EXPECT_EQ(0, target.GetCount());

    CRepeatLimitedLog none(nullptr);
    none.Log(0, "dropped", 0);
    none.Flush();
    EXPECT_EQ(0, none.GetCount());
}

} // namespace
