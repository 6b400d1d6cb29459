/*
 * Draws small images into small bitmap contexts and compares single pixels, to pin down
 * orientation, placement, clipping, blending and grey conversion. A helper struct owns the
 * target's memory, and another helper builds images by filling such a context and copying it. Most
 * expected values are exact, since the images are opaque and drawn without smoothing between
 * different colours.
 */
#include "platform/coregraphics/CoreGraphics.h"

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A 32-bit premultiplied context over its own pixels, rows top first.
struct CContext
{
    // Grey rows are rounded up to a multiple of 4 bytes: width 1 gives (1 + 3) & ~3 = 4. The
    // members are initialised in declaration order, so row must stay declared before pixels, whose
    // size uses it.
    CContext(int width_, int height_, bool grey = false)
        : width(width_), height(height_), row(grey ? ((width_ + 3) & ~3) : 4 * width_),
          pixels(static_cast<std::size_t>(row) * height_, 0)
    {
        CGColorSpaceRef space = grey ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB();
        context = CGBitmapContextCreate(pixels.data(), width, height, 8, row, space,
                                        grey ? kCGImageAlphaNone
                                             : kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst);
        CGColorSpaceRelease(space);
    }
    ~CContext() { CGContextRelease(context); }

    // For 32-bit contexts only, as it steps 4 bytes a pixel; memcpy avoids an unaligned or wrongly
    // typed read.
    std::uint32_t Word(int x, int y) const
    {
        std::uint32_t word;
        std::memcpy(&word, pixels.data() + y * row + 4 * x, 4);
        return word;
    }
    std::uint8_t Byte(int x, int y) const { return pixels[y * row + x]; }

    // Takes user (x, y) to base (x, height - y); call it before drawing.
    void Flip()
    {
        CGContextTranslateCTM(context, 0, static_cast<CGFloat>(height));
        CGContextScaleCTM(context, 1, -1);
    }

    int width, height, row;
    std::vector<unsigned char> pixels;
    CGContextRef context;
};

// An image over a copy of the words (premultiplied ARGB), rows top first.
CGImageRef ImageOf(int width, int height, const std::vector<std::uint32_t>& words)
{
    CContext source(width, height);
    std::memcpy(source.pixels.data(), words.data(), 4 * words.size());
    // The image gets its own copy of the pixels, so it outlives the local context and its vector.
    return CGBitmapContextCreateImage(source.context);
}

const std::uint32_t kA = 0xFF112233u, kB = 0xFF445566u, kC = 0xFF778899u, kD = 0xFFAABBCCu;

TEST(DrawImageTest, AnUnflippedContextTakesTheImageUpright)
{
    CContext target(2, 2);
    CGImageRef image = ImageOf(2, 2, {kA, kB, kC, kD});
    CGContextDrawImage(target.context, CGRectMake(0, 0, 2, 2), image);
    EXPECT_EQ(kA, target.Word(0, 0));
    EXPECT_EQ(kB, target.Word(1, 0));
    EXPECT_EQ(kC, target.Word(0, 1));
    EXPECT_EQ(kD, target.Word(1, 1));
    CGImageRelease(image);
}

TEST(DrawImageTest, AFlippedContextTurnsItUpsideDown)
{
    CContext target(2, 2);
    target.Flip();
    CGImageRef image = ImageOf(2, 2, {kA, kB, kC, kD});
    CGContextDrawImage(target.context, CGRectMake(0, 0, 2, 2), image);
    // The image's top row lies at user y = 2, which the flip takes to base 0, the bottom edge; the
    // second row therefore ends up on top.
    EXPECT_EQ(kC, target.Word(0, 0));
    EXPECT_EQ(kA, target.Word(0, 1));
    CGImageRelease(image);
}

TEST(DrawImageTest, TheRectanglePlacesAndScalesInUserSpace)
{
    CContext target(4, 4);
    CGImageRef image = ImageOf(1, 1, {kB});
    // y upwards: {1, 0, 2, 1} covers the bottom row's columns 1 and 2.
    CGContextDrawImage(target.context, CGRectMake(1, 0, 2, 1), image);
    // The unpainted neighbours must stay 0: the enlarged pixel may not bleed past its rectangle.
    EXPECT_EQ(0u, target.Word(0, 3));
    EXPECT_EQ(kB, target.Word(1, 3));
    EXPECT_EQ(kB, target.Word(2, 3));
    EXPECT_EQ(0u, target.Word(3, 3));
    EXPECT_EQ(0u, target.Word(1, 2));
    CGImageRelease(image);
}

TEST(DrawImageTest, TheClipLimitsAndTheSourceGoesOver)
{
    CContext target(4, 1);
    CGImageRef opaque = ImageOf(1, 1, {0xFF0000FFu});
    CGImageRef half = ImageOf(1, 1, {0x80800000u});
    CGContextDrawImage(target.context, CGRectMake(0, 0, 4, 1), opaque);
    CGContextSaveGState(target.context);
    CGContextClipToRect(target.context, CGRectMake(2, 0, 2, 1));
    CGContextDrawImage(target.context, CGRectMake(0, 0, 4, 1), half);
    CGContextRestoreGState(target.context);
    // Column 1 lies left of the clip and keeps the blue of the first drawing.
    EXPECT_EQ(0xFF0000FFu, target.Word(1, 0));
    // Alpha 0x80 leaves 0xFF - 0x80 = 0x7F of the blue; the red is premultiplied and is added as
    // it stands, and alpha becomes 0x80 + 0x7F = 0xFF.
    EXPECT_EQ(0xFF80007Fu, target.Word(2, 0)) << "half red over blue";
    CGImageRelease(opaque);
    CGImageRelease(half);
}

TEST(DrawImageTest, AGreyContextTakesTheLuminance)
{
    CContext target(1, 1, true);
    CGImageRef image = ImageOf(1, 1, {0xFF408020u});
    CGContextDrawImage(target.context, CGRectMake(0, 0, 1, 1), image);
    // Green counts twice: (64 + 256 + 32) / 4 = 88.
    EXPECT_EQ((0x40 + 2 * 0x80 + 0x20) / 4, target.Byte(0, 0));
    CGImageRelease(image);
}

TEST(DrawImageTest, NothingHappensWithoutEverything)
{
    CContext target(1, 1);
    CGImageRef image = ImageOf(1, 1, {kA});
    CGContextDrawImage(nullptr, CGRectMake(0, 0, 1, 1), image);
    CGContextDrawImage(target.context, CGRectMake(0, 0, 1, 1), nullptr);
    // A width of 0 would give a scale of 0, a matrix that cannot be inverted, so the drawing call
    // returns before it builds one.
    CGContextDrawImage(target.context, CGRectMake(0, 0, 0, 1), image);
    EXPECT_EQ(0u, target.Word(0, 0));
    CGImageRelease(image);
}

} // namespace
