/*
 * Connects widgets to AppKit views through view classes made at run time, whose methods are plain
 * functions that look up the bound widget and call its handlers. CWidgetBase carries the shared
 * machinery: focus, visible and enabled state, tracking, frame changes, queued redraws and
 * teardown. CWidget adds drawing, hit testing and the translation of native events into calls on
 * mouse, keyboard and widget targets. CreateNativeView makes a view, binds it, adds it to its
 * parent, attaches the thread and installs tracking; teardown undoes this in a fixed order.
 * Handlers and listeners may delete the widget, so code that goes on using it after such a call
 * checks a CLifeGuard first.
 */
#include "gui/macos/NativeWidget.h"

#include <algorithm>
#include <cmath>

#include "foundation/core/GraphicsObject.h"
#include "graphics/CairoBridge.h"
#include "graphics/DrawingHelpers.h"
#include "gui/StoredProperties.h"
#include "gui/macos/NativeLifeCycle.h"
#include "gui/macos/RuntimeClasses.h"
#include "gui/macos/ViewHelpers.h"

using namespace Tavrel::Platform;

namespace Tavrel {
namespace GUI {

namespace {

// The options of a widget's tracking area: entered and exited, moved,
// active in the active application, in the visible rectangle, enabled
// during drags.
const NSUInteger kTrackingOptions = 0x643;

// The binding holds an IWidget, so the cast can fail; it gives null for an unbound view as well as
// for a widget of another kind, and callers treat both alike.
CWidgetBase* BoundBase(id view) { return dynamic_cast<CWidgetBase*>(OSX::GetBoundWidget(view)); }

CWidget* BoundWidget(id view) { return dynamic_cast<CWidget*>(OSX::GetBoundWidget(view)); }

Class SuperclassAbove(id self, SEL selector, IMP implementation)
{
    return OSX::GetSuperclassAbove(self, selector, implementation);
}

// Asked before sending a message that only the view classes built here are known to answer; an
// Objective-C object that lacks the method would raise an exception.
bool RespondsTo(id object, const char* selector)
{
    return Send<bool>(object, "respondsToSelector:", sel_registerName(selector));
}

// ---------------------------------------------------------------------------
// Methods of every widget view class

void NativeEventMethod(id self, SEL selector, id argument) { CWidgetBase::DispatchNativeEvent(self, selector, argument); }

id HitTestMethod(id self, SEL selector, NSPoint point)
{
    CWidgetBase* widget = BoundBase(self);
    // A view without a widget answers nil, so the mouse passes through it to whatever lies behind.
    if (widget == nullptr)
        return nullptr;
    Private::COSXNativeHitTestEvent event(self, selector, point);
    widget->OnHitTest(event);
    return event.hitView;
}

BOOL BecomeFirstResponderMethod(id self, SEL selector)
{
    CWidgetBase* widget = BoundBase(self);
    if (widget == nullptr)
        return YES;
    Private::COSXNativeBoolReturnEvent event(self, selector);
    CWidgetBase::CLifeGuard guard(*widget);
    widget->OnBecomeFirstResponder(event);
    // The focus flag and event follow the handler's answer: a refused focus changes nothing, and a
    // widget that already has focus sends no second event. The guard comes first in the test
    // because the handler may have deleted the widget; the answer itself lives in the local event
    // and can still be returned.
    if (!guard.IsDeleted() && event.result != NO && !widget->HasFocus())
    {
        widget->SetHasFocus(true);
        widget->GetFocusEvent().Notify();
    }
    return event.result;
}

BOOL ResignFirstResponderMethod(id self, SEL selector)
{
    CWidgetBase* widget = BoundBase(self);
    if (widget == nullptr)
        return YES;
    Private::COSXNativeBoolReturnEvent event(self, selector);
    CWidgetBase::CLifeGuard guard(*widget);
    widget->OnResignFirstResponder(event);
    if (!guard.IsDeleted() && event.result != NO && widget->HasFocus())
    {
        widget->SetHasFocus(false);
        widget->GetFocusEvent().Notify();
    }
    return event.result;
}

BOOL CanBecomeKeyViewMethod(id self, SEL)
{
    CWidgetBase* widget = BoundBase(self);
    // Reads the stored flag and not CanBecomeKeyView(), which sends canBecomeKeyView to the view
    // and would come straight back here without end.
    return widget == nullptr || widget->GetCanBecomeKeyViewFlag() ? YES : NO;
}

// Serves both viewDidHide and viewDidUnhide. AppKit also sends these when an ancestor is hidden or
// shown, while isHidden tells only the view's own flag, so the comparison with the stored state
// keeps a parent's change from being reported as the widget's.
void HideChangedMethod(id self, SEL)
{
    CWidgetBase* widget = BoundBase(self);
    if (widget == nullptr)
        return;
    const bool visible = !Send<bool>(self, "isHidden");
    if (visible == widget->IsVisible())
        return;
    widget->SetVisibleState(visible);
    widget->GetVisibleEvent().Notify();
}

// The superclass takes the new state first, then the handler hears of it, and only then are the
// stored state and the event updated. A handler that asks IsEnabled() can therefore still see the
// old value. Setting the same value again reaches the superclass and the handler but sends no
// event.
void SetEnabledMethod(id self, SEL selector, BOOL enabled)
{
    CWidgetBase* widget = BoundBase(self);
    if (widget == nullptr)
        return;
    Private::COSXNativeBoolEvent event(self, selector, enabled);
    CWidgetBase::CLifeGuard guard(*widget);
    widget->CallNativeDefault(event);
    if (guard.IsDeleted())
        return;
    widget->OnSetEnabled(event);
    if (guard.IsDeleted())
        return;
    const bool value = enabled != NO;
    if (widget->IsEnabled() != value)
    {
        widget->SetEnabledState(value);
        widget->GetEnabledEvent().Notify();
    }
}

void FrameChangedMethod(id self, SEL, id)
{
    if (CWidgetBase* widget = BoundBase(self))
        widget->ProcessFrameChange();
}

void DidMoveToWindowMethod(id self, SEL selector)
{
    CWidgetBase* widget = BoundBase(self);
    if (widget == nullptr)
        return;
    Private::COSXNativeEvent event(self, selector);
    CWidgetBase::CLifeGuard guard(*widget);
    widget->CallNativeDefault(event);
    if (!guard.IsDeleted())
        widget->GetWindowChangedEvent().Notify();
}

void BecomeKeyWindowMethod(id self, SEL)
{
    if (CWidgetBase* widget = BoundBase(self))
        widget->OnWindowKeyStatusChanged(true);
}

void ResignKeyWindowMethod(id self, SEL)
{
    if (CWidgetBase* widget = BoundBase(self))
        widget->OnWindowKeyStatusChanged(false);
}

void SetShouldNotMoveMethod(id self, SEL, BOOL stay)
{
    if (CWidgetBase* widget = BoundBase(self))
        widget->SetShouldNotMoveWhileResize(stay != NO);
}

// The answer a parent asks for in ProcessFrameChange. YES leaves the view where it is, which is
// also what a view without a widget gets.
BOOL ShouldNotMoveMethod(id self, SEL)
{
    CWidgetBase* widget = BoundBase(self);
    return widget == nullptr || widget->GetShouldNotMoveWhileResize() ? YES : NO;
}

// All of these go through NativeEventMethod to DispatchNativeEvent. Moves, entries, exits and
// cursor updates are absent because the tracking area sends them to the tracker object, which
// takes them to DispatchTracking.
const char* const kNativeEventSelectors[] = {
    "mouseDown:",      "mouseDragged:", "mouseUp:",      "rightMouseDown:", "rightMouseDragged:",
    "rightMouseUp:",   "otherMouseDown:", "otherMouseDragged:", "otherMouseUp:", "keyDown:",
    "keyUp:",          "flagsChanged:", "scrollWheel:",
};

// ---------------------------------------------------------------------------
// Methods added by CWidget

void DrawRectMethod(id self, SEL selector, NSRect rect)
{
    if (CWidget* widget = BoundWidget(self))
    {
        Private::COSXNativeDrawEvent event(self, selector, rect);
        widget->OnDraw(event);
    }
}

BOOL IsOpaqueMethod(id self, SEL selector)
{
    if (CWidget* widget = BoundWidget(self))
        return widget->IsTransparent() ? NO : YES;
    // Without a widget the class above the one that installed this method answers. Sending
    // isOpaque to the view again would only land here once more.
    objc_super super{self, SuperclassAbove(self, selector, reinterpret_cast<IMP>(&IsOpaqueMethod))};
    return SendSuper<bool>(super, selector) ? YES : NO;
}

// YES lets the click that activates the window also reach the view, instead of being used up by
// the activation.
BOOL AcceptsFirstMouseMethod(id self, SEL, id) { return OSX::GetBoundWidget(self) != nullptr ? YES : NO; }

// ---------------------------------------------------------------------------
// The tracking-area owner

CWidgetBase* TrackedWidget(id tracker)
{
    void* widget = nullptr;
    object_getInstanceVariable(tracker, OSX::kWidgetDataBindingName, &widget);
    // The pointer was stored as a CWidgetBase* and has to be read back as exactly that type;
    // another base of the same object could have a different address, which a cast from void* does
    // not correct.
    return static_cast<CWidgetBase*>(widget);
}

void TrackerMethod(id self, SEL selector, id argument)
{
    CWidgetBase* widget = TrackedWidget(self);
    if (widget == nullptr)
        return;
    // A handler may delete the widget, whose destructor gives up its reference to this tracker.
    // The extra reference keeps the tracker alive until the method has finished.
    Send<id>(self, "retain");
    Private::COSXNativeNSEvent event(static_cast<id>(widget->GetNativeHandle()), selector, argument);
    widget->DispatchTracking(event);
    Send<void>(self, "release");
}

Class BuildTrackerClass()
{
    char* name = OSX::MakeRuntimeClassName("CWidgetBase_ObjCAreaTrackerClass", nullptr);
    // The class may already exist in the Objective-C runtime under this name, and is then used as
    // it is. Otherwise the variable has to be added before registration, since the runtime takes
    // no new instance variables for a registered class. The name is a heap array that is freed on
    // both paths.
    Class cls = OSX::GetClassByName(name);
    if (cls == nullptr)
    {
        cls = OSX::AllocateRuntimeClass(name, nullptr);
        OSX::AddBindingVariable(cls, OSX::kWidgetDataBindingName);
        for (const char* selector : {"mouseMoved:", "mouseEntered:", "mouseExited:", "cursorUpdate:"})
            AddMethod(cls, selector, &TrackerMethod);
        OSX::RegisterRuntimeClass(cls);
    }
    delete[] name;
    return cls;
}

Class GetTrackerClass()
{
    static Class cls = BuildTrackerClass();
    return cls;
}

// The widget whose view class is being built.
CWidgetBase* s_building = nullptr;

typedef OSX::TRuntimeClassBuilding<CWidgetBase, &s_building, &CWidgetBase::BuildViewClass> CViewClassBuilding;

} // namespace

// ---------------------------------------------------------------------------
// CWidgetBase

CWidgetBase::CWidgetBase() : m_redrawCommand(this, &CWidgetBase::RunRedraw)
{
    NSApplicationLoad();
    // The tracker comes with one reference, which the destructor releases. It carries a plain back
    // pointer to the widget, so the destructor has to clear that pointer too.
    m_tracker = class_createInstance(GetTrackerClass(), 0);
    if (m_tracker != nullptr)
        object_setInstanceVariable(m_tracker, OSX::kWidgetDataBindingName, static_cast<CWidgetBase*>(this));
}

CWidgetBase::~CWidgetBase()
{
    NotifyDestroyed();
    // Marked before the view goes, so that calls further up the stack find the widget deleted as
    // soon as they check their guards.
    m_lifeGuards.MarkDeleted();
    if (void* view = GetNativeHandle())
    {
        // Unbinding comes before removal: whatever the view hears while it leaves its parent then
        // finds no widget and cannot call into one that is half destroyed.
        ForgetView(view);
        OSX::RemoveView(view);
    }
    if (m_trackingArea != nullptr)
        Send<void>(m_trackingArea, "release");
    m_trackingArea = nullptr;
    if (m_tracker != nullptr)
    {
        // Something else may still hold the tracker, such as TrackerMethod while it runs. With the
        // pointer cleared, a later message to it finds no widget and does nothing.
        object_setInstanceVariable(m_tracker, OSX::kWidgetDataBindingName, nullptr);
        Send<void>(m_tracker, "release");
    }
    m_tracker = nullptr;
}

const char* CWidgetBase::GetViewBindingName() { return OSX::GetWidgetBindingName(); }

// The class is returned unregistered; TRuntimeClassBuilding registers it after the build. That
// leaves room for a derived build to add methods and the binding variable, which this one does not
// add.
Class CWidgetBase::BuildViewClass(Class superclass, const char* fullName)
{
    Class cls = OSX::AllocateRuntimeClass(fullName, OSX::GetClassName(superclass));
    if (cls == nullptr)
        return nullptr;
    for (const char* selector : kNativeEventSelectors)
        AddMethod(cls, selector, &NativeEventMethod);
    AddMethod(cls, "hitTest:", &HitTestMethod);
    AddMethod(cls, "acceptsFirstResponder",
              &OSX::BoolAnswerMethod<CWidgetBase, &BoundBase, &CWidgetBase::OnAcceptsFirstResponder>);
    AddMethod(cls, "becomeFirstResponder", &BecomeFirstResponderMethod);
    AddMethod(cls, "resignFirstResponder", &ResignFirstResponderMethod);
    AddMethod(cls, "canBecomeKeyView", &CanBecomeKeyViewMethod);
    AddMethod(cls, "dealloc", &OSX::DeallocMethod<CWidgetBase, &BoundBase, &CWidgetBase::OnNativeDealloc>);
    AddMethod(cls, "viewDidHide", &HideChangedMethod);
    AddMethod(cls, "viewDidUnhide", &HideChangedMethod);
    AddMethod(cls, "setEnabled:", &SetEnabledMethod);
    AddMethod(cls, "CWidgetBase_OnFrameChanged:", &FrameChangedMethod);
    AddMethod(cls, "viewDidMoveToWindow", &DidMoveToWindowMethod);
    AddMethod(cls, "becomeKeyWindow", &BecomeKeyWindowMethod);
    AddMethod(cls, "resignKeyWindow", &ResignKeyWindowMethod);
    AddMethod(cls, "ovaExtSetShouldNotMoveWhileResize:", &SetShouldNotMoveMethod);
    AddMethod(cls, "ovaExtShouldNotMoveWhileResize", &ShouldNotMoveMethod);
    return cls;
}

Class CWidgetBase::GetOrCreateViewClass(Class superclass, const char* baseName)
{
    // Remembered on each request, also when the class already exists, because CallNativeDefault
    // needs it for this very widget. ClearNativeState resets it, so an old view has to be torn
    // down before this call and not after.
    m_superclass = superclass;
    return CViewClassBuilding::GetOrBuild(*this, superclass, baseName);
}

void CWidgetBase::AttachToCurrentThread() { OSX::AttachToCurrentThread(m_threadInvoker, m_timerProvider); }

bool CWidgetBase::IsOnWidgetThread() const { return m_threadInvoker.IsInvokerThread(); }

// Needs a native handle and does nothing without one. It can be repeated: the old observation and
// tracking area are replaced, so a frame change or a mouse move is not delivered twice.
void CWidgetBase::InstallTracking()
{
    NSView* view = OSX::AsView(GetNativeHandle());
    if (view == nullptr)
        return;
    NSNotificationCenter* center = Send<NSNotificationCenter*>(NSNotificationCenter::GetNativeClass(), "defaultCenter");
    // Installing again replaces the observation instead of adding one.
    Send<void>(center, "removeObserver:name:object:", static_cast<id>(view), NSViewFrameDidChangeNotification,
               static_cast<id>(view));
    Send<void>(center, "addObserver:selector:name:object:", static_cast<id>(view),
               sel_registerName("CWidgetBase_OnFrameChanged:"), NSViewFrameDidChangeNotification, static_cast<id>(view));
    Send<void>(view, "setPostsFrameChangedNotifications:", YES);
    if (m_trackingArea != nullptr)
    {
        if (m_trackingInstalled)
            Send<void>(view, "removeTrackingArea:", m_trackingArea);
        Send<void>(m_trackingArea, "release");
        m_trackingArea = nullptr;
    }
    // The options tie the area to the visible rectangle, so AppKit keeps it in step with the view
    // and does not rely on the bounds given here. That is why a resize needs no new area.
    m_trackingArea = Send<id>(Send<id>(NSTrackingArea::GetNativeClass(), "alloc"), "initWithRect:options:owner:userInfo:",
                              Send<NSRect>(view, "bounds"), kTrackingOptions, m_tracker, nullptr);
    Send<void>(view, "addTrackingArea:", m_trackingArea);
    m_trackingInstalled = true;
}

// Has to run while the native handle is still set, because the observer and the area are taken off
// that view. Without a handle only the widget's own reference to the area is released. A second
// call finds nothing left to do.
void CWidgetBase::RemoveTracking()
{
    NSView* view = OSX::AsView(GetNativeHandle());
    if (m_trackingInstalled && view != nullptr)
    {
        NSNotificationCenter* center =
            Send<NSNotificationCenter*>(NSNotificationCenter::GetNativeClass(), "defaultCenter");
        Send<void>(center, "removeObserver:name:object:", static_cast<id>(view), NSViewFrameDidChangeNotification,
                   static_cast<id>(view));
        if (m_trackingArea != nullptr)
            Send<void>(view, "removeTrackingArea:", m_trackingArea);
    }
    if (m_trackingArea != nullptr)
        Send<void>(m_trackingArea, "release");
    m_trackingArea = nullptr;
    m_trackingInstalled = false;
}

void CWidgetBase::ForgetView(void* view)
{
    // The order matters: unbinding first stops callbacks from reaching the widget, RemoveTracking
    // still needs the handle, and ClearNativeState then drops that handle.
    OSX::BindView(view, nullptr);
    RemoveTracking();
    ClearNativeState();
}

void CWidgetBase::ClearNativeState()
{
    SetNativeHandle(nullptr);
    m_superclass = nullptr;
    m_shouldNotMove = false;
}

// Runs inside the view's dealloc. Listeners hear of the end while the handle is still set,
// tracking comes off the view that is still there, and the superclass's dealloc goes last because
// it frees the view. ClearNativeState has to wait for it, since CallNativeDefault needs both the
// handle and the superclass.
void CWidgetBase::OnNativeDealloc(INativeEvent& event)
{
    CLifeGuard guard(*this);
    SystemObjectEvent().Notify();
    if (guard.IsDeleted())
        return;
    OnNativeDestroyed(event);
    if (guard.IsDeleted())
        return;
    RemoveTracking();
    if (IEvent* raw = dynamic_cast<IEvent*>(&event))
        RawEvents().Notify(*raw);
    if (guard.IsDeleted())
        return;
    CallNativeDefault(event);
    ClearNativeState();
}

// Runs the superclass's version of the event's method, so the view class's own method is not
// entered again. Nothing is passed on before CreateNativeView has set the handle or after
// ClearNativeState has reset it.
void CWidgetBase::CallNativeDefault(INativeEvent& event)
{
    if (GetNativeHandle() != nullptr && m_superclass != nullptr)
        event.ProcessDefault(m_superclass);
}

void CWidgetBase::OnNativeEvent(Private::COSXNativeNSEvent& event) { CallNativeDefault(event); }

void CWidgetBase::OnTrackingEvent(Private::COSXNativeNSEvent&) {}

void CWidgetBase::OnNativeDestroyed(INativeEvent&)
{
    OSX::DetachFromThread(m_threadInvoker, m_timerProvider);
    // The detach drops a queued redraw without running it, so RunRedraw will not reset the flag.
    // Left set, it would keep Invalidate from queueing a redraw for the next view.
    m_redrawPending = false;
}

void CWidgetBase::OnFrameChanged() {}

void CWidgetBase::OnHitTest(Private::COSXNativeHitTestEvent& event) { CallNativeDefault(event); }

void CWidgetBase::OnAcceptsFirstResponder(Private::COSXNativeBoolReturnEvent& event) { CallNativeDefault(event); }

void CWidgetBase::OnBecomeFirstResponder(Private::COSXNativeBoolReturnEvent& event) { CallNativeDefault(event); }

void CWidgetBase::OnResignFirstResponder(Private::COSXNativeBoolReturnEvent& event) { CallNativeDefault(event); }

void CWidgetBase::OnSetEnabled(Private::COSXNativeBoolEvent&) {}

bool CWidgetBase::CanBecomeKeyView() const
{
    if (NSView* view = OSX::AsView(GetNativeHandle()))
        return Send<bool>(view, "canBecomeKeyView");
    return m_canBecomeKeyView;
}

// With true, Invalidate also queues RunRedraw on the widget's thread; with false it only marks the
// area and leaves the time of drawing to AppKit. A redraw that is already queued still runs.
void CWidgetBase::SetDeferredRedraw(bool deferred)
{
    if (deferred != m_redrawNow)
        m_redrawNow = deferred;
}

void CWidgetBase::Invalidate(const Core::C2DRectangle& rectangle)
{
    OSX::InvalidateViewRect(GetNativeHandle(), rectangle);
    // Several calls share one redraw: of three in a row, the first queues the command and the
    // other two only mark their areas. When InvokeAsync returns false the flag stays clear, so the
    // next call tries again.
    if (m_redrawNow && !m_redrawPending && m_threadInvoker.InvokeAsync(&m_redrawCommand, false))
        m_redrawPending = true;
}

void CWidgetBase::Invalidate()
{
    if (GetNativeHandle() == nullptr || !IsShown())
        return;
    OSX::InvalidateView(GetNativeHandle());
    if (m_redrawNow && !m_redrawPending && m_threadInvoker.InvokeAsync(&m_redrawCommand, false))
        m_redrawPending = true;
}

void CWidgetBase::RunRedraw()
{
    // Cleared before drawing, so that an Invalidate made by the drawing code can queue another
    // redraw.
    m_redrawPending = false;
    if (NSView* view = OSX::AsView(GetNativeHandle()))
        Send<void>(view, "displayIfNeeded");
}

void CWidgetBase::DestroySystemObject()
{
    // The removal may deallocate the view, whose dealloc then does the work.
    OSX::DestroyNativeObject(*this, SystemObjectEvent(), &OSX::RemoveView, [this](void* view) { ForgetView(view); });
}

void CWidgetBase::SetOpacity(float opacity)
{
    if (!StoredProperty::ClampOpacity(opacity))
        return;
    // Without a view the value is only stored; CreateNativeView calls this again with the stored
    // opacity once its view exists.
    if (NSView* view = OSX::AsView(GetNativeHandle()))
        Send<void>(view, "setAlphaValue:", static_cast<CGFloat>(opacity));
    CWidgetRoot::SetOpacity(opacity);
}

// Sets what the next ProcessFrameChange compares with, so a change made before this call is not
// reported as one.
void CWidgetBase::RememberFrame()
{
    m_lastSize = GetSize();
    m_lastPosition = GetPosition();
}

void CWidgetBase::RememberSize() { m_lastSize = GetSize(); }

void CWidgetBase::ProcessFrameChange()
{
    CLifeGuard guard(*this);
    const Core::C2DSize size = GetSize();
    const Core::C2DPoint position = GetPosition();
    const bool sizeChanged = !(size == m_lastSize);
    const bool positionChanged = !(position == m_lastPosition);
    // In a view that is not flipped, y grows upwards, so children have to move to keep their
    // distance from the top. When the height goes from 100 to 150, h is 149 and h0 is 99, and each
    // child that takes part moves up by 50; on the way back it moves down by 50. Heights 0 and 1
    // both count as 0.
    const int h = std::max(size.height - 1, 0);
    const int h0 = std::max(m_lastSize.height - 1, 0);
    NSView* view = OSX::AsView(GetNativeHandle());
    if (h != h0 && view != nullptr && !Send<bool>(view, "isFlipped"))
    {
        NSArray* subviews = Send<NSArray*>(view, "subviews");
        // Works on a copy of the list, because moving a child can run handlers that add or remove
        // subviews.
        const std::vector<id> children = subviews != nullptr ? subviews->GetObjects() : std::vector<id>();
        for (id child : children)
        {
            // A child that knows the question decides for itself. Of the others, only those bound
            // to a widget move; foreign views keep their origin.
            const bool move = RespondsTo(child, "ovaExtShouldNotMoveWhileResize")
                                  ? !Send<bool>(child, "ovaExtShouldNotMoveWhileResize")
                                  : OSX::GetBoundWidget(child) != nullptr;
            if (!move)
                continue;
            const NSRect frame = Send<NSRect>(child, "frame");
            Send<void>(child, "setFrameOrigin:",
                       NSMakePoint(frame.origin.x, frame.origin.y + static_cast<CGFloat>(h - h0)));
            if (guard.IsDeleted())
                return;
        }
    }
    // Stored before anyone is told, so a handler that changes the frame again is compared with
    // this size and not with the old one. What has changed was worked out at the start, and the
    // events below rely on that.
    m_lastSize = size;
    m_lastPosition = position;
    OnFrameChanged();
    if (guard.IsDeleted())
        return;
    if (sizeChanged)
        SizeChangedEvent().Notify();
    if (guard.IsDeleted())
        return;
    if (positionChanged)
        AbsolutePositionEvent().Notify();
    if (guard.IsDeleted())
        return;
    Private::CDummyEvent empty;
    RawEvents().Notify(empty);
}

void CWidgetBase::DispatchTracking(Private::COSXNativeNSEvent& event)
{
    NSView* view = OSX::AsView(GetNativeHandle());
    NSEvent* nsEvent = event.event;
    if (view == nullptr || nsEvent == nullptr)
        return;
    CLifeGuard guard(*this);
    NSView* top = view;
    // Climbs to the topmost view so that the hit test covers the whole window, since the tracking
    // area reports the mouse even where another view lies on top. The null in the conversion
    // stands for window coordinates.
    while (NSView* superview = Send<NSView*>(top, "superview"))
        top = superview;
    const NSPoint point =
        Send<NSPoint>(top, "convertPoint:fromView:", Send<NSPoint>(nsEvent, "locationInWindow"), nullptr);
    const NSUInteger type = Send<NSUInteger>(nsEvent, "type");
    // Exits skip the hit test and the cursor and go directly to OnTrackingEvent, as the pointer is
    // no longer over the view.
    if (type == NSMouseMoved || type == NSMouseEntered)
    {
        if (Send<id>(top, "hitTest:", point) != static_cast<id>(view))
        {
            // Another view covers the point.
            if (type == NSMouseEntered || !IsMouseOver())
                return;
            OnTrackingEvent(event);
            if (guard.IsDeleted())
                return;
            // OnTrackingEvent may already have cleared the flag and sent the event, as CWidget
            // does when its own hit test fails. Asking again keeps the event from being sent
            // twice.
            if (IsMouseOver())
            {
                SetMouseOverFlag(false);
                MouseOverEvent().Notify();
            }
            return;
        }
        const ICursor* cursor = GetCursor();
        void* native = cursor != nullptr ? const_cast<void*>(cursor->GetNativeCursor()) : nullptr;
        if (native != nullptr)
            OSX::SetCurrentCursor(native);
        else
        {
            void* arrow = OSX::RetainSystemCursor(0);
            OSX::SetCurrentCursor(arrow);
            if (arrow != nullptr)
                CFRelease(arrow);
        }
    }
    OnTrackingEvent(event);
    if (!guard.IsDeleted())
        RawEvents().Notify(event);
}

void CWidgetBase::DispatchNativeEvent(id view, SEL selector, id argument)
{
    // A handler may remove the view or delete its widget; the reference keeps the view valid for
    // the binding check that follows and for the rest of this function.
    Send<id>(view, "retain");
    IWidget* bound = OSX::GetBoundWidget(view);
    CWidgetBase* widget = dynamic_cast<CWidgetBase*>(bound);
    if (widget != nullptr)
    {
        Private::COSXNativeNSEvent event(view, selector, argument);
        if (event.event != nullptr)
        {
            widget->OnNativeEvent(event);
            // The handler may have deleted the widget: only a view that still
            // has it bound is reported.
            if (OSX::GetBoundWidget(view) == bound)
                widget->RawEvents().Notify(event);
        }
    }
    Send<void>(view, "release");
}

// ---------------------------------------------------------------------------
// CWidget

CWidget::CWidget() : m_eventsHandler(*this), m_mouseTarget(*this), m_keyboardTarget(*this)
{
    CCursor arrow(OSX::RetainSystemCursor(0));
    SetCursor(&arrow);
}

CWidget::~CWidget()
{
    NotifyDestroyed();
    delete m_offscreen;
    m_offscreen = nullptr;
}

Class CWidget::BuildViewClass(Class superclass, const char* fullName)
{
    Class cls = CWidgetBase::BuildViewClass(superclass, fullName);
    if (cls == nullptr)
        return nullptr;
    AddMethod(cls, "drawRect:", &DrawRectMethod);
    AddMethod(cls, "isOpaque", &IsOpaqueMethod);
    AddMethod(cls, "acceptsFirstMouse:", &AcceptsFirstMouseMethod);
    // The base build leaves out the variable that ties a view to its widget, so it is added here,
    // while the class is still unregistered.
    OSX::AddBindingVariable(cls, GetViewBindingName());
    return cls;
}

bool CWidget::CreateInLightWidget(ILightWidget& parent)
{
    IWidget* host = parent.GetHostWidget();
    if (host == nullptr)
        return false;
    // The view goes into the host widget and not into the light one, so the widget is first moved
    // by the light widget's absolute offset. The changed position stays with the widget
    // afterwards.
    const Core::C2DPoint offset = parent.GetAbsolutePosition();
    Move(Core::C2DVector(offset.x, offset.y));
    return CreateInWidget(*host);
}

// The window's present content serves as the parent, so it has to be read before SetContent
// replaces it. Without content no view is made and the answer is false, although the widget still
// becomes the content.
bool CWidget::CreateInWindow(IWindow& parent)
{
    IWidget* content = parent.GetContent();
    bool created = false;
    if (content != nullptr)
        created = CreateInWidget(*content);
    parent.SetContent(this, false);
    return content != nullptr && created;
}

bool CWidget::CreateNativeView(void* parentHandle) { return CreateNativeView(parentHandle, NSView::GetNativeClass(), "CWidget"); }

bool CWidget::CreateNativeView(IWidget& parent) { return CreateNativeView(parent.GetNativeHandle()); }

bool CWidget::CreateNativeView(void* parentHandle, Class superclass, const char* baseName)
{
    CAutoreleasePoolScope pool;
    // The old view goes before the new class is asked for: its teardown clears the superclass that
    // GetOrCreateViewClass is about to set.
    if (GetNativeHandle() != nullptr)
        DestroySystemObject();
    CLifeGuard guard(*this);
    const Core::C2DPoint position = GetNativePosition();
    const Core::C2DSize size = GetSize();
    Class cls = GetOrCreateViewClass(superclass, baseName);
    if (cls == nullptr)
        return false;
    NSView* parent = OSX::AsView(parentHandle);
    const Core::C2DRectangle rectangle(position, size);
    const NSRect frame = OSX::WidgetRectToView(parent, rectangle);
    // The new view carries one reference of its own, held until the end of this function. It keeps
    // the view alive even if OnCreate or a listener removes it from the parent, and each path out
    // from here gives it up once.
    id view = Send<id>(class_createInstance(cls, 0), "initWithFrame:", frame);
    if (view == nullptr)
        return false;
    OSX::BindView(view, this);
    OSX::SetViewVisible(view, IsVisible());
    OSX::SetViewEnabled(view, IsEnabled());
    if (parent == nullptr)
    {
        // Nothing holds a view without a parent: it goes, unbound, so that
        // the widget hears nothing of a view it never had.
        OSX::BindView(view, nullptr);
        Send<void>(view, "release");
        return false;
    }
    Send<void>(parent, "addSubview:", view);
    SetNativeHandle(view);
    // Only now does the view's own class hear the state (a control that
    // starts disabled).
    if (!IsEnabled())
        OSX::SetViewEnabled(view, false);
    SetOpacity(GetOpacity());
    AttachToCurrentThread();
    Private::COSXOpenEvent open(rectangle);
    // The event target can refuse the view by returning false. The reference held here keeps the
    // removal from deallocating it, so DestroySystemObject sends the closing events and unbinds it
    // itself; the release below then frees a view no widget is bound to.
    if (!OnCreate(open))
    {
        if (!guard.IsDeleted())
            DestroySystemObject();
        Send<void>(view, "release");
        return false;
    }
    if (guard.IsDeleted())
    {
        Send<void>(view, "release");
        return false;
    }
    InstallTracking();
    // Makes the first ProcessFrameChange see an unchanged size: it moves no children and sends no
    // size event of its own. The size event follows below, once, for the new view. The position is
    // still compared with the last one remembered.
    RememberSize();
    ProcessFrameChange();
    if (!guard.IsDeleted())
        SizeChangedEvent().Notify();
    const bool exists = !guard.IsDeleted() && GetNativeHandle() != nullptr;
    // The parent keeps the view.
    Send<void>(view, "release");
    return exists;
}

// Tells whether the mouse meets the widget at this point. An opaque widget is hit everywhere, a
// transparent one only where its graphics says so, and a transparent one without graphics
// everywhere again.
bool CWidget::HitTestPoint(const Core::C2DPoint& point)
{
    if (!IsMouseSensitive())
        return false;
    if (!IsTransparent())
        return true;
    if (Graphics::I2DGraphics* graphics = GetGraphics())
        return graphics->HitTest(point);
    return true;
}

bool CWidget::OnCreate(const IWindowCreateEvent& event) { return GetEventsTarget()->OnCreate(event); }

void CWidget::OnDraw(Private::COSXNativeDrawEvent& event)
{
    Graphics::I2DGraphics* graphics = GetGraphics();
    // Without graphics of its own the widget leaves drawing to the superclass, so a native control
    // looks as the platform draws it.
    if (graphics == nullptr)
    {
        CallNativeDefault(event);
        return;
    }
    id nsContext = Send<id>(NSGraphicsContext::GetNativeClass(), "currentContext");
    Send<void>(NSGraphicsContext::GetNativeClass(), "saveGraphicsState");
    CGContextRef context = static_cast<CGContextRef>(Send<void*>(nsContext, "graphicsPort"));
    // Core Graphics does not keep the text matrix in the saved graphics state, so it is read here
    // and put back by hand at the end.
    const CGAffineTransform textMatrix = CGContextGetTextMatrix(context);
    NSView* view = OSX::AsView(GetNativeHandle());
    const NSRect bounds = view != nullptr ? Send<NSRect>(view, "bounds") : NSMakeRect(0, 0, 0, 0);
    if (view != nullptr && context != nullptr && !Send<bool>(view, "isFlipped"))
    {
        // A top-left origin for the drawing.
        CGContextSetTextMatrix(context, CGAffineTransformMake(1, 0, 0, -1, 0, 0));
        // Together the two steps turn y into height - y: with a height of 100, y = 0 lands at the
        // top edge (100) and y = 10 at 90. The text matrix mirrors the glyphs the other way, so
        // they come out upright.
        CGContextTranslateCTM(context, 0, bounds.size.height);
        CGContextScaleCTM(context, 1, -1);
    }
    Graphics::IAdaptedDrawSurface* surface =
        context != nullptr ? Graphics::CreateAdaptedDrawSurface(context, static_cast<int>(bounds.size.width),
                                                                 static_cast<int>(bounds.size.height))
                           : nullptr;
    if (surface != nullptr)
    {
        std::vector<Core::C2DRectangle> dirty;
        const NSRect* rects = nullptr;
        NSInteger count = 0;
        if (view != nullptr)
            Send<void>(view, "getRectsBeingDrawn:count:", &rects, &count);
        for (NSInteger i = 0; i < count; ++i)
            dirty.push_back(OSX::ViewRectToWidget(view, rects[i]));
        // Limits drawing to the rectangles AppKit wants redrawn. It is applied to the offscreen
        // surface too, which has a clip of its own. The path is cleared on both sides so that
        // neither old shapes nor these rectangles mix with the drawing.
        auto clip = [&dirty](Graphics::IDrawSurface& target) {
            target.GetPath().Clear();
            for (const Core::C2DRectangle& rectangle : dirty)
                target.GetPath().Rectangle(rectangle.x, rectangle.y, rectangle.width, rectangle.height);
            target.ClipWithPath();
            target.GetPath().Clear();
        };
        clip(*surface);
        if (m_drawMode == 2)
        {
            if (Graphics::CDIBBitmap* bitmap = GetOffscreenBitmap())
            {
                // The bitmap is kept from one draw to the next, so the earlier picture would show
                // through wherever a transparent widget leaves pixels untouched.
                if (IsTransparent())
                    bitmap->Clear();
                if (Graphics::IDrawSurface* offscreen = bitmap->CreateDrawSurface(surface))
                {
                    clip(*offscreen);
                    graphics->Draw(*offscreen);
                    delete offscreen;
                }
                const Core::C2DRectangle client = GetSystemRectangle();
                Graphics::Draw::DrawBitmapWithAlpha(*surface, *bitmap, Core::C2DPoint(client.x, client.y),
                                                    Core::C2DPoint(client.x, client.y),
                                                    Core::C2DSize(client.width, client.height), 255);
            }
        }
        else
            graphics->Draw(*surface);
        surface->DetachContext();
        delete surface;
    }
    Send<void>(NSGraphicsContext::GetNativeClass(), "restoreGraphicsState");
    if (context != nullptr)
        CGContextSetTextMatrix(context, textMatrix);
}

void CWidget::OnMovedToWindow(INativeEvent& event)
{
    if (IEvent* plain = dynamic_cast<IEvent*>(&event))
        GetEventsTarget()->OnNotification(*plain);
}

// The widget owns the bitmap and callers must not delete it. It is reused while the size stays the
// same and replaced when the size changes. An empty widget gets null, and its old bitmap is gone
// by then; OnDraw then draws nothing in this mode.
Graphics::CDIBBitmap* CWidget::GetOffscreenBitmap()
{
    const Core::C2DSize size = GetSize();
    if (m_offscreen != nullptr && !(m_offscreen->GetSize() == size))
    {
        delete m_offscreen;
        m_offscreen = nullptr;
    }
    if (m_offscreen != nullptr)
        return m_offscreen;
    if (size.width == 0 || size.height == 0)
        return nullptr;
    m_offscreen = new Graphics::CDIBBitmap(size, 32);
    return m_offscreen;
}

void CWidget::SetDrawMode(int mode)
{
    if (mode == m_drawMode)
        return;
    m_drawMode = mode;
    if (mode != 2)
    {
        delete m_offscreen;
        m_offscreen = nullptr;
    }
}

// The first source that can tell decides: an opacity below 1, then the widget's graphics, then the
// platform's own class. With neither graphics nor a view the widget counts as transparent.
bool CWidget::IsTransparent() const
{
    if (GetOpacity() < 1.0f)
        return true;
    if (const Graphics::I2DGraphics* graphics = const_cast<CWidget*>(this)->GetGraphics())
        return graphics->IsTransparent();
    NSView* view = OSX::AsView(GetNativeHandle());
    if (view == nullptr || GetSuperclass() == nullptr)
        return true;
    // Asks the superclass and not the view, because the view's isOpaque calls this method and the
    // two would call each other without end.
    return !SendSuper<bool>(objc_super{view, GetSuperclass()}, "isOpaque");
}

void CWidget::SetSize(const Core::C2DSize& size)
{
    // Without a view no frame change will be announced, so the graphics is told its size directly.
    if (GetNativeHandle() == nullptr)
    {
        if (Graphics::I2DGraphics* graphics = GetGraphics())
            graphics->SetSize(size);
    }
    CWidgetBase::SetSize(size);
}

// Both targets have to be the built-in ones. Replacing either of them makes the widget accept the
// focus on its own account instead of leaving the answer to the platform.
bool CWidget::UsesBuiltInTargets()
{
    return GetKeyboardTarget() == &m_keyboardTarget && GetMouseTarget() == &m_mouseTarget;
}

void CWidget::OnNativeEvent(Private::COSXNativeNSEvent& event)
{
    NSEvent* nsEvent = event.event;
    if (nsEvent == nullptr)
        return;
    CLifeGuard guard(*this);
    const NSUInteger type = Send<NSUInteger>(nsEvent, "type");
    const NSInteger clicks = Send<NSInteger>(nsEvent, "clickCount");
    // Splits a run of clicks into single and double ones: count 1 gives down, up and click; count
    // 2 gives up and double click without a down; count 3 starts over as a single click.
    const bool odd = clicks % 2 != 0;
    switch (type)
    {
    case NSLeftMouseDown:
    {
        m_leftDown = true;
        Private::COSXMouseEvent mouse(event, m_leftDown, m_middleDown, m_rightDown);
        if (odd)
            GetMouseTarget()->OnLeftButtonDown(mouse);
        break;
    }
    case NSLeftMouseUp:
    {
        const bool wasDown = m_leftDown;
        m_leftDown = false;
        Private::COSXMouseEvent mouse(event, m_leftDown, m_middleDown, m_rightDown);
        GetMouseTarget()->OnLeftButtonUp(mouse);
        // A click needs a press that this widget saw, so a release alone gives only the up call. A
        // count of 0 is even and would otherwise pass for a double click.
        if (guard.IsDeleted() || !wasDown || clicks == 0)
            break;
        if (odd)
            GetMouseTarget()->OnLeftClick(mouse);
        else
            GetMouseTarget()->OnLeftDoubleClick(mouse);
        break;
    }
    case NSRightMouseDown:
    {
        m_rightDown = true;
        Private::COSXMouseEvent mouse(event, m_leftDown, m_middleDown, m_rightDown);
        if (odd)
            GetMouseTarget()->OnRightButtonDown(mouse);
        break;
    }
    case NSRightMouseUp:
    {
        const bool wasDown = m_rightDown;
        m_rightDown = false;
        Private::COSXMouseEvent mouse(event, m_leftDown, m_middleDown, m_rightDown);
        GetMouseTarget()->OnRightButtonUp(mouse);
        if (guard.IsDeleted() || !wasDown)
            break;
        if (odd)
            GetMouseTarget()->OnRightClick(mouse);
        else if (clicks == 2)
            GetMouseTarget()->OnRightDoubleClick(mouse);
        break;
    }
    case NSLeftMouseDragged:
    case NSRightMouseDragged:
    case NSOtherMouseDragged:
    {
        Private::COSXMouseEvent mouse(event, m_leftDown, m_middleDown, m_rightDown);
        GetMouseTarget()->OnMouseDrag(mouse);
        break;
    }
    case NSKeyDown:
    case NSKeyUp:
    {
        Private::COSXKeyEvent key(event);
        IKeyboardTarget* target = GetKeyboardTarget();
        // A key goes one way or the other: a refused one to the superclass, an accepted one to the
        // target, which then decides what becomes of it.
        if (!target->AcceptsKey(key))
            CallNativeDefault(event);
        else if (type == NSKeyDown)
            target->OnKeyDown(key);
        else
            target->OnKeyUp(key);
        break;
    }
    case NSFlagsChanged:
    {
        const std::uint32_t flags = static_cast<std::uint32_t>(Send<NSUInteger>(nsEvent, "modifierFlags"));
        const struct
        {
            std::uint32_t mask;
            IKeyEvent::EKeyCode code;
        } reported[] = {{static_cast<std::uint32_t>(NSAlternateKeyMask), IKeyEvent::kKeyAlt},
                        {static_cast<std::uint32_t>(NSShiftKeyMask), IKeyEvent::kKeyShift}};
        for (const auto& modifier : reported)
        {
            // The XOR leaves just the modifiers that changed since the last event. If Shift goes
            // down while Alt is held, only the Shift bit differs and only Shift is reported, as a
            // key down because its bit is now set; letting it go gives a key up.
            if (((flags ^ m_modifierFlags) & modifier.mask) == 0)
                continue;
            Private::COSXModifierKeyEvent key(event, modifier.code);
            IKeyboardTarget* target = GetKeyboardTarget();
            if (target->AcceptsKey(key))
            {
                if ((flags & modifier.mask) != 0)
                    target->OnKeyDown(key);
                else
                    target->OnKeyUp(key);
            }
            if (guard.IsDeleted())
                return;
        }
        // Stored after the loop, since both comparisons need the earlier flags. The superclass
        // gets the event whether or not the target took a key.
        m_modifierFlags = flags;
        CallNativeDefault(event);
        break;
    }
    case NSScrollWheel:
    {
        Private::COSXMouseWheelEvent wheel(event);
        GetMouseTarget()->OnMouseWheel(wheel);
        break;
    }
    default:
        if (GetNativeHandle() != nullptr)
            CallNativeDefault(event);
        break;
    }
}

void CWidget::OnTrackingEvent(Private::COSXNativeNSEvent& event)
{
    NSEvent* nsEvent = event.event;
    if (nsEvent == nullptr)
        return;
    CLifeGuard guard(*this);
    const NSUInteger type = Send<NSUInteger>(nsEvent, "type");
    if (type == NSMouseExited)
    {
        if (!IsMouseOver())
            return;
        // The flag changes before the target is called, so a handler that asks IsMouseOver() gets
        // the new state.
        SetMouseOverFlag(false);
        Private::CEvent plain(event);
        GetMouseTarget()->OnMouseLeave(plain);
        if (!guard.IsDeleted())
            MouseOverEvent().Notify();
        return;
    }
    // Entered events are not used. Enter and leave are worked out from moves and HitTestPoint, so
    // a pointer that slides into a see-through part of the widget counts as leaving, even inside
    // the view's rectangle.
    if (type != NSMouseMoved)
        return;
    Private::COSXMouseEvent mouse(event, m_leftDown, m_middleDown, m_rightDown);
    if (HitTestPoint(mouse.GetPosition()))
    {
        if (!IsMouseOver())
        {
            SetMouseOverFlag(true);
            GetMouseTarget()->OnMouseEnter(mouse);
            if (guard.IsDeleted())
                return;
            MouseOverEvent().Notify();
            if (guard.IsDeleted())
                return;
        }
        GetMouseTarget()->OnMouseMove(mouse);
    }
    else if (IsMouseOver())
    {
        SetMouseOverFlag(false);
        GetMouseTarget()->OnMouseLeave(mouse);
        if (!guard.IsDeleted())
            MouseOverEvent().Notify();
    }
}

void CWidget::OnNativeDestroyed(INativeEvent& event)
{
    CLifeGuard guard(*this);
    // The target hears of the closing while the widget is still attached to its thread; the base
    // call then detaches it. A target that deletes the widget ends the sequence there.
    if (IEvent* plain = dynamic_cast<IEvent*>(&event))
        GetEventsTarget()->OnClose(*plain);
    if (!guard.IsDeleted())
        CWidgetBase::OnNativeDestroyed(event);
}

void CWidget::OnFrameChanged()
{
    CLifeGuard guard(*this);
    Private::COSXSizeEvent size(GetSize());
    // Size and position are both reported on each frame change, in this order, whichever of them
    // changed. Targets that care about a difference have to compare for themselves.
    GetEventsTarget()->OnSize(size);
    if (guard.IsDeleted())
        return;
    NSView* view = OSX::AsView(GetNativeHandle());
    Private::COSXPositionEvent position(view != nullptr ? OSX::GetViewPosition(view) : Core::C2DPoint());
    GetEventsTarget()->OnMove(position);
}

void CWidget::OnHitTest(Private::COSXNativeHitTestEvent& event)
{
    CallNativeDefault(event);
    NSView* view = OSX::AsView(GetNativeHandle());
    // Only a hit on this very view is tested against the widget's shape; a hit on a subview
    // stands. Clearing the result lets the mouse through to what lies behind.
    if (view == nullptr || event.hitView != static_cast<id>(view))
        return;
    const NSPoint inView =
        Send<NSPoint>(view, "convertPoint:fromView:", event.point, Send<NSView*>(view, "superview"));
    if (!HitTestPoint(OSX::ViewPointToWidget(view, inView)))
        event.hitView = nullptr;
}

void CWidget::OnAcceptsFirstResponder(Private::COSXNativeBoolReturnEvent& event)
{
    if (UsesBuiltInTargets())
        CallNativeDefault(event);
    else
        event.result = YES;
}

void CWidget::OnBecomeFirstResponder(Private::COSXNativeBoolReturnEvent& event)
{
    CLifeGuard guard(*this);
    // Read before the call, since the handler may install other targets or delete the widget. A
    // built-in keyboard target passes the event to the superclass, whose answer then stands;
    // otherwise the widget takes the focus whatever the platform said.
    const bool builtIn = UsesBuiltInTargets();
    GetKeyboardTarget()->OnFocusGained(event);
    if (!guard.IsDeleted() && !builtIn)
        event.result = YES;
}

void CWidget::OnResignFirstResponder(Private::COSXNativeBoolReturnEvent& event)
{
    CLifeGuard guard(*this);
    // The same pattern as for gaining focus: with a target replaced, the widget always agrees to
    // give the focus up.
    const bool builtIn = UsesBuiltInTargets();
    GetKeyboardTarget()->OnFocusLost(event);
    if (!guard.IsDeleted() && !builtIn)
        event.result = YES;
}

void CWidget::OnSetEnabled(Private::COSXNativeBoolEvent& event)
{
    Private::COSXEnableEvent enable(event);
    GetEventsTarget()->OnEnable(enable);
}

} // namespace GUI
} // namespace Tavrel
