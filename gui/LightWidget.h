#pragma once

// Light widgets: window-less widgets drawn and fed by the full widget that
// hosts their tree (CLightWidgetAdapter, gui/LightWidgetAdapter.h).
//
// A light widget draws its own look (the I2DGraphics its class supplies),
// then its children on top in list order, each clipped to its rectangle.
// With an opacity below 1 the look draws with it when it can; a widget with
// children (or a look that cannot) is composed in a 32-bit bitmap and
// blended once, so that the opacity applies to the whole subtree. A buffered
// widget keeps that bitmap and renders its subtree again only after an
// invalidation passed through it.
//
// Redraw requests climb the tree to the host, clipped to each parent's area
// and reduced by the opaque siblings drawn above (a cover is removed only
// when what is left stays one rectangle).
//
// Focus, capture and mouse-over live in the host's input manager. A widget
// that leaves its tree (SetParent, RemoveChild, AttachToHost) or is deleted
// makes the manager forget it and every widget below it, so the manager
// never calls into a widget that is gone; a deleted widget also leaves its
// parent's list, and the children it does not own are detached.
//
// GUI thread only; nothing is locked.

#include <list>
#include <unordered_map>

#include "foundation/core/LifeGuard.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/Value.h"
#include "graphics/Bitmap.h"
#include "gui/Cursor.h"
#include "gui/Object.h"

namespace Tavrel {
namespace GUI {

// Focus, capture and host of one tree of light widgets. None of the
// widgets is owned.
class IInputManager
{
public:
    // Both answer the previous widget.
    virtual ILightWidget* SetFocus(ILightWidget* widget) = 0;
    virtual ILightWidget* GetFocus() const = 0;
    virtual ILightWidget* SetCapture(ILightWidget* widget) = 0;
    virtual ILightWidget* GetCapture() const = 0;
    virtual bool IsCapture(const ILightWidget* widget) const = 0;
    // Clears focus, capture and mouse-over where they are the widget,
    // without an event.
    virtual void ReleaseWidget(const ILightWidget* widget) = 0;
    virtual ~IInputManager() = default;
};

class CLightWidget : public virtual ILightWidget
{
public:
    CLightWidget();
    CLightWidget(const CLightWidget&) = delete;
    CLightWidget& operator=(const CLightWidget&) = delete;
    // Forgets the widget and its subtree in the input manager, deletes the
    // owned children and detaches the others, then leaves the parent.
    ~CLightWidget() override;

    // IEnable
    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }
    void SetEnabled(bool enabled) override;

    // IObject
    NativeWindowHandle GetNativeWindow() const override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override { return m_visible; }
    bool IsShown() const override;
    Core::IEventProvider& GetVisibleEventProvider() override { return m_visibleChangedEvent; }
    void SetPosition(const Core::C2DPoint& position) override;
    void Move(const Core::C2DVector& displacement) override;
    Core::C2DPoint GetPosition() const override { return m_position; }
    void BringToFront() override;
    bool IsTransparent() const override;
    void SetFocus(bool focus) override;
    bool HasFocus() const override;
    Core::IEventProvider& GetFocusEventProvider() override { return m_focusChangedEvent; }
    void SetOpacity(float opacity) override;
    float GetOpacity() const override { return m_opacity; }
    Core::IEventProvider& GetOpacityEventProvider() override { return m_opacityChangedEvent; }
    Core::TIArgEventProvider<const IEvent&>& GetEventProvider() override { return m_inputEvent; }

    // IWidgetBase
    void SetAutoFocus(bool autoFocus) override;
    bool IsAutoFocus() const override { return m_mouseTarget.autoFocus; }
    bool IsMouseOver() const override { return m_mouseTarget.mouseOver; }
    bool HitTest(const Core::C2DPoint& point) const override;
    Core::TIArgEventProvider<const Core::C2DPoint&>& GetPointEventProvider() override { return m_pointEvent; }
    Core::IEventProvider& GetMouseOverEventProvider() override { return m_mouseOverChangedEvent; }
    void SetMouseSensitive(bool sensitive) override { m_mouseSensitive = sensitive; }
    bool IsMouseSensitive() const override { return m_mouseSensitive; }
    void Invalidate(const Core::C2DRectangle& rectangle) override;
    void Invalidate() override;
    void SetCursor(const ICursor* cursor) override;
    const ICursor* GetCursor() const override { return m_cursor; }
    Core::C2DPoint GetAbsolutePosition() const override;
    Core::IEventProvider& GetAbsolutePositionEventProvider() override { return m_absolutePositionChangedEvent; }

    // ILightWidget
    IWidget* GetHostWidget() const override;
    IInputManager* GetInputManager() const override;
    void AttachToHost(IWidget* host, IInputManager* inputManager) override;
    Core::IEventProvider& GetShownEventProvider() override { return m_shownChangedEvent; }
    void OnShownChanged() override;
    void OnAbsolutePositionChanged() override;
    ILightWidget* GetParent() const override { return m_parent; }
    void SetParent(ILightWidget* parent, bool owned) override;
    void AddChild(ILightWidget* child, bool owned) override;
    bool RemoveChild(ILightWidget* child) override;
    void RemoveAllChildren() override;
    Containers::I2WaysIterator<ILightWidget*>* GetChildren() const override;
    Graphics::I2DGraphics* GetGraphics() override = 0;
    const Graphics::I2DGraphics* GetGraphics() const override;
    Graphics::I2DGraphics* GetRecursiveGraphics() override { return &m_recursiveGraphics; }
    const Graphics::I2DGraphics* GetRecursiveGraphics() const override { return &m_recursiveGraphics; }
    IKeyboardTarget* GetKeyboardTarget() override { return &m_keyboardTarget; }
    IMouseTarget* GetMouseTarget() override { return &m_mouseTarget; }
    CStateValue& GetState() override { return m_state; }
    void SetBuffered(bool buffered) override;
    bool IsBuffered() const override { return m_recursiveGraphics.buffered; }
    Core::C2DPoint GetScreenPosition() const override;
    Core::IEventProvider& GetInvalidatedEventProvider() override { return m_invalidatedEvent; }
    Core::TIArgEventProvider<const Core::C2DRectangle&>& GetInvalidateEventProvider() override
    {
        return m_invalidateEvent;
    }

    // I2DSize: the look's size.
    void SetSize(const Core::C2DSize& size) override;
    Core::C2DSize GetSize() const override;
    // The widget's own event; this class never fires it.
    Core::IEventProvider& GetSizeChangedEventProvider() const override { return m_sizeChangedEvent; }

    // The handlers the light targets call; a derived class overrides these
    // or installs handlers in the forwarding targets they answer.
    virtual IKeyboardTarget* GetOwnKeyboardTarget() { return &m_ownKeyboardTarget; }
    virtual IMouseTarget* GetOwnMouseTarget() { return &m_ownMouseTarget; }

    // Without a host the point is unchanged; otherwise it moves by the
    // absolute position and the host turns it into screen coordinates.
    void LocalToScreen(Core::C2DPoint& point) const;

    // The off-screen copy as it is now (none before the first off-screen
    // draw), and how often the subtree was rendered into it.
    const Graphics::IBitmap* PeekOffscreenBitmap() const { return m_recursiveGraphics.bitmap; }
    int GetOffscreenRenderCount() const { return m_recursiveGraphics.renderCount; }

protected:
    // Derived classes call it at the end of their constructor, once their
    // look exists: the look's invalidations and size changes reach the
    // widget from then on.
    void ConnectGraphics();
    // Derived classes call it first in their teardown.
    void DisconnectGraphics();
    // Recomputes the state; fires its event on a change.
    void UpdateState();

private:
    // Lives while a target operation runs; the teardown marks it, so that
    // an operation whose handler deleted the widget touches it no more.
    class CLifeGuard : public Core::CLifeGuard
    {
    public:
        explicit CLifeGuard(CLightWidget& widget) : Core::CLifeGuard(widget.m_lifeGuards) {}
    };

    class CRecursiveGraphics : public virtual Graphics::I2DGraphics
    {
    public:
        explicit CRecursiveGraphics(CLightWidget& owner);
        CRecursiveGraphics(const CRecursiveGraphics&) = delete;
        CRecursiveGraphics& operator=(const CRecursiveGraphics&) = delete;
        ~CRecursiveGraphics() override;

        void Draw(Graphics::IDrawSurface& surface) const override;
        bool HitTest(const Core::C2DPoint& point) const override;
        bool SetOpacity(double opacity) override;
        Core::TIArgEventProvider<const Core::C2DRectangle&>& GetInvalidateEventProvider() override
        {
            return invalidateEvent;
        }
        bool IsTransparent() const override;
        void SetSize(const Core::C2DSize& size) override;
        Core::C2DSize GetSize() const override;
        Core::IEventProvider& GetSizeChangedEventProvider() const override;

        void OnWidgetInvalidated(const Core::C2DRectangle& rectangle);
        void DrawChildren(Graphics::IDrawSurface& surface) const;
        void DeleteBitmap();

        CLightWidget* widget;
        Core::TArgEventProvider<const Core::C2DRectangle&> invalidateEvent;
        Core::TArgCommand<CRecursiveGraphics, const Core::C2DRectangle&> widgetInvalidateCommand;
        bool buffered = false;
        mutable Graphics::IBitmap* bitmap = nullptr; // owned
        mutable bool stale = true;
        mutable int renderCount = 0;
    };

    class CLightMouseTarget : public virtual IMouseTarget
    {
    public:
        explicit CLightMouseTarget(CLightWidget& owner) : widget(owner) {}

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

        CLightWidget& widget;
        bool mouseOver = false;
        bool autoFocus = false;
    };

    class CLightKeyboardTarget : public virtual IKeyboardTarget
    {
    public:
        explicit CLightKeyboardTarget(CLightWidget& owner) : widget(owner) {}

        void OnKeyDown(const IKeyEvent& event) override;
        void OnKeyUp(const IKeyEvent& event) override;
        void OnKeyNotification(const IKeyEvent& event) override;
        bool AcceptsKey(const IKeyEvent& event) override;
        void OnFocusGained(const IEvent& event) override;
        void OnFocusLost(const IEvent& event) override;

        CLightWidget& widget;
    };

    struct SChild
    {
        ILightWidget* widget;
        bool owned;
    };
    typedef std::list<SChild> CChildren;

    struct CChildConverter
    {
        static ILightWidget* Convert(const SChild& child) { return child.widget; }
    };

    void OnGraphicsSizeChanged();
    // The child's rectangle in this widget's coordinates.
    static Core::C2DRectangle RectangleOf(const ILightWidget& widget);
    // Removes from r what the sibling (or, when it is transparent, its
    // children) covers, within clip. Each widget looked at spends one of
    // the budget; none is looked at once it is spent.
    static void SubtractOccluders(Core::C2DRectangle& r, const ILightWidget& sibling,
                                  const Core::C2DRectangle& clip, int& budget);
    // How many widgets above it one invalidation looks at to make its
    // rectangle smaller. The reduction only saves drawing: a rectangle
    // reduced by fewer of them is larger, never wrong. Bounding it keeps an
    // invalidation cheap among very many siblings (a collection's items),
    // where walking them all would make a layout pass quadratic.
    static constexpr int kOccluderBudget = 128;
    // Makes the manager forget the widget and every widget below it.
    static void ForgetSubtree(IInputManager* manager, const ILightWidget& widget);
    CChildren::iterator Find(const ILightWidget* child);

    CChildren m_children;
    // Where each child stands in the list: a widget may hold very many
    // children (a collection's items), found without walking the list.
    std::unordered_map<const ILightWidget*, CChildren::iterator> m_childIndex;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_mouseSensitive = true;
    Core::C2DPoint m_position;
    float m_opacity = 1.0f;
    CStateValue m_state;
    ICursor* m_cursor = nullptr; // owned
    ILightWidget* m_parent = nullptr;
    IWidget* m_hostWidget = nullptr;
    IInputManager* m_inputManager = nullptr;
    mutable Core::CEventProvider m_visibleChangedEvent;
    mutable Core::CEventProvider m_enabledChangedEvent;
    Core::CEventProvider m_positionChangedEvent;
    Core::CEventProvider m_invalidatedEvent;
    Core::TArgEventProvider<const Core::C2DRectangle&> m_invalidateEvent;
    mutable Core::CEventProvider m_sizeChangedEvent;
    Core::CEventProvider m_mouseOverChangedEvent;
    Core::CEventProvider m_focusChangedEvent;
    Core::CEventProvider m_opacityChangedEvent;
    Core::CEventProvider m_absolutePositionChangedEvent;
    Core::CEventProvider m_shownChangedEvent;
    Core::TArgEventProvider<const Core::C2DPoint&> m_pointEvent;
    Core::TArgEventProvider<const IEvent&> m_inputEvent;
    CKeyboardTarget m_ownKeyboardTarget;
    CMouseTarget m_ownMouseTarget;
    CLightMouseTarget m_mouseTarget;
    CLightKeyboardTarget m_keyboardTarget;
    CRecursiveGraphics m_recursiveGraphics;
    Core::TArgCommand<CLightWidget, const Core::C2DRectangle&> m_invalidateCommand;
    Core::TCommand<CLightWidget> m_sizeCommand;
    Core::C2DSize m_lastSize;
    bool m_graphicsConnected = false;
    // Set for the base teardown: the look is gone, its last size stands in.
    bool m_tearingDown = false;
    Core::CLifeGuards m_lifeGuards;
};

} // namespace GUI
} // namespace Tavrel
