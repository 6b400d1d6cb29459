#include "audio/filters/ShelfFilters.h"

#include "audio/dsp/SineCosine.h"

#include "audio/dsp/PropertiesVariations.h"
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
