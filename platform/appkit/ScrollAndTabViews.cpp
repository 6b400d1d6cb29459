/*
 * Scrolls a large document inside a clip view and switches between views with a strip of tabs. A
 * scroll view makes its clip view when first needed and passes document requests to it; the wheel
 * then moves the document's frame origin and leaves the clip's bounds alone. A tab view holds
 * references to its items and owns one box beside the strip: selecting takes the old item's view
 * out of the box, puts the new one in, then tells the delegate. The selected item is a plain
 * pointer that lives on the item list's reference, so removal clears it before releasing the item.
 */
#include "platform/appkit/ScrollAndTabViews.h"

#include <algorithm>

#include "platform/objc/Diagnostics.h"

using namespace Tavrel::Platform;

namespace {

// The frame's size at origin zero, which is the frame a child needs to fill the view. A frame of
// {{40, 30}, {200, 100}} gives {{0, 0}, {200, 100}}.
NSRect BoundsOf(NSView* view)
{
    const NSRect frame = view->GetFrame();
    return NSRect{{0, 0}, frame.size};
}

} // namespace

// ---------------------------------------------------------------------------

NSClipView::NSClipView(Class cls) : NSView(cls) {}

NSClipView::~NSClipView()
{
    if (m_documentView != nullptr)
        m_documentView->Release();
}

Class NSClipView::GetNativeClass()
{
    // The local static runs BuildClass once, on the first call, so the class is ready even when a
    // static initializer in another file asks for it early.
    static Class cls = BuildClass();
    return cls;
}

Class NSClipView::BuildClass()
{
    // Asking NSView for its class here makes the superclass exist first, whatever order the files
    // are initialized in.
    Class cls = AllocateNativeClass<NSClipView>("NSClipView", NSView::GetNativeClass());
    AddMethod<&NSClipView::DocumentView>(cls, "documentView");
    AddMethod<&NSClipView::SetDocumentView>(cls, "setDocumentView:");
    objc_registerClassPair(cls);
    return cls;
}

// Swaps the document and puts the new one at the clip's origin. The clip holds its own reference
// besides being the superview, so m_documentView stays valid even if someone else takes the view
// out of the hierarchy. Null just removes the old document; the same view again returns early and
// keeps its scrolled position.
void NSClipView::SetDocumentView(NSView* view)
{
    if (view == m_documentView)
        return;
    if (view != nullptr)
        view->Retain();
    if (m_documentView != nullptr)
    {
        // The old document may have been moved to another superview since it was set; then it has
        // to stay there, and just the clip's reference is dropped.
        if (m_documentView->GetSuperview() == this)
            Send<void>(m_documentView, "removeFromSuperview");
        m_documentView->Release();
    }
    m_documentView = view;
    if (view == nullptr)
        return;
    Send<void>(this, "addSubview:", view);
    // At the bounds' origin: the top-left corner when flipped, the
    // bottom-left one otherwise.
    Send<void>(view, "setFrameOrigin:", NSPoint{0, 0});
}

// ---------------------------------------------------------------------------

NSScrollView::NSScrollView(Class cls) : NSView(cls) {}

NSScrollView::~NSScrollView()
{
    if (m_clip != nullptr)
        m_clip->Release();
}

Class NSScrollView::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSScrollView::BuildClass()
{
    Class cls = AllocateNativeClass<NSScrollView>("NSScrollView", NSView::GetNativeClass());
    AddMethod<&NSScrollView::InitWithFrame>(cls, "initWithFrame:");
    AddMethod<&NSScrollView::ContentView>(cls, "contentView");
    AddMethod<&NSScrollView::SetContentView>(cls, "setContentView:");
    AddMethod<&NSScrollView::DocumentView>(cls, "documentView");
    AddMethod<&NSScrollView::SetDocumentView>(cls, "setDocumentView:");
    AddMethod<&NSScrollView::HasVerticalScroller>(cls, "hasVerticalScroller");
    AddMethod<&NSScrollView::SetHasVerticalScroller>(cls, "setHasVerticalScroller:");
    AddMethod<&NSScrollView::HasHorizontalScroller>(cls, "hasHorizontalScroller");
    AddMethod<&NSScrollView::SetHasHorizontalScroller>(cls, "setHasHorizontalScroller:");
    AddMethod<&NSScrollView::SetAutohidesScrollers>(cls, "setAutohidesScrollers:");
    AddMethod<&NSScrollView::VerticalLineScroll>(cls, "verticalLineScroll");
    AddMethod<&NSScrollView::SetVerticalLineScroll>(cls, "setVerticalLineScroll:");
    AddMethod<&NSScrollView::HorizontalLineScroll>(cls, "horizontalLineScroll");
    AddMethod<&NSScrollView::SetHorizontalLineScroll>(cls, "setHorizontalLineScroll:");
    AddMethod<&NSScrollView::ScrollWheel>(cls, "scrollWheel:");
    objc_registerClassPair(cls);
    return cls;
}

NSScrollView* NSScrollView::InitWithFrame(NSRect frame)
{
    // The base class sets the frame first, because EnsureClip sizes the clip view from it.
    NSView::InitWithFrame(frame);
    EnsureClip();
    return this;
}

// Gives the scroll view a clip view if it has none. SetDocumentView calls it too, so a document
// can be set after setContentView: was given null, or before initWithFrame: ran.
void NSScrollView::EnsureClip()
{
    if (m_clip != nullptr)
        return;
    NSClipView* clip = Send<NSClipView*>(Send<id>(NSClipView::GetNativeClass(), "alloc"), "initWithFrame:", BoundsOf(this));
    SetContentView(clip);
    // Balances the alloc; SetContentView has taken the reference that m_clip stands for.
    clip->Release();
}

// Replaces the clip view, and with it the document, since the document belongs to the clip. Null
// leaves the scroll view without one until EnsureClip runs again.
void NSScrollView::SetContentView(NSClipView* clip)
{
    if (clip == m_clip)
        return;
    // Retained before the old clip is released, so that letting go of the old one cannot take the
    // new one with it.
    if (clip != nullptr)
        clip->Retain();
    if (m_clip != nullptr)
    {
        Send<void>(m_clip, "removeFromSuperview");
        m_clip->Release();
    }
    m_clip = clip;
    if (clip != nullptr)
    {
        Send<void>(this, "addSubview:", clip);
        // The clip is resized here whatever frame it came with, because GetScrollRange and
        // ScrollWheel measure the visible part by the clip's frame.
        Send<void>(clip, "setFrame:", BoundsOf(this));
    }
}

NSView* NSScrollView::DocumentView() const { return m_clip != nullptr ? m_clip->DocumentView() : nullptr; }

void NSScrollView::SetDocumentView(NSView* view)
{
    EnsureClip();
    Send<void>(m_clip, "setDocumentView:", view);
}

CGFloat NSScrollView::GetScrollRange() const
{
    NSView* document = DocumentView();
    if (document == nullptr || m_clip == nullptr)
        return 0;
    // A document 300 high in a clip 100 high can scroll 200; one 80 high gives -20, which becomes
    // 0, and ScrollWheel then does nothing.
    return std::max<CGFloat>(0, document->GetFrame().size.height - m_clip->GetFrame().size.height);
}

// Turns the document's origin into a distance scrolled from its top, changes that distance, and
// turns it back. A range above 0 also means that m_clip is set, so it is used below without a
// check. The horizontal origin is kept as it is.
void NSScrollView::ScrollWheel(NSEvent* event)
{
    NSView* document = DocumentView();
    const CGFloat range = GetScrollRange();
    if (event == nullptr || document == nullptr || range <= 0)
        return;
    // How far the document's top is above the clip's.
    const NSRect frame = document->GetFrame();
    // Example, not flipped: clip 100 high, document 300 high, y 0 shows the document's bottom, so
    // scrolled is 0 - (100 - 300) = 200. With deltaY 1 and a line of 10, next is 200 - 30 = 170,
    // and the new y is 100 - 300 + 170 = -30. When flipped, the distance is simply -y.
    const CGFloat clipHeight = m_clip->GetFrame().size.height;
    const bool flipped = m_clip->IsFlippedByMessage();
    const CGFloat scrolled = flipped ? -frame.origin.y : frame.origin.y - (clipHeight - frame.size.height);
    const CGFloat next = std::min(range, std::max<CGFloat>(0, scrolled - event->deltaY * 3 * m_verticalLine));
    // At either end the clamp gives back the same distance, so no move or redraw is sent.
    if (next == scrolled)
        return;
    Send<void>(document, "setFrameOrigin:",
               NSMakePoint(frame.origin.x, flipped ? -next : clipHeight - frame.size.height + next));
    // The clip is redrawn as a whole, since moving the document can uncover parts of it.
    Send<void>(m_clip, "setNeedsDisplay:", YES);
}

// ---------------------------------------------------------------------------

NSTabViewItem::NSTabViewItem(Class cls) : CObject(cls), m_label(NSString::Create("")) {}

// m_label is set by the constructor and not replaced later, so it needs no null check, unlike the
// view.
NSTabViewItem::~NSTabViewItem()
{
    m_label->Release();
    if (m_view != nullptr)
        m_view->Release();
}

Class NSTabViewItem::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSTabViewItem::BuildClass()
{
    Class cls = AllocateNativeClass<NSTabViewItem>("NSTabViewItem", GetRootClass());
    AddMethod<&NSTabViewItem::InitWithIdentifier>(cls, "initWithIdentifier:");
    AddMethod<&NSTabViewItem::Label>(cls, "label");
    AddMethod<&NSTabViewItem::SetLabel>(cls, "setLabel:");
    AddMethod<&NSTabViewItem::View>(cls, "view");
    AddMethod<&NSTabViewItem::SetView>(cls, "setView:");
    AddMethod<&NSTabViewItem::TabView>(cls, "tabView");
    objc_registerClassPair(cls);
    return cls;
}

NSTabViewItem* NSTabViewItem::InitWithIdentifier(id) { return this; }

// Refills the string made in the constructor, so a pointer got earlier from label shows the new
// text.
void NSTabViewItem::SetLabel(NSString* label) { m_label->Assign(label != nullptr ? label->GetUTF8() : ""); }

void NSTabViewItem::SetView(NSView* view)
{
    if (view == m_view)
        return;
    if (view != nullptr)
        view->Retain();
    if (m_view != nullptr)
        m_view->Release();
    m_view = view;
}

// ---------------------------------------------------------------------------

NSTabView::NSTabView(Class cls) : NSView(cls) {}

NSTabView::~NSTabView()
{
    if (m_box != nullptr)
        m_box->Release();
    // Items can outlive the tab view when others hold them, so their back pointers are cleared
    // before the list's references go.
    for (NSTabViewItem* item : m_items)
    {
        item->SetTabView(nullptr);
        item->Release();
    }
}

Class NSTabView::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSTabView::BuildClass()
{
    Class cls = AllocateNativeClass<NSTabView>("NSTabView", NSView::GetNativeClass());
    AddMethod<&NSTabView::AddTabViewItem>(cls, "addTabViewItem:");
    AddMethod<&NSTabView::RemoveTabViewItem>(cls, "removeTabViewItem:");
    AddMethod<&NSTabView::NumberOfTabViewItems>(cls, "numberOfTabViewItems");
    AddMethod<&NSTabView::TabViewItemAtIndex>(cls, "tabViewItemAtIndex:");
    AddMethod<&NSTabView::IndexOfTabViewItem>(cls, "indexOfTabViewItem:");
    AddMethod<&NSTabView::SelectTabViewItemAtIndex>(cls, "selectTabViewItemAtIndex:");
    AddMethod<&NSTabView::SelectTabViewItem>(cls, "selectTabViewItem:");
    AddMethod<&NSTabView::SelectedTabViewItem>(cls, "selectedTabViewItem");
    AddMethod<&NSTabView::Delegate>(cls, "delegate");
    AddMethod<&NSTabView::SetDelegate>(cls, "setDelegate:");
    AddMethod<&NSTabView::MouseDown>(cls, "mouseDown:");
    AddMethod<&NSTabView::DrawRect>(cls, "drawRect:");
    AddMethod<&NSTabView::InitWithFrame>(cls, "initWithFrame:");
    AddMethod<&NSTabView::SetFrameSize>(cls, "setFrameSize:");
    objc_registerClassPair(cls);
    return cls;
}

// Tab 2 starts at x = 2 * 110 = 220. MouseDown does the reverse division, so the two must agree on
// the tab width.
NSRect NSTabView::GetTabRect(NSInteger index) const
{
    return NSRect{{index * kTabWidth, 0}, {kTabWidth, kTabStripHeight}};
}

// The part left for the selected view. A view of 400 by 300 gives 400 by 276, at y 24 when flipped
// and y 0 when not. A view lower than the strip gives height 0, not a negative one.
NSRect NSTabView::ContentRect()
{
    const NSSize size = GetFrame().size;
    const CGFloat height = std::max<CGFloat>(0, size.height - kTabStripHeight);
    // Below the strip, whichever way the view counts rows.
    return NSRect{{0, IsFlippedByMessage() ? kTabStripHeight : 0}, {size.width, height}};
}

NSTabView* NSTabView::InitWithFrame(NSRect frame)
{
    NSView::InitWithFrame(frame);
    // A second initWithFrame: keeps the existing box instead of adding another.
    if (m_box == nullptr)
    {
        m_box = Send<NSView*>(Send<id>(NSView::GetNativeClass(), "alloc"), "initWithFrame:", ContentRect());
        Send<void>(this, "addSubview:", m_box);
    }
    return this;
}

void NSTabView::SetFrameSize(NSSize size)
{
    NSView::SetFrameSize(size);
    LayOutBox();
}

// Follows a change of the view's size. The box may still be null, since the size can be set before
// InitWithFrame has made it. Just the selected item's view is resized; the others get their frame
// when they are selected.
void NSTabView::LayOutBox()
{
    if (m_box == nullptr)
        return;
    Send<void>(m_box, "setFrame:", ContentRect());
    if (m_selected != nullptr && m_selected->View() != nullptr)
        Send<void>(m_selected->View(), "setFrameSize:", ContentRect().size);
}

// Null and items already in the list are ignored, so an item is listed, and retained, once. Adding
// leaves the selection as it is.
void NSTabView::AddTabViewItem(NSTabViewItem* item)
{
    if (item == nullptr || IndexOfTabViewItem(item) != NSNotFound)
        return;
    item->Retain();
    item->SetTabView(this);
    m_items.push_back(item);
}

// Takes the item out of the list before choosing a new selection, so that m_items[0] is one that
// stays. With A, B, C and B selected, removing B selects A, and the delegate hears of it through
// SelectTabViewItem.
void NSTabView::RemoveTabViewItem(NSTabViewItem* item)
{
    const NSInteger index = IndexOfTabViewItem(item);
    if (index == NSNotFound)
        return;
    if (item == m_selected)
    {
        if (NSView* view = item->View())
        {
            if (view->GetSuperview() == m_box)
                Send<void>(view, "removeFromSuperview");
        }
        m_selected = nullptr;
    }
    m_items.erase(m_items.begin() + index);
    item->SetTabView(nullptr);
    if (m_selected == nullptr && !m_items.empty())
        SelectTabViewItem(m_items[0]);
    // Last, because the list's reference may be the only one that kept the item alive through the
    // steps above.
    item->Release();
}

NSTabViewItem* NSTabView::TabViewItemAtIndex(NSInteger index) const
{
    if (index < 0 || index >= NumberOfTabViewItems())
    {
        ReportMessage(EMessageLevel::kError, "tabViewItemAtIndex: %ld is beyond the %ld items.", index,
                      NumberOfTabViewItems());
        return nullptr;
    }
    return m_items[static_cast<std::size_t>(index)];
}

NSInteger NSTabView::IndexOfTabViewItem(NSTabViewItem* item) const
{
    const auto found = std::find(m_items.begin(), m_items.end(), item);
    return found == m_items.end() ? NSNotFound : static_cast<NSInteger>(found - m_items.begin());
}

// An index out of range is reported by TabViewItemAtIndex and leaves the selection unchanged.
void NSTabView::SelectTabViewItemAtIndex(NSInteger index)
{
    if (NSTabViewItem* item = TabViewItemAtIndex(index))
        SelectTabViewItem(item);
}

// Null, the item already selected and items of other tab views are ignored, so the delegate hears
// of real changes alone. An item without a view can be selected; the box is then empty.
void NSTabView::SelectTabViewItem(NSTabViewItem* item)
{
    if (item == nullptr || item == m_selected || IndexOfTabViewItem(item) == NSNotFound)
        return;
    if (m_selected != nullptr && m_selected->View() != nullptr && m_selected->View()->GetSuperview() == m_box)
        Send<void>(m_selected->View(), "removeFromSuperview");
    m_selected = item;
    Send<void>(this, "setNeedsDisplay:", YES);
    NSView* view = item->View();
    if (view != nullptr && m_box != nullptr)
    {
        Send<void>(m_box, "addSubview:", view);
        Send<void>(view, "setFrame:", NSRect{{0, 0}, ContentRect().size});
    }
    Send<void>(this, "setNeedsDisplay:", true);
    // Sent last, so a delegate that asks for the selected item or looks at the box finds the new
    // state. It is asked first whether it answers the message.
    static SEL selector = sel_registerName("tabView:didSelectTabViewItem:");
    if (m_delegate != nullptr && Send<bool>(m_delegate, "respondsToSelector:", selector))
        Send<void>(m_delegate, selector, static_cast<id>(this), static_cast<id>(item));
}

void NSTabView::MouseDown(NSEvent* event)
{
    if (event == nullptr)
        return;
    const NSPoint point = ConvertFromWindow(event->locationInWindow);
    // Measures from the top in both orientations: unflipped and 300 high, a press at y 290 is 10
    // below the top, inside the strip.
    const CGFloat fromTop = IsFlippedByMessage() ? point.y : GetFrame().size.height - point.y;
    // Negative x has to be refused here: the cast below cuts towards zero, so x = -50 would
    // otherwise pick tab 0.
    if (fromTop < 0 || fromTop >= kTabStripHeight || point.x < 0)
        return;
    const NSInteger index = static_cast<NSInteger>(point.x / kTabWidth);
    // Presses right of the last tab are normal, so the index is checked here rather than through
    // TabViewItemAtIndex, which would report an error.
    if (index < NumberOfTabViewItems())
        SelectTabViewItem(m_items[static_cast<std::size_t>(index)]);
}

// Initialized for its effect: the classes are registered at program start, so they can be looked
// up by name before C++ code has used them.
static const bool s_scrollAndTabClassesMade = NSScrollView::GetNativeClass() != nullptr
                                              && NSTabView::GetNativeClass() != nullptr
                                              && NSTabViewItem::GetNativeClass() != nullptr;
