// Processing values and pause switches as a skin finds them in its model.

#include "SkinEngine/model/ProcessingBindings.h"
#include "SkinEngine/reader/tests/support/PublishedObjects.h"
#include "datamodel/binding/tests/support/BindingTestDoubles.h"
#include "datamodel/capture/CapturedParam.h"
#include "datamodel/objects/CurveInfo.h"
#include "foundation/tests/support/TestTimerProvider.h"
#include "foundation/utilities/MemMessageLog.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tavrel;
using namespace Tavrel::ModelTests;
using AppEngine::CSkinModel;
using DataModel::Objects::CParamInfo;

namespace {

// The owners outlive the model's contents: they are built first, and the
// fixture clears the model before they go.
struct CProcessingRig : public ::testing::Test
{
    Core::TValue<double, Core::CEventProvider> sampleRate{44100.0};
    Core::TValue<int, Core::CEventProvider> inputs{3};
    DataModel::Objects::CCaptureParam source;
    Tests::CTestTimerProvider timer;
    DataModel::Objects::CCaptureParamTimerProxy proxy{&source, &timer};
    DataModel::Objects::CConstCaptureParamTimerProxy constProxy{&source, &timer};
    CoreUtilities::CMemMessageLog log;
    CSkinModel model{&timer, nullptr, &log};

    // The destructor body runs before any member is destroyed, so Clear() drops what the model
    // holds while the values, the proxies and the timer still exist. Locals of a test are gone by
    // then; a test that publishes a local object has to clear the model itself.
    ~CProcessingRig() override { model.Clear(); }

    // Adds an id to the model's own set of required objects, the set that Required() hands to the
    // publish calls. The id has to be in it before the publish call, which otherwise publishes
    // nothing.
    void Require(const char* id) { model.GetRequiredObjects().AddId(id); }
    AppEngine::ISkinModelExposure* Required() { return &model.GetRequiredObjects(); }
};

TEST_F(CProcessingRig, ObservableNumbersReadThroughAProxyAndFollowOnTheTick)
{
    Require("dsp.sample_rate");
    Require("dsp.connected_inputs_count");
    ASSERT_TRUE(AppEngine::PublishObservableValue(
        model, Required(), "dsp.sample_rate", sampleRate,
        CParamInfo(DataModel::Objects::kParamTypeReal, 0, 192000, 44100, "Sample Rate", "Hz", "")));
    ASSERT_TRUE(AppEngine::PublishObservableValue(
        model, Required(), "dsp.connected_inputs_count", inputs,
        CParamInfo(DataModel::Objects::kParamTypeInteger, 0, 64, 0, "Inputs", "", "")));
    // The last column pairs a value with its expected text: a real 48000 prints as 48000.00, an
    // integer 3 as 3. The value need not be the current one, since sampleRate holds 44100 here.
    const SPublishedParam rows[] = {
        {"dsp.sample_rate", false, "Sample Rate", 0, 192000, 44100, 2, {{48000, "48000.00"}}},
        {"dsp.connected_inputs_count", false, "Inputs", 0, 64, 0, 1, {{3, "3"}}},
    };
    for (const SPublishedParam& row : rows)
        ExpectPublished(model, row);

    AppEngine::CParamFaces::Const* count = FindParam(model, "dsp.connected_inputs_count");
    EXPECT_EQ(3.0, count->GetValue());
    // Counting starts when the listener is built, so the first read of 3 above plays no part in
    // the counts below.
    CNotifications changes(count->GetValueChangedEvent());
    inputs.SetValue(5);
    EXPECT_EQ(0, changes.count); // not before the tick
    // The tick carries the change over: one write, from 3 to 5, gives one notification, and the
    // parameter then reads 5.
    timer.TickAll();
    EXPECT_EQ(1, changes.count);
    EXPECT_EQ(5.0, count->GetValue());
}

TEST_F(CProcessingRig, NothingIsPublishedUnlessRequired)
{
    Require("dsp.sample_rate");
    // An id that nobody requires is no failure: both calls return true, and only the lookups below
    // show that no object was made.
    EXPECT_TRUE(AppEngine::PublishObservableValue(model, Required(), "dsp.max_block_size", sampleRate, CParamInfo()));
    // The switch gets the given name with ".paused" appended, and that full id is the one to
    // require, as the next test does.
    EXPECT_TRUE(AppEngine::PublishPauseSwitch(model, Required(), "dsp.input0", proxy));
    EXPECT_EQ(nullptr, FindParam(model, "dsp.max_block_size"));
    EXPECT_EQ(nullptr, FindParam(model, "dsp.input0.paused"));
    // An empty name is refused with false even though nothing requires it, which sets it apart
    // from the merely unwanted names above.
    EXPECT_FALSE(AppEngine::PublishPauseSwitch(model, Required(), "", proxy));
    model.Clear();
}

TEST_F(CProcessingRig, PauseSwitchOfAParameterProxyFreezesItUntilZero)
{
    Require("dsp.input0.paused");
    ASSERT_TRUE(AppEngine::PublishPauseSwitch(model, Required(), "dsp.input0", proxy));
    // A switch is a writable parameter from 0 to 1 with default 0, and its title is its own id.
    ExpectPublished(model, {"dsp.input0.paused", true, "dsp.input0.paused", 0, 1, 0, 0, {}});

    AppEngine::CParamFaces::Writable* pause = FindWritableParam(model, "dsp.input0.paused");
    ASSERT_NE(nullptr, pause);
    EXPECT_EQ(0.0, pause->GetValue());
    // Two separate events are watched: the switch's own, raised by a write at once, and the
    // proxy's, raised by a tick that brings a new source value.
    CNotifications switched(pause->GetValueChangedEvent());
    CNotifications refreshed(proxy.GetValueChangedEvent());

    struct SStep
    {
        double written;
        bool paused;
    };
    // Any value but zero pauses, even a fraction or one below the range, and the switch then reads
    // back 1 rather than what was written: 0.5 gives 1.0, and so does -1.0. The second 0.0 changes
    // nothing but still raises the count from 3 to 4.
    const SStep steps[] = {{0.5, true}, {-1.0, true}, {0.0, false}, {0.0, false}};
    int writes = 0;
    for (const SStep& step : steps)
    {
        pause->SetValue(step.written);
        ++writes;
        EXPECT_EQ(step.paused, proxy.IsPaused()) << step.written;
        EXPECT_EQ(step.paused ? 1.0 : 0.0, pause->GetValue());
        EXPECT_EQ(writes, switched.count) << "every write is announced, equal ones too";
    }

    pause->SetValue(1.0);
    // The maximum goes up to 10 first so that 4.0 lies inside the source's range when it is set.
    source.GetInfo().SetMax(10.0);
    source.SetValue(4.0);
    timer.TickAll();
    EXPECT_EQ(0, refreshed.count);
    // Resuming loses nothing: the source's 4.0, set during the pause, arrives with the next tick
    // as a single notification.
    pause->SetValue(0.0);
    timer.TickAll();
    EXPECT_EQ(1, refreshed.count);
    EXPECT_EQ(4.0, proxy.GetValue());
}

TEST_F(CProcessingRig, PauseSwitchOfAnOutputCurveProxyStopsItsRefresh)
{
    Require("dsp.output_curve0.paused");
    // The same publish call has to work for a proxy of curves, which shares no value type with the
    // parameter proxy of the test before.
    DataModel::Testing::TTestCaptureFactory<const Math::IFunction&, DataModel::Objects::IConstCurveInfo,
                                            DataModel::Objects::CCurveInfo>
        curve;
    curve.SetValue(DataModel::Testing::CTagFunction(1.0));
    DataModel::TCaptureObjectTimerProxy<const Math::IFunction&, DataModel::Objects::IConstCurveInfo> proxy(curve,
                                                                                                           &timer);
    ASSERT_TRUE(AppEngine::PublishPauseSwitch(model, Required(), "dsp.output_curve0", proxy));
    AppEngine::CParamFaces::Writable* pause = FindWritableParam(model, "dsp.output_curve0.paused");
    ASSERT_NE(nullptr, pause);
    CNotifications refreshed(proxy.GetValueChangedEvent());

    pause->SetValue(1.0);
    curve.SetValue(DataModel::Testing::CTagFunction(2.0));
    timer.TickAll();
    EXPECT_EQ(0, refreshed.count);
    pause->SetValue(0.0);
    timer.TickAll();
    EXPECT_EQ(1, refreshed.count) << "the next tick delivers what changed meanwhile";
    // The proxy and the curve are locals and die before the fixture's destructor runs, so the
    // model has to let go of its switch here.
    model.Clear();
}

TEST_F(CProcessingRig, CountsReadExactlyAndADisconnectedOneReadsItsDefault)
{
    AppEngine::CObservableCountWrapper count(&inputs, &Core::TIConstValue<int>::GetValue,
                                             &inputs.GetValueChangedEvent(), nullptr, nullptr);
    // The default of 2 differs from the live count of 3, so the reads before and after
    // Disconnect() show which of the two was used.
    count.GetWritableInfo().CopyFrom(CParamInfo(DataModel::Objects::kParamTypeInteger, 0, 64, 2, "Inputs", "", ""));
    EXPECT_EQ(3.0, count.GetValue());
    count.Disconnect();
    EXPECT_EQ(2.0, count.GetValue());
}

TEST_F(CProcessingRig, PauseSwitchGestureIsItsOwnFlag)
{
    // The switch reaches the proxy only through the two member functions given here, one to read
    // the pause state and one to set it.
    AppEngine::CParamProxyPauseSwitch pause(&proxy, &DataModel::Objects::CCaptureParamTimerProxy::IsPaused,
                                            &DataModel::Objects::CCaptureParamTimerProxy::SetPaused, nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    CNotifications begins(pause.GetBeginCaptureEvent());
    CNotifications ends(pause.GetEndCaptureEvent());
    // Only real changes of the flag are announced. This EndCapture() has nothing to end and the
    // second BeginCapture() finds the flag set already, so five calls in all leave one begin and
    // one end.
    pause.EndCapture();
    pause.BeginCapture();
    pause.BeginCapture();
    EXPECT_TRUE(pause.IsCaptured());
    EXPECT_FALSE(source.IsCaptured()) << "the proxy's source knows nothing of it";
    pause.EndCapture();
    EXPECT_EQ(1, begins.count);
    EXPECT_EQ(1, ends.count);
}

TEST_F(CProcessingRig, DisconnectedSwitchReadsItsDefaultAndLeavesTheProxy)
{
    Require("dsp.output0.paused");
    ASSERT_TRUE(AppEngine::PublishPauseSwitch(model, Required(), "dsp.output0", constProxy));
    AppEngine::CParamFaces::Writable* pause = FindWritableParam(model, "dsp.output0.paused");
    ASSERT_NE(nullptr, pause);
    pause->SetValue(1.0);
    // From here on the switch is cut off from the proxy, which is still paused. The switch falls
    // back to its default of 0, and the write of 0 below no longer resumes the proxy.
    model.DisconnectAll();
    EXPECT_EQ(0.0, pause->GetValue());
    pause->SetValue(0.0);
    EXPECT_TRUE(constProxy.IsPaused());
}

} // namespace
