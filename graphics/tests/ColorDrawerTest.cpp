/*
 * Checks a drawer that fills its own area with one colour, together with the size, event and
 * opacity behaviour of its graphics base. Events are observed by a listener connected to the
 * drawer's two event providers. Drawing is observed either as pixels on a real canvas or, where
 * the choice of source call matters, on a recording surface that remembers the last selection.
 * Size, colour and opacity are stored first and take effect at the next Draw.
 */
#include "graphics/ColorDrawer.h"

#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/core/Command.h"
#include "graphics/tests/support/Probe.h"
#include "graphics/tests/support/RecordingSurface.h"

namespace Tavrel {
namespace Graphics {
namespace {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Testing::CCanvas;
using Testing::CRecordingSurface;

// Records every invalidated rectangle and counts size changes.
class CListener
{
public:
    // Connects on construction and disconnects on destruction. The drawer must outlive the
    // listener, so tests declare the drawer first; without the disconnect its providers would keep
    // commands pointing at a dead object.
    explicit CListener(I2DGraphics& graphics)
        : m_graphics(graphics), m_invalidate(this, &CListener::OnInvalidate), m_resized(this, &CListener::OnResized)
    {
        graphics.GetInvalidateEventProvider().Connect(m_invalidate);
        graphics.GetSizeChangedEventProvider().Connect(m_resized);
    }
    ~CListener()
    {
        m_graphics.GetInvalidateEventProvider().DisconnectAll(&m_invalidate);
        m_graphics.GetSizeChangedEventProvider().DisconnectAll(&m_resized);
    }

    std::vector<C2DRectangle> invalidated;
    int resized = 0;

private:
    // Stores a copy, because the reference is only sure to be valid during the event.
    void OnInvalidate(const C2DRectangle& rectangle) { invalidated.push_back(rectangle); }
    void OnResized() { ++resized; }

    I2DGraphics& m_graphics;
    Core::TArgCommand<CListener, const C2DRectangle&> m_invalidate;
    Core::TCommand<CListener> m_resized;
};

TEST(GraphicsBaseTest, ANewSizeNotifiesOnceAndNeverInvalidates)
{
    CColorDrawer drawer(CColor(1, 2, 3), false);
    CListener listener(drawer);
    // 0 x 0 is already the initial size, so setting it is no change and fires nothing.
    drawer.SetSize(C2DSize(0, 0));
    EXPECT_EQ(0, listener.resized);
    drawer.SetSize(C2DSize(20, 10));
    EXPECT_EQ(1, listener.resized);
    drawer.SetSize(C2DSize(20, 10));
    EXPECT_EQ(1, listener.resized);
    drawer.SetSize(C2DSize(20, 11));
    EXPECT_EQ(2, listener.resized);
    EXPECT_EQ(C2DSize(20, 11), drawer.GetSize());
    EXPECT_TRUE(listener.invalidated.empty());
}

TEST(GraphicsBaseTest, TheBaseTakesNoOpacity)
{
    // Overrides just enough to be instantiated, so SetOpacity and GetSize run the base's own code.
    class CPlain : public C2DGraphicsBase
    {
    public:
        void Draw(IDrawSurface&) const override {}
        bool HitTest(const C2DPoint&) const override { return false; }
        bool IsTransparent() const override { return true; }
    } plain;
    for (double opacity : {0.0, 0.5, 1.0, 2.0})
        EXPECT_FALSE(plain.SetOpacity(opacity)) << opacity;
    EXPECT_EQ(C2DSize(0, 0), plain.GetSize());
}

TEST(ColorDrawerTest, ItsOwnColourFiresNothingAnotherOneEventForTheWholeArea)
{
    CColorDrawer drawer(CColor(10, 20, 30), false);
    drawer.SetSize(C2DSize(40, 25));
    CListener listener(drawer);
    // Setting the current colour again must return without an event; the next call differs by 1 in
    // blue alone, and that is enough to fire one.
    drawer.SetColor(CColor(10, 20, 30));
    EXPECT_TRUE(listener.invalidated.empty());
    drawer.SetColor(CColor(10, 20, 31));
    ASSERT_EQ(1u, listener.invalidated.size());
    EXPECT_EQ(C2DRectangle(0, 0, 40, 25), listener.invalidated[0]);
    EXPECT_EQ(CColor(10, 20, 31), drawer.GetColor());
    // Opacity and size are no reasons to invalidate.
    drawer.SetOpacity(0.3);
    drawer.SetSize(C2DSize(1, 1));
    EXPECT_EQ(1u, listener.invalidated.size());
}

TEST(ColorDrawerTest, HitTestAnswersTheConstructorsFlagEverywhere)
{
    for (bool flag : {true, false})
    {
        CColorDrawer drawer(CColor(), flag);
        drawer.SetSize(C2DSize(5, 5));
        // Two of the three points lie outside the 5 x 5 area and must get the same answer as the
        // one inside.
        for (const C2DPoint& point : {C2DPoint(2, 2), C2DPoint(-3, -7), C2DPoint(100, 0)})
            EXPECT_EQ(flag, drawer.HitTest(point)) << point.x << ", " << point.y;
        EXPECT_FALSE(drawer.IsTransparent());
    }
}

TEST(ColorDrawerTest, FillsItsSizeAndNothingElse)
{
    CColorDrawer drawer(CColor(0, 0, 255), false);
    CCanvas canvas(6, 6);
    drawer.Draw(*canvas);
    EXPECT_EQ(0u, canvas.Word(0, 0)); // 0 x 0: nothing painted yet
    drawer.SetSize(C2DSize(3, 2));
    drawer.Draw(*canvas);
    // A size of 3 x 2 covers columns 0 to 2 and rows 0 to 1, so (2, 1) is the last painted pixel,
    // and (3, 1) and (2, 2) are its first neighbours outside.
    EXPECT_EQ(0xFF0000FFu, canvas.Word(0, 0));
    EXPECT_EQ(0xFF0000FFu, canvas.Word(2, 1));
    EXPECT_EQ(0u, canvas.Word(3, 1));
    EXPECT_EQ(0u, canvas.Word(2, 2));
}

struct OpacityCase
{
    double opacity;
    // The kind of source call the drawer must make, and the alpha recorded with it; -1 goes with
    // the rgb call, which passes no alpha.
    const char* kind;
    double alpha;
};

void PrintTo(const OpacityCase& c, std::ostream* os) { *os << "opacity " << c.opacity; }

class ColorDrawerOpacityTest : public ::testing::TestWithParam<OpacityCase>
{
};

TEST_P(ColorDrawerOpacityTest, DrawsWithTheStoredOpacity)
{
    CColorDrawer drawer(CColor(255, 0, 0), true);
    drawer.SetSize(C2DSize(4, 4));
    EXPECT_TRUE(drawer.SetOpacity(GetParam().opacity));
    CRecordingSurface surface;
    drawer.Draw(surface);
    EXPECT_EQ(GetParam().kind, surface.selector.last.kind);
    EXPECT_EQ(GetParam().alpha, surface.selector.last.a);
}

// Opacities of 1.0 and 3.0 take the opaque rgb call. Lower ones take rgba with the value
// unchanged: -0.5 arrives as -0.5 and is not clamped to 0.
INSTANTIATE_TEST_SUITE_P(Opacities, ColorDrawerOpacityTest,
                         ::testing::Values(OpacityCase{1.0, "rgb", -1}, OpacityCase{0.5, "rgba", 0.5},
                                           OpacityCase{-0.5, "rgba", -0.5}, OpacityCase{3.0, "rgb", -1}));

TEST(ColorDrawerTest, HalfOpacityBlendsOverWhatIsBeneath)
{
    CColorDrawer drawer(CColor(255, 255, 255), false);
    drawer.SetSize(C2DSize(2, 2));
    drawer.SetOpacity(0.5);
    CCanvas canvas(2, 2);
    drawer.Draw(*canvas);
    EXPECT_NEAR(128, canvas.Alpha(1, 1), 1);
    // The second draw is opaque and replaces the half-covered pixels, so the result is exact and
    // needs no tolerance.
    drawer.SetOpacity(1.0);
    drawer.Draw(*canvas);
    EXPECT_EQ(0xFFFFFFFFu, canvas.Word(1, 1));
}

} // namespace
} // namespace Graphics
} // namespace Tavrel
