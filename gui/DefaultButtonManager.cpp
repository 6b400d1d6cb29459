/*
 * Keeps one entry per registration, each pairing a button with a command connected to its focus
 * event. When the event fires, the command calls SetDefaultButton, which moves the default from
 * the old button to the new one. A button must stay alive while registered, because unregistering
 * still calls it.
 */
#include "gui/DefaultButtonManager.h"

#include <algorithm>

namespace Tavrel {
namespace GUI {

CDefaultButtonManager::~CDefaultButtonManager() { Clear(); }

void CDefaultButtonManager::AddButton(IButton* button)
{
    if (button == nullptr)
        return;
    CButtonFocusCommand* command = new CButtonFocusCommand(*this, button);
    button->GetFocusEventProvider().Connect(command);
    m_entries.push_back(CEntry{button, command});
}

void CDefaultButtonManager::Unregister(CEntry& entry)
{
    Core::ICommand* command = entry.focusCommand;
    entry.button->GetFocusEventProvider().Disconnect(command, true);
    entry.focusCommand = nullptr;
    if (m_defaultButton == entry.button)
        m_defaultButton = nullptr;
}

void CDefaultButtonManager::RemoveButton(IButton* button)
{
    auto found = std::find_if(m_entries.begin(), m_entries.end(),
                              [button](const CEntry& entry) { return entry.button == button; });
    if (found == m_entries.end())
        return;
    Unregister(*found);
    m_entries.erase(found);
}

void CDefaultButtonManager::SetDefaultButton(IButton* button)
{
    if (button == nullptr)
    {
        m_defaultButton = nullptr;
        return;
    }
    const bool registered = std::any_of(m_entries.begin(), m_entries.end(),
                                        [button](const CEntry& entry) { return entry.button == button; });
    // A call from a focus command finds its button registered, so focus changes do not pile up
    // listeners.
    if (!registered)
        AddButton(button);
    if (m_defaultButton != nullptr)
        m_defaultButton->SetDefault(false);
    button->SetDefault(true);
    m_defaultButton = button;
}

void CDefaultButtonManager::Clear()
{
    // Unregister changes the entries but not the list, so the loop stays valid; the entries go
    // afterwards.
    for (CEntry& entry : m_entries)
        Unregister(entry);
    m_entries.clear();
}

} // namespace GUI
} // namespace Tavrel
