#pragma once

// X windows inside the windows the screen presenter shows, for code that
// draws into an X window of its own rather than into a view (a hosted
// plug-in's editor: it is given the X window's id and makes its own child
// windows in it, on its own connection to the server).
//
// An embedded window covers a view's place in its window's content; the
// presenter's copies of the window's backing image leave it alone (X clips
// a window's drawing by its children), so what the other code draws stays
// on the screen. It exists only while the presenter runs and the view's
// window is shown on the X display; it goes with that window's X window.
//
// Once a window is embedded, an X error (on any connection of the process:
// the other code's own too) is reported on standard error and the program
// goes on, where Xlib would end it.
//
// Main thread only.

#include "platform/appkit/AppKit.h"

#include <cairo.h>

namespace Tavrel {
namespace Platform {

// Whether embedded windows can be made now: the presenter runs, on the
// display that $DISPLAY names (the other code opens its own connection
// there, and on another display the window ids would mean nothing).
bool CanEmbedXWindows();

// A new X window (its id) over the view's place in its window, mapped; 0
// when windows cannot be embedded now or the view's window is not shown on
// the display.
unsigned long CreateEmbeddedXWindow(NSView* view);

// Moves and sizes the window to the view's place again; false when the
// window is gone (its presented window went) or was never made here.
bool FitEmbeddedXWindow(unsigned long xWindow, NSView* view);

// Destroys the window and everything inside it (harmless once it is gone).
void DestroyEmbeddedXWindow(unsigned long xWindow);

// Whether the window is still there.
bool IsEmbeddedXWindowAlive(unsigned long xWindow);

// The first embedded window (in the order they were made) that is still
// there inside `window`, or 0.
unsigned long FindEmbeddedXWindow(NSWindow* window);

// What the window and the windows inside it show on the screen now, read
// back from the X server as a new image surface (the caller's; the part on
// the screen, when the window reaches beyond it), or null when the window
// is gone, not viewable or off the screen.
cairo_surface_t* CopyEmbeddedXWindowImage(unsigned long xWindow);

} // namespace Platform
} // namespace Tavrel
