#pragma once

// The rotations of a first-order ramp's design angles in the four-double
// lanes (AVX2; LaneWidth.h), shared by the equalisers that make their ramp
// designs ahead: a group of four angles a, a + d, a + 2 d, a + 3 d moves to
// the next group by 4 d,
//   sin (x + 4 d) = sin x cos 4 d + cos x sin 4 d,
//   cos (x + 4 d) = cos x cos 4 d - sin x sin 4 d,
// and a group that follows an angle x whose sine and cosine are known (the
// design in force) is that angle rotated by d, 2 d, 3 d and 4 d. Compiled
// for the wide lanes' target: call these only from a
// TAVREL_BEGIN_WIDE_LANES region, where WideLanes() allows.

#include "audio/dsp/SineCosine.h"
#include "audio/dsp/SineCosineWideLanes.h"
#include "audio/dsp/WideLanesTarget.h"
#include "audio/filters/RampRotation.h"

#include <immintrin.h>

TAVREL_BEGIN_WIDE_LANES

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

// sin and cos of d, 2 d, 3 d and 4 d in the lanes (d first), as SineCosine
// gives them for the magnitudes, the sines' signs turned for a negative d;
// computed where `kept` holds another magnitude, and kept.
__attribute__((always_inline)) inline void RampStepRotations(CRampStepRotations& kept, double d, __m256d& sines,
                                                             __m256d& cosines)
{
    const double magnitude = d < 0.0 ? -d : d;
    if (!kept.Keeps(magnitude))
    {
        alignas(32) double s[4];
        alignas(32) double c[4];
        const __m256d angles = _mm256_mul_pd(_mm256_set1_pd(magnitude), _mm256_set_pd(4.0, 3.0, 2.0, 1.0));
        if (magnitude * 4.0 <= 3.141592653589793)
        {
            // The series' range (a value that is not a number fails the
            // test).
            __m256d ls;
            __m256d lc;
            SineCosineWideLanes(angles, ls, lc);
            _mm256_store_pd(s, ls);
            _mm256_store_pd(c, lc);
        }
        else
        {
            alignas(32) double a[4];
            _mm256_store_pd(a, angles);
            for (int k = 0; k < 4; ++k)
                SineCosine(a[k], s[k], c[k]);
        }
        kept.Keep(magnitude, s, c);
    }
    const __m256d sign = _mm256_set1_pd(d < 0.0 ? -0.0 : 0.0);
    sines = _mm256_xor_pd(_mm256_load_pd(kept.GetSines()), sign);
    cosines = _mm256_load_pd(kept.GetCosines());
}

// The rotation by 4 d of RampStepRotations' values, in every lane.
__attribute__((always_inline)) inline void RampGroupRotation(__m256d sines, __m256d cosines, __m256d& rs,
                                                             __m256d& rc)
{
    rs = _mm256_permute4x64_pd(sines, 0xFF);
    rc = _mm256_permute4x64_pd(cosines, 0xFF);
}

// The next group's sines and cosines, 4 d on.
__attribute__((always_inline)) inline void RotateRampGroup(__m256d& s, __m256d& c, __m256d rs, __m256d rc)
{
    const __m256d next = _mm256_add_pd(_mm256_mul_pd(s, rc), _mm256_mul_pd(c, rs));
    c = _mm256_sub_pd(_mm256_mul_pd(c, rc), _mm256_mul_pd(s, rs));
    s = next;
}

// The group after an angle of sine `sine` and cosine `cosine`: that angle
// plus d, 2 d, 3 d and 4 d, from RampStepRotations' values.
__attribute__((always_inline)) inline void RampGroupAfter(double sine, double cosine, __m256d sines,
                                                          __m256d cosines, __m256d& s, __m256d& c)
{
    const __m256d s0 = _mm256_set1_pd(sine);
    const __m256d c0 = _mm256_set1_pd(cosine);
    s = _mm256_add_pd(_mm256_mul_pd(s0, cosines), _mm256_mul_pd(c0, sines));
    c = _mm256_sub_pd(_mm256_mul_pd(c0, cosines), _mm256_mul_pd(s0, sines));
}

// The design angles of a first-order ramp in groups of four, w0 + k d for
// k = 0, 1, 2, 3 and on by 4 d a group, with their sines and cosines: the
// first group's turned from `before` where it is given (the angle before
// the ramp's first move: its sine and cosine), otherwise computed; each
// next group's rotated from the last. Notes whether a stored angle fell
// outside [lowest, highest] (or was not a number).
class CRampAngleLanes
{
public:
    template <class TAngle>
    __attribute__((always_inline)) CRampAngleLanes(double w0, double d, const TAngle* before,
                                                   CRampStepRotations& rotations, double lowest, double highest)
        : m_w(_mm256_add_pd(_mm256_set1_pd(w0), _mm256_mul_pd(_mm256_set_pd(3.0, 2.0, 1.0, 0.0), _mm256_set1_pd(d)))),
          m_steps(_mm256_set1_pd(4.0 * d)),
          m_lowest(_mm256_set1_pd(lowest)),
          m_highest(_mm256_set1_pd(highest)),
          m_outside(_mm256_setzero_pd())
    {
        __m256d sines;
        __m256d cosines;
        RampStepRotations(rotations, d, sines, cosines);
        RampGroupRotation(sines, cosines, m_rs, m_rc);
        if (before != nullptr)
            RampGroupAfter(before->sine, before->cosine, sines, cosines, m_s, m_c);
        else
            SineCosineWideLanes(m_w, m_s, m_c);
    }

    // This group's angles, stored at `to` and checked against the range.
    __attribute__((always_inline)) void Store(double* to)
    {
        m_outside = _mm256_or_pd(m_outside, _mm256_or_pd(_mm256_cmp_pd(m_w, m_lowest, _CMP_NGE_UQ),
                                                         _mm256_cmp_pd(m_w, m_highest, _CMP_GT_OQ)));
        _mm256_storeu_pd(to, m_w);
    }
    __m256d Sines() const { return m_s; }
    __m256d Cosines() const { return m_c; }
    // On to the next group.
    __attribute__((always_inline)) void Next()
    {
        m_w = _mm256_add_pd(m_w, m_steps);
        RotateRampGroup(m_s, m_c, m_rs, m_rc);
    }
    // The group's first angle (after the last Next: the one after the ramp's
    // stored angles).
    double First() const { return _mm256_cvtsd_f64(m_w); }
    // True when every stored angle lay inside the range.
    bool InRange() const { return _mm256_movemask_pd(m_outside) == 0; }

private:
    __m256d m_w;
    __m256d m_steps;
    __m256d m_lowest;
    __m256d m_highest;
    __m256d m_outside;
    __m256d m_s;
    __m256d m_c;
    __m256d m_rs;
    __m256d m_rc;
};

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel

TAVREL_END_WIDE_LANES
