/*
 * Drives a cairo-backed draw surface through its path, clip, transform, source, mask, group and
 * font calls, then checks the outcome. Results are read in two ways: from pixels, through the
 * canvas's Word and Alpha, or from the cairo context that CairoOf returns for the same surface.
 * Drawing state stays in that context between calls, so the order of calls inside a test is part
 * of what it checks. The parameterised fixtures hold no state of their own; a test body builds a
 * fresh canvas and takes its inputs and expected values from GetParam.
 */
#include "graphics/CairoDrawSurface.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <cairo-ft.h>
#include <gtest/gtest.h>

#include "graphics/Bitmap.h"
#include "graphics/CairoBridge.h"
#include "graphics/DrawingHelpers.h"
#include "graphics/tests/support/Probe.h"
#include "platform/coregraphics/FontConfiguration.h"

namespace Tavrel {
namespace Graphics {
namespace {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Testing::CairoOf;
using Testing::CCanvas;

// --- Geometry -------------------------------------------------------------------------

TEST(CairoDrawSurfaceTest, ClipExtentsStartAsTheTargetAndFollowTheClip)
{
    CCanvas canvas(100, 50);
    CDrawRect clip = canvas->GetClipping().GetClipExtents();
    EXPECT_EQ(0.0, clip.x);
    EXPECT_EQ(0.0, clip.y);
    EXPECT_EQ(100.0, clip.width);
    EXPECT_EQ(50.0, clip.height);

    // The rectangle spans y 20 to 60 while the target ends at 50, so the clip that comes back is
    // 50 - 20 = 30 high, not 40.
    canvas->GetPath().Rectangle(10, 20, 30, 40);
    canvas->ClipWithPath();
    clip = canvas->GetClipping().GetClipExtents();
    EXPECT_EQ(10.0, clip.x);
    EXPECT_EQ(20.0, clip.y);
    EXPECT_EQ(30.0, clip.width);
    EXPECT_EQ(30.0, clip.height); // cut by the target's bottom edge
    // A point on the clip's top left corner counts as inside; half a unit further left is already
    // outside.
    EXPECT_TRUE(canvas->GetClipping().IsInClip(10, 20));
    EXPECT_FALSE(canvas->GetClipping().IsInClip(9.5, 20));
    // Resetting never widens the clip.
    canvas->GetClipping().ResetClip();
    EXPECT_EQ(30.0, canvas->GetClipping().GetClipExtents().width);
}

TEST(CairoDrawSurfaceTest, ClipExtentsAreOriginAndSizePathExtentsAreCorners)
{
    CCanvas canvas(100, 100);
    EXPECT_EQ(0.0, canvas->GetPath().GetExtents().x2); // empty path
    canvas->GetPath().Rectangle(10, 20, 30, 40);
    // The path answers with corners, x2 = 10 + 30 = 40 and y2 = 20 + 40 = 60, while the clip made
    // from it answers with the size 30 by 40. Mixing up the two types would give wrong numbers
    // without any error.
    const CDrawBox path = canvas->GetPath().GetExtents();
    EXPECT_EQ(10.0, path.x1);
    EXPECT_EQ(20.0, path.y1);
    EXPECT_EQ(40.0, path.x2);
    EXPECT_EQ(60.0, path.y2);
    canvas->ClipWithPath();
    const CDrawRect clip = canvas->GetClipping().GetClipExtents();
    EXPECT_EQ(10.0, clip.x);
    EXPECT_EQ(20.0, clip.y);
    EXPECT_EQ(30.0, clip.width);
    EXPECT_EQ(40.0, clip.height);
    // Clipping, like stroking and filling, keeps the path.
    EXPECT_EQ(60.0, canvas->GetPath().GetExtents().y2);
}

TEST(CairoDrawSurfaceTest, FillThenStrokeUsesTheSamePath)
{
    CCanvas canvas(12, 12);
    canvas->GetPath().Rectangle(2, 2, 8, 8);
    canvas->GetSource().SetRGB(1, 0, 0);
    canvas->FillPath();
    // Only the colour changes between the two drawing calls. FillPath has to leave the rectangle
    // in place, or StrokePath would have nothing to draw.
    canvas->GetSource().SetRGB(0, 0, 1);
    canvas->GetSettings().SetLineWidth(2);
    canvas->StrokePath();
    // The left edge lies at x = 2 and the line is 2 wide, so the stroke covers x 1 to 3: pixels 1
    // and 2 turn blue, the fill shows from pixel 3 on and pixel 0 stays empty. Row 5 is far enough
    // from the top and bottom edges to see only the left one.
    EXPECT_EQ(0xFF0000FFu, canvas.Word(1, 5));  // outer half of the stroke
    EXPECT_EQ(0xFF0000FFu, canvas.Word(2, 5));  // inner half
    EXPECT_EQ(0xFFFF0000u, canvas.Word(5, 5));  // the fill
    EXPECT_EQ(0u, canvas.Word(0, 5));
}

// Returns the context's matrix after a translation by (3, 1) and then a rotation by angle degrees.
// In this order the offset stays (3, 1), because cairo applies the newer transform to the
// coordinates first; rotating first would turn the offset too. The matrix is copied out, so it
// outlives the canvas.
cairo_matrix_t MatrixAfterRotate(double angle)
{
    CCanvas canvas(4, 4);
    canvas->GetTransform().Translate(3, 1);
    canvas->GetTransform().Rotate(angle);
    cairo_matrix_t m;
    cairo_get_matrix(CairoOf(*canvas), &m);
    return m;
}

// Compares without a tolerance, so the two matrices must come from calculations that end in the
// same doubles.
void ExpectSameMatrix(const cairo_matrix_t& a, const cairo_matrix_t& b)
{
    EXPECT_EQ(a.xx, b.xx);
    EXPECT_EQ(a.yx, b.yx);
    EXPECT_EQ(a.xy, b.xy);
    EXPECT_EQ(a.yy, b.yy);
    EXPECT_EQ(a.x0, b.x0);
    EXPECT_EQ(a.y0, b.y0);
}

// An angle in degrees and the four matrix entries it must give, where x' = xx * x + xy * y and y'
// = yx * x + yy * y. With 0, 1, -1, 0 for 90 degrees, the point (1, 0) goes to (0, 1), which is
// downwards on the screen.
struct RotateCase
{
    double angle;
    double xx, yx, xy, yy;
};

// GoogleTest finds this overload by argument lookup and uses it to describe the parameter in its
// output; without it the struct would be printed as raw bytes.
void PrintTo(const RotateCase& c, std::ostream* os) { *os << c.angle << " degrees"; }

class RotateTest : public ::testing::TestWithParam<RotateCase>
{
};

TEST_P(RotateTest, QuarterTurnsAreExact)
{
    const RotateCase& c = GetParam();
    const cairo_matrix_t m = MatrixAfterRotate(c.angle);
    // Exact equality is the point here. The cosine of a rounded pi / 2 is about 6e-17 rather than
    // 0, so a matrix built straight from sine and cosine would fail for the quarter turns.
    EXPECT_EQ(c.xx, m.xx);
    EXPECT_EQ(c.yx, m.yx);
    EXPECT_EQ(c.xy, m.xy);
    EXPECT_EQ(c.yy, m.yy);
    EXPECT_EQ(3.0, m.x0);
    EXPECT_EQ(1.0, m.y0);
}

// Angles outside one turn must match their equivalents: 450 is 360 + 90, -90 equals 270, and -720
// is two full turns back to the identity.
INSTANTIATE_TEST_SUITE_P(Angles, RotateTest,
                         ::testing::Values(RotateCase{0, 1, 0, 0, 1}, RotateCase{360, 1, 0, 0, 1},
                                           RotateCase{-720, 1, 0, 0, 1}, RotateCase{90, 0, 1, -1, 0},
                                           RotateCase{450, 0, 1, -1, 0}, RotateCase{180, -1, 0, 0, -1},
                                           RotateCase{-180, -1, 0, 0, -1}, RotateCase{270, 0, -1, 1, 0},
                                           RotateCase{-90, 0, -1, 1, 0}));

// A plain TEST does not use the RotateTest fixture. The parameterised cases run under the suite
// name Angles/RotateTest, so the two do not collide.
TEST(RotateTest, OtherAnglesTurnTheXAxisTowardsTheYAxis)
{
    const cairo_matrix_t m = MatrixAfterRotate(30);
    EXPECT_NEAR(0.8660254037844387, m.xx, 1e-15);
    EXPECT_NEAR(0.5, m.yx, 1e-15); // x axis turned clockwise on the screen
    // 390 - 360 is exactly 30 in doubles, so the results must be identical and not merely close.
    ExpectSameMatrix(MatrixAfterRotate(390), MatrixAfterRotate(30));
}

// --- Patterns -------------------------------------------------------------------------

// A 10 x 10 opaque bitmap whose pixel (x, y) is (20x, 20y, 7).
std::unique_ptr<CDIBBitmap> NewGradientBitmap()
{
    std::unique_ptr<CDIBBitmap> bitmap(new CDIBBitmap(C2DSize(10, 10), 32));
    // The accessor is an object of its own that the caller of CreatePixelAccess must delete. It
    // goes at the return, while the bitmap it wrote to passes on to the caller.
    std::unique_ptr<IRGBPixelAccess> pixels(bitmap->CreatePixelAccess());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            pixels->SetPixel(C2DPoint(x, y), CColor(20 * x, 20 * y, 7));
    return bitmap;
}

// The 32-bit word expected for pixel (x, y) of the gradient bitmap, with alpha in the top byte,
// then red, green and blue. For (9, 2) that is red 180, green 40, blue 7, or 0xFFB42807.
// Coordinates above 12 would exceed 255 and spill into the neighbouring channel.
std::uint32_t GradientWord(int x, int y) { return 0xFF000000u | (20u * x) << 16 | (20u * y) << 8 | 7u; }

TEST(PatternTest, NewBitmapPutsTheTopLeftPixelAtTheGivenPoint)
{
    std::unique_ptr<CDIBBitmap> source = NewGradientBitmap();
    CCanvas canvas(20, 20);
    // The point is where the bitmap lands: canvas pixel (14, 7) shows source pixel (14 - 5, 7 - 5)
    // = (9, 2). Canvas column 15 would need source column 10, which does not exist, so it stays
    // transparent.
    std::unique_ptr<IDrawPattern> pattern(canvas->GetPatterns().NewBitmap(*source, 5, 5));
    ASSERT_NE(nullptr, pattern);
    pattern->SelectAsSource();
    canvas->Paint();
    EXPECT_EQ(GradientWord(0, 0), canvas.Word(5, 5));
    EXPECT_EQ(GradientWord(9, 2), canvas.Word(14, 7));
    EXPECT_EQ(0u, canvas.Word(4, 5)); // not extended
    EXPECT_EQ(0u, canvas.Word(15, 5));
}

TEST(PatternTest, SetBitmapPutsTheGivenPixelAtTheOrigin)
{
    std::unique_ptr<CDIBBitmap> source = NewGradientBitmap();
    CCanvas canvas(20, 20);
    // Here the point means the opposite of NewBitmap's: it is added when looking up the source.
    // Canvas pixel (4, 1) shows source (9, 6), and (5, 0) would need column 10. The nearest filter
    // keeps pixels unblended, so whole words can be compared.
    canvas->GetSource().SetBitmap(*source, 5, 5, kExtendNone, kFilterNearest);
    canvas->Paint();
    EXPECT_EQ(GradientWord(5, 5), canvas.Word(0, 0));
    EXPECT_EQ(GradientWord(9, 6), canvas.Word(4, 1));
    EXPECT_EQ(0u, canvas.Word(5, 0));
}

TEST(PatternTest, SetBitmapRepeatsWithTheExtend)
{
    std::unique_ptr<CDIBBitmap> source = NewGradientBitmap();
    CCanvas canvas(20, 20);
    canvas->GetSource().SetBitmap(*source, 0, 0, kExtendRepeat, kFilterNearest);
    canvas->Paint();
    // With a 10 pixel period, column 13 repeats column 3 and row 14 repeats row 4.
    EXPECT_EQ(GradientWord(3, 4), canvas.Word(13, 14));
}

TEST(PatternTest, ABitmapWithoutPixelsLeavesTheSourceAsItWas)
{
    CDIBBitmap empty(C2DSize(0, 0), 32);
    CCanvas canvas(4, 4);
    canvas->GetSource().SetRGB(0, 1, 0);
    // Selecting a bitmap of size 0 x 0 is ignored, so the green set just before must still be the
    // source when Paint runs.
    canvas->GetSource().SetBitmap(empty, 0, 0, kExtendNone, kFilterNearest);
    // NewBitmap reports the same case with a null pointer, which callers must check before
    // selecting the pattern. The unique_ptr only frees the result should one be returned after
    // all.
    EXPECT_EQ(nullptr, std::unique_ptr<IDrawPattern>(canvas->GetPatterns().NewBitmap(empty, 0, 0)));
    canvas->Paint();
    EXPECT_EQ(0xFF00FF00u, canvas.Word(2, 2));
}

TEST(PatternTest, AMaskOutlivesThePatternThatSelectedIt)
{
    CCanvas canvas(4, 4);
    IDrawPattern* mask = canvas->GetPatterns().NewRGBA(0, 0, 0, 0.5);
    ASSERT_NE(nullptr, mask);
    mask->SelectAsMask();
    // Deleting the pattern between selection and use proves that the surface does not depend on
    // the caller's object to keep the mask alive.
    delete mask;
    canvas->GetSource().SetRGB(1, 0, 0);
    canvas->PaintWithMask();
    // Half of 255 is 127.5, which may be rounded either way, hence the tolerance of 1.
    EXPECT_NEAR(128, canvas.Alpha(1, 1), 1);
}

TEST(PatternTest, PaintWithMaskWithoutAMaskPaints)
{
    CCanvas canvas(4, 4);
    canvas->GetSource().SetRGB(1, 0, 0);
    canvas->PaintWithMask();
    EXPECT_EQ(0xFFFF0000u, canvas.Word(3, 3));
}

TEST(PatternTest, ABitmapMaskCutsOutItsTransparentPixels)
{
    CDIBBitmap holes(C2DSize(4, 4), 32);
    std::unique_ptr<IRGBPixelAccess> pixels(holes.CreatePixelAccess());
    pixels->SetPixel(C2DPoint(1, 1), CColor(0, 0, 0)); // opaque: alpha 255
    CCanvas canvas(4, 4);
    // Only the mask's alpha counts, not its colour: the black but opaque pixel (1, 1) lets the
    // blue source through, while the pixels left unset block it.
    canvas->GetMask().SetBitmap(holes, 0, 0, kExtendNone, kFilterNearest);
    canvas->GetSource().SetRGB(0, 0, 1);
    canvas->PaintWithMask();
    EXPECT_EQ(0xFF0000FFu, canvas.Word(1, 1));
    EXPECT_EQ(0u, canvas.Word(2, 1));
}

TEST(PatternTest, APatternSelectedAsSourceStaysAfterItsDeletion)
{
    CCanvas canvas(4, 4);
    // The gradient runs over the canvas width of 4. Pixel centres 0.5 and 3.5 lie at 1/8 and 7/8
    // of the way, so neither end is a pure colour, and the checks compare the two ends instead of
    // expecting fixed values.
    IGradientDrawPattern* gradient = canvas->GetPatterns().NewLinearGradient(0, 0, 4, 0);
    ASSERT_NE(nullptr, gradient);
    // The first argument is the position along the line from 0 to 1; the other three are red,
    // green and blue.
    gradient->AddColorStopRGB(0, 1, 0, 0);
    gradient->AddColorStopRGB(1, 0, 0, 1);
    gradient->SelectAsSource();
    delete gradient;
    canvas->Paint();
    const std::uint32_t left = canvas.Word(0, 0);
    const std::uint32_t right = canvas.Word(3, 0);
    EXPECT_GT((left >> 16) & 0xFF, (right >> 16) & 0xFF);
    EXPECT_LT(left & 0xFF, right & 0xFF);
}

// --- States and groups ------------------------------------------------------------------

// Calls made in order before a fill that must paint.
struct NestingCase
{
    const char* name;
    std::vector<std::string> calls;
    // True where PopGroup must return a pattern, false where it must return null because the
    // innermost open item is not a group.
    std::vector<bool> popGroupGivesPattern; // one entry per "pop"
};

void PrintTo(const NestingCase& c, std::ostream* os) { *os << c.name; }

class NestingTest : public ::testing::TestWithParam<NestingCase>
{
};

// Replays the calls, checking what the pops return, then proves with a real fill that the surface
// still works.
TEST_P(NestingTest, UnmatchedPopsDoNothingAndLaterDrawingStillPaints)
{
    CCanvas canvas(8, 8);
    std::size_t pops = 0;
    for (const std::string& call : GetParam().calls)
    {
        if (call == "save")
            canvas->SaveState();
        else if (call == "restore")
            canvas->RestoreState();
        else if (call == "push")
            canvas->PushGroup();
        else if (call == "pop")
        {
            std::unique_ptr<IDrawPattern> group(canvas->PopGroup());
            // Checked before the indexing below, so a case listing too few results fails instead
            // of reading past the vector's end.
            ASSERT_LT(pops, GetParam().popGroupGivesPattern.size());
            EXPECT_EQ(GetParam().popGroupGivesPattern[pops], group != nullptr) << "pop " << pops;
            ++pops;
        }
    }
    // An error in a cairo context is permanent and turns later drawing into a no-op. A restore
    // passed on to cairo without a matching save would set one, so the surface has to stop such
    // calls itself.
    EXPECT_EQ(CAIRO_STATUS_SUCCESS, cairo_status(CairoOf(*canvas)));
    // Close what is still open, then fill.
    while (cairo_get_group_target(CairoOf(*canvas)) != cairo_get_target(CairoOf(*canvas)))
        delete canvas->PopGroup();
    canvas->GetSource().SetRGB(0, 1, 0);
    Draw::FillRectangle(*canvas, C2DRectangle(0, 0, 8, 8));
    EXPECT_EQ(0xFF00FF00u, canvas.Word(4, 4));
}

// In PopInsideSave the first pop meets the saved state on top and gives null, restore removes that
// state, and the second pop closes the group: {false, true}. The name also becomes the suffix of
// the test's name, so it must be unique and made of characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Sequences, NestingTest,
    ::testing::Values(NestingCase{"RestoreWithoutSave", {"restore"}, {}},
                      NestingCase{"PopWithoutPush", {"pop"}, {false}},
                      NestingCase{"SecondRestore", {"save", "restore", "restore"}, {}},
                      NestingCase{"SecondPop", {"push", "pop", "pop"}, {true, false}},
                      // A restore cannot close a group, nor a pop a saved state.
                      NestingCase{"RestoreInsideGroup", {"push", "restore", "pop"}, {true}},
                      NestingCase{"PopInsideSave", {"push", "save", "pop", "restore", "pop"}, {false, true}},
                      NestingCase{"Balanced", {"save", "push", "save", "restore", "pop", "restore"}, {true}}),
    [](const ::testing::TestParamInfo<NestingCase>& info) { return std::string(info.param.name); });

TEST(StateTest, RestoreBringsBackTheSourceButNotTheMaskOrThePath)
{
    CCanvas canvas(4, 4);
    canvas->GetSource().SetRGB(1, 0, 0);
    canvas->SaveState();
    canvas->GetSource().SetRGB(0, 0, 1);
    // The mask and the path are set between save and restore, so finding them afterwards shows
    // that RestoreState leaves both alone.
    canvas->GetMask().SetRGBA(0, 0, 0, 0.5);
    canvas->GetPath().Rectangle(0, 0, 2, 2);
    canvas->RestoreState();
    EXPECT_EQ(2.0, canvas->GetPath().GetExtents().x2);
    // Painting ignores the path, so pixel (3, 3) is covered although it lies outside the 2 x 2
    // rectangle.
    canvas->PaintWithMask();
    EXPECT_NEAR(128, canvas.Alpha(3, 3), 1);
    // Colour channels are premultiplied by alpha, so full red at half coverage reads about 128,
    // not 255.
    EXPECT_NEAR(128, (canvas.Word(3, 3) >> 16) & 0xFF, 1); // red again
}

TEST(StateTest, AGroupIsPaintedWhereItIsSelected)
{
    CCanvas canvas(4, 4);
    // Until the matching PopGroup, drawing goes to a temporary surface. PopGroup hands that
    // content back as a pattern, which the caller owns and must select and paint to make it
    // visible.
    canvas->PushGroup();
    canvas->GetSource().SetRGB(0, 0, 1);
    canvas->Paint();
    std::unique_ptr<IDrawPattern> group(canvas->PopGroup());
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(0u, canvas.Word(1, 1)); // nothing reached the target yet
    group->SelectAsSource();
    canvas->PaintWithAlpha(0.5);
    EXPECT_NEAR(128, canvas.Alpha(1, 1), 1);
}

// --- Native objects -------------------------------------------------------------------

std::string Lowered(const char* text)
{
    std::string lowered = text;
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF, which a plain char may hold.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

TEST(NativeObjectTest, NamesAreComparedExactly)
{
    CCanvas canvas(4, 4);
    EXPECT_EQ(nullptr, canvas->GetObject(nullptr));
    EXPECT_EQ(nullptr, canvas->GetObject("{00000000-0000-0000-0000-000000000000}"));
    for (const char* id : {Runtime::TTypeInfo<CairoContext>::TypeId(), Runtime::TTypeInfo<OSGraphicContext>::TypeId(),
                           Runtime::TTypeInfo<IBitmap>::TypeId()})
    {
        EXPECT_NE(nullptr, canvas->GetObject(id)) << id;
        // The lower-cased copy must be refused. This relies on the ids containing a capital
        // letter; for one without, this line would contradict the one above.
        EXPECT_EQ(nullptr, canvas->GetObject(Lowered(id).c_str())) << id;
    }
}

TEST(NativeObjectTest, ABitmapSurfaceHandsOutItsContextAndOneBitmapView)
{
    CCanvas canvas(6, 3);
    EXPECT_EQ(canvas.bitmap->GetNativeBitmap(),
              canvas->GetObject(Runtime::TTypeInfo<OSGraphicContext>::TypeId()));
    const char* bitmapId = Runtime::TTypeInfo<IBitmap>::TypeId();
    // The cast is unchecked, so the id asked for and the type cast to must name the same
    // interface.
    IBitmap* view = static_cast<IBitmap*>(canvas->GetObject(bitmapId));
    ASSERT_NE(nullptr, view);
    // A second request gives the same pointer, so the view is not a new object per call, and the
    // caller does not delete it.
    EXPECT_EQ(view, canvas->GetObject(bitmapId));
    // Equal data pointers mean the view shares the canvas's pixels instead of copying them.
    EXPECT_EQ(canvas.bitmap->GetData(), view->GetData());
    EXPECT_EQ(C2DSize(6, 3), view->GetSize());
    const IDrawSurface& constant = *canvas;
    EXPECT_EQ(view, constant.GetObject(bitmapId));
}

TEST(NativeObjectTest, AnImageSurfaceHasNoPlatformContext)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 5, 5);
    CCairoBitmap bitmap(image);
    // Drops the creator's reference. The bitmap is still used below, so it must hold a reference
    // of its own.
    cairo_surface_destroy(image);
    std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(nullptr, surface->GetObject(Runtime::TTypeInfo<OSGraphicContext>::TypeId()));
    IBitmap* view = static_cast<IBitmap*>(surface->GetObject(Runtime::TTypeInfo<IBitmap>::TypeId()));
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(bitmap.GetData(), view->GetData());
}

// --- Fonts ----------------------------------------------------------------------------

struct FaceCase
{
    // The first three fields are the request; the last two are the names stored in the font file
    // that must be chosen for it.
    const char* family;
    FontSlant slant;
    FontWeight weight;
    const char* faceFamily;
    const char* faceStyle;
};

void PrintTo(const FaceCase& c, std::ostream* os) { *os << c.family << (c.weight == kFontWeightBold ? " bold" : "") << (c.slant == kFontSlantItalic ? " italic" : ""); }

class FontFaceTest : public ::testing::TestWithParam<FaceCase>
{
};

TEST_P(FontFaceTest, FamiliesResolveToTheProjectFaces)
{
    CCanvas canvas(4, 4);
    canvas->GetFont().SelectFontFace(GetParam().family, GetParam().slant, GetParam().weight);
    cairo_scaled_font_t* font = cairo_get_scaled_font(CairoOf(*canvas));
    // Locking a face is only valid for a FreeType font, so any other type ends the test here.
    ASSERT_EQ(CAIRO_FONT_TYPE_FT, cairo_scaled_font_get_type(font));
    // The face belongs to cairo and may be used only until the unlock below, so its names are
    // compared before that call.
    FT_Face face = cairo_ft_scaled_font_lock_face(font);
    ASSERT_NE(nullptr, face);
    EXPECT_STREQ(GetParam().faceFamily, face->family_name);
    EXPECT_STREQ(GetParam().faceStyle, face->style_name);
    cairo_ft_scaled_font_unlock_face(font);
}

// An unknown family falls back to DejaVu Sans but keeps the requested weight, as the bold case
// shows. Book is the name DejaVu gives its regular style.
INSTANTIATE_TEST_SUITE_P(
    Families, FontFaceTest,
    ::testing::Values(FaceCase{"sans-serif", kFontSlantNormal, kFontWeightNormal, "DejaVu Sans", "Book"},
                      FaceCase{"", kFontSlantNormal, kFontWeightNormal, "DejaVu Sans", "Book"},
                      FaceCase{"No Such Family", kFontSlantNormal, kFontWeightBold, "DejaVu Sans", "Bold"},
                      FaceCase{"serif", kFontSlantNormal, kFontWeightNormal, "DejaVu Serif", "Book"},
                      FaceCase{"serif", kFontSlantNormal, kFontWeightBold, "DejaVu Serif", "Bold"},
                      FaceCase{"monospace", kFontSlantNormal, kFontWeightNormal, "DejaVu Sans Mono", "Book"},
                      FaceCase{"DejaVu Sans Mono", kFontSlantNormal, kFontWeightBold, "DejaVu Sans Mono", "Bold"},
                      // No italic face: the upright one is slanted.
                      FaceCase{"sans-serif", kFontSlantItalic, kFontWeightNormal, "DejaVu Sans", "Book"}));

TEST(FontTest, TheProjectFacesAreAllFound)
{
    CCanvas canvas(4, 4); // a surface installs the configuration
    EXPECT_TRUE(Platform::UseProjectFontConfiguration());
}

TEST(FontTest, TheLineHeightIsAscentPlusDescentWhateverTheText)
{
    CCanvas canvas(4, 4);
    canvas->GetFont().SetFontSize(20);
    // Read after SetFontSize, since the extents scale with the size. At 20 the nominal height is
    // 20 * 2384 / 2048 = 23.28; the tolerance of 1 below leaves room for metrics rounded to whole
    // pixels.
    cairo_font_extents_t f;
    cairo_font_extents(CairoOf(*canvas), &f);
    // The last sample begins with a two-byte UTF-8 character. Its second hex escape ends before
    // the j, which is not a hex digit.
    for (const char* text : {"", "x", "Ag", "\xC3\x89j"})
    {
        const CDrawRect line = canvas->GetFont().GetTextExtents(text, 1);
        // Positions are relative to the baseline and y grows downwards, so the top of the line is
        // at minus the ascent.
        EXPECT_EQ(-f.ascent, line.y) << text;
        EXPECT_EQ(f.ascent + f.descent, line.height) << text;
        const CDrawSize size = canvas->GetFont().GetTextSize(text, 1);
        EXPECT_EQ(line.width, size.width);
        EXPECT_EQ(line.height, size.height);
    }
    // DejaVu Sans: ascent 1901 and descent 483 font units of 2048 per em.
    EXPECT_NEAR(20.0 * (1901 + 483) / 2048, f.ascent + f.descent, 1.0);
}

TEST(FontTest, ANegativeLeftBearingWidensTheBoxToTheLeft)
{
    CCanvas canvas(4, 4);
    canvas->GetFont().SetFontSize(40);
    for (const char* text : {"j", "x", "/"})
    {
        cairo_text_extents_t e;
        cairo_text_extents(CairoOf(*canvas), text, &e);
        // With 0 instead of 1 as the last argument, the vertical extent follows the glyphs' ink
        // rather than the line. Horizontally the box always reaches the advance: a bearing of -2
        // and an advance of 11 give x = -2 and width 13, while a bearing of 0 or more gives x = 0
        // and width 11.
        const CDrawRect ink = canvas->GetFont().GetTextExtents(text, 0);
        if (e.x_bearing < 0)
        {
            EXPECT_EQ(e.x_bearing, ink.x) << text;
            EXPECT_EQ(e.x_advance - e.x_bearing, ink.width) << text;
        }
        else
        {
            EXPECT_EQ(0.0, ink.x) << text;
            EXPECT_EQ(e.x_advance, ink.width) << text;
        }
        EXPECT_EQ(e.y_bearing, ink.y) << text;
        EXPECT_EQ(e.height, ink.height) << text;
    }
    // Makes sure that the negative branch in the loop really ran; with a font whose j has no
    // overhang the test would otherwise pass without checking it.
    cairo_text_extents_t j;
    cairo_text_extents(CairoOf(*canvas), "j", &j);
    EXPECT_LT(j.x_bearing, 0) << "the case above needs a glyph with a negative bearing";
}

struct QualityCase
{
    int quality;
    cairo_antialias_t antialias;
};

void PrintTo(const QualityCase& c, std::ostream* os) { *os << "quality " << c.quality; }

class FontQualityTest : public ::testing::TestWithParam<QualityCase>
{
};

TEST_P(FontQualityTest, QualityBecomesTheFontAntialias)
{
    CCanvas canvas(4, 4);
    // A starting value that no quality gives.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_BEST);
    // cairo copies the options, so the same object can be reused below to read the result.
    cairo_set_font_options(CairoOf(*canvas), options);
    CFontDescription description;
    description.SetFamilyName("serif");
    description.SetQuality(GetParam().quality);
    // ApplyFont is reached through the concrete class. The reference cast throws std::bad_cast if
    // the canvas holds another kind of surface.
    dynamic_cast<CairoDrawSurface&>(*canvas).ApplyFont(nullptr, description);
    cairo_get_font_options(CairoOf(*canvas), options);
    EXPECT_EQ(GetParam().antialias, cairo_font_options_get_antialias(options));
    cairo_font_options_destroy(options);
}

// Qualities 7 and -1 expect the starting value back, which means that a number without a mapping
// leaves the antialias setting alone.
INSTANTIATE_TEST_SUITE_P(Qualities, FontQualityTest,
                         ::testing::Values(QualityCase{0, CAIRO_ANTIALIAS_SUBPIXEL}, QualityCase{1, CAIRO_ANTIALIAS_GRAY},
                                           QualityCase{2, CAIRO_ANTIALIAS_SUBPIXEL}, QualityCase{3, CAIRO_ANTIALIAS_NONE},
                                           QualityCase{7, CAIRO_ANTIALIAS_BEST}, QualityCase{-1, CAIRO_ANTIALIAS_BEST}));

struct WeightCase
{
    int weight;
    bool italic;
    cairo_font_weight_t cairoWeight;
    cairo_font_slant_t cairoSlant;
};

void PrintTo(const WeightCase& c, std::ostream* os) { *os << "weight " << c.weight << (c.italic ? " italic" : ""); }

class FontWeightTest : public ::testing::TestWithParam<WeightCase>
{
};

TEST_P(FontWeightTest, WeightsAbove400AreBold)
{
    CCanvas canvas(4, 4);
    CFontDescription description;
    description.SetFamilyName("serif");
    description.SetWeight(GetParam().weight);
    description.SetItalic(GetParam().italic);
    dynamic_cast<CairoDrawSurface&>(*canvas).ApplyFont(nullptr, description);
    cairo_font_face_t* face = cairo_get_font_face(CairoOf(*canvas));
    // The toy face records the request rather than the font found for it, so the family reads
    // "serif" here and not DejaVu Serif. The getters below are meant for this type only.
    ASSERT_EQ(CAIRO_FONT_TYPE_TOY, cairo_font_face_get_type(face));
    EXPECT_STREQ("serif", cairo_toy_font_face_get_family(face));
    EXPECT_EQ(GetParam().cairoWeight, cairo_toy_font_face_get_weight(face));
    EXPECT_EQ(GetParam().cairoSlant, cairo_toy_font_face_get_slant(face));
}

// 400 and 401 mark the two sides of the threshold; the italic cases show that the slant does not
// depend on the weight.
INSTANTIATE_TEST_SUITE_P(Weights, FontWeightTest,
                         ::testing::Values(WeightCase{400, false, CAIRO_FONT_WEIGHT_NORMAL, CAIRO_FONT_SLANT_NORMAL},
                                           WeightCase{401, false, CAIRO_FONT_WEIGHT_BOLD, CAIRO_FONT_SLANT_NORMAL},
                                           WeightCase{700, true, CAIRO_FONT_WEIGHT_BOLD, CAIRO_FONT_SLANT_ITALIC},
                                           WeightCase{100, true, CAIRO_FONT_WEIGHT_NORMAL, CAIRO_FONT_SLANT_ITALIC}));

TEST(FontTest, ClearingTheFontReturnsToTheDefaultFaceAndKeepsTheSize)
{
    CCanvas canvas(4, 4);
    canvas->GetFont().SetFontSize(25);
    const double wide = canvas->GetFont().GetTextSize("MMMM", 1).width;
    canvas->GetFont().SelectFontFace("monospace", kFontSlantNormal, kFontWeightBold);
    // A null font selects the default face. The width matches the first measurement only if the
    // size is still 25 as well.
    canvas->GetFont().SetFont(nullptr);
    EXPECT_EQ(wide, canvas->GetFont().GetTextSize("MMMM", 1).width);
}

TEST(FontTest, WrittenTextAdvancesTheCurrentPointAndLeavesInk)
{
    CCanvas canvas(60, 30);
    canvas->GetFont().SetFontSize(20);
    canvas->GetSource().SetRGB(0, 0, 0);
    const CDrawRect line = canvas->GetFont().GetTextExtents("Hi", 1);
    // line.y is minus the ascent, so the baseline is placed one ascent down and the top of the
    // line touches the canvas's upper edge.
    canvas->GetPath().MoveTo(2, -line.y);
    canvas->WriteText("Hi");
    double x = 0, y = 0;
    cairo_get_current_point(CairoOf(*canvas), &x, &y);
    EXPECT_NEAR(2 + line.width, x, 1.0 / 256); // 24.8 fixed point
    // Counts pixels with any coverage, including faint antialiased edges. The limit of 20 only
    // separates drawn text from an empty canvas and does not depend on exact glyph shapes.
    int inked = 0;
    for (int py = 0; py < 30; ++py)
        for (int px = 0; px < 60; ++px)
            inked += canvas.Alpha(px, py) > 0;
    EXPECT_GT(inked, 20);
}

} // namespace
} // namespace Graphics
} // namespace Tavrel
