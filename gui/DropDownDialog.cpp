/*
 * Builds a modal window from a prompt, a list and two buttons, and carries the answer from the
 * button handlers to ShowModal through m_confirmed and m_chosenIndex. Entries gathered by AddItem
 * reach the list widget in OnCreate. The dialog is both the window and its events target, and
 * forwards what it does not handle to the window's own target.
 */
#include "gui/DropDownDialog.h"

#include <cstring>

#include "gui/NativeFacade.h"
#include "gui/WidgetLayoutCell.h"

namespace Tavrel {
namespace GUI {
namespace Dialogs {

// The qualified call fetches the window's own target. Unqualified, it would pick this class's
// override, and the forwarding target would hold itself and recurse without end.
CDropDownDialog::CDropDownDialog()
    : CWidgetEventsTarget(*CWindow::GetEventsTarget()), m_prompt(true), m_promptHost(&m_prompt, false)
{
    m_prompt.text.SetValue("");
    CDefaultButtonManager* buttons = GetDefaultButtonManager();
    buttons->AddButton(&m_okButton);
    buttons->AddButton(&m_cancelButton);
    SetCloseOnEscape(true);
}

CDropDownDialog::~CDropDownDialog()
{
    BeginTeardown();
    CDefaultButtonManager* buttons = GetDefaultButtonManager();
    // The buttons are members, destroyed before the CWindow base, and RemoveButton calls into
    // them, so they leave the manager while they still exist.
    buttons->RemoveButton(&m_okButton);
    buttons->RemoveButton(&m_cancelButton);
    Core::ICommand* ok = m_okCommand;
    Core::ICommand* cancel = m_cancelCommand;
    if (ok != nullptr)
        m_okButton.GetClickedEventProvider().Disconnect(ok, true);
    if (cancel != nullptr)
        m_cancelButton.GetClickedEventProvider().Disconnect(cancel, true);
    m_okCommand = nullptr;
    m_cancelCommand = nullptr;
    // The native window goes before the widgets it shows.
    DestroySystemObject();
}

void CDropDownDialog::SetPrompt(const char* text) { m_prompt.text.SetValue(text); }

void CDropDownDialog::AddItem(const char* text)
{
    m_entries.push_back(Core::CCharString(text));
    ++m_entryCount;
    // Counts bytes: the entries "Red" and "Green" give a longest entry of 5. A null text counts as
    // an entry but adds no length.
    if (text != nullptr)
        m_longestEntry = std::max(m_longestEntry, static_cast<int>(std::strlen(text)));
}

bool CDropDownDialog::ShowModal(int& index)
{
    // Only the Ok and Cancel handlers store an index, so without this reset a run ended by Escape
    // would answer the previous run's choice.
    m_chosenIndex = -1;
    RunModal();
    index = m_chosenIndex;
    return m_confirmed;
}

bool CDropDownDialog::CreateNative(NativeWindowHandle owner) { return CreateNativeWindow(owner); }

bool CDropDownDialog::OnCreate(const IWindowCreateEvent&)
{
    IWidget* content = GetContent();
    if (content == nullptr)
        return false;
    m_list.CreateInWidget(*content);
    m_list.ReserveItems(m_entryCount, m_longestEntry);
    for (const Core::CCharString& entry : m_entries)
        m_list.AddItem(entry.GetString());
    m_list.SelectItem(0);
    m_okButton.CreateInWidget(*content);
    m_cancelButton.CreateInWidget(*content);
    // The prompt shows its whole text.
    m_prompt.SetSize(m_prompt.drawer.MeasureText(0, nullptr));
    m_promptHost.CreateInWidget(*content);
    // The constructor has registered the button, so this only moves the default.
    GetDefaultButtonManager()->SetDefaultButton(&m_okButton);
    m_okButton.SetTitle("Ok");
    m_cancelButton.SetTitle("Cancel");

    {
        CWidgetLayoutCell root(content, 20, 10, 5, Layout::kLayoutColumn);
        CWidgetLayoutCell promptCell(&m_promptHost, 0, 0, 0, Layout::kLayoutColumn);
        CWidgetLayoutCell listCell(&m_list, 0, 0, 0, Layout::kLayoutColumn);
        Layout::CGroupLayoutCell gap(0, 0, 0, 0, 0, Layout::kLayoutColumn);
        Layout::CGroupLayoutCell row(0, 0, 0, 0, 10, Layout::kLayoutRow);
        CWidgetLayoutCell okCell(&m_okButton, 0, 0, 0, Layout::kLayoutColumn);
        CWidgetLayoutCell cancelCell(&m_cancelButton, 0, 0, 0, Layout::kLayoutColumn);
        const Layout::CLayoutOptions plain;
        Layout::CLayoutOptions spanning;
        spanning.SetRelativeWidth(1.0f);
        Layout::CLayoutOptions right;
        right.SetHAlign(2);
        right.SetVAlign(1);
        root.AddChild(&promptCell, plain, false);
        root.AddChild(&listCell, spanning, false);
        root.AddChild(&gap, plain, false);
        root.AddChild(&row, right, false);
        row.AddChild(&okCell, plain, false);
        row.AddChild(&cancelCell, plain, false);
        root.SetFitWidth(true);
        root.SetFitHeight(true);
        root.ValidateSize();
        root.Place(Core::C2DPoint(0, 0), Core::C2DPoint(0, 0));
    }

    // Centring depends on the window's size, so it follows the layout.
    CenterWindow(*this);
    // The commands stay connected when the native window goes; the test keeps a second creation
    // from connecting another one, which would run the handler twice per click.
    if (m_okCommand == nullptr)
    {
        m_okCommand = new Core::TCommand<CDropDownDialog>(this, &CDropDownDialog::OnOk);
        m_okButton.GetClickedEventProvider().Connect(m_okCommand);
    }
    if (m_cancelCommand == nullptr)
    {
        m_cancelCommand = new Core::TCommand<CDropDownDialog>(this, &CDropDownDialog::OnCancel);
        m_cancelButton.GetClickedEventProvider().Connect(m_cancelCommand);
    }
    m_list.SetFocus(true);
    return true;
}

void CDropDownDialog::OnOk()
{
    m_confirmed = true;
    // Read before the native window, and the list in it, is destroyed.
    m_chosenIndex = m_list.GetSelectedItem();
    DestroySystemObject();
}

void CDropDownDialog::OnCancel()
{
    m_confirmed = false;
    // Cancel reports the selection too, so the index alone does not show which button was pressed:
    // with the third entry selected it is 2 for both.
    m_chosenIndex = m_list.GetSelectedItem();
    DestroySystemObject();
}

} // namespace Dialogs
} // namespace GUI
} // namespace Tavrel
