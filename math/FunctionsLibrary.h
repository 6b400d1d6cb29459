#pragma once

// The plain scalar functions behind the function objects.
//
// Every function is a static member, stateless and free of side effects, so
// its address can be the template argument of a function-object family:
// TFunction<&FunctionsLibrary::Abs>, TBinaryFunction<&FunctionsLibrary::Sum>.
// None checks its arguments: results follow IEEE 754 double arithmetic and
// the C math library (infinities and NaN included) unless noted.
//
// The normalised exponential / logarithmic pairs (k = none, 1, 2, 3) map
// [0, 1] onto [0, 1] with base B = 2, 11, 101, 1001 and scale S = B - 1:
//   NormExp_k(x) = (exp(x * ln B) - 1) * (1 / S)
//   NormLog_k(x) = log(x * S + 1) * (1 / ln B)
// Each pair is inverse on [0, 1]; a higher k bends the curve more. The
// constants and the order of operations are fixed because stored parameter
// curves rely on the exact values.

namespace Tavrel {
namespace Math {

class FunctionsLibrary
{
public:
    // ---- one argument
    static double Identity(double x);
    // -x: 0 gives -0.
    static double Negate(double x);
    // 1 when x == 0 (either sign), otherwise 0; NaN gives 0.
    static double Not(double x);
    static double Square(double x);
    // sqrt(x); 0 for x < 0; NaN stays NaN.
    static double SquareRoot(double x);
    static double Exp(double x);
    // Natural logarithm: 0 gives -inf, negative x NaN.
    static double Log(double x);
    static double NormExp(double x);
    static double NormLog(double x);
    static double NormExp1(double x);
    static double NormLog1(double x);
    static double NormExp2(double x);
    static double NormLog2(double x);
    static double NormExp3(double x);
    static double NormLog3(double x);
    // 20 * log10(x), gain to decibels; no floor (0 gives -inf).
    static double TodB(double x);
    // 10 ^ (x / 20), decibels to gain.
    static double FromdB(double x);
    // 10 ^ (x / 20) as exp (x ln 10 / 20), for values converted again and
    // again (a ramp's per-sample steps): a fraction of the power's cost,
    // within 4e-16 + |x| 2e-17 of 10 ^ (x / 20) (relative: 2.8e-15 at
    // 120 dB), but not FromdB's value bit for bit.
    static double FromdBByExp(double x);
    static double Cos(double x);
    static double Sin(double x);
    static double Tan(double x);
    static double Cosh(double x);
    static double Sinh(double x);
    static double Tanh(double x);
    static double Floor(double x);
    static double Ceil(double x);
    // Half away from zero through a 32-bit signed integer; a result outside
    // that range, and NaN, give -2147483648.
    static double Round(double x);
    static double Abs(double x);

    // ---- two arguments (a is x and b is y in the binary family)
    static double Average(double a, double b);
    // b when a < b, otherwise a (equal values and NaN in either place give a).
    static double Max(double a, double b);
    // b when b < a, otherwise a (equal values and NaN in either place give a).
    static double Min(double a, double b);
    static double Sum(double a, double b);
    static double Difference(double a, double b);
    static double Product(double a, double b);
    static double Power(double a, double b);
    static double Division(double a, double b);
    // Length of the vector (a, b); not a remainder.
    static double Module(double a, double b);
    // |a - b|.
    static double Distance(double a, double b);
    // The comparisons and logical functions return exactly 1.0 or 0.0 and
    // treat every non-zero value, NaN included, as true.
    static double Equality(double a, double b);
    static double NotEqual(double a, double b);
    static double LowerThan(double a, double b);
    static double LowerThanEqual(double a, double b);
    static double GreaterThan(double a, double b);
    static double GreaterThanEqual(double a, double b);
    static double And(double a, double b);
    static double Or(double a, double b);
    // Remainder of the truncating integer division of the 32-bit integer
    // parts (sign of the dividend). Where the division has no value (a
    // divisor whose integer is 0, or -2147483648 by -1) the result is 0.
    static double Modulo(double a, double b);
    static double X(double a, double b);
    static double Y(double a, double b);

    // ---- range mappings
    // (x - min) / (max - min); x - min when max == min or either is NaN.
    static double Normalize(double x, double min, double max);
    // (max - min) * x + min.
    static double Denormalize(double x, double min, double max);
};

} // namespace Math
} // namespace Tavrel
