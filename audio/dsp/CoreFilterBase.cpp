#include "audio/dsp/CoreFilterBase.h"

#include "audio/dsp/AudioStreamFunctions.h"
#include "audio/dsp/PropertiesVariations.h"
#include "datamodel/objects/DynamicPropertyValue.h"
#include "math/Constants.h"

#include <limits>

namespace Tavrel {
namespace Audio {
namespace DSP {

namespace {

// An output value vector of no values. GetValue is never reached through a
// count of 0; it answers a harmless placeholder all the same.
template <class Value, class Placeholder>
class TEmptyValueVector : public Containers::IConstValueVector<Value>
{
public:
    int GetCount() const override { return 0; }
    Value GetValue(int) const override { return m_placeholder; }

private:
    Placeholder m_placeholder{};
};

typedef TEmptyValueVector<const char*, const char*> CEmptyStrings;
typedef TEmptyValueVector<const Math::IFunction&, Math::CConstantFunction> CEmptyCurves;
typedef TEmptyValueVector<const Math::IBinaryFunction&, Math::CConstantBinaryFunction> CEmptySurfaces;
typedef TEmptyValueVector<const DataModel::Objects::IDynamicPropertyValue&,
                          DataModel::Objects::CEmptyDynamicPropertyValue>
    CEmptyCustomProperties;

// Shared by every filter without outputs of a kind. The list is empty, so
// nothing can be written through the writable reference.
CDirtyFlags& GetEmptyDirtyFlags()
{
    static CDirtyFlags flags;
    return flags;
}

// Each list takes the count of the source and each description is assigned
// from the source's description of the same index.
template <class Collection, class Source>
void AssignInfos(Collection& target, const Source& source)
{
    const int count = source.GetCount();
    target.GetStorage().SetSize(count, true);
    for (int i = 0; i < count; ++i)
        target.GetStorage()[i] = source.GetItem(i);
}

template <class Collection>
void AssignCollection(Collection& target, const Collection& source)
{
    if (&target == &source)
        return;
    const int count = source.GetCount();
    target.GetStorage().SetSize(count, true);
    for (int i = 0; i < count; ++i)
        target.GetStorage()[i] = source.GetStorage()[i];
}

} // namespace

CBaseCoreDSPFilter::CBaseCoreDSPFilter()
    : m_sampleRate(0.0),
      m_tailSize(0),
      m_latency(0),
      m_bypassed(false),
      m_inputsCount(0),
      m_outputsCount(0),
      m_ioConfigurationIndex(-1),
      m_silentSamplesCount(0),
      m_silenceSkipSettled(false),
      m_silenceSkipIdle(false)
{
}

CBaseCoreDSPFilter::CBaseCoreDSPFilter(const CBaseCoreDSPFilter& other)
    : IFilter(),
      m_sampleRate(other.m_sampleRate),
      m_tailSize(other.m_tailSize),
      m_latency(other.m_latency),
      m_bypassed(other.m_bypassed),
      m_inputsCount(other.m_inputsCount),
      m_outputsCount(other.m_outputsCount),
      m_ioConfigurationIndex(other.m_ioConfigurationIndex),
      m_silentSamplesCount(other.m_silentSamplesCount),
      m_silenceSkipSettled(false),
      m_silenceSkipIdle(false),
      m_inputParamInfos(other.m_inputParamInfos),
      m_inputStringInfos(other.m_inputStringInfos),
      m_inputCurveInfos(other.m_inputCurveInfos),
      m_inputSurfaceInfos(other.m_inputSurfaceInfos),
      m_inputCustomPropertyInfos(other.m_inputCustomPropertyInfos),
      m_outputParamInfos(other.m_outputParamInfos),
      m_privateOutputParamInfos(other.m_privateOutputParamInfos),
      m_outputStringInfos(other.m_outputStringInfos),
      m_outputCurveInfos(other.m_outputCurveInfos),
      m_outputSurfaceInfos(other.m_outputSurfaceInfos),
      m_outputCustomPropertyInfos(other.m_outputCustomPropertyInfos)
{
}

CBaseCoreDSPFilter& CBaseCoreDSPFilter::operator=(const CBaseCoreDSPFilter& other)
{
    if (this == &other)
        return *this;
    m_sampleRate = other.m_sampleRate;
    m_tailSize = other.m_tailSize;
    m_latency = other.m_latency;
    m_bypassed = other.m_bypassed;
    m_inputsCount = other.m_inputsCount;
    m_outputsCount = other.m_outputsCount;
    AssignCollection(m_inputParamInfos, other.m_inputParamInfos);
    AssignCollection(m_inputStringInfos, other.m_inputStringInfos);
    AssignCollection(m_inputCurveInfos, other.m_inputCurveInfos);
    AssignCollection(m_inputSurfaceInfos, other.m_inputSurfaceInfos);
    AssignCollection(m_inputCustomPropertyInfos, other.m_inputCustomPropertyInfos);
    AssignCollection(m_outputParamInfos, other.m_outputParamInfos);
    AssignCollection(m_privateOutputParamInfos, other.m_privateOutputParamInfos);
    AssignCollection(m_outputStringInfos, other.m_outputStringInfos);
    AssignCollection(m_outputCurveInfos, other.m_outputCurveInfos);
    AssignCollection(m_outputSurfaceInfos, other.m_outputSurfaceInfos);
    AssignCollection(m_outputCustomPropertyInfos, other.m_outputCustomPropertyInfos);
    m_silentSamplesCount = other.m_silentSamplesCount;
    m_silenceSkipSettled = false;
    m_ioConfigurationIndex = other.m_ioConfigurationIndex;
    return *this;
}

// The collections are members, released in reverse order of declaration.
CBaseCoreDSPFilter::~CBaseCoreDSPFilter() {}

// ---------------------------------------------------------------------------
// Life cycle

void CBaseCoreDSPFilter::Init(double sampleRate, const CAudioInitSettings& settings)
{
    m_silenceSkipSettled = false;
    m_ioConfigurationIndex = settings.ioConfigurationIndex;
    m_inputsCount = settings.inputsCount;
    m_outputsCount = settings.outputsCount;

    // The configuration now reflects the new index.
    const IIOConfiguration& configuration = GetIOConfiguration();
    const int configurationInputs = configuration.GetInputs().GetCount();
    const int configurationOutputs = configuration.GetOutputs().GetCount();
    if (m_inputsCount < 0 || m_inputsCount > configurationInputs)
        m_inputsCount = configurationInputs;
    if (m_outputsCount < 0 || m_outputsCount > configurationOutputs)
        m_outputsCount = configurationOutputs;

    m_sampleRate = sampleRate;
    OnInit(settings);

    if (settings.applyDefaults)
    {
        CFilterProperties defaults;
        defaults.Init(*this);
        SetProperties(defaults);
    }

    m_silentSamplesCount = 0;
    OnReset();
}

void CBaseCoreDSPFilter::SetProperties(const IConstFilterProperties& properties)
{
    m_silenceSkipSettled = false;
    // Every member of a chain is handed a plain set twice a block: its flags
    // are scanned and its values passed in place.
    if (const CFilterProperties* plain = AsPlainProperties(properties))
    {
        const CDirtyFlags& flags = plain->GetFlags(kParamValues);
        if (AnyPlainFlagSet(flags.GetStorage().GetData(), flags.GetStorage().GetSize()))
            UpdateParams(plain->GetParams());
        return;
    }
    if (HasChanges(properties, kParamValues))
        UpdateParams(properties.GetParamValues());
}

const IIOConfiguration& CBaseCoreDSPFilter::GetIOConfiguration() const
{
    return GetProcessInfo().GetIOConfiguration(m_ioConfigurationIndex);
}

// ---------------------------------------------------------------------------
// Processing

void CBaseCoreDSPFilter::Process(const CProcessingBlock& block)
{
    m_silentSamplesCount = 0;
    m_silenceSkipSettled = false;
    if (block.inputs != nullptr && block.outputs != nullptr)
        AnalyzeInput(*block.inputs, *block.outputs, block.samplesCount, block.propertiesVariations);
    DoProcess(block);
}

bool CBaseCoreDSPFilter::ProcessSilentInput(const CProcessingBlock& block)
{
    m_silenceSkipSettled = false;
    if (block.outputs == nullptr)
        return false;

    // The count saturates instead of wrapping: an endless run of silence
    // must not turn into a count below the tail. A block that claims a
    // negative length adds nothing.
    const std::int64_t added = block.samplesCount > 0 ? block.samplesCount : 0;
    const bool saturates = m_silentSamplesCount > std::numeric_limits<std::int64_t>::max() - added;

    if (!SkipsSilentInput())
    {
        if (!saturates)
            m_silentSamplesCount += added;
        CEmptyStreams silence(GetIOConfiguration().GetInputs().GetCount(), block.samplesCount);
        AnalyzeInput(silence, *block.outputs, block.samplesCount, block.propertiesVariations);
        CProcessingBlock silentBlock = block;
        silentBlock.inputs = &silence;
        DoProcess(silentBlock);
        return true;
    }

    // The tail has passed: skip the block, but leave the filter on the
    // block's final values so that processing resumes from the right
    // settings.
    if (block.propertiesVariations != nullptr)
        SetProperties(block.propertiesVariations->GetStartProperties());
    SkipSilence(block.samplesCount);
    // The zeros are written, not only flagged: a host buffer re-pointed under
    // an output keeps the flag of the memory it showed before.
    ZeroStreams(*block.outputs);
    if (!saturates)
        m_silentSamplesCount += added;
    if (block.propertiesVariations != nullptr)
        SetProperties(block.propertiesVariations->GetEndProperties());
    return false;
}

bool CBaseCoreDSPFilter::SkipDiscardedSilence(int samplesCount)
{
    // ProcessSilentInput's decision and its skip, without variations and
    // without the outputs.
    if (!SkipsSilentInput())
        return false;
    const std::int64_t added = samplesCount > 0 ? samplesCount : 0;
    // A run of settled skips begins: what the hook says of further silence
    // is heard from this call on.
    m_silenceSkipIdle = false;
    SkipSilence(samplesCount);
    if (m_silentSamplesCount <= std::numeric_limits<std::int64_t>::max() - added)
        m_silentSamplesCount += added;
    m_silenceSkipSettled = true;
    return true;
}

// ---------------------------------------------------------------------------
// Shared empty outputs

const Containers::IConstValueVector<double>& CBaseCoreDSPFilter::GetOutputParamValues() const
{
    return GetEmptyParamsValues();
}

const Containers::IConstValueVector<double>& CBaseCoreDSPFilter::GetPrivateOutputParamValues() const
{
    return GetEmptyParamsValues();
}

const Containers::IConstValueVector<const char*>& CBaseCoreDSPFilter::GetOutputStrings() const
{
    static const CEmptyStrings strings;
    return strings;
}

IFilter::IDirtyFlags& CBaseCoreDSPFilter::GetOutputStringsDirty() { return GetEmptyDirtyFlags(); }

const Containers::IConstValueVector<const Math::IFunction&>& CBaseCoreDSPFilter::GetOutputCurves() const
{
    static const CEmptyCurves curves;
    return curves;
}

IFilter::IDirtyFlags& CBaseCoreDSPFilter::GetOutputCurvesDirty() { return GetEmptyDirtyFlags(); }

const Containers::IConstValueVector<const Math::IBinaryFunction&>& CBaseCoreDSPFilter::GetOutputSurfaces() const
{
    static const CEmptySurfaces surfaces;
    return surfaces;
}

IFilter::IDirtyFlags& CBaseCoreDSPFilter::GetOutputSurfacesDirty() { return GetEmptyDirtyFlags(); }

const Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>&
CBaseCoreDSPFilter::GetOutputCustomProperties() const
{
    static const CEmptyCustomProperties customProperties;
    return customProperties;
}

IFilter::IDirtyFlags& CBaseCoreDSPFilter::GetOutputCustomPropertiesDirty() { return GetEmptyDirtyFlags(); }

const ILegacyPresets& CBaseCoreDSPFilter::GetLegacyPresets() const { return GetEmptyLegacyPresets(); }

// ---------------------------------------------------------------------------
// Hooks

void CBaseCoreDSPFilter::UpdateParams(const Containers::IConstValueVector<double>&) {}

void CBaseCoreDSPFilter::SkipSilence(int) { m_silenceSkipIdle = true; }

void CBaseCoreDSPFilter::OnInit(const CAudioInitSettings&) {}

void CBaseCoreDSPFilter::OnReset() {}

void CBaseCoreDSPFilter::DoProcess(const CProcessingBlock&) {}

bool CBaseCoreDSPFilter::ProcessesSilence() const { return false; }

void CBaseCoreDSPFilter::AnalyzeInput(const IAudioStreams&, IAudioStreams&, int,
                                      const IConstFilterPropertiesVariations*)
{
}

// ---------------------------------------------------------------------------
// Description setters

void CBaseCoreDSPFilter::SetInputParamInfos(const IConstParamInfos& infos) { AssignInfos(m_inputParamInfos, infos); }

void CBaseCoreDSPFilter::SetOutputParamInfos(const IConstParamInfos& infos)
{
    AssignInfos(m_outputParamInfos, infos);
}

void CBaseCoreDSPFilter::SetOutputStringInfos(const IConstStringInfos& infos)
{
    AssignInfos(m_outputStringInfos, infos);
}

void CBaseCoreDSPFilter::SetOutputCurveInfos(const IConstCurveInfos& infos)
{
    AssignInfos(m_outputCurveInfos, infos);
}

void CBaseCoreDSPFilter::SetOutputSurfaceInfos(const IConstSurfaceInfos& infos)
{
    AssignInfos(m_outputSurfaceInfos, infos);
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
