#pragma once

// Native events: every platform callback a framework view or window gets (a
// mouse or key event, a draw request, a hit test, a notification, a
// should-close question, a property setter) is wrapped in a small event
// object before the framework sees it. The object keeps what is needed to
// hand the callback back to the platform: the receiving object, the
// selector, the platform event and any argument. A handler that does not
// consume an event asks for its default processing, which runs the
// superclass's implementation of the same selector on the receiver, so that
// native controls keep their platform behaviour.
//
// Events are built on the stack of the callback, handed on by reference and
// gone when it returns; they own and retain nothing. Main thread only.
//
// The toolkit-level events over them map the platform's keys, flags,
// buttons and wheel onto the toolkit's values (gui/Events.h).

#include "gui/Events.h"
#include "platform/appkit/AppKit.h"

namespace Tavrel {
namespace GUI {

// The platform side of an event.
class INativeEvent
{
public:
    // Runs the superclass's implementation of the callback's selector on
    // the receiver; nothing for a null selector or superclass, or when
    // instances of the superclass do not respond to the selector.
    virtual void ProcessDefault(Class superclass) = 0;
    // The view or window that received the callback.
    virtual id GetSender() const = 0;
    virtual SEL GetSelector() const = 0;
    // The NSEvent of the callback; null when it carries none.
    virtual NSEvent* GetPlatformEvent() const = 0;
    // The callback's extra argument (a draw rectangle, a hit-test point);
    // null otherwise.
    virtual void* GetData() = 0;
    virtual ~INativeEvent() = default;
};

namespace OSX {

// The key code of a key-down, key-up or flags-changed event; 15 (other)
// for any other event and for null.
IKeyEvent::EKeyCode GetKeyCode(NSEvent* event);
// Option, Shift and Control from the event's modifier flags; false for any
// other value and for null. The Command key is not reported.
bool IsModifierDown(EModifierKey modifier, NSEvent* event);

} // namespace OSX

namespace Private {

// ---------------------------------------------------------------------------
// Native-callback events

class COSXNativeEvent : public virtual IEvent, public virtual INativeEvent
{
public:
    COSXNativeEvent(id sender, SEL selector) : m_sender(sender), m_selector(selector) {}

    INativeEvent& GetNativeEvent() const override { return const_cast<COSXNativeEvent&>(*this); }

    void ProcessDefault(Class superclass) override;
    id GetSender() const override { return m_sender; }
    SEL GetSelector() const override { return m_selector; }
    NSEvent* GetPlatformEvent() const override { return nullptr; }
    void* GetData() override { return nullptr; }

protected:
    // The receiver paired with the superclass, when default processing runs.
    bool CanProcessDefault(Class superclass) const;
    objc_super Super(Class superclass) const { return objc_super{m_sender, superclass}; }

private:
    id m_sender;
    SEL m_selector;
};

// A BOOL query; default processing stores the superclass's answer.
class COSXNativeBoolReturnEvent : public COSXNativeEvent
{
public:
    COSXNativeBoolReturnEvent(id sender, SEL selector) : COSXNativeEvent(sender, selector) {}

    void ProcessDefault(Class superclass) override;

    BOOL result = NO;
};

// A BOOL setter; default processing passes the value on.
class COSXNativeBoolEvent : public COSXNativeEvent
{
public:
    COSXNativeBoolEvent(id sender, SEL selector, BOOL value_) : COSXNativeEvent(sender, selector), value(value_) {}

    void ProcessDefault(Class superclass) override;

    BOOL value;
};

// A callback with an NSEvent (mouse, key, wheel, flags).
class COSXNativeNSEvent : public COSXNativeEvent
{
public:
    // Keeps the argument only when it is an NSEvent.
    COSXNativeNSEvent(id sender, SEL selector, id argument);

    void ProcessDefault(Class superclass) override;
    NSEvent* GetPlatformEvent() const override { return event; }

    NSEvent* event;
};

class COSXNativeDrawEvent : public COSXNativeEvent
{
public:
    COSXNativeDrawEvent(id sender, SEL selector, NSRect rect_) : COSXNativeEvent(sender, selector), rect(rect_) {}

    void ProcessDefault(Class superclass) override;
    void* GetData() override { return &rect; }

    NSRect rect;
};

// A hit test; default processing stores the view the superclass answers.
class COSXNativeHitTestEvent : public COSXNativeEvent
{
public:
    COSXNativeHitTestEvent(id sender, SEL selector, NSPoint point_) : COSXNativeEvent(sender, selector), point(point_)
    {
    }

    void ProcessDefault(Class superclass) override;
    void* GetData() override { return &point; }

    NSPoint point;
    id hitView = nullptr;
};

class COSXNativeNotificationEvent : public COSXNativeEvent
{
public:
    COSXNativeNotificationEvent(id sender, SEL selector, id notification_)
        : COSXNativeEvent(sender, selector), notification(notification_)
    {
    }

    void ProcessDefault(Class superclass) override;

    id notification;
};

// A window's should-close question; the window code sets shouldClose.
class COSXNativeShouldCloseEvent : public COSXNativeEvent
{
public:
    COSXNativeShouldCloseEvent(id receiver, SEL selector, id sender_)
        : COSXNativeEvent(receiver, selector), sender(sender_)
    {
    }

    void ProcessDefault(Class superclass) override;

    id sender;
    BOOL shouldClose = YES;
};

// An event whose native side is empty: its default processing does nothing.
class CDummyEvent : public virtual IEvent, public virtual INativeEvent
{
public:
    INativeEvent& GetNativeEvent() const override { return const_cast<CDummyEvent&>(*this); }

    void ProcessDefault(Class) override {}
    id GetSender() const override { return nullptr; }
    SEL GetSelector() const override { return nullptr; }
    NSEvent* GetPlatformEvent() const override { return nullptr; }
    void* GetData() override { return nullptr; }
};

// ---------------------------------------------------------------------------
// Toolkit-level events

// Button states are the native widget's own records, not the platform's.
class COSXMouseEvent : public virtual IMouseEvent
{
public:
    COSXMouseEvent(COSXNativeNSEvent& nativeEvent, bool left, bool middle, bool right)
        : m_native(nativeEvent), m_left(left), m_middle(middle), m_right(right)
    {
    }

    INativeEvent& GetNativeEvent() const override { return m_native; }
    // In the receiving view's coordinates, top-left origin; (0, 0) without
    // an NSEvent or when the sender is no view.
    Core::C2DPoint GetPosition() const override;
    bool IsModifierDown(EModifierKey modifier) const override;
    bool IsButtonDown(EMouseButton button) const override;
    bool IsAnyButtonDown() const override;

private:
    COSXNativeNSEvent& m_native;
    bool m_left;
    bool m_middle;
    bool m_right;
};

class COSXMouseWheelEvent : public virtual IMouseWheelEvent
{
public:
    explicit COSXMouseWheelEvent(COSXNativeNSEvent& nativeEvent) : m_native(nativeEvent) {}

    INativeEvent& GetNativeEvent() const override { return m_native; }
    int GetDelta() const override;
    bool IsModifierDown(EModifierKey modifier) const override;

private:
    COSXNativeNSEvent& m_native;
};

class COSXKeyEvent : public virtual IKeyEvent
{
public:
    explicit COSXKeyEvent(COSXNativeNSEvent& nativeEvent) : m_native(nativeEvent) {}

    INativeEvent& GetNativeEvent() const override { return m_native; }
    EKeyCode GetKeyCode() const override;
    // The low 8 bits of the text's one UTF-16 unit (higher bits are lost);
    // -1 unless the text is exactly one unit.
    signed char GetCharacter() const override;
    bool IsModifierDown(EModifierKey modifier) const override;
    int GetRepeatCount() const override { return 1; }

private:
    COSXNativeNSEvent& m_native;
};

// A change of Option (6) or Shift (5), reported as a key; its own default
// processing does nothing.
class COSXModifierKeyEvent : public virtual IKeyEvent
{
public:
    COSXModifierKeyEvent(COSXNativeNSEvent& nativeEvent, EKeyCode keyCode) : m_native(nativeEvent), m_keyCode(keyCode) {}

    INativeEvent& GetNativeEvent() const override { return m_dummy.GetNativeEvent(); }
    EKeyCode GetKeyCode() const override { return m_keyCode; }
    signed char GetCharacter() const override { return -1; }
    bool IsModifierDown(EModifierKey modifier) const override;
    int GetRepeatCount() const override { return 1; }

private:
    COSXNativeNSEvent& m_native;
    EKeyCode m_keyCode;
    CDummyEvent m_dummy;
};

class COSXEnableEvent : public virtual IEnableEvent
{
public:
    explicit COSXEnableEvent(COSXNativeBoolEvent& nativeEvent) : m_native(nativeEvent) {}

    INativeEvent& GetNativeEvent() const override { return m_native; }
    bool IsEnabled() const override { return m_native.value != NO; }

private:
    COSXNativeBoolEvent& m_native;
};

class COSXSizeEvent : public virtual ISizeEvent
{
public:
    explicit COSXSizeEvent(const Core::C2DSize& size) : m_size(size) {}

    INativeEvent& GetNativeEvent() const override { return m_dummy.GetNativeEvent(); }
    Core::C2DSize GetSize() const override { return m_size; }

private:
    Core::C2DSize m_size;
    CDummyEvent m_dummy;
};

// The position a move notification carries: nothing reads it; the native
// widget gives its view's frame position in its parent (top-left origin,
// whole pixels).
class COSXPositionEvent : public virtual IPositionEvent
{
public:
    explicit COSXPositionEvent(const Core::C2DPoint& position) : m_position(position) {}

    INativeEvent& GetNativeEvent() const override { return m_dummy.GetNativeEvent(); }
    Core::C2DPoint GetPosition() const override { return m_position; }

private:
    Core::C2DPoint m_position;
    CDummyEvent m_dummy;
};

class COSXOpenEvent : public virtual IWindowCreateEvent
{
public:
    explicit COSXOpenEvent(const Core::C2DRectangle& rectangle) : m_rectangle(rectangle) {}

    INativeEvent& GetNativeEvent() const override { return m_dummy.GetNativeEvent(); }
    Core::C2DRectangle GetRectangle() const override { return m_rectangle; }

private:
    Core::C2DRectangle m_rectangle;
    CDummyEvent m_dummy;
};

} // namespace Private

} // namespace GUI
} // namespace Tavrel
