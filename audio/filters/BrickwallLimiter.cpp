#include "audio/filters/BrickwallLimiter.h"

#include "audio/filters/FollowerRuns.h"
#include "audio/filters/RampSteps.h"

#include "audio/dsp/PropertiesVariations.h"
#include "datamodel/objects/DescriptionCollections.h"
#include "datamodel/objects/ParamInfo.h"
#include "math/FunctionsLibrary.h"
#include "math/Interpolators.h"
#include "math/LookupTable.h"

#include <emmintrin.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

namespace {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamInfoCollection;
using DataModel::Objects::kParamTypeReal;
using Math::FunctionsLibrary;

typedef Algorithm::PeakEnvelopeProc<double> CFollower;
typedef Core::TLookupTable<double, Core::TLinearInterpolator<double, double>> CGainTable;

struct CLimiterParamInfos
{
    CLimiterParamInfos()
        : inputs(2), outputs(1)
    {
        inputs.GetStorage()[0] = CParamInfo(kParamTypeReal, 0.0, 5000.0, 800.0, "Decay Time", "ms", "");
        inputs.GetStorage()[1] = CParamInfo(kParamTypeReal, 0.0, 30.0, 0.0, "Knee", "dB", "");
        outputs.GetStorage()[0] = CParamInfo(kParamTypeReal, -60.0, 0.0, 0.0, "Attenuation", "dB", "");
    }

    CParamInfoCollection inputs;
    CParamInfoCollection outputs;
};

const CLimiterParamInfos& GetLimiterParamInfos()
{
    static const CLimiterParamInfos infos;
    return infos;
}

// The gain-to-dB table of the "Attenuation" display: 2048 samples of
// 20 log10 (g) over g in [0.001, 1], read with linear interpolation.
struct CGainTodBTable
{
    CGainTodBTable()
    {
        const double min = CBrickwallLimiter::kMinGain;
        const double max = CBrickwallLimiter::kMaxGain;
        const int count = CBrickwallLimiter::kGainTableCount;
        table.SetCount(count);
        table.SetMin(min);
        table.SetMax(max);
        double* values = table.GetValues();
        for (int i = 0; i < count; ++i)
            values[i] = FunctionsLibrary::TodB(min + (max - min) * i / (count - 1));
        // The guard sample for the interpolation at the top of the range.
        values[count] = FunctionsLibrary::TodB(max);
    }

    CGainTable table;
};

const CGainTable& GetGainTodBTable()
{
    static const CGainTodBTable table;
    return table.table;
}

// A double whose biased exponent is 0 or 1 (magnitude below 2^-1021, zeros
// and subnormals of either sign) becomes +0.
inline double FlushTiny(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return ((bits >> 52) & 0x7FFu) <= 1u ? 0.0 : value;
}

// A sample count held within int (a count of 0 for anything below 0 or NaN).
inline int ToSamplesCount(double samples)
{
    if (!(samples > 0.0))
        return 0;
    if (samples >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(samples);
}

} // namespace

CBrickwallLimiter::CBrickwallLimiter(const CSettings& settings)
    : CBaseCoreDSPFilter(),
      m_state(settings.channelsCount, settings.channelsCount, 0),
      m_processInfo(settings.channelsCount, settings.channelsCount, nullptr, nullptr),
      m_follower(settings.channelsCount),
      m_kneeFactor(1.0),
      m_currentGain(1.0),
      m_coefficientsKnown(false),
      m_coefficientsBits{0, 0},
      m_outputValues(1)
{
    // Defined sets before the first parameter update: the converted
    // defaults (no rate is known yet, so the decay reads 0 samples and the
    // tail 0) and ramp steps that leave them where they are.
    m_parameterSets[0] = CParams{0.0, 1.0};
    m_parameterSets[1] = CParams{0.0, 1.0};
    m_parameterSets[2] = CParams{0.0, 1.0};

    const CLimiterParamInfos& infos = GetLimiterParamInfos();
    SetInputParamInfos(infos.inputs);
    if (settings.privateOutputs)
    {
        m_privateOutputParamInfos.GetStorage().SetSize(1, true);
        m_privateOutputParamInfos.GetStorage()[0] = infos.outputs.GetStorage()[0];
    }
    else
        SetOutputParamInfos(infos.outputs);

    // Built here, off the audio path, so that publishing never allocates.
    GetGainTodBTable();
}

CBrickwallLimiter::CBrickwallLimiter(const CBrickwallLimiter& other)
    : IFilter(),
      CBaseCoreDSPFilter(other),
      m_state(other.m_state),
      m_processInfo(other.m_processInfo),
      m_parameterSets(other.m_parameterSets),
      m_follower(other.m_follower),
      m_kneeFactor(other.m_kneeFactor),
      m_currentGain(other.m_currentGain),
      m_coefficientsKnown(other.m_coefficientsKnown),
      m_coefficientsBits{other.m_coefficientsBits[0], other.m_coefficientsBits[1]},
      m_outputValues(other.m_outputValues)
{
}

CBrickwallLimiter::~CBrickwallLimiter() {}

IFilter* CBrickwallLimiter::Clone() const { return new CBrickwallLimiter(*this); }

const IConstFilterProductInfo& CBrickwallLimiter::GetProductInfo() const
{
    static const CFilterProductInfo info("Orvane Audio", "Brickwall Limiter", "1",
                                         "Copyright (c) Orvane Audio. All rights reserved.", "",
                                         kFilterCategoryUnclassified, "");
    return info;
}

int CBrickwallLimiter::GetTailSize() const { return ToSamplesCount(4.0 * m_parameterSets[0].decayLength + 0.5); }

const Containers::IConstValueVector<double>& CBrickwallLimiter::GetOutputParamValues() const
{
    if (m_outputParamInfos.GetCount() > 0)
        return m_outputValues;
    return CBaseCoreDSPFilter::GetOutputParamValues();
}

const Containers::IConstValueVector<double>& CBrickwallLimiter::GetPrivateOutputParamValues() const
{
    if (m_privateOutputParamInfos.GetCount() > 0)
        return m_outputValues;
    return CBaseCoreDSPFilter::GetPrivateOutputParamValues();
}

void CBrickwallLimiter::ReadParams(const Containers::IConstValueVector<double>& source, int set)
{
    const CParamsView values(source);
    if (set < 0 || set >= CParameterSets::kCount || values.GetCount() < kParamsCount)
        return;
    CParams& params = m_parameterSets[set];
    params.decayLength = values.GetValue(kParamDecayTime) * 0.001 * GetSampleRate();
    // A ramp's per-sample factor takes the exponential form.
    const double knee = -values.GetValue(kParamKnee);
    // A knee that does not move steps by exactly 1 (exp (0)).
    params.kneeFactor = set == 0 ? FunctionsLibrary::FromdB(knee) : knee == 0.0 ? 1.0 : FunctionsLibrary::FromdBByExp(knee);
}

void CBrickwallLimiter::AdvanceRamp(int set)
{
    if (set < 0 || set + 1 >= CParameterSets::kCount)
        return;
    CParams& params = m_parameterSets[set];
    const CParams& step = m_parameterSets[set + 1];
    params.decayLength += step.decayLength;
    params.kneeFactor *= step.kneeFactor;
}

void CBrickwallLimiter::UpdateCoefficients()
{
    const CParams& params = m_parameterSets[0];
    // The coefficients depend on set 0 alone: the same values (bit for
    // bit) as last time give the same coefficients, already in place.
    std::uint64_t bits[2];
    std::memcpy(&bits[0], &params.decayLength, sizeof(bits[0]));
    std::memcpy(&bits[1], &params.kneeFactor, sizeof(bits[1]));
    if (m_coefficientsKnown && bits[0] == m_coefficientsBits[0] && bits[1] == m_coefficientsBits[1])
        return;
    m_coefficientsKnown = true;
    m_coefficientsBits[0] = bits[0];
    m_coefficientsBits[1] = bits[1];
    // The knee begins at or below the ceiling: a factor above 1 (a negative
    // knee width) would raise quiet signals to the ceiling.
    m_kneeFactor = params.kneeFactor <= 1.0 ? params.kneeFactor : 1.0;
    m_follower.SetHoldLength(0);
    m_follower.SetReleaseLength(ToSamplesCount(params.decayLength));
    m_follower.SetReleaseCoefficient(CFollower::TimeToCoefficient(params.decayLength));
    m_follower.SetAttackCoefficient(0.0);
}

double CBrickwallLimiter::ComputeGain(double peak, double k)
{
    if (peak > 2.0 - k)
        return 1.0 / peak;
    if (peak > k)
    {
        const double over = peak - k;
        return (over * over / (4.0 * (k - 1.0)) + peak) / peak;
    }
    return 1.0;
}

void CBrickwallLimiter::ProcessFrame(double* frame)
{
    const int count = m_follower.GetChannelsCount();
    // NaN and infinite input samples reach this frame as 0 (the frame loop
    // reads them so): a NaN envelope would never limit its channel again,
    // and an envelope at the largest finite level would keep the output
    // silent for hundreds of decay times.
    const double peak = m_follower.ProcessFrame(frame);
    const double gain = ComputeGain(peak, m_kneeFactor);
    m_currentGain = gain;
    for (int c = 0; c < count; ++c)
        frame[c] = FlushTiny(frame[c] * gain);
}

double CBrickwallLimiter::GainTodB(double gain) { return GetGainTodBTable().Lookup(gain); }

void CBrickwallLimiter::UpdateParams(const Containers::IConstValueVector<double>& values)
{
    if (GetSampleRate() == 0.0)
        return;
    ReadParams(values, 0);
    UpdateCoefficients();
}

void CBrickwallLimiter::UpdateOutputParamValues() { m_outputValues.SetValue(0, GainTodB(m_currentGain)); }

void CBrickwallLimiter::OnInit(const CAudioInitSettings&)
{
    m_coefficientsKnown = false;
    const int inputs = GetInputsCount();
    const int outputs = GetOutputsCount();
    m_state.SetChannelsCount(inputs, outputs);
    m_follower.SetChannelsCount(inputs > outputs ? inputs : outputs);
}

void CBrickwallLimiter::OnReset()
{
    m_follower.Reset();
    m_currentGain = 1.0;
}

namespace {

// ComputeGain of a run of peaks against one knee, two frames at a time:
// two peaks at or below the knee's start (so below the ceiling's range,
// which begins above it) give 1 without the branches. True when every
// gain is 1.
bool SteadyGains(const double* peaks, double* gains, int n, double k)
{
    const __m128d knee = _mm_set1_pd(k);
    const __m128d one = _mm_set1_pd(1.0);
    int reduced = 0;
    int s = 0;
    for (; s + 2 <= n; s += 2)
    {
        const int above = _mm_movemask_pd(_mm_cmpgt_pd(_mm_loadu_pd(peaks + s), knee));
        reduced |= above;
        if (above == 0)
            _mm_storeu_pd(gains + s, one);
        else
        {
            gains[s] = CBrickwallLimiter::ComputeGain(peaks[s], k);
            gains[s + 1] = CBrickwallLimiter::ComputeGain(peaks[s + 1], k);
        }
    }
    for (; s < n; ++s)
    {
        reduced |= peaks[s] > k;
        gains[s] = CBrickwallLimiter::ComputeGain(peaks[s], k);
    }
    return reduced == 0;
}

} // namespace

bool CBrickwallLimiter::ProcessRuns(const CProcessingBlock& block)
{
    const double k = m_kneeFactor;
    return ProcessPeakFollowerRuns(block, m_state, m_follower, m_currentGain,
                                   [k](const double* peaks, double* gains, int n) {
                                       return SteadyGains(peaks, gains, n, k);
                                   });
}

// The run arrays are filled frame by frame up to the run's length; the
// compiler cannot see that the follower reads no further.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
bool CBrickwallLimiter::ProcessRampRuns(const CProcessingBlock& block)
{
    const IConstFilterPropertiesVariations* variations = block.propertiesVariations;
    if (variations == nullptr || !m_follower.IsHoldless())
        return false;
    return RunFollowerChannels(block, m_state, m_follower,
                               [&](const auto& channels) { ProcessRampRun(channels, block); });
}

template <class TChannels>
void CBrickwallLimiter::ProcessRampRun(const TChannels& cursors, const CProcessingBlock& block)
{
    const IConstFilterPropertiesVariations* variations = block.propertiesVariations;
    TRampSteps<CBrickwallLimiter> steps(*this, variations);
    bool still = true;
    for (int k = 1; k <= steps.GetOrders(); ++k)
        still = still && m_parameterSets[k].decayLength == 0.0 && m_parameterSets[k].kneeFactor == 1.0;
    const int samplesCount = block.samplesCount;
    if (still)
    {
        // Nothing moves: the block is one without a ramp, with the sets
        // stepped as the frame loop steps them.
        const double k = m_kneeFactor;
        RunPeakFollower(cursors, samplesCount, m_follower, m_currentGain,
                        [k](const double* peaks, double* gains, int n) { return SteadyGains(peaks, gains, n, k); });
        // Steps of 0 and factors of 1 move the sets once at most (a zero's
        // sign may change): the later steps leave them as they are.
        if (samplesCount > 1)
            steps.Advance();
    }
    else
    {
        // Frame 0 with the values in force, every later one with what
        // UpdateCoefficients takes from the parameters advanced before it.
        const double firstRelease = m_follower.GetReleaseCoefficient();
        double knee = m_kneeFactor;
        FollowerRunsDetail::RunGainFrames(
            cursors, m_follower.GetChannelsCount(), samplesCount, m_currentGain,
            [&](const double* const* channels, int offset, int n, double* gains) {
                constexpr int kRun = FollowerRunsDetail::kRun;
                alignas(16) double release[kRun];
                alignas(16) double instant[kRun];
                double knees[kRun];
                for (int s = 0; s < n; ++s)
                {
                    instant[s] = 0.0;
                    if (offset + s > 0)
                    {
                        steps.Advance();
                        const double factor = m_parameterSets[0].kneeFactor;
                        knee = factor <= 1.0 ? factor : 1.0;
                    }
                    knees[s] = knee;
                    release[s] = m_parameterSets[0].decayLength;
                }
                TimesToCoefficients(release, n);
                if (offset == 0)
                    release[0] = firstRelease;
                alignas(16) double peaks[kRun];
                m_follower.ProcessFramesVarying(channels, n, peaks, instant, release);
                for (int s = 0; s < n; ++s)
                    gains[s] = ComputeGain(peaks[s], knees[s]);
                return false;
            });
    }
    steps.Finish();
}
#pragma GCC diagnostic pop

void CBrickwallLimiter::DoProcess(const CProcessingBlock& block)
{
    if (!ProcessRuns(block) && !ProcessRampRuns(block))
        m_state.ProcessBlock(*this, *this, block);
}

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
