#include "audio/filters/ShelfFilters.h"

#include "audio/dsp/LaneWidth.h"
#include "audio/dsp/SineCosine.h"
#include "audio/dsp/SineCosineWideLanes.h"
#include "audio/dsp/WideLanesTarget.h"

#include "audio/dsp/PropertiesVariations.h"
#include "audio/filters/FilterDescriptions.h"
#include "audio/filters/RampRotationLanes.h"
#include "math/FunctionsLibrary.h"

#include <cmath>
#include <immintrin.h>
#include <iterator>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

namespace {

using DataModel::Objects::CParamInfoCollection;
using Math::FunctionsLibrary;

const double kTwoPi = 6.283185307179586;

// The parameter list of either shelf; each class keeps its own copy, built
// on its first construction.
const CRealParamRow kShelfParams[] = {
    {"Frequency", "Hz", 10.0, 22000.0, 500.0, kValueScaleFrequency, nullptr},
    {"Gain", "dB", -40.0, 40.0, 0.0, kValueScaleLinear, "%+.1f"},
};

const CParamInfoCollection& GetLowShelfParamInfos()
{
    static const CParamInfoTable infos(std::begin(kShelfParams), std::end(kShelfParams));
    return infos.list;
}

const CParamInfoCollection& GetHighShelfParamInfos()
{
    static const CParamInfoTable infos(std::begin(kShelfParams), std::end(kShelfParams));
    return infos.list;
}

} // namespace

// ---------------------------------------------------------------------------
// CShelfFilter

CShelfFilter::CShelfFilter(int channelsCount)
    : CBiquadFilter(channelsCount)
{
    // Defined sets before the first parameter update: the converted
    // defaults (no rate is known yet, so the frequency reads 0) and ramp
    // steps that leave them where they are.
    m_parameterSets[0] = CParams{0.0, 1.0};
    m_parameterSets[1] = CParams{0.0, 1.0};
    m_parameterSets[2] = CParams{0.0, 1.0};
}

CShelfFilter::CShelfFilter(const CShelfFilter& other)
    : IFilter(),
      CBiquadFilter(other),
      m_parameterSets(other.m_parameterSets),
      m_rampValues(other.m_rampValues),
      m_angleSineCosine(other.m_angleSineCosine)
{
}

CShelfFilter::~CShelfFilter() {}

void CShelfFilter::ReadParams(const Containers::IConstValueVector<double>& source, int set)
{
    const CParamsView values(source);
    if (set < 0 || set >= CParameterSets::kCount || values.GetCount() < kParamsCount)
        return;
    CParams& params = m_parameterSets[set];
    params.w0 = values.GetValue(kParamFrequency) * kTwoPi * m_sampleRateReciprocal;
    // 10^(Gain / 80); a ramp's factors and the values inside ramped blocks
    // through exp (within a unit or two in the last place of the power, at a
    // fraction of its cost), settled values through FromdB.
    const double gaindB = values.GetValue(kParamGain);
    params.s = set == 0 && !m_rampBlock ? FunctionsLibrary::FromdB(gaindB * 0.25)
                                        : FunctionsLibrary::FromdBByExp(gaindB * 0.25);
    ForgetRampDesigns(set);
}

TAVREL_BEGIN_WIDE_LANES
namespace {

// Four of the shelves' ramp designs from sin and cos of their angles and
// the square roots of their A: UpdateCoefficients' formula with its terms
// over a0 taken times one reciprocal, operation for operation, into designs
// j to j + 3 of `out`. The high shelf's formula is the low shelf's with the
// sign of every (A - 1) cos w0 term and of the (A - 1) beside (A + 1) cos w0
// turned (exact), and -2 A for 2 A: `turn` is -0 for the high shelf, +0 for
// the low one.
__attribute__((always_inline)) inline void ShelfDesignGroup(__m256d sine, __m256d c, __m256d s, __m256d turn,
                                                            const CBiquadFilter::CRampDesigns::CFrom& out, int j)
{
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d two = _mm256_set1_pd(2.0);
    const __m256d A = _mm256_mul_pd(s, s);
    const __m256d kt = _mm256_mul_pd(_mm256_set1_pd(0.7071067811865476), _mm256_mul_pd(_mm256_mul_pd(two, s), sine));
    const __m256d plus = _mm256_add_pd(A, one);
    const __m256d minus = _mm256_sub_pd(A, one);
    // (A - 1) cos w0 with the low shelf's sign, and (A + 1) cos w0.
    const __m256d p = _mm256_xor_pd(_mm256_mul_pd(minus, c), turn);
    const __m256d q = _mm256_mul_pd(plus, c);
    const __m256d r = _mm256_div_pd(one, _mm256_add_pd(_mm256_add_pd(plus, p), kt));
    const __m256d edge = _mm256_sub_pd(plus, p);
    _mm256_storeu_pd(&out.b0[j], _mm256_mul_pd(_mm256_mul_pd(A, _mm256_add_pd(edge, kt)), r));
    _mm256_storeu_pd(&out.b1[j], _mm256_mul_pd(_mm256_mul_pd(_mm256_xor_pd(_mm256_mul_pd(two, A), turn),
                                                             _mm256_sub_pd(minus, _mm256_xor_pd(q, turn))),
                                               r));
    _mm256_storeu_pd(&out.b2[j], _mm256_mul_pd(_mm256_mul_pd(A, _mm256_sub_pd(edge, kt)), r));
    _mm256_storeu_pd(&out.a1[j], _mm256_mul_pd(_mm256_mul_pd(two, _mm256_add_pd(q, _mm256_xor_pd(minus, turn))), r));
    _mm256_storeu_pd(&out.a2[j], _mm256_mul_pd(
                                     _mm256_xor_pd(_mm256_sub_pd(_mm256_add_pd(plus, p), kt), _mm256_set1_pd(-0.0)), r));
}

__attribute__((always_inline)) inline __m256d ShelfTurn(bool highShelf)
{
    return highShelf ? _mm256_set1_pd(-0.0) : _mm256_setzero_pd();
}

// The shelves' ramp designs four at a time from sin and cos of their
// angles. `count` is a multiple of 4; the designs go from `first` on.
void WideShelfDesigns(const double* sines, const double* cosines, const double* root, int count, bool highShelf,
                      CBiquadFilter::CRampDesigns& designs, int first)
{
    const CBiquadFilter::CRampDesigns::CFrom out = designs.From(first);
    const __m256d turn = ShelfTurn(highShelf);
    for (int j = 0; j < count; j += 4)
        ShelfDesignGroup(_mm256_loadu_pd(&sines[j]), _mm256_loadu_pd(&cosines[j]), _mm256_loadu_pd(&root[j]), turn,
                         out, j);
}

// A first-order ramp's kCount designs in one pass, group after group: the
// values of WideLinearRamp and WideGeometricRamp (into w0 and root, and the
// next group's first values after them), the sines and cosines of
// WideRampSinesCosines' rotation, the first group's turned from `before`
// where it is given (the angle before the ramp's first move), and the
// designs of WideShelfDesigns from `first` on. False where an angle falls
// outside the clamp's bounds (or is not a number): the values and designs
// are then to be made again with the clamp.
template <int kCount>
__attribute__((always_inline)) inline bool LinearShelfDesigns(const CShelfFilter::CParams& value,
                                                              const CShelfFilter::CParams& step, bool highShelf,
                                                              const CBiquadFilter::CSeriesAngle* before,
                                                              CRampStepRotations& rotations, double* w0, double* root,
                                                              CBiquadFilter::CRampDesigns& designs, int first)
{
    const CBiquadFilter::CRampDesigns::CFrom out = designs.From(first);
    const __m256d turn = ShelfTurn(highShelf);
    const double square = step.s * step.s;
    __m256d r = _mm256_mul_pd(_mm256_set1_pd(value.s), _mm256_set_pd(square * step.s, square, step.s, 1.0));
    const __m256d fourth = _mm256_set1_pd(square * square);

    CRampAngleLanes angles(value.w0, step.w0, before, rotations,
                           6.283185307179586 * CBiquadFilter::kMinNormalisedFrequency,
                           6.283185307179586 * CBiquadFilter::kMaxNormalisedFrequency);
    for (int j = 0; j < kCount; j += 4)
    {
        angles.Store(w0 + j);
        _mm256_storeu_pd(root + j, r);
        ShelfDesignGroup(angles.Sines(), angles.Cosines(), r, turn, out, j);
        r = _mm256_mul_pd(r, fourth);
        angles.Next();
    }
    // The next group's first values.
    w0[kCount] = angles.First();
    root[kCount] = _mm256_cvtsd_f64(r);
    return angles.InRange();
}

} // namespace

template <int kCount, int kLead>
void CShelfFilter::MakeRampDesigns(bool highShelf)
{
    constexpr int lead = kLead;
    // Set 0 of this sample and the next ones: a first-order ramp's in
    // closed form, a second-order one's as the frame loop's AdvanceRamp
    // calls will move it (the highest order first).
    // A batch that leads with the design in force starts from the sets as
    // the frame loop moves them after this frame.
    double* w0 = m_rampValues.w0 + lead;
    double* root = m_rampValues.s + lead;
    const bool linear = m_rampOrders <= 1;
    CParams value = m_parameterSets[0];
    CParams step = m_parameterSets[1];
    const CSeriesAngle* before = lead > 0 ? SeriesAngleBefore(value.w0) : nullptr;
    if (lead > 0)
        CParameterSets::MoveFrames(value, step, m_parameterSets[2], m_rampOrders, 1);
    if (linear &&
        LinearShelfDesigns<kCount>(value, step, highShelf, before, m_rampRotation, w0, root, m_rampDesigns, lead))
    {
        StartRampDesigns(kCount, lead);
        return;
    }
    const double angleStep = step.w0;
    if (linear)
    {
        WideLinearRamp<kCount>(value.w0, step.w0, w0);
        WideGeometricRamp<kCount>(value.s, step.s, root);
        // The next group's first value (for MoveOverRampRun), as the lanes
        // would make it.
        w0[kCount] = w0[kCount - 4] + 4.0 * step.w0;
        const double square = step.s * step.s;
        root[kCount] = root[kCount - 4] * (square * square);
    }
    else
    {
        const CParams& step2 = m_parameterSets[2];
        for (int j = 0; j < kCount; ++j)
        {
            if (j > 0)
            {
                step.w0 += step2.w0;
                step.s *= step2.s;
                value.w0 += step.w0;
                value.s *= step.s;
            }
            w0[j] = value.w0;
            root[j] = value.s;
        }
    }
    alignas(32) double sines[kCount];
    alignas(32) double cosines[kCount];
    WideRampSinesCosines<kCount>(w0, linear, angleStep, sines, cosines, m_rampRotation);
    WideShelfDesigns(sines, cosines, root, kCount, highShelf, m_rampDesigns, lead);
    StartRampDesigns(kCount, lead);
}

// The four batches RampDesigns makes, compiled for the wide lanes like the
// functions they call.
template void CShelfFilter::MakeRampDesigns<CShelfFilter::kShortBatch, 0>(bool);
template void CShelfFilter::MakeRampDesigns<CShelfFilter::kShortBatch, 1>(bool);
template void CShelfFilter::MakeRampDesigns<CShelfFilter::kRampAhead, 0>(bool);
template void CShelfFilter::MakeRampDesigns<CShelfFilter::kRampAhead, 1>(bool);

TAVREL_END_WIDE_LANES

bool CShelfFilter::RampDesigns(bool highShelf, int lead)
{
    if (!Lanes::WideLanes())
        return false;
    const bool longBatch = LongRampBatch();
    if (lead > 0)
    {
        if (longBatch)
            MakeRampDesigns<kRampAhead, 1>(highShelf);
        else
            MakeRampDesigns<kShortBatch, 1>(highShelf);
    }
    else if (longBatch)
        MakeRampDesigns<kRampAhead, 0>(highShelf);
    else
        MakeRampDesigns<kShortBatch, 0>(highShelf);
    return true;
}


// ---------------------------------------------------------------------------
// CLowShelfFilter

CLowShelfFilter::CLowShelfFilter(int channelsCount)
    : CShelfFilter(channelsCount)
{
    SetInputParamInfos(GetLowShelfParamInfos());
}

CLowShelfFilter::CLowShelfFilter(const CLowShelfFilter& other)
    : IFilter(),
      CShelfFilter(other)
{
}

CLowShelfFilter::~CLowShelfFilter() {}

IFilter* CLowShelfFilter::Clone() const { return new CLowShelfFilter(*this); }

const IConstFilterProductInfo& CLowShelfFilter::GetProductInfo() const
{
    static const CFilterProductInfo info("Orvane Audio", "Low Shelf Filter", "1.0",
                                         "Copyright (c) Orvane Audio. All rights reserved.", "",
                                         kFilterCategoryUnclassified, "");
    return info;
}

void CLowShelfFilter::UpdateParams(const Containers::IConstValueVector<double>& values)
{
    if (GetSampleRate() == 0.0)
        return;
    ReadParams(values, 0);
    UpdateCoefficients(true, m_rampBlock);
}

void CLowShelfFilter::DoProcess(const CProcessingBlock& block)
{
    MemoriesInUse();
    m_rampBlock = block.propertiesVariations != nullptr;
    StartBlock(block.samplesCount);
    m_state.ProcessBlock(*this, *this, block);
    m_rampBlock = false;
    EndBlock();
}

// ---------------------------------------------------------------------------
// CHighShelfFilter

CHighShelfFilter::CHighShelfFilter(int channelsCount)
    : CShelfFilter(channelsCount)
{
    SetInputParamInfos(GetHighShelfParamInfos());
}

CHighShelfFilter::CHighShelfFilter(const CHighShelfFilter& other)
    : IFilter(),
      CShelfFilter(other)
{
}

CHighShelfFilter::~CHighShelfFilter() {}

IFilter* CHighShelfFilter::Clone() const { return new CHighShelfFilter(*this); }

const IConstFilterProductInfo& CHighShelfFilter::GetProductInfo() const
{
    static const CFilterProductInfo info("Orvane Audio", "High Shelf Filter", "1.0",
                                         "Copyright (c) Orvane Audio. All rights reserved.", "",
                                         kFilterCategoryUnclassified, "");
    return info;
}

void CHighShelfFilter::UpdateParams(const Containers::IConstValueVector<double>& values)
{
    if (GetSampleRate() == 0.0)
        return;
    ReadParams(values, 0);
    UpdateCoefficients(true, m_rampBlock);
}

void CHighShelfFilter::DoProcess(const CProcessingBlock& block)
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
