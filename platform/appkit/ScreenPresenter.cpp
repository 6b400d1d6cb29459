#include "platform/appkit/ScreenPresenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/appkit/AppKit.h"
#include "platform/appkit/EventPosting.h"
#include "platform/appkit/Services.h"
#include "platform/corefoundation/Clock.h"
#include "platform/corefoundation/RunLoop.h"
#include "platform/corefoundation/Timer.h"

namespace Tavrel {
namespace Platform {

namespace {

// Two presses of one button within this time (and a few pixels) are a
// double click.
const Time kDoubleClickMilliseconds = 400;
const int kDoubleClickDistance = 4;

class CScreenPresenter : public IWindowPresenter
{
public:
    explicit CScreenPresenter(Display* display);
    ~CScreenPresenter() override;

    void OnWindowChanged(NSWindow* window) override;
    void OnWindowDisplayed(NSWindow* window) override;
    void OnWindowGone(NSWindow* window) override;
    void GrabInput(NSWindow* window) override;
    void ReleaseInput() override;

    void Pump();
    Display* GetDisplay() const { return m_display; }
    Window Find(NSWindow* window) const;
    bool IsExposed(NSWindow* window) const;

private:
    struct CShown
    {
        Window xWindow = 0;
        bool mapped = false;
        bool exposed = false;
        // Where the X window is on the screen, as last asked or heard.
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        // The request that last placed it: a configure event the server made
        // before it is stale.
        unsigned long placedBy = 0;
        unsigned buttonsDown = 0;
        // The click count of its last press.
        int clickCount = 0;
    };
    // The last press on any of the shown windows, menus' included: a press
    // counts as a further click only when it follows that one in the same
    // window, with the same button, soon and near; a press in another window
    // in between starts the count afresh.
    struct CLastPress
    {
        Window window = 0;
        unsigned button = 0;
        Time time = 0;
        int x = 0;
        int y = 0;
    };

    static void OnTimer(CFRunLoopTimerRef, void* info) { static_cast<CScreenPresenter*>(info)->Collect(); }
    // Moves the events that arrived to the queue, each handled by a perform
    // of its own: an event whose handling runs a loop of its own (a menu
    // that tracks, a modal run) does so outside the timer, which fires
    // again meanwhile, and the events after it are handled in that loop.
    void Collect();
    void DispatchOne();

    // The window's content rectangle in X root coordinates.
    void ContentOnScreen(NSWindow* window, int& x, int& y, int& width, int& height) const;
    // Moves the window so that its content's top-left corner is at the root
    // point: the window manager or the user moved the X window.
    void FollowOnScreen(NSWindow* window, int x, int y);
    void Copy(NSWindow* window, CShown& shown);
    NSWindow* WindowOf(Window xWindow);
    void Handle(const XEvent& event);
    static NSUInteger Modifiers(unsigned state);
    // A turn of the wheel by `notches` (up positive) at a point of the
    // window's content (top-left origin), with the modifier keys held.
    static void PostWheel(NSWindow* window, int x, int y, int notches, NSUInteger flags);
    // The character a key gives (the function keys' own), 0 for none.
    static char16_t KeyUnit(XKeyEvent key);
    // Where the keys that reached a window go.
    static NSWindow* KeyTarget(NSWindow* window);

    Display* m_display;
    Atom m_deleteWindow;
    CLastPress m_lastPress;
    std::map<NSWindow*, CShown> m_windows;
    Window m_grab = 0;
    std::deque<XEvent> m_queue;
    // Cleared when the presenter goes: its queued performs then do nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    CFRunLoopTimerRef m_timer = nullptr;
};

std::unique_ptr<CScreenPresenter> s_presenter;

CScreenPresenter::CScreenPresenter(Display* display)
    : m_display(display), m_deleteWindow(XInternAtom(display, "WM_DELETE_WINDOW", False))
{
    CFRunLoopTimerContext context = {0, this, nullptr, nullptr};
    m_timer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + 0.01, 0.01, 0, 0, &OnTimer, &context);
    CFRunLoopAddTimer(CFRunLoopGetMain(), m_timer, kCFRunLoopCommonModes);
}

CScreenPresenter::~CScreenPresenter()
{
    *m_alive = false;
    CFRunLoopTimerInvalidate(m_timer);
    CFRelease(m_timer);
    for (auto& entry : m_windows)
        XDestroyWindow(m_display, entry.second.xWindow);
    m_windows.clear();
    XCloseDisplay(m_display);
}

// X rows count down from the screen's top. A top edge at platform height t
// is on the row flip base - t, as the framework's screen coordinates have
// it (a window it places at y = 100 shows at row 100), and a row maps back
// to the same edge, so moving an X window and following it never drifts.
void CScreenPresenter::ContentOnScreen(NSWindow* window, int& x, int& y, int& width, int& height) const
{
    const NSRect content = NSWindow::ContentRectForFrameRect(window->GetFrame(), window->GetStyleMask());
    width = static_cast<int>(content.size.width + 0.5f);
    height = static_cast<int>(content.size.height + 0.5f);
    x = static_cast<int>(std::lround(content.origin.x));
    y = static_cast<int>(std::lround(NSScreen::GetFlipBase() - (content.origin.y + content.size.height)));
}

void CScreenPresenter::FollowOnScreen(NSWindow* window, int x, int y)
{
    const NSRect frame = window->GetFrame();
    const NSRect content = NSWindow::ContentRectForFrameRect(frame, window->GetStyleMask());
    const CGFloat top = NSScreen::GetFlipBase() - static_cast<CGFloat>(y);
    const NSPoint origin{frame.origin.x + (static_cast<CGFloat>(x) - content.origin.x),
                         frame.origin.y + (top - (content.origin.y + content.size.height))};
    // Its child windows come along.
    if (!NSEqualPoints(origin, frame.origin))
        Send<void>(window, "setFrameOrigin:", origin);
}

void CScreenPresenter::OnWindowChanged(NSWindow* window)
{
    int x, y, width, height;
    ContentOnScreen(window, x, y, width, height);
    const bool visible = window->IsOrderedIn() && width > 0 && height > 0;
    auto found = m_windows.find(window);
    if (!visible)
    {
        if (found != m_windows.end() && found->second.mapped)
        {
            XUnmapWindow(m_display, found->second.xWindow);
            found->second.mapped = false;
            found->second.exposed = false;
            XFlush(m_display);
        }
        return;
    }
    if (found == m_windows.end())
    {
        const int screen = DefaultScreen(m_display);
        CShown shown;
        XSetWindowAttributes attributes;
        attributes.background_pixel = BlackPixel(m_display, screen);
        // Placed where the window is, without the window manager's say.
        attributes.override_redirect = window->GetStyleMask() == NSBorderlessWindowMask ? True : False;
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask
                                | KeyReleaseMask | StructureNotifyMask;
        shown.placedBy = NextRequest(m_display);
        shown.xWindow = XCreateWindow(m_display, RootWindow(m_display, screen), x, y, width, height, 0,
                                      CopyFromParent, InputOutput, CopyFromParent,
                                      CWBackPixel | CWOverrideRedirect | CWEventMask, &attributes);
        shown.x = x;
        shown.y = y;
        shown.width = width;
        shown.height = height;
        XSetWMProtocols(m_display, shown.xWindow, &m_deleteWindow, 1);
        found = m_windows.emplace(window, shown).first;
    }
    CShown& shown = found->second;
    // Nothing to ask when the X window is there already (it may be the
    // move this presenter just followed).
    if (x != shown.x || y != shown.y || width != shown.width || height != shown.height)
    {
        shown.placedBy = NextRequest(m_display);
        XMoveResizeWindow(m_display, shown.xWindow, x, y, width, height);
        shown.x = x;
        shown.y = y;
        shown.width = width;
        shown.height = height;
    }
    XStoreName(m_display, shown.xWindow, window->GetTitle());
    if (!shown.mapped)
    {
        XMapRaised(m_display, shown.xWindow);
        shown.mapped = true;
    }
    XFlush(m_display);
}

void CScreenPresenter::Copy(NSWindow* window, CShown& shown)
{
    cairo_surface_t* backing = window->GetBackingSurface();
    if (backing == nullptr || !shown.mapped)
        return;
    const int screen = DefaultScreen(m_display);
    cairo_surface_t* target = cairo_xlib_surface_create(m_display, shown.xWindow, DefaultVisual(m_display, screen),
                                                        shown.width, shown.height);
    cairo_t* cr = cairo_create(target);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, backing, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    XFlush(m_display);
}

void CScreenPresenter::OnWindowDisplayed(NSWindow* window)
{
    auto found = m_windows.find(window);
    if (found != m_windows.end())
        Copy(window, found->second);
}

void CScreenPresenter::GrabInput(NSWindow* window)
{
    const Window shown = Find(window);
    if (shown == 0)
        return;
    // Reported as usual over the program's windows, to the grabbing window
    // everywhere else.
    const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    XGrabPointer(m_display, shown, True, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    XGrabKeyboard(m_display, shown, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    m_grab = shown;
    XFlush(m_display);
}

void CScreenPresenter::ReleaseInput()
{
    if (m_grab == 0)
        return;
    XUngrabPointer(m_display, CurrentTime);
    XUngrabKeyboard(m_display, CurrentTime);
    m_grab = 0;
    XFlush(m_display);
}

void CScreenPresenter::OnWindowGone(NSWindow* window)
{
    auto found = m_windows.find(window);
    if (found == m_windows.end())
        return;
    if (found->second.xWindow == m_grab)
        m_grab = 0;
    XDestroyWindow(m_display, found->second.xWindow);
    XFlush(m_display);
    m_windows.erase(found);
}

Window CScreenPresenter::Find(NSWindow* window) const
{
    auto found = m_windows.find(window);
    return found != m_windows.end() ? found->second.xWindow : 0;
}

bool CScreenPresenter::IsExposed(NSWindow* window) const
{
    auto found = m_windows.find(window);
    return found != m_windows.end() && found->second.exposed;
}

NSWindow* CScreenPresenter::WindowOf(Window xWindow)
{
    for (auto& entry : m_windows)
    {
        if (entry.second.xWindow == xWindow)
            return entry.first;
    }
    return nullptr;
}

NSUInteger CScreenPresenter::Modifiers(unsigned state)
{
    NSUInteger flags = 0;
    if ((state & ShiftMask) != 0)
        flags |= NSShiftKeyMask;
    if ((state & ControlMask) != 0)
        flags |= NSControlKeyMask;
    if ((state & Mod1Mask) != 0)
        flags |= NSAlternateKeyMask;
    return flags;
}

void CScreenPresenter::PostWheel(NSWindow* window, int x, int y, int notches, NSUInteger flags)
{
    NSView* content = window->GetContentView();
    const CGFloat height = content != nullptr ? content->GetFrame().size.height : 0;
    NSEvent* event = new NSEvent;
    event->type = NSScrollWheel;
    event->modifierFlags = flags;
    event->deltaY = static_cast<CGFloat>(notches);
    event->locationInWindow = NSMakePoint(static_cast<CGFloat>(x), std::max<CGFloat>(0, height - 1) - y);
    event->timestamp = CFAbsoluteTimeGetCurrent();
    event->SetWindow(window);
    Send<void>(NSApplication::GetShared(), "sendEvent:", static_cast<id>(event));
    event->Release();
}

char16_t CScreenPresenter::KeyUnit(XKeyEvent key)
{
    char text[8] = {};
    KeySym symbol = 0;
    const int length = XLookupString(&key, text, sizeof text, &symbol, nullptr);
    switch (symbol)
    {
    case XK_Escape:
        return 0x1B;
    case XK_Return:
        return u'\r';
    case XK_KP_Enter:
        return 0x03;
    case XK_BackSpace:
        return 0x7F;
    case XK_Tab:
        return u'\t';
    case XK_ISO_Left_Tab:
        return 0x19;
    case XK_Delete:
    case XK_KP_Delete:
        return NSDeleteFunctionKey;
    case XK_Up:
    case XK_KP_Up:
        return NSUpArrowFunctionKey;
    case XK_Down:
    case XK_KP_Down:
        return NSDownArrowFunctionKey;
    case XK_Left:
    case XK_KP_Left:
        return NSLeftArrowFunctionKey;
    case XK_Right:
    case XK_KP_Right:
        return NSRightArrowFunctionKey;
    case XK_Home:
    case XK_KP_Home:
        return NSHomeFunctionKey;
    case XK_End:
    case XK_KP_End:
        return NSEndFunctionKey;
    case XK_Page_Up:
    case XK_KP_Page_Up:
        return NSPageUpFunctionKey;
    case XK_Page_Down:
    case XK_KP_Page_Down:
        return NSPageDownFunctionKey;
    default:
        break;
    }
    return length > 0 ? static_cast<unsigned char>(text[0]) : 0;
}

NSWindow* CScreenPresenter::KeyTarget(NSWindow* window)
{
    // Keys go to the modal run's window, else to the key window, as a
    // window manager would focus them, unless they came from that window or
    // one it holds (a plug-in's editor in its host's window).
    NSWindow* target = Send<NSWindow*>(NSApplication::GetShared(), "modalWindow");
    if (target == nullptr)
        target = NSApplication::GetShared()->GetKeyWindow();
    if (target == nullptr || !target->IsOrderedIn())
        return window;
    for (NSWindow* holder = window; holder != nullptr; holder = holder->GetParentWindow())
        if (holder == target)
            return window;
    return target;
}

void CScreenPresenter::Pump()
{
    XSync(m_display, False);
    while (XPending(m_display) > 0)
    {
        XEvent event;
        XNextEvent(m_display, &event);
        m_queue.push_back(event);
    }
    while (s_presenter.get() == this && !m_queue.empty())
        DispatchOne();
}

void CScreenPresenter::Collect()
{
    while (XPending(m_display) > 0)
    {
        XEvent event;
        XNextEvent(m_display, &event);
        m_queue.push_back(event);
        std::weak_ptr<bool> alive = m_alive;
        PerformOnRunLoop(CFRunLoopGetMain(), kCFRunLoopCommonModes, [this, alive] {
            const std::shared_ptr<bool> living = alive.lock();
            if (living && *living && s_presenter.get() == this)
                DispatchOne();
        });
    }
}

void CScreenPresenter::DispatchOne()
{
    if (m_queue.empty())
        return;
    const XEvent event = m_queue.front();
    m_queue.pop_front();
    Handle(event);
}

void CScreenPresenter::Handle(const XEvent& event)
{
    NSWindow* window = WindowOf(event.xany.window);
    if (window == nullptr)
        return;
    CShown& shown = m_windows[window];
    CWindowInput input(window);
    switch (event.type)
    {
    case Expose:
        shown.exposed = true;
        if (event.xexpose.count == 0)
            Copy(window, shown);
        break;
    case UnmapNotify:
        shown.exposed = false;
        break;
    case ConfigureNotify:
    {
        const XConfigureEvent& configure = event.xconfigure;
        // Made before the last place this presenter asked for: that request
        // has its own event.
        if (static_cast<long>(configure.serial - shown.placedBy) < 0)
            break;
        // A window manager's own notice is in root coordinates; the
        // server's is relative to the parent, the manager's frame.
        int x = configure.x;
        int y = configure.y;
        if (!configure.send_event)
        {
            Window child = 0;
            XTranslateCoordinates(m_display, shown.xWindow, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
        }
        shown.x = x;
        shown.y = y;
        FollowOnScreen(window, x, y);
        break;
    }
    case ButtonPress:
    {
        const XButtonEvent& press = event.xbutton;
        const NSUInteger flags = Modifiers(press.state);
        if (press.button == Button4 || press.button == Button5)
        {
            PostWheel(window, press.x, press.y, press.button == Button4 ? 1 : -1, flags);
            break;
        }
        const bool again = press.window == m_lastPress.window && press.button == m_lastPress.button
                           && press.time - m_lastPress.time <= kDoubleClickMilliseconds
                           && std::abs(press.x - m_lastPress.x) <= kDoubleClickDistance
                           && std::abs(press.y - m_lastPress.y) <= kDoubleClickDistance;
        shown.clickCount = again ? shown.clickCount + 1 : 1;
        m_lastPress = CLastPress{press.window, press.button, press.time, press.x, press.y};
        shown.buttonsDown |= 1u << press.button;
        input.Mouse(press.button == Button1   ? NSLeftMouseDown
                    : press.button == Button3 ? NSRightMouseDown
                                              : NSOtherMouseDown,
                    press.x, press.y, shown.clickCount, flags);
        break;
    }
    case ButtonRelease:
    {
        const XButtonEvent& release = event.xbutton;
        if (release.button == Button4 || release.button == Button5)
            break;
        shown.buttonsDown &= ~(1u << release.button);
        input.Mouse(release.button == Button1   ? NSLeftMouseUp
                    : release.button == Button3 ? NSRightMouseUp
                                                : NSOtherMouseUp,
                    release.x, release.y, shown.clickCount, Modifiers(release.state));
        break;
    }
    case MotionNotify:
    {
        const XMotionEvent& motion = event.xmotion;
        const NSUInteger flags = Modifiers(motion.state);
        if ((motion.state & Button1Mask) != 0)
            input.Mouse(NSLeftMouseDragged, motion.x, motion.y, 0, flags);
        else if ((motion.state & Button3Mask) != 0)
            input.Mouse(NSRightMouseDragged, motion.x, motion.y, 0, flags);
        else
            input.MoveTo(motion.x, motion.y, flags);
        break;
    }
    case KeyPress:
    case KeyRelease:
    {
        const char16_t unit = KeyUnit(event.xkey);
        if (unit == 0)
            break;
        CWindowInput keys(KeyTarget(window));
        if (event.type == KeyPress)
            keys.KeyDown(unit, Modifiers(event.xkey.state));
        else
            keys.KeyUp(unit, Modifiers(event.xkey.state));
        break;
    }
    case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == m_deleteWindow)
            Send<void>(window, "performClose:", nullptr);
        break;
    default:
        break;
    }
}

} // namespace

namespace {

// The screen takes the size; every window keeps its place from the screen's
// top-left corner, as the framework's coordinates give it (child windows
// come along with their parents).
void ResizeScreen(NSSize size)
{
    const CGFloat rise = size.height - NSScreen::GetMainSize().height;
    NSScreen::SetMainSize(size);
    if (rise == 0)
        return;
    for (NSWindow* window : std::vector<NSWindow*>(NSApplication::GetShared()->GetWindows()))
    {
        if (Send<NSWindow*>(window, "parentWindow") != nullptr)
            continue;
        const NSRect frame = window->GetFrame();
        Send<void>(window, "setFrameOrigin:", NSMakePoint(frame.origin.x, frame.origin.y + rise));
    }
}

} // namespace

bool StartScreenPresenter(const char* displayName)
{
    StopScreenPresenter();
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr)
        return false;
    ResizeScreen(NSMakeSize(static_cast<CGFloat>(DisplayWidth(display, DefaultScreen(display))),
                            static_cast<CGFloat>(DisplayHeight(display, DefaultScreen(display)))));
    s_presenter = std::make_unique<CScreenPresenter>(display);
    NSWindow::SetPresenter(s_presenter.get());
    // The windows already shown appear too, in their order: each X window
    // is raised as it maps, so the back one comes first (a child window,
    // such as a plug-in's editor over its host's window, stays in front).
    const std::vector<NSWindow*> ordered = NSApplication::GetShared()->GetOrderedWindows();
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it)
    {
        s_presenter->OnWindowChanged(*it);
        s_presenter->OnWindowDisplayed(*it);
    }
    return true;
}

void StopScreenPresenter()
{
    if (!s_presenter)
        return;
    if (NSWindow::GetPresenter() == s_presenter.get())
        NSWindow::SetPresenter(nullptr);
    s_presenter.reset();
    ResizeScreen(NSMakeSize(NSScreen::kDefaultWidth, NSScreen::kDefaultHeight));
}

bool IsScreenPresenterRunning() { return s_presenter != nullptr; }

_XDisplay* GetScreenPresenterDisplay() { return s_presenter ? s_presenter->GetDisplay() : nullptr; }

unsigned long GetPresentedWindow(NSWindow* window) { return s_presenter ? s_presenter->Find(window) : 0; }

bool IsPresentedWindowExposed(NSWindow* window) { return s_presenter && s_presenter->IsExposed(window); }

void PumpScreenPresenterEvents()
{
    if (s_presenter)
        s_presenter->Pump();
}

} // namespace Platform
} // namespace Tavrel
