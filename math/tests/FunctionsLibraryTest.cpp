/*
 * Checks the static numeric functions of FunctionsLibrary against formulas written here, against
 * fixed values and against general properties. Tables pair a library function with a reference of
 * the same signature, and loops run both over the inputs of kSweep, with one or two arguments.
 * SameDouble is the usual judge and demands equal bits, so an algebraically equal but reordered
 * formula can fail. Tolerances are used only where constants or rounding may differ in the last
 * place. The tests share nothing but constant tables, so they can run in any order.
 */
#include "math/FunctionsLibrary.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

using Tavrel::Math::FunctionsLibrary;

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Same value, bit for bit (signed zeros told apart), or both NaN.
::testing::AssertionResult SameDouble(double expected, double actual)
{
    // NaN needs its own branch, since it compares unequal to itself and two NaNs may differ in
    // sign or payload bits.
    if (std::isnan(expected) && std::isnan(actual))
        return ::testing::AssertionSuccess();
    // Comparing bytes instead of using == keeps 0.0 and -0.0 apart, which == treats as equal.
    // Negate(0) must give -0.0, for example, and a plain 0.0 is refused.
    if (std::memcmp(&expected, &actual, sizeof(double)) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << " got " << actual;
}

// Chosen for edges: halves for rounding, both zeros, the infinities and NaN. Squaring 1e300
// overflows to infinity and squaring 1e-300 underflows to 0. The 27 values make 729 pairs in the
// two-argument tests, so each value added lengthens those loops noticeably.
const double kSweep[] = {-1e300, -1000.0, -7.5, -3.0, -2.5, -1.0, -0.5, -0.4, -1e-300, -0.0, 0.0, 1e-300,
                         0.25,   0.4,     0.5,  0.75, 1.0,  1.5,  2.0,  2.5,  3.0,    7.9,  100.0, 1e300,
                         kInf,   -kInf,   kNaN};

// Returns its argument unchanged: the angles handed to Cos, Sin and Tan are already in radians,
// and no scaling may be added.
double Radians(double x) { return x; }

// ---------------------------------------------------------------------------
// One argument, against the C library computed here.

struct UnaryCase
{
    // Not only a label: a name that starts with "Norm" selects the tolerant comparison in the test
    // below, so renaming a row can change how strictly it is checked.
    const char* name;
    double (*function)(double);
    double (*reference)(double);
};

double RefIdentity(double x) { return x; }
double RefNegate(double x) { return -x; }
// -0.0 equals 0.0 and so gives 1. NaN equals nothing and gives 0, which makes it count as true.
double RefNot(double x) { return x == 0.0 ? 1.0 : 0.0; }
double RefSquare(double x) { return x * x; }
// Negative input gives 0 instead of NaN. NaN itself fails the comparison, reaches sqrt and stays
// NaN.
double RefSquareRoot(double x) { return x < 0.0 ? 0.0 : std::sqrt(x); }
double RefExp(double x) { return std::exp(x); }
double RefLog(double x) { return std::log(x); }
// This is 2^x - 1, which maps 0 to 0 and 1 to 1 and bends in between: 0.5 gives about 0.414.
double RefNormExp(double x) { return std::exp(x * std::log(2.0)) - 1.0; }
double RefNormLog(double x) { return std::log(x + 1.0) * (1.0 / std::log(2.0)); }
// The same shape with base 11: (11^x - 1) / 10 still runs from 0 to 1. The next two families use
// 101 with 0.01 and 1001 with 0.001, so in each the factor undoes base minus one.
double RefNormExp1(double x) { return (std::exp(x * std::log(11.0)) - 1.0) * 0.1; }
// The inverse of the function above: for x = 1 the inner value is 11, and log(11) / log(11) is 1.
double RefNormLog1(double x) { return std::log(x * 10.0 + 1.0) * (1.0 / std::log(11.0)); }
double RefNormExp2(double x) { return (std::exp(x * std::log(101.0)) - 1.0) * 0.01; }
double RefNormLog2(double x) { return std::log(x * 100.0 + 1.0) * (1.0 / std::log(101.0)); }
double RefNormExp3(double x) { return (std::exp(x * std::log(1001.0)) - 1.0) * 0.001; }
double RefNormLog3(double x) { return std::log(x * 1000.0 + 1.0) * (1.0 / std::log(1001.0)); }
double RefTodB(double x) { return 20.0 * std::log10(x); }
// The exponent is x * 0.05, not x / 20. The two can round differently, and the row for FromdB is
// compared bit for bit.
double RefFromdB(double x) { return std::pow(10.0, x * 0.05); }
double RefCos(double x) { return std::cos(Radians(x)); }
double RefSin(double x) { return std::sin(Radians(x)); }
double RefTan(double x) { return std::tan(Radians(x)); }
double RefCosh(double x) { return std::cosh(x); }
double RefSinh(double x) { return std::sinh(x); }
double RefTanh(double x) { return std::tanh(x); }
double RefFloor(double x) { return std::floor(x); }
double RefCeil(double x) { return std::ceil(x); }
double RefAbs(double x) { return std::fabs(x); }
double RefRound(double x)
{
    // Adds half a unit away from zero, so that cutting off the fraction rounds ties outwards: 2.5
    // becomes 3.0 and gives 3, -2.5 becomes -3.0 and gives -3. The addition is itself rounded,
    // which is why 0.49999999999999994 ends up as 1.
    const double t = x <= 0.0 ? x - 0.5 : x + 0.5;
    const double truncated = std::trunc(t);
    // Written as a negated range check so that NaN, which fails both comparisons, also lands here.
    // Anything outside the int32 range gives the lowest int32, whatever its sign: 3e9 and -3e9
    // both become -2147483648.
    if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0))
        return -2147483648.0;
    // For -0.4 the steps are -0.9, then -0.0, and finally 0.0. Without this line the bitwise
    // comparison would fail on the sign.
    return truncated == 0.0 ? 0.0 : truncated; // an int32 has no -0
}

// Coverage comes from this table alone: a one-argument function is compared with its reference
// only if it has a row here.
const UnaryCase kUnaryCases[] = {
    {"Identity", &FunctionsLibrary::Identity, &RefIdentity},
    {"Negate", &FunctionsLibrary::Negate, &RefNegate},
    {"Not", &FunctionsLibrary::Not, &RefNot},
    {"Square", &FunctionsLibrary::Square, &RefSquare},
    {"SquareRoot", &FunctionsLibrary::SquareRoot, &RefSquareRoot},
    {"Exp", &FunctionsLibrary::Exp, &RefExp},
    {"Log", &FunctionsLibrary::Log, &RefLog},
    {"NormExp", &FunctionsLibrary::NormExp, &RefNormExp},
    {"NormLog", &FunctionsLibrary::NormLog, &RefNormLog},
    {"NormExp1", &FunctionsLibrary::NormExp1, &RefNormExp1},
    {"NormLog1", &FunctionsLibrary::NormLog1, &RefNormLog1},
    {"NormExp2", &FunctionsLibrary::NormExp2, &RefNormExp2},
    {"NormLog2", &FunctionsLibrary::NormLog2, &RefNormLog2},
    {"NormExp3", &FunctionsLibrary::NormExp3, &RefNormExp3},
    {"NormLog3", &FunctionsLibrary::NormLog3, &RefNormLog3},
    {"TodB", &FunctionsLibrary::TodB, &RefTodB},
    {"FromdB", &FunctionsLibrary::FromdB, &RefFromdB},
    {"Cos", &FunctionsLibrary::Cos, &RefCos},
    {"Sin", &FunctionsLibrary::Sin, &RefSin},
    {"Tan", &FunctionsLibrary::Tan, &RefTan},
    {"Cosh", &FunctionsLibrary::Cosh, &RefCosh},
    {"Sinh", &FunctionsLibrary::Sinh, &RefSinh},
    {"Tanh", &FunctionsLibrary::Tanh, &RefTanh},
    {"Floor", &FunctionsLibrary::Floor, &RefFloor},
    {"Ceil", &FunctionsLibrary::Ceil, &RefCeil},
    {"Round", &FunctionsLibrary::Round, &RefRound},
    {"Abs", &FunctionsLibrary::Abs, &RefAbs},
};

TEST(FunctionsLibraryTest, UnaryFunctionsFollowTheCMathLibrary)
{
    for (const UnaryCase& c : kUnaryCases)
    {
        for (double x : kSweep)
        {
            const double expected = c.reference(x);
            const double actual = c.function(x);
            // The normalised families are written with constants rounded to
            // the nearest double, which may differ from the library's log in
            // the last place.
            if (std::strncmp(c.name, "Norm", 4) == 0 && std::isfinite(expected) && std::isfinite(actual))
            {
                // The tolerance is relative above magnitude 1 and absolute below it: an expected
                // value of 100 allows 1e-10, and 0.01 allows 1e-12.
                EXPECT_NEAR(expected, actual, 1e-12 * std::fmax(1.0, std::fabs(expected))) << c.name << "(" << x << ")";
            }
            else
            {
                // Infinite and NaN results of the Norm functions also come here, where a
                // difference within a tolerance would mean nothing.
                EXPECT_TRUE(SameDouble(expected, actual)) << c.name << "(" << x << ")";
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Two arguments.

struct BinaryCase
{
    const char* name;
    double (*function)(double, double);
    double (*reference)(double, double);
};

double RefAverage(double a, double b) { return (a + b) * 0.5; }
// The order of the comparison decides ties and NaN. A comparison with NaN is false, so the first
// argument wins: Max(NaN, 1) is NaN, but Max(1, NaN) is 1. For 0.0 and -0.0 the first one is
// returned too.
double RefMax(double a, double b) { return a < b ? b : a; }
// Asks b < a, not a < b, so that the first argument is again kept on ties and on NaN, as in
// RefMax.
double RefMin(double a, double b) { return b < a ? b : a; }
double RefSum(double a, double b) { return a + b; }
double RefDifference(double a, double b) { return a - b; }
double RefProduct(double a, double b) { return a * b; }
double RefPower(double a, double b) { return std::pow(a, b); }
double RefDivision(double a, double b) { return a / b; }
// The plain formula, not std::hypot: with 1e300 the square overflows and the result is infinity,
// where hypot would stay finite.
double RefModule(double a, double b) { return std::sqrt(a * a + b * b); }
double RefDistance(double a, double b) { return std::fabs(a - b); }
// Exact comparison without any tolerance: 0.1 + 0.2 and 0.3 are not equal, while 0.0 and -0.0 are.
double RefEquality(double a, double b) { return a == b ? 1.0 : 0.0; }
double RefNotEqual(double a, double b) { return a != b ? 1.0 : 0.0; }
double RefLowerThan(double a, double b) { return a < b ? 1.0 : 0.0; }
double RefLowerThanEqual(double a, double b) { return a <= b ? 1.0 : 0.0; }
double RefGreaterThan(double a, double b) { return a > b ? 1.0 : 0.0; }
double RefGreaterThanEqual(double a, double b) { return a >= b ? 1.0 : 0.0; }
double RefX(double a, double) { return a; }
double RefY(double, double b) { return b; }

// And, Or, Modulo, Normalize and Denormalize have no row here; the tests further down deal with
// them.
const BinaryCase kBinaryCases[] = {
    {"Average", &FunctionsLibrary::Average, &RefAverage},
    {"Max", &FunctionsLibrary::Max, &RefMax},
    {"Min", &FunctionsLibrary::Min, &RefMin},
    {"Sum", &FunctionsLibrary::Sum, &RefSum},
    {"Difference", &FunctionsLibrary::Difference, &RefDifference},
    {"Product", &FunctionsLibrary::Product, &RefProduct},
    {"Power", &FunctionsLibrary::Power, &RefPower},
    {"Division", &FunctionsLibrary::Division, &RefDivision},
    {"Module", &FunctionsLibrary::Module, &RefModule},
    {"Distance", &FunctionsLibrary::Distance, &RefDistance},
    {"Equality", &FunctionsLibrary::Equality, &RefEquality},
    {"NotEqual", &FunctionsLibrary::NotEqual, &RefNotEqual},
    {"LowerThan", &FunctionsLibrary::LowerThan, &RefLowerThan},
    {"LowerThanEqual", &FunctionsLibrary::LowerThanEqual, &RefLowerThanEqual},
    {"GreaterThan", &FunctionsLibrary::GreaterThan, &RefGreaterThan},
    {"GreaterThanEqual", &FunctionsLibrary::GreaterThanEqual, &RefGreaterThanEqual},
    {"X", &FunctionsLibrary::X, &RefX},
    {"Y", &FunctionsLibrary::Y, &RefY},
};

// Every ordered pair is tried, including (a, b) and (b, a), because several functions depend on
// the order of their arguments. The 18 rows make 13122 checks.
TEST(FunctionsLibraryTest, BinaryFunctionsFollowTheCMathLibrary)
{
    for (const BinaryCase& c : kBinaryCases)
        for (double a : kSweep)
            for (double b : kSweep)
                EXPECT_TRUE(SameDouble(c.reference(a, b), c.function(a, b))) << c.name << "(" << a << ", " << b << ")";
}

TEST(FunctionsLibraryTest, ComparisonsAndLogicReturnExactlyOneOrZero)
{
    double (*const functions[])(double, double) = {
        &FunctionsLibrary::Equality,  &FunctionsLibrary::NotEqual,    &FunctionsLibrary::LowerThan,
        &FunctionsLibrary::LowerThanEqual, &FunctionsLibrary::GreaterThan, &FunctionsLibrary::GreaterThanEqual,
        &FunctionsLibrary::And,       &FunctionsLibrary::Or};
    for (auto function : functions)
        for (double a : kSweep)
            for (double b : kSweep)
            {
                const double r = function(a, b);
                // SameDouble also rejects -0.0 as the "false" result, so the answer can be stored
                // or compared by its bits.
                EXPECT_TRUE(SameDouble(1.0, r) || SameDouble(0.0, r)) << a << ", " << b << " gave " << r;
            }
    for (double a : kSweep)
        for (double b : kSweep)
        {
            // Truth is "not equal to zero" on the double itself. NaN and 0.5 are therefore true
            // and -0.0 is false; cutting the value to an integer first would turn 0.5 into false.
            const bool ta = a != 0.0;
            const bool tb = b != 0.0;
            // Logical, not bitwise: And(2, -3) is 1, although the integer operation 2 & -3 gives
            // 0.
            EXPECT_EQ(ta && tb ? 1.0 : 0.0, FunctionsLibrary::And(a, b)) << a << ", " << b;
            EXPECT_EQ(ta || tb ? 1.0 : 0.0, FunctionsLibrary::Or(a, b)) << a << ", " << b;
        }
}

// ---------------------------------------------------------------------------
// The values stored presets and filters rely on.

// The normalised families are stored curve shapes: their values are the
// documented operations in doubles, in the documented order, with the
// documented constants (a scale by 0.1 and a division by 10 differ in the
// last place for a third of the inputs). Swept finely over 0..1, where the
// response curves use them, and over the general sweep.
TEST(FunctionsLibraryTest, NormalisedFamiliesKeepTheirOrderOfOperations)
{
    // The constants are literals here, unlike in the RefNorm functions, which call std::log for
    // them. That removes the last-place difference allowed for above, so these rows can be
    // compared exactly. Changing 0.1 into a division by 10, or regrouping the terms, would fail.
    const UnaryCase cases[] = {
        {"NormExp", &FunctionsLibrary::NormExp, [](double x) { return std::exp(x * 0.6931471805599453) - 1.0; }},
        {"NormLog", &FunctionsLibrary::NormLog, [](double x) { return std::log(x + 1.0) * 1.4426950408889634; }},
        {"NormExp1", &FunctionsLibrary::NormExp1,
         [](double x) { return (std::exp(x * 2.3978952727983707) - 1.0) * 0.1; }},
        {"NormLog1", &FunctionsLibrary::NormLog1,
         [](double x) { return std::log(x * 10.0 + 1.0) * 0.4170323914242463; }},
        {"NormExp2", &FunctionsLibrary::NormExp2,
         [](double x) { return (std::exp(x * 4.61512051684126) - 1.0) * 0.01; }},
        {"NormLog2", &FunctionsLibrary::NormLog2,
         [](double x) { return std::log(x * 100.0 + 1.0) * 0.21667906533553166; }},
        {"NormExp3", &FunctionsLibrary::NormExp3,
         [](double x) { return (std::exp(x * 6.90875477931522) - 1.0) * 0.001; }},
        {"NormLog3", &FunctionsLibrary::NormLog3,
         [](double x) { return std::log(x * 1000.0 + 1.0) * 0.1447438839476537; }},
    };
    std::vector<double> inputs(std::begin(kSweep), std::end(kSweep));
    // Each input is computed from the integer i, so no error builds up and both 0 and 1 are hit
    // exactly. With the general sweep this makes 228 inputs for each function.
    for (int i = 0; i <= 200; ++i)
        inputs.push_back(i / 200.0);
    for (const UnaryCase& c : cases)
    {
        for (double x : inputs)
            EXPECT_TRUE(SameDouble(c.reference(x), c.function(x))) << c.name << "(" << x << ")";
    }
}

// The library is called while the table is being filled, not in the loop, so the loop only
// compares numbers that are already computed.
struct ValueCase
{
    const char* what;
    double expected;
    double actual;
};

// The expected values are written out by hand or as simple constants, so a mistake copied into
// both a library function and its reference above would still show. Values such as
// 1.0000000000000002 for NormExp1(1) are meant exactly: they fix the rounding of the stored curves
// and must not be tidied to 1.
TEST(FunctionsLibraryTest, DocumentedValues)
{
    // Modulo cuts both operands to integers first: (7.9, 3.9) is 7 % 3 = 1, and (5, 0.5) has
    // divisor 0 and gives 0. The sign follows the first operand, so (-7, 3) is -1. Normalize(3, 2,
    // 4) is (3 - 2) / (4 - 2) = 0.5, but with an empty or NaN range only the difference remains:
    // (5, 2, 2) gives 3. For (4, 4, 2) the quotient is 0 / -2, hence -0.0.
    const ValueCase cases[] = {
        {"NormExp(1)", 1.0, FunctionsLibrary::NormExp(1.0)},
        {"NormExp1(1)", 1.0000000000000002, FunctionsLibrary::NormExp1(1.0)},
        {"NormExp3(1)", 0.9999999999999999, FunctionsLibrary::NormExp3(1.0)},
        {"NormExp(0)", 0.0, FunctionsLibrary::NormExp(0.0)},
        {"NormExp2(0)", 0.0, FunctionsLibrary::NormExp2(0.0)},
        {"NormLog(0)", 0.0, FunctionsLibrary::NormLog(0.0)},
        {"NormLog1(0)", 0.0, FunctionsLibrary::NormLog1(0.0)},
        {"NormLog2(0)", 0.0, FunctionsLibrary::NormLog2(0.0)},
        {"NormLog3(0)", 0.0, FunctionsLibrary::NormLog3(0.0)},
        {"NormLog(1)", 1.0, FunctionsLibrary::NormLog(1.0)},
        {"NormLog1(1)", 1.0, FunctionsLibrary::NormLog1(1.0)},
        {"NormLog2(1)", 1.0, FunctionsLibrary::NormLog2(1.0)},
        {"NormLog3(1)", 1.0, FunctionsLibrary::NormLog3(1.0)},
        {"NormLog2(NormExp2(0.5))", 0.5, FunctionsLibrary::NormLog2(FunctionsLibrary::NormExp2(0.5))},
        {"TodB(1)", 0.0, FunctionsLibrary::TodB(1.0)},
        {"TodB(0.5)", -6.020599913279624, FunctionsLibrary::TodB(0.5)},
        {"TodB(0)", -kInf, FunctionsLibrary::TodB(0.0)},
        {"TodB(-1)", kNaN, FunctionsLibrary::TodB(-1.0)},
        {"FromdB(0)", 1.0, FunctionsLibrary::FromdB(0.0)},
        {"FromdB(20)", 10.0, FunctionsLibrary::FromdB(20.0)},
        {"FromdB(-20)", 0.1, FunctionsLibrary::FromdB(-20.0)},
        {"Round(2.5)", 3.0, FunctionsLibrary::Round(2.5)},
        {"Round(-2.5)", -3.0, FunctionsLibrary::Round(-2.5)},
        {"Round(-0.4)", 0.0, FunctionsLibrary::Round(-0.4)},
        {"Round(0.49999999999999994)", 1.0, FunctionsLibrary::Round(0.49999999999999994)},
        {"Round(3e9)", -2147483648.0, FunctionsLibrary::Round(3e9)},
        {"Round(-3e9)", -2147483648.0, FunctionsLibrary::Round(-3e9)},
        {"Round(NaN)", -2147483648.0, FunctionsLibrary::Round(kNaN)},
        {"Round(2147483646.6)", 2147483647.0, FunctionsLibrary::Round(2147483646.6)},
        {"Modulo(7.9, 3.9)", 1.0, FunctionsLibrary::Modulo(7.9, 3.9)},
        {"Modulo(7, 3)", 1.0, FunctionsLibrary::Modulo(7.0, 3.0)},
        {"Modulo(-7, 3)", -1.0, FunctionsLibrary::Modulo(-7.0, 3.0)},
        {"Modulo(7, -3)", 1.0, FunctionsLibrary::Modulo(7.0, -3.0)},
        {"Modulo(5, 0.5)", 0.0, FunctionsLibrary::Modulo(5.0, 0.5)},
        {"Modulo(5, 0)", 0.0, FunctionsLibrary::Modulo(5.0, 0.0)},
        {"Modulo(-2147483648, -1)", 0.0, FunctionsLibrary::Modulo(-2147483648.0, -1.0)},
        {"Modulo(NaN, 3)", -2.0, FunctionsLibrary::Modulo(kNaN, 3.0)}, // -2147483648 % 3
        {"SquareRoot(-4)", 0.0, FunctionsLibrary::SquareRoot(-4.0)},
        {"SquareRoot(NaN)", kNaN, FunctionsLibrary::SquareRoot(kNaN)},
        {"Log(0)", -kInf, FunctionsLibrary::Log(0.0)},
        {"Log(-1)", kNaN, FunctionsLibrary::Log(-1.0)},
        {"Division(1, 0)", kInf, FunctionsLibrary::Division(1.0, 0.0)},
        {"Division(-1, 0)", -kInf, FunctionsLibrary::Division(-1.0, 0.0)},
        {"Division(0, 0)", kNaN, FunctionsLibrary::Division(0.0, 0.0)},
        {"Max(1, 2)", 2.0, FunctionsLibrary::Max(1.0, 2.0)},
        {"Max(2, 2)", 2.0, FunctionsLibrary::Max(2.0, 2.0)},
        {"Max(NaN, 1)", kNaN, FunctionsLibrary::Max(kNaN, 1.0)},
        {"Max(1, NaN)", 1.0, FunctionsLibrary::Max(1.0, kNaN)},
        {"Min(NaN, 1)", kNaN, FunctionsLibrary::Min(kNaN, 1.0)},
        {"Min(1, NaN)", 1.0, FunctionsLibrary::Min(1.0, kNaN)},
        {"Min(1, 2)", 1.0, FunctionsLibrary::Min(1.0, 2.0)},
        {"Not(-0)", 1.0, FunctionsLibrary::Not(-0.0)},
        {"Not(NaN)", 0.0, FunctionsLibrary::Not(kNaN)},
        {"Not(0.5)", 0.0, FunctionsLibrary::Not(0.5)},
        {"Negate(0)", -0.0, FunctionsLibrary::Negate(0.0)},
        {"Abs(-0)", 0.0, FunctionsLibrary::Abs(-0.0)},
        {"Equality(NaN, NaN)", 0.0, FunctionsLibrary::Equality(kNaN, kNaN)},
        {"Equality(0.1 + 0.2, 0.3)", 0.0, FunctionsLibrary::Equality(0.1 + 0.2, 0.3)},
        {"NotEqual(NaN, NaN)", 1.0, FunctionsLibrary::NotEqual(kNaN, kNaN)},
        {"Module(3, 4)", 5.0, FunctionsLibrary::Module(3.0, 4.0)},
        {"Distance(3, -4)", 7.0, FunctionsLibrary::Distance(3.0, -4.0)},
        {"Power(2, 0.5)", std::sqrt(2.0), FunctionsLibrary::Power(2.0, 0.5)},
        {"And(2, -3)", 1.0, FunctionsLibrary::And(2.0, -3.0)},
        {"And(2, 0)", 0.0, FunctionsLibrary::And(2.0, 0.0)},
        {"Or(0, -3)", 1.0, FunctionsLibrary::Or(0.0, -3.0)},
        {"Or(0, 0)", 0.0, FunctionsLibrary::Or(0.0, -0.0)},
        {"Normalize(5, 2, 2)", 3.0, FunctionsLibrary::Normalize(5.0, 2.0, 2.0)},
        {"Normalize(5, 2, NaN)", 3.0, FunctionsLibrary::Normalize(5.0, 2.0, kNaN)},
        {"Normalize(3, 2, 4)", 0.5, FunctionsLibrary::Normalize(3.0, 2.0, 4.0)},
        {"Normalize(4, 4, 2)", -0.0, FunctionsLibrary::Normalize(4.0, 4.0, 2.0)},
        {"Denormalize(0.5, 2, 4)", 3.0, FunctionsLibrary::Denormalize(0.5, 2.0, 4.0)},
        {"Denormalize(0, 2, 4)", 2.0, FunctionsLibrary::Denormalize(0.0, 2.0, 4.0)},
    };
    for (const ValueCase& c : cases)
        EXPECT_TRUE(SameDouble(c.expected, c.actual)) << c.what;
}

TEST(FunctionsLibraryTest, NormalisedPairsAreInverseOnTheUnitInterval)
{
    // Pairs a curve with its inverse. The loop tries both orders of application, because an error
    // near one end may be visible in only one of them.
    struct Pair
    {
        double (*exp)(double);
        double (*log)(double);
    };
    const Pair pairs[] = {{&FunctionsLibrary::NormExp, &FunctionsLibrary::NormLog},
                          {&FunctionsLibrary::NormExp1, &FunctionsLibrary::NormLog1},
                          {&FunctionsLibrary::NormExp2, &FunctionsLibrary::NormLog2},
                          {&FunctionsLibrary::NormExp3, &FunctionsLibrary::NormLog3}};
    // Starts above the first midpoint. The values at 0.5 are then about 0.414, 0.232, 0.090 and
    // 0.031, so the pairs must stay listed from the weakest bend to the strongest.
    double previousMid = 1.0;
    for (const Pair& p : pairs)
    {
        for (int i = 0; i <= 100; ++i)
        {
            const double x = i / 100.0;
            EXPECT_NEAR(x, p.log(p.exp(x)), 1e-12);
            EXPECT_NEAR(x, p.exp(p.log(x)), 1e-12);
            // The point 0 has no predecessor, so the check for strict increase starts with the
            // second one.
            if (i > 0)
            {
                EXPECT_LT(p.exp((i - 1) / 100.0), p.exp(x)); // increasing
            }
        }
        // A higher k bends the curve more.
        const double mid = p.exp(0.5);
        // All the curves meet at 0 and 1, so the midpoint shows the bend: the lower it lies, the
        // stronger the curve.
        EXPECT_LT(mid, previousMid);
        previousMid = mid;
    }
}

// The extremes sit on and just beyond the int32 limits. In integer arithmetic a divisor of 0, or
// the lowest int32 divided by -1, can stop the process, so reaching the end of the loops is itself
// part of the result.
TEST(FunctionsLibraryTest, RoundAndModuloNeverTrapOnAnyInput)
{
    // Every combination of extreme operands returns a number.
    const double extremes[] = {-kInf, -3e9, -2147483649.0, -2147483648.0, -1.0, -0.5, 0.0,
                               0.5,   1.0,  2147483647.0,  2147483648.0,  3e9,  kInf, kNaN};
    for (double a : extremes)
    {
        EXPECT_FALSE(std::isnan(FunctionsLibrary::Round(a))) << a;
        for (double b : extremes)
            EXPECT_FALSE(std::isnan(FunctionsLibrary::Modulo(a, b))) << a << ", " << b;
    }
    // Two routes to one value: -2147483648.4 becomes -2147483648.9 and is cut to a number still in
    // range, while -2147483648.6 becomes -2147483649.1, falls outside and gets the out-of-range
    // result.
    EXPECT_EQ(-2147483648.0, FunctionsLibrary::Round(-2147483648.4));
    EXPECT_EQ(-2147483648.0, FunctionsLibrary::Round(-2147483648.6));
    // The first operand is cut to 2147483647. The second is out of range and becomes -2147483648,
    // and since its magnitude is larger, the remainder is the first operand unchanged.
    EXPECT_EQ(2147483647.0, FunctionsLibrary::Modulo(2147483647.9, 2147483648.0 * 2));
}

} // namespace

// The exponential form of the decibel conversion against 10^(x/20) in long
// double, over the ranges parameters and their per-sample ramp steps take:
// within 4e-16 + |x| 2e-17 relative (the rounding of the exponent grows with
// it); 0 dB is exactly 1, and infinities and NaN go where the power takes
// them.
TEST(FunctionsLibraryTest, FromdBByExpFollowsThePowerOfTen)
{
    // The repeated addition of 0.37 drifts slightly, which does no harm, because the reference is
    // computed from the same x.
    for (double x = -200.0; x <= 200.0; x += 0.37)
    {
        const long double expected = std::pow(10.0L, static_cast<long double>(x) / 20.0L);
        const double actual = FunctionsLibrary::FromdBByExp(x);
        // The bound scales with the expected value, so it is relative: at x = 0 it is 4e-16, and
        // at x = 200 it is 4.4e-15 of a result near 1e10.
        const long double bound = (4e-16L + std::fabs(static_cast<long double>(x)) * 2e-17L) * expected;
        EXPECT_LE(std::fabs(static_cast<long double>(actual) - expected), bound) << x;
    }
    for (double step : {1e-9, -3.5e-6, 0.0125, -0.2})
    {
        const long double expected = std::pow(10.0L, static_cast<long double>(step) / 20.0L);
        // For such small steps the factor is close to 1, and the bound is absolute and tighter
        // than the one above. A ramp multiplies by this factor once per sample, so a small error
        // in it would build up.
        EXPECT_LE(std::fabs(static_cast<long double>(FunctionsLibrary::FromdBByExp(step)) - expected), 2e-16L)
            << step;
    }
    // Exact equality is intended: a level of 0 dB must leave a signal unchanged, not nearly
    // unchanged.
    EXPECT_EQ(FunctionsLibrary::FromdBByExp(0.0), 1.0);
    // Minus infinity decibels has to give a true 0, not a tiny remainder, matching TodB(0), which
    // is minus infinity.
    EXPECT_EQ(FunctionsLibrary::FromdBByExp(-INFINITY), 0.0);
    EXPECT_EQ(FunctionsLibrary::FromdBByExp(INFINITY), INFINITY);
    EXPECT_TRUE(std::isnan(FunctionsLibrary::FromdBByExp(NAN)));
}
