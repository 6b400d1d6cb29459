// The process-wide current drawing surface: empty until someone draws, and
// handed back whole by whoever made another one current.

#include "graphics/Bitmap.h"
#include "graphics/CurrentDrawSurface.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tavrel;
using Graphics::IDrawSurface;

namespace {

// This holds only while no test run earlier in the process has left a surface set.
TEST(CurrentDrawSurface, NoneBeforeAnyDraw) { EXPECT_EQ(nullptr, Graphics::GetCurrentDrawSurface()); }

TEST(CurrentDrawSurface, SettingAThenBAndRestoringWhatTheSecondCallReturnedGivesABack)
{
    Graphics::CDIBBitmap bitmap(Core::C2DSize(2, 2), 32);
    std::unique_ptr<IDrawSurface> a(bitmap.CreateDrawSurface(nullptr));
    std::unique_ptr<IDrawSurface> b(bitmap.CreateDrawSurface(nullptr));
    EXPECT_EQ(nullptr, Graphics::SetCurrentDrawSurface(a.get()));
    IDrawSurface* previous = Graphics::SetCurrentDrawSurface(b.get());
    EXPECT_EQ(a.get(), previous);
    EXPECT_EQ(b.get(), Graphics::GetCurrentDrawSurface());
    // Each set call returns what was current until then, so this one puts a back and hands out b.
    EXPECT_EQ(b.get(), Graphics::SetCurrentDrawSurface(previous));
    EXPECT_EQ(a.get(), Graphics::GetCurrentDrawSurface());
    // Null must go in before the closing brace destroys both surfaces, or later code would find a
    // dangling pointer.
    EXPECT_EQ(a.get(), Graphics::SetCurrentDrawSurface(nullptr));
    EXPECT_EQ(nullptr, Graphics::GetCurrentDrawSurface());
}

} // namespace
