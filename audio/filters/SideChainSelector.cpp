#include "audio/filters/SideChainSelector.h"

#include "audio/dsp/AudioStreamFunctions.h"
#include "audio/dsp/PropertiesVariations.h"
#include "audio/dsp/RoutingTable.h"
#include "datamodel/objects/DescriptionCollections.h"

#include <cstddef>
#include <cstring>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

namespace {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamInfoCollection;

// The one input description, shared by every selector and kept until exit.
struct CSelectorParamInfos
{
    CSelectorParamInfos() : sideChain(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0, "Side Chain", "", ""), list(1)
    {
        list.GetStorage()[0] = sideChain;
    }

    CParamInfo sideChain;
    CParamInfoCollection list;
};

const CParamInfoCollection& GetSelectorParamInfos()
{
    static const CSelectorParamInfos infos;
    return infos.list;
}

// The two buses "Main" and "Aux" of `channels` channels each; the
// configuration constructors number them consecutively.
struct CSelectorBusses
{
    explicit CSelectorBusses(int channels) : items{CBusInfo("Main", 0, channels), CBusInfo("Aux", 0, channels)} {}

    CBusInfo items[2];
};

// The copies of a block, from the routing tables the block carries resolved
// where its lists are those tables, else asked stream by stream.
class CSelectorCopies
{
public:
    CSelectorCopies(const CProcessingBlock& block)
        : m_inputs(*block.inputs), m_outputs(*block.outputs), m_n(block.samplesCount)
    {
        if (block.routing != nullptr)
        {
            m_inputTable = block.routing->Find(block.inputs);
            m_outputTable = m_inputTable != nullptr ? block.routing->Find(block.outputs) : nullptr;
        }
    }

    // True when the block's lists are one routing table it carries: each
    // channel's copy onto itself is then a copy of a stream onto the same
    // stream, which copies nothing.
    bool InPlace() const { return m_outputTable != nullptr && m_outputTable == m_inputTable; }
    // The lists' counts, from the tables where the block carries them.
    int InputsCount() const
    {
        return m_outputTable != nullptr ? m_inputTable->GetResolvedCount() : m_inputs.GetCount();
    }
    int OutputsCount() const
    {
        return m_outputTable != nullptr ? m_outputTable->GetResolvedCount() : m_outputs.GetCount();
    }

    // CopyStream (input `from`, output `to`). A source not flagged silent
    // of the framework's own classes is copied from its entry: the steps of
    // CopyStream, which then asks nothing (a silent source hands on its
    // flag, which needs the streams' lengths, and is left to CopyStream).
    void Copy(int from, int to) const
    {
        if (m_outputTable != nullptr)
        {
            const CResolvedStream& source = m_inputTable->GetResolved(from);
            const CResolvedStream& destination = m_outputTable->GetResolved(to);
            if (source.stream == destination.stream)
                return;
            if (source.silent != nullptr && destination.silent != nullptr && !*source.silent)
            {
                if (source.data == destination.data && source.stride == destination.stride)
                    return;
                float* target = destination.Write();
                if (target == nullptr || source.data == nullptr || m_n <= 0)
                {
                    CopyStream(m_inputs.GetItem(from), m_outputs.GetItem(to), m_n);
                    return;
                }
                if (destination.stride == 0)
                    *target = *source.data;
                else if (destination.stride == 1 && source.stride == 1)
                    std::memmove(target, source.data, sizeof(float) * static_cast<size_t>(m_n));
                else
                    for (int i = 0; i < m_n; ++i)
                        target[i * destination.stride] = source.data[i * source.stride];
                return;
            }
        }
        CopyStream(m_inputs.GetItem(from), m_outputs.GetItem(to), m_n);
    }

private:
    const IAudioStreams& m_inputs;
    IAudioStreams& m_outputs;
    int m_n;
    const CRoutingTable* m_inputTable = nullptr;
    const CRoutingTable* m_outputTable = nullptr;
};

} // namespace

CSideChainSelector::CSideChainSelector(const int& mainChannelsCount)
    : CBaseCoreDSPFilter(), m_processInfo(), useAuxInput(false), m_configuredInputsCount(-1)
{
    SetInputParamInfos(GetSelectorParamInfos());

    const int m = mainChannelsCount > 0 ? mainChannelsCount : 0;
    const CSelectorBusses busses(m);
    m_processInfo = CProcessInfo(2 * m, 2 * m, nullptr, nullptr, 2, 2, busses.items, busses.items);
    if (m >= 2)
    {
        CIOConfigurations& alternatives = m_processInfo.GetIOConfigurations();
        alternatives.SetSize(m);
        for (int i = 0; i < m; ++i)
        {
            const CSelectorBusses alternativeBusses(i + 1);
            alternatives.GetAt(i) = CIOConfiguration(2, 2, alternativeBusses.items, alternativeBusses.items, "");
        }
    }
}

CSideChainSelector::CSideChainSelector(const CSideChainSelector& other)
    : IFilter(),
      CBaseCoreDSPFilter(other),
      m_processInfo(other.m_processInfo),
      useAuxInput(other.useAuxInput),
      m_configuredInputsCount(other.m_configuredInputsCount)
{
}

CSideChainSelector::~CSideChainSelector() {}

IFilter* CSideChainSelector::Clone() const { return new CSideChainSelector(*this); }

const IConstFilterProductInfo& CSideChainSelector::GetProductInfo() const
{
    static const CFilterProductInfo info("Orvane Audio", "Side Chain selector", "1.0",
                                         "Copyright (c) Orvane Audio. All rights reserved.", "",
                                         kFilterCategoryUnclassified, "");
    return info;
}

void CSideChainSelector::UpdateParams(const Containers::IConstValueVector<double>& values)
{
    useAuxInput = values.GetCount() > 0 && values.GetValue(0) > 0.5;
}

void CSideChainSelector::OnInit(const CAudioInitSettings&)
{
    m_configuredInputsCount = GetIOConfiguration().GetInputs().GetCount();
}

void CSideChainSelector::DoProcess(const CProcessingBlock& block)
{
    if (block.propertiesVariations != nullptr)
        SetProperties(block.propertiesVariations->GetStartProperties());

    if (block.inputs != nullptr && block.outputs != nullptr)
    {
        const IAudioStreams& inputs = *block.inputs;
        IAudioStreams& outputs = *block.outputs;
        const int n = block.samplesCount;
        if (useAuxInput)
            CopyStreams(inputs, outputs, n);
        else
        {
            const int c =
                m_configuredInputsCount >= 0 ? m_configuredInputsCount : GetIOConfiguration().GetInputs().GetCount();
            if (c >= 2)
            {
                // The halves follow the configuration, not the lists; a list
                // shorter than the configuration loses only the copies that
                // would reach past it.
                const int h = c / 2;
                const CSelectorCopies copies(block);
                const int inputsCount = copies.InputsCount();
                const int outputsCount = copies.OutputsCount();
                const bool inPlace = copies.InPlace();
                for (int i = 0; i < h && i < inputsCount; ++i)
                {
                    if (i < outputsCount && !inPlace)
                        copies.Copy(i, i);
                    if (h + i < outputsCount)
                        copies.Copy(i, h + i);
                }
            }
        }
    }

    if (block.propertiesVariations != nullptr)
        SetProperties(block.propertiesVariations->GetEndProperties());
}

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
