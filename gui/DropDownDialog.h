#pragma once

// The pick-one dialog: a small modal window with a prompt, a drop-down list
// of entries and the buttons "Ok" and "Cancel". The caller sets the title
// and the prompt, adds the entries, creates the native window (the window's
// creation operations; only entries added before are listed), runs it with
// ShowModal and reads the answer.
//
// Ok answers true, Cancel false, each with the list's selection (-1 when the
// list is empty); Return is Ok (the default button); Escape and the close
// box end the run with the index -1 and the confirmed flag as it was. The
// list spans the window's width less 40; the window is as wide as the
// widest of prompt, list and buttons row, and is centred on the screen.
// GUI thread only; ShowModal blocks in a modal run of the main run loop.

#include <vector>

#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "gui/DropDownList.h"
#include "gui/LightWidgetAdapter.h"
#include "gui/LightWidgets.h"
#include "gui/macos/Button.h"
#include "gui/macos/NativeWindow.h"

namespace Tavrel {
namespace GUI {
namespace Dialogs {

class CDropDownDialog : public CWindow, public CWidgetEventsTarget
{
public:
    CDropDownDialog();
    ~CDropDownDialog() override;

    void SetPrompt(const char* text);
    // A copy of the text; none adds an empty entry.
    void AddItem(const char* text);
    // Runs the window modally; the chosen index (-1 when none) goes to
    // `index`; answers whether Ok ended the run.
    bool ShowModal(int& index);

    bool CreateNative(NativeWindowHandle owner) override;
    IWidgetEventsTarget* GetEventsTarget() override { return this; }
    // Builds the controls; false (the window goes) without a content widget.
    bool OnCreate(const IWindowCreateEvent& event) override;

    // The parts, for whoever looks at the dialog.
    Widgets::CDropDownList& GetList() { return m_list; }
    Widgets::CButton& GetOkButton() { return m_okButton; }
    Widgets::CButton& GetCancelButton() { return m_cancelButton; }
    CLightWidgetAdapter& GetPromptHost() { return m_promptHost; }

private:
    void OnOk();
    void OnCancel();

    Core::TCommand<CDropDownDialog>* m_okCommand = nullptr;
    Core::TCommand<CDropDownDialog>* m_cancelCommand = nullptr;
    LightWidgets::CTextLightWidget m_prompt;
    CLightWidgetAdapter m_promptHost;
    Widgets::CDropDownList m_list;
    Widgets::CButton m_okButton;
    Widgets::CButton m_cancelButton;
    bool m_confirmed = false;
    std::vector<Core::CCharString> m_entries;
    int m_entryCount = 0;
    int m_longestEntry = 0;
    int m_chosenIndex = -1;
};

} // namespace Dialogs
} // namespace GUI
} // namespace Tavrel
