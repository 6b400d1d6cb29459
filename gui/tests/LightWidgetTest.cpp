/*
 * Builds small trees of light widgets under one root, hosts them in a native view and checks
 * pixels, invalidated rectangles, event logs and the input manager's state. The fixture supplies
 * the shared root and adapter; Add hangs a logging widget under the root, or under a given parent,
 * with its rectangle in that parent's coordinates. Drawing checks call Display first, because
 * pixels and render counts mean something only after a pass. Input is sent at positions in the
 * view and comes back as log entries in the receiving widget's own coordinates. Widgets made by
 * Add belong to the tree, so tests that destroy one watch a flag outside it instead of touching
 * the pointer again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gui/LightWidgets.h"
#include "gui/NativeFacade.h"
#include "gui/macos/Utilities.h"
#include "gui/tests/support/LightTestSupport.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::GUI::Testing;
using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Graphics::CColor;
using Platform::Testing::CPixel;

namespace {

// Pure colours keep the blending sums short. Over the white background, red changes just the green
// and blue channels, and its red channel stays 255 at any opacity.
const CColor kRed(255, 0, 0);
const CColor kBlue(0, 0, 255);
const CColor kGreen(0, 255, 0);

::testing::AssertionResult Near(const CPixel& pixel, int r, int g, int b)
{
    // One step of slack per channel absorbs rounding in the blend: an expected 127 accepts 126 to
    // 128. Alpha gets no slack, since the window's pixels must end up fully opaque.
    auto close = [](int a, int e) { return std::abs(a - e) <= 1; };
    if (pixel.a == 255 && close(pixel.r, r) && close(pixel.g, g) && close(pixel.b, b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << pixel << " is not near argb(255, " << r << ", " << g << ", " << b << ")";
}

// Adds nothing to the base fixture; it gives the tests their own suite name.
class LightWidgetTest : public CLightTest
{
};

} // namespace

// --- Drawing ------------------------------------------------------------------------

TEST_F(LightWidgetTest, TheTreeIsDrawnIntoTheWindowEachChildClippedToItsRectangle)
{
    // Red fills x 10 to 50 and y 10 to 40. The blue child starts at (10 + 30, 10 + 20) = (40, 30)
    // and would run to (80, 70), but is cut at red's edges.
    CLoggingLight* red = Add(C2DRectangle(10, 10, 40, 30), kRed);
    // Reaches past the red parent: only its part inside the parent shows.
    Add(C2DRectangle(30, 20, 40, 40), kBlue, red);
    Display();
    EXPECT_TRUE(Near(Pixel(5, 5), 255, 255, 255));
    EXPECT_TRUE(Near(Pixel(15, 15), 255, 0, 0));
    // (45, 35) lies in the part of blue inside red. (55, 35) is past red's right edge at 50 and
    // (45, 45) is below its bottom edge at 40, so both stay white although blue's own rectangle
    // contains them.
    EXPECT_TRUE(Near(Pixel(45, 35), 0, 0, 255));
    EXPECT_TRUE(Near(Pixel(55, 35), 255, 255, 255));
    EXPECT_TRUE(Near(Pixel(45, 45), 255, 255, 255));
}

TEST_F(LightWidgetTest, AChildlessWidgetWhoseLookTakesTheOpacityDrawsDirectly)
{
    CLoggingLight* red = Add(C2DRectangle(10, 10, 40, 30), kRed);
    red->SetOpacity(0.5f);
    Display();
    // With no child to compose and a look that applies the opacity itself, no bitmap is needed.
    // 0.5 has an exact float value, so the comparison with the double below can be exact.
    EXPECT_EQ(red->PeekOffscreenBitmap(), nullptr);
    EXPECT_EQ(red->drawer.opacity, 0.5);
    EXPECT_TRUE(Near(Pixel(20, 20), 255, Blend(0, 255, 0.5), Blend(0, 255, 0.5)));
}

TEST_F(LightWidgetTest, AWidgetWithAChildIsBlendedOnceThroughA32BitBitmapAtAlpha128)
{
    CLoggingLight* red = Add(C2DRectangle(10, 10, 40, 30), kRed);
    // The child is what forces the detour through a bitmap: parent and child must first be
    // composed opaque, then faded together as one picture.
    Add(C2DRectangle(20, 10, 10, 10), kBlue, red);
    red->SetOpacity(0.5f);
    Display();
    const Graphics::IBitmap* bitmap = red->PeekOffscreenBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetBitsPerPixel(), 32);
    // The bitmap has the widget's own size, independent of its position in the window.
    EXPECT_EQ(bitmap->GetSize(), C2DSize(40, 30));
    EXPECT_EQ(red->GetOffscreenRenderCount(), 1);
    // The look itself was told to draw opaque.
    EXPECT_EQ(red->drawer.opacity, 1.0);
    // 0.5 * 255 + 0.5 is 128, so white contributes 127 of 255. Red over white gives (255, 127,
    // 127), and the blue child at (35, 25) gives (127, 127, 255).
    const double alpha = 128 / 255.0; // (int)(0.5 * 255 + 0.5)
    EXPECT_TRUE(Near(Pixel(15, 15), 255, Blend(0, 255, alpha), Blend(0, 255, alpha)));
    // The child is composed into the group and blended with it: no red
    // shows through it, as it would if each were faded on its own.
    EXPECT_TRUE(Near(Pixel(35, 25), Blend(0, 255, alpha), Blend(0, 255, alpha), 255));
}

TEST_F(LightWidgetTest, OpacityTheLookRefusesGoesThroughTheBitmap)
{
    // The last argument makes the look refuse an opacity. The widget has no child, so the refusal
    // alone is what sends it through the bitmap.
    CLoggingLight* red = Add(C2DRectangle(10, 10, 40, 30), kRed, nullptr, false);
    red->SetOpacity(0.25f);
    Display();
    ASSERT_NE(red->PeekOffscreenBitmap(), nullptr);
    // White keeps 191 of 255 here, so the expected pixel is (255, 191, 191).
    const double alpha = 64 / 255.0; // (int)(63.75 + 0.5)
    EXPECT_TRUE(Near(Pixel(15, 15), 255, Blend(0, 255, alpha), Blend(0, 255, alpha)));
}

// Three ways to fade are compared at an opacity that is above zero yet rounds to nothing: a group,
// a look that refuses the opacity, and a look that takes it.
TEST_F(LightWidgetTest, AnOpacityOf0001GivesAlpha0AndDrawsNothingOffScreen)
{
    CLoggingLight* withChild = Add(C2DRectangle(10, 10, 40, 30), kRed);
    CLoggingLight* child = Add(C2DRectangle(0, 0, 10, 10), kBlue, withChild);
    CLoggingLight* refusing = Add(C2DRectangle(100, 10, 40, 30), kRed, nullptr, false);
    CLoggingLight* accepting = Add(C2DRectangle(150, 10, 40, 30), kRed);
    // 0.001 * 255 + 0.5 is about 0.755, which truncates to alpha 0. The two widgets that need a
    // bitmap can then skip drawing altogether, while the third never goes through this rounding.
    for (CLoggingLight* widget : {withChild, refusing, accepting})
        widget->SetOpacity(0.001f);
    Display();
    // (12, 12) lies in both the child and its parent, (20, 30) in the parent alone, and (110, 20)
    // in the refusing widget. White at these points shows that none of them left a trace.
    EXPECT_TRUE(Near(Pixel(12, 12), 255, 255, 255));
    EXPECT_TRUE(Near(Pixel(20, 30), 255, 255, 255));
    EXPECT_TRUE(Near(Pixel(110, 20), 255, 255, 255));
    EXPECT_EQ(withChild->drawer.draws, 0);
    EXPECT_EQ(child->drawer.draws, 0);
    EXPECT_EQ(refusing->drawer.draws, 0);
    // A look that takes the opacity is asked to draw with it.
    EXPECT_EQ(accepting->drawer.opacity, static_cast<double>(0.001f));
    EXPECT_GT(accepting->drawer.draws, 0);
}

TEST_F(LightWidgetTest, ABufferedWidgetRendersAgainOnlyAfterAnInvalidationPassedThroughIt)
{
    CLoggingLight* group = Add(C2DRectangle(10, 10, 40, 30), kRed);
    CLoggingLight* child = Add(C2DRectangle(0, 0, 10, 10), kBlue, group);
    CLoggingLight* sibling = Add(C2DRectangle(100, 10, 40, 30), kGreen);
    // Buffering keeps the off-screen copy even at full opacity, where a widget would otherwise
    // draw directly.
    group->SetBuffered(true);
    Display();
    EXPECT_EQ(group->GetOffscreenRenderCount(), 1);
    EXPECT_EQ(child->drawer.draws, 1);

    // The whole view redraws, but nothing passed through the group: its
    // copy is blended unchanged.
    adapter->Invalidate();
    sibling->Invalidate();
    Display();
    // Unchanged counts show that the group was not rendered again, and the pixels below show that
    // its stored copy still reached the window.
    EXPECT_EQ(group->GetOffscreenRenderCount(), 1);
    EXPECT_EQ(child->drawer.draws, 1);
    EXPECT_TRUE(Near(Pixel(15, 15), 0, 0, 255));
    EXPECT_TRUE(Near(Pixel(30, 30), 255, 0, 0));

    // Changing the look's colour is enough: its invalidation travels up from the child through the
    // group and marks the copy stale, so no explicit Invalidate is needed.
    child->drawer.SetColor(kGreen);
    Display();
    EXPECT_EQ(group->GetOffscreenRenderCount(), 2);
    EXPECT_TRUE(Near(Pixel(15, 15), 0, 255, 0));

    // Switching buffering off drops the bitmap at once, without waiting for the next Display.
    group->SetBuffered(false);
    EXPECT_EQ(group->PeekOffscreenBitmap(), nullptr);
}

// --- Invalidation -------------------------------------------------------------------

TEST_F(LightWidgetTest, LaterOpaqueSiblingsTrimWhatReachesTheHost)
{
    // The invalidated widget covers x and y from 10 to 50 in each case. A cover trims the area
    // only if what is left is still one rectangle: a cover starting at x 30 leaves {10, 10, 20,
    // 40}, and one starting at y 40 leaves {10, 10, 40, 30}. A cover in the middle would leave a
    // ring, so the whole area is passed on.
    struct
    {
        const char* name;
        C2DRectangle cover;
        bool coverFirst;      // added before the invalidated widget
        bool coverTransparent;
        bool coverHidden;
        // What the root is expected to report, in root coordinates. An empty list means the cover
        // hides the widget completely and nothing has to be redrawn.
        std::vector<C2DRectangle> atRoot;
    } cases[] = {
        {"full cover", {10, 10, 40, 40}, false, false, false, {}},
        {"larger cover", {0, 0, 100, 100}, false, false, false, {}},
        {"middle only", {20, 20, 10, 10}, false, false, false, {{10, 10, 40, 40}}},
        {"right part, full height", {30, 0, 100, 100}, false, false, false, {{10, 10, 20, 40}}},
        {"bottom part, full width", {0, 40, 100, 100}, false, false, false, {{10, 10, 40, 30}}},
        {"transparent cover", {10, 10, 40, 40}, false, true, false, {{10, 10, 40, 40}}},
        {"hidden cover", {10, 10, 40, 40}, false, false, true, {{10, 10, 40, 40}}},
        {"earlier sibling", {10, 10, 40, 40}, true, false, false, {{10, 10, 40, 40}}},
    };
    for (const auto& c : cases)
    {
        CLoggingLight* cover = nullptr;
        // The order of adding is the stacking order: a widget added later lies above the earlier
        // ones, and only those above can hide an invalidated area.
        if (c.coverFirst)
            cover = Add(c.cover, kBlue);
        CLoggingLight* widget = Add(C2DRectangle(10, 10, 40, 40), kRed);
        if (!c.coverFirst)
            cover = Add(c.cover, kBlue);
        if (c.coverTransparent)
            cover->SetOpacity(0.5f);
        if (c.coverHidden)
            cover->SetVisible(false);

        // Clears the redraw request left over from adding the widgets. Without it, the
        // needsDisplay check after the invalidation would pass for the wrong reason.
        Display();
        NSView* view = OSX::AsView(adapter->GetNativeHandle());
        ASSERT_FALSE(Platform::Send<bool>(view, "needsDisplay"));
        {
            // The recorders live in an inner scope so that they are gone before RemoveAllChildren
            // deletes the widget whose events they listen to.
            CInvalidations atRoot(root->GetInvalidateEventProvider());
            CInvalidations own(widget->GetInvalidateEventProvider());
            CEventCount ownInvalidated(widget->GetInvalidatedEventProvider());
            // One call yields two views of the same area: the widget reports it as (0, 0, 40, 40)
            // in its own coordinates, the root as (10, 10, 40, 40) less whatever the covers took
            // away.
            widget->Invalidate();
            EXPECT_EQ(atRoot.rectangles, c.atRoot) << c.name;
            // The widget's own events fire whatever reaches the host.
            EXPECT_EQ(own.rectangles, std::vector<C2DRectangle>{C2DRectangle(0, 0, 40, 40)}) << c.name;
            EXPECT_EQ(ownInvalidated.Count(), 1) << c.name;
            // The host's view is asked to redraw only for what was left.
            EXPECT_EQ(Platform::Send<bool>(view, "needsDisplay"), !c.atRoot.empty()) << c.name;
        }
        // Empties the tree so that no widget of one case can cover that of the next.
        root->RemoveAllChildren();
    }
}

// Among very many widgets above it, an invalidation is trimmed by the
// nearest ones only: what reaches the host may be larger than needed, never
// smaller.
TEST_F(LightWidgetTest, AmongVeryManySiblingsOnlyTheNearerOnesAboveTrimWhatReachesTheHost)
{
    // The cover is the same in both cases and hides the widget completely. Only the number of
    // widgets stacked between them differs, so a different result can come only from how far the
    // search upwards goes.
    struct
    {
        const char* name;
        int between; // widgets elsewhere between the widget and its cover
        std::vector<C2DRectangle> atRoot;
    } cases[] = {
        {"a near cover", 10, {}},
        {"a far cover", 1000, {{10, 10, 40, 40}}},
    };
    for (const auto& c : cases)
    {
        CLoggingLight* widget = Add(C2DRectangle(10, 10, 40, 40), kRed);
        // These sit at (150, 60), clear of the widget, so they trim nothing themselves and merely
        // push the cover further away in the stacking order.
        for (int i = 0; i < c.between; ++i)
            Add(C2DRectangle(150, 60, 10, 10), kGreen);
        Add(C2DRectangle(0, 0, 100, 100), kBlue);
        Display();
        CInvalidations atRoot(root->GetInvalidateEventProvider());
        widget->Invalidate();
        EXPECT_EQ(atRoot.rectangles, c.atRoot) << c.name;
        root->RemoveAllChildren();
    }
}

TEST_F(LightWidgetTest, AGroupWithoutItsOwnCoverIsLookedThroughForOpaqueChildren)
{
    CLoggingLight* widget = Add(C2DRectangle(10, 10, 40, 40), kRed);
    CLoggingLight* frame = Add(C2DRectangle(0, 0, 100, 100), kBlue);
    frame->SetOpacity(0.5f);
    Add(C2DRectangle(10, 10, 40, 40), kGreen, frame);
    CInvalidations atRoot(root->GetInvalidateEventProvider());
    widget->Invalidate();
    EXPECT_TRUE(atRoot.rectangles.empty());
}

TEST_F(LightWidgetTest, HidingInvalidatesBeforeTheFlagChangesShowingAfter)
{
    CLoggingLight* widget = Add(C2DRectangle(10, 10, 40, 40), kRed);
    std::vector<bool> visibleWhenInvalidated;
    // The callback reads the visible flag at the moment of the invalidation, which is how the
    // order of the two steps becomes observable.
    CInvalidations own(widget->GetInvalidateEventProvider(),
                       [&] { visibleWhenInvalidated.push_back(widget->IsVisible()); });
    CInvalidations atRoot(root->GetInvalidateEventProvider());
    // The invalidation has to come first, because a hidden widget's Invalidate does nothing, as
    // the direct call below shows. With the flag cleared first, the area would stay on screen
    // until something else redrew it.
    widget->SetVisible(false);
    EXPECT_EQ(visibleWhenInvalidated, std::vector<bool>{true});
    widget->Invalidate(); // hidden: nothing
    widget->SetVisible(true);
    EXPECT_EQ(visibleWhenInvalidated, (std::vector<bool>{true, true}));
    // The same area is reported twice, once for hiding and once for showing; the call made while
    // hidden adds no third entry.
    EXPECT_EQ(atRoot.rectangles, (std::vector<C2DRectangle>{{10, 10, 40, 40}, {10, 10, 40, 40}}));
}

TEST_F(LightWidgetTest, MovingToTheSamePlaceFiresNothing)
{
    CLoggingLight* widget = Add(C2DRectangle(10, 10, 40, 40), kRed);
    CInvalidations atRoot(root->GetInvalidateEventProvider());
    CEventCount moved(widget->GetAbsolutePositionEventProvider());
    widget->SetPosition(C2DPoint(10, 10));
    widget->Move(Core::C2DVector(0, 0));
    EXPECT_TRUE(atRoot.rectangles.empty());
    EXPECT_EQ(moved.Count(), 0);

    // A real move reports the place left behind and then the new one, so both get redrawn, but it
    // counts as a single change of position.
    widget->Move(Core::C2DVector(5, 0));
    EXPECT_EQ(atRoot.rectangles, (std::vector<C2DRectangle>{{10, 10, 40, 40}, {15, 10, 40, 40}}));
    EXPECT_EQ(moved.Count(), 1);
}

// --- Routing ------------------------------------------------------------------------

TEST_F(LightWidgetTest, AClickWhereNothingIsMouseSensitiveReachesTheViewBelow)
{
    // The adapter's view is taken down and created again after the plain widget, which puts it
    // above that widget. In the other order the plain widget would get the clicks first.
    adapter->DestroySystemObject();
    CLoggingWidget* below = AddWidget(C2DRectangle(0, 0, 200, 100), nullptr, kGreen);
    ASSERT_TRUE(adapter->CreateInWidget(Content()));
    // The root would otherwise take the click at (10, 10) itself, and nothing would fall through
    // to the view below.
    root->SetMouseSensitive(false);
    CLoggingLight* light = Add(C2DRectangle(50, 20, 40, 40), kRed);
    below->only = {"left down"};

    Input().Click(10, 10);
    EXPECT_EQ(below->log, std::vector<std::string>{"left down (10, 10)"});
    EXPECT_TRUE(root->Entries("down").empty());

    // This point is inside the light widget, which sees it as (60 - 50, 30 - 20) = (10, 10). The
    // widget below keeps its single entry from the first click.
    Input().Click(60, 30);
    EXPECT_EQ(light->Entries("down"), std::vector<std::string>{"down (10, 10)"});
    EXPECT_EQ(below->log.size(), 1u);
}

TEST_F(LightWidgetTest, PressOnADragOutReleaseOverB)
{
    CLoggingLight* a = Add(C2DRectangle(20, 20, 40, 40), kRed);
    CLoggingLight* b = Add(C2DRectangle(120, 20, 40, 40), kBlue);
    Input().MoveTo(30, 30);
    EXPECT_EQ(a->log, (std::vector<std::string>{"enter (10, 10)", "move (10, 10)"}));
    a->log.clear();

    // The press captures the mouse for a, so it goes on receiving events when the pointer is over
    // b: (130 - 20, 30 - 20) is (110, 10). The click arrives although the release happens outside
    // a, and b hears nothing. The release ends the capture.
    Input().Drag(30, 30, 130, 30);
    EXPECT_EQ(a->log, (std::vector<std::string>{"down (10, 10)", "focus gained", "drag (110, 10)", "leave",
                                                "up (110, 10)", "click (110, 10)"}));
    EXPECT_TRUE(b->log.empty());
    EXPECT_EQ(adapter->GetInputManager().GetCapture(), nullptr);
}

TEST_F(LightWidgetTest, AChildsLeftColumnAndTopRowBelongToTheParent)
{
    CLoggingLight* parent = Add(C2DRectangle(20, 20, 60, 60), kRed);
    CLoggingLight* child = Add(C2DRectangle(10, 10, 20, 20), kBlue, parent);
    // The child starts at 20 + 10 = 30 and is 20 wide, so it could span 30 to 50, but both edges
    // are excluded: it takes 31 to 49 in each direction. The neighbouring points pin down each
    // limit.
    struct
    {
        C2DPoint at;
        CLoggingLight* expected;
    } cases[] = {
        {{30, 35}, parent}, // the child's left column
        {{31, 35}, child},
        {{35, 30}, parent}, // its top row
        {{35, 31}, child},
        {{49, 49}, child},
        {{50, 45}, parent}, // its right edge lies outside it
        {{20, 45}, root},   // the parent's own left column
    };
    for (const auto& c : cases)
    {
        // Logs are cleared so that each case counts only its own click.
        for (CLoggingLight* widget : {root, parent, child})
            widget->log.clear();
        EXPECT_EQ(CLightWidgetAdapter::FindWidgetAt(root, c.at), c.expected) << c.at.x << ", " << c.at.y;
        // A click through the view must land on the same widget that the direct search returned,
        // which keeps the two paths in step.
        Input().Click(c.at.x, c.at.y);
        EXPECT_EQ(c.expected->Entries("down").size(), 1u) << c.at.x << ", " << c.at.y;
    }
}

TEST_F(LightWidgetTest, FindingTheWidgetUnderThePoint)
{
    CLoggingLight* lower = Add(C2DRectangle(10, 10, 40, 40), kRed);
    CLoggingLight* upper = Add(C2DRectangle(30, 10, 40, 40), kBlue);
    CLoggingLight* disabled = Add(C2DRectangle(100, 10, 60, 60), kGreen);
    CLoggingLight* grandchild = Add(C2DRectangle(10, 10, 10, 10), kRed, disabled);
    CLoggingLight* insensitive = Add(C2DRectangle(170, 10, 20, 20), kRed);
    // Disabling a widget removes it as a target but does not stop the search inside it, so its
    // enabled grandchild can still be found at (115, 25).
    disabled->SetEnabled(false);
    insensitive->SetMouseSensitive(false);
    struct
    {
        C2DPoint at;
        ILightWidget* expected;
    } cases[] = {
        {{40, 20}, upper}, // the later of two overlapping children
        {{20, 20}, lower},
        {{140, 50}, nullptr}, // a disabled child hides the point, root included
        {{115, 25}, grandchild},
        {{180, 20}, nullptr}, // not mouse-sensitive: falls to nothing
        {{5, 5}, root},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLightWidgetAdapter::FindWidgetAt(root, c.at), c.expected) << c.at.x << ", " << c.at.y;
    // With the grandchild hidden, the same point meets only its disabled parent, which neither
    // takes it nor lets the root have it.
    grandchild->SetVisible(false);
    EXPECT_EQ(CLightWidgetAdapter::FindWidgetAt(root, C2DPoint(115, 25)), nullptr);
    // Hiding the root hides the whole tree from the search, even (20, 20), where a child was found
    // before.
    root->SetVisible(false);
    EXPECT_EQ(CLightWidgetAdapter::FindWidgetAt(root, C2DPoint(20, 20)), nullptr);
}

TEST_F(LightWidgetTest, AChildThatTakesNothingLetsTheChildrenBelowItTryButNeverItsParent)
{
    // This widget lies under the insensitive and the disabled one, while the fourth, at x 120, has
    // only the root beneath it. That difference decides between a sibling taking over and a null
    // result.
    CLoggingLight* below = Add(C2DRectangle(10, 10, 80, 60), kRed);
    CLoggingLight* insensitive = Add(C2DRectangle(20, 20, 20, 20), kBlue);
    CLoggingLight* disabled = Add(C2DRectangle(50, 20, 20, 20), kBlue);
    CLoggingLight* alone = Add(C2DRectangle(120, 20, 20, 20), kGreen);
    insensitive->SetMouseSensitive(false);
    disabled->SetEnabled(false);
    alone->SetMouseSensitive(false);
    struct
    {
        C2DPoint at;
        ILightWidget* expected;
    } cases[] = {
        {{30, 30}, below},     // through an insensitive child
        {{60, 30}, below},     // through a disabled one
        {{130, 30}, nullptr},  // nothing below but the parent: it stays hidden
        {{110, 30}, root},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLightWidgetAdapter::FindWidgetAt(root, c.at), c.expected) << c.at.x << ", " << c.at.y;
    Input().Click(30, 30);
    EXPECT_EQ(below->Entries("down").size(), 1u);
}

TEST_F(LightWidgetTest, TheWheelGoesToTheFocusedWidgetUntranslatedAndWithoutOneNowhere)
{
    CLoggingLight* a = Add(C2DRectangle(20, 20, 40, 40), kRed);
    CLoggingLight* b = Add(C2DRectangle(120, 20, 40, 40), kBlue);
    // Nothing has the focus yet, so the wheel is lost even though the pointer is over b.
    Input().Wheel(130, 30, 3);
    EXPECT_TRUE(a->Entries("wheel").empty());
    EXPECT_TRUE(b->Entries("wheel").empty());
    EXPECT_TRUE(root->Entries("wheel").empty());

    Input().Click(30, 30);
    ASSERT_TRUE(a->HasFocus());
    // The pointer is over b again, but focus decides, not position. The entry has no coordinates,
    // just the amount.
    Input().Wheel(130, 30, 3);
    EXPECT_EQ(a->Entries("wheel"), std::vector<std::string>{"wheel 3"});
    EXPECT_TRUE(b->Entries("wheel").empty());
}

TEST_F(LightWidgetTest, KeysGoToTheFocusedWidgetAndWithoutOneToThePlatform)
{
    CLoggingLight* a = Add(C2DRectangle(20, 20, 40, 40), kRed);
    Input().Key(u'x');
    EXPECT_TRUE(a->Entries("key").empty());

    Input().Click(30, 30);
    EXPECT_TRUE(adapter->HasFocus());
    // After the complete click only the mouse-over state remains; neither the press nor the focus
    // leaves a flag in this value.
    EXPECT_EQ(a->GetState().GetValue(), IWidgetBase::kStateMouseOver);
    Input().Key(u'x');
    EXPECT_EQ(a->Entries("key"), (std::vector<std::string>{"key down 0", "key up 0"}));

    a->SetFocus(false);
    EXPECT_FALSE(a->HasFocus());
    EXPECT_EQ(a->Entries("focus"), (std::vector<std::string>{"focus gained", "focus lost"}));
}

TEST_F(LightWidgetTest, FocusGainedComesAtOnceOnlyWhileTheViewHasTheFocus)
{
    CLoggingLight* a = Add(C2DRectangle(20, 20, 40, 40), kRed);
    CLoggingLight* b = Add(C2DRectangle(120, 20, 40, 40), kBlue);
    ASSERT_FALSE(adapter->HasFocus());
    // Focusing a light widget also brings the focus to the hosting view, yet the widget is told
    // only once.
    a->SetFocus(true);
    EXPECT_TRUE(adapter->HasFocus());
    EXPECT_EQ(a->Entries("focus"), std::vector<std::string>{"focus gained"});
    b->SetFocus(true);
    EXPECT_EQ(a->Entries("focus"), (std::vector<std::string>{"focus gained", "focus lost"}));
    EXPECT_EQ(b->Entries("focus"), std::vector<std::string>{"focus gained"});

    // Forgotten without a notification.
    adapter->GetInputManager().ReleaseWidget(b);
    EXPECT_FALSE(b->HasFocus());
    EXPECT_EQ(b->Entries("focus"), std::vector<std::string>{"focus gained"});
}

TEST_F(LightWidgetTest, AutoFocusWhileTheMouseIsOverTakesTheFocusAtOnce)
{
    CLoggingLight* a = Add(C2DRectangle(20, 20, 40, 40), kRed);
    Input().MoveTo(30, 30);
    ASSERT_TRUE(a->IsMouseOver());
    EXPECT_FALSE(a->HasFocus());
    // Turning the option on counts even though the pointer came in earlier, so there is no need to
    // leave and enter again.
    a->SetAutoFocus(true);
    EXPECT_TRUE(a->HasFocus());
}

// --- Deleting widgets that the input manager holds ----------------------------------

TEST_F(LightWidgetTest, DeletingTheFocusedWidgetLeavesNothingBehind)
{
    CLoggingLight* a = Add(C2DRectangle(20, 20, 40, 40), kRed);
    Input().Click(30, 30);
    ASSERT_EQ(adapter->GetInputManager().GetFocus(), a);
    // The widget unhooks itself from both the input manager and its parent's child list when
    // deleted directly.
    delete a;
    EXPECT_EQ(adapter->GetInputManager().GetFocus(), nullptr);
    // The caller owns the iterator that GetChildren returns, hence the unique_ptr.
    std::unique_ptr<Containers::I2WaysIterator<ILightWidget*>> children(root->GetChildren());
    children->GoFirst();
    EXPECT_TRUE(children->IsAtEnd());
    Input().Key(u'x');
    Input().Wheel(30, 30, 1);
    Input().Click(30, 30);
    // The first click went to the deleted widget, so the single entry is the later click, which
    // now finds the root at that point.
    EXPECT_EQ(root->Entries("down").size(), 1u);
}

TEST_F(LightWidgetTest, DeletingTheCapturedWidgetInItsOwnHandlerLeavesNothingBehind)
{
    CLoggingLight* a = Add(C2DRectangle(20, 20, 40, 40), kRed);
    bool deleted = false;
    a->deleted = &deleted;
    // Deletes the widget while its own press is being delivered. The prefix comparison matches
    // entries such as "down (10, 10)". The drag and release that follow must then cope with a
    // captured widget that no longer exists.
    a->afterCall = [a](const std::string& call) {
        if (call.compare(0, 4, "down") == 0)
            delete a;
    };
    Input().MoveTo(30, 30);
    Input().Drag(30, 30, 40, 40);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(adapter->GetInputManager().GetCapture(), nullptr);
    EXPECT_EQ(adapter->GetMouseOverWidget(), nullptr);
}

TEST_F(LightWidgetTest, DeletingTheHoveredWidgetLeavesNothingBehind)
{
    CLoggingLight* a = Add(C2DRectangle(20, 20, 40, 40), kRed);
    Input().MoveTo(30, 30);
    ASSERT_EQ(adapter->GetMouseOverWidget(), a);
    // The view's cursor is that of the hovered widget, so it has to be dropped together with it.
    EXPECT_EQ(adapter->GetCursor(), a->GetCursor());
    delete a;
    EXPECT_EQ(adapter->GetMouseOverWidget(), nullptr);
    EXPECT_EQ(adapter->GetCursor(), nullptr);
    Input().MoveTo(100, 50);
    Input().MoveTo(35, 35);
    EXPECT_FALSE(root->Entries("enter").empty());
}

TEST_F(LightWidgetTest, DeletingOrDetachingAParentForgetsItsWholeSubtree)
{
    CLoggingLight* parent = Add(C2DRectangle(20, 20, 60, 60), kRed);
    CLoggingLight* child = Add(C2DRectangle(10, 10, 20, 20), kBlue, parent);
    CLoggingLight* kept = new CLoggingLight(C2DRectangle(0, 0, 5, 5), kGreen);
    // Passing false leaves ownership with the test, which must delete this widget itself at the
    // end.
    parent->AddChild(kept, false);
    Input().MoveTo(35, 35);
    // Pressing without releasing makes the child hold focus, capture and mouse-over all at once,
    // so removing its parent has three references to clear.
    Input().Mouse(NSLeftMouseDown, 35, 35);
    ASSERT_EQ(adapter->GetInputManager().GetFocus(), child);
    ASSERT_EQ(adapter->GetInputManager().GetCapture(), child);
    ASSERT_EQ(adapter->GetMouseOverWidget(), child);

    // Detached, then deleted where the manager can no longer reach it.
    root->RemoveChild(parent);
    EXPECT_EQ(adapter->GetInputManager().GetFocus(), nullptr);
    EXPECT_EQ(adapter->GetInputManager().GetCapture(), nullptr);
    EXPECT_EQ(adapter->GetMouseOverWidget(), nullptr);
    root->AddChild(parent, true);
    kept->SetFocus(true);
    ASSERT_EQ(adapter->GetInputManager().GetFocus(), kept);
    // Deletes the owned child along with the parent, while the unowned one survives and loses both
    // its parent and its focus.
    delete parent;
    // The child it did not own was detached, not left with a parent gone.
    EXPECT_EQ(kept->GetParent(), nullptr);
    EXPECT_EQ(adapter->GetInputManager().GetFocus(), nullptr);
    // Ends the press begun earlier; the release and the key must find no widget left to go to.
    Input().Mouse(NSLeftMouseUp, 35, 35);
    Input().Key(u'x');
    delete kept;
}

TEST_F(LightWidgetTest, ReleaseFocusClearsTheTree)
{
    CLoggingLight* a = Add(C2DRectangle(20, 20, 40, 40), kRed);
    bool deleted = false;
    a->deleted = &deleted;
    Input().Click(30, 30);
    // Does more than give up the focus: it also deletes the owned widget, so a must not be used
    // afterwards.
    adapter->ReleaseFocus();
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(adapter->HasFocus());
    EXPECT_EQ(adapter->GetInputManager().GetFocus(), nullptr);
}

TEST_F(LightWidgetTest, DeletingTheAdapterReleasesItsTree)
{
    CLoggingLight* a = Add(C2DRectangle(20, 20, 40, 40), kRed);
    bool deleted = false;
    a->deleted = &deleted;
    Input().MoveTo(30, 30);
    Input().Click(30, 30);
    // The test keeps sending input afterwards to show that the window no longer routes anything to
    // the destroyed tree.
    adapter.reset();
    EXPECT_TRUE(deleted);
    Input().MoveTo(40, 40);
    Input().Click(40, 40);
}

// --- The tree -----------------------------------------------------------------------

TEST_F(LightWidgetTest, ChildListOperations)
{
    CLoggingLight* a = Add(C2DRectangle(20, 20, 40, 40), kRed);
    {
        CInvalidations atRoot(root->GetInvalidateEventProvider());
        root->AddChild(a, false); // already a child: only the owned flag
        EXPECT_TRUE(atRoot.rectangles.empty());
    }
    // The result tells whether the parent owned the child, not whether removal worked. It is false
    // here because the call above cleared the owned flag, false again for a widget that is no
    // child, and true after adding it back as owned. A true result leaves the caller to delete the
    // widget or hand it on.
    EXPECT_FALSE(root->RemoveChild(a));
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_FALSE(root->RemoveChild(a));
    root->AddChild(a, true);
    EXPECT_TRUE(root->RemoveChild(a)); // never deletes
    root->AddChild(a, true);

    CLoggingLight* b = Add(C2DRectangle(30, 30, 40, 40), kBlue);
    // Front means last in the child list, so a moves behind b in iteration order and is drawn over
    // it.
    a->BringToFront();
    std::unique_ptr<Containers::I2WaysIterator<ILightWidget*>> children(root->GetChildren());
    children->GoLast();
    EXPECT_EQ(children->GetCurrent(), a);
    children->GoPrevious();
    EXPECT_EQ(children->GetCurrent(), b);
    root->BringToFront(); // a root: nothing

    bool deleted = false;
    a->deleted = &deleted;
    root->RemoveAllChildren();
    EXPECT_TRUE(deleted);
}

TEST_F(LightWidgetTest, TheRecursiveHitTestAsksTheChildrenInTheirCoordinates)
{
    CLoggingLight* parent = Add(C2DRectangle(0, 0, 100, 100), kRed);
    // Shrinks the parent's own look to nothing, so a hit can come only from the child.
    parent->drawer.SetSize(C2DSize(0, 0));
    class CSpot : public CLoggingLight
    {
    public:
        CSpot() : CLoggingLight(C2DRectangle(40, 40, 20, 20), kBlue) {}
        // Accepts only 5 to 14 in the child's own coordinates. (50, 50) becomes (50 - 40, 50 - 40)
        // = (10, 10) and hits; (70, 70) becomes (30, 30) and misses. Untranslated, both would
        // miss.
        bool HitTest(const C2DPoint& p) const override { return p.x >= 5 && p.x < 15 && p.y >= 5 && p.y < 15; }
    };
    // The child is asked through its recursive graphics, at (10, 10).
    parent->AddChild(new CSpot, true);
    EXPECT_TRUE(parent->GetRecursiveGraphics()->HitTest(C2DPoint(50, 50)));
    EXPECT_FALSE(parent->GetRecursiveGraphics()->HitTest(C2DPoint(70, 70)));
}

TEST_F(LightWidgetTest, TheAdapterFollowsTheRootsSizeAndEnabledState)
{
    // Size and enabled state travel both ways: from the root to the adapter here, and from the
    // adapter back to the root further down.
    root->drawer.SetSize(C2DSize(150, 80));
    EXPECT_EQ(adapter->GetSize(), C2DSize(150, 80));
    root->SetEnabled(false);
    EXPECT_FALSE(adapter->IsEnabled());
    adapter->SetEnabled(true);
    EXPECT_TRUE(root->IsEnabled());
    adapter->SetSize(C2DSize(120, 60));
    EXPECT_EQ(root->GetSize(), C2DSize(120, 60));
}

TEST_F(LightWidgetTest, ALooksSizeChangeInvalidatesTheOldAreaThenTheNew)
{
    CLoggingLight* a = Add(C2DRectangle(20, 20, 40, 40), kRed);
    CInvalidations atRoot(root->GetInvalidateEventProvider());
    // The new shape is narrower but taller, so neither area contains the other: the old one must
    // be redrawn for x 30 to 60, the new one for y 60 to 70.
    a->drawer.SetSize(C2DSize(10, 50));
    EXPECT_EQ(atRoot.rectangles, (std::vector<C2DRectangle>{{20, 20, 40, 40}, {20, 20, 10, 50}}));
}

// --- The ready-made light widgets ---------------------------------------------------

namespace {

// Reports its destruction through a flag owned by the caller, which must therefore outlive the
// drawer.
class CCountedDrawer : public Graphics::CColorDrawer
{
public:
    explicit CCountedDrawer(bool& deleted) : CColorDrawer(CColor(1, 2, 3), true), m_deleted(deleted) {}
    ~CCountedDrawer() override { m_deleted = true; }

private:
    bool& m_deleted;
};

} // namespace

TEST_F(LightWidgetTest, AGraphicsLightWidgetDeletesItsGraphicsOnlyWhenOwned)
{
    for (bool owned : {false, true})
    {
        bool deleted = false;
        auto* drawer = new CCountedDrawer(deleted);
        {
            // The widget dies at the end of the inner scope, so the flag can be read right after
            // it. When not owned, the drawer is still alive and the test deletes it.
            LightWidgets::CGraphicsLightWidget widget(drawer, owned);
            EXPECT_EQ(widget.GetGraphics(), drawer);
        }
        EXPECT_EQ(deleted, owned);
        if (!owned)
            delete drawer;
    }
}

TEST_F(LightWidgetTest, ATextLightWidgetRedrawsWhenItsTextChanges)
{
    auto* label = new LightWidgets::CTextLightWidget(true);
    label->SetPosition(C2DPoint(10, 10));
    root->AddChild(label, true);
    CInvalidations atRoot(root->GetInvalidateEventProvider());
    // Setting the value is enough to resize and redraw the label; no separate call is needed.
    label->text.SetValue("Gain");
    EXPECT_FALSE(atRoot.rectangles.empty());
    EXPECT_GT(label->GetSize().width, 0);
    EXPECT_TRUE(label->IsTransparent());

    LightWidgets::CBitmapLightWidget picture;
    // A picture widget draws through its own image member, and without a bitmap its size is zero.
    EXPECT_EQ(picture.GetGraphics(), &picture.image);
    EXPECT_EQ(picture.GetSize(), C2DSize(0, 0));
}

TEST_F(LightWidgetTest, ScreenPositionsGoThroughTheHost)
{
    CLoggingLight* parent = Add(C2DRectangle(20, 10, 60, 60), kRed);
    CLoggingLight* child = Add(C2DRectangle(5, 7, 20, 20), kBlue, parent);
    EXPECT_EQ(child->GetAbsolutePosition(), C2DPoint(25, 17));
    C2DPoint expected(25, 17);
    // Converts the point in place, giving the expected result from the same host that the widget
    // must go through.
    WidgetToScreen(*adapter, expected);
    EXPECT_EQ(child->GetScreenPosition(), expected);
    C2DPoint point(1, 2);
    child->LocalToScreen(point);
    EXPECT_EQ(point, C2DPoint(expected.x + 1, expected.y + 2));

    // Without a host there is no screen to convert to: the point is left as it was, the screen
    // position reads (0, 0) and the widget does not count as shown.
    CLoggingLight detached(C2DRectangle(5, 5, 5, 5), kRed);
    C2DPoint unchanged(3, 4);
    detached.LocalToScreen(unchanged);
    EXPECT_EQ(unchanged, C2DPoint(3, 4));
    EXPECT_EQ(detached.GetScreenPosition(), C2DPoint(0, 0));
    EXPECT_FALSE(detached.IsShown());
}

TEST_F(LightWidgetTest, ClosingTheAdapterClearsTheFocusAndTheMouseOver)
{
    CLoggingLight* a = Add(C2DRectangle(20, 20, 40, 40), kRed);
    Input().MoveTo(30, 30);
    Input().Click(30, 30);
    ASSERT_TRUE(a->HasFocus());
    adapter->DestroySystemObject();
    EXPECT_EQ(adapter->GetInputManager().GetFocus(), nullptr);
    EXPECT_EQ(adapter->GetMouseOverWidget(), nullptr);
    // Closing the view tells the widget that it lost the focus, unlike ReleaseWidget, which
    // forgets it silently. The widget itself stays alive, so its log can still be read.
    EXPECT_EQ(a->Entries("focus"), (std::vector<std::string>{"focus gained", "focus lost"}));
}

TEST_F(LightWidgetTest, ATextLightWidgetStartsInTheSystemColours)
{
    // The constructor argument decides transparency: false gives a label that fills its
    // background, true one that does not count as opaque.
    LightWidgets::CTextLightWidget label(false);
    const CColor background = GetSystemColor(3);
    const CColor text = GetSystemColor(0);
    EXPECT_TRUE(label.drawer.GetBackgroundColor() == background);
    EXPECT_TRUE(label.drawer.GetTextColor() == text);
    EXPECT_FALSE(label.IsTransparent());
    EXPECT_STREQ(label.text.GetValue(), "");
}
