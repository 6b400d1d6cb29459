#include "platform/appkit/EmbeddedXWindows.h"

#include "platform/appkit/ScreenPresenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <map>

namespace Tavrel {
namespace Platform {

namespace {

struct CEmbedded
{
    NSWindow* owner = nullptr;
    Window parent = 0;
    unsigned long order = 0;
};

unsigned long s_made = 0;

std::map<Window, CEmbedded>& Embedded()
{
    static std::map<Window, CEmbedded>* windows = new std::map<Window, CEmbedded>;
    return *windows;
}

Display* PresenterDisplay() { return static_cast<Display*>(GetScreenPresenterDisplay()); }

// The view's place in its window's content, from the content's top-left
// corner, as X counts rows.
bool PlaceOf(NSView* view, int& x, int& y, int& width, int& height)
{
    NSWindow* window = view != nullptr ? view->GetWindow() : nullptr;
    if (window == nullptr || window->GetContentView() == nullptr)
        return false;
    const NSRect rect = view->GetRectInWindow();
    const NSRect content = window->GetContentView()->GetFrame();
    x = static_cast<int>(std::lround(rect.origin.x));
    y = static_cast<int>(std::lround(content.size.height - (rect.origin.y + rect.size.height)));
    width = static_cast<int>(std::lround(rect.size.width));
    height = static_cast<int>(std::lround(rect.size.height));
    return true;
}

// The entry of a window whose presented parent is still there; a window
// whose parent went (and took it along) is forgotten.
CEmbedded* LiveEntry(Window xWindow)
{
    auto found = Embedded().find(xWindow);
    if (found == Embedded().end())
        return nullptr;
    if (PresenterDisplay() == nullptr || GetPresentedWindow(found->second.owner) != found->second.parent)
    {
        Embedded().erase(found);
        return nullptr;
    }
    return &found->second;
}

// Errors on the presenter's connection while a call runs are caught rather
// than ending the program (the other code may have destroyed its windows
// inside ours at any time).
int s_trappedError = 0;
int TrapError(Display*, XErrorEvent* error)
{
    s_trappedError = error->error_code;
    return 0;
}

class CErrorTrap
{
public:
    explicit CErrorTrap(Display* display) : m_display(display)
    {
        XSync(m_display, False);
        s_trappedError = 0;
        m_previous = XSetErrorHandler(&TrapError);
    }
    ~CErrorTrap()
    {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    bool Failed()
    {
        XSync(m_display, False);
        return s_trappedError != 0;
    }

private:
    Display* m_display;
    int (*m_previous)(Display*, XErrorEvent*) = nullptr;
};

// X errors end the program by default. Code drawing in embedded windows
// talks to the server on connections of its own, and some of it (software
// OpenGL on a virtual screen, for one) sets off errors it would survive:
// once windows are embedded, an error is reported and the program goes on.
int ReportError(Display* display, XErrorEvent* error)
{
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof(text));
    std::fprintf(stderr, "X error on the display (%s; request %d.%d), ignored\n", text, error->request_code,
                 error->minor_code);
    return 0;
}

void KeepGoingAfterXErrors()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    XSetErrorHandler(&ReportError);
}

// A display name without its screen number (":1.0" is ":1").
std::string WithoutScreen(const char* name)
{
    std::string text = name != nullptr ? name : "";
    const std::size_t colon = text.rfind(':');
    const std::size_t dot = text.rfind('.');
    if (colon != std::string::npos && dot != std::string::npos && dot > colon)
        text.erase(dot);
    return text;
}

} // namespace

bool CanEmbedXWindows()
{
    Display* display = PresenterDisplay();
    return display != nullptr && WithoutScreen(std::getenv("DISPLAY")) == WithoutScreen(DisplayString(display));
}

unsigned long CreateEmbeddedXWindow(NSView* view)
{
    Display* display = PresenterDisplay();
    int x = 0, y = 0, width = 0, height = 0;
    if (!CanEmbedXWindows() || !PlaceOf(view, x, y, width, height))
        return 0;
    NSWindow* owner = view->GetWindow();
    const Window parent = GetPresentedWindow(owner);
    if (parent == 0)
        return 0;
    KeepGoingAfterXErrors();
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes;
    attributes.background_pixel = BlackPixel(display, screen);
    const Window xWindow = XCreateWindow(display, parent, x, y, width > 0 ? width : 1, height > 0 ? height : 1, 0,
                                         CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
    XMapWindow(display, xWindow);
    XSync(display, False);
    Embedded()[xWindow] = CEmbedded{owner, parent, ++s_made};
    return xWindow;
}

bool FitEmbeddedXWindow(unsigned long xWindow, NSView* view)
{
    int x = 0, y = 0, width = 0, height = 0;
    if (LiveEntry(xWindow) == nullptr || !PlaceOf(view, x, y, width, height))
        return false;
    Display* display = PresenterDisplay();
    CErrorTrap trap(display);
    XMoveResizeWindow(display, xWindow, x, y, width > 0 ? width : 1, height > 0 ? height : 1);
    return !trap.Failed();
}

void DestroyEmbeddedXWindow(unsigned long xWindow)
{
    if (LiveEntry(xWindow) == nullptr)
        return;
    Embedded().erase(xWindow);
    Display* display = PresenterDisplay();
    CErrorTrap trap(display);
    XDestroyWindow(display, xWindow);
}

bool IsEmbeddedXWindowAlive(unsigned long xWindow) { return LiveEntry(xWindow) != nullptr; }

unsigned long FindEmbeddedXWindow(NSWindow* window)
{
    unsigned long first = 0;
    unsigned long firstOrder = 0;
    for (const auto& entry : std::map<Window, CEmbedded>(Embedded()))
    {
        if (entry.second.owner != window || LiveEntry(entry.first) == nullptr)
            continue;
        if (first == 0 || entry.second.order < firstOrder)
        {
            first = entry.first;
            firstOrder = entry.second.order;
        }
    }
    return first;
}

cairo_surface_t* CopyEmbeddedXWindowImage(unsigned long xWindow)
{
    if (LiveEntry(xWindow) == nullptr)
        return nullptr;
    Display* display = PresenterDisplay();
    CErrorTrap trap(display);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, xWindow, &attributes) == 0 || attributes.map_state != IsViewable ||
        attributes.width <= 0 || attributes.height <= 0)
        return nullptr;
    // The server gives only what is on the screen: the part of the window
    // beyond the screen's edges is left out.
    int left = 0, top = 0;
    Window child = 0;
    XTranslateCoordinates(display, xWindow, DefaultRootWindow(display), 0, 0, &left, &top, &child);
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    const int fromX = left < 0 ? -left : 0;
    const int fromY = top < 0 ? -top : 0;
    const int width = std::min(attributes.width, screenWidth - left) - fromX;
    const int height = std::min(attributes.height, screenHeight - top) - fromY;
    if (width <= 0 || height <= 0)
        return nullptr;
    attributes.width = width;
    attributes.height = height;
    XImage* image = XGetImage(display, xWindow, fromX, fromY, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr || trap.Failed())
    {
        if (image != nullptr)
            XDestroyImage(image);
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, attributes.width, attributes.height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Each channel scaled from its mask to eight bits.
    auto channel = [](unsigned long pixel, unsigned long mask) -> unsigned {
        if (mask == 0)
            return 0;
        int shift = 0;
        while (((mask >> shift) & 1u) == 0)
            ++shift;
        const unsigned long maximum = mask >> shift;
        return static_cast<unsigned>((((pixel & mask) >> shift) * 255u + maximum / 2) / maximum);
    };
    for (int row = 0; row < attributes.height; ++row)
    {
        std::uint32_t* line = reinterpret_cast<std::uint32_t*>(data + row * stride);
        for (int column = 0; column < attributes.width; ++column)
        {
            const unsigned long pixel = XGetPixel(image, column, row);
            line[column] = 0xFF000000u | (channel(pixel, image->red_mask) << 16) |
                           (channel(pixel, image->green_mask) << 8) | channel(pixel, image->blue_mask);
        }
    }
    cairo_surface_mark_dirty(surface);
    XDestroyImage(image);
    return surface;
}

} // namespace Platform
} // namespace Tavrel
