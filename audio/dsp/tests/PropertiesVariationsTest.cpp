/*
 * Checks CFilterPropertiesVariations, which carries the change of a filter's values across one
 * block: a start set, an end set, and per value kind a list of points holding per-sample
 * increments of rising order. The tests follow the block cycle: write a value into the end set and
 * flag it, call ComputeVariations with the block length, let the filter process, then call
 * CommitChanges, which swaps the sets and clears flags and points. CRampFilter traces parameter 0,
 * so a ramp can be compared with its formula. Other tests cover the functions for bare point
 * lists.
 */
#include "audio/dsp/PropertiesVariations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "foundation/tests/allocation/AllocationCounter.h"
#include "datamodel/objects/DescriptionCollections.h"

using namespace Tavrel::Audio::DSP;
using Tavrel::Containers::IConstValueVector;
using Tavrel::DataModel::Objects::CParamInfo;
using Tavrel::DataModel::Objects::CParamInfoCollection;
using Tavrel::DataModel::Objects::CStringInfoCollection;
using Tavrel::DataModel::Objects::CCurveInfoCollection;
using Tavrel::DataModel::Objects::CSurfaceInfoCollection;
using Tavrel::DataModel::Objects::CCustomPropertyInfoCollection;
using Tavrel::DataModel::Objects::kParamTypeReal;
using Tavrel::Testing::CScopedAllocationCounter;

namespace {

// A filter with `params` parameters (defaults 0) and `strings` strings that
// ramps its parameters through the block: per sample it advances its value
// sets from the highest order down and records parameter 0, and it applies
// the exact end values after the last sample. It keeps one increment set per
// variation point it was initialised for and ignores points beyond them.
class CRampFilter : public virtual IFilter
{
public:
    // The counts decide how many values of each kind the variations hold after their Init. Only
    // parameters and strings can be present; the other kinds stay empty.
    CRampFilter(int params, int strings)
    {
        m_params.GetStorage().SetSize(params, true);
        for (int i = 0; i < params; ++i)
            m_params.GetStorage()[i] = CParamInfo(kParamTypeReal, -100.0, 100.0, 0.0, "Param");
        m_strings.GetStorage().SetSize(strings, true);
    }

    // Ends the program at once, so a call that a test did not expect cannot go on with a made-up
    // result. Being [[noreturn]], it also lets the methods below that return a reference do
    // without a return statement.
    [[noreturn]] static void NotUsed() { std::abort(); }

    // Sets 0 (current values) to variationPointsCount (the highest order).
    void Init(double, const CAudioInitSettings& settings) override
    {
        const int orders = settings.variationPointsCount > 0 ? settings.variationPointsCount : 0;
        // One set more than the orders, since set 0 holds the values themselves and set k the
        // increments of order k. With two variation points there are three sets. Init has to run
        // before SetProperties or Process, which index these vectors without checking.
        m_sets.assign(static_cast<size_t>(orders + 1), std::vector<double>(m_params.GetCount(), 0.0));
        m_trace.assign(static_cast<size_t>(settings.maxBlockSize), 0.0);
    }

    void SetProperties(const IConstFilterProperties& properties) override
    {
        // Without a flagged parameter nothing is taken, whatever the values are. The set must
        // therefore be passed in before CommitChanges clears its flags.
        if (!HasChanges(properties, kParamValues))
            return;
        // One flag is enough to copy the whole set, including the parameters that did not change.
        const IConstValueVector<double>& values = properties.GetParamValues();
        for (int i = 0; i < values.GetCount(); ++i)
            m_sets[0][static_cast<size_t>(i)] = values.GetValue(i);
        ++m_updates;
    }

    void Process(const CProcessingBlock& block) override
    {
        const IConstFilterPropertiesVariations* variations = block.propertiesVariations;
        const int orders = static_cast<int>(m_sets.size()) - 1;
        int used = 0;
        if (variations != nullptr)
        {
            const IConstVariationPoints& points = variations->GetVariationPoints(kParamValues);
            // The smaller count wins, so k + 1 never goes past the last increment set. Without a
            // variations object used stays 0 and the values hold for the block.
            used = points.GetCount() < orders ? points.GetCount() : orders;
            for (int k = 0; k < used; ++k)
            {
                const IConstValueVector<double>& point = points.GetItem(k);
                // Point k fills set k + 1. A point may be shorter than the parameter list, and the
                // rest of the set then keeps its old increments, but it must not be longer.
                for (int i = 0; i < point.GetCount(); ++i)
                    m_sets[static_cast<size_t>(k + 1)][static_cast<size_t>(i)] = point.GetValue(i);
            }
        }
        for (int s = 0; s < block.samplesCount; ++s)
        {
            // From the highest order down, so that each sample sees the step already updated. With
            // step 0 and a second order of 1 the values run 1, 3, 6; going upwards they would run
            // 0, 1, 3.
            for (int k = used - 1; k >= 0; --k)
                for (size_t i = 0; i < m_sets[0].size(); ++i)
                    m_sets[static_cast<size_t>(k)][i] += m_sets[static_cast<size_t>(k + 1)][i];
            if (!m_sets[0].empty())
                m_trace[static_cast<size_t>(s)] = m_sets[0][0];
        }
        // Puts the exact end values in place of the summed ones, which removes rounding errors.
        // The trace is already recorded and keeps the ramp. The end flags have to be still set at
        // this point, so CommitChanges may run only after Process.
        if (variations != nullptr)
            SetProperties(variations->GetEndProperties());
    }

    double GetTrace(int sample) const { return m_trace[static_cast<size_t>(sample)]; }
    double GetCurrent(int param) const { return m_sets[0][static_cast<size_t>(param)]; }
    int GetUpdatesCount() const { return m_updates; }

    IFilter* Clone() const override { NotUsed(); }
    const IConstFilterProductInfo& GetProductInfo() const override { NotUsed(); }
    void Terminate() override {}
    const IConstParamInfos& GetInputParamInfos() const override { return m_params; }
    const IConstStringInfos& GetInputStringInfos() const override { return m_strings; }
    const IConstCurveInfos& GetInputCurveInfos() const override { return m_curves; }
    const IConstSurfaceInfos& GetInputSurfaceInfos() const override { return m_surfaces; }
    const IConstCustomPropertyInfos& GetInputCustomPropertyInfos() const override { return m_customProperties; }
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    const IIOConfiguration& GetIOConfiguration() const override { return m_processInfo; }
    int GetTailSize() const override { return 0; }
    int GetLatency() const override { return 0; }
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
    const IConstValueVector<const Tavrel::Math::IFunction&>& GetOutputCurves() const override { NotUsed(); }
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
    // Indexed by order and then by parameter: [0] holds the current values, [k] the increments of
    // order k.
    std::vector<std::vector<double>> m_sets;
    std::vector<double> m_trace;
    // Counts only the SetProperties calls that found a flagged parameter, so a test can tell that
    // a quiet block delivered nothing.
    int m_updates = 0;
};

// Number of flagged values of one kind in a property set.
int CountDirty(const IConstFilterProperties& properties, int kind)
{
    int dirty = 0;
    const IConstDirtyFlags& flags = properties.GetDirtyFlags(kind);
    for (int i = 0; i < flags.GetCount(); ++i)
        dirty += flags.GetItem(i).IsDirty() ? 1 : 0;
    return dirty;
}

// Writes a changed parameter into the end set, as the plug-in core does.
void WriteParam(CFilterPropertiesVariations& variations, int index, double value)
{
    // Value and flag are separate steps. A value written without its flag is not copied to the
    // other set by the next commit.
    variations.GetEndProperties().GetParamValues().SetValue(index, value);
    variations.GetEndProperties().GetDirtyFlags(kParamValues).GetItem(index).SetDirty();
}

void WriteString(CFilterPropertiesVariations& variations, int index, IStringItem* item)
{
    // The set takes a reference of its own, so the caller may release the item right after this
    // call.
    variations.GetEndProperties().GetStrings().SetValue(index, item);
    variations.GetEndProperties().GetDirtyFlags(kStringValues).GetItem(index).SetDirty();
}

// A list of points with the given values, for the point-list functions.
CVariationPoints MakePoints(const std::vector<std::vector<double>>& points)
{
    CVariationPoints list;
    // The rows may differ in length, which the HalveSteps test uses.
    list.GetStorage().SetSize(static_cast<int>(points.size()), false);
    for (size_t p = 0; p < points.size(); ++p)
        list.GetStorage()[static_cast<int>(p)] =
            CDynamicParamsValues(static_cast<int>(points[p].size()), points[p].data());
    return list;
}

} // namespace

TEST(PropertiesVariationsTest, AfterInitTheStartSetIsDirtyAndTheEndSetClean)
{
    const CRampFilter filter(3, 2);
    CFilterPropertiesVariations variations;
    variations.Init(filter, 1);

    for (int kind : {kParamValues, kStringValues})
    {
        // After Init the start set is flagged throughout, three parameters and two strings, so a
        // filter that is handed this set takes all its values.
        EXPECT_EQ(CountDirty(variations.GetStartProperties(), kind), kind == kParamValues ? 3 : 2);
        EXPECT_EQ(CountDirty(variations.GetEndProperties(), kind), 0);
    }
    for (int kind = 0; kind < kValueKindsCount; ++kind)
        EXPECT_EQ(variations.GetVariationPoints(kind).GetCount(), 0) << kind;

    // The first commit copies nothing (no end flag) and clears the start
    // set's flags.
    IStringItem* startText = variations.GetStartProperties().GetStrings().GetValue(0);
    // Written into the start set, so the commit has no end flag for it and does not copy it. The 4
    // comes back only because the two sets change places.
    variations.GetStartProperties().GetParamValues().SetValue(0, 4.0);
    variations.CommitChanges();
    EXPECT_FALSE(HasChanges(variations.GetStartProperties()));
    EXPECT_FALSE(HasChanges(variations.GetEndProperties()));
    // The roles changed: the old end set (default 0) is the new start set.
    EXPECT_EQ(variations.GetStartProperties().GetParamValues().GetValue(0), 0.0);
    EXPECT_EQ(variations.GetEndProperties().GetParamValues().GetValue(0), 4.0);
    // Only one set refers to the item. Had the commit copied the string, the count would be 2.
    EXPECT_EQ(startText->GetRefCount(), 1);

    // A kind just below or just above the valid range gives an empty list instead of an access
    // outside the kinds.
    EXPECT_EQ(variations.GetVariationPoints(-1).GetCount(), 0);
    EXPECT_EQ(variations.GetVariationPoints(kValueKindsCount).GetCount(), 0);
}

TEST(PropertiesVariationsTest, ComputeVariationsPointsPerKind)
{
    const CRampFilter filter(2, 3);
    CFilterPropertiesVariations variations;
    variations.Init(filter, 1);
    variations.CommitChanges();

    // Only a string changed.
    IStringItem* text = new CStringItem("new");
    WriteString(variations, 1, text);
    // Drops the test's own reference; the end set keeps the item alive.
    text->Release();
    variations.ComputeVariations(32);
    EXPECT_EQ(variations.GetVariationPoints(kParamValues).GetCount(), 0);
    ASSERT_EQ(variations.GetVariationPoints(kStringValues).GetCount(), 1);
    const IConstValueVector<double>& stringPoint = variations.GetVariationPoints(kStringValues).GetItem(0);
    ASSERT_EQ(stringPoint.GetCount(), 3);
    // A string has no numeric distance, so the changed entry gets 1 / samples, here 1/32, and the
    // unchanged ones 0. For a parameter the step is (end - start) / samples, so the change from 0
    // to 1 over 64 samples below gives 0.015625.
    EXPECT_EQ(stringPoint.GetValue(0), 0.0);
    EXPECT_EQ(stringPoint.GetValue(1), 1.0 / 32.0);
    EXPECT_EQ(stringPoint.GetValue(2), 0.0);
    for (int kind = kCurveValues; kind < kValueKindsCount; ++kind)
        EXPECT_EQ(variations.GetVariationPoints(kind).GetCount(), 0);
    variations.CommitChanges();

    // A parameter from 0 to 1 in a block of 64 samples.
    WriteParam(variations, 1, 1.0);
    variations.ComputeVariations(64);
    ASSERT_EQ(variations.GetVariationPoints(kParamValues).GetCount(), 1);
    const IConstValueVector<double>& paramPoint = variations.GetVariationPoints(kParamValues).GetItem(0);
    ASSERT_EQ(paramPoint.GetCount(), 2);
    EXPECT_EQ(paramPoint.GetValue(0), 0.0);
    EXPECT_EQ(paramPoint.GetValue(1), 0.015625);
    EXPECT_EQ(variations.GetVariationPoints(kStringValues).GetCount(), 0);
    variations.CommitChanges();

    // A block of 0 samples gives points of 0 for the changed values.
    WriteParam(variations, 0, 5.0);
    variations.ComputeVariations(0);
    ASSERT_EQ(variations.GetVariationPoints(kParamValues).GetCount(), 1);
    // Parameter 0 changes by 5, but there are no samples to spread it over. The point still exists
    // and holds 0, not the infinity that 5 / 0 would give.
    EXPECT_EQ(variations.GetVariationPoints(kParamValues).GetItem(0).GetValue(0), 0.0);
}

TEST(PropertiesVariationsTest, CommitMakesTheEndValuesTheNextStart)
{
    const CRampFilter filter(2, 1);
    CFilterPropertiesVariations variations;
    variations.Init(filter, 1);
    variations.CommitChanges();

    IStringItem* text = new CStringItem("committed");
    WriteParam(variations, 0, 0.75);
    WriteString(variations, 0, text);
    variations.ComputeVariations(16);
    variations.CommitChanges();

    EXPECT_EQ(variations.GetStartProperties().GetParamValues().GetValue(0), 0.75);
    EXPECT_EQ(variations.GetEndProperties().GetParamValues().GetValue(0), 0.75);
    EXPECT_EQ(variations.GetStartProperties().GetStrings().GetValue(0), text);
    EXPECT_EQ(variations.GetEndProperties().GetStrings().GetValue(0), text);
    // Our reference and one per set: the commit moved a reference, not the
    // text.
    EXPECT_EQ(text->GetRefCount(), 3);
    EXPECT_FALSE(HasChanges(variations.GetStartProperties()));
    EXPECT_FALSE(HasChanges(variations.GetEndProperties()));
    for (int kind = 0; kind < kValueKindsCount; ++kind)
        EXPECT_EQ(variations.GetVariationPoints(kind).GetCount(), 0);

    // The next block starts from 0.75.
    WriteParam(variations, 0, 1.75);
    variations.ComputeVariations(4);
    // The start value is now 0.75, so the step is (1.75 - 0.75) / 4 = 0.25. A start still at 0
    // would give 0.4375.
    EXPECT_EQ(variations.GetVariationPoints(kParamValues).GetItem(0).GetValue(0), 0.25);

    // Replacing the string again gives back the old reference of the set
    // whose slot takes the new one.
    IStringItem* other = new CStringItem("other");
    WriteString(variations, 0, other);
    other->Release();
    // The end set has swapped its reference for one to the new item, while the start set still
    // holds the old text. The commit then replaces that one too, which leaves the test's own
    // reference.
    EXPECT_EQ(text->GetRefCount(), 2);
    variations.CommitChanges();
    EXPECT_EQ(text->GetRefCount(), 1);
    EXPECT_EQ(other->GetRefCount(), 2);
    // This was the last reference, so the text must not be used after this line.
    text->Release();

    variations.ReleaseValues();
    // Releasing empties the string slots of both sets, and with them goes the last reference to
    // the second item.
    EXPECT_EQ(variations.GetStartProperties().GetStrings().GetValue(0), nullptr);
    EXPECT_EQ(variations.GetEndProperties().GetStrings().GetValue(0), nullptr);
}

// Whatever flags the writers left in either set, a commit moves exactly the
// values flagged in the end set and leaves no flag set anywhere.
TEST(PropertiesVariationsTest, CommitMovesTheEndFlaggedValuesAndClearsEveryFlag)
{
    // The indices of the parameters flagged in each set before the commit. Flags in the start set
    // must not cause a copy; they are only cleared.
    const struct
    {
        int params;
        int strings;
        std::vector<int> endFlags;
        std::vector<int> startFlags;
    } cases[] = {{4, 0, {1, 3}, {}}, {4, 0, {}, {0, 2}}, {4, 0, {0, 1, 2, 3}, {1}}, {3, 2, {2}, {0}}};
    for (const auto& c : cases)
    {
        const CRampFilter filter(c.params, c.strings);
        CFilterPropertiesVariations variations;
        variations.Init(filter, 1);
        variations.CommitChanges();
        // Each end value is changed, flagged or not, so the test shows that the flag decides and
        // not a difference in value. With flags on 1 and 3, the start set becomes {10, 11, 12, 13}
        // and the end set {0, 11, 0, 13}.
        for (int i = 0; i < c.params; ++i)
            variations.GetEndProperties().GetParamValues().SetValue(i, 10.0 + i);
        for (int i : c.endFlags)
            variations.GetEndProperties().GetDirtyFlags(kParamValues).GetItem(i).SetDirty();
        for (int i : c.startFlags)
            variations.GetStartProperties().GetDirtyFlags(kParamValues).GetItem(i).SetDirty();
        // Flags a string in the start set too, so the clearing is seen for a second kind and not
        // just for parameters.
        if (c.strings > 0)
            variations.GetStartProperties().GetDirtyFlags(kStringValues).GetItem(c.strings - 1).SetDirty();
        variations.ComputeVariations(8);
        variations.CommitChanges();

        for (int i = 0; i < c.params; ++i)
        {
            bool flagged = false;
            for (int e : c.endFlags)
                flagged = flagged || e == i;
            // The sets swap roles: the old end set starts the next block,
            // the other took the flagged values only.
            EXPECT_EQ(variations.GetStartProperties().GetParamValues().GetValue(i), 10.0 + i) << "value " << i;
            EXPECT_EQ(variations.GetEndProperties().GetParamValues().GetValue(i), flagged ? 10.0 + i : 0.0)
                << "value " << i;
        }
        for (int kind = 0; kind < kValueKindsCount; ++kind)
        {
            EXPECT_EQ(CountDirty(variations.GetStartProperties(), kind), 0) << "kind " << kind;
            EXPECT_EQ(CountDirty(variations.GetEndProperties(), kind), 0) << "kind " << kind;
        }
    }
}

TEST(PropertiesVariationsTest, RampReachesTheTargetExactly)
{
    CRampFilter filter(1, 0);
    CAudioInitSettings settings;
    settings.maxBlockSize = 64;
    filter.Init(44100.0, settings);
    CFilterPropertiesVariations variations;
    // Filter and variations get the same number of orders here, so no point is left unused by the
    // filter.
    variations.Init(filter, settings.variationPointsCount);
    // Must come before the commit: the start set is flagged as a whole only until then, and
    // without flags the filter would take nothing.
    filter.SetProperties(variations.GetStartProperties());
    variations.CommitChanges();

    WriteParam(variations, 0, 1.0);
    variations.ComputeVariations(64);
    CProcessingBlock block;
    block.samplesCount = 64;
    block.propertiesVariations = &variations;
    filter.Process(block);
    for (int s = 0; s < 64; ++s)
        ASSERT_EQ(filter.GetTrace(s), (s + 1) / 64.0) << s;
    EXPECT_EQ(filter.GetTrace(63), 1.0);
    variations.CommitChanges();

    // A block without changes passes no variations: the value holds.
    block.propertiesVariations = nullptr;
    // Stays the same over a block without variations, since the filter then does not call
    // SetProperties.
    const int updates = filter.GetUpdatesCount();
    filter.Process(block);
    EXPECT_EQ(filter.GetTrace(0), 1.0);
    EXPECT_EQ(filter.GetTrace(63), 1.0);
    EXPECT_EQ(filter.GetUpdatesCount(), updates);

    // A step that is not exact in binary drifts while ramping, but the block
    // ends on the exact end value and the next block starts from it.
    WriteParam(variations, 0, 0.1);
    variations.ComputeVariations(48);
    block.samplesCount = 48;
    block.propertiesVariations = &variations;
    filter.Process(block);
    // The step is (0.1 - 1) / 48, which has no exact binary form, so the trace is compared with a
    // tolerance. The current value is compared exactly, since the end values have replaced the sum
    // by then.
    EXPECT_NEAR(filter.GetTrace(47), 0.1, 1e-12);
    EXPECT_EQ(filter.GetCurrent(0), 0.1);
    variations.CommitChanges();
    EXPECT_EQ(variations.GetStartProperties().GetParamValues().GetValue(0), 0.1);
}

TEST(PropertiesVariationsTest, PointsAlwaysHoldTheValueCountOfTheirKind)
{
    const CRampFilter filter(3, 2);

    // Initialised without points, the first block still writes into a point
    // as long as the value sets.
    CFilterPropertiesVariations none;
    // Zero points are requested, yet a changed value still needs one, so ComputeVariations has to
    // supply it. The step is 6 / 3 = 2.
    none.Init(filter, 0);
    none.CommitChanges();
    WriteParam(none, 2, 6.0);
    none.ComputeVariations(3);
    ASSERT_EQ(none.GetVariationPoints(kParamValues).GetCount(), 1);
    EXPECT_EQ(none.GetVariationPoints(kParamValues).GetItem(0).GetCount(), 3);
    EXPECT_EQ(none.GetVariationPoints(kParamValues).GetItem(0).GetValue(2), 2.0);

    // More ramp orders than any filter here uses.
    CFilterPropertiesVariations many;
    many.Init(filter, 3);
    // More points than Init was told about, and for each kind. Kinds without values also get five
    // points, each of length 0.
    many.SetPointsCount(5);
    for (int kind = 0; kind < kValueKindsCount; ++kind)
    {
        const IConstVariationPoints& points = many.GetVariationPoints(kind);
        ASSERT_EQ(points.GetCount(), 5) << kind;
        for (int p = 0; p < points.GetCount(); ++p)
            EXPECT_EQ(points.GetItem(p).GetCount(), many.GetStartProperties().GetValuesCount(kind)) << kind;
    }
    HalveSteps(*many.GetPoints(kParamValues));
    // Halving changes values inside the points, not the number of points.
    EXPECT_EQ(many.GetVariationPoints(kParamValues).GetCount(), 5);

    // Assigning points of other lengths keeps each point as long as the
    // value sets; missing values read 0.
    CFilterPropertiesVariations copy;
    // The filter is a temporary that ends with this statement, so Init has to take what it needs
    // from it during the call. Its shape of one parameter and no strings differs on purpose from
    // that of the source assigned below.
    copy.Init(CRampFilter(1, 0), 1);
    many.GetPoints(kParamValues)->GetStorage()[0].Fill(1.0);
    many.GetPoints(kParamValues)->GetStorage()[4].SetCount(1);
    many.GetPoints(kParamValues)->GetStorage()[4].Fill(4.0);
    // The target takes over the shape of the source, three parameters and two strings. The last
    // point has length 1 with the value 4 and arrives as {4, 0, 0}.
    copy.Assign(many);
    const IConstVariationPoints& points = copy.GetVariationPoints(kParamValues);
    ASSERT_EQ(points.GetCount(), 5);
    for (int p = 0; p < 5; ++p)
        ASSERT_EQ(points.GetItem(p).GetCount(), 3) << p;
    EXPECT_EQ(points.GetItem(0).GetValue(2), 1.0);
    EXPECT_EQ(points.GetItem(4).GetValue(0), 4.0);
    EXPECT_EQ(points.GetItem(4).GetValue(2), 0.0);
    EXPECT_EQ(copy.GetStartProperties().GetValuesCount(kStringValues), 2);
}

TEST(PropertiesVariationsTest, HigherOrderRampsOnlyUseTheFilterSets)
{
    // The filter keeps two increment sets; a block with four points must not
    // reach past them (the sanitizer build would see it).
    CRampFilter filter(2, 0);
    CAudioInitSettings settings;
    settings.maxBlockSize = 8;
    // Gives the filter increment sets for orders 1 and 2 only, while the variations are set up
    // with four points.
    settings.variationPointsCount = 2;
    filter.Init(44100.0, settings);
    CFilterPropertiesVariations variations;
    variations.Init(filter, 4);
    variations.CommitChanges();

    // The value stays 0, but the flag alone makes ComputeVariations treat the parameter as
    // changed. The points are then overwritten by hand.
    WriteParam(variations, 0, 0.0);
    variations.ComputeVariations(8);
    variations.SetPointsCount(4);
    CVariationPoints& points = *variations.GetPoints(kParamValues);
    points.GetStorage()[0].Fill(0.0);
    points.GetStorage()[1].Fill(1.0); // second order: the step grows by 1
    // Orders 3 and 4 are large so that using them by mistake would throw the trace far off the
    // formula below.
    points.GetStorage()[2].Fill(100.0);
    points.GetStorage()[3].Fill(100.0);
    CProcessingBlock block;
    block.samplesCount = 8;
    block.propertiesVariations = &variations;
    filter.Process(block);
    // After sample s the step is s + 1 and the value 1 + 2 + ... + (s + 1).
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ(filter.GetTrace(s), (s + 1) * (s + 2) / 2.0) << s;
}

TEST(PropertiesVariationsTest, CopiesAreSelfContained)
{
    const CRampFilter filter(1, 1);
    CFilterPropertiesVariations original;
    original.Init(filter, 2);
    original.CommitChanges();
    WriteParam(original, 0, 2.0);
    // The step is (2 - 0) / 2 = 1, which the copy has to carry along with the flags and the end
    // value.
    original.ComputeVariations(2);

    CFilterPropertiesVariations copy(original);
    EXPECT_NE(&copy.GetEndProperties(), &original.GetEndProperties());
    EXPECT_EQ(copy.GetEndProperties().GetParamValues().GetValue(0), 2.0);
    ASSERT_EQ(copy.GetVariationPoints(kParamValues).GetCount(), 1);
    EXPECT_EQ(copy.GetVariationPoints(kParamValues).GetItem(0).GetValue(0), 1.0);
    // Each set made its own items in Init; the copy shares them.
    EXPECT_EQ(original.GetStartProperties().GetStrings().GetValue(0)->GetRefCount(), 2);
    EXPECT_EQ(copy.GetStartProperties().GetStrings().GetValue(0), original.GetStartProperties().GetStrings().GetValue(0));

    // Committing the copy swaps and clears its own sets only. The original still starts at 0 and
    // still has its end value flagged, so it can go through its own commit later.
    copy.CommitChanges();
    EXPECT_EQ(copy.GetStartProperties().GetParamValues().GetValue(0), 2.0);
    EXPECT_EQ(original.GetStartProperties().GetParamValues().GetValue(0), 0.0);
    EXPECT_TRUE(HasChanges(original.GetEndProperties(), kParamValues));
}

TEST(VariationPointsTest, TrimZeroPoints)
{
    // NaN compares unequal to 0, so a plain test for nonzero would keep a point made of it. The
    // case {1}, {NaN} expects it to be dropped.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        std::vector<std::vector<double>> points;
        int expected;
    };
    // Only zero points at the end are removed. A zero point before a used one stays, because its
    // position in the list is its order: {0}, {1}, {0}, {-0} keeps two. Negative zero counts as
    // zero.
    const Case cases[] = {
        {{}, 0},
        {{{0.0, 0.0}}, 0},
        {{{0.5, 0.0}, {0.0, 0.0}}, 1},
        {{{0.0, 0.0}, {0.0, -1.0}}, 2},
        {{{1.0}, {nan}}, 1},
        {{{0.0}, {1.0}, {0.0}, {-0.0}}, 2},
    };
    for (const Case& c : cases)
    {
        CVariationPoints points = MakePoints(c.points);
        TrimZeroPoints(points);
        EXPECT_EQ(points.GetCount(), c.expected) << c.points.size();
    }
}

TEST(VariationPointsTest, CountUsedPoints)
{
    // Value 0 is used in the first point, value 1 only in the second, and value 2 in neither.
    const CVariationPoints points = MakePoints({{1.0, 0.0, 0.0}, {0.0, 2.0, 0.0}, {0.0, 0.0, 0.0}});
    struct Case
    {
        int first;
        int count;
        int expected;
    };
    // The result is the number of points up to the last one with a nonzero value in the range, so
    // {1, 1} gives 2 although the first point is 0 there. Ranges are cut to the values that exist:
    // {-3, 4} covers indices -3 to 0 and leaves value 0, giving 1. In the last row first + count
    // does not fit an int.
    const Case cases[] = {
        {0, 3, 2}, {0, 1, 1}, {1, 1, 2}, {2, 1, 0}, {5, 1, 0}, {-3, 4, 1}, {0, 100, 2}, {0, 0, 0},
        {1, 2147483647, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountUsedPoints(points, c.first, c.count), c.expected) << c.first << " " << c.count;
    EXPECT_EQ(CountUsedPoints(MakePoints({}), 0, 3), 0);
    EXPECT_EQ(CountUsedPoints(MakePoints({{}}), 0, 3), 0);
}

TEST(VariationPointsTest, HalveSteps)
{
    CVariationPoints one = MakePoints({{0.5, -2.0}});
    HalveSteps(one);
    EXPECT_EQ(one.GetItem(0).GetValue(0), 0.25);
    EXPECT_EQ(one.GetItem(0).GetValue(1), -1.0);

    // Going at half the step, the second order is divided by 4 and the first becomes step / 2 +
    // second / 8. For 1 and 4 that is 1 and 1. One full sample moves the value by 1 + 4 = 5, and
    // two half samples move it by 2 + 3 = 5 as well.
    CVariationPoints two = MakePoints({{1.0, 2.0}, {4.0, 0.0}});
    HalveSteps(two);
    EXPECT_EQ(two.GetItem(1).GetValue(0), 1.0);
    EXPECT_EQ(two.GetItem(0).GetValue(0), 1.0);
    EXPECT_EQ(two.GetItem(0).GetValue(1), 1.0);

    // A second order shorter than the first only adds where it has values.
    CVariationPoints uneven = MakePoints({{1.0, 2.0}, {4.0}});
    HalveSteps(uneven);
    EXPECT_EQ(uneven.GetItem(0).GetValue(1), 1.0);

    // A list of three orders is left as it is, neither halved nor shortened.
    CVariationPoints three = MakePoints({{1.0}, {2.0}, {3.0}});
    HalveSteps(three);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(three.GetItem(p).GetValue(0), p + 1.0);
}

TEST(PropertiesVariationsTest, BlocksAllocateNothingAfterInit)
{
    CRampFilter filter(4, 2);
    CAudioInitSettings settings;
    settings.maxBlockSize = 64;
    filter.Init(48000.0, settings);
    CFilterPropertiesVariations variations;
    variations.Init(filter, settings.variationPointsCount);
    filter.SetProperties(variations.GetStartProperties());
    variations.CommitChanges();

    // Values handed over by another thread: the core keeps the last
    // reference, so no release on the audio thread frees them.
    IStringItem* texts[2] = {new CMTStringItem("a"), new CMTStringItem("b")};
    CProcessingBlock block;
    block.samplesCount = 64;

    {
        // The counter sees what Init allocates.
        CScopedAllocationCounter probe;
        CFilterPropertiesVariations scratch;
        scratch.Init(filter, 1);
        const long long initAllocations = probe.GetCount();
        // A count of 0 here would mean that the counter misses allocations, and the check after
        // the loop would then prove nothing.
        EXPECT_GT(initAllocations, 0);
    }

    // Starts after Init and the first commit, so only the block loop is counted, with its writes,
    // ramps and commits.
    CScopedAllocationCounter counter;
    for (int b = 0; b < 5000; ++b)
    {
        // Ramps on every block, strings on every other one, quiet blocks
        // between.
        if (b % 7 != 6)
        {
            WriteParam(variations, b % 4, (b % 2) ? 1.0 : -1.0);
            if (b % 2 == 0)
                WriteString(variations, b % 4 == 0 ? 0 : 1, texts[(b / 2) % 2]);
            variations.ComputeVariations(block.samplesCount);
            block.propertiesVariations = &variations;
        }
        else
            block.propertiesVariations = nullptr;
        filter.Process(block);
        variations.CommitChanges();
    }
    // Taken before the check, so allocations made by the check itself stay out of the number.
    const long long allocations = counter.GetCount();
    EXPECT_EQ(allocations, 0);

    // Once both sets have let go, only the test's own references remain. A count above 1 would
    // mean that a commit had kept a reference it should have given back.
    variations.ReleaseValues();
    EXPECT_EQ(texts[0]->GetRefCount(), 1);
    EXPECT_EQ(texts[1]->GetRefCount(), 1);
    texts[0]->Release();
    texts[1]->Release();
}
