#include "platform/testing/Events.h"

#include "platform/corefoundation/Clock.h"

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

CModalResponder::CModalResponder() { NSApplication::SetModalObserver(this); }

CModalResponder::~CModalResponder() { NSApplication::SetModalObserver(nullptr); }

void CModalResponder::PressButton(int index) { m_answers.push_back(CAnswer{CAnswer::EKind::kPress, index}); }

void CModalResponder::StopWith(NSInteger code) { m_answers.push_back(CAnswer{CAnswer::EKind::kStop, code}); }

void CModalResponder::LeaveOpen() { m_answers.push_back(CAnswer{CAnswer::EKind::kNone, 0}); }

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
    }
}

} // namespace Testing
} // namespace Platform
} // namespace Tavrel
