/*
 * Implements the drawing interfaces on top of one cairo context. The surface, its path and its
 * source selector each hold a reference to that same context, so the current path, source, clip,
 * font and transform live in cairo and a change through one is seen by the others. The mask is the
 * exception: cairo has no current mask, so the surface keeps that pattern itself and applies it in
 * PaintWithMask. Saves and groups are tracked on a stack so that unmatched calls never reach
 * cairo. Patterns point back to the surface that made them and need it alive to be selected.
 */
#include "graphics/CairoDrawSurface.h"

#include <cmath>
#include <cstring>

#include "graphics/Bitmap.h"
#include "graphics/CairoBridge.h"
#include "platform/coregraphics/CairoQuartz.h"

namespace Tavrel {
namespace Graphics {

// --- CairoPath ------------------------------------------------------------------------

CairoPath::CairoPath(cairo_t* cr) : m_cr(cairo_reference(cr)) {}

CairoPath::~CairoPath() { cairo_destroy(m_cr); }

// There is no separate path object: these calls build the current path of the shared context, the
// one StrokePath, FillPath and ClipWithPath use.
void CairoPath::MoveTo(double x, double y) { cairo_move_to(m_cr, x, y); }

void CairoPath::LineTo(double x, double y) { cairo_line_to(m_cr, x, y); }

void CairoPath::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    cairo_curve_to(m_cr, x1, y1, x2, y2, x3, y3);
}

// Angles are in radians, unlike the degrees of Rotate, and grow from the positive x axis towards
// positive y. A radius of 10 around (0, 0) from 0 to pi/2 runs from (10, 0) to (0, 10). If there
// is a current point, cairo first joins it to the start of the arc with a line.
void CairoPath::Arc(double xc, double yc, double radius, double angle1, double angle2)
{
    cairo_arc(m_cr, xc, yc, radius, angle1, angle2);
}

// Runs towards decreasing angles; cairo lowers angle2 by full turns until it is below angle1.
void CairoPath::ArcNegative(double xc, double yc, double radius, double angle1, double angle2)
{
    cairo_arc_negative(m_cr, xc, yc, radius, angle1, angle2);
}

void CairoPath::Rectangle(double x, double y, double width, double height) { cairo_rectangle(m_cr, x, y, width, height); }

// The relative calls need a current point. Without one cairo puts the whole context into an error
// state, and later drawing does nothing.
void CairoPath::RelMoveTo(double dx, double dy) { cairo_rel_move_to(m_cr, dx, dy); }

void CairoPath::RelLineTo(double dx, double dy) { cairo_rel_line_to(m_cr, dx, dy); }

void CairoPath::RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3)
{
    cairo_rel_curve_to(m_cr, dx1, dy1, dx2, dy2, dx3, dy3);
}

// Adds the glyph outlines starting at the current point, in the font selected on the surface.
void CairoPath::Text(const char* text) { cairo_text_path(m_cr, text); }

// Drops the current point without closing anything, so that a following arc starts free of a
// joining line.
void CairoPath::NewSubPath() { cairo_new_sub_path(m_cr); }

void CairoPath::Close() { cairo_close_path(m_cr); }

// Needed between shapes, because stroking, filling and clipping on the surface all keep the path.
void CairoPath::Clear() { cairo_new_path(m_cr); }

// The box is in user space and covers the path alone, without line width or clip. An empty path
// gives all zeros.
CDrawBox CairoPath::GetExtents()
{
    CDrawBox box{0, 0, 0, 0};
    cairo_path_extents(m_cr, &box.x1, &box.y1, &box.x2, &box.y2);
    return box;
}

// --- Selectors ------------------------------------------------------------------------

CairoDrawSurface::CairoSourcePatternSelector::CairoSourcePatternSelector(cairo_t* cr) : m_cr(cairo_reference(cr)) {}

CairoDrawSurface::CairoSourcePatternSelector::~CairoSourcePatternSelector() { cairo_destroy(m_cr); }

void CairoDrawSurface::CairoSourcePatternSelector::SetRGB(double r, double g, double b)
{
    cairo_set_source_rgb(m_cr, r, g, b);
}

void CairoDrawSurface::CairoSourcePatternSelector::SetRGBA(double r, double g, double b, double a)
{
    cairo_set_source_rgba(m_cr, r, g, b, a);
}

void CairoDrawSurface::CairoSourcePatternSelector::SetBitmap(const IBitmap& bitmap, double x, double y,
                                                             PatternExtend extend, PatternFilter filter)
{
    // The context's target is passed so that pixels bound for a quartz surface come wrapped to
    // suit it. On failure the previous source stays selected.
    cairo_surface_t* s = CreateCairoSurfaceForBitmap(bitmap, cairo_get_target(m_cr));
    if (s == nullptr)
        return;
    // The surface's origin is placed at (-x, -y), so user point (0, 0) shows bitmap pixel (x, y).
    // With x = 10 and y = 0, drawing at the origin starts at column 10 of the bitmap.
    cairo_set_source_surface(m_cr, s, -x, -y);
    cairo_surface_destroy(s);
    // Filter and extend belong to the pattern cairo has just created for this source, so they can
    // only be set after the source is. The enum values are cast unchanged and must keep cairo's
    // numbering.
    cairo_pattern_t* source = cairo_get_source(m_cr);
    cairo_pattern_set_filter(source, static_cast<cairo_filter_t>(filter));
    cairo_pattern_set_extend(source, static_cast<cairo_extend_t>(extend));
}

void CairoDrawSurface::CairoMaskPatternSelector::SetRGB(double r, double g, double b)
{
    cairo_pattern_t* pattern = cairo_pattern_create_rgb(r, g, b);
    // The surface adds its own reference, which is why the local one is released straight after.
    m_surface->SetMaskPattern(pattern);
    cairo_pattern_destroy(pattern);
}

void CairoDrawSurface::CairoMaskPatternSelector::SetRGBA(double r, double g, double b, double a)
{
    cairo_pattern_t* pattern = cairo_pattern_create_rgba(r, g, b, a);
    m_surface->SetMaskPattern(pattern);
    cairo_pattern_destroy(pattern);
}

void CairoDrawSurface::CairoMaskPatternSelector::SetBitmap(const IBitmap& bitmap, double x, double y,
                                                           PatternExtend extend, PatternFilter filter)
{
    cairo_surface_t* s = CreateCairoSurfaceForBitmap(bitmap, cairo_get_target(m_surface->GetCairoContext()));
    if (s == nullptr)
        return;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(s);
    if (pattern != nullptr)
    {
        cairo_matrix_t matrix;
        // A pattern matrix maps user space to pattern space, the reverse of placing a surface.
        // Translating by (x, y) makes user point (0, 0) read pixel (x, y), the same result the
        // source selector reaches with negated offsets.
        cairo_matrix_init_translate(&matrix, x, y);
        cairo_pattern_set_matrix(pattern, &matrix);
        cairo_pattern_set_filter(pattern, static_cast<cairo_filter_t>(filter));
        cairo_pattern_set_extend(pattern, static_cast<cairo_extend_t>(extend));
        m_surface->SetMaskPattern(pattern);
        cairo_pattern_destroy(pattern);
    }
    // The pattern keeps the surface alive for as long as it needs it.
    cairo_surface_destroy(s);
}

// --- CairoDrawSurface -----------------------------------------------------------------

CairoDrawSurface::CairoDrawSurface(cairo_t* cr)
    : m_cr(cairo_reference(cr)), m_path(cr), m_mask(nullptr), m_bitmapView(nullptr), m_maskSelector(this),
      m_sourceSelector(cr)
{
    // Text must be measured with the project's fonts from the first call.
    EnsureCairoCleanupAtExit();
    // Drawers save and restore on every draw: the usual nesting depth is
    // made room for once, not on the drawing path.
    m_levels.reserve(16);
}

CairoDrawSurface::~CairoDrawSurface()
{
    // Does nothing when the context was already released by an earlier detach.
    ReleaseContext();
    if (m_mask != nullptr)
        cairo_pattern_destroy(m_mask);
    delete m_bitmapView;
    // The selector's and the path's references go with the members.
}

void CairoDrawSurface::ReleaseContext()
{
    if (m_cr != nullptr)
    {
        cairo_destroy(m_cr);
        // Clearing the pointer makes a second call harmless and lets DetachContext see that the
        // context has gone.
        m_cr = nullptr;
    }
}

void CairoDrawSurface::SetMaskPattern(cairo_pattern_t* pattern)
{
    // The new pattern is referenced before the old one is released. If both are the same object
    // and the mask held the last reference, the other order would destroy it before it was stored.
    // Null removes the mask.
    if (pattern != nullptr)
        cairo_pattern_reference(pattern);
    if (m_mask != nullptr)
        cairo_pattern_destroy(m_mask);
    m_mask = pattern;
}

void* CairoDrawSurface::GetBitmapView() const
{
    // Made on first request and then reused. The surface owns the view and deletes it in its
    // destructor, so callers must not. A null result isn't remembered, and the next call tries
    // again.
    if (m_bitmapView == nullptr)
        m_bitmapView = GetBitmapOfCairoContext(m_cr);
    return m_bitmapView;
}

void* CairoDrawSurface::GetObject(const char* name)
{
    // Both overloads share the lookup in the const one; the cast only restores the pointer's type.
    return const_cast<void*>(static_cast<const CairoDrawSurface*>(this)->GetObject(name));
}

const void* CairoDrawSurface::GetObject(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // Types are matched by the text of their identifier, not by its address. Whatever is returned
    // is borrowed from the surface and, as a void pointer, must be cast back to exactly the type
    // that was asked for.
    if (std::strcmp(name, Runtime::TTypeInfo<CairoContext>::TypeId()) == 0)
        return m_cr;
    if (std::strcmp(name, Runtime::TTypeInfo<OSGraphicContext>::TypeId()) == 0)
        return GetCGContextOfCairoContext(m_cr);
    if (std::strcmp(name, Runtime::TTypeInfo<IBitmap>::TypeId()) == 0)
        return GetBitmapView();
    return nullptr;
}

// The getters return either the surface itself, which implements most of the interfaces, or a
// member of it. The references are valid only as long as the surface.
IDrawSettings& CairoDrawSurface::GetSettings() { return *this; }

IDrawPath& CairoDrawSurface::GetPath() { return m_path; }

IDrawPatternSelect& CairoDrawSurface::GetSource() { return m_sourceSelector; }

IDrawPatternSelect& CairoDrawSurface::GetMask() { return m_maskSelector; }

IDrawTransform& CairoDrawSurface::GetTransform() { return *this; }

IDrawClipping& CairoDrawSurface::GetClipping() { return *this; }

IDrawFont& CairoDrawSurface::GetFont() { return *this; }

IDrawPatternFactory& CairoDrawSurface::GetPatterns() { return *this; }

void CairoDrawSurface::Paint() { cairo_paint(m_cr); }

void CairoDrawSurface::PaintWithAlpha(double alpha) { cairo_paint_with_alpha(m_cr, alpha); }

// Without a mask this is a plain Paint, so the source covers the whole clip.
void CairoDrawSurface::PaintWithMask()
{
    if (m_mask != nullptr)
        cairo_mask(m_cr, m_mask);
    else
        cairo_paint(m_cr);
}

// The preserving calls keep the path, so one outline can be filled and then stroked without being
// rebuilt.
void CairoDrawSurface::StrokePath() { cairo_stroke_preserve(m_cr); }

void CairoDrawSurface::FillPath() { cairo_fill_preserve(m_cr); }

void CairoDrawSurface::ClipWithPath() { cairo_clip_preserve(m_cr); }

// Draws from the current point and moves it past the text, so successive calls continue on the
// same line.
void CairoDrawSurface::WriteText(const char* text) { cairo_show_text(m_cr, text); }

void CairoDrawSurface::SaveState()
{
    cairo_save(m_cr);
    m_levels.push_back(ELevel::kState);
}

void CairoDrawSurface::RestoreState()
{
    // A restore is passed on only when the innermost open level is a save; an unmatched
    // cairo_restore would leave the context in a lasting error. After SaveState and PushGroup,
    // RestoreState is ignored until PopGroup has closed the group.
    if (m_levels.empty() || m_levels.back() != ELevel::kState)
        return;
    m_levels.pop_back();
    cairo_restore(m_cr);
}

void CairoDrawSurface::PushGroup()
{
    // Drawing now goes to a temporary surface. cairo also saves its state here and restores it on
    // the pop, so settings made inside the group end with it.
    cairo_push_group(m_cr);
    m_levels.push_back(ELevel::kGroup);
}

IDrawPattern* CairoDrawSurface::PopGroup()
{
    if (m_levels.empty() || m_levels.back() != ELevel::kGroup)
        return nullptr;
    m_levels.pop_back();
    // WrapPattern takes over the reference that cairo_pop_group returns, and gives null if the
    // group ended in an error.
    return WrapPattern(cairo_pop_group(m_cr));
}

void CairoDrawSurface::ShowPage() { cairo_show_page(m_cr); }

void CairoDrawSurface::Flush()
{
    // To be called before others draw on the same platform context, so that cairo's pending output
    // lands first.
    if (cairo_surface_t* target = cairo_get_target(m_cr))
        Platform::FlushQuartzSurface(target);
}

void CairoDrawSurface::NotifyTargetChanged()
{
    // The counterpart to Flush, for after others have drawn on the target: cairo must not rely on
    // what it remembers of its contents.
    if (cairo_surface_t* target = cairo_get_target(m_cr))
        Platform::MarkQuartzSurfaceDirty(target);
}

// --- Settings -------------------------------------------------------------------------

void CairoDrawSurface::SetAntialias(int antialias) { cairo_set_antialias(m_cr, static_cast<cairo_antialias_t>(antialias)); }

// Operator, fill rule, cap and join arrive as plain integers in cairo's numbering and are not
// checked here.
void CairoDrawSurface::SetOperator(int op) { cairo_set_operator(m_cr, static_cast<cairo_operator_t>(op)); }

void CairoDrawSurface::SetFillRule(int fillRule) { cairo_set_fill_rule(m_cr, static_cast<cairo_fill_rule_t>(fillRule)); }

void CairoDrawSurface::SetTolerance(double tolerance) { cairo_set_tolerance(m_cr, tolerance); }

// The width is measured in user space at the time of the stroke, so a Scale made after this call
// still changes the line.
void CairoDrawSurface::SetLineWidth(double width) { cairo_set_line_width(m_cr, width); }

void CairoDrawSurface::SetLineCap(int cap) { cairo_set_line_cap(m_cr, static_cast<cairo_line_cap_t>(cap)); }

void CairoDrawSurface::SetLineJoin(int join) { cairo_set_line_join(m_cr, static_cast<cairo_line_join_t>(join)); }

// A count of 0 turns dashing off, and a single length serves for both dash and gap: {4} draws 4
// and skips 4. Negative lengths, or lengths that are all 0, put the context into an error state.
void CairoDrawSurface::SetDash(const double* dashes, int count, double offset) { cairo_set_dash(m_cr, dashes, count, offset); }

// --- Transform ------------------------------------------------------------------------

void CairoDrawSurface::Translate(double x, double y) { cairo_translate(m_cr, x, y); }

// A factor of 0 can't be inverted and puts the context into an error state.
void CairoDrawSurface::Scale(double sx, double sy) { cairo_scale(m_cr, sx, sy); }

void CairoDrawSurface::Rotate(double angle)
{
    // The angle is in degrees and is brought into the range from 0 up to 360. fmod keeps the sign,
    // so -90 stays -90 and becomes 270, while 450 becomes 90.
    double a = std::fmod(angle, 360.0);
    if (a < 0)
        a += 360.0;
    if (a == 0)
        return;
    cairo_matrix_t matrix;
    // Quarter turns use exact matrices, because the cosine of 90 degrees computed from radians
    // isn't quite 0 and would tilt aligned edges slightly. For 90 the matrix sends (1, 0) to (0,
    // 1) and (0, 1) to (-1, 0).
    if (a == 90)
        cairo_matrix_init(&matrix, 0, 1, -1, 0, 0, 0);
    else if (a == 180)
        cairo_matrix_init(&matrix, -1, 0, 0, -1, 0, 0);
    else if (a == 270)
        cairo_matrix_init(&matrix, 0, -1, 1, 0, 0, 0);
    else
        cairo_matrix_init_rotate(&matrix, a * 0.017453292519943295);
    // Combined with the transform already in place, so the turn is about the current user origin.
    cairo_transform(m_cr, &matrix);
}

// --- Patterns -------------------------------------------------------------------------

IDrawPattern* CairoDrawSurface::WrapPattern(cairo_pattern_t* pattern)
{
    // Consumes the caller's reference on every path. The wrapper takes its own, so the release
    // below leaves it as the holder; a pattern in error is destroyed there and null is returned.
    if (pattern == nullptr)
        return nullptr;
    IDrawPattern* result = nullptr;
    if (cairo_pattern_status(pattern) == CAIRO_STATUS_SUCCESS)
        result = new CairoPattern(this, pattern);
    cairo_pattern_destroy(pattern);
    return result;
}

IGradientDrawPattern* CairoDrawSurface::WrapGradient(cairo_pattern_t* pattern)
{
    if (pattern == nullptr)
        return nullptr;
    IGradientDrawPattern* result = nullptr;
    if (cairo_pattern_status(pattern) == CAIRO_STATUS_SUCCESS)
        result = new CairoGradientPattern(this, pattern);
    cairo_pattern_destroy(pattern);
    return result;
}

IDrawPattern* CairoDrawSurface::NewRGB(double r, double g, double b) { return WrapPattern(cairo_pattern_create_rgb(r, g, b)); }

IDrawPattern* CairoDrawSurface::NewRGBA(double r, double g, double b, double a)
{
    return WrapPattern(cairo_pattern_create_rgba(r, g, b, a));
}

IDrawPattern* CairoDrawSurface::NewBitmap(const IBitmap& bitmap, double x, double y)
{
    cairo_surface_t* s = CreateCairoSurfaceForBitmap(bitmap, cairo_get_target(m_cr));
    // Without a surface there is nothing to wrap, so the caller gets null and not an empty
    // pattern.
    if (s == nullptr)
        return nullptr;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(s);
    cairo_matrix_t matrix;
    cairo_matrix_init_translate(&matrix, -x, -y);
    cairo_pattern_set_matrix(pattern, &matrix);
    // The result is null if cairo failed at any step above, since errors stay in the pattern's
    // status until WrapPattern reads it.
    IDrawPattern* result = WrapPattern(pattern);
    cairo_surface_destroy(s);
    return result;
}

IGradientDrawPattern* CairoDrawSurface::NewLinearGradient(double x0, double y0, double x1, double y1)
{
    // A new gradient has no colours and paints as transparent until stops are added.
    return WrapGradient(cairo_pattern_create_linear(x0, y0, x1, y1));
}

IGradientDrawPattern* CairoDrawSurface::NewRadialGradient(double cx0, double cy0, double radius1, double cx1,
                                                          double cy1, double radius2)
{
    return WrapGradient(cairo_pattern_create_radial(cx0, cy0, radius1, cx1, cy1, radius2));
}

// --- Fonts ----------------------------------------------------------------------------

CDrawSize CairoDrawSurface::GetTextSize(const char* text, int mode)
{
    const CDrawRect extents = GetTextExtents(text, mode);
    return CDrawSize{extents.width, extents.height};
}

CDrawRect CairoDrawSurface::GetTextExtents(const char* text, int mode)
{
    cairo_text_extents_t e;
    cairo_text_extents(m_cr, text != nullptr ? text : "", &e);
    CDrawRect result;
    // The box starts at the text origin, or further left when the ink does. A bearing of -2 with
    // an advance of 30 gives x = -2 and width 32; a bearing of 3 gives x = 0 and width 30. The
    // advance is used, not the ink width, so trailing spaces count.
    result.x = e.x_bearing < 0 ? e.x_bearing : 0;
    result.y = e.y_bearing;
    result.width = e.x_advance + (e.x_bearing < 0 ? -e.x_bearing : 0);
    result.height = e.height;
    // Mode 1 swaps the ink height for the font's, so every text in a font gets the same line
    // height. An ascent of 12 and a descent of 4 give y = -12 and height 16; y is negative because
    // the baseline is 0 and y grows downwards.
    if (mode == 1)
    {
        cairo_font_extents_t f;
        cairo_scaled_font_extents(cairo_get_scaled_font(m_cr), &f);
        result.y = -f.ascent;
        result.height = f.ascent + f.descent;
    }
    return result;
}

void CairoDrawSurface::SelectFontFace(const char* family, FontSlant slant, FontWeight weight)
{
    cairo_select_font_face(m_cr, family != nullptr ? family : "", static_cast<cairo_font_slant_t>(slant),
                           static_cast<cairo_font_weight_t>(weight));
}

void CairoDrawSurface::SetFontSize(double size) { cairo_set_font_size(m_cr, size); }

void CairoDrawSurface::SetNativeFont(void* font)
{
    if (font == nullptr)
    {
        // Goes back to cairo's default face; the font size is left as it was.
        cairo_set_font_face(m_cr, nullptr);
        return;
    }
    // A platform font's description asks for subpixel quality.
    CFontDescription description;
    Quartz::GetDescriptionFromFont(static_cast<CTFontRef>(font), description);
    ApplyFont(font, description);
}

void CairoDrawSurface::SetFont(IFont* font)
{
    if (font == nullptr)
    {
        GetFont().SetNativeFont(nullptr);
        return;
    }
    // The native font may be null, in which case ApplyFont selects a face from the description
    // alone.
    ApplyFont(const_cast<void*>(static_cast<const void*>(font->GetNativeFont())), font->GetDescription());
}

void CairoDrawSurface::ApplyFont(void* nativeFont, const IFontDescription& description)
{
    // Starts from the context's current options, so only the antialiasing changes. A quality
    // outside 0 to 3 changes nothing.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_get_font_options(m_cr, options);
    switch (description.GetQuality())
    {
    case 1:
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        break;
    case 3:
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
        break;
    case 0:
    case 2:
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_SUBPIXEL);
        break;
    default:
        break;
    }
    cairo_set_font_options(m_cr, options);
    cairo_font_options_destroy(options);

    if (nativeFont == nullptr)
    {
        // cairo's simple font selection knows two weights only, so anything above 400 counts as
        // bold: 500 is bold, 400 is normal.
        SelectFontFace(description.GetFamilyName(), description.IsItalic() ? kFontSlantItalic : kFontSlantNormal,
                       description.GetWeight() > 400 ? kFontWeightBold : kFontWeightNormal);
        return;
    }
    CTFontRef font = static_cast<CTFontRef>(nativeFont);
    CGFontRef graphicsFont = CTFontCopyGraphicsFont(font, nullptr);
    // On this return and the next, the previous face and size stay selected, though the new
    // antialiasing is already in force.
    if (graphicsFont == nullptr)
        return;
    cairo_font_face_t* face = Platform::CreateQuartzFontFaceForCGFont(graphicsFont);
    // The graphics font came from a Copy call and is this function's to release, whether or not a
    // face was made.
    CGFontRelease(graphicsFont);
    if (face == nullptr)
        return;
    cairo_set_font_face(m_cr, face);
    cairo_font_face_destroy(face);
    CGContextRef context = static_cast<CGContextRef>(GetObject(Runtime::TTypeInfo<OSGraphicContext>::TypeId()));
    // A cairo face carries no size, so the size has to be set separately. The context passed along
    // is null when no platform context lies behind the target.
    SetFontSize(Quartz::GetFontSize(font, context));
}

// --- Clipping -------------------------------------------------------------------------

CDrawRect CairoDrawSurface::GetClipExtents()
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(m_cr, &x1, &y1, &x2, &y2);
    // cairo reports two corners, turned here into origin and extent: (10, 20) to (110, 70) becomes
    // x 10, y 20, width 100, height 50, in user space.
    return CDrawRect{x1, y1, x2 - x1, y2 - y1};
}

void CairoDrawSurface::ResetClip() {}

// The point is in user space, so the current transform affects the answer.
bool CairoDrawSurface::IsInClip(double x, double y) { return cairo_in_clip(m_cr, x, y) != 0; }

} // namespace Graphics
} // namespace Tavrel

// --- CairoPattern ---------------------------------------------------------------------

CairoPattern::CairoPattern(Tavrel::Graphics::CairoDrawSurface* surface, cairo_pattern_t* pattern)
    : m_surface(surface), m_pattern(cairo_pattern_reference(pattern))
{
}

CairoPattern::~CairoPattern() { cairo_pattern_destroy(m_pattern); }

// Uses the surface's cairo context, so it must come before that context is released. cairo takes
// its own reference, and the pattern object may be deleted while its pattern is still the source.
void CairoPattern::SelectAsSource() { cairo_set_source(m_surface->GetCairoContext(), m_pattern); }

// The surface likewise keeps its own reference, so the mask outlives this object.
void CairoPattern::SelectAsMask() { m_surface->SetMaskPattern(m_pattern); }

void CairoPattern::SetExtend(Tavrel::Graphics::PatternExtend extend)
{
    // Changes the shared cairo pattern itself, so a mask or source already selected from it is
    // affected too.
    cairo_pattern_set_extend(m_pattern, static_cast<cairo_extend_t>(extend));
}

void CairoPattern::SetFilter(Tavrel::Graphics::PatternFilter filter)
{
    cairo_pattern_set_filter(m_pattern, static_cast<cairo_filter_t>(filter));
}

void CairoGradientPattern::AddColorStopRGB(double offset, double r, double g, double b)
{
    // The offset runs from 0 at the start of the gradient to 1 at its end. Stops with equal
    // offsets keep the order they were added in, which is how a sharp colour edge is made.
    cairo_pattern_add_color_stop_rgb(m_pattern, offset, r, g, b);
}

void CairoGradientPattern::AddColorStopRGBA(double offset, double r, double g, double b, double a)
{
    // The colour is given without premultiplied alpha: half-transparent red is 1, 0, 0, 0.5.
    cairo_pattern_add_color_stop_rgba(m_pattern, offset, r, g, b, a);
}
