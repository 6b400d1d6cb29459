/*
 * Derives channel counts and choices from the channel lists and declared buses of configurations,
 * keeping no state between calls. The largest part picks the alternatives to offer: IsOffered
 * filters them, KeyOf reduces each to a pair of channel counts, and Replaces settles which of two
 * with the same pair stays.
 */
#include "audio/plugin/ChannelCounts.h"

#include <map>
#include <utility>

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

int InputBuses(const DSP::IIOConfiguration& configuration) { return configuration.GetInputBusses().GetCount(); }
int OutputBuses(const DSP::IIOConfiguration& configuration) { return configuration.GetOutputBusses().GetCount(); }

// An empty list passes, so a side that declares no buses does not rule out a configuration whose
// other side declares some.
bool BusesValid(const Containers::IVector<DSP::IBusInfo>& buses)
{
    for (int i = 0; i < buses.GetCount(); ++i)
    {
        const int channels = buses.GetItem(i).GetChannelsCount();
        if (channels < 1 || channels > 9)
            return false;
    }
    return true;
}

bool IsOffered(const DSP::IIOConfiguration& configuration)
{
    if (InputBuses(configuration) == 0 && OutputBuses(configuration) == 0)
        return configuration.GetInputs().GetCount() <= 8 && configuration.GetOutputs().GetCount() <= 8;
    return BusesValid(configuration.GetInputBusses()) && BusesValid(configuration.GetOutputBusses());
}

// Later buses do not enter the key: with a stereo output, a stereo input gives (2, 2) with or
// without a side chain, which is how the two come to compete in Replaces.
std::pair<int, int> KeyOf(const DSP::IIOConfiguration& configuration)
{
    const int inputs = InputBuses(configuration) > 0 ? configuration.GetInputBusses().GetItem(0).GetChannelsCount()
                                                     : configuration.GetInputs().GetCount();
    const int outputs = OutputBuses(configuration) > 0
                            ? configuration.GetOutputBusses().GetItem(0).GetChannelsCount()
                            : configuration.GetOutputs().GetCount();
    return std::make_pair(inputs, outputs);
}

// Whether `later` takes the place of `earlier` under the same key.
bool Replaces(const DSP::IIOConfiguration& earlier, const DSP::IIOConfiguration& later)
{
    const bool earlierSideChain = InputBuses(earlier) > 1;
    const bool laterSideChain = InputBuses(later) > 1;
    // Gaining a side chain wins even with fewer output buses. A later configuration without one
    // never displaces an earlier one that has it, and a full tie keeps the earlier.
    if (!earlierSideChain && laterSideChain)
        return true;
    return OutputBuses(earlier) < OutputBuses(later) && earlierSideChain == laterSideChain;
}

} // namespace

void ResolveDefaultChannelCounts(int& inputs, int& outputs)
{
    // The steps build on each other: (0, 2) becomes (2, 2) at the first, (1, 0) becomes (1, 1) at
    // the second, and a pair of zeros reaches the last only when both were 0 at the start.
    if (inputs == 0)
        inputs = outputs;
    if (outputs == 0)
        outputs = inputs;
    if (inputs == 0 && outputs == 0)
    {
        inputs = 2;
        outputs = 2;
    }
}

void GetConfigurationChannelCounts(const DSP::IIOConfiguration& configuration, int& inputs, int& outputs)
{
    inputs = configuration.GetInputs().GetCount();
    outputs = configuration.GetOutputs().GetCount();
    ResolveDefaultChannelCounts(inputs, outputs);
}

void GetMaxChannelCounts(const DSP::IProcessInfo& info, int& maxInputs, int& maxOutputs)
{
    maxInputs = info.GetInputs().GetCount();
    maxOutputs = info.GetOutputs().GetCount();
    const Containers::IVector<DSP::IIOConfiguration>& configurations = info.GetIOConfigurations();
    for (int i = 0; i < configurations.GetCount(); ++i)
    {
        const DSP::IIOConfiguration& configuration = configurations.GetItem(i);
        if (configuration.GetInputs().GetCount() > maxInputs)
            maxInputs = configuration.GetInputs().GetCount();
        if (configuration.GetOutputs().GetCount() > maxOutputs)
            maxOutputs = configuration.GetOutputs().GetCount();
    }
    // Works on the raw list sizes, without ResolveDefaultChannelCounts: with 2 inputs in the main
    // configuration, 6 in an alternative and no outputs, the result is (6, 1).
    if (maxInputs != 0 && maxOutputs == 0)
        maxOutputs = 1;
}

bool HasSideChainInput(const DSP::IIOConfiguration& configuration) { return InputBuses(configuration) > 1; }

bool SupportsSideChainInput(const DSP::IProcessInfo& info)
{
    const Containers::IVector<DSP::IIOConfiguration>& configurations = info.GetIOConfigurations();
    if (configurations.GetCount() == 0)
        return HasSideChainInput(info);
    for (int i = 0; i < configurations.GetCount(); ++i)
        if (HasSideChainInput(configurations.GetItem(i)))
            return true;
    return false;
}

Core::Array<int> GetSupportedChannelConfigurations(const DSP::IProcessInfo& info)
{
    const Containers::IVector<DSP::IIOConfiguration>& configurations = info.GetIOConfigurations();
    if (configurations.GetCount() == 0)
    {
        Core::Array<int> only(1);
        only[0] = 0;
        return only;
    }

    // The ordered map sorts the result by inputs, then outputs. Alternatives (2, 2), (1, 1) and
    // (2, 2) with a side chain leave index 1 under (1, 1) and index 2 under (2, 2), so {1, 2} is
    // returned. If every alternative is refused, the array is empty.
    std::map<std::pair<int, int>, int> offered;
    for (int i = 0; i < configurations.GetCount(); ++i)
    {
        const DSP::IIOConfiguration& configuration = configurations.GetItem(i);
        if (!IsOffered(configuration))
            continue;
        const std::pair<int, int> key = KeyOf(configuration);
        std::map<std::pair<int, int>, int>::iterator found = offered.find(key);
        if (found == offered.end())
            offered[key] = i;
        else if (Replaces(configurations.GetItem(found->second), configuration))
            found->second = i;
    }

    Core::Array<int> indices(static_cast<int>(offered.size()));
    int position = 0;
    for (const auto& entry : offered)
        indices[position++] = entry.second;
    return indices;
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
