#include "platform/appkit/EventPosting.h"

#include <algorithm>

#include "platform/corefoundation/Clock.h"

namespace Tavrel {
namespace Platform {

namespace {

NSEvent* MakeEvent(NSEventType type, NSWindow* window, NSUInteger modifierFlags)
{
    NSEvent* event = new NSEvent;
    event->type = type;
    event->modifierFlags = modifierFlags;
    event->timestamp = CFAbsoluteTimeGetCurrent();
    event->SetWindow(window);
    return event;
}

} // namespace

NSEvent* MakeMouseEvent(NSEventType type, NSWindow* window, NSPoint locationInWindow, NSInteger clickCount,
                        NSUInteger modifierFlags)
{
    NSEvent* event = MakeEvent(type, window, modifierFlags);
    event->locationInWindow = locationInWindow;
    event->clickCount = clickCount;
    event->buttonNumber = type == NSRightMouseDown || type == NSRightMouseUp || type == NSRightMouseDragged ? 1
                          : type == NSOtherMouseDown || type == NSOtherMouseUp || type == NSOtherMouseDragged ? 2
                                                                                                               : 0;
    return event;
}

NSEvent* MakeKeyEvent(NSEventType type, const std::u16string& characters, const std::u16string& ignoringModifiers,
                      NSUInteger modifierFlags, NSWindow* window)
{
    NSEvent* event = MakeEvent(type, window, modifierFlags);
    event->SetCharacters(characters, ignoringModifiers);
    return event;
}

NSEvent* MakeKeyEvent(NSEventType type, char16_t unit, NSUInteger modifierFlags, NSWindow* window)
{
    const std::u16string text(1, unit);
    return MakeKeyEvent(type, text, text, modifierFlags, window);
}

NSEvent* MakeFlagsChangedEvent(NSUInteger modifierFlags, NSWindow* window)
{
    return MakeEvent(NSFlagsChanged, window, modifierFlags);
}

NSEvent* MakeScrollWheelEvent(CGFloat deltaY, NSWindow* window, NSPoint locationInWindow)
{
    NSEvent* event = MakeEvent(NSScrollWheel, window, 0);
    event->deltaY = deltaY;
    event->locationInWindow = locationInWindow;
    return event;
}

void PostEvent(NSEvent* event)
{
    Send<void>(NSApplication::GetShared(), "sendEvent:", static_cast<id>(event));
    event->Release();
}

NSPoint CWindowInput::ToWindow(int x, int y) const
{
    NSView* content = m_window != nullptr ? m_window->GetContentView() : nullptr;
    const CGFloat height = content != nullptr ? content->GetFrame().size.height : 0;
    return NSMakePoint(static_cast<CGFloat>(x), std::max<CGFloat>(0, height - 1) - static_cast<CGFloat>(y));
}

void CWindowInput::Mouse(NSEventType type, int x, int y, NSInteger clickCount, NSUInteger modifierFlags)
{
    PostEvent(MakeMouseEvent(type, m_window, ToWindow(x, y), clickCount, modifierFlags));
}

void CWindowInput::Click(int x, int y, NSInteger clickCount, NSUInteger modifierFlags)
{
    Mouse(NSLeftMouseDown, x, y, clickCount, modifierFlags);
    Mouse(NSLeftMouseUp, x, y, clickCount, modifierFlags);
}

void CWindowInput::RightClick(int x, int y, NSInteger clickCount)
{
    Mouse(NSRightMouseDown, x, y, clickCount);
    Mouse(NSRightMouseUp, x, y, clickCount);
}

void CWindowInput::Drag(int x0, int y0, int x1, int y1)
{
    Mouse(NSLeftMouseDown, x0, y0, 1);
    Mouse(NSLeftMouseDragged, x1, y1, 0);
    Mouse(NSLeftMouseUp, x1, y1, 0);
}

void CWindowInput::KeyDown(char16_t unit, NSUInteger modifierFlags)
{
    PostEvent(MakeKeyEvent(NSKeyDown, unit, modifierFlags, m_window));
}

void CWindowInput::KeyUp(char16_t unit, NSUInteger modifierFlags)
{
    PostEvent(MakeKeyEvent(NSKeyUp, unit, modifierFlags, m_window));
}

void CWindowInput::Key(char16_t unit, NSUInteger modifierFlags)
{
    KeyDown(unit, modifierFlags);
    KeyUp(unit, modifierFlags);
}

void CWindowInput::Type(const std::u16string& text, NSUInteger modifierFlags)
{
    for (char16_t unit : text)
        Key(unit, modifierFlags);
}

void CWindowInput::Flags(NSUInteger modifierFlags) { PostEvent(MakeFlagsChangedEvent(modifierFlags, m_window)); }

void CWindowInput::Wheel(int x, int y, CGFloat deltaY)
{
    PostEvent(MakeScrollWheelEvent(deltaY, m_window, ToWindow(x, y)));
}

} // namespace Platform
} // namespace Tavrel
