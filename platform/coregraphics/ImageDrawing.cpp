#include <cstdint>
#include <cstring>
#include <new>

#include <cairo.h>

#include "platform/coregraphics/CairoQuartz.h"
#include "platform/coregraphics/CoreGraphics.h"
#include "platform/coregraphics/Objects.h"

using Tavrel::Platform::CBitmapContext;
using Tavrel::Platform::EPixelLayout;
using Tavrel::Platform::ObjectCast;

namespace {

// The image's pixels as a cairo surface: 32-bit layouts are read in place,
// grey and 16-bit ones through an opaque ARGB32 copy (`copy`, new[], for
// the caller to delete after the surface).
cairo_surface_t* SurfaceOfImage(const CGImage& image, unsigned char*& copy)
{
    copy = nullptr;
    unsigned char* pixels = static_cast<unsigned char*>(const_cast<void*>(CGDataProviderGetBytePtr(image.provider)));
    if (pixels == nullptr)
        return nullptr;
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    if ((image.layout == EPixelLayout::kARGB32 || image.layout == EPixelLayout::kRGB32Skip)
        && image.bytesPerRow % 4 == 0)
    {
        return cairo_image_surface_create_for_data(
            pixels, image.layout == EPixelLayout::kARGB32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height,
            static_cast<int>(image.bytesPerRow));
    }
    if (image.layout != EPixelLayout::kGrey8 && image.layout != EPixelLayout::kRGB555)
        return nullptr;
    std::uint32_t* words = new (std::nothrow) std::uint32_t[image.width * image.height];
    if (words == nullptr)
        return nullptr;
    for (std::size_t y = 0; y < image.height; ++y)
    {
        const unsigned char* row = pixels + y * image.bytesPerRow;
        for (std::size_t x = 0; x < image.width; ++x)
        {
            std::uint32_t r, g, b;
            if (image.layout == EPixelLayout::kGrey8)
            {
                r = g = b = row[x];
            }
            else
            {
                const std::uint32_t word = row[2 * x] | (row[2 * x + 1] << 8);
                r = ((word >> 10) & 0x1F) << 3;
                g = ((word >> 5) & 0x1F) << 3;
                b = (word & 0x1F) << 3;
            }
            words[y * image.width + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    copy = reinterpret_cast<unsigned char*>(words);
    return cairo_image_surface_create_for_data(copy, CAIRO_FORMAT_ARGB32, width, height, 4 * width);
}

} // namespace

extern "C" {

void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image)
{
    CBitmapContext* bitmap = ObjectCast<CBitmapContext>(context);
    const CGImage* picture = ObjectCast<CGImage>(image);
    if (bitmap == nullptr || bitmap->data == nullptr || picture == nullptr || rect.size.width == 0
        || rect.size.height == 0)
        return;
    unsigned char* copy = nullptr;
    cairo_surface_t* source = SurfaceOfImage(*picture, copy);
    if (source == nullptr)
        return;

    // A surface whose user space is the context's pixel rows, top row first.
    const CGContext::CState state = bitmap->state;
    const double H = static_cast<double>(bitmap->height);
    bitmap->state.ctm = CGAffineTransformMake(1, 0, 0, -1, 0, static_cast<CGFloat>(H));
    cairo_surface_t* target = Tavrel::Platform::CreateQuartzSurfaceForCGContext(
        context, static_cast<unsigned int>(bitmap->width), static_cast<unsigned int>(bitmap->height));
    bitmap->state = state;
    if (target != nullptr)
    {
        cairo_t* cr = cairo_create(target);
        const CGRect& clip = state.clip;
        cairo_rectangle(cr, clip.origin.x, H - clip.origin.y - clip.size.height, clip.size.width, clip.size.height);
        cairo_clip(cr);

        // Image pixel (u, v), v from the top, lies at the user point
        // (x + u sx, y + h - v sy); the transformation takes it to the
        // base point (bx, by), which is pixel (bx, H - by).
        const CGAffineTransform& t = state.ctm;
        const double sx = rect.size.width / static_cast<double>(picture->width);
        const double sy = rect.size.height / static_cast<double>(picture->height);
        const double ux = rect.origin.x;
        const double uy = static_cast<double>(rect.origin.y) + rect.size.height;
        cairo_matrix_t m;
        cairo_matrix_init(&m, t.a * sx, -t.b * sx, -t.c * sy, t.d * sy, t.a * ux + t.c * uy + t.tx,
                          H - (t.b * ux + t.d * uy + t.ty));
        cairo_transform(cr, &m);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_pattern_t* pattern = cairo_get_source(cr);
        cairo_pattern_set_filter(pattern, picture->interpolate ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
        // The edges stay sharp: the image is not faded out beyond its border.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_rectangle(cr, 0, 0, static_cast<double>(picture->width), static_cast<double>(picture->height));
        cairo_fill(cr);
        cairo_destroy(cr);
        // A shadowed context gets its pixels back when the surface goes.
        cairo_surface_destroy(target);
    }
    cairo_surface_destroy(source);
    delete[] copy;
}

} // extern "C"
