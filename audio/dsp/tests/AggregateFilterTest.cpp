/*
 * Drives an aggregate of member filters with probe members that record what reaches them, and
 * checks the lists it builds, the settings and values it hands down, bypass, ownership, cloning
 * and allocation. Binding and mapping calls go to the member added last, so the order of
 * AddFilter, AddBypassParam and the Map calls decides the parameter indexes that a test uses
 * later. After Init, values start from CleanValues, are changed through SetParam and go in through
 * SetProperties, and the probes then show what arrived. Most probes belong to their aggregate, so
 * the raw pointers to them hold only while it lives.
 */
#include "audio/dsp/tests/support/AggregateTestSupport.h"

namespace {

// By default, values are handed over in Init, blocks have up to 64 samples and there is one
// variation point. The other fields keep what the constructor of CAudioInitSettings gives them, so
// a test that depends on channel counts or on a configuration index sets those on the result.
CAudioInitSettings Settings(bool applyDefaults = true, int maxBlockSize = 64, int points = 1)
{
    CAudioInitSettings settings;
    settings.applyDefaults = applyDefaults;
    settings.maxBlockSize = maxBlockSize;
    settings.variationPointsCount = points;
    return settings;
}

// Aggregate values with every flag clear, each parameter set to its default.
CFilterProperties CleanValues(const IFilter& filter)
{
    CFilterProperties values;
    values.Init(filter);
    // Comes after Init, so that whatever flags filling in the values may leave set are gone, and
    // SetParam alone decides what counts as changed.
    values.ClearAllDirty();
    return values;
}

// Sets the value together with its flag, since the flag is what marks the entry as changed. The
// index counts in the list of the filter that CleanValues was given. Nothing here clears the flag
// again: a loop that reuses the same values keeps the entry flagged.
void SetParam(CFilterProperties& values, int index, double value)
{
    values.GetParamValues().SetValue(index, value);
    values.GetDirtyFlags(kParamValues).GetItem(index).SetDirty();
}

} // namespace

// ---------------------------------------------------------------------------
// Members and description

TEST(AggregateFilterTest, EmptyAggregateIsAHarmlessFilter)
{
    CTestAggregate aggregate;
    EXPECT_EQ(aggregate.GetFilterCount(), 0);
    // With no members there is none that fails to handle bypass, so the answer is true.
    EXPECT_TRUE(aggregate.HandlesBypass());
    aggregate.SetBypass(true);
    EXPECT_TRUE(aggregate.IsBypassed());

    // Compared by address: the configuration in use is the process info itself, not a copy of it.
    const IIOConfiguration& configuration = aggregate.GetIOConfiguration();
    EXPECT_EQ(&configuration, static_cast<const IIOConfiguration*>(&aggregate.GetProcessInfo()));
    EXPECT_EQ(configuration.GetInputs().GetCount(), 0);
    EXPECT_EQ(configuration.GetOutputs().GetCount(), 0);
    EXPECT_TRUE(aggregate.IsAutomaticIO());

    EXPECT_EQ(aggregate.GetProductInfo().GetCategory(), kFilterCategoryUnclassified);
    EXPECT_STREQ(aggregate.GetProductInfo().GetName(), "");
    EXPECT_EQ(aggregate.GetInternalState(), nullptr);
    EXPECT_EQ(aggregate.GetOutputDataSync(), nullptr);
    // A second aggregate is needed to show that the empty preset list is one shared object and not
    // one per aggregate.
    CTestAggregate other;
    EXPECT_EQ(aggregate.GetLegacyPresets().GetCount(), 0);
    EXPECT_EQ(&aggregate.GetLegacyPresets(), &other.GetLegacyPresets());

    // Lookups answer null for an index outside the list: 0 is already past the end of an empty
    // one, and -1 lies before its start.
    EXPECT_EQ(aggregate.GetFilterItem(0), nullptr);
    EXPECT_EQ(aggregate.GetFilterItem(-1), nullptr);
    EXPECT_EQ(aggregate.GetFilter(0), nullptr);
    EXPECT_EQ(aggregate.GetOutputItem(kCurveValues, 0), nullptr);
    EXPECT_EQ(aggregate.GetOutputItem(7, 0), nullptr);
    EXPECT_EQ(aggregate.GetPrivateOutputParamItem(0), nullptr);

    // Nothing to build on: every member operation fails without a change.
    EXPECT_EQ(aggregate.AddBypassParam("Enable", true), -1);
    // Returns nothing, so a refusal shows only in what follows: the parameter list is still empty
    // below.
    aggregate.SetBypassSource(0, nullptr);
    EXPECT_EQ(aggregate.MapInputParam(0), -1);
    EXPECT_EQ(aggregate.MapAllInputParams("X "), -1);
    EXPECT_EQ(aggregate.SetFixedParamValue(0, 1.0), -1);
    EXPECT_EQ(aggregate.MapOutputCurve(0), -1);
    EXPECT_EQ(aggregate.GetInputParamInfos().GetCount(), 0);

    // Processing an empty aggregate and its life cycle do nothing harmful.
    aggregate.Init(44100.0, Settings());
    aggregate.SetProperties(CleanValues(aggregate));
    aggregate.Reset();
    aggregate.UpdateOutputParams();
    aggregate.UpdateOutputData();
    aggregate.Terminate();
    EXPECT_EQ(aggregate.GetCurrentInputsCount(), 0);
}

// The main configuration takes the larger count on each side separately: inputs of 1, 2 and 1 give
// 2, outputs of 1, 3 and 1 give 3. The narrow third member shows that a later one does not shrink
// it.
TEST(AggregateFilterTest, AutomaticIOWidensTheMainConfigurationUntilAProcessInfoIsSet)
{
    CTestAggregate automatic;
    automatic.AddFilter(new CProbeFilter(ParamsLayout({}, 1, 1)), true);
    automatic.AddFilter(new CProbeFilter(ParamsLayout({}, 2, 3)), true);
    automatic.AddFilter(new CProbeFilter(ParamsLayout({}, 1, 1)), true);
    EXPECT_EQ(automatic.GetProcessInfo().GetInputs().GetCount(), 2);
    EXPECT_EQ(automatic.GetProcessInfo().GetOutputs().GetCount(), 3);
    EXPECT_STREQ(automatic.GetProcessInfo().GetInputs().GetItem(1).GetName(), "In");

    CTestAggregate fixed;
    // The main configuration is 1x1, and the list of alternatives holds 1x1 and 2x2. The main one
    // is no entry of that list, so it has no index of its own there.
    CProcessInfo info(1, 1);
    info.GetIOConfigurations().SetSize(2);
    info.GetIOConfigurations().GetAt(0) = CIOConfiguration(1, 1, "Mono");
    info.GetIOConfigurations().GetAt(1) = CIOConfiguration(2, 2, "Stereo");
    info.SetDefaultConfigurationIndex(1);
    fixed.SetProcessInfo(info);
    EXPECT_FALSE(fixed.IsAutomaticIO());
    // A member of 8x8 would widen an automatic configuration; here both counts stay 1.
    fixed.AddFilter(new CProbeFilter(ParamsLayout({}, 8, 8)), true);
    EXPECT_EQ(fixed.GetProcessInfo().GetInputs().GetCount(), 1);
    EXPECT_EQ(fixed.GetProcessInfo().GetOutputs().GetCount(), 1);
    EXPECT_EQ(fixed.GetProcessInfo().GetIOConfigurations().GetCount(), 2);
    EXPECT_EQ(fixed.GetProcessInfo().GetDefaultConfigurationIndex(), 1);

    // The configuration of the last Init: an alternative inside the list,
    // the main configuration otherwise.
    struct
    {
        int index;
        int expectedInputs;
        const char* expectedName;
    } cases[] = {{-1, 1, nullptr}, {0, 1, "Mono"}, {1, 2, "Stereo"}, {2, 1, nullptr}, {99, 1, nullptr}};
    for (const auto& c : cases)
    {
        CAudioInitSettings settings = Settings(false);
        settings.ioConfigurationIndex = c.index;
        fixed.Init(44100.0, settings);
        const IIOConfiguration& configuration = fixed.GetIOConfiguration();
        EXPECT_EQ(configuration.GetInputs().GetCount(), c.expectedInputs) << c.index;
        EXPECT_EQ(fixed.GetCurrentInputsCount(), c.expectedInputs) << c.index;
        // The index is kept as it was given, even where it names no alternative: 99 is still
        // reported as 99 while the main configuration is in use.
        EXPECT_EQ(fixed.GetCurrentConfigurationIndex(), c.index);
        // "Mono" and the main configuration both have one input, so the counts cannot tell them
        // apart. The name settles it for an alternative, the address for the main configuration.
        if (c.expectedName != nullptr)
            EXPECT_STREQ(configuration.GetName(), c.expectedName);
        else
            EXPECT_EQ(&configuration, static_cast<const IIOConfiguration*>(&fixed.GetProcessInfo())) << c.index;
    }
}

TEST(AggregateFilterTest, ProductInfoIsCopiedIntoTheAggregatesOwn)
{
    CTestAggregate aggregate;
    CFilterProductInfo info("Vendor", "Name", "2.0", "(c)", "Description", kFilterCategoryDistortion, "Short");
    aggregate.SetProductInfo(info);
    const IConstFilterProductInfo& own = aggregate.GetProductInfo();
    // Both pointers are brought to the same interface type before the compare. Different addresses
    // with equal texts below mean that the aggregate holds its own object.
    EXPECT_NE(&own, static_cast<const IConstFilterProductInfo*>(&info));
    EXPECT_STREQ(own.GetName(), "Name");
    EXPECT_STREQ(own.GetVendor(), "Vendor");
    EXPECT_STREQ(own.GetVersion(), "2.0");
    EXPECT_STREQ(own.GetShortName(), "Short");
    EXPECT_EQ(own.GetCategory(), kFilterCategoryDistortion);
}

TEST(AggregateFilterTest, EnableParameterDescribesAnOnOffSwitchAndDecidesTheMembersState)
{
    CTestAggregate aggregate;
    aggregate.AddFilter(new CProbeFilter(ParamsLayout({{"Frequency", 100.0}})), true);
    // The enable parameter is added before the mapping and takes index 0, so the member's
    // Frequency moves to index 1. Mapping first would swap the two.
    EXPECT_EQ(aggregate.AddBypassParam("Pre Enable", true), 0);
    EXPECT_EQ(aggregate.MapAllInputParams(), 1);

    // A second enable parameter or source for the same member changes
    // nothing.
    EXPECT_EQ(aggregate.AddBypassParam("Again", false), -1);
    // Index 1 is a valid parameter by now, so it is the existing binding that refuses this call,
    // and not the range check. The binding still names parameter 0 below.
    aggregate.SetBypassSource(1, nullptr);
    EXPECT_EQ(aggregate.GetInputParamInfos().GetCount(), 2);
    EXPECT_EQ(aggregate.GetFilterItem(0)->GetBypassParamIndex(), 0);

    const auto& enable = aggregate.GetInputParamInfos().GetItem(0);
    EXPECT_STREQ(enable.GetName(), "Pre Enable");
    EXPECT_EQ(enable.GetType(), Tavrel::DataModel::Objects::kParamTypeBoolean);
    EXPECT_EQ(enable.GetMin(), 0.0);
    EXPECT_EQ(enable.GetMax(), 1.0);
    EXPECT_EQ(enable.GetDefault(), 1.0);
    // The text comes back in an array that the caller must free with delete[]. The pointer is set
    // back to null before it is passed again, so it does not carry the freed address into the next
    // call.
    char* text = nullptr;
    enable.GetValueToText().ValueToText(0.0, text);
    EXPECT_STREQ(text, "Off");
    delete[] text;
    text = nullptr;
    enable.GetValueToText().ValueToText(1.0, text);
    EXPECT_STREQ(text, "On");
    delete[] text;

    aggregate.Init(48000.0, Settings(true));
    CAggregateFilter::CFilterItem& entry = *aggregate.GetFilterItem(0);
    // An ASSERT, because the lines below go through the pointer.
    ASSERT_NE(entry.GetBypassManager(), nullptr);
    EXPECT_FALSE(entry.IsFilterBypassed());
    EXPECT_TRUE(entry.GetBypassManager()->IsActive());

    // The switch is on from 0.5 upwards: 0.49 is off, 0.5 is on. A value that is not a number
    // fails such a comparison and counts as off. The member starts on and the expected state flips
    // with each case, so a hand-over that did nothing would fail at once.
    struct
    {
        double value;
        bool bypassed;
    } cases[] = {{0.49, true}, {0.5, false}, {std::numeric_limits<double>::quiet_NaN(), true},
                 {1.0, false}, {0.0, true},  {0.75, false}};
    CFilterProperties values = CleanValues(aggregate);
    for (const auto& c : cases)
    {
        SetParam(values, 0, c.value);
        aggregate.SetProperties(values);
        EXPECT_EQ(entry.IsFilterBypassed(), c.bypassed) << c.value;
        // IsActive follows the hand-over directly, although no block has been processed that could
        // have finished a fade.
        EXPECT_EQ(entry.GetBypassManager()->IsActive(), !c.bypassed) << c.value;
    }
}

namespace {
// An enable condition: true means that the member is on. The comparison is exact, which works
// because the test sets 2.0 itself and that number has an exact double.
bool IsTwo(double value)
{
    return value == 2.0;
}
} // namespace

TEST(AggregateFilterTest, BypassSourceBindsAnExistingParameterWithACondition)
{
    CTestAggregate aggregate;
    CParamInfo source(kParamTypeInteger, 0.0, 4.0, 0.0, "Side Chain");
    // A parameter can be added before there is any member. It belongs to the aggregate alone, and
    // members bind to it later.
    EXPECT_EQ(aggregate.AddInputParam(source), 0);

    aggregate.AddFilter(new CProbeFilter(ParamsLayout({})), true);
    // Indexes outside the parameter list bind nothing.
    aggregate.SetBypassSource(-1, IsTwo);
    // The list holds one parameter, so 1 is the first index past its end.
    aggregate.SetBypassSource(1, IsTwo);
    EXPECT_EQ(aggregate.GetFilterItem(0)->GetBypassParamIndex(), -1);
    EXPECT_EQ(aggregate.GetFilterItem(0)->GetBypassManager(), nullptr);
    aggregate.SetBypassSource(0, IsTwo);
    EXPECT_EQ(aggregate.GetFilterItem(0)->GetBypassParamIndex(), 0);
    EXPECT_EQ(aggregate.GetFilterItem(0)->GetEnableCondition(), &IsTwo);
    EXPECT_NE(aggregate.GetFilterItem(0)->GetBypassManager(), nullptr);
    // An enable parameter after a source is refused.
    EXPECT_EQ(aggregate.AddBypassParam("Enable", true), -1);
    // The refused enable parameter must not stay behind in the list, or the parameters added after
    // it would move by one.
    EXPECT_EQ(aggregate.GetInputParamInfos().GetCount(), 1);

    // The same parameter without a condition: enabled from 0.5 on.
    aggregate.AddFilter(new CProbeFilter(ParamsLayout({})), true);
    // Binds the second member to the parameter that already switches the first. One parameter may
    // serve several members, each with its own condition.
    aggregate.SetBypassSource(0, nullptr);

    aggregate.Init(48000.0, Settings(false));
    CFilterProperties values = CleanValues(aggregate);
    // Both members read the same value: 1.0 is not 2.0 but reaches 0.5, so only the second is on;
    // 2.0 satisfies both conditions, while 0.0 and 0.4 satisfy neither.
    struct
    {
        double value;
        bool firstBypassed;
        bool secondBypassed;
    } cases[] = {{0.0, true, true}, {1.0, true, false}, {2.0, false, false}, {0.4, true, true}};
    for (const auto& c : cases)
    {
        SetParam(values, 0, c.value);
        aggregate.SetProperties(values);
        EXPECT_EQ(aggregate.GetFilterItem(0)->IsFilterBypassed(), c.firstBypassed) << c.value;
        EXPECT_EQ(aggregate.GetFilterItem(1)->IsFilterBypassed(), c.secondBypassed) << c.value;
    }
}

// A manager is active only if its member is switched on and the aggregate is not bypassed. The two
// conditions are kept apart, so that lifting the aggregate's bypass brings back each member's own
// state.
TEST(AggregateFilterTest, AggregateBypassReachesEveryMemberAndKeepsMembersThatAreOff)
{
    CTestAggregate aggregate;
    CProbeFilter* off = new CProbeFilter(ParamsLayout({}));
    CProbeFilter* on = new CProbeFilter(ParamsLayout({}));
    CProbeFilter* plain = new CProbeFilter(ParamsLayout({}));
    aggregate.AddFilter(off, true);
    aggregate.AddBypassParam("Off Enable", false);
    aggregate.AddFilter(on, true);
    aggregate.AddBypassParam("On Enable", true);
    // Has no enable parameter and therefore no manager, so the aggregate's bypass has to reach the
    // filter itself. That is why this one is checked through IsBypassed.
    aggregate.AddFilter(plain, true);
    aggregate.Init(48000.0, Settings(true));

    CFilterBypassManager& offManager = *aggregate.GetFilterItem(0)->GetBypassManager();
    CFilterBypassManager& onManager = *aggregate.GetFilterItem(1)->GetBypassManager();
    EXPECT_FALSE(offManager.IsActive());
    EXPECT_TRUE(onManager.IsActive());
    EXPECT_FALSE(plain->IsBypassed());

    aggregate.SetBypass(true);
    EXPECT_FALSE(offManager.IsActive());
    EXPECT_FALSE(onManager.IsActive());
    EXPECT_TRUE(plain->IsBypassed());

    // Lifting the bypass must not switch on the first member, whose enable parameter is still at
    // 0.
    aggregate.SetBypass(false);
    EXPECT_FALSE(offManager.IsActive());
    EXPECT_TRUE(onManager.IsActive());
    EXPECT_FALSE(plain->IsBypassed());

    // While the aggregate is bypassed, a member switched on stays bypassed.
    aggregate.SetBypass(true);
    CFilterProperties values = CleanValues(aggregate);
    // Parameter 0 is "Off Enable", the first one added.
    SetParam(values, 0, 1.0);
    aggregate.SetProperties(values);
    // The entry reports the enable parameter's state and the manager the combined one, so the two
    // differ here: the member is switched on, yet not active until the aggregate's bypass ends.
    EXPECT_FALSE(aggregate.GetFilterItem(0)->IsFilterBypassed());
    EXPECT_FALSE(offManager.IsActive());
    aggregate.SetBypass(false);
    EXPECT_TRUE(offManager.IsActive());
}

TEST(AggregateFilterTest, HandlesBypassWhenEveryMemberHandlesItOrHasAManager)
{
    CProbeLayout handling = ParamsLayout({});
    handling.handlesBypass = true;

    CTestAggregate aggregate;
    aggregate.AddFilter(new CProbeFilter(handling), true);
    EXPECT_TRUE(aggregate.HandlesBypass());
    // One member with neither its own handling nor a manager is enough to turn the answer to
    // false.
    aggregate.AddFilter(new CProbeFilter(ParamsLayout({})), true);
    EXPECT_FALSE(aggregate.HandlesBypass());
    // Binds to the member added last, which is the one that lacks its own handling; its manager
    // now does the bypass for it.
    aggregate.AddBypassParam("Enable", true);
    EXPECT_TRUE(aggregate.HandlesBypass());
}

TEST(AggregateFilterTest, OwnershipOfMembersFollowsTheOwnedFlag)
{
    // Counts the destructors of the probes and of their clones, which carry the same pointer. It
    // is declared before `notOwned` because locals are destroyed in reverse order and that probe
    // still writes to the counter at the end.
    int destroyed = 0;
    CProbeFilter notOwned(ParamsLayout({{"Gain", 0.0}}), &destroyed);
    {
        CTestAggregate aggregate;
        aggregate.AddFilter(new CProbeFilter(ParamsLayout({}), &destroyed), true);
        // A member that is not owned must outlive the aggregate, so this one stands outside the
        // inner scope.
        aggregate.AddFilter(&notOwned, false);
        EXPECT_EQ(aggregate.GetFilter(1), &notOwned);
        EXPECT_FALSE(aggregate.GetFilterItem(1)->IsFilterOwned());

        // Replacing a member with itself keeps it; replacing it with another
        // deletes an owned one.
        CAggregateFilter::CFilterItem& first = *aggregate.GetFilterItem(0);
        IFilter* member = first.GetFilter();
        // Deleting the old member first, without comparing the pointers, would leave the entry
        // holding a filter that is already gone.
        first.SetFilter(member, true);
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(first.GetFilter(), member);
        first.SetFilter(new CProbeFilter(ParamsLayout({{"A", 1.0}, {"B", 2.0}}), &destroyed), true);
        EXPECT_EQ(destroyed, 1);
        // The mappers are rebuilt for the new member's two parameters. Index -1 says that no
        // aggregate parameter feeds this one, so it takes the fixed value, which starts as the
        // member's default of 2.0.
        EXPECT_EQ(first.GetParamMappersCount(), 2);
        EXPECT_EQ(first.GetParamMapper(1).fixedValue, 2.0);
        EXPECT_EQ(first.GetParamMapper(1).index, -1);

        {
            // Each copy owns clones of every member, not-owned ones included.
            std::unique_ptr<IFilter> copy(aggregate.Clone());
            // A cast to a reference throws if the clone has another type, so a wrong Clone fails
            // the test here.
            CTestAggregate& typed = dynamic_cast<CTestAggregate&>(*copy);
            EXPECT_NE(typed.GetFilter(1), &notOwned);
            EXPECT_TRUE(typed.GetFilterItem(1)->IsFilterOwned());
        }
        // One from the replacement above and two from the copy, whose clones both belonged to it.
        EXPECT_EQ(destroyed, 3);
    }
    // The owned member went with the aggregate; the other is still there.
    EXPECT_EQ(destroyed, 4);
    EXPECT_STREQ(notOwned.GetInputParamInfos().GetItem(0).GetName(), "Gain");
}

// An entry may hold no filter. It still counts and keeps its index, but operations on its member
// either fail with -1 or do nothing.
TEST(AggregateFilterTest, AnEntryWithoutMemberIsSkipped)
{
    CTestAggregate aggregate;
    aggregate.AddFilter(nullptr, true);
    EXPECT_EQ(aggregate.GetFilterCount(), 1);
    EXPECT_EQ(aggregate.GetFilter(0), nullptr);
    EXPECT_EQ(aggregate.AddBypassParam("Enable", true), -1);
    EXPECT_EQ(aggregate.MapAllInputParams(), -1);
    EXPECT_TRUE(aggregate.HandlesBypass());

    CAudioInitSettings settings;
    // A marker value: still finding it after the call shows that the settings were left as they
    // were.
    settings.inputsCount = -1;
    aggregate.InitSubFilterSettings(settings, 0);
    EXPECT_EQ(settings.inputsCount, -1);
    aggregate.Init(44100.0, Settings());
    aggregate.SetProperties(CleanValues(aggregate));
    aggregate.SetBypass(true);
    aggregate.Reset();
    CTestStreams streams(2, 16);
    CProcessingBlock block;
    // Input and output are the same streams, so a skipped member leaves the signal in place
    // without any copying.
    block.inputs = &streams.Get();
    block.outputs = &streams.Get();
    block.samplesCount = 16;
    // Calls the single member's step directly, so that the check for an empty entry is exercised
    // inside it and not only in a loop around it.
    aggregate.ProcessMember(*aggregate.GetFilterItem(0), block);
    EXPECT_FALSE(aggregate.ProcessMemberSilentInput(*aggregate.GetFilterItem(0), block));
}

// ---------------------------------------------------------------------------
// Life cycle

TEST(AggregateFilterTest, InitGivesEachMemberTheCountsItsBestConfigurationAllows)
{
    CTestAggregate aggregate;
    // Sets 2x2 as the aggregate's configuration, so that a count of -1 below stands for 2.
    aggregate.SetProcessInfo(CProcessInfo(2, 2));
    CProbeLayout wide = ParamsLayout({}, 8, 8);
    // Indexes 0, 1 and 2. The member's main configuration of 8x8 is not among them and would be
    // index -1.
    wide.alternatives = {{1, 1}, {2, 2}, {4, 4}};
    CProbeFilter* wideMember = new CProbeFilter(wide);
    CProbeFilter* monoMember = new CProbeFilter(ParamsLayout({}, 1, 1));
    aggregate.AddFilter(wideMember, true);
    aggregate.AddFilter(monoMember, true);

    // A configuration must offer at least the wanted channels, and the one with the fewest to
    // spare wins. For 1 in and 2 out, 1x1 lacks an output, 2x2 has one input to spare and 4x4 has
    // three inputs and two outputs, so index 1 is taken. The member then gets the wanted counts, 1
    // and 2, and not those of the configuration. The mono member has one input in all cases, since
    // a count is also cut to what the member offers.
    struct
    {
        int inputs;
        int outputs;
        int wideIndex;
        int wideInputs;
        int wideOutputs;
        int monoInputs;
    } cases[] = {
        {-1, -1, 1, 2, 2, 1}, // the aggregate's configuration: 2 and 2
        {3, 3, 2, 3, 3, 1},   // the smallest that offers 3 is 4x4; counts are never raised
        {1, -1, 1, 1, 2, 1},  // 2x2 offers 1 in and 2 out with the smallest excess
    };
    for (const auto& c : cases)
    {
        CAudioInitSettings settings = Settings(false, 128, 2);
        settings.inputsCount = c.inputs;
        settings.outputsCount = c.outputs;
        settings.ioConfigurationIndex = -1;
        aggregate.Init(44100.0, settings);
        EXPECT_EQ(wideMember->lastSettings.ioConfigurationIndex, c.wideIndex) << c.inputs;
        EXPECT_EQ(wideMember->lastSettings.inputsCount, c.wideInputs) << c.inputs;
        EXPECT_EQ(wideMember->lastSettings.outputsCount, c.wideOutputs) << c.inputs;
        EXPECT_EQ(wideMember->lastSettings.maxBlockSize, 128);
        EXPECT_EQ(wideMember->lastSettings.variationPointsCount, 2);
        EXPECT_EQ(monoMember->lastSettings.ioConfigurationIndex, -1);
        EXPECT_EQ(monoMember->lastSettings.inputsCount, c.monoInputs) << c.inputs;
    }
    // One call for each of the three cases: an Init of the aggregate does not initialize a member
    // twice.
    EXPECT_EQ(wideMember->initCalls, 3);

    aggregate.Terminate();
    EXPECT_EQ(wideMember->terminateCalls, 1);
    EXPECT_EQ(monoMember->terminateCalls, 1);
}

TEST(AggregateFilterTest, InitWithDefaultsLeavesEveryMemberHoldingItsDefaults)
{
    CTestAggregate aggregate;
    // The three parameters stand for the three sources of a value: the first is mapped, the second
    // gets a fixed value and the third is left alone.
    CProbeLayout layout = ParamsLayout({{"Gain", 0.0}, {"Frequency", 1000.0}, {"Q", 0.7}});
    layout.inputStrings = 1;
    CProbeFilter* member = new CProbeFilter(layout);
    aggregate.AddFilter(member, true);
    // Replaces the member's description of Gain in the aggregate's list. Its default of 6.0 must
    // win over the member's 0.0, since the aggregate's list is what a user of the aggregate sees.
    CParamInfo gain(kParamTypeReal, -24.0, 24.0, 6.0, "Drive");
    EXPECT_EQ(aggregate.MapInputParam(0, &gain), 0);
    EXPECT_EQ(aggregate.SetFixedParamValue(1, 500.0), 0);

    aggregate.Init(44100.0, Settings(true));
    // The member applies its own defaults in its Init; the aggregate's
    // hand-over comes last.
    ASSERT_EQ(member->setPropertiesCalls, 2);
    const CFilterProperties& received = member->received;
    ASSERT_EQ(received.GetParamValues().GetCount(), 3);
    EXPECT_EQ(received.GetParamValues().GetValue(0), 6.0);   // the aggregate's default
    EXPECT_EQ(received.GetParamValues().GetValue(1), 500.0); // fixed
    EXPECT_EQ(received.GetParamValues().GetValue(2), 0.7);   // the member's default
    // The parameter that nothing maps is flagged too: this hand-over is complete, not only a list
    // of changes.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(IsFlagged(received, kParamValues, i)) << i;
    ASSERT_EQ(received.GetStrings().GetCount(), 1);
    EXPECT_STREQ(received.GetStrings().GetValue(0)->GetValue(), "default 0");
    EXPECT_TRUE(IsFlagged(received, kStringValues, 0));

    // Without defaults nothing is handed over.
    aggregate.Init(44100.0, Settings(false));
    // Still 2: neither the member's own Init nor the aggregate adds a hand-over.
    EXPECT_EQ(member->setPropertiesCalls, 2);
}

TEST(AggregateFilterTest, ResetEndsARunningFadeAndResetsEveryMember)
{
    CTestAggregate aggregate;
    CProbeFilter* member = new CProbeFilter(ParamsLayout({}));
    aggregate.AddFilter(member, true);
    aggregate.AddBypassParam("Enable", true);
    aggregate.AddFilter(new CProbeFilter(ParamsLayout({})), true);
    aggregate.Init(48000.0, Settings(true, 64));

    CFilterBypassManager& manager = *aggregate.GetFilterItem(0)->GetBypassManager();
    EXPECT_EQ(manager.GetState(), CFilterBypassManagerBase::kStateSteady);
    CFilterProperties values = CleanValues(aggregate);
    // Switching the member off begins a fade out, which shows in the manager's state before any
    // block is processed.
    SetParam(values, 0, 0.0);
    aggregate.SetProperties(values);
    EXPECT_NE(manager.GetState(), CFilterBypassManagerBase::kStateSteady);

    aggregate.Reset();
    // Reset goes to the end of the fade and not back to its start: the state is steady and the
    // member is off.
    EXPECT_EQ(manager.GetState(), CFilterBypassManagerBase::kStateSteady);
    EXPECT_FALSE(manager.IsActive());
    // Exactly one reset, although this member has a manager beside it. The second member, which
    // has none, is reset once as well.
    EXPECT_EQ(member->resetCalls, 1);
    EXPECT_EQ(dynamic_cast<CProbeFilter*>(aggregate.GetFilter(1))->resetCalls, 1);
}

// A member that is Off in the first values after Init starts bypassed: dry
// from sample 0, no fade out of the processed signal. Values handed over
// later fade as usual.
TEST(AggregateFilterTest, MemberOffInTheFirstValuesAfterInitStartsBypassed)
{
    // The two ways in which first values arrive: Init hands over a default of Off, or Init hands
    // over nothing and the first SetProperties switches off a member whose default is On.
    struct
    {
        bool applyDefaults;
        bool defaultOn;
        const char* what;
    } cases[] = {{true, false, "defaults handed over by Init"}, {false, true, "first values set after Init"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTestAggregate aggregate;
        CProbeFilter* member = new CProbeFilter(ParamsLayout({}));
        // Makes the processed signal differ from the dry one: with an input of 1.0, a sample of
        // 3.0 is processed, 1.0 is dry, and values between them belong to a fade.
        member->gain = 3.0;
        aggregate.AddFilter(member, true);
        aggregate.AddBypassParam("Enable", c.defaultOn);
        // At 48 kHz, 10 ms are 480 samples, so a fade that was wrongly started would still be
        // running throughout the 16 samples checked below.
        ASSERT_EQ(aggregate.GetBypassRampTime(), 10.0);
        // A second Init starts over as well.
        for (int init = 0; init < 2; ++init)
        {
            // In the second pass the member arrives switched on and in the middle of a fade in,
            // left so by the end of the first. Init has to discard that state too.
            aggregate.Init(48000.0, Settings(c.applyDefaults, 16));
            CFilterProperties values = CleanValues(aggregate);
            if (!c.applyDefaults)
            {
                SetParam(values, 0, 0.0);
                aggregate.SetProperties(values);
            }
            const CFilterBypassManager& manager = *aggregate.GetFilterItem(0)->GetBypassManager();
            EXPECT_FALSE(manager.IsActive());
            EXPECT_EQ(manager.GetState(), CFilterBypassManagerBase::kStateSteady);

            CTestStreams streams(1, 16, 1.0f);
            CProcessingBlock block;
            block.inputs = &streams.Get();
            block.outputs = &streams.Get();
            block.samplesCount = 16;
            aggregate.Process(block);
            // Compared exactly and from sample 0 on, where a fade out would still be close to the
            // processed 3.0.
            for (int i = 0; i < 16; ++i)
                ASSERT_EQ(streams.Sample(0, i), 1.0f) << "init " << init << " sample " << i;

            // Switched on later: a fade in, not a jump to the processed signal.
            SetParam(values, 0, 1.0);
            // These are no longer the first values after Init, so the same kind of call now starts
            // a fade.
            aggregate.SetProperties(values);
            EXPECT_TRUE(manager.IsActive());
            EXPECT_NE(manager.GetState(), CFilterBypassManagerBase::kStateSteady);
        }
    }
}

TEST(AggregateFilterTest, RampTimeReachesEveryBypassManager)
{
    CTestAggregate aggregate;
    aggregate.AddFilter(new CProbeFilter(ParamsLayout({})), true);
    aggregate.AddBypassParam("Enable", true);
    EXPECT_EQ(aggregate.GetBypassRampTime(), 10.0);
    aggregate.Init(48000.0, Settings(true, 64));
    const CFilterBypassManager& manager = *aggregate.GetFilterItem(0)->GetBypassManager();
    const float tenMs = std::fabs(manager.GetStep());
    // Without this, a step of 0 would pass the comparisons below, since half of 0 is 0 as well.
    EXPECT_GT(tenMs, 0.0f);

    // Reaches the manager at once, with no new Init. Twice the time needs half the step per
    // sample; the tolerance is relative to the step and allows for single-precision rounding.
    aggregate.SetBypassRampTime(20.0);
    EXPECT_NEAR(std::fabs(manager.GetStep()), tenMs / 2.0f, tenMs * 1e-4f);
    // Init passes the current time again.
    aggregate.Init(48000.0, Settings(true, 64));
    EXPECT_NEAR(std::fabs(manager.GetStep()), tenMs / 2.0f, tenMs * 1e-4f);
}

TEST(AggregateFilterTest, MembersProcessThroughTheirManagerWhenTheyHaveOne)
{
    CTestAggregate aggregate;
    CProbeFilter* plain = new CProbeFilter(ParamsLayout({}));
    CProbeFilter* switched = new CProbeFilter(ParamsLayout({}));
    // Gains of 2 and 3 tell the paths apart: both members in series give 6, the first alone gives
    // 2.
    plain->gain = 2.0;
    switched->gain = 3.0;
    aggregate.AddFilter(plain, true);
    aggregate.AddFilter(switched, true);
    aggregate.AddBypassParam("Enable", true);
    aggregate.SetBypassRampTime(0.0); // switch at once
    aggregate.Init(48000.0, Settings(true, 16));

    CTestStreams streams(2, 16, 1.0f);
    CProcessingBlock block;
    block.inputs = &streams.Get();
    block.outputs = &streams.Get();
    block.samplesCount = 16;
    aggregate.Process(block);
    EXPECT_FLOAT_EQ(streams.Sample(0, 5), 6.0f);
    EXPECT_EQ(switched->processCalls, 1);

    CFilterProperties values = CleanValues(aggregate);
    // Parameter 0 belongs to the second member, because the first was added without an enable
    // parameter.
    SetParam(values, 0, 0.0);
    aggregate.SetProperties(values);
    // Processing is in place and has left 6.0 in the streams, so the input must be filled again
    // before the next block.
    streams.Fill(1.0f);
    aggregate.Process(block);
    // The bypassed member passes the signal through unchanged.
    EXPECT_FLOAT_EQ(streams.Sample(1, 5), 2.0f);
    EXPECT_EQ(plain->processCalls, 2);
}

TEST(AggregateFilterTest, CopyWorksAfterItsSourceIsGone)
{
    CProbeLayout layout = ParamsLayout({{"Frequency", 1000.0}, {"Gain", 0.0}});
    layout.inputCustomProperties = 1;
    layout.outputParams = 1;
    layout.privateOutputParams = 2;
    layout.outputStrings = 1;
    layout.outputCurves = 2;
    layout.outputSurfaces = 1;
    layout.outputCustomProperties = 1;
    CProbeFilter notOwned(ParamsLayout({{"Level", -6.0}}));

    // Held by pointer so that it can be destroyed while the copy lives on.
    std::unique_ptr<CTestAggregate> source(new CTestAggregate());
    source->AddFilter(new CProbeFilter(layout), true);
    source->AddBypassParam("Enable", true);
    // With a prefix the aggregate needs descriptions of its own that carry the new names. Without
    // one it lists the member's own objects, as the address comparisons below rely on.
    source->MapAllInputParams("LS ");
    source->MapAllInputCustomProperties("LS ");
    source->MapAllOutputParams();
    source->MapAllPrivateOutputParams("LS ");
    source->MapAllOutputStrings();
    source->MapAllOutputCurves();
    // Maps the second curve once more, so the list reads Curve 0, Curve 1, Curve 1 and, after the
    // curve added below, Combined.
    source->MapOutputCurve(1, nullptr);
    source->MapAllOutputSurfaces("LS ");
    source->MapAllOutputCustomProperties();
    // The mappings after this line go to this member, so its Level becomes parameter 3, behind
    // Enable and the two prefixed ones.
    source->AddFilter(&notOwned, false);
    source->MapAllInputParams();
    // A curve that no member supplies. It evaluates to its default of 0.25 until something else is
    // put in its place.
    CCurveInfo combined("Combined");
    combined.GetYInfo().SetDefault(0.25);
    combined.GetYInfo().SetMin(0.0);
    combined.GetYInfo().SetMax(1.0);
    source->AddOutputCurve(combined);
    source->Init(48000.0, Settings(true, 32));

    // Taken after Init, which hands over values itself; only later calls would raise it.
    const int notOwnedHandOvers = notOwned.setPropertiesCalls;
    std::unique_ptr<IFilter> clone(source->Clone());
    // Deletes the source and the member it owns. Whatever in the copy still pointed there would be
    // dangling in all the checks that follow.
    source.reset();
    CTestAggregate& copy = dynamic_cast<CTestAggregate&>(*clone);

    // Descriptions come from the copy's own members and lists.
    const char* names[] = {"Enable", "LS Frequency", "LS Gain", "Level"};
    ASSERT_EQ(copy.GetInputParamInfos().GetCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(copy.GetInputParamInfos().GetItem(i).GetName(), names[i]);
    // The same address means that the copy lists its own clone's description, not that of the
    // source's member.
    EXPECT_EQ(&copy.GetInputParamInfos().GetItem(3), &copy.GetFilter(1)->GetInputParamInfos().GetItem(0));
    EXPECT_STREQ(copy.GetInputCustomPropertyInfos().GetItem(0).GetName(), "LS In Custom 0");
    EXPECT_STREQ(copy.GetOutputParamInfos().GetItem(0).GetName(), "Out 0");
    EXPECT_EQ(&copy.GetOutputParamInfos().GetItem(0), &copy.GetFilter(0)->GetOutputParamInfos().GetItem(0));
    EXPECT_STREQ(copy.GetPrivateOutputParamInfos().GetItem(1).GetName(), "LS Private 1");
    EXPECT_STREQ(copy.GetOutputStringInfos().GetItem(0).GetName(), "Out String 0");
    ASSERT_EQ(copy.GetOutputCurveInfos().GetCount(), 4);
    EXPECT_STREQ(copy.GetOutputCurveInfos().GetItem(2).GetName(), "Curve 1");
    EXPECT_STREQ(copy.GetOutputCurveInfos().GetItem(3).GetName(), "Combined");
    EXPECT_STREQ(copy.GetOutputSurfaceInfos().GetItem(0).GetName(), "LS Surface 0");
    EXPECT_STREQ(copy.GetOutputCustomPropertyInfos().GetItem(0).GetName(), "Out Custom 0");

    // Output values point into the copy's own members.
    CProbeFilter& member = dynamic_cast<CProbeFilter&>(*copy.GetFilter(0));
    EXPECT_EQ(&copy.GetOutputCurves().GetValue(1), &member.GetCurveObject(1));
    EXPECT_EQ(&copy.GetOutputSurfaces().GetValue(0), &member.GetSurfaceObject(0));
    EXPECT_EQ(&copy.GetOutputCustomProperties().GetValue(0), &member.GetCustomObject(0));
    EXPECT_DOUBLE_EQ(copy.GetOutputCurves().GetValue(3).Evaluate(100.0), 0.25);
    // Set on the member directly; the aggregate's values and flags show it only after the two
    // update calls below.
    member.SetCurve(0, 0.75);
    member.SetText(0, "copied");
    member.SetOutputValue(0, 0.125);
    member.SetPrivateValue(1, 0.375);
    copy.UpdateOutputParams();
    copy.UpdateOutputData();
    EXPECT_DOUBLE_EQ(copy.GetOutputCurves().GetValue(0).Evaluate(1.0), 0.75);
    EXPECT_TRUE(copy.GetOutputCurvesDirty().GetItem(0).IsDirty());
    EXPECT_STREQ(copy.GetOutputStrings().GetValue(0), "copied");
    EXPECT_EQ(copy.GetOutputParamValues().GetValue(0), 0.125);
    EXPECT_EQ(copy.GetPrivateOutputParamValues().GetValue(1), 0.375);

    // Values, bypass and processing run on the clones.
    CFilterProperties values = CleanValues(copy);
    // Aggregate parameter 1 is the first member's parameter 0, as Enable comes before it;
    // parameter 3 is the second member's parameter 0.
    SetParam(values, 1, 2000.0);
    SetParam(values, 3, -12.0);
    copy.SetProperties(values);
    EXPECT_EQ(member.received.GetParamValues().GetValue(0), 2000.0);
    CProbeFilter& second = dynamic_cast<CProbeFilter&>(*copy.GetFilter(1));
    EXPECT_EQ(second.received.GetParamValues().GetValue(0), -12.0);
    EXPECT_EQ(notOwned.setPropertiesCalls, notOwnedHandOvers); // the copy works on its clone
    copy.SetBypass(true);
    copy.SetBypass(false);
    CTestStreams streams(2, 32);
    CProcessingBlock block;
    block.inputs = &streams.Get();
    block.outputs = &streams.Get();
    block.samplesCount = 32;
    copy.Process(block);
    // The copy must also withstand a new Init at another rate. One block before it and one after
    // it make the two calls counted below.
    copy.Init(44100.0, Settings(true, 32));
    copy.Process(block);
    EXPECT_EQ(member.processCalls, 2);
}

// A copy may run beside its source, on another thread. The items that carry
// a member's default string, curve and custom property count their
// references without atomics, so the copy must hold items of its own: its
// life and its hand-overs leave the source's counts untouched.
TEST(AggregateFilterTest, CopyHoldsDefaultValuesOfItsOwn)
{
    CProbeLayout layout = ParamsLayout({{"Gain", 0.0}});
    layout.inputStrings = 1;
    layout.inputCurves = 1;
    layout.inputCustomProperties = 1;
    CTestAggregate source;
    source.AddFilter(new CProbeFilter(layout), true);
    source.AddBypassParam("Enable", true);
    source.MapAllInputParams();
    source.Init(48000.0, Settings(true, 32));

    // Refers to what the probe last received, so the item pointers taken from it hold as long as
    // the source keeps those values.
    const CFilterProperties& handedOver = dynamic_cast<CProbeFilter&>(*source.GetFilter(0)).received;
    const IStringItem* text = handedOver.GetStrings().GetValue(0);
    const ICurveItem* curve = handedOver.GetCurves().GetValue(0);
    const ICustomPropertyItem* custom = handedOver.GetCustomProperties().GetValue(0);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(curve, nullptr);
    ASSERT_NE(custom, nullptr);
    // The counts themselves do not matter, only that they stay the same; the source is not touched
    // again after this.
    const int counts[3] = {text->GetRefCount(), curve->GetRefCount(), custom->GetRefCount()};
    auto expectCountsKept = [&]() {
        EXPECT_EQ(text->GetRefCount(), counts[0]);
        EXPECT_EQ(curve->GetRefCount(), counts[1]);
        EXPECT_EQ(custom->GetRefCount(), counts[2]);
    };

    std::unique_ptr<IFilter> clone(source.Clone());
    // Checked at each stage and not just at the end: a shared item would raise the count while the
    // copy lives and lower it again when the copy goes, leaving no trace afterwards.
    expectCountsKept();
    clone->Init(44100.0, Settings(true, 32));
    clone->SetProperties(CleanValues(*clone));
    expectCountsKept();

    // The copy's member gets equal values in other items.
    const CFilterProperties& copied = dynamic_cast<CProbeFilter&>(*dynamic_cast<CTestAggregate&>(*clone).GetFilter(0))
                                          .received;
    ASSERT_NE(copied.GetStrings().GetValue(0), nullptr);
    // Another address with equal text: the item was duplicated, not shared and not lost.
    EXPECT_NE(copied.GetStrings().GetValue(0), text);
    EXPECT_STREQ(copied.GetStrings().GetValue(0)->GetValue(), text->GetValue());
    EXPECT_NE(copied.GetCurves().GetValue(0), curve);
    EXPECT_EQ(copied.GetCurves().GetValue(0)->GetValue().Evaluate(0.5), curve->GetValue().Evaluate(0.5));
    EXPECT_NE(copied.GetCustomProperties().GetValue(0), custom);

    clone.reset();
    // Shows the opposite error as well: a copy that released an item it did not hold would lower
    // the count here.
    expectCountsKept();
}

TEST(AggregateFilterTest, HandingOverValuesAndProcessingAllocateNothingAfterInit)
{
    CTestAggregate aggregate;
    // The members have five, one and three parameters, so storage reused from one to the next
    // would have to fit the largest without growing.
    CProbeLayout large = ParamsLayout({{"A", 0.0}, {"B", 0.0}, {"C", 0.0}, {"D", 0.0}, {"E", 0.0}});
    large.inputStrings = 2;
    large.outputCurves = 1;
    large.inputCustomProperties = 1;
    CProbeFilter* first = new CProbeFilter(large);
    aggregate.AddFilter(first, true);
    aggregate.AddBypassParam("Enable", true);
    aggregate.MapAllInputParams("L ");
    aggregate.MapAllInputCustomProperties();
    aggregate.MapAllOutputCurves();
    CProbeFilter* second = new CProbeFilter(ParamsLayout({{"Gain", 0.0}}));
    aggregate.AddFilter(second, true);
    aggregate.MapInputParam(0);
    CProbeLayout medium = ParamsLayout({{"X", 0.0}, {"Y", 0.0}, {"Z", 0.0}});
    medium.outputParams = 1;
    aggregate.AddFilter(new CProbeFilter(medium), true);
    aggregate.AddBypassParam("Third Enable", true);
    aggregate.MapInputParam(2);
    aggregate.MapAllOutputParams();

    const int blockSize = 64;
    aggregate.Init(48000.0, Settings(true, blockSize, 2));
    CFilterPropertiesVariations variations;
    // Sized for the same two variation points as the aggregate's Init, and after the mappings,
    // since it follows the finished parameter list.
    variations.Init(aggregate, 2);
    CTestStreams streams(2, blockSize);
    CProcessingBlock block;
    block.inputs = &streams.Get();
    block.outputs = &streams.Get();
    block.samplesCount = blockSize;
    // Nine in all: Enable, the five of the first member, Gain, Third Enable and the third member's
    // Z, which is the last at index 8.
    const int paramsCount = aggregate.GetInputParamInfos().GetCount();

    auto runBlock = [&](int n) {
        CFilterProperties& end = variations.GetEndProperties();
        // Ramps on some parameters, a switch of an enable parameter now and
        // then.
        SetParam(end, 1 + n % 5, 0.1 * n);
        SetParam(end, paramsCount - 1, 0.5 * (n % 3));
        // On for rounds 0 to 3, off for 4 to 7 and so on, so the rounds include fades in both
        // directions as well as blocks without a switch.
        SetParam(end, 0, (n / 4) % 2 == 0 ? 1.0 : 0.0);
        // Follows the changes to the end values, as it works out the course of the block from
        // them.
        variations.ComputeVariations(blockSize);
        block.propertiesVariations = &variations;
        aggregate.Process(block);
        // The end values are handed over after the block that ramps to them, and before they are
        // committed for the next round.
        aggregate.SetProperties(variations.GetEndProperties());
        variations.CommitChanges();
        // The second block of the round runs without variations, so both ways of processing are
        // measured.
        block.propertiesVariations = nullptr;
        aggregate.Process(block);
        // Gives the update calls a changed curve to pass on; otherwise they might have nothing to
        // do.
        first->SetCurve(0, 0.1 * n);
        aggregate.UpdateOutputParams();
        aggregate.UpdateOutputData();
    };
    // One full round before the counter exists, so whatever a first round may still allocate is
    // not counted.
    runBlock(0);

    Tavrel::Testing::CScopedAllocationCounter counter;
    for (int n = 1; n < 24; ++n)
        runBlock(n);
    // Read before the expectations, which may allocate memory of their own.
    const long long allocations = counter.GetCount();
    EXPECT_EQ(allocations, 0);
    // Guards against a count of zero because nothing ran: 24 rounds of two blocks make 48, and
    // this member has no switch that could keep it from processing.
    EXPECT_GT(second->processCalls, 40);
}
