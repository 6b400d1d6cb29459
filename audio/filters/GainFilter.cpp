#include "audio/filters/GainFilter.h"

#include "datamodel/objects/DescriptionCollections.h"
#include "datamodel/objects/ParamValueToText.h"
#include "math/FunctionsLibrary.h"

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

namespace {

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CCurveInfoCollection;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamInfoCollection;
using DataModel::Objects::kParamTypeReal;

// The two response curve descriptions every gain filter shares, built on the
// first construction of a gain filter and kept until the module is unloaded.
struct CGainCurveInfos
{
    CGainCurveInfos()
        : gain("Frequency Response (Gain)", "", FrequencyAxis(),
               CParamInfo(kParamTypeReal, Math::FunctionsLibrary::FromdB(-40.0), Math::FunctionsLibrary::FromdB(40.0),
                          Math::FunctionsLibrary::FromdB(0.0), "Gain", "dB", "")),
          phase("Frequency Response (Phase)", "", FrequencyAxis(),
                CParamInfo(kParamTypeReal, 0.0, 1.0, 0.0, "Phase", "", "")),
          list(2)
    {
        list.GetStorage()[0] = gain;
        list.GetStorage()[1] = phase;
    }

    static CParamInfo FrequencyAxis() { return CParamInfo(kParamTypeReal, 20.0, 22000.0, 20.0, "Frequency", "Hz", ""); }

    CCurveInfo gain;
    CCurveInfo phase;
    CCurveInfoCollection list;
};

const CCurveInfoCollection& GetGainCurveInfos()
{
    static const CGainCurveInfos infos;
    return infos.list;
}

// A factor whose bits have an exponent field of 0 (zero or subnormal, either
// sign) is written as +0, so no subnormal reaches the following stages.
inline float FlushToPositiveZero(float value) { return FrameLoopDetail::FlushToPositiveZero(value); }

} // namespace

CGain::CGain(const CSettings& settings)
    : CBaseCoreDSPFilter(),
      m_state(settings.channelsCount, settings.channelsCount, 0),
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
    inputs.GetStorage()[0] =
        CParamInfo(kParamTypeReal, settings.minGain, settings.maxGain, 0.0, "Gain", "dB", "",
                   new DataModel::Objects::CParamValueToText(settings.valueFormat.GetString(), false, "{value}"));
    SetInputParamInfos(inputs);
    SetOutputCurveInfos(GetGainCurveInfos());
    AttachCurves();
}

CGain::CGain(const CGain& other)
    : IFilter(),
      CBaseCoreDSPFilter(other),
      m_state(other.m_state),
      m_parameterSets(other.m_parameterSets),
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

void CGain::ReadParams(const Containers::IConstValueVector<double>& values, int set)
{
    if (set < 0 || set >= CParameterSets::kCount || values.GetCount() != 1)
        return;
    m_parameterSets[set] = static_cast<float>(Math::FunctionsLibrary::FromdB(values.GetValue(0)));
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

void CGain::DoProcess(const CProcessingBlock& block) { m_state.ProcessBlock(*this, *this, block); }

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
