#pragma once

// The default button of one window: the button chosen with SetDefaultButton,
// and afterwards whichever registered button last gained or lost the
// keyboard focus (each registered button's focus event makes it the
// default). Buttons are not owned; the manager only listens to them.
//
// A button that is removed (RemoveButton, Clear) is also forgotten as the
// default, so that the manager never touches a button that may be gone.
// GUI thread only.

#include <list>

#include "foundation/core/Command.h"
#include "gui/Button.h"

namespace Tavrel {
namespace GUI {

class CDefaultButtonManager
{
public:
    CDefaultButtonManager() = default;
    CDefaultButtonManager(const CDefaultButtonManager&) = delete;
    CDefaultButtonManager& operator=(const CDefaultButtonManager&) = delete;
    // As Clear.
    virtual ~CDefaultButtonManager();

    // Registers the button (again, when it is already: each registration
    // listens on its own).
    void AddButton(IButton* button);
    // Forgets the first registration of the button.
    void RemoveButton(IButton* button);
    // Null forgets the default without telling the previous one. Otherwise
    // registers the button when needed, takes the default from the previous
    // one (SetDefault false, also when it is the same button) and gives it
    // to this one.
    void SetDefaultButton(IButton* button);
    IButton* GetDefaultButton() const { return m_defaultButton; }
    // Forgets every registration.
    void Clear();
    int GetButtonCount() const { return static_cast<int>(m_entries.size()); }

private:
    class CButtonFocusCommand : public virtual Core::ICommand
    {
    public:
        CButtonFocusCommand(CDefaultButtonManager& manager, IButton* button) : m_manager(manager), m_button(button) {}
        void Execute() override { m_manager.SetDefaultButton(m_button); }

    private:
        CDefaultButtonManager& m_manager;
        IButton* m_button;
    };

    struct CEntry
    {
        IButton* button;
        CButtonFocusCommand* focusCommand; // owned
    };

    void Unregister(CEntry& entry);

    IButton* m_defaultButton = nullptr;
    std::list<CEntry> m_entries;
};

} // namespace GUI
} // namespace Tavrel
