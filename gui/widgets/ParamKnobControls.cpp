/*
 * Turns mouse and key events into position changes on one parameter control. The mouse and the
 * keyboard handler share the step arithmetic at the top, so a stepped or continuous mapping and
 * fine mode count the same way for the wheel and the keys. Fine mode is set from Shift before a
 * scale or step is worked out, because the scale is read back from the control. A drag keeps its
 * anchor and start position from press to release, while a key gesture is tracked by an ownership
 * flag until key up or focus loss.
 */
#include "gui/widgets/ParamKnobControls.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

namespace {

// Factor for continuous movement: a fine ratio of 10 gives 0.1 in fine mode. A ratio of 0 or below
// counts as no scaling, so it can neither divide by zero nor turn the direction round.
double FineScaleOf(const Controls::IParamControl& control)
{
    const int ratio = control.GetFineRatio();
    return control.IsFineMode() && ratio > 0 ? 1.0 / ratio : 1.0;
}

// A stepped mapping moves `units` positions; a mapping of a single position
// has nowhere to go (and must not divide by zero).
double SteppedMove(double units, double count) { return count > 1.0 ? units / (count - 1.0) : 0.0; }

} // namespace

// Five positions give 1 / 4 = 0.25, with or without fine mode. A continuous parameter with a range
// of 60 gives 1 / 60, or 1 / 600 in fine mode at ratio 10. A negative range gives a negative step.
double ParamKnobStep(const Controls::IParamControl& control, double pixelRange)
{
    const double count = control.GetVisiblePositionsCount();
    if (count > 0.0)
        return SteppedMove(1.0, count);
    if (pixelRange != 0.0)
        return 1.0 / pixelRange * FineScaleOf(control);
    return 0.0;
}

bool IsParamEditKey(const GUI::IKeyEvent& event)
{
    const int code = event.GetKeyCode();
    // This is a range test, so the arrow and page key codes must stay together between these two
    // enumerators; a different key placed among them would be accepted here without OnKeyDown
    // stepping for it.
    if (code >= GUI::IKeyEvent::kKeyUp && code <= GUI::IKeyEvent::kKeyPageDown)
        return true;
    if (code != GUI::IKeyEvent::kKeyCharacter)
        return false;
    switch (event.GetCharacter())
    {
    case '+':
    case '-':
    case 'D':
    case 'E':
    case 'd':
    case 'e':
        return true;
    default:
        return false;
    }
}

// --- CParamKnobMouseControl -------------------------------------------------

CParamKnobMouseControl::CParamKnobMouseControl(GUI::IMouseTarget* forward, GUI::CLightWidget& owner,
                                               CPushableWidgetState& pushable, Controls::IParamControl& control)
    : GUI::CMouseTarget(forward),
      m_owner(owner),
      m_control(control),
      m_pushable(pushable),
      m_dragging(false),
      m_lastFineMode(false),
      m_resetModifier(GUI::kModifierAlt),
      m_startPosition(0.0),
      m_pixelRange(60.0),
      m_horizontal(false)
{
}

double CParamKnobMouseControl::FineScale() const { return FineScaleOf(m_control); }

void CParamKnobMouseControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    m_control.SetFineMode(event.IsModifierDown(GUI::kModifierShift));
    if (event.IsModifierDown(m_resetModifier))
    {
        // The reset is a complete gesture of its own. No drag starts, so moving on with the button
        // held leaves the default in place.
        m_control.BeginCapture();
        m_control.ResetToDefault();
        m_control.EndCapture();
    }
    else
    {
        m_dragging = true;
        // OnMouseDrag measures from this pair of start position and anchor, so the two must be
        // taken together, here and when Shift changes.
        m_startPosition = m_control.GetPosition();
        m_anchor = event.GetPosition();
        m_lastPoint = m_anchor;
        m_lastFineMode = m_control.IsFineMode();
        m_control.BeginCapture();
        m_pushable.SetPushed(true);
    }
    GUI::CMouseTarget::OnLeftButtonDown(event);
}

void CParamKnobMouseControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    m_control.SetFineMode(event.IsModifierDown(GUI::kModifierShift));
    m_dragging = false;
    // Also without a drag: the control ignores an end without a gesture.
    m_control.EndCapture();
    m_pushable.SetPushed(false);
    GUI::CMouseTarget::OnLeftButtonUp(event);
}

void CParamKnobMouseControl::OnLeftDoubleClick(const GUI::IMouseEvent& event)
{
    OpenFineEditDialog(m_dialog, m_control, m_owner, event.GetPosition());
    GUI::CMouseTarget::OnLeftDoubleClick(event);
}

void CParamKnobMouseControl::OnRightButtonDown(const GUI::IMouseEvent& event)
{
    // The gesture stays open until OnRightButtonUp ends it.
    m_control.BeginCapture();
    m_control.ResetToDefault();
    GUI::CMouseTarget::OnRightButtonDown(event);
}

void CParamKnobMouseControl::OnRightButtonUp(const GUI::IMouseEvent& event)
{
    m_control.EndCapture();
    GUI::CMouseTarget::OnRightButtonUp(event);
}

void CParamKnobMouseControl::OnMouseDrag(const GUI::IMouseEvent& event)
{
    if (m_dragging)
    {
        m_control.SetFineMode(event.IsModifierDown(GUI::kModifierShift));
        const bool fine = m_control.IsFineMode();
        // With range 60 and ratio 10, a drag from 0.2 that has gone 30 pixels stands at 0.7. If
        // Shift then goes down and the old anchor stayed, the same 30 pixels would count as 0.05
        // and the value would fall back to 0.25.
        if (fine != m_lastFineMode)
        {
            // Shift changed: go on from where the value is, at the new scale.
            m_anchor = m_lastPoint;
            m_startPosition = m_control.GetPosition();
        }
        const Core::C2DPoint point = event.GetPosition();
        if (m_pixelRange != 0.0)
        {
            // Moving right or towards smaller y raises the position when the range is positive.
            const double delta = m_horizontal ? point.x - m_anchor.x : m_anchor.y - point.y;
            // The whole distance from the anchor is applied to the start position, not the last
            // move to the current one, so small moves add up even if the control rounds what it is
            // given.
            m_control.SetPosition(m_startPosition + delta * FineScale() / m_pixelRange);
        }
        // Stored only after use: re-anchoring needs the point of the previous event, which is
        // where the current value was set.
        m_lastPoint = point;
        m_lastFineMode = fine;
    }
    GUI::CMouseTarget::OnMouseDrag(event);
}

void CParamKnobMouseControl::OnMouseWheel(const GUI::IMouseWheelEvent& event)
{
    m_control.SetFineMode(event.IsModifierDown(GUI::kModifierShift));
    const double fineScale = FineScale();
    const double delta = event.GetDelta();
    const double count = m_control.GetVisiblePositionsCount();
    double step = 0.0;
    // With 11 positions a delta of 2 moves 2 / 10 = 0.2, whatever the fine mode. A continuous
    // parameter moves delta / range, scaled down in fine mode.
    if (count > 0.0)
        step = SteppedMove(delta, count);
    else if (m_pixelRange != 0.0)
        step = delta / m_pixelRange * fineScale;
    m_control.BeginCapture();
    m_control.SetPosition(m_control.GetPosition() + step);
    m_control.EndCapture();
    // The wheel has no release event that would clear fine mode later.
    m_control.SetFineMode(false);
    GUI::CMouseTarget::OnMouseWheel(event);
}

// --- CParamKnobKeyboardControl ----------------------------------------------

CParamKnobKeyboardControl::CParamKnobKeyboardControl(GUI::IKeyboardTarget* forward, GUI::CLightWidget& owner,
                                                     Controls::IParamControl& control)
    : GUI::CKeyboardTarget(forward), m_control(control), m_pixelRange(60.0), m_owner(owner), m_ownCapture(false)
{
}

void CParamKnobKeyboardControl::BeginKeyCapture()
{
    // A gesture that is already open, from an earlier key repeat or from the mouse, is joined
    // without touching the ownership flag.
    if (m_control.IsCaptured())
        return;
    m_control.BeginCapture();
    // Read back from the control, so ownership is claimed only if the capture really began.
    m_ownCapture = m_control.IsCaptured();
}

void CParamKnobKeyboardControl::Step(int k)
{
    BeginKeyCapture();
    // k carries both direction and repeat count: -2 with five positions moves by -2 * 0.25 = -0.5.
    m_control.SetPosition(m_control.GetPosition() + k * ParamKnobStep(m_control, m_pixelRange));
}

void CParamKnobKeyboardControl::PageStep(int k)
{
    BeginKeyCapture();
    // The page ratio multiplies the single step: 1 / 60 with a ratio of 10 moves 1 / 6.
    m_control.SetPosition(m_control.GetPosition() +
                          k * ParamKnobStep(m_control, m_pixelRange) * m_control.GetPageRatio());
}

void CParamKnobKeyboardControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    typedef GUI::IKeyEvent E;
    // Must come before the switch, since ParamKnobStep reads the fine mode.
    m_control.SetFineMode(event.IsModifierDown(GUI::kModifierShift));
    const int k = event.GetRepeatCount();
    switch (event.GetKeyCode())
    {
    case E::kKeyUp:
    case E::kKeyRight:
        Step(k);
        break;
    case E::kKeyDown:
    case E::kKeyLeft:
        Step(-k);
        break;
    case E::kKeyPageUp:
        PageStep(k);
        break;
    case E::kKeyPageDown:
        PageStep(-k);
        break;
    case E::kKeyCharacter:
        switch (event.GetCharacter())
        {
        case '+':
            // Only + and - follow the reverse flag; the arrows and page keys move the position the
            // same way on either mapping.
            Step(m_control.IsReverse() ? -k : k);
            break;
        case '-':
            Step(m_control.IsReverse() ? k : -k);
            break;
        case 'D':
        case 'd':
            m_control.ResetToDefault();
            break;
        case 'E':
        case 'e':
            OpenFineEditDialog(m_dialog, m_control, m_owner, Core::C2DPoint(0, 0));
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    GUI::CKeyboardTarget::OnKeyDown(event);
}

void CParamKnobKeyboardControl::EndKeyCapture()
{
    if (!m_ownCapture)
        return;
    // Cleared before the call, so that if ending the gesture leads back here, the second call
    // finds nothing to end.
    m_ownCapture = false;
    m_control.EndCapture();
}

void CParamKnobKeyboardControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    m_control.SetFineMode(event.IsModifierDown(GUI::kModifierShift));
    if (AcceptsKey(event))
        EndKeyCapture();
    GUI::CKeyboardTarget::OnKeyUp(event);
}

bool CParamKnobKeyboardControl::AcceptsKey(const GUI::IKeyEvent& event)
{
    // Shift edits nothing itself, but its press and release switch fine mode in OnKeyDown and
    // OnKeyUp, so it counts as accepted.
    if (event.GetKeyCode() == GUI::IKeyEvent::kKeyShift || IsParamEditKey(event))
        return true;
    return GUI::CKeyboardTarget::AcceptsKey(event);
}

void CParamKnobKeyboardControl::OnFocusLost(const GUI::IEvent& event)
{
    // The key's release now goes elsewhere: the gesture it began ends here.
    EndKeyCapture();
    GUI::CKeyboardTarget::OnFocusLost(event);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
