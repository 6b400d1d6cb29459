/*
 * Checks a recorder that samples a parameter on a timer into a ring of time-stamped values and
 * offers the history as a curve over the last seconds. A test clock supplies the stamps and a test
 * timer provider runs the ticks, so time moves only when a test moves it. Each tick reads clock
 * and parameter, appends a point and fires a value change, unless the recorder is paused or has no
 * parameter. Period and duration together set the ring's size, and changing either empties it. The
 * recorder holds plain pointers to parameter, timers and clock, so these must outlive it or be
 * disconnected first.
 */
#include "datamodel/derived/ParamCurveOverTime.h"

#include <climits>
#include <cstring>
#include <memory>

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

// The stamp of a tick made ms milliseconds after construction.
double Stamp(double ms)
{
    // Tests compare this with recorded stamps by EXPECT_EQ, so the last bit counts; dividing by
    // 1000.0 instead could round differently.
    return ms * 0.001;
}

void ShapeParam(CCaptureParam& param, const char* name, double minimum, double maximum, double defaultValue)
{
    param.GetInfo().SetName(name);
    param.GetInfo().SetMin(minimum);
    param.GetInfo().SetMax(maximum);
    param.GetInfo().SetDefault(defaultValue);
    param.GetInfo().SetUnit("dB");
}

// A level parameter over -60..0 dB (default -20) recorded on a test clock
// and a test timer provider.
class CurveFromParamFixture : public ::testing::Test
{
protected:
    CurveFromParamFixture()
    {
        // Described before the recorder is built, as the tests of the defaults expect the value
        // axis to match from the start.
        ShapeParam(level, "level", -60.0, 0.0, -20.0);
        curve.reset(new CCurveFromParamOverTime(&level, &timers, &clock));
        log.Watch(curve->GetValueChangedEvent(), "changed");
        log.Watch(curve->GetBeginCaptureEvent(), "begin");
        log.Watch(curve->GetEndCaptureEvent(), "end");
    }
    ~CurveFromParamFixture() override
    {
        // The log watches events of the curve, so it lets go first; the curve then goes while the
        // level, timers and clock it points to still exist.
        log.DisconnectAll();
        curve.reset();
    }

    // Moves the clock by ms, sets the level and runs the sampling tick.
    void SampleAfter(double ms, double value)
    {
        // The order matters: the tick reads both the clock and the level, so both must be in place
        // before it runs.
        clock.AdvanceMs(ms);
        level.SetValue(value);
        timers.TickAll();
    }

    const Math::CSweptValues& Ring() const { return curve->GetSweptValues(); }

    CTestClock clock;
    CTestTimerProvider timers;
    CCaptureParam level;
    std::unique_ptr<CCurveFromParamOverTime> curve;
    CEventLog log;
};

TEST_F(CurveFromParamFixture, DefaultsGiveATenSecondTimeAxisAndTheParamAsValueAxis)
{
    EXPECT_EQ(50, curve->GetRefreshTime());
    EXPECT_EQ(50, timers.OnlyPeriod());
    EXPECT_EQ(10.0, curve->GetDuration());
    // 10 s at one point per 50 ms is 200 points, rounded up to 256. A power of two lets readers
    // wrap an index with a mask.
    EXPECT_EQ(256, Ring().GetSlotsCount());

    const IConstParamInfo& x = curve->GetInfo().GetXInfo();
    EXPECT_EQ(kParamTypeReal, x.GetType());
    // Time is relative to now: 0 is the present and the minimum is minus the duration.
    EXPECT_EQ(-10.0, x.GetMin());
    EXPECT_EQ(0.0, x.GetMax());
    EXPECT_EQ(0.0, x.GetDefault());
    EXPECT_STREQ("time", x.GetName());
    EXPECT_STREQ("s", x.GetUnit());

    const IConstParamInfo& y = curve->GetInfo().GetYInfo();
    EXPECT_STREQ("level", y.GetName());
    EXPECT_STREQ("dB", y.GetUnit());
    EXPECT_EQ(-60.0, y.GetMin());
    EXPECT_EQ(0.0, y.GetMax());
    EXPECT_EQ(-20.0, y.GetDefault());

    // Nothing recorded yet: the curve answers the parameter's default.
    EXPECT_EQ(-20.0, curve->GetValue().Evaluate(0.0));
    EXPECT_EQ(-20.0, curve->GetValue().Evaluate(-3.0));
    EXPECT_FALSE(curve->IsPaused());
}

TEST_F(CurveFromParamFixture, DurationSetsTheTimeAxisAndTheRingSize)
{
    struct SCase
    {
        int durationMs;
        double seconds;
        double minimum;
        // The point count, durationMs / 50, rounded up to a power of two; with no points one slot
        // remains.
        int slots;
    };
    const SCase cases[] = {
        {5000, 5.0, -5.0, 128},   // 100 points
        {10000, 10.0, -10.0, 256}, // 200 points
        {1000, 1.0, -1.0, 32},     // 20 points
        {0, 0.0, 0.0, 1},          // nothing to keep
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.durationMs);
        // Gives the ring a point in each round, so the zero count after SetDuration proves that it
        // was emptied.
        SampleAfter(50.0, -10.0);
        ASSERT_GT(Ring().GetPointsCount(), 0);
        log.Clear();
        curve->SetDuration(c.durationMs);
        EXPECT_EQ(c.seconds, curve->GetDuration());
        EXPECT_EQ(c.minimum, curve->GetInfo().GetXInfo().GetMin());
        EXPECT_EQ(0.0, curve->GetInfo().GetXInfo().GetMax());
        EXPECT_EQ(c.slots, Ring().GetSlotsCount());
        EXPECT_EQ(0, Ring().GetPointsCount()) << "resizing empties the history";
        EXPECT_TRUE(log.Entries().empty()) << "a new duration fires no value change";
    }
}

TEST_F(CurveFromParamFixture, DurationChangeFiresTheDescriptionsChangeEvent)
{
    CEventLog infoLog;
    infoLog.Watch(curve->GetInfo().GetInfoChangedEvent(), "info");
    curve->SetDuration(5000);
    // Leaves open how many events one duration change fires; only their absence would be an error.
    EXPECT_FALSE(infoLog.Entries().empty());
    EXPECT_EQ(-5.0, curve->GetInfo().GetXInfo().GetMin());
}

TEST_F(CurveFromParamFixture, RefreshPeriodsSizeTheRingAndNeverRunTheTimerBelowOneMillisecond)
{
    struct SCase
    {
        int requested;
        int stored;      // GetRefreshTime
        int timerPeriod; // what the provider was asked for
        int slots;       // 10 s of history
    };
    const SCase cases[] = {
        {0, 1, 1, 16384},     // 10000 points; a 0 ms timer would spin
        {-20, 1, 1, 16384},   // refused as a period, run at the minimum
        {1, 1, 1, 16384},
        {2, 2, 2, 8192},      // 5000 points
        {100, 100, 100, 128}, // 100 points
        {50, 50, 50, 256},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.requested);
        SampleAfter(50.0, -10.0);
        // The provider's call list grows through the whole loop, so each round checks the calls
        // relative to this count.
        const std::size_t callsBefore = timers.calls.size();
        // The third case asks for the 1 ms that is already running, and still the timer is
        // restarted and the history emptied.
        curve->SetRefreshTime(c.requested);
        EXPECT_EQ(c.stored, curve->GetRefreshTime());
        EXPECT_EQ(c.timerPeriod, timers.OnlyPeriod());
        EXPECT_EQ(c.slots, Ring().GetSlotsCount());
        EXPECT_EQ(0, Ring().GetPointsCount());

        // The old tick command is stopped and deleted, a new one started.
        ASSERT_EQ(callsBefore + 2, timers.calls.size());
        EXPECT_FALSE(timers.calls[callsBefore].start);
        EXPECT_TRUE(timers.calls[callsBefore].deleteCommand);
        EXPECT_TRUE(timers.calls[callsBefore + 1].start);
        EXPECT_EQ(c.timerPeriod, timers.calls[callsBefore + 1].periodMs);
    }
}

TEST_F(CurveFromParamFixture, HugeHistoriesAreCappedInsteadOfAllocatingWithoutBound)
{
    curve->SetRefreshTime(1);
    // INT_MAX ms at 1 ms per point would ask for more than two thousand million points.
    curve->SetDuration(INT_MAX);
    EXPECT_EQ(Detail::kMaxSweepPoints, Ring().GetSlotsCount());
    // The capped ring must still record and be readable.
    SampleAfter(1.0, -5.0);
    EXPECT_EQ(-5.0, curve->GetValue().Evaluate(0.0));
}

TEST_F(CurveFromParamFixture, EveryTickAppendsTheValueAtTheSecondsSinceConstruction)
{
    SampleAfter(50.0, -30.0);
    SampleAfter(50.0, -10.0);
    SampleAfter(100.0, -20.0);
    EXPECT_EQ((Log{"changed", "changed", "changed"}), log.Entries());

    ASSERT_EQ(3, Ring().GetPointsCount());
    const int c = Ring().GetCurrentIndex();
    const int mask = Ring().GetMask();
    // The newest point is at the current index and older ones lie before it. The mask wraps
    // indexes below zero: with 256 slots, (1 - 2) & 255 is 255.
    EXPECT_EQ(Stamp(200), Ring().GetTimes()[c & mask]);
    EXPECT_EQ(Stamp(100), Ring().GetTimes()[(c - 1) & mask]);
    EXPECT_EQ(Stamp(50), Ring().GetTimes()[(c - 2) & mask]);

    const Math::IFunction& f = curve->GetValue();
    EXPECT_EQ(-20.0, f.Evaluate(0.0));
    EXPECT_EQ(-20.0, f.Evaluate(1.0)) << "later than now is now";
    // Evaluate takes seconds relative to now, which is 0.2 s here: 0.1 - 0.2 = -0.1 s hits the
    // middle point, -10.
    EXPECT_NEAR(-10.0, f.Evaluate(Stamp(100) - Stamp(200)), 1e-9);
    // -0.05 s lies halfway between the points -10 and -20, and linear interpolation gives -15.
    EXPECT_NEAR(-15.0, f.Evaluate((Stamp(100) + Stamp(200)) / 2.0 - Stamp(200)), 1e-6);
    EXPECT_EQ(-20.0, f.Evaluate(-5.0)) << "before the oldest point: the default";
}

TEST_F(CurveFromParamFixture, PausedTicksRecordNothingAndTheNextPointCarriesTheFullElapsedTime)
{
    SampleAfter(50.0, -30.0);
    curve->SetPaused(true);
    EXPECT_TRUE(curve->IsPaused());
    log.Clear();
    // These ticks move the clock from 50 to 250 ms, and the one after resuming makes it 300. The
    // stamp comes from the clock and not from a count of recorded ticks, so the pause stays
    // visible as a gap.
    for (int i = 0; i < 4; ++i)
        SampleAfter(50.0, -40.0);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(1, Ring().GetPointsCount());
    EXPECT_EQ(1u, timers.TimerCount()) << "pausing keeps the timer";

    curve->SetPaused(false);
    SampleAfter(50.0, -10.0);
    EXPECT_EQ((Log{"changed"}), log.Entries());
    ASSERT_EQ(2, Ring().GetPointsCount());
    EXPECT_EQ(Stamp(300), Ring().GetTimes()[Ring().GetCurrentIndex()]);
    // Readers interpolate across the gap.
    EXPECT_NEAR(-20.0, curve->GetValue().Evaluate((Stamp(50) - Stamp(300)) / 2.0), 1e-6);
}

TEST_F(CurveFromParamFixture, TicksWithTheSameStampAppendOnePointAndFireTwice)
{
    SampleAfter(50.0, -30.0);
    // A second tick at the same clock reading.
    level.SetValue(-10.0);
    // A point needs a later stamp than the one before it. The tick still announces a change,
    // although its -10 is not stored.
    timers.TickAll();
    EXPECT_EQ((Log{"changed", "changed"}), log.Entries());
    EXPECT_EQ(1, Ring().GetPointsCount());
    EXPECT_EQ(-30.0, curve->GetValue().Evaluate(0.0)) << "the refused point changes nothing";

    // 1 ns later is later: the stamps keep the clock's resolution.
    clock.AdvanceMs(0.000001);
    timers.TickAll();
    EXPECT_EQ(2, Ring().GetPointsCount());
}

// A recorder runs as long as its host: after days the stamps still tell
// ticks one period apart from each other, so no point is lost.
TEST_F(CurveFromParamFixture, TicksDaysAfterConstructionAreAllKept)
{
    const double kDayMs = 24.0 * 3600.0 * 1000.0;
    for (double days : {3.0, 12.0, 40.0})
    {
        SCOPED_TRACE(days);
        curve->SetDuration(10000); // clears the history
        // The days add up over the rounds, so the history is taken after about 3, 15 and 55 days.
        clock.AdvanceMs(days * kDayMs);
        // 200 points fit into the 256 slots, so none is overwritten and a lower count would mean a
        // refused point.
        for (int i = 0; i < 200; ++i)
            SampleAfter(50.0, -60.0 + 0.25 * i);
        ASSERT_EQ(200, Ring().GetPointsCount());
        const int c = Ring().GetCurrentIndex();
        const int mask = Ring().GetMask();
        for (int back = 1; back < 200; ++back)
        {
            // Guards the precision of the stamps: in single precision, neighbouring values after
            // 15 days are 0.125 s apart, more than the 0.05 s between ticks.
            const double step = Ring().GetTimes()[(c - back + 1) & mask] - Ring().GetTimes()[(c - back) & mask];
            ASSERT_NEAR(0.05, step, 1e-6) << back << " points back";
        }
        // 0.5 s back is 10 ticks before the last one, i = 199, so i = 189 and the value is -12.75.
        EXPECT_NEAR(-60.0 + 0.25 * 189, curve->GetValue().Evaluate(-0.5), 1e-6);
    }
}

TEST_F(CurveFromParamFixture, ConnectKeepsTheHistoryAndFollowsTheNewParamsDescription)
{
    SampleAfter(50.0, -30.0);
    SampleAfter(50.0, -10.0);

    CCaptureParam gain;
    ShapeParam(gain, "gain", 0.0, 24.0, 6.0);
    gain.SetValue(12.0);
    log.Clear();
    curve->Connect(gain);
    EXPECT_TRUE(log.Entries().empty()) << "connecting fires nothing";
    EXPECT_EQ(&gain, curve->GetParam());
    // The points taken from level stay as they are, even though -30 and -10 lie outside the new
    // axis of 0..24.
    EXPECT_EQ(2, Ring().GetPointsCount());
    EXPECT_STREQ("gain", curve->GetInfo().GetYInfo().GetName());
    EXPECT_EQ(24.0, curve->GetInfo().GetYInfo().GetMax());
    EXPECT_EQ(6.0, Ring().GetDefaultValue());

    // Later changes of the new description are followed, the old one's not.
    gain.GetInfo().SetDefault(3.0);
    // The default is kept in two places, the ring and the value axis, and both must follow the
    // description.
    EXPECT_EQ(3.0, Ring().GetDefaultValue());
    EXPECT_EQ(3.0, curve->GetInfo().GetYInfo().GetDefault());
    level.GetInfo().SetDefault(-50.0);
    EXPECT_EQ(3.0, Ring().GetDefaultValue());

    // Sets level to -40, which is no longer connected; the tick has to read gain's 12 instead.
    SampleAfter(50.0, -40.0);
    EXPECT_EQ(12.0, curve->GetValue().Evaluate(0.0)) << "the new parameter is sampled";
    curve->Disconnect(); // gain goes first
}

TEST_F(CurveFromParamFixture, WithoutParamNothingIsRecordedAndTheCurveReadsZero)
{
    SampleAfter(50.0, -30.0);
    curve->Disconnect();
    EXPECT_EQ(nullptr, curve->GetParam());
    // Without a parameter the default falls from -20 back to 0.
    EXPECT_EQ(0.0, Ring().GetDefaultValue());
    level.GetInfo().SetDefault(-50.0);
    EXPECT_EQ(0.0, Ring().GetDefaultValue()) << "the description is no longer followed";
    log.Clear();
    SampleAfter(50.0, -10.0);
    EXPECT_TRUE(log.Entries().empty());
    // The point recorded before disconnecting is kept.
    EXPECT_EQ(1, Ring().GetPointsCount());

    // Uses the fixture's timer provider and clock, so the TickAll below also ticks this recorder.
    CCurveFromParamOverTime empty(nullptr, &timers, &clock);
    clock.AdvanceMs(50.0);
    timers.TickAll();
    EXPECT_EQ(0, empty.GetSweptValues().GetPointsCount());
    EXPECT_EQ(0.0, empty.GetValue().Evaluate(0.0));
    EXPECT_EQ(0.0, empty.GetValue().Evaluate(-1.0));
}

TEST_F(CurveFromParamFixture, NeverCapturedWhateverTheParamDoes)
{
    level.BeginCapture();
    SampleAfter(50.0, -30.0);
    level.EndCapture();
    EXPECT_FALSE(curve->IsCaptured());
    // The log also watches begin and end, so a forwarded gesture would add entries here.
    EXPECT_EQ((Log{"changed"}), log.Entries());
}

TEST(CurveFromParamTeardown, StopsItsTimerAndLetsGoOfTheParam)
{
    CTestClock clock;
    CTestTimerProvider timers;
    CCaptureParam param;
    {
        CCurveFromParamOverTime curve(&param, &timers, &clock);
        EXPECT_EQ(1u, timers.TimerCount());
    }
    // The provider outlives the recorder, so a timer left running would go on calling a destroyed
    // object.
    EXPECT_EQ(0u, timers.TimerCount());
    ASSERT_FALSE(timers.calls.empty());
    EXPECT_FALSE(timers.calls.back().start);
    EXPECT_TRUE(timers.calls.back().deleteCommand);
    // The parameter outlives the recorder: changing it reaches nobody (a
    // command left behind would be a use after free).
    param.GetInfo().SetMax(1.0);
    param.SetValue(1.0);
}

} // namespace
} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
