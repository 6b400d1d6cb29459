#pragma once

// The framework window on this platform: an NSWindow or NSPanel of a
// run-time subclass, bound to a framework object.
//
// - CWindowBase binds the window root (gui/WindowRoot.h) to one native
//   window: it makes the window's run-time class with the methods through
//   which the window talks to the framework object (keys, responder and key
//   status, the close request, its own closing and its owner's, moves,
//   resizes, deallocation), observes the window's notifications, keeps the
//   owning window, runs modal loops, owns the window's timer provider and
//   thread invoker (bound to the creating thread) and tears the window down.
//   CWindowAdapter (gui/macos/WindowAdapter.h) is a CWindowBase over a
//   window someone else made.
// - CWindow creates its own native window in one of several styles, passes
//   keys it does not take on to its owner window, and has the default
//   events and keyboard targets.
//
// The close box: a window that hides on close is hidden (its modal run is
// stopped and SetModal(false) applied) and keeps its native window;
// otherwise the close is granted, and when the window has closed its closed
// event and then its system-object event fire, once each. Escape in a
// window that closes on Escape removes the native window (no closed event:
// nobody asked to close it). A window given an owner with SetOwnerWindow
// is destroyed when its owner closes; a child window (SetParent as child)
// closes with its parent as the platform does it.
//
// A handler may delete the window object during any callback of its events
// and keyboard targets or its hooks: the object is not touched afterwards.
// Listeners of its event providers must not (no provider may be destroyed
// while it notifies). Deleting the object closes its native window.
// Main thread only; other threads use GetThreadInvoker.

#include "foundation/core/LifeGuard.h"
#include "gui/WindowRoot.h"
#include "gui/macos/NativeEvents.h"
#include "gui/macos/NativeTargets.h"
#include "gui/macos/OSXThreadInvoker.h"
#include "gui/macos/OSXTimerProvider.h"

namespace Tavrel {
namespace GUI {

class CWindowBase : public CWindowRoot
{
public:
    ~CWindowBase() override;

    // IWindow and the root's operations answered here.
    // The window's content view as a widget (adopted when foreign).
    IWidget* GetContent() const override;
    // Null does nothing.
    void SetContent(IWidget* content, bool owned) override;
    // The owner, not as a child window.
    void SetOwnerWindow(NativeWindowHandle owner) override;
    void RunModal() override;
    void EndModal() override;
    void SetModal(bool modal) override;
    void DestroySystemObject() override;

    // ISystemObject
    System::ITimerProvider* GetTimerProvider() override { return &m_timerProvider; }
    System::IThreadInvoker* GetThreadInvoker() override { return &m_threadInvoker; }

    // Allocates the class pair under the name and adds the methods every
    // framework window has; the caller registers it.
    virtual Class BuildWindowClass(Class superclass, const char* fullName);
    // Observes the native window's resizes, moves and closing.
    virtual void AddObservers();
    // Stops observing, detaches the content listener, leaves the owner.
    virtual void RemoveObservers();
    // The native window closed or is being deallocated.
    virtual void OnNativeWindowGone(INativeEvent& event);
    virtual void OnNativeEvent(Private::COSXNativeNSEvent& event);
    // IWindowProc: the superclass's implementation of the callback.
    void CallNativeDefault(INativeEvent& event) override;
    // The invoker and the timers stop.
    virtual void OnNativeDestroyed(INativeEvent& event);
    virtual void OnKeyEvent(Private::COSXNativeNSEvent& event);
    // Hooks after a native resize, a native move, and before the closing.
    virtual void OnResized() {}
    virtual void OnMoved() {}
    virtual void OnAcceptsFirstResponder(Private::COSXNativeBoolReturnEvent& event);
    virtual void OnCanBecomeKeyWindow(Private::COSXNativeBoolReturnEvent& event);
    virtual void OnWillClose() {}
    // Binds the invoker and the timers to the calling thread.
    virtual void AttachToCurrentThread();
    // Leaves the owner or parent window, then (for a window) joins this
    // one: as its child window, or as a window it owns. The window is
    // raised to the other's level when it is below it.
    virtual void SetParent(NativeWindowHandle window, bool asChild);
    // The owning window, else the parent window, else none.
    virtual NSWindow* GetOwningWindow() const;

    // Records the superclass, then makes or finds the window class.
    Class GetOrCreateWindowClass(Class superclass, const char* baseName);
    static const char* GetWindowBindingName();

    // What the window's methods do (reached through the bound window).
    BOOL ProcessShouldClose(id sender, SEL selector, id closing);
    void ProcessWillClose();
    void ProcessFrameChange(bool resized);
    void ProcessKeyStatus();
    Class GetSuperclass() const { return m_superclass; }
    bool IsInModal() const { return m_inModal; }
    bool IsModal() const { return m_modal; }

    // Set while a callback runs; the teardown marks it, so that the callback
    // knows not to touch the window any more.
    class CLifeGuard : public Core::CLifeGuard
    {
    public:
        explicit CLifeGuard(CWindowBase& window) : Core::CLifeGuard(window.m_lifeGuards) {}
    };

protected:
    CWindowBase();
    // Forgets the native window, the superclass and the owning window.
    void ClearNativeState();
    // The window keeps nothing of this object: its binding cleared, the
    // observation stopped, the window forgotten.
    void ForgetWindow(void* window);
    void SetSuperclass(Class superclass) { m_superclass = superclass; }

private:
    void DetachContentListener();

    Class m_superclass = nullptr;
    COSXTimerProvider m_timerProvider;
    COSXThreadInvoker m_threadInvoker;
    bool m_contentListenerAttached = false;
    NSWindow* m_owningWindow = nullptr; // not retained
    bool m_inModal = false;
    bool m_modal = false;
    Core::CLifeGuards m_lifeGuards;
};

class CWindow : public CWindowBase, public virtual ICreatableWindow
{
public:
    ~CWindow() override;

    // IChildCreate: each goes to CreateNative with the parent's window.
    bool CreateInLightWidget(ILightWidget& parent) override;
    bool CreateInWindow(IWindow& parent) override;
    bool CreateInWidget(IWidget& parent) override;
    // Makes the native window owned by `owner` (may be none); each kind of
    // window calls one of the creation operations below.
    virtual bool CreateNative(NativeWindowHandle owner) = 0;
    virtual IWidgetEventsTarget* GetEventsTarget() { return &m_eventsHandler; }
    virtual IKeyboardTarget* GetKeyboardTarget() { return &m_keyboardTarget; }

    Class BuildWindowClass(Class superclass, const char* fullName) override;
    void OnNativeDestroyed(INativeEvent& event) override;
    void OnKeyEvent(Private::COSXNativeNSEvent& event) override;
    // Framework windows can always become the key window.
    void OnCanBecomeKeyWindow(Private::COSXNativeBoolReturnEvent& event) override;

    // Style flags of CreateNativeWindowWithStyle.
    enum : unsigned
    {
        kStyleCloseBox = 0x01,
        kStyleMinimize = 0x02,
        kStyleMaximize = 0x04,
        kStyleBorderless = 0x08,
        kStyleSystemMenu = 0x10,
        kStyleTitleBar = 0x20,
        kStyleFloating = 0x40,
        kStyleResizable = 0x80
    };
    // The style mask and whether the window is a panel for style flags.
    static NSUInteger StyleMaskForFlags(unsigned flags);

protected:
    CWindow();

    // An instance of the class made from the superclass and the base name,
    // at the stored position and size, with the style mask. False when no
    // window could be made or the events target vetoed it.
    bool CreateNativeWindowOfClass(NativeWindowHandle owner, Class superclass, const char* baseName,
                                   NSUInteger styleMask);
    // A titled window with a close box.
    bool CreateNativeWindow(NativeWindowHandle owner);
    // A titled utility panel with (or without) a close box; no zoom or
    // miniaturise button.
    bool CreateNativePanel(NativeWindowHandle owner);
    bool CreateNativePanelWithoutClose(NativeWindowHandle owner);
    // A window or panel (flag 64) whose style and buttons follow the flags:
    // 1 close box, 2 miniaturise, 4 zoom (and resizable), 32 title bar, 128
    // resizable; other bits have no effect. A panel hides the buttons it
    // does not have; a window disables its zoom button without flag 4.
    bool CreateNativeWindowWithStyle(NativeWindowHandle owner, unsigned flags);

private:
    CNativeWidgetEventsHandler m_eventsHandler;
    CNativeKeyboardTarget m_keyboardTarget;
    bool m_forwardingKeyDown = false;
    bool m_forwardingKeyUp = false;
};

} // namespace GUI
} // namespace Tavrel
