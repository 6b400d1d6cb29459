#include "audio/plugin/ValueConversions.h"

#include "audio/plugin/MIDICCSetting.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/PositionMapper.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tavrel::Audio::Plugin;
using Tavrel::DataModel::Objects::CLogPositionMapper;
using Tavrel::DataModel::Objects::CParamInfo;
using Tavrel::DataModel::Objects::kParamTypeReal;

namespace {

// A 0 to 11 parameter (the effect's "Drive") with its default assignment.
struct CDrive
{
    CParamInfo info{kParamTypeReal, 0.0, 11.0, 0.0, "Drive"};
    CInputMIDICCSetting setting;

    explicit CDrive(int curve)
    {
        setting.SetMin(0.0);
        setting.SetMax(11.0);
        setting.SetCurve(curve);
    }
};

// The value at CC 64 (control 64/127) of each curve, worked out from the
// curves' definitions: 11 * f(64/127) with, for x in 0..1,
//   LogN: ln(1 + B x) / ln(1 + B), ExpN: ((1 + B)^x - 1) / B,
//   B = 1000, 100, 10 for N = 3, 2, 1 (Log0, Exp0: x);
//   Log: log2(1 + x), Exp: 2^x - 1, Square Root, Square.
// Every curve gives 0 at CC 0 and 11 at CC 127.
struct CCurveCase
{
    int curve;
    const char* name;
    double atCC64;
} const kCurves[] = {
    {0, "Log3", 9.910435775738694},   {1, "Log2", 9.389716167932828},  {2, "Log1", 8.249441536664909},
    {3, "Log0", 5.543307086614173},   {4, "Square Root", 7.8087372828618005},
    {5, "Log", 6.476185553899412},    {6, "Linear", 5.543307086614173}, {7, "Exp", 4.598859287504824},
    {8, "Square", 2.7934775869551736}, {9, "Exp0", 5.543307086614173}, {10, "Exp1", 2.582892131336813},
    {11, "Exp2", 1.0157563389423943}, {12, "Exp3", 0.34662054153533967},
};

} // namespace

TEST(ValueConversionsTest, ControllerValuesMapThroughEveryCurve)
{
    for (const CCurveCase& c : kCurves)
    {
        const CDrive drive(c.curve);
        EXPECT_NEAR(ControlToParamValue(drive.info, drive.setting, 0.0 / 127.0), 0.0, 1e-12) << c.name;
        EXPECT_NEAR(ControlToParamValue(drive.info, drive.setting, 64.0 / 127.0), c.atCC64, 1e-12) << c.name;
        EXPECT_NEAR(ControlToParamValue(drive.info, drive.setting, 127.0 / 127.0), 11.0, 1e-12) << c.name;
    }
}

TEST(ValueConversionsTest, ParameterValuesMapBackThroughEveryCurve)
{
    for (const CCurveCase& c : kCurves)
    {
        const CDrive drive(c.curve);
        EXPECT_NEAR(ParamValueToControl(drive.info, drive.setting, c.atCC64), 64.0 / 127.0, 1e-12) << c.name;
        EXPECT_NEAR(ParamValueToControl(drive.info, drive.setting, 0.0), 0.0, 1e-12) << c.name;
        EXPECT_NEAR(ParamValueToControl(drive.info, drive.setting, 11.0), 1.0, 1e-12) << c.name;
        // Past either end: the curve's ends, not beyond.
        EXPECT_NEAR(ParamValueToControl(drive.info, drive.setting, 20.0), 1.0, 1e-12) << c.name;
        EXPECT_NEAR(ParamValueToControl(drive.info, drive.setting, -3.0), 0.0, 1e-12) << c.name;
        // Round trips over the whole controller range.
        for (int cc = 0; cc <= 127; cc += 9)
        {
            const double control = cc / 127.0;
            EXPECT_NEAR(ParamValueToControl(drive.info, drive.setting,
                                            ControlToParamValue(drive.info, drive.setting, control)),
                        control, 1e-9)
                << c.name << " at CC " << cc;
        }
    }
}

TEST(ValueConversionsTest, TheSettingsRangeIsTakenInTheParametersPositions)
{
    // A frequency with a logarithmic mapper: equal controller steps are equal
    // frequency ratios, and half way between 100 and 1000 Hz is their
    // geometric mean.
    CParamInfo frequency(kParamTypeReal, 20.0, 22000.0, 1000.0, "Frequency", "Hz", nullptr, nullptr,
                         new CLogPositionMapper(kParamTypeReal, 20.0, 22000.0));
    CMIDICCSetting setting;
    setting.SetMin(20.0);
    setting.SetMax(22000.0);
    EXPECT_NEAR(ControlToParamValue(frequency, setting, 64.0 / 127.0), 681.8680245999246, 1e-9);
    setting.SetMin(100.0);
    setting.SetMax(1000.0);
    EXPECT_NEAR(ControlToParamValue(frequency, setting, 0.5), 316.22776601683796, 1e-9);
    EXPECT_NEAR(ParamValueToControl(frequency, setting, 316.22776601683796), 0.5, 1e-12);
    EXPECT_NEAR(ParamValueToControl(frequency, setting, 50.0), 0.0, 1e-12);

    // A reversed setting turns the controller round.
    CDrive drive(6);
    drive.setting.SetMin(11.0);
    drive.setting.SetMax(0.0);
    EXPECT_NEAR(ControlToParamValue(drive.info, drive.setting, 0.0), 11.0, 1e-12);
    EXPECT_NEAR(ControlToParamValue(drive.info, drive.setting, 1.0), 0.0, 1e-12);
    EXPECT_NEAR(ParamValueToControl(drive.info, drive.setting, 2.75), 0.75, 1e-12);
}

TEST(ValueConversionsTest, ASettingWithoutRangeHoldsOneValue)
{
    CDrive drive(6);
    drive.setting.SetMin(4.4);
    drive.setting.SetMax(4.4);
    for (double control : {0.0, 0.3, 1.0})
        EXPECT_NEAR(ControlToParamValue(drive.info, drive.setting, control), 4.4, 1e-12) << control;
    // The distance from that position, undivided, clamped to 0..1.
    EXPECT_NEAR(ParamValueToControl(drive.info, drive.setting, 6.6), 0.2, 1e-12);
    EXPECT_NEAR(ParamValueToControl(drive.info, drive.setting, 2.0), 0.0, 1e-12);
}
