#pragma once

// Full widgets: widgets backed by a native view. IWidget continues the
// widget interfaces of gui/Object.h with what only a native view has;
// IWindowProc is the face through which the default event targets reach the
// platform's own handling of an event.

#include "gui/Object.h"

namespace Tavrel {
namespace GUI {

// A native view handle (an untyped object pointer).
typedef void* NativeViewHandle;

class IWidget : public virtual IWidgetBase, public virtual ISystemObject
{
public:
    virtual NativeViewHandle GetNativeHandle() const = 0;
    // Does nothing in every widget.
    virtual void SpareOperation1() = 0;
    virtual IWidget* GetParent() const = 0;
    virtual void SetParent(IWidget* parent) = 0;
    // A new iterator over the child widgets; the caller deletes it.
    virtual Containers::IIterator<IWidget>* GetChildren() const = 0;
    // Just above that sibling, which must be given.
    virtual void PlaceAbove(IWidget* sibling) = 0;
    virtual bool CanBecomeKeyView() const = 0;
    virtual void SetCanBecomeKeyView(bool can) = 0;
    virtual Core::C2DPoint GetNativePosition() const = 0;
    // The screen position of the widget's top-left corner.
    virtual Core::C2DPoint GetScreenPosition() const = 0;
    // Fired when the view has been moved into or out of a window.
    virtual Core::IEventProvider& GetWindowChangedEventProvider() = 0;
    // Does nothing in every widget.
    virtual void SpareOperation2() = 0;
    virtual void SetDrawMode(int mode) = 0;
    virtual void SetDeferredRedraw(bool deferred) = 0;
};

class IWindowProc
{
public:
    // Runs the platform's default processing of a native event.
    virtual void CallNativeDefault(INativeEvent& event) = 0;
    virtual ~IWindowProc() = default;
};

class ICreatableWidget : public virtual IWidget, public virtual IChildCreate
{
};

// The framework widget bound to a native view, or null.
IWidget* GetWidgetFromNativeView(NativeViewHandle view);

} // namespace GUI
} // namespace Tavrel
