/*
 * Drives the parameters of a loaded VST plug-in from both sides and checks that host and plug-in
 * agree. The host side goes through the parameter adapters and the processor; the plug-in side
 * goes through a probe, which logs calls the plug-in receives and can call the host in its name.
 * The fixture loads VSTTestParams anew for a test and clears the log after loading, so the log
 * holds what the test itself caused.
 */
#include <gtest/gtest.h>

#include "audio/host/vst/VSTModule.h"
#include "audio/host/vst/tests/support/TestPlugins.h"

#include <memory>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio::VSTHost;
using Tavrel::Testing::LogStartingWith;
using Tavrel::Testing::ProbeOf;
using Tavrel::Testing::TestPluginPath;

namespace {

typedef Tavrel::Testing::CEventCounter CCounter;

struct VSTParamsTest : public ::testing::Test
{
    // gtest skips the test body after a fatal failure here, so the tests use probe and plugin
    // without checking them for null.
    void SetUp() override
    {
        probe = ProbeOf("VSTTestParams");
        ASSERT_NE(probe, nullptr);
        plugin.reset(CreateVSTPlugin(TestPluginPath("VSTTestParams").c_str(), 0));
        ASSERT_NE(plugin, nullptr);
        probe->ClearLog();
    }
    CVSTHostParamAdapter& Param(int index) { return plugin->GetProcessor().GetParamsAdapter().GetAdapter(index); }
    // ValueToText hands over an array made with new[], which is copied and freed here. A null
    // result becomes "(null)", since building a std::string from a null pointer is undefined.
    std::string Text(int index, double value)
    {
        char* text = nullptr;
        Param(index).GetInfo().GetValueToText().ValueToText(value, text);
        std::string result = text != nullptr ? text : "(null)";
        delete[] text;
        return result;
    }

    Testing::ITestPluginProbe* probe = nullptr;
    std::unique_ptr<CVSTPluginAdapter> plugin;
};

} // namespace

TEST_F(VSTParamsTest, EveryParameterIsARealValueFromZeroToOneWithThePluginsNameAndUnit)
{
    const struct
    {
        const char* name;
        const char* unit;
        double value;
    } expected[] = {{"Drive", "dB", 0.25}, {"Tone", "Hz", 0.5}, {"Mix", "%", 0.75}, {"Blank", "", 0.0}};
    Containers::IVector<IHostedParam>& params = plugin->GetProcessor().GetParams();
    ASSERT_EQ(params.GetCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const DataModel::Objects::IConstParamInfo& info = params.GetItem(i).GetInfo();
        EXPECT_STREQ(info.GetName(), expected[i].name);
        EXPECT_STREQ(info.GetUnit(), expected[i].unit);
        EXPECT_STREQ(info.GetComment(), "");
        EXPECT_EQ(info.GetType(), DataModel::Objects::kParamTypeReal);
        EXPECT_EQ(info.GetMin(), 0.0);
        EXPECT_EQ(info.GetMax(), 1.0);
        EXPECT_EQ(info.GetDefault(), 0.0);
        EXPECT_DOUBLE_EQ(info.GetPositionMapper().ValueToPosition(0.3), 0.3);
        // The start values are binary fractions, exact in float and in double, so a strict compare
        // holds.
        EXPECT_EQ(params.GetItem(i).GetValue(), expected[i].value);
    }
    EXPECT_TRUE(LogStartingWith(*probe, {"effGetParamName", "effGetParamLabel"}).empty()) << "read once, at loading";
}

// A VST 2 plug-in can only format the value it holds now, so the text for another value has to
// come from the host. Values are compared as floats: near 0.75 neighbouring floats lie about 6e-8
// apart, so 0.75000001 rounds to 0.75 and still gets "18.0".
TEST_F(VSTParamsTest, TheDisplayTextIsThePluginsOnlyForItsPresentValue)
{
    const struct
    {
        int param;
        double value;
        const char* text;
    } cases[] = {
        {0, 0.25, "6.0"},  // the plug-in's text for its value
        {0, 0.5, "0.50"},  // another value: the default form
        {3, 0.0, "0.00"},  // an empty display text: the default form
        {2, 0.75, "18.0"},
        {2, 0.75000001, "18.0"}, // the same float
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Text(c.param, c.value), c.text);
    }
    double value = -1.0;
    EXPECT_TRUE(Param(0).GetInfo().GetValueToText().TextToValue("0.125", value));
    EXPECT_EQ(value, 0.125);
    EXPECT_FALSE(Param(0).GetInfo().GetValueToText().TextToValue("loud", value));

    // The clone must keep its tie to the parameter; without it, 0.25 would come out in the default
    // form, "0.25".
    std::unique_ptr<DataModel::Objects::IParamValueToText> copy(Param(0).GetInfo().GetValueToText().Clone());
    char* text = nullptr;
    copy->ValueToText(0.25, text);
    EXPECT_STREQ(text, "6.0");
    delete[] text;
}

TEST_F(VSTParamsTest, SettingAValueReachesThePluginOnceAndEchoesStopAtTheAdapter)
{
    CCounter changes(Param(1).GetValueChangedEvent());
    Param(1).SetValue(0.5); // the value the plug-in holds
    EXPECT_EQ(changes.count, 0);
    Param(1).SetValue(0.50000001); // the same float
    EXPECT_EQ(changes.count, 0);
    EXPECT_TRUE(LogStartingWith(*probe, {"setParameter"}).empty());
    Param(1).SetValue(0.125);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(Param(1).GetValue(), 0.125);
    EXPECT_EQ(LogStartingWith(*probe, {"setParameter"}), std::vector<std::string>{"setParameter 1 0.125"});

    // The plug-in's own automation reaches the same event.
    probe->Automate(plugin->GetEffect(), 1, 0.875f);
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(Param(1).GetValue(), 0.875);

    // The processing side's path is silent, and held to the range.
    plugin->GetProcessor().SetParamValue(1, 2.0);
    // 7 and -1 lie outside the four parameters and must change nothing.
    plugin->GetProcessor().SetParamValue(7, 0.5);
    plugin->GetProcessor().SetParamValue(-1, 0.5);
    EXPECT_EQ(changes.count, 2);
    // 2.0 was held to 1.0, and no event told of the change.
    EXPECT_EQ(Param(1).GetValue(), 1.0);
}

TEST_F(VSTParamsTest, GesturesFromEitherSideFollowOneCapturedFlag)
{
    CCounter begins(Param(2).GetBeginCaptureEvent());
    CCounter ends(Param(2).GetEndCaptureEvent());
    Param(2).EndCapture();
    EXPECT_EQ(ends.count, 0) << "no gesture to end";
    Param(2).BeginCapture();
    Param(2).BeginCapture();
    EXPECT_EQ(begins.count, 1) << "two BeginCapture, one audioMasterBeginEdit";
    EXPECT_TRUE(Param(2).IsCaptured());
    Param(2).EndCapture();
    Param(2).EndCapture();
    EXPECT_EQ(ends.count, 1);
    EXPECT_FALSE(Param(2).IsCaptured());

    AEffect* effect = plugin->GetEffect();
    // An edit begun by the plug-in sets the same flag that BeginCapture sets on the host side.
    probe->CallHost(effect, audioMasterBeginEdit, 2, 0, nullptr, 0.0f);
    EXPECT_TRUE(Param(2).IsCaptured());
    EXPECT_EQ(begins.count, 2);
    probe->CallHost(effect, audioMasterEndEdit, 2, 0, nullptr, 0.0f);
    EXPECT_FALSE(Param(2).IsCaptured());
    EXPECT_EQ(ends.count, 2);

    // Indices outside the parameters are ignored.
    for (VstInt32 opcode : {audioMasterBeginEdit, audioMasterEndEdit, audioMasterAutomate})
        for (VstInt32 index : {-1, 4, 1000})
            EXPECT_EQ(probe->CallHost(effect, opcode, index, 0, nullptr, 0.0f), 0);
    // 4 is the first index past the end. The unmoved count shows that no stray index was taken for
    // parameter 2.
    EXPECT_EQ(begins.count, 2);
}
