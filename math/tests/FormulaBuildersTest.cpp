/*
 * Builds functions and constants from formula text and compares what they give with the same
 * arithmetic written directly in C++. The three builders, for constants, curves and surfaces,
 * return raw pointers that the caller owns, so the tests wrap them in unique_ptr or delete them by
 * hand. Tables pair a formula with a lambda or a number, and Same compares the two results over
 * the kSweep points. Other tests look at the built objects themselves: their concrete types, what
 * they leave allocated, how deep nesting and very long chains are held, and whether building works
 * from several threads. The curve table is shared by the sweep test and the thread test, so a new
 * row is run by both.
 */
#include "math/formula/FormulaBuilders.h"

#include <gtest/gtest.h>

#include "math/tests/support/ConcurrentRounds.h"
#include "math/tests/support/CountedAllocations.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "math/BinaryFunctions.h"
#include "math/Constants.h"
#include "math/FunctionAggregates.h"
#include "math/FunctionChains.h"
#include "math/FunctionCombination.h"
#include "math/FunctionsLibrary.h"
#include "math/UnaryFunctions.h"
#include "math/formula/FormulaTree.h"


using namespace Tavrel::Math;
using Tavrel::Math::Testing::BlocksLeftBy;
using Tavrel::Math::Testing::ExpectNoFailuresOnThreads;

namespace {

// Some tests compare this with EXPECT_EQ, without tolerance, so it has to be the same double as
// the one the formula name "pi" yields.
const double kPi = 3.141592653589793;

// Same value: equal, both NaN, or within a few units in the last place.
::testing::AssertionResult Same(double expected, double actual)
{
    // NaN compares unequal to itself, so it needs its own test. The tables do reach it, for
    // instance with log(x) or x ^ 0.5 at -3.7.
    if (std::isnan(expected) && std::isnan(actual))
        return ::testing::AssertionSuccess();
    // Equality comes before the tolerance because it is the only test that can accept equal
    // infinities, such as 1 / x at 0: their difference is NaN, which fails a <= comparison.
    if (expected == actual)
        return ::testing::AssertionSuccess();
    // The tolerance is relative: an expected 100 allows a difference of 1e-11, and an expected 0
    // allows none. The isfinite guard matters because an infinite expected value would make both
    // sides of the comparison infinite and let a finite result pass.
    if (std::isfinite(expected) && std::fabs(expected - actual) <= 1e-13 * std::fabs(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}

// What the library's definitions give, written out independently.
double Truth(bool value) { return value ? 1.0 : 0.0; }
// Halves go away from zero: 2.5 gives floor(3.0) = 3, and -2.5 gives -floor(3.0) = -3. Using
// floor(v + 0.5) for both signs would turn -2.5 into -2.
double RoundAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }
// Both operands are cut to int before the remainder is taken, and the result has the sign of the
// dividend. For -3.7 and 3 this is -3 % 3 = 0; for 7 and -2.5 it is 7 % -2 = 1.
double IntMod(double a, double b)
{
    const int ia = static_cast<int>(a);
    const int ib = static_cast<int>(b);
    // Integer remainder by zero is undefined in C++, so it is answered with 0 here. The sweep gets
    // here with more than a plain 0, since 0.25, 0.5 and -0.5 are also cut to 0 as divisors.
    return ib == 0 ? 0.0 : static_cast<double>(ia % ib);
}

// The points include exact halves for rounding, fractions below 1 that truncate to 0 for '%', zero
// for division and logic, negatives for sqrt and log, and 1.0, where the strict and non-strict
// comparisons in the table differ.
const double kSweep[] = {-3.7, -2.5, -1.0, -0.5, 0.0, 0.25, 0.5, 1.0, 2.0, 3.0, 4.5};

// One curve formula in the variable x, with the value it should have at a given x. The expected
// side is plain C++, so it does not go through the parser or the builders.
struct SCurveCase
{
    const char* formula;
    std::function<double(double)> expected;
};

// Rows are chosen so that a wrong grouping shows in the value. "x ^ 2 ^ 3" at 2 is (2 ^ 2) ^ 3 =
// 64, where grouping from the right would give 256; "-x ^ 2" at 3 is 9, not -9. The sqrt row
// expects 0 for negative input rather than NaN. The rows are evaluated at the sweep points and
// also at 1.5 by the thread test.
const SCurveCase kCurveCases[] = {
    // Literals and the variable.
    {"x", [](double x) { return x; }},
    {"3", [](double) { return 3.0; }},
    {"0.25", [](double) { return 0.25; }},
    {".5", [](double) { return 0.5; }},
    {"007", [](double) { return 7.0; }},
    {"pi", [](double) { return kPi; }},
    {"true", [](double) { return 1.0; }},
    {"false", [](double) { return 0.0; }},
    // Arithmetic and precedence.
    {"x + 1", [](double x) { return x + 1; }},
    {"1 - x", [](double x) { return 1 - x; }},
    {"2 * x + 1", [](double x) { return 2 * x + 1; }},
    {"2 * (x + 1)", [](double x) { return 2 * (x + 1); }},
    {"x / 4", [](double x) { return x / 4; }},
    {"1 / x", [](double x) { return 1 / x; }},
    {"8 - x - 2", [](double x) { return (8 - x) - 2; }},
    {"x * x - 3 * x / 2", [](double x) { return x * x - (3 * x) / 2; }},
    {"-x", [](double x) { return -x; }},
    {"-x * 2", [](double x) { return -x * 2; }},
    {"1 - -x", [](double x) { return 1 - -x; }},
    {"x % 3", [](double x) { return IntMod(x, 3); }},
    {"7 % x", [](double x) { return IntMod(7, x); }},
    // Powers: left-associative, prefix minus binds tighter.
    {"x ^ 2", [](double x) { return std::pow(x, 2); }},
    {"2 ^ x", [](double x) { return std::pow(2, x); }},
    {"x ^ 2 ^ 3", [](double x) { return std::pow(std::pow(x, 2), 3); }},
    {"-x ^ 2", [](double x) { return std::pow(-x, 2); }},
    {"2 ^ -x", [](double x) { return std::pow(2, -x); }},
    {"x ^ 0.5", [](double x) { return std::pow(x, 0.5); }},
    {"2 * x ^ 2", [](double x) { return 2 * std::pow(x, 2); }},
    // Comparisons.
    {"x < 1", [](double x) { return Truth(x < 1); }},
    {"x <= 1", [](double x) { return Truth(x <= 1); }},
    {"x > 1", [](double x) { return Truth(x > 1); }},
    {"x >= 1", [](double x) { return Truth(x >= 1); }},
    {"x = 1", [](double x) { return Truth(x == 1); }},
    {"x == 1", [](double x) { return Truth(x == 1); }},
    {"x != 1", [](double x) { return Truth(x != 1); }},
    {"x <> 1", [](double x) { return Truth(x != 1); }},
    {"x < 1 = 1", [](double x) { return Truth(Truth(x < 1) == 1); }},
    {"1 + x > 2 * x", [](double x) { return Truth(1 + x > 2 * x); }},
    // Logical operators.
    {"x > 0 and x < 2", [](double x) { return Truth(x > 0 && x < 2); }},
    {"x > 0 && x < 2", [](double x) { return Truth(x > 0 && x < 2); }},
    {"x < 0 or x > 2", [](double x) { return Truth(x < 0 || x > 2); }},
    {"x < 0 || x > 2", [](double x) { return Truth(x < 0 || x > 2); }},
    {"not x", [](double x) { return Truth(x == 0); }},
    {"!x", [](double x) { return Truth(x == 0); }},
    {"!(x > 1)", [](double x) { return Truth(!(x > 1)); }},
    {"x and 0 or 1", [](double) { return 1.0; }},
    {"x or 0 and 0", [](double x) { return Truth(x != 0); }},
    {"not x and 1", [](double x) { return Truth(x == 0); }},
    // Every function of the library by name.
    {"exp(x)", [](double x) { return std::exp(x); }},
    {"log(x)", [](double x) { return std::log(x); }},
    {"cosh(x)", [](double x) { return std::cosh(x); }},
    {"sinh(x)", [](double x) { return std::sinh(x); }},
    {"tanh(x)", [](double x) { return std::tanh(x); }},
    {"sqrt(x)", [](double x) { return x < 0 ? 0.0 : std::sqrt(x); }},
    {"cos(x)", [](double x) { return std::cos(x); }},
    {"sin(x)", [](double x) { return std::sin(x); }},
    {"tan(x)", [](double x) { return std::tan(x); }},
    {"floor(x)", [](double x) { return std::floor(x); }},
    {"ceil(x)", [](double x) { return std::ceil(x); }},
    {"round(x)", [](double x) { return RoundAway(x); }},
    {"abs(x)", [](double x) { return std::fabs(x); }},
    {"min(x, 1)", [](double x) { return 1 < x ? 1.0 : x; }},
    {"max(x, 1)", [](double x) { return x < 1 ? 1.0 : x; }},
    {"min(x, 1) ^ 0.5", [](double x) { return std::pow(1 < x ? 1.0 : x, 0.5); }},
    {"sin(2 * pi * x) * exp(-x)", [](double x) { return std::sin(2 * kPi * x) * std::exp(-x); }},
    {"max(min(x, 2), -1)", [](double x) { return std::fmax(std::fmin(x, 2), -1); }},
    {"sqrt(abs(x)) + floor(x / 2)", [](double x) { return std::sqrt(std::fabs(x)) + std::floor(x / 2); }},
};

// Builds each curve once and evaluates it at all the sweep points, so a result that depended on an
// earlier evaluation would show as well.
TEST(FormulaBuildersTest, CurvesEvaluateAsTheirFormulasSayOverASweep)
{
    for (const SCurveCase& c : kCurveCases)
    {
        std::unique_ptr<IFunction> curve(BuildFunctionFromFormula(c.formula, "x"));
        // An ASSERT rather than an EXPECT, because the loop below dereferences the pointer. The
        // first formula that does not build therefore ends the test, and the streamed text names
        // it.
        ASSERT_NE(nullptr, curve) << c.formula;
        for (double x : kSweep)
            EXPECT_TRUE(Same(c.expected(x), curve->Evaluate(x))) << c.formula << " at " << x;
    }
}

// The two-variable counterpart of the curve case; the lambda takes its arguments in the order in
// which the names are given to the builder.
struct SSurfaceCase
{
    const char* formula;
    std::function<double(double, double)> expected;
};

// Rows such as "x - y", "x / y" and "x ^ y" change value when the arguments are swapped, so they
// also check which name is bound to which argument.
const SSurfaceCase kSurfaceCases[] = {
    {"x", [](double x, double) { return x; }},
    {"y", [](double, double y) { return y; }},
    {"x - y", [](double x, double y) { return x - y; }},
    {"x * y + 1", [](double x, double y) { return x * y + 1; }},
    {"x / y", [](double x, double y) { return x / y; }},
    {"x ^ y", [](double x, double y) { return std::pow(x, y); }},
    {"x % y", [](double x, double y) { return IntMod(x, y); }},
    {"-x + y * 2", [](double x, double y) { return -x + y * 2; }},
    {"min(x, y)", [](double x, double y) { return y < x ? y : x; }},
    {"max(x, y)", [](double x, double y) { return x < y ? y : x; }},
    {"x < y", [](double x, double y) { return Truth(x < y); }},
    {"x >= y", [](double x, double y) { return Truth(x >= y); }},
    {"x == y or x > 1", [](double x, double y) { return Truth(x == y || x > 1); }},
    {"x > 0 and not y", [](double x, double y) { return Truth(x > 0 && y == 0); }},
    {"sqrt(x * x + y * y)", [](double x, double y) { return std::sqrt(x * x + y * y); }},
    {"sin(x) * cos(y)", [](double x, double y) { return std::sin(x) * std::cos(y); }},
    {"abs(x - y) * pi", [](double x, double y) { return std::fabs(x - y) * kPi; }},
    {"round(x * y)", [](double x, double y) { return RoundAway(x * y); }},
};

// Each surface is evaluated on the full 11 by 11 grid, 121 points. The diagonal supplies equal
// arguments for "x == y" and "x >= y", and the zeros supply 0 / 0, which Same accepts as NaN on
// both sides.
TEST(FormulaBuildersTest, SurfacesEvaluateAsTheirFormulasSayOverAGrid)
{
    for (const SSurfaceCase& c : kSurfaceCases)
    {
        // The first name stands for the first argument of Evaluate and the second name for the
        // second, which is why the expected lambda can be called with the same x and y.
        std::unique_ptr<IBinaryFunction> surface(BuildBinaryFunctionFromFormula(c.formula, "x", "y"));
        ASSERT_NE(nullptr, surface) << c.formula;
        for (double x : kSweep)
            for (double y : kSweep)
                EXPECT_TRUE(Same(c.expected(x, y), surface->Evaluate(x, y)))
                    << c.formula << " at " << x << ", " << y;
    }
}

// A formula without variables and the single number it should give.
struct SConstantCase
{
    const char* formula;
    double value;
};

TEST(FormulaBuildersTest, ConstantFormulas)
{
    // Several values depend on the grouping rules: "2^3^2" is 8 ^ 2 = 64, and "-2^2" is (-2) ^ 2 =
    // 4 because the prefix minus binds first. "-7 % 3" is -1, with the sign of the dividend. The
    // double negation is written with parentheses since the grammar refuses two prefix operators
    // in a row.
    const SConstantCase cases[] = {
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {"2^3^2", 64},
        {"-2^2", 4},
        {"8-3-2", 3},
        {"pi", kPi},
        {"2*pi", 2 * kPi},
        {"true", 1},
        {"false", 0},
        {"-1", -1},
        {"sqrt(16)", 4},
        {"abs(-2)", 2},
        {"min(3, 4)", 3},
        {"max(3, 4)", 4},
        {"round(2.5)", 3},
        {"round(-2.5)", -3},
        {"floor(-2.5)", -3},
        {"ceil(-2.5)", -2},
        {"exp(1)", std::exp(1.0)},
        {"log(10)", std::log(10.0)},
        {"7 % 3", 1},
        {"-7 % 3", -1},
        {"1 / 4", 0.25},
        {"3 > 2 and 2 > 1", 1},
        {"not 0", 1},
        {"!3", 0},
        {"-(-(2))", 2},
    };
    for (const SConstantCase& c : cases)
    {
        std::unique_ptr<IConstant> constant(BuildConstantFromFormula(c.formula));
        ASSERT_NE(nullptr, constant) << c.formula;
        EXPECT_TRUE(Same(c.value, constant->Evaluate())) << c.formula;
    }
}

// Shows how identifiers are resolved: built-in names come before the caller's names, the first
// variable name before the second, and a null name matches nothing.
TEST(FormulaBuildersTest, NamesAndVariables)
{
    std::unique_ptr<IFunction> curve(BuildFunctionFromFormula("x", "x"));
    ASSERT_NE(nullptr, curve);
    EXPECT_EQ(5, curve->Evaluate(5));

    // The variable's name is the caller's choice, not fixed to "x".
    curve.reset(BuildFunctionFromFormula("t*2", "t"));
    ASSERT_NE(nullptr, curve);
    EXPECT_EQ(10, curve->Evaluate(5));

    // A variable called "pi" cannot be reached.
    curve.reset(BuildFunctionFromFormula("pi", "pi"));
    ASSERT_NE(nullptr, curve);
    // The result is pi and not the argument 5, so the built-in constant wins over a variable of
    // the same name.
    EXPECT_EQ(kPi, curve->Evaluate(5));

    std::unique_ptr<IBinaryFunction> surface(BuildBinaryFunctionFromFormula("x-y", "x", "y"));
    ASSERT_NE(nullptr, surface);
    // The subtraction makes the order visible: 2 - 3 is -1, while swapped arguments would give 1.
    EXPECT_EQ(-1, surface->Evaluate(2, 3));
    surface.reset(BuildBinaryFunctionFromFormula("a-b", "a", "b"));
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(-1, surface->Evaluate(2, 3));
    // Both names the same: the name means the first argument.
    surface.reset(BuildBinaryFunctionFromFormula("u", "u", "u"));
    ASSERT_NE(nullptr, surface);
    // The arguments differ so that the result tells which one was taken: 2 is the first, 3 would
    // be the second.
    EXPECT_EQ(2, surface->Evaluate(2, 3));
    // Dotted names are whole identifiers.
    surface.reset(BuildBinaryFunctionFromFormula("in.a * in.b", "in.a", "in.b"));
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(6, surface->Evaluate(2, 3));

    // No names: empty names, which no identifier matches; numbers still work.
    curve.reset(BuildFunctionFromFormula("2 + 1", nullptr));
    // A null variable name is not an error in itself; it only matters when the formula uses an
    // identifier that would have needed it.
    ASSERT_NE(nullptr, curve);
    EXPECT_EQ(3, curve->Evaluate(0));
    surface.reset(BuildBinaryFunctionFromFormula("pi", nullptr, nullptr));
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(kPi, surface->Evaluate(0, 0));
}

// Syntax errors, unknown names, wrong argument counts and operands of the wrong type are all
// reported the same way, as a null result. A caller that has to tell a syntax error from a formula
// that is too deep uses CheckFormulaSyntax.
TEST(FormulaBuildersTest, FailingFormulasGiveNull)
{
    // Names are case-sensitive, so "PI" and "Sqrt(16)" fail although "pi" and "sqrt(16)" build.
    // "pow(2, 3)" is refused too, the power being available only as '^'. Strings and date-times
    // parse but cannot be operands of arithmetic, logic or a function call, and "x" is unknown
    // because a constant has no variable.
    const char* constantFailures[] = {
        "x", "PI", "Pi", "foo", "Sqrt(16)", "sqrt()", "sqrt(1, 2)", "min(1)", "max(1, 2, 3)", "pow(2, 3)",
        "if(1, 2, 3)", "f()", "f(1, 2, 3, 4)", "'abc'", "#2010-01-01#", "1 + 'a'", "'a' * 2", "-'a'",
        "not #1#", "sin('a')", "min(1, 'a')", "1 + foo", "foo + 1", "1 +", "", "   ", "(1", "1 2", "1e3",
        "sqrt(x)", "min(x, 1)",
    };
    // The temporary unique_ptr deletes the object if a formula builds unexpectedly, so a failing
    // expectation does not leak as well.
    for (const char* formula : constantFailures)
        EXPECT_EQ(nullptr, std::unique_ptr<IConstant>(BuildConstantFromFormula(formula))) << formula;
    EXPECT_EQ(nullptr, std::unique_ptr<IConstant>(BuildConstantFromFormula(nullptr)));

    const char* curveFailures[] = {"y", "X", "x + y", "f(x)", "if(x, 1, 2)", "x + 'a'", "x ==="};
    for (const char* formula : curveFailures)
        EXPECT_EQ(nullptr, std::unique_ptr<IFunction>(BuildFunctionFromFormula(formula, "x"))) << formula;
    // With a null name the identifier x matches nothing, so the same text that builds a curve
    // under the name "x" gives null here.
    EXPECT_EQ(nullptr, std::unique_ptr<IFunction>(BuildFunctionFromFormula("x", nullptr)));
    EXPECT_EQ(nullptr, std::unique_ptr<IFunction>(BuildFunctionFromFormula(nullptr, "x")));

    EXPECT_EQ(nullptr, std::unique_ptr<IBinaryFunction>(BuildBinaryFunctionFromFormula("x-y", "a", "b")));
    EXPECT_EQ(nullptr, std::unique_ptr<IBinaryFunction>(BuildBinaryFunctionFromFormula("x + z", "x", "y")));
    EXPECT_EQ(nullptr, std::unique_ptr<IBinaryFunction>(BuildBinaryFunctionFromFormula("x", nullptr, "y")));
    // A missing first name does not disable the second: y still takes the second argument, hence 3
    // from (2, 3).
    std::unique_ptr<IBinaryFunction> onlyY(BuildBinaryFunctionFromFormula("y", nullptr, "y"));
    ASSERT_NE(nullptr, onlyY);
    EXPECT_EQ(3, onlyY->Evaluate(2, 3));
    EXPECT_EQ(nullptr, std::unique_ptr<IBinaryFunction>(BuildBinaryFunctionFromFormula(nullptr, "x", "y")));
}

// Checks the shape of the built objects and not only their values. The dynamic_casts give plain
// views into objects owned by the smart pointers, so these views must not be deleted or used after
// the owner is reset.
TEST(FormulaBuildersTest, NoSimplification)
{
    // '2*3' is a combination of two constant curves, not a flat 6.
    std::unique_ptr<IFunction> curve(BuildFunctionFromFormula("2*3", "x"));
    ASSERT_NE(nullptr, curve);
    CFunctionsCombination* combination = dynamic_cast<CFunctionsCombination*>(curve.get());
    ASSERT_NE(nullptr, combination);
    EXPECT_NE(nullptr, dynamic_cast<const CConstantFunction*>(combination->GetFunc1()));
    EXPECT_NE(nullptr, dynamic_cast<const CConstantFunction*>(combination->GetFunc2()));
    // The type identifier is compared as text because the combine function is a separate object;
    // comparing addresses with the shared instance could not show that it is the same kind of
    // function.
    EXPECT_STREQ(TBinaryFunction<&FunctionsLibrary::Product>::GetInstance()->GetTypeId(),
                 combination->GetCombineFunction()->GetTypeId());
    // A clone, never the shared instance itself.
    EXPECT_NE(TBinaryFunction<&FunctionsLibrary::Product>::GetInstance(), combination->GetCombineFunction());
    EXPECT_EQ(1, combination->GetOwned());
    // Both operands are constants, so the result has to be 6 whatever the argument is; two distant
    // arguments check that.
    EXPECT_EQ(6, curve->Evaluate(-100));
    EXPECT_EQ(6, curve->Evaluate(100));

    // 'x' is a clone of the identity.
    curve.reset(BuildFunctionFromFormula("x", "x"));
    ASSERT_NE(nullptr, curve);
    // Same kind of function by its identifier, yet a different object by its address. The
    // unique_ptr deletes what the builder returns, which it must not do to an instance shared by
    // others.
    EXPECT_STREQ(TFunction<&FunctionsLibrary::Identity>::GetInstance()->GetTypeId(), curve->GetTypeId());
    EXPECT_NE(TFunction<&FunctionsLibrary::Identity>::GetInstance(), curve.get());

    // '-1' is Negate composed over a constant 1.
    std::unique_ptr<IConstant> constant(BuildConstantFromFormula("-1"));
    ASSERT_NE(nullptr, constant);
    CConstantComposition* composition = dynamic_cast<CConstantComposition*>(constant.get());
    ASSERT_NE(nullptr, composition);
    EXPECT_STREQ(TFunction<&FunctionsLibrary::Negate>::GetInstance()->GetTypeId(),
                 composition->GetFunction()->GetTypeId());
    EXPECT_NE(TFunction<&FunctionsLibrary::Negate>::GetInstance(), composition->GetFunction());
    const CConstant* one = dynamic_cast<const CConstant*>(composition->GetConstFunction());
    ASSERT_NE(nullptr, one);
    EXPECT_EQ(1, one->Evaluate());
    // Both parts have to be owned by the composition, since the builder hands out only the outer
    // pointer and nobody else could release them.
    EXPECT_TRUE(composition->IsFunctionOwned());
    EXPECT_TRUE(composition->IsConstFunctionOwned());
    EXPECT_EQ(-1, constant->Evaluate());

    // A one-argument call on a curve: a two-entry composition, operand first.
    curve.reset(BuildFunctionFromFormula("abs(x - 2)", "x"));
    ASSERT_NE(nullptr, curve);
    CFunctionsComposition* chain = dynamic_cast<CFunctionsComposition*>(curve.get());
    ASSERT_NE(nullptr, chain);
    // An ASSERT, so that the entries 0 and 1 are known to exist before they are read.
    ASSERT_EQ(2, chain->GetCount());
    // Entry 0 is applied first and its result is passed to entry 1. At -1 the combination gives -1
    // - 2 = -3, and abs turns that into the 3 expected below.
    EXPECT_NE(nullptr, dynamic_cast<const CFunctionsCombination*>(chain->GetFunction(0)));
    EXPECT_STREQ(TFunction<&FunctionsLibrary::Abs>::GetInstance()->GetTypeId(), chain->GetFunction(1)->GetTypeId());
    EXPECT_TRUE(chain->IsOwned());
    EXPECT_EQ(3, curve->Evaluate(-1));
}

// A builder that fails half way has already made some operands, and these must be released before
// it returns null. Each text goes through all three builders because each builds a different
// family of objects.
TEST(FormulaBuildersTest, AFailedBuildLeavesNothingBehind)
{
    // The failure sits in different places: after a finished operand ("1 + foo"), before one ("foo
    // + 1"), deep in a right operand, in a call's argument count, or in the syntax, where there is
    // no complete formula to build from.
    const char* failures[] = {
        "1 + foo", "foo + 1", "1 + 2 * (3 - 'a')", "sqrt(1) + min(2, 3) * #d#", "-(1 + 2) ^ bar(3)",
        "if(1, 2, 3)", "max(1, 2) + sqrt()", "1 +", "(1 + 2", "abs(min(1, 2), 3)",
    };
    // The count sees what a build makes: a formula kept alive is counted.
    IConstant* kept[2] = {nullptr, nullptr};
    int count = 0;
    EXPECT_LT(0, BlocksLeftBy([&kept, &count] { kept[count++] = BuildConstantFromFormula("1 + 2"); }));
    delete kept[0];
    delete kept[1];

    for (const char* formula : failures)
    {
        EXPECT_EQ(0, BlocksLeftBy([formula] { EXPECT_EQ(nullptr, BuildConstantFromFormula(formula)); }))
            << formula;
        EXPECT_EQ(0, BlocksLeftBy([formula] { EXPECT_EQ(nullptr, BuildFunctionFromFormula(formula, "x")); }))
            << formula;
        EXPECT_EQ(0, BlocksLeftBy([formula] {
                      EXPECT_EQ(nullptr, BuildBinaryFunctionFromFormula(formula, "x", "y"));
                  }))
            << formula;
    }

    // A chain too long to nest that fails in its first, a middle or its last
    // operand.
    std::string chain;
    // Each round adds one link whose operand is itself a product, so a failure late in the chain
    // leaves many finished operands to release.
    for (int i = 0; i < 1000; ++i)
        chain += "+2*1";
    // The string 'a' fails as the very first operand. In the second text, foo comes after 1000
    // good links with 1000 more behind it. In the third, the date-time inside min fails only after
    // the whole chain before it.
    for (const std::string& formula : {"'a'" + chain, "1" + chain + "+foo" + chain, "1" + chain + "+min(1, #d#)"})
    {
        // The failure message shows just the first 20 characters, as the whole formula is
        // thousands of characters long.
        EXPECT_EQ(0, BlocksLeftBy([&formula] { EXPECT_EQ(nullptr, BuildConstantFromFormula(formula.c_str())); }))
            << formula.substr(0, 20);
    }
}

// The caller deletes only the outer object, so that one delete has to reach all the operands and
// functions below it, while leaving the library's shared instances alone.
TEST(FormulaBuildersTest, DeletingABuiltFormulaDeletesEverythingInIt)
{
    // Mixes composition, combination, a named constant and logic. The variable appears five times,
    // so operands that shared one identity object would have it deleted more than once.
    const char* formula = "sin(2 * pi * x) * exp(-x) + max(x, 1) - (x > 0 and not x)";
    EXPECT_EQ(0, BlocksLeftBy([formula] { delete BuildFunctionFromFormula(formula, "x"); }));
    EXPECT_EQ(0, BlocksLeftBy([] { delete BuildBinaryFunctionFromFormula("x * y + abs(x - y)", "x", "y"); }));

    // A clone stands on its own; the shared instances are untouched.
    std::unique_ptr<IFunction> curve(BuildFunctionFromFormula(formula, "x"));
    ASSERT_NE(nullptr, curve);
    // The clone is made while the original exists, and the reference values are also taken from
    // the original before it is destroyed.
    std::unique_ptr<IFunction> clone(curve->Clone());
    std::vector<double> before;
    for (double x : kSweep)
        before.push_back(curve->Evaluate(x));
    // The original goes first, so a clone that still pointed into it would be reading released
    // objects in the loop below.
    curve.reset();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(Same(before[i], clone->Evaluate(kSweep[i])));
    // The formulas above were built from these library functions and then deleted; the shared
    // instances must still answer afterwards.
    EXPECT_EQ(3, TFunction<&FunctionsLibrary::Identity>::GetInstance()->Evaluate(3));
    EXPECT_EQ(-3, TFunction<&FunctionsLibrary::Negate>::GetInstance()->Evaluate(3));
    EXPECT_EQ(6, TBinaryFunction<&FunctionsLibrary::Product>::GetInstance()->Evaluate(2, 3));
}

// Joins count copies of piece; a count of zero or less gives an empty string.
std::string Repeat(const std::string& piece, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += piece;
    return result;
}

// Nested text has to be refused with a status before any recursion follows it all the way down.
// The builders only return null, so the reason is checked separately through CheckFormulaSyntax.
TEST(FormulaBuildersTest, DeepNestingFailsAsTooDeepInsteadOfExhaustingTheStack)
{
    // The last text has only 98 open parentheses, but each repetition adds three tree levels, a
    // sum, a minus and a call, which makes 294. The thousand additions behind it show that a long
    // chain on the outside does not hide the nesting inside.
    const std::string formulas[] = {
        Repeat("(", 5000) + "1" + Repeat(")", 5000),
        Repeat("sqrt(", 5000) + "1" + Repeat(")", 5000),
        Repeat("-(", 5000) + "x" + Repeat(")", 5000),
        Repeat("x + -abs(", 98) + "x" + Repeat(")", 98) + Repeat(" + x", 1000),
    };
    for (const std::string& formula : formulas)
    {
        SCOPED_TRACE(formula.substr(0, 40));
        EXPECT_EQ(kFormulaTooDeep, CheckFormulaSyntax(formula.c_str()));
        EXPECT_EQ(nullptr, BuildConstantFromFormula(formula.c_str()));
        EXPECT_EQ(nullptr, BuildFunctionFromFormula(formula.c_str(), "x"));
        EXPECT_EQ(nullptr, BuildBinaryFunctionFromFormula(formula.c_str(), "x", "y"));
    }
    // Broken text and null are reported as invalid, a status distinct from too deep.
    EXPECT_EQ(kFormulaInvalid, CheckFormulaSyntax("1 +"));
    EXPECT_EQ(kFormulaInvalid, CheckFormulaSyntax(nullptr));
    EXPECT_EQ(kFormulaParsed, CheckFormulaSyntax("foo(1)")) << "names are the builders' to refuse";

    // Nesting within the limits still builds: sixty calls around -2, where the innermost abs gives
    // 2 and the others leave it unchanged.
    std::unique_ptr<IConstant> nested(
        BuildConstantFromFormula((Repeat("abs(", 60) + "-2" + Repeat(")", 60)).c_str()));
    ASSERT_NE(nullptr, nested);
    EXPECT_EQ(2, nested->Evaluate());
}

// Chains of any length build and give the value of the left-grouped
// operations in formula order, computed here step by step.
TEST(FormulaBuildersTest, LongOperatorChainsBuildAndEvaluateInFormulaOrder)
{
    // With one nested object per link, evaluating or deleting such a chain would take a hundred
    // thousand nested calls.
    const int terms = 100000;
    {
        // The sum the depth limit used to refuse, and a far longer one.
        for (int count : {256, 257, terms})
        {
            // The leading 1 is a term too, so count - 1 links make a sum of count. Whole numbers
            // of this size are exact in a double, which allows a comparison without tolerance.
            std::unique_ptr<IConstant> sum(BuildConstantFromFormula(("1" + Repeat("+1", count - 1)).c_str()));
            ASSERT_NE(nullptr, sum);
            EXPECT_EQ(count, sum->Evaluate());
        }
    }
    {
        // Signs alternate: the order of the subtractions shows.
        std::string formula = "0.1";
        // The expected value is accumulated alongside the text, one link at a time, so that it is
        // rounded at the same steps as the built formula should be.
        double expected = 0.1;
        for (int i = 1; i < terms; ++i)
        {
            // Every other operand is a product of its own.
            const bool add = i % 3 == 0;
            // Only the sign before the product changes; the .05 is added in all rounds. For i = 1
            // the text gains "-1*.3+.05", which takes 0.1 to 0.1 - 0.3 + 0.05, and for i = 3 it
            // gains "+3*.3+.05".
            formula += add ? "+" : "-";
            formula += std::to_string(i % 7) + "*.3+.05";
            expected = add ? expected + (i % 7) * 0.3 + 0.05 : expected - (i % 7) * 0.3 + 0.05;
        }
        std::unique_ptr<IConstant> constant(BuildConstantFromFormula(formula.c_str()));
        ASSERT_NE(nullptr, constant);
        // Compared without tolerance on purpose: adding the same operands in another order would
        // round differently, and Same could let that pass.
        EXPECT_EQ(expected, constant->Evaluate());
    }
    {
        // Quotients and products of a curve: x / 1.0001 * x / 1.0001 * x ...
        std::string formula = "x";
        for (int i = 0; i < terms; ++i)
            formula += i % 2 == 0 ? "/1.0001" : "*x";
        std::unique_ptr<IFunction> curve(BuildFunctionFromFormula(formula.c_str(), "x"));
        ASSERT_NE(nullptr, curve);
        // At 0.5 the repeated products underflow to zero, while at 1.0 and 1.00001 the value
        // shrinks slowly and stays nonzero after all the links, so these two show an error in a
        // late link.
        for (double x : {0.5, 1.0, 1.00001})
        {
            double expected = x;
            for (int i = 0; i < terms; ++i)
                expected = i % 2 == 0 ? expected / 1.0001 : expected * x;
            EXPECT_EQ(expected, curve->Evaluate(x)) << "at " << x;
        }
        // A clone stands on its own.
        std::unique_ptr<IFunction> clone(curve->Clone());
        // Read before the original is destroyed, at a point where the result is still above zero
        // and so says something about the whole chain.
        const double before = curve->Evaluate(0.99999);
        curve.reset();
        EXPECT_EQ(before, clone->Evaluate(0.99999));
    }
    {
        // Comparisons of a surface: ((((x < y) = 1) = (x < y)) = 0) ...
        const char* const links[] = {" = 1", " = x < y", " = 0"};
        // '<' binds tighter than '=', so the link " = x < y" compares the value so far with the
        // result of x < y.
        std::string formula = "x < y";
        for (int i = 0; i < terms / 2; ++i)
            formula += links[i % 3];
        std::unique_ptr<IBinaryFunction> surface(BuildBinaryFunctionFromFormula(formula.c_str(), "x", "y"));
        ASSERT_NE(nullptr, surface);
        for (double x : {1.0, 2.0})
        {
            const double less = x < 1.5 ? 1.0 : 0.0;
            // Kept parallel to links: entry i % 3 is the value of the right operand of that link.
            // For x = 2, less is 0 and the first three steps give 0 = 1 -> 0, 0 = 0 -> 1, 1 = 0 ->
            // 0.
            const double operands[] = {1.0, less, 0.0};
            double expected = less;
            for (int i = 0; i < terms / 2; ++i)
                expected = expected == operands[i % 3] ? 1.0 : 0.0;
            EXPECT_EQ(expected, surface->Evaluate(x, 1.5)) << "at x = " << x;
        }
    }
}

// Formulas within the nesting depth keep their nested combinations; a deeper
// one holds its chains flat, with the same value.
TEST(FormulaBuildersTest, OnlyFormulasTooDeepToNestHoldTheirChainsFlat)
{
    // Taken from the library's own limit, so the boundary cases below move with it.
    const int depth = kMaxFormulaTreeDepth;
    // The leading term plus depth - 1 links is the longest chain that is still nested. Multiples
    // of 0.5 are exact in a double, so the sums can be compared exactly.
    std::unique_ptr<IConstant> nestedSum(BuildConstantFromFormula(("1" + Repeat("-0.5", depth - 1)).c_str()));
    ASSERT_NE(nullptr, nestedSum);
    EXPECT_NE(nullptr, dynamic_cast<const CConstantsCombination*>(nestedSum.get()));
    EXPECT_EQ(1 - (depth - 1) * 0.5, nestedSum->Evaluate());

    // A single link more crosses the limit and changes the representation, but not the value.
    std::unique_ptr<IConstant> flatSum(BuildConstantFromFormula(("1" + Repeat("-0.5", depth)).c_str()));
    ASSERT_NE(nullptr, flatSum);
    const CConstantsChain* chain = dynamic_cast<const CConstantsChain*>(flatSum.get());
    ASSERT_NE(nullptr, chain);
    // A flat chain holds one operand more than it has operators, the first operand having no
    // operator in front of it.
    EXPECT_EQ(depth + 1, chain->GetCount());
    EXPECT_EQ(depth, chain->GetOperatorCount());
    EXPECT_EQ(1 - depth * 0.5, flatSum->Evaluate());

    // The nesting around a chain is kept as it is.
    std::unique_ptr<IFunction> curve(
        BuildFunctionFromFormula(("abs(-(x" + Repeat("+x", depth) + "))").c_str(), "x"));
    ASSERT_NE(nullptr, curve);
    // There are depth + 1 copies of x, each 2; the minus makes the sum negative and abs turns it
    // back.
    EXPECT_EQ((depth + 1) * 2.0, curve->Evaluate(2.0));
    // Walks inwards through entry 0, the operand, of each composition: abs holds the negation, and
    // the negation holds the flat chain.
    const CFunctionsComposition* outer = dynamic_cast<const CFunctionsComposition*>(curve.get());
    ASSERT_NE(nullptr, outer);
    const CFunctionsComposition* negation = dynamic_cast<const CFunctionsComposition*>(outer->GetFunction(0));
    ASSERT_NE(nullptr, negation);
    EXPECT_NE(nullptr, dynamic_cast<const CFunctionsChain*>(negation->GetFunction(0)));
}

// Formulas that build and one that fails are run side by side on the worker threads, so any state
// the parser or builders share would be used concurrently.
TEST(FormulaBuildersTest, BuildsFromSeveralThreadsAtOnce)
{
    // The worker counts failures and returns the number, since gtest's ASSERT macros can only be
    // used in functions that return void.
    ExpectNoFailuresOnThreads(8, 10, [](int, int) {
        int failures = 0;
        for (const SCurveCase& c : kCurveCases)
        {
            std::unique_ptr<IFunction> curve(BuildFunctionFromFormula(c.formula, "x"));
            // The null test comes first, so a failed build is counted instead of dereferenced. The
            // point 1.5 is not one of the sweep points.
            if (curve == nullptr || !Same(c.expected(1.5), curve->Evaluate(1.5)))
                ++failures;
        }
        if (BuildConstantFromFormula("1 + foo") != nullptr)
            ++failures;
        return failures;
    });
}

} // namespace
