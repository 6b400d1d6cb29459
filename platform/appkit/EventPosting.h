#pragma once

// Events made as AppKit makes them and sent through the application's own
// event path (NSApplication sendEvent:): how the screen presenter turns
// what the X server reports into the application's input, and what the
// tests' drivers build their input on.

#include <string>

#include "platform/appkit/Controls.h"

namespace Tavrel {
namespace Platform {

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
void PostEvent(NSEvent* event);

// Mouse and keyboard input for one window, sent through the application's
// event path, at points given in the window's content with the top-left
// corner as origin and y downwards: the content's pixel row y is its base
// row height - 1 - y, as the framework's geometry maps them.
class CWindowInput
{
public:
    explicit CWindowInput(NSWindow* window) : m_window(window) {}

    NSPoint ToWindow(int x, int y) const;

    void Mouse(NSEventType type, int x, int y, NSInteger clickCount = 1, NSUInteger modifierFlags = 0);
    void MoveTo(int x, int y, NSUInteger modifierFlags = 0) { Mouse(NSMouseMoved, x, y, 0, modifierFlags); }
    // Left down and up with the count; a double click is two of them, with
    // counts 1 and 2.
    void Click(int x, int y, NSInteger clickCount = 1, NSUInteger modifierFlags = 0);
    void RightClick(int x, int y, NSInteger clickCount = 1);
    // A press at a point, drags to the others, the release at the last.
    void Drag(int x0, int y0, int x1, int y1);
    void KeyDown(char16_t unit, NSUInteger modifierFlags = 0);
    void KeyUp(char16_t unit, NSUInteger modifierFlags = 0);
    void Key(char16_t unit, NSUInteger modifierFlags = 0);
    // A key down and up for every unit of the text.
    void Type(const std::u16string& text, NSUInteger modifierFlags = 0);
    void Flags(NSUInteger modifierFlags);
    void Wheel(int x, int y, CGFloat deltaY);

private:
    NSWindow* m_window; // not retained
};

} // namespace Platform
} // namespace Tavrel
