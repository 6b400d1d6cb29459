#pragma once

// Sine and cosine of one angle together, for the filter designs that a ramp
// makes once per sample. The library's sin and cos cost about a hundred
// instructions each; this costs a few dozen for both and stays within
// 4.5e-16 of them on the designs' range, 0 to pi (a few units in the last
// place of the coefficients that come from them). Designs for settled
// values keep the library's functions.
//
// The angle is brought to [-pi/4, pi/4] by the nearest multiple k of pi/2
// (subtracted in two parts, the first exactly), and both Taylor series run
// to the 19th and 18th power, side by side in the two lanes of one
// register: the next terms are below 1e-21 there.

#include <emmintrin.h>

#include <cmath>

namespace Tavrel {
namespace Audio {
namespace DSP {

inline void SineCosine(double x, double& sine, double& cosine)
{
    if (!(x >= 0.0 && x <= 3.141592653589793))
    {
        // Outside the designs' range (their angles never are): the library.
        sine = std::sin(x);
        cosine = std::cos(x);
        return;
    }
    const int k = static_cast<int>(x * 0.6366197723675814 + 0.5); // 2 / pi; 0, 1 or 2
    // pi/2 = high + low; k x high is exact for k up to 2.
    const double halfPiHigh = 1.5707963267948966;
    const double halfPiLow = 6.123233995736766e-17;
    const double r = (x - k * halfPiHigh) - k * halfPiLow;
    const __m128d z = _mm_set1_pd(r * r);

    // Low lane: sin r / r = sum (-1)^j r^2j / (2j + 1)!; high lane: cos r =
    // sum (-1)^j r^2j / (2j)!, j from 0 to 9, both lanes' coefficients side
    // by side.
    alignas(16) static const double kTerms[10][2] = {{1.0, 1.0},
                                                     {-1.0 / 6.0, -1.0 / 2.0},
                                                     {1.0 / 120.0, 1.0 / 24.0},
                                                     {-1.0 / 5040.0, -1.0 / 720.0},
                                                     {1.0 / 362880.0, 1.0 / 40320.0},
                                                     {-1.0 / 39916800.0, -1.0 / 3628800.0},
                                                     {1.0 / 6227020800.0, 1.0 / 479001600.0},
                                                     {-1.0 / 1307674368000.0, -1.0 / 87178291200.0},
                                                     {1.0 / 355687428096000.0, 1.0 / 20922789888000.0},
                                                     {-1.0 / 121645100408832000.0, -1.0 / 6402373705728000.0}};
    // Estrin's scheme: pairs of terms, then pairs of pairs, so that the
    // chain of dependent operations is a third of Horner's.
    const auto term = [](const double* t) { return _mm_load_pd(t); };
    const auto fma = [](__m128d a, __m128d b, __m128d c) { return _mm_add_pd(_mm_mul_pd(a, b), c); };
    const __m128d z2 = _mm_mul_pd(z, z);
    const __m128d z4 = _mm_mul_pd(z2, z2);
    const __m128d z8 = _mm_mul_pd(z4, z4);
    const __m128d t01 = fma(term(kTerms[1]), z, term(kTerms[0]));
    const __m128d t23 = fma(term(kTerms[3]), z, term(kTerms[2]));
    const __m128d t45 = fma(term(kTerms[5]), z, term(kTerms[4]));
    const __m128d t67 = fma(term(kTerms[7]), z, term(kTerms[6]));
    const __m128d t89 = fma(term(kTerms[9]), z, term(kTerms[8]));
    const __m128d t03 = fma(t23, z2, t01);
    const __m128d t47 = fma(t67, z2, t45);
    const __m128d t07 = fma(t47, z4, t03);
    const __m128d p = fma(t89, z8, t07);
    const double s = r * _mm_cvtsd_f64(p);
    const double c = _mm_cvtsd_f64(_mm_unpackhi_pd(p, p));

    // sin (k pi/2 + r), cos (k pi/2 + r).
    if (k == 0)
    {
        sine = s;
        cosine = c;
    }
    else if (k == 1)
    {
        sine = c;
        cosine = -s;
    }
    else
    {
        sine = -s;
        cosine = -c;
    }
}

// The sine and cosine of the angle of the designs a ramp makes once per
// sample. A linear ramp moves the angle by the same step every sample (up to
// the rounding of each sum), and the sine and cosine of x + d follow from
// those of x by a rotation:
//   sin (x + d) = sin x cos d + cos x sin d,
//   cos (x + d) = cos x cos d - sin x sin d,
// a handful of operations in place of SineCosine's few dozen.
//
// Next(x) compares the angle's move since the last call with the last move:
// when they agree within a few dozen units in the last place of x (what the
// ramp's rounding leaves), it rotates by the kept step, corrected to first
// order by the difference e (sin and cos of d + e taken as sin d + e cos d
// and cos d - e sin d; the terms left out are below e^2 / 2, under 1e-27
// here), so the rotated angle is the angle asked for, not a sum of kept
// steps. Otherwise it takes SineCosine and keeps the move; the step's own
// sine and cosine are computed only when a move repeats, so a sequence that
// never repeats its step (a second-order ramp) costs one comparison more
// than SineCosine alone. An angle that does not move keeps its values. After
// kRotationsPerAnchor rotations the next angle is taken from SineCosine
// again, so that the rounding of the rotations cannot build up. Each
// rotation rounds each value by about one and a half units in its last
// place at most, so the values stay within 6e-15 of the library's; over
// linear ramps of every kind (tiny to large steps, up and down, near 0 and
// near pi) they stay within 2.5e-15, and the sine within 6e-15 of its own
// magnitude: some ten units in the last place of the coefficients made from
// them, where SineCosine alone stays within four. Angles outside 0 to pi,
// and values that are not numbers, get the library's values and are
// forgotten.
//
// The state belongs to one design's angle; a design of settled values
// (Design with `exact`) forgets it, so that a ramp's values depend only on
// the angles asked for since. Copies continue where the original stands.
class CRampSineCosine
{
public:
    static constexpr int kRotationsPerAnchor = 32;

    // Forgets the angles seen: the next call takes SineCosine.
    void Reset()
    {
        m_rotationsLeft = 0;
        m_phase = kNothing;
    }

    // sin x and cos x for the next design of a ramp.
    __attribute__((always_inline)) void Next(double x, double& sine, double& cosine)
    {
        const double e = (x - m_angle) - m_step;
        if (m_rotationsLeft > 0 && std::fabs(e) <= kTolerance * x && x <= kPi)
        {
            --m_rotationsLeft;
            m_angle = x;
            Rotate(e, sine, cosine);
        }
        else
            Learn(x, sine, cosine);
    }

    // The sine and cosine of a design's angle: the library's for a design of
    // settled values (`exact`, which also forgets the ramp), Next otherwise.
    __attribute__((always_inline)) void Design(double x, bool exact, double& sine, double& cosine)
    {
        if (exact)
        {
            Reset();
            sine = std::sin(x);
            cosine = std::cos(x);
        }
        else
            Next(x, sine, cosine);
    }

private:
    static constexpr double kPi = 3.141592653589793;
    // 2^-46: 32 to 64 units in the last place of the angle.
    static constexpr double kTolerance = 1.4210854715202004e-14;

    enum EPhase
    {
        kNothing,  // no angle kept
        kAngle,    // an angle kept, no move yet
        kMove,     // an angle and the move that led to it
        kRotating  // the move repeated: its sine and cosine are kept
    };

    // The kept values rotated by the kept step plus e.
    __attribute__((always_inline)) void Rotate(double e, double& sine, double& cosine)
    {
        const __m128d ee = _mm_set1_pd(e);
        // (cos d', cos d') and (sin d', -sin d') for d' = d + e.
        const __m128d p = _mm_add_pd(_mm_load_pd(m_p), _mm_mul_pd(ee, _mm_load_pd(m_dp)));
        const __m128d q = _mm_add_pd(_mm_load_pd(m_q), _mm_mul_pd(ee, _mm_load_pd(m_dq)));
        const __m128d v = _mm_load_pd(m_values);
        const __m128d r = _mm_add_pd(_mm_mul_pd(v, p), _mm_mul_pd(_mm_shuffle_pd(v, v, 1), q));
        _mm_store_pd(m_values, r);
        sine = _mm_cvtsd_f64(r);
        cosine = _mm_cvtsd_f64(_mm_unpackhi_pd(r, r));
    }

    // Takes SineCosine of x and keeps x.
    void Anchor(double x, double& sine, double& cosine)
    {
        SineCosine(x, m_values[0], m_values[1]);
        m_angle = x;
        sine = m_values[0];
        cosine = m_values[1];
    }

    // Every case but a rotation within the anchor's run.
    __attribute__((noinline)) void Learn(double x, double& sine, double& cosine)
    {
        if (!(x >= 0.0 && x <= kPi))
        {
            Reset();
            SineCosine(x, sine, cosine);
            return;
        }
        const double move = x - m_angle;
        const bool repeated = std::fabs(move - m_step) <= kTolerance * x;
        if (m_phase == kNothing)
        {
            Anchor(x, sine, cosine);
            m_phase = kAngle;
            return;
        }
        if (m_phase == kRotating && repeated)
        {
            // The anchor's run is over: the same move, from SineCosine.
            Anchor(x, sine, cosine);
            m_rotationsLeft = kRotationsPerAnchor;
            return;
        }
        if (m_phase == kMove && repeated)
        {
            // sin (-d) = -sin d: the step's sine and cosine from SineCosine's
            // range (a move between two angles of 0 to pi is within -pi to
            // pi).
            double stepSine;
            double stepCosine;
            SineCosine(std::fabs(m_step), stepSine, stepCosine);
            if (m_step < 0.0)
                stepSine = -stepSine;
            m_p[0] = m_p[1] = stepCosine;
            m_q[0] = stepSine;
            m_q[1] = -stepSine;
            m_dp[0] = m_dp[1] = -stepSine;
            m_dq[0] = stepCosine;
            m_dq[1] = -stepCosine;
            m_phase = kRotating;
            m_rotationsLeft = kRotationsPerAnchor - 1;
            m_angle = x;
            Rotate(move - m_step, sine, cosine);
            return;
        }
        // A new move: kept for the next comparison. An angle that did not
        // move keeps its values.
        m_step = move;
        m_phase = kMove;
        m_rotationsLeft = 0;
        if (move == 0.0)
        {
            sine = m_values[0];
            cosine = m_values[1];
        }
        else
            Anchor(x, sine, cosine);
    }

    // sin and cos of m_angle.
    alignas(16) double m_values[2] = {0.0, 1.0};
    // The step's terms of Rotate.
    alignas(16) double m_p[2] = {1.0, 1.0};
    alignas(16) double m_q[2] = {0.0, -0.0};
    alignas(16) double m_dp[2] = {-0.0, -0.0};
    alignas(16) double m_dq[2] = {1.0, -1.0};
    double m_angle = 0.0;
    double m_step = 0.0;
    int m_rotationsLeft = 0;
    EPhase m_phase = kNothing;
};

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
