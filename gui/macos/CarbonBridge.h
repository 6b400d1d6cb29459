#pragma once

// Where the application layer meets the platform's older window toolkit and
// the process it runs in: the module may live in a host built on the older
// toolkit, and hosted editors may be windows of it.
//
// - EnsureCocoaLoaded makes sure the application layer is up (every native
//   widget and window calls it when it is made).
// - A window's reference in the older toolkit; a borderless child window of
//   that toolkit wrapped in an application-layer window and placed above a
//   view's window (hidden until its owner shows it), and fitting it over a
//   view: hosted editors of the older kind are put into framework windows
//   this way.
// - CShowHideNotifier tells when a window becomes visible or hidden, until
//   the window closes; the hosted editors show and hide their child window
//   with the window that holds it.
// - The kind of the host application (read once per process) and an index
//   of the system version.
// Main thread only.

#include "foundation/core/CharString.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/Geometry.h"
#include "platform/appkit/AppKit.h"
#include "platform/carbon/Processes.h"

namespace Tavrel {
namespace GUI {

bool EnsureCocoaLoaded();
NSApplication* GetSharedApplication();
// The UTF-8 text of a string; false for a null string (the target is left
// as it is) or a failed conversion (the target becomes empty).
bool CFStringToCharString(CFStringRef text, Core::CCharString& out);
WindowRef GetCarbonWindowRef(NSWindow* window);
// A hidden borderless window of the older toolkit (no title bar,
// compositing, no shadow, standard handler) of the given content size, of
// the class of the view's window, wrapped and added to the view's window as
// a child window above it. None without a view or when the view is in no
// window.
NSWindow* CreateCarbonChildWindow(NSView* parent, const Core::C2DSize& size);
// Sizes the wrapped window to the view (without update) and moves it over
// the view's top-left corner, bringing it to the front.
void FitCarbonWindowToWidget(NSWindow* wrapper, NSView* view);

// 1 for a host of the older toolkit (flavour 2), 2 for one of the
// application layer (flavour 3), 0 for any other or when the process does
// not tell. The flavour is read on first use and kept; a reading that fails
// is tried again next time.
int GetHostApplicationKind();
// The first-use reading alone.
void CacheHostApplicationKind();
// Forgets the kept reading (for tests that change the process's flavour).
void ForgetHostApplicationKind();
// 0 to 8: how many of the application-layer versions 824, 949, 1038, 1138,
// 1187, 1265, 1343 and 1389 the running one reaches.
int GetSystemVersionIndex();

// Reports changes of one window's visibility, read after each update of the
// window, until the window closes or another (or none) is set.
class CShowHideNotifier
{
public:
    CShowHideNotifier() = default;
    CShowHideNotifier(const CShowHideNotifier&) = delete;
    CShowHideNotifier& operator=(const CShowHideNotifier&) = delete;
    ~CShowHideNotifier();

    // Stops observing the previous window, then starts with this one (none
    // stops). The first reading of the visibility is not notified.
    void SetWindow(NSWindow* window);
    Core::IEventProvider& GetVisibleEventProvider() { return m_visibleEvent; }
    bool IsVisible() const { return m_visible; }
    NSWindow* GetWindow() const { return m_window; }

    // What the observer's two methods do.
    void CheckVisibility();
    void OnWindowWillClose();

private:
    void StopObserving();

    id m_observer = nullptr; // one reference
    NSWindow* m_window = nullptr; // not retained
    Core::CEventProvider m_visibleEvent;
    bool m_visible = false;
};

} // namespace GUI
} // namespace Tavrel
