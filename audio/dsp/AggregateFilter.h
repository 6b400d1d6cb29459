#pragma once

// A filter made of other filters, its members. A subclass builds it in its
// constructor: it adds members one by one (AddFilter), optionally gives the
// member just added an enable parameter (AddBypassParam) or binds its enable
// state to an existing parameter (SetBypassSource), and exposes that member's
// parameters and outputs under the aggregate's own lists (the Map...
// operations). Every building operation acts on the member added last and
// answers the new index in the aggregate's list, or -1 with no change.
//
// From outside the aggregate is one filter with one parameter list, one set
// of outputs, one product description and one process info. Inside it hands
// each member its own values (BuildMemberProperties; BuildMemberVariations
// and HandOverVariations, which keeps a set of its own for each member that
// takes parameters only), runs each member through its click-free bypass
// manager when it has an enable parameter (ProcessMember) and collects the
// members' outputs (UpdateOutputParams, UpdateOutputData).
//
// Ownership: the aggregate owns only the members added as owned; members
// added with owned = false (fields of the subclass object) are never deleted
// nor cloned twice. A copy of an aggregate owns clones of every member and
// refers only to its own members and lists.
//
// The order of processing, the routing of streams between members, latency
// and tail are the subclass's (Clone, GetTailSize, GetLatency, Process and
// ProcessSilentInput are left to it).
//
// Threads: built on one thread before use; afterwards Init, SetProperties,
// SetBypass, Reset, Terminate and processing run under the caller's
// processing lock. No lock of its own. After Init, handing values to members
// and processing allocate nothing.

#include "audio/dsp/AggregateMapping.h"
#include "audio/dsp/BypassManager.h"
#include "audio/dsp/Filter.h"
#include "audio/dsp/FilterProductInfo.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/LegacyPresets.h"
#include "audio/dsp/ParamValueVectors.h"
#include "audio/dsp/ProcessInfo.h"
#include "audio/dsp/PropertiesVariations.h"
#include "datamodel/objects/DescriptionCollections.h"
#include "foundation/core/DynamicVector.h"
#include "foundation/core/Ownership.h"

#include <cstring>

namespace Tavrel {
namespace Audio {
namespace DSP {

class CAggregateFilter : public virtual IFilter
{
public:
    typedef DataModel::Objects::IConstParamInfo IConstParamInfo;
    typedef DataModel::Objects::IConstStringInfo IConstStringInfo;
    typedef DataModel::Objects::IConstCurveInfo IConstCurveInfo;
    typedef DataModel::Objects::IConstSurfaceInfo IConstSurfaceInfo;
    typedef DataModel::Objects::IConstCustomPropertyInfo IConstCustomPropertyInfo;

    // Decides from the controlling parameter value whether a member is
    // enabled (true) or bypassed (false).
    typedef bool (*EnableCondition)(double value);

    // How one member input parameter gets its value: from the aggregate input
    // parameter `index`, or, while index is -1, the fixed value.
    struct CFilterParamMapper
    {
        int index = -1;
        double fixedValue = 0.0;
    };

    // Where an aggregate output comes from: output `index` of the member at
    // `position`; position -1 for an output the aggregate itself produces.
    struct MappedFilterItem
    {
        int position = -1;
        int index = -1;
    };

    // One member with its enable state, its mapping and its default values.
    class CFilterItem
    {
    public:
        CFilterItem();
        // Copies the bypass index, the enable condition, both mappings, the
        // flags and the default values; the member becomes an owned clone of
        // the other's member, the bypass manager a copy of the other's bound
        // to that clone.
        CFilterItem(const CFilterItem& other);
        // The same; the previous member is deleted first when it was owned
        // and differs from the new one.
        CFilterItem& operator=(const CFilterItem& other);
        // Releases the bypass manager and deletes the member when owned.
        ~CFilterItem();

        // Stores the member (deleting the previous one when it was owned and
        // differs), sizes both mappings to the member's inputs (fixed values
        // = the parameters' defaults, custom properties unmapped) and fills
        // the default values from the member's input descriptions. A null
        // member empties the mappings and the defaults.
        void SetFilter(IFilter* filter, bool owned);
        // Null for an entry without a member.
        IFilter* GetFilter() const { return m_filter.Get(); }
        bool IsFilterOwned() const { return m_filter.IsOwned(); }

        // The aggregate input parameter that controls the enable state, -1
        // for none.
        int GetBypassParamIndex() const { return m_bypassParamIndex; }
        // Null until an enable parameter or source is bound.
        CFilterBypassManager* GetBypassManager() const { return m_bypassManager; }
        EnableCondition GetEnableCondition() const { return m_enableCondition; }
        // The member's enable state as last evaluated (true = bypassed).
        bool IsFilterBypassed() const { return m_filterBypassed; }
        // True until the next hand-over of values, which then flags every
        // unmapped value as changed.
        bool IsFirstUpdate() const { return m_firstUpdate; }
        void SetFirstUpdate(bool firstUpdate) { m_firstUpdate = firstUpdate; }

        int GetParamMappersCount() const { return m_paramMappers.GetSize(); }
        // The caller keeps the index below the count.
        const CFilterParamMapper& GetParamMapper(int index) const { return m_paramMappers[index]; }
        int GetCustomPropertyMappingsCount() const { return m_customPropertyMappings.GetSize(); }
        // The aggregate input custom property driving the member's custom
        // property `index`, or -1; the caller keeps the index below the count.
        int GetCustomPropertyMapping(int index) const { return m_customPropertyMappings[index]; }
        // The member's default input values.
        const CFilterProperties& GetDefaultProperties() const { return m_defaultProperties; }

    private:
        friend class CAggregateFilter;

        void CopyFrom(const CFilterItem& other);
        void ReleaseBypassManager();

        int m_bypassParamIndex;
        CFilterBypassManager* m_bypassManager;
        // Beside the manager: both are read for every block.
        Core::TOwnership<IFilter> m_filter;
        Core::TDynamicVector<CFilterParamMapper, Core::CStepGrowthStrategy, Core::TMemoryCopier> m_paramMappers;
        Core::TDynamicVector<int, Core::CStepGrowthStrategy, Core::TMemoryCopier> m_customPropertyMappings;
        bool m_firstUpdate;
        bool m_filterBypassed;
        EnableCondition m_enableCondition;
        // The controlling value evaluated last (m_filterBypassed is its
        // result): a start value that repeats the previous block's end
        // decides nothing new while the manager holds the state it gives.
        double m_enableValue;
        bool m_enableKnown;
        CFilterProperties m_defaultProperties;

        // `count` member parameters from `member` on follow as many aggregate
        // parameters from `source` on (a member mapped whole is one run).
        struct CMappedRun
        {
            int member;
            int source;
            int count;
        };
        Core::TDynamicVector<CMappedRun, Core::CStepGrowthStrategy, Core::TMemoryCopier> m_mappedRuns;
        // The member's own view of a block's variations, for a member that
        // takes parameters only (PrepareOwnVariations, at Init). Its fixed
        // values, their clean flags and the zeros of their ramps stay from
        // one block to the next once a hand-over after the first has written
        // them, so a block rewrites only the mapped parameters. It never
        // holds an item, so nothing it is handed outlives the block.
        CFilterPropertiesVariations m_ownVariations;
        // The largest aggregate index among m_mappedRuns, -1 for none.
        int m_largestMappedIndex;
        // Leading parameter points of the own set that hold the member's
        // count with zeros at every fixed parameter.
        int m_ownPointsReady;
        // The own set is prepared for the current mapping (Init made it and
        // no building operation changed the entry since).
        bool m_ownReady;
        // The own set holds a complete hand-over made after the first one.
        bool m_ownSteady;
    };

    // An empty aggregate with room for `memberCapacity` members.
    explicit CAggregateFilter(int memberCapacity = 0);
    // An independent copy: every member becomes an owned clone, every
    // description and output value refers to the copy's own members and
    // lists. The source must not be processing meanwhile.
    CAggregateFilter(const CAggregateFilter& other);
    CAggregateFilter& operator=(const CAggregateFilter&) = delete;
    ~CAggregateFilter() override;

    // ---- IFilter ----------------------------------------------------------

    // Clone, GetTailSize, GetLatency, Process and ProcessSilentInput are the
    // subclass's.
    const IConstFilterProductInfo& GetProductInfo() const override { return m_productInfo; }
    // Initialises every member (and its bypass manager) for the rate and the
    // channel layout, makes the next hand-over complete and reserves the
    // scratch sets; applies the aggregate's defaults when asked to. A largest
    // block that is not given (0 or less) reaches members and bypass managers
    // as kFallbackMaxBlockSize, so that their blocks up to that size
    // allocate nothing either.
    void Init(double sampleRate, const CAudioInitSettings& settings) override;

    // The largest block assumed when Init is not told one.
    static const int kFallbackMaxBlockSize = 256;
    // Terminate of every member, in order.
    void Terminate() override;

    const IConstParamInfos& GetInputParamInfos() const override { return m_inputParamInfos; }
    const IConstStringInfos& GetInputStringInfos() const override { return m_inputStringInfos; }
    const IConstCurveInfos& GetInputCurveInfos() const override { return m_inputCurveInfos; }
    const IConstSurfaceInfos& GetInputSurfaceInfos() const override { return m_inputSurfaceInfos; }
    const IConstCustomPropertyInfos& GetInputCustomPropertyInfos() const override
    {
        return m_inputCustomPropertyInfos;
    }
    // Hands every member its values (re-evaluating its enable state), one
    // member at a time, through the member property set.
    void SetProperties(const IConstFilterProperties& values) override;

    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    // The alternative chosen by Init when it lies inside the list, otherwise
    // the main configuration.
    const IIOConfiguration& GetIOConfiguration() const override;

    // Reset of every member; running fades of the bypass managers end at
    // once.
    void Reset() override;
    // True when every member handles bypass itself or has a bypass manager.
    bool HandlesBypass() const override;
    void SetBypass(bool bypassed) override;
    Serialization::ISerializable* GetInternalState() override { return nullptr; }
    IOutputDataSync* GetOutputDataSync() override { return nullptr; }
    // UpdateOutputParams of every member, then TakeMemberOutputParams.
    void UpdateOutputParams() override;
    // UpdateOutputData of every member, then TakeMemberOutputData.
    void UpdateOutputData() override;
    // The second halves of both, for a subclass that has updated every
    // member itself (reaching them as their own types): copies the members'
    // mapped output parameter values; takes their mapped strings, curves,
    // surfaces and custom properties and moves their dirty flags over.
    void TakeMemberOutputParams();
    void TakeMemberOutputData();

    const IConstParamInfos& GetOutputParamInfos() const override { return m_outputParamInfos; }
    const Containers::IConstValueVector<double>& GetOutputParamValues() const override { return m_outputParamValues; }
    const IConstParamInfos& GetPrivateOutputParamInfos() const override { return m_privateOutputParamInfos; }
    const Containers::IConstValueVector<double>& GetPrivateOutputParamValues() const override
    {
        return m_privateOutputParamValues;
    }
    const IConstStringInfos& GetOutputStringInfos() const override { return m_outputStringInfos; }
    const Containers::IConstValueVector<const char*>& GetOutputStrings() const override { return m_outputStrings; }
    IDirtyFlags& GetOutputStringsDirty() override { return m_outputStringsDirty; }
    const IConstCurveInfos& GetOutputCurveInfos() const override { return m_outputCurveInfos; }
    const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const override
    {
        return m_outputCurves;
    }
    IDirtyFlags& GetOutputCurvesDirty() override { return m_outputCurvesDirty; }
    const IConstSurfaceInfos& GetOutputSurfaceInfos() const override { return m_outputSurfaceInfos; }
    const Containers::IConstValueVector<const Math::IBinaryFunction&>& GetOutputSurfaces() const override
    {
        return m_outputSurfaces;
    }
    IDirtyFlags& GetOutputSurfacesDirty() override { return m_outputSurfacesDirty; }
    const IConstCustomPropertyInfos& GetOutputCustomPropertyInfos() const override
    {
        return m_outputCustomPropertyInfos;
    }
    const Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>&
    GetOutputCustomProperties() const override
    {
        return m_outputCustomProperties;
    }
    IDirtyFlags& GetOutputCustomPropertiesDirty() override { return m_outputCustomPropertiesDirty; }
    // The shared empty list.
    const ILegacyPresets& GetLegacyPresets() const override;

    // ---- The aggregate's own virtual operations ---------------------------

    // Copies every text and the category into the aggregate's own product
    // description.
    virtual void SetProductInfo(const IConstFilterProductInfo& info);
    // Copies the main configuration, the alternatives and the default index;
    // from then on added members no longer widen the process info.
    virtual void SetProcessInfo(const IProcessInfo& info);
    // Completes the settings a member is initialised with: negative channel
    // counts become the current configuration's, then the member's process
    // info picks its best configuration and lowers the counts to it. Nothing
    // for a position without a member.
    virtual void InitSubFilterSettings(CAudioInitSettings& settings, int memberPosition);

    // ---- Building (the subclass's constructor) ----------------------------

    // Appends a member and reserves the member property set for it; while
    // automatic I/O is on, the main configuration grows to the member's
    // channel counts.
    void AddFilter(IFilter* filter, bool owned = true);
    // An on/off enable parameter ("Off;On") for the last member: answers its
    // aggregate input parameter index, or -1 when there is no member or the
    // last member already has an enable parameter or source.
    int AddBypassParam(const char* name, bool defaultOn);
    // Binds the last member's enable state to the existing aggregate input
    // parameter `paramIndex` (enabled while `condition` answers true, or,
    // without a condition, while the value is 0.5 or more). Nothing changes
    // without a member, when the last member already has an enable parameter
    // or source, or for an index outside the input parameter list.
    void SetBypassSource(int paramIndex, EnableCondition condition = nullptr);
    // The fade time of every member's bypass manager, in milliseconds.
    void SetBypassRampTime(double milliseconds);
    double GetBypassRampTime() const { return m_bypassRampTime; }

    // Input parameters. memberIndex counts in the last member's input
    // parameter list; out of it every operation answers -1 and changes
    // nothing. A null prefix or suffix counts as empty.
    int MapInputParam(int memberIndex, const IConstParamInfo* replacement = nullptr);
    int MapInputParamWithPrefix(int memberIndex, const char* prefix, const char* suffix = nullptr);
    int MapAllInputParams(const char* prefix = nullptr, const char* suffix = nullptr);
    // Holds the member parameter at `value` while it is not mapped; answers
    // the member's position.
    int SetFixedParamValue(int memberIndex, double value);
    // An aggregate input parameter that no member follows (works without
    // members); the subclass reads its value from the properties it gets.
    int AddInputParam(const IConstParamInfo& info);

    // Input custom properties.
    int MapInputCustomProperty(int memberIndex, const IConstCustomPropertyInfo* replacement = nullptr);
    int MapAllInputCustomProperties(const char* prefix = nullptr, const char* suffix = nullptr);

    // Outputs of the last member; each answers the new index in the
    // aggregate's list of that kind.
    int MapOutputParam(int memberIndex, const IConstParamInfo* replacement = nullptr);
    int MapPrivateOutputParam(int memberIndex, const IConstParamInfo* replacement = nullptr);
    int MapOutputString(int memberIndex, const IConstStringInfo* replacement = nullptr);
    int MapOutputCurve(int memberIndex, const IConstCurveInfo* replacement = nullptr);
    int MapOutputSurface(int memberIndex, const IConstSurfaceInfo* replacement = nullptr);
    int MapOutputCustomProperty(int memberIndex, const IConstCustomPropertyInfo* replacement = nullptr);
    int MapAllOutputParams(const char* prefix = nullptr, const char* suffix = nullptr);
    int MapAllPrivateOutputParams(const char* prefix = nullptr, const char* suffix = nullptr);
    int MapAllOutputStrings(const char* prefix = nullptr, const char* suffix = nullptr);
    int MapAllOutputCurves(const char* prefix = nullptr, const char* suffix = nullptr);
    int MapAllOutputSurfaces(const char* prefix = nullptr, const char* suffix = nullptr);
    int MapAllOutputCustomProperties(const char* prefix = nullptr, const char* suffix = nullptr);
    // An output curve of the aggregate itself (a copy of `info` in the own
    // list), flagged changed. Until the subclass sets a function for it
    // (SetOutputCurve) it reads as the description's default function.
    int AddOutputCurve(const IConstCurveInfo& info);
    // The function an aggregate-level curve shows (not owned; null: the
    // description's default again). The subclass sets the curve's dirty flag
    // itself. Nothing for an index out of the list.
    void SetOutputCurve(int index, const Math::IFunction* curve);

    // ---- Members ----------------------------------------------------------

    int GetFilterCount() const { return m_filters.GetCount(); }
    // Null for a position out of the member list. Inline: chains look their
    // members up several times a block.
    CFilterItem* GetFilterItem(int position)
    {
        return position >= 0 && position < m_filters.GetCount() ? &m_filters[position] : nullptr;
    }
    const CFilterItem* GetFilterItem(int position) const
    {
        return position >= 0 && position < m_filters.GetCount() ? &m_filters[position] : nullptr;
    }
    // Null for a position out of the list or an entry without a member.
    IFilter* GetFilter(int position) const
    {
        const CFilterItem* entry = GetFilterItem(position);
        return entry != nullptr ? entry->GetFilter() : nullptr;
    }
    // Where an aggregate output comes from; null for an index out of the
    // list of that kind (kinds: 0 parameters, 1 strings, 2 curves, 3
    // surfaces, 4 custom properties; private output parameters below).
    const MappedFilterItem* GetOutputItem(int kind, int index) const;
    const MappedFilterItem* GetPrivateOutputParamItem(int index) const;

    // ---- Run time (the subclass's processing) -----------------------------

    // Writes one member's complete input values into memberValues: values of
    // mapped inputs with the aggregate's flags, fixed and default values
    // flagged changed only on the first hand-over; re-evaluates the member's
    // enable state.
    void BuildMemberProperties(CFilterItem& entry, const IConstFilterProperties& aggregateValues,
                               CFilterProperties& memberValues, bool aggregateBypassed);
    // A member's view of a block's variations: its start and end values and
    // the ramps of its mapped parameters (none for fixed ones).
    void BuildMemberVariations(CFilterItem& entry, const IConstFilterPropertiesVariations& aggregateVariations,
                               CFilterPropertiesVariations& memberVariations, bool aggregateBypassed);
    // The same view, built where the member is to read it: in the member's
    // own set when it takes parameters only (after Init; a block that
    // follows a complete hand-over from a plain source of the same sizes
    // rewrites only the mapped parameters), otherwise in the shared scratch
    // set (GetMemberVariations), which the caller releases after the block.
    // The member sees the same values, flags, ramps and enable state either
    // way.
    // Inline for the steady own sets (every member of a chain reaches it in
    // every block): a member that follows no aggregate parameter has only
    // its enable state evaluated, the others their mapped parameters
    // rewritten.
    const CFilterPropertiesVariations& HandOverVariations(CFilterItem& entry,
                                                          const IConstFilterPropertiesVariations& aggregateVariations,
                                                          bool aggregateBypassed)
    {
        if (entry.m_ownReady && entry.m_ownSteady && !entry.m_firstUpdate)
        {
            if (entry.m_mappedRuns.GetSize() == 0)
            {
                if (entry.m_bypassParamIndex >= 0 && entry.m_bypassManager != nullptr)
                    EvaluateMemberEnableOverBlock(aggregateVariations, entry, aggregateBypassed);
                return entry.m_ownVariations;
            }
            if (HandOverMappedParams(entry, aggregateVariations, aggregateBypassed))
                return entry.m_ownVariations;
        }
        return HandOverVariationsChecked(entry, aggregateVariations, aggregateBypassed);
    }
    // A block's parameter values, flags and points read in place from plain
    // variations whose start set, end set, flags and points all hold the
    // same count: what every member's steady hand-over reads. A chain reads
    // them once for all of its members.
    struct CPlainBlockParams
    {
        const double* startValues;
        const double* endValues;
        const Core::CDirty* startFlags;
        const Core::CDirty* endFlags;
        const CDynamicParamsValues* points;
        int count;
        int pointsCount;
    };
    // Fills `params` and says true where the variations are plain and alike
    // in size as above; false otherwise (`params` then means nothing).
    static bool ReadPlainBlockParams(const IConstFilterPropertiesVariations& variations, CPlainBlockParams& params);
    // HandOverVariations with the block's parameters read already: `plain`
    // is what ReadPlainBlockParams gave for these variations, null where it
    // said false.
    const CFilterPropertiesVariations& HandOverVariations(CFilterItem& entry,
                                                          const IConstFilterPropertiesVariations& aggregateVariations,
                                                          const CPlainBlockParams* plain, bool aggregateBypassed)
    {
        if (entry.m_ownReady && entry.m_ownSteady && !entry.m_firstUpdate)
        {
            if (entry.m_mappedRuns.GetSize() == 0)
            {
                if (entry.m_bypassParamIndex >= 0 && entry.m_bypassManager != nullptr)
                {
                    if (plain != nullptr)
                        EvaluateMemberEnableOverBlock(CParamsInPlace(plain->startValues, plain->count),
                                                      CParamsInPlace(plain->endValues, plain->count), entry,
                                                      aggregateBypassed);
                    else
                        EvaluateMemberEnableOverBlock(aggregateVariations, entry, aggregateBypassed);
                }
                return entry.m_ownVariations;
            }
            // Only plain variations alike in size are handed over this way.
            if (plain != nullptr && HandOverMappedParams(entry, *plain, aggregateBypassed))
                return entry.m_ownVariations;
        }
        return HandOverVariationsChecked(entry, aggregateVariations, aggregateBypassed);
    }
    // Processes one member: through its bypass manager when it has one,
    // nothing for an entry without a member.
    void ProcessMember(CFilterItem& entry, const CProcessingBlock& block)
    {
        IFilter* member = entry.GetFilter();
        if (member == nullptr)
            return;
        if (entry.m_bypassManager != nullptr)
            entry.m_bypassManager->Process(block);
        else
            member->Process(block);
    }
    // The same for a silent block; false for an entry without a member.
    bool ProcessMemberSilentInput(CFilterItem& entry, const CProcessingBlock& block);

    bool IsBypassed() const { return m_bypassed; }
    // The configuration index and channel counts of the last Init (-1, 0, 0
    // before).
    int GetCurrentConfigurationIndex() const { return m_currentConfigurationIndex; }
    int GetCurrentInputsCount() const { return m_currentInputsCount; }
    int GetCurrentOutputsCount() const { return m_currentOutputsCount; }
    bool IsAutomaticIO() const { return m_automaticIO; }

protected:
    // Scratch space for the subclass's processing: the member variations
    // that BuildMemberVariations fills for one member at a time (reserved by
    // Init; HandOverVariations uses it for members with other kinds of
    // inputs than parameters), and the member property set.
    CFilterPropertiesVariations& GetMemberVariations() { return m_memberVariations; }
    CFilterProperties& GetMemberProperties() { return m_memberProperties; }

private:
    typedef DataModel::Objects::CParamInfoCollection COwnParamInfos;
    typedef DataModel::Objects::CStringInfoCollection COwnStringInfos;
    typedef DataModel::Objects::CCurveInfoCollection COwnCurveInfos;
    typedef DataModel::Objects::CSurfaceInfoCollection COwnSurfaceInfos;
    typedef DataModel::Objects::CCustomPropertyInfoCollection COwnCustomPropertyInfos;
    typedef TConstVectorMapper<IConstParamInfo> CParamMapper;
    typedef TConstVectorMapper<IConstStringInfo> CStringMapper;
    typedef TConstVectorMapper<IConstCurveInfo> CCurveMapper;
    typedef TConstVectorMapper<IConstSurfaceInfo> CSurfaceMapper;
    typedef TConstVectorMapper<IConstCustomPropertyInfo> CCustomPropertyMapper;
    typedef Core::TDynamicVector<MappedFilterItem, Core::CStepGrowthStrategy, Core::TMemoryCopier> CMappedItems;
    // Consecutive output items of one member position: the items [first,
    // end). Kept as the items are appended, so that the collection of the
    // members' outputs, which runs every block, walks the runs instead of
    // finding them among the items. Items of the aggregate itself (position
    // -1) have no run.
    struct CMemberRun
    {
        int position = -1;
        int first = 0;
        int end = 0;
    };
    typedef Core::TDynamicVector<CMemberRun, Core::CStepGrowthStrategy, Core::TMemoryCopier> CMemberRuns;

    // The member entries, each allocated on its own so that growing the list
    // never copies (and so never clones) a member. Deletes its entries when
    // released; declared first, it is released last.
    class CFilterItems
    {
    public:
        explicit CFilterItems(int capacity);
        ~CFilterItems();
        CFilterItems(const CFilterItems&) = delete;
        CFilterItems& operator=(const CFilterItems&) = delete;

        int GetCount() const { return m_items.GetSize(); }
        CFilterItem& operator[](int index) const { return *m_items[index]; }
        // Takes ownership of the entry.
        void Append(CFilterItem* item);

    private:
        Core::TDynamicVector<CFilterItem*, Core::CStepGrowthStrategy, Core::TMemoryCopier> m_items;
    };

    // The last entry when it has a member, otherwise null.
    CFilterItem* GetLastMemberEntry() const;
    int GetLastPosition() const { return m_filters.GetCount() - 1; }
    // The member's enable state from its controlling value. `managerState`
    // is the state last handed to the member's manager during the current
    // hand-over (-1 before the first: 0 enabled, 1 bypassed); an evaluation
    // that arrives at the same state does not call the manager again, which
    // would change nothing. The value is remembered with the result.
    void EvaluateMemberEnable(CFilterItem& entry, double value, bool aggregateBypassed, int& managerState);
    // The same from a reader of the aggregate's parameter values (GetCount,
    // GetValue); values that do not reach the controlling parameter leave
    // the state as it was.
    template <class Params>
    void EvaluateMemberEnableFrom(const Params& params, CFilterItem& entry, bool aggregateBypassed, int& managerState)
    {
        const int index = entry.m_bypassParamIndex;
        if (index >= 0 && entry.m_bypassManager != nullptr && index < params.GetCount())
            EvaluateMemberEnable(entry, params.GetValue(index), aggregateBypassed, managerState);
    }
    // The enable state from the start values, then from the end values, as a
    // block's hand-over evaluates it; the first-update flag is cleared in
    // between. An end value bit for bit equal to the start value decides
    // nothing new (the state, the manager and the flag are already where it
    // would leave them) and is not evaluated again; nor is a start value bit
    // for bit equal to the value evaluated last while the manager holds the
    // state it gives with the aggregate's. The manager is called only for a
    // state it does not hold.
    template <class Params>
    __attribute__((always_inline)) void EvaluateMemberEnableOverBlock(const Params& start, const Params& end,
                                                                      CFilterItem& entry, bool aggregateBypassed)
    {
        const int index = entry.m_bypassParamIndex;
        if (index < 0 || entry.m_bypassManager == nullptr)
        {
            entry.m_firstUpdate = false;
            return;
        }
        const bool startReaches = index < start.GetCount();
        const bool endReaches = index < end.GetCount();
        const double startValue = startReaches ? start.GetValue(index) : 0.0;
        const double endValue = endReaches ? end.GetValue(index) : 0.0;
        // The block of a member whose controlling value holds (every block
        // but the few that move it): start and end repeat the value
        // evaluated last and the manager holds the state it gives, so there
        // is nothing to decide and the first-update flag is clear already.
        // One test of the manager's state is enough here: it cannot hold
        // both states.
        if (startReaches && endReaches && entry.m_enableKnown && !entry.m_firstUpdate)
        {
            const bool held = entry.m_bypassManager->HoldsBypass(entry.m_filterBypassed || aggregateBypassed);
            if (held && SameBits(startValue, entry.m_enableValue) && SameBits(endValue, startValue))
                return;
            // The block of a member whose controlling value moves without
            // crossing its condition (automation inside the enabled or the
            // bypassed range): both values give the state the manager
            // holds, so the evaluations would only remember the end value.
            // (The condition is a plain function of the value.)
            if (held && IsBypassedBy(entry, startValue) == entry.m_filterBypassed &&
                IsBypassedBy(entry, endValue) == entry.m_filterBypassed)
            {
                entry.m_enableValue = endValue;
                return;
            }
        }
        EvaluateMemberEnableOverBlock(entry, startValue, startReaches, endValue, endReaches, aggregateBypassed);
    }
    // The same from a block's start and end sets, read in place where the
    // variations are plain.
    void EvaluateMemberEnableOverBlock(const IConstFilterPropertiesVariations& variations, CFilterItem& entry,
                                       bool aggregateBypassed)
    {
        if (const CFilterPropertiesVariations* plain = AsPlainVariations(variations))
            EvaluateMemberEnableOverBlock(CParamsInPlace(plain->GetStartSet()), CParamsInPlace(plain->GetEndSet()),
                                          entry, aggregateBypassed);
        else
            EvaluateMemberEnableOverBlock(CParamsView(variations.GetStartProperties().GetParamValues()),
                                          CParamsView(variations.GetEndProperties().GetParamValues()), entry,
                                          aggregateBypassed);
    }
    // The parameter values of a plain set, read in place.
    class CParamsInPlace
    {
    public:
        explicit CParamsInPlace(const CFilterProperties& set)
            : m_values(set.GetParams().GetData()), m_count(set.GetParams().GetSize())
        {
        }
        CParamsInPlace(const double* values, int count) : m_values(values), m_count(count) {}
        int GetCount() const { return m_count; }
        double GetValue(int index) const { return m_values[index]; }

    private:
        const double* m_values;
        int m_count;
    };
    // The whole hand-over (HandOverVariations' other cases): into the
    // scratch set, or a complete one into the member's own set.
    const CFilterPropertiesVariations& HandOverVariationsChecked(
        CFilterItem& entry, const IConstFilterPropertiesVariations& aggregateVariations, bool aggregateBypassed);
    // The same from the controlling parameter's start and end values (each
    // with whether the set reaches it).
    void EvaluateMemberEnableOverBlock(CFilterItem& entry, double startValue, bool startReaches, double endValue,
                                       bool endReaches, bool aggregateBypassed);
    static bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; }
    // The member's bypass state for a controlling value: its condition's
    // answer turned round, or, without one, below 0.5 (not-a-number counts
    // as bypassed).
    static bool IsBypassedBy(const CFilterItem& entry, double value)
    {
        return entry.m_enableCondition != nullptr ? !entry.m_enableCondition(value) : !(value >= 0.5);
    }
    // The strings, curves, surfaces and custom properties of one hand-over.
    static void HandOverOtherKinds(CFilterItem& entry, const IConstFilterProperties& aggregateValues,
                                   CFilterProperties& memberValues, bool firstUpdate);
    void CreateBypassManager(CFilterItem& entry);
    // Grows each kind of `properties` to at least the member's input counts.
    static void ReserveFor(CFilterProperties& properties, const IFilter& filter);
    // Makes the entry's own variations set for `pointsCount` points and its
    // list of mapped parameters (nothing for a member with other kinds of
    // inputs than parameters).
    static void PrepareOwnVariations(CFilterItem& entry, int pointsCount);
    // A block's hand-over into a steady own set: the mapped parameters only.
    // False, having changed nothing, when the member's own set cannot take
    // the block's parameters.
    bool HandOverMappedParams(CFilterItem& entry, const CPlainBlockParams& plain, bool aggregateBypassed);
    // The same with the block's parameters read first (false, having
    // changed nothing, where ReadPlainBlockParams says false).
    bool HandOverMappedParams(CFilterItem& entry, const IConstFilterPropertiesVariations& aggregateVariations,
                              bool aggregateBypassed);

    void RedirectCopy(const CAggregateFilter& source);
    void RefreshOutputPointers();

    // Fields in order.
    CFilterItems m_filters;
    CFilterProperties m_memberProperties;
    CFilterPropertiesVariations m_memberVariations;
    bool m_bypassed;
    COwnParamInfos m_ownParamInfos;
    COwnStringInfos m_ownStringInfos;
    COwnCurveInfos m_ownCurveInfos;
    COwnSurfaceInfos m_ownSurfaceInfos;
    COwnCustomPropertyInfos m_ownCustomPropertyInfos;
    CProcessInfo m_processInfo;
    bool m_automaticIO;
    int m_currentConfigurationIndex;
    CFilterProductInfo m_productInfo;
    double m_bypassRampTime;

    // Mapping: input mappers, output mappers with their items, output values
    // and output dirty flags.
    CParamMapper m_inputParamInfos;
    CStringMapper m_inputStringInfos;
    CCurveMapper m_inputCurveInfos;
    CSurfaceMapper m_inputSurfaceInfos;
    CCustomPropertyMapper m_inputCustomPropertyInfos;
    CParamMapper m_outputParamInfos;
    CMappedItems m_outputParamItems;
    CMemberRuns m_outputParamRuns;
    CParamMapper m_privateOutputParamInfos;
    CMappedItems m_privateOutputParamItems;
    CMemberRuns m_privateOutputParamRuns;
    CStringMapper m_outputStringInfos;
    CMappedItems m_outputStringItems;
    CMemberRuns m_outputStringRuns;
    CCurveMapper m_outputCurveInfos;
    CMappedItems m_outputCurveItems;
    CMemberRuns m_outputCurveRuns;
    CSurfaceMapper m_outputSurfaceInfos;
    CMappedItems m_outputSurfaceItems;
    CMemberRuns m_outputSurfaceRuns;
    CCustomPropertyMapper m_outputCustomPropertyInfos;
    CMappedItems m_outputCustomPropertyItems;
    CMemberRuns m_outputCustomPropertyRuns;
    CDynamicParamsValues m_privateOutputParamValues;
    CDynamicParamsValues m_outputParamValues;
    COutputTexts m_outputStrings;
    COutputCurves m_outputCurves;
    COutputSurfaces m_outputSurfaces;
    COutputCustomProperties m_outputCustomProperties;
    CDirtyFlags m_outputStringsDirty;
    CDirtyFlags m_outputCurvesDirty;
    CDirtyFlags m_outputSurfacesDirty;
    CDirtyFlags m_outputCustomPropertiesDirty;

    int m_currentInputsCount;
    int m_currentOutputsCount;
};

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
