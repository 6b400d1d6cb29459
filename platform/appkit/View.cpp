/*
 * Builds the native classes for responders, views, controls and buttons, and holds the view tree
 * behind them. A view owns its subviews through a retain, points back to its superview and window
 * without one, and has its superview as next responder, so an unhandled event climbs the tree.
 * Geometry lives in each view's own coordinates and is converted through the superview chain to
 * window coordinates, in which changes are reported to the window as dirty rectangles. Methods
 * that subclasses may override are mostly reached by sending the message rather than by a direct
 * C++ call. Code that runs such hooks works on copies of the subview list and often holds an extra
 * retain, since a handler may change the tree or drop the last reference.
 */
#include <algorithm>
#include <cmath>

#include "platform/appkit/Controls.h"

using namespace Tavrel::Platform;

namespace {

// The root behaviour of an event message: the next responder gets it.
void ForwardToNextResponder(id self, SEL selector, id event)
{
    // An event that no class on the way handles climbs one responder per call and is dropped
    // quietly where the chain ends.
    NSResponder* next = static_cast<NSResponder*>(self)->NextResponder();
    if (next != nullptr)
        Send<void>(next, selector, event);
}

// Each of these selectors takes a single object argument, so one forwarding function with one
// signature can serve the whole table.
const char* const kEventSelectors[] = {
    "mouseDown:",     "mouseUp:",          "rightMouseDown:",   "rightMouseUp:",   "otherMouseDown:",
    "otherMouseUp:",  "mouseMoved:",       "mouseDragged:",     "rightMouseDragged:", "otherMouseDragged:",
    "mouseEntered:",  "mouseExited:",      "scrollWheel:",      "keyDown:",        "keyUp:",
    "flagsChanged:",
};

} // namespace

// ---------------------------------------------------------------------------
// NSResponder

NSResponder::NSResponder(Class cls) : CObject(cls) {}

// The function-local static runs BuildClass once, on first use. Each subclass asks for its
// superclass through the same kind of getter, so a superclass is registered before its subclass
// whatever the order of the calls.
Class NSResponder::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSResponder::BuildClass()
{
    Class cls = AllocateNativeClass<NSResponder>("NSResponder", GetRootClass());
    AddMethod<&NSResponder::NextResponder>(cls, "nextResponder");
    AddMethod<&NSResponder::SetNextResponder>(cls, "setNextResponder:");
    AddMethod<&NSResponder::AcceptsFirstResponder>(cls, "acceptsFirstResponder");
    AddMethod<&NSResponder::BecomeFirstResponder>(cls, "becomeFirstResponder");
    AddMethod<&NSResponder::ResignFirstResponder>(cls, "resignFirstResponder");
    // Registered on the root of the hierarchy, so a subclass that adds its own "mouseDown:"
    // replaces the forwarding for that event alone and the others still travel on.
    for (const char* selector : kEventSelectors)
        AddMethod(cls, selector, &ForwardToNextResponder);
    objc_registerClassPair(cls);
    return cls;
}

// ---------------------------------------------------------------------------
// NSView

NSView::NSView(Class cls) : NSResponder(cls) {}

// Objects that may outlive the view must lose their pointers to it first: the notification center,
// tracking areas, the window and the subviews.
NSView::~NSView()
{
    NSNotificationCenter::GetDefault()->ForgetObserver(this);
    for (NSTrackingArea* area : m_trackingAreas)
    {
        // Someone else may still hold the area, so its back pointer is cleared before this view
        // gives up its own reference.
        area->SetView(nullptr);
        area->Release();
    }
    m_trackingAreas.clear();
    if (m_trackingAreaArray != nullptr)
        m_trackingAreaArray->Release();
    // The window keeps plain pointers to its first responder and to the view that took the mouse
    // press; either could be this view.
    if (m_window != nullptr)
        m_window->ForgetResponder(this);
    // The list is emptied before any subview is released, so code that runs during those releases
    // finds no half-destroyed entries in m_subviews.
    std::vector<NSView*> subviews;
    subviews.swap(m_subviews);
    for (NSView* view : subviews)
    {
        view->m_superview = nullptr;
        view->SetNextResponder(nullptr);
        view->Release();
    }
    if (m_subviewArray != nullptr)
        m_subviewArray->Release();
}

Class NSView::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

// A method can be reached by message only if it is listed here under its selector. One that is
// sent by name elsewhere, such as "setFrameOrigin:" from SetFrame, stops working if its entry
// goes.
Class NSView::BuildClass()
{
    Class cls = AllocateNativeClass<NSView>("NSView", NSResponder::GetNativeClass());
    AddMethod<&NSView::InitWithFrame>(cls, "initWithFrame:");
    AddMethod<&NSView::Init>(cls, "init");
    AddMethod<&NSView::Frame>(cls, "frame");
    AddMethod<&NSView::Bounds>(cls, "bounds");
    AddMethod<&NSView::SetFrame>(cls, "setFrame:");
    AddMethod<&NSView::SetFrameOrigin>(cls, "setFrameOrigin:");
    AddMethod<&NSView::SetFrameSize>(cls, "setFrameSize:");
    AddMethod<&NSView::Superview>(cls, "superview");
    AddMethod<&NSView::Subviews>(cls, "subviews");
    AddMethod<&NSView::Window>(cls, "window");
    AddMethod<&NSView::AddSubview>(cls, "addSubview:");
    AddMethod<&NSView::AddSubviewPositioned>(cls, "addSubview:positioned:relativeTo:");
    AddMethod<&NSView::RemoveFromSuperview>(cls, "removeFromSuperview");
    AddMethod<&NSView::IsFlipped>(cls, "isFlipped");
    AddMethod<&NSView::IsOpaque>(cls, "isOpaque");
    AddMethod<&NSView::IsHiddenMethod>(cls, "isHidden");
    AddMethod<&NSView::SetHidden>(cls, "setHidden:");
    AddMethod<&NSView::IsHiddenOrHasHiddenAncestor>(cls, "isHiddenOrHasHiddenAncestor");
    AddMethod<&NSView::SetNeedsDisplay>(cls, "setNeedsDisplay:");
    AddMethod<&NSView::SetNeedsDisplayInRect>(cls, "setNeedsDisplayInRect:");
    AddMethod<&NSView::NeedsDisplayMethod>(cls, "needsDisplay");
    AddMethod<&NSView::HitTest>(cls, "hitTest:");
    AddMethod<&NSView::ConvertPointFromView>(cls, "convertPoint:fromView:");
    AddMethod<&NSView::ConvertPointToView>(cls, "convertPoint:toView:");
    AddMethod<&NSView::DrawRect>(cls, "drawRect:");
    AddMethod<&NSView::ViewDidMoveToWindow>(cls, "viewDidMoveToWindow");
    AddMethod<&NSView::ViewWillMoveToWindow>(cls, "viewWillMoveToWindow:");
    AddMethod<&NSView::ViewDidHide>(cls, "viewDidHide");
    AddMethod<&NSView::ViewDidUnhide>(cls, "viewDidUnhide");
    AddMethod<&NSView::AcceptsFirstMouse>(cls, "acceptsFirstMouse:");
    AddMethod<&NSView::Display>(cls, "display");
    AddMethod<&NSView::DisplayIfNeeded>(cls, "displayIfNeeded");
    AddMethod<&NSView::LockFocus>(cls, "lockFocus");
    AddMethod<&NSView::UnlockFocus>(cls, "unlockFocus");
    AddMethod<&NSView::GetRectsBeingDrawn>(cls, "getRectsBeingDrawn:count:");
    AddMethod<&NSView::VisibleRect>(cls, "visibleRect");
    AddMethod<&NSView::AlphaValue>(cls, "alphaValue");
    AddMethod<&NSView::SetAlphaValue>(cls, "setAlphaValue:");
    AddMethod<&NSView::PostsFrameChangedNotificationsMethod>(cls, "postsFrameChangedNotifications");
    AddMethod<&NSView::SetPostsFrameChangedNotifications>(cls, "setPostsFrameChangedNotifications:");
    AddMethod<&NSView::AddTrackingArea>(cls, "addTrackingArea:");
    AddMethod<&NSView::RemoveTrackingArea>(cls, "removeTrackingArea:");
    AddMethod<&NSView::TrackingAreas>(cls, "trackingAreas");
    AddMethod<&NSView::UpdateTrackingAreas>(cls, "updateTrackingAreas");
    AddMethod<&NSView::CanBecomeKeyView>(cls, "canBecomeKeyView");
    AddMethod<&NSView::AddToolTipRect>(cls, "addToolTipRect:owner:userData:");
    AddMethod<&NSView::RemoveToolTip>(cls, "removeToolTip:");
    AddMethod<&NSView::RemoveAllToolTips>(cls, "removeAllToolTips");
    AddMethod<&NSView::PerformKeyEquivalent>(cls, "performKeyEquivalent:");
    objc_registerClassPair(cls);
    return cls;
}

void NSView::ClearDirtyRects()
{
    m_dirtyRects.clear();
    m_needsDisplay = false;
}

// Asked by message so that a subclass answering "isFlipped" differently is respected by the
// coordinate conversions.
bool NSView::IsFlippedByMessage() { return Send<bool>(this, "isFlipped"); }

NSView* NSView::InitWithFrame(NSRect frame)
{
    m_frame = frame;
    return this;
}

// Goes through "initWithFrame:" so a subclass that overrides only that initialiser is still set up
// when created with plain "init".
id NSView::Init() { return Send<id>(this, "initWithFrame:", NSRect{{0, 0}, {0, 0}}); }

NSRect NSView::Bounds() const { return NSRect{{0, 0}, m_frame.size}; }

// Origin and size go out as separate messages so overrides of either one take part. A change of
// both can therefore post the frame notification twice, the first time with the new origin and the
// old size.
void NSView::SetFrame(NSRect frame)
{
    Send<void>(this, "setFrameOrigin:", frame.origin);
    Send<void>(this, "setFrameSize:", frame.size);
}

void NSView::SetFrameOrigin(NSPoint origin)
{
    if (NSEqualPoints(origin, m_frame.origin))
        return;
    // The area is marked once with the old origin and once with the new, because the place the
    // view leaves has to be redrawn as well as the place it arrives at.
    MarkWindowDirty(GetRectInWindow());
    m_frame.origin = origin;
    MarkWindowDirty(GetRectInWindow());
    PostFrameChanged();
}

void NSView::SetFrameSize(NSSize size)
{
    if (size.width == m_frame.size.width && size.height == m_frame.size.height)
        return;
    MarkWindowDirty(GetRectInWindow());
    m_frame.size = size;
    MarkWindowDirty(GetRectInWindow());
    PostFrameChanged();
}

void NSView::PostFrameChanged()
{
    if (!m_postsFrameChanged)
        return;
    // An observer may release the view while the notification is being delivered; this retain
    // keeps it alive until the send has returned.
    Retain();
    Send<void>(NSNotificationCenter::GetDefault(), "postNotificationName:object:", NSViewFrameDidChangeNotification,
               static_cast<id>(this));
    Release();
}

// Takes window coordinates. A view without a window, or one hidden directly or through an
// ancestor, marks nothing, which is why SetHidden has to choose its moment for calling this.
void NSView::MarkWindowDirty(NSRect rect)
{
    if (m_window != nullptr && !IsHiddenOrHasHiddenAncestor())
        m_window->MarkDirty(rect);
}

// Two opposite corners are converted and put in order again, because a difference in flipping
// swaps them. A flipped view 100 high at y 10 in an unflipped parent at the window's origin maps
// its corners to y 110 and y 10; the minimum gives 10 and the difference 100.
NSRect NSView::GetRectInWindow()
{
    const NSPoint a = ConvertToWindow(NSPoint{0, 0});
    const NSPoint b = ConvertToWindow(NSPoint{m_frame.size.width, m_frame.size.height});
    return NSMakeRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

namespace {

// The overlap of two rectangles, or a zero rectangle at the origin if they only touch or lie
// apart. For (0, 0, 100, 100) and (80, 50, 40, 100) the result is (80, 50, 20, 50).
NSRect Intersection(NSRect a, NSRect b)
{
    const CGFloat x0 = std::max(a.origin.x, b.origin.x);
    const CGFloat y0 = std::max(a.origin.y, b.origin.y);
    const CGFloat x1 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const CGFloat y1 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    if (x1 <= x0 || y1 <= y0)
        return NSMakeRect(0, 0, 0, 0);
    return NSMakeRect(x0, y0, x1 - x0, y1 - y0);
}

} // namespace

// Clips the view against each ancestor in window coordinates, the one space they share, then
// converts what is left back to the view's own coordinates. Once an intersection comes out empty
// it stays empty through the remaining ancestors.
NSRect NSView::GetVisibleRect()
{
    if (IsHiddenOrHasHiddenAncestor())
        return NSMakeRect(0, 0, 0, 0);
    NSRect visible = GetRectInWindow();
    for (NSView* view = m_superview; view != nullptr; view = view->m_superview)
        visible = Intersection(visible, view->GetRectInWindow());
    if (visible.size.width <= 0 || visible.size.height <= 0)
        return NSMakeRect(0, 0, 0, 0);
    const NSPoint a = ConvertFromWindow(visible.origin);
    const NSPoint b = ConvertFromWindow(NSPoint{visible.origin.x + visible.size.width,
                                                visible.origin.y + visible.size.height});
    return NSMakeRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

void NSView::SetAlphaValue(CGFloat alpha)
{
    // Clamped before the comparison, so asking an opaque view for 1.5 counts as no change and
    // causes no redraw.
    alpha = std::min<CGFloat>(1, std::max<CGFloat>(0, alpha));
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    MarkWindowDirty(GetRectInWindow());
}

NSInteger NSView::AddToolTipRect(NSRect rect, id owner, void* userData)
{
    static NSInteger s_lastTag = 0;
    // The counter is shared by all views, so a tag is unique across them. The first tag is 1, and
    // 0 is not handed out.
    const NSInteger tag = ++s_lastTag;
    m_toolTips.push_back(CToolTip{tag, rect, owner, userData});
    return tag;
}

void NSView::RemoveToolTip(NSInteger tag)
{
    m_toolTips.erase(std::remove_if(m_toolTips.begin(), m_toolTips.end(),
                                    [tag](const CToolTip& tip) { return tip.tag == tag; }),
                     m_toolTips.end());
}

// Asks the subviews in list order, depth first, and reports whether one of them took the key. A
// plain view takes nothing itself; an override is what returns true.
bool NSView::PerformKeyEquivalent(NSEvent* event)
{
    if (m_hidden)
        return false;
    Retain();
    // Handling a key may remove or release views, so the loop runs over a copy whose entries are
    // retained up front.
    const std::vector<NSView*> subviews = m_subviews;
    for (NSView* view : subviews)
        view->Retain();
    bool taken = false;
    for (NSView* view : subviews)
    {
        // Once the key is taken no further view is asked, but the loop runs on because the
        // remaining views still have to be released.
        if (!taken && Send<bool>(view, "performKeyEquivalent:", static_cast<id>(event)))
            taken = true;
        view->Release();
    }
    Release();
    return taken;
}

bool NSView::CanBecomeKeyView()
{
    return !IsHiddenOrHasHiddenAncestor() && Send<bool>(this, "acceptsFirstResponder");
}

// An area belongs to one view at a time: it is taken from its previous view before it joins this
// one. Adding it again to the same view changes nothing, so it cannot be listed or retained twice.
void NSView::AddTrackingArea(NSTrackingArea* area)
{
    if (area == nullptr || area->GetView() == this)
        return;
    if (NSView* previous = area->GetView())
        Send<void>(previous, "removeTrackingArea:", area);
    area->Retain();
    area->SetView(this);
    area->inside = false;
    m_trackingAreas.push_back(area);
}

// An area that is not in this view's list is ignored. The release comes last because it may free
// the area, and the lines before it still write to it.
void NSView::RemoveTrackingArea(NSTrackingArea* area)
{
    auto found = std::find(m_trackingAreas.begin(), m_trackingAreas.end(), area);
    if (found == m_trackingAreas.end())
        return;
    m_trackingAreas.erase(found);
    area->SetView(nullptr);
    area->inside = false;
    area->Release();
}

// The view owns one array and refills it on each call. A caller that keeps the pointer will see
// its contents change at the next call, and should copy them if it needs a snapshot.
NSArray* NSView::TrackingAreas()
{
    if (m_trackingAreaArray == nullptr)
        m_trackingAreaArray = NSArray::Create({});
    m_trackingAreaArray->Assign(std::vector<id>(m_trackingAreas.begin(), m_trackingAreas.end()));
    return m_trackingAreaArray;
}

NSArray* NSView::Subviews()
{
    if (m_subviewArray == nullptr)
        m_subviewArray = NSArray::Create({});
    m_subviewArray->Assign(std::vector<id>(m_subviews.begin(), m_subviews.end()));
    return m_subviewArray;
}

void NSView::AddSubview(NSView* view) { AddSubviewPositioned(view, NSWindowAbove, nullptr); }

// Inserts the view behind or in front of a sibling; the list runs from back to front. With [A, B,
// C], placing D above A gives [A, D, B, C]. Without a matching sibling, below means the very back
// and any other place the very front.
void NSView::AddSubviewPositioned(NSView* view, NSInteger place, NSView* relativeTo)
{
    if (view == nullptr || view == this)
        return;
    if (view->m_superview == this)
        RemoveSubviewEntry(view); // only a new place among the same siblings
    else
    {
        // Retained before it leaves the old superview, whose release might otherwise be the last.
        // This reference becomes the new superview's; the reordering branch above keeps the one
        // already held.
        view->Retain();
        if (view->m_superview != nullptr)
        {
            Send<void>(view, "removeFromSuperview");
        }
        view->m_superview = this;
        view->SetNextResponder(this);
    }
    // Looked up only after the view itself has been taken out, since erasing shifts the entries. A
    // view placed relative to itself is therefore not found and goes to an end of the list.
    auto reference = std::find(m_subviews.begin(), m_subviews.end(), relativeTo);
    if (place == NSWindowBelow)
        m_subviews.insert(reference != m_subviews.end() ? reference : m_subviews.begin(), view);
    else
        m_subviews.insert(reference != m_subviews.end() ? reference + 1 : m_subviews.end(), view);
    // Does nothing when the window is unchanged, so a mere reordering sends no window messages;
    // the redraw on the next line is still needed to show the new order.
    view->MoveToWindow(m_window);
    view->MarkWindowDirty(view->GetRectInWindow());
}

// Only unlinks the entry. The superview's reference stays with the caller, which either reuses it
// for a new place or releases it.
void NSView::RemoveSubviewEntry(NSView* view)
{
    m_subviews.erase(std::remove(m_subviews.begin(), m_subviews.end(), view), m_subviews.end());
}

void NSView::RemoveFromSuperview()
{
    NSView* superview = m_superview;
    if (superview == nullptr)
        return;
    // Must come first: the rectangle is worked out through the superview chain and reported to the
    // window, and both links are cut below.
    MarkWindowDirty(GetRectInWindow());
    superview->RemoveSubviewEntry(this);
    m_superview = nullptr;
    SetNextResponder(nullptr);
    MoveToWindow(nullptr);
    // Gives up the superview's reference, which may destroy this view, so nothing may touch the
    // object after this line.
    Release();
}

// Moves a whole subtree to another window, or to none. The view hears "viewWillMoveToWindow:"
// while it still has its old window, then its subviews move, and "viewDidMoveToWindow" follows
// once they are all in place.
void NSView::MoveToWindow(NSWindow* window)
{
    if (window == m_window)
        return;
    Retain();
    Send<void>(this, "viewWillMoveToWindow:", window);
    if (m_window != nullptr)
        m_window->ForgetResponder(this);
    // The pointer was last tracked in the old window, so the areas start again as not entered.
    for (NSTrackingArea* area : m_trackingAreas)
        area->inside = false;
    m_window = window;
    const std::vector<NSView*> subviews = m_subviews;
    for (NSView* view : subviews)
        view->MoveToWindow(window);
    Send<void>(this, "viewDidMoveToWindow");
    Release();
}

void NSView::SetHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    // MarkWindowDirty ignores hidden views, so the area is marked before the flag is set when
    // hiding and after it is cleared when showing.
    if (hidden)
        MarkWindowDirty(GetRectInWindow());
    m_hidden = hidden;
    if (!hidden)
        MarkWindowDirty(GetRectInWindow());
    // Under a hidden ancestor the view was invisible before and stays so; the flag is stored, but
    // no hide or unhide message is due.
    if (m_superview != nullptr && m_superview->IsHiddenOrHasHiddenAncestor())
        return; // nothing shows or hides
    if (hidden && m_window != nullptr)
        m_window->ForgetResponder(this);
    NotifyHiddenChange(hidden);
}

void NSView::NotifyHiddenChange(bool hidden)
{
    Send<void>(this, hidden ? "viewDidHide" : "viewDidUnhide");
    const std::vector<NSView*> subviews = m_subviews;
    for (NSView* view : subviews)
    {
        // A subview with its own hidden flag stays invisible either way, so it and everything
        // under it are left out.
        if (!view->m_hidden)
            view->NotifyHiddenChange(hidden);
    }
}

bool NSView::IsHiddenOrHasHiddenAncestor() const
{
    for (const NSView* view = this; view != nullptr; view = view->m_superview)
    {
        if (view->m_hidden)
            return true;
    }
    return false;
}

// The flag and the rectangle, in the view's own coordinates, are recorded even without a window.
// Passing false drops every pending rectangle, not just the last one.
void NSView::SetNeedsDisplay(bool needs)
{
    if (!needs)
    {
        ClearDirtyRects();
        return;
    }
    m_needsDisplay = true;
    m_dirtyRects.push_back(Bounds());
    MarkWindowDirty(GetRectInWindow());
}

void NSView::SetNeedsDisplayInRect(NSRect rect)
{
    m_needsDisplay = true;
    m_dirtyRects.push_back(rect);
    // An empty rectangle still sets the flag and is listed, but there is no area to report to the
    // window.
    if (m_window == nullptr || rect.size.width <= 0 || rect.size.height <= 0)
        return;
    const NSPoint a = ConvertToWindow(rect.origin);
    const NSPoint b = ConvertToWindow(NSPoint{rect.origin.x + rect.size.width, rect.origin.y + rect.size.height});
    // Clipped to the view's own area, so a rectangle reaching past its edges does not make the
    // window redraw its neighbours.
    MarkWindowDirty(Intersection(
        NSMakeRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)),
        GetRectInWindow()));
}

// Adds the frame's origin and mirrors y if the view and its superview differ in flipping. With
// origin y 10 and height 100, a point at y 30 becomes 40 when they agree and 10 + 100 - 30 = 80
// when they differ. A view without a superview is measured against an unflipped space.
NSPoint NSView::ToSuperview(NSPoint point)
{
    const bool flipped = IsFlippedByMessage();
    const bool superFlipped = m_superview != nullptr && m_superview->IsFlippedByMessage();
    NSPoint result{m_frame.origin.x + point.x, 0};
    result.y = flipped == superFlipped ? m_frame.origin.y + point.y : m_frame.origin.y + m_frame.size.height - point.y;
    return result;
}

// The exact inverse of ToSuperview, and the two must be changed together: with the same frame and
// differing flips, 80 becomes 100 - (80 - 10) = 30 again.
NSPoint NSView::FromSuperview(NSPoint point)
{
    const bool flipped = IsFlippedByMessage();
    const bool superFlipped = m_superview != nullptr && m_superview->IsFlippedByMessage();
    NSPoint result{point.x - m_frame.origin.x, 0};
    result.y = flipped == superFlipped ? point.y - m_frame.origin.y : m_frame.size.height - (point.y - m_frame.origin.y);
    return result;
}

NSPoint NSView::ConvertToWindow(NSPoint point)
{
    for (NSView* view = this; view != nullptr; view = view->m_superview)
        point = view->ToSuperview(point);
    return point;
}

NSPoint NSView::ConvertFromWindow(NSPoint point)
{
    // The conversion has to start at the outermost view, but the links lead only upwards, so the
    // chain is collected first and walked backwards.
    std::vector<NSView*> chain;
    for (NSView* view = this; view != nullptr; view = view->m_superview)
        chain.push_back(view);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = (*it)->FromSuperview(point);
    return point;
}

// Finds the frontmost view under a point given in the superview's coordinates. A parent rejects
// points outside itself before asking its subviews, so a part of a subview that sticks out of its
// parent cannot be hit.
NSView* NSView::HitTest(NSPoint pointInSuperview)
{
    if (m_hidden)
        return nullptr;
    const NSPoint local = FromSuperview(pointInSuperview);
    // The range is half open: in a view 100 wide, x 0 hits and x 100 does not, so views sitting
    // side by side do not both claim the shared edge.
    if (local.x < 0 || local.y < 0 || local.x >= m_frame.size.width || local.y >= m_frame.size.height)
        return nullptr;
    const std::vector<NSView*> subviews = m_subviews;
    // Walked from the end because later entries lie in front. Each subview gets the point in this
    // view's coordinates, which are its superview coordinates.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
    {
        if (NSView* hit = Send<NSView*>(*it, "hitTest:", local))
            return hit;
    }
    return this;
}

// A null view stands for the window, both here and in ConvertPointToView, so the point is then
// read as window coordinates.
NSPoint NSView::ConvertPointFromView(NSPoint point, NSView* view)
{
    return ConvertFromWindow(view != nullptr ? view->ConvertToWindow(point) : point);
}

NSPoint NSView::ConvertPointToView(NSPoint point, NSView* view)
{
    const NSPoint inWindow = ConvertToWindow(point);
    return view != nullptr ? view->ConvertFromWindow(inWindow) : inWindow;
}

// ---------------------------------------------------------------------------
// NSControl and NSButton

NSControl::NSControl(Class cls) : NSView(cls) {}

Class NSControl::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSControl::BuildClass()
{
    Class cls = AllocateNativeClass<NSControl>("NSControl", NSView::GetNativeClass());
    AddMethod<&NSControl::IsEnabled>(cls, "isEnabled");
    AddMethod<&NSControl::SetEnabled>(cls, "setEnabled:");
    AddMethod<&NSControl::Target>(cls, "target");
    AddMethod<&NSControl::SetTarget>(cls, "setTarget:");
    AddMethod<&NSControl::Action>(cls, "action");
    AddMethod<&NSControl::SetAction>(cls, "setAction:");
    AddMethod<&NSControl::Tag>(cls, "tag");
    AddMethod<&NSControl::SetTag>(cls, "setTag:");
    AddMethod<&NSControl::SendActionTo>(cls, "sendAction:to:");
    objc_registerClassPair(cls);
    return cls;
}

void NSControl::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Send<void>(this, "setNeedsDisplay:", YES);
}

// Returns false if the action or the target is missing; no other receiver is looked for. The
// control passes itself as the action's argument.
bool NSControl::SendActionTo(SEL action, id target)
{
    if (action == nullptr || target == nullptr)
        return false;
    Send<void>(target, action, static_cast<id>(this));
    return true;
}

NSButton::NSButton(Class cls) : NSControl(cls), m_title(NSString::Create("")), m_cell(new NSButtonCell)
{
    m_cell->SetControl(this);
}

NSButton::~NSButton()
{
    // The window retains its default button's cell, so a cell can outlive its button. Clearing the
    // pointer turns later clicks on it into no action.
    m_cell->SetControl(nullptr);
    m_cell->Release();
    m_title->Release();
}

Class NSButton::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSButton::BuildClass()
{
    Class cls = AllocateNativeClass<NSButton>("NSButton", NSControl::GetNativeClass());
    AddMethod<&NSButton::Title>(cls, "title");
    AddMethod<&NSButton::SetTitle>(cls, "setTitle:");
    AddMethod<&NSButton::PerformClick>(cls, "performClick:");
    AddMethod<&NSButton::State>(cls, "state");
    AddMethod<&NSButton::SetState>(cls, "setState:");
    AddMethod<&NSButton::SetButtonType>(cls, "setButtonType:");
    AddMethod<&NSButton::SetBezelStyle>(cls, "setBezelStyle:");
    AddMethod<&NSButton::AllowsMixedState>(cls, "allowsMixedState");
    AddMethod<&NSButton::SetAllowsMixedState>(cls, "setAllowsMixedState:");
    AddMethod<&NSButton::Cell>(cls, "cell");
    AddMethod<&NSButton::MouseDown>(cls, "mouseDown:");
    AddMethod<&NSButton::MouseUp>(cls, "mouseUp:");
    AddMethod<&NSButton::AcceptsFirstResponder>(cls, "acceptsFirstResponder");
    AddMethod<&NSButton::DrawRect>(cls, "drawRect:");
    objc_registerClassPair(cls);
    return cls;
}

void NSButton::SetTitle(NSString* title)
{
    // The copy is made before the old title is released, so passing the button's own current title
    // works.
    NSString* text = NSString::Create(title != nullptr ? title->GetUTF8() : "");
    m_title->Release();
    m_title = text;
    Send<void>(this, "setNeedsDisplay:", YES);
}

void NSButton::SetState(NSInteger state)
{
    if (state == m_state)
        return;
    m_state = state;
    Send<void>(this, "setNeedsDisplay:", YES);
}

void NSButton::PerformClick(id)
{
    if (!Send<bool>(this, "isEnabled"))
        return;
    // For these two types a click flips the state, and any nonzero state goes to 0. It happens
    // before the action is sent, so the target already reads the new state.
    if (m_buttonType == 1 || m_buttonType == 3)
        Send<void>(this, "setState:", NSInteger(m_state != 0 ? 0 : 1));
    Send<bool>(this, "sendAction:to:", GetAction(), GetTarget());
}

// A disabled button does not become pressed, so the release that follows finds nothing to click.
void NSButton::MouseDown(NSEvent*)
{
    if (Send<bool>(this, "isEnabled"))
    {
        m_pressed = true;
        Send<void>(this, "setNeedsDisplay:", YES);
    }
}

void NSButton::MouseUp(NSEvent* event)
{
    // A release may be handed on more than once; only the first after a
    // press clicks.
    if (!m_pressed)
        return;
    m_pressed = false;
    Send<void>(this, "setNeedsDisplay:", YES);
    if (event == nullptr)
        return;
    const NSPoint point = ConvertFromWindow(event->locationInWindow);
    // Letting go outside the button cancels the click. The button still gets that release because
    // the window sends it to the view that took the press.
    if (point.x < 0 || point.y < 0 || point.x >= GetFrame().size.width || point.y >= GetFrame().size.height)
        return;
    // The action may close the window or drop the button, so the button is kept alive until the
    // click has returned. PerformClick checks "isEnabled" again, so a button disabled while
    // pressed does not fire.
    Retain();
    Send<void>(this, "performClick:", static_cast<id>(this));
    Release();
}

// ---------------------------------------------------------------------------
// NSButtonCell

NSButtonCell::NSButtonCell(Class cls) : CObject(cls) {}

Class NSButtonCell::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSButtonCell::BuildClass()
{
    Class cls = AllocateNativeClass<NSButtonCell>("NSButtonCell", GetRootClass());
    AddMethod<&NSButtonCell::ControlView>(cls, "controlView");
    AddMethod<&NSButtonCell::PerformClick>(cls, "performClick:");
    objc_registerClassPair(cls);
    return cls;
}

void NSButtonCell::PerformClick(id sender)
{
    if (m_control != nullptr)
        Send<void>(m_control, "performClick:", sender);
}

// Registers the classes while the program loads, so they can be looked up by name before C++ code
// first uses them. Building NSButton pulls in its superclasses through their getters.
static const bool s_viewClassesMade = NSButton::GetNativeClass() != nullptr;
