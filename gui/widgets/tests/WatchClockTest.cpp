/*
 * Pins down which clock a CPU watch reads. Under the fixture a default watch follows virtual time
 * while one built on the machine clock keeps real time, and a message loop timer still fires
 * though nobody advances the virtual clock. The last test runs without the fixture and depends on
 * no tick source being set.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/core/Command.h"
#include "foundation/system/MessageLoop.h"
#include "foundation/system/PreciseCPUWatch.h"
#include "foundation/tests/support/VirtualTimeFixture.h"
#include "platform/corefoundation/Clock.h"
#include "platform/testing/Driver.h"
#include "platform/testing/Fixture.h"

namespace Tavrel {
namespace {

using System::CPreciseCPUWatch;

class WatchClockTest : public Tests::TVirtualTimeFixture<Platform::Testing::CPlatformTest, &CFAbsoluteTimeGetCurrent>
{
};

TEST_F(WatchClockTest, WatchesFollowVirtualTimeWhileMachineClockWatchesDoNot)
{
    CPreciseCPUWatch watch;
    CPreciseCPUWatch machine(CPreciseCPUWatch::kMachineClock);
    watch.Start();
    machine.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Virtual time stood still while real time passed.
    EXPECT_EQ(watch.GetElapsed(), 0u);
    // One millisecond under the sleep leaves room for small differences between the two clocks.
    EXPECT_GE(machine.TicksToMilliseconds(machine.GetElapsed()), 19.0);

    Platform::Testing::Advance(50);
    EXPECT_DOUBLE_EQ(watch.TicksToMilliseconds(watch.GetElapsed()), 50.0);
    EXPECT_LT(machine.TicksToMilliseconds(machine.GetElapsed()), 50.0 + 1000.0);
}

// A message loop runs its own thread on real time even while the tests'
// clock is virtual and frozen.
class CCount : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    std::atomic<int> count{0};
};

TEST_F(WatchClockTest, AMessageLoopTimerStillFiresOnRealTime)
{
    System::CMessageLoop loop;
    ASSERT_TRUE(loop.Start());
    CCount tick;
    loop.StartTimer(5, &tick);
    // Polls for 400 x 5 ms, about two seconds, before giving up, so a busy machine has time to
    // deliver three ticks.
    for (int i = 0; i < 400 && tick.count.load() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The timer holds a pointer to a stack object that is destroyed before the loop, so it has to
    // stop first.
    loop.StopTimer(&tick, false);
    loop.Stop();
    EXPECT_GE(tick.count.load(), 3);
}

} // namespace
} // namespace Tavrel

TEST(WatchClockWithoutFixture, TheMachineClockIsUsedWhenNoSourceIsSet)
{
    ASSERT_EQ(Tavrel::System::GetTickSource(), nullptr);
    // Read first, so that a later reading of the same clock cannot be smaller.
    const uint64_t before = Tavrel::System::CPreciseCPUWatch::GetMachineTicks();
    const uint64_t now = Tavrel::System::CPreciseCPUWatch::GetCurrentTicks();
    EXPECT_GE(now, before);
}
