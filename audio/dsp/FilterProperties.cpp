#include "audio/dsp/FilterProperties.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

namespace {

// What a flag request for a kind outside 0 to 4 sees: no flags. Nothing can
// be written into it, so one shared instance serves every caller.
CDirtyFlags& GetNoFlags()
{
    static CDirtyFlags none;
    return none;
}

bool IsKind(int kind)
{
    return kind >= 0 && kind < kValueKindsCount;
}

// Makes the slot list as long as `count` and lets slot i take a reference to
// the source's item i; the new reference is taken before the old one is
// given back, so a list assigned from itself keeps every count.
template <class T>
void AssignItems(TRefCountItemVector<T>& target, const Containers::IConstValueVector<Core::IRefCountItem<T>*>& source)
{
    const int count = source.GetCount();
    target.SetCount(count);
    for (int i = 0; i < count; ++i)
        target.GetStorage()[i].Reset(source.GetValue(i));
}

// Fills slot i with a new item made from `source`: the slot takes its
// reference, then the creator's reference is given back, so the set holds the
// only one.
template <class TItem, class TSlots, class TSource>
void StoreNewItem(TSlots& slots, int index, TSource source)
{
    TItem* item = new TItem(source);
    slots.GetStorage()[index].Reset(item);
    item->Release();
}

// Makes the slot list as long as the source's and fills slot i with a new
// item made from the value of the source's item i (an empty slot stays
// empty). The source's items are only read.
template <class TItem, class T, class TMake>
void CopyItems(TRefCountItemVector<T>& target, const Containers::IConstValueVector<Core::IRefCountItem<T>*>& source,
               TMake make)
{
    const int count = source.GetCount();
    target.SetCount(count);
    for (int i = 0; i < count; ++i)
    {
        const Core::IRefCountItem<T>* item = source.GetValue(i);
        if (item == nullptr)
            target.GetStorage()[i].Reset(nullptr);
        else
            StoreNewItem<TItem>(target, i, make(item->GetValue()));
    }
}

} // namespace

// ---------------------------------------------------------------------------
// CFilterProperties

CFilterProperties::CFilterProperties() {}

CFilterProperties::CFilterProperties(const CFilterProperties& other)
    : IConstFilterProperties(), IFilterProperties()
{
    Assign(other);
}

CFilterProperties& CFilterProperties::operator=(const CFilterProperties& other)
{
    Assign(other);
    return *this;
}

CFilterProperties::~CFilterProperties()
{
    // Flags first, then the references, then the lists (the members'
    // destructors free the storage).
    for (int kind = 0; kind < kValueKindsCount; ++kind)
        m_dirty[kind].GetStorage().SetSize(0, true);
    ReleaseValues();
}

CDirtyFlags& CFilterProperties::NoFlags()
{
    return GetNoFlags();
}

int CFilterProperties::GetValuesCount(int kind) const
{
    switch (kind)
    {
    case kParamValues:
        return m_params.GetCount();
    case kStringValues:
        return m_strings.GetCount();
    case kCurveValues:
        return m_curves.GetCount();
    case kSurfaceValues:
        return m_surfaces.GetCount();
    case kCustomPropertyValues:
        return m_customProperties.GetCount();
    default:
        return 0;
    }
}

void CFilterProperties::ResizeFlags(int kind, int count, bool clearNew)
{
    Core::TDynamicVector<Core::CDirty, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>& flags =
        m_dirty[kind].GetStorage();
    const int oldCount = flags.GetSize();
    flags.SetSize(count, true);
    // Storage kept from an earlier, longer list may still hold old states.
    if (clearNew)
        for (int i = oldCount; i < flags.GetSize(); ++i)
            flags[i].ClearDirty();
}

void CFilterProperties::SetAllDirty(int kind)
{
    CDirtyFlags& flags = m_dirty[kind];
    for (int i = 0; i < flags.GetCount(); ++i)
        flags.GetItem(i).SetDirty();
}

void CFilterProperties::Init(const IFilter& filter)
{
    // Parameters: the descriptions' defaults.
    const IFilter::IConstParamInfos& params = filter.GetInputParamInfos();
    const int paramsCount = params.GetCount();
    m_params.SetCount(paramsCount);
    ResizeFlags(kParamValues, paramsCount, false);
    for (int i = 0; i < paramsCount; ++i)
        m_params.SetValue(i, params.GetItem(i).GetDefault());
    SetAllDirty(kParamValues);

    // Strings: a copy of each default text.
    const IFilter::IConstStringInfos& strings = filter.GetInputStringInfos();
    m_strings.SetCount(strings.GetCount());
    ResizeFlags(kStringValues, strings.GetCount(), false);
    for (int i = 0; i < strings.GetCount(); ++i)
        StoreNewItem<CStringItem>(m_strings, i, strings.GetItem(i).GetDefaultValue());
    SetAllDirty(kStringValues);

    // Curves, surfaces and custom properties: a clone of each default.
    const IFilter::IConstCurveInfos& curves = filter.GetInputCurveInfos();
    m_curves.SetCount(curves.GetCount());
    ResizeFlags(kCurveValues, curves.GetCount(), false);
    for (int i = 0; i < curves.GetCount(); ++i)
        StoreNewItem<CCurveItem>(m_curves, i, curves.GetItem(i).GetDefaultFunction().Clone());
    SetAllDirty(kCurveValues);

    const IFilter::IConstSurfaceInfos& surfaces = filter.GetInputSurfaceInfos();
    m_surfaces.SetCount(surfaces.GetCount());
    ResizeFlags(kSurfaceValues, surfaces.GetCount(), false);
    for (int i = 0; i < surfaces.GetCount(); ++i)
        StoreNewItem<CSurfaceItem>(m_surfaces, i, surfaces.GetItem(i).GetDefaultFunction().Clone());
    SetAllDirty(kSurfaceValues);

    // The description's post-create callback is not applied here.
    const IFilter::IConstCustomPropertyInfos& customProperties = filter.GetInputCustomPropertyInfos();
    m_customProperties.SetCount(customProperties.GetCount());
    ResizeFlags(kCustomPropertyValues, customProperties.GetCount(), false);
    for (int i = 0; i < customProperties.GetCount(); ++i)
        StoreNewItem<CCustomPropertyItem>(m_customProperties, i, customProperties.GetItem(i).GetDefaultValue().Clone());
    SetAllDirty(kCustomPropertyValues);
}

void CFilterProperties::Resize(const IFilter& filter)
{
    const int paramsCount = filter.GetInputParamInfos().GetCount();
    m_params.SetCount(paramsCount);
    ResizeFlags(kParamValues, paramsCount, true);

    m_strings.SetCount(filter.GetInputStringInfos().GetCount());
    ResizeFlags(kStringValues, m_strings.GetCount(), true);
    m_curves.SetCount(filter.GetInputCurveInfos().GetCount());
    ResizeFlags(kCurveValues, m_curves.GetCount(), true);
    m_surfaces.SetCount(filter.GetInputSurfaceInfos().GetCount());
    ResizeFlags(kSurfaceValues, m_surfaces.GetCount(), true);
    m_customProperties.SetCount(filter.GetInputCustomPropertyInfos().GetCount());
    ResizeFlags(kCustomPropertyValues, m_customProperties.GetCount(), true);
}

void CFilterProperties::Assign(const IConstFilterProperties& source)
{
    if (&source == static_cast<const IConstFilterProperties*>(this))
        return;

    m_params.Assign(source.GetParamValues());
    AssignItems(m_strings, source.GetStrings());
    AssignItems(m_curves, source.GetCurves());
    AssignItems(m_surfaces, source.GetSurfaces());
    AssignItems(m_customProperties, source.GetCustomProperties());
    CopyFlags(source);
}

void CFilterProperties::CopyFlags(const IConstFilterProperties& source)
{
    for (int kind = 0; kind < kValueKindsCount; ++kind)
    {
        const IConstDirtyFlags& sourceFlags = source.GetDirtyFlags(kind);
        const int count = sourceFlags.GetCount();
        ResizeFlags(kind, count, false);
        CDirtyFlags& flags = m_dirty[kind];
        for (int i = 0; i < count; ++i)
        {
            if (sourceFlags.GetItem(i).IsDirty())
                flags.GetItem(i).SetDirty();
            else
                flags.GetItem(i).ClearDirty();
        }
    }
}

void CFilterProperties::AssignCopies(const IConstFilterProperties& source)
{
    if (&source == static_cast<const IConstFilterProperties*>(this))
        return;
    CopyItems<CStringItem>(m_strings, source.GetStrings(), [](const char* text) { return text; });
    CopyItems<CCurveItem>(m_curves, source.GetCurves(),
                          [](const Math::IFunction& function) { return function.Clone(); });
    CopyItems<CSurfaceItem>(m_surfaces, source.GetSurfaces(),
                            [](const Math::IBinaryFunction& function) { return function.Clone(); });
    CopyItems<CCustomPropertyItem>(
        m_customProperties, source.GetCustomProperties(),
        [](const DataModel::Objects::IDynamicPropertyValue& value) { return value.Clone(); });
    m_params.Assign(source.GetParamValues());
    CopyFlags(source);
}

void CFilterProperties::ReleaseValues()
{
    m_strings.ReleaseAll();
    m_curves.ReleaseAll();
    m_surfaces.ReleaseAll();
    m_customProperties.ReleaseAll();
}

void CFilterProperties::ClearAllDirty()
{
    // The flags are plain CDirty objects: cleared in place, without a
    // virtual call each (hosts clear every set after every block).
    for (int kind = 0; kind < kValueKindsCount; ++kind)
    {
        Core::CDirty* flags = m_dirty[kind].GetStorage().GetData();
        const int count = m_dirty[kind].GetStorage().GetSize();
        for (int i = 0; i < count; ++i)
            SetPlainFlag(flags[i], false);
    }
}

// ---------------------------------------------------------------------------
// Functions over any properties

bool HasChanges(const IConstFilterProperties& properties, int kind)
{
    // Every member asks this of its values twice a block: a plain set's
    // flags are scanned in place.
    if (const CFilterProperties* plain = AsPlainProperties(properties))
    {
        if (!IsKind(kind))
            return false;
        const CDirtyFlags& own = plain->GetFlags(kind);
        return AnyPlainFlagSet(own.GetStorage().GetData(), own.GetStorage().GetSize());
    }
    const IConstDirtyFlags& flags = properties.GetDirtyFlags(kind);
    for (int i = 0; i < flags.GetCount(); ++i)
        if (flags.GetItem(i).IsDirty())
            return true;
    return false;
}

bool HasChanges(const IConstFilterProperties& properties)
{
    for (int kind = 0; kind < kValueKindsCount; ++kind)
        if (HasChanges(properties, kind))
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// CFilterPropertiesAdapter

CFilterPropertiesAdapter::CFilterPropertiesAdapter() {}

CFilterPropertiesAdapter::CFilterPropertiesAdapter(const IConstFilterProperties& source)
{
    Attach(source);
}

CFilterPropertiesAdapter::~CFilterPropertiesAdapter() {}

const IConstDirtyFlags& CFilterPropertiesAdapter::GetDirtyFlags(int kind) const
{
    if (!IsKind(kind))
        return GetNoFlags();
    return m_dirty[kind];
}

void CFilterPropertiesAdapter::Attach(const IConstFilterProperties& source)
{
    m_params.Attach(&source.GetParamValues());
    m_strings.Attach(&source.GetStrings());
    m_curves.Attach(&source.GetCurves());
    m_surfaces.Attach(&source.GetSurfaces());
    m_customProperties.Attach(&source.GetCustomProperties());
    for (int kind = 0; kind < kValueKindsCount; ++kind)
        m_dirty[kind].Attach(&source.GetDirtyFlags(kind));
}

void CFilterPropertiesAdapter::SetRange(int kind, int offset, int count)
{
    switch (kind)
    {
    case kParamValues:
        m_params.SetRange(offset, count);
        break;
    case kStringValues:
        m_strings.SetRange(offset, count);
        break;
    case kCurveValues:
        m_curves.SetRange(offset, count);
        break;
    case kSurfaceValues:
        m_surfaces.SetRange(offset, count);
        break;
    case kCustomPropertyValues:
        m_customProperties.SetRange(offset, count);
        break;
    default:
        return;
    }
    m_dirty[kind].SetRange(offset, count);
}

void CFilterPropertiesAdapter::SetInstanceRange(const IFilter& filter, int index)
{
    for (int kind = 0; kind < kValueKindsCount; ++kind)
    {
        const int count = GetInputInfosCount(filter, kind);
        SetRange(kind, index * count, count);
    }
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
