#pragma once

// The platform-independent core of every framework window: the properties
// that mean something with or without a native window (enabled, visible,
// title, position, size, opacity), the window's event providers, its
// content widget and the command that keeps the window sized to it, its
// default-button manager, and the behaviour flags the platform part
// (gui/macos/NativeWindow.h) acts on: close on Escape, hide on close, and
// the close-accepted flag.
//
// While no native window exists, SetPosition, SetSize, SetVisible, SetTitle
// and SetOpacity only store their value (GetSize answers 0 x 0 until then);
// the platform part creates the window with the stored position and size
// and applies the visible flag, the title and the opacity in that order.
// Enabling has no native counterpart: a window's enabled flag is only
// stored and notified. Positions are the screen position of the window's
// top-left corner (top-left screen origin); sizes are the frame's.
// GUI thread only; other threads use the window's thread invoker.

#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/Ownership.h"
#include "gui/DefaultButtonManager.h"
#include "gui/Window.h"

namespace Tavrel {
namespace GUI {

class CWindowRoot : public virtual IWindow, public virtual IWindowProc
{
public:
    CWindowRoot();
    CWindowRoot(const CWindowRoot&) = delete;
    CWindowRoot& operator=(const CWindowRoot&) = delete;
    // Forgets the default-button manager's buttons, notifies the destroyed
    // event (once, also when a derived teardown did it first), forgets the
    // native window and deletes the content when it is owned.
    ~CWindowRoot() override;

    // IEnable
    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledEvent; }
    void SetEnabled(bool enabled) override;

    // IObject
    // The native window this one belongs to: its owner, else its parent.
    NativeWindowHandle GetNativeWindow() const override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override { return m_visible; }
    bool IsShown() const override;
    Core::IEventProvider& GetVisibleEventProvider() override { return m_visibleEvent; }
    void SetPosition(const Core::C2DPoint& position) override;
    void Move(const Core::C2DVector& displacement) override;
    Core::C2DPoint GetPosition() const override;
    // To the front and key.
    void BringToFront() override;
    // Opacity below 1; true without a native window.
    bool IsTransparent() const override;
    void SetFocus(bool focus) override;
    bool HasFocus() const override;
    Core::IEventProvider& GetFocusEventProvider() override { return m_focusEvent; }
    // Clamped to 0..1; NaN changes nothing.
    void SetOpacity(float opacity) override;
    float GetOpacity() const override { return m_opacity; }
    Core::IEventProvider& GetOpacityEventProvider() override { return m_opacityEvent; }
    Core::TIArgEventProvider<const IEvent&>& GetEventProvider() override { return m_rawEvents; }

    // IWindow
    NativeWindowHandle GetNativeHandle() const override { return m_nativeWindow; }
    void ActivateOnTop() override;
    Core::IEventProvider& GetClosedEventProvider() override { return m_closedEvent; }
    Core::IEventProvider& GetFrameChangedEventProvider() override { return m_frameChangedEvent; }
    void SetTitle(const char* title) override;
    const char* GetTitle() const override;
    CDefaultButtonManager* GetDefaultButtonManager() override { return &m_defaultButtons; }
    void SetCloseOnEscape(bool close) override { m_closeOnEscape = close; }

    // I2DSize
    void SetSize(const Core::C2DSize& size) override;
    Core::C2DSize GetSize() const override;
    Core::IEventProvider& GetSizeChangedEventProvider() const override { return m_sizeChangedEvent; }

    // The operations the root adds.
    virtual void SetHideOnClose(bool hide) { m_hideOnClose = hide; }

    // ISystemObject
    // Detaches the window from its parent window and closes it.
    void DestroySystemObject() override;
    Core::IEventProvider& GetSystemObjectEventProvider() override { return m_systemObjectEvent; }
    bool HasSystemObject() const override { return m_nativeWindow != nullptr; }
    // The content area's size; 0 x 0 without a native window.
    Core::C2DSize GetSystemSize() const override;
    // The content area in the platform's screen coordinates (bottom-left
    // origin); all zero without a native window.
    Core::C2DRectangle GetSystemRectangle() const override;

    virtual Core::IEventProvider& GetDestroyedEventProvider() { return m_destroyedEvent; }

    bool IsCloseOnEscape() const { return m_closeOnEscape; }
    bool IsHideOnClose() const { return m_hideOnClose; }
    bool IsCloseAccepted() const { return m_closeAccepted; }

protected:
    // Derived teardowns call it first, so that listeners of the destroyed
    // event still meet the whole window; it runs once.
    void BeginTeardown();
    // Set and cleared by the platform part.
    void SetNativeHandle(void* window) { m_nativeWindow = window; }
    void SetCloseAccepted(bool accepted) { m_closeAccepted = accepted; }
    // Keeps the window's content area at the content widget's size.
    void FitToContent();
    Core::C2DPoint GetStoredPosition() const { return m_position; }
    Core::C2DSize GetStoredSize() const { return m_size; }
    // The stored title, whatever the native window says.
    const char* GetStoredTitle() const { return m_title.GetString(); }

    Core::TOwnership<IWidget>& Content() { return m_content; }
    const Core::TOwnership<IWidget>& Content() const { return m_content; }
    Core::TCommand<CWindowRoot>& FitCommand() { return m_fitCommand; }

    Core::CEventProvider& SystemObjectEvent() { return m_systemObjectEvent; }
    Core::CEventProvider& SizeChangedEvent() { return m_sizeChangedEvent; }
    Core::CEventProvider& FocusEvent() { return m_focusEvent; }
    Core::CEventProvider& ClosedEvent() { return m_closedEvent; }
    Core::CEventProvider& FrameChangedEvent() { return m_frameChangedEvent; }
    Core::TArgEventProvider<const IEvent&>& RawEvents() { return m_rawEvents; }

private:
    void* m_nativeWindow = nullptr;
    Core::CEventProvider m_destroyedEvent;
    Core::CEventProvider m_systemObjectEvent;
    mutable Core::CEventProvider m_sizeChangedEvent;
    Core::CEventProvider m_focusEvent;
    Core::CEventProvider m_opacityEvent;
    mutable Core::CEventProvider m_enabledEvent;
    Core::CEventProvider m_visibleEvent;
    Core::CEventProvider m_closedEvent;
    Core::CEventProvider m_frameChangedEvent;
    Core::TArgEventProvider<const IEvent&> m_rawEvents;
    mutable Core::CCharString m_title;
    bool m_enabled = true;
    mutable Core::C2DSize m_size;
    bool m_visible = true;
    mutable Core::C2DPoint m_position;
    float m_opacity = 1.0f;
    Core::TOwnership<IWidget> m_content{nullptr, false};
    Core::TCommand<CWindowRoot> m_fitCommand;
    CDefaultButtonManager m_defaultButtons;
    bool m_closeOnEscape = false;
    bool m_closeAccepted = false;
    bool m_hideOnClose = false;
    bool m_tornDown = false;
};

} // namespace GUI
} // namespace Tavrel
