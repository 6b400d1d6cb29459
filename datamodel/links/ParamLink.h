#pragma once

// The parameter link: one parameter follows another through a transfer
// function f. The target receives f(source value), optionally with both
// values taken as 0..1 positions of their ranges (normalised), mirrored within
// the target's range (reverse), or applied as a change on top of the target's
// own value (difference mode).

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/links/CaptureLink.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/ResponseCurves.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/Ownership.h"

namespace Tavrel {
namespace Math {
class IFunction;
} // namespace Math

namespace DataModel {
namespace Objects {

// The option setters write the target at once (unless the link triggers on
// modify only), even while the link is disabled or paused; without a source
// they write nothing. A change of the target's description (its range) makes
// an effective link write the target again.
class CCaptureParamLink
    : public TCaptureObjectLink<TIConstCaptureObject<double, IConstParamInfo>, TICaptureObject<double, IConstParamInfo>>,
      public virtual IReverse
{
public:
    typedef TIConstCaptureObject<double, IConstParamInfo> SourceParam;
    typedef TICaptureObject<double, IConstParamInfo> TargetParam;

    // The function starts as the shared identity (not owned).
    CCaptureParamLink(SourceParam* source, TargetParam* target);
    ~CCaptureParamLink() override;

    void Update() override;

    // Replaces the transfer function; the old one is deleted when it was owned
    // and is not the new one. A null function is refused (the current one
    // stays and nothing is written; an owned flag has nothing to own).
    void SetFunction(Math::IFunction const* function, bool owned);
    Math::IFunction const& GetFunction() const { return *m_function.Get(); }
    // The curve's function (not its inverse), shared and not owned.
    void SetResponseCurve(EParamValueCurve curve);

    void SetNormalized(bool normalized);
    bool IsNormalized() const { return m_normalized; }

    // Switching difference mode on writes nothing; switching it off sets the
    // target to Transfer(source value) unless triggered on modify only.
    void SetDiffMode(bool diffMode);
    bool IsDiffMode() const { return m_diffMode; }

    // IReverse
    void SetReverse(bool reverse) override;
    bool IsReverse() const override { return m_reverse; }
    Core::IEventProvider& GetReverseChangedEvent() const override { return m_reverseChangedEvent; }

    // The target value for a source value x (both objects must be set).
    double Transfer(double x) const;

protected:
    void OnEnabled() override;
    void OnTargetChanging() override;
    void OnTargetChanged() override;

private:
    void OnTargetInfoChanged();
    void UpdateUnlessTriggerOnModify();

    Core::TOwnership<Math::IFunction const> m_function;
    bool m_reverse;
    mutable Core::CEventProvider m_reverseChangedEvent;
    bool m_normalized;
    bool m_diffMode;
    double m_previousSourceValue;
    Core::TCommand<CCaptureParamLink> m_infoCommand;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
