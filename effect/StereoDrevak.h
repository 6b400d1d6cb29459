#pragma once

// The whole Flexible Distortion effect: one filter chain of gain, dynamics,
// equaliser, metering and limiting stages around the distortion core.
//
//   in gain -> in meter -> [sel 1: External] -> [sel 2: Input] -> gate
//   -> [sel 3: Gate] -> compressor -> make-up gain -> make-up meter
//   -> [sel 4: Comp] -> pre equaliser chain -> [sel 5: Preamp]
//   -> core -> core gain -> core meter -> post equaliser chain
//   -> out gain -> limiter -> out meter
//
// The chain routes N main channels through every member; the core also
// reads N side-chain channels that travel along beside them. The five
// side-chain selectors decide where those channels are taken from: exactly
// one of them runs for each "Side Chain" choice and copies the main
// channels of its point of the chain over the side-chain channels, or (for
// "External") lets through what the host delivered on the "Side Chain" bus.
// In a configuration without that bus the side-chain channels are silence,
// as from an unconnected side-chain input.
//
// Everything the effect adds to the chain (members, mapped parameters and
// outputs, enable conditions, I/O configurations, product description) is
// set up once, by the assembly routine that construction and copying share;
// processing, ramps and bypass fades are the chain's own. The members are
// fields of the effect: the chains refer to them without owning them.
//
// A NaN or infinite input sample never reaches a member: the effect reads it
// as 0 (through a copy of the block's inputs, never writing the caller's
// buffers) and counts it, so that a host can say how many it replaced.
//
// Threads: built on one thread; afterwards used like any filter (audio
// thread, or under the caller's processing lock). After Init, processing
// blocks no longer than the size given there and the output updates
// allocate nothing.

#include "audio/dsp/FilterChain.h"
#include "audio/filters/BiquadFilter.h"
#include "audio/filters/BrickwallLimiter.h"
#include "audio/filters/ButterworthFilters.h"
#include "audio/filters/CombFilter.h"
#include "audio/filters/GainFilter.h"
#include "audio/filters/GateCompressor.h"
#include "audio/filters/PeakMeter.h"
#include "audio/filters/ShelfFilters.h"
#include "audio/filters/SideChainSelector.h"
#include "audio/filters/SpectrumAnalyser.h"
#include "effect/DistortionCore.h"
#include "math/FunctionAggregates.h"
#include "math/FunctionCombination.h"
#include "math/UnaryFunctions.h"

#include <cstdint>

namespace PluginsFilters {

class CDrevak : public Tavrel::Audio::DSP::CFilterChain
{
public:
    typedef Tavrel::Audio::DSP::CAudioInitSettings CAudioInitSettings;
    typedef Tavrel::Audio::DSP::CProcessingBlock CProcessingBlock;
    typedef Tavrel::Audio::DSP::CFilterChain CFilterChain;
    typedef Tavrel::Audio::DSP::Filters::CGain CGain;
    typedef Tavrel::Audio::DSP::Filters::CPeakMeter CPeakMeter;
    typedef Tavrel::Audio::DSP::Filters::CSideChainSelector CSideChainSelector;
    typedef Tavrel::Audio::DSP::Filters::CSimpleGate CSimpleGate;
    typedef Tavrel::Audio::DSP::Filters::CSimpleCompressor CSimpleCompressor;
    typedef Tavrel::Audio::DSP::Filters::CBrickwallLimiter CBrickwallLimiter;
    typedef Tavrel::Audio::DSP::Filters::CButterworthHighPassFilter CButterworthHighPassFilter;
    typedef Tavrel::Audio::DSP::Filters::CButterworthLowPassFilter CButterworthLowPassFilter;
    typedef Tavrel::Audio::DSP::Filters::CLowShelfFilter CLowShelfFilter;
    typedef Tavrel::Audio::DSP::Filters::CHighShelfFilter CHighShelfFilter;
    typedef Tavrel::Audio::DSP::Filters::CPeakFilter CPeakFilter;
    typedef Tavrel::Audio::DSP::Filters::CCombFilter CCombFilter;
    typedef Tavrel::Audio::DSP::Filters::CSpectrumAnalyzer CSpectrumAnalyzer;
    typedef Tavrel::Math::TFunctionsOperation<&Tavrel::Math::FunctionsLibrary::Product> CResponseProduct;

    struct CSettings
    {
        // Main channels N (negative counts as 0).
        int channelsCount = 2;
    };

    // Member positions in the effect's chain.
    enum EMember
    {
        kInputGain = 0,
        kInputMeter,
        kSelector1,
        kSelector2,
        kGate,
        kSelector3,
        kCompressor,
        kMakeupGain,
        kMakeupMeter,
        kSelector4,
        kPreChain,
        kSelector5,
        kCore,
        kCoreGain,
        kCoreMeter,
        kPostChain,
        kOutputGain,
        kLimiter,
        kOutputMeter,
        kMembersCount
    };

    // Member positions inside the pre and the post chain.
    enum EEqualiserMember
    {
        kLowCut = 0,
        kLowShelf,
        kPeak1,
        kPeak2,
        kPeak3,
        kHighShelf,
        kHighCut,
        kComb,
        kEqualiserGain,
        kAnalyser,
        kEqualiserMeter,
        kEqualiserMembersCount
    };

    // The "Side Chain" choices.
    enum ESideChain
    {
        kSideChainInput = 0,
        kSideChainGate = 1,
        kSideChainComp = 2,
        kSideChainPreamp = 3,
        kSideChainExternal = 4
    };

    // Combined equaliser responses show no level below this, in dB (a notch
    // of the comb would otherwise read minus infinity).
    static constexpr double kResponseFloordB = -120.0;

    explicit CDrevak(const CSettings& settings);
    // A fresh chain around copies of the source's members, assembled anew;
    // the bypass managers take the source's states. Init the copy before
    // processing it.
    CDrevak(const CDrevak& other);
    CDrevak& operator=(const CDrevak&) = delete;
    ~CDrevak() override;

    // A new CDrevak (also for a CStereoDrevak); the caller owns it.
    IFilter* Clone() const override;
    // The chain's Init; clears the count of replaced input samples and
    // reserves the copy of the inputs for the largest block (256 samples
    // when not given).
    void Init(double sampleRate, const CAudioInitSettings& settings) override;
    // The chain's processing, from a copy of the inputs with every NaN or
    // infinite sample replaced by 0 when the block holds any. The six meters
    // keep what they are given and meter it together after the block that
    // leaves one of them without room for the next, or when they publish.
    void Process(const CProcessingBlock& block) override;
    // The chain's silent path; the meters likewise.
    bool ProcessSilentInput(const CProcessingBlock& block) override;
    // The meters' kept blocks metered, then the chain's update, its members
    // (and the equalisers' members) called as their own types.
    void UpdateOutputParams() override;
    // The chain's update in the same way, then both combined equaliser
    // responses.
    void UpdateOutputData() override;
    // Selectors: input and output channels max(2 x outputs, inputs); the
    // core: its inputs that count; every other member: the channels of input
    // bus 0 of the current configuration (its implicit bus when it declares
    // none), at most the effect's inputs. Then the chain's completion.
    void InitSubFilterSettings(CAudioInitSettings& settings, int memberPosition) override;
    // max(inputs, 2 x outputs) for the selectors, the chain's rule otherwise.
    int GetSubFilterMaxChannels(int member) const override;

    int GetChannelsCount() const { return m_channelsCount; }
    // The chain-level indexes of the two "Input EQ" curves.
    int GetPreResponseIndex() const { return m_preResponseIndex; }
    int GetPostResponseIndex() const { return m_postResponseIndex; }
    // The input parameter index of "Side Chain".
    int GetSideChainParamIndex() const { return m_sideChainParamIndex; }
    // Input samples (of every input channel the configuration reads) that
    // were NaN or infinite and were processed as 0 since Init.
    std::int64_t GetReplacedInputSamplesCount() const { return m_replacedInputSamples; }

    // The members, for owners and tests.
    const CDrevakCore& GetCore() const { return m_core; }
    const CFilterChain& GetPreChain() const { return m_pre.chain; }
    const CFilterChain& GetPostChain() const { return m_post.chain; }
    const CSideChainSelector& GetSelector(int index) const { return m_selectors[index]; }
    static bool IsSelector(int member);
    // True when every position of the chain and of both equaliser chains
    // holds the field that the publication's member walk gives for it, in
    // the same order (as the assembly leaves them).
    bool HoldsAssembledMembers() const;

    // The chain's own product description, built on first use and kept
    // until the process ends.
    static const Tavrel::Audio::DSP::CFilterProductInfo& GetDrevakProductInfo();

private:
    // One equaliser chain with its members and its combined response
    // |LC| x |LS| x |P1| x |P2| x |P3| x |HS| x |HC| x |Comb| x |gain| in dB.
    struct CEqualiser
    {
        explicit CEqualiser(int channelsCount);
        CEqualiser(const CEqualiser& other);
        CEqualiser& operator=(const CEqualiser&) = delete;

        CFilterChain chain;
        CButterworthHighPassFilter lowCut;
        CLowShelfFilter lowShelf;
        CPeakFilter peaks[3];
        CHighShelfFilter highShelf;
        CButterworthLowPassFilter highCut;
        CCombFilter comb;
        CGain gain;
        CSpectrumAnalyzer analyser;
        CPeakMeter meter;
        // The combined response: product -> floor -> dB. The product borrows
        // the members' gain curves, the composition its three stages.
        CResponseProduct product;
        Tavrel::Math::CConstantFunction floor;
        Tavrel::Math::CFunctionsCombination flooredProduct;
        Tavrel::Math::CFunctionsComposition composition;

        // Points the product and the composition at their entries.
        void LinkResponse();
    };

    // The steps shared by construction and copying.
    void Assemble();
    void AssembleEqualiser(CEqualiser& equaliser, Tavrel::DataModel::Objects::CParamInfo& frequency,
                           Tavrel::DataModel::Objects::CParamInfo& bandwidth);
    // A meter's Peak and Peak Hold of every channel, on `chain`'s last member.
    void MapMeterOutputs(CFilterChain& chain);
    void AddEqualiser(CEqualiser& equaliser, const char* enableName, const char* prefix,
                      const Tavrel::DataModel::Objects::IConstCurveInfo& response, int& responseIndex);
    // f(member) for the chain's members in their order, each as its own
    // type (an equaliser chain as its CEqualiser), and for an equaliser's
    // members likewise. The publication walks them so, with direct calls;
    // the chains hold exactly these fields from the assembly on.
    template <class F>
    void ForEachMember(F f);
    template <class F>
    static void ForEachEqualiserMember(CEqualiser& equaliser, F f);
    // update(member) for every member as ForEachMember and
    // ForEachEqualiserMember reach them, take(chain) for each equaliser's
    // chain after its members: the publication's walk.
    template <class FUpdate, class FTake>
    void PublishMembers(FUpdate update, FTake take);
    static bool HoldsAssembledMembers(const CEqualiser& equaliser);
    // Sets the combined curve's flag when a member's gain curve changed.
    void MoveResponseFlag(CEqualiser& equaliser, int responseIndex);
    // The enable states and fades of `source`'s bypass managers.
    static void CopyBypassStates(const CAggregateFilter& source, CAggregateFilter& target);
    // Takes every member out of the chains, last first.
    void DetachMembers();
    // Process without the meters' settling.
    void ProcessCleaned(const CProcessingBlock& block);
    // Meters what the six meters kept.
    void SettleMeters();
    // The same when one of them may not have room for another block.
    void SettleMetersWhenFull();
    static constexpr int kMetersCount = 6;

    // Members in processing order.
    int m_channelsCount;
    CGain m_inputGain;
    CPeakMeter m_inputMeter;
    CSideChainSelector m_selectors[5];
    CSimpleGate m_gate;
    CSimpleCompressor m_compressor;
    CGain m_makeupGain;
    CPeakMeter m_makeupMeter;
    CDrevakCore m_core;
    CGain m_coreGain;
    CPeakMeter m_coreMeter;
    CGain m_outputGain;
    CBrickwallLimiter m_limiter;
    CPeakMeter m_outputMeter;
    CEqualiser m_pre;
    CEqualiser m_post;
    int m_preResponseIndex;
    int m_postResponseIndex;
    int m_sideChainParamIndex;
    // The cleaned copy of a block's inputs, and the count of samples it
    // replaced.
    Tavrel::Audio::DSP::CDynamicAudioStreams m_cleanInputs;
    std::int64_t m_replacedInputSamples;
};

// The effect for two channels, as the product definition creates it.
class CStereoDrevak : public CDrevak
{
public:
    CStereoDrevak();
    ~CStereoDrevak() override;
};

} // namespace PluginsFilters
