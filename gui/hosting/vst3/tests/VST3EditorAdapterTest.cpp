/*
 * Checks how a VST3 view, the adapter that hosts it and the editor window that shows it act on
 * each other. The fixture loads a test plug-in whose probe logs the calls its view receives, so a
 * test drives the adapter or the window and then compares the log, the sizes and the number of
 * size events. Requests in the other direction come from the probe, which asks for a resize as a
 * plug-in would. Timers run on virtual time moved by Advance, while data in pipes and from the X
 * server arrives in real time.
 */
#include <gtest/gtest.h>

#include "audio/host/vst3/VST3Module.h"
#include "audio/host/vst3/tests/support/VST3TestPlugins.h"
#include "gui/hosting/PluginEditorWindow.h"
#include "gui/hosting/vst3/VST3EditorAdapter.h"
#include "gui/macos/tests/support/VirtualScreen.h"
#include "platform/appkit/EmbeddedXWindows.h"
#include "platform/appkit/ScreenPresenter.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

#include <X11/Xlib.h>
#include <cairo.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio::VST3Host;
using namespace Tavrel::Testing;
using Tavrel::Audio::PluginHost::CPluginEditorWindow;

namespace {

// Loads one plug-in per test and leaves the window to Show, so a test can set up counters or the
// probe before anything opens. The editor pointer comes from the loaded plug-in, and a test that
// replaces the plug-in has to fetch it again.
class VST3EditorAdapterTest : public Platform::Testing::CPlatformTest
{
protected:
    void SetUp() override
    {
        CPlatformTest::SetUp();
        loaded.reset(new CLoadedVST3("VST3TestGain"));
        ASSERT_NE(loaded->plugin, nullptr);
        probe = loaded->probe;
        // The cast gives null for an editor of another class, and the assertion then ends the test
        // before a null editor is used.
        editor = dynamic_cast<CVST3EditorAdapter*>(loaded->plugin->GetVST3Editor());
        ASSERT_NE(editor, nullptr) << "the editor library made the editor";
        // Calls logged while loading are dropped, so a test can compare the whole list of view
        // calls from its own start.
        probe->ClearLog();
    }
    void TearDown() override
    {
        // The window goes first because it still shows the editor, which comes from the plug-in.
        // The probe is used after the plug-in went: its view size and keep flag outlast a load, so
        // they are put back to 400 x 300 and false for the next test.
        window.reset();
        loaded.reset();
        probe->SetViewSize(400, 300);
        probe->SetKeepView(false);
        CPlatformTest::TearDown();
    }

    // The result is that of SetEditor. A second call builds the new window before the old one is
    // destroyed.
    bool Show()
    {
        window.reset(new CPluginEditorWindow());
        return window->SetEditor(editor, &loaded->plugin->GetProductInfo(), nullptr);
    }
    Core::C2DSize ContentSize() const { return window->GetContent()->GetSize(); }
    // Log entries that do not start with "view" are left out, so other plug-in calls cannot
    // disturb an exact comparison.
    std::vector<std::string> ViewCalls() const { return LogStartingWith(*probe, {"view"}); }

    std::unique_ptr<CLoadedVST3> loaded;
    // Not owned here, and still used after loaded was reset.
    ITestVST3PluginProbe* probe = nullptr;
    CVST3EditorAdapter* editor = nullptr;
    std::unique_ptr<CPluginEditorWindow> window;
};

} // namespace

TEST_F(VST3EditorAdapterTest, TheViewIsAttachedToTheWindowsContentAtItsSize)
{
    // The counter exists before the window opens, so the step from no size to 400 x 300 is the one
    // change it counts.
    CEventCounter changes(editor->GetSizeChangedEventProvider());
    ASSERT_TRUE(Show());
    EXPECT_EQ(ViewCalls(), std::vector<std::string>{"view attached NSView"});
    EXPECT_EQ(probe->GetViewParent(), window->GetContent()->GetNativeHandle());
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(400, 300));
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(ContentSize(), Core::C2DSize(400, 300));
    EXPECT_STREQ(window->GetTitle(), "Test Gain");

    NSWindow* native = static_cast<NSWindow*>(window->GetNativeHandle());
    Platform::Testing::DisplayWindow(native);
    const unsigned colour = probe->GetViewColour();
    // The view's colour is 0xRRGGBB and the pixel lists 255 first, then red, green and blue:
    // 0x336699 becomes {255, 0x33, 0x66, 0x99}.
    const Platform::Testing::CPixel expected{255, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};
    // Points near two opposite corners show that the view fills the 400 x 300 content and not just
    // a part of it.
    EXPECT_EQ(Platform::Testing::GetBackingPixel(native, 10, 10), expected);
    EXPECT_EQ(Platform::Testing::GetBackingPixel(native, 390, 290), expected);
}

TEST_F(VST3EditorAdapterTest, OpenAfterCloseAnnouncesTheEmptySizeAndTheViewsSizeAgain)
{
    CEventCounter changes(editor->GetSizeChangedEventProvider());
    // Closing an editor that never opened calls nothing and announces nothing.
    editor->Close();
    EXPECT_TRUE(ViewCalls().empty());
    EXPECT_EQ(changes.count, 0);

    // The count rises by one at each real change: 0 after the early Close, 1 when the window opens
    // the editor, 2 when it closes and 3 when it opens again.
    void* parent = nullptr;
    ASSERT_TRUE(Show());
    // Closing the editor leaves the window and its content in place, so this handle can serve as
    // the parent a second time.
    parent = window->GetContent()->GetNativeHandle();
    editor->Close();
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(0, 0));
    EXPECT_FALSE(editor->IsOpen());
    EXPECT_EQ(changes.count, 2);
    // The size changes while the editor is closed, so Open passes only if it asks the view again
    // and does not reuse 400 x 300.
    probe->SetViewSize(320, 200);
    EXPECT_TRUE(editor->Open(parent));
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(320, 200));
    EXPECT_EQ(changes.count, 3);
    EXPECT_EQ(ViewCalls(), (std::vector<std::string>{"view attached NSView", "view removed", "view attached NSView"}));
    editor->RefreshSize();
    EXPECT_EQ(changes.count, 3) << "idle calls do nothing";
}

TEST_F(VST3EditorAdapterTest, AResizeRequestOfTheViewSetsTheSizeOnceAndOthersAreRefused)
{
    ASSERT_TRUE(Show());
    // Counting starts after Show, which keeps the change made by opening out of the totals below.
    CEventCounter changes(editor->GetSizeChangedEventProvider());
    probe->ClearLog();
    // The numbers are left, top, right and bottom, so the size is 510 - 10 = 500 by 320 - 20 =
    // 300. The offset of 10 and 20 does not reach the editor's size.
    EXPECT_EQ(probe->ResizeView(10, 20, 510, 320, false, false), Steinberg::kResultOk);
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(500, 300));
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(ContentSize(), Core::C2DSize(500, 300)) << "the window follows";
    // The view takes its new size within its request.
    EXPECT_EQ(ViewCalls(), std::vector<std::string>{"view onSize 500 300"});
    // The same rectangle gives 500 x 300 again. The request still succeeds, but neither the event
    // nor onSize is repeated.
    EXPECT_EQ(probe->ResizeView(10, 20, 510, 320, false, false), Steinberg::kResultOk);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(ViewCalls().size(), 1u) << "an unchanged size is not passed on";
    // Either flag alone makes the request invalid. Its 100 x 100 differs from the current size, so
    // a request wrongly accepted would show in both the size and the count.
    EXPECT_EQ(probe->ResizeView(0, 0, 100, 100, true, false), Steinberg::kInvalidArgument);
    EXPECT_EQ(probe->ResizeView(0, 0, 100, 100, false, true), Steinberg::kInvalidArgument);
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(500, 300));
    EXPECT_EQ(changes.count, 1);
}

TEST_F(VST3EditorAdapterTest, TheFrameIsTakenFromTheViewBeforeTheViewIsReleased)
{
    // Dropping the window first removes the view, and clearing the log after it leaves just the
    // calls made while the plug-in and its adapter go. The frame must be taken away before the
    // release, because a view that lives on would otherwise point to a frame that is gone.
    ASSERT_TRUE(Show());
    window.reset();
    probe->ClearLog();
    loaded.reset();
    EXPECT_EQ(ViewCalls(), (std::vector<std::string>{"view setFrame null", "view released"}));
}

TEST_F(VST3EditorAdapterTest, APluginThatKeepsItsViewReachesNoFrameOnceTheAdapterWent)
{
    // The flag is set before the second load, so the new plug-in has it from the start. The editor
    // is fetched again because the pointer from SetUp came from the plug-in that was just
    // replaced.
    probe->SetKeepView(true);
    loaded.reset(new CLoadedVST3("VST3TestGain"));
    ASSERT_NE(loaded->plugin, nullptr);
    editor = dynamic_cast<CVST3EditorAdapter*>(loaded->plugin->GetVST3Editor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(Show());
    EXPECT_TRUE(probe->HasViewFrame());
    window.reset();
    loaded.reset();
    EXPECT_FALSE(probe->HasViewFrame());
    // The kept view is still alive here and can be asked to resize, but it has no frame to pass
    // the request to.
    EXPECT_EQ(probe->ResizeView(0, 0, 10, 10, false, false), Steinberg::kNotInitialized);
    probe->ClearLog();
    probe->ReleaseKeptView();
    // Taking the frame away happened before the log was cleared, so the last release stands alone.
    EXPECT_EQ(ViewCalls(), std::vector<std::string>{"view released"});
}

namespace {

// Runs the main run loop until the condition holds, for up to 30 s of real
// time: a descriptor's data reaches the loop from the watching thread in
// real time, while the timers that are due let virtual time run ahead.
bool RunUntilDelivered(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition is tested before the clock, so one that already holds returns true without
    // running the loop, and one met in the last pass still counts as success.
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Platform::Testing::RunUntil(condition, 10);
    }
    return true;
}

// A plug-in's handler of a descriptor and a timer, counting its calls and
// the references the frame holds.
class CHandler : public Steinberg::Linux::IEventHandler, public Steinberg::Linux::ITimerHandler
{
public:
    Steinberg::tresult queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // The references are only counted and release deletes nothing, because handlers live on the
    // test's stack. The count starts at 1 for the test itself, so 2 means that the frame holds
    // one.
    Steinberg::uint32 addRef() override { return ++references; }
    Steinberg::uint32 release() override { return --references; }
    void onFDIsSet(Steinberg::Linux::FileDescriptor fd) override
    {
        ++events;
        // One byte is taken per call. The tests write a single byte at a time, so the pipe is
        // empty afterwards; left unread, it would stay readable and the handler would be called
        // again.
        char byte = 0;
        // Reads what came, as a handler of a connection does.
        if (read(fd, &byte, 1) != 1)
            ++failedReads;
    }
    void onTimer() override { ++ticks; }

    Steinberg::uint32 references = 1;
    int events = 0;
    int failedReads = 0;
    int ticks = 0;
};

} // namespace

TEST_F(VST3EditorAdapterTest, TheRunLoopCallsTimersAndDescriptorHandlersUntilTheyAreRemoved)
{
    // The query adds a reference to the frame, which the release near the end of the test gives
    // back.
    Steinberg::Linux::IRunLoop* loop = Steinberg::QueryInterface<Steinberg::Linux::IRunLoop>(static_cast<Steinberg::IPlugFrame*>(editor));
    ASSERT_NE(loop, nullptr);
    CHandler handler;
    // A zero interval, a null handler and a negative descriptor are refused. The count of 2 after
    // the first valid registration also shows that the refused calls took no reference.
    EXPECT_EQ(loop->registerTimer(&handler, 0), Steinberg::kInvalidArgument);
    EXPECT_EQ(loop->registerTimer(nullptr, 10), Steinberg::kInvalidArgument);
    EXPECT_EQ(loop->registerEventHandler(&handler, -1), Steinberg::kInvalidArgument);
    EXPECT_EQ(loop->unregisterTimer(&handler), Steinberg::kResultFalse) << "never registered";

    ASSERT_EQ(loop->registerTimer(&handler, 20), Steinberg::kResultOk);
    EXPECT_EQ(handler.references, 2u) << "the frame holds the handler";
    // 100 ms of virtual time at one tick per 20 ms makes exactly 5 ticks.
    Platform::Testing::Advance(100);
    EXPECT_EQ(handler.ticks, 5);

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(loop->registerEventHandler(&handler, ends[0]), Steinberg::kResultOk);
    // One entry is the timer and the other the descriptor.
    EXPECT_EQ(editor->GetRunLoopEntryCount(), 2);
    ASSERT_EQ(write(ends[1], "x", 1), 1);
    EXPECT_TRUE(RunUntilDelivered([&handler] { return handler.events == 1; }));
    EXPECT_EQ(handler.failedReads, 0);

    EXPECT_EQ(loop->unregisterTimer(&handler), Steinberg::kResultOk);
    EXPECT_EQ(loop->unregisterEventHandler(&handler), Steinberg::kResultOk);
    EXPECT_EQ(handler.references, 1u);
    // Kept for comparison: a timer still running would add 5 ticks in the next 100 ms.
    const int ticks = handler.ticks;
    Platform::Testing::Advance(100);
    EXPECT_EQ(handler.ticks, ticks);
    // Data for the removed handler and for another one: once the other was
    // called, the removed one would have been too.
    CHandler other;
    int otherEnds[2];
    ASSERT_EQ(pipe(otherEnds), 0);
    ASSERT_EQ(loop->registerEventHandler(&other, otherEnds[0]), Steinberg::kResultOk);
    // The removed handler's pipe is written first, so its data is already waiting when the other
    // handler is called. Nobody reads this byte, and it stays in the pipe.
    ASSERT_EQ(write(ends[1], "y", 1), 1);
    ASSERT_EQ(write(otherEnds[1], "z", 1), 1);
    EXPECT_TRUE(RunUntilDelivered([&other] { return other.events == 1; }));
    EXPECT_EQ(handler.events, 1);
    EXPECT_EQ(loop->unregisterEventHandler(&other), Steinberg::kResultOk);
    close(otherEnds[0]);
    close(otherEnds[1]);

    // What a view leaves registered goes when it is removed.
    ASSERT_TRUE(Show());
    // The test registers in place of the view while the editor is open. Close has to drop both
    // entries and the two references they hold, which brings the handler back to 1.
    ASSERT_EQ(loop->registerTimer(&handler, 20), Steinberg::kResultOk);
    ASSERT_EQ(loop->registerEventHandler(&handler, ends[0]), Steinberg::kResultOk);
    editor->Close();
    EXPECT_EQ(editor->GetRunLoopEntryCount(), 0);
    EXPECT_EQ(handler.references, 1u);
    Platform::Testing::Advance(100);
    EXPECT_EQ(handler.ticks, ticks);
    // The pipe is closed after the frame dropped its entries, so no descriptor is closed while it
    // is still watched.
    loop->release();
    close(ends[0]);
    close(ends[1]);
}

TEST_F(VST3EditorAdapterTest, TheFrameAnswersItsOwnInterfacesOnly)
{
    // Each successful query adds a reference that the test gives back at once, so the count of 1
    // at the end proves that queries and releases balance, and that the refused query added none.
    void* answer = nullptr;
    EXPECT_EQ(editor->queryInterface(Steinberg::IPlugFrame::iid, &answer), Steinberg::kResultOk);
    // The adapter has several interface bases at different addresses, so the answer must be the
    // pointer to the very base asked for.
    EXPECT_EQ(answer, static_cast<Steinberg::IPlugFrame*>(editor));
    editor->release();
    EXPECT_EQ(editor->queryInterface(Steinberg::FUnknown::iid, &answer), Steinberg::kResultOk);
    // Released through the answer itself, since the test leaves open which base stands for
    // FUnknown.
    static_cast<Steinberg::FUnknown*>(answer)->release();
    EXPECT_EQ(editor->queryInterface(Steinberg::Linux::IRunLoop::iid, &answer), Steinberg::kResultOk);
    EXPECT_EQ(answer, static_cast<Steinberg::Linux::IRunLoop*>(editor));
    editor->release();
    // The view's interface is not the frame's. A refusal also has to clear the answer, which still
    // holds the pointer of the query before.
    EXPECT_EQ(editor->queryInterface(Steinberg::IPlugView::iid, &answer), Steinberg::kNoInterface);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(editor->GetReferenceCount(), 1u);
}

TEST_F(VST3EditorAdapterTest, AViewForOtherParentsNeverOpensAndADetachedEditorShowsNothing)
{
    // The params plug-in's view takes no native parent.
    CLoadedVST3 params("VST3TestParams");
    ASSERT_NE(params.plugin, nullptr);
    EXPECT_EQ(params.plugin->GetEditor(), nullptr);
    Steinberg::IPlugView* view = params.plugin->GetController()->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(IsViewSupported(view));
    // The adapter needs a reference of its own, because the one from createView is given back
    // before the adapter is used.
    CVST3EditorAdapter* other = new CVST3EditorAdapter(view);
    view->release();
    // An address that is not null is enough as a parent, since both Open calls that get it are
    // expected to fail.
    int parent = 0;
    EXPECT_FALSE(other->Open(&parent));
    EXPECT_EQ(other->GetSize(), Core::C2DSize(0, 0));
    other->release();
    EXPECT_FALSE(IsViewSupported(nullptr));

    // After this the editor object still exists but has no view, so opening fails and the probe
    // finds no frame to ask.
    editor->Detach();
    EXPECT_EQ(editor->GetView(), nullptr);
    EXPECT_FALSE(editor->Open(&parent));
    EXPECT_EQ(probe->ResizeView(0, 0, 10, 10, false, false), Steinberg::kNotInitialized) << "the view went";
}

namespace {

// The colour of an image's pixel as 0xRRGGBB.
unsigned PixelOf(cairo_surface_t* image, int x, int y)
{
    // Cairo may hold back drawing, so the surface is flushed before its memory is read directly.
    cairo_surface_flush(image);
    // The stride is in bytes, so the row is found before the pointer is read as 32-bit pixels.
    // With a stride of 1600, pixel (390, 290) lies at 290 * 1600 + 390 * 4 = 465560.
    const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
}

} // namespace

TEST_F(VST3EditorAdapterTest, OnTheDisplayTheViewDrawsInItsXWindowFromTheRunLoopAndFollowsItsSize)
{
    // Declared before the restoring object and so destroyed after it: the presenter stops while
    // the server is still there.
    GUI::Testing::CVirtualScreen screen;
    if (!screen.IsRunning())
        GTEST_SKIP() << "Xvfb is not available";
    ASSERT_TRUE(Platform::StartScreenPresenter(screen.GetDisplayName()));
    // The plug-in opens its own connection to the same server.
    const char* display = getenv("DISPLAY");
    // Copied because setenv may invalidate the pointer from getenv. An empty value and a missing
    // one are both restored as unset.
    const std::string kept = display != nullptr ? display : "";
    setenv("DISPLAY", screen.GetDisplayName(), 1);
    struct CRestore
    {
        // A destructor does this because a failed assertion leaves the test early, and the changed
        // environment would otherwise reach the tests after it.
        ~CRestore()
        {
            Platform::StopScreenPresenter();
            if (kept.empty())
                unsetenv("DISPLAY");
            else
                setenv("DISPLAY", kept.c_str(), 1);
        }
        std::string kept;
    } restore{kept};

    // Show is not used here, because the window has to be visible before it gets its editor.
    window.reset(new CPluginEditorWindow());
    window->SetVisible(true);
    ASSERT_TRUE(window->SetEditor(editor, &loaded->plugin->GetProductInfo(), nullptr));
    // The X window comes once the editor window is on the display: at the
    // latest with the next idle call.
    Platform::Testing::Advance(CPluginEditorWindow::kIdlePeriod);
    ASSERT_TRUE(editor->IsViewAttached());
    EXPECT_EQ(editor->GetParentType(), CVST3EditorAdapter::EParentType::kX11Window);
    const unsigned long xWindow = editor->GetXWindow();
    ASSERT_NE(xWindow, 0u);
    // X11 parents are passed as a window number inside the pointer, so the two are compared as
    // integers.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(probe->GetViewParent()), xWindow);
    EXPECT_EQ(LogStartingWith(*probe, {"view attached"}), std::vector<std::string>{"view attached X11EmbedWindowID"});
    EXPECT_TRUE(probe->HasViewRunLoop()) << "the frame offers the run loop";
    // The view registered its timer and the descriptor of its connection.
    EXPECT_EQ(editor->GetRunLoopEntryCount(), 2);

    // The view's timer runs on the loop, and what the view draws is on the
    // screen.
    EXPECT_TRUE(RunUntilDelivered([this] { return probe->GetViewDrawCalls() > 0; }));
    // At least 5 and not exactly 5, because waiting for the first drawing already let virtual time
    // run.
    Platform::Testing::Advance(100);
    EXPECT_GE(probe->GetViewTimerCalls(), 5);

    cairo_surface_t* image = Platform::CopyEmbeddedXWindowImage(xWindow);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(image), 400);
    EXPECT_EQ(cairo_image_surface_get_height(image), 300);
    // The view paints two colours, and a point near each of two opposite corners shows that both
    // reached the screen.
    EXPECT_EQ(PixelOf(image, 10, 10), probe->GetViewColour());
    EXPECT_EQ(PixelOf(image, 390, 290), probe->GetViewSecondColour());
    cairo_surface_destroy(image);

    // Its handler of its connection runs on the loop too: an exposure the
    // server sends once the view handled what came first reaches the view
    // through the descriptor alone.
    ::Display* server = Platform::GetScreenPresenterDisplay();
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // The view creates its window inside the adapter's X window, so the server lists it as the
    // single child. Its number is copied before the list is freed.
    ASSERT_NE(XQueryTree(server, xWindow, &root, &parent, &children, &count), 0);
    ASSERT_EQ(count, 1u) << "the view's own window";
    const ::Window viewWindow = children[0];
    XFree(children);
    // Read before the exposure is caused, so only a later call can end the wait.
    const int events = probe->GetViewEventCalls();
    // Zero width and height clear the whole window, and True asks for an exposure event. The flush
    // sends the request, which Xlib would otherwise keep in its buffer.
    XClearArea(server, viewWindow, 0, 0, 0, 0, True);
    XFlush(server);
    EXPECT_TRUE(RunUntilDelivered([this, events] { return probe->GetViewEventCalls() > events; }));

    // A size the view asks for sizes the window and the X window, and the
    // view is told its size.
    EXPECT_EQ(probe->ResizeView(0, 0, 520, 330, false, false), Steinberg::kResultOk);
    EXPECT_EQ(ContentSize(), Core::C2DSize(520, 330));
    int width = 0, height = 0;
    probe->GetViewOnSize(width, height);
    EXPECT_EQ(width, 520);
    EXPECT_EQ(height, 330);
    int x = -1, y = -1;
    unsigned xWidth = 0, xHeight = 0, border = 0, depth = 0;
    // The server is asked for the real geometry, so the check does not rest on what the adapter
    // believes.
    ASSERT_NE(XGetGeometry(Platform::GetScreenPresenterDisplay(), xWindow, &root, &x, &y, &xWidth, &xHeight, &border,
                           &depth),
              0);
    EXPECT_EQ(xWidth, 520u);
    EXPECT_EQ(xHeight, 330u);

    probe->ClearLog();
    // The editor is taken out while the window stays. The number read earlier is needed below,
    // since the adapter reports 0 from here on.
    window->SetEditor(nullptr, nullptr, nullptr);
    EXPECT_EQ(LogStartingWith(*probe, {"view"}), std::vector<std::string>{"view removed"})
        << "the view gave back its handlers itself";
    EXPECT_EQ(editor->GetXWindow(), 0u);
    EXPECT_FALSE(Platform::IsEmbeddedXWindowAlive(xWindow));
    EXPECT_EQ(editor->GetRunLoopEntryCount(), 0);
}
