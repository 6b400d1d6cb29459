/*
 * Gives cairo surfaces that draw into a bitmap CGContext, and surfaces that wrap another cairo
 * image. Both are plain cairo image surfaces with a CTag attached as user data, which records
 * their kind and owns what they depend on. Where cairo can use the context's pixel layout it draws
 * straight into the context's memory; otherwise it draws into a 32-bit shadow. The shadow is
 * loaded on creation and by MarkQuartzSurfaceDirty, and written back by FlushQuartzSurface and
 * when the surface is destroyed.
 */
#include "platform/coregraphics/CairoQuartz.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/coregraphics/Objects.h"

namespace Tavrel {
namespace Platform {
namespace {

// Cairo tells user data keys apart by address, so the value does not matter.
const cairo_user_data_key_t kTagKey = {0};

// What a tagged surface is, attached to it as cairo user data.
struct CTag
{
    int kind = 0;
    CGContextRef context = nullptr;    // quartz surfaces: retained
    cairo_surface_t* wrapped = nullptr; // quartz image surfaces: referenced

    // Quartz surfaces: the context's pixels covered, and the shadow
    // (ARGB32, rows of width x 4 bytes) for layouts cairo cannot draw.
    const CBitmapContext* bitmap = nullptr;
    std::size_t x0 = 0;
    std::size_t y0 = 0;
    std::size_t width = 0;
    std::size_t height = 0;
    std::uint32_t* shadow = nullptr;
};

CTag* GetTag(cairo_surface_t* surface)
{
    if (surface == nullptr)
        return nullptr;
    return static_cast<CTag*>(cairo_surface_get_user_data(surface, &kTagKey));
}

// Address of row y of the covered area, which starts y0 rows into the bitmap. The horizontal
// offset x0 is left to the caller, because its size in bytes depends on the layout.
unsigned char* PixelRow(const CTag& tag, std::size_t y) { return tag.bitmap->data + (tag.y0 + y) * tag.bitmap->bytesPerRow; }

// The context's pixels into the shadow.
void LoadShadow(const CTag& tag)
{
    for (std::size_t y = 0; y < tag.height; ++y)
    {
        const unsigned char* row = PixelRow(tag, y);
        std::uint32_t* out = tag.shadow + y * tag.width;
        for (std::size_t x = 0; x < tag.width; ++x)
        {
            std::uint32_t r, g, b;
            if (tag.bitmap->layout == EPixelLayout::kGrey8)
            {
                r = g = b = row[tag.x0 + x];
            }
            else
            {
                const unsigned char* p = row + 2 * (tag.x0 + x);
                // Two bytes, low one first, with five bits each for red, green and blue. Shifting
                // left by 3 puts them in the high bits: 0x7FFF becomes 0xF8 in each component, and
                // FoldBackShadow's shift right by 3 gives 0x1F again, so undrawn pixels keep their
                // colour.
                const std::uint32_t word = p[0] | (p[1] << 8);
                r = ((word >> 10) & 0x1F) << 3;
                g = ((word >> 5) & 0x1F) << 3;
                b = (word & 0x1F) << 3;
            }
            // The context has no alpha, so its pixels enter the shadow as opaque.
            out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
}

// The shadow back into the context's pixels. The shadow's components are
// taken as they are (premultiplied): what is not opaque counts as drawn on
// black, the context having no alpha.
void FoldBackShadow(const CTag& tag)
{
    for (std::size_t y = 0; y < tag.height; ++y)
    {
        unsigned char* row = PixelRow(tag, y);
        const std::uint32_t* in = tag.shadow + y * tag.width;
        for (std::size_t x = 0; x < tag.width; ++x)
        {
            const std::uint32_t r = (in[x] >> 16) & 0xFF;
            const std::uint32_t g = (in[x] >> 8) & 0xFF;
            const std::uint32_t b = in[x] & 0xFF;
            if (tag.bitmap->layout == EPixelLayout::kGrey8)
            {
                // Weighted 1:2:1 with a sum of 4, so a grey comes back unchanged: 200 gives 800 >>
                // 2 = 200. Pure red, 255, gives 63.
                row[tag.x0 + x] = static_cast<unsigned char>((r + 2 * g + b) >> 2);
            }
            else
            {
                const std::uint32_t word = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
                unsigned char* p = row + 2 * (tag.x0 + x);
                p[0] = static_cast<unsigned char>(word & 0xFF);
                p[1] = static_cast<unsigned char>(word >> 8);
            }
        }
    }
}

// Runs when the tagged surface goes; cairo has finished it by then, so the
// shadow holds its last drawing.
void DestroyTag(void* data)
{
    CTag* tag = static_cast<CTag*>(data);
    // Has to come before the context is released, since it writes into the context's pixels.
    if (tag->shadow != nullptr)
        FoldBackShadow(*tag);
    delete[] tag->shadow;
    CGContextRelease(tag->context);
    if (tag->wrapped != nullptr)
        cairo_surface_destroy(tag->wrapped);
    delete tag;
}

// Tags the surface; on failure the surface is destroyed and an error
// surface comes back instead.
cairo_surface_t* Attach(cairo_surface_t* surface, CTag* tag)
{
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS
        && cairo_surface_set_user_data(surface, &kTagKey, tag, DestroyTag) == CAIRO_STATUS_SUCCESS)
        return surface;
    // Nothing was drawn: the shadow is dropped without folding back.
    delete[] tag->shadow;
    tag->shadow = nullptr;
    DestroyTag(tag);
    cairo_surface_destroy(surface);
    return cairo_image_surface_create(CAIRO_FORMAT_INVALID, 0, 0);
}

// [origin, origin + extent) cut to [0, limit).
void Cut(long long origin, long long extent, long long limit, std::size_t& start, std::size_t& length)
{
    const long long first = std::clamp(origin, 0LL, limit);
    const long long last = std::clamp(origin + extent, first, limit);
    start = static_cast<std::size_t>(first);
    length = static_cast<std::size_t>(last - first);
}

} // namespace

cairo_surface_t* CreateQuartzSurfaceForCGContext(CGContextRef context, unsigned int width, unsigned int height)
{
    const CBitmapContext* bitmap = ObjectCast<CBitmapContext>(context);
    if (bitmap == nullptr || bitmap->data == nullptr)
        return nullptr;

    // The context's user origin in its pixel rows (top row first).
    const CGAffineTransform ctm = CGContextGetCTM(context);
    const long long originX = std::llround(ctm.tx);
    // The transform counts upwards from the bottom while rows count down from the top. With a
    // height of 100, a ty of 100 puts the origin at row 0 and a ty of 80 at row 20.
    const long long originY = std::llround(static_cast<double>(bitmap->height) - ctm.ty);

    CTag* tag = new CTag;
    tag->kind = kCairoSurfaceTypeQuartz;
    tag->context = CGContextRetain(context);
    tag->bitmap = bitmap;
    Cut(originX, width, static_cast<long long>(bitmap->width), tag->x0, tag->width);
    Cut(originY, height, static_cast<long long>(bitmap->height), tag->y0, tag->height);
    const int w = static_cast<int>(tag->width);
    const int h = static_cast<int>(tag->height);

    cairo_surface_t* surface = nullptr;
    // Cairo rejects a stride that is not a multiple of 4 for its image surfaces, so the layout
    // alone does not decide.
    const bool direct = (bitmap->layout == EPixelLayout::kARGB32 || bitmap->layout == EPixelLayout::kRGB32Skip)
                        && bitmap->bytesPerRow % 4 == 0;
    if (direct)
    {
        const cairo_format_t format =
            bitmap->layout == EPixelLayout::kARGB32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
        surface = cairo_image_surface_create_for_data(PixelRow(*tag, 0) + 4 * tag->x0, format, w, h,
                                                      static_cast<int>(bitmap->bytesPerRow));
    }
    else if (w == 0 || h == 0)
    {
        // Nothing of the requested area lies inside the bitmap. The surface is empty and gets no
        // shadow, so there is nothing to load or fold back.
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    }
    else
    {
        tag->shadow = new (std::nothrow) std::uint32_t[tag->width * tag->height];
        if (tag->shadow != nullptr)
        {
            LoadShadow(*tag);
            surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(tag->shadow),
                                                          CAIRO_FORMAT_ARGB32, w, h, 4 * w);
        }
        else
        {
            // An error surface lets an allocation failure take the same path as the others: Attach
            // sees its status and cleans up the tag.
            surface = cairo_image_surface_create(CAIRO_FORMAT_INVALID, 0, 0);
        }
    }
    surface = Attach(surface, tag);
    // Makes up for the part that Cut removed at the left and top. With originX at -10 and x0 at 0
    // the offset is -10, so x = 10 in user space lands on the surface's first pixel column.
    cairo_surface_set_device_offset(surface, static_cast<double>(originX - static_cast<long long>(tag->x0)),
                                    static_cast<double>(originY - static_cast<long long>(tag->y0)));
    return surface;
}

// The context is not retained for the caller; the surface's tag holds the reference. Other
// surfaces, including wrapped images, give null.
CGContextRef GetQuartzSurfaceCGContext(cairo_surface_t* surface)
{
    const CTag* tag = GetTag(surface);
    return tag != nullptr && tag->kind == kCairoSurfaceTypeQuartz ? tag->context : nullptr;
}

cairo_surface_t* CreateQuartzImageSurface(cairo_surface_t* image)
{
    if (image == nullptr || cairo_surface_status(image) != CAIRO_STATUS_SUCCESS
        || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE)
        return cairo_image_surface_create(CAIRO_FORMAT_INVALID, 0, 0);
    // Brings pending drawing into the image's memory, because the new surface uses those same
    // pixels and not a copy.
    cairo_surface_flush(image);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        cairo_image_surface_get_data(image), cairo_image_surface_get_format(image),
        cairo_image_surface_get_width(image), cairo_image_surface_get_height(image),
        cairo_image_surface_get_stride(image));
    CTag* tag = new CTag;
    tag->kind = kCairoSurfaceTypeQuartzImage;
    // The shared pixels belong to image, so this reference keeps them in place for as long as the
    // wrapper exists.
    tag->wrapped = cairo_surface_reference(image);
    return Attach(surface, tag);
}

int GetCairoSurfaceKind(cairo_surface_t* surface)
{
    if (surface == nullptr)
        return -1;
    // The tag is asked first, since cairo itself would report tagged surfaces as ordinary image
    // surfaces.
    if (const CTag* tag = GetTag(surface))
        return tag->kind;
    return static_cast<int>(cairo_surface_get_type(surface));
}

void FlushQuartzSurface(cairo_surface_t* surface)
{
    if (surface == nullptr)
        return;
    // Cairo has to finish its drawing into the shadow before the shadow is copied. A surface
    // without a shadow needs no more than this, as its pixels are the context's own.
    cairo_surface_flush(surface);
    const CTag* tag = GetTag(surface);
    if (tag != nullptr && tag->shadow != nullptr)
        FoldBackShadow(*tag);
}

void MarkQuartzSurfaceDirty(cairo_surface_t* surface)
{
    if (surface == nullptr)
        return;
    const CTag* tag = GetTag(surface);
    if (tag != nullptr && tag->shadow != nullptr)
    {
        cairo_surface_flush(surface);
        // Overwrites the whole shadow with the context's pixels. Drawing that has not been folded
        // back is lost, so call FlushQuartzSurface before changing the context directly and this
        // function afterwards.
        LoadShadow(*tag);
    }
    cairo_surface_mark_dirty(surface);
}

} // namespace Platform
} // namespace Tavrel
