/*
 * Checks the table of response curves, each of which is a function on 0..1 together with its
 * inverse, and the display names that go with them. The expected formulas are written out again in
 * plain math functions and listed in kCurves by numeric curve value. GetPair fetches a pair for
 * the tests, which then sample it, run it both ways, and compare object addresses to show that the
 * functions are shared. Values outside the list are covered too: they give identity functions but
 * no name.
 */
#include "datamodel/objects/ResponseCurves.h"

#include "math/Function.h"
#include "math/FunctionsLibrary.h"
#include "math/UnaryFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace Tavrel::DataModel::Objects;
using Tavrel::Math::IFunction;

namespace {

typedef double (*Formula)(double);

double Identity(double x) { return x; }
double Square(double x) { return x * x; }
double Root(double x) { return std::sqrt(x); }
// Passes through both ends: log2(1) = 0 and log2(2) = 1. Exp below undoes it.
double Log(double x) { return std::log2(1 + x); }
double Exp(double x) { return std::pow(2.0, x) - 1; }
// Dividing by ln(11), the value of the numerator at x = 1, brings the end of the curve to 1. The
// Log2 and Log3 variants do the same with 101 and 1001, and a larger multiplier bends the curve
// more.
double Log1(double x) { return std::log(1 + 10 * x) / std::log(11.0); }
// Solves Log1 for x: 11^x undoes the logarithm, then the 1 and the factor 10 are taken off again.
double Exp1(double x) { return (std::pow(11.0, x) - 1) / 10; }
double Log2(double x) { return std::log(1 + 100 * x) / std::log(101.0); }
double Exp2(double x) { return (std::pow(101.0, x) - 1) / 100; }
double Log3(double x) { return std::log(1 + 1000 * x) / std::log(1001.0); }
double Exp3(double x) { return (std::pow(1001.0, x) - 1) / 1000; }

// The curve is kept as a plain integer, so the expected numbering is fixed here independently of
// the enumerators' names.
struct SCurve
{
    int32_t curve;
    const char* name;
    Formula function;
    Formula inverse;
};

// The numbers are part of what is tested. Entries at equal distance from 6 swap function and
// inverse, such as 4 (Root, Square) and 8 (Square, Root). Log0 and Exp0 are plain identities
// despite their names.
const SCurve kCurves[] = {
    {0, "Log3", Log3, Exp3},     {1, "Log2", Log2, Exp2},       {2, "Log1", Log1, Exp1},
    {3, "Log0", Identity, Identity}, {4, "Square Root", Root, Square}, {5, "Log", Log, Exp},
    {6, "Linear", Identity, Identity}, {7, "Exp", Exp, Log},    {8, "Square", Square, Root},
    {9, "Exp0", Identity, Identity}, {10, "Exp1", Exp1, Log1},  {11, "Exp2", Exp2, Log2},
    {12, "Exp3", Exp3, Log3},
};

// The results come back through reference parameters because ASSERT_NE works only in functions
// returning void. A failed assertion leaves this helper but not the calling test.
void GetPair(int32_t curve, const IFunction*& function, const IFunction*& inverse)
{
    // Cleared first, so a call that writes nothing is caught instead of passing with pointers from
    // an earlier one.
    function = nullptr;
    inverse = nullptr;
    GetResponseCurveFunctions(static_cast<EParamValueCurve>(curve), function, inverse);
    ASSERT_NE(function, nullptr);
    ASSERT_NE(inverse, nullptr);
}

TEST(ResponseCurvesTest, FunctionsMatchTheirFormulasAndInvert)
{
    for (const SCurve& c : kCurves)
    {
        const IFunction* function = nullptr;
        const IFunction* inverse = nullptr;
        GetPair(c.curve, function, inverse);
        // Samples 0 to 1 in steps of 0.05, both ends included.
        for (int i = 0; i <= 20; ++i)
        {
            const double x = i / 20.0;
            EXPECT_NEAR(function->Evaluate(x), c.function(x), 1e-12) << c.name << " at " << x;
            EXPECT_NEAR(inverse->Evaluate(x), c.inverse(x), 1e-12) << c.name << " inverse at " << x;
            // Both orders are tried, since an inverse has to undo the function from either side.
            EXPECT_NEAR(inverse->Evaluate(function->Evaluate(x)), x, 1e-12) << c.name << " round trip at " << x;
            EXPECT_NEAR(function->Evaluate(inverse->Evaluate(x)), x, 1e-12) << c.name << " reverse trip at " << x;
        }
        // Every curve must keep 0 and 1 in place, checked here with a much tighter tolerance than
        // the samples.
        EXPECT_NEAR(function->Evaluate(0), 0, 1e-15) << c.name;
        EXPECT_NEAR(function->Evaluate(1), 1, 1e-15) << c.name;
    }
}

TEST(ResponseCurvesTest, NamedExamples)
{
    const IFunction* function = nullptr;
    const IFunction* inverse = nullptr;
    GetPair(kParamValueCurveSquareRoot, function, inverse);
    EXPECT_DOUBLE_EQ(function->Evaluate(0.25), 0.5);
    EXPECT_DOUBLE_EQ(inverse->Evaluate(0.5), 0.25);
    // Compares addresses: the pair consists of the library's shared instances, so a caller must
    // not delete them.
    EXPECT_EQ(function, Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::SquareRoot>::GetInstance());
    EXPECT_EQ(inverse, Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Square>::GetInstance());

    GetPair(kParamValueCurveLog3, function, inverse);
    // 1 + 1000 * 0.1 = 101, so the result is ln(101) / ln(1001) = 4.615 / 6.909, about 0.668: a
    // tenth of the input range already covers two thirds of the output.
    const double y = function->Evaluate(0.1);
    EXPECT_NEAR(y, std::log(101.0) / std::log(1001.0), 1e-12);
    EXPECT_NEAR(y, 0.668, 0.001);
    EXPECT_NEAR(inverse->Evaluate(y), 0.1, 1e-12);
}

TEST(ResponseCurvesTest, IdentityCurvesAndUnknownValues)
{
    const IFunction* identity = Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Identity>::GetInstance();
    // 3, 6 and 9 are listed curves that happen to be identities; the others lie outside 0..12, on
    // both sides, and fall back to the same object.
    for (int32_t curve : {3, 6, 9, 13, -1, 1000, INT32_MIN})
    {
        const IFunction* function = nullptr;
        const IFunction* inverse = nullptr;
        GetPair(curve, function, inverse);
        EXPECT_EQ(function, identity) << curve;
        EXPECT_EQ(inverse, identity) << curve;
    }
}

TEST(ResponseCurvesTest, PairsAreMirroredAroundLinearAndShared)
{
    // At c = 6 the curve is its own mirror, so its function and inverse have to be the same
    // object.
    for (int32_t c = 0; c <= 12; ++c)
    {
        const IFunction* function = nullptr;
        const IFunction* inverse = nullptr;
        const IFunction* mirroredFunction = nullptr;
        const IFunction* mirroredInverse = nullptr;
        GetPair(c, function, inverse);
        GetPair(12 - c, mirroredFunction, mirroredInverse);
        EXPECT_EQ(function, mirroredInverse) << c;
        EXPECT_EQ(inverse, mirroredFunction) << c;

        // The same shared objects every time.
        const IFunction* again = nullptr;
        const IFunction* againInverse = nullptr;
        GetPair(c, again, againInverse);
        EXPECT_EQ(again, function);
        EXPECT_EQ(againInverse, inverse);
    }
}

TEST(ResponseCurvesTest, DisplayNames)
{
    for (const SCurve& c : kCurves)
    {
        const char* name = GetResponseCurveName(static_cast<EParamValueCurve>(c.curve));
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.name);
    }
    // Unlike the functions, names have no fallback: an unknown curve gives null, which a caller
    // must check before showing it.
    EXPECT_EQ(GetResponseCurveName(static_cast<EParamValueCurve>(13)), nullptr);
    EXPECT_EQ(GetResponseCurveName(static_cast<EParamValueCurve>(-1)), nullptr);
}

} // namespace
