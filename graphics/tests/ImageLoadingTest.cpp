#include "graphics/ImageLoading.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "graphics/BitmapContext.h"
#include "graphics/DrawingHelpers.h"
#include "graphics/tests/support/PNGFiles.h"
#include "graphics/tests/support/Probe.h"

namespace Tavrel {
namespace Graphics {
namespace {

using Core::C2DPoint;
using Core::C2DSize;
using Testing::CCanvas;
using Testing::CPNGImage;
using Testing::CTemporaryFolder;

// A loaded context with its buffer, freed together.
struct CLoaded
{
    explicit CLoaded(CGContextRef context_) : context(context_) {}
    ~CLoaded()
    {
        if (context != nullptr)
        {
            delete[] static_cast<unsigned char*>(GetBitmapContextData(context));
            CGContextRelease(context);
        }
    }
    CLoaded(const CLoaded&) = delete;
    CLoaded& operator=(const CLoaded&) = delete;

    std::uint32_t Word(int x, int y) const
    {
        std::uint32_t word;
        const unsigned char* data = static_cast<const unsigned char*>(GetBitmapContextData(context));
        std::memcpy(&word, data + y * CGBitmapContextGetBytesPerRow(context) + 4 * x, 4);
        return word;
    }

    CGContextRef context;
};

std::uint32_t Premultiplied(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return a << 24 | ((r * a + 127) / 255) << 16 | ((g * a + 127) / 255) << 8 | ((b * a + 127) / 255);
}

// --- The format table -----------------------------------------------------------------

struct PNGCase
{
    const char* name;
    int colorType;
    int bitDepth;
    bool interlaced;
    bool transparent;
};

void PrintTo(const PNGCase& c, std::ostream* os) { *os << c.name; }

// Samples that cover the depth's range and differ from pixel to pixel;
// sixteen-bit samples repeat their high byte in the low one, so that
// every way of bringing them to eight bits agrees.
CPNGImage MakeImage(const PNGCase& c)
{
    CPNGImage image;
    image.width = 13;
    image.height = 11;
    image.colorType = c.colorType;
    image.bitDepth = c.bitDepth;
    image.interlaced = c.interlaced;
    int channels = 1;
    if (c.colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        channels = 2;
    else if (c.colorType == PNG_COLOR_TYPE_RGB)
        channels = 3;
    else if (c.colorType == PNG_COLOR_TYPE_RGB_ALPHA)
        channels = 4;
    const unsigned levels = c.colorType == PNG_COLOR_TYPE_PALETTE ? 16u : (c.bitDepth == 16 ? 256u : 1u << c.bitDepth);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int ch = 0; ch < channels; ++ch)
            {
                unsigned v = (x * 37u + y * 91u + ch * 53u) % levels;
                if (ch == 3 || (channels == 2 && ch == 1))
                    v = c.transparent ? (x == 0 ? levels - 1 : v) : levels - 1; // alpha
                image.samples.push_back(c.bitDepth == 16 ? v * 257u : v);
            }
    if (c.colorType == PNG_COLOR_TYPE_PALETTE)
    {
        for (unsigned i = 0; i < 16; ++i)
        {
            image.palette.push_back(static_cast<std::uint8_t>(i * 16));
            image.palette.push_back(static_cast<std::uint8_t>(255 - i * 13));
            image.palette.push_back(static_cast<std::uint8_t>(i * 7 + 3));
        }
        if (c.transparent)
            image.transparency = {0, 64, 128, 200, 254};
    }
    else if (c.transparent && (c.colorType == PNG_COLOR_TYPE_GRAY || c.colorType == PNG_COLOR_TYPE_RGB))
    {
        // The colour of pixel (1, 0) becomes transparent wherever it appears.
        const unsigned* first = image.samples.data() + channels;
        image.transparency.assign(first, first + channels);
    }
    return image;
}

class LoadPNGTest : public ::testing::TestWithParam<PNGCase>
{
protected:
    CTemporaryFolder folder;
};

// Both readers, libpng's and the platform's, give the same pixels.
TEST_P(LoadPNGTest, GivesLibpngsPixelsPremultiplied)
{
    const std::vector<unsigned char> bytes = Testing::EncodePNG(MakeImage(GetParam()));
    ASSERT_FALSE(bytes.empty());
    int width = 0, height = 0;
    const std::vector<std::uint8_t> reference = Testing::ReadReferenceARGB(bytes, width, height);
    ASSERT_FALSE(reference.empty());
    const std::string path = folder.File("picture.png");
    ASSERT_TRUE(Testing::WriteBytes(path, bytes));

    bool transparent = !GetParam().transparent;
    CLoaded viaLibpng(LoadPNGFile(path.c_str(), &transparent));
    EXPECT_EQ(GetParam().transparent, transparent);
    CLoaded viaPlatform(Quartz::LoadImageWithImageIO(path.c_str(), &transparent));
    EXPECT_FALSE(transparent) << "the platform reader never tells";
    for (const CLoaded* loaded : {&viaLibpng, &viaPlatform})
    {
        ASSERT_NE(nullptr, loaded->context);
        EXPECT_EQ(C2DSize(width, height), GetBitmapContextSize(loaded->context));
        EXPECT_EQ(32, GetBitmapContextBitsPerPixel(loaded->context));
        int mismatches = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const std::uint8_t* p = reference.data() + 4 * (y * width + x);
                const std::uint32_t expected = Premultiplied(p[0], p[1], p[2], p[3]);
                if (loaded->Word(x, y) != expected && ++mismatches < 5)
                    ADD_FAILURE() << (loaded == &viaLibpng ? "libpng" : "platform") << " pixel (" << x << ", " << y
                                  << "): " << std::hex << loaded->Word(x, y) << " instead of " << expected;
            }
        EXPECT_EQ(0, mismatches);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, LoadPNGTest,
    ::testing::Values(PNGCase{"palette with tRNS", PNG_COLOR_TYPE_PALETTE, 8, false, true},
                      PNGCase{"4-bit palette", PNG_COLOR_TYPE_PALETTE, 4, false, false},
                      PNGCase{"1-bit grey", PNG_COLOR_TYPE_GRAY, 1, false, false},
                      PNGCase{"2-bit grey", PNG_COLOR_TYPE_GRAY, 2, false, false},
                      PNGCase{"4-bit grey", PNG_COLOR_TYPE_GRAY, 4, false, false},
                      PNGCase{"8-bit grey with tRNS", PNG_COLOR_TYPE_GRAY, 8, false, true},
                      PNGCase{"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, true},
                      PNGCase{"RGB, no transparency", PNG_COLOR_TYPE_RGB, 8, false, false},
                      PNGCase{"RGB with tRNS", PNG_COLOR_TYPE_RGB, 8, false, true},
                      PNGCase{"16-bit RGB", PNG_COLOR_TYPE_RGB, 16, false, false},
                      PNGCase{"16-bit RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, true},
                      PNGCase{"16-bit grey", PNG_COLOR_TYPE_GRAY, 16, false, false},
                      PNGCase{"grey, interlaced", PNG_COLOR_TYPE_GRAY, 8, true, false},
                      PNGCase{"RGBA, interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, true},
                      PNGCase{"RGBA, all opaque", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false}));

// libpng's simplified reader misreads sixteen-bit interlaced files (an
// independent decoding of the same file agrees with the samples written),
// so these are checked against the samples themselves, through both readers.
TEST(LoadPNGFileTest, SixteenBitInterlacedGivesTheHighBytesOfTheSamples)
{
    CTemporaryFolder folder;
    const PNGCase c{"", PNG_COLOR_TYPE_RGB, 16, true, false};
    const CPNGImage image = MakeImage(c);
    ASSERT_TRUE(Testing::WriteBytes(folder.File("i16.png"), Testing::EncodePNG(image)));
    CLoaded viaLibpng(LoadPNGFile(folder.File("i16.png").c_str()));
    CLoaded viaPlatform(Quartz::LoadImageWithImageIO(folder.File("i16.png").c_str()));
    ASSERT_NE(nullptr, viaLibpng.context);
    ASSERT_NE(nullptr, viaPlatform.context);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const unsigned* s = image.samples.data() + 3 * (y * image.width + x);
            const std::uint32_t expected = 0xFF000000u | (s[0] >> 8) << 16 | (s[1] >> 8) << 8 | s[2] >> 8;
            EXPECT_EQ(expected, viaLibpng.Word(x, y)) << "pixel (" << x << ", " << y << ")";
            EXPECT_EQ(expected, viaPlatform.Word(x, y)) << "pixel (" << x << ", " << y << ")";
        }
}

TEST(LoadPNGFileTest, OneBitGreyIsBlackAndWhite)
{
    CTemporaryFolder folder;
    CPNGImage image;
    image.width = 2;
    image.height = 1;
    image.colorType = PNG_COLOR_TYPE_GRAY;
    image.bitDepth = 1;
    image.samples = {0, 1};
    ASSERT_TRUE(Testing::WriteBytes(folder.File("bits.png"), Testing::EncodePNG(image)));
    CLoaded loaded(LoadPNGFile(folder.File("bits.png").c_str()));
    ASSERT_NE(nullptr, loaded.context);
    EXPECT_EQ(0xFF000000u, loaded.Word(0, 0));
    EXPECT_EQ(0xFFFFFFFFu, loaded.Word(1, 0));
}

struct AlphaCase
{
    std::uint32_t pixel; // 0xAARRGGBB, not premultiplied
    std::uint32_t stored;
    bool transparent;
};

void PrintTo(const AlphaCase& c, std::ostream* os) { *os << std::hex << c.pixel; }

class PNGAlphaTest : public ::testing::TestWithParam<AlphaCase>
{
};

// Beside an opaque white pixel.
TEST_P(PNGAlphaTest, StoresPremultipliedWordsAndReportsTransparency)
{
    CTemporaryFolder folder;
    ASSERT_TRUE(Testing::WriteBytes(folder.File("a.png"), Testing::EncodeRGBA(2, 1, {0xFFFFFFFFu, GetParam().pixel})));
    bool transparent = !GetParam().transparent;
    CLoaded loaded(LoadPNGFile(folder.File("a.png").c_str(), &transparent));
    ASSERT_NE(nullptr, loaded.context);
    EXPECT_EQ(GetParam().stored, loaded.Word(1, 0));
    EXPECT_EQ(GetParam().transparent, transparent);
}

INSTANTIATE_TEST_SUITE_P(Pixels, PNGAlphaTest,
                         ::testing::Values(AlphaCase{0x80FF0040u, 0x80800020u, true},
                                           AlphaCase{0xFE102030u, 0xFE102030u, true},
                                           AlphaCase{0xFF102030u, 0xFF102030u, false},
                                           AlphaCase{0x00FFFFFFu, 0x00000000u, true}));

// --- Files that do not load -----------------------------------------------------------

struct BadFileCase
{
    const char* name;
    std::vector<unsigned char> (*bytes)();
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class BadPNGTest : public ::testing::TestWithParam<BadFileCase>
{
};

std::vector<unsigned char> Truncated()
{
    CPNGImage image = MakeImage(PNGCase{"", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true});
    std::vector<unsigned char> bytes = Testing::EncodePNG(image);
    bytes.resize(bytes.size() * 2 / 3);
    return bytes;
}

TEST_P(BadPNGTest, GivesNullAndNoTransparency)
{
    CTemporaryFolder folder;
    const std::string path = folder.File("bad.png");
    ASSERT_TRUE(Testing::WriteBytes(path, GetParam().bytes()));
    bool transparent = true;
    EXPECT_EQ(nullptr, LoadPNGFile(path.c_str(), &transparent));
    EXPECT_FALSE(transparent);
    transparent = true;
    EXPECT_EQ(nullptr, LoadImageFile(path.c_str(), &transparent));
    EXPECT_FALSE(transparent);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadPNGTest,
    ::testing::Values(BadFileCase{"truncated in the image data", Truncated},
                      BadFileCase{"100000 x 100000", [] { return Testing::EncodePNGHeader(100000, 100000); }},
                      BadFileCase{"65536 x 65536 (4 x 2^32 bytes)", [] { return Testing::EncodePNGHeader(65536, 65536); }},
                      BadFileCase{"wider than a bitmap may be", [] { return Testing::EncodePNGHeader(16385, 1); }},
                      BadFileCase{"empty", [] { return std::vector<unsigned char>(); }},
                      BadFileCase{"not a PNG",
                                  [] { return std::vector<unsigned char>{'G', 'I', 'F', '8', '9', 'a', 0, 0}; }}));

TEST(LoadImageFileTest, NoPathNoPicture)
{
    bool transparent = true;
    EXPECT_EQ(nullptr, LoadImageFile(nullptr, &transparent));
    EXPECT_FALSE(transparent);
    EXPECT_EQ(nullptr, LoadImageFile(""));
    EXPECT_EQ(nullptr, LoadPNGFile("/no/such/file.png"));
    EXPECT_EQ(nullptr, Quartz::LoadImageWithImageIO("/no/such/file.jpg"));
    EXPECT_EQ(nullptr, Quartz::LoadImageWithImageIO(nullptr));
}

struct ReaderCase
{
    const char* file;
    bool viaLibpng; // only libpng reports transparency
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.file; }

class ReaderChoiceTest : public ::testing::TestWithParam<ReaderCase>
{
};

TEST_P(ReaderChoiceTest, TheExtensionChoosesTheReader)
{
    CTemporaryFolder folder;
    const std::string path = folder.File(GetParam().file);
    ASSERT_TRUE(Testing::WriteBytes(path, Testing::EncodeRGBA(2, 2, {0x80FF0040u, 0xFF00FF00u, 0x00000000u, 0xFF123456u})));
    bool transparent = !GetParam().viaLibpng;
    CLoaded loaded(LoadImageFile(path.c_str(), &transparent));
    ASSERT_NE(nullptr, loaded.context);
    EXPECT_EQ(GetParam().viaLibpng, transparent);
    // Both readers give the same premultiplied pixels, top row first.
    EXPECT_EQ(0x80800020u, loaded.Word(0, 0));
    EXPECT_EQ(0xFF00FF00u, loaded.Word(1, 0));
    EXPECT_EQ(0x00000000u, loaded.Word(0, 1));
    EXPECT_EQ(0xFF123456u, loaded.Word(1, 1));
    // Either way the context is flipped as CreateBitmapContext makes it.
    const CGAffineTransform ctm = CGContextGetCTM(loaded.context);
    EXPECT_EQ(-1.0f, ctm.d);
    EXPECT_EQ(2.0f, ctm.ty);
}

INSTANTIATE_TEST_SUITE_P(Names, ReaderChoiceTest,
                         ::testing::Values(ReaderCase{"a.png", true}, ReaderCase{"a.PNG", true},
                                           ReaderCase{"a.Png", true}, ReaderCase{"a.jpg", false},
                                           ReaderCase{"noextension", false}, ReaderCase{"a.png.bak", false}));

// --- Compositing ----------------------------------------------------------------------

// A 32-bit bitmap of premultiplied words.
std::unique_ptr<CDIBBitmap> Words(int width, int height, const std::vector<std::uint32_t>& words)
{
    std::unique_ptr<CDIBBitmap> bitmap(new CDIBBitmap(C2DSize(width, height), 32));
    unsigned char* data = static_cast<unsigned char*>(bitmap->GetData());
    for (int i = 0; i < width * height; ++i)
        std::memcpy(data + 4 * i, &words[i], 4);
    return bitmap;
}

struct MaskCase
{
    const char* name;
    std::uint32_t picture;
    std::uint32_t mask;
    std::uint32_t result;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class CombineImageWithMaskTest : public ::testing::TestWithParam<MaskCase>
{
};

TEST_P(CombineImageWithMaskTest, TheMaskLuminanceBecomesTheAlpha)
{
    std::unique_ptr<CDIBBitmap> picture = Words(1, 1, {GetParam().picture});
    std::unique_ptr<CDIBBitmap> mask = Words(1, 1, {GetParam().mask});
    std::unique_ptr<CDIBBitmap> result(CombineImageWithMask(*picture, *mask));
    ASSERT_EQ(32, result->GetBitsPerPixel());
    EXPECT_EQ(GetParam().result, CCanvas::WordOf(*result, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Masks, CombineImageWithMaskTest,
    ::testing::Values(MaskCase{"white keeps the colours, opaque", 0xFF4080C0u, 0xFFFFFFFFu, 0xFF4080C0u},
                      MaskCase{"white over a half-transparent picture", 0x80402010u, 0xFFFFFFFFu, 0xFF402010u},
                      MaskCase{"black clears", 0xFF4080C0u, 0xFF000000u, 0x00000000u},
                      // g = (0x10 + 2 x 0x80 + 0xF0) >> 2 = 0x80
                      MaskCase{"luminance weighs green twice", 0xFFFF8040u, 0xFFF08010u, 0x80804020u}));

TEST(CombineImageWithMaskTest, ASmallerMaskIsPaddedWithBlack)
{
    std::unique_ptr<CDIBBitmap> picture = Words(2, 1, {0xFF102030u, 0xFF405060u});
    std::unique_ptr<CDIBBitmap> mask = Words(1, 1, {0xFFFFFFFFu});
    std::unique_ptr<CDIBBitmap> result(CombineImageWithMask(*picture, *mask));
    ASSERT_EQ(C2DSize(2, 1), result->GetSize());
    EXPECT_EQ(0xFF102030u, CCanvas::WordOf(*result, 0, 0));
    EXPECT_EQ(0x00000000u, CCanvas::WordOf(*result, 1, 0));
}

TEST(ExtractAlphaMaskTest, GivesTheAlphasAsGrey)
{
    std::unique_ptr<CDIBBitmap> picture = Words(4, 1, {0xFF102030u, 0x80402010u, 0x00000000u, 0x33000000u});
    std::unique_ptr<CDIBBitmap> mask(ExtractAlphaMask(*picture));
    ASSERT_EQ(8, mask->GetBitsPerPixel());
    ASSERT_EQ(C2DSize(4, 1), mask->GetSize());
    EXPECT_EQ(0xFF, CCanvas::ByteOf(*mask, 0, 0));
    EXPECT_EQ(0x80, CCanvas::ByteOf(*mask, 1, 0));
    EXPECT_EQ(0x00, CCanvas::ByteOf(*mask, 2, 0));
    EXPECT_EQ(0x33, CCanvas::ByteOf(*mask, 3, 0));
}

TEST(CopyBitmapIntoTest, DrawsAtThePositionOverWhatIsThere)
{
    std::unique_ptr<CDIBBitmap> source = Words(1, 1, {0x80800000u});
    std::unique_ptr<CDIBBitmap> target = Words(3, 1, {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu});
    CopyBitmapInto(*source, *target, nullptr, C2DPoint(1, 0));
    EXPECT_EQ(0xFF0000FFu, CCanvas::WordOf(*target, 0, 0));
    // Red at half alpha over opaque blue.
    EXPECT_EQ(0xFF80007Fu, CCanvas::WordOf(*target, 1, 0));
    EXPECT_EQ(0xFF0000FFu, CCanvas::WordOf(*target, 2, 0));
    CopyBitmapIntoWithAlpha(*Words(1, 1, {0xFFFFFFFFu}), *target, nullptr, C2DPoint(2, 0), 0);
    EXPECT_EQ(0xFF0000FFu, CCanvas::WordOf(*target, 2, 0)) << "alpha 0 leaves the target";
}

} // namespace
} // namespace Graphics
} // namespace Tavrel
