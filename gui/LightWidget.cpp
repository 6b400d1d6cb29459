/*
 * Keeps a tree of light widgets that share one host widget, and routes painting, invalidation and
 * input through it. The root alone stores the host and the input manager; the others reach them
 * through their parents. Invalidation climbs the tree, shifted, clipped and reduced by later
 * siblings, while drawing descends through CRecursiveGraphics with later children on top. The
 * mouse and keyboard targets call the widget's own target, then raise events. ConnectGraphics must
 * run once a look exists, and DisconnectGraphics before that look goes away.
 */
#include "gui/LightWidget.h"

#include <iterator>
#include <memory>

#include "graphics/DrawingHelpers.h"
#include "gui/NativeFacade.h"
#include "gui/Widget.h"
#include "gui/macos/ResourcesManager.h"

namespace Tavrel {
namespace GUI {

namespace {

bool IsEmpty(const Core::C2DRectangle& r) { return r.width <= 0 || r.height <= 0; }

// GetChildren allocates its iterator and the caller must delete it; this pointer does so on every
// way out of a loop.
typedef std::unique_ptr<Containers::I2WaysIterator<ILightWidget*>> CChildWalk;

} // namespace

// ---------------------------------------------------------------------------
// Construction and teardown

CLightWidget::CLightWidget()
    : m_state(IWidgetBase::kStateNormal),
      m_cursor(CreateSystemCursor(0)),
      m_mouseTarget(*this),
      m_keyboardTarget(*this),
      m_recursiveGraphics(*this),
      m_invalidateCommand(this, &CLightWidget::Invalidate),
      m_sizeCommand(this, &CLightWidget::OnGraphicsSizeChanged)
{
}

CLightWidget::~CLightWidget()
{
    // The derived class and its look are gone: from here on the widget's
    // size is the look's last known size, and nothing asks the look.
    m_tearingDown = true;
    // Marked before anything else is released, so a guard still on the stack of an input handler
    // sees the deletion and stops using the widget.
    m_lifeGuards.MarkDeleted();
    // Must come before the children are taken out and the parent is cleared: the walk needs the
    // child list, and the input manager is found through the parent.
    ForgetSubtree(GetInputManager(), *this);

    CChildren children;
    // With list and index emptied, a child's destructor that calls RemoveChild on this widget
    // finds nothing and returns, so the loop below is not disturbed.
    children.swap(m_children);
    m_childIndex.clear();
    for (SChild& child : children)
    {
        if (child.owned)
            delete child.widget;
        else
            child.widget->SetParent(nullptr, true);
    }

    if (m_parent != nullptr)
        m_parent->RemoveChild(this);
    m_parent = nullptr;
    m_hostWidget = nullptr;
    m_inputManager = nullptr;

    delete m_cursor;
    m_cursor = nullptr;
}

// Without a look nothing is marked as connected, so the call can be repeated later; once
// connected, further calls do nothing. The size stored here is the baseline that
// OnGraphicsSizeChanged compares the first resize with.
void CLightWidget::ConnectGraphics()
{
    if (m_graphicsConnected)
        return;
    Graphics::I2DGraphics* look = GetGraphics();
    if (look == nullptr)
        return;
    look->GetInvalidateEventProvider().Connect(m_invalidateCommand);
    look->GetSizeChangedEventProvider().Connect(m_sizeCommand);
    m_lastSize = look->GetSize();
    m_graphicsConnected = true;
}

void CLightWidget::DisconnectGraphics()
{
    if (!m_graphicsConnected)
        return;
    Graphics::I2DGraphics* look = GetGraphics();
    if (look != nullptr)
    {
        // The last moment the look can be asked. During destruction GetSize answers this value,
        // and the parent uses it to repaint the area the widget leaves.
        m_lastSize = look->GetSize();
        look->GetInvalidateEventProvider().DisconnectAll(&m_invalidateCommand);
        look->GetSizeChangedEventProvider().DisconnectAll(&m_sizeCommand);
    }
    m_graphicsConnected = false;
}

// ---------------------------------------------------------------------------
// Properties

void CLightWidget::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    UpdateState();
    m_enabledChangedEvent.Notify();
}

NativeWindowHandle CLightWidget::GetNativeWindow() const
{
    IWidget* host = GetHostWidget();
    return host != nullptr ? host->GetNativeWindow() : nullptr;
}

void CLightWidget::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    // Invalidate ignores a widget that is not shown, so hiding must invalidate before the flag
    // changes and showing after it.
    if (m_visible)
        Invalidate();
    m_visible = visible;
    if (m_visible)
        Invalidate();
    m_visibleChangedEvent.Notify();
    OnShownChanged();
}

// Visible means the widget's own flag; shown also needs every ancestor visible and a shown host at
// the root. A tree without a host is therefore not shown.
bool CLightWidget::IsShown() const
{
    if (!m_visible)
        return false;
    if (m_parent != nullptr)
        return m_parent->IsShown();
    return m_hostWidget != nullptr && m_hostWidget->IsShown();
}

void CLightWidget::SetPosition(const Core::C2DPoint& position)
{
    if (position == m_position)
        return;
    if (IsShown())
    {
        // The first call marks the old place and the second the new one, since Invalidate shifts
        // by m_position. A widget 20 wide moving from x 10 to x 30 marks 10 to 30, then 30 to 50
        // in its parent.
        Invalidate();
        m_position = position;
        Invalidate();
    }
    else
        m_position = position;
    m_positionChangedEvent.Notify();
    OnAbsolutePositionChanged();
}

void CLightWidget::Move(const Core::C2DVector& displacement)
{
    if (displacement.dx == 0 && displacement.dy == 0)
        return;
    Core::C2DPoint position = m_position;
    position += displacement;
    SetPosition(position);
}

void CLightWidget::BringToFront()
{
    ILightWidget* parent = m_parent;
    if (parent == nullptr)
        return;
    // Adding again puts the widget at the end of the list, which is drawn last. RemoveChild clears
    // m_parent, hence the local pointer, and its result carries the ownership over to the new
    // entry.
    const bool owned = parent->RemoveChild(this);
    parent->AddChild(this, owned);
    if (IsShown())
        Invalidate();
}

bool CLightWidget::IsTransparent() const
{
    const Graphics::I2DGraphics* look = GetGraphics();
    // Written as a negated comparison so that an opacity that is not a number counts as
    // transparent too.
    return (look != nullptr && look->IsTransparent()) || !(m_opacity >= 1.0f);
}

void CLightWidget::SetFocus(bool focus)
{
    IInputManager* manager = GetInputManager();
    if (manager == nullptr)
        return;
    if (focus)
        manager->SetFocus(this);
    else if (manager->GetFocus() == this)
        manager->SetFocus(nullptr);
}

bool CLightWidget::HasFocus() const
{
    IInputManager* manager = GetInputManager();
    return manager != nullptr && manager->GetFocus() == this;
}

void CLightWidget::SetOpacity(float opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    if (IsShown())
        Invalidate();
    m_opacityChangedEvent.Notify();
}

void CLightWidget::SetAutoFocus(bool autoFocus)
{
    if (autoFocus == m_mouseTarget.autoFocus)
        return;
    m_mouseTarget.autoFocus = autoFocus;
    // The pointer is already inside, so no enter event is due that would give the focus.
    if (autoFocus && m_mouseTarget.mouseOver)
        SetFocus(true);
}

bool CLightWidget::HitTest(const Core::C2DPoint& point) const
{
    const Graphics::I2DGraphics* look = GetGraphics();
    return look != nullptr && look->HitTest(point);
}

void CLightWidget::SetCursor(const ICursor* cursor)
{
    delete m_cursor;
    m_cursor = cursor != nullptr ? cursor->Clone() : nullptr;
}

// Adds up the positions along the parent chain: a widget at x 5 in a parent at 10 in a root at 100
// gives 115.
Core::C2DPoint CLightWidget::GetAbsolutePosition() const
{
    Core::C2DPoint position = m_position;
    for (const ILightWidget* ancestor = m_parent; ancestor != nullptr; ancestor = ancestor->GetParent())
        position += Core::C2DVector(ancestor->GetPosition().x, ancestor->GetPosition().y);
    return position;
}

IWidget* CLightWidget::GetHostWidget() const
{
    return m_parent != nullptr ? m_parent->GetHostWidget() : m_hostWidget;
}

IInputManager* CLightWidget::GetInputManager() const
{
    return m_parent != nullptr ? m_parent->GetInputManager() : m_inputManager;
}

void CLightWidget::AttachToHost(IWidget* host, IInputManager* inputManager)
{
    // Uses the input manager of the old tree, so it must run before the parent or the manager
    // changes.
    ForgetSubtree(GetInputManager(), *this);
    if (m_parent != nullptr)
    {
        ILightWidget* parent = m_parent;
        parent->RemoveChild(this);
        m_parent = nullptr;
    }
    // Stored last, because RemoveChild leads to SetParent, which clears both pointers.
    m_hostWidget = host;
    m_inputManager = inputManager;
}

// Tells the whole subtree, including children that are hidden themselves and whose IsShown answer
// stays false. A listener has to ask IsShown for the actual state.
void CLightWidget::OnShownChanged()
{
    m_shownChangedEvent.Notify();
    for (SChild& child : m_children)
        child.widget->OnShownChanged();
}

void CLightWidget::OnAbsolutePositionChanged()
{
    m_absolutePositionChangedEvent.Notify();
    for (SChild& child : m_children)
        child.widget->OnAbsolutePositionChanged();
}

// ---------------------------------------------------------------------------
// The tree

CLightWidget::CChildren::iterator CLightWidget::Find(const ILightWidget* child)
{
    // The index maps a child to its list iterator and avoids a linear search. It relies on a
    // container whose iterators survive insertion and removal of other elements, and it must
    // change together with m_children.
    const auto found = m_childIndex.find(child);
    return found != m_childIndex.end() ? found->second : m_children.end();
}

// SetParent, AddChild and RemoveChild call one another, so a move may start from the child or from
// the parent and both sides end up agreeing. The recursion ends when the parent is already the
// requested one or the child is no longer in the list.
void CLightWidget::SetParent(ILightWidget* parent, bool owned)
{
    ForgetSubtree(GetInputManager(), *this);
    if (parent != m_parent)
    {
        ILightWidget* old = m_parent;
        if (old != nullptr)
            old->RemoveChild(this);
        // Set before AddChild, which calls SetParent again; that inner call then sees the parent
        // it asks for and does not recurse.
        m_parent = parent;
        if (parent != nullptr)
            parent->AddChild(this, owned);
    }
    // A widget with a parent gets host and input manager from it, and a detached one has neither
    // until AttachToHost.
    m_hostWidget = nullptr;
    m_inputManager = nullptr;
}

void CLightWidget::AddChild(ILightWidget* child, bool owned)
{
    if (child == nullptr || child == this)
        return;
    child->SetParent(this, owned);
    // The SetParent call above may already have inserted the child through a nested AddChild.
    // Then, as for a child added twice, only the ownership flag is updated and its place in the
    // order stays.
    auto it = Find(child);
    if (it != m_children.end())
    {
        it->owned = owned;
        return;
    }
    m_children.push_back(SChild{child, owned});
    m_childIndex[child] = std::prev(m_children.end());
    Invalidate(RectangleOf(*child));
}

// Detaches without deleting and returns whether the parent owned the child, so the caller can take
// over that duty. False is also the answer for a widget that is not a child.
bool CLightWidget::RemoveChild(ILightWidget* child)
{
    auto it = Find(child);
    if (it == m_children.end())
        return false;
    const bool owned = it->owned;
    // Taken while the child is still attached. The entry is then erased before SetParent, whose
    // call back into RemoveChild finds nothing and ends there.
    const Core::C2DRectangle old = RectangleOf(*child);
    m_children.erase(it);
    m_childIndex.erase(child);
    child->SetParent(nullptr, true);
    Invalidate(old);
    return owned;
}

void CLightWidget::RemoveAllChildren()
{
    // The list is emptied first: a child that is deleted leaves a list that
    // no longer holds it.
    CChildren children;
    children.swap(m_children);
    m_childIndex.clear();
    for (SChild& child : children)
    {
        Invalidate(RectangleOf(*child.widget));
        if (child.owned)
        {
            // Done while the child is still a complete object; inside its own destructor the
            // derived part has already gone.
            ForgetSubtree(GetInputManager(), *child.widget);
            delete child.widget;
        }
        else
            child.widget->SetParent(nullptr, true);
    }
}

Containers::I2WaysIterator<ILightWidget*>* CLightWidget::GetChildren() const
{
    return new Containers::TStd2WaysIterator<ILightWidget*, CChildren, CChildConverter>(m_children);
}

const Graphics::I2DGraphics* CLightWidget::GetGraphics() const
{
    return const_cast<CLightWidget*>(this)->GetGraphics();
}

void CLightWidget::SetBuffered(bool buffered)
{
    if (buffered == m_recursiveGraphics.buffered)
        return;
    m_recursiveGraphics.buffered = buffered;
    // The bitmap is freed at once; Draw creates another when it needs one.
    if (!buffered)
        m_recursiveGraphics.DeleteBitmap();
}

Core::C2DPoint CLightWidget::GetScreenPosition() const
{
    IWidget* host = GetHostWidget();
    if (host == nullptr)
        return Core::C2DPoint(0, 0);
    Core::C2DPoint point = GetAbsolutePosition();
    WidgetToScreen(*host, point);
    return point;
}

// Turns a point in the widget's own coordinates into screen coordinates. Without a host the point
// is left unchanged, whereas GetScreenPosition answers (0, 0).
void CLightWidget::LocalToScreen(Core::C2DPoint& point) const
{
    IWidget* host = GetHostWidget();
    if (host == nullptr)
        return;
    const Core::C2DPoint absolute = GetAbsolutePosition();
    point += Core::C2DVector(absolute.x, absolute.y);
    WidgetToScreen(*host, point);
}

void CLightWidget::SetSize(const Core::C2DSize& size)
{
    if (m_tearingDown)
        return;
    if (Graphics::I2DGraphics* look = GetGraphics())
        look->SetSize(size);
}

// The size belongs to the look, and a widget without one has the default size. During teardown the
// stored copy is used, because the look may no longer be asked.
Core::C2DSize CLightWidget::GetSize() const
{
    if (m_tearingDown)
        return m_lastSize;
    const Graphics::I2DGraphics* look = GetGraphics();
    return look != nullptr ? look->GetSize() : Core::C2DSize();
}

// Derives the state from the enabled flag, the mouse and the focus, so it must run after these
// have changed. Listeners of the state may delete the widget, which is why the input targets check
// their guard after this call.
void CLightWidget::UpdateState()
{
    m_state.SetValue(ComputeWidgetState(m_enabled, m_mouseTarget.mouseOver, HasFocus()));
}

// ---------------------------------------------------------------------------
// Invalidation

Core::C2DRectangle CLightWidget::RectangleOf(const ILightWidget& widget)
{
    return Core::C2DRectangle(widget.GetPosition(), widget.GetSize());
}

void CLightWidget::OnGraphicsSizeChanged()
{
    // The look already has its new size, so the old area comes from m_lastSize. When a widget
    // shrinks from 100 to 60 wide, this call covers the strip from 60 to 100 that the widget no
    // longer reaches.
    Invalidate(Core::C2DRectangle(Core::C2DPoint(0, 0), m_lastSize));
    Invalidate();
    m_lastSize = GetSize();
}

void CLightWidget::Invalidate()
{
    Invalidate(Core::C2DRectangle(Core::C2DPoint(0, 0), GetSize()));
}

// The rectangle is in this widget's coordinates. A widget that is not shown raises no event
// either, so nothing below runs for it.
void CLightWidget::Invalidate(const Core::C2DRectangle& rectangle)
{
    if (IsEmpty(rectangle) || !IsShown())
        return;
    if (m_parent != nullptr)
    {
        Core::C2DRectangle r = rectangle;
        r += Core::C2DVector(m_position.x, m_position.y);
        const Core::C2DRectangle parentArea(Core::C2DPoint(0, 0), m_parent->GetSize());
        r = r.GetIntersection(parentArea);
        // Limits how many widgets are examined as possible covers. When it runs out, r merely
        // stays larger than necessary and more is repainted.
        int budget = kOccluderBudget;
        if (auto* parent = dynamic_cast<CLightWidget*>(m_parent))
        {
            // Later siblings are drawn over this one, so the search starts right after it. A
            // parent of another class has no reachable list and is walked from the front until
            // this widget turns up, which costs no budget.
            const auto self = parent->Find(this);
            if (self != parent->m_children.end())
            {
                for (auto sibling = std::next(self); sibling != parent->m_children.end() && !IsEmpty(r) && budget > 0;
                     ++sibling)
                    SubtractOccluders(r, *sibling->widget, parentArea, budget);
            }
        }
        else
        {
            CChildWalk walk(m_parent->GetChildren());
            bool later = false;
            for (walk->GoFirst(); !walk->IsAtEnd() && !IsEmpty(r) && budget > 0; walk->GoNext())
            {
                ILightWidget* sibling = walk->GetCurrent();
                if (later)
                    SubtractOccluders(r, *sibling, parentArea, budget);
                else if (sibling == this)
                    later = true;
            }
        }
        m_parent->Invalidate(r);
    }
    else if (m_hostWidget != nullptr)
        m_hostWidget->Invalidate(rectangle);
    // Listeners here get the whole rectangle, not the part left uncovered, because
    // CRecursiveGraphics marks its bitmap stale on this event and the bitmap holds covered areas
    // too.
    m_invalidateEvent.Notify(rectangle);
    m_invalidatedEvent.Notify();
}

// On entry r, clip and the sibling's position are all in the coordinates of the sibling's parent.
// The budget is shared by the whole recursion and counts invisible widgets as well, so it bounds
// the visits at all depths together.
void CLightWidget::SubtractOccluders(Core::C2DRectangle& r, const ILightWidget& sibling,
                                     const Core::C2DRectangle& clip, int& budget)
{
    --budget;
    if (!sibling.IsVisible())
        return;
    Core::C2DRectangle s = RectangleOf(sibling).GetIntersection(clip);
    if (IsEmpty(s))
        return;
    if (!sibling.IsTransparent())
    {
        r.Subtract(s);
        return;
    }
    // Without an overlap nothing inside the sibling can matter, since its children are clipped to
    // it; this saves the budget for others.
    if (IsEmpty(r.GetIntersection(s)))
        return;
    // The children's positions are relative to the sibling, so r and s move into its coordinates.
    // With the sibling at x 30, an r at x 50 becomes 20, and the last line adds the 30 back.
    const Core::C2DVector toSibling(-sibling.GetPosition().x, -sibling.GetPosition().y);
    r += toSibling;
    s += toSibling;
    CChildWalk walk(sibling.GetChildren());
    for (walk->GoFirst(); !walk->IsAtEnd() && !IsEmpty(r) && budget > 0; walk->GoNext())
        SubtractOccluders(r, *walk->GetCurrent(), s, budget);
    r += Core::C2DVector(-toSibling.dx, -toSibling.dy);
}

// Makes the input manager release the widget and all its descendants, so that it keeps no pointer,
// such as the focus, to a widget that leaves the tree or is destroyed.
void CLightWidget::ForgetSubtree(IInputManager* manager, const ILightWidget& widget)
{
    if (manager == nullptr)
        return;
    manager->ReleaseWidget(&widget);
    CChildWalk walk(widget.GetChildren());
    for (walk->GoFirst(); !walk->IsAtEnd(); walk->GoNext())
        ForgetSubtree(manager, *walk->GetCurrent());
}

// ---------------------------------------------------------------------------
// CRecursiveGraphics

CLightWidget::CRecursiveGraphics::CRecursiveGraphics(CLightWidget& owner)
    : widget(&owner), widgetInvalidateCommand(this, &CRecursiveGraphics::OnWidgetInvalidated)
{
    // The event must already be constructed here and must outlive this object, whose destructor
    // disconnects from it. In the widget class m_invalidateEvent therefore has to be declared
    // before m_recursiveGraphics.
    owner.m_invalidateEvent.Connect(widgetInvalidateCommand);
}

CLightWidget::CRecursiveGraphics::~CRecursiveGraphics()
{
    widget->m_invalidateEvent.DisconnectAll(&widgetInvalidateCommand);
    DeleteBitmap();
}

void CLightWidget::CRecursiveGraphics::DeleteBitmap()
{
    delete bitmap;
    bitmap = nullptr;
}

void CLightWidget::CRecursiveGraphics::OnWidgetInvalidated(const Core::C2DRectangle& rectangle)
{
    // Set before notifying, so a listener that draws at once gets a fresh rendering.
    stale = true;
    invalidateEvent.Notify(rectangle);
}

// Draws either directly or through a bitmap. The direct way serves when no buffer is wanted and
// the look applies the opacity itself or the opacity is full; otherwise look and children are
// rendered together and blended once.
void CLightWidget::CRecursiveGraphics::Draw(Graphics::IDrawSurface& surface) const
{
    if (!widget->m_visible)
        return;
    Graphics::I2DGraphics* look = widget->GetGraphics();
    if (look == nullptr)
        return;
    const Core::C2DSize size = look->GetSize();
    surface.SaveState();
    Graphics::Draw::ClipRectangle(surface, Core::C2DRectangle(Core::C2DPoint(0, 0), size));

    const float scaled = widget->m_opacity * 255.0f;
    // Rounds to the nearest step: opacity 0.5 gives 127.5 and so 128, while 0.999 gives 254.7 and
    // so 255, which counts as fully opaque below.
    const int alpha = static_cast<int>(static_cast<double>(scaled) + 0.5);
    bool canApply = false;
    // With children or a buffer the look is drawn opaque, because the opacity is applied to the
    // combined image; blending look and children separately would let the look show through the
    // children.
    if (!widget->m_children.empty() || buffered)
        look->SetOpacity(1.0);
    else
        canApply = look->SetOpacity(widget->m_opacity);

    if (!buffered && (canApply || alpha == 255))
        DrawChildren(surface);
    else if (alpha == 0)
    {
        // Nothing shows.
    }
    else
    {
        if (bitmap != nullptr && !(bitmap->GetSize() == size))
            const_cast<CRecursiveGraphics*>(this)->DeleteBitmap();
        if (bitmap == nullptr)
        {
            bitmap = new Graphics::CDIBBitmap(size, 32);
            stale = true;
        }
        // A buffered bitmap is reused until the widget is invalidated; an unbuffered one is
        // rendered again at each draw that needs it.
        if (stale || !buffered)
        {
            // A transparent widget does not cover its old pixels, so without clearing, the new
            // rendering would mix with the previous one.
            if (widget->IsTransparent())
                bitmap->Clear();
            // If no surface can be created, stale keeps its value and a later draw tries again.
            if (Graphics::IDrawSurface* offscreen = bitmap->CreateDrawSurface(&surface))
            {
                DrawChildren(*offscreen);
                delete offscreen;
                stale = false;
                ++renderCount;
            }
        }
        Graphics::Draw::DrawBitmapWithAlpha(surface, *bitmap, Core::C2DPoint(0, 0), Core::C2DPoint(0, 0), size,
                                            alpha);
    }
    surface.RestoreState();
}

void CLightWidget::CRecursiveGraphics::DrawChildren(Graphics::IDrawSurface& surface) const
{
    // The look comes first and the children follow in list order, so the last one ends up on top.
    // Invalidate depends on this order when it treats later siblings as covers.
    widget->GetGraphics()->Draw(surface);
    for (const SChild& child : widget->m_children)
    {
        if (!child.widget->IsVisible())
            continue;
        surface.SaveState();
        const Core::C2DRectangle r = RectangleOf(*child.widget);
        // The clip is set before the translation because r is in this widget's coordinates; after
        // it the child draws from its own (0, 0). An empty clip skips the child's whole subtree.
        Graphics::Draw::ClipRectangle(surface, r);
        if (!Graphics::Draw::IsClipEmpty(surface))
        {
            surface.GetTransform().Translate(r.x, r.y);
            child.widget->GetRecursiveGraphics()->Draw(surface);
        }
        surface.RestoreState();
    }
}

// The point is in this widget's coordinates and is shifted for each child: x 50 becomes 20 for a
// child at 30. A hit on a descendant counts as a hit here.
bool CLightWidget::CRecursiveGraphics::HitTest(const Core::C2DPoint& point) const
{
    if (widget->HitTest(point))
        return true;
    for (const SChild& child : widget->m_children)
    {
        const Core::C2DPoint at = child.widget->GetPosition();
        if (child.widget->GetRecursiveGraphics()->HitTest(Core::C2DPoint(point.x - at.x, point.y - at.y)))
            return true;
    }
    return false;
}

// The result says whether the opacity can be applied here. A buffered widget accepts it for the
// blending of its bitmap; an unbuffered one with children refuses, and a single look decides for
// itself. The value is stored without raising the widget's opacity event.
bool CLightWidget::CRecursiveGraphics::SetOpacity(double opacity)
{
    if (buffered)
    {
        widget->m_opacity = static_cast<float>(opacity);
        return true;
    }
    if (!widget->m_children.empty())
        return false;
    Graphics::I2DGraphics* look = widget->GetGraphics();
    if (look == nullptr || !look->SetOpacity(opacity))
        return false;
    widget->m_opacity = static_cast<float>(opacity);
    return true;
}

bool CLightWidget::CRecursiveGraphics::IsTransparent() const
{
    const Graphics::I2DGraphics* look = widget->GetGraphics();
    // Without a look nothing fills the area, so it counts as transparent.
    return look == nullptr || look->IsTransparent();
}

void CLightWidget::CRecursiveGraphics::SetSize(const Core::C2DSize& size) { widget->SetSize(size); }

Core::C2DSize CLightWidget::CRecursiveGraphics::GetSize() const { return widget->GetSize(); }

Core::IEventProvider& CLightWidget::CRecursiveGraphics::GetSizeChangedEventProvider() const
{
    return widget->GetGraphics()->GetSizeChangedEventProvider();
}

// ---------------------------------------------------------------------------
// CLightMouseTarget
//
// Each step stops when a handler deleted the widget.

#define TAVREL_LIGHT_PLAIN_MOUSE(NAME, EVENT_TYPE)                                                                \
    void CLightWidget::CLightMouseTarget::NAME(const EVENT_TYPE& event)                                          \
    {                                                                                                            \
        CLifeGuard guard(widget);                                                                                \
        widget.GetOwnMouseTarget()->NAME(event);                                                                 \
        if (!guard.IsDeleted())                                                                                  \
            widget.m_inputEvent.Notify(event);                                                                   \
    }

// These events leave mouseOver, state and focus alone: the widget's own target comes first, then
// the general input event.
TAVREL_LIGHT_PLAIN_MOUSE(OnLeftButtonUp, IMouseEvent)
TAVREL_LIGHT_PLAIN_MOUSE(OnLeftClick, IMouseEvent)
TAVREL_LIGHT_PLAIN_MOUSE(OnLeftDoubleClick, IMouseEvent)
TAVREL_LIGHT_PLAIN_MOUSE(OnRightButtonUp, IMouseEvent)
TAVREL_LIGHT_PLAIN_MOUSE(OnRightClick, IMouseEvent)
TAVREL_LIGHT_PLAIN_MOUSE(OnRightDoubleClick, IMouseEvent)
TAVREL_LIGHT_PLAIN_MOUSE(OnMouseMove, IMouseEvent)
TAVREL_LIGHT_PLAIN_MOUSE(OnMouseDrag, IMouseEvent)
TAVREL_LIGHT_PLAIN_MOUSE(OnMouseWheel, IMouseWheelEvent)

#undef TAVREL_LIGHT_PLAIN_MOUSE

void CLightWidget::CLightMouseTarget::OnLeftButtonDown(const IMouseEvent& event)
{
    CLifeGuard guard(widget);
    // A press implies that the pointer is inside, even if no enter event came before it.
    mouseOver = true;
    widget.UpdateState();
    if (guard.IsDeleted())
        return;
    widget.GetOwnMouseTarget()->OnLeftButtonDown(event);
    if (guard.IsDeleted())
        return;
    widget.m_inputEvent.Notify(event);
    // Focus comes last, after the handlers, and only if they left the widget alive.
    if (!guard.IsDeleted())
        widget.SetFocus(true);
}

void CLightWidget::CLightMouseTarget::OnRightButtonDown(const IMouseEvent& event)
{
    CLifeGuard guard(widget);
    mouseOver = true;
    widget.UpdateState();
    if (guard.IsDeleted())
        return;
    widget.GetOwnMouseTarget()->OnRightButtonDown(event);
    if (guard.IsDeleted())
        return;
    widget.m_inputEvent.Notify(event);
    if (!guard.IsDeleted())
        widget.SetFocus(true);
}

void CLightWidget::CLightMouseTarget::OnMouseEnter(const IMouseEvent& event)
{
    CLifeGuard guard(widget);
    mouseOver = true;
    widget.UpdateState();
    if (guard.IsDeleted())
        return;
    widget.GetOwnMouseTarget()->OnMouseEnter(event);
    if (guard.IsDeleted())
        return;
    widget.m_inputEvent.Notify(event);
    if (guard.IsDeleted())
        return;
    widget.m_mouseOverChangedEvent.Notify();
    // The guard is tested first because autoFocus is part of this target, which dies with the
    // widget.
    if (guard.IsDeleted() || !autoFocus)
        return;
    IWidget* host = widget.GetHostWidget();
    // Hovering over a window that is not active must not move the focus.
    if (host != nullptr && IsWindowActive(*host))
        widget.SetFocus(true);
}

void CLightWidget::CLightMouseTarget::OnMouseHover(const IMouseEvent& event)
{
    CLifeGuard guard(widget);
    mouseOver = true;
    widget.UpdateState();
    if (guard.IsDeleted())
        return;
    widget.GetOwnMouseTarget()->OnMouseHover(event);
    if (guard.IsDeleted())
        return;
    widget.m_inputEvent.Notify(event);
    if (!guard.IsDeleted())
        widget.m_pointEvent.Notify(event.GetPosition());
}

void CLightWidget::CLightMouseTarget::OnMouseLeave(const IEvent& event)
{
    CLifeGuard guard(widget);
    // Cleared before UpdateState, which reads it to work out the state.
    mouseOver = false;
    widget.UpdateState();
    if (guard.IsDeleted())
        return;
    widget.GetOwnMouseTarget()->OnMouseLeave(event);
    if (guard.IsDeleted())
        return;
    widget.m_inputEvent.Notify(event);
    if (!guard.IsDeleted())
        widget.m_mouseOverChangedEvent.Notify();
}

// ---------------------------------------------------------------------------
// CLightKeyboardTarget

#define TAVREL_LIGHT_KEY(NAME)                                                                                    \
    void CLightWidget::CLightKeyboardTarget::NAME(const IKeyEvent& event)                                        \
    {                                                                                                            \
        CLifeGuard guard(widget);                                                                                \
        widget.GetOwnKeyboardTarget()->NAME(event);                                                              \
        if (!guard.IsDeleted())                                                                                  \
            widget.m_inputEvent.Notify(event);                                                                   \
    }

TAVREL_LIGHT_KEY(OnKeyDown)
TAVREL_LIGHT_KEY(OnKeyUp)
TAVREL_LIGHT_KEY(OnKeyNotification)

#undef TAVREL_LIGHT_KEY

bool CLightWidget::CLightKeyboardTarget::AcceptsKey(const IKeyEvent& event)
{
    CLifeGuard guard(widget);
    // Kept in a local so that the answer can be returned even if a listener deletes the widget.
    const bool accepts = widget.GetOwnKeyboardTarget()->AcceptsKey(event);
    if (!guard.IsDeleted())
        widget.m_inputEvent.Notify(event);
    return accepts;
}

void CLightWidget::CLightKeyboardTarget::OnFocusGained(const IEvent& event)
{
    CLifeGuard guard(widget);
    // The state is computed from HasFocus, which asks the input manager, so the manager must
    // already name this widget as focused when it sends the event.
    widget.UpdateState();
    if (guard.IsDeleted())
        return;
    widget.GetOwnKeyboardTarget()->OnFocusGained(event);
    if (guard.IsDeleted())
        return;
    widget.m_inputEvent.Notify(event);
    if (!guard.IsDeleted())
        widget.m_focusChangedEvent.Notify();
}

void CLightWidget::CLightKeyboardTarget::OnFocusLost(const IEvent& event)
{
    CLifeGuard guard(widget);
    // Likewise, the manager must have stopped naming this widget by now, or the state would still
    // show the focus.
    widget.UpdateState();
    if (guard.IsDeleted())
        return;
    widget.GetOwnKeyboardTarget()->OnFocusLost(event);
    if (guard.IsDeleted())
        return;
    widget.m_inputEvent.Notify(event);
    if (!guard.IsDeleted())
        widget.m_focusChangedEvent.Notify();
}

} // namespace GUI
} // namespace Tavrel
