#pragma once

// The objects behind the drawing layer's handles, shared by the files of
// this folder. Nothing outside platform/coregraphics/ includes this file.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/coregraphics/CoreGraphics.h"
#include "platform/objc/Object.h"

typedef struct _FcPattern FcPattern;

namespace Tavrel {
namespace Platform {

// The four pixel layouts of bitmap contexts and images.
enum class EPixelLayout
{
    kNone,
    kGrey8,       // 8 / 8, grey, no alpha
    kRGB555,      // 5 / 16, RGB, 16-bit little-endian, first bit skipped
    kRGB32Skip,   // 8 / 32, RGB, 32-bit little-endian, first byte skipped
    kARGB32       // 8 / 32, RGB, 32-bit little-endian, premultiplied alpha first
};

// The layout of that description, kNone when it is not one of the four.
EPixelLayout GetPixelLayout(std::size_t bitsPerComponent, std::size_t bitsPerPixel, std::size_t components,
                            CGBitmapInfo info);
std::size_t GetBitsPerPixel(EPixelLayout layout);

} // namespace Platform
} // namespace Tavrel

struct CGColorSpace : public Tavrel::Platform::CObject
{
    explicit CGColorSpace(std::size_t components_) : components(components_) {}

    const std::size_t components;
};

struct CGDataProvider : public Tavrel::Platform::CObject
{
    CGDataProvider(void* info_, const void* data_, std::size_t size_, CGDataProviderReleaseDataCallback release_)
        : info(info_), data(data_), size(size_), release(release_)
    {
    }
    ~CGDataProvider() override
    {
        if (release != nullptr)
            release(info, data, size);
    }

    void* const info;
    const void* const data;
    const std::size_t size;
    const CGDataProviderReleaseDataCallback release;
};

struct CGImage : public Tavrel::Platform::CObject
{
    ~CGImage() override;

    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t bytesPerRow = 0;
    Tavrel::Platform::EPixelLayout layout = Tavrel::Platform::EPixelLayout::kNone;
    CGBitmapInfo info = 0;
    CGColorSpaceRef space = nullptr;      // retained
    CGDataProviderRef provider = nullptr; // retained
    bool interpolate = false;
    CGColorRenderingIntent intent = kCGRenderingIntentDefault;
};

// One matched face: the fontconfig pattern (file, index, rendering
// settings) is referenced for the font's life.
struct CGFont : public Tavrel::Platform::CObject
{
    explicit CGFont(FcPattern* pattern_);
    ~CGFont() override;

    FcPattern* const pattern;
};

struct CGContext : public Tavrel::Platform::CObject
{
    struct CState
    {
        CGAffineTransform ctm;
        CGAffineTransform textMatrix;
        CGRect clip; // in base coordinates
    };

    virtual int GetType() const = 0;

    CState state;
    std::vector<CState> savedStates;
};

namespace Tavrel {
namespace Platform {

class CBitmapContext : public CGContext
{
public:
    // `ownedData`: the context frees `data` (new[]) when it goes.
    CBitmapContext(unsigned char* data, bool ownedData, std::size_t width, std::size_t height, std::size_t bytesPerRow,
                   EPixelLayout layout, CGBitmapInfo info, CGColorSpaceRef space);
    ~CBitmapContext() override;

    int GetType() const override { return kCGContextTypeBitmap; }

    unsigned char* const data;
    const bool ownedData;
    const std::size_t width;
    const std::size_t height;
    const std::size_t bytesPerRow;
    const EPixelLayout layout;
    const CGBitmapInfo info;
    const CGColorSpaceRef space; // retained
};

} // namespace Platform
} // namespace Tavrel
