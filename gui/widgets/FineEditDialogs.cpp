/*
 * Runs a native panel around an edit box that the derived dialog supplies, and pairs each
 * BeginGesture with one EndGesture. OnCreate begins the gesture, lays out the box and connects the
 * closing commands last; a close destroys the panel, and OnClose ends the gesture. The
 * m_gestureOpen flag keeps the pair balanced whether OnClose or Teardown gets there first. Each
 * derived destructor must call Teardown itself, because the gesture goes through virtuals that the
 * base destructor can no longer reach.
 */
#include "gui/widgets/FineEditDialogs.h"

#include "gui/WidgetLayoutCell.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

namespace Private {

namespace {

// Destroys the panel of a dialog that still exists.
class CPostedClose : public Core::ICommand
{
public:
    explicit CPostedClose(std::shared_ptr<CFineEditDialogBase*> token) : m_token(std::move(token)) {}
    void Execute() override
    {
        // The pointer cell is shared, so it can still be read after the dialog is gone, when it
        // holds null.
        if (*m_token != nullptr)
            (*m_token)->DestroySystemObject();
    }

private:
    std::shared_ptr<CFineEditDialogBase*> m_token;
};

const int kDefaultEditWidth = 110;

} // namespace

// The derived class passes its own member before that member is constructed, so only the reference
// may be stored here. Calls into the box wait for the derived constructor's body, as with
// SetEditWidth.
CFineEditDialogBase::CFineEditDialogBase(GUI::Widgets::CTextEditBoxBase& editBox)
    : GUI::CWidgetEventsTarget(*CWindow::GetEventsTarget()),
      m_editBox(editBox),
      m_closeIfInactiveCommand(this, &CFineEditDialogBase::CloseIfInactive),
      m_closeCommand(this, &CFineEditDialogBase::Close),
      m_token(std::make_shared<CFineEditDialogBase*>(this)),
      m_gestureOpen(false)
{
}

// The edit box, a member of the derived dialog, is gone here: the derived
// teardown has disconnected from it.
CFineEditDialogBase::~CFineEditDialogBase() { *m_token = nullptr; }

void CFineEditDialogBase::Teardown()
{
    BeginTeardown();
    *m_token = nullptr;
    // Comes before the panel is destroyed, so that a focus change during its removal cannot run
    // the closing commands again.
    DisconnectClosing();
    // The panel goes while the dialog is whole; its close notification ends
    // the gesture.
    DestroySystemObject();
    // Still true only if no OnClose arrived, for instance because the removal sent none. The flag
    // is cleared before the call so that a nested close cannot end the gesture twice.
    if (m_gestureOpen)
    {
        m_gestureOpen = false;
        EndGesture();
    }
}

void CFineEditDialogBase::SetEditWidth(int width)
{
    m_editBox.SetSize(Core::C2DSize(width, m_editBox.GetSize().height));
}

bool CFineEditDialogBase::CreateNative(GUI::NativeWindowHandle owner) { return CreateNativePanelWithoutClose(owner); }

void CFineEditDialogBase::DisconnectClosing()
{
    m_editBox.GetFocusEventProvider().DisconnectAll(&m_closeCommand);
    GetFocusEventProvider().DisconnectAll(&m_closeIfInactiveCommand);
    m_editBox.GetReturnKeyEventProvider().DisconnectAll(&m_closeCommand);
}

bool CFineEditDialogBase::OnCreate(const GUI::IWindowCreateEvent& event)
{
    // A repeated creation without a close in between keeps the running gesture. It also stays open
    // when this method returns false, until OnClose or Teardown ends it.
    if (!m_gestureOpen)
    {
        m_gestureOpen = true;
        BeginGesture();
    }
    SetCloseOnEscape(true);
    GUI::CWidgetEventsTarget::OnCreate(event);
    // Drops connections left from an earlier panel of the same dialog, so that each trigger is
    // connected once and stays quiet during the layout.
    DisconnectClosing();
    SetTitle(GetTitleText());

    GUI::IWidget* content = GetContent();
    if (content == nullptr)
        return false;
    {
        GUI::CWidgetLayoutCell root(content, 0, 0, 2, Layout::kLayoutRow);
        m_editBox.CreateInWidget(*content);
        m_editBox.SelectAll();
        GUI::CWidgetLayoutCell boxCell(&m_editBox, 0, 0, 0, Layout::kLayoutColumn);
        const Layout::CLayoutOptions centred;
        root.AddChild(&boxCell, centred, false);
        root.SetFitWidth(true);
        root.SetFitHeight(true);
        root.ValidateSize();
        root.Place(Core::C2DPoint(0, 0), Core::C2DPoint(0, 0));
    }
    m_editBox.SetFocus(true);
    // Only now that the box holds the focus.
    m_editBox.GetFocusEventProvider().Connect(m_closeCommand);
    GetFocusEventProvider().Connect(m_closeIfInactiveCommand);
    m_editBox.GetReturnKeyEventProvider().Connect(m_closeCommand);
    return true;
}

void CFineEditDialogBase::OnClose(const GUI::IEvent&)
{
    if (!m_gestureOpen)
        return;
    m_gestureOpen = false;
    EndGesture();
}

void CFineEditDialogBase::CloseIfInactive()
{
    if (HasFocus())
        return;
    // Not inside the window's own focus notification.
    if (System::IThreadInvoker* invoker = GetThreadInvoker())
        invoker->InvokeAsync(new CPostedClose(m_token), true);
}

void CFineEditDialogBase::Close() { DestroySystemObject(); }

} // namespace Private

// --- The parameter dialog ---------------------------------------------------

CGUISysParamFineEditDialog::CGUISysParamFineEditDialog(Controls::IParamControl& control)
    : Private::CFineEditDialogBase(m_editBox),
      m_editBox(control.GetControlledParam() != nullptr ? *control.GetControlledParam() : m_placeholder),
      m_reconnectCommand(this, &CGUISysParamFineEditDialog::ReconnectParam),
      m_control(&control)
{
    m_control->GetParamInfoChangedEvent().Connect(m_reconnectCommand);
    SetEditWidth(Private::kDefaultEditWidth);
}

CGUISysParamFineEditDialog::~CGUISysParamFineEditDialog()
{
    // Must come first: it uses m_editBox and reaches m_control through EndGesture.
    Teardown();
    m_control->GetParamInfoChangedEvent().DisconnectAll(&m_reconnectCommand);
}

const char* CGUISysParamFineEditDialog::GetTitleText() const { return m_control->GetParamInfo().GetName(); }

void CGUISysParamFineEditDialog::ReconnectParam()
{
    ICaptureParam* parameter = m_control->GetControlledParam();
    // The placeholder is declared before the box, so it is destroyed after it and the box can stay
    // connected to it.
    m_editBox.GetTextControl().Connect(parameter != nullptr ? *parameter : m_placeholder);
}

// --- The string dialog ------------------------------------------------------

CGUISysStringFineEditDialog::CGUISysStringFineEditDialog(ICaptureString& string)
    : Private::CFineEditDialogBase(m_editBox), m_editBox(string), m_string(&string)
{
    SetEditWidth(Private::kDefaultEditWidth);
}

CGUISysStringFineEditDialog::~CGUISysStringFineEditDialog() { Teardown(); }

const char* CGUISysStringFineEditDialog::GetTitleText() const { return m_string->GetInfo().GetName(); }

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
