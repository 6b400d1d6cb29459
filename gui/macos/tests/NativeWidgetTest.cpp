/*
 * Checks widgets against the native views behind them: a test makes widgets in a test window, acts
 * on them through the widget interface, injected input or messages sent to the view, and compares
 * both sides. CLoggingWidget writes the calls it hears into a log, `only` narrows that log, and
 * CCounted counts notifications. Widget coordinates start at the top left, while view frames start
 * at the bottom left of a content view 100 high, so frame checks convert between them. Pixels are
 * read after a display pass, and focus entries are cleared or filtered out before key logs are
 * compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "gui/macos/RuntimeClasses.h"
#include "gui/macos/ViewHelpers.h"
#include "gui/macos/tests/support/TestWidget.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::GUI::Testing;
using namespace Tavrel::Platform;
using Tavrel::Platform::Testing::CEventInjector;
using Tavrel::Platform::Testing::CPixel;

namespace {

class NativeWidgetTest : public CWidgetTest
{
protected:
    // The pointer is borrowed from the widget. A test that looks at the view after the widget has
    // destroyed it must retain it first.
    static NSView* ViewOf(IWidget* widget) { return OSX::AsView(widget->GetNativeHandle()); }
};

// The command in CCounted points at this object and calls Count through a member pointer, so the
// counter has to stay at its address while the command is connected.
struct CCounter
{
    int count = 0;
    void Count() { ++count; }
};

// Counts the notifications of a provider while it lives.
class CCounted
{
public:
    // Connecting in the body means that both the counter and the command are complete before the
    // first notification can arrive. Earlier notifications are not counted, so where a counter is
    // created decides what a test measures.
    explicit CCounted(Core::IEventProvider& provider) : m_provider(provider), m_command(&m_counter, &CCounter::Count)
    {
        m_provider.Connect(m_command);
    }
    // The provider finds the command by its address. The destructor body runs before the members
    // go, so no connection is left to a dead command.
    ~CCounted() { m_provider.DisconnectAll(&m_command); }
    int Count() const { return m_counter.count; }

private:
    // Not owned. The widget behind the provider must outlive the counter, because the destructor
    // still calls it; tests declare the counter after the widget for this reason.
    Core::IEventProvider& m_provider;
    CCounter m_counter;
    Core::TCommand<CCounter> m_command;
};

// Compares origin and size exactly, without a tolerance. That works here because the expected
// frames are whole numbers.
bool SameRect(NSRect a, NSRect b) { return NSEqualRects(a, b); }

} // namespace

// --- Creation -----------------------------------------------------------------------

TEST_F(NativeWidgetTest, PropertiesSetBeforeCreationAreTheNewViews)
{
    CLoggingWidget widget;
    widget.SetPosition(Core::C2DPoint(10, 20));
    widget.SetSize(Core::C2DSize(30, 40));
    widget.SetVisible(false);
    widget.SetEnabled(false);
    widget.SetOpacity(0.5f);
    // Without a view the move is added to the stored position: (10, 20) plus (1, 2) gives the (11,
    // 22) that is expected before and after creation.
    widget.Move(Core::C2DVector(1, 2));
    EXPECT_EQ(widget.GetPosition(), Core::C2DPoint(11, 22));
    EXPECT_EQ(widget.GetSize(), Core::C2DSize(30, 40));
    // None of the setters above may create a view as a side effect.
    EXPECT_FALSE(widget.HasSystemObject());

    ASSERT_TRUE(widget.CreateInWidget(Content()));
    NSView* view = ViewOf(&widget);
    ASSERT_NE(view, nullptr);
    // The content is 100 high: the top row 22 of a 40-high frame puts its
    // bottom at 100 - 22 - 40.
    EXPECT_TRUE(SameRect(view->GetFrame(), NSMakeRect(11, 38, 30, 40)));
    EXPECT_TRUE(Send<bool>(view, "isHidden"));
    EXPECT_FLOAT_EQ(Send<CGFloat>(view, "alphaValue"), 0.5f);
    EXPECT_EQ(widget.GetPosition(), Core::C2DPoint(11, 22));
    EXPECT_EQ(widget.GetSize(), Core::C2DSize(30, 40));
    EXPECT_FALSE(widget.IsEnabled());
    EXPECT_FALSE(widget.IsVisible());
    // An assertion and not an expectation, because front() on an empty vector is undefined.
    ASSERT_FALSE(widget.Entries("create").empty());
    EXPECT_EQ(widget.Entries("create").front(), "create 11 22 30 40");
    // Exactly one entry: setting the size before creation and creating the view must not each
    // report it.
    EXPECT_EQ(widget.Entries("size"), std::vector<std::string>{"size 30 x 40"});
    EXPECT_EQ(OSX::GetBoundWidget(view), static_cast<IWidget*>(&widget));
    // The view's class is made at run time, so only a part of its name is checked; find gives npos
    // when that part is missing.
    EXPECT_NE(std::string(object_getClassName(view)).find("CWidget_"), std::string::npos);
}

TEST_F(NativeWidgetTest, OpacityIsClampedAndNotifiedOnChangeOnly)
{
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(0, 0, 20, 20));
    // The rows build on each other, starting from full opacity. 1.5 is clamped to the 1.0 already
    // stored, so nothing is notified; -3 becomes 0 and is a change; 0.25 is a change once and
    // silent the second time. NaN is ignored and leaves 0.25, although it compares unequal to
    // every stored value and would pass a plain test for change.
    struct
    {
        float set;
        float stored;
        int notifications;
    } cases[] = {
        {1.5f, 1.0f, 0},  {-3.0f, 0.0f, 1}, {0.25f, 0.25f, 1},
        {0.25f, 0.25f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0.25f, 0},
    };
    for (const auto& c : cases)
    {
        // A new counter for each row starts at zero and disconnects at the end of the pass, so
        // `notifications` is the count for that row alone, while the opacity itself carries over.
        CCounted opacity(widget->GetOpacityEventProvider());
        widget->SetOpacity(c.set);
        // An exact float comparison is fine because 0, 0.25 and 1 have exact binary forms.
        EXPECT_EQ(widget->GetOpacity(), c.stored) << c.set;
        EXPECT_FLOAT_EQ(Send<CGFloat>(ViewOf(widget), "alphaValue"), c.stored) << c.set;
        EXPECT_EQ(opacity.Count(), c.notifications) << c.set;
    }
}

TEST_F(NativeWidgetTest, AViewlessWidgetAnswersItsStoredState)
{
    // This widget is never created in a parent, so what follows is answered without a native view.
    CLoggingWidget widget(Graphics::CColor(), false);
    EXPECT_TRUE(widget.IsShown());
    EXPECT_TRUE(widget.IsTransparent());
    EXPECT_FALSE(widget.HasFocus());
    EXPECT_FALSE(widget.HitTest(Core::C2DPoint(0, 0)));
    EXPECT_EQ(widget.GetNativeWindow(), nullptr);
    EXPECT_EQ(widget.GetParent(), nullptr);
    widget.Invalidate(); // nothing to redraw, nothing breaks
    // The caller owns the iterator, hence the unique_ptr.
    std::unique_ptr<Containers::IIterator<IWidget>> children(widget.GetChildren());
    // The iterator is positioned before it is asked for its end. With no children, going to the
    // first and going to the last both have to land on the end.
    children->GoFirst();
    EXPECT_TRUE(children->IsEnd());
    children->GoLast();
    EXPECT_TRUE(children->IsEnd());
}

TEST_F(NativeWidgetTest, AVetoedOrParentlessCreationLeavesNoView)
{
    CLoggingWidget vetoed;
    // Makes the widget refuse its own creation, which CreateInWidget then reports as false.
    vetoed.acceptCreation = false;
    EXPECT_FALSE(vetoed.CreateInWidget(Content()));
    EXPECT_FALSE(vetoed.HasSystemObject());
    // A refusal must also take back whatever was already put into the parent: no subview may
    // remain there.
    EXPECT_TRUE(Window()->GetContentView()->GetSubviews().empty());

    CLoggingWidget orphan;
    CLoggingWidget noParent; // a widget without a view is no parent
    EXPECT_FALSE(orphan.CreateInWidget(noParent));
    EXPECT_FALSE(orphan.HasSystemObject());
    // The missing parent is noticed before the widget is asked, so not even a create entry is
    // logged.
    EXPECT_TRUE(orphan.Entries("create").empty());
    EXPECT_TRUE(orphan.Entries("close").empty()) << "a view it never had does not close";
}

TEST_F(NativeWidgetTest, CreatingAgainReplacesTheView)
{
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(0, 0, 20, 20));
    // Attached after the first creation, so the single notification counted below belongs to the
    // old view going away when the second one is made.
    CCounted gone(widget->GetSystemObjectEventProvider());
    ASSERT_TRUE(widget->CreateInWidget(Content()));
    EXPECT_EQ(gone.Count(), 1);
    EXPECT_EQ(OSX::GetBoundWidget(ViewOf(widget)), static_cast<IWidget*>(widget));
    // One subview and not two: the replaced view has left the content view.
    EXPECT_EQ(Window()->GetContentView()->GetSubviews().size(), 1u);
}

TEST_F(NativeWidgetTest, DestroyingTheViewStopsTheInvokerAndTheTimers)
{
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(0, 0, 20, 20));
    EXPECT_TRUE(widget->IsOnWidgetThread());
    CCounted gone(widget->GetSystemObjectEventProvider());
    widget->DestroySystemObject();
    EXPECT_FALSE(widget->HasSystemObject());
    EXPECT_EQ(gone.Count(), 1);
    // One destruction gives one close call, just as it gives one notification.
    EXPECT_EQ(widget->Entries("close").size(), 1u);
    // The test still runs on the same thread as before. The answer changes because it depends on
    // the view, which is gone.
    EXPECT_FALSE(widget->IsOnWidgetThread());
    // The invoker can still be fetched after the view is gone, and answers the request with false.
    EXPECT_FALSE(widget->GetThreadInvoker()->InvokeAsync(nullptr, false));
    EXPECT_TRUE(Window()->GetContentView()->GetSubviews().empty());
    // What the root cached is answered again.
    EXPECT_EQ(widget->GetSize(), Core::C2DSize(20, 20));
}

TEST_F(NativeWidgetTest, AViewKeptElsewhereIsUnboundWhenItsWidgetDestroysIt)
{
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(0, 0, 20, 20));
    NSView* view = ViewOf(widget);
    // This extra reference keeps the view alive past DestroySystemObject, so the checks below look
    // at a valid object.
    view->Retain();
    widget->DestroySystemObject();
    // A surviving view may still get messages from the platform. The back pointer, the
    // observations and the tracking areas must all be gone, or such a message could lead to a
    // widget that no longer has this view.
    EXPECT_EQ(OSX::GetBoundWidget(view), nullptr);
    EXPECT_EQ(NSNotificationCenter::GetDefault()->CountObservations(view), 0);
    EXPECT_TRUE(view->GetTrackingAreas().empty());
    view->Release(); // deallocated without its widget
}

// --- Painting -----------------------------------------------------------------------

TEST_F(NativeWidgetTest, AShownWidgetInvalidatesItsWholeRectangle)
{
    CLoggingWidget* parent = AddWidget(Core::C2DRectangle(0, 0, 150, 60));
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(5, 5, 120, 30), parent);
    struct
    {
        const char* name;
        bool hideWidget;
        bool hideParent;
        bool dirty;
    } cases[] = {{"shown", false, false, true}, {"hidden", true, false, false}, {"hidden parent", false, true, false}};
    for (const auto& c : cases)
    {
        // Both visibilities are set in each row, in either direction, so a row does not inherit
        // what the one before it hid.
        widget->SetVisible(!c.hideWidget);
        parent->SetVisible(!c.hideParent);
        // Cleared after the visibility calls, since showing a view can mark it dirty too; what
        // remains is the effect of Invalidate alone.
        ViewOf(widget)->ClearDirtyRects();
        widget->Invalidate();
        const std::vector<NSRect>& dirty = ViewOf(widget)->GetDirtyRects();
        if (c.dirty)
        {
            // Must stop the test on failure, because the next line reads the first element.
            ASSERT_EQ(dirty.size(), 1u) << c.name;
            // The rectangle is in the view's own coordinates: it starts at (0, 0), not at the
            // widget's place (5, 5) in its parent.
            EXPECT_TRUE(SameRect(dirty[0], NSMakeRect(0, 0, 120, 30))) << c.name;
        }
        else
            EXPECT_TRUE(dirty.empty()) << c.name;
    }
}

TEST_F(NativeWidgetTest, ANonFlippedViewPaintsWithATopLeftOrigin)
{
    // A red strip one pixel high, at the very top. If the y axis were upside down, it would show
    // up in row 99 instead of row 0.
    AddWidget(Core::C2DRectangle(0, 0, 200, 1), nullptr, Graphics::CColor(255, 0, 0));
    AddWidget(Core::C2DRectangle(10, 5, 20, 10), nullptr, Graphics::CColor(0, 0, 255));
    Display();
    // Taken from a spot outside both widgets, so the test does not depend on a particular
    // background colour. The next line makes sure that it differs from the red of the strip, as
    // otherwise the comparisons with it would prove nothing.
    const CPixel background = Pixel(0, 50);
    EXPECT_NE(background, Opaque(255, 0, 0));
    EXPECT_EQ(Pixel(0, 0), Opaque(255, 0, 0)) << "y = 0 is the top row";
    EXPECT_EQ(Pixel(199, 0), Opaque(255, 0, 0));
    EXPECT_EQ(Pixel(0, 1), background);
    EXPECT_EQ(Pixel(0, 99), background);
    // The blue widget covers columns 10..29 and rows 5..14.
    struct
    {
        // Three points inside the blue rectangle, two of them opposite corners, then one point
        // just beyond each edge: column 9 on the left, 30 on the right, row 4 above and 15 below.
        // An error of one pixel in either direction fails a probe.
        int x, y;
        bool blue;
    } probes[] = {{10, 5, true}, {29, 14, true}, {20, 10, true}, {9, 5, false},
                  {30, 5, false}, {10, 4, false}, {10, 15, false}};
    for (const auto& probe : probes)
        EXPECT_EQ(Pixel(probe.x, probe.y) == Opaque(0, 0, 255), probe.blue) << probe.x << ", " << probe.y;
}

TEST_F(NativeWidgetTest, APartialInvalidationRepaintsOnlyItsRectangle)
{
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(20, 10, 100, 50));
    // The first pass paints the whole widget red, so that later any green pixel must come from the
    // second pass.
    Display();
    EXPECT_EQ(Pixel(30, 20), Opaque(255, 0, 0));
    widget->GetDrawer().SetColor(Graphics::CColor(0, 255, 0));
    // The rectangle is relative to the widget. With the widget at (20, 10), the rectangle (10, 10,
    // 5, 5) covers columns 30 to 34 and rows 20 to 24 of the window.
    widget->Invalidate(Core::C2DRectangle(10, 10, 5, 5));
    Display();
    struct
    {
        // The first two points are opposite corners of the repainted square; the other four lie
        // one pixel outside it, one on each side. They have to stay red even though the drawer's
        // colour is already green.
        int x, y;
        bool repainted;
    } probes[] = {{30, 20, true},  {34, 24, true},  {35, 20, false},
                  {29, 20, false}, {30, 25, false}, {30, 19, false}};
    for (const auto& probe : probes)
        EXPECT_EQ(Pixel(probe.x, probe.y), probe.repainted ? Opaque(0, 255, 0) : Opaque(255, 0, 0))
            << probe.x << ", " << probe.y;
}

TEST_F(NativeWidgetTest, TheDisplayPassRunsByItselfOnTheRunLoop)
{
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(0, 0, 10, 10));
    // Creating the widget only marks it dirty; drawing waits for the run loop.
    EXPECT_EQ(widget->draws, 0);
    Tavrel::Platform::Testing::Advance(1);
    EXPECT_EQ(widget->draws, 1);
    EXPECT_EQ(Pixel(5, 5), Opaque(255, 0, 0));
    Tavrel::Platform::Testing::Advance(10);
    EXPECT_EQ(widget->draws, 1) << "nothing dirty, nothing drawn";
}

TEST_F(NativeWidgetTest, DrawModeTwoKeepsABitmapOfTheWidgetsSize)
{
    // Starts with no width, because a bitmap of 0 x 10 pixels cannot exist and both accessors then
    // have to answer null.
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(0, 0, 0, 10));
    widget->SetDrawMode(2);
    Display();
    EXPECT_EQ(widget->PeekOffscreenBitmap(), nullptr);
    EXPECT_EQ(widget->GetOffscreenBitmap(), nullptr) << "0 x 10 has no bitmap";

    widget->SetSize(Core::C2DSize(20, 10));
    // Asks for a repaint at the new size, so that the display pass goes through the bitmap.
    widget->Invalidate();
    Display();
    // Peeking shows what the display pass left behind, before GetOffscreenBitmap is called for
    // this size.
    Graphics::CDIBBitmap* bitmap = widget->PeekOffscreenBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetSize(), Core::C2DSize(20, 10));
    EXPECT_EQ(bitmap->GetBitsPerPixel(), 32);
    EXPECT_EQ(Pixel(19, 9), Opaque(255, 0, 0)) << "drawn through the bitmap";
    // The same pointer shows that the call reused the bitmap and did not make another one.
    EXPECT_EQ(widget->GetOffscreenBitmap(), bitmap) << "kept while the size stays";

    // Leaving mode 2 drops the bitmap at once, so `bitmap` is not used from here on.
    widget->SetDrawMode(1);
    EXPECT_EQ(widget->PeekOffscreenBitmap(), nullptr);
}

TEST_F(NativeWidgetTest, TenInvalidationsWithRedrawNowPostOneCommand)
{
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(0, 0, 10, 10));
    Display();
    // The count after the first pass is the baseline; the deferred redraw is measured against it.
    const int drawn = widget->draws;
    widget->SetDeferredRedraw(true);
    // The pending count is part of the concrete invoker class, so the interface pointer is cast
    // down. The result is null if the widget has another kind of invoker.
    auto* invoker = dynamic_cast<COSXThreadInvoker*>(widget->GetThreadInvoker());
    ASSERT_NE(invoker, nullptr);
    for (int i = 0; i < 10; ++i)
        widget->Invalidate();
    EXPECT_EQ(invoker->GetPendingCount(), 1);
    EXPECT_TRUE(widget->IsRedrawPending());
    // Runs the loop until the posted command has cleared the pending flag. The limit of 100 turns
    // a command that is never run into a failure and not an endless wait.
    EXPECT_TRUE(Tavrel::Platform::Testing::RunUntil([&] { return !widget->IsRedrawPending(); }, 100));
    EXPECT_EQ(widget->draws, drawn + 1);
    // With the flag cleared, an invalidation may post again. A count of 1 also shows that the
    // first command left the queue; otherwise it would be 2.
    widget->Invalidate();
    EXPECT_EQ(invoker->GetPendingCount(), 1) << "a new one after the first ran";
}

TEST_F(NativeWidgetTest, OpaquenessFollowsTheGraphicsAndTheOpacity)
{
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(0, 0, 10, 10));
    EXPECT_TRUE(Send<bool>(ViewOf(widget), "isOpaque"));
    // The view takes a click that also activates its window, even when it is asked without an
    // event.
    EXPECT_TRUE(Send<bool>(ViewOf(widget), "acceptsFirstMouse:", nullptr));
    // The graphics have not changed, so half opacity alone has to make the view report itself as
    // not opaque.
    widget->SetOpacity(0.5f);
    EXPECT_FALSE(Send<bool>(ViewOf(widget), "isOpaque"));
    EXPECT_TRUE(widget->IsTransparent());
}

// --- Mouse --------------------------------------------------------------------------

TEST_F(NativeWidgetTest, ClickCountsDecideWhatTheTargetsHear)
{
    typedef std::vector<std::string> Log;
    // The widget sits at (20, 10), so a click at (25, 15) is heard as (5, 5). The expected lists
    // are complete and ordered: a call too many fails the row just like a missing one.
    struct
    {
        const char* name;
        std::function<void(CEventInjector&)> input;
        Log expected;
    } cases[] = {
        {"single", [](CEventInjector& in) { in.Click(25, 15, 1); },
         {"left down (5, 5)", "left up (5, 5)", "left click (5, 5)"}},
        {"double",
         [](CEventInjector& in) {
             in.Click(25, 15, 1);
             // With click count 2 the press is not reported as a down. The release still is,
             // followed by a double click in place of a second click.
             in.Click(25, 15, 2);
         },
         {"left down (5, 5)", "left up (5, 5)", "left click (5, 5)", "left up (5, 5)", "left double click (5, 5)"}},
        {"right double",
         [](CEventInjector& in) {
             in.RightClick(25, 15, 1);
             in.RightClick(25, 15, 2);
         },
         {"right down (5, 5)", "right up (5, 5)", "right click (5, 5)", "right up (5, 5)",
          "right double click (5, 5)"}},
        {"right triple",
         [](CEventInjector& in) {
             in.RightClick(25, 15, 1);
             in.RightClick(25, 15, 2);
             // Count 3 starts over: down, up and click are reported as for count 1.
             in.RightClick(25, 15, 3);
         },
         {"right down (5, 5)", "right up (5, 5)", "right click (5, 5)", "right up (5, 5)",
          "right double click (5, 5)", "right down (5, 5)", "right up (5, 5)", "right click (5, 5)"}},
        {"drag ends with count 0",
         [](CEventInjector& in) {
             in.Mouse(NSLeftMouseDown, 25, 15, 1);
             // The point (40, 30) is (20, 20) in the widget. Drag and release carry a click count
             // of 0, so an up is reported, but no click.
             in.Mouse(NSLeftMouseDragged, 40, 30, 0);
             in.Mouse(NSLeftMouseUp, 40, 30, 0);
         },
         {"left down (5, 5)", "drag (20, 20)", "left up (20, 20)"}},
        {"release without press", [](CEventInjector& in) { in.Mouse(NSLeftMouseUp, 25, 15, 1); },
         {"left up (5, 5)"}},
    };
    for (const auto& c : cases)
    {
        // A new widget for each row begins with an empty log. It is deleted at the end of the
        // pass, so it does not lie under or over the widget of the next row.
        CLoggingWidget* widget = AddWidget(Core::C2DRectangle(20, 10, 50, 30));
        // Leaves focus and tracking calls out of the log, which is compared as a whole.
        widget->only = {"left", "right", "drag"};
        c.input(Input());
        EXPECT_EQ(widget->log, c.expected) << c.name;
        DeleteWidget(widget);
    }
}

TEST_F(NativeWidgetTest, TheWheelReachesTheWidgetUnderTheMouse)
{
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(20, 10, 50, 30));
    widget->only = {"wheel"};
    // The amount is cut towards zero: -2.7 is heard as -2, where rounding would give -3.
    Input().Wheel(25, 15, -2.7f);
    Input().Wheel(100, 80, 3.0f); // outside
    EXPECT_EQ(widget->log, std::vector<std::string>{"wheel -2"});
}

TEST_F(NativeWidgetTest, APointTheWidgetRefusesReachesTheViewBelow)
{
    CLoggingWidget* below = AddWidget(Core::C2DRectangle(0, 0, 100, 50));
    // Added after `below`, so it lies on top where the two overlap, and (10, 10) is in both.
    CLoggingWidget* above = AddWidget(Core::C2DRectangle(0, 0, 50, 50));
    below->only = above->only = {"left down"};
    Input().Click(10, 10);
    EXPECT_EQ(above->log.size(), 1u);
    EXPECT_TRUE(below->log.empty());
    // The upper widget now refuses the point, so the search for a target goes on to the view
    // beneath. Its own count stays at 1 while `below` gets its first press.
    above->SetMouseSensitive(false);
    Input().Click(10, 10);
    EXPECT_EQ(above->log.size(), 1u);
    EXPECT_EQ(below->log, std::vector<std::string>{"left down (10, 10)"});
}

TEST_F(NativeWidgetTest, AHandlerMayDeleteItsWidgetOrItsView)
{
    // Kept outside the widget, because the widget's own log dies with it in the middle of the
    // click.
    std::vector<std::string> heard;
    CLoggingWidget* deleted = AddWidget(Core::C2DRectangle(0, 0, 50, 50));
    // The test deletes this widget itself, so the fixture has to give it up or it would be deleted
    // twice.
    ForgetWidget(deleted);
    deleted->afterCall = [&](const std::string& call) {
        if (call.compare(0, 4, "left") == 0)
            heard.push_back(call);
        // Deleting comes last in the callback and after the call is recorded: the function object
        // belongs to the widget and is destroyed with it, so nothing captured may be used
        // afterwards.
        if (call.compare(0, 7, "left up") == 0)
            delete deleted;
    };
    Input().Click(10, 10);
    // No "left click" follows the up, since the widget that would hear it is gone by then.
    EXPECT_EQ(heard, (std::vector<std::string>{"left down (10, 10)", "left up (10, 10)"}));
    EXPECT_TRUE(Window()->GetContentView()->GetSubviews().empty());

    CLoggingWidget* viewless = AddWidget(Core::C2DRectangle(0, 0, 50, 50));
    // Here the widget object lives on and only its view goes, during the press. The release that
    // follows must not reach it, so one "left" entry is all it logs.
    viewless->afterCall = [&](const std::string& call) {
        if (call.compare(0, 9, "left down") == 0)
            viewless->DestroySystemObject();
    };
    Input().Click(10, 10);
    EXPECT_FALSE(viewless->HasSystemObject());
    EXPECT_EQ(viewless->Entries("left").size(), 1u);
}

// --- Keys and focus -----------------------------------------------------------------

TEST_F(NativeWidgetTest, OptionAndShiftAloneAreReportedAsKeys)
{
    struct
    {
        const char* name;
        // Each value is the whole modifier state after a change, not the key that changed. In the
        // last row, going from option and shift to shift alone therefore means that option was
        // released: "key up 6". The other rows end with 0, so no modifier is held over into the
        // next one.
        std::vector<NSUInteger> flags;
        std::vector<std::string> expected;
    } cases[] = {
        {"shift", {NSShiftKeyMask, 0}, {"key down 5", "key up 5"}},
        {"option", {NSAlternateKeyMask, 0}, {"key down 6", "key up 6"}},
        {"control", {NSControlKeyMask, 0}, {}},
        {"command", {NSCommandKeyMask, 0}, {}},
        {"option and shift at once", {NSAlternateKeyMask | NSShiftKeyMask, NSShiftKeyMask},
         {"key down 6", "key down 5", "key up 6"}},
    };
    for (const auto& c : cases)
    {
        CLoggingWidget* widget = AddWidget(Core::C2DRectangle(0, 0, 50, 50));
        // Keys go to the focused widget. Gaining focus is logged as well, so the log is cleared
        // before the flags are sent.
        widget->SetFocus(true);
        ASSERT_TRUE(widget->HasFocus()) << c.name;
        widget->log.clear();
        for (NSUInteger flags : c.flags)
            Input().Flags(flags);
        EXPECT_EQ(widget->log, c.expected) << c.name;
        DeleteWidget(widget);
    }
}

namespace {

// A view class whose own keyDown: is counted: the superclass a native
// control would have.
int s_superclassKeys = 0;
// Does not pass the key on, so the counter shows exactly how many key-downs got past the widget's
// own handling.
void CountKey(id, SEL, id) { ++s_superclassKeys; }

Class RecordingViewClass()
{
    // The static makes the class once per process. A class name can be registered only once, and a
    // second objc_allocateClassPair with the same name would give no class.
    static Class cls = [] {
        Class made = objc_allocateClassPair(NSView::GetNativeClass(), "TestKeyRecordingView", 0);
        AddMethod(made, "keyDown:", &CountKey);
        objc_registerClassPair(made);
        return made;
    }();
    return cls;
}

class CControlLikeWidget : public CLoggingWidget
{
public:
    bool CreateInWidget(IWidget& parent) override
    {
        // Passes the counting class as the base of the widget's view, in the way a wrapper for a
        // native control would pass the control's class.
        return CreateNativeView(parent.GetNativeHandle(), RecordingViewClass(), "CTestControl");
    }
};

} // namespace

TEST_F(NativeWidgetTest, KeysTheTargetRefusesGoToTheSuperclass)
{
    CControlLikeWidget widget;
    widget.SetSize(Core::C2DSize(50, 50));
    ASSERT_TRUE(widget.CreateInWidget(Content()));
    widget.SetFocus(true);
    widget.log.clear();
    // The counter is shared by the whole process, so it is reset and not assumed to be zero.
    s_superclassKeys = 0;
    Input().KeyDown(u'a');
    EXPECT_EQ(widget.log, std::vector<std::string>{"key down 0"});
    EXPECT_EQ(s_superclassKeys, 0);
    // From now on the widget refuses keys. The same key then leaves the log at one entry and
    // raises the superclass count to 1, so each key is taken by one side only.
    widget.acceptsKeys = false;
    Input().KeyDown(u'a');
    EXPECT_EQ(widget.log.size(), 1u);
    EXPECT_EQ(s_superclassKeys, 1);
}

TEST_F(NativeWidgetTest, FocusFollowsTheFirstResponder)
{
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(0, 0, 50, 50));
    // Two notifications are expected from four SetFocus calls: asking for the state the widget
    // already has changes nothing and is not reported.
    CCounted focus(widget->GetFocusEventProvider());
    widget->only = {"focus"};
    widget->SetFocus(true);
    EXPECT_TRUE(widget->HasFocus());
    widget->SetFocus(true); // already
    widget->SetFocus(false);
    EXPECT_FALSE(widget->HasFocus());
    widget->SetFocus(false); // has none
    EXPECT_EQ(widget->log, (std::vector<std::string>{"focus gained", "focus lost"}));
    EXPECT_EQ(focus.Count(), 2);
}

// --- Tracking -----------------------------------------------------------------------

TEST_F(NativeWidgetTest, EnteringGivesEnterThenMoveAndLeavingGivesLeave)
{
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(20, 10, 50, 30));
    widget->only = {"enter", "move", "leave"};
    CCounted over(widget->GetMouseOverEventProvider());
    // Starts outside the widget, so that the next move really crosses its edge.
    Input().MoveTo(0, 0);
    Input().MoveTo(25, 15);
    EXPECT_TRUE(widget->IsMouseOver());
    // One pixel further inside gives only a move, at 26 - 20 = 6; a second enter would be wrong.
    Input().MoveTo(26, 15);
    Input().MoveTo(100, 80);
    EXPECT_FALSE(widget->IsMouseOver());
    EXPECT_EQ(widget->log,
              (std::vector<std::string>{"enter (5, 5)", "move (5, 5)", "move (6, 5)", "leave"}));
    // One notification for coming in and one for leaving; moves inside the widget do not count.
    EXPECT_EQ(over.Count(), 2);
}

TEST_F(NativeWidgetTest, ACoveringChildClearsTheMouseOver)
{
    CLoggingWidget* parent = AddWidget(Core::C2DRectangle(0, 0, 100, 50));
    CLoggingWidget* child = AddWidget(Core::C2DRectangle(10, 10, 20, 20), parent);
    parent->only = child->only = {"enter", "move", "leave"};
    Input().MoveTo(5, 5);
    EXPECT_TRUE(parent->IsMouseOver());
    // This point is still inside the parent's rectangle but belongs to the child, which covers 10
    // to 29 both ways. Being over a widget therefore means being over its uncovered part.
    Input().MoveTo(15, 15);
    EXPECT_FALSE(parent->IsMouseOver());
    EXPECT_TRUE(child->IsMouseOver());
    // The covered widget still hears the move that took the mouse away, and
    // no leave call.
    EXPECT_EQ(parent->log, (std::vector<std::string>{"enter (5, 5)", "move (5, 5)", "move (15, 15)"}));
    EXPECT_EQ(child->log, (std::vector<std::string>{"enter (5, 5)", "move (5, 5)"}));
}

TEST_F(NativeWidgetTest, TheWidgetsCursorIsSetWhenTheMouseMovesIn)
{
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(0, 0, 50, 50));
    CCursor beam(OSX::RetainSystemCursor(12));
    widget->SetCursor(&beam);
    Input().MoveTo(10, 10);
    EXPECT_EQ(OSX::GetCurrentCursor(), OSX::GetSystemCursor(12));
    // Takes the pointer back while `beam` still exists, as the widget outlives that local object.
    widget->SetCursor(nullptr);
    // The cursor is applied when the mouse moves and not by SetCursor, so a further move is needed
    // before the change can be seen.
    Input().MoveTo(11, 10);
    EXPECT_EQ(OSX::GetCurrentCursor(), OSX::GetSystemCursor(0));
}

TEST_F(NativeWidgetTest, RawEventsReachListenersOnce)
{
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(0, 0, 50, 50));
    std::vector<NSUInteger> types;
    struct CRawListener : public Core::TIArgCommand<const IEvent&>
    {
        std::vector<NSUInteger>* types;
        void Execute(const IEvent& event) override
        {
            NSEvent* platform = event.GetNativeEvent().GetPlatformEvent();
            // An event without a platform event is recorded as 0, so it shows up as a difference
            // in the list and does not crash the listener.
            types->push_back(platform != nullptr ? platform->type : 0);
        }
    } listener;
    listener.types = &types;
    widget->GetEventProvider().Connect(listener);
    Input().Click(10, 10);
    Input().MoveTo(12, 12);
    // The listener is a local object and the widget lives longer, so it must be disconnected
    // before the test ends.
    widget->GetEventProvider().DisconnectAll(&listener);
    // The first move into the widget brings two platform events, entered and moved. Each event
    // appears once even though several handlers could pass it on.
    EXPECT_EQ(types, (std::vector<NSUInteger>{NSLeftMouseDown, NSLeftMouseUp, NSMouseEntered, NSMouseMoved}));
}

// --- Frame changes, hiding ------------------------------------------------------------

TEST_F(NativeWidgetTest, GrowingANonFlippedWidgetKeepsItsSubviewsDistanceToTheTop)
{
    // The parent grows from 50 to 60. A view's y is measured from the bottom, so a child 10 high
    // and 5 below the top lies at 50 - 5 - 10 = 35, and has to go to 45 to stay 5 below the top.
    CLoggingWidget* parent = AddWidget(Core::C2DRectangle(0, 0, 100, 50));
    CLoggingWidget* child = AddWidget(Core::C2DRectangle(5, 5, 10, 10), parent);
    CLoggingWidget* pinned = AddWidget(Core::C2DRectangle(30, 5, 10, 10), parent);
    // This child keeps its platform y of 35, so its distance to the top grows to 60 - 35 - 10 =
    // 15.
    Send<void>(ViewOf(pinned), "ovaExtSetShouldNotMoveWhileResize:", YES);
    NSView* foreign = Send<NSView*>(Send<id>(NSView::GetNativeClass(), "alloc"), "initWithFrame:",
                                    NSMakeRect(60, 35, 10, 10));
    Send<void>(ViewOf(parent), "addSubview:", foreign);
    // The superview holds its own reference, so the one from alloc is given back here. The pointer
    // stays valid as long as the view remains in the parent.
    foreign->Release();

    const NSRect childBefore = ViewOf(child)->GetFrame();
    CCounted sized(parent->GetSizeChangedEventProvider());
    parent->SetSize(Core::C2DSize(100, 60));
    EXPECT_EQ(sized.Count(), 1);
    EXPECT_EQ(ViewOf(child)->GetFrame().origin.y, childBefore.origin.y + 10) << "moved up by 10";
    EXPECT_EQ(child->GetPosition(), Core::C2DPoint(5, 5)) << "the same distance to the top";
    EXPECT_EQ(pinned->GetPosition(), Core::C2DPoint(30, 15)) << "it asked to stay";
    EXPECT_TRUE(SameRect(foreign->GetFrame(), NSMakeRect(60, 35, 10, 10))) << "not a framework view";
    EXPECT_EQ(parent->Entries("size").back(), "size 100 x 60");
}

TEST_F(NativeWidgetTest, HidingTheViewThroughThePlatformIsReported)
{
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(0, 0, 10, 10));
    CCounted visible(widget->GetVisibleEventProvider());
    // Goes past SetVisible, straight to the view: the widget has to learn of the change from the
    // platform, and notify once for each direction.
    Send<void>(ViewOf(widget), "setHidden:", YES);
    EXPECT_FALSE(widget->IsVisible());
    EXPECT_EQ(visible.Count(), 1);
    Send<void>(ViewOf(widget), "setHidden:", NO);
    EXPECT_TRUE(widget->IsVisible());
    EXPECT_EQ(visible.Count(), 2);
}

TEST_F(NativeWidgetTest, EnablingIsToldToTheEventsTarget)
{
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(0, 0, 10, 10));
    widget->only = {"enabled", "disabled"};
    CCounted enabled(widget->GetEnabledChangedEvent());
    // One change comes through the widget and one through the view. Both have to end in the same
    // log and the same event.
    widget->SetEnabled(false);
    Send<void>(ViewOf(widget), "setEnabled:", YES); // from the platform
    EXPECT_TRUE(widget->IsEnabled());
    EXPECT_EQ(widget->log, (std::vector<std::string>{"disabled", "enabled"}));
    EXPECT_EQ(enabled.Count(), 2);
}

TEST_F(NativeWidgetTest, MovingIntoAnotherWindowIsReported)
{
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(0, 0, 10, 10));
    CCounted changed(widget->GetWindowChangedEventProvider());
    NSWindow* other = Tavrel::Platform::Testing::MakeHostWindow(50, 50);
    EXPECT_EQ(widget->GetNativeWindow(), static_cast<void*>(Window()));
    // A view has one superview, so adding it here also takes it out of the first window.
    Send<void>(other->GetContentView(), "addSubview:", ViewOf(widget));
    EXPECT_EQ(widget->GetNativeWindow(), static_cast<void*>(other));
    // A lower bound, because the test does not fix how many reports a single change of window
    // gives.
    EXPECT_GE(changed.Count(), 1);
    // The widget's view goes first, so that closing and releasing the window does not take a view
    // still in use.
    widget->DestroySystemObject();
    Send<void>(other, "close");
    other->Release();
}

// --- The root's forwarding ----------------------------------------------------------

namespace {

int s_frameSets = 0;
void CountingSetFrame(id self, SEL selector, NSRect frame)
{
    ++s_frameSets;
    // Starts the method lookup at NSView, above the counting class. Sending setFrame: to self
    // would come back to this function without end.
    SendSuper<void>(objc_super{self, NSView::GetNativeClass()}, selector, frame);
}

Class FrameCountingViewClass()
{
    static Class cls = [] {
        Class made = objc_allocateClassPair(NSView::GetNativeClass(), "TestFrameCountingView", 0);
        AddMethod(made, "setFrame:", &CountingSetFrame);
        objc_registerClassPair(made);
        return made;
    }();
    return cls;
}

class CFrameCountingWidget : public CLoggingWidget
{
public:
    bool CreateInWidget(IWidget& parent) override
    {
        // Makes the counting class the base of the widget's view, so each setFrame: that reaches
        // the base is counted.
        return CreateNativeView(parent.GetNativeHandle(), FrameCountingViewClass(), "CTestFrames");
    }
};

} // namespace

TEST_F(NativeWidgetTest, SettersReachTheViewOnlyWhenTheyChangeSomething)
{
    CFrameCountingWidget widget;
    widget.SetPosition(Core::C2DPoint(10, 10));
    widget.SetSize(Core::C2DSize(20, 20));
    ASSERT_TRUE(widget.CreateInWidget(Content()));
    CCounted visible(widget.GetVisibleEventProvider());
    // The rows run in order on one widget: (15, 12) moved by (-5, 3) gives (10, 15). That move
    // changes the position with no setFrame: counted, so Move reaches the view by another way than
    // SetPosition does.
    struct
    {
        const char* name;
        std::function<void()> call;
        int frameSets;
        Core::C2DPoint position;
    } cases[] = {
        {"same position", [&] { widget.SetPosition(Core::C2DPoint(10, 10)); }, 0, Core::C2DPoint(10, 10)},
        {"new position", [&] { widget.SetPosition(Core::C2DPoint(15, 12)); }, 1, Core::C2DPoint(15, 12)},
        {"move by nothing", [&] { widget.Move(Core::C2DVector(0, 0)); }, 0, Core::C2DPoint(15, 12)},
        {"move", [&] { widget.Move(Core::C2DVector(-5, 3)); }, 0, Core::C2DPoint(10, 15)},
        {"visible again", [&] { widget.SetVisible(true); }, 0, Core::C2DPoint(10, 15)},
    };
    for (const auto& c : cases)
    {
        // Drops what creation and the previous row have counted.
        s_frameSets = 0;
        c.call();
        EXPECT_EQ(s_frameSets, c.frameSets) << c.name;
        EXPECT_EQ(widget.GetPosition(), c.position) << c.name;
    }
    EXPECT_EQ(visible.Count(), 0);
    widget.DestroySystemObject();
}

TEST_F(NativeWidgetTest, AnIsolationWidgetShowsOnlyItsChildren)
{
    CIsolationWidget isolation;
    isolation.SetSize(Core::C2DSize(100, 50));
    ASSERT_TRUE(isolation.CreateInWidget(Content()));
    CLoggingWidget* child = AddWidget(Core::C2DRectangle(0, 0, 10, 10), &isolation);
    Display();
    EXPECT_EQ(Pixel(5, 5), Opaque(255, 0, 0));
    // The first point is inside the 100 x 50 isolation widget but outside its child, the second is
    // outside both. Equal colours mean that the widget painted nothing of its own.
    EXPECT_EQ(Pixel(50, 30), Pixel(150, 80)) << "its empty area shows the background";
    EXPECT_TRUE(isolation.IsTransparent());
    EXPECT_FALSE(Send<bool>(static_cast<id>(isolation.GetNativeHandle()), "acceptsFirstResponder"))
        << "the platform answers for it";

    CCustomWidget withOption(true);
    CCustomWidget without(false);
    ASSERT_TRUE(withOption.CreateInWidget(Content()));
    ASSERT_TRUE(without.CreateInWidget(Content()));
    // The constructor's option must not lead to a different view class; the names are compared as
    // text.
    EXPECT_STREQ(object_getClassName(static_cast<id>(withOption.GetNativeHandle())),
                 object_getClassName(static_cast<id>(without.GetNativeHandle())));
    // The child is deleted while its parent, a local object, still exists; at the end of the test
    // the order would be reversed.
    DeleteWidget(child);
}
