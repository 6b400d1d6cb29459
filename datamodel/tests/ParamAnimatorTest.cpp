/*
 * Drives CCaptureParamAnimation by hand and checks how it moves a target parameter towards a
 * written value. No real time passes: a test advances the clock, then ticks the timers, and the
 * animator moves the target by the time elapsed. One log records the events of animator and target
 * together, so the expected lists check order as well as values. The fixture covers movement,
 * disabling, pausing, gestures and changing targets; two separate tests cover an animator with no
 * target and one destroyed mid-gesture.
 */
#include "datamodel/derived/ParamAnimator.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedParam.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"
#include "datamodel/tests/support/TestTimers.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {
namespace {

using Testing::CEventLog;
using Testing::CTestClock;
using Testing::CTestTimerProvider;
using Testing::Log;

// Seventeen significant digits tell any two different doubles apart, which is why 0.2 appears in
// the expected logs as 0.20000000000000001 while 0.5 stays "0.5". The longest finite result, such
// as a negative number with a three-digit exponent, takes 24 characters and fits the buffer.
std::string Text(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

bool HasListeners(const Core::IEventProvider& event)
{
    // The cast to a reference throws std::bad_cast for any other provider class, so the test fails
    // instead of getting a false answer.
    return dynamic_cast<const Core::CEventProvider&>(event).HasListeners();
}

// A target over 0..1 at 0 behind an animator on a test clock and a test
// timer provider; one log holds the target's and the animator's events.
class ParamAnimatorFixture : public ::testing::Test
{
protected:
    ParamAnimatorFixture()
    {
        target.GetInfo().SetName("cutoff");
        target.GetInfo().SetMax(1.0);
        // Created before the log starts watching, so the animator's own connections come first.
        // The expected order of entries in the tests depends on this.
        animator.reset(new CCaptureParamAnimation(&timers, &target, &clock));
        log.Watch(target.GetValueChangedEvent(), "target", [this] { return Text(target.GetValue()); });
        log.Watch(target.GetBeginCaptureEvent(), "target-begin");
        log.Watch(target.GetEndCaptureEvent(), "target-end");
        log.Watch(animator->GetValueChangedEvent(), "animator", [this] { return Text(animator->GetValue()); });
        log.Watch(animator->GetEnabledChangedEvent(), "enabled");
    }
    ~ParamAnimatorFixture() override
    {
        // The log lets go of the animator's events while the animator still exists; the animator
        // then goes while its target, timers and clock are still there.
        log.DisconnectAll();
        animator.reset();
    }

    // Moves the clock by ms and runs one timer period.
    void TickAfter(double ms)
    {
        // The clock has to move first, because the step run by the tick depends on the elapsed
        // time; the other way round each step would lag one call behind.
        clock.AdvanceMs(ms);
        timers.TickAll();
    }

    CTestClock clock;
    CTestTimerProvider timers;
    CCaptureParam target;
    std::unique_ptr<CCaptureParamAnimation> animator;
    CEventLog log;
};

TEST_F(ParamAnimatorFixture, AWriteIsTakenAtOnceAndTheTargetGlidesThereInTheDuration)
{
    EXPECT_EQ(250, animator->GetDuration());
    EXPECT_EQ(50, animator->GetRefreshTime());
    // The timer already exists while nothing is moving.
    EXPECT_EQ(1u, timers.TimerCount());
    EXPECT_TRUE(animator->IsEnabled());

    animator->SetValue(1.0);
    EXPECT_EQ(1.0, animator->GetValue());
    EXPECT_EQ(0.0, target.GetValue()) << "the first step waits for the timer";
    // Each tick covers 50 of 250 ms, a fifth of the way from 0 to 1, so the fifth lands on 1.
    for (int i = 0; i < 5; ++i)
        TickAfter(50.0);
    EXPECT_EQ(1.0, target.GetValue()) << "exactly at 250 ms";
    // One tick past the end must add no entry to the log.
    TickAfter(50.0);
    EXPECT_EQ((Log{"animator:1", "target:0.20000000000000001", "target:0.40000000000000002",
                   "target:0.59999999999999998", "target:0.80000000000000004", "target:1"}),
              log.Entries())
        << "the animator's value does not follow the gliding target";
    EXPECT_EQ(1.0, animator->GetValue());
}

TEST_F(ParamAnimatorFixture, WritingTheHeldValueOrNaNFiresNothing)
{
    animator->SetValue(0.0);
    // NaN compares unequal to every value, itself included, so a plain test for a difference would
    // take it as a change.
    animator->SetValue(std::nan(""));
    TickAfter(50.0);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(0.0, animator->GetValue());
}

TEST_F(ParamAnimatorFixture, DisabledChangesApplyAtOnceAndEnablingRestoresTheDuration)
{
    // Disabling during a movement completes it.
    animator->SetValue(1.0);
    // One step brings the target to 0.2; disabling then has to jump the remaining way to 1.
    TickAfter(50.0);
    animator->SetEnabled(false);
    EXPECT_EQ(1.0, target.GetValue());
    EXPECT_FALSE(animator->IsEnabled());

    log.Clear();
    animator->SetValue(0.5);
    // The link hears the animator before the log does: the target's change
    // is logged inside the animator's notification.
    EXPECT_EQ((Log{"target:0.5", "animator:0.5"}), log.Entries());

    // A duration set while disabled waits for enabling.
    animator->SetDuration(100);
    EXPECT_EQ(100, animator->GetDuration());
    animator->SetValue(0.0);
    EXPECT_EQ(0.0, target.GetValue());

    log.Clear();
    animator->SetEnabled(true);
    animator->SetEnabled(true);
    EXPECT_EQ((Log{"enabled"}), log.Entries()) << "fired on change only";
    animator->SetValue(1.0);
    TickAfter(50.0);
    // Half of 100 ms gives 0.5; with the earlier 250 ms the target would be at 0.2.
    EXPECT_EQ(0.5, target.GetValue());
    TickAfter(50.0);
    EXPECT_EQ(1.0, target.GetValue()) << "100 ms, the duration set while disabled";
}

TEST_F(ParamAnimatorFixture, ADirectChangeOfTheTargetIsAdoptedWithoutMovement)
{
    target.SetValue(0.75);
    // The animator hears the target before the log does.
    EXPECT_EQ((Log{"animator:0.75", "target:0.75"}), log.Entries());
    EXPECT_FALSE(animator->GetLink().IsTransitioning());

    // During a movement: the movement ends where the target was set.
    animator->SetValue(0.25);
    // 125 of 250 ms is half the way from 0.75 to 0.25, hence 0.5. A single tick is enough, as
    // progress follows the clock and not the number of ticks.
    TickAfter(125.0);
    EXPECT_EQ(0.5, target.GetValue());
    log.Clear();
    target.SetValue(0.9);
    EXPECT_EQ((Log{"animator:0.90000000000000002", "target:0.90000000000000002"}), log.Entries());
    EXPECT_FALSE(animator->GetLink().IsTransitioning());
    // If the movement were still alive, these ticks would pull the target away from 0.9 towards
    // 0.25.
    TickAfter(50.0);
    TickAfter(50.0);
    EXPECT_EQ(0.9, target.GetValue());
}

TEST_F(ParamAnimatorFixture, AGestureEndingDuringAMovementEndsOnTheTargetWhenTheMovementEnds)
{
    animator->BeginCapture();
    // Begins do not nest: the single EndCapture below releases the animator, and the log holds one
    // "target-begin".
    animator->BeginCapture();
    EXPECT_TRUE(animator->IsCaptured());
    animator->SetValue(1.0);
    TickAfter(100.0);
    animator->EndCapture();
    EXPECT_FALSE(animator->IsCaptured());
    EXPECT_TRUE(target.IsCaptured()) << "held while the target still moves";
    TickAfter(100.0);
    // This tick falls at 300 ms, past the end of the movement, so the target stops at 1 instead of
    // overshooting to 1.2. "target-end" must come after that last value, which keeps the whole
    // movement inside the gesture.
    TickAfter(100.0);
    EXPECT_EQ((Log{"target-begin", "animator:1", "target:0.40000000000000002", "target:0.80000000000000004",
                   "target:1", "target-end"}),
              log.Entries());
    EXPECT_FALSE(target.IsCaptured());
}

TEST_F(ParamAnimatorFixture, ConnectTakesTheNewTargetsDescriptionAndValue)
{
    CCaptureParam other;
    other.GetInfo().SetName("resonance");
    other.GetInfo().SetMin(-1.0);
    other.GetInfo().SetMax(2.0);
    other.SetValue(1.5);
    log.Clear();
    // The animator adopts 1.5 from the new target and fires once for it; its own former value of 0
    // must not be written into other.
    animator->Connect(other);
    EXPECT_EQ(&other, animator->GetTarget());
    EXPECT_STREQ("resonance", animator->GetInfo().GetName());
    EXPECT_EQ(2.0, animator->GetInfo().GetMax());
    EXPECT_EQ((Log{"animator:1.5"}), log.Entries());
    EXPECT_EQ(1.5, other.GetValue()) << "connecting moves nothing";

    // The former target is let go of.
    target.SetValue(0.3);
    EXPECT_EQ(1.5, animator->GetValue());
    target.GetInfo().SetName("old");
    EXPECT_STREQ("resonance", animator->GetInfo().GetName());
    // The new target's description is followed.
    other.GetInfo().SetUnit("Q");
    EXPECT_STREQ("Q", animator->GetInfo().GetUnit());

    // The new target's range allows -1, which the former one's 0..1 would not.
    animator->SetValue(-1.0);
    for (int i = 0; i < 5; ++i)
        TickAfter(50.0);
    EXPECT_EQ(-1.0, other.GetValue());
    EXPECT_EQ(0.3, target.GetValue());
    animator->Disconnect(); // other goes first
    EXPECT_EQ(nullptr, animator->GetTarget());
}

TEST_F(ParamAnimatorFixture, PausedMovesNothingUntilResumed)
{
    animator->SetPaused(true);
    EXPECT_TRUE(animator->IsPaused());
    animator->SetValue(1.0);
    // Longer than the whole duration, so a movement that ignored the pause would have finished.
    // After resuming only the final value is checked.
    TickAfter(300.0);
    EXPECT_EQ(0.0, target.GetValue());
    animator->SetPaused(false);
    for (int i = 0; i < 5; ++i)
        TickAfter(50.0);
    EXPECT_EQ(1.0, target.GetValue());
}

TEST_F(ParamAnimatorFixture, RefreshPeriodsOfZeroOrLessRunAtTheMinimum)
{
    // Each pair holds the period asked for and the period expected; 0 and -5 both become 1.
    const int cases[][2] = {{20, 20}, {0, 1}, {-5, 1}, {50, 50}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c[0]);
        animator->SetRefreshTime(c[0]);
        EXPECT_EQ(c[1], animator->GetRefreshTime());
        // Checks the timer itself, since the getter alone would not show that the new period
        // reached it.
        EXPECT_EQ(c[1], timers.OnlyPeriod());
    }
}

TEST(ParamAnimatorWithoutTarget, WritesChangeOnlyTheAnimator)
{
    CTestClock clock;
    CTestTimerProvider timers;
    CCaptureParamAnimation animator(&timers, nullptr, &clock);
    CEventLog log;
    log.Watch(animator.GetValueChangedEvent(), "changed");
    // With no target there is no range to take over, and 4 is held unchanged. The later tick finds
    // nothing to move and must add no second event.
    animator.SetValue(4.0);
    clock.AdvanceMs(300.0);
    timers.TickAll();
    EXPECT_EQ((Log{"changed"}), log.Entries());
    EXPECT_EQ(4.0, animator.GetValue());
    EXPECT_EQ(kParamTypeReal, animator.GetInfo().GetType());
    log.DisconnectAll();
}

TEST(ParamAnimatorTeardown, EndsTheTargetsGestureAndLetsGoOfIt)
{
    CTestClock clock;
    CTestTimerProvider timers;
    CCaptureParam target;
    target.GetInfo().SetMax(1.0);
    {
        // The inner scope destroys the animator 50 ms into a 250 ms movement, with its gesture
        // still open on the target.
        CCaptureParamAnimation animator(&timers, &target, &clock);
        animator.BeginCapture();
        animator.SetValue(1.0);
        clock.AdvanceMs(50.0);
        timers.TickAll();
        EXPECT_TRUE(target.IsCaptured());
    }
    EXPECT_FALSE(target.IsCaptured()) << "torn down mid-gesture: the gesture it began ends";
    EXPECT_EQ(0u, timers.TimerCount());
    EXPECT_FALSE(HasListeners(target.GetValueChangedEvent()));
    // The target outlives the animator: its changes reach nobody.
    target.SetValue(0.5);
    target.GetInfo().SetName("after");
}

} // namespace
} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
