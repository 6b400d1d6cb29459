// The display pass of a window full of widgets: a partial invalidation
// repaints only its rectangle, so it must cost a fraction of a full repaint;
// and a queued command's trip through the thread invoker.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "foundation/core/Command.h"
#include "graphics/ColorDrawer.h"
#include "gui/CustomWidget.h"
#include "platform/corefoundation/Clock.h"
#include "platform/testing/Driver.h"
#include "platform/testing/Events.h"

namespace {

using namespace Tavrel;

class CFilledWidget : public GUI::CCustomWidget
{
public:
    CFilledWidget() : m_drawer(Graphics::CColor(40, 120, 200), true) {}
    Graphics::I2DGraphics* GetGraphics() override
    {
        // The size is brought up to date on each request, so the drawer follows a widget resized
        // since the last paint.
        m_drawer.SetSize(GetSize());
        return &m_drawer;
    }

private:
    Graphics::CColorDrawer m_drawer;
};

class CContent : public GUI::CWidgetBase
{
public:
    // Wraps a view that the window already has. The destructor clears the handle before the base
    // class is destroyed, leaving the view to its window.
    explicit CContent(void* view) { SetNativeHandle(view); }
    ~CContent() override { SetNativeHandle(nullptr); }
    void SpareOperation2() override {}
};

// A 400 x 300 window with a grid of 10 x 5 widgets of 40 x 60.
struct CScene
{
    CScene()
    {
        window = Platform::Testing::MakeHostWindow(400, 300);
        content = std::make_unique<CContent>(window->GetContentView());
        // 10 columns of 40 and 5 rows of 60 tile the 400 x 300 content exactly, with no overlap.
        for (int row = 0; row < 5; ++row)
        {
            for (int column = 0; column < 10; ++column)
            {
                auto widget = std::make_unique<CFilledWidget>();
                widget->SetPosition(Core::C2DPoint(column * 40, row * 60));
                widget->SetSize(Core::C2DSize(40, 60));
                widget->CreateInWidget(*content);
                widgets.push_back(std::move(widget));
            }
        }
        // Paints everything once here, so the first timed pass doesn't include the initial
        // display.
        Platform::Send<void>(window, "displayIfNeeded");
    }
    ~CScene()
    {
        // Torn down from the inside out: widgets, then the content they were created in, then the
        // window. The final drain runs what closing queued, so it doesn't spill into the next
        // benchmark.
        widgets.clear();
        content.reset();
        Platform::Send<void>(window, "close");
        window->Release();
        Drain();
    }

    // Runs what is queued on the main run loop.
    static void Drain()
    {
        // With a zero timeout and a return after each handled source, a pass serves at most one
        // source and never waits. The first pass that handles none ends the loop.
        while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.0, true) == kCFRunLoopRunHandledSource)
        {
        }
    }

    NSWindow* window;
    std::unique_ptr<CContent> content;
    std::vector<std::unique_ptr<CFilledWidget>> widgets;
};

void BM_DisplayWholeWindow(benchmark::State& state)
{
    CScene scene;
    for (auto _ : state)
        Platform::Send<void>(scene.window, "display");
}
BENCHMARK(BM_DisplayWholeWindow);

void BM_DisplayInvalidatedRectangle(benchmark::State& state)
{
    CScene scene;
    // Widgets are stored row by row, so index 12 is row 1, column 2, at (80, 60).
    GUI::IWidget* widget = scene.widgets[12].get();
    for (auto _ : state)
    {
        // Marks a fresh area in each pass, since displayIfNeeded draws only what needs display.
        widget->Invalidate(Core::C2DRectangle(5, 5, 10, 10));
        Platform::Send<void>(scene.window, "displayIfNeeded");
    }
}
BENCHMARK(BM_DisplayInvalidatedRectangle);

struct CNothing
{
    void Run() {}
};

void BM_InvokeAsyncAndServe(benchmark::State& state)
{
    CScene scene;
    // Clears what building the scene queued, so the loop times only its own command.
    CScene::Drain();
    CNothing nothing;
    Core::TCommand<CNothing> command(&nothing, &CNothing::Run);
    System::IThreadInvoker* invoker = scene.widgets[0]->GetThreadInvoker();
    for (auto _ : state)
    {
        invoker->InvokeAsync(&command, false);
        // Serves the command before the same object is queued again or leaves scope.
        CScene::Drain();
    }
}
BENCHMARK(BM_InvokeAsyncAndServe);

} // namespace
