/*
 * Holds filter property values as a start set and an end set, and derives the steps that lead from
 * the first to the second over a block of samples. In each round the end set is changed and its
 * dirty flags set, ComputeVariations turns the flagged values into steps, and CommitChanges brings
 * the start set level, swaps the two roles and empties the step lists. The end set's flags tie
 * this together, since both passes pass over a value whose flag is not set. The free functions
 * near the end work on point lists alone and touch no property set.
 */
#include "audio/dsp/PropertiesVariations.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

namespace {

// One shared empty list, built on the first call, so that a getter returning a reference has
// something valid to return for a kind out of range.
const CVariationPoints& GetNoPoints()
{
    static const CVariationPoints none;
    return none;
}

bool IsKind(int kind)
{
    return kind >= 0 && kind < kValueKindsCount;
}

// Negative zero counts as zero, and so does NaN, because both comparisons are false for it.
bool IsNonZero(double value)
{
    return value < 0.0 || value > 0.0;
}

// The start slot of every dirty index takes a reference to the end set's
// item (retain first, then give back the old one).
template <class T>
void CommitItems(TRefCountItemVector<T>& start, TRefCountItemVector<T>& end, const CDirtyFlags& flags)
{
    // The loop runs to the shortest of the flags and the two item lists, so lists of different
    // lengths are never read past their end.
    int count = flags.GetStorage().GetSize();
    if (start.GetCount() < count)
        count = start.GetCount();
    if (end.GetCount() < count)
        count = end.GetCount();
    const Core::CDirty* dirty = flags.GetStorage().GetData();
    for (int i = 0; i < count; ++i)
        if (PlainFlagIsSet(dirty[i]))
            start.GetStorage()[i].Reset(end.GetStorage()[i].Get());
}

int Smallest(int a, int b)
{
    return a < b ? a : b;
}

} // namespace

CFilterPropertiesVariations::CFilterPropertiesVariations() : m_start(0) {}

CFilterPropertiesVariations::CFilterPropertiesVariations(const CFilterPropertiesVariations& other)
    : IConstFilterPropertiesVariations(), m_start(0)
{
    // Keep as many points as the other keeps in reserve, so the copy's
    // blocks allocate no more than the original's.
    for (int kind = 0; kind < kValueKindsCount; ++kind)
    {
        // This is the capacity, not the current size: the other object's lists may well be empty
        // between blocks while still holding room for points.
        const int reserved = other.m_points[kind].GetStorage().GetCapacity();
        const int values = other.GetValuesCount(kind);
        m_points[kind].GetStorage().SetSize(reserved, false);
        for (int i = 0; i < reserved; ++i)
            m_points[kind].GetStorage()[i].SetCount(values);
        m_points[kind].GetStorage().SetSize(0, false);
    }
    // Assign copies start to start and end to end, so the copy can begin with m_start at 0
    // whatever index the other object is using.
    Assign(other);
}

CFilterPropertiesVariations& CFilterPropertiesVariations::operator=(const CFilterPropertiesVariations& other)
{
    Assign(other);
    return *this;
}

CFilterPropertiesVariations::~CFilterPropertiesVariations() {}

const IConstVariationPoints& CFilterPropertiesVariations::GetVariationPoints(int kind) const
{
    if (!IsKind(kind))
        return GetNoPoints();
    return m_points[kind];
}

CVariationPoints* CFilterPropertiesVariations::GetPoints(int kind)
{
    return IsKind(kind) ? &m_points[kind] : nullptr;
}

// A negative count is taken as 0. The values of the points are not filled in here, so a caller has
// to write every entry before the points are read.
void CFilterPropertiesVariations::SizePoints(int kind, int count)
{
    if (count < 0)
        count = 0;
    const int values = GetValuesCount(kind);
    Core::TDynamicVector<CDynamicParamsValues, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>& points =
        m_points[kind].GetStorage();
    points.SetSize(count, false);
    for (int i = 0; i < count; ++i)
        points[i].SetCount(values);
}

void CFilterPropertiesVariations::Init(const IFilter& filter, int pointsCount)
{
    m_sets[0].Init(filter);
    m_sets[1].Init(filter);
    // The end set's flags decide what counts as a change, so clearing them makes the first
    // ComputeVariations after Init report none until a value is flagged.
    GetEndProperties().ClearAllDirty();
    // ComputeVariations always fills one point, so at least one is made now.
    const int reserved = pointsCount > 1 ? pointsCount : 1;
    for (int kind = 0; kind < kValueKindsCount; ++kind)
    {
        SizePoints(kind, reserved);
        // The points were sized only to get their storage made; the list itself starts empty,
        // which means no change for the kind.
        m_points[kind].GetStorage().SetSize(0, false);
    }
}

// Works as Init does, but resizes the two sets instead of initialising them and clears no flags
// itself. Points computed earlier are dropped, as they were sized for the old value counts.
void CFilterPropertiesVariations::Resize(const IFilter& filter, int pointsCount)
{
    m_sets[0].Resize(filter);
    m_sets[1].Resize(filter);
    const int reserved = pointsCount > 1 ? pointsCount : 1;
    for (int kind = 0; kind < kValueKindsCount; ++kind)
    {
        SizePoints(kind, reserved);
        m_points[kind].GetStorage().SetSize(0, false);
    }
}

void CFilterPropertiesVariations::ComputeVariations(int samplesCount)
{
    // A block of 0 samples gives a step of 0 rather than a division by zero; flagged kinds then
    // still get a point, filled with zeros.
    const double step = samplesCount != 0 ? 1.0 / static_cast<double>(samplesCount) : 0.0;
    const CFilterProperties& start = GetStartProperties();
    const CFilterProperties& end = GetEndProperties();

    // Parameters: the change per sample of every changed value. The sets'
    // storage is read in place: the host runs this for every block.
    {
        SizePoints(kParamValues, 1);
        CDynamicParamsValues& point = m_points[kParamValues].GetStorage()[0];
        const CDirtyFlags& flags = end.GetFlags(kParamValues);
        const Core::CDirty* dirty = flags.GetStorage().GetData();
        const double* endValues = end.GetParams().GetData();
        const double* startValues = start.GetParams().GetData();
        double* values = point.GetData();
        const int count = point.GetSize();
        // Values with a flag and a start value; the others do not change.
        const int flagged = Smallest(count, Smallest(flags.GetStorage().GetSize(), start.GetParams().GetSize()));
        bool changed = false;
        for (int i = 0; i < flagged; ++i)
        {
            const bool set = PlainFlagIsSet(dirty[i]);
            // With 4 samples, a start of 1.0 and an end of 3.0, the step is (3.0 - 1.0) * 0.25 =
            // 0.5, and four such steps reach the end value.
            values[i] = set ? (endValues[i] - startValues[i]) * step : 0.0;
            // The flag decides, not the size of the step: a flagged value equal to its start still
            // keeps the point in the list.
            changed |= set;
        }
        // The point is reused from block to block, so entries without a flag or start value are
        // written as 0 instead of being left with whatever they held.
        for (int i = flagged; i < count; ++i)
            values[i] = 0.0;
        if (!changed)
            m_points[kParamValues].GetStorage().SetSize(0, false);
    }

    // The other kinds: the blend step of every changed value.
    for (int kind = kStringValues; kind < kValueKindsCount; ++kind)
    {
        const CDirtyFlags& flags = end.GetFlags(kind);
        if (GetValuesCount(kind) == 0)
        {
            // No value of the kind: the list stays empty, as a point of no
            // values, which holds no change, would leave it.
            m_points[kind].GetStorage().SetSize(0, false);
            continue;
        }
        SizePoints(kind, 1);
        CDynamicParamsValues& point = m_points[kind].GetStorage()[0];
        const Core::CDirty* dirty = flags.GetStorage().GetData();
        double* values = point.GetData();
        const int count = point.GetSize();
        const int flagged = Smallest(count, flags.GetStorage().GetSize());
        bool changed = false;
        for (int i = 0; i < flagged; ++i)
        {
            const bool set = PlainFlagIsSet(dirty[i]);
            // Items of these kinds are not subtracted from each other, so only the share per
            // sample is stored: 0.25 for 4 samples, which adds up to 1 over the block.
            values[i] = set ? step : 0.0;
            changed |= set;
        }
        for (int i = flagged; i < count; ++i)
            values[i] = 0.0;
        if (!changed)
            m_points[kind].GetStorage().SetSize(0, false);
    }
}

// Expects every change in the end set to carry its flag. An unflagged change is not copied to the
// start set, so after the swap the new end set would still hold the old value.
void CFilterPropertiesVariations::CommitChanges()
{
    CFilterProperties& start = GetStartProperties();
    CFilterProperties& end = GetEndProperties();

    {
        // The end set's parameter flags are cleared in the same pass.
        Core::CDirty* dirty = end.GetFlags(kParamValues).GetStorage().GetData();
        const int flagsCount = end.GetFlags(kParamValues).GetStorage().GetSize();
        double* startValues = start.GetParams().GetData();
        const double* endValues = end.GetParams().GetData();
        const int count = Smallest(flagsCount, Smallest(start.GetParams().GetSize(), end.GetParams().GetSize()));
        for (int i = 0; i < count; ++i)
        {
            if (PlainFlagIsSet(dirty[i]))
            {
                startValues[i] = endValues[i];
                SetPlainFlag(dirty[i], false);
            }
        }
        // Flags with no value on both sides are cleared too. This matters when only parameters are
        // held, since the ClearAllDirty call on the end set below is then skipped.
        for (int i = count; i < flagsCount; ++i)
            SetPlainFlag(dirty[i], false);
    }
    const bool paramsOnly = end.HoldsParamsOnly() && start.HoldsParamsOnly();
    if (!paramsOnly)
    {
        CommitItems(start.GetStringItems(), end.GetStringItems(), end.GetFlags(kStringValues));
        CommitItems(start.GetCurveItems(), end.GetCurveItems(), end.GetFlags(kCurveValues));
        CommitItems(start.GetSurfaceItems(), end.GetSurfaceItems(), end.GetFlags(kSurfaceValues));
        CommitItems(start.GetCustomPropertyItems(), end.GetCustomPropertyItems(), end.GetFlags(kCustomPropertyValues));
        // Has to follow the CommitItems calls, which read these flags to choose the items to copy.
        end.ClearAllDirty();
    }
    // The start set's flags: only a writer that set one since the last
    // commit (or Init) left any.
    start.ClearAllDirty();

    // The old end set becomes the start, and the old start set, now level with it, takes the next
    // changes. Both must be free of flags by this point, or the next ComputeVariations would see
    // changes nobody made.
    m_start = 1 - m_start;
    // The steps described the way to the values just committed; left in place, they would be
    // applied again.
    for (int kind = 0; kind < kValueKindsCount; ++kind)
        m_points[kind].GetStorage().SetSize(0, false);
}

void CFilterPropertiesVariations::ReleaseValues()
{
    m_sets[0].ReleaseValues();
    m_sets[1].ReleaseValues();
}

void CFilterPropertiesVariations::Assign(const IConstFilterPropertiesVariations& source)
{
    // The source is known only by its interface, so this object is cast to the same type before
    // the addresses are compared.
    if (&source == static_cast<const IConstFilterPropertiesVariations*>(this))
        return;
    GetStartProperties().Assign(source.GetStartProperties());
    GetEndProperties().Assign(source.GetEndProperties());
    for (int kind = 0; kind < kValueKindsCount; ++kind)
    {
        const IConstVariationPoints& sourcePoints = source.GetVariationPoints(kind);
        const int pointsCount = sourcePoints.GetCount();
        // Each point keeps this object's value count for the kind; a source
        // point of another length gives what it has, the rest reads 0.
        SizePoints(kind, pointsCount);
        for (int p = 0; p < pointsCount; ++p)
        {
            const Containers::IConstValueVector<double>& sourcePoint = sourcePoints.GetItem(p);
            CDynamicParamsValues& point = m_points[kind].GetStorage()[p];
            const int sourceCount = sourcePoint.GetCount();
            // If the source point has 3 values and this one has 5, entries 3 and 4 become 0.
            for (int i = 0; i < point.GetCount(); ++i)
                point.SetValue(i, i < sourceCount ? sourcePoint.GetValue(i) : 0.0);
        }
    }
}

// Gives all kinds the same number of points; their values are left for the caller to write.
void CFilterPropertiesVariations::SetPointsCount(int count)
{
    for (int kind = 0; kind < kValueKindsCount; ++kind)
        SizePoints(kind, count);
}

// ---------------------------------------------------------------------------
// Functions over point lists

void TrimZeroPoints(CVariationPoints& points)
{
    Core::TDynamicVector<CDynamicParamsValues, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>& storage =
        points.GetStorage();
    while (storage.GetSize() > 0)
    {
        // Only the tail is trimmed: with points 0, 0.5, 0, 0 the last two go, and the leading zero
        // point stays because the function returns at 0.5. A point with no values counts as zero
        // and is removed.
        const CDynamicParamsValues& last = storage[storage.GetSize() - 1];
        const double* values = last.GetData();
        const int count = last.GetCount();
        for (int i = 0; i < count; ++i)
            if (IsNonZero(values[i]))
                return;
        storage.SetSize(storage.GetSize() - 1, false);
    }
}

// Returns one more than the index of the last point with a non-zero value among the count values
// from first, or 0 if there is none. Zero points in between are included: hits in points 0 and 2
// give 3.
int CountUsedPoints(const IConstVariationPoints& points, int first, int count)
{
    int used = 0;
    for (int p = 0; p < points.GetCount(); ++p)
    {
        const Containers::IConstValueVector<double>& point = points.GetItem(p);
        const int values = point.GetCount();
        if (values <= 0 || count <= 0)
            continue;
        // A first past the end is moved to the last value: for 4 values, first 10 and count 2,
        // only value 3 is looked at. A negative first starts at 0 but does not lengthen the range:
        // first -2 and count 3 look at value 0 alone.
        int begin = first < values - 1 ? first : values - 1;
        if (begin < 0)
            begin = 0;
        // Computed in 64 bits so that no first + count overflows.
        const long long wantedEnd = static_cast<long long>(first) + count;
        const int end = wantedEnd < values ? static_cast<int>(wantedEnd) : values;
        for (int i = begin; i < end; ++i)
        {
            if (IsNonZero(point.GetValue(i)))
            {
                used = p + 1;
                break;
            }
        }
    }
    return used;
}

// Rescales the steps for twice as many samples, so one point is simply halved. Lists that are
// empty or have more than two points are left unchanged.
void HalveSteps(CVariationPoints& points)
{
    Core::TDynamicVector<CDynamicParamsValues, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>& storage =
        points.GetStorage();
    if (storage.GetSize() == 1)
    {
        CDynamicParamsValues& point = storage[0];
        for (int i = 0; i < point.GetCount(); ++i)
            point.SetValue(i, point.GetValue(i) * 0.5);
    }
    else if (storage.GetSize() == 2)
    {
        // The second point must be scaled first, because the first uses its new value. With 1 and
        // 0.4, the second becomes 0.1 and the first (1 + 0.1) * 0.5 = 0.55. Two half steps, the
        // later one smaller by 0.1, then give 0.55 + 0.45 = 1, the old first step.
        CDynamicParamsValues& p = storage[0];
        CDynamicParamsValues& q = storage[1];
        for (int i = 0; i < q.GetCount(); ++i)
            q.SetValue(i, q.GetValue(i) * 0.25);
        for (int i = 0; i < p.GetCount(); ++i)
            p.SetValue(i, (p.GetValue(i) + (i < q.GetCount() ? q.GetValue(i) : 0.0)) * 0.5);
    }
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
