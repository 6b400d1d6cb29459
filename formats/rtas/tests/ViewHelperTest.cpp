// The editor's own window over the host's editor window: where it sits,
// how it follows the editor's size and the host's ports, and where the keys
// it does not take go.

#include "formats/rtas/RTASPluginView.h"
#include "formats/rtas/RTASPluginViewHelper.h"
#include "formats/rtas/tests/support/BridgeInstance.h"
#include "formats/rtas/tests/support/TestGUI.h"
#include "gui/macos/CarbonBridge.h"
#include "gui/macos/Utilities.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

#include <gtest/gtest.h>
#include "gui/NativeFacade.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace Tavrel::Platform;
using Tavrel::Core::C2DSize;

namespace TavrelExt {
namespace RTASPlugin {
namespace {

// Rect is a plain struct without a comparison. Its order is top, left, bottom, right, so an editor
// 321 wide and 123 high reads {0, 0, 123, 321}.
bool SameRect(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Counts how often the host's window was brought forward as the active one.
class CActivationCounter : public Tavrel::Platform::Carbon::IWindowPeer
{
public:
    void OnCarbonBoundsChanged(const Rect&) override {}
    void OnCarbonVisibilityChanged(bool) override {}
    // Only calls that activate the window count. Being raised without activation leaves the number
    // as it is.
    void OnCarbonBroughtToFront(bool activate) override { activations += activate ? 1 : 0; }
    void OnCarbonTitleChanged(const char*) override {}
    int activations = 0;
};

// Sets up a bridge instance whose view helper drives a test editor, and keeps track of the host
// windows a test makes. Tests talk to the instance through its view hooks and read the outcome
// from the helper, the test editor and the windows.
class ViewHelperTest : public Tavrel::Platform::Testing::CPlatformTest
{
protected:
    void SetUp() override
    {
        CPlatformTest::SetUp();
        // A failure here ends SetUp before the instance exists, and the test body is not run.
        // TearDown still is, and copes with the empty pointer.
        ASSERT_TRUE(Tavrel::GUI::EnsureCocoaLoaded());
        instance.reset(new CBridgeInstance);
        // The helper gets the fixture's test editor, so opens, closes and sizes can be counted
        // there. The instance takes ownership on the next line, and the raw pointer is kept only
        // for looking at it.
        helper = new CRTASPluginViewHelper(gui, **instance);
        (*instance)->AdoptViewHelper(std::unique_ptr<IRTASViewHelper>(helper));
    }

    void TearDown() override
    {
        // The instance goes first, and the helper with it, so the editor window is let go while
        // the host windows it may hang on still exist. The helper pointer must not be used after
        // this.
        instance.reset();
        for (WindowRef window : m_hostWindows)
            DisposeWindow(window);
        Tavrel::Platform::Testing::Advance(1);
        // With the host's windows disposed of, a count above 0 means that a window was left
        // behind, such as the editor's own.
        EXPECT_EQ(Carbon::GetWindowCount(), 0);
        CPlatformTest::TearDown();
    }

    // A shown document window of the host with its content at (left, top).
    WindowRef AddHostWindow(const char* title, int left, int top, int width = 400, int height = 300)
    {
        // Rect holds 16-bit values, and brace initialization does not accept a narrowing int
        // without the casts.
        const Rect bounds = {static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(top + height),
                             static_cast<int16_t>(left + width)};
        WindowRef window = nullptr;
        EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, &bounds, &window), noErr);
        CFStringRef text = CFStringCreateWithCString(nullptr, title, kCFStringEncodingUTF8);
        SetWindowTitleWithCFString(window, text);
        CFRelease(text);
        // Carbon creates windows hidden, so this is what puts the window on the screen.
        ShowWindow(window);
        // Windows live until TearDown, not until the end of a table row, so the rows of one test
        // add theirs to those already there.
        m_hostWindows.push_back(window);
        return window;
    }

    // Null while the helper has no editor window, that is before the first attachment and again
    // after the port is taken away.
    NSWindow* PluginNative() { return Tavrel::GUI::OSX::AsWindow(helper->GetPluginWindow().GetNativeHandle()); }

    Rect PluginContentBounds()
    {
        Rect bounds = {0, 0, 0, 0};
        // Read through Carbon, so the result is in the same global coordinates, from the top left,
        // as the bounds the host windows are made with.
        GetWindowBounds(Tavrel::GUI::GetCarbonWindowRef(PluginNative()), kWindowContentRgn, &bounds);
        return bounds;
    }

    // Declared before the instance and so destroyed after it, because the helper works on a
    // reference to this object.
    Testing::CTestGUI gui;
    std::unique_ptr<CBridgeInstance> instance;
    CRTASPluginViewHelper* helper = nullptr;

private:
    std::vector<WindowRef> m_hostWindows;
};

TEST_F(ViewHelperTest, BeforeAnyWindowTheSizeComesFromTheEditorOpenedInThePlaceholder)
{
    gui.Resize(C2DSize(321, 123));
    // Filled with 5s so that an answer which leaves a field untouched is noticed.
    Rect size = {5, 5, 5, 5};
    (*instance)->GetViewSize(&size);
    EXPECT_TRUE(SameRect(size, Rect{0, 0, 123, 321}));
    EXPECT_EQ(gui.GetOpens(), 1);
    // The editor has a parent, the placeholder, yet does not count as open: asking for the size
    // must not look like showing the editor.
    EXPECT_NE(gui.GetParent(), nullptr);
    EXPECT_FALSE(helper->IsGUIOpen());
    EXPECT_EQ(PluginNative(), nullptr);
}

TEST_F(ViewHelperTest, TheSizeAskedAgainOpensTheEditorOnceAndAttachingMovesItOnce)
{
    Rect size = {0, 0, 0, 0};
    (*instance)->GetViewSize(&size);
    (*instance)->GetViewSize(&size);
    EXPECT_EQ(gui.GetOpens(), 1);
    EXPECT_EQ(gui.GetCloses(), 0);

    // From the placeholder into the host's window, then a second port of the
    // same window: one more open, and the editor stays in the same content.
    WindowRef first = AddHostWindow("Editor", 200, 100);
    WindowRef second = AddHostWindow("Editor 2", 600, 150);
    (*instance)->OpenView();
    (*instance)->AttachView(GetWindowPort(first));
    (*instance)->AttachView(GetWindowPort(second));
    // The first open was for the size, the second in the host's window, with one close between
    // them. The second port adds neither.
    EXPECT_EQ(gui.GetOpens(), 2);
    EXPECT_EQ(gui.GetCloses(), 1);
    EXPECT_EQ(gui.GetParent(), helper->GetPluginWindow().GetContent()->GetNativeHandle());
    // Asked while shown: the editor stays where it is.
    (*instance)->GetViewSize(&size);
    EXPECT_EQ(gui.GetOpens(), 2);
    (*instance)->AttachView(nullptr);
    // Taking the port away closes the editor, so the two opens are matched by two closes.
    EXPECT_EQ(gui.GetCloses(), 2);
    (*instance)->CloseView();
}

TEST_F(ViewHelperTest, AnEditorOpenedOnlyForItsSizeIsClosedWithTheHelper)
{
    Rect size = {0, 0, 0, 0};
    (*instance)->GetViewSize(&size);
    ASSERT_EQ(gui.GetOpens(), 1);
    // No view was ever opened or attached, so only the helper's destruction can close the editor.
    // The test editor outlives it and can still be asked. TearDown then resets an empty pointer.
    instance.reset();
    EXPECT_EQ(gui.GetCloses(), 1);
    EXPECT_EQ(gui.GetParent(), nullptr);
}

TEST_F(ViewHelperTest, AnEditorThatDoesNotOpenShowsNoWindowAndSendsNoResize)
{
    gui.SetOpenFails(true);
    WindowRef host = AddHostWindow("Editor", 200, 100);
    Rect size = {0, 0, 0, 0};
    (*instance)->GetViewSize(&size);
    (*instance)->OpenView();
    (*instance)->AttachView(GetWindowPort(host));
    EXPECT_FALSE(helper->IsGUIOpen());
    NSWindow* native = PluginNative();
    // Both outcomes are accepted: no window made at all, or one that was made but never put on the
    // screen.
    EXPECT_TRUE(native == nullptr || !native->IsOrderedIn());
    gui.Resize(C2DSize(500, 300));
    EXPECT_EQ(instance->Host().GetHostRequestsCount(), 0);
    // Nothing was open: nothing to close.
    (*instance)->AttachView(nullptr);
    (*instance)->CloseView();
    EXPECT_EQ(gui.GetCloses(), 0);
}

TEST_F(ViewHelperTest, TheEditorWindowSitsOverTheHostWindowAtThePortOffset)
{
    struct
    {
        const char* name;
        Rect portBounds; // of a 400 x 300 content
        int left;        // expected screen position of the editor window's content
        int top;
    } const cases[] = {
        {"port at the origin", {0, 0, 300, 400}, 200, 100},
        {"port scrolled up and left", {-10, -20, 290, 380}, 220, 110},
        {"a port offset one way only is not followed", {-10, 20, 290, 420}, 200, 100},
    };
    for (const auto& c : cases)
    {
        WindowRef host = AddHostWindow("Editor", 200, 100);
        // Set before the attachment so that the placing sees it. A port origin of -20 across and
        // -10 down moves the editor the other way, from (200, 100) to (220, 110). With the signs
        // mixed, as in the last row, the offset is ignored.
        SetPortBounds(GetWindowPort(host), &c.portBounds);
        (*instance)->OpenView();
        (*instance)->AttachView(GetWindowPort(host));

        NSWindow* native = PluginNative();
        ASSERT_NE(native, nullptr) << c.name;
        ASSERT_TRUE(helper->IsGUIOpen()) << c.name;
        EXPECT_EQ(native->GetStyleMask(), NSUInteger(NSBorderlessWindowMask)) << c.name;
        EXPECT_FALSE(native->GetHasShadow()) << c.name;
        EXPECT_TRUE(native->GetExcludedFromWindowsMenu()) << c.name;
        // The title has a use beyond display: a window that bears it is passed over when a key
        // looks for a window to go to.
        EXPECT_STREQ(native->GetTitle(), "__OVACMyRTASWindow") << c.name;
        EXPECT_TRUE(native->IsOrderedIn()) << c.name;
        ASSERT_NE(helper->GetHostWindow(), nullptr) << c.name;
        // The helper's host window is a Cocoa wrapper around the Carbon window, so the two are
        // compared by the window reference.
        EXPECT_EQ(helper->GetHostWindow()->GetWindowRef(), host) << c.name;
        EXPECT_EQ(native->GetParentWindow(), helper->GetHostWindow()) << c.name;
        // The editor is open in the window's content, shown, at its size.
        EXPECT_EQ(gui.GetParent(), helper->GetPluginWindow().GetContent()->GetNativeHandle()) << c.name;
        EXPECT_TRUE(gui.IsVisible()) << c.name;
        // The test editor starts out 120 wide and 80 high, so the first row expects {100, 200,
        // 180, 320}.
        const Rect expected = {static_cast<int16_t>(c.top), static_cast<int16_t>(c.left),
                               static_cast<int16_t>(c.top + 80), static_cast<int16_t>(c.left + 120)};
        EXPECT_TRUE(SameRect(PluginContentBounds(), expected))
            << c.name << ": " << PluginContentBounds().left << ", " << PluginContentBounds().top;

        // The host moves its window: the editor window goes with it.
        MoveWindow(host, 250, 140, false);
        // The move from (200, 100) to (250, 140) is 50 across and 40 down, and an offset from the
        // port has to survive it: the second row goes from 220 to 270.
        EXPECT_EQ(PluginContentBounds().left, c.left + 50) << c.name;
        EXPECT_EQ(PluginContentBounds().top, c.top + 40) << c.name;

        (*instance)->AttachView(nullptr);
        EXPECT_EQ(gui.GetParent(), nullptr) << c.name;
        // Detaching gives up the window itself and does not just hide it, so each row starts with
        // a new one.
        EXPECT_EQ(PluginNative(), nullptr) << c.name;
        EXPECT_EQ(helper->GetHostWindow(), nullptr) << c.name;
        EXPECT_FALSE(helper->IsGUIOpen()) << c.name;
        (*instance)->CloseView();
    }
}

TEST_F(ViewHelperTest, AGUIResizeReachesTheHostOnceAsTheResizeRequest)
{
    WindowRef host = AddHostWindow("Editor", 200, 100);
    CHostConnection& hostLog = instance->Host();

    // No editor shown: nothing reaches the host.
    gui.Resize(C2DSize(200, 100));
    EXPECT_EQ(hostLog.GetHostRequestsCount(), 0);

    (*instance)->OpenView();
    (*instance)->AttachView(GetWindowPort(host));
    gui.Resize(C2DSize(500, 300));
    ASSERT_EQ(hostLog.GetHostRequestsCount(), 1);
    const uint8_t* bytes = nullptr;
    ASSERT_EQ(hostLog.GetLastHostRequest(bytes), 38);
    unsigned char expected[kWindowResizeRequestBytes];
    // The request is built from the process reference alone and carries no size. The host finds
    // the new size in the view's rectangle, which is why that is checked as well.
    BuildWindowResizeRequest((*instance)->GetHostProcessRef(), expected);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 38), std::vector<uint8_t>(expected, expected + 38));
    EXPECT_TRUE(SameRect((*instance)->GetPlugInView()->GetRect(), Rect{0, 0, 300, 500}));
    const Rect bounds = PluginContentBounds();
    EXPECT_EQ(bounds.right - bounds.left, 500);
    EXPECT_EQ(bounds.bottom - bounds.top, 300);

    // The same size again is not news to the host.
    gui.Resize(C2DSize(500, 300));
    EXPECT_EQ(hostLog.GetHostRequestsCount(), 1);

    // Closed again: nor is a new size.
    (*instance)->AttachView(nullptr);
    gui.Resize(C2DSize(640, 480));
    // The view is still open at this point. It is the missing port that keeps the new size from
    // the host.
    EXPECT_EQ(hostLog.GetHostRequestsCount(), 1);
    (*instance)->CloseView();
}

TEST_F(ViewHelperTest, TheHostWindowTakesTheEditorsOpacityAtAttachmentAndOnEachChange)
{
    WindowRef host = AddHostWindow("Editor", 200, 100);
    gui.Resize(C2DSize(200, 100));
    gui.SetOpacity(0.75);
    // No window yet: nothing to set, nothing breaks.
    gui.SetOpacity(0.5);
    (*instance)->OpenView();
    (*instance)->AttachView(GetWindowPort(host));
    NSWindow* wrapper = helper->GetHostWindow();
    ASSERT_NE(wrapper, nullptr);
    // The last opacity set before the attachment counts, 0.5, and not the earlier 0.75.
    EXPECT_FLOAT_EQ(wrapper->GetAlpha(), 0.5f);
    const struct
    {
        double opacity;
        float alpha;
    } cases[] = {{0.25, 0.25f}, {1.0, 1.0f}, {0.0, 0.0f}, {0.6, 0.6f}};
    for (const auto& c : cases)
    {
        gui.SetOpacity(c.opacity);
        // The editor gives its opacity as a double and the window holds a float, so 0.6 can only
        // match at float precision.
        EXPECT_FLOAT_EQ(wrapper->GetAlpha(), c.alpha) << c.opacity;
    }
    (*instance)->AttachView(nullptr);
    (*instance)->CloseView();
}

TEST_F(ViewHelperTest, ANewPortMovesTheSameEditorWindowToTheNewHostWindow)
{
    WindowRef first = AddHostWindow("Editor", 200, 100);
    WindowRef second = AddHostWindow("Editor 2", 600, 150);
    (*instance)->OpenView();
    (*instance)->AttachView(GetWindowPort(first));
    NSWindow* native = PluginNative();
    ASSERT_NE(native, nullptr);
    NSWindow* firstWrapper = helper->GetHostWindow();
    // Held by the test because the helper may drop its own reference when it changes windows, and
    // the child list is read after that.
    firstWrapper->Retain();

    (*instance)->AttachView(GetWindowPort(second));
    EXPECT_EQ(PluginNative(), native);
    EXPECT_EQ(native->GetParentWindow(), helper->GetHostWindow());
    EXPECT_EQ(helper->GetHostWindow()->GetWindowRef(), second);
    const auto& oldChildren = firstWrapper->GetChildWindows();
    // The old wrapper must forget the editor window, or moving the first host window would still
    // drag it along.
    EXPECT_EQ(std::find(oldChildren.begin(), oldChildren.end(), native), oldChildren.end());
    // Placed where the framework reads the new host content's top-left.
    const Tavrel::Core::C2DPoint corner =
        Tavrel::GUI::GetNativeViewScreenPosition(Send<NSView*>(helper->GetHostWindow(), "contentView"));
    EXPECT_EQ(helper->GetPluginWindow().GetPosition().x, corner.x);
    EXPECT_EQ(helper->GetPluginWindow().GetPosition().y, corner.y);
    EXPECT_EQ(PluginContentBounds().left, 600);
    firstWrapper->Release();

    // A port of no window changes nothing.
    Rect other = {0, 0, 0, 0};
    (*instance)->AttachView(reinterpret_cast<GrafPtr>(&other));
    // A pointer that belongs to no window is ignored and the editor stays where it was, unlike
    // null, which detaches it.
    EXPECT_EQ(helper->GetHostWindow()->GetWindowRef(), second);
    EXPECT_TRUE(helper->IsGUIOpen());
    (*instance)->AttachView(nullptr);
    (*instance)->CloseView();
}

TEST_F(ViewHelperTest, AKeyDownGoesOnceToTheFrontHostWindowThatIsNoPluginWindow)
{
    struct
    {
        const char* name;
        bool documentWindow; // the host's own window behind its editor window
        bool shown;
        int activations;
    } const cases[] = {
        {"to the host's window behind the editor", true, true, 1},
        {"a hidden window gets nothing", true, false, 0},
        {"with no other window the key is dropped", false, false, 0},
    };
    for (const auto& c : cases)
    {
        CActivationCounter counter;
        WindowRef document = nullptr;
        if (c.documentWindow)
        {
            document = AddHostWindow("Session", 10, 40, 800, 600);
            if (!c.shown)
                HideWindow(document);
            // Attached after the window was shown or hidden, so that the setup itself is not
            // counted.
            Carbon::SetWindowPeer(document, &counter);
        }
        // Made after the session window and so in front of it. The key has to pass over this
        // window to reach the one behind.
        WindowRef editor = AddHostWindow("Editor", 200, 100);
        CActivationCounter editorCounter;
        // Watched from before the view opens, so an activation caused by the attachment itself
        // would be counted too.
        Carbon::SetWindowPeer(editor, &editorCounter);
        (*instance)->OpenView();
        (*instance)->AttachView(GetWindowPort(editor));
        ASSERT_NE(PluginNative(), nullptr) << c.name;

        Tavrel::Platform::Testing::CEventInjector(PluginNative()).KeyDown(u'a');
        EXPECT_EQ(counter.activations, c.activations) << c.name;
        // The editor's own host window is shown by the editor's parent: the
        // key never goes back there, nor to the editor window.
        EXPECT_EQ(editorCounter.activations, 0) << c.name;
        // In the last row there is no document window to ask about, and in the hidden row it must
        // not become active.
        if (c.activations > 0) {
            EXPECT_TRUE(IsWindowActive(document)) << c.name;
        }

        // The flag is down again: a second key goes on as well.
        Tavrel::Platform::Testing::CEventInjector(PluginNative()).KeyDown(u'b');
        // A flag left up after the first key would block the second, and the first row would stay
        // at 1 instead of reaching 2.
        EXPECT_EQ(counter.activations, 2 * c.activations) << c.name;

        (*instance)->AttachView(nullptr);
        (*instance)->CloseView();
        if (document != nullptr)
            Carbon::SetWindowPeer(document, nullptr);
        // The counters end with this row while the windows last until TearDown, so a peer left in
        // place would be called after it is gone.
        Carbon::SetWindowPeer(editor, nullptr);
    }
}

TEST_F(ViewHelperTest, ExcludedKeyWindowsAreInvalidUntitledPluginOrWrappedAtTheLevel)
{
    WindowRef editor = AddHostWindow("Editor", 200, 100);
    WindowRef plain = AddHostWindow("Session", 10, 40);
    // An ordinary host window in every respect but its title, which shows that the title alone is
    // enough to exclude it.
    WindowRef named = AddHostWindow("__OVACMyRTASWindow", 10, 40);
    (*instance)->OpenView();
    (*instance)->AttachView(GetWindowPort(editor));
    // A cast to a reference throws if the helper's window is of another type, so the checks below
    // cannot run on a wrong object.
    CMyRTASWindow& window = dynamic_cast<CMyRTASWindow&>(helper->GetPluginWindow());
    EXPECT_TRUE(window.IsExcludedKeyWindow(nullptr));
    // An address that is not null but is no window reference either: it has to be recognized as
    // invalid before its title or level is asked for.
    EXPECT_TRUE(window.IsExcludedKeyWindow(reinterpret_cast<WindowRef>(&window)));
    EXPECT_TRUE(window.IsExcludedKeyWindow(named));
    // The editor's host window is wrapped at the editor window's level.
    EXPECT_TRUE(window.IsExcludedKeyWindow(editor));
    // A valid window with another title and no wrapper at the editor's level, so it may receive
    // keys. Without this check, excluding every window would pass.
    EXPECT_FALSE(window.IsExcludedKeyWindow(plain));
    (*instance)->AttachView(nullptr);
    (*instance)->CloseView();
}

} // namespace
} // namespace RTASPlugin
} // namespace TavrelExt
