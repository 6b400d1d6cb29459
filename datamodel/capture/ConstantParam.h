#pragma once

// A constant expression of the math library presented as a read-only
// parameter object. The adapter itself has no setter and fires nothing: a
// derived class that knows when the expression's inputs change (a formula
// object) fires the value-changed event, and the begin- and
// end-capture events around its inputs' edit gestures.

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/objects/ParamInfo.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/Ownership.h"
#include "math/Function.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

class CConstantToCaptureParamAdapter : public virtual TIConstCaptureObject<double, IConstParamInfo>
{
public:
    // Holds `constant`, owned as `owned` says. A null constant is replaced by
    // an owned constant 0.0. The description is a real parameter over 0..0
    // with empty texts; its owner sets the range and texts afterwards.
    explicit CConstantToCaptureParamAdapter(Math::IConstant const* constant = nullptr, bool owned = true);
    CConstantToCaptureParamAdapter(const CConstantToCaptureParamAdapter&) = delete;
    CConstantToCaptureParamAdapter& operator=(const CConstantToCaptureParamAdapter&) = delete;
    ~CConstantToCaptureParamAdapter() override;

    Core::IEventProvider& GetValueChangedEvent() const override;
    // The expression evaluated now: no cache, and no clamping to the
    // description's range.
    double GetValue() const override;
    const IConstParamInfo& GetInfo() const override;
    // The description itself, for the owner to shape (GetWritableInfo is
    // the name the other model objects give it).
    CParamInfo& GetInfo() override;
    CParamInfo& GetWritableInfo() { return m_info; }
    Core::IEventProvider& GetBeginCaptureEvent() const override;
    Core::IEventProvider& GetEndCaptureEvent() const override;
    bool IsCaptured() const override;

    Math::IConstant const& GetConstant() const { return *m_constant.Get(); }

protected:
    // For derived classes, which report the expression's changes and gestures.
    CParamInfo m_info;
    Core::TOwnershipWithClone<Math::IConstant const> m_constant;
    bool m_captured;
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
