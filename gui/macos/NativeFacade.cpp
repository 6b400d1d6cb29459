/*
 * Lets callers work on bare view and window handles without knowing whether a framework object
 * stands behind them. Many functions first look up the widget or window bound to the handle and
 * call it, so that the framework object takes part in the operation; a handle without one goes to
 * the matching OSX helper. Others use the helper directly, even for framework objects. Nothing is
 * cached here, so the lookup is repeated on each call and follows the current binding.
 */
#include "gui/NativeFacade.h"

#include "gui/macos/ViewHelpers.h"

using namespace Tavrel::Platform;

namespace Tavrel {
namespace GUI {

namespace {

// Null means that no framework widget is bound, and also covers a null view. Callers then take the
// native route, so the OSX helpers can be handed a null view.
IWidget* Widget(NativeViewHandle view) { return view != nullptr ? GetWidgetFromNativeView(view) : nullptr; }

// The same rule for windows: a null handle skips the lookup and ends on the native route.
IWindow* Window(NativeWindowHandle window) { return window != nullptr ? GetWindowFromNativeWindow(window) : nullptr; }

} // namespace

// ---------------------------------------------------------------------------
// Views

void MoveNativeView(NativeViewHandle view, const Core::C2DVector& delta)
{
    if (IWidget* widget = Widget(view))
        widget->Move(delta);
    else
        OSX::MoveView(view, delta);
}

void SetNativeViewVisible(NativeViewHandle view, bool visible)
{
    if (IWidget* widget = Widget(view))
        widget->SetVisible(visible);
    else
        OSX::SetViewVisible(view, visible);
}

void SetNativeViewEnabled(NativeViewHandle view, bool enabled)
{
    if (IWidget* widget = Widget(view))
        widget->SetEnabled(enabled);
    else
        OSX::SetViewEnabled(view, enabled);
}

void SetNativeViewSize(NativeViewHandle view, const Core::C2DSize& size)
{
    if (IWidget* widget = Widget(view))
        widget->SetSize(size);
    else
        OSX::SetViewSize(view, size);
}

void DestroyNativeView(NativeViewHandle view)
{
    // A widget is asked to destroy its own system object instead of having the view removed from
    // under it.
    if (IWidget* widget = Widget(view))
        widget->DestroySystemObject();
    else
        OSX::RemoveView(view);
}

void BringNativeViewToFront(NativeViewHandle view)
{
    if (IWidget* widget = Widget(view))
        widget->BringToFront();
    else
        OSX::BringViewToFront(view);
}

// Goes by the native views alone, so framework and plain views can be mixed as siblings.
void PlaceNativeViewAbove(NativeViewHandle view, NativeViewHandle sibling) { OSX::PlaceViewAbove(view, sibling); }

void FocusNativeView(NativeViewHandle view)
{
    if (IWidget* widget = Widget(view))
        widget->SetFocus(true);
    else
        OSX::FocusView(view);
}

// The point is converted in place: screen coordinates go in, view coordinates come out.
// NativeViewToScreen does the reverse.
void ScreenToNativeView(NativeViewHandle view, Core::C2DPoint& point) { OSX::ScreenToView(view, point); }

void NativeViewToScreen(NativeViewHandle view, Core::C2DPoint& point) { OSX::ViewToScreen(view, point); }

void SetNativeViewParent(NativeViewHandle view, NativeViewHandle parent)
{
    IWidget* widget = Widget(view);
    IWidget* parentWidget = Widget(parent);
    // The widget route needs a widget on both sides. If either is a plain view, or parent is null,
    // only the native views are handled and IWidget::SetParent is not called.
    if (widget != nullptr && parentWidget != nullptr)
        widget->SetParent(parentWidget);
    else
        OSX::SetViewParent(view, parent);
}

bool IsNativeViewShown(NativeViewHandle view)
{
    if (IWidget* widget = Widget(view))
        return widget->IsShown();
    return OSX::IsViewShown(view);
}

bool IsNativeViewOpaque(NativeViewHandle view)
{
    // The widget answers the opposite question, so its result is negated: a transparent widget
    // gives false.
    if (IWidget* widget = Widget(view))
        return !widget->IsTransparent();
    return OSX::IsViewOpaque(view);
}

Core::C2DPoint GetNativeViewPosition(NativeViewHandle view)
{
    if (IWidget* widget = Widget(view))
        return widget->GetPosition();
    return OSX::GetViewPosition(view);
}

// The same lookup as the overload above, with the result written to the caller's point, whose old
// value is not used.
void GetNativeViewPosition(NativeViewHandle view, Core::C2DPoint& position)
{
    position = GetNativeViewPosition(view);
}

Core::C2DPoint GetNativeViewScreenPosition(NativeViewHandle view)
{
    if (IWidget* widget = Widget(view))
        return widget->GetScreenPosition();
    return OSX::GetViewScreenPosition(view);
}

Core::C2DSize GetNativeViewSize(NativeViewHandle view)
{
    if (IWidget* widget = Widget(view))
        return widget->GetSize();
    return OSX::GetViewSize(view);
}

// Differs from GetNativeViewSize only for a widget, which is asked for its system size here; for a
// plain view both give the same result.
Core::C2DSize GetNativeViewPlatformSize(NativeViewHandle view)
{
    if (IWidget* widget = Widget(view))
        return widget->GetSystemSize();
    return OSX::GetViewSize(view);
}

Core::C2DRectangle GetNativeViewBounds(NativeViewHandle view)
{
    if (IWidget* widget = Widget(view))
        return widget->GetSystemRectangle();
    return OSX::GetViewBounds(view);
}

// Asks the native hierarchy even when the view belongs to a widget.
NativeViewHandle GetNativeParentView(NativeViewHandle view) { return OSX::GetParentView(view); }

NativeWindowHandle GetNativeViewWindow(NativeViewHandle view)
{
    if (IWidget* widget = Widget(view))
        return widget->GetNativeWindow();
    return OSX::GetViewWindow(view);
}

bool NativeViewHasFocus(NativeViewHandle view)
{
    if (IWidget* widget = Widget(view))
        return widget->HasFocus();
    return OSX::ViewHasFocus(view);
}

// Both routes get the point as passed in, with no conversion here.
bool NativeViewHitTest(NativeViewHandle view, const Core::C2DPoint& point)
{
    if (IWidget* widget = Widget(view))
        return widget->HitTest(point);
    return OSX::ViewHitTest(view, point);
}

// ---------------------------------------------------------------------------
// Windows

void SetNativeWindowPosition(NativeWindowHandle window, const Core::C2DPoint& position)
{
    if (IWindow* framework = Window(window))
        framework->SetPosition(position);
    else
        OSX::SetWindowPosition(window, position);
}

void MoveNativeWindow(NativeWindowHandle window, const Core::C2DVector& delta)
{
    if (IWindow* framework = Window(window))
        framework->Move(delta);
    else
        OSX::MoveWindow(window, delta);
}

// No framework lookup, unlike position and visibility: a bound IWindow is not called from here
// about the new size.
void SetNativeWindowSize(NativeWindowHandle window, const Core::C2DSize& size) { OSX::SetWindowSize(window, size); }

void SetNativeWindowContentSize(NativeWindowHandle window, const Core::C2DSize& size)
{
    OSX::SetWindowContentSize(window, size);
}

void ShowNativeWindow(NativeWindowHandle window, bool show)
{
    if (IWindow* framework = Window(window))
        framework->SetVisible(show);
    else
        OSX::ShowWindow(window, show);
}

// Also goes straight to the native window; a bound IWindow is not called from here.
void CloseNativeWindow(NativeWindowHandle window) { OSX::CloseWindow(window); }

void SetNativeWindowAlpha(NativeWindowHandle window, float opacity)
{
    if (IWindow* framework = Window(window))
        framework->SetOpacity(opacity);
    else
        OSX::SetWindowAlpha(window, opacity);
}

bool IsNativeWindowVisible(NativeWindowHandle window)
{
    if (IWindow* framework = Window(window))
        return framework->IsVisible();
    return OSX::IsWindowVisible(window);
}

bool IsNativeWindowOpaque(NativeWindowHandle window)
{
    // Negated like the view version, since the framework window reports transparency.
    if (IWindow* framework = Window(window))
        return !framework->IsTransparent();
    return OSX::IsWindowOpaque(window);
}

// Size and position are read from the native window even when a framework window is bound,
// although SetNativeWindowPosition goes through the framework one.
Core::C2DSize GetNativeWindowSize(NativeWindowHandle window) { return OSX::GetWindowSize(window); }

Core::C2DPoint GetNativeWindowPosition(NativeWindowHandle window) { return OSX::GetWindowPosition(window); }

NativeWindowHandle GetNativeOwnerWindow(NativeWindowHandle window)
{
    if (IWindow* framework = Window(window))
        return framework->GetNativeWindow();
    return OSX::GetOwnerWindow(window);
}

void SetNativeWindowParent(NativeWindowHandle window, NativeWindowHandle parent)
{
    if (IWindow* framework = Window(window))
        framework->SetOwnerWindow(parent);
    else
        OSX::SetParentWindow(window, parent);
}

NativeWindowHandle GetNativeKeyWindow() { return OSX::GetKeyWindow(); }

void GetNativeWindowTitle(NativeWindowHandle window, Core::CCharString& title)
{
    if (IWindow* framework = Window(window))
        title = framework->GetTitle();
    else
        OSX::GetWindowTitle(window, title);
}

// ---------------------------------------------------------------------------
// Messages, cursors, colours and the mouse

void ShowInformationMessage(NativeWindowHandle owner, const char* message, const char* title)
{
    // The last argument is all that sets the three message functions apart: 1 here, 0 for a
    // warning and 2 for an error. It has to stay in step with what OSX::ShowAlert expects.
    OSX::ShowAlert(owner, message, title, 1);
}

void ShowWarningMessage(NativeWindowHandle owner, const char* message, const char* title)
{
    OSX::ShowAlert(owner, message, title, 0);
}

void ShowErrorMessage(NativeWindowHandle owner, const char* message, const char* title)
{
    OSX::ShowAlert(owner, message, title, 2);
}

std::int32_t ShowMessageBox(const CMessageBoxSettings& settings) { return OSX::ShowMessageBox(settings); }

void* GetCurrentNativeCursor() { return OSX::GetCurrentCursor(); }

void SetCurrentNativeCursor(void* cursor) { OSX::SetCurrentCursor(cursor); }

Core::C2DPoint GetMouseScreenPosition() { return OSX::GetMouseLocation(); }

void* CreateImageFileCursor(const char*) { return nullptr; }

void* GetNativeSystemCursor(int systemCursor) { return OSX::GetSystemCursor(systemCursor); }

void* RetainSystemCursor(int systemCursor) { return OSX::RetainSystemCursor(systemCursor); }

Graphics::CColor GetSystemColor(int systemColor) { return OSX::GetSystemColor(systemColor); }

// Returned unchanged: (120, 40) stays (120, 40), with no scaling or flipping of the axis.
Core::C2DPoint ToScreenPoint(const Core::C2DPoint& point) { return point; }

// ---------------------------------------------------------------------------
// Widgets and windows

void WidgetToScreen(const IWidget& widget, Core::C2DPoint& point) { OSX::ViewToScreen(widget.GetNativeHandle(), point); }

// The inverse of WidgetToScreen; the caller's point is overwritten.
void ScreenToWidget(const IWidget& widget, Core::C2DPoint& point) { OSX::ScreenToView(widget.GetNativeHandle(), point); }

void CenterWindow(IWindow& window)
{
    // When AsWindow gives null the window stays where it is. AppKit's center places a window
    // somewhat above the exact vertical middle of the screen.
    if (NSWindow* native = OSX::AsWindow(window.GetNativeHandle()))
        Send<void>(native, "center");
}

bool IsWindowActive(const IObject& object)
{
    void* window = object.GetNativeWindow();
    // The null test matters because an application can have no key window: without it, an object
    // without a window would then compare equal and count as active.
    return window != nullptr && window == OSX::GetKeyWindow();
}

// False for a null view as well as for a plain one.
bool IsFrameworkView(NativeViewHandle view) { return Widget(view) != nullptr; }

} // namespace GUI
} // namespace Tavrel
