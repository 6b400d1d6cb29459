#pragma once

// The draw surface: the one abstract drawing context every drawing of the
// system goes through, following the cairo model: a current path, a source
// pattern, an optional mask, a transformation, a clip, line settings, a
// current font, and stacks of saved states and of groups. Its operations are
// grouped into companion interfaces that the surface hands out.
//
// Conventions:
// - Coordinates and sizes are doubles in user space, origin at the target's
//   top-left corner, y downwards. An integer pixel (x, y) covers the square
//   from (x, y) to (x + 1, y + 1): outlines that must cover whole pixels are
//   placed at pixel centres (x + 0.5), fills at the integer coordinates.
// - Colour components and alphas are doubles from 0 to 1.
// - Arc angles are in radians; Rotate takes degrees.
// - Texts are zero-terminated UTF-8 strings.
// - Enumerated settings are plain ints with cairo's values: antialias (0
//   default, 1 none, 2 grey, 3 subpixel, 4 fast, 5 good, 6 best), operator
//   (cairo's numbering: 0 clear, 1 source, 2 over, ...), fill rule (0
//   winding, 1 even-odd), line cap (0 butt, 1 round, 2 square), line join (0
//   miter, 1 round, 2 bevel).
//
// Ownership: the companion interfaces are parts of the surface, valid while
// it lives, never deleted by callers. Patterns from the factory and from
// PopGroup belong to the caller; a pattern must not outlive its surface. A
// selected source or mask stays in effect after the pattern object that
// selected it is deleted.

#include "foundation/runtime/TypeInfo.h"

struct _cairo;
struct CGContext;

namespace Tavrel {
namespace Graphics {

class IBitmap;
class IFont;

enum PatternExtend
{
    kExtendNone = 0,
    kExtendRepeat = 1,
    kExtendReflect = 2,
    kExtendPad = 3
};

enum PatternFilter
{
    kFilterFast = 0,
    kFilterGood = 1,
    kFilterBest = 2,
    kFilterNearest = 3,
    kFilterBilinear = 4,
    kFilterGaussian = 5
};

enum FontSlant
{
    kFontSlantNormal = 0,
    kFontSlantItalic = 1
};

enum FontWeight
{
    kFontWeightNormal = 0,
    kFontWeightBold = 1
};

// An origin and a size, as clip and text extents come back.
struct CDrawRect
{
    double x;
    double y;
    double width;
    double height;
};

// Two corners, as path extents come back.
struct CDrawBox
{
    double x1;
    double y1;
    double x2;
    double y2;
};

struct CDrawSize
{
    double width;
    double height;
};

class IDrawSettings
{
public:
    virtual void SetAntialias(int antialias) = 0;
    virtual void SetOperator(int op) = 0;
    virtual void SetFillRule(int fillRule) = 0;
    // The flattening tolerance of curves, in device pixels.
    virtual void SetTolerance(double tolerance) = 0;
    virtual void SetLineWidth(double width) = 0;
    virtual void SetLineCap(int cap) = 0;
    virtual void SetLineJoin(int join) = 0;
    // A count of 0 turns dashing off.
    virtual void SetDash(const double* dashes, int count, double offset) = 0;
    virtual ~IDrawSettings() = default;
};

// The surface's one current path.
class IDrawPath
{
public:
    virtual void MoveTo(double x, double y) = 0;
    virtual void LineTo(double x, double y) = 0;
    virtual void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
    // Towards increasing angles; joined by a line to a current point.
    virtual void Arc(double xc, double yc, double radius, double angle1, double angle2) = 0;
    virtual void ArcNegative(double xc, double yc, double radius, double angle1, double angle2) = 0;
    // A closed sub-path {x, y, width, height}.
    virtual void Rectangle(double x, double y, double width, double height) = 0;
    virtual void RelMoveTo(double dx, double dy) = 0;
    virtual void RelLineTo(double dx, double dy) = 0;
    virtual void RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) = 0;
    // The outlines of the text in the current font at the current point.
    virtual void Text(const char* text) = 0;
    virtual void NewSubPath() = 0;
    virtual void Close() = 0;
    // Empties the path and forgets the current point.
    virtual void Clear() = 0;
    // The path's bounds in user space, line width ignored; all 0 when empty.
    virtual CDrawBox GetExtents() = 0;
    virtual ~IDrawPath() = default;
};

// Sets the surface's source or its mask; each selection replaces the
// previous one.
class IDrawPatternSelect
{
public:
    virtual void SetRGB(double r, double g, double b) = 0;
    virtual void SetRGBA(double r, double g, double b, double a) = 0;
    // The bitmap's pixels placed so that its point (x, y) lies at the user
    // origin. A bitmap that cannot become a pattern leaves the selection as
    // it was.
    virtual void SetBitmap(const IBitmap& bitmap, double x, double y, PatternExtend extend, PatternFilter filter) = 0;
    virtual ~IDrawPatternSelect() = default;
};

// Each operation is applied to user coordinates before the current
// transformation.
class IDrawTransform
{
public:
    virtual void Translate(double x, double y) = 0;
    virtual void Scale(double sx, double sy) = 0;
    // Degrees; positive turns the x axis towards the y axis (clockwise on
    // the screen). Multiples of 90 are exact.
    virtual void Rotate(double angle) = 0;
    virtual ~IDrawTransform() = default;
};

class IDrawClipping
{
public:
    // The clip's bounds in user space.
    virtual CDrawRect GetClipExtents() = 0;
    // Does nothing: the clip widens only with RestoreState.
    virtual void ResetClip() = 0;
    virtual bool IsInClip(double x, double y) = 0;
    virtual ~IDrawClipping() = default;
};

class IDrawFont
{
public:
    // The box of the text relative to the current point. Mode 1: vertically
    // the font's line (y = -ascent, height = ascent + descent); any other
    // mode: the ink of the glyphs.
    virtual CDrawRect GetTextExtents(const char* text, int mode) = 0;
    virtual CDrawSize GetTextSize(const char* text, int mode) = 0;
    virtual void SelectFontFace(const char* family, FontSlant slant, FontWeight weight) = 0;
    // The em size in user units.
    virtual void SetFontSize(double size) = 0;
    // Draws with that platform font from now on; null returns to the
    // default face.
    virtual void SetNativeFont(void* font) = 0;
    // Draws with the font's platform font, size and quality; null is
    // SetNativeFont(null).
    virtual void SetFont(IFont* font) = 0;
    virtual ~IDrawFont() = default;
};

class IDrawPattern
{
public:
    virtual void SelectAsSource() = 0;
    // The mask of PaintWithMask.
    virtual void SelectAsMask() = 0;
    virtual void SetExtend(PatternExtend extend) = 0;
    virtual void SetFilter(PatternFilter filter) = 0;
    virtual ~IDrawPattern() = default;
};

class IGradientDrawPattern : public virtual IDrawPattern
{
public:
    // Offsets from 0 (start) to 1 (end).
    virtual void AddColorStopRGB(double offset, double r, double g, double b) = 0;
    virtual void AddColorStopRGBA(double offset, double r, double g, double b, double a) = 0;
};

// Every pattern returned is new and belongs to the caller; null on failure.
class IDrawPatternFactory
{
public:
    virtual IDrawPattern* NewRGB(double r, double g, double b) = 0;
    virtual IDrawPattern* NewRGBA(double r, double g, double b, double a) = 0;
    // The bitmap with its top-left corner at (x, y), not extended, filtered
    // "good": the opposite placement of the selectors' SetBitmap.
    virtual IDrawPattern* NewBitmap(const IBitmap& bitmap, double x, double y) = 0;
    virtual IGradientDrawPattern* NewLinearGradient(double x0, double y0, double x1, double y1) = 0;
    virtual IGradientDrawPattern* NewRadialGradient(double cx0, double cy0, double radius1, double cx1, double cy1,
                                                    double radius2) = 0;
    virtual ~IDrawPatternFactory() = default;
};

class IDrawSurface
{
public:
    // The native object handed out under the name (one of the three type
    // identifiers below, compared exactly), or null.
    virtual void* GetObject(const char* name) = 0;
    virtual const void* GetObject(const char* name) const = 0;
    virtual ~IDrawSurface() = default;

    virtual IDrawSettings& GetSettings() = 0;
    virtual IDrawPath& GetPath() = 0;
    virtual IDrawPatternSelect& GetSource() = 0;
    virtual IDrawPatternSelect& GetMask() = 0;
    virtual IDrawTransform& GetTransform() = 0;
    virtual IDrawClipping& GetClipping() = 0;
    virtual IDrawFont& GetFont() = 0;
    virtual IDrawPatternFactory& GetPatterns() = 0;

    // The source everywhere inside the clip.
    virtual void Paint() = 0;
    virtual void PaintWithAlpha(double alpha) = 0;
    // Through the selected mask; as Paint while none is selected.
    virtual void PaintWithMask() = 0;
    // Stroke, fill and clip leave the path as it was.
    virtual void StrokePath() = 0;
    virtual void FillPath() = 0;
    virtual void ClipWithPath() = 0;
    // Draws the text with its baseline at the current point and advances it.
    virtual void WriteText(const char* text) = 0;
    // Source, transformation, clip, line and fill settings, font.
    virtual void SaveState() = 0;
    virtual void RestoreState() = 0;
    virtual void PushGroup() = 0;
    // The group as a new pattern, null when none can be made.
    virtual IDrawPattern* PopGroup() = 0;
    virtual void ShowPage() = 0;
    // Completes pending drawing so that the target's pixels can be read.
    virtual void Flush() = 0;
    // The target's pixels were changed outside the surface.
    virtual void NotifyTargetChanged() = 0;
};

// A surface made over a platform drawing context for the time of one paint.
class IAdaptedDrawSurface : public virtual IDrawSurface
{
public:
    // Flushes, gives up the surface's hold on its cairo context and returns
    // the platform context; afterwards the surface may only be deleted.
    virtual void* DetachContext() = 0;
};

// Names of the native objects GetObject hands out.
typedef _cairo CairoContext;
typedef CGContext OSGraphicContext;

} // namespace Graphics
} // namespace Tavrel

// The surface's cairo context.
TAVREL_TYPE_INFO(Tavrel::Graphics::CairoContext, "cairo_t", "{EFF15238-B378-4259-BF2A-958202B7F8A2}")
// The platform context behind the cairo target, or null.
TAVREL_TYPE_INFO(Tavrel::Graphics::OSGraphicContext, "OSGraphicContext", "{C2CE2AC1-241E-42EF-8AE6-A24463B7B392}")
// A bitmap view of the target's pixels, kept by the surface; null when the
// target has no pixels.
TAVREL_TYPE_INFO(Tavrel::Graphics::IBitmap, "IBitmap", "{B7124001-4058-4C35-8760-A88EF7DA49C8}")
