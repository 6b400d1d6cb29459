#pragma once

// Two doubles side by side in one SSE2 register (SSE2 is part of every
// x86-64 processor): the recursive filters run two independent chains of
// one structure at once, two channels of a cascade or the two paths of a
// half-band filter, each lane with exactly the operations, in exactly the
// order, of the scalar step, so both lanes give the scalar step's values bit
// for bit.
//
// The lanes are loaded from and stored to the filters' own per-channel
// memories, wherever those sit.

#include <emmintrin.h>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Lanes {

typedef __m128d CPair;

inline CPair Load(const double& low, const double& high) { return _mm_loadh_pd(_mm_load_sd(&low), &high); }

inline void Store(CPair value, double& low, double& high)
{
    _mm_storel_pd(&low, value);
    _mm_storeh_pd(&high, value);
}

inline CPair Both(double value) { return _mm_set1_pd(value); }

inline CPair Make(double low, double high) { return _mm_set_pd(high, low); }

inline double Low(CPair value) { return _mm_cvtsd_f64(value); }

inline double High(CPair value) { return _mm_cvtsd_f64(_mm_unpackhi_pd(value, value)); }

inline CPair Add(CPair a, CPair b) { return _mm_add_pd(a, b); }
inline CPair Sub(CPair a, CPair b) { return _mm_sub_pd(a, b); }
inline CPair Mul(CPair a, CPair b) { return _mm_mul_pd(a, b); }

// Lane by lane: `mask` (all ones or all zeros per lane, as a comparison
// gives it) picks `ifSet`, otherwise `otherwise`.
inline CPair Select(CPair mask, CPair ifSet, CPair otherwise)
{
    return _mm_or_pd(_mm_and_pd(mask, ifSet), _mm_andnot_pd(mask, otherwise));
}

// The scalar flush of the filters, lane by lane: a magnitude below 2^-1021
// (zeros and subnormals of either sign) becomes +0; everything else, a
// value that is not a number included, passes unchanged.
inline CPair FlushTiny(CPair value)
{
    const CPair magnitude = _mm_and_pd(value, _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL)));
    const CPair keep = _mm_cmpnlt_pd(magnitude, _mm_set1_pd(0x1p-1021));
    return _mm_and_pd(value, keep);
}

// FlushTiny for the values of a recursion, which are tiny only now and then
// (decaying to silence) or all the time (in silence): the same result, with
// the masking behind a branch that the processor predicts, so that the
// flush stays off the recursion's chain of dependent steps.
inline CPair FlushTinyRarely(CPair value)
{
    const CPair magnitude = _mm_and_pd(value, _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL)));
    const CPair tiny = _mm_cmplt_pd(magnitude, _mm_set1_pd(0x1p-1021));
    if (_mm_movemask_pd(tiny) == 0)
        return value;
    return _mm_andnot_pd(tiny, value);
}

} // namespace Lanes
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
