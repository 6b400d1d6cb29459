/*
 * Turns AppKit events into the toolkit's key, character, modifier, button and wheel values, and
 * runs the platform's own handling of a callback on request. Default processing follows one
 * pattern: CanProcessDefault guards the call, then SendSuper passes on the argument stored in the
 * event and, where the event has a field for it, keeps the answer. The mouse, wheel and key events
 * query the NSEvent when asked, through a reference to the native event, which therefore has to
 * outlive them. They share the two OSX functions for keys and modifiers.
 */
#include "gui/macos/NativeEvents.h"

#include "gui/macos/Utilities.h"

using namespace Tavrel::Platform;

namespace Tavrel {
namespace GUI {

namespace OSX {

IKeyEvent::EKeyCode GetKeyCode(NSEvent* event)
{
    if (event == nullptr)
        return IKeyEvent::kKeyOther;
    const NSUInteger type = Send<NSUInteger>(event, "type");
    const NSUInteger flags = Send<NSUInteger>(event, "modifierFlags");
    // Handled before any text is read, because AppKit raises an exception when a flags-changed
    // event is asked for its characters. The flags describe the state after the change: with
    // Option and Shift both held the answer is Alt, and releasing the last modifier gives Other.
    if (type == NSFlagsChanged)
    {
        if ((flags & NSAlternateKeyMask) != 0)
            return IKeyEvent::kKeyAlt;
        if ((flags & NSShiftKeyMask) != 0)
            return IKeyEvent::kKeyShift;
        return IKeyEvent::kKeyOther;
    }
    if (type != NSKeyDown && type != NSKeyUp)
        return IKeyEvent::kKeyOther;
    NSString* text = Send<NSString*>(event, "charactersIgnoringModifiers");
    if (text == nullptr || Send<NSUInteger>(text, "length") != 1)
        return IKeyEvent::kKeyOther;
    const unsigned short unit = Send<unsigned short>(text, "characterAtIndex:", NSUInteger(0));
    switch (unit)
    {
    case 9:
        return IKeyEvent::kKeyTab;
    case 13:
        return IKeyEvent::kKeyReturn;
    case 27:
        return IKeyEvent::kKeyEscape;
    case 32:
        return IKeyEvent::kKeySpace;
    case 0x7F:
    case NSDeleteFunctionKey:
        // Told apart by the function-key flag.
        return (flags & NSFunctionKeyMask) != 0 ? IKeyEvent::kKeyDelete : IKeyEvent::kKeyBackspace;
    case NSUpArrowFunctionKey:
        return IKeyEvent::kKeyUp;
    case NSDownArrowFunctionKey:
        return IKeyEvent::kKeyDown;
    case NSLeftArrowFunctionKey:
        return IKeyEvent::kKeyLeft;
    case NSRightArrowFunctionKey:
        return IKeyEvent::kKeyRight;
    case NSPageUpFunctionKey:
        return IKeyEvent::kKeyPageUp;
    case NSPageDownFunctionKey:
        return IKeyEvent::kKeyPageDown;
    case NSMenuFunctionKey:
        return IKeyEvent::kKeyAlt;
    default:
        break;
    }
    // Both ends of each range count. A unit caught by neither the switch nor a range, such as 0x61
    // for "a", is a character.
    if ((unit >= NSUserFunctionKey && unit <= NSInsertLineFunctionKey)
        || (unit >= NSPrevFunctionKey && unit <= NSModeSwitchFunctionKey))
        return IKeyEvent::kKeyOther;
    return IKeyEvent::kKeyCharacter;
}

bool IsModifierDown(EModifierKey modifier, NSEvent* event)
{
    if (event == nullptr)
        return false;
    NSUInteger mask;
    switch (modifier)
    {
    case kModifierAlt:
        mask = NSAlternateKeyMask;
        break;
    case kModifierShift:
        mask = NSShiftKeyMask;
        break;
    case kModifierControl:
        mask = NSControlKeyMask;
        break;
    // Leaving here for other values means mask is set whenever it is used below.
    default:
        return false;
    }
    return (Send<NSUInteger>(event, "modifierFlags") & mask) != 0;
}

} // namespace OSX

namespace Private {

// Sending a selector the superclass does not implement would raise an exception, so each
// ProcessDefault asks this first.
bool COSXNativeEvent::CanProcessDefault(Class superclass) const
{
    return m_selector != nullptr && superclass != nullptr && class_respondsToSelector(superclass, m_selector);
}

void COSXNativeEvent::ProcessDefault(Class superclass)
{
    // The receiver stays the original object but the method search starts at the superclass, so
    // the override that created this event is not entered again.
    if (CanProcessDefault(superclass))
        SendSuper<void>(Super(superclass), GetSelector());
}

void COSXNativeBoolReturnEvent::ProcessDefault(Class superclass)
{
    // When the call cannot be made, result keeps the value it had, NO unless a handler set it.
    if (CanProcessDefault(superclass))
        result = SendSuper<BOOL>(Super(superclass), GetSelector());
}

void COSXNativeBoolEvent::ProcessDefault(Class superclass)
{
    if (CanProcessDefault(superclass))
        SendSuper<void>(Super(superclass), GetSelector(), value);
}

COSXNativeNSEvent::COSXNativeNSEvent(id sender, SEL selector, id argument)
    : COSXNativeEvent(sender, selector), event(OSX::AsEvent(argument))
{
}

void COSXNativeNSEvent::ProcessDefault(Class superclass)
{
    // A callback whose argument was not an NSEvent is not passed on at all.
    if (event != nullptr && CanProcessDefault(superclass))
        SendSuper<void>(Super(superclass), GetSelector(), static_cast<id>(event));
}

void COSXNativeDrawEvent::ProcessDefault(Class superclass)
{
    // Uses the rectangle as it stands now: a change made through GetData reaches the superclass.
    if (CanProcessDefault(superclass))
        SendSuper<void>(Super(superclass), GetSelector(), rect);
}

void COSXNativeHitTestEvent::ProcessDefault(Class superclass)
{
    if (CanProcessDefault(superclass))
        hitView = SendSuper<id>(Super(superclass), GetSelector(), point);
}

void COSXNativeNotificationEvent::ProcessDefault(Class superclass)
{
    if (CanProcessDefault(superclass))
        SendSuper<void>(Super(superclass), GetSelector(), notification);
}

void COSXNativeShouldCloseEvent::ProcessDefault(Class superclass)
{
    // The superclass's answer is not kept: the window code decides.
    if (CanProcessDefault(superclass))
        SendSuper<BOOL>(Super(superclass), GetSelector(), sender);
}

// ---------------------------------------------------------------------------

Core::C2DPoint COSXMouseEvent::GetPosition() const
{
    NSView* view = OSX::AsView(m_native.GetSender());
    if (m_native.event == nullptr || view == nullptr)
        return Core::C2DPoint();
    const NSPoint inWindow = Send<NSPoint>(m_native.event, "locationInWindow");
    // A null source view tells AppKit that the point is in window coordinates. The result is in
    // the view's own system, so ViewPointToWidget still has to convert it.
    const NSPoint inView = Send<NSPoint>(view, "convertPoint:fromView:", inWindow, nullptr);
    return OSX::ViewPointToWidget(view, inView);
}

bool COSXMouseEvent::IsModifierDown(EModifierKey modifier) const
{
    return OSX::IsModifierDown(modifier, m_native.event);
}

bool COSXMouseEvent::IsButtonDown(EMouseButton button) const
{
    if (m_native.event == nullptr)
        return false;
    switch (button)
    {
    case kButtonLeft:
        return m_left;
    case kButtonRight:
        return m_right;
    case kButtonMiddle:
        return m_middle;
    }
    return false;
}

bool COSXMouseEvent::IsAnyButtonDown() const
{
    // Values that name no button are harmless here, as IsButtonDown answers false for them.
    for (int button = 0; button <= 3; ++button)
    {
        if (IsButtonDown(static_cast<EMouseButton>(button)))
            return true;
    }
    return false;
}

int COSXMouseWheelEvent::GetDelta() const
{
    if (m_native.event == nullptr)
        return 0;
    // Toward zero: less than a line is nothing.
    return static_cast<int>(Send<CGFloat>(m_native.event, "deltaY"));
}

bool COSXMouseWheelEvent::IsModifierDown(EModifierKey modifier) const
{
    return OSX::IsModifierDown(modifier, m_native.event);
}

IKeyEvent::EKeyCode COSXKeyEvent::GetKeyCode() const { return OSX::GetKeyCode(m_native.event); }

signed char COSXKeyEvent::GetCharacter() const
{
    if (m_native.event == nullptr)
        return -1;
    // Unlike GetKeyCode, this reads the text with modifiers applied, so Shift and "a" give "A".
    // The event must be a key-down or key-up, since AppKit raises for other types.
    NSString* text = Send<NSString*>(m_native.event, "characters");
    if (text == nullptr || Send<NSUInteger>(text, "length") != 1)
        return -1;
    const unsigned short unit = Send<unsigned short>(text, "characterAtIndex:", NSUInteger(0));
    // Units from 0x80 to 0xFF come out negative: 0xE9 becomes -23.
    return static_cast<signed char>(unit & 0xFF);
}

bool COSXKeyEvent::IsModifierDown(EModifierKey modifier) const
{
    return OSX::IsModifierDown(modifier, m_native.event);
}

bool COSXModifierKeyEvent::IsModifierDown(EModifierKey modifier) const
{
    // Reads the real event, although GetNativeEvent hands out the dummy.
    return OSX::IsModifierDown(modifier, m_native.event);
}

} // namespace Private

} // namespace GUI
} // namespace Tavrel
