#include "datamodel/capture/CapturedParam.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "datamodel/tests/support/CaptureTestHelpers.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {
namespace {

using Testing::CEventLog;
using Testing::Log;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Text(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

class CapturedParamFixture : public ::testing::Test
{
protected:
    void Watch()
    {
        log.Watch(param.GetValueChangedEvent(), "changed", [this] { return Text(param.GetValue()); });
        log.Watch(param.GetValueSetEvent(), "set", [this] { return Text(param.GetValue()); });
    }
    void TearDown() override { log.DisconnectAll(); }

    CCaptureParam param;
    CEventLog log;
};

TEST_F(CapturedParamFixture, FreshParameterIsRealOverZeroAndAcceptsOnlyZero)
{
    EXPECT_EQ(0.0, param.GetValue());
    EXPECT_FALSE(param.IsCaptured());
    const IConstParamInfo& info = param.GetInfo();
    EXPECT_EQ(kParamTypeReal, info.GetType());
    EXPECT_EQ(0.0, info.GetMin());
    EXPECT_EQ(0.0, info.GetMax());
    EXPECT_EQ(0.0, info.GetDefault());

    Watch();
    param.SetValue(5.0);
    param.SetValue(-5.0);
    EXPECT_EQ(0.0, param.GetValue());
    EXPECT_EQ((Log{"set:0", "set:0"}), log.Entries());
}

struct SClampCase
{
    double minimum;
    double maximum;
    double request;
    double expected;
};

TEST_F(CapturedParamFixture, SetValueClampsToTheDescriptionsRange)
{
    const SClampCase cases[] = {
        {0.0, 1.0, 0.25, 0.25},   {0.0, 1.0, 2.0, 1.0},     {0.0, 1.0, -3.0, 0.0},   {0.0, 1.0, 1.0, 1.0},
        {0.0, 1.0, 0.0, 0.0},     {-24.0, 6.0, -30.0, -24.0}, {0.0, 1.0, kInf, 1.0},  {0.0, 1.0, -kInf, 0.0},
        {5.0, 2.0, 3.0, 2.0},     // minimum above maximum: always the maximum
        {5.0, 2.0, -10.0, 2.0},   {5.0, 2.0, 10.0, 2.0},
    };
    for (const SClampCase& c : cases)
    {
        SCOPED_TRACE(Text(c.minimum) + ".." + Text(c.maximum) + " <- " + Text(c.request));
        CCaptureParam p;
        p.GetInfo().SetMin(c.minimum);
        p.GetInfo().SetMax(c.maximum);
        p.SetValue(c.request);
        EXPECT_EQ(c.expected, p.GetValue());
        EXPECT_FALSE(std::isnan(p.GetValue()));
    }
}

// A NaN is no value: whatever the range, the stored value stays and only the
// write itself is announced.
TEST_F(CapturedParamFixture, NaNLeavesTheValueAndFiresOnlyValueSet)
{
    const SClampCase cases[] = {
        {-60.0, 12.0, -20.0, -20.0}, // a level target fed by a formula that yields NaN
        {0.0, 1.0, 0.0, 0.0},        // at the minimum
        {5.0, 2.0, 2.0, 2.0},        // minimum above maximum
    };
    for (const SClampCase& c : cases)
    {
        SCOPED_TRACE(Text(c.minimum) + ".." + Text(c.maximum) + " at " + Text(c.request));
        CCaptureParam p;
        p.GetInfo().SetMin(c.minimum);
        p.GetInfo().SetMax(c.maximum);
        p.SetValue(c.request);
        CEventLog events;
        events.Watch(p.GetValueChangedEvent(), "changed", [&p] { return Text(p.GetValue()); });
        events.Watch(p.GetValueSetEvent(), "set", [&p] { return Text(p.GetValue()); });
        p.SetValue(kNaN);
        p.SetValue(-kNaN);
        EXPECT_EQ(c.expected, p.GetValue());
        EXPECT_EQ((Log{"set:" + Text(c.expected), "set:" + Text(c.expected)}), events.Entries());
        events.DisconnectAll();
    }
}

TEST_F(CapturedParamFixture, ValueChangedOnlyOnChangeValueSetOnEveryCall)
{
    param.GetInfo().SetMax(1.0);
    Watch();

    param.SetValue(2.0); // clamped to 1: a change
    param.SetValue(2.0); // clamped to 1 again: no change
    param.SetValue(1.0); // the stored value
    param.SetValue(0.5);

    // value-changed comes first, and both listeners read the stored value.
    EXPECT_EQ((Log{"changed:1", "set:1", "set:1", "set:1", "changed:0.5", "set:0.5"}), log.Entries());
}

// Types only describe: the parameter itself does not snap to them.
TEST_F(CapturedParamFixture, NoQuantisationByType)
{
    param.GetInfo().SetType(kParamTypeInteger);
    param.GetInfo().SetMax(10.0);
    param.SetValue(2.5);
    EXPECT_EQ(2.5, param.GetValue());

    param.GetInfo().SetType(kParamTypeBoolean);
    param.GetInfo().SetMax(1.0);
    param.SetValue(0.3);
    EXPECT_EQ(0.3, param.GetValue());
}

TEST_F(CapturedParamFixture, DescriptionChangesReclampWithoutValueSet)
{
    param.GetInfo().SetMax(10.0);
    param.SetValue(8.0);
    Watch();

    param.GetInfo().SetMax(5.0); // narrows past the value
    param.GetInfo().SetMax(4.0);
    param.GetInfo().SetMax(20.0); // widening moves nothing
    param.GetInfo().SetMin(-20.0);
    param.GetInfo().SetName("Drive"); // any field runs the re-clamp; nothing moves
    param.GetInfo().SetMin(4.5);      // a minimum raised past the value moves it up
    EXPECT_EQ((Log{"changed:5", "changed:4", "changed:4.5"}), log.Entries());
    log.Clear();

    param.GetInfo().SetMax(1.0); // minimum 4.5 above maximum 1: the maximum wins
    EXPECT_EQ(1.0, param.GetValue());
    EXPECT_EQ((Log{"changed:1"}), log.Entries());
}

TEST_F(CapturedParamFixture, CopyingADescriptionInReclampsOnce)
{
    param.GetInfo().SetMax(100.0);
    param.SetValue(60.0);
    Watch();

    CParamInfo other(kParamTypeInteger, 0.0, 10.0, 3.0, "Gain", "dB");
    param.GetInfo().CopyFrom(other);
    EXPECT_EQ(10.0, param.GetValue());
    EXPECT_EQ((Log{"changed:10"}), log.Entries());
    EXPECT_STREQ("Gain", param.GetInfo().GetName());
}

TEST_F(CapturedParamFixture, GesturesLeaveTheValueAlone)
{
    param.GetInfo().SetMax(1.0);
    param.SetValue(0.5);
    Watch();
    log.Watch(param.GetBeginCaptureEvent(), "begin", [this] { return Text(param.GetValue()); });
    log.Watch(param.GetEndCaptureEvent(), "end", [this] { return Text(param.GetValue()); });

    param.BeginCapture();
    param.SetValue(0.75);
    param.EndCapture();
    EXPECT_EQ((Log{"begin:0.5", "changed:0.75", "set:0.75", "end:0.75"}), log.Entries());
}

// A listener of value-set that writes the parameter again re-enters SetValue;
// the event provider does not re-run a listener that is still running, so the
// chain ends and the last write holds.
TEST_F(CapturedParamFixture, ListenerThatWritesBackDoesNotLoop)
{
    param.GetInfo().SetMax(1.0);
    int calls = 0;
    Testing::CFunctionCommand writeBack([this, &calls] {
        ++calls;
        param.SetValue(0.25);
    });
    param.GetValueSetEvent().Connect(writeBack);
    param.SetValue(0.9);
    param.GetValueSetEvent().DisconnectAll(&writeBack);
    EXPECT_EQ(1, calls);
    EXPECT_EQ(0.25, param.GetValue());
}

} // namespace
} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
