#include "platform/testing/Events.h"

#include <algorithm>

#include "platform/corefoundation/Clock.h"
#include "platform/corefoundation/RunLoop.h"

namespace Tavrel {
namespace Platform {
namespace Testing {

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

void Post(NSEvent* event)
{
    Send<void>(NSApplication::GetShared(), "sendEvent:", static_cast<id>(event));
    event->Release();
}

NSWindow* MakeHostWindow(int width, int height, CGFloat x, CGFloat y)
{
    NSWindow* window = Send<NSWindow*>(Send<id>(NSWindow::GetNativeClass(), "alloc"),
                                       "initWithContentRect:styleMask:backing:defer:",
                                       NSMakeRect(x, y, static_cast<CGFloat>(width), static_cast<CGFloat>(height)),
                                       NSUInteger(NSBorderlessWindowMask), NSUInteger(NSBackingStoreBuffered), YES);
    if (window == nullptr)
        return nullptr;
    Send<void>(window, "setReleasedWhenClosed:", NO);
    Send<void>(window, "makeKeyAndOrderFront:", nullptr);
    return window;
}

NSPoint CEventInjector::ToWindow(int x, int y) const
{
    NSView* content = m_window != nullptr ? m_window->GetContentView() : nullptr;
    const CGFloat height = content != nullptr ? content->GetFrame().size.height : 0;
    return NSMakePoint(static_cast<CGFloat>(x), std::max<CGFloat>(0, height - 1) - static_cast<CGFloat>(y));
}

void CEventInjector::Mouse(NSEventType type, int x, int y, NSInteger clickCount, NSUInteger modifierFlags)
{
    Post(MakeMouseEvent(type, m_window, ToWindow(x, y), clickCount, modifierFlags));
}

void CEventInjector::Click(int x, int y, NSInteger clickCount, NSUInteger modifierFlags)
{
    Mouse(NSLeftMouseDown, x, y, clickCount, modifierFlags);
    Mouse(NSLeftMouseUp, x, y, clickCount, modifierFlags);
}

void CEventInjector::RightClick(int x, int y, NSInteger clickCount)
{
    Mouse(NSRightMouseDown, x, y, clickCount);
    Mouse(NSRightMouseUp, x, y, clickCount);
}

void CEventInjector::Drag(int x0, int y0, int x1, int y1)
{
    Mouse(NSLeftMouseDown, x0, y0, 1);
    Mouse(NSLeftMouseDragged, x1, y1, 0);
    Mouse(NSLeftMouseUp, x1, y1, 0);
}

void CEventInjector::KeyDown(char16_t unit, NSUInteger modifierFlags)
{
    Post(MakeKeyEvent(NSKeyDown, unit, modifierFlags, m_window));
}

void CEventInjector::KeyUp(char16_t unit, NSUInteger modifierFlags)
{
    Post(MakeKeyEvent(NSKeyUp, unit, modifierFlags, m_window));
}

void CEventInjector::Key(char16_t unit, NSUInteger modifierFlags)
{
    KeyDown(unit, modifierFlags);
    KeyUp(unit, modifierFlags);
}

void CEventInjector::Type(const std::u16string& text, NSUInteger modifierFlags)
{
    for (char16_t unit : text)
        Key(unit, modifierFlags);
}

void CEventInjector::Flags(NSUInteger modifierFlags) { Post(MakeFlagsChangedEvent(modifierFlags, m_window)); }

void CEventInjector::Wheel(int x, int y, CGFloat deltaY)
{
    Post(MakeScrollWheelEvent(deltaY, m_window, ToWindow(x, y)));
}

CPixel GetBackingPixel(NSWindow* window, int x, int y)
{
    const std::uint32_t* pixels = window != nullptr ? window->GetBackingPixels() : nullptr;
    if (pixels == nullptr || x < 0 || y < 0 || x >= window->GetBackingWidth() || y >= window->GetBackingHeight())
        return CPixel{0, 0, 0, 0};
    const std::uint32_t word =
        *reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(pixels)
                                                + static_cast<std::ptrdiff_t>(y) * window->GetBackingStride()
                                                + static_cast<std::ptrdiff_t>(x) * 4);
    return CPixel{(word >> 24) & 0xFF, (word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF};
}

void DisplayWindow(NSWindow* window) { Send<void>(window, "displayIfNeeded"); }

CModalResponder::CModalResponder() { NSApplication::SetModalObserver(this); }

CModalResponder::~CModalResponder() { NSApplication::SetModalObserver(nullptr); }

void CModalResponder::PressButton(int index) { m_answers.push_back(CAnswer{CAnswer::EKind::kPress, index, nullptr}); }

void CModalResponder::StopWith(NSInteger code) { m_answers.push_back(CAnswer{CAnswer::EKind::kStop, code, nullptr}); }

void CModalResponder::LeaveOpen() { m_answers.push_back(CAnswer{CAnswer::EKind::kNone, 0, nullptr}); }

void CModalResponder::Run(std::function<void(NSWindow*)> script)
{
    m_answers.push_back(CAnswer{CAnswer::EKind::kScript, 0, std::move(script)});
}

void CModalResponder::OnModalRunStarted(NSWindow* window)
{
    CShown shown{false, "", "", 0, {}};
    NSAlert* alert = NSAlert::FromWindow(window);
    if (alert != nullptr)
    {
        shown.isAlert = true;
        shown.messageText = alert->GetMessageText();
        shown.informativeText = alert->GetInformativeText();
        shown.style = alert->GetAlertStyle();
        for (NSButton* button : alert->GetButtons())
            shown.buttons.push_back(button->GetTitle());
    }
    m_shown.push_back(shown);
    if (m_answers.empty())
        return;
    const CAnswer answer = m_answers.front();
    m_answers.erase(m_answers.begin());
    switch (answer.kind)
    {
    case CAnswer::EKind::kPress:
        if (alert != nullptr && answer.value >= 0
            && static_cast<std::size_t>(answer.value) < alert->GetButtons().size())
            Send<void>(alert->GetButtons()[static_cast<std::size_t>(answer.value)], "performClick:", nullptr);
        break;
    case CAnswer::EKind::kStop:
        Send<void>(NSApplication::GetShared(), "stopModalWithCode:", answer.value);
        break;
    case CAnswer::EKind::kNone:
        break;
    case CAnswer::EKind::kScript:
        if (answer.script)
            answer.script(window);
        break;
    }
}

CMenuResponder::CMenuResponder() { NSMenu::SetTracker(this); }

CMenuResponder::~CMenuResponder() { NSMenu::SetTracker(nullptr); }

void CMenuResponder::Choose(std::vector<int> path) { m_answers.push_back(std::move(path)); }

void CMenuResponder::Dismiss() { m_answers.push_back(std::vector<int>()); }

NSMenuItem* CMenuResponder::ChooseItem(NSMenu* menu)
{
    std::vector<std::string> titles;
    std::vector<int> checked;
    for (NSMenuItem* item : menu->GetItems())
    {
        if (item->GetState() != 0)
            checked.push_back(static_cast<int>(titles.size()));
        titles.push_back(item->GetTitle());
    }
    m_shown.push_back(titles);
    m_checked.push_back(checked);
    NSPopUpButtonCell* cell = NSPopUpButtonCell::GetTracking();
    m_frames.push_back(cell != nullptr ? cell->GetLastFrame() : NSRect{{0, 0}, {0, 0}});
    const CFRunLoopMode mode = CFRunLoopCopyCurrentMode(CFRunLoopGetCurrent());
    m_modes.push_back(mode != nullptr ? mode : "");
    if (m_answers.empty())
        return nullptr;
    const std::vector<int> path = m_answers.front();
    m_answers.erase(m_answers.begin());
    NSMenuItem* item = nullptr;
    NSMenu* current = menu;
    for (int index : path)
    {
        if (current == nullptr || index < 0 || static_cast<std::size_t>(index) >= current->GetItems().size())
            return nullptr;
        item = current->GetItems()[static_cast<std::size_t>(index)];
        current = item->GetSubmenu();
    }
    return item;
}

CToolTipAnswer RequestToolTip(NSWindow* window, int x, int y)
{
    CToolTipAnswer answer{false, false, ""};
    const NSPoint point = CEventInjector(window).ToWindow(x, y);
    NSString* text = ::RequestToolTip(window, point, answer.found);
    if (text != nullptr)
    {
        answer.answered = true;
        answer.text = text->GetUTF8();
        text->Release();
    }
    return answer;
}

} // namespace Testing
} // namespace Platform
} // namespace Tavrel
