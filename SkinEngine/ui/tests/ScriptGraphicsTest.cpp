// The looks scripts draw, the wrapper that stands in for another look, and
// the look that draws nothing.

#include "SkinEngine/reader/SkinModel.h"
#include "SkinEngine/ui/EmptyGraphics.h"
#include "SkinEngine/ui/GraphicsWrapper.h"
#include "SkinEngine/ui/ScriptGraphics.h"
#include "foundation/core/Destroy.h"
#include "foundation/utilities/MemMessageLog.h"
#include "graphics/Bitmap.h"
#include "graphics/ColorDrawer.h"
#include "graphics/CurrentDrawSurface.h"
#include "script/ASAppScriptEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using namespace Tavrel;
using Graphics::IDrawSurface;

namespace {

// Lets a test pass a lambda where a canvas expects a script command. The canvas is given a plain
// pointer, so the tests declare the command first and it outlives the canvas.
struct CFunctionCommand : Core::ICommand
{
    // Inside the parentheses the name means the parameter, which hides the member, so the argument
    // is moved into the member.
    explicit CFunctionCommand(std::function<void()> run) : run(std::move(run)) {}
    void Execute() override { run(); }
    std::function<void()> run;
};

// A surface of its own to draw on, distinct from any other.
struct CSurface
{
    CSurface() : bitmap(Core::C2DSize(4, 4), 32), surface(bitmap.CreateDrawSurface(nullptr)) {}
    // The bitmap stays declared before the surface made from it: members are built in this order
    // and destroyed in reverse, so the surface goes first.
    Graphics::CDIBBitmap bitmap;
    std::unique_ptr<IDrawSurface> surface;
};

TEST(ScriptCanvas, TheScriptSeesTheCanvasSurfaceOnlyWhileItDrawsAndNestedCanvasesRestoreTheOuterOne)
{
    CSurface outerSurface;
    CSurface innerSurface;
    std::vector<IDrawSurface*> seen;
    CFunctionCommand innerScript([&] { seen.push_back(Graphics::GetCurrentDrawSurface()); });
    CScriptCanvasGraphics inner(&innerScript, false, false);
    // The inner canvas is drawn in the middle of the outer script, and the surface is noted before
    // and after it. The third entry in the list is what proves that the inner draw restored the
    // outer surface rather than clearing it.
    CFunctionCommand outerScript([&] {
        seen.push_back(Graphics::GetCurrentDrawSurface());
        inner.Draw(*innerSurface.surface);
        seen.push_back(Graphics::GetCurrentDrawSurface());
    });
    CScriptCanvasGraphics outer(&outerScript, false, false);

    // The current surface is state kept outside the canvases, so one left behind by an earlier
    // draw would show up here.
    ASSERT_EQ(nullptr, Graphics::GetCurrentDrawSurface()) << "no surface before any draw";
    outer.Draw(*outerSurface.surface);
    EXPECT_EQ((std::vector<IDrawSurface*>{outerSurface.surface.get(), innerSurface.surface.get(),
                                          outerSurface.surface.get()}),
              seen);
    EXPECT_EQ(nullptr, Graphics::GetCurrentDrawSurface());

    // Drawn inside a surface someone else made current, that one comes back.
    IDrawSurface* previous = Graphics::SetCurrentDrawSurface(innerSurface.surface.get());
    seen.clear();
    inner.Draw(*outerSurface.surface);
    EXPECT_EQ(std::vector<IDrawSurface*>{outerSurface.surface.get()}, seen);
    EXPECT_EQ(innerSurface.surface.get(), Graphics::GetCurrentDrawSurface());
    // Puts back what was current before, so that the surface of this test is not left behind as
    // the current one when it is destroyed.
    Graphics::SetCurrentDrawSurface(previous);
}

TEST(ScriptCanvas, MouseAndOpacityFollowTheElementsSwitchesWhateverThePoint)
{
    // With a canvas of 10 by 10, the first two points lie inside and the last two outside. The
    // answer has to be the same for all four, since the sensitive switch alone decides it.
    const Core::C2DPoint points[] = {{0, 0}, {5, 5}, {-3, 2}, {1000, 1000}};
    for (const bool sensitive : {false, true})
    {
        for (const bool opacity : {false, true})
        {
            // No script is needed because nothing is drawn here.
            CScriptCanvasGraphics canvas(nullptr, sensitive, opacity);
            canvas.SetSize(Core::C2DSize(10, 10));
            for (const Core::C2DPoint& point : points)
                EXPECT_EQ(sensitive, canvas.HitTest(point)) << point.x << "," << point.y;
            // The return value tells whether the look takes the opacity on itself, so it has to
            // equal the switch given to the constructor.
            EXPECT_EQ(opacity, canvas.SetOpacity(0.5));
            EXPECT_TRUE(canvas.IsTransparent());
        }
    }
}

TEST(ScriptCanvas, ADisconnectedCanvasOrScriptObjectRunsNothing)
{
    int runs = 0;
    CFunctionCommand script([&] { ++runs; });
    CSurface surface;
    CScriptCanvasGraphics canvas(&script, true, false);
    C3DGLScriptObject object(&script);
    canvas.Draw(*surface.surface);
    object.Draw();
    // One run comes from the canvas and one from the 3D object; both share the script and its
    // counter.
    EXPECT_EQ(2, runs);
    canvas.Disconnect();
    object.Disconnect();
    canvas.Draw(*surface.surface);
    object.Draw();
    // Disconnecting cuts the link to the script, not the ability to be drawn: later draws are
    // still allowed and simply do nothing.
    EXPECT_EQ(2, runs);
    EXPECT_EQ(nullptr, Graphics::GetCurrentDrawSurface());
}

// The canvas of a skin: a script of the skin model's own engine draws
// through the drawing API onto the surface the canvas is drawn on.
TEST(ScriptCanvas, ASkinScriptDrawsOnTheCanvasSurfaceUntilTheCanvasIsDisconnected)
{
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinModel model(nullptr, nullptr, &log);
    // The factory is set before the first request for the engine, which is to come from it.
    model.SetScriptEngineFactory(&AppEngineAngelScript::CASAppScriptEngineFactory::GetShared());
    AppEngine::IAppScriptEngine* engine = model.GetScriptEngine();
    ASSERT_NE(nullptr, engine);
    // The script names types of this namespace, so it is required before anything is compiled.
    engine->Require("Tv::Graphics");
    Core::ICommand* script = engine->CreateScriptCommand(
        "Tv::Graphics::Context@ c = Tv::Graphics::GetCurrentContext();"
        "c.source.SetRGB(0, 1, 0); c.path.Rectangle(1, 1, 2, 2); c.FillPath();",
        "meter", "skin.xml", 7);
    // The adapter hands the command over to the model, so the test never deletes it and the canvas
    // only borrows it.
    model.AdoptObject(new CoreUtilities::TDestroyAdapter<Core::ICommand>(script));
    // The stages run in this order, and the script is compiled last, before the canvas first draws
    // with it.
    ASSERT_TRUE(engine->PreCompileScriptModel(model.GetExposedObjectsDictionary()));
    ASSERT_TRUE(engine->BuildScriptModel(model.GetExposedObjectsDictionary()));
    ASSERT_TRUE(engine->CompileScripts(&log)) << (log.GetCount() > 0 ? log.GetMessages()[0].text.GetString() : "");

    CScriptCanvasGraphics canvas(script, false, false);
    // Each call draws on a new bitmap, so the second result cannot contain pixels left from the
    // first. The 16 pixels are copied out because the bitmap ends with the call.
    const auto draw = [&canvas]() {
        Graphics::CDIBBitmap bitmap(Core::C2DSize(4, 4), 32);
        {
            std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
            canvas.Draw(*surface);
        }
        const auto* pixels = static_cast<const std::uint32_t*>(bitmap.GetData());
        return std::vector<std::uint32_t>(pixels, pixels + 16);
    };
    const std::vector<std::uint32_t> drawn = draw();
    // A pixel's index is y * 4 + x. The rectangle covers columns and rows 1 and 2, so indexes 5
    // and 10 are opaque green, while the corners at 0 and 15 stay untouched.
    EXPECT_EQ(0xFF00FF00u, drawn[1 * 4 + 1]);
    EXPECT_EQ(0xFF00FF00u, drawn[2 * 4 + 2]);
    EXPECT_EQ(0u, drawn[0]);
    EXPECT_EQ(0u, drawn[3 * 4 + 3]);
    EXPECT_EQ(0, log.GetCount(Core::IMessageLog::kError));

    canvas.Disconnect();
    EXPECT_EQ(std::vector<std::uint32_t>(16, 0u), draw());
    model.Clear();
}

// A canvas whose script was aborted at the engine's time or memory limit
// does not stall every later redraw: it runs the script no more until the
// command gets another script. A script that only failed runs again.
TEST(ScriptCanvas, AnAbortedScriptIsNotRunAgainUntilItsScriptChanges)
{
    struct SCase
    {
        const char* text;
        bool stops;
        const char* error;
    };
    // Every script counts itself first, so even an aborted run is seen. The loop meets the time
    // limit; 200,000,000 doubles of 8 bytes need about 1.6 GB, far above the 128 MiB limit; index
    // 1 of an empty array is an ordinary exception, which must not stop the canvas.
    const SCase cases[] = {
        {"++draws; while (true) {}", true, "Aborted: the script ran longer than 0.05 s in skin.xml("},
        {"++draws; array<double> a(200000000); a[0] = 1;", true,
         "Aborted: the script took more than 128 MiB of memory in skin.xml("},
        {"++draws; array<int> a; a[1] = 0;", false, "Exception: Index out of bounds in skin.xml("},
        {"++draws;", false, nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        CoreUtilities::CMemMessageLog log;
        AppEngine::CSkinModel model(nullptr, nullptr, &log);
        model.SetScriptEngineFactory(&AppEngineAngelScript::CASAppScriptEngineFactory::GetShared());
        // The concrete engine type is needed to reach the time limit and to register a property,
        // which the general interface is not used for here.
        auto* engine = dynamic_cast<AppEngineAngelScript::CASAppScriptEngine*>(model.GetScriptEngine());
        ASSERT_NE(nullptr, engine);
        ASSERT_TRUE(engine->GetScriptEngine().SetTimeLimit(0.05));
        int draws = 0;
        // The script variable is this very C++ integer, so the test reads the count directly. It
        // is registered before compiling because all the scripts use the name.
        ASSERT_TRUE(engine->GetScriptEngine().RegisterGlobalProperty("int draws", &draws));
        Core::ICommand* script = engine->CreateScriptCommand(c.text, "canvas", "skin.xml", 7);
        model.AdoptObject(new CoreUtilities::TDestroyAdapter<Core::ICommand>(script));
        ASSERT_TRUE(engine->PreCompileScriptModel(model.GetExposedObjectsDictionary()));
        ASSERT_TRUE(engine->BuildScriptModel(model.GetExposedObjectsDictionary()));
        ASSERT_TRUE(engine->CompileScripts(&log));

        CScriptCanvasGraphics canvas(script, false, false);
        CSurface surface;
        for (int i = 0; i < 3; ++i)
            canvas.Draw(*surface.surface);
        EXPECT_EQ(c.stops ? 1 : 3, draws);
        EXPECT_EQ(c.stops, canvas.IsScriptStopped());
        const int errors = log.GetCount(Core::IMessageLog::kError);
        // No failure gives 0 messages and an abort gives 1, since the later draws no longer run
        // the script. The plain exception comes from each of the three draws and gives 3.
        EXPECT_EQ(c.error == nullptr ? 0 : c.stops ? 1 : 3, errors) << "an abort is reported once";
        if (c.error != nullptr && errors > 0)
        {
            // Position 0 means the message begins with the expected text; the place in the script
            // that follows the bracket is left open.
            EXPECT_EQ(0u, std::string(log.GetMessages().back().text.GetString()).find(c.error))
                << log.GetMessages().back().text.GetString();
        }

        // Another script runs again.
        auto* command = dynamic_cast<AngelScriptEngine::CASCommand*>(script);
        ASSERT_NE(nullptr, command);
        // A new script in the same command is what lifts the stop. It adds 10, so the count
        // becomes 1 + 10 = 11 after an abort and 3 + 10 = 13 otherwise; an abort that still held
        // would leave it at 1.
        command->SetScript(engine->GetScriptEngine().CompileScript("draws += 10;"), true);
        canvas.Draw(*surface.surface);
        EXPECT_EQ(c.stops ? 11 : 13, draws);
        EXPECT_FALSE(canvas.IsScriptStopped());
        model.Clear();
    }
}

TEST(EmptyGraphics, OnlyAnAreaThatTakesTheMouseIsHitAndOnlyInsideIt)
{
    struct SCase
    {
        Core::C2DSize size;
        bool hitByArea;
        Core::C2DPoint point;
        bool hit;
    };
    // The area is half open. A size of 10 by 5 is hit for x 0 to 9 and y 0 to 4, so (9, 4) hits
    // but (10, 0) and (0, 5) miss. A size of 0 by 0 has no point inside, not even its origin, and
    // without hitByArea even (3, 3) misses.
    const SCase cases[] = {
        {{0, 0}, true, {0, 0}, false},    {{10, 5}, true, {0, 0}, true},    {{10, 5}, true, {9, 4}, true},
        {{10, 5}, true, {10, 0}, false},  {{10, 5}, true, {0, 5}, false},   {{10, 5}, true, {-1, 2}, false},
        {{10, 5}, false, {3, 3}, false},
    };
    for (const SCase& c : cases)
    {
        Graphics::C2DEmptyGraphics empty(c.size, true, c.hitByArea);
        EXPECT_EQ(c.hit, empty.HitTest(c.point))
            << c.size.width << "x" << c.size.height << " at " << c.point.x << "," << c.point.y;
    }
    Graphics::C2DEmptyGraphics opaque(Core::C2DSize(), false, false);
    EXPECT_FALSE(opaque.IsTransparent());
    EXPECT_TRUE(opaque.SetOpacity(0.3));
}

struct CInvalidations
{
    // The width serves as a tag that tells which trigger got through, so the list shows both the
    // source and the order of the invalidations.
    void Count(const Core::C2DRectangle& rectangle) { seen.push_back(rectangle.width); }
    std::vector<int> seen;
};

// A drawer whose invalidations a test can trigger.
class CTriggeredDrawer : public Graphics::CColorDrawer
{
public:
    CTriggeredDrawer() : Graphics::CColorDrawer(Graphics::CColor(1, 2, 3), 1) {}
    void Trigger(int width) { Invalidate(Core::C2DRectangle(0, 0, width, 1)); }
};

TEST(GraphicsWrapper, WithoutALookItIsAnEmptyTransparentAreaThatAppliesOpacity)
{
    AppEngine::GraphicsWrapper wrapper;
    CSurface surface;
    wrapper.Draw(*surface.surface);
    EXPECT_TRUE(wrapper.IsTransparent());
    EXPECT_EQ(Core::C2DSize(0, 0), wrapper.GetSize());
    EXPECT_TRUE(wrapper.SetOpacity(0.5));
    EXPECT_FALSE(wrapper.HitTest(Core::C2DPoint(0, 0)));
    // With no look to receive it the size is dropped, not remembered, so the wrapper still reports
    // 0 by 0.
    wrapper.SetSize(Core::C2DSize(10, 10));
    EXPECT_EQ(Core::C2DSize(0, 0), wrapper.GetSize()) << "nothing to size";
}

TEST(GraphicsWrapper, ExchangingTheLookMovesTheForwardingToTheNewOne)
{
    AppEngine::GraphicsWrapper wrapper;
    CInvalidations invalidations;
    Core::TArgCommand<CInvalidations, const Core::C2DRectangle&> listener(&invalidations, &CInvalidations::Count);
    // The listeners connect to the wrapper once, before it has any look, and stay connected
    // through each exchange; it is the wrapper that changes which look it listens to.
    wrapper.GetInvalidateEventProvider().Connect(listener);
    struct CSizes : Core::ICommand
    {
        int count = 0;
        void Execute() override { ++count; }
    } sizes;
    wrapper.GetSizeChangedEventProvider().Connect(sizes);

    auto* first = new CTriggeredDrawer;
    auto* second = new CTriggeredDrawer;
    // SetGraphics returns the look it replaces, here none. The wrapper does not take ownership, so
    // the test keeps both pointers and deletes them itself.
    EXPECT_EQ(nullptr, wrapper.SetGraphics(first));
    wrapper.SetSize(Core::C2DSize(8, 8));
    EXPECT_EQ(Core::C2DSize(8, 8), first->GetSize());
    EXPECT_EQ(1, sizes.count);
    EXPECT_FALSE(wrapper.IsTransparent());
    EXPECT_TRUE(wrapper.HitTest(Core::C2DPoint(1, 1)));
    first->Trigger(1);

    EXPECT_EQ(first, wrapper.SetGraphics(second));
    // The old look still raises its event, but the wrapper no longer passes it on. Of the tags 1,
    // 2 and 3 only 1 and 3 arrive.
    first->Trigger(2);
    second->Trigger(3);
    first->SetSize(Core::C2DSize(1, 1));
    // The count is still the 1 from sizing the first look, so exchanging looks does not raise a
    // size event by itself either.
    EXPECT_EQ(1, sizes.count) << "the old look's size no longer reaches the listeners";
    second->SetSize(Core::C2DSize(2, 2));
    EXPECT_EQ(2, sizes.count);
    EXPECT_EQ(Core::C2DSize(2, 2), wrapper.GetSize());
    EXPECT_EQ(std::vector<int>({1, 3}), invalidations.seen);

    // Taking the look out also ends the forwarding, which is why tag 4 is missing below. Both
    // looks are deleted only after the wrapper has let go of them.
    EXPECT_EQ(second, wrapper.SetGraphics(nullptr));
    second->Trigger(4);
    EXPECT_EQ(std::vector<int>({1, 3}), invalidations.seen);
    delete first;
    delete second;
    // The listeners are declared after the wrapper and so are destroyed before it; disconnecting
    // them keeps the wrapper from holding pointers to dead objects.
    wrapper.GetInvalidateEventProvider().DisconnectAll(&listener);
    wrapper.GetSizeChangedEventProvider().DisconnectAll(&sizes);
}

} // namespace
