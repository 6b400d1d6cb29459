#include "audio/filters/GateCompressor.h"

#include "audio/filters/FollowerRuns.h"
#include "audio/filters/RampSteps.h"

#include "audio/dsp/ExpLogLanes.h"
#include "audio/dsp/ExpLogWideLanes.h"
#include "audio/dsp/LaneWidth.h"
#include "audio/dsp/PropertiesVariations.h"
#include "audio/dsp/WideLanesTarget.h"

#include <emmintrin.h>
#include <immintrin.h>

#include "datamodel/objects/DescriptionCollections.h"
#include "datamodel/objects/EnumerationTexts.h"
#include "datamodel/objects/ParamValueToText.h"
#include "datamodel/objects/PositionMapper.h"
#include "math/FunctionsLibrary.h"
#include "math/UnaryFunctions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

namespace {

using DataModel::Objects::CFunctionPositionMapper;
using DataModel::Objects::CLinearPositionMapper;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamInfoCollection;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::CRatioToText;
using DataModel::Objects::kParamTypeReal;

enum EParam
{
    kThreshold = 0,
    kRatio = 1,
    kAttack = 2,
    kRelease = 3,
    kParamsCount = 4
};

// A double whose biased exponent field is 0 or 1 (magnitude below 2^-1021,
// zero included) becomes 0.
inline double FlushTiny(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return ((bits >> 52) & 0x7FFu) <= 1u ? 0.0 : value;
}

// A time in samples truncated to int. Negative times (a ramp's rounding
// below 0) give 0; times no int holds are capped so that four of them still
// fit the tail size.
inline int TruncateSamples(double samples)
{
    const double cap = static_cast<double>(INT_MAX / 4);
    if (!(samples > 0.0))
        return 0;
    return samples < cap ? static_cast<int>(samples) : static_cast<int>(cap);
}

// One set moved by the next: the threshold gain by multiplication (a ramp
// linear in dB), the others by addition.
inline void MoveSet(CDynamicsParameterSet& target, const CDynamicsParameterSet& step)
{
    target.release += step.release;
    target.thresholdGain *= step.thresholdGain;
    target.ratio += step.ratio;
    target.attack += step.attack;
}

// The converter and the mapper are owned by the description.
CParamInfo NumberParam(const char* name, const char* unit, double minimum, double maximum, double defaultValue,
                       DataModel::Objects::IParamPositionMapper* mapper)
{
    return CParamInfo(kParamTypeReal, minimum, maximum, defaultValue, name, unit, "",
                          new CParamValueToText("%.1f", false, "{value}"), mapper);
}

// Attack and release: position = ln(1 + v) / ln(1001), v = 1001^position - 1
// (v in ms), so short times get most of a control's travel.
CFunctionPositionMapper* NewTimeMapper()
{
    return new CFunctionPositionMapper(kParamTypeReal, 0.0, 1000.0,
                                       new Math::TFunction<&Math::FunctionsLibrary::NormExp3>(),
                                       new Math::TFunction<&Math::FunctionsLibrary::NormLog3>());
}

// The four input descriptions of one class, made once per class.
struct CDynamicsParamInfos
{
    CDynamicsParamInfos(double thresholdMin, double thresholdMax, double thresholdDefault, double ratioMin,
                        double ratioMax, double ratioDefault, const char* ratioFormat,
                        DataModel::Objects::IParamPositionMapper* ratioMapper)
        : list(kParamsCount)
    {
        list.GetStorage()[kThreshold] =
            NumberParam("Threshold", "dB", thresholdMin, thresholdMax, thresholdDefault, nullptr);
        list.GetStorage()[kRatio] = CParamInfo(kParamTypeReal, ratioMin, ratioMax, ratioDefault, "Ratio", "", "",
                                               new CRatioToText(ratioFormat), ratioMapper);
        list.GetStorage()[kAttack] = NumberParam("Attack", "ms", 0.0, 1000.0, 10.0, NewTimeMapper());
        list.GetStorage()[kRelease] = NumberParam("Release", "ms", 0.0, 1000.0, 400.0, NewTimeMapper());
    }

    CParamInfoCollection list;
};

const CParamInfoCollection& GetGateParamInfos()
{
    static const CDynamicsParamInfos infos(-80.0, 0.0, -60.0, 1.0, 30.0, 1.0, "%.1f", nullptr);
    return infos.list;
}

const CParamInfoCollection& GetCompressorParamInfos()
{
    // Position 0 is "1:1", position 1 is "oo:1".
    static const CDynamicsParamInfos infos(-60.0, 0.0, 0.0, 0.0, 1.0, 1.0, "%.2f",
                                           new CLinearPositionMapper(kParamTypeReal, 1.0, 0.0));
    return infos.list;
}

struct CAttenuationInfos
{
    CAttenuationInfos() : list(1)
    {
        list.GetStorage()[0] = CParamInfo(kParamTypeReal, -60.0, 0.0, 0.0, "Attenuation", "dB", "");
    }

    CParamInfoCollection list;
};

} // namespace

// ---------------------------------------------------------------------------
// Gain computer

template <bool kExpander>
void TDynamicsGainComputer<kExpander>::ProcessFrame(double* frame)
{
    const double level = follower.ProcessFrame(frame);

    // x^0 is 1 for every x: a ratio of 1 takes no power.
    double gain = 1.0;
    if (exponent != 0.0 && (kExpander ? level < threshold : level > threshold))
        gain = std::pow(level / threshold, exponent);
    currentGain = gain;

    const int count = follower.GetChannelsCount();
    for (int c = 0; c < count; ++c)
        frame[c] = FlushTiny(frame[c] * gain);
}

// ---------------------------------------------------------------------------
// Shared filter

template <bool kExpander>
TSimpleDynamicsFilter<kExpander>::TSimpleDynamicsFilter(int channelsCount, const IConstParamInfos& inputParamInfos)
    : CBaseCoreDSPFilter(),
      m_state(channelsCount, channelsCount, 0),
      m_processInfo(channelsCount, channelsCount, nullptr, nullptr),
      m_gainComputer(channelsCount),
      m_privateOutputValues(1)
{
    SetInputParamInfos(inputParamInfos);

    // A ramp in a block before the first parameter update starts from the
    // converted defaults (times are 0 samples while no rate is known), with
    // increments that leave every value where it is.
    CDynamicsParameterSet& current = m_parameterSets[0];
    current.thresholdGain = Math::FunctionsLibrary::FromdB(inputParamInfos.GetItem(kThreshold).GetDefault());
    current.ratio = inputParamInfos.GetItem(kRatio).GetDefault();
    current.attack = 0.0;
    current.release = 0.0;
    for (int set = 1; set < CParameterSets::kCount; ++set)
        m_parameterSets[set] = CDynamicsParameterSet{1.0, 0.0, 0.0, 0.0};
}

template <bool kExpander>
TSimpleDynamicsFilter<kExpander>::TSimpleDynamicsFilter(const TSimpleDynamicsFilter& other)
    : IFilter(),
      CBaseCoreDSPFilter(other),
      m_state(other.m_state),
      m_processInfo(other.m_processInfo),
      m_parameterSets(other.m_parameterSets),
      m_gainComputer(other.m_gainComputer),
      m_privateOutputValues(other.m_privateOutputValues),
      m_convertedThreshold(other.m_convertedThreshold),
      m_convertedThresholdGain(other.m_convertedThresholdGain),
      m_convertedTimes(other.m_convertedTimes),
      m_publishedGain(other.m_publishedGain),
      m_publishedAttenuation(other.m_publishedAttenuation),
      m_updates(other.m_updates)
{
}

template <bool kExpander>
TSimpleDynamicsFilter<kExpander>::~TSimpleDynamicsFilter()
{
}

template <bool kExpander>
int TSimpleDynamicsFilter<kExpander>::GetTailSize() const
{
    const Algorithm::PeakEnvelopeProc<double>& follower = m_gainComputer.follower;
    const int release = follower.GetReleaseLength();
    return (release == 0 ? 0 : static_cast<int>(release * 4.0)) + follower.GetHoldLength();
}

template <bool kExpander>
const IFilter::IConstParamInfos& TSimpleDynamicsFilter<kExpander>::GetPrivateOutputParamInfos() const
{
    static const CAttenuationInfos infos;
    return infos.list;
}

template <bool kExpander>
void TSimpleDynamicsFilter<kExpander>::ReadParams(const Containers::IConstValueVector<double>& source, int set)
{
    const CParamsView values(source);
    if (set < 0 || set >= CParameterSets::kCount || values.GetCount() < kParamsCount)
        return;
    const double samplesPerMs = 0.001 * GetSampleRate();
    CDynamicsParameterSet& target = m_parameterSets[set];
    target.attack = values.GetValue(kAttack) * samplesPerMs;
    target.release = values.GetValue(kRelease) * samplesPerMs;
    const double threshold = values.GetValue(kThreshold);
    if (set == 0)
    {
        // Block after block a ramp starts where the last one ended: the
        // conversion of the same value is taken again.
        if (!(threshold == m_convertedThreshold))
        {
            m_convertedThreshold = threshold;
            m_convertedThresholdGain = Math::FunctionsLibrary::FromdB(threshold);
        }
        target.thresholdGain = m_convertedThresholdGain;
    }
    else
        // A ramp's per-sample factor takes the exponential form.
        target.thresholdGain = Math::FunctionsLibrary::FromdBByExp(threshold);
    target.ratio = values.GetValue(kRatio);
}

template <bool kExpander>
void TSimpleDynamicsFilter<kExpander>::AdvanceRamp(int set)
{
    if (set < 0 || set + 1 >= CParameterSets::kCount)
        return;
    MoveSet(m_parameterSets[set], m_parameterSets[set + 1]);
}

template <bool kExpander>
void TSimpleDynamicsFilter<kExpander>::UpdateCoefficients()
{
    typedef Algorithm::PeakEnvelopeProc<double> CFollower;
    const CDynamicsParameterSet& current = m_parameterSets[0];
    CFollower& follower = m_gainComputer.follower;
    follower.SetHoldLength(0);
    follower.SetReleaseLength(TruncateSamples(current.release));
    // TimeToCoefficient's two exponentials in one two-lane Exp (within
    // 1e-12 of the library's, relative), taken again only for other times:
    // a block starts with the times the one before ended with.
    CTimeCoefficients& converted = m_convertedTimes;
    if (!(current.release == converted.release && current.attack == converted.attack))
    {
        double release;
        double attack;
        Lanes::ExpOfTwo(CFollower::kLogTenth / current.release, CFollower::kLogTenth / current.attack, release,
                        attack);
        converted.release = current.release;
        converted.attack = current.attack;
        converted.releaseCoefficient = current.release > 0.0 ? release : 0.0;
        converted.attackCoefficient = current.attack > 0.0 ? attack : 0.0;
    }
    follower.SetReleaseCoefficient(converted.releaseCoefficient);
    follower.SetAttackCoefficient(converted.attackCoefficient);
    m_gainComputer.exponent = current.ratio - 1.0;
    m_gainComputer.threshold = current.thresholdGain;
}

template <bool kExpander>
void TSimpleDynamicsFilter<kExpander>::UpdateParams(const Containers::IConstValueVector<double>& values)
{
    if (GetSampleRate() == 0.0)
        return;
    ReadParams(values, 0);
    UpdateCoefficients();
    ++m_updates;
}

template <bool kExpander>
void TSimpleDynamicsFilter<kExpander>::UpdateOutputParamValues()
{
    double attenuation = 0.0;
    if (m_gainComputer.exponent != 0.0)
    {
        const double gain = m_gainComputer.currentGain;
        if (std::memcmp(&gain, &m_publishedGain, sizeof(double)) != 0)
        {
            m_publishedGain = gain;
            // A gain of 0 (or one that is not a number) reads as the floor,
            // never as minus infinity.
            double value = kAttenuationFloor;
            if (gain > 0.0)
                value = std::max(20.0 * std::log10(gain), kAttenuationFloor);
            m_publishedAttenuation = std::min(value, 0.0);
        }
        attenuation = m_publishedAttenuation;
    }
    m_privateOutputValues.SetValue(0, attenuation);
}

template <bool kExpander>
void TSimpleDynamicsFilter<kExpander>::OnInit(const CAudioInitSettings&)
{
    const int inputs = GetInputsCount();
    const int outputs = GetOutputsCount();
    m_state.SetChannelsCount(inputs, outputs);
    m_gainComputer.follower.SetChannelsCount(std::max(inputs, outputs));
}

template <bool kExpander>
void TSimpleDynamicsFilter<kExpander>::OnReset()
{
    m_gainComputer.follower.Reset();
    m_gainComputer.currentGain = 1.0;
}

namespace {

// ProcessFrame's gains for a run of peaks against one threshold and
// exponent; true when the exponent is 0 (every gain 1).
template <bool kExpander>
bool SteadyGains(const double* peaks, double* gains, int n, double threshold, double exponent)
{
    for (int s = 0; s < n && exponent == 0.0; ++s)
        gains[s] = 1.0;
    for (int s = 0; s < n && exponent != 0.0; ++s)
    {
        const double level = peaks[s];
        gains[s] = (kExpander ? level < threshold : level > threshold) ? std::pow(level / threshold, exponent) : 1.0;
    }
    return exponent == 0.0;
}

// The gains of a run whose threshold and exponent change from frame to
// frame (thresholds[s], exponents[s]): the same law, with the power
// (m / threshold)^exponent taken as exp (exponent ln (m / threshold)) two
// frames at a time (within about 1e-11 of pow, relative, for the largest
// exponent the ratios give). Frames whose level, threshold or product lie
// outside the lanes' ranges (a silent level, a result below the normal
// range) take pow.
// Frames from `from` on (the wide lanes may have taken those before it).
template <bool kExpander>
void VaryingGains(const double* peaks, const double* thresholds, const double* exponents, double* gains, int n,
                  int from = 0)
{
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d zero = _mm_setzero_pd();
    int s = from;
    for (; s + 2 <= n; s += 2)
    {
        const __m128d level = _mm_load_pd(peaks + s);
        const __m128d threshold = _mm_load_pd(thresholds + s);
        const __m128d exponent = _mm_load_pd(exponents + s);
        const __m128d reduced = _mm_and_pd(kExpander ? _mm_cmplt_pd(level, threshold) : _mm_cmpgt_pd(level, threshold),
                                           _mm_cmpneq_pd(exponent, zero));
        const int reducedLanes = _mm_movemask_pd(reduced);
        if (reducedLanes == 0)
        {
            _mm_store_pd(gains + s, one);
            continue;
        }
        const __m128d inLogRange = _mm_and_pd(reduced, _mm_and_pd(Lanes::LogRange(level), Lanes::LogRange(threshold)));
        const __m128d power = _mm_mul_pd(exponent, Lanes::LogRatio(Lanes::Select(inLogRange, level, one),
                                                                   Lanes::Select(inLogRange, threshold, one)));
        const __m128d inRange = _mm_and_pd(inLogRange, Lanes::ExpRange(power));
        const __m128d gain = Lanes::Exp(_mm_and_pd(power, inRange));
        _mm_store_pd(gains + s, Lanes::Select(reduced, gain, one));
        const int fallback = reducedLanes & ~_mm_movemask_pd(inRange);
        for (int lane = 0; lane < 2; ++lane)
            if ((fallback >> lane & 1) != 0)
                gains[s + lane] = std::pow(peaks[s + lane] / thresholds[s + lane], exponents[s + lane]);
    }
    for (; s < n; ++s)
    {
        const double level = peaks[s];
        const double threshold = thresholds[s];
        const double exponent = exponents[s];
        double gain = 1.0;
        if (exponent != 0.0 && (kExpander ? level < threshold : level > threshold))
        {
            const __m128d power = _mm_mul_sd(_mm_set_sd(exponent), Lanes::LogRatio(_mm_set_sd(level), _mm_set_sd(threshold)));
            const bool lanes = level >= 0x1p-1022 && level <= 0x1.fffffffffffffp+1023 && threshold >= 0x1p-1022 &&
                               threshold <= 0x1.fffffffffffffp+1023 && std::fabs(_mm_cvtsd_f64(power)) <= 708.0;
            gain = lanes ? _mm_cvtsd_f64(Lanes::Exp(power)) : std::pow(level / threshold, exponent);
        }
        gains[s] = gain;
    }
}

} // namespace

TAVREL_BEGIN_WIDE_LANES

namespace {

// VaryingGains four frames at a time in the wide lanes, each lane with the
// two-double form's operations and its fall-back to pow, so every gain is
// VaryingGains' bit for bit; the frames done (a multiple of four) are
// returned for VaryingGains to finish. Only where WideLanes() allows.
template <bool kExpander>
int VaryingGainsWide(const double* peaks, const double* thresholds, const double* exponents, double* gains, int n)
{
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d zero = _mm256_setzero_pd();
    int s = 0;
    for (; s + 4 <= n; s += 4)
    {
        const __m256d level = _mm256_loadu_pd(peaks + s);
        const __m256d threshold = _mm256_loadu_pd(thresholds + s);
        const __m256d exponent = _mm256_loadu_pd(exponents + s);
        const __m256d side = kExpander ? _mm256_cmp_pd(level, threshold, _CMP_LT_OQ)
                                       : _mm256_cmp_pd(level, threshold, _CMP_GT_OQ);
        const __m256d reduced = _mm256_and_pd(side, _mm256_cmp_pd(exponent, zero, _CMP_NEQ_UQ));
        const int reducedLanes = _mm256_movemask_pd(reduced);
        if (reducedLanes == 0)
        {
            _mm256_storeu_pd(gains + s, one);
            continue;
        }
        const __m256d inLogRange =
            _mm256_and_pd(reduced, _mm256_and_pd(Lanes::LogRangeWide(level), Lanes::LogRangeWide(threshold)));
        const __m256d power =
            _mm256_mul_pd(exponent, Lanes::LogRatioWide(_mm256_blendv_pd(one, level, inLogRange),
                                                        _mm256_blendv_pd(one, threshold, inLogRange)));
        const __m256d inRange = _mm256_and_pd(inLogRange, Lanes::ExpRangeWide(power));
        const __m256d gain = Lanes::ExpWide(_mm256_and_pd(power, inRange));
        _mm256_storeu_pd(gains + s, _mm256_blendv_pd(one, gain, reduced));
        const int fallback = reducedLanes & ~_mm256_movemask_pd(inRange);
        for (int lane = 0; fallback != 0 && lane < 4; ++lane)
            if ((fallback >> lane & 1) != 0)
                gains[s + lane] = std::pow(peaks[s + lane] / thresholds[s + lane], exponents[s + lane]);
    }
    return s;
}

} // namespace

TAVREL_END_WIDE_LANES

namespace {

// Frames `from` to n - 1 of a run, each after one more step of the ramp
// (kOrders of them, the highest first) on the copies `current` and `first`:
// its threshold, exponent and, with kTimes, attack and release times.
template <int kOrders, bool kTimes>
[[gnu::always_inline]] inline void StepFrames(CDynamicsParameterSet& current, CDynamicsParameterSet& first, const CDynamicsParameterSet& second,
                int from, int n, double* thresholds, double* exponents, double* attack, double* release)
{
    CDynamicsParameterSet value = current;
    CDynamicsParameterSet step = first;
    for (int s = from; s < n; ++s)
    {
        if (kOrders >= 2)
            MoveSet(step, second);
        MoveSet(value, step);
        thresholds[s] = value.thresholdGain;
        exponents[s] = value.ratio - 1.0;
        if (kTimes)
        {
            attack[s] = value.attack;
            release[s] = value.release;
        }
    }
    current = value;
    first = step;
}

// Whether a ramp's increment set leaves every value where it is.
inline bool IsStill(const CDynamicsParameterSet& step)
{
    return step.thresholdGain == 1.0 && step.ratio == 0.0 && step.attack == 0.0 && step.release == 0.0;
}

} // namespace

template <bool kExpander>
bool TSimpleDynamicsFilter<kExpander>::ProcessRuns(const CProcessingBlock& block)
{
    const double threshold = m_gainComputer.threshold;
    const double exponent = m_gainComputer.exponent;
    return ProcessPeakFollowerRuns(block, m_state, m_gainComputer.follower, m_gainComputer.currentGain,
                                   [threshold, exponent](const double* peaks, double* gains, int n) {
                                       return SteadyGains<kExpander>(peaks, gains, n, threshold, exponent);
                                   });
}

// The run arrays are filled frame by frame up to the run's length; the
// compiler cannot see that the follower reads no further.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
template <bool kExpander>
bool TSimpleDynamicsFilter<kExpander>::ProcessRampRuns(const CProcessingBlock& block)
{
    typedef Algorithm::PeakEnvelopeProc<double> CFollower;
    const IConstFilterPropertiesVariations* variations = block.propertiesVariations;
    CFollower& follower = m_gainComputer.follower;
    if (variations == nullptr || !follower.IsHoldless())
        return false;
    // Direct channels where the block's layout is theirs, else the run
    // cursors.
    return RunFollowerChannels(block, m_state, follower, [&](const auto& cursors) {
        TRampSteps<TSimpleDynamicsFilter> steps(*this, variations);
        const int orders = steps.GetOrders();
        bool still = true;
        bool timesStill = true;
        for (int k = 1; k <= orders; ++k)
        {
            still = still && IsStill(m_parameterSets[k]);
            timesStill = timesStill && m_parameterSets[k].attack == 0.0 && m_parameterSets[k].release == 0.0;
        }

        const int samplesCount = block.samplesCount;
        if (still)
        {
            // Nothing moves: the block is one without a ramp, with the sets
            // stepped as the frame loop steps them.
            const double threshold = m_gainComputer.threshold;
            const double exponent = m_gainComputer.exponent;
            RunPeakFollower(cursors, samplesCount, follower, m_gainComputer.currentGain,
                            [threshold, exponent](const double* peaks, double* gains, int n) {
                                return SteadyGains<kExpander>(peaks, gains, n, threshold, exponent);
                            });
            for (int s = 1; s < samplesCount; ++s)
                steps.Advance();
        }
        else
        {
            // Frame 0 runs with the values in force; every later frame with
            // those UpdateCoefficients takes from the parameters advanced once
            // per frame before it. Times that do not ramp keep their
            // coefficients: the values they would be rebuilt from stay.
            const bool wide = Lanes::WideLanes();
            const double firstAttack = follower.GetAttackCoefficient();
            const double firstRelease = follower.GetReleaseCoefficient();
            const double threshold = m_gainComputer.threshold;
            const double exponent = m_gainComputer.exponent;
            double steadyAttack = firstAttack;
            double steadyRelease = firstRelease;
            if (timesStill)
            {
                UpdateCoefficients();
                steadyAttack = follower.GetAttackCoefficient();
                steadyRelease = follower.GetReleaseCoefficient();
                follower.SetAttackCoefficient(firstAttack);
                follower.SetReleaseCoefficient(firstRelease);
            }
            // The ramp's steps on copies of the sets that stay in registers for
            // the block, handed back before the last step.
            CDynamicsParameterSet current = m_parameterSets[0];
            CDynamicsParameterSet first = m_parameterSets[1];
            const CDynamicsParameterSet second = m_parameterSets[2];
            FollowerRunsDetail::RunGainFrames(
                cursors, follower.GetChannelsCount(), samplesCount, m_gainComputer.currentGain,
                [&](const double* const* channels, int offset, int n, double* gains) {
                    constexpr int kRun = FollowerRunsDetail::kRun;
                    alignas(16) double thresholds[kRun];
                    alignas(16) double exponents[kRun];
                    // Written for every frame of the run before they are read.
                    alignas(16) double attack[kRun];
                    alignas(16) double release[kRun];
                    // The parameters of each frame: the block's first frame
                    // takes those in force, every other frame those after one
                    // more step of the ramp.
                    int from = 0;
                    if (offset == 0)
                    {
                        thresholds[0] = threshold;
                        exponents[0] = exponent;
                        attack[0] = current.attack;
                        release[0] = current.release;
                        from = 1;
                    }
                    if (orders >= 2 && timesStill)
                        StepFrames<2, false>(current, first, second, from, n, thresholds, exponents, attack, release);
                    else if (orders >= 2)
                        StepFrames<2, true>(current, first, second, from, n, thresholds, exponents, attack, release);
                    else if (timesStill)
                        StepFrames<1, false>(current, first, second, from, n, thresholds, exponents, attack, release);
                    else
                        StepFrames<1, true>(current, first, second, from, n, thresholds, exponents, attack, release);
                    if (timesStill)
                        for (int s = 0; s < n; ++s)
                        {
                            attack[s] = steadyAttack;
                            release[s] = steadyRelease;
                        }
                    else
                    {
                        if (wide)
                            TimesToCoefficientsWide(attack, release, n);
                        else
                        {
                            TimesToCoefficients(attack, n);
                            TimesToCoefficients(release, n);
                        }
                    }
                    if (offset == 0)
                    {
                        attack[0] = firstAttack;
                        release[0] = firstRelease;
                    }
                    alignas(16) double peaks[kRun];
                    follower.ProcessFramesVarying(channels, n, peaks, attack, release);
                    const int wideDone = wide ? VaryingGainsWide<kExpander>(peaks, thresholds, exponents, gains, n) : 0;
                    if (wideDone < n)
                        VaryingGains<kExpander>(peaks, thresholds, exponents, gains, n, wideDone);
                    return false;
                });
            m_parameterSets[0] = current;
            m_parameterSets[1] = first;
        }
        steps.FinishUpdatingOnce(m_updates);
    });
}
#pragma GCC diagnostic pop

template <bool kExpander>
void TSimpleDynamicsFilter<kExpander>::DoProcess(const CProcessingBlock& block)
{
    if (!ProcessRuns(block) && !ProcessRampRuns(block))
        m_state.ProcessBlock(*this, m_gainComputer, block);
}

template struct TDynamicsGainComputer<true>;
template struct TDynamicsGainComputer<false>;
template class TSimpleDynamicsFilter<true>;
template class TSimpleDynamicsFilter<false>;

// ---------------------------------------------------------------------------
// Gate

CSimpleGate::CSimpleGate(int channelsCount) : TSimpleDynamicsFilter<true>(channelsCount, GetGateParamInfos()) {}

CSimpleGate::CSimpleGate(const CSimpleGate& other) : IFilter(), TSimpleDynamicsFilter<true>(other) {}

CSimpleGate::~CSimpleGate() {}

IFilter* CSimpleGate::Clone() const { return new CSimpleGate(*this); }

const IConstFilterProductInfo& CSimpleGate::GetProductInfo() const
{
    static const CFilterProductInfo info("Orvane Audio", "Simple Gate", "1.0",
                                         "Copyright (c) Orvane Audio. All rights reserved.", "",
                                         kFilterCategoryUnclassified, "");
    return info;
}

// ---------------------------------------------------------------------------
// Compressor

CSimpleCompressor::CSimpleCompressor(int channelsCount)
    : TSimpleDynamicsFilter<false>(channelsCount, GetCompressorParamInfos())
{
}

CSimpleCompressor::CSimpleCompressor(const CSimpleCompressor& other) : IFilter(), TSimpleDynamicsFilter<false>(other)
{
}

CSimpleCompressor::~CSimpleCompressor() {}

IFilter* CSimpleCompressor::Clone() const { return new CSimpleCompressor(*this); }

const IConstFilterProductInfo& CSimpleCompressor::GetProductInfo() const
{
    static const CFilterProductInfo info("Orvane Audio", "Simple Compressor", "1.0",
                                         "Copyright (c) Orvane Audio. All rights reserved.", "",
                                         kFilterCategoryUnclassified, "");
    return info;
}

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
