/*
 * Checks how a control turns a 0..1 position into a parameter value, and how gestures, mapping,
 * fine mode and teardown behave around it. Each fixture owns a parameter, a control built on that
 * parameter and an event log; a test drives the control, then compares the parameter's value and
 * the ordered log entries with what it expects. The log subscribes to events that the control
 * itself owns, so it has to be disconnected before the control is destroyed or replaced.
 * ControlFixture builds its control in the constructor, while FineMode leaves that to the test,
 * because type and range must be set first.
 */
#include "datamodel/controls/ParamControl.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedParam.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"

namespace Tavrel {
namespace DataModel {
namespace Controls {
namespace {

using Objects::CCaptureParam;
using Objects::kParamTypeInteger;
using Objects::kParamTypeReal;
using Testing::CEventLog;
using Testing::Log;

bool HasListeners(const Core::IEventProvider& event)
{
    // The cast is to a reference, so an event of another class throws std::bad_cast and fails the
    // test instead of passing for one without listeners.
    return dynamic_cast<const Core::CEventProvider&>(event).HasListeners();
}

// A real parameter 0..10 (default 3.3) at 1, a control on it, and a log of
// the parameter's gesture and values next to the control's own gesture.
class ControlFixture : public ::testing::Test
{
protected:
    ControlFixture()
    {
        param.GetInfo().SetMax(10.0);
        param.GetInfo().SetDefault(3.3);
        // Set before the log starts watching, so this change leaves no entry and tests begin with
        // an empty log.
        param.SetValue(1.0);
        control.reset(new CParamControl(param));
        log.Watch(param.GetBeginCaptureEvent(), "param begin");
        log.Watch(param.GetEndCaptureEvent(), "param end");
        // The parameter is read when the event fires, so an entry holds the value of that moment.
        // std::to_string prints six decimals, hence entries such as "value:2.500000".
        log.Watch(param.GetValueChangedEvent(), "value", [this] { return std::to_string(param.GetValue()); });
        log.Watch(control->GetBeginCaptureEvent(), "control begin");
        log.Watch(control->GetEndCaptureEvent(), "control end");
    }
    // Runs before the members are destroyed, so the control's events still exist when the log lets
    // go of them. A test that resets the control itself must call DisconnectAll first.
    ~ControlFixture() override { log.DisconnectAll(); }

    // Declared before the control that refers to it, so it is destroyed after the control.
    CCaptureParam param;
    std::unique_ptr<CParamControl> control;
    CEventLog log;
};

TEST_F(ControlFixture, EditByPositionInsideOneGesture)
{
    control->BeginCapture();
    EXPECT_TRUE(control->IsCaptured());
    EXPECT_TRUE(param.IsCaptured());
    EXPECT_TRUE(control->GetParamCapture().IsCaptured());
    // The repeated begin here and the repeated end below add no entries: the log shows one
    // gesture.
    control->BeginCapture();
    control->SetPosition(0.25);
    control->SetPosition(0.5);
    // The same position again leaves the value at 5.0, so "value:5.000000" is logged once.
    control->SetPosition(0.5);
    control->SetPosition(0.75);
    control->EndCapture();
    control->EndCapture();

    // The order is part of the contract: the control announces both begin and end before the
    // parameter does.
    EXPECT_EQ(log.Entries(), (Log{"control begin", "param begin", "value:2.500000", "value:5.000000",
                                  "value:7.500000", "control end", "param end"}));
    EXPECT_FALSE(control->IsCaptured());
    EXPECT_FALSE(param.IsCaptured());
    EXPECT_FALSE(control->GetParamCapture().IsCaptured());
    // The position followed the parameter's value-changed event.
    EXPECT_DOUBLE_EQ(control->GetPosition(), 0.75);
}

TEST_F(ControlFixture, SetPositionClampsMapsAndHonoursEnabled)
{
    struct SRow
    {
        double position;
        double value;
    };
    // With a range of 0..10, 1.7 is clamped to 1 and gives 10, -3 is clamped to 0, and 0.42 gives
    // 4.2.
    const SRow rows[] = {{1.7, 10.0}, {-3.0, 0.0}, {0.42, 4.2}, {1.0, 10.0}, {0.0, 0.0}};
    for (const SRow& row : rows)
    {
        control->SetPosition(row.position);
        EXPECT_DOUBLE_EQ(param.GetValue(), row.value) << row.position;
    }

    // Not a position: nothing is set.
    control->SetPosition(0.5);
    // NaN compares false with both limits, so a plain range clamp need not catch it. The 5.0 set
    // just before must survive.
    control->SetPosition(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(param.GetValue(), 5.0);

    // Through the control's own mapping: reversed integer-like steps.
    control->SetReverse(true);
    // Three positions lie at 0, 0.5 and 1. 0.2 snaps to 0, which reversed is 1 and gives 10; 0.3
    // snaps to 0.5, which stays 0.5 reversed and gives 5.
    control->SetPositionsCount(3);
    control->SetPosition(0.2);
    EXPECT_DOUBLE_EQ(param.GetValue(), 10.0);
    control->SetPosition(0.3);
    EXPECT_DOUBLE_EQ(param.GetValue(), 5.0);

    CEventLog enabled;
    enabled.Watch(control->GetEnabledChangedEvent(), "enabled");
    control->SetEnabled(false);
    // Repeating the current state fires no second event.
    control->SetEnabled(false);
    EXPECT_EQ(enabled.Entries(), (Log{"enabled"}));
    EXPECT_FALSE(control->IsEnabled());
    // Drops the values logged so far, so that a change made while disabled would show up as an
    // extra entry below.
    log.Clear();
    control->SetPosition(1.0);
    control->ResetToDefault();
    EXPECT_DOUBLE_EQ(param.GetValue(), 5.0);
    // Gestures work while disabled.
    control->BeginCapture();
    control->EndCapture();
    EXPECT_EQ(log.Entries(), (Log{"control begin", "param begin", "control end", "param end"}));
    control->SetEnabled(true);
    // Reverse is still on, so position 1.0 now means the minimum, 0.0.
    control->SetPosition(1.0);
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.0);
}

TEST_F(ControlFixture, ResetToDefaultIgnoresTheMapping)
{
    control->SetReverse(true);
    control->SetZoom(3.0);
    control->SetOffset(0.8);
    // On a plain linear scale four positions would offer 3.333 as the nearest value, so an exact
    // 3.3 shows that the default does not pass through position snapping.
    control->SetPositionsCount(4);
    control->SetResponseCurve(Objects::kParamValueCurveSquare);
    control->BeginCapture();
    control->ResetToDefault();
    control->EndCapture();
    EXPECT_DOUBLE_EQ(param.GetValue(), 3.3);
    EXPECT_EQ(log.Entries(), (Log{"control begin", "param begin", "value:3.300000", "control end", "param end"}));
}

TEST_F(ControlFixture, PositionCaptureDrivesOnlyTheMirror)
{
    // The object behind GetParamCapture has its own events. It follows a real gesture, but a
    // position capture can also start it alone.
    CEventLog mirror;
    mirror.Watch(control->GetParamCapture().GetBeginCaptureEvent(), "begin");
    mirror.Watch(control->GetParamCapture().GetEndCaptureEvent(), "end");
    control->BeginPositionCapture();
    EXPECT_TRUE(control->GetParamCapture().IsCaptured());
    EXPECT_FALSE(param.IsCaptured());
    EXPECT_FALSE(control->IsCaptured());
    control->BeginPositionCapture();
    control->EndPositionCapture();
    control->EndPositionCapture();
    EXPECT_FALSE(control->GetParamCapture().IsCaptured());
    EXPECT_EQ(mirror.Entries(), (Log{"begin", "end"}));
    // The fixture's log watches both the control and the parameter, so an empty log means neither
    // saw a gesture.
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(ControlFixture, TearDownInTheMiddleOfItsGestureEndsIt)
{
    control->BeginCapture();
    control->SetPosition(0.6);
    log.Clear();
    // The log's control commands go first: the control's events go with it.
    CEventLog paramOnly;
    // Watches an event of the parameter, which outlives the control, so this log can stay
    // connected across the reset.
    paramOnly.Watch(param.GetEndCaptureEvent(), "param end");
    log.DisconnectAll();
    control.reset();
    EXPECT_FALSE(param.IsCaptured());
    EXPECT_EQ(paramOnly.Entries(), (Log{"param end"}));
    EXPECT_DOUBLE_EQ(param.GetValue(), 6.0);
    // With the fixture's log gone, only the control could still be listening here. The end event
    // is checked later, once paramOnly has let go of it too.
    EXPECT_FALSE(HasListeners(param.GetValueChangedEvent()));
    EXPECT_FALSE(HasListeners(param.GetBeginCaptureEvent()));
    paramOnly.DisconnectAll();
    EXPECT_FALSE(HasListeners(param.GetEndCaptureEvent()));
}

TEST_F(ControlFixture, TearDownLeavesAGestureOfSomebodyElseAlone)
{
    // Begun on the parameter directly, not through the control, so destroying the control must not
    // end it.
    param.BeginCapture();
    log.DisconnectAll();
    control.reset();
    EXPECT_TRUE(param.IsCaptured());
    param.EndCapture();
}

TEST_F(ControlFixture, ConnectToAnotherParameterEndsTheGestureOnTheFirst)
{
    CCaptureParam other;
    other.GetInfo().SetMax(2.0);
    control->BeginCapture();
    control->Connect(other);
    EXPECT_FALSE(param.IsCaptured());
    EXPECT_FALSE(control->IsCaptured());
    EXPECT_EQ(control->GetControlledParam(), &other);
    // Both ends are reported by Connect itself, so the first parameter is not left captured.
    EXPECT_EQ(log.Entries(), (Log{"control begin", "param begin", "control end", "param end"}));

    control->SetPosition(0.5);
    // Position 0.5 on the new range 0..2 is 1.0. The first parameter keeps the 1.0 from the
    // fixture.
    EXPECT_DOUBLE_EQ(other.GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(param.GetValue(), 1.0);
    // other is destroyed when the test body ends, before the fixture's control, so the control has
    // to move off it first.
    control->Connect(param);
}

TEST(ParamControl, DetachedControlOutlivesItsParameter)
{
    auto param = std::make_unique<CCaptureParam>();
    param->GetInfo().SetMax(10.0);
    CParamControl control(*param);
    control.BeginCapture();
    control.Connect(nullptr);
    EXPECT_FALSE(param->IsCaptured());
    EXPECT_EQ(control.GetControlledParam(), nullptr);
    EXPECT_FALSE(HasListeners(param->GetValueChangedEvent()));
    EXPECT_FALSE(HasListeners(param->GetEndCaptureEvent()));
    param.reset();
    // Nothing is connected any more, so these calls have no value to check; the test is that they
    // run without reaching the destroyed parameter.
    control.SetPosition(0.5);
    control.ResetToDefault();
    control.BeginCapture();
    control.EndCapture();
}

// --- fine mode --------------------------------------------------------------

class FineMode : public ::testing::Test
{
protected:
    // Must be called first in each test, as control is null until then. Type and maximum are set
    // before construction because the control takes its initial count from them: an integer over
    // 0..10 starts with 11 positions.
    void Make(Objects::EParamType type, double maximum)
    {
        param.GetInfo().SetType(type);
        param.GetInfo().SetMax(maximum);
        control.reset(new CParamControl(param));
        log.Watch(control->GetConfigChangedEvent(), "config");
    }
    ~FineMode() override { log.DisconnectAll(); }

    CCaptureParam param;
    std::unique_ptr<CParamControl> control;
    CEventLog log;
};

TEST_F(FineMode, RealParameterRefinesItsCountAndComesBackQuietly)
{
    Make(kParamTypeReal, 10.0);
    control->SetPositionsCount(11);
    log.Clear();
    control->SetFineMode(true);
    EXPECT_TRUE(control->IsFineMode());
    // Refining divides each of the 10 steps by the ratio 10: (11 - 1) * 10 + 1 = 101, so the
    // coarse positions stay among the fine ones.
    EXPECT_EQ(control->GetPositionsCount(), 101);
    EXPECT_EQ(log.Entries(), (Log{"config"}));
    control->SetPosition(0.123);
    // The 101 positions are 0.01 apart, so 0.123 snaps to 0.12, which is 1.2 on 0..10.
    EXPECT_NEAR(param.GetValue(), 1.2, 1e-12);
    log.Clear();

    control->SetFineMode(false);
    EXPECT_FALSE(control->IsFineMode());
    EXPECT_EQ(control->GetPositionsCount(), 11);
    // Entering fine mode fires a config event, leaving it does not.
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(FineMode, IntegerWithItsFullRangeRefusesFineMode)
{
    Make(kParamTypeInteger, 10.0);
    EXPECT_EQ(control->GetPositionsCount(), 11);
    // The 11 positions already cover each integer of 0..10; 101 would exceed what the type can
    // tell apart.
    control->SetFineMode(true);
    EXPECT_FALSE(control->IsFineMode());
    EXPECT_EQ(control->GetPositionsCount(), 11);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(FineMode, CoarseIntegerCanBeRefinedWithinItsTypeCount)
{
    Make(kParamTypeInteger, 100.0);
    control->SetPositionsCount(11);
    control->SetFineMode(true);
    EXPECT_TRUE(control->IsFineMode());
    // 0..100 holds 101 integers, and (11 - 1) * 10 + 1 just reaches that limit.
    EXPECT_EQ(control->GetPositionsCount(), 101);
    control->SetFineMode(false);
    EXPECT_EQ(control->GetPositionsCount(), 11);
}

TEST_F(FineMode, ContinuousParameterOnlySetsTheFlag)
{
    Make(kParamTypeReal, 10.0);
    control->SetFineMode(true);
    EXPECT_TRUE(control->IsFineMode());
    // -1 stands for a continuous control. It has no count to multiply, so no config event fires.
    EXPECT_EQ(control->GetPositionsCount(), -1);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(FineMode, FineRatioIsAtLeastOneAndReappliedWhileOn)
{
    Make(kParamTypeReal, 10.0);
    EXPECT_EQ(control->GetFineRatio(), 10);
    EXPECT_EQ(control->GetPageRatio(), 5.0);
    control->SetFineRatio(0);
    EXPECT_EQ(control->GetFineRatio(), 1);
    control->SetFineRatio(-4);
    EXPECT_EQ(control->GetFineRatio(), 1);

    control->SetPositionsCount(11);
    control->SetFineRatio(10);
    control->SetFineMode(true);
    EXPECT_EQ(control->GetPositionsCount(), 101);
    control->SetFineRatio(5);
    EXPECT_TRUE(control->IsFineMode());
    EXPECT_EQ(control->GetFineRatio(), 5);
    // Computed from the coarse count, (11 - 1) * 5 + 1 = 51. Starting from the current 101 would
    // give 501 and lose the 11 to return to.
    EXPECT_EQ(control->GetPositionsCount(), 51);
    control->SetFineMode(false);
    EXPECT_EQ(control->GetPositionsCount(), 11);
}

TEST_F(FineMode, CountTooLargeToRefineIsRefused)
{
    Make(kParamTypeReal, 10.0);
    control->SetPositionsCount(1 << 30);
    // 2^30 positions times 10 does not fit in a 32-bit int, so the mode is refused and the count
    // kept.
    control->SetFineMode(true);
    EXPECT_FALSE(control->IsFineMode());
    EXPECT_EQ(control->GetPositionsCount(), 1 << 30);
}

} // namespace
} // namespace Controls
} // namespace DataModel
} // namespace Tavrel
