/*
 * Checks how bus and channel descriptions, IO configurations and process infos are built, copied,
 * queried and matched to requested channel counts. Small helpers flatten the interface lists into
 * plain vectors, so one comparison covers a whole list. The tests climb from single descriptions
 * to CIOConfiguration and then to CProcessInfo, which is itself the main configuration and also
 * holds a list of alternatives. Where an index is selected or looked up, -1 stands for that main
 * configuration and 0 upwards for the alternatives. Each test builds its own objects, so none
 * depends on another having run.
 */
#include "audio/dsp/Filter.h"
#include "audio/dsp/IOConfiguration.h"
#include "audio/dsp/ProcessInfo.h"

#include "foundation/tests/allocation/AllocationCounter.h"
#include "foundation/core/Command.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tavrel::Audio::DSP;
using Tavrel::Containers::IVector;

namespace {

// Copies each name into a std::string, so the result compares by text rather than by pointer and
// stays as it was if the list changes later. A std::string cannot be built from a null pointer, so
// every item must have a name.
std::vector<std::string> Names(const IVector<IInputInfo>& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.push_back(list.GetItem(i).GetName());
    return names;
}

std::vector<std::string> Names(const IVector<IOutputInfo>& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.push_back(list.GetItem(i).GetName());
    return names;
}

// A comparable snapshot of one bus. The bus comment is left out, so two lists that compare equal
// through BusView may still differ in their comments.
struct BusView
{
    std::string name;
    int first;
    int count;
    bool operator==(const BusView& other) const
    {
        return name == other.name && first == other.first && count == other.count;
    }
};

// GoogleTest prints the two sides of a failed comparison with this operator. It is found because
// it shares the namespace of BusView; without it a failure would show raw bytes instead of the
// name and range.
std::ostream& operator<<(std::ostream& out, const BusView& bus)
{
    return out << "{\"" << bus.name << "\", " << bus.first << ", " << bus.count << "}";
}

// Keeps the order of the list, so a position in an expected vector is also the bus index.
std::vector<BusView> Busses(const IVector<IBusInfo>& list)
{
    std::vector<BusView> busses;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        const IBusInfo& bus = list.GetItem(i);
        busses.push_back({bus.GetName(), bus.GetFirstChannel(), bus.GetChannelsCount()});
    }
    return busses;
}

// Expected lists of this type stand in parentheses inside the EXPECT macros, because the
// preprocessor would otherwise split the braces at their commas into several macro arguments.
typedef std::vector<std::string> Texts;

// Counts how often an event fires. The command is bound to this object, so a counter must stay
// alive and in place for as long as its command is connected.
struct CEventCounter
{
    int count = 0;
    void OnEvent() { ++count; }
    Tavrel::Core::TCommand<CEventCounter> command{this, &CEventCounter::OnEvent};
};

// A configuration of `inputs` x `outputs` channels with the default buses.
CIOConfiguration Plain(int inputs, int outputs) { return CIOConfiguration(inputs, outputs); }

} // namespace

// ---------------------------------------------------------------------------
// Descriptions and collections

TEST(IOConfigurationTest, NewDescriptions)
{
    // The temporaries live until the comparison has finished, so the returned text pointers can
    // still be read there.
    EXPECT_STREQ(CInputInfo().GetName(), "In");
    EXPECT_STREQ(CInputInfo().GetComment(), "");
    EXPECT_STREQ(COutputInfo().GetName(), "Out");
    // Unlike a new input or output, a new bus has no default name, and it covers no channels.
    const CBusInfo bus;
    EXPECT_STREQ(bus.GetName(), "");
    EXPECT_EQ(bus.GetFirstChannel(), 0);
    EXPECT_EQ(bus.GetChannelsCount(), 0);

    // Without channels there is nothing for a default bus to cover, so neither direction gets one.
    const CIOConfiguration empty;
    EXPECT_STREQ(empty.GetName(), "");
    EXPECT_EQ(empty.GetInputs().GetCount(), 0);
    EXPECT_EQ(empty.GetInputBusses().GetCount(), 0);
    EXPECT_EQ(empty.GetOutputBusses().GetCount(), 0);
}

TEST(IOConfigurationTest, BusAssignCopiesEverythingAndNotifiesOnceAfterwards)
{
    // Name, first channel and channel count all differ from the "", 0 and 0 of a new bus, so a
    // field that is not copied shows up below.
    const CBusInfo source("Side Chain", 2, 3, "aux input");
    CBusInfo target;
    // Reads the bus from inside the notification. A plain counter could not tell whether the event
    // fires before or after the fields are written. The starting -1 is no real channel count, so
    // it also reveals a callback that never ran.
    struct CProbe
    {
        CBusInfo* bus;
        int seenChannels = -1;
        int calls = 0;
        void OnEvent()
        {
            ++calls;
            seenChannels = bus->GetChannelsCount();
        }
    } probe{&target};
    Tavrel::Core::TCommand<CProbe> command(&probe, &CProbe::OnEvent);
    target.GetInfoChangedEvent().Connect(&command);

    target.Assign(source);
    EXPECT_STREQ(target.GetName(), "Side Chain");
    EXPECT_STREQ(target.GetComment(), "aux input");
    EXPECT_EQ(target.GetFirstChannel(), 2);
    EXPECT_EQ(target.GetChannelsCount(), 3);
    // Four values change with one call, yet listeners hear of it once and not once per field.
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.seenChannels, 3) << "listeners see the whole new bus";

    CBusInfo assigned;
    assigned = source;
    EXPECT_EQ(assigned.GetChannelsCount(), 3);
    // The command and the probe are declared after the target and so are destroyed before it; the
    // command is disconnected while both ends still exist.
    target.GetInfoChangedEvent().DisconnectAll(&command);
}

TEST(IOConfigurationTest, CollectionsKeepOldItemsAndMakeNewOnes)
{
    CInputInfos inputs;
    inputs.SetSize(2);
    inputs.GetAt(0).SetName("L");
    inputs.GetAt(1).SetName("R");
    // Growing from 2 to 4 leaves the first two items alone and appends items with the default
    // name.
    inputs.SetSize(4);
    EXPECT_EQ(Names(inputs), (Texts{"L", "R", "In", "In"}));
    inputs.SetSize(1);
    EXPECT_EQ(Names(inputs), (Texts{"L"}));
    // Items dropped by a shrink do not come back with a later growth.
    inputs.SetSize(3);
    EXPECT_EQ(Names(inputs), (Texts{"L", "In", "In"}));
    // SetSize(2) would have kept "L" at the front of the list; Rebuild replaces the surviving
    // items as well.
    inputs.Rebuild(2);
    EXPECT_EQ(Names(inputs), (Texts{"In", "In"}));

    CBusInfos busses;
    busses.SetSize(2);
    // Gives the second bus visible values, so that the shrink to 1 and the growth back to 2 would
    // expose an old item being reused.
    busses.GetAt(1).Assign(CBusInfo("Aux", 2, 2));
    busses.SetSize(1);
    busses.SetSize(2);
    EXPECT_EQ(Busses(busses), (std::vector<BusView>{{"", 0, 0}, {"", 0, 0}}));
}

// ---------------------------------------------------------------------------
// Building configurations

TEST(IOConfigurationTest, FormAGivesDefaultChannelsAndBusses)
{
    // Only the first input has a comment, and the outputs are passed as null below, so given and
    // default descriptions are both covered.
    const CInputInfo inputs[2] = {CInputInfo("Left", "l"), CInputInfo("Right")};
    const CIOConfiguration named(2, 3, "Stereo", inputs, nullptr);
    EXPECT_STREQ(named.GetName(), "Stereo");
    EXPECT_EQ(Names(named.GetInputs()), (Texts{"Left", "Right"}));
    EXPECT_STREQ(named.GetInputs().GetItem(0).GetComment(), "l");
    // A null array with a count of 3 still makes three outputs, each with the default name.
    EXPECT_EQ(Names(named.GetOutputs()), (Texts{"Out", "Out", "Out"}));
    // Each direction that has channels gets one bus over all of them: channels 0 and 1 for the
    // inputs, 0 to 2 for the outputs.
    EXPECT_EQ(Busses(named.GetInputBusses()), (std::vector<BusView>{{"Input", 0, 2}}));
    EXPECT_EQ(Busses(named.GetOutputBusses()), (std::vector<BusView>{{"Output", 0, 3}}));

    // A direction with no channels gets no default bus, so the output side stays empty.
    const CIOConfiguration sink(1, 0);
    EXPECT_EQ(sink.GetInputBusses().GetCount(), 1);
    EXPECT_EQ(sink.GetOutputBusses().GetCount(), 0);
}

TEST(IOConfigurationTest, FormBNumbersBussesConsecutively)
{
    // Both buses claim to start at channel 0. The constructor numbers them anew from their sizes:
    // "Main" takes channels 0 and 1, so "Side Chain" starts at 0 + 2 = 2.
    const CBusInfo given[2] = {CBusInfo("Main", 0, 2), CBusInfo("Side Chain", 0, 2)};
    const CIOConfiguration four(4, 2, "Side", nullptr, nullptr, 2, 0, given, nullptr);
    EXPECT_EQ(Busses(four.GetInputBusses()), (std::vector<BusView>{{"Main", 0, 2}, {"Side Chain", 2, 2}}));
    EXPECT_EQ(Names(four.GetInputs()), (Texts{"In", "In", "In", "In"}));
    // The default bus is decided for each direction by itself: the inputs have their own buses,
    // while the outputs were given a count of 0 and get "Output".
    EXPECT_EQ(Busses(four.GetOutputBusses()), (std::vector<BusView>{{"Output", 0, 2}}));

    // Two buses given for two inputs: no "Input" bus (ranges are not
    // checked against the channels).
    const CIOConfiguration two(2, 2, nullptr, nullptr, nullptr, 2, 0, given, nullptr);
    EXPECT_EQ(two.GetInputBusses().GetCount(), 2);
    EXPECT_EQ(Busses(two.GetOutputBusses()), (std::vector<BusView>{{"Output", 0, 2}}));

    // Bus counts without arrays: new empty buses, and still no default one.
    const CIOConfiguration blank(2, 2, nullptr, nullptr, nullptr, 1, 1, nullptr, nullptr);
    EXPECT_EQ(Busses(blank.GetInputBusses()), (std::vector<BusView>{{"", 0, 0}}));
    EXPECT_EQ(Busses(blank.GetOutputBusses()), (std::vector<BusView>{{"", 0, 0}}));
}

TEST(IOConfigurationTest, FormCDerivesChannelsFromBusses)
{
    // The first channel of 7 is ignored in this form too. The sizes 2 and 1 give 3 inputs, with
    // the buses starting at 0 and at 2.
    const CBusInfo given[2] = {CBusInfo("Main", 7, 2), CBusInfo("Aux", 7, 1)};
    const CIOConfiguration configuration(2, 0, given, nullptr, "Busses");
    EXPECT_STREQ(configuration.GetName(), "Busses");
    EXPECT_EQ(Names(configuration.GetInputs()), (Texts{"In", "In", "In"}));
    EXPECT_EQ(Busses(configuration.GetInputBusses()), (std::vector<BusView>{{"Main", 0, 2}, {"Aux", 2, 1}}));
    // Channels come from the buses alone here, so a direction without buses has no channels and
    // gets no default bus either.
    EXPECT_EQ(configuration.GetOutputs().GetCount(), 0);
    EXPECT_EQ(configuration.GetOutputBusses().GetCount(), 0);

    // The typed null pointer selects the constructor that takes bus arrays. Five arguments with
    // bare nullptr in the last three places would fit the form with a name in third place just as
    // well, and the call would be ambiguous.
    const CBusInfo* const noBusses = nullptr;
    const CIOConfiguration noArrays(1, 2, noBusses, noBusses, nullptr);
    // The buses are made from the counts alone and are empty, so the channels derived from them
    // add up to 0.
    EXPECT_EQ(noArrays.GetInputs().GetCount(), 0);
    EXPECT_EQ(noArrays.GetOutputBusses().GetCount(), 2);
}

TEST(IOConfigurationTest, CopiesAndAssignment)
{
    COutputInfo outputs[2] = {COutputInfo("A"), COutputInfo("B")};
    CIOConfiguration source(1, 2, "Source", nullptr, outputs);
    // Starts at channel 1 although it is the only bus. A copy that numbered its buses anew would
    // move it to 0, so the checks below show that ranges are copied as they stand.
    source.GetInputBusses().GetAt(0).Assign(CBusInfo("Side Chain", 1, 1));
    source.SetComment("note");

    // Has more inputs and fewer outputs than the source, so the assignment must shrink one list
    // from 2 to 1 and grow the other from 0 to 2.
    CIOConfiguration target(2, 0, "Target");
    CEventCounter events;
    target.GetInfoChangedEvent().Connect(&events.command);
    target = source;
    // Name, comment, channels and buses are all replaced, but the assignment raises the event of
    // the configuration a single time.
    EXPECT_EQ(events.count, 1);
    target.GetInfoChangedEvent().DisconnectAll(&events.command);
    EXPECT_STREQ(target.GetName(), "Source");
    EXPECT_STREQ(target.GetComment(), "note");
    EXPECT_EQ(target.GetInputs().GetCount(), 1);
    EXPECT_EQ(Names(target.GetOutputs()), (Texts{"A", "B"}));
    EXPECT_EQ(Busses(target.GetInputBusses()), (std::vector<BusView>{{"Side Chain", 1, 1}}));
    EXPECT_EQ(Busses(target.GetOutputBusses()), (std::vector<BusView>{{"Output", 0, 2}}));

    const CIOConfiguration copy(source);
    // The cast selects the constructor that reads through the interface; without it the copy
    // constructor would be chosen again and this path would go untested.
    const CIOConfiguration fromInterface(static_cast<const IIOConfiguration&>(source));
    for (const CIOConfiguration* c : {&copy, &fromInterface})
    {
        EXPECT_STREQ(c->GetComment(), "note");
        EXPECT_EQ(Names(c->GetOutputs()), (Texts{"A", "B"}));
        EXPECT_EQ(Busses(c->GetInputBusses()), Busses(source.GetInputBusses()));
    }
    // Changes the source after copying, since equal contents alone would not rule out a shared
    // list.
    source.GetOutputs().GetAt(0).SetName("changed");
    EXPECT_STREQ(copy.GetOutputs().GetItem(0).GetName(), "A") << "copies share no storage";
}

TEST(IOConfigurationTest, BusQueriesAddAnImplicitBus)
{
    CIOConfiguration undeclared(2, 1);
    // Removes the default bus but keeps the two inputs, which leaves channels that no bus
    // describes.
    undeclared.GetInputBusses().SetSize(0);
    // The queries then answer as if one bus covered all inputs: bus 0 has 2 channels, and any
    // other index, negative ones included, has 0.
    EXPECT_EQ(undeclared.GetInputBussesCount(), 1);
    EXPECT_EQ(undeclared.GetInputBusChannelsCount(0), 2);
    EXPECT_EQ(undeclared.GetInputBusChannelsCount(1), 0);
    EXPECT_EQ(undeclared.GetInputBusChannelsCount(-1), 0);
    // The implicit bus exists only in the counts. There is no object behind it, so callers must
    // expect null even for an index below GetInputBussesCount().
    EXPECT_EQ(undeclared.GetInputBus(0), nullptr);

    const CBusInfo given[2] = {CBusInfo("Main", 0, 2), CBusInfo("Side Chain", 0, 1)};
    const CIOConfiguration declared(3, 2, nullptr, nullptr, nullptr, 2, 0, given, nullptr);
    EXPECT_EQ(declared.GetInputBussesCount(), 2);
    EXPECT_EQ(declared.GetInputBusChannelsCount(1), 1);
    // Stops the test here on null, because the next line reads through the pointer.
    ASSERT_NE(declared.GetInputBus(1), nullptr);
    EXPECT_STREQ(declared.GetInputBus(1)->GetName(), "Side Chain");
    EXPECT_EQ(declared.GetInputBus(2), nullptr);
    EXPECT_EQ(declared.GetOutputBussesCount(), 1);
    EXPECT_EQ(declared.GetOutputBusChannelsCount(0), 2);

    // With neither buses nor channels there is no implicit bus, and bus 0 has no channels.
    const CIOConfiguration none;
    EXPECT_EQ(none.GetInputBussesCount(), 0);
    EXPECT_EQ(none.GetOutputBusChannelsCount(0), 0);
}

// ---------------------------------------------------------------------------
// Process info

TEST(ProcessInfoTest, MainConfigurationFromChannelCounts)
{
    const CProcessInfo info(2, 2, nullptr, nullptr);
    EXPECT_STREQ(info.GetName(), "Main");
    EXPECT_EQ(Names(info.GetInputs()), (Texts{"In", "In"}));
    EXPECT_EQ(Names(info.GetOutputs()), (Texts{"Out", "Out"}));
    EXPECT_EQ(Busses(info.GetInputBusses()), (std::vector<BusView>{{"Input", 0, 2}}));
    EXPECT_EQ(Busses(info.GetOutputBusses()), (std::vector<BusView>{{"Output", 0, 2}}));
    // The list holds only alternatives. The main configuration is the process info itself, which
    // is why the lookups below are compared with the address of info.
    EXPECT_EQ(info.GetIOConfigurations().GetCount(), 0);
    EXPECT_EQ(info.GetDefaultConfigurationIndex(), -1);
    // With an empty list the main configuration counts as the single choice: position 0 leads to
    // it, and its index is -1 rather than 0.
    EXPECT_EQ(info.GetIOConfigurationsCount(), 1);
    EXPECT_EQ(&info.GetIOConfigurationAt(0), static_cast<const IIOConfiguration*>(&info));
    EXPECT_EQ(info.GetIOConfigurationIndex(0), -1);
    EXPECT_EQ(&info.GetDefaultIOConfiguration(), static_cast<const IIOConfiguration*>(&info));
    // Counts input buses and not channels: there are two inputs but one bus, so the answer is 1.
    EXPECT_EQ(info.GetMaxInputsCount(), 1);

    const CProcessInfo silent(0, 0);
    EXPECT_EQ(silent.GetInputBusses().GetCount(), 0);
    EXPECT_EQ(silent.GetInputBussesCount(), 0);
    EXPECT_EQ(silent.GetMaxInputsCount(), 0);

    EXPECT_STREQ(CProcessInfo().GetName(), "") << "the default main configuration has no name";
    EXPECT_EQ(CProcessInfo().GetDefaultConfigurationIndex(), -1);

    // The first bus has an empty name, and it stays empty; the default name "Input" is not filled
    // in for given buses.
    const CBusInfo given[2] = {CBusInfo("", 0, 2), CBusInfo("Side Chain", 0, 2)};
    const CProcessInfo withBusses(4, 2, nullptr, nullptr, 2, 0, given, nullptr);
    EXPECT_STREQ(withBusses.GetName(), "Main");
    EXPECT_EQ(Busses(withBusses.GetInputBusses()), (std::vector<BusView>{{"", 0, 2}, {"Side Chain", 2, 2}}));
}

TEST(ProcessInfoTest, ConfigurationLookups)
{
    const CIOConfiguration list[3] = {Plain(1, 1), Plain(2, 2), Plain(4, 4)};
    const CProcessInfo info(Plain(4, 4), 3, list, 1);
    // Once there are alternatives the main configuration is no longer counted, so positions and
    // indices are the same from here on.
    EXPECT_EQ(info.GetIOConfigurationsCount(), 3);
    EXPECT_EQ(&info.GetIOConfiguration(2), &info.GetIOConfigurations().GetItem(2));
    // An index outside 0 to 2, on either side, falls back to the main configuration instead of
    // failing.
    EXPECT_EQ(&info.GetIOConfiguration(-1), static_cast<const IIOConfiguration*>(&info));
    EXPECT_EQ(&info.GetIOConfiguration(3), static_cast<const IIOConfiguration*>(&info));
    EXPECT_EQ(&info.GetDefaultIOConfiguration(), &info.GetIOConfigurations().GetItem(1));
    EXPECT_EQ(&info.GetIOConfigurationAt(0), &info.GetIOConfigurations().GetItem(0));
    EXPECT_EQ(info.GetIOConfigurationIndex(2), 2);

    // Bus sizes 1 and 3 are split unlike the main configuration's single bus of 2, so each maximum
    // below can be traced to one configuration.
    const CBusInfo side[2] = {CBusInfo("", 0, 1), CBusInfo("Side Chain", 0, 3)};
    const CIOConfiguration busList[2] = {Plain(1, 1), CIOConfiguration(4, 0, nullptr, nullptr, nullptr, 2, 0, side,
                                                                         nullptr)};
    const CProcessInfo bussed(Plain(2, 2), 2, busList, -1);
    // The input bus counts are 1 for the main configuration and 1 and 2 for the alternatives, so
    // the maximum is 2.
    EXPECT_EQ(bussed.GetMaxInputsCount(), 2);
    EXPECT_EQ(bussed.GetMaxOutputsCount(), 1);
    // Bus 0 has 2 channels in the main configuration and 1 in both alternatives, so the 2 shows
    // that the main one takes part. Bus 1 exists only in the second alternative, with 3 channels.
    EXPECT_EQ(bussed.GetMaxInputBusChannelsCount(0), 2);
    EXPECT_EQ(bussed.GetMaxInputBusChannelsCount(1), 3);
    EXPECT_EQ(bussed.GetMaxOutputBusChannelsCount(0), 2);
}

TEST(ProcessInfoTest, FindBestIOConfigurationTable)
{
    const CIOConfiguration steps[3] = {Plain(1, 1), Plain(2, 2), Plain(4, 4)};
    const CIOConfiguration wide[1] = {Plain(8, 8)};
    const CBusInfo oneBus[1] = {CBusInfo("Main", 0, 2)};
    const CBusInfo twoBusses[2] = {CBusInfo("Main", 0, 1), CBusInfo("Side Chain", 0, 1)};
    // Same channels but different input bus counts, 1 and 2, so only the bus request can separate
    // the two.
    const CIOConfiguration bussed[2] = {CIOConfiguration(2, 2, "A", nullptr, nullptr, 1, 0, oneBus, nullptr),
                                        CIOConfiguration(2, 2, "B", nullptr, nullptr, 2, 0, twoBusses, nullptr)};
    // Here the channels differ as well: A is 2x2 with one input bus, B is 1x1 with two.
    const CIOConfiguration exactBusses[2] = {CIOConfiguration(2, 2, "A", nullptr, nullptr, 1, 0, oneBus, nullptr),
                                             CIOConfiguration(1, 1, "B", nullptr, nullptr, 2, 0, twoBusses,
                                                              nullptr)};

    const CProcessInfo fourWithSteps(Plain(4, 4), 3, steps, -1);
    const CProcessInfo fourAlone(4, 4);
    CProcessInfo fourAndEight(4, 4);
    fourAndEight.GetIOConfigurations().SetSize(1);
    fourAndEight.GetIOConfigurations().GetAt(0) = wide[0];
    const CProcessInfo stereoBussed(Plain(2, 2), 2, bussed, -1);
    const CProcessInfo exact(Plain(2, 2), 2, exactBusses, -1);

    // A request of -1 channels means all channels of the main configuration, and 0 buses accepts
    // any bus count. An expected -1 is the main configuration. For 3x3 the candidates 1x1 and 2x2
    // are too small, so 4x4 wins with one spare channel each way. For inputs 1 and outputs -1 the
    // request becomes 1x4, which only 4x4 can hold. A lone 8x8 is taken for a request of 4x4, but
    // for 1x1 its surplus of 7 each way is too much.
    struct Case
    {
        const char* name;
        const CProcessInfo* info;
        int in, out, inBusses, outBusses;
        int expected;
    } cases[] = {
        {"exact match", &fourWithSteps, 2, 2, 0, 0, 1},
        {"smallest surplus", &fourWithSteps, 3, 3, 0, 0, 2},
        {"more than any alternative", &fourWithSteps, 5, 5, 0, 0, -1},
        {"all channels match an alternative", &fourWithSteps, -1, -1, 0, 0, 2},
        {"only inputs given", &fourWithSteps, 1, -1, 0, 0, 2},
        {"no alternatives", &fourAlone, 2, 2, 0, 0, -1},
        {"no alternatives, all channels", &fourAlone, -1, -1, 0, 0, -1},
        {"wider alternative beats an exact main", &fourAndEight, -1, -1, 0, 0, 0},
        {"surplus above the starting reference", &fourAndEight, 1, 1, 0, 0, -1},
        {"bus count breaks a channel tie", &stereoBussed, 1, 1, 2, 0, 1},
        {"any bus count keeps the first", &stereoBussed, 1, 1, 0, 0, 0},
        {"exact channels, bus count differs", &stereoBussed, 2, 2, 2, 0, 1},
        {"exact channels and bus count", &exact, 1, 1, 2, 0, 1},
        {"exact channels, first matching bus count", &exact, 2, 2, 1, 0, 0},
        {"exact channels, bus request unmet", &exact, 2, 2, 3, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.info->FindBestIOConfiguration(c.in, c.out, c.inBusses, c.outBusses), c.expected);
    }
}

TEST(ProcessInfoTest, SelectIOConfigurationFixesIndexAndClampsCounts)
{
    // The main configuration has as many channels as the second alternative, so a request for all
    // channels ends at index 1 and not at -1.
    const CIOConfiguration list[2] = {Plain(1, 1), Plain(2, 2)};
    const CProcessInfo info(Plain(2, 2), 2, list, -1);
    const CProcessInfo single(3, 1);

    // Negative counts pass through unchanged, and counts that fit are kept: 1/2 selects the 2x2
    // alternative but stays 1/2. Larger ones are cut to the selected configuration, so 3/3 becomes
    // 2/2 with index -1, and 4/4 on the 3x1 info becomes 3/1.
    struct Case
    {
        const CProcessInfo* info;
        int in, out;
        int expectedIndex, expectedIn, expectedOut;
    } cases[] = {
        {&info, -1, -1, 1, -1, -1}, {&info, 1, 1, 0, 1, 1},     {&info, 3, 3, -1, 2, 2},
        {&info, 1, 2, 1, 1, 2},     {&single, -1, -1, -1, -1, -1}, {&single, 4, 4, -1, 3, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.in << "/" << c.out);
        CAudioInitSettings settings;
        settings.maxBlockSize = 512;
        // An index that no list here has, so a stale value left in the settings would be noticed.
        settings.ioConfigurationIndex = 99;
        settings.inputsCount = c.in;
        settings.outputsCount = c.out;
        // The same request goes through the member function and through FitInitSettings; both must
        // arrive at the same index.
        CAudioInitSettings direct = settings;
        c.info->SelectIOConfiguration(direct);
        FitInitSettings(*c.info, settings);
        EXPECT_EQ(direct.ioConfigurationIndex, settings.ioConfigurationIndex);
        EXPECT_EQ(settings.ioConfigurationIndex, c.expectedIndex);
        EXPECT_EQ(settings.inputsCount, c.expectedIn);
        EXPECT_EQ(settings.outputsCount, c.expectedOut);
        EXPECT_EQ(settings.maxBlockSize, 512);
    }
}

TEST(ProcessInfoTest, ConfigurationListConstructors)
{
    // Neither alternative is the largest in both directions. The main configuration takes the
    // maximum of each on its own: 2 inputs from the second and 2 outputs from the first.
    const CIOConfiguration list[2] = {Plain(1, 2), Plain(2, 1)};
    const CProcessInfo widened(2, list, 1);
    EXPECT_STREQ(widened.GetName(), "Main");
    EXPECT_EQ(Names(widened.GetInputs()), (Texts{"In", "In"}));
    EXPECT_EQ(Names(widened.GetOutputs()), (Texts{"Out", "Out"}));
    // Only channels are derived from the list in this form; no default bus is added, unlike when
    // channel counts are given.
    EXPECT_EQ(widened.GetInputBusses().GetCount(), 0);
    EXPECT_EQ(widened.GetDefaultConfigurationIndex(), 1);
    EXPECT_EQ(widened.GetIOConfigurations().GetCount(), 2);

    const CProcessInfo none(0, nullptr, -1);
    EXPECT_EQ(none.GetInputs().GetCount(), 0);
    // A null array holds nothing, whatever count comes with it.
    const CProcessInfo nullArray(3, nullptr, -1);
    EXPECT_EQ(nullArray.GetIOConfigurations().GetCount(), 0);
    const CProcessInfo nullWithMain(Plain(1, 1), 2, nullptr, -1);
    EXPECT_EQ(nullWithMain.GetIOConfigurations().GetCount(), 0);
}

TEST(ProcessInfoTest, CopiesShareNoStorage)
{
    // Both buses start at 0 here, but the constructor of the alternative moves the second one to
    // 1, which is the value the copies must show.
    const CBusInfo side[2] = {CBusInfo("Main", 0, 1), CBusInfo("Side Chain", 0, 1)};
    const CIOConfiguration list[2] = {Plain(1, 1), CIOConfiguration(2, 1, "Alt", nullptr, nullptr, 2, 0, side,
                                                                      nullptr)};
    CProcessInfo original(Plain(2, 1), 2, list, 1);
    original.SetName("Original");

    CProcessInfo copy(original);
    const CProcessInfo fromInterface(static_cast<const IProcessInfo&>(original));
    // Starts with five channels each way, so assigning must drop channels as well as copy them.
    CProcessInfo assigned(5, 5);
    assigned = original;
    // The list type is spelled out because the addresses have different types, some const and some
    // not, and a bare braced list could not deduce a common one.
    for (const CProcessInfo* c : std::initializer_list<const CProcessInfo*>{&copy, &fromInterface, &assigned})
    {
        EXPECT_STREQ(c->GetName(), "Original");
        EXPECT_EQ(c->GetInputs().GetCount(), 2);
        EXPECT_EQ(c->GetOutputs().GetCount(), 1);
        EXPECT_EQ(Busses(c->GetInputBusses()), Busses(original.GetInputBusses()));
        EXPECT_EQ(c->GetDefaultConfigurationIndex(), 1);
        ASSERT_EQ(c->GetIOConfigurations().GetCount(), 2);
        const IIOConfiguration& alternative = c->GetIOConfigurations().GetItem(1);
        EXPECT_STREQ(alternative.GetName(), "Alt");
        EXPECT_EQ(Busses(alternative.GetInputBusses()),
                  (std::vector<BusView>{{"Main", 0, 1}, {"Side Chain", 1, 1}}));
    }
    // Changes the original at three depths, the name of an alternative, a bus inside it and an
    // input of the main configuration, because a copy could be separate at one level and shared at
    // another.
    original.GetIOConfigurations().GetAt(1).SetName("Changed");
    original.GetIOConfigurations().GetAt(1).GetInputBusses().GetAt(0).SetChannelsCount(9);
    original.GetInputs().GetAt(0).SetName("Changed");
    EXPECT_STREQ(copy.GetIOConfigurations().GetItem(1).GetName(), "Alt");
    EXPECT_EQ(copy.GetIOConfigurations().GetItem(1).GetInputBusses().GetItem(0).GetChannelsCount(), 1);
    EXPECT_STREQ(assigned.GetInputs().GetItem(0).GetName(), "In");

    // Assignment shrinks the list of alternatives to the other's.
    const CProcessInfo small(1, 1);
    copy = small;
    EXPECT_EQ(copy.GetIOConfigurations().GetCount(), 0);
    EXPECT_EQ(copy.GetDefaultConfigurationIndex(), -1);
}

TEST(ProcessInfoTest, UpdateMainChannels)
{
    CProcessInfo info;
    info.GetIOConfigurations().SetSize(2);
    info.GetIOConfigurations().GetAt(0) = Plain(1, 2);
    info.GetIOConfigurations().GetAt(1) = Plain(2, 1);
    info.UpdateMainChannels();
    // Each direction takes its own maximum over the alternatives: inputs max(1, 2) and outputs
    // max(2, 1), both 2.
    EXPECT_EQ(info.GetInputs().GetCount(), 2);
    EXPECT_EQ(info.GetOutputs().GetCount(), 2);

    // Existing entries stay up to the new count; a smaller maximum shrinks.
    info.GetInputs().GetAt(0).SetName("Kept");
    // Leaves only the 1x2 alternative, so the inputs shrink to 1 while the outputs stay at 2.
    info.GetIOConfigurations().SetSize(1);
    info.UpdateMainChannels();
    EXPECT_EQ(Names(info.GetInputs()), (Texts{"Kept"}));
    EXPECT_EQ(info.GetOutputs().GetCount(), 2);

    CProcessInfo empty;
    empty.UpdateMainChannels();
    EXPECT_EQ(empty.GetInputs().GetCount(), 0);
    EXPECT_EQ(empty.GetOutputs().GetCount(), 0);
}

TEST(ProcessInfoTest, UpdateMainBusses)
{
    // Two input buses beat one, so the pair Y1 and Y2 must replace the main configuration's own
    // bus. The second starts at 2 because the alternative numbered it on construction.
    const CBusInfo one[1] = {CBusInfo("X", 0, 2)};
    const CBusInfo two[2] = {CBusInfo("Y1", 0, 2), CBusInfo("Y2", 0, 2)};
    const CBusInfo outs[1] = {CBusInfo("Out", 0, 2)};
    CProcessInfo info(2, 2);
    info.GetIOConfigurations().SetSize(3);
    info.GetIOConfigurations().GetAt(0) = CIOConfiguration(2, 0, nullptr, nullptr, nullptr, 1, 0, one, nullptr);
    info.GetIOConfigurations().GetAt(1) = CIOConfiguration(4, 2, nullptr, nullptr, nullptr, 2, 1, two, outs);
    info.GetIOConfigurations().GetAt(2) = CIOConfiguration(4, 2, nullptr, nullptr, nullptr, 2, 0, two, nullptr);
    info.UpdateMainBusses();
    EXPECT_EQ(Busses(info.GetInputBusses()), (std::vector<BusView>{{"Y1", 0, 2}, {"Y2", 2, 2}}));
    // The last two alternatives each have one output bus of 2 channels, "Out" and the default
    // "Output". On this tie the earlier one is kept.
    EXPECT_EQ(Busses(info.GetOutputBusses()), (std::vector<BusView>{{"Out", 0, 2}}));
    // The copied input buses now span four channels while the main configuration still has two
    // inputs; UpdateMainChannels is the separate step that adjusts those.
    EXPECT_EQ(info.GetInputs().GetCount(), 2) << "channels are not touched";

    // Alternatives without buses and channels leave the main buses alone.
    CProcessInfo unchanged(2, 2);
    unchanged.GetIOConfigurations().SetSize(2);
    unchanged.UpdateMainBusses();
    EXPECT_EQ(Busses(unchanged.GetInputBusses()), (std::vector<BusView>{{"Input", 0, 2}}));
    EXPECT_EQ(Busses(unchanged.GetOutputBusses()), (std::vector<BusView>{{"Output", 0, 2}}));

    // On equal bus counts the one with more channels wins.
    CProcessInfo byChannels;
    byChannels.GetIOConfigurations().SetSize(2);
    byChannels.GetIOConfigurations().GetAt(0) = Plain(1, 1);
    byChannels.GetIOConfigurations().GetAt(1) = Plain(3, 1);
    byChannels.UpdateMainBusses();
    // Both alternatives have one input bus, so the 3 channels of the second decide against the 1
    // of the first.
    EXPECT_EQ(Busses(byChannels.GetInputBusses()), (std::vector<BusView>{{"Input", 0, 3}}));
    EXPECT_EQ(Busses(byChannels.GetOutputBusses()), (std::vector<BusView>{{"Output", 0, 1}}));
}

// Deleting through any of its interfaces runs an object's whole destructor:
// every block the object allocated (its names, lists and buses) is given
// back.
TEST(ProcessInfoTest, DestroyedThroughAnyInterface)
{
    struct CCase
    {
        const char* what;
        std::function<void()> makeAndDelete;
    };
    // The table is built before any counter exists, so storage used by the std::function objects
    // is not counted.
    const CCase cases[] = {
        {"process info as IProcessInfo",
         [] {
             IProcessInfo* info = new CProcessInfo(2, 2);
             delete info;
         }},
        {"process info as IIOConfiguration",
         [] {
             IIOConfiguration* info = new CProcessInfo(1, 1);
             delete info;
         }},
        {"configuration as object info",
         [] {
             Tavrel::DataModel::IConstObjectInfo* info = new CIOConfiguration(2, 2);
             delete info;
         }},
        {"bus as IBusInfo",
         [] {
             IBusInfo* bus = new CBusInfo("Aux", 0, 1);
             delete bus;
         }},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Tavrel::Testing::CScopedAllocationCounter counter;
        c.makeAndDelete();
        // Both counts are read before the first expectation, since the test macros may allocate
        // memory themselves.
        const long long allocations = counter.GetCount();
        const long long releases = counter.GetReleasesCount();
        // The object itself is one allocation, so more than one means there is inner storage to
        // give back; otherwise equal counts would say little about the destructor.
        EXPECT_GT(allocations, 1) << "the object owns storage of its own";
        EXPECT_EQ(releases, allocations);
    }
}
