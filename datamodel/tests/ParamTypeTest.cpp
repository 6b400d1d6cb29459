#include "datamodel/objects/ParamType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Tavrel::DataModel::Objects;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct SSnapCase
{
    double value;
    double minimum;
    double maximum;
    uint32_t type;
    double expected;
};

TEST(ParamTypeTest, SnapValueToTypeTable)
{
    const SSnapCase cases[] = {
        // boolean and trigger: above the half goes to the maximum
        {0.5, 0, 1, kParamTypeBoolean, 0},
        {0.5000001, 0, 1, kParamTypeBoolean, 1},
        {0.0, 0, 1, kParamTypeBoolean, 0},
        {7.0, 0, 1, kParamTypeBoolean, 1},
        {-3.0, 0, 1, kParamTypeBoolean, 0},
        {0.0, -1, 1, kParamTypeBoolean, -1},
        {0.01, -1, 1, kParamTypeBoolean, 1},
        {0.5, 0, 1, kParamTypeTrigger, 0},
        {0.51, 0, 1, kParamTypeTrigger, 1},
        {15.0, 10, 20, kParamTypeTrigger, 10},
        {15.5, 10, 20, kParamTypeTrigger, 20},
        // a reversed range: value - minimum is compared with half the
        // (negative) span, so the lower values snap to the minimum
        {0.2, 1, 0, kParamTypeBoolean, 1},
        {0.7, 1, 0, kParamTypeBoolean, 0},
        // integer: halves away from zero, never clamped
        {2.5, 0, 10, kParamTypeInteger, 3},
        {-2.5, -10, 10, kParamTypeInteger, -3},
        {2.4999, 0, 10, kParamTypeInteger, 2},
        {-2.4999, -10, 10, kParamTypeInteger, -2},
        {11.4, 0, 10, kParamTypeInteger, 11},
        {-0.4, 0, 10, kParamTypeInteger, 0},
        {1e300, 0, 10, kParamTypeInteger, 1e300},
        {-1e300, 0, 10, kParamTypeInteger, -1e300},
        // whole numbers stay themselves, also where x + 0.5 is not exact
        {4503599627370497.0, 0, 10, kParamTypeInteger, 4503599627370497.0},
        {0.49999999999999994, 0, 10, kParamTypeInteger, 0},
        {-0.49999999999999994, -10, 10, kParamTypeInteger, 0},
        // real and unknown types: unchanged
        {2.345, 0, 10, kParamTypeReal, 2.345},
        {-12.5, 0, 10, kParamTypeReal, -12.5},
        {2.345, 0, 10, 4, 2.345},
        {0.75, 0, 1, 0xFFFFFFFFu, 0.75},
    };
    for (const SSnapCase& c : cases)
    {
        EXPECT_EQ(SnapValueToType(c.value, c.minimum, c.maximum, static_cast<EParamType>(c.type)), c.expected)
            << "value " << c.value << " range " << c.minimum << ".." << c.maximum << " type " << c.type;
    }
}

TEST(ParamTypeTest, SnapGuardsNotANumberAndInfinity)
{
    // Boolean types fall to the minimum for a NaN value (the comparison fails).
    EXPECT_EQ(SnapValueToType(kNaN, 0, 1, kParamTypeBoolean), 0);
    EXPECT_EQ(SnapValueToType(kInf, 0, 1, kParamTypeTrigger), 1);
    EXPECT_EQ(SnapValueToType(-kInf, 0, 1, kParamTypeBoolean), 0);
    // Integer and real types pass NaN and infinities through.
    EXPECT_TRUE(std::isnan(SnapValueToType(kNaN, 0, 10, kParamTypeInteger)));
    EXPECT_EQ(SnapValueToType(kInf, 0, 10, kParamTypeInteger), kInf);
    EXPECT_EQ(SnapValueToType(-kInf, 0, 10, kParamTypeInteger), -kInf);
    EXPECT_TRUE(std::isnan(SnapValueToType(kNaN, 0, 10, kParamTypeReal)));
    // A NaN bound gives a defined answer for boolean types.
    EXPECT_TRUE(std::isnan(SnapValueToType(0.7, kNaN, 1, kParamTypeBoolean)));
    EXPECT_EQ(SnapValueToType(0.7, 0, kNaN, kParamTypeBoolean), 0);
}

struct SRoundCase
{
    double x;
    int32_t digits;
    double expected;
};

TEST(ParamTypeTest, RoundToSignificantDigitsTable)
{
    const SRoundCase cases[] = {
        {1234.5, 2, 1200},
        {1250.0, 2, 1300},
        {0.123, 2, 0.12},
        {0.0123, 2, 0.01}, // one digit fewer below 0.1 (truncation, not floor)
        {0.00123, 2, 0.001},
        {0.01, 2, 0.01}, // a power of ten keeps its digits
        {9.96, 2, 10},
        {-1234.5, 3, -1230},
        {-2.5, 0, -3},
        {2.5, -1, 3},
        {2.4, 0, 2},
        {-2.4, -5, -2},
        {0.0, 3, 0},
        {-0.0, 3, 0},
        {123456.0, 1, 100000},
        {3.14159, 3, 3.14},
        {1e300, 2, 1e300},
        {1.23456e300, 3, 1.23e300},
        {0.1, 20, 0.1},                                         // more digits than a double holds
        {0.3, std::numeric_limits<int32_t>::max(), 0.3},        // huge digit count
        {12.7, std::numeric_limits<int32_t>::min(), 13},        // no digits
    };
    for (const SRoundCase& c : cases)
    {
        EXPECT_DOUBLE_EQ(RoundToSignificantDigits(c.x, c.digits), c.expected) << c.x << " to " << c.digits;
    }
}

TEST(ParamTypeTest, RoundToSignificantDigitsGuardsExtremes)
{
    EXPECT_TRUE(std::isnan(RoundToSignificantDigits(kNaN, 2)));
    EXPECT_TRUE(std::isnan(RoundToSignificantDigits(kNaN, -1)));
    EXPECT_EQ(RoundToSignificantDigits(kInf, 2), kInf);
    EXPECT_EQ(RoundToSignificantDigits(-kInf, 2), -kInf);
    EXPECT_EQ(RoundToSignificantDigits(kInf, 0), kInf);

    // Subnormal and tiny values round to finite numbers of their own size.
    const double tiny = std::numeric_limits<double>::denorm_min() * 123456789.0;
    const double rounded = RoundToSignificantDigits(tiny, 2);
    EXPECT_TRUE(std::isfinite(rounded));
    EXPECT_NEAR(rounded / tiny, 1.0, 0.05);
    const double smallest = std::numeric_limits<double>::denorm_min();
    EXPECT_EQ(RoundToSignificantDigits(smallest, 3), smallest);
    EXPECT_DOUBLE_EQ(RoundToSignificantDigits(1.2345e-300, 2), 1e-300); // one digit fewer below 0.1
    EXPECT_DOUBLE_EQ(RoundToSignificantDigits(1.2345e-300, 3), 1.2e-300);
}

} // namespace
