/*
 * Checks the real, complex, cosine and sine transforms against sums taken straight from their
 * definitions in long double. A seeded signal is kept untouched for the reference while a copy is
 * transformed in place. The work arrays start zeroed, the first transform builds its tables in
 * them and later calls reuse them, so the counts in ip[0] and ip[1] are state that several tests
 * watch. Most tolerances grow with the size n because rounding errors add up over longer sums. The
 * closing test switches the lane width for the code under test and has to switch it back.
 */
#include "audio/filters/RealFFT.h"

#include "audio/dsp/LaneWidth.h"

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/tests/allocation/AllocationCounter.h"

namespace {

using namespace Tavrel::Audio::DSP::Algorithm;

const long double kPi = 3.141592653589793238462643383279502884L;

// Work arrays sized for the largest transform of every routine of a size n
// (the cosine transforms need n/4 + n table entries).
struct CWork
{
    // The zeros matter as much as the sizes: a zero in ip[0] tells the first transform that no
    // tables exist yet. For n = 1024 this gives 45 + 8 = 53 integers and 2056 doubles.
    explicit CWork(int n)
        : ip(static_cast<size_t>(std::sqrt(static_cast<double>(2 * n))) + 8, 0),
          w(static_cast<size_t>(2 * n + 8), 0.0)
    {
    }
    std::vector<int> ip;
    std::vector<double> w;
};

// The same n and seed give the same signal on each run, so a failure can be repeated. Expected
// values are computed from the returned vector, so no test depends on particular sample values.
std::vector<double> RandomSignal(int n, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> distribution(-1.0, 1.0);
    std::vector<double> x(static_cast<size_t>(n));
    for (double& v : x)
        v = distribution(generator);
    return x;
}

// cos and sin of 2 pi m / period for m = 0 .. period - 1, in long double, so
// that the sums by definition below need no trigonometry in their loops.
struct CCircle
{
    explicit CCircle(long long period) : period(period), c(static_cast<size_t>(period)), s(static_cast<size_t>(period))
    {
        for (long long m = 0; m < period; ++m)
        {
            c[static_cast<size_t>(m)] = std::cos(2 * kPi * m / period);
            s[static_cast<size_t>(m)] = std::sin(2 * kPi * m / period);
        }
    }
    // Folds m into 0 .. period - 1; the added period handles negative m, whose remainder in C++ is
    // negative or zero. With period 8, m = -3 becomes 5. The reduction is done in integers and is
    // exact, so a large product such as 4095 * 2048 costs no accuracy. The period must not be 0.
    long double Cos(long long m) const { return c[static_cast<size_t>(((m % period) + period) % period)]; }
    long double Sin(long long m) const { return s[static_cast<size_t>(((m % period) + period) % period)]; }
    long long period;
    std::vector<long double> c, s;
};

// The packed real spectrum by its definition, summed in long double.
std::vector<double> DirectRealSpectrum(const std::vector<double>& x)
{
    const int n = static_cast<int>(x.size());
    const CCircle circle(n);
    std::vector<double> out(x.size(), 0.0);
    // Bins above n/2 are mirror images for real input, so k stops there. The sine is added with a
    // plus sign, which makes the imaginary parts the conjugate of the usual exp(-i) convention.
    for (int k = 0; k <= n / 2; ++k)
    {
        long double r = 0, i = 0;
        for (int j = 0; j < n; ++j)
        {
            const long long m = static_cast<long long>(j) * k;
            r += x[j] * circle.Cos(m);
            i += x[j] * circle.Sin(m);
        }
        // The sine sums of bins 0 and n/2 vanish, since each of their angles is a multiple of pi.
        // That frees out[1] for the real part of bin n/2, and n values fit in n slots. For x = {3,
        // 5} the result is {8, -2}.
        if (k == 0)
            out[0] = static_cast<double>(r);
        else if (k == n / 2)
            out[1] = static_cast<double>(r);
        else
        {
            out[2 * k] = static_cast<double>(r);
            out[2 * k + 1] = static_cast<double>(i);
        }
    }
    return out;
}

// Sums x(j) * exp(sign * 2 pi i j k / points) over interleaved real and imaginary parts, without
// scaling. The size of x counts doubles, so 8 doubles are 4 complex points.
std::vector<double> DirectComplex(const std::vector<double>& x, int sign)
{
    const int points = static_cast<int>(x.size()) / 2;
    std::vector<double> out(x.size(), 0.0);
    if (points == 0)
        return out;
    const CCircle circle(points);
    for (int k = 0; k < points; ++k)
    {
        long double re = 0, im = 0;
        for (int j = 0; j < points; ++j)
        {
            const long long m = static_cast<long long>(j) * k;
            const long double c = circle.Cos(m), s = sign * circle.Sin(m);
            re += x[2 * j] * c - x[2 * j + 1] * s;
            im += x[2 * j] * s + x[2 * j + 1] * c;
        }
        out[2 * k] = static_cast<double>(re);
        out[2 * k + 1] = static_cast<double>(im);
    }
    return out;
}

void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance)
{
    // A fatal assertion leaves only this helper, not the calling test. It keeps the loop from
    // reading past the shorter vector, but the caller goes on. A tolerance of 0.0 in the loop
    // demands equal values.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "index " << i << " of " << actual.size();
}

// Powers of two only, starting at 2, the smallest size that has both a first and a last bin.
const int kSizes[] = {2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096};

// ---------------------------------------------------------------------------
// Real transform

TEST(RealDFT, ForwardMatchesTheDefinitionAtEverySize)
{
    for (int n : kSizes)
    {
        SCOPED_TRACE(n);
        const std::vector<double> x = RandomSignal(n, 17u + static_cast<unsigned>(n));
        std::vector<double> a = x;
        CWork work(n);
        RealDFT(n, +1, a.data(), work.ip.data(), work.w.data());
        ExpectNear(a, DirectRealSpectrum(x), 1e-11 * n);
    }
}

TEST(RealDFT, InverseAfterForwardGivesTheInputTimesHalfTheSize)
{
    for (int n : kSizes)
    {
        SCOPED_TRACE(n);
        const std::vector<double> x = RandomSignal(n, 5u + static_cast<unsigned>(n));
        std::vector<double> a = x;
        CWork work(n);
        RealDFT(n, +1, a.data(), work.ip.data(), work.w.data());
        // The second call finds the tables of the first in the same work area. Neither direction
        // scales, so the round trip multiplies by n / 2: 32 for n = 64, and 1 for n = 2.
        RealDFT(n, -1, a.data(), work.ip.data(), work.w.data());
        std::vector<double> expected = x;
        for (double& v : expected)
            v *= n / 2.0;
        ExpectNear(a, expected, 1e-11 * n);
    }
}

TEST(RealDFT, InverseMatchesItsDefinition)
{
    const int n = 64;
    const std::vector<double> spectrum = RandomSignal(n, 99u);
    std::vector<double> a = spectrum;
    CWork work(n);
    RealDFT(n, -1, a.data(), work.ip.data(), work.w.data());
    for (int j = 0; j < n; ++j)
    {
        // Bins 0 and n/2 enter with half weight, while the bins between them enter in full and
        // stand for their mirror images too. The cosine of pi j is just +1 for even j and -1 for
        // odd j. With these weights the inverse undoes the forward transform up to the factor n /
        // 2.
        long double v = (spectrum[0] + spectrum[1] * std::cos(kPi * j)) / 2;
        for (int k = 1; k < n / 2; ++k)
        {
            const long double angle = 2 * kPi * j * k / n;
            v += spectrum[2 * k] * std::cos(angle) + spectrum[2 * k + 1] * std::sin(angle);
        }
        EXPECT_NEAR(a[j], static_cast<double>(v), 1e-12 * n) << j;
    }
}

TEST(RealDFT, ParsevalHoldsForThePackedSpectrum)
{
    for (int n : {8, 256, 2048})
    {
        SCOPED_TRACE(n);
        const std::vector<double> x = RandomSignal(n, 3u);
        long double energy = 0;
        for (double v : x)
            energy += v * v;
        std::vector<double> a = x;
        CWork work(n);
        RealDFT(n, +1, a.data(), work.ip.data(), work.w.data());
        // The first two slots are bins 0 and n/2, which occur once in the full spectrum. The
        // remaining bins have a mirror image and count twice below. Four samples of 0.75 have
        // energy 2.25, and their only non-zero bin gives 3 * 3 / 4 = 2.25.
        long double spectral = (a[0] * a[0] + a[1] * a[1]) / n;
        for (int k = 1; k < n / 2; ++k)
            spectral += 2.0L * (a[2 * k] * a[2 * k] + a[2 * k + 1] * a[2 * k + 1]) / n;
        EXPECT_NEAR(static_cast<double>(spectral), static_cast<double>(energy), 1e-10 * n);
    }
}

TEST(RealDFT, SmallSizesAndSpecialInputs)
{
    CWork work(8);
    // n = 2: sum and difference.
    double two[2] = {3.0, 5.0};
    RealDFT(2, +1, two, work.ip.data(), work.w.data());
    EXPECT_DOUBLE_EQ(two[0], 8.0);
    EXPECT_DOUBLE_EQ(two[1], -2.0);

    // n = 4: a constant puts everything into DC.
    double four[4] = {0.75, 0.75, 0.75, 0.75};
    RealDFT(4, +1, four, work.ip.data(), work.w.data());
    EXPECT_DOUBLE_EQ(four[0], 3.0);
    EXPECT_DOUBLE_EQ(four[1], 0.0);
    EXPECT_DOUBLE_EQ(four[2], 0.0);
    EXPECT_DOUBLE_EQ(four[3], 0.0);

    // A unit impulse at 0: R(k) = 1, I(k) = 0, Nyquist 1.
    for (int n : {4, 16, 1024})
    {
        std::vector<double> impulse(static_cast<size_t>(n), 0.0);
        impulse[0] = 1.0;
        CWork big(n);
        RealDFT(n, +1, impulse.data(), big.ip.data(), big.w.data());
        for (int k = 0; k < n / 2; ++k)
        {
            EXPECT_NEAR(impulse[2 * k], 1.0, 1e-15) << n << " " << k;
            // Slot 1 holds the value of bin n/2 and not an imaginary part of bin 0, so k = 0 is
            // skipped here and that slot is checked after the loop.
            if (k > 0)
            {
                EXPECT_NEAR(impulse[2 * k + 1], 0.0, 1e-15) << n << " " << k;
            }
        }
        EXPECT_NEAR(impulse[1], 1.0, 1e-15);
    }
}

TEST(RealDFT, TablesBuiltForALargerSizeServeSmallerOnes)
{
    CWork work(1024);
    std::vector<double> big = RandomSignal(1024, 1u);
    RealDFT(1024, +1, big.data(), work.ip.data(), work.w.data());
    // Both counts are a quarter of the largest size served, 1024 / 4 = 256. These are fatal
    // assertions because the loop below proves nothing about reuse unless the large tables are in
    // place.
    ASSERT_EQ(work.ip[0], 256);
    ASSERT_EQ(work.ip[1], 256);
    for (int n : {8, 64, 512})
    {
        SCOPED_TRACE(n);
        const std::vector<double> x = RandomSignal(n, 2u);
        std::vector<double> a = x;
        RealDFT(n, +1, a.data(), work.ip.data(), work.w.data());
        EXPECT_EQ(work.ip[0], 256); // not rebuilt
        ExpectNear(a, DirectRealSpectrum(x), 1e-11 * n);
        RealDFT(n, -1, a.data(), work.ip.data(), work.w.data());
        for (int j = 0; j < n; ++j)
            EXPECT_NEAR(a[j], x[j] * n / 2, 1e-11 * n);
    }
}

// ---------------------------------------------------------------------------
// TFFT<double>

TEST(TFFT, SineAndCosineLandInTheirBinWithTheDocumentedSignAndScale)
{
    const int n = 256;
    TFFT<double> fft;
    EXPECT_EQ(fft.GetCount(), 0);
    fft.SetCount(n);
    ASSERT_EQ(fft.GetCount(), n);
    const double amplitude = 0.7;
    // Covers the lowest bin, an ordinary one, the quarter-rate bin 64 and bin 127, the last one
    // below n/2. The expected peak is 0.7 * 256 / 2 = 89.6.
    for (int k : {1, 5, 64, 127})
    {
        SCOPED_TRACE(k);
        std::vector<double> cosine(n), sine(n);
        for (int j = 0; j < n; ++j)
        {
            const double angle = 2.0 * M_PI * k * j / n;
            cosine[j] = amplitude * std::cos(angle);
            sine[j] = amplitude * std::sin(angle);
        }
        fft.Forward(cosine.data());
        fft.Forward(sine.data());
        for (int bin = 1; bin < n / 2; ++bin)
        {
            const double expectedCos = bin == k ? amplitude * n / 2 : 0.0;
            const double expectedSin = bin == k ? amplitude * n / 2 : 0.0; // +A n/2: the conjugate convention
            EXPECT_NEAR(cosine[2 * bin], expectedCos, 1e-10);
            EXPECT_NEAR(cosine[2 * bin + 1], 0.0, 1e-10);
            EXPECT_NEAR(sine[2 * bin], 0.0, 1e-10);
            EXPECT_NEAR(sine[2 * bin + 1], expectedSin, 1e-10);
        }
        EXPECT_NEAR(cosine[0], 0.0, 1e-10);
        EXPECT_NEAR(cosine[1], 0.0, 1e-10);
    }
}

TEST(TFFT, SetCountRebuildsTheTablesOnlyForANewSize)
{
    TFFT<double> fft;
    fft.SetCount(1024);
    EXPECT_EQ(fft.GetTable().GetSize(), 1024);
    // The work area holds the square root of the count plus 2 integers: 32 + 2 for 1024, and 8 + 2
    // for 64 below. SetCount only sizes the arrays and leaves entry 0 at zero; the first Forward
    // builds the tables and stores a quarter of the count there.
    EXPECT_EQ(fft.GetWorkArea().GetSize(), 32 + 2);
    EXPECT_EQ(fft.GetWorkArea()[0], 0);

    std::vector<double> x = RandomSignal(1024, 8u);
    fft.Forward(x.data());
    EXPECT_EQ(fft.GetWorkArea()[0], 256);

    fft.SetCount(1024); // same size: tables kept
    EXPECT_EQ(fft.GetWorkArea()[0], 256);

    fft.SetCount(64); // smaller: rebuilt at the next transform
    EXPECT_EQ(fft.GetWorkArea()[0], 0);
    EXPECT_EQ(fft.GetWorkArea().GetSize(), 8 + 2);
    const std::vector<double> small = RandomSignal(64, 9u);
    std::vector<double> a = small;
    fft.Forward(a.data());
    EXPECT_EQ(fft.GetWorkArea()[0], 16);
    ExpectNear(a, DirectRealSpectrum(small), 1e-12 * 64);

    // A copy owns its tables and transforms the same way.
    TFFT<double> copy(fft);
    std::vector<double> b = small;
    copy.Forward(b.data());
    ExpectNear(b, a, 0.0);
}

TEST(TFFT, ForwardAllocatesNothing)
{
    TFFT<double> fft;
    fft.SetCount(2048);
    std::vector<double> x = RandomSignal(2048, 4u);
    fft.Forward(x.data()); // builds the tables
    Tavrel::Testing::CScopedAllocationCounter counter;
    fft.Forward(x.data());
    // The count is read before the assertion runs, so nothing the test framework allocates can
    // enter it.
    const long long allocations = counter.GetCount();
    EXPECT_EQ(allocations, 0);
}

TEST(TFFT, SizesThatCannotBeTransformedLeaveTheDataAlone)
{
    TFFT<double> fft;
    double data[3] = {1.0, 2.0, 3.0};
    fft.Forward(data); // size 0
    // The array has three elements, so even a transform that wrongly accepted this size would have
    // matching storage. The negative size that follows is stored as 0.
    fft.SetCount(3);
    fft.Forward(data);
    fft.SetCount(-5);
    EXPECT_EQ(fft.GetCount(), 0);
    fft.Forward(data);
    EXPECT_EQ(data[0], 1.0);
    EXPECT_EQ(data[1], 2.0);
    EXPECT_EQ(data[2], 3.0);
}

// ---------------------------------------------------------------------------
// Complex transform

TEST(ComplexDFT, BothDirectionsMatchTheDefinitionAndRoundTripTimesN)
{
    for (int n : {2, 4, 8, 16, 64, 512, 2048})
    {
        SCOPED_TRACE(n);
        const std::vector<double> x = RandomSignal(n, 11u);
        // Each direction takes a turn at going first, so both are compared with the definition and
        // both also serve as the way back.
        for (int sign : {+1, -1})
        {
            std::vector<double> a = x;
            CWork work(n);
            ComplexDFT(n, sign, a.data(), work.ip.data(), work.w.data());
            ExpectNear(a, DirectComplex(x, sign), 1e-11 * n);
            ComplexDFT(n, -sign, a.data(), work.ip.data(), work.w.data());
            std::vector<double> expected = x;
            // Here n counts doubles, so n / 2 is the number of complex points, and the integer
            // division is exact because the sizes are even. For n = 8 the factor is 4.
            for (double& v : expected)
                v *= n / 2;
            ExpectNear(a, expected, 1e-11 * n);
        }
    }
}

// ---------------------------------------------------------------------------
// Cosine and sine transforms

TEST(CosineAndSineTransforms, MatchTheirDefinitions)
{
    for (int n : {1, 2, 4, 8, 16, 64, 256, 1024})
    {
        const std::vector<double> x = RandomSignal(n, 21u + static_cast<unsigned>(n));
        for (int sign : {-1, +1})
        {
            SCOPED_TRACE(testing::Message() << "n " << n << " sign " << sign);
            std::vector<double> expectedC(static_cast<size_t>(n)), expectedS(static_cast<size_t>(n));
            const CCircle circle(4LL * n); // angle pi q / (2n) is index q
            for (int k = 0; k < n; ++k)
            {
                long double c = 0;
                // A negative sign puts the half-sample offset on the input index j, a positive
                // sign on the output index k. For n = 4, j = 1, k = 2 and a negative sign, the
                // index is 3 * 2 = 6, an angle of 6 pi / 8.
                for (int j = 0; j < n; ++j)
                    c += x[j] * (sign < 0 ? circle.Cos((2LL * j + 1) * k) : circle.Cos(j * (2LL * k + 1)));
                expectedC[k] = static_cast<double>(c);

                long double s = 0;
                if (sign < 0)
                {
                    // S(k) for 0 < k <= n, S(n) in a[0].
                    const int kk = k == 0 ? n : k;
                    for (int j = 0; j < n; ++j)
                        s += x[j] * circle.Sin((2LL * j + 1) * kk);
                }
                else
                {
                    // Slot 0 now carries the input sample for j = n, the same packing as S(n) on
                    // the output side of the other direction. The term for j = 0 would be zero
                    // anyway. For n = 1 the result is x[0] itself.
                    for (int j = 1; j <= n; ++j)
                        s += (j < n ? x[j] : x[0]) * circle.Sin(j * (2LL * k + 1));
                }
                expectedS[k] = static_cast<double>(s);
            }
            CWork work(n);
            std::vector<double> a = x;
            DiscreteCosineTransform(n, sign, a.data(), work.ip.data(), work.w.data());
            {
                SCOPED_TRACE("cosine");
                ExpectNear(a, expectedC, 1e-11 * n);
            }
            std::vector<double> b = x;
            // Runs on the work area the cosine transform has just used, so it also shows that the
            // two can share tables.
            DiscreteSineTransform(n, sign, b.data(), work.ip.data(), work.w.data());
            {
                SCOPED_TRACE("sine");
                ExpectNear(b, expectedS, 1e-11 * n);
            }
        }
    }
}

TEST(CosineAndSineTransforms, SymmetricAndAntisymmetricMatchTheirDefinitions)
{
    for (int n : {1, 2, 4, 8, 16, 128, 1024})
    {
        SCOPED_TRACE(n);
        // The symmetric transform takes n + 1 samples, both ends included with full weight. For n
        // = 1 its results are x[0] + x[1] and x[0] - x[1].
        const std::vector<double> x = RandomSignal(n + 1, 31u + static_cast<unsigned>(n));
        CWork work(n);
        std::vector<double> t(static_cast<size_t>(n / 2 + 2), 0.0);

        const CCircle circle(2LL * n); // angle pi q / n is index q
        std::vector<double> a = x;
        SymmetricCosineTransform(n, a.data(), t.data(), work.ip.data(), work.w.data());
        for (int k = 0; k <= n; ++k)
        {
            long double c = 0;
            for (int j = 0; j <= n; ++j)
                c += x[j] * circle.Cos(static_cast<long long>(j) * k);
            EXPECT_NEAR(a[k], static_cast<double>(c), 1e-11 * n) << "symmetric " << k;
        }

        std::vector<double> b = x;
        AntisymmetricSineTransform(n, b.data(), t.data(), work.ip.data(), work.w.data());
        // Only the inner values 1 .. n - 1 are defined by the sum, so b[0] and b[n] are not
        // checked, and n = 1 merely runs the call. The scratch array t still holds what the cosine
        // transform left in it.
        for (int k = 1; k < n; ++k)
        {
            long double s = 0;
            for (int j = 1; j < n; ++j)
                s += x[j] * circle.Sin(static_cast<long long>(j) * k);
            EXPECT_NEAR(b[k], static_cast<double>(s), 1e-11 * n) << "antisymmetric " << k;
        }
    }
}

// ---------------------------------------------------------------------------
// Table builders

TEST(FFTTables, BuildersSetTheWorkAreaCounts)
{
    // Filled with -1, a value none of the checks expects, so an entry the builder fails to write
    // shows up.
    std::vector<int> ip(64, -1);
    std::vector<double> w(512, 0.0);
    MakeTwiddleTable(128, ip.data(), w.data());
    EXPECT_EQ(ip[0], 128);
    EXPECT_EQ(ip[1], 1);
    // Bit-reversal index table: ip[2] = 0, ip[3] = 16, then one doubling for
    // 128 > 32: ip[4..7] = 0, 64, 32, 96.
    EXPECT_EQ(ip[2], 0);
    EXPECT_EQ(ip[3], 16);
    EXPECT_EQ(ip[4], 0);
    EXPECT_EQ(ip[5], 64);
    EXPECT_EQ(ip[6], 32);
    EXPECT_EQ(ip[7], 96);

    // The cosine table goes behind the 128 twiddle entries in the same array. Its count replaces
    // the 1 that the twiddle builder left in ip[1].
    MakeCosineTable(8, ip.data(), w.data() + 128);
    EXPECT_EQ(ip[1], 8);
    const double* c = w.data() + 128;
    const double delta = M_PI / 4 / 4;
    EXPECT_DOUBLE_EQ(c[0], std::cos(M_PI / 4));
    EXPECT_DOUBLE_EQ(c[4], 0.5 * std::cos(M_PI / 4));
    // Entries 0 and 4 are checked above; this loop covers the other six in pairs. For j = 1 these
    // are c[1] = 0.5 cos(pi / 16) and c[7] = 0.5 sin(pi / 16). Entry 0 alone is not halved.
    for (int j = 1; j < 4; ++j)
    {
        EXPECT_DOUBLE_EQ(c[j], 0.5 * std::cos(delta * j));
        EXPECT_DOUBLE_EQ(c[8 - j], 0.5 * std::sin(delta * j));
    }
}

TEST(FFTTables, ClearedWorkAreaForcesARebuild)
{
    CWork work(256);
    std::vector<double> x = RandomSignal(256, 6u);
    std::vector<double> a = x;
    RealDFT(256, +1, a.data(), work.ip.data(), work.w.data());
    // Spoil the tables, then ask for a rebuild through ip[0] = 0.
    for (double& v : work.w)
        v = 123.0;
    // Only this count is cleared although all of w is spoiled, so b can agree with a only if every
    // table entry the transform reads has been written again.
    work.ip[0] = 0;
    std::vector<double> b = x;
    RealDFT(256, +1, b.data(), work.ip.data(), work.w.data());
    ExpectNear(b, a, 1e-12);
}

} // namespace

// The four-double lanes give the two-double lanes' values bit for bit, for
// the real and the complex transforms in both directions and at every size
// from the smallest the wide stages take.
TEST(RealDFT, BothLaneWidthsGiveTheSameBits)
{
    // Without wide lanes both passes would run the same code and the comparison would mean
    // nothing.
    if (!Tavrel::Audio::DSP::Lanes::WideLanes())
        GTEST_SKIP() << "the processor has two-double lanes only";
    for (int n : {4, 8, 16, 64, 1024, 4096})
        for (int sign : {+1, -1})
        {
            SCOPED_TRACE("n " + std::to_string(n) + " sign " + std::to_string(sign));
            const std::vector<double> x = RandomSignal(n, 5u + n);
            std::vector<double> results[2][2];
            for (int wide = 0; wide < 2; ++wide)
            {
                // The width is set before the work areas are created, so the tables are also built
                // anew under each width and any difference in building them would show in the
                // results.
                Tavrel::Audio::DSP::Lanes::AllowWideLanes(wide == 1);
                CWork realWork(n);
                results[wide][0] = x;
                RealDFT(n, sign, results[wide][0].data(), realWork.ip.data(), realWork.w.data());
                CWork complexWork(n);
                results[wide][1] = x;
                ComplexDFT(n, sign, results[wide][1].data(), complexWork.ip.data(), complexWork.w.data());
            }
            // Restored before the comparisons, so that later tests in the same process do not
            // inherit a narrowed setting.
            Tavrel::Audio::DSP::Lanes::AllowWideLanes(true);
            // Comparing bytes is stricter than comparing values: 0.0 and -0.0 are equal as doubles
            // but differ here.
            for (int kind = 0; kind < 2; ++kind)
                EXPECT_EQ(0, std::memcmp(results[0][kind].data(), results[1][kind].data(), n * sizeof(double)))
                    << (kind == 0 ? "real" : "complex");
        }
}
