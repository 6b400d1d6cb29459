/*
 * Drives real windows through selector sends and checks what comes out: frames, screen order,
 * posted notifications, retain counts and the tie to a window reference. The callbacks are plain
 * functions with no object of their own, so they record into file-level variables, which the tests
 * clear just before the step they measure. The fixture registers one observer for four window
 * notifications and keeps the windows it makes until teardown. Update notifications come only
 * after the loop has run, so tests that look for them call Advance first; moves, resizes and
 * closes are checked straight after the call.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/appkit/Services.h"
#include "platform/testing/Driver.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

using namespace Tavrel::Platform;

namespace {

// (object of the notification, name) in the order they came.
std::vector<std::pair<id, std::string>> s_notes;
// What windowShouldClose: answers, and how often it was asked.
BOOL s_shouldClose = YES;
int s_shouldCloseAsked = 0;

// Body of the observer's "note:" method. The name is copied to text, so it can be compared after
// the notification is gone. The object is kept as a bare pointer, good for comparing and not for
// sending to.
void Note(id, SEL, id notification)
{
    s_notes.emplace_back(Send<id>(notification, "object"), NSString::TextOf(Send<NSString*>(notification, "name")));
}

// Counts before it answers, so a refusal counts as asked too.
BOOL ShouldClose(id, SEL, id)
{
    ++s_shouldCloseAsked;
    return s_shouldClose;
}

// A class name can be registered once per process, so the class is built in a function-local
// static and shared by all tests. The method is added before registration, so no instance exists
// without it.
Class GetObserverClass()
{
    static Class cls = [] {
        Class c = objc_allocateClassPair(GetRootClass(), "WindowTest_Observer", 0);
        AddMethod(c, "note:", &Note);
        objc_registerClassPair(c);
        return c;
    }();
    return cls;
}

// The window answers windowShouldClose: itself through this subclass, so the tests need no
// delegate.
Class GetAskingWindowClass()
{
    static Class cls = [] {
        Class c = objc_allocateClassPair(NSWindow::GetNativeClass(), "WindowTest_AskingWindow", 0);
        AddMethod(c, "windowShouldClose:", &ShouldClose);
        objc_registerClassPair(c);
        return c;
    }();
    return cls;
}

// What a view heard of its window's key status.
std::vector<std::string> s_keyStatus;
// SetUp does not clear s_keyStatus; a test that reads it must clear it first.
void BecameKey(id, SEL) { s_keyStatus.push_back("become"); }
void ResignedKey(id, SEL) { s_keyStatus.push_back("resign"); }
// The view has to accept, or makeFirstResponder: would refuse it and the key status test would
// stop at its ASSERT_TRUE.
BOOL AcceptsFirstResponder(id, SEL) { return YES; }

Class GetKeyStatusViewClass()
{
    static Class cls = [] {
        Class c = objc_allocateClassPair(NSView::GetNativeClass(), "WindowTest_KeyStatusView", 0);
        AddMethod(c, "becomeKeyWindow", &BecameKey);
        AddMethod(c, "resignKeyWindow", &ResignedKey);
        AddMethod(c, "acceptsFirstResponder", &AcceptsFirstResponder);
        objc_registerClassPair(c);
        return c;
    }();
    return cls;
}

// Fixture that owns the observer and the kept windows. Tests filter the shared record by window
// with NotesOf, since windows of earlier cases in a loop stay alive until TearDown.
class WindowTest : public Testing::CPlatformTest
{
protected:
    void SetUp() override
    {
        Testing::CPlatformTest::SetUp();
        // The variables outlive a test object, so what the test before left in them is reset here.
        s_notes.clear();
        s_shouldClose = YES;
        s_shouldCloseAsked = 0;
        m_observer = class_createInstance(GetObserverClass(), 0);
        // The null object registers for notifications from all senders, so windows made later are
        // heard without registering again.
        for (NSString* name : {NSWindowDidMoveNotification, NSWindowDidResizeNotification,
                               NSWindowWillCloseNotification, NSWindowDidUpdateNotification})
            Send<void>(NSNotificationCenter::GetDefault(), "addObserver:selector:name:object:", m_observer,
                       sel_registerName("note:"), name, nullptr);
    }

    // The observer is removed before it is released, so the center cannot send to a freed object,
    // and before the windows go, so nothing they post on the way is recorded. The windows are
    // released last made first, and the loop runs once more before the base fixture is taken down.
    void TearDown() override
    {
        Send<void>(NSNotificationCenter::GetDefault(), "removeObserver:", m_observer);
        m_observer->Release();
        for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
            (*it)->Release();
        Testing::Advance(1);
        Testing::CPlatformTest::TearDown();
    }

    // A window kept (and released) by the test unless `kept` is false.
    NSWindow* MakeWindow(NSRect content, NSUInteger styleMask, Class cls = NSWindow::GetNativeClass(),
                         bool kept = true)
    {
        // The rectangle is the content's, not the frame's. For a titled window the frame comes out
        // 22 higher with the same origin: content 200 x 100 gives a frame of 200 x 122.
        NSWindow* window = Send<NSWindow*>(Send<id>(cls, "alloc"), "initWithContentRect:styleMask:backing:defer:",
                                           content, styleMask, NSUInteger(NSBackingStoreBuffered), YES);
        // Closing must not use up the reference that TearDown releases, or a kept window closed by
        // its test would be released twice. With `kept` false the flag stays at its default and
        // the caller has to balance the references.
        if (kept)
        {
            Send<void>(window, "setReleasedWhenClosed:", NO);
            m_windows.push_back(window);
        }
        return window;
    }

    // Names posted by one object, in the order they came; empty when it posted none. The object is
    // compared by address and never sent to.
    std::vector<std::string> NotesOf(id object) const
    {
        std::vector<std::string> names;
        for (const auto& note : s_notes)
        {
            if (note.first == object)
                names.push_back(note.second);
        }
        return names;
    }

    // Front to back: the first entry is the frontmost window.
    static std::vector<NSWindow*> Ordered() { return NSApplication::GetShared()->GetOrderedWindows(); }

    id m_observer = nullptr;
    std::vector<NSWindow*> m_windows;
};

typedef std::vector<std::string> Names;

// Spelled out instead of taken from the constants that SetUp registers with, so the tests also pin
// the text of the names.
const char* const kMove = "NSWindowDidMoveNotification";
const char* const kResize = "NSWindowDidResizeNotification";
const char* const kWillClose = "NSWindowWillCloseNotification";
const char* const kUpdate = "NSWindowDidUpdateNotification";

} // namespace

TEST_F(WindowTest, FrameChangesPostMovesAndResizesOnlyForWhatChanged)
{
    // The frame starts as (100, 100, 200, 122). Each case below starts from the frame the one
    // before it set, so the order of the table matters: the first keeps the size and changes x
    // alone, the last repeats its predecessor and posts nothing.
    NSWindow* window = MakeWindow(NSMakeRect(100, 100, 200, 100), NSTitledWindowMask);
    struct
    {
        NSRect frame;
        Names posted;
    } cases[] = {
        {NSMakeRect(150, 100, 200, 122), {kMove}},
        {NSMakeRect(150, 100, 300, 122), {kResize}},
        {NSMakeRect(10, 20, 310, 130), {kMove, kResize}},
        {NSMakeRect(10, 20, 310, 130), {}},
    };
    for (const auto& c : cases)
    {
        // Drops the notes of the case before, so the comparison sees this one call.
        s_notes.clear();
        Send<void>(window, "setFrame:display:", c.frame, YES);
        EXPECT_EQ(NotesOf(window), c.posted) << c.frame.origin.x << " " << c.frame.size.width;
        EXPECT_TRUE(NSEqualRects(window->GetFrame(), c.frame));
    }
    // The content follows the frame, less the title bar.
    EXPECT_TRUE(NSEqualRects(window->GetContentView()->GetFrame(), NSMakeRect(0, 0, 310, 108)));
}

TEST_F(WindowTest, ChildWindowsMoveWithTheirParentAndGoWhenItCloses)
{
    NSWindow* parent = MakeWindow(NSMakeRect(100, 100, 200, 100), NSTitledWindowMask | NSClosableWindowMask);
    NSWindow* child = MakeWindow(NSMakeRect(120, 130, 50, 40), NSBorderlessWindowMask);
    Send<void>(parent, "makeKeyAndOrderFront:", nullptr);
    // The child was never ordered in by itself; being added above a visible parent is what shows
    // it, in front of the parent.
    Send<void>(parent, "addChildWindow:ordered:", child, NSInteger(NSWindowAbove));
    EXPECT_TRUE(child->IsOrderedIn());
    EXPECT_EQ(Ordered().front(), child);

    // The parent moves by (+10, -10), and the child by the same: (120, 130) becomes (130, 120),
    // its size kept.
    Send<void>(parent, "setFrameOrigin:", NSMakePoint(110, 90));
    EXPECT_TRUE(NSEqualRects(child->GetFrame(), NSMakeRect(130, 120, 50, 40)));

    Send<void>(parent, "orderOut:", nullptr);
    EXPECT_FALSE(child->IsOrderedIn());
    Send<void>(parent, "orderFront:", nullptr);
    EXPECT_TRUE(child->IsOrderedIn());

    s_notes.clear();
    // Closing the parent closes the child as well, one notification each, and cuts the link on
    // both sides. Both windows are kept ones, so they are still alive for the checks that follow.
    Send<void>(parent, "close");
    EXPECT_EQ(NotesOf(child), Names{kWillClose});
    EXPECT_EQ(NotesOf(parent), Names{kWillClose});
    EXPECT_FALSE(child->IsOrderedIn());
    EXPECT_EQ(child->GetParentWindow(), nullptr);
    EXPECT_TRUE(parent->GetChildWindows().empty());
}

TEST_F(WindowTest, TitledWindowsHaveTheStandardButtonsOfTheirStyle)
{
    // The titled bit decides whether the buttons exist at all, the other bits whether each is
    // enabled. So closable without titled gives no buttons, and titled alone gives three disabled
    // ones.
    struct
    {
        NSUInteger mask;
        bool buttons;
        bool close, miniaturize, zoom;
    } cases[] = {
        {NSBorderlessWindowMask, false, false, false, false},
        {NSClosableWindowMask | NSResizableWindowMask, false, false, false, false},
        {NSTitledWindowMask, true, false, false, false},
        {NSTitledWindowMask | NSClosableWindowMask, true, true, false, false},
        {NSTitledWindowMask | NSClosableWindowMask | NSMiniaturizableWindowMask | NSResizableWindowMask, true, true,
         true, true},
        {NSTitledWindowMask | NSResizableWindowMask | NSUtilityWindowMask, true, false, false, true},
    };
    for (const auto& c : cases)
    {
        NSWindow* window = MakeWindow(NSMakeRect(0, 0, 100, 100), c.mask);
        // In the order of the button kinds 0, 1 and 2, so that `kind` indexes it.
        const bool enabled[3] = {c.close, c.miniaturize, c.zoom};
        for (NSUInteger kind = 0; kind < 3; ++kind)
        {
            NSButton* button = Send<NSButton*>(window, "standardWindowButton:", kind);
            // Fatal on a mismatch. The null check after it is still needed, for the styles that
            // rightly have no button.
            ASSERT_EQ(button != nullptr, c.buttons) << c.mask << " " << kind;
            if (button != nullptr)
            {
                EXPECT_EQ(Send<bool>(button, "isEnabled"), enabled[kind]) << c.mask << " " << kind;
            }
        }
    }
}

TEST_F(WindowTest, TheCloseBoxClosesOnlyWhatTheWindowLetsGo)
{
    struct
    {
        NSUInteger mask;
        BOOL answer;
        int asked;
        bool closed;
    } cases[] = {
        {NSTitledWindowMask | NSClosableWindowMask, YES, 1, true},
        {NSTitledWindowMask | NSClosableWindowMask, NO, 1, false},
        // Not closable: nobody is asked, nothing closes.
        {NSTitledWindowMask, YES, 0, false},
    };
    for (const auto& c : cases)
    {
        NSWindow* window = MakeWindow(NSMakeRect(0, 0, 100, 100), c.mask, GetAskingWindowClass());
        Send<void>(window, "orderFront:", nullptr);
        // Cleared after the window is shown, so the record and the count cover performClose:
        // alone.
        s_notes.clear();
        s_shouldClose = c.answer;
        s_shouldCloseAsked = 0;
        Send<void>(window, "performClose:", nullptr);
        EXPECT_EQ(s_shouldCloseAsked, c.asked) << c.mask << " " << int(c.answer);
        EXPECT_EQ(NotesOf(window), c.closed ? Names{kWillClose} : Names{}) << c.mask << " " << int(c.answer);
        // A window that refused, or could not be closed, has to stay on the screen.
        EXPECT_EQ(window->IsOrderedIn(), !c.closed);
    }
}

TEST_F(WindowTest, AClosedWindowIsReleasedOnceByItsCloseButton)
{
    // Not kept by the fixture: released-when-closed stays at its default, which is what this test
    // measures.
    NSWindow* window =
        MakeWindow(NSMakeRect(0, 0, 100, 100), NSTitledWindowMask | NSClosableWindowMask, NSWindow::GetNativeClass(),
                   false);
    window->Retain(); // the test's look at it
    Send<void>(window, "orderFront:", nullptr);
    // One reference from alloc and one from Retain. The close gives up the first, and the second
    // keeps the window alive so its count can still be read.
    ASSERT_EQ(window->GetRetainCount(), 2);
    Send<void>(Send<NSButton*>(window, "standardWindowButton:", NSUInteger(NSWindowCloseButton)), "performClick:",
               nullptr);
    EXPECT_EQ(window->GetRetainCount(), 1);
    EXPECT_FALSE(window->IsOrderedIn());
    Send<void>(window, "performClose:", nullptr); // closed before: released no more
    EXPECT_EQ(window->GetRetainCount(), 1);
    window->Release();
}

TEST_F(WindowTest, WindowsAreOrderedByLevelThenByWhenTheyCameForward)
{
    NSWindow* a = MakeWindow(NSMakeRect(0, 0, 10, 10), NSBorderlessWindowMask);
    NSWindow* b = MakeWindow(NSMakeRect(0, 0, 10, 10), NSBorderlessWindowMask);
    NSWindow* high = MakeWindow(NSMakeRect(0, 0, 10, 10), NSBorderlessWindowMask);
    Send<void>(high, "setLevel:", NSInteger(3));
    // Shown first, and yet it stays in front of a and b: level 3 beats the later orderFront:
    // calls. Between the two on the same level, b came last and is in front.
    Send<void>(high, "orderFront:", nullptr);
    Send<void>(a, "orderFront:", nullptr);
    Send<void>(b, "orderFront:", nullptr);
    EXPECT_EQ(Ordered(), (std::vector<NSWindow*>{high, b, a}));

    Send<void>(b, "orderWindow:relativeTo:", NSInteger(NSWindowBelow), Send<NSInteger>(a, "windowNumber"));
    EXPECT_EQ(Ordered(), (std::vector<NSWindow*>{high, a, b}));
    // Above a window of a higher level is still below it.
    Send<void>(a, "orderWindow:relativeTo:", NSInteger(NSWindowAbove), Send<NSInteger>(high, "windowNumber"));
    EXPECT_EQ(Ordered(), (std::vector<NSWindow*>{high, a, b}));

    // Raising the level alone moves a visible window: b goes from the back to the front without
    // being ordered again.
    Send<void>(b, "setLevel:", NSInteger(5));
    EXPECT_EQ(Ordered(), (std::vector<NSWindow*>{b, high, a}));
}

TEST_F(WindowTest, ChangesOfVisibilityAndEventsUpdateEveryWindowOnceWhenTheLoopRuns)
{
    NSWindow* shown = MakeWindow(NSMakeRect(0, 0, 10, 10), NSBorderlessWindowMask);
    NSWindow* hidden = MakeWindow(NSMakeRect(0, 0, 10, 10), NSBorderlessWindowMask);
    // Lets the updates due from making the windows go out first, so they are not counted below.
    Testing::Advance(1);
    s_notes.clear();
    Send<void>(shown, "orderFront:", nullptr);
    Send<void>(shown, "orderOut:", nullptr);
    Send<void>(shown, "orderFront:", nullptr);
    // Nothing is posted during the calls themselves. The three changes are merged into one update
    // per window at the next run of the loop, and the hidden window gets it too.
    EXPECT_TRUE(NotesOf(shown).empty());
    Testing::Advance(1);
    EXPECT_EQ(NotesOf(shown), Names{kUpdate});
    EXPECT_EQ(NotesOf(hidden), Names{kUpdate});

    s_notes.clear();
    // An event in one window updates the others too, so the hidden window is the one checked.
    Testing::CEventInjector(shown).Click(2, 2);
    Testing::Advance(1);
    EXPECT_EQ(NotesOf(hidden), Names{kUpdate});
}

TEST_F(WindowTest, AWindowReferenceMirrorsItsWindowBothWays)
{
    // Content 200 x 100 whose top edge is the screen's row 1079 - 50.
    NSWindow* window = MakeWindow(NSMakeRect(100, 929, 200, 100), NSTitledWindowMask | NSClosableWindowMask);
    NSString* title = NSString::Create("Mirror");
    Send<void>(window, "setTitle:", title);
    title->Release();
    WindowRef ref = Send<WindowRef>(window, "windowRef");
    ASSERT_NE(ref, nullptr);
    // Asking again gives the same reference, not a new one.
    EXPECT_EQ(Send<WindowRef>(window, "windowRef"), ref);

    // Rows count downwards from the top here, while frames count upwards: row = 1079 - y. The
    // content's top edge is y 929 + 100 = 1029, so row 50, and its bottom edge is 1079 - 929 =
    // 150.
    Rect bounds{};
    ASSERT_EQ(GetWindowBounds(ref, kWindowContentRgn, &bounds), noErr);
    EXPECT_EQ(bounds.top, 50);
    EXPECT_EQ(bounds.left, 100);
    EXPECT_EQ(bounds.bottom, 150);
    EXPECT_EQ(bounds.right, 300);
    WindowClass windowClass = 0;
    WindowAttributes attributes = 0;
    GetWindowClass(ref, &windowClass);
    GetWindowAttributes(ref, &attributes);
    EXPECT_EQ(windowClass, kDocumentWindowClass);
    EXPECT_NE(attributes & kWindowCloseBoxAttribute, 0u);
    EXPECT_EQ(attributes & kWindowNoTitleBarAttribute, 0u);
    CFStringRef text = nullptr;
    ASSERT_EQ(CopyWindowTitleAsCFString(ref, &text), noErr);
    EXPECT_STREQ(CFStringGetCStringPtr(text, kCFStringEncodingUTF8), "Mirror");
    CFRelease(text);

    // The toolkit's calls reach the window...
    EXPECT_FALSE(IsWindowVisible(ref));
    ShowWindow(ref);
    EXPECT_TRUE(window->IsOrderedIn());
    s_notes.clear();
    // Position and size are the content's. Top row 20 and height 60 put the bottom at row 80, so
    // the frame's y is 1079 - 80 = 999. After the move alone it was 1079 - 120 = 959, hence the
    // second move that comes with the resize.
    MoveWindow(ref, 10, 20, false);
    SizeWindow(ref, 50, 60, false);
    EXPECT_TRUE(NSEqualRects(window->GetFrame(), NSMakeRect(10, 1079 - 80, 50, 60 + kTitleBarHeight)));
    // Keeping the top edge while the height changes moves the frame's origin.
    EXPECT_EQ(NotesOf(window), (Names{kMove, kMove, kResize}));
    // ...and the window's changes reach the reference.
    Send<void>(window, "orderOut:", nullptr);
    EXPECT_FALSE(IsWindowVisible(ref));
    Send<void>(window, "setFrameOrigin:", NSMakePoint(0, 0));
    GetWindowBounds(ref, kWindowContentRgn, &bounds);
    EXPECT_EQ(bounds.top, 1079 - 60);
    EXPECT_EQ(bounds.left, 0);
}

TEST_F(WindowTest, AWrapperTakesItsReferenceOverAndReleasesItWhenFreed)
{
    // In the order top, left, bottom, right: 300 wide and 200 high, with its lower edge at 1079 -
    // 240 = 839 in frame coordinates.
    const Rect bounds{40, 30, 240, 330};
    WindowRef ref = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoTitleBarAttribute | kWindowNoShadowAttribute, &bounds,
                              &ref),
              noErr);
    // Title and visibility are set before the wrapper exists, so it can only have them from the
    // reference.
    SetWindowTitleWithCFString(ref, CFSTR("Host"));
    ShowWindow(ref);
    RetainWindow(ref); // the test's own look
    // Counted before wrapping: the wrapper must not add a window of its own.
    const int windows = Carbon::GetWindowCount();

    NSWindow* wrapper = Send<NSWindow*>(Send<id>(NSWindow::GetNativeClass(), "alloc"), "initWithWindowRef:", ref);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(Send<WindowRef>(wrapper, "windowRef"), ref);
    EXPECT_EQ(wrapper->GetStyleMask(), NSUInteger(NSBorderlessWindowMask));
    EXPECT_TRUE(NSEqualRects(wrapper->GetFrame(), NSMakeRect(30, 1079 - 240, 300, 200)));
    EXPECT_TRUE(wrapper->IsOrderedIn());
    EXPECT_STREQ(wrapper->GetTitle(), "Host");
    EXPECT_FALSE(Send<bool>(wrapper, "hasShadow"));
    EXPECT_FALSE(Send<bool>(wrapper, "isReleasedWhenClosed"));

    HideWindow(ref);
    EXPECT_FALSE(wrapper->IsOrderedIn());
    EXPECT_EQ(Carbon::GetWindowCount(), windows);
    // The reference had two counts, from creation and from RetainWindow. The wrapper took over the
    // first and gives it up here; the test's own is left and ends the window below.
    wrapper->Release();
    EXPECT_EQ(CFGetRetainCount(ref), 1);
    ReleaseWindow(ref);
    EXPECT_EQ(Carbon::GetWindowCount(), windows - 1);
    EXPECT_FALSE(IsValidWindowPtr(ref));

    // A reference that is no window gives no wrapper.
    EXPECT_EQ(Send<NSWindow*>(Send<id>(NSWindow::GetNativeClass(), "alloc"), "initWithWindowRef:", ref), nullptr);
}

TEST_F(WindowTest, SizingTheContentKeepsTheOriginAndCentringUsesTheVisibleScreen)
{
    NSWindow* window = MakeWindow(NSMakeRect(5, 6, 100, 100), NSTitledWindowMask);
    // The frame grows to 200 + 22 = 222 high, and the lower left corner stays at (5, 6).
    Send<void>(window, "setContentSize:", NSMakeSize(300, 200));
    EXPECT_TRUE(NSEqualRects(window->GetFrame(), NSMakeRect(5, 6, 300, 222)));
    Send<void>(window, "center");
    EXPECT_EQ(window->GetFrame().origin.x, (1920 - 300) / 2);
    // Integer arithmetic: 836 / 3 is 278, so center has to give a whole number here, not 278.67.
    EXPECT_EQ(window->GetFrame().origin.y, (1080 - 22 - 222) / 3);
}

// The first responder stays when its window stops being the key window, so
// it is told, as it is told when the window is the key window again.
TEST_F(WindowTest, TheFirstResponderHearsItsWindowGainAndLoseKeyStatus)
{
    NSWindow* window = MakeWindow(NSMakeRect(0, 0, 100, 100), NSTitledWindowMask);
    NSWindow* other = MakeWindow(NSMakeRect(200, 0, 100, 100), NSTitledWindowMask);
    NSView* view =
        Send<NSView*>(Send<id>(GetKeyStatusViewClass(), "alloc"), "initWithFrame:", NSMakeRect(0, 0, 10, 10));
    Send<void>(Send<NSView*>(window, "contentView"), "addSubview:", view);
    Send<void>(window, "makeKeyAndOrderFront:", nullptr);
    ASSERT_TRUE(Send<bool>(window, "makeFirstResponder:", view));
    // Making the window key and setting the responder may already have been recorded; the checks
    // start from here.
    s_keyStatus.clear();

    Send<void>(other, "makeKeyAndOrderFront:", nullptr);
    EXPECT_EQ(s_keyStatus, Names{"resign"});
    // Losing key status must not change the responder, or the view could not be told again when
    // the window is key once more.
    EXPECT_EQ(Send<id>(window, "firstResponder"), static_cast<id>(view));
    Send<void>(window, "makeKeyWindow");
    EXPECT_EQ(s_keyStatus, (Names{"resign", "become"}));
    // A window whose first responder is itself tells nobody else.
    Send<void>(other, "makeKeyWindow");
    // With null the window becomes its own first responder. This is done while the other window is
    // key, and the record is cleared afterwards, so what follows is a full gain and loss that the
    // view must not hear.
    Send<void>(window, "makeFirstResponder:", nullptr);
    s_keyStatus.clear();
    Send<void>(window, "makeKeyWindow");
    Send<void>(other, "makeKeyWindow");
    EXPECT_EQ(s_keyStatus, Names{});
    Send<void>(view, "removeFromSuperview");
    view->Release();
}
