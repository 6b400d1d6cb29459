#pragma once

// The full widget that hosts a tree of light widgets in one native view. It
// draws the root's recursive graphics as its own look (through the view's
// off-screen bitmap), takes the platform's hit test only where a light
// widget is hit (elsewhere clicks reach whatever lies below), and turns the
// view's mouse and keyboard events into events of the right light widget,
// in that widget's own coordinates.
//
// Its input manager keeps the keyboard focus, the mouse capture and the
// widget the mouse is over. A press captures the widget under the pointer
// until no button is down; during a drag only the capture widget hears
// anything, with enter and leave as the pointer crosses its own look; the
// wheel goes to the focused widget, not to the one under the pointer.
//
// GUI thread only.

#include "foundation/core/Command.h"
#include "gui/LightWidget.h"
#include "gui/macos/NativeWidget.h"

namespace Tavrel {
namespace GUI {

class CLightWidgetAdapter : public CWidget, public CWidgetEventsTarget
{
public:
    // The root is attached to the adapter, which takes its size and enabled
    // state; the adapter deletes it when owned.
    CLightWidgetAdapter(ILightWidget* root, bool owned);
    CLightWidgetAdapter(const CLightWidgetAdapter&) = delete;
    CLightWidgetAdapter& operator=(const CLightWidgetAdapter&) = delete;
    ~CLightWidgetAdapter() override;

    // A plain view of the platform's base view class.
    bool CreateInWidget(IWidget& parent) override;
    Graphics::I2DGraphics* GetGraphics() override;
    // True only when the adapter is mouse-sensitive and a light widget is
    // found under the point.
    bool HitTestPoint(const Core::C2DPoint& point) override;
    IWidgetEventsTarget* GetEventsTarget() override { return this; }
    IMouseTarget* GetMouseTarget() override { return &m_mouseTarget; }
    IKeyboardTarget* GetKeyboardTarget() override { return &m_keyboardTarget; }
    void SetMouseSensitive(bool sensitive) override;
    void SetCursor(const ICursor* cursor) override;
    // The cursor of the light widget under the mouse; null when there is none.
    const ICursor* GetCursor() const override;

    // IWidgetEventsTarget (what is not handled reaches the platform
    // defaults).
    void OnSize(const ISizeEvent& event) override;
    void OnEnable(const IEnableEvent& event) override;
    void OnClose(const IEvent& event) override;
    // While another window is the key window the focused light widget loses
    // the focus (a gesture a held key began ends), and gets it back when
    // this window is the key window again.
    void OnWindowKeyStatusChanged(bool key) override;

    ILightWidget* GetRootWidget() const { return m_root.Get(); }
    IInputManager& GetInputManager() { return m_inputManager; }
    // The light widget the mouse is over, or null.
    ILightWidget* GetMouseOverWidget() const { return m_mouseTarget.mouseOver; }
    // Takes the focus from the tree (with a focus-lost notification), gives
    // up the native focus, forgets the mouse-over widget and removes every
    // child of the root.
    void ReleaseFocus();

    // The deepest, topmost, shown light widget under the point (in w's
    // coordinates) that is enabled, mouse-sensitive and hit by its look.
    // The topmost shown child that holds the point decides: where it (and
    // its children) answer nothing, nothing is found, never its parent. A
    // point on a child's left column or top row is not inside it.
    static ILightWidget* FindWidgetAt(ILightWidget* w, const Core::C2DPoint& point);

private:
    class CMouseTarget;

    class CInputManager : public virtual IInputManager
    {
    public:
        CInputManager(CLightWidgetAdapter& host_) : host(host_) {}

        ILightWidget* SetFocus(ILightWidget* widget) override;
        ILightWidget* GetFocus() const override { return focus; }
        ILightWidget* SetCapture(ILightWidget* widget) override;
        ILightWidget* GetCapture() const override { return capture; }
        bool IsCapture(const ILightWidget* widget) const override { return capture == widget; }
        void ReleaseWidget(const ILightWidget* widget) override;

        ILightWidget* focus = nullptr;
        ILightWidget* capture = nullptr;
        CLightWidgetAdapter& host;
        // While the native focus changes, the host's focus is not asked to
        // change again.
        bool inNativeFocusChange = false;
        // The widget that had the focus when the window stopped being the
        // key window; focusing another widget forgets it.
        ILightWidget* resumeFocus = nullptr;
    };

    class CMouseTarget : public virtual IMouseTarget
    {
    public:
        CMouseTarget(ILightWidget* root_, CInputManager& manager) : root(root_), inputManager(manager) {}

        void OnLeftButtonDown(const IMouseEvent& event) override;
        void OnLeftButtonUp(const IMouseEvent& event) override;
        void OnLeftClick(const IMouseEvent&) override {}
        void OnLeftDoubleClick(const IMouseEvent& event) override;
        void OnRightButtonDown(const IMouseEvent& event) override;
        void OnRightButtonUp(const IMouseEvent& event) override;
        void OnRightClick(const IMouseEvent&) override {}
        void OnRightDoubleClick(const IMouseEvent& event) override;
        void OnMouseEnter(const IMouseEvent& event) override;
        void OnMouseMove(const IMouseEvent& event) override;
        void OnMouseHover(const IMouseEvent& event) override;
        void OnMouseLeave(const IEvent& event) override;
        void OnMouseDrag(const IMouseEvent& event) override;
        void OnMouseWheel(const IMouseWheelEvent& event) override;

        ILightWidget* root;
        ILightWidget* mouseOver = nullptr;
        CInputManager& inputManager;

    private:
        ILightWidget* Find(const IMouseEvent& event) const;
        ILightWidget* CaptureOrFind(const IMouseEvent& event) const;
        void ButtonDown(const IMouseEvent& event, bool left);
        void ButtonUp(const IMouseEvent& event, bool left);
    };

    class CKeyboardTarget : public virtual IKeyboardTarget
    {
    public:
        explicit CKeyboardTarget(CInputManager& manager) : inputManager(manager) {}

        void OnKeyDown(const IKeyEvent& event) override;
        void OnKeyUp(const IKeyEvent& event) override;
        void OnKeyNotification(const IKeyEvent& event) override;
        bool AcceptsKey(const IKeyEvent& event) override;
        void OnFocusGained(const IEvent& event) override;
        void OnFocusLost(const IEvent& event) override;

        CInputManager& inputManager;
    };

    void OnRootSizeChanged();
    void OnRootEnabledChanged();
    // Focus-lost to the focused widget and the focus cleared.
    ILightWidget* TakeFocus();

    Core::TOwnership<ILightWidget> m_root;
    CInputManager m_inputManager;
    CMouseTarget m_mouseTarget;
    CKeyboardTarget m_keyboardTarget;
    Core::TCommand<CLightWidgetAdapter> m_rootSizeCommand;
    Core::TCommand<CLightWidgetAdapter> m_rootEnabledCommand;
};

} // namespace GUI
} // namespace Tavrel
