#include "gui/widgets/ImageGroupBox.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/tests/support/Probe.h"
#include "gui/tests/support/LightTestSupport.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using GUI::Testing::CInvalidations;
using GUI::Testing::operator<<;
using Graphics::CDIBBitmap;
using Graphics::Testing::CCanvas;
using namespace GroupBox;

// An opaque picture whose pixel (x, y) has the red component red(x).
std::unique_ptr<CDIBBitmap> Picture(int width, int height, std::function<int(int)> red)
{
    std::unique_ptr<CDIBBitmap> bitmap(new CDIBBitmap(C2DSize(width, height), 32));
    unsigned char* data = static_cast<unsigned char*>(bitmap->GetData());
    const std::size_t row = CCanvas::RowOf(*bitmap);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const std::uint32_t word = 0xFF000000u | std::uint32_t(red(x)) << 16;
            std::memcpy(data + y * row + 4 * x, &word, 4);
        }
    return bitmap;
}

// Piece i is filled with red 20 (i + 1); the corners are 10 x 10, the top
// and bottom edges 4 x 10, the left and right edges 10 x 4, the centre 4 x 4.
int RedOf(int piece) { return 20 * (piece + 1); }

class GroupBoxTest : public ::testing::Test
{
protected:
    GroupBoxTest()
    {
        const C2DSize sizes[kPiecesCount] = {{10, 10}, {4, 10}, {10, 10}, {10, 4}, {4, 4},
                                             {10, 4},  {10, 10}, {4, 10}, {10, 10}};
        for (int i = 0; i < kPiecesCount; ++i)
        {
            const int red = RedOf(i);
            pictures.push_back(Picture(sizes[i].width, sizes[i].height, [red](int) { return red; }));
        }
    }

    void FillAll()
    {
        for (int i = 0; i < kPiecesCount; ++i)
            Drawer().SetPieceImage(i, *pictures[i]);
    }
    CImageGroupBoxGraphics& Drawer() { return box.GetDrawer(); }
    int RedAt(const CCanvas& canvas, int x, int y) const { return canvas.Word(x, y) >> 16 & 0xFF; }

    CGUIImageGroupBox box;
    std::vector<std::unique_ptr<CDIBBitmap>> pictures;
};

TEST_F(GroupBoxTest, TheCornersKeepTheirSizeAndTheRestFillsTheGaps)
{
    struct SCase
    {
        const char* name;
        C2DSize size;
        C2DRectangle expected[kPiecesCount];
    };
    const SCase cases[] = {
        {"100 x 50",
         {100, 50},
         {{0, 0, 10, 10}, {10, 0, 80, 10}, {90, 0, 10, 10},
          {0, 10, 10, 30}, {10, 10, 80, 30}, {90, 10, 10, 30},
          {0, 40, 10, 10}, {10, 40, 80, 10}, {90, 40, 10, 10}}},
        // Smaller than two corners: the gaps close and the corners overlap.
        {"15 x 15",
         {15, 15},
         {{0, 0, 10, 10}, {10, 0, 0, 10}, {5, 0, 10, 10},
          {0, 10, 10, 0}, {10, 10, 0, 0}, {5, 10, 10, 0},
          {0, 5, 10, 10}, {10, 5, 0, 10}, {5, 5, 10, 10}}},
        {"negative", {-5, 30}, {{0, 0, 10, 10}, {10, 0, 0, 10}, {-10, 0, 10, 10},
                                {0, 10, 10, 10}, {10, 10, 0, 10}, {-10, 10, 10, 10},
                                {0, 20, 10, 10}, {10, 20, 0, 10}, {-10, 20, 10, 10}}},
    };
    FillAll();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        box.SetSize(c.size);
        for (int i = 0; i < kPiecesCount; ++i)
            EXPECT_EQ(Drawer().GetPieceRectangle(i), c.expected[i]) << "piece " << i;
    }
    EXPECT_EQ(Drawer().GetSize(), C2DSize(0, 30));
}

TEST_F(GroupBoxTest, EachPieceIsDrawnOnlyInsideItsRectangle)
{
    FillAll();
    box.SetSize(C2DSize(100, 50));
    CCanvas canvas(100, 50);
    Drawer().Draw(*canvas);
    const struct
    {
        int x, y, piece;
    } probes[] = {{0, 0, kTopLeft},     {9, 9, kTopLeft},    {10, 0, kTop},         {89, 9, kTop},
                  {90, 0, kTopRight},   {0, 10, kLeft},      {9, 39, kLeft},        {50, 25, kCenter},
                  {10, 10, kCenter},    {89, 39, kCenter},   {99, 39, kRight},      {0, 49, kBottomLeft},
                  {50, 45, kBottom},    {90, 40, kBottomRight}, {99, 49, kBottomRight}};
    for (const auto& p : probes)
        EXPECT_EQ(RedAt(canvas, p.x, p.y), RedOf(p.piece)) << p.x << ", " << p.y;
}

TEST_F(GroupBoxTest, EdgesAreTiledUnlessStretched)
{
    FillAll();
    // A top edge of two columns of 2: red 30 on the left, 60 on the right.
    std::unique_ptr<CDIBBitmap> stripes = Picture(4, 10, [](int x) { return x < 2 ? 30 : 60; });
    Drawer().SetPieceImage(kTop, *stripes);
    box.SetSize(C2DSize(100, 50));
    CCanvas tiled(100, 50);
    Drawer().Draw(*tiled);
    // Tiled from the edge's left end: each 4 pixels repeat it.
    for (int x : {10, 11, 14, 50, 86})
        EXPECT_EQ(RedAt(tiled, x, 5), 30) << x;
    for (int x : {12, 13, 16, 52, 89})
        EXPECT_EQ(RedAt(tiled, x, 5), 60) << x;

    CInvalidations seen(Drawer().GetInvalidateEventProvider());
    Drawer().SetDrawMode(2);
    Drawer().SetDrawMode(2);
    EXPECT_EQ(seen.rectangles, std::vector<C2DRectangle>{C2DRectangle(0, 0, 100, 50)});
    CCanvas stretched(100, 50);
    Drawer().Draw(*stretched);
    // Stretched over 80 pixels: each column of 2 spans 40 (probed at the
    // middle of each column's span); the corners stay tiled at their size.
    EXPECT_EQ(RedAt(stretched, 30, 5), 30);
    EXPECT_EQ(RedAt(stretched, 70, 5), 60);
    EXPECT_EQ(RedAt(stretched, 5, 5), RedOf(kTopLeft));
    EXPECT_EQ(RedAt(stretched, 95, 45), RedOf(kBottomRight));
    EXPECT_EQ(Drawer().GetDrawMode(), 2);
}

TEST_F(GroupBoxTest, ANewPictureInvalidatesTheWholeBoxAndWaitsForTheNextLayout)
{
    FillAll();
    box.SetSize(C2DSize(100, 50));
    CInvalidations seen(Drawer().GetInvalidateEventProvider());
    std::unique_ptr<CDIBBitmap> wide = Picture(20, 20, [](int) { return 1; });
    Drawer().SetPieceImage(kTopLeft, *wide);
    EXPECT_EQ(seen.rectangles, std::vector<C2DRectangle>{C2DRectangle(0, 0, 100, 50)});
    EXPECT_EQ(Drawer().GetPieceRectangle(kTop), C2DRectangle(10, 0, 80, 10));
    // The same size lays the pieces out again.
    box.SetSize(C2DSize(100, 50));
    EXPECT_EQ(Drawer().GetPieceRectangle(kTop), C2DRectangle(20, 0, 70, 10));
    // Out of range: ignored.
    Drawer().SetPieceImage(9, *wide);
    Drawer().SetPieceImage(-1, *wide);
    EXPECT_EQ(seen.rectangles.size(), 1u);
}

TEST_F(GroupBoxTest, TransparencyFollowsTheMissingAndSeeThroughPieces)
{
    EXPECT_TRUE(Drawer().IsTransparent());
    Drawer().SetPieceImage(kCenter, *pictures[kCenter]);
    // The eight pieces without pictures let the background through.
    EXPECT_TRUE(Drawer().IsTransparent());
    FillAll();
    EXPECT_FALSE(Drawer().IsTransparent());
    Drawer().SetPieceAlphaImage(kRight, *pictures[kRight], nullptr, 128);
    EXPECT_TRUE(Drawer().IsTransparent());
}

TEST_F(GroupBoxTest, TheMouseGoesToTheWidgetsInside)
{
    EXPECT_FALSE(box.IsMouseSensitive());
    FillAll();
    box.SetSize(C2DSize(15, 15));
    // A piece closed to nothing is hit nowhere, even where its tiling would
    // repeat; the corners are hit where they lie.
    EXPECT_TRUE(Drawer().HitTest(C2DPoint(12, 2)));
    EXPECT_TRUE(Drawer().HitTest(C2DPoint(2, 12)));
    EXPECT_FALSE(Drawer().HitTest(C2DPoint(20, 2)));
    EXPECT_TRUE(Drawer().SetOpacity(0.5));
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
