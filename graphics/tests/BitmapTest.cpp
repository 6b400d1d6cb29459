/*
 * Tests bitmap contexts, the bitmaps built on them or on cairo surfaces, their pixel accessors,
 * and the images made from them. Many tests write by one route and check by another, for instance
 * through an accessor and then in the raw bytes, so that a matching error in reading and writing
 * cannot hide. Ownership is tested by dropping one holder and using what another still holds. A
 * test that makes a context by hand must free the buffer with delete[] and release the context,
 * unless something has taken them over.
 */
#include "graphics/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/BitmapContext.h"
#include "graphics/CairoBridge.h"
#include "graphics/DrawingHelpers.h"
#include "graphics/Image.h"
#include "graphics/tests/support/Probe.h"

namespace Tavrel {
namespace Graphics {
namespace {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Testing::CCanvas;

// --- Making contexts ------------------------------------------------------------------

struct ContextCase
{
    // The request; the fields after it are the expected outcome.
    int width, height, bitsPerPixel;
    bool made;
    // What the context says of itself, which can differ from the request: 1 bit is reported as 8
    // and 24 as 32. It stays 0 where no context is expected, as the test returns before reading
    // it.
    int reportedBits;
    std::size_t bytesPerRow;
};

// GoogleTest finds this overload by the argument's type and names the case with it in failure
// messages; otherwise it would print the struct's raw bytes.
void PrintTo(const ContextCase& c, std::ostream* os) { *os << c.width << " x " << c.height << " at " << c.bitsPerPixel; }

class CreateBitmapContextTest : public ::testing::TestWithParam<ContextCase>
{
};

TEST_P(CreateBitmapContextTest, MakesOnlySaneSizesAndKnownDepths)
{
    const ContextCase& c = GetParam();
    CGContextRef context = CreateBitmapContext(C2DSize(c.width, c.height), c.bitsPerPixel);
    // An assertion, so that a context missing against expectation ends the test here instead of
    // passing through the return below.
    ASSERT_EQ(c.made, context != nullptr);
    if (context == nullptr)
        return;
    EXPECT_EQ(C2DSize(c.width, c.height), GetBitmapContextSize(context));
    EXPECT_EQ(c.reportedBits, GetBitmapContextBitsPerPixel(context));
    EXPECT_EQ(c.bytesPerRow, CGBitmapContextGetBytesPerRow(context));
    const unsigned char* data = static_cast<const unsigned char*>(GetBitmapContextData(context));
    ASSERT_NE(nullptr, data);
    const std::size_t bytes = c.bytesPerRow * c.height;
    // Counts zeros over whole rows, padding included. At 5 x 3 and 16 bits that is 36 bytes, of
    // which the pixels use 30.
    EXPECT_EQ(bytes, static_cast<std::size_t>(std::count(data, data + bytes, 0)));
    // The context does not own its buffer, so the two are freed separately.
    delete[] data;
    CGContextRelease(context);
}

// A side of 16384 is accepted and 16385 refused. Two negative sides have a positive product, and
// 2147483647 x 2 overflows an int, so a test of the area alone would not do. Rows are padded to a
// multiple of 4 bytes: five pixels take 5 bytes at 8 bits, stored as 8, and 10 bytes at 16 bits,
// stored as 12.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CreateBitmapContextTest,
    ::testing::Values(ContextCase{0, 10, 32, false, 0, 0}, ContextCase{10, 0, 32, false, 0, 0},
                      ContextCase{-1, 10, 32, false, 0, 0}, ContextCase{10, -5, 8, false, 0, 0},
                      ContextCase{-65536, -65536, 32, false, 0, 0}, ContextCase{16385, 1, 32, false, 0, 0},
                      ContextCase{1, 16385, 8, false, 0, 0}, ContextCase{100000, 100000, 32, false, 0, 0},
                      ContextCase{2147483647, 2, 32, false, 0, 0}, ContextCase{10, 10, 12, false, 0, 0},
                      ContextCase{10, 10, 0, false, 0, 0}, ContextCase{16384, 1, 32, true, 32, 65536},
                      ContextCase{5, 3, 1, true, 8, 8}, ContextCase{5, 3, 8, true, 8, 8},
                      ContextCase{5, 3, 16, true, 16, 12}, ContextCase{5, 3, 24, true, 32, 20},
                      ContextCase{5, 3, 32, true, 32, 20}));

TEST(BitmapContextTest, ContextsAreFlippedSoYGrowsDownwards)
{
    CGContextRef context = CreateBitmapContext(C2DSize(10, 4), 32);
    ASSERT_NE(nullptr, context);
    // The flip maps a y to 4 - y, so the drawing origin lands on the height.
    const CGPoint top = CGPointApplyAffineTransform(CGPointMake(0, 0), CGContextGetCTM(context));
    EXPECT_EQ(0.0f, top.x);
    EXPECT_EQ(4.0f, top.y); // the top edge in the context's bottom-up coordinates
    const CGAffineTransform text = CGContextGetTextMatrix(context);
    EXPECT_EQ(1.0f, text.a);
    // The text matrix is flipped as well, which cancels the context's flip and keeps glyphs
    // upright.
    EXPECT_EQ(-1.0f, text.d);
    delete[] static_cast<unsigned char*>(GetBitmapContextData(context));
    CGContextRelease(context);
}

TEST(BitmapContextTest, OnlyBitmapContextsGiveData)
{
    // Null is a valid argument for these helpers and gives null, an empty size or a depth of 0.
    // Bitmaps without pixels rely on that.
    EXPECT_EQ(nullptr, GetBitmapContextData(nullptr));
    EXPECT_EQ(nullptr, AsBitmapContext(nullptr));
    EXPECT_EQ(C2DSize(0, 0), GetBitmapContextSize(nullptr));
    EXPECT_EQ(0, GetBitmapContextBitsPerPixel(nullptr));
    CDIBBitmap bitmap(C2DSize(3, 3), 32);
    // The same handle comes back, not a copy.
    EXPECT_EQ(bitmap.GetNativeBitmap(), AsBitmapContext(bitmap.GetNativeBitmap()));
}

// --- Pixels ---------------------------------------------------------------------------

struct PixelCase
{
    int bitsPerPixel;
    CColor written;
    std::vector<unsigned char> stored; // the pixel's bytes in memory
    // Differs from `written` where the depth loses detail: 8 bits keep only a grey level, and 16
    // bits drop the low three bits of each colour.
    CColor read;
};

void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.bitsPerPixel << " bits"; }

class PixelAccessTest : public ::testing::TestWithParam<PixelCase>
{
};

TEST_P(PixelAccessTest, StoresTheLayoutsBytesAndReadsThemBack)
{
    const PixelCase& c = GetParam();
    CDIBBitmap bitmap(C2DSize(7, 5), c.bitsPerPixel);
    std::unique_ptr<IRGBPixelAccess> pixels(bitmap.CreatePixelAccess());
    ASSERT_NE(nullptr, pixels);
    const C2DPoint at(3, 2);
    pixels->SetPixel(at, c.written);
    // Taken from the context because rows are padded: seven pixels at 8 bits fill 8 bytes, and at
    // 16 bits they fill 16.
    const std::size_t row = CGBitmapContextGetBytesPerRow(bitmap.GetNativeBitmap());
    // The bitmap's own depth, not the requested one: a request for 24 bits is stored in four
    // bytes, and a request for 1 bit would divide to 0.
    const std::size_t bytesPerPixel = static_cast<std::size_t>(bitmap.GetBitsPerPixel() / 8);
    const unsigned char* data = static_cast<const unsigned char*>(bitmap.GetData());
    // Two rows down and three pixels along; at 16 bits that is byte 2 x 16 + 3 x 2 = 38.
    const unsigned char* pixel = data + 2 * row + 3 * bytesPerPixel;
    EXPECT_EQ(c.stored, std::vector<unsigned char>(pixel, pixel + c.stored.size()));
    // Nothing else was touched.
    std::size_t nonZero = 0;
    // A new bitmap is all zeros, so a stray non-zero byte, in the padding too, would make this
    // count larger than that of the expected bytes.
    for (std::size_t i = 0; i < row * 5; ++i)
        nonZero += data[i] != 0;
    EXPECT_EQ(static_cast<std::size_t>(std::count_if(c.stored.begin(), c.stored.end(), [](unsigned char b) { return b != 0; })),
              nonZero);
    EXPECT_EQ(c.read, pixels->GetPixel(at));
}

// The 16-bit words are stored low byte first. Red 255 becomes 0x7C00, so the bytes are 0x00, 0x7C.
// Blue 8 becomes 8 >> 3 = 1 and reads back as 1 << 3 = 8.
INSTANTIATE_TEST_SUITE_P(
    Depths, PixelAccessTest,
    ::testing::Values(
        // 0xFF0A141E: bytes B, G, R, A in memory.
        PixelCase{32, CColor(10, 20, 30), {30, 20, 10, 255}, CColor(10, 20, 30)},
        PixelCase{24, CColor(10, 20, 30), {30, 20, 10, 255}, CColor(10, 20, 30)},
        // (10 + 40 + 30) / 4 = 20.
        PixelCase{8, CColor(10, 20, 30), {20}, CColor(20, 20, 20)},
        PixelCase{1, CColor(255, 255, 255), {255}, CColor(255, 255, 255)},
        // Five bits each: white is the word 0x7FFF and reads as 248s.
        PixelCase{16, CColor(255, 255, 255), {0xFF, 0x7F}, CColor(248, 248, 248)},
        PixelCase{16, CColor(255, 0, 0), {0x00, 0x7C}, CColor(248, 0, 0)},
        PixelCase{16, CColor(0, 0, 8), {0x01, 0x00}, CColor(0, 0, 8)}));

TEST(PixelAccessTest, TheWordAtThirtyTwoBitsIsAlphaRedGreenBlue)
{
    CDIBBitmap bitmap(C2DSize(4, 4), 32);
    std::unique_ptr<IRGBPixelAccess> pixels(bitmap.CreatePixelAccess());
    pixels->SetPixel(C2DPoint(1, 3), CColor(10, 20, 30));
    // In hexadecimal 10, 20 and 30 are 0A, 14 and 1E; the top byte is the alpha, which SetPixel
    // writes as 255.
    EXPECT_EQ(0xFF0A141Eu, CCanvas::WordOf(bitmap, 1, 3));
}

TEST(PixelAccessTest, The24BitIteratorReadsThreeBytePixels)
{
    // Rows of (width x 24 + 31) / 8 bytes, truncated to a multiple of 4.
    unsigned char buffer[2 * 12] = {};
    // Built straight on a buffer, because a 24-bit CDIBBitmap stores four-byte pixels and never
    // uses this iterator. Three pixels take 9 of the 12 bytes in a row.
    TDIBPixelAccess<CDIB24BGRIterator> pixels(buffer, 3, 2, 12);
    pixels.SetPixel(C2DPoint(2, 1), CColor(1, 2, 3));
    // Pixel 2 starts at byte 3 x 2 = 6 of the second row, blue first.
    EXPECT_EQ(3, buffer[12 + 6]);
    EXPECT_EQ(2, buffer[12 + 7]);
    EXPECT_EQ(1, buffer[12 + 8]);
    EXPECT_EQ(CColor(1, 2, 3), pixels.GetPixel(C2DPoint(2, 1)));
}

// --- Bitmaps without a context ----------------------------------------------------------

TEST(DIBBitmapTest, ASideOfZeroGivesABitmapWithoutPixels)
{
    // No context can be made for this size, yet the bitmap must remain a usable object. It forgets
    // the height of 10 but remembers the depth.
    CDIBBitmap bitmap(C2DSize(0, 10), 32);
    EXPECT_EQ(nullptr, bitmap.GetNativeBitmap());
    EXPECT_EQ(C2DSize(0, 0), bitmap.GetSize());
    EXPECT_EQ(32, bitmap.GetBitsPerPixel());
    EXPECT_EQ(nullptr, bitmap.GetData());
    EXPECT_EQ(nullptr, std::unique_ptr<IDrawSurface>(bitmap.CreateDrawSurface(nullptr)));
    EXPECT_EQ(nullptr, std::unique_ptr<IRGBPixelAccess>(bitmap.CreatePixelAccess()));
    // Has to return without touching the missing buffer.
    bitmap.Clear();
    // The result is an image object around a null handle, not a null pointer, so it can still be
    // asked for its size.
    std::unique_ptr<IImage> image(bitmap.CreateImage());
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(nullptr, image->GetNativeImage());
    EXPECT_EQ(C2DSize(0, 0), image->GetSize());
}

TEST(DIBBitmapTest, A24BitRequestGives32BitRowsWithoutAlpha)
{
    CDIBBitmap bitmap(C2DSize(5, 2), 24);
    EXPECT_EQ(32, bitmap.GetBitsPerPixel());
    // Five pixels of four bytes. Packed three-byte pixels would need 15 bytes, padded to 16.
    EXPECT_EQ(20u, CGBitmapContextGetBytesPerRow(bitmap.GetNativeBitmap()));
    EXPECT_EQ(kCGImageAlphaNoneSkipFirst, CGBitmapContextGetAlphaInfo(bitmap.GetNativeBitmap()));
}

// --- Sharing --------------------------------------------------------------------------

TEST(SharedBitmapTest, ClonesShareOneRecordAndItsPixels)
{
    std::unique_ptr<CDIBBitmap> original(new CDIBBitmap(C2DSize(3, 3), 32));
    EXPECT_EQ(1, original->GetReferenceCount());
    std::unique_ptr<ISharedBitmap> clone(original->CloneShared());
    EXPECT_EQ(2, original->GetReferenceCount());
    EXPECT_EQ(2, clone->GetReferenceCount());
    EXPECT_EQ(original->GetData(), clone->GetData());
    // Calls CloneShared through a const reference, which must join the same record too.
    std::unique_ptr<ISharedBitmap> second(static_cast<const CDIBBitmap&>(*original).CloneShared());
    EXPECT_EQ(3, clone->GetReferenceCount());
    second.reset();
    EXPECT_EQ(2, original->GetReferenceCount());

    // The buffer lives on with the clone.
    std::unique_ptr<IRGBPixelAccess>(original->CreatePixelAccess())->SetPixel(C2DPoint(2, 2), CColor(9, 8, 7));
    // Takes the count from 2 to 1, not to 0, so the buffer must survive and the pixel just written
    // must still be readable through the clone.
    original.reset();
    EXPECT_EQ(1, clone->GetReferenceCount());
    EXPECT_EQ(CColor(9, 8, 7), std::unique_ptr<IRGBPixelAccess>(clone->CreatePixelAccess())->GetPixel(C2DPoint(2, 2)));
}

TEST(SharedBitmapTest, AttachingLeavesTheOtherSharersTheOldRecord)
{
    CDIBBitmap bitmap(C2DSize(2, 2), 32);
    std::unique_ptr<ISharedBitmap> clone(bitmap.CloneShared());
    // Kept to show below that the clone still has the same buffer.
    const void* oldPixels = bitmap.GetData();
    // The bitmap moves to a new record with a count of 1, and the old record drops from 2 to 1,
    // held by the clone alone.
    bitmap.Attach(CreateBitmapContext(C2DSize(4, 4), 8));
    EXPECT_EQ(1, bitmap.GetReferenceCount());
    EXPECT_EQ(1, clone->GetReferenceCount());
    EXPECT_EQ(oldPixels, clone->GetData());
    EXPECT_EQ(C2DSize(4, 4), bitmap.GetSize());
    EXPECT_EQ(8, bitmap.GetBitsPerPixel());
}

TEST(SharedBitmapTest, AnAdapterWithoutOwnershipFreesNeitherBufferNorContext)
{
    CGContextRef context = CreateBitmapContext(C2DSize(2, 2), 32);
    void* data = GetBitmapContextData(context);
    {
        CBitmapAdapter adapter(context);
        // After this the adapter's destructor must leave the context alone; the retain count read
        // below would otherwise come from a released object.
        adapter.ReleaseOwnership();
    }
    EXPECT_EQ(1, CFGetRetainCount(context));
    {
        CBitmapAdapter adapter(context);
        // Detaching hands the context back and empties the adapter, so its destructor has nothing
        // left to release.
        EXPECT_EQ(context, adapter.Detach());
        EXPECT_EQ(nullptr, adapter.GetNativeBitmap());
    }
    EXPECT_EQ(data, CGBitmapContextGetData(context));
    // The test made the context and neither adapter kept it, so both parts are freed here, once.
    delete[] static_cast<unsigned char*>(data);
    CGContextRelease(context);
}

// --- Resizing -------------------------------------------------------------------------

TEST(ResizeBitmapTest, TheSameSizeKeepsThePixels)
{
    CDIBBitmap bitmap(C2DSize(3, 2), 32);
    std::unique_ptr<IRGBPixelAccess>(bitmap.CreatePixelAccess())->SetPixel(C2DPoint(1, 1), CColor(5, 6, 7));
    const void* pixels = bitmap.GetData();
    ResizeBitmap(bitmap, C2DSize(3, 2));
    // An equal address shows that no new buffer was made; a new one would also have lost the pixel
    // checked next.
    EXPECT_EQ(pixels, bitmap.GetData());
    EXPECT_EQ(CColor(5, 6, 7), std::unique_ptr<IRGBPixelAccess>(bitmap.CreatePixelAccess())->GetPixel(C2DPoint(1, 1)));
}

struct ResizeCase
{
    int bitsPerPixel;
    C2DSize size;
    // False for a zero or negative side, which leaves the bitmap without pixels.
    bool hasContext;
};

void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.bitsPerPixel << " bits to " << c.size.width << " x " << c.size.height; }

class ResizeBitmapTest : public ::testing::TestWithParam<ResizeCase>
{
};

TEST_P(ResizeBitmapTest, ANewSizeGivesZeroedPixelsOfTheSameDepth)
{
    CDIBBitmap bitmap(C2DSize(3, 2), GetParam().bitsPerPixel);
    // Read before resizing, since the depth has to survive even a size that gets no context.
    const int depth = bitmap.GetBitsPerPixel();
    // Position (0, 0) exists in every new size that has pixels, so old contents carried over would
    // show there as white.
    std::unique_ptr<IRGBPixelAccess>(bitmap.CreatePixelAccess())->SetPixel(C2DPoint(0, 0), CColor(255, 255, 255));
    ResizeBitmap(bitmap, GetParam().size);
    EXPECT_EQ(GetParam().hasContext, bitmap.GetNativeBitmap() != nullptr);
    EXPECT_EQ(depth, bitmap.GetBitsPerPixel());
    if (!GetParam().hasContext)
        return;
    EXPECT_EQ(GetParam().size, bitmap.GetSize());
    std::unique_ptr<IRGBPixelAccess> pixels(bitmap.CreatePixelAccess());
    EXPECT_EQ(CColor(0, 0, 0), pixels->GetPixel(C2DPoint(0, 0)));
}

// Covers growing, a narrower but taller shape, shrinking to fewer columns, and two sizes that
// leave no context.
INSTANTIATE_TEST_SUITE_P(Sizes, ResizeBitmapTest,
                         ::testing::Values(ResizeCase{32, C2DSize(5, 4), true}, ResizeCase{8, C2DSize(1, 9), true},
                                           ResizeCase{16, C2DSize(2, 2), true}, ResizeCase{32, C2DSize(0, 4), false},
                                           ResizeCase{8, C2DSize(4, -1), false}));

// --- Images ---------------------------------------------------------------------------

TEST(BitmapImageTest, AnImageKeepsThePixelsAfterTheBitmapGoes)
{
    std::unique_ptr<CDIBBitmap> bitmap(new CDIBBitmap(C2DSize(4, 3), 32));
    std::unique_ptr<IRGBPixelAccess>(bitmap->CreatePixelAccess())->SetPixel(C2DPoint(3, 2), CColor(1, 2, 3));
    std::unique_ptr<IImage> image(bitmap->CreateImage());
    ASSERT_NE(nullptr, image->GetNativeImage());
    EXPECT_EQ(2, bitmap->GetReferenceCount()); // the image holds one
    EXPECT_EQ(C2DSize(4, 3), image->GetSize());
    EXPECT_EQ(32, image->GetBitsPerPixel());
    // From here on only the image's share of the record keeps the pixels alive.
    bitmap.reset();

    const unsigned char* pixels =
        static_cast<const unsigned char*>(CGDataProviderGetBytePtr(CGImageGetDataProvider(image->GetNativeImage())));
    // Pixel (3, 2) lies two rows down and 3 x 4 = 12 bytes along. With rows of 16 bytes that is
    // byte 44, the last pixel of the buffer.
    const unsigned char* pixel = pixels + 2 * CGImageGetBytesPerRow(image->GetNativeImage()) + 12;
    // The bytes run B, G, R, A, so the colour (1, 2, 3) appears reversed.
    EXPECT_EQ(3, pixel[0]);
    EXPECT_EQ(2, pixel[1]);
    EXPECT_EQ(1, pixel[2]);
    EXPECT_EQ(255, pixel[3]);
    // The address sanitizer sees the buffer freed with the image.
}

TEST(BitmapImageTest, AnImageOfA24BitBitmapHasNoAlpha)
{
    CDIBBitmap bitmap(C2DSize(2, 2), 24);
    std::unique_ptr<IImage> image(bitmap.CreateImage());
    ASSERT_NE(nullptr, image->GetNativeImage());
    // The bitmap info also carries byte-order flags; the mask leaves just the alpha kind to
    // compare.
    EXPECT_EQ(kCGImageAlphaNoneSkipFirst, CGImageGetBitmapInfo(image->GetNativeImage()) & kCGBitmapAlphaInfoMask);
}

TEST(BitmapImageTest, ImageClonesShareTheirRecord)
{
    CDIBBitmap bitmap(C2DSize(2, 2), 8);
    std::unique_ptr<IImage> image(bitmap.CreateImage());
    // A cast to a reference throws when the image is not shareable, so the test fails there
    // instead of using a null pointer.
    ISharedImage& shared = dynamic_cast<ISharedImage&>(*image);
    std::unique_ptr<ISharedImage> clone(shared.CloneShared());
    // The image and its clone; the bitmap, though still alive, is not counted in the image's
    // record.
    EXPECT_EQ(2, shared.GetReferenceCount());
    EXPECT_EQ(shared.GetNativeImage(), clone->GetNativeImage());
    // `shared` refers to this object and must not be used after it, so the checks below go through
    // the clone.
    image.reset();
    EXPECT_EQ(1, clone->GetReferenceCount());
    EXPECT_EQ(C2DSize(2, 2), clone->GetSize());
}

TEST(BitmapImageTest, AConvertedContextHandsItsBufferToTheImage)
{
    CGContextRef context = CreateBitmapContext(C2DSize(3, 2), 8);
    unsigned char* data = static_cast<unsigned char*>(GetBitmapContextData(context));
    // Rows of three 8-bit pixels are padded to 4 bytes, so index 4 is the first pixel of the
    // second row.
    data[4] = 77;
    CGImageRef image = ConvertBitmapContextToImage(context); // the context is released
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(3u, CGImageGetWidth(image));
    // The same address shows that the buffer was handed over and not copied.
    EXPECT_EQ(data, CGDataProviderGetBytePtr(CGImageGetDataProvider(image)));
    EXPECT_EQ(77, data[4]);
    CGImageRelease(image); // frees the buffer, as the address sanitizer sees
}

// --- Clear ----------------------------------------------------------------------------

TEST(BitmapClearTest, ClearZeroesEveryByte)
{
    for (int depth : {8, 16, 24, 32})
    {
        CDIBBitmap bitmap(C2DSize(7, 3), depth);
        // Whole rows with their padding: seven 8-bit pixels take 8 bytes, so three rows make 24.
        const std::size_t bytes = CGBitmapContextGetBytesPerRow(bitmap.GetNativeBitmap()) * 3;
        // A new bitmap is already zero, so without this fill the test would pass even if Clear did
        // nothing.
        std::memset(bitmap.GetData(), 0xAB, bytes);
        bitmap.Clear();
        const unsigned char* data = static_cast<const unsigned char*>(bitmap.GetData());
        EXPECT_EQ(bytes, static_cast<std::size_t>(std::count(data, data + bytes, 0))) << depth;
    }
}

// --- Bitmaps over cairo image surfaces ----------------------------------------------------

cairo_surface_t* NewImage(cairo_format_t format, int width, int height)
{
    return cairo_image_surface_create(format, width, height);
}

struct CairoDepthCase
{
    cairo_format_t format;
    // The depth the bitmap reports, which is not always its storage: cairo keeps RGB24 and RGB30
    // pixels in four bytes.
    int bitsPerPixel;
    // Whether CreatePixelAccess gives an accessor for the format.
    bool hasAccess;
};

void PrintTo(const CairoDepthCase& c, std::ostream* os) { *os << "format " << c.format; }

class CairoBitmapTest : public ::testing::TestWithParam<CairoDepthCase>
{
};

TEST_P(CairoBitmapTest, ReportsItsFormatAndGivesAccessOnlyWhereItCanReadIt)
{
    cairo_surface_t* surface = NewImage(GetParam().format, 10, 3);
    CCairoBitmap bitmap(surface);
    // Drops only the test's reference; the bitmap must hold its own, as everything below still
    // uses the surface.
    cairo_surface_destroy(surface);
    // There is no platform context behind a cairo surface, hence neither a native bitmap nor an
    // image made from one.
    EXPECT_EQ(nullptr, bitmap.GetNativeBitmap());
    EXPECT_EQ(nullptr, bitmap.CreateImage());
    EXPECT_EQ(C2DSize(10, 3), bitmap.GetSize());
    EXPECT_EQ(GetParam().bitsPerPixel, bitmap.GetBitsPerPixel());
    EXPECT_EQ(GetParam().hasAccess, std::unique_ptr<IRGBPixelAccess>(bitmap.CreatePixelAccess()) != nullptr);

    // Clear covers every row to its full stride.
    const std::size_t bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(bitmap.GetSurface())) * 3;
    // The fill reaches into the padding: ten pixels of A1 need 2 bytes, but the stride is 4.
    std::memset(bitmap.GetData(), 0x5A, bytes);
    bitmap.Clear();
    const unsigned char* data = static_cast<const unsigned char*>(bitmap.GetData());
    EXPECT_EQ(bytes, static_cast<std::size_t>(std::count(data, data + bytes, 0)));
}

// The formats without access have layouts that the iterators cannot read: A1 packs eight pixels
// into a byte, RGB16_565 gives green six bits where the 16-bit iterator expects five, and RGB30
// has ten bits for each colour.
INSTANTIATE_TEST_SUITE_P(Formats, CairoBitmapTest,
                         ::testing::Values(CairoDepthCase{CAIRO_FORMAT_ARGB32, 32, true},
                                           CairoDepthCase{CAIRO_FORMAT_RGB24, 24, true},
                                           CairoDepthCase{CAIRO_FORMAT_A8, 8, true},
                                           CairoDepthCase{CAIRO_FORMAT_A1, 1, false},
                                           CairoDepthCase{CAIRO_FORMAT_RGB16_565, 16, false},
                                           CairoDepthCase{CAIRO_FORMAT_RGB30, 24, false}));

TEST(CairoBitmapTest, AnOpaqueSurfaceIsReadAsFourBytePixelsAlongItsStride)
{
    // Drawn by cairo: opaque red at (7, 2) of an RGB24 surface.
    cairo_surface_t* surface = NewImage(CAIRO_FORMAT_RGB24, 10, 3);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 7, 2, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    CCairoBitmap bitmap(surface);
    cairo_surface_destroy(surface);

    std::unique_ptr<IRGBPixelAccess> pixels(bitmap.CreatePixelAccess());
    ASSERT_NE(nullptr, pixels);
    // The depth is reported as 24, but pixel 7 starts at byte 28 of its row. An accessor stepping
    // three bytes would look at byte 21.
    EXPECT_EQ(CColor(255, 0, 0), pixels->GetPixel(C2DPoint(7, 2)));
    EXPECT_EQ(CColor(0, 0, 0), pixels->GetPixel(C2DPoint(6, 2)));
    pixels->SetPixel(C2DPoint(9, 1), CColor(0, 0, 255));
    const unsigned char* data = static_cast<const unsigned char*>(bitmap.GetData());
    const int stride = cairo_image_surface_get_stride(bitmap.GetSurface());
    EXPECT_EQ(255, data[stride + 36]); // blue, the first byte of pixel 9
}

TEST(CairoBitmapTest, ItsSurfaceDrawsOnASurface)
{
    cairo_surface_t* surface = NewImage(CAIRO_FORMAT_ARGB32, 3, 3);
    CCairoBitmap bitmap(surface);
    cairo_surface_destroy(surface);
    {
        // The inner scope ends the draw surface before the bitmap serves as a source.
        std::unique_ptr<IDrawSurface> drawing(bitmap.CreateDrawSurface(nullptr));
        ASSERT_NE(nullptr, drawing);
        drawing->GetSource().SetRGB(0, 1, 0);
        drawing->Paint();
    }
    CCanvas canvas(5, 5);
    // Three by three pixels at (1, 1) cover 1 to 3 on both axes, so (2, 2) turns green and (4, 4)
    // stays untouched.
    Draw::DrawBitmapRegion(*canvas, bitmap, C2DPoint(0, 0), C2DPoint(1, 1), C2DSize(3, 3));
    EXPECT_EQ(0xFF00FF00u, canvas.Word(2, 2));
    EXPECT_EQ(0u, canvas.Word(4, 4));
}

// --- A 24-bit bitmap draws opaque ------------------------------------------------------------

enum class EFill
{
    kBytes,   // B, G, R and the unused byte 0, as the layout stores them
    kDrawing, // through its own draw surface
};

void PrintTo(EFill fill, std::ostream* os) { *os << (fill == EFill::kBytes ? "bytes" : "drawing"); }

class OpaqueBitmapTest : public ::testing::TestWithParam<EFill>
{
};

TEST_P(OpaqueBitmapTest, A24BitBitmapFilledRedDrawsRed)
{
    CDIBBitmap red(C2DSize(4, 4), 24);
    if (GetParam() == EFill::kBytes)
    {
        unsigned char* data = static_cast<unsigned char*>(red.GetData());
        for (int i = 0; i < 16; ++i)
        {
            data[4 * i + 0] = 0;
            data[4 * i + 1] = 0;
            data[4 * i + 2] = 255;
            // Read as alpha, this 0 would make the pixel transparent; a 24-bit bitmap has to draw
            // opaque whatever the byte holds.
            data[4 * i + 3] = 0;
        }
    }
    else
    {
        std::unique_ptr<IDrawSurface> surface(red.CreateDrawSurface(nullptr));
        Draw::SetSourceColor(*surface, CColor(255, 0, 0), 1.0);
        Draw::FillRectangle(*surface, C2DRectangle(0, 0, 4, 4));
    }
    CCanvas canvas(6, 6);
    // The copy covers 1 to 4 on both axes, so (4, 4) is its last pixel and (0, 0) lies outside.
    Draw::DrawBitmapRegion(*canvas, red, C2DPoint(0, 0), C2DPoint(1, 1), C2DSize(4, 4));
    EXPECT_EQ(0xFFFF0000u, canvas.Word(2, 2));
    EXPECT_EQ(0xFFFF0000u, canvas.Word(4, 4));
    EXPECT_EQ(0u, canvas.Word(0, 0));
}

// The two fills reach the pixels by different routes, raw bytes and the bitmap's own draw surface,
// and must look the same on the canvas.
INSTANTIATE_TEST_SUITE_P(Fills, OpaqueBitmapTest, ::testing::Values(EFill::kBytes, EFill::kDrawing));

} // namespace
} // namespace Graphics
} // namespace Tavrel
