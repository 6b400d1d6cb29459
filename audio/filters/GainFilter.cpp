#include "audio/filters/GainFilter.h"

#include "audio/filters/DirectChannels.h"
#include "audio/filters/FilterDescriptions.h"
#include "math/FunctionsLibrary.h"

#include <emmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

namespace {

using DataModel::Objects::CCurveInfoCollection;
using DataModel::Objects::CParamInfoCollection;

// The two response curve descriptions every gain filter shares, built on the
// first construction of a gain filter and kept until the module is unloaded.
const CCurveInfoCollection& GetGainCurveInfos()
{
    static const CResponseCurveTable infos(
        {GainResponseRow(), {"Frequency Response (Phase)", "Phase", "", 0.0, 1.0, 0.0}});
    return infos.list;
}

// A factor whose bits have an exponent field of 0 (zero or subnormal, either
// sign) is written as +0, so no subnormal reaches the following stages.
inline float FlushToPositiveZero(float value) { return FrameLoopDetail::FlushToPositiveZero(value); }

// 2^(j / 64) for j = 0 to 63.
struct CSixtyFourthPowers
{
    CSixtyFourthPowers()
    {
        for (int j = 0; j < 64; ++j)
            twoTo[j] = static_cast<double>(std::exp2(static_cast<long double>(j) / 64.0L));
    }
    double twoTo[64];
};

const CSixtyFourthPowers kSixtyFourthPowers;

// 10^(dB / 20) within about 1e-13 (relative) for |dB| up to 690:
// dB log2(10) / 20 = n / 64 + r with n the nearest whole number, |r| <=
// 1 / 128, 2^r = e^(r ln 2) by its series to the 4th power (the next term
// is below 4e-14 there), times 2^(n mod 64 / 64) from the table and 2^(n div
// 64) built in the exponent bits.
double NearFromdB(double dB)
{
    // 1.5 x 2^52: adding it rounds a value below 2^51 in magnitude to a
    // whole number, left in the low bits of the sum.
    constexpr double kRoundingShift = 6755399441055744.0;
    constexpr std::int64_t kRoundingShiftBits = 0x4338000000000000LL;
    // log2(10) / 20 and ln 2.
    const double t = dB * 0.16609640474436813;
    const double shifted = t * 64.0 + kRoundingShift;
    const double n = shifted - kRoundingShift;
    const double r = (t - n * (1.0 / 64.0)) * 0.6931471805599453;
    const double series = 1.0 + r * (1.0 + r * (0.5 + r * (1.0 / 6.0 + r * (1.0 / 24.0))));
    std::int64_t whole;
    std::memcpy(&whole, &shifted, sizeof(whole));
    whole -= kRoundingShiftBits;
    const std::uint64_t scaleBits = static_cast<std::uint64_t>((whole >> 6) + 1023) << 52;
    double scale;
    std::memcpy(&scale, &scaleBits, sizeof(scale));
    return kSixtyFourthPowers.twoTo[whole & 63] * series * scale;
}

// `exact` (FromdB or FromdBByExp, the same 10^(dB / 20) but for their last
// bits) rounded to a float, by way of NearFromdB where that cannot change
// the float. Two doubles within 2^18 units in the last place of each other
// (some 3e-11, relative) round to the same float unless a point halfway
// between two floats lies between them: where NearFromdB's double lies
// farther than that from every such point, the library's double, within
// some 1e-13 of it, rounds alike. Near those points, and where the float
// would leave its normal range, `exact` itself.
float FloatFactor(double dB, double (*exact)(double))
{
    // 10^(690 / 20) and its inverse lie well inside the float's normal
    // range.
    if (std::fabs(dB) <= 690.0)
    {
        const double near = NearFromdB(dB);
        std::uint64_t bits;
        std::memcpy(&bits, &near, sizeof(bits));
        // The 29 bits a float drops, against the halfway point 2^28.
        constexpr std::uint64_t kHalfway = std::uint64_t(1) << 28;
        constexpr std::uint64_t kMargin = std::uint64_t(1) << 18;
        const std::uint64_t dropped = bits & ((std::uint64_t(1) << 29) - 1);
        const std::uint64_t distance = dropped > kHalfway ? dropped - kHalfway : kHalfway - dropped;
        if (distance > kMargin)
            return static_cast<float>(near);
    }
    return static_cast<float>(exact(dB));
}

} // namespace

CGain::CGain(const CSettings& settings)
    : CBaseCoreDSPFilter(),
      m_state(settings.channelsCount, settings.channelsCount, 0),
      m_lastGainBits(0),
      m_hasLastGain(false),
      m_lastGainFactor(1.0f),
      m_gainResponse(1.0),
      m_phaseResponse(0.0),
      m_outputCurvesDirty(2),
      m_processInfo(settings.channelsCount, settings.channelsCount, nullptr, nullptr)
{
    // A block processed before the first parameter update must not use
    // undefined factors: start at the factor of 0 dB, with ramp factors that
    // leave it where it is.
    m_parameterSets[0] = 1.0f;
    m_parameterSets[1] = 1.0f;
    m_parameterSets[2] = 1.0f;

    CParamInfoCollection inputs(1);
    inputs.GetStorage()[0] = MakeParamInfo(
        {"Gain", "dB", settings.minGain, settings.maxGain, 0.0, kValueScaleLinear, settings.valueFormat.GetString()});
    SetInputParamInfos(inputs);
    SetOutputCurveInfos(GetGainCurveInfos());
    AttachCurves();
}

CGain::CGain(const CGain& other)
    : IFilter(),
      CBaseCoreDSPFilter(other),
      m_state(other.m_state),
      m_parameterSets(other.m_parameterSets),
      m_lastGainBits(other.m_lastGainBits),
      m_hasLastGain(other.m_hasLastGain),
      m_lastGainFactor(other.m_lastGainFactor),
      m_gainResponse(other.m_gainResponse),
      m_phaseResponse(0.0),
      m_outputCurvesDirty(2),
      m_processInfo(other.m_processInfo)
{
    AttachCurves();
}

CGain::~CGain() {}

void CGain::AttachCurves()
{
    m_outputCurves.SetPointer(0, &m_gainResponse);
    m_outputCurves.SetPointer(1, &m_phaseResponse);
}

IFilter* CGain::Clone() const { return new CGain(*this); }

const IConstFilterProductInfo& CGain::GetProductInfo() const
{
    static const CFilterProductInfo info("Orvane Audio", "Orvane Gain", "2.0",
                                         "Copyright (c) Orvane Audio. All rights reserved.", "",
                                         kFilterCategoryUnclassified, "");
    return info;
}

void CGain::UpdateOutputData()
{
    const double published = static_cast<double>(m_parameterSets[0]);
    if (m_gainResponse.GetValue() != published)
    {
        m_gainResponse.SetValue(published);
        m_outputCurvesDirty.GetItem(0).SetDirty();
    }
    m_phaseResponse.SetValue(0.0);
}

void CGain::ReadParams(const Containers::IConstValueVector<double>& source, int set)
{
    const CParamsView values(source);
    if (set < 0 || set >= CParameterSets::kCount || values.GetCount() != 1)
        return;
    ReadValue(values.GetValue(0), set);
}

void CGain::ReadValue(double dB, int set)
{
    // A ramp's per-sample factor takes the exponential form.
    if (set != 0)
    {
        // A step of 0 dB is a factor of exactly 1 (exp (0)).
        m_parameterSets[set] = dB == 0.0 ? 1.0f : FloatFactor(dB, &Math::FunctionsLibrary::FromdBByExp);
        return;
    }
    std::uint64_t bits;
    std::memcpy(&bits, &dB, sizeof(bits));
    if (!m_hasLastGain || bits != m_lastGainBits)
    {
        m_lastGainFactor = FloatFactor(dB, &Math::FunctionsLibrary::FromdB);
        m_lastGainBits = bits;
        m_hasLastGain = true;
    }
    m_parameterSets[0] = m_lastGainFactor;
}

void CGain::AdvanceRamp(int set)
{
    if (set < 0 || set + 1 >= CParameterSets::kCount)
        return;
    m_parameterSets[set] *= m_parameterSets[set + 1];
}

void CGain::ProcessFrame(float* frame)
{
    const float gain = m_parameterSets[0];
    const int outputsCount = m_state.GetOutputsCount();
    for (int c = 0; c < outputsCount; ++c)
        frame[c] = FlushToPositiveZero(frame[c] * gain);
}

void CGain::UpdateParams(const Containers::IConstValueVector<double>& values)
{
    if (GetSampleRate() == 0.0)
        return;
    ReadParams(values, 0);
}

void CGain::OnInit(const CAudioInitSettings&) { m_state.SetChannelsCount(GetInputsCount(), GetOutputsCount()); }

namespace {

// Four products with lanes whose exponent field is 0 (zeros, subnormals)
// written as +0, as ProcessFrame flushes.
inline __m128 FlushedProducts(__m128 a, __m128 b)
{
    const __m128 product = _mm_mul_ps(a, b);
    const __m128i bits = _mm_and_si128(_mm_castps_si128(product), _mm_set1_epi32(0x7F800000));
    return _mm_andnot_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(bits, _mm_setzero_si128())), product);
}

// out[i] = in[i] x gain for contiguous streams, flushed as ProcessFrame
// flushes, eight and four samples at a time.
[[gnu::always_inline]] inline void ScaleContiguous(const float* in, float* out, int n, __m128 factor, float gain)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m128 low = FlushedProducts(_mm_loadu_ps(in + i), factor);
        const __m128 high = FlushedProducts(_mm_loadu_ps(in + i + 4), factor);
        _mm_storeu_ps(out + i, low);
        _mm_storeu_ps(out + i + 4, high);
    }
    if (i + 4 <= n)
    {
        _mm_storeu_ps(out + i, FlushedProducts(_mm_loadu_ps(in + i), factor));
        i += 4;
    }
    for (; i < n; ++i)
        out[i] = FlushToPositiveZero(in[i] * gain);
}

// The same for any strides.
void ScaleStream(const float* in, std::ptrdiff_t inStride, float* out, std::ptrdiff_t outStride, int n, float gain)
{
    if (inStride == 1 && outStride == 1)
    {
        ScaleContiguous(in, out, n, _mm_set1_ps(gain), gain);
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i * outStride] = FlushToPositiveZero(in[i * inStride] * gain);
}

// out[i] = in[i] x gains[i], flushed as ProcessFrame flushes, four samples
// at a time where both streams are contiguous.
void ScaleStreamByRamp(const float* in, std::ptrdiff_t inStride, float* out, std::ptrdiff_t outStride, int n,
                       const float* gains)
{
    int i = 0;
    if (inStride == 1 && outStride == 1)
    {
        for (; i + 4 <= n; i += 4)
            _mm_storeu_ps(out + i, FlushedProducts(_mm_loadu_ps(in + i), _mm_loadu_ps(gains + i)));
    }
    for (; i < n; ++i)
        out[i * outStride] = FlushToPositiveZero(in[i * inStride] * gains[i]);
}

// The factors of `count` samples of a first-order ramp, and the factor
// that follows: each the last times the step.
void RampFactors1(float& gain, float step, float* gains, int count)
{
    float g = gain;
    for (int i = 0; i < count; ++i)
    {
        gains[i] = g;
        g *= step;
    }
    gain = g;
}

// The same for a second-order ramp, whose step moves by `change` before
// each move of the factor.
void RampFactors2(float& gain, float& step, float change, float* gains, int count)
{
    float g = gain;
    float d = step;
    for (int i = 0; i < count; ++i)
    {
        gains[i] = g;
        d *= change;
        g *= d;
    }
    gain = g;
    step = d;
}

// The products of one or two contiguous channels (`count`) with a ramp's
// factors, the factors made four at a time as RampFactors1 (kOrders 1) and
// RampFactors2 (kOrders 2) make them one after the other.
template <int kOrders>
void ScaleContiguousByRamp(const CDirectChannels& channels, int count, int n, float& gain, float& step, float change)
{
    float g = gain;
    float d = step;
    const auto next = [&]() {
        const float factor = g;
        if (kOrders == 2)
            d *= change;
        g *= d;
        return factor;
    };
    const float* in0 = channels.Input(0, 0);
    const float* in1 = channels.Input(count - 1, 0);
    float* out0 = channels.Output(0, 0);
    float* out1 = channels.Output(count - 1, 0);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const float f0 = next();
        const float f1 = next();
        const float f2 = next();
        const float f3 = next();
        const __m128 factors = _mm_setr_ps(f0, f1, f2, f3);
        _mm_storeu_ps(out0 + i, FlushedProducts(_mm_loadu_ps(in0 + i), factors));
        if (count == 2)
            _mm_storeu_ps(out1 + i, FlushedProducts(_mm_loadu_ps(in1 + i), factors));
    }
    for (; i < n; ++i)
    {
        const float factor = next();
        out0[i] = FlushToPositiveZero(in0[i] * factor);
        if (count == 2)
            out1[i] = FlushToPositiveZero(in1[i] * factor);
    }
    gain = g;
    step = d;
}

// A ramp over direct channels in one pass; false (nothing done) for other
// channels and for a block without ramp orders.
bool ScaleByRamp(const CDirectChannels& channels, int count, int n, int rampOrders, float& gain, float& step,
                 float change)
{
    if (rampOrders == 2)
        ScaleContiguousByRamp<2>(channels, count, n, gain, step, change);
    else if (rampOrders == 1)
        ScaleContiguousByRamp<1>(channels, count, n, gain, step, change);
    return rampOrders >= 1;
}
bool ScaleByRamp(const CRunCursors&, int, int, int, float&, float&, float) { return false; }

// The products of a block without ramps, channel after channel.
template <class TChannels>
void ScaleChannels(const TChannels& channels, int inputsCount, int outputsCount, int n, float gain)
{
    static const float zero = 0.0f;
    for (int c = 0; c < outputsCount; ++c)
    {
        if (c < inputsCount)
            ScaleStream(channels.Input(c, 0), channels.InputStride(c), channels.Output(c, 0), channels.OutputStride(c),
                        n, gain);
        else
            ScaleStream(&zero, 0, channels.Output(c, 0), channels.OutputStride(c), n, gain);
    }
}

} // namespace

void CGain::DoProcess(const CProcessingBlock& block)
{
    // The commonest block, a chain's member's one or two channels of plain
    // memory, goes straight to the products; any other takes the cursors.
    const int outputsCount = m_state.GetOutputsCount();
    CDirectChannels direct;
    if (m_state.GetInputsCount() != outputsCount || !direct.Map(block, outputsCount))
    {
        ProcessMapped(block);
        return;
    }
    if (block.propertiesVariations != nullptr)
    {
        if (const CFilterPropertiesVariations* plain = AsPlainVariations(*block.propertiesVariations))
            ProcessPlainRamp(direct, outputsCount, block.samplesCount, *plain);
        else
            ProcessRamp(direct, outputsCount, outputsCount, block);
        return;
    }
    const float gain = m_parameterSets[0];
    const __m128 factor = _mm_set1_ps(gain);
    ScaleContiguous(direct.Input(0, 0), direct.Output(0, 0), block.samplesCount, factor, gain);
    if (outputsCount == 2)
        ScaleContiguous(direct.Input(1, 0), direct.Output(1, 0), block.samplesCount, factor, gain);
}

void CGain::ProcessMapped(const CProcessingBlock& block)
{
    // Every sample is one product: the channels run one after the other,
    // with the frame loop's results, unless an output overlaps another
    // channel's input, where only the frame loop's order is right.
    const int inputsCount = m_state.GetInputsCount();
    const int outputsCount = m_state.GetOutputsCount();
    CRunCursors cursors;
    if (inputsCount > outputsCount || !cursors.Map(block, inputsCount, outputsCount, true))
    {
        m_state.ProcessBlock(*this, *this, block);
        return;
    }
    if (block.propertiesVariations == nullptr)
        ScaleChannels(cursors, inputsCount, outputsCount, block.samplesCount, m_parameterSets[0]);
    else
        ProcessRamp(cursors, inputsCount, outputsCount, block);
}

void CGain::TakePlainSet(const CFilterProperties& set)
{
    // SetProperties on a plain set, read in place: the value only when its
    // flag is set, and not before Init.
    m_silenceSkipSettled = false;
    const CDirtyFlags& flags = set.GetFlags(kParamValues);
    if (!AnyPlainFlagSet(flags.GetStorage().GetData(), flags.GetStorage().GetSize()) || GetSampleRate() == 0.0)
        return;
    const CDynamicParamsValues& values = set.GetParams();
    if (values.GetSize() == 1)
        ReadValue(values.GetData()[0], 0);
}

void CGain::ProcessPlainRamp(const CDirectChannels& channels, int count, int n,
                             const CFilterPropertiesVariations& variations)
{
    // ProcessRamp's steps for direct channels, with the sets and points
    // read from their storage.
    TakePlainSet(variations.GetStartSet());
    const auto& points = variations.GetKindPoints(kParamValues).GetStorage();
    int rampOrders = points.GetSize();
    if (rampOrders > kMaxRampOrders)
        rampOrders = kMaxRampOrders;
    for (int k = 0; k < rampOrders; ++k)
        if (points[k].GetSize() == 1)
            ReadValue(points[k].GetData()[0], k + 1);
    if (!ScaleByRamp(channels, count, n, rampOrders, m_parameterSets[0], m_parameterSets[1], m_parameterSets[2]))
    {
        const float gain = m_parameterSets[0];
        const __m128 factor = _mm_set1_ps(gain);
        for (int c = 0; c < count; ++c)
            ScaleContiguous(channels.Input(c, 0), channels.Output(c, 0), n, factor, gain);
    }
    TakePlainSet(variations.GetEndSet());
}

template <class TChannels>
void CGain::ProcessRamp(const TChannels& channels, int inputsCount, int outputsCount, const CProcessingBlock& block)
{
    // The frame loop's steps, with the factor of each sample made ahead (the
    // sets move after each sample, highest order first) and the channels
    // then scaled a run of samples at a time.
    static const float zero = 0.0f;
    const int n = block.samplesCount;
    const IConstFilterPropertiesVariations* variations = block.propertiesVariations;
    SetProperties(variations->GetStartProperties());
    const auto& points = variations->GetVariationPoints(0);
    int rampOrders = points.GetCount();
    if (rampOrders > kMaxRampOrders)
        rampOrders = kMaxRampOrders;
    for (int k = 0; k < rampOrders; ++k)
        ReadParams(points.GetItem(k), k + 1);
    if (ScaleByRamp(channels, outputsCount, n, rampOrders, m_parameterSets[0], m_parameterSets[1],
                    m_parameterSets[2]))
    {
        SetProperties(variations->GetEndProperties());
        return;
    }
    constexpr int kRun = 64;
    alignas(16) float gains[kRun];
    for (int start = 0; start < n; start += kRun)
    {
        const int count = n - start < kRun ? n - start : kRun;
        if (rampOrders == 2)
            RampFactors2(m_parameterSets[0], m_parameterSets[1], m_parameterSets[2], gains, count);
        else if (rampOrders == 1)
            RampFactors1(m_parameterSets[0], m_parameterSets[1], gains, count);
        else
            for (int i = 0; i < count; ++i)
                gains[i] = m_parameterSets[0];
        for (int c = 0; c < outputsCount; ++c)
        {
            if (c < inputsCount)
                ScaleStreamByRamp(channels.Input(c, start), channels.InputStride(c), channels.Output(c, start),
                                  channels.OutputStride(c), count, gains);
            else
                ScaleStreamByRamp(&zero, 0, channels.Output(c, start), channels.OutputStride(c), count, gains);
        }
    }
    SetProperties(variations->GetEndProperties());
}

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
