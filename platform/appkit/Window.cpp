/*
 * Implements the native window and panel classes: frame and content geometry, ordering, key
 * status, child windows, first responder and event dispatch. Frame changes meet in ApplyFrame and
 * ordering in OrderOut and OrderWindowRelativeTo, which update the window's state and then tell
 * the Carbon window reference, the presenter and the application. A Carbon reference is optional:
 * it is either adopted at creation or made on first request, and from then on a peer object turns
 * Carbon changes into ordinary window messages. Events enter at SendEvent, which picks a view by
 * hit testing, by the last mouse press or by the first responder. Links to parents, children,
 * first responder and pressed view carry no reference, so they have to be cut before their object
 * goes away.
 */
#include <algorithm>
#include <cmath>

#include "platform/appkit/Backing.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/ScrollAndTabViews.h"

using namespace Tavrel::Platform;

NSString* const NSWindowDidMoveNotification = NSString::Create("NSWindowDidMoveNotification");
NSString* const NSWindowDidResizeNotification = NSString::Create("NSWindowDidResizeNotification");
NSString* const NSWindowWillCloseNotification = NSString::Create("NSWindowWillCloseNotification");
NSString* const NSWindowDidUpdateNotification = NSString::Create("NSWindowDidUpdateNotification");

namespace {

// Raised before use, so the first window gets 1. That leaves 0 free to mean no other window in
// OrderWindowRelativeTo.
NSInteger s_lastWindowNumber = 0;
// Held as a plain pointer and null until one is set, so each use checks it first.
IWindowPresenter* s_presenter = nullptr;

// For messages that a window or responder may leave unimplemented, such as "windowShouldClose:".
bool RespondsTo(id object, const char* selector)
{
    return Send<bool>(object, "respondsToSelector:", sel_registerName(selector));
}

// Rounds to the nearest integer, halves upwards, and clamps to the 16-bit range of a Carbon Rect:
// 99.5 gives 100, -1.5 gives -1 and 40000 gives 32767 instead of wrapping to a negative number.
std::int16_t ToShort(CGFloat value)
{
    return static_cast<std::int16_t>(std::max<CGFloat>(-32768, std::min<CGFloat>(32767, std::floor(value + 0.5f))));
}

// Global coordinates of the older toolkit have a top-left origin: a row v
// is the screen's row (height - 1 - v) from the bottom, as the framework's
// screen coordinates map them.
CGFloat FlipBase() { return NSScreen::GetFlipBase(); }

// The order of the tests decides: without a title bar the class is plain whatever else is set, and
// the utility style wins over being a panel.
WindowClass ClassForStyle(bool panel, NSUInteger styleMask)
{
    if ((styleMask & NSTitledWindowMask) == 0)
        return kPlainWindowClass;
    if ((styleMask & NSUtilityWindowMask) != 0)
        return kUtilityWindowClass;
    return panel ? kFloatingWindowClass : kDocumentWindowClass;
}

WindowAttributes AttributesForStyle(NSUInteger styleMask, bool shadow)
{
    WindowAttributes attributes = kWindowCompositingAttribute | kWindowStandardHandlerAttribute;
    if ((styleMask & NSTitledWindowMask) == 0)
        attributes |= kWindowNoTitleBarAttribute;
    if ((styleMask & NSClosableWindowMask) != 0)
        attributes |= kWindowCloseBoxAttribute;
    if ((styleMask & NSMiniaturizableWindowMask) != 0)
        attributes |= kWindowCollapseBoxAttribute;
    if ((styleMask & NSResizableWindowMask) != 0)
        attributes |= kWindowResizableAttribute | kWindowFullZoomAttribute;
    if (!shadow)
        attributes |= kWindowNoShadowAttribute;
    return attributes;
}

// The way back from AttributesForStyle, for the bits that have a counterpart. A window without a
// title bar gives the borderless mask alone, even if a close box or resizing is also set.
NSUInteger StyleForAttributes(WindowAttributes attributes)
{
    if ((attributes & kWindowNoTitleBarAttribute) != 0)
        return NSBorderlessWindowMask;
    NSUInteger mask = NSTitledWindowMask;
    if ((attributes & kWindowCloseBoxAttribute) != 0)
        mask |= NSClosableWindowMask;
    if ((attributes & kWindowCollapseBoxAttribute) != 0)
        mask |= NSMiniaturizableWindowMask;
    if ((attributes & kWindowResizableAttribute) != 0)
        mask |= NSResizableWindowMask;
    return mask;
}

NSRect FrameRectForContentRectAndMask(id, SEL, NSRect content, NSUInteger styleMask)
{
    return NSWindow::FrameRectForContentRect(content, styleMask);
}

NSRect ContentRectForFrameRectAndMask(id, SEL, NSRect frame, NSUInteger styleMask)
{
    return NSWindow::ContentRectForFrameRect(frame, styleMask);
}

} // namespace

// What Carbon calls do to the window's reference reach the window here.
struct NSWindow::CCarbonPeer : public Carbon::IWindowPeer
{
    explicit CCarbonPeer(NSWindow* window_) : window(window_) {}

    void OnCarbonBoundsChanged(const Rect& bounds) override
    {
        // Carbon reports the content area with y growing downwards, while the window's own frame
        // includes the title bar and has y growing upwards, so two conversions are needed. If the
        // result equals the current frame, ApplyFrame stops before writing back to Carbon.
        const NSRect content = window->ContentRectOfWindowRef(bounds);
        Send<void>(window, "setFrame:display:", FrameRectForContentRect(content, window->m_styleMask), YES);
    }

    void OnCarbonVisibilityChanged(bool visible) override
    {
        Send<void>(window, visible ? "orderFront:" : "orderOut:", nullptr);
    }

    void OnCarbonBroughtToFront(bool activate) override
    {
        // Bringing a hidden window to the front must not make it appear, because "orderFront:"
        // would show it.
        if (!window->m_visible)
            return;
        Send<void>(window, activate ? "makeKeyAndOrderFront:" : "orderFront:", nullptr);
    }

    void OnCarbonTitleChanged(const char* utf8) override
    {
        NSString* title = NSString::Create(utf8);
        Send<void>(window, "setTitle:", title);
        // SetTitle keeps its own copy of the text, so the temporary string can go at once.
        title->Release();
    }

    NSWindow* window;
};

NSWindow::NSWindow(Class cls) : NSResponder(cls), m_title(NSString::Create("")), m_number(++s_lastWindowNumber)
{
    // With no view chosen, the window is its own first responder. ForgetResponder and
    // MakeFirstResponder return to this state, so keys have somewhere to go.
    m_firstResponder = this;
    NSApplication::GetShared()->AddWindow(this);
}

// The presenter hears of it first, while the window is still whole. The rest cuts each link
// through which something could reach the window later.
NSWindow::~NSWindow()
{
    if (s_presenter != nullptr)
        s_presenter->OnWindowGone(this);
    NSNotificationCenter::GetDefault()->ForgetObserver(this);
    if (m_windowRef != nullptr)
    {
        // The reference may have other holders and survive the release below, so Carbon must lose
        // its pointer to the peer, which goes away with this window.
        Carbon::SetWindowPeer(m_windowRef, nullptr);
        CFRelease(m_windowRef);
        m_windowRef = nullptr;
    }
    ReleaseStandardButtons();
    SetDefaultButtonCell(nullptr);
    SetFieldEditor(nullptr);
    if (m_displayQueued != nullptr)
        *m_displayQueued = false;
    if (m_backgroundColor != nullptr)
        m_backgroundColor->Release();
    Detach();
    if (m_contentView != nullptr)
    {
        NSView* view = m_contentView;
        // Cleared before the view is told to leave, so hooks that run during the move no longer
        // find it as the content view. The move also makes the view tree drop its pointers to this
        // window.
        m_contentView = nullptr;
        view->SetNextResponder(nullptr);
        view->MoveToWindow(nullptr);
        view->Release();
    }
    m_title->Release();
    if (m_childArray != nullptr)
        m_childArray->Release();
}

// Parent and child windows do not retain each other, so both directions are cut by hand. Children
// are neither closed nor released; they only lose their parent.
void NSWindow::Detach()
{
    if (m_parent != nullptr)
        m_parent->RemoveChildWindow(this);
    for (NSWindow* child : m_children)
        child->m_parent = nullptr;
    m_children.clear();
    NSApplication::GetShared()->RemoveWindow(this);
}

Class NSWindow::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

void NSWindow::SetPresenter(IWindowPresenter* presenter) { s_presenter = presenter; }

IWindowPresenter* NSWindow::GetPresenter() { return s_presenter; }

Class NSWindow::BuildClass()
{
    Class cls = AllocateNativeClass<NSWindow>("NSWindow", NSResponder::GetNativeClass());
    AddMethod<&NSWindow::InitWithContentRect>(cls, "initWithContentRect:styleMask:backing:defer:");
    AddMethod<&NSWindow::InitWithWindowRef>(cls, "initWithWindowRef:");
    AddMethod<&NSWindow::SetContentSize>(cls, "setContentSize:");
    AddMethod<&NSWindow::Center>(cls, "center");
    AddMethod<&NSWindow::PerformClose>(cls, "performClose:");
    AddMethod<&NSWindow::Update>(cls, "update");
    AddMethod<&NSWindow::StandardWindowButton>(cls, "standardWindowButton:");
    AddMethod<&NSWindow::HasShadow>(cls, "hasShadow");
    AddMethod<&NSWindow::SetHasShadow>(cls, "setHasShadow:");
    AddMethod<&NSWindow::IsExcludedFromWindowsMenu>(cls, "isExcludedFromWindowsMenu");
    AddMethod<&NSWindow::SetExcludedFromWindowsMenu>(cls, "setExcludedFromWindowsMenu:");
    AddMethod<&NSWindow::AutorecalculatesKeyViewLoop>(cls, "autorecalculatesKeyViewLoop");
    AddMethod<&NSWindow::SetAutorecalculatesKeyViewLoop>(cls, "setAutorecalculatesKeyViewLoop:");
    AddMethod<&NSWindow::RecalculateKeyViewLoop>(cls, "recalculateKeyViewLoop");
    AddMethod<&NSWindow::WindowRefMethod>(cls, "windowRef");
    AddMethod<&NSWindow::Init>(cls, "init");
    AddMethod<&NSWindow::Frame>(cls, "frame");
    AddMethod<&NSWindow::SetFrameDisplay>(cls, "setFrame:display:");
    AddMethod<&NSWindow::SetFrameOrigin>(cls, "setFrameOrigin:");
    AddMethod<&NSWindow::SetFrameTopLeftPoint>(cls, "setFrameTopLeftPoint:");
    AddMethod<&NSWindow::ContentView>(cls, "contentView");
    AddMethod<&NSWindow::SetContentView>(cls, "setContentView:");
    AddMethod<&NSWindow::FrameRectForContentRectMethod>(cls, "frameRectForContentRect:");
    AddMethod<&NSWindow::ContentRectForFrameRectMethod>(cls, "contentRectForFrameRect:");
    AddMethod<&NSWindow::OrderFront>(cls, "orderFront:");
    AddMethod<&NSWindow::OrderOut>(cls, "orderOut:");
    AddMethod<&NSWindow::OrderWindowRelativeTo>(cls, "orderWindow:relativeTo:");
    AddMethod<&NSWindow::MakeKeyAndOrderFront>(cls, "makeKeyAndOrderFront:");
    AddMethod<&NSWindow::MakeKeyWindow>(cls, "makeKeyWindow");
    AddMethod<&NSWindow::BecomeKeyWindow>(cls, "becomeKeyWindow");
    AddMethod<&NSWindow::ResignKeyWindow>(cls, "resignKeyWindow");
    AddMethod<&NSWindow::CanBecomeKeyWindow>(cls, "canBecomeKeyWindow");
    AddMethod<&NSWindow::IsKeyWindow>(cls, "isKeyWindow");
    AddMethod<&NSWindow::IsVisible>(cls, "isVisible");
    AddMethod<&NSWindow::Close>(cls, "close");
    AddMethod<&NSWindow::IsReleasedWhenClosed>(cls, "isReleasedWhenClosed");
    AddMethod<&NSWindow::SetReleasedWhenClosed>(cls, "setReleasedWhenClosed:");
    AddMethod<&NSWindow::Level>(cls, "level");
    AddMethod<&NSWindow::SetLevel>(cls, "setLevel:");
    AddMethod<&NSWindow::AddChildWindow>(cls, "addChildWindow:ordered:");
    AddMethod<&NSWindow::RemoveChildWindow>(cls, "removeChildWindow:");
    AddMethod<&NSWindow::ParentWindow>(cls, "parentWindow");
    AddMethod<&NSWindow::ChildWindows>(cls, "childWindows");
    AddMethod<&NSWindow::AlphaValue>(cls, "alphaValue");
    AddMethod<&NSWindow::SetAlphaValue>(cls, "setAlphaValue:");
    AddMethod<&NSWindow::Title>(cls, "title");
    AddMethod<&NSWindow::SetTitle>(cls, "setTitle:");
    AddMethod<&NSWindow::FirstResponder>(cls, "firstResponder");
    AddMethod<&NSWindow::MakeFirstResponder>(cls, "makeFirstResponder:");
    AddMethod<&NSWindow::ConvertScreenToBase>(cls, "convertScreenToBase:");
    AddMethod<&NSWindow::ConvertBaseToScreen>(cls, "convertBaseToScreen:");
    AddMethod<&NSWindow::SendEvent>(cls, "sendEvent:");
    AddMethod<&NSWindow::WindowNumber>(cls, "windowNumber");
    AddMethod<&NSWindow::StyleMask>(cls, "styleMask");
    AddMethod<&NSWindow::Display>(cls, "display");
    AddMethod<&NSWindow::DisplayIfNeeded>(cls, "displayIfNeeded");
    AddMethod<&NSWindow::ViewsNeedDisplay>(cls, "viewsNeedDisplay");
    AddMethod<&NSWindow::SetViewsNeedDisplay>(cls, "setViewsNeedDisplay:");
    AddMethod<&NSWindow::BackgroundColor>(cls, "backgroundColor");
    AddMethod<&NSWindow::SetBackgroundColor>(cls, "setBackgroundColor:");
    AddMethod<&NSWindow::AcceptsMouseMovedEvents>(cls, "acceptsMouseMovedEvents");
    AddMethod<&NSWindow::SetAcceptsMouseMovedEvents>(cls, "setAcceptsMouseMovedEvents:");
    AddMethod<&NSWindow::DefaultButtonCell>(cls, "defaultButtonCell");
    AddMethod<&NSWindow::SetDefaultButtonCell>(cls, "setDefaultButtonCell:");
    AddMethod<&NSWindow::KeyDown>(cls, "keyDown:");
    // Class methods live on the metaclass. These two take the style mask as an argument because
    // there is no window to ask for it.
    Class meta = object_getClass(cls);
    AddMethod(meta, "frameRectForContentRect:styleMask:", &FrameRectForContentRectAndMask);
    AddMethod(meta, "contentRectForFrameRect:styleMask:", &ContentRectForFrameRectAndMask);
    objc_registerClassPair(cls);
    return cls;
}

// Only the height grows. With y pointing up, the origin is the bottom left corner, which the frame
// shares with the content while the title bar sits on top.
NSRect NSWindow::FrameRectForContentRect(NSRect content, NSUInteger styleMask)
{
    if ((styleMask & NSTitledWindowMask) != 0)
        content.size.height += kTitleBarHeight;
    return content;
}

NSRect NSWindow::ContentRectForFrameRect(NSRect frame, NSUInteger styleMask)
{
    // A frame lower than the title bar gives a content height of 0 rather than a negative one.
    // Such a frame does not survive the round trip through FrameRectForContentRect.
    if ((styleMask & NSTitledWindowMask) != 0)
        frame.size.height = std::max<CGFloat>(0, frame.size.height - kTitleBarHeight);
    return frame;
}

void NSWindow::SetDefaultButtonCell(NSButtonCell* cell)
{
    // The new cell is retained before the old one is released, so setting the same cell again
    // cannot free it in between.
    if (cell != nullptr)
        cell->Retain();
    if (m_defaultButtonCell != nullptr)
        m_defaultButtonCell->Release();
    m_defaultButtonCell = cell;
}

void NSWindow::SetFieldEditor(NSView* editor)
{
    if (editor != nullptr)
        editor->Retain();
    NSView* old = m_fieldEditor;
    m_fieldEditor = editor;
    if (old != nullptr)
    {
        // The old editor may be the first responder at this moment. Without this the window would
        // keep a pointer to a view it is about to release.
        ForgetResponder(old);
        old->Release();
    }
}

void NSWindow::KeyDown(NSEvent* event)
{
    // The end of the responder chain: Return and Enter click the default
    // button.
    if (event == nullptr || m_defaultButtonCell == nullptr || m_defaultButtonCell->GetControl() == nullptr)
        return;
    // The conditional yields a temporary string, and binding it to a const reference keeps it
    // alive until the method ends.
    const std::u16string& units = event->characters != nullptr ? event->characters->GetUnits() : std::u16string();
    if (units.size() != 1 || (units[0] != u'\r' && units[0] != 0x03))
        return;
    NSButtonCell* cell = m_defaultButtonCell;
    // The click may install another default button or close the window, either of which could
    // release this cell while it is still at work.
    cell->Retain();
    Send<void>(cell, "performClick:", static_cast<id>(this));
    cell->Release();
}

// Falls back to the window itself as first responder and to no pressed view. The responder is not
// asked to resign, as it may already be on its way out.
void NSWindow::ForgetResponder(NSResponder* responder)
{
    if (m_firstResponder == responder)
        m_firstResponder = this;
    if (m_mouseDownView == responder)
        m_mouseDownView = nullptr;
}

NSWindow* NSWindow::InitWithContentRect(NSRect content, NSUInteger styleMask, NSUInteger, bool)
{
    m_styleMask = styleMask;
    m_frame = FrameRectForContentRect(content, styleMask);
    MakeStandardButtons();
    NSView* view = Send<NSView*>(Send<id>(NSView::GetNativeClass(), "alloc"), "initWithFrame:",
                                 NSRect{{0, 0}, content.size});
    Send<void>(this, "setContentView:", view);
    // "setContentView:" took a reference of its own, so the one from "alloc" is given back and the
    // window is left as the owner.
    if (view != nullptr)
        view->Release();
    SyncWindowRef();
    return this;
}

NSWindow* NSWindow::InitWithWindowRef(WindowRef windowRef)
{
    Rect bounds{0, 0, 0, 0};
    WindowAttributes attributes = 0;
    // The tests run from left to right and stop at the first failure, so the bounds and attributes
    // are asked only of a valid reference. A window that already has a reference cannot take a
    // second one.
    if (!IsValidWindowPtr(windowRef) || GetWindowBounds(windowRef, kWindowContentRgn, &bounds) != noErr
        || GetWindowAttributes(windowRef, &attributes) != noErr || m_windowRef != nullptr)
    {
        // An initialiser that fails gives its object up.
        Release();
        return nullptr;
    }
    const NSUInteger styleMask = StyleForAttributes(attributes);
    NSWindow* self = Send<NSWindow*>(this, "initWithContentRect:styleMask:backing:defer:",
                                     ContentRectOfWindowRef(bounds), styleMask,
                                     static_cast<NSUInteger>(NSBackingStoreBuffered), YES);
    // An override of the initialiser may answer with another object or with null. That answer is
    // passed on and the reference is not adopted.
    if (self != this)
        return self;
    AdoptWindowRef(windowRef);
    return this;
}

// Takes over the reference without retaining it, and the destructor releases it. Shadow, title and
// visibility are then read from the Carbon window, because its state is the one that counts at
// this point.
void NSWindow::AdoptWindowRef(WindowRef windowRef)
{
    m_windowRef = windowRef;
    // Closing an adopted window therefore does not give up a reference on the object; its owner
    // has to do that.
    m_releasedWhenClosed = false;
    m_hasShadow = false;
    WindowAttributes attributes = 0;
    if (GetWindowAttributes(windowRef, &attributes) == noErr)
        m_hasShadow = (attributes & kWindowNoShadowAttribute) == 0;
    CFStringRef title = nullptr;
    if (CopyWindowTitleAsCFString(windowRef, &title) == noErr && title != nullptr)
    {
        m_title->Assign(CFStringGetCStringPtr(title, kCFStringEncodingUTF8));
        CFRelease(title);
    }
    if (m_carbonPeer == nullptr)
        m_carbonPeer = std::make_unique<CCarbonPeer>(this);
    // Connected before the visibility check, so the window is fully tied to its reference by the
    // time "orderFront:" reports back to Carbon.
    Carbon::SetWindowPeer(windowRef, m_carbonPeer.get());
    if (IsWindowVisible(windowRef))
        Send<void>(this, "orderFront:", nullptr);
}

// Makes the Carbon window on first request and returns the same one afterwards. If creation fails
// the result is null and nothing is stored, so a later call tries again.
WindowRef NSWindow::WindowRefMethod()
{
    if (m_windowRef != nullptr)
        return m_windowRef;
    const Rect one{0, 0, 1, 1};
    WindowRef made = nullptr;
    if (CreateNewWindow(ClassForStyle(dynamic_cast<NSPanel*>(this) != nullptr, m_styleMask),
                        AttributesForStyle(m_styleMask, m_hasShadow), &one, &made)
        != noErr)
        return nullptr;
    // Stored before SyncWindowRef, which does nothing without a reference. That call replaces the
    // 1 by 1 placeholder bounds with the real ones.
    m_windowRef = made;
    if (m_carbonPeer == nullptr)
        m_carbonPeer = std::make_unique<CCarbonPeer>(this);
    Carbon::SetWindowPeer(made, m_carbonPeer.get());
    SyncWindowRef();
    if (m_visible)
        Carbon::NoteWindowOrderedFront(made);
    return made;
}

// Turns top-down rows into a bottom-left origin. If FlipBase() is 900, bounds with top 100, left
// 50, bottom 400 and right 450 give the origin (50, 500) and the size 400 by 300.
NSRect NSWindow::ContentRectOfWindowRef(const Rect& bounds) const
{
    return NSMakeRect(static_cast<CGFloat>(bounds.left), FlipBase() - static_cast<CGFloat>(bounds.bottom),
                      static_cast<CGFloat>(bounds.right - bounds.left),
                      static_cast<CGFloat>(bounds.bottom - bounds.top));
}

void NSWindow::SyncWindowRef()
{
    if (m_windowRef == nullptr)
        return;
    const NSRect content = ContentRectForFrameRect(m_frame, m_styleMask);
    // The reverse of ContentRectOfWindowRef, in the Rect order top, left, bottom, right: with a
    // flip base of 900, content at y 500 and 300 high gives top 100 and bottom 400. Fractions are
    // rounded here, so the Carbon bounds can differ slightly from the frame.
    const Rect bounds{ToShort(FlipBase() - (content.origin.y + content.size.height)), ToShort(content.origin.x),
                      ToShort(FlipBase() - content.origin.y), ToShort(content.origin.x + content.size.width)};
    Carbon::NoteWindowState(m_windowRef, bounds, m_visible);
    Carbon::NoteWindowTitle(m_windowRef, m_title->GetUTF8());
}

void NSWindow::TellPresenter()
{
    if (s_presenter != nullptr)
        s_presenter->OnWindowChanged(this);
}

void NSWindow::Post(NSString* name)
{
    Send<void>(NSNotificationCenter::GetDefault(), "postNotificationName:object:", name, static_cast<id>(this));
}

void NSWindow::MakeStandardButtons()
{
    // Starts from an empty set, so running the initialiser again does not leak the earlier
    // buttons, and a window without a title bar ends up with none.
    ReleaseStandardButtons();
    if ((m_styleMask & NSTitledWindowMask) == 0)
        return;
    // Indexed by button kind, as m_buttons is. All three buttons are made for a titled window; a
    // missing style bit only disables its button.
    const NSUInteger enabling[3] = {NSClosableWindowMask, NSMiniaturizableWindowMask, NSResizableWindowMask};
    for (NSUInteger kind = 0; kind < 3; ++kind)
    {
        // The x positions come out as 7, 27 and 47: buttons 14 wide with gaps of 6 between them.
        NSButton* button = Send<NSButton*>(Send<id>(NSButton::GetNativeClass(), "alloc"), "initWithFrame:",
                                           NSMakeRect(7 + 20 * static_cast<CGFloat>(kind), 3, 14, 16));
        if (button == nullptr)
            continue;
        Send<void>(button, "setEnabled:", (m_styleMask & enabling[kind]) != 0);
        if (kind == NSWindowCloseButton)
        {
            Send<void>(button, "setTarget:", static_cast<id>(this));
            Send<void>(button, "setAction:", sel_registerName("performClose:"));
        }
        m_buttons[kind] = button;
    }
}

void NSWindow::ReleaseStandardButtons()
{
    for (NSButton*& button : m_buttons)
    {
        if (button != nullptr)
        {
            // A button may still be held elsewhere after this release. Without its target it can
            // no longer send "performClose:" to a window that is gone.
            Send<void>(button, "setTarget:", nullptr);
            button->Release();
        }
        button = nullptr;
    }
}

NSButton* NSWindow::GetStandardButton(NSUInteger kind) const { return kind < 3 ? m_buttons[kind] : nullptr; }

id NSWindow::Init()
{
    return Send<id>(this, "initWithContentRect:styleMask:backing:defer:", NSRect{{0, 0}, {0, 0}},
                    static_cast<NSUInteger>(NSTitledWindowMask), static_cast<NSUInteger>(NSBackingStoreBuffered), YES);
}

// Lays out the content, moves the child windows, then updates Carbon and the presenter, and posts
// notifications last, when the state is consistent. layOutContent sends the content view its frame
// even if the size is unchanged.
void NSWindow::ApplyFrame(NSRect frame, bool layOutContent)
{
    const NSRect old = m_frame;
    const bool moved = !NSEqualPoints(old.origin, frame.origin);
    const bool resized = old.size.width != frame.size.width || old.size.height != frame.size.height;
    m_frame = frame;
    if (m_contentView != nullptr && (resized || layOutContent))
        Send<void>(m_contentView, "setFrame:", NSRect{{0, 0}, ContentRectForFrameRect(frame, m_styleMask).size});
    if (moved)
    {
        // Child windows keep their place relative to their parent.
        const CGFloat dx = frame.origin.x - old.origin.x;
        const CGFloat dy = frame.origin.y - old.origin.y;
        // Runs over a copy because a child's override may change the list. If the parent goes from
        // x 100 to 130, a child at 150 is sent to 180, and its own children follow through the
        // same message.
        for (NSWindow* child : std::vector<NSWindow*>(m_children))
        {
            const NSPoint origin = child->m_frame.origin;
            Send<void>(child, "setFrameOrigin:", NSMakePoint(origin.x + dx, origin.y + dy));
        }
    }
    if (!moved && !resized)
        return;
    if (resized)
        SetViewsNeedDisplay(true);
    SyncWindowRef();
    TellPresenter();
    // Observers of either notification may release the window, and it has to last until both are
    // posted.
    Retain();
    if (moved)
        Post(NSWindowDidMoveNotification);
    if (resized)
        Post(NSWindowDidResizeNotification);
    Release();
}

void NSWindow::SetFrameDisplay(NSRect frame, bool) { ApplyFrame(frame, true); }

void NSWindow::SetFrameOrigin(NSPoint origin) { ApplyFrame(NSRect{origin, m_frame.size}, false); }

void NSWindow::SetFrameTopLeftPoint(NSPoint point)
{
    // The frame is stored by its bottom left corner, so the height is taken off: a top at y 700
    // with a height of 300 puts the origin at y 400.
    ApplyFrame(NSRect{NSPoint{point.x, point.y - m_frame.size.height}, m_frame.size}, false);
}

void NSWindow::SetContentSize(NSSize size)
{
    // The frame's origin stays.
    const NSRect frame = FrameRectForContentRect(NSRect{m_frame.origin, size}, m_styleMask);
    ApplyFrame(NSRect{m_frame.origin, frame.size}, false);
}

void NSWindow::Center()
{
    // Centred across, and a third of the free height below, two thirds above.
    const NSSize screen = NSScreen::GetMainSize();
    const CGFloat width = screen.width;
    const CGFloat height = screen.height - kTitleBarHeight;
    // Rounded down to whole points. With 300 points of free height the window sits 100 above the
    // bottom; one wider than the screen gets a negative x and sticks out equally on both sides.
    const NSPoint origin{std::floor((width - m_frame.size.width) / 2),
                         std::floor((height - m_frame.size.height) / 3)};
    Send<void>(this, "setFrameOrigin:", origin);
}

void NSWindow::SetContentView(NSView* view)
{
    if (view == m_contentView)
        return;
    if (view != nullptr)
    {
        // Retained before it leaves its superview, whose reference may be the last one. The window
        // then keeps this reference as its own, and gives it up when the content view is replaced
        // or the window is destroyed.
        view->Retain();
        Send<void>(view, "removeFromSuperview");
    }
    if (NSView* old = m_contentView)
    {
        m_contentView = nullptr;
        old->SetNextResponder(nullptr);
        old->MoveToWindow(nullptr);
        old->Release();
    }
    m_contentView = view;
    SetViewsNeedDisplay(true);
    if (view == nullptr)
        return;
    view->SetNextResponder(this);
    // Sized before it joins the window, so "viewDidMoveToWindow" already sees the final frame. The
    // window was marked for display above, so nothing is lost by the view having no window yet.
    Send<void>(view, "setFrame:", NSRect{{0, 0}, ContentRectForFrameRect(m_frame, m_styleMask).size});
    view->MoveToWindow(this);
}

NSRect NSWindow::FrameRectForContentRectMethod(NSRect content) const
{
    return FrameRectForContentRect(content, m_styleMask);
}

NSRect NSWindow::ContentRectForFrameRectMethod(NSRect frame) const
{
    return ContentRectForFrameRect(frame, m_styleMask);
}

void NSWindow::OrderFront(id)
{
    Send<void>(this, "orderWindow:relativeTo:", NSInteger(NSWindowAbove), NSInteger(0));
}

void NSWindow::OrderOut(id)
{
    // An ordered-out window is no key window, even one never shown.
    NSApplication* application = NSApplication::GetShared();
    if (application->GetKeyWindow() == this)
    {
        // The application is updated before the message goes out, so a handler of
        // "resignKeyWindow" that asks IsKeyWindow already gets false.
        application->SetKeyWindow(nullptr);
        Send<void>(this, "resignKeyWindow");
    }
    if (!m_visible)
        return;
    m_visible = false;
    application->PlaceWindow(this); // takes it off the visible list
    // Child windows go with their parent.
    for (NSWindow* child : std::vector<NSWindow*>(m_children))
        Send<void>(child, "orderOut:", nullptr);
    // Reached only by a window that was visible, so ordering out a hidden window a second time
    // tells neither Carbon nor the presenter.
    SyncWindowRef();
    TellPresenter();
    application->QueueWindowUpdate();
}

// A window number of 0 means no particular neighbour. Ordering out is passed to "orderOut:", so
// overrides of that message see every way of hiding that comes through here.
void NSWindow::OrderWindowRelativeTo(NSInteger place, NSInteger otherWindowNumber)
{
    if (place == NSWindowOut)
    {
        Send<void>(this, "orderOut:", nullptr);
        return;
    }
    NSApplication* application = NSApplication::GetShared();
    const bool wasVisible = m_visible;
    // Set before PlaceWindow, just as OrderOut clears it first, so the application places the
    // window by its new visibility.
    m_visible = true;
    application->PlaceWindow(this, place, otherWindowNumber != 0 ? application->FindWindow(otherWindowNumber) : nullptr);
    if (m_windowRef != nullptr)
    {
        SyncWindowRef();
        Carbon::NoteWindowOrderedFront(m_windowRef);
    }
    // Child windows stay in front of their parent.
    for (NSWindow* child : std::vector<NSWindow*>(m_children))
        Send<void>(child, "orderFront:", nullptr);
    TellPresenter();
    if (!wasVisible)
        application->QueueWindowUpdate();
}

void NSWindow::MakeKeyAndOrderFront(id)
{
    // Shown first, so the window is normally on screen when it becomes key. If
    // "canBecomeKeyWindow" says no, it still comes to the front.
    Send<void>(this, "orderFront:", nullptr);
    Send<void>(this, "makeKeyWindow");
}

void NSWindow::MakeKeyWindow()
{
    NSApplication* application = NSApplication::GetShared();
    NSWindow* previous = application->GetKeyWindow();
    if (previous == this || !Send<bool>(this, "canBecomeKeyWindow"))
        return;
    // The switch is made before either window is told, and the old one resigns before the new one
    // takes over. Both therefore see the new key window if they ask.
    application->SetKeyWindow(this);
    if (previous != nullptr)
        Send<void>(previous, "resignKeyWindow");
    Send<void>(this, "becomeKeyWindow");
}

void NSWindow::BecomeKeyWindow()
{
    // The window responds to this message itself, so without the first test a window that is its
    // own first responder would call itself without end.
    if (m_firstResponder != this && RespondsTo(m_firstResponder, "becomeKeyWindow"))
        Send<void>(m_firstResponder, "becomeKeyWindow");
}

void NSWindow::ResignKeyWindow()
{
    // The first responder stays, but the keys go to another window until
    // this one is the key window again.
    if (m_firstResponder != this && RespondsTo(m_firstResponder, "resignKeyWindow"))
        Send<void>(m_firstResponder, "resignKeyWindow");
}

bool NSWindow::IsKeyWindow() const { return NSApplication::GetShared()->GetKeyWindow() == this; }

void NSWindow::PerformClose(id sender)
{
    // A window without a close box cannot be closed by the user.
    if ((m_styleMask & NSClosableWindowMask) == 0)
        return;
    // Closing may release the window, and this method still has to return through it.
    Retain();
    // A window that does not implement "windowShouldClose:" agrees to close. Close itself does not
    // ask, so a direct "close" cannot be refused.
    const bool close = !RespondsTo(this, "windowShouldClose:") || Send<bool>(this, "windowShouldClose:", sender);
    if (close)
        Send<void>(this, "close");
    Release();
}

void NSWindow::Close()
{
    // Balanced by the last line. With one owner the count goes from 1 to 2, back to 1 when
    // releasedWhenClosed applies, and to 0 at the end, so the window lasts through all the steps
    // between.
    Retain();
    Post(NSWindowWillCloseNotification);
    // Child windows close with their parent.
    for (NSWindow* child : std::vector<NSWindow*>(m_children))
    {
        // Closing one child may detach or destroy another, so each pointer from the copy is used
        // only while it is still in the live list.
        if (std::find(m_children.begin(), m_children.end(), child) != m_children.end())
            Send<void>(child, "close");
    }
    Send<void>(this, "orderOut:", nullptr);
    if (m_parent != nullptr)
        m_parent->RemoveChildWindow(this);
    const bool release = m_releasedWhenClosed;
    // A window is released by its first close only.
    m_releasedWhenClosed = false;
    if (release)
        Release();
    Release();
}

void NSWindow::Update() { Post(NSWindowDidUpdateNotification); }

void NSWindow::SetLevel(NSInteger level)
{
    if (level == m_level)
        return;
    m_level = level;
    // A hidden window only remembers its level; it is placed when it is next ordered in.
    if (m_visible)
    {
        NSApplication::GetShared()->PlaceWindow(this);
        TellPresenter();
    }
}

void NSWindow::SetAlphaValue(CGFloat alpha)
{
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    TellPresenter();
}

void NSWindow::AddChildWindow(NSWindow* child, NSInteger)
{
    if (child == nullptr || child == this)
        return;
    // A child has at most one parent. Adding it again to the same parent takes the old entry out
    // first, so it moves to the end of the list instead of appearing twice.
    if (child->m_parent != nullptr)
        child->m_parent->RemoveChildWindow(child);
    m_children.push_back(child);
    child->m_parent = this;
    if (m_visible)
        Send<void>(child, "orderFront:", nullptr);
}

// Only ends the relation: the child stays visible where it is. A window that is not a child of
// this one is ignored.
void NSWindow::RemoveChildWindow(NSWindow* child)
{
    auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end())
        return;
    m_children.erase(found);
    child->m_parent = nullptr;
}

// Refills one array owned by the window, so its contents change with the next call.
NSArray* NSWindow::ChildWindows()
{
    if (m_childArray == nullptr)
        m_childArray = NSArray::Create({});
    m_childArray->Assign(std::vector<id>(m_children.begin(), m_children.end()));
    return m_childArray;
}

void NSWindow::SetTitle(NSString* title)
{
    // Copied before the old title is released, so the window's own title can be passed in.
    NSString* text = NSString::Create(title != nullptr ? title->GetUTF8() : "");
    m_title->Release();
    m_title = text;
    if (m_windowRef != nullptr)
        Carbon::NoteWindowTitle(m_windowRef, m_title->GetUTF8());
    TellPresenter();
}

// Returns false only if the current first responder refuses to resign, and then nothing has
// changed. If the new one declines, the result is still true and the window itself is left as
// first responder.
bool NSWindow::MakeFirstResponder(NSResponder* responder)
{
    if (responder == m_firstResponder)
        return true;
    // A field that edits in the field editor already has the keys.
    if (NSTextView* editor = dynamic_cast<NSTextView*>(m_firstResponder))
    {
        if (responder != nullptr && static_cast<NSResponder*>(editor->GetField()) == responder)
            return true;
    }
    if (m_firstResponder != nullptr && m_firstResponder != this
        && !Send<bool>(m_firstResponder, "resignFirstResponder"))
        return false;
    // Set before the new responder is asked, so that a different value afterwards shows that
    // "becomeFirstResponder" chose another responder.
    m_firstResponder = this;
    if (responder != nullptr && responder != this && Send<bool>(responder, "acceptsFirstResponder")
        && Send<bool>(responder, "becomeFirstResponder"))
    {
        // Unless it handed the place on (a text field to its editor).
        if (m_firstResponder == this)
            m_firstResponder = responder;
        if (NSTextField* field = dynamic_cast<NSTextField*>(responder))
        {
            // Editing starts only if the field itself ended up as first responder; one that
            // already handed over to its editor is left alone.
            if (m_firstResponder == responder)
                field->StartEditing();
        }
    }
    return true;
}

NSPoint NSWindow::ConvertScreenToBase(NSPoint point) const
{
    return NSPoint{point.x - m_frame.origin.x, point.y - m_frame.origin.y};
}

NSPoint NSWindow::ConvertBaseToScreen(NSPoint point) const
{
    return NSPoint{point.x + m_frame.origin.x, point.y + m_frame.origin.y};
}

void NSWindow::SendEvent(NSEvent* event)
{
    if (event == nullptr)
        return;
    // A handler may close and release the window while the event is still being dispatched.
    Retain();
    // The content view has no superview and its frame starts at the window's origin, so window
    // coordinates serve as the superview coordinates that "hitTest:" expects.
    NSView* hit = m_contentView != nullptr
                      ? Send<NSView*>(m_contentView, "hitTest:", event->locationInWindow)
                      : nullptr;
    switch (event->type)
    {
    case NSLeftMouseDown:
    case NSRightMouseDown:
    case NSOtherMouseDown:
        // Remembered before any handler runs. If the view leaves the window during the press,
        // ForgetResponder clears the pointer again.
        m_mouseDownView = hit;
        if (hit != nullptr)
        {
            // Only a left press moves the first responder, and it does so before the view gets the
            // event, so the view can already have the keys when it handles "mouseDown:".
            if (event->type == NSLeftMouseDown && m_firstResponder != hit && Send<bool>(hit, "acceptsFirstResponder"))
                Send<bool>(this, "makeFirstResponder:", static_cast<NSResponder*>(hit));
            Send<void>(hit,
                       event->type == NSLeftMouseDown    ? "mouseDown:"
                       : event->type == NSRightMouseDown ? "rightMouseDown:"
                                                         : "otherMouseDown:",
                       static_cast<id>(event));
        }
        break;
    case NSLeftMouseUp:
    case NSRightMouseUp:
    case NSOtherMouseUp:
    case NSLeftMouseDragged:
    case NSRightMouseDragged:
    case NSOtherMouseDragged:
    {
        if (event->type != NSLeftMouseUp && event->type != NSRightMouseUp && event->type != NSOtherMouseUp)
            DispatchTracking(event, true);
        // Drags and the release go to the view that took the press, even when the pointer has left
        // it; NSButton relies on this to end its pressed look. Without such a view, the one under
        // the pointer gets them.
        NSView* target = m_mouseDownView != nullptr ? m_mouseDownView : hit;
        const char* selector = event->type == NSLeftMouseUp        ? "mouseUp:"
                               : event->type == NSRightMouseUp     ? "rightMouseUp:"
                               : event->type == NSOtherMouseUp     ? "otherMouseUp:"
                               : event->type == NSLeftMouseDragged ? "mouseDragged:"
                               : event->type == NSRightMouseDragged ? "rightMouseDragged:"
                                                                    : "otherMouseDragged:";
        // The press ends with its first release. A second release goes to whatever lies under the
        // pointer.
        if (event->type == NSLeftMouseUp || event->type == NSRightMouseUp || event->type == NSOtherMouseUp)
            m_mouseDownView = nullptr;
        if (target != nullptr)
            Send<void>(target, selector, static_cast<id>(event));
        break;
    }
    case NSMouseMoved:
        // Tracking areas are served whether or not the window accepts move events; the setting
        // only decides if the first responder gets "mouseMoved:".
        DispatchTracking(event, false);
        if (m_acceptsMouseMoved && m_firstResponder != nullptr)
            Send<void>(m_firstResponder, "mouseMoved:", static_cast<id>(event));
        break;
    case NSScrollWheel:
    {
        // A scroll view with more than it shows takes the wheel before the
        // views in it.
        NSView* target = hit;
        // Walks outwards from the view under the pointer, so the innermost scroll view that has
        // something to scroll wins. If there is none, the hit view gets the event and may pass it
        // up the responder chain.
        for (NSView* view = hit; view != nullptr; view = view->GetSuperview())
        {
            NSScrollView* scroller = dynamic_cast<NSScrollView*>(view);
            if (scroller != nullptr && scroller->GetScrollRange() > 0)
            {
                target = scroller;
                break;
            }
        }
        if (target != nullptr)
            Send<void>(target, "scrollWheel:", static_cast<id>(event));
        break;
    }
    case NSKeyDown:
    case NSKeyUp:
    case NSFlagsChanged:
        // Key equivalents first.
        if (event->type == NSKeyDown && (event->modifierFlags & NSCommandKeyMask) != 0 && m_contentView != nullptr
            && Send<bool>(m_contentView, "performKeyEquivalent:", static_cast<id>(event)))
            break;
        // A key goes to the first responder and climbs from there. If no one takes a key press on
        // the way, it reaches NSWindow::KeyDown and may click the default button.
        Send<void>(m_firstResponder != nullptr ? m_firstResponder : this,
                   event->type == NSKeyDown ? "keyDown:" : event->type == NSKeyUp ? "keyUp:" : "flagsChanged:",
                   static_cast<id>(event));
        break;
    default:
        break;
    }
    Release();
}

// ---------------------------------------------------------------------------

NSPanel::NSPanel(Class cls) : NSWindow(cls) { m_releasedWhenClosed = false; }

Class NSPanel::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSPanel::BuildClass()
{
    Class cls = AllocateNativeClass<NSPanel>("NSPanel", NSWindow::GetNativeClass());
    objc_registerClassPair(cls);
    return cls;
}

// Registers both classes at load time, since building the panel class builds the window class
// first.
static const bool s_windowClassesMade = NSPanel::GetNativeClass() != nullptr;
