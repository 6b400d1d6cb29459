/*
 * Checks how parameter values convert to control positions, normally 0 to 1, and back: first on
 * the bare mapping configuration, then on the viewer that keeps a live position for a parameter.
 * Table rows pin down the arithmetic of ranges, steps, zoom, reverse and curves, while the event
 * tests compare the notifications gathered in a log with an expected sequence. A description or
 * parameter is built before the object that observes it, and the viewer tests drop the log's
 * subscriptions before the viewer goes away. The last tests move or cut the viewer's link and
 * check that the former parameter is left without listeners.
 */
#include "datamodel/controls/ParamPositionMapping.h"
#include "datamodel/controls/ParamViewer.h"

#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedParam.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"

namespace Tavrel {
namespace DataModel {
namespace Controls {
namespace {

using Objects::CParamInfo;
using Objects::EParamType;
using Objects::kParamTypeBoolean;
using Objects::kParamTypeInteger;
using Objects::kParamTypeReal;
using Objects::kParamTypeTrigger;
using Testing::CEventLog;
using Testing::Log;

// Asks the concrete provider, because the question is put to CEventProvider and not to the
// interface. The cast is to a reference, so an event of another class throws std::bad_cast and
// fails the test instead of passing for "no listeners".
bool HasListeners(const Core::IEventProvider& event)
{
    return dynamic_cast<const Core::CEventProvider&>(event).HasListeners();
}

// --- mapping tables ---------------------------------------------------------
//
// Each row shapes a fresh description and mapping, then checks one direction
// against a value worked out by hand.

struct SMappingCase
{
    const char* name;
    EParamType type;
    double minimum;
    double maximum;
    // Runs on a configuration already built over the row's description, so a row states just what
    // differs from the defaults.
    std::function<void(CParamViewerConfig&)> setup;
    bool toPosition; // ValueToPosition (else PositionToValue)
    // A parameter value when toPosition is set, otherwise a position.
    double input;
    // Matters for ValueToPosition alone; in the other direction the flag is not passed on.
    bool clip;
    double expected;
};

// Rows without settings need a real function here: calling an empty std::function would throw
// std::bad_function_call.
void NoSetup(CParamViewerConfig&) {}

const SMappingCase kMappingCases[] = {
    // Defaults: through the description's linear mapper.
    {"real value to position", kParamTypeReal, 0, 10, NoSetup, true, 2.5, true, 0.25},
    {"real position to value", kParamTypeReal, 0, 10, NoSetup, false, 0.25, false, 2.5},
    {"real clip above", kParamTypeReal, 0, 10, NoSetup, true, 12.0, true, 1.0},
    {"real no clip above", kParamTypeReal, 0, 10, NoSetup, true, 12.0, false, 1.2},
    // Integer 0..10 quantises to its 11 positions.
    {"integer position quantised", kParamTypeInteger, 0, 10, NoSetup, false, 0.33, false, 3.0},
    {"integer position rounds up", kParamTypeInteger, 0, 10, NoSetup, false, 0.36, false, 4.0},
    {"integer value to position", kParamTypeInteger, 0, 10, NoSetup, true, 3.0, true, 0.3},
    // Two-state types snap to a bound.
    {"boolean below half", kParamTypeBoolean, 0, 1, NoSetup, false, 0.4, false, 0.0},
    {"boolean at half", kParamTypeBoolean, 0, 1, NoSetup, false, 0.5, false, 1.0},
    {"boolean offset range low", kParamTypeBoolean, 10, 11, NoSetup, false, 0.0, false, 10.0},
    {"boolean offset range high", kParamTypeBoolean, 10, 11, NoSetup, false, 1.0, false, 11.0},
    {"trigger high", kParamTypeTrigger, 0, 1, NoSetup, false, 0.9, false, 1.0},
    // Reverse.
    {"reverse value", kParamTypeReal, 0, 1, [](CParamViewerConfig& c) { c.SetReverse(true); }, true, 0.2, true, 0.8},
    {"reverse position", kParamTypeReal, 0, 1, [](CParamViewerConfig& c) { c.SetReverse(true); }, false, 0.8, false,
     0.2},
    {"reverse integer value", kParamTypeInteger, 0, 10, [](CParamViewerConfig& c) { c.SetReverse(true); }, true, 3.0,
     true, 0.7},
    {"reverse integer position", kParamTypeInteger, 0, 10, [](CParamViewerConfig& c) { c.SetReverse(true); }, false,
     0.71, false, 3.0},
    // Zoom 2 around offset 0.5: the window is [0.25, 0.75].
    {"zoom centre stays", kParamTypeReal, 0, 1,
     [](CParamViewerConfig& c) {
         // With zoom z and offset o, a plain position p shows at p x z - (z - 1) x o. Here that is
         // 0.5 x 2 - 0.5 = 0.5, so the point at the offset does not move.
         c.SetZoom(2);
         c.SetOffset(0.5);
     },
     true, 0.5, true, 0.5},
    {"zoom window start", kParamTypeReal, 0, 1,
     [](CParamViewerConfig& c) {
         // 0.25 x 2 - 0.5 = 0: the low edge of the window lands on the start of the travel.
         c.SetZoom(2);
         c.SetOffset(0.5);
     },
     true, 0.25, true, 0.0},
    {"zoom window end", kParamTypeReal, 0, 1,
     [](CParamViewerConfig& c) {
         // 0.75 x 2 - 0.5 = 1: the high edge lands on the end of the travel.
         c.SetZoom(2);
         c.SetOffset(0.5);
     },
     true, 0.75, true, 1.0},
    {"zoom outside unclipped", kParamTypeReal, 0, 1,
     [](CParamViewerConfig& c) {
         // 0 x 2 - 0.5 = -0.5. Without clipping, a value left of the window keeps its distance
         // from it.
         c.SetZoom(2);
         c.SetOffset(0.5);
     },
     true, 0.0, false, -0.5},
    {"zoom outside clipped", kParamTypeReal, 0, 1,
     [](CParamViewerConfig& c) {
         // The same -0.5 as in the row before, now held at the end of the travel.
         c.SetZoom(2);
         c.SetOffset(0.5);
     },
     true, 0.0, true, 0.0},
    {"zoom position to value", kParamTypeReal, 0, 1,
     [](CParamViewerConfig& c) {
         // The inverse of the formula: (1.0 + 0.5) / 2 = 0.75, so the full travel reaches just the
         // end of the window.
         c.SetZoom(2);
         c.SetOffset(0.5);
     },
     false, 1.0, false, 0.75},
    // Zoom 4 around offset 0.25: window start (4 - 1) x 0.25 = 0.75.
    {"zoom 4 offset stays", kParamTypeReal, 0, 1,
     [](CParamViewerConfig& c) {
         // The offset is set before the zoom here, the other way round from the zoom 2 rows; the
         // result must not depend on the order of the two calls. 0.25 x 4 - 0.75 = 0.25.
         c.SetOffset(0.25);
         c.SetZoom(4);
     },
     true, 0.25, true, 0.25},
    {"zoom 4 neighbour", kParamTypeReal, 0, 1,
     [](CParamViewerConfig& c) {
         // 0.05 away from the offset becomes 0.2 away at zoom 4: 0.25 + 0.2 = 0.45.
         c.SetOffset(0.25);
         c.SetZoom(4);
     },
     true, 0.3, true, 0.3 * 4 - 0.75},
    // Quantisation of a real parameter to 5 positions (steps of 0.25).
    {"steps value", kParamTypeReal, 0, 10, [](CParamViewerConfig& c) { c.SetPositionsCount(5); }, true, 6.0, true,
     0.5},
    {"steps position", kParamTypeReal, 0, 10, [](CParamViewerConfig& c) { c.SetPositionsCount(5); }, false, 0.3,
     false, 2.5},
    {"steps position half up", kParamTypeReal, 0, 10, [](CParamViewerConfig& c) { c.SetPositionsCount(5); }, false,
     0.375, false, 5.0},
    // One position: everything maps to the minimum.
    {"one position value", kParamTypeReal, 2, 10, [](CParamViewerConfig& c) { c.SetPositionsCount(0); }, true, 9.0,
     true, 0.0},
    {"one position position", kParamTypeReal, 2, 10, [](CParamViewerConfig& c) { c.SetPositionsCount(0); }, false,
     0.9, false, 2.0},
    // Response curves: Square (x^2, inverse sqrt) and Exp1 ((11^x - 1) / 10).
    {"square position", kParamTypeReal, 0, 10,
     [](CParamViewerConfig& c) { c.SetResponseCurve(Objects::kParamValueCurveSquare); }, false, 0.5, false, 2.5},
    {"square value", kParamTypeReal, 0, 10,
     [](CParamViewerConfig& c) { c.SetResponseCurve(Objects::kParamValueCurveSquare); }, true, 4.9, true, 0.7},
    {"square root position", kParamTypeReal, 0, 10,
     [](CParamViewerConfig& c) { c.SetResponseCurve(Objects::kParamValueCurveSquareRoot); }, false, 0.25, false,
     5.0},
    {"exp1 position", kParamTypeReal, 0, 10,
     [](CParamViewerConfig& c) { c.SetResponseCurve(Objects::kParamValueCurveExp1); }, false, 0.5, false,
     std::sqrt(11.0) - 1.0},
    {"exp1 value", kParamTypeReal, 0, 10,
     [](CParamViewerConfig& c) { c.SetResponseCurve(Objects::kParamValueCurveExp1); }, true, std::sqrt(11.0) - 1.0,
     true, 0.5},
    {"square reversed", kParamTypeReal, 0, 10,
     [](CParamViewerConfig& c) {
         // Reverse acts on the position before the curve does: 1 - 0.75 = 0.25, squared 0.0625,
         // times 10 gives 0.625. Squaring first would give 1 - 0.5625 = 0.4375, hence 4.375.
         c.SetResponseCurve(Objects::kParamValueCurveSquare);
         c.SetReverse(true);
     },
     false, 0.75, false, 0.625},
    {"unknown curve is linear", kParamTypeReal, 0, 10,
     [](CParamViewerConfig& c) { c.SetResponseCurve(static_cast<Objects::EParamValueCurve>(40)); }, false, 0.3,
     false, 3.0},
    // Logarithmic normalisation: 10..1000, the middle is 100.
    {"log value", kParamTypeReal, 10, 1000, [](CParamViewerConfig& c) { c.SetLogScale(true); }, true, 100.0, true,
     0.5},
    {"log position", kParamTypeReal, 10, 1000, [](CParamViewerConfig& c) { c.SetLogScale(true); }, false, 0.5, false,
     100.0},
    {"log minimum zero value", kParamTypeReal, 0, 1000, [](CParamViewerConfig& c) { c.SetLogScale(true); }, true,
     500.0, true, 0.0},
    {"log minimum zero position", kParamTypeReal, 0, 1000, [](CParamViewerConfig& c) { c.SetLogScale(true); }, false,
     0.7, false, 0.0},
    // Plain linear normalisation, bypassing the description's mapper.
    {"linear without curve", kParamTypeReal, 10, 20, [](CParamViewerConfig& c) { c.SetUseParameterCurve(false); },
     true, 12.5, true, 0.25},
    {"linear without curve back", kParamTypeReal, 10, 20, [](CParamViewerConfig& c) { c.SetUseParameterCurve(false); },
     false, 0.25, false, 12.5},
    {"flat range", kParamTypeReal, 5, 5, [](CParamViewerConfig& c) { c.SetUseParameterCurve(false); }, true, 5.0,
     true, 0.0},
    // Positions refinement: 11 positions zoomed 4 become 41, so 0.03 reaches
    // the first fine step 1/40 (position 0.1) instead of rounding to 0.
    {"refined step", kParamTypeReal, 0, 1,
     [](CParamViewerConfig& c) {
         // 0.03 x 40 = 1.2 rounds to step 1, which is 0.025; zoom 4 with the offset still at 0
         // shows it at 0.1.
         c.SetPositionsCount(11);
         c.EnablePositionsZoom(true);
         c.SetZoom(4);
     },
     true, 0.03, true, 0.1},
    {"unrefined step", kParamTypeReal, 0, 1,
     [](CParamViewerConfig& c) {
         // Without refinement the grid keeps its 10 intervals: 0.03 x 10 = 0.3 rounds to step 0.
         c.SetPositionsCount(11);
         c.SetZoom(4);
     },
     true, 0.03, true, 0.0},
    {"refined position", kParamTypeReal, 0, 1,
     [](CParamViewerConfig& c) {
         // 0.1 / 4 = 0.025 is exactly one fine step of 1/40 and survives. On the coarse grid 0.025
         // x 10 = 0.25 would round down to 0.
         c.SetPositionsCount(11);
         c.EnablePositionsZoom(true);
         c.SetZoom(4);
     },
     false, 0.1, false, 0.025},
};

// Holds no state: each test builds its own description and configuration, so rows cannot influence
// one another.
class MappingTable : public ::testing::TestWithParam<SMappingCase>
{
};

TEST_P(MappingTable, MapsAsWorkedOut)
{
    const SMappingCase& row = GetParam();
    // The minimum doubles as the default value, which keeps the default inside whatever range the
    // row gives. The description is declared before the configuration that refers to it and so
    // outlives it.
    CParamInfo info(row.type, row.minimum, row.maximum, row.minimum);
    CParamViewerConfig config(info);
    row.setup(config);
    const double result = row.toPosition ? config.ValueToPosition(row.input, row.clip) : config.PositionToValue(row.input);
    // The tolerance covers the rows that go through logarithms and roots, which need not be exact.
    // The name is printed because the generated test names carry just a row index.
    EXPECT_NEAR(result, row.expected, 1e-12) << row.name;
}

// A parameterised test gets its rows here; without this line the table would be run by nothing.
INSTANTIATE_TEST_SUITE_P(Rows, MappingTable, ::testing::ValuesIn(kMappingCases));

// The description's own mapper has the same effect as the logarithmic setting in the table, but it
// is bypassed once the parameter curve is switched off.
TEST(ParamViewerConfig, LogPositionMapperOfTheDescriptionIsUsedUnlessTurnedOff)
{
    CParamInfo info(kParamTypeReal, 10.0, 1000.0, 10.0);
    info.SetPositionMapper(new Objects::CLogPositionMapper(kParamTypeReal, 10.0, 1000.0), true);
    CParamViewerConfig config(info);
    // 100 is one decade above 10 in a range of two decades, hence the middle.
    EXPECT_NEAR(config.ValueToPosition(100.0, true), 0.5, 1e-12);
    EXPECT_NEAR(config.PositionToValue(0.5), 100.0, 1e-9);
    config.SetUseParameterCurve(false);
    // Now a straight proportion of the range: (100 - 10) / (1000 - 10), about 0.091 instead of
    // 0.5.
    EXPECT_NEAR(config.ValueToPosition(100.0, true), 90.0 / 990.0, 1e-12);
}

TEST(ParamViewerConfig, AnIntegerZeroIsAPlainZero)
{
    // A negative zero would print as "-0" in value texts and menus.
    struct SCase
    {
        double minimum;
        double maximum;
        double position;
    };
    // Each row reaches zero by another route: 0 + 0 x 4, -2 + 0.5 x 4 and -4 + 1 x 4.
    const SCase cases[] = {{0.0, 4.0, 0.0}, {-2.0, 2.0, 0.5}, {-4.0, 0.0, 1.0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.minimum);
        CParamInfo info(kParamTypeInteger, c.minimum, c.maximum, 0.0);
        CParamViewerConfig config(info);
        const double value = config.PositionToValue(c.position);
        EXPECT_EQ(value, 0.0);
        // The comparison above cannot tell the two zeros apart, since -0.0 == 0.0 holds; the sign
        // bit has to be looked at on its own.
        EXPECT_FALSE(std::signbit(value));
    }
}

TEST(ParamViewerConfig, MinMaxAndDefaultPositionsFollowReverse)
{
    CParamInfo info(kParamTypeReal, 0.0, 1.0, 0.2);
    CParamViewerConfig config(info);
    EXPECT_DOUBLE_EQ(config.GetDefaultPosition(true), 0.2);
    config.SetReverse(true);
    // The minimum and maximum positions are the ends of the travel and stay at 0 and 1 under
    // reverse. The default is a mapped value and moves from 0.2 to 1 - 0.2 = 0.8.
    EXPECT_DOUBLE_EQ(config.GetMinPosition(true), 0.0);
    EXPECT_DOUBLE_EQ(config.GetMaxPosition(true), 1.0);
    EXPECT_DOUBLE_EQ(config.GetDefaultPosition(true), 0.8);
}

// A NaN value has no place: clipped it lies at the low end of the travel
// whatever the reverse flag, zoom or steps; unclipped it stays NaN.
TEST(ParamViewerConfig, ANaNValueLiesAtTheLowEndWhenClipped)
{
    struct SCase
    {
        const char* name;
        bool reverse;
        double zoom;
        int positions;
    };
    const SCase cases[] = {{"plain", false, 1.0, -1}, {"reversed", true, 1.0, -1}, {"zoomed", false, 4.0, -1},
                           {"stepped", false, 1.0, 5}};
    const double nan = std::nan("");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CParamInfo info(kParamTypeReal, 0.0, 1.0, 0.2);
        CParamViewerConfig config(info);
        config.SetReverse(c.reverse);
        config.SetZoom(c.zoom);
        config.SetPositionsCount(c.positions);
        // The reversed row is the telling one: turning NaN into the minimum value first and
        // mapping that would give 1.0 under reverse.
        EXPECT_EQ(config.ValueToPosition(nan, true), 0.0);
        // NaN compares unequal even to itself, so an equality check could not express this.
        EXPECT_TRUE(std::isnan(config.ValueToPosition(nan, false)));
    }
}

// --- positions counts -------------------------------------------------------

struct SCountCase
{
    const char* name;
    EParamType type;
    // The minimum is fixed at 0 by the test, so an integer row has maximum + 1 natural positions.
    double maximum;
    // -1 asks for a continuous parameter, one without steps.
    int requested;
    int stored;
};

// Integers and two-state types take their own count as the upper limit and fall back to it when
// asked for a continuous mapping: an integer 0..10 allows 1 to 11. A real parameter accepts any
// count, with 0 raised to 1 and values below -1 stored as -1.
const SCountCase kCountCases[] = {
    {"boolean above type count", kParamTypeBoolean, 1, 5, 2},
    {"trigger continuous refused", kParamTypeTrigger, 1, -1, 2},
    {"integer continuous refused", kParamTypeInteger, 10, -1, 11},
    {"integer above type count", kParamTypeInteger, 10, 40, 11},
    {"integer coarser", kParamTypeInteger, 10, 6, 6},
    {"integer zero", kParamTypeInteger, 10, 0, 1},
    {"real zero", kParamTypeReal, 10, 0, 1},
    {"real below -1", kParamTypeReal, 10, -7, -1},
    {"real any count", kParamTypeReal, 10, 1000, 1000},
    // A range too wide for a count saturates instead of overflowing.
    {"integer huge range", kParamTypeInteger, 1e12, -1, INT_MAX},
};

class PositionsCountTable : public ::testing::TestWithParam<SCountCase>
{
};

TEST_P(PositionsCountTable, StoresWhatTheTypeAllows)
{
    const SCountCase& row = GetParam();
    CParamInfo info(row.type, 0.0, row.maximum, 0.0);
    CParamViewerConfig config(info);
    // The count is fitted to the type when it is stored, so the getter need not return what was
    // asked for.
    config.SetPositionsCount(row.requested);
    EXPECT_EQ(config.GetPositionsCount(), row.stored) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, PositionsCountTable, ::testing::ValuesIn(kCountCases));

// For an integer the count belongs to the description, and a coarser one set by hand lasts until
// the next description change. For a real parameter the hand-set count is the only one there is,
// so it has to survive.
TEST(ParamViewerConfig, DescriptionChangeRestoresTheTypeCountExceptOnRealParameters)
{
    CParamInfo integer(kParamTypeInteger, 0.0, 10.0, 0.0);
    CParamViewerConfig integerConfig(integer);
    EXPECT_EQ(integerConfig.GetPositionsCount(), 11);
    integerConfig.SetPositionsCount(5);
    EXPECT_EQ(integerConfig.GetPositionsCount(), 5);
    // A change of name has nothing to do with the range, yet it is a description change and brings
    // the 11 back.
    integer.SetName("steps");
    EXPECT_EQ(integerConfig.GetPositionsCount(), 11);
    integer.SetMax(20.0);
    EXPECT_EQ(integerConfig.GetPositionsCount(), 21);
    integerConfig.SetPositionsCount(5);
    // Gives the same result as a description change, without one: the count for 0..20, not the 11
    // the configuration started with.
    integerConfig.ResetPositionsCount();
    EXPECT_EQ(integerConfig.GetPositionsCount(), 21);

    CParamInfo real(kParamTypeReal, 0.0, 10.0, 0.0);
    CParamViewerConfig realConfig(real);
    EXPECT_EQ(realConfig.GetPositionsCount(), -1);
    realConfig.SetPositionsCount(5);
    real.SetName("steps");
    real.SetMax(20.0);
    // Neither the new name nor the new range touches the 5 set by hand.
    EXPECT_EQ(realConfig.GetPositionsCount(), 5);
    // The cached range follows the description.
    EXPECT_DOUBLE_EQ(realConfig.PositionToValue(0.5), 10.0);
}

TEST(ParamViewerConfig, RefinementCountsWorkedOut)
{
    struct SRow
    {
        bool enabled;
        double zoom;
        // With 1 the refinement factor is the whole part of the zoom; with a larger base it is the
        // highest power of that base not above the zoom.
        int base;
        // Upper limit for the refinement factor; -1 stands for no limit.
        int cap;
        // Positions over the whole range: (count - 1) x factor + 1.
        int zoomed;
        // Positions inside the window: (count - 1) x factor / zoom + 1. This need not be whole, as
        // at zoom 4.7, so it is a double.
        double visible;
    };
    // The rows with base 2 and 3 separate a power just below the zoom (4 for a zoom of 5) from one
    // that equals it (9 for a zoom of 9), which must count in full.
    const SRow rows[] = {
        {true, 4.0, 1, -1, 41, 11.0},       // f = floor(4) = 4
        {true, 3.0, 1, -1, 31, 11.0},       // f = 3; 10 x 3 / 3 + 1
        {true, 4.7, 1, -1, 41, 1.0 + 40.0 / 4.7},
        {true, 5.0, 2, -1, 41, 9.0},        // f = 2^floor(log2 5) = 4; 10 x 4 / 5 + 1
        {true, 9.0, 3, -1, 91, 11.0},       // f = 3^2 = 9
        {true, 5.0, 2, 2, 21, 5.0},         // capped at 2; 10 x 2 / 5 + 1
        {false, 4.0, 1, -1, 11, 3.5},       // no refinement: 10 / 4 + 1
        {true, 1.0, 1, -1, 11, 11.0},
    };
    for (const SRow& row : rows)
    {
        CParamInfo info(kParamTypeReal, 0.0, 1.0, 0.0);
        CParamViewerConfig config(info);
        // 11 positions make 10 intervals; refinement multiplies the intervals, not the positions.
        config.SetPositionsCount(11);
        config.EnablePositionsZoom(row.enabled);
        config.SetPositionsZoomBaseFactor(row.base);
        config.SetMaxPositionsZoom(row.cap);
        config.SetZoom(row.zoom);
        EXPECT_EQ(config.GetZoomedPositionsCount(), row.zoomed) << row.zoom << " base " << row.base;
        EXPECT_NEAR(config.GetVisiblePositionsCount(), row.visible, 1e-12) << row.zoom << " base " << row.base;
    }

    CParamInfo info(kParamTypeReal, 0.0, 1.0, 0.0);
    CParamViewerConfig continuous(info);
    // A continuous mapping has no steps to refine, so both counts remain at the -1 marker even
    // with refinement on and a zoom of 4.
    continuous.EnablePositionsZoom(true);
    continuous.SetZoom(4.0);
    EXPECT_EQ(continuous.GetZoomedPositionsCount(), -1);
    EXPECT_EQ(continuous.GetVisiblePositionsCount(), -1.0);
}

// --- events -----------------------------------------------------------------

class ConfigEvents : public ::testing::Test
{
protected:
    // Five events go into one log, which makes their relative order visible. The zoom entry reads
    // the configuration while the event fires, so it shows whether the new zoom is already stored
    // by then.
    ConfigEvents()
    {
        log.Watch(config.GetConfigChangedEvent(), "config");
        log.Watch(config.GetZoomChangedEvent(), "zoom", [this] { return std::to_string(config.GetZoom()); });
        log.Watch(config.GetOffsetChangedEvent(), "offset");
        log.Watch(config.GetReverseChangedEvent(), "reverse");
        log.Watch(config.GetParamInfoChangedEvent(), "info");
    }

    CParamInfo info{kParamTypeReal, 0.0, 10.0, 0.0};
    CParamInfo other{kParamTypeInteger, 0.0, 4.0, 0.0};
    // Built from info, which must therefore be declared above it. Members are destroyed in
    // reverse, so both descriptions outlive the configuration.
    CParamViewerConfig config{info};
    CEventLog log;
};

TEST_F(ConfigEvents, SettersFireOnChangeOnlyAndInOrder)
{
    config.SetReverse(true);
    config.SetReverse(true);
    // Two identical calls leave one pair of entries. The specific event comes before the general
    // one.
    EXPECT_EQ(log.Entries(), (Log{"reverse", "config"}));
    log.Clear();

    // Only a change of the stored zoom fires: 0.5 on a zoom of 1 stores 1
    // and fires nothing; from 2 it stores 1 and fires once.
    config.SetZoom(0.5);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(config.GetZoom(), 1.0);
    config.SetZoom(1.0);
    EXPECT_TRUE(log.Entries().empty());
    config.SetZoom(2.0);
    log.Clear();
    config.SetZoom(0.5);
    EXPECT_EQ(log.Entries(), (Log{"zoom:1.000000", "config"}));
    EXPECT_EQ(config.GetZoom(), 1.0);
    log.Clear();

    config.SetOffset(0.5);
    config.SetOffset(0.5);
    EXPECT_EQ(log.Entries(), (Log{"offset", "config"}));
    log.Clear();

    // These six calls repeat the values already in force, so the check that nothing fires also
    // pins down the defaults.
    config.SetLogScale(false);
    config.SetUseParameterCurve(true);
    config.EnablePositionsZoom(false);
    config.SetPositionsZoomBaseFactor(1);
    config.SetMaxPositionsZoom(-1);
    config.SetPositionsCount(-1);
    EXPECT_TRUE(log.Entries().empty());

    config.SetLogScale(true);
    config.SetUseParameterCurve(false);
    config.EnablePositionsZoom(true);
    config.SetPositionsZoomBaseFactor(2);
    config.SetMaxPositionsZoom(8);
    config.SetPositionsCount(5);
    // Six setters, six entries: these settings are announced through the general event alone.
    EXPECT_EQ(log.Entries(), Log(6, "config"));
    log.Clear();

    // The response curve fires every time, changed or not.
    config.SetResponseCurve(Objects::kParamValueCurveLinear);
    config.SetResponseFunctions(nullptr, nullptr);
    EXPECT_EQ(log.Entries(), (Log{"config", "config"}));
    // Null functions stand for the identity rather than being evaluated.
    // (Still reversed, over 5 positions.)
    config.SetLogScale(false);
    // Reverse turns 0.25 into 0.75, already one of the 5 positions, and 0.75 x 10 = 7.5. The
    // offset of 0.5 left from above has no effect at zoom 1, where (1 - 1) x 0.5 = 0.
    EXPECT_DOUBLE_EQ(config.PositionToValue(0.25), 7.5);
    EXPECT_DOUBLE_EQ(config.ValueToPosition(2.5, true), 0.75);
}

TEST_F(ConfigEvents, SetParamInfoMovesTheObservationToTheNewDescription)
{
    config.SetParamInfo(other);
    // The general event fires first, and listeners of either already find the new description in
    // place.
    EXPECT_EQ(log.Entries(), (Log{"config", "info"}));
    EXPECT_EQ(&config.GetParamInfo(), &other);
    EXPECT_EQ(config.GetPositionsCount(), 5);
    log.Clear();

    // The old description is still alive but must no longer reach the configuration.
    info.SetMax(50.0);
    EXPECT_TRUE(log.Entries().empty());
    other.SetMax(8.0);
    // A change inside the same description is a configuration change; the info event is kept for
    // an exchange of descriptions. The integer range 0..8 then gives 9 positions.
    EXPECT_EQ(log.Entries(), (Log{"config"}));
    EXPECT_EQ(config.GetPositionsCount(), 9);
}

// --- viewer -----------------------------------------------------------------

class ViewerFixture : public ::testing::Test
{
protected:
    // The parameter gets its range and value before the viewer exists, so the viewer starts at 2.5
    // / 10 = 0.25 and the log starts empty.
    ViewerFixture()
    {
        param.GetInfo().SetMax(10.0);
        param.SetValue(2.5);
        viewer.reset(new CParamViewer(param));
        log.Watch(viewer->GetPositionChangedEvent(), "position",
                  [this] { return std::to_string(viewer->GetPosition()); });
    }
    // Lets go of the events while the viewer still exists. In the tear-down test the log has been
    // disconnected already, so this call must also work a second time.
    ~ViewerFixture() override { log.DisconnectAll(); }

    Objects::CCaptureParam param;
    // Declared after the parameter, so the viewer is destroyed first and can still unsubscribe
    // from it.
    std::unique_ptr<CParamViewer> viewer;
    CEventLog log;
};

TEST_F(ViewerFixture, PositionFollowsValueAndMapping)
{
    EXPECT_DOUBLE_EQ(viewer->GetPosition(), 0.25);
    EXPECT_EQ(viewer->GetParam(), &param);

    param.SetValue(5.0);
    EXPECT_EQ(log.Entries(), (Log{"position:0.500000"}));
    log.Clear();

    // A mapping change that leaves the position where it was fires nothing
    // (the centre reversed is the centre); one that moves it fires once.
    viewer->SetReverse(true);
    EXPECT_TRUE(log.Entries().empty());
    // 2 / 10 = 0.2, shown reversed at 0.8. Switching reverse off then moves the position although
    // the value stays.
    param.SetValue(2.0);
    EXPECT_EQ(log.Entries(), (Log{"position:0.800000"}));
    log.Clear();
    viewer->SetReverse(false);
    EXPECT_EQ(log.Entries(), (Log{"position:0.200000"}));
    log.Clear();

    // The description's range drives the position too.
    param.GetInfo().SetMax(20.0);
    // The value is still 2, now out of 20.
    EXPECT_EQ(log.Entries(), (Log{"position:0.100000"}));
}

TEST_F(ViewerFixture, ValueChangeToTheSamePositionFiresNothing)
{
    viewer->SetPositionsCount(5); // steps of 2.5
    log.Clear();
    // 2.6 is 1.04 steps and 3.0 is 1.2 steps; both round to step 1, where the viewer already
    // stands. 4.0 is 1.6 steps and rounds to step 2.
    param.SetValue(2.6);
    param.SetValue(3.0);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_DOUBLE_EQ(viewer->GetPosition(), 0.25);
    param.SetValue(4.0);
    EXPECT_EQ(log.Entries(), (Log{"position:0.500000"}));
}

// The viewer has two separate capture states: its own, and a copy that follows the parameter. A
// gesture started on the parameter may appear in the copy alone, which is why the viewer's own
// begin event is watched too and must stay out of the log.
TEST_F(ViewerFixture, ParameterGestureIsMirroredNotOwned)
{
    log.Watch(viewer->GetParamCapture().GetBeginCaptureEvent(), "mirror begin");
    log.Watch(viewer->GetParamCapture().GetEndCaptureEvent(), "mirror end");
    log.Watch(viewer->GetBeginCaptureEvent(), "own begin");

    param.BeginCapture();
    EXPECT_TRUE(viewer->GetParamCapture().IsCaptured());
    EXPECT_FALSE(viewer->IsCaptured());
    param.EndCapture();
    EXPECT_FALSE(viewer->GetParamCapture().IsCaptured());
    EXPECT_EQ(log.Entries(), (Log{"mirror begin", "mirror end"}));
}

TEST_F(ViewerFixture, ConnectMovesEverySubscription)
{
    Objects::CCaptureParam other;
    other.GetInfo().SetType(kParamTypeInteger);
    other.GetInfo().SetMax(4.0);
    other.SetValue(1.0);

    viewer->Connect(other);
    EXPECT_EQ(viewer->GetParam(), &other);
    EXPECT_EQ(&viewer->GetParamInfo(), &other.GetInfo());
    // The type's count comes along with the new description: integers 0..4 make 5 positions.
    EXPECT_EQ(viewer->GetPositionsCount(), 5);
    EXPECT_DOUBLE_EQ(viewer->GetPosition(), 0.25);
    // Asked of the old parameter's events directly, since a subscription left behind could go
    // unnoticed as long as it did not move the position.
    EXPECT_FALSE(HasListeners(param.GetValueChangedEvent()));
    EXPECT_FALSE(HasListeners(param.GetBeginCaptureEvent()));
    EXPECT_FALSE(HasListeners(param.GetEndCaptureEvent()));
    log.Clear();

    param.SetValue(9.0);
    param.BeginCapture();
    param.GetInfo().SetMax(30.0);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_FALSE(viewer->GetParamCapture().IsCaptured());
    // Closes the gesture opened above, which was needed just to show that the viewer ignores it.
    param.EndCapture();

    other.SetValue(3.0);
    EXPECT_EQ(log.Entries(), (Log{"position:0.750000"}));
    // The local parameter dies at the end of this test, before the fixture's viewer does, so the
    // viewer has to be moved off it first.
    viewer->Connect(param);
}

TEST_F(ViewerFixture, TearDownLeavesTheParameterWithoutListeners)
{
    // The log is subscribed to the viewer's event and must let go before the viewer is destroyed.
    log.DisconnectAll();
    viewer.reset();
    EXPECT_FALSE(HasListeners(param.GetValueChangedEvent()));
    EXPECT_FALSE(HasListeners(param.GetBeginCaptureEvent()));
    EXPECT_FALSE(HasListeners(param.GetEndCaptureEvent()));
    // Nothing dangling is reached (the sanitizer build checks it).
    param.SetValue(7.0);
    param.GetInfo().SetMax(3.0);
    param.BeginCapture();
    param.EndCapture();
}

TEST(ParamViewer, DetachedViewerOutlivesItsParameter)
{
    // On the heap, so that it can be destroyed while the viewer lives on.
    auto param = std::make_unique<Objects::CCaptureParam>();
    param->GetInfo().SetMax(10.0);
    param->SetValue(5.0);
    CParamViewer viewer(*param);
    // Detaching has to come before the parameter is destroyed, because the viewer unsubscribes
    // from it here.
    viewer.Connect(nullptr);
    EXPECT_EQ(viewer.GetParam(), nullptr);
    EXPECT_FALSE(HasListeners(param->GetValueChangedEvent()));
    param.reset();

    // Still answers, over a fixed description it does not observe.
    EXPECT_DOUBLE_EQ(viewer.GetPosition(), 0.5);
    // On the former range 0..10 this would be 3.0, so the old description is no longer consulted.
    EXPECT_EQ(viewer.PositionToValue(0.3), 0.0);
    // The position is kept and not worked out anew: with an offset of 0 a zoom of 2 would
    // otherwise carry 0.5 to 1.0.
    viewer.SetZoom(2.0);
    EXPECT_DOUBLE_EQ(viewer.GetPosition(), 0.5);
}

} // namespace
} // namespace Controls
} // namespace DataModel
} // namespace Tavrel
