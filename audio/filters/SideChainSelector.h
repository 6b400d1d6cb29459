#pragma once

// Decides what the side-chain channels of a block carry. The selector works
// on twice the main channel count: the first half of its channels is the
// main signal, the second half ("Aux") the side-chain signal. With "Side
// Chain" on, every channel passes through, so the side-chain half carries
// the auxiliary (external) input; with it off, the main half passes through
// and is also copied over the side-chain half, so whatever follows sees the
// main signal of this point of the chain as its side-chain signal.
//
// No audio state, no latency, no tail. An owner that places several
// selectors along one path enables the one matching its chosen source.

#include "audio/dsp/CoreFilterBase.h"
#include "audio/dsp/FilterProductInfo.h"
#include "audio/dsp/ProcessInfo.h"

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

class CSideChainSelector : public CBaseCoreDSPFilter
{
public:
    // Its latency is fixed by its class (none), whatever its settings.
    bool HasConstantLatency() const override { return true; }
    // `mainChannelsCount` m: a main configuration of 2m channels in buses
    // "Main" and "Aux" of m channels each and, for m >= 2, alternatives of
    // 2, 4, ... 2m channels laid out the same way. A negative count is taken
    // as 0.
    explicit CSideChainSelector(const int& mainChannelsCount);
    CSideChainSelector(const CSideChainSelector& other);
    CSideChainSelector& operator=(const CSideChainSelector&) = delete;
    ~CSideChainSelector() override;

    // IFilter
    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }

    bool UsesAuxInput() const { return useAuxInput; }

protected:
    // "Side Chain" above 0.5 switches the auxiliary input on; exactly 0.5,
    // a value that is not a number or a missing value switches it off.
    void UpdateParams(const Containers::IConstValueVector<double>& values) override;
    // Reads the configuration's input count once.
    void OnInit(const CAudioInitSettings& settings) override;
    void DoProcess(const CProcessingBlock& block) override;

private:
    CProcessInfo m_processInfo;
    bool useAuxInput;
    // The input count of the configuration chosen at Init; -1 before.
    int m_configuredInputsCount;
};

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
