#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include "SkinEngine/ui/SkinWidget.h"
#include "bench/ScratchUserRoot.h"
#include "gui/GenericWindow.h"
#include "platform/corefoundation/AutoreleasePool.h"
#include "platform/corefoundation/RunLoop.h"

// Skins whose column holds many collection items, opened in a window and
// closed again as the command-line host does: the time to open them, and
// the time to take them apart, for a COLLECTION of text items, for a
// FOREACH that stands one text beside each item of another collection, and
// for items that are sub-skins. Every figure must grow no faster than
// n log n with the number of items: the time per item stays level from
// 1,000 to 10,000 items (goal: 10,000 text items open in under 2 s and
// close in under 0.5 s).

namespace {

using namespace Tavrel;

const char* const kTextItems = "<SKIN><COLUMN><COLLECTION id=\"c\" count=\"%d\"><TEXT value=\"x\"/></COLLECTION>"
                               "</COLUMN></SKIN>";
const char* const kForEachItems = "<SKIN><COLUMN><COLLECTION id=\"c\" count=\"%d\"><PARAM id=\"$item_id$.on\" "
                                  "type=\"boolean\"/></COLLECTION><FOREACH collection_id=\"c\"><TEXT value=\"x\"/>"
                                  "</FOREACH></COLUMN></SKIN>";
// Each item a sub-skin of its own, following the enclosing skin's model.
const char* const kSubSkinItems = "<SKIN><COLUMN><COLLECTION id=\"c\" count=\"%d\"><TUIML_WIDGET innerTUIML=\""
                                  "&lt;SKIN&gt;&lt;TEXT value='x'/&gt;&lt;/SKIN&gt;\"/></COLLECTION></COLUMN></SKIN>";

// A window with a skin file of `count` items, opened and closed on demand.
class CCollectionSkin
{
public:
    CCollectionSkin(const char* pattern, int count)
    {
        m_pool = Platform::AutoreleasePoolPush();
        std::string text(std::string(pattern).size() + 16, '\0');
        text.resize(static_cast<std::size_t>(std::snprintf(&text[0], text.size(), pattern, count)));
        m_path = m_root.GetPath() + "/items.xml";
        std::ofstream(m_path) << text;
        m_window.SetSize(Core::C2DSize(100, 100));
        m_window.CreateNative(nullptr);
    }
    CCollectionSkin(const CCollectionSkin&) = delete;
    CCollectionSkin& operator=(const CCollectionSkin&) = delete;
    ~CCollectionSkin()
    {
        Close();
        m_window.DestroySystemObject();
        Platform::AutoreleasePoolPop(m_pool);
    }

    bool Open()
    {
        m_widget = std::make_unique<AppEngine::CGUISkinWidget>();
        m_widget->SetShowLoadingReport(false);
        if (m_window.GetContent() == nullptr || !m_widget->Open(*m_window.GetContent(), m_path.c_str(), true))
            return false;
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
        return true;
    }
    void Close()
    {
        if (m_widget == nullptr)
            return;
        m_widget->DestroySystemObject();
        m_widget.reset();
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    }

private:
    Bench::CScratchUserRoot m_root;
    void* m_pool = nullptr;
    std::string m_path;
    GUI::CGenericWindow m_window;
    std::unique_ptr<AppEngine::CGUISkinWidget> m_widget;
};

void OpenItems(benchmark::State& state, const char* pattern)
{
    CCollectionSkin skin(pattern, static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        if (!skin.Open())
            state.SkipWithError("the skin did not load");
        state.PauseTiming();
        skin.Close();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void CloseItems(benchmark::State& state, const char* pattern)
{
    CCollectionSkin skin(pattern, static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        state.PauseTiming();
        if (!skin.Open())
            state.SkipWithError("the skin did not load");
        state.ResumeTiming();
        skin.Close();
    }
    state.SetComplexityN(state.range(0));
}

void BM_CollectionOpen(benchmark::State& state) { OpenItems(state, kTextItems); }
void BM_CollectionClose(benchmark::State& state) { CloseItems(state, kTextItems); }
void BM_ForEachOpen(benchmark::State& state) { OpenItems(state, kForEachItems); }
void BM_ForEachClose(benchmark::State& state) { CloseItems(state, kForEachItems); }
void BM_SubSkinItemsOpen(benchmark::State& state) { OpenItems(state, kSubSkinItems); }
void BM_SubSkinItemsClose(benchmark::State& state) { CloseItems(state, kSubSkinItems); }

#define TAVREL_ITEM_COUNTS ->Arg(1000)->Arg(2000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_CollectionOpen) TAVREL_ITEM_COUNTS;
BENCHMARK(BM_CollectionClose) TAVREL_ITEM_COUNTS;
BENCHMARK(BM_ForEachOpen) TAVREL_ITEM_COUNTS;
BENCHMARK(BM_ForEachClose) TAVREL_ITEM_COUNTS;
BENCHMARK(BM_SubSkinItemsOpen) TAVREL_ITEM_COUNTS;
BENCHMARK(BM_SubSkinItemsClose) TAVREL_ITEM_COUNTS;
#undef TAVREL_ITEM_COUNTS

} // namespace
