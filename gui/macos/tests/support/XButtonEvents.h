#pragma once

// A mouse button press or release sent to an X window as an event of its
// own (XSendEvent), at a place in the window: the way the tests on a
// virtual screen click without an input extension; and the request a window
// manager sends for a window's close box.

#include <X11/Xlib.h>

namespace Tavrel {
namespace GUI {
namespace Testing {

inline void SendXButton(::Display* display, ::Window window, int type, unsigned button, int x, int y)
{
    XEvent event = {};
    event.xbutton.type = type;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.button = button;
    event.xbutton.same_screen = True;
    event.xbutton.time = 1000;
    XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    XFlush(display);
}

inline void SendXCloseRequest(::Display* display, ::Window window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace Testing
} // namespace GUI
} // namespace Tavrel
