#include "audio/filters/RealFFT.h"

#include "audio/dsp/LaneWidth.h"
#include "audio/dsp/WideLanesTarget.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <cmath>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Algorithm {

// Table layout of this routine set.
//
// Twiddle part (nw entries at w): the table serves complex transforms of up
// to Nt = 2 nw points. For k = 0 .. Nt/4 - 1, w[2k] = cos(2 pi k / Nt) and
// w[2k + 1] = sin(2 pi k / Nt); the second quarter of the circle follows
// from the first by a quarter turn, so nw doubles cover every twiddle factor
// a radix-2 transform of Nt points needs, and smaller transforms read the
// same table with a stride.
//
// Cosine part (nc entries at w + nw): with delta = (pi / 4) / (nc / 2),
// c[0] = cos(pi / 4), c[j] = 0.5 cos(delta j) and c[nc - j] = 0.5 sin(delta j)
// for 1 <= j < nc / 2, c[nc / 2] = 0.5 c[0]; so c[i] = 0.5 cos(delta i) and
// c[nc - i] = 0.5 sin(delta i) for every 0 < i < nc. The real transform's
// post-pass and pre-pass read it, and the cosine transforms read their
// quarter-sample rotations from it.

namespace {

const double kQuarterPi = 0.7853981633974483; // atan(1)

// ---------------------------------------------------------------------------
// Complex core: iterative radix-2 decimation in time on N points.

// Twiddle exp(+2 pi i k / Nt) for 0 <= k < Nt / 2, from the table.
inline void Twiddle(const double* w, int quarter, int k, double& c, double& s)
{
    if (k < quarter)
    {
        c = w[2 * k];
        s = w[2 * k + 1];
    }
    else
    {
        // A quarter turn further: exp(i (x + pi/2)) = i exp(i x).
        const int r = k - quarter;
        c = -w[2 * r + 1];
        s = w[2 * r];
    }
}

// Puts the N complex points into bit-reversed order (N a power of 2). The
// reversal of i + 1 is that of i with its top t + 1 bits flipped, t the
// number of trailing ones of i: the bits that counting up by one flips,
// seen from the other end. From N = 4 on, four points at a time: the
// reversal of 4q + r is that of 4q (the reversal of q in two bits fewer)
// plus that of r, which lands on the top two bits.
void BitReverse(int points, double* a)
{
    const auto swap = [a](int i, int j) {
        const __m128d x = _mm_loadu_pd(a + 2 * i);
        const __m128d y = _mm_loadu_pd(a + 2 * j);
        _mm_storeu_pd(a + 2 * i, y);
        _mm_storeu_pd(a + 2 * j, x);
    };
    if (points >= 4)
    {
        const int quarter = points >> 2;
        const int half = points >> 1;
        int j = 0;
        for (int q = 0; q < quarter; ++q)
        {
            const int i = 4 * q;
            if (i < j)
                swap(i, j);
            if (i + 1 < j + half)
                swap(i + 1, j + half);
            if (i + 2 < j + quarter)
                swap(i + 2, j + quarter);
            if (i + 3 < j + half + quarter)
                swap(i + 3, j + half + quarter);
            j ^= quarter - (quarter >> (__builtin_ctz(static_cast<unsigned>(q + 1)) + 1));
        }
        return;
    }
    int j = 0;
    for (int i = 0; i < points - 1; ++i)
    {
        if (i < j)
            swap(i, j);
        j ^= points - (points >> (__builtin_ctz(static_cast<unsigned>(i + 1)) + 1));
    }
}

// X(k) = sum_j x(j) exp(sign 2 pi i jk / N), N = points; the twiddle table
// has nw entries (Nt = 2 nw >= N).
} // namespace

TAVREL_BEGIN_WIDE_LANES
namespace {

// The twiddles of butterflies m and m + 1 of a stage whose half length is
// even, as (c0, c0, c1, c1) and (-s0, s0, -s1, s1), s negated for the
// inverse. From a half length of 4 on, m and m + 1 lie on one side of the
// quarter turn (which falls at the even m = half / 2), and their table
// entries are read as one pair of registers: (c0, s0, c1, s1), or the
// entries a quarter turn back.
[[gnu::always_inline]] inline void StageTwiddles(bool forward, int m, int half, int stride, int quarter,
                                                 const double* w, __m256d& cosine, __m256d& sine)
{
    // The sine lanes (-s0, s0, -s1, s1), s negated for the inverse.
    const __m256d signs = forward ? _mm256_set_pd(0.0, -0.0, 0.0, -0.0) : _mm256_set_pd(-0.0, 0.0, -0.0, 0.0);
    if (half >= 4)
    {
        const int k = m * stride;
        const bool turned = k >= quarter;
        const int r = turned ? k - quarter : k;
        const __m256d entries = _mm256_set_m128d(_mm_loadu_pd(w + 2 * (r + stride)), _mm_loadu_pd(w + 2 * r));
        const __m256d even = _mm256_permute_pd(entries, 0);
        const __m256d odd = _mm256_permute_pd(entries, 15);
        // A quarter turn further: exp(i (x + pi/2)) = i exp(i x).
        cosine = turned ? _mm256_xor_pd(odd, _mm256_set1_pd(-0.0)) : even;
        sine = _mm256_xor_pd(turned ? even : odd, signs);
        return;
    }
    double c0 = 1.0;
    double s0 = 0.0;
    double c1;
    double s1;
    if (m != 0)
        Twiddle(w, quarter, m * stride, c0, s0);
    Twiddle(w, quarter, (m + 1) * stride, c1, s1);
    if (!forward)
    {
        s0 = -s0;
        s1 = -s1;
    }
    cosine = _mm256_set_pd(c1, c1, c0, c0);
    sine = _mm256_set_pd(s1, -s1, s0, -s0);
}

// One butterfly on two complex points per register: y + t and y - t with
// t = x times the twiddle, each lane with the two-double form's operations.
[[gnu::always_inline]] inline void Butterfly(__m256d cosine, __m256d sine, __m256d& y, __m256d& x)
{
    const __m256d t = _mm256_add_pd(_mm256_mul_pd(cosine, x), _mm256_mul_pd(sine, _mm256_permute_pd(x, 5)));
    x = _mm256_sub_pd(y, t);
    y = _mm256_add_pd(y, t);
}

// One stage of ComplexCore whose half length is even, two twiddles m and
// m + 1 at a time: two complex points per four-double register, each lane
// with the two-double form's operations, so the same values.
void WideStage(int points, bool forward, double* a, int half, int stride, int quarter, const double* w)
{
    const int length = 2 * half;
    for (int m = 0; m < half; m += 2)
    {
        __m256d cosine;
        __m256d sine;
        StageTwiddles(forward, m, half, stride, quarter, w, cosine, sine);
        for (int start = m; start < points; start += length)
        {
            double* p = a + 2 * start;
            double* q = p + 2 * half;
            __m256d y = _mm256_loadu_pd(p);
            __m256d x = _mm256_loadu_pd(q);
            Butterfly(cosine, sine, y, x);
            _mm256_storeu_pd(q, x);
            _mm256_storeu_pd(p, y);
        }
    }
}

// WideStage for half lengths `half` and 2 half one after the other, the
// second stage's butterflies of each group of four points (start, start +
// half, start + 2 half, start + 3 half) taken right after the first's:
// the group is closed under both stages, so every value is WideStage's,
// with half the loads and stores.
void WideStagePair(int points, bool forward, double* a, int half, int stride, int quarter, const double* w)
{
    const int length = 4 * half;
    for (int m = 0; m < half; m += 2)
    {
        __m256d cosine;
        __m256d sine;
        __m256d nearCosine;
        __m256d nearSine;
        __m256d farCosine;
        __m256d farSine;
        StageTwiddles(forward, m, half, stride, quarter, w, cosine, sine);
        StageTwiddles(forward, m, 2 * half, stride / 2, quarter, w, nearCosine, nearSine);
        StageTwiddles(forward, m + half, 2 * half, stride / 2, quarter, w, farCosine, farSine);
        for (int start = m; start < points; start += length)
        {
            double* p0 = a + 2 * start;
            double* p1 = p0 + 2 * half;
            double* p2 = p1 + 2 * half;
            double* p3 = p2 + 2 * half;
            __m256d x0 = _mm256_loadu_pd(p0);
            __m256d x1 = _mm256_loadu_pd(p1);
            __m256d x2 = _mm256_loadu_pd(p2);
            __m256d x3 = _mm256_loadu_pd(p3);
            Butterfly(cosine, sine, x0, x1);
            Butterfly(cosine, sine, x2, x3);
            Butterfly(nearCosine, nearSine, x0, x2);
            Butterfly(farCosine, farSine, x1, x3);
            _mm256_storeu_pd(p0, x0);
            _mm256_storeu_pd(p1, x1);
            _mm256_storeu_pd(p2, x2);
            _mm256_storeu_pd(p3, x3);
        }
    }
}

// The first stage of ComplexCore (half length 1, twiddle 1) for points
// divisible by 4, two butterflies at a time: points 4j and 4j + 2 (the
// upper halves) in one register, 4j + 1 and 4j + 3 in the other, each lane
// with the two-double form's operations.
void WideFirstStage(int points, bool forward, double* a)
{
    const __m256d cosine = _mm256_set1_pd(1.0);
    // (-s, s) per point for s = 0, negated for the inverse.
    const __m256d sine = forward ? _mm256_set_pd(0.0, -0.0, 0.0, -0.0) : _mm256_set_pd(-0.0, 0.0, -0.0, 0.0);
    for (int start = 0; start < points; start += 4)
    {
        double* p = a + 2 * start;
        const __m256d first = _mm256_loadu_pd(p);
        const __m256d second = _mm256_loadu_pd(p + 4);
        const __m256d y = _mm256_permute2f128_pd(first, second, 0x20);
        const __m256d x = _mm256_permute2f128_pd(first, second, 0x31);
        const __m256d swapped = _mm256_permute_pd(x, 5);
        const __m256d t = _mm256_add_pd(_mm256_mul_pd(cosine, x), _mm256_mul_pd(sine, swapped));
        const __m256d sum = _mm256_add_pd(y, t);
        const __m256d difference = _mm256_sub_pd(y, t);
        _mm256_storeu_pd(p, _mm256_permute2f128_pd(sum, difference, 0x20));
        _mm256_storeu_pd(p + 4, _mm256_permute2f128_pd(sum, difference, 0x31));
    }
}

} // namespace
TAVREL_END_WIDE_LANES

namespace {

void ComplexCore(int points, bool forward, double* a, int nw, const double* w)
{
    if (points < 2)
        return;
    BitReverse(points, a);
    const int tablePoints = 2 * nw;
    const int quarter = tablePoints / 4;
    const bool wide = points >= 4 && Lanes::WideLanes();
    for (int length = 2; length <= points; length <<= 1)
    {
        const int half = length >> 1;
        const int stride = tablePoints / length;
        if (wide && half >= 2 && 2 * length <= points)
        {
            WideStagePair(points, forward, a, half, stride, quarter, w);
            length <<= 1;
            continue;
        }
        if (wide && half >= 2)
        {
            WideStage(points, forward, a, half, stride, quarter, w);
            continue;
        }
        if (wide && half == 1)
        {
            WideFirstStage(points, forward, a);
            continue;
        }
        for (int m = 0; m < half; ++m)
        {
            double c = 1.0;
            double s = 0.0;
            if (m != 0)
                Twiddle(w, quarter, m * stride, c, s);
            if (!forward)
                s = -s;
            // One complex point per register, (re, im): the product with
            // the twiddle is c (re, im) + (-s, s) (im, re), whose lanes are
            // c re - s im and c im + s re rounded as the scalar steps
            // round them (x - y is x + (-y), and (-s) y is -(s y)).
            const __m128d cosine = _mm_set1_pd(c);
            const __m128d sine = _mm_set_pd(s, -s);
            for (int start = m; start < points; start += length)
            {
                double* p = a + 2 * start;
                double* q = p + 2 * half;
                const __m128d x = _mm_loadu_pd(q);
                const __m128d swapped = _mm_shuffle_pd(x, x, 1);
                const __m128d t = _mm_add_pd(_mm_mul_pd(cosine, x), _mm_mul_pd(sine, swapped));
                const __m128d y = _mm_loadu_pd(p);
                _mm_storeu_pd(q, _mm_sub_pd(y, t));
                _mm_storeu_pd(p, _mm_add_pd(y, t));
            }
        }
    }
}

// Forward post-pass: turns the transform of the n/2 complex points made of
// consecutive sample pairs into the spectrum of the n real samples (bins 1 to
// n/4 - 1 and their mirrors; bin n/4 needs nothing).
void RealPostPass(int n, double* a, int nc, const double* c)
{
    const int m = n >> 1;
    const int ks = 2 * nc / m;
    int kk = 0;
    // A point (re, im) per register, with the scalar steps' roundings:
    // x - y is x + (-y), and the sign flips are exact.
    const __m128d flipLow = _mm_set_pd(0.0, -0.0);
    const __m128d flipHigh = _mm_set_pd(-0.0, 0.0);
    for (int j = 2; j < m; j += 2)
    {
        const int k = n - j;
        kk += ks;
        const __m128d wkr = _mm_set1_pd(0.5 - c[nc - kk]);
        const __m128d wki = _mm_set1_pd(c[kk]);
        const __m128d aj = _mm_loadu_pd(a + j);
        const __m128d ak = _mm_loadu_pd(a + k);
        // (xr, xi) = (a[j] - a[k], a[j + 1] + a[k + 1]).
        const __m128d x = _mm_add_pd(aj, _mm_xor_pd(ak, flipLow));
        // (yr, yi) = (wkr xr - wki xi, wkr xi + wki xr).
        const __m128d y =
            _mm_add_pd(_mm_mul_pd(wkr, x), _mm_xor_pd(_mm_mul_pd(wki, _mm_shuffle_pd(x, x, 1)), flipLow));
        // a[j] -= yr, a[j + 1] -= yi; a[k] += yr, a[k + 1] -= yi.
        _mm_storeu_pd(a + j, _mm_sub_pd(aj, y));
        _mm_storeu_pd(a + k, _mm_add_pd(ak, _mm_xor_pd(y, flipHigh)));
    }
}

// Inverse pre-pass: the exact inverse of the post-pass.
void RealPrePass(int n, double* a, int nc, const double* c)
{
    const int m = n >> 1;
    const int ks = 2 * nc / m;
    int kk = 0;
    for (int j = 2; j < m; j += 2)
    {
        const int k = n - j;
        kk += ks;
        const double wkr = 0.5 - c[nc - kk];
        const double wki = c[kk];
        const double xr = a[j] - a[k];
        const double xi = a[j + 1] + a[k + 1];
        const double yr = wkr * xr + wki * xi;
        const double yi = wkr * xi - wki * xr;
        a[j] -= yr;
        a[j + 1] -= yi;
        a[k] += yr;
        a[k + 1] -= yi;
    }
}

// ---------------------------------------------------------------------------
// Cosine transforms of n points on a real transform of n points. The
// quarter-sample rotations theta_j = pi j / (2n) come from a cosine table of
// nc >= n entries (stride nc / n).

inline double CosAt(const double* c, int i)
{
    return i == 0 ? 1.0 : 2.0 * c[i];
}
inline double SinAt(const double* c, int nc, int i)
{
    return i == 0 ? 0.0 : 2.0 * c[nc - i];
}

// Builds what the cosine transforms of n points need: the twiddle part for
// the real transform of n points first, then n cosine entries behind it.
void PrepareCosineTables(int n, int* ip, double* w, int& nw, int& nc)
{
    nw = ip[0];
    if (n > 4 * nw)
    {
        nw = n >> 2;
        MakeTwiddleTable(nw, ip, w);
    }
    nc = ip[1];
    if (n > nc)
    {
        nc = n;
        MakeCosineTable(nc, ip, w + nw);
    }
}

// C(k) = sum_j a(j) cos(pi j (k + 1/2) / n), n >= 2, tables prepared.
//
// The outputs pair up as C(2m) = R(m) + I(m) and C(2m - 1) = R(m) - I(m)
// (1 <= m < n/2) of the real transform of a sequence b made from the pairs
// (a(j), a(n - j)) rotated by theta_j; C(0) and C(n - 1) are sums taken
// directly.
void CosineTransformIII(int n, double* a, int* ip, double* w, int nc, const double* c)
{
    const int stride = nc / n;
    const int half = n >> 1;
    double first = 0.0;
    double last = 0.0;
    for (int j = 0; j < n; ++j)
    {
        const double term = a[j] * CosAt(c, j * stride);
        first += term;
        last += (j & 1) ? -term : term;
    }
    for (int j = 1; j < half; ++j)
    {
        const int k = n - j;
        const double cs = CosAt(c, j * stride);
        const double sn = SinAt(c, nc, j * stride);
        const double p = a[j] * cs + a[k] * sn;
        const double q = a[j] * sn - a[k] * cs;
        a[j] = 0.5 * (p - q);
        a[k] = 0.5 * (p + q);
    }
    a[half] *= CosAt(c, half * stride);
    RealDFT(n, +1, a, ip, w);
    for (int m = 1; m < half; ++m)
    {
        const double r = a[2 * m];
        const double i = a[2 * m + 1];
        a[2 * m - 1] = r - i;
        a[2 * m] = r + i;
    }
    a[0] = first;
    a[n - 1] = last;
}

// C(k) = sum_j a(j) cos(pi (j + 1/2) k / n), n >= 2, tables prepared: the
// transpose of CosineTransformIII, step by step in reverse order.
void CosineTransformII(int n, double* a, int* ip, double* w, int nc, const double* c)
{
    const int stride = nc / n;
    const int half = n >> 1;
    const double first = a[0];
    const double last = a[n - 1];
    for (int m = half - 1; m >= 1; --m)
    {
        const double lower = a[2 * m - 1];
        const double upper = a[2 * m];
        a[2 * m] = lower + upper;
        a[2 * m + 1] = upper - lower;
    }
    a[0] = 0.0;
    a[1] = 0.0;
    // The transpose of the forward real transform is its inverse with the
    // DC and Nyquist terms doubled; both are 0 here.
    RealDFT(n, -1, a, ip, w);
    for (int j = 1; j < half; ++j)
    {
        const int k = n - j;
        const double cs = CosAt(c, j * stride);
        const double sn = SinAt(c, nc, j * stride);
        const double bj = a[j];
        const double bk = a[k];
        a[j] = 0.5 * ((cs - sn) * bj + (cs + sn) * bk);
        a[k] = 0.5 * ((sn + cs) * bj + (sn - cs) * bk);
    }
    a[half] *= CosAt(c, half * stride);
    for (int j = 0; j < n; ++j)
    {
        const double rotation = CosAt(c, j * stride);
        a[j] += rotation * ((j & 1) ? first - last : first + last);
    }
}

void Reverse(double* first, double* last)
{
    while (first < last)
    {
        const double x = *first;
        *first++ = *last;
        *last-- = x;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Tables

void MakeTwiddleTable(int nw, int* ip, double* w)
{
    ip[0] = nw;
    ip[1] = 1;
    const int quarter = (2 * nw) / 4;
    if (quarter > 0)
    {
        const double delta = 2.0 * kQuarterPi / quarter; // 2 pi / Nt
        w[0] = 1.0;
        w[1] = 0.0;
        for (int k = 1; k < quarter; ++k)
        {
            w[2 * k] = std::cos(delta * k);
            w[2 * k + 1] = std::sin(delta * k);
        }
    }
    if (nw > 8)
        MakeBitReversalTable(nw, ip);
}

void MakeBitReversalTable(int nw, int* ip)
{
    ip[2] = 0;
    ip[3] = 16;
    int m = 2;
    for (int l = nw; l > 32; l >>= 2)
    {
        const int m2 = m << 1;
        const int q = m2 << 3;
        for (int j = m; j < m2; ++j)
        {
            const int p = ip[j] << 2;
            ip[m + j] = p;
            ip[m2 + j] = p + q;
        }
        m = m2;
    }
}

void MakeCosineTable(int nc, int* ip, double* c)
{
    ip[1] = nc;
    if (nc > 1)
    {
        const int nch = nc >> 1;
        const double delta = kQuarterPi / nch;
        c[0] = std::cos(delta * nch);
        c[nch] = 0.5 * c[0];
        for (int j = 1; j < nch; ++j)
        {
            c[j] = 0.5 * std::cos(delta * j);
            c[nc - j] = 0.5 * std::sin(delta * j);
        }
    }
}

// ---------------------------------------------------------------------------
// Transforms

void RealDFT(int n, int sign, double* a, int* ip, double* w)
{
    int nw = ip[0];
    if (n > 4 * nw)
    {
        nw = n >> 2;
        MakeTwiddleTable(nw, ip, w);
    }
    int nc = ip[1];
    if (n > 4 * nc)
    {
        nc = n >> 2;
        MakeCosineTable(nc, ip, w + nw);
    }
    if (sign >= 0)
    {
        if (n > 4)
        {
            ComplexCore(n >> 1, true, a, nw, w);
            RealPostPass(n, a, nc, w + nw);
        }
        else if (n == 4)
        {
            ComplexCore(2, true, a, nw, w);
        }
        const double x = a[0] - a[1];
        a[0] += a[1];
        a[1] = x;
    }
    else
    {
        a[1] = 0.5 * (a[0] - a[1]);
        a[0] -= a[1];
        if (n > 4)
        {
            RealPrePass(n, a, nc, w + nw);
            ComplexCore(n >> 1, false, a, nw, w);
        }
        else if (n == 4)
        {
            ComplexCore(2, false, a, nw, w);
        }
    }
}

void ComplexDFT(int n, int sign, double* a, int* ip, double* w)
{
    int nw = ip[0];
    if (n > 4 * nw)
    {
        nw = n >> 2;
        MakeTwiddleTable(nw, ip, w);
    }
    ComplexCore(n >> 1, sign >= 0, a, nw, w);
}

void DiscreteCosineTransform(int n, int sign, double* a, int* ip, double* w)
{
    if (n < 2)
        return; // one point: C(0) = a(0)
    int nw, nc;
    PrepareCosineTables(n, ip, w, nw, nc);
    if (sign < 0)
        CosineTransformII(n, a, ip, w, nc, w + nw);
    else
        CosineTransformIII(n, a, ip, w, nc, w + nw);
}

void DiscreteSineTransform(int n, int sign, double* a, int* ip, double* w)
{
    if (n < 1)
        return;
    if (sign < 0)
    {
        // S(n - k) = sum_j (-1)^j a(j) cos(pi (j + 1/2) k / n).
        for (int j = 1; j < n; j += 2)
            a[j] = -a[j];
        DiscreteCosineTransform(n, -1, a, ip, w);
        // a[0] holds S(n) already; S(k) = C(n - k) for 0 < k < n.
        Reverse(a + 1, a + n - 1);
    }
    else
    {
        // S(k) = (-1)^k sum_j A(n - j) cos(pi j (k + 1/2) / n), A(n) = a[0].
        Reverse(a + 1, a + n - 1);
        DiscreteCosineTransform(n, +1, a, ip, w);
        for (int k = 1; k < n; k += 2)
            a[k] = -a[k];
    }
}

void SymmetricCosineTransform(int n, double* a, double* t, int* ip, double* w)
{
    if (n < 1)
        return;
    if (n == 1)
    {
        const double x = a[0];
        a[0] = x + a[1];
        a[1] = x - a[1];
        return;
    }
    // Even outputs: a transform of the same kind on n/2 + 1 folded sums;
    // odd outputs: a cosine transform of n/2 folded differences.
    const int half = n >> 1;
    t[0] = a[0] - a[n];
    a[0] += a[n];
    for (int j = 1; j < half; ++j)
    {
        const int k = n - j;
        t[j] = a[j] - a[k];
        a[j] += a[k];
    }
    // a[half] stays as it is.
    DiscreteCosineTransform(half, +1, t, ip, w);
    // The upper part of a is free now: it is the smaller transform's work area.
    SymmetricCosineTransform(half, a, a + half + 1, ip, w);
    for (int k = half; k >= 0; --k)
    {
        a[2 * k] = a[k];
        if (k < half)
            a[2 * k + 1] = t[k];
    }
}

void AntisymmetricSineTransform(int n, double* a, double* t, int* ip, double* w)
{
    if (n <= 2)
        return; // no outputs (n = 1) or S(1) = a(1) (n = 2)
    // Odd outputs: a sine transform of n/2 folded sums (A(n/2) = t[0]); even
    // outputs: a transform of the same kind on n/2 folded differences.
    const int half = n >> 1;
    t[0] = a[half];
    for (int j = 1; j < half; ++j)
    {
        const int k = n - j;
        t[j] = a[j] + a[k];
        a[j] -= a[k];
    }
    DiscreteSineTransform(half, +1, t, ip, w);
    AntisymmetricSineTransform(half, a, a + half, ip, w);
    for (int k = half - 1; k >= 0; --k)
    {
        a[2 * k + 1] = t[k];
        if (k >= 1)
            a[2 * k] = a[k];
    }
}

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
