/*
 * Turns picture files into 32-bit bitmap contexts and derives new bitmaps from pictures and masks.
 * The file extension chooses the decoder, libpng for .png and ImageIO for the rest; both return a
 * context or null. The PNG path checks the declared size against the file's length, lets libpng
 * write straight into the context and then multiplies the colours by alpha. Pixels are 32-bit
 * words with alpha in the top byte, which the mask routines rely on as well.
 */
#include "graphics/ImageLoading.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <png.h>
#include <unistd.h>

#include "foundation/system/FilePath.h"
#include "foundation/system/RegularFile.h"
#include "foundation/system/SystemLog.h"
#include "graphics/BitmapContext.h"
#include "graphics/DrawingHelpers.h"
#include "platform/corefoundation/CFDictionary.h"
#include "platform/corefoundation/CFNumber.h"
#include "platform/corefoundation/CFString.h"
#include "platform/corefoundation/CFURL.h"
#include "platform/imageio/ImageIO.h"

namespace Tavrel {
namespace Graphics {

namespace {

// A context with its new[] buffer.
void FreeContext(CGContextRef context)
{
    if (context == nullptr)
        return;
    // The buffer's address comes from the context, so it is read before the release.
    delete[] static_cast<unsigned char*>(GetBitmapContextData(context));
    CGContextRelease(context);
}

// Deflate codes at most 258 bytes in two bits: no zlib stream of n bytes
// inflates to more than about 1,032 n.
const std::uint64_t kMostInflatedPerByte = 1032;

// libpng's own messages, with the file they are about, go to the system's
// log (libpng would print them on standard error); an error then ends the
// decoding by the long jump libpng expects.
void OnPNGError(png_structp png, png_const_charp message)
{
    System::LogToSystem(System::ESystemLogLevel::kError, "Picture %s: libpng error: %s",
                        static_cast<const char*>(png_get_error_ptr(png)), message);
    png_longjmp(png, 1);
}

void OnPNGWarning(png_structp png, png_const_charp message)
{
    System::LogToSystem(System::ESystemLogLevel::kWarning, "Picture %s: libpng warning: %s",
                        static_cast<const char*>(png_get_error_ptr(png)), message);
}

// The decoding steps between libpng's set-up and its clean-up, for a file of
// `fileSize` bytes. libpng reports errors by a long jump back to the setjmp
// below, so nothing here may own a C++ object with a destructor; what must
// be freed after a jump is kept in volatile locals.
CGContextRef ReadPNG(std::FILE* file, const char* path, std::uint64_t fileSize, bool& transparent)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, const_cast<char*>(path), &OnPNGError,
                                             &OnPNGWarning);
    if (png == nullptr)
        return nullptr;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    // The pointers themselves are volatile, not what they point to: locals changed between setjmp
    // and the jump would otherwise have indeterminate values in the clean-up. They start as null,
    // so an early error frees nothing.
    CGContext* volatile context = nullptr;
    png_bytep* volatile rows = nullptr;
    // One clean-up serves libpng's errors and the png_error calls below. It is set before the
    // first reading call, since until then an error has nowhere to jump.
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        FreeContext(context);
        delete[] rows;
        return nullptr;
    }

    png_init_io(png, file);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    // A header may declare any size: the pixels are sized only by what the
    // file's bytes can really hold. Filtered rows take at least one byte each
    // and the samples their bits, interlaced or not.
    if (width > static_cast<png_uint_32>(kMaxBitmapSide) || height > static_cast<png_uint_32>(kMaxBitmapSide))
        png_error(png, "larger than a picture may be");
    const std::uint64_t sampleBits = std::uint64_t(width) * height * png_get_channels(png, info) * bitDepth;
    // For example, 1000 x 1000 pixels of 8-bit RGB need 3,000,000 bytes plus 1000 filter bytes; a
    // file of 2,906 bytes is refused, since 1032 x 2,907 = 3,000,024 falls short of 3,001,000.
    if ((sampleBits + 7) / 8 + height > kMostInflatedPerByte * (fileSize + 1))
        png_error(png, "the file is too short for the size its header declares");

    // Every picture arrives as 8-bit A, R, G, B.
    const bool transparencyChunk = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (transparencyChunk)
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (bitDepth < 8)
    {
        // Grey of 1, 2 or 4 bits is scaled to 0..255, not merely unpacked.
        if ((colorType & PNG_COLOR_MASK_COLOR) == 0)
            png_set_expand_gray_1_2_4_to_8(png);
        png_set_packing(png);
    }
    // A tRNS chunk counts because png_set_tRNS_to_alpha turns it into a full channel. Exactly one
    // of filler and swap then applies: the filler puts 0xFF before R, G, B, the swap moves alpha
    // from the end to the front, so both cases give A, R, G, B.
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || transparencyChunk;
    if (!alpha)
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    if (alpha)
        png_set_swap_alpha(png);
    // Makes png_read_image run the passes of an interlaced file; requested before
    // png_read_update_info, which settles the output layout that the row size test below reads.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // The loops below take four bytes per pixel, so any other row length must stop here, before
    // libpng writes into the context.
    if (width == 0 || height == 0 || png_get_rowbytes(png, info) != 4 * std::size_t(width))
        png_error(png, "unsupported size or layout");
    context = CreateBitmapContext(Core::C2DSize(static_cast<int>(width), static_cast<int>(height)), 32);
    if (context == nullptr)
        png_error(png, "no room for the pixels");
    unsigned char* data = static_cast<unsigned char*>(GetBitmapContextData(context));
    const std::size_t bytesPerRow = CGBitmapContextGetBytesPerRow(context);
    // A throwing new would leave this function without freeing png, info and the context; a null
    // goes through the common clean-up instead.
    rows = new (std::nothrow) png_bytep[height];
    if (rows == nullptr)
        png_error(png, "no room for the rows");
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = data + y * bytesPerRow;
    png_read_image(png, rows);
    // No libpng call follows, so no jump can reach the clean-up above and free these a second
    // time.
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] rows;

    bool notOpaque = false;
    for (png_uint_32 y = 0; y < height; ++y)
    {
        unsigned char* p = data + y * bytesPerRow;
        for (png_uint_32 x = 0; x < width; ++x, p += 4)
        {
            const std::uint32_t a = p[0];
            // Premultiplies with rounding to nearest: red 200 at alpha 99 gives (19800 + 127) /
            // 255 = 78, where plain division gives 77. All four bytes are read before memcpy
            // overwrites them with the word.
            const std::uint32_t word = a << 24 | ((p[1] * a + 127) / 255) << 16 | ((p[2] * a + 127) / 255) << 8
                                       | ((p[3] * a + 127) / 255);
            std::memcpy(p, &word, 4);
            // Judged by the pixels: an alpha channel that is 255 throughout leaves the picture
            // opaque.
            notOpaque = notOpaque || a != 255;
        }
    }
    transparent = notOpaque;
    return context;
}

CFDictionaryRef NewReadingOptions()
{
    const void* keys[] = {kCGImageSourceShouldCache, CFSTR("kCGImageSourceShouldPreferRGB32")};
    const void* values[] = {kCFBooleanTrue, kCFBooleanTrue};
    return CFDictionaryCreate(kCFAllocatorDefault, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                              &kCFTypeDictionaryValueCallBacks);
}

// `bitmap` itself when it is 32 bits with pixels of that size, otherwise a
// new 32-bit bitmap of that size that received it at (0, 0) (in `copy`).
const IBitmap& As32Bits(const IBitmap& bitmap, const Core::C2DSize& size, std::unique_ptr<CDIBBitmap>& copy)
{
    // The size test matters for masks: CombineImageWithMask walks the picture's size over both
    // buffers, so a smaller mask must not be used as it is. The reference returned is good while
    // `bitmap` and `copy` live.
    if (bitmap.GetBitsPerPixel() == 32 && bitmap.GetData() != nullptr && bitmap.GetSize() == size)
        return bitmap;
    copy.reset(new CDIBBitmap(size, 32));
    CopyBitmapInto(bitmap, *copy, nullptr, Core::C2DPoint(0, 0));
    return *copy;
}

} // namespace

CGContextRef LoadImageFile(const char* path, bool* hasTransparency)
{
    if (hasTransparency != nullptr)
        *hasTransparency = false;
    if (path == nullptr || *path == 0)
        return nullptr;
    std::unique_ptr<char[]> extension(System::CFilePath(path).GetExtension());
    Core::CCharString lower(extension.get());
    lower.ToLower();
    // The extension alone decides, with its dot and in lower case, so Knob.PNG goes to libpng and
    // a PNG under another ending to ImageIO.
    if (lower == ".png")
        return LoadPNGFile(path, hasTransparency);
    return Quartz::LoadImageWithImageIO(path, hasTransparency);
}

CGContextRef LoadPNGFile(const char* path, bool* hasTransparency)
{
    if (hasTransparency != nullptr)
        *hasTransparency = false;
    if (path == nullptr)
        return nullptr;
    // Only a regular file can say how much data it holds; a device or a pipe
    // would never end or block.
    System::ERegularFileRead opened = System::ERegularFileRead::kUnreadable;
    unsigned long long size = 0;
    const int descriptor = System::OpenRegularFile(path, opened, &size);
    if (opened == System::ERegularFileRead::kNotRegular)
        System::LogToSystem(System::ESystemLogLevel::kError, "Picture %s: not a regular file", path);
    // On success the stream takes over the descriptor and fclose closes both; when fdopen fails,
    // the descriptor still has to be closed here.
    std::FILE* file = descriptor >= 0 ? ::fdopen(descriptor, "rb") : nullptr;
    if (file == nullptr)
    {
        if (descriptor >= 0)
            ::close(descriptor);
        return nullptr;
    }
    bool transparent = false;
    CGContextRef context = ReadPNG(file, path, static_cast<std::uint64_t>(size), transparent);
    std::fclose(file);
    if (context != nullptr && hasTransparency != nullptr)
        *hasTransparency = transparent;
    return context;
}

namespace Quartz {

CGContextRef LoadImageWithImageIO(const char* path, bool* hasTransparency)
{
    if (hasTransparency != nullptr)
        *hasTransparency = false;
    if (path == nullptr || *path == 0)
        return nullptr;
    CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, path, kCFStringEncodingUTF8);
    if (string == nullptr)
        return nullptr;
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, string, kCFURLPOSIXPathStyle, false);
    CFRelease(string);
    if (url == nullptr)
        return nullptr;
    CGImageSourceRef source = CGImageSourceCreateWithURL(url, nullptr);
    CFRelease(url);
    if (source == nullptr)
        return nullptr;
    CFDictionaryRef options = NewReadingOptions();
    CGImageRef image = CGImageSourceCreateImageAtIndex(source, 0, options);
    // Creating the dictionary may have failed, and CFRelease does not accept null.
    SafeRelease(options);
    CFRelease(source);
    if (image == nullptr)
        return nullptr;
    const std::size_t width = CGImageGetWidth(image);
    const std::size_t height = CGImageGetHeight(image);
    CGContextRef context = nullptr;
    // Compared as size_t before the casts, so a huge side cannot be narrowed to a small int. A
    // picture too large ends in null, after the image is released.
    if (width <= static_cast<std::size_t>(kMaxBitmapSide) && height <= static_cast<std::size_t>(kMaxBitmapSide))
        context = CreateRawBitmapContext(Core::C2DSize(static_cast<int>(width), static_cast<int>(height)), 32);
    if (context != nullptr)
    {
        CGContextDrawImage(context, CGRectMake(0, 0, static_cast<CGFloat>(width), static_cast<CGFloat>(height)), image);
        FlipBitmapContext(context);
    }
    CGImageRelease(image);
    return context;
}

} // namespace Quartz

void CopyBitmapInto(const IBitmap& source, const IBitmap& target, IDrawSurface*, const Core::C2DPoint& position)
{
    // The surface parameter is ignored: a fresh surface over the target is used, and without one
    // the target stays as it was.
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface(nullptr));
    if (surface != nullptr)
        Draw::DrawBitmapRegion(*surface, source, Core::C2DPoint(0, 0), position, source.GetSize());
}

void CopyBitmapIntoWithAlpha(const IBitmap& source, const IBitmap& target, IDrawSurface*,
                             const Core::C2DPoint& position, int alpha)
{
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface(nullptr));
    if (surface != nullptr)
        Draw::DrawBitmapWithAlpha(*surface, source, Core::C2DPoint(0, 0), position, source.GetSize(), alpha);
}

// Makes a new bitmap, owned by the caller, whose alpha is the mask's luminance. The picture's own
// alpha is not read.
CDIBBitmap* CombineImageWithMask(const IBitmap& picture, const IBitmap& mask)
{
    const Core::C2DSize size = picture.GetSize();
    std::unique_ptr<CDIBBitmap> pictureCopy;
    std::unique_ptr<CDIBBitmap> maskCopy;
    const IBitmap& p32 = As32Bits(picture, size, pictureCopy);
    const IBitmap& m32 = As32Bits(mask, size, maskCopy);
    CDIBBitmap* result = new CDIBBitmap(size, 32);
    const unsigned char* p = static_cast<const unsigned char*>(p32.GetData());
    const unsigned char* m = static_cast<const unsigned char*>(m32.GetData());
    unsigned char* r = static_cast<unsigned char*>(result->GetData());
    if (p == nullptr || m == nullptr || r == nullptr)
        return result;
    const std::size_t pRow = CGBitmapContextGetBytesPerRow(p32.GetNativeBitmap());
    const std::size_t mRow = CGBitmapContextGetBytesPerRow(m32.GetNativeBitmap());
    const std::size_t rRow = CGBitmapContextGetBytesPerRow(result->GetNativeBitmap());
    for (int y = 0; y < size.height; ++y)
    {
        for (int x = 0; x < size.width; ++x)
        {
            std::uint32_t pw, mw;
            std::memcpy(&pw, p + y * pRow + 4 * x, 4);
            std::memcpy(&mw, m + y * mRow + 4 * x, 4);
            // Blue, twice green and red, over 4: white gives (255 + 510 + 255) / 4 = 255, pure
            // green 510 / 4 = 127. The colours are then scaled by it and cut down: 200 at 127
            // gives 99.
            const std::uint32_t g = ((mw & 0xFF) + 2 * ((mw >> 8) & 0xFF) + ((mw >> 16) & 0xFF)) >> 2;
            const std::uint32_t word = g << 24 | (((pw >> 16) & 0xFF) * g / 255) << 16
                                       | (((pw >> 8) & 0xFF) * g / 255) << 8 | ((pw & 0xFF) * g / 255);
            std::memcpy(r + y * rRow + 4 * x, &word, 4);
        }
    }
    return result;
}

CDIBBitmap* ExtractAlphaMask(const IBitmap& picture)
{
    const Core::C2DSize size = picture.GetSize();
    CDIBBitmap alphas(size, 32);
    // The picture is blended over these pixels, so leftovers would mix into the alphas read below.
    alphas.Clear();
    CopyBitmapIntoWithAlpha(picture, alphas, nullptr, Core::C2DPoint(0, 0), 255);
    if (unsigned char* data = static_cast<unsigned char*>(alphas.GetData()))
    {
        const std::size_t row = CGBitmapContextGetBytesPerRow(alphas.GetNativeBitmap());
        for (int y = 0; y < size.height; ++y)
        {
            for (int x = 0; x < size.width; ++x)
            {
                unsigned char* p = data + y * row + 4 * x;
                // Byte 3 is the top byte of a little-endian word, the alpha. It becomes an opaque
                // grey, 128 turning into 0xFF808080, so the copy below carries it over as a plain
                // colour.
                const std::uint32_t d = p[3];
                const std::uint32_t word = 0xFF000000u | d << 16 | d << 8 | d;
                std::memcpy(p, &word, 4);
            }
        }
    }
    CDIBBitmap* grey = new CDIBBitmap(size, 1);
    CopyBitmapInto(alphas, *grey, nullptr, Core::C2DPoint(0, 0));
    return grey;
}

} // namespace Graphics
} // namespace Tavrel
