/*
 * Exercises the mappers that translate between a parameter's value and its position, normally 0 to
 * 1, in linear, logarithmic and function-based form. A table of worked cases covers rounding,
 * reversed, empty and zero-based ranges, and a second test computes its expected positions without
 * the mapper and sends them back through it. The remaining tests change bounds after construction,
 * feed in ranges that have no logarithm, and destroy or alter a source to show that its copies
 * hold their own state. MakeMapper builds the mappers for the first two groups; the others
 * construct them directly because they need setters or accessors of the concrete class.
 */
#include "datamodel/objects/PositionMapper.h"

#include "math/FunctionsLibrary.h"
#include "math/UnaryFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Tavrel::DataModel::Objects;
using Tavrel::Math::FunctionsLibrary;
using Tavrel::Math::IFunction;
using Tavrel::Math::TFunction;

namespace {

// Used as a bound, to show that a setter accepts an undefined range and the mapper still gives a
// defined position.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// GetInstance hands out a shared object, so it is cloned: the function mapper takes over the
// pointers it is given and releases them with itself, which must not happen to the shared
// instance.
IFunction* NewSquare() { return TFunction<&FunctionsLibrary::Square>::GetInstance()->Clone(); }
IFunction* NewSquareRoot() { return TFunction<&FunctionsLibrary::SquareRoot>::GetInstance()->Clone(); }

enum EKind
{
    kLinear,
    kLog,
    kSquareFunction // value function Square, position function SquareRoot
};

// Both function-pair arguments are created inside the call, so each mapper made here has functions
// of its own.
std::unique_ptr<IParamPositionMapper> MakeMapper(EKind kind, EParamType type, double minimum, double maximum)
{
    switch (kind)
    {
    case kLinear:
        return std::make_unique<CLinearPositionMapper>(type, minimum, maximum);
    case kLog:
        return std::make_unique<CLogPositionMapper>(type, minimum, maximum);
    case kSquareFunction:
        break;
    }
    // The position function comes before the value function. Swapping them would still compile, as
    // both are IFunction pointers, but value 250 in 0..1000 would then map to 0.5 instead of
    // 0.0625.
    return std::make_unique<CFunctionPositionMapper>(type, minimum, maximum, NewSquareRoot(), NewSquare());
}

struct SMapCase
{
    EKind kind;
    EParamType type;
    double minimum;
    double maximum;
    bool valueToPosition; // else position to value
    double input;
    double expected;
};

// About 632.46, the logarithmic middle of 20..20000: it is as many times larger than 20 as 20000
// is larger than it, hence position 0.5.
const double kGeometricMean = std::sqrt(20.0 * 20000.0);

TEST(PositionMapperTest, MapsTable)
{
    // Some rows traced. Integer 0..10 at 0.25 gives 2.5, and the half goes up to 3, while a
    // boolean at exactly 0.5 stays 0. Rounding does not clamp: integer position 1.5 gives 15.
    // Logarithmic 200 in 20..20000 is ln(10) / ln(1000) = 1/3, and integer 9.6 in 1..100 first
    // snaps to 10, then gives ln(10) / ln(100) = 0.5. With a zero minimum just the two ends
    // remain: below the maximum the answer is 0. The integer function pair at 0.5 gives sqrt(0.5)
    // * 1000 = 707.1, hence 707.
    const SMapCase cases[] = {
        // linear, real: no clamping either way
        {kLinear, kParamTypeReal, 0, 10, true, 2.5, 0.25},
        {kLinear, kParamTypeReal, 0, 10, false, 0.25, 2.5},
        {kLinear, kParamTypeReal, 0, 10, true, 12, 1.2},
        {kLinear, kParamTypeReal, 0, 10, false, -0.1, -1},
        {kLinear, kParamTypeReal, -20, 20, true, 0, 0.5},
        {kLinear, kParamTypeReal, 10, 0, true, 2.5, 0.75}, // reversed range
        // linear, integer: values snap before mapping, results after
        {kLinear, kParamTypeInteger, 0, 10, true, 2.4, 0.2},
        {kLinear, kParamTypeInteger, 0, 10, false, 0.26, 3},
        {kLinear, kParamTypeInteger, 0, 10, false, 0.25, 3},
        {kLinear, kParamTypeInteger, 0, 10, false, 1.5, 15},
        // linear, boolean and trigger
        {kLinear, kParamTypeBoolean, 0, 1, false, 0.5, 0},
        {kLinear, kParamTypeBoolean, 0, 1, false, 0.51, 1},
        {kLinear, kParamTypeBoolean, 0, 1, true, 0.7, 1},
        {kLinear, kParamTypeTrigger, 0, 1, false, 3.0, 1},
        {kLinear, kParamTypeTrigger, 0, 1, false, -3.0, 0},
        // linear, empty range: factor 1
        {kLinear, kParamTypeReal, 5, 5, true, 5, 0},
        {kLinear, kParamTypeReal, 5, 5, true, 6, 1},
        {kLinear, kParamTypeReal, 5, 5, false, 0, 5},
        {kLinear, kParamTypeReal, 5, 5, false, 0.7, 5},
        {kLinear, kParamTypeReal, 5, 5, false, 3, 5},
        // logarithmic
        {kLog, kParamTypeReal, 20, 20000, true, kGeometricMean, 0.5},
        {kLog, kParamTypeReal, 20, 20000, false, 0.5, kGeometricMean},
        {kLog, kParamTypeReal, 20, 20000, false, 0, 20},
        {kLog, kParamTypeReal, 20, 20000, false, 1, 20000},
        {kLog, kParamTypeReal, 20, 20000, true, 200, 1.0 / 3.0},
        {kLog, kParamTypeReal, 20, 20000, true, 200000, 4.0 / 3.0},
        {kLog, kParamTypeInteger, 1, 100, false, 0.5, 10},
        {kLog, kParamTypeInteger, 1, 100, true, 9.6, 0.5},
        // logarithmic with a zero minimum
        {kLog, kParamTypeReal, 0, 10, true, 10, 1},
        {kLog, kParamTypeReal, 0, 10, true, 5, 0},
        {kLog, kParamTypeReal, 0, 10, false, 1, 10},
        {kLog, kParamTypeReal, 0, 10, false, 0.99, 0},
        {kLog, kParamTypeReal, 0, 10, false, 0, 0},
        // function pair
        {kSquareFunction, kParamTypeReal, 0, 1000, true, 250, 0.0625},
        {kSquareFunction, kParamTypeReal, 0, 1000, false, 0.0625, 250},
        {kSquareFunction, kParamTypeReal, 0, 1000, false, 0.25, 500},
        {kSquareFunction, kParamTypeReal, 0, 1000, true, 1000, 1},
        {kSquareFunction, kParamTypeInteger, 0, 1000, false, 0.5, 707},
    };
    for (const SMapCase& c : cases)
    {
        // A new mapper for each row, so no state carries over from one case to the next.
        const auto mapper = MakeMapper(c.kind, c.type, c.minimum, c.maximum);
        const double result = c.valueToPosition ? mapper->ValueToPosition(c.input) : mapper->PositionToValue(c.input);
        // The tolerance is relative for large results and absolute for small ones: 2e-5 when 20000
        // is expected, 1e-9 when the expected result is 1 or less.
        EXPECT_NEAR(result, c.expected, 1e-9 * std::max(1.0, std::fabs(c.expected)))
            << "kind " << c.kind << " type " << c.type << " range " << c.minimum << ".." << c.maximum
            << (c.valueToPosition ? " value " : " position ") << c.input;
    }
}

TEST(PositionMapperTest, PositionsOfRealMappersReturnToTheirValues)
{
    const EKind kinds[] = {kLinear, kLog, kSquareFunction};
    // The last range runs downwards. Bounds are non-zero and share a sign because the logarithmic
    // mapper divides one by the other; zero minimums are covered by the table above.
    const double ranges[][2] = {{0.01, 1}, {20, 20000}, {1, 1e6}, {0.5, 0.25}};
    for (EKind kind : kinds)
    {
        for (const auto& range : ranges)
        {
            const auto mapper = MakeMapper(kind, kParamTypeReal, range[0], range[1]);
            for (int i = 0; i <= 10; ++i)
            {
                // Spread the values over the range in the mapper's own terms,
                // computed here without the mapper.
                const double t = i / 10.0;
                // Evenly spaced values, right for the linear mapper, where the position is t
                // itself. The other two kinds adjust either the value or the position below.
                double value = range[0] + (range[1] - range[0]) * t;
                double position = t;
                if (kind == kLog)
                {
                    // Equal steps of t multiply the value by equal factors: for 20..20000 and t =
                    // 0.5 this is 20 * sqrt(1000), about 632.46, and the position stays t.
                    value = range[0] * std::pow(range[1] / range[0], t);
                }
                else if (kind == kSquareFunction)
                {
                    // Here the value stays evenly spaced and the position bends: t = 0.5 is
                    // halfway through the range, and Square turns that into 0.25.
                    position = t * t;
                }
                // Scaled by the larger bound, so 1..1e6 allows an error of 1e-3 and 0.01..1 allows
                // 1e-9.
                const double tolerance = 1e-9 * std::max(std::fabs(range[0]), std::fabs(range[1]));
                EXPECT_NEAR(mapper->ValueToPosition(value), position, 1e-9) << kind << " " << value;
                // The mapper's own position is fed back, not the computed one, so this checks that
                // its two directions undo each other.
                EXPECT_NEAR(mapper->PositionToValue(mapper->ValueToPosition(value)), value, tolerance)
                    << kind << " " << value;
            }
        }
    }
}

TEST(PositionMapperTest, SettersRecomputeTheFactor)
{
    CLinearPositionMapper linear(kParamTypeReal, 0, 10);
    // 5 / 20 = 0.25; a factor left over from the old maximum of 10 would give 0.5.
    linear.SetMax(20);
    EXPECT_DOUBLE_EQ(linear.ValueToPosition(5), 0.25);
    // The range is now 10..20, so 15 maps to 5 / 10 = 0.5. With the factor of 0..20 it would be
    // 0.25.
    linear.SetMin(10);
    EXPECT_DOUBLE_EQ(linear.ValueToPosition(15), 0.5);
    EXPECT_EQ(linear.GetMin(), 10);
    EXPECT_EQ(linear.GetMax(), 20);
    // 10 + 0.33 * 10 = 13.3, which the integer type rounds to 13. The type can change after
    // construction just as the bounds can.
    linear.SetType(kParamTypeInteger);
    EXPECT_DOUBLE_EQ(linear.PositionToValue(0.33), 13);
    linear.SetMax(10); // empty range: factor 1
    EXPECT_DOUBLE_EQ(linear.ValueToPosition(11), 1);
    linear.SetMax(kNaN); // undefined range: factor 1, no division by NaN
    EXPECT_DOUBLE_EQ(linear.ValueToPosition(11), 1);

    CLogPositionMapper log(kParamTypeReal, 1, 10);
    // ln(10) / ln(100) = 0.5, where the original maximum of 10 would have given 1.
    log.SetMax(100);
    EXPECT_DOUBLE_EQ(log.ValueToPosition(10), 0.5);
    // Both the reference point and the factor depend on the minimum: ln(100 / 10) / ln(100 / 10) =
    // 1.
    log.SetMin(10);
    EXPECT_DOUBLE_EQ(log.ValueToPosition(100), 1);
    log.SetMax(10); // minimum equals maximum: factor 1
    // The value is e times the minimum, so its logarithm is 1 and the result shows the bare
    // factor.
    EXPECT_DOUBLE_EQ(log.ValueToPosition(10 * std::exp(1.0)), 1);
    log.SetMin(kNaN); // as a zero minimum
    EXPECT_EQ(log.ValueToPosition(10), 1);
    EXPECT_EQ(log.ValueToPosition(3), 0);

    CFunctionPositionMapper function(kParamTypeReal, 0, 1, NewSquareRoot(), NewSquare());
    // 1 / 2 = 0.5, squared to 0.25.
    function.SetMax(2);
    EXPECT_DOUBLE_EQ(function.ValueToPosition(1), 0.25);
    // sqrt(0.25) = 0.5, and halfway through 1..2 is 1.5.
    function.SetMin(1);
    EXPECT_DOUBLE_EQ(function.PositionToValue(0.25), 1.5);
}

TEST(PositionMapperTest, LogMapperWithBoundsOfDifferentSignsGivesNotANumber)
{
    // The ratio of the bounds, 10 / -1, is negative and has no real logarithm. Unlike an empty or
    // zero-based range, this one gets no substitute: not-a-number reaches the caller in both
    // directions.
    CLogPositionMapper mapper(kParamTypeReal, -1, 10);
    EXPECT_TRUE(std::isnan(mapper.ValueToPosition(5)));
    EXPECT_TRUE(std::isnan(mapper.PositionToValue(0.5)));
}

TEST(PositionMapperTest, ClonesAreIndependent)
{
    // Declared outside the block so that it outlives the source it was cloned from.
    const IParamPositionMapper* clone = nullptr;
    {
        auto source = std::make_unique<CFunctionPositionMapper>(kParamTypeReal, 0, 1000, NewSquareRoot(), NewSquare());
        clone = source->Clone();
        EXPECT_NE(clone, source.get());
        for (double v : {0.0, 250.0, 640.0, 1000.0})
            EXPECT_EQ(clone->ValueToPosition(v), source->ValueToPosition(v));
        ASSERT_NE(dynamic_cast<const CFunctionPositionMapper*>(clone), nullptr);
        // Different addresses show that the function objects were cloned too, not just the
        // pointers to them.
        EXPECT_NE(dynamic_cast<const CFunctionPositionMapper*>(clone)->GetValueFunction(), source->GetValueFunction());
    }
    // The source and its functions are gone: the clone owns its own.
    EXPECT_DOUBLE_EQ(clone->ValueToPosition(250), 0.0625);
    EXPECT_DOUBLE_EQ(clone->PositionToValue(0.25), 500);
    // Clone passes ownership to the caller.
    delete clone;

    CLinearPositionMapper linear(kParamTypeInteger, 0, 10);
    std::unique_ptr<IParamPositionMapper> linearClone(linear.Clone());
    // The clone still maps 5 to 5 / 10 = 0.5; sharing the range would give 0.05. It keeps the
    // integer type as well, since 2.6 comes back as 3.
    linear.SetMax(100);
    EXPECT_DOUBLE_EQ(linearClone->ValueToPosition(5), 0.5);
    EXPECT_DOUBLE_EQ(linearClone->PositionToValue(0.26), 3);

    CLogPositionMapper log(kParamTypeReal, 20, 20000);
    std::unique_ptr<IParamPositionMapper> logClone(log.Clone());
    log.SetMin(1);
    EXPECT_NEAR(logClone->ValueToPosition(kGeometricMean), 0.5, 1e-12);

    // Starts without functions and with another range, so the result below can come only from the
    // assignment. The source dies at the end of the block, and the target must hold function
    // objects of its own to work afterwards.
    CFunctionPositionMapper assigned(kParamTypeReal, 0, 1, nullptr, nullptr);
    {
        CFunctionPositionMapper source(kParamTypeReal, 0, 1000, NewSquareRoot(), NewSquare());
        assigned = source;
    }
    EXPECT_DOUBLE_EQ(assigned.ValueToPosition(250), 0.0625);
}

TEST(PositionMapperTest, FunctionMapperWithoutFunctionsMapsLinearly)
{
    // Null is a valid argument for both functions and leaves the normalised value unchanged: 2.5 /
    // 10 = 0.25. Cloning such a mapper must cope with the nulls too.
    CFunctionPositionMapper mapper(kParamTypeReal, 0, 10, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(mapper.ValueToPosition(2.5), 0.25);
    EXPECT_DOUBLE_EQ(mapper.PositionToValue(0.25), 2.5);
    std::unique_ptr<IParamPositionMapper> clone(mapper.Clone());
    EXPECT_DOUBLE_EQ(clone->PositionToValue(0.5), 5);
}

} // namespace
