#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "foundation/core/EventProvider.h"
#include "foundation/core/Value.h"
#include "graphics/Bitmap.h"
#include "graphics/FontManager.h"
#include "graphics/TextDrawer.h"

using namespace Tavrel;

namespace {

class CFixedText : public Core::TIConstValue<const char*>
{
public:
    explicit CFixedText(const char* text) : m_text(text) {}
    Core::IEventProvider& GetValueChangedEvent() const override { return m_changed; }
    const char* GetValue() const override { return m_text.c_str(); }

private:
    std::string m_text;
    mutable Core::CEventProvider m_changed;
};

// A label drawn in a box of 60 pixels: arg 0 fits, arg 1 is shortened with
// "..." (one measurement per removed character).
void BM_TextDrawerLabel(benchmark::State& state)
{
    CFixedText text(state.range(0) == 0 ? "Gain" : "Pre-Distortion Low Cut Frequency");
    Graphics::CTextDrawer drawer(text);
    drawer.SetAutoSize(false);
    drawer.SetSize(Core::C2DSize(60, 16));
    drawer.SetFitMode(Graphics::CTextDrawer::kFitEllipsis);
    Graphics::CDIBBitmap bitmap(Core::C2DSize(60, 16), 32);
    std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
    for (auto _ : state)
    {
        drawer.Draw(*surface);
        surface->Flush();
    }
}
BENCHMARK(BM_TextDrawerLabel)->Arg(0)->Arg(1);

// A shared font whose description is unchanged hands out the entry it holds.
void BM_SharedFontLookup(benchmark::State& state)
{
    Graphics::CFontManager manager;
    Graphics::CFontDescription description;
    description.SetFamilyName("DejaVu Sans");
    description.SetSize(12, 1);
    Graphics::CSharedFont font(manager, description);
    for (auto _ : state)
        benchmark::DoNotOptimize(font.GetNativeFont());
}
BENCHMARK(BM_SharedFontLookup);

} // namespace
