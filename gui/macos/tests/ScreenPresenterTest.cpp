#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/appkit/ScreenPresenter.h"
#include "gui/macos/tests/support/TestWidget.h"
#include "gui/macos/tests/support/TestWindow.h"
#include "gui/macos/tests/support/VirtualScreen.h"
#include "gui/macos/tests/support/XButtonEvents.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::GUI::Testing;
using namespace Tavrel::Platform;

namespace {

class ScreenPresenterTest : public CWidgetTest
{
protected:
    void SetUp() override
    {
        m_screen = std::make_unique<CVirtualScreen>();
        if (!m_screen->IsRunning())
            GTEST_SKIP() << "Xvfb is not available";
        CWidgetTest::SetUp();
        ASSERT_TRUE(StartScreenPresenter(m_screen->GetDisplayName()));
    }

    void TearDown() override
    {
        if (m_screen->IsRunning())
        {
            StopScreenPresenter();
            CWidgetTest::TearDown();
        }
        m_screen.reset();
    }

    // Pumps the presenter's events (real time) until the condition holds.
    static bool PumpUntil(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end)
        {
            PumpScreenPresenterEvents();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // The pixel of the X window as the server has it (0xRRGGBB).
    static unsigned long ScreenPixel(::Window window, int x, int y)
    {
        ::Display* display = GetScreenPresenterDisplay();
        XSync(display, False);
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return ~0ul;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return pixel & 0xFFFFFFul;
    }

    static void SendButton(::Window window, int type, unsigned button, int x, int y)
    {
        SendXButton(GetScreenPresenterDisplay(), window, type, button, x, y);
    }

    std::unique_ptr<CVirtualScreen> m_screen;
};

} // namespace

TEST(ScreenPresenterStartTest, NoDisplayChangesNothing)
{
    EXPECT_FALSE(StartScreenPresenter("/nonexistent/display:99"));
    EXPECT_FALSE(IsScreenPresenterRunning());
    EXPECT_EQ(NSWindow::GetPresenter(), nullptr);
    EXPECT_EQ(GetScreenPresenterDisplay(), nullptr);
    PumpScreenPresenterEvents();
}

TEST_F(ScreenPresenterTest, ARedWidgetShowsRedAndAPressReachesItWhereItWasMade)
{
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(0, 0, 200, 100));
    Display();
    const ::Window shown = GetPresentedWindow(Window());
    ASSERT_NE(shown, 0ul);
    ASSERT_TRUE(PumpUntil([&] { return IsPresentedWindowExposed(Window()); }));
    EXPECT_EQ(ScreenPixel(shown, 10, 10), 0xFF0000ul);

    widget->log.clear();
    SendButton(shown, ButtonPress, Button1, 20, 30);
    SendButton(shown, ButtonRelease, Button1, 20, 30);
    ASSERT_TRUE(PumpUntil([&] { return widget->Entries("left up").size() == 1; }));
    EXPECT_EQ(widget->Entries("left down"), std::vector<std::string>{"left down (20, 30)"});
    EXPECT_EQ(widget->Entries("left up"), std::vector<std::string>{"left up (20, 30)"});
}

TEST_F(ScreenPresenterTest, TheXWindowFollowsTheWindowAndItsCloseRequestIsTheCloseBox)
{
    CTestWindow window;
    window.SetPosition(Core::C2DPoint(300, 200));
    window.SetSize(Core::C2DSize(160, 122));
    ASSERT_TRUE(window.CreateNative(nullptr));
    NSWindow* native = window.Native();
    const ::Window shown = GetPresentedWindow(native);
    ASSERT_NE(shown, 0ul);
    ::Display* display = GetScreenPresenterDisplay();
    XSync(display, False);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, shown, &attributes);
    // The content, below the title bar.
    EXPECT_EQ(attributes.width, 160);
    EXPECT_EQ(attributes.height, 100);
    EXPECT_EQ(attributes.map_state, IsViewable);

    window.SetVisible(false);
    XGetWindowAttributes(display, shown, &attributes);
    EXPECT_EQ(attributes.map_state, IsUnmapped);
    window.SetVisible(true);

    CCounted closed(window.GetClosedEventProvider());
    SendXCloseRequest(display, shown);
    ASSERT_TRUE(PumpUntil([&] { return !window.HasSystemObject(); }));
    EXPECT_EQ(closed.Count(), 1);
    EXPECT_EQ(GetPresentedWindow(native), 0ul) << "the X window went with the window";
}

TEST_F(ScreenPresenterTest, DragsAndKeysArriveAsTheDriversEvents)
{
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(0, 0, 200, 100));
    Display();
    const ::Window shown = GetPresentedWindow(Window());
    ASSERT_TRUE(PumpUntil([&] { return IsPresentedWindowExposed(Window()); }));
    widget->log.clear();
    widget->only = {"left", "drag", "key down"};

    ::Display* display = GetScreenPresenterDisplay();
    SendButton(shown, ButtonPress, Button1, 20, 30);
    XEvent motion = {};
    motion.xmotion.type = MotionNotify;
    motion.xmotion.display = display;
    motion.xmotion.window = shown;
    motion.xmotion.x = 40;
    motion.xmotion.y = 50;
    motion.xmotion.state = Button1Mask;
    motion.xmotion.same_screen = True;
    XSendEvent(display, shown, True, PointerMotionMask, &motion);
    SendButton(shown, ButtonRelease, Button1, 40, 50);

    XEvent key = {};
    key.xkey.type = KeyPress;
    key.xkey.display = display;
    key.xkey.window = shown;
    key.xkey.keycode = XKeysymToKeycode(display, XK_a);
    key.xkey.same_screen = True;
    XSendEvent(display, shown, True, KeyPressMask, &key);
    XFlush(display);
    ASSERT_TRUE(PumpUntil([&] { return !widget->Entries("key down").empty(); }));
    EXPECT_EQ(widget->Entries("left down"), std::vector<std::string>{"left down (20, 30)"});
    EXPECT_EQ(widget->Entries("drag"), std::vector<std::string>{"drag (40, 50)"});
    EXPECT_EQ(widget->Entries("left up"), std::vector<std::string>{"left up (40, 50)"});
    EXPECT_EQ(widget->Entries("key down").size(), 1u);
}

namespace {

std::vector<std::pair<CGFloat, NSUInteger>> s_wheels;
void RecordWheel(id, SEL, id argument)
{
    NSEvent* event = static_cast<NSEvent*>(argument);
    s_wheels.emplace_back(event->deltaY, event->modifierFlags);
}

// A view class whose method of that selector records what it gets.
Class MakeRecordingViewClass(const char* name, const char* selector, void (*record)(id, SEL, id))
{
    Class c = objc_allocateClassPair(NSView::GetNativeClass(), name, 0);
    AddMethod(c, selector, record);
    objc_registerClassPair(c);
    return c;
}

// A view of the class over the whole content of the window.
void AddRecordingView(Class cls, NSWindow* window)
{
    const NSSize size = window->GetContentView()->GetFrame().size;
    NSView* view = Send<NSView*>(Send<id>(cls, "alloc"), "initWithFrame:", NSMakeRect(0, 0, size.width, size.height));
    Send<void>(window->GetContentView(), "addSubview:", view);
    view->Release();
}

// A view that records the wheel events it gets.
Class GetWheelViewClass()
{
    static Class cls = MakeRecordingViewClass("ScreenPresenterTest_WheelView", "scrollWheel:", &RecordWheel);
    return cls;
}

void SendXKey(::Display* display, ::Window window, KeySym symbol)
{
    XEvent key = {};
    key.xkey.type = KeyPress;
    key.xkey.display = display;
    key.xkey.window = window;
    key.xkey.keycode = XKeysymToKeycode(display, symbol);
    key.xkey.same_screen = True;
    XSendEvent(display, window, True, KeyPressMask, &key);
    XFlush(display);
}

} // namespace

// The wheel's buttons (4 up, 5 down) turn it a notch each, with the
// modifier keys that are held.
TEST_F(ScreenPresenterTest, TheWheelsButtonsTurnItANotchWithTheModifiersHeld)
{
    AddRecordingView(GetWheelViewClass(), Window());
    Display();
    const ::Window shown = GetPresentedWindow(Window());
    ASSERT_TRUE(PumpUntil([&] { return IsPresentedWindowExposed(Window()); }));
    s_wheels.clear();
    ::Display* display = GetScreenPresenterDisplay();
    const struct
    {
        unsigned button;
        unsigned state;
    } turns[] = {{Button4, 0}, {Button5, ShiftMask}, {Button4, ControlMask}};
    for (const auto& turn : turns)
    {
        XEvent event = {};
        event.xbutton.type = ButtonPress;
        event.xbutton.display = display;
        event.xbutton.window = shown;
        event.xbutton.x = 50;
        event.xbutton.y = 50;
        event.xbutton.button = turn.button;
        event.xbutton.state = turn.state;
        event.xbutton.same_screen = True;
        XSendEvent(display, shown, True, ButtonPressMask, &event);
    }
    XFlush(display);
    ASSERT_TRUE(PumpUntil([&] { return s_wheels.size() == 3; }));
    EXPECT_EQ(s_wheels, (std::vector<std::pair<CGFloat, NSUInteger>>{
                            {1, 0}, {-1, NSShiftKeyMask}, {1, NSControlKeyMask}}));
}

namespace {

std::vector<std::pair<NSWindow*, NSInteger>> s_presses;
void RecordPress(id self, SEL, id argument)
{
    NSEvent* event = static_cast<NSEvent*>(argument);
    s_presses.emplace_back(static_cast<NSView*>(self)->GetWindow(), event->clickCount);
}

// A view that records the click count of each press it gets.
Class GetPressViewClass()
{
    static Class cls = MakeRecordingViewClass("ScreenPresenterTest_PressView", "mouseDown:", &RecordPress);
    return cls;
}

} // namespace

// Presses soon after each other at one place in one window count as a
// double click; a press in another window in between (a menu's, a
// dialog's) starts the count afresh.
TEST_F(ScreenPresenterTest, APressInAnotherWindowInBetweenMakesTheNextOneASingleClick)
{
    AddRecordingView(GetPressViewClass(), Window());
    NSWindow* other = Platform::Testing::MakeHostWindow(100, 50, 400, 100);
    ASSERT_NE(other, nullptr);
    AddRecordingView(GetPressViewClass(), other);
    Display();
    ASSERT_TRUE(PumpUntil([&] { return IsPresentedWindowExposed(Window()) && IsPresentedWindowExposed(other); }));
    s_presses.clear();
    // All sent at one server time, well within a double click's.
    const auto click = [this](NSWindow* window) {
        SendButton(GetPresentedWindow(window), ButtonPress, Button1, 10, 10);
        SendButton(GetPresentedWindow(window), ButtonRelease, Button1, 10, 10);
    };
    click(Window());
    click(Window());
    click(other);
    click(Window());
    ASSERT_TRUE(PumpUntil([&] { return s_presses.size() == 4; }));
    EXPECT_EQ(s_presses, (std::vector<std::pair<NSWindow*, NSInteger>>{
                             {Window(), 1}, {Window(), 2}, {other, 1}, {Window(), 1}}));
    Send<void>(other, "close");
    other->Release();
}

// Keys without a character of their own (arrows, Return, delete, Escape,
// Home) arrive as the platform gives them to the application; and keys
// that reach another of the program's windows go to the key window, as a
// window manager would send them.
TEST_F(ScreenPresenterTest, FunctionKeysArriveAsThePlatformsAndGoToTheKeyWindow)
{
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(0, 0, 200, 100));
    Display();
    ASSERT_TRUE(PumpUntil([&] { return IsPresentedWindowExposed(Window()); }));
    Input().Click(20, 30);
    widget->log.clear();
    widget->only = {"key down"};
    const char16_t units[] = {NSLeftArrowFunctionKey, NSUpArrowFunctionKey, u'\r', 0x7F, NSDeleteFunctionKey, 0x1B,
                              NSHomeFunctionKey};
    for (char16_t unit : units)
        Input().KeyDown(unit);
    const std::vector<std::string> expected = widget->log;
    ASSERT_EQ(expected.size(), 7u);
    widget->log.clear();

    CTestWindow other;
    other.SetPosition(Core::C2DPoint(400, 300));
    other.SetSize(Core::C2DSize(100, 80));
    ASSERT_TRUE(other.CreateNative(nullptr));
    Send<void>(Window(), "makeKeyWindow");
    const ::Window otherShown = GetPresentedWindow(other.Native());
    ASSERT_NE(otherShown, 0ul);
    const KeySym symbols[] = {XK_Left, XK_Up, XK_Return, XK_BackSpace, XK_Delete, XK_Escape, XK_Home};
    for (KeySym symbol : symbols)
        SendXKey(GetScreenPresenterDisplay(), otherShown, symbol);
    ASSERT_TRUE(PumpUntil([&] { return widget->log.size() == expected.size(); }));
    EXPECT_EQ(widget->log, expected);
    other.DestroySystemObject();
}

namespace {

// Where the X window is on the screen (no window manager runs on the
// presenter tests' server, so its parent is the root).
Core::C2DPoint OnScreen(::Window window)
{
    ::Display* display = GetScreenPresenterDisplay();
    XSync(display, False);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    return Core::C2DPoint(attributes.x, attributes.y);
}

// What the window manager does when the user drags a window.
void MoveXWindow(::Window window, int x, int y)
{
    XMoveWindow(GetScreenPresenterDisplay(), window, x, y);
    XFlush(GetScreenPresenterDisplay());
}

} // namespace

// The framework's screen coordinates and the X rows agree both ways: a
// window placed at y = 100 shows at row 100 (its content 22 rows lower under
// a title bar), and an X window moved elsewhere moves the window to exactly
// that place, where it then stays.
TEST_F(ScreenPresenterTest, PlacesMapToTheSameXRowsBothWays)
{
    struct SCase
    {
        const char* name;
        CTestWindow::EKind kind;
        int titleBar;
    };
    const SCase cases[] = {{"borderless", CTestWindow::EKind::kBorderless, 0},
                           {"titled", CTestWindow::EKind::kWindow, 22}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTestWindow window(c.kind);
        window.SetPosition(Core::C2DPoint(120, 100));
        window.SetSize(Core::C2DSize(160, 122));
        ASSERT_TRUE(window.CreateNative(nullptr));
        const ::Window shown = GetPresentedWindow(window.Native());
        ASSERT_NE(shown, 0ul);
        EXPECT_EQ(OnScreen(shown), Core::C2DPoint(120, 100 + c.titleBar));

        MoveXWindow(shown, 250, 160 + c.titleBar);
        ASSERT_TRUE(PumpUntil([&] { return window.GetPosition() == Core::C2DPoint(250, 160); }))
            << window.GetPosition().x << ", " << window.GetPosition().y;
        // Following the move asks for nothing that would move it again.
        for (int i = 0; i < 5; ++i)
            PumpScreenPresenterEvents();
        EXPECT_EQ(OnScreen(shown), Core::C2DPoint(250, 160 + c.titleBar));
        EXPECT_EQ(window.GetPosition(), Core::C2DPoint(250, 160));
        window.DestroySystemObject();
    }
}

// A plug-in's editor is a child window of its host's window: when the host's
// X window is moved (by the window manager, for the user), the host window
// follows and the editor with it, keeping its place on the host.
TEST_F(ScreenPresenterTest, ChildWindowsFollowTheirParentOnScreen)
{
    CTestWindow host;
    host.SetPosition(Core::C2DPoint(100, 100));
    host.SetSize(Core::C2DSize(400, 322));
    ASSERT_TRUE(host.CreateNative(nullptr));
    CTestWindow editor(CTestWindow::EKind::kBorderless);
    editor.SetPosition(Core::C2DPoint(100, 125));
    editor.SetSize(Core::C2DSize(200, 100));
    ASSERT_TRUE(editor.CreateNative(nullptr));
    editor.SetParent(host.GetNativeHandle(), true);
    const ::Window hostShown = GetPresentedWindow(host.Native());
    const ::Window editorShown = GetPresentedWindow(editor.Native());
    ASSERT_NE(hostShown, 0ul);
    ASSERT_NE(editorShown, 0ul);
    EXPECT_EQ(OnScreen(hostShown), Core::C2DPoint(100, 122));
    EXPECT_EQ(OnScreen(editorShown), Core::C2DPoint(100, 125));

    MoveXWindow(hostShown, 400, 300);
    ASSERT_TRUE(PumpUntil([&] { return host.GetPosition() == Core::C2DPoint(400, 278); }));
    EXPECT_EQ(editor.GetPosition(), Core::C2DPoint(400, 303));
    EXPECT_EQ(OnScreen(editorShown), Core::C2DPoint(400, 303));
    editor.DestroySystemObject();
    host.DestroySystemObject();
}

// Windows already on screen when the presenter starts appear in their
// order: a plug-in's editor stays in front of the host window it sits on,
// whichever was ordered in first.
TEST_F(ScreenPresenterTest, WindowsShownBeforeThePresenterStartsKeepTheirOrder)
{
    StopScreenPresenter();
    CTestWindow host;
    host.SetPosition(Core::C2DPoint(100, 100));
    host.SetSize(Core::C2DSize(400, 322));
    ASSERT_TRUE(host.CreateNative(nullptr));
    CTestWindow editor(CTestWindow::EKind::kBorderless);
    editor.SetPosition(Core::C2DPoint(100, 125));
    editor.SetSize(Core::C2DSize(200, 100));
    ASSERT_TRUE(editor.CreateNative(nullptr));
    editor.SetParent(host.GetNativeHandle(), true);
    ASSERT_TRUE(StartScreenPresenter(m_screen->GetDisplayName()));
    const ::Window hostShown = GetPresentedWindow(host.Native());
    const ::Window editorShown = GetPresentedWindow(editor.Native());
    ASSERT_NE(hostShown, 0ul);
    ASSERT_NE(editorShown, 0ul);

    ::Display* display = GetScreenPresenterDisplay();
    XSync(display, False);
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    ASSERT_NE(XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count), 0);
    // Bottom first; the test's own window is there too.
    std::vector<::Window> stacked;
    for (unsigned i = 0; i < count; ++i)
        if (children[i] == hostShown || children[i] == editorShown)
            stacked.push_back(children[i]);
    XFree(children);
    EXPECT_EQ(stacked, (std::vector<::Window>{hostShown, editorShown}));
    editor.DestroySystemObject();
    host.DestroySystemObject();
}

// Stopping the presenter closes the server's only client; starting it again
// at once must connect every time (a server that resets when its last
// client leaves drops the clients that come meanwhile).
TEST_F(ScreenPresenterTest, StartingAgainRightAfterAStopConnectsEveryTime)
{
    for (int round = 0; round < 20; ++round)
    {
        StopScreenPresenter();
        ASSERT_TRUE(StartScreenPresenter(m_screen->GetDisplayName())) << "round " << round;
    }
}

namespace {

// The presenter on a screen of another size than the virtual one.
class ScreenSizeTest : public CWidgetTest
{
protected:
    void SetUp() override
    {
        m_screen = std::make_unique<CVirtualScreen>("1280x800x24");
        if (!m_screen->IsRunning())
            GTEST_SKIP() << "Xvfb is not available";
        CWidgetTest::SetUp();
    }

    void TearDown() override
    {
        if (m_screen->IsRunning())
        {
            StopScreenPresenter();
            CWidgetTest::TearDown();
        }
        m_screen.reset();
    }

    std::unique_ptr<CVirtualScreen> m_screen;
};

} // namespace

// While the presenter runs the main screen is the X screen; windows made
// before keep their places from its top-left corner, and get them back when
// it stops.
TEST_F(ScreenSizeTest, TheMainScreenTakesTheXScreensSizeWhileThePresenterRuns)
{
    CTestWindow window;
    window.SetPosition(Core::C2DPoint(300, 200));
    window.SetSize(Core::C2DSize(160, 122));
    ASSERT_TRUE(window.CreateNative(nullptr));
    EXPECT_EQ(OSX::GetMainScreenRect(), Core::C2DRectangle(0, 0, 1920, 1080));

    ASSERT_TRUE(StartScreenPresenter(m_screen->GetDisplayName()));
    EXPECT_EQ(OSX::GetMainScreenRect(), Core::C2DRectangle(0, 0, 1280, 800));
    EXPECT_EQ(window.GetPosition(), Core::C2DPoint(300, 200));
    const ::Window shown = GetPresentedWindow(window.Native());
    ASSERT_NE(shown, 0ul);
    EXPECT_EQ(OnScreen(shown), Core::C2DPoint(300, 222));

    StopScreenPresenter();
    EXPECT_EQ(OSX::GetMainScreenRect(), Core::C2DRectangle(0, 0, 1920, 1080));
    EXPECT_EQ(window.GetPosition(), Core::C2DPoint(300, 200));
    window.DestroySystemObject();
}
