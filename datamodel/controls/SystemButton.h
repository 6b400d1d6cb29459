#pragma once

// The native push button of the widget layer, and the system action button
// built on it: a platform push button whose caption is an action's name,
// which is enabled exactly while the action is, and which runs the action
// when pressed. The native control draws itself, its caption and its
// disabled look.

#include "datamodel/controls/ActionControl.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "platform/button/NativeButton.h"

namespace Tavrel {
namespace GUI {
namespace Widgets {

class IButton
{
public:
    virtual void SetTitle(const char* title) = 0;
    virtual const char* GetTitle() const = 0;
    // Fires after every press of the native button, once OnClicked has run.
    virtual Core::IEventProvider& GetClickedEventProvider() = 0;
    virtual ~IButton() = default;
};

// A native push button, 80 x 25 when made. GUI thread only.
class CButton : public virtual IButton
{
public:
    CButton();
    CButton(const CButton&) = delete;
    CButton& operator=(const CButton&) = delete;
    ~CButton() override;

    // Stores the caption and shows it.
    void SetTitle(const char* title) override;
    const char* GetTitle() const override;
    Core::IEventProvider& GetClickedEventProvider() override;

    virtual void SetEnabled(bool enabled);
    virtual bool IsEnabled() const;
    // Makes the button the one Return presses in its window.
    virtual void SetDefaultButton(bool isDefault);
    virtual bool IsDefaultButton() const;
    virtual void SetSize(int width, int height);
    virtual int GetWidth() const;
    virtual int GetHeight() const;

    // The platform control, for whoever hosts it (and for tests, which press
    // it).
    Platform::CNativeButton& GetNativeButton() { return m_native; }
    const Platform::CNativeButton& GetNativeButton() const { return m_native; }

protected:
    // Run when the native button is pressed, before the clicked event fires.
    virtual void OnClicked() {}

private:
    void HandleNativeClick();

    Platform::CNativeButton m_native;
    Core::CEventProvider m_clickedEvent;
};

} // namespace Widgets
} // namespace GUI

namespace DataModel {
namespace GUIWidgets {

// Mirrors the action's enabled state and name (not its comment, icon or
// running state). A press runs the action when it is enabled, without an
// edit gesture on the control. The skin binds another action through the
// control's Connect.
class CGUISysActionButton : public GUI::Widgets::CButton
{
public:
    explicit CGUISysActionButton(Objects::IConstAction& action);
    ~CGUISysActionButton() override;

    Controls::CActionControl& GetActionControl() { return m_actionControl; }
    const Controls::CActionControl& GetActionControl() const { return m_actionControl; }

protected:
    void OnClicked() override;

private:
    void UpdateEnabled();
    void UpdateCaption();

    Controls::CActionControl m_actionControl;
    Core::TCommand<CGUISysActionButton> m_enabledCommand;
    Core::TCommand<CGUISysActionButton> m_captionCommand;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
