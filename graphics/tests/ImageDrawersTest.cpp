/*
 * Drives the image drawers through small canvases and compares pixel words, hit tests, sizes and
 * invalidate events with values worked out by hand. Pictures are built in memory: NamedPicture
 * colours each pixel by its own position, so a pixel on the canvas tells which source pixel it
 * came from, and Filled gives one word throughout. CInvalidations listens to a drawer and collects
 * the rectangles it reports. A typical test sets the picture, the mode or frame and the size,
 * draws into a fresh canvas and reads words back, zero meaning that nothing was painted there.
 */
#include "graphics/ImageDrawers.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/tests/support/Probe.h"

namespace Tavrel {
namespace Graphics {
namespace {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Testing::CCanvas;

// Opaque pixels that name their position: red x, green y.
std::uint32_t Named(int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x) << 16 | y << 8 | 0x01; }

// Rows are written as exactly 4 * width bytes, one after the other. Both sides must stay at 256 or
// below: a y of 256 would carry into the red byte of Named and make two positions look alike.
std::unique_ptr<CDIBBitmap> NamedPicture(int width, int height)
{
    std::unique_ptr<CDIBBitmap> bitmap(new CDIBBitmap(C2DSize(width, height), 32));
    unsigned char* data = static_cast<unsigned char*>(bitmap->GetData());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const std::uint32_t word = Named(x, y);
            std::memcpy(data + 4 * (y * width + x), &word, 4);
        }
    return bitmap;
}

// The word is stored as given, so a half-transparent colour has to be passed premultiplied, as
// 0x80000080 is for blue.
std::unique_ptr<CDIBBitmap> Filled(int width, int height, std::uint32_t word)
{
    std::unique_ptr<CDIBBitmap> bitmap(new CDIBBitmap(C2DSize(width, height), 32));
    unsigned char* data = static_cast<unsigned char*>(bitmap->GetData());
    for (int i = 0; i < width * height; ++i)
        std::memcpy(data + 4 * i, &word, 4);
    return bitmap;
}

// Records the invalidate events of a drawer.
struct CInvalidations : public Core::TIArgCommand<const C2DRectangle&>
{
    // Listens from construction on, so changes made to the drawer before this object is declared
    // are not recorded. It keeps a reference and disconnects in its destructor, so the drawer must
    // outlive it; declaring it after the drawer ensures that.
    explicit CInvalidations(I2DGraphics& graphics_) : graphics(graphics_)
    {
        graphics.GetInvalidateEventProvider().Connect(this);
    }
    ~CInvalidations() override { graphics.GetInvalidateEventProvider().DisconnectAll(this); }
    // The rectangle is copied, as the reference need not stay valid after the event.
    void Execute(const C2DRectangle& rectangle) override { rectangles.push_back(rectangle); }

    I2DGraphics& graphics;
    std::vector<C2DRectangle> rectangles;
};

// --- CImageGraphics -------------------------------------------------------------------

TEST(ImageGraphicsTest, StartsEmptyAndTransparent)
{
    CImageGraphics graphics(true);
    graphics.SetSize(C2DSize(4, 4));
    EXPECT_TRUE(graphics.IsTransparent());
    EXPECT_EQ(C2DSize(0, 0), graphics.GetImageSize());
    CCanvas canvas(4, 4);
    // Drawing without a picture has to leave the canvas at its zero words whichever mode is set.
    for (int mode : {0, 1, 2})
    {
        graphics.SetDrawMode(mode);
        graphics.Draw(*canvas);
    }
    EXPECT_EQ(0u, canvas.Word(0, 0));
    EXPECT_EQ(0u, canvas.Word(3, 3));
    // Tiling takes the point's remainder by the picture's size, and here that size is 0 x 0, so
    // the miss has to be decided without dividing.
    graphics.SetDrawMode(CImageGraphics::kTiled);
    EXPECT_FALSE(graphics.HitTest(C2DPoint(0, 0))) << "tiled over nothing";
    graphics.SetDrawMode(CImageGraphics::kPlain);
    EXPECT_FALSE(graphics.HitTest(C2DPoint(0, 0)));
}

TEST(ImageGraphicsTest, SettingAPictureFiresNothingAndKeepsTheSize)
{
    CImageGraphics graphics(true);
    CInvalidations invalidations(graphics);
    // The temporary bitmap is destroyed at the end of this statement, so the drawer cannot go on
    // referring to that object.
    graphics.SetImage(*Filled(5, 3, 0xFFFFFFFFu));
    EXPECT_TRUE(invalidations.rectangles.empty());
    EXPECT_EQ(C2DSize(0, 0), graphics.GetSize());
    EXPECT_EQ(C2DSize(5, 3), graphics.GetImageSize());
    EXPECT_FALSE(graphics.IsTransparent());
    // The object takes the picture's size only on this call; SetImage above left it at 0 x 0.
    graphics.FitSizeToImage();
    EXPECT_EQ(C2DSize(5, 3), graphics.GetSize());
    EXPECT_TRUE(graphics.SetOpacity(0.3));
    EXPECT_FALSE(graphics.IsTransparent()) << "the opacity does not count";
}

TEST(ImageGraphicsTest, ANewDrawModeInvalidatesTheWholeArea)
{
    CImageGraphics graphics(true);
    graphics.SetSize(C2DSize(7, 6));
    CInvalidations invalidations(graphics);
    // Plain is the mode a new object starts in, so setting it again is no change and fires
    // nothing.
    graphics.SetDrawMode(CImageGraphics::kPlain);
    EXPECT_TRUE(invalidations.rectangles.empty());
    graphics.SetDrawMode(CImageGraphics::kTiled);
    ASSERT_EQ(1u, invalidations.rectangles.size());
    EXPECT_EQ(C2DRectangle(0, 0, 7, 6), invalidations.rectangles[0]);
}

TEST(ImageGraphicsTest, TilesRepeatThePictureWithPartsAtTheRightAndBottom)
{
    CImageGraphics graphics(true);
    graphics.SetImage(*NamedPicture(10, 10));
    graphics.SetDrawMode(CImageGraphics::kTiled);
    // 25 x 15 over tiles of 10 x 10 gives two whole columns and one 5 wide, and one whole row and
    // one 5 high. Pixel (24, 14), for example, shows picture pixel (4, 4).
    graphics.SetSize(C2DSize(25, 15));
    // Larger than the object, so that paint beyond its right or bottom edge would show.
    CCanvas canvas(30, 20);
    graphics.Draw(*canvas);
    int wrong = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
        {
            const std::uint32_t expected = x < 25 && y < 15 ? Named(x % 10, y % 10) : 0u;
            // The count goes up for each mismatch but only the first four are printed, so a broken
            // tiling does not flood the output and the check after the loops still gives the
            // total.
            if (canvas.Word(x, y) != expected && ++wrong < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        }
    EXPECT_EQ(0, wrong);
}

TEST(ImageGraphicsTest, TiledHitsTestThePictureAtTheRemainder)
{
    CImageGraphics graphics(true);
    std::unique_ptr<CDIBBitmap> mask(new CDIBBitmap(C2DSize(10, 10), 8));
    std::unique_ptr<IRGBPixelAccess> access(mask->CreatePixelAccess());
    // The one white pixel of the mask, and so the one place in the picture that can be hit.
    access->SetPixel(C2DPoint(3, 4), CColor(255, 255, 255));
    graphics.SetImage(*Filled(10, 10, 0xFFFFFFFFu), mask.get());
    graphics.SetDrawMode(CImageGraphics::kTiled);
    graphics.SetSize(C2DSize(25, 15));
    // 23 % 10 = 3 and 14 % 10 = 4 lead to the white mask pixel, though the point lies in a cut
    // tile; x = 22 below leads to column 2 and misses.
    EXPECT_TRUE(graphics.HitTest(C2DPoint(23, 14)));
    EXPECT_TRUE(graphics.HitTest(C2DPoint(3, 4)));
    EXPECT_FALSE(graphics.HitTest(C2DPoint(22, 14)));
    // In C++ -7 % 10 is -7 and -6 % 10 is -6, which lie outside the picture. A remainder wrapped
    // to the positive side would give (3, 4) and hit, which is why this point was picked.
    EXPECT_FALSE(graphics.HitTest(C2DPoint(-7, -6))) << "negative remainders miss";
}

TEST(ImageGraphicsTest, StretchedHitsEverywhereOnlyWithTheFlag)
{
    for (bool flag : {true, false})
    {
        CImageGraphics graphics(flag);
        graphics.SetImage(*Filled(2, 2, 0xFFFFFFFFu));
        graphics.SetDrawMode(CImageGraphics::kStretched);
        graphics.SetSize(C2DSize(4, 4));
        // In this mode the constructor's flag alone decides: the points include one far outside
        // the 4 x 4 object and one just past its corner, and they answer alike.
        for (const C2DPoint& p : {C2DPoint(0, 0), C2DPoint(100, -100), C2DPoint(4, 4)})
            EXPECT_EQ(flag, graphics.HitTest(p)) << flag;
    }
}

TEST(ImageGraphicsTest, StretchedScalesWithNearestPixels)
{
    CImageGraphics graphics(true);
    graphics.SetImage(*NamedPicture(2, 2));
    graphics.SetDrawMode(CImageGraphics::kStretched);
    // Each picture pixel covers 2 x 3 canvas pixels: (3, 5) shows picture pixel (1, 1). The
    // factors differ so that swapped axes would be noticed.
    graphics.SetSize(C2DSize(4, 6));
    CCanvas canvas(4, 6);
    graphics.Draw(*canvas);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Named(x / 2, y / 3), canvas.Word(x, y)) << x << ", " << y;
}

TEST(ImageGraphicsTest, TheStretchedCacheIsPaintedOverUntilTheSizeChanges)
{
    CImageGraphics graphics(true);
    graphics.SetDrawMode(CImageGraphics::kStretched);
    graphics.SetSize(C2DSize(2, 2));
    graphics.SetImage(*Filled(1, 1, 0xFFFF0000u));
    {
        CCanvas canvas(2, 2);
        graphics.Draw(*canvas);
        EXPECT_EQ(0xFFFF0000u, canvas.Word(1, 1));
    }
    // Half-transparent blue over the cached red.
    graphics.SetImage(*Filled(1, 1, 0x80000080u));
    {
        // The canvas is new and empty, so any red found in it can only come from the drawer's
        // cache.
        CCanvas canvas(2, 2);
        graphics.Draw(*canvas);
        // Blue with alpha 0x80 leaves 127/255 of the red below: 0xFF becomes 0x7F, blue stays
        // 0x80, and the alpha adds up to 0x80 + 0x7F = 0xFF.
        EXPECT_EQ(0xFF7F0080u, canvas.Word(1, 1));
    }
    // A resize starts from cleared pixels.
    graphics.SetSize(C2DSize(3, 3));
    {
        CCanvas canvas(3, 3);
        graphics.Draw(*canvas);
        // The word is the picture's own again, with no red left from the earlier cache.
        EXPECT_EQ(0x80000080u, canvas.Word(2, 2));
    }
}

TEST(ImageGraphicsTest, PlainDrawingCutsThePictureToTheObject)
{
    CImageGraphics graphics(true);
    graphics.SetImage(*NamedPicture(5, 5));
    // Smaller than the picture on both axes; the checks read the last pixel inside and then the
    // first column and the first row outside.
    graphics.SetSize(C2DSize(3, 2));
    CCanvas canvas(6, 6);
    graphics.Draw(*canvas);
    EXPECT_EQ(Named(2, 1), canvas.Word(2, 1));
    EXPECT_EQ(0u, canvas.Word(3, 1));
    EXPECT_EQ(0u, canvas.Word(0, 2));
}

// --- CMultiFilmStripDrawer ------------------------------------------------------------

TEST(FilmStripTest, AStackedFrameShowsItsRows)
{
    CMultiFilmStripDrawer strip;
    strip.GetCatalog().SetImageCount(1);
    strip.GetCatalog().SetImage(0, *NamedPicture(40, 160));
    // The frame count must be set before FitSizeToImages, which divides the picture by it: 160 / 4
    // = 40 rows a frame.
    strip.frameCount = 4;
    strip.FitSizeToImages();
    EXPECT_EQ(C2DSize(40, 40), strip.GetSize());
    // Frame 2 starts at picture row 2 * 40 = 80 and ends at row 119.
    strip.SetFrameIndex(2);
    // One row higher than a frame: row 40 would show the start of frame 3 if the drawing were not
    // cut to the object.
    CCanvas canvas(40, 41);
    strip.Draw(*canvas);
    for (int y = 0; y < 40; y += 13)
        EXPECT_EQ(Named(7, 80 + y), canvas.Word(7, y)) << y;
    EXPECT_EQ(Named(39, 119), canvas.Word(39, 39));
    EXPECT_EQ(0u, canvas.Word(0, 40));
}

TEST(FilmStripTest, SideBySideFramesStartAtTruncatedOffsets)
{
    CMultiFilmStripDrawer strip;
    strip.GetCatalog().SetImageCount(1);
    strip.GetCatalog().SetImage(0, *NamedPicture(100, 5));
    strip.frameCount = 3;
    strip.vertical = false;
    strip.FitSizeToImages();
    EXPECT_EQ(C2DSize(33, 5), strip.GetSize());
    // 100 / 3 is 33.3, so frame 2 would start at 66.7; truncation gives 66, where rounding would
    // give 67. The frame width is truncated to 33 as well.
    const int starts[] = {0, 33, 66};
    for (int frame = 0; frame < 3; ++frame)
    {
        strip.SetFrameIndex(frame);
        CCanvas canvas(33, 5);
        strip.Draw(*canvas);
        EXPECT_EQ(Named(starts[frame], 0), canvas.Word(0, 0)) << frame;
    }
}

TEST(FilmStripTest, AFrameCountBelowOneCountsAsOne)
{
    for (int count : {0, -3})
    {
        CMultiFilmStripDrawer strip;
        strip.GetCatalog().SetImageCount(1);
        strip.GetCatalog().SetImage(0, *NamedPicture(8, 8));
        strip.frameCount = count;
        strip.FitSizeToImages();
        EXPECT_EQ(C2DSize(8, 8), strip.GetSize()) << count;
        // The index is not clamped to the frame count: frame 1 would begin at row 8, just below
        // the last row of the picture.
        strip.SetFrameIndex(1);
        CCanvas canvas(8, 8);
        strip.Draw(*canvas);
        EXPECT_EQ(0u, canvas.Word(0, 0)) << "frame 1 of one lies beyond the picture";
        EXPECT_FALSE(strip.HitTest(C2DPoint(0, 0)));
    }
}

TEST(FilmStripTest, HitsBeyondTheFrameTestTheNeighbouringFrame)
{
    CMultiFilmStripDrawer strip;
    strip.GetCatalog().SetImageCount(1);
    std::unique_ptr<CDIBBitmap> mask(new CDIBBitmap(C2DSize(4, 8), 8));
    std::unique_ptr<IRGBPixelAccess> access(mask->CreatePixelAccess());
    access->SetPixel(C2DPoint(1, 5), CColor(255, 255, 255)); // frame 1, row 1
    strip.GetCatalog().SetImage(0, *Filled(4, 8, 0xFFFFFFFFu), mask.get());
    strip.frameCount = 2;
    strip.FitSizeToImages();
    // Row 1 of frame 0 is picture row 1, where the mask was not set.
    EXPECT_FALSE(strip.HitTest(C2DPoint(1, 1)));
    EXPECT_TRUE(strip.HitTest(C2DPoint(1, 5))) << "below frame 0, inside the picture";
    strip.SetFrameIndex(1);
    // With frame 1 shown, row 1 of the object is picture row 4 + 1 = 5, the one set in the mask.
    EXPECT_TRUE(strip.HitTest(C2DPoint(1, 1)));
}

TEST(FilmStripTest, TheSamePictureInAnotherSlotInvalidatesNothing)
{
    CMultiFilmStripDrawer strip;
    const std::unique_ptr<CDIBBitmap> a = Filled(2, 2, 0xFFFFFFFFu);
    strip.GetCatalog().SetImageCount(3);
    strip.GetCatalog().SetImage(0, *a);
    strip.GetCatalog().SetImage(1, *a);
    strip.GetCatalog().SetImage(2, *Filled(2, 2, 0xFF000000u));
    strip.SetSize(C2DSize(2, 2));
    CInvalidations invalidations(strip);
    // Index 0 was current and slot 1 holds the same bitmap, so nothing visible changes; slot 2
    // then brings another picture and fires once.
    strip.SetImageIndex(1);
    EXPECT_TRUE(invalidations.rectangles.empty());
    strip.SetImageIndex(2);
    EXPECT_EQ(1u, invalidations.rectangles.size());
    // Frame 0 is current already, so the count stays at one; frame 3 below is a change and raises
    // it.
    strip.SetFrameIndex(0);
    EXPECT_EQ(1u, invalidations.rectangles.size());
    strip.SetFrameIndex(3);
    EXPECT_EQ(2u, invalidations.rectangles.size());
    EXPECT_TRUE(strip.SetOpacity(0.5));
}

// --- CMultiImageDrawer ----------------------------------------------------------------

TEST(MultiImageTest, DrawsTheChosenPictureAndInvalidatesForAnyNewIndex)
{
    CMultiImageDrawer drawer;
    const std::unique_ptr<CDIBBitmap> a = Filled(3, 2, 0xFF0000FFu);
    drawer.GetCatalog().SetImageCount(3);
    drawer.GetCatalog().SetImage(0, *a);
    drawer.GetCatalog().SetImage(1, *a);
    drawer.GetCatalog().SetImage(2, *Filled(1, 4, 0xFF00FF00u));
    // The maximum is taken for each axis apart: the width 3 comes from the first two pictures and
    // the height 4 from the third, and no single picture is 3 x 4.
    EXPECT_EQ(C2DSize(3, 4), drawer.GetMaxImageSize());
    drawer.FitSizeToImages();
    EXPECT_EQ(C2DSize(3, 4), drawer.GetSize());
    CInvalidations invalidations(drawer);
    drawer.SetImageIndex(1);
    // Here a new index is enough to fire, unlike in the film strip, where the pictures are
    // compared.
    EXPECT_EQ(1u, invalidations.rectangles.size()) << "the same picture, yet a new index";
    drawer.SetImageIndex(1);
    EXPECT_EQ(1u, invalidations.rectangles.size());
    drawer.SetImageIndex(2);
    CCanvas canvas(3, 4);
    drawer.Draw(*canvas);
    // The 1 x 4 picture sits unscaled at the top left of the 3 x 4 object, so column 0 is green
    // and column 1 stays empty and cannot be hit.
    EXPECT_EQ(0xFF00FF00u, canvas.Word(0, 3));
    EXPECT_EQ(0u, canvas.Word(1, 0));
    EXPECT_TRUE(drawer.HitTest(C2DPoint(0, 3)));
    EXPECT_FALSE(drawer.HitTest(C2DPoint(1, 0)));
    // An index past the three slots is accepted and stands for no picture: the drawer is
    // transparent and nothing is hit.
    drawer.SetImageIndex(7);
    EXPECT_TRUE(drawer.IsTransparent());
    EXPECT_FALSE(drawer.HitTest(C2DPoint(0, 0)));
}

} // namespace
} // namespace Graphics
} // namespace Tavrel
