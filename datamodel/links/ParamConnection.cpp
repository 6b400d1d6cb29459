/*
 * Couples two parameters so that a change or an edit gesture on either reaches the other.
 * SetEnabled hooks commands to the events of both; value notifications end in Transfer, which
 * computes the new value with Map and writes it, while gestures are forwarded directly. m_depth
 * separates a change from outside from one caused by the connection's own write. Options that
 * alter the mapping re-run the transfer from the first parameter, and ReplaceParam swaps an end
 * only while disabled.
 */
#include "datamodel/links/ParamConnection.h"

#include "math/Function.h"
#include "math/FunctionsLibrary.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

namespace {

// Nested transfers stop acting beyond this depth. With the response curves
// and their inverses the exchange settles after a step or two; the cap only
// keeps a mapping that never settles from exhausting the stack.
const int32_t kMaxTransferDepth = 32;

} // namespace

CCaptureParamConnection::CCaptureParamConnection(Param* param2, Param* param1)
    : m_param1(param1),
      m_param2(param2),
      m_param1ValueCommand(nullptr),
      m_param1BeginCommand(nullptr),
      m_param1EndCommand(nullptr),
      m_param2ValueCommand(nullptr),
      m_param2BeginCommand(nullptr),
      m_param2EndCommand(nullptr),
      m_enabled(false),
      m_function(nullptr),
      m_inverse(nullptr),
      m_reverse(false),
      m_normalized(false),
      m_constraint(false),
      m_depth(0),
      m_diffMode(false),
      m_previous1(0.0),
      m_previous2(0.0),
      m_paused(false),
      m_param2GestureHeld(false),
      m_param1GestureHeld(false)
{
    GetResponseCurveFunctions(kParamValueCurveLinear, m_function, m_inverse);
}

CCaptureParamConnection::~CCaptureParamConnection()
{
    SetEnabled(false);
}

void CCaptureParamConnection::SetEnabled(bool enabled)
{
    const bool old = m_enabled;
    // With an end missing, only the flag and its event change; subscribing then waits until
    // ReplaceParam fills the gap and enables again.
    if (m_param1 != nullptr && m_param2 != nullptr)
    {
        if (enabled && !old)
        {
            // A gesture that began before the subscription has to be passed on by hand. The second
            // parameter is not subscribed yet, so the repeated gesture does not come back.
            if (m_param1->IsCaptured())
                OnParam1BeginCapture();
            Subscribe(*m_param1, m_param1ValueCommand, m_param1BeginCommand, m_param1EndCommand,
                      &CCaptureParamConnection::OnParam1Changed, &CCaptureParamConnection::OnParam1BeginCapture,
                      &CCaptureParamConnection::OnParam1EndCapture);
            if (!m_param1->IsCaptured() && m_param2->IsCaptured())
                OnParam2BeginCapture();
            Subscribe(*m_param2, m_param2ValueCommand, m_param2BeginCommand, m_param2EndCommand,
                      &CCaptureParamConnection::OnParam2Changed, &CCaptureParamConnection::OnParam2BeginCapture,
                      &CCaptureParamConnection::OnParam2EndCapture);
            m_enabled = true;
            // With the current values as base, the transfer below adds Map(v) - Map(v) = 0 in
            // difference mode and leaves the second parameter where it is.
            m_previous1 = m_param1->GetValue();
            m_previous2 = m_param2->GetValue();
            OnParam1Changed();
        }
        else if (!enabled)
        {
            // Unsubscribing first keeps the ending of held gestures from running back through the
            // handlers. The names cross over: OnParam1EndCapture ends the gesture held on the
            // second parameter.
            Unsubscribe(m_param2, m_param2ValueCommand, m_param2BeginCommand, m_param2EndCommand);
            Unsubscribe(m_param1, m_param1ValueCommand, m_param1BeginCommand, m_param1EndCommand);
            if (m_param2GestureHeld)
                OnParam1EndCapture();
            if (m_param1GestureHeld)
                OnParam2EndCapture();
        }
    }
    m_enabled = enabled;
    if (enabled != old)
        m_enabledChangedEvent.Notify();
}

void CCaptureParamConnection::SetPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    // Re-enabling takes fresh previous values, so in difference mode changes made during the pause
    // are not carried over. m_paused is already cleared here, or Transfer would return at once.
    if (!paused && m_enabled)
    {
        SetEnabled(false);
        SetEnabled(true);
    }
}

void CCaptureParamConnection::Disconnect()
{
    ReplaceParam(m_param1, nullptr);
    ReplaceParam(m_param2, nullptr);
}

void CCaptureParamConnection::SetReverse(bool reverse)
{
    if (reverse == m_reverse)
        return;
    m_reverse = reverse;
    if (m_enabled)
        OnParam1Changed();
    m_reverseChangedEvent.Notify();
}

void CCaptureParamConnection::SetParam1(Param* param)
{
    ReplaceParam(m_param1, param);
}

void CCaptureParamConnection::SetParam2(Param* param)
{
    ReplaceParam(m_param2, param);
}

void CCaptureParamConnection::ReplaceParam(Param*& slot, Param* param)
{
    const bool wasEnabled = m_enabled;
    // Disabling precedes the change of slot because Unsubscribe and the held gestures must reach
    // the old parameter. An enabled connection notifies its enabled event twice here.
    SetEnabled(false);
    slot = param;
    SetEnabled(wasEnabled);
}

void CCaptureParamConnection::SetResponseCurve(EParamValueCurve curve)
{
    Math::IFunction const* function = nullptr;
    Math::IFunction const* inverse = nullptr;
    GetResponseCurveFunctions(curve, function, inverse);
    if (function == nullptr)
        return;
    m_function = function;
    // Map calls the inverse without a null check, so a curve that supplies none uses its function
    // both ways.
    m_inverse = inverse != nullptr ? inverse : function;
    if (m_enabled)
        OnParam1Changed();
}

void CCaptureParamConnection::SetNormalized(bool normalized)
{
    if (normalized == m_normalized)
        return;
    m_normalized = normalized;
    if (m_enabled)
        OnParam1Changed();
}

void CCaptureParamConnection::SetDiffMode(bool diffMode)
{
    if (diffMode == m_diffMode)
        return;
    m_diffMode = diffMode;
    // Switching on writes nothing; the next change is measured from the values left by the last
    // transfer.
    if (!diffMode && m_enabled)
        OnParam1Changed();
}

// The connection only repeats a gesture on the other parameter; it counts a
// gesture as its own only when the other parameter was not already in one,
// so that disabling never ends a gesture that someone else began.
void CCaptureParamConnection::OnParam1BeginCapture()
{
    if (m_param2 == nullptr)
        return;
    // Read before BeginCapture, since afterwards the connection's own gesture would look like
    // someone else's and disabling would leave it open.
    if (!m_param2->IsCaptured())
        m_param2GestureHeld = true;
    m_param2->BeginCapture();
}

void CCaptureParamConnection::OnParam1Changed()
{
    Transfer(m_param1, m_param2, m_previous1);
}

void CCaptureParamConnection::OnParam1EndCapture()
{
    // Cleared before the call, so that a listener that disables the connection during EndCapture
    // does not end the gesture twice.
    m_param2GestureHeld = false;
    if (m_param2 != nullptr)
        m_param2->EndCapture();
}

void CCaptureParamConnection::OnParam2BeginCapture()
{
    if (m_param1 == nullptr)
        return;
    if (!m_param1->IsCaptured())
        m_param1GestureHeld = true;
    m_param1->BeginCapture();
}

void CCaptureParamConnection::OnParam2Changed()
{
    Transfer(m_param2, m_param1, m_previous2);
}

void CCaptureParamConnection::OnParam2EndCapture()
{
    m_param1GestureHeld = false;
    if (m_param1 != nullptr)
        m_param1->EndCapture();
}

// The first parameter is mapped onto the second through the function, then
// mirrored; the second is mapped back onto the first by undoing the mirror
// and applying the inverse, so that the way back undoes the way forward.
double CCaptureParamConnection::Map(const Param& from, const Param& to, double x) const
{
    using Math::FunctionsLibrary;
    const IConstParamInfo& fromInfo = from.GetInfo();
    const IConstParamInfo& toInfo = to.GetInfo();
    const bool backward = &from == m_param2 && &to == m_param1 && m_param1 != m_param2;

    if (!backward)
    {
        if (m_normalized)
        {
            // With a linear curve, x = 2 in 0..10 becomes 0.2, reversed 0.8, and lands at 80 in
            // 0..100.
            double y = m_function->Evaluate(FunctionsLibrary::Normalize(x, fromInfo.GetMin(), fromInfo.GetMax()));
            if (m_reverse)
                y = 1.0 - y;
            return FunctionsLibrary::Denormalize(y, toInfo.GetMin(), toInfo.GetMax());
        }
        const double y = m_function->Evaluate(x);
        return m_reverse ? toInfo.GetMax() - y + toInfo.GetMin() : y;
    }

    if (m_normalized)
    {
        double n = FunctionsLibrary::Normalize(x, fromInfo.GetMin(), fromInfo.GetMax());
        if (m_reverse)
            n = 1.0 - n;
        return FunctionsLibrary::Denormalize(m_inverse->Evaluate(n), toInfo.GetMin(), toInfo.GetMax());
    }
    // Both directions mirror within the second parameter's range. With 10..50, forward turns y =
    // 20 into 50 - 20 + 10 = 40, and here 50 + 10 - 40 gives 20 again.
    const double unmirrored = m_reverse ? fromInfo.GetMax() + fromInfo.GetMin() - x : x;
    return m_inverse->Evaluate(unmirrored);
}

void CCaptureParamConnection::Transfer(Param* from, Param* to, double previous)
{
    if (m_paused)
        return;
    ++m_depth;
    // Depth 1 is a change from outside. Deeper calls answer the connection's own SetValue and may
    // write only in constraint mode without differences; in difference mode each answer would add
    // the change once more and never settle.
    const bool act = m_depth <= kMaxTransferDepth && ((m_constraint && !m_diffMode) || m_depth == 1);
    if (act && from != nullptr && to != nullptr)
    {
        const double value = from->GetValue();
        if (m_diffMode)
        {
            // With a linear curve, previous 2, value 5 and a target at 10, the target gets 5 - 2 +
            // 10 = 13 and so keeps its offset.
            to->SetValue(Map(*from, *to, value) - Map(*from, *to, previous) + to->GetValue());
        }
        else
        {
            const double mapped = Map(*from, *to, value);
            // With a linear curve and ranges 0..100 and 0..50, 80 on the first is clamped to 50 on
            // the second, and 50 goes back. If the second already stood at 50 it sends no
            // notification, and only the explicit call below corrects the first. Its 0.0 is not
            // used, as difference mode is off here.
            to->SetValue(mapped);
            // The other end could not take the value (clamped or stepped):
            // the value it did take goes back.
            if (to->GetValue() != mapped && m_constraint && m_depth == 1)
                Transfer(to, from, 0.0);
        }
        // The write moved the target too, and in difference mode its notification was skipped.
        // Without refreshing both, the target's next change would also count what the connection
        // wrote.
        if (m_param1 != nullptr)
            m_previous1 = m_param1->GetValue();
        if (m_param2 != nullptr)
            m_previous2 = m_param2->GetValue();
    }
    --m_depth;
}

void CCaptureParamConnection::Subscribe(Param& param, Core::ICommand*& valueCommand, Core::ICommand*& beginCommand,
                                        Core::ICommand*& endCommand, void (CCaptureParamConnection::*onChanged)(),
                                        void (CCaptureParamConnection::*onBegin)(),
                                        void (CCaptureParamConnection::*onEnd)())
{
    // The references are the connection's members, so Unsubscribe finds the same commands later.
    // SetEnabled subscribes only when coming from the disabled state, so no connected command is
    // overwritten.
    valueCommand = new Core::TCommand<CCaptureParamConnection>(this, onChanged);
    beginCommand = new Core::TCommand<CCaptureParamConnection>(this, onBegin);
    endCommand = new Core::TCommand<CCaptureParamConnection>(this, onEnd);
    param.GetValueChangedEvent().Connect(valueCommand);
    param.GetBeginCaptureEvent().Connect(beginCommand);
    param.GetEndCaptureEvent().Connect(endCommand);
}

void CCaptureParamConnection::Unsubscribe(Param* param, Core::ICommand*& valueCommand, Core::ICommand*& beginCommand,
                                          Core::ICommand*& endCommand)
{
    if (param != nullptr)
    {
        param->GetValueChangedEvent().Disconnect(valueCommand, true);
        param->GetBeginCaptureEvent().Disconnect(beginCommand, true);
        param->GetEndCaptureEvent().Disconnect(endCommand, true);
    }
    // Commands of a parameter that is gone can only be deleted.
    delete valueCommand;
    delete beginCommand;
    delete endCommand;
    valueCommand = nullptr;
    beginCommand = nullptr;
    endCommand = nullptr;
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
