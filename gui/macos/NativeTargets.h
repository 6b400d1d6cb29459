#pragma once

// The default event targets of a native widget: until other targets are
// installed, the widget's mouse, keyboard and widget events go back to the
// platform through the owner's default processing (IWindowProc), so that a
// native control behaves as the platform makes it behave. A few are
// answered or dropped instead: the right click, mouse enter, move and leave
// never reach the platform; no key is accepted (so keys go to the platform
// directly); a created native object is always kept.
//
// The targets are members of their widget, built with the widget as owner;
// they own nothing and never look at an event's contents.

#include "gui/Widget.h"
#include "gui/macos/NativeEvents.h"

namespace Tavrel {
namespace GUI {

class CNativeMouseTarget : public virtual IMouseTarget
{
public:
    explicit CNativeMouseTarget(IWindowProc& owner) : m_owner(owner) {}

    void OnLeftButtonDown(const IMouseEvent& event) override { Default(event); }
    void OnLeftButtonUp(const IMouseEvent& event) override { Default(event); }
    void OnLeftClick(const IMouseEvent& event) override { Default(event); }
    void OnLeftDoubleClick(const IMouseEvent& event) override { Default(event); }
    void OnRightButtonDown(const IMouseEvent& event) override { Default(event); }
    void OnRightButtonUp(const IMouseEvent& event) override { Default(event); }
    void OnRightClick(const IMouseEvent&) override {}
    void OnRightDoubleClick(const IMouseEvent& event) override { Default(event); }
    void OnMouseEnter(const IMouseEvent&) override {}
    void OnMouseMove(const IMouseEvent&) override {}
    void OnMouseHover(const IMouseEvent& event) override { Default(event); }
    void OnMouseLeave(const IEvent&) override {}
    void OnMouseDrag(const IMouseEvent& event) override { Default(event); }
    void OnMouseWheel(const IMouseWheelEvent& event) override { Default(event); }

private:
    void Default(const IEvent& event) { m_owner.CallNativeDefault(event.GetNativeEvent()); }

    IWindowProc& m_owner;
};

class CNativeKeyboardTarget : public virtual IKeyboardTarget
{
public:
    explicit CNativeKeyboardTarget(IWindowProc& owner) : m_owner(owner) {}

    void OnKeyDown(const IKeyEvent& event) override { Default(event); }
    void OnKeyUp(const IKeyEvent& event) override { Default(event); }
    void OnKeyNotification(const IKeyEvent& event) override { Default(event); }
    bool AcceptsKey(const IKeyEvent&) override { return false; }
    void OnFocusGained(const IEvent& event) override { Default(event); }
    void OnFocusLost(const IEvent& event) override { Default(event); }

private:
    void Default(const IEvent& event) { m_owner.CallNativeDefault(event.GetNativeEvent()); }

    IWindowProc& m_owner;
};

class CNativeWidgetEventsHandler : public virtual IWidgetEventsTarget
{
public:
    explicit CNativeWidgetEventsHandler(IWindowProc& owner) : m_owner(owner) {}

    void OnSize(const ISizeEvent&) override {}
    void OnMove(const IPositionEvent&) override {}
    void OnEnable(const IEnableEvent&) override {}
    void OnWidgetNotification(const IEvent&) override {}
    bool OnCreate(const IWindowCreateEvent&) override { return true; }
    void OnClose(const IEvent&) override {}
    void OnNotification(const IEvent& event) override { Default(event); }
    virtual void OnExtraNotification(const IEvent& event) { Default(event); }

private:
    void Default(const IEvent& event) { m_owner.CallNativeDefault(event.GetNativeEvent()); }

    IWindowProc& m_owner;
};

} // namespace GUI
} // namespace Tavrel
