/*
 * Drives the VST editor adapter through a real editor window and a test plug-in that logs the
 * opcodes it receives, and checks the order of calls, the sizes and what is drawn. The fixture
 * loads the plug-in and borrows its editor; a test shows that editor in a window, lets idle
 * periods pass with Advance, and compares the log, which it clears before the step of interest.
 * The plug-in's answer to the view question picks the path: 0xbeef0000 makes it draw in the native
 * view, 0 makes it need an X window. Tests that need a display start a virtual screen and the
 * presenter, and are skipped where there is none. The window has to go before the plug-in, because
 * it points at an editor that belongs to the plug-in.
 */
#include <gtest/gtest.h>

#include "gui/hosting/PluginEditorWindow.h"
#include "audio/host/vst/VSTModule.h"
#include "gui/hosting/vst/VSTEditorAdapter.h"
#include "audio/host/vst/tests/support/TestPlugins.h"
#include "gui/macos/tests/support/VirtualScreen.h"
#include "platform/appkit/EmbeddedXWindows.h"
#include "platform/appkit/ScreenPresenter.h"

#include <X11/Xlib.h>
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

#include <cairo.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <memory>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio::VSTHost;
using Tavrel::Audio::PluginHost::CPluginEditorWindow;
using Tavrel::Testing::LogOf;
using Tavrel::Testing::LogStartingWith;
using Tavrel::Testing::ProbeOf;
using Tavrel::Testing::TestPluginPath;

namespace {

// Each test starts with a freshly loaded plug-in, an editor that is not open and an empty log. No
// window exists until a test makes one.
class VSTEditorAdapterTest : public Platform::Testing::CPlatformTest
{
protected:
    void SetUp() override
    {
        CPlatformTest::SetUp();
        probe = ProbeOf("VSTTestParams");
        ASSERT_NE(probe, nullptr);
        // Set before the plug-in is loaded, so that view drawing is the starting point; tests of
        // the X window path change it to 0 before they show the editor.
        probe->SetViewAnswer(static_cast<VstIntPtr>(0xbeef0000u));
        plugin.reset(CreateVSTPlugin(TestPluginPath("VSTTestParams").c_str(), 0));
        ASSERT_NE(plugin, nullptr);
        editor = dynamic_cast<CVSTEditorAdapter*>(plugin->GetVSTEditor());
        ASSERT_NE(editor, nullptr) << "the editor library made the editor";
        // Loading the plug-in logs calls too; dropping them lets tests compare the whole list of
        // calls that follow.
        probe->ClearLog();
    }
    void TearDown() override
    {
        // The window first: it still refers to the editor, which goes away with the plug-in.
        window.reset();
        plugin.reset();
        // The probe outlives the plug-in object, so an answer of 0 from one test would otherwise
        // stay set on it.
        probe->SetViewAnswer(static_cast<VstIntPtr>(0xbeef0000u));
        CPlatformTest::TearDown();
    }

    // Puts the editor into a new window and returns what SetEditor says. The window is not made
    // visible here, so a test that needs it on the display calls SetVisible itself.
    bool Show()
    {
        window.reset(new CPluginEditorWindow());
        return window->SetEditor(editor, &plugin->GetProductInfo(), nullptr);
    }
    Core::C2DSize ContentSize() const { return window->GetContent()->GetSize(); }
    std::vector<std::string> EditorCalls() const
    {
        // Keeps only the entries that begin with one of these prefixes: "effEdit" covers open,
        // close, idle and rectangle calls alike, while unrelated opcodes cannot disturb the
        // comparison.
        return LogStartingWith(*probe, {"effEdit", "effIdle", "effCanDo hasCockos"});
    }

    Testing::ITestPluginProbe* probe = nullptr;
    std::unique_ptr<CVSTPluginAdapter> plugin;
    // Borrowed from the plug-in: it is never deleted here, and it dangles once the plug-in is
    // reset.
    CVSTEditorAdapter* editor = nullptr;
    std::unique_ptr<CPluginEditorWindow> window;
};

typedef Tavrel::Testing::CEventCounter CCounter;

// DISPLAY names the given display while it lives.
class CDisplayVariable
{
public:
    // Needs to live as long as plug-in code may connect to the display, since a plug-in reads the
    // variable when it opens its connection.
    explicit CDisplayVariable(const char* name)
    {
        const char* old = std::getenv("DISPLAY");
        // Remembered apart from the text, so that a variable that was not set is removed again at
        // the end and not left behind as an empty one.
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        // The old value was copied above because setenv may invalidate the pointer that getenv
        // returned.
        setenv("DISPLAY", name, 1);
    }
    ~CDisplayVariable()
    {
        if (m_had)
            setenv("DISPLAY", m_old.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

private:
    std::string m_old;
    bool m_had = false;
};

} // namespace

TEST_F(VSTEditorAdapterTest, AnEditorThatTakesTheViewPaintsInItAtItsSize)
{
    ASSERT_TRUE(Show());
    // The first rectangle sizes the window before the plug-in draws; the second, after opening,
    // catches a plug-in that settles its size only while it opens.
    EXPECT_EQ(EditorCalls(), (std::vector<std::string>{"effEditGetRect", "effCanDo hasCockosViewAsConfig",
                                                       "effEditOpen view", "effEditGetRect"}));
    EXPECT_TRUE(probe->IsEditorParentView());
    EXPECT_EQ(probe->GetEditorParent(), window->GetContent()->GetNativeHandle());
    EXPECT_EQ(editor->GetEmbeddedWindow(), 0u);
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(400, 300));
    EXPECT_EQ(ContentSize(), Core::C2DSize(400, 300));
    EXPECT_STREQ(window->GetTitle(), "Test Params");

    NSWindow* native = static_cast<NSWindow*>(window->GetNativeHandle());
    Platform::Testing::DisplayWindow(native);
    const unsigned colour = probe->GetEditorColour();
    // The colour is packed as 0xRRGGBB and the expected pixel starts with full alpha: 0x336699
    // would give {255, 0x33, 0x66, 0x99}.
    const Platform::Testing::CPixel expected{255, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};
    // The two points lie 10 pixels inside opposite corners of the 400 x 300 area, so a drawing
    // that is too small or misplaced misses at least one of them.
    EXPECT_EQ(Platform::Testing::GetBackingPixel(native, 10, 10), expected);
    EXPECT_EQ(Platform::Testing::GetBackingPixel(native, 390, 290), expected);
}

TEST_F(VSTEditorAdapterTest, AGrowingEditorIsFollowedWithinOneIdlePeriodWhileItIsPolled)
{
    ASSERT_TRUE(Show());
    probe->ClearLog();
    // With false the plug-in changes its rectangle without telling the host, so only polling can
    // find the new size.
    probe->ResizeEditor(plugin->GetEffect(), 600, 300, false);
    Platform::Testing::Advance(CPluginEditorWindow::kIdlePeriod);
    EXPECT_EQ(ContentSize(), Core::C2DSize(600, 300));
    EXPECT_EQ(EditorCalls(), (std::vector<std::string>{"effIdle", "effEditIdle", "effEditGetRect"}));
}

// Both ways of telling the size end the polling for good, so each case loads a plug-in of its own,
// whose new adapter polls again.
TEST_F(VSTEditorAdapterTest, APluginThatTellsItsSizeIsNoLongerPolled)
{
    const struct
    {
        const char* name;
        bool askCanDo; // else the plug-in's first request stops the polling
    } cases[] = {{"canDo sizeWindow", true}, {"audioMasterSizeWindow", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The window of the previous round was already reset at the end of the loop, so no window
        // refers to the editor that is destroyed here.
        plugin.reset(CreateVSTPlugin(TestPluginPath("VSTTestParams").c_str(), 0));
        editor = dynamic_cast<CVSTEditorAdapter*>(plugin->GetVSTEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(Show());
        EXPECT_TRUE(editor->IsPolling());
        if (c.askCanDo)
            EXPECT_EQ(probe->CallHost(plugin->GetEffect(), audioMasterCanDo, 0, 0, const_cast<char*>("sizeWindow"), 0.0f),
                      1);
        else
            probe->ResizeEditor(plugin->GetEffect(), 500, 320, true);
        EXPECT_FALSE(editor->IsPolling());
        probe->ClearLog();
        probe->ResizeEditor(plugin->GetEffect(), 640, 480, false);
        // One period would be enough for a polled editor to pick up 640 x 480; three show that the
        // change stays unseen.
        Platform::Testing::Advance(3 * CPluginEditorWindow::kIdlePeriod);
        EXPECT_TRUE(LogStartingWith(*probe, {"effEditGetRect"}).empty());
        EXPECT_NE(ContentSize(), Core::C2DSize(640, 480));

        // Its own requests still size the window at once.
        EXPECT_EQ(probe->CallHost(plugin->GetEffect(), audioMasterSizeWindow, 700, 350, nullptr, 0.0f), 1);
        EXPECT_EQ(editor->GetSize(), Core::C2DSize(700, 350));
        EXPECT_EQ(ContentSize(), Core::C2DSize(700, 350));
        window.reset();
    }
}

TEST_F(VSTEditorAdapterTest, AnyOtherAnswerWaitsForTheXDisplayWhileThereIsNone)
{
    // Whatever differs from 0xbeef0000 means that the plug-in wants an X window; 0 stands for all
    // such answers.
    probe->SetViewAnswer(0);
    ASSERT_TRUE(Show());
    EXPECT_EQ(EditorCalls(), (std::vector<std::string>{"effEditGetRect", "effCanDo hasCockosViewAsConfig"}))
        << "no X window to give, so no effEditOpen";
    // Open but without a plug-in editor is the waiting state: the adapter has its parent view, yet
    // effEditOpen was not sent.
    EXPECT_TRUE(editor->IsOpen());
    EXPECT_FALSE(editor->IsEditorOpen());
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(400, 300)) << "the window takes the size it asked";
    probe->ClearLog();
    Platform::Testing::Advance(CPluginEditorWindow::kIdlePeriod);
    // While waiting, effIdle still runs and the rectangle is still polled, but effEditIdle would
    // address an editor that the plug-in has not opened.
    EXPECT_EQ(EditorCalls(), (std::vector<std::string>{"effIdle", "effEditGetRect"})) << "no effEditIdle";
    probe->ClearLog();
    window->SetEditor(nullptr, nullptr, nullptr);
    EXPECT_TRUE(EditorCalls().empty()) << "an editor never opened is not closed";
    EXPECT_FALSE(editor->IsOpen());
}

TEST_F(VSTEditorAdapterTest, AnyOtherAnswerGetsAnXWindowAtTheViewsPlaceOnTheDisplay)
{
    GUI::Testing::CVirtualScreen screen;
    if (!screen.IsRunning())
        GTEST_SKIP() << "Xvfb is not available";
    // Plug-ins open their own connection to the display $DISPLAY names.
    CDisplayVariable variable(screen.GetDisplayName());
    ASSERT_TRUE(Platform::StartScreenPresenter(screen.GetDisplayName()));
    struct CStop
    {
        // Declared after the screen and the variable, so it runs first: the presenter stops while
        // its display still exists, and also when an assertion leaves the test early.
        ~CStop() { Platform::StopScreenPresenter(); }
    } stop;
    probe->SetViewAnswer(0);
    window.reset(new CPluginEditorWindow());
    window->SetVisible(true);
    ASSERT_TRUE(window->SetEditor(editor, &plugin->GetProductInfo(), nullptr));
    // Shown once the window is on the display: at the latest with the next
    // idle call.
    Platform::Testing::Advance(CPluginEditorWindow::kIdlePeriod);
    ASSERT_TRUE(editor->IsEditorOpen());
    EXPECT_FALSE(probe->IsEditorParentView());
    // The parent argument of effEditOpen is a pointer, but on this path it carries the number of
    // the X window, so it is turned back into an integer.
    const unsigned long xWindow = reinterpret_cast<std::uintptr_t>(probe->GetEditorParent());
    EXPECT_EQ(xWindow, editor->GetEmbeddedWindow());
    EXPECT_EQ(LogStartingWith(*probe, {"effEditOpen"}), std::vector<std::string>{"effEditOpen window"});

    ::Display* display = Platform::GetScreenPresenterDisplay();
    NSWindow* native = static_cast<NSWindow*>(window->GetNativeHandle());
    // XGetGeometry gives a position relative to the parent window, so 0, 0 below means the top
    // left corner of the presented window.
    const auto geometry = [&](int& x, int& y, unsigned& width, unsigned& height) {
        ::Window root = 0;
        unsigned border = 0, depth = 0;
        return XGetGeometry(display, xWindow, &root, &x, &y, &width, &height, &border, &depth) != 0;
    };
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    ASSERT_NE(XQueryTree(display, xWindow, &root, &parent, &children, &count), 0);
    // Only the parent matters here, but Xlib allocates the list of children and leaves it to the
    // caller to free.
    if (children != nullptr)
        XFree(children);
    EXPECT_EQ(parent, Platform::GetPresentedWindow(native)) << "inside the window the presenter shows";
    int x = -1, y = -1;
    unsigned width = 0, height = 0;
    ASSERT_TRUE(geometry(x, y, width, height));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, 400u);
    EXPECT_EQ(height, 300u);

    // A size the plug-in asks for sizes the window and the X window.
    EXPECT_EQ(probe->CallHost(plugin->GetEffect(), audioMasterSizeWindow, 520, 330, nullptr, 0.0f), 1);
    // Both sizes are checked without an idle period between, so the request has to resize the
    // window and the X window before it returns.
    EXPECT_EQ(ContentSize(), Core::C2DSize(520, 330));
    ASSERT_TRUE(geometry(x, y, width, height));
    EXPECT_EQ(width, 520u);
    EXPECT_EQ(height, 330u);

    probe->ClearLog();
    window->SetEditor(nullptr, nullptr, nullptr);
    EXPECT_EQ(EditorCalls(), std::vector<std::string>{"effEditClose"});
    EXPECT_EQ(editor->GetEmbeddedWindow(), 0u);
    // The number was kept in a local because the adapter already reports 0 after closing.
    EXPECT_FALSE(Platform::IsEmbeddedXWindowAlive(xWindow));
}

TEST_F(VSTEditorAdapterTest, ClosingClosesOnceAndTheCloseBoxStopsTheIdleCalls)
{
    // Held by pointer so that it can be dropped before the plug-in, whose editor owns the event it
    // listens to.
    std::unique_ptr<CCounter> sizes(new CCounter(editor->GetSizeChangedEventProvider()));
    editor->Close();
    EXPECT_TRUE(EditorCalls().empty()) << "a closed editor sends no effEditClose";
    EXPECT_EQ(sizes->count, 0) << "it had no size already";

    ASSERT_TRUE(Show());
    // The rectangle is read twice during opening, but the second reading brings the same size and
    // so announces nothing.
    EXPECT_EQ(sizes->count, 1);
    probe->ClearLog();
    // Does what a click on the close box does, so the window's own closing path is tested and not
    // a direct call of Close.
    Platform::Send<void>(static_cast<id>(window->GetNativeHandle()), "performClose:", static_cast<id>(nullptr));
    EXPECT_EQ(EditorCalls(), std::vector<std::string>{"effEditClose"});
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(0, 0));
    // One announcement for 400 x 300 when it opened and one for 0 x 0 when it closed.
    EXPECT_EQ(sizes->count, 2);
    probe->ClearLog();
    Platform::Testing::Advance(4 * CPluginEditorWindow::kIdlePeriod);
    EXPECT_TRUE(EditorCalls().empty());
    sizes.reset();

    // Unloading the plug-in with its editor open closes the editor first.
    window.reset();
    GUI::CFrameWindow host;
    host.SetSize(Core::C2DSize(400, 300));
    ASSERT_TRUE(host.CreateNative(nullptr));
    // Opened directly in a plain frame window, so no plug-in editor window is there to close the
    // editor and the unloading has to do it.
    EXPECT_TRUE(editor->Open(host.GetContent()->GetNativeHandle()));
    probe->ClearLog();
    plugin.reset();
    // The unfiltered log is compared here: effEditClose has to come before effClose, with nothing
    // else between or after.
    EXPECT_EQ(LogOf(*probe), (std::vector<std::string>{"effEditClose", "effClose"}));
}

TEST_F(VSTEditorAdapterTest, ARealPluginsEditorOpensOnTheDisplayAndDrawsMoreThanOneColour)
{
    const char* path = "/usr/lib/vst/ZamEQ2-vst.so";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not installed";
    GUI::Testing::CVirtualScreen screen;
    if (!screen.IsRunning())
        GTEST_SKIP() << "Xvfb is not available";
    // Plug-ins open their own connection to the display $DISPLAY names.
    CDisplayVariable variable(screen.GetDisplayName());
    ASSERT_TRUE(Platform::StartScreenPresenter(screen.GetDisplayName()));
    struct CStop
    {
        ~CStop() { Platform::StopScreenPresenter(); }
    } stop;
    window.reset();
#if defined(__SANITIZE_ADDRESS__)
    // What the plug-in's own code (and the libraries it draws with) keeps
    // is not this system's to report.
    __lsan::ScopedDisabler othersMemory;
#endif
    // Declared after the presenter's guard, so the plug-in is unloaded while the display
    // connection still runs.
    std::unique_ptr<CVSTPluginAdapter> real(CreateVSTPlugin(path, 0));
    ASSERT_NE(real, nullptr);
    CVSTEditorAdapter* realEditor = dynamic_cast<CVSTEditorAdapter*>(real->GetVSTEditor());
    ASSERT_NE(realEditor, nullptr);
    {
        // In a scope of its own, so the window is gone before the plug-in that owns the editor.
        CPluginEditorWindow shown;
        shown.SetVisible(true);
        ASSERT_TRUE(shown.SetEditor(realEditor, &real->GetProductInfo(), nullptr));
        // The plug-in draws from its idle calls; wait for it generously.
        std::set<std::uint32_t> colours;
        // Measured on the steady clock as an upper limit; the loop ends as soon as two colours
        // were seen.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (colours.size() < 2 && std::chrono::steady_clock::now() < end)
        {
            Platform::Testing::Advance(CPluginEditorWindow::kIdlePeriod);
            Platform::PumpScreenPresenterEvents();
            cairo_surface_t* image = Platform::CopyEmbeddedXWindowImage(realEditor->GetEmbeddedWindow());
            if (image == nullptr)
                continue;
            const unsigned char* data = cairo_image_surface_get_data(image);
            const int stride = cairo_image_surface_get_stride(image);
            // Samples every seventh pixel of every seventh row, which is enough to find a second
            // colour: a 700 x 350 image takes 100 x 50 = 5000 readings. Rows are reached through
            // the stride, since cairo may pad them.
            for (int y = 0; y < cairo_image_surface_get_height(image); y += 7)
                for (int x = 0; x < cairo_image_surface_get_width(image); x += 7)
                    colours.insert(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x]);
            cairo_surface_destroy(image);
        }
        EXPECT_TRUE(realEditor->IsEditorOpen());
        EXPECT_GT(realEditor->GetSize().width, 100);
        EXPECT_GE(colours.size(), 2u) << "what the plug-in drew reached the screen";
        shown.SetEditor(nullptr, nullptr, nullptr);
    }
    EXPECT_FALSE(realEditor->IsEditorOpen());
}
