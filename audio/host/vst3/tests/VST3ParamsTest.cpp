/*
 * Checks the parameters the host shows for a plug-in and what happens when they are edited.
 * GetParamValue and SetValueFromPlugin deal in the controller's normalised values from 0 to 1,
 * while an adapter's GetValue, SetValue and info use plain units such as Hz. Edits come in through
 * SetValue, through SetValueFromHost on the processor's path and through SetValueFromPlugin, and
 * the tests pin down which of them call the controller and which raise the changed event. The
 * controller calls are counted in the probe's log, the events with a CEventCounter.
 */
#include <gtest/gtest.h>

#include "audio/host/vst3/VST3Module.h"
#include "audio/host/vst3/tests/support/VST3TestPlugins.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio::VST3Host;
using namespace Tavrel::Testing;
using DataModel::Objects::EParamType;

namespace {

std::string TextOf(const CVST3HostParamAdapter& param, double value)
{
    // ValueToText hands out the text as a new array that the caller must delete. The pointer stays
    // null when there is no text, and "(null)" makes that visible in a comparison.
    char* text = nullptr;
    param.GetInfo().GetValueToText().ValueToText(value, text);
    std::string copy = text != nullptr ? text : "(null)";
    delete[] text;
    return copy;
}

std::vector<std::string> SetCalls(const ITestVST3PluginProbe& probe)
{
    return LogStartingWith(probe, {"controller setParamNormalized"});
}

} // namespace

TEST(VST3ParamsTest, AdaptersReachTheLastAutomatableParameterAndValuesCoverThemAll)
{
    CLoadedVST3 params("VST3TestParams");
    ASSERT_NE(params.plugin, nullptr);
    const CVST3HostParamsAdapter& adapters = params.Processor().GetParamsAdapter();
    // The ten parameters have the ids 10 to 19, and id 15 at index 5 is the last automatable one.
    // Indexes 0 to 5 therefore get an adapter, including index 1, which is not automatable, so
    // that an adapter's index is also the controller's.
    EXPECT_EQ(adapters.GetCount(), 6);
    EXPECT_EQ(adapters.GetControllerParamCount(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(adapters.GetParamId(i), static_cast<Steinberg::Vst::ParamID>(10 + i)) << i;
    EXPECT_EQ(adapters.GetParamValue(2), 0.5) << "the controller's value of Frequency";
    EXPECT_EQ(adapters.FindAutomatableIndex(12), 2);
    EXPECT_EQ(adapters.FindAutomatableIndex(15), 5);
    EXPECT_EQ(adapters.FindAutomatableIndex(11), -1) << "not automatable, though it has an adapter";
    // Id 19 lies beyond the last adapter and gives -1 just as id 11 does, so the result does not
    // tell the two cases apart.
    EXPECT_EQ(adapters.FindAutomatableIndex(19), -1);

    // Without any automatable parameter there is no adapter, but every value.
    CLoadedVST3 none("VST3TestNoController");
    ASSERT_NE(none.plugin, nullptr);
    EXPECT_EQ(none.Processor().GetParams().GetCount(), 0);
    EXPECT_EQ(none.Processor().GetParamsAdapter().GetControllerParamCount(), 0);
}

TEST(VST3ParamsTest, TheStepCountGivesTheTypeAndTheControllerTheRangeInPlainUnits)
{
    CLoadedVST3 params("VST3TestParams");
    ASSERT_NE(params.plugin, nullptr);
    // The defaults are in plain units as well: Frequency stands at 0.5 in the controller, and 20 +
    // 0.5 * (20000 - 20) = 10010.
    const struct
    {
        int index;
        const char* name;
        const char* unit;
        EParamType type;
        double min, max, defaultValue;
    } cases[] = {
        {0, "Switch", "", DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0},
        {1, "Level", "dB", DataModel::Objects::kParamTypeReal, -60.0, 0.0, -30.0},
        {2, "Frequency", "Hz", DataModel::Objects::kParamTypeReal, 20.0, 20000.0, 10010.0},
        {3, "Steps", "", DataModel::Objects::kParamTypeInteger, 0.0, 3.0, 0.0},
        {4, "Depth", "%", DataModel::Objects::kParamTypeReal, 0.0, 100.0, 25.0},
        {5, "Mode", "", DataModel::Objects::kParamTypeInteger, 0.0, 3.0, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const DataModel::Objects::IConstParamInfo& info = params.Processor().GetParams().GetItem(c.index).GetInfo();
        EXPECT_STREQ(info.GetName(), c.name);
        EXPECT_STREQ(info.GetComment(), c.name);
        EXPECT_STREQ(info.GetUnit(), c.unit);
        EXPECT_EQ(info.GetType(), c.type);
        EXPECT_DOUBLE_EQ(info.GetMin(), c.min);
        EXPECT_DOUBLE_EQ(info.GetMax(), c.max);
        EXPECT_DOUBLE_EQ(info.GetDefault(), c.defaultValue);
        // Positions are the controller's normalised values.
        EXPECT_DOUBLE_EQ(info.GetPositionMapper().ValueToPosition(c.max), 1.0);
        EXPECT_DOUBLE_EQ(info.GetPositionMapper().PositionToValue(0.0), c.min);
    }
    EXPECT_DOUBLE_EQ(params.Processor().GetParams().GetItem(2).GetValue(), 10010.0);
}

TEST(VST3ParamsTest, TextsAreThePluginsOwnOrTheDefaultsAndReadBackToThePlainValue)
{
    CLoadedVST3 params("VST3TestParams");
    ASSERT_NE(params.plugin, nullptr);
    CVST3HostParamsAdapter& adapters = params.Processor().GetParamsAdapter();
    EXPECT_EQ(TextOf(adapters.GetAdapter(2), 440.0), "440.0");
    EXPECT_EQ(TextOf(adapters.GetAdapter(5), 2.0), "Mid");
    EXPECT_EQ(TextOf(adapters.GetAdapter(0), 1.0), "On");
    // A parameter whose plug-in gives no text shows the default one of its type.
    EXPECT_EQ(TextOf(adapters.GetAdapter(3), 2.0), "2");
    // By default a real value gets three decimals, an integer none.
    EXPECT_EQ(TextOf(adapters.GetAdapter(1), -6.0), "-6.000");

    CLoadedVST3 gain("VST3TestGain");
    ASSERT_NE(gain.plugin, nullptr);
    EXPECT_EQ(TextOf(gain.Processor().GetParamsAdapter().GetAdapter(0), 0.25), "0.250");

    // The -1 in the last column is what the test puts in beforehand, so a failed read must leave
    // the output untouched. Steps, index 3, has no text of the plug-in's own: it shows "2" but
    // cannot read it back.
    const struct
    {
        int index;
        const char* text;
        bool read;
        double value;
    } cases[] = {{2, "1000", true, 1000.0}, {2, "1000 Hz", false, -1.0}, {2, "", false, -1.0},
                 {5, "High", true, 3.0},    {5, "Loudest", false, -1.0}, {3, "2", false, -1.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const DataModel::Objects::IParamValueToText& converter =
            adapters.GetAdapter(c.index).GetInfo().GetValueToText();
        double value = -1.0;
        EXPECT_EQ(converter.TextToValue(c.text, value), c.read);
        // The tolerance allows for the way through the normalised value and back, for 1000 Hz
        // about (1000 - 20) / 19980.
        EXPECT_NEAR(value, c.value, 1e-9);
        if (c.read)
        {
            // The parsed value sets exactly what the plug-in parsed.
            adapters.GetAdapter(c.index).SetValue(value);
            EXPECT_NEAR(adapters.GetAdapter(c.index).GetValue(), c.value, 1e-9);
        }
    }
    // A clone converts through the same parameter.
    std::unique_ptr<DataModel::Objects::IParamValueToText> clone(
        adapters.GetAdapter(5).GetInfo().GetValueToText().Clone());
    char* text = nullptr;
    clone->ValueToText(1.0, text);
    EXPECT_STREQ(text, "Low");
    delete[] text;
}

TEST(VST3ParamsTest, AHostEditSetsTheControllerAndTheProcessorsValueAndIsAnnouncedOnce)
{
    CLoadedVST3 params("VST3TestParams");
    ASSERT_NE(params.plugin, nullptr);
    CVST3HostParamsAdapter& adapters = params.Processor().GetParamsAdapter();
    CVST3HostParamAdapter& mode = adapters.GetAdapter(5);
    CEventCounter changes(mode.GetValueChangedEvent());
    // The log still holds the calls of the load, so it is cleared to count only what SetValue
    // causes.
    params.probe->ClearLog();
    mode.SetValue(2.0);
    EXPECT_EQ(changes.count, 1);
    // In the range 0 to 3 a plain 2 lies at two thirds.
    EXPECT_NEAR(adapters.GetParamValue(5), 2.0 / 3.0, 1e-12);
    EXPECT_EQ(SetCalls(*params.probe).size(), 1u);
    // The value the controller holds already: nothing, not even a call.
    mode.SetValue(2.0);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(SetCalls(*params.probe).size(), 1u);

    // A plug-in that answers the host's change with an edit of its own is
    // announced once all the same.
    CVST3HostParamAdapter& frequency = adapters.GetAdapter(2);
    CEventCounter frequencyChanges(frequency.GetValueChangedEvent());
    frequency.SetValue(5000.0);
    EXPECT_EQ(frequencyChanges.count, 1);
    EXPECT_DOUBLE_EQ(frequency.GetValue(), 5000.0);

    // The processor's path: no comparison, no announcement.
    params.probe->ClearLog();
    frequency.SetValueFromHost(5000.0);
    frequency.SetValueFromHost(5000.0);
    EXPECT_EQ(SetCalls(*params.probe).size(), 2u);
    EXPECT_EQ(frequencyChanges.count, 1);
}

TEST(VST3ParamsTest, ThePluginsEditsFillTheValuesAndOnlyAutomatableOnesAreAnnounced)
{
    CLoadedVST3 params("VST3TestParams");
    ASSERT_NE(params.plugin, nullptr);
    CVST3HostParamsAdapter& adapters = params.Processor().GetParamsAdapter();
    CEventCounter level(adapters.GetAdapter(1).GetValueChangedEvent());
    CEventCounter mode(adapters.GetAdapter(5).GetValueChangedEvent());
    // The counts are running totals over the rows, not counts per row. Id 11 has an adapter that
    // must stay silent, id 19 at index 9 has a value but no adapter, and id 15 is the one that
    // raises its event.
    const struct
    {
        Steinberg::Vst::ParamID id;
        int index;
        int levelCount, modeCount;
    } cases[] = {{11, 1, 0, 0}, {19, 9, 0, 0}, {15, 5, 0, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        adapters.SetValueFromPlugin(c.id, 1.0);
        EXPECT_EQ(adapters.GetParamValue(c.index), 1.0);
        EXPECT_EQ(level.count, c.levelCount);
        EXPECT_EQ(mode.count, c.modeCount);
    }
    // An unknown id has no value to store, and the count left by the last row must not move.
    adapters.SetValueFromPlugin(999, 1.0);
    EXPECT_EQ(mode.count, 1);
}

TEST(VST3ParamsTest, GesturesAreAnnouncedOnlyWhenTheyChange)
{
    CLoadedVST3 params("VST3TestParams");
    ASSERT_NE(params.plugin, nullptr);
    Audio::VST3Host::IHostedParam& param = params.Processor().GetParams().GetItem(2);
    CEventCounter begins(param.GetBeginCaptureEvent());
    CEventCounter ends(param.GetEndCaptureEvent());
    // An end without a beginning is dropped, and beginnings do not nest: after two of them, a
    // single end closes the gesture.
    param.EndCapture();
    EXPECT_EQ(ends.count, 0);
    param.BeginCapture();
    param.BeginCapture();
    EXPECT_EQ(begins.count, 1);
    EXPECT_TRUE(param.IsCaptured());
    param.EndCapture();
    param.EndCapture();
    EXPECT_EQ(ends.count, 1);
    EXPECT_FALSE(param.IsCaptured());
    params.probe->ClearLog();
    param.BeginCapture();
    param.EndCapture();
    EXPECT_TRUE(LogOf(*params.probe).empty()) << "nothing of a gesture goes to the plug-in";
}

TEST(VST3ParamsTest, AfterDisconnectValuesReadZeroAndEditsChangeNothing)
{
    CLoadedVST3 params("VST3TestParams");
    ASSERT_NE(params.plugin, nullptr);
    CVST3HostParamsAdapter& adapters = params.Processor().GetParamsAdapter();
    // The value and the range depend on the controller and turn to 0 without it, while the name
    // was read earlier and remains.
    adapters.Disconnect();
    CVST3HostParamAdapter& frequency = adapters.GetAdapter(2);
    params.probe->ClearLog();
    EXPECT_EQ(frequency.GetValue(), 0.0);
    EXPECT_EQ(frequency.GetInfo().GetMin(), 0.0);
    EXPECT_EQ(frequency.GetInfo().GetMax(), 0.0);
    EXPECT_EQ(frequency.GetInfo().GetDefault(), 0.0);
    // The empty log below shows that neither of the two setters still calls the controller.
    frequency.SetValue(100.0);
    frequency.SetValueFromHost(100.0);
    EXPECT_TRUE(LogOf(*params.probe).empty());
    EXPECT_STREQ(frequency.GetInfo().GetName(), "Frequency") << "the texts read stay";
    // The converter gives no text any more, which TextOf turns into "(null)".
    EXPECT_EQ(TextOf(frequency, 100.0), "(null)");
    double value = 0.0;
    EXPECT_FALSE(frequency.GetInfo().GetValueToText().TextToValue("100", value));
}
