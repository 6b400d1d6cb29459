#include "audio/filters/ShelfFilters.h"

#include "audio/dsp/SineCosine.h"

#include "audio/dsp/PropertiesVariations.h"
#include "audio/dsp/SineCosineLanes.h"
#include "audio/filters/FilterDescriptions.h"
#include "math/FunctionsLibrary.h"

#include <cmath>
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
      m_angleSineCosine(other.m_angleSineCosine)
{
}

CShelfFilter::~CShelfFilter() {}

void CShelfFilter::ReadParams(const Containers::IConstValueVector<double>& values, int set)
{
    if (set < 0 || set >= CParameterSets::kCount || values.GetCount() < kParamsCount)
        return;
    CParams& params = m_parameterSets[set];
    params.w0 = values.GetValue(kParamFrequency) * kTwoPi * m_sampleRateReciprocal;
    params.s = FunctionsLibrary::FromdB(values.GetValue(kParamGain) * 0.25);
    if (set > 0)
        m_rampDesigns.SetOrders(set);
}

void CShelfFilter::RampDesigns(bool high)
{
    CParams values[CBiquadRampDesigns::kAhead];
    m_rampDesigns.Values(m_parameterSets, values, &CShelfFilter::Advance);
    CBiquadRampDesigns::CDesigns& d = m_rampDesigns.Designs();
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d two = _mm_set1_pd(2.0);
    const __m128d negative = _mm_set1_pd(-0.0);
    // sigma = 1 for the low shelf, -1 for the high shelf (the sign of the
    // (A - 1) cos w0 terms), applied as a sign flip.
    const __m128d sigma = high ? negative : _mm_setzero_pd();
    for (int j = 0; j < CBiquadRampDesigns::kAhead; j += 2)
    {
        const __m128d w0 = _mm_set_pd(ClampAngularFrequency(values[j + 1].w0), ClampAngularFrequency(values[j].w0));
        const __m128d root = _mm_set_pd(values[j + 1].s, values[j].s);
        __m128d sine;
        __m128d c;
        SineCosineLanes(w0, sine, c);
        const __m128d A = _mm_mul_pd(root, root);
        const __m128d kt = _mm_mul_pd(_mm_set1_pd(0.7071067811865476), _mm_mul_pd(_mm_mul_pd(two, root), sine));
        const __m128d plus = _mm_add_pd(A, one);
        const __m128d minus = _mm_sub_pd(A, one);
        const __m128d minusC = _mm_xor_pd(_mm_mul_pd(minus, c), sigma);
        const __m128d plusC = _mm_mul_pd(plus, c);
        const __m128d r = _mm_div_pd(one, _mm_add_pd(_mm_add_pd(plus, minusC), kt));
        const __m128d opposite = _mm_sub_pd(plus, minusC);
        _mm_store_pd(&d.b0[j], _mm_mul_pd(_mm_mul_pd(A, _mm_add_pd(opposite, kt)), r));
        _mm_store_pd(&d.b1[j],
                     _mm_mul_pd(_mm_xor_pd(_mm_mul_pd(_mm_mul_pd(two, A), _mm_sub_pd(minus, _mm_xor_pd(plusC, sigma))), sigma), r));
        _mm_store_pd(&d.b2[j], _mm_mul_pd(_mm_mul_pd(A, _mm_sub_pd(opposite, kt)), r));
        _mm_store_pd(&d.a1[j], _mm_mul_pd(_mm_mul_pd(two, _mm_add_pd(plusC, _mm_xor_pd(minus, sigma))), r));
        _mm_store_pd(&d.a2[j], _mm_mul_pd(_mm_xor_pd(_mm_sub_pd(_mm_add_pd(plus, minusC), kt), negative), r));
    }
    RampDesignsMade();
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
    UpdateCoefficients(true);
}

void CLowShelfFilter::DoProcess(const CProcessingBlock& block)
{
    MemoriesInUse();
    m_state.ProcessBlock(*this, m_section, block);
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
    UpdateCoefficients(true);
}

void CHighShelfFilter::DoProcess(const CProcessingBlock& block)
{
    MemoriesInUse();
    m_state.ProcessBlock(*this, m_section, block);
}

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
