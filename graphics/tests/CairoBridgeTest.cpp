/*
 * Exercises the bridge between Core Graphics contexts, the library's bitmaps and cairo surfaces,
 * then the PNG loading and saving built on top of it. Most tests draw through one side and read
 * the raw bytes, or the PNG file, on the other, so they pin down pixel layout, row order and who
 * owns which buffer. Surfaces often share memory with the bitmap or context they were made from,
 * so each is flushed, detached or destroyed before that memory goes away. Parameterised suites
 * repeat a check for several bit depths, with the expected values held in small case structs. The
 * PNG tests work inside a temporary folder, whose listing also shows whether stray files were
 * left.
 */
#include "graphics/CairoBridge.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "graphics/Bitmap.h"
#include "graphics/BitmapContext.h"
#include "graphics/DrawingHelpers.h"
#include "graphics/tests/support/Probe.h"
#include "platform/coregraphics/CairoQuartz.h"

namespace Tavrel {
namespace Graphics {
namespace {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Testing::CairoOf;
using Testing::CCanvas;
using Testing::CTemporaryFolder;

// A platform bitmap context with its buffer, freed together.
struct CContext
{
    CContext(int width, int height, int bitsPerPixel = 32)
        : context(CreateBitmapContext(C2DSize(width, height), bitsPerPixel))
    {
    }
    ~CContext()
    {
        // The buffer has to be looked up while the context still exists, so this comes before the
        // release. Releasing the context does not free the buffer here, which is why it gets its
        // own delete[].
        delete[] static_cast<unsigned char*>(GetBitmapContextData(context));
        CGContextRelease(context);
    }
    // A copy would hold the same context and free both it and its buffer a second time.
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    CGContextRef context;
};

// --- Adapted surfaces -----------------------------------------------------------------

TEST(AdaptedSurfaceTest, NegativeSidesComeFromTheContextsClipBox)
{
    CContext platform(200, 100);
    CGContextClipToRect(platform.context, CGRectMake(10, 20, 100, 50));
    std::unique_ptr<IAdaptedDrawSurface> surface(CreateAdaptedDrawSurface(platform.context, -1, -1));
    ASSERT_NE(nullptr, surface);
    cairo_surface_t* target = cairo_get_target(CairoOf(*surface));
    // The size reaches from the origin to the far edge of the clip box, not just across it: 10 +
    // 100 = 110 wide and 20 + 50 = 70 high. Drawing coordinates therefore stay those of the
    // context, with no shift by the clip's origin.
    EXPECT_EQ(110, cairo_image_surface_get_width(target));
    EXPECT_EQ(70, cairo_image_surface_get_height(target));
    const CDrawRect clip = surface->GetClipping().GetClipExtents();
    EXPECT_EQ(110.0, clip.width);
    EXPECT_EQ(70.0, clip.height);
    surface->DetachContext();
}

// Each side is resolved by itself: the given width of 40 stands although the clip box reaches to
// 110, while the height of -1 still becomes 20 + 50 = 70.
TEST(AdaptedSurfaceTest, OneNegativeSideKeepsTheOther)
{
    CContext platform(200, 100);
    CGContextClipToRect(platform.context, CGRectMake(10, 20, 100, 50));
    std::unique_ptr<IAdaptedDrawSurface> surface(CreateAdaptedDrawSurface(platform.context, 40, -1));
    ASSERT_NE(nullptr, surface);
    const CDrawRect clip = surface->GetClipping().GetClipExtents();
    EXPECT_EQ(40.0, clip.width);
    EXPECT_EQ(70.0, clip.height);
    surface->DetachContext();
}

TEST(AdaptedSurfaceTest, ANullContextGivesNoSurface)
{
    EXPECT_EQ(nullptr, CreateAdaptedDrawSurface(nullptr, 10, 10));
    EXPECT_EQ(nullptr, CreateCairoContextForCGContext(nullptr, 10, 10));
}

TEST(AdaptedSurfaceTest, DrawsIntoTheContextAndDetachesOnce)
{
    CContext platform(8, 8);
    IAdaptedDrawSurface* surface = CreateAdaptedDrawSurface(platform.context, 8, 8);
    ASSERT_NE(nullptr, surface);
    // The adapted surface hands out its platform context by type id, and it must be the very
    // context it was made for.
    EXPECT_EQ(platform.context, surface->GetObject(Runtime::TTypeInfo<OSGraphicContext>::TypeId()));
    Draw::SetSourceColor(*surface, CColor(0, 0, 255), 1.0);
    Draw::FillRectangle(*surface, C2DRectangle(2, 3, 1, 1));
    // The first detach returns the context and the second returns null, so a caller can detach
    // early without the context being given out twice. Deleting the surface afterwards must leave
    // the context usable, since its pixels are read below.
    EXPECT_EQ(platform.context, surface->DetachContext());
    EXPECT_EQ(nullptr, surface->DetachContext());
    delete surface;
    const unsigned char* data = static_cast<const unsigned char*>(GetBitmapContextData(platform.context));
    // Eight pixels of 4 bytes make a row of 32 bytes, so pixel (2, 3) starts at 3 * 32 + 2 * 4 =
    // 104. Blue is the first byte and alpha the last, and row 0 is the top row.
    const unsigned char* pixel = data + 3 * 32 + 2 * 4;
    EXPECT_EQ(255, pixel[0]);
    EXPECT_EQ(255, pixel[3]);
    EXPECT_EQ(0, data[0]);
}

TEST(AdaptedSurfaceTest, FollowsTheTranslationOfTheContext)
{
    // A view at (3, 2) inside its window's context.
    CContext window(10, 10);
    CGContextTranslateCTM(window.context, 3, 2);
    std::unique_ptr<IAdaptedDrawSurface> surface(CreateAdaptedDrawSurface(window.context, 4, 4));
    ASSERT_NE(nullptr, surface);
    surface->GetSource().SetRGB(1, 1, 1);
    // Paint has no bounds of its own, so only the surface's 4 by 4 size limits it. Shifted by (3,
    // 2), it covers x from 3 to 6 and y from 2 to 5; the checks below take two corners inside and
    // one pixel just past the left, right and bottom edges.
    surface->Paint();
    surface->DetachContext();
    const unsigned char* data = static_cast<const unsigned char*>(GetBitmapContextData(window.context));
    // A row is 10 * 4 = 40 bytes, and alpha is the fourth byte of a pixel.
    auto alpha = [data](int x, int y) { return data[y * 40 + 4 * x + 3]; };
    EXPECT_EQ(255, alpha(3, 2));
    EXPECT_EQ(255, alpha(6, 5));
    EXPECT_EQ(0, alpha(2, 2));
    EXPECT_EQ(0, alpha(7, 5));
    EXPECT_EQ(0, alpha(3, 6));
}

// --- Bitmaps as cairo surfaces ----------------------------------------------------------

TEST(BridgeTest, FormatsExistForOneEightAndThirtyTwoBitsOnly)
{
    EXPECT_EQ(CAIRO_FORMAT_A1, GetCairoFormatForBitsPerPixel(1));
    EXPECT_EQ(CAIRO_FORMAT_A8, GetCairoFormatForBitsPerPixel(8));
    EXPECT_EQ(CAIRO_FORMAT_ARGB32, GetCairoFormatForBitsPerPixel(32));
    // 24 is refused although cairo has CAIRO_FORMAT_RGB24, because that format keeps each pixel in
    // 32 bits. Callers must test for -1 before using the result as a format.
    for (int bits : {0, 16, 24, 64})
        EXPECT_EQ(-1, GetCairoFormatForBitsPerPixel(bits)) << bits;
}

TEST(BridgeTest, OnAQuartzTargetABitmapGoesThroughAQuartzImageSurfaceOverItsPixels)
{
    CDIBBitmap bitmap(C2DSize(4, 4), 32);
    cairo_surface_t* quartzTarget = CreateQuartzSurfaceForBitmap(bitmap);
    ASSERT_NE(nullptr, quartzTarget);
    EXPECT_EQ(Platform::kCairoSurfaceTypeQuartz, Platform::GetCairoSurfaceKind(quartzTarget));

    CDIBBitmap source(C2DSize(3, 2), 32);
    cairo_surface_t* onQuartz = CreateCairoSurfaceForBitmap(source, quartzTarget);
    ASSERT_NE(nullptr, onQuartz);
    EXPECT_EQ(Platform::kCairoSurfaceTypeQuartzImage, Platform::GetCairoSurfaceKind(onQuartz));
    // Equal data pointers show that the pixels are shared and not copied, so the bitmap must
    // outlive any surface made for it. The same holds for the plain image surface below; only the
    // kind of surface follows the target.
    EXPECT_EQ(source.GetData(), cairo_image_surface_get_data(onQuartz));

    cairo_surface_t* imageTarget = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
    cairo_surface_t* onImage = CreateCairoSurfaceForBitmap(source, imageTarget);
    ASSERT_NE(nullptr, onImage);
    EXPECT_EQ(CAIRO_SURFACE_TYPE_IMAGE, Platform::GetCairoSurfaceKind(onImage));
    EXPECT_EQ(source.GetData(), cairo_image_surface_get_data(onImage));

    cairo_surface_destroy(onImage);
    cairo_surface_destroy(imageTarget);
    cairo_surface_destroy(onQuartz);
    cairo_surface_destroy(quartzTarget);
}

struct SourceFormatCase
{
    int bitsPerPixel;
    // An int, because the expected values come both from cairo's own enum and from the Platform
    // constants.
    int kind;              // of the surface made for a bitmap, on no target
    cairo_format_t format; // of that surface
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const SourceFormatCase& c, std::ostream* os) { *os << c.bitsPerPixel << " bits"; }

class BitmapSurfaceTest : public ::testing::TestWithParam<SourceFormatCase>
{
};

TEST_P(BitmapSurfaceTest, EveryDepthBecomesASurface)
{
    CDIBBitmap bitmap(C2DSize(5, 3), GetParam().bitsPerPixel);
    cairo_surface_t* surface = CreateCairoSurfaceForBitmap(bitmap, nullptr);
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(GetParam().kind, Platform::GetCairoSurfaceKind(surface));
    // The 16-bit case expects ARGB32 here too, although its surface is of the quartz kind: the
    // surface reports a format of its own, not the depth of the bitmap behind it.
    EXPECT_EQ(GetParam().format, cairo_image_surface_get_format(surface));
    EXPECT_EQ(5, cairo_image_surface_get_width(surface));
    cairo_surface_destroy(surface);
}

INSTANTIATE_TEST_SUITE_P(
    Depths, BitmapSurfaceTest,
    ::testing::Values(SourceFormatCase{32, CAIRO_SURFACE_TYPE_IMAGE, CAIRO_FORMAT_ARGB32},
                      SourceFormatCase{24, CAIRO_SURFACE_TYPE_IMAGE, CAIRO_FORMAT_RGB24},
                      SourceFormatCase{8, CAIRO_SURFACE_TYPE_IMAGE, CAIRO_FORMAT_A8},
                      // No cairo format: drawn through the context.
                      SourceFormatCase{16, Platform::kCairoSurfaceTypeQuartz, CAIRO_FORMAT_ARGB32}));

TEST(BridgeTest, ABitmapContextOfTwentyFourBitsIsReadWithoutAlpha)
{
    CContext platform(3, 3, 24);
    cairo_surface_t* surface = CreateCairoSurfaceForBitmapContext(platform.context, nullptr);
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(CAIRO_FORMAT_RGB24, cairo_image_surface_get_format(surface));
    cairo_surface_destroy(surface);
    // With a bare context, 16 bits yields null, whereas CreateCairoSurfaceForBitmap falls back to
    // a quartz surface for the same depth. Callers of this function have to handle the null
    // themselves.
    CContext grey(3, 3, 16);
    EXPECT_EQ(nullptr, CreateCairoSurfaceForBitmapContext(grey.context, nullptr));
    EXPECT_EQ(nullptr, CreateCairoSurfaceForBitmapContext(nullptr, nullptr));
}

TEST(BridgeTest, ContextsAreFoundBehindSurfaces)
{
    CDIBBitmap bitmap(C2DSize(2, 2), 32);
    cairo_surface_t* quartz = CreateQuartzSurfaceForBitmap(bitmap);
    EXPECT_EQ(bitmap.GetNativeBitmap(), GetCGContextOfCairoSurface(quartz));
    cairo_surface_destroy(quartz);

    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
    // An image surface has no context until one is attached. After SetCairoSurfaceContext, both
    // the direct getter and the general lookup find it, so the lookup covers quartz surfaces and
    // image surfaces with an attached context alike.
    EXPECT_EQ(nullptr, GetCGContextOfCairoSurface(image));
    EXPECT_EQ(CAIRO_STATUS_SUCCESS, SetCairoSurfaceContext(image, bitmap.GetNativeBitmap()));
    EXPECT_EQ(bitmap.GetNativeBitmap(), GetCairoSurfaceContext(image));
    EXPECT_EQ(bitmap.GetNativeBitmap(), GetCGContextOfCairoSurface(image));
    cairo_surface_destroy(image);
    EXPECT_EQ(nullptr, GetCGContextOfCairoSurface(nullptr));
    EXPECT_EQ(nullptr, GetCGContextOfCairoContext(nullptr));
}

TEST(BridgeTest, BitmapsOfSurfacesAdaptTheirContextOrWrapThePixels)
{
    CDIBBitmap bitmap(C2DSize(2, 2), 32);
    cairo_surface_t* quartz = CreateQuartzSurfaceForBitmap(bitmap);
    std::unique_ptr<IBitmap> adapted(CreateBitmapForCairoSurface(quartz));
    ASSERT_NE(nullptr, dynamic_cast<CBitmapAdapter*>(adapted.get()));
    EXPECT_EQ(bitmap.GetNativeBitmap(), adapted->GetNativeBitmap());
    adapted.reset(); // must free neither the context nor its buffer
    cairo_surface_destroy(quartz);
    EXPECT_NE(nullptr, bitmap.GetData());

    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_A8, 3, 3);
    std::unique_ptr<IBitmap> wrapped(CreateBitmapForCairoSurface(image));
    // The caller's reference is dropped before the wrapper is used, so the wrapper has to hold a
    // reference of its own to keep the pixels alive.
    cairo_surface_destroy(image);
    ASSERT_NE(nullptr, dynamic_cast<CCairoBitmap*>(wrapped.get()));
    EXPECT_EQ(8, wrapped->GetBitsPerPixel());

    // A recording surface has neither a platform context to adapt nor pixels to wrap, so the
    // result is null.
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    EXPECT_EQ(nullptr, CreateBitmapForCairoSurface(recording));
    cairo_surface_destroy(recording);
    EXPECT_EQ(nullptr, CreateBitmapForCairoSurface(nullptr));
}

// --- Contexts without a cairo format --------------------------------------------------------

struct ShadowCase
{
    int bitsPerPixel;
    CColor fill;
    // The bytes of one filled pixel in memory order. The length doubles as the pixel size in
    // bytes, so it must match bitsPerPixel.
    std::vector<unsigned char> stored;
};

// The casts make the channels print as numbers even where their type is a character type.
void PrintTo(const ShadowCase& c, std::ostream* os) { *os << c.bitsPerPixel << " bits, " << int(c.fill.R) << " " << int(c.fill.G) << " " << int(c.fill.B); }

class ShadowedBitmapTest : public ::testing::TestWithParam<ShadowCase>
{
};

TEST_P(ShadowedBitmapTest, DrawingFoldsBackIntoTheLayout)
{
    CDIBBitmap bitmap(C2DSize(3, 2), GetParam().bitsPerPixel);
    {
        std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
        ASSERT_NE(nullptr, surface);
        Draw::SetSourceColor(*surface, GetParam().fill, 1.0);
        Draw::FillRectangle(*surface, C2DRectangle(1, 1, 1, 1));
        // The surface is still alive when the bytes are read, so the drawing has to be pushed into
        // the bitmap first.
        surface->Flush();
        const unsigned char* data = static_cast<const unsigned char*>(bitmap.GetData());
        // The row length is asked of the context, since rows may be padded: three 8-bit pixels
        // need only 3 bytes but can take more.
        const std::size_t row = CGBitmapContextGetBytesPerRow(bitmap.GetNativeBitmap());
        const std::size_t size = GetParam().stored.size();
        // Pixel (1, 1): one whole row down, then one pixel of size bytes to the right.
        const unsigned char* pixel = data + row + size;
        EXPECT_EQ(GetParam().stored, std::vector<unsigned char>(pixel, pixel + size));
        EXPECT_EQ(0, data[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ShadowedBitmapTest,
    ::testing::Values(ShadowCase{8, CColor(255, 0, 0), {63}}, ShadowCase{8, CColor(0, 255, 0), {127}},
                      ShadowCase{8, CColor(0, 0, 255), {63}}, ShadowCase{8, CColor(255, 255, 255), {255}},
                      ShadowCase{16, CColor(255, 255, 255), {0xFF, 0x7F}},
                      ShadowCase{16, CColor(255, 128, 0), {0x00, 0x7E}}));

TEST(ShadowedBitmapTest, DrawingKeepsWhatWasThere)
{
    CDIBBitmap bitmap(C2DSize(2, 1), 8);
    // The temporary accessor is gone at the end of this statement, so the value is set before the
    // drawing surface is created. That surface must start from the bitmap's content, or writing
    // back would wipe the 90.
    std::unique_ptr<IRGBPixelAccess>(bitmap.CreatePixelAccess())->SetPixel(C2DPoint(0, 0), CColor(90, 90, 90));
    {
        std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
        Draw::SetSourceColor(*surface, CColor(200, 200, 200), 1.0);
        Draw::DrawPoint(*surface, C2DPoint(1, 0));
    }
    // No Flush was called: destroying the surface at the end of the block must write the drawing
    // back by itself.
    const unsigned char* data = static_cast<const unsigned char*>(bitmap.GetData());
    EXPECT_EQ(90, data[0]);
    EXPECT_EQ(200, data[1]);
}

TEST(ShadowedBitmapTest, AChangeOutsideIsTakenAfterNotifying)
{
    CDIBBitmap bitmap(C2DSize(2, 1), 8);
    std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
    // Written behind the surface's back, after it was created. NotifyTargetChanged makes the
    // surface take in the new byte; otherwise a later flush could put the earlier content back
    // over the 77.
    static_cast<unsigned char*>(bitmap.GetData())[0] = 77;
    surface->NotifyTargetChanged();
    Draw::SetSourceColor(*surface, CColor(10, 10, 10), 1.0);
    Draw::DrawPoint(*surface, C2DPoint(1, 0));
    surface->Flush();
    EXPECT_EQ(77, static_cast<unsigned char*>(bitmap.GetData())[0]);
    EXPECT_EQ(10, static_cast<unsigned char*>(bitmap.GetData())[1]);
}

// --- PNG files ------------------------------------------------------------------------

// The file's pixels as 8-bit RGBA, read by libpng.
bool ReadPNG(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    // libpng checks this field and refuses to read if it is not set beforehand.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Chosen between the two read calls, so libpng converts whatever the file holds; a file
    // without alpha gets 255. It must also precede PNG_IMAGE_SIZE, which depends on the format: 5
    // by 3 pixels in RGBA need 60 bytes.
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    // A row stride of 0 means tightly packed rows, which the index arithmetic in the tests relies
    // on.
    const bool done = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return done;
}

struct PNGCase
{
    int bitsPerPixel;
    CColor color;
    unsigned char alpha; // as stored in the file
};

void PrintTo(const PNGCase& c, std::ostream* os) { *os << c.bitsPerPixel << " bits"; }

class PNGTest : public ::testing::TestWithParam<PNGCase>
{
};

TEST_P(PNGTest, SavedPixelsReadBackEqualThroughLibpng)
{
    CTemporaryFolder folder;
    CDIBBitmap bitmap(C2DSize(5, 3), GetParam().bitsPerPixel);
    std::unique_ptr<IRGBPixelAccess> pixels(bitmap.CreatePixelAccess());
    // The last pixel of the picture, with three different channel values, so that flipped rows,
    // mirrored columns or swapped channels would all show up.
    pixels->SetPixel(C2DPoint(4, 2), GetParam().color);
    pixels->SetPixel(C2DPoint(0, 1), CColor(1, 2, 3));
    const std::string path = folder.File("picture.png");
    ASSERT_TRUE(SaveBitmapAsPNG(bitmap, path.c_str()));
    EXPECT_EQ("picture.png", folder.List()); // no temporary file left

    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    ASSERT_TRUE(ReadPNG(path, width, height, rgba));
    EXPECT_EQ(5, width);
    EXPECT_EQ(3, height);
    // Four bytes per pixel and five pixels per row: (4, 2) starts at 4 * (2 * 5 + 4) = 56, and (0,
    // 1) below at 4 * 5 = 20.
    const unsigned char* p = &rgba[4 * (2 * 5 + 4)];
    EXPECT_EQ(GetParam().color.R, p[0]);
    EXPECT_EQ(GetParam().color.G, p[1]);
    EXPECT_EQ(GetParam().color.B, p[2]);
    EXPECT_EQ(GetParam().alpha, p[3]);
    const unsigned char* q = &rgba[4 * (1 * 5 + 0)];
    EXPECT_EQ(1, q[0]);
    EXPECT_EQ(2, q[1]);
    EXPECT_EQ(3, q[2]);
}

INSTANTIATE_TEST_SUITE_P(Depths, PNGTest,
                         ::testing::Values(PNGCase{32, CColor(200, 100, 50), 255}, PNGCase{24, CColor(200, 100, 50), 255}));

TEST(PNGTest, AnOpaquePNGLoadsAndDrawsAsASource)
{
    CTemporaryFolder folder;
    const std::string path = folder.File("opaque.png");
    // An RGB24 surface is written without an alpha channel, which is why the loaded bitmap is
    // expected to have 24 bits.
    cairo_surface_t* opaque = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 3, 3);
    cairo_t* cr = cairo_create(opaque);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(opaque, path.c_str()));
    cairo_surface_destroy(opaque);

    std::unique_ptr<IBitmap> loaded(LoadBitmapFromPNG(path.c_str()));
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(24, loaded->GetBitsPerPixel());
    EXPECT_EQ(C2DSize(3, 3), loaded->GetSize());
    CCanvas canvas(5, 5);
    // The region lands at (1, 1) and covers 1 to 3 on both axes, so (2, 2) turns opaque blue, as
    // an ARGB word, while (0, 0) stays empty.
    Draw::DrawBitmapRegion(*canvas, *loaded, C2DPoint(0, 0), C2DPoint(1, 1), C2DSize(3, 3));
    EXPECT_EQ(0xFF0000FFu, canvas.Word(2, 2));
    EXPECT_EQ(0u, canvas.Word(0, 0));
    // And it saves again.
    const std::string again = folder.File("again.png");
    EXPECT_TRUE(SaveBitmapAsPNG(*loaded, again.c_str()));
}

TEST(PNGTest, WhatIsNotAPNGLoadsAsNothing)
{
    CTemporaryFolder folder;
    const std::string path = folder.File("not.png");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load tries it.
    std::ofstream(path) << "plain text, not a picture";
    EXPECT_EQ(nullptr, LoadBitmapFromPNG(path.c_str()));
    EXPECT_EQ(nullptr, LoadBitmapFromPNG(folder.File("missing.png").c_str()));
    EXPECT_EQ(nullptr, LoadBitmapFromPNG(nullptr));
}

TEST(PNGTest, AFailedSaveLeavesTheOldFile)
{
    CTemporaryFolder folder;
    const std::string path = folder.File("kept.png");
    std::ofstream(path) << "old";
    // Three ways to fail: a bitmap without pixels, a folder that does not exist and a null path.
    // Only the first aims at the existing file, so it is the one that shows a failed save does not
    // truncate it.
    CDIBBitmap empty(C2DSize(0, 0), 32);
    EXPECT_FALSE(SaveBitmapAsPNG(empty, path.c_str()));
    EXPECT_FALSE(SaveBitmapAsPNG(CDIBBitmap(C2DSize(2, 2), 32), folder.File("no/such/folder.png").c_str()));
    EXPECT_FALSE(SaveBitmapAsPNG(CDIBBitmap(C2DSize(2, 2), 32), nullptr));
    std::ifstream in(path);
    std::string content;
    in >> content;
    EXPECT_EQ("old", content);
    // The listing also shows that the failed saves left no partial file and created no folder.
    EXPECT_EQ("kept.png", folder.List());
}

TEST(PNGTest, ASurfaceThatCannotBeWrittenSaysSoAndLeavesTheOldFile)
{
    CTemporaryFolder folder;
    const std::string path = folder.File("kept.png");
    std::ofstream(path) << "old";
    // For an invalid size cairo returns a surface in an error state, not null. Such a surface may
    // still be passed to cairo_surface_destroy.
    cairo_surface_t* broken = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, -1);
    ASSERT_NE(CAIRO_STATUS_SUCCESS, cairo_surface_status(broken));
    // The cast gives both list entries the same type, without which the list's type could not be
    // deduced.
    for (cairo_surface_t* surface : {static_cast<cairo_surface_t*>(nullptr), broken})
    {
        std::string error;
        EXPECT_FALSE(WriteSurfaceAsPNG(surface, path, error));
        // The message must name the path in quotes, for the null surface as well as the broken
        // one.
        EXPECT_NE(std::string::npos, error.find("\"" + path + "\"")) << error;
    }
    cairo_surface_destroy(broken);
    std::ifstream in(path);
    std::string content;
    in >> content;
    EXPECT_EQ("old", content);
    EXPECT_EQ("kept.png", folder.List());
}

} // namespace
} // namespace Graphics
} // namespace Tavrel
