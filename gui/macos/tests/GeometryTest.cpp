/*
 * Checks the conversions between framework coordinates, where y counts whole rows down from the
 * top, and platform coordinates, where y grows upwards from the bottom. The plain flip functions
 * are tested with explicit heights first, then the view, window and screen functions that take the
 * height from an object and decide whether to flip at all. Expected window values rest on a main
 * screen of 1920 by 1080.
 */
#include <gtest/gtest.h>

#include "gui/macos/Utilities.h"
#include "gui/macos/ViewHelpers.h"
#include "platform/testing/Fixture.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::GUI::OSX;
using namespace Tavrel::Platform;

namespace {

class GeometryTest : public Testing::CPlatformTest
{
protected:
    void TearDown() override
    {
        // The test owns one reference to each object it made. They are released before the base
        // tears the platform down, since releasing still needs it.
        for (id object : m_objects)
            object->Release();
        Testing::CPlatformTest::TearDown();
    }

    NSView* MakeView(NSRect frame, Class cls = nullptr)
    {
        // Allocation goes through the class object instead of a fixed type, so that a test can ask
        // for a subclass, such as the flipped view class, and get it through the same path.
        NSView* view = Send<NSView*>(Send<id>(cls != nullptr ? cls : NSView::GetNativeClass(), "alloc"),
                                     "initWithFrame:", frame);
        m_objects.push_back(view);
        return view;
    }

    NSWindow* MakeWindow(NSRect content, NSUInteger style = NSBorderlessWindowMask)
    {
        NSWindow* window = Send<NSWindow*>(Send<id>(NSWindow::GetNativeClass(), "alloc"),
                                           "initWithContentRect:styleMask:backing:defer:", content, style,
                                           NSUInteger(NSBackingStoreBuffered), YES);
        m_objects.push_back(window);
        return window;
    }

    std::vector<id> m_objects;
};

bool SameRect(const NSRect& a, const NSRect& b) { return NSEqualRects(a, b); }

} // namespace

TEST_F(GeometryTest, PointsAndRectanglesFlipAgainstAHeight)
{
    struct SPointCase
    {
        CGFloat height;
        Core::C2DPoint framework;
        NSPoint platform;
    };
    // A point flips as height - 1 - y, because rows run from 0 to height - 1: for height 100, row
    // 0 becomes 99 and row 50 becomes 49. Height 0 is treated like height 1.
    const SPointCase points[] = {
        {100, {10, 0}, {10, 99}},
        {100, {10, 99}, {10, 0}},
        {100, {3, 50}, {3, 49}},
        {0, {4, 7}, {4, -7}}, // heights 0 and 1 give -y
        {1, {4, 7}, {4, -7}},
        {0, {0, -3}, {0, 3}},
    };
    for (const SPointCase& test : points)
    {
        const NSPoint platform = FlippedNSPoint(test.height, test.framework);
        EXPECT_TRUE(NSEqualPoints(platform, test.platform))
            << test.height << ": " << platform.x << ", " << platform.y;
        EXPECT_EQ(FlippedPoint(test.height, test.platform), test.framework) << test.height;
    }

    struct SRectCase
    {
        CGFloat height;
        Core::C2DRectangle framework;
        NSRect platform;
    };
    // A rectangle's origin moves from its top row to its bottom row, so y becomes height - y -
    // rectangle height: 100 - 0 - 10 = 90. An empty rectangle flips like one of height 1 and gives
    // 99, not 100.
    const SRectCase rectangles[] = {
        {100, {0, 0, 50, 10}, {{0, 90}, {50, 10}}},
        {100, {5, 90, 20, 10}, {{5, 0}, {20, 10}}},
        {100, {0, 0, 50, 1}, {{0, 99}, {50, 1}}},
        {100, {0, 0, 50, 0}, {{0, 99}, {50, 0}}},
        {1, {2, 3, 4, 5}, {{2, -7}, {4, 5}}},
        {0, {2, 3, 4, 5}, {{2, -7}, {4, 5}}},
    };
    for (const SRectCase& test : rectangles)
    {
        const NSRect platform = FlippedNSRect(test.height, test.framework);
        EXPECT_TRUE(SameRect(platform, test.platform))
            << test.height << ": " << platform.origin.x << ", " << platform.origin.y;
        EXPECT_EQ(FlippedRectangle(test.height, test.platform), test.framework) << test.height;
    }
}

TEST_F(GeometryTest, PlatformToFrameworkTruncatesPositionsAndRoundsSizes)
{
    // The flip comes before the cut to whole numbers: 99 - 0.5 = 98.5 gives 98, whereas cutting
    // 0.5 to 0 first would give 99. The cut goes towards zero, so 99 - 99.9 = -0.9 and x = -0.5
    // both give 0, not -1.
    const struct
    {
        NSPoint platform;
        Core::C2DPoint framework;
    } points[] = {{{10, 99.5f}, {10, 0}}, {{10.9f, 0.5f}, {10, 98}}, {{-0.5f, 99.9f}, {0, 0}}};
    for (const auto& test : points)
        EXPECT_EQ(FlippedPoint(100, test.platform), test.framework) << test.platform.y;

    const NSRect rect = {{1.7f, 10.2f}, {10.5f, 20.4f}};
    // The width 10.5 rounds up to 11 and the height 20.4 down to 20, while x = 1.7 is cut to 1.
    // The top is 100 - 10.2 - 20.4 = 69.4, cut to 69.
    EXPECT_EQ(FlippedRectangle(100, rect), Core::C2DRectangle(1, 69, 11, 20));
}

TEST_F(GeometryTest, ViewFunctionsFlipOnlyForAViewThatIsNotFlipped)
{
    NSView* plain = MakeView(NSMakeRect(0, 0, 120, 100));
    NSView* flipped = MakeView(NSMakeRect(0, 0, 120, 100), GetFlippedViewClass(NSView::GetNativeClass()));
    const Core::C2DPoint point(10, 0);
    EXPECT_TRUE(NSEqualPoints(WidgetPointToView(plain, point), NSMakePoint(10, 99)));
    EXPECT_TRUE(NSEqualPoints(WidgetPointToView(flipped, point), NSMakePoint(10, 0)));
    EXPECT_TRUE(NSEqualPoints(WidgetPointToView(nullptr, point), NSMakePoint(10, 0)));
    EXPECT_EQ(ViewPointToWidget(plain, NSMakePoint(10, 99.5f)), Core::C2DPoint(10, 0));
    EXPECT_EQ(ViewPointToWidget(flipped, NSMakePoint(10.7f, 99.5f)), Core::C2DPoint(10, 99));

    const Core::C2DRectangle rectangle(0, 0, 50, 10);
    EXPECT_TRUE(SameRect(WidgetRectToView(plain, rectangle), NSMakeRect(0, 90, 50, 10)));
    EXPECT_TRUE(SameRect(WidgetRectToView(flipped, rectangle), NSMakeRect(0, 0, 50, 10)));
    EXPECT_EQ(ViewRectToWidget(plain, NSMakeRect(0, 90, 50, 10)), rectangle);
    EXPECT_EQ(ViewRectToWidget(nullptr, NSMakeRect(1.6f, 2.6f, 10.5f, 20.4f)), Core::C2DRectangle(1, 2, 11, 20));

    // A window is not a view: no flipping.
    NSWindow* window = MakeWindow(NSMakeRect(0, 0, 300, 200));
    EXPECT_TRUE(NSEqualPoints(WidgetPointToView(window, point), NSMakePoint(10, 0)));
}

TEST_F(GeometryTest, WindowAndScreenFunctionsAlwaysFlip)
{
    NSWindow* window = MakeWindow(NSMakeRect(100, 500, 300, 200));
    EXPECT_TRUE(NSEqualPoints(WidgetPointToWindow(window, Core::C2DPoint(10, 0)), NSMakePoint(10, 199)));
    EXPECT_EQ(WindowPointToWidget(GetMainScreen(), NSMakePoint(0, 0)), Core::C2DPoint(0, 1079));
    // The rectangle flips against the screen height: 1080 - 500 - 200 = 380.
    EXPECT_EQ(WindowRectToWidget(GetMainScreen(), NSMakeRect(100, 500, 300, 200)), Core::C2DRectangle(100, 380, 300, 200));
    NSView* view = MakeView(NSMakeRect(0, 0, 10, 10));
    // A flip against the view's height of 10 would give y = 6; the unchanged 3 shows that none
    // took place.
    EXPECT_TRUE(NSEqualPoints(WidgetPointToWindow(view, Core::C2DPoint(10, 3)), NSMakePoint(10, 3)))
        << "a view is neither window nor screen";
    EXPECT_EQ(GetMainScreenRect(), Core::C2DRectangle(0, 0, 1920, 1080));
}

TEST_F(GeometryTest, ViewSizesAreRoundedAndWindowSizesKeepTheTopEdge)
{
    NSView* view = MakeView(NSMakeRect(0, 0, 10.5f, 20.4f));
    EXPECT_EQ(GetViewSize(view), Core::C2DSize(11, 20));
    EXPECT_EQ(GetViewBounds(view), Core::C2DRectangle(0, 0, 11, 20));
    EXPECT_EQ(GetViewSize(nullptr), Core::C2DSize());

    NSWindow* window = MakeWindow(NSMakeRect(100, 500, 300, 200));
    SetWindowSize(window, Core::C2DSize(300, 250));
    // Platform frames are anchored at the bottom, so growing from 200 to 250 must lower the origin
    // by 50 to keep the top edge at 700.
    EXPECT_TRUE(SameRect(window->GetFrame(), NSMakeRect(100, 450, 300, 250)));
    EXPECT_EQ(window->GetFrame().origin.y + 250 - 1, 699) << "the top row stays at 699";
    EXPECT_EQ(GetWindowSize(window), Core::C2DSize(300, 250));
    // The top-left point of the frame is its top edge, 700: row 1079 - 700.
    EXPECT_EQ(GetWindowPosition(window), Core::C2DPoint(100, 379));
    for (const Core::C2DPoint& position : {Core::C2DPoint(0, 0), Core::C2DPoint(10, 20), Core::C2DPoint(-5, 900)})
    {
        SetWindowPosition(window, position);
        EXPECT_EQ(GetWindowPosition(window), position) << "a position set is the position read";
    }
}

TEST_F(GeometryTest, AWindowsContentSizeLeavesItsTitleBarOut)
{
    NSWindow* window = MakeWindow(NSMakeRect(100, 500, 300, 200), NSTitledWindowMask);
    EXPECT_EQ(GetWindowSize(window), Core::C2DSize(300, 222));
    EXPECT_EQ(GetWindowContentSize(window), Core::C2DSize(300, 200));
    // The y stays 500, as in platform coordinates; a flip against the screen would have given 380.
    EXPECT_EQ(GetWindowContentRect(window), Core::C2DRectangle(100, 500, 300, 200));
    SetWindowContentSize(window, Core::C2DSize(400, 100));
    // The title bar adds 22 to the content height, so the top edge is 500 + 222 = 722 and the new
    // origin is 722 - 122 = 600.
    EXPECT_TRUE(SameRect(window->GetFrame(), NSMakeRect(100, 600, 400, 122))) << "top edge kept";
    EXPECT_EQ(GetViewSize(window->GetContentView()), Core::C2DSize(400, 100));
}
