#pragma once

// The interfaces every visible object of the toolkit answers: a light widget
// drawn inside another widget, a full widget backed by a native view, a
// window backed by a native window. Skins, layout cells and model-bound
// widgets move, show, enable, focus, fade and redraw any of them through
// these without knowing which kind it is.
//
// All interfaces are inherited as virtual bases; objects are deleted through
// any of them. Positions are integer pixels with a top-left origin, relative
// to the parent; sizes are integer pixels; opacity is a float in 0..1. The
// size of an object is read and set through its I2DSize base.
//
// The full-widget and window interfaces (IWidget, IWindowProc, IWindow) are
// in gui/Widget.h and gui/Window.h.

#include "foundation/containers/Iterators.h"
#include "foundation/core/Enable.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/Geometry.h"
#include "foundation/core/GraphicsObject.h"
#include "foundation/core/Value.h"
#include "gui/Events.h"

namespace Tavrel {
namespace System {
class ITimerProvider;
class IThreadInvoker;
} // namespace System

namespace GUI {

class ICursor;
class IInputManager;
class IWidget;
class IWindow;

// A native window handle (an untyped object pointer).
typedef void* NativeWindowHandle;

class IObject : public virtual Core::IEnable, public virtual Graphics::I2DSize
{
public:
    // The native window that shows the object; null when none.
    virtual NativeWindowHandle GetNativeWindow() const = 0;
    // The object's own visibility flag.
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    // Visible, and every container up to the native window shown.
    virtual bool IsShown() const = 0;
    // Fired when the own flag changes.
    virtual Core::IEventProvider& GetVisibleEventProvider() = 0;
    // In the parent's coordinates.
    virtual void SetPosition(const Core::C2DPoint& position) = 0;
    virtual void Move(const Core::C2DVector& displacement) = 0;
    virtual Core::C2DPoint GetPosition() const = 0;
    // Draws the object above its siblings.
    virtual void BringToFront() = 0;
    // True when something behind the object shows through it.
    virtual bool IsTransparent() const = 0;
    // Takes (true) or gives up (false) the keyboard focus.
    virtual void SetFocus(bool focus) = 0;
    virtual bool HasFocus() const = 0;
    virtual Core::IEventProvider& GetFocusEventProvider() = 0;
    // 1 opaque, 0 invisible.
    virtual void SetOpacity(float opacity) = 0;
    virtual float GetOpacity() const = 0;
    virtual Core::IEventProvider& GetOpacityEventProvider() = 0;
    // Every mouse and keyboard event that reaches the object, for observers.
    virtual Core::TIArgEventProvider<const IEvent&>& GetEventProvider() = 0;
};

class IWidgetBase : public virtual IObject
{
public:
    // Computed, never set from outside (see ComputeWidgetState).
    enum EWidgetState : int
    {
        kStateDisabled = 0,
        kStateNormal = 1,
        kStateFocused = 2,
        kStateMouseOver = 3
    };

    // Take the focus whenever the mouse enters.
    virtual void SetAutoFocus(bool autoFocus) = 0;
    virtual bool IsAutoFocus() const = 0;
    virtual bool IsMouseOver() const = 0;
    // Whether the point (widget coordinates) lies on the widget's look.
    virtual bool HitTest(const Core::C2DPoint& point) const = 0;
    // Fired with a position when a hover notification arrives.
    virtual Core::TIArgEventProvider<const Core::C2DPoint&>& GetPointEventProvider() = 0;
    // Fired when the mouse enters or leaves.
    virtual Core::IEventProvider& GetMouseOverEventProvider() = 0;
    // Whether the widget takes mouse events at all.
    virtual void SetMouseSensitive(bool sensitive) = 0;
    virtual bool IsMouseSensitive() const = 0;
    // Asks for a redraw of a rectangle in widget coordinates.
    virtual void Invalidate(const Core::C2DRectangle& rectangle) = 0;
    // Asks for a redraw of the whole widget.
    virtual void Invalidate() = 0;
    // The cursor shown over the widget; null for the default.
    virtual void SetCursor(const ICursor* cursor) = 0;
    virtual const ICursor* GetCursor() const = 0;
    // A light widget's position in its host widget's coordinates; a full
    // widget's native position.
    virtual Core::C2DPoint GetAbsolutePosition() const = 0;
    virtual Core::IEventProvider& GetAbsolutePositionEventProvider() = 0;
};

// The widget state rule: disabled when not enabled; otherwise mouse over
// when the mouse is over it (even with the focus); otherwise focused when it
// has the keyboard focus; otherwise normal.
inline IWidgetBase::EWidgetState ComputeWidgetState(bool enabled, bool mouseOver, bool focused)
{
    if (!enabled)
        return IWidgetBase::kStateDisabled;
    if (mouseOver)
        return IWidgetBase::kStateMouseOver;
    if (focused)
        return IWidgetBase::kStateFocused;
    return IWidgetBase::kStateNormal;
}

inline IWidgetBase::EWidgetState ComputeWidgetState(const IWidgetBase& widget)
{
    return ComputeWidgetState(widget.IsEnabled(), widget.IsMouseOver(), widget.HasFocus());
}

// A window-less widget, drawn by the full widget that hosts its tree.
class ILightWidget : public virtual IWidgetBase
{
public:
    typedef Core::TValue<EWidgetState, Core::CEventProvider> CStateValue;

    // The full widget that hosts the tree (asked up the parent chain).
    virtual IWidget* GetHostWidget() const = 0;
    // The host's input manager (asked up the parent chain).
    virtual IInputManager* GetInputManager() const = 0;
    // Makes the widget the root of a tree hosted by a full widget.
    virtual void AttachToHost(IWidget* host, IInputManager* inputManager) = 0;
    // Fired when the shown state may have changed.
    virtual Core::IEventProvider& GetShownEventProvider() = 0;
    // Fires the shown event and passes the call on to every child.
    virtual void OnShownChanged() = 0;
    // Fires the absolute-position event and passes the call on to every child.
    virtual void OnAbsolutePositionChanged() = 0;
    virtual ILightWidget* GetParent() const = 0;
    virtual void SetParent(ILightWidget* parent, bool owned) = 0;
    // Owned children are deleted by the parent.
    virtual void AddChild(ILightWidget* child, bool owned) = 0;
    // The owned flag the child had; false, changing nothing, for a widget
    // that is not a child.
    virtual bool RemoveChild(ILightWidget* child) = 0;
    // Deletes the owned children.
    virtual void RemoveAllChildren() = 0;
    // A new iterator over the children; the caller deletes it.
    virtual Containers::I2WaysIterator<ILightWidget*>* GetChildren() const = 0;
    // The widget's own look.
    virtual Graphics::I2DGraphics* GetGraphics() = 0;
    virtual const Graphics::I2DGraphics* GetGraphics() const = 0;
    // Draws the widget and its children.
    virtual Graphics::I2DGraphics* GetRecursiveGraphics() = 0;
    virtual const Graphics::I2DGraphics* GetRecursiveGraphics() const = 0;
    // Where the host sends key and mouse events for this widget.
    virtual IKeyboardTarget* GetKeyboardTarget() = 0;
    virtual IMouseTarget* GetMouseTarget() = 0;
    virtual CStateValue& GetState() = 0;
    // Keep an off-screen copy of the widget's rendering.
    virtual void SetBuffered(bool buffered) = 0;
    virtual bool IsBuffered() const = 0;
    virtual Core::C2DPoint GetScreenPosition() const = 0;
    // Fired after every accepted invalidation.
    virtual Core::IEventProvider& GetInvalidatedEventProvider() = 0;
    // Fired with the invalidated rectangle.
    virtual Core::TIArgEventProvider<const Core::C2DRectangle&>& GetInvalidateEventProvider() = 0;
};

// The platform half of full widgets and windows.
class ISystemObject
{
public:
    // Removes and releases the native view or window; the object stays.
    virtual void DestroySystemObject() = 0;
    // Fired when the native object goes away (not at creation).
    virtual Core::IEventProvider& GetSystemObjectEventProvider() = 0;
    virtual bool HasSystemObject() const = 0;
    // The native frame's size to the nearest whole pixel; the cached size
    // when there is no native object.
    virtual Core::C2DSize GetSystemSize() const = 0;
    // A widget: its local rectangle, origin (0, 0) and the native frame's
    // size (the cached size without a native view). A window: its content
    // area in the platform's screen coordinates (bottom-left origin), all
    // zero without a native window.
    virtual Core::C2DRectangle GetSystemRectangle() const = 0;
    // Timers that run on the GUI thread.
    virtual System::ITimerProvider* GetTimerProvider() = 0;
    // Runs commands on the GUI thread.
    virtual System::IThreadInvoker* GetThreadInvoker() = 0;
    virtual ~ISystemObject() = default;
};

// Creates the native object of a full widget (or window) as a child of a
// parent; each operation answers whether the native object exists after it.
class IChildCreate
{
public:
    // False, creating nothing, when the light widget has no host; otherwise
    // moves the widget by the light widget's absolute position and creates
    // it in the host widget.
    virtual bool CreateInLightWidget(ILightWidget& parent) = 0;
    virtual bool CreateInWidget(IWidget& parent) = 0;
    // Creates it in the window's content widget, then makes it the
    // window's content (not owned).
    virtual bool CreateInWindow(IWindow& parent) = 0;
    virtual ~IChildCreate() = default;
};

} // namespace GUI
} // namespace Tavrel
