#pragma once

// The side-chain envelope of the distortion core: a peak follower whose
// attack and release curves are shaped by exponents, turned into the amount
// of shaping (the transfer function's shape amount) between a threshold and a
// ceiling.
//
//   envelope.Setup(attackSamples, attackExponent, releaseSamples, releaseExponent);
//   envelope.SetRange(range); ... SetThreshold, SetCeiling, SetShapeMix
//   transfer.shapeAmount = envelope.Process(state, sideChainLevel);   // per frame
//
// The coefficient rule (90 % of a step covered in the given time with
// exponent 1) is part of the sound of stored presets: keep it as it is.

#include "audio/dsp/ExpLogLanes.h"

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Algorithm {

// v^e for the envelope's shaped steps (v >= 0, e from 0 to 2): e^(e ln v)
// through two short tables of 64 entries. ln v = k ln 2 + ln c + ln (1 + r)
// with c the centre of v's fraction's 64th and r = (m - c) / c, |r| <= 1/128,
// by its series to the 5th power; e^y = 2^(n / 64) e^r with n the nearest
// whole number to 64 y / ln 2, |r| <= ln 2 / 128, by its series to the 5th
// power. Within about 2e-13 of the library's power (relative) while v is a
// positive normal number and |e ln v| <= 708; the library's power elsewhere
// (0, subnormal, infinite or not-a-number v, results beyond the normal
// range). About two thirds of the instructions the library takes.
double ShapedPower(double v, double e);

template <class T>
class ShapedEnvelopeProc
{
public:
    // The follower's memory, owned by the caller: 0 when built and reset.
    struct CState
    {
        CState() : holdCount(0), level(T(0)) {}
        void Reset()
        {
            holdCount = 0;
            level = T(0);
        }

        int holdCount;
        T level;
    };

    // ln 10.
    static constexpr double kLnTen = 2.302585092994046;

    // The per-sample factor that covers 90 % of a step in `samples` samples
    // (with exponent 1): 1 - exp(-ln 10 / samples); 1 for a time of 0 (the
    // level follows at once).
    static double TimeToCoefficient(double samples)
    {
        return samples != 0.0 ? 1.0 - std::exp(-kLnTen / samples) : 1.0;
    }

    // Coefficients 0, exponents 1, hold length 0, range, threshold, ceiling
    // and shape mix 0 until the first set-up.
    ShapedEnvelopeProc()
        : m_release(0.0),
          m_attack(0.0),
          m_attackExponent(1.0),
          m_releaseExponent(1.0),
          m_holdLength(0),
          m_range(0.0),
          m_threshold(0.0),
          m_ceiling(0.0),
          m_shapeMix(0.0)
    {
    }

    // Coefficients from the times in samples, and the two exponents
    // (1 + shape percentage / 100, 0 to 2).
    // The two exponentials come from one two-lane Exp (ExpLogLanes.h:
    // within 1e-12 of the library's, relative; a ramp sets the envelope up
    // after every sample).
    void Setup(double attackSamples, double attackExponent, double releaseSamples, double releaseExponent)
    {
        double attackDecay;
        double releaseDecay;
        Lanes::ExpOfTwo(attackSamples != 0.0 ? -kLnTen / attackSamples : 0.0,
                        releaseSamples != 0.0 ? -kLnTen / releaseSamples : 0.0, attackDecay, releaseDecay);
        m_attack = attackSamples != 0.0 ? 1.0 - attackDecay : 1.0;
        m_release = releaseSamples != 0.0 ? 1.0 - releaseDecay : 1.0;
        m_attackExponent = attackExponent;
        m_releaseExponent = releaseExponent;
    }

    // One step for the input x; returns the shape amount p.
    T Process(CState& state, T x) const { return Shape(Follow(state, x)); }

    // Process for x[0] to x[n - 1], p[s] receiving each step's shape
    // amount; returns p[n - 1] (the shape mix without steps). With range 0
    // every amount is the shape mix, whatever the level: then only the
    // levels move, p is not written and true is answered in `constant`.
    T ProcessRun(CState& state, const T* x, T* p, int n, bool& constant) const
    {
        // The state in locals for the run, so that it stays in registers.
        CState local = state;
        constant = m_range == 0.0;
        T amount = T(m_shapeMix);
        if (constant && std::is_same<T, double>::value && m_attackExponent == 1.0 && m_releaseExponent == 1.0)
        {
            // Follow's straight shapes, written out for the run.
            double level = local.level;
            int hold = local.holdCount;
            const double attack = m_attack;
            const double release = m_release;
            const int holdLength = m_holdLength;
            for (int s = 0; s < n; ++s)
            {
                const double in = std::fabs(static_cast<double>(x[s]));
                const double attacked = level + attack * (in - level);
                const double released = level - release * (level - in);
                const bool rising = in > level;
                const bool holding = !rising && hold < holdLength;
                const double held = holding ? level : (released < 0.0 ? 0.0 : released);
                level = rising ? (attacked > in ? in : attacked) : held;
                hold = rising ? 0 : hold + (holding ? 1 : 0);
                level = std::fabs(level) < 0x1p-1021 ? 0.0 : level;
            }
            local.level = T(level);
            local.holdCount = hold;
        }
        else if (constant)
        {
            for (int s = 0; s < n; ++s)
                Follow(local, x[s]);
        }
        else
        {
            for (int s = 0; s < n; ++s)
                p[s] = amount = Shape(Follow(local, x[s]));
        }
        state = local;
        return amount;
    }

    // The same step, writing p into the shape amount it drives.
    void Process(CState& state, T x, T& shapeAmount) const { shapeAmount = Process(state, x); }

    double GetReleaseCoefficient() const { return m_release; }
    void SetReleaseCoefficient(double coefficient) { m_release = coefficient; }
    double GetAttackCoefficient() const { return m_attack; }
    void SetAttackCoefficient(double coefficient) { m_attack = coefficient; }
    double GetAttackExponent() const { return m_attackExponent; }
    void SetAttackExponent(double exponent) { m_attackExponent = exponent; }
    double GetReleaseExponent() const { return m_releaseExponent; }
    void SetReleaseExponent(double exponent) { m_releaseExponent = exponent; }
    int GetHoldLength() const { return m_holdLength; }
    void SetHoldLength(int samples) { m_holdLength = samples; }
    double GetRange() const { return m_range; }
    void SetRange(double range) { m_range = range; }
    double GetThreshold() const { return m_threshold; }
    void SetThreshold(double threshold) { m_threshold = threshold; }
    double GetCeiling() const { return m_ceiling; }
    void SetCeiling(double ceiling) { m_ceiling = ceiling; }
    double GetShapeMix() const { return m_shapeMix; }
    void SetShapeMix(double shapeMix) { m_shapeMix = shapeMix; }

    // A level whose biased exponent is 0 or 1 (magnitude below 2^-1021,
    // zeros and denormals of either sign) becomes +0.
    static T FlushTiny(T value)
    {
        const double v = static_cast<double>(value);
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof(bits));
        return ((bits >> 52) & 0x7FFu) <= 1u ? T(0) : value;
    }

private:
    // The level's step for the input x: the new level, flushed and stored.
    __attribute__((always_inline)) T Follow(CState& state, T x) const
    {
        x = std::fabs(x);
        T level = state.level;
        if constexpr (std::is_same<T, double>::value)
        {
            if (m_attackExponent == 1.0 && m_releaseExponent == 1.0)
            {
                // Straight shapes: every branch is computed and the taken
                // one selected, with the values of the steps below, so that
                // no branch follows the side-chain signal.
                const __m128d in = _mm_set_sd(x);
                const __m128d current = _mm_set_sd(level);
                const __m128d rising = _mm_cmpgt_sd(in, current);
                __m128d attacked = _mm_add_sd(current, _mm_mul_sd(_mm_set_sd(m_attack), _mm_sub_sd(in, current)));
                attacked = Select(_mm_cmpgt_sd(attacked, in), in, attacked);
                __m128d released = _mm_sub_sd(current, _mm_mul_sd(_mm_set_sd(m_release), _mm_sub_sd(current, in)));
                released = Select(_mm_cmplt_sd(released, _mm_setzero_pd()), _mm_setzero_pd(), released);
                // All ones when rising, 0 otherwise; holding likewise.
                const int up = _mm_cvtsi128_si32(_mm_castpd_si128(rising));
                const int holding = ~up & -static_cast<int>(state.holdCount < m_holdLength);
                const __m128d holdMask = _mm_castsi128_pd(_mm_set1_epi32(holding));
                level = _mm_cvtsd_f64(Select(rising, attacked, Select(holdMask, current, released)));
                state.holdCount = (state.holdCount + (holding & 1)) & ~up;
                state.level = FlushTiny(level);
                return state.level;
            }
        }
        if (x > level)
        {
            state.holdCount = 0;
            level = level + T(m_attack) * Power(x - level, T(m_attackExponent));
            if (level > x)
                level = x;
        }
        else if (state.holdCount < m_holdLength)
            ++state.holdCount;
        else
        {
            level = level - T(m_release) * Power(level - x, T(m_releaseExponent));
            if (level < T(0))
                level = T(0);
        }
        state.level = FlushTiny(level);
        return state.level;
    }

    // The shape amount of a (stored) level.
    T Shape(T level) const
    {
        T t = (level - T(m_threshold)) / (T(m_ceiling) - T(m_threshold));
        if (!(t <= T(1)))
            t = T(1); // above the ceiling, or 0 / 0 at a threshold equal to it
        if (t < T(0))
            t = T(0);
        return (t * T(m_range) + (T(1) - T(m_range))) * T(m_shapeMix);
    }

    static __m128d Select(__m128d mask, __m128d ifSet, __m128d otherwise)
    {
        return _mm_or_pd(_mm_and_pd(mask, ifSet), _mm_andnot_pd(mask, otherwise));
    }

    // v^e; the straight shapes (exponent 1, the default) take no power:
    // v^1 is v exactly.
    static T Power(T v, T e)
    {
        if (e == T(1))
            return v;
        if constexpr (std::is_same<T, double>::value)
            return ShapedPower(v, e);
        else
            return std::pow(v, e);
    }
    double m_release;
    double m_attack;
    double m_attackExponent;
    double m_releaseExponent;
    int m_holdLength;
    double m_range;
    double m_threshold;
    double m_ceiling;
    double m_shapeMix;
};

extern template class ShapedEnvelopeProc<double>;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
