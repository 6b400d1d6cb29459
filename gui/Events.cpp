/*
 * Passes events along a chain of targets: an operation that a derived class does not override ends
 * up at the held target. The mouse and keyboard targets hold a pointer and drop the event when it
 * is null, while the widget-events target holds a reference and needs no test. The translated
 * mouse event shifts positions into a child's coordinates on the way.
 */
#include "gui/Events.h"

namespace Tavrel {
namespace GUI {

// A forwarding operation: the held target's, when there is one.
#define TAVREL_FORWARD(Class, Operation, Event)                                                                        \
    void Class::Operation(const Event& event)                                                                          \
    {                                                                                                                  \
        if (m_target != nullptr)                                                                                       \
            m_target->Operation(event);                                                                                \
    }

// Each line expands to one void member definition, and its last argument must match the parameter
// type declared in the header; OnMouseLeave and the focus operations take a plain IEvent.
TAVREL_FORWARD(CMouseTarget, OnLeftButtonDown, IMouseEvent)
TAVREL_FORWARD(CMouseTarget, OnLeftButtonUp, IMouseEvent)
TAVREL_FORWARD(CMouseTarget, OnLeftClick, IMouseEvent)
TAVREL_FORWARD(CMouseTarget, OnLeftDoubleClick, IMouseEvent)
TAVREL_FORWARD(CMouseTarget, OnRightButtonDown, IMouseEvent)
TAVREL_FORWARD(CMouseTarget, OnRightButtonUp, IMouseEvent)
TAVREL_FORWARD(CMouseTarget, OnRightClick, IMouseEvent)
TAVREL_FORWARD(CMouseTarget, OnRightDoubleClick, IMouseEvent)
TAVREL_FORWARD(CMouseTarget, OnMouseEnter, IMouseEvent)
TAVREL_FORWARD(CMouseTarget, OnMouseMove, IMouseEvent)
TAVREL_FORWARD(CMouseTarget, OnMouseHover, IMouseEvent)
TAVREL_FORWARD(CMouseTarget, OnMouseLeave, IEvent)
TAVREL_FORWARD(CMouseTarget, OnMouseDrag, IMouseEvent)
TAVREL_FORWARD(CMouseTarget, OnMouseWheel, IMouseWheelEvent)

TAVREL_FORWARD(CKeyboardTarget, OnKeyDown, IKeyEvent)
TAVREL_FORWARD(CKeyboardTarget, OnKeyUp, IKeyEvent)
TAVREL_FORWARD(CKeyboardTarget, OnKeyNotification, IKeyEvent)
TAVREL_FORWARD(CKeyboardTarget, OnFocusGained, IEvent)
TAVREL_FORWARD(CKeyboardTarget, OnFocusLost, IEvent)

#undef TAVREL_FORWARD

bool CKeyboardTarget::AcceptsKey(const IKeyEvent& event)
{
    // Written out because it returns a value. Without a target the key is refused, which leaves it
    // to the platform.
    return m_target != nullptr && m_target->AcceptsKey(event);
}

void CWidgetEventsTarget::OnSize(const ISizeEvent& event) { m_target.OnSize(event); }
void CWidgetEventsTarget::OnMove(const IPositionEvent& event) { m_target.OnMove(event); }
void CWidgetEventsTarget::OnEnable(const IEnableEvent& event) { m_target.OnEnable(event); }
void CWidgetEventsTarget::OnWidgetNotification(const IEvent& event) { m_target.OnWidgetNotification(event); }
// The held target's answer is handed back unchanged, since false has the new native object
// destroyed.
bool CWidgetEventsTarget::OnCreate(const IWindowCreateEvent& event) { return m_target.OnCreate(event); }
void CWidgetEventsTarget::OnClose(const IEvent& event) { m_target.OnClose(event); }
void CWidgetEventsTarget::OnNotification(const IEvent& event) { m_target.OnNotification(event); }

namespace Private {

Core::C2DPoint CTranslatedMouseEvent::GetPosition() const
{
    // Worked out on every call, so an offset set after construction counts, and nested wrappers
    // add up their offsets. For a child at (40, 10) the offset is (-40, -10), and an event at (50,
    // 30) reads as (10, 20).
    const Core::C2DPoint position = m_event.GetPosition();
    return Core::C2DPoint(position.x + offset.dx, position.y + offset.dy);
}

} // namespace Private

} // namespace GUI
} // namespace Tavrel
