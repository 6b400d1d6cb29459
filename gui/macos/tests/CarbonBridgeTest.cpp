/*
 * Checks the bridge between Cocoa and Carbon: version and host detection, string conversion, child
 * windows seen through both interfaces, and the notifier of a window's visibility. The version and
 * host tests change process-wide values, which the fixture puts back after each test. The host
 * kind is cached by the bridge, so a new flavour counts only after ForgetHostApplicationKind or
 * while nothing has been cached.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/NativeFacade.h"
#include "gui/macos/CarbonBridge.h"
#include "gui/macos/tests/support/TestWidget.h"
#include "gui/macos/tests/support/TestWindow.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::GUI::Testing;
using namespace Tavrel::Platform;

namespace {

class CarbonBridgeTest : public CWidgetTest
{
protected:
    void TearDown() override
    {
        // Restored before the base class tears down; the cached kind is dropped too, or the next
        // test would read this one's.
        NSAppKitVersionNumber = m_version;
        Carbon::SetProcessFlavor(-1);
        ForgetHostApplicationKind();
        CWidgetTest::TearDown();
    }

private:
    // Taken when the fixture is built, which happens anew for each test and before its body
    // changes the global.
    double m_version = NSAppKitVersionNumber;
};

} // namespace

TEST_F(CarbonBridgeTest, TheSystemVersionIndexCountsTheThresholdsReached)
{
    // The thresholds are 824, 949, 1038, 1138, 1187, 1265, 1343 and 1389, and the index is how
    // many of them the version has reached. 1138 reaches four and gives 4; 1388.99 is not rounded
    // up and stays at 7.
    const struct
    {
        double version;
        int index;
    } cases[] = {{0, 0},    {823.9, 0}, {824, 1},    {948, 1},  {949, 2},    {1037.9, 2}, {1038, 3},
                 {1038.5, 3}, {1138, 4}, {1187, 5}, {1265, 6}, {1343, 7}, {1388.99, 7}, {1389, 8}, {2000, 8}};
    for (const auto& c : cases)
    {
        NSAppKitVersionNumber = c.version;
        EXPECT_EQ(GetSystemVersionIndex(), c.index) << c.version;
    }
}

TEST_F(CarbonBridgeTest, TheHostKindFollowsTheProcessFlavourReadOnce)
{
    const struct
    {
        int flavor;
        int kind;
    } cases[] = {{-1, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 0}};
    for (const auto& c : cases)
    {
        // Without this a kind cached for one row would answer for the rows after it.
        ForgetHostApplicationKind();
        Carbon::SetProcessFlavor(c.flavor);
        EXPECT_EQ(GetHostApplicationKind(), c.kind) << c.flavor;
    }
    // Once read, the kind stays.
    ForgetHostApplicationKind();
    Carbon::SetProcessFlavor(2);
    // Reads flavour 2 and keeps kind 1, so the change to 3 below has no effect.
    CacheHostApplicationKind();
    Carbon::SetProcessFlavor(3);
    EXPECT_EQ(GetHostApplicationKind(), 1);
    // A process that does not tell is asked again.
    ForgetHostApplicationKind();
    // The 0 given for flavour -1 is an answer but is not cached, which is why flavour 3 counts
    // below without another Forget.
    Carbon::SetProcessFlavor(-1);
    EXPECT_EQ(GetHostApplicationKind(), 0);
    Carbon::SetProcessFlavor(3);
    EXPECT_EQ(GetHostApplicationKind(), 2);
}

TEST_F(CarbonBridgeTest, StringsConvertToUTF8AndANullStringLeavesTheTarget)
{
    // The text shows that a failed conversion leaves the target alone and does not empty it.
    Core::CCharString out("kept");
    EXPECT_FALSE(CFStringToCharString(nullptr, out));
    EXPECT_STREQ(out.GetString(), "kept");
    // The last text has characters of two, three and four bytes. Its literal is split before the
    // "e" because that letter would otherwise be read as another digit of the \x9F escape.
    const char* texts[] = {"", "plain", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x8E\xB8"};
    for (const char* text : texts)
    {
        CFStringRef string = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
        ASSERT_NE(string, nullptr);
        EXPECT_TRUE(CFStringToCharString(string, out));
        EXPECT_STREQ(out.GetString(), text);
        // The length counts bytes and not characters: the last text has 9 characters and 16 bytes.
        EXPECT_EQ(out.GetLength(), static_cast<int>(std::string(text).size()));
        CFRelease(string);
    }
    EXPECT_TRUE(EnsureCocoaLoaded());
    EXPECT_EQ(GetSharedApplication(), NSApplication::GetShared());
}

TEST_F(CarbonBridgeTest, AChildWindowIsABorderlessHiddenWindowAboveTheViewsWindow)
{
    EXPECT_EQ(CreateCarbonChildWindow(nullptr, Core::C2DSize(300, 200)), nullptr);
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(20, 30, 100, 50));
    NSView* view = OSX::AsView(widget->GetNativeHandle());
    // Counted after the widget's window exists, so the differences below come from the child
    // alone.
    const int windows = Carbon::GetWindowCount();
    NSWindow* child = CreateCarbonChildWindow(view, Core::C2DSize(300, 200));
    ASSERT_NE(child, nullptr);
    WindowRef ref = GetCarbonWindowRef(child);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(Carbon::GetWindowCount(), windows + 2) << "the new window and the host's own reference";
    WindowAttributes attributes = 0;
    EXPECT_EQ(GetWindowAttributes(ref, &attributes), noErr);
    EXPECT_EQ(attributes, 36176384u);
    // The two start out different, so if neither call stored a class the comparison below would
    // fail.
    WindowClass childClass = 0;
    WindowClass hostClass = 1;
    GetWindowClass(ref, &childClass);
    GetWindowClass(GetCarbonWindowRef(Window()), &hostClass);
    EXPECT_EQ(childClass, hostClass);
    // Hidden for Carbon and Cocoa alike, although it is already attached to its parent.
    EXPECT_FALSE(IsWindowVisible(ref));
    EXPECT_FALSE(child->IsOrderedIn());
    EXPECT_EQ(child->GetParentWindow(), Window());
    Rect bounds;
    GetWindowBounds(ref, kWindowContentRgn, &bounds);
    // A Rect holds four edges and no size, so width and height are differences.
    EXPECT_EQ(bounds.right - bounds.left, 300);
    EXPECT_EQ(bounds.bottom - bounds.top, 200);

    // Fitted over the widget: its size, at the widget's top-left corner on
    // the screen, at the front.
    FitCarbonWindowToWidget(child, view);
    GetWindowBounds(ref, kWindowContentRgn, &bounds);
    // The point is converted in place, from the view's coordinates to the screen's.
    Core::C2DPoint corner(0, 0);
    NativeViewToScreen(view, corner);
    EXPECT_EQ(bounds.left, corner.x);
    EXPECT_EQ(bounds.top, corner.y);
    EXPECT_EQ(bounds.right - bounds.left, 100);
    EXPECT_EQ(bounds.bottom - bounds.top, 50);
    EXPECT_NE(FrontWindow(), ref) << "still hidden";
    ShowWindow(ref);
    EXPECT_EQ(FrontWindow(), ref);

    Send<void>(child, "close");
    child->Release();
    // The child is gone from the count; the one left over is the host's own reference.
    EXPECT_EQ(Carbon::GetWindowCount(), windows + 1);
}

TEST_F(CarbonBridgeTest, TheNotifierTellsShowsAndHidesUntilTheWindowCloses)
{
    CTestWindow window(CTestWindow::EKind::kBorderless);
    window.SetSize(Core::C2DSize(50, 50));
    window.SetVisible(false);
    ASSERT_TRUE(window.CreateNative(nullptr));
    CShowHideNotifier notifier;
    CCounted changes(notifier.GetVisibleEventProvider());
    // Takes the window's present state, hidden, as the starting point; only a change from it is
    // told.
    notifier.SetWindow(OSX::AsWindow(window.GetNativeHandle()));
    EXPECT_FALSE(notifier.IsVisible());
    Platform::Testing::Advance(1);
    EXPECT_EQ(changes.Count(), 0) << "the first reading is not told";
    window.SetVisible(true);
    Platform::Testing::Advance(1);
    EXPECT_EQ(changes.Count(), 1);
    EXPECT_TRUE(notifier.IsVisible());
    window.SetVisible(false);
    Platform::Testing::Advance(1);
    EXPECT_EQ(changes.Count(), 2);

    // A visible window is told first when it hides; after it closes nothing
    // more comes.
    NSWindow* host = Platform::Testing::MakeHostWindow(30, 30);
    notifier.SetWindow(host);
    // The new window's visible state is taken over silently: the count is still 2 and reaches 3
    // only with the hide below.
    EXPECT_TRUE(notifier.IsVisible());
    Send<void>(host, "orderOut:", nullptr);
    Platform::Testing::Advance(1);
    EXPECT_EQ(changes.Count(), 3);
    // Shown and closed before time advances, so the show is never told.
    Send<void>(host, "orderFront:", nullptr);
    Send<void>(host, "close");
    Platform::Testing::Advance(1);
    EXPECT_EQ(changes.Count(), 3);
    EXPECT_EQ(notifier.GetWindow(), nullptr);
    // The closed window can still be used because the test holds its reference until the Release
    // below.
    Send<void>(host, "orderFront:", nullptr);
    Platform::Testing::Advance(1);
    EXPECT_EQ(changes.Count(), 3);
    host->Release();

    // And another window works.
    notifier.SetWindow(OSX::AsWindow(window.GetNativeHandle()));
    window.SetVisible(true);
    Platform::Testing::Advance(1);
    EXPECT_EQ(changes.Count(), 4);
    // Lets go of the window while it is visible, so the hide that follows is not told.
    notifier.SetWindow(nullptr);
    window.SetVisible(false);
    Platform::Testing::Advance(1);
    EXPECT_EQ(changes.Count(), 4);
}
