// The mapping half of CAggregateFilter: which member inputs and outputs the
// aggregate shows under its own lists, the hand-over of the aggregate's
// values and ramps to one member, and the collection of the members' outputs.

#include "audio/dsp/AggregateFilter.h"

#include "foundation/core/CharString.h"

#include <type_traits>
#include <typeinfo>

namespace Tavrel {
namespace Audio {
namespace DSP {

namespace {

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CCustomPropertyInfo;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::CSurfaceInfo;
using DataModel::Objects::IConstCurveInfo;
using DataModel::Objects::IConstCustomPropertyInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;
using DataModel::Objects::IConstSurfaceInfo;

void SetFlag(Core::IDirty& flag, bool dirty)
{
    if (dirty)
        flag.SetDirty();
    else
        flag.ClearDirty();
}

bool IsFlagSet(const IConstDirtyFlags& flags, int index)
{
    return index >= 0 && index < flags.GetCount() && flags.GetItem(index).IsDirty();
}

// Moves a member's dirty flag over to the aggregate's: set there, cleared at
// the member. `memberCount` is the member's flag count.
void TakeCountedFlag(IFilter::IDirtyFlags& memberFlags, int memberCount, int memberIndex, CDirtyFlags& flags,
                     int index)
{
    if (memberIndex < 0 || memberIndex >= memberCount)
        return;
    Core::IDirty& memberFlag = memberFlags.GetItem(memberIndex);
    if (!memberFlag.IsDirty())
        return;
    flags.GetItem(index).SetDirty();
    memberFlag.ClearDirty();
}

void TakeFlag(IFilter::IDirtyFlags& memberFlags, int memberIndex, CDirtyFlags& flags, int index)
{
    TakeCountedFlag(memberFlags, memberFlags.GetCount(), memberIndex, flags, index);
}

// Visits the runs of items whose position holds a member: visit(member,
// first, end) for the items [first, end). Outputs are mapped member by
// member, so a run asks its member for each list once.
template <class TRuns, class TMemberAt, class TVisit>
void ForEachMemberRun(const TRuns& runs, TMemberAt memberAt, TVisit visit)
{
    const int count = runs.GetSize();
    for (int r = 0; r < count; ++r)
    {
        const auto& run = runs[r];
        if (IFilter* member = memberAt(run.position))
            visit(*member, run.first, run.end);
    }
}

// The outputs of one item kind: each item whose member has its index takes
// store(i, member's list, index) and the member's flag. list(member) and
// flagsOf(member) give the member's list and flags of the kind.
template <class TItems, class TRuns, class TMemberAt, class TList, class TFlagsOf, class TStore>
void TakeMemberOutputs(const TItems& items, const TRuns& runs, TMemberAt memberAt, TList list,
                       TFlagsOf flagsOf, TStore store, CDirtyFlags& flags)
{
    ForEachMemberRun(runs, memberAt, [&](IFilter& member, int first, int end) {
        const auto& values = list(member);
        const int available = values.GetCount();
        IFilter::IDirtyFlags& memberFlags = flagsOf(member);
        // A member's own flag collection is read and cleared in place.
        CDirtyFlags* plain = AsPlainFlags(memberFlags);
        const int flagsCount = plain != nullptr ? plain->GetStorage().GetSize() : memberFlags.GetCount();
        for (int i = first; i < end; ++i)
        {
            const int index = items[i].index;
            if (index < 0 || index >= available)
                continue;
            store(i, values, index);
            if (plain == nullptr)
                TakeCountedFlag(memberFlags, flagsCount, index, flags, i);
            else if (index < flagsCount && PlainFlagIsSet(plain->GetStorage()[index]))
            {
                SetPlainFlag(flags.GetStorage()[i], true);
                SetPlainFlag(plain->GetStorage()[index], false);
            }
        }
    });
}

// Each item whose member has its index takes the member's output parameter.
template <class TItems, class TRuns, class TMemberAt, class TList>
void TakeMemberParams(const TItems& items, const TRuns& runs, TMemberAt memberAt, TList list,
                      CDynamicParamsValues& target)
{
    ForEachMemberRun(runs, memberAt, [&](IFilter& member, int first, int end) {
        const Containers::IConstValueVector<double>& values = list(member);
        // The framework's own value vectors are read in place.
        const double* data = nullptr;
        if (typeid(values) == typeid(CParamsValues))
            data = static_cast<const CParamsValues*>(dynamic_cast<const void*>(&values))->GetData();
        else if (typeid(values) == typeid(CDynamicParamsValues))
            data = static_cast<const CDynamicParamsValues*>(dynamic_cast<const void*>(&values))->GetData();
        const int available = values.GetCount();
        for (int i = first; i < end; ++i)
        {
            const int index = items[i].index;
            if (index >= 0 && index < available)
                target.SetValue(i, data != nullptr ? data[index] : values.GetValue(index));
        }
    });
}

// True when a kind has nothing to hand over and nothing to trim: no default
// items, no member items, no flags. Sizing all three to 0 would change
// nothing, so the hand-over of that kind is skipped (most members have no
// strings, curves, surfaces or custom properties, and the hand-over runs for
// every member in every block).
template <class TItems>
bool NothingToHandOver(const TItems& defaults, const TItems& target, CFilterProperties& memberValues, int kind)
{
    return (defaults.GetStorage().GetSize() | target.GetStorage().GetSize() |
            memberValues.GetFlags(kind).GetStorage().GetSize()) == 0;
}

// Slot i of `target` takes a reference to default value i; flagged changed on
// a first hand-over only.
template <class T>
void HandOverDefaults(TRefCountItemVector<T>& target, TRefCountItemVector<T>& defaults, CDirtyFlags& flags,
                      bool firstUpdate)
{
    const int count = defaults.GetCount();
    target.SetCount(count);
    for (int i = 0; i < count; ++i)
    {
        target.GetStorage()[i].Reset(defaults.GetStorage()[i].Get());
        SetFlag(flags.GetItem(i), firstUpdate);
    }
}

// A copy of a description in an own list; answers its index there.
int AppendOwn(DataModel::Objects::CParamInfoCollection& own, const IConstParamInfo& info)
{
    const int index = own.GetCount();
    own.GetStorage().SetSize(index + 1, false);
    own.GetStorage()[index] = info;
    return index;
}

int AppendOwn(DataModel::Objects::CStringInfoCollection& own, const IConstStringInfo& info)
{
    const int index = own.GetCount();
    own.GetStorage().SetSize(index + 1, false);
    own.GetStorage()[index].CopyFrom(info);
    return index;
}

int AppendOwn(DataModel::Objects::CCurveInfoCollection& own, const IConstCurveInfo& info)
{
    const int index = own.GetCount();
    own.GetStorage().SetSize(index + 1, false);
    own.GetStorage()[index].CopyFrom(info);
    return index;
}

int AppendOwn(DataModel::Objects::CSurfaceInfoCollection& own, const IConstSurfaceInfo& info)
{
    const int index = own.GetCount();
    own.GetStorage().SetSize(index + 1, false);
    CSurfaceInfo& copy = own.GetStorage()[index];
    copy.CopyFrom(info);
    // A surface copy keeps its own default function: take the other's.
    copy.SetDefaultFunction(info.GetDefaultFunction());
    return index;
}

int AppendOwn(DataModel::Objects::CCustomPropertyInfoCollection& own, const IConstCustomPropertyInfo& info)
{
    const int index = own.GetCount();
    own.GetStorage().SetSize(index + 1, false);
    own.GetStorage()[index].CopyFrom(info);
    return index;
}

Core::CCharString ComposeName(const char* prefix, const char* name, const char* suffix)
{
    Core::CCharString composed(prefix);
    composed.Append(name);
    composed.Append(suffix);
    return composed;
}

// A copy of `info` named prefix + name + suffix.
CParamInfo* MakeNamedCopy(const IConstParamInfo& info, const char* name)
{
    CParamInfo* copy = new CParamInfo(info);
    copy->SetName(name);
    return copy;
}

CStringInfo* MakeNamedCopy(const IConstStringInfo& info, const char* name)
{
    CStringInfo* copy = new CStringInfo();
    copy->CopyFrom(info);
    copy->SetName(name);
    return copy;
}

CCurveInfo* MakeNamedCopy(const IConstCurveInfo& info, const char* name)
{
    CCurveInfo* copy = new CCurveInfo(info);
    copy->SetName(name);
    return copy;
}

CSurfaceInfo* MakeNamedCopy(const IConstSurfaceInfo& info, const char* name)
{
    CSurfaceInfo* copy = new CSurfaceInfo(info);
    copy->SetName(name);
    return copy;
}

CCustomPropertyInfo* MakeNamedCopy(const IConstCustomPropertyInfo& info, const char* name)
{
    CCustomPropertyInfo* copy = new CCustomPropertyInfo(info);
    copy->SetName(name);
    return copy;
}

// Maps entry `memberIndex` of a member's list with prefix + name + suffix
// through `map` (the member's description itself when both are null).
template <class Info, class MapFunction>
int MapWithName(const Containers::IConstVector<Info>& list, int memberIndex, const char* prefix, const char* suffix,
                MapFunction map)
{
    if (memberIndex < 0 || memberIndex >= list.GetCount())
        return -1;
    if (prefix == nullptr && suffix == nullptr)
        return map(memberIndex, nullptr);
    const Info& info = list.GetItem(memberIndex);
    const Core::CCharString name = ComposeName(prefix, info.GetName(), suffix);
    auto* copy = MakeNamedCopy(info, name.GetString());
    const int result = map(memberIndex, copy);
    delete copy;
    return result;
}

// Every entry of a member's list in order; the last new index, or -1 for an
// empty list.
template <class Info, class MapFunction>
int MapAllWithNames(const Containers::IConstVector<Info>& list, const char* prefix, const char* suffix,
                    MapFunction map)
{
    int last = -1;
    const int count = list.GetCount();
    for (int i = 0; i < count; ++i)
        last = MapWithName(list, i, prefix, suffix, map);
    return last;
}

// Appends the mapper entry of one output: the member's description itself
// or a copy of the replacement in the own list. Answers the new index.
template <class Info, class Own>
int AppendOutputEntry(TConstVectorMapper<Info>& mapper, Own& own, const Containers::IConstVector<Info>& memberList,
                      int memberIndex, const Info* replacement)
{
    if (replacement != nullptr)
        return mapper.Append(&own, AppendOwn(own, *replacement));
    return mapper.Append(&memberList, memberIndex);
}

// Appends an output item and keeps the member runs: the item extends the
// last run when it follows that run's items at the same position.
template <class Items, class Runs>
void AppendItem(Items& items, Runs& runs, int position, int index)
{
    const int count = items.GetSize();
    items.SetSize(count + 1, false);
    items[count].position = position;
    items[count].index = index;
    if (position < 0)
        return;
    const int last = runs.GetSize() - 1;
    if (last >= 0 && runs[last].position == position && runs[last].end == count)
    {
        runs[last].end = count + 1;
        return;
    }
    runs.SetSize(last + 2, false);
    runs[last + 1].position = position;
    runs[last + 1].first = count;
    runs[last + 1].end = count + 1;
}

} // namespace

// ---------------------------------------------------------------------------
// Input parameters

int CAggregateFilter::MapInputParam(int memberIndex, const IConstParamInfo* replacement)
{
    CFilterItem* entry = GetLastMemberEntry();
    if (entry == nullptr)
        return -1;
    const IConstParamInfos& memberParams = entry->GetFilter()->GetInputParamInfos();
    if (memberIndex < 0 || memberIndex >= memberParams.GetCount() || memberIndex >= entry->m_paramMappers.GetSize())
        return -1;
    const int index = AppendOutputEntry(m_inputParamInfos, m_ownParamInfos, memberParams, memberIndex, replacement);
    entry->m_paramMappers[memberIndex].index = index;
    // The own variations set follows the new mapping from the next Init on.
    entry->m_ownReady = false;
    return index;
}

int CAggregateFilter::MapInputParamWithPrefix(int memberIndex, const char* prefix, const char* suffix)
{
    const CFilterItem* entry = GetLastMemberEntry();
    if (entry == nullptr)
        return -1;
    return MapWithName(entry->GetFilter()->GetInputParamInfos(), memberIndex, prefix, suffix,
                       [this](int i, const IConstParamInfo* info) { return MapInputParam(i, info); });
}

int CAggregateFilter::MapAllInputParams(const char* prefix, const char* suffix)
{
    const CFilterItem* entry = GetLastMemberEntry();
    if (entry == nullptr)
        return -1;
    return MapAllWithNames(entry->GetFilter()->GetInputParamInfos(), prefix, suffix,
                           [this](int i, const IConstParamInfo* info) { return MapInputParam(i, info); });
}

int CAggregateFilter::SetFixedParamValue(int memberIndex, double value)
{
    CFilterItem* entry = GetLastMemberEntry();
    if (entry == nullptr || memberIndex < 0 || memberIndex >= entry->m_paramMappers.GetSize())
        return -1;
    entry->m_paramMappers[memberIndex].fixedValue = value;
    entry->m_ownReady = false;
    return GetLastPosition();
}

int CAggregateFilter::AddInputParam(const IConstParamInfo& info)
{
    return m_inputParamInfos.Append(&m_ownParamInfos, AppendOwn(m_ownParamInfos, info));
}

// ---------------------------------------------------------------------------
// Input custom properties

int CAggregateFilter::MapInputCustomProperty(int memberIndex, const IConstCustomPropertyInfo* replacement)
{
    CFilterItem* entry = GetLastMemberEntry();
    if (entry == nullptr)
        return -1;
    const IConstCustomPropertyInfos& memberList = entry->GetFilter()->GetInputCustomPropertyInfos();
    if (memberIndex < 0 || memberIndex >= memberList.GetCount() ||
        memberIndex >= entry->m_customPropertyMappings.GetSize())
        return -1;
    const int index =
        AppendOutputEntry(m_inputCustomPropertyInfos, m_ownCustomPropertyInfos, memberList, memberIndex, replacement);
    entry->m_customPropertyMappings[memberIndex] = index;
    return index;
}

int CAggregateFilter::MapAllInputCustomProperties(const char* prefix, const char* suffix)
{
    const CFilterItem* entry = GetLastMemberEntry();
    if (entry == nullptr)
        return -1;
    return MapAllWithNames(
        entry->GetFilter()->GetInputCustomPropertyInfos(), prefix, suffix,
        [this](int i, const IConstCustomPropertyInfo* info) { return MapInputCustomProperty(i, info); });
}

// ---------------------------------------------------------------------------
// Outputs

int CAggregateFilter::MapOutputParam(int memberIndex, const IConstParamInfo* replacement)
{
    CFilterItem* entry = GetLastMemberEntry();
    if (entry == nullptr)
        return -1;
    const IFilter& member = *entry->GetFilter();
    const IConstParamInfos& list = member.GetOutputParamInfos();
    if (memberIndex < 0 || memberIndex >= list.GetCount())
        return -1;
    const int index = AppendOutputEntry(m_outputParamInfos, m_ownParamInfos, list, memberIndex, replacement);
    AppendItem(m_outputParamItems, m_outputParamRuns, GetLastPosition(), memberIndex);
    m_outputParamValues.SetCount(index + 1);
    // Until the first update the value is what the member shows now.
    const Containers::IConstValueVector<double>& values = member.GetOutputParamValues();
    m_outputParamValues.SetValue(index, memberIndex < values.GetCount() ? values.GetValue(memberIndex)
                                                                        : list.GetItem(memberIndex).GetDefault());
    return index;
}

int CAggregateFilter::MapPrivateOutputParam(int memberIndex, const IConstParamInfo* replacement)
{
    CFilterItem* entry = GetLastMemberEntry();
    if (entry == nullptr)
        return -1;
    const IFilter& member = *entry->GetFilter();
    const IConstParamInfos& list = member.GetPrivateOutputParamInfos();
    if (memberIndex < 0 || memberIndex >= list.GetCount())
        return -1;
    const int index = AppendOutputEntry(m_privateOutputParamInfos, m_ownParamInfos, list, memberIndex, replacement);
    AppendItem(m_privateOutputParamItems, m_privateOutputParamRuns, GetLastPosition(), memberIndex);
    m_privateOutputParamValues.SetCount(index + 1);
    const Containers::IConstValueVector<double>& values = member.GetPrivateOutputParamValues();
    m_privateOutputParamValues.SetValue(index, memberIndex < values.GetCount()
                                                   ? values.GetValue(memberIndex)
                                                   : list.GetItem(memberIndex).GetDefault());
    return index;
}

int CAggregateFilter::MapOutputString(int memberIndex, const IConstStringInfo* replacement)
{
    CFilterItem* entry = GetLastMemberEntry();
    if (entry == nullptr)
        return -1;
    const IConstStringInfos& list = entry->GetFilter()->GetOutputStringInfos();
    if (memberIndex < 0 || memberIndex >= list.GetCount())
        return -1;
    const int index = AppendOutputEntry(m_outputStringInfos, m_ownStringInfos, list, memberIndex, replacement);
    AppendItem(m_outputStringItems, m_outputStringRuns, GetLastPosition(), memberIndex);
    m_outputStrings.SetCount(index + 1);
    m_outputStringsDirty.GetStorage().SetSize(index + 1, false);
    m_outputStringsDirty.GetItem(index).ClearDirty();
    return index;
}

int CAggregateFilter::MapOutputCurve(int memberIndex, const IConstCurveInfo* replacement)
{
    CFilterItem* entry = GetLastMemberEntry();
    if (entry == nullptr)
        return -1;
    IFilter& member = *entry->GetFilter();
    const IConstCurveInfos& list = member.GetOutputCurveInfos();
    if (memberIndex < 0 || memberIndex >= list.GetCount())
        return -1;
    const int index = AppendOutputEntry(m_outputCurveInfos, m_ownCurveInfos, list, memberIndex, replacement);
    AppendItem(m_outputCurveItems, m_outputCurveRuns, GetLastPosition(), memberIndex);
    m_outputCurves.SetCount(index + 1);
    m_outputCurvesDirty.GetStorage().SetSize(index + 1, false);
    m_outputCurvesDirty.GetItem(index).ClearDirty();
    if (memberIndex < member.GetOutputCurves().GetCount())
        m_outputCurves.SetValue(index, &member.GetOutputCurves().GetValue(memberIndex));
    TakeFlag(member.GetOutputCurvesDirty(), memberIndex, m_outputCurvesDirty, index);
    return index;
}

int CAggregateFilter::MapOutputSurface(int memberIndex, const IConstSurfaceInfo* replacement)
{
    CFilterItem* entry = GetLastMemberEntry();
    if (entry == nullptr)
        return -1;
    IFilter& member = *entry->GetFilter();
    const IConstSurfaceInfos& list = member.GetOutputSurfaceInfos();
    if (memberIndex < 0 || memberIndex >= list.GetCount())
        return -1;
    const int index = AppendOutputEntry(m_outputSurfaceInfos, m_ownSurfaceInfos, list, memberIndex, replacement);
    AppendItem(m_outputSurfaceItems, m_outputSurfaceRuns, GetLastPosition(), memberIndex);
    m_outputSurfaces.SetCount(index + 1);
    m_outputSurfacesDirty.GetStorage().SetSize(index + 1, false);
    m_outputSurfacesDirty.GetItem(index).ClearDirty();
    if (memberIndex < member.GetOutputSurfaces().GetCount())
        m_outputSurfaces.SetValue(index, &member.GetOutputSurfaces().GetValue(memberIndex));
    TakeFlag(member.GetOutputSurfacesDirty(), memberIndex, m_outputSurfacesDirty, index);
    return index;
}

int CAggregateFilter::MapOutputCustomProperty(int memberIndex, const IConstCustomPropertyInfo* replacement)
{
    CFilterItem* entry = GetLastMemberEntry();
    if (entry == nullptr)
        return -1;
    IFilter& member = *entry->GetFilter();
    const IConstCustomPropertyInfos& list = member.GetOutputCustomPropertyInfos();
    if (memberIndex < 0 || memberIndex >= list.GetCount())
        return -1;
    const int index =
        AppendOutputEntry(m_outputCustomPropertyInfos, m_ownCustomPropertyInfos, list, memberIndex, replacement);
    AppendItem(m_outputCustomPropertyItems, m_outputCustomPropertyRuns, GetLastPosition(), memberIndex);
    m_outputCustomProperties.SetCount(index + 1);
    m_outputCustomPropertiesDirty.GetStorage().SetSize(index + 1, false);
    m_outputCustomPropertiesDirty.GetItem(index).ClearDirty();
    if (memberIndex < member.GetOutputCustomProperties().GetCount())
        m_outputCustomProperties.SetValue(index, &member.GetOutputCustomProperties().GetValue(memberIndex));
    TakeFlag(member.GetOutputCustomPropertiesDirty(), memberIndex, m_outputCustomPropertiesDirty, index);
    return index;
}

int CAggregateFilter::MapAllOutputParams(const char* prefix, const char* suffix)
{
    const CFilterItem* entry = GetLastMemberEntry();
    if (entry == nullptr)
        return -1;
    return MapAllWithNames(entry->GetFilter()->GetOutputParamInfos(), prefix, suffix,
                           [this](int i, const IConstParamInfo* info) { return MapOutputParam(i, info); });
}

int CAggregateFilter::MapAllPrivateOutputParams(const char* prefix, const char* suffix)
{
    const CFilterItem* entry = GetLastMemberEntry();
    if (entry == nullptr)
        return -1;
    return MapAllWithNames(entry->GetFilter()->GetPrivateOutputParamInfos(), prefix, suffix,
                           [this](int i, const IConstParamInfo* info) { return MapPrivateOutputParam(i, info); });
}

int CAggregateFilter::MapAllOutputStrings(const char* prefix, const char* suffix)
{
    const CFilterItem* entry = GetLastMemberEntry();
    if (entry == nullptr)
        return -1;
    return MapAllWithNames(entry->GetFilter()->GetOutputStringInfos(), prefix, suffix,
                           [this](int i, const IConstStringInfo* info) { return MapOutputString(i, info); });
}

int CAggregateFilter::MapAllOutputCurves(const char* prefix, const char* suffix)
{
    const CFilterItem* entry = GetLastMemberEntry();
    if (entry == nullptr)
        return -1;
    return MapAllWithNames(entry->GetFilter()->GetOutputCurveInfos(), prefix, suffix,
                           [this](int i, const IConstCurveInfo* info) { return MapOutputCurve(i, info); });
}

int CAggregateFilter::MapAllOutputSurfaces(const char* prefix, const char* suffix)
{
    const CFilterItem* entry = GetLastMemberEntry();
    if (entry == nullptr)
        return -1;
    return MapAllWithNames(entry->GetFilter()->GetOutputSurfaceInfos(), prefix, suffix,
                           [this](int i, const IConstSurfaceInfo* info) { return MapOutputSurface(i, info); });
}

int CAggregateFilter::MapAllOutputCustomProperties(const char* prefix, const char* suffix)
{
    const CFilterItem* entry = GetLastMemberEntry();
    if (entry == nullptr)
        return -1;
    return MapAllWithNames(
        entry->GetFilter()->GetOutputCustomPropertyInfos(), prefix, suffix,
        [this](int i, const IConstCustomPropertyInfo* info) { return MapOutputCustomProperty(i, info); });
}

int CAggregateFilter::AddOutputCurve(const IConstCurveInfo& info)
{
    const int index = m_outputCurveInfos.Append(&m_ownCurveInfos, AppendOwn(m_ownCurveInfos, info));
    AppendItem(m_outputCurveItems, m_outputCurveRuns, -1, -1);
    m_outputCurves.SetCount(index + 1);
    m_outputCurvesDirty.GetStorage().SetSize(index + 1, false);
    m_outputCurvesDirty.GetItem(index).SetDirty();
    return index;
}

void CAggregateFilter::SetOutputCurve(int index, const Math::IFunction* curve)
{
    m_outputCurves.SetValue(index, curve);
}

const CAggregateFilter::MappedFilterItem* CAggregateFilter::GetOutputItem(int kind, int index) const
{
    const CMappedItems* items = nullptr;
    switch (kind)
    {
    case kParamValues:
        items = &m_outputParamItems;
        break;
    case kStringValues:
        items = &m_outputStringItems;
        break;
    case kCurveValues:
        items = &m_outputCurveItems;
        break;
    case kSurfaceValues:
        items = &m_outputSurfaceItems;
        break;
    case kCustomPropertyValues:
        items = &m_outputCustomPropertyItems;
        break;
    default:
        return nullptr;
    }
    if (index < 0 || index >= items->GetSize())
        return nullptr;
    return &(*items)[index];
}

const CAggregateFilter::MappedFilterItem* CAggregateFilter::GetPrivateOutputParamItem(int index) const
{
    if (index < 0 || index >= m_privateOutputParamItems.GetSize())
        return nullptr;
    return &m_privateOutputParamItems[index];
}

// ---------------------------------------------------------------------------
// Hand-over to one member

namespace {

// The aggregate's parameter values and flags, read in place from a plain
// set (the common case: the caller's own variations or an enclosing
// aggregate's scratch set).
class CPlainParams
{
public:
    explicit CPlainParams(const CFilterProperties& set)
        : m_values(set.GetParams().GetData()),
          m_count(set.GetParams().GetSize()),
          m_flags(set.GetFlags(kParamValues).GetStorage().GetData()),
          m_flagsCount(set.GetFlags(kParamValues).GetStorage().GetSize())
    {
    }
    int GetCount() const { return m_count; }
    double GetValue(int index) const { return m_values[index]; }
    bool IsDirty(int index) const { return index < m_flagsCount && PlainFlagIsSet(m_flags[index]); }
    // The storage itself, for readers that have checked the counts.
    const double* GetValues() const { return m_values; }
    const Core::CDirty* GetFlags() const { return m_flags; }
    int GetFlagsCount() const { return m_flagsCount; }

private:
    const double* m_values;
    int m_count;
    const Core::CDirty* m_flags;
    int m_flagsCount;
};

// The same through the interface, for any other set.
class CListedParams
{
public:
    explicit CListedParams(const IConstFilterProperties& set)
        : m_values(set.GetParamValues()),
          m_count(m_values.GetCount()),
          m_flags(set.GetDirtyFlags(kParamValues)),
          m_flagsCount(m_flags.GetCount())
    {
    }
    int GetCount() const { return m_count; }
    double GetValue(int index) const { return m_values.GetValue(index); }
    bool IsDirty(int index) const { return index < m_flagsCount && m_flags.GetItem(index).IsDirty(); }

private:
    const Containers::IConstValueVector<double>& m_values;
    int m_count;
    const IConstDirtyFlags& m_flags;
    int m_flagsCount;
};

// The values of one variation point, read in place.
class CPlainValues
{
public:
    explicit CPlainValues(const CDynamicParamsValues& values) : m_values(values.GetData()), m_count(values.GetSize())
    {
    }
    int GetCount() const { return m_count; }
    double GetValue(int index) const { return m_values[index]; }

private:
    const double* m_values;
    int m_count;
};

typedef CAggregateFilter::CFilterParamMapper CMemberParamMapper;

// One member parameter: the aggregate's value and flag at its mapper index,
// or its fixed value with `fixedDirty` as its flag.
template <class Params>
inline void HandOverParam(const CMemberParamMapper& mapper, const Params& source, int sourceCount, double& value,
                          Core::CDirty& flag, bool fixedDirty)
{
    const int index = mapper.index;
    if (index >= 0 && index < sourceCount)
    {
        value = source.GetValue(index);
        SetPlainFlag(flag, source.IsDirty(index));
    }
    else
    {
        value = mapper.fixedValue;
        SetPlainFlag(flag, fixedDirty);
    }
}

// Every member parameter of one set; fixed values are flagged changed on a
// first hand-over only.
template <class Params>
void HandOverParams(const CMemberParamMapper* mappers, int count, const Params& source, double* values,
                    Core::CDirty* flags, bool firstUpdate)
{
    const int sourceCount = source.GetCount();
    for (int i = 0; i < count; ++i)
        HandOverParam(mappers[i], source, sourceCount, values[i], flags[i], firstUpdate);
}

// The same for the start and the end set in one pass: the end set follows
// the start set's hand-over, so its fixed values are never flagged.
template <class Params>
inline void HandOverParamPair(const CMemberParamMapper* mappers, int count, const Params& start, const Params& end,
                              double* startValues, Core::CDirty* startFlags, double* endValues, Core::CDirty* endFlags,
                              bool firstUpdate)
{
    const int startCount = start.GetCount();
    const int endCount = end.GetCount();
    for (int i = 0; i < count; ++i)
    {
        HandOverParam(mappers[i], start, startCount, startValues[i], startFlags[i], firstUpdate);
        HandOverParam(mappers[i], end, endCount, endValues[i], endFlags[i], false);
    }
}

// One point of the member's ramps: the mapped parameters' values, 0.0 for
// the others (a fixed value does not vary). True when a value is non-zero
// (a NaN counts as zero, as in TrimZeroPoints).
template <class Values>
bool FillPoint(const CMemberParamMapper* mappers, int count, const Values& source, double* point)
{
    const int sourceCount = source.GetCount();
    bool used = false;
    for (int i = 0; i < count; ++i)
    {
        const int index = mappers[i].index;
        const double value = index >= 0 && index < sourceCount ? source.GetValue(index) : 0.0;
        point[i] = value;
        used |= value < 0.0 || value > 0.0;
    }
    return used;
}

// A scratch vector sized to `count`. The scratch sets change size from one
// member to the next in every block: the size is compared first, and the
// vector's own SetSize is called without the virtual dispatch (the storage
// is exactly of this type).
template <class Storage>
inline void SizeStorage(Storage& storage, int count)
{
    if (storage.GetSize() != count)
        storage.Storage::SetSize(count, false);
}

// The flags of a kind sized to `count`.
inline CDirtyFlags& SizedFlags(CFilterProperties& properties, int kind, int count)
{
    CDirtyFlags& flags = properties.GetFlags(kind);
    SizeStorage(flags.GetStorage(), count);
    return flags;
}

// The parameter values and flags of a member set, sized to `count`.
inline void SizeParams(CFilterProperties& set, int count, double*& values, Core::CDirty*& flags)
{
    CDynamicParamsValues& params = set.GetParams();
    if (params.GetSize() != count)
        params.SetCount(count);
    values = params.GetData();
    flags = SizedFlags(set, kParamValues, count).GetStorage().GetData();
}

// The start and the end set (as HandOverParamPair) and the first point (as
// FillPoint) in one pass, for a plain source whose two sets, their flags and
// its first point all hold `sourceCount` values: every bound is then one
// comparison. True when the point holds a non-zero value.
inline bool HandOverPairAndFirstPoint(const CMemberParamMapper* mappers, int count, int sourceCount,
                                      const CPlainParams& start, const CPlainParams& end, const double* sourcePoint,
                                      double* startValues, Core::CDirty* startFlags, double* endValues,
                                      Core::CDirty* endFlags, double* point, bool firstUpdate)
{
    const double* startSource = start.GetValues();
    const double* endSource = end.GetValues();
    const Core::CDirty* startSourceFlags = start.GetFlags();
    const Core::CDirty* endSourceFlags = end.GetFlags();
    const unsigned bound = static_cast<unsigned>(sourceCount);
    Core::CDirty fixedStartFlag;
    SetPlainFlag(fixedStartFlag, firstUpdate);
    const Core::CDirty clean;
    bool used = false;
    for (int i = 0; i < count; ++i)
    {
        const int index = mappers[i].index;
        if (static_cast<unsigned>(index) < bound)
        {
            // A flag's assignment copies its state only.
            startValues[i] = startSource[index];
            startFlags[i] = startSourceFlags[index];
            endValues[i] = endSource[index];
            endFlags[i] = endSourceFlags[index];
            const double value = sourcePoint[index];
            point[i] = value;
            used |= value < 0.0 || value > 0.0;
        }
        else
        {
            const double fixed = mappers[i].fixedValue;
            startValues[i] = fixed;
            startFlags[i] = fixedStartFlag;
            endValues[i] = fixed;
            endFlags[i] = clean;
            point[i] = 0.0;
        }
    }
    return used;
}

} // namespace

void CAggregateFilter::BuildMemberProperties(CFilterItem& entry, const IConstFilterProperties& aggregateValues,
                                             CFilterProperties& memberValues, bool aggregateBypassed)
{
    if (entry.GetFilter() == nullptr)
        return;
    const bool firstUpdate = entry.m_firstUpdate;

    // The enable state first (it reads the first-update flag), then the
    // parameters: mapped ones carry the aggregate's value and flag, the
    // others their fixed value.
    const int count = entry.m_paramMappers.GetSize();
    double* values = nullptr;
    Core::CDirty* flags = nullptr;
    SizeParams(memberValues, count, values, flags);
    auto handOver = [&](const auto& params) {
        int managerState = -1;
        EvaluateMemberEnableFrom(params, entry, aggregateBypassed, managerState);
        HandOverParams(entry.m_paramMappers.GetData(), count, params, values, flags, firstUpdate);
    };
    if (const CFilterProperties* plain = AsPlainProperties(aggregateValues))
        handOver(CPlainParams(*plain));
    else
        handOver(CListedParams(aggregateValues));

    HandOverOtherKinds(entry, aggregateValues, memberValues, firstUpdate);
    entry.m_firstUpdate = false;
}

void CAggregateFilter::HandOverOtherKinds(CFilterItem& entry, const IConstFilterProperties& aggregateValues,
                                          CFilterProperties& memberValues, bool firstUpdate)
{
    // Strings, curves and surfaces are never mapped: the member's defaults.
    CFilterProperties& defaults = entry.m_defaultProperties;
    if (!NothingToHandOver(defaults.GetStringItems(), memberValues.GetStringItems(), memberValues, kStringValues))
        HandOverDefaults(memberValues.GetStringItems(), defaults.GetStringItems(),
                         SizedFlags(memberValues, kStringValues, defaults.GetStringItems().GetCount()), firstUpdate);
    if (!NothingToHandOver(defaults.GetCurveItems(), memberValues.GetCurveItems(), memberValues, kCurveValues))
        HandOverDefaults(memberValues.GetCurveItems(), defaults.GetCurveItems(),
                         SizedFlags(memberValues, kCurveValues, defaults.GetCurveItems().GetCount()), firstUpdate);
    if (!NothingToHandOver(defaults.GetSurfaceItems(), memberValues.GetSurfaceItems(), memberValues, kSurfaceValues))
        HandOverDefaults(memberValues.GetSurfaceItems(), defaults.GetSurfaceItems(),
                         SizedFlags(memberValues, kSurfaceValues, defaults.GetSurfaceItems().GetCount()), firstUpdate);

    // Custom properties: mapped ones share the aggregate's item and flag.
    if (!NothingToHandOver(defaults.GetCustomPropertyItems(), memberValues.GetCustomPropertyItems(), memberValues,
                           kCustomPropertyValues))
    {
        CCustomPropertyItems& items = memberValues.GetCustomPropertyItems();
        CCustomPropertyItems& defaultItems = defaults.GetCustomPropertyItems();
        const int customCount = defaultItems.GetCount();
        items.SetCount(customCount);
        CDirtyFlags& customFlags = SizedFlags(memberValues, kCustomPropertyValues, customCount);
        const IConstCustomPropertyItems& source = aggregateValues.GetCustomProperties();
        const IConstDirtyFlags& sourceFlags = aggregateValues.GetDirtyFlags(kCustomPropertyValues);
        for (int i = 0; i < customCount; ++i)
        {
            const int mapped = i < entry.m_customPropertyMappings.GetSize() ? entry.m_customPropertyMappings[i] : -1;
            if (mapped >= 0 && mapped < source.GetCount())
            {
                items.GetStorage()[i].Reset(source.GetValue(mapped));
                SetFlag(customFlags.GetItem(i), IsFlagSet(sourceFlags, mapped));
            }
            else
            {
                items.GetStorage()[i].Reset(defaultItems.GetStorage()[i].Get());
                SetFlag(customFlags.GetItem(i), firstUpdate);
            }
        }
    }
}

void CAggregateFilter::BuildMemberVariations(CFilterItem& entry,
                                             const IConstFilterPropertiesVariations& aggregateVariations,
                                             CFilterPropertiesVariations& memberVariations, bool aggregateBypassed)
{
    if (entry.GetFilter() == nullptr)
        return;
    const bool firstUpdate = entry.m_firstUpdate;
    const CFilterPropertiesVariations* plain = AsPlainVariations(aggregateVariations);

    const int count = entry.m_paramMappers.GetSize();
    const CMemberParamMapper* mappers = entry.m_paramMappers.GetData();
    CFilterProperties& memberStart = memberVariations.GetStartProperties();
    CFilterProperties& memberEnd = memberVariations.GetEndProperties();
    double* startValues = nullptr;
    double* endValues = nullptr;
    Core::CDirty* startFlags = nullptr;
    Core::CDirty* endFlags = nullptr;
    SizeParams(memberStart, count, startValues, startFlags);
    SizeParams(memberEnd, count, endValues, endFlags);

    // Parameter ramps: a mapped parameter follows its aggregate parameter, a
    // fixed one does not vary. Every point is sized to the member's count.
    typedef Core::TDynamicVector<CDynamicParamsValues, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>
        CPointStorage;
    const CPointStorage* plainPoints = plain != nullptr ? &plain->GetKindPoints(kParamValues).GetStorage() : nullptr;
    const IConstVariationPoints& sourcePoints =
        plain != nullptr ? plain->GetKindPoints(kParamValues) : aggregateVariations.GetVariationPoints(kParamValues);
    CPointStorage& storage = memberVariations.GetKindPoints(kParamValues).GetStorage();
    const int pointsCount = plainPoints != nullptr ? plainPoints->GetSize() : sourcePoints.GetCount();
    SizeStorage(storage, pointsCount);
    for (int p = 0; p < pointsCount; ++p)
        if (storage[p].GetSize() != count)
            storage[p].SetCount(count);

    // Start and end values, as two hand-overs one after the other: the
    // first-update flag reaches the start set only, and the end value
    // decides the enable state (the manager is called for it only when it
    // differs from the start's). The first point comes with them where the
    // source's sets and point are alike in size.
    int firstPoint = 0;
    int used = 0;
    auto handOver = [&](const auto& start, const auto& end) {
        EvaluateMemberEnableOverBlock(start, end, entry, aggregateBypassed);
        HandOverParamPair(mappers, count, start, end, startValues, startFlags, endValues, endFlags, firstUpdate);
    };
    const CFilterProperties* plainStart = plain != nullptr ? &plain->GetStartSet() : nullptr;
    const CFilterProperties* plainEnd = plain != nullptr ? &plain->GetEndSet() : nullptr;
    const IConstFilterProperties& aggregateStart =
        plainStart != nullptr ? *plainStart : aggregateVariations.GetStartProperties();
    const IConstFilterProperties& aggregateEnd =
        plainEnd != nullptr ? *plainEnd : aggregateVariations.GetEndProperties();
    if (plain != nullptr)
    {
        const CPlainParams start(*plainStart);
        const CPlainParams end(*plainEnd);
        const int sourceCount = start.GetCount();
        const CDynamicParamsValues* sourcePoint = pointsCount > 0 ? &(*plainPoints)[0] : nullptr;
        if (sourcePoint != nullptr && sourcePoint->GetSize() == sourceCount && end.GetCount() == sourceCount &&
            start.GetFlagsCount() == sourceCount && end.GetFlagsCount() == sourceCount)
        {
            EvaluateMemberEnableOverBlock(start, end, entry, aggregateBypassed);
            if (HandOverPairAndFirstPoint(mappers, count, sourceCount, start, end, sourcePoint->GetData(), startValues,
                                          startFlags, endValues, endFlags, storage[0].GetData(), firstUpdate))
                used = 1;
            firstPoint = 1;
        }
        else
            handOver(start, end);
    }
    else
        handOver(CListedParams(aggregateStart), CListedParams(aggregateEnd));

    // Strings, curves, surfaces and custom properties, unless neither the
    // member nor the scratch sets hold any.
    const bool otherKinds = !(entry.m_defaultProperties.HoldsParamsOnly() && memberStart.HoldsParamsOnly() &&
                              memberEnd.HoldsParamsOnly());
    if (otherKinds)
    {
        HandOverOtherKinds(entry, aggregateStart, memberStart, firstUpdate);
        HandOverOtherKinds(entry, aggregateEnd, memberEnd, false);
    }

    // The remaining points; trailing points of zeros are dropped.
    for (int p = firstPoint; p < pointsCount; ++p)
    {
        const bool nonZero = plainPoints != nullptr
                                 ? FillPoint(mappers, count, CPlainValues((*plainPoints)[p]), storage[p].GetData())
                                 : FillPoint(mappers, count, sourcePoints.GetItem(p), storage[p].GetData());
        if (nonZero)
            used = p + 1;
    }
    SizeStorage(storage, used);
    for (int kind = kStringValues; kind < kValueKindsCount; ++kind)
        SizeStorage(memberVariations.GetKindPoints(kind).GetStorage(), 0);
}

const CFilterPropertiesVariations& CAggregateFilter::HandOverVariationsChecked(
    CFilterItem& entry, const IConstFilterPropertiesVariations& aggregateVariations, bool aggregateBypassed)
{
    if (!entry.m_ownReady)
    {
        BuildMemberVariations(entry, aggregateVariations, m_memberVariations, aggregateBypassed);
        return m_memberVariations;
    }
    CFilterPropertiesVariations& own = entry.m_ownVariations;
    // A complete hand-over; made after the first one, it leaves every fixed
    // value, flag and ramp as the next blocks hand them over.
    const bool firstUpdate = entry.m_firstUpdate;
    BuildMemberVariations(entry, aggregateVariations, own, aggregateBypassed);
    // Every point up to the source's count now holds the member's count
    // (those past the trailing zeros too).
    const int written = aggregateVariations.GetVariationPoints(kParamValues).GetCount();
    if (written > entry.m_ownPointsReady)
        entry.m_ownPointsReady = written;
    entry.m_ownSteady = !firstUpdate;
    return own;
}

bool CAggregateFilter::ReadPlainBlockParams(const IConstFilterPropertiesVariations& variations,
                                            CPlainBlockParams& params)
{
    const CFilterPropertiesVariations* plain = AsPlainVariations(variations);
    if (plain == nullptr)
        return false;
    const CPlainParams start(plain->GetStartSet());
    const CPlainParams end(plain->GetEndSet());
    const int sourceCount = start.GetCount();
    if (end.GetCount() != sourceCount || start.GetFlagsCount() != sourceCount || end.GetFlagsCount() != sourceCount)
        return false;
    typedef Core::TDynamicVector<CDynamicParamsValues, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>
        CPointStorage;
    const CPointStorage& sourcePoints = plain->GetKindPoints(kParamValues).GetStorage();
    const int pointsCount = sourcePoints.GetSize();
    for (int p = 0; p < pointsCount; ++p)
        if (sourcePoints[p].GetSize() != sourceCount)
            return false;
    params.startValues = start.GetValues();
    params.endValues = end.GetValues();
    params.startFlags = start.GetFlags();
    params.endFlags = end.GetFlags();
    params.points = sourcePoints.GetData();
    params.count = sourceCount;
    params.pointsCount = pointsCount;
    return true;
}

bool CAggregateFilter::HandOverMappedParams(CFilterItem& entry, const IConstFilterPropertiesVariations& aggregateVariations,
                                            bool aggregateBypassed)
{
    CPlainBlockParams plain;
    return ReadPlainBlockParams(aggregateVariations, plain) && HandOverMappedParams(entry, plain, aggregateBypassed);
}

// On its own, out of the complete hand-over: the steady case every member
// that follows aggregate parameters reaches in every block needs few
// registers.
bool CAggregateFilter::HandOverMappedParams(CFilterItem& entry, const CPlainBlockParams& plain, bool aggregateBypassed)
{
    const int sourceCount = plain.count;
    const int pointsCount = plain.pointsCount;
    if (entry.m_largestMappedIndex >= sourceCount || pointsCount > entry.m_ownPointsReady)
        return false;
    typedef Core::TDynamicVector<CDynamicParamsValues, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>
        CPointStorage;
    const CDynamicParamsValues* sourcePoints = plain.points;

    EvaluateMemberEnableOverBlock(CParamsInPlace(plain.startValues, sourceCount),
                                  CParamsInPlace(plain.endValues, sourceCount), entry, aggregateBypassed);

    CFilterPropertiesVariations& own = entry.m_ownVariations;
    double* startValues = own.GetStartProperties().GetParams().GetData();
    double* endValues = own.GetEndProperties().GetParams().GetData();
    Core::CDirty* startFlags = own.GetStartProperties().GetFlags(kParamValues).GetStorage().GetData();
    Core::CDirty* endFlags = own.GetEndProperties().GetFlags(kParamValues).GetStorage().GetData();
    const double* startSource = plain.startValues;
    const double* endSource = plain.endValues;
    const Core::CDirty* startSourceFlags = plain.startFlags;
    const Core::CDirty* endSourceFlags = plain.endFlags;
    const CFilterItem::CMappedRun* runs = entry.m_mappedRuns.GetData();
    const int runsCount = entry.m_mappedRuns.GetSize();

    // The points' fixed parameters hold 0 already; trailing points of zeros
    // are dropped, as in BuildMemberVariations. The first point comes with
    // the values.
    CPointStorage& storage = own.GetKindPoints(kParamValues).GetStorage();
    SizeStorage(storage, pointsCount);
    // One pass over the runs copies the values and flags, and with them
    // (when the block has points) the first point; it says whether that
    // point holds anything but zeros.
    const auto copyRuns = [&](auto withPoint, const double* pointSource, double* point) {
        bool nonZero = false;
        for (int r = 0; r < runsCount; ++r)
        {
            const int m = runs[r].member;
            const int s = runs[r].source;
            const int n = runs[r].count;
            for (int i = 0; i < n; ++i)
            {
                startValues[m + i] = startSource[s + i];
                // A flag's assignment copies its state only.
                startFlags[m + i] = startSourceFlags[s + i];
                endValues[m + i] = endSource[s + i];
                endFlags[m + i] = endSourceFlags[s + i];
                if constexpr (decltype(withPoint)::value)
                {
                    const double value = pointSource[s + i];
                    point[m + i] = value;
                    nonZero |= value < 0.0 || value > 0.0;
                }
            }
        }
        return nonZero;
    };
    int used = 0;
    if (pointsCount > 0)
        used = copyRuns(std::true_type(), sourcePoints[0].GetData(), storage[0].GetData()) ? 1 : 0;
    else
        copyRuns(std::false_type(), nullptr, nullptr);
    for (int p = 1; p < pointsCount; ++p)
    {
        const double* source = sourcePoints[p].GetData();
        double* point = storage[p].GetData();
        bool nonZero = false;
        for (int r = 0; r < runsCount; ++r)
        {
            const int m = runs[r].member;
            const int s = runs[r].source;
            for (int i = 0; i < runs[r].count; ++i)
            {
                const double value = source[s + i];
                point[m + i] = value;
                nonZero |= value < 0.0 || value > 0.0;
            }
        }
        if (nonZero)
            used = p + 1;
    }
    SizeStorage(storage, used);
    return true;
}

// ---------------------------------------------------------------------------
// Output collection

void CAggregateFilter::UpdateOutputParams()
{
    const int membersCount = m_filters.GetCount();
    for (int i = 0; i < membersCount; ++i)
        if (m_filters[i].GetFilter() != nullptr)
            m_filters[i].GetFilter()->UpdateOutputParams();
    TakeMemberOutputParams();
}

void CAggregateFilter::TakeMemberOutputParams()
{
    const auto memberAt = [this](int position) { return GetFilter(position); };
    TakeMemberParams(
        m_outputParamItems, m_outputParamRuns, memberAt,
        [](const IFilter& member) -> const Containers::IConstValueVector<double>& {
            return member.GetOutputParamValues();
        },
        m_outputParamValues);
    TakeMemberParams(
        m_privateOutputParamItems, m_privateOutputParamRuns, memberAt,
        [](const IFilter& member) -> const Containers::IConstValueVector<double>& {
            return member.GetPrivateOutputParamValues();
        },
        m_privateOutputParamValues);
}

void CAggregateFilter::UpdateOutputData()
{
    const int membersCount = m_filters.GetCount();
    for (int i = 0; i < membersCount; ++i)
        if (m_filters[i].GetFilter() != nullptr)
            m_filters[i].GetFilter()->UpdateOutputData();
    TakeMemberOutputData();
}

void CAggregateFilter::TakeMemberOutputData()
{
    const auto memberAt = [this](int position) { return GetFilter(position); };
    TakeMemberOutputs(
        m_outputStringItems, m_outputStringRuns, memberAt,
        [](IFilter& member) -> const Containers::IConstValueVector<const char*>& { return member.GetOutputStrings(); },
        [](IFilter& member) -> IDirtyFlags& { return member.GetOutputStringsDirty(); },
        [this](int i, const Containers::IConstValueVector<const char*>& values, int index) {
            m_outputStrings.SetValue(i, values.GetValue(index));
        },
        m_outputStringsDirty);
    // Aggregate-level curves (position -1) are the subclass's.
    TakeMemberOutputs(
        m_outputCurveItems, m_outputCurveRuns, memberAt,
        [](IFilter& member) -> const Containers::IConstValueVector<const Math::IFunction&>& {
            return member.GetOutputCurves();
        },
        [](IFilter& member) -> IDirtyFlags& { return member.GetOutputCurvesDirty(); },
        [this](int i, const Containers::IConstValueVector<const Math::IFunction&>& values, int index) {
            m_outputCurves.SetValue(i, &values.GetValue(index));
        },
        m_outputCurvesDirty);
    TakeMemberOutputs(
        m_outputSurfaceItems, m_outputSurfaceRuns, memberAt,
        [](IFilter& member) -> const Containers::IConstValueVector<const Math::IBinaryFunction&>& {
            return member.GetOutputSurfaces();
        },
        [](IFilter& member) -> IDirtyFlags& { return member.GetOutputSurfacesDirty(); },
        [this](int i, const Containers::IConstValueVector<const Math::IBinaryFunction&>& values, int index) {
            m_outputSurfaces.SetValue(i, &values.GetValue(index));
        },
        m_outputSurfacesDirty);
    TakeMemberOutputs(
        m_outputCustomPropertyItems, m_outputCustomPropertyRuns, memberAt,
        [](IFilter& member) -> const Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>& {
            return member.GetOutputCustomProperties();
        },
        [](IFilter& member) -> IDirtyFlags& { return member.GetOutputCustomPropertiesDirty(); },
        [this](int i, const Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>& values,
               int index) { m_outputCustomProperties.SetValue(i, &values.GetValue(index)); },
        m_outputCustomPropertiesDirty);
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
