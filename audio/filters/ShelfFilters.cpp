#include "audio/filters/ShelfFilters.h"

#include "audio/dsp/LaneWidth.h"
#include "audio/dsp/SineCosine.h"
#include "audio/dsp/SineCosineWideLanes.h"
#include "audio/dsp/WideLanesTarget.h"

#include "audio/dsp/PropertiesVariations.h"
#include "audio/filters/FilterDescriptions.h"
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

// The shelves' ramp designs four at a time from sin and cos of their
// angles: UpdateCoefficients' formula with its terms over a0 taken times
// one reciprocal, operation for operation. The high shelf's formula is the
// low shelf's with the sign of every (A - 1) cos w0 term and of the (A - 1)
// beside (A + 1) cos w0 turned (exact), and -2 A for 2 A. `count` is a
// multiple of 4; the designs go from `first` on.
void WideShelfDesigns(const double* sines, const double* cosines, const double* root, int count, bool highShelf,
                      CBiquadFilter::CRampDesigns& designs, int first)
{
    const CBiquadFilter::CRampDesigns::CFrom out = designs.From(first);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d two = _mm256_set1_pd(2.0);
    const __m256d slopeOne = _mm256_set1_pd(0.7071067811865476);
    const __m256d minusZero = _mm256_set1_pd(-0.0);
    const __m256d turn = highShelf ? minusZero : _mm256_setzero_pd();
    for (int j = 0; j < count; j += 4)
    {
        const __m256d s = _mm256_loadu_pd(&root[j]);
        const __m256d A = _mm256_mul_pd(s, s);
        const __m256d sine = _mm256_loadu_pd(&sines[j]);
        const __m256d c = _mm256_loadu_pd(&cosines[j]);
        const __m256d kt = _mm256_mul_pd(slopeOne, _mm256_mul_pd(_mm256_mul_pd(two, s), sine));
        const __m256d plus = _mm256_add_pd(A, one);
        const __m256d minus = _mm256_sub_pd(A, one);
        // (A - 1) cos w0 with the low shelf's sign, and (A + 1) cos w0.
        const __m256d p = _mm256_xor_pd(_mm256_mul_pd(minus, c), turn);
        const __m256d q = _mm256_mul_pd(plus, c);
        const __m256d r = _mm256_div_pd(one, _mm256_add_pd(_mm256_add_pd(plus, p), kt));
        const __m256d edge = _mm256_sub_pd(plus, p);
        _mm256_storeu_pd(&out.b0[j], _mm256_mul_pd(_mm256_mul_pd(A, _mm256_add_pd(edge, kt)), r));
        _mm256_storeu_pd(&out.b1[j],
                         _mm256_mul_pd(_mm256_mul_pd(_mm256_xor_pd(_mm256_mul_pd(two, A), turn),
                                                     _mm256_sub_pd(minus, _mm256_xor_pd(q, turn))),
                                       r));
        _mm256_storeu_pd(&out.b2[j], _mm256_mul_pd(_mm256_mul_pd(A, _mm256_sub_pd(edge, kt)), r));
        _mm256_storeu_pd(&out.a1[j],
                         _mm256_mul_pd(_mm256_mul_pd(two, _mm256_add_pd(q, _mm256_xor_pd(minus, turn))), r));
        _mm256_storeu_pd(&out.a2[j],
                         _mm256_mul_pd(_mm256_xor_pd(_mm256_sub_pd(_mm256_add_pd(plus, p), kt), minusZero), r));
    }
}

} // namespace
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
    if (lead > 0)
        CParameterSets::MoveFrames(value, step, m_parameterSets[2], m_rampOrders, 1);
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
