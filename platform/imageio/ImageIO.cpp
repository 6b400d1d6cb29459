#include "platform/imageio/ImageIO.h"

#include <cstdio>
#include <cstring>
#include <limits.h>
#include <new>
#include <vector>

#include <png.h>

#include "platform/objc/Object.h"

struct CGImageSource : public Tavrel::Platform::CObject
{
    std::vector<unsigned char> bytes;
};

namespace {

using Tavrel::Platform::ObjectCast;

bool ReadFile(const char* path, std::vector<unsigned char>& bytes)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    bool complete = true;
    unsigned char block[65536];
    for (;;)
    {
        const std::size_t count = std::fread(block, 1, sizeof block, file);
        bytes.insert(bytes.end(), block, block + count);
        if (count < sizeof block)
        {
            complete = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    return complete;
}

bool IsPNG(const std::vector<unsigned char>& bytes) { return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0; }

void DeletePixels(void*, const void* data, std::size_t) { delete[] static_cast<const unsigned char*>(data); }

// The picture as 32-bit premultiplied B, G, R, A, or null.
CGImageRef Decode(const std::vector<unsigned char>& bytes)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0)
        return nullptr;
    if (image.width == 0 || image.height == 0 || image.width > kCGImageSourceMaxSide
        || image.height > kCGImageSourceMaxSide)
    {
        png_image_free(&image);
        return nullptr;
    }
    // Sixteen-bit pictures without colour-space chunks are taken as the
    // eight-bit ones are, not as linear light.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    image.format = PNG_FORMAT_BGRA;
    const std::size_t width = image.width;
    const std::size_t height = image.height;
    const std::size_t bytesPerRow = width * 4;
    unsigned char* pixels = new (std::nothrow) unsigned char[bytesPerRow * height];
    if (pixels == nullptr)
    {
        png_image_free(&image);
        return nullptr;
    }
    if (png_image_finish_read(&image, nullptr, pixels, static_cast<png_int_32>(bytesPerRow), nullptr) == 0)
    {
        delete[] pixels;
        return nullptr;
    }
    for (std::size_t i = 0; i < width * height; ++i)
    {
        unsigned char* p = pixels + 4 * i;
        const unsigned a = p[3];
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<unsigned char>((p[c] * a + 127) / 255);
    }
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
    if (!ReadFile(path, source->bytes))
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
