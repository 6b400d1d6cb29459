/*
 * Attaches tooltips to native widgets, light widgets and windows, then checks which rectangles get
 * registered on the native view and what a request at a point returns. TipsOf reads the registered
 * rectangles back in widget coordinates; RequestToolTip takes window coordinates and separates a
 * tip being found from it being answered. A tooltip has one owner at a time and follows changes in
 * that owner's size, position and visibility. Light widgets have no view of their own, so their
 * tips lie on the view of the adapter that hosts them.
 */
#include "gui/LightWidget.h"
#include "gui/LightWidgetAdapter.h"
#include "gui/LightWidgets.h"
#include "gui/Tooltip.h"
#include "gui/macos/Button.h"
#include "gui/macos/tests/support/ControlsFixture.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::GUI::Testing;
using Tavrel::Platform::Testing::RequestToolTip;

namespace {

// A light widget that takes the mouse only left of x = 5.
class CLight : public LightWidgets::CTextLightWidget
{
public:
    CLight() : CTextLightWidget(true) {}
};

// Adds the limit to CLight, which has none itself: x = 4 is taken and x = 5 refused, whatever y
// is.
class CLeftEdgeLight : public CLight
{
public:
    bool HitTest(const Core::C2DPoint& point) const override { return point.x < 5; }
};

class TooltipTest : public CControlsTest
{
protected:
    // The tip rectangles of a widget's view, in the widget's coordinates.
    std::vector<Core::C2DRectangle> TipsOf(const IWidget& widget)
    {
        std::vector<Core::C2DRectangle> rectangles;
        // The widget has to be created already, because the view is used without a check.
        NSView* view = OSX::AsView(widget.GetNativeHandle());
        // Tips are stored in view coordinates, so each is converted to let the tests compare
        // top-left rectangles.
        for (const NSView::CToolTip& tip : view->GetToolTips())
            rectangles.push_back(OSX::ViewRectToWidget(view, tip.rect));
        return rectangles;
    }
};

} // namespace

TEST_F(TooltipTest, AnEmptyWidgetGetsNoTipUntilItGrows)
{
    Widgets::CButton owner;
    owner.SetSize(Core::C2DSize(0, 0));
    owner.SetPosition(Core::C2DPoint(50, 60));
    ASSERT_TRUE(owner.CreateInWidget(Content()));
    Widgets::CTooltip tooltip;
    // Attaching succeeds although nothing can be registered yet; the tag stays at -1. The tooltip
    // remembers its owner, and the later SetSize is enough to register the tip.
    EXPECT_TRUE(tooltip.CreateInWidget(owner));
    EXPECT_TRUE(TipsOf(owner).empty());
    EXPECT_EQ(tooltip.GetTipTag(), -1);

    owner.SetSize(Core::C2DSize(10, 10));
    EXPECT_EQ(TipsOf(owner), (std::vector<Core::C2DRectangle>{Core::C2DRectangle(0, 0, 10, 10)}));
    // One empty side is enough to remove the tip, even with the height still at 10.
    owner.SetSize(Core::C2DSize(0, 10));
    EXPECT_TRUE(TipsOf(owner).empty());
}

TEST_F(TooltipTest, TheTipShowsTheTextOfTheMomentOfTheRequest)
{
    Widgets::CButton owner;
    owner.SetPosition(Core::C2DPoint(50, 60));
    ASSERT_TRUE(owner.CreateInWidget(Content()));
    Widgets::CTooltip tooltip;
    ASSERT_TRUE(tooltip.CreateInWidget(owner));
    // The owner lies at (50, 60), so this point is (5, 5) inside it.
    const auto first = RequestToolTip(NativeWindow(), 55, 65);
    EXPECT_TRUE(first.found);
    EXPECT_TRUE(first.answered);
    EXPECT_EQ(first.text, "") << "a text never set is the empty text";

    // The tag stands for the registration. If it stays the same while the answer changes, the text
    // must be fetched at each request.
    const std::int32_t tag = tooltip.GetTipTag();
    tooltip.SetText("Louder");
    EXPECT_EQ(tooltip.GetTipTag(), tag) << "nothing is registered again";
    EXPECT_EQ(RequestToolTip(NativeWindow(), 55, 65).text, "Louder");
    EXPECT_FALSE(RequestToolTip(NativeWindow(), 300, 250).found);

    // A hidden owner answers nothing.
    owner.SetVisible(false);
    const auto hidden = RequestToolTip(NativeWindow(), 55, 65);
    EXPECT_FALSE(hidden.answered);
}

TEST_F(TooltipTest, ALightWidgetsTipCoversWhatItsAncestorsLeaveVisible)
{
    CLight root;
    root.SetSize(Core::C2DSize(100, 100));
    CLight group;
    group.SetPosition(Core::C2DPoint(10, 10));
    group.SetSize(Core::C2DSize(50, 50));
    CLight child;
    // Half outside the group's right edge.
    child.SetPosition(Core::C2DPoint(30, 5));
    // In the group the child spans x from 30 to 70, but the group is only 50 wide, so 20 of its 40
    // columns remain visible.
    child.SetSize(Core::C2DSize(40, 20));
    root.AddChild(&group, false);
    group.AddChild(&child, false);
    CLightWidgetAdapter host(&root, false);
    host.SetPosition(Core::C2DPoint(100, 50));
    ASSERT_TRUE(host.CreateInWidget(Content()));

    Widgets::CTooltip tooltip;
    tooltip.SetText("half");
    ASSERT_TRUE(tooltip.CreateInLightWidget(child));
    // The offsets add up to 10 + 30 = 40 and 10 + 5 = 15 in the host. The width is cut to 50 - 30
    // = 20, and the height of 20 fits whole.
    EXPECT_EQ(TipsOf(host), (std::vector<Core::C2DRectangle>{Core::C2DRectangle(40, 15, 20, 20)}));
    EXPECT_EQ(RequestToolTip(NativeWindow(), 100 + 45, 50 + 20).text, "half");

    // Hiding an ancestor must withdraw the tip although the child itself is untouched.
    group.SetVisible(false);
    EXPECT_TRUE(TipsOf(host).empty());
    group.SetVisible(true);
    EXPECT_EQ(TipsOf(host).size(), 1u);

    // Moving the group moves the tip.
    group.SetPosition(Core::C2DPoint(0, 0));
    EXPECT_EQ(TipsOf(host), (std::vector<Core::C2DRectangle>{Core::C2DRectangle(30, 5, 20, 20)}));
    // Attaching the same tooltip to the host replaces the clipped rectangle with one over the
    // host's full area.
    tooltip.CreateInWidget(host);
    EXPECT_EQ(TipsOf(host), (std::vector<Core::C2DRectangle>{Core::C2DRectangle(0, 0, 100, 100)}));
    // Locals are destroyed in reverse order, so the group goes before the root. The root lets go
    // of it here first.
    root.RemoveAllChildren();
}

TEST_F(TooltipTest, ARefusedHitAnswersNoText)
{
    CLeftEdgeLight root;
    root.SetSize(Core::C2DSize(20, 20));
    CLightWidgetAdapter host(&root, false);
    host.SetPosition(Core::C2DPoint(10, 10));
    ASSERT_TRUE(host.CreateInWidget(Content()));
    Widgets::CTooltip tooltip;
    tooltip.SetText("edge");
    ASSERT_TRUE(tooltip.CreateInLightWidget(root));

    // The host starts at x = 10, so this is x = 2 in the root, and x = 20 below is 10: inside the
    // 20 wide rectangle, but refused by HitTest. A tip is therefore found and gives no answer.
    const auto inside = RequestToolTip(NativeWindow(), 12, 15);
    EXPECT_TRUE(inside.answered);
    EXPECT_EQ(inside.text, "edge");
    const auto refused = RequestToolTip(NativeWindow(), 20, 15);
    EXPECT_TRUE(refused.found);
    EXPECT_FALSE(refused.answered);
}

TEST_F(TooltipTest, AttachingElsewhereRemovesTheTipAndHostlessOrContentlessOwnersAreRefused)
{
    Widgets::CButton first, second;
    second.SetPosition(Core::C2DPoint(100, 0));
    ASSERT_TRUE(first.CreateInWidget(Content()));
    ASSERT_TRUE(second.CreateInWidget(Content()));
    Widgets::CTooltip tooltip;
    ASSERT_TRUE(tooltip.CreateInWidget(first));
    // No explicit removal comes before this; attaching to the second owner has to clear the first
    // one's tip.
    ASSERT_TRUE(tooltip.CreateInWidget(second));
    EXPECT_TRUE(TipsOf(first).empty());
    EXPECT_EQ(TipsOf(second).size(), 1u);
    // The first no longer moves the tip.
    first.SetSize(Core::C2DSize(30, 30));
    EXPECT_EQ(TipsOf(second).size(), 1u);
    EXPECT_TRUE(TipsOf(first).empty());

    // This light widget is in no adapter, so there is no view for a tip. The refused attachment
    // still gives up the tip on the second button.
    CLight orphan;
    EXPECT_FALSE(tooltip.CreateInLightWidget(orphan));
    EXPECT_TRUE(TipsOf(second).empty());
    // The window object exists but was never created, so it has no content to carry a tip.
    CFrameWindow unmade;
    EXPECT_FALSE(tooltip.CreateInWindow(unmade));
    EXPECT_TRUE(tooltip.CreateInWindow(*window));
}
