#pragma once

// Windows of the platform's older window toolkit, as hosts and hosted
// editors built on it see them: one list of window references, front first,
// each with its class, its attributes, its content bounds, its visibility,
// its title and its drawing port.
//
// Geometry: global coordinates have their origin at the top-left corner of
// the main screen, with v growing downwards. Bounds are the content's
// (kWindowContentRgn); the structure (kWindowStructureRgn) adds a title bar
// of 22 above it unless the window has kWindowNoTitleBarAttribute or is of
// the plain, overlay or simple class. A port's bounds start as the
// content's size at (0, 0) and keep their top-left corner when the window
// is resized.
//
// A window reference is a counted object (CFRetain, CFRelease, RetainWindow,
// ReleaseWindow; DisposeWindow gives up one reference): it is valid, and on
// the list, until its last reference goes. A new window is hidden, at the
// front of the list.
//
// A window may be shown by an object of the application layer (its peer,
// below): Carbon calls that move, size, show, hide, bring forward, activate
// or retitle the window tell the peer, and the peer tells the window what
// happened on its side. Main thread only.

#include <cstdint>

#include "platform/carbon/HIShape.h"
#include "platform/corefoundation/CFString.h"
#include "platform/quickdraw/QuickDraw.h"

extern "C" {

typedef struct OpaqueWindowPtr* WindowRef;
typedef WindowRef WindowPtr;
typedef std::int16_t OSErr;
typedef std::uint32_t WindowClass;
typedef std::uint32_t WindowAttributes;
typedef std::uint16_t WindowRegionCode;

enum : WindowClass
{
    kAlertWindowClass = 1,
    kMovableAlertWindowClass = 2,
    kModalWindowClass = 3,
    kMovableModalWindowClass = 4,
    kFloatingWindowClass = 5,
    kDocumentWindowClass = 6,
    kUtilityWindowClass = 8,
    kHelpWindowClass = 10,
    kSheetWindowClass = 11,
    kToolbarWindowClass = 12,
    kPlainWindowClass = 13,
    kOverlayWindowClass = 14,
    kSheetAlertWindowClass = 15,
    kAltPlainWindowClass = 16,
    kSimpleWindowClass = 18,
    kDrawerWindowClass = 20,
    kAllWindowClasses = 0xFFFFFFFFu
};

enum : WindowAttributes
{
    kWindowNoAttributes = 0,
    kWindowCloseBoxAttribute = 1u << 0,
    kWindowHorizontalZoomAttribute = 1u << 1,
    kWindowVerticalZoomAttribute = 1u << 2,
    kWindowFullZoomAttribute = kWindowHorizontalZoomAttribute | kWindowVerticalZoomAttribute,
    kWindowCollapseBoxAttribute = 1u << 3,
    kWindowResizableAttribute = 1u << 4,
    kWindowNoTitleBarAttribute = 1u << 9,
    kWindowNoUpdatesAttribute = 1u << 16,
    kWindowNoActivatesAttribute = 1u << 17,
    kWindowCompositingAttribute = 1u << 19,
    kWindowNoShadowAttribute = 1u << 21,
    kWindowStandardHandlerAttribute = 1u << 25
};

enum : WindowRegionCode
{
    kWindowStructureRgn = 32,
    kWindowContentRgn = 33
};

enum : OSStatus
{
    errInvalidWindowRef = -5600,
    errWindowRegionCodeInvalid = -5605
};

// A new hidden window (one reference, the caller's) at the front of the
// list; paramErr for a null bounds or out pointer, or an empty or inverted
// rectangle.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowRef* outWindow);
OSStatus RetainWindow(WindowRef window);
OSStatus ReleaseWindow(WindowRef window);
void DisposeWindow(WindowRef window);
// A valid window is one on the list.
Boolean IsValidWindowPtr(WindowRef window);

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass);
OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes);

void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
Boolean IsWindowVisible(WindowRef window);
// Keeps the content's top-left corner.
void SizeWindow(WindowRef window, std::int16_t width, std::int16_t height, Boolean update);
// Puts the content's top-left corner at the global point; `front` also
// brings the window to the front.
void MoveWindow(WindowRef window, std::int16_t h, std::int16_t v, Boolean front);
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* outBounds);
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect* bounds);

// To the front of the list; SelectWindow also activates it.
void BringToFront(WindowRef window);
void SelectWindow(WindowRef window);
// Windows in list order: the first visible one; the first visible one that
// does not float (any class but floating, utility, help, toolbar and
// overlay); the one after `window`, visible or not; the next one after
// `window` of that class (any with kAllWindowClasses), visible when asked.
WindowRef FrontWindow();
WindowRef FrontNonFloatingWindow();
WindowRef GetNextWindow(WindowRef window);
WindowRef GetNextWindowOfClass(WindowRef window, WindowClass windowClass, Boolean mustBeVisible);
// One window is active at a time.
OSStatus ActivateWindow(WindowRef window, Boolean activate);
Boolean IsWindowActive(WindowRef window);

CGrafPtr GetWindowPort(WindowRef window);
// Null for a port that belongs to no valid window.
WindowRef GetWindowFromPort(CGrafPtr port);
// Writes the port's bounds (all zero for an unknown port) and returns `bounds`.
Rect* GetPortBounds(CGrafPtr port, Rect* bounds);
void SetPortBounds(CGrafPtr port, const Rect* bounds);

OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title);
// A new string (the caller's) with the title.
OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle);

} // extern "C"

namespace Tavrel {
namespace Platform {
namespace Carbon {

// The object that shows a window of this toolkit on the other side; it is
// told what Carbon calls did, and none of its calls reaches it back.
class IWindowPeer
{
public:
    virtual void OnCarbonBoundsChanged(const Rect& contentBounds) = 0;
    virtual void OnCarbonVisibilityChanged(bool visible) = 0;
    // Brought to the front (and, when `activate`, made the active window).
    virtual void OnCarbonBroughtToFront(bool activate) = 0;
    virtual void OnCarbonTitleChanged(const char* utf8) = 0;
    virtual ~IWindowPeer() = default;
};

// Null forgets the peer; the window keeps nothing else of it.
void SetWindowPeer(WindowRef window, IWindowPeer* peer);
IWindowPeer* GetWindowPeer(WindowRef window);
// What the peer did: the window takes the state without telling the peer.
void NoteWindowState(WindowRef window, const Rect& contentBounds, bool visible);
void NoteWindowOrderedFront(WindowRef window);
void NoteWindowTitle(WindowRef window, const char* utf8);

// Valid windows now.
int GetWindowCount();

// Where a valid window keeps its root view (released with the window);
// null for a window that is not valid.
CFTypeRef* GetRootViewSlot(WindowRef window);

} // namespace Carbon
} // namespace Platform
} // namespace Tavrel
