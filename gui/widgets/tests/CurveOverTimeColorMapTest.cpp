#include "gui/widgets/CurveOverTimeColorMap.h"

#include <cstdint>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedCurve.h"
#include "foundation/tests/support/VirtualTimeFixture.h"
#include "graphics/tests/support/Probe.h"
#include "gui/macos/OSXTimerProvider.h"
#include "gui/tests/support/LightTestSupport.h"
#include "gui/widgets/tests/support/HSVTable.h"
#include "gui/widgets/tests/support/WidgetTestSupport.h"
#include "platform/corefoundation/Clock.h"
#include "platform/corefoundation/RunLoop.h"
#include "platform/testing/Driver.h"
#include "platform/testing/Fixture.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using Core::C2DSize;
using Graphics::CColor;
using Graphics::Testing::CCanvas;
using Platform::Testing::Advance;

// From red to blue: position 0.5 is green, 0.75 cyan. An empty column is 0.
using Testing::kBlue;
using Testing::kCyan;
using Testing::kGreen;

// The curve's value everywhere.
double g_level = 0.0;

using CVirtualTimeTest = Tests::TVirtualTimeFixture<Platform::Testing::CPlatformTest, &CFAbsoluteTimeGetCurrent>;

// A flat curve at g_level over x and y 0..1, recorded by a widget whose
// timer runs on the main run loop, on virtual time: the widget's watch reads
// it too.
class CurveOverTimeColorMapTest : public CVirtualTimeTest
{
protected:
    void SetUp() override
    {
        CVirtualTimeTest::SetUp();
        g_level = 0.0;
        curve.GetInfo().GetXInfo().SetMax(1.0);
        curve.GetInfo().GetYInfo().SetMax(1.0);
        curve.SetValue(Testing::CCountingFunction(evaluations, [](double) { return g_level; }));
        timers.reset(new GUI::COSXTimerProvider(CFRunLoopGetMain()));
        map.reset(new CGUICurveOverTimeColorMap(*timers, curve));
        Drawer().SetLowColor(CColor(255, 0, 0));
        Drawer().SetHighColor(CColor(0, 0, 255));
    }
    void TearDown() override
    {
        map.reset();
        timers.reset();
        CVirtualTimeTest::TearDown();
    }

    CGUICurveOverTimeColorMapDrawer& Drawer() { return map->GetDrawer(); }
    // The recording's pixel at a time column and curve row (row 0 is the
    // curve's last sample, at the top).
    std::uint32_t At(int column, int row) const
    {
        return CCanvas::WordOf(map->GetDrawer().GetRecording(), column, row);
    }
    // Sizes the widget and lets a draw take the geometry, which starts the
    // recording now.
    void Start(const C2DSize& size)
    {
        Drawer().SetSize(size);
        CCanvas canvas(size.width, size.height);
        Drawer().Draw(*canvas);
    }

    std::shared_ptr<std::vector<double>> evaluations = std::make_shared<std::vector<double>>();
    Objects::CCaptureCurve curve;
    std::unique_ptr<GUI::COSXTimerProvider> timers;
    std::unique_ptr<CGUICurveOverTimeColorMap> map;
};

TEST_F(CurveOverTimeColorMapTest, EachTickFillsTheColumnsItsTimeStandsFor)
{
    // 200 columns over 5000 ms: 25 ms a column.
    Start(C2DSize(200, 3));
    ASSERT_EQ(Drawer().GetRecordingSize(), C2DSize(200, 3));
    EXPECT_EQ(Drawer().GetLastColumn(), -1);

    // Above the range: clipped, the high colour.
    g_level = 2.0;
    Advance(50);
    // Two columns: the newest sample at column 2, column 1 halfway from the
    // reset's zero to it; column 0 stays empty.
    EXPECT_EQ(Drawer().GetLastColumn(), 2);
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_EQ(At(2, row), kBlue);
        EXPECT_EQ(At(1, row), kGreen);
        EXPECT_EQ(At(0, row), 0u);
        EXPECT_EQ(At(3, row), 0u);
    }

    // 10 ms is less than half a column: nothing, the time is kept; 10 more
    // make one column.
    map->SetRefreshPeriod(10);
    g_level = 0.75;
    Advance(10);
    EXPECT_EQ(Drawer().GetLastColumn(), 2);
    EXPECT_EQ(At(3, 1), 0u);
    Advance(10);
    EXPECT_EQ(Drawer().GetLastColumn(), 3);
    EXPECT_EQ(At(3, 1), kCyan);
    EXPECT_EQ(At(4, 1), 0u);
}

TEST_F(CurveOverTimeColorMapTest, TheNewestColumnIsDrawnAtTheTrailingEdge)
{
    struct SCase
    {
        int vertical;
        C2DSize size;
    };
    const SCase cases[] = {{0, C2DSize(200, 3)}, {1, C2DSize(3, 200)}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.vertical ? "vertical" : "horizontal");
        Drawer().SetVertical(c.vertical);
        Start(c.size);
        g_level = 1.0;
        Advance(50);
        CCanvas canvas(c.size.width, c.size.height);
        Drawer().Draw(*canvas);
        // At 1 : 1 the stretch puts every column on its own pixel: the
        // newest at the right edge (or the bottom), the empty first column
        // before the interpolated one.
        auto probe = [&](int t) { return c.vertical ? canvas.Word(1, t) : canvas.Word(t, 1); };
        EXPECT_EQ(probe(199), kBlue);
        EXPECT_EQ(probe(198), kGreen);
        EXPECT_EQ(probe(197), 0u);
        EXPECT_EQ(probe(0), 0u);
        EXPECT_EQ(probe(100), 0u);
    }
}

TEST_F(CurveOverTimeColorMapTest, TicksSampleTheCurveOnceAndDrawsNever)
{
    struct SCase
    {
        const char* name;
        int positions;
        Core::C2DSize size;
        std::vector<double> xs; // where a tick evaluates the curve
    };
    const SCase cases[] = {
        {"continuous: one sample a pixel", -1, C2DSize(200, 3), {0.0, 0.5, 1.0}},
        {"stepped: one sample a position", 5, C2DSize(200, 50), {0.0, 0.25, 0.5, 0.75, 1.0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        map->GetViewer().GetXConfig().SetPositionsCount(c.positions);
        Start(c.size);
        EXPECT_EQ(Drawer().GetRecordingSize(), C2DSize(200, static_cast<int>(c.xs.size())));
        evaluations->clear();
        Advance(50);
        EXPECT_EQ(*evaluations, c.xs);
        CCanvas canvas(c.size.width, c.size.height);
        Drawer().Draw(*canvas);
        EXPECT_EQ(evaluations->size(), c.xs.size());
    }
}

TEST_F(CurveOverTimeColorMapTest, PausingFreezesAndResumingStartsAfresh)
{
    Start(C2DSize(200, 3));
    g_level = 1.0;
    Advance(50);
    Drawer().SetPaused(true);
    EXPECT_TRUE(Drawer().IsPaused());
    Advance(100);
    EXPECT_EQ(Drawer().GetLastColumn(), 2);
    EXPECT_EQ(At(2, 0), kBlue);
    Drawer().SetPaused(false);
    EXPECT_EQ(Drawer().GetLastColumn(), -1);
    EXPECT_EQ(At(2, 0), 0u);
    EXPECT_EQ(At(1, 0), 0u);
}

TEST_F(CurveOverTimeColorMapTest, NoSamplingWithoutDurationOrRoom)
{
    struct SCase
    {
        const char* name;
        int duration;
        C2DSize size;
    };
    const SCase cases[] = {
        {"duration 0", 0, C2DSize(200, 3)},
        {"negative duration", -5, C2DSize(200, 3)},
        {"one curve sample", 5000, C2DSize(200, 1)},
        {"one column", 5000, C2DSize(1, 30)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Drawer().SetDurationMs(c.duration);
        Start(c.size);
        Advance(100);
        EXPECT_EQ(Drawer().GetLastColumn(), -1);
    }
}

TEST_F(CurveOverTimeColorMapTest, ALongGapBetweenTicksRewritesTheRingOnce)
{
    // 200 columns over 7 ms; one tick an hour later stands for about 10^8
    // columns, of which the newest lands on column 143.
    Drawer().SetDurationMs(7);
    Start(C2DSize(200, 3));
    g_level = 1.0;
    map->SetRefreshPeriod(3600 * 1000);
    Advance(3600 * 1000);
    EXPECT_EQ(Drawer().GetLastColumn(), 143);
    EXPECT_EQ(At(143, 1), kBlue);
    // Every other column holds the blend toward the newest sample.
    for (int column : {0, 142, 144, 199})
        EXPECT_NE(At(column, 1), 0u) << column;
}

TEST_F(CurveOverTimeColorMapTest, ATickOfWholeRingsRewritesTheRing)
{
    // 200 columns over 5000 ms; after the first tick a tick of exactly one
    // and of exactly two rings' time ends on the column the last one did.
    Start(C2DSize(200, 3));
    g_level = 0.0;
    Advance(50);
    ASSERT_EQ(Drawer().GetLastColumn(), 2);
    ASSERT_EQ(At(0, 1), 0u);
    for (int rings : {1, 2})
    {
        SCOPED_TRACE(rings);
        g_level = rings == 1 ? 1.0 : 0.5;
        map->SetRefreshPeriod(5000 * rings);
        Advance(5000 * rings);
        EXPECT_EQ(Drawer().GetLastColumn(), 2);
        EXPECT_EQ(At(2, 1), rings == 1 ? kBlue : kGreen);
        // The column the first tick left empty is written too.
        EXPECT_NE(At(0, 1), 0u);
    }
}

TEST_F(CurveOverTimeColorMapTest, TheWidgetKeepsOneTimerAtItsPeriod)
{
    EXPECT_EQ(map->GetRefreshPeriod(), 50);
    EXPECT_EQ(timers->GetTimerCount(), 1);
    map->SetRefreshPeriod(20);
    map->SetRefreshPeriod(20);
    EXPECT_EQ(timers->GetTimerCount(), 1);
    map.reset();
    EXPECT_EQ(timers->GetTimerCount(), 0);
}

TEST_F(CurveOverTimeColorMapTest, SettingsNotifyAndGeometryChangesRestart)
{
    Start(C2DSize(200, 3));
    g_level = 1.0;
    Advance(50);
    GUI::Testing::CEventCount settings(Drawer().GetSettingsChangedEvent());
    GUI::Testing::CInvalidations invalidations(Drawer().GetInvalidateEventProvider());
    Drawer().SetLowColor(CColor(0, 0, 0));
    Drawer().SetHighColor(CColor(0, 0, 255));
    Drawer().SetAntiAlias(true);
    EXPECT_EQ(settings.Count(), 2);
    EXPECT_TRUE(invalidations.rectangles.empty());
    EXPECT_EQ(Drawer().GetLastColumn(), 2);
    Drawer().SetDurationMs(1000);
    EXPECT_EQ(Drawer().GetLastColumn(), -1);
    EXPECT_EQ(invalidations.rectangles.size(), 1u);
    EXPECT_FALSE(map->IsMouseSensitive());
}

TEST_F(CurveOverTimeColorMapTest, ATickFromAnotherThreadFailsADebugCheck)
{
    Start(C2DSize(200, 3));
    EXPECT_DEBUG_DEATH(
        {
            std::thread other([this] { Drawer().Tick(); });
            other.join();
        },
        "thread that draws");
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
