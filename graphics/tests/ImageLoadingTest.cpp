/*
 * Checks the picture readers by encoding PNG bytes, writing them to a temporary folder, loading
 * the file and comparing the pixels as premultiplied 0xAARRGGBB words. MakeImage turns a row of
 * the format table into samples, and the result is read both through libpng and through the
 * platform's reader. Files that must be refused are checked for a null context, a cleared
 * transparency flag and, with CSystemLogRecorder, what reaches the system's log. The last part
 * tests the mask and copy helpers on tiny bitmaps built word by word.
 */
#include "graphics/ImageLoading.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "foundation/system/SystemLog.h"
#include "foundation/tests/allocation/AllocationCounter.h"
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
    // Takes over the context and its buffer; a null context is allowed, so a failed load can be
    // asserted on afterwards.
    explicit CLoaded(CGContextRef context_) : context(context_) {}
    ~CLoaded()
    {
        if (context != nullptr)
        {
            // The context does not free its pixels, so they go separately as an array of unsigned
            // char. The pointer has to be fetched before the release, since the context may be
            // gone after it.
            delete[] static_cast<unsigned char*>(GetBitmapContextData(context));
            CGContextRelease(context);
        }
    }
    // A copy would free the same buffer and release the same context a second time.
    CLoaded(const CLoaded&) = delete;
    CLoaded& operator=(const CLoaded&) = delete;

    // Needs a loaded context and a position inside it; nothing is checked.
    std::uint32_t Word(int x, int y) const
    {
        std::uint32_t word;
        const unsigned char* data = static_cast<const unsigned char*>(GetBitmapContextData(context));
        // The row length is asked of the context, as rows may be longer than 4 * width bytes.
        std::memcpy(&word, data + y * CGBitmapContextGetBytesPerRow(context) + 4 * x, 4);
        return word;
    }

    CGContextRef context;
};

// Adding 127 before dividing by 255 rounds to the nearest value: 0x40 at alpha 0x80 gives (64 *
// 128 + 127) / 255 = 32 = 0x20.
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
    // Both an instruction and an expectation: MakeImage puts alphas below full into the file when
    // it is set, and LoadPNGFile must report the same value.
    bool transparent;
};

// GoogleTest finds this by argument type and prints the name in place of the struct's raw bytes.
void PrintTo(const PNGCase& c, std::ostream* os) { *os << c.name; }

// Samples that cover the depth's range and differ from pixel to pixel;
// sixteen-bit samples repeat their high byte in the low one, so that
// every way of bringing them to eight bits agrees.
CPNGImage MakeImage(const PNGCase& c)
{
    CPNGImage image;
    // Odd sides make packed rows end inside a byte: 13 one-bit pixels take two bytes and leave
    // three bits unused.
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
    // Palette indices stay below 16, the number of entries made further down, even at a depth of
    // 8. Sixteen-bit samples get 256 levels, as only their high byte is chosen freely; two-bit
    // grey gets 1 << 2 = 4.
    const unsigned levels = c.colorType == PNG_COLOR_TYPE_PALETTE ? 16u : (c.bitDepth == 16 ? 256u : 1u << c.bitDepth);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int ch = 0; ch < channels; ++ch)
            {
                // For eight-bit RGB, pixel (1, 0) gets 37, 90 and 143, and pixel (2, 1) starts
                // with (74 + 91) % 256 = 165.
                unsigned v = (x * 37u + y * 91u + ch * 53u) % levels;
                // Channel 3 of four or channel 1 of two is the alpha. Without transparency it is
                // full everywhere; with it, column 0 stays opaque and the others vary, so one
                // picture has both kinds.
                if (ch == 3 || (channels == 2 && ch == 1))
                    v = c.transparent ? (x == 0 ? levels - 1 : v) : levels - 1; // alpha
                // Multiplying by 257 repeats the byte: 0xAB becomes 0xABAB.
                image.samples.push_back(c.bitDepth == 16 ? v * 257u : v);
            }
    if (c.colorType == PNG_COLOR_TYPE_PALETTE)
    {
        // The factors keep the entries within a byte: the last one is red 240, green 60, blue 108.
        for (unsigned i = 0; i < 16; ++i)
        {
            image.palette.push_back(static_cast<std::uint8_t>(i * 16));
            image.palette.push_back(static_cast<std::uint8_t>(255 - i * 13));
            image.palette.push_back(static_cast<std::uint8_t>(i * 7 + 3));
        }
        // A tRNS chunk may be shorter than the palette: entries from the sixth on have no alpha
        // listed and count as opaque.
        if (c.transparent)
            image.transparency = {0, 64, 128, 200, 254};
    }
    else if (c.transparent && (c.colorType == PNG_COLOR_TYPE_GRAY || c.colorType == PNG_COLOR_TYPE_RGB))
    {
        // The colour of pixel (1, 0) becomes transparent wherever it appears.
        const unsigned* first = image.samples.data() + channels;
        // The key has one sample for grey and three for RGB, 37 or (37, 90, 143) at eight bits.
        // Pixel (0, 0) is skipped by starting one pixel further on.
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
    // The expected pixels come from a separate decoding of the same bytes, four to a pixel in the
    // order alpha, red, green, blue and not premultiplied.
    const std::vector<std::uint8_t> reference = Testing::ReadReferenceARGB(bytes, width, height);
    ASSERT_FALSE(reference.empty());
    const std::string path = folder.File("picture.png");
    ASSERT_TRUE(Testing::WriteBytes(path, bytes));

    // Starts as the opposite of what is expected, so a reader that leaves the flag alone fails.
    bool transparent = !GetParam().transparent;
    CLoaded viaLibpng(LoadPNGFile(path.c_str(), &transparent));
    EXPECT_EQ(GetParam().transparent, transparent);
    // The flag still holds the first reader's answer, true in the transparent cases, so finding
    // false shows that this reader cleared it.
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

// The last flag is about the pixels, not the format: the all opaque RGBA case has an alpha
// channel, yet must be reported as not transparent, so the colour type alone cannot give the
// answer.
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
            // The picture is opaque, so there is nothing to premultiply, and a sample such as
            // 0x2525 must come out as 0x25.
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
    // The sample 1 is the highest at this depth and must widen to 0xFF; copied unscaled it would
    // give an almost black 0x01.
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
    // The word expected in memory, with the colours already multiplied by the alpha.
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
    // The tested pixel comes second, after an opaque one, so a reader that judged transparency by
    // the first pixel alone would be caught.
    ASSERT_TRUE(Testing::WriteBytes(folder.File("a.png"), Testing::EncodeRGBA(2, 1, {0xFFFFFFFFu, GetParam().pixel})));
    bool transparent = !GetParam().transparent;
    CLoaded loaded(LoadPNGFile(folder.File("a.png").c_str(), &transparent));
    ASSERT_NE(nullptr, loaded.context);
    EXPECT_EQ(GetParam().stored, loaded.Word(1, 0));
    EXPECT_EQ(GetParam().transparent, transparent);
}

// At alpha 0xFE the picture already counts as transparent, and 0x10 * 254 / 255 = 15.9 must round
// to 0x10, where truncation would give 0x0F. At alpha 0 the white is lost, and the stored word is
// zero.
INSTANTIATE_TEST_SUITE_P(Pixels, PNGAlphaTest,
                         ::testing::Values(AlphaCase{0x80FF0040u, 0x80800020u, true},
                                           AlphaCase{0xFE102030u, 0xFE102030u, true},
                                           AlphaCase{0xFF102030u, 0xFF102030u, false},
                                           AlphaCase{0x00FFFFFFu, 0x00000000u, true}));

// --- Files that do not load -----------------------------------------------------------

// The messages of the system's log while it lives.
class CSystemLogRecorder
{
public:
    // The sink receives this object's address, so the recorder has to stay where it is while it
    // listens. Use one at a time: the destructor sets a null sink and does not put an earlier one
    // back.
    CSystemLogRecorder() { System::SetSystemLogSink(&Record, this); }
    ~CSystemLogRecorder() { System::SetSystemLogSink(nullptr, nullptr); }
    // A copy would receive no messages itself, yet its destructor would cut off the original.
    CSystemLogRecorder(const CSystemLogRecorder&) = delete;
    CSystemLogRecorder& operator=(const CSystemLogRecorder&) = delete;

    std::vector<std::string> messages;

private:
    // Static, because the sink is a plain function pointer; the object arrives through the context
    // argument. The text is copied into a string, so it may change after the call.
    static void Record(System::ESystemLogLevel, const char* text, void* context)
    {
        static_cast<CSystemLogRecorder*>(context)->messages.push_back(text);
    }
};


struct BadFileCase
{
    const char* name;
    // A function and not the bytes themselves, so the file is made when the case runs and copying
    // a parameter stays cheap. The lambdas in the table capture nothing and so convert to this
    // type.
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
    // Two thirds keep the signature and the header whole, so the file begins as a proper PNG and
    // breaks off later.
    bytes.resize(bytes.size() * 2 / 3);
    return bytes;
}

TEST_P(BadPNGTest, GivesNullAndNoTransparency)
{
    CTemporaryFolder folder;
    const std::string path = folder.File("bad.png");
    ASSERT_TRUE(Testing::WriteBytes(path, GetParam().bytes()));
    CSystemLogRecorder log;
    // Set to true beforehand, so that false afterwards shows the failing call wrote it.
    bool transparent = true;
    EXPECT_EQ(nullptr, LoadPNGFile(path.c_str(), &transparent));
    EXPECT_FALSE(transparent);
    // Each refusal says why.
    EXPECT_FALSE(log.messages.empty());
    transparent = true;
    // The name ends in .png, so the general entry point takes the same reader and must pass on the
    // same refusal.
    EXPECT_EQ(nullptr, LoadImageFile(path.c_str(), &transparent));
    EXPECT_FALSE(transparent);
}

// Four bytes for each of 65536 x 65536 pixels make 2^34, which is 0 in 32-bit arithmetic, so a
// size worked out that way would look harmless. The width 16385 is one more than the largest side,
// with a height of 1 so that only the side can be the reason.
INSTANTIATE_TEST_SUITE_P(
    Files, BadPNGTest,
    ::testing::Values(BadFileCase{"truncated in the image data", Truncated},
                      BadFileCase{"100000 x 100000", [] { return Testing::EncodePNGHeader(100000, 100000); }},
                      BadFileCase{"65536 x 65536 (4 x 2^32 bytes)", [] { return Testing::EncodePNGHeader(65536, 65536); }},
                      BadFileCase{"wider than a bitmap may be", [] { return Testing::EncodePNGHeader(16385, 1); }},
                      BadFileCase{"empty", [] { return std::vector<unsigned char>(); }},
                      BadFileCase{"not a PNG",
                                  [] { return std::vector<unsigned char>{'G', 'I', 'F', '8', '9', 'a', 0, 0}; }}));

// --- What a file's bytes can hold ------------------------------------------------------

// The file with its header declaring another size (the header's check sum
// made right), its image data left as it was.
std::vector<unsigned char> Redeclared(std::vector<unsigned char> bytes, png_uint_32 width, png_uint_32 height)
{
    // Signature (8), chunk length (4), "IHDR" (4), width, height at 16 and 20.
    for (int i = 0; i < 4; ++i)
    {
        // PNG numbers are big-endian: i = 0 writes the top eight bits, so 16384 becomes 00 00 40
        // 00.
        bytes[16 + i] = static_cast<unsigned char>(width >> (24 - 8 * i));
        bytes[20 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
    }
    // The check sum covers the chunk's type and data but not its length: 4 + 13 = 17 bytes from
    // offset 12. It is stored right behind them, at 12 + 17 = 29.
    const uLong crc = crc32(0L, bytes.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        bytes[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    return bytes;
}

// Red and green hold the low bytes of x and y, and blue the high byte of x, so columns 256 apart
// still differ; rows 256 apart look the same. The alpha is full, so loading does not change the
// colours.
CPNGImage Gradient(int width, int height)
{
    CPNGImage image;
    image.width = width;
    image.height = height;
    image.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (unsigned v : {unsigned(x & 0xFF), unsigned(y & 0xFF), unsigned(x >> 8 & 0xFF), 255u})
                image.samples.push_back(v);
    return image;
}

// One row of a picture 16,384 wide, in a file whose header says it is as
// high: a little over a hundred bytes declaring 1 GiB of pixels. Nothing is
// allocated for them: the file is refused for what its bytes can hold, and
// the system's log says why.
TEST(LoadPNGFileTest, AHeaderDeclaringMoreThanTheDataCanHoldAllocatesNothingForIt)
{
    CTemporaryFolder folder;
    const std::string path = folder.File("tall.png");
    CPNGImage row;
    row.width = kMaxBitmapSide;
    row.height = 1;
    row.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // Equal samples pack best, which keeps the file tiny.
    row.samples.assign(4u * kMaxBitmapSide, 0u);
    const std::vector<unsigned char> bytes = Redeclared(Testing::EncodePNG(row), kMaxBitmapSide, kMaxBitmapSide);
    // Guards the premise: were the file longer, the test would no longer show a small file
    // declaring a huge picture.
    ASSERT_LT(bytes.size(), 1000u);
    ASSERT_TRUE(Testing::WriteBytes(path, bytes));

    CSystemLogRecorder log;
    // Started after the file's bytes are built, so that only the load is counted.
    Tavrel::Testing::CScopedAllocationCounter counter;
    bool transparent = true;
    CGContextRef context = LoadPNGFile(path.c_str(), &transparent);
    // Read straight after the load, before the checks below can allocate anything of their own.
    const long long allocated = counter.GetBytes();
    EXPECT_EQ(context, nullptr);
    EXPECT_FALSE(transparent);
    // 1 MiB leaves room for the reader's own working memory but is a thousandth of the 16384 *
    // 16384 * 4 bytes declared.
    EXPECT_LT(allocated, 1 << 20);
    // Exactly one message: the refusal is logged once, with both the reason and the path.
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_NE(log.messages[0].find("too short"), std::string::npos) << log.messages[0];
    EXPECT_NE(log.messages[0].find(path), std::string::npos) << log.messages[0];
}

// Pictures at the side limit whose bytes hold what they declare load as
// ever, a plain one that deflate packs as tightly as it can among them.
TEST(LoadPNGFileTest, PicturesAtTheSideLimitWithTheirDataLoad)
{
    struct SCase
    {
        const char* name;
        CPNGImage image;
    };
    // Deflate shrinks data at most about 1032 times. These 4 MiB of zeros come close to that and
    // may take little more than 4 KB, so a limit that assumed a lower ratio would refuse a proper
    // file.
    CPNGImage plain;
    plain.width = 2048;
    plain.height = 2048;
    plain.colorType = PNG_COLOR_TYPE_GRAY;
    plain.samples.assign(std::size_t(2048) * 2048, 0u);
    const SCase cases[] = {{"16384 x 2", Gradient(kMaxBitmapSide, 2)},
                           {"2 x 16384", Gradient(2, kMaxBitmapSide)},
                           {"2048 x 2048 of one grey", plain}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTemporaryFolder folder;
        const std::string path = folder.File("edge.png");
        ASSERT_TRUE(Testing::WriteBytes(path, Testing::EncodePNG(c.image)));
        CSystemLogRecorder log;
        CLoaded loaded(LoadPNGFile(path.c_str()));
        ASSERT_NE(loaded.context, nullptr);
        EXPECT_EQ(GetBitmapContextSize(loaded.context), C2DSize(c.image.width, c.image.height));
        const int x = c.image.width - 1;
        const int y = c.image.height - 1;
        // The last pixel is right only if the whole picture was read. For 16384 x 2 it is (16383,
        // 1): red 0xFF, green 0x01, blue 0x3F, giving 0xFFFF013F.
        const std::uint32_t expected = c.image.colorType == PNG_COLOR_TYPE_GRAY
                                           ? 0xFF000000u
                                           : 0xFF000000u | std::uint32_t(x & 0xFF) << 16 | std::uint32_t(y & 0xFF) << 8
                                                 | std::uint32_t(x >> 8 & 0xFF);
        EXPECT_EQ(loaded.Word(x, y), expected);
        // A picture that loads must leave no message, not even a warning.
        EXPECT_EQ(log.messages, std::vector<std::string>{});
    }
}

// libpng's own messages name the file in the system's log; the host
// program's standard error stays clean.
TEST(LoadPNGFileTest, LibpngsMessagesGoToTheSystemsLogNotToStandardError)
{
    CTemporaryFolder folder;
    const std::string path = folder.File("truncated.png");
    std::vector<unsigned char> bytes = Testing::EncodePNG(Gradient(64, 64));
    bytes.resize(bytes.size() * 2 / 3);
    ASSERT_TRUE(Testing::WriteBytes(path, bytes));
    CSystemLogRecorder log;
    ::testing::internal::CaptureStderr();
    // Capturing starts just before the load and ends just after it, so only what the load writes
    // is compared.
    EXPECT_EQ(LoadPNGFile(path.c_str()), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_FALSE(log.messages.empty());
    // The message has to begin with this text, hence position 0. The last one is taken, as others
    // may come before the error.
    EXPECT_EQ(log.messages.back().find("Picture " + path + ": libpng error: "), 0u) << log.messages.back();
}

// A directory, a pipe or a device cannot say how much data it holds: both
// readers refuse them at once, without opening a pipe for reading (which
// would wait for a writer) or reading a device without end.
TEST(LoadImageFileTest, OnlyRegularFilesAreRead)
{
    CTemporaryFolder folder;
    const std::string directory = folder.File("folder.png");
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    // One pipe for each reader: .png leads to libpng and .jpg to the platform's reader.
    const std::string pipePNG = folder.File("pipe.png");
    const std::string pipeOther = folder.File("pipe.jpg");
    for (const std::string& pipe : {pipePNG, pipeOther})
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    struct SCase
    {
        std::string path;
        bool viaLibpng;
    };
    // /dev/zero has no extension and so goes to the platform's reader, where it would never reach
    // an end.
    const SCase cases[] = {{directory, true}, {pipePNG, true}, {pipeOther, false}, {"/dev/zero", false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        CSystemLogRecorder log;
        EXPECT_EQ(LoadImageFile(c.path.c_str()), nullptr);
        // The exact wording is checked for the libpng reader only; from the other one just the
        // null context is expected.
        if (c.viaLibpng)
        {
            EXPECT_EQ(log.messages, std::vector<std::string>{"Picture " + c.path + ": not a regular file"});
        }
    }
    // Removed by hand before the folder object, declared first, is destroyed last.
    for (const std::string& pipe : {pipePNG, pipeOther})
        unlink(pipe.c_str());
    rmdir(directory.c_str());
}

TEST(LoadImageFileTest, NoPathNoPicture)
{
    bool transparent = true;
    EXPECT_EQ(nullptr, LoadImageFile(nullptr, &transparent));
    EXPECT_FALSE(transparent);
    // Here and below the flag is left out, which both readers have to allow when they fail.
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
    // The bytes are PNG whatever the name says, so a.jpg loads only because the platform's reader
    // goes by the contents.
    ASSERT_TRUE(Testing::WriteBytes(path, Testing::EncodeRGBA(2, 2, {0x80FF0040u, 0xFF00FF00u, 0x00000000u, 0xFF123456u})));
    bool transparent = !GetParam().viaLibpng;
    CLoaded loaded(LoadImageFile(path.c_str(), &transparent));
    ASSERT_NE(nullptr, loaded.context);
    // The picture has transparent pixels, so libpng's reader says true and the platform's says
    // false; the flag thus tells which of them was used.
    EXPECT_EQ(GetParam().viaLibpng, transparent);
    // Both readers give the same premultiplied pixels, top row first.
    EXPECT_EQ(0x80800020u, loaded.Word(0, 0));
    EXPECT_EQ(0xFF00FF00u, loaded.Word(1, 0));
    EXPECT_EQ(0x00000000u, loaded.Word(0, 1));
    EXPECT_EQ(0xFF123456u, loaded.Word(1, 1));
    // Either way the context is flipped as CreateBitmapContext makes it.
    const CGAffineTransform ctm = CGContextGetCTM(loaded.context);
    // The matrix maps y to 2 - y, with ty equal to the picture's height, so user y = 0 lies at the
    // top edge.
    EXPECT_EQ(-1.0f, ctm.d);
    EXPECT_EQ(2.0f, ctm.ty);
}

// Only the last extension counts, in any mix of capitals: a.png.bak goes to the platform's reader.
INSTANTIATE_TEST_SUITE_P(Names, ReaderChoiceTest,
                         ::testing::Values(ReaderCase{"a.png", true}, ReaderCase{"a.PNG", true},
                                           ReaderCase{"a.Png", true}, ReaderCase{"a.jpg", false},
                                           ReaderCase{"noextension", false}, ReaderCase{"a.png.bak", false}));

// --- Compositing ----------------------------------------------------------------------

// A 32-bit bitmap of premultiplied words.
std::unique_ptr<CDIBBitmap> Words(int width, int height, const std::vector<std::uint32_t>& words)
{
    // The list must hold at least width * height words, row by row from the top; its length is not
    // checked.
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
    // The picture and the mask are single pixels, so each case is one calculation from two words
    // to one.
    std::unique_ptr<CDIBBitmap> picture = Words(1, 1, {GetParam().picture});
    std::unique_ptr<CDIBBitmap> mask = Words(1, 1, {GetParam().mask});
    std::unique_ptr<CDIBBitmap> result(CombineImageWithMask(*picture, *mask));
    ASSERT_EQ(32, result->GetBitsPerPixel());
    EXPECT_EQ(GetParam().result, CCanvas::WordOf(*result, 0, 0));
}

// The alpha is (r + 2g + b) >> 2 of the mask, and the stored colours are multiplied by it: in the
// last case 0xFF, 0x80 and 0x40 at 0x80 become 0x80, 0x40 and 0x20. The picture's own alpha is not
// used, so the half-transparent one turns opaque with its stored colours unchanged.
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
    // The result has the picture's size, not the mask's. The second pixel has no mask above it,
    // counts as masked with black and so is cleared.
    ASSERT_EQ(C2DSize(2, 1), result->GetSize());
    EXPECT_EQ(0xFF102030u, CCanvas::WordOf(*result, 0, 0));
    EXPECT_EQ(0x00000000u, CCanvas::WordOf(*result, 1, 0));
}

TEST(ExtractAlphaMaskTest, GivesTheAlphasAsGrey)
{
    // The last word is black with alpha 0x33: its mask byte must be 0x33, which shows that the
    // alpha is read and not the brightness.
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
    // The blue below keeps 127/255 of its strength, so 0xFF becomes 0x7F, and the alpha adds up to
    // 0x80 + 0x7F = 0xFF. The pixels on both sides must stay as they were.
    CopyBitmapInto(*source, *target, nullptr, C2DPoint(1, 0));
    EXPECT_EQ(0xFF0000FFu, CCanvas::WordOf(*target, 0, 0));
    // Red at half alpha over opaque blue.
    EXPECT_EQ(0xFF80007Fu, CCanvas::WordOf(*target, 1, 0));
    EXPECT_EQ(0xFF0000FFu, CCanvas::WordOf(*target, 2, 0));
    // An opaque white source would replace the pixel at full strength, so the unchanged blue can
    // only come from the last argument, 0.
    CopyBitmapIntoWithAlpha(*Words(1, 1, {0xFFFFFFFFu}), *target, nullptr, C2DPoint(2, 0), 0);
    EXPECT_EQ(0xFF0000FFu, CCanvas::WordOf(*target, 2, 0)) << "alpha 0 leaves the target";
}

} // namespace
} // namespace Graphics
} // namespace Tavrel
