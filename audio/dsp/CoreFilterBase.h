#pragma once

// The base of every single DSP filter (gain, gate, compressor, limiter,
// side-chain selector, equaliser sections, comb, meters, analyser, the
// distortion core). It implements the whole filter interface once: it owns
// the description lists, keeps the sample rate, the channel counts chosen at
// initialisation, tail, latency and the bypass flag, counts silent samples to
// decide when a silent input may be skipped, and turns the interface's calls
// into a few hooks that a concrete filter overrides.
//
// A concrete filter fills its description lists in its constructor and
// supplies Clone (through its copy constructor), GetProductInfo (a static
// description of its class, built on first use), GetProcessInfo (a member it
// releases with its buffers before this base is released), and in practice
// UpdateParams and DoProcess; OnInit and OnReset when it keeps state. Its
// DoProcess applies the block's start and end values itself (the frame loop
// does), the base's Process does not.
//
// No lock and, after Init, no allocation: Process and ProcessSilentInput run
// on the audio thread or under the caller's processing lock. The shared empty
// vectors and the empty preset list are made once, on first use, and never
// written.

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/Filter.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/FilterProductInfo.h"
#include "audio/dsp/LegacyPresets.h"
#include "audio/dsp/ParamValueVectors.h"
#include "audio/dsp/ProcessInfo.h"
#include "datamodel/objects/DescriptionCollections.h"

#include <cstdint>
#include <limits>

namespace Tavrel {
namespace Audio {
namespace DSP {

class CBaseCoreDSPFilter : public virtual IFilter, public IConstantLatency
{
public:
    typedef DataModel::Objects::CParamInfoCollection CParamInfos;
    typedef DataModel::Objects::CStringInfoCollection CStringInfos;
    typedef DataModel::Objects::CCurveInfoCollection CCurveInfos;
    typedef DataModel::Objects::CSurfaceInfoCollection CSurfaceInfos;
    typedef DataModel::Objects::CCustomPropertyInfoCollection CCustomPropertyInfos;

    // IFilter: Clone, GetProductInfo and GetProcessInfo are the concrete
    // filter's.

    // Fixes the configuration and the channel counts, stores the rate, calls
    // OnInit, applies the default values when asked to, clears the silence
    // count and calls OnReset.
    void Init(double sampleRate, const CAudioInitSettings& settings) override;
    void Terminate() override {}

    const IConstParamInfos& GetInputParamInfos() const override { return m_inputParamInfos; }
    const IConstStringInfos& GetInputStringInfos() const override { return m_inputStringInfos; }
    const IConstCurveInfos& GetInputCurveInfos() const override { return m_inputCurveInfos; }
    const IConstSurfaceInfos& GetInputSurfaceInfos() const override { return m_inputSurfaceInfos; }
    const IConstCustomPropertyInfos& GetInputCustomPropertyInfos() const override
    {
        return m_inputCustomPropertyInfos;
    }
    // UpdateParams with the parameter values when any of them is flagged
    // dirty; the other kinds are not looked at.
    void SetProperties(const IConstFilterProperties& properties) override;

    // The process info's alternative at the index of the last Init when that
    // index lies inside the list, otherwise the main configuration.
    const IIOConfiguration& GetIOConfiguration() const override;
    int GetTailSize() const override { return m_tailSize; }
    int GetLatency() const override { return m_latency; }
    // False: m_latency is the concrete filter's to change at any time. A
    // filter that never changes it after Init says so by answering true.
    bool HasConstantLatency() const override { return false; }

    // Clears the silence count, lets the filter look at the input (when the
    // block has both stream lists) and processes the block.
    void Process(const CProcessingBlock& block) override;
    // While the tail lasts (or for ever, for an endless tail or a filter that
    // processes silence) the block is processed from silent inputs and true
    // is answered. Afterwards the filter is left on the block's final values,
    // told how much silence it skipped, and its outputs are flagged silent:
    // false.
    bool ProcessSilentInput(const CProcessingBlock& block) override;
    // True when ProcessSilentInput would skip a block now instead of
    // processing it: the tail has passed and the filter does not process
    // silence.
    bool SkipsSilentInput() const
    {
        const int tail = GetTailSize();
        return !(tail < 0 || m_silentSamplesCount < tail || ProcessesSilence());
    }
    // For the owner that discards the outputs (the bypass manager of a
    // bypassed filter): what ProcessSilentInput does with a block of
    // `samplesCount` silent samples that no variations come with, when it
    // would skip the block, except that no output is written. False, having
    // done nothing, when it would process the block: the owner then calls
    // ProcessSilentInput. A filter whose ProcessSilentInput differs from the
    // base's answers for its own path.
    virtual bool SkipDiscardedSilence(int samplesCount);
    // SkipDiscardedSilence once more, without asking again what it asked,
    // when its last call skipped and the filter was not called otherwise
    // since (no block, properties, reset, bypass state or Init: nothing that
    // could change its tail or its decision). False, having done nothing,
    // otherwise.
    // SkipSilence is not called again once a call in the run of settled
    // skips said that more silence changes nothing (see SkipSilence).
    bool SkipSettledSilence(int samplesCount)
    {
        if (!m_silenceSkipSettled)
            return false;
        const std::int64_t added = samplesCount > 0 ? samplesCount : 0;
        if (!m_silenceSkipIdle)
            SkipSilence(samplesCount);
        // The count saturates: a sum past the largest count is not kept.
        std::int64_t sum;
        if (!__builtin_add_overflow(m_silentSamplesCount, added, &sum))
            m_silentSamplesCount = sum;
        return true;
    }
    void Reset() override
    {
        m_silenceSkipSettled = false;
        OnReset();
    }
    bool HandlesBypass() const override { return false; }
    void SetBypass(bool bypass) override
    {
        m_silenceSkipSettled = false;
        m_bypassed = bypass;
    }
    Serialization::ISerializable* GetInternalState() override { return nullptr; }
    IOutputDataSync* GetOutputDataSync() override { return nullptr; }
    // UpdateOutputParamValues, then UpdateDisplayData. Inline with the two
    // empty hooks: publication calls this for every member after every
    // block, and a caller that knows the member's type then skips the hooks
    // it does not override.
    void UpdateOutputParams() override
    {
        UpdateOutputParamValues();
        UpdateDisplayData();
    }
    void UpdateOutputData() override {}

    const IConstParamInfos& GetOutputParamInfos() const override { return m_outputParamInfos; }
    const IConstParamInfos& GetPrivateOutputParamInfos() const override { return m_privateOutputParamInfos; }
    const IConstStringInfos& GetOutputStringInfos() const override { return m_outputStringInfos; }
    const IConstCurveInfos& GetOutputCurveInfos() const override { return m_outputCurveInfos; }
    const IConstSurfaceInfos& GetOutputSurfaceInfos() const override { return m_outputSurfaceInfos; }
    const IConstCustomPropertyInfos& GetOutputCustomPropertyInfos() const override
    {
        return m_outputCustomPropertyInfos;
    }

    // One shared empty vector per kind; a filter with such outputs overrides
    // the matching getters.
    const Containers::IConstValueVector<double>& GetOutputParamValues() const override;
    const Containers::IConstValueVector<double>& GetPrivateOutputParamValues() const override;
    const Containers::IConstValueVector<const char*>& GetOutputStrings() const override;
    IDirtyFlags& GetOutputStringsDirty() override;
    const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const override;
    IDirtyFlags& GetOutputCurvesDirty() override;
    const Containers::IConstValueVector<const Math::IBinaryFunction&>& GetOutputSurfaces() const override;
    IDirtyFlags& GetOutputSurfacesDirty() override;
    const Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>&
    GetOutputCustomProperties() const override;
    IDirtyFlags& GetOutputCustomPropertiesDirty() override;
    // The shared empty list.
    const ILegacyPresets& GetLegacyPresets() const override;

    ~CBaseCoreDSPFilter() override;

    // What derived filters and their owners read.
    double GetSampleRate() const { return m_sampleRate; }
    int GetInputsCount() const { return m_inputsCount; }
    int GetOutputsCount() const { return m_outputsCount; }
    bool IsBypassed() const { return m_bypassed; }
    int GetIOConfigurationIndex() const { return m_ioConfigurationIndex; }
    std::int64_t GetSilentSamplesCount() const { return m_silentSamplesCount; }

protected:
    // Every number 0, every list empty, no configuration chosen (-1).
    CBaseCoreDSPFilter();
    // Copies every field and every description, element by element.
    CBaseCoreDSPFilter(const CBaseCoreDSPFilter& other);
    // Copies every field; each description list takes the other's count and
    // every description is assigned.
    CBaseCoreDSPFilter& operator=(const CBaseCoreDSPFilter& other);

    // Hooks, all doing nothing here.

    // Recomputes what depends on the parameters; values are indexed like the
    // input parameter descriptions.
    virtual void UpdateParams(const Containers::IConstValueVector<double>& values);
    // A block of silence was skipped without processing: clear memories or
    // advance counters. The base's hook does nothing and notes that further
    // silence has nothing to change either: while the filter skips block
    // after block and is called for nothing else, the hook is not called
    // again. An override that calls it says the same of itself (for the
    // skips that follow until the filter is next called otherwise).
    virtual void SkipSilence(int samplesCount);
    // Writes the current (private) output parameter values.
    virtual void UpdateOutputParamValues() {}
    // Refreshes data for displays (histograms, spectra).
    virtual void UpdateDisplayData() {}
    // Sizes buffers and state for the sample rate and channel counts.
    virtual void OnInit(const CAudioInitSettings& settings);
    // Clears the processing state.
    virtual void OnReset();
    virtual void DoProcess(const CProcessingBlock& block);
    // True when silent input must still be processed after the tail ended.
    virtual bool ProcessesSilence() const;
    // Looks at the input before processing (the spectrum analyser
    // accumulates here).
    virtual void AnalyzeInput(const IAudioStreams& inputs, IAudioStreams& outputs, int samplesCount,
                              const IConstFilterPropertiesVariations* variations);

    // For constructors: each list takes the count of the given one and every
    // description is assigned from the one of the same index.
    void SetInputParamInfos(const IConstParamInfos& infos);
    void SetOutputParamInfos(const IConstParamInfos& infos);
    void SetOutputStringInfos(const IConstStringInfos& infos);
    void SetOutputCurveInfos(const IConstCurveInfos& infos);
    void SetOutputSurfaceInfos(const IConstSurfaceInfos& infos);
    void ClearSilenceCount()
    {
        m_silentSamplesCount = 0;
        m_silenceSkipSettled = false;
    }

    // The fields every block reads come first, beside the table pointer:
    // a chain runs dozens of filters per block.
    double m_sampleRate;
    // Set by the concrete filter: -1 for an endless tail.
    int m_tailSize;
    int m_latency;
    bool m_bypassed;
    int m_inputsCount;
    int m_outputsCount;
    int m_ioConfigurationIndex;
    // Samples handed to ProcessSilentInput since the last Process or Init.
    std::int64_t m_silentSamplesCount;
    // The last SkipDiscardedSilence skipped, and nothing since could change
    // what it would decide.
    bool m_silenceSkipSettled;
    // The base's SkipSilence ran since the last SkipDiscardedSilence began
    // a run of settled skips (read only while m_silenceSkipSettled holds).
    bool m_silenceSkipIdle;
    CParamInfos m_inputParamInfos;
    CStringInfos m_inputStringInfos;
    CCurveInfos m_inputCurveInfos;
    CSurfaceInfos m_inputSurfaceInfos;
    CCustomPropertyInfos m_inputCustomPropertyInfos;
    CParamInfos m_outputParamInfos;
    CParamInfos m_privateOutputParamInfos;
    CStringInfos m_outputStringInfos;
    CCurveInfos m_outputCurveInfos;
    CSurfaceInfos m_outputSurfaceInfos;
    CCustomPropertyInfos m_outputCustomPropertyInfos;
};

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
