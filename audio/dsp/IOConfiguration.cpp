/*
 * Builds, copies and queries channel layouts: lists of input and output channels plus the buses
 * that group them. The constructors size the lists first, then number given buses consecutively
 * from channel 0; where no bus is given, one path adds a default bus and the other derives the
 * channels from the buses. Copying takes another layout's lists as they stand, without
 * renumbering. The query functions work on any configuration through its interface and treat
 * channels without a declared bus as one implicit bus 0.
 */
#include "audio/dsp/IOConfiguration.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

namespace {

int NotNegative(int count) { return count > 0 ? count : 0; }

// Bus i takes entry i of `buses` and starts where bus i - 1 ended: buses
// always follow each other without gap, in array order, whatever first
// channels the array holds. Answers the channels the buses cover.
int AssignConsecutiveBusses(CBusInfos& target, const CBusInfo* buses)
{
    // `buses` must hold at least as many entries as `target`, which the caller has already sized.
    int total = 0;
    const int count = target.GetCount();
    for (int i = 0; i < count; ++i)
    {
        CBusInfo& bus = target.GetAt(i);
        bus.Assign(buses[i]);
        // Has to follow Assign, which has just copied the array's own first channel into this bus.
        bus.SetFirstChannel(total);
        const int channels = bus.GetChannelsCount();
        // A negative count stays in its bus but does not pull later buses back: counts 2, -1 and 6
        // start at 0, 2 and 2, and the answer is 8.
        if (channels > 0)
            total += channels;
    }
    return total;
}

void AddDefaultBus(CBusInfos& busses, const char* name, int channelsCount)
{
    busses.SetSize(1);
    CBusInfo& bus = busses.GetAt(0);
    bus.SetName(name);
    bus.SetFirstChannel(0);
    bus.SetChannelsCount(channelsCount);
}

template <class Collection, class Interface>
void CopyDescriptions(Collection& target, const Containers::IVector<Interface>& source)
{
    const int count = source.GetCount();
    target.SetSize(count);
    for (int i = 0; i < count; ++i)
        target.GetAt(i).CopyFrom(source.GetItem(i));
}

// Buses go through Assign because the CopyFrom used for plain descriptions would leave their two
// integers behind.
void CopyBusses(CBusInfos& target, const Containers::IVector<IBusInfo>& source)
{
    const int count = source.GetCount();
    target.SetSize(count);
    for (int i = 0; i < count; ++i)
        target.GetAt(i).Assign(source.GetItem(i));
}

int BusChannelsCount(const Containers::IVector<IBusInfo>& busses, int channelsCount, int bus)
{
    if (bus < 0)
        return 0;
    if (bus < busses.GetCount())
        return busses.GetItem(bus).GetChannelsCount();
    // Only a list without buses gets here with bus 0, so that is the implicit bus: with 2 channels
    // and no declared bus, bus 0 has 2 channels and bus 1 has 0.
    return bus == 0 ? channelsCount : 0;
}

int BussesCount(const Containers::IVector<IBusInfo>& busses, int channelsCount)
{
    const int declared = busses.GetCount();
    // Declared buses win even when they cover fewer channels than there are.
    if (declared != 0)
        return declared;
    return channelsCount > 0 ? 1 : 0;
}

const IBusInfo* DeclaredBus(const Containers::IVector<IBusInfo>& busses, int bus)
{
    return bus >= 0 && bus < busses.GetCount() ? &busses.GetItem(bus) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Query functions

int IIOConfiguration::GetInputBussesCount() const { return BussesCount(GetInputBusses(), GetInputs().GetCount()); }

int IIOConfiguration::GetOutputBussesCount() const
{
    return BussesCount(GetOutputBusses(), GetOutputs().GetCount());
}

int IIOConfiguration::GetInputBusChannelsCount(int bus) const
{
    return BusChannelsCount(GetInputBusses(), GetInputs().GetCount(), bus);
}

int IIOConfiguration::GetOutputBusChannelsCount(int bus) const
{
    return BusChannelsCount(GetOutputBusses(), GetOutputs().GetCount(), bus);
}

// Null for the implicit bus, although GetInputBussesCount counts it: a loop up to that count must
// expect null at index 0.
const IBusInfo* IIOConfiguration::GetInputBus(int bus) const { return DeclaredBus(GetInputBusses(), bus); }

const IBusInfo* IIOConfiguration::GetOutputBus(int bus) const { return DeclaredBus(GetOutputBusses(), bus); }

// ---------------------------------------------------------------------------
// CBusInfo

CBusInfo& CBusInfo::operator=(const CBusInfo& other)
{
    Assign(other);
    return *this;
}

void CBusInfo::Assign(const IBusInfo& other)
{
    // Integers first, so that listeners of the change event see the whole
    // new bus.
    m_firstChannel = other.GetFirstChannel();
    m_channelsCount = other.GetChannelsCount();
    CopyFrom(other);
}

// ---------------------------------------------------------------------------
// CIOConfiguration

CIOConfiguration::CIOConfiguration(int inputsCount, int outputsCount, const char* name, const CInputInfo* inputs,
                                   const COutputInfo* outputs)
    : CIOConfiguration(inputsCount, outputsCount, name, inputs, outputs, 0, 0, nullptr, nullptr)
{
}

CIOConfiguration::CIOConfiguration(int inputsCount, int outputsCount, const char* name, const CInputInfo* inputs,
                                   const COutputInfo* outputs, int inputBusCount, int outputBusCount,
                                   const CBusInfo* inputBuses, const CBusInfo* outputBuses)
    : CObjectInfo(name)
{
    // Clamped in place, since the copy loops and the default bus below use the same variable.
    inputsCount = NotNegative(inputsCount);
    outputsCount = NotNegative(outputsCount);
    // Every channel of a new configuration carries the same default name.
    m_inputs.SetSize(inputsCount);
    m_outputs.SetSize(outputsCount);
    if (inputs != nullptr)
    {
        for (int i = 0; i < inputsCount; ++i)
            m_inputs.GetAt(i).CopyFrom(inputs[i]);
    }
    if (outputs != nullptr)
    {
        for (int i = 0; i < outputsCount; ++i)
            m_outputs.GetAt(i).CopyFrom(outputs[i]);
    }

    m_inputBusses.SetSize(NotNegative(inputBusCount));
    m_outputBusses.SetSize(NotNegative(outputBusCount));
    // The returned total is not used here: inputsCount alone sets the channels, so 4 inputs with
    // one bus of 2 leave channels 2 and 3 outside it.
    if (inputBuses != nullptr)
        AssignConsecutiveBusses(m_inputBusses, inputBuses);
    if (outputBuses != nullptr)
        AssignConsecutiveBusses(m_outputBusses, outputBuses);

    // Tests the list after sizing, so a positive inputBusCount rules out the default bus even when
    // inputBuses is null.
    if (m_inputBusses.GetCount() == 0 && inputsCount > 0)
        AddDefaultBus(m_inputBusses, "Input", inputsCount);
    if (m_outputBusses.GetCount() == 0 && outputsCount > 0)
        AddDefaultBus(m_outputBusses, "Output", outputsCount);
}

CIOConfiguration::CIOConfiguration(int inputBusCount, int outputBusCount, const CBusInfo* inputBuses,
                                   const CBusInfo* outputBuses, const char* name)
    : CObjectInfo(name)
{
    m_inputBusses.SetSize(NotNegative(inputBusCount));
    m_outputBusses.SetSize(NotNegative(outputBusCount));
    // Buses of 2 and 1 channels start at 0 and 2 and make 3 inputs; a null array makes none.
    if (inputBuses != nullptr)
        m_inputs.SetSize(AssignConsecutiveBusses(m_inputBusses, inputBuses));
    if (outputBuses != nullptr)
        m_outputs.SetSize(AssignConsecutiveBusses(m_outputBusses, outputBuses));
}

CIOConfiguration::CIOConfiguration(const IIOConfiguration& other) : CObjectInfo(other.GetName(), other.GetComment())
{
    CopyListsFrom(other);
}

CIOConfiguration::CIOConfiguration(const CIOConfiguration& other)
    : IConstObjectInfo(), IObjectInfo(), IIOConfiguration(), CObjectInfo(other)
{
    CopyListsFrom(other);
}

CIOConfiguration& CIOConfiguration::operator=(const CIOConfiguration& other)
{
    // Assigning to itself raises no change event.
    if (this == &other)
        return *this;
    CopyListsFrom(other);
    CopyNameAndComment(other);
    // Comes last, so that listeners find lists and texts already replaced.
    NotifyInfoChanged();
    return *this;
}

void CIOConfiguration::CopyListsFrom(const IIOConfiguration& other)
{
    CopyDescriptions(m_inputs, other.GetInputs());
    CopyDescriptions(m_outputs, other.GetOutputs());
    // First channels are copied unchanged, and a source without buses gives a copy without buses,
    // whose channels still count as the implicit bus.
    CopyBusses(m_inputBusses, other.GetInputBusses());
    CopyBusses(m_outputBusses, other.GetOutputBusses());
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
