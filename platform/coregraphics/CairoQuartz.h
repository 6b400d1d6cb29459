#pragma once

// cairo over the drawing layer's contexts. cairo as the system ships it has
// no backend for these contexts, so this file gives one of its own: a
// "quartz surface" is a cairo image surface over a bitmap context's pixels,
// tagged with the context (which it retains), and a "quartz image surface"
// is an image surface over another image surface's pixels, tagged as such.
// Both draw and read as ordinary image surfaces; the tags let callers tell
// them apart and find the context again.
//
// A quartz surface maps cairo's user space onto the context's user space by
// the translation of the context's transformation, which is expected to be
// flipped (y downwards), as a freshly made off-screen bitmap's and a view's
// are; scales and rotations of the context are not carried over. The
// surface covers `width` x `height` user units from the origin, cut to the
// context's pixels.
//
// 32-bit contexts are drawn in place (premultiplied alpha as cairo's ARGB32,
// the skipped byte as cairo's RGB24). Grey and 16-bit contexts have no cairo
// format: they are drawn through an ARGB32 shadow copy of their pixels,
// folded back into the context by FlushQuartzSurface and when the surface
// goes: grey as (R + 2G + B) / 4, 16-bit as the top five bits of each
// component.

#include <cairo.h>

#include "platform/coregraphics/CoreGraphics.h"

namespace Tavrel {
namespace Platform {

// cairo's numbers for the two surface kinds.
const int kCairoSurfaceTypeQuartz = 6;
const int kCairoSurfaceTypeQuartzImage = 13;

// A new quartz surface (one reference, the caller's); null for a null
// context or one that is not a bitmap context with pixels.
cairo_surface_t* CreateQuartzSurfaceForCGContext(CGContextRef context, unsigned int width, unsigned int height);

// The context of a quartz surface; null for any other surface and for null.
CGContextRef GetQuartzSurfaceCGContext(cairo_surface_t* surface);

// A new quartz image surface over the pixels of an image surface, which it
// keeps alive; a surface in an error state when `image` is not an image
// surface in good state.
cairo_surface_t* CreateQuartzImageSurface(cairo_surface_t* image);

// The surface's kind in cairo's numbering, the two kinds above included; -1
// for null.
int GetCairoSurfaceKind(cairo_surface_t* surface);

// A new cairo font face (one reference, the caller's) that draws the
// graphics font's face through FreeType; null for null.
cairo_font_face_t* CreateQuartzFontFaceForCGFont(CGFontRef font);

// Completes pending drawing (cairo_surface_flush) and, for a shadowed quartz
// surface, folds the shadow back into the context's pixels.
void FlushQuartzSurface(cairo_surface_t* surface);

// Declares the whole surface changed outside cairo; a shadowed quartz
// surface first takes the context's pixels again.
void MarkQuartzSurfaceDirty(cairo_surface_t* surface);

} // namespace Platform
} // namespace Tavrel
