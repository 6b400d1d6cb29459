#pragma once

// Scroll views and tab views.
//
// - NSClipView shows its document view (a subview, set with
//   setDocumentView:, retained as a subview) at the top-left of its bounds
//   when flipped, bottom-left otherwise.
// - NSScrollView holds a clip view (its contentView, filling its bounds) and
//   keeps the scroller and line-scroll settings; setContentView: replaces
//   the clip view (the new one has no document view of its own until one is
//   set); documentView and setDocumentView: go to the clip view. The wheel
//   over a scroll view whose document is taller than its clip view scrolls
//   the document, three lines of the vertical line scroll a notch, no
//   further than its ends (the window gives it the wheel before the views
//   inside it, platform/appkit/AppKit.h).
// - NSTabView shows the view of its selected item in a content view below a
//   strip of tabs (kTabStripHeight high, each tab kTabWidth wide from the
//   left); the item's view is given the content view's bounds. Selecting
//   an item (selectTabViewItemAtIndex:, or a left press on its tab) shows its
//   view and, when the item changed, tells the delegate
//   (tabView:didSelectTabViewItem:, when it answers it). Removing the
//   selected item selects the first one left, or none.
// - NSTabViewItem: a label and a view (retained), and the tab view it is
//   in.

#include <vector>

#include "platform/appkit/AppKit.h"

class NSClipView : public NSView
{
public:
    explicit NSClipView(Class cls = GetNativeClass());
    ~NSClipView() override;

    static Class GetNativeClass();

    NSView* DocumentView() const { return m_documentView; }
    void SetDocumentView(NSView* view);

private:
    static Class BuildClass();

    NSView* m_documentView = nullptr; // retained
};

class NSScrollView : public NSView
{
public:
    explicit NSScrollView(Class cls = GetNativeClass());
    ~NSScrollView() override;

    static Class GetNativeClass();

    bool GetAutohidesScrollers() const { return m_autohides; }

    NSScrollView* InitWithFrame(NSRect frame);
    NSClipView* ContentView() const { return m_clip; }
    void SetContentView(NSClipView* clip);
    NSView* DocumentView() const;
    void SetDocumentView(NSView* view);
    bool HasVerticalScroller() const { return m_vertical; }
    void SetHasVerticalScroller(bool has) { m_vertical = has; }
    bool HasHorizontalScroller() const { return m_horizontal; }
    void SetHasHorizontalScroller(bool has) { m_horizontal = has; }
    void SetAutohidesScrollers(bool hides) { m_autohides = hides; }
    CGFloat VerticalLineScroll() const { return m_verticalLine; }
    void SetVerticalLineScroll(CGFloat line) { m_verticalLine = line; }
    CGFloat HorizontalLineScroll() const { return m_horizontalLine; }
    void SetHorizontalLineScroll(CGFloat line) { m_horizontalLine = line; }
    // How far the document can scroll (0: it fits).
    CGFloat GetScrollRange() const;
    void ScrollWheel(NSEvent* event);

private:
    static Class BuildClass();
    void EnsureClip();

    NSClipView* m_clip = nullptr; // retained
    bool m_vertical = false;
    bool m_horizontal = false;
    bool m_autohides = false;
    CGFloat m_verticalLine = 10;
    CGFloat m_horizontalLine = 10;
};

class NSTabView;

class NSTabViewItem : public Tavrel::Platform::CObject
{
public:
    explicit NSTabViewItem(Class cls = GetNativeClass());
    ~NSTabViewItem() override;

    static Class GetNativeClass();

    const char* GetLabel() const { return m_label->GetUTF8(); }
    void SetTabView(NSTabView* tabView) { m_tabView = tabView; }

    NSTabViewItem* InitWithIdentifier(id identifier);
    NSString* Label() const { return m_label; }
    void SetLabel(NSString* label);
    NSView* View() const { return m_view; }
    void SetView(NSView* view);
    NSTabView* TabView() const { return m_tabView; }

private:
    static Class BuildClass();

    NSString* m_label;          // retained
    NSView* m_view = nullptr;   // retained
    NSTabView* m_tabView = nullptr;
};

class NSTabView : public NSView
{
public:
    static constexpr CGFloat kTabStripHeight = 24;
    static constexpr CGFloat kTabWidth = 110;

    explicit NSTabView(Class cls = GetNativeClass());
    ~NSTabView() override;

    static Class GetNativeClass();

    // The tab of the item at the index, from the view's top-left corner,
    // y downwards.
    NSRect GetTabRect(NSInteger index) const;

    void AddTabViewItem(NSTabViewItem* item);
    void RemoveTabViewItem(NSTabViewItem* item);
    NSInteger NumberOfTabViewItems() const { return static_cast<NSInteger>(m_items.size()); }
    NSTabViewItem* TabViewItemAtIndex(NSInteger index) const;
    NSInteger IndexOfTabViewItem(NSTabViewItem* item) const;
    void SelectTabViewItemAtIndex(NSInteger index);
    void SelectTabViewItem(NSTabViewItem* item);
    NSTabViewItem* SelectedTabViewItem() const { return m_selected; }
    id Delegate() const { return m_delegate; }
    void SetDelegate(id delegate) { m_delegate = delegate; }
    void MouseDown(NSEvent* event);
    // The tabs with their labels, the selected one shaded, and a frame
    // round the content.
    void DrawRect(NSRect rect);
    NSTabView* InitWithFrame(NSRect frame);
    void SetFrameSize(NSSize size);
    // The view that holds the selected item's view.
    NSView* GetContentBox() const { return m_box; }

private:
    static Class BuildClass();
    NSRect ContentRect();
    void LayOutBox();

    NSView* m_box = nullptr; // retained, a subview

    std::vector<NSTabViewItem*> m_items; // retained
    NSTabViewItem* m_selected = nullptr;
    id m_delegate = nullptr; // not retained
};
