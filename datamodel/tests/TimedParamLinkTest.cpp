/*
 * Drives a link that makes a target parameter glide to the value of a source parameter, using a
 * clock and a timer provider controlled by the test. Setting the source starts a transition, and
 * each tick moves the target according to the elapsed share of the duration. Begin and end of a
 * gesture on the source are passed on too, the end being held back while a glide runs. The fixture
 * logs the target's events as text, so most tests compare the complete order of values and
 * gestures. The last test builds its own link to watch timer calls and tear-down.
 */
#include "datamodel/links/TimedParamLink.h"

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

// Seventeen significant digits tell any two doubles apart, so the log compares exact values; that
// is why 0.2 appears as 0.20000000000000001.
std::string Text(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// The limits go first because setting a value clamps it to the range in force at that moment.
void SetRange(CCaptureParam& param, double minimum, double maximum, double value)
{
    param.GetInfo().SetMin(minimum);
    param.GetInfo().SetMax(maximum);
    param.SetValue(value);
}

// Source and target over 0..1 at 0, an enabled timed link on a test clock
// and a test timer provider, and a log of the target's events.
class TimedParamLinkFixture : public ::testing::Test
{
protected:
    TimedParamLinkFixture()
    {
        // Values are set before the link and the log exist, so the set-up starts no glide and
        // leaves no entries.
        SetRange(source, 0.0, 1.0, 0.0);
        SetRange(target, 0.0, 1.0, 0.0);
        link.reset(new CCaptureParamTimeLink(&timers, &source, &target, &clock));
        link->SetEnabled(true);
        log.Watch(target.GetValueChangedEvent(), "value", [this] { return Text(target.GetValue()); });
        log.Watch(target.GetBeginCaptureEvent(), "begin");
        log.Watch(target.GetEndCaptureEvent(), "end");
    }
    ~TimedParamLinkFixture() override
    {
        // The log leaves first, so a gesture end fired by the link's tear-down is not recorded.
        // The link then goes while the parameters, timers and clock it points to still exist.
        log.DisconnectAll();
        link.reset();
    }

    // Moves the clock to `ms` after the start of the test and ticks.
    void TickAt(double ms)
    {
        // The clock takes a difference while callers give absolute times: TickAt(240) after
        // TickAt(30) advances 210 ms. Times within a test should therefore not decrease.
        clock.AdvanceMs(ms - m_nowMs);
        m_nowMs = ms;
        timers.TickAll();
    }

    CTestClock clock;
    CTestTimerProvider timers;
    CCaptureParam source;
    CCaptureParam target;
    std::unique_ptr<CCaptureParamTimeLink> link;
    CEventLog log;

private:
    double m_nowMs = 0.0;
};

TEST_F(TimedParamLinkFixture, GlidesOverTheDurationInTimerSteps)
{
    EXPECT_EQ(1u, timers.TimerCount());
    EXPECT_EQ(50, timers.OnlyPeriod());
    EXPECT_EQ(50, link->GetRefreshTime());
    EXPECT_EQ(250.0, link->GetDuration());

    source.SetValue(1.0);
    EXPECT_TRUE(link->IsTransitioning());
    EXPECT_TRUE(log.Entries().empty()) << "the first step waits for the timer";
    for (double ms : {50.0, 100.0, 150.0, 200.0, 250.0, 300.0, 350.0})
        TickAt(ms);
    // Each 50 ms tick is a fifth of the 250 ms duration. The ticks at 300 and 350 add nothing, as
    // the glide ended at 250.
    EXPECT_EQ((Log{"value:0.20000000000000001", "value:0.40000000000000002", "value:0.59999999999999998",
                   "value:0.80000000000000004", "value:1"}),
              log.Entries());
    EXPECT_FALSE(link->IsTransitioning());
}

TEST_F(TimedParamLinkFixture, LateAndMissedTicksShortenTheStepsNotTheDuration)
{
    source.SetValue(1.0);
    TickAt(30.0);
    TickAt(240.0);
    TickAt(600.0);
    // Progress comes from the clock, not from counting ticks: 30/250 is 0.12, 240/250 is 0.96, and
    // 600 is past the end and gives exactly 1.
    EXPECT_EQ((Log{"value:0.12", "value:0.95999999999999996", "value:1"}), log.Entries());
    EXPECT_FALSE(link->IsTransitioning());
}

TEST_F(TimedParamLinkFixture, ADurationOfZeroOrLessJumpsWithinTheUpdate)
{
    for (int duration : {0, -10})
    {
        SCOPED_TRACE(duration);
        link->SetDuration(duration);
        // Alternates the value, 1.0 in the first round and 0.25 in the second, so that both rounds
        // really change the source.
        source.SetValue(source.GetValue() == 1.0 ? 0.25 : 1.0);
        EXPECT_EQ(source.GetValue(), target.GetValue());
        EXPECT_FALSE(link->IsTransitioning());
    }
}

TEST_F(TimedParamLinkFixture, SettingTheDurationToZeroCompletesARunningTransition)
{
    source.SetValue(1.0);
    TickAt(50.0);
    link->SetDuration(0);
    // The target stood at 0.2 and reaches 1 without another tick.
    EXPECT_EQ(1.0, target.GetValue());
    EXPECT_FALSE(link->IsTransitioning());

    // Paused, the running transition is left to the next tick.
    link->SetDuration(250);
    source.SetValue(0.0);
    TickAt(100.0);
    // The new glide starts at 50 ms from 1 towards 0, so at 100 ms a fifth is done: 1 - 0.2 = 0.8.
    EXPECT_EQ(0.8, target.GetValue());
    link->SetPaused(true);
    link->SetDuration(0);
    EXPECT_EQ(0.8, target.GetValue());
    TickAt(110.0); // a pause does not stop the timer
    EXPECT_EQ(0.0, target.GetValue());
}

TEST_F(TimedParamLinkFixture, ASecondChangeRestartsFromWhereTheTargetIs)
{
    source.SetValue(1.0);
    TickAt(50.0);
    TickAt(100.0);
    EXPECT_EQ(0.4, target.GetValue());
    source.SetValue(0.0);
    TickAt(150.0); // 0.4 + (0 - 0.4) * 0.2
    EXPECT_DOUBLE_EQ(0.32, target.GetValue());
    // The second glide started at 100 ms and gets the full 250 ms again, so it ends at 350.
    TickAt(350.0);
    EXPECT_EQ(0.0, target.GetValue());
    EXPECT_FALSE(link->IsTransitioning());
}

TEST_F(TimedParamLinkFixture, AGestureThatEndsDuringATransitionStaysOpenUntilItsEnd)
{
    source.BeginCapture();
    source.SetValue(1.0);
    source.EndCapture();
    EXPECT_TRUE(target.IsCaptured());
    EXPECT_TRUE(link->IsGestureEndPending());
    for (double ms : {100.0, 200.0, 250.0})
        TickAt(ms);
    EXPECT_EQ((Log{"begin", "value:0.40000000000000002", "value:0.80000000000000004", "value:1", "end"}),
              log.Entries());
    EXPECT_FALSE(link->IsTargetGestureHeld());
    EXPECT_FALSE(link->IsGestureEndPending());
}

TEST_F(TimedParamLinkFixture, ASourceValueEqualToTheTargetStartsNothingAndEndsAPendingGesture)
{
    source.BeginCapture();
    source.SetValue(1.0);
    source.EndCapture();
    TickAt(100.0);
    log.Clear();

    // Equals the target's 0.4 after 100 of 250 ms. With no distance left the glide is dropped, and
    // the waiting gesture end goes out at once instead of on a tick.
    source.SetValue(0.4);
    EXPECT_EQ((Log{"end"}), log.Entries());
    EXPECT_FALSE(link->IsTransitioning());
    TickAt(200.0);
    EXPECT_EQ((Log{"end"}), log.Entries());
}

// A gesture that begins again while the end of the previous one is pending
// goes on past the end of the transition.
TEST_F(TimedParamLinkFixture, AGestureBegunAgainWhileItsEndIsPendingStaysOpen)
{
    source.BeginCapture();
    source.SetValue(1.0);
    source.EndCapture();
    TickAt(100.0);
    source.BeginCapture();
    EXPECT_FALSE(link->IsGestureEndPending());
    TickAt(300.0);
    EXPECT_EQ(1.0, target.GetValue());
    EXPECT_TRUE(target.IsCaptured());
    // The glide finished at the 300 ms tick, so nothing holds this end back and it passes straight
    // through.
    source.EndCapture();
    EXPECT_FALSE(target.IsCaptured());
    EXPECT_EQ((Log{"begin", "value:0.40000000000000002", "value:1", "end"}), log.Entries());
}

// A target that cannot take the end value (clamped) ends the transition at
// the end of the duration all the same, and with it a pending gesture end.
TEST_F(TimedParamLinkFixture, AClampedTargetEndsTheTransitionAndItsGestureOnTime)
{
    target.GetInfo().SetMax(0.5);
    source.BeginCapture();
    source.SetValue(1.0);
    source.EndCapture();
    for (double ms : {100.0, 200.0, 250.0})
        TickAt(ms);
    EXPECT_FALSE(link->IsTransitioning());
    EXPECT_FALSE(target.IsCaptured());
    // At 200 ms the step of 0.8 is clamped to 0.5; at 250 ms the end value 1 clamps to 0.5 again,
    // which is no change and logs no value.
    EXPECT_EQ((Log{"begin", "value:0.40000000000000002", "value:0.5", "end"}), log.Entries());
    log.Clear();
    TickAt(400.0);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(TimedParamLinkFixture, SteppingIsSetOnlyWhileTheLinkWritesTheTarget)
{
    std::vector<bool> seen;
    Testing::CFunctionCommand probe([&] { seen.push_back(link->IsStepping()); });
    target.GetValueChangedEvent().Connect(probe);
    source.SetValue(1.0);
    // Half of the duration, written by the link, so the probe sees true; the direct write below is
    // seen as false.
    TickAt(125.0);
    target.SetValue(0.1);
    target.GetValueChangedEvent().DisconnectAll(&probe);
    EXPECT_EQ((std::vector<bool>{true, false}), seen);
    EXPECT_FALSE(link->IsStepping());
}

TEST_F(TimedParamLinkFixture, WhilePausedTheSourceIsNotFollowed)
{
    link->SetPaused(true);
    source.SetValue(1.0);
    TickAt(300.0);
    EXPECT_EQ(0.0, target.GetValue());
    link->SetPaused(false); // resynchronises: a glide from the target's value
    EXPECT_TRUE(link->IsTransitioning());
    TickAt(425.0);
    // The glide began when the pause ended at 300 ms, so 125 of 250 ms gives half. Time spent
    // paused does not count.
    EXPECT_EQ(0.5, target.GetValue());
}

TEST(TimedParamLinkTest, RefreshTimeRestartsTheTimerAndTearDownStopsIt)
{
    CTestClock clock;
    CTestTimerProvider timers;
    CCaptureParam source;
    CCaptureParam target;
    SetRange(source, 0.0, 1.0, 0.0);
    SetRange(target, 0.0, 1.0, 0.0);
    {
        CCaptureParamTimeLink link(&timers, &source, &target, &clock);
        // The timer runs from construction on, although the link is not enabled yet.
        ASSERT_EQ(1u, timers.TimerCount());
        const std::size_t callsAfterConstruction = timers.calls.size();

        // Already the current period, so the timer is left alone.
        link.SetRefreshTime(50);
        EXPECT_EQ(callsAfterConstruction, timers.calls.size());

        link.SetRefreshTime(200);
        EXPECT_EQ(200, link.GetRefreshTime());
        EXPECT_EQ(200, timers.OnlyPeriod());
        // A new period takes exactly two calls, a stop followed by a start. The stop does not ask
        // for the command to be deleted.
        ASSERT_EQ(callsAfterConstruction + 2, timers.calls.size());
        EXPECT_FALSE(timers.calls[callsAfterConstruction].start);
        EXPECT_FALSE(timers.calls[callsAfterConstruction].deleteCommand);
        EXPECT_TRUE(timers.calls[callsAfterConstruction + 1].start);

        // Periods of 0 or less are raised to the minimum.
        for (int period : {0, -20})
        {
            link.SetRefreshTime(period);
            EXPECT_EQ(CCaptureParamTimeLink::kMinimumRefreshTimeMs, link.GetRefreshTime());
            EXPECT_EQ(CCaptureParamTimeLink::kMinimumRefreshTimeMs, timers.OnlyPeriod());
        }

        // Torn down in the middle of a gliding gesture.
        link.SetEnabled(true);
        source.BeginCapture();
        source.SetValue(1.0);
        source.EndCapture();
        // The source's gesture is over, but no tick has run, so its end is still waiting on the
        // target when the block closes.
        EXPECT_TRUE(target.IsCaptured());
    }
    EXPECT_EQ(0u, timers.TimerCount());
    EXPECT_FALSE(timers.calls.back().start);
    EXPECT_FALSE(timers.calls.back().deleteCommand);
    // Tear-down delivers the waiting gesture end, yet does not finish the glide: the target is
    // still at 0 below.
    EXPECT_FALSE(target.IsCaptured());
    source.SetValue(0.5); // no longer followed
    EXPECT_EQ(0.0, target.GetValue());
}

} // namespace
} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
