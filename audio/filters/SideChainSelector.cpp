#include "audio/filters/SideChainSelector.h"

#include "audio/dsp/AudioStreamFunctions.h"
#include "audio/dsp/PropertiesVariations.h"
#include "datamodel/objects/DescriptionCollections.h"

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

} // namespace

CSideChainSelector::CSideChainSelector(const int& mainChannelsCount)
    : CBaseCoreDSPFilter(), m_processInfo(), useAuxInput(false)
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
    : IFilter(), CBaseCoreDSPFilter(other), m_processInfo(other.m_processInfo), useAuxInput(other.useAuxInput)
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
            const int c = GetIOConfiguration().GetInputs().GetCount();
            if (c >= 2)
            {
                // The halves follow the configuration, not the lists; a list
                // shorter than the configuration loses only the copies that
                // would reach past it.
                const int h = c / 2;
                const int inputsCount = inputs.GetCount();
                const int outputsCount = outputs.GetCount();
                for (int i = 0; i < h && i < inputsCount; ++i)
                {
                    const IAudioStream& source = inputs.GetItem(i);
                    if (i < outputsCount)
                        CopyStream(source, outputs.GetItem(i), n);
                    if (h + i < outputsCount)
                        CopyStream(source, outputs.GetItem(h + i), n);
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
