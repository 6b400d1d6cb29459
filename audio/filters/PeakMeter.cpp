#include "audio/filters/PeakMeter.h"

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/PropertiesVariations.h"
#include "audio/dsp/TwoLanes.h"
#include "datamodel/objects/DescriptionCollections.h"
#include "datamodel/objects/EnumerationTexts.h"
#include "datamodel/objects/ParamValueToText.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

namespace {

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamInfoCollection;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kParamTypeBoolean;
using DataModel::Objects::kParamTypeReal;
using DataModel::Objects::kParamTypeTrigger;

// ln 0.1: the follower's time-to-coefficient constant.
constexpr double kLogTenth = Algorithm::PeakEnvelopeProc<double>::kLogTenth;

inline double Coefficient(double samples) { return Algorithm::PeakEnvelopeProc<double>::TimeToCoefficient(samples); }

// The integer part of a sample count; negative counts (and NaN) give 0 and
// counts no int holds are capped.
inline int Truncate(double samples)
{
    if (!(samples > 0.0))
        return 0;
    return samples < static_cast<double>(INT_MAX) ? static_cast<int>(samples) : INT_MAX;
}

// A double whose biased exponent field is 0 or 1 (magnitude below 2^-1021,
// zero included) becomes 0.
inline double FlushTiny(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return ((bits >> 52) & 0x7FFu) <= 1u ? 0.0 : value;
}

CParamInfo TimeParam(const char* name, const char* unit, double maximum, double defaultValue)
{
    return CParamInfo(kParamTypeReal, 0.0, maximum, defaultValue, name, unit, "",
                      new CParamValueToText("%.0f", false, "{value}"));
}

// The seven input descriptions, shared by every meter and kept until exit.
struct CMeterParamInfos
{
    CMeterParamInfos() : list(CPeakMeter::kParamsCount)
    {
        list.GetStorage()[CPeakMeter::kAttack] = TimeParam("Attack", "ms", 1000.0, 0.0);
        list.GetStorage()[CPeakMeter::kHold] = TimeParam("Hold", "ms", 500.0, 0.0);
        list.GetStorage()[CPeakMeter::kRelease] = TimeParam("Release", "ms", 3000.0, 400.0);
        list.GetStorage()[CPeakMeter::kMeterHold] = TimeParam("Meter Hold", "ms", 3000.0, 1500.0);
        list.GetStorage()[CPeakMeter::kHoldResetSpeed] = TimeParam("Hold Reset Speed", "dB/s", 60.0, 15.0);
        list.GetStorage()[CPeakMeter::kClipReset] =
            CParamInfo(kParamTypeTrigger, 0.0, 1.0, 0.0, "Clip Reset", "", "Resets the Clip Memory when value changes");
        list.GetStorage()[CPeakMeter::kMaxPeakReset] = CParamInfo(kParamTypeTrigger, 0.0, 1.0, 0.0, "Max Peak Reset",
                                                                  "", "Resets the Max Value Memory when value changes");
    }

    CParamInfoCollection list;
};

const CParamInfoCollection& GetMeterParamInfos()
{
    static const CMeterParamInfos infos;
    return infos.list;
}

CParamInfo LevelTemplate(const char* name, double minimum, double maximum)
{
    return CParamInfo(kParamTypeReal, minimum, maximum, minimum, name, "dB", "",
                      new CParamValueToText("%+.1f", false, "{value}"));
}

int Smallest(int a, int b) { return a < b ? a : b; }

} // namespace

CPeakMeter::CPeakMeter(const CSettings& settings)
    : CBaseCoreDSPFilter(),
      m_processInfo(settings.channels > 0 ? settings.channels : 0, 0, nullptr, nullptr),
      m_peakReleaseCoefficient(0.0),
      m_peakAttackCoefficient(0.0),
      m_peakHoldLength(0),
      m_peakReleaseLength(0),
      m_peakChannels(settings.channels > 0 ? settings.channels : 0),
      m_holdFollower(settings.channels),
      m_clipResetState(false),
      m_maxResetState(false),
      m_minimum(settings.minimum),
      m_maximum(settings.maximum),
      m_maximumPeak(settings.maximumPeak),
      m_outputValues(kOutputsPerChannel * (settings.channels > 0 ? settings.channels : 0))
{
    // Every coefficient, length and record starts at 0 (the follower's own
    // construction state), so a block before the first parameter update
    // tracks its input at once instead of reading undefined values.
    const int channels = m_peakChannels.GetSize();

    SetInputParamInfos(GetMeterParamInfos());

    CParamInfos templates(kOutputsPerChannel);
    templates.GetStorage()[kPeak] = LevelTemplate("Peak", m_minimum, m_maximum);
    templates.GetStorage()[kPeakHold] = LevelTemplate("Peak Hold", m_minimum, m_maximum);
    templates.GetStorage()[kPeakMax] = LevelTemplate("Peak Max", m_minimum, m_maximumPeak);
    templates.GetStorage()[kClipped] =
        CParamInfo(kParamTypeBoolean, 0.0, 1.0, 0.0, "Clipped", "", "", new CEnumToText("No Clip;Clip", 0));
    BuildOutputInfos(templates, settings.privateOutputs ? m_privateOutputParamInfos : m_outputParamInfos, channels);
}

CPeakMeter::CPeakMeter(const CPeakMeter& other)
    : IFilter(),
      CBaseCoreDSPFilter(other),
      m_processInfo(other.m_processInfo),
      m_peakReleaseCoefficient(other.m_peakReleaseCoefficient),
      m_peakAttackCoefficient(other.m_peakAttackCoefficient),
      m_peakHoldLength(other.m_peakHoldLength),
      m_peakReleaseLength(other.m_peakReleaseLength),
      m_peakChannels(other.m_peakChannels),
      m_holdFollower(other.m_holdFollower),
      m_clipResetState(other.m_clipResetState),
      m_maxResetState(other.m_maxResetState),
      m_minimum(other.m_minimum),
      m_maximum(other.m_maximum),
      m_maximumPeak(other.m_maximumPeak),
      m_outputValues(other.m_outputValues)
{
}

CPeakMeter::~CPeakMeter() {}

void CPeakMeter::BuildOutputInfos(const CParamInfos& templates, CParamInfos& list, int channels)
{
    const int perChannel = templates.GetCount();
    const int count = channels > 0 ? channels * perChannel : 0;
    list.GetStorage().SetSize(count, true);
    for (int c = 0; c < channels; ++c)
    {
        for (int t = 0; t < perChannel; ++t)
        {
            CParamInfo& info = list.GetStorage()[c * perChannel + t];
            info = templates.GetStorage()[t];
            if (channels > 1)
            {
                const char* name = templates.GetStorage()[t].GetName();
                char text[256];
                std::snprintf(text, sizeof(text), "%s(%d)", name != nullptr ? name : "", c + 1);
                info.SetName(text);
            }
        }
    }
}

IFilter* CPeakMeter::Clone() const { return new CPeakMeter(*this); }

const IConstFilterProductInfo& CPeakMeter::GetProductInfo() const
{
    static const CFilterProductInfo info("Orvane Audio", "Peak Meter", "1.0",
                                         "Copyright (c) Orvane Audio. All rights reserved.", "Peak Level Meter",
                                         kFilterCategoryUnclassified, "");
    return info;
}

const Containers::IConstValueVector<double>& CPeakMeter::GetOutputParamValues() const
{
    if (m_outputParamInfos.GetCount() > 0)
        return m_outputValues;
    return CBaseCoreDSPFilter::GetOutputParamValues();
}

const Containers::IConstValueVector<double>& CPeakMeter::GetPrivateOutputParamValues() const
{
    if (m_privateOutputParamInfos.GetCount() > 0)
        return m_outputValues;
    return CBaseCoreDSPFilter::GetPrivateOutputParamValues();
}

int CPeakMeter::GetTailSize() const
{
    const double envelopeFall =
        m_peakReleaseLength == 0
            ? 0.0
            : static_cast<double>(Truncate(m_peakReleaseLength * 0.05 * std::fabs(m_maximum + 10.0 - m_minimum)));
    const int holdFallLength = m_holdFollower.GetReleaseLength();
    const double holdFall =
        holdFallLength == 0 ? 0.0
                            : static_cast<double>(Truncate(holdFallLength * 0.05 * std::fabs(m_maximum - m_minimum)));
    const double a = envelopeFall + m_peakHoldLength;
    const double b = holdFall + m_holdFollower.GetHoldLength();
    const double longest = a > b ? a : b;
    const double limit = static_cast<double>(Truncate(10.0 * GetSampleRate()));
    return Truncate(longest < limit ? longest : limit);
}

void CPeakMeter::UpdateParams(const Containers::IConstValueVector<double>& values)
{
    const double sr = GetSampleRate();
    if (sr == 0.0 || values.GetCount() < kParamsCount)
        return;

    const double attackSamples = values.GetValue(kAttack) * 0.001 * sr;
    m_peakHoldLength = Truncate(values.GetValue(kHold) * 0.001 * sr + 0.5);
    const double releaseSamples = 0.001 * values.GetValue(kRelease) * sr;
    m_peakReleaseLength = Truncate(releaseSamples);
    m_peakReleaseCoefficient = Coefficient(releaseSamples);
    m_peakAttackCoefficient = Coefficient(attackSamples);

    m_holdFollower.SetHoldLength(Truncate(values.GetValue(kMeterHold) * 0.001 * sr));
    // dB per second over 20 dB: the fraction of a 20 dB fall made per
    // sample. A negative speed, which the range does not give, would make
    // the value grow; it counts as 0.
    const double speed = values.GetValue(kHoldResetSpeed);
    const double r = speed > 0.0 ? speed / (sr * 20.0) : 0.0;
    m_holdFollower.SetReleaseLength(r != 0.0 ? Truncate(1.0 / r) : 0);
    m_holdFollower.SetReleaseCoefficient(r != 0.0 ? std::exp(r * kLogTenth) : 1.0);
    m_holdFollower.SetAttackCoefficient(0.0);

    const int channels = m_peakChannels.GetSize();
    const bool clipReset = values.GetValue(kClipReset) > 0.5;
    if (clipReset != m_clipResetState)
    {
        m_clipResetState = clipReset;
        for (int c = 0; c < channels; ++c)
            m_peakChannels[c].clipped = false;
    }
    const bool maxReset = values.GetValue(kMaxPeakReset) > 0.5;
    if (maxReset != m_maxResetState)
    {
        m_maxResetState = maxReset;
        for (int c = 0; c < channels; ++c)
            m_peakChannels[c].maximum = 0.0;
    }
}

void CPeakMeter::OnReset()
{
    for (int c = 0; c < m_peakChannels.GetSize(); ++c)
    {
        m_peakChannels[c].holdCounter = 0;
        m_peakChannels[c].envelope = 0.0;
    }
    m_holdFollower.Reset();
}

double CPeakMeter::GetSilenceLevel() const
{
    // The upper half of the double 10^(minimum / 20), from a straight line
    // through the exponent field; the lower half is 0.
    const double upper = m_minimum * 174164.70370123055 + 1072632447.0;
    if (!(upper > 0.0))
        return 0.0;
    const std::uint64_t high = upper < 2146435071.0 ? static_cast<std::uint64_t>(upper) : 2146435071u;
    const std::uint64_t bits = high << 32;
    double level;
    std::memcpy(&level, &bits, sizeof(level));
    return level;
}

inline void CPeakMeter::ProcessSample(CPeakChannel& channel, float x) const
{
    const float a = std::fabs(x);
    const double ad = a;
    if (ad > channel.envelope)
    {
        channel.holdCounter = 0;
        channel.envelope = ad + m_peakAttackCoefficient * (channel.envelope - ad);
    }
    else if (channel.holdCounter < m_peakHoldLength)
        ++channel.holdCounter;
    else
        channel.envelope = ad + m_peakReleaseCoefficient * (channel.envelope - ad);
    channel.clipped |= (a > 1.0f);
    channel.envelope = FlushTiny(channel.envelope);
    if (channel.envelope > channel.maximum)
        channel.maximum = channel.envelope;
}

void CPeakMeter::ProcessChannelPair(CPeakChannel& peak0, CHoldFollower::CChannelData& hold0, const float* data0,
                                    long long stride0, CPeakChannel& peak1, CHoldFollower::CChannelData& hold1,
                                    const float* data1, long long stride1, int n) const
{
    namespace L = Lanes;
    // ProcessSample and the hold follower's step for two channels, one per
    // lane: every branch is computed and the taken one selected, so the
    // values are those of the two scalar steps (hold counters ride as
    // doubles, which hold every int exactly).
    const L::CPair attack = L::Both(m_peakAttackCoefficient);
    const L::CPair release = L::Both(m_peakReleaseCoefficient);
    const L::CPair holdLength = L::Both(static_cast<double>(m_peakHoldLength));
    const L::CPair followerAttack = L::Both(m_holdFollower.GetAttackCoefficient());
    const L::CPair followerRelease = L::Both(m_holdFollower.GetReleaseCoefficient());
    const L::CPair followerHoldLength = L::Both(static_cast<double>(m_holdFollower.GetHoldLength()));
    const L::CPair one = L::Both(1.0);
    const L::CPair zero = _mm_setzero_pd();

    L::CPair envelope = L::Make(peak0.envelope, peak1.envelope);
    L::CPair counter = L::Make(peak0.holdCounter, peak1.holdCounter);
    L::CPair maximum = L::Make(peak0.maximum, peak1.maximum);
    L::CPair clipped = zero;
    L::CPair follower = L::Make(hold0.envelope, hold1.envelope);
    L::CPair followerCounter = L::Make(hold0.holdCounter, hold1.holdCounter);
    for (int i = 0; i < n; ++i)
    {
        const L::CPair a = L::Make(std::fabs(data0[i * stride0]), std::fabs(data1[i * stride1]));
        const L::CPair rising = _mm_cmpgt_pd(a, envelope);
        const L::CPair holding = _mm_andnot_pd(rising, _mm_cmplt_pd(counter, holdLength));
        const L::CPair attacked = L::Add(a, L::Mul(attack, L::Sub(envelope, a)));
        const L::CPair released = L::Add(a, L::Mul(release, L::Sub(envelope, a)));
        envelope = L::Select(rising, attacked, L::Select(holding, envelope, released));
        // Counters are whole numbers from +0 up: adding +0 leaves them as
        // they are, and a rising lane is set to +0.
        counter = _mm_andnot_pd(rising, L::Add(counter, _mm_and_pd(holding, one)));
        clipped = _mm_or_pd(clipped, _mm_cmpgt_pd(a, one));
        envelope = L::FlushTinyRarely(envelope);
        // envelope > maximum ? envelope : maximum, as the instruction picks.
        maximum = _mm_max_pd(envelope, maximum);

        // The follower takes the magnitude of its input, as its own step does.
        const L::CPair followerInput = _mm_and_pd(envelope, _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL)));
        const L::CPair followerRising = _mm_cmpgt_pd(followerInput, follower);
        const L::CPair followerHolding =
            _mm_andnot_pd(followerRising, _mm_cmplt_pd(followerCounter, followerHoldLength));
        const L::CPair followerAttacked =
            L::Add(followerInput, L::Mul(followerAttack, L::Sub(follower, followerInput)));
        const L::CPair followerReleased =
            L::Add(followerInput, L::Mul(followerRelease, L::Sub(follower, followerInput)));
        follower = L::Select(followerRising, followerAttacked, L::Select(followerHolding, follower, followerReleased));
        followerCounter =
            _mm_andnot_pd(followerRising, L::Add(followerCounter, _mm_and_pd(followerHolding, one)));
        follower = L::FlushTinyRarely(follower);
    }
    peak0.envelope = L::Low(envelope);
    peak1.envelope = L::High(envelope);
    peak0.holdCounter = static_cast<int>(L::Low(counter));
    peak1.holdCounter = static_cast<int>(L::High(counter));
    peak0.maximum = L::Low(maximum);
    peak1.maximum = L::High(maximum);
    const int clippedMask = _mm_movemask_pd(clipped);
    peak0.clipped = peak0.clipped || (clippedMask & 1) != 0;
    peak1.clipped = peak1.clipped || (clippedMask & 2) != 0;
    hold0.envelope = L::Low(follower);
    hold1.envelope = L::High(follower);
    hold0.holdCounter = static_cast<int>(L::Low(followerCounter));
    hold1.holdCounter = static_cast<int>(L::High(followerCounter));
}

void CPeakMeter::DoProcess(const CProcessingBlock& block)
{
    if (block.inputs == nullptr || block.outputs == nullptr)
        return;
    const IAudioStreams& inputs = *block.inputs;
    const int inputsCount = GetInputsCount();
    if (inputs.GetCount() < inputsCount)
        return;

    if (block.propertiesVariations != nullptr)
        SetProperties(block.propertiesVariations->GetStartProperties());

    const double silenceLevel = GetSilenceLevel();
    const int channels = Smallest(inputsCount, Smallest(m_peakChannels.GetSize(), m_holdFollower.GetChannelsCount()));
    const int n = block.samplesCount;
    CHoldFollower::CChannelData* holdChannels = m_holdFollower.GetChannels().GetData();
    // The channels that run in this block; they go two at a time.
    int pending = -1;
    const float* pendingData = nullptr;
    long long pendingStride = 0;
    for (int c = 0; c < channels; ++c)
    {
        const IAudioStream& stream = inputs.GetItem(c);
        CPeakChannel& peak = m_peakChannels[c];
        CHoldFollower::CChannelData& hold = holdChannels[c];
        if (stream.IsSilent() && peak.envelope <= silenceLevel && hold.envelope <= silenceLevel)
            continue;
        const float* data = stream.GetData();
        if (data == nullptr)
            continue;
        const long long stride = stream.GetStride();
        if (pending < 0)
        {
            pending = c;
            pendingData = data;
            pendingStride = stride;
            continue;
        }
        ProcessChannelPair(m_peakChannels[pending], holdChannels[pending], pendingData, pendingStride, peak, hold, data,
                           stride, n);
        pending = -1;
    }
    if (pending >= 0)
    {
        // The block runs on copies of the two records, which stay in
        // registers; the records take the copies back at the end.
        CPeakChannel peakState = m_peakChannels[pending];
        CHoldFollower::CChannelData holdState = holdChannels[pending];
        for (int i = 0; i < n; ++i)
        {
            ProcessSample(peakState, pendingData[i * pendingStride]);
            m_holdFollower.ProcessSample(holdState, peakState.envelope);
        }
        m_peakChannels[pending] = peakState;
        holdChannels[pending] = holdState;
    }

    if (block.propertiesVariations != nullptr)
        SetProperties(block.propertiesVariations->GetEndProperties());
}

double CPeakMeter::TodB(double magnitude) const
{
    // A magnitude of 0 (or one that is not a number) reads as the floor.
    if (!(magnitude > 0.0))
        return m_minimum;
    const double dB = 20.0 * std::log10(magnitude);
    return dB > m_minimum ? dB : m_minimum;
}

double CPeakMeter::Clamp(double dB, double ceiling) const
{
    const double value = dB < ceiling ? dB : ceiling;
    return value > m_minimum ? value : m_minimum;
}

void CPeakMeter::UpdateOutputParams()
{
    const int channels = Smallest(m_processInfo.GetInputs().GetCount(), m_peakChannels.GetSize());
    const CHoldFollower::CChannelData* holdChannels = m_holdFollower.GetChannels().GetData();
    for (int c = 0; c < channels; ++c)
    {
        const CPeakChannel& peak = m_peakChannels[c];
        const double peakdB = TodB(peak.envelope);
        const double holddB = TodB(holdChannels[c].envelope);
        const double maxdB = TodB(peak.maximum);
        const int base = kOutputsPerChannel * c;
        m_outputValues.SetValue(base + kPeak, Clamp(peakdB, m_maximum));
        m_outputValues.SetValue(base + kPeakHold, Clamp(holddB, m_maximum));
        m_outputValues.SetValue(base + kPeakMax, Clamp(maxdB, m_maximumPeak));
        m_outputValues.SetValue(base + kClipped, peak.clipped ? 1.0 : 0.0);
    }
}

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
