/*
 * Builds and describes bitmap contexts and images over raw pixel buffers, and keeps each context's
 * transformation, text matrix and clip. Creation is the gate: bit depth, colour space and bitmap
 * info are reduced to one layout value, row and buffer sizes are checked for overflow, and refused
 * input yields null. Later calls rely on those checks and derive bit counts from the stored
 * layout. Transformation changes all go through one prepending helper, while the clip is kept as a
 * box in base coordinates and converted on the way in and out. Contexts and images hold counted
 * references to their colour spaces, and images to their data provider, until they are destroyed.
 */
#include "platform/coregraphics/CoreGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "platform/coregraphics/Objects.h"
#include "platform/coregraphics/RectMath.h"

using Tavrel::Platform::CBitmapContext;
using Tavrel::Platform::CObject;
using Tavrel::Platform::EPixelLayout;
using Tavrel::Platform::ObjectCast;

namespace Tavrel {
namespace Platform {

// The info word is compared whole, not masked, so any further flag or another byte order turns a
// known layout into kNone. For example 8 / 32 / RGB with premultiplied alpha but the default byte
// order is refused.
EPixelLayout GetPixelLayout(std::size_t bitsPerComponent, std::size_t bitsPerPixel, std::size_t components,
                            CGBitmapInfo info)
{
    if (components == 1 && bitsPerComponent == 8 && bitsPerPixel == 8 && info == kCGImageAlphaNone)
        return EPixelLayout::kGrey8;
    // Three components of 5 bits fill 15 of the 16 bits; the skip-first flag accounts for the
    // remaining one.
    if (components == 3 && bitsPerComponent == 5 && bitsPerPixel == 16
        && info == (kCGBitmapByteOrder16Little | kCGImageAlphaNoneSkipFirst))
        return EPixelLayout::kRGB555;
    if (components == 3 && bitsPerComponent == 8 && bitsPerPixel == 32)
    {
        if (info == (kCGBitmapByteOrder32Little | kCGImageAlphaNoneSkipFirst))
            return EPixelLayout::kRGB32Skip;
        if (info == (kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst))
            return EPixelLayout::kARGB32;
    }
    return EPixelLayout::kNone;
}

std::size_t GetBitsPerPixel(EPixelLayout layout)
{
    switch (layout)
    {
    case EPixelLayout::kGrey8:
        return 8;
    case EPixelLayout::kRGB555:
        return 16;
    case EPixelLayout::kRGB32Skip:
    case EPixelLayout::kARGB32:
        return 32;
    case EPixelLayout::kNone:
        break;
    }
    // Reached for kNone. The answer 0 is no usable size, so callers must have refused that layout
    // before sizing rows with it.
    return 0;
}

// Takes its arguments as already checked by CGBitmapContextCreate. The colour space gets a
// reference of its own here, paired with the release in the destructor, so the creator may drop
// its handle at once.
CBitmapContext::CBitmapContext(unsigned char* data_, bool ownedData_, std::size_t width_, std::size_t height_,
                               std::size_t bytesPerRow_, EPixelLayout layout_, CGBitmapInfo info_,
                               CGColorSpaceRef space_)
    : data(data_), ownedData(ownedData_), width(width_), height(height_), bytesPerRow(bytesPerRow_), layout(layout_),
      info(info_), space(CGColorSpaceRetain(space_))
{
    const CGAffineTransform identity = CGAffineTransformMake(1, 0, 0, 1, 0, 0);
    state.ctm = identity;
    state.textMatrix = identity;
    // The clip starts as the whole bitmap in base coordinates. With the identity transformation
    // above, user and base coordinates coincide at first.
    state.clip = CGRectMake(0, 0, static_cast<CGFloat>(width), static_cast<CGFloat>(height));
}

CBitmapContext::~CBitmapContext()
{
    // A caller's buffer is left alone. An owned one came from new[] in CGBitmapContextCreate, so
    // it has to go through delete[].
    if (ownedData)
        delete[] data;
    CGColorSpaceRelease(space);
}

} // namespace Platform
} // namespace Tavrel

// Gives back the two references taken in CGImageCreate. If this was the provider's last reference,
// its release callback runs now and the pixels go with it.
CGImage::~CGImage()
{
    CGDataProviderRelease(provider);
    CGColorSpaceRelease(space);
}

namespace {

// Rows of `height` lines of `bytesPerRow` bytes, or 0 when the product
// overflows.
std::size_t BufferSize(std::size_t bytesPerRow, std::size_t height)
{
    // The 0 is unambiguous for the callers here: they refuse a height of 0 and rows shorter than
    // one pixel, so a true product is at least 1.
    std::size_t size = 0;
    if (__builtin_mul_overflow(bytesPerRow, height, &size))
        return 0;
    return size;
}

// The smallest row for that width, or 0 when it overflows.
std::size_t MinimumRow(std::size_t width, std::size_t bitsPerPixel)
{
    std::size_t bits = 0;
    if (__builtin_mul_overflow(width, bitsPerPixel, &bits))
        return 0;
    // Rounds up to whole bytes: 3 pixels of 16 bits are 48 bits, and (48 + 7) / 8 gives 6. The
    // addition cannot wrap for the accepted layouts, because their bit counts are multiples of 8
    // and so at most 7 below the largest size_t.
    return (bits + 7) / 8;
}

// The bounding box of the rectangle's four corners under the transform.
CGRect TransformBounds(CGRect rect, const CGAffineTransform& transform)
{
    // All four corners are needed because a rotation can move the extremes to any of them. A 10 x
    // 20 rectangle at the origin under a quarter turn (a = 0, b = 1, c = -1, d = 0) has corners
    // from x = -20 to 0 and y = 0 to 10, giving a 20 x 10 box at (-20, 0).
    rect = Tavrel::Platform::StandardizedRect(rect);
    const CGFloat xs[2] = {rect.origin.x, rect.origin.x + rect.size.width};
    const CGFloat ys[2] = {rect.origin.y, rect.origin.y + rect.size.height};
    CGFloat minX = std::numeric_limits<CGFloat>::max();
    CGFloat minY = minX;
    // lowest() is the most negative value; min() would be the smallest positive float and would
    // spoil boxes lying wholly at negative coordinates.
    CGFloat maxX = std::numeric_limits<CGFloat>::lowest();
    CGFloat maxY = maxX;
    for (CGFloat x : xs)
    {
        for (CGFloat y : ys)
        {
            const CGPoint p = CGPointApplyAffineTransform(CGPointMake(x, y), transform);
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

CGRect Intersect(const CGRect& a, const CGRect& b)
{
    CGRect common;
    Tavrel::Platform::IntersectRects(a, b, common);
    return common;
}

// On false, `inverse` is left unwritten and must not be read.
bool Invert(const CGAffineTransform& t, CGAffineTransform& inverse)
{
    const CGFloat det = t.a * t.d - t.b * t.c;
    // A zero determinant means the plane is squashed onto a line or a point, as after scaling by
    // 0; an infinite or NaN one would spread through every division below.
    if (det == 0 || !std::isfinite(det))
        return false;
    inverse.a = t.d / det;
    inverse.b = -t.b / det;
    inverse.c = -t.c / det;
    inverse.d = t.a / det;
    // The translation uses the inverted a to d, so those have to be set first. Scaling by 2 and
    // moving by 10 maps x = 5 to 20; the inverse has a = 0.5 and tx = -5, which maps 20 back to 5.
    inverse.tx = -(inverse.a * t.tx + inverse.c * t.ty);
    inverse.ty = -(inverse.b * t.tx + inverse.d * t.ty);
    return true;
}

CGContext* AsContext(CGContextRef context) { return ObjectCast<CGContext>(context); }

CBitmapContext* AsBitmap(CGContextRef context) { return ObjectCast<CBitmapContext>(context); }

// The new transform is the first operand, so it acts on user coordinates before everything set
// earlier. Translating by 10 and then scaling by 2 sends x = 3 to 6 and then to 16; the other
// operand order would give 26. A null context is ignored.
void Prepend(CGContextRef context, const CGAffineTransform& transform)
{
    if (CGContext* c = AsContext(context))
        c->state.ctm = CGAffineTransformConcat(transform, c->state.ctm);
}

// A null colour space counts 0 components, matches no layout and so comes out as kNone.
EPixelLayout LayoutOf(std::size_t bitsPerComponent, std::size_t bitsPerPixel, CGColorSpaceRef space,
                      CGBitmapInfo info)
{
    return Tavrel::Platform::GetPixelLayout(bitsPerComponent, bitsPerPixel, CGColorSpaceGetNumberOfComponents(space),
                                            info);
}

// The release callback for the pixel copy made in CGBitmapContextCreateImage; delete[] matches the
// new[] there. Info and size are not needed.
void DeleteCopiedPixels(void*, const void* data, std::size_t) { delete[] static_cast<const unsigned char*>(data); }

} // namespace

extern "C" {

CGPoint CGPointMake(CGFloat x, CGFloat y) { return CGPoint{x, y}; }

CGSize CGSizeMake(CGFloat width, CGFloat height) { return CGSize{width, height}; }

CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) { return CGRect{{x, y}, {width, height}}; }

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty)
{
    return CGAffineTransform{a, b, c, d, tx, ty};
}

CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2)
{
    // The first transform's translation passes through the second's linear part before the
    // second's translation is added: moving by 10 and then scaling by 2 gives tx = 10 * 2 + 0 =
    // 20.
    return CGAffineTransform{t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
                             t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
                             t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t)
{
    return CGPoint{t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

// --- Colour spaces ------------------------------------------------------------------

CGColorSpaceRef CGColorSpaceCreateDeviceGray() { return new CGColorSpace(1); }

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() { return new CGColorSpace(3); }

// Handing the same handle back lets a reference be taken inside an initialiser or assignment, as
// the context constructor and CGImageCreate do.
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space)
{
    CFRetain(space);
    return space;
}

void CGColorSpaceRelease(CGColorSpaceRef space) { CFRelease(space); }

std::size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space)
{
    const CGColorSpace* s = ObjectCast<CGColorSpace>(space);
    return s != nullptr ? s->components : 0;
}

// --- Contexts -----------------------------------------------------------------------

CGContextRef CGBitmapContextCreate(void* data, std::size_t width, std::size_t height, std::size_t bitsPerComponent,
                                   std::size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo)
{
    // Refused first, so that a 0 from the size helpers below can stand for overflow alone.
    if (width == 0 || height == 0)
        return nullptr;
    const std::size_t components = CGColorSpaceGetNumberOfComponents(space);
    // The bits per pixel follow from the components: grey has one, RGB
    // carries one unused or alpha component beside its three.
    std::size_t bitsPerPixel = 0;
    if (components == 1)
        bitsPerPixel = bitsPerComponent;
    else if (components == 3)
        bitsPerPixel = bitsPerComponent == 5 ? 16 : 4 * bitsPerComponent;
    // Also catches what the derivation above lets through: no colour space leaves 0 bits per
    // pixel, and RGB with 16 bits per component gives 64, neither of which is a known layout.
    const EPixelLayout layout = Tavrel::Platform::GetPixelLayout(bitsPerComponent, bitsPerPixel, components, bitmapInfo);
    if (layout == EPixelLayout::kNone)
        return nullptr;

    const std::size_t minimumRow = MinimumRow(width, bitsPerPixel);
    if (minimumRow == 0)
        return nullptr;
    // A row length of 0 asks for tightly packed rows: 3 pixels of 32 bits give 12 bytes. A longer
    // row from the caller is kept, its surplus being padding.
    if (bytesPerRow == 0)
        bytesPerRow = minimumRow;
    if (bytesPerRow < minimumRow)
        return nullptr;
    const std::size_t size = BufferSize(bytesPerRow, height);
    if (size == 0)
        return nullptr;

    unsigned char* pixels = static_cast<unsigned char*>(data);
    const bool owned = pixels == nullptr;
    if (owned)
    {
        // The non-throwing form turns a failed pixel allocation, which a large but valid size can
        // cause, into the null result callers already handle.
        pixels = new (std::nothrow) unsigned char[size];
        if (pixels == nullptr)
            return nullptr;
        std::memset(pixels, 0, size);
    }
    return new CBitmapContext(pixels, owned, width, height, bytesPerRow, layout, bitmapInfo, space);
}

void* CGBitmapContextGetData(CGContextRef context)
{
    const CBitmapContext* c = AsBitmap(context);
    return c != nullptr ? c->data : nullptr;
}

std::size_t CGBitmapContextGetWidth(CGContextRef context)
{
    const CBitmapContext* c = AsBitmap(context);
    return c != nullptr ? c->width : 0;
}

std::size_t CGBitmapContextGetHeight(CGContextRef context)
{
    const CBitmapContext* c = AsBitmap(context);
    return c != nullptr ? c->height : 0;
}

std::size_t CGBitmapContextGetBitsPerComponent(CGContextRef context)
{
    const CBitmapContext* c = AsBitmap(context);
    if (c == nullptr)
        return 0;
    // Everything but RGB555 has 8 bits per component; kNone does not arise because creation
    // refuses it.
    return c->layout == EPixelLayout::kRGB555 ? 5 : 8;
}

std::size_t CGBitmapContextGetBitsPerPixel(CGContextRef context)
{
    const CBitmapContext* c = AsBitmap(context);
    return c != nullptr ? Tavrel::Platform::GetBitsPerPixel(c->layout) : 0;
}

std::size_t CGBitmapContextGetBytesPerRow(CGContextRef context)
{
    const CBitmapContext* c = AsBitmap(context);
    return c != nullptr ? c->bytesPerRow : 0;
}

CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef context)
{
    const CBitmapContext* c = AsBitmap(context);
    return c != nullptr ? c->info : 0;
}

CGImageAlphaInfo CGBitmapContextGetAlphaInfo(CGContextRef context)
{
    // A null context has info 0, so it reads as kCGImageAlphaNone, the same answer a grey context
    // gives.
    return static_cast<CGImageAlphaInfo>(CGBitmapContextGetBitmapInfo(context) & kCGBitmapAlphaInfoMask);
}

CGColorSpaceRef CGBitmapContextGetColorSpace(CGContextRef context)
{
    const CBitmapContext* c = AsBitmap(context);
    return c != nullptr ? c->space : nullptr;
}

CGImageRef CGBitmapContextCreateImage(CGContextRef context)
{
    const CBitmapContext* c = AsBitmap(context);
    if (c == nullptr)
        return nullptr;
    // CGBitmapContextCreate has already refused sizes for which this product overflows. Row
    // padding is copied too, so the image can keep the context's row length.
    const std::size_t size = c->bytesPerRow * c->height;
    unsigned char* copy = new (std::nothrow) unsigned char[size];
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, c->data, size);
    // From here the provider owns the copy and frees it through the callback, so it must not be
    // deleted directly any more.
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, copy, size, DeleteCopiedPixels);
    CGImageRef image = CGImageCreate(c->width, c->height, CGBitmapContextGetBitsPerComponent(context),
                                     Tavrel::Platform::GetBitsPerPixel(c->layout), c->bytesPerRow, c->space, c->info,
                                     provider, nullptr, true, kCGRenderingIntentDefault);
    // Drops the creator's reference. The image holds its own; had no image been made, this would
    // be the last one and the copy would be freed here.
    CGDataProviderRelease(provider);
    return image;
}

int CGContextGetType(CGContextRef context)
{
    const CGContext* c = AsContext(context);
    return c != nullptr ? c->GetType() : kCGContextTypeUnknown;
}

CGContextRef CGContextRetain(CGContextRef context)
{
    CFRetain(context);
    return context;
}

void CGContextRelease(CGContextRef context) { CFRelease(context); }

// Pushes a copy of the state, so later changes to the current one leave the saved one untouched.
// Saves nest, and restores take them back last in, first out.
void CGContextSaveGState(CGContextRef context)
{
    if (CGContext* c = AsContext(context))
        c->savedStates.push_back(c->state);
}

void CGContextRestoreGState(CGContextRef context)
{
    CGContext* c = AsContext(context);
    if (c == nullptr || c->savedStates.empty())
        return;
    // CGContextClipToRect can narrow the clip but not widen it; restoring an earlier state brings
    // the wider box back.
    c->state = c->savedStates.back();
    c->savedStates.pop_back();
}

void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty)
{
    Prepend(context, CGAffineTransformMake(1, 0, 0, 1, tx, ty));
}

void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy)
{
    Prepend(context, CGAffineTransformMake(sx, 0, 0, sy, 0, 0));
}

// The angle is in radians, and a positive one turns counter-clockwise in y-up coordinates: a
// quarter turn has c = 0 and s = 1 and sends (1, 0) to (0, 1). Under a flipped transformation the
// same angle appears clockwise.
void CGContextRotateCTM(CGContextRef context, CGFloat angle)
{
    const CGFloat c = std::cos(angle);
    const CGFloat s = std::sin(angle);
    Prepend(context, CGAffineTransformMake(c, s, -s, c, 0, 0));
}

void CGContextConcatCTM(CGContextRef context, CGAffineTransform transform) { Prepend(context, transform); }

CGAffineTransform CGContextGetCTM(CGContextRef context)
{
    const CGContext* c = AsContext(context);
    return c != nullptr ? c->state.ctm : CGAffineTransformMake(1, 0, 0, 1, 0, 0);
}

void CGContextSetTextMatrix(CGContextRef context, CGAffineTransform matrix)
{
    if (CGContext* c = AsContext(context))
        c->state.textMatrix = matrix;
}

CGAffineTransform CGContextGetTextMatrix(CGContextRef context)
{
    const CGContext* c = AsContext(context);
    return c != nullptr ? c->state.textMatrix : CGAffineTransformMake(1, 0, 0, 1, 0, 0);
}

void CGContextClipToRect(CGContextRef context, CGRect rect)
{
    // The rectangle is converted with the transformation in force now, so later changes to it do
    // not move the clip. Under a rotation the box is larger than the rectangle itself: a 10 x 10
    // square turned by 45 degrees clips to a box about 14.1 wide.
    if (CGContext* c = AsContext(context))
        c->state.clip = Intersect(c->state.clip, TransformBounds(rect, c->state.ctm));
}

CGRect CGContextGetClipBoundingBox(CGContextRef context)
{
    const CGContext* c = AsContext(context);
    CGAffineTransform inverse;
    // A transformation that cannot be inverted has no user-space answer, so it gives the same
    // empty rectangle as a null context.
    if (c == nullptr || !Invert(c->state.ctm, inverse))
        return CGRectMake(0, 0, 0, 0);
    // On a 100 x 50 context scaled by 2, the unclipped answer is 50 x 25 user units. Under a
    // rotation this is again a bounding box, so it may cover more than the clip does.
    return TransformBounds(c->state.clip, inverse);
}

// --- Data providers and images --------------------------------------------------------

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, std::size_t size,
                                               CGDataProviderReleaseDataCallback releaseData)
{
    return new CGDataProvider(info, data, size, releaseData);
}

CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider)
{
    CFRetain(provider);
    return provider;
}

void CGDataProviderRelease(CGDataProviderRef provider) { CFRelease(provider); }

const void* CGDataProviderGetBytePtr(CGDataProviderRef provider)
{
    const CGDataProvider* p = ObjectCast<CGDataProvider>(provider);
    return p != nullptr ? p->data : nullptr;
}

// The decode array is accepted but ignored. The layout test comes before the row arithmetic, which
// relies on a known bit count.
CGImageRef CGImageCreate(std::size_t width, std::size_t height, std::size_t bitsPerComponent, std::size_t bitsPerPixel,
                         std::size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat*, bool shouldInterpolate,
                         CGColorRenderingIntent intent)
{
    const CGDataProvider* p = ObjectCast<CGDataProvider>(provider);
    const EPixelLayout layout = LayoutOf(bitsPerComponent, bitsPerPixel, space, bitmapInfo);
    if (p == nullptr || layout == EPixelLayout::kNone || width == 0 || height == 0)
        return nullptr;
    const std::size_t minimumRow = MinimumRow(width, bitsPerPixel);
    const std::size_t size = BufferSize(bytesPerRow, height);
    // Unlike in CGBitmapContextCreate, a row length of 0 is refused rather than filled in. The
    // provider must cover full rows, the last one's padding included: 10 grey pixels in 16-byte
    // rows over 2 lines need 32 bytes, although the last pixel ends at byte 26.
    if (minimumRow == 0 || bytesPerRow < minimumRow || size == 0 || p->size < size)
        return nullptr;

    CGImage* image = new CGImage;
    image->width = width;
    image->height = height;
    image->bytesPerRow = bytesPerRow;
    image->layout = layout;
    image->info = bitmapInfo;
    // References are taken after all checks have passed, so a refused call has none to give back.
    // The caller keeps its own references and still has to release them.
    image->space = CGColorSpaceRetain(space);
    image->provider = CGDataProviderRetain(provider);
    image->interpolate = shouldInterpolate;
    image->intent = intent;
    return image;
}

CGImageRef CGImageRetain(CGImageRef image)
{
    CFRetain(image);
    return image;
}

void CGImageRelease(CGImageRef image) { CFRelease(image); }

std::size_t CGImageGetWidth(CGImageRef image)
{
    const CGImage* i = ObjectCast<CGImage>(image);
    return i != nullptr ? i->width : 0;
}

std::size_t CGImageGetHeight(CGImageRef image)
{
    const CGImage* i = ObjectCast<CGImage>(image);
    return i != nullptr ? i->height : 0;
}

std::size_t CGImageGetBitsPerComponent(CGImageRef image)
{
    const CGImage* i = ObjectCast<CGImage>(image);
    if (i == nullptr)
        return 0;
    // Derived from the layout as for contexts; CGImageCreate lets no kNone image through.
    return i->layout == EPixelLayout::kRGB555 ? 5 : 8;
}

std::size_t CGImageGetBitsPerPixel(CGImageRef image)
{
    const CGImage* i = ObjectCast<CGImage>(image);
    return i != nullptr ? Tavrel::Platform::GetBitsPerPixel(i->layout) : 0;
}

std::size_t CGImageGetBytesPerRow(CGImageRef image)
{
    const CGImage* i = ObjectCast<CGImage>(image);
    return i != nullptr ? i->bytesPerRow : 0;
}

CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image)
{
    const CGImage* i = ObjectCast<CGImage>(image);
    return i != nullptr ? i->info : 0;
}

CGColorSpaceRef CGImageGetColorSpace(CGImageRef image)
{
    const CGImage* i = ObjectCast<CGImage>(image);
    return i != nullptr ? i->space : nullptr;
}

// The handle is borrowed from the image, so it has to be retained if it is to be used after the
// image is released.
CGDataProviderRef CGImageGetDataProvider(CGImageRef image)
{
    const CGImage* i = ObjectCast<CGImage>(image);
    return i != nullptr ? i->provider : nullptr;
}

} // extern "C"
