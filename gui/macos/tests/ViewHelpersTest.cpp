/*
 * Checks the helpers that let the framework handle native views and windows in top-left
 * coordinates, although AppKit counts y upwards from the bottom unless a view is flipped. Expected
 * frames are written in AppKit's own coordinates, so each conversion is checked against the raw
 * result. Views and windows come from the fixture, which holds one reference to each until
 * TearDown. Some tests register runtime classes whose methods are plain functions; these keep
 * their state in file-level variables, which a test has to set before relying on them. Widget and
 * window bindings need classes with an extra instance variable, built by BuildBindable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/macos/RuntimeClasses.h"
#include "gui/macos/ViewHelpers.h"
#include "platform/testing/Fixture.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::GUI::OSX;
using namespace Tavrel::Platform;

namespace {

// A method added to a runtime class is a plain function without a place for test state, so the
// count lives here. A test sets it to 0 before counting.
int s_originSets = 0;
void CountingSetFrameOrigin(id self, SEL selector, NSPoint origin)
{
    ++s_originSets;
    // Takes the superclass from the object's own class. That is right for direct instances of the
    // class this method was added to, as in the test that uses it.
    objc_super super{self, class_getSuperclass(object_getClass(self))};
    SendSuper<void>(super, selector, origin);
}

// One flag serves every view of the keeper classes, so tests set it themselves and can't give two
// such views different answers.
BOOL s_keepBottom = NO;
BOOL KeepsBottom(id, SEL) { return s_keepBottom; }
void SetKeepsBottom(id, SEL, BOOL keep) { s_keepBottom = keep; }

class ViewHelpersTest : public Testing::CPlatformTest
{
protected:
    void TearDown() override
    {
        // Releases in reverse order of creation, so later objects go before the ones they were
        // usually put into, and all of them go before the base fixture is torn down.
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            (*it)->Release();
        Testing::CPlatformTest::TearDown();
    }

    // The reference from alloc belongs to m_objects. Tests must not release the view, and a
    // superview adds a reference of its own, which is why a view in a parent counts 2.
    NSView* MakeView(NSRect frame, Class cls = nullptr)
    {
        NSView* view = Send<NSView*>(Send<id>(cls != nullptr ? cls : NSView::GetNativeClass(), "alloc"),
                                     "initWithFrame:", frame);
        m_objects.push_back(view);
        return view;
    }

    NSWindow* MakeWindow(NSRect content, NSUInteger style = NSBorderlessWindowMask, Class cls = nullptr)
    {
        NSWindow* window = Send<NSWindow*>(Send<id>(cls != nullptr ? cls : NSWindow::GetNativeClass(), "alloc"),
                                           "initWithContentRect:styleMask:backing:defer:", content, style,
                                           NSUInteger(NSBackingStoreBuffered), YES);
        // A window made in code releases itself on close by default. TearDown would then release
        // it a second time, so this is switched off.
        Send<void>(window, "setReleasedWhenClosed:", NO);
        m_objects.push_back(window);
        return window;
    }

    static NSView* Content(NSWindow* window) { return window->GetContentView(); }

    std::vector<id> m_objects;
};

// A widget stand-in, to bind.
class CBoundWidget
{
};

// The order matters: the runtime accepts new instance variables only between allocating a class
// and registering it. The variable's name is what the bind helpers look for, so it has to match
// the kind of object, view or window.
Class BuildBindable(Class superclass, const char* fullName, const char* binding)
{
    Class cls = AllocateRuntimeClass(fullName, GetClassName(superclass));
    AddBindingVariable(cls, binding);
    RegisterRuntimeClass(cls);
    return cls;
}

// Views of this class can carry a widget pointer; a plain NSView has no variable to hold one.
Class GetBindableViewClass()
{
    return GetOrBuildRuntimeClass("ViewHelpersTest_View", NSView::GetNativeClass(), [](Class s, const char* n) {
        return BuildBindable(s, n, GetWidgetBindingName());
    });
}

// Does the same for windows, with the binding name that BindWindow and GetBoundWindow go by.
Class GetBindableWindowClass()
{
    return GetOrBuildRuntimeClass("ViewHelpersTest_Window", NSWindow::GetNativeClass(), [](Class s, const char* n) {
        return BuildBindable(s, n, GetWindowBindingName());
    });
}

} // namespace

TEST_F(ViewHelpersTest, PositionsAreTopLeftInTheParentWhateverItsFlipping)
{
    NSWindow* window = MakeWindow(NSMakeRect(0, 0, 200, 100));
    NSView* flippedParent = MakeView(NSMakeRect(0, 0, 200, 100), GetFlippedViewClass(NSView::GetNativeClass()));
    // Runs the same steps in an unflipped content view and in a flipped parent, both 100 high. The
    // position read back must be equal; only the raw frame differs.
    for (NSView* parent : {Content(window), flippedParent})
    {
        NSView* child = MakeView(NSMakeRect(0, 0, 30, 10));
        Send<void>(parent, "addSubview:", child);
        SetViewPosition(child, Core::C2DPoint(20, 5));
        EXPECT_EQ(GetViewPosition(child), Core::C2DPoint(20, 5));
        const NSRect frame = child->GetFrame();
        // In the flipped parent y stays 5. In the unflipped one the origin is the bottom edge: 100
        // - 5 - 10 = 85.
        if (parent == flippedParent)
            EXPECT_TRUE(NSEqualRects(frame, NSMakeRect(20, 5, 30, 10)));
        else
            EXPECT_TRUE(NSEqualRects(frame, NSMakeRect(20, 85, 30, 10))) << frame.origin.y;
        EXPECT_EQ(GetParentView(child), parent);
    }
    EXPECT_EQ(GetViewPosition(Content(window)), Core::C2DPoint()) << "a content view is at (0, 0)";
    EXPECT_EQ(GetParentView(Content(window)), nullptr);
    // A content view is placed by its window, so setting a position must leave its frame where it
    // is.
    SetViewPosition(Content(window), Core::C2DPoint(7, 7));
    EXPECT_TRUE(NSEqualPoints(Content(window)->GetFrame().origin, NSMakePoint(0, 0)));
}

TEST_F(ViewHelpersTest, MovingByNothingDoesNothingForAViewButStillSetsAWindowsOrigin)
{
    NSView* view = MakeView(NSMakeRect(10, 10, 5, 5));
    MoveView(view, Core::C2DVector(0, 0));
    EXPECT_FALSE(view->NeedsDisplay()) << "not even a redraw";
    MoveView(view, Core::C2DVector(3, 4));
    // Positive y means down, so an unflipped y of 10 moved by 4 becomes 6, while x grows to 13.
    EXPECT_TRUE(NSEqualPoints(view->GetFrame().origin, NSMakePoint(13, 6)));
    EXPECT_TRUE(view->NeedsDisplay());

    Class counting = objc_allocateClassPair(NSWindow::GetNativeClass(), "ViewHelpersTest_CountingWindow", 0);
    // Overrides the method by which a window is moved, so each call can be counted, including one
    // that changes nothing.
    AddMethod(counting, "setFrameOrigin:", &CountingSetFrameOrigin);
    objc_registerClassPair(counting);
    NSWindow* window = MakeWindow(NSMakeRect(100, 100, 50, 50), NSBorderlessWindowMask, counting);
    s_originSets = 0;
    MoveWindow(window, Core::C2DVector(0, 0));
    // Unlike a view, a window gets its origin set even for a zero vector.
    EXPECT_EQ(s_originSets, 1);
    MoveWindow(window, Core::C2DVector(10, 20));
    EXPECT_EQ(s_originSets, 2);
    // The window's y also runs upwards on the screen, so moving down by 20 takes 100 to 80.
    EXPECT_TRUE(NSEqualPoints(window->GetFrame().origin, NSMakePoint(110, 80)));
}

TEST_F(ViewHelpersTest, AResizedViewKeepsItsTopLeftCornerAndAForeignViewItsSubviewsAtTheTop)
{
    NSWindow* window = MakeWindow(NSMakeRect(0, 0, 300, 300));
    NSView* foreign = MakeView(NSMakeRect(0, 0, 100, 100));
    Send<void>(Content(window), "addSubview:", foreign);
    SetViewPosition(foreign, Core::C2DPoint(10, 10));
    // Its top edge is at 90 in a parent 100 high, which leaves a gap of 10 above it.
    NSView* sub = MakeView(NSMakeRect(0, 80, 10, 10));

    Class keeper = objc_allocateClassPair(NSView::GetNativeClass(), "ViewHelpersTest_Keeper", 0);
    // The resize helpers find the flag through these two selectors, so a view class takes part
    // just by having the methods.
    AddMethod(keeper, "ovaExtShouldNotMoveWhileResize", &KeepsBottom);
    AddMethod(keeper, "ovaExtSetShouldNotMoveWhileResize:", &SetKeepsBottom);
    objc_registerClassPair(keeper);
    NSView* kept = MakeView(NSMakeRect(0, 0, 10, 10), keeper);
    Send<void>(foreign, "addSubview:", sub);
    Send<void>(foreign, "addSubview:", kept);
    // Cleared first, so that the YES below can only come from the call.
    s_keepBottom = NO;
    SetViewShouldNotMoveWhileResize(kept);
    EXPECT_EQ(s_keepBottom, YES);

    // The superview is 300 high, so the view's bottom edge goes from 300 - 10 - 100 = 190 to 300 -
    // 10 - 150 = 140 while its top stays.
    SetViewSize(foreign, Core::C2DSize(100, 150));
    EXPECT_EQ(GetViewPosition(foreign), Core::C2DPoint(10, 10)) << "top-left corner kept";
    EXPECT_EQ(GetViewSize(foreign), Core::C2DSize(100, 150));
    // The extra height of 50 is added to 80, so the gap above is 10 again: 150 - 130 - 10.
    EXPECT_EQ(sub->GetFrame().origin.y, 130) << "moved up by the height change";
    EXPECT_EQ(kept->GetFrame().origin.y, 0) << "flagged to keep its place";

    // A view bound to a widget leaves its subviews to the widget.
    NSView* boundView = MakeView(NSMakeRect(0, 0, 100, 100), GetBindableViewClass());
    NSView* boundSub = MakeView(NSMakeRect(0, 80, 10, 10));
    Send<void>(boundView, "addSubview:", boundSub);
    // Lends only its address for the comparison. It is no real IWidget, so a call through the cast
    // pointer would be undefined.
    CBoundWidget widget;
    BindView(boundView, reinterpret_cast<IWidget*>(&widget));
    EXPECT_EQ(GetWidgetFromNativeView(boundView), reinterpret_cast<IWidget*>(&widget));
    SetViewSize(boundView, Core::C2DSize(100, 150));
    // The same resize as above would have moved an unbound view's subview to 130.
    EXPECT_EQ(boundSub->GetFrame().origin.y, 80);

    // The content view resizes its window.
    SetViewSize(Content(window), Core::C2DSize(250, 200));
    // The window keeps its top edge at 300, so with a height of 200 its bottom edge rises to 100.
    // It has no border, so frame and content have the same size.
    EXPECT_TRUE(NSEqualRects(window->GetFrame(), NSMakeRect(0, 100, 250, 200)));
}

TEST_F(ViewHelpersTest, AFlaggedViewKeepsItsBottomEdgeWhenResized)
{
    // A class name can be registered only once in a process, so an existing class is looked up
    // before one is made.
    Class keeper = objc_getClass("ViewHelpersTest_KeeperOwn");
    if (keeper == nullptr)
    {
        keeper = objc_allocateClassPair(NSView::GetNativeClass(), "ViewHelpersTest_KeeperOwn", 0);
        // Only the getter is added here; the test sets the flag directly instead of going through
        // the helper.
        AddMethod(keeper, "ovaExtShouldNotMoveWhileResize", &KeepsBottom);
        objc_registerClassPair(keeper);
    }
    NSView* parent = MakeView(NSMakeRect(0, 0, 100, 100));
    NSView* view = MakeView(NSMakeRect(0, 20, 10, 10), keeper);
    Send<void>(parent, "addSubview:", view);
    s_keepBottom = YES;
    SetViewSize(view, Core::C2DSize(10, 30));
    // The view grows upwards from 20. Keeping the top edge at 30 would have put the origin at 0.
    EXPECT_TRUE(NSEqualRects(view->GetFrame(), NSMakeRect(0, 20, 10, 30)));
    // The flag is shared by the whole file, so it goes back to NO for whatever runs next.
    s_keepBottom = NO;
}

TEST_F(ViewHelpersTest, InvalidationIsInTheViewsCoordinates)
{
    NSView* view = MakeView(NSMakeRect(0, 0, 120, 30));
    InvalidateViewRect(view, Core::C2DRectangle(0, 0, 10, 5));
    InvalidateView(view);
    // Both requests are kept as separate rectangles, though the second covers the first. The count
    // is asserted because the next lines index into the list.
    ASSERT_EQ(view->GetDirtyRects().size(), 2u);
    // The top 5 rows of an unflipped view 30 high start at 30 - 0 - 5 = 25.
    EXPECT_TRUE(NSEqualRects(view->GetDirtyRects()[0], NSMakeRect(0, 25, 10, 5)));
    EXPECT_TRUE(NSEqualRects(view->GetDirtyRects()[1], NSMakeRect(0, 0, 120, 30)));
}

TEST_F(ViewHelpersTest, EnablingReachesOnlyViewsThatCanBeEnabled)
{
    NSView* view = MakeView(NSMakeRect(0, 0, 1, 1));
    SetViewEnabled(view, false); // a plain view: nothing, and no complaint
    NSControl* control = Send<NSControl*>(Send<id>(NSControl::GetNativeClass(), "alloc"), "init");
    // Made by hand and not by MakeView, so it has to be added here to be released in TearDown.
    m_objects.push_back(control);
    SetViewEnabled(control, false);
    EXPECT_FALSE(Send<bool>(control, "isEnabled"));
    SetViewEnabled(control, true);
    EXPECT_TRUE(Send<bool>(control, "isEnabled"));
}

TEST_F(ViewHelpersTest, VisibilityFollowsTheAncestors)
{
    NSView* parent = MakeView(NSMakeRect(0, 0, 10, 10));
    NSView* child = MakeView(NSMakeRect(0, 0, 10, 10));
    Send<void>(parent, "addSubview:", child);
    EXPECT_TRUE(IsViewShown(child));
    SetViewVisible(parent, false);
    EXPECT_FALSE(IsViewShown(child));
    // The child's own hidden flag stays clear, so IsViewShown has to look at the parents too.
    EXPECT_FALSE(Send<bool>(child, "isHidden"));
    SetViewVisible(parent, true);
    EXPECT_TRUE(IsViewShown(child));
    EXPECT_FALSE(IsViewShown(nullptr));
}

TEST_F(ViewHelpersTest, HitTestingTakesWidgetCoordinatesOfTheViewWhereverItLies)
{
    NSWindow* window = MakeWindow(NSMakeRect(0, 0, 200, 200));
    NSView* view = MakeView(NSMakeRect(0, 0, 40, 20));
    Send<void>(Content(window), "addSubview:", view);
    SetViewPosition(view, Core::C2DPoint(50, 60));
    const struct
    {
        Core::C2DPoint point;
        // Points count from the view's own top-left corner, not from its place at (50, 60). The
        // view is 40 by 20 and the far edges are outside: (39, 19) is the last hit, while x = 40
        // and y = 20 miss.
        bool hit;
    } cases[] = {{{0, 0}, true}, {{39, 19}, true}, {{40, 5}, false}, {{5, 20}, false}, {{-1, 5}, false}};
    for (const auto& test : cases)
        EXPECT_EQ(ViewHitTest(view, test.point), test.hit) << test.point.x << ", " << test.point.y;
    // A hidden view is not hit even at a point inside its bounds.
    SetViewVisible(view, false);
    EXPECT_FALSE(ViewHitTest(view, Core::C2DPoint(1, 1)));
}

TEST_F(ViewHelpersTest, FocusIsTheFirstResponderOfTheKeyWindow)
{
    Class accepting = objc_getClass("ViewHelpersTest_Accepting");
    if (accepting == nullptr)
    {
        accepting = objc_allocateClassPair(NSView::GetNativeClass(), "ViewHelpersTest_Accepting", 0);
        // The plus sign turns the lambda into a plain function pointer, which AddMethod can take
        // as a method.
        AddMethod(accepting, "acceptsFirstResponder", +[](id, SEL) -> BOOL { return YES; });
        objc_registerClassPair(accepting);
    }
    NSWindow* window = MakeWindow(NSMakeRect(0, 0, 100, 100));
    NSWindow* other = MakeWindow(NSMakeRect(0, 0, 100, 100));
    NSView* view = MakeView(NSMakeRect(0, 0, 10, 10), accepting);
    Send<void>(Content(window), "addSubview:", view);
    EXPECT_FALSE(ViewHasFocus(view));
    // Neither window was made key before this, so FocusView has to make the view's window key as
    // well as set its first responder.
    FocusView(view);
    EXPECT_TRUE(ViewHasFocus(view));
    EXPECT_EQ(GetKeyWindow(), window);
    // The view remains in its window but loses the focus, because focus needs both the first
    // responder and the key window.
    MakeWindowKey(other);
    EXPECT_FALSE(ViewHasFocus(view)) << "its window is no longer key";
    EXPECT_TRUE(IsWindowKey(other));
    // Hiding the key window must also take its key state.
    ShowWindow(other, false);
    EXPECT_FALSE(IsWindowKey(other));
}

TEST_F(ViewHelpersTest, ScreenPointsGoThroughTheWindowToTheViewAndBack)
{
    NSWindow* window = MakeWindow(NSMakeRect(100, 500, 300, 200));
    NSView* view = MakeView(NSMakeRect(0, 0, 50, 50));
    Send<void>(Content(window), "addSubview:", view);
    SetViewPosition(view, Core::C2DPoint(20, 30));
    // The view's top row is the window's row 30, screen row 1079 - 699 + 30.
    EXPECT_EQ(GetViewScreenPosition(view), Core::C2DPoint(120, 410));
    // Taking the view's corner at (120, 410) away from this point leaves (5, 5). Each conversion
    // changes the point in place, so the way back starts from the previous result.
    Core::C2DPoint point(125, 415);
    ScreenToView(view, point);
    EXPECT_EQ(point, Core::C2DPoint(5, 5));
    ViewToScreen(view, point);
    EXPECT_EQ(point, Core::C2DPoint(125, 415));
    // The window's top-left corner is at column 100 and row 1079 - 699 = 380, which leaves (10,
    // 10).
    Core::C2DPoint inWindow(110, 390);
    ScreenToWindow(window, inWindow);
    EXPECT_EQ(inWindow, Core::C2DPoint(10, 10));
    WindowToScreen(window, inWindow);
    EXPECT_EQ(inWindow, Core::C2DPoint(110, 390));
}

TEST_F(ViewHelpersTest, ViewsAreReparentedAtTheirPositionAndReordered)
{
    NSView* first = MakeView(NSMakeRect(0, 0, 100, 100));
    NSView* second = MakeView(NSMakeRect(0, 0, 100, 100));
    NSView* view = MakeView(NSMakeRect(0, 0, 10, 10));
    NSView* sibling = MakeView(NSMakeRect(0, 0, 10, 10));
    // The first parent adds a reference that reparenting must give up again; otherwise the count
    // below would be 3.
    Send<void>(first, "addSubview:", view);
    SetViewPosition(view, Core::C2DPoint(5, 6));
    // The top-left position carries over to the new parent, although the caller does not set it
    // again.
    SetViewParent(view, second);
    EXPECT_EQ(view->GetSuperview(), second);
    EXPECT_EQ(GetViewPosition(view), Core::C2DPoint(5, 6));
    EXPECT_EQ(view->GetRetainCount(), 2) << "ours and the new parent's";

    Send<void>(second, "addSubview:", sibling);
    // AppKit draws subviews in list order, so the last one is in front.
    EXPECT_EQ(second->GetSubviews().back(), sibling);
    BringViewToFront(view);
    EXPECT_EQ(second->GetSubviews().back(), view);
    // The first argument is the view that moves; it ends up directly in front of the second.
    PlaceViewAbove(sibling, view);
    EXPECT_EQ(second->GetSubviews().back(), sibling);
    RemoveView(view);
    EXPECT_EQ(view->GetSuperview(), nullptr);
    // Only the fixture's reference is left, so removing the view has also dropped the superview's.
    EXPECT_EQ(view->GetRetainCount(), 1);
}

TEST_F(ViewHelpersTest, WindowsTakeTheirParentsLevelAndLeaveItWhenClosed)
{
    NSWindow* parent = MakeWindow(NSMakeRect(0, 0, 100, 100));
    NSWindow* child = MakeWindow(NSMakeRect(10, 10, 20, 20));
    // Set before the child is attached, so a level of 3 on the child can only come from its
    // parent.
    Send<void>(parent, "setLevel:", NSInteger(3));
    SetParentWindow(child, parent);
    EXPECT_EQ(child->GetParentWindow(), parent);
    EXPECT_EQ(child->GetLevel(), 3);
    EXPECT_EQ(GetOwnerWindow(child), parent);
    // The y is the distance between the bottom-left origins with its sign turned, so a child 10
    // higher gives -10. The distance between the top edges would be 70.
    EXPECT_EQ(GetWindowPositionInOwner(child), Core::C2DPoint(10, -10));
    CloseWindow(child);
    // Closing has to undo the link from both sides: the child's parent and the parent's list of
    // children.
    EXPECT_EQ(child->GetParentWindow(), nullptr);
    EXPECT_TRUE(parent->GetChildWindows().empty());

    // One call raises the level, shows the window and makes it key; nothing here has shown it
    // before.
    ActivateWindowOnTop(parent);
    EXPECT_EQ(parent->GetLevel(), 1000);
    EXPECT_TRUE(IsWindowVisible(parent));
    EXPECT_TRUE(IsWindowKey(parent));
}

TEST_F(ViewHelpersTest, WindowPropertiesRoundTrip)
{
    NSWindow* window = MakeWindow(NSMakeRect(0, 0, 100, 100));
    SetWindowTitle(window, "Tavrel \xc3\xa9");
    Core::CCharString title;
    GetWindowTitle(window, title);
    EXPECT_STREQ(title.GetString(), "Tavrel \xc3\xa9");
    // A null title clears the old one instead of leaving it in place.
    SetWindowTitle(window, nullptr);
    GetWindowTitle(window, title);
    EXPECT_STREQ(title.GetString(), "");

    EXPECT_TRUE(IsWindowOpaque(window));
    // An alpha below 1 must also clear the opaque flag, since what lies behind then shows through.
    SetWindowAlpha(window, 0.5f);
    EXPECT_FALSE(IsWindowOpaque(window));
    SetWindowPosition(window, Core::C2DPoint(10, 20));
    EXPECT_TRUE(NSEqualPoints(window->GetFrame().origin, NSMakePoint(10, 1059 - 100)));

    CBoundWidget frameworkWindow;
    NSWindow* bindable = MakeWindow(NSMakeRect(0, 0, 10, 10), NSBorderlessWindowMask, GetBindableWindowClass());
    EXPECT_EQ(GetBoundWindow(bindable), nullptr);
    BindWindow(bindable, reinterpret_cast<IWindow*>(&frameworkWindow));
    EXPECT_EQ(GetWindowFromNativeWindow(bindable), reinterpret_cast<IWindow*>(&frameworkWindow));
    // A class without the binding variable has nowhere to keep the pointer, so the call must pass
    // without effect.
    BindWindow(window, reinterpret_cast<IWindow*>(&frameworkWindow));
    EXPECT_EQ(GetBoundWindow(window), nullptr) << "a plain window has no binding";
    EXPECT_EQ(GetBoundWindow(Content(bindable)), nullptr) << "a view is no window";
    // Binding null removes the pointer, so the window carries no address of a local into TearDown.
    BindWindow(bindable, nullptr);
    EXPECT_EQ(GetBoundWindow(bindable), nullptr);
    EXPECT_EQ(GetOnScreenPosition(Core::C2DRectangle(3, 4, 5, 6)), Core::C2DPoint(3, 4));
}

TEST_F(ViewHelpersTest, SystemCursorsAndColours)
{
    // Numbers 3, 8, 9, 11 and 14 have no shape of their own here and give the arrow, as 0 does. 5
    // and 6 share one cursor.
    const struct
    {
        int id;
        const char* cursor;
    } cursors[] = {{0, "arrow"},          {1, "pointingHand"}, {2, "crosshair"},  {3, "arrow"},
                   {4, "resizeUp"},       {5, "resizeLeftRight"}, {6, "resizeLeftRight"}, {7, "resizeUpDown"},
                   {8, "arrow"},          {9, "arrow"},        {10, "operationNotAllowed"}, {11, "arrow"},
                   {12, "IBeam"},         {13, "openHand"},    {14, "arrow"}};
    for (const auto& test : cursors)
        EXPECT_STREQ(static_cast<NSCursor*>(GetSystemCursor(test.id))->GetName(), test.cursor) << test.id;

    // Adds a reference for the caller to the shared cursor, which makes 2, and so needs the
    // release further down.
    void* hand = RetainSystemCursor(1);
    EXPECT_EQ(static_cast<NSCursor*>(hand)->GetRetainCount(), 2);
    SetCurrentCursor(hand);
    EXPECT_EQ(GetCurrentCursor(), hand);
    SetCurrentCursor(Content(MakeWindow(NSMakeRect(0, 0, 1, 1)))); // not a cursor: ignored
    EXPECT_EQ(GetCurrentCursor(), hand);
    // The current cursor is shared by the whole process, so the arrow is put back before the hand
    // is released.
    SetCurrentCursor(GetSystemCursor(0));
    Send<void>(static_cast<NSCursor*>(hand), "release");
    EXPECT_EQ(CreateImageCursor(), nullptr);

    EXPECT_EQ(GetSystemColor(0), Graphics::CColor(0, 0, 0));
    EXPECT_EQ(GetSystemColor(1), Graphics::CColor(255, 255, 255));
    EXPECT_EQ(GetSystemColor(2), Graphics::CColor(237, 237, 237));
    EXPECT_EQ(GetSystemColor(3), Graphics::CColor(255, 255, 255));
}
