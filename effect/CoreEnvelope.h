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

    // The follower's coefficients, exponents and hold length and the shape
    // amount's range, threshold, ceiling and mix: what a step is made from.
    struct CSettings
    {
        double release = 0.0;
        double attack = 0.0;
        double attackExponent = 1.0;
        double releaseExponent = 1.0;
        int holdLength = 0;
        double range = 0.0;
        double threshold = 0.0;
        double ceiling = 0.0;
        double shapeMix = 0.0;
    };

    // Coefficients 0, exponents 1, hold length 0, range, threshold, ceiling
    // and shape mix 0 until the first set-up.
    ShapedEnvelopeProc() = default;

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
        m_settings.attack = attackSamples != 0.0 ? 1.0 - attackDecay : 1.0;
        m_settings.release = releaseSamples != 0.0 ? 1.0 - releaseDecay : 1.0;
        m_settings.attackExponent = attackExponent;
        m_settings.releaseExponent = releaseExponent;
    }

    // One step for the input x; returns the shape amount p.
    T Process(CState& state, T x) const { return Step(m_settings, state, x); }

    // The step of Process with the given settings.
    __attribute__((always_inline)) static T Step(const CSettings& settings, CState& state, T x)
    {
        return Shape(settings, Follow(settings, state, x));
    }

    // Process for x[0] to x[n - 1], p[s] receiving each step's shape
    // amount; returns p[n - 1] (the shape mix without steps). With range 0
    // every amount is the shape mix, whatever the level: then only the
    // levels move, p is not written and true is answered in `constant`.
    T ProcessRun(CState& state, const T* x, T* p, int n, bool& constant) const
    {
        // The state in locals for the run, so that it stays in registers.
        CState local = state;
        const CSettings& settings = m_settings;
        constant = settings.range == 0.0;
        T amount = T(settings.shapeMix);
        if (constant && std::is_same<T, double>::value && settings.attackExponent == 1.0 &&
            settings.releaseExponent == 1.0)
        {
            // Follow's straight shapes, written out for the run.
            double level = local.level;
            int hold = local.holdCount;
            const double attack = settings.attack;
            const double release = settings.release;
            const int holdLength = settings.holdLength;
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
                Follow(settings, local, x[s]);
        }
        else
        {
            for (int s = 0; s < n; ++s)
                p[s] = amount = Step(settings, local, x[s]);
        }
        state = local;
        return amount;
    }

    // The same step, writing p into the shape amount it drives.
    void Process(CState& state, T x, T& shapeAmount) const { shapeAmount = Process(state, x); }

    double GetReleaseCoefficient() const { return m_settings.release; }
    void SetReleaseCoefficient(double coefficient) { m_settings.release = coefficient; }
    double GetAttackCoefficient() const { return m_settings.attack; }
    void SetAttackCoefficient(double coefficient) { m_settings.attack = coefficient; }
    double GetAttackExponent() const { return m_settings.attackExponent; }
    void SetAttackExponent(double exponent) { m_settings.attackExponent = exponent; }
    double GetReleaseExponent() const { return m_settings.releaseExponent; }
    void SetReleaseExponent(double exponent) { m_settings.releaseExponent = exponent; }
    int GetHoldLength() const { return m_settings.holdLength; }
    void SetHoldLength(int samples) { m_settings.holdLength = samples; }
    double GetRange() const { return m_settings.range; }
    void SetRange(double range) { m_settings.range = range; }
    double GetThreshold() const { return m_settings.threshold; }
    void SetThreshold(double threshold) { m_settings.threshold = threshold; }
    double GetCeiling() const { return m_settings.ceiling; }
    void SetCeiling(double ceiling) { m_settings.ceiling = ceiling; }
    double GetShapeMix() const { return m_settings.shapeMix; }
    void SetShapeMix(double shapeMix) { m_settings.shapeMix = shapeMix; }
    const CSettings& GetSettings() const { return m_settings; }
    void SetSettings(const CSettings& settings) { m_settings = settings; }

    // A level whose biased exponent is 0 or 1 (magnitude below 2^-1021,
    // zeros and denormals of either sign) becomes +0.
    static T FlushTiny(T value)
    {
        const double v = static_cast<double>(value);
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof(bits));
        return ((bits >> 52) & 0x7FFu) <= 1u ? T(0) : value;
    }

    // The shape amount of a (stored) level.
    static T Shape(const CSettings& settings, T level)
    {
        T t = (level - T(settings.threshold)) / (T(settings.ceiling) - T(settings.threshold));
        if (!(t <= T(1)))
            t = T(1); // above the ceiling, or 0 / 0 at a threshold equal to it
        if (t < T(0))
            t = T(0);
        return (t * T(settings.range) + (T(1) - T(settings.range))) * T(settings.shapeMix);
    }

private:
    // The level's step for the input x: the new level, flushed and stored.
    __attribute__((always_inline)) static T Follow(const CSettings& settings, CState& state, T x)
    {
        x = std::fabs(x);
        T level = state.level;
        if constexpr (std::is_same<T, double>::value)
        {
            if (settings.attackExponent == 1.0 && settings.releaseExponent == 1.0)
            {
                // Straight shapes: every branch is computed and the taken
                // one selected, with the values of the steps below, so that
                // no branch follows the side-chain signal.
                const __m128d in = _mm_set_sd(x);
                const __m128d current = _mm_set_sd(level);
                const __m128d rising = _mm_cmpgt_sd(in, current);
                __m128d attacked =
                    _mm_add_sd(current, _mm_mul_sd(_mm_set_sd(settings.attack), _mm_sub_sd(in, current)));
                attacked = Select(_mm_cmpgt_sd(attacked, in), in, attacked);
                __m128d released =
                    _mm_sub_sd(current, _mm_mul_sd(_mm_set_sd(settings.release), _mm_sub_sd(current, in)));
                released = Select(_mm_cmplt_sd(released, _mm_setzero_pd()), _mm_setzero_pd(), released);
                // All ones when rising, 0 otherwise; holding likewise.
                const int up = _mm_cvtsi128_si32(_mm_castpd_si128(rising));
                const int holding = ~up & -static_cast<int>(state.holdCount < settings.holdLength);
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
            level = level + T(settings.attack) * Power(x - level, T(settings.attackExponent));
            if (level > x)
                level = x;
        }
        else if (state.holdCount < settings.holdLength)
            ++state.holdCount;
        else
        {
            level = level - T(settings.release) * Power(level - x, T(settings.releaseExponent));
            if (level < T(0))
                level = T(0);
        }
        state.level = FlushTiny(level);
        return state.level;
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
    CSettings m_settings;
};

extern template class ShapedEnvelopeProc<double>;

// The envelope through the frames of a ramping run whose rebuilds leave its
// coefficients behind: each rebuild keeps the settings its frame runs
// through, with the attack and release times in place of the coefficients
// where it set them up. After the frames the coefficients are made four at a
// time in the four-double lanes (the same exponential in every lane as
// Setup's, bit for bit) and the frames run through the follower: each
// frame's shape amount is the one Process gives with the settings it kept.
class CShapedEnvelopeRamp
{
public:
    using CEnvelope = ShapedEnvelopeProc<double>;

    // Frames 0 to kMaxFrames - 1.
    static constexpr int kMaxFrames = 129;

    // Frame 0 runs through the envelope's settings as they stand.
    void Start(const CEnvelope& envelope);

    // Frame `frame` (1 to kMaxFrames - 1) takes the coefficients Setup
    // makes from these times in samples; given before its Keep.
    void Times(int frame, double attackSamples, double releaseSamples)
    {
        if (frame <= 0 || frame >= kMaxFrames)
            return;
        m_timesFrame = frame;
        m_attacks[frame] = attackSamples;
        m_releases[frame] = releaseSamples;
    }

    // Frame `frame` (1 to kMaxFrames - 1) runs through the envelope's
    // settings as they stand, but for the coefficients: those of its Times
    // or else the frame's before it. A frame not kept takes the settings of
    // the frame before it.
    void Keep(int frame, const CEnvelope& envelope)
    {
        if (frame <= 0 || frame >= kMaxFrames)
            return;
        m_settings[frame] = envelope.GetSettings();
        if (m_timesFrame == frame)
        {
            m_lastTimed = frame;
            m_kept[frame] = kTimed;
        }
        else
            // Until a frame's times were given the envelope's coefficients
            // are the run's first frame's.
            m_kept[frame] = m_lastTimed > 0 ? kCoefficientsBefore : kKept;
        m_timesFrame = -1;
    }

    // x[0] to x[frames - 1] (frames below kMaxFrames) through the follower
    // frame by frame, amounts[s] receiving each frame's shape amount; the
    // envelope is left with the settings of frame `frames`. Returns the last
    // amount. Only where the four-double lanes run (Lanes::WideLanes()).
    double Run(CEnvelope& envelope, CEnvelope::CState& state, const double* x, double* amounts, int frames);

private:
    enum EKept : unsigned char
    {
        kAsBefore,          // not kept: the frame before's settings
        kKept,               // kept whole
        kCoefficientsBefore, // kept but for the frame before's coefficients
        kTimed               // kept but for the coefficients of its times
    };

    CEnvelope::CSettings m_settings[kMaxFrames];
    unsigned char m_kept[kMaxFrames];
    // The times of the timed frames, by frame, their coefficients in their
    // place once made (another frame's entry holds any time: all are made,
    // four at a time, only the timed ones taken).
    double m_attacks[kMaxFrames + 3] = {};
    double m_releases[kMaxFrames + 3] = {};
    int m_lastTimed = 0;
    int m_timesFrame = -1;
};

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
