#include "graphics/BitmapContext.h"

#include <cstring>
#include <dlfcn.h>
#include <new>

namespace Tavrel {
namespace Graphics {

namespace {

typedef int (*ContextTypeQuery)(CGContextRef);

// Looked up by name once, so that the bitmap layer runs on whatever
// drawing layer the process has.
ContextTypeQuery GetContextTypeQuery()
{
    static const ContextTypeQuery query =
        reinterpret_cast<ContextTypeQuery>(::dlsym(RTLD_DEFAULT, "CGContextGetType"));
    return query;
}

void DeleteBuffer(void*, const void* data, std::size_t) { delete[] static_cast<const unsigned char*>(data); }

} // namespace

CBitmapFormat GetBitmapFormat(int bitsPerPixel, std::size_t width)
{
    CBitmapFormat format{nullptr, 0, 0, 0};
    switch (bitsPerPixel)
    {
    case 1:
    case 8:
        format.space = CGColorSpaceCreateDeviceGray();
        format.info = kCGImageAlphaNone;
        format.bitsPerComponent = 8;
        format.bytesPerRow = ((width * 8 + 31) / 8) & ~static_cast<std::size_t>(3);
        break;
    case 16:
        format.space = CGColorSpaceCreateDeviceRGB();
        format.info = kCGBitmapByteOrder16Little | kCGImageAlphaNoneSkipFirst;
        format.bitsPerComponent = 5;
        format.bytesPerRow = (width + (width & 1)) * 2;
        break;
    case 24:
        format.space = CGColorSpaceCreateDeviceRGB();
        format.info = kCGBitmapByteOrder32Little | kCGImageAlphaNoneSkipFirst;
        format.bitsPerComponent = 8;
        format.bytesPerRow = width * 4;
        break;
    case 32:
        format.space = CGColorSpaceCreateDeviceRGB();
        format.info = kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst;
        format.bitsPerComponent = 8;
        format.bytesPerRow = width * 4;
        break;
    default:
        format.space = CGColorSpaceCreateDeviceRGB();
        break;
    }
    return format;
}

CGContextRef CreateBitmapContext(const Core::C2DSize& size, int bitsPerPixel)
{
    CGContextRef context = CreateRawBitmapContext(size, bitsPerPixel);
    FlipBitmapContext(context);
    return context;
}

void FlipBitmapContext(CGContextRef context)
{
    if (context == nullptr)
        return;
    CGContextSetTextMatrix(context, CGAffineTransformMake(1, 0, 0, -1, 0, 0));
    CGContextTranslateCTM(context, 0, static_cast<CGFloat>(CGBitmapContextGetHeight(context)));
    CGContextScaleCTM(context, 1, -1);
}

CGContextRef CreateRawBitmapContext(const Core::C2DSize& size, int bitsPerPixel)
{
    // Scripts make bitmaps of any size they like: sides are checked before
    // anything is counted, and counted in size_t.
    if (size.width <= 0 || size.height <= 0 || size.width > kMaxBitmapSide || size.height > kMaxBitmapSide)
        return nullptr;
    const std::size_t width = static_cast<std::size_t>(size.width);
    const std::size_t height = static_cast<std::size_t>(size.height);
    CBitmapFormat format = GetBitmapFormat(bitsPerPixel, width);
    if (format.bitsPerComponent == 0)
    {
        SafeRelease(format.space);
        return nullptr;
    }
    const std::size_t bytes = format.bytesPerRow * height;
    unsigned char* data = new (std::nothrow) unsigned char[bytes];
    if (data == nullptr)
    {
        SafeRelease(format.space);
        return nullptr;
    }
    std::memset(data, 0, bytes);
    CGContextRef context = CGBitmapContextCreate(data, width, height, format.bitsPerComponent, format.bytesPerRow,
                                                 format.space, format.info);
    SafeRelease(format.space);
    if (context == nullptr)
        delete[] data;
    return context;
}

void* GetBitmapContextData(CGContextRef context)
{
    if (context == nullptr)
        return nullptr;
    const ContextTypeQuery query = GetContextTypeQuery();
    if (query != nullptr && query(context) != kCGContextTypeBitmap)
        return nullptr;
    return CGBitmapContextGetData(context);
}

Core::C2DSize GetBitmapContextSize(CGContextRef context)
{
    if (context == nullptr)
        return Core::C2DSize(0, 0);
    return Core::C2DSize(static_cast<int>(CGBitmapContextGetWidth(context)),
                         static_cast<int>(CGBitmapContextGetHeight(context)));
}

int GetBitmapContextBitsPerPixel(CGContextRef context)
{
    return context != nullptr ? static_cast<int>(CGBitmapContextGetBitsPerPixel(context)) : 0;
}

CGContextRef AsBitmapContext(CGContextRef context) { return GetBitmapContextData(context) != nullptr ? context : nullptr; }

CGImageRef CreateImageFromBitmapContext(CGContextRef context, bool takeOwnership, ImageReleaseCallback release,
                                        void* argument)
{
    if (context == nullptr)
        return nullptr;
    void* data = GetBitmapContextData(context);
    const int bitsPerPixel = GetBitmapContextBitsPerPixel(context);
    CBitmapFormat format = GetBitmapFormat(bitsPerPixel, CGBitmapContextGetWidth(context));
    CGImageRef image = nullptr;
    if (format.bitsPerComponent != 0 && data != nullptr)
    {
        // The context's own layout, not the one its depth would be made
        // with: a context made for 24 bits reports 32, and its skipped byte
        // must not become alpha.
        const std::size_t height = CGBitmapContextGetHeight(context);
        const std::size_t bytesPerRow = CGBitmapContextGetBytesPerRow(context);
        if (release == nullptr && takeOwnership)
            release = DeleteBuffer;
        CGDataProviderRef provider = CGDataProviderCreateWithData(argument, data, height * bytesPerRow, release);
        image = CGImageCreate(CGBitmapContextGetWidth(context), height, CGBitmapContextGetBitsPerComponent(context),
                              static_cast<std::size_t>(bitsPerPixel), bytesPerRow,
                              CGBitmapContextGetColorSpace(context), CGBitmapContextGetBitmapInfo(context), provider,
                              nullptr, true, kCGRenderingIntentDefault);
        SafeRelease(provider);
    }
    else
    {
        image = CGBitmapContextCreateImage(context);
        if (takeOwnership)
            delete[] static_cast<unsigned char*>(data);
    }
    SafeRelease(format.space);
    if (takeOwnership)
        SafeRelease(context);
    return image;
}

CGImageRef ConvertBitmapContextToImage(CGContextRef context)
{
    return CreateImageFromBitmapContext(context, true, nullptr, nullptr);
}

void SafeRelease(CFTypeRef object)
{
    if (object != nullptr)
        CFRelease(object);
}

} // namespace Graphics
} // namespace Tavrel
