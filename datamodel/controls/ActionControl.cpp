/*
 * Relays the enabled and info events of one action to the control's own events, so widgets can
 * stay subscribed to the control while the action behind it is exchanged. Connect moves both relay
 * commands from the old action to the new one; the constructor goes through it too, so m_action is
 * set from then until destruction.
 */
#include "datamodel/controls/ActionControl.h"

namespace Tavrel {
namespace DataModel {
namespace Controls {

CActionControl::CActionControl(IConstAction& action)
    : m_enabledRelayCommand(this, &CActionControl::OnEnabledChanged),
      m_infoRelayCommand(this, &CActionControl::OnInfoChanged),
      m_action(nullptr)
{
    Connect(action);
}

CActionControl::~CActionControl()
{
    // Whoever shows the pushed state must see the gesture end.
    EndCapture();
    // The relay commands are members, so the action must drop its pointers to them before they are
    // destroyed.
    Unsubscribe();
    m_action = nullptr;
}

void CActionControl::Unsubscribe()
{
    if (m_action == nullptr)
        return;
    m_action->GetEnabledChangedEvent().DisconnectAll(&m_enabledRelayCommand);
    m_action->GetInfo().GetInfoChangedEvent().DisconnectAll(&m_infoRelayCommand);
}

void CActionControl::Connect(IConstAction& action)
{
    // Read while m_action is still the old action; with none yet, enabled is assumed.
    const bool wasEnabled = m_action == nullptr ? true : m_action->IsEnabled();
    Unsubscribe();

    m_action = &action;
    Core::IEventProvider& enabledEvent = m_action->GetEnabledChangedEvent();
    enabledEvent.DisconnectAll(&m_enabledRelayCommand);
    enabledEvent.Connect(&m_enabledRelayCommand);
    Core::IEventProvider& infoEvent = m_action->GetInfo().GetInfoChangedEvent();
    infoEvent.DisconnectAll(&m_infoRelayCommand);
    infoEvent.Connect(&m_infoRelayCommand);

    // Notified only now, so that listeners already reach the new action through GetAction.
    m_actionChangedEvent.Notify();
    if (m_action->IsEnabled() != wasEnabled)
        m_enabledChangedEvent.Notify();
    m_infoChangedEvent.Notify();
}

bool CActionControl::IsEnabled() const { return m_action->IsEnabled(); }

Core::IEventProvider& CActionControl::GetEnabledChangedEvent() const { return m_enabledChangedEvent; }

void CActionControl::OnEnabledChanged() { m_enabledChangedEvent.Notify(); }

void CActionControl::OnInfoChanged() { m_infoChangedEvent.Notify(); }

} // namespace Controls
} // namespace DataModel
} // namespace Tavrel
