/*
 * Runs a parameter's pop-up menu and the direct mouse and key edits of the button that opens it.
 * Execute finds the widget's host and ShowMenu lists the positions, blocks in the pop-up and
 * writes the choice through the action's parameter control. The button's user control edits
 * through that same control, so menu, right click and keys share one capture state. The button
 * template ties them together and depends on the action being built before the button that refers
 * to it.
 */
#include "gui/widgets/ParamMenuButtons.h"

#include <memory>

#include "gui/NativeFacade.h"
#include "gui/macos/Menu.h"
#include "gui/widgets/ParamMenuPositions.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

// --- CDropDownListButtonAction ------------------------------------------------

CDropDownListButtonAction::CDropDownListButtonAction(GUI::CLightWidget* widget, ICaptureParam& parameter)
    : m_running(0), m_widget(widget), m_control(parameter), m_itemTextViewer(m_scratch)
{
}

CDropDownListButtonAction::~CDropDownListButtonAction() = default;

void CDropDownListButtonAction::Execute()
{
    // A counter, not a flag: if Execute is entered again while the menu loop runs, only the
    // outermost call notifies, at 0 to 1 and at 1 to 0.
    if (++m_running == 1)
        m_runningChangedEvent.Notify();
    GUI::IWidget* host = m_widget != nullptr ? m_widget->GetHostWidget() : nullptr;
    if (host != nullptr)
        ShowMenu(*host);
    if (--m_running == 0)
        m_runningChangedEvent.Notify();
}

void CDropDownListButtonAction::ShowMenu(GUI::IWidget& host)
{
    GUI::CPopupMenu menu;
    const int count = ParamMenuItemsCount(m_control);
    // Leaves before the capture begins, so a parameter with nothing to list produces no empty
    // gesture.
    if (count <= 0)
        return;
    // The item texts come from the scratch parameter, so it needs the real one's description
    // first. The real parameter keeps its value while the items are named.
    m_scratch.GetInfo().CopyFrom(m_control.GetParamInfo());
    for (int i = 0; i < count; ++i)
    {
        // Of five items, item 1 stands for position 0.25, and the control's mapping turns that
        // into the value to be shown.
        m_scratch.SetValue(m_control.PositionToValue(ParamMenuItemPosition(i, count)));
        // Owned by the menu, which deletes it with its item.
        auto* item = new Objects::CAction(nullptr, false);
        item->GetInfo().SetName(m_itemTextViewer.GetValue());
        menu.AddActionItem(item, true, nullptr);
    }
    // Position 0.6 among five items gives 0.6 * 4 + 0.5 = 2.9, so item 2 is ticked.
    menu.SetItemChecked(ParamMenuItemAt(m_control.GetPosition(), count), true);

    m_control.BeginCapture();
    const Core::C2DSize size = m_widget->GetSize();
    Core::C2DPoint centre = m_widget->GetAbsolutePosition();
    centre.x += size.width / 2;
    centre.y += size.height / 2;
    GUI::WidgetToScreen(host, centre);
    const int chosen = menu.Popup(host, centre);
    // A negative result means no choice, and the position stays as it was. Index 3 of five sets
    // 0.75.
    if (chosen >= 0)
        m_control.SetPosition(ParamMenuItemPosition(chosen, count));
    m_control.EndCapture();
}

// --- CSkinParamDropDownUserControl --------------------------------------------

CSkinParamDropDownUserControl::CSkinParamDropDownUserControl(GUI::IMouseTarget* mouseForward,
                                                             GUI::IKeyboardTarget* keyboardForward,
                                                             Controls::IParamControl& control)
    : GUI::CMouseTarget(mouseForward),
      GUI::CKeyboardTarget(keyboardForward),
      m_control(control),
      m_keyCapture(false)
{
}

void CSkinParamDropDownUserControl::OnRightClick(const GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnRightClick(event);
    m_control.BeginCapture();
    m_control.ResetToDefault();
    m_control.EndCapture();
}

// Up and Left step towards position 0, where the menu's first item lies, so the keys follow the
// order of the list.
int CSkinParamDropDownUserControl::StepDirection(const GUI::IKeyEvent& event) const
{
    switch (event.GetKeyCode())
    {
    case GUI::IKeyEvent::kKeyUp:
    case GUI::IKeyEvent::kKeyLeft:
        return -1;
    case GUI::IKeyEvent::kKeyDown:
    case GUI::IKeyEvent::kKeyRight:
        return 1;
    case GUI::IKeyEvent::kKeyCharacter:
        // "+" moves as Down, "-" as Up, each the other way on a reversed
        // mapping.
        if (event.GetCharacter() == '+')
            return m_control.IsReverse() ? -1 : 1;
        if (event.GetCharacter() == '-')
            return m_control.IsReverse() ? 1 : -1;
        return 0;
    default:
        return 0;
    }
}

// OnKeyDown treats an own key without a direction as a reset, so a further non-stepping key added
// here would also set the default.
bool CSkinParamDropDownUserControl::IsOwnKey(const GUI::IKeyEvent& event) const
{
    if (StepDirection(event) != 0)
        return true;
    return event.GetKeyCode() == GUI::IKeyEvent::kKeyCharacter
           && (event.GetCharacter() == 'd' || event.GetCharacter() == 'D');
}

void CSkinParamDropDownUserControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    const int direction = StepDirection(event);
    if (direction != 0)
    {
        // Held keys repeat the step inside the gesture the first press began.
        if (!m_control.IsCaptured())
        {
            m_control.BeginCapture();
            m_keyCapture = m_control.IsCaptured();
        }
        const int positions = m_control.GetPositionsCount();
        // Fewer than two positions would make the divisor 0 or negative. With five positions, a
        // repeat count of 2 moves 2 / 4 = 0.5.
        if (positions >= 2)
        {
            const double step = static_cast<double>(event.GetRepeatCount()) / static_cast<double>(positions - 1);
            m_control.SetPosition(m_control.GetPosition() + direction * step);
        }
    }
    else if (IsOwnKey(event))
        m_control.ResetToDefault();
    GUI::CKeyboardTarget::OnKeyDown(event);
}

void CSkinParamDropDownUserControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    if (AcceptsKey(event))
    {
        m_keyCapture = false;
        m_control.EndCapture();
    }
    GUI::CKeyboardTarget::OnKeyUp(event);
}

void CSkinParamDropDownUserControl::OnFocusLost(const GUI::IEvent& event)
{
    // A gesture begun by the menu does not set this flag, so a focus loss does not end it on that
    // account.
    if (m_keyCapture)
    {
        m_keyCapture = false;
        m_control.EndCapture();
    }
    GUI::CKeyboardTarget::OnFocusLost(event);
}

bool CSkinParamDropDownUserControl::AcceptsKey(const GUI::IKeyEvent& event)
{
    return IsOwnKey(event) || GUI::CKeyboardTarget::AcceptsKey(event);
}

// --- TParamDropDownList -------------------------------------------------------

template <class B>
TParamDropDownList<B>::TParamDropDownList(ICaptureParam& parameter)
    : Core::TRefHolder<CDropDownListButtonAction, 0>(nullptr, parameter),
      B(this->m_held),
      m_menuControl(&B::GetUserControl(), &B::GetUserControl(), this->m_held.GetParamControl())
{
    // The action is constructed with a null widget because it is a base built ahead of the button,
    // which takes a reference to it. The widget can be set only once the button part exists.
    this->m_held.SetWidget(this);
}

// The constructor template is defined in this file, so another button type needs its own
// instantiation here, matched by an extern declaration in the header.
template class TParamDropDownList<CGUIImageActionButton>;
template class TParamDropDownList<CGUIInvisibleActionButton>;

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
