/*
 * Checks bitmap contexts, their graphics state, images and reference counts through the public C
 * calls. A parameterised test tries pixel layouts, a fixture with a flipped context follows the
 * clip and the transformation, and the image tests use a callback that logs when the pixel memory
 * is given back. The tests share no objects: those that need one make it and release it
 * themselves.
 */
#include "platform/coregraphics/CoreGraphics.h"

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct LayoutCase
{
    bool grey;
    std::size_t bitsPerComponent;
    CGBitmapInfo info;
    std::size_t bitsPerPixel; // 0: refused
};

// googletest finds this overload by the argument's type and prints a failing case in words instead
// of raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << (c.grey ? "grey " : "rgb ") << c.bitsPerComponent << " bits, info " << c.info; }

class BitmapContextLayoutTest : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(BitmapContextLayoutTest, OnlyTheFourLayoutsAreMade)
{
    const LayoutCase& c = GetParam();
    CGColorSpaceRef space = c.grey ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB();
    // Four rows of 64 bytes, although 4 pixels of 32 bits need just 16 a row, so a refusal comes
    // from the layout and not from a short row.
    std::vector<unsigned char> pixels(64 * 4);
    CGContextRef context = CGBitmapContextCreate(pixels.data(), 4, 4, c.bitsPerComponent, 64, space, c.info);
    // The context retains its colour space, so the test's own reference can go before the context
    // is used.
    CGColorSpaceRelease(space);
    EXPECT_EQ(c.bitsPerPixel != 0, context != nullptr);
    // A case that expects a refusal ends here; the getters below need a real context.
    if (context == nullptr)
        return;
    EXPECT_EQ(c.bitsPerPixel, CGBitmapContextGetBitsPerPixel(context));
    EXPECT_EQ(c.bitsPerComponent, CGBitmapContextGetBitsPerComponent(context));
    EXPECT_EQ(c.info, CGBitmapContextGetBitmapInfo(context));
    EXPECT_EQ(pixels.data(), CGBitmapContextGetData(context));
    EXPECT_EQ(kCGContextTypeBitmap, CGContextGetType(context));
    CGContextRelease(context);
}

// The first four rows are the accepted layouts. The refused ones have a wrong alpha setting, byte
// order or component size for their colour space.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BitmapContextLayoutTest,
    ::testing::Values(LayoutCase{true, 8, kCGImageAlphaNone, 8},
                      LayoutCase{false, 5, kCGBitmapByteOrder16Little | kCGImageAlphaNoneSkipFirst, 16},
                      LayoutCase{false, 8, kCGBitmapByteOrder32Little | kCGImageAlphaNoneSkipFirst, 32},
                      LayoutCase{false, 8, kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst, 32},
                      LayoutCase{true, 8, kCGImageAlphaPremultipliedFirst, 0},
                      LayoutCase{false, 8, kCGImageAlphaPremultipliedLast, 0},
                      LayoutCase{false, 8, kCGImageAlphaPremultipliedFirst, 0}, // big-endian words
                      LayoutCase{false, 16, kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst, 0},
                      LayoutCase{true, 1, kCGImageAlphaNone, 0}));

TEST(BitmapContextTest, RefusesShortRowsAndEmptyOrOverflowingSizes)
{
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    const CGBitmapInfo argb = kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst;
    unsigned char pixels[64] = {};
    // Four pixels of 4 bytes need 16 bytes a row, so 15 is one too few.
    EXPECT_EQ(nullptr, CGBitmapContextCreate(pixels, 4, 4, 8, 15, rgb, argb));
    EXPECT_EQ(nullptr, CGBitmapContextCreate(pixels, 0, 4, 8, 16, rgb, argb));
    EXPECT_EQ(nullptr, CGBitmapContextCreate(pixels, 4, 0, 8, 16, rgb, argb));
    // Here the minimum row length itself, 4 * (SIZE_MAX / 2), does not fit in size_t.
    EXPECT_EQ(nullptr, CGBitmapContextCreate(nullptr, SIZE_MAX / 2, 4, 8, 0, rgb, argb));
    // The row of 16 bytes is valid, but 16 * (SIZE_MAX / 8) overflows the buffer size; an
    // unchecked product would wrap to a wrong size.
    EXPECT_EQ(nullptr, CGBitmapContextCreate(nullptr, 4, SIZE_MAX / 8, 8, 16, rgb, argb));
    EXPECT_EQ(nullptr, CGBitmapContextCreate(pixels, 4, 4, 8, 16, nullptr, argb));
    // Null data: the context's own zeroed buffer, rows of the minimum length.
    CGContextRef own = CGBitmapContextCreate(nullptr, 3, 2, 8, 0, rgb, argb);
    ASSERT_NE(nullptr, own);
    // A row length of 0 asks for the minimum: 3 pixels * 4 bytes = 12.
    EXPECT_EQ(12u, CGBitmapContextGetBytesPerRow(own));
    const unsigned char* data = static_cast<const unsigned char*>(CGBitmapContextGetData(own));
    // Two rows of 12 bytes make the 24 that must be zero.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(0, data[i]);
    CGContextRelease(own);
    CGColorSpaceRelease(rgb);
}

TEST(BitmapContextTest, NullHandlesAnswerNothing)
{
    EXPECT_EQ(nullptr, CGBitmapContextGetData(nullptr));
    EXPECT_EQ(0u, CGBitmapContextGetWidth(nullptr));
    EXPECT_EQ(kCGContextTypeUnknown, CGContextGetType(nullptr));
    EXPECT_EQ(0u, CGColorSpaceGetNumberOfComponents(nullptr));
    const CGRect box = CGContextGetClipBoundingBox(nullptr);
    EXPECT_EQ(0.0f, box.size.width);
    // These calls return nothing to compare; they pass by coming back without a crash.
    CGContextSaveGState(nullptr);
    CGContextRestoreGState(nullptr);
    CFRelease(nullptr);
    EXPECT_EQ(nullptr, CFRetain(nullptr));
}

// A 100 x 50 context flipped as off-screen bitmaps are: y downwards.
class ContextStateTest : public ::testing::Test
{
protected:
    ContextStateTest()
    {
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        context = CGBitmapContextCreate(nullptr, 100, 50, 8, 0, rgb,
                                        kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst);
        CGColorSpaceRelease(rgb);
        // The order matters, because each new step applies to user points before the earlier ones.
        // Translating and then scaling takes user (x, y) to base (x, 50 - y); the other way round
        // gives (x, -50 - y), outside the context.
        CGContextTranslateCTM(context, 0, 50);
        CGContextScaleCTM(context, 1, -1);
    }
    ~ContextStateTest() override { CGContextRelease(context); }

    // The box is reported in the user space of the moment, so the expected numbers change with the
    // transformation even when the clip itself stays where it is.
    void ExpectClip(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
    {
        const CGRect box = CGContextGetClipBoundingBox(context);
        EXPECT_FLOAT_EQ(x, box.origin.x);
        EXPECT_FLOAT_EQ(y, box.origin.y);
        EXPECT_FLOAT_EQ(width, box.size.width);
        EXPECT_FLOAT_EQ(height, box.size.height);
    }

    CGContextRef context;
};

TEST_F(ContextStateTest, TheClipStartsAsTheWholeContextInUserSpace)
{
    ExpectClip(0, 0, 100, 50);
    // The base coordinates have y upwards: user (0, 0) is the top-left corner.
    const CGPoint topLeft = CGPointApplyAffineTransform(CGPointMake(0, 0), CGContextGetCTM(context));
    // The flip gives 50 - 0 = 50, the top edge in base coordinates.
    EXPECT_FLOAT_EQ(50, topLeft.y);
}

TEST_F(ContextStateTest, ClipsIntersectAndFollowTheTransformation)
{
    // The rectangle reaches to x = 110 and y = 70; the context ends at 100 and 50, which leaves 90
    // x 30.
    CGContextClipToRect(context, CGRectMake(10, 20, 100, 50));
    ExpectClip(10, 20, 90, 30);
    // The clip is kept in base coordinates and does not move. The new origin lies on its corner,
    // so the same area now reads as starting at (0, 0).
    CGContextTranslateCTM(context, 10, 20);
    ExpectClip(0, 0, 90, 30);
    // One user unit now covers two pixels, so 90 x 30 reads as 45 x 15.
    CGContextScaleCTM(context, 2, 2);
    ExpectClip(0, 0, 45, 15);
    // A rectangle with a negative size is its standardised self.
    CGContextClipToRect(context, CGRectMake(10, 10, -5, -5));
    // From (10, 10) the size -5 reaches back to (5, 5), and that square lies wholly inside the 45
    // x 15 clip.
    ExpectClip(5, 5, 5, 5);
}

TEST_F(ContextStateTest, RestoreBringsBackTransformationTextMatrixAndClip)
{
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, 5, 5);
    CGContextSetTextMatrix(context, CGAffineTransformMake(2, 0, 0, 2, 0, 0));
    CGContextClipToRect(context, CGRectMake(0, 0, 10, 10));
    ExpectClip(0, 0, 10, 10);
    // Clips can only shrink by intersection, so restoring the saved state is how this test gets
    // the full 100 x 50 back.
    CGContextRestoreGState(context);
    ExpectClip(0, 0, 100, 50);
    EXPECT_FLOAT_EQ(1, CGContextGetTextMatrix(context).a);
    EXPECT_FLOAT_EQ(0, CGContextGetCTM(context).tx);
    // One restore too many changes nothing.
    CGContextClipToRect(context, CGRectMake(0, 0, 20, 20));
    // The one saved state is already used up, so the clip set just above must survive this call.
    CGContextRestoreGState(context);
    ExpectClip(0, 0, 20, 20);
}

TEST_F(ContextStateTest, RotationsConcatenateBeforeTheCurrentTransformation)
{
    // acos(-1) / 2 is a quarter turn in radians.
    CGContextRotateCTM(context, static_cast<CGFloat>(std::acos(-1.0) / 2));
    // User (1, 0) turns to (0, 1), then the flip maps it to base (0, 49).
    const CGPoint p = CGPointApplyAffineTransform(CGPointMake(1, 0), CGContextGetCTM(context));
    EXPECT_NEAR(0, p.x, 1e-6);
    // The tolerance is wider than for x because neighbouring floats near 49 are already about 4e-6
    // apart.
    EXPECT_NEAR(49, p.y, 1e-5);
}

// --- Images ---------------------------------------------------------------------------

struct CReleaseLog
{
    int calls = 0;
    const void* data = nullptr;
    std::size_t size = 0;
};

// The provider hands back the info pointer it was created with, which carries the log here, so no
// global is needed.
void LogRelease(void* info, const void* data, std::size_t size)
{
    CReleaseLog* log = static_cast<CReleaseLog*>(info);
    ++log->calls;
    log->data = data;
    log->size = size;
}

TEST(ImageTest, TheProviderCallbackRunsWithTheLastImage)
{
    CReleaseLog log;
    // Two rows of 8 bytes, exactly what the 2 x 2 image of 32-bit pixels needs; the 2 x 1 image
    // reads the first row alone.
    unsigned char pixels[2 * 8] = {};
    CGDataProviderRef provider = CGDataProviderCreateWithData(&log, pixels, sizeof(pixels), LogRelease);
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    const CGBitmapInfo argb = kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst;
    CGImageRef first = CGImageCreate(2, 2, 8, 32, 8, rgb, argb, provider, nullptr, true, kCGRenderingIntentDefault);
    CGImageRef second = CGImageCreate(2, 1, 8, 32, 8, rgb, argb, provider, nullptr, false, kCGRenderingIntentDefault);
    CGColorSpaceRelease(rgb);
    // From here on the images' references alone keep the provider alive.
    CGDataProviderRelease(provider);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(2u, CGImageGetWidth(first));
    EXPECT_EQ(pixels, CGDataProviderGetBytePtr(CGImageGetDataProvider(first)));
    CGImageRelease(first);
    // The second image still holds the provider, so the pixels must not be given back yet.
    EXPECT_EQ(0, log.calls);
    // The extra retain takes the count to 2, so the first of the two releases below must not free
    // the image.
    CGImageRetain(second);
    CGImageRelease(second);
    EXPECT_EQ(0, log.calls);
    CGImageRelease(second);
    // The last image takes the last provider reference with it, and the provider's destructor runs
    // the callback once.
    EXPECT_EQ(1, log.calls);
    EXPECT_EQ(pixels, log.data);
    EXPECT_EQ(sizeof(pixels), log.size);
}

TEST(ImageTest, ImagesRefuseLayoutsTheirBytesCannotHold)
{
    CReleaseLog log;
    unsigned char pixels[16] = {};
    CGDataProviderRef provider = CGDataProviderCreateWithData(&log, pixels, sizeof(pixels), LogRelease);
    CGColorSpaceRef grey = CGColorSpaceCreateDeviceGray();
    EXPECT_EQ(nullptr, CGImageCreate(4, 5, 8, 8, 4, grey, kCGImageAlphaNone, provider, nullptr, true,
                                     kCGRenderingIntentDefault)); // 20 bytes needed
    EXPECT_EQ(nullptr, CGImageCreate(4, 4, 8, 8, 3, grey, kCGImageAlphaNone, provider, nullptr, true,
                                     kCGRenderingIntentDefault)); // rows too short
    EXPECT_EQ(nullptr, CGImageCreate(4, 4, 8, 32, 4, grey, kCGImageAlphaNone, provider, nullptr, true,
                                     kCGRenderingIntentDefault)); // not a layout
    EXPECT_EQ(nullptr, CGImageCreate(4, 4, 8, 8, 4, grey, kCGImageAlphaNone, nullptr, nullptr, true,
                                     kCGRenderingIntentDefault));
    CGImageRef image =
        CGImageCreate(4, 4, 8, 8, 4, grey, kCGImageAlphaNone, provider, nullptr, true, kCGRenderingIntentDefault);
    EXPECT_NE(nullptr, image);
    CGImageRelease(image);
    CGColorSpaceRelease(grey);
    // The image is gone but the test still holds the provider. A reference leaked by one of the
    // refused calls would show below, as the callback would then not run.
    EXPECT_EQ(0, log.calls);
    CGDataProviderRelease(provider);
    EXPECT_EQ(1, log.calls);
}

TEST(ImageTest, AnImageOfAContextCopiesItsPixels)
{
    CGColorSpaceRef grey = CGColorSpaceCreateDeviceGray();
    CGContextRef context = CGBitmapContextCreate(nullptr, 4, 2, 8, 0, grey, kCGImageAlphaNone);
    CGColorSpaceRelease(grey);
    unsigned char* data = static_cast<unsigned char*>(CGBitmapContextGetData(context));
    // Rows are 4 bytes long, so byte 5 is the second pixel of the second row.
    data[5] = 42;
    CGImageRef image = CGBitmapContextCreateImage(context);
    // Changing the context and then releasing it shows that the image neither shares nor borrows
    // its memory.
    data[5] = 0;
    CGContextRelease(context);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(8u, CGImageGetBitsPerPixel(image));
    EXPECT_EQ(42, static_cast<const unsigned char*>(CGDataProviderGetBytePtr(CGImageGetDataProvider(image)))[5]);
    CGImageRelease(image);
}

TEST(ObjectTest, RetainAndReleaseShareOneCount)
{
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    EXPECT_EQ(1, CFGetRetainCount(space));
    CGColorSpaceRetain(space);
    CFRetain(space);
    // One from creation, one from CGColorSpaceRetain and one from CFRetain; either family of calls
    // may undo the other's.
    EXPECT_EQ(3, CFGetRetainCount(space));
    CFRelease(space);
    CGColorSpaceRelease(space);
    EXPECT_EQ(1, CFGetRetainCount(space));
    CGColorSpaceRelease(space);
}

} // namespace
