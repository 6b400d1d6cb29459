// The editor through the plug-in's entry table, as a host of the older
// window toolkit drives it: the test plug-in (the product with the small
// test editor) and the product itself (no editor), each loaded from its
// shared object.

#include "formats/rtas/tests/support/LoadedPlugin.h"
#include "formats/rtas/tests/support/TestGUI.h"
#include "platform/appkit/AppKit.h"
#include "platform/carbon/Windows.h"
#include "platform/corefoundation/RunLoop.h"
#include "platform/folders/StandardFolders.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Tavrel::Platform;

namespace TavrelExt {
namespace RTASPlugin {
namespace {

const char* const kEditorModule = TAVREL_RTAS_EDITOR_MODULE;
// EditorWindows compares this title exactly, so it must stay the same as the one the plug-in gives
// its window. If the two differ, the tests that expect no window still pass and those that expect
// one fail.
const char* const kEditorWindowTitle = "__OVACMyRTASWindow";

// The plug-in's editor windows (by their title), visible or not. The list
// of windows is let go at once, so that it keeps none of them alive.
std::vector<NSWindow*> EditorWindows()
{
    std::vector<NSWindow*> found;
    void* pool = AutoreleasePoolPush();
    // The window list is autoreleased into this pool, and popping the pool drops it. The pointers
    // collected here hold no reference, so a caller may use them only while the plug-in keeps the
    // window alive.
    for (id object : Send<NSArray*>(NSApp, "windows")->GetObjects())
    {
        NSWindow* window = dynamic_cast<NSWindow*>(object);
        if (window != nullptr && std::strcmp(window->GetTitle(), kEditorWindowTitle) == 0)
            found.push_back(window);
    }
    AutoreleasePoolPop(pool);
    return found;
}

// The pixel at (x, y) of a window's backing as 0xRRGGBB (opaque pixels).
std::uint32_t BackingPixel(const NSWindow* window, int x, int y)
{
    const std::uint32_t* pixels = window->GetBackingPixels();
    // The fallback has its top byte set, while a real result is masked to 24 bits. A missing
    // backing or a point outside it therefore cannot equal an expected colour.
    if (pixels == nullptr || x >= window->GetBackingWidth() || y >= window->GetBackingHeight())
        return 0xFFFFFFFFu;
    // The stride is in bytes and a pixel takes four. With a stride of 512, pixel (2, 3) is at
    // index 3 * 128 + 2 = 386.
    return pixels[y * (window->GetBackingStride() / 4) + x] & 0xFFFFFFu;
}

// Gives each test a temporary folder for the plug-in's files and keeps the host windows it opens.
// Tests delete their instances and groups themselves; the fixture disposes of the host windows
// afterwards and checks that no window is left over.
class EditorEntryTest : public Tavrel::Platform::Testing::CPlatformTest
{
protected:
    void SetUp() override
    {
        CPlatformTest::SetUp();
        // The plug-in's folders stay out of the account's own.
        char folder[] = "/tmp/tavrel-editor-entry-XXXXXX";
        // mkdtemp writes the final name over the X characters, which is why the template is a
        // writable array and not a string literal.
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_root = folder;
        SetStandardFoldersRoot(m_root);
    }

    void TearDown() override
    {
        for (WindowRef window : m_windows)
            DisposeWindow(window);
        // One pass without waiting lets work that is already queued run before the windows are
        // counted. A window that the test or the plug-in left open then shows up as a count above
        // zero.
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
        EXPECT_EQ(Carbon::GetWindowCount(), 0);
        SetStandardFoldersRoot("");
        // With an error code passed in, remove_all reports a failure there instead of throwing, so
        // a folder that cannot be removed does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
        CPlatformTest::TearDown();
    }

    // A shown document window of the host with its content at (left, top)
    // and a port whose bounds start `header` above the content's top.
    WindowRef AddHostWindow(int left, int top, int width, int height, int header)
    {
        // A Rect is filled in the order top, left, bottom, right, so the vertical value comes
        // first in each pair.
        const Rect bounds = {static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(top + height),
                             static_cast<int16_t>(left + width)};
        WindowRef window = nullptr;
        EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, &bounds, &window), noErr);
        CFStringRef title = CFStringCreateWithCString(nullptr, "Host", kCFStringEncodingUTF8);
        SetWindowTitleWithCFString(window, title);
        CFRelease(title);
        // Shifting the port's origin puts local zero at the place where the editor belongs. With
        // height 104 and header 24 the port runs from -24 to 80, so the editor's top lies 24 below
        // the top of the content.
        const Rect port = {static_cast<int16_t>(-header), 0, static_cast<int16_t>(height - header),
                           static_cast<int16_t>(width)};
        SetPortBounds(GetWindowPort(window), &port);
        ShowWindow(window);
        // TearDown disposes of every window listed here, so a test must not dispose of one itself.
        m_windows.push_back(window);
        return window;
    }

    static Rect CarbonContentOf(NSWindow* window)
    {
        // The Cocoa window is asked for its Carbon counterpart, whose content bounds are in screen
        // coordinates and can be compared with the position given to AddHostWindow.
        Rect bounds = {0, 0, 0, 0};
        GetWindowBounds(Send<WindowRef>(window, "windowRef"), kWindowContentRgn, &bounds);
        return bounds;
    }

private:
    std::vector<WindowRef> m_windows;
    std::string m_root;
};

// Follows one editor through its whole life: size, view, attach, drawing, detach, view deletion,
// then instance and group. The order matters, since the attach call is refused once the view is
// gone.
TEST_F(EditorEntryTest, TheEditorOpensOverTheHostWindowBelowItsHeaderAndDraws)
{
    Testing::CLoadedPlugin plugin(kEditorModule);
    ASSERT_TRUE(plugin.IsLoaded());
    TavrelRTASGroup* group = plugin->CreateGroup();
    ASSERT_NE(group, nullptr);
    const TavrelRTASInstanceSetup setup = Testing::MakeSetup(44100, 256);
    TavrelRTASInstance* instance = plugin->CreateInstance(group, 0, &setup);
    ASSERT_NE(instance, nullptr);

    // The size is known before any view or window.
    TavrelRTASViewRect size = {9, 9, 9, 9};
    // The rectangle starts out as nines, so the zeros expected for top and left must have been
    // written by the call.
    ASSERT_EQ(plugin->GetViewSize(instance, &size), kTavrelRTASNoError);
    EXPECT_EQ(size.top, 0);
    EXPECT_EQ(size.left, 0);
    EXPECT_EQ(size.bottom, 80);
    EXPECT_EQ(size.right, 120);
    EXPECT_TRUE(EditorWindows().empty());

    ASSERT_EQ(plugin->CreateView(instance), kTavrelRTASNoError);
    // A second view is refused as busy, and the refusal leaves the first one usable, as the attach
    // below shows.
    EXPECT_EQ(plugin->CreateView(instance), kTavrelRTASErrorBusy);
    // The window is 104 high: 24 for the header above the editor and 80 for the editor itself.
    WindowRef host = AddHostWindow(300, 200, 120, 80 + 24, 24);
    ASSERT_EQ(plugin->AttachView(instance, GetWindowPort(host)), kTavrelRTASNoError);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);

    const std::vector<NSWindow*> editors = EditorWindows();
    ASSERT_EQ(editors.size(), 1u);
    NSWindow* editor = editors[0];
    EXPECT_TRUE(editor->IsOrderedIn());
    ASSERT_NE(editor->GetParentWindow(), nullptr);
    // The editor is a separate window tied to the host's as its child, not a view inside it.
    EXPECT_EQ(editor->GetParentWindow()->GetWindowRef(), host);
    const Rect content = CarbonContentOf(editor);
    EXPECT_EQ(content.left, 300);
    EXPECT_EQ(content.top, 200 + 24);
    EXPECT_EQ(content.right - content.left, 120);
    EXPECT_EQ(content.bottom - content.top, 80);
    // One display pass drew the editor's colour over all of it.
    for (const auto& point : {std::make_pair(0, 0), std::make_pair(119, 79), std::make_pair(60, 40)})
        EXPECT_EQ(BackingPixel(editor, point.first, point.second), Testing::CTestGUI::kColour)
            << point.first << ", " << point.second;
    // Placing the editor asked the host for nothing.
    int64_t requests = -1;
    // A null block is accepted when the room is 0. The counter starts at -1, so the 0 expected
    // next shows that the call wrote it.
    EXPECT_EQ(plugin->GetLastHostRequest(instance, nullptr, 0, &requests), 0);
    EXPECT_EQ(requests, 0);

    // The host closes the editor: the window goes from the screen.
    ASSERT_EQ(plugin->AttachView(instance, nullptr), kTavrelRTASNoError);
    // EditorWindows also lists hidden windows, so both outcomes are accepted: the window is gone,
    // or it still exists but is off the screen.
    EXPECT_TRUE(EditorWindows().empty() || !EditorWindows()[0]->IsOrderedIn());
    ASSERT_EQ(plugin->DeleteView(instance), kTavrelRTASNoError);
    // The port is still valid here; the call fails because the view has been deleted.
    EXPECT_EQ(plugin->AttachView(instance, GetWindowPort(host)), kTavrelRTASErrorArgument);
    EXPECT_EQ(plugin->DeleteInstance(instance), kTavrelRTASNoError);
    EXPECT_EQ(plugin->DeleteGroup(group), kTavrelRTASNoError);
    EXPECT_TRUE(EditorWindows().empty());
}

// Grows the editor by a click and checks three things that must agree: the request sent to the
// host, the size the plug-in now reports, and the bounds and drawing of its window.
TEST_F(EditorEntryTest, AnEditorThatGrowsAsksTheHostOnceToResizeAndItsWindowFollows)
{
    Testing::CLoadedPlugin plugin(kEditorModule);
    ASSERT_TRUE(plugin.IsLoaded());
    TavrelRTASGroup* group = plugin->CreateGroup();
    const TavrelRTASInstanceSetup setup = Testing::MakeSetup(44100, 256);
    TavrelRTASInstance* instance = plugin->CreateInstance(group, 0, &setup);
    ASSERT_NE(instance, nullptr);
    WindowRef host = AddHostWindow(300, 200, 120, 80, 0);
    ASSERT_EQ(plugin->CreateView(instance), kTavrelRTASNoError);
    ASSERT_EQ(plugin->AttachView(instance, GetWindowPort(host)), kTavrelRTASNoError);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    ASSERT_EQ(EditorWindows().size(), 1u);
    // This pointer is used again after the growth, so the test also expects the same window to be
    // resized and not replaced by a new one.
    NSWindow* editor = EditorWindows()[0];

    // The only way in from here is the screen: a click on the editor.
    Tavrel::Platform::Testing::CEventInjector(editor).Click(30, 30);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);

    const int width = 120 + Testing::CTestGUI::kGrowWidth;
    const int height = 80 + Testing::CTestGUI::kGrowHeight;
    uint8_t block[64] = {};
    int64_t requests = 0;
    // The result is the full length of the request block, 38 bytes, not the room of 64 that was
    // offered.
    ASSERT_EQ(plugin->GetLastHostRequest(instance, block, sizeof(block), &requests), 38);
    EXPECT_EQ(requests, 1);
    uint32_t words[9];
    std::memcpy(words, block, sizeof(words));
    EXPECT_NE(words[0], 0u);
    // The first word is not known beforehand, so it is checked to be nonzero and then taken from
    // the block itself. The same value must come back at index 5, while the other words are fixed.
    const uint32_t expected[9] = {words[0], 0x53455456u, 0x574E5253u, 0x4447444Eu, 0x50726F63u, words[0], 0, 0, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(words[i], expected[i]) << "word " << i;
    uint16_t length = 0;
    // Nine words of four bytes end at byte 36, where a 16-bit length follows: 36 + 2 = 38, the
    // length the block gives for itself. Copying it out avoids a read through a pointer of another
    // type.
    std::memcpy(&length, block + 36, sizeof(length));
    EXPECT_EQ(length, 38);
    // Only the block's own bytes were copied.
    EXPECT_EQ(std::vector<uint8_t>(block + 38, block + 64), std::vector<uint8_t>(26, 0));

    TavrelRTASViewRect size = {0, 0, 0, 0};
    ASSERT_EQ(plugin->GetViewSize(instance, &size), kTavrelRTASNoError);
    EXPECT_EQ(size.bottom, height);
    EXPECT_EQ(size.right, width);
    const Rect content = CarbonContentOf(editor);
    EXPECT_EQ(content.left, 300);
    EXPECT_EQ(content.top, 200);
    EXPECT_EQ(content.right - content.left, width);
    EXPECT_EQ(content.bottom - content.top, height);
    // The last pixel of the new size shows that the drawing reached the far corner of the enlarged
    // window.
    EXPECT_EQ(BackingPixel(editor, width - 1, height - 1), Testing::CTestGUI::kColour);

    // A short room takes the block's first bytes only.
    uint8_t head[4] = {};
    // The result stays 38 although four bytes are copied, so a caller can tell that its room was
    // too short. The request counter is optional and may be null.
    EXPECT_EQ(plugin->GetLastHostRequest(instance, head, sizeof(head), nullptr), 38);
    EXPECT_EQ(std::memcmp(head, block, sizeof(head)), 0);

    EXPECT_EQ(plugin->DeleteInstance(instance), kTavrelRTASNoError);
    EXPECT_EQ(plugin->DeleteGroup(group), kTavrelRTASNoError);
}

// Counts how often a host window was brought forward as the active one.
class CActivationCounter : public Carbon::IWindowPeer
{
public:
    void OnCarbonBoundsChanged(const Rect&) override {}
    void OnCarbonVisibilityChanged(bool) override {}
    // Raising the window without activating it does not count.
    void OnCarbonBroughtToFront(bool activate) override { activations += activate ? 1 : 0; }
    void OnCarbonTitleChanged(const char*) override {}
    int activations = 0;
};

// Two host windows are open, a large session window and the one under the editor. A key pressed in
// the editor must activate the session window exactly once.
TEST_F(EditorEntryTest, AKeyInTheLoadedEditorGoesOnceToTheHostsSessionWindow)
{
    Testing::CLoadedPlugin plugin(kEditorModule);
    ASSERT_TRUE(plugin.IsLoaded());
    TavrelRTASGroup* group = plugin->CreateGroup();
    const TavrelRTASInstanceSetup setup = Testing::MakeSetup(44100, 256);
    TavrelRTASInstance* instance = plugin->CreateInstance(group, 0, &setup);
    ASSERT_NE(instance, nullptr);
    WindowRef session = AddHostWindow(10, 40, 800, 600, 0);
    CActivationCounter sessionCounter;
    // The counter is attached after the window has been shown, so activations caused by opening it
    // are not counted.
    Carbon::SetWindowPeer(session, &sessionCounter);
    WindowRef host = AddHostWindow(300, 200, 120, 80, 0);
    ASSERT_EQ(plugin->CreateView(instance), kTavrelRTASNoError);
    ASSERT_EQ(plugin->AttachView(instance, GetWindowPort(host)), kTavrelRTASNoError);
    ASSERT_EQ(EditorWindows().size(), 1u);

    Tavrel::Platform::Testing::CEventInjector(EditorWindows()[0]).KeyDown(u'a');
    EXPECT_EQ(sessionCounter.activations, 1);
    EXPECT_TRUE(IsWindowActive(session));

    // The counter is a local of this test, but the session window lives until TearDown. Without
    // this line the window would keep a pointer to a destroyed object.
    Carbon::SetWindowPeer(session, nullptr);
    EXPECT_EQ(plugin->DeleteInstance(instance), kTavrelRTASNoError);
    EXPECT_EQ(plugin->DeleteGroup(group), kTavrelRTASNoError);
}

TEST_F(EditorEntryTest, AnInstanceDeletedWithItsEditorShownTakesItsWindowAlong)
{
    // Twice, each time a fresh load of the plug-in: the second copy's
    // editor is its own, and nothing of the first one's is left behind.
    for (int round = 0; round < 2; ++round)
    {
        // Declared inside the loop, so the plug-in object is destroyed at the end of each round
        // and the next round loads it afresh. The host windows stay open until TearDown, so the
        // second round runs with two of them.
        Testing::CLoadedPlugin plugin(kEditorModule);
        ASSERT_TRUE(plugin.IsLoaded()) << round;
        TavrelRTASGroup* group = plugin->CreateGroup();
        const TavrelRTASInstanceSetup setup = Testing::MakeSetup(44100, 256);
        TavrelRTASInstance* instance = plugin->CreateInstance(group, 0, &setup);
        ASSERT_NE(instance, nullptr) << round;
        WindowRef host = AddHostWindow(100, 100, 120, 80, 0);
        ASSERT_EQ(plugin->CreateView(instance), kTavrelRTASNoError) << round;
        ASSERT_EQ(plugin->AttachView(instance, GetWindowPort(host)), kTavrelRTASNoError) << round;
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
        ASSERT_EQ(EditorWindows().size(), 1u) << round;
        EXPECT_EQ(BackingPixel(EditorWindows()[0], 10, 10), Testing::CTestGUI::kColour) << round;

        // The port is still attached and the view still exists: deleting the instance has to close
        // the editor without AttachView(null) or DeleteView coming first.
        EXPECT_EQ(plugin->DeleteInstance(instance), kTavrelRTASNoError) << round;
        EXPECT_TRUE(EditorWindows().empty()) << round;
        EXPECT_EQ(plugin->DeleteGroup(group), kTavrelRTASNoError) << round;
        // Runs work left over from the closed window while the plug-in is still loaded, since the
        // plugin object goes away at the end of this round.
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    }
}

// Uses the product's module, whose editor size depends on its skin. The test therefore sets lower
// limits for the size and builds the host window from the size reported.
TEST_F(EditorEntryTest, TheProductsEditorMakesAViewOfItsSkinsSizeAndOneWindow)
{
    Testing::CLoadedPlugin plugin(Testing::GetBuiltModulePath());
    ASSERT_TRUE(plugin.IsLoaded());
    TavrelRTASGroup* group = plugin->CreateGroup();
    const TavrelRTASInstanceSetup setup = Testing::MakeSetup(44100, 256);
    TavrelRTASInstance* instance = plugin->CreateInstance(group, 0, &setup);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(plugin->CreateView(instance), kTavrelRTASNoError);
    TavrelRTASViewRect size = {9, 9, 9, 9};
    ASSERT_EQ(plugin->GetViewSize(instance, &size), kTavrelRTASNoError);
    EXPECT_EQ(size.top, 0);
    EXPECT_EQ(size.left, 0);
    // The factory skin's own size, at least its knobs and preset bar.
    EXPECT_GT(size.bottom, 100);
    EXPECT_GT(size.right, 200);
    WindowRef host = AddHostWindow(100, 100, size.right, size.bottom, 0);
    EXPECT_EQ(plugin->AttachView(instance, GetWindowPort(host)), kTavrelRTASNoError);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_EQ(EditorWindows().size(), 1u);
    EXPECT_EQ(plugin->AttachView(instance, nullptr), kTavrelRTASNoError);
    EXPECT_EQ(plugin->DeleteView(instance), kTavrelRTASNoError);
    EXPECT_EQ(plugin->DeleteInstance(instance), kTavrelRTASNoError);
    EXPECT_EQ(plugin->DeleteGroup(group), kTavrelRTASNoError);
}

// An exception must not cross the entry table into the host. Each view call that meets one has to
// turn it into a result code, and the view must still be deletable afterwards.
TEST_F(EditorEntryTest, AnEditorThatThrowsFailsTheViewCallsInsteadOfReachingTheHost)
{
    Testing::CLoadedPlugin plugin(kEditorModule);
    ASSERT_TRUE(plugin.IsLoaded());
    TavrelRTASGroup* group = plugin->CreateGroup();
    ASSERT_NE(group, nullptr);
    const TavrelRTASInstanceSetup setup = Testing::MakeSetup(44100, 256);
    // The variable is set just around the creation, yet the later view calls fail, so the instance
    // must pick the setting up while it is created. It is cleared before the assertion, because a
    // failed assertion leaves the test and would hand the setting on to later tests.
    setenv(Testing::CTestGUI::kThrowingEditorVariable, "1", 1);
    TavrelRTASInstance* instance = plugin->CreateInstance(group, 0, &setup);
    unsetenv(Testing::CTestGUI::kThrowingEditorVariable);
    ASSERT_NE(instance, nullptr);

    TavrelRTASViewRect size = {9, 9, 9, 9};
    int32_t result = kTavrelRTASNoError;
    // The assignment sits inside the macro so that the result can still be checked after it. The
    // variable starts as success, so the failure code must come from the call.
    EXPECT_NO_THROW(result = plugin->GetViewSize(instance, &size));
    EXPECT_EQ(result, kTavrelRTASErrorFailed);
    // A failed size request still overwrites the nines with an empty rectangle, leaving the host
    // no stale numbers.
    EXPECT_EQ(size.top, 0);
    EXPECT_EQ(size.left, 0);
    EXPECT_EQ(size.bottom, 0);
    EXPECT_EQ(size.right, 0);

    // Creating the view succeeds even with this editor; the failure first shows when a port is
    // attached.
    ASSERT_EQ(plugin->CreateView(instance), kTavrelRTASNoError);
    WindowRef host = AddHostWindow(300, 200, 120, 80 + 24, 24);
    EXPECT_NO_THROW(result = plugin->AttachView(instance, GetWindowPort(host)));
    EXPECT_EQ(result, kTavrelRTASErrorFailed);
    EXPECT_NO_THROW(result = plugin->DeleteView(instance));
    EXPECT_EQ(result, kTavrelRTASNoError);
    plugin->DeleteInstance(instance);
    plugin->DeleteGroup(group);
}

TEST_F(EditorEntryTest, TheEditorEntriesRefuseWhatNoHostMayAsk)
{
    Testing::CLoadedPlugin plugin(kEditorModule);
    ASSERT_TRUE(plugin.IsLoaded());
    TavrelRTASGroup* group = plugin->CreateGroup();
    const TavrelRTASInstanceSetup setup = Testing::MakeSetup(44100, 256);
    TavrelRTASInstance* instance = plugin->CreateInstance(group, 0, &setup);
    ASSERT_NE(instance, nullptr);
    TavrelRTASViewRect size;
    uint8_t byte = 0;
    // The calls run while the table is being filled, from top to bottom, and the loop below just
    // compares the results. The rows that need an instance without a view depend on CreateView
    // being called on it after the table. Null with a room of 4 is refused here, unlike null with
    // a room of 0.
    struct
    {
        const char* name;
        int32_t result;
        int32_t expected;
    } const cases[] = {
        {"create without an instance", plugin->CreateView(nullptr), kTavrelRTASErrorArgument},
        {"size without an instance", plugin->GetViewSize(nullptr, &size), kTavrelRTASErrorArgument},
        {"size into nothing", plugin->GetViewSize(instance, nullptr), kTavrelRTASErrorArgument},
        {"attach before a view", plugin->AttachView(instance, nullptr), kTavrelRTASErrorArgument},
        {"delete without a view", plugin->DeleteView(instance), kTavrelRTASNoError},
        {"delete without an instance", plugin->DeleteView(nullptr), kTavrelRTASErrorArgument},
        {"request into nothing", plugin->GetLastHostRequest(instance, nullptr, 4, nullptr), kTavrelRTASErrorArgument},
        {"request of negative room", plugin->GetLastHostRequest(instance, &byte, -1, nullptr),
         kTavrelRTASErrorArgument},
        {"request without an instance", plugin->GetLastHostRequest(nullptr, &byte, 1, nullptr),
         kTavrelRTASErrorArgument},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;

    // A port of no window leaves the editor closed, without an error.
    ASSERT_EQ(plugin->CreateView(instance), kTavrelRTASNoError);
    // Sixteen zero bytes that belong to no window: the attach call has to notice that the pointer
    // is not a window's port and still return success.
    uint8_t notAPort[16] = {};
    EXPECT_EQ(plugin->AttachView(instance, notAPort), kTavrelRTASNoError);
    EXPECT_TRUE(EditorWindows().empty());
    EXPECT_EQ(plugin->DeleteInstance(instance), kTavrelRTASNoError);
    EXPECT_EQ(plugin->DeleteGroup(group), kTavrelRTASNoError);
}

} // namespace
} // namespace RTASPlugin
} // namespace TavrelExt
