#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/appkit/Services.h"
#include "platform/corefoundation/Timer.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

using namespace Tavrel::Platform;

namespace {

// What the recording views were told, in order.
std::vector<std::pair<id, std::string>> s_log;

void Record(id self, SEL selector, id) { s_log.emplace_back(self, sel_getName(selector)); }
void RecordPlain(id self, SEL selector) { s_log.emplace_back(self, sel_getName(selector)); }
BOOL Accepts(id, SEL) { return YES; }
BOOL s_resigns = YES;
BOOL Resigns(id self, SEL selector)
{
    s_log.emplace_back(self, sel_getName(selector));
    return s_resigns;
}

// Views that record their mouse and key events and their notifications,
// without passing them on.
Class GetRecordingViewClass()
{
    static Class cls = [] {
        Class c = objc_allocateClassPair(NSView::GetNativeClass(), "AppKitTest_RecordingView", 0);
        for (const char* selector : {"mouseDown:", "mouseDragged:", "mouseUp:", "rightMouseDown:", "rightMouseUp:",
                                     "keyDown:", "scrollWheel:"})
            AddMethod(c, selector, &Record);
        for (const char* selector : {"viewDidMoveToWindow", "viewDidHide", "viewDidUnhide"})
            AddMethod(c, selector, &RecordPlain);
        AddMethod(c, "acceptsFirstResponder", &Accepts);
        AddMethod(c, "resignFirstResponder", &Resigns);
        objc_registerClassPair(c);
        return c;
    }();
    return cls;
}

// A superview that records the key events its subviews pass up the chain.
Class GetChainViewClass()
{
    static Class cls = [] {
        Class c = objc_allocateClassPair(NSView::GetNativeClass(), "AppKitTest_ChainView", 0);
        AddMethod(c, "keyDown:", &Record);
        objc_registerClassPair(c);
        return c;
    }();
    return cls;
}

class AppKitTest : public Testing::CPlatformTest
{
protected:
    void SetUp() override
    {
        Testing::CPlatformTest::SetUp();
        s_log.clear();
        s_resigns = YES;
    }
    void TearDown() override
    {
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            (*it)->Release();
        Testing::CPlatformTest::TearDown();
    }

    NSView* MakeView(NSRect frame, Class cls)
    {
        NSView* view = Send<NSView*>(Send<id>(cls, "alloc"), "initWithFrame:", frame);
        m_objects.push_back(view);
        return view;
    }

    NSWindow* MakeWindow(NSRect content)
    {
        NSWindow* window = Send<NSWindow*>(Send<id>(NSWindow::GetNativeClass(), "alloc"),
                                           "initWithContentRect:styleMask:backing:defer:", content,
                                           NSUInteger(NSBorderlessWindowMask), NSUInteger(NSBackingStoreBuffered), YES);
        Send<void>(window, "setReleasedWhenClosed:", NO);
        m_objects.push_back(window);
        return window;
    }

    std::vector<std::string> LogOf(id view) const
    {
        std::vector<std::string> entries;
        for (const auto& entry : s_log)
        {
            if (entry.first == view)
                entries.push_back(entry.second);
        }
        return entries;
    }

    std::vector<id> m_objects;
};

typedef std::vector<std::string> Log;

} // namespace

TEST_F(AppKitTest, TheViewUnderAPressGetsTheDragsAndTheReleaseWhereverTheyGo)
{
    NSWindow* window = MakeWindow(NSMakeRect(0, 0, 200, 100));
    NSView* left = MakeView(NSMakeRect(0, 0, 100, 100), GetRecordingViewClass());
    NSView* right = MakeView(NSMakeRect(100, 0, 100, 100), GetRecordingViewClass());
    Send<void>(window->GetContentView(), "addSubview:", left);
    Send<void>(window->GetContentView(), "addSubview:", right);
    s_log.clear();

    Testing::Post(Testing::MakeMouseEvent(NSLeftMouseDown, window, NSMakePoint(150, 50)));
    Testing::Post(Testing::MakeMouseEvent(NSLeftMouseDragged, window, NSMakePoint(20, 50)));
    Testing::Post(Testing::MakeMouseEvent(NSLeftMouseUp, window, NSMakePoint(20, 50)));
    Testing::Post(Testing::MakeScrollWheelEvent(-1, window, NSMakePoint(20, 50)));
    EXPECT_EQ(LogOf(right), (Log{"mouseDown:", "mouseDragged:", "mouseUp:"}));
    EXPECT_EQ(LogOf(left), Log{"scrollWheel:"});

    // The pressed view took the focus; keys go to it.
    EXPECT_EQ(window->GetFirstResponder(), right);
    Testing::Post(Testing::MakeKeyEvent(NSKeyDown, u'x', 0, window));
    EXPECT_EQ(LogOf(right).back(), "keyDown:");
    EXPECT_EQ(NSEvent::GetMouseLocation().x, 20) << "where the last drag went";
}

TEST_F(AppKitTest, AnUnhandledKeyGoesUpTheResponderChain)
{
    NSWindow* window = MakeWindow(NSMakeRect(0, 0, 100, 100));
    NSView* chain = MakeView(NSMakeRect(0, 0, 100, 100), GetChainViewClass());
    NSView* plain = MakeView(NSMakeRect(0, 0, 50, 50), NSView::GetNativeClass());
    Send<void>(window->GetContentView(), "addSubview:", chain);
    Send<void>(chain, "addSubview:", plain);
    // A plain view does not accept the focus; it is made first responder by
    // hand through a subclass that does.
    Class accepting = objc_getClass("AppKitTest_Accepting");
    if (accepting == nullptr)
    {
        accepting = objc_allocateClassPair(NSView::GetNativeClass(), "AppKitTest_Accepting", 0);
        AddMethod(accepting, "acceptsFirstResponder", &Accepts);
        objc_registerClassPair(accepting);
    }
    EXPECT_EQ(object_setClass(plain, accepting), NSView::GetNativeClass());
    EXPECT_TRUE(Send<bool>(window, "makeFirstResponder:", plain));
    Testing::Post(Testing::MakeKeyEvent(NSKeyDown, u'k', 0, window));
    EXPECT_EQ(LogOf(chain), Log{"keyDown:"});
    object_setClass(plain, NSView::GetNativeClass());
}

TEST_F(AppKitTest, AFirstResponderThatRefusesToResignKeepsTheFocus)
{
    NSWindow* window = MakeWindow(NSMakeRect(0, 0, 100, 100));
    NSView* first = MakeView(NSMakeRect(0, 0, 10, 10), GetRecordingViewClass());
    NSView* second = MakeView(NSMakeRect(20, 0, 10, 10), GetRecordingViewClass());
    Send<void>(window->GetContentView(), "addSubview:", first);
    Send<void>(window->GetContentView(), "addSubview:", second);
    EXPECT_TRUE(Send<bool>(window, "makeFirstResponder:", first));
    s_resigns = NO;
    EXPECT_FALSE(Send<bool>(window, "makeFirstResponder:", second));
    EXPECT_EQ(window->GetFirstResponder(), first);
    s_resigns = YES;
    EXPECT_TRUE(Send<bool>(window, "makeFirstResponder:", second));
    EXPECT_EQ(window->GetFirstResponder(), second);
    // A view leaving the window leaves the focus with the window.
    Send<void>(second, "removeFromSuperview");
    EXPECT_EQ(window->GetFirstResponder(), window);
}

TEST_F(AppKitTest, AModalRunTakesTheInputOfOtherWindowsAwayAndEndsWithItsCode)
{
    NSWindow* modal = MakeWindow(NSMakeRect(0, 0, 100, 100));
    NSWindow* other = MakeWindow(NSMakeRect(200, 0, 100, 100));
    NSView* modalView = MakeView(NSMakeRect(0, 0, 100, 100), GetRecordingViewClass());
    NSView* otherView = MakeView(NSMakeRect(0, 0, 100, 100), GetRecordingViewClass());
    Send<void>(modal->GetContentView(), "addSubview:", modalView);
    Send<void>(other->GetContentView(), "addSubview:", otherView);
    s_log.clear();

    struct SObserver : NSApplication::IModalObserver
    {
        NSWindow* modal;
        NSWindow* other;
        void OnModalRunStarted(NSWindow* window) override
        {
            EXPECT_EQ(window, modal);
            Testing::Post(Testing::MakeMouseEvent(NSLeftMouseDown, other, NSMakePoint(5, 5)));
            Testing::Post(Testing::MakeMouseEvent(NSLeftMouseDown, modal, NSMakePoint(5, 5)));
            Send<void>(NSApplication::GetShared(), "endSheet:returnCode:", modal, NSInteger(42));
        }
    } observer;
    observer.modal = modal;
    observer.other = other;
    NSApplication::SetModalObserver(&observer);
    EXPECT_EQ(Send<NSInteger>(NSApplication::GetShared(), "runModalForWindow:", modal), 42);
    NSApplication::SetModalObserver(nullptr);
    EXPECT_EQ(LogOf(modalView), Log{"mouseDown:"});
    EXPECT_TRUE(LogOf(otherView).empty());
    EXPECT_EQ(Send<id>(NSApplication::GetShared(), "modalWindow"), nullptr);
    EXPECT_TRUE(Send<bool>(modal, "isKeyWindow")) << "a modal run makes its window key";
}

TEST_F(AppKitTest, ATimerOfTheModalModeEndsARunInVirtualTime)
{
    NSWindow* modal = MakeWindow(NSMakeRect(0, 0, 100, 100));
    CFRunLoopTimerContext context{0, modal, nullptr, nullptr};
    CFRunLoopTimerRef timer = CFRunLoopTimerCreate(
        nullptr, 2.5, 0, 0, 0,
        [](CFRunLoopTimerRef, void* info) {
            Send<void>(NSApplication::GetShared(), "stopModalWithCode:", NSInteger(7));
            (void)info;
        },
        &context);
    CFRunLoopAddTimer(CFRunLoopGetMain(), timer, NSModalPanelRunLoopMode);
    EXPECT_EQ(Send<NSInteger>(NSApplication::GetShared(), "runModalForWindow:", modal), 7);
    EXPECT_DOUBLE_EQ(CFAbsoluteTimeGetCurrent(), 2.5);
    CFRelease(timer);
}

// Nobody can answer a modal run that no display shows and no test answers:
// it never waits. In virtual time it runs out what is scheduled first; in
// real time it answers at once, before a far time-out. An alert
// answers its first button and reports both its texts; any other window is
// cancelled and reported by its title.
TEST_F(AppKitTest, AModalRunNobodyCanSeeTakesItsDefaultAnswerAndReportsWhatItSays)
{
    const struct
    {
        const char* name;
        bool virtualTime;
        bool alert;
        NSInteger answer;
        const char* reported;
    } cases[] = {
        {"an alert, virtual time", true, true, NSAlertFirstButtonReturn, "Nothing to load"},
        {"an alert, real time", false, true, NSAlertFirstButtonReturn, "Nothing to load"},
        {"a window, virtual time", true, false, NSRunAbortedResponse, "Settings"},
        {"a window, real time", false, false, NSRunAbortedResponse, "Settings"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetVirtualClock(c.virtualTime, 0.0);
        const int before = CountWarnings(c.reported);
        // What a person would have had to wait half a minute for.
        CFRunLoopTimerRef timeOut = nullptr;
        if (!c.virtualTime)
        {
            CFRunLoopTimerContext context{0, nullptr, nullptr, nullptr};
            timeOut = CFRunLoopTimerCreate(
                nullptr, CFAbsoluteTimeGetCurrent() + 30, 0, 0, 0,
                [](CFRunLoopTimerRef, void*) {
                    Send<void>(NSApplication::GetShared(), "stopModalWithCode:", NSInteger(7));
                },
                &context);
            CFRunLoopAddTimer(CFRunLoopGetMain(), timeOut, NSModalPanelRunLoopMode);
        }
        NSInteger answer = 0;
        if (c.alert)
        {
            NSAlert* alert = Send<NSAlert*>(Send<id>(NSAlert::GetNativeClass(), "alloc"), "init");
            NSString* title = NSString::Create("Nothing to load");
            NSString* text = NSString::Create("The folder is empty.");
            NSString* yes = NSString::Create("Yes");
            NSString* no = NSString::Create("No");
            Send<void>(alert, "setMessageText:", title);
            Send<void>(alert, "setInformativeText:", text);
            Send<NSButton*>(alert, "addButtonWithTitle:", yes);
            Send<NSButton*>(alert, "addButtonWithTitle:", no);
            answer = Send<NSInteger>(alert, "runModal");
            for (NSString* string : {title, text, yes, no})
                string->Release();
            alert->Release();
            EXPECT_EQ(CountWarnings("The folder is empty."), before + 1) << "the informative text is reported";
            EXPECT_EQ(CountWarnings("\"Yes\""), before + 1) << "with the button it answers";
        }
        else
        {
            NSWindow* window = MakeWindow(NSMakeRect(0, 0, 100, 100));
            NSString* title = NSString::Create("Settings");
            Send<void>(window, "setTitle:", title);
            title->Release();
            answer = Send<NSInteger>(NSApplication::GetShared(), "runModalForWindow:", window);
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(CountWarnings(c.reported), before + 1);
        EXPECT_EQ(Send<id>(NSApplication::GetShared(), "modalWindow"), nullptr);
        if (timeOut != nullptr)
        {
            CFRunLoopTimerInvalidate(timeOut);
            CFRelease(timeOut);
        }
    }
    SetVirtualClock(true, 0.0);
}

TEST_F(AppKitTest, ViewsHearWhenTheyMoveToAWindowAndWhenTheyHide)
{
    NSWindow* window = MakeWindow(NSMakeRect(0, 0, 100, 100));
    NSView* parent = MakeView(NSMakeRect(0, 0, 50, 50), GetRecordingViewClass());
    NSView* child = MakeView(NSMakeRect(0, 0, 10, 10), GetRecordingViewClass());
    NSView* hiddenChild = MakeView(NSMakeRect(0, 0, 10, 10), GetRecordingViewClass());
    Send<void>(parent, "addSubview:", child);
    Send<void>(parent, "addSubview:", hiddenChild);
    Send<void>(hiddenChild, "setHidden:", YES);
    EXPECT_EQ(LogOf(hiddenChild), Log{"viewDidHide"});
    s_log.clear();

    Send<void>(window->GetContentView(), "addSubview:", parent);
    EXPECT_EQ(LogOf(parent), Log{"viewDidMoveToWindow"});
    EXPECT_EQ(LogOf(child), Log{"viewDidMoveToWindow"});
    EXPECT_EQ(child->GetWindow(), window);

    s_log.clear();
    Send<void>(parent, "setHidden:", YES);
    EXPECT_EQ(LogOf(parent), Log{"viewDidHide"});
    EXPECT_EQ(LogOf(child), Log{"viewDidHide"});
    EXPECT_TRUE(LogOf(hiddenChild).empty()) << "it was hidden already";
    s_log.clear();
    Send<void>(child, "setHidden:", YES);
    EXPECT_TRUE(LogOf(child).empty()) << "inside a hidden parent nothing shows or hides";
    Send<void>(parent, "setHidden:", NO);
    EXPECT_EQ(LogOf(parent), Log{"viewDidUnhide"});
    EXPECT_TRUE(LogOf(child).empty());

    s_log.clear();
    Send<void>(parent, "removeFromSuperview");
    EXPECT_EQ(LogOf(child), Log{"viewDidMoveToWindow"});
    EXPECT_EQ(child->GetWindow(), nullptr);
}

TEST_F(AppKitTest, PointsConvertThroughFlippedAndUnflippedViews)
{
    Class flipped = objc_getClass("AppKitTest_Flipped");
    if (flipped == nullptr)
    {
        flipped = objc_allocateClassPair(NSView::GetNativeClass(), "AppKitTest_Flipped", 0);
        AddMethod(flipped, "isFlipped", &Accepts);
        objc_registerClassPair(flipped);
    }
    NSWindow* window = MakeWindow(NSMakeRect(0, 0, 200, 200));
    NSView* outer = MakeView(NSMakeRect(10, 20, 100, 100), flipped);
    NSView* inner = MakeView(NSMakeRect(5, 10, 40, 30), NSView::GetNativeClass());
    Send<void>(window->GetContentView(), "addSubview:", outer);
    Send<void>(outer, "addSubview:", inner);

    // inner's origin (bottom-left) is 10 + 30 = 40 below outer's top.
    const NSPoint inWindow = Send<NSPoint>(inner, "convertPoint:toView:", NSMakePoint(0, 0), nullptr);
    EXPECT_TRUE(NSEqualPoints(inWindow, NSMakePoint(15, 120 - 40))) << inWindow.x << ", " << inWindow.y;
    const NSPoint back = Send<NSPoint>(inner, "convertPoint:fromView:", inWindow, nullptr);
    EXPECT_TRUE(NSEqualPoints(back, NSMakePoint(0, 0)));
    const NSPoint inOuter = Send<NSPoint>(inner, "convertPoint:toView:", NSMakePoint(1, 29), outer);
    EXPECT_TRUE(NSEqualPoints(inOuter, NSMakePoint(6, 11)));
    EXPECT_EQ(Send<NSView*>(window->GetContentView(), "hitTest:", NSMakePoint(16, 81)), inner);
    EXPECT_EQ(Send<NSView*>(window->GetContentView(), "hitTest:", NSMakePoint(16, 79)), outer) << "below inner";
    EXPECT_EQ(Send<NSView*>(window->GetContentView(), "hitTest:", NSMakePoint(16, 110)), outer);
}

TEST_F(AppKitTest, AWindowReleasedWhenClosedIsReleasedOnce)
{
    NSWindow* window = Send<NSWindow*>(Send<id>(NSWindow::GetNativeClass(), "alloc"), "init");
    EXPECT_TRUE(Send<bool>(window, "isReleasedWhenClosed"));
    Send<id>(window, "retain");
    Send<void>(window, "close");
    EXPECT_EQ(window->GetRetainCount(), 1);
    Send<void>(window, "close");
    EXPECT_EQ(window->GetRetainCount(), 1);
    window->Release();

    NSPanel* panel = Send<NSPanel*>(Send<id>(NSPanel::GetNativeClass(), "alloc"), "init");
    EXPECT_FALSE(Send<bool>(panel, "isReleasedWhenClosed"));
    panel->Release();
}
