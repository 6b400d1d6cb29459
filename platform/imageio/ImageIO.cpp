/*
 * Reads a file into memory once and decodes a PNG picture from those bytes each time an image is
 * asked for. The count and the image both rest on the signature at the start of the bytes. The
 * picture then goes through DecodeRows, where libpng writes plain B, G, R, A rows, and Decode,
 * which premultiplies them in place and hands the buffer to a data provider. A failure on the way
 * gives null.
 */
#include "platform/imageio/ImageIO.h"

#include <cstdio>
#include <cstring>
#include <limits.h>
#include <new>
#include <string>

#include <png.h>

#include "platform/files/RegularFile.h"
#include "platform/objc/Object.h"

struct CGImageSource : public Tavrel::Platform::CObject
{
    std::string bytes;
};

namespace {

using Tavrel::Platform::ObjectCast;

// The length test comes first because png_sig_cmp reads eight bytes. A file of just the signature
// passes here and fails later in the decoder.
bool IsPNG(const std::string& bytes)
{
    return bytes.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) == 0;
}

void DeletePixels(void*, const void* data, std::size_t) { delete[] static_cast<const unsigned char*>(data); }

struct CMemoryReader
{
    const unsigned char* bytes;
    std::size_t size;
    std::size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    CMemoryReader* reader = static_cast<CMemoryReader*>(png_get_io_ptr(png));
    // The offset never passes the size, so the subtraction cannot wrap. png_error does not return,
    // so the copy below runs just when enough bytes are left: with 16 bytes, all read, a request
    // for 13 is 13 > 0 and ends here.
    if (count > reader->size - reader->offset)
        png_error(png, "truncated");
    std::memcpy(out, reader->bytes + reader->offset, count);
    reader->offset += count;
}

// The picture as rows of 8-bit B, G, R, A (not yet premultiplied) in a new[]
// buffer, or null. libpng reports errors by a long jump back to the setjmp
// below, so nothing here owns a C++ object with a destructor; what must be
// freed after a jump is kept in volatile locals.
unsigned char* DecodeRows(CMemoryReader& reader, std::size_t& width, std::size_t& height)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return nullptr;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    // Each png_error below, and each error libpng raises itself, lands here. Both pointers start
    // as null, so the deletes hold for a failure before, between or after the two allocations.
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        delete[] pixels;
        delete[] rows;
        return nullptr;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    // Tested before the pixels are allocated: at the limit on both sides the buffer is 16384 x
    // 16384 x 4 bytes, 1 GiB.
    if (w == 0 || h == 0 || w > kCGImageSourceMaxSide || h > kCGImageSourceMaxSide)
        png_error(png, "unsupported size");
    // Every picture becomes 8-bit B, G, R, A: palettes, small grey samples
    // and transparency chunks expanded, sixteen bits rounded to eight.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    // Adds an opaque alpha byte to pictures that have none after the expansion; those with alpha
    // keep theirs.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below step by 4 x w bytes, so with longer rows libpng would write across
    // rows and past the buffer.
    if (png_get_rowbytes(png, info) != 4 * std::size_t(w))
        png_error(png, "unexpected layout");
    pixels = new (std::nothrow) unsigned char[4 * std::size_t(w) * h];
    rows = new (std::nothrow) png_bytep[h];
    if (pixels == nullptr || rows == nullptr)
        png_error(png, "no room for the pixels");
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = pixels + 4 * std::size_t(w) * y;
    png_read_image(png, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] rows;
    width = w;
    height = h;
    return pixels;
}

// The picture as 32-bit premultiplied B, G, R, A, or null.
CGImageRef Decode(const std::string& bytes)
{
    CMemoryReader reader{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
    std::size_t width = 0;
    std::size_t height = 0;
    unsigned char* pixels = DecodeRows(reader, width, height);
    if (pixels == nullptr)
        return nullptr;
    // Adding 127 rounds to the nearest value: colour 64 under alpha 128 gives (8192 + 127) / 255 =
    // 32. Alpha 255 leaves the colours unchanged and alpha 0 makes them 0.
    for (std::size_t i = 0; i < width * height; ++i)
    {
        unsigned char* p = pixels + 4 * i;
        const unsigned a = p[3];
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<unsigned char>((p[c] * a + 127) / 255);
    }
    const std::size_t bytesPerRow = width * 4;
    // From here the provider has the pixels and frees them through DeletePixels, whose delete[]
    // matches the new[] in DecodeRows.
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, pixels, bytesPerRow * height, DeletePixels);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef result = CGImageCreate(width, height, 8, 32, bytesPerRow, space,
                                      kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst, provider, nullptr,
                                      true, kCGRenderingIntentDefault);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    return result;
}

} // namespace

const CFStringRef kCGImageSourceShouldCache = CFSTR("kCGImageSourceShouldCache");

extern "C" {

CGImageSourceRef CGImageSourceCreateWithURL(CFURLRef url, CFDictionaryRef)
{
    char path[PATH_MAX];
    if (!CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return nullptr;
    CGImageSource* source = new CGImageSource;
    if (Tavrel::Platform::ReadRegularFile(path, kCGImageSourceMaxFileBytes, source->bytes) !=
        Tavrel::Platform::ERegularFileRead::kRead)
    {
        source->Release();
        return nullptr;
    }
    return source;
}

std::size_t CGImageSourceGetCount(CGImageSourceRef source)
{
    const CGImageSource* s = ObjectCast<CGImageSource>(source);
    return s != nullptr && IsPNG(s->bytes) ? 1 : 0;
}

CGImageRef CGImageSourceCreateImageAtIndex(CGImageSourceRef source, std::size_t index, CFDictionaryRef)
{
    const CGImageSource* s = ObjectCast<CGImageSource>(source);
    if (s == nullptr || index != 0 || !IsPNG(s->bytes))
        return nullptr;
    return Decode(s->bytes);
}

} // extern "C"
