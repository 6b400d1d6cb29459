/*
 * Pins down the descriptions the core gives of itself: parameters, private outputs, output curves,
 * product, channel layouts and tail length. Expected values stand in tables that the tests walk by
 * index, so a table's order has to follow the index constants. Position mappings are recomputed
 * from their formulas with the small functions at the top, and texts are compared after a trip
 * through the value-to-text converters.
 */
#include "effect/DistortionCoreParams.h"

#include <climits>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace PluginsFilters::DrevakCoreParams;
using Tavrel::DataModel::Objects::IConstCurveInfo;
using Tavrel::DataModel::Objects::IConstParamInfo;

// The converter hands back an array that the caller must release with delete[], so the text is
// copied into a string first. The pointer starts as null, and a converter that sets nothing shows
// up as "(null)".
std::string Text(const IConstParamInfo& info, double value)
{
    char* text = nullptr;
    info.GetValueToText().ValueToText(value, text);
    const std::string result(text != nullptr ? text : "(null)");
    delete[] text;
    return result;
}

// Building a std::string from a null pointer is undefined, so null becomes a visible text that
// also differs from the empty string.
std::string Str(const char* text) { return text != nullptr ? text : "(null)"; }

// Position mappings worked out from their definitions.
double ExpValue(double maximum, double p) { return maximum * (std::pow(1001.0, p) - 1.0) / 1000.0; }
// Inverse of ExpValue, which runs from 0 at position 0 to the maximum at 1. For 5 of 500 it gives
// log(11) / log(1001), about 0.347.
double ExpPosition(double maximum, double v) { return std::log(1.0 + 1000.0 * v / maximum) / std::log(1001.0); }
// Equal steps in position multiply the frequency by equal factors: 20 at position 0, about 663
// half-way and 22000 at 1.
double LogValue(double p) { return 20.0 * std::pow(1100.0, p); }
// Inverse of LogValue; v must be above 0, and 20 gives position 0.
double LogPosition(double v) { return std::log(v / 20.0) / std::log(1100.0); }

// What one parameter must report. type is the number behind GetType(): the table has 0 for the
// Yes/No row, 1 for whole-number and list rows, and 2 for continuous ones.
struct CParamRow
{
    int index;
    const char* name;
    int type;
    double minimum;
    double maximum;
    double defaultValue;
    const char* unit;
    const char* defaultText;
    // Value at position 0.5 and position of the default value.
    double halfwayValue;
    // Runs from 0 at the minimum to 1 at the maximum, so a default of 0 in a range from -1 to 0
    // sits at position 1.
    double defaultPosition;
};

// Row i must describe parameter i; the test asserts this through the index column. A new parameter
// needs a row in the right place and new counts in the test.
const CParamRow kParams[] = {
    {kDynRange, "Dyn Range", 2, 0, 100, 0, "%", "0", 50, 0},
    {kDynAttack, "Dyn Attack", 2, 0, 500, 5, "ms", "5.0", ExpValue(500, 0.5), ExpPosition(500, 5)},
    {kDynRelease, "Dyn Release", 2, 0, 5000, 1000, "ms", "1000.0", ExpValue(5000, 0.5), ExpPosition(5000, 1000)},
    {kDynAttackShape, "Dyn Attack Shape", 2, -100, 100, 0, "%", "+0", 0, 0.5},
    {kDynReleaseShape, "Dyn Release Shape", 2, -100, 100, 0, "%", "+0", 0, 0.5},
    {kDynThreshold, "Dyn Threshold", 2, 0, 100, 0, "%", "0", 50, 0},
    {kDynCeiling, "Dyn Ceiling", 2, 0, 100, 100, "%", "100", 50, 1},
    {kOversample, "Oversample", 1, 0, 2, 0, "", "None", 1, 0},
    // Three significant digits, and the blank before the (here empty) SI
    // multiplier.
    {kShiftFreq, "Shift Freq", 2, 20, 22000, 20, "Hz", "20.0 ", LogValue(0.5), 0},
    {kShiftAmount, "Shift Amount", 1, 0, 100, 0, "", "0", 50, 0},
    {kXPlusDown, "X+ Down", 2, 0, 1, 0, "", "0.00", 0.5, 0},
    {kYPlusDown, "Y+ Down", 2, 0, 1, 0, "", "0.00", 0.5, 0},
    {kXPlusUp, "X+ Up", 2, 0, 1, 1, "", "1.00", 0.5, 1},
    {kYPlusUp, "Y+ Up", 2, 0, 1, 1, "", "1.00", 0.5, 1},
    {kYPlusMax, "Y+ Max", 2, 0, 1, 1, "", "1.00", 0.5, 1},
    {kXMinusDown, "X- Down", 2, -1, 0, 0, "", "0.00", -0.5, 1},
    {kYMinusDown, "Y- Down", 2, -1, 0, 0, "", "0.00", -0.5, 1},
    {kXMinusUp, "X- Up", 2, -1, 0, -1, "", "-1.00", -0.5, 0},
    {kYMinusUp, "Y- Up", 2, -1, 0, -1, "", "-1.00", -0.5, 0},
    {kYMinusMax, "Y- Max", 2, -1, 0, -1, "", "-1.00", -0.5, 0},
    // Booleans snap half-way to the minimum.
    {kSymmetric, "Symmetric", 0, 0, 1, 1, "", "Yes", 0, 1},
    {kSmooth, "Smooth", 2, 0, 100, 0, "%", "0", 50, 0},
    {kRectify, "Rectify", 2, 0, 100, 0, "%", "0", 50, 0},
    // 16.5 rounds away from zero.
    {kBitDepth, "Bit Depth", 1, 1, 32, 32, "", "Off", 17, 1},
    {kShapeMix, "Shape Mix", 2, 0, 100, 100, "%", "100", 50, 1},
    {kDrive, "Drive", 2, 0, 11, 0, "", "0.0", 5.5, 0},
    {kDecimation, "Decimation", 1, 0, 8, 0, "", "None", 4, 0},
    {kAntiAlias, "Anti Alias", 1, 0, 6, 0, "", "None", 3, 0},
    {kMix, "Mix", 2, 0, 100, 100, "%", "100", 50, 1},
};

TEST(DistortionCoreParamsTest, TheTwentyNineInputParameters)
{
    const auto& infos = GetInputParamInfos();
    // The list, the constant and the table must agree before the loop starts. These are ASSERTs
    // because the loop subscripts both the list and the table up to 28.
    ASSERT_EQ(29, infos.GetCount());
    ASSERT_EQ(29, kInputParamsCount);
    ASSERT_EQ(29u, sizeof(kParams) / sizeof(kParams[0]));
    for (int i = 0; i < 29; ++i)
    {
        const CParamRow& row = kParams[i];
        ASSERT_EQ(i, row.index);
        const IConstParamInfo& info = infos.GetItem(i);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Str(row.name), Str(info.GetName()));
        EXPECT_EQ(row.type, static_cast<int>(info.GetType()));
        EXPECT_EQ(row.minimum, info.GetMin());
        EXPECT_EQ(row.maximum, info.GetMax());
        EXPECT_EQ(row.defaultValue, info.GetDefault());
        EXPECT_EQ(Str(row.unit), Str(info.GetUnit()));
        EXPECT_EQ("", Str(info.GetComment()));
        EXPECT_EQ(row.defaultText, Text(info, info.GetDefault()));

        const auto& mapper = info.GetPositionMapper();
        EXPECT_NEAR(row.minimum, mapper.PositionToValue(0.0), 1e-9);
        // The tolerance scales with the maximum, so where that is 0, as for the X- and Y-
        // parameters, the value must be hit exactly. The half-way check adds 1 to its scale
        // because several half-way values are 0.
        EXPECT_NEAR(row.maximum, mapper.PositionToValue(1.0), 1e-9 * std::fabs(row.maximum));
        EXPECT_NEAR(row.halfwayValue, mapper.PositionToValue(0.5), 1e-9 * (1.0 + std::fabs(row.halfwayValue)));
        EXPECT_NEAR(row.defaultPosition, mapper.ValueToPosition(row.defaultValue), 1e-9);
        EXPECT_NEAR(0.0, mapper.ValueToPosition(row.minimum), 1e-9);
        EXPECT_NEAR(1.0, mapper.ValueToPosition(row.maximum), 1e-9);
    }
}

TEST(DistortionCoreParamsTest, TimesAndFrequencyMapAlongTheirCurves)
{
    const auto& infos = GetInputParamInfos();
    const auto& attack = infos.GetItem(kDynAttack).GetPositionMapper();
    const auto& release = infos.GetItem(kDynRelease).GetPositionMapper();
    const auto& shift = infos.GetItem(kShiftFreq).GetPositionMapper();
    // Half-way: about 15.32 ms of attack and 153.2 ms of release.
    EXPECT_NEAR(500.0 * (std::sqrt(1001.0) - 1.0) / 1000.0, attack.PositionToValue(0.5), 1e-9);
    EXPECT_NEAR(15.32, attack.PositionToValue(0.5), 0.005);
    EXPECT_NEAR(153.2, release.PositionToValue(0.5), 0.05);
    // Positions away from the ends and the middle, where a wrong curve would show: a quarter of
    // the way gives about 2.31 ms of attack on a range of 500. The attack and shift mappers are
    // also run backwards.
    for (double p : {0.1, 0.25, 0.8})
    {
        EXPECT_NEAR(ExpValue(500, p), attack.PositionToValue(p), 1e-9) << p;
        EXPECT_NEAR(p, attack.ValueToPosition(ExpValue(500, p)), 1e-9) << p;
        EXPECT_NEAR(ExpValue(5000, p), release.PositionToValue(p), 1e-8) << p;
        EXPECT_NEAR(LogValue(p), shift.PositionToValue(p), 1e-8) << p;
        EXPECT_NEAR(LogPosition(LogValue(p)), shift.ValueToPosition(LogValue(p)), 1e-12) << p;
    }
    // The copy a core takes owns its own mapper and converter.
    Tavrel::DataModel::Objects::CParamInfo copy(infos.GetItem(kDynAttack));
    EXPECT_NE(&copy.GetPositionMapper(), &attack);
    // The tolerance is 0: the copied mapper must give exactly the same result as the one it was
    // copied from.
    EXPECT_NEAR(attack.PositionToValue(0.3), copy.GetPositionMapper().PositionToValue(0.3), 0.0);
}

TEST(DistortionCoreParamsTest, ListAndNumberTexts)
{
    const auto& infos = GetInputParamInfos();
    struct CTextCase
    {
        int index;
        double value;
        const char* text;
    };
    // Covers the special entries and the rounding. Bit depth has a singular for 1 and a word for
    // 32, the decimation text is a power of two (8 gives 256x), shapes carry a sign, and the
    // frequency keeps three significant digits, so 1234 reads 1.23 k.
    const CTextCase cases[] = {
        {kBitDepth, 1, "1 bit"},       {kBitDepth, 2, "2 bits"},    {kBitDepth, 24, "24 bits"},
        {kBitDepth, 31, "31 bits"},    {kBitDepth, 32, "Off"},      {kSymmetric, 0, "No"},
        {kSymmetric, 1, "Yes"},        {kOversample, 1, "2x"},      {kOversample, 2, "4x"},
        {kDecimation, 1, "2x"},        {kDecimation, 8, "256x"},    {kAntiAlias, 1, "Weak"},
        {kAntiAlias, 3, "Normal"},     {kAntiAlias, 6, "Full"},     {kDynAttackShape, 25, "+25"},
        {kDynAttackShape, -40, "-40"}, {kDynAttack, 15.32, "15.3"}, {kDrive, 7.26, "7.3"},
        {kShiftFreq, 1000, "1.00 k"},  {kShiftFreq, 22000, "22.0 k"}, {kShiftFreq, 1234, "1.23 k"},
        {kShiftAmount, 42, "42"},      {kXPlusDown, 0.333, "0.33"}, {kMix, 12.4, "12"},
    };
    for (const CTextCase& c : cases)
        EXPECT_EQ(c.text, Text(infos.GetItem(c.index), c.value)) << infos.GetItem(c.index).GetName() << " " << c.value;

    // Typed texts read back through the lists.
    double value = -1.0;
    // value starts at -1, which neither list should return, so a converter that reports success
    // without writing the result is caught.
    EXPECT_TRUE(infos.GetItem(kBitDepth).GetValueToText().TextToValue("Off", value));
    EXPECT_EQ(32.0, value);
    EXPECT_TRUE(infos.GetItem(kAntiAlias).GetValueToText().TextToValue("Strong", value));
    EXPECT_EQ(5.0, value);
}

TEST(DistortionCoreParamsTest, PrivateOutputs)
{
    const auto& infos = GetPrivateOutputParamInfos();
    ASSERT_EQ(2, infos.GetCount());
    const char* names[] = {"Dyn Level", "Dist Level"};
    for (int i = 0; i < 2; ++i)
    {
        const IConstParamInfo& info = infos.GetItem(i);
        EXPECT_STREQ(names[i], info.GetName());
        EXPECT_EQ(2, static_cast<int>(info.GetType()));
        EXPECT_EQ(0.0, info.GetMin());
        EXPECT_EQ(100.0, info.GetMax());
        EXPECT_EQ(0.0, info.GetDefault());
        EXPECT_STREQ("%", info.GetUnit());
        EXPECT_STREQ("", info.GetComment());
        // These outputs print two decimals, unlike the percentage inputs, whose 0 prints as plain
        // "0".
        EXPECT_EQ("37.50", Text(info, 37.5));
    }
    // The constants are used as indices into the list, so they must match the order of the names
    // above.
    EXPECT_EQ(0, kDynLevel);
    EXPECT_EQ(1, kDistLevel);
}

TEST(DistortionCoreParamsTest, OutputCurves)
{
    struct CCurveRow
    {
        const char* name;
        const char* xName;
        const char* xUnit;
        double xMin, xMax;
        const char* yName;
        double yMin, yMax;
    };
    // In the order of the curve constants. The time axis of the first row covers the last 0.2 s
    // and ends at 0, the newest point; the count axes end at 1 because the histogram curves are
    // normalised.
    const CCurveRow rows[] = {
        {"Input Waveform", "time", "s", -0.2, 0.0, "value", -1.0, 1.0},
        {"Input Values", "", "", -1.0, 1.0, "count", 0.0, 1.0},
        {"Response", "In", "", -1.0, 1.0, "Out", -1.0, 1.0},
        {"Full Response", "In", "", -1.0, 1.0, "Out", -1.0, 1.0},
        {"Output Values", "", "", -1.0, 1.0, "count", 0.0, 1.0},
    };
    const auto& curves = GetOutputCurveInfos();
    ASSERT_EQ(5, curves.GetCount());
    ASSERT_EQ(5, kOutputCurvesCount);
    for (int i = 0; i < 5; ++i)
    {
        const CCurveRow& row = rows[i];
        const IConstCurveInfo& curve = curves.GetItem(i);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Str(row.name), Str(curve.GetName()));
        EXPECT_EQ("", Str(curve.GetComment()));
        const IConstParamInfo& x = curve.GetXInfo();
        const IConstParamInfo& y = curve.GetYInfo();
        EXPECT_EQ(Str(row.xName), Str(x.GetName()));
        EXPECT_EQ(Str(row.xUnit), Str(x.GetUnit()));
        EXPECT_EQ(row.xMin, x.GetMin());
        EXPECT_EQ(row.xMax, x.GetMax());
        EXPECT_EQ(Str(row.yName), Str(y.GetName()));
        EXPECT_EQ(row.yMin, y.GetMin());
        EXPECT_EQ(row.yMax, y.GetMax());
        for (const IConstParamInfo* axis : {&x, &y})
        {
            EXPECT_EQ(2, static_cast<int>(axis->GetType()));
            EXPECT_EQ(0.0, axis->GetDefault());
            EXPECT_EQ("", Str(axis->GetComment()));
        }
        // No default function of its own: the flat curve at the y default.
        EXPECT_EQ(0.0, curve.GetDefaultFunction().Evaluate(0.5));
    }
    // Ties the two response constants to their rows, as readers pick a curve by these numbers.
    EXPECT_EQ(2, kResponseCurve);
    EXPECT_EQ(3, kFullResponseCurve);
}

// Repeated calls must return the same object, so a caller can hold on to the reference and no call
// builds the lists anew.
TEST(DistortionCoreParamsTest, DescriptionsAreSharedStatics)
{
    EXPECT_EQ(&GetInputParamInfos(), &GetInputParamInfos());
    EXPECT_EQ(&GetPrivateOutputParamInfos(), &GetPrivateOutputParamInfos());
    EXPECT_EQ(&GetOutputCurveInfos(), &GetOutputCurveInfos());
    EXPECT_EQ(&GetProductInfo(), &GetProductInfo());
}

TEST(DistortionCoreParamsTest, ProductDescription)
{
    const auto& info = GetProductInfo();
    EXPECT_STREQ("Orvane Audio", info.GetVendor());
    EXPECT_STREQ("DrevakCore", info.GetName());
    EXPECT_STREQ("1.0", info.GetVersion());
    EXPECT_STREQ("", info.GetComment());
    EXPECT_EQ(13, info.GetCategory());
    // The other texts are compared in full; here the wording is left free and just has to differ
    // from the empty string.
    EXPECT_STRNE("", info.GetCopyright());
}

// Checks one layout of k main channels with a side chain of the same width. For k = 2 the inputs
// are 0 and 1 for the main bus, 2 and 3 for the side chain, with 2 outputs. A failed ASSERT leaves
// this function alone; the calling test goes on.
void ExpectLayout(const Tavrel::Audio::DSP::IIOConfiguration& configuration, int k)
{
    EXPECT_EQ(2 * k, configuration.GetInputs().GetCount());
    EXPECT_EQ(k, configuration.GetOutputs().GetCount());
    const auto& busses = configuration.GetInputBusses();
    ASSERT_EQ(2, busses.GetCount());
    EXPECT_STREQ("", busses.GetItem(0).GetName());
    EXPECT_EQ(0, busses.GetItem(0).GetFirstChannel());
    EXPECT_EQ(k, busses.GetItem(0).GetChannelsCount());
    EXPECT_STREQ("Side Chain", busses.GetItem(1).GetName());
    // The side chain follows the main channels.
    EXPECT_EQ(k, busses.GetItem(1).GetFirstChannel());
    EXPECT_EQ(k, busses.GetItem(1).GetChannelsCount());
}

TEST(DistortionCoreParamsTest, ProcessDescriptionForOneTwoAndThreeChannels)
{
    for (int n : {1, 2, 3})
    {
        SCOPED_TRACE(n);
        const Tavrel::Audio::DSP::CProcessInfo info = MakeProcessInfo(n);
        EXPECT_STREQ("Main", info.GetName());
        ExpectLayout(info, n);
        EXPECT_EQ(-1, info.GetDefaultConfigurationIndex());
        const auto& alternatives = info.GetIOConfigurations();
        // A mono core offers no alternatives. From two channels up there is one for each width
        // from 1 to n, the full width included: for n = 3, item 0 is mono and item 2 has three
        // channels.
        ASSERT_EQ(n >= 2 ? n : 0, alternatives.GetCount());
        for (int k = 1; k <= alternatives.GetCount(); ++k)
        {
            SCOPED_TRACE(k);
            ExpectLayout(alternatives.GetItem(k - 1), k);
        }
    }
}

TEST(DistortionCoreParamsTest, TailIsTwoSeconds)
{
    EXPECT_EQ(88200, GetTailSize(44100.0));
    EXPECT_EQ(96000, GetTailSize(48000.0));
    EXPECT_EQ(384000, GetTailSize(192000.0));
    // 44100.3 * 2 is 88200.6, so the fraction must not simply be cut off.
    EXPECT_EQ(88201, GetTailSize(44100.3));
    EXPECT_EQ(0, GetTailSize(0.0));
    // A forged rate gives the longest tail an int holds, never a wrapped one.
    EXPECT_EQ(INT_MAX, GetTailSize(2147483647.0));
    EXPECT_EQ(INT_MAX, GetTailSize(1e300));
    // A negative rate must give 0 and not a negative length. The limits have to be applied before
    // the conversion, since turning a double that does not fit into an int is undefined.
    EXPECT_EQ(0, GetTailSize(-44100.0));
}

} // namespace
