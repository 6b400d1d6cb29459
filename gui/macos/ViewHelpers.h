#pragma once

// The way the platform-independent widget and window roots, the platform
// facade and the native classes reach the platform's views and windows: free
// functions that take a native handle (an untyped object pointer) and
// framework geometry, convert it (gui/macos/Utilities.h) and make one
// platform call or a short sequence of them; and the modal alerts, among
// them the message box with up to four buttons and an optional time-out.
//
// Every handle is checked (isKindOfClass:); a null handle or one of the
// wrong class makes setters do nothing and getters answer zero geometry,
// null or false. Null texts show as empty texts. A view that is its
// window's content view is positioned by its window. Functions that make
// autoreleased objects hold a pool of their own.
//
// Main thread only.

#include "foundation/core/CharString.h"
#include "foundation/core/Color.h"
#include "foundation/core/Geometry.h"
#include "gui/Widget.h"
#include "gui/Window.h"
#include "gui/macos/Utilities.h"

namespace Tavrel {
namespace GUI {

struct CMessageBoxSettings
{
    // The explanatory text; null shows an empty text.
    const char* text = nullptr;
    // The headline.
    const char* title = nullptr;
    // Captions, first button first; a null caption gives an empty title.
    const char* buttons[4] = {nullptr, nullptr, nullptr, nullptr};
    // Captions used: above 4 counts as 4; 0 or less adds none (the platform
    // then shows its own OK button).
    std::int32_t buttonCount = 0;
    // Seconds: 1 or more closes the box by itself after that time.
    std::int32_t timeOut = 0;
    // 2 critical, 3 warning, anything else informational.
    std::int32_t style = 0;
};

namespace OSX {

// ---------------------------------------------------------------------------
// Views

void InvalidateViewRect(void* view, const Core::C2DRectangle& rectangle);
void InvalidateView(void* view);
// Nothing for (0, 0); otherwise moves the frame and asks for a redraw.
void MoveView(void* view, const Core::C2DVector& delta);
// Nothing for a content view.
void SetViewPosition(void* view, const Core::C2DPoint& position);
// Keeps the top-left corner (see the source for the rule).
void SetViewSize(void* view, const Core::C2DSize& size);
Core::C2DSize GetViewSize(void* view);
Core::C2DPoint GetViewPosition(void* view);
Core::C2DRectangle GetViewBounds(void* view);
Core::C2DPoint GetViewScreenPosition(void* view);
void SetViewVisible(void* view, bool visible);
// Only for views that support enabling (controls).
void SetViewEnabled(void* view, bool enabled);
bool IsViewShown(void* view);
bool IsViewOpaque(void* view);
void RemoveView(void* view);
void BringViewToFront(void* view);
void PlaceViewAbove(void* view, void* sibling);
void SetViewParent(void* view, void* parent);
// Null for a content view.
void* GetParentView(void* view);
void* GetViewWindow(void* view);
void FocusView(void* view);
// The view's window keeps no first responder among its views.
void UnfocusView(void* view);
bool ViewHasFocus(void* view);
bool ViewHitTest(void* view, const Core::C2DPoint& point);
void SetViewShouldNotMoveWhileResize(void* view);
// Screen points have the main screen's top-left corner as origin.
void ScreenToView(void* view, Core::C2DPoint& point);
void ViewToScreen(void* view, Core::C2DPoint& point);
void BindView(void* view, IWidget* widget);
IWidget* GetBoundWidget(void* view);

// ---------------------------------------------------------------------------
// Windows

void MoveWindow(void* window, const Core::C2DVector& delta);
void SetWindowPosition(void* window, const Core::C2DPoint& position);
// The left and top edges stay.
void SetWindowSize(void* window, const Core::C2DSize& size);
void SetWindowContentSize(void* window, const Core::C2DSize& size);
Core::C2DSize GetWindowSize(void* window);
Core::C2DSize GetWindowContentSize(void* window);
// In platform screen coordinates (bottom-left origin).
Core::C2DRectangle GetWindowContentRect(void* window);
Core::C2DPoint GetWindowPosition(void* window);
void* GetOwnerWindow(void* window);
Core::C2DPoint GetWindowPositionInOwner(void* window);
void ShowWindow(void* window, bool show);
void CloseWindow(void* window);
void ActivateWindow(void* window);
void ActivateWindowOnTop(void* window);
void MakeWindowKey(void* window);
bool IsWindowKey(void* window);
void* GetKeyWindow();
void SetParentWindow(void* child, void* parent);
void SetWindowAlpha(void* window, float alpha);
bool IsWindowOpaque(void* window);
bool IsWindowVisible(void* window);
// Native windows have no enabled state: nothing.
void SetWindowEnabled(void* window, bool enabled);
void SetWindowTitle(void* window, const char* title);
void GetWindowTitle(void* window, Core::CCharString& title);
void ScreenToWindow(void* window, Core::C2DPoint& point);
void WindowToScreen(void* window, Core::C2DPoint& point);
void BindWindow(void* window, IWindow* frameworkWindow);
IWindow* GetBoundWindow(void* window);
// Where a window rectangle is placed on screen: its own position.
Core::C2DPoint GetOnScreenPosition(const Core::C2DRectangle& rectangle);

// Where foreign views and windows find the framework objects that adopted
// them (set by the adoption code; null: none).
typedef IWidget* (*AdoptingWidgetLookup)(void* view);
typedef IWindow* (*AdoptingWindowLookup)(void* window);
void SetAdoptingWidgetLookup(AdoptingWidgetLookup lookup);
void SetAdoptingWindowLookup(AdoptingWindowLookup lookup);

// ---------------------------------------------------------------------------
// Mouse, cursors and colours

// The mouse position on the main screen, top-left origin.
Core::C2DPoint GetMouseLocation();
void* GetCurrentCursor();
// Sets the cursor unless it is already the current one.
void SetCurrentCursor(void* cursor);
// 1 pointing hand, 2 crosshair, 4 resize up, 5 and 6 resize left-right,
// 7 resize up-down, 10 operation not allowed, 12 I-beam, 13 open hand; any
// other id the arrow.
void* GetSystemCursor(int systemCursor);
// The same, retained for the caller.
void* RetainSystemCursor(int systemCursor);
// Cursors from images are not supported on this platform: null.
void* CreateImageCursor();
// 0 text, 1 text background, 2 window background, 3 control background.
Graphics::CColor GetSystemColor(int systemColor);

// ---------------------------------------------------------------------------
// Alerts

// A modal alert with one default button; returns when it is dismissed. The
// owner is not used on this platform. Styles: 0 warning, 1 informational,
// 2 critical.
void ShowAlert(void* owner, const char* text, const char* title, int style);
void ShowInformationAlert(void* owner, const char* text, const char* title);
void ShowWarningAlert(void* owner, const char* text, const char* title);
void ShowErrorAlert(void* owner, const char* text, const char* title);

// The index of the pressed button; -1 when none (the time-out, or any
// answer of the platform's outside the buttons), and 0 for a box without
// buttons whose answer is 0.
std::int32_t ShowMessageBox(const CMessageBoxSettings& settings);

} // namespace OSX
} // namespace GUI
} // namespace Tavrel
