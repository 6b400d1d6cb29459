// What the graph widgets cost the GUI thread: a surface colour map draw,
// which evaluates the surface once per cell (a lower sample rate trades
// resolution for speed; stepped axes finer than the widget's pixels), a curve-over-time tick against the draw that only
// stretches the recording, and an XY curves draw at the default 1024
// positions.

#include <benchmark/benchmark.h>

#include <memory>

#include "datamodel/capture/CapturedCurve.h"
#include "datamodel/capture/CapturedSurface.h"
#include "foundation/system/TimerProvider.h"
#include "graphics/Bitmap.h"
#include "gui/widgets/CurveOverTimeColorMap.h"
#include "gui/widgets/SurfaceColorMap.h"
#include "gui/widgets/XYCurvesGraph.h"

namespace {

using namespace Tavrel;
using namespace Tavrel::DataModel;

struct CCanvas
{
    CCanvas(int width, int height)
        : bitmap(Core::C2DSize(width, height), 32), surface(bitmap.CreateDrawSurface(nullptr))
    {
    }
    Graphics::CDIBBitmap bitmap;
    std::unique_ptr<Graphics::IDrawSurface> surface;
};

// A colour map over the default surface, x, y and z each over 0..1.
struct CSurfaceMap
{
    CSurfaceMap()
    {
        surface.GetInfo().GetXInfo().SetMax(1.0);
        surface.GetInfo().GetYInfo().SetMax(1.0);
        surface.GetInfo().GetZInfo().SetMax(1.0);
        map = std::make_unique<GUIWidgets::CGUISurfaceColorMap>(surface);
    }
    Objects::CCaptureSurface surface;
    std::unique_ptr<GUIWidgets::CGUISurfaceColorMap> map;
};

void BM_SurfaceColorMapDraw(benchmark::State& state)
{
    CSurfaceMap plot;
    plot.map->GetDrawer().SetSize(Core::C2DSize(200, 100));
    plot.map->GetDrawer().SetSampleRate(static_cast<float>(state.range(0)) / 100.0f);
    CCanvas canvas(200, 100);
    for (auto _ : state)
        plot.map->GetDrawer().Draw(*canvas.surface);
}
// Sample rates 1.0 and 0.5.
BENCHMARK(BM_SurfaceColorMapDraw)->Arg(100)->Arg(50);

// Stepped x and y of 4,096 positions each (as a skin may give a fine
// parameter) shown in a 300 x 200 widget: the case that must not freeze the
// GUI thread.
void BM_SurfaceColorMapFineStepsDraw(benchmark::State& state)
{
    CSurfaceMap plot;
    plot.map->GetViewer().GetXConfig().SetPositionsCount(4096);
    plot.map->GetViewer().GetYConfig().SetPositionsCount(4096);
    plot.map->GetDrawer().SetSize(Core::C2DSize(300, 200));
    CCanvas canvas(300, 200);
    for (auto _ : state)
        plot.map->GetDrawer().Draw(*canvas.surface);
}
BENCHMARK(BM_SurfaceColorMapFineStepsDraw)->Unit(benchmark::kMillisecond);

// Ticks by hand; the widget's own timer never fires here.
class CIdleTimers : public System::ITimerProvider
{
public:
    void StartTimer(int, Core::ICommand*) override {}
    void StopTimer(Core::ICommand* command, bool deleteCommand) override
    {
        if (deleteCommand)
            delete command;
    }
};

void BM_CurveOverTime(benchmark::State& state)
{
    Objects::CCaptureCurve curve;
    curve.GetInfo().GetXInfo().SetMax(1.0);
    curve.GetInfo().GetYInfo().SetMax(1.0);
    CIdleTimers timers;
    GUIWidgets::CGUICurveOverTimeColorMap map(timers, curve);
    GUIWidgets::CGUICurveOverTimeColorMapDrawer& drawer = map.GetDrawer();
    drawer.SetSize(Core::C2DSize(200, 100));
    // Every column stands for a microsecond, so each tick adds columns.
    drawer.SetDurationMs(1);
    CCanvas canvas(200, 100);
    drawer.Draw(*canvas.surface);
    drawer.Tick();
    const bool draw = state.range(0) != 0;
    for (auto _ : state)
    {
        if (draw)
            drawer.Draw(*canvas.surface);
        else
            drawer.Tick();
    }
}
// 0: a tick, 1: a draw.
BENCHMARK(BM_CurveOverTime)->Arg(0)->Arg(1);

void BM_XYCurvesDraw(benchmark::State& state)
{
    Objects::CCaptureCurve x;
    Objects::CCaptureCurve y;
    for (Objects::CCaptureCurve* curve : {&x, &y})
    {
        curve->GetInfo().GetXInfo().SetMax(1.0);
        curve->GetInfo().GetYInfo().SetMax(1.0);
    }
    GUIWidgets::CXYCurvesViewer graph(x, y);
    graph.GetXYGraphics().SetSize(Core::C2DSize(200, 200));
    graph.GetXYGraphics().SetGraphStyle(static_cast<int>(state.range(0)));
    CCanvas canvas(200, 200);
    for (auto _ : state)
        graph.GetXYGraphics().Draw(*canvas.surface);
}
// Dots and curve.
BENCHMARK(BM_XYCurvesDraw)->Arg(0)->Arg(1);

} // namespace
