#include "audio/filters/BiquadFilter.h"

#include "audio/dsp/LaneWidth.h"
#include "audio/dsp/SineCosine.h"
#include "audio/dsp/SineCosineWideLanes.h"
#include "audio/dsp/TwoLanes.h"
#include "audio/dsp/WideLanesTarget.h"

#include "audio/dsp/PropertiesVariations.h"
#include "audio/filters/FilterDescriptions.h"
#include "audio/filters/RampRotationLanes.h"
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
      m_seriesAngle(other.m_seriesAngle),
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
// they take the fused multiply-add, within the rounding of the frame after
// frame step. The sum is taken in the order that keeps the recursion short:
// the three input terms and the older output's term first, which do not wait
// for the frame before, then the last output's term, so that one fused step
// stands between an output and the next (two in the frame after frame sum).
TAVREL_BEGIN_FUSED_LANES

namespace {

// Frame r of a run from its input and the memories of the two frames
// before, with design r of `d`.
__attribute__((always_inline)) inline __m128d RampRunStep(const CBiquadFilter::CRampDesigns::CFrom& d, int r,
                                                          __m128d x, __m128d xm1, __m128d xm2, __m128d ym1,
                                                          __m128d ym2)
{
    const __m128d inputs =
        _mm_fmadd_pd(_mm_set1_pd(d.b2[r]), xm2, _mm_fmadd_pd(_mm_set1_pd(d.b1[r]), xm1, _mm_mul_pd(_mm_set1_pd(d.b0[r]), x)));
    return _mm_fmadd_pd(_mm_set1_pd(d.a1[r]), ym1, _mm_fmadd_pd(_mm_set1_pd(d.a2[r]), ym2, inputs));
}

// The memories of a run, kept in registers over it.
struct CRunMemories
{
    explicit CRunMemories(const CBiquadSection::CChannelPairState& m)
        : x1(_mm_load_pd(m.x1)), x2(_mm_load_pd(m.x2)), y1(_mm_load_pd(m.y1)), y2(_mm_load_pd(m.y2))
    {
    }

    // One frame on.
    __attribute__((always_inline)) __m128d Step(const CBiquadFilter::CRampDesigns::CFrom& d, int r, __m128d x)
    {
        const __m128d y = RampRunStep(d, r, x, x1, x2, y1, y2);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    // Tiny outputs (below 2^-1021) are flushed to +0 in the memories when
    // the run ends; the inputs are widened floats, never that small but
    // for zeros, and the frame loop's outputs flush them anyway.
    void Store(CBiquadSection::CChannelPairState& m) const
    {
        _mm_store_pd(m.x1, x1);
        _mm_store_pd(m.x2, x2);
        _mm_store_pd(m.y1, Lanes::FlushTinyRarely(y1));
        _mm_store_pd(m.y2, Lanes::FlushTinyRarely(y2));
    }

    __m128d x1, x2, y1, y2;
};

} // namespace

void CBiquadFilter::ProcessRampRun(double* frames, int count)
{
    const CRampDesigns::CFrom d = m_rampDesigns.From(m_rampNext - 1);
    CBiquadSection::CChannelPairState& m = m_section.GetPair(0);
    CRunMemories memories(m);
    // Two frames a round, so the memories move without copies.
    int r = 0;
    for (; r + 2 <= count; r += 2)
    {
        const __m128d xa = _mm_loadu_pd(frames + 2 * r);
        const __m128d xb = _mm_loadu_pd(frames + 2 * r + 2);
        _mm_storeu_pd(frames + 2 * r, memories.Step(d, r, xa));
        _mm_storeu_pd(frames + 2 * r + 2, memories.Step(d, r + 1, xb));
    }
    if (r < count)
        _mm_storeu_pd(frames + 2 * r, memories.Step(d, r, _mm_loadu_pd(frames + 2 * r)));
    memories.Store(m);
}

void CBiquadFilter::ProcessRampPairRun(const float* in0, const float* in1, float* out0, float* out1, int count)
{
    const CRampDesigns::CFrom d = m_rampDesigns.From(m_rampNext - 1);
    CBiquadSection::CChannelPairState& m = m_section.GetPair(0);
    CRunMemories memories(m);
    // Four frames a round, converted in registers.
    int r = 0;
    for (; r + 4 <= count; r += 4)
    {
        __m128d x[4];
        FrameLoopDetail::ToFramePairGroup(in0 + r, in1 + r, x);
        const __m128d ya = memories.Step(d, r, x[0]);
        const __m128d yb = memories.Step(d, r + 1, x[1]);
        const __m128d yc = memories.Step(d, r + 2, x[2]);
        const __m128d yd = memories.Step(d, r + 3, x[3]);
        const __m128d y[4] = {ya, yb, yc, yd};
        FrameLoopDetail::ToOutputPairGroup(y, out0 + r, out1 + r);
    }
    for (; r < count; ++r)
    {
        alignas(16) double frame[2];
        FrameLoopDetail::ToFramePair(in0 + r, in1 + r, frame);
        _mm_store_pd(frame, memories.Step(d, r, _mm_load_pd(frame)));
        FrameLoopDetail::ToOutputPair(frame, out0 + r, out1 + r);
    }
    memories.Store(m);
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
                                         CRampStepRotations& rotation)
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
        // The rotation by 4 step.
        __m256d steps;
        __m256d stepCosines;
        RampStepRotations(rotation, step, steps, stepCosines);
        __m256d rs;
        __m256d rc;
        RampGroupRotation(steps, stepCosines, rs, rc);
        for (int j = 0; j < kCount; j += 4)
        {
            _mm256_storeu_pd(sines + j, s);
            _mm256_storeu_pd(cosines + j, c);
            RotateRampGroup(s, c, rs, rc);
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
                                                                             double*, CRampStepRotations&);
template void CBiquadFilter::WideRampSinesCosines<CBiquadFilter::kRampAhead>(const double*, bool, double, double*,
                                                                            double*, CRampStepRotations&);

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

// Four of the peak's ramp designs from sin and cos of their angles, their
// half bandwidths and gains: the scalar ramp formula of UpdateCoefficients,
// operation for operation, into designs j to j + 3 of `out`.
__attribute__((always_inline)) inline void PeakDesignGroup(__m256d s, __m256d c, __m256d halfBandwidth, __m256d A,
                                                           const CBiquadFilter::CRampDesigns::CFrom& out, int j)
{
    const __m256d one = _mm256_set1_pd(1.0);
    // max (x, bound) gives the bound for a NaN in x, as the scalar
    // comparison does.
    const __m256d hb = _mm256_max_pd(halfBandwidth, _mm256_set1_pd(CPeakFilter::kMinHalfBandwidth));
    const __m256d alpha = _mm256_mul_pd(s, hb);
    const __m256d m = _mm256_div_pd(one, _mm256_add_pd(A, alpha));
    const __m256d n = _mm256_mul_pd(A, m);
    const __m256d alphaA = _mm256_mul_pd(alpha, A);
    _mm256_storeu_pd(&out.b0[j], _mm256_mul_pd(_mm256_add_pd(one, alphaA), n));
    _mm256_storeu_pd(&out.b1[j], _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(-2.0), c), n));
    _mm256_storeu_pd(&out.b2[j], _mm256_mul_pd(_mm256_sub_pd(one, alphaA), n));
    _mm256_storeu_pd(&out.a1[j], _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(2.0), c), n));
    _mm256_storeu_pd(&out.a2[j],
                     _mm256_mul_pd(_mm256_xor_pd(_mm256_sub_pd(A, alpha), _mm256_set1_pd(-0.0)), m));
}

// The peak's ramp designs four at a time from sin and cos of their angles.
// `count` is a multiple of 4; the designs go from `first` on.
void WidePeakDesigns(const double* sines, const double* cosines, const double* halfBandwidth, const double* gain,
                     int count, CBiquadFilter::CRampDesigns& designs, int first)
{
    const CBiquadFilter::CRampDesigns::CFrom out = designs.From(first);
    for (int j = 0; j < count; j += 4)
        PeakDesignGroup(_mm256_loadu_pd(&sines[j]), _mm256_loadu_pd(&cosines[j]), _mm256_loadu_pd(&halfBandwidth[j]),
                        _mm256_loadu_pd(&gain[j]), out, j);
}

// A first-order ramp's kCount designs in one pass, group after group: the
// values of WideLinearRamp and WideGeometricRamp (into w0, halfBandwidth and
// gain, and the next group's first values after them), the sines and
// cosines of WideRampSinesCosines' rotation, the first group's turned from
// `before` where it is given (the angle before the ramp's first move), and
// the designs of WidePeakDesigns from `first` on. False where an angle
// falls outside the clamp's bounds (or is not a number): the values and
// designs are then to be made again with the clamp.
template <int kCount>
__attribute__((always_inline)) inline bool LinearPeakDesigns(const CPeakFilter::CParams& value,
                                                             const CPeakFilter::CParams& step,
                                                             const CBiquadFilter::CSeriesAngle* before,
                                                             CRampStepRotations& rotations, double* w0,
                                                             double* halfBandwidth, double* gain,
                                                             CBiquadFilter::CRampDesigns& designs, int first)
{
    const CBiquadFilter::CRampDesigns::CFrom out = designs.From(first);
    const __m256d lanes = _mm256_set_pd(3.0, 2.0, 1.0, 0.0);
    __m256d hb = _mm256_add_pd(_mm256_set1_pd(value.halfBandwidth),
                               _mm256_mul_pd(lanes, _mm256_set1_pd(step.halfBandwidth)));
    const __m256d hbSteps = _mm256_set1_pd(4.0 * step.halfBandwidth);
    const double square = step.gain * step.gain;
    __m256d A = _mm256_mul_pd(_mm256_set1_pd(value.gain), _mm256_set_pd(square * step.gain, square, step.gain, 1.0));
    const __m256d fourth = _mm256_set1_pd(square * square);

    CRampAngleLanes angles(value.w0, step.w0, before, rotations,
                           6.283185307179586 * CBiquadFilter::kMinNormalisedFrequency,
                           6.283185307179586 * CBiquadFilter::kMaxNormalisedFrequency);
    for (int j = 0; j < kCount; j += 4)
    {
        angles.Store(w0 + j);
        _mm256_storeu_pd(halfBandwidth + j, hb);
        _mm256_storeu_pd(gain + j, A);
        PeakDesignGroup(angles.Sines(), angles.Cosines(), hb, A, out, j);
        hb = _mm256_add_pd(hb, hbSteps);
        A = _mm256_mul_pd(A, fourth);
        angles.Next();
    }
    // The next group's first values.
    w0[kCount] = angles.First();
    halfBandwidth[kCount] = _mm256_cvtsd_f64(hb);
    gain[kCount] = _mm256_cvtsd_f64(A);
    return angles.InRange();
}

} // namespace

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
    const CSeriesAngle* before = lead > 0 ? SeriesAngleBefore(value.w0) : nullptr;
    if (lead > 0)
        CParameterSets::MoveFrames(value, step, m_parameterSets[2], m_rampOrders, 1);
    if (linear && LinearPeakDesigns<kCount>(value, step, before, m_rampRotation, w0, halfBandwidth, gain,
                                            m_rampDesigns, lead))
    {
        StartRampDesigns(kCount, lead);
        return;
    }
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

// The four batches RampDesigns makes, compiled for the wide lanes like the
// functions they call.
template void CPeakFilter::MakeRampDesigns<CPeakFilter::kShortBatch, 0>();
template void CPeakFilter::MakeRampDesigns<CPeakFilter::kShortBatch, 1>();
template void CPeakFilter::MakeRampDesigns<CPeakFilter::kRampAhead, 0>();
template void CPeakFilter::MakeRampDesigns<CPeakFilter::kRampAhead, 1>();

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
