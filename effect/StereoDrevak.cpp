/*
 * Runs audio through one chain of gains, meters, side-chain selectors, a gate, a compressor, two
 * equalisers, a distortion core and a limiter. The constructors end in Assemble, which adds the
 * members in order and sets up their parameters, bypass conditions, outputs and curves. Process
 * scans each block for NaN and infinite samples, feeds the chain a cleaned copy if it finds some,
 * and settles the six meters together once one is full. Publication visits the same members in the
 * same order by direct calls, then relinks the equalisers' combined responses and gathers their
 * members' change flags into one flag per response.
 */
#include "effect/StereoDrevak.h"

#include "audio/dsp/AudioStreamFunctions.h"
#include "audio/dsp/BypassManager.h"
#include "audio/dsp/RoutingTable.h"
#include "audio/filters/FilterDescriptions.h"
#include "datamodel/objects/CurveInfo.h"
#include "datamodel/objects/EnumerationTexts.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/ParamValueToText.h"
#include "datamodel/objects/PositionMapper.h"
#include "math/BinaryFunctions.h"
#include "math/FunctionsLibrary.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace PluginsFilters {

namespace {

using Tavrel::Audio::DSP::CBusInfo;
using Tavrel::Audio::DSP::CFilterProductInfo;
using Tavrel::Audio::DSP::CInputInfo;
using Tavrel::Audio::DSP::CIOConfiguration;
using Tavrel::Audio::DSP::CIOConfigurations;
using Tavrel::Audio::DSP::COutputInfo;
using Tavrel::Audio::DSP::CProcessInfo;
// Frequencies and bandwidths read as in the filters.
using Tavrel::Audio::DSP::Filters::NewFrequencyText;
using Tavrel::DataModel::Objects::CCurveInfo;
using Tavrel::DataModel::Objects::CEnumToText;
using Tavrel::DataModel::Objects::CLogPositionMapper;
using Tavrel::DataModel::Objects::CParamInfo;
using Tavrel::DataModel::Objects::kParamTypeInteger;
using Tavrel::DataModel::Objects::kParamTypeReal;
using Tavrel::Math::FunctionsLibrary;

// A negative channel count becomes 0, so that the loops and sizes built on it are empty rather
// than negative: -3 gives 0, 2 stays 2.
int NonNegative(int count) { return count > 0 ? count : 0; }

// Samples of the cleaned input copy reserved when Init is given no block
// size.
const int kDefaultCleanSamples = 256;

// NaN or infinite samples among the first n of a stream, resolved once
// for its memory, stride and flag (a stride-0 stream holds one value for
// all n; a stream without data reads as zeros).
std::int64_t CountNonFinite(const Tavrel::Audio::DSP::CResolvedStream& stream, int n)
{
    const float* data = stream.data;
    if (data == nullptr || stream.IsSilent())
        return 0;
    // Widened to 64 bits so that i * stride below cannot overflow an int.
    const long long stride = stream.stride;
    if (stride == 0)
        return std::isfinite(data[0]) ? 0 : n;
    std::int64_t count = 0;
    int i = 0;
    if (stride == 1)
    {
        // Four samples at a time: a float is not finite when its exponent
        // field is all ones.
        const __m128i exponent = _mm_set1_epi32(0x7F800000);
        // The number of set bits in a four-bit mask: entry 5, binary 0101, is 2, for samples 0 and
        // 2 of the group.
        static const int kBits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
        for (; i + 4 <= n; i += 4)
        {
            // The load is unaligned because data + i need not lie on a 16-byte boundary. Masking
            // drops sign and mantissa, so infinities and NaNs both compare equal to the bare
            // exponent pattern, while 1.0f leaves 0x3F800000 and does not.
            const __m128i bits = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)), exponent);
            count += kBits[_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(bits, exponent)))];
        }
    }
    // With stride 1 this is the tail: n = 10 leaves samples 8 and 9. With another stride i is
    // still 0 and the whole stream is read here.
    for (; i < n; ++i)
        count += std::isfinite(data[i * stride]) ? 0 : 1;
    return count;
}

// Enable conditions: the "Side Chain" choice of each selector, the dynamics
// ratios and the equaliser bands' last parameter.
bool IsSideChainInput(double value) { return value == 0.0; }
// The numbers are positions in the "Side Chain" list that Assemble builds,
// Input;Gate;Comp;Preamp;External, counted from 0. Reordering that list means changing these
// conditions with it.
bool IsSideChainGate(double value) { return value == 1.0; }
bool IsSideChainComp(double value) { return value == 2.0; }
bool IsSideChainPreamp(double value) { return value == 3.0; }
bool IsSideChainExternal(double value) { return value == 4.0; }
bool DiffersFromOne(double value) { return value != 1.0; }
// Exact as well, so a gain of -0.1 runs an equaliser band just as 0.1 does, and only 0 bypasses
// it.
bool DiffersFromZero(double value) { return value != 0.0; }

// Shared by the input, make-up, core and output gains and the gain in each equaliser, so a new
// range here changes all six. The format prints a sign and one decimal: 3 reads as +3.0.
CDrevak::CGain::CSettings GainSettings(int channelsCount)
{
    CDrevak::CGain::CSettings settings;
    settings.channelsCount = channelsCount;
    settings.minGain = -40.0;
    settings.maxGain = 40.0;
    settings.valueFormat = "%+.1f";
    return settings;
}

// Shared by all six meters. Their outputs are declared private, and MapMeterOutputs maps them
// through the private call to match.
CDrevak::CPeakMeter::CSettings MeterSettings(int channelsCount)
{
    CDrevak::CPeakMeter::CSettings settings;
    settings.channels = channelsCount;
    settings.minimum = -60.0;
    settings.maximum = 0.0;
    settings.maximumPeak = 10.0;
    settings.privateOutputs = true;
    return settings;
}

// Both cuts of an equaliser use these settings, so the highest order is 20 at either end.
Tavrel::Audio::DSP::Filters::CButterworthFilter::CSettings ButterworthSettings(int channelsCount)
{
    Tavrel::Audio::DSP::Filters::CButterworthFilter::CSettings settings;
    settings.channelsCount = channelsCount;
    settings.maxOrder = 20;
    return settings;
}

CDrevak::CCombFilter::CSettings CombSettings(int channelsCount)
{
    CDrevak::CCombFilter::CSettings settings;
    settings.channelsCount = channelsCount;
    return settings;
}

CDrevak::CSpectrumAnalyzer::CSettings AnalyserSettings(int channelsCount)
{
    CDrevak::CSpectrumAnalyzer::CSettings settings;
    settings.channels = channelsCount;
    // The same 20 to 22000 span as the response curve and the band frequencies in Assemble, so
    // spectrum and response cover the same axis.
    settings.minFrequency = 20.0;
    settings.maxFrequency = 22000.0;
    settings.minGain = -120.0;
    settings.monoSum = true;
    settings.phase = -1.0;
    return settings;
}

CDrevak::CBrickwallLimiter::CSettings LimiterSettings(int channelsCount)
{
    CDrevak::CBrickwallLimiter::CSettings settings;
    settings.channelsCount = channelsCount;
    settings.privateOutputs = true;
    return settings;
}

// Main and side-chain input buses of k channels each.
struct CSideChainBusses
{
    // Each bus is given its first channel and its channel count: k = 2 puts the main bus on
    // channels 0 and 1 and the side chain on 2 and 3.
    explicit CSideChainBusses(int k) : items{CBusInfo("", 0, k), CBusInfo("Side Chain", k, k)} {}
    CBusInfo items[2];
};

// Lists the channel layouts offered. For n = 2 the main one has 4 inputs and 2 outputs, and the
// alternatives are 2 in 1 out with buses, 1 in 1 out plain, 4 in 2 out with buses and 2 in 2 out
// plain, at indices 0 to 3.
CProcessInfo MakeProcessInfo(int n)
{
    // The main configuration: the side-chain bus follows the main bus.
    const CSideChainBusses mainBusses(n);
    CProcessInfo info(2 * n, n, nullptr, nullptr, 2, 0, mainBusses.items, nullptr);
    // With fewer than two channels the main configuration stands alone, without even a plain
    // alternative.
    if (n < 2)
        return info;

    CIOConfigurations& alternatives = info.GetIOConfigurations();
    alternatives.SetSize(2 * n);
    for (int k = 1; k <= n; ++k)
    {
        const CSideChainBusses busses(k);
        // Each k fills two neighbouring slots, 2k - 2 here and 2k - 1 below, so the 2n slots are
        // filled without a gap.
        alternatives.GetAt(2 * (k - 1)) = CIOConfiguration(2 * k, k, "", nullptr, nullptr, 2, 0, busses.items, nullptr);

        // k in, k out and no bus at all.
        CIOConfiguration plain(k, k, "");
        plain.GetInputBusses().SetSize(0);
        plain.GetOutputBusses().SetSize(0);
        alternatives.GetAt(2 * k - 1) = plain;
    }
    return info;
}

// f(i, member) for the nine members whose first curve (linear gain) forms
// an equaliser's response product, i from 0 to 8, each member as its own
// type: the per-block publication then reaches their curves and flags
// without virtual calls.
template <class TEqualiser, class F>
void ForEachResponseMember(TEqualiser& equaliser, F f)
{
    // The index is the member's slot in product, which both CEqualiser constructors create with
    // nine, so a new response member needs that count raised too. The order is not the chain's,
    // where the gain follows the comb; the analyser and the meter have no part in the response.
    f(0, equaliser.gain);
    f(1, equaliser.lowCut);
    f(2, equaliser.lowShelf);
    f(3, equaliser.peaks[0]);
    f(4, equaliser.peaks[1]);
    f(5, equaliser.peaks[2]);
    f(6, equaliser.highShelf);
    f(7, equaliser.highCut);
    f(8, equaliser.comb);
}

} // namespace

// ---------------------------------------------------------------------------
// Product description

const CFilterProductInfo& CDrevak::GetDrevakProductInfo()
{
    // Built by the first caller; released at process exit.
    static const CFilterProductInfo info("Orvane Audio", "Drevak", "1.0",
                                         "Copyright (c) Orvane Audio. All rights reserved.", "Flexible Distortion",
                                         Tavrel::Audio::DSP::kFilterCategoryUnclassified, "");
    return info;
}

// ---------------------------------------------------------------------------
// CEqualiser

CDrevak::CEqualiser::CEqualiser(int n)
    : chain(kEqualiserMembersCount),
      lowCut(ButterworthSettings(n)),
      lowShelf(n),
      peaks{CPeakFilter(n), CPeakFilter(n), CPeakFilter(n)},
      highShelf(n),
      highCut(ButterworthSettings(n)),
      comb(CombSettings(n)),
      gain(GainSettings(n)),
      analyser(AnalyserSettings(n)),
      meter(MeterSettings(n)),
      product(9, 0),
      floor(FunctionsLibrary::FromdB(kResponseFloordB)),
      flooredProduct(Tavrel::Math::TFunction<&FunctionsLibrary::Identity>::GetInstance(), &floor,
                     Tavrel::Math::TBinaryFunction<&FunctionsLibrary::Max>::GetInstance(), 0),
      composition(3, 0)
{
    // Has to come after the initialiser list, because it stores the addresses of product,
    // flooredProduct and the members' curves.
    LinkResponse();
}

// Copies the filters but builds the chain and the response functions anew. Those hold addresses
// inside their own object, such as that of floor, and copying them would tie the new equaliser to
// the old one. The chain stays empty until AssembleEqualiser fills it.
CDrevak::CEqualiser::CEqualiser(const CEqualiser& other)
    : chain(kEqualiserMembersCount),
      lowCut(other.lowCut),
      lowShelf(other.lowShelf),
      peaks{other.peaks[0], other.peaks[1], other.peaks[2]},
      highShelf(other.highShelf),
      highCut(other.highCut),
      comb(other.comb),
      gain(other.gain),
      analyser(other.analyser),
      meter(other.meter),
      product(9, 0),
      floor(FunctionsLibrary::FromdB(kResponseFloordB)),
      flooredProduct(Tavrel::Math::TFunction<&FunctionsLibrary::Identity>::GetInstance(), &floor,
                     Tavrel::Math::TBinaryFunction<&FunctionsLibrary::Max>::GetInstance(), 0),
      composition(3, 0)
{
    LinkResponse();
}

void CDrevak::CEqualiser::LinkResponse()
{
    // Run at every publication; the members mostly keep their curve
    // objects, and an entry that already points at its curve is left as it
    // is (the entries are borrowed, so setting one again changes nothing).
    const auto link = [](auto& aggregate, int i, const Tavrel::Math::IFunction* function) {
        if (aggregate.GetFunction(i) != function)
            aggregate.SetFunction(i, function);
    };
    ForEachResponseMember(*this, [&](int i, const auto& member) {
        const auto& curves = member.GetOutputCurves();
        // The slot holds the curve's address, not its values, and so has to be refreshed after a
        // member may have replaced its curve. A member without curves gets null, and GetValue(0)
        // is not called on it.
        link(product, i, curves.GetCount() > 0 ? &curves.GetValue(0) : nullptr);
    });
    link(composition, 0, &product);
    link(composition, 1, &flooredProduct);
    link(composition, 2, Tavrel::Math::TFunction<&FunctionsLibrary::TodB>::GetInstance());
}

// ---------------------------------------------------------------------------
// Construction and release

CDrevak::CDrevak(const CSettings& settings)
    : CFilterChain(kMembersCount),
      m_channelsCount(NonNegative(settings.channelsCount)),
      m_inputGain(GainSettings(m_channelsCount)),
      m_inputMeter(MeterSettings(m_channelsCount)),
      m_selectors{CSideChainSelector(m_channelsCount), CSideChainSelector(m_channelsCount),
                  CSideChainSelector(m_channelsCount), CSideChainSelector(m_channelsCount),
                  CSideChainSelector(m_channelsCount)},
      m_gate(m_channelsCount),
      m_compressor(m_channelsCount),
      m_makeupGain(GainSettings(m_channelsCount)),
      m_makeupMeter(MeterSettings(m_channelsCount)),
      m_core(m_channelsCount),
      m_coreGain(GainSettings(m_channelsCount)),
      m_coreMeter(MeterSettings(m_channelsCount)),
      m_outputGain(GainSettings(m_channelsCount)),
      m_limiter(LimiterSettings(m_channelsCount)),
      m_outputMeter(MeterSettings(m_channelsCount)),
      m_pre(m_channelsCount),
      m_post(m_channelsCount),
      m_preResponseIndex(-1),
      m_postResponseIndex(-1),
      m_sideChainParamIndex(-1),
      m_replacedInputSamples(0)
{
    // The members must exist by now, since the chains are about to store their addresses. The
    // three indices stay at -1 until this call assigns them.
    Assemble();
}

// The chain base is built fresh rather than copied, because the source's chain points at the
// source's members. Assemble then links this object's own copies, and the count of replaced
// samples restarts at 0.
CDrevak::CDrevak(const CDrevak& other)
    : IFilter(),
      CFilterChain(kMembersCount),
      m_channelsCount(other.m_channelsCount),
      m_inputGain(other.m_inputGain),
      m_inputMeter(other.m_inputMeter),
      m_selectors{other.m_selectors[0], other.m_selectors[1], other.m_selectors[2], other.m_selectors[3],
                  other.m_selectors[4]},
      m_gate(other.m_gate),
      m_compressor(other.m_compressor),
      m_makeupGain(other.m_makeupGain),
      m_makeupMeter(other.m_makeupMeter),
      m_core(other.m_core),
      m_coreGain(other.m_coreGain),
      m_coreMeter(other.m_coreMeter),
      m_outputGain(other.m_outputGain),
      m_limiter(other.m_limiter),
      m_outputMeter(other.m_outputMeter),
      m_pre(other.m_pre),
      m_post(other.m_post),
      m_preResponseIndex(-1),
      m_postResponseIndex(-1),
      m_sideChainParamIndex(-1),
      // Storage like the source's: a copy processed before its own Init
      // cleans without allocating either.
      m_cleanInputs(other.m_cleanInputs),
      m_replacedInputSamples(0)
{
    // Must precede the copying of bypass states, as the chain items those states belong to are
    // created here.
    Assemble();
    // The fresh bypass managers take the source's enable states and fades,
    // so that the copy starts (and, after Init, snaps) where the source is.
    CopyBypassStates(other, *this);
    // The call above sees each equaliser as a single item of the outer chain, so the filters
    // inside the two equalisers need calls of their own.
    CopyBypassStates(other.m_pre.chain, m_pre.chain);
    CopyBypassStates(other.m_post.chain, m_post.chain);
}

// Items are paired by position, which works because Assemble builds source and target in the same
// order.
void CDrevak::CopyBypassStates(const CAggregateFilter& source, CAggregateFilter& target)
{
    if (source.IsBypassed())
        target.SetBypass(true);
    // The shorter chain sets the limit, so chains of unequal length are not read past their end.
    const int count = std::min(source.GetFilterCount(), target.GetFilterCount());
    for (int i = 0; i < count; ++i)
    {
        const Tavrel::Audio::DSP::CFilterBypassManager* from = source.GetFilterItem(i)->GetBypassManager();
        Tavrel::Audio::DSP::CFilterBypassManager* to = target.GetFilterItem(i)->GetBypassManager();
        if (from != nullptr && to != nullptr)
            *to = *from;
    }
}

// C++ destroys the fields after this body and the chain base after them, so without this step the
// base would briefly hold pointers to members already gone.
CDrevak::~CDrevak() { DetachMembers(); }

void CDrevak::DetachMembers()
{
    // The chains keep no pointer to a member that is about to go.
    for (int i = GetFilterCount() - 1; i >= 0; --i)
        GetFilterItem(i)->SetFilter(nullptr, false);
    // Each equaliser has an inner chain that points at the filters beside it, so emptying the
    // outer chain alone is not enough.
    CEqualiser* equalisers[2] = {&m_post, &m_pre};
    for (CEqualiser* equaliser : equalisers)
        for (int i = equaliser->chain.GetFilterCount() - 1; i >= 0; --i)
            equaliser->chain.GetFilterItem(i)->SetFilter(nullptr, false);
}

// Returns a new object with members of its own, which the receiver has to delete.
Tavrel::Audio::DSP::IFilter* CDrevak::Clone() const { return new CDrevak(*this); }

// ---------------------------------------------------------------------------
// Processing

void CDrevak::Init(double sampleRate, const CAudioInitSettings& settings)
{
    // The chain goes first, so that the input count below is read from the configuration in force
    // after its Init.
    CFilterChain::Init(sampleRate, settings);
    m_replacedInputSamples = 0;
    const int count = GetIOConfiguration().GetInputs().GetCount();
    // A maxBlockSize of 512 reserves 512 samples for each input, while 0 or a negative size
    // reserves 256. The aim is that ProcessCleaned need not allocate; a block longer than the
    // reserve has to enlarge the buffers during processing.
    const int samples = settings.maxBlockSize > 0 ? settings.maxBlockSize : kDefaultCleanSamples;
    m_cleanInputs.GetStorage().SetSize(NonNegative(count), true);
    for (int i = 0; i < m_cleanInputs.GetCount(); ++i)
        m_cleanInputs.GetStorage()[i].SetSamplesCount(samples);
}

void CDrevak::Process(const CProcessingBlock& block)
{
    ProcessCleaned(block);
    // The meters keep their blocks: metered all six side by side, once
    // one of them may not have room for the next block.
    SettleMetersWhenFull();
}

bool CDrevak::ProcessSilentInput(const CProcessingBlock& block)
{
    // The answer is held until the meters have been checked, so this path keeps the same order as
    // Process: chain first, meters after.
    const bool answer = CFilterChain::ProcessSilentInput(block);
    SettleMetersWhenFull();
    return answer;
}

void CDrevak::UpdateOutputParams()
{
    // What the meters kept, metered together before they publish.
    SettleMeters();
    // The chains' own update, member by member in their order, each member
    // called directly as its own type rather than through the interface.
    PublishMembers(
        [](auto& member) {
            using TMember = std::remove_reference_t<decltype(member)>;
            // Naming the class in the call switches off virtual dispatch. That reaches the right
            // function because the members are fields held by value, whose declared type is their
            // real type.
            member.TMember::UpdateOutputParams();
        },
        [](auto& chain) { chain.TakeMemberOutputParams(); });
    // Comes after the members and the equalisers' own chains, so that the outer chain takes what
    // was published just now and not the values of the previous round.
    TakeMemberOutputParams();
}

// Works from the inside out: for an equaliser, update runs on its eleven filters and then take on
// its inner chain. The caller takes from the outer chain last, when the inner ones are already up
// to date.
template <class FUpdate, class FTake>
void CDrevak::PublishMembers(FUpdate update, FTake take)
{
    ForEachMember([&](auto& member) {
        // Decided at compile time for each member type, so update is not compiled for CEqualiser,
        // which sits in the outer chain only through its inner chain.
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(member)>, CEqualiser>)
        {
            ForEachEqualiserMember(member, update);
            take(member.chain);
        }
        else
            update(member);
    });
}

// The nineteen members in the order in which Assemble adds them. HoldsAssembledMembers compares by
// position, so a member added, removed or moved in one of the two places must change in the other
// as well.
template <class F>
void CDrevak::ForEachMember(F f)
{
    f(m_inputGain);
    f(m_inputMeter);
    f(m_selectors[0]);
    f(m_selectors[1]);
    f(m_gate);
    f(m_selectors[2]);
    f(m_compressor);
    f(m_makeupGain);
    f(m_makeupMeter);
    f(m_selectors[3]);
    f(m_pre);
    f(m_selectors[4]);
    f(m_core);
    f(m_coreGain);
    f(m_coreMeter);
    f(m_post);
    f(m_outputGain);
    f(m_limiter);
    f(m_outputMeter);
}

// The order of AssembleEqualiser, with the gain after the comb. ForEachResponseMember numbers the
// gain first, so positions from one list cannot be used with the other.
template <class F>
void CDrevak::ForEachEqualiserMember(CEqualiser& equaliser, F f)
{
    f(equaliser.lowCut);
    f(equaliser.lowShelf);
    f(equaliser.peaks[0]);
    f(equaliser.peaks[1]);
    f(equaliser.peaks[2]);
    f(equaliser.highShelf);
    f(equaliser.highCut);
    f(equaliser.comb);
    f(equaliser.gain);
    f(equaliser.analyser);
    f(equaliser.meter);
}

// True while the inner chain holds exactly its own filters in their assembled places. Addresses
// are compared position by position, and the final count catches a filter appended behind the last
// one.
bool CDrevak::HoldsAssembledMembers(const CEqualiser& equaliser)
{
    const CFilterChain& chain = equaliser.chain;
    int position = 0;
    bool same = true;
    // The cast only makes the shared visitor usable from a const context; the lambda compares
    // addresses and changes no member.
    ForEachEqualiserMember(const_cast<CEqualiser&>(equaliser), [&](auto& member) {
        same = same && chain.GetFilter(position) == &member;
        ++position;
    });
    return same && chain.GetFilterCount() == position;
}

// The same test for the outer chain. An equaliser must pass on both levels: its filters in place
// within its inner chain, and that inner chain in its place here.
bool CDrevak::HoldsAssembledMembers() const
{
    int position = 0;
    bool same = true;
    const_cast<CDrevak*>(this)->ForEachMember([&](auto& member) {
        const IFilter* expected;
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(member)>, CEqualiser>)
        {
            same = same && HoldsAssembledMembers(member);
            expected = &member.chain;
        }
        else
            expected = &member;
        same = same && GetFilter(position) == expected;
        ++position;
    });
    return same && GetFilterCount() == position;
}

void CDrevak::SettleMeters()
{
    // The same six meters that Assemble switches to deferred metering. One deferred there but left
    // out here would keep its blocks without being settled by this call, and SettleMetersWhenFull
    // has to test the same set.
    CPeakMeter* const meters[kMetersCount] = {&m_inputMeter, &m_makeupMeter, &m_pre.meter,
                                              &m_coreMeter,  &m_post.meter,  &m_outputMeter};
    CPeakMeter::SettleAll(meters, kMetersCount);
}

void CDrevak::SettleMetersWhenFull()
{
    // One full meter settles all six, so that SettleAll gets the complete set to work on side by
    // side.
    if (m_inputMeter.IsKeptFull() || m_makeupMeter.IsKeptFull() || m_pre.meter.IsKeptFull() ||
        m_coreMeter.IsKeptFull() || m_post.meter.IsKeptFull() || m_outputMeter.IsKeptFull())
        SettleMeters();
}

// Keeps NaN and infinity out of the chain, where recursive filters such as the cuts could hold
// them in their memory long after the block. The caller's input streams are not written to:
// replacements are made in m_cleanInputs.
void CDrevak::ProcessCleaned(const CProcessingBlock& block)
{
    Tavrel::Audio::DSP::IAudioStreams* inputs = block.inputs;
    const int samplesCount = block.samplesCount;
    if (inputs == nullptr || samplesCount <= 0)
    {
        // Without inputs or samples there is nothing to scan, and the chain decides what such a
        // block means.
        CFilterChain::Process(block);
        return;
    }

    // The channels the chain reads; the common block has nothing to clean
    // and is processed as it is.
    const int count = std::min(inputs->GetCount(), GetIOConfiguration().GetInputs().GetCount());
    std::int64_t found = 0;
    for (int i = 0; i < count; ++i)
        found += CountNonFinite(Tavrel::Audio::DSP::CResolvedStream::Resolve(inputs->GetItem(i)), samplesCount);
    if (found == 0)
    {
        CFilterChain::Process(block);
        return;
    }

    // Counts samples, not blocks: two bad samples in one channel and one in another add 3 to the
    // total since the last Init.
    m_replacedInputSamples += found;
    // Within the reserve from Init for blocks up to the size given there.
    m_cleanInputs.GetStorage().SetSize(count, false);
    for (int i = 0; i < count; ++i)
    {
        Tavrel::Audio::DSP::CDynamicAudioStream& clean = m_cleanInputs.GetStorage()[i];
        clean.SetSamplesCount(samplesCount);
        Tavrel::Audio::DSP::CopyStream(inputs->GetItem(i), clean, samplesCount);
        // A silent copy has nothing to replace, in line with CountNonFinite, which returns 0 for a
        // silent stream.
        if (clean.IsSilent())
            continue;
        float* data = clean.GetData();
        for (int s = 0; s < samplesCount; ++s)
            if (!std::isfinite(data[s]))
                data[s] = 0.0f;
    }
    // Only the inputs are redirected; the other fields, outputs included, stay those of the
    // caller's block.
    CProcessingBlock cleanBlock = block;
    cleanBlock.inputs = &m_cleanInputs;
    CFilterChain::Process(cleanBlock);
}

bool CDrevak::IsSelector(int member)
{
    // The argument is a position in the chain, not an index into m_selectors: counted from 0,
    // Assemble puts the selectors at 2, 3, 5, 9 and 11.
    return member == kSelector1 || member == kSelector2 || member == kSelector3 || member == kSelector4 ||
           member == kSelector5;
}

// ---------------------------------------------------------------------------
// Assembly

void CDrevak::MapMeterOutputs(CFilterChain& chain)
{
    // Must directly follow the AddFilter call for the meter, because mapping refers to the filter
    // added last. The chain is passed in since a meter may sit in the outer chain or in an
    // equaliser's. Channel c starts at kOutputsPerChannel * c.
    for (int c = 0; c < m_channelsCount; ++c)
    {
        chain.MapPrivateOutputParam(CPeakMeter::kOutputsPerChannel * c + CPeakMeter::kPeak);
        chain.MapPrivateOutputParam(CPeakMeter::kOutputsPerChannel * c + CPeakMeter::kPeakHold);
    }
}

// Fills an equaliser's inner chain; mapping and bypass calls refer to the filter added last. The
// two templates are reused, with name and default rewritten before a mapping, so a band that left
// one unset would inherit the previous band's value. The bandwidth default is not touched and
// stays at 1 octave.
void CDrevak::AssembleEqualiser(CEqualiser& equaliser, CParamInfo& frequency, CParamInfo& bandwidth)
{
    CFilterChain& chain = equaliser.chain;
    // The published curve is the one in dB; LinkResponse multiplies curve 0, the linear gain.
    const int curveGaindB = 1;

    // Low cut: runs while its slope is not 0.
    chain.AddFilter(&equaliser.lowCut, false);
    // The count before mapping is the index that the low cut's first parameter will get, so adding
    // kParamSlope finds the slope in the chain's numbering. Reading it after MapAllInputParams
    // would point past the low cut's parameters.
    const int lowCutFirst = chain.GetInputParamInfos().GetCount();
    chain.MapAllInputParams("LC ");
    chain.SetBypassSource(lowCutFirst + Tavrel::Audio::DSP::Filters::CButterworthFilter::kParamSlope, DiffersFromZero);
    chain.MapOutputCurve(curveGaindB);

    // Low shelf.
    chain.AddFilter(&equaliser.lowShelf, false);
    frequency.SetName("LS Frequency");
    frequency.SetDefault(125.0);
    chain.MapInputParam(CLowShelfFilter::kParamFrequency, &frequency);
    // The mapping call returns the gain's index in the chain, and that same parameter then decides
    // whether the shelf runs.
    chain.SetBypassSource(chain.MapInputParamWithPrefix(CLowShelfFilter::kParamGain, "LS "), DiffersFromZero);
    chain.MapOutputCurve(curveGaindB);

    // Three bells.
    static const char* const kPeakFrequencyNames[3] = {"P1 Frequency", "P2 Frequency", "P3 Frequency"};
    static const char* const kPeakBandwidthNames[3] = {"P1 Bandwidth", "P2 Bandwidth", "P3 Bandwidth"};
    static const char* const kPeakPrefixes[3] = {"P1 ", "P2 ", "P3 "};
    // Each default doubles the one before, in a run that starts at 125 for the low shelf and goes
    // on to 2000 for the high shelf and 4000 for the comb.
    static const double kPeakFrequencies[3] = {250.0, 500.0, 1000.0};
    for (int n = 0; n < 3; ++n)
    {
        chain.AddFilter(&equaliser.peaks[n], false);
        frequency.SetName(kPeakFrequencyNames[n]);
        frequency.SetDefault(kPeakFrequencies[n]);
        chain.MapInputParam(CPeakFilter::kParamFrequency, &frequency);
        bandwidth.SetName(kPeakBandwidthNames[n]);
        chain.MapInputParam(CPeakFilter::kParamBandwidth, &bandwidth);
        chain.SetBypassSource(chain.MapInputParamWithPrefix(CPeakFilter::kParamGain, kPeakPrefixes[n]),
                              DiffersFromZero);
        chain.MapOutputCurve(curveGaindB);
    }

    // High shelf.
    chain.AddFilter(&equaliser.highShelf, false);
    frequency.SetName("HS Frequency");
    frequency.SetDefault(2000.0);
    chain.MapInputParam(CHighShelfFilter::kParamFrequency, &frequency);
    chain.SetBypassSource(chain.MapInputParamWithPrefix(CHighShelfFilter::kParamGain, "HS "), DiffersFromZero);
    chain.MapOutputCurve(curveGaindB);

    // High cut.
    chain.AddFilter(&equaliser.highCut, false);
    const int highCutFirst = chain.GetInputParamInfos().GetCount();
    chain.MapAllInputParams("HC ");
    chain.SetBypassSource(highCutFirst + Tavrel::Audio::DSP::Filters::CButterworthFilter::kParamSlope,
                          DiffersFromZero);
    chain.MapOutputCurve(curveGaindB);

    // Comb.
    chain.AddFilter(&equaliser.comb, false);
    frequency.SetName("Comb Frequency");
    frequency.SetDefault(4000.0);
    chain.MapInputParam(CCombFilter::kParamFreq, &frequency);
    chain.SetBypassSource(chain.MapInputParamWithPrefix(CCombFilter::kParamMix, "Comb "), DiffersFromZero);
    // The comb has a curve numbering of its own, hence its constant instead of curveGaindB.
    chain.MapOutputCurve(CCombFilter::kCurveGaindB);

    // Gain.
    chain.AddFilter(&equaliser.gain, false);
    chain.MapAllInputParams();

    // Analyser: off by default; shows its first spectrum.
    chain.AddFilter(&equaliser.analyser, false);
    // A switch of its own decides here, not the value of one of the filter's parameters as with
    // the bands.
    chain.AddBypassParam("Analysis", false);
    chain.MapOutputCurve(0);

    // Meter.
    chain.AddFilter(&equaliser.meter, false);
    MapMeterOutputs(chain);
}

void CDrevak::AddEqualiser(CEqualiser& equaliser, const char* enableName, const char* prefix,
                           const Tavrel::DataModel::Objects::IConstCurveInfo& response, int& responseIndex)
{
    // AssembleEqualiser must have run before, because the MapAll calls can only pass on what the
    // inner chain has already mapped. Prefixes add up: "LS Frequency" in the inner chain becomes
    // "Pre LS Frequency" here.
    AddFilter(&equaliser.chain, false);
    AddBypassParam(enableName, true);
    MapAllInputParams(prefix);
    MapAllPrivateOutputParams(prefix);
    // The index is kept for SetOutputCurve and MoveResponseFlag. The response is added ahead of
    // the equaliser's own curves.
    responseIndex = AddOutputCurve(response);
    MapAllOutputCurves(prefix);
}

// The order of the AddFilter calls is the order of processing. Mapping, fixed values and bypass
// sources refer to the filter added last, so these lines have to stay with their filter.
void CDrevak::Assemble()
{
    const int n = m_channelsCount;

    // The meters keep each block and are metered together after it.
    CPeakMeter* const meters[kMetersCount] = {&m_inputMeter, &m_makeupMeter, &m_pre.meter,
                                              &m_coreMeter,  &m_post.meter,  &m_outputMeter};
    for (CPeakMeter* meter : meters)
        meter->SetDeferred(true);

    // 1. Descriptions.
    SetProductInfo(GetDrevakProductInfo());
    SetProcessInfo(MakeProcessInfo(n));

    // 2. The combined response's description and the two templates of the
    //    equaliser bands.
    const CCurveInfo response("Input EQ", "", CParamInfo(kParamTypeReal, 20.0, 22000.0, 20.0, "Freq", "Hz", ""),
                              CParamInfo(kParamTypeReal, -40.0, 40.0, 0.0, "Gain", "dB", ""));
    // The range is given twice, to the parameter and to its position mapper, and both must change
    // together. A logarithmic scale also needs a lower end above 0.
    CParamInfo frequency(kParamTypeReal, 20.0, 22000.0, 20.0, "Freq", "Hz", "", NewFrequencyText(),
                         new CLogPositionMapper(kParamTypeReal, 20.0, 22000.0));
    CParamInfo bandwidth(kParamTypeReal, 0.01, 10.0, 1.0, "Bandwidth", "Oct", "", NewFrequencyText(),
                         new CLogPositionMapper(kParamTypeReal, 0.01, 10.0));

    // 3, 4. Input gain and meter.
    AddFilter(&m_inputGain, false);
    MapAllInputParams("In ");
    AddFilter(&m_inputMeter, false);
    MapMeterOutputs(*this);

    // 5. The side-chain source.
    m_sideChainParamIndex =
        AddInputParam(CParamInfo(kParamTypeInteger, 0.0, 4.0, 0.0, "Side Chain", "", "",
                                 new CEnumToText("Input;Gate;Comp;Preamp;External", 0)));

    // 6, 7. External passes every channel; Input copies the main channels.
    AddFilter(&m_selectors[0], false);
    // Fixed at 1 for this selector and at 0 for the other four. All five listen to the one "Side
    // Chain" parameter, and as each of its values 0 to 4 meets exactly one condition, a single
    // selector is enabled at a time.
    SetFixedParamValue(0, 1.0);
    SetBypassSource(m_sideChainParamIndex, IsSideChainExternal);
    AddFilter(&m_selectors[1], false);
    SetFixedParamValue(0, 0.0);
    SetBypassSource(m_sideChainParamIndex, IsSideChainInput);

    // 8, 9. Gate (its ratio is its second parameter).
    AddFilter(&m_gate, false);
    const int gateFirst = GetInputParamInfos().GetCount();
    MapAllInputParams("G ");
    SetBypassSource(gateFirst + 1, DiffersFromOne);
    MapAllPrivateOutputParams("G ");
    AddFilter(&m_selectors[2], false);
    SetFixedParamValue(0, 0.0);
    SetBypassSource(m_sideChainParamIndex, IsSideChainGate);

    // 10 to 13. Compressor, make-up gain and meter.
    AddFilter(&m_compressor, false);
    const int compressorFirst = GetInputParamInfos().GetCount();
    MapAllInputParams("C ");
    SetBypassSource(compressorFirst + 1, DiffersFromOne);
    MapAllPrivateOutputParams();
    AddFilter(&m_makeupGain, false);
    MapAllInputParams("Makeup ");
    AddFilter(&m_makeupMeter, false);
    MapMeterOutputs(*this);
    // Placed behind the make-up gain, so the Comp choice takes the compressed signal with make-up
    // applied.
    AddFilter(&m_selectors[3], false);
    SetFixedParamValue(0, 0.0);
    SetBypassSource(m_sideChainParamIndex, IsSideChainComp);

    // 14, 15. Pre equaliser.
    AssembleEqualiser(m_pre, frequency, bandwidth);
    AddEqualiser(m_pre, "Pre Enable", "Pre ", response, m_preResponseIndex);
    AddFilter(&m_selectors[4], false);
    SetFixedParamValue(0, 0.0);
    SetBypassSource(m_sideChainParamIndex, IsSideChainPreamp);

    // 16 to 18. The core with its gain and meter, all three enabled by
    // "Drevation".
    AddFilter(&m_core, false);
    const int drevation = AddBypassParam("Drevation", true);
    MapAllInputParams();
    MapAllOutputParams();
    MapAllPrivateOutputParams();
    MapAllOutputCurves();
    AddFilter(&m_coreGain, false);
    SetBypassSource(drevation);
    MapAllInputParams();
    AddFilter(&m_coreMeter, false);
    SetBypassSource(drevation);
    MapMeterOutputs(*this);

    // 19. Post equaliser.
    AssembleEqualiser(m_post, frequency, bandwidth);
    AddEqualiser(m_post, "Post Enable", "Post ", response, m_postResponseIndex);

    // 20 to 22. Output gain, limiter and meter.
    AddFilter(&m_outputGain, false);
    MapAllInputParams("Out ");
    AddFilter(&m_limiter, false);
    AddBypassParam("Limiter", true);
    MapAllPrivateOutputParams();
    AddFilter(&m_outputMeter, false);
    MapMeterOutputs(*this);

    // 23. The combined responses.
    SetOutputCurve(m_preResponseIndex, &m_pre.composition);
    // Until here the slots from AddEqualiser had only a description. They are given the address of
    // composition, so LinkResponse can exchange its parts without setting the curve again.
    SetOutputCurve(m_postResponseIndex, &m_post.composition);
}

// ---------------------------------------------------------------------------
// Channel counts

void CDrevak::InitSubFilterSettings(CAudioInitSettings& settings, int memberPosition)
{
    const int inputsCount = GetCurrentInputsCount();
    const int outputsCount = GetCurrentOutputsCount();
    // Wide enough for main and side-chain channels even when the input has no side chain: 4 in 2
    // out gives 4, and so does the plain 2 in 2 out.
    const int widest = std::max(2 * outputsCount, inputsCount);
    if (IsSelector(memberPosition))
    {
        settings.inputsCount = widest;
        settings.outputsCount = widest;
    }
    else if (memberPosition == kCore)
    {
        // The core gets the side-chain channels as inputs too, but its output count is left as it
        // came.
        settings.inputsCount = widest;
    }
    else
    {
        // A configuration that declares no input bus has its implicit bus
        // over every input: no bus that does not exist is read.
        const int mainBus = GetIOConfiguration().GetInputBusChannelsCount(0);
        // The other members work on the main bus alone: with 4 inputs split into two buses of 2,
        // they are set up for 2.
        settings.inputsCount = std::min(mainBus, inputsCount);
    }
    CFilterChain::InitSubFilterSettings(settings, memberPosition);
}

int CDrevak::GetSubFilterMaxChannels(int member) const
{
    // The same width that InitSubFilterSettings gives the selectors; the two formulas must agree,
    // or a selector would be set up for a different width than is reported here.
    if (IsSelector(member))
        return std::max(GetCurrentInputsCount(), 2 * GetCurrentOutputsCount());
    return CFilterChain::GetSubFilterMaxChannels(member);
}

// ---------------------------------------------------------------------------
// Combined responses

void CDrevak::MoveResponseFlag(CEqualiser& equaliser, int responseIndex)
{
    // One pass: each raised member flag is taken (cleared) as it is found.
    bool changed = false;
    // All nine members are visited instead of stopping at the first raised flag. Several changes
    // thus raise the response flag once, and none is left over to raise it again next time.
    ForEachResponseMember(equaliser, [&](int, auto& member) {
        auto& flags = member.GetOutputCurvesDirty();
        // A member's own flag collection is read and cleared in place.
        if (Tavrel::Audio::DSP::CDirtyFlags* plain = Tavrel::Audio::DSP::AsPlainFlags(flags))
        {
            auto& storage = plain->GetStorage();
            if (storage.GetSize() > 0 && Tavrel::Audio::DSP::PlainFlagIsSet(storage[0]))
            {
                Tavrel::Audio::DSP::SetPlainFlag(storage[0], false);
                changed = true;
            }
            // Leaves only the lambda, and the loop goes on with the next member. The lines below
            // serve flag collections that are reached through the interface.
            return;
        }
        if (flags.GetCount() <= 0)
            return;
        auto& flag = flags.GetItem(0);
        if (flag.IsDirty())
        {
            flag.ClearDirty();
            changed = true;
        }
    });
    if (!changed)
        return;
    IDirtyFlags& own = GetOutputCurvesDirty();
    // The index is -1 before Assemble has set it, and the upper bound covers a flag list shorter
    // than expected.
    if (responseIndex >= 0 && responseIndex < own.GetCount())
        own.GetItem(responseIndex).SetDirty();
}

void CDrevak::UpdateOutputData()
{
    // As UpdateOutputParams: the chains' own update with direct calls.
    PublishMembers(
        [](auto& member) {
            using TMember = std::remove_reference_t<decltype(member)>;
            member.TMember::UpdateOutputData();
        },
        [](auto& chain) { chain.TakeMemberOutputData(); });
    TakeMemberOutputData();
    // The members may just have replaced their curves, so the responses are relinked before their
    // flags are raised; a reader who sees the flag then finds current curves. MoveResponseFlag
    // clears member flags and therefore comes last, after the chains have taken their data.
    m_pre.LinkResponse();
    m_post.LinkResponse();
    MoveResponseFlag(m_pre, m_preResponseIndex);
    MoveResponseFlag(m_post, m_postResponseIndex);
}

// ---------------------------------------------------------------------------
// CStereoDrevak

namespace {

// Two channels per bus, so the main configuration has four inputs, main and side chain, and two
// outputs. It is a function so that the settings can be built inside the constructor's initialiser
// list.
CDrevak::CSettings StereoSettings()
{
    CDrevak::CSettings settings;
    settings.channelsCount = 2;
    return settings;
}

} // namespace

CStereoDrevak::CStereoDrevak() : CDrevak(StereoSettings()) {}

CStereoDrevak::~CStereoDrevak() {}

} // namespace PluginsFilters
