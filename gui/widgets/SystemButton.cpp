/*
 * Keeps a native push button in step with an action. Two commands hang on the action control's
 * enabled and info events and copy the state and the name into the button, while a click runs the
 * action through the same control.
 */
#include "gui/widgets/SystemButton.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

// --- CGUISysActionButton ----------------------------------------------------------

CGUISysActionButton::CGUISysActionButton(Objects::IConstAction& action)
    : m_actionControl(action),
      m_enabledCommand(this, &CGUISysActionButton::UpdateEnabled),
      m_captionCommand(this, &CGUISysActionButton::UpdateCaption)
{
    Core::IEventProvider& enabledEvent = m_actionControl.GetEnabledChangedEvent();
    enabledEvent.DisconnectAll(&m_enabledCommand);
    enabledEvent.Connect(&m_enabledCommand);
    Core::IEventProvider& infoEvent = m_actionControl.GetInfoChangedEvent();
    infoEvent.DisconnectAll(&m_captionCommand);
    infoEvent.Connect(&m_captionCommand);
    // Copies what the action is now; the commands bring in later changes.
    UpdateEnabled();
    UpdateCaption();
}

CGUISysActionButton::~CGUISysActionButton()
{
    // The command members are destroyed before the control, so its events must let go of them
    // here.
    m_actionControl.GetEnabledChangedEvent().DisconnectAll(&m_enabledCommand);
    m_actionControl.GetInfoChangedEvent().DisconnectAll(&m_captionCommand);
}

void CGUISysActionButton::OnClicked()
{
    // The action itself is asked at the click, not the button's last copied state.
    if (m_actionControl.IsEnabled())
    {
        Core::ICommand& command = m_actionControl.GetAction();
        command.Execute();
    }
}

void CGUISysActionButton::UpdateEnabled() { SetEnabled(m_actionControl.IsEnabled()); }

void CGUISysActionButton::UpdateCaption() { SetTitle(m_actionControl.GetAction().GetInfo().GetName()); }

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
