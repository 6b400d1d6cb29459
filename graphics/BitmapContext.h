#pragma once

// The platform routines behind bitmaps: making bitmap contexts of the
// system's pixel layouts over buffers of their own, reading them, and
// turning them into images.
//
// Layouts by requested bits per pixel:
//   1 or 8  grey, no alpha, 8 bits; rows of (width x 8 + 31) / 8 bytes,
//           truncated to a multiple of 4; one grey byte per pixel
//   16      RGB, 16-bit little-endian, no alpha, first bit skipped; 5 bits;
//           rows of (width + (width & 1)) x 2 bytes; word 0RRRRRGGGGGBBBBB
//   24      RGB, 32-bit little-endian, no alpha, first byte skipped; 8 bits;
//           rows of width x 4 bytes; bytes B, G, R, unused. The context
//           reports 32 bits per pixel.
//   32      RGB, 32-bit little-endian, premultiplied alpha first; 8 bits;
//           rows of width x 4 bytes; bytes B, G, R, A
//   other   unsupported (0 bits per component)

#include <cstddef>

#include "foundation/core/Geometry.h"
#include "platform/coregraphics/CoreGraphics.h"

namespace Tavrel {
namespace Graphics {

// The largest side of a bitmap context, in pixels.
const int kMaxBitmapSide = 16384;

struct CBitmapFormat
{
    CGColorSpaceRef space;  // created: the caller releases it
    CGBitmapInfo info;
    std::size_t bitsPerComponent; // 0: unsupported
    std::size_t bytesPerRow;
};

CBitmapFormat GetBitmapFormat(int bitsPerPixel, std::size_t width);

// A context over a zeroed buffer of its own (new[]), y downwards from the
// top-left corner; the caller owns both. Null for a side of 0 or less or
// above kMaxBitmapSide, an unsupported depth, or a failed allocation.
CGContextRef CreateBitmapContext(const Core::C2DSize& size, int bitsPerPixel);
// The same context before the flip: its user space is the platform's,
// origin at the bottom-left corner, y upwards.
CGContextRef CreateRawBitmapContext(const Core::C2DSize& size, int bitsPerPixel);
// Flips a raw context's user space as CreateBitmapContext does.
void FlipBitmapContext(CGContextRef context);

// The pixel buffer; null for null and for contexts that are not bitmap
// contexts.
void* GetBitmapContextData(CGContextRef context);
Core::C2DSize GetBitmapContextSize(CGContextRef context);
int GetBitmapContextBitsPerPixel(CGContextRef context);
// The context when it is a bitmap context with pixels, else null.
CGContextRef AsBitmapContext(CGContextRef context);

typedef void (*ImageReleaseCallback)(void* argument, const void* data, std::size_t size);

// An image over the context's pixels (shared; with `takeOwnership` and no
// callback the image deletes them with delete[] when it goes; a callback
// runs instead when given). A layout that images cannot read is copied
// into a new image instead. With `takeOwnership` the context is released.
CGImageRef CreateImageFromBitmapContext(CGContextRef context, bool takeOwnership, ImageReleaseCallback release,
                                        void* argument);
// The image takes over the buffer and the context is released.
CGImageRef ConvertBitmapContextToImage(CGContextRef context);

// CFRelease of a handle that may be null.
void SafeRelease(CFTypeRef object);

} // namespace Graphics
} // namespace Tavrel
