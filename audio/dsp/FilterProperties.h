#pragma once

// The values of a filter's inputs, one set with a dirty flag per value:
// parameters (doubles), strings, curves, surfaces and custom properties
// (kinds 0 to 4, see EValueKind). Value i of a kind belongs to the filter's
// i-th input description of that kind.
//
// Everything but the parameters is a shared, reference-counted item: a set
// holds exactly one reference per slot, and passing a value from one set to
// another takes a reference (retain first, then give back the old one), never
// a copy of the text or the function. This is how a value built on another
// thread reaches the audio thread without being copied or freed under it.
//
// A set is not locked; one thread writes it at a time. Items made by Init
// count without atomics; items that cross threads are MTRefCountItem, whose
// last reference their creator keeps.

#include "audio/dsp/Filter.h"
#include "audio/dsp/ParamValueVectors.h"
#include "datamodel/objects/DynamicPropertyValue.h"
#include "foundation/containers/Collections.h"
#include "foundation/containers/Containers.h"
#include "foundation/containers/VectorWindows.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Dirty.h"
#include "foundation/core/DynamicVector.h"
#include "foundation/core/RefCountItem.h"
#include "math/Function.h"

#include <typeinfo>

namespace Tavrel {
namespace Audio {
namespace DSP {

typedef Core::IRefCountItem<const char*> IStringItem;
typedef Core::IRefCountItem<const Math::IFunction&> ICurveItem;
typedef Core::IRefCountItem<const Math::IBinaryFunction&> ISurfaceItem;
typedef Core::IRefCountItem<const DataModel::Objects::IDynamicPropertyValue&> ICustomPropertyItem;

typedef Core::RefCountItem<const char*, Core::CCharString> CStringItem;
typedef Core::RefCountItem<const Math::IFunction&, Core::OwnedPtr<Math::IFunction>> CCurveItem;
typedef Core::RefCountItem<const Math::IBinaryFunction&, Core::OwnedPtr<Math::IBinaryFunction>> CSurfaceItem;
typedef Core::RefCountItem<const DataModel::Objects::IDynamicPropertyValue&,
                           Core::OwnedPtr<DataModel::Objects::IDynamicPropertyValue>>
    CCustomPropertyItem;

typedef Core::MTRefCountItem<const char*, Core::CCharString> CMTStringItem;
typedef Core::MTRefCountItem<const Math::IFunction&, Core::OwnedPtr<Math::IFunction>> CMTCurveItem;
typedef Core::MTRefCountItem<const Math::IBinaryFunction&, Core::OwnedPtr<Math::IBinaryFunction>> CMTSurfaceItem;
typedef Core::MTRefCountItem<const DataModel::Objects::IDynamicPropertyValue&,
                             Core::OwnedPtr<DataModel::Objects::IDynamicPropertyValue>>
    CMTCustomPropertyItem;

// A list of item slots, readable and writable as a value vector of item
// pointers. SetValue takes a reference to the item (null empties the slot).
template <class T>
class TRefCountItemVector
    : public Containers::ValueVector<Core::IRefCountItem<T>*, Core::RefCountItemPtr<T>>,
      public virtual Containers::IConstValueVector<Core::IRefCountItem<T>*>
{
    typedef Containers::ValueVector<Core::IRefCountItem<T>*, Core::RefCountItemPtr<T>> Base;

public:
    explicit TRefCountItemVector(int count = 0) : Base(count) {}

    Core::IRefCountItem<T>* GetValue(int index) const override { return Base::GetValue(index); }

    // Resizes to `count` slots. Slots that fall off the end give back their
    // reference at once (the storage may keep them constructed), so a
    // shrunken list never keeps items alive; new slots are empty.
    void SetCount(int count) override
    {
        if (count < 0)
            count = 0;
        for (int i = count; i < this->GetStorage().GetSize(); ++i)
            this->GetStorage()[i].Reset(nullptr);
        this->GetStorage().SetSize(count, false);
    }

    // Gives back every reference; the count stays.
    void ReleaseAll()
    {
        for (int i = 0; i < this->GetStorage().GetSize(); ++i)
            this->GetStorage()[i].Reset(nullptr);
    }
};

typedef TRefCountItemVector<const char*> CStringItems;
typedef TRefCountItemVector<const Math::IFunction&> CCurveItems;
typedef TRefCountItemVector<const Math::IBinaryFunction&> CSurfaceItems;
typedef TRefCountItemVector<const DataModel::Objects::IDynamicPropertyValue&> CCustomPropertyItems;

typedef Containers::IConstValueVector<IStringItem*> IConstStringItems;
typedef Containers::IConstValueVector<ICurveItem*> IConstCurveItems;
typedef Containers::IConstValueVector<ISurfaceItem*> IConstSurfaceItems;
typedef Containers::IConstValueVector<ICustomPropertyItem*> IConstCustomPropertyItems;
typedef Containers::IValueVector<IStringItem*> IStringItems;
typedef Containers::IValueVector<ICurveItem*> ICurveItems;
typedef Containers::IValueVector<ISurfaceItem*> ISurfaceItems;
typedef Containers::IValueVector<ICustomPropertyItem*> ICustomPropertyItems;

typedef Containers::IConstVector<Core::IDirty> IConstDirtyFlags;
typedef Containers::IVector<Core::IDirty> IDirtyFlags;
typedef CoreUtilities::TDynamicCollection<
    Core::CDirty, Core::IDirty, Containers::IVector<Core::IDirty>,
    Core::TDynamicVector<Core::CDirty, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>>
    CDirtyFlags;

class IConstFilterProperties
{
public:
    virtual const Containers::IConstValueVector<double>& GetParamValues() const = 0;
    virtual const IConstStringItems& GetStrings() const = 0;
    virtual const IConstCurveItems& GetCurves() const = 0;
    virtual const IConstSurfaceItems& GetSurfaces() const = 0;
    virtual const IConstCustomPropertyItems& GetCustomProperties() const = 0;
    // The flags of one kind (0 to 4); an empty list for any other kind.
    virtual const IConstDirtyFlags& GetDirtyFlags(int kind) const = 0;
    virtual ~IConstFilterProperties() {}
};

// Writers store a value and set its flag; nothing sets a flag implicitly.
class IFilterProperties : public virtual IConstFilterProperties
{
public:
    using IConstFilterProperties::GetCurves;
    using IConstFilterProperties::GetCustomProperties;
    using IConstFilterProperties::GetDirtyFlags;
    using IConstFilterProperties::GetParamValues;
    using IConstFilterProperties::GetStrings;
    using IConstFilterProperties::GetSurfaces;

    virtual Containers::IValueVector<double>& GetParamValues() = 0;
    virtual IStringItems& GetStrings() = 0;
    virtual ICurveItems& GetCurves() = 0;
    virtual ISurfaceItems& GetSurfaces() = 0;
    virtual ICustomPropertyItems& GetCustomProperties() = 0;
    virtual IDirtyFlags& GetDirtyFlags(int kind) = 0;
    ~IFilterProperties() override {}
};

class CFilterProperties : public virtual IFilterProperties
{
public:
    // Every list and every flag collection empty.
    CFilterProperties();
    // Shares the other's items (one reference per slot) and copies its
    // values and flags.
    CFilterProperties(const CFilterProperties& other);
    CFilterProperties& operator=(const CFilterProperties& other);
    ~CFilterProperties() override;

    const Containers::IConstValueVector<double>& GetParamValues() const override { return m_params; }
    const IConstStringItems& GetStrings() const override { return m_strings; }
    const IConstCurveItems& GetCurves() const override { return m_curves; }
    const IConstSurfaceItems& GetSurfaces() const override { return m_surfaces; }
    const IConstCustomPropertyItems& GetCustomProperties() const override { return m_customProperties; }
    // Final and inline: a host that sets the flags of every changed value in
    // every block reaches them without a virtual call.
    const IConstDirtyFlags& GetDirtyFlags(int kind) const final
    {
        return kind >= 0 && kind < kValueKindsCount ? m_dirty[kind] : NoFlags();
    }

    Containers::IValueVector<double>& GetParamValues() override { return m_params; }
    IStringItems& GetStrings() override { return m_strings; }
    ICurveItems& GetCurves() override { return m_curves; }
    ISurfaceItems& GetSurfaces() override { return m_surfaces; }
    ICustomPropertyItems& GetCustomProperties() override { return m_customProperties; }
    IDirtyFlags& GetDirtyFlags(int kind) final
    {
        return kind >= 0 && kind < kValueKindsCount ? m_dirty[kind] : NoFlags();
    }

    // The concrete lists, for the owner's fast paths.
    CDynamicParamsValues& GetParams() { return m_params; }
    const CDynamicParamsValues& GetParams() const { return m_params; }
    CStringItems& GetStringItems() { return m_strings; }
    CCurveItems& GetCurveItems() { return m_curves; }
    CSurfaceItems& GetSurfaceItems() { return m_surfaces; }
    CCustomPropertyItems& GetCustomPropertyItems() { return m_customProperties; }
    const CCustomPropertyItems& GetCustomPropertyItems() const { return m_customProperties; }
    // The flag collection of a kind 0 to 4 (the caller checks the kind).
    // Sizing its storage directly never gives capacity back.
    CDirtyFlags& GetFlags(int kind) { return m_dirty[kind]; }
    const CDirtyFlags& GetFlags(int kind) const { return m_dirty[kind]; }
    // The count of values of a kind (0 for a kind outside 0 to 4).
    int GetValuesCount(int kind) const;
    // True when the set holds no strings, curves, surfaces or custom
    // properties and no flag of those kinds: most filters take parameters
    // only, and the per-block hand-over skips the other kinds for them.
    bool HoldsParamsOnly() const
    {
        static_assert(kValueKindsCount == 5, "one size per kind below");
        return (m_strings.GetStorage().GetSize() | m_curves.GetStorage().GetSize() |
                m_surfaces.GetStorage().GetSize() | m_customProperties.GetStorage().GetSize() |
                m_dirty[kStringValues].GetStorage().GetSize() | m_dirty[kCurveValues].GetStorage().GetSize() |
                m_dirty[kSurfaceValues].GetStorage().GetSize() |
                m_dirty[kCustomPropertyValues].GetStorage().GetSize()) == 0;
    }

    // Sizes every kind to the filter's description count and fills it with
    // the descriptions' defaults; every flag is set.
    void Init(const IFilter& filter);
    // Sizes every kind to the filter's description count without writing:
    // values and items that keep their index stay, new parameter values are
    // not written, new slots are empty, new flags clear.
    void Resize(const IFilter& filter);
    // Shows the same values and flags as source; items are shared.
    void Assign(const IConstFilterProperties& source);
    // The same values and flags, each item a new one of this set's own (the
    // text copied, the function or value cloned): nothing is shared with the
    // source, whose counts are not touched. For a copy that lives on another
    // thread than its source.
    void AssignCopies(const IConstFilterProperties& source);
    // Gives back every item reference, leaving the slots empty; the counts
    // and the parameter values stay.
    void ReleaseValues();
    void ClearAllDirty();

private:
    // What a flag request for a kind outside 0 to 4 sees: no flags.
    static CDirtyFlags& NoFlags();
    CDirtyFlags& Flags(int kind) { return m_dirty[kind]; }
    void CopyFlags(const IConstFilterProperties& source);
    void ResizeFlags(int kind, int count, bool clearNew);
    void SetAllDirty(int kind);

    CDynamicParamsValues m_params;
    CStringItems m_strings;
    CCurveItems m_curves;
    CSurfaceItems m_surfaces;
    CCustomPropertyItems m_customProperties;
    CDirtyFlags m_dirty[kValueKindsCount];
};

// The set itself when `properties` is a plain CFilterProperties (not an
// adapter, not a subclass), null otherwise: the per-block hand-over reads
// such a set's storage directly instead of through the interface.
inline const CFilterProperties* AsPlainProperties(const IConstFilterProperties& properties)
{
    if (typeid(properties) != typeid(CFilterProperties))
        return nullptr;
    return static_cast<const CFilterProperties*>(dynamic_cast<const void*>(&properties));
}

// The flag of a plain flag collection, read without a virtual call (the
// elements are exactly CDirty objects).
inline bool PlainFlagIsSet(const Core::CDirty& flag)
{
    return flag.Core::CDirty::IsDirty();
}

inline void SetPlainFlag(Core::CDirty& flag, bool dirty)
{
    if (dirty)
        flag.Core::CDirty::SetDirty();
    else
        flag.Core::CDirty::ClearDirty();
}

// The collection itself when `flags` is a plain CDirtyFlags (not a window,
// not a subclass), null otherwise: its flags can then be read and cleared
// in place.
inline CDirtyFlags* AsPlainFlags(IDirtyFlags& flags)
{
    if (typeid(flags) != typeid(CDirtyFlags))
        return nullptr;
    return static_cast<CDirtyFlags*>(dynamic_cast<void*>(&flags));
}

// True when at least one of `count` plain flags is dirty.
inline bool AnyPlainFlagSet(const Core::CDirty* flags, int count)
{
    for (int i = 0; i < count; ++i)
        if (PlainFlagIsSet(flags[i]))
            return true;
    return false;
}

// True when at least one flag of the kind is dirty.
bool HasChanges(const IConstFilterProperties& properties, int kind);
// The same over the kinds 0 to 4.
bool HasChanges(const IConstFilterProperties& properties);

// A read-only window onto part of another properties object: for each kind
// the values and the flags [offset, offset + count). It owns nothing; the
// viewed properties must outlive it.
class CFilterPropertiesAdapter : public virtual IConstFilterProperties
{
public:
    // Shows nothing until attached.
    CFilterPropertiesAdapter();
    // Every window shows the whole of the source's list of its kind.
    explicit CFilterPropertiesAdapter(const IConstFilterProperties& source);
    CFilterPropertiesAdapter(const CFilterPropertiesAdapter&) = default;
    CFilterPropertiesAdapter& operator=(const CFilterPropertiesAdapter&) = default;
    ~CFilterPropertiesAdapter() override;

    const Containers::IConstValueVector<double>& GetParamValues() const override { return m_params; }
    const IConstStringItems& GetStrings() const override { return m_strings; }
    const IConstCurveItems& GetCurves() const override { return m_curves; }
    const IConstSurfaceItems& GetSurfaces() const override { return m_surfaces; }
    const IConstCustomPropertyItems& GetCustomProperties() const override { return m_customProperties; }
    const IConstDirtyFlags& GetDirtyFlags(int kind) const override;

    // Points every window at another source, each showing its whole list.
    void Attach(const IConstFilterProperties& source);
    // The window of the values and the flags of one kind; count -1 shows
    // everything from offset on. Nothing for a kind outside 0 to 4.
    void SetRange(int kind, int offset, int count);
    // For a source holding the values of several identical filters back to
    // back: the window of instance `index` for every kind.
    void SetInstanceRange(const IFilter& filter, int index);

private:
    Containers::TConstValueVectorAdapter<double> m_params;
    Containers::TConstValueVectorAdapter<IStringItem*> m_strings;
    Containers::TConstValueVectorAdapter<ICurveItem*> m_curves;
    Containers::TConstValueVectorAdapter<ISurfaceItem*> m_surfaces;
    Containers::TConstValueVectorAdapter<ICustomPropertyItem*> m_customProperties;
    Containers::TConstVectorWindow<Core::IDirty> m_dirty[kValueKindsCount];
};

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
