/*
 * Turns mouse and key events into the pushed look of a button and into runs of its action. A press
 * shows the button pushed, leaving with the press held pops it up and remembers that, and coming
 * back pushes it again. The release runs the action only if the button still shows pushed, so the
 * pushable state doubles as the record of a press in progress. The button template ties this to an
 * action and follows its enabled state.
 */
#include "gui/widgets/ActionButtons.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

// The qualified calls bypass virtual dispatch on purpose. TActionButton overrides both getters to
// return this very object, which is still under construction here.
CActionButtonUserControl::CActionButtonUserControl(GUI::CLightWidget& widget, Controls::CActionControl& control,
                                                   CPushableWidgetState& pushable)
    : GUI::CMouseTarget(widget.CLightWidget::GetOwnMouseTarget()),
      GUI::CKeyboardTarget(widget.CLightWidget::GetOwnKeyboardTarget()),
      m_widget(widget),
      m_heldOutside(false),
      m_executeOnMouseDown(false),
      m_control(control),
      m_pushable(pushable)
{
}

bool CActionButtonUserControl::ShownPushed() const { return m_pushable.GetValue() == PushableWidget::kPushed; }

void CActionButtonUserControl::Run()
{
    m_control.BeginCapture();
    // A disabled action ignores the call.
    m_control.GetAction().Execute();
    m_control.EndCapture();
}

void CActionButtonUserControl::Release(bool inside)
{
    // Not shown pushed means no press is in progress here or it was dragged out, so there is
    // nothing to run.
    if (!ShownPushed())
        return;
    // Up first, so a menu or dialog the action opens sees the button up.
    m_pushable.SetPushed(false);
    // With execute on mouse down the press has already run the action; running it here would make
    // it twice.
    if (inside && !m_executeOnMouseDown)
        Run();
}

void CActionButtonUserControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    if (!ShownPushed())
        m_pushable.SetPushed(true);
    if (m_executeOnMouseDown)
        Run();
    GUI::CMouseTarget::OnLeftButtonDown(event);
}

void CActionButtonUserControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    Release(m_widget.IsMouseOver());
    // Forgets a press that ended outside, or the next enter would show the button pushed with no
    // button held.
    m_heldOutside = false;
    GUI::CMouseTarget::OnLeftButtonUp(event);
}

void CActionButtonUserControl::OnLeftDoubleClick(const GUI::IMouseEvent& event)
{
    // The second click of a double click arrives only as this event.
    OnLeftButtonDown(event);
    OnLeftButtonUp(event);
}

void CActionButtonUserControl::OnMouseEnter(const GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnMouseEnter(event);
    // Restores the pushed look of a press dragged out and back in; the comparison skips the call
    // when the look already matches.
    if (m_heldOutside != ShownPushed())
        m_pushable.SetPushed(m_heldOutside);
}

void CActionButtonUserControl::OnMouseLeave(const GUI::IEvent& event)
{
    // Read before the look is popped up, which would erase the answer.
    m_heldOutside = ShownPushed();
    if (m_heldOutside)
        m_pushable.SetPushed(false);
    GUI::CMouseTarget::OnMouseLeave(event);
}

void CActionButtonUserControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    // Further Return presses while the button shows pushed change nothing.
    if (event.GetKeyCode() == GUI::IKeyEvent::kKeyReturn && !ShownPushed())
        m_pushable.SetPushed(true);
    GUI::CKeyboardTarget::OnKeyDown(event);
}

void CActionButtonUserControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    if (event.GetKeyCode() == GUI::IKeyEvent::kKeyReturn && ShownPushed())
    {
        m_pushable.SetPushed(false);
        // With execute on mouse down the key press never runs the action, so
        // the release does: Return always runs it once.
        Run();
    }
    GUI::CKeyboardTarget::OnKeyUp(event);
}

bool CActionButtonUserControl::AcceptsKey(const GUI::IKeyEvent& event)
{
    return event.GetKeyCode() == GUI::IKeyEvent::kKeyReturn || GUI::CKeyboardTarget::AcceptsKey(event);
}

namespace {
// The two looks are constructed differently, one from the pushable state and one from nothing.
// Specialising this lets a single button constructor serve both.
template <class G>
G MakeActionGraphics(CPushableWidgetState& pushable);
template <>
CPushableImageWidgetGraphics MakeActionGraphics<CPushableImageWidgetGraphics>(CPushableWidgetState& pushable)
{
    return CPushableImageWidgetGraphics(pushable);
}
template <>
CInvisibleWidgetGraphics MakeActionGraphics<CInvisibleWidgetGraphics>(CPushableWidgetState&)
{
    return CInvisibleWidgetGraphics();
}
} // namespace

// Members are initialised in the order the class declares them, and m_graphics and m_user are
// given members declared before them, so that order matters.
template <class G>
TActionButton<G>::TActionButton(Objects::IConstAction& action)
    : m_control(action),
      m_pushable(*this),
      m_graphics(MakeActionGraphics<G>(m_pushable)),
      m_user(*this, m_control, m_pushable),
      m_enabledCommand(this, &TActionButton::FollowEnabled)
{
    ConnectGraphics();
    SetAutoFocus(true);
    m_control.GetEnabledChangedEvent().Connect(m_enabledCommand);
    // The event reports only later changes, so the starting state is fetched by hand.
    FollowEnabled();
}

template <class G>
TActionButton<G>::~TActionButton()
{
    DisconnectGraphics();
    m_control.GetEnabledChangedEvent().DisconnectAll(&m_enabledCommand);
}

// The member definitions live in this source file, so another look needs its own line here and its
// own MakeActionGraphics specialisation.
template class TActionButton<CPushableImageWidgetGraphics>;
template class TActionButton<CInvisibleWidgetGraphics>;

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
