/*
 * Gives the aggregate tests a member filter that counts the calls it gets and keeps the last data
 * handed to it, a minimal aggregate to hold such members, and constant-filled streams to run
 * through them. A test describes a member with a layout, puts it in the aggregate and processes a
 * block; the aggregate gives each member a copy of that block with the member's own variations.
 * The member records what arrived, scales the samples and publishes outputs the test can change.
 * Its published outputs are pointers into its own vectors, so they must be bound again whenever
 * those vectors are new.
 */
#pragma once

// Shared by the aggregate tests: a probe member filter whose descriptions are
// laid out by the test, and small stream and property helpers.

#include "audio/dsp/AggregateFilter.h"

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/BypassManager.h"
#include "audio/dsp/CoreFilterBase.h"
#include "audio/dsp/PropertiesVariations.h"
#include "foundation/tests/allocation/AllocationCounter.h"
#include "datamodel/objects/DescriptionCollections.h"
#include "math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <functional>
#include <vector>

using namespace Tavrel::Audio::DSP;
using Tavrel::Containers::IConstValueVector;
using Tavrel::DataModel::Objects::CCurveInfo;
using Tavrel::DataModel::Objects::CCustomPropertyInfo;
using Tavrel::DataModel::Objects::CEmptyDynamicPropertyValue;
using Tavrel::DataModel::Objects::CParamInfo;
using Tavrel::DataModel::Objects::CStringInfo;
using Tavrel::DataModel::Objects::CSurfaceInfo;
using Tavrel::DataModel::Objects::IDynamicPropertyValue;
using Tavrel::DataModel::Objects::kParamTypeInteger;
using Tavrel::DataModel::Objects::kParamTypeReal;

namespace {

// ---------------------------------------------------------------------------
// A member that records what the aggregate hands it and shows outputs of
// every kind.

struct CProbeLayout
{
    // The counts in this layout must not be negative: several of them become vector sizes in the
    // probe's constructor. The defaults describe a stereo member with no properties at all.
    int inputs = 2;
    int outputs = 2;
    // Name and default of every input parameter.
    std::vector<std::pair<std::string, double>> params;
    int inputStrings = 0;
    int inputCurves = 0;
    int inputCustomProperties = 0;
    int outputParams = 0;
    int privateOutputParams = 0;
    int outputStrings = 0;
    int outputCurves = 0;
    int outputSurfaces = 0;
    int outputCustomProperties = 0;
    // Returned as it stands by HandlesBypass; DoProcess does not look at it.
    bool handlesBypass = false;
    // Input and output counts of alternative configurations.
    std::vector<std::pair<int, int>> alternatives;
};

// Public counters and last-seen values are the record a test reads; the private vectors hold the
// output objects, and the pointer collections beside them are what the aggregate is shown. Output
// changes come from the test's setters, not from processing or from the Update calls.
class CProbeFilter : public CBaseCoreDSPFilter
{
public:
    // The descriptions come first, then storage for the values behind them, then the bindings.
    // destroyedCount may be null; otherwise the counter stays the caller's and must outlive the
    // probe and all its clones.
    explicit CProbeFilter(const CProbeLayout& layout, int* destroyedCount = nullptr)
        : m_layout(layout), m_processInfo(layout.inputs, layout.outputs), m_destroyedCount(destroyedCount)
    {
        // Each parameter is appended in turn, so the index in layout.params is also the
        // parameter's index in the filter. All share the range -100 to 100 and differ in name and
        // default.
        for (const auto& param : layout.params)
            AppendInfo(m_inputParamInfos,
                       CParamInfo(kParamTypeReal, -100.0, 100.0, param.second, param.first.c_str()));
        // Names and defaults carry the index, so a mix-up between members or slots shows in the
        // text: string 1 is "In String 1" with the default "default 1".
        for (int i = 0; i < layout.inputStrings; ++i)
        {
            CStringInfo info;
            info.SetName(("In String " + std::to_string(i)).c_str());
            info.SetDefaultValue(("default " + std::to_string(i)).c_str());
            AppendInfo(m_inputStringInfos, info);
        }
        for (int i = 0; i < layout.inputCurves; ++i)
            AppendInfo(m_inputCurveInfos, CCurveInfo(("In Curve " + std::to_string(i)).c_str()));
        for (int i = 0; i < layout.inputCustomProperties; ++i)
            AppendInfo(m_inputCustomPropertyInfos, CCustomPropertyInfo(("In Custom " + std::to_string(i)).c_str()));
        // The described default is 0.25 (0.5 for the private ones below) while the values start at
        // 0.0, so a reader can tell a described default from a value actually read.
        for (int i = 0; i < layout.outputParams; ++i)
            AppendInfo(m_outputParamInfos,
                       CParamInfo(kParamTypeReal, 0.0, 1.0, 0.25, ("Out " + std::to_string(i)).c_str()));
        for (int i = 0; i < layout.privateOutputParams; ++i)
            AppendInfo(m_privateOutputParamInfos,
                       CParamInfo(kParamTypeReal, 0.0, 1.0, 0.5, ("Private " + std::to_string(i)).c_str()));
        for (int i = 0; i < layout.outputStrings; ++i)
        {
            CStringInfo info;
            info.SetName(("Out String " + std::to_string(i)).c_str());
            AppendInfo(m_outputStringInfos, info);
        }
        for (int i = 0; i < layout.outputCurves; ++i)
            AppendInfo(m_outputCurveInfos, CCurveInfo(("Curve " + std::to_string(i)).c_str()));
        for (int i = 0; i < layout.outputSurfaces; ++i)
            AppendInfo(m_outputSurfaceInfos, CSurfaceInfo(("Surface " + std::to_string(i)).c_str()));
        for (int i = 0; i < layout.outputCustomProperties; ++i)
            AppendInfo(m_outputCustomPropertyInfos, CCustomPropertyInfo(("Out Custom " + std::to_string(i)).c_str()));

        // All alternatives bear the same name, so they are told apart by their position and
        // channel counts.
        m_processInfo.GetIOConfigurations().SetSize(static_cast<int>(layout.alternatives.size()));
        for (size_t i = 0; i < layout.alternatives.size(); ++i)
            m_processInfo.GetIOConfigurations().GetAt(static_cast<int>(i)) =
                CIOConfiguration(layout.alternatives[i].first, layout.alternatives[i].second, "Alt");

        m_outputValues.SetCount(layout.outputParams);
        m_outputValues.Fill(0.0);
        m_privateValues.SetCount(layout.privateOutputParams);
        m_privateValues.Fill(0.0);
        // These vectors get their final size here. Growing them later could move their elements
        // and leave the bound pointers dangling.
        m_texts.resize(layout.outputStrings);
        m_curves.resize(layout.outputCurves);
        m_surfaces.resize(layout.outputSurfaces);
        m_customValues.resize(layout.outputCustomProperties);
        m_curvesDirty.GetStorage().SetSize(layout.outputCurves, false);
        m_stringsDirty.GetStorage().SetSize(layout.outputStrings, false);
        m_surfacesDirty.GetStorage().SetSize(layout.outputSurfaces, false);
        m_customDirty.GetStorage().SetSize(layout.outputCustomProperties, false);
        // Must come after the resizes above, since it takes the addresses of the vectors'
        // elements.
        BindOutputs();
    }

    // Copies the layout, descriptions, output values and dirty flags, but not the public record:
    // counters start at 0 again, lastPointsCount at -1 and gain at 1.0, whatever the source had.
    // The destruction counter is shared, so a probe and its clone add 2 to it between them.
    // IFilter is named because a virtual base is initialised by the most derived class.
    CProbeFilter(const CProbeFilter& other)
        : IFilter(),
          CBaseCoreDSPFilter(other),
          m_layout(other.m_layout),
          m_processInfo(other.m_processInfo),
          m_destroyedCount(other.m_destroyedCount),
          m_outputValues(other.m_outputValues),
          m_privateValues(other.m_privateValues),
          m_texts(other.m_texts),
          m_curves(other.m_curves),
          m_surfaces(other.m_surfaces),
          m_customValues(other.m_customValues),
          m_stringsDirty(other.m_stringsDirty),
          m_curvesDirty(other.m_curvesDirty),
          m_surfacesDirty(other.m_surfacesDirty),
          m_customDirty(other.m_customDirty)
    {
        // The copied vectors have storage of their own; the pointers have to lead there and not
        // into the source, which may be destroyed first.
        BindOutputs();
    }

    ~CProbeFilter() override
    {
        if (m_destroyedCount != nullptr)
            ++*m_destroyedCount;
    }

    IFilter* Clone() const override { return new CProbeFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override
    {
        // Allocated once and never deleted, so the reference stays valid even while other static
        // objects are being destroyed at exit.
        static const CFilterProductInfo& info = *new CFilterProductInfo("Vendor", "Probe", "1.0");
        return info;
    }
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    bool HandlesBypass() const override { return m_layout.handlesBypass; }
    void SetBypass(bool bypass) override
    {
        CBaseCoreDSPFilter::SetBypass(bypass);
        ++bypassCalls;
    }

    // The received properties are set up from this filter's own descriptions and their dirty flags
    // cleared, so flags found set afterwards stem from later assignments. lastPoint gets one slot
    // for each input parameter before any block is processed.
    void Init(double sampleRate, const CAudioInitSettings& settings) override
    {
        lastSettings = settings;
        ++initCalls;
        CBaseCoreDSPFilter::Init(sampleRate, settings);
        received.Init(*this);
        received.ClearAllDirty();
        lastPoint.SetCount(GetInputParamInfos().GetCount());
    }

    // Keeps the properties for the test to inspect and does not call the base class.
    void SetProperties(const IConstFilterProperties& properties) override
    {
        ++setPropertiesCalls;
        received.Assign(properties);
    }

    void Reset() override
    {
        ++resetCalls;
        CBaseCoreDSPFilter::Reset();
    }
    void Terminate() override { ++terminateCalls; }

    // Both updates are only counted. The values stay as the test's setters left them, so a test
    // decides by itself when an output changes.
    void UpdateOutputParams() override { ++updateParamsCalls; }
    void UpdateOutputData() override { ++updateDataCalls; }

    const IConstValueVector<double>& GetOutputParamValues() const override { return m_outputValues; }
    const IConstValueVector<double>& GetPrivateOutputParamValues() const override { return m_privateValues; }
    const IConstValueVector<const char*>& GetOutputStrings() const override { return m_textPointers; }
    IDirtyFlags& GetOutputStringsDirty() override { return m_stringsDirty; }
    const IConstValueVector<const Tavrel::Math::IFunction&>& GetOutputCurves() const override
    {
        return m_curvePointers;
    }
    IDirtyFlags& GetOutputCurvesDirty() override { return m_curvesDirty; }
    const IConstValueVector<const Tavrel::Math::IBinaryFunction&>& GetOutputSurfaces() const override
    {
        return m_surfacePointers;
    }
    IDirtyFlags& GetOutputSurfacesDirty() override { return m_surfacesDirty; }
    const IConstValueVector<const IDynamicPropertyValue&>& GetOutputCustomProperties() const override
    {
        return m_customPointers;
    }
    IDirtyFlags& GetOutputCustomPropertiesDirty() override { return m_customDirty; }

    // What a test changes on the member.
    void SetOutputValue(int index, double value) { m_outputValues.SetValue(index, value); }
    void SetPrivateValue(int index, double value) { m_privateValues.SetValue(index, value); }
    // Replaces the function in its slot, so the address already published stays the same and only
    // the dirty flag tells of the change. The index is not checked.
    void SetCurve(int index, double value)
    {
        m_curves[index] = Tavrel::Math::CConstantFunction(value);
        m_curvesDirty.GetItem(index).SetDirty();
    }
    // Assigning may give the string a new buffer, so its pointer is published again before the
    // flag is set. The text must not be null.
    void SetText(int index, const char* text)
    {
        m_texts[index] = text;
        m_textPointers.SetValue(index, m_texts[index].c_str());
        m_stringsDirty.GetItem(index).SetDirty();
    }
    // These return the very objects the published pointers lead to, so a test can compare
    // addresses with what the aggregate shows.
    const Tavrel::Math::IFunction& GetCurveObject(int index) const { return m_curves[index]; }
    const Tavrel::Math::IBinaryFunction& GetSurfaceObject(int index) const { return m_surfaces[index]; }
    const IDynamicPropertyValue& GetCustomObject(int index) const { return m_customValues[index]; }
    // The flags are the member's own, the same ones the Get...Dirty methods expose, so a test can
    // set or clear one without touching the output itself.
    Tavrel::Core::IDirty& CurveFlag(int index) { return m_curvesDirty.GetItem(index); }
    Tavrel::Core::IDirty& SurfaceFlag(int index) { return m_surfacesDirty.GetItem(index); }
    Tavrel::Core::IDirty& CustomFlag(int index) { return m_customDirty.GetItem(index); }
    Tavrel::Core::IDirty& StringFlag(int index) { return m_stringsDirty.GetItem(index); }

    CAudioInitSettings lastSettings;
    CFilterProperties received;
    CDynamicParamsValues lastPoint;
    // -1 means that the last block had no variations, or that none was processed yet; 0 means that
    // it had variations but no parameter points.
    int lastPointsCount = -1;
    int initCalls = 0;
    int setPropertiesCalls = 0;
    int resetCalls = 0;
    int terminateCalls = 0;
    int processCalls = 0;
    int bypassCalls = 0;
    int updateParamsCalls = 0;
    int updateDataCalls = 0;
    // Factor DoProcess applies to each sample; a test sets it directly.
    double gain = 1.0;

protected:
    // Records the call and its variations first, so even a block without streams leaves its trace,
    // and then writes the scaled input to the output.
    void DoProcess(const CProcessingBlock& block) override
    {
        ++processCalls;
        if (block.propertiesVariations != nullptr)
        {
            const IConstVariationPoints& points = block.propertiesVariations->GetVariationPoints(kParamValues);
            // Only the first point is kept. With no points lastPoint still holds an earlier
            // block's values, so check lastPointsCount before reading it.
            lastPointsCount = points.GetCount();
            if (points.GetCount() > 0)
                lastPoint.Assign(points.GetItem(0));
        }
        else
        {
            lastPointsCount = -1;
        }
        if (block.inputs == nullptr || block.outputs == nullptr)
            return;
        // Channels beyond the smaller count are left alone: with 1 input and 2 outputs, output 1
        // keeps what it held.
        const int channels = std::min(block.inputs->GetCount(), block.outputs->GetCount());
        for (int c = 0; c < channels; ++c)
        {
            const float* in = block.inputs->GetItem(c).GetData();
            float* out = block.outputs->GetItem(c).GetData();
            // Each sample is read before the same index is written, so this also works when input
            // and output are one buffer. With a gain of 2.0, 0.5 becomes 1.0.
            for (int s = 0; s < block.samplesCount; ++s)
                out[s] = static_cast<float>(in[s] * gain);
        }
    }

private:
    // Grows the collection by one and fills the new last slot. The count is read before the growth
    // because it is the new slot's index: with 2 entries, the third goes to index 2.
    template <class Collection, class Info>
    static void AppendInfo(Collection& collection, const Info& info)
    {
        const int count = collection.GetCount();
        collection.GetStorage().SetSize(count + 1, false);
        collection.GetStorage()[count] = info;
    }

    // Points every output collection at this object's own descriptions and elements. Both
    // constructors call it last, once the vectors have their final size; a slot whose object is
    // later replaced in place needs no new binding, but a changed string does.
    void BindOutputs()
    {
        m_textPointers.AttachInfos(&m_outputStringInfos);
        m_textPointers.SetCount(static_cast<int>(m_texts.size()));
        for (size_t i = 0; i < m_texts.size(); ++i)
            m_textPointers.SetValue(static_cast<int>(i), m_texts[i].c_str());
        m_curvePointers.AttachInfos(&m_outputCurveInfos);
        m_curvePointers.SetCount(static_cast<int>(m_curves.size()));
        for (size_t i = 0; i < m_curves.size(); ++i)
            m_curvePointers.SetValue(static_cast<int>(i), &m_curves[i]);
        m_surfacePointers.AttachInfos(&m_outputSurfaceInfos);
        m_surfacePointers.SetCount(static_cast<int>(m_surfaces.size()));
        for (size_t i = 0; i < m_surfaces.size(); ++i)
            m_surfacePointers.SetValue(static_cast<int>(i), &m_surfaces[i]);
        m_customPointers.AttachInfos(&m_outputCustomPropertyInfos);
        m_customPointers.SetCount(static_cast<int>(m_customValues.size()));
        for (size_t i = 0; i < m_customValues.size(); ++i)
            m_customPointers.SetValue(static_cast<int>(i), &m_customValues[i]);
    }

    CProbeLayout m_layout;
    CProcessInfo m_processInfo;
    int* m_destroyedCount;
    CDynamicParamsValues m_outputValues;
    CDynamicParamsValues m_privateValues;
    // The objects behind the published outputs. Their elements may be changed in place, but the
    // vectors must not be resized after BindOutputs.
    std::vector<std::string> m_texts;
    std::vector<Tavrel::Math::CConstantFunction> m_curves;
    std::vector<Tavrel::Math::CConstantBinaryFunction> m_surfaces;
    std::vector<CEmptyDynamicPropertyValue> m_customValues;
    // Hold only pointers into the vectors above and own none of the objects, which is why the copy
    // constructor rebuilds them instead of copying them.
    COutputTexts m_textPointers;
    COutputCurves m_curvePointers;
    COutputSurfaces m_surfacePointers;
    COutputCustomProperties m_customPointers;
    CDirtyFlags m_stringsDirty;
    CDirtyFlags m_curvesDirty;
    CDirtyFlags m_surfacesDirty;
    CDirtyFlags m_customDirty;
};

// The smallest useful aggregate: members processed one after the other in
// the block's own streams, each with its share of the block's variations.
class CTestAggregate : public CAggregateFilter
{
public:
    explicit CTestAggregate(int capacity = 4) : CAggregateFilter(capacity) {}
    CTestAggregate(const CTestAggregate& other) : IFilter(), CAggregateFilter(other) {}

    IFilter* Clone() const override { return new CTestAggregate(*this); }
    int GetTailSize() const override { return 0; }
    int GetLatency() const override { return 0; }
    // Every member gets the same input and output streams, in index order, so a later member reads
    // an earlier one's result only where the block's inputs and outputs are the same streams.
    void Process(const CProcessingBlock& block) override
    {
        for (int i = 0; i < GetFilterCount(); ++i)
            ProcessMember(*GetFilterItem(i), MemberBlock(*GetFilterItem(i), block));
    }
    bool ProcessSilentInput(const CProcessingBlock& block) override
    {
        bool produced = false;
        // The call stands left of the ||, so it is made for every member even once produced is
        // true; the other way round, members after the first that produced sound would be skipped.
        // Results of false, true, false give true.
        for (int i = 0; i < GetFilterCount(); ++i)
            produced = ProcessMemberSilentInput(*GetFilterItem(i), MemberBlock(*GetFilterItem(i), block)) || produced;
        return produced;
    }

    using CAggregateFilter::GetMemberProperties;
    using CAggregateFilter::GetMemberVariations;

private:
    // Copies the block and swaps in the entry's own variations; without variations the pointer
    // stays null. The result points at the one variations object the aggregate reuses for its
    // members, so it must be processed before the next call rebuilds that object.
    CProcessingBlock MemberBlock(CFilterItem& entry, const CProcessingBlock& block)
    {
        CProcessingBlock memberBlock = block;
        if (block.propertiesVariations != nullptr)
        {
            BuildMemberVariations(entry, *block.propertiesVariations, GetMemberVariations(), IsBypassed());
            memberBlock.propertiesVariations = &GetMemberVariations();
        }
        return memberBlock;
    }
};

// Layout with input parameters only; all other kinds keep their zero counts. The list is taken by
// value and moved in.
CProbeLayout ParamsLayout(std::vector<std::pair<std::string, double>> params, int inputs = 2, int outputs = 2)
{
    CProbeLayout layout;
    layout.params = std::move(params);
    layout.inputs = inputs;
    layout.outputs = outputs;
    return layout;
}

// The index counts within the given kind, such as kParamValues, not across all properties.
bool IsFlagged(const IConstFilterProperties& properties, int kind, int index)
{
    return properties.GetDirtyFlags(kind).GetItem(index).IsDirty();
}
// Streams of `channels` channels and `samples` samples, filled with `value`.
class CTestStreams
{
public:
    CTestStreams(int channels, int samples, float value = 0.5f)
    {
        // The channels must exist before their sample counts are set, and the sample counts before
        // GetData gives a buffer to fill.
        m_streams.GetStorage().SetSize(channels, false);
        for (int c = 0; c < channels; ++c)
        {
            m_streams.GetStorage()[c].SetSamplesCount(samples);
            float* data = m_streams.GetItem(c).GetData();
            for (int s = 0; s < samples; ++s)
                data[s] = value;
        }
    }
    // The reference is to this object's own streams, so it must not outlive it. Passing it as both
    // input and output makes a block process in place.
    CDynamicAudioStreams& Get() { return m_streams; }
    float Sample(int channel, int index) { return m_streams.GetItem(channel).GetData()[index]; }
    // Asks each stream for its current size instead of remembering the constructor's, so it also
    // fits streams resized through Get.
    void Fill(float value)
    {
        for (int c = 0; c < m_streams.GetCount(); ++c)
        {
            float* data = m_streams.GetItem(c).GetData();
            for (int s = 0; s < m_streams.GetItem(c).GetSamplesCount(); ++s)
                data[s] = value;
        }
    }

private:
    CDynamicAudioStreams m_streams;
};

} // namespace
