/*
 * Paints single pixels through cairo surfaces laid over CoreGraphics bitmap contexts or cairo
 * images, and checks where they land in memory and who keeps that memory alive. NewContext makes
 * the small contexts and FillUnit does the painting, so expected values can be worked out by pixel
 * index. Colour contexts are looked at after a plain cairo flush, while grey ones need
 * FlushQuartzSurface or the end of the surface before their bytes change.
 */
#include "platform/coregraphics/CairoQuartz.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace Tavrel {
namespace Platform {
namespace {

// A context over a buffer of its own, with y downwards.
CGContextRef NewContext(bool grey, std::size_t width, std::size_t height)
{
    CGColorSpaceRef space = grey ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB();
    // With no buffer and a row length of 0, CoreGraphics allocates the memory and picks the stride
    // itself. The tests index pixels as if rows had no padding.
    CGContextRef context =
        CGBitmapContextCreate(nullptr, width, height, 8, 0, space,
                              grey ? kCGImageAlphaNone : (kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst));
    CGColorSpaceRelease(space);
    // A bitmap context starts with its origin at the bottom left and y upwards. The move has to
    // come before the flip: for height 4, user y 1 becomes 4 - 1 = 3, the top edge of the second
    // row from the top.
    CGContextTranslateCTM(context, 0, static_cast<CGFloat>(height));
    CGContextScaleCTM(context, 1, -1);
    return context;
}

// Fills one unit square in the surface's own coordinates. With whole-number x and y it covers
// exactly one pixel, so no edge is blended into its neighbours.
void FillUnit(cairo_surface_t* surface, double x, double y, double grey)
{
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_rectangle(cr, x, y, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
}

TEST(QuartzSurfaceTest, ASurfaceKeepsItsContextAlive)
{
    CGContextRef context = NewContext(false, 4, 4);
    cairo_surface_t* surface = CreateQuartzSurfaceForCGContext(context, 4, 4);
    ASSERT_NE(nullptr, surface);
    // One reference is the test's, from NewContext; the other is the surface's.
    EXPECT_EQ(2, CFGetRetainCount(context));
    EXPECT_EQ(context, GetQuartzSurfaceCGContext(surface));
    EXPECT_EQ(kCairoSurfaceTypeQuartz, GetCairoSurfaceKind(surface));
    CGContextRelease(context);
    // Only the surface's reference holds the context now, so this drawing needs the pixels to have
    // outlived the caller's release.
    FillUnit(surface, 1, 1, 1.0);
    cairo_surface_destroy(surface);
}

TEST(QuartzSurfaceTest, OnlyBitmapContextsGiveSurfaces)
{
    EXPECT_EQ(nullptr, CreateQuartzSurfaceForCGContext(nullptr, 4, 4));
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // Not a context at all: checked, not trusted.
    EXPECT_EQ(nullptr, CreateQuartzSurfaceForCGContext(reinterpret_cast<CGContextRef>(space), 4, 4));
    CGColorSpaceRelease(space);
    EXPECT_EQ(-1, GetCairoSurfaceKind(nullptr));
    EXPECT_EQ(nullptr, GetQuartzSurfaceCGContext(nullptr));
}

TEST(QuartzSurfaceTest, TheSurfaceIsCutToTheContextsPixels)
{
    CGContextRef context = NewContext(false, 4, 4);
    // On top of the flip, user (x, y) now lands on pixel (x - 2, y + 1).
    CGContextTranslateCTM(context, -2, 1);
    cairo_surface_t* surface = CreateQuartzSurfaceForCGContext(context, 10, 10);
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(surface));
    // The 10 by 10 asked for covers pixel columns -2 to 7 and rows 1 to 10. Of the 4 by 4 context
    // that leaves columns 0 to 3 and rows 1 to 3, hence 4 by 3.
    EXPECT_EQ(4, cairo_image_surface_get_width(surface));
    EXPECT_EQ(3, cairo_image_surface_get_height(surface));
    // User (2, 0) is the context's pixel (0, 1); user (0, 0) lies outside.
    FillUnit(surface, 2, 0, 1.0);
    FillUnit(surface, 0, 0, 1.0);
    cairo_surface_flush(surface);
    const std::uint32_t* pixels = static_cast<const std::uint32_t*>(CGBitmapContextGetData(context));
    // Index 4 is row 1 times 4 pixels plus column 0.
    EXPECT_EQ(0xFFFFFFFFu, pixels[4]);
    int painted = 0;
    // Counting over all 16 pixels shows that the square outside was dropped and did not land on
    // some other pixel.
    for (int i = 0; i < 16; ++i)
        painted += pixels[i] != 0;
    EXPECT_EQ(1, painted);
    cairo_surface_destroy(surface);
    CGContextRelease(context);
}

TEST(QuartzSurfaceTest, GreyContextsAreDrawnThroughAShadowFoldedBackOnFlush)
{
    CGContextRef context = NewContext(true, 4, 2);
    unsigned char* pixels = static_cast<unsigned char*>(CGBitmapContextGetData(context));
    // Written before the surface exists; the flush must leave it as it is, since nothing is drawn
    // there.
    pixels[0] = 33;
    cairo_surface_t* surface = CreateQuartzSurfaceForCGContext(context, 4, 2);
    ASSERT_EQ(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_format(surface));
    FillUnit(surface, 1, 1, 0.5);
    EXPECT_EQ(0, pixels[5]); // not folded back yet
    FlushQuartzSurface(surface);
    // Index 5 is row 1 times 4 bytes plus column 1, and grey 0.5 of 255 comes out as 128.
    EXPECT_EQ(128, pixels[5]);
    EXPECT_EQ(33, pixels[0]);

    // Changed outside: taken again before more drawing.
    pixels[3] = 99;
    // The byte was written past the surface, so the surface has to be told before the next
    // drawing. The last checks then cover three sources: the outside write at 3, the new fill at 2
    // and the earlier flush at 5.
    MarkQuartzSurfaceDirty(surface);
    FillUnit(surface, 2, 0, 1.0);
    cairo_surface_destroy(surface); // folds back as well
    // The test's own reference on the context keeps `pixels` readable after the surface is gone.
    EXPECT_EQ(99, pixels[3]);
    EXPECT_EQ(255, pixels[2]);
    EXPECT_EQ(128, pixels[5]);
    CGContextRelease(context);
}

TEST(QuartzImageSurfaceTest, SharesThePixelsAndKeepsTheImageAlive)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 3);
    cairo_surface_t* quartzImage = CreateQuartzImageSurface(image);
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(quartzImage));
    EXPECT_EQ(kCairoSurfaceTypeQuartzImage, GetCairoSurfaceKind(quartzImage));
    EXPECT_EQ(nullptr, GetQuartzSurfaceCGContext(quartzImage));
    EXPECT_EQ(cairo_image_surface_get_data(image), cairo_image_surface_get_data(quartzImage));
    cairo_surface_destroy(image);
    // The test has given up its reference on the image, so the memory painted here is held through
    // the second surface alone.
    FillUnit(quartzImage, 0, 0, 1.0); // the pixels are still there
    cairo_surface_destroy(quartzImage);

    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_surface_t* refused = CreateQuartzImageSurface(recording);
    // A recording surface has no pixel buffer to share. Here the refusal is read from the
    // surface's status, whereas a refused context gives null.
    EXPECT_NE(CAIRO_STATUS_SUCCESS, cairo_surface_status(refused));
    cairo_surface_destroy(refused);
    cairo_surface_destroy(recording);
}

} // namespace
} // namespace Platform
} // namespace Tavrel
