/*
 * Wraps a native push button and binds it to an action. A native press enters HandleNativeClick,
 * which runs the OnClicked hook and then notifies the clicked event; the derived button overrides
 * the hook to execute the action. In the other direction, two commands subscribed to the action
 * control push its enabled state and name into the native button.
 */
#include "datamodel/controls/SystemButton.h"

namespace Tavrel {
namespace GUI {
namespace Widgets {

// --- CButton --------------------------------------------------------------------

CButton::CButton()
{
    m_native.SetSize(Platform::CNativeButton::kInitialWidth, Platform::CNativeButton::kInitialHeight);
    m_native.SetClickCallback([this]() { HandleNativeClick(); });
}

// m_native outlives this body, so the callback that captured this is cleared first.
CButton::~CButton() { m_native.SetClickCallback({}); }

void CButton::SetTitle(const char* title) { m_native.SetTitle(title); }

const char* CButton::GetTitle() const { return m_native.GetTitle(); }

Core::IEventProvider& CButton::GetClickedEventProvider() { return m_clickedEvent; }

void CButton::SetEnabled(bool enabled) { m_native.SetEnabled(enabled); }

bool CButton::IsEnabled() const { return m_native.IsEnabled(); }

void CButton::SetDefaultButton(bool isDefault) { m_native.SetDefaultButton(isDefault); }

bool CButton::IsDefaultButton() const { return m_native.IsDefaultButton(); }

void CButton::SetSize(int width, int height) { m_native.SetSize(width, height); }

int CButton::GetWidth() const { return m_native.GetWidth(); }

int CButton::GetHeight() const { return m_native.GetHeight(); }

void CButton::HandleNativeClick()
{
    OnClicked();
    // Listeners run after the action, and are notified even if OnClicked found it disabled.
    m_clickedEvent.Notify();
}

} // namespace Widgets
} // namespace GUI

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
    // The events report later changes only, so the current state and name are pulled once here.
    UpdateEnabled();
    UpdateCaption();
}

CGUISysActionButton::~CGUISysActionButton()
{
    // The commands are declared after m_actionControl and so destroyed before it; they must be
    // unsubscribed while still alive.
    m_actionControl.GetEnabledChangedEvent().DisconnectAll(&m_enabledCommand);
    m_actionControl.GetInfoChangedEvent().DisconnectAll(&m_captionCommand);
}

void CGUISysActionButton::OnClicked()
{
    // Asks the action control at press time instead of relying on the button's mirrored state.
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
