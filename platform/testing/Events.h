#pragma once

// Test input for the application layer: events made as AppKit makes them,
// sent through the application's own event path, and the answers to alerts
// and other modal runs.

#include <string>
#include <vector>

#include "platform/appkit/Services.h"

namespace Tavrel {
namespace Platform {
namespace Testing {

// New events (one reference, the caller's). Locations are in the window's
// base coordinates (bottom-left origin).
NSEvent* MakeMouseEvent(NSEventType type, NSWindow* window, NSPoint locationInWindow, NSInteger clickCount = 1,
                        NSUInteger modifierFlags = 0);
NSEvent* MakeKeyEvent(NSEventType type, const std::u16string& characters, const std::u16string& ignoringModifiers,
                      NSUInteger modifierFlags = 0, NSWindow* window = nullptr);
// A key whose text is the one unit, with and without modifiers.
NSEvent* MakeKeyEvent(NSEventType type, char16_t unit, NSUInteger modifierFlags = 0, NSWindow* window = nullptr);
NSEvent* MakeFlagsChangedEvent(NSUInteger modifierFlags, NSWindow* window = nullptr);
NSEvent* MakeScrollWheelEvent(CGFloat deltaY, NSWindow* window = nullptr, NSPoint locationInWindow = NSPoint{0, 0});

// Hands the event to the application (NSApplication sendEvent:), then
// releases it.
void Post(NSEvent* event);

// While it lives, answers every modal run that starts (an alert's above
// all), one queued answer per run, in order. A run with no answer queued is
// left to end by itself (an alert's time-out).
class CModalResponder : public NSApplication::IModalObserver
{
public:
    struct CShown
    {
        bool isAlert;
        std::string messageText;
        std::string informativeText;
        NSUInteger style;
        std::vector<std::string> buttons;
    };

    CModalResponder();
    ~CModalResponder() override;
    CModalResponder(const CModalResponder&) = delete;
    CModalResponder& operator=(const CModalResponder&) = delete;

    // The next run: the alert's button at that index is clicked.
    void PressButton(int index);
    // The next run stops with that code.
    void StopWith(NSInteger code);
    // The next run gets no answer.
    void LeaveOpen();

    // What each modal run showed, in order.
    const std::vector<CShown>& GetShown() const { return m_shown; }

private:
    void OnModalRunStarted(NSWindow* window) override;

    struct CAnswer
    {
        enum class EKind
        {
            kPress,
            kStop,
            kNone
        } kind;
        NSInteger value;
    };
    std::vector<CAnswer> m_answers;
    std::vector<CShown> m_shown;
};

} // namespace Testing
} // namespace Platform
} // namespace Tavrel
