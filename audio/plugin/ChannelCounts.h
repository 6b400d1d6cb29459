#pragma once

// Channel-count rules shared by host bridges and the plug-in core: default
// counts of a configuration, the largest counts of a filter, side-chain
// detection, and the configurations a host bridge offers (one effect type per
// entry).
//
// A configuration's channel counts are the sizes of its input and output
// lists; its buses are the ones it declares (GetInputBusses,
// GetOutputBusses), without the implicit bus of a side that declares none.

#include "audio/dsp/IOConfiguration.h"
#include "audio/dsp/ProcessInfo.h"
#include "foundation/core/Array.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

// A missing side takes the other's count: inputs 0 takes the outputs, then
// outputs 0 takes the inputs; (0, 0) becomes (2, 2).
void ResolveDefaultChannelCounts(int& inputs, int& outputs);

// The configuration's counts, completed as ResolveDefaultChannelCounts does.
// A process info stands for its main configuration.
void GetConfigurationChannelCounts(const DSP::IIOConfiguration& configuration, int& inputs, int& outputs);

// The largest input and output channel counts over the main configuration
// and every alternative; a filter with inputs but no outputs gets 1 output.
void GetMaxChannelCounts(const DSP::IProcessInfo& info, int& maxInputs, int& maxOutputs);

// More than one input bus.
bool HasSideChainInput(const DSP::IIOConfiguration& configuration);

// With alternatives: whether one of them has a side-chain input; without:
// whether the main configuration has.
bool SupportsSideChainInput(const DSP::IProcessInfo& info);

// The indices of the alternatives a host bridge offers, ordered by (input
// channels, output channels): {0} for a filter without alternatives.
//
// A configuration without buses is valid with at most 8 channels per side;
// one with buses on a side when every bus has 1 to 9 channels. Its key is the
// channel count of its first bus of each side (or the side's channel count
// without buses). Of two valid configurations with the same key the later
// one wins when it has a side chain and the earlier has not, or when both
// agree on having one and the later has more output buses.
Core::Array<int> GetSupportedChannelConfigurations(const DSP::IProcessInfo& info);

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
