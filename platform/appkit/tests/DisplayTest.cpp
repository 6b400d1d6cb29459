/*
 * Checks drawing, tracking areas, notifications and cross-thread calls by registering small
 * runtime classes whose methods are the C functions below, then reading what those functions
 * recorded. A display pass calls a view's drawRect:, which logs to s_draws and fills the backing,
 * so a test can compare the log with single pixels. The records are file-level statics: the
 * fixture clears the drawing maps, while each test resets the counters and logs it reads. Frames
 * count up from the bottom and pixel rows down from the top, so in the 60-high content a frame at
 * y of height h covers rows 60 - y - h to 59 - y.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/appkit/Services.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

using namespace Tavrel::Platform;
using Tavrel::Platform::Testing::CPixel;

namespace {

// Views that fill their bounds with a colour of their own in drawRect: and
// remember what each draw was given.
struct CDrawn
{
    NSRect rect;
    std::vector<NSRect> parts;
    bool contextFlipped;
};
// Holds one reference to each colour, released in TearDown. The views themselves are bare keys and
// are not retained.
std::map<id, NSColor*> s_colours;
// Keyed by the view's address, which a later view may get again, so the fixture clears it around
// each test.
std::map<id, std::vector<CDrawn>> s_draws;

void Remember(id self, NSRect rect)
{
    CDrawn drawn{rect, {}, false};
    const NSRect* parts = nullptr;
    NSInteger count = 0;
    // The array belongs to the callee, so its parts are copied at once and the record does not
    // depend on how long it lives.
    Send<void>(self, "getRectsBeingDrawn:count:", &parts, &count);
    drawn.parts.assign(parts, parts + count);
    id context = Send<id>(NSGraphicsContext::GetNativeClass(), "currentContext");
    drawn.contextFlipped = Send<bool>(context, "isFlipped");
    s_draws[self].push_back(drawn);
}

void FillDrawRect(id self, SEL, NSRect rect)
{
    Remember(self, rect);
    // A view without a colour still has its draw recorded but leaves the pixels beneath it alone.
    auto colour = s_colours.find(self);
    if (colour == s_colours.end())
        return;
    Send<void>(colour->second, "set");
    // Fills the whole bounds and not just the given rect, so that a pixel changed outside the
    // dirty part would reveal missing clipping.
    NSRectFill(Send<NSRect>(self, "bounds"));
}

// Fills only a 2 x 2 square at its own origin.
void FillOrigin(id self, SEL, NSRect rect)
{
    Remember(self, rect);
    // There is no check for a missing colour here, unlike in FillDrawRect, so an origin-only view
    // has to be added with one.
    Send<void>(s_colours[self], "set");
    NSRectFill(NSMakeRect(0, 0, 2, 2));
}

BOOL Yes(id, SEL) { return YES; }

Class MakeViewClass(const char* name, bool flipped, bool originOnly)
{
    // Runtime class names are process-wide, so a later test finds the class already registered.
    // The first call for a name fixes its methods, and the flags of later calls are ignored; a
    // name must therefore always go with the same flags.
    Class cls = objc_getClass(name);
    if (cls != nullptr)
        return cls;
    cls = objc_allocateClassPair(NSView::GetNativeClass(), name, 0);
    AddMethod(cls, "drawRect:", originOnly ? &FillOrigin : &FillDrawRect);
    if (flipped)
        AddMethod(cls, "isFlipped", &Yes);
    objc_registerClassPair(cls);
    return cls;
}

// Tracking-area owners that log what they are told.
std::vector<std::string> s_tracked;
void Track(id, SEL selector, id event)
{
    const NSPoint point = Send<NSPoint>(event, "locationInWindow");
    // Writes the selector, a space and the window x cut to an integer, as in "mouseEntered: 25".
    // The y is left out, so expectations depend on columns alone.
    s_tracked.push_back(std::string(sel_getName(selector)) + " " + std::to_string(static_cast<int>(point.x)));
}

Class OwnerClass()
{
    static Class cls = [] {
        Class made = objc_allocateClassPair(GetRootClass(), "DisplayTest_Owner", 0);
        // One function serves all four selectors, since the selector it receives tells the log
        // which message came.
        for (const char* selector : {"mouseEntered:", "mouseExited:", "mouseMoved:", "cursorUpdate:"})
            AddMethod(made, selector, &Track);
        objc_registerClassPair(made);
        return made;
    }();
    return cls;
}

// Observers that count their notifications.
int s_heard = 0;
std::string s_lastName;
// Kept for comparing addresses only; it is not retained and may outlive the object.
id s_lastObject = nullptr;
// While this is set, every call of Heard removes that observer from the centre in the middle of
// the post. It has to go back to null before the observer is released.
id s_removeDuring = nullptr;
void Heard(id, SEL, id notification)
{
    ++s_heard;
    s_lastName = NSString::TextOf(Send<NSString*>(notification, "name"));
    s_lastObject = Send<id>(notification, "object");
    if (s_removeDuring != nullptr)
        Send<void>(NSNotificationCenter::GetDefault(), "removeObserver:", s_removeDuring);
}

Class ObserverClass()
{
    static Class cls = [] {
        Class made = objc_allocateClassPair(GetRootClass(), "DisplayTest_Observer", 0);
        AddMethod(made, "heard:", &Heard);
        objc_registerClassPair(made);
        return made;
    }();
    return cls;
}

class DisplayTest : public Testing::CPlatformTest
{
protected:
    void SetUp() override
    {
        Testing::CPlatformTest::SetUp();
        m_window = Testing::MakeHostWindow(100, 60);
        s_draws.clear();
    }

    void TearDown() override
    {
        // AddView took over the caller's reference to each colour, and this is where it is given
        // up.
        for (auto& entry : s_colours)
            entry.second->Release();
        s_colours.clear();
        s_draws.clear();
        Send<void>(m_window, "close");
        m_window->Release();
        Testing::Advance(1);
        Testing::CPlatformTest::TearDown();
    }

    // Takes over the caller's reference to the colour and returns a borrowed view: after the
    // Release below, the superview's hold keeps it alive. The pointer is good only while the view
    // stays in its parent.
    NSView* AddView(id parent, NSRect frame, NSColor* colour, bool flipped = false, bool originOnly = false)
    {
        // Each pair of flags has a name of its own, so MakeViewClass cannot hand back a class with
        // the wrong origin or fill.
        const char* name = flipped ? (originOnly ? "DisplayTest_FlippedOrigin" : "DisplayTest_Flipped")
                                   : (originOnly ? "DisplayTest_Origin" : "DisplayTest_Plain");
        NSView* view = Send<NSView*>(Send<id>(MakeViewClass(name, flipped, originOnly), "alloc"), "initWithFrame:",
                                     frame);
        if (colour != nullptr)
            s_colours[view] = colour;
        Send<void>(parent, "addSubview:", view);
        view->Release();
        return view;
    }

    NSView* Content() { return m_window->GetContentView(); }
    CPixel Pixel(int x, int y) { return Testing::GetBackingPixel(m_window, x, y); }
    void Display() { Testing::DisplayWindow(m_window); }

    // The caller owns the result and either passes it to AddView with a colour slot to fill or
    // releases it after use.
    static NSColor* Colour(CGFloat r, CGFloat g, CGFloat b, CGFloat a = 1)
    {
        return NSColor::Create(NSColor::EKind::kDeviceRGB, r, g, b, a);
    }

    NSWindow* m_window = nullptr;
};

// The components run alpha, red, green, blue.
const CPixel kRed{255, 255, 0, 0};
const CPixel kBlue{255, 0, 0, 255};

} // namespace

TEST_F(DisplayTest, TheBackingHasTheContentsSizeAndItsBackground)
{
    Display();
    EXPECT_EQ(m_window->GetBackingWidth(), 100);
    EXPECT_EQ(m_window->GetBackingHeight(), 60);
    const CPixel background = Pixel(50, 30);
    EXPECT_EQ(background.a, 255u);
    EXPECT_NEAR(background.r, 0.93 * 255, 1) << "the window background, white 0.93";
    // Columns run from 0 to 99, so 100 is the first one outside, and it reads as all zeros.
    EXPECT_EQ(Pixel(100, 0), (CPixel{0, 0, 0, 0})) << "outside the backing";
    NSColor* blue = Colour(0, 0, 1);
    Send<void>(m_window, "setBackgroundColor:", blue);
    // The test's reference goes before the next display, so the window has to keep the colour by
    // itself.
    blue->Release();
    Display();
    EXPECT_EQ(Pixel(0, 0), kBlue);
    Send<void>(m_window, "setFrame:display:", NSMakeRect(100, 100, 40, 20), YES);
    Display();
    EXPECT_EQ(m_window->GetBackingWidth(), 40);
    EXPECT_EQ(Pixel(39, 19), kBlue);
}

TEST_F(DisplayTest, EachViewDrawsFromItsOwnOriginFlippedOrNot)
{
    // Both 20 x 10 at (10, 30) in the content (bottom-left origin): rows
    // 20..29 from the top. A plain view's origin is its bottom-left corner,
    // a flipped view's its top-left corner.
    NSView* plain = AddView(Content(), NSMakeRect(10, 30, 20, 10), Colour(1, 0, 0), false, true);
    NSView* flipped = AddView(Content(), NSMakeRect(50, 30, 20, 10), Colour(0, 0, 1), true, true);
    Display();
    // The 2 x 2 fill covers rows 28 and 29 in the plain view but rows 20 and 21 in the flipped
    // one. Rows 27 and 22 are the first ones past each square.
    EXPECT_EQ(Pixel(10, 29), kRed) << "bottom-left corner";
    EXPECT_EQ(Pixel(11, 28), kRed);
    EXPECT_NE(Pixel(10, 27), kRed);
    EXPECT_EQ(Pixel(50, 20), kBlue) << "top-left corner";
    EXPECT_EQ(Pixel(51, 21), kBlue);
    EXPECT_NE(Pixel(50, 22), kBlue);
    ASSERT_EQ(s_draws[plain].size(), 1u);
    EXPECT_FALSE(s_draws[plain][0].contextFlipped);
    EXPECT_TRUE(s_draws[flipped][0].contextFlipped);
}

TEST_F(DisplayTest, OnlyTheDirtyPartIsRedrawnAndListed)
{
    NSView* view = AddView(Content(), NSMakeRect(0, 0, 100, 60), Colour(1, 0, 0));
    Display();
    ASSERT_EQ(s_draws[view].size(), 1u);
    EXPECT_TRUE(NSEqualRects(s_draws[view][0].rect, NSMakeRect(0, 0, 100, 60)));
    EXPECT_EQ(Pixel(50, 30), kRed);

    // The map owns the old colour, so it is released before being overwritten; TearDown sees only
    // the replacement.
    s_colours[view]->Release();
    s_colours[view] = Colour(0, 0, 1);
    Send<void>(view, "setNeedsDisplayInRect:", NSMakeRect(10, 10, 5, 5));
    Send<void>(view, "setNeedsDisplayInRect:", NSMakeRect(40, 40, 10, 10));
    Display();
    ASSERT_EQ(s_draws[view].size(), 2u);
    const CDrawn& drawn = s_draws[view][1];
    // The parts span 10 to 15 and 40 to 50 on both axes, so their union starts at 10 and is 50 -
    // 10 = 40 wide and high.
    EXPECT_TRUE(NSEqualRects(drawn.rect, NSMakeRect(10, 10, 40, 40))) << "the bounding rectangle";
    ASSERT_EQ(drawn.parts.size(), 2u);
    EXPECT_TRUE(NSEqualRects(drawn.parts[0], NSMakeRect(10, 10, 5, 5)));
    EXPECT_TRUE(NSEqualRects(drawn.parts[1], NSMakeRect(40, 40, 10, 10)));
    // The fill covered the whole bounds, yet only the bounding box of the
    // dirty parts was reachable.
    EXPECT_EQ(Pixel(10, 49), kBlue);
    // The box covers columns 10 to 49 and rows 60 - 50 = 10 to 49. This and the check before it
    // are opposite corners; the next four each lie one pixel beyond a different side.
    EXPECT_EQ(Pixel(49, 10), kBlue);
    EXPECT_EQ(Pixel(9, 49), kRed);
    EXPECT_EQ(Pixel(50, 10), kRed);
    EXPECT_EQ(Pixel(10, 50), kRed);
    EXPECT_EQ(Pixel(10, 9), kRed);
    Display();
    EXPECT_EQ(s_draws[view].size(), 2u) << "nothing left dirty";
}

TEST_F(DisplayTest, AViewDrawsOnlyInsideItsSuperviewsAndNotWhenHidden)
{
    NSView* box = AddView(Content(), NSMakeRect(0, 0, 20, 20), Colour(1, 0, 0));
    NSView* spilling = AddView(box, NSMakeRect(10, 10, 30, 30), Colour(0, 0, 1));
    NSView* hidden = AddView(Content(), NSMakeRect(60, 0, 20, 20), Colour(0, 0, 1));
    Send<void>(hidden, "setHidden:", YES);
    Display();
    // The box covers columns 0 to 19 and rows 40 to 59. The inner view would reach columns 10 to
    // 39 and rows 20 to 49, so only columns 10 to 19 of rows 40 to 49 may turn blue.
    EXPECT_EQ(Pixel(15, 45), kBlue) << "inside the box";
    EXPECT_NE(Pixel(25, 45), kBlue) << "past the box's right edge";
    EXPECT_NE(Pixel(15, 35), kBlue) << "above the box's top edge";
    EXPECT_NE(Pixel(70, 50), kBlue);
    // A hidden view is not even asked to draw, which the pixel check alone could not show.
    EXPECT_TRUE(s_draws[hidden].empty());
    EXPECT_FALSE(s_draws[spilling].empty());
}

TEST_F(DisplayTest, AViewWithAlphaIsLaidOverWhatIsBeneath)
{
    NSView* view = AddView(Content(), NSMakeRect(0, 0, 20, 20), Colour(1, 0, 0));
    NSColor* blue = Colour(0, 0, 1);
    Send<void>(m_window, "setBackgroundColor:", blue);
    blue->Release();
    Send<void>(view, "setAlphaValue:", CGFloat(0.5f));
    Display();
    const CPixel mixed = Pixel(5, 55);
    EXPECT_EQ(mixed.a, 255u);
    // Half of red over opaque blue gives 0.5 * 255 = 127.5 in both channels, hence 128 with a
    // tolerance of 1 for rounding.
    EXPECT_NEAR(mixed.r, 128, 1);
    EXPECT_NEAR(mixed.b, 128, 1);
    EXPECT_EQ(Pixel(50, 10), kBlue);
    Send<void>(view, "setAlphaValue:", CGFloat(0));
    Display();
    EXPECT_EQ(Pixel(5, 55), kBlue);
}

TEST_F(DisplayTest, FrameChangesRedrawWhereTheViewWasAndIs)
{
    NSView* view = AddView(Content(), NSMakeRect(0, 0, 10, 10), Colour(1, 0, 0));
    Display();
    EXPECT_EQ(Pixel(5, 55), kRed);
    // No redraw is requested by hand: the move itself has to mark both the old and the new place
    // dirty, or the red square would remain at column 5.
    Send<void>(view, "setFrameOrigin:", NSMakePoint(50, 0));
    Display();
    EXPECT_NE(Pixel(5, 55), kRed);
    EXPECT_EQ(Pixel(55, 55), kRed);
    // The superview held the last reference the test relies on, so the view is not touched after
    // this.
    Send<void>(view, "removeFromSuperview");
    Display();
    EXPECT_NE(Pixel(55, 55), kRed);
}

TEST_F(DisplayTest, LockFocusOutsideTheDisplayPassDrawsIntoTheBacking)
{
    NSView* view = AddView(Content(), NSMakeRect(10, 10, 10, 10), nullptr);
    Display();
    NSColor* red = Colour(1, 0, 0);
    Send<void>(view, "lockFocus");
    Send<void>(red, "set");
    NSRectFill(NSMakeRect(0, 0, 100, 100));
    Send<void>(view, "unlockFocus");
    red->Release();
    // Read without another Display, which shows that the fill went straight to the backing. The
    // 100 x 100 fill is cut to the view, columns 10 to 19 and rows 40 to 49.
    EXPECT_EQ(Pixel(10, 49), kRed);
    EXPECT_NE(Pixel(9, 49), kRed) << "only the view's part";
    // unlockFocus has to put back the state before lockFocus, when no context was current.
    EXPECT_EQ(Send<id>(NSGraphicsContext::GetNativeClass(), "currentContext"), nullptr);
}

// --- Tracking areas -----------------------------------------------------------------

TEST_F(DisplayTest, TrackingAreasHearEnterMovesAndExitFromTheirOwners)
{
    NSView* view = AddView(Content(), NSMakeRect(20, 0, 30, 60), nullptr);
    id owner = class_createInstance(OwnerClass(), 0);
    // The empty rectangle does not matter because the options include 0x200: the view's visible
    // part counts, window columns 20 to 49.
    id area = Send<id>(Send<id>(NSTrackingArea::GetNativeClass(), "alloc"), "initWithRect:options:owner:userInfo:",
                       NSMakeRect(0, 0, 0, 0), NSUInteger(0x643), owner, nullptr);
    Send<void>(view, "addTrackingArea:", area);
    Send<void>(area, "release");
    EXPECT_EQ(view->GetTrackingAreas().size(), 1u);

    Testing::CEventInjector input(m_window);
    s_tracked.clear();
    input.MoveTo(10, 30);
    input.MoveTo(25, 30);
    input.MoveTo(30, 30);
    input.Drag(30, 30, 60, 30); // a drag leaves the area too
    input.MoveTo(70, 30);
    // The move to 10 is before the area and the one to 70 comes after the exit, so neither is
    // logged. The exit carries 60, where the drag ended.
    EXPECT_EQ(s_tracked, (std::vector<std::string>{"mouseEntered: 25", "mouseMoved: 25", "mouseMoved: 30",
                                                   "mouseExited: 60"}));

    // Without 0x400 drags change nothing; without 0x200 the own rectangle counts.
    Send<void>(view, "removeTrackingArea:", area);
    // The rectangle is in the view's coordinates, so it covers window columns 20 to 24: 22 is
    // inside and 30 outside.
    id narrow = Send<id>(Send<id>(NSTrackingArea::GetNativeClass(), "alloc"), "initWithRect:options:owner:userInfo:",
                         NSMakeRect(0, 0, 5, 60), NSUInteger(0x41), owner, nullptr);
    Send<void>(view, "addTrackingArea:", narrow);
    Send<void>(narrow, "release");
    s_tracked.clear();
    input.MoveTo(22, 30);
    input.MoveTo(30, 30);
    input.Drag(30, 30, 22, 30);
    input.MoveTo(22, 30);
    // The drag back to 22 logs nothing; the entry is reported only by the plain move that follows
    // it.
    EXPECT_EQ(s_tracked, (std::vector<std::string>{"mouseEntered: 22", "mouseExited: 30", "mouseEntered: 22"}));
    owner->Release();
}

// --- Notifications ------------------------------------------------------------------

TEST_F(DisplayTest, ObserversHearTheirNotificationsOnly)
{
    NSNotificationCenter* center = NSNotificationCenter::GetDefault();
    id first = class_createInstance(ObserverClass(), 0);
    id second = class_createInstance(ObserverClass(), 0);
    id sender = class_createInstance(ObserverClass(), 0);
    NSString* name = NSString::Create("Test");
    NSString* other = NSString::Create("Other");
    SEL heard = sel_registerName("heard:");
    Send<void>(center, "addObserver:selector:name:object:", first, heard, name, sender);
    // A null object observes the name from any sender, while the first observer hears it from one
    // sender only.
    Send<void>(center, "addObserver:selector:name:object:", second, heard, name, nullptr);
    EXPECT_EQ(center->CountObservations(first), 1);

    s_heard = 0;
    Send<void>(center, "postNotificationName:object:", name, sender);
    EXPECT_EQ(s_heard, 2);
    EXPECT_EQ(s_lastName, "Test");
    EXPECT_EQ(s_lastObject, sender);
    Send<void>(center, "postNotificationName:object:", name, first);
    EXPECT_EQ(s_heard, 3) << "the first observes one sender only";
    Send<void>(center, "postNotificationName:object:", other, sender);
    EXPECT_EQ(s_heard, 3);

    // An observer removed during a post is not called afterwards.
    s_removeDuring = second;
    // The first observer is called first, having registered first, and removes the second before
    // its turn, so the count rises by one, from 3 to 4. In the opposite order both would be heard.
    Send<void>(center, "postNotificationName:object:", name, sender);
    s_removeDuring = nullptr;
    EXPECT_EQ(s_heard, 4);
    EXPECT_EQ(center->CountObservations(second), 0);
    // A null object in a removal matches any sender, so it also takes away the observation tied to
    // one.
    Send<void>(center, "removeObserver:name:object:", first, name, nullptr);
    EXPECT_EQ(center->CountObservations(first), 0);
    for (id object : {first, second, sender, static_cast<id>(name), static_cast<id>(other)})
        object->Release();
}

TEST_F(DisplayTest, AViewPostsFrameChangesWhenAskedAndOnlyOnAChange)
{
    NSView* view = AddView(Content(), NSMakeRect(0, 0, 10, 10), nullptr);
    id observer = class_createInstance(ObserverClass(), 0);
    NSNotificationCenter* center = NSNotificationCenter::GetDefault();
    Send<void>(center, "addObserver:selector:name:object:", observer, sel_registerName("heard:"),
               NSViewFrameDidChangeNotification, static_cast<id>(view));
    s_heard = 0;
    // The size really changes here, so the silence comes from the posting flag and not from an
    // unchanged frame.
    Send<void>(view, "setFrameSize:", NSMakeSize(20, 20));
    EXPECT_EQ(s_heard, 0) << "not posting yet";
    Send<void>(view, "setPostsFrameChangedNotifications:", YES);
    Send<void>(view, "setFrameSize:", NSMakeSize(20, 20));
    EXPECT_EQ(s_heard, 0) << "no change";
    Send<void>(view, "setFrameOrigin:", NSMakePoint(5, 5));
    Send<void>(view, "setFrame:", NSMakeRect(5, 5, 30, 30));
    // One post for the new origin and one for setFrame:, which keeps the origin and changes the
    // size.
    EXPECT_EQ(s_heard, 2);
    EXPECT_EQ(s_lastName, "NSViewFrameDidChangeNotification");
    EXPECT_EQ(s_lastObject, static_cast<id>(view));
    EXPECT_EQ(observer->GetRetainCount(), 1) << "an observer is not retained";
    // The centre holds no reference, so the observer is removed before its last release.
    Send<void>(center, "removeObserver:", observer);
    observer->Release();
}

TEST_F(DisplayTest, AnObservingViewThatGoesIsForgotten)
{
    // The view has no superview, so the Release below is its last and its end must also drop its
    // observations.
    NSView* view = Send<NSView*>(Send<id>(NSView::GetNativeClass(), "alloc"), "initWithFrame:", NSMakeRect(0, 0, 1, 1));
    NSNotificationCenter* center = NSNotificationCenter::GetDefault();
    NSString* name = NSString::Create("Test");
    Send<void>(center, "addObserver:selector:name:object:", static_cast<id>(view), sel_registerName("display"), name,
               nullptr);
    EXPECT_EQ(center->CountObservations(view), 1);
    view->Release();
    EXPECT_EQ(center->CountObservations(view), 0);
    Send<void>(center, "postNotificationName:object:", name, nullptr); // reaches nobody
    name->Release();
}

// --- Threads ------------------------------------------------------------------------

namespace {
// Atomic because the main thread writes them while the other thread reads the count.
std::atomic<int> s_performed{0};
std::atomic<bool> s_performedOnMain{false};
void Performed(id, SEL) { ++s_performed, s_performedOnMain = IsMainThread(); }
} // namespace

TEST_F(DisplayTest, PerformOnTheMainThreadFromAnotherWaitsUntilItRan)
{
    static Class cls = [] {
        Class made = objc_allocateClassPair(GetRootClass(), "DisplayTest_Performer", 0);
        AddMethod(made, "performed", &Performed);
        objc_registerClassPair(made);
        return made;
    }();
    id target = class_createInstance(cls, 0);
    s_performed = 0;
    EXPECT_TRUE(Send<bool>(NSThread::GetNativeClass(), "isMainThread"));
    std::atomic<bool> returned{false};
    // Starts at -1, which no count can equal, so a 1 proves that the value was read after the
    // selector had run.
    std::atomic<int> seenOnReturn{-1};
    std::thread other([&] {
        NSThread* main = Send<NSThread*>(NSThread::GetNativeClass(), "mainThread");
        EXPECT_FALSE(Send<bool>(Send<id>(NSThread::GetNativeClass(), "currentThread"), "isMainThread"));
        Send<void>(target, "performSelector:onThread:withObject:waitUntilDone:", sel_registerName("performed"), main,
                   static_cast<id>(nullptr), YES);
        // Stored before the flag is raised, so whoever sees returned as true also sees the count.
        seenOnReturn = s_performed.load();
        returned = true;
    });
    // The other thread may or may not have queued its call by now, so the exact count is not known
    // yet.
    EXPECT_EQ(target->GetRetainCount() >= 1, true);
    // The main thread has to keep processing here, since the other thread is blocked until the
    // selector has run on it. Joining first would leave each waiting for the other.
    EXPECT_TRUE(Testing::RunUntil([&] { return returned.load(); }, 1000));
    other.join();
    EXPECT_EQ(seenOnReturn.load(), 1);
    EXPECT_TRUE(s_performedOnMain.load());
    // Checked after the join, when no call is pending and only the test's own reference should
    // remain.
    EXPECT_EQ(target->GetRetainCount(), 1) << "the receiver was held only while queued";
    target->Release();
}
