#pragma once

// Views of the platform's older window toolkit, as hosted editors put
// their controls into a window: every window has one root view, made on
// first use and as large as the window's content; views hold their
// subviews, have a frame in their parent's coordinates (single precision)
// and a visibility flag. A window's views go with the window.
//
// And the toolkit's event loop as far as hosts hand it on: the main event
// loop, whose run loop is the main run loop. Main thread only.

#include "platform/carbon/Windows.h"
#include "platform/corefoundation/RunLoop.h"

extern "C" {

typedef struct OpaqueControlRef* ControlRef;
typedef ControlRef HIViewRef;
typedef CGRect HIRect;
typedef struct OpaqueEventLoopRef* EventLoopRef;

// The root view of a valid window (not retained for the caller); null
// otherwise.
HIViewRef HIViewGetRoot(WindowRef window);
// The window of a view; null for null.
WindowRef HIViewGetWindow(HIViewRef view);
OSStatus HIViewGetFrame(HIViewRef view, HIRect* outRect);
OSStatus HIViewSetFrame(HIViewRef view, const HIRect* rect);
OSStatus HIViewSetVisible(HIViewRef view, Boolean visible);
Boolean HIViewIsVisible(HIViewRef view);
// The number of subviews.
CFIndex HIViewCountSubviews(HIViewRef view);

// A new visible view with the bounds (window coordinates) under the
// window's root view, which holds it; paramErr for a window that is not
// valid or a null out pointer.
OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, std::uint32_t features, ControlRef* outControl);

EventLoopRef GetMainEventLoop();
// The main run loop for the main event loop, else null.
CFRunLoopRef GetCFRunLoopFromEventLoop(EventLoopRef loop);

} // extern "C"
