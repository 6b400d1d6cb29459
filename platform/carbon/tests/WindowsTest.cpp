/*
 * Tests the window calls and the process flavour through a fixture that tracks the windows it
 * makes. Make creates a window and records it in m_windows, and TearDown disposes of the recorded
 * windows and resets the flavour, so state shared across the process does not leak into the next
 * test. The tests cover front-to-back order, visibility and activation, then bounds and ports,
 * reference counting with calls on dead windows, and the process information dictionary.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/carbon/Processes.h"
#include "platform/carbon/Windows.h"
#include "platform/corefoundation/CFNumber.h"

namespace {

class WindowsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (WindowRef window : m_windows)
            DisposeWindow(window);
        // The flavour belongs to the process rather than to a window, so it is reset here; -1 is
        // the value for which no Flavor entry is reported.
        Tavrel::Platform::Carbon::SetProcessFlavor(-1);
    }

    // Rect fields run top, left, bottom, right, so the default bounds are 100 high and 200 wide.
    WindowRef Make(WindowClass windowClass, Rect bounds = Rect{10, 20, 110, 220},
                   WindowAttributes attributes = kWindowNoAttributes)
    {
        WindowRef window = nullptr;
        // An ASSERT macro cannot be used in a function that returns a value, so a failure here is
        // recorded and the test goes on.
        EXPECT_EQ(CreateNewWindow(windowClass, attributes, &bounds, &window), noErr);
        m_windows.push_back(window);
        return window;
    }

    std::vector<WindowRef> m_windows;
};

} // namespace

TEST_F(WindowsTest, NewWindowsAreHiddenAtTheFrontAndListedFrontFirst)
{
    WindowRef document = Make(kDocumentWindowClass);
    WindowRef floating = Make(kFloatingWindowClass);
    WindowRef second = Make(kDocumentWindowClass);
    EXPECT_FALSE(IsWindowVisible(second));
    // Three windows exist, but the front window is looked for among visible ones, so there is none
    // yet.
    EXPECT_EQ(FrontWindow(), nullptr);
    EXPECT_EQ(FrontNonFloatingWindow(), nullptr);

    for (WindowRef window : {document, floating, second})
        ShowWindow(window);
    // List order: second, floating, document.
    EXPECT_EQ(FrontWindow(), second);
    EXPECT_EQ(GetNextWindow(second), floating);
    // The search runs towards the back and passes over floating, whose class differs.
    EXPECT_EQ(GetNextWindowOfClass(second, kDocumentWindowClass, true), document);
    BringToFront(floating);
    EXPECT_EQ(FrontWindow(), floating);
    EXPECT_EQ(FrontNonFloatingWindow(), second);
    // Hiding keeps the window's place in the list, now floating, second, document. The searches
    // below differ only in their last argument: true passes over the hidden second and finds
    // document, false finds second.
    HideWindow(second);
    EXPECT_EQ(FrontNonFloatingWindow(), document);
    EXPECT_EQ(GetNextWindowOfClass(floating, kDocumentWindowClass, true), document);
    EXPECT_EQ(GetNextWindowOfClass(floating, kDocumentWindowClass, false), second);
    EXPECT_EQ(GetNextWindowOfClass(document, kAllWindowClasses, false), nullptr);

    // Selecting moves document ahead of the floating window as well and makes it active;
    // activating floating then takes the active state away from it.
    SelectWindow(document);
    EXPECT_EQ(FrontWindow(), document);
    EXPECT_TRUE(IsWindowActive(document));
    ActivateWindow(floating, true);
    EXPECT_FALSE(IsWindowActive(document));
}

TEST_F(WindowsTest, BoundsMoveAndSizeFromTheTopLeftCornerAndThePortFollows)
{
    WindowRef window = Make(kDocumentWindowClass, Rect{10, 20, 110, 220});
    CGrafPtr port = GetWindowPort(window);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(GetWindowFromPort(port), window);
    Rect rect{};
    GetPortBounds(port, &rect);
    // Port bounds are local to the window: they start at 0, 0 and carry only its size, not its
    // position.
    EXPECT_EQ((std::vector<int>{rect.top, rect.left, rect.bottom, rect.right}), (std::vector<int>{0, 0, 100, 200}));

    // MoveWindow takes left before top and SizeWindow width before height, the reverse of Rect.
    // The content becomes top 6, left 5, bottom 6 + 40 = 46, right 5 + 300 = 305.
    MoveWindow(window, 5, 6, false);
    SizeWindow(window, 300, 40, false);
    GetWindowBounds(window, kWindowContentRgn, &rect);
    EXPECT_EQ((std::vector<int>{rect.top, rect.left, rect.bottom, rect.right}), (std::vector<int>{6, 5, 46, 305}));
    GetWindowBounds(window, kWindowStructureRgn, &rect);
    // The structure region includes the title bar, so it starts 22 above the content, at -16. The
    // window without a title bar below has no such offset.
    EXPECT_EQ(rect.top, 6 - 22);

    // A port whose origin was moved keeps it through a resize.
    const Rect shifted{-30, -10, 10, 290};
    SetPortBounds(port, &shifted);
    SizeWindow(window, 100, 50, false);
    GetPortBounds(port, &rect);
    // The new size is added to the moved origin: -30 + 50 = 20 and -10 + 100 = 90.
    EXPECT_EQ((std::vector<int>{rect.top, rect.left, rect.bottom, rect.right}), (std::vector<int>{-30, -10, 20, 90}));

    WindowRef bare = Make(kDocumentWindowClass, Rect{0, 0, 50, 50}, kWindowNoTitleBarAttribute);
    GetWindowBounds(bare, kWindowStructureRgn, &rect);
    EXPECT_EQ(rect.top, 0);
}

TEST_F(WindowsTest, AWindowLivesAsLongAsItsReferencesAndGoneWindowsAreHarmless)
{
    WindowRef window = nullptr;
    const Rect bounds{0, 0, 10, 10};
    // Created directly rather than through Make, so TearDown holds no record of it and the test
    // alone controls its references.
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window), noErr);
    CGrafPtr port = GetWindowPort(window);
    RetainWindow(window);
    // The window has two references here, one from creation and one from the retain. Disposing
    // drops one, and the release below drops the last.
    DisposeWindow(window);
    EXPECT_TRUE(IsValidWindowPtr(window));
    ReleaseWindow(window);
    EXPECT_FALSE(IsValidWindowPtr(window));
    EXPECT_EQ(GetWindowFromPort(port), nullptr);

    // Every call takes a window that is gone, or none, in its stride.
    for (WindowRef gone : {window, static_cast<WindowRef>(nullptr)})
    {
        ShowWindow(gone);
        MoveWindow(gone, 1, 2, true);
        SizeWindow(gone, 3, 4, false);
        SelectWindow(gone);
        EXPECT_FALSE(IsWindowVisible(gone));
        Rect rect{1, 2, 3, 4};
        EXPECT_EQ(GetWindowBounds(gone, kWindowContentRgn, &rect), errInvalidWindowRef);
        EXPECT_EQ(GetNextWindow(gone), nullptr);
        EXPECT_EQ(GetWindowPort(gone), nullptr);
        EXPECT_EQ(ReleaseWindow(gone), errInvalidWindowRef);
    }
    // The rectangle starts with non-zero values, so the zeros expected below show that the call
    // writes an empty rectangle for a port whose window is gone.
    Rect rect{1, 1, 1, 1};
    GetPortBounds(port, &rect);
    EXPECT_EQ((std::vector<int>{rect.top, rect.left, rect.bottom, rect.right}), (std::vector<int>{0, 0, 0, 0}));

    const Rect empty{10, 10, 10, 20};
    // The output starts as a non-null dummy to prove that a failed creation sets it to null. The
    // bounds fail because top and bottom are both 10.
    WindowRef none = reinterpret_cast<WindowRef>(1);
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &empty, &none), paramErr);
    EXPECT_EQ(none, nullptr);
}

TEST_F(WindowsTest, TheProcessReportsTheFlavourItWasGiven)
{
    ProcessSerialNumber process{};
    ASSERT_EQ(GetCurrentProcess(&process), noErr);
    for (int flavor : {-1, 2, 3})
    {
        Tavrel::Platform::Carbon::SetProcessFlavor(flavor);
        CFDictionaryRef info = ProcessInformationCopyDictionary(&process, kProcessDictionaryIncludeAllInformationMask);
        ASSERT_NE(info, nullptr);
        CFNumberRef value = static_cast<CFNumberRef>(CFDictionaryGetValue(info, CFSTR("Flavor")));
        if (flavor < 0)
        {
            EXPECT_EQ(value, nullptr);
        }
        else
        {
            std::int32_t read = 0;
            ASSERT_NE(value, nullptr);
            EXPECT_TRUE(CFNumberGetValue(value, kCFNumberSInt32Type, &read));
            EXPECT_EQ(read, flavor);
        }
        CFRelease(info);
    }
    // Information is given for the current process only; another serial number yields null.
    const ProcessSerialNumber other{0, kSystemProcess};
    EXPECT_EQ(ProcessInformationCopyDictionary(&other, kProcessDictionaryIncludeAllInformationMask), nullptr);
}
