/*
 * Implements the stateless numeric functions that formulas and curves are built from, in forms
 * taking one, two or three doubles. Their addresses serve as template arguments for function
 * objects, as with Identity and Average in the combinations, so signatures must stay uniform.
 * Truth values are doubles: comparisons and logic return 1.0 or 0.0, and any nonzero input counts
 * as true. Rounding and the integer remainder share one truncation helper, which fixes their range
 * to 32 bits.
 */
#include "math/FunctionsLibrary.h"

#include <cmath>
#include <cstdint>

namespace Tavrel {
namespace Math {

namespace {

// Each pair holds ln(n) and its reciprocal for n = 2, 11, 101 and 1001. The two must stay matched,
// or a NormExp curve and its NormLog partner stop being inverses.
const double kLn2 = 0.6931471805599453;
const double kInvLn2 = 1.4426950408889634;
const double kLn11 = 2.3978952727983707;
const double kInvLn11 = 0.4170323914242463;
const double kLn101 = 4.61512051684126;
const double kInvLn101 = 0.21667906533553166;
const double kLn1001 = 6.90875477931522;
const double kInvLn1001 = 0.1447438839476537;

// Truncation toward zero to a 32-bit signed integer; values whose truncation
// does not fit, and NaN, give the smallest integer (the value a hardware
// conversion yields for them), never undefined behaviour.
std::int32_t TruncateToInt32(double t)
{
    // The lower bound is exclusive and one below INT32_MIN because -2147483648.5 still truncates
    // to a value that fits. NaN fails both comparisons and falls through.
    if (t > -2147483649.0 && t < 2147483648.0)
        return static_cast<std::int32_t>(t);
    return INT32_MIN;
}

} // namespace

double FunctionsLibrary::Identity(double x) { return x; }
double FunctionsLibrary::Negate(double x) { return -x; }
// NaN gives 0, in line with And and Or, which take NaN as true.
double FunctionsLibrary::Not(double x) { return x == 0.0 ? 1.0 : 0.0; }
double FunctionsLibrary::Square(double x) { return x * x; }
// Negative input is clamped to 0, but NaN fails the test and passes through the root.
double FunctionsLibrary::SquareRoot(double x) { return x < 0.0 ? 0.0 : std::sqrt(x); }
double FunctionsLibrary::Exp(double x) { return std::exp(x); }
double FunctionsLibrary::Log(double x) { return std::log(x); }

// The NormExp and NormLog pairs map 0 to 0 and 1 to 1, up to rounding, and differ in how strongly
// they bend between. NormExp1 at 0.5 gives (sqrt(11) - 1) * 0.1, about 0.232; NormExp at 0.5 gives
// about 0.414.
double FunctionsLibrary::NormExp(double x) { return std::exp(x * kLn2) - 1.0; }
double FunctionsLibrary::NormLog(double x) { return std::log(x + 1.0) * kInvLn2; }
double FunctionsLibrary::NormExp1(double x) { return (std::exp(x * kLn11) - 1.0) * 0.1; }
double FunctionsLibrary::NormLog1(double x) { return std::log(x * 10.0 + 1.0) * kInvLn11; }
double FunctionsLibrary::NormExp2(double x) { return (std::exp(x * kLn101) - 1.0) * 0.01; }
double FunctionsLibrary::NormLog2(double x) { return std::log(x * 100.0 + 1.0) * kInvLn101; }
double FunctionsLibrary::NormExp3(double x) { return (std::exp(x * kLn1001) - 1.0) * 0.001; }
double FunctionsLibrary::NormLog3(double x) { return std::log(x * 1000.0 + 1.0) * kInvLn1001; }

// An amplitude ratio of 10 gives 20; 0 gives minus infinity and a negative ratio gives NaN.
double FunctionsLibrary::TodB(double x) { return 20.0 * std::log10(x); }
double FunctionsLibrary::FromdB(double x) { return std::pow(10.0, x * 0.05); }
// ln 10 / 20.
double FunctionsLibrary::FromdBByExp(double x) { return std::exp(x * 0.11512925464970229); }

double FunctionsLibrary::Cos(double x) { return std::cos(x); }
double FunctionsLibrary::Sin(double x) { return std::sin(x); }
double FunctionsLibrary::Tan(double x) { return std::tan(x); }
double FunctionsLibrary::Cosh(double x) { return std::cosh(x); }
double FunctionsLibrary::Sinh(double x) { return std::sinh(x); }
double FunctionsLibrary::Tanh(double x) { return std::tanh(x); }
double FunctionsLibrary::Floor(double x) { return std::floor(x); }
double FunctionsLibrary::Ceil(double x) { return std::ceil(x); }

double FunctionsLibrary::Round(double x)
{
    // x > 0 and NaN take the "+ 0.5" branch; NaN then truncates to the minimum.
    const double t = x <= 0.0 ? x - 0.5 : x + 0.5;
    // Halves go away from zero: 2.5 becomes 3.0 and truncates to 3, -2.5 becomes -3.0 and gives
    // -3. Results outside the 32-bit range come back as -2147483648.
    return static_cast<double>(TruncateToInt32(t));
}

double FunctionsLibrary::Abs(double x) { return std::fabs(x); }

double FunctionsLibrary::Average(double a, double b) { return (a + b) * 0.5; }
// A comparison with NaN is false, so Max and Min then return the first argument: Max(1, NaN) is 1,
// Max(NaN, 1) is NaN.
double FunctionsLibrary::Max(double a, double b) { return a < b ? b : a; }
double FunctionsLibrary::Min(double a, double b) { return b < a ? b : a; }
double FunctionsLibrary::Sum(double a, double b) { return a + b; }
double FunctionsLibrary::Difference(double a, double b) { return a - b; }
double FunctionsLibrary::Product(double a, double b) { return a * b; }
double FunctionsLibrary::Power(double a, double b) { return std::pow(a, b); }
double FunctionsLibrary::Division(double a, double b) { return a / b; }
double FunctionsLibrary::Module(double a, double b) { return std::sqrt(a * a + b * b); }
double FunctionsLibrary::Distance(double a, double b) { return std::fabs(a - b); }
double FunctionsLibrary::Equality(double a, double b) { return a == b ? 1.0 : 0.0; }
double FunctionsLibrary::NotEqual(double a, double b) { return a != b ? 1.0 : 0.0; }
double FunctionsLibrary::LowerThan(double a, double b) { return a < b ? 1.0 : 0.0; }
double FunctionsLibrary::LowerThanEqual(double a, double b) { return a <= b ? 1.0 : 0.0; }
double FunctionsLibrary::GreaterThan(double a, double b) { return a > b ? 1.0 : 0.0; }
double FunctionsLibrary::GreaterThanEqual(double a, double b) { return a >= b ? 1.0 : 0.0; }
double FunctionsLibrary::And(double a, double b) { return (a != 0.0 && b != 0.0) ? 1.0 : 0.0; }
double FunctionsLibrary::Or(double a, double b) { return (a != 0.0 || b != 0.0) ? 1.0 : 0.0; }

double FunctionsLibrary::Modulo(double a, double b)
{
    // Both operands lose their fraction before the division, and the result takes the dividend's
    // sign: -7.9 and 3.5 become -7 % 3, which is -1. A divisor such as 0.5 truncates to 0.
    const std::int32_t dividend = TruncateToInt32(a);
    const std::int32_t divisor = TruncateToInt32(b);
    // Integer division by 0 and INT32_MIN % -1 would trap; neither has a
    // remainder worth reporting, so both give 0.
    if (divisor == 0 || (dividend == INT32_MIN && divisor == -1))
        return 0.0;
    return static_cast<double>(dividend % divisor);
}

double FunctionsLibrary::X(double a, double /*b*/) { return a; }
double FunctionsLibrary::Y(double /*a*/, double b) { return b; }

double FunctionsLibrary::Normalize(double x, double min, double max)
{
    // An empty range would divide by zero, so only the offset from min is returned. A NaN max
    // takes the same path and leaves the result finite for finite x and min.
    if (max == min || std::isnan(max) || std::isnan(min))
        return x - min;
    return (x - min) / (max - min);
}

// Undoes Normalize when the bounds differ: with 10 and 20, 12.5 normalizes to 0.25 and 0.25 maps
// back to 12.5. With equal finite bounds, every finite x gives min.
double FunctionsLibrary::Denormalize(double x, double min, double max) { return (max - min) * x + min; }

} // namespace Math
} // namespace Tavrel
