#include <algorithm>

#include "platform/appkit/Backing.h"
#include "platform/appkit/Services.h"

using namespace Tavrel::Platform;

namespace {

NSInteger s_lastWindowNumber = 0;

NSRect FrameRectForContentRectAndMask(id, SEL, NSRect content, NSUInteger styleMask)
{
    return NSWindow::FrameRectForContentRect(content, styleMask);
}

NSRect ContentRectForFrameRectAndMask(id, SEL, NSRect frame, NSUInteger styleMask)
{
    return NSWindow::ContentRectForFrameRect(frame, styleMask);
}

} // namespace

NSWindow::NSWindow(Class cls) : NSResponder(cls), m_title(NSString::Create("")), m_number(++s_lastWindowNumber)
{
    m_firstResponder = this;
    NSApplication::GetShared()->AddWindow(this);
}

NSWindow::~NSWindow()
{
    if (m_displayQueued != nullptr)
        *m_displayQueued = false;
    if (m_backgroundColor != nullptr)
        m_backgroundColor->Release();
    Detach();
    if (m_contentView != nullptr)
    {
        NSView* view = m_contentView;
        m_contentView = nullptr;
        view->SetNextResponder(nullptr);
        view->MoveToWindow(nullptr);
        view->Release();
    }
    m_title->Release();
    if (m_childArray != nullptr)
        m_childArray->Release();
}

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

Class NSWindow::BuildClass()
{
    Class cls = AllocateNativeClass<NSWindow>("NSWindow", NSResponder::GetNativeClass());
    AddMethod<&NSWindow::InitWithContentRect>(cls, "initWithContentRect:styleMask:backing:defer:");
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
    Class meta = object_getClass(cls);
    AddMethod(meta, "frameRectForContentRect:styleMask:", &FrameRectForContentRectAndMask);
    AddMethod(meta, "contentRectForFrameRect:styleMask:", &ContentRectForFrameRectAndMask);
    objc_registerClassPair(cls);
    return cls;
}

NSRect NSWindow::FrameRectForContentRect(NSRect content, NSUInteger styleMask)
{
    if ((styleMask & NSTitledWindowMask) != 0)
        content.size.height += kTitleBarHeight;
    return content;
}

NSRect NSWindow::ContentRectForFrameRect(NSRect frame, NSUInteger styleMask)
{
    if ((styleMask & NSTitledWindowMask) != 0)
        frame.size.height = std::max<CGFloat>(0, frame.size.height - kTitleBarHeight);
    return frame;
}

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
    NSView* view = Send<NSView*>(Send<id>(NSView::GetNativeClass(), "alloc"), "initWithFrame:",
                                 NSRect{{0, 0}, content.size});
    Send<void>(this, "setContentView:", view);
    if (view != nullptr)
        view->Release();
    return this;
}

id NSWindow::Init()
{
    return Send<id>(this, "initWithContentRect:styleMask:backing:defer:", NSRect{{0, 0}, {0, 0}},
                    static_cast<NSUInteger>(NSTitledWindowMask), static_cast<NSUInteger>(NSBackingStoreBuffered), YES);
}

void NSWindow::SetFrameDisplay(NSRect frame, bool)
{
    m_frame = frame;
    if (m_contentView != nullptr)
        Send<void>(m_contentView, "setFrame:", NSRect{{0, 0}, ContentRectForFrameRect(frame, m_styleMask).size});
}

void NSWindow::SetFrameOrigin(NSPoint origin) { m_frame.origin = origin; }

void NSWindow::SetFrameTopLeftPoint(NSPoint point)
{
    m_frame.origin = NSPoint{point.x, point.y - m_frame.size.height};
}

void NSWindow::SetContentView(NSView* view)
{
    if (view == m_contentView)
        return;
    if (view != nullptr)
    {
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
    m_visible = true;
    NSApplication::GetShared()->OrderWindowFront(this);
    for (NSWindow* child : std::vector<NSWindow*>(m_children))
        Send<void>(child, "orderFront:", nullptr);
}

void NSWindow::OrderOut(id)
{
    // An ordered-out window is no key window, even one never shown.
    NSApplication* application = NSApplication::GetShared();
    if (application->GetKeyWindow() == this)
    {
        application->SetKeyWindow(nullptr);
        Send<void>(this, "resignKeyWindow");
    }
    if (!m_visible)
        return;
    m_visible = false;
    application->OrderWindowFront(this); // takes it off the visible list
}

void NSWindow::OrderWindowRelativeTo(NSInteger place, NSInteger)
{
    if (place == NSWindowOut)
        Send<void>(this, "orderOut:", nullptr);
    else
        Send<void>(this, "orderFront:", nullptr);
}

void NSWindow::MakeKeyAndOrderFront(id)
{
    Send<void>(this, "orderFront:", nullptr);
    Send<void>(this, "makeKeyWindow");
}

void NSWindow::MakeKeyWindow()
{
    NSApplication* application = NSApplication::GetShared();
    NSWindow* previous = application->GetKeyWindow();
    if (previous == this || !Send<bool>(this, "canBecomeKeyWindow"))
        return;
    application->SetKeyWindow(this);
    if (previous != nullptr)
        Send<void>(previous, "resignKeyWindow");
    Send<void>(this, "becomeKeyWindow");
}

bool NSWindow::IsKeyWindow() const { return NSApplication::GetShared()->GetKeyWindow() == this; }

void NSWindow::Close()
{
    Retain();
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

void NSWindow::AddChildWindow(NSWindow* child, NSInteger)
{
    if (child == nullptr || child == this)
        return;
    if (child->m_parent != nullptr)
        child->m_parent->RemoveChildWindow(child);
    m_children.push_back(child);
    child->m_parent = this;
    if (m_visible)
        Send<void>(child, "orderFront:", nullptr);
}

void NSWindow::RemoveChildWindow(NSWindow* child)
{
    auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end())
        return;
    m_children.erase(found);
    child->m_parent = nullptr;
}

NSArray* NSWindow::ChildWindows()
{
    if (m_childArray == nullptr)
        m_childArray = NSArray::Create({});
    m_childArray->Assign(std::vector<id>(m_children.begin(), m_children.end()));
    return m_childArray;
}

void NSWindow::SetTitle(NSString* title)
{
    NSString* text = NSString::Create(title != nullptr ? title->GetUTF8() : "");
    m_title->Release();
    m_title = text;
}

bool NSWindow::MakeFirstResponder(NSResponder* responder)
{
    if (responder == m_firstResponder)
        return true;
    if (m_firstResponder != nullptr && m_firstResponder != this
        && !Send<bool>(m_firstResponder, "resignFirstResponder"))
        return false;
    m_firstResponder = this;
    if (responder != nullptr && responder != this && Send<bool>(responder, "acceptsFirstResponder")
        && Send<bool>(responder, "becomeFirstResponder"))
        m_firstResponder = responder;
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
    Retain();
    NSView* hit = m_contentView != nullptr
                      ? Send<NSView*>(m_contentView, "hitTest:", event->locationInWindow)
                      : nullptr;
    switch (event->type)
    {
    case NSLeftMouseDown:
    case NSRightMouseDown:
    case NSOtherMouseDown:
        m_mouseDownView = hit;
        if (hit != nullptr)
        {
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
        NSView* target = m_mouseDownView != nullptr ? m_mouseDownView : hit;
        const char* selector = event->type == NSLeftMouseUp        ? "mouseUp:"
                               : event->type == NSRightMouseUp     ? "rightMouseUp:"
                               : event->type == NSOtherMouseUp     ? "otherMouseUp:"
                               : event->type == NSLeftMouseDragged ? "mouseDragged:"
                               : event->type == NSRightMouseDragged ? "rightMouseDragged:"
                                                                    : "otherMouseDragged:";
        if (event->type == NSLeftMouseUp || event->type == NSRightMouseUp || event->type == NSOtherMouseUp)
            m_mouseDownView = nullptr;
        if (target != nullptr)
            Send<void>(target, selector, static_cast<id>(event));
        break;
    }
    case NSMouseMoved:
        DispatchTracking(event, false);
        if (m_acceptsMouseMoved && m_firstResponder != nullptr)
            Send<void>(m_firstResponder, "mouseMoved:", static_cast<id>(event));
        break;
    case NSScrollWheel:
        if (hit != nullptr)
            Send<void>(hit, "scrollWheel:", static_cast<id>(event));
        break;
    case NSKeyDown:
    case NSKeyUp:
    case NSFlagsChanged:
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

static const bool s_windowClassesMade = NSPanel::GetNativeClass() != nullptr;
