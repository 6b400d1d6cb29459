#pragma once

// The framework's terms for bare native handles. Code outside the native
// layer (the editor, skin widgets, hosted plug-in windows, the resources
// manager) often holds an NSView or NSWindow pointer rather than a framework
// object: the parent handle a host gives, the editor view of a hosted
// plug-in. These functions act on such a handle. When it belongs to a
// framework object (a widget, adapters included, or a window), most of them
// call that object's own operation, so that its cached state and its events
// stay right; otherwise the native operation is applied to the handle
// alone. The few that always go to the native side say so.
//
// Coordinates are framework coordinates: integer points, sizes and
// rectangles with a top-left origin (screen positions: the main screen's
// top-left corner). Every function is harmless for a null handle: setters do
// nothing, getters answer zero geometry, null or false. The message
// functions return only after the alert was dismissed; their owner is not
// used on this platform. Main thread only.

#include "foundation/core/CharString.h"
#include "foundation/core/Color.h"
#include "foundation/core/Geometry.h"
#include "gui/Widget.h"
#include "gui/Window.h"

namespace Tavrel {
namespace GUI {

struct CMessageBoxSettings;

// Views.
void MoveNativeView(NativeViewHandle view, const Core::C2DVector& delta);
void SetNativeViewVisible(NativeViewHandle view, bool visible);
void SetNativeViewEnabled(NativeViewHandle view, bool enabled);
void SetNativeViewSize(NativeViewHandle view, const Core::C2DSize& size);
// A widget's native view is torn down (the widget stays); a foreign view is
// removed from its superview.
void DestroyNativeView(NativeViewHandle view);
void BringNativeViewToFront(NativeViewHandle view);
// Always native.
void PlaceNativeViewAbove(NativeViewHandle view, NativeViewHandle sibling);
void FocusNativeView(NativeViewHandle view);
// Always native: screen point to view point and back, in place.
void ScreenToNativeView(NativeViewHandle view, Core::C2DPoint& point);
void NativeViewToScreen(NativeViewHandle view, Core::C2DPoint& point);
// Reparents the widget when both handles belong to widgets; otherwise moves
// the native view only.
void SetNativeViewParent(NativeViewHandle view, NativeViewHandle parent);
bool IsNativeViewShown(NativeViewHandle view);
bool IsNativeViewOpaque(NativeViewHandle view);
Core::C2DPoint GetNativeViewPosition(NativeViewHandle view);
void GetNativeViewPosition(NativeViewHandle view, Core::C2DPoint& position);
Core::C2DPoint GetNativeViewScreenPosition(NativeViewHandle view);
Core::C2DSize GetNativeViewSize(NativeViewHandle view);
Core::C2DSize GetNativeViewPlatformSize(NativeViewHandle view);
Core::C2DRectangle GetNativeViewBounds(NativeViewHandle view);
// Always native.
NativeViewHandle GetNativeParentView(NativeViewHandle view);
// None when the handle is not a view.
NativeWindowHandle GetNativeViewWindow(NativeViewHandle view);
bool NativeViewHasFocus(NativeViewHandle view);
bool NativeViewHitTest(NativeViewHandle view, const Core::C2DPoint& point);

// Windows. Positions are the frame's top-left corner, sizes the frame's
// unless the name says content.
void SetNativeWindowPosition(NativeWindowHandle window, const Core::C2DPoint& position);
void MoveNativeWindow(NativeWindowHandle window, const Core::C2DVector& delta);
// Always native.
void SetNativeWindowSize(NativeWindowHandle window, const Core::C2DSize& size);
void SetNativeWindowContentSize(NativeWindowHandle window, const Core::C2DSize& size);
void ShowNativeWindow(NativeWindowHandle window, bool show);
// Always native: detaches the window from its parent window and closes it.
void CloseNativeWindow(NativeWindowHandle window);
void SetNativeWindowAlpha(NativeWindowHandle window, float opacity);
bool IsNativeWindowVisible(NativeWindowHandle window);
bool IsNativeWindowOpaque(NativeWindowHandle window);
// Always native.
Core::C2DSize GetNativeWindowSize(NativeWindowHandle window);
Core::C2DPoint GetNativeWindowPosition(NativeWindowHandle window);
NativeWindowHandle GetNativeOwnerWindow(NativeWindowHandle window);
// A framework window takes the parent as its owner (it closes with it); a
// foreign one becomes the parent's child window, ordered above it and raised
// to its level.
void SetNativeWindowParent(NativeWindowHandle window, NativeWindowHandle parent);
NativeWindowHandle GetNativeKeyWindow();
void GetNativeWindowTitle(NativeWindowHandle window, Core::CCharString& title);

// Messages, cursors, colours and the mouse.
void ShowInformationMessage(NativeWindowHandle owner, const char* message, const char* title);
void ShowWarningMessage(NativeWindowHandle owner, const char* message, const char* title);
void ShowErrorMessage(NativeWindowHandle owner, const char* message, const char* title);
// The pressed button's index, -1 when none.
std::int32_t ShowMessageBox(const CMessageBoxSettings& settings);
void* GetCurrentNativeCursor();
void SetCurrentNativeCursor(void* cursor);
// Screen coordinates, origin at the top left of the main screen.
Core::C2DPoint GetMouseScreenPosition();
// Cursors are not made from image files on this platform: null.
void* CreateImageFileCursor(const char* path);
// The platform cursor of a system cursor id (not retained); 0 is the arrow.
void* GetNativeSystemCursor(int systemCursor);
// The same, retained for the caller.
void* RetainSystemCursor(int systemCursor);
// 0 text, 1 text background, 2 window background, 3 control background.
Graphics::CColor GetSystemColor(int systemColor);
// The same point: screen points need no conversion on this platform.
Core::C2DPoint ToScreenPoint(const Core::C2DPoint& point);

// Widgets and windows.
void WidgetToScreen(const IWidget& widget, Core::C2DPoint& point);
void ScreenToWidget(const IWidget& widget, Core::C2DPoint& point);
void CenterWindow(IWindow& window);
// Whether the object's native window is the key window.
bool IsWindowActive(const IObject& object);
// Whether a framework widget (or an adapter) is bound to the handle.
bool IsFrameworkView(NativeViewHandle view);

} // namespace GUI
} // namespace Tavrel
