#pragma once

// The platform's push button and check box as full widgets.
//
// Both make an NSButton of a run-time subclass their view and take the
// button's action through an action target that runs a command of theirs:
// a click (the mouse, PerformClick, or Return on the window's default
// button) runs the widget's hook (OnClicked; a check box's events handler)
// and then fires the clicked event.
//
// - CButton is 80 x 25 and can take the keyboard focus. SetDefault makes the
//   button's cell its window's default button cell (Return presses it);
//   SetDefault(false) clears the window's default button cell only when it
//   is this button's. A button made default before its view exists becomes
//   the default when the view is created.
// - CCheckBoxBase is 18 x 18: a switch, or in push-button style a rounded
//   push-on/push-off button; its title, when set before the view exists, is
//   given to the view at creation.
//
// Without a suitable native view every platform call does nothing. GUI
// thread only.

#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "gui/Button.h"
#include "gui/macos/NativeWidget.h"

class NSButton;
class NSPopUpButton;
class NSTextField;

namespace Tavrel {
namespace GUI {

namespace OSX {

// The native view as a button, a pop-up button, a text field; null for a
// view of another class or none.
NSButton* AsButton(const void* view);
NSPopUpButton* AsPopUpButton(const void* view);
NSTextField* AsTextField(const void* view);

} // namespace OSX

// What a check box's owner does with a click.
class IButtonEventsHandler
{
public:
    virtual void OnButtonClicked() = 0;
    virtual ~IButtonEventsHandler() = default;
};

namespace Widgets {

class CButton : public CWidget, public virtual IButton
{
public:
    CButton();
    // Releases the action target, then the widget's teardown.
    ~CButton() override;

    bool CreateInWidget(IWidget& parent) override;

    virtual void SetDefault(bool isDefault) override;
    virtual void PerformClick() override;

    // Stores the caption and shows it.
    virtual void SetTitle(const char* title);
    // The native title when there is a view (stored again), else the stored
    // one; never null.
    const char* GetTitle() const;
    bool IsDefault() const { return m_isDefault; }
    Core::IEventProvider& GetClickedEventProvider() { return m_clickedEvent; }

protected:
    // Runs on each click, before the clicked event fires.
    virtual void OnClicked() {}

private:
    void HandleClick();

    Core::CEventProvider m_clickedEvent;
    Core::TCommand<CButton> m_clickCommand;
    id m_actionTarget; // owned
    mutable Core::CCharString m_title;
    bool m_isDefault = false;
};

class CCheckBoxBase : public CWidget
{
public:
    CCheckBoxBase();
    ~CCheckBoxBase() override;

    bool CreateInWidget(IWidget& parent) override;

    virtual IButtonEventsHandler* GetButtonEventsHandler() = 0;

    void SetPushButtonStyle(bool pushButton);
    bool IsPushButtonStyle() const { return m_pushButtonStyle; }
    void SetTitle(const char* title);
    const char* GetTitle() const;
    // False without a native view.
    bool IsChecked() const;
    void SetChecked(bool checked);
    void PerformClick();
    Core::IEventProvider& GetClickedEventProvider() { return m_clickedEvent; }

private:
    void HandleClick();
    void ApplyStyle();

    Core::CEventProvider m_clickedEvent;
    Core::TCommand<CCheckBoxBase> m_clickCommand;
    id m_actionTarget; // owned
    bool m_pushButtonStyle = false;
    mutable Core::CCharString m_title;
};

} // namespace Widgets
} // namespace GUI
} // namespace Tavrel
