/*
 * Moves pixels and drawing between cairo and the platform's bitmap and graphics contexts, sharing
 * memory where the layout allows. A bitmap becomes a cairo image surface over its own pixels,
 * wrapped again when the target is a quartz surface, and falls back to a quartz surface over its
 * context when cairo has no matching format. The way back prefers the platform context behind a
 * surface and otherwise wraps the surface itself. Saving and loading PNG files run through these
 * same two conversions. Surfaces made over a buffer don't own it, so the bitmap or context has to
 * outlive them.
 */
#include "graphics/CairoBridge.h"

#include <cstdlib>
#include <string>

#include "foundation/system/ReplacingFile.h"
#include "graphics/Bitmap.h"
#include "graphics/BitmapContext.h"
#include "platform/coregraphics/CairoQuartz.h"
#include "platform/coregraphics/FontConfiguration.h"
#include "platform/bundle/Bundle.h"

namespace Tavrel {
namespace Graphics {

namespace {

// cairo tells user data keys apart by address, not by content, so attaching and looking up must
// both use this one object.
const cairo_user_data_key_t kContextKey = {0};

void ReleaseCairoAtExit()
{
    // A hosted plug-in's code may still hold cairo's fonts, and the reset
    // insists that nothing does.
    if (TavrelBundleHasLoadedCode() != 0)
        return;
    // cairo drops its cached fonts first, so none of them is still held when the font
    // configuration goes.
    cairo_debug_reset_static_data();
    Platform::ReleaseProjectFontConfiguration();
}

bool IsQuartzKind(cairo_surface_t* surface)
{
    const int kind = Platform::GetCairoSurfaceKind(surface);
    return kind == Platform::kCairoSurfaceTypeQuartz || kind == Platform::kCairoSurfaceTypeQuartzImage;
}

// cairo's format for the pixels of a context. A 32-bit context whose
// fourth byte is skipped has no alpha: it goes to cairo as RGB24, not as
// ARGB32, where its unused bytes would make it transparent.
cairo_format_t FormatOfContext(CGContextRef context)
{
    // A 24-bit context reports 32 bits per pixel with its first byte skipped, so it takes the
    // RGB24 branch. RGB24 also uses four bytes per pixel, and the context's row length stays
    // valid. A 16-bit context matches no case and gives the invalid format.
    const int bitsPerPixel = GetBitmapContextBitsPerPixel(context);
    if (bitsPerPixel == 32 && CGBitmapContextGetAlphaInfo(context) == kCGImageAlphaNoneSkipFirst)
        return CAIRO_FORMAT_RGB24;
    return static_cast<cairo_format_t>(GetCairoFormatForBitsPerPixel(bitsPerPixel));
}

// An image surface over pixels, or null.
cairo_surface_t* ImageSurfaceOver(void* data, cairo_format_t format, const Core::C2DSize& size, int stride)
{
    if (data == nullptr || format == CAIRO_FORMAT_INVALID || size.width <= 0 || size.height <= 0)
        return nullptr;
    // The surface only points at the pixels. cairo refuses a stride that is too short or
    // misaligned for the format by returning a surface in an error state, not null, hence the
    // status test. A grey context 10 pixels wide has (10 x 8 + 31) / 8 = 13 bytes, truncated to
    // 12, which is also cairo's own stride for A8 at that width.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(data), format,
                                                                   size.width, size.height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

// Steps shared by bitmaps and contexts: over a quartz target the image
// surface is wrapped in a quartz image surface.
cairo_surface_t* ForTarget(cairo_surface_t* image, cairo_surface_t* target)
{
    // Takes over the caller's reference to the image: it is either handed back or released once
    // the wrapper exists. A null image passes through as null, so callers need no test of their
    // own.
    if (image == nullptr || target == nullptr || !IsQuartzKind(target))
        return image;
    cairo_surface_t* quartzImage = Platform::CreateQuartzImageSurface(image);
    if (cairo_surface_status(quartzImage) == CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(image);
        return quartzImage;
    }
    // A failed wrap isn't fatal. The plain image can still be drawn on the quartz target.
    cairo_surface_destroy(quartzImage);
    return image;
}

cairo_surface_t* QuartzSurfaceOver(CGContextRef context, const Core::C2DSize& size)
{
    // Negative sides must be turned away before the unsigned casts below, where -1 would become
    // 4294967295. Unlike the image path, a side of 0 is let through.
    if (context == nullptr || size.width < 0 || size.height < 0)
        return nullptr;
    cairo_surface_t* surface = Platform::CreateQuartzSurfaceForCGContext(
        context, static_cast<unsigned int>(size.width), static_cast<unsigned int>(size.height));
    if (surface == nullptr)
        return nullptr;
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

cairo_status_t WritePNGBytes(void* closure, const unsigned char* data, unsigned int length)
{
    // A failed write has to reach cairo as an error status: that stops the PNG encoder, and the
    // stream call then returns the same status.
    return static_cast<System::CReplacingFile*>(closure)->Write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                              : CAIRO_STATUS_WRITE_ERROR;
}

} // namespace

void EnsureCairoCleanupAtExit()
{
    // The initializer of a local static runs once, even with several threads calling. The result
    // is kept only to give the static a value; a failed registration isn't tried again.
    static const bool registered = [] {
        Platform::UseProjectFontConfiguration();
        return std::atexit(ReleaseCairoAtExit) == 0;
    }();
    (void)registered;
}

IAdaptedDrawSurface* CreateAdaptedDrawSurface(CGContextRef context, int width, int height)
{
    if (context == nullptr)
        return nullptr;
    cairo_t* cr = CreateCairoContextForCGContext(context, width, height);
    if (cr == nullptr)
        return nullptr;
    CAdaptedCairoSurface* surface = new CAdaptedCairoSurface(cr, context);
    // The surface has taken references of its own, so the one from the creation above ends here.
    cairo_destroy(cr);
    return surface;
}

cairo_t* CreateCairoContextForCGContext(CGContextRef context, int width, int height)
{
    EnsureCairoCleanupAtExit();
    if (context == nullptr)
        return nullptr;
    // Each negative side is replaced on its own. With a clip box at x 10.5 and 100.25 wide, the
    // width becomes 110.75, cut to 110, so the surface reaches from the context's origin to the
    // far edge of the clip.
    if (width < 0 || height < 0)
    {
        const CGRect box = CGContextGetClipBoundingBox(context);
        if (width < 0)
            width = static_cast<int>(box.origin.x + box.size.width);
        if (height < 0)
            height = static_cast<int>(box.origin.y + box.size.height);
    }
    cairo_surface_t* surface = QuartzSurfaceOver(context, Core::C2DSize(width, height));
    if (surface == nullptr)
        return nullptr;
    cairo_t* cr = cairo_create(surface);
    // The cairo context holds its own reference to the surface, so this one can go whether or not
    // the creation succeeded.
    cairo_surface_destroy(surface);
    // cairo_create reports failure through the status of a context that is never null, and that
    // context still has to be destroyed.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    {
        cairo_destroy(cr);
        return nullptr;
    }
    return cr;
}

cairo_surface_t* CreateCairoSurfaceForBitmap(const IBitmap& bitmap, cairo_surface_t* target)
{
    EnsureCairoCleanupAtExit();
    cairo_surface_t* image = nullptr;
    if (const CCairoBitmap* cairoBitmap = dynamic_cast<const CCairoBitmap*>(&bitmap))
    {
        // Whatever its format, cairo reads the surface itself.
        cairo_surface_t* own = cairoBitmap->GetSurface();
        // The extra reference is needed because ForTarget consumes one, while the bitmap goes on
        // using its surface. A surface in error leaves the image null and leads to the quartz
        // fallback at the end.
        if (own != nullptr && cairo_surface_status(own) == CAIRO_STATUS_SUCCESS)
            image = cairo_surface_reference(own);
    }
    else
    {
        CGContextRef context = bitmap.GetNativeBitmap();
        const Core::C2DSize size = bitmap.GetSize();
        const cairo_format_t format =
            context != nullptr ? FormatOfContext(context)
                               : static_cast<cairo_format_t>(GetCairoFormatForBitsPerPixel(bitmap.GetBitsPerPixel()));
        // A context's rows are read as the context lays them out.
        int stride = 0;
        // Without a context the rows are assumed to be packed as cairo would pack them. An invalid
        // format keeps a stride of 0, which is harmless because ImageSurfaceOver rejects that
        // format before using it.
        if (context != nullptr)
            stride = static_cast<int>(CGBitmapContextGetBytesPerRow(context));
        else if (format != CAIRO_FORMAT_INVALID)
            stride = cairo_format_stride_for_width(format, size.width);
        image = ImageSurfaceOver(const_cast<void*>(bitmap.GetData()), format, size, stride);
    }
    if (image != nullptr)
        return ForTarget(image, target);
    // Reached when no image could be made, as for a 16-bit layout. The result is null when the
    // bitmap has no native context either.
    return QuartzSurfaceOver(bitmap.GetNativeBitmap(), bitmap.GetSize());
}

int GetCairoFormatForBitsPerPixel(int bitsPerPixel)
{
    switch (bitsPerPixel)
    {
    case 1:
        return CAIRO_FORMAT_A1;
    case 8:
        return CAIRO_FORMAT_A8;
    case 32:
        return CAIRO_FORMAT_ARGB32;
    default:
        return CAIRO_FORMAT_INVALID;
    }
}

cairo_surface_t* CreateQuartzSurfaceForBitmap(const IBitmap& bitmap)
{
    EnsureCairoCleanupAtExit();
    return QuartzSurfaceOver(bitmap.GetNativeBitmap(), bitmap.GetSize());
}

cairo_surface_t* CreateCairoSurfaceForBitmapContext(CGContextRef context, cairo_surface_t* target)
{
    EnsureCairoCleanupAtExit();
    void* data = GetBitmapContextData(context);
    const int bitsPerPixel = GetBitmapContextBitsPerPixel(context);
    // A 16-bit context is refused here with null; there is no quartz fallback as there is for
    // bitmaps. A 24-bit one passes, since it reports 32.
    if (data == nullptr || (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 32))
        return nullptr;
    const Core::C2DSize size = GetBitmapContextSize(context);
    const cairo_format_t format = FormatOfContext(context);
    cairo_surface_t* image =
        ImageSurfaceOver(data, format, size, static_cast<int>(CGBitmapContextGetBytesPerRow(context)));
    return ForTarget(image, target);
}

CGContextRef GetCGContextOfCairoSurface(cairo_surface_t* surface)
{
    if (surface == nullptr)
        return nullptr;
    if (CGContextRef context = Platform::GetQuartzSurfaceCGContext(surface))
        return context;
    return GetCairoSurfaceContext(surface);
}

CGContextRef GetCGContextOfCairoContext(cairo_t* cr)
{
    return cr != nullptr ? GetCGContextOfCairoSurface(cairo_get_target(cr)) : nullptr;
}

cairo_status_t SetCairoSurfaceContext(cairo_surface_t* surface, CGContextRef context)
{
    // The null destroy function means cairo won't release the context when the surface goes.
    // Passing a null context removes the attachment.
    return cairo_surface_set_user_data(surface, &kContextKey, context, nullptr);
}

CGContextRef GetCairoSurfaceContext(cairo_surface_t* surface)
{
    if (surface == nullptr)
        return nullptr;
    return static_cast<CGContextRef>(cairo_surface_get_user_data(surface, &kContextKey));
}

IBitmap* CreateBitmapForCairoSurface(cairo_surface_t* surface)
{
    EnsureCairoCleanupAtExit();
    if (surface == nullptr)
        return nullptr;
    // The numbers are the surface kinds listed in the header. Any other kind is refused before a
    // context is looked up.
    switch (Platform::GetCairoSurfaceKind(surface))
    {
    case 0:
    case 6:
    case 7:
    case 12:
    case 13:
        break;
    default:
        return nullptr;
    }
    if (CGContextRef context = AsBitmapContext(GetCGContextOfCairoSurface(surface)))
    {
        // The context stays the surface's.
        CBitmapAdapter* adapter = new CBitmapAdapter(context);
        // Without this call, deleting the adapter would take the context away from the surface
        // that still draws on it.
        adapter->ReleaseOwnership();
        return adapter;
    }
    // Also taken when the surface has a platform context that isn't a bitmap context with pixels.
    return new CCairoBitmap(surface);
}

IBitmap* GetBitmapOfCairoContext(cairo_t* cr)
{
    return cr != nullptr ? CreateBitmapForCairoSurface(cairo_get_target(cr)) : nullptr;
}

bool WriteSurfaceAsPNG(cairo_surface_t* surface, const std::string& path, std::string& error)
{
    EnsureCairoCleanupAtExit();
    if (surface == nullptr || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        error = "there is no image to write to \"" + path + "\"";
        return false;
    }
    // The file appears complete or not at all: an uncommitted file is
    // discarded when it goes.
    System::CReplacingFile file;
    if (!file.Open(path, error))
        return false;
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface, WritePNGBytes, &file);
    // Returning here without Commit is what leaves an existing file at the path untouched.
    if (status != CAIRO_STATUS_SUCCESS)
    {
        error = "cannot write \"" + path + "\": " + cairo_status_to_string(status);
        return false;
    }
    return file.Commit(error);
}

bool SaveBitmapAsPNG(const IBitmap& bitmap, const char* path)
{
    if (path == nullptr)
        return false;
    // With no target the pixels stay a plain image surface where cairo can read them, with no
    // quartz wrapper to write through.
    cairo_surface_t* surface = CreateCairoSurfaceForBitmap(bitmap, nullptr);
    if (surface == nullptr)
        return false;
    // The message is dropped; callers of this function learn only whether the save succeeded.
    std::string error;
    const bool saved = WriteSurfaceAsPNG(surface, path, error);
    cairo_surface_destroy(surface);
    return saved;
}

IBitmap* LoadBitmapFromPNG(const char* path)
{
    EnsureCairoCleanupAtExit();
    if (path == nullptr)
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path);
    if (surface == nullptr)
        return nullptr;
    IBitmap* bitmap = nullptr;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
        bitmap = CreateBitmapForCairoSurface(surface);
    // Ends only this function's reference, on failure too, so the returned bitmap must hold one of
    // its own to keep the pixels.
    cairo_surface_destroy(surface);
    return bitmap;
}

} // namespace Graphics
} // namespace Tavrel

// --- CAdaptedCairoSurface -------------------------------------------------------------

CAdaptedCairoSurface::CAdaptedCairoSurface(cairo_t* cr, CGContextRef context)
    : Tavrel::Graphics::CairoDrawSurface(cr), m_context(context)
{
}

// Ends the paint and hands the context back. Pending drawing is flushed while the cairo context is
// still there, since Flush needs it. A second call skips that part and returns null.
void* CAdaptedCairoSurface::DetachContext()
{
    CGContextRef context = m_context;
    if (GetCairoContext() != nullptr)
    {
        Flush();
        ReleaseContext();
    }
    m_context = nullptr;
    return context;
}
