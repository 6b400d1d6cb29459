#include "audio/dsp/ExpLogWideLanes.h"
#include "audio/dsp/LaneWidth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace L = Tavrel::Audio::DSP::Lanes;

namespace {

// The wide forms over four values at a time, through memory, so that no
// wide register crosses into code built for the floor.
TAVREL_BEGIN_WIDE_LANES
void WideExp(const double* x, double* result, double* inRange, double* orLibrary)
{
    const __m256d v = _mm256_loadu_pd(x);
    _mm256_storeu_pd(result, L::ExpWide(_mm256_and_pd(v, L::ExpRangeWide(v))));
    _mm256_storeu_pd(inRange, L::ExpRangeWide(v));
    _mm256_storeu_pd(orLibrary, L::ExpOrLibraryWide(v));
}

void WideLogRatio(const double* a, const double* b, double* result, double* inRange)
{
    const __m256d va = _mm256_loadu_pd(a);
    const __m256d vb = _mm256_loadu_pd(b);
    _mm256_storeu_pd(result, L::LogRatioWide(va, vb));
    _mm256_storeu_pd(inRange, _mm256_and_pd(L::LogRangeWide(va), L::LogRangeWide(vb)));
}
TAVREL_END_WIDE_LANES

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// Arguments for both functions: every scale, the edges of the ranges, and
// values outside them (zero, subnormal, infinite, not a number, negative).
std::vector<double> Arguments()
{
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, 708.0, -708.0, std::nextafter(708.0, 709.0),
                                  0x1p-1022, 0x1p-1030, 0x1.fffffffffffffp+1023, 1.4142135623730951,
                                  std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (int i = 0; i <= 600; ++i)
    {
        values.push_back(-720.0 + 1440.0 * i / 600.0);
        values.push_back(std::exp2(-1022.0 + 2045.0 * i / 600.0) * (1.0 + i / 601.0));
    }
    return values;
}

} // namespace

// Each lane of the wide forms gives the two-double form's value and range
// mask for its argument, bit for bit, wherever the argument stands among
// the four; outside Exp's range both take the library's exp.
TEST(ExpLogWideLanesTest, EveryLaneGivesTheTwoDoubleFormBitForBit)
{
    if (!L::WideLanes())
        GTEST_SKIP() << "the processor has no wide lanes";
    const std::vector<double> values = Arguments();
    const size_t count = values.size();
    for (size_t i = 0; i < count; ++i)
    {
        double x[4];
        double y[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            x[lane] = values[(i + lane * 131) % count];
            y[lane] = values[(i * 7 + lane * 57 + 3) % count];
        }
        double exp[4];
        double expRange[4];
        double orLibrary[4];
        double log[4];
        double logRange[4];
        WideExp(x, exp, expRange, orLibrary);
        WideLogRatio(x, y, log, logRange);
        for (int lane = 0; lane < 4; ++lane)
        {
            const __m128d v = _mm_set1_pd(x[lane]);
            const __m128d w = _mm_set1_pd(y[lane]);
            const __m128d range = L::ExpRange(v);
            ASSERT_TRUE(SameBits(_mm_cvtsd_f64(range), expRange[lane])) << x[lane];
            ASSERT_TRUE(SameBits(_mm_cvtsd_f64(L::Exp(_mm_and_pd(v, range))), exp[lane])) << x[lane];
            ASSERT_TRUE(SameBits(_mm_cvtsd_f64(L::ExpOrLibrary(v)), orLibrary[lane])) << x[lane];
            const double bothInRange = _mm_cvtsd_f64(_mm_and_pd(L::LogRange(v), L::LogRange(w)));
            ASSERT_TRUE(SameBits(bothInRange, logRange[lane])) << x[lane] << " / " << y[lane];
            if (bothInRange != 0.0)
            {
                ASSERT_TRUE(SameBits(_mm_cvtsd_f64(L::LogRatio(v, w)), log[lane])) << x[lane] << " / " << y[lane];
            }
        }
    }
}
