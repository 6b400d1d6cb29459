#pragma once

// The stand-alone parameter object: a double that always lies in the range of
// its own embedded description, with an edit gesture and change events.

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/objects/ParamInfo.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

// The value is clamped to [minimum, maximum] of the description by every
// SetValue and again whenever the description changes. No quantisation by
// type happens here: snapping for display and steps belongs to the
// description's converter and mapper and to the controls.
class CCaptureParam : public virtual TICaptureObject<double, IConstParamInfo>
{
public:
    // A real parameter over [0, 0] with default 0 and empty texts; value 0,
    // not captured. The owner shapes the description afterwards through
    // GetInfo() (non-const) and the CParamInfo setters or CopyFrom.
    CCaptureParam();
    // The description-changed command is bound to this object.
    CCaptureParam(const CCaptureParam&) = delete;
    CCaptureParam& operator=(const CCaptureParam&) = delete;
    ~CCaptureParam() override;

    Core::IEventProvider& GetValueChangedEvent() const override;
    double GetValue() const override;
    const IConstParamInfo& GetInfo() const override;
    // The description itself, for the owner to change.
    CParamInfo& GetInfo() override;

    // Clamps to the range (a value below goes to the minimum, one above to
    // the maximum, everything to the maximum when the minimum lies above it);
    // a NaN leaves the stored value as it is. Fires value-changed when the
    // stored value changes, then value-set on every call.
    void SetValue(double value) override;
    void BeginCapture() override;
    void EndCapture() override;

    Core::IEventProvider& GetBeginCaptureEvent() const override;
    Core::IEventProvider& GetEndCaptureEvent() const override;
    bool IsCaptured() const override;

    // Fires at the end of every SetValue, changed or not: for listeners that
    // must hear every write.
    Core::IEventProvider& GetValueSetEvent() const;

private:
    // Re-clamps the value after any change of the description; fires
    // value-changed only (never value-set) when that moved the value.
    void OnInfoChanged();

    CParamInfo m_info;
    Core::TCommand<CCaptureParam> m_infoChangedCommand;
    double m_value;
    bool m_captured;
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    mutable Core::CEventProvider m_valueSetEvent;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
