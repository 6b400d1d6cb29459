#include "audio/filters/BiquadFilter.h"

#include "audio/dsp/LaneWidth.h"
#include "audio/dsp/SineCosine.h"
#include "audio/dsp/SineCosineWideLanes.h"
#include "audio/dsp/TwoLanes.h"
#include "audio/dsp/WideLanesTarget.h"

#include "audio/dsp/PropertiesVariations.h"
#include "audio/filters/FilterDescriptions.h"
#include "math/BinaryFunctions.h"
#include "math/FunctionsLibrary.h"
#include "math/UnaryFunctions.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

namespace {

using DataModel::Objects::CCurveInfoCollection;
using DataModel::Objects::CParamInfoCollection;
using Math::FunctionsLibrary;

const double kTwoPi = 6.283185307179586;

// The three response curve descriptions every biquad filter publishes,
// built on the first construction of any of them.
const CCurveInfoCollection& GetBiquadCurveInfos()
{
    static const CResponseCurveTable infos(
        {GainResponseRow(), GaindBResponseRow(), {"Frequency Response (Phase)", "Phase", "-", 0.0, 1.0, 0.0}});
    return infos.list;
}

const CParamInfoCollection& GetPeakParamInfos()
{
    static const CParamInfoTable infos({
        {"Frequency", "Hz", 20.0, 22000.0, 650.0, kValueScaleFrequency, nullptr},
        {"Bandwidth", "Oct", 0.01, 5.0, 1.0, kValueScaleFrequency, nullptr},
        {"Gain", "dB", -40.0, 40.0, 0.0, kValueScaleLinear, "%+.1f"},
    });
    return infos.list;
}

} // namespace

// ---------------------------------------------------------------------------
// CBiquadSection

CBiquadSection::CBiquadSection(int channelsCount)
    : b0(0.0),
      b1(0.0),
      b2(0.0),
      a1(0.0),
      a2(0.0),
      m_pairs(channelsCount > 0 ? (channelsCount + 1) / 2 : 0, true),
      m_channelsCount(channelsCount > 0 ? channelsCount : 0)
{
}

void CBiquadSection::SetChannelsCount(int channelsCount)
{
    const int count = channelsCount > 0 ? channelsCount : 0;
    const int pairsCount = (count + 1) / 2;
    // Growing within the capacity zeroes the new records (clear-on-grow).
    m_pairs.SetSize(pairsCount);
    if (m_pairs.GetCapacity() > pairsCount)
    {
        // A copy holds exactly its count.
        const Core::Array<CChannelPairState> trimmed(m_pairs);
        m_pairs = trimmed;
    }
    // The unused high lane of an odd count stays 0, so the channel that
    // later comes into use there starts from silence.
    if (count % 2 != 0)
        SetState(count, CChannelState{0.0, 0.0, 0.0, 0.0});
    m_channelsCount = count;
}

void CBiquadSection::Clear()
{
    CChannelPairState* pairs = m_pairs.GetData();
    const int count = m_pairs.GetSize();
    for (int p = 0; p < count; ++p)
        pairs[p] = CChannelPairState();
}

// ---------------------------------------------------------------------------
// CBiquadFilter

CBiquadFilter::CBiquadFilter(int channelsCount)
    : CBaseCoreDSPFilter(),
      m_state(channelsCount, channelsCount, 0),
      m_processInfo(channelsCount, channelsCount, nullptr, nullptr),
      m_section(channelsCount),
      m_sampleRateReciprocal(0.0),
      m_gainFloor(FunctionsLibrary::FromdB(kGainFloordB)),
      m_flooredGain(Math::TFunction<&FunctionsLibrary::Identity>::GetInstance(), &m_gainFloor,
                    Math::TBinaryFunction<&FunctionsLibrary::Max>::GetInstance(), 0),
      m_gaindBResponse(3, 0),
      m_coefficientsChanged(false),
      m_outputCurvesDirty(kCurvesCount)
{
    SetOutputCurveInfos(GetBiquadCurveInfos());
    AttachCurves();
}

CBiquadFilter::CBiquadFilter(const CBiquadFilter& other)
    : IFilter(),
      CBaseCoreDSPFilter(other),
      m_state(other.m_state),
      m_processInfo(other.m_processInfo),
      m_section(other.m_section),
      m_rampDesigns(other.m_rampDesigns),
      m_rampCount(other.m_rampCount),
      m_rampNext(other.m_rampNext),
      m_rampOrders(other.m_rampOrders),
      m_rampFramesLeft(other.m_rampFramesLeft),
      m_sampleRateReciprocal(other.m_sampleRateReciprocal),
      m_gainResponse(other.m_gainResponse),
      m_gainFloor(other.m_gainFloor),
      m_flooredGain(Math::TFunction<&FunctionsLibrary::Identity>::GetInstance(), &m_gainFloor,
                    Math::TBinaryFunction<&FunctionsLibrary::Max>::GetInstance(), 0),
      m_gaindBResponse(3, 0),
      m_phaseResponse(other.m_phaseResponse),
      m_coefficientsChanged(false),
      m_outputCurvesDirty(kCurvesCount)
{
    AttachCurves();
}

CBiquadFilter::~CBiquadFilter() {}

void CBiquadFilter::AttachCurves()
{
    m_gaindBResponse.SetFunction(0, &m_gainResponse);
    m_gaindBResponse.SetFunction(1, &m_flooredGain);
    m_gaindBResponse.SetFunction(2, Math::TFunction<&FunctionsLibrary::TodB>::GetInstance());
    m_outputCurves.Set(kCurveGain, &m_gainResponse);
    m_outputCurves.Set(kCurveGaindB, &m_gaindBResponse);
    m_outputCurves.Set(kCurvePhase, &m_phaseResponse);
    for (int i = 0; i < kCurvesCount; ++i)
        m_outputCurvesDirty.GetItem(i).ClearDirty();
}

void CBiquadFilter::UpdateOutputData()
{
    if (!m_coefficientsChanged)
        return;
    m_coefficientsChanged = false;

    m_gainResponse.invSampleRate = m_sampleRateReciprocal;
    m_phaseResponse.invSampleRate = m_sampleRateReciprocal;

    const CBiquadSection& s = m_section;
    Functions::CBiquadGain& g = m_gainResponse;
    if (s.b0 != g.inputCoeff0 || s.b1 != g.inputCoeff1 || s.b2 != g.inputCoeff2 || s.a1 != g.outputCoeff1 ||
        s.a2 != g.outputCoeff2)
    {
        g.inputCoeff0 = s.b0;
        g.inputCoeff1 = s.b1;
        g.inputCoeff2 = s.b2;
        g.outputCoeff1 = s.a1;
        g.outputCoeff2 = s.a2;
        m_outputCurvesDirty.GetItem(kCurveGain).SetDirty();
        m_outputCurvesDirty.GetItem(kCurveGaindB).SetDirty();
    }

    Functions::CBiquadPhaseShift& p = m_phaseResponse;
    if (s.b0 != p.inputCoeff0 || s.b1 != p.inputCoeff1 || s.b2 != p.inputCoeff2 || s.a1 != p.outputCoeff1 ||
        s.a2 != p.outputCoeff2)
    {
        p.inputCoeff0 = s.b0;
        p.inputCoeff1 = s.b1;
        p.inputCoeff2 = s.b2;
        p.outputCoeff1 = s.a1;
        p.outputCoeff2 = s.a2;
        m_outputCurvesDirty.GetItem(kCurvePhase).SetDirty();
    }
}

void CBiquadFilter::SkipSilence(int samplesCount)
{
    if (samplesCount > 0 && !m_skippedClear)
    {
        m_section.Clear();
        m_skippedClear = true;
    }
    // Cleared: more silence changes nothing until the filter runs again.
    if (m_skippedClear)
        CBaseCoreDSPFilter::SkipSilence(samplesCount);
}

void CBiquadFilter::OnInit(const CAudioInitSettings&)
{
    const double sampleRate = GetSampleRate();
    m_sampleRateReciprocal = sampleRate != 0.0 ? 1.0 / sampleRate : 0.0;
    const int inputs = GetInputsCount();
    const int outputs = GetOutputsCount();
    m_state.SetChannelsCount(inputs, outputs);
    m_section.SetChannelsCount(inputs < outputs ? inputs : outputs);
}

void CBiquadFilter::OnReset() { m_section.Clear(); }

// Runs come only from designs made ahead, which only the wide lanes make;
// they take the fused multiply-add (the sum of the five products rounded
// once per product instead of twice), within the rounding of the frame
// after frame step.
TAVREL_BEGIN_FUSED_LANES

void CBiquadFilter::ProcessRampRun(double* frames, int count)
{
    namespace L = Lanes;
    const int first = m_rampNext - 1;
    const double* b0 = m_rampDesigns.b0 + first;
    const double* b1 = m_rampDesigns.b1 + first;
    const double* b2 = m_rampDesigns.b2 + first;
    const double* a1 = m_rampDesigns.a1 + first;
    const double* a2 = m_rampDesigns.a2 + first;
    CBiquadSection::CChannelPairState& m = m_section.GetPair(0);
    L::CPair x1 = _mm_load_pd(m.x1);
    L::CPair x2 = _mm_load_pd(m.x2);
    L::CPair y1 = _mm_load_pd(m.y1);
    L::CPair y2 = _mm_load_pd(m.y2);
    for (int r = 0; r < count; ++r)
    {
        // CBiquadSection::ProcessFrame's sum in its order, each product
        // fused into it.
        const L::CPair x = _mm_loadu_pd(frames + 2 * r);
        const L::CPair y = _mm_fmadd_pd(
            _mm_set1_pd(a2[r]), y2,
            _mm_fmadd_pd(_mm_set1_pd(a1[r]), y1,
                         _mm_fmadd_pd(_mm_set1_pd(b2[r]), x2,
                                      _mm_fmadd_pd(_mm_set1_pd(b1[r]), x1, L::Mul(_mm_set1_pd(b0[r]), x)))));
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        _mm_storeu_pd(frames + 2 * r, y);
    }
    // Tiny outputs (below 2^-1021) are flushed to +0 in the memories when
    // the run ends; the inputs are widened floats, never that small but
    // for zeros, and the frame loop's outputs flush them anyway.
    _mm_store_pd(m.x1, x1);
    _mm_store_pd(m.x2, x2);
    _mm_store_pd(m.y1, L::FlushTinyRarely(y1));
    _mm_store_pd(m.y2, L::FlushTinyRarely(y2));
}

TAVREL_END_FUSED_LANES

TAVREL_BEGIN_WIDE_LANES

template <int kCount>
void CBiquadFilter::WideLinearRamp(double start, double step, double* values)
{
    const __m256d steps = _mm256_set1_pd(4.0 * step);
    __m256d v = _mm256_add_pd(_mm256_set1_pd(start), _mm256_mul_pd(_mm256_set_pd(3.0, 2.0, 1.0, 0.0), _mm256_set1_pd(step)));
    for (int j = 0; j < kCount; j += 4)
    {
        _mm256_storeu_pd(values + j, v);
        v = _mm256_add_pd(v, steps);
    }
}

template <int kCount>
void CBiquadFilter::WideGeometricRamp(double start, double factor, double* values)
{
    const double square = factor * factor;
    const __m256d fourth = _mm256_set1_pd(square * square);
    __m256d v = _mm256_mul_pd(_mm256_set1_pd(start), _mm256_set_pd(square * factor, square, factor, 1.0));
    for (int j = 0; j < kCount; j += 4)
    {
        _mm256_storeu_pd(values + j, v);
        v = _mm256_mul_pd(v, fourth);
    }
}

template <int kCount>
void CBiquadFilter::WideRampSinesCosines(const double* w0, bool linear, double step, double* sines, double* cosines,
                                         CRampRotation& rotation)
{
    const double twoPi = 6.283185307179586;
    const double lowest = twoPi * kMinNormalisedFrequency;
    const double highest = twoPi * kMaxNormalisedFrequency;
    const double first = w0[0];
    const double last = w0[kCount - 1];
    if (linear && first >= lowest && first <= highest && last >= lowest && last <= highest)
    {
        __m256d s;
        __m256d c;
        SineCosineWideLanes(_mm256_loadu_pd(w0), s, c);
        // The rotation by 4 step: sin (x + d) = s cos d + c sin d, cos (x +
        // d) = c cos d - s sin d.
        double sd;
        double cd;
        rotation.SineCosineOf(4.0 * step, sd, cd);
        const __m256d rs = _mm256_set1_pd(sd);
        const __m256d rc = _mm256_set1_pd(cd);
        for (int j = 0; j < kCount; j += 4)
        {
            _mm256_storeu_pd(sines + j, s);
            _mm256_storeu_pd(cosines + j, c);
            const __m256d next = _mm256_add_pd(_mm256_mul_pd(s, rc), _mm256_mul_pd(c, rs));
            c = _mm256_sub_pd(_mm256_mul_pd(c, rc), _mm256_mul_pd(s, rs));
            s = next;
        }
        return;
    }
    const __m256d low = _mm256_set1_pd(lowest);
    const __m256d high = _mm256_set1_pd(highest);
    for (int j = 0; j < kCount; j += 4)
    {
        __m256d s;
        __m256d c;
        // max (x, bound) gives the bound for a NaN in x, as the scalar
        // comparisons do.
        SineCosineWideLanes(_mm256_min_pd(_mm256_max_pd(_mm256_loadu_pd(w0 + j), low), high), s, c);
        _mm256_storeu_pd(sines + j, s);
        _mm256_storeu_pd(cosines + j, c);
    }
}

// The two batch sizes.
template void CBiquadFilter::WideLinearRamp<CBiquadFilter::kShortBatch>(double, double, double*);
template void CBiquadFilter::WideLinearRamp<CBiquadFilter::kRampAhead>(double, double, double*);
template void CBiquadFilter::WideGeometricRamp<CBiquadFilter::kShortBatch>(double, double, double*);
template void CBiquadFilter::WideGeometricRamp<CBiquadFilter::kRampAhead>(double, double, double*);
template void CBiquadFilter::WideRampSinesCosines<CBiquadFilter::kShortBatch>(const double*, bool, double, double*,
                                                                             double*, CRampRotation&);
template void CBiquadFilter::WideRampSinesCosines<CBiquadFilter::kRampAhead>(const double*, bool, double, double*,
                                                                            double*, CRampRotation&);

TAVREL_END_WIDE_LANES

// ---------------------------------------------------------------------------
// CPeakFilter

CPeakFilter::CPeakFilter(int channelsCount)
    : CBiquadFilter(channelsCount)
{
    // Defined sets before the first parameter update: the converted
    // defaults (no rate is known yet, so the frequency reads 0) and ramp
    // steps that leave them where they are.
    m_parameterSets[0] = CParams{0.0, 0.5, 1.0};
    m_parameterSets[1] = CParams{0.0, 0.0, 1.0};
    m_parameterSets[2] = CParams{0.0, 0.0, 1.0};
    SetInputParamInfos(GetPeakParamInfos());
}

CPeakFilter::CPeakFilter(const CPeakFilter& other)
    : IFilter(),
      CBiquadFilter(other),
      m_parameterSets(other.m_parameterSets),
      m_rampValues(other.m_rampValues),
      m_angleSineCosine(other.m_angleSineCosine)
{
}

CPeakFilter::~CPeakFilter() {}

IFilter* CPeakFilter::Clone() const { return new CPeakFilter(*this); }

const IConstFilterProductInfo& CPeakFilter::GetProductInfo() const
{
    static const CFilterProductInfo info("Orvane Audio", "Peak Filter", "1.0",
                                         "Copyright (c) Orvane Audio. All rights reserved.", "",
                                         kFilterCategoryUnclassified, "");
    return info;
}

void CPeakFilter::ReadParams(const Containers::IConstValueVector<double>& source, int set)
{
    const CParamsView values(source);
    if (set < 0 || set >= CParameterSets::kCount || values.GetCount() < kParamsCount)
        return;
    CParams& params = m_parameterSets[set];
    params.w0 = values.GetValue(kParamFrequency) * kTwoPi * m_sampleRateReciprocal;
    params.halfBandwidth = values.GetValue(kParamBandwidth) * 0.5;
    // 10^(Gain / 40); a ramp's factors and the values inside ramped blocks
    // through exp (within a unit or two in the last place of the power, at a
    // fraction of its cost), settled values through FromdB.
    const double gaindB = values.GetValue(kParamGain);
    params.gain = set == 0 && !m_rampBlock ? FunctionsLibrary::FromdB(gaindB * 0.5)
                                           : FunctionsLibrary::FromdBByExp(gaindB * 0.5);
    ForgetRampDesigns(set);
}

namespace {

// Set 0 of a ramp's next `count` samples (this one first), as the frame
// loop's AdvanceRamp calls will move it: the highest order first.
void RampValues(CPeakFilter::CParams value, CPeakFilter::CParams step, const CPeakFilter::CParams& step2, int orders,
                int count, double* w0, double* halfBandwidth, double* gain)
{
    for (int j = 0; j < count; ++j)
    {
        if (j > 0)
            CPeakFilter::CParameterSets::MoveFrames(value, step, step2, orders, 1);
        w0[j] = value.w0;
        halfBandwidth[j] = value.halfBandwidth;
        gain[j] = value.gain;
    }
}

TAVREL_BEGIN_WIDE_LANES

// The peak's ramp designs four at a time from sin and cos of their angles:
// the scalar ramp formula of UpdateCoefficients, operation for operation.
// `count` is a multiple of 4; the designs go from `first` on.
void WidePeakDesigns(const double* sines, const double* cosines, const double* halfBandwidth, const double* gain,
                     int count, CBiquadFilter::CRampDesigns& designs, int first)
{
    const CBiquadFilter::CRampDesigns::CFrom out = designs.From(first);
    const __m256d narrowest = _mm256_set1_pd(CPeakFilter::kMinHalfBandwidth);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d two = _mm256_set1_pd(2.0);
    const __m256d minusTwo = _mm256_set1_pd(-2.0);
    const __m256d minusZero = _mm256_set1_pd(-0.0);
    for (int j = 0; j < count; j += 4)
    {
        // max (x, bound) gives the bound for a NaN in x, as the scalar
        // comparison does.
        const __m256d hb = _mm256_max_pd(_mm256_loadu_pd(&halfBandwidth[j]), narrowest);
        const __m256d A = _mm256_loadu_pd(&gain[j]);
        const __m256d s = _mm256_loadu_pd(&sines[j]);
        const __m256d c = _mm256_loadu_pd(&cosines[j]);
        const __m256d alpha = _mm256_mul_pd(s, hb);
        const __m256d m = _mm256_div_pd(one, _mm256_add_pd(A, alpha));
        const __m256d n = _mm256_mul_pd(A, m);
        const __m256d alphaA = _mm256_mul_pd(alpha, A);
        _mm256_storeu_pd(&out.b0[j], _mm256_mul_pd(_mm256_add_pd(one, alphaA), n));
        _mm256_storeu_pd(&out.b1[j], _mm256_mul_pd(_mm256_mul_pd(minusTwo, c), n));
        _mm256_storeu_pd(&out.b2[j], _mm256_mul_pd(_mm256_sub_pd(one, alphaA), n));
        _mm256_storeu_pd(&out.a1[j], _mm256_mul_pd(_mm256_mul_pd(two, c), n));
        _mm256_storeu_pd(&out.a2[j], _mm256_mul_pd(_mm256_xor_pd(_mm256_sub_pd(A, alpha), minusZero), m));
    }
}

} // namespace
TAVREL_END_WIDE_LANES

bool CPeakFilter::RampDesigns(int lead)
{
    if (!Lanes::WideLanes())
        return false;
    const bool longBatch = LongRampBatch();
    if (lead > 0)
    {
        if (longBatch)
            MakeRampDesigns<kRampAhead, 1>();
        else
            MakeRampDesigns<kShortBatch, 1>();
    }
    else if (longBatch)
        MakeRampDesigns<kRampAhead, 0>();
    else
        MakeRampDesigns<kShortBatch, 0>();
    return true;
}

template <int kCount, int kLead>
void CPeakFilter::MakeRampDesigns()
{
    constexpr int lead = kLead;
    double* w0 = m_rampValues.w0 + lead;
    double* halfBandwidth = m_rampValues.halfBandwidth + lead;
    double* gain = m_rampValues.gain + lead;
    // A first-order ramp's values in closed form (and the value after the
    // last design, for FinishRampRun), a second-order one's as the frame
    // loop moves them; a batch that leads with the design in force starts
    // from the sets as the frame loop moves them after this frame.
    const bool linear = m_rampOrders <= 1;
    CParams value = m_parameterSets[0];
    CParams step = m_parameterSets[1];
    if (lead > 0)
        CParameterSets::MoveFrames(value, step, m_parameterSets[2], m_rampOrders, 1);
    if (linear)
    {
        WideLinearRamp<kCount>(value.w0, step.w0, w0);
        WideLinearRamp<kCount>(value.halfBandwidth, step.halfBandwidth, halfBandwidth);
        WideGeometricRamp<kCount>(value.gain, step.gain, gain);
        // The next group's first value, as the lanes would make it.
        w0[kCount] = w0[kCount - 4] + 4.0 * step.w0;
        halfBandwidth[kCount] = halfBandwidth[kCount - 4] + 4.0 * step.halfBandwidth;
        const double square = step.gain * step.gain;
        gain[kCount] = gain[kCount - 4] * (square * square);
    }
    else
        RampValues(value, step, m_parameterSets[2], m_rampOrders, kCount, w0, halfBandwidth, gain);
    alignas(32) double sines[kCount];
    alignas(32) double cosines[kCount];
    WideRampSinesCosines<kCount>(w0, linear, step.w0, sines, cosines, m_rampRotation);
    WidePeakDesigns(sines, cosines, halfBandwidth, gain, kCount, m_rampDesigns, lead);
    StartRampDesigns(kCount, lead);
}

void CPeakFilter::UpdateParams(const Containers::IConstValueVector<double>& values)
{
    if (GetSampleRate() == 0.0)
        return;
    ReadParams(values, 0);
    UpdateCoefficients(true, m_rampBlock);
}

void CPeakFilter::DoProcess(const CProcessingBlock& block)
{
    MemoriesInUse();
    m_rampBlock = block.propertiesVariations != nullptr;
    StartBlock(block.samplesCount);
    m_state.ProcessBlock(*this, *this, block);
    m_rampBlock = false;
    EndBlock();
}

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
