/*
 * Checks the value sets a host passes to a filter: numbers, texts, curves, surfaces and custom
 * properties, with a dirty flag per slot. A stub filter supplies the descriptions from which Init
 * fills a set and Resize takes new counts. Items other than numbers are reference counted, so the
 * tests follow reference counts and a curve class that counts its living instances to see when
 * items are shared, cloned or freed. The fixture compares that number before and after each test.
 * The last part covers CFilterPropertiesAdapter, which shows a range of another set without
 * copying it, and items counted from several threads.
 */
#include "audio/dsp/FilterProperties.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "datamodel/objects/DescriptionCollections.h"
#include "math/Constants.h"

using namespace Tavrel::Audio::DSP;
using Tavrel::Containers::IConstValueVector;
using Tavrel::DataModel::Objects::CCurveInfo;
using Tavrel::DataModel::Objects::CCurveInfoCollection;
using Tavrel::DataModel::Objects::CCustomPropertyInfo;
using Tavrel::DataModel::Objects::CCustomPropertyInfoCollection;
using Tavrel::DataModel::Objects::CParamInfo;
using Tavrel::DataModel::Objects::CParamInfoCollection;
using Tavrel::DataModel::Objects::CStringInfo;
using Tavrel::DataModel::Objects::CStringInfoCollection;
using Tavrel::DataModel::Objects::CSurfaceInfo;
using Tavrel::DataModel::Objects::CSurfaceInfoCollection;
using Tavrel::DataModel::Objects::kParamTypeReal;
using Tavrel::Math::CConstantBinaryFunction;
using Tavrel::Math::CConstantFunction;
using Tavrel::Math::IFunction;

namespace {

// A curve that counts its living instances, to show when items free their
// values.
class CCountedCurve : public CConstantFunction
{
public:
    explicit CCountedCurve(double value) : CConstantFunction(value) { ++s_alive; }
    // Written out because an implicit copy constructor would not raise the counter while the
    // destructor would still lower it. IFunction is named since it is a virtual base, which the
    // most derived class initialises.
    CCountedCurve(const CCountedCurve& other) : IFunction(), CConstantFunction(other) { ++s_alive; }
    ~CCountedCurve() override { --s_alive; }
    // Keeps clones in the counted type, so copies made through the interface enter the count as
    // well.
    IFunction* Clone() const override { return new CCountedCurve(*this); }

    // A plain int is enough: even in the threaded test, curves are created and destroyed on the
    // test's own thread.
    static int s_alive;
};
int CCountedCurve::s_alive = 0;

// Descriptions only: the rest of the interface is not used by properties.
class CDescribedFilter : public virtual IFilter
{
public:
    // Default values carry the slot index, so a test can tell from a value which slot it came
    // from: parameter 2 is 2.5, text 1 is "text 1", curve 1 is 11.0 and surface 0 is 20.0.
    CDescribedFilter(int params, int strings, int curves, int surfaces, int customProperties)
    {
        m_params.GetStorage().SetSize(params, true);
        for (int i = 0; i < params; ++i)
            m_params.GetStorage()[i] = CParamInfo(kParamTypeReal, 0.0, 10.0, 0.5 + i, "Param");
        m_strings.GetStorage().SetSize(strings, true);
        for (int i = 0; i < strings; ++i)
        {
            const std::string text = "text " + std::to_string(i);
            m_strings.GetStorage()[i].SetDefaultValue(text.c_str());
        }
        m_curves.GetStorage().SetSize(curves, true);
        // The curve passed here is a temporary, so the description has to keep a copy, and that
        // copy is counted too. Tests therefore compare s_alive with an earlier reading instead of
        // an absolute number.
        for (int i = 0; i < curves; ++i)
            m_curves.GetStorage()[i].SetDefaultFunction(CCountedCurve(10.0 + i));
        m_surfaces.GetStorage().SetSize(surfaces, true);
        for (int i = 0; i < surfaces; ++i)
            m_surfaces.GetStorage()[i].SetDefaultFunction(CConstantBinaryFunction(20.0 + i));
        m_customProperties.GetStorage().SetSize(customProperties, true);
    }

    // Ends the process if a property set calls something it has no business with. Being noreturn,
    // it also lets the functions below that return references do without a return statement.
    [[noreturn]] static void NotUsed() { std::abort(); }

    IFilter* Clone() const override { NotUsed(); }
    const IConstFilterProductInfo& GetProductInfo() const override { NotUsed(); }
    void Init(double, const CAudioInitSettings&) override {}
    void Terminate() override {}
    // The five input description getters are the part of the interface that matters here: their
    // counts decide the size of a set and their defaults its first values.
    const IConstParamInfos& GetInputParamInfos() const override { return m_params; }
    const IConstStringInfos& GetInputStringInfos() const override { return m_strings; }
    const IConstCurveInfos& GetInputCurveInfos() const override { return m_curves; }
    const IConstSurfaceInfos& GetInputSurfaceInfos() const override { return m_surfaces; }
    const IConstCustomPropertyInfos& GetInputCustomPropertyInfos() const override { return m_customProperties; }
    void SetProperties(const IConstFilterProperties&) override {}
    // One object answers both this call and GetIOConfiguration.
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    const IIOConfiguration& GetIOConfiguration() const override { return m_processInfo; }
    int GetTailSize() const override { return 0; }
    int GetLatency() const override { return 0; }
    void Process(const CProcessingBlock&) override {}
    bool ProcessSilentInput(const CProcessingBlock&) override { return false; }
    void Reset() override {}
    bool HandlesBypass() const override { return false; }
    void SetBypass(bool) override {}
    Tavrel::Serialization::ISerializable* GetInternalState() override { return nullptr; }
    IOutputDataSync* GetOutputDataSync() override { return nullptr; }
    void UpdateOutputParams() override {}
    void UpdateOutputData() override {}
    const IConstParamInfos& GetOutputParamInfos() const override { return m_noParams; }
    const IConstValueVector<double>& GetOutputParamValues() const override { return GetEmptyParamsValues(); }
    const IConstParamInfos& GetPrivateOutputParamInfos() const override { return m_noParams; }
    const IConstValueVector<double>& GetPrivateOutputParamValues() const override { return GetEmptyParamsValues(); }
    const IConstStringInfos& GetOutputStringInfos() const override { NotUsed(); }
    const IConstValueVector<const char*>& GetOutputStrings() const override { NotUsed(); }
    IDirtyFlags& GetOutputStringsDirty() override { NotUsed(); }
    const IConstCurveInfos& GetOutputCurveInfos() const override { NotUsed(); }
    const IConstValueVector<const IFunction&>& GetOutputCurves() const override { NotUsed(); }
    IDirtyFlags& GetOutputCurvesDirty() override { NotUsed(); }
    const IConstSurfaceInfos& GetOutputSurfaceInfos() const override { NotUsed(); }
    const IConstValueVector<const Tavrel::Math::IBinaryFunction&>& GetOutputSurfaces() const override { NotUsed(); }
    IDirtyFlags& GetOutputSurfacesDirty() override { NotUsed(); }
    const IConstCustomPropertyInfos& GetOutputCustomPropertyInfos() const override { NotUsed(); }
    const IConstValueVector<const Tavrel::DataModel::Objects::IDynamicPropertyValue&>&
    GetOutputCustomProperties() const override
    {
        NotUsed();
    }
    IDirtyFlags& GetOutputCustomPropertiesDirty() override { NotUsed(); }
    const ILegacyPresets& GetLegacyPresets() const override { NotUsed(); }

private:
    CParamInfoCollection m_params;
    CParamInfoCollection m_noParams;
    CStringInfoCollection m_strings;
    CCurveInfoCollection m_curves;
    CSurfaceInfoCollection m_surfaces;
    CCustomPropertyInfoCollection m_customProperties;
    CProcessInfo m_processInfo;
};

// Gives 0 for a kind outside the valid range as well, because such a kind shows an empty list of
// flags.
int CountDirty(const IConstFilterProperties& properties, int kind)
{
    int dirty = 0;
    const IConstDirtyFlags& flags = properties.GetDirtyFlags(kind);
    for (int i = 0; i < flags.GetCount(); ++i)
        dirty += flags.GetItem(i).IsDirty() ? 1 : 0;
    return dirty;
}

class FilterPropertiesTest : public ::testing::Test
{
protected:
    // Runs after the test body has returned and its locals are gone, so a curve still alive here
    // was leaked, and a number below the start means one was destroyed twice.
    void TearDown() override { EXPECT_EQ(CCountedCurve::s_alive, m_aliveAtStart); }

    // Read when the fixture object is built, before the test body; gtest builds a new one for each
    // test.
    int m_aliveAtStart = CCountedCurve::s_alive;
};

} // namespace

TEST_F(FilterPropertiesTest, InitFillsDefaultsAndSetsEveryFlag)
{
    const CDescribedFilter filter(3, 2, 2, 1, 1);
    CFilterProperties properties;
    properties.Init(filter);

    // Indexed by kind, in the order of the stub's constructor arguments: parameters, strings,
    // curves, surfaces, custom properties.
    const int expectedCounts[kValueKindsCount] = {3, 2, 2, 1, 1};
    for (int kind = 0; kind < kValueKindsCount; ++kind)
    {
        EXPECT_EQ(properties.GetValuesCount(kind), expectedCounts[kind]) << kind;
        EXPECT_EQ(properties.GetDirtyFlags(kind).GetCount(), expectedCounts[kind]) << kind;
        EXPECT_EQ(CountDirty(properties, kind), expectedCounts[kind]) << kind;
        EXPECT_TRUE(HasChanges(properties, kind));
    }
    EXPECT_EQ(properties.GetParamValues().GetValue(0), 0.5);
    EXPECT_EQ(properties.GetParamValues().GetValue(2), 2.5);
    EXPECT_STREQ(properties.GetStrings().GetValue(1)->GetValue(), "text 1");
    EXPECT_EQ(properties.GetCurves().GetValue(1)->GetValue().Evaluate(0.0), 11.0);
    EXPECT_EQ(properties.GetSurfaces().GetValue(0)->GetValue().Evaluate(0.0, 0.0), 20.0);
    EXPECT_STREQ(properties.GetCustomProperties().GetValue(0)->GetValue().GetTypeId(),
                 "{161949FE-1A10-44e5-80F6-0B946CA65F5B}");

    // The set holds the only reference, and the text and curves are its own
    // copies, not the descriptions'.
    EXPECT_EQ(properties.GetStrings().GetValue(0)->GetRefCount(), 1);
    EXPECT_EQ(properties.GetCurves().GetValue(0)->GetRefCount(), 1);
    // EXPECT_NE on two char pointers compares addresses, not text, which is what is wanted here.
    EXPECT_NE(properties.GetStrings().GetValue(0)->GetValue(), filter.GetInputStringInfos().GetItem(0).GetDefaultValue());
    EXPECT_NE(&properties.GetCurves().GetValue(0)->GetValue(), &filter.GetInputCurveInfos().GetItem(0).GetDefaultFunction());

    // A second Init replaces the items and frees the first ones.
    const int curvesAlive = CCountedCurve::s_alive;
    properties.Init(filter);
    EXPECT_EQ(CCountedCurve::s_alive, curvesAlive);
}

TEST_F(FilterPropertiesTest, KindsWithoutInputsAreEmpty)
{
    const CDescribedFilter filter(2, 0, 0, 0, 0);
    CFilterProperties properties;
    properties.Init(filter);
    // Starts after the parameters, the one kind this filter has.
    for (int kind = kStringValues; kind < kValueKindsCount; ++kind)
    {
        EXPECT_EQ(properties.GetValuesCount(kind), 0);
        EXPECT_EQ(properties.GetDirtyFlags(kind).GetCount(), 0);
        EXPECT_FALSE(HasChanges(properties, kind));
    }
    // Without a kind, HasChanges looks at the whole set; the two parameter flags set by Init are
    // enough for true.
    EXPECT_TRUE(HasChanges(properties));
    properties.ClearAllDirty();
    EXPECT_FALSE(HasChanges(properties));

    // Kinds outside 0 to 4 show no flags.
    EXPECT_EQ(properties.GetDirtyFlags(-1).GetCount(), 0);
    EXPECT_EQ(properties.GetDirtyFlags(kValueKindsCount).GetCount(), 0);
    EXPECT_FALSE(HasChanges(properties, 7));
}

TEST_F(FilterPropertiesTest, ReplacingAValueTakesTheNewReferenceBeforeGivingBackTheOld)
{
    const CDescribedFilter filter(0, 1, 1, 0, 0);
    CFilterProperties properties;
    properties.Init(filter);
    const int alive = CCountedCurve::s_alive;

    // A new item starts with one reference, held by its creator. Storing it adds the set's own, so
    // the count is 2 until the creator calls Release.
    ICurveItem* item = new CCurveItem(new CCountedCurve(3.0));
    EXPECT_EQ(CCountedCurve::s_alive, alive + 1);
    properties.GetCurves().SetValue(0, item);
    EXPECT_EQ(item->GetRefCount(), 2);
    // The default curve went with its last reference.
    EXPECT_EQ(CCountedCurve::s_alive, alive);
    // The pointer stays usable after this because the set still holds a reference.
    item->Release();
    EXPECT_EQ(item->GetRefCount(), 1);

    // Storing the item a slot already holds keeps it alive and counted once.
    properties.GetCurves().SetValue(0, properties.GetCurves().GetValue(0));
    EXPECT_EQ(properties.GetCurves().GetValue(0), item);
    EXPECT_EQ(item->GetRefCount(), 1);
    EXPECT_EQ(item->GetValue().Evaluate(0.0), 3.0);

    // Null is a valid value and empties the slot. The item with 3.0 loses its last reference,
    // which leaves one curve fewer than at the start.
    properties.GetCurves().SetValue(0, nullptr);
    EXPECT_EQ(CCountedCurve::s_alive, alive - 1);

    // A text item holds a copy of the text; null becomes the empty text.
    char text[] = "abc";
    IStringItem* stringItem = new CStringItem(text);
    text[0] = 'x';
    EXPECT_STREQ(stringItem->GetValue(), "abc");
    // This item was not stored in a set, so the creator's reference is the last one.
    stringItem->Release();
    IStringItem* emptyItem = new CStringItem(nullptr);
    ASSERT_NE(emptyItem->GetValue(), nullptr);
    EXPECT_STREQ(emptyItem->GetValue(), "");
    emptyItem->Release();
}

TEST_F(FilterPropertiesTest, AssignSharesItemsAndFollowsTheSourceCounts)
{
    const CDescribedFilter big(4, 3, 3, 2, 2);
    const CDescribedFilter small(1, 1, 1, 0, 1);
    CFilterProperties source;
    source.Init(small);
    source.ClearAllDirty();
    // Leaves exactly one flag set in the source, while Init has set all flags of the target.
    // Ending with 0 dirty parameters and 1 dirty string shows that flags are taken over, not
    // merged.
    source.GetDirtyFlags(kStringValues).GetItem(0).SetDirty();

    CFilterProperties target;
    target.Init(big);
    // Read after both sets are filled, so what follows measures Assign alone: three curves freed
    // and none created, as the source's curve is shared.
    const int alive = CCountedCurve::s_alive;
    target.Assign(source);

    const int expectedCounts[kValueKindsCount] = {1, 1, 1, 0, 1};
    for (int kind = 0; kind < kValueKindsCount; ++kind)
    {
        EXPECT_EQ(target.GetValuesCount(kind), expectedCounts[kind]) << kind;
        EXPECT_EQ(target.GetDirtyFlags(kind).GetCount(), expectedCounts[kind]) << kind;
    }
    EXPECT_EQ(CountDirty(target, kParamValues), 0);
    EXPECT_EQ(CountDirty(target, kStringValues), 1);
    EXPECT_EQ(target.GetParamValues().GetValue(0), 0.5);
    // Shared, not copied.
    EXPECT_EQ(target.GetStrings().GetValue(0), source.GetStrings().GetValue(0));
    EXPECT_EQ(source.GetStrings().GetValue(0)->GetRefCount(), 2);
    EXPECT_EQ(source.GetCurves().GetValue(0)->GetRefCount(), 2);
    // The three curves the target dropped are gone with their references.
    EXPECT_EQ(CCountedCurve::s_alive, alive - 3);
}

TEST_F(FilterPropertiesTest, AssigningASetToItselfKeepsEveryCount)
{
    const CDescribedFilter filter(2, 2, 2, 1, 1);
    CFilterProperties properties;
    properties.Init(filter);
    properties.Assign(properties);
    properties = properties;

    // Also through a window onto the same set, which bypasses the identity
    // check.
    CFilterPropertiesAdapter window(properties);
    // Source and target slots are the same here. If a slot gave back its item before taking the
    // new reference, a count of 1 would reach 0 and the item would be gone while still in use.
    properties.Assign(window);

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(properties.GetStrings().GetValue(i)->GetRefCount(), 1);
        EXPECT_EQ(properties.GetCurves().GetValue(i)->GetRefCount(), 1);
    }
    EXPECT_EQ(properties.GetSurfaces().GetValue(0)->GetRefCount(), 1);
    EXPECT_EQ(properties.GetCustomProperties().GetValue(0)->GetRefCount(), 1);
    EXPECT_STREQ(properties.GetStrings().GetValue(1)->GetValue(), "text 1");
}

TEST_F(FilterPropertiesTest, CopiesShareItems)
{
    const CDescribedFilter filter(1, 1, 1, 0, 0);
    CFilterProperties properties;
    properties.Init(filter);
    {
        // The inner block ends the copy's life before the last check: its destructor gives back
        // the shared references, and the count falls from 2 to 1.
        CFilterProperties copy(properties);
        EXPECT_EQ(copy.GetCurves().GetValue(0), properties.GetCurves().GetValue(0));
        EXPECT_EQ(properties.GetCurves().GetValue(0)->GetRefCount(), 2);
        EXPECT_EQ(CountDirty(copy, kParamValues), 1);
    }
    EXPECT_EQ(properties.GetCurves().GetValue(0)->GetRefCount(), 1);
}

TEST_F(FilterPropertiesTest, AssignCopiesMakesItemsOfItsOwnAndLeavesTheSourceCounts)
{
    const CDescribedFilter filter(2, 2, 1, 1, 1);
    CFilterProperties source;
    source.Init(filter);
    source.ClearAllDirty();
    source.GetDirtyFlags(kCurveValues).GetItem(0).SetDirty();
    source.GetStrings().SetValue(1, nullptr);
    source.GetParamValues().SetValue(1, 4.0);
    const int alive = CCountedCurve::s_alive;

    CFilterProperties target;
    // The filter is a temporary whose curves die with the statement. The target's own two curves
    // remain and are not part of the reading above.
    target.Init(CDescribedFilter(1, 3, 2, 0, 0));
    target.AssignCopies(source);
    // The target's two curves are freed and the source's single curve is cloned, so one more is
    // alive than before the target existed.
    EXPECT_EQ(CCountedCurve::s_alive, alive + 1) << "the curve is cloned, and the target's own are gone";
    for (int kind = 0; kind < kValueKindsCount; ++kind)
        EXPECT_EQ(target.GetValuesCount(kind), source.GetValuesCount(kind)) << kind;
    EXPECT_EQ(target.GetParamValues().GetValue(1), 4.0);
    EXPECT_EQ(CountDirty(target, kCurveValues), 1);
    EXPECT_EQ(CountDirty(target, kParamValues), 0);

    EXPECT_NE(target.GetStrings().GetValue(0), source.GetStrings().GetValue(0));
    EXPECT_STREQ(target.GetStrings().GetValue(0)->GetValue(), "text 0");
    EXPECT_EQ(target.GetStrings().GetValue(1), nullptr) << "an empty slot stays empty";
    EXPECT_NE(target.GetCurves().GetValue(0), source.GetCurves().GetValue(0));
    EXPECT_EQ(target.GetCurves().GetValue(0)->GetValue().Evaluate(1.0), 10.0);
    EXPECT_NE(target.GetSurfaces().GetValue(0), source.GetSurfaces().GetValue(0));
    EXPECT_EQ(target.GetSurfaces().GetValue(0)->GetValue().Evaluate(1.0, 2.0), 20.0);
    EXPECT_NE(target.GetCustomProperties().GetValue(0), source.GetCustomProperties().GetValue(0));
    EXPECT_EQ(target.GetCurves().GetValue(0)->GetRefCount(), 1);
    // The source counts stay at 1, unlike after Assign, which would make them 2.
    EXPECT_EQ(source.GetStrings().GetValue(0)->GetRefCount(), 1);
    EXPECT_EQ(source.GetCurves().GetValue(0)->GetRefCount(), 1);
    EXPECT_EQ(source.GetSurfaces().GetValue(0)->GetRefCount(), 1);
    EXPECT_EQ(source.GetCustomProperties().GetValue(0)->GetRefCount(), 1);
}

TEST_F(FilterPropertiesTest, ReleaseValuesLeavesSharedItemsToTheOtherSet)
{
    const CDescribedFilter filter(2, 1, 1, 1, 1);
    CFilterProperties owner;
    owner.Init(filter);
    CFilterProperties scratch;
    scratch.Assign(owner);
    // Parameters are plain numbers held per set, so this does not reach the owner.
    scratch.GetParamValues().SetValue(1, 7.0);

    // Drops the references but keeps the slots, their number and the parameter values. The owner's
    // counts go from 2 back to 1, so its items live on.
    scratch.ReleaseValues();
    for (int kind = 0; kind < kValueKindsCount; ++kind)
        EXPECT_EQ(scratch.GetValuesCount(kind), owner.GetValuesCount(kind)) << kind;
    EXPECT_EQ(scratch.GetStrings().GetValue(0), nullptr);
    EXPECT_EQ(scratch.GetCurves().GetValue(0), nullptr);
    EXPECT_EQ(scratch.GetSurfaces().GetValue(0), nullptr);
    EXPECT_EQ(scratch.GetCustomProperties().GetValue(0), nullptr);
    EXPECT_EQ(scratch.GetParamValues().GetValue(1), 7.0);

    EXPECT_EQ(owner.GetStrings().GetValue(0)->GetRefCount(), 1);
    EXPECT_STREQ(owner.GetStrings().GetValue(0)->GetValue(), "text 0");
    EXPECT_EQ(owner.GetCurves().GetValue(0)->GetValue().Evaluate(1.0), 10.0);
}

TEST_F(FilterPropertiesTest, ResizeKeepsWhatStaysAndAddsEmptyCleanSlots)
{
    CFilterProperties properties;
    // The filter is gone after this line; the set stays valid because it made its own items from
    // the defaults.
    properties.Init(CDescribedFilter(3, 3, 3, 0, 0));
    properties.GetParamValues().SetValue(1, 9.0);
    ICurveItem* kept = properties.GetCurves().GetValue(1);
    const int alive = CCountedCurve::s_alive;

    // The temporary filter's own curves come and go within this statement and do not disturb the
    // count; the difference of one is the item in slot 2.
    properties.Resize(CDescribedFilter(2, 2, 2, 0, 0));
    EXPECT_EQ(properties.GetValuesCount(kCurveValues), 2);
    // The slot that fell off the end gave its item back at once.
    EXPECT_EQ(CCountedCurve::s_alive, alive - 1);

    properties.Resize(CDescribedFilter(4, 4, 4, 1, 0));
    // Stops before custom properties, which have no slots in this test.
    for (int kind = 0; kind < 4; ++kind)
    {
        const int count = kind == kSurfaceValues ? 1 : 4;
        EXPECT_EQ(properties.GetValuesCount(kind), count) << kind;
        EXPECT_EQ(properties.GetDirtyFlags(kind).GetCount(), count) << kind;
    }
    EXPECT_EQ(properties.GetParamValues().GetValue(1), 9.0);
    EXPECT_EQ(properties.GetCurves().GetValue(1), kept);
    EXPECT_EQ(kept->GetRefCount(), 1);
    // Resize takes only the counts from the filter: a new slot is empty and does not receive the
    // default that Init would give it.
    EXPECT_EQ(properties.GetCurves().GetValue(2), nullptr);
    EXPECT_EQ(properties.GetCurves().GetValue(3), nullptr);
    EXPECT_EQ(properties.GetSurfaces().GetValue(0), nullptr);
    // Flags kept from before stay set; flags of new slots are clear, also
    // where the storage had held a set flag before the shrink.
    EXPECT_TRUE(properties.GetDirtyFlags(kCurveValues).GetItem(1).IsDirty());
    // Slot 2 had its flag set by Init before the shrink, so this is where a leftover in reused
    // storage would appear.
    EXPECT_FALSE(properties.GetDirtyFlags(kCurveValues).GetItem(2).IsDirty());
    EXPECT_FALSE(properties.GetDirtyFlags(kCurveValues).GetItem(3).IsDirty());
    EXPECT_FALSE(properties.GetDirtyFlags(kSurfaceValues).GetItem(0).IsDirty());
}

TEST_F(FilterPropertiesTest, AdapterShowsWindowsOfTheSource)
{
    // Two instances of a filter with 2 parameters and 1 curve, back to back.
    const CDescribedFilter instance(2, 0, 1, 0, 0);
    CFilterProperties source;
    source.Init(CDescribedFilter(4, 0, 2, 0, 0));
    source.ClearAllDirty();
    for (int i = 0; i < 4; ++i)
        source.GetParamValues().SetValue(i, 100.0 + i);
    source.GetDirtyFlags(kParamValues).GetItem(3).SetDirty();

    CFilterPropertiesAdapter adapter(source);
    EXPECT_EQ(adapter.GetParamValues().GetCount(), 4);
    EXPECT_EQ(adapter.GetCurves().GetCount(), 2);

    // The start is the instance index times the count of each kind: parameters begin at 1 * 2 = 2
    // and show 102 and 103, curves begin at 1 * 1 = 1. Flag 3 of the source appears as flag 1 of
    // the window.
    adapter.SetInstanceRange(instance, 1);
    ASSERT_EQ(adapter.GetParamValues().GetCount(), 2);
    EXPECT_EQ(adapter.GetParamValues().GetValue(0), 102.0);
    EXPECT_EQ(adapter.GetParamValues().GetValue(1), 103.0);
    ASSERT_EQ(adapter.GetDirtyFlags(kParamValues).GetCount(), 2);
    EXPECT_TRUE(adapter.GetDirtyFlags(kParamValues).GetItem(1).IsDirty());
    EXPECT_TRUE(HasChanges(adapter, kParamValues));
    ASSERT_EQ(adapter.GetCurves().GetCount(), 1);
    EXPECT_EQ(adapter.GetCurves().GetValue(0), source.GetCurves().GetValue(1));
    EXPECT_FALSE(HasChanges(adapter, kStringValues));

    // Instance 0 covers parameters 0 and 1, so the set flag at index 3 lies outside and does not
    // count as a change.
    adapter.SetInstanceRange(instance, 0);
    EXPECT_FALSE(HasChanges(adapter, kParamValues));

    // A window never reaches past the source.
    adapter.SetRange(kParamValues, 3, 5);
    EXPECT_EQ(adapter.GetParamValues().GetCount(), 1);
    EXPECT_EQ(adapter.GetDirtyFlags(kParamValues).GetCount(), 1);
    adapter.SetRange(kParamValues, 9, 2);
    EXPECT_EQ(adapter.GetParamValues().GetCount(), 0);
}

TEST_F(FilterPropertiesTest, AdapterWindowWithoutCountFollowsTheSource)
{
    CFilterProperties source;
    source.Init(CDescribedFilter(2, 1, 0, 0, 0));
    CFilterPropertiesAdapter adapter(source);
    // A count of -1 means up to the end of the source, here 2 - 1 = 1 value.
    adapter.SetRange(kParamValues, 1, -1);
    EXPECT_EQ(adapter.GetParamValues().GetCount(), 1);

    source.Resize(CDescribedFilter(5, 3, 0, 0, 0));
    // The length is worked out from the current source when asked for, so after the resize it is 5
    // - 1 = 4 with no further call to the adapter. Strings had no range set and show all 3.
    EXPECT_EQ(adapter.GetParamValues().GetCount(), 4);
    EXPECT_EQ(adapter.GetDirtyFlags(kParamValues).GetCount(), 4);
    EXPECT_EQ(adapter.GetStrings().GetCount(), 3);

    CFilterProperties other;
    other.Init(CDescribedFilter(1, 0, 0, 0, 0));
    // Attaching also resets the ranges: had the start of 1 been kept, the single parameter of the
    // new source would be hidden and the count 0.
    adapter.Attach(other);
    EXPECT_EQ(adapter.GetParamValues().GetCount(), 1);
    EXPECT_EQ(adapter.GetStrings().GetCount(), 0);

    // Without a source, the adapter reads as empty instead of failing.
    const CFilterPropertiesAdapter detached;
    EXPECT_EQ(detached.GetParamValues().GetCount(), 0);
    EXPECT_EQ(detached.GetDirtyFlags(kCurveValues).GetCount(), 0);
}

TEST_F(FilterPropertiesTest, ThreadSafeItemsCountAcrossThreads)
{
    // The item the core hands over from another thread: retained and
    // released concurrently, it keeps an exact count.
    ICurveItem* item = new CMTCurveItem(new CCountedCurve(1.0));
    CFilterProperties properties;
    properties.Init(CDescribedFilter(0, 0, 1, 0, 0));
    // Now the creator and the set hold one reference each, so the count cannot reach 0 while the
    // workers run.
    properties.GetCurves().SetValue(0, item);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([item] {
            for (int i = 0; i < 10000; ++i)
            {
                item->Retain();
                item->Release();
            }
        });
    // All threads must be finished before the count is read, as it is above 2 in between.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(item->GetRefCount(), 2);
    // Gives up the creator's reference. The set keeps the last one and frees the curve when it is
    // destroyed, before TearDown compares the number of living curves.
    item->Release();
    EXPECT_EQ(properties.GetCurves().GetValue(0)->GetValue().Evaluate(0.0), 1.0);
}
