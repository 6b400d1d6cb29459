#pragma once

// The full widget on this platform: a widget backed by a view of its own.
//
// - CWidgetBase binds the widget root (gui/WidgetRoot.h) to one view: it
//   makes the view's run-time class with the methods through which the view
//   talks to the widget (mouse, keys, wheel, hit testing, responder status,
//   hiding, enabling, frame changes, moving to a window, deallocation), owns
//   the widget's timer provider and thread invoker (bound to the thread that
//   created the view), keeps the tracking area and its owner object, and
//   tears the view down. CWidgetAdapter (gui/macos/WidgetAdapter.h) is a
//   CWidgetBase over a view someone else made.
// - CWidget creates its own view under a parent, draws it through the 2-D
//   graphics layer (directly, or through an off-screen bitmap in draw mode
//   2), turns native events into calls of its mouse, keyboard and
//   widget-events targets, and follows the mouse through its tracking area.
//
// Button clicks: a press whose click count is odd reports a button down,
// an even one nothing; a release reports the button up, then, when the
// button was down, a click for an odd count and a double click for an even
// one (for the right button only for a count of exactly 2); a release with
// count 0 (the press became a drag) reports only the up. Option and Shift
// changes are reported as key down and up of the Alt (6) and Shift (5)
// keys; Control and Command are not.
//
// A handler may delete its widget or destroy its view during any callback:
// the widget is not touched afterwards, and a view freed by its own removal
// is not released again. GUI (main) thread only; other threads reach the
// widget through GetThreadInvoker.

#include "foundation/core/LifeGuard.h"
#include "foundation/core/Command.h"
#include "graphics/Bitmap.h"
#include "gui/WidgetRoot.h"
#include "gui/macos/NativeEvents.h"
#include "gui/macos/NativeTargets.h"
#include "gui/macos/OSXThreadInvoker.h"
#include "gui/macos/OSXTimerProvider.h"

namespace Tavrel {
namespace Graphics {
class I2DGraphics;
}

namespace GUI {

class CWidgetBase : public CWidgetRoot
{
public:
    ~CWidgetBase() override;

    // ISystemObject
    System::ITimerProvider* GetTimerProvider() override { return &m_timerProvider; }
    System::IThreadInvoker* GetThreadInvoker() override { return &m_threadInvoker; }

    // Allocates the class pair under the name and adds the methods every
    // widget view has; the caller registers it.
    virtual Class BuildViewClass(Class superclass, const char* fullName);
    // The view observes its own frame changes and gets a tracking area
    // (mouse entered and exited, moved, active in the active application,
    // in the visible rectangle, during drags) owned by the tracker object.
    virtual void InstallTracking();
    virtual void RemoveTracking();
    // The view is being deallocated.
    virtual void OnNativeDealloc(INativeEvent& event);
    // IWindowProc: the superclass's implementation of the callback.
    void CallNativeDefault(INativeEvent& event) override;
    virtual void OnNativeEvent(Private::COSXNativeNSEvent& event);
    virtual void OnTrackingEvent(Private::COSXNativeNSEvent& event);
    // The view went away: the invoker and the timers stop.
    virtual void OnNativeDestroyed(INativeEvent& event);
    virtual void OnFrameChanged();
    virtual void OnHitTest(Private::COSXNativeHitTestEvent& event);
    virtual void OnAcceptsFirstResponder(Private::COSXNativeBoolReturnEvent& event);
    virtual void OnBecomeFirstResponder(Private::COSXNativeBoolReturnEvent& event);
    virtual void OnResignFirstResponder(Private::COSXNativeBoolReturnEvent& event);
    virtual void OnSetEnabled(Private::COSXNativeBoolEvent& event);
    // The view is its window's first responder and the window became, or
    // stopped being, the key window: the keys come, or go elsewhere, though
    // the view keeps its place as first responder. Nothing by default.
    virtual void OnWindowKeyStatusChanged(bool) {}

    // IWidget and the root's operations answered here.
    void SpareOperation1() override {}
    bool HasFocus() const override { return m_hasFocus; }
    bool CanBecomeKeyView() const override;
    void SetCanBecomeKeyView(bool can) override { m_canBecomeKeyView = can; }
    void SetDeferredRedraw(bool deferred) override;
    void SetDrawMode(int) override {}
    void Invalidate(const Core::C2DRectangle& rectangle) override;
    void Invalidate() override;
    void DestroySystemObject() override;
    void SetOpacity(float opacity) override;

    // Records the superclass, then makes or finds the view class.
    Class GetOrCreateViewClass(Class superclass, const char* baseName);
    // Binds the invoker and the timers to the calling thread.
    void AttachToCurrentThread();
    bool IsOnWidgetThread() const;
    static const char* GetViewBindingName();

    // The frame-change processing: subviews keep their distance to the top
    // of a view that is not flipped, then size, move and raw notifications.
    void ProcessFrameChange();
    // The tracker's callbacks: hit check, cursor, OnTrackingEvent, raw
    // event.
    void DispatchTracking(Private::COSXNativeNSEvent& event);
    // The thirteen mouse, key and wheel callbacks.
    static void DispatchNativeEvent(id view, SEL selector, id argument);

    // State the view's methods read and write.
    void SetHasFocus(bool focus) { m_hasFocus = focus; }
    bool GetCanBecomeKeyViewFlag() const { return m_canBecomeKeyView; }
    bool GetShouldNotMoveWhileResize() const { return m_shouldNotMove; }
    void SetShouldNotMoveWhileResize(bool stay) { m_shouldNotMove = stay; }
    Class GetSuperclass() const { return m_superclass; }
    bool IsRedrawPending() const { return m_redrawPending; }
    id GetTracker() const { return m_tracker; }
    id GetTrackingArea() const { return m_trackingArea; }
    Core::CEventProvider& GetMouseOverEvent() { return MouseOverEvent(); }
    Core::CEventProvider& GetSystemObjectEvent() { return SystemObjectEvent(); }
    Core::CEventProvider& GetFocusEvent() { return FocusEvent(); }
    Core::CEventProvider& GetVisibleEvent() { return VisibleEvent(); }
    Core::CEventProvider& GetEnabledEvent() { return EnabledEvent(); }
    Core::CEventProvider& GetWindowChangedEvent() { return WindowChangedEvent(); }
    Core::TArgEventProvider<const IEvent&>& GetRawEvents() { return RawEvents(); }
    void SetVisibleState(bool visible) { SetVisibleFlag(visible); }
    void SetEnabledState(bool enabled) { SetEnabledFlag(enabled); }
    void SetMouseOverState(bool over) { SetMouseOverFlag(over); }

    // Set while a callback runs; the teardown marks it, so that the callback
    // knows not to touch the widget any more.
    class CLifeGuard : public Core::CLifeGuard
    {
    public:
        explicit CLifeGuard(CWidgetBase& widget) : Core::CLifeGuard(widget.m_lifeGuards) {}
    };

protected:
    CWidgetBase();
    // Forgets the view after a teardown.
    void ClearNativeState();
    // The view keeps nothing of the widget: its binding cleared, the
    // tracking removed, the view forgotten.
    void ForgetView(void* view);
    // Remembers the current size and position (or only the size) as the
    // last seen.
    void RememberFrame();
    void RememberSize();

private:
    void RunRedraw();

    Class m_superclass = nullptr;
    COSXTimerProvider m_timerProvider;
    COSXThreadInvoker m_threadInvoker;
    id m_trackingArea = nullptr; // owned
    id m_tracker = nullptr;      // owned
    bool m_hasFocus = false;
    bool m_trackingInstalled = false;
    Core::C2DSize m_lastSize;
    Core::C2DPoint m_lastPosition;
    bool m_canBecomeKeyView = false;
    bool m_shouldNotMove = false;
    bool m_redrawPending = false;
    bool m_redrawNow = false;
    Core::TCommand<CWidgetBase> m_redrawCommand;
    Core::CLifeGuards m_lifeGuards;
};

class CWidget : public CWidgetBase, public virtual ICreatableWidget
{
public:
    ~CWidget() override;

    // IChildCreate: each goes to the operation of the same name below.
    bool CreateInLightWidget(ILightWidget& parent) override;
    bool CreateInWindow(IWindow& parent) override;
    bool CreateInWidget(IWidget& parent) override = 0;

    // Whether the point (widget coordinates) takes the mouse: never when
    // the widget is not mouse-sensitive; always when it is opaque;
    // otherwise the graphics' hit test (true without graphics).
    virtual bool HitTestPoint(const Core::C2DPoint& point);
    // False vetoes the creation.
    virtual bool OnCreate(const IWindowCreateEvent& event);
    virtual void OnDraw(Private::COSXNativeDrawEvent& event);
    virtual void OnMovedToWindow(INativeEvent& event);
    // The widget's look; none by default (the superclass draws).
    virtual Graphics::I2DGraphics* GetGraphics() { return nullptr; }
    virtual IWidgetEventsTarget* GetEventsTarget() { return &m_eventsHandler; }
    virtual IMouseTarget* GetMouseTarget() { return &m_mouseTarget; }
    virtual IKeyboardTarget* GetKeyboardTarget() { return &m_keyboardTarget; }

    Class BuildViewClass(Class superclass, const char* fullName) override;
    void OnNativeEvent(Private::COSXNativeNSEvent& event) override;
    void OnTrackingEvent(Private::COSXNativeNSEvent& event) override;
    void OnNativeDestroyed(INativeEvent& event) override;
    void OnFrameChanged() override;
    void OnHitTest(Private::COSXNativeHitTestEvent& event) override;
    void OnAcceptsFirstResponder(Private::COSXNativeBoolReturnEvent& event) override;
    void OnBecomeFirstResponder(Private::COSXNativeBoolReturnEvent& event) override;
    void OnResignFirstResponder(Private::COSXNativeBoolReturnEvent& event) override;
    void OnSetEnabled(Private::COSXNativeBoolEvent& event) override;

    void SpareOperation2() override {}
    bool IsTransparent() const override;
    void SetDrawMode(int mode) override;
    int GetDrawMode() const { return m_drawMode; }
    void SetSize(const Core::C2DSize& size) override;

    // The off-screen bitmap of draw mode 2 at the widget's size; none for a
    // width or height of 0.
    Graphics::CDIBBitmap* GetOffscreenBitmap();
    // The off-screen bitmap as it is now (none before the first draw).
    Graphics::CDIBBitmap* PeekOffscreenBitmap() const { return m_offscreen; }

protected:
    CWidget();

    // Creates the view: the superclass and base name give its class.
    bool CreateNativeView(void* parentHandle, Class superclass, const char* baseName);
    bool CreateNativeView(void* parentHandle);
    bool CreateNativeView(IWidget& parent);

private:
    bool UsesBuiltInTargets();

    CNativeWidgetEventsHandler m_eventsHandler;
    CNativeMouseTarget m_mouseTarget;
    CNativeKeyboardTarget m_keyboardTarget;
    bool m_rightDown = false;
    bool m_leftDown = false;
    bool m_middleDown = false;
    std::uint32_t m_modifierFlags = 0;
    Graphics::CDIBBitmap* m_offscreen = nullptr;
    int m_drawMode = 1;
};

} // namespace GUI
} // namespace Tavrel
