#pragma once

// How the inputs of a filter move during one block: the values at the start,
// the values at the end and, per value kind, a short list of variation
// points from which a filter ramps sample by sample.
//
// Point 0 of the parameters holds each parameter's change per sample,
// (end - start) / samplesCount, 0 for a parameter that did not change; point
// 0 of the other kinds holds 1 / samplesCount for a changed value (the step
// of a blend position from 0, the old value, to 1, the new one) and 0 for
// the others. Point p + 1, when present, is the per-sample change of point p.
// An empty list means nothing of that kind changes in the block.
//
// Every point of a kind always holds exactly as many values as the value
// sets hold of that kind, however many points a list has, so a reader that
// keeps its index below the kind's value count never reads past a point.
//
// One block, as the plug-in core drives it: write each changed value into
// the end set and set its flag; when something was written, ComputeVariations
// and pass the object with the block (otherwise pass null); process;
// CommitChanges. Storage is made by Init: the per-block work allocates
// nothing. Not locked: the object belongs to the audio thread after Init.

#include "audio/dsp/Filter.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/ParamValueVectors.h"
#include "foundation/containers/Collections.h"
#include "foundation/containers/Containers.h"
#include "foundation/core/DynamicVector.h"

#include <typeinfo>

namespace Tavrel {
namespace Audio {
namespace DSP {

typedef Containers::IConstVector<Containers::IConstValueVector<double>> IConstVariationPoints;

// A list of variation points, each owned; emptying it keeps the points and
// their buffers.
typedef CoreUtilities::TDynamicCollection<
    CDynamicParamsValues, Containers::IConstValueVector<double>, IConstVariationPoints,
    Core::TDynamicVector<CDynamicParamsValues, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>>
    CVariationPoints;

class IConstFilterPropertiesVariations
{
public:
    virtual const IConstFilterProperties& GetStartProperties() const = 0;
    // Its dirty flags show the values that change in this block.
    virtual const IConstFilterProperties& GetEndProperties() const = 0;
    // The points of a kind (0 to 4); an empty list for any other kind.
    virtual const IConstVariationPoints& GetVariationPoints(int kind) const = 0;
    virtual ~IConstFilterPropertiesVariations() {}
};

class CFilterPropertiesVariations : public virtual IConstFilterPropertiesVariations
{
public:
    // Both sets empty, the first set the start set, no points.
    CFilterPropertiesVariations();
    CFilterPropertiesVariations(const CFilterPropertiesVariations& other);
    CFilterPropertiesVariations& operator=(const CFilterPropertiesVariations& other);
    ~CFilterPropertiesVariations() override;

    const IConstFilterProperties& GetStartProperties() const override { return m_sets[m_start]; }
    const IConstFilterProperties& GetEndProperties() const override { return m_sets[1 - m_start]; }
    const IConstVariationPoints& GetVariationPoints(int kind) const override;

    // The writable sets: writers store changed values in the end set and
    // set their flags.
    CFilterProperties& GetStartProperties() { return m_sets[m_start]; }
    CFilterProperties& GetEndProperties() { return m_sets[1 - m_start]; }
    // The writable points of a kind (null for a kind outside 0 to 4).
    CVariationPoints* GetPoints(int kind);
    // The concrete sets and points for readers that know this type; the
    // caller keeps the kind within 0 to 4.
    const CFilterProperties& GetStartSet() const { return m_sets[m_start]; }
    const CFilterProperties& GetEndSet() const { return m_sets[1 - m_start]; }
    const CVariationPoints& GetKindPoints(int kind) const { return m_points[kind]; }
    CVariationPoints& GetKindPoints(int kind) { return m_points[kind]; }

    // Both sets Init from the filter, then the end set's flags are cleared
    // (the start set has every flag set, the end set none). Every list gets
    // pointsCount points of its kind's value count, made now and kept for
    // later blocks, and is emptied again.
    void Init(const IFilter& filter, int pointsCount);
    // The same with Resize for both sets and no change of the flags.
    void Resize(const IFilter& filter, int pointsCount);
    // Fills the point lists for a block of samplesCount samples.
    void ComputeVariations(int samplesCount);
    // Makes the end values the start values of the next block and clears
    // every flag and every point list.
    void CommitChanges();
    // Gives back every item reference of both sets.
    void ReleaseValues();
    // Start and end sets from the source's; every list takes the source's
    // point count and every point its values.
    void Assign(const IConstFilterPropertiesVariations& source);
    // Sets the number of points of every kind without writing their values;
    // each point holds its kind's value count.
    void SetPointsCount(int count);

private:
    int GetValuesCount(int kind) const { return m_sets[m_start].GetValuesCount(kind); }
    // Sizes the list of a kind to `count` points of the kind's value count.
    void SizePoints(int kind, int count);

    CFilterProperties m_sets[2];
    // Which of the two sets is the start set (0 or 1); the other is the end
    // set. An index rather than pointers keeps copies self-contained.
    int m_start;
    CVariationPoints m_points[kValueKindsCount];
};

// The object itself when `variations` is a plain CFilterPropertiesVariations
// (not a subclass), null otherwise.
inline const CFilterPropertiesVariations* AsPlainVariations(const IConstFilterPropertiesVariations& variations)
{
    if (typeid(variations) != typeid(CFilterPropertiesVariations))
        return nullptr;
    return static_cast<const CFilterPropertiesVariations*>(dynamic_cast<const void*>(&variations));
}

// Removes points from the end of the list while the last one holds only
// zeros (a NaN counts as zero).
void TrimZeroPoints(CVariationPoints& points);
// One more than the index of the last point holding a non-zero value among
// values [first, first + count) (first clamped to the last value index, the
// end to the value count); 0 when there is no point, no value or no such
// value.
int CountUsedPoints(const IConstVariationPoints& points, int first, int count);
// Adapts the points of one kind to a block processed at twice the rate: one
// point is halved; with two points p and q, q becomes q / 4 and p becomes
// (p + q / 4) / 2. Other counts are left as they are.
void HalveSteps(CVariationPoints& points);

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
