#include "audio/filters/ButterworthFilters.h"

#include "audio/filters/FilterDescriptions.h"
#include "datamodel/objects/EnumerationTexts.h"
#include "foundation/core/CharString.h"
#include "math/BinaryFunctions.h"
#include "math/FunctionsLibrary.h"
#include "math/UnaryFunctions.h"

#include <cstdio>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

namespace {

using DataModel::Objects::CCurveInfoCollection;
using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamInfoCollection;
using DataModel::Objects::kParamTypeInteger;
using Math::FunctionsLibrary;

const double kTwoPi = 6.283185307179586;
const char* const kCopyright = "Copyright (c) Orvane Audio. All rights reserved.";

// The two response curve descriptions every Butterworth filter publishes,
// built on the first construction of any of them.
const CCurveInfoCollection& GetButterworthCurveInfos()
{
    static const CResponseCurveTable infos({GainResponseRow(), GaindBResponseRow()});
    return infos.list;
}

// "0;6;12;...;6 maxOrder"; empty for a negative maximum.
Core::CCharString SlopeList(int maxOrder)
{
    Core::CCharString list;
    for (int k = 0; k <= maxOrder; ++k)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", 6 * k);
        if (k > 0)
            list.Append(";");
        list.Append(text);
    }
    return list;
}

int NonNegative(int value) { return value > 0 ? value : 0; }

// Room for `sectionsCount` biquads in a published response, its size (which
// tells the next update what changed) kept.
void ReserveResponse(Functions::CFilterCascadeGainResponse& response, int sectionsCount)
{
    Functions::CFilterCascadeGainResponse::CBiquadsVector& biquads = response.GetBiquads();
    const int size = biquads.GetSize();
    if (biquads.GetCapacity() >= sectionsCount)
        return;
    biquads.SetSize(sectionsCount, false);
    biquads.SetSize(size, false);
}

} // namespace

// ---------------------------------------------------------------------------
// CButterworthFilter

CButterworthFilter::CButterworthFilter(const CSettings& settings, CCascade::EResponse responseKind)
    : CBaseCoreDSPFilter(),
      m_responseKind(responseKind),
      m_state(settings.channelsCount, settings.channelsCount, 0),
      m_processInfo(settings.channelsCount, settings.channelsCount, nullptr, nullptr),
      m_cascade(settings.channelsCount, settings.maxOrder),
      m_angularFactor(0.0),
      m_maxOrder(settings.maxOrder),
      m_gainFloor(FunctionsLibrary::FromdB(kGainFloordB)),
      m_flooredGain(Math::TFunction<&FunctionsLibrary::Identity>::GetInstance(), &m_gainFloor,
                    Math::TBinaryFunction<&FunctionsLibrary::Max>::GetInstance(), 0),
      m_gaindBResponse(3, 0),
      m_curvesChanged(false),
      m_outputCurvesDirty(kCurvesCount),
      m_rampGains(NonNegative(settings.maxOrder) / 2 > 0 ? NonNegative(settings.maxOrder) / 2 : 1, true)
{
    CParamInfoCollection inputs(kParamsCount);
    inputs.GetStorage()[kParamFrequency] =
        MakeParamInfo({"Frequency", "Hz", 20.0, 22000.0, 20.0, kValueScaleFrequency, nullptr});
    const Core::CCharString slopes = SlopeList(settings.maxOrder);
    inputs.GetStorage()[kParamSlope] = CParamInfo(kParamTypeInteger, 0.0, static_cast<double>(settings.maxOrder), 0.0,
                                                  "Slope", "dB/oct", "", new CEnumToText(slopes.GetString(), 0));
    SetInputParamInfos(inputs);
    SetOutputCurveInfos(GetButterworthCurveInfos());
    LinkOutputCurves();
}

CButterworthFilter::CButterworthFilter(const CButterworthFilter& other)
    : IFilter(),
      CBaseCoreDSPFilter(other),
      m_responseKind(other.m_responseKind),
      m_state(other.m_state),
      m_processInfo(other.m_processInfo),
      m_cascade(other.m_cascade),
      m_angularFactor(other.m_angularFactor),
      // Copied too: a ramp that continues in the copy advances set 0 from
      // where the source stood (the block's start values only reach the
      // filter when they changed), not from the values of a new filter.
      m_parameterSets(other.m_parameterSets),
      m_maxOrder(other.m_maxOrder),
      m_response(other.m_response),
      m_gainFloor(other.m_gainFloor),
      m_flooredGain(Math::TFunction<&FunctionsLibrary::Identity>::GetInstance(), &m_gainFloor,
                    Math::TBinaryFunction<&FunctionsLibrary::Max>::GetInstance(), 0),
      m_gaindBResponse(3, 0),
      m_curvesChanged(false),
      m_outputCurvesDirty(kCurvesCount),
      m_rampGains(other.m_rampGains),
      m_rampSine(other.m_rampSine),
      m_rampCosine(other.m_rampCosine),
      m_rampForm(other.m_rampForm)
{
    for (int i = 0; i < 2; ++i)
    {
        m_rampInput[i] = other.m_rampInput[i];
        m_rampFeedback[i] = other.m_rampFeedback[i];
        m_rampMiddle[i] = other.m_rampMiddle[i];
    }
    // A copy holds only the sections the source published: the room of the
    // cascade's maximum structure again, as Init gives it.
    ReserveResponse(m_response, m_cascade.GetSections().GetCapacity());
    LinkOutputCurves();
}

CButterworthFilter::~CButterworthFilter() {}

void CButterworthFilter::LinkOutputCurves()
{
    m_outputCurves.SetPointer(kCurveGain, &m_response);
    m_outputCurves.SetPointer(kCurveGaindB, &m_gaindBResponse);
    m_gaindBResponse.SetFunction(0, &m_response);
    m_gaindBResponse.SetFunction(1, &m_flooredGain);
    m_gaindBResponse.SetFunction(2, Math::TFunction<&FunctionsLibrary::TodB>::GetInstance());
    for (int i = 0; i < kCurvesCount; ++i)
        m_outputCurvesDirty.GetItem(i).SetDirty();
}

void CButterworthFilter::ReadParams(const Containers::IConstValueVector<double>& values, int set)
{
    if (set < 0 || set >= CParameterSets::kCount || values.GetCount() < kParamsCount)
        return;
    CParams& params = m_parameterSets[set];
    params.w = values.GetValue(kParamFrequency) * m_angularFactor;
    params.order = values.GetValue(kParamSlope);
}

void CButterworthFilter::AdvanceRamp(int set)
{
    if (set < 0 || set + 1 >= CParameterSets::kCount)
        return;
    CParams& params = m_parameterSets[set];
    const CParams& step = m_parameterSets[set + 1];
    params.w += step.w;
    params.order += step.order;
}

void CButterworthFilter::Design(CCascade::EResponse response, bool exactPoles)
{
    const CParams& params = m_parameterSets[0];
    // Values outside the slope range (an owner that does not clamp, the
    // rounding of a ramp's last step) are held inside it, so the design
    // never outgrows the arrays sized at Init.
    double order = params.order;
    if (!(order > 0.0))
        order = 0.0;
    const double maxOrder = static_cast<double>(NonNegative(m_maxOrder));
    if (order > maxOrder)
        order = maxOrder;
    m_cascade.Design(response, params.w, order, exactPoles);
    m_rampForm = false;
    m_curvesChanged = true;
}

void CButterworthFilter::RampDesign(CCascade::EResponse response)
{
    const CParams& params = m_parameterSets[0];
    double order = params.order;
    if (!(order > 0.0))
        order = 0.0;
    const double maxOrder = static_cast<double>(NonNegative(m_maxOrder));
    if (order > maxOrder)
        order = maxOrder;

    // The structure and the weights, as the cascade's Design sets them.
    int n = static_cast<int>(order);
    if (static_cast<double>(n) < order)
        ++n;
    const int sectionsCount = n / 2;
    m_cascade.GetSections().SetSize(sectionsCount);
    const bool odd = (n % 2) != 0;
    const double d = static_cast<double>(n) - order;
    m_cascade.SetOdd(odd);
    m_cascade.SetSectionWeight(odd ? 0.0 : 1.0 - d);
    m_cascade.SetStageWeight(odd ? 1.0 - d : d);
    m_cascade.SetPoleStep(order > 0.0 ? 3.141592653589793 / order : 0.0);
    m_cascade.FollowOrder(n);

    double s;
    double c;
    m_cascade.AngleSineCosine(CCascade::HoldAngularFrequency(params.w), false, s, c);
    m_cascade.PoleSines(sectionsCount, false);

    // g = 1 / (1 + alpha) of two sections at a time.
    CRampGain* gains = m_rampGains.GetData();
    const __m128d sine = _mm_set1_pd(s);
    const __m128d one = _mm_set1_pd(1.0);
    int k = 0;
    for (; k + 1 < sectionsCount; k += 2)
    {
        const __m128d poles = _mm_set_pd(m_cascade.GetPoleSine(k + 1), m_cascade.GetPoleSine(k));
        const __m128d g = _mm_div_pd(one, _mm_add_pd(one, _mm_mul_pd(sine, poles)));
        _mm_store_pd(gains[k].g, _mm_unpacklo_pd(g, g));
        _mm_store_pd(gains[k + 1].g, _mm_unpackhi_pd(g, g));
    }
    if (k < sectionsCount)
        gains[k].g[0] = gains[k].g[1] = 1.0 / (1.0 + s * m_cascade.GetPoleSine(k));

    const bool highPass = response == CCascade::kHighPass;
    m_rampInput[0] = m_rampInput[1] = 0.5 * (highPass ? 1.0 + c : 1.0 - c);
    m_rampFeedback[0] = m_rampFeedback[1] = 2.0 * c;
    m_rampMiddle[0] = m_rampMiddle[1] = highPass ? -2.0 : 2.0;
    if (m_cascade.GetStageWeight() != 0.0)
    {
        const double l = 1.0 / (1.0 + c + s);
        if (highPass)
            m_cascade.GetFirstOrderCoefficients().Set((1.0 + c) * l, -(1.0 + c) * l, (1.0 + c - s) * l);
        else
            m_cascade.GetFirstOrderCoefficients().Set(s * l, s * l, (1.0 + c - s) * l);
    }
    m_rampSine = s;
    m_rampCosine = c;
    m_rampForm = true;
    m_curvesChanged = true;
}

void CButterworthFilter::EndRamp()
{
    if (!m_rampForm)
        return;
    m_rampForm = false;
    // The coefficients of the cascade's own design for the last ramp
    // design's values (F and 2 cos w are the high-pass's or the
    // low-pass's, as m_rampMiddle tells).
    const bool highPass = m_rampMiddle[0] < 0.0;
    const double s = m_rampSine;
    const double c = m_rampCosine;
    Core::Array<CCascade::CSectionCoefficients>& sections = m_cascade.GetSections();
    const int count = sections.GetSize();
    for (int k = 0; k < count; ++k)
    {
        const double alpha = s * m_cascade.GetPoleSine(k);
        const double g = m_rampGains[k].g[0];
        const double c1 = highPass ? -(1.0 + c) * g : (1.0 - c) * g;
        const double c0 = (highPass ? -0.5 : 0.5) * c1;
        sections[k].Set(c0, c1, c0, 2.0 * c * g, (alpha - 1.0) * g);
    }
}

bool CButterworthFilter::UpdateResponse(Functions::CFilterCascadeGainResponse& response, const CCascade& cascade)
{
    const Core::Array<CCascade::CSectionCoefficients>& sections = cascade.GetSections();
    const int sectionsCount = sections.GetSize();
    Functions::CFilterCascadeGainResponse::CBiquadsVector& biquads = response.GetBiquads();

    bool changed = sectionsCount != biquads.GetSize();
    // Room for the largest structure first, so later orders reuse it.
    biquads.SetSize(sections.GetCapacity(), false);
    biquads.SetSize(sectionsCount, false);

    const double invSampleRate = response.GetInvSampleRate();
    for (int k = 0; k < sectionsCount; ++k)
    {
        Functions::CBiquadGain& biquad = biquads[k];
        if (biquad.invSampleRate != invSampleRate)
        {
            biquad.invSampleRate = invSampleRate;
            changed = true;
        }
        const CCascade::CSectionCoefficients& c = sections[k];
        if (c.c0 != biquad.inputCoeff0 || c.c1 != biquad.inputCoeff1 || c.c2 != biquad.inputCoeff2 ||
            c.c3 != biquad.outputCoeff1 || c.c4 != biquad.outputCoeff2)
        {
            biquad.inputCoeff0 = c.c0;
            biquad.inputCoeff1 = c.c1;
            biquad.inputCoeff2 = c.c2;
            biquad.outputCoeff1 = c.c3;
            biquad.outputCoeff2 = c.c4;
            changed = true;
        }
    }

    if (response.IsOddStageUsed() != cascade.IsOdd())
    {
        response.SetUseOddStage(cascade.IsOdd());
        changed = true;
    }
    if (cascade.IsOdd())
    {
        const CCascade::CFirstOrderCoefficients& d = cascade.GetFirstOrderCoefficients();
        Functions::CMonoQuadGain& stage = response.GetOddStage();
        if (d.d0 != stage.inputCoeff0 || d.d1 != stage.inputCoeff1 || d.d2 != stage.outputCoeff1)
        {
            stage.inputCoeff0 = d.d0;
            stage.inputCoeff1 = d.d1;
            stage.outputCoeff1 = d.d2;
            changed = true;
        }
    }
    return changed;
}

void CButterworthFilter::UpdateOutputData()
{
    if (!m_curvesChanged)
        return;
    m_curvesChanged = false;
    m_response.SetSampleRate(GetSampleRate());
    if (UpdateResponse(m_response, m_cascade))
    {
        m_outputCurvesDirty.GetItem(kCurveGain).SetDirty();
        m_outputCurvesDirty.GetItem(kCurveGaindB).SetDirty();
    }
}

void CButterworthFilter::SkipSilence(int samplesCount)
{
    if (samplesCount > 0 && !m_skippedClear)
    {
        m_cascade.ClearStates();
        m_skippedClear = true;
    }
}

void CButterworthFilter::OnInit(const CAudioInitSettings&)
{
    const double sampleRate = GetSampleRate();
    if (sampleRate != 0.0)
        m_angularFactor = kTwoPi / sampleRate;
    const int inputs = GetInputsCount();
    const int outputs = GetOutputsCount();
    m_state.SetChannelsCount(inputs, outputs);
    m_cascade.SetChannelsCount(inputs < outputs ? inputs : outputs);

    // Every array at the size of the maximum order: later designs only move
    // sizes within these capacities.
    m_cascade.SetOrder(NonNegative(m_maxOrder));
    const int channelOrder = 2 * m_cascade.GetSections().GetCapacity() + (m_cascade.IsOdd() ? 1 : 0);
    m_cascade.SetChannelsOrder(channelOrder);
    // The published response gets room for every section of the maximum
    // order here, so that no output update (on the audio thread) grows its
    // biquad list; its size, which tells the update what changed, stays.
    ReserveResponse(m_response, m_cascade.GetSections().GetCapacity());

    // The working structure follows the current values again, so a filter
    // initialised without values runs what its parameter set says (slope 0
    // passes the signal) instead of the maximum number of sections with
    // coefficients that were never designed. Values applied after Init
    // redesign it as usual.
    Design(m_responseKind);
}

void CButterworthFilter::OnReset() { m_cascade.ClearStates(); }

// ---------------------------------------------------------------------------
// CButterworthHighPassFilter

CButterworthHighPassFilter::CButterworthHighPassFilter(const CSettings& settings)
    : CButterworthFilter(settings, CCascade::kHighPass)
{
}

CButterworthHighPassFilter::CButterworthHighPassFilter(const CButterworthHighPassFilter& other)
    : IFilter(),
      CButterworthFilter(other)
{
}

CButterworthHighPassFilter::~CButterworthHighPassFilter() {}

IFilter* CButterworthHighPassFilter::Clone() const { return new CButterworthHighPassFilter(*this); }

const IConstFilterProductInfo& CButterworthHighPassFilter::GetProductInfo() const
{
    static const CFilterProductInfo info("Orvane Audio", "Butterworth HP Filter", "1.1", kCopyright, "",
                                         kFilterCategoryUnclassified, "");
    return info;
}

void CButterworthHighPassFilter::UpdateCoefficients() { RampDesign(CCascade::kHighPass); }

void CButterworthHighPassFilter::UpdateParams(const Containers::IConstValueVector<double>& values)
{
    if (GetSampleRate() == 0.0)
        return;
    ReadParams(values, 0);
    Design(CCascade::kHighPass, true);
}

void CButterworthHighPassFilter::DoProcess(const CProcessingBlock& block)
{
    MemoriesInUse();
    m_state.ProcessBlock(*this, *this, block);
    EndRamp();
}

// ---------------------------------------------------------------------------
// CButterworthLowPassFilter

CButterworthLowPassFilter::CButterworthLowPassFilter(const CSettings& settings)
    : CButterworthFilter(settings, CCascade::kLowPass)
{
    m_inputParamInfos.GetStorage()[kParamFrequency].SetDefault(22000.0);
}

CButterworthLowPassFilter::CButterworthLowPassFilter(const CButterworthLowPassFilter& other)
    : IFilter(),
      CButterworthFilter(other)
{
}

CButterworthLowPassFilter::~CButterworthLowPassFilter() {}

IFilter* CButterworthLowPassFilter::Clone() const { return new CButterworthLowPassFilter(*this); }

const IConstFilterProductInfo& CButterworthLowPassFilter::GetProductInfo() const
{
    static const CFilterProductInfo info("Orvane Audio", "Butterworth LP Filter", "1.1", kCopyright, "",
                                         kFilterCategoryUnclassified, "");
    return info;
}

void CButterworthLowPassFilter::UpdateCoefficients() { RampDesign(CCascade::kLowPass); }

void CButterworthLowPassFilter::UpdateParams(const Containers::IConstValueVector<double>& values)
{
    if (GetSampleRate() == 0.0)
        return;
    ReadParams(values, 0);
    Design(CCascade::kLowPass, true);
}

void CButterworthLowPassFilter::DoProcess(const CProcessingBlock& block)
{
    MemoriesInUse();
    m_state.ProcessBlock(*this, *this, block);
    EndRamp();
}

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
