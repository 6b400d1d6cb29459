#pragma once

// Fine-edit dialogs: a small titled panel with one text edit box, in which
// the user types an exact value for a parameter (through its control) or a
// string. The whole time the panel is open is one edit gesture on the
// edited object. Return (released), Escape, the box losing the focus or the
// panel losing the key-window status close it; the last one closes through
// a command posted on the window's invoker, never inside the window's own
// focus notification.
//
// The opener owns the dialog: closing destroys only the panel; deleting the
// dialog removes an open panel and ends the gesture it began. A posted close
// that runs after the dialog was deleted does nothing.
//
// GUI thread only.

#include <memory>

#include "datamodel/capture/CapturedParam.h"
#include "datamodel/controls/ParamControl.h"
#include "foundation/core/Command.h"
#include "gui/Events.h"
#include "gui/LightWidget.h"
#include "gui/macos/NativeWindow.h"
#include "gui/widgets/SysEditBoxes.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

namespace Private {

// The panel, the gesture and the closing rules shared by both dialogs; the
// derived dialog names the edited object.
class CFineEditDialogBase : public GUI::CWindow, public GUI::CWidgetEventsTarget
{
public:
    ~CFineEditDialogBase() override;

    // The edit box's width in pixels; its height stays.
    void SetEditWidth(int width);

    bool CreateNative(GUI::NativeWindowHandle owner) override;
    GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }
    // Begins the gesture, lays the panel out around the focused edit box and
    // connects the closing triggers; false without a content widget.
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    // Ends the gesture.
    void OnClose(const GUI::IEvent& event) override;

    GUI::Widgets::CTextEditBoxBase& GetEditBox() { return m_editBox; }
    bool IsGestureOpen() const { return m_gestureOpen; }

protected:
    explicit CFineEditDialogBase(GUI::Widgets::CTextEditBoxBase& editBox);
    // The derived destructor calls it first, while the edited object's
    // control is still whole.
    void Teardown();

    virtual void BeginGesture() = 0;
    virtual void EndGesture() = 0;
    virtual const char* GetTitleText() const = 0;

private:
    void CloseIfInactive();
    void Close();
    void DisconnectClosing();

    GUI::Widgets::CTextEditBoxBase& m_editBox;
    Core::TCommand<CFineEditDialogBase> m_closeIfInactiveCommand;
    Core::TCommand<CFineEditDialogBase> m_closeCommand;
    // Cleared by the teardown; a posted close finds the dialog through it.
    std::shared_ptr<CFineEditDialogBase*> m_token;
    bool m_gestureOpen;
};

} // namespace Private

class CGUISysParamFineEditDialog : public Private::CFineEditDialogBase
{
public:
    // The control is not owned and must outlive the dialog.
    explicit CGUISysParamFineEditDialog(Controls::IParamControl& control);
    ~CGUISysParamFineEditDialog() override;

    CGUISysParamTextEditBox& GetParamEditBox() { return m_editBox; }

private:
    void BeginGesture() override { m_control->BeginCapture(); }
    void EndGesture() override { m_control->EndCapture(); }
    const char* GetTitleText() const override;
    // The box follows the parameter that the control follows now.
    void ReconnectParam();

    // Stands in while the control follows no parameter.
    Objects::CCaptureParam m_placeholder;
    CGUISysParamTextEditBox m_editBox;
    Core::TCommand<CGUISysParamFineEditDialog> m_reconnectCommand;
    Controls::IParamControl* m_control;
};

class CGUISysStringFineEditDialog : public Private::CFineEditDialogBase
{
public:
    // The string is not owned and must outlive the dialog.
    explicit CGUISysStringFineEditDialog(ICaptureString& string);
    ~CGUISysStringFineEditDialog() override;

    CGUISysStringEditBox& GetStringEditBox() { return m_editBox; }

private:
    void BeginGesture() override { m_string->BeginCapture(); }
    void EndGesture() override { m_string->EndCapture(); }
    const char* GetTitleText() const override;

    CGUISysStringEditBox m_editBox;
    ICaptureString* m_string;
};

// The opening steps every opener follows: the previous dialog goes, the new
// one is created hidden on the widget's window, moved to the point (screen
// coordinates), brought to the front and shown. Answers the dialog (owned
// by the caller through `slot`). `Dialog` is built from `edited`.
template <typename Dialog, typename Edited>
Dialog* OpenFineEditDialog(std::unique_ptr<Dialog>& slot, Edited& edited, GUI::CLightWidget& widget,
                           const Core::C2DPoint& local)
{
    slot.reset();
    slot.reset(new Dialog(edited));
    Dialog* dialog = slot.get();
    dialog->SetVisible(false);
    dialog->CreateNative(widget.GetNativeWindow());
    Core::C2DPoint point = local;
    widget.LocalToScreen(point);
    dialog->SetPosition(point);
    dialog->BringToFront();
    dialog->SetVisible(true);
    return dialog;
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
