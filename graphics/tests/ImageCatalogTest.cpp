/*
 * Checks a catalog of numbered slots, each empty or holding a picture with an optional mask and
 * opacity, and the drawing and pixel helpers beside it. Filled and Grey build the bitmaps in
 * memory, and the catalog takes clones of them, so the tests can pass temporaries and follow
 * ownership through reference counts. Hit tests look at the picture's rectangle and then at the
 * mask. Slots that are empty or out of range give neutral answers and draw nothing.
 */
#include "graphics/ImageCatalog.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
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

// A 32-bit bitmap whose every pixel is `word` (premultiplied).
std::unique_ptr<CDIBBitmap> Filled(int width, int height, std::uint32_t word)
{
    // The caller owns the result. Passed as *Filled(...), it lives only to the end of that
    // statement.
    std::unique_ptr<CDIBBitmap> bitmap(new CDIBBitmap(C2DSize(width, height), 32));
    unsigned char* data = static_cast<unsigned char*>(bitmap->GetData());
    // Rows of 32-bit pixels need no padding, so the bitmap can be filled as one run of width x
    // height words.
    for (int i = 0; i < width * height; ++i)
        std::memcpy(data + 4 * i, &word, 4);
    return bitmap;
}

// An 8-bit grey bitmap of the values, row by row.
std::unique_ptr<CDIBBitmap> Grey(int width, int height, const std::vector<std::uint8_t>& values)
{
    // Rows of an 8-bit DIB are padded to four bytes, so the pixels are set through the accessor
    // and not by offset.
    std::unique_ptr<CDIBBitmap> bitmap(new CDIBBitmap(C2DSize(width, height), 8));
    // Declared after the bitmap, so it is destroyed first.
    std::unique_ptr<IRGBPixelAccess> access(bitmap->CreatePixelAccess());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The list must hold at least width x height values; the index is not checked.
            const std::uint8_t v = values[y * width + x];
            access->SetPixel(C2DPoint(x, y), CColor(v, v, v));
        }
    return bitmap;
}

// --- Hit tests ------------------------------------------------------------------------

struct HitCase
{
    int x, y;
    bool hit;
};

void PrintTo(const HitCase& c, std::ostream* os) { *os << "(" << c.x << ", " << c.y << ")"; }

class PictureHitTest : public ::testing::TestWithParam<HitCase>
{
};

TEST_P(PictureHitTest, WithoutAMaskThePictureHits)
{
    CImageCatalog catalog(1);
    // All pixels are fully transparent, yet they hit: without a mask only the rectangle counts.
    catalog.SetImage(0, *Filled(10, 10, 0));
    const HitCase& c = GetParam();
    EXPECT_EQ(c.hit, catalog.HitTest(0, C2DPoint(c.x, c.y), 0.2f, C2DPoint(0, 0)));
    // The same point relative to a moved origin.
    EXPECT_EQ(c.hit, catalog.HitTest(0, C2DPoint(c.x + 7, c.y - 3), 0.2f, C2DPoint(7, -3)));
}

// The right and bottom edges are exclusive: 9 is the last hit in a picture of 10.
INSTANTIATE_TEST_SUITE_P(Points, PictureHitTest,
                         ::testing::Values(HitCase{0, 0, true}, HitCase{9, 9, true}, HitCase{10, 5, false},
                                           HitCase{5, 10, false}, HitCase{-1, 0, false}, HitCase{0, -1, false}));

// The grey level of the tested mask pixel, the limit as a fraction of 255, and the expected
// answer.
struct MaskHitCase
{
    std::uint8_t luminance;
    float threshold;
    bool hit;
};

void PrintTo(const MaskHitCase& c, std::ostream* os) { *os << int(c.luminance) << " against " << c.threshold; }

class MaskHitTest : public ::testing::TestWithParam<MaskHitCase>
{
};

TEST_P(MaskHitTest, TheMaskLuminanceMustExceedTheThreshold)
{
    CImageCatalog catalog(1);
    // The neighbouring pixel is 255, so reading the wrong one would turn the expected misses at
    // 0.2 into hits.
    const std::unique_ptr<CDIBBitmap> mask = Grey(2, 1, {GetParam().luminance, 255});
    catalog.SetImage(0, *Filled(2, 1, 0xFFFFFFFFu), mask.get());
    EXPECT_EQ(GetParam().hit, catalog.HitTest(0, C2DPoint(0, 0), GetParam().threshold, C2DPoint(0, 0)));
}

// 50 / 255 = 0.196 misses. 51 / 255 is 0.2 on paper and must hit, so this case is sensitive to any
// change in the float arithmetic. 255 against 1.0 is exactly equal and misses, and a limit below
// zero lets even black hit.
INSTANTIATE_TEST_SUITE_P(Luminances, MaskHitTest,
                         ::testing::Values(MaskHitCase{50, 0.2f, false}, MaskHitCase{51, 0.2f, true},
                                           MaskHitCase{0, 0.2f, false}, MaskHitCase{255, 0.2f, true},
                                           MaskHitCase{255, 1.0f, false}, MaskHitCase{0, -0.1f, true}));

TEST(ImageCatalogTest, AMaskSmallerThanThePictureLimitsTheHits)
{
    CImageCatalog catalog(1);
    const std::unique_ptr<CDIBBitmap> mask = Grey(1, 1, {255});
    catalog.SetImage(0, *Filled(4, 4, 0xFFFFFFFFu), mask.get());
    EXPECT_TRUE(catalog.HitTest(0, C2DPoint(0, 0), 0.2f, C2DPoint(0, 0)));
    // The point lies inside the 4 x 4 picture but outside the 1 x 1 mask, and that is a miss.
    EXPECT_FALSE(catalog.HitTest(0, C2DPoint(1, 0), 0.2f, C2DPoint(0, 0)));
}

// --- Slots ----------------------------------------------------------------------------

TEST(ImageCatalogTest, SlotsOutsideTheCountAreIgnored)
{
    CImageCatalog catalog(2);
    const std::unique_ptr<CDIBBitmap> picture = Filled(3, 2, 0xFFFFFFFFu);
    catalog.SetImage(2, *picture);
    catalog.SetImage(-1, *picture);
    // Both calls were refused before anything was cloned.
    EXPECT_EQ(1, picture->GetReferenceCount());
    // Indices 0 and 1 are valid but empty, -1 and 2 are out of range; all four must answer alike.
    for (int index : {-1, 0, 1, 2})
    {
        EXPECT_TRUE(catalog.IsTransparent(index)) << index;
        EXPECT_EQ(C2DSize(0, 0), catalog.GetImageSize(index)) << index;
        EXPECT_EQ(nullptr, catalog.GetImage(index)) << index;
        EXPECT_FALSE(catalog.HitTest(index, C2DPoint(0, 0), 0.2f, C2DPoint(0, 0))) << index;
    }
    CCanvas canvas(4, 4);
    catalog.Draw(0, *canvas, C2DPoint(0, 0), 1.0);
    catalog.DrawPart(5, *canvas, C2DRectangle(0, 0, 3, 2), C2DPoint(0, 0), 1.0);
    // The canvas starts at zero, so any drawing would show here.
    EXPECT_EQ(0u, canvas.Word(0, 0));
}

TEST(ImageCatalogTest, ElementsTellTheirTransparency)
{
    CImageCatalog catalog(3);
    const std::unique_ptr<CDIBBitmap> picture = Filled(3, 2, 0xFFFFFFFFu);
    catalog.SetImage(0, *picture);
    catalog.SetAlphaImage(1, *picture, nullptr, 255);
    EXPECT_FALSE(catalog.IsTransparent(0));
    EXPECT_TRUE(catalog.IsTransparent(1)) << "an alpha element, even at 255";
    EXPECT_TRUE(catalog.IsTransparent(2)) << "an empty slot";
    EXPECT_EQ(C2DSize(3, 2), catalog.GetImageSize(1));
    // The slots hold different kinds of element, but both are clones of one bitmap.
    EXPECT_TRUE(catalog.IsSameImage(0, 1));
    EXPECT_FALSE(catalog.IsSameImage(0, 2));
    // Index 3 is just past the end and compares as not the same.
    EXPECT_FALSE(catalog.IsSameImage(0, 3));
}

TEST(ImageCatalogTest, ElementsHoldTheirOwnClones)
{
    const std::unique_ptr<CDIBBitmap> picture = Filled(2, 2, 0xFFFFFFFFu);
    // The mask is black throughout, which does not matter here as only its references are counted.
    const std::unique_ptr<CDIBBitmap> mask = Grey(2, 2, {0, 0, 0, 0});
    {
        // The inner block ends the catalog's life, so the checks after it see what its destructor
        // released.
        CImageCatalog catalog(2);
        catalog.SetImage(0, *picture, mask.get());
        catalog.SetAlphaImage(1, *picture, nullptr, 10);
        // The test's own reference plus one clone in each slot; the mask is used by slot 0 only.
        EXPECT_EQ(3, picture->GetReferenceCount());
        EXPECT_EQ(2, mask->GetReferenceCount());
        catalog.SetImage(1, *Filled(1, 1, 0));
        EXPECT_EQ(2, picture->GetReferenceCount()) << "a replaced element goes";
    }
    EXPECT_EQ(1, picture->GetReferenceCount());
    EXPECT_EQ(1, mask->GetReferenceCount());
}

TEST(DynamicImageCatalogTest, CutSlotsAreDeletedAndNewOnesEmpty)
{
    const std::unique_ptr<CDIBBitmap> picture = Filled(2, 2, 0xFFFFFFFFu);
    CDynamicImageCatalog catalog(5);
    for (int i = 0; i < 5; ++i)
        catalog.SetImage(i, *picture);
    // Five clones and the test's own reference.
    EXPECT_EQ(6, picture->GetReferenceCount());
    catalog.SetImageCount(2);
    EXPECT_EQ(2, catalog.GetImageCount());
    // Slots 2 to 4 gave up their clones: 6 - 3 = 3.
    EXPECT_EQ(3, picture->GetReferenceCount());
    // Growing back must not bring the old pictures back, while the slots that were never cut keep
    // theirs.
    catalog.SetImageCount(5);
    EXPECT_EQ(5, catalog.GetImageCount());
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(nullptr, catalog.GetImage(i)) << i;
    EXPECT_NE(nullptr, catalog.GetImage(1));
    catalog.SetImageCount(0);
    EXPECT_EQ(1, picture->GetReferenceCount());
}

// --- Drawing --------------------------------------------------------------------------

TEST(ImageCatalogTest, AnAlphaElementMultipliesTheOpacity)
{
    CImageCatalog catalog(1);
    // The element's opacity is a byte and the caller's a factor: 128 x 0.5 = 64.
    catalog.SetAlphaImage(0, *Filled(1, 1, 0xFFFFFFFFu), nullptr, 128);
    CCanvas canvas(1, 1);
    catalog.Draw(0, *canvas, C2DPoint(0, 0), 0.5);
    EXPECT_EQ(64, canvas.Alpha(0, 0));
}

// The caller's opacity and the alpha that a white opaque pixel leaves on an empty canvas.
struct OpacityCase
{
    double opacity;
    int alpha;
};

void PrintTo(const OpacityCase& c, std::ostream* os) { *os << "opacity " << c.opacity; }

class PlainElementOpacityTest : public ::testing::TestWithParam<OpacityCase>
{
};

TEST_P(PlainElementOpacityTest, DrawsAtTheCallersOpacity)
{
    CImageCatalog catalog(1);
    catalog.SetImage(0, *Filled(1, 1, 0xFFFFFFFFu));
    CCanvas canvas(1, 1);
    catalog.Draw(0, *canvas, C2DPoint(0, 0), GetParam().opacity);
    EXPECT_EQ(GetParam().alpha, canvas.Alpha(0, 0));
}

// Results are rounded, not cut: 127.5 gives 128 and 63.75 gives 64. An opacity above 1 is limited
// to 255.
INSTANTIATE_TEST_SUITE_P(Opacities, PlainElementOpacityTest,
                         ::testing::Values(OpacityCase{1.0, 255}, OpacityCase{2.0, 255}, OpacityCase{0.5, 128},
                                           OpacityCase{0.25, 64}, OpacityCase{0.0, 0}));

TEST(DrawBitmapPartTest, OnlyThePartInsideTheBitmapIsDrawnAtTheDestination)
{
    // Columns of 1, 2, 3 (as blue), rows alike.
    std::unique_ptr<CDIBBitmap> picture(new CDIBBitmap(C2DSize(3, 2), 32));
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
        {
            // Green holds the row plus one and blue the column plus one, so each word tells which
            // pixel it was copied from.
            const std::uint32_t word = 0xFF000000u | (y + 1) << 8 | (x + 1);
            std::memcpy(static_cast<unsigned char*>(picture->GetData()) + 4 * (y * 3 + x), &word, 4);
        }
    CCanvas canvas(8, 4);
    // Position (-5, 1), size 7 x 9: columns -5 to 1 and rows 1 to 9, of which columns 0 and 1 of
    // row 1 lie in the picture. The clipped part starts right at the destination; the five missing
    // columns do not shift it.
    Draw::DrawBitmapPart(*picture, *canvas, C2DRectangle(-5, 1, 7, 9), C2DPoint(4, 2), 1.0);
    // The part {0, 1, 2, 1}: row 1, columns 0 and 1, at (4, 2).
    EXPECT_EQ(0xFF000201u, canvas.Word(4, 2));
    EXPECT_EQ(0xFF000202u, canvas.Word(5, 2));
    EXPECT_EQ(0u, canvas.Word(6, 2));
    EXPECT_EQ(0u, canvas.Word(4, 3));
    EXPECT_EQ(0u, canvas.Word(3, 2));
}

TEST(PixelReaderTest, ColoursAndAlphasInsideTheBitmapOnly)
{
    const std::unique_ptr<CDIBBitmap> picture = Filled(2, 2, 0x80402010u);
    // The components come back as stored, still premultiplied, not divided by the alpha.
    EXPECT_EQ(CColor(0x40, 0x20, 0x10), Draw::GetPixelColor(*picture, C2DPoint(1, 1)));
    EXPECT_EQ(CColor(0, 0, 0), Draw::GetPixelColor(*picture, C2DPoint(2, 0)));
    EXPECT_EQ(CColor(0, 0, 0), Draw::GetPixelColor(*picture, C2DPoint(0, -1)));
    EXPECT_EQ(128 / 255.0f, Draw::GetPixelAlpha(*picture, C2DPoint(1, 0)));
    // Outside the bitmap the alpha reads as opaque, although the colour reads as black.
    EXPECT_EQ(1.0f, Draw::GetPixelAlpha(*picture, C2DPoint(2, 0)));
    EXPECT_EQ(1.0f, Draw::GetPixelAlpha(*Grey(1, 1, {0}), C2DPoint(0, 0))) << "no alpha in grey";
}

} // namespace
} // namespace Graphics
} // namespace Tavrel
