/*
 * Drives a recorder that, on a timer tick, stores a clone of the connected curve with a time stamp
 * and offers the history as a surface. The surface's x is time in seconds back from the newest
 * curve, its y is the curve's x axis and its z is the curve's y axis. A test clock and a test
 * timer provider replace real time, so a sample means advancing the clock, setting the curve and
 * ticking, in that order. The tests read the results from the ring of stored curves, from the
 * surface function and from a log of the fired events.
 */
#include "datamodel/derived/CurveSurfaceOverTime.h"

#include <memory>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedCurve.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"
#include "datamodel/tests/support/TestTimers.h"
#include "math/Constants.h"
#include "math/UnaryFunctions.h"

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
    // Stamps are compared for exact equality, so this must round as the recorded stamps do.
    // Dividing by 1000 could differ in the last bit.
    return ms * 0.001;
}

// Edits the axis in place and leaves its type and comment as they were.
void ShapeAxis(CParamInfo& axis, const char* name, const char* unit, double minimum, double maximum,
               double defaultValue)
{
    axis.SetName(name);
    axis.SetUnit(unit);
    axis.SetMin(minimum);
    axis.SetMax(maximum);
    axis.SetDefault(defaultValue);
}

// A spectrum curve (x "Frequency", y "Gain", default gain -6) recorded on a
// test clock and a test timer provider.
class SurfaceFromCurveFixture : public ::testing::Test
{
protected:
    SurfaceFromCurveFixture()
    {
        ShapeAxis(spectrum.GetInfo().GetXInfo(), "Frequency", "Hz", 20.0, 20000.0, 1000.0);
        ShapeAxis(spectrum.GetInfo().GetYInfo(), "Gain", "dB", -60.0, 12.0, -6.0);
        // The surface is created after the axes are shaped, and the log starts watching last, so
        // no event from the setup appears in it.
        surface.reset(new CCaptureSurfaceFromCurveOverTime(&spectrum, &timers, &clock));
        log.Watch(surface->GetValueChangedEvent(), "changed");
        log.Watch(surface->GetBeginCaptureEvent(), "begin");
        log.Watch(surface->GetEndCaptureEvent(), "end");
    }
    ~SurfaceFromCurveFixture() override
    {
        // The log lets go of the surface's events while they still exist. The surface then goes
        // before the curve, timers and clock it was given.
        log.DisconnectAll();
        surface.reset();
    }

    // The clock moves first so that the tick gets a new stamp, and the curve is set before the
    // tick so that the tick records it. Setting the curve does not make the surface fire; the tick
    // does.
    void SampleAfter(double ms, const Math::IFunction& curve)
    {
        clock.AdvanceMs(ms);
        spectrum.SetValue(curve);
        timers.TickAll();
    }

    const Math::CSweptCurvesFunction& Ring() const { return surface->GetSweptCurves(); }

    CTestClock clock;
    CTestTimerProvider timers;
    CCaptureCurve spectrum;
    std::unique_ptr<CCaptureSurfaceFromCurveOverTime> surface;
    CEventLog log;
};

TEST_F(SurfaceFromCurveFixture, DefaultsGiveATenSecondTimeAxisOverTheCurvesAxes)
{
    EXPECT_EQ(100, surface->GetRefreshTime());
    EXPECT_EQ(100, timers.OnlyPeriod());
    EXPECT_EQ(10.0, surface->GetDuration());
    // Ten seconds at 100 ms are 100 curves, and the ring holds the next power of two.
    EXPECT_EQ(128, Ring().GetSlotsCount());

    const IConstSurfaceInfo& info = surface->GetInfo();
    EXPECT_STREQ("time", info.GetXInfo().GetName());
    EXPECT_STREQ("s", info.GetXInfo().GetUnit());
    EXPECT_EQ(-10.0, info.GetXInfo().GetMin());
    EXPECT_EQ(0.0, info.GetXInfo().GetMax());
    EXPECT_STREQ("Frequency", info.GetYInfo().GetName());
    EXPECT_EQ(20000.0, info.GetYInfo().GetMax());
    EXPECT_STREQ("Gain", info.GetZInfo().GetName());
    EXPECT_EQ(-60.0, info.GetZInfo().GetMin());

    // Nothing recorded: the default curve, a constant at the gain default.
    EXPECT_EQ(-6.0, surface->GetValue().Evaluate(0.0, 440.0));
    EXPECT_EQ(-6.0, surface->GetValue().Evaluate(-2.0, 440.0));
}

TEST_F(SurfaceFromCurveFixture, DurationAndRefreshPeriodSizeTheRing)
{
    struct SCase
    {
        int durationMs;
        int refreshMs;
        double minimum;
        int slots;
        int storedRefresh;
        int timerPeriod;
    };
    // Slots are the number of curves rounded up to a power of two: 50 gives 64, 100 gives 128 and
    // 1000 gives 1024. Refresh periods of 0 and -3 are both stored as 1 ms.
    const SCase cases[] = {
        {5000, 100, -5.0, 64, 100, 100},  // the elements' default duration: 50 curves
        {10000, 100, -10.0, 128, 100, 100},
        {1000, 10, -1.0, 128, 10, 10},    // 100 curves
        {1000, 0, -1.0, 1024, 1, 1},      // 1000 curves at the shortest period
        {1000, -3, -1.0, 1024, 1, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.durationMs);
        SCOPED_TRACE(c.refreshMs);
        log.Clear();
        surface->SetDuration(c.durationMs);
        // Checked before the refresh time is set, so the entry belongs to the duration alone. The
        // last rows repeat 1000 ms and still expect the event.
        EXPECT_EQ((Log{"changed"}), log.Entries()) << "a new duration fires value-changed";
        surface->SetRefreshTime(c.refreshMs);
        EXPECT_EQ(c.minimum, surface->GetInfo().GetXInfo().GetMin());
        EXPECT_EQ(c.slots, Ring().GetSlotsCount());
        EXPECT_EQ(c.storedRefresh, surface->GetRefreshTime());
        EXPECT_EQ(c.timerPeriod, timers.OnlyPeriod());
        // A new period must replace the running timer, not add a second one.
        EXPECT_EQ(1u, timers.TimerCount());
    }
}

TEST_F(SurfaceFromCurveFixture, TicksStoreClonesOfTheWholeCurve)
{
    SampleAfter(100.0, Math::CConstantFunction(-30.0));
    SampleAfter(100.0, *Math::TFunction<&Math::FunctionsLibrary::Identity>::GetInstance());
    EXPECT_EQ((Log{"changed", "changed"}), log.Entries());
    ASSERT_EQ(2, Ring().GetPointsCount());
    EXPECT_EQ(Stamp(200), Ring().GetTimes()[Ring().GetCurrentIndex()]);

    // The recorded curves are the object's own: changing the curve later
    // does not change them.
    spectrum.SetValue(Math::CConstantFunction(5.0));
    const Math::IBinaryFunction& f = surface->GetValue();
    EXPECT_EQ(7.0, f.Evaluate(0.0, 7.0)) << "the newest curve at y";
    // The first curve lies 0.1 s before the newest. Taking the difference of the two stamps hits
    // its place exactly, where a literal -0.1 might miss it by a rounding error.
    EXPECT_EQ(-30.0, f.Evaluate(Stamp(100) - Stamp(200), 7.0));
    // Halfway between the two stamps the curves are blended equally: -30 from the constant and 10
    // from the identity at y = 10 give -10.
    EXPECT_NEAR((-30.0 + 10.0) / 2.0, f.Evaluate((Stamp(100) - Stamp(200)) / 2.0, 10.0), 1e-6);
    EXPECT_EQ(-6.0, f.Evaluate(-5.0, 7.0)) << "before the oldest curve: the default curve";
}

// After weeks the stamps still tell ticks one period apart from each other.
TEST_F(SurfaceFromCurveFixture, TicksWeeksAfterConstructionAreAllKept)
{
    const double kDayMs = 24.0 * 3600.0 * 1000.0;
    for (double days : {12.0, 40.0})
    {
        SCOPED_TRACE(days);
        surface->SetDuration(10000); // clears the history
        // The clock is not set back between passes, so the second one runs at about 52 days, or
        // 4,492,800 s. Stamps in single precision would move in steps of 0.5 s there, and ticks
        // 0.1 s apart would fall together.
        clock.AdvanceMs(days * kDayMs);
        for (int i = 0; i < 100; ++i)
            SampleAfter(100.0, Math::CConstantFunction(i));
        ASSERT_EQ(100, Ring().GetPointsCount());
        // The newest curve is 99 at time 0, so 0.4 s earlier, four ticks back, the value is 95.
        EXPECT_NEAR(95.0, surface->GetValue().Evaluate(-0.4, 0.0), 1e-6);
    }
}

TEST_F(SurfaceFromCurveFixture, PausedTicksStoreNothingAndFireNothing)
{
    SampleAfter(100.0, Math::CConstantFunction(1.0));
    surface->SetPaused(true);
    EXPECT_TRUE(surface->IsPaused());
    log.Clear();
    SampleAfter(100.0, Math::CConstantFunction(2.0));
    SampleAfter(100.0, Math::CConstantFunction(3.0));
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(1, Ring().GetPointsCount());

    surface->SetPaused(false);
    SampleAfter(100.0, Math::CConstantFunction(4.0));
    EXPECT_EQ((Log{"changed"}), log.Entries());
    // The clock runs on during the pause. The fourth sample is stamped 400 ms and the skipped
    // ticks leave a gap in the history.
    EXPECT_EQ(Stamp(400), Ring().GetTimes()[Ring().GetCurrentIndex()]);
}

TEST_F(SurfaceFromCurveFixture, ConnectAndDisconnectFireAndFollowTheCurveDescription)
{
    // One curve is recorded up front so that the checks below can tell whether the history
    // survives a change of curve.
    SampleAfter(100.0, Math::CConstantFunction(1.0));

    CCaptureCurve other;
    ShapeAxis(other.GetInfo().GetXInfo(), "Time", "ms", 0.0, 100.0, 0.0);
    ShapeAxis(other.GetInfo().GetYInfo(), "Level", "%", 0.0, 100.0, 50.0);
    log.Clear();
    surface->Connect(other);
    EXPECT_EQ((Log{"changed"}), log.Entries());
    EXPECT_EQ(&other, surface->GetCurve());
    EXPECT_EQ(1, Ring().GetPointsCount()) << "the history stays";
    EXPECT_STREQ("Time", surface->GetInfo().GetYInfo().GetName());
    EXPECT_STREQ("Level", surface->GetInfo().GetZInfo().GetName());
    EXPECT_EQ(50.0, Ring().GetDefaultFunction().Evaluate(0.0));

    // A change of the curve's y default changes the default curve.
    other.GetInfo().GetYInfo().SetDefault(25.0);
    EXPECT_EQ(25.0, Ring().GetDefaultFunction().Evaluate(0.0));
    EXPECT_EQ(25.0, surface->GetInfo().GetZInfo().GetDefault());
    // The former curve is no longer followed.
    spectrum.GetInfo().GetYInfo().SetDefault(-1.0);
    EXPECT_EQ(25.0, Ring().GetDefaultFunction().Evaluate(0.0));

    log.Clear();
    surface->Disconnect();
    EXPECT_EQ((Log{"changed"}), log.Entries());
    EXPECT_EQ(nullptr, surface->GetCurve());
    // With no curve connected the default curve falls back to the constant 0.
    EXPECT_EQ(0.0, Ring().GetDefaultFunction().Evaluate(0.0));
    other.GetInfo().GetYInfo().SetDefault(75.0);
    EXPECT_EQ(0.0, Ring().GetDefaultFunction().Evaluate(0.0));

    // Without a curve ticks record nothing.
    log.Clear();
    clock.AdvanceMs(100.0);
    timers.TickAll();
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(1, Ring().GetPointsCount());
}

// The curve's begin and end of a gesture are not passed on, so the log holds just the change from
// the tick.
TEST_F(SurfaceFromCurveFixture, NeverCapturedWhateverTheCurveDoes)
{
    spectrum.BeginCapture();
    SampleAfter(100.0, Math::CConstantFunction(1.0));
    spectrum.EndCapture();
    EXPECT_FALSE(surface->IsCaptured());
    EXPECT_EQ((Log{"changed"}), log.Entries());
}

TEST(SurfaceFromCurveTeardown, NullCurveEvaluatesToZeroAndTeardownStopsTheTimer)
{
    CTestClock clock;
    CTestTimerProvider timers;
    CCaptureCurve curve;
    {
        // A null curve is accepted: ticks store nothing and the surface evaluates to 0. The inner
        // block destroys the recorders before the clock, timers and curve, so the checks after it
        // can look at what they left behind.
        CCaptureSurfaceFromCurveOverTime empty(nullptr, &timers, &clock);
        clock.AdvanceMs(100.0);
        timers.TickAll();
        EXPECT_EQ(0, empty.GetSweptCurves().GetPointsCount());
        EXPECT_EQ(0.0, empty.GetValue().Evaluate(0.0, 3.0));

        CCaptureSurfaceFromCurveOverTime recorder(&curve, &timers, &clock);
        EXPECT_EQ(2u, timers.TimerCount());
        clock.AdvanceMs(100.0);
        timers.TickAll();
        // The new recorder has one curve, because the first tick came before it existed.
        EXPECT_EQ(1, recorder.GetSweptCurves().GetPointsCount());
    }
    EXPECT_EQ(0u, timers.TimerCount());
    // The last call the provider logged must also have asked for the timer's command to be
    // deleted.
    EXPECT_TRUE(timers.calls.back().deleteCommand);
    // The curve outlives the recorders: its changes reach nobody.
    curve.GetInfo().GetYInfo().SetDefault(3.0);
    curve.SetValue(Math::CConstantFunction(2.0));
}

} // namespace
} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
