#pragma once

// The saved values of a skin model's persistent objects: parameters,
// curves, surfaces, strings, custom properties, the item counts of
// collections and, recursively, the members of object groups. Captured from
// a dictionary, applied to one, written as
//
//   version="4", then the lists "params" (items p0, p1 ... counted by
//   pCount), "curves" (c), "surfaces" (s), "strings" (s),
//   "collectionCounts" (c), "properties" (p) and "groups" (g),
//
// each item a "name" and a "value" (a double, a text, an int32 count, a
// typed object or a nested state). After Capture and after DeSerialize every
// list is sorted by name (stable: equal names keep their order).
//
// Apply uses only the objects' value setters, never an edit gesture.

#include "SkinEngine/reader/ObjectsDictionary.h"
#include "datamodel/objects/DynamicPropertyValue.h"
#include "math/Function.h"
#include "serialization/Serializers.h"

#include <list>

namespace Tavrel {
namespace AppEngine {

class CModelState : public virtual Serialization::ISerializable
{
public:
    typedef Serialization::TSerializableNamedValue<double> CParamItem;
    typedef Serialization::TSerializableNamedTypedPointer<Math::IFunction> CCurveItem;
    typedef Serialization::TSerializableNamedTypedPointer<Math::IBinaryFunction> CSurfaceItem;
    typedef Serialization::TSerializableNamedValue<char*> CStringItem;
    typedef Serialization::TSerializableNamedTypedPointer<DataModel::Objects::IDynamicPropertyValue> CPropertyItem;
    typedef Serialization::TSerializableNamedValue<int> CCountItem;
    typedef Serialization::TSerializableNamedValue<CModelState> CGroupItem;

    CModelState();
    // Clones the curves, surfaces and property values.
    CModelState(const CModelState& other);
    CModelState(CModelState&& other) noexcept;
    CModelState& operator=(const CModelState& other);
    CModelState& operator=(CModelState&& other) noexcept;
    ~CModelState() override;

    // Empties every list (the state owns the objects of its items).
    void Clear();
    // Replaces the content by the current values of the dictionary's objects.
    void Capture(const IConstSkinDynamicObjectsDictionary& dictionary);
    // Writes the stored values into the dictionary's objects. With
    // `keepOthers` false, objects the state does not name go back to their
    // defaults. Unknown ids and objects of another kind are skipped (and
    // reported on the dictionary's log).
    void Apply(const IConstSkinDynamicObjectsDictionary& dictionary, bool keepOthers) const;

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // On an incremental stream a list that is present but cannot be read
    // (its count is beyond the items stored) fails the read and leaves the
    // whole state as it was.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    std::list<CParamItem>& GetParams() { return m_params; }
    std::list<CCurveItem>& GetCurves() { return m_curves; }
    std::list<CSurfaceItem>& GetSurfaces() { return m_surfaces; }
    std::list<CStringItem>& GetStrings() { return m_strings; }
    std::list<CPropertyItem>& GetProperties() { return m_properties; }
    std::list<CCountItem>& GetCollectionCounts() { return m_collectionCounts; }
    std::list<CGroupItem>& GetGroups() { return m_groups; }
    const std::list<CParamItem>& GetParams() const { return m_params; }
    const std::list<CCurveItem>& GetCurves() const { return m_curves; }
    const std::list<CSurfaceItem>& GetSurfaces() const { return m_surfaces; }
    const std::list<CStringItem>& GetStrings() const { return m_strings; }
    const std::list<CPropertyItem>& GetProperties() const { return m_properties; }
    const std::list<CCountItem>& GetCollectionCounts() const { return m_collectionCounts; }
    const std::list<CGroupItem>& GetGroups() const { return m_groups; }

private:
    void CopyFrom(const CModelState& other);
    void Sort();
    // Reads every list the version carries into this state; true when all
    // were read.
    bool ReadLists(const Serialization::IReadDataStream& stream);
    void ApplyCollectionCounts(const IConstSkinDynamicObjectsDictionary& dictionary) const;
    void ResetOthers(const IConstSkinDynamicObjectsDictionary& dictionary) const;

    std::list<CParamItem> m_params;
    std::list<CCurveItem> m_curves;
    std::list<CSurfaceItem> m_surfaces;
    std::list<CStringItem> m_strings;
    std::list<CPropertyItem> m_properties;
    std::list<CCountItem> m_collectionCounts;
    std::list<CGroupItem> m_groups;
};

} // namespace AppEngine
} // namespace Tavrel
