#pragma once

// The platform-independent core of every framework window: beside what
// every root keeps (gui/ObjectRoot.h: enabled, visible, position, size,
// opacity and their events), the title, the window's own events, its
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
#include "gui/ObjectRoot.h"
#include "gui/Window.h"

namespace Tavrel {
namespace GUI {

class CWindowRoot : public CObjectRoot, public virtual IWindow, public virtual IWindowProc
{
public:
    CWindowRoot();
    CWindowRoot(const CWindowRoot&) = delete;
    CWindowRoot& operator=(const CWindowRoot&) = delete;
    // Forgets the default-button manager's buttons, notifies the destroyed
    // event (once, also when a derived teardown did it first), forgets the
    // native window and deletes the content when it is owned.
    ~CWindowRoot() override;

    // IObject, beside the root's (whose BringToFront brings the window to
    // the front and makes it key, and whose IsTransparent means an opacity
    // below 1).
    // The native window this one belongs to: its owner, else its parent.
    NativeWindowHandle GetNativeWindow() const override;
    bool IsShown() const override;
    void SetFocus(bool focus) override;

    // IWindow
    NativeWindowHandle GetNativeHandle() const override { return GetNativeObject(); }
    void ActivateOnTop() override;
    Core::IEventProvider& GetClosedEventProvider() override { return m_closedEvent; }
    Core::IEventProvider& GetFrameChangedEventProvider() override { return m_frameChangedEvent; }
    void SetTitle(const char* title) override;
    const char* GetTitle() const override;
    CDefaultButtonManager* GetDefaultButtonManager() override { return &m_defaultButtons; }
    void SetCloseOnEscape(bool close) override { m_closeOnEscape = close; }

    // I2DSize, beside the root's; 0 x 0 without a native window.
    Core::C2DSize GetSize() const override;

    // The operations the root adds.
    virtual void SetHideOnClose(bool hide) { m_hideOnClose = hide; }

    // ISystemObject, beside the root's
    // Detaches the window from its parent window and closes it.
    void DestroySystemObject() override;
    // The content area's size; 0 x 0 without a native window.
    Core::C2DSize GetSystemSize() const override;
    // The content area in the platform's screen coordinates (bottom-left
    // origin); all zero without a native window.
    Core::C2DRectangle GetSystemRectangle() const override;

    bool IsCloseOnEscape() const { return m_closeOnEscape; }
    bool IsHideOnClose() const { return m_hideOnClose; }
    bool IsCloseAccepted() const { return m_closeAccepted; }

protected:
    // Derived teardowns call it first, so that listeners of the destroyed
    // event still meet the whole window; it runs once.
    void BeginTeardown();
    void SetCloseAccepted(bool accepted) { m_closeAccepted = accepted; }
    // Keeps the window's content area at the content widget's size.
    void FitToContent();
    // The stored opacity goes to the native window.
    void ShowOpacity() override;
    // The stored title, whatever the native window says.
    const char* GetStoredTitle() const { return m_title.GetString(); }

    Core::TOwnership<IWidget>& Content() { return m_content; }
    const Core::TOwnership<IWidget>& Content() const { return m_content; }
    Core::TCommand<CWindowRoot>& FitCommand() { return m_fitCommand; }

    Core::CEventProvider& ClosedEvent() { return m_closedEvent; }
    Core::CEventProvider& FrameChangedEvent() { return m_frameChangedEvent; }

private:
    Core::CEventProvider m_closedEvent;
    Core::CEventProvider m_frameChangedEvent;
    mutable Core::CCharString m_title;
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
