/*
 * Presents a list of member filters as one filter, with its own lists of inputs and outputs mapped
 * onto those of the members. Members are added first, and a bypass parameter or source is attached
 * to the member added last; Init then prepares the members, their bypass managers and the reserve
 * of the value sets. SetProperties goes through the members in order and hands each its values
 * through one scratch set they share. Bypass reaches a member through its manager if it has one,
 * otherwise by a call to the member. A copied aggregate clones the members and then has to move
 * the pointers in its tables from the source's lists to its own.
 */
#include "audio/dsp/AggregateFilter.h"

#include "audio/dsp/BypassManager.h"
#include "datamodel/objects/EnumerationTexts.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

namespace {

// The flags of one kind of a property set as the set's own collection. A
// CFilterProperties keeps one CDirtyFlags per kind and hands it out for
// kinds 0 to 4; sizing the storage directly never gives capacity back, which
// the set's own Resize would do, so that handing values to members of
// different sizes allocates nothing once reserved.
CDirtyFlags& FlagsOf(CFilterProperties& properties, int kind)
{
    return static_cast<CDirtyFlags&>(properties.GetDirtyFlags(kind));
}

void SizeFlags(CFilterProperties& properties, int kind, int count)
{
    FlagsOf(properties, kind).GetStorage().SetSize(count, false);
}

// Values and flags go to zero together, so that the counts of a kind stay equal. SetFilter uses
// this when an entry is left without a member.
void EmptyProperties(CFilterProperties& properties)
{
    properties.GetParams().SetCount(0);
    properties.GetStringItems().SetCount(0);
    properties.GetCurveItems().SetCount(0);
    properties.GetSurfaceItems().SetCount(0);
    properties.GetCustomPropertyItems().SetCount(0);
    for (int kind = 0; kind < kValueKindsCount; ++kind)
        SizeFlags(properties, kind, 0);
}

int Larger(int a, int b)
{
    return a > b ? a : b;
}

} // namespace

// ---------------------------------------------------------------------------
// CFilterItem

CAggregateFilter::CFilterItem::CFilterItem()
    : m_bypassParamIndex(-1),
      m_bypassManager(nullptr),
      m_filter(nullptr, true),
      m_firstUpdate(true),
      m_filterBypassed(false),
      m_enableCondition(nullptr),
      m_enableValue(0.0),
      m_enableKnown(false),
      m_largestMappedIndex(-1),
      m_ownPointsReady(0),
      m_ownReady(false),
      m_ownSteady(false)
{
}

// The default constructor runs first because CopyFrom deletes the manager and replaces the filter
// it finds: both have to be null by then, not undefined.
CAggregateFilter::CFilterItem::CFilterItem(const CFilterItem& other) : CFilterItem()
{
    CopyFrom(other);
}

CAggregateFilter::CFilterItem& CAggregateFilter::CFilterItem::operator=(const CFilterItem& other)
{
    // Copying an entry onto itself would lose its bypass manager, since CopyFrom deletes the old
    // manager before it looks at the source's.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

CAggregateFilter::CFilterItem::~CFilterItem()
{
    // The manager refers to the member, so it is deleted here in the body, before the destructor
    // of m_filter frees an owned member.
    ReleaseBypassManager();
    // The member (when owned) goes with m_filter; the defaults and mappings
    // with their own fields.
    m_defaultProperties.ReleaseValues();
}

// Setting the pointer to null makes a second call harmless and lets CreateBypassManager make a new
// manager later.
void CAggregateFilter::CFilterItem::ReleaseBypassManager()
{
    delete m_bypassManager;
    m_bypassManager = nullptr;
}

// Makes this entry independent of the other one: settings and mappings are copied, the filter is
// cloned and the manager is rebuilt around the clone. What was worked out for the old member, such
// as the last enable value and the prepared variations, is marked as unknown, so the copy needs an
// Init before it has variations of its own.
void CAggregateFilter::CFilterItem::CopyFrom(const CFilterItem& other)
{
    m_bypassParamIndex = other.m_bypassParamIndex;
    m_enableCondition = other.m_enableCondition;
    m_paramMappers.SetSize(other.m_paramMappers.GetSize(), false);
    for (int i = 0; i < other.m_paramMappers.GetSize(); ++i)
        m_paramMappers[i] = other.m_paramMappers[i];
    m_customPropertyMappings.SetSize(other.m_customPropertyMappings.GetSize(), false);
    for (int i = 0; i < other.m_customPropertyMappings.GetSize(); ++i)
        m_customPropertyMappings[i] = other.m_customPropertyMappings[i];
    m_firstUpdate = other.m_firstUpdate;
    m_filterBypassed = other.m_filterBypassed;
    // The copy's manager is evaluated afresh.
    m_enableKnown = false;
    // The own variations set is made by the copy's Init.
    m_ownReady = false;
    m_ownSteady = false;
    // Copies of the defaults, not shared items: the counts of shared items
    // are not atomic, and a copied aggregate runs on a thread of its own.
    m_defaultProperties.AssignCopies(other.m_defaultProperties);

    // The old manager refers to the old member: it goes first.
    ReleaseBypassManager();
    IFilter* clone = other.GetFilter() != nullptr ? other.GetFilter()->Clone() : nullptr;
    m_filter.Set(clone, true);
    // A manager refers to its member: the copy's works on the clone.
    if (other.m_bypassManager != nullptr)
        m_bypassManager = new CFilterBypassManager(*other.m_bypassManager, clone);
}

// Puts a member into the entry, or none, and fits the mapping tables to its inputs. The prepared
// variations are given up at once, as their counts belong to the former member; the next Init
// makes them again.
void CAggregateFilter::CFilterItem::SetFilter(IFilter* filter, bool owned)
{
    m_filter.Set(filter, owned);
    m_ownReady = false;
    m_ownSteady = false;

    // With no member there are no inputs left to map, so the tables and defaults become empty and
    // loops over them do nothing.
    if (filter == nullptr)
    {
        m_paramMappers.SetSize(0, false);
        m_customPropertyMappings.SetSize(0, false);
        EmptyProperties(m_defaultProperties);
        return;
    }

    // Mapped indexes that still have a parameter stay; every fixed value
    // becomes the new member's default.
    const IConstParamInfos& params = filter->GetInputParamInfos();
    // The old count is read before the resize to tell kept mappings from new ones. Going from 3
    // parameters to 5 keeps the indexes of 0 to 2 and sets 3 and 4 to -1, which means not mapped;
    // going from 3 to 2 drops the last one.
    const int paramsCount = params.GetCount();
    const int oldParams = m_paramMappers.GetSize();
    m_paramMappers.SetSize(paramsCount, false);
    for (int i = 0; i < paramsCount; ++i)
    {
        if (i >= oldParams)
            m_paramMappers[i].index = -1;
        m_paramMappers[i].fixedValue = params.GetItem(i).GetDefault();
    }

    // Unlike the parameter mappings, these are not carried over to the new member: each starts as
    // not mapped.
    const int customCount = filter->GetInputCustomPropertyInfos().GetCount();
    m_customPropertyMappings.SetSize(customCount, false);
    for (int i = 0; i < customCount; ++i)
        m_customPropertyMappings[i] = -1;

    m_defaultProperties.Init(*filter);
}

// ---------------------------------------------------------------------------
// CFilterItems

CAggregateFilter::CFilterItems::CFilterItems(int capacity)
{
    // Growing to the capacity and going back to zero leaves an empty list with its storage
    // reserved, so appending up to that many members need not move it. A capacity of zero or less
    // reserves nothing.
    if (capacity > 0)
    {
        m_items.SetSize(capacity, false);
        m_items.SetSize(0, false);
    }
}

// Entries are deleted from the last to the first, so a member goes before those added ahead of it.
CAggregateFilter::CFilterItems::~CFilterItems()
{
    for (int i = m_items.GetSize() - 1; i >= 0; --i)
    {
        delete m_items[i];
        m_items[i] = nullptr;
    }
}

// The list takes the entry over and deletes it in its destructor. The place it gets here is the
// position by which the output items refer to a member, so the order of appending matters.
void CAggregateFilter::CFilterItems::Append(CFilterItem* item)
{
    const int count = m_items.GetSize();
    m_items.SetSize(count + 1, false);
    m_items[count] = item;
}

// ---------------------------------------------------------------------------
// Construction and release

CAggregateFilter::CAggregateFilter(int memberCapacity)
    : m_filters(memberCapacity),
      m_bypassed(false),
      m_automaticIO(true),
      m_currentConfigurationIndex(-1),
      m_productInfo(nullptr, nullptr, nullptr, nullptr, nullptr, kFilterCategoryUnclassified, nullptr),
      m_bypassRampTime(10.0),
      m_outputStrings(&m_outputStringInfos),
      m_outputCurves(&m_outputCurveInfos),
      m_outputSurfaces(&m_outputSurfaceInfos),
      m_outputCustomProperties(&m_outputCustomPropertyInfos),
      m_currentInputsCount(0),
      m_currentOutputsCount(0)
{
}

// The tables are copied by value first, while the pointers in them still name lists of the source.
// The body then appends the clones in the source's order, because RedirectCopy pairs old and new
// members by position, and only after that corrects the pointers. m_filters receives just its
// capacity here, not the entries.
CAggregateFilter::CAggregateFilter(const CAggregateFilter& other)
    : IFilter(),
      m_filters(other.m_filters.GetCount()),
      m_memberProperties(other.m_memberProperties),
      m_memberVariations(other.m_memberVariations),
      m_bypassed(other.m_bypassed),
      m_ownParamInfos(other.m_ownParamInfos),
      m_ownStringInfos(other.m_ownStringInfos),
      m_ownCurveInfos(other.m_ownCurveInfos),
      m_ownSurfaceInfos(other.m_ownSurfaceInfos),
      m_ownCustomPropertyInfos(other.m_ownCustomPropertyInfos),
      m_processInfo(other.m_processInfo),
      m_automaticIO(other.m_automaticIO),
      m_currentConfigurationIndex(other.m_currentConfigurationIndex),
      m_productInfo(other.m_productInfo),
      m_bypassRampTime(other.m_bypassRampTime),
      m_inputParamInfos(other.m_inputParamInfos),
      m_inputStringInfos(other.m_inputStringInfos),
      m_inputCurveInfos(other.m_inputCurveInfos),
      m_inputSurfaceInfos(other.m_inputSurfaceInfos),
      m_inputCustomPropertyInfos(other.m_inputCustomPropertyInfos),
      m_outputParamInfos(other.m_outputParamInfos),
      m_outputParamItems(other.m_outputParamItems),
      m_outputParamRuns(other.m_outputParamRuns),
      m_privateOutputParamInfos(other.m_privateOutputParamInfos),
      m_privateOutputParamItems(other.m_privateOutputParamItems),
      m_privateOutputParamRuns(other.m_privateOutputParamRuns),
      m_outputStringInfos(other.m_outputStringInfos),
      m_outputStringItems(other.m_outputStringItems),
      m_outputStringRuns(other.m_outputStringRuns),
      m_outputCurveInfos(other.m_outputCurveInfos),
      m_outputCurveItems(other.m_outputCurveItems),
      m_outputCurveRuns(other.m_outputCurveRuns),
      m_outputSurfaceInfos(other.m_outputSurfaceInfos),
      m_outputSurfaceItems(other.m_outputSurfaceItems),
      m_outputSurfaceRuns(other.m_outputSurfaceRuns),
      m_outputCustomPropertyInfos(other.m_outputCustomPropertyInfos),
      m_outputCustomPropertyItems(other.m_outputCustomPropertyItems),
      m_outputCustomPropertyRuns(other.m_outputCustomPropertyRuns),
      m_privateOutputParamValues(other.m_privateOutputParamValues),
      m_outputParamValues(other.m_outputParamValues),
      m_outputStrings(other.m_outputStrings),
      m_outputCurves(other.m_outputCurves),
      m_outputSurfaces(other.m_outputSurfaces),
      m_outputCustomProperties(other.m_outputCustomProperties),
      m_outputStringsDirty(other.m_outputStringsDirty),
      m_outputCurvesDirty(other.m_outputCurvesDirty),
      m_outputSurfacesDirty(other.m_outputSurfacesDirty),
      m_outputCustomPropertiesDirty(other.m_outputCustomPropertiesDirty),
      m_currentInputsCount(other.m_currentInputsCount),
      m_currentOutputsCount(other.m_currentOutputsCount)
{
    // Every member becomes an owned clone (members added as not owned
    // included: each copy owns its clones).
    for (int i = 0; i < other.m_filters.GetCount(); ++i)
        m_filters.Append(new CFilterItem(other.m_filters[i]));

    // The output values read their defaults from the copy's own mappers.
    m_outputStrings.AttachInfos(&m_outputStringInfos);
    m_outputCurves.AttachInfos(&m_outputCurveInfos);
    m_outputSurfaces.AttachInfos(&m_outputSurfaceInfos);
    m_outputCustomProperties.AttachInfos(&m_outputCustomPropertyInfos);

    // Until these two calls the copied mappers and outputs still lead into the source and its
    // members, and would dangle once the source is gone. Both need the clones to be in place.
    RedirectCopy(other);
    RefreshOutputPointers();

    // The scratch sets keep their reserve but no reference to the source's
    // items (they hold some only during a hand-over).
    m_memberProperties.ReleaseValues();
    m_memberVariations.ReleaseValues();
}

CAggregateFilter::~CAggregateFilter()
{
    // The scratch sets give back the references they hold before the
    // members (and their default values) go.
    m_memberProperties.ReleaseValues();
    m_memberVariations.ReleaseValues();
}

// Replaces, in each mapper it handles, the address of a list of the source by that of the matching
// list of the copy. It needs member i of the copy to be the clone of member i of the source. The
// aggregate's own lists come last; an on/off parameter made by AddBypassParam, for example, is
// described in m_ownParamInfos and not in any member.
void CAggregateFilter::RedirectCopy(const CAggregateFilter& source)
{
    // One lookup per kind: each list of the source (its members' lists and
    // its own list) to the copy's list of the same kind.
    const int count = m_filters.GetCount();
    for (int i = 0; i < count; ++i)
    {
        const IFilter* from = source.m_filters[i].GetFilter();
        const IFilter* to = m_filters[i].GetFilter();
        // An entry without a filter has no lists, so there is nothing to redirect for it; its
        // position still counts.
        if (from == nullptr || to == nullptr)
            continue;

        // Parameters: one lookup for the input, output and private output
        // parameter mappers.
        const IConstParamInfos* paramsFrom[3] = {&from->GetInputParamInfos(), &from->GetOutputParamInfos(),
                                                 &from->GetPrivateOutputParamInfos()};
        const IConstParamInfos* paramsTo[3] = {&to->GetInputParamInfos(), &to->GetOutputParamInfos(),
                                               &to->GetPrivateOutputParamInfos()};
        // Each of the three mappers is tried with each of the three lists, nine calls for a
        // member, so that an aggregate output taken from a member's input list, for instance, is
        // found as well as one taken from its output list.
        for (int k = 0; k < 3; ++k)
        {
            m_inputParamInfos.Redirect(paramsFrom[k], paramsTo[k]);
            m_outputParamInfos.Redirect(paramsFrom[k], paramsTo[k]);
            m_privateOutputParamInfos.Redirect(paramsFrom[k], paramsTo[k]);
        }

        // Custom properties: input and output lists serve both mappers.
        const IConstCustomPropertyInfos* customFrom[2] = {&from->GetInputCustomPropertyInfos(),
                                                          &from->GetOutputCustomPropertyInfos()};
        const IConstCustomPropertyInfos* customTo[2] = {&to->GetInputCustomPropertyInfos(),
                                                        &to->GetOutputCustomPropertyInfos()};
        for (int k = 0; k < 2; ++k)
        {
            m_inputCustomPropertyInfos.Redirect(customFrom[k], customTo[k]);
            m_outputCustomPropertyInfos.Redirect(customFrom[k], customTo[k]);
        }

        m_outputStringInfos.Redirect(&from->GetOutputStringInfos(), &to->GetOutputStringInfos());
        m_outputCurveInfos.Redirect(&from->GetOutputCurveInfos(), &to->GetOutputCurveInfos());
        m_outputSurfaceInfos.Redirect(&from->GetOutputSurfaceInfos(), &to->GetOutputSurfaceInfos());
    }

    // The source's own lists to the copy's own lists.
    m_inputParamInfos.Redirect(&source.m_ownParamInfos, &m_ownParamInfos);
    // One own list of parameters serves the input, output and private output mappers, so all three
    // have to be redirected from it. The same holds for the own custom properties with their two
    // mappers.
    m_outputParamInfos.Redirect(&source.m_ownParamInfos, &m_ownParamInfos);
    m_privateOutputParamInfos.Redirect(&source.m_ownParamInfos, &m_ownParamInfos);
    m_inputCustomPropertyInfos.Redirect(&source.m_ownCustomPropertyInfos, &m_ownCustomPropertyInfos);
    m_outputCustomPropertyInfos.Redirect(&source.m_ownCustomPropertyInfos, &m_ownCustomPropertyInfos);
    m_outputStringInfos.Redirect(&source.m_ownStringInfos, &m_ownStringInfos);
    m_outputCurveInfos.Redirect(&source.m_ownCurveInfos, &m_ownCurveInfos);
    m_outputSurfaceInfos.Redirect(&source.m_ownSurfaceInfos, &m_ownSurfaceInfos);
}

// Fetches the current value of each mapped output from the members. An item with position 1 and
// index 2 gives value 2 of the second member; a position outside the list, an entry without a
// filter or an index outside the member's outputs gives null. The copy constructor needs this
// because the values it copied are those of the source's members.
void CAggregateFilter::RefreshOutputPointers()
{
    const int count = m_filters.GetCount();
    for (int i = 0; i < m_outputStringItems.GetSize(); ++i)
    {
        const MappedFilterItem& item = m_outputStringItems[i];
        const IFilter* member = item.position >= 0 && item.position < count ? m_filters[item.position].GetFilter()
                                                                             : nullptr;
        const char* value = nullptr;
        // The index is compared with the count of this very member before the value is read, so an
        // item that does not fit it ends as null instead of reading past the end. The other three
        // kinds are guarded in the same way.
        if (member != nullptr && item.index >= 0 && item.index < member->GetOutputStrings().GetCount())
            value = member->GetOutputStrings().GetValue(item.index);
        m_outputStrings.SetValue(i, value);
    }
    for (int i = 0; i < m_outputCurveItems.GetSize(); ++i)
    {
        const MappedFilterItem& item = m_outputCurveItems[i];
        const IFilter* member = item.position >= 0 && item.position < count ? m_filters[item.position].GetFilter()
                                                                             : nullptr;
        const Math::IFunction* value = nullptr;
        if (member != nullptr && item.index >= 0 && item.index < member->GetOutputCurves().GetCount())
            value = &member->GetOutputCurves().GetValue(item.index);
        // An aggregate-level curve shows its description's default until the
        // subclass's copy sets its function.
        m_outputCurves.SetValue(i, value);
    }
    for (int i = 0; i < m_outputSurfaceItems.GetSize(); ++i)
    {
        const MappedFilterItem& item = m_outputSurfaceItems[i];
        const IFilter* member = item.position >= 0 && item.position < count ? m_filters[item.position].GetFilter()
                                                                             : nullptr;
        const Math::IBinaryFunction* value = nullptr;
        if (member != nullptr && item.index >= 0 && item.index < member->GetOutputSurfaces().GetCount())
            value = &member->GetOutputSurfaces().GetValue(item.index);
        m_outputSurfaces.SetValue(i, value);
    }
    for (int i = 0; i < m_outputCustomPropertyItems.GetSize(); ++i)
    {
        const MappedFilterItem& item = m_outputCustomPropertyItems[i];
        const IFilter* member = item.position >= 0 && item.position < count ? m_filters[item.position].GetFilter()
                                                                             : nullptr;
        const DataModel::Objects::IDynamicPropertyValue* value = nullptr;
        if (member != nullptr && item.index >= 0 && item.index < member->GetOutputCustomProperties().GetCount())
            value = &member->GetOutputCustomProperties().GetValue(item.index);
        m_outputCustomProperties.SetValue(i, value);
    }
}

// ---------------------------------------------------------------------------
// Members and bypass

CAggregateFilter::CFilterItem* CAggregateFilter::GetLastMemberEntry() const
{
    if (m_filters.GetCount() == 0)
        return nullptr;
    CFilterItem& entry = m_filters[m_filters.GetCount() - 1];
    // Null tells the callers that there is nothing to attach a bypass to, either because the list
    // is empty or because the last entry was added without a filter. Earlier entries are not tried
    // instead.
    return entry.GetFilter() != nullptr ? &entry : nullptr;
}

// Grows the lists and flags of a set to the filter's input counts and never makes them smaller.
// Called for one member after another, it leaves each kind at the largest count: members with 3, 8
// and 5 parameters give room for 8.
void CAggregateFilter::ReserveFor(CFilterProperties& properties, const IFilter& filter)
{
    // The order must be that of the kind constants, since they are the indexes into this array
    // both in the tests below and in the loop over the flags.
    const int counts[kValueKindsCount] = {
        filter.GetInputParamInfos().GetCount(), filter.GetInputStringInfos().GetCount(),
        filter.GetInputCurveInfos().GetCount(), filter.GetInputSurfaceInfos().GetCount(),
        filter.GetInputCustomPropertyInfos().GetCount()};
    if (properties.GetParams().GetCount() < counts[kParamValues])
        properties.GetParams().SetCount(counts[kParamValues]);
    if (properties.GetStringItems().GetCount() < counts[kStringValues])
        properties.GetStringItems().SetCount(counts[kStringValues]);
    if (properties.GetCurveItems().GetCount() < counts[kCurveValues])
        properties.GetCurveItems().SetCount(counts[kCurveValues]);
    if (properties.GetSurfaceItems().GetCount() < counts[kSurfaceValues])
        properties.GetSurfaceItems().SetCount(counts[kSurfaceValues]);
    if (properties.GetCustomPropertyItems().GetCount() < counts[kCustomPropertyValues])
        properties.GetCustomPropertyItems().SetCount(counts[kCustomPropertyValues]);
    for (int kind = 0; kind < kValueKindsCount; ++kind)
    {
        // There is one flag for each value, so the flags grow to the same counts as the values
        // above.
        CDirtyFlags& flags = FlagsOf(properties, kind);
        if (flags.GetCount() < counts[kind])
            flags.GetStorage().SetSize(counts[kind], false);
    }
}

// Appends a member at the end. A null filter still takes up a position, so the places of later
// members count it too. The new member is not initialised here; that waits for the next Init of
// the aggregate.
void CAggregateFilter::AddFilter(IFilter* filter, bool owned)
{
    CFilterItem* entry = new CFilterItem();
    m_filters.Append(entry);
    entry->SetFilter(filter, owned);
    if (filter == nullptr)
        return;

    // The room is made here as well as in Init, so the shared set fits the member as soon as it is
    // in the list.
    ReserveFor(m_memberProperties, *filter);

    // While the inputs and outputs are automatic, the aggregate takes the largest count of any
    // member, for each direction apart. Members with 2 inputs and 2 outputs and with 1 input and 4
    // outputs give 2 inputs and 4 outputs.
    if (m_automaticIO)
    {
        const IProcessInfo& info = filter->GetProcessInfo();
        const int inputs = info.GetInputs().GetCount();
        const int outputs = info.GetOutputs().GetCount();
        if (m_processInfo.GetInputs().GetCount() < inputs)
            m_processInfo.GetInputs().SetSize(inputs);
        if (m_processInfo.GetOutputs().GetCount() < outputs)
            m_processInfo.GetOutputs().SetSize(outputs);
    }
}

// A manager that is already there is kept along with its state. A new one knows no member until
// Init passes it one, so the bypass is to be set up before Init.
void CAggregateFilter::CreateBypassManager(CFilterItem& entry)
{
    if (entry.m_bypassManager == nullptr)
        entry.m_bypassManager = new CFilterBypassManager();
}

// Adds an Off/On input parameter that drives the bypass of the last member. Returns its index
// among the aggregate's inputs, or -1 with nothing changed when there is no such member or it
// already has a bypass parameter.
int CAggregateFilter::AddBypassParam(const char* name, bool defaultOn)
{
    CFilterItem* entry = GetLastMemberEntry();
    if (entry == nullptr || entry->m_bypassParamIndex >= 0)
        return -1;

    // The count before the append is the index the new parameter will have: with 4 inputs present
    // it is 4.
    const int index = m_inputParamInfos.GetCount();
    entry->m_bypassParamIndex = index;
    // A value evaluated earlier says nothing about the new source, so the next start value is
    // evaluated even if it is the same number.
    entry->m_enableKnown = false;
    CreateBypassManager(*entry);

    DataModel::Objects::CParamInfo info(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, defaultOn ? 1.0 : 0.0,
                                        name, nullptr, nullptr,
                                        new DataModel::Objects::CEnumToText("Off;On", 0));
    // The description goes into the aggregate's own list, and the mapper is given that list and an
    // index, not the address of the element. Earlier entries therefore stay right when the list
    // grows and its elements move.
    const int ownIndex = m_ownParamInfos.GetCount();
    m_ownParamInfos.GetStorage().SetSize(ownIndex + 1, false);
    m_ownParamInfos.GetStorage()[ownIndex] = info;
    m_inputParamInfos.Append(&m_ownParamInfos, ownIndex);
    return index;
}

// Lets an input parameter that exists already drive the bypass of the last member, so several
// members can follow one parameter. The index is checked against the inputs present now, so the
// parameter has to be added first: with 4 inputs, 0 to 3 are accepted and 4 changes nothing. A
// member that has a bypass parameter keeps it.
void CAggregateFilter::SetBypassSource(int paramIndex, EnableCondition condition)
{
    CFilterItem* entry = GetLastMemberEntry();
    if (entry == nullptr || entry->m_bypassParamIndex >= 0)
        return;
    if (paramIndex < 0 || paramIndex >= m_inputParamInfos.GetCount())
        return;
    entry->m_bypassParamIndex = paramIndex;
    entry->m_enableCondition = condition;
    entry->m_enableKnown = false;
    CreateBypassManager(*entry);
}

void CAggregateFilter::SetBypassRampTime(double milliseconds)
{
    if (milliseconds == m_bypassRampTime)
        return;
    // The time is stored as well as passed on, because Init gives it to every manager again,
    // including one created after this call.
    m_bypassRampTime = milliseconds;
    for (int i = 0; i < m_filters.GetCount(); ++i)
        if (m_filters[i].m_bypassManager != nullptr)
            m_filters[i].m_bypassManager->SetRampTime(milliseconds);
}

// Works out whether the value bypasses the member and tells the manager if its state has to
// change. The member's own decision is stored apart from the aggregate's bypass: with the member
// enabled and the aggregate bypassed, m_filterBypassed is false while the state is 1, so the
// member can come back when the aggregate does. The entry must have a manager. managerState is
// updated, so that a second call for the same block compares with the new state.
void CAggregateFilter::EvaluateMemberEnable(CFilterItem& entry, double value, bool aggregateBypassed,
                                            int& managerState)
{
    const bool bypassed = IsBypassedBy(entry, value);
    entry.m_filterBypassed = bypassed;
    entry.m_enableValue = value;
    entry.m_enableKnown = true;
    const int state = bypassed || aggregateBypassed ? 1 : 0;
    if (state != managerState)
    {
        entry.m_bypassManager->SetBypass(state != 0);
        managerState = state;
    }
    // The first values after Init say how the member starts: Init left the
    // manager enabled, and a member that starts bypassed must be dry from
    // its first sample instead of fading out over the ramp time.
    if (entry.m_firstUpdate)
        entry.m_bypassManager->ResetRamp();
}

// Applies the enable values at the start and the end of a block, each only if its flag says that
// it reaches the member. A change within the block thus gives up to two evaluations, in that
// order. If the start repeats the last known value and the end differs, the start is skipped and
// only the end is evaluated.
void CAggregateFilter::EvaluateMemberEnableOverBlock(CFilterItem& entry, double startValue, bool startReaches,
                                                     double endValue, bool endReaches, bool aggregateBypassed)
{
    // The manager is called only for a state it does not hold.
    CFilterBypassManager& manager = *entry.m_bypassManager;
    // The state is 1 for bypassed, 0 for enabled and -1 when the manager holds neither. As -1
    // equals no wanted state, the next evaluation is certain to call the manager.
    int managerState = manager.HoldsBypass(true) ? 1 : manager.HoldsBypass(false) ? 0 : -1;
    if (startReaches)
    {
        // A start that repeats the value evaluated last decides nothing new
        // while the manager holds the state it gives.
        const bool known = entry.m_enableKnown && !entry.m_firstUpdate && SameBits(startValue, entry.m_enableValue) &&
                           managerState == (entry.m_filterBypassed || aggregateBypassed ? 1 : 0);
        if (!known)
            EvaluateMemberEnable(entry, startValue, aggregateBypassed, managerState);
    }
    // Cleared between the two evaluations, so only a start value can cut the ramp short. An end
    // value is a change within the block and uses the ramp, even in the first block after Init.
    entry.m_firstUpdate = false;
    // An end equal to a start that was just dealt with has nothing to add.
    if (!endReaches || (startReaches && SameBits(startValue, endValue)))
        return;
    EvaluateMemberEnable(entry, endValue, aggregateBypassed, managerState);
}

// Stores the aggregate's bypass for later evaluations and passes it on now. A member with a
// manager stays bypassed as long as either the aggregate or its own parameter asks for it:
// switching the aggregate's bypass off does not wake a member whose parameter bypasses it. A
// member without a manager gets the aggregate's state alone.
void CAggregateFilter::SetBypass(bool bypassed)
{
    m_bypassed = bypassed;
    for (int i = 0; i < m_filters.GetCount(); ++i)
    {
        CFilterItem& entry = m_filters[i];
        if (entry.m_bypassManager != nullptr)
        {
            const bool memberBypassed = entry.m_bypassParamIndex >= 0 && entry.m_filterBypassed;
            entry.m_bypassManager->SetBypass(bypassed || memberBypassed);
        }
        else if (entry.GetFilter() != nullptr)
        {
            entry.GetFilter()->SetBypass(bypassed);
        }
    }
}

// One member that has no manager and does not handle bypass itself makes the answer false. Entries
// without a filter do not count, so an aggregate with no members answers true.
bool CAggregateFilter::HandlesBypass() const
{
    for (int i = 0; i < m_filters.GetCount(); ++i)
    {
        const CFilterItem& entry = m_filters[i];
        if (entry.m_bypassManager != nullptr)
            continue;
        if (entry.GetFilter() != nullptr && !entry.GetFilter()->HandlesBypass())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Description

void CAggregateFilter::SetProductInfo(const IConstFilterProductInfo& info)
{
    m_productInfo.Assign(info);
}

void CAggregateFilter::SetProcessInfo(const IProcessInfo& info)
{
    // The copy is complete before m_processInfo changes, so the argument may be m_processInfo
    // itself.
    const CProcessInfo copy(info);
    m_processInfo = copy;
    // From here on AddFilter leaves the given input and output counts as they are.
    m_automaticIO = false;
}

// Returns the configuration chosen in Init, or the process info itself when the index selects
// none. With 2 configurations, 0 and 1 select one, while -1 and 2 fall back to the process info.
const IIOConfiguration& CAggregateFilter::GetIOConfiguration() const
{
    const int index = m_currentConfigurationIndex;
    const Containers::IVector<IIOConfiguration>& configurations = m_processInfo.GetIOConfigurations();
    if (index >= 0 && index < configurations.GetCount())
        return configurations.GetItem(index);
    return m_processInfo;
}

// Fills in what the settings leave open before they are fitted to the member. A count below zero
// means open and is taken from the aggregate's configuration; zero is a count like any other and
// stays. Init stores the configuration index before it calls this, as GetIOConfiguration reads it.
void CAggregateFilter::InitSubFilterSettings(CAudioInitSettings& settings, int memberPosition)
{
    const IFilter* member = GetFilter(memberPosition);
    if (member == nullptr)
        return;
    const IIOConfiguration& current = GetIOConfiguration();
    if (settings.inputsCount < 0)
        settings.inputsCount = current.GetInputs().GetCount();
    if (settings.outputsCount < 0)
        settings.outputsCount = current.GetOutputs().GetCount();
    FitInitSettings(member->GetProcessInfo(), settings);
}

const ILegacyPresets& CAggregateFilter::GetLegacyPresets() const
{
    return GetEmptyLegacyPresets();
}

// ---------------------------------------------------------------------------
// Life cycle

void CAggregateFilter::Init(double sampleRate, const CAudioInitSettings& settings)
{
    // This has to come first: GetIOConfiguration reads it just below and again for each member in
    // InitSubFilterSettings.
    m_currentConfigurationIndex = settings.ioConfigurationIndex;
    const IIOConfiguration& configuration = GetIOConfiguration();
    m_currentInputsCount = settings.inputsCount >= 0 ? settings.inputsCount : configuration.GetInputs().GetCount();
    m_currentOutputsCount =
        settings.outputsCount >= 0 ? settings.outputsCount : configuration.GetOutputs().GetCount();

    int largest[kValueKindsCount] = {0, 0, 0, 0, 0};
    for (int i = 0; i < m_filters.GetCount(); ++i)
    {
        CFilterItem& entry = m_filters[i];
        // Makes the first start value after each Init act without a ramp, not only after the first
        // Init.
        entry.m_firstUpdate = true;
        IFilter* member = entry.GetFilter();
        if (member == nullptr)
            continue;

        // Each member gets a fresh copy, so the counts fitted to one member do not carry over to
        // the next.
        CAudioInitSettings memberSettings = settings;
        // The index selects among the aggregate's configurations and would mean something else in
        // a member's own list.
        memberSettings.ioConfigurationIndex = -1;
        // Replaced before both the member and its manager are initialised, so the two work with
        // the same block size.
        if (memberSettings.maxBlockSize <= 0)
            memberSettings.maxBlockSize = kFallbackMaxBlockSize;
        InitSubFilterSettings(memberSettings, i);
        member->Init(sampleRate, memberSettings);

        if (entry.m_bypassManager != nullptr)
        {
            // The manager is set up after its member, which it is given here. The ramp time
            // follows because SetBypassRampTime reaches only managers that exist when it is called
            // and does nothing for an unchanged time.
            entry.m_bypassManager->Init(*member, sampleRate, memberSettings.maxBlockSize);
            entry.m_bypassManager->SetRampTime(m_bypassRampTime);
        }

        for (int kind = 0; kind < kValueKindsCount; ++kind)
            largest[kind] = Larger(largest[kind], GetInputInfosCount(*member, kind));
        ReserveFor(m_memberProperties, *member);
        ReserveFor(m_memberVariations.GetStartProperties(), *member);
        ReserveFor(m_memberVariations.GetEndProperties(), *member);
    }

    // The member variations: as many points of every kind as the caller's
    // variations hold, each parameter point as long as the largest member's
    // parameter list, so that BuildMemberVariations allocates nothing.
    const int pointsCount = Larger(settings.variationPointsCount, 1);
    for (int kind = 0; kind < kValueKindsCount; ++kind)
    {
        CVariationPoints* points = m_memberVariations.GetPoints(kind);
        Core::TDynamicVector<CDynamicParamsValues, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>& storage =
            points->GetStorage();
        // The points are made, sized and then taken back to a count of zero, which leaves their
        // storage in reserve. With variationPointsCount 0 and a largest list of 8 parameters,
        // there is room for 1 point of 8 values.
        storage.SetSize(pointsCount, false);
        for (int p = 0; p < pointsCount; ++p)
            if (storage[p].GetCount() < largest[kind])
                storage[p].SetCount(largest[kind]);
        storage.SetSize(0, false);
    }
    for (int i = 0; i < m_filters.GetCount(); ++i)
        PrepareOwnVariations(m_filters[i], pointsCount);

    // Comes last, since the members must be initialised before they receive values. The defaults
    // take the same way as any other values, through the mappings in SetProperties.
    if (settings.applyDefaults)
    {
        CFilterProperties defaults;
        defaults.Init(*this);
        SetProperties(defaults);
    }
}

// Prepares a variations set that belongs to one member, together with the list of runs that says
// which aggregate parameters go where. It applies only to a member whose values are all
// parameters; others are left with m_ownReady false.
void CAggregateFilter::PrepareOwnVariations(CFilterItem& entry, int pointsCount)
{
    // What an earlier Init left is cleared before the early return, so a member that no longer
    // qualifies does not keep a set marked as ready.
    entry.m_ownReady = false;
    entry.m_ownSteady = false;
    entry.m_ownPointsReady = 0;
    entry.m_mappedRuns.SetSize(0, false);
    entry.m_largestMappedIndex = -1;
    const IFilter* member = entry.GetFilter();
    // A member with strings, curves, surfaces or custom properties is handed
    // items: it reads the shared scratch set, which gives them back after
    // the block.
    if (member == nullptr || !entry.m_defaultProperties.HoldsParamsOnly())
        return;

    const int count = entry.m_paramMappers.GetSize();
    for (int i = 0; i < count; ++i)
    {
        const int source = entry.m_paramMappers[i].index;
        if (source < 0)
            continue;
        entry.m_largestMappedIndex = Larger(entry.m_largestMappedIndex, source);
        const int n = entry.m_mappedRuns.GetSize();
        if (n > 0)
        {
            CFilterItem::CMappedRun& last = entry.m_mappedRuns[n - 1];
            // A run goes on only if both the member's index and the aggregate's index are the next
            // ones. Mappings 4, 5, 6, -1, 7, 2 give three runs: member 0 from source 4 with count
            // 3, member 4 from source 7 with count 1, and member 5 from source 2 with count 1. The
            // largest mapped index is then 7.
            if (last.member + last.count == i && last.source + last.count == source)
            {
                ++last.count;
                continue;
            }
        }
        entry.m_mappedRuns.SetSize(n + 1, false);
        entry.m_mappedRuns[n].member = i;
        entry.m_mappedRuns[n].source = source;
        entry.m_mappedRuns[n].count = 1;
    }

    CFilterPropertiesVariations& own = entry.m_ownVariations;
    ReserveFor(own.GetStartProperties(), *member);
    ReserveFor(own.GetEndProperties(), *member);
    // Every point made now, of the member's count and all zeros: the
    // hand-overs write the mapped parameters' values only.
    Core::TDynamicVector<CDynamicParamsValues, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>& storage =
        own.GetKindPoints(kParamValues).GetStorage();
    storage.SetSize(pointsCount, false);
    for (int p = 0; p < pointsCount; ++p)
    {
        storage[p].SetCount(count);
        storage[p].Fill(0.0);
    }
    // The set starts with no points in use; m_ownPointsReady below keeps the number that were
    // prepared.
    storage.SetSize(0, false);
    // This member takes parameters only, so the other kinds have no points.
    for (int kind = kStringValues; kind < kValueKindsCount; ++kind)
        own.GetKindPoints(kind).GetStorage().SetSize(0, false);
    entry.m_ownPointsReady = pointsCount;
    entry.m_ownReady = true;
}

void CAggregateFilter::Terminate()
{
    for (int i = 0; i < m_filters.GetCount(); ++i)
        if (m_filters[i].GetFilter() != nullptr)
            m_filters[i].GetFilter()->Terminate();
}

// Translates the aggregate's values into those of each member, one member at a time. The scratch
// set is filled anew for each and released right after the call, so its contents are meant for
// that call alone. Since all members share it, two calls must not overlap.
void CAggregateFilter::SetProperties(const IConstFilterProperties& values)
{
    for (int i = 0; i < m_filters.GetCount(); ++i)
    {
        CFilterItem& entry = m_filters[i];
        IFilter* member = entry.GetFilter();
        if (member == nullptr)
            continue;
        BuildMemberProperties(entry, values, m_memberProperties, m_bypassed);
        member->SetProperties(m_memberProperties);
        // The set keeps no member's value alive.
        m_memberProperties.ReleaseValues();
    }
}

// Clears the running state of the members and ends any bypass ramp in progress. The last enable
// value and m_firstUpdate are left alone, so the members' bypass decisions outlast a reset.
void CAggregateFilter::Reset()
{
    for (int i = 0; i < m_filters.GetCount(); ++i)
    {
        CFilterItem& entry = m_filters[i];
        if (entry.GetFilter() != nullptr)
            entry.GetFilter()->Reset();
        if (entry.m_bypassManager != nullptr)
            entry.m_bypassManager->ResetRamp();
    }
}

// A member with a manager is reached through it, as the manager may still be in the middle of a
// bypass change; it must have been given the member by Init. An entry without a filter returns
// false.
bool CAggregateFilter::ProcessMemberSilentInput(CFilterItem& entry, const CProcessingBlock& block)
{
    IFilter* member = entry.GetFilter();
    if (member == nullptr)
        return false;
    if (entry.m_bypassManager != nullptr)
        return entry.m_bypassManager->ProcessSilentInput(block);
    return member->ProcessSilentInput(block);
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
