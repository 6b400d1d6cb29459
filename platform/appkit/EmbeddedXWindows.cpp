#include "platform/appkit/EmbeddedXWindows.h"

#include "platform/appkit/ScreenPresenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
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

} // namespace

bool CanEmbedXWindows() { return PresenterDisplay() != nullptr; }

unsigned long CreateEmbeddedXWindow(NSView* view)
{
    Display* display = PresenterDisplay();
    int x = 0, y = 0, width = 0, height = 0;
    if (display == nullptr || !PlaceOf(view, x, y, width, height))
        return 0;
    NSWindow* owner = view->GetWindow();
    const Window parent = GetPresentedWindow(owner);
    if (parent == 0)
        return 0;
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
    XImage* image = XGetImage(display, xWindow, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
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
