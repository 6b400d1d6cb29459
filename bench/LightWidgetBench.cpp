// Light widgets and layouts: a buffered group at half opacity must cost a
// fraction of an unbuffered one when nothing inside it changed (its copy is
// blended, not rendered again); a layout pass over a row of children and a
// table grows with their number only.

#include <benchmark/benchmark.h>

#include <memory>

#include "graphics/Bitmap.h"
#include "graphics/ColorDrawer.h"
#include "gui/GroupLayoutCell.h"
#include "gui/LightWidgets.h"
#include "gui/TableLayoutCell.h"

namespace {

using namespace Tavrel;

// A 200 x 200 group of 100 coloured 20 x 20 children at opacity 0.5.
struct CFadedGroup
{
    // Members are built in declaration order, so background exists before group takes its address,
    // and it is destroyed after group. The false goes with a drawer that is a member here; the
    // children below pass true for objects made with new, which nothing in this struct deletes.
    explicit CFadedGroup(bool buffered)
        : background(Graphics::CColor(255, 255, 255), true),
          group(&background, false),
          target(Core::C2DSize(200, 200), 32)
    {
        background.SetSize(Core::C2DSize(200, 200));
        // Ten by ten tiles cover the group without overlapping: i = 37 is column 7, row 3, at
        // (140, 60). The colour parts stay within 0 to 255, as i = 99 gives 99, 198 and 156.
        for (int i = 0; i < 100; ++i)
        {
            auto* drawer = new Graphics::CColorDrawer(Graphics::CColor(i, 2 * i, 255 - i), true);
            drawer->SetSize(Core::C2DSize(20, 20));
            auto* child = new GUI::LightWidgets::CGraphicsLightWidget(drawer, true);
            child->SetPosition(Core::C2DPoint((i % 10) * 20, (i / 10) * 20));
            group.AddChild(child, true);
        }
        group.SetOpacity(0.5f);
        group.SetBuffered(buffered);
        surface.reset(target.CreateDrawSurface(nullptr));
    }

    Graphics::CColorDrawer background;
    GUI::LightWidgets::CGraphicsLightWidget group;
    Graphics::CDIBBitmap target;
    // Declared last, so it is released before the bitmap that created it.
    std::unique_ptr<Graphics::IDrawSurface> surface;
};

void BM_FadedGroupDraw(benchmark::State& state)
{
    CFadedGroup scene(state.range(0) != 0);
    // The scene stays unchanged between draws. None is made before the loop, so the first draw is
    // timed as well.
    for (auto _ : state)
        scene.group.GetRecursiveGraphics()->Draw(*scene.surface);
}
BENCHMARK(BM_FadedGroupDraw)->Arg(0)->Arg(1)->ArgNames({"buffered"});

void BM_RowLayoutPass(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Layout::CGroupLayoutCell row(count * 30, 40, 5, 5, 2, Layout::kLayoutRow);
    row.SetFit(false, false);
    Layout::CLayoutOptions options;
    options.SetFlex(1.0f);
    // Leaves are 10 to 16 wide against 30 per child in the row, so their own widths never fill it.
    for (int i = 0; i < count; ++i)
    {
        auto* leaf = new Layout::CGroupLayoutCell(10 + i % 7, 20, 0, 0, 0, Layout::kLayoutColumn);
        leaf->SetFit(false, false);
        row.AddChild(leaf, options, true);
    }
    // Switched on once the row is filled, before the timed passes.
    row.EnableLayout(true);
    for (auto _ : state)
    {
        row.Update();
        benchmark::DoNotOptimize(row.GetSize());
    }
    state.SetComplexityN(count);
}
// The default range multiplier of 8 gives 8, 64 and 512 children.
BENCHMARK(BM_RowLayoutPass)->Range(8, 512)->Complexity(benchmark::oN);

void BM_TableLayoutPass(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    Layout::CTableLayoutCell table(0, 0, 5, 5, 2, 2);
    for (int r = 0; r < rows; ++r)
    {
        table.AddRow(Layout::CTableRowOptions());
        // AddCell takes no row number, so a row has to be added before its eight leaves. Widths
        // run diagonally from 10 to 14, so neighbouring cells differ.
        for (int c = 0; c < 8; ++c)
        {
            auto* leaf = new Layout::CGroupLayoutCell(10 + (r + c) % 5, 12, 0, 0, 0, Layout::kLayoutColumn);
            leaf->SetFit(false, false);
            table.AddCell(leaf, Layout::CLayoutOptions(), true);
        }
    }
    table.EnableLayout(true);
    for (auto _ : state)
    {
        table.Update();
        benchmark::DoNotOptimize(table.GetSize());
    }
    // The fit is against cells, not rows: 256 rows count as 2048.
    state.SetComplexityN(rows * 8);
}
BENCHMARK(BM_TableLayoutPass)->Range(4, 256)->Complexity(benchmark::oN);

} // namespace
