#pragma once

// The 2-D drawing layer of the platform frameworks: geometry in single
// precision, colour spaces, bitmap contexts with a transformation, saved
// states and a clip box, and immutable images over data providers.
//
// A bitmap context draws into a caller's pixel buffer of one of four layouts
// (bits per component / bits per pixel / colour space / bitmap info):
//   8 / 8 / grey / no alpha              one grey byte
//   5 / 16 / RGB / 16-bit little-endian, first bit skipped: word 0RRRRRGGGGGBBBBB
//   8 / 32 / RGB / 32-bit little-endian, first byte skipped: bytes B, G, R, unused
//   8 / 32 / RGB / 32-bit little-endian, premultiplied alpha first: bytes B, G, R, A
// Other layouts are refused. Rows lie top row first in memory; the context's
// own (base) coordinates have their origin at the bottom-left corner with y
// growing upwards, and the transformation (CTM) maps user coordinates onto
// them.
//
// Every handle is a counted object (platform/objc/Object.h): the Release
// functions below are CFRelease, the Retain functions CFRetain.

#include <cstddef>
#include <cstdint>

#include "platform/corefoundation/CoreFoundation.h"

extern "C" {

typedef float CGFloat;

struct CGPoint
{
    CGFloat x;
    CGFloat y;
};

struct CGSize
{
    CGFloat width;
    CGFloat height;
};

struct CGRect
{
    CGPoint origin;
    CGSize size;
};

// Maps (x, y) to (a x + c y + tx, b x + d y + ty).
struct CGAffineTransform
{
    CGFloat a, b, c, d;
    CGFloat tx, ty;
};

CGPoint CGPointMake(CGFloat x, CGFloat y);
CGSize CGSizeMake(CGFloat width, CGFloat height);
CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height);
CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty);
// `first` applied first, then `second`.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform first, CGAffineTransform second);
CGPoint CGPointApplyAffineTransform(CGPoint point, CGAffineTransform transform);

typedef struct CGContext* CGContextRef;
typedef struct CGColorSpace* CGColorSpaceRef;
typedef struct CGImage* CGImageRef;
typedef struct CGDataProvider* CGDataProviderRef;
typedef struct CGFont* CGFontRef;

typedef std::uint32_t CGBitmapInfo;

enum CGImageAlphaInfo : std::uint32_t
{
    kCGImageAlphaNone = 0,
    kCGImageAlphaPremultipliedLast = 1,
    kCGImageAlphaPremultipliedFirst = 2,
    kCGImageAlphaLast = 3,
    kCGImageAlphaFirst = 4,
    kCGImageAlphaNoneSkipLast = 5,
    kCGImageAlphaNoneSkipFirst = 6,
    kCGImageAlphaOnly = 7
};

enum : std::uint32_t
{
    kCGBitmapAlphaInfoMask = 0x1F,
    kCGBitmapByteOrderMask = 0x7000,
    kCGBitmapByteOrderDefault = 0,
    kCGBitmapByteOrder16Little = 1 << 12,
    kCGBitmapByteOrder32Little = 2 << 12
};

enum CGColorRenderingIntent : int
{
    kCGRenderingIntentDefault = 0
};

// What CGContextGetType answers.
enum : int
{
    kCGContextTypeUnknown = 0,
    kCGContextTypeBitmap = 4
};

// --- Colour spaces ------------------------------------------------------------------

CGColorSpaceRef CGColorSpaceCreateDeviceGray();
CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space);
void CGColorSpaceRelease(CGColorSpaceRef space);
// 1 for grey, 3 for RGB, 0 for null.
std::size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space);

// --- Contexts -----------------------------------------------------------------------

// A context over `data` (not owned: the caller keeps it alive and frees it
// after the context). Null data makes the context allocate a zeroed buffer of
// its own, freed with it. Null for a layout other than the four above, a side
// of 0, rows shorter than a row of pixels, or a size that overflows.
CGContextRef CGBitmapContextCreate(void* data, std::size_t width, std::size_t height, std::size_t bitsPerComponent,
                                   std::size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo);

// The pixel buffer, null for null or a context that is not a bitmap context.
void* CGBitmapContextGetData(CGContextRef context);
std::size_t CGBitmapContextGetWidth(CGContextRef context);
std::size_t CGBitmapContextGetHeight(CGContextRef context);
std::size_t CGBitmapContextGetBitsPerComponent(CGContextRef context);
std::size_t CGBitmapContextGetBitsPerPixel(CGContextRef context);
std::size_t CGBitmapContextGetBytesPerRow(CGContextRef context);
CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef context);
CGImageAlphaInfo CGBitmapContextGetAlphaInfo(CGContextRef context);
// Not retained for the caller.
CGColorSpaceRef CGBitmapContextGetColorSpace(CGContextRef context);

// A new image holding a copy of the context's pixels; null for null.
CGImageRef CGBitmapContextCreateImage(CGContextRef context);

// The kind of context: kCGContextTypeBitmap for bitmap contexts,
// kCGContextTypeUnknown for null.
int CGContextGetType(CGContextRef context);

CGContextRef CGContextRetain(CGContextRef context);
void CGContextRelease(CGContextRef context);

// Saves and restores the transformation, the text matrix and the clip. A
// restore without a matching save does nothing.
void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);

// Each is applied to user coordinates before the current transformation.
void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);
void CGContextRotateCTM(CGContextRef context, CGFloat angle);
void CGContextConcatCTM(CGContextRef context, CGAffineTransform transform);
CGAffineTransform CGContextGetCTM(CGContextRef context);

void CGContextSetTextMatrix(CGContextRef context, CGAffineTransform matrix);
CGAffineTransform CGContextGetTextMatrix(CGContextRef context);

// Intersects the clip with the rectangle (in user coordinates). The clip is
// kept as a box in the context's base coordinates.
void CGContextClipToRect(CGContextRef context, CGRect rect);
// The clip's bounds in user coordinates; the whole context until clipped,
// an empty rectangle for null.
CGRect CGContextGetClipBoundingBox(CGContextRef context);

// --- Data providers and images --------------------------------------------------------

typedef void (*CGDataProviderReleaseDataCallback)(void* info, const void* data, std::size_t size);

// A provider of `size` bytes at `data` (not copied). The callback, when
// given, runs once with (info, data, size) when the provider goes, that is
// when the last image made over it has gone.
CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, std::size_t size,
                                               CGDataProviderReleaseDataCallback releaseData);
CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider);
void CGDataProviderRelease(CGDataProviderRef provider);
// The provider's bytes as given at creation; null for null.
const void* CGDataProviderGetBytePtr(CGDataProviderRef provider);

// An image over the provider's bytes in one of the four layouts (the image
// retains the provider and the colour space). Null when the layout is not
// one of them or the provider holds fewer bytes than the rows need.
CGImageRef CGImageCreate(std::size_t width, std::size_t height, std::size_t bitsPerComponent, std::size_t bitsPerPixel,
                         std::size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat* decode, bool shouldInterpolate,
                         CGColorRenderingIntent intent);
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);
std::size_t CGImageGetWidth(CGImageRef image);
std::size_t CGImageGetHeight(CGImageRef image);
std::size_t CGImageGetBitsPerComponent(CGImageRef image);
std::size_t CGImageGetBitsPerPixel(CGImageRef image);
std::size_t CGImageGetBytesPerRow(CGImageRef image);
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image);
// Neither is retained for the caller.
CGColorSpaceRef CGImageGetColorSpace(CGImageRef image);
CGDataProviderRef CGImageGetDataProvider(CGImageRef image);

// Draws the image scaled into the rectangle (user coordinates): its top
// row along the rectangle's upper edge in the context's y-up user space,
// through the transformation and inside the clip, over what is there
// (premultiplied source over), filtered bilinearly when the image asks for
// interpolation. Nothing for null or an empty rectangle.
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);

// --- Graphics fonts -------------------------------------------------------------------

// A graphics font is one face of one font file, made by the text layer;
// cairo draws with it through CreateQuartzFontFaceForCGFont.
CGFontRef CGFontRetain(CGFontRef font);
void CGFontRelease(CGFontRef font);

} // extern "C"
