/*
 * Wraps a matched fontconfig pattern in a reference-counted font object and turns that object into
 * a cairo font face for drawing. The pattern is referenced when the font is made, lent out without
 * an extra reference, and given up when the last reference to the font goes.
 */
#include "platform/coregraphics/GraphicsFont.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include "platform/coregraphics/CairoQuartz.h"
#include "platform/coregraphics/Objects.h"

CGFont::CGFont(FcPattern* pattern_) : pattern(pattern_) { FcPatternReference(pattern); }

CGFont::~CGFont() { FcPatternDestroy(pattern); }

namespace Tavrel {
namespace Platform {

CGFontRef CreateGraphicsFontForPattern(FcPattern* pattern) { return pattern != nullptr ? new CGFont(pattern) : nullptr; }

FcPattern* GetGraphicsFontPattern(CGFontRef font)
{
    const CGFont* f = ObjectCast<CGFont>(font);
    return f != nullptr ? f->pattern : nullptr;
}

cairo_font_face_t* CreateQuartzFontFaceForCGFont(CGFontRef font)
{
    FcPattern* pattern = GetGraphicsFontPattern(font);
    if (pattern == nullptr)
        return nullptr;
    // The pattern names the file and carries the configuration's rendering
    // settings (hinting off), which cairo takes over.
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS)
    {
        // cairo reports failure through the face's status, not through null, so the failed face is
        // destroyed here and the caller gets null.
        cairo_font_face_destroy(face);
        return nullptr;
    }
    return face;
}

} // namespace Platform
} // namespace Tavrel

extern "C" {

CGFontRef CGFontRetain(CGFontRef font)
{
    CFRetain(font);
    return font;
}

void CGFontRelease(CGFontRef font) { CFRelease(font); }

} // extern "C"
