#pragma once

// A parameter object whose events may be connected to, disconnected from and
// fired from different threads: the private outputs that the plug-in core
// publishes from its processing side and that editors watch through timer
// proxies.

#include <atomic>

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/objects/ParamInfo.h"
#include "foundation/system/MTEventProvider.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

// Differs from CCaptureParam in three points: each event has its own
// recursive lock (listeners run with it held, in the firing thread); there is
// no value-set event; and a change of the description does not re-clamp the
// value, only SetValue clamps.
//
// The value and the captured flag are read and written whole (atomically)
// without any lock, so a reader on another thread sees the old or the new
// value. Storing the value and notifying are not one locked step: the object
// expects one writer, and readers elsewhere read the value on their own
// schedule (flagging a cache as stale in the notification and reading later).
// The description is not guarded: it is copied in before use.
class CMTCaptureParam : public virtual TICaptureObject<double, IConstParamInfo>
{
public:
    // A real parameter over [0, 0] with default 0 and empty texts; value 0,
    // not captured.
    CMTCaptureParam();
    CMTCaptureParam(const CMTCaptureParam&) = delete;
    CMTCaptureParam& operator=(const CMTCaptureParam&) = delete;
    ~CMTCaptureParam() override;

    Core::IEventProvider& GetValueChangedEvent() const override;
    double GetValue() const override;
    const IConstParamInfo& GetInfo() const override;
    // The description itself, for the owner to copy the filter's into.
    CParamInfo& GetInfo() override;

    // Clamps as CCaptureParam does (a NaN changes nothing); fires
    // value-changed when the stored value changes. Nothing else fires.
    void SetValue(double value) override;
    // The flag changes atomically, so of two threads beginning (or ending)
    // at once only one fires the event.
    void BeginCapture() override;
    void EndCapture() override;

    Core::IEventProvider& GetBeginCaptureEvent() const override;
    Core::IEventProvider& GetEndCaptureEvent() const override;
    bool IsCaptured() const override;

private:
    CParamInfo m_info;
    std::atomic<double> m_value;
    std::atomic<bool> m_captured;
    mutable System::CMTEventProvider m_valueChangedEvent;
    mutable System::CMTEventProvider m_beginCaptureEvent;
    mutable System::CMTEventProvider m_endCaptureEvent;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
