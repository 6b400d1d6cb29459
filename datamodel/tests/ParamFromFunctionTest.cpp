/*
 * Checks parameters whose value is computed: a curve read at one parameter, or a surface read at
 * two. They hold pointers to their sources, listen to them and pass on value changes, description
 * changes and gestures as if they were their own. With a source missing they answer the default
 * copied from the value axis. Gestures of several sources merge into one, from the first begin to
 * the last end. Replacing, disconnecting or destroying must remove the old subscriptions, which
 * the tests verify by asking the source events for listeners.
 */
#include "datamodel/derived/ParamFromFunction.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedCurve.h"
#include "datamodel/capture/CapturedParam.h"
#include "datamodel/capture/CapturedSurface.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"
#include "math/BinaryFunctions.h"
#include "math/UnaryFunctions.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {
namespace {

using Testing::CEventLog;
using Testing::Log;

bool HasListeners(const Core::IEventProvider& event)
{
    return dynamic_cast<const Core::CEventProvider&>(event).HasListeners();
}

void SetRange(CCaptureParam& param, double minimum, double maximum, double value)
{
    param.GetInfo().SetMin(minimum);
    param.GetInfo().SetMax(maximum);
    param.SetValue(value);
}

// A response curve (the square of its x, y axis "Gain" in dB over -24..24,
// default 0) read at a frequency knob over 0..10.
class CurveValueParamFixture : public ::testing::Test
{
protected:
    CurveValueParamFixture()
    {
        CParamInfo& gain = response.GetInfo().GetYInfo();
        gain.SetName("Gain");
        gain.SetUnit("dB");
        gain.SetMin(-24.0);
        gain.SetMax(24.0);
        // Differs from the 0.0 that a param without any curve answers, so tests can tell a copied
        // default from an untouched one.
        gain.SetDefault(1.5);
        response.SetValue(*Math::TFunction<&Math::FunctionsLibrary::Square>::GetInstance());
        SetRange(knob, 0.0, 10.0, 3.0);
        // Built after the sources are set up, and before the log, which subscribes to the param's
        // own events.
        param.reset(new CCaptureCurveValueParam(&response, &knob));
        // Reads the value inside the handler, so an entry shows what a listener gets at the moment
        // of the event.
        log.Watch(param->GetValueChangedEvent(), "changed", [this] { return std::to_string(param->GetValue()); });
        log.Watch(param->GetBeginCaptureEvent(), "begin");
        log.Watch(param->GetEndCaptureEvent(), "end");
    }
    ~CurveValueParamFixture() override
    {
        // The log has to release the param's events before the param goes; the sources are members
        // and are still alive at this point.
        log.DisconnectAll();
        param.reset();
    }

    CCaptureCurve response;
    CCaptureParam knob;
    std::unique_ptr<CCaptureCurveValueParam> param;
    CEventLog log;
};

TEST_F(CurveValueParamFixture, ReadsTheCurveAtTheKnobAndReannouncesEveryChange)
{
    EXPECT_EQ(9.0, param->GetValue());
    knob.SetValue(4.0);
    response.SetValue(*Math::TFunction<&Math::FunctionsLibrary::Negate>::GetInstance());
    // The square at 4 is 16, then the negation at 4 is -4: a change of either source is announced
    // once, with the new value already readable.
    EXPECT_EQ((Log{"changed:16.000000", "changed:-4.000000"}), log.Entries());
    EXPECT_FALSE(param->IsCaptured());
}

TEST_F(CurveValueParamFixture, DescribedLikeTheCurvesValueAxisAndFollowsIt)
{
    const IConstParamInfo& info = param->GetInfo();
    EXPECT_STREQ("Gain", info.GetName());
    EXPECT_STREQ("dB", info.GetUnit());
    EXPECT_EQ(-24.0, info.GetMin());
    EXPECT_EQ(24.0, info.GetMax());

    // info was obtained before this change, and the same reference has to show the new limits.
    response.GetInfo().GetYInfo().SetMax(48.0);
    response.GetInfo().GetYInfo().SetUnit("%");
    EXPECT_EQ(48.0, info.GetMax());
    EXPECT_STREQ("%", info.GetUnit());
    EXPECT_TRUE(log.Entries().empty()) << "a description change is no value change";
}

TEST_F(CurveValueParamFixture, MissingSourcesGiveTheDescriptionsDefault)
{
    // Without a knob there is no x to evaluate at, so the answer is the axis default although the
    // curve is still connected.
    param->SetXParam(nullptr);
    EXPECT_EQ(1.5, param->GetValue());
    knob.SetValue(5.0);
    EXPECT_TRUE(log.Entries().empty()) << "the detached knob is not followed";

    // Attached again so that Disconnect has both sources to release.
    param->SetXParam(&knob);
    param->Disconnect();
    EXPECT_EQ(nullptr, param->GetCurve());
    EXPECT_EQ(nullptr, param->GetXParam());
    EXPECT_EQ(1.5, param->GetValue()) << "the copied axis default stays";
    EXPECT_FALSE(HasListeners(knob.GetValueChangedEvent()));
    EXPECT_FALSE(HasListeners(knob.GetBeginCaptureEvent()));
    EXPECT_FALSE(HasListeners(response.GetValueChangedEvent()));
    EXPECT_FALSE(HasListeners(response.GetEndCaptureEvent()));
    EXPECT_FALSE(HasListeners(response.GetInfo().GetInfoChangedEvent()));

    CCaptureCurveValueParam empty(nullptr, nullptr);
    // No axis was ever copied here, so the default is 0.0.
    EXPECT_EQ(0.0, empty.GetValue());
    EXPECT_EQ(kParamTypeReal, empty.GetInfo().GetType());
}

TEST_F(CurveValueParamFixture, GesturesOfTheSourcesMergeIntoOne)
{
    knob.BeginCapture();
    response.BeginCapture();
    EXPECT_EQ((Log{"begin"}), log.Entries());
    EXPECT_TRUE(param->IsCaptured());
    // One source has ended but the other is still in its gesture, so the merged gesture stays
    // open.
    knob.EndCapture();
    EXPECT_EQ((Log{"begin"}), log.Entries());
    EXPECT_TRUE(param->IsCaptured());
    response.EndCapture();
    EXPECT_EQ((Log{"begin", "end"}), log.Entries());
    EXPECT_FALSE(param->IsCaptured());
}

TEST_F(CurveValueParamFixture, ASourceLetGoOfDuringItsGestureEndsItsPart)
{
    knob.BeginCapture();
    // The knob's own end can no longer arrive once it is let go, so its part must be ended here,
    // or the param would stay captured.
    param->SetXParam(nullptr);
    EXPECT_EQ((Log{"begin", "end"}), log.Entries());
    EXPECT_FALSE(param->IsCaptured());
    // The gesture was already closed, so this late end must not be reported a second time.
    knob.EndCapture();
    EXPECT_EQ((Log{"begin", "end"}), log.Entries());
    // Ended gestures of the source were deleted with their commands.
    EXPECT_FALSE(HasListeners(knob.GetEndCaptureEvent()));
}

TEST_F(CurveValueParamFixture, ReplacingTheCurveMovesEverySubscription)
{
    CCaptureCurve other;
    other.GetInfo().GetYInfo().SetName("Phase");
    param->SetCurve(&other);
    EXPECT_TRUE(log.Entries().empty()) << "a new source fires nothing";
    EXPECT_STREQ("Phase", param->GetInfo().GetName());
    EXPECT_EQ(3.0, param->GetValue()) << "the identity at 3";

    // The old curve is still alive and goes through each kind of change; none of them may get
    // through to the param.
    response.SetValue(*Math::TFunction<&Math::FunctionsLibrary::Square>::GetInstance());
    response.BeginCapture();
    response.GetInfo().GetYInfo().SetName("Gain again");
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_STREQ("Phase", param->GetInfo().GetName());
    response.EndCapture();

    other.BeginCapture();
    other.SetValue(*Math::TFunction<&Math::FunctionsLibrary::Negate>::GetInstance());
    other.EndCapture();
    // The new curve is read at the knob's 3, so its negation gives -3, announced between begin and
    // end.
    EXPECT_EQ((Log{"begin", "changed:-3.000000", "end"}), log.Entries());
    param->Disconnect(); // other goes first
}

TEST(SurfaceValueParam, EvaluatesAtXThenYAndMergesThreeGestures)
{
    CCaptureSurface surface;
    // A difference depends on the order of its arguments: 7 - 2 is 5, whereas swapped axes would
    // give -5.
    surface.SetValue(*Math::TBinaryFunction<&Math::FunctionsLibrary::Difference>::GetInstance());
    surface.GetInfo().GetZInfo().SetName("Depth");
    surface.GetInfo().GetZInfo().SetDefault(-2.0);
    CCaptureParam x;
    CCaptureParam y;
    SetRange(x, 0.0, 10.0, 7.0);
    SetRange(y, 0.0, 10.0, 2.0);

    CCaptureSurfaceValueParam param(&surface, &x, &y);
    EXPECT_EQ(5.0, param.GetValue()) << "x - y";
    EXPECT_STREQ("Depth", param.GetInfo().GetName());

    CEventLog log;
    log.Watch(param.GetValueChangedEvent(), "changed");
    log.Watch(param.GetBeginCaptureEvent(), "begin");
    log.Watch(param.GetEndCaptureEvent(), "end");
    // The three gestures overlap without a break: y opens the merged gesture, x and surface join
    // silently, and only the surface's end closes it. The single "changed" comes from y moving to
    // 3.
    y.BeginCapture();
    x.BeginCapture();
    y.SetValue(3.0);
    surface.BeginCapture();
    y.EndCapture();
    x.EndCapture();
    EXPECT_TRUE(param.IsCaptured());
    surface.EndCapture();
    EXPECT_EQ((Log{"begin", "changed", "end"}), log.Entries());
    EXPECT_EQ(4.0, param.GetValue());

    surface.GetInfo().GetZInfo().SetMax(9.0);
    EXPECT_EQ(9.0, param.GetInfo().GetMax());

    // One missing source of three is enough to fall back to the default, -2.
    param.SetYParam(nullptr);
    EXPECT_EQ(-2.0, param.GetValue());
    param.SetYParam(&y);
    param.Disconnect();
    EXPECT_EQ(-2.0, param.GetValue());
    EXPECT_FALSE(HasListeners(y.GetValueChangedEvent()));
    EXPECT_FALSE(HasListeners(surface.GetBeginCaptureEvent()));
    log.DisconnectAll();
}

TEST(SurfaceValueParam, OneParamOnBothAxesKeepsBothSubscriptions)
{
    CCaptureSurface surface; // the average of x and y
    CCaptureParam both;
    CCaptureParam other;
    SetRange(both, 0.0, 10.0, 4.0);
    SetRange(other, 0.0, 10.0, 8.0);
    // Both axes subscribe to the same object, so removing one subscription must not take the other
    // with it.
    CCaptureSurfaceValueParam param(&surface, &both, &both);
    EXPECT_EQ(4.0, param.GetValue());

    // Moving x elsewhere leaves y's subscription to the same object.
    param.SetXParam(&other);
    CEventLog log;
    log.Watch(param.GetValueChangedEvent(), "changed");
    both.SetValue(2.0);
    EXPECT_EQ((Log{"changed"}), log.Entries());
    // x now reads 8 and y reads 2, with an average of 5.
    EXPECT_EQ(5.0, param.GetValue());
    log.DisconnectAll();
}

TEST(SurfaceValueParam, TeardownLetsGoOfEverySource)
{
    CCaptureSurface surface;
    CCaptureParam x;
    CCaptureParam y;
    {
        CCaptureSurfaceValueParam param(&surface, &x, &y);
        // Left open on purpose: the param is destroyed in the middle of a gesture, when its
        // listener for the end must be removed as well.
        x.BeginCapture();
    }
    EXPECT_FALSE(HasListeners(x.GetValueChangedEvent()));
    EXPECT_FALSE(HasListeners(x.GetEndCaptureEvent()));
    EXPECT_FALSE(HasListeners(y.GetBeginCaptureEvent()));
    EXPECT_FALSE(HasListeners(surface.GetValueChangedEvent()));
    // Events of the surviving sources reach nobody.
    x.EndCapture();
    y.SetValue(1.0);
    surface.GetInfo().GetZInfo().SetName("after");
}

} // namespace
} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
