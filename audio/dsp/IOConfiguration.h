#pragma once

// Channel layouts of a processor: per-channel input and output descriptions,
// buses grouping consecutive channels, and one I/O configuration holding
// them. The process info (ProcessInfo.h) is a configuration with a list of
// alternatives.

#include "datamodel/objects/ObjectInfo.h"
#include "foundation/containers/Collections.h"
#include "foundation/containers/Containers.h"
#include "foundation/core/DynamicVector.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

class IInputInfo : public virtual DataModel::IConstObjectInfo
{
public:
    ~IInputInfo() override = default;
};

class IOutputInfo : public virtual DataModel::IConstObjectInfo
{
public:
    ~IOutputInfo() override = default;
};

class IBusInfo : public virtual DataModel::IConstObjectInfo
{
public:
    // Index of the bus's first channel among the configuration's channels of
    // the same direction.
    virtual int GetFirstChannel() const = 0;
    virtual int GetChannelsCount() const = 0;
    ~IBusInfo() override = default;
};

class IIOConfiguration : public virtual DataModel::IConstObjectInfo
{
public:
    virtual const Containers::IVector<IInputInfo>& GetInputs() const = 0;
    virtual const Containers::IVector<IOutputInfo>& GetOutputs() const = 0;
    virtual const Containers::IVector<IBusInfo>& GetInputBusses() const = 0;
    virtual const Containers::IVector<IBusInfo>& GetOutputBusses() const = 0;
    ~IIOConfiguration() override = default;

    // A configuration that declares no bus of a direction but has channels
    // in it counts as having one implicit bus 0 over all of them.
    int GetInputBussesCount() const;
    int GetOutputBussesCount() const;
    int GetInputBusChannelsCount(int bus) const;
    int GetOutputBusChannelsCount(int bus) const;
    // The declared bus, or null (also for the implicit bus).
    const IBusInfo* GetInputBus(int bus) const;
    const IBusInfo* GetOutputBus(int bus) const;
};

// One input channel; a new one is named "In".
class CInputInfo : public DataModel::CObjectInfo, public virtual IInputInfo
{
public:
    explicit CInputInfo(const char* name = "In", const char* comment = nullptr) : CObjectInfo(name, comment) {}
    CInputInfo(const CInputInfo& other) = default;
    CInputInfo& operator=(const CInputInfo& other) = default;
    using CObjectInfo::operator=;
    ~CInputInfo() override = default;
};

// One output channel; a new one is named "Out".
class COutputInfo : public DataModel::CObjectInfo, public virtual IOutputInfo
{
public:
    explicit COutputInfo(const char* name = "Out", const char* comment = nullptr) : CObjectInfo(name, comment) {}
    COutputInfo(const COutputInfo& other) = default;
    COutputInfo& operator=(const COutputInfo& other) = default;
    using CObjectInfo::operator=;
    ~COutputInfo() override = default;
};

// A run of consecutive channels with a name ("Main", "Aux", "Side Chain",
// "Input", "Output"). A new one has the empty name and both integers 0.
class CBusInfo : public DataModel::CObjectInfo, public virtual IBusInfo
{
public:
    explicit CBusInfo(const char* name = nullptr, int firstChannel = 0, int channelsCount = 0,
                      const char* comment = nullptr)
        : CObjectInfo(name, comment), m_firstChannel(firstChannel), m_channelsCount(channelsCount)
    {
    }
    CBusInfo(const CBusInfo& other) = default;
    // Name, comment and both integers; notifies once, after every field.
    CBusInfo& operator=(const CBusInfo& other);
    ~CBusInfo() override = default;

    // Copies name, comment, first channel and channels count of another bus;
    // the change event fires once, after every field is copied.
    virtual void Assign(const IBusInfo& other);
    int GetFirstChannel() const override { return m_firstChannel; }
    int GetChannelsCount() const override { return m_channelsCount; }

    void SetFirstChannel(int firstChannel) { m_firstChannel = firstChannel; }
    void SetChannelsCount(int channelsCount) { m_channelsCount = channelsCount; }

private:
    int m_firstChannel;
    int m_channelsCount;
};

// A description list held by value, seen from outside as an IVector of the
// item's interface (no bounds checks).
template <class Item, class Interface>
class TIODescriptionCollection
    : public CoreUtilities::TDynamicCollection<
          Item, Interface, Containers::IVector<Interface>,
          Core::TDynamicVector<Item, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>>
{
    typedef CoreUtilities::TDynamicCollection<
        Item, Interface, Containers::IVector<Interface>,
        Core::TDynamicVector<Item, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>>
        Base;

public:
    TIODescriptionCollection() = default;
    TIODescriptionCollection(const TIODescriptionCollection& other) = default;
    TIODescriptionCollection& operator=(const TIODescriptionCollection& other) = default;

    // Keeps the items up to the new count; every item added is a new one
    // (also where the storage still holds an item dropped by an earlier
    // shrink).
    void SetSize(int count)
    {
        if (count < 0)
            count = 0;
        const int oldCount = this->m_storage.GetSize();
        this->m_storage.SetSize(count, true);
        for (int i = oldCount; i < count; ++i)
            this->m_storage[i] = Item();
    }
    // Drops every item and makes `count` new ones.
    void Rebuild(int count)
    {
        if (count < 0)
            count = 0;
        this->m_storage.SetSize(0, true);
        SetSize(count);
    }

    Item& GetAt(int index) { return this->m_storage[index]; }
    const Item& GetAt(int index) const { return this->m_storage[index]; }
};

typedef TIODescriptionCollection<CInputInfo, IInputInfo> CInputInfos;
typedef TIODescriptionCollection<COutputInfo, IOutputInfo> COutputInfos;
typedef TIODescriptionCollection<CBusInfo, IBusInfo> CBusInfos;

// One channel layout.
class CIOConfiguration : public DataModel::CObjectInfo, public virtual IIOConfiguration
{
public:
    // Form A: inputsCount "In" and outputsCount "Out" descriptions (taking
    // name and comment of the given arrays when not null), one bus "Input"
    // over all inputs and one bus "Output" over all outputs when there are
    // such channels.
    explicit CIOConfiguration(int inputsCount = 0, int outputsCount = 0, const char* name = nullptr,
                              const CInputInfo* inputs = nullptr, const COutputInfo* outputs = nullptr);
    // Form B: as form A, with the given buses numbered consecutively from
    // channel 0 in array order; "Input"/"Output" is added only for a
    // direction that gets no bus.
    CIOConfiguration(int inputsCount, int outputsCount, const char* name, const CInputInfo* inputs,
                     const COutputInfo* outputs, int inputBusCount, int outputBusCount, const CBusInfo* inputBuses,
                     const CBusInfo* outputBuses);
    // Form C: the channels follow from the buses (numbered as in form B);
    // no default bus.
    CIOConfiguration(int inputBusCount, int outputBusCount, const CBusInfo* inputBuses, const CBusInfo* outputBuses,
                     const char* name);
    // Forms D and E: copies of another configuration.
    explicit CIOConfiguration(const IIOConfiguration& other);
    CIOConfiguration(const CIOConfiguration& other);
    ~CIOConfiguration() override = default;

    // Name, comment and the four lists (each as long as the other's, every
    // item taking the other item's texts, buses also both integers). The
    // configuration's change event fires once, at the end.
    CIOConfiguration& operator=(const CIOConfiguration& other);

    const Containers::IVector<IInputInfo>& GetInputs() const override { return m_inputs; }
    const Containers::IVector<IOutputInfo>& GetOutputs() const override { return m_outputs; }
    const Containers::IVector<IBusInfo>& GetInputBusses() const override { return m_inputBusses; }
    const Containers::IVector<IBusInfo>& GetOutputBusses() const override { return m_outputBusses; }

    // The owner's access to the lists.
    CInputInfos& GetInputs() { return m_inputs; }
    COutputInfos& GetOutputs() { return m_outputs; }
    CBusInfos& GetInputBusses() { return m_inputBusses; }
    CBusInfos& GetOutputBusses() { return m_outputBusses; }

protected:
    // Copies the four lists of another configuration (not the texts).
    void CopyListsFrom(const IIOConfiguration& other);

private:
    CInputInfos m_inputs;
    COutputInfos m_outputs;
    CBusInfos m_inputBusses;
    CBusInfos m_outputBusses;
};

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
