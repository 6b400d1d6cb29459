/*
 * Drives an aggregate filter built from probe members and checks what passes between the two in
 * both directions. The tests first add members and map their inputs and outputs, then call Init,
 * and after that hand over value sets or block variations and read back what each probe received.
 * Mapping calls act on the entry added last, so the order of AddFilter and Map calls decides which
 * member a slot belongs to. State is carried from one hand-over to the next: dirty flags, the
 * complete hand-over after Init, a scratch set shared by members, and the bypass state held by
 * entry, manager and filter. Outputs travel the other way, with a flag moving from member to
 * aggregate until a reader clears it.
 */
#include "audio/dsp/tests/support/AggregateTestSupport.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The block size of 32 matches the longest block the tests put through Process or
// ComputeVariations, so a test with longer blocks has to raise it here.
CAudioInitSettings Settings(bool applyDefaults = false)
{
    CAudioInitSettings settings;
    settings.applyDefaults = applyDefaults;
    settings.maxBlockSize = 32;
    return settings;
}

// The set takes its size from the filter's lists as they are at this moment, so call it after the
// last mapping. The flags are cleared so that those seen later come from the test's own SetParam
// calls.
CFilterProperties CleanValues(const IFilter& filter)
{
    CFilterProperties values;
    values.Init(filter);
    values.ClearAllDirty();
    return values;
}

// Writes the value and raises its flag as two separate steps. Both are needed: a mapped
// parameter's flag at the member follows the flag here, so a value written without it would not be
// announced as changed.
void SetParam(CFilterProperties& values, int index, double value)
{
    values.GetParamValues().SetValue(index, value);
    values.GetDirtyFlags(kParamValues).GetItem(index).SetDirty();
}

// Works on the untyped count interface, which knows the length but not the items. The function
// passed in does the typed access, so one loop serves parameter, string, curve, surface and custom
// property lists.
std::vector<std::string> Names(const Tavrel::Containers::IConstCount& list,
                               const char* (*name)(const Tavrel::Containers::IConstCount&, int))
{
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.push_back(name(list, i));
    return names;
}

// The cast is to a reference, so a list holding another kind of description throws std::bad_cast
// instead of being read through the wrong type.
template <class Info>
const char* NameOf(const Tavrel::Containers::IConstCount& list, int index)
{
    return dynamic_cast<const Tavrel::Containers::IConstVector<Info>&>(list).GetItem(index).GetName();
}

// Two entries of each kind set here make 0 and 1 valid indices and 2 the first one past the end.
// The range checks below rely on that, so changing a count means changing their index lists too.
CProbeLayout FullLayout()
{
    CProbeLayout layout = ParamsLayout({{"Frequency", 1000.0}, {"Gain", 0.0}});
    layout.inputCustomProperties = 2;
    layout.outputParams = 2;
    layout.privateOutputParams = 2;
    layout.outputStrings = 2;
    layout.outputCurves = 2;
    layout.outputSurfaces = 2;
    layout.outputCustomProperties = 2;
    return layout;
}

} // namespace

// ---------------------------------------------------------------------------
// Building

TEST(AggregateMappingTest, ComposedNamesFramePrefixAndSuffixAroundTheMembersNames)
{
    // A null prefix or suffix and an empty one give the same names but are separate cases, because
    // they differ in whether the aggregate makes descriptions of its own.
    struct
    {
        const char* prefix;
        const char* suffix;
        const char* first;
        const char* second;
    } cases[] = {{"LS ", nullptr, "LS Frequency", "LS Gain"},
                 {nullptr, " (R)", "Frequency (R)", "Gain (R)"},
                 {"HS ", " 2", "HS Frequency 2", "HS Gain 2"},
                 {"", "", "Frequency", "Gain"},
                 {nullptr, nullptr, "Frequency", "Gain"}};
    for (const auto& c : cases)
    {
        CTestAggregate aggregate;
        CProbeFilter* member = new CProbeFilter(ParamsLayout({{"Frequency", 1000.0}, {"Gain", 0.0}}));
        aggregate.AddFilter(member, true);
        // The MapAll operations answer the slot of the last item they mapped: two parameters fill
        // slots 0 and 1, hence 1.
        EXPECT_EQ(aggregate.MapAllInputParams(c.prefix, c.suffix), 1);
        const auto& params = aggregate.GetInputParamInfos();
        ASSERT_EQ(params.GetCount(), 2);
        EXPECT_STREQ(params.GetItem(0).GetName(), c.first);
        EXPECT_STREQ(params.GetItem(1).GetName(), c.second);
        EXPECT_EQ(params.GetItem(0).GetDefault(), 1000.0);
        // The default of 1000 lies above this maximum of 100. Both must arrive as the member
        // states them, so composing a name neither clamps the default nor widens the range.
        EXPECT_EQ(params.GetItem(0).GetMax(), 100.0);
        // The member's own descriptions keep their names; without any frame
        // the aggregate shows the member's descriptions themselves.
        EXPECT_STREQ(member->GetInputParamInfos().GetItem(0).GetName(), "Frequency");
        // Compares addresses, not contents. The row with two empty strings shows the member's
        // plain names and still must have its own description objects; sharing happens just for
        // two null pointers.
        const bool same = &params.GetItem(1) == &member->GetInputParamInfos().GetItem(1);
        EXPECT_EQ(same, c.prefix == nullptr && c.suffix == nullptr) << (c.prefix ? c.prefix : "null");
        // Building hands no values to the member: its received set is still without parameters
        // here, and is filled by a hand-over.
        EXPECT_EQ(member->received.GetParamValues().GetCount(), 0);
    }

    // Every other list composes its names the same way.
    CTestAggregate aggregate;
    aggregate.AddFilter(new CProbeFilter(FullLayout()), true);
    // The argument is the member's index and the answer is the aggregate's slot. The member's
    // parameter 1 lands in slot 0, because nothing was mapped before it.
    EXPECT_EQ(aggregate.MapInputParamWithPrefix(1, "EQ "), 0);
    EXPECT_EQ(aggregate.MapAllInputCustomProperties("P ", "!"), 1);
    EXPECT_EQ(aggregate.MapAllOutputParams("P "), 1);
    EXPECT_EQ(aggregate.MapAllPrivateOutputParams("P "), 1);
    EXPECT_EQ(aggregate.MapAllOutputStrings("P "), 1);
    EXPECT_EQ(aggregate.MapAllOutputCurves("P "), 1);
    EXPECT_EQ(aggregate.MapAllOutputSurfaces("P "), 1);
    EXPECT_EQ(aggregate.MapAllOutputCustomProperties("P "), 1);
    using namespace Tavrel::DataModel::Objects;
    EXPECT_STREQ(aggregate.GetInputParamInfos().GetItem(0).GetName(), "EQ Gain");
    EXPECT_STREQ(aggregate.GetInputCustomPropertyInfos().GetItem(1).GetName(), "P In Custom 1!");
    EXPECT_EQ(Names(aggregate.GetOutputParamInfos(), NameOf<IConstParamInfo>),
              (std::vector<std::string>{"P Out 0", "P Out 1"}));
    EXPECT_EQ(Names(aggregate.GetPrivateOutputParamInfos(), NameOf<IConstParamInfo>),
              (std::vector<std::string>{"P Private 0", "P Private 1"}));
    EXPECT_EQ(Names(aggregate.GetOutputStringInfos(), NameOf<IConstStringInfo>),
              (std::vector<std::string>{"P Out String 0", "P Out String 1"}));
    EXPECT_EQ(Names(aggregate.GetOutputCurveInfos(), NameOf<IConstCurveInfo>),
              (std::vector<std::string>{"P Curve 0", "P Curve 1"}));
    EXPECT_EQ(Names(aggregate.GetOutputSurfaceInfos(), NameOf<IConstSurfaceInfo>),
              (std::vector<std::string>{"P Surface 0", "P Surface 1"}));
    EXPECT_EQ(Names(aggregate.GetOutputCustomPropertyInfos(), NameOf<IConstCustomPropertyInfo>),
              (std::vector<std::string>{"P Out Custom 0", "P Out Custom 1"}));
}

TEST(AggregateMappingTest, ReplacementDescriptionsAreCopiedIntoTheAggregatesOwnLists)
{
    CTestAggregate aggregate;
    aggregate.AddFilter(new CProbeFilter(FullLayout()), true);
    CParamInfo replacement(kParamTypeReal, 20.0, 20000.0, 440.0, "Tone");
    EXPECT_EQ(aggregate.MapInputParam(0, &replacement), 0);
    // Renaming the caller's object after the call tells a copy from a kept pointer: slot 0 must go
    // on answering "Tone".
    replacement.SetName("Changed later");
    EXPECT_STREQ(aggregate.GetInputParamInfos().GetItem(0).GetName(), "Tone");
    EXPECT_EQ(aggregate.GetInputParamInfos().GetItem(0).GetDefault(), 440.0);

    CCurveInfo curve("Response");
    // Replaces the description alone. The member's curve 1 goes to the aggregate's slot 0 under a
    // new name, and the item read back below still leads to member position 0, curve 1.
    EXPECT_EQ(aggregate.MapOutputCurve(1, &curve), 0);
    EXPECT_STREQ(aggregate.GetOutputCurveInfos().GetItem(0).GetName(), "Response");
    // Still the member's curve.
    const CAggregateFilter::MappedFilterItem* item = aggregate.GetOutputItem(kCurveValues, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->position, 0);
    EXPECT_EQ(item->index, 1);
    CParamInfo privateReplacement(kParamTypeReal, 0.0, 1.0, 0.0, "Meter");
    EXPECT_EQ(aggregate.MapPrivateOutputParam(1, &privateReplacement), 0);
    EXPECT_STREQ(aggregate.GetPrivateOutputParamInfos().GetItem(0).GetName(), "Meter");
    // The slot and the member's index differ here as well: private slot 0 is fed by the member's
    // private output 1.
    EXPECT_EQ(aggregate.GetPrivateOutputParamItem(0)->index, 1);
}

// Takes each operation through four stages on a fresh aggregate: no entry at all, a member with
// bad indices, a good index, and an entry without a member. A fresh aggregate per operation keeps
// the slots of one out of the counts of the next.
TEST(AggregateMappingTest, EveryBuildingOperationAnswersMinusOneWithoutChangeOutsideTheMembersList)
{
    // The mapping methods differ in their parameters and default arguments, which a member
    // function pointer would not carry. The lambdas bring them to one signature of aggregate and
    // index.
    struct COperation
    {
        const char* name;
        std::function<int(CTestAggregate&, int)> map;
    };
    const COperation operations[] = {
        {"MapInputParam", [](CTestAggregate& a, int i) { return a.MapInputParam(i); }},
        {"MapInputParamWithPrefix", [](CTestAggregate& a, int i) { return a.MapInputParamWithPrefix(i, "X "); }},
        {"SetFixedParamValue", [](CTestAggregate& a, int i) { return a.SetFixedParamValue(i, 3.0); }},
        {"MapInputCustomProperty", [](CTestAggregate& a, int i) { return a.MapInputCustomProperty(i); }},
        {"MapOutputParam", [](CTestAggregate& a, int i) { return a.MapOutputParam(i); }},
        {"MapPrivateOutputParam", [](CTestAggregate& a, int i) { return a.MapPrivateOutputParam(i); }},
        {"MapOutputString", [](CTestAggregate& a, int i) { return a.MapOutputString(i); }},
        {"MapOutputCurve", [](CTestAggregate& a, int i) { return a.MapOutputCurve(i); }},
        {"MapOutputSurface", [](CTestAggregate& a, int i) { return a.MapOutputSurface(i); }},
        {"MapOutputCustomProperty", [](CTestAggregate& a, int i) { return a.MapOutputCustomProperty(i); }},
    };
    // Takes the lengths of description lists together with those of value lists. A refused call
    // that had already grown one list of a pair would leave the two out of step, and comparing
    // both kinds shows it.
    auto counts = [](const CTestAggregate& a) {
        return std::vector<int>{a.GetInputParamInfos().GetCount(),
                                a.GetInputCustomPropertyInfos().GetCount(),
                                a.GetOutputParamInfos().GetCount(),
                                a.GetOutputParamValues().GetCount(),
                                a.GetPrivateOutputParamInfos().GetCount(),
                                a.GetPrivateOutputParamValues().GetCount(),
                                a.GetOutputStringInfos().GetCount(),
                                a.GetOutputStrings().GetCount(),
                                a.GetOutputCurveInfos().GetCount(),
                                a.GetOutputCurves().GetCount(),
                                a.GetOutputSurfaceInfos().GetCount(),
                                a.GetOutputCustomPropertyInfos().GetCount(),
                                a.GetOutputCustomProperties().GetCount()};
    };
    for (const auto& operation : operations)
    {
        CTestAggregate aggregate;
        EXPECT_EQ(operation.map(aggregate, 0), -1) << operation.name << " without member";
        aggregate.AddFilter(new CProbeFilter(FullLayout()), true);
        const std::vector<int> before = counts(aggregate);
        // One below the range, the first index past the two entries, and one far beyond it.
        for (int index : {-1, 2, 1000})
        {
            EXPECT_EQ(operation.map(aggregate, index), -1) << operation.name << " " << index;
            EXPECT_EQ(counts(aggregate), before) << operation.name << " " << index;
        }
        // The answer is compared with 0 from below and not with an exact number, since the
        // operations do not all answer the same thing: SetFixedParamValue gives the entry's
        // position, the Map calls give a slot.
        EXPECT_GE(operation.map(aggregate, 1), 0) << operation.name;
        const CAggregateFilter::CFilterItem& entry = *aggregate.GetFilterItem(0);
        // An unmapped parameter's fixed value starts as the member's default, here 1000. The call
        // above concerned index 1, so parameter 0 must still hold it, even after
        // SetFixedParamValue(1, 3.0).
        EXPECT_EQ(entry.GetParamMapper(0).fixedValue, 1000.0) << operation.name;
        // An entry without a member after it: nothing to map on.
        aggregate.AddFilter(nullptr, true);
        // The entry added last is the target even when it has no member. Index 0 would be valid
        // for the probe before it, but the call must not fall back to that one.
        EXPECT_EQ(operation.map(aggregate, 0), -1) << operation.name << " after an empty entry";
    }

    // A member whose lists are empty: the MapAll operations map nothing.
    CTestAggregate aggregate;
    // With nothing mapped there is no last slot to answer, so -1 stands for an empty list just as
    // it does for a bad index.
    aggregate.AddFilter(new CProbeFilter(ParamsLayout({})), true);
    EXPECT_EQ(aggregate.MapAllInputParams("A "), -1);
    EXPECT_EQ(aggregate.MapAllInputCustomProperties(), -1);
    EXPECT_EQ(aggregate.MapAllOutputParams(), -1);
    EXPECT_EQ(aggregate.MapAllPrivateOutputParams(), -1);
    EXPECT_EQ(aggregate.MapAllOutputStrings(), -1);
    EXPECT_EQ(aggregate.MapAllOutputCurves(), -1);
    EXPECT_EQ(aggregate.MapAllOutputSurfaces(), -1);
    EXPECT_EQ(aggregate.MapAllOutputCustomProperties(), -1);
    // Aggregate-level entries need no member.
    CTestAggregate empty;
    EXPECT_EQ(empty.AddInputParam(CParamInfo(kParamTypeReal, 0.0, 1.0, 0.5, "Own")), 0);
    EXPECT_EQ(empty.AddOutputCurve(CCurveInfo("Own Curve")), 0);
    EXPECT_EQ(empty.AddOutputCurve(CCurveInfo("Second")), 1);
    // Position -1 marks an output that belongs to the aggregate itself, so collecting from members
    // has to skip it.
    EXPECT_EQ(empty.GetOutputItem(kCurveValues, 1)->position, -1);
}

// ---------------------------------------------------------------------------
// Values reaching the members

class AggregateMappingValuesTest : public ::testing::Test
{
protected:
    // Aggregate parameters:
    //   0 A.a2 (mapped)          1 "Mix" (the aggregate's own)
    //   2 B.b0 (mapped)          3 B.b1 (mapped, then given a fixed value)
    // A.a0 is fixed at 7.5, A.a1 keeps its default.
    void SetUp() override
    {
        // Defaults differ between the parameters, and the values set at the end of SetUp differ
        // from them as well. A wrong index or a default that slipped through thus shows up as a
        // wrong number.
        a = new CProbeFilter(ParamsLayout({{"a0", 1.0}, {"a1", 2.0}, {"a2", 3.0}}));
        CProbeLayout bLayout = ParamsLayout({{"b0", 10.0}, {"b1", 20.0}});
        bLayout.inputCustomProperties = 2;
        bLayout.inputStrings = 1;
        b = new CProbeFilter(bLayout);
        aggregate.AddFilter(a, true);
        // Must come before B is added, because from then on mapping calls concern B. A's parameter
        // 2 gets aggregate slot 0.
        EXPECT_EQ(aggregate.MapInputParam(2), 0);
        // The answer 0 is A's position among the entries and not a parameter slot. Fixing a value
        // adds no aggregate parameter, which is why "Mix" still gets slot 1 on the next line.
        EXPECT_EQ(aggregate.SetFixedParamValue(0, 7.5), 0);
        EXPECT_EQ(aggregate.AddInputParam(CParamInfo(kParamTypeReal, 0.0, 1.0, 0.5, "Mix")), 1);
        aggregate.AddFilter(b, true);
        EXPECT_EQ(aggregate.MapInputParam(0), 2);
        EXPECT_EQ(aggregate.MapInputParam(1), 3);
        // B.b1 is already mapped to slot 3 at this point. The call succeeds and answers B's
        // position, 1, and the stored 99 stays without effect as long as the mapping exists.
        EXPECT_EQ(aggregate.SetFixedParamValue(1, 99.0), 1);
        EXPECT_EQ(aggregate.MapInputCustomProperty(1), 0);
        // Init comes after the last mapping, and the value set after both, since it is sized from
        // the aggregate's finished lists. Four parameters exist by then, which makes the indices 0
        // to 3 below valid.
        aggregate.Init(44100.0, Settings(false));
        values = CleanValues(aggregate);
        SetParam(values, 0, 30.0);
        SetParam(values, 1, 0.9);
        SetParam(values, 2, 11.0);
        SetParam(values, 3, 22.0);
    }

    CTestAggregate aggregate;
    // Kept to look into the probes' received values. The fixture releases neither pointer, as both
    // were passed to AddFilter.
    CProbeFilter* a = nullptr;
    CProbeFilter* b = nullptr;
    CFilterProperties values;
};

TEST_F(AggregateMappingValuesTest, EachMemberParameterGetsItsMappedFixedOrDefaultValue)
{
    // Covers the three sources a member parameter can have: fixed (A.a0), default (A.a1) and
    // mapped (A.a2, B.b0, B.b1). Aggregate parameter 1 is missing because no member takes it.
    struct
    {
        bool second; // B, else A
        int index;
        double value;
        bool dirtyLater; // on a hand-over where only aggregate parameter 2 changed
    } cases[] = {
        {false, 0, 7.5, false}, {false, 1, 2.0, false}, {false, 2, 30.0, false},
        {true, 0, 11.0, true},  {true, 1, 22.0, false},
    };

    // The first hand-over after Init delivers every value as changed.
    aggregate.SetProperties(values);
    for (const auto& c : cases)
    {
        const CFilterProperties& received = (c.second ? b : a)->received;
        EXPECT_EQ(received.GetParamValues().GetValue(c.index), c.value) << c.index;
        EXPECT_TRUE(IsFlagged(received, kParamValues, c.index)) << c.index;
    }

    // Afterwards a member sees a change exactly where the aggregate's flag
    // for a mapped parameter is set.
    values.ClearAllDirty();
    // Aggregate parameter 2 feeds B.b0, so that is the one row with dirtyLater set. A's three
    // parameters and B.b1 must arrive without a flag.
    SetParam(values, 2, 12.0);
    aggregate.SetProperties(values);
    for (const auto& c : cases)
    {
        const CFilterProperties& received = (c.second ? b : a)->received;
        EXPECT_EQ(IsFlagged(received, kParamValues, c.index), c.dirtyLater) << c.index;
    }
    EXPECT_EQ(b->received.GetParamValues().GetValue(0), 12.0);
    // A value without a flag is still delivered: A.a0 reads 7.5 although it was not announced as
    // changed this time.
    EXPECT_EQ(a->received.GetParamValues().GetValue(0), 7.5);

    // A new Init makes the next hand-over complete again.
    aggregate.Init(44100.0, Settings(false));
    values.ClearAllDirty();
    aggregate.SetProperties(values);
    // The complete hand-over concerns values that no aggregate parameter feeds. A.a1 keeps its
    // default and is flagged again, while B.b0 is mapped and follows the aggregate's flag, which
    // was cleared just before.
    EXPECT_TRUE(IsFlagged(a->received, kParamValues, 1));
    EXPECT_FALSE(IsFlagged(b->received, kParamValues, 0));
}

TEST_F(AggregateMappingValuesTest, UnmappedInputsGetTheMembersDefaultsAndMappedCustomPropertiesTheAggregatesItems)
{
    // The aggregate's own custom property 0 drives B's custom property 1.
    CCustomPropertyItem* item = new CCustomPropertyItem(new CEmptyDynamicPropertyValue());
    values.GetCustomPropertyItems().GetStorage()[0].Reset(item);
    values.GetDirtyFlags(kCustomPropertyValues).GetItem(0).SetDirty();
    // Drops the creator's reference, so the storage slot is the one holder left and the count is
    // 1. The later check for exactly 2 depends on this starting point.
    item->Release();
    ASSERT_EQ(item->GetRefCount(), 1);

    aggregate.SetProperties(values);
    const CFilterProperties& received = b->received;
    ASSERT_EQ(received.GetCustomProperties().GetCount(), 2);
    // Compares pointers: the member gets the very item the aggregate's set holds, not a clone of
    // it.
    EXPECT_EQ(received.GetCustomProperties().GetValue(1), item);
    // Nothing drives B's custom property 0, so it must be the item from the entry's own default
    // properties. The string below has no mapping either and arrives as its default text.
    EXPECT_EQ(received.GetCustomProperties().GetValue(0),
              aggregate.GetFilterItem(1)->GetDefaultProperties().GetCustomProperties().GetValue(0));
    EXPECT_TRUE(IsFlagged(received, kCustomPropertyValues, 0));
    EXPECT_TRUE(IsFlagged(received, kCustomPropertyValues, 1));
    ASSERT_EQ(received.GetStrings().GetCount(), 1);
    EXPECT_STREQ(received.GetStrings().GetValue(0)->GetValue(), "default 0");
    EXPECT_TRUE(IsFlagged(received, kStringValues, 0));
    // The scratch set keeps no reference once the members have their values.
    EXPECT_EQ(item->GetRefCount(), 2); // the aggregate values and the member
    // A pointer left in the scratch set would be a third reference and would keep the item alive
    // after the set it came from had let it go.
    EXPECT_EQ(aggregate.GetMemberProperties().GetCustomProperties().GetValue(1), nullptr);

    values.ClearAllDirty();
    aggregate.SetProperties(values);
    EXPECT_FALSE(IsFlagged(received, kCustomPropertyValues, 0));
    EXPECT_FALSE(IsFlagged(received, kCustomPropertyValues, 1));
    EXPECT_FALSE(IsFlagged(received, kStringValues, 0));
    // The flag is raised without a new item. It has to appear at B's index 1, where slot 0 is
    // mapped to, and not at index 0, which merely has the same number.
    values.GetDirtyFlags(kCustomPropertyValues).GetItem(0).SetDirty();
    aggregate.SetProperties(values);
    EXPECT_TRUE(IsFlagged(received, kCustomPropertyValues, 1));
    EXPECT_FALSE(IsFlagged(received, kCustomPropertyValues, 0));
}

TEST_F(AggregateMappingValuesTest, FixedValueAfterMappingLeavesTheParameterMapped)
{
    // The mapper holds the aggregate index and the fixed value side by side, and the index wins.
    // B.b1 is handed 22, the value of aggregate parameter 3, and not the stored 99.
    const CAggregateFilter::CFilterItem& entry = *aggregate.GetFilterItem(1);
    EXPECT_EQ(entry.GetParamMapper(1).index, 3);
    EXPECT_EQ(entry.GetParamMapper(1).fixedValue, 99.0);
    aggregate.SetProperties(values);
    EXPECT_EQ(b->received.GetParamValues().GetValue(1), 22.0);
}

TEST_F(AggregateMappingValuesTest, MembersSeeTheRampsOfTheirMappedParametersOnly)
{
    // Uses up the complete hand-over that follows Init, so the block below shows just the changes
    // made in it.
    aggregate.SetProperties(values);
    CFilterPropertiesVariations variations;
    variations.Init(aggregate, 1);
    variations.GetStartProperties().Assign(values);
    CFilterProperties& end = variations.GetEndProperties();
    end.Assign(values);
    // The flags copied from the start values have to go first. Otherwise B's parameters would
    // still count as changed at the end of the block.
    end.ClearAllDirty();
    // From 30 to 62 over 32 samples is a step of 1 per sample. The "Mix" ramp on the next line
    // belongs to no member and must reach neither A nor B.
    SetParam(end, 0, 30.0 + 32.0); // A.a2 ramps by 1 per sample
    SetParam(end, 1, 0.9 + 3.2);   // the aggregate's own parameter
    variations.ComputeVariations(32);

    CTestStreams streams(2, 32);
    CProcessingBlock block;
    // Input and output are the same streams, so the block is processed in place.
    block.inputs = &streams.Get();
    block.outputs = &streams.Get();
    block.samplesCount = 32;
    block.propertiesVariations = &variations;
    aggregate.Process(block);

    // A gets one point with an entry for each of its three parameters. The step sits at A's own
    // index 2, not at aggregate index 0, and the fixed and default parameters have 0.
    ASSERT_EQ(a->lastPointsCount, 1);
    ASSERT_EQ(a->lastPoint.GetCount(), 3);
    EXPECT_EQ(a->lastPoint.GetValue(0), 0.0);
    EXPECT_EQ(a->lastPoint.GetValue(1), 0.0);
    EXPECT_DOUBLE_EQ(a->lastPoint.GetValue(2), 1.0);
    // Nothing of B's changes: it gets no variation point at all.
    EXPECT_EQ(b->lastPointsCount, 0);

    // The member's start and end values are its own view of the block.
    const IConstFilterPropertiesVariations& memberView = aggregate.GetMemberVariations();
    // This view is reused from member to member, so after Process it shows the member handed over
    // last. Two parameters identify it as B's; A has three.
    EXPECT_EQ(memberView.GetEndProperties().GetParamValues().GetCount(), 2); // B was last
    EXPECT_EQ(memberView.GetEndProperties().GetParamValues().GetValue(0), 11.0);
    for (int kind = kStringValues; kind < kValueKindsCount; ++kind)
        EXPECT_EQ(memberView.GetVariationPoints(kind).GetCount(), 0);
}

TEST_F(AggregateMappingValuesTest, AMemberHandedOverAfterOneWithStringsAndCustomPropertiesSeesNone)
{
    // The members share one scratch set: B's strings and custom properties
    // must not stay in it for A, and must come back for B after A.
    CFilterPropertiesVariations variations;
    variations.Init(aggregate, 1);
    SetParam(variations.GetEndProperties(), 0, 31.0);
    variations.ComputeVariations(16);
    const CFilterPropertiesVariations& member = aggregate.GetMemberVariations();
    // Counts for B in the order of the value kinds: parameters, strings, curves, surfaces, custom
    // properties. The array read back below is filled in the same order, since both are indexed by
    // kind.
    const int bCounts[kValueKindsCount] = {2, 1, 0, 0, 2};
    // The order covers the shrinking from B to A, A on a set that is already A's, and the growing
    // back from A to B. A single pass over the two would miss the last one.
    for (int position : {1, 0, 0, 1})
    {
        SCOPED_TRACE(position == 0 ? "A" : "B");
        aggregate.BuildMemberVariations(*aggregate.GetFilterItem(position), variations,
                                        aggregate.GetMemberVariations(), false);
        // Start and end are separate sets, so a leftover in either of them has to be looked for on
        // its own.
        for (const IConstFilterProperties* set : {&member.GetStartProperties(), &member.GetEndProperties()})
        {
            const int counts[kValueKindsCount] = {set->GetParamValues().GetCount(), set->GetStrings().GetCount(),
                                                  set->GetCurves().GetCount(), set->GetSurfaces().GetCount(),
                                                  set->GetCustomProperties().GetCount()};
            for (int kind = 0; kind < kValueKindsCount; ++kind)
            {
                const int expected = position == 1 ? bCounts[kind] : (kind == kParamValues ? 3 : 0);
                EXPECT_EQ(counts[kind], expected) << "kind " << kind;
                // The flags are resized together with the values. Flags left over from B would
                // announce changes for items that A does not have.
                EXPECT_EQ(set->GetDirtyFlags(kind).GetCount(), expected) << "kind " << kind;
            }
        }
        if (position == 1)
        {
            // Checks the text and not just the count: after A emptied the strings, B's default has
            // to be filled in again.
            EXPECT_STREQ(member.GetStartProperties().GetStrings().GetValue(0)->GetValue(), "default 0");
        }
    }
    // BuildMemberVariations leaves the last member's strings and custom properties in the scratch
    // set. Giving them back is up to the caller.
    aggregate.GetMemberVariations().ReleaseValues();
}

// ---------------------------------------------------------------------------
// Outputs

TEST(AggregateMappingTest, OutputParametersAreCopiedFromTheirMembers)
{
    CTestAggregate aggregate;
    CProbeFilter* first = new CProbeFilter(FullLayout());
    CProbeFilter* second = new CProbeFilter(FullLayout());
    aggregate.AddFilter(first, true);
    // Set before mapping, because the mapping call itself reads the current value. Without that,
    // slot 0 would show no valid value until the first update.
    first->SetOutputValue(1, 0.7);
    EXPECT_EQ(aggregate.MapOutputParam(1), 0);
    EXPECT_EQ(aggregate.GetOutputParamValues().GetValue(0), 0.7); // taken at once
    EXPECT_EQ(aggregate.MapAllPrivateOutputParams(), 1);
    aggregate.AddFilter(second, true);
    // Slots follow the order of the mapping calls and not the members' numbering. The second
    // member's outputs 0 and 1 go to slots 1 and 2, behind the first member's output 1.
    EXPECT_EQ(aggregate.MapAllOutputParams(), 2);
    // Private outputs have slots of their own, counted apart from the public ones: the first
    // member holds private slots 0 and 1, so this one becomes 2.
    EXPECT_EQ(aggregate.MapPrivateOutputParam(0), 2);

    first->SetOutputValue(1, 0.1);
    first->SetPrivateValue(0, 0.2);
    first->SetPrivateValue(1, 0.3);
    second->SetOutputValue(0, 0.4);
    second->SetOutputValue(1, 0.5);
    second->SetPrivateValue(0, 0.6);
    aggregate.UpdateOutputParams();
    // One update of the aggregate updates a member once, however many of its outputs are mapped.
    // The first member has three of them mapped here.
    EXPECT_EQ(first->updateParamsCalls, 1);
    EXPECT_EQ(second->updateParamsCalls, 1);
    // By slot: output 1 of the first member, then outputs 0 and 1 of the second. The second
    // member's private output 1 is not mapped and appears in neither list.
    const double expected[] = {0.1, 0.4, 0.5};
    ASSERT_EQ(aggregate.GetOutputParamValues().GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(aggregate.GetOutputParamValues().GetValue(i), expected[i]) << i;
    const double expectedPrivate[] = {0.2, 0.3, 0.6};
    ASSERT_EQ(aggregate.GetPrivateOutputParamValues().GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(aggregate.GetPrivateOutputParamValues().GetValue(i), expectedPrivate[i]) << i;
    EXPECT_EQ(aggregate.GetOutputItem(kParamValues, 2)->position, 1);
    EXPECT_EQ(aggregate.GetOutputItem(kParamValues, 2)->index, 1);
}

TEST(AggregateMappingTest, OutputCurvesAndTheirFlagsMoveFromMemberToAggregateToReader)
{
    CTestAggregate aggregate;
    CProbeFilter* first = new CProbeFilter(FullLayout());
    CProbeFilter* second = new CProbeFilter(FullLayout());
    aggregate.AddFilter(first, true);
    first->SetCurve(1, 4.0);
    // Mapping takes the current curve and its flag at once.
    EXPECT_EQ(aggregate.MapOutputCurve(1), 0);
    // The slot refers to the member's own curve object, so no curve data is copied.
    EXPECT_EQ(&aggregate.GetOutputCurves().GetValue(0), &first->GetCurveObject(1));
    EXPECT_TRUE(aggregate.GetOutputCurvesDirty().GetItem(0).IsDirty());
    // The flag moves and is not duplicated: it is set at the aggregate and cleared at the member,
    // so one change is reported once.
    EXPECT_FALSE(first->CurveFlag(1).IsDirty());
    aggregate.GetOutputCurvesDirty().GetItem(0).ClearDirty(); // the reader publishes it

    aggregate.AddFilter(second, true);
    EXPECT_EQ(aggregate.MapAllOutputCurves(), 2);
    CCurveInfo combinedInfo("Combined");
    combinedInfo.GetYInfo().SetMax(2.0);
    combinedInfo.GetYInfo().SetDefault(1.5);
    EXPECT_EQ(aggregate.AddOutputCurve(combinedInfo), 3);
    EXPECT_TRUE(aggregate.GetOutputCurvesDirty().GetItem(3).IsDirty());
    // Until a curve is set for it, the aggregate's own slot answers with the default from its
    // description, 1.5 at whatever point it is evaluated. It starts flagged so that a reader
    // publishes it once.
    EXPECT_DOUBLE_EQ(aggregate.GetOutputCurves().GetValue(3).Evaluate(1000.0), 1.5);
    // The loop below expects one flag at a time, so this one has to be cleared first.
    aggregate.GetOutputCurvesDirty().GetItem(3).ClearDirty();

    // Each aggregate flag follows its own member output.
    struct
    {
        CProbeFilter* member;
        int memberIndex;
        int aggregateIndex;
    } cases[] = {{first, 1, 0}, {second, 0, 1}, {second, 1, 2}};
    for (const auto& c : cases)
    {
        // The curve's value names its slot (10, 11 or 12), so a curve that arrives in the wrong
        // slot is told apart by its number.
        c.member->SetCurve(c.memberIndex, 10.0 + c.aggregateIndex);
        aggregate.UpdateOutputData();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(aggregate.GetOutputCurvesDirty().GetItem(i).IsDirty(), i == c.aggregateIndex)
                << c.aggregateIndex << " " << i;
        EXPECT_FALSE(c.member->CurveFlag(c.memberIndex).IsDirty());
        EXPECT_DOUBLE_EQ(aggregate.GetOutputCurves().GetValue(c.aggregateIndex).Evaluate(0.0),
                         10.0 + c.aggregateIndex);
        // The flag stays set until the reader clears it.
        aggregate.UpdateOutputData();
        EXPECT_TRUE(aggregate.GetOutputCurvesDirty().GetItem(c.aggregateIndex).IsDirty());
        aggregate.GetOutputCurvesDirty().GetItem(c.aggregateIndex).ClearDirty();
    }
    // Three cases with two collections each make six, so each collection asked the member once
    // although it has one curve mapped.
    EXPECT_EQ(first->updateDataCalls, 6);

    // The aggregate-level curve is the subclass's: collection leaves it be.
    Tavrel::Math::CConstantFunction combined(0.5);
    // Setting the curve stores the pointer and leaves the flag down. Whoever calls it has to raise
    // the flag to have the new curve published.
    aggregate.SetOutputCurve(3, &combined);
    aggregate.UpdateOutputData();
    EXPECT_EQ(&aggregate.GetOutputCurves().GetValue(3), &combined);
    EXPECT_FALSE(aggregate.GetOutputCurvesDirty().GetItem(3).IsDirty());
    // Null brings back the constant default of 1.5. It also takes the local function out of the
    // aggregate, which matters because that object is destroyed before the aggregate is.
    aggregate.SetOutputCurve(3, nullptr);
    EXPECT_DOUBLE_EQ(aggregate.GetOutputCurves().GetValue(3).Evaluate(0.0), 1.5);
    aggregate.SetOutputCurve(99, &combined); // out of the list: nothing
}

TEST(AggregateMappingTest, OutputsMappedAfterAPublicationAreCollectedWithTheEarlierOnesAndInACopy)
{
    CTestAggregate aggregate;
    aggregate.AddFilter(new CProbeFilter(FullLayout()), true);
    EXPECT_EQ(aggregate.MapOutputParam(0), 0);
    EXPECT_EQ(aggregate.MapOutputCurve(0), 0);
    // Publishes once in the middle of building. Anything the aggregate worked out about its
    // outputs on this occasion has to be renewed by the mappings that follow.
    aggregate.UpdateOutputParams();
    aggregate.UpdateOutputData();
    // After that publication: the same member's outputs follow its first
    // ones, an aggregate-level curve comes between two of its curves, and a
    // second member's outputs come last.
    EXPECT_EQ(aggregate.MapOutputParam(1), 1);
    EXPECT_EQ(aggregate.AddOutputCurve(CCurveInfo("Own")), 1);
    EXPECT_EQ(aggregate.MapOutputCurve(1), 2);
    aggregate.AddFilter(new CProbeFilter(FullLayout()), true);
    EXPECT_EQ(aggregate.MapOutputParam(1), 2);
    // The second member's outputs are mapped in reverse, slot 2 to its output 1 and slot 3 to its
    // output 0. Code that assumed ascending indices within a member would swap the two.
    EXPECT_EQ(aggregate.MapOutputParam(0), 3);
    EXPECT_EQ(aggregate.MapOutputCurve(1), 3);

    // Slot by slot: the member position and its output (position -1 for
    // the aggregate's own curve).
    struct
    {
        int position;
        int index;
    } params[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, curves[] = {{0, 0}, {-1, -1}, {0, 1}, {1, 1}};
    // The copy is taken before either aggregate publishes the later mappings, so both have to work
    // out the complete slot order by themselves.
    CTestAggregate copy(aggregate);
    for (CTestAggregate* published : {&aggregate, &copy})
    {
        for (int i = 0; i < 4; ++i)
            published->GetOutputCurvesDirty().GetItem(i).ClearDirty();
        // Looks members up in the aggregate being checked and not through pointers kept from
        // building. The copy's slots therefore have to lead to the filters the copy itself holds.
        const auto member = [published](int position) {
            return dynamic_cast<CProbeFilter*>(published->GetFilter(position));
        };
        for (int i = 0; i < 4; ++i)
        {
            // Multiples of 0.125 are exact in binary, so the slots can be compared with plain
            // equality: 0.125, 0.25, 0.375 and 0.5.
            member(params[i].position)->SetOutputValue(params[i].index, 0.125 * (i + 1));
            if (curves[i].position >= 0)
                member(curves[i].position)->SetCurve(curves[i].index, 2.0 + i);
        }
        published->UpdateOutputParams();
        published->UpdateOutputData();
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(published->GetOutputParamValues().GetValue(i), 0.125 * (i + 1)) << i;
            // Slot 1 is the aggregate's own curve and lies between two of one member's curves.
            // Collecting must step over it without raising its flag and go on with slot 2.
            const bool own = curves[i].position < 0;
            EXPECT_EQ(published->GetOutputCurvesDirty().GetItem(i).IsDirty(), !own) << i;
            if (!own)
            {
                EXPECT_EQ(&published->GetOutputCurves().GetValue(i),
                          &member(curves[i].position)->GetCurveObject(curves[i].index))
                    << i;
                EXPECT_EQ(published->GetOutputCurves().GetValue(i).Evaluate(0.0), 2.0 + i) << i;
                EXPECT_FALSE(member(curves[i].position)->CurveFlag(curves[i].index).IsDirty()) << i;
            }
        }
    }
}

TEST(AggregateMappingTest, OutputStringsSurfacesAndCustomPropertiesArePassedAsPointers)
{
    CTestAggregate aggregate;
    CProbeFilter* member = new CProbeFilter(FullLayout());
    aggregate.AddFilter(member, true);
    // Raised before mapping to show that the call takes over a pending flag at once. The string's
    // flag is left alone, so its slot must start without one.
    member->SurfaceFlag(0).SetDirty();
    EXPECT_EQ(aggregate.MapOutputString(1), 0);
    EXPECT_EQ(aggregate.MapOutputSurface(0), 0);
    EXPECT_EQ(aggregate.MapOutputCustomProperty(1), 0);
    EXPECT_EQ(&aggregate.GetOutputSurfaces().GetValue(0), &member->GetSurfaceObject(0));
    EXPECT_EQ(&aggregate.GetOutputCustomProperties().GetValue(0), &member->GetCustomObject(1));
    EXPECT_TRUE(aggregate.GetOutputSurfacesDirty().GetItem(0).IsDirty());
    EXPECT_FALSE(member->SurfaceFlag(0).IsDirty());
    EXPECT_FALSE(aggregate.GetOutputStringsDirty().GetItem(0).IsDirty());

    // SetText goes through the probe, while the custom property has no new value here and just its
    // flag is raised by hand. Both have to reach the aggregate with the next collection.
    member->SetText(1, "42 dB");
    member->CustomFlag(1).SetDirty();
    aggregate.UpdateOutputData();
    EXPECT_STREQ(aggregate.GetOutputStrings().GetValue(0), "42 dB");
    EXPECT_TRUE(aggregate.GetOutputStringsDirty().GetItem(0).IsDirty());
    EXPECT_FALSE(member->StringFlag(1).IsDirty());
    EXPECT_TRUE(aggregate.GetOutputCustomPropertiesDirty().GetItem(0).IsDirty());
    EXPECT_FALSE(member->CustomFlag(1).IsDirty());
}

// ---------------------------------------------------------------------------
// The hand-over reads plain sets in place and any other set through its
// interface; members see the same either way.

namespace {

// The same variations shown through adapters: not a plain object.
class CVariationsView : public IConstFilterPropertiesVariations
{
public:
    // Keeps a reference to the source, so the source has to outlive the view. Start and end values
    // go through adapters while the variation points are passed on directly, so the contents match
    // the source and just the type differs.
    explicit CVariationsView(const CFilterPropertiesVariations& source)
        : m_source(source), m_start(source.GetStartProperties()), m_end(source.GetEndProperties())
    {
    }
    const IConstFilterProperties& GetStartProperties() const override { return m_start; }
    const IConstFilterProperties& GetEndProperties() const override { return m_end; }
    const IConstVariationPoints& GetVariationPoints(int kind) const override
    {
        return m_source.GetVariationPoints(kind);
    }

private:
    const CFilterPropertiesVariations& m_source;
    CFilterPropertiesAdapter m_start;
    CFilterPropertiesAdapter m_end;
};

// What one member was handed: its start and end values with their flags,
// its ramps and its enable state.
struct CMemberView
{
    std::vector<double> start, end;
    std::vector<bool> startFlags, endFlags;
    // Indexed by point first and then by the member's parameter.
    std::vector<std::vector<double>> points;
    bool bypassed = false;
    // Of the member itself and of its manager, when it has one.
    bool memberBypassed = false;
    // Stays true for a member without a manager. Expected and seen views both leave it alone in
    // that case, so the comparison still holds.
    bool managerActive = true;

    // Compares exactly, doubles included. That fits here because the values and steps used are
    // exact in binary, and it demands identical results from the plain and the adapted source.
    bool operator==(const CMemberView& other) const
    {
        return start == other.start && end == other.end && startFlags == other.startFlags &&
               endFlags == other.endFlags && points == other.points && bypassed == other.bypassed &&
               memberBypassed == other.memberBypassed && managerActive == other.managerActive;
    }
};

std::vector<double> ValuesOf(const IConstValueVector<double>& values)
{
    std::vector<double> result;
    for (int i = 0; i < values.GetCount(); ++i)
        result.push_back(values.GetValue(i));
    return result;
}

// Reads the parameter flags alone; the members compared with it have no other kind of input.
std::vector<bool> FlagsOf(const IConstFilterProperties& properties)
{
    std::vector<bool> result;
    const IConstDirtyFlags& flags = properties.GetDirtyFlags(kParamValues);
    for (int i = 0; i < flags.GetCount(); ++i)
        result.push_back(flags.GetItem(i).IsDirty());
    return result;
}

} // namespace

TEST(AggregateMappingTest, MembersSeeTheSameValuesFlagsAndRampsFromPlainAndFromOtherSets)
{
    // Three members of different sizes, so that the shared scratch sets are
    // resized from one to the next. Aggregate parameters:
    //   0 A.a2   1 B.b0   2 B's enable   3 "Own" (no member's)
    // A.a0 is fixed at 7.5, A.a1, a3 and a4 keep their defaults; C's only
    // parameter is fixed at -1.
    // Each source is handed over into the shared scratch set, and, by
    // HandOverVariations, into each member's own set (reserved at Init for
    // two points: after the first block nothing is allocated).
    CTestAggregate plainAggregate;
    // Each combination of source and target has an aggregate of its own, because a hand-over uses
    // up the complete delivery that follows Init. With a shared one, the first combination would
    // take the flags away from the others.
    CTestAggregate viewAggregate;
    CTestAggregate ownPlainAggregate;
    CTestAggregate ownViewAggregate;
    for (CTestAggregate* aggregate : {&plainAggregate, &viewAggregate, &ownPlainAggregate, &ownViewAggregate})
    {
        aggregate->AddFilter(
            new CProbeFilter(ParamsLayout({{"a0", 1.0}, {"a1", 2.0}, {"a2", 3.0}, {"a3", 4.0}, {"a4", 5.0}})), true);
        ASSERT_EQ(aggregate->MapInputParam(2), 0);
        ASSERT_EQ(aggregate->SetFixedParamValue(0, 7.5), 0);
        aggregate->AddFilter(new CProbeFilter(ParamsLayout({{"b0", 10.0}})), true);
        ASSERT_EQ(aggregate->MapInputParam(0), 1);
        // Adds an aggregate parameter that controls whether B runs and is not among B's inputs. It
        // takes slot 2, which moves "Own" to slot 3.
        ASSERT_EQ(aggregate->AddBypassParam("B Enable", true), 2);
        aggregate->AddFilter(new CProbeFilter(ParamsLayout({{"c0", 0.0}})), true);
        // The answer is the position of C's entry, 2. No aggregate parameter was added, so "Own"
        // still becomes 3 on the next line.
        ASSERT_EQ(aggregate->SetFixedParamValue(0, -1.0), 2);
        ASSERT_EQ(aggregate->AddInputParam(CParamInfo(kParamTypeReal, 0.0, 100.0, 0.0, "Own")), 3);
        CAudioInitSettings settings = Settings(false);
        if (aggregate == &ownPlainAggregate || aggregate == &ownViewAggregate)
            settings.variationPointsCount = 2;
        aggregate->Init(44100.0, settings);
    }

    // The start set comes with every flag set after Init, the end set with
    // none.
    CFilterPropertiesVariations variations;
    // One set of variations serves all four aggregates, since they were built by the same steps
    // and have the same four parameters. Two points are reserved for the blocks with a second
    // order.
    variations.Init(plainAggregate, 2);
    struct
    {
        const char* name;
        std::vector<std::pair<int, double>> changes; // aggregate parameter, end value
        int samples;
        // A second point of the aggregate's ramps, when not empty.
        std::vector<double> second;
    } blocks[] = {
        {"first after Init", {}, 16, {}},
        {"A ramps", {{0, 19.0}}, 16, {}},
        {"B ramps and is switched off during the block", {{1, 12.0}, {2, 0.0}, {3, 50.0}}, 16, {}},
        {"nothing changes", {}, 16, {}},
        {"B back on, A ramps down", {{2, 1.0}, {0, 3.0}}, 8, {}},
        // B's second point is 0 (dropped for B), A's is not.
        {"A and B ramp with a second order", {{0, 25.0}, {1, 11.0}}, 16, {0.25, 0.0, 0.0, -3.0}},
        // Only the aggregate's own parameter has a second order: no member
        // keeps a second point.
        {"a second order no member follows", {{0, 20.0}, {3, 10.0}}, 16, {0.0, 0.0, 0.0, 2.0}},
    };
    // Blocks build on one another: the commit at the end of the loop turns this block's end values
    // into the next one's start values. Reordering the table changes the expected ramps.
    for (size_t b = 0; b < sizeof(blocks) / sizeof(blocks[0]); ++b)
    {
        SCOPED_TRACE(blocks[b].name);
        CFilterProperties& start = variations.GetStartProperties();
        CFilterProperties& end = variations.GetEndProperties();
        for (const auto& change : blocks[b].changes)
            SetParam(end, change.first, change.second);
        variations.ComputeVariations(blocks[b].samples);
        // The second point is written by hand, one number per aggregate parameter. In the first
        // such block A's 0.25 must arrive at index 2 of its second point, while the -3 of "Own"
        // reaches no member.
        if (!blocks[b].second.empty())
        {
            CVariationPoints& aggregatePoints = variations.GetKindPoints(kParamValues);
            aggregatePoints.GetStorage().SetSize(2, false);
            CDynamicParamsValues& second = aggregatePoints.GetStorage()[1];
            second.SetCount(static_cast<int>(blocks[b].second.size()));
            for (int i = 0; i < second.GetCount(); ++i)
                second.SetValue(i, blocks[b].second[i]);
        }
        const CVariationsView view(variations);
        auto value = [](const CFilterProperties& set, int index) { return set.GetParamValues().GetValue(index); };
        auto flag = [](const CFilterProperties& set, int index) { return IsFlagged(set, kParamValues, index); };
        // The change per sample. With 16 or 8 samples the reciprocal is exact, so the result can
        // be compared exactly: A going from 19 back to 3 over 8 samples gives -2.
        auto step = [&](int index) { return (value(end, index) - value(start, index)) * (1.0 / blocks[b].samples); };
        const bool first = b == 0;

        // What the mapping says each member must see.
        CMemberView expected[3];
        expected[0].start = {7.5, 2.0, value(start, 0), 4.0, 5.0};
        expected[0].end = {7.5, 2.0, value(end, 0), 4.0, 5.0};
        // Fixed and default parameters are flagged in the first block alone, and in the start set
        // alone. The mapped one copies the aggregate's flag in both sets.
        expected[0].startFlags = {first, first, flag(start, 0), first, first};
        expected[0].endFlags = {false, false, flag(end, 0), false, false};
        // A member's point p shows the aggregate's point p at its mapped
        // parameters (0 elsewhere); trailing points of zeros are dropped.
        const IConstVariationPoints& aggregatePoints = variations.GetVariationPoints(kParamValues);
        // Takes the aggregate index for each member parameter, with -1 where nothing is mapped.
        // For A that is {-1, -1, 0, -1, -1}, so just the third entry of its points can differ from
        // 0.
        auto memberPoints = [&](const std::vector<int>& mapping) {
            std::vector<std::vector<double>> result;
            for (int p = 0; p < aggregatePoints.GetCount(); ++p)
            {
                std::vector<double> point;
                for (int index : mapping)
                    point.push_back(index >= 0 ? aggregatePoints.GetItem(p).GetValue(index) : 0.0);
                result.push_back(point);
            }
            // Removes points from the back and stops at the first one with a value. A zero point
            // in front of a later one stays, because a point's place in the list is its order.
            while (!result.empty() && std::all_of(result.back().begin(), result.back().end(),
                                                  [](double value) { return value == 0.0; }))
                result.pop_back();
            return result;
        };
        expected[0].points = memberPoints({-1, -1, 0, -1, -1});
        // Checks the expected points against a step computed directly from the values, so the
        // expectation does not rest on the aggregate's points alone. Blocks with a point written
        // by hand are left out.
        if (flag(end, 0) && blocks[b].second.empty())
        {
            EXPECT_EQ(expected[0].points, (std::vector<std::vector<double>>{{0.0, 0.0, step(0), 0.0, 0.0}}));
        }
        expected[1].start = {value(start, 1)};
        expected[1].end = {value(end, 1)};
        expected[1].startFlags = {flag(start, 1)};
        expected[1].endFlags = {flag(end, 1)};
        expected[1].points = memberPoints({1});
        // The end value decides, not the start: a member switched off during a block already
        // counts as bypassed in that block. The negated comparison makes a NaN count as off, which
        // "value < 0.5" would not.
        expected[1].bypassed = !(value(end, 2) >= 0.5);
        expected[1].memberBypassed = expected[1].bypassed;
        expected[1].managerActive = !expected[1].bypassed;
        // C follows nothing: it reads -1 at both ends, its flag is set in the first block alone,
        // and its one-entry points are zero and are dropped.
        expected[2].start = expected[2].end = {-1.0};
        expected[2].startFlags = {first};
        expected[2].endFlags = {false};
        expected[2].points = memberPoints({-1});

        for (int m = 0; m < 3; ++m)
        {
            // The order matters for k: odd entries get the view as their source, and entries from
            // 2 on use the member's own set.
            CTestAggregate* aggregates[4] = {&plainAggregate, &viewAggregate, &ownPlainAggregate, &ownViewAggregate};
            const IConstFilterPropertiesVariations* sources[2] = {&variations, &view};
            for (int k = 0; k < 4; ++k)
            {
                CTestAggregate& aggregate = *aggregates[k];
                CAggregateFilter::CFilterItem& entry = *aggregate.GetFilterItem(m);
                const bool own = k >= 2;
                // Starts counting right before the hand-over, and the count is read right after
                // it. The vectors built for the comparison further down allocate memory and must
                // stay outside.
                Tavrel::Testing::CScopedAllocationCounter counter;
                // BuildMemberVariations writes into the set it is given, here the shared one.
                // HandOverVariations chooses the set itself and returns a reference to it, which
                // is why the result is read in two ways.
                if (!own)
                    aggregate.BuildMemberVariations(entry, *sources[k % 2], aggregate.GetMemberVariations(), false);
                const CFilterPropertiesVariations& member =
                    own ? aggregate.HandOverVariations(entry, *sources[k % 2], false) : aggregate.GetMemberVariations();
                const long long allocations = counter.GetCount();
                if (own)
                {
                    // Members of parameters only read their own sets.
                    EXPECT_NE(&member, &aggregate.GetMemberVariations());
                    // The first block after Init is exempt from the limit. From the second one on,
                    // the points reserved at Init have to be enough, also for the blocks with a
                    // second order.
                    if (!first)
                    {
                        EXPECT_EQ(allocations, 0) << "member " << m;
                    }
                }
                CMemberView seen;
                seen.start = ValuesOf(member.GetStartProperties().GetParamValues());
                seen.end = ValuesOf(member.GetEndProperties().GetParamValues());
                seen.startFlags = FlagsOf(member.GetStartProperties());
                seen.endFlags = FlagsOf(member.GetEndProperties());
                const IConstVariationPoints& points = member.GetVariationPoints(kParamValues);
                for (int p = 0; p < points.GetCount(); ++p)
                    seen.points.push_back(ValuesOf(points.GetItem(p)));
                seen.bypassed = entry.IsFilterBypassed();
                seen.memberBypassed = dynamic_cast<const CProbeFilter&>(*entry.GetFilter()).IsBypassed();
                if (entry.GetBypassManager() != nullptr)
                    seen.managerActive = entry.GetBypassManager()->IsActive();
                EXPECT_TRUE(seen == expected[m]) << "member " << m << (k % 2 == 0 ? ", plain source" : ", view")
                                                 << (own ? ", own set" : ", scratch set");
                for (int kind = kStringValues; kind < kValueKindsCount; ++kind)
                    EXPECT_EQ(member.GetVariationPoints(kind).GetCount(), 0);
            }
        }
        // Committed after the three members were handed to all four aggregates, so each of them
        // saw the same block.
        variations.CommitChanges();
    }
}

namespace {

// The parameter values a member's view shows at the start and the end of a
// block, and the number of its ramp points.
struct CHandedOver
{
    std::vector<double> start, end;
    int points = 0;
};

// Copies the values out because the returned reference leads to a set that a later hand-over
// writes again. The aggregate counts as not bypassed in these calls.
CHandedOver HandOverOf(CTestAggregate& aggregate, int position, const CFilterPropertiesVariations& variations)
{
    const CFilterPropertiesVariations& member =
        aggregate.HandOverVariations(*aggregate.GetFilterItem(position), variations, false);
    CHandedOver seen;
    seen.start = ValuesOf(member.GetStartProperties().GetParamValues());
    seen.end = ValuesOf(member.GetEndProperties().GetParamValues());
    seen.points = member.GetVariationPoints(kParamValues).GetCount();
    return seen;
}

// One block of `samples` samples in which aggregate parameter `index` moves
// to `value` (no change for an index of -1).
void NextBlock(CFilterPropertiesVariations& variations, int index, double value, int samples = 16)
{
    // The order matters: committing turns the previous end into the new start, then the change is
    // written to the end, and the ramp is computed last from the two. A change written first would
    // be taken into the start and would give no ramp.
    variations.CommitChanges();
    if (index >= 0)
        SetParam(variations.GetEndProperties(), index, value);
    variations.ComputeVariations(samples);
}

} // namespace

TEST(AggregateMappingTest, AMappingChangedAfterInitReachesTheMemberAtOnce)
{
    // The member's own set keeps its fixed values between blocks: a mapping
    // or a fixed value changed after Init must not be lost behind it.
    struct
    {
        // The change functions return nothing because ASSERT_EQ requires that. A failure inside
        // one leaves that function and not the whole test, so the checks below still run.
        const char* name;
        void (*change)(CTestAggregate&);
        // Aggregate parameter that moves in the block after the change, and
        // to where.
        int index;
        double value;
        std::vector<double> expectedEnd;
    } cases[] = {
        {"a parameter mapped",
         [](CTestAggregate& aggregate) { ASSERT_EQ(aggregate.MapInputParam(1), 1); }, 1, 40.0, {2.0, 40.0}},
        {"a fixed value set",
         [](CTestAggregate& aggregate) { ASSERT_EQ(aggregate.SetFixedParamValue(1, 5.0), 0); }, 0, 3.0,
         {3.0, 5.0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTestAggregate aggregate;
        aggregate.AddFilter(new CProbeFilter(ParamsLayout({{"a0", 1.0}, {"a1", 20.0}})), true);
        ASSERT_EQ(aggregate.MapInputParam(0), 0);
        aggregate.Init(44100.0, Settings(false));
        CFilterPropertiesVariations variations;
        variations.Init(aggregate, 1);
        variations.ComputeVariations(16);
        // Three blocks: the first hand-over, the complete one after it and
        // one that writes the mapped parameter only.
        for (double value : {2.0, 2.0, 2.0})
        {
            NextBlock(variations, 0, value);
            HandOverOf(aggregate, 0, variations);
        }
        // Hands the same block over once more to fix the state before the change: a0 follows the
        // aggregate at 2 and a1 still has its default of 20.
        EXPECT_EQ(HandOverOf(aggregate, 0, variations).end, (std::vector<double>{2.0, 20.0}));

        c.change(aggregate);
        // Mapping a1 gave the aggregate a second parameter, so the variations need room for it.
        // Parameter 0 has to keep its value of 2, which the first case expects at the end.
        variations.Resize(aggregate, 1);
        for (int block = 0; block < 3; ++block)
        {
            // A change is made in the first block alone. The two blocks after it pass -1 and must
            // still show the new mapping or fixed value, which a set that fell back to its old
            // contents would not.
            NextBlock(variations, block == 0 ? c.index : -1, c.value);
            EXPECT_EQ(HandOverOf(aggregate, 0, variations).end, c.expectedEnd) << "block " << block;
        }
    }
}

TEST(AggregateMappingTest, AMemberThatFollowsNoParameterStillFollowsItsEnableParameter)
{
    // B takes no aggregate parameter; its enable parameter is the
    // aggregate's 1. Its view stays its fixed value without a ramp.
    CTestAggregate aggregate;
    aggregate.AddFilter(new CProbeFilter(ParamsLayout({{"a0", 1.0}})), true);
    ASSERT_EQ(aggregate.MapInputParam(0), 0);
    aggregate.AddFilter(new CProbeFilter(ParamsLayout({{"b0", 6.0}})), true);
    ASSERT_EQ(aggregate.AddBypassParam("B Enable", true), 1);
    aggregate.Init(44100.0, Settings(false));
    CAggregateFilter::CFilterItem& b = *aggregate.GetFilterItem(1);
    const CProbeFilter& member = dynamic_cast<const CProbeFilter&>(*b.GetFilter());

    CFilterPropertiesVariations variations;
    variations.Init(aggregate, 1);
    variations.ComputeVariations(16);
    // The A ramps in between matter: the aggregate's values move in those blocks, yet nothing B
    // takes does, and its enable state has to stay as it was.
    struct
    {
        const char* name;
        int index;
        double value;
        bool bypassed;
    } blocks[] = {
        {"first", -1, 0.0, false},         {"A ramps", 0, 4.0, false},      {"A ramps back", 0, 1.0, false},
        {"switched off", 1, 0.0, true},    {"stays off", 0, 3.0, true},     {"switched on", 1, 1.0, false},
        {"A ramps again", 0, 2.0, false},
    };
    for (const auto& block : blocks)
    {
        SCOPED_TRACE(block.name);
        NextBlock(variations, block.index, block.value);
        const CHandedOver seen = HandOverOf(aggregate, 1, variations);
        EXPECT_EQ(seen.start, std::vector<double>{6.0});
        EXPECT_EQ(seen.end, std::vector<double>{6.0});
        // The enable parameter moves in two of the blocks but is not one of B's inputs, so even
        // then B gets no variation point.
        EXPECT_EQ(seen.points, 0);
        // The state is held in three places, by the entry, the filter and the manager, and they
        // have to agree after each block.
        EXPECT_EQ(b.IsFilterBypassed(), block.bypassed);
        EXPECT_EQ(member.IsBypassed(), block.bypassed);
        EXPECT_EQ(b.GetBypassManager()->IsActive(), !block.bypassed);
    }
}

TEST(AggregateMappingTest, AnEnableValueHeldOverBlocksStillMeetsEveryOtherChangeOfState)
{
    // B's enable value stays where the previous block left it while its
    // state is changed around it: by the aggregate's own bypass state, by a
    // manager set behind the aggregate's back, by the value itself. Every
    // block must leave the manager, the filter and the entry in the state
    // the values and the aggregate's bypass give.
    CTestAggregate aggregate;
    aggregate.AddFilter(new CProbeFilter(ParamsLayout({{"a0", 1.0}})), true);
    ASSERT_EQ(aggregate.MapInputParam(0), 0);
    aggregate.AddFilter(new CProbeFilter(ParamsLayout({{"b0", 6.0}})), true);
    ASSERT_EQ(aggregate.MapInputParam(0), 1);
    ASSERT_EQ(aggregate.AddBypassParam("B Enable", true), 2);
    aggregate.Init(44100.0, Settings(false));
    CAggregateFilter::CFilterItem& b = *aggregate.GetFilterItem(1);
    CFilterBypassManager& manager = *b.GetBypassManager();
    const CProbeFilter& member = dynamic_cast<const CProbeFilter&>(*b.GetFilter());

    CFilterPropertiesVariations variations;
    variations.Init(aggregate, 1);
    variations.ComputeVariations(16);
    enum EAround
    {
        kNothing,
        kManagerBypassed, // the manager alone told to bypass
        kManagerEnabled,  // the manager alone told to enable
    };
    struct
    {
        const char* name;
        int index;
        double value;
        bool aggregateBypassed;
        // Applied before the hand-over of the block, so the expected states are those after the
        // aggregate has put things right again.
        EAround around;
        // The entry's state comes from the enable value alone. The manager is bypassed when either
        // the entry or the aggregate is: with the value on and the aggregate bypassed, the entry
        // reads false and the manager true.
        bool bypassed;        // the entry's own state
        bool managerBypassed; // with the aggregate's
    } blocks[] = {
        {"first", -1, 0.0, false, kNothing, false, false},
        {"held", 1, 3.0, false, kNothing, false, false},
        {"aggregate bypassed", 1, 4.0, true, kNothing, false, true},
        {"aggregate bypassed, held", -1, 0.0, true, kNothing, false, true},
        {"aggregate enabled again", -1, 0.0, false, kNothing, false, false},
        {"manager bypassed behind", -1, 0.0, false, kManagerBypassed, false, false},
        {"switched off", 2, 0.0, false, kNothing, true, true},
        {"held off", 1, 5.0, false, kNothing, true, true},
        {"manager enabled behind", -1, 0.0, false, kManagerEnabled, true, true},
        {"switched on", 2, 1.0, false, kNothing, false, false},
    };
    for (const auto& block : blocks)
    {
        SCOPED_TRACE(block.name);
        // Changes the manager without the entry knowing. The enable value is the same as in the
        // block before, so a hand-over that acted just on a changed value would leave the manager
        // in the wrong state.
        if (block.around == kManagerBypassed)
            manager.SetBypass(true);
        else if (block.around == kManagerEnabled)
            manager.SetBypass(false);
        // Just the rows with index 2 touch the enable value. In the others it is held, either
        // because b0 moves instead or because nothing does.
        NextBlock(variations, block.index, block.value);
        aggregate.HandOverVariations(b, variations, block.aggregateBypassed);
        EXPECT_EQ(b.IsFilterBypassed(), block.bypassed);
        EXPECT_EQ(manager.IsActive(), !block.managerBypassed);
        EXPECT_EQ(member.IsBypassed(), block.managerBypassed);
    }
}

// The comparison is strict, so exactly 10 does not enable. A NaN compares false and therefore
// bypasses, as the rows with a NaN expect.
bool IsAboveTen(double value)
{
    return value > 10.0;
}

TEST(AggregateMappingTest, AnEnableValueMovingInsideOneStateKeepsItAndMeetsEveryChangeAround)
{
    // B follows a mapped parameter through a condition (enabled above 10)
    // and the value moves in every block: inside the enabled range, inside
    // the bypassed range, across either way within one block, past a NaN,
    // and while the state is changed around it by the aggregate's bypass or
    // behind the aggregate's back. Every block must leave the manager, the
    // filter and the entry where the block's end value and the aggregate's
    // bypass put them.
    CTestAggregate aggregate;
    aggregate.AddFilter(new CProbeFilter(ParamsLayout({{"a0", 1.0}})), true);
    ASSERT_EQ(aggregate.MapInputParam(0), 0);
    aggregate.AddFilter(new CProbeFilter(ParamsLayout({{"b0", 20.0}})), true);
    ASSERT_EQ(aggregate.MapInputParam(0), 1);
    // Uses the mapped parameter 1 as the source, so no aggregate parameter is added. The same
    // value reaches b0 and also decides, through the condition, whether B runs.
    aggregate.SetBypassSource(1, IsAboveTen);
    aggregate.Init(44100.0, Settings(false));
    CAggregateFilter::CFilterItem& b = *aggregate.GetFilterItem(1);
    CFilterBypassManager& manager = *b.GetBypassManager();
    const CProbeFilter& member = dynamic_cast<const CProbeFilter&>(*b.GetFilter());

    CFilterPropertiesVariations variations;
    variations.Init(aggregate, 1);
    // Written explicitly so that the "first" row, which sets 20 again, starts inside the enabled
    // range.
    SetParam(variations.GetEndProperties(), 1, 20.0);
    variations.ComputeVariations(16);
    enum EAround
    {
        kNothing,
        kManagerBypassed,
        kManagerEnabled,
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct
    {
        const char* name;
        // Consecutive rows form the ramps. From 18 to 4 crosses the limit and bypasses at once,
        // because the end value counts; from 4 to 2 stays below it and must change nothing.
        double value; // the block's end value (the start is the previous end)
        bool aggregateBypassed;
        EAround around;
        bool bypassed;        // the entry's own state
        bool managerBypassed; // with the aggregate's
    } blocks[] = {
        {"first", 20.0, false, kNothing, false, false},
        {"moving on", 25.0, false, kNothing, false, false},
        {"moving back", 12.0, false, kNothing, false, false},
        {"aggregate bypassed, moving", 14.0, true, kNothing, false, true},
        {"aggregate enabled again, moving", 16.0, false, kNothing, false, false},
        {"manager bypassed behind, moving", 18.0, false, kManagerBypassed, false, false},
        {"across to off", 4.0, false, kNothing, true, true},
        {"moving while off", 2.0, false, kNothing, true, true},
        {"to not-a-number while off", nan, false, kNothing, true, true},
        {"from not-a-number while off", 3.0, false, kNothing, true, true},
        {"manager enabled behind, moving", 5.0, false, kManagerEnabled, true, true},
        {"across to on", 11.0, false, kNothing, false, false},
        {"on to not-a-number", nan, false, kNothing, true, true},
        {"back on", 30.0, false, kNothing, false, false},
    };
    for (const auto& block : blocks)
    {
        SCOPED_TRACE(block.name);
        if (block.around == kManagerBypassed)
            manager.SetBypass(true);
        else if (block.around == kManagerEnabled)
            manager.SetBypass(false);
        NextBlock(variations, 1, block.value);
        const CFilterPropertiesVariations& handed = aggregate.HandOverVariations(b, variations, block.aggregateBypassed);
        const double end = handed.GetEndProperties().GetParamValues().GetValue(0);
        // Compares the bytes because a NaN is not equal to itself. The value has to pass through
        // unchanged, also in blocks where the member is bypassed.
        EXPECT_TRUE(std::memcmp(&end, &block.value, sizeof(double)) == 0);
        EXPECT_EQ(b.IsFilterBypassed(), block.bypassed);
        EXPECT_EQ(manager.IsActive(), !block.managerBypassed);
        EXPECT_EQ(member.IsBypassed(), block.managerBypassed);
    }
}

TEST_F(AggregateMappingValuesTest, OnlyAMemberWithOtherKindsThanParametersReadsTheSharedScratchSet)
{
    // B is handed strings and custom properties: it reads the scratch set,
    // which the caller gives back after the block, so no item it was handed
    // lives on in a set of its own. A reads its own set.
    CFilterPropertiesVariations variations;
    // The variations are sized from the aggregate and do not use the fixture's own value set. Just
    // A's mapped parameter is changed here.
    variations.Init(aggregate, 1);
    SetParam(variations.GetEndProperties(), 0, 31.0);
    variations.ComputeVariations(16);
    // Repeated because each round ends by emptying the scratch set. B's default string has to be
    // back in it in the next round.
    for (int round = 0; round < 3; ++round)
    {
        const CFilterPropertiesVariations& forA = aggregate.HandOverVariations(*aggregate.GetFilterItem(0), variations, false);
        // A's layout has parameters alone, so it is given a set of its own that can stay filled
        // between blocks without holding on to any shared item.
        EXPECT_NE(&forA, &aggregate.GetMemberVariations());
        EXPECT_TRUE(forA.GetStartSet().HoldsParamsOnly());
        const CFilterPropertiesVariations& forB = aggregate.HandOverVariations(*aggregate.GetFilterItem(1), variations, false);
        EXPECT_EQ(&forB, &aggregate.GetMemberVariations());
        EXPECT_STREQ(forB.GetStartProperties().GetStrings().GetValue(0)->GetValue(), "default 0");
        // Comes after the last look at B's values: that reference leads to this very scratch set,
        // and its contents are given back here.
        aggregate.GetMemberVariations().ReleaseValues();
        NextBlock(variations, 0, 31.0 + round);
    }
}
