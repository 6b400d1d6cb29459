/*
 * Tests the scrollable pane and the tab widget against the AppKit views behind them. Each test
 * changes a widget through its own interface, then reads the result back from that interface, from
 * the native scroll or tab view, or from drawn pixels. The fixture holds the widget under test
 * until TearDown, which runs after the test body's locals are gone. What a widget remembers before
 * it has a native view, or without any page, is tested as well as what it shows.
 */
#include "gui/macos/ScrollAndTabWidgets.h"

#include <memory>

#include <gtest/gtest.h>

#include "gui/macos/tests/support/TestWidget.h"
#include "platform/appkit/ScrollAndTabViews.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using Tavrel::GUI::Testing::CLoggingWidget;
using Tavrel::GUI::Widgets::CScrollablePane;
using Tavrel::GUI::Widgets::CTabWidget;

namespace {

// A widget that tells when it is deleted.
class CWatchedWidget : public CLoggingWidget
{
public:
    // Keeps a reference to the caller's flag, so the flag must outlive the widget; the destructor
    // writes to it.
    explicit CWatchedWidget(bool& deleted, const Graphics::CColor& color = Graphics::CColor(0, 0, 255))
        : CLoggingWidget(color), m_deleted(deleted)
    {
    }
    ~CWatchedWidget() override { m_deleted = true; }

private:
    bool& m_deleted;
};

class ScrollAndTabWidgetsTest : public Testing::CWidgetTest
{
protected:
    void TearDown() override
    {
        // The widgets were created inside Content(), so they are destroyed before the base class
        // tears down.
        m_pane.reset();
        m_tabs.reset();
        Testing::CWidgetTest::TearDown();
    }

    // Replaces any earlier pane, so references from a previous call dangle. With create false the
    // pane has no native view until the test calls CreateInWidget.
    CScrollablePane& MakePane(bool create = true)
    {
        m_pane.reset(new CScrollablePane);
        m_pane->SetSize(Core::C2DSize(100, 60));
        if (create) {
            // EXPECT rather than ASSERT, because a fatal assertion returns without a value and
            // this method returns a reference.
            EXPECT_TRUE(m_pane->CreateInWidget(Content()));
        }
        return *m_pane;
    }

    // Reads m_pane unchecked, so MakePane has to come first.
    NSScrollView* ScrollView() { return Platform::ObjectCast<NSScrollView>(m_pane->GetNativeHandle()); }

    std::unique_ptr<CScrollablePane> m_pane;
    std::unique_ptr<CTabWidget> m_tabs;
};

} // namespace

TEST_F(ScrollAndTabWidgetsTest, AnOwnedContentSetAgainIsKept)
{
    CScrollablePane& pane = MakePane();
    bool deleted = false;
    CWatchedWidget* content = new CWatchedWidget(deleted);
    content->SetSize(Core::C2DSize(100, 200));
    ASSERT_TRUE(content->CreateInWidget(pane));
    pane.SetContent(content, true);
    // The same pointer again must not count as a replacement: deleting the old content first would
    // leave the pane holding a dead widget.
    pane.SetContent(content, true);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(pane.GetContent(), content);

    bool otherDeleted = false;
    CWatchedWidget* other = new CWatchedWidget(otherDeleted);
    pane.SetContent(other, false);
    EXPECT_TRUE(deleted); // the owned one goes when replaced
    pane.SetContent(nullptr, false);
    EXPECT_FALSE(otherDeleted); // not owned
    EXPECT_EQ(ScrollView()->DocumentView(), nullptr);
    // The pane never owned this one and let go of it above, so the test deletes it, while
    // otherDeleted is still in scope.
    delete other;
}

TEST_F(ScrollAndTabWidgetsTest, TheDocumentIsReplacedAtOnceAndLaidFromTheTop)
{
    CScrollablePane& pane = MakePane();
    NSScrollView* scroll = ScrollView();
    ASSERT_NE(scroll, nullptr);
    NSClipView* clip = scroll->ContentView();
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->IsFlippedByMessage());
    EXPECT_TRUE(scroll->GetAutohidesScrollers());
    EXPECT_FLOAT_EQ(scroll->VerticalLineScroll(), 1);
    EXPECT_FLOAT_EQ(scroll->HorizontalLineScroll(), 1);

    auto content = std::make_unique<CLoggingWidget>(Graphics::CColor(255, 0, 0));
    content->SetSize(Core::C2DSize(100, 200)); // taller than the pane
    ASSERT_TRUE(content->CreateInWidget(pane));
    pane.SetContent(content.get(), false);
    NSView* view = Platform::ObjectCast<NSView>(content->GetNativeHandle());
    EXPECT_EQ(scroll->DocumentView(), view);
    EXPECT_EQ(view->GetSuperview(), clip);
    Display();
    // The content's top rows show at the pane's top.
    EXPECT_EQ(Pixel(10, 0), Opaque(255, 0, 0));
    EXPECT_EQ(Pixel(10, 59), Opaque(255, 0, 0));

    auto next = std::make_unique<CLoggingWidget>(Graphics::CColor(0, 255, 0));
    // Half the pane's 60 rows. Laid from the top it covers rows 0 to 29, so row 0 is green and row
    // 59 is not; laid from the bottom, both checks would fail.
    next->SetSize(Core::C2DSize(100, 30));
    ASSERT_TRUE(next->CreateInWidget(pane));
    pane.SetContent(next.get(), false);
    EXPECT_EQ(scroll->DocumentView(), Platform::ObjectCast<NSView>(next->GetNativeHandle()));
    // The old document left the clip view (which let go of it).
    ASSERT_EQ(clip->GetSubviews().size(), 1u);
    EXPECT_EQ(clip->GetSubviews()[0], Platform::ObjectCast<NSView>(next->GetNativeHandle()));
    Display();
    EXPECT_EQ(Pixel(10, 0), Opaque(0, 255, 0)); // at the top, not the bottom
    EXPECT_NE(Pixel(10, 59), Opaque(0, 255, 0));
    // The content is a local that dies before TearDown destroys the pane, so the pane must drop
    // its pointer here.
    pane.SetContent(nullptr, false);
}

TEST_F(ScrollAndTabWidgetsTest, WithoutAViewTheContentIsOnlyStored)
{
    CScrollablePane& pane = MakePane(false);
    pane.SetVerticalLineScroll(12);
    pane.SetHorizontalLineScroll(7);
    auto content = std::make_unique<CLoggingWidget>();
    pane.SetContent(content.get(), false);
    EXPECT_EQ(pane.GetContent(), content.get());
    EXPECT_FALSE(pane.HasVerticalScroller());
    ASSERT_TRUE(pane.CreateInWidget(Content()));
    // The line scrolls set while there was no view are applied when it is created.
    EXPECT_FLOAT_EQ(ScrollView()->VerticalLineScroll(), 12);
    EXPECT_FLOAT_EQ(ScrollView()->HorizontalLineScroll(), 7);
    pane.SetVerticalScroller(true);
    EXPECT_TRUE(pane.HasVerticalScroller());
    EXPECT_FALSE(pane.HasHorizontalScroller());
    pane.SetHorizontalScroller(true);
    EXPECT_TRUE(pane.HasHorizontalScroller());
    pane.SetContent(nullptr, false);
}

TEST_F(ScrollAndTabWidgetsTest, TheFirstTabIsSelectedAndAClickedOneReported)
{
    m_tabs.reset(new CTabWidget);
    EXPECT_EQ(m_tabs->GetSize(), Core::C2DSize(200, 200));
    m_tabs->SetSize(Core::C2DSize(200, 100));
    ASSERT_TRUE(m_tabs->CreateInWidget(Content()));
    EXPECT_EQ(m_tabs->GetSelectedTab(), -1);
    CLoggingWidget first(Graphics::CColor(255, 0, 0)), second(Graphics::CColor(0, 255, 0));
    // A place other than the origin, so that the check below shows AddTab moving the page to (0,
    // 0).
    first.SetPosition(Core::C2DPoint(5, 5));
    m_tabs->AddTab(first, "One");
    m_tabs->AddTab(second, "Two");
    ASSERT_NE(first.GetNativeHandle(), nullptr); // made by AddTab
    EXPECT_EQ(first.GetPosition(), Core::C2DPoint(0, 0));
    EXPECT_EQ(m_tabs->GetSelectedTab(), 0);
    NSTabView* tabView = Platform::ObjectCast<NSTabView>(m_tabs->GetNativeHandle());
    ASSERT_EQ(tabView->NumberOfTabViewItems(), 2);
    EXPECT_STREQ(tabView->TabViewItemAtIndex(1)->GetLabel(), "Two");

    const NSRect tab = tabView->GetTabRect(1);
    // Goes through the input path instead of SelectTab, so the index must come back from the
    // native view's own selection.
    Input().Click(static_cast<int>(tab.origin.x + 10), static_cast<int>(tab.origin.y + 10));
    EXPECT_EQ(m_tabs->GetSelectedTab(), 1);
    Display();
    EXPECT_EQ(Pixel(20, 50), Opaque(0, 255, 0)); // the second page shows
    m_tabs->SelectTab(0);
    EXPECT_EQ(m_tabs->GetSelectedTab(), 0);
}

TEST_F(ScrollAndTabWidgetsTest, RemovingAllTabsKeepsTheIndex)
{
    m_tabs.reset(new CTabWidget);
    ASSERT_TRUE(m_tabs->CreateInWidget(Content()));
    CLoggingWidget a, b, c;
    m_tabs->AddTab(a, "A");
    m_tabs->AddTab(b, "B");
    m_tabs->AddTab(c, "C");
    m_tabs->SelectTab(2);
    m_tabs->RemoveAllTabs();
    NSTabView* tabView = Platform::ObjectCast<NSTabView>(m_tabs->GetNativeHandle());
    EXPECT_EQ(tabView->NumberOfTabViewItems(), 0);
    // Differs from the -1 of a widget that never had a tab: index 2 survives although no pages are
    // left.
    EXPECT_EQ(m_tabs->GetSelectedTab(), 2); // no page: the recorded index
}

TEST_F(ScrollAndTabWidgetsTest, ASelectionBeyondThePagesWaitsForTheView)
{
    m_tabs.reset(new CTabWidget);
    m_tabs->SelectTab(1);
    // With no view to ask, the recorded index is returned unchecked.
    EXPECT_EQ(m_tabs->GetSelectedTab(), 1);
    ASSERT_TRUE(m_tabs->CreateInWidget(Content()));
    CLoggingWidget a;
    m_tabs->AddTab(a, "A");
    m_tabs->SelectTab(5);
    // With one page only index 0 exists, so asking for 5 leaves page 0 selected, and the view's
    // answer wins over the number requested.
    EXPECT_EQ(m_tabs->GetSelectedTab(), 0); // the tab view's page
}
