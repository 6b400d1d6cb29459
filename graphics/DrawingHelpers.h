#pragma once

// Drawing helpers: the framework's integer geometry and 8-bit colours
// turned into draw-surface calls, once. Points, lines and outlines are
// placed on the pixel grid (outlines at pixel centres, fills at the integer
// coordinates), bitmaps copied, scaled or blended into rectangles, clips
// set and read, texts measured and drawn aligned in a box, also turned.
//
// Each routine leaves the surface's state as it found it, except the source
// (set by SetSourceColor) and the current path (left holding the shape just
// drawn). Only MeasureText without a surface allocates.

#include <cstdint>

#include "foundation/core/Color.h"
#include "foundation/core/Geometry.h"
#include "graphics/DrawSurface.h"

namespace Tavrel {
namespace Graphics {

class IBitmap;
class IFont;

// The layout of a text in its box. The routines here draw one line
// whatever the flags say.
struct CTextSettings
{
    static const std::uint8_t kSingleLine = 1;
    static const std::uint8_t kWordBreak = 2;

    std::uint8_t flags = kSingleLine;
    int verticalAlignment = 1;   // 0 top, 1 centre, 2 bottom
    int horizontalAlignment = 1; // 0 left, 1 centre, 2 right
    double angle = 0.0;          // degrees, counter-clockwise on the screen
};

namespace Draw {

// Pen styles of graph and grid lines, as skins number them.
enum EPenStyle : int
{
    kSolidPen = 0,
    kDashPen = 1,
    kDotPen = 2,
    kDashDotPen = 3,
    kDashDotDotPen = 4
};

// Each byte times the single-precision 1/255; an opacity below 1 becomes
// the alpha of an RGBA source, otherwise the source is plain RGB.
void SetSourceColor(IDrawSurface& surface, const CColor& color, double opacity);

// Dashed and dotted pens are not drawn: every line is solid.
void SetLineStyle(IDrawSurface& surface, int lineStyle);

// Fills the pixel.
void DrawPoint(IDrawSurface& surface, const Core::C2DPoint& point);
void DrawPoint(IDrawSurface& surface, const Core::C2DDoublePoint& point);

// Strokes from pixel centre to pixel centre.
void DrawLine(IDrawSurface& surface, const Core::C2DPoint& from, const Core::C2DPoint& to);
// Strokes between the coordinates as they are.
void DrawLine(IDrawSurface& surface, const Core::C2DDoublePoint& from, const Core::C2DDoublePoint& to);

void FillRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle);

// Strokes through the centres of the outermost pixels; nothing for a side
// of 0 or less.
void DrawRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle);

// The bitmap's region of `size` at `source` painted at `destination`.
void DrawBitmapRegion(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& source,
                      const Core::C2DPoint& destination, const Core::C2DSize& size);
// The same, painted with alpha / 255.
void DrawBitmapWithAlpha(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& source,
                         const Core::C2DPoint& destination, const Core::C2DSize& size, int alpha);
// The source rectangle scaled into the destination; nothing for an empty
// source or destination. Past the bitmap's edges the pattern `extend`s
// (kExtendPad continues the edge pixels into the interpolation).
void DrawBitmap(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DRectangle& source,
                const Core::C2DRectangle& destination, PatternFilter filter, double opacity,
                PatternExtend extend = kExtendNone);

void ClipRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle);
// The clip extents: position truncated, size rounded up.
Core::C2DRectangle GetClipRectangle(IDrawSurface& surface);
// True when the clip extents have a width or a height of exactly 0.
bool IsClipEmpty(IDrawSurface& surface);

// The text's line box, rounded up, in the font (the surface's current one
// when null). Without a surface the text is measured on a small bitmap of
// its own; 0 x 0 when none can be made.
Core::C2DSize MeasureText(const char* text, IFont* font, IDrawSurface* surface);
// As MeasureText, then the box of that size turned by the settings' angle.
// The width limit is not used: a text is measured as one line.
Core::C2DSize MeasureTextBox(const char* text, const CTextSettings& settings, int widthLimit, IFont* font,
                             IDrawSurface* surface);
// The text in the surface's current font, aligned in the box and turned by
// the settings' angle. Not clipped: a text larger than its box overflows.
void DrawText(IDrawSurface& surface, const char* text, const Core::C2DRectangle& box, const CTextSettings& settings);

} // namespace Draw
} // namespace Graphics
} // namespace Tavrel
