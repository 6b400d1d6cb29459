/*
 * Calls the Draw helpers on small canvases and compares the pixels, the cairo state or the
 * measured sizes with values worked out by hand. Colours go to a recording surface, while shapes,
 * bitmaps and clips are read back pixel by pixel. Text placement is checked without pixels, by
 * comparing the point where cairo's pen ends with the text's metrics on the same surface. Tests
 * create their own surfaces wherever they need one, so a colour, clip or font set in one does not
 * reach the next. Drawing tests call ExpectStateUnchanged to catch a helper that leaves its own
 * transform or clip behind.
 */
#include "graphics/DrawingHelpers.h"

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/Bitmap.h"
#include "graphics/tests/support/Probe.h"
#include "graphics/tests/support/RecordingSurface.h"

namespace Tavrel {
namespace Graphics {
namespace {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Testing::CairoOf;
using Testing::CCanvas;
using Testing::CRecordingSurface;

// --- Colours --------------------------------------------------------------------------

struct SourceColorCase
{
    double opacity;
    const char* kind;
    // The value -1 goes with the "rgb" cases, where the colour is expected to be set without an
    // alpha.
    double alpha;
};

void PrintTo(const SourceColorCase& c, std::ostream* os) { *os << "opacity " << c.opacity; }

class SetSourceColorTest : public ::testing::TestWithParam<SourceColorCase>
{
};

TEST_P(SetSourceColorTest, ScalesBytesInSinglePrecisionAndPicksRGBOrRGBA)
{
    CRecordingSurface surface;
    // Red at 255 must come out as exactly 1.0 even though it takes the same single-precision route
    // as green.
    Draw::SetSourceColor(surface, CColor(255, 128, 0), GetParam().opacity);
    const Testing::CSelection& s = surface.selector.last;
    EXPECT_EQ(GetParam().kind, s.kind);
    EXPECT_EQ(1.0, s.r);
    // 128 x (float)(1/255) in float, not 128 / 255 in double (0.50196078...).
    EXPECT_EQ(static_cast<double>(0.501960814f), s.g);
    EXPECT_NE(128.0 / 255.0, s.g);
    EXPECT_EQ(0.0, s.b);
    EXPECT_EQ(GetParam().alpha, s.a);
}

// Opacity 1.0 and 2.0 both take the form without alpha, while 0.999 already needs it, so the limit
// is at 1 and nothing just below it is rounded up.
INSTANTIATE_TEST_SUITE_P(Opacities, SetSourceColorTest,
                         ::testing::Values(SourceColorCase{1.0, "rgb", -1}, SourceColorCase{0.999, "rgba", 0.999},
                                           SourceColorCase{2.0, "rgb", -1}, SourceColorCase{0.0, "rgba", 0.0}));

// --- Shapes on the pixel grid -----------------------------------------------------------

// Expected alpha of each pixel of a 12 x 7 canvas; -1 where coverage is
// partial and not checked.
struct ShapeCase
{
    const char* name;
    std::function<void(IDrawSurface&)> draw;
    // Called for each pixel of the canvas, so a case must give an answer for pixels outside its
    // shape too.
    std::function<int(int x, int y)> alpha;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class ShapeTest : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(ShapeTest, CoversExactlyItsPixels)
{
    // The canvas is larger than every shape below, which lets a stroke that spills one pixel to
    // the right or below show up as a failure.
    CCanvas canvas(12, 7);
    Draw::SetSourceColor(*canvas, CColor(0, 0, 0), 1.0);
    // With a width of 1, a stroke centred on a row of pixel centres covers that row fully. Any
    // other width, or a path on the pixel edges, would give partial alpha and break the exact
    // comparison.
    canvas->GetSettings().SetLineWidth(1.0);
    GetParam().draw(*canvas);
    for (int y = 0; y < 7; ++y)
    {
        for (int x = 0; x < 12; ++x)
        {
            const int expected = GetParam().alpha(x, y);
            // A negative expectation marks a pixel the case leaves open, such as the half-covered
            // end of a line.
            if (expected >= 0)
            {
                EXPECT_EQ(expected, canvas.Alpha(x, y)) << "pixel " << x << ", " << y;
            }
        }
    }
}

// The source is opaque black, so a fully covered pixel has alpha 255 and an untouched one 0.
int Inside(bool inside) { return inside ? 255 : 0; }

// Outlines stay within their rectangle, lines run through pixel centres, and a rectangle with a
// zero or negative side draws nothing at all, not even a single edge.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(
        ShapeCase{"OutlineRing",
                  [](IDrawSurface& s) { Draw::DrawRectangle(s, C2DRectangle(0, 0, 10, 5)); },
                  [](int x, int y) {
                      const bool inRect = x < 10 && y < 5;
                      // The 10 x 5 outline lies on columns 0 and 9 and rows 0 and 4. Column 10 and
                      // row 5 stay clear, so the stroke belongs to the rectangle instead of
                      // surrounding it.
                      return Inside(inRect && (x == 0 || x == 9 || y == 0 || y == 4));
                  }},
        ShapeCase{"OutlineOffset",
                  [](IDrawSurface& s) { Draw::DrawRectangle(s, C2DRectangle(2, 1, 3, 3)); },
                  [](int x, int y) {
                      const bool inRect = x >= 2 && x < 5 && y >= 1 && y < 4;
                      // A 3 x 3 outline starting at (2, 1) leaves just its middle pixel, (3, 2),
                      // uncovered.
                      return Inside(inRect && !(x == 3 && y == 2));
                  }},
        ShapeCase{"OutlineOfZeroWidth",
                  [](IDrawSurface& s) { Draw::DrawRectangle(s, C2DRectangle(0, 0, 0, 5)); },
                  [](int, int) { return 0; }},
        ShapeCase{"OutlineOfNegativeHeight",
                  [](IDrawSurface& s) { Draw::DrawRectangle(s, C2DRectangle(3, 3, 4, -2)); },
                  [](int, int) { return 0; }},
        ShapeCase{"LineAlongRowZero",
                  [](IDrawSurface& s) { Draw::DrawLine(s, C2DPoint(0, 0), C2DPoint(10, 0)); },
                  [](int x, int y) {
                      if (y != 0)
                          return 0;
                      if (x == 0 || x == 10)
                          return -1; // the line ends at the pixel centres
                      // Columns 1 to 9 are crossed from edge to edge and must be opaque. Column 11
                      // lies past the end and must be clear.
                      return Inside(x < 10);
                  }},
        ShapeCase{"VerticalLine",
                  [](IDrawSurface& s) { Draw::DrawLine(s, C2DPoint(4, 1), C2DPoint(4, 5)); },
                  [](int x, int y) {
                      if (x != 4)
                          return 0;
                      if (y == 1 || y == 5)
                          return -1;
                      // The line runs from the centre of row 1 to the centre of row 5, so rows 2,
                      // 3 and 4 are the fully covered ones.
                      return Inside(y > 1 && y < 5);
                  }},
        ShapeCase{"Point",
                  [](IDrawSurface& s) { Draw::DrawPoint(s, C2DPoint(3, 2)); },
                  [](int x, int y) { return Inside(x == 3 && y == 2); }},
        ShapeCase{"FilledRectangle",
                  [](IDrawSurface& s) { Draw::FillRectangle(s, C2DRectangle(1, 2, 4, 3)); },
                  [](int x, int y) { return Inside(x >= 1 && x < 5 && y >= 2 && y < 5); }}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// --- Bitmaps ----------------------------------------------------------------------------

// A 2 x 2 opaque bitmap with a colour of its own per pixel.
std::unique_ptr<CDIBBitmap> NewQuad()
{
    std::unique_ptr<CDIBBitmap> quad(new CDIBBitmap(C2DSize(2, 2), 32));
    // The pixel access is a local, so it is gone by the time the caller receives the bitmap and
    // draws from it.
    std::unique_ptr<IRGBPixelAccess> pixels(quad->CreatePixelAccess());
    pixels->SetPixel(C2DPoint(0, 0), CColor(200, 0, 0));
    pixels->SetPixel(C2DPoint(1, 0), CColor(0, 200, 0));
    pixels->SetPixel(C2DPoint(0, 1), CColor(0, 0, 200));
    pixels->SetPixel(C2DPoint(1, 1), CColor(200, 200, 200));
    return quad;
}

// The words hold alpha, red, green and blue from the top byte down, and 200 is 0xC8. The pixels
// are opaque, so premultiplying leaves their colours as they were set.
const std::uint32_t kQuad[2][2] = {{0xFFC80000u, 0xFF00C800u}, {0xFF0000C8u, 0xFFC8C8C8u}}; // [y][x]

// Looks at the horizontal scale, the translation and the clip's top-left corner. A helper that
// scales, moves or clips to its destination and does not restore the state changes at least one of
// these when the destination is scaled or away from the origin.
void ExpectStateUnchanged(IDrawSurface& surface)
{
    cairo_matrix_t matrix;
    cairo_get_matrix(CairoOf(surface), &matrix);
    EXPECT_EQ(1.0, matrix.xx);
    EXPECT_EQ(0.0, matrix.x0);
    EXPECT_EQ(0.0, matrix.y0);
    const CDrawRect clip = surface.GetClipping().GetClipExtents();
    EXPECT_EQ(0.0, clip.x);
    EXPECT_EQ(0.0, clip.y);
}

TEST(DrawBitmapTest, RegionCopiesTheSourcePartToTheDestinationAndNoFurther)
{
    std::unique_ptr<CDIBBitmap> quad = NewQuad();
    CCanvas canvas(8, 8);
    // The source part is the right-hand column of the quad, one pixel wide and two high. Source
    // (1, 0) lands on (5, 5) and source (1, 1) on (5, 6).
    Draw::DrawBitmapRegion(*canvas, *quad, C2DPoint(1, 0), C2DPoint(5, 5), C2DSize(1, 2));
    EXPECT_EQ(kQuad[0][1], canvas.Word(5, 5));
    EXPECT_EQ(kQuad[1][1], canvas.Word(5, 6));
    // If the whole bitmap were painted at the same offset, source column 0 would fall here, so a
    // clear pixel shows that the source was cut to the requested part.
    EXPECT_EQ(0u, canvas.Word(4, 5));
    EXPECT_EQ(0u, canvas.Word(6, 5));
    EXPECT_EQ(0u, canvas.Word(5, 7));
    ExpectStateUnchanged(*canvas);
}

TEST(DrawBitmapTest, WithAlphaBlendsAtAlphaOver255)
{
    std::unique_ptr<CDIBBitmap> quad = NewQuad();
    CCanvas canvas(4, 4);
    Draw::DrawBitmapWithAlpha(*canvas, *quad, C2DPoint(0, 0), C2DPoint(1, 1), C2DSize(2, 2), 51);
    // 20 percent of an opaque pixel: alpha 51, premultiplied red 200 x 0.2.
    EXPECT_NEAR(51, canvas.Alpha(1, 1), 1);
    EXPECT_NEAR(40, (canvas.Word(1, 1) >> 16) & 0xFF, 1);
    // The quad covers columns and rows 1 and 2, so these two pixels lie just outside it at
    // opposite corners.
    EXPECT_EQ(0u, canvas.Word(0, 0));
    EXPECT_EQ(0u, canvas.Word(3, 3));
    ExpectStateUnchanged(*canvas);
}

TEST(DrawBitmapTest, ScalesTheSourceRectangleIntoTheDestination)
{
    std::unique_ptr<CDIBBitmap> quad = NewQuad();
    CCanvas canvas(6, 6);
    Draw::DrawBitmap(*canvas, *quad, C2DRectangle(0, 0, 2, 2), C2DRectangle(1, 1, 4, 4), kFilterNearest, 1.0);
    // The 2 x 2 source fills 4 x 4 pixels, so each source pixel becomes a 2 x 2 block. Canvas
    // pixel (3, 2), for example, comes from column (3 - 1) / 2 = 1 and row (2 - 1) / 2 = 0. The
    // nearest filter mixes no colours, which allows whole words to be compared.
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 5; ++x)
            EXPECT_EQ(kQuad[(y - 1) / 2][(x - 1) / 2], canvas.Word(x, y)) << x << ", " << y;
    EXPECT_EQ(0u, canvas.Word(0, 0));
    EXPECT_EQ(0u, canvas.Word(5, 5));
    ExpectStateUnchanged(*canvas);
}

TEST(DrawBitmapTest, OpacityBelowOnePaintsWithThatAlpha)
{
    std::unique_ptr<CDIBBitmap> quad = NewQuad();
    CCanvas canvas(2, 2);
    Draw::DrawBitmap(*canvas, *quad, C2DRectangle(0, 0, 2, 2), C2DRectangle(0, 0, 2, 2), kFilterNearest, 0.5);
    // Half of 255 is 127.5, so either neighbouring integer is accepted.
    EXPECT_NEAR(128, canvas.Alpha(0, 0), 1);
}

TEST(DrawBitmapTest, AnEmptySourceOrDestinationDrawsNothingAndLeavesTheSurfaceUsable)
{
    std::unique_ptr<CDIBBitmap> quad = NewQuad();
    CCanvas canvas(4, 4);
    // Each pair is a source and a destination, with one side of one of them set to zero. Such a
    // side gives a scale of zero or a division by zero, and cairo puts a context that is given a
    // singular matrix into a lasting error state.
    const C2DRectangle empties[][2] = {
        {C2DRectangle(0, 0, 0, 2), C2DRectangle(0, 0, 4, 4)},
        {C2DRectangle(0, 0, 2, 0), C2DRectangle(0, 0, 4, 4)},
        {C2DRectangle(0, 0, 2, 2), C2DRectangle(0, 0, 0, 4)},
        {C2DRectangle(0, 0, 2, 2), C2DRectangle(0, 0, 4, 0)},
    };
    for (const auto& empty : empties)
        Draw::DrawBitmap(*canvas, *quad, empty[0], empty[1], kFilterNearest, 1.0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(0u, canvas.Word(x, y));
    ExpectStateUnchanged(*canvas);
    // A cairo context in an error state ignores later drawing, so a normal draw at the end proves
    // that none of the empty ones reached it with a bad matrix.
    Draw::DrawBitmap(*canvas, *quad, C2DRectangle(0, 0, 2, 2), C2DRectangle(0, 0, 2, 2), kFilterNearest, 1.0);
    EXPECT_EQ(kQuad[1][1], canvas.Word(1, 1));
}

TEST(DrawBitmapTest, ThePadExtendCarriesTheEdgePixelsIntoAStretch)
{
    // Stretched bilinearly 4 times, the corner pixel blends with what lies
    // past the edge: nothing by default, the corner itself when padded.
    std::unique_ptr<CDIBBitmap> quad = NewQuad();
    CCanvas plain(8, 8);
    Draw::DrawBitmap(*plain, *quad, C2DRectangle(0, 0, 2, 2), C2DRectangle(0, 0, 8, 8), kFilterBilinear, 1.0);
    // The centre of canvas pixel 0 maps to 0.5 / 4 = 0.125 in the source, 0.375 short of the first
    // source pixel's centre at 0.5. The corner then weighs about 0.625 in each direction, or 0.39
    // in all, and the rest is transparent.
    EXPECT_LT(plain.Alpha(0, 0), 255);
    CCanvas padded(8, 8);
    Draw::DrawBitmap(*padded, *quad, C2DRectangle(0, 0, 2, 2), C2DRectangle(0, 0, 8, 8), kFilterBilinear, 1.0,
                     kExtendPad);
    // With padding, all the samples being blended are the same corner pixel, so its word comes
    // back exactly, without a tolerance.
    EXPECT_EQ(kQuad[0][0], padded.Word(0, 0));
    EXPECT_EQ(kQuad[1][1], padded.Word(7, 7));
}

// --- Clips ----------------------------------------------------------------------------

struct ClipCase
{
    double x, y, width, height;
    bool empty;
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.width << " x " << c.height; }

class ClipEmptyTest : public ::testing::TestWithParam<ClipCase>
{
};

TEST_P(ClipEmptyTest, IsEmptyOnlyForAZeroSide)
{
    CCanvas canvas(20, 20);
    canvas->GetPath().Rectangle(GetParam().x, GetParam().y, GetParam().width, GetParam().height);
    canvas->ClipWithPath();
    // A clip of half a pixel still lets paint through and must not count as empty, whereas one
    // zero side is enough to make it empty however long the other is.
    EXPECT_EQ(GetParam().empty, Draw::IsClipEmpty(*canvas));
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipEmptyTest,
                         ::testing::Values(ClipCase{2, 2, 0.5, 0.5, false}, ClipCase{2, 2, 0, 10, true},
                                           ClipCase{2, 2, 10, 0, true}, ClipCase{0, 0, 5, 5, false}));

TEST(ClipRectangleTest, ClipsAndReadsBackInIntegers)
{
    CCanvas canvas(40, 40);
    Draw::ClipRectangle(*canvas, C2DRectangle(3, 4, 10, 20));
    EXPECT_EQ(C2DRectangle(3, 4, 10, 20), Draw::GetClipRectangle(*canvas));
    // A second clip narrows the first instead of replacing it. Columns run from max(3, 8) = 8 to
    // min(13, 48) = 13 and rows from max(4, 0) = 4 to min(24, 10) = 10, which leaves 5 x 6 at (8,
    // 4).
    Draw::ClipRectangle(*canvas, C2DRectangle(8, 0, 40, 10));
    EXPECT_EQ(C2DRectangle(8, 4, 5, 6), Draw::GetClipRectangle(*canvas));
    Draw::SetSourceColor(*canvas, CColor(0, 0, 0), 1.0);
    // Painting without a path fills the whole clip, so the pixels below test its real edges:
    // columns 8 to 12 and rows 4 to 9 are painted, and their outer neighbours are not.
    canvas->Paint();
    EXPECT_EQ(255, canvas.Alpha(8, 4));
    EXPECT_EQ(255, canvas.Alpha(12, 9));
    EXPECT_EQ(0, canvas.Alpha(7, 4));
    EXPECT_EQ(0, canvas.Alpha(13, 9));
    EXPECT_EQ(0, canvas.Alpha(8, 10));
}

// --- Text -----------------------------------------------------------------------------

TEST(MeasureTextTest, MeasuresTheSameWithOrWithoutASurface)
{
    CCanvas canvas(4, 4);
    // A new canvas still has its default font, and the same font must be used when there is no
    // surface to ask.
    const C2DSize withSurface = Draw::MeasureText("Tavrel", nullptr, canvas.surface.get());
    const C2DSize alone = Draw::MeasureText("Tavrel", nullptr, nullptr);
    EXPECT_EQ(withSurface, alone);
    EXPECT_GT(alone.width, 0);
    // The line box: an empty text is as high as any other.
    const C2DSize empty = Draw::MeasureText("", nullptr, nullptr);
    EXPECT_EQ(0, empty.width);
    EXPECT_EQ(alone.height, empty.height);
}

TEST(MeasureTextTest, LeavesTheSurfaceFontAsItWas)
{
    CCanvas canvas(4, 4);
    canvas->GetFont().SetFontSize(30);
    // With no font passed in, the surface's own font decides, so the size of 30 set above has to
    // show in the width.
    const C2DSize big = Draw::MeasureText("Tavrel", nullptr, canvas.surface.get());
    const C2DSize small = Draw::MeasureText("Tavrel", nullptr, nullptr);
    EXPECT_GT(big.width, 2 * small.width);
    // Measuring again would give another size if the first call had left a different font selected
    // on the surface.
    EXPECT_EQ(big, Draw::MeasureText("Tavrel", nullptr, canvas.surface.get()));
}

struct TextBoxCase
{
    double angle;
    double c, s; // |cos| and |sin| of the angle
};

void PrintTo(const TextBoxCase& c, std::ostream* os) { *os << c.angle << " degrees"; }

class MeasureTextBoxTest : public ::testing::TestWithParam<TextBoxCase>
{
};

TEST_P(MeasureTextBoxTest, TurnsTheTextSizeByTheAngle)
{
    const C2DSize text = Draw::MeasureText("Turned text", nullptr, nullptr);
    CTextSettings settings;
    settings.angle = GetParam().angle;
    const C2DSize box = Draw::MeasureTextBox("Turned text", settings, 5, nullptr, nullptr);
    const double c = GetParam().c;
    const double s = GetParam().s;
    // These are the sides of the upright box around a turned rectangle. A text of 100 x 20 at 30
    // degrees needs 86.6 + 10 = 96.6 by 17.3 + 50 = 67.3. The tolerance of 1 allows for sizes
    // given in whole pixels.
    EXPECT_NEAR(c * text.width + s * text.height, box.width, 1.0);
    EXPECT_NEAR(c * text.height + s * text.width, box.height, 1.0);
}

// The cosine and sine are absolute values because a box has no direction: -90 degrees needs the
// same room as 90, and 180 the same as 0.
INSTANTIATE_TEST_SUITE_P(Angles, MeasureTextBoxTest,
                         ::testing::Values(TextBoxCase{0, 1, 0}, TextBoxCase{90, 0, 1}, TextBoxCase{-90, 0, 1},
                                           TextBoxCase{180, 1, 0}, TextBoxCase{30, 0.8660254, 0.5},
                                           TextBoxCase{45, 0.70710678, 0.70710678}));

TEST(MeasureTextBoxTest, QuarterTurnsSwapWidthAndHeightExactly)
{
    const C2DSize text = Draw::MeasureText("Turned text", nullptr, nullptr);
    CTextSettings settings;
    settings.angle = 90;
    // In doubles the cosine of 90 degrees is about 6e-17 instead of 0, so rounding a raw product
    // up could add a pixel. The comparison is exact to rule that out.
    EXPECT_EQ(C2DSize(text.height, text.width), Draw::MeasureTextBox("Turned text", settings, 0, nullptr, nullptr));
    settings.angle = 0;
    EXPECT_EQ(text, Draw::MeasureTextBox("Turned text", settings, 0, nullptr, nullptr));
}

// Where DrawText leaves the current point: the end of the text's baseline,
// in device coordinates.
struct TextPlacement
{
    double x, y;
};

// cairo keeps points in 24.8 fixed point.
const double kPointPrecision = 1.0 / 256;

// cairo reports the point in user space, which equals device space only under the identity
// transform, so this must run after DrawText has restored its own. The point survives the restore
// because the path is not part of cairo's saved state.
TextPlacement EndOfText(IDrawSurface& surface)
{
    TextPlacement end{0, 0};
    cairo_get_current_point(CairoOf(surface), &end.x, &end.y);
    return end;
}

struct TextMetrics
{
    CDrawRect line; // GetTextExtents mode 1
    double advance;
};

// Measures with the font now selected on the surface. The tests pass no font to DrawText and use
// the same canvas for both, so these numbers apply to what is drawn.
TextMetrics MetricsOf(IDrawSurface& surface, const char* text)
{
    cairo_text_extents_t e;
    cairo_text_extents(CairoOf(surface), text, &e);
    return TextMetrics{surface.GetFont().GetTextExtents(text, 1), e.x_advance};
}

struct AlignmentCase
{
    int horizontal, vertical;
    double fx, fy; // share of the free width and height left of and above the line box
};

void PrintTo(const AlignmentCase& c, std::ostream* os) { *os << "h " << c.horizontal << ", v " << c.vertical; }

class DrawTextAlignmentTest : public ::testing::TestWithParam<AlignmentCase>
{
};

TEST_P(DrawTextAlignmentTest, PutsTheLineBoxAtItsPlaceInTheBox)
{
    CCanvas canvas(200, 100);
    const char* text = "Align";
    const TextMetrics m = MetricsOf(*canvas, text);
    // The height is odd, so centring can leave a half pixel above the text. The expected position
    // keeps that fraction, and a placement rounded to whole pixels would miss it.
    const C2DRectangle box(10, 20, 150, 61);
    CTextSettings settings;
    settings.horizontalAlignment = GetParam().horizontal;
    settings.verticalAlignment = GetParam().vertical;
    Draw::DrawText(*canvas, text, box, settings);

    // With a line box 30 wide, for example, the free width is 120, and a share of 0.5 puts the
    // left edge at 10 + 60 = 70.
    const double left = box.x + GetParam().fx * (box.width - m.line.width);
    const double top = box.y + GetParam().fy * (box.height - m.line.height);
    const TextPlacement end = EndOfText(*canvas);
    // The line box is offset from the point where the pen starts, so that offset is taken off to
    // find the start. The pen then moves right by the advance and stays on the baseline.
    EXPECT_NEAR(left - m.line.x + m.advance, end.x, kPointPrecision);
    EXPECT_NEAR(top - m.line.y, end.y, kPointPrecision);
    ExpectStateUnchanged(*canvas);
}

// The shares show the meaning of the settings: 0 is left or top, 1 is the centre, and 2 is right
// or bottom.
INSTANTIATE_TEST_SUITE_P(Alignments, DrawTextAlignmentTest,
                         ::testing::Values(AlignmentCase{0, 0, 0, 0}, AlignmentCase{1, 1, 0.5, 0.5},
                                           AlignmentCase{2, 2, 1, 1}, AlignmentCase{0, 2, 0, 1},
                                           AlignmentCase{2, 0, 1, 0},
                                           // Unknown values: centre vertically, left horizontally.
                                           AlignmentCase{7, 9, 0, 0.5}));

TEST(DrawTextTest, AQuarterTurnRunsUpwardsFromTheBottomLeftCorner)
{
    CCanvas canvas(100, 200);
    const char* text = "Up";
    const TextMetrics m = MetricsOf(*canvas, text);
    const C2DRectangle box(30, 40, 20, 100);
    CTextSettings settings;
    settings.horizontalAlignment = 0;
    settings.verticalAlignment = 0;
    settings.angle = 90;
    Draw::DrawText(*canvas, text, box, settings);

    // The unturned box is 100 x 20, its origin at the box's bottom-left
    // corner, its x axis pointing up the screen.
    const TextPlacement end = EndOfText(*canvas);
    // After the turn, the distance from the top of the line to the baseline runs to the right, so
    // the baseline is a vertical line that far from the box's left edge.
    EXPECT_NEAR(box.x - m.line.y, end.x, kPointPrecision);
    // The text starts near the bottom edge, at y = 140, and advances towards smaller y. With no
    // side offset and an advance of 15, the pen would end at 125.
    EXPECT_NEAR(box.y + 100 + m.line.x - m.advance, end.y, kPointPrecision);
}

TEST(DrawTextTest, FortyFiveDegreesTakesTheTextHeightAsTheBoxHeight)
{
    CCanvas canvas(200, 200);
    const char* text = "Slant";
    const TextMetrics m = MetricsOf(*canvas, text);
    const C2DRectangle box(0, 0, 100, 100);
    CTextSettings settings;
    settings.horizontalAlignment = 0;
    settings.verticalAlignment = 0;
    settings.angle = 45;
    Draw::DrawText(*canvas, text, box, settings);

    // Origin (0, s * BW) with BH = the line height and BW = H / c - BH; the
    // text starts at (-ex, -ey) in the frame turned by 45 degrees.
    const double c = std::cos(std::acos(-1.0) / 4);
    // The height of a turned box is s * BW + c * BH, and at 45 degrees s equals c, so BW = H / c -
    // BH. A line height of 12 gives 141.42 - 12 = 129.42, which puts the origin at y = 91.5.
    const double bw = 100 / c - m.line.height;
    const double u = -m.line.x + m.advance;
    const double v = -m.line.y;
    const TextPlacement end = EndOfText(*canvas);
    // On the screen, the turned x axis points along (c, -c) and the turned y axis along (c, c).
    // Adding u and v along these axes to the origin gives both coordinates.
    EXPECT_NEAR(c * u + c * v, end.x, kPointPrecision);
    EXPECT_NEAR(c * bw - c * u + c * v, end.y, kPointPrecision);
}

} // namespace
} // namespace Graphics
} // namespace Tavrel
