#pragma once

// The parameter connection: two parameters coupled in both directions. A
// change of either is written into the other through the mapping options of
// the parameter link (response curve, normalisation, reverse, difference
// mode), and an edit gesture on either is repeated on the other. In
// constraint mode the two stay consistent: when one parameter cannot take the
// mapped value (its range clamps it), the value it did take is written back.
//
// Writes made by the connection itself do not echo: a transfer set off by the
// connection's own write is skipped, except in constraint mode, where nested
// transfers run until the values stop changing (parameters notify only on an
// actual change).

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/links/CaptureLink.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/ResponseCurves.h"
#include "foundation/core/Command.h"
#include "foundation/core/Enable.h"
#include "foundation/core/EventProvider.h"

#include <cstdint>

namespace Tavrel {
namespace Math {
class IFunction;
} // namespace Math

namespace DataModel {
namespace Objects {

// The connection runs on the thread that changes its parameters and takes no
// lock. Both parameters must outlive it or be detached first.
class CCaptureParamConnection : public virtual Core::IEnable,
                                public virtual IReverse,
                                public virtual IDisconnectAndPause
{
public:
    typedef TICaptureObject<double, IConstParamInfo> Param;

    // The second parameter comes first. Created disabled, with the linear
    // response curve.
    explicit CCaptureParamConnection(Param* param2 = nullptr, Param* param1 = nullptr);
    CCaptureParamConnection(const CCaptureParamConnection&) = delete;
    CCaptureParamConnection& operator=(const CCaptureParamConnection&) = delete;
    // Disables the connection, which ends the gestures it began.
    ~CCaptureParamConnection() override;

    // IEnable. Enabling with both ends set subscribes to both parameters and
    // makes the second follow the first; disabling unsubscribes and ends the
    // gestures the connection began.
    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }
    void SetEnabled(bool enabled) override;

    // IDisconnectAndPause. While paused, value changes are ignored but
    // gestures are still forwarded; resuming re-synchronises the second
    // parameter from the first.
    void SetPaused(bool paused) override;
    bool IsPaused() const { return m_paused; }
    // Detaches both parameters; the enabled flag keeps its value.
    void Disconnect() override;

    // IReverse
    void SetReverse(bool reverse) override;
    bool IsReverse() const override { return m_reverse; }
    Core::IEventProvider& GetReverseChangedEvent() const override { return m_reverseChangedEvent; }

    // Each end is replaced with the connection disabled around the change.
    void SetParam1(Param* param);
    void SetParam2(Param* param);
    Param* GetParam1() const { return m_param1; }
    Param* GetParam2() const { return m_param2; }

    // The mapping function and its inverse; the first parameter is mapped
    // through the function onto the second, the second through the inverse
    // back onto the first.
    void SetResponseCurve(EParamValueCurve curve);
    void SetNormalized(bool normalized);
    bool IsNormalized() const { return m_normalized; }
    // Switching difference mode off while enabled re-synchronises the second
    // parameter from the first.
    void SetDiffMode(bool diffMode);
    bool IsDiffMode() const { return m_diffMode; }
    // Takes effect with the next transfer.
    void SetConstraint(bool constraint) { m_constraint = constraint; }
    bool IsConstraint() const { return m_constraint; }

    // Notifications of the two parameters.
    virtual void OnParam1BeginCapture();
    virtual void OnParam1Changed();
    virtual void OnParam1EndCapture();
    virtual void OnParam2BeginCapture();
    virtual void OnParam2Changed();
    virtual void OnParam2EndCapture();

    // The value `to` receives for the value x of `from` (one of the two
    // parameters onto the other).
    double Map(const Param& from, const Param& to, double x) const;

private:
    void Transfer(Param* from, Param* to, double previous);
    void Subscribe(Param& param, Core::ICommand*& valueCommand, Core::ICommand*& beginCommand,
                   Core::ICommand*& endCommand, void (CCaptureParamConnection::*onChanged)(),
                   void (CCaptureParamConnection::*onBegin)(), void (CCaptureParamConnection::*onEnd)());
    static void Unsubscribe(Param* param, Core::ICommand*& valueCommand, Core::ICommand*& beginCommand,
                            Core::ICommand*& endCommand);
    void ReplaceParam(Param*& slot, Param* param);

    Param* m_param1;
    Param* m_param2;
    Core::ICommand* m_param1ValueCommand;
    Core::ICommand* m_param1BeginCommand;
    Core::ICommand* m_param1EndCommand;
    Core::ICommand* m_param2ValueCommand;
    Core::ICommand* m_param2BeginCommand;
    Core::ICommand* m_param2EndCommand;
    bool m_enabled;
    Math::IFunction const* m_function;
    Math::IFunction const* m_inverse;
    bool m_reverse;
    mutable Core::CEventProvider m_reverseChangedEvent;
    bool m_normalized;
    bool m_constraint;
    int32_t m_depth;
    bool m_diffMode;
    double m_previous1;
    double m_previous2;
    mutable Core::CEventProvider m_enabledChangedEvent;
    bool m_paused;
    // The connection began the second (first) parameter's gesture and has not
    // ended it.
    bool m_param2GestureHeld;
    bool m_param1GestureHeld;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
