#pragma once

// Windows on a real screen. When a program asks for it and an X display
// opens, every window that is ordered in also appears as an X window at its
// content's place on the screen (Xlib, with a cairo-xlib surface): each
// display pass copies the window's backing image to its X window, and an
// expose copies it again. X input becomes the same events the test driver
// injects, sent through the application's event path: button presses and
// releases (left, right, other; buttons 4 and 5 scroll), motion (drags
// while a button is held), key presses and releases with the text of the
// key, and the window manager's close request as a click of the close box
// (performClose:). When the window manager or the user moves an X window,
// the window follows (and its child windows with it). The X events are read
// on the main run loop (a timer in the common modes, every 10 ms), or by
// PumpEvents.
//
// While the presenter runs, the main screen has the X screen's size; the
// windows keep their places from its top-left corner, where the framework's
// screen coordinates and the X rows agree.
//
// Nothing needs a display: without StartScreenPresenter, or when the display
// does not open, windows stay off screen as before. Main thread only.

#include "platform/appkit/AppKit.h"

struct _XDisplay;

namespace Tavrel {
namespace Platform {

// Opens the display (null: the DISPLAY environment variable) and shows the
// windows on it from now on; false, and nothing changes, when it does not
// open. Starting again first stops the running presenter.
bool StartScreenPresenter(const char* displayName = nullptr);
// Closes the X windows and the display; windows stay off screen again.
void StopScreenPresenter();
bool IsScreenPresenterRunning();
// The open display (null when none), for tests that look at what is shown.
_XDisplay* GetScreenPresenterDisplay();
// The X window (an XID) that shows the window; 0 when it has none.
unsigned long GetPresentedWindow(NSWindow* window);
// Whether the X window has been exposed at least once (it is mapped and its
// pixels reach the screen).
bool IsPresentedWindowExposed(NSWindow* window);
// Sends what is queued to the server, waits for it, and handles every X
// event that has arrived. Also run by the presenter's timer.
void PumpScreenPresenterEvents();

} // namespace Platform
} // namespace Tavrel
