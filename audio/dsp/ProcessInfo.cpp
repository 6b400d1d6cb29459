/*
 * Answers which I/O configurations a processor offers and picks the one that fits a request for
 * channels and buses. Alternatives are addressed by list index, and an index outside the list, -1
 * included, leads to the main configuration, which is the object itself. Selection runs from
 * SelectIOConfiguration through FindBestIOConfiguration and back through GetIOConfiguration, then
 * lowers the requested counts. CProcessInfo stores the alternatives and can derive its main
 * channels and buses from them, so the alternatives must be in place before either update is
 * called.
 */
#include "audio/dsp/ProcessInfo.h"

#include "audio/dsp/Filter.h"

#include <cstdint>

namespace Tavrel {
namespace Audio {
namespace DSP {

namespace {

// The operands here are sums and differences of int counts, so the negation cannot overflow 64
// bits.
inline std::int64_t Magnitude(std::int64_t value) { return value < 0 ? -value : value; }

int InputsCount(const IIOConfiguration& configuration) { return configuration.GetInputs().GetCount(); }
int OutputsCount(const IIOConfiguration& configuration) { return configuration.GetOutputs().GetCount(); }
int DeclaredInputBusses(const IIOConfiguration& configuration) { return configuration.GetInputBusses().GetCount(); }
int DeclaredOutputBusses(const IIOConfiguration& configuration)
{
    return configuration.GetOutputBusses().GetCount();
}

// The largest value of `measure` over the main configuration and every
// alternative.
template <class Measure>
int MaxOverConfigurations(const IProcessInfo& info, Measure measure)
{
    // Starting from the main configuration gives a valid answer for an empty list and keeps the
    // result from falling below the main configuration's own value.
    int best = measure(static_cast<const IIOConfiguration&>(info));
    const Containers::IVector<IIOConfiguration>& list = info.GetIOConfigurations();
    const int count = list.GetCount();
    for (int i = 0; i < count; ++i)
    {
        const int value = measure(list.GetItem(i));
        if (value > best)
            best = value;
    }
    return best;
}

// The alternative whose buses of one direction the main configuration takes
// over: the most declared buses, then the most channels; the earlier one on
// a full tie. -1 when no alternative has a bus or a channel of it.
template <class BussesOf, class ChannelsOf>
int BusCandidate(const Containers::IVector<IIOConfiguration>& list, BussesOf bussesOf, ChannelsOf channelsOf)
{
    // Starting at 0 buses and 0 channels with strict comparisons leaves an alternative that has
    // neither out of the choice. For (1 bus, 2 channels), (2, 2), (2, 6) the candidate moves from
    // 0 to 1 to 2; a further (2, 6) would not replace it.
    int candidate = -1;
    int candidateBusses = 0;
    int candidateChannels = 0;
    const int count = list.GetCount();
    for (int i = 0; i < count; ++i)
    {
        const IIOConfiguration& configuration = list.GetItem(i);
        const int busses = bussesOf(configuration);
        const int channels = channelsOf(configuration);
        if (busses > candidateBusses || (busses == candidateBusses && channels > candidateChannels))
        {
            candidate = i;
            candidateBusses = busses;
            candidateChannels = channels;
        }
    }
    return candidate;
}

void AssignBusses(CBusInfos& target, const Containers::IVector<IBusInfo>& source)
{
    const int count = source.GetCount();
    // The entries must exist before GetAt can hand them out, and buses the target held beyond the
    // source's count are dropped.
    target.SetSize(count);
    for (int i = 0; i < count; ++i)
        target.GetAt(i).Assign(source.GetItem(i));
}

} // namespace

// ---------------------------------------------------------------------------
// IProcessInfo queries

const IIOConfiguration& IProcessInfo::GetIOConfiguration(int index) const
{
    const Containers::IVector<IIOConfiguration>& list = GetIOConfigurations();
    if (index >= 0 && index < list.GetCount())
        return list.GetItem(index);
    return *this;
}

const IIOConfiguration& IProcessInfo::GetDefaultIOConfiguration() const
{
    // A stored index outside the list falls back to the main configuration,
    // by the same rule as a configuration index.
    return GetIOConfiguration(GetDefaultConfigurationIndex());
}

int IProcessInfo::GetIOConfigurationsCount() const
{
    // An empty list still counts as one choice, the main configuration, so a host has something to
    // offer.
    const int count = GetIOConfigurations().GetCount();
    return count > 0 ? count : 1;
}

const IIOConfiguration& IProcessInfo::GetIOConfigurationAt(int choice) const
{
    // A choice outside the offered ones answers the main configuration.
    return GetIOConfiguration(choice);
}

int IProcessInfo::GetIOConfigurationIndex(int choice) const
{
    // Without alternatives choice 0 becomes -1. Any other choice passes through unchecked, and
    // GetIOConfiguration later resolves one outside the list to the main configuration.
    if (GetIOConfigurations().GetCount() == 0 && choice == 0)
        return -1;
    return choice;
}

int IProcessInfo::GetMaxInputsCount() const { return MaxOverConfigurations(*this, DeclaredInputBusses); }

int IProcessInfo::GetMaxOutputsCount() const { return MaxOverConfigurations(*this, DeclaredOutputBusses); }

int IProcessInfo::GetMaxInputBusChannelsCount(int bus) const
{
    return MaxOverConfigurations(
        *this, [bus](const IIOConfiguration& configuration) { return configuration.GetInputBusChannelsCount(bus); });
}

int IProcessInfo::GetMaxOutputBusChannelsCount(int bus) const
{
    return MaxOverConfigurations(
        *this, [bus](const IIOConfiguration& configuration) { return configuration.GetOutputBusChannelsCount(bus); });
}

int IProcessInfo::FindBestIOConfiguration(int inputChannels, int outputChannels, int inputBusses,
                                          int outputBusses) const
{
    // Looks for the alternative with the fewest surplus channels among those that have enough.
    // With main 2 in / 2 out, request 1/1 and alternatives 2/4 and 1/2, the limit starts at 3 + 3
    // = 6; 2/4 has surplus 1 + 3 = 4 and is taken, then 1/2 with surplus 1 replaces it, so the
    // answer is index 1.
    const IIOConfiguration& main = *this;
    const std::int64_t mainIn = InputsCount(main);
    const std::int64_t mainOut = OutputsCount(main);
    const std::int64_t mainInBusses = main.GetInputBussesCount();
    const std::int64_t mainOutBusses = main.GetOutputBussesCount();
    const std::int64_t refIn = inputChannels >= 0 ? inputChannels : mainIn;
    const std::int64_t refOut = outputChannels >= 0 ? outputChannels : mainOut;

    const Containers::IVector<IIOConfiguration>& list = GetIOConfigurations();
    const int count = list.GetCount();
    if (count == 0)
        return -1;

    // The starting distances are sums, not differences: the main
    // configuration's counts plus the requested ones.
    int result = -1;
    // These sums also cap how oversized an alternative may be. With main 2/2 and request 2/2 the
    // limit is 8, so an 8/8 alternative with surplus 12 is not taken and the answer stays -1.
    std::int64_t bestIn = mainIn + refIn;
    std::int64_t bestOut = mainOut + refOut;
    std::int64_t bestInBusses = mainInBusses + inputBusses;
    std::int64_t bestOutBusses = mainOutBusses + outputBusses;

    for (int i = 0; i < count; ++i)
    {
        const IIOConfiguration& candidate = list.GetItem(i);
        const std::int64_t cIn = InputsCount(candidate);
        const std::int64_t cOut = OutputsCount(candidate);
        // The distance keeps its sign, as the tie rule below must tell too few buses (negative)
        // from too many (positive).
        const std::int64_t dInBusses = inputBusses == 0 ? 0 : candidate.GetInputBussesCount() - std::int64_t(inputBusses);
        const std::int64_t dOutBusses =
            outputBusses == 0 ? 0 : candidate.GetOutputBussesCount() - std::int64_t(outputBusses);

        // A full match ends the search at once, so the earliest one in the list wins whatever was
        // taken before it.
        if (cIn == refIn && cOut == refOut && dInBusses == 0 && dOutBusses == 0)
            return i;

        const std::int64_t dIn = cIn - refIn;
        const std::int64_t dOut = cOut - refOut;
        // Too few channels in either direction rule a candidate out, however well its buses fit.
        // After the first take, bestIn and bestOut are therefore never negative.
        if (dIn < 0 || dOut < 0)
            continue;

        const std::int64_t surplus = dIn + dOut;
        const std::int64_t reference = Magnitude(bestIn) + Magnitude(bestOut);
        bool take = surplus < reference;
        if (surplus == reference)
        {
            // On equal channel surplus a candidate short of buses may not replace a best one that
            // has enough. With 2 input buses requested, a best of 3 (distance 1) stays ahead of a
            // candidate with 1 (distance -1).
            const bool busShortfall =
                (dInBusses < 0 && bestInBusses >= 0) || (dOutBusses < 0 && bestOutBusses >= 0);
            // Otherwise the smaller total bus distance wins, and on equal totals the strict
            // comparison keeps the earlier alternative.
            take = !busShortfall && Magnitude(dInBusses) + Magnitude(dOutBusses) <
                                        Magnitude(bestInBusses) + Magnitude(bestOutBusses);
        }
        if (take)
        {
            result = i;
            bestIn = dIn;
            bestOut = dOut;
            bestInBusses = dInBusses;
            bestOutBusses = dOutBusses;
        }
    }
    return result;
}

int IProcessInfo::SelectIOConfiguration(int& inputsCount, int& outputsCount) const
{
    // The two zeros leave the bus counts open, so only channels decide here.
    const int index = FindBestIOConfiguration(inputsCount, outputsCount, 0, 0);
    const IIOConfiguration& chosen = GetIOConfiguration(index);
    const int chosenIn = InputsCount(chosen);
    const int chosenOut = OutputsCount(chosen);
    // An alternative is only chosen when it has at least the requested channels, so a count is
    // lowered only when the result is the main configuration. Without alternatives, main 2/2 and
    // request 6/2 give index -1 and an input count of 2.
    if (chosenIn < inputsCount)
        inputsCount = chosenIn;
    if (chosenOut < outputsCount)
        outputsCount = chosenOut;
    return index;
}

void IProcessInfo::SelectIOConfiguration(CAudioInitSettings& settings) const
{
    // The channel counts are passed by reference and clamped inside the record itself; only the
    // index comes back as a return value.
    settings.ioConfigurationIndex = SelectIOConfiguration(settings.inputsCount, settings.outputsCount);
}

void FitInitSettings(const IProcessInfo& info, CAudioInitSettings& settings) { info.SelectIOConfiguration(settings); }

// ---------------------------------------------------------------------------
// CProcessInfo

CProcessInfo::CProcessInfo() : CIOConfiguration(), m_defaultIndex(-1) {}

CProcessInfo::CProcessInfo(int inputsCount, int outputsCount, const CInputInfo* inputs, const COutputInfo* outputs)
    : CIOConfiguration(inputsCount, outputsCount, "Main", inputs, outputs), m_defaultIndex(-1)
{
}

CProcessInfo::CProcessInfo(int inputsCount, int outputsCount, const CInputInfo* inputs, const COutputInfo* outputs,
                           int inputBusCount, int outputBusCount, const CBusInfo* inputBuses,
                           const CBusInfo* outputBuses)
    : CIOConfiguration(inputsCount, outputsCount, "Main", inputs, outputs, inputBusCount, outputBusCount, inputBuses,
                       outputBuses),
      m_defaultIndex(-1)
{
}

CProcessInfo::CProcessInfo(const IIOConfiguration& main, int configurationsCount,
                           const CIOConfiguration* configurations, int defaultIndex)
    : CIOConfiguration(main), m_defaultIndex(defaultIndex)
{
    // The default index is stored as given, without a check against the list;
    // GetDefaultIOConfiguration applies the range rule when it is read.
    CopyConfigurations(configurationsCount, configurations);
}

CProcessInfo::CProcessInfo(int configurationsCount, const CIOConfiguration* configurations, int defaultIndex)
    : CIOConfiguration(0, 0, "Main"), m_defaultIndex(defaultIndex)
{
    CopyConfigurations(configurationsCount, configurations);
    // Must follow the copying, as the widths are measured on the stored alternatives.
    UpdateMainChannels();
}

CProcessInfo::CProcessInfo(const IProcessInfo& other)
    : CIOConfiguration(static_cast<const IIOConfiguration&>(other)),
      m_defaultIndex(other.GetDefaultConfigurationIndex())
{
    // The source shows its alternatives only through the interface, so each is rebuilt as a
    // concrete configuration that this object owns.
    const Containers::IVector<IIOConfiguration>& list = other.GetIOConfigurations();
    const int count = list.GetCount();
    m_configurations.SetSize(count);
    for (int i = 0; i < count; ++i)
        m_configurations.GetAt(i) = CIOConfiguration(list.GetItem(i));
}

CProcessInfo::CProcessInfo(const CProcessInfo& other)
    : IConstObjectInfo(),
      IObjectInfo(),
      IIOConfiguration(),
      IProcessInfo(),
      CIOConfiguration(other),
      m_configurations(other.m_configurations),
      m_defaultIndex(other.m_defaultIndex)
{
}

CProcessInfo& CProcessInfo::operator=(const CProcessInfo& other)
{
    if (this == &other)
        return *this;
    CIOConfiguration::operator=(other);
    const int count = other.m_configurations.GetCount();
    m_configurations.SetSize(count);
    for (int i = 0; i < count; ++i)
        m_configurations.GetAt(i) = other.m_configurations.GetAt(i);
    m_defaultIndex = other.m_defaultIndex;
    return *this;
}

void CProcessInfo::CopyConfigurations(int count, const CIOConfiguration* configurations)
{
    // A null array holds no configuration, whatever count comes with it.
    if (configurations == nullptr || count <= 0)
        return;
    m_configurations.SetSize(count);
    for (int i = 0; i < count; ++i)
        m_configurations.GetAt(i) = configurations[i];
}

void CProcessInfo::UpdateMainChannels()
{
    // The two maxima are independent and may come from different alternatives: 2 in / 6 out and 4
    // in / 2 out give main lists of 4 and 6.
    int inputs = 0;
    int outputs = 0;
    const int count = m_configurations.GetCount();
    for (int i = 0; i < count; ++i)
    {
        const CIOConfiguration& configuration = m_configurations.GetAt(i);
        if (InputsCount(configuration) > inputs)
            inputs = InputsCount(configuration);
        if (OutputsCount(configuration) > outputs)
            outputs = OutputsCount(configuration);
    }
    // The qualified call reaches the writable lists of the base class. With no alternatives both
    // lists become empty.
    CIOConfiguration::GetInputs().SetSize(inputs);
    CIOConfiguration::GetOutputs().SetSize(outputs);
}

void CProcessInfo::UpdateMainBusses()
{
    const Containers::IVector<IIOConfiguration>& list = m_configurations;
    if (list.GetCount() == 0)
        return;
    const int outputCandidate = BusCandidate(list, DeclaredOutputBusses, OutputsCount);
    const int inputCandidate = BusCandidate(list, DeclaredInputBusses, InputsCount);
    // Each direction is taken over separately, and one without a candidate keeps its present
    // buses. A candidate can win on channels alone with no declared bus, in which case the main
    // bus list becomes empty.
    if (outputCandidate >= 0)
        AssignBusses(CIOConfiguration::GetOutputBusses(), list.GetItem(outputCandidate).GetOutputBusses());
    if (inputCandidate >= 0)
        AssignBusses(CIOConfiguration::GetInputBusses(), list.GetItem(inputCandidate).GetInputBusses());
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
