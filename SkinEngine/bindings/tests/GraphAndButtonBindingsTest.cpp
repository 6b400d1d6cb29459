// Graph drawer, parameter button and scratch pad settings as a skin finds
// them in its model.

#include "SkinEngine/bindings/GraphAndButtonBindings.h"

#include "SkinEngine/reader/tests/support/PublishedObjects.h"
#include "datamodel/capture/CapturedCurve.h"
#include "datamodel/capture/CapturedParam.h"
#include "datamodel/capture/CapturedSurface.h"
#include "foundation/tests/support/TestTimerProvider.h"
#include "foundation/utilities/MemMessageLog.h"
#include "gui/widgets/tests/support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>

using namespace Tavrel;
using namespace Tavrel::ModelTests;
using AppEngine::CParamFaces;
using AppEngine::CSkinModel;
using Core::C2DSize;
using DataModel::GUIWidgets::Testing::CMouse;
namespace Widgets = DataModel::GUIWidgets;

namespace {

// Every graph drawer 100 x 40 pixels; a scratch pad over three continuous
// parameters 0..1.
struct CGraphRig : public ::testing::Test
{
    // The captures and the timers are declared before the widgets built on them. Members go in
    // reverse order, so each widget is destroyed while the objects it was constructed with still
    // exist.
    DataModel::Objects::CCaptureCurve curve;
    DataModel::Objects::CCaptureCurve yCurve;
    DataModel::Objects::CCaptureSurface surface;
    DataModel::Objects::CCaptureParam param;
    DataModel::Objects::CCaptureParam padX, padY, padZ;
    Tests::CTestTimerProvider timers;
    // Filled in the constructor body, once the ranges of the captures are set.
    std::unique_ptr<Widgets::CGUICurveViewer> graph;
    std::unique_ptr<Widgets::CXYCurvesViewer> xyGraph;
    std::unique_ptr<Widgets::CGUIGrid> grid;
    std::unique_ptr<Widgets::CGUICurveGridViewer> curveGrid;
    std::unique_ptr<Widgets::CGUISurfaceColorMap> surfaceMap;
    std::unique_ptr<Widgets::CGUICurveOverTimeColorMap> history;
    std::unique_ptr<Widgets::CGUIImageParamButton> button;
    std::unique_ptr<Widgets::CGUIInvisibleParamButton> invisible;
    std::unique_ptr<Widgets::CParamScratchPad> pad;
    // Declared before the model, which gets its address, so the log outlives it.
    CoreUtilities::CMemMessageLog log;
    CSkinModel model{nullptr, nullptr, &log};

    CGraphRig()
    {
        // Both curves run over 0..1 in x and y before a viewer is built on them; the grid below
        // takes its two infos from the first.
        for (DataModel::Objects::CCaptureCurve* c : {&curve, &yCurve})
        {
            c->GetInfo().GetXInfo().SetMax(1.0);
            c->GetInfo().GetYInfo().SetMax(1.0);
        }
        surface.GetInfo().GetXInfo().SetMax(1.0);
        surface.GetInfo().GetYInfo().SetMax(1.0);
        surface.GetInfo().GetZInfo().SetMax(1.0);
        // The extra pixels expected in the tests follow from this size as size * (zoom - 1): at
        // zoom 3 the width gives 100 * 2 = 200, at zoom 2 the height gives 40 * 1 = 40, and at
        // zoom 1 both give 0.
        const C2DSize size(100, 40);
        graph.reset(new Widgets::CGUICurveViewer(curve));
        graph->GetCurveGraphics().SetSize(size);
        xyGraph.reset(new Widgets::CXYCurvesViewer(curve, yCurve));
        xyGraph->GetXYGraphics().SetSize(size);
        // The grid takes the two axis infos of the curve, not the curve itself, so the tests zoom
        // its mappings directly and not through a viewer.
        grid.reset(new Widgets::CGUIGrid(curve.GetInfo().GetXInfo(), curve.GetInfo().GetYInfo()));
        grid->GetGridGraphics().SetSize(size);
        curveGrid.reset(new Widgets::CGUICurveGridViewer(curve));
        curveGrid->GetGridGraphics().SetSize(size);
        surfaceMap.reset(new Widgets::CGUISurfaceColorMap(surface));
        surfaceMap->GetDrawer().SetSize(size);
        history.reset(new Widgets::CGUICurveOverTimeColorMap(timers, curve));
        history->GetDrawer().SetSize(size);
        button.reset(new Widgets::CGUIImageParamButton(param));
        invisible.reset(new Widgets::CGUIInvisibleParamButton(param));
        for (DataModel::Objects::CCaptureParam* p : {&padX, &padY, &padZ})
            p->GetInfo().SetMax(1.0);
        pad.reset(new Widgets::CParamScratchPad(padX, padY, padZ));
        // With -1 positions the controls are continuous, so the drag test can expect exactly 0.5
        // and not the nearest step.
        for (DataModel::Controls::CParamControl* control : {&pad->GetXControl(), &pad->GetYControl(), &pad->GetZControl()})
            control->SetPositionsCount(-1);
        // Wider than the pixel range of 60 that the drag test sets, which tells the two apart: 30
        // pixels are 0.3 of the pad's width but 0.5 of that range.
        pad->SetSize(C2DSize(100, 100));
    }
    // Runs before the members are destroyed, so the published objects let go of the widgets while
    // these still exist.
    ~CGraphRig() override { model.Clear(); }

    // Every graph, button and the pad under the ids used below.
    void PublishAll(AppEngine::ISkinModelExposure* required)
    {
        // A null requirement publishes everything, a list only the ids in it. The calls have to
        // return true in both cases, also when they publish nothing: true means that nothing
        // failed, not that an object was made. EXPECT lets the remaining calls run after a failed
        // one.
        EXPECT_TRUE(AppEngine::PublishCurveGraphProperties(model, required, "graph", graph->GetCurveGraphics()));
        EXPECT_TRUE(AppEngine::PublishXYCurvesGraphProperties(model, required, "xy", xyGraph->GetXYGraphics()));
        EXPECT_TRUE(AppEngine::PublishGridProperties(model, required, "grid", grid->GetGridGraphics()));
        EXPECT_TRUE(AppEngine::PublishGridProperties(model, required, "cgrid", curveGrid->GetGridGraphics()));
        EXPECT_TRUE(AppEngine::PublishSurfaceColorMapProperties(model, required, "surface", surfaceMap->GetDrawer()));
        EXPECT_TRUE(AppEngine::PublishCurveOverTimeColorMapProperties(model, required, "history", history->GetDrawer()));
        EXPECT_TRUE(AppEngine::PublishButtonLoop(model, required, "button", *button));
        EXPECT_TRUE(AppEngine::PublishButtonLoop(model, required, "hidden", *invisible));
        EXPECT_TRUE(AppEngine::PublishScratchPadPixelRanges(model, required, "pad", *pad));
    }
};

TEST_F(CGraphRig, DescriptionsAsTheSkinSeesThem)
{
    // Settings at creation become the defaults.
    graph->GetCurveGraphics().SetAntiAlias(true);
    // The style and the count of 7 come back as the defaults 1 and 7 in the xy rows; the
    // anti-aliasing of this graph is left alone and reads 0.
    xyGraph->GetXYGraphics().SetGraphStyle(Widgets::CXYCurvesGraphics::kCurve);
    xyGraph->GetXYGraphics().SetPositionsCount(7);
    // Zooms turn into pixel defaults: 1.5 over a width of 100 leaves 100 * 0.5 = 50 extra pixels,
    // and the 1.25 of the next line over a height of 40 leaves 40 * 0.25 = 10. The other axis of
    // each grid stays unzoomed and reads 0.
    grid->GetXMapping().SetZoom(1.5);
    curveGrid->GetViewer().GetYConfig().SetZoom(1.25);
    history->GetDrawer().SetPaused(true);
    // The two kinds of button get opposite settings, so a default that ignored its owner would
    // fail in one of the two rows.
    button->SetLoop(true);
    invisible->SetLoop(false);
    // Only y is set; the rows of x and z expect 40, the range the pad has by itself.
    pad->SetYPixelRange(25);
    // Has to come after the settings, because the defaults are taken at publication.
    PublishAll(nullptr);
    // The extra pixels are read-only (false in the second column), the settings writable. Names
    // repeat the id except for the two loops, and the texts of the two states differ as well:
    // Off/On for anti-aliasing, running/paused for the history, false/true for the loops. The
    // pairs at the end are values with the text they read as and need not be the current value:
    // 12.5 reads 12.50 although the default there is 0.
    const SPublishedParam rows[] = {
        {"graph.x_extra_pixels", false, "graph.x_extra_pixels", 0, INT_MAX, 0, 1, {{7, "7.00"}}},
        {"graph.y_extra_pixels", false, "graph.y_extra_pixels", 0, INT_MAX, 0, 1, {{200, "200.00"}}},
        {"graph.anti_alias", true, "graph.anti_alias", 0, 1, 1, 0, {{0, "Off"}, {1, "On"}}},
        {"xy.x_extra_pixels", false, "xy.x_extra_pixels", 0, INT_MAX, 0, 1, {{200, "200.00"}}},
        {"xy.y_extra_pixels", false, "xy.y_extra_pixels", 0, INT_MAX, 0, 1, {{0, "0.00"}}},
        {"xy.anti_alias", true, "xy.anti_alias", 0, 1, 0, 0, {{0, "Off"}, {1, "On"}}},
        {"xy.graph_style", true, "xy.graph_style", 0, 1, 1, 1, {{0, "Dots"}, {1, "Curve"}}},
        {"xy.positions_count", true, "xy.positions_count", 0, INT_MAX, 7, 1, {{7, "7.00"}}},
        {"grid.x_extra_pixels", false, "grid.x_extra_pixels", 0, INT_MAX, 50, 1, {{50, "50.00"}}},
        {"grid.y_extra_pixels", false, "grid.y_extra_pixels", 0, INT_MAX, 0, 1, {}},
        {"cgrid.x_extra_pixels", false, "cgrid.x_extra_pixels", 0, INT_MAX, 0, 1, {}},
        {"cgrid.y_extra_pixels", false, "cgrid.y_extra_pixels", 0, INT_MAX, 10, 1, {{10, "10.00"}}},
        {"surface.x_extra_pixels", false, "surface.x_extra_pixels", 0, INT_MAX, 0, 1, {{12.5, "12.50"}}},
        {"surface.y_extra_pixels", false, "surface.y_extra_pixels", 0, INT_MAX, 0, 1, {}},
        {"history.x_extra_pixels", false, "history.x_extra_pixels", 0, INT_MAX, 0, 1, {}},
        {"history.y_extra_pixels", false, "history.y_extra_pixels", 0, INT_MAX, 0, 1, {}},
        {"history.paused", true, "history.paused", 0, 1, 1, 0, {{0, "running"}, {1, "paused"}}},
        {"button.loop", true, "Loop", 0, 1, 1, 0, {{0, "false"}, {1, "true"}}},
        {"hidden.loop", true, "Loop", 0, 1, 0, 0, {{1, "true"}}},
        {"pad.x_pixel_range", true, "pad.x_pixel_range", 0, INT_MAX, 40, 1, {{60, "60.00"}}},
        {"pad.y_pixel_range", true, "pad.y_pixel_range", 0, INT_MAX, 25, 1, {{25, "25.00"}}},
        {"pad.z_pixel_range", true, "pad.z_pixel_range", 0, INT_MAX, 40, 1, {}},
    };
    for (const SPublishedParam& row : rows)
        ExpectPublished(model, row);
}

TEST_F(CGraphRig, ExtraPixelsFollowTheZoomThroughTheDrawerEvent)
{
    struct SCase
    {
        const char* x;
        const char* y;
        // Zooms the drawer's horizontal mapping to 3 and its vertical one to 2.
        std::function<void()> zoom;
    };
    // The zooms are functions because the drawers keep their mappings in different places: the
    // grid in itself, the xy graph in two viewers, the others in one viewer. They run inside the
    // loop, once the properties are published and listened to.
    const SCase cases[] = {
        {"graph.x_extra_pixels", "graph.y_extra_pixels",
         [&] {
             graph->GetViewer().GetXConfig().SetZoom(3.0);
             graph->GetViewer().GetYConfig().SetZoom(2.0);
         }},
        // The points' coordinates are curve values: each curve's y mapping.
        {"xy.x_extra_pixels", "xy.y_extra_pixels",
         [&] {
             xyGraph->GetXViewer().GetYConfig().SetZoom(3.0);
             xyGraph->GetYViewer().GetYConfig().SetZoom(2.0);
         }},
        {"grid.x_extra_pixels", "grid.y_extra_pixels",
         [&] {
             grid->GetXMapping().SetZoom(3.0);
             grid->GetYMapping().SetZoom(2.0);
         }},
        {"cgrid.x_extra_pixels", "cgrid.y_extra_pixels",
         [&] {
             curveGrid->GetViewer().GetXConfig().SetZoom(3.0);
             curveGrid->GetViewer().GetYConfig().SetZoom(2.0);
         }},
        {"surface.x_extra_pixels", "surface.y_extra_pixels",
         [&] {
             surfaceMap->GetViewer().GetXConfig().SetZoom(3.0);
             surfaceMap->GetViewer().GetYConfig().SetZoom(2.0);
         }},
        {"history.x_extra_pixels", "history.y_extra_pixels",
         [&] {
             history->GetViewer().GetXConfig().SetZoom(3.0);
             history->GetViewer().GetYConfig().SetZoom(2.0);
         }},
    };
    // Published while nothing is zoomed, so the defaults are 0, which the last loop relies on.
    PublishAll(nullptr);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.x);
        CParamFaces::Const* x = FindParam(model, c.x);
        CParamFaces::Const* y = FindParam(model, c.y);
        ASSERT_NE(nullptr, x);
        ASSERT_NE(nullptr, y);
        // Several drawers share one curve, but each case zooms only the mappings of its own
        // widget, so the cases before it leave this one at 0.
        EXPECT_EQ(0.0, x->GetValue());
        EXPECT_EQ(0.0, y->GetValue());
        // Counting starts before the zoom, so a notification can only come from the zoom.
        CNotifications xChanges(x->GetValueChangedEvent());
        CNotifications yChanges(y->GetValueChangedEvent());
        c.zoom();
        // Width 100 * (3 - 1) and height 40 * (2 - 1). Different zooms and sides expose swapped
        // axes, which would give 100 and 80.
        EXPECT_EQ(200.0, x->GetValue());
        EXPECT_EQ(40.0, y->GetValue());
        // At least one, not exactly one: the zoom changes two mappings, and how often a listener
        // of one axis hears of them is left open.
        EXPECT_GE(xChanges.count, 1);
        EXPECT_GE(yChanges.count, 1);
    }
    // Let go of the drawers: the defaults, the unzoomed 0.
    model.DisconnectAll();
    for (const SCase& c : cases)
        EXPECT_EQ(0.0, FindParam(model, c.x)->GetValue()) << c.x;
}

// What a write passes to the owner and reads back; every write notifies,
// changed or not.
TEST_F(CGraphRig, WritesTruncateAndNotifyEveryTime)
{
    struct SCase
    {
        const char* id;
        double written;
        double read;
        // Returns double so that flags, styles and counts can be compared with the property's
        // value in one type.
        std::function<double()> owner;
    };
    Widgets::CXYCurvesGraphics& xy = xyGraph->GetXYGraphics();
    Widgets::CGUICurveOverTimeColorMapDrawer& drawer = history->GetDrawer();
    // The rows run in order on the same widgets, and some build on the one before. A flag is on
    // for 0.5 and -3, but off for NaN, which a plain comparison with 0 would take as on; the row
    // before has switched it on, so this is a real change. Whole numbers lose their fraction
    // toward zero: 1.7 gives 1, 0.9 gives 0, -1.5 gives -1. 1e300 and 3e9 do not fit an int and
    // stop at INT_MAX.
    const SCase cases[] = {
        {"graph.anti_alias", 0.5, 1, [&] { return graph->GetCurveGraphics().IsAntiAlias(); }},
        {"xy.anti_alias", 0.5, 1, [&] { return xy.IsAntiAlias(); }},
        {"xy.anti_alias", NAN, 0, [&] { return xy.IsAntiAlias(); }},
        {"xy.graph_style", 1.7, 1, [&] { return xy.GetGraphStyle(); }},
        {"xy.graph_style", 0.9, 0, [&] { return xy.GetGraphStyle(); }},
        // No range check: passed on, drawn as dots.
        {"xy.graph_style", 2, 2, [&] { return xy.GetGraphStyle(); }},
        {"xy.graph_style", -1.5, -1, [&] { return xy.GetGraphStyle(); }},
        {"xy.positions_count", 7.9, 7, [&] { return xy.GetPositionsCount(); }},
        {"xy.positions_count", 1e300, INT_MAX, [&] { return xy.GetPositionsCount(); }},
        {"history.paused", 1, 1, [&] { return drawer.IsPaused(); }},
        {"history.paused", 1, 1, [&] { return drawer.IsPaused(); }},
        {"history.paused", 0, 0, [&] { return drawer.IsPaused(); }},
        {"button.loop", 0.5, 1, [&] { return button->IsLoop(); }},
        {"button.loop", 0, 0, [&] { return button->IsLoop(); }},
        {"button.loop", 0, 0, [&] { return button->IsLoop(); }},
        {"hidden.loop", -3, 1, [&] { return invisible->IsLoop(); }},
        {"pad.x_pixel_range", 60.9, 60, [&] { return pad->GetXPixelRange(); }},
        {"pad.y_pixel_range", 0, 0, [&] { return pad->GetYPixelRange(); }},
        // Outside 0..int max: passed on (saturated), not limited.
        {"pad.z_pixel_range", -40.7, -40, [&] { return pad->GetZPixelRange(); }},
        {"pad.z_pixel_range", 3e9, INT_MAX, [&] { return pad->GetZPixelRange(); }},
    };
    PublishAll(nullptr);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.id << " = " << c.written);
        CParamFaces::Writable* param = FindWritableParam(model, c.id);
        ASSERT_NE(nullptr, param);
        // A new counter for each row, so the 1 expected below belongs to this write alone, also
        // where a row repeats the value before it, as the second paused 1 and the second loop 0
        // do.
        CNotifications changes(param->GetValueChangedEvent());
        param->SetValue(c.written);
        // The owner is asked first, then the property. Both have to give the converted value:
        // after writing 7.9 the property reads 7, not what was written.
        EXPECT_EQ(c.read, c.owner());
        EXPECT_EQ(c.read, param->GetValue());
        EXPECT_EQ(1, changes.count);
    }
}

TEST_F(CGraphRig, APixelRangeWrittenIsWhatTheDragUses)
{
    PublishAll(nullptr);
    CParamFaces::Writable* range = FindWritableParam(model, "pad.x_pixel_range");
    ASSERT_NE(nullptr, range);
    // The fraction is gone before the value is read back: the text is 60.00, where a kept 60.9
    // would read 60.90.
    range->SetValue(60.9);
    EXPECT_EQ("60.00", ValueText(range->GetInfo(), range->GetValue()));
    // 30 pixels right: half of a 60-pixel sweep.
    GUI::IMouseTarget& mouse = *pad->GetOwnMouseTarget();
    // Only x moves, from 10 to 40. With the pad's initial range of 40 the drag would give 30 / 40
    // = 0.75, and with an untruncated 60.9 about 0.493, so 0.5 shows that the written range is in
    // use as 60.
    mouse.OnLeftButtonDown(CMouse(10, 10));
    mouse.OnMouseDrag(CMouse(40, 10));
    mouse.OnLeftButtonUp(CMouse(40, 10));
    EXPECT_DOUBLE_EQ(0.5, padX.GetValue());
}

TEST_F(CGraphRig, NothingWithoutAnIdOrARequirement)
{
    const char* const wanted[] = {"graph.anti_alias", "xy.graph_style", "grid.y_extra_pixels", "history.paused",
                                  "pad.z_pixel_range"};
    // The list is filled before publication, since objects are made or left out at that point.
    for (const char* id : wanted)
        model.GetRequiredObjects().AddId(id);
    PublishAll(&model.GetRequiredObjects());
    for (const char* id : wanted)
        EXPECT_NE(nullptr, FindParam(model, id)) << id;
    // Two kinds of absence: neighbours of a required property made by the same call, such as
    // xy.anti_alias beside xy.graph_style, and widgets of which nothing is required, such as the
    // surface and the button.
    const char* const unwanted[] = {"graph.x_extra_pixels", "xy.x_extra_pixels", "xy.anti_alias",
                                    "xy.positions_count",   "grid.x_extra_pixels", "cgrid.y_extra_pixels",
                                    "surface.x_extra_pixels", "history.y_extra_pixels", "button.loop",
                                    "pad.x_pixel_range"};
    for (const char* id : unwanted)
        EXPECT_EQ(nullptr, FindParam(model, id)) << id;

    // Without an id nothing is made, even when everything is required.
    CSkinModel empty{nullptr, nullptr, &log};
    EXPECT_TRUE(AppEngine::PublishXYCurvesGraphProperties(empty, nullptr, "", xyGraph->GetXYGraphics()));
    // A null id counts as no id, just as the empty one does.
    EXPECT_TRUE(AppEngine::PublishGridProperties(empty, nullptr, nullptr, grid->GetGridGraphics()));
    EXPECT_TRUE(AppEngine::PublishSurfaceColorMapProperties(empty, nullptr, "", surfaceMap->GetDrawer()));
    EXPECT_TRUE(AppEngine::PublishCurveOverTimeColorMapProperties(empty, nullptr, "", history->GetDrawer()));
    EXPECT_TRUE(AppEngine::PublishButtonLoop(empty, nullptr, "", *button));
    EXPECT_TRUE(AppEngine::PublishScratchPadPixelRanges(empty, nullptr, "", *pad));
    // With an empty id an object would be filed under the bare suffix, so that is where the test
    // looks.
    for (const char* id : {".x_extra_pixels", ".graph_style", ".paused", ".loop", ".x_pixel_range"})
        EXPECT_EQ(nullptr, FindParam(empty, id)) << id;
}

} // namespace
