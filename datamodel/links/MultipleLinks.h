#pragma once

// Multiple links: a list of source objects followed and one combined value
// written into every object of a list of targets. Parameter sources are
// combined by a mux function (maximum, minimum, mean, their negations or an
// ordered comparison), passed through a response function and optionally
// clamped, mirrored and mapped into each target's range; a trigger range can
// restrict which source changes count. Curve sources are combined into one
// function (sum, difference, product or quotient); string sources are joined
// with a separator.
//
// The same object may be a source and a target at once: the parameter and
// curve links do not write a changed source back (the string link does), and
// the link's own writes do not set it off again.

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/links/CaptureLink.h"
#include "datamodel/objects/CurveInfo.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/ResponseCurves.h"
#include "datamodel/objects/StringInfo.h"
#include "foundation/containers/Iterators.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "foundation/core/Enable.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/Ownership.h"
#include "foundation/core/Value.h"
#include "foundation/containers/Iterators.h"
#include "math/FunctionAggregates.h"

#include <vector>

namespace Tavrel {

namespace DataModel {

// The common part of the multiple links. Sources stay subscribed while the
// link is disabled or paused; the handlers look at the flags. The link takes
// no lock: all notifications must arrive on the thread that changes the
// linked objects. Sources and targets must outlive the link or be removed
// first.
template <class Source, class Target>
class TMultipleCaptureObjectLink : public virtual Core::IEnable, public virtual IDisconnectAndPause
{
public:
    typedef Source SourceType;
    typedef Target TargetType;
    typedef Core::TArgCommandWrapper<Core::TArgCommand<TMultipleCaptureObjectLink, Source*>> CSourceCommand;

    // A followed source and the three commands subscribed to its events.
    class CItem
    {
    public:
        Source* source;
        Core::ICommand* beginCaptureCommand;
        Core::ICommand* endCaptureCommand;
        Core::ICommand* valueCommand;
    };

    // Empty, disabled, not paused.
    TMultipleCaptureObjectLink()
        : m_enabled(false),
          m_paused(false),
          m_triggerOnModify(false),
          m_updating(false),
          m_beginningGestures(false),
          m_endingGestures(false)
    {
    }

    TMultipleCaptureObjectLink(const TMultipleCaptureObjectLink&) = delete;
    TMultipleCaptureObjectLink& operator=(const TMultipleCaptureObjectLink&) = delete;

    // Gestures the link began on its targets are ended: a target left in an
    // edit gesture would stay in it for good.
    ~TMultipleCaptureObjectLink() override
    {
        SetEnabled(false);
        EndHeldGestures();
        RemoveAll();
    }

    // IConstEnable / IEnable
    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }

    // Enabling begins the targets' gestures when a source is in one and
    // writes every target (unless trigger on modify). Disabling leaves the
    // gestures the link began open.
    void SetEnabled(bool enabled) override
    {
        const bool old = m_enabled;
        if (enabled && !old)
        {
            m_enabled = true;
            if (!m_paused && IsSomeSourceCaptured())
            {
                m_beginningGestures = true;
                BeginTargetGestures(nullptr);
                m_beginningGestures = false;
            }
            if (!m_triggerOnModify && !m_paused && !m_updating)
                RunUpdate(nullptr);
        }
        else if (!enabled)
        {
            m_enabled = false;
        }
        if (m_enabled != old)
            m_enabledChangedEvent.Notify();
    }

    // IDisconnectAndPause. Resuming an enabled link disables and re-enables
    // it: the enabled-changed event fires twice and the targets are written.
    void SetPaused(bool paused) override
    {
        if (paused == m_paused)
            return;
        m_paused = paused;
        if (!paused && m_enabled)
        {
            SetEnabled(false);
            SetEnabled(true);
        }
    }
    bool IsPaused() const { return m_paused; }

    // Drops the targets and the sources; the enabled flag keeps its value.
    // Gestures the link began on the targets are ended first.
    void Disconnect() override
    {
        EndHeldGestures();
        m_targets.clear();
        RemoveAll();
    }

    // Writes the targets from the sources: `changed` is the source that
    // changed, or null for a write of every target.
    virtual void Update(Source* changed) = 0;

    // Null is ignored. The new source's change is written at once when the
    // link is effective (unless trigger on modify).
    void AddSource(Source* source)
    {
        if (source == nullptr)
            return;
        CItem* item = new CItem;
        item->source = source;
        item->beginCaptureCommand = new CSourceCommand(this, &TMultipleCaptureObjectLink::OnSourceBeginCapture, source);
        item->endCaptureCommand = new CSourceCommand(this, &TMultipleCaptureObjectLink::OnSourceEndCapture, source);
        item->valueCommand = new CSourceCommand(this, &TMultipleCaptureObjectLink::OnSourceValueChanged, source);
        source->GetBeginCaptureEvent().Connect(item->beginCaptureCommand);
        source->GetEndCaptureEvent().Connect(item->endCaptureCommand);
        source->GetValueChangedEvent().Connect(item->valueCommand);
        m_sources.push_back(item);
        OnSourcesAdded();
        if (m_enabled && !m_triggerOnModify && !m_paused && !m_updating)
            RunUpdate(source);
    }

    // Null is ignored. An effective link writes every target at once (unless
    // trigger on modify).
    void AddTarget(Target* target)
    {
        if (target == nullptr)
            return;
        m_targets.push_back(target);
        if (m_enabled && !m_triggerOnModify && !m_paused && !m_updating)
            RunUpdate(nullptr);
    }

    // Unsubscribes from every source and empties the source list. The
    // targets stay; nothing is written.
    void RemoveAll()
    {
        for (CItem* item : m_sources)
        {
            item->source->GetBeginCaptureEvent().Disconnect(item->beginCaptureCommand, true);
            item->source->GetEndCaptureEvent().Disconnect(item->endCaptureCommand, true);
            item->source->GetValueChangedEvent().Disconnect(item->valueCommand, true);
            delete item;
        }
        m_sources.clear();
        OnSourcesRemoved();
    }

    // When set, only a change of a source's value writes the targets: never
    // enabling, resuming, adding or the setters.
    void SetTriggerOnModify(bool triggerOnModify) { m_triggerOnModify = triggerOnModify; }
    bool IsTriggerOnModify() const { return m_triggerOnModify; }

    int GetSourceCount() const { return static_cast<int>(m_sources.size()); }
    Source* GetSource(int index) const
    {
        return index >= 0 && index < GetSourceCount() ? m_sources[static_cast<size_t>(index)]->source : nullptr;
    }
    int GetTargetCount() const { return static_cast<int>(m_targets.size()); }
    Target* GetTarget(int index) const
    {
        return index >= 0 && index < GetTargetCount() ? m_targets[static_cast<size_t>(index)] : nullptr;
    }

protected:
    // Hooks around changes of the source list; nothing here.
    virtual void OnSourcesAdded() {}
    virtual void OnSourcesRemoved() {}

    void OnSourceBeginCapture(Source* source)
    {
        if (m_paused || !m_enabled || m_beginningGestures)
            return;
        m_beginningGestures = true;
        BeginTargetGestures(source);
        m_beginningGestures = false;
    }

    void OnSourceEndCapture(Source* source)
    {
        if (m_paused || !m_enabled || m_endingGestures)
            return;
        m_endingGestures = true;
        for (size_t i = 0; i < m_targets.size(); ++i)
        {
            Target* target = m_targets[i];
            if (IsSame(target, source) || !target->IsCaptured())
                continue;
            ForgetHeldGesture(target);
            target->EndCapture();
        }
        m_endingGestures = false;
    }

    void OnSourceValueChanged(Source* source)
    {
        if (m_paused || !m_enabled || m_updating)
            return;
        RunUpdate(source);
    }

    // Runs Update under the updating guard, so that the link's own writes do
    // not set it off again through a target that is also a source.
    void RunUpdate(Source* changed)
    {
        const bool wasUpdating = m_updating;
        m_updating = true;
        Update(changed);
        m_updating = wasUpdating;
    }

    static bool IsSame(Target* target, const Source* source)
    {
        return source != nullptr && static_cast<const Source*>(target) == source;
    }

    std::vector<CItem*> m_sources;
    std::vector<Target*> m_targets;
    bool m_enabled;
    bool m_paused;
    bool m_triggerOnModify;
    bool m_updating;

private:
    bool IsSomeSourceCaptured() const
    {
        for (const CItem* item : m_sources)
            if (item->source->IsCaptured())
                return true;
        return false;
    }

    // Begins the gesture of every target that is not `source` and not in one.
    void BeginTargetGestures(Source* source)
    {
        for (size_t i = 0; i < m_targets.size(); ++i)
        {
            Target* target = m_targets[i];
            if (IsSame(target, source) || target->IsCaptured())
                continue;
            m_heldTargets.push_back(target);
            target->BeginCapture();
        }
    }

    void ForgetHeldGesture(Target* target)
    {
        for (size_t i = 0; i < m_heldTargets.size(); ++i)
        {
            if (m_heldTargets[i] == target)
            {
                m_heldTargets.erase(m_heldTargets.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    // Ends the gestures the link began and that are still open.
    void EndHeldGestures()
    {
        std::vector<Target*> held;
        held.swap(m_heldTargets);
        for (Target* target : held)
            if (target->IsCaptured())
                target->EndCapture();
    }

    bool m_beginningGestures;
    bool m_endingGestures;
    mutable Core::CEventProvider m_enabledChangedEvent;
    // Targets whose gesture the link began and has not ended.
    std::vector<Target*> m_heldTargets;
};

namespace Objects {

// Combines the values of the sources, visited in source order.
typedef double (*MuxFunction)(Containers::IConstIterator<Core::TIConstValue<double>>& values);

// The mux functions. "max", "min" and "mean" give 0 for no value; the
// comparisons give 1 for a single value and need at least one.
double MuxMax(Containers::IConstIterator<Core::TIConstValue<double>>& values);
double MuxMin(Containers::IConstIterator<Core::TIConstValue<double>>& values);
double MuxMean(Containers::IConstIterator<Core::TIConstValue<double>>& values);
double MuxNegativeMax(Containers::IConstIterator<Core::TIConstValue<double>>& values);
double MuxNegativeMin(Containers::IConstIterator<Core::TIConstValue<double>>& values);
double MuxNegativeMean(Containers::IConstIterator<Core::TIConstValue<double>>& values);
double MuxIncreasing(Containers::IConstIterator<Core::TIConstValue<double>>& values);      // "<"
double MuxNotDecreasing(Containers::IConstIterator<Core::TIConstValue<double>>& values);   // "<="
double MuxDecreasing(Containers::IConstIterator<Core::TIConstValue<double>>& values);      // ">"
double MuxNotIncreasing(Containers::IConstIterator<Core::TIConstValue<double>>& values);   // ">="
double MuxEqual(Containers::IConstIterator<Core::TIConstValue<double>>& values);           // "="

// The mux function named by "mux_function": "max", "min", "mean",
// "-max", "-min", "-mean", "<", "<=", ">", ">=", "="; a null or any other name
// gives "mean".
MuxFunction GetMuxFunction(const char* name);

class CMultipleCaptureParamLink
    : public TMultipleCaptureObjectLink<TIConstCaptureObject<double, IConstParamInfo>,
                                        TICaptureObject<double, IConstParamInfo>>,
      public virtual IReverse
{
public:
    typedef TIConstCaptureObject<double, IConstParamInfo> SourceParam;
    typedef TICaptureObject<double, IConstParamInfo> TargetParam;

    // Yields the source object of an item as its value.
    struct CItemToValue
    {
        static const Core::TIConstValue<double>& Convert(const CItem* item) { return *item->source; }
    };

    // Mux "max", the linear response curve, not normalised, no reverse, no
    // trigger bound.
    CMultipleCaptureParamLink();
    ~CMultipleCaptureParamLink() override;

    void Update(SourceParam* changed) override;

    // The setters write every target when the link is enabled (unless
    // trigger on modify); SetFunction does so whether or not it is enabled.
    // A null mux function or response function is refused.
    void SetMuxFunction(MuxFunction function);
    MuxFunction GetMuxFunction() const { return m_muxFunction; }
    void SetResponseCurve(EParamValueCurve curve);
    void SetFunction(Math::IFunction const* function, bool owned);
    Math::IFunction const& GetFunction() const { return *m_function.Get(); }
    void SetNormalized(bool normalized);
    bool IsNormalized() const { return m_normalized; }

    // IReverse
    void SetReverse(bool reverse) override;
    bool IsReverse() const override { return m_reverse; }
    Core::IEventProvider& GetReverseChangedEvent() const override { return m_reverseChangedEvent; }

    // The trigger range: only a source change to a value inside it (the
    // value normalised by its range when the link is normalised) is written.
    // Stored only.
    void SetTriggerMin(double value) { m_triggerMin = value; }
    void SetTriggerMax(double value) { m_triggerMax = value; }
    void EnableTriggerMin(bool enable) { m_triggerMinOn = enable; }
    void EnableTriggerMax(bool enable) { m_triggerMaxOn = enable; }
    double GetTriggerMin() const { return m_triggerMin; }
    double GetTriggerMax() const { return m_triggerMax; }
    bool IsTriggerMinEnabled() const { return m_triggerMinOn; }
    bool IsTriggerMaxEnabled() const { return m_triggerMaxOn; }

    // Whether a change of `object` counts (true for null).
    bool ShouldTrigger(const SourceParam* object) const;
    // The combined value of the sources after the response function, the
    // clamping, and the mirror (at least one source and a mux function).
    double ComputeMuxValue() const;

private:
    void UpdateAllWhenEnabled();

    Core::TOwnership<Math::IFunction const> m_function;
    bool m_reverse;
    MuxFunction m_muxFunction;
    mutable Core::CEventProvider m_reverseChangedEvent;
    bool m_normalized;
    double m_triggerMin;
    double m_triggerMax;
    bool m_triggerMinOn;
    bool m_triggerMaxOn;
};

class CMultipleCaptureCurveLink
    : public TMultipleCaptureObjectLink<TIConstCaptureObject<Math::IFunction const&, IConstCurveInfo>,
                                        TICaptureObject<Math::IFunction const&, IConstCurveInfo>>
{
public:
    typedef TIConstCaptureObject<Math::IFunction const&, IConstCurveInfo> SourceCurve;
    typedef TICaptureObject<Math::IFunction const&, IConstCurveInfo> TargetCurve;

    // Combines by sum.
    CMultipleCaptureCurveLink();
    ~CMultipleCaptureCurveLink() override;

    // Every target except the changed source receives the combination of
    // clones of the sources' functions, in source order.
    void Update(SourceCurve* changed) override;

    // The combination becomes a new, empty aggregate of the prototype's class,
    // owning its entries; the caller keeps the prototype. Null is refused.
    void SetOperation(const Math::TNFunctionsAggregate<Math::IFunction>* prototype);
    const Math::TNFunctionsAggregate<Math::IFunction>& GetOperation() const { return *m_operation.Get(); }

private:
    Core::TOwnership<Math::TNFunctionsAggregate<Math::IFunction>> m_operation;
};

class CMultipleCaptureStringLink
    : public TMultipleCaptureObjectLink<TIConstCaptureObject<char const*, IConstStringInfo>,
                                        TICaptureObject<char const*, IConstStringInfo>>
{
public:
    typedef TIConstCaptureObject<char const*, IConstStringInfo> SourceString;
    typedef TICaptureObject<char const*, IConstStringInfo> TargetString;

    // Empty separator.
    CMultipleCaptureStringLink();
    ~CMultipleCaptureStringLink() override;

    // Every target, the changed source included, receives the sources' texts
    // joined with the separator.
    void Update(SourceString* changed) override;

    // Null counts as empty.
    void SetSeparator(const char* separator);
    const char* GetSeparator() const { return m_separator.GetString(); }

private:
    Core::CCharString m_separator;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
