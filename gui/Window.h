#pragma once

// Windows backed by a native window: IWindow continues the object
// interfaces of gui/Object.h (windows have no IWidgetBase operations).

#include "gui/Widget.h"

namespace Tavrel {
namespace GUI {

class CDefaultButtonManager;

class IWindow : public virtual IObject, public virtual ISystemObject
{
public:
    virtual NativeWindowHandle GetNativeHandle() const = 0;
    // Raises the window above everything, to the front, and makes it key.
    virtual void ActivateOnTop() = 0;
    // Fired when a close that the window accepted has happened.
    virtual Core::IEventProvider& GetClosedEventProvider() = 0;
    // Fired after every native move and resize.
    virtual Core::IEventProvider& GetFrameChangedEventProvider() = 0;
    // UTF-8 text; null gives an empty title.
    virtual void SetTitle(const char* title) = 0;
    // Never null.
    virtual const char* GetTitle() const = 0;
    virtual IWidget* GetContent() const = 0;
    // A content widget must be given.
    virtual void SetContent(IWidget* content, bool owned) = 0;
    virtual CDefaultButtonManager* GetDefaultButtonManager() = 0;
    virtual void SetCloseOnEscape(bool close) = 0;
    virtual void SetOwnerWindow(NativeWindowHandle owner) = 0;
    virtual void RunModal() = 0;
    virtual void EndModal() = 0;
    virtual void SetModal(bool modal) = 0;
};

class ICreatableWindow : public virtual IWindow, public virtual IChildCreate
{
};

// The framework window bound to a native window, or null.
IWindow* GetWindowFromNativeWindow(NativeWindowHandle window);

} // namespace GUI
} // namespace Tavrel
