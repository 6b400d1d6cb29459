#pragma once

// Events and the targets that receive them.
//
// An event object describes one occurrence (a mouse button, a move, the
// wheel, a key, a size or position change, the creation of a native object,
// a change of the enabled state). Whoever produces it builds it on its own
// stack and hands it by reference to a target; a target never keeps it
// beyond the call. Every event carries its platform side (INativeEvent,
// gui/macos/NativeEvents.h), which knows how to give the occurrence back to
// the platform's own handling.
//
// A widget has one target of each kind: the mouse target, the keyboard
// target and the widget-events target. Application classes derive from the
// forwarding targets below and override only what they handle; what they do
// not override reaches the held target.
//
// GUI thread only.

#include "foundation/core/Geometry.h"

namespace Tavrel {
namespace GUI {

class INativeEvent;

// ---------------------------------------------------------------------------
// Events

class IEvent
{
public:
    virtual INativeEvent& GetNativeEvent() const = 0;
    virtual ~IEvent() = default;
};

class IPositionEvent : public virtual IEvent
{
public:
    virtual Core::C2DPoint GetPosition() const = 0;
};

enum EModifierKey : int
{
    kModifierAlt = 0, // Option
    kModifierShift = 1,
    kModifierControl = 2
    // There is no value for the Command key.
};

enum EMouseButton : int
{
    kButtonLeft = 0,
    kButtonRight = 1,
    kButtonMiddle = 2
};

class IMouseEvent : public virtual IPositionEvent
{
public:
    // In the receiving widget's coordinates: top-left origin, whole pixels.
    Core::C2DPoint GetPosition() const override = 0;
    virtual bool IsModifierDown(EModifierKey modifier) const = 0;
    // False for a value other than the three buttons.
    virtual bool IsButtonDown(EMouseButton button) const = 0;
    virtual bool IsAnyButtonDown() const = 0;
};

class ISizeEvent : public virtual IEvent
{
public:
    virtual Core::C2DSize GetSize() const = 0;
};

class IMouseWheelEvent : public virtual IEvent
{
public:
    // The vertical delta truncated toward zero: less than one line is 0.
    virtual int GetDelta() const = 0;
    virtual bool IsModifierDown(EModifierKey modifier) const = 0;
};

class IKeyEvent : public virtual IEvent
{
public:
    enum EKeyCode : int
    {
        kKeyCharacter = 0, // the character is GetCharacter; also keys without a code of their own
        kKeyReturn = 1,
        kKeySpace = 2,
        kKeyTab = 3,
        kKeyEscape = 4,
        kKeyShift = 5,
        kKeyAlt = 6, // Option; also the menu function key
        kKeyUp = 7,
        kKeyDown = 8,
        kKeyLeft = 9,
        kKeyRight = 10,
        kKeyPageUp = 11,
        kKeyPageDown = 12,
        kKeyDelete = 13, // forward delete
        kKeyBackspace = 14,
        kKeyOther = 15
    };

    virtual EKeyCode GetKeyCode() const = 0;
    // -1 when the key has no single character.
    virtual signed char GetCharacter() const = 0;
    virtual bool IsModifierDown(EModifierKey modifier) const = 0;
    virtual int GetRepeatCount() const = 0;
};

class IWindowCreateEvent : public virtual IEvent
{
public:
    // Position and size of the native object just created.
    virtual Core::C2DRectangle GetRectangle() const = 0;
};

class IEnableEvent : public virtual IEvent
{
public:
    // The new state.
    virtual bool IsEnabled() const = 0;
};

// ---------------------------------------------------------------------------
// Targets

class IMouseTarget
{
public:
    virtual void OnLeftButtonDown(const IMouseEvent& event) = 0;
    virtual void OnLeftButtonUp(const IMouseEvent& event) = 0;
    virtual void OnLeftClick(const IMouseEvent& event) = 0;
    virtual void OnLeftDoubleClick(const IMouseEvent& event) = 0;
    virtual void OnRightButtonDown(const IMouseEvent& event) = 0;
    virtual void OnRightButtonUp(const IMouseEvent& event) = 0;
    virtual void OnRightClick(const IMouseEvent& event) = 0;
    virtual void OnRightDoubleClick(const IMouseEvent& event) = 0;
    virtual void OnMouseEnter(const IMouseEvent& event) = 0;
    virtual void OnMouseMove(const IMouseEvent& event) = 0;
    // Never sent by the native layer; a light-widget host forwards it.
    virtual void OnMouseHover(const IMouseEvent& event) = 0;
    virtual void OnMouseLeave(const IEvent& event) = 0;
    virtual void OnMouseDrag(const IMouseEvent& event) = 0;
    virtual void OnMouseWheel(const IMouseWheelEvent& event) = 0;
    virtual ~IMouseTarget() = default;
};

class IKeyboardTarget
{
public:
    virtual void OnKeyDown(const IKeyEvent& event) = 0;
    virtual void OnKeyUp(const IKeyEvent& event) = 0;
    // Forwarded like the two above; the native layer never sends it.
    virtual void OnKeyNotification(const IKeyEvent& event) = 0;
    // Whether the target takes the key; keys it does not take go to the
    // platform instead of OnKeyDown and OnKeyUp.
    virtual bool AcceptsKey(const IKeyEvent& event) = 0;
    virtual void OnFocusGained(const IEvent& event) = 0;
    virtual void OnFocusLost(const IEvent& event) = 0;
    virtual ~IKeyboardTarget() = default;
};

class IWidgetBaseEventsTarget
{
public:
    virtual void OnSize(const ISizeEvent& event) = 0;
    virtual void OnMove(const IPositionEvent& event) = 0;
    virtual void OnEnable(const IEnableEvent& event) = 0;
    virtual void OnWidgetNotification(const IEvent& event) = 0;
    virtual ~IWidgetBaseEventsTarget() = default;
};

class IWidgetEventsTarget : public virtual IWidgetBaseEventsTarget
{
public:
    // The native object was just created; false has it destroyed again.
    virtual bool OnCreate(const IWindowCreateEvent& event) = 0;
    // The widget or window is closing (before its timers and thread invoker
    // stop).
    virtual void OnClose(const IEvent& event) = 0;
    // A platform notification handed on by the native widget or window.
    virtual void OnNotification(const IEvent& event) = 0;
};

// ---------------------------------------------------------------------------
// Forwarding targets: each operation calls the same operation of the held
// target (not owned). With none held, the mouse and keyboard targets ignore
// the event (AcceptsKey answers false); the widget-events target must be
// built with one.

class CMouseTarget : public virtual IMouseTarget
{
public:
    explicit CMouseTarget(IMouseTarget* target = nullptr) : m_target(target) {}

    void OnLeftButtonDown(const IMouseEvent& event) override;
    void OnLeftButtonUp(const IMouseEvent& event) override;
    void OnLeftClick(const IMouseEvent& event) override;
    void OnLeftDoubleClick(const IMouseEvent& event) override;
    void OnRightButtonDown(const IMouseEvent& event) override;
    void OnRightButtonUp(const IMouseEvent& event) override;
    void OnRightClick(const IMouseEvent& event) override;
    void OnRightDoubleClick(const IMouseEvent& event) override;
    void OnMouseEnter(const IMouseEvent& event) override;
    void OnMouseMove(const IMouseEvent& event) override;
    void OnMouseHover(const IMouseEvent& event) override;
    void OnMouseLeave(const IEvent& event) override;
    void OnMouseDrag(const IMouseEvent& event) override;
    void OnMouseWheel(const IMouseWheelEvent& event) override;

    IMouseTarget* GetTarget() const { return m_target; }

private:
    IMouseTarget* m_target;
};

class CKeyboardTarget : public virtual IKeyboardTarget
{
public:
    explicit CKeyboardTarget(IKeyboardTarget* target = nullptr) : m_target(target) {}

    void OnKeyDown(const IKeyEvent& event) override;
    void OnKeyUp(const IKeyEvent& event) override;
    void OnKeyNotification(const IKeyEvent& event) override;
    bool AcceptsKey(const IKeyEvent& event) override;
    void OnFocusGained(const IEvent& event) override;
    void OnFocusLost(const IEvent& event) override;

    IKeyboardTarget* GetTarget() const { return m_target; }

private:
    IKeyboardTarget* m_target;
};

class CWidgetEventsTarget : public virtual IWidgetEventsTarget
{
public:
    explicit CWidgetEventsTarget(IWidgetEventsTarget& target) : m_target(target) {}

    void OnSize(const ISizeEvent& event) override;
    void OnMove(const IPositionEvent& event) override;
    void OnEnable(const IEnableEvent& event) override;
    void OnWidgetNotification(const IEvent& event) override;
    bool OnCreate(const IWindowCreateEvent& event) override;
    void OnClose(const IEvent& event) override;
    void OnNotification(const IEvent& event) override;

    IWidgetEventsTarget& GetTarget() const { return m_target; }

private:
    IWidgetEventsTarget& m_target;
};

namespace Private {

// A mouse event seen from a child: its position moved by `offset` (set by
// the creator right after construction, usually the negated absolute
// position of the child); everything else is the wrapped event's.
class CTranslatedMouseEvent : public virtual IMouseEvent
{
public:
    explicit CTranslatedMouseEvent(const IMouseEvent& event) : m_event(event) {}

    INativeEvent& GetNativeEvent() const override { return m_event.GetNativeEvent(); }
    Core::C2DPoint GetPosition() const override;
    bool IsModifierDown(EModifierKey modifier) const override { return m_event.IsModifierDown(modifier); }
    bool IsButtonDown(EMouseButton button) const override { return m_event.IsButtonDown(button); }
    bool IsAnyButtonDown() const override { return m_event.IsAnyButtonDown(); }

    Core::C2DVector offset;

private:
    const IMouseEvent& m_event;
};

// An event that carries nothing but its platform side (mouse leave, close,
// notifications).
class CEvent : public virtual IEvent
{
public:
    explicit CEvent(INativeEvent& nativeEvent) : m_nativeEvent(nativeEvent) {}

    INativeEvent& GetNativeEvent() const override { return m_nativeEvent; }

private:
    INativeEvent& m_nativeEvent;
};

} // namespace Private

} // namespace GUI
} // namespace Tavrel
