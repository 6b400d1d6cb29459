/*
 * Hosts a tree of light widgets in one native widget and passes native input, size, enabled state
 * and focus on to them. Mouse events are hit-tested from the root down and sent to the widget
 * found, or to the captured one, with positions moved into its coordinates; key and wheel events
 * go to the focused widget. The input manager's pointers and the mouse-over pointer are shared by
 * the handlers and owned by none of them. A handler may delete a widget, so code that goes on
 * after a call compares its pointer with these again.
 */
#include "gui/LightWidgetAdapter.h"

#include <memory>

#include "gui/macos/NativeEvents.h"

namespace Tavrel {
namespace GUI {

namespace {

// Left and right button handlers share this signature, so ButtonDown and ButtonUp can pick one by
// pointer and use the same path. OnMouseLeave takes a plain IEvent and does not fit, hence
// RouteLeave.
typedef void (IMouseTarget::*MouseOperation)(const IMouseEvent&);

// The operation on w's mouse target, with the position in w's coordinates.
void Route(ILightWidget* w, const IMouseEvent& event, MouseOperation operation)
{
    Private::CTranslatedMouseEvent translated(event);
    const Core::C2DPoint absolute = w->GetAbsolutePosition();
    // The offset is the negated absolute position: for a widget at (30, 40), an event at (35, 50)
    // arrives as (5, 10).
    translated.offset = Core::C2DVector(-absolute.x, -absolute.y);
    (w->GetMouseTarget()->*operation)(translated);
}

// Same arithmetic as Route, for callers that need only the point, to pass to the widget's HitTest.
Core::C2DPoint Translated(ILightWidget* w, const IMouseEvent& event)
{
    const Core::C2DPoint absolute = w->GetAbsolutePosition();
    const Core::C2DPoint position = event.GetPosition();
    return Core::C2DPoint(position.x - absolute.x, position.y - absolute.y);
}

void RouteLeave(ILightWidget* w, const IMouseEvent& event)
{
    Private::CTranslatedMouseEvent translated(event);
    const Core::C2DPoint absolute = w->GetAbsolutePosition();
    translated.offset = Core::C2DVector(-absolute.x, -absolute.y);
    w->GetMouseTarget()->OnMouseLeave(translated);
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and teardown

CLightWidgetAdapter::CLightWidgetAdapter(ILightWidget* root, bool owned)
    : CWidgetEventsTarget(*CWidget::GetEventsTarget()),
      m_root(root, owned),
      m_inputManager(*this),
      m_mouseTarget(root, m_inputManager),
      m_keyboardTarget(m_inputManager),
      m_rootSizeCommand(this, &CLightWidgetAdapter::OnRootSizeChanged),
      m_rootEnabledCommand(this, &CLightWidgetAdapter::OnRootEnabledChanged)
{
    SetDrawMode(2);
    if (root == nullptr)
        return;
    // From here on the tree holds pointers to this adapter and its input manager, so the
    // destructor has to take the root out of the tree before either goes away.
    root->AttachToHost(this, &m_inputManager);
    root->GetEnabledChangedEvent().Connect(m_rootEnabledCommand);
    if (Graphics::I2DGraphics* look = root->GetGraphics())
        look->GetSizeChangedEventProvider().Connect(m_rootSizeCommand);
    // Connecting only reports later changes, so the root's present size and enabled state are
    // copied once by hand.
    SetSize(root->GetSize());
    SetEnabled(root->IsEnabled());
}

CLightWidgetAdapter::~CLightWidgetAdapter()
{
    NotifyDestroyed();
    ILightWidget* root = m_root.Get();
    if (root != nullptr)
    {
        // The commands are members of this adapter; a root that lives on must not keep a
        // connection to them.
        root->GetEnabledChangedEvent().DisconnectAll(&m_rootEnabledCommand);
        if (Graphics::I2DGraphics* look = root->GetGraphics())
            look->GetSizeChangedEventProvider().DisconnectAll(&m_rootSizeCommand);
        // Leaving the host makes the root's subtree be forgotten through ReleaseWidget, which
        // still needs the input manager and mouse target intact. The pointers are cleared only
        // after this.
        root->SetParent(nullptr, true);
    }
    m_inputManager.focus = nullptr;
    m_inputManager.resumeFocus = nullptr;
    m_inputManager.capture = nullptr;
    m_mouseTarget.mouseOver = nullptr;
    m_mouseTarget.root = nullptr;
    // Last, because the steps above still use the root.
    m_root.Set(nullptr, false);
}

// ---------------------------------------------------------------------------
// The native widget's operations

bool CLightWidgetAdapter::CreateInWidget(IWidget& parent) { return CreateNativeView(parent); }

// Answers the recursive graphics, so the native widget draws the whole subtree; OnSize and the
// size connection use GetGraphics, the root's own look.
Graphics::I2DGraphics* CLightWidgetAdapter::GetGraphics()
{
    ILightWidget* root = m_root.Get();
    return root != nullptr ? root->GetRecursiveGraphics() : nullptr;
}

// A point over the view that no light widget takes counts as a miss for the native widget too.
bool CLightWidgetAdapter::HitTestPoint(const Core::C2DPoint& point)
{
    return IsMouseSensitive() && m_root.Get() != nullptr && FindWidgetAt(m_root.Get(), point) != nullptr;
}

void CLightWidgetAdapter::SetMouseSensitive(bool sensitive)
{
    if (ILightWidget* root = m_root.Get())
        root->SetMouseSensitive(sensitive);
    CWidget::SetMouseSensitive(sensitive);
}

void CLightWidgetAdapter::SetCursor(const ICursor* cursor)
{
    if (ILightWidget* root = m_root.Get())
        root->SetCursor(cursor);
}

// The cursor belongs to the widget under the pointer, not to the root, so the answer changes with
// mouse-over and is null when nothing is under the pointer.
const ICursor* CLightWidgetAdapter::GetCursor() const
{
    return m_mouseTarget.mouseOver != nullptr ? m_mouseTarget.mouseOver->GetCursor() : nullptr;
}

// Native size goes down to the look; OnRootSizeChanged carries the look's own changes the other
// way.
void CLightWidgetAdapter::OnSize(const ISizeEvent& event)
{
    if (ILightWidget* root = m_root.Get())
    {
        if (Graphics::I2DGraphics* look = root->GetGraphics())
            look->SetSize(event.GetSize());
    }
    CWidgetEventsTarget::OnSize(event);
}

void CLightWidgetAdapter::OnEnable(const IEnableEvent& event)
{
    if (ILightWidget* root = m_root.Get())
        root->SetEnabled(event.IsEnabled());
    CWidgetEventsTarget::OnEnable(event);
}

void CLightWidgetAdapter::OnClose(const IEvent& event)
{
    TakeFocus();
    m_mouseTarget.mouseOver = nullptr;
    CWidgetEventsTarget::OnClose(event);
}

void CLightWidgetAdapter::OnRootSizeChanged()
{
    if (ILightWidget* root = m_root.Get())
        SetSize(root->GetSize());
}

void CLightWidgetAdapter::OnRootEnabledChanged()
{
    if (ILightWidget* root = m_root.Get())
        SetEnabled(root->IsEnabled());
}

// When the window stops being key, the focused widget loses focus but is remembered in
// resumeFocus; when the window is key again, that widget gets focus back. Native focus is left
// alone in both directions.
void CLightWidgetAdapter::OnWindowKeyStatusChanged(bool key)
{
    CLifeGuard guard(*this);
    // The previous value is kept, not assumed false, because this can run inside another native
    // focus change.
    const bool outer = m_inputManager.inNativeFocusChange;
    m_inputManager.inNativeFocusChange = true;
    if (!key)
    {
        ILightWidget* focused = m_inputManager.focus;
        if (focused != nullptr)
        {
            // Set first: a widget that goes in its focus-lost handler is
            // forgotten again by ReleaseWidget.
            m_inputManager.resumeFocus = focused;
            // Passing null leaves resumeFocus as it is; only focusing a real widget clears it.
            m_inputManager.SetFocus(nullptr);
        }
    }
    else if (ILightWidget* resumed = m_inputManager.resumeFocus)
        m_inputManager.SetFocus(resumed);
    // A focus handler may delete the adapter, and the input manager with it.
    if (!guard.IsDeleted())
        m_inputManager.inNativeFocusChange = outer;
}

// Drops focus for good: resumeFocus is cleared too, so a later key status change restores nothing.
// Answers the widget that had focus, or null.
ILightWidget* CLightWidgetAdapter::TakeFocus()
{
    ILightWidget* old = m_inputManager.focus;
    // Cleared before the handler runs, so the native loss that follows finds no focused widget and
    // does not report the loss twice.
    m_inputManager.focus = nullptr;
    m_inputManager.resumeFocus = nullptr;
    if (old != nullptr)
    {
        Private::CDummyEvent lost;
        old->GetKeyboardTarget()->OnFocusLost(lost);
    }
    if (CWidget::HasFocus())
        CWidget::SetFocus(false);
    return old;
}

// Besides dropping focus, this empties the root's child list; the root itself stays attached.
void CLightWidgetAdapter::ReleaseFocus()
{
    TakeFocus();
    m_mouseTarget.mouseOver = nullptr;
    if (ILightWidget* root = m_root.Get())
        root->RemoveAllChildren();
}

// Finds the widget that takes p, given in w's coordinates, or null. Children come before their
// parent, so a disabled parent can still have a child that answers.
ILightWidget* CLightWidgetAdapter::FindWidgetAt(ILightWidget* w, const Core::C2DPoint& p)
{
    if (w == nullptr || !w->IsShown())
        return nullptr;
    // The caller owns the iterator. The walk runs backwards because children are drawn in list
    // order, which puts the last one on top.
    std::unique_ptr<Containers::I2WaysIterator<ILightWidget*>> walk(w->GetChildren());
    bool held = false;
    for (walk->GoLast(); !walk->IsAtEnd(); walk->GoPrevious())
    {
        ILightWidget* child = walk->GetCurrent();
        if (!child->IsShown())
            continue;
        const Core::C2DPoint at = child->GetPosition();
        const Core::C2DSize size = child->GetSize();
        // The topmost child that takes the point wins; one that answers
        // nothing (disabled, insensitive, or missed by its own hit test)
        // lets the children below it try.
        if (p.x > at.x && p.x < at.x + size.width && p.y > at.y && p.y < at.y + size.height)
        {
            // The comparisons are strict, so points on the border are outside. For a child at (10,
            // 10) sized 20 by 20, x = 10 misses, while (11, 15) is inside and becomes (1, 5) in
            // the child.
            held = true;
            if (ILightWidget* found = FindWidgetAt(child, Core::C2DPoint(p.x - at.x, p.y - at.y)))
                return found;
        }
    }
    // A child under the point hides it from its parent, even when no child
    // took it.
    if (held || !w->IsEnabled())
        return nullptr;
    return w->IsMouseSensitive() && w->HitTest(p) ? w : nullptr;
}

// ---------------------------------------------------------------------------
// CInputManager

ILightWidget* CLightWidgetAdapter::CInputManager::SetFocus(ILightWidget* widget)
{
    // The new focus is stored before the old widget hears of its loss, so its handler already sees
    // the new state.
    ILightWidget* old = focus;
    focus = widget;
    if (widget != nullptr)
        resumeFocus = nullptr;
    if (widget != old && old != nullptr)
    {
        Private::CDummyEvent lost;
        old->GetKeyboardTarget()->OnFocusLost(lost);
    }
    const bool wanted = widget != nullptr;
    // When native focus has to change, the gained event comes back through
    // CKeyboardTarget::OnFocusGained, so it is not sent here. During a native change the flag
    // stops this call from starting another one.
    if (!inNativeFocusChange && host.CWidget::HasFocus() != wanted)
        host.CWidget::SetFocus(wanted);
    else if (widget != nullptr && focus == widget)
    {
        // No native change will report the gain, so it is sent directly, but only if the lost
        // handler has not moved the focus or removed the widget.
        Private::CDummyEvent gained;
        widget->GetKeyboardTarget()->OnFocusGained(gained);
    }
    return old;
}

ILightWidget* CLightWidgetAdapter::CInputManager::SetCapture(ILightWidget* widget)
{
    ILightWidget* old = capture;
    capture = widget;
    return old;
}

// Compares pointers only and never calls the widget, so it can run during the widget's teardown.
// The checks are independent because one widget can hold several roles at once.
void CLightWidgetAdapter::CInputManager::ReleaseWidget(const ILightWidget* widget)
{
    if (widget == nullptr)
        return;
    if (focus == widget)
        focus = nullptr;
    if (resumeFocus == widget)
        resumeFocus = nullptr;
    if (capture == widget)
        capture = nullptr;
    if (host.m_mouseTarget.mouseOver == widget)
        host.m_mouseTarget.mouseOver = nullptr;
}

// ---------------------------------------------------------------------------
// CMouseTarget

ILightWidget* CLightWidgetAdapter::CMouseTarget::Find(const IMouseEvent& event) const
{
    return FindWidgetAt(root, event.GetPosition());
}

// While a widget has the capture it gets the event wherever the pointer is; otherwise the hit test
// decides.
ILightWidget* CLightWidgetAdapter::CMouseTarget::CaptureOrFind(const IMouseEvent& event) const
{
    return inputManager.capture != nullptr ? inputManager.capture : Find(event);
}

void CLightWidgetAdapter::CMouseTarget::ButtonDown(const IMouseEvent& event, bool left)
{
    // Each press looks for its target afresh and ignores an earlier capture. A press on nothing
    // sets the capture to null.
    ILightWidget* w = Find(event);
    inputManager.SetCapture(w);
    if (w != nullptr)
        Route(w, event, left ? &IMouseTarget::OnLeftButtonDown : &IMouseTarget::OnRightButtonDown);
}

void CLightWidgetAdapter::CMouseTarget::ButtonUp(const IMouseEvent& event, bool left)
{
    ILightWidget* w = CaptureOrFind(event);
    if (w != nullptr)
    {
        // Read before the up handler runs: a click needs a widget that had the capture before the
        // handler and still has it afterwards.
        const bool captured = w == inputManager.capture;
        Route(w, event, left ? &IMouseTarget::OnLeftButtonUp : &IMouseTarget::OnRightButtonUp);
        // A widget deleted by its handler is no longer the capture.
        if (captured && w == inputManager.capture)
            Route(w, event, left ? &IMouseTarget::OnLeftClick : &IMouseTarget::OnRightClick);
    }
    // With both buttons held, releasing one keeps the capture for the other.
    if (!event.IsAnyButtonDown())
        inputManager.SetCapture(nullptr);
}

void CLightWidgetAdapter::CMouseTarget::OnLeftButtonDown(const IMouseEvent& event) { ButtonDown(event, true); }

void CLightWidgetAdapter::CMouseTarget::OnRightButtonDown(const IMouseEvent& event) { ButtonDown(event, false); }

void CLightWidgetAdapter::CMouseTarget::OnLeftButtonUp(const IMouseEvent& event) { ButtonUp(event, true); }

void CLightWidgetAdapter::CMouseTarget::OnRightButtonUp(const IMouseEvent& event) { ButtonUp(event, false); }

void CLightWidgetAdapter::CMouseTarget::OnLeftDoubleClick(const IMouseEvent& event)
{
    if (ILightWidget* w = Find(event))
        Route(w, event, &IMouseTarget::OnLeftDoubleClick);
}

void CLightWidgetAdapter::CMouseTarget::OnMouseHover(const IMouseEvent& event)
{
    if (ILightWidget* w = Find(event))
        Route(w, event, &IMouseTarget::OnMouseHover);
}

void CLightWidgetAdapter::CMouseTarget::OnRightDoubleClick(const IMouseEvent& event)
{
    if (ILightWidget* w = CaptureOrFind(event))
        Route(w, event, &IMouseTarget::OnRightDoubleClick);
}

void CLightWidgetAdapter::CMouseTarget::OnMouseEnter(const IMouseEvent& event)
{
    mouseOver = nullptr;
    if (ILightWidget* w = Find(event))
    {
        Route(w, event, &IMouseTarget::OnMouseEnter);
        mouseOver = w;
    }
}

void CLightWidgetAdapter::CMouseTarget::OnMouseMove(const IMouseEvent& event)
{
    // Without capture, moving from one widget to another sends leave to the first and enter to the
    // second; a further move inside the same widget sends a plain move. A captured widget also
    // gets leave and enter as the pointer crosses its edge, and keeps getting moves outside it.
    ILightWidget* w = CaptureOrFind(event);
    const bool isCapture = w != nullptr && w == inputManager.capture;
    if (isCapture && w->IsMouseOver() && !w->HitTest(Translated(w, event)))
    {
        RouteLeave(w, event);
        mouseOver = nullptr;
        // The handler may have deleted it.
        if (w != inputManager.capture)
            return;
    }
    if (mouseOver != nullptr && mouseOver != w)
    {
        // The widget left behind gets an event without a translated position.
        Private::CEvent plain(event.GetNativeEvent());
        ILightWidget* left = mouseOver;
        mouseOver = nullptr;
        left->GetMouseTarget()->OnMouseLeave(plain);
    }
    else if (mouseOver != nullptr)
    {
        Route(w, event, &IMouseTarget::OnMouseMove);
        return;
    }
    if (w == nullptr)
    {
        mouseOver = nullptr;
        return;
    }
    // Outside its own shape the captured widget gets the move but does not become mouse-over.
    if (isCapture && !w->HitTest(Translated(w, event)))
    {
        Route(w, event, &IMouseTarget::OnMouseMove);
        return;
    }
    // Set before the handler runs, so that ReleaseWidget can clear it if the widget is deleted
    // there.
    mouseOver = w;
    Route(w, event, &IMouseTarget::OnMouseEnter);
}

void CLightWidgetAdapter::CMouseTarget::OnMouseLeave(const IEvent& event)
{
    if (mouseOver != nullptr)
    {
        ILightWidget* left = mouseOver;
        mouseOver = nullptr;
        left->GetMouseTarget()->OnMouseLeave(event);
    }
}

// Drags go only to the captured widget. Enter comes before the drag and leave after it, and the
// capture is compared again after each call that may delete the widget.
void CLightWidgetAdapter::CMouseTarget::OnMouseDrag(const IMouseEvent& event)
{
    ILightWidget* w = inputManager.capture;
    if (w == nullptr)
        return;
    if (mouseOver == nullptr && w->HitTest(Translated(w, event)))
    {
        mouseOver = w;
        Route(w, event, &IMouseTarget::OnMouseEnter);
        if (w != inputManager.capture)
            return;
    }
    Route(w, event, &IMouseTarget::OnMouseDrag);
    if (w != inputManager.capture)
        return;
    if (mouseOver != nullptr && w->IsMouseOver() && !w->HitTest(Translated(w, event)))
    {
        mouseOver = nullptr;
        RouteLeave(w, event);
    }
}

// The wheel follows the focus, not the pointer, and the event is passed on without translation.
void CLightWidgetAdapter::CMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    if (ILightWidget* focused = inputManager.focus)
        focused->GetMouseTarget()->OnMouseWheel(event);
}

// ---------------------------------------------------------------------------
// CKeyboardTarget

void CLightWidgetAdapter::CKeyboardTarget::OnKeyDown(const IKeyEvent& event)
{
    if (ILightWidget* focused = inputManager.focus)
        focused->GetKeyboardTarget()->OnKeyDown(event);
}

void CLightWidgetAdapter::CKeyboardTarget::OnKeyUp(const IKeyEvent& event)
{
    if (ILightWidget* focused = inputManager.focus)
        focused->GetKeyboardTarget()->OnKeyUp(event);
}

void CLightWidgetAdapter::CKeyboardTarget::OnKeyNotification(const IKeyEvent& event)
{
    if (ILightWidget* focused = inputManager.focus)
        focused->GetKeyboardTarget()->OnKeyNotification(event);
}

// With no focused widget the key is refused.
bool CLightWidgetAdapter::CKeyboardTarget::AcceptsKey(const IKeyEvent& event)
{
    ILightWidget* focused = inputManager.focus;
    return focused != nullptr && focused->GetKeyboardTarget()->AcceptsKey(event);
}

void CLightWidgetAdapter::CKeyboardTarget::OnFocusGained(const IEvent& event)
{
    if (ILightWidget* focused = inputManager.focus)
        focused->GetKeyboardTarget()->OnFocusGained(event);
}

// Native focus is already going, so the flag keeps SetFocus from asking the host to drop it again.
// A loss by this route is not resumed later, and the capture ends with it.
void CLightWidgetAdapter::CKeyboardTarget::OnFocusLost(const IEvent&)
{
    const bool outer = inputManager.inNativeFocusChange;
    inputManager.inNativeFocusChange = true;
    inputManager.resumeFocus = nullptr;
    inputManager.SetFocus(nullptr);
    inputManager.SetCapture(nullptr);
    inputManager.inNativeFocusChange = outer;
}

} // namespace GUI
} // namespace Tavrel
