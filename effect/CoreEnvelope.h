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

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Algorithm {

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
    void Setup(double attackSamples, double attackExponent, double releaseSamples, double releaseExponent)
    {
        m_attack = TimeToCoefficient(attackSamples);
        m_release = TimeToCoefficient(releaseSamples);
        m_attackExponent = attackExponent;
        m_releaseExponent = releaseExponent;
    }

    // One step for the input x; returns the shape amount p.
    T Process(CState& state, T x) const
    {
        x = std::fabs(x);
        T level = state.level;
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

        T t = (state.level - T(m_threshold)) / (T(m_ceiling) - T(m_threshold));
        if (!(t <= T(1)))
            t = T(1); // above the ceiling, or 0 / 0 at a threshold equal to it
        if (t < T(0))
            t = T(0);
        return (t * T(m_range) + (T(1) - T(m_range))) * T(m_shapeMix);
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

    // v^e; the straight shapes (exponent 1, the default) take no power:
    // v^1 is v exactly.
    static T Power(T v, T e) { return e == T(1) ? v : std::pow(v, e); }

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
