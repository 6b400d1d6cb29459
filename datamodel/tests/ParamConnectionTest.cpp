#include "datamodel/links/ParamConnection.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedParam.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {
namespace {

using Testing::CFunctionCommand;

void SetRange(CCaptureParam& param, double minimum, double maximum, double value)
{
    param.GetInfo().SetMin(minimum);
    param.GetInfo().SetMax(maximum);
    param.SetValue(value);
}

// Counts notifications of one event.
class CCounter
{
public:
    CCounter(Core::IEventProvider& event) : m_event(event), m_command([this] { ++count; }) { event.Connect(m_command); }
    ~CCounter() { m_event.DisconnectAll(&m_command); }
    int count = 0;

private:
    Core::IEventProvider& m_event;
    CFunctionCommand m_command;
};

// Two parameters over 0..10 at 2 and 5, and a disabled connection between
// them. Each parameter's value-changed (actual changes) and value-set (every
// write) events are counted.
class ParamConnectionFixture : public ::testing::Test
{
protected:
    ParamConnectionFixture()
    {
        SetRange(p1, 0.0, 10.0, 2.0);
        SetRange(p2, 0.0, 10.0, 5.0);
        connection.reset(new CCaptureParamConnection(&p2, &p1));
        ResetCounts();
    }
    ~ParamConnectionFixture() override { connection.reset(); }

    void ResetCounts()
    {
        changed1.count = set1.count = changed2.count = set2.count = 0;
    }

    CCaptureParam p1;
    CCaptureParam p2;
    std::unique_ptr<CCaptureParamConnection> connection;
    CCounter changed1{p1.GetValueChangedEvent()};
    CCounter set1{p1.GetValueSetEvent()};
    CCounter changed2{p2.GetValueChangedEvent()};
    CCounter set2{p2.GetValueSetEvent()};
};

TEST_F(ParamConnectionFixture, ConstructorTakesTheSecondParameterFirst)
{
    EXPECT_EQ(connection->GetParam1(), &p1);
    EXPECT_EQ(connection->GetParam2(), &p2);
    EXPECT_FALSE(connection->IsEnabled());
}

TEST_F(ParamConnectionFixture, EnablingMakesTheSecondFollowTheFirst)
{
    CCounter enabled(connection->GetEnabledChangedEvent());
    connection->SetEnabled(true);
    EXPECT_EQ(p2.GetValue(), 2.0);
    EXPECT_EQ(p1.GetValue(), 2.0);
    EXPECT_EQ(changed2.count, 1);
    EXPECT_EQ(set1.count, 0);
    EXPECT_EQ(enabled.count, 1);
    connection->SetEnabled(true);
    EXPECT_EQ(enabled.count, 1);
}

TEST_F(ParamConnectionFixture, EnablingInDifferenceModeMovesNothing)
{
    connection->SetDiffMode(true);
    connection->SetEnabled(true);
    EXPECT_EQ(p1.GetValue(), 2.0);
    EXPECT_EQ(p2.GetValue(), 5.0);
    // The next change moves the other end by the same amount.
    p1.SetValue(3.0);
    EXPECT_EQ(p2.GetValue(), 6.0);
    p2.SetValue(4.0);
    EXPECT_EQ(p1.GetValue(), 1.0);
    // Switching difference mode off re-synchronises the second end.
    connection->SetDiffMode(false);
    EXPECT_EQ(p2.GetValue(), 1.0);
}

// Both directions, and no echo: each user write makes exactly one write into
// the other end and none back into the end that changed.
TEST_F(ParamConnectionFixture, CoupledBothWaysWithoutEchoes)
{
    connection->SetEnabled(true);
    ResetCounts();

    p1.SetValue(7.0);
    EXPECT_EQ(p2.GetValue(), 7.0);
    EXPECT_EQ(set1.count, 1);
    EXPECT_EQ(changed1.count, 1);
    EXPECT_EQ(set2.count, 1);
    EXPECT_EQ(changed2.count, 1);

    ResetCounts();
    p2.SetValue(4.0);
    EXPECT_EQ(p1.GetValue(), 4.0);
    EXPECT_EQ(set2.count, 1);
    EXPECT_EQ(set1.count, 1);
    EXPECT_EQ(changed1.count, 1);

    // A write of the value already held changes nothing anywhere.
    ResetCounts();
    p2.SetValue(4.0);
    EXPECT_EQ(set1.count, 0);
}

TEST_F(ParamConnectionFixture, WithoutConstraintAClampedEndIsNotWrittenBack)
{
    SetRange(p2, 0.0, 5.0, 5.0);
    connection->SetEnabled(true);
    p1.SetValue(8.0);
    EXPECT_EQ(p2.GetValue(), 5.0);
    EXPECT_EQ(p1.GetValue(), 8.0);
}

TEST_F(ParamConnectionFixture, ConstraintPullsTheFirstBackToWhatTheSecondTook)
{
    SetRange(p2, 0.0, 5.0, 5.0);
    connection->SetConstraint(true);
    connection->SetEnabled(true);
    ResetCounts();

    p1.SetValue(8.0);
    EXPECT_EQ(p2.GetValue(), 5.0);
    EXPECT_EQ(p1.GetValue(), 5.0);
    EXPECT_EQ(changed1.count, 2); // the user's 8, then the pull-back to 5
    EXPECT_EQ(changed2.count, 1);

    // Within range both stay as set, and the exchange settles at once.
    ResetCounts();
    p2.SetValue(1.0);
    EXPECT_EQ(p1.GetValue(), 1.0);
    EXPECT_EQ(changed1.count, 1);
    EXPECT_EQ(changed2.count, 1);
}

TEST_F(ParamConnectionFixture, SetConstraintHasNoImmediateEffect)
{
    SetRange(p2, 0.0, 5.0, 5.0);
    connection->SetEnabled(true);
    p1.SetValue(8.0);
    ResetCounts();
    connection->SetConstraint(true);
    EXPECT_EQ(p1.GetValue(), 8.0);
    EXPECT_EQ(set1.count + set2.count, 0);
    p1.SetValue(9.0);
    EXPECT_EQ(p1.GetValue(), 5.0);
}

TEST_F(ParamConnectionFixture, DifferenceModeWithConstraintActsOnlyOnTheOutermostTransfer)
{
    SetRange(p2, 0.0, 6.0, 5.0);
    connection->SetDiffMode(true);
    connection->SetConstraint(true);
    connection->SetEnabled(true);
    ResetCounts();

    p1.SetValue(4.0); // +2: the second goes to 7, clamped to 6
    EXPECT_EQ(p2.GetValue(), 6.0);
    EXPECT_EQ(p1.GetValue(), 4.0);
    EXPECT_EQ(set1.count, 1);
    EXPECT_EQ(set2.count, 1);
}

TEST_F(ParamConnectionFixture, GesturesAreRepeatedOnTheOtherEndAlsoWhilePaused)
{
    connection->SetEnabled(true);
    p1.BeginCapture();
    EXPECT_TRUE(p2.IsCaptured());
    p1.EndCapture();
    EXPECT_FALSE(p2.IsCaptured());

    connection->SetPaused(true);
    p2.BeginCapture();
    EXPECT_TRUE(p1.IsCaptured());
    p1.SetValue(9.0); // values are ignored while paused
    EXPECT_EQ(p2.GetValue(), 2.0);
    p2.EndCapture();
    EXPECT_FALSE(p1.IsCaptured());
}

TEST_F(ParamConnectionFixture, EnablingDuringAGestureBeginsTheOthersGesture)
{
    p2.BeginCapture();
    connection->SetEnabled(true);
    EXPECT_TRUE(p1.IsCaptured());
    p2.EndCapture();
    EXPECT_FALSE(p1.IsCaptured());
}

TEST_F(ParamConnectionFixture, ResumingFiresEnabledChangedTwiceAndResynchronises)
{
    CCounter enabled(connection->GetEnabledChangedEvent());
    connection->SetEnabled(true);
    connection->SetPaused(true);
    p1.SetValue(6.0);
    EXPECT_EQ(p2.GetValue(), 2.0);
    enabled.count = 0;
    connection->SetPaused(false);
    EXPECT_EQ(enabled.count, 2);
    EXPECT_TRUE(connection->IsEnabled());
    EXPECT_EQ(p2.GetValue(), 6.0);
}

// Torn down (disabled, detached or released) in the middle of a gesture it
// began, the connection ends that gesture, and only that one: the gesture
// the user holds on the other end stays open.
TEST_F(ParamConnectionFixture, TearDownEndsOnlyTheGestureTheConnectionBegan)
{
    enum EHow { kDisable, kDisconnect, kSetParam, kRelease };
    for (EHow how : {kDisable, kDisconnect, kSetParam, kRelease})
    {
        SCOPED_TRACE(how);
        if (!connection)
            connection.reset(new CCaptureParamConnection(&p2, &p1));
        connection->SetParam1(&p1);
        connection->SetParam2(&p2);
        connection->SetEnabled(true);
        p1.BeginCapture();
        ASSERT_TRUE(p2.IsCaptured());
        switch (how)
        {
        case kDisable: connection->SetEnabled(false); break;
        case kDisconnect: connection->Disconnect(); break;
        case kSetParam: connection->SetParam2(nullptr); break;
        case kRelease: connection.reset(); break;
        }
        EXPECT_FALSE(p2.IsCaptured());
        EXPECT_TRUE(p1.IsCaptured());
        p1.EndCapture();
        if (connection)
            connection->SetEnabled(false);
    }
}

TEST_F(ParamConnectionFixture, DisconnectKeepsTheEnabledFlagAndDecouples)
{
    connection->SetEnabled(true);
    connection->Disconnect();
    EXPECT_TRUE(connection->IsEnabled());
    EXPECT_EQ(connection->GetParam1(), nullptr);
    EXPECT_EQ(connection->GetParam2(), nullptr);
    p1.SetValue(9.0);
    EXPECT_EQ(p2.GetValue(), 2.0);
    // Ends given again to an enabled connection couple at once.
    connection->SetParam1(&p1);
    connection->SetParam2(&p2);
    EXPECT_EQ(p2.GetValue(), 9.0);
}

TEST_F(ParamConnectionFixture, SetReverseRewritesAndFiresOnlyOnChange)
{
    CCounter reversed(connection->GetReverseChangedEvent());
    connection->SetEnabled(true);
    connection->SetReverse(true);
    EXPECT_EQ(p2.GetValue(), 8.0);
    EXPECT_EQ(reversed.count, 1);
    connection->SetReverse(true);
    EXPECT_EQ(reversed.count, 1);
}

// Forward (first to second) and backward (second to first) mapping; the way
// back undoes the way forward.
struct SMappingCase
{
    const char* name;
    bool normalized;
    bool reverse;
    EParamValueCurve curve;
    double min1, max1, min2, max2;
    double first;          // the first end is set to this
    double expectedSecond; // and the second follows to this
    double second;         // then the second is set to this
    double expectedFirst;  // and the first follows to this
};

const SMappingCase kMappingCases[] = {
    {"identity", false, false, kParamValueCurveLinear, 0, 10, 0, 100, 4, 4, 8, 8},
    {"normalised", true, false, kParamValueCurveLinear, 0, 10, 0, 100, 4, 40, 80, 8},
    {"normalised offset", true, false, kParamValueCurveLinear, 10, 20, -1, 1, 15, 0, 0.5, 17.5},
    {"reverse", false, true, kParamValueCurveLinear, 0, 10, 0, 10, 3, 7, 9, 1},
    {"reverse other range", false, true, kParamValueCurveLinear, 0, 10, 0, 20, 4, 16, 10, 10},
    {"normalised reverse", true, true, kParamValueCurveLinear, 0, 10, 0, 100, 4, 60, 90, 1},
    {"square", false, false, kParamValueCurveSquare, 0, 1, 0, 1, 0.5, 0.25, 0.81, 0.9},
    {"normalised square root", true, false, kParamValueCurveSquareRoot, 0, 100, 0, 10, 25, 5, 2, 4},
    {"equal bounds", true, false, kParamValueCurveLinear, 5, 5, 0, 10, 5, 0, 3, 5},
};

TEST(ParamConnectionMappingTest, MapsForwardAndBackward)
{
    for (const SMappingCase& c : kMappingCases)
    {
        SCOPED_TRACE(c.name);
        CCaptureParam p1;
        CCaptureParam p2;
        SetRange(p1, c.min1, c.max1, c.min1);
        SetRange(p2, c.min2, c.max2, c.min2);
        CCaptureParamConnection connection(&p2, &p1);
        connection.SetNormalized(c.normalized);
        connection.SetReverse(c.reverse);
        connection.SetResponseCurve(c.curve);
        connection.SetEnabled(true);
        p1.SetValue(c.first);
        EXPECT_NEAR(p2.GetValue(), c.expectedSecond, 1e-12);
        p2.SetValue(c.second);
        EXPECT_NEAR(p1.GetValue(), c.expectedFirst, 1e-12);
    }
}

TEST(ParamConnectionMappingTest, ConstraintWithACurveSettles)
{
    CCaptureParam p1;
    CCaptureParam p2;
    SetRange(p1, 0.0, 1.0, 0.0);
    SetRange(p2, 0.0, 0.25, 0.0);
    CCaptureParamConnection connection(&p2, &p1);
    connection.SetResponseCurve(kParamValueCurveSquare);
    connection.SetConstraint(true);
    connection.SetEnabled(true);
    p1.SetValue(0.8); // 0.64 is clamped to 0.25, whose inverse is 0.5
    EXPECT_DOUBLE_EQ(p2.GetValue(), 0.25);
    EXPECT_DOUBLE_EQ(p1.GetValue(), 0.5);
}

TEST(ParamConnectionMappingTest, MissingEndOnlySetsTheFlag)
{
    CCaptureParam p1;
    CCaptureParam p2;
    SetRange(p1, 0.0, 10.0, 3.0);
    SetRange(p2, 0.0, 10.0, 0.0);
    CCaptureParamConnection connection(nullptr, &p1);
    connection.SetEnabled(true);
    EXPECT_TRUE(connection.IsEnabled());
    p1.SetValue(4.0);
    p1.BeginCapture();
    p1.EndCapture();
    EXPECT_EQ(p1.GetValue(), 4.0);
    connection.SetParam2(&p2);
    EXPECT_EQ(p2.GetValue(), 4.0);
}

} // namespace
} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
