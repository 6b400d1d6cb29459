/*
 * Turns mouse and key input into parameter edits for two kinds of push widget, and builds the
 * widgets around them. The button control changes the value on release, through Release; the
 * switch control changes it on both edges, through SetOn. Each pairs the pushed look with an open
 * capture, so their guards against repeated presses also keep BeginCapture and EndCapture
 * balanced. Both remember in m_heldOutside a press that the pointer carried out of the widget.
 * Handlers also pass their events on to the base targets.
 */
#include "gui/widgets/ParamButtons.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

namespace {

// The arrow and page keys have no direction here: each acts as a plain press, just like Return.
bool IsSteppingKey(const GUI::IKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case GUI::IKeyEvent::kKeyReturn:
    case GUI::IKeyEvent::kKeyUp:
    case GUI::IKeyEvent::kKeyDown:
    case GUI::IKeyEvent::kKeyLeft:
    case GUI::IKeyEvent::kKeyRight:
    case GUI::IKeyEvent::kKeyPageUp:
    case GUI::IKeyEvent::kKeyPageDown:
        return true;
    default:
        return false;
    }
}

bool IsResetKey(const GUI::IKeyEvent& event)
{
    return event.GetKeyCode() == GUI::IKeyEvent::kKeyCharacter && event.GetCharacter() == 'd';
}

} // namespace

// The far edges are excluded: a width of 20 takes x from 0 to 19, and an empty size takes no
// point.
bool CInvisibleWidgetGraphics::HitTest(const Core::C2DPoint& point) const
{
    const Core::C2DSize size = GetSize();
    return point.x >= 0 && point.y >= 0 && point.x < size.width && point.y < size.height;
}

// --- CButtonUserControl -----------------------------------------------------

CButtonUserControl::CButtonUserControl(GUI::CLightWidget& widget, Controls::IParamControl& control,
                                       CPushableWidgetState& pushable)
    : GUI::CMouseTarget(widget.CLightWidget::GetOwnMouseTarget()),
      GUI::CKeyboardTarget(widget.CLightWidget::GetOwnKeyboardTarget()),
      m_widget(widget),
      m_heldOutside(false),
      m_control(control),
      m_pushable(pushable),
      m_loop(true),
      m_resetModifier(GUI::kModifierAlt),
      m_keyPress(false)
{
}

// The button keeps no pressed flag of its own; the shared pushable state tells Press and Release
// whether a capture is open.
bool CButtonUserControl::ShownPushed() const { return m_pushable.GetValue() == PushableWidget::kPushed; }

void CButtonUserControl::Press()
{
    if (ShownPushed())
        return;
    m_control.BeginCapture();
    m_pushable.SetPushed(true);
}

// Does nothing when the button is not shown pushed, as after the pointer has left, since the
// capture is closed by then. The step is written before EndCapture so that it belongs to the
// gesture.
void CButtonUserControl::Release(bool step)
{
    m_keyPress = false;
    if (!ShownPushed())
        return;
    if (step)
    {
        const float n = static_cast<float>(static_cast<int>(m_control.GetVisiblePositionsCount()));
        // With one position or none there is nowhere to step to, and last would be 0 as a divisor.
        if (n > 1.0f)
        {
            const float last = n - 1.0f;
            // The nearest step first, so a value between steps moves to the
            // step after its nearest one.
            const int i = static_cast<int>(last * m_control.GetPosition() + 0.5);
            // With 5 positions last is 4: a value of 0.3 gives i = 1 and moves to 0.5, while 0.4
            // gives i = 2 and moves to 0.75. At 1.0 i is 4, so the value wraps to 0 or, without
            // looping, stays.
            if (i < last)
                m_control.SetPosition((static_cast<float>(i) + 1.0f) / last);
            else if (m_loop)
                m_control.SetPosition(0.0);
        }
    }
    m_control.EndCapture();
    m_pushable.SetPushed(false);
}

void CButtonUserControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    m_control.SetFineMode(event.IsModifierDown(GUI::kModifierShift));
    if (event.IsModifierDown(m_resetModifier))
    {
        // The reset is a complete gesture of its own and leaves the button unpushed, so the
        // release that follows finds nothing to step.
        m_control.BeginCapture();
        m_control.ResetToDefault();
        m_control.EndCapture();
    }
    else
        Press();
    GUI::CMouseTarget::OnLeftButtonDown(event);
}

void CButtonUserControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    m_control.SetFineMode(event.IsModifierDown(GUI::kModifierShift));
    Release(m_widget.IsMouseOver());
    // Cleared after the release, or the pointer's next entry would press the button again with no
    // mouse button down.
    m_heldOutside = false;
    GUI::CMouseTarget::OnLeftButtonUp(event);
}

void CButtonUserControl::OnLeftDoubleClick(const GUI::IMouseEvent& event)
{
    // The second press of a double click arrives only as this event.
    OnLeftButtonDown(event);
    // The release is played at once, so the second click steps as well; a button-up arriving later
    // finds the button unpushed and does not step again.
    OnLeftButtonUp(event);
}

// The capture stays open until the right button goes up, and the pushed look is not touched.
void CButtonUserControl::OnRightButtonDown(const GUI::IMouseEvent& event)
{
    m_control.BeginCapture();
    m_control.ResetToDefault();
    GUI::CMouseTarget::OnRightButtonDown(event);
}

void CButtonUserControl::OnRightButtonUp(const GUI::IMouseEvent& event)
{
    m_control.EndCapture();
    GUI::CMouseTarget::OnRightButtonUp(event);
}

// m_heldOutside is the state to restore. Press, leave, enter and release give two captures but one
// step: the leave closes the first without a step, this call opens the second, and the release
// steps.
void CButtonUserControl::OnMouseEnter(const GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnMouseEnter(event);
    if (m_heldOutside != ShownPushed())
    {
        if (m_heldOutside)
        {
            m_control.BeginCapture();
            m_pushable.SetPushed(true);
        }
        else
        {
            m_control.EndCapture();
            m_pushable.SetPushed(false);
        }
    }
}

void CButtonUserControl::OnMouseLeave(const GUI::IEvent& event)
{
    // Must be noted before SetPushed(false), which erases the state it is read from.
    m_heldOutside = ShownPushed();
    if (m_heldOutside)
    {
        m_control.EndCapture();
        m_pushable.SetPushed(false);
    }
    GUI::CMouseTarget::OnMouseLeave(event);
}

void CButtonUserControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    // Key repeats arrive while the button is already pushed and are ignored, so holding a key
    // makes one step, at its release.
    if (IsSteppingKey(event) && !ShownPushed())
    {
        Press();
        // Read back rather than set to true, so a press that did not take hold is not recorded as
        // one.
        m_keyPress = ShownPushed();
    }
    else if (IsResetKey(event))
        m_control.ResetToDefault();
    GUI::CKeyboardTarget::OnKeyDown(event);
}

// Unlike the mouse release, this steps wherever the pointer is.
void CButtonUserControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    if (IsSteppingKey(event))
        Release(true);
    GUI::CKeyboardTarget::OnKeyUp(event);
}

// Has to name the same keys as OnKeyDown and OnKeyUp handle; others are left to the base target's
// answer.
bool CButtonUserControl::AcceptsKey(const GUI::IKeyEvent& event)
{
    return IsSteppingKey(event) || IsResetKey(event) || GUI::CKeyboardTarget::AcceptsKey(event);
}

// A press made with the mouse is kept, as its release still comes through the mouse events.
void CButtonUserControl::OnFocusLost(const GUI::IEvent& event)
{
    if (m_keyPress)
        Release(false);
    GUI::CKeyboardTarget::OnFocusLost(event);
}

// --- CToggleSwitchUserControl -----------------------------------------------

CToggleSwitchUserControl::CToggleSwitchUserControl(GUI::CLightWidget& widget, Controls::IParamControl& control,
                                                   CPushableWidgetState& pushable)
    : GUI::CMouseTarget(widget.CLightWidget::GetOwnMouseTarget()),
      GUI::CKeyboardTarget(widget.CLightWidget::GetOwnKeyboardTarget()),
      m_widget(widget),
      m_on(false),
      m_keyHold(false),
      m_heldOutside(false),
      m_control(control),
      m_pushable(pushable)
{
}

// Calls that change nothing return early, so each BeginCapture meets one EndCapture however often
// an event repeats. m_keyHold is cleared before that check, so no hold outlives a call with false.
// Both values are written inside the capture: 1 just after it opens, 0 just before it closes.
void CToggleSwitchUserControl::SetOn(bool on)
{
    if (!on)
        m_keyHold = false;
    if (on == m_on)
        return;
    m_on = on;
    if (on)
    {
        m_control.BeginCapture();
        m_control.SetPosition(1.0);
        m_pushable.SetPushed(true);
    }
    else
    {
        m_control.SetPosition(0.0);
        m_control.EndCapture();
        m_pushable.SetPushed(false);
    }
}

void CToggleSwitchUserControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    SetOn(true);
    GUI::CMouseTarget::OnLeftButtonDown(event);
}

void CToggleSwitchUserControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    SetOn(false);
    m_heldOutside = false;
    GUI::CMouseTarget::OnLeftButtonUp(event);
}

// Gives a short pulse from 0 to 1 and back in one capture. Unlike the button, it passes the event
// on as a double click.
void CToggleSwitchUserControl::OnLeftDoubleClick(const GUI::IMouseEvent& event)
{
    SetOn(true);
    SetOn(false);
    m_heldOutside = false;
    GUI::CMouseTarget::OnLeftDoubleClick(event);
}

void CToggleSwitchUserControl::OnMouseEnter(const GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnMouseEnter(event);
    if (m_heldOutside != m_on)
        SetOn(m_heldOutside);
}

// m_on is saved before SetOn clears it. The parameter is 0 while the pointer is outside and
// returns to 1 if it comes back with the button still held.
void CToggleSwitchUserControl::OnMouseLeave(const GUI::IEvent& event)
{
    m_heldOutside = m_on;
    SetOn(false);
    GUI::CMouseTarget::OnMouseLeave(event);
}

void CToggleSwitchUserControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    // While the switch is on, whether by mouse or key, further key presses leave m_keyHold as it
    // is, so a switch held by the mouse does not become a key hold.
    if (IsSteppingKey(event) && !m_on)
    {
        SetOn(true);
        m_keyHold = m_on;
    }
    GUI::CKeyboardTarget::OnKeyDown(event);
}

void CToggleSwitchUserControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    if (IsSteppingKey(event))
        SetOn(false);
    GUI::CKeyboardTarget::OnKeyUp(event);
}

bool CToggleSwitchUserControl::AcceptsKey(const GUI::IKeyEvent& event)
{
    return IsSteppingKey(event) || GUI::CKeyboardTarget::AcceptsKey(event);
}

// A switch held by the mouse stays on when the focus goes.
void CToggleSwitchUserControl::OnFocusLost(const GUI::IEvent& event)
{
    if (m_keyHold)
        SetOn(false);
    GUI::CKeyboardTarget::OnFocusLost(event);
}

// --- the widgets ------------------------------------------------------------

template <class G>
G MakeGraphics(Controls::CParamControl& control, CPushableWidgetState& pushable);

// The drawers take different constructor arguments, and these specialisations let one widget
// constructor build them all. The general template is only declared, so a new drawer type needs
// its own specialisation.
template <>
CParamKnobGraphics MakeGraphics<CParamKnobGraphics>(Controls::CParamControl& control, CPushableWidgetState& pushable)
{
    return CParamKnobGraphics(control, pushable);
}

template <>
CPushableImageWidgetGraphics MakeGraphics<CPushableImageWidgetGraphics>(Controls::CParamControl&,
                                                                       CPushableWidgetState& pushable)
{
    return CPushableImageWidgetGraphics(pushable);
}

template <>
CInvisibleWidgetGraphics MakeGraphics<CInvisibleWidgetGraphics>(Controls::CParamControl&, CPushableWidgetState&)
{
    return CInvisibleWidgetGraphics();
}

// The drawer and m_user are handed references to m_control and m_pushable, which are declared, and
// so built, before them. ConnectGraphics comes last, once the drawer exists.
template <class G, class U>
TParamPushWidget<G, U>::TParamPushWidget(ICaptureParam& parameter)
    : m_control(parameter),
      m_pushable(*this),
      m_graphics(MakeGraphics<G>(m_control, m_pushable)),
      m_user(*this, m_control, m_pushable)
{
    SetAutoFocus(true);
    ConnectGraphics();
}

CGUIImageParamButton::CGUIImageParamButton(ICaptureParam& parameter) : TParamPushWidget(parameter)
{
    // One position per frame of the strip.
    m_graphics.SetImagesCount(2);
}

// No position count is set here: the step follows what the control reports, and with fewer than
// two positions a click leaves the value alone.
CGUIInvisibleParamButton::CGUIInvisibleParamButton(ICaptureParam& parameter) : TParamPushWidget(parameter) {}

CGUIImageParamToggleSwitch::CGUIImageParamToggleSwitch(ICaptureParam& parameter) : TParamPushWidget(parameter)
{
    // Two positions match the only values SetOn writes, 0 and 1.
    m_control.SetPositionsCount(2);
}

CGUIInvisibleParamToggleSwitch::CGUIInvisibleParamToggleSwitch(ICaptureParam& parameter)
    : TParamPushWidget(parameter)
{
    m_control.SetPositionsCount(2);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
