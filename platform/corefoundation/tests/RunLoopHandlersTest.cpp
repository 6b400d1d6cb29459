/*
 * Checks that handlers for readable descriptors and repeating timers run from the main run loop
 * and stop once removed. The descriptor tests write bytes into a pipe and turn the loop with
 * RunUntil, which is bounded by real time; the timer test moves time with Testing::Advance
 * instead. The handlers capture locals of the test body by reference, so each has to be removed
 * before its test returns.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <vector>

#include "platform/corefoundation/RunLoop.h"
#include "platform/corefoundation/RunLoopHandlers.h"
#include "platform/testing/Fixture.h"

using namespace Tavrel::Platform;

namespace {

class RunLoopHandlersTest : public Testing::CPlatformTest
{
protected:
    void TearDown() override
    {
        for (int fd : m_fds)
            close(fd);
        CPlatformTest::TearDown();
    }

    // A pipe whose ends close with the test: {read, write}.
    std::pair<int, int> Pipe()
    {
        int ends[2];
        // Non-blocking ends matter here: the draining handlers read until read() fails, and on a
        // blocking pipe that last read would hang the main thread.
        EXPECT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
        m_fds.push_back(ends[0]);
        m_fds.push_back(ends[1]);
        return {ends[0], ends[1]};
    }

    // Runs the main loop until the condition holds (generously bounded).
    static bool RunUntil(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The condition is tested before the deadline, so one that already holds returns true
        // without turning the loop.
        while (!condition())
        {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            WaitForRunLoopWakeUp(0.05);
            CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
        }
        return true;
    }

    std::vector<int> m_fds;
};

} // namespace

TEST_F(RunLoopHandlersTest, AReadableDescriptorsHandlerRunsOnTheMainLoopOncePerArrival)
{
    const auto ends = Pipe();
    std::vector<char> read;
    int calls = 0;
    const RunLoopHandlerID id = AddFileDescriptorHandler(ends.first, [&](int fd) {
        EXPECT_TRUE(IsMainThread());
        EXPECT_EQ(fd, ends.first);
        ++calls;
        char byte = 0;
        while (::read(fd, &byte, 1) == 1)
            read.push_back(byte);
    });
    ASSERT_NE(id, 0u);
    EXPECT_EQ(GetFileDescriptorHandlerCount(), 1);
    for (const char byte : {'a', 'b'})
    {
        // Waiting for a call after each byte keeps the two writes separate arrivals. Written
        // together, one call could drain both, and the count of 2 checked below would fail.
        const int before = calls;
        ASSERT_EQ(write(ends.second, &byte, 1), 1);
        ASSERT_TRUE(RunUntil([&] { return calls > before; }));
    }
    EXPECT_EQ(read, (std::vector<char>{'a', 'b'}));

    // Once removed it is never called, though data waits; a handler on
    // another descriptor still is.
    EXPECT_TRUE(RemoveFileDescriptorHandler(id));
    EXPECT_FALSE(RemoveFileDescriptorHandler(id));
    const char byte = 'c';
    ASSERT_EQ(write(ends.second, &byte, 1), 1);
    // The unread 'c' keeps the first pipe readable. The second handler's call proves that the loop
    // did serve descriptors meanwhile, so an unchanged count means the removal worked, not that
    // nothing ran.
    const auto other = Pipe();
    bool otherCalled = false;
    const RunLoopHandlerID second = AddFileDescriptorHandler(other.first, [&](int fd) {
        char ignored;
        while (::read(fd, &ignored, 1) == 1)
        {
        }
        otherCalled = true;
    });
    ASSERT_EQ(write(other.second, &byte, 1), 1);
    ASSERT_TRUE(RunUntil([&] { return otherCalled; }));
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(RemoveFileDescriptorHandler(second));
    EXPECT_EQ(GetFileDescriptorHandlerCount(), 0);
}

TEST_F(RunLoopHandlersTest, AHandlerThatLeavesItsDataIsCalledAgainAndMayRemoveItself)
{
    const auto ends = Pipe();
    int calls = 0;
    // Captured by reference because the handler is created before its id is known; the assignment
    // is done by the time the loop first calls it.
    RunLoopHandlerID id = 0;
    id = AddFileDescriptorHandler(ends.first, [&](int) {
        // The byte is never read, so a single write is enough for three calls.
        if (++calls == 3)
            RemoveFileDescriptorHandler(id);
    });
    const char byte = 'x';
    ASSERT_EQ(write(ends.second, &byte, 1), 1);
    ASSERT_TRUE(RunUntil([&] { return calls >= 3; }));
    EXPECT_EQ(GetFileDescriptorHandlerCount(), 0);
    // A refused registration gives the id 0, here for a negative descriptor and for an empty
    // handler.
    EXPECT_EQ(AddFileDescriptorHandler(-1, [](int) {}), 0u);
    EXPECT_EQ(AddFileDescriptorHandler(ends.first, nullptr), 0u);
}

TEST_F(RunLoopHandlersTest, ATimerRepeatsAtItsIntervalUntilRemoved)
{
    int fired = 0;
    const RunLoopHandlerID id = AddRunLoopTimer(0.05, [&] { ++fired; });
    ASSERT_NE(id, 0u);
    EXPECT_EQ(GetRunLoopTimerCount(), 1);
    // Three intervals and a little: three firings.
    Testing::Advance(50 * 3 + 10);
    EXPECT_EQ(fired, 3);
    EXPECT_TRUE(RemoveRunLoopTimer(id));
    EXPECT_FALSE(RemoveRunLoopTimer(id));
    Testing::Advance(50 * 3 + 10);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(GetRunLoopTimerCount(), 0);
    EXPECT_EQ(AddRunLoopTimer(0.0, [] {}), 0u);
    EXPECT_EQ(AddRunLoopTimer(1.0, nullptr), 0u);
}
