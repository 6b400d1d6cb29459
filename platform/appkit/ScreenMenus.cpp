/*
 * Shows a menu and its sub-menus in borderless windows and runs a nested event loop until an item
 * is chosen or the menu is dismissed. A session keeps the open levels as a stack, outermost first,
 * and acts as the application's event tap, turning input into highlighting, scrolling, opening and
 * closing of levels, or the end of the tracking. A level measures its items once and does its hit
 * testing, scrolling and drawing from those numbers. Sessions can nest, and a static list of them
 * answers questions about the open menus. Places are kept in screen rows counted from the top.
 */
#include "platform/appkit/ScreenMenus.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/appkit/Painter.h"
#include "platform/coregraphics/WindowLevels.h"
#include "platform/corefoundation/AutoreleasePool.h"
#include "platform/corefoundation/RunLoop.h"

namespace Tavrel {
namespace Platform {

namespace {

const CGFloat kItemHeight = 20;
const CGFloat kSeparatorHeight = 9;
const CGFloat kPadding = 4;
// The tick column lies left of the titles and the arrow column right of them; both count towards
// the menu's width even when no item uses them.
const CGFloat kTickColumn = 22;
const CGFloat kArrowColumn = 26;
const CGFloat kMinimumWidth = 120;
// How far the pointer goes before the menu counts it as moved: a release
// after that chooses, one before leaves the menu open (a click that opened
// it).
const CGFloat kMoveDistance = 3;
// The menu windows' level: above every normal window and panel.
const NSInteger kMenuLevel = 101;

class CMenuLevel;

// Screen rows count from the top; the framework's screen coordinates from
// the bottom. A point's row, and the bottom of a window whose top row is
// given, as the screen presenter maps them.
CGFloat RowOf(NSPoint screen) { return NSScreen::GetFlipBase() - 1 - screen.y; }
// With a flip base of 1080, a window 200 high at top row 100 has its bottom at 780. RowOf
// subtracts one more because it maps a row and not an edge: y 1079 is row 0 and y 0 is row 1079.
CGFloat BottomFor(CGFloat topRow, CGFloat height) { return NSScreen::GetFlipBase() - topRow - height; }

// The content of a menu window: draws its level.
class NSMenuPanelView : public NSView
{
public:
    explicit NSMenuPanelView(Class cls = GetNativeClass()) : NSView(cls) {}

    static Class GetNativeClass()
    {
        static Class cls = BuildClass();
        return cls;
    }

    CMenuLevel* level = nullptr; // the level that owns the view's window

protected:
    bool IsFlipped() const { return true; }
    void DrawRect(NSRect rect);

private:
    static Class BuildClass()
    {
        Class cls = AllocateNativeClass<NSMenuPanelView>("NSMenuPanelView", NSView::GetNativeClass());
        AddMethod<&NSMenuPanelView::IsFlipped>(cls, "isFlipped");
        AddMethod<&NSMenuPanelView::DrawRect>(cls, "drawRect:");
        objc_registerClassPair(cls);
        return cls;
    }
};

// One open menu: the outermost or a sub-menu, in a window of its own.
class CMenuLevel
{
public:
    // Measures without opening a window, so that the session can place the menu by its size first.
    // An item, a separator and an item get the tops 4, 24 and 33 and a content height of 57.
    CMenuLevel(NSMenu* menu, CGFloat minimumWidth) : m_menu(menu)
    {
        m_menu->Retain();
        CGFloat widest = 0;
        CGFloat top = kPadding;
        for (NSMenuItem* item : m_menu->GetItems())
        {
            m_tops.push_back(top);
            const CGFloat height = item->IsSeparator() ? kSeparatorHeight : kItemHeight;
            m_heights.push_back(height);
            top += height;
            if (!item->IsSeparator())
                widest = std::max<CGFloat>(widest, static_cast<CGFloat>(MeasureText(item->GetTitle())));
        }
        m_contentHeight = top + kPadding;
        // A title 100 wide gives 100 + 22 + 26 = 148; one 50 wide gives the minimum of 120.
        m_width = std::ceil(std::max(std::max(kMinimumWidth, minimumWidth), widest + kTickColumn + kArrowColumn));
        // A menu taller than the screen is cut to the screen's height and scrolls. The lower bound
        // leaves room for one item and its padding even when the screen reports no height.
        m_height = std::min(m_contentHeight, std::max<CGFloat>(kItemHeight + 2 * kPadding, NSScreen::GetMainSize().height));
    }

    ~CMenuLevel()
    {
        if (m_window != nullptr)
        {
            Send<void>(m_window, "orderOut:", nullptr);
            Send<void>(m_window, "close");
            m_window->Release();
        }
        if (m_view != nullptr)
        {
            // Another owner may keep the view alive longer; with the pointer cleared, a late draw
            // does nothing instead of reaching a destroyed level.
            m_view->level = nullptr;
            m_view->Release();
        }
        m_menu->Release();
    }
    CMenuLevel(const CMenuLevel&) = delete;
    CMenuLevel& operator=(const CMenuLevel&) = delete;

    NSMenu* GetMenu() const { return m_menu; }
    NSWindow* GetWindow() const { return m_window; }
    CGFloat GetWidth() const { return m_width; }
    CGFloat GetHeight() const { return m_height; }
    CGFloat GetLeft() const { return m_left; }
    CGFloat GetTop() const { return m_top; }
    NSInteger GetHighlighted() const { return m_highlighted; }
    NSMenuItem* GetItem(NSInteger index) const
    {
        // Null for an index outside the items, so callers can pass -1, the value for no highlight
        // or no hit, straight in.
        const auto& items = m_menu->GetItems();
        return index >= 0 && index < static_cast<NSInteger>(items.size()) ? items[static_cast<std::size_t>(index)]
                                                                           : nullptr;
    }
    CGFloat GetItemHeight(NSInteger index) const
    {
        return index >= 0 && index < static_cast<NSInteger>(m_heights.size()) ? m_heights[static_cast<std::size_t>(index)] : 0;
    }
    // The row of the item's top on the screen.
    CGFloat GetItemRow(NSInteger index) const
    {
        // The result lies outside the window when the item is scrolled away.
        return m_top + (index >= 0 && index < static_cast<NSInteger>(m_tops.size()) ? m_tops[index] : 0) - m_scroll;
    }

    // Opens the window with its top-left corner at the screen place.
    void Open(CGFloat left, CGFloat top)
    {
        m_left = left;
        m_top = top;
        const NSRect content = NSMakeRect(left, BottomFor(top, m_height), m_width, m_height);
        m_window = Send<NSWindow*>(Send<id>(NSPanel::GetNativeClass(), "alloc"),
                                   "initWithContentRect:styleMask:backing:defer:", content,
                                   NSUInteger(NSBorderlessWindowMask), NSUInteger(NSBackingStoreBuffered), YES);
        // Without a window the level still has its size and place, and highlighting still works,
        // because Redraw checks for the view.
        if (m_window == nullptr)
            return;
        // Closing must not release the window, because the destructor gives up this level's
        // reference itself.
        Send<void>(m_window, "setReleasedWhenClosed:", NO);
        Send<void>(m_window, "setLevel:", kMenuLevel);
        NSString* title = NSString::Create(m_menu->GetTitle());
        Send<void>(m_window, "setTitle:", title);
        title->Release();
        m_view = new NSMenuPanelView;
        // Set before the view joins the window, so that its first draw finds the level.
        m_view->level = this;
        Send<void>(m_view, "setFrame:", NSMakeRect(0, 0, m_width, m_height));
        Send<void>(m_window, "setContentView:", static_cast<NSView*>(m_view));
        Send<void>(m_window, "orderFront:", nullptr);
    }

    bool Holds(NSPoint screen) const
    {
        // The far edges are outside: a menu 120 wide at column 10 holds columns from 10 up to, but
        // not including, 130.
        const CGFloat column = screen.x - m_left;
        const CGFloat row = RowOf(screen) - m_top;
        return column >= 0 && column < m_width && row >= 0 && row < m_height;
    }

    // The item under the point (-1 for none, or a separator).
    NSInteger ItemAt(NSPoint screen) const
    {
        if (!Holds(screen))
            return -1;
        // Adding the scroll turns a window row into a content row, the measure of m_tops: with a
        // scroll of 20, window row 10 is content row 30. Rows in the padding match no item.
        const CGFloat row = RowOf(screen) - m_top + m_scroll;
        for (std::size_t i = 0; i < m_tops.size(); ++i)
        {
            if (row >= m_tops[i] && row < m_tops[i] + m_heights[i])
                return GetItem(static_cast<NSInteger>(i))->IsSeparator() ? -1 : static_cast<NSInteger>(i);
        }
        return -1;
    }

    static bool IsChoosable(NSMenuItem* item) { return item != nullptr && !item->IsSeparator() && item->IsEnabledItem(); }

    void Highlight(NSInteger index)
    {
        // An item that cannot be chosen clears the highlight, so pointing at a disabled item or a
        // separator highlights nothing.
        if (index >= 0 && !IsChoosable(GetItem(index)))
            index = -1;
        if (index == m_highlighted)
            return;
        m_highlighted = index;
        if (index >= 0)
        {
            // Scrolled into view.
            const CGFloat top = m_tops[static_cast<std::size_t>(index)];
            const CGFloat bottom = top + m_heights[static_cast<std::size_t>(index)];
            // Brings the padding next to the item into view as well. In a window 100 high with no
            // scroll, an item from 104 to 124 sets the scroll to 28 and is drawn from 76 to 96.
            if (top - kPadding < m_scroll)
                m_scroll = std::max<CGFloat>(0, top - kPadding);
            else if (bottom + kPadding > m_scroll + m_height)
                m_scroll = bottom + kPadding - m_height;
        }
        Redraw();
    }

    // The next choosable item from the highlighted one, down (+1) or up
    // (-1), wrapping round.
    void Step(int direction)
    {
        const NSInteger count = static_cast<NSInteger>(m_menu->GetItems().size());
        NSInteger index = m_highlighted;
        // One round at most: when no item can be chosen the highlight stays as it is, and with no
        // items the remainder by zero below is not reached.
        for (NSInteger tried = 0; tried < count; ++tried)
        {
            // Without a highlight, down starts at the first item and up at the last. Adding count
            // keeps the remainder from going negative: with four items, up from 0 gives (0 - 1 +
            // 4) % 4 = 3.
            index = index < 0 ? (direction > 0 ? 0 : count - 1) : (index + direction + count) % count;
            if (IsChoosable(GetItem(index)))
            {
                Highlight(index);
                return;
            }
        }
    }

    void Scroll(CGFloat rows)
    {
        // Zero when the whole menu fits, so that the wheel moves nothing.
        const CGFloat most = std::max<CGFloat>(0, m_contentHeight - m_height);
        const CGFloat scroll = std::min(most, std::max<CGFloat>(0, m_scroll + rows));
        if (scroll == m_scroll)
            return;
        m_scroll = scroll;
        Redraw();
    }

    void Draw(NSView* view) const
    {
        CPainter painter(view);
        if (!painter.IsValid())
            return;
        painter.Fill(0, 0, m_width, m_height, Colours::kBackground);
        for (std::size_t i = 0; i < m_tops.size(); ++i)
        {
            const CGFloat y = m_tops[i] - m_scroll;
            const CGFloat height = m_heights[i];
            if (y + height < 0 || y > m_height)
                continue;
            NSMenuItem* item = GetItem(static_cast<NSInteger>(i));
            if (item->IsSeparator())
            {
                painter.Line(1, y + height / 2, m_width - 2, y + height / 2, Colours::kSeparator);
                continue;
            }
            const bool highlighted = static_cast<NSInteger>(i) == m_highlighted;
            if (highlighted)
                painter.Fill(1, y, m_width - 2, height, Colours::kSelection);
            const CColour& colour = highlighted               ? Colours::kSelectedText
                                    : item->IsEnabledItem() ? Colours::kText
                                                              : Colours::kDisabledText;
            // State 1 shows as a tick and -1 as a short dash; other states leave the column empty.
            if (item->GetState() == 1)
                painter.Tick(5, y + 3, height - 6, colour);
            else if (item->GetState() == -1)
                painter.Line(7, y + height / 2, 15, y + height / 2, colour);
            // Only an item with a sub-menu gives up the arrow column: in a menu 120 wide its title
            // gets 72, the others get 92.
            const CGFloat right = item->GetSubmenu() != nullptr ? kArrowColumn : 6;
            painter.TextIn(kTickColumn, y, m_width - kTickColumn - right, height, item->GetTitle(), colour);
            if (item->GetSubmenu() != nullptr)
                painter.Arrow(m_width - 16, y + 6, 8, false, colour);
        }
        // Drawn last, so that items cut off at the top or bottom edge do not paint over the
        // border.
        painter.Frame(0, 0, m_width, m_height, Colours::kBorder);
    }

private:
    void Redraw()
    {
        if (m_view != nullptr)
            Send<void>(m_view, "setNeedsDisplay:", YES);
    }

    NSMenu* m_menu; // retained
    NSWindow* m_window = nullptr; // one reference
    NSMenuPanelView* m_view = nullptr; // one reference
    // Index for index with the menu's items, separators included, and measured from the top of the
    // content, not of the window.
    std::vector<CGFloat> m_tops;
    std::vector<CGFloat> m_heights;
    CGFloat m_contentHeight = 0;
    CGFloat m_width = 0;
    CGFloat m_height = 0;
    CGFloat m_left = 0;
    CGFloat m_top = 0;
    // How many content rows are hidden above the window's top edge: from zero up to the content
    // height less the window height.
    CGFloat m_scroll = 0;
    // Changed only in Highlight; -1 while nothing is highlighted.
    NSInteger m_highlighted = -1;
};

// Draws the whole level, whatever part was asked for.
void NSMenuPanelView::DrawRect(NSRect)
{
    if (level != nullptr)
        level->Draw(this);
}

// One tracking of a menu on the screen: its open levels, the outermost
// first, and what the input did to them.
class CScreenMenuSession : public NSApplication::IEventTap
{
public:
    // Opens the outermost level and takes over the input. The menu starts one column right of and
    // one row below the anchor, so that the anchor is not on an item unless the screen's edges
    // push the menu back.
    CScreenMenuSession(NSMenu* menu, NSPoint anchor, CGFloat minimumWidth) : m_anchor(anchor)
    {
        auto level = std::make_unique<CMenuLevel>(menu, minimumWidth);
        const NSSize screen = NSScreen::GetMainSize();
        const CGFloat anchorRow = RowOf(anchor);
        CGFloat left = anchor.x + 1;
        CGFloat top = anchorRow + 1;
        // Too low for the screen: the menu goes above the anchor if it fits there, else against
        // the bottom edge. On a screen 1080 high, a menu 200 high with its anchor at row 1000
        // would end at 1201, so it opens at row 800.
        if (top + level->GetHeight() > screen.height)
            top = anchorRow - level->GetHeight() >= 0 ? anchorRow - level->GetHeight() : screen.height - level->GetHeight();
        // Zero wins over the right edge: a menu wider than the screen starts at the left side and
        // loses its right part.
        left = std::max<CGFloat>(0, std::min(left, screen.width - level->GetWidth()));
        top = std::max<CGFloat>(0, top);
        level->Open(std::floor(left), std::floor(top));
        m_levels.push_back(std::move(level));
        // Listed only once the first level is in place, because the destructor of a nested session
        // reads the front level of the session beneath it.
        s_sessions.push_back(this);
        // The destructor puts the former tap back, so nested sessions must end in the reverse
        // order of their start.
        m_previousTap = NSApplication::SetEventTap(this);
        if (IWindowPresenter* presenter = NSWindow::GetPresenter())
        {
            if (m_levels.front()->GetWindow() != nullptr)
                presenter->GrabInput(m_levels.front()->GetWindow());
        }
    }

    ~CScreenMenuSession() override
    {
        NSApplication::SetEventTap(m_previousTap);
        s_sessions.erase(std::remove(s_sessions.begin(), s_sessions.end(), this), s_sessions.end());
        if (IWindowPresenter* presenter = NSWindow::GetPresenter())
        {
            // This session is already off the list, so the last one left is the session beneath,
            // which gets the grab back for its outermost window.
            if (!s_sessions.empty())
                presenter->GrabInput(s_sessions.back()->m_levels.front()->GetWindow());
            else
                presenter->ReleaseInput();
        }
        // Closes the sub-menus before their parents; the vector's own destructor promises no such
        // order.
        while (!m_levels.empty())
            m_levels.pop_back();
    }
    CScreenMenuSession(const CScreenMenuSession&) = delete;
    CScreenMenuSession& operator=(const CScreenMenuSession&) = delete;

    // Blocks until Finish is called. The answer is null when the menu was dismissed or nothing is
    // left that could answer it.
    NSMenuItem* Run()
    {
        while (!m_done)
        {
            void* pool = AutoreleasePoolPush();
            // Returns after one handled source, so that m_done is checked again and the pool is
            // emptied in every round. The time limit is so long that it plays no part.
            const CFRunLoopRunResult result = CFRunLoopRunInMode(NSEventTrackingRunLoopMode, 1e10, true);
            AutoreleasePoolPop(pool);
            if (m_done || result != kCFRunLoopRunFinished)
                continue;
            // Nothing is scheduled that could answer the menu: in virtual
            // time nothing ever will.
            if (IsClockVirtual())
                break;
            // Without this pause the loop would spin, because a run in a mode with no sources or
            // timers returns at once.
            WaitForRunLoopWakeUp(0.1);
        }
        return m_chosen;
    }

    static std::vector<NSMenu*> GetMenus()
    {
        std::vector<NSMenu*> menus;
        for (CScreenMenuSession* session : s_sessions)
            for (const auto& level : session->m_levels)
                menus.push_back(level->GetMenu());
        return menus;
    }

    static NSRect GetItemPlace(NSMenuItem* item)
    {
        for (CScreenMenuSession* session : s_sessions)
            for (const auto& level : session->m_levels)
            {
                const NSInteger index = level->GetMenu()->IndexOfItem(item);
                if (index < 0)
                    continue;
                const CGFloat row = level->GetItemRow(index);
                // An item whose top row is scrolled out of the window gets the same empty
                // rectangle as an item in no open menu.
                if (row < level->GetTop() || row >= level->GetTop() + level->GetHeight())
                    return NSMakeRect(0, 0, 0, 0);
                return NSMakeRect(level->GetLeft(), row, level->GetWidth(), level->GetItemHeight(index));
            }
        return NSMakeRect(0, 0, 0, 0);
    }

    // An entry is null for a level whose window could not be made.
    static std::vector<NSWindow*> GetWindows()
    {
        std::vector<NSWindow*> windows;
        for (CScreenMenuSession* session : s_sessions)
            for (const auto& level : session->m_levels)
                windows.push_back(level->GetWindow());
        return windows;
    }

private:
    // Answers true even for kinds of event it does nothing with, and false once the tracking is
    // done.
    bool OnEvent(NSEvent* event) override
    {
        if (m_done)
            return false;
        // The location is relative to the event's own window, which need not be the level under
        // the pointer; in screen coordinates it can be compared with all levels.
        const NSPoint screen = event->window != nullptr
                                   ? Send<NSPoint>(event->window, "convertBaseToScreen:", event->locationInWindow)
                                   : NSEvent::GetMouseLocation();
        switch (event->type)
        {
        case NSMouseMoved:
        case NSLeftMouseDragged:
        case NSRightMouseDragged:
        case NSOtherMouseDragged:
            // Once set, the flag stays: moving back to the anchor does not undo it. A distance of
            // 3 does not count yet, 4 does.
            if (std::fabs(screen.x - m_anchor.x) > kMoveDistance || std::fabs(screen.y - m_anchor.y) > kMoveDistance)
                m_moved = true;
            Follow(screen);
            break;
        case NSLeftMouseDown:
        case NSRightMouseDown:
        case NSOtherMouseDown:
            // A press outside all levels dismisses the menu at once; one inside arms the release
            // that follows, so a click without any movement can choose too.
            if (LevelAt(screen) == nullptr)
                Finish(nullptr);
            else
            {
                m_pressedInside = true;
                Follow(screen);
            }
            break;
        case NSLeftMouseUp:
        case NSRightMouseUp:
        case NSOtherMouseUp:
        {
            CMenuLevel* level = LevelAt(screen);
            // Read before the flag is cleared. The release of the click that opened the menu finds
            // both flags false and changes nothing.
            const bool armed = m_moved || m_pressedInside;
            m_pressedInside = false;
            if (level != nullptr)
            {
                NSMenuItem* item = level->GetItem(level->ItemAt(screen));
                // A release on a separator, a disabled item or an item with a sub-menu leaves the
                // menu open.
                if (armed && CMenuLevel::IsChoosable(item) && item->GetSubmenu() == nullptr)
                    Finish(item);
            }
            else if (m_moved)
                Finish(nullptr);
            break;
        }
        case NSScrollWheel:
            // A positive deltaY goes towards the top of the menu; -1 scrolls one item height, 20,
            // further down.
            if (CMenuLevel* level = LevelAt(screen))
                level->Scroll(-event->deltaY * kItemHeight);
            break;
        case NSKeyDown:
            Key(event);
            break;
        default:
            break;
        }
        return true;
    }

    CMenuLevel* LevelAt(NSPoint screen) const
    {
        // Innermost first, because a sub-menu overlaps its parent and was ordered in front of it.
        for (auto it = m_levels.rbegin(); it != m_levels.rend(); ++it)
            if ((*it)->Holds(screen))
                return it->get();
        return nullptr;
    }

    // The pointer moved to the point: the item under it is highlighted and
    // its sub-menu opens; deeper menus than the one under the pointer close.
    void Follow(NSPoint screen)
    {
        CMenuLevel* level = LevelAt(screen);
        if (level == nullptr)
        {
            // Off every menu: the innermost loses its highlight unless it
            // leads to an open sub-menu.
            CMenuLevel* innermost = m_levels.back().get();
            if (m_levels.size() == 1 || innermost->GetHighlighted() >= 0)
            {
                NSMenuItem* item = innermost->GetItem(innermost->GetHighlighted());
                if (item == nullptr || item->GetSubmenu() == nullptr)
                    innermost->Highlight(-1);
            }
            return;
        }
        CloseBeyond(level);
        const NSInteger index = level->ItemAt(screen);
        level->Highlight(index);
        // Read back from the level, because Highlight may have refused the item: a disabled item
        // opens no sub-menu.
        NSMenuItem* item = level->GetItem(level->GetHighlighted());
        if (item != nullptr && item->GetSubmenu() != nullptr)
            OpenSubmenu(level, false);
    }

    // The level must be in the stack, otherwise the loop empties it.
    void CloseBeyond(CMenuLevel* level)
    {
        while (!m_levels.empty() && m_levels.back().get() != level)
            m_levels.pop_back();
    }

    // Opens the highlighted item's sub-menu beside it.
    void OpenSubmenu(CMenuLevel* level, bool highlightFirst)
    {
        NSMenuItem* item = level->GetItem(level->GetHighlighted());
        if (item == nullptr || item->GetSubmenu() == nullptr || item->GetSubmenu()->GetItems().empty())
            return;
        if (m_levels.back().get() != level)
        {
            if (m_levels.back()->GetMenu() == item->GetSubmenu())
                return;
            CloseBeyond(level);
        }
        auto sub = std::make_unique<CMenuLevel>(item->GetSubmenu(), 0);
        const NSSize screen = NSScreen::GetMainSize();
        // Overlaps the parent by 2: beside a parent at 100 that is 150 wide, the sub-menu starts
        // at 248. Without room on the right it goes to the left side with the same overlap.
        CGFloat left = level->GetLeft() + level->GetWidth() - 2;
        if (left + sub->GetWidth() > screen.width)
            left = level->GetLeft() - sub->GetWidth() + 2;
        // Raised by the padding, so that the sub-menu's first item lines up with the item that
        // opened it.
        CGFloat top = level->GetItemRow(level->GetHighlighted()) - kPadding;
        top = std::max<CGFloat>(0, std::min(top, screen.height - sub->GetHeight()));
        sub->Open(std::floor(std::max<CGFloat>(0, left)), std::floor(top));
        if (highlightFirst)
            sub->Step(1);
        m_levels.push_back(std::move(sub));
    }

    void Key(NSEvent* event)
    {
        // Keys are told apart by their first character; an event without characters does nothing.
        const std::u16string units = event->characters != nullptr ? event->characters->GetUnits() : std::u16string();
        if (units.empty())
            return;
        CMenuLevel* innermost = m_levels.back().get();
        switch (units[0])
        {
        case NSDownArrowFunctionKey:
            innermost->Step(1);
            break;
        case NSUpArrowFunctionKey:
            innermost->Step(-1);
            break;
        case NSRightArrowFunctionKey:
            // Into a sub-menu the pointer opened, or on to the highlighted
            // item's.
            if (innermost->GetHighlighted() < 0)
                innermost->Step(1);
            else
                OpenSubmenu(innermost, true);
            break;
        case NSLeftArrowFunctionKey:
            // The outermost level stays, so this key never ends the tracking.
            if (m_levels.size() > 1)
                m_levels.pop_back();
            break;
        case u'\r':
        case 0x03:
        case u' ':
        {
            NSMenuItem* item = innermost->GetItem(innermost->GetHighlighted());
            // An item with a sub-menu opens it and is not itself chosen, as with the mouse.
            if (item != nullptr && item->GetSubmenu() != nullptr)
                OpenSubmenu(innermost, true);
            else if (CMenuLevel::IsChoosable(item))
                Finish(item);
            break;
        }
        case 0x1B:
            // Goes back one level at a time and dismisses the menu only from the outermost.
            if (m_levels.size() > 1)
                m_levels.pop_back();
            else
                Finish(nullptr);
            break;
        default:
            break;
        }
    }

    // Only records the outcome; Run sees it when the run loop returns, and the remaining windows
    // close with the session. Null means dismissed.
    void Finish(NSMenuItem* chosen)
    {
        m_chosen = chosen;
        m_done = true;
    }

    // In the order they started, the innermost session last.
    static std::vector<CScreenMenuSession*> s_sessions;

    // Held by pointer, so that a level keeps its address when the vector grows; each view points
    // back to its level.
    std::vector<std::unique_ptr<CMenuLevel>> m_levels;
    NSApplication::IEventTap* m_previousTap = nullptr;
    NSPoint m_anchor;
    bool m_moved = false;
    bool m_pressedInside = false;
    bool m_done = false;
    NSMenuItem* m_chosen = nullptr;
};

std::vector<CScreenMenuSession*> CScreenMenuSession::s_sessions;

} // namespace

NSMenuItem* TrackMenuOnScreen(NSMenu* menu, NSPoint anchor, CGFloat minimumWidth)
{
    // The session and its key handling count on a menu that has items, so an empty one answers
    // null, like a dismissed menu.
    if (menu == nullptr || menu->GetItems().empty())
        return nullptr;
    // The destructor runs before the caller gets the item, so by then the windows are closed and
    // the former event tap is back.
    CScreenMenuSession session(menu, anchor, minimumWidth);
    return session.Run();
}

std::vector<NSWindow*> GetOpenMenuWindows() { return CScreenMenuSession::GetWindows(); }

std::vector<NSMenu*> GetOpenMenus() { return CScreenMenuSession::GetMenus(); }

NSRect GetOpenMenuItemPlace(NSMenuItem* item) { return CScreenMenuSession::GetItemPlace(item); }

} // namespace Platform
} // namespace Tavrel

// Registers the view class at load time, ahead of the first menu.
static const bool s_menuViewClassMade = Tavrel::Platform::NSMenuPanelView::GetNativeClass() != nullptr;
