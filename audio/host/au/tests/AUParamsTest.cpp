/*
 * Checks how the parameters of a unit are described, converted to text and kept in step with the
 * unit. A value that is set can be read back at once, whereas the change and gesture events reach
 * their listeners only when the main run loop runs, so the tests call RunMainLoop before they
 * count. The last test covers adapters that have no unit behind them.
 */
#include "audio/host/au/tests/support/AUTestUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Tavrel;
using namespace Tavrel::Audio::AUHost;
using Testing::AUTestUnit;
using Testing::CEventCounter;
using Testing::OpenTestUnit;
using Testing::RunMainLoop;

namespace {

// Each test gets a fixture of its own and therefore a newly opened unit with untouched parameter
// values.
class AUParamsTest : public ::testing::Test
{
protected:
    AUParamsTest() : m_adapter(OpenTestUnit(AUTestUnit("parm"))) {}

    CAUHostParamsAdapter& Params() { return m_adapter->GetProcessor().GetParamsAdapter(); }
    // Searches by the unit's parameter id, which is not the index: the ids here start at 10. An
    // unknown id is recorded as a failure, and the first parameter is returned so that the
    // reference stays valid and the test can go on.
    CAUHostParamAdapter& Param(AudioUnitParameterID id)
    {
        for (int i = 0; i < Params().GetCount(); ++i)
            if (Params().GetAdapter(i).GetId() == id)
                return Params().GetAdapter(i);
        ADD_FAILURE() << "no parameter " << id;
        return Params().GetAdapter(0);
    }
    // ValueToText hands over an array that the caller must free with delete[], so the text is
    // copied first. A null result becomes an empty string.
    static std::string Text(const CAUHostParamAdapter& param, double value)
    {
        char* text = nullptr;
        param.GetInfo().GetValueToText().ValueToText(value, text);
        std::string copy(text != nullptr ? text : "");
        delete[] text;
        return copy;
    }

    std::unique_ptr<CAUPluginAdapter> m_adapter;
};

} // namespace

TEST_F(AUParamsTest, DescriptionsFollowTheUnitField)
{
    ASSERT_EQ(Params().GetCount(), 6);
    struct Case
    {
        AudioUnitParameterID id;
        const char* name;
        const char* unit;
        int type;
        double min, max;
    };
    // The limits can be compared exactly, because these whole numbers lose nothing when the unit
    // holds them as floats.
    const Case cases[] = {
        {10, "Choice", "", 1, 1.0, 3.0},         {11, "Level", "dB", 2, -60.0, 12.0},
        {12, "Active", "", 0, 0.0, 1.0},         {13, "Cutoff Frequency", "Hz", 2, 20.0, 20000.0},
        {14, "Amount", "wdg", 2, 0.0, 10.0},     {15, "Depth", "%", 2, 0.0, 100.0},
    };
    for (const Case& c : cases)
    {
        const DataModel::Objects::IConstParamInfo& info = Param(c.id).GetInfo();
        EXPECT_STREQ(info.GetName(), c.name) << c.id;
        EXPECT_STREQ(info.GetUnit(), c.unit) << c.id;
        EXPECT_EQ(static_cast<int>(info.GetType()), c.type) << c.id;
        EXPECT_EQ(info.GetMin(), c.min) << c.id;
        EXPECT_EQ(info.GetMax(), c.max) << c.id;
    }
    // Logarithmic positions for the cutoff: 200 Hz lies a third of the way.
    EXPECT_NEAR(Param(13).GetInfo().GetPositionMapper().ValueToPosition(200.0), 1.0 / 3.0, 1e-9);
    // A decibel range is mapped linearly: (-24 + 60) / (12 + 60) = 36 / 72 = 0.5.
    EXPECT_NEAR(Param(11).GetInfo().GetPositionMapper().ValueToPosition(-24.0), 0.5, 1e-9);
    // Shown logarithmically, but a range from 0 has no logarithmic scale.
    EXPECT_NEAR(Param(15).GetInfo().GetPositionMapper().ValueToPosition(50.0), 0.5, 1e-9);
}

TEST_F(AUParamsTest, IndexedTextsTruncateTowardZeroAndFallBackToTheUnitsText)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // The minimum of 1 is subtracted before truncating. So 2.4 gives 1.4, index 1 and "B", while
    // 0.5 gives -0.5, which truncates to index 0 and "A". The values 4 and -1 give indexes 3 and
    // -2, outside the three texts, and the unit's own text is used.
    const Case cases[] = {{2.4, "B"}, {0.5, "A"}, {1.0, "A"}, {3.0, "C"}, {4.0, "#4"}, {-1.0, "#-1"}};
    for (const Case& c : cases)
        EXPECT_EQ(Text(Param(10), c.value), c.text) << c.value;
    // Without texts of the unit: the default text of the type.
    EXPECT_EQ(Text(Param(11), -6.0), "-6.00");
    EXPECT_EQ(Text(Param(12), 1.0), "1");

    double value = 0.0;
    // The unit after the number is accepted, and a bare number works too; null text is refused.
    EXPECT_TRUE(Param(11).GetInfo().GetValueToText().TextToValue("-6 dB", value));
    EXPECT_EQ(value, -6.0);
    EXPECT_TRUE(Param(14).GetInfo().GetValueToText().TextToValue("0.5", value));
    EXPECT_EQ(value, 0.5);
    EXPECT_FALSE(Param(14).GetInfo().GetValueToText().TextToValue(nullptr, value));
}

TEST_F(AUParamsTest, AValueChangeArrivesOnceTheMainRunLoopRan)
{
    CAUHostParamAdapter& level = Param(11);
    // Delivers anything still pending from opening the unit before the counter is attached, so
    // that it starts clean.
    RunMainLoop();
    CEventCounter changes(level.GetValueChangedEvent());
    level.SetValue(-6.0);
    // The value is already in place here although the event has not been sent yet.
    EXPECT_EQ(level.GetValue(), -6.0);
    EXPECT_EQ(changes.count, 0);
    RunMainLoop();
    EXPECT_EQ(changes.count, 1);

    // The value the unit holds already: no call, no notification.
    level.SetValue(-6.0);
    // NaN is unequal to everything, so a comparison with the held value alone would let it
    // through. It must not cause a notification either.
    level.SetValue(std::nan(""));
    RunMainLoop();
    EXPECT_EQ(changes.count, 1);

    // The unit's own editor, with a gesture around the change.
    CEventCounter begins(level.GetBeginCaptureEvent());
    CEventCounter ends(level.GetEndCaptureEvent());
    Testing::AUProbe().EditParameter(m_adapter->GetUnit(), 11, -3.0f, true);
    RunMainLoop();
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(ends.count, 1);
    EXPECT_FALSE(level.IsCaptured());
    EXPECT_EQ(level.GetValue(), -3.0);
}

TEST_F(AUParamsTest, GesturesAreToldOncePerChangeOfState)
{
    CAUHostParamAdapter& cutoff = Param(13);
    CEventCounter begins(cutoff.GetBeginCaptureEvent());
    CEventCounter ends(cutoff.GetEndCaptureEvent());
    // Ending a gesture that was never begun has to be ignored, which the zero count of ends below
    // confirms.
    cutoff.EndCapture();
    cutoff.BeginCapture();
    cutoff.BeginCapture();
    EXPECT_TRUE(cutoff.IsCaptured());
    RunMainLoop();
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(ends.count, 0);
    // One end is enough after two begins, because gestures do not nest.
    cutoff.EndCapture();
    RunMainLoop();
    EXPECT_EQ(ends.count, 1);
}

TEST_F(AUParamsTest, DetachedAndUnboundAdaptersAnswerWithoutAUnit)
{
    CAUHostParamAdapter unbound;
    EXPECT_EQ(unbound.GetValue(), 0.0);
    unbound.SetValue(1.0);
    // No description: linear positions over an empty range, real type.
    EXPECT_EQ(static_cast<int>(unbound.GetInfo().GetType()), 2);
    // This looks like a comparison of a value with itself, but it fails for NaN, which a division
    // by the empty range, 0 / 0, would give.
    EXPECT_EQ(unbound.GetInfo().GetPositionMapper().ValueToPosition(0.0),
              unbound.GetInfo().GetPositionMapper().ValueToPosition(0.0));
    char* text = nullptr;
    unbound.GetInfo().GetValueToText().ValueToText(0.25, text);
    EXPECT_STREQ(text, "0.25");
    delete[] text;

    EXPECT_EQ(CAUHostParamsAdapter(nullptr).GetCount(), 0);
    std::unique_ptr<CAUPluginAdapter> gain = OpenTestUnit(AUTestUnit("gain"));
    EXPECT_EQ(gain->GetAudioProcessor().GetParams().GetCount(), 1);
    std::unique_ptr<CAUPluginAdapter> tone =
        OpenTestUnit(AUTestUnit("tone", TAVREL_AU_CODE('T', 'v', 'r', 'l'), kAudioUnitType_Generator));
    EXPECT_EQ(tone->GetAudioProcessor().GetParams().GetCount(), 0);

    CAUHostParamAdapter& level = Param(11);
    // Makes sure that there is a listener to begin with; otherwise its absence after detaching
    // would prove nothing.
    ASSERT_TRUE(level.HasListener());
    // Detaching drops the listener and makes the value read as 0, but the description read earlier
    // stays, so the unit text is still "dB".
    level.SetParameter(nullptr, 0);
    EXPECT_FALSE(level.HasListener());
    EXPECT_EQ(level.GetValue(), 0.0);
    EXPECT_STREQ(level.GetInfo().GetUnit(), "dB");
}
