#include "effect/CoreEnvelope.h"

#include "audio/dsp/ExpLogWideLanes.h"
#include "audio/dsp/LaneWidth.h"
#include "audio/dsp/WideLanesTarget.h"

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Algorithm {

namespace {

constexpr int kTableBits = 6;
constexpr int kTableSize = 1 << kTableBits;

// ln 2 and 64 / ln 2.
constexpr double kLn2 = 0.6931471805599453;
constexpr double kTableOverLn2 = 92.33248261689366;

struct CPowerTables
{
    // For the fraction's centres c = 1 + (i + 0.5) / 64: 1 / c and ln c.
    double inverseCentre[kTableSize];
    double logCentre[kTableSize];
    // 2^(j / 64).
    double twoToFraction[kTableSize];
    // ln 2 / 64 in two parts, the first with enough trailing zero bits that
    // n x high is exact for every n the exponential meets (|n| < 2^17).
    double ln2By64High;
    double ln2By64Low;
};

CPowerTables MakePowerTables()
{
    CPowerTables t = {};
    for (int i = 0; i < kTableSize; ++i)
    {
        const double centre = 1.0 + (i + 0.5) / kTableSize;
        t.inverseCentre[i] = 1.0 / centre;
        t.logCentre[i] = static_cast<double>(std::log(static_cast<long double>(centre)));
        t.twoToFraction[i] = static_cast<double>(std::exp2(static_cast<long double>(i) / kTableSize));
    }
    const long double ln2By64 = std::log(2.0L) / kTableSize;
    t.ln2By64High = static_cast<double>(static_cast<float>(ln2By64));
    t.ln2By64Low = static_cast<double>(ln2By64 - t.ln2By64High);
    return t;
}

const CPowerTables kPowerTables = MakePowerTables();

// 1.5 x 2^52 (see ExpLogLanes.h).
constexpr double kRoundingShift = 6755399441055744.0;
constexpr std::int64_t kRoundingShiftBits = 0x4338000000000000LL;

std::uint64_t BitsOf(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

double FromBits(std::uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// a x b + c, rounded twice (plain) or once (fused: only inside the fused
// lanes' code, where the builtin is one instruction).
template <bool kFused>
__attribute__((always_inline)) inline double MulAdd(double a, double b, double c)
{
    return kFused ? __builtin_fma(a, b, c) : a * b + c;
}

// ShapedPower's steps, each product with the sum it feeds: rounded on
// their own in the plain form, in one rounding in the fused one (shorter
// chains, and no less accurate).
template <bool kFused>
__attribute__((always_inline)) inline double ShapedPowerWith(double v, double e)
{
    const CPowerTables& t = kPowerTables;
    if (__builtin_expect(!(v >= 0x1p-1022 && v <= 0x1.fffffffffffffp+1023), 0))
        return std::pow(v, e);
    const std::uint64_t bits = BitsOf(v);
    const int k = static_cast<int>(bits >> 52) - 1023;
    const int i = static_cast<int>(bits >> (52 - kTableBits)) & (kTableSize - 1);
    const double m = FromBits((bits & 0x000FFFFFFFFFFFFFULL) | 0x3FF0000000000000ULL);
    // The centre c from v's bits: m's first kTableBits fraction bits and a
    // one after them, 1 + (i + 0.5) / 64 exactly, without waiting for a
    // table load. m - c is exact: both lie in [1, 2).
    const double c = FromBits((bits & 0x000FC00000000000ULL) | 0x3FF0200000000000ULL);
    const double r = (m - c) * t.inverseCentre[i];
    const double r2 = r * r;
    const double inner =
        MulAdd<kFused>(r2, MulAdd<kFused>(r, 0.2, -0.25), MulAdd<kFused>(r, 1.0 / 3.0, -0.5));
    const double series = MulAdd<kFused>(r2, inner, r);
    const double y = e * MulAdd<kFused>(static_cast<double>(k), kLn2, t.logCentre[i] + series);
    if (__builtin_expect(!(std::fabs(y) <= 708.0), 0))
        return std::pow(v, e);

    const double shifted = MulAdd<kFused>(y, kTableOverLn2, kRoundingShift);
    const double n = shifted - kRoundingShift;
    const double q = MulAdd<kFused>(-n, t.ln2By64Low, MulAdd<kFused>(-n, t.ln2By64High, y));
    const std::int64_t whole = static_cast<std::int64_t>(BitsOf(shifted)) - kRoundingShiftBits;
    const double q2 = q * q;
    const double high = MulAdd<kFused>(q, 1.0 / 120.0, 1.0 / 24.0);
    const double low = MulAdd<kFused>(q, 1.0 / 6.0, 0.5);
    const double expSeries = 1.0 + MulAdd<kFused>(q2, MulAdd<kFused>(q2, high, low), q);
    const std::uint64_t scale = static_cast<std::uint64_t>((whole >> kTableBits) + 1023) << 52;
    // (2^(j / 64) x series) x 2^n' as 2^(j / 64) 2^n' x series: with |y| <=
    // 708 the scale and every product are normal numbers, so the power of
    // two is exact in either order, and the series, computed last, meets
    // one product instead of two.
    return (t.twoToFraction[whole & (kTableSize - 1)] * FromBits(scale)) * expSeries;
}

double PlainShapedPower(double v, double e) { return ShapedPowerWith<false>(v, e); }

TAVREL_BEGIN_FUSED_LANES

__attribute__((always_inline)) inline double FusedShapedPower(double v, double e) { return ShapedPowerWith<true>(v, e); }

__attribute__((noinline)) double FusedShapedPowerCall(double v, double e) { return FusedShapedPower(v, e); }

TAVREL_END_FUSED_LANES

} // namespace

double ShapedPower(double v, double e)
{
    return Lanes::WideLanes() ? FusedShapedPowerCall(v, e) : PlainShapedPower(v, e);
}

template class ShapedEnvelopeProc<double>;

namespace {

TAVREL_BEGIN_WIDE_LANES

// Setup's coefficient for each of four times in samples: 1 - e^(-ln 10 /
// samples), 1 for a time of 0.
__attribute__((always_inline)) inline __m256d CoefficientsOfTimes(__m256d samples)
{
    const __m256d zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d none = _mm256_cmp_pd(samples, zero, _CMP_EQ_OQ);
    const __m256d divisor = _mm256_blendv_pd(samples, one, none);
    const __m256d argument =
        _mm256_blendv_pd(_mm256_div_pd(_mm256_set1_pd(-ShapedEnvelopeProc<double>::kLnTen), divisor), zero, none);
    const __m256d decay = Lanes::ExpOrLibraryWide(argument);
    return _mm256_blendv_pd(_mm256_sub_pd(one, decay), one, none);
}

// Setup's coefficients in place of the times in samples attacks[0] to
// attacks[count - 1] and releases[0] to releases[count - 1], four of each
// at a time (to a whole group of four).
void CoefficientsInPlace(double* attacks, double* releases, int count)
{
    for (int i = 0; i < count; i += 4)
    {
        const __m256d attack = CoefficientsOfTimes(_mm256_loadu_pd(attacks + i));
        const __m256d release = CoefficientsOfTimes(_mm256_loadu_pd(releases + i));
        _mm256_storeu_pd(attacks + i, attack);
        _mm256_storeu_pd(releases + i, release);
    }
}

TAVREL_END_WIDE_LANES

} // namespace

void CShapedEnvelopeRamp::Start(const CEnvelope& envelope)
{
    m_settings[0] = envelope.GetSettings();
    std::memset(m_kept, kAsBefore, sizeof(m_kept));
    m_kept[0] = kKept;
    m_lastTimed = 0;
    m_timesFrame = -1;
}

TAVREL_BEGIN_FUSED_LANES

namespace {

using CEnvelope = ShapedEnvelopeProc<double>;

__attribute__((always_inline)) inline __m128d Select(__m128d mask, __m128d ifSet, __m128d otherwise)
{
    return _mm_blendv_pd(otherwise, ifSet, mask);
}

// Follow's shaped step (an exponent other than 1) with every branch
// computed and the taken one selected, so that no branch follows the side
// chain: the power of the distance between input and level with the
// exponent of the direction (the distance itself for an exponent of 1),
// then the attack, the hold or the release. The same values as Follow's,
// the power being the same function.
__attribute__((always_inline)) inline double FollowShaped(const CEnvelope::CSettings& settings,
                                                          CEnvelope::CState& state, const double* x)
{
    const __m128d sign = _mm_set_sd(-0.0);
    const __m128d in = _mm_andnot_pd(sign, _mm_load_sd(x));
    // Scalars enter the lanes broadcast (only the low lane is read): a move
    // that zeroes the high lane takes, from a high register, an encoding
    // the instruction-count simulator does not decode.
    const __m128d current = _mm_set1_pd(state.level);
    const __m128d rising = _mm_cmpgt_sd(in, current);
    // |x - level| is x - level rising and level - x falling, bit for bit.
    const __m128d distance = _mm_andnot_pd(sign, _mm_sub_sd(in, current));
    const __m128d exponent =
        Select(rising, _mm_set1_pd(settings.attackExponent), _mm_set1_pd(settings.releaseExponent));
    const __m128d powered = _mm_set1_pd(FusedShapedPower(_mm_cvtsd_f64(distance), _mm_cvtsd_f64(exponent)));
    const __m128d power = Select(_mm_cmpeq_sd(exponent, _mm_set_sd(1.0)), distance, powered);
    // attacked > x ? x : attacked, released < 0 ? 0 : released.
    const __m128d attacked =
        _mm_min_sd(in, _mm_add_sd(current, _mm_mul_sd(_mm_load_sd(&settings.attack), power)));
    const __m128d released =
        _mm_max_sd(_mm_setzero_pd(), _mm_sub_sd(current, _mm_mul_sd(_mm_load_sd(&settings.release), power)));
    const int up = _mm_cvtsi128_si32(_mm_castpd_si128(rising));
    const int holding = ~up & -static_cast<int>(state.holdCount < settings.holdLength);
    const __m128d holdMask = _mm_castsi128_pd(_mm_set1_epi32(holding));
    const double level = _mm_cvtsd_f64(Select(rising, attacked, Select(holdMask, current, released)));
    state.holdCount = (state.holdCount + (holding & 1)) & ~up;
    state.level = CEnvelope::FlushTiny(level);
    return state.level;
}

__attribute__((always_inline)) inline double RampStep(const CEnvelope::CSettings& settings, CEnvelope::CState& state,
                                                      const double* x)
{
    if (settings.attackExponent == 1.0 && settings.releaseExponent == 1.0)
        return CEnvelope::Step(settings, state, *x);
    return CEnvelope::Shape(settings, FollowShaped(settings, state, x));
}

} // namespace

// Flattened: the steps and their powers inline.
__attribute__((flatten)) double CShapedEnvelopeRamp::Run(CEnvelope& envelope, CEnvelope::CState& state,
                                                          const double* x, double* amounts, int frames)
{
    if (m_lastTimed > 0)
        // From the group of four of frame 1 to that of the last timed one.
        CoefficientsInPlace(m_attacks, m_releases, m_lastTimed + 1);
    CEnvelope::CState local = state;
    const CEnvelope::CSettings* current = m_settings;
    double amount = current->shapeMix;
    for (int s = 0; s <= frames; ++s)
    {
        if (s > 0 && m_kept[s] != kAsBefore)
        {
            if (m_kept[s] == kTimed)
            {
                m_settings[s].attack = m_attacks[s];
                m_settings[s].release = m_releases[s];
            }
            else if (m_kept[s] == kCoefficientsBefore)
            {
                m_settings[s].attack = current->attack;
                m_settings[s].release = current->release;
            }
            current = m_settings + s;
        }
        if (s < frames)
            amounts[s] = amount = RampStep(*current, local, x + s);
    }
    state = local;
    envelope.SetSettings(*current);
    return amount;
}

TAVREL_END_FUSED_LANES

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
