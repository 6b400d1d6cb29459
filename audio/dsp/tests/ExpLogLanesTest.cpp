#include "audio/dsp/ExpLogLanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

namespace L = Tavrel::Audio::DSP::Lanes;

namespace {

double Low(__m128d value) { return _mm_cvtsd_f64(value); }
double High(__m128d value) { return _mm_cvtsd_f64(_mm_unpackhi_pd(value, value)); }

// Every value of `values` through `f`, in both lanes (each value once low,
// once high beside another).
template <class F>
void BothLanes(const std::vector<double>& values, F f, std::vector<double>& results)
{
    results.assign(values.size(), 0.0);
    for (size_t i = 0; i < values.size(); ++i)
    {
        const double other = values[(i * 7 + 3) % values.size()];
        const __m128d low = f(_mm_set_pd(other, values[i]));
        const __m128d high = f(_mm_set_pd(values[i], other));
        ASSERT_EQ(Low(low), High(high)) << values[i];
        results[i] = Low(low);
    }
}

} // namespace

// e^x within 1e-12 of the library's, relative, over the whole range:
// dense steps, the points where the nearest multiple of ln 2 changes
// (|r| at its largest), both ends, and tiny arguments.
TEST(ExpLogLanesTest, ExpFollowsTheLibraryOverItsRange)
{
    std::vector<double> xs = {0.0, -0.0, 1e-300, -1e-300, 1e-9, -1e-9, 708.0, -708.0, 1.0, -1.0};
    for (int i = -200000; i <= 200000; ++i)
        xs.push_back(708.0 * i / 200000.0);
    for (int n = -1020; n <= 1020; n += 7)
        for (double side : {-1.0, 1.0})
            xs.push_back((n + 0.5 * side) * 0.6931471805599453);
    std::vector<double> results;
    BothLanes(xs, [](__m128d x) { return L::Exp(x); }, results);
    double worst = 0.0;
    for (size_t i = 0; i < xs.size(); ++i)
    {
        if (!(std::fabs(xs[i]) <= 708.0))
            continue;
        const double expected = std::exp(xs[i]);
        const double relative = std::fabs(results[i] - expected) / expected;
        worst = std::max(worst, relative);
        ASSERT_LE(relative, 1e-12) << xs[i];
    }
    EXPECT_EQ(1.0, Low(L::Exp(_mm_set1_pd(0.0))));
    // Tighter than the bound where the series is exact to rounding.
    EXPECT_LT(worst, 5e-13);
}

// ln x within 5e-13 of the library's, absolute (a relative error of the
// power it feeds), over every normal magnitude, near 1 (where the result
// is small and the error must be too: relative there) and near the
// splitting points sqrt(2)^k, where the series' tail is largest.
TEST(ExpLogLanesTest, LogFollowsTheLibraryOverEveryNormalMagnitude)
{
    std::vector<double> xs = {0x1p-1022, 0x1.fffffffffffffp+1023, 1.0, 2.0, 0.5, std::nextafter(1.0, 2.0),
                              std::nextafter(1.0, 0.0)};
    for (int i = 0; i <= 200000; ++i)
        xs.push_back(std::exp2(-1022.0 + 2046.0 * i / 200000.0));
    for (int i = -2000; i <= 2000; ++i)
        xs.push_back(1.0 + i * 1e-6);
    for (int k = -40; k <= 40; ++k)
    {
        const double edge = std::pow(std::sqrt(2.0), k);
        xs.push_back(edge);
        xs.push_back(std::nextafter(edge, 0.0));
        xs.push_back(std::nextafter(edge, 1e300));
    }
    std::vector<double> results;
    BothLanes(xs, [](__m128d x) { return L::Log(x); }, results);
    for (size_t i = 0; i < xs.size(); ++i)
    {
        const double expected = std::log(xs[i]);
        // Near 1 the series' tail vanishes: only rounding is left.
        const double bound = std::fabs(xs[i] - 1.0) < 1e-3 ? 4.0 * DBL_EPSILON * std::fabs(expected)
                                                            : 5e-13 + 4e-16 * std::fabs(expected);
        ASSERT_LE(std::fabs(results[i] - expected), bound) << xs[i];
    }
    EXPECT_EQ(0.0, Low(L::Log(_mm_set1_pd(1.0))));
}

// ln (a / b) within 5e-13 of the exact value, absolute, for a and b over
// every normal magnitude (quotients far outside the normal range
// included), fractions close to each other (a result near 0, where only
// rounding may be left) and fractions a factor sqrt(2) apart either way,
// where the halving or doubling of one of them switches.
TEST(ExpLogLanesTest, LogRatioFollowsTheExactLogarithmOfTheQuotient)
{
    std::vector<double> as = {0x1p-1022, 0x1.fffffffffffffp+1023, 1.0, std::nextafter(1.0, 2.0), 1.9999999999999998};
    for (int i = 0; i <= 400; ++i)
        as.push_back(std::exp2(-1022.0 + 2046.0 * i / 400.0) * 1.2345);
    std::vector<double> bs = {1.0, 0x1p-1022, 0x1.fffffffffffffp+1023, 1.5, 1.9999999999999998};
    for (int i = 0; i <= 60; ++i)
        bs.push_back(std::exp2(-1000.0 + 2000.0 * i / 60.0) * 1.0 + i / 61.0);
    std::vector<std::pair<double, double>> pairs;
    for (double a : as)
        for (double b : bs)
            pairs.emplace_back(a, b);
    for (double m : {1.0, 1.1, 1.4142135623730951, 1.7, 1.99})
        for (double k : {0.70710678118654757, 1.4142135623730951, 1.0})
        {
            const double a = m * k;
            for (double v : {a, std::nextafter(a, 0.0), std::nextafter(a, 4.0)})
                for (int e : {-900, 0, 3, 700})
                    pairs.emplace_back(std::ldexp(v, e), std::ldexp(m, -e));
        }
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        const auto& other = pairs[(i * 7 + 3) % pairs.size()];
        const double a = pairs[i].first;
        const double b = pairs[i].second;
        const __m128d low = L::LogRatio(_mm_set_pd(other.first, a), _mm_set_pd(other.second, b));
        const __m128d high = L::LogRatio(_mm_set_pd(a, other.first), _mm_set_pd(b, other.second));
        ASSERT_EQ(Low(low), High(high)) << a << " / " << b;
        const long double exact = std::log(static_cast<long double>(a)) - std::log(static_cast<long double>(b));
        const double error = static_cast<double>(std::fabs(Low(low) - exact));
        ASSERT_LE(error, 5e-13 + 4e-16 * static_cast<double>(std::fabs(exact))) << a << " / " << b;
    }
    EXPECT_EQ(0.0, Low(L::LogRatio(_mm_set1_pd(3.0), _mm_set1_pd(3.0))));
}

// The range masks: what the functions accept, and nothing else.
TEST(ExpLogLanesTest, RangesAcceptExactlyTheValuesTheFunctionsServe)
{
    struct CCase
    {
        double x;
        bool exp;
        bool log;
    };
    const CCase cases[] = {
        {0.0, true, false},          {1.0, true, true},        {-1.0, true, false},
        {708.0, true, true},         {708.5, false, true},     {-708.5, false, false},
        {0x1p-1022, true, true},     {0x1p-1023, true, false}, {INFINITY, false, false},
        {-INFINITY, false, false},   {NAN, false, false},      {0x1.fffffffffffffp+1023, false, true},
    };
    for (const CCase& c : cases)
    {
        EXPECT_EQ(c.exp ? 3 : 0, _mm_movemask_pd(L::ExpRange(_mm_set1_pd(c.x)))) << c.x;
        EXPECT_EQ(c.log ? 3 : 0, _mm_movemask_pd(L::LogRange(_mm_set1_pd(c.x)))) << c.x;
    }
}

// ExpOfTwo over the arguments of the per-sample coefficients, -ln 10 / N
// for every time N from 0.001 samples up to a minute at 192 kHz (both
// orders of the pair), within 1e-12 of the library's exp, relative; and
// the library's value itself outside Exp's range and for infinities.
TEST(ExpLogLanesTest, ExpOfTwoFollowsTheLibraryOverTheCoefficientsArguments)
{
    std::vector<double> xs = {0.0, -0.0, 708.0, -708.0};
    for (int i = 0; i <= 100000; ++i)
        xs.push_back(-2.302585092994046 / std::pow(10.0, -3.0 + 10.06 * i / 100000.0));
    double worst = 0.0;
    for (size_t i = 0; i < xs.size(); ++i)
    {
        const double other = xs[(i * 7 + 3) % xs.size()];
        double a = 0.0;
        double b = 0.0;
        L::ExpOfTwo(xs[i], other, a, b);
        double c = 0.0;
        double d = 0.0;
        L::ExpOfTwo(other, xs[i], c, d);
        ASSERT_EQ(a, d) << xs[i];
        const double expected = std::exp(xs[i]);
        const double relative = expected > 0.0 ? std::fabs(a - expected) / expected : std::fabs(a);
        worst = std::max(worst, relative);
        ASSERT_LE(relative, 1e-12) << xs[i];
        ASSERT_LE(std::fabs(b - std::exp(other)), 1e-12 * std::exp(other)) << other;
    }
    EXPECT_LT(worst, 5e-13);
    const struct
    {
        double x;
    } outside[] = {{-2302.585092994046}, {-1e300}, {709.5}, {-INFINITY}, {INFINITY}};
    for (const auto& c : outside)
    {
        double a = 1.0;
        double b = 1.0;
        L::ExpOfTwo(c.x, 0.0, a, b);
        EXPECT_EQ(std::exp(c.x), a) << c.x;
        EXPECT_EQ(1.0, b);
    }
    double a = 0.0;
    double b = 0.0;
    L::ExpOfTwo(NAN, -1.0, a, b);
    EXPECT_TRUE(std::isnan(a));
    EXPECT_EQ(Low(L::Exp(_mm_set1_pd(-1.0))), b);
}
