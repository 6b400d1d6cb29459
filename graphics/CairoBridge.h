#pragma once

// cairo and the platform's drawing contexts: the adapted surface that draws
// on a platform context for the time of one paint, and the routines that
// turn bitmaps into cairo surfaces and back, find the context behind a cairo
// surface, and read and write PNG files through cairo.
//
// cairo surface kinds, in cairo's numbering: 0 image, 6 quartz, 7 win32,
// 12 win32 printing, 13 quartz image.

#include <cairo.h>

#include <string>

#include "graphics/CairoDrawSurface.h"
#include "platform/coregraphics/CoreGraphics.h"

namespace Tavrel {
namespace Graphics {

class IBitmap;

// A new adapted surface over the context (the caller deletes it), or null
// for a null context or one that gives no cairo context. A negative width
// or height is taken from the context's clip box: its origin plus its
// extent, truncated.
IAdaptedDrawSurface* CreateAdaptedDrawSurface(CGContextRef context, int width, int height);

// The first call registers, once per process, the release of cairo's static
// data (and of the process's fonts) at exit, after installing the project's
// font configuration. Every routine here calls it first.
void EnsureCairoCleanupAtExit();

// A new cairo context over a quartz surface of the context (the caller's
// reference), or null. Negative sides as CreateAdaptedDrawSurface.
cairo_t* CreateCairoContextForCGContext(CGContextRef context, int width, int height);

// A new cairo surface showing the bitmap's pixels (the caller's reference),
// or null. Over a quartz target a quartz image surface is made over the
// pixels. A bitmap whose layout cairo cannot read is drawn through a quartz
// surface over its context.
cairo_surface_t* CreateCairoSurfaceForBitmap(const IBitmap& bitmap, cairo_surface_t* target);

// cairo's format for a depth: 1 A1, 8 A8, 32 ARGB32; -1 (invalid) otherwise.
int GetCairoFormatForBitsPerPixel(int bitsPerPixel);

// A quartz surface over the bitmap's context, or null.
cairo_surface_t* CreateQuartzSurfaceForBitmap(const IBitmap& bitmap);

// As CreateCairoSurfaceForBitmap, for a platform bitmap context.
cairo_surface_t* CreateCairoSurfaceForBitmapContext(CGContextRef context, cairo_surface_t* target);

// The context behind a cairo surface: the quartz surface's own, else one
// attached with SetCairoSurfaceContext; null when none.
CGContextRef GetCGContextOfCairoSurface(cairo_surface_t* surface);
CGContextRef GetCGContextOfCairoContext(cairo_t* cr);

// Attaches a context to a surface (not retained); cairo's status.
cairo_status_t SetCairoSurfaceContext(cairo_surface_t* surface, CGContextRef context);
CGContextRef GetCairoSurfaceContext(cairo_surface_t* surface);

// A new bitmap (the caller deletes it) over the surface's pixels, or null.
IBitmap* CreateBitmapForCairoSurface(cairo_surface_t* surface);
IBitmap* GetBitmapOfCairoContext(cairo_t* cr);

// Writes the surface as a PNG file through a temporary file renamed into
// place; false with a message in `error` (nothing changed at the path) when
// the surface is null or in error, or the file cannot be written.
bool WriteSurfaceAsPNG(cairo_surface_t* surface, const std::string& path, std::string& error);
// Writes the bitmap as a PNG file, as WriteSurfaceAsPNG; true on success.
bool SaveBitmapAsPNG(const IBitmap& bitmap, const char* path);
// A new bitmap with the PNG file's pixels, or null.
IBitmap* LoadBitmapFromPNG(const char* path);

} // namespace Graphics
} // namespace Tavrel

// The cairo surface over a platform context for one paint. The context is
// neither retained nor released: it belongs to the platform and must stay
// valid until DetachContext.
class CAdaptedCairoSurface : public virtual Tavrel::Graphics::IAdaptedDrawSurface,
                             public Tavrel::Graphics::CairoDrawSurface
{
public:
    CAdaptedCairoSurface(cairo_t* cr, CGContextRef context);

    void* DetachContext() override;

private:
    CGContextRef m_context;
};
