/*
 * Turns mouse and keyboard input on one rectangle into edits of three parameter controls, x, y and
 * z. The pad builds a mouse control and a keyboard control over the same three controls and hands
 * pixel ranges and the fine-edit switch to both. Drags, wheel turns and key steps put their
 * position writes between BeginCapture and EndCapture, so a gesture may span several events. The
 * keyboard control remembers which captures it began, so that it never ends one held by a drag.
 * Fine mode lives in the shared controls, and the handlers refresh it from Shift before they
 * compute a step.
 */
#include "gui/widgets/ParamScratchPad.h"

#include "gui/widgets/ParamKnobControls.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

namespace {

// The step factor of a drag in fine mode.
double FineFactorOf(const Controls::IParamControl& control, bool fine)
{
    // A ratio of 0 or less counts as no fine scaling, which also rules out a division by zero.
    // With a ratio of 10 a fine drag gets 0.1, so the pointer travels ten times as far for the
    // same change.
    const int ratio = control.GetFineRatio();
    return fine && ratio > 0 ? 1.0 / ratio : 1.0;
}

} // namespace

// --- CScratchPadMouseControl ------------------------------------------------

CScratchPadMouseControl::CScratchPadMouseControl(GUI::IMouseTarget* forward, GUI::CLightWidget& owner,
                                                 Controls::IParamControl& x, Controls::IParamControl& y,
                                                 Controls::IParamControl& z, CPushableWidgetState* pushable)
    : GUI::CMouseTarget(forward),
      m_owner(owner),
      m_x(x),
      m_y(y),
      m_z(z),
      m_pushable(pushable),
      m_dragging(false),
      m_lastFine(false),
      m_resetModifier(GUI::kModifierAlt),
      m_startX(0.0),
      m_startY(0.0),
      m_xRange(40.0),
      m_yRange(40.0),
      m_zRange(40.0),
      m_fineEdit(true)
{
}

// z is left out because a drag does not move it; the wheel switches z's fine mode itself, around
// its single step.
void CScratchPadMouseControl::SetFineModes(bool fine)
{
    m_x.SetFineMode(fine);
    m_y.SetFineMode(fine);
}

void CScratchPadMouseControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    // This press is a whole gesture in itself: m_dragging stays false, so the drag and release
    // events that follow it leave the captures alone.
    if (event.IsModifierDown(m_resetModifier))
    {
        m_x.BeginCapture();
        m_y.BeginCapture();
        m_z.BeginCapture();
        m_x.ResetToDefault();
        m_y.ResetToDefault();
        m_z.ResetToDefault();
        m_x.EndCapture();
        m_y.EndCapture();
        m_z.EndCapture();
    }
    else
    {
        // The drag computes each position from these start values and the anchor, not by adding up
        // differences between events, so rounding errors do not pile up.
        m_dragging = true;
        m_startX = m_x.GetPosition();
        m_startY = m_y.GetPosition();
        m_anchor = event.GetPosition();
        m_lastPoint = m_anchor;
        SetFineModes(event.IsModifierDown(GUI::kModifierShift));
        // Read back from the controls instead of taken from Shift; one control in fine mode is
        // enough. The first drag event compares against this value.
        m_lastFine = m_x.IsFineMode() || m_y.IsFineMode();
        m_x.BeginCapture();
        m_y.BeginCapture();
        // CParamScratchPad passes no pushable state, so the pointer is null there.
        if (m_pushable != nullptr)
            m_pushable->SetPushed(true);
    }
    GUI::CMouseTarget::OnLeftButtonDown(event);
}

void CScratchPadMouseControl::OnMouseDrag(const GUI::IMouseEvent& event)
{
    // Without a drag begun by OnLeftButtonDown, as after a reset press, the anchor and start
    // values belong to no current gesture, so the event is only passed on.
    if (!m_dragging)
    {
        GUI::CMouseTarget::OnMouseDrag(event);
        return;
    }
    SetFineModes(event.IsModifierDown(GUI::kModifierShift));
    const bool fine = m_x.IsFineMode() || m_y.IsFineMode();
    // With a range of 40 and a ratio of 10, a 20 pixel drag from 0.2 reaches 0.7. If Shift went
    // down then and the old anchor stayed, the next result would be about 0.2 + 20 * 0.1 / 40 =
    // 0.25, a jump back. The anchor moves to the previous point, not the current one, so this
    // event's own movement still counts, at the new scale.
    if (fine != m_lastFine)
    {
        // Shift changed: go on from where the values are, at the new scale.
        m_anchor = m_lastPoint;
        m_startX = m_x.GetPosition();
        m_startY = m_y.GetPosition();
    }
    // The flag is common to both axes, but each is scaled by its own control's ratio.
    const double sx = FineFactorOf(m_x, fine);
    const double sy = FineFactorOf(m_y, fine);
    const Core::C2DPoint point = event.GetPosition();
    // With a range of 40, 10 pixels to the right add 0.25. The test keeps a zero range from
    // dividing.
    if (m_xRange != 0.0)
        m_x.SetPosition(m_startX + (point.x - m_anchor.x) * sx / m_xRange);
    // The subtraction is the other way round than for x because pointer y grows downwards: from
    // 100 up to 90 adds 10 / 40 = 0.25.
    if (m_yRange != 0.0)
        m_y.SetPosition(m_startY + (m_anchor.y - point.y) * sy / m_yRange);
    m_lastPoint = point;
    m_lastFine = fine;
    GUI::CMouseTarget::OnMouseMove(event);
}

void CScratchPadMouseControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    if (m_dragging)
    {
        // Cleared first, so code that runs inside the calls below already gets false from
        // IsDragging(). The captures end only here, paired with those the drag began.
        m_dragging = false;
        m_x.EndCapture();
        m_y.EndCapture();
        if (m_pushable != nullptr)
            m_pushable->SetPushed(false);
    }
    SetFineModes(event.IsModifierDown(GUI::kModifierShift));
    GUI::CMouseTarget::OnLeftButtonUp(event);
}

void CScratchPadMouseControl::OnLeftDoubleClick(const GUI::IMouseEvent& event)
{
    // The dialog edits z, the value a drag cannot reach, and opens at the pointer.
    if (m_fineEdit)
        OpenFineEditDialog(m_dialog, m_z, m_owner, event.GetPosition());
    GUI::CMouseTarget::OnLeftDoubleClick(event);
}

void CScratchPadMouseControl::OnRightButtonDown(const GUI::IMouseEvent& event)
{
    // These captures stay open until OnRightButtonUp ends them, unlike those of the reset modifier
    // press, which closes its own at once.
    m_x.BeginCapture();
    m_x.ResetToDefault();
    m_y.BeginCapture();
    m_y.ResetToDefault();
    m_z.BeginCapture();
    m_z.ResetToDefault();
    GUI::CMouseTarget::OnRightButtonDown(event);
}

void CScratchPadMouseControl::OnRightButtonUp(const GUI::IMouseEvent& event)
{
    m_x.EndCapture();
    m_y.EndCapture();
    m_z.EndCapture();
    GUI::CMouseTarget::OnRightButtonUp(event);
}

void CScratchPadMouseControl::OnMouseWheel(const GUI::IMouseWheelEvent& event)
{
    m_z.BeginCapture();
    // Fine mode has to be set before ParamKnobStep looks at the control. It goes off again after
    // the write, so a wheel turn with Shift does not leave z fine.
    m_z.SetFineMode(event.IsModifierDown(GUI::kModifierShift));
    // One position per wheel unit when z is stepped, else 1 / range (finer
    // in fine mode); nothing for a continuous z without a range.
    const double step = event.GetDelta() * ParamKnobStep(m_z, m_zRange);
    // For a continuous z with a range of 40 and no fine mode, a delta of 2 adds 2 / 40 = 0.05.
    m_z.SetPosition(m_z.GetPosition() + step);
    m_z.SetFineMode(false);
    m_z.EndCapture();
    GUI::CMouseTarget::OnMouseWheel(event);
}

// --- CScratchPadKeyboardControl ---------------------------------------------

CScratchPadKeyboardControl::CScratchPadKeyboardControl(GUI::IKeyboardTarget* forward, GUI::CLightWidget& owner,
                                                       Controls::IParamControl& x, Controls::IParamControl& y,
                                                       Controls::IParamControl& z)
    : GUI::CKeyboardTarget(forward),
      m_owner(owner),
      m_x(x),
      m_y(y),
      m_z(z),
      m_xRange(40.0),
      m_yRange(40.0),
      m_zRange(40.0),
      m_fineEdit(true),
      m_ownXCapture(false),
      m_ownYCapture(false),
      m_ownZCapture(false)
{
}

// Covers z as well, unlike the mouse control's method, because + and - step z through the same
// code as the arrows.
void CScratchPadKeyboardControl::SetFineModes(bool fine)
{
    m_x.SetFineMode(fine);
    m_y.SetFineMode(fine);
    m_z.SetFineMode(fine);
}

bool& CScratchPadKeyboardControl::OwnCaptureOf(const Controls::IParamControl& control)
{
    // Controls are told apart by address. Whatever is neither x nor y gets z's flag, so pass only
    // one of the three.
    return &control == &m_x ? m_ownXCapture : &control == &m_y ? m_ownYCapture : m_ownZCapture;
}

void CScratchPadKeyboardControl::BeginKeyCapture(Controls::IParamControl& control)
{
    // A gesture already under way (a drag) stays the one gesture: the keys
    // neither begin nor end it.
    if (control.IsCaptured())
        return;
    control.BeginCapture();
    // Takes what the control reports instead of assuming true, so a capture that did not come
    // about is not ended later. A repeated key finds the control captured and returns above, which
    // makes one gesture of a held key.
    OwnCaptureOf(control) = control.IsCaptured();
}

void CScratchPadKeyboardControl::Step(Controls::IParamControl& control, double range, int n)
{
    BeginKeyCapture(control);
    // The sign of n is the direction and its size the repeat count: 3 repeats on a continuous
    // control with a range of 40 move it by 3 / 40 = 0.075 in one write.
    control.SetPosition(control.GetPosition() + n * ParamKnobStep(control, range));
}

void CScratchPadKeyboardControl::PageStep(Controls::IParamControl& control, double range, int n)
{
    BeginKeyCapture(control);
    // With a page ratio of 10 and a plain step of 1 / 40, one page key moves the position by 0.25.
    control.SetPosition(control.GetPosition() + n * ParamKnobStep(control, range) * control.GetPageRatio());
}

void CScratchPadKeyboardControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    typedef GUI::IKeyEvent E;
    SetFineModes(event.IsModifierDown(GUI::kModifierShift));
    const int n = event.GetRepeatCount();
    switch (event.GetKeyCode())
    {
    case E::kKeyUp:
        Step(m_y, m_yRange, n);
        break;
    case E::kKeyDown:
        Step(m_y, m_yRange, -n);
        break;
    case E::kKeyLeft:
        Step(m_x, m_xRange, -n);
        break;
    case E::kKeyRight:
        Step(m_x, m_xRange, n);
        break;
    case E::kKeyPageUp:
        PageStep(m_y, m_yRange, n);
        break;
    case E::kKeyPageDown:
        PageStep(m_y, m_yRange, -n);
        break;
    case E::kKeyCharacter:
        switch (event.GetCharacter())
        {
        case '+':
            // For a reversed z the signs swap: with n = 2, + passes -2 and lowers the position.
            Step(m_z, m_zRange, m_z.IsReverse() ? -n : n);
            break;
        case '-':
            Step(m_z, m_zRange, m_z.IsReverse() ? n : -n);
            break;
        // Both cases are listed because Shift, which also selects fine mode, changes the
        // character.
        case 'D':
        case 'd':
            m_x.ResetToDefault();
            m_y.ResetToDefault();
            m_z.ResetToDefault();
            break;
        case 'E':
        case 'e':
            if (m_fineEdit)
            {
                // A key event has no pointer position; the size is read at each press, so the
                // centre follows a resized owner.
                const Core::C2DSize size = m_owner.GetSize();
                OpenFineEditDialog(m_dialog, m_z, m_owner, Core::C2DPoint(size.width / 2, size.height / 2));
            }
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

void CScratchPadKeyboardControl::EndKeyCaptures()
{
    for (Controls::IParamControl* control : {&m_x, &m_y, &m_z})
    {
        bool& own = OwnCaptureOf(*control);
        if (own)
        {
            // Cleared before the call, so a nested EndKeyCaptures finds nothing left to end and
            // the capture is not ended twice.
            own = false;
            control->EndCapture();
        }
    }
}

void CScratchPadKeyboardControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    // The release of any accepted key ends all the key gestures, even while another key is held;
    // that key's next repeat begins a new one.
    if (AcceptsKey(event))
        EndKeyCaptures();
    SetFineModes(event.IsModifierDown(GUI::kModifierShift));
    GUI::CKeyboardTarget::OnKeyUp(event);
}

bool CScratchPadKeyboardControl::AcceptsKey(const GUI::IKeyEvent& event)
{
    return IsParamEditKey(event) || GUI::CKeyboardTarget::AcceptsKey(event);
}

void CScratchPadKeyboardControl::OnFocusLost(const GUI::IEvent& event)
{
    // The key's release now goes elsewhere: the gestures it began end here.
    EndKeyCaptures();
    GUI::CKeyboardTarget::OnFocusLost(event);
}

// --- CParamScratchPad -------------------------------------------------------

CParamScratchPad::CParamScratchPad(ICaptureParam& x, ICaptureParam& y, ICaptureParam& z)
    : m_x(x),
      m_y(y),
      m_z(z),
      m_mouseControl(CLightWidget::GetOwnMouseTarget(), *this, m_x, m_y, m_z),
      m_keyboardControl(CLightWidget::GetOwnKeyboardTarget(), *this, m_x, m_y, m_z)
{
    // The controls forward to the base class's targets, named with CLightWidget:: because this
    // class's overrides return the controls themselves, which would then forward to themselves.
    ConnectGraphics();
    SetAutoFocus(true);
}

// Done while m_graphics still exists; by the time the base destructor runs, the members are gone.
CParamScratchPad::~CParamScratchPad() { DisconnectGraphics(); }

// Each control keeps its own copy and the getters read only the mouse control's, so a range set
// directly on the keyboard control does not show there.
void CParamScratchPad::SetXPixelRange(int range)
{
    m_mouseControl.SetXPixelRange(range);
    m_keyboardControl.SetXPixelRange(range);
}

void CParamScratchPad::SetYPixelRange(int range)
{
    m_mouseControl.SetYPixelRange(range);
    m_keyboardControl.SetYPixelRange(range);
}

// This range scales wheel units and key steps, not a drag; both go through ParamKnobStep.
void CParamScratchPad::SetZPixelRange(int range)
{
    m_mouseControl.SetZPixelRange(range);
    m_keyboardControl.SetZPixelRange(range);
}

// Governs the double click and the E key alike. It only sets flags, so a dialog already open stays
// as it is.
void CParamScratchPad::SetFineEditEnabled(bool enabled)
{
    m_mouseControl.SetFineEditEnabled(enabled);
    m_keyboardControl.SetFineEditEnabled(enabled);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
