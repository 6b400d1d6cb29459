/*
 * Keeps windows as counted objects on one front-first list, with a separate slot for the active
 * window. A window joins the list when it is created and leaves it in its destructor, so being
 * listed is what makes a reference valid, and the public calls test that through Find before
 * touching the object. Calls from the toolkit's side change the window first and then tell its
 * peer. The NoteWindow functions take changes from the peer's side and tell nobody, which keeps
 * the two sides from calling each other in a loop.
 */
#include "platform/carbon/Windows.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/objc/Object.h"

// Lives inside its window, so a port pointer lasts only as long as the window and is recognised by
// its address.
struct OpaqueGrafPtr
{
    Rect bounds;
};

struct OpaqueWindowPtr : public Tavrel::Platform::CObject
{
    ~OpaqueWindowPtr() override;

    WindowClass windowClass = kDocumentWindowClass;
    WindowAttributes attributes = kWindowNoAttributes;
    Rect content{0, 0, 0, 0};
    bool visible = false;
    std::string title;
    OpaqueGrafPtr port{{0, 0, 0, 0}};
    // Not owned: the destructor neither deletes nor tells it. A peer that goes first has to be
    // taken out with SetWindowPeer.
    Tavrel::Platform::Carbon::IWindowPeer* peer = nullptr;
    // The window's root view, made on first use (HIToolbox.h).
    CFTypeRef rootView = nullptr;
};

namespace {

using Tavrel::Platform::Carbon::IWindowPeer;

const std::int16_t kTitleBarHeight = 22;

// Front first; references are not counted by the list.
std::vector<OpaqueWindowPtr*>& GetList()
{
    // Allocated once and not deleted, so windows destroyed during static destruction can still
    // take themselves off the list.
    static std::vector<OpaqueWindowPtr*>* list = new std::vector<OpaqueWindowPtr*>;
    return *list;
}

// Compares addresses without reading through `window`, so null or a pointer to a destroyed window
// can be tested. Callers must do this before any access to a field.
OpaqueWindowPtr* Find(WindowRef window)
{
    auto& list = GetList();
    return std::find(list.begin(), list.end(), window) != list.end() ? window : nullptr;
}

OpaqueWindowPtr*& ActiveSlot()
{
    // Holds no reference. Hiding or destroying the window clears the slot, or it would name a
    // window that can no longer be active.
    static OpaqueWindowPtr* active = nullptr;
    return active;
}

bool Floats(WindowClass windowClass)
{
    return windowClass == kFloatingWindowClass || windowClass == kUtilityWindowClass
           || windowClass == kHelpWindowClass || windowClass == kToolbarWindowClass
           || windowClass == kOverlayWindowClass;
}

bool HasTitleBar(const OpaqueWindowPtr& window)
{
    return (window.attributes & kWindowNoTitleBarAttribute) == 0 && window.windowClass != kPlainWindowClass
           && window.windowClass != kOverlayWindowClass && window.windowClass != kSimpleWindowClass;
}

bool IsValidRect(const Rect& rect) { return rect.bottom > rect.top && rect.right > rect.left; }

void ToFront(OpaqueWindowPtr* window)
{
    auto& list = GetList();
    // Removing the old entry first keeps each window on the list once. Callers check validity
    // beforehand, since a window that was not listed would be added here.
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
    list.insert(list.begin(), window);
}

void SetContent(OpaqueWindowPtr* window, const Rect& content)
{
    // The port keeps its corner and takes on the new size. With content from (100, 50) to (400,
    // 250) the size is 300 by 200, so a port with its corner at (5, 5) then ends at (305, 205).
    const std::int16_t width = static_cast<std::int16_t>(content.right - content.left);
    const std::int16_t height = static_cast<std::int16_t>(content.bottom - content.top);
    window->content = content;
    window->port.bounds.right = static_cast<std::int16_t>(window->port.bounds.left + width);
    window->port.bounds.bottom = static_cast<std::int16_t>(window->port.bounds.top + height);
}

// Kept apart from SetContent so that creation and NoteWindowState can change the bounds without a
// call to the peer.
void TellBounds(OpaqueWindowPtr* window)
{
    if (IWindowPeer* peer = window->peer)
        peer->OnCarbonBoundsChanged(window->content);
}

// Searches from the front when `after` is null, otherwise from the entry behind it. An `after`
// that is not listed gives null and not a search from the front.
WindowRef Next(OpaqueWindowPtr* after, WindowClass windowClass, bool mustBeVisible)
{
    auto& list = GetList();
    auto it = list.begin();
    if (after != nullptr)
    {
        it = std::find(list.begin(), list.end(), after);
        if (it == list.end())
            return nullptr;
        ++it;
    }
    for (; it != list.end(); ++it)
    {
        if ((windowClass == kAllWindowClasses || (*it)->windowClass == windowClass) && (!mustBeVisible || (*it)->visible))
            return *it;
    }
    return nullptr;
}

} // namespace

OpaqueWindowPtr::~OpaqueWindowPtr()
{
    auto& list = GetList();
    // From here on Find fails for this address, so later calls with the old reference get
    // errInvalidWindowRef or do nothing.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (ActiveSlot() == this)
        ActiveSlot() = nullptr;
    CFRelease(rootView);
}

extern "C" {

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowRef* outWindow)
{
    if (outWindow == nullptr)
        return paramErr;
    *outWindow = nullptr;
    if (contentBounds == nullptr || !IsValidRect(*contentBounds))
        return paramErr;
    OpaqueWindowPtr* window = new OpaqueWindowPtr;
    window->windowClass = windowClass;
    window->attributes = attributes;
    // The port's corner must be set before SetContent, which derives the right and bottom edges
    // from it.
    window->port.bounds = Rect{0, 0, 0, 0};
    SetContent(window, *contentBounds);
    GetList().insert(GetList().begin(), window);
    *outWindow = window;
    return noErr;
}

OSStatus RetainWindow(WindowRef window)
{
    if (Find(window) == nullptr)
        return errInvalidWindowRef;
    window->Retain();
    return noErr;
}

OSStatus ReleaseWindow(WindowRef window)
{
    if (Find(window) == nullptr)
        return errInvalidWindowRef;
    // May run the destructor, so the window must not be used after this line.
    window->Release();
    return noErr;
}

void DisposeWindow(WindowRef window) { ReleaseWindow(window); }

Boolean IsValidWindowPtr(WindowRef window) { return Find(window) != nullptr; }

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass)
{
    if (Find(window) == nullptr)
        return errInvalidWindowRef;
    if (outClass == nullptr)
        return paramErr;
    *outClass = window->windowClass;
    return noErr;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes)
{
    if (Find(window) == nullptr)
        return errInvalidWindowRef;
    if (outAttributes == nullptr)
        return paramErr;
    *outAttributes = window->attributes;
    return noErr;
}

void ShowWindow(WindowRef window)
{
    // A window that is already visible is left alone and its peer is not told again. Because the
    // flag is set before the peer is called, a ShowWindow from inside that call also ends here.
    if (Find(window) == nullptr || window->visible)
        return;
    window->visible = true;
    if (IWindowPeer* peer = window->peer)
        peer->OnCarbonVisibilityChanged(true);
}

void HideWindow(WindowRef window)
{
    if (Find(window) == nullptr || !window->visible)
        return;
    window->visible = false;
    // An invisible window does not stay active. No other window is chosen in its place, so there
    // may be no active window afterwards.
    if (ActiveSlot() == window)
        ActiveSlot() = nullptr;
    if (IWindowPeer* peer = window->peer)
        peer->OnCarbonVisibilityChanged(false);
}

Boolean IsWindowVisible(WindowRef window) { return Find(window) != nullptr && window->visible; }

void SizeWindow(WindowRef window, std::int16_t width, std::int16_t height, Boolean)
{
    // Zero is allowed here, unlike in CreateNewWindow and SetWindowBounds, which refuse an empty
    // rectangle.
    if (Find(window) == nullptr || width < 0 || height < 0)
        return;
    const Rect& content = window->content;
    SetContent(window, Rect{content.top, content.left, static_cast<std::int16_t>(content.top + height),
                            static_cast<std::int16_t>(content.left + width)});
    TellBounds(window);
}

void MoveWindow(WindowRef window, std::int16_t h, std::int16_t v, Boolean front)
{
    if (Find(window) == nullptr)
        return;
    const Rect& content = window->content;
    // Each far edge is the new corner plus the old size: content from (100, 50) to (400, 250)
    // moved to h 10, v 20 ends at (310, 220). The new rectangle is complete before SetContent
    // overwrites the field that `content` refers to.
    SetContent(window, Rect{v, h, static_cast<std::int16_t>(v + content.bottom - content.top),
                            static_cast<std::int16_t>(h + content.right - content.left)});
    // The peer hears of the new place before the new order, as BringToFront makes its own call to
    // it.
    TellBounds(window);
    if (front)
        BringToFront(window);
}

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* outBounds)
{
    if (Find(window) == nullptr)
        return errInvalidWindowRef;
    if (outBounds == nullptr)
        return paramErr;
    if (region != kWindowContentRgn && region != kWindowStructureRgn)
        return errWindowRegionCodeInvalid;
    *outBounds = window->content;
    // The title bar lies above the content, so only the top edge differs: content starting at 100
    // has a structure starting at 78.
    if (region == kWindowStructureRgn && HasTitleBar(*window))
        outBounds->top = static_cast<std::int16_t>(outBounds->top - kTitleBarHeight);
    return noErr;
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect* bounds)
{
    if (Find(window) == nullptr)
        return errInvalidWindowRef;
    if (bounds == nullptr || !IsValidRect(*bounds))
        return paramErr;
    if (region != kWindowContentRgn && region != kWindowStructureRgn)
        return errWindowRegionCodeInvalid;
    Rect content = *bounds;
    // The reverse of GetWindowBounds: a structure from 100 to 400 gives content from 122 to 400.
    // The limit matters for a structure lower than the title bar: from 100 to 110 the top becomes
    // 110 and not 122, which leaves a content height of 0 and not a negative one.
    if (region == kWindowStructureRgn && HasTitleBar(*window))
        content.top = static_cast<std::int16_t>(std::min<int>(content.bottom, content.top + kTitleBarHeight));
    SetContent(window, content);
    TellBounds(window);
    return noErr;
}

void BringToFront(WindowRef window)
{
    if (Find(window) == nullptr)
        return;
    ToFront(window);
    // False tells the peer that only the order changed; the active window stays as it was.
    if (IWindowPeer* peer = window->peer)
        peer->OnCarbonBroughtToFront(false);
}

void SelectWindow(WindowRef window)
{
    if (Find(window) == nullptr)
        return;
    ToFront(window);
    // Replacing the slot's value is all it takes to deactivate the window that was active before;
    // that window's peer gets no call.
    ActiveSlot() = window;
    if (IWindowPeer* peer = window->peer)
        peer->OnCarbonBroughtToFront(true);
}

WindowRef FrontWindow() { return Next(nullptr, kAllWindowClasses, true); }

WindowRef FrontNonFloatingWindow()
{
    for (OpaqueWindowPtr* window : GetList())
    {
        if (window->visible && !Floats(window->windowClass))
            return window;
    }
    return nullptr;
}

WindowRef GetNextWindow(WindowRef window)
{
    if (Find(window) == nullptr)
        return nullptr;
    return Next(window, kAllWindowClasses, false);
}

WindowRef GetNextWindowOfClass(WindowRef window, WindowClass windowClass, Boolean mustBeVisible)
{
    if (Find(window) == nullptr)
        return nullptr;
    return Next(window, windowClass, mustBeVisible != 0);
}

OSStatus ActivateWindow(WindowRef window, Boolean activate)
{
    if (Find(window) == nullptr)
        return errInvalidWindowRef;
    if (activate != 0)
    {
        // Sets the slot without moving the window on the list. Deactivating, below, has an effect
        // only on the window that is active now, so a late call for another one cannot clear the
        // slot.
        ActiveSlot() = window;
        if (IWindowPeer* peer = window->peer)
            peer->OnCarbonBroughtToFront(true);
    }
    else if (ActiveSlot() == window)
        ActiveSlot() = nullptr;
    return noErr;
}

Boolean IsWindowActive(WindowRef window) { return Find(window) != nullptr && ActiveSlot() == window; }

CGrafPtr GetWindowPort(WindowRef window) { return Find(window) != nullptr ? &window->port : nullptr; }

WindowRef GetWindowFromPort(CGrafPtr port)
{
    if (port == nullptr)
        return nullptr;
    // Compares addresses and does not read `port`, so a port whose window is gone gives null.
    for (OpaqueWindowPtr* window : GetList())
    {
        if (&window->port == port)
            return window;
    }
    return nullptr;
}

Rect* GetPortBounds(CGrafPtr port, Rect* bounds)
{
    if (bounds == nullptr)
        return nullptr;
    *bounds = GetWindowFromPort(port) != nullptr ? port->bounds : Rect{0, 0, 0, 0};
    return bounds;
}

void SetPortBounds(CGrafPtr port, const Rect* bounds)
{
    if (bounds != nullptr && GetWindowFromPort(port) != nullptr)
        port->bounds = *bounds;
}

OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title)
{
    if (Find(window) == nullptr)
        return errInvalidWindowRef;
    const char* text = CFStringGetCStringPtr(title, kCFStringEncodingUTF8);
    // A null text gives an empty title. The peer is passed the window's own copy, which holds only
    // until the title changes again, so a peer that needs it longer must copy it.
    window->title = text != nullptr ? text : "";
    if (IWindowPeer* peer = window->peer)
        peer->OnCarbonTitleChanged(window->title.c_str());
    return noErr;
}

OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle)
{
    if (Find(window) == nullptr)
        return errInvalidWindowRef;
    if (outTitle == nullptr)
        return paramErr;
    *outTitle = CFStringCreateWithCString(nullptr, window->title.c_str(), kCFStringEncodingUTF8);
    // A string that cannot be made from the stored title is reported as paramErr, with null in
    // `outTitle`.
    return *outTitle != nullptr ? noErr : paramErr;
}

} // extern "C"

namespace Tavrel {
namespace Platform {
namespace Carbon {

void SetWindowPeer(WindowRef window, IWindowPeer* peer)
{
    if (Find(window) != nullptr)
        window->peer = peer;
}

IWindowPeer* GetWindowPeer(WindowRef window) { return Find(window) != nullptr ? window->peer : nullptr; }

void NoteWindowState(WindowRef window, const Rect& contentBounds, bool visible)
{
    if (Find(window) == nullptr)
        return;
    // Takes the bounds as given, without the check for empty rectangles that SetWindowBounds
    // makes.
    SetContent(window, contentBounds);
    window->visible = visible;
    // Keeps the same rule as HideWindow: a window that goes out of sight gives up being active.
    if (!visible && ActiveSlot() == window)
        ActiveSlot() = nullptr;
}

void NoteWindowOrderedFront(WindowRef window)
{
    // Changes the order only; making the window active takes ActivateWindow or SelectWindow.
    if (Find(window) != nullptr)
        ToFront(window);
}

void NoteWindowTitle(WindowRef window, const char* utf8)
{
    if (Find(window) != nullptr)
        window->title = utf8 != nullptr ? utf8 : "";
}

int GetWindowCount() { return static_cast<int>(GetList().size()); }

CFTypeRef* GetRootViewSlot(WindowRef window)
{
    // Points into the window object, so it must not be kept beyond the window's life.
    // HIViewGetRoot stores the view through it, and the destructor releases what it finds there.
    return IsValidWindowPtr(window) ? &window->rootView : nullptr;
}

} // namespace Carbon
} // namespace Platform
} // namespace Tavrel
