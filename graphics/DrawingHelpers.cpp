/*
 * Turns points, rectangles, bitmaps and texts into path, source, clip and transform calls on a
 * draw surface. Shapes use the source and line settings the surface already holds, so a caller
 * selects the colour first, and they leave their outline as the current path. Bitmap and text
 * drawing move the origin to the destination between SaveState and RestoreState, so their
 * transform, clip and source changes end with the call.
 */
#include "graphics/DrawingHelpers.h"

#include <cmath>

#include "graphics/Bitmap.h"

namespace Tavrel {
namespace Graphics {
namespace Draw {

namespace {

const double kDegreesToRadians = 0.017453292519943295;

// Clearing comes first because filling, stroking and clipping leave the path in place and saved
// states do not cover it; earlier outlines would otherwise be drawn or clipped along with this
// one.
void AddRectangle(IDrawSurface& surface, double x, double y, double width, double height)
{
    IDrawPath& path = surface.GetPath();
    path.Clear();
    path.Rectangle(x, y, width, height);
}

// Selects the region as source, clips to it and paints; the surface is
// already translated (and scaled) to the destination.
template <class PaintStep>
void PaintRegion(IDrawSurface& surface, const IBitmap& bitmap, double sourceX, double sourceY, double width,
                 double height, PatternFilter filter, PaintStep paint, PatternExtend extend = kExtendNone)
{
    // Set under the caller's transform, this puts bitmap point (sourceX, sourceY) at the
    // destination's corner. The clip below widens again only with RestoreState, so callers must
    // have saved the state.
    surface.GetSource().SetBitmap(bitmap, sourceX, sourceY, extend, filter);
    AddRectangle(surface, 0, 0, width, height);
    surface.ClipWithPath();
    paint();
}

} // namespace

// Only R, G and B are read from the colour; the alpha comes from the opacity alone.
void SetSourceColor(IDrawSurface& surface, const CColor& color, double opacity)
{
    const float scale = 1.0f / 255.0f;
    const double r = static_cast<float>(color.R) * scale;
    const double g = static_cast<float>(color.G) * scale;
    const double b = static_cast<float>(color.B) * scale;
    if (opacity < 1.0)
        surface.GetSource().SetRGBA(r, g, b, opacity);
    else
        surface.GetSource().SetRGB(r, g, b);
}

void SetLineStyle(IDrawSurface&, int) {}

void DrawPoint(IDrawSurface& surface, const Core::C2DPoint& point)
{
    AddRectangle(surface, point.x, point.y, 1, 1);
    surface.FillPath();
}

void DrawPoint(IDrawSurface& surface, const Core::C2DDoublePoint& point)
{
    AddRectangle(surface, point.x, point.y, 1, 1);
    surface.FillPath();
}

void DrawLine(IDrawSurface& surface, const Core::C2DPoint& from, const Core::C2DPoint& to)
{
    // A horizontal line of width 1 at y = 3 then runs along 3.5 and covers row 3, not half of rows
    // 2 and 3.
    DrawLine(surface, Core::C2DDoublePoint(from.x + 0.5, from.y + 0.5), Core::C2DDoublePoint(to.x + 0.5, to.y + 0.5));
}

void DrawLine(IDrawSurface& surface, const Core::C2DDoublePoint& from, const Core::C2DDoublePoint& to)
{
    IDrawPath& path = surface.GetPath();
    path.Clear();
    path.MoveTo(from.x, from.y);
    path.LineTo(to.x, to.y);
    surface.StrokePath();
}

void FillRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle)
{
    AddRectangle(surface, rectangle.x, rectangle.y, rectangle.width, rectangle.height);
    surface.FillPath();
}

void DrawRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle)
{
    if (rectangle.width <= 0 || rectangle.height <= 0)
        return;
    // At line width 1 the outline stays inside the rectangle: x = 10 with width 5 gives edges at
    // 10.5 and 14.5, covering pixels 10 to 14.
    AddRectangle(surface, rectangle.x + 0.5, rectangle.y + 0.5, rectangle.width - 1, rectangle.height - 1);
    surface.StrokePath();
}

void DrawBitmapRegion(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& source,
                      const Core::C2DPoint& destination, const Core::C2DSize& size)
{
    surface.SaveState();
    surface.GetTransform().Translate(destination.x, destination.y);
    PaintRegion(surface, bitmap, source.x, source.y, size.width, size.height, kFilterBilinear,
                [&surface] { surface.Paint(); });
    surface.RestoreState();
}

void DrawBitmapWithAlpha(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& source,
                         const Core::C2DPoint& destination, const Core::C2DSize& size, int alpha)
{
    surface.SaveState();
    surface.GetTransform().Translate(destination.x, destination.y);
    // The factor is 1/255, so an alpha of 128 paints at about 0.502.
    PaintRegion(surface, bitmap, source.x, source.y, size.width, size.height, kFilterBilinear,
                [&surface, alpha] { surface.PaintWithAlpha(alpha * 0.00392156862745098); });
    surface.RestoreState();
}

void DrawBitmap(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DRectangle& source,
                const Core::C2DRectangle& destination, PatternFilter filter, double opacity, PatternExtend extend)
{
    // A scale of 0 would leave the surface's transform singular.
    if (source.width <= 0 || source.height <= 0 || destination.width <= 0 || destination.height <= 0)
        return;
    surface.SaveState();
    IDrawTransform& transform = surface.GetTransform();
    // Translating before scaling keeps the destination offset itself unscaled. Afterwards units
    // are source pixels: a source 10 wide drawn 20 wide gets scale 2, which is why the region is
    // passed in its source size.
    transform.Translate(destination.x, destination.y);
    transform.Scale(static_cast<double>(destination.width) / static_cast<double>(source.width),
                    static_cast<double>(destination.height) / static_cast<double>(source.height));
    PaintRegion(surface, bitmap, source.x, source.y, source.width, source.height, filter, [&surface, opacity] {
        if (opacity != 1.0)
            surface.PaintWithAlpha(opacity);
        else
            surface.Paint();
    }, extend);
    surface.RestoreState();
}

void ClipRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle)
{
    AddRectangle(surface, rectangle.x, rectangle.y, rectangle.width, rectangle.height);
    surface.ClipWithPath();
}

Core::C2DRectangle GetClipRectangle(IDrawSurface& surface)
{
    const CDrawRect clip = surface.GetClipping().GetClipExtents();
    return Core::C2DRectangle(static_cast<int>(clip.x), static_cast<int>(clip.y),
                              static_cast<int>(std::ceil(clip.width)), static_cast<int>(std::ceil(clip.height)));
}

bool IsClipEmpty(IDrawSurface& surface)
{
    const CDrawRect clip = surface.GetClipping().GetClipExtents();
    return clip.width == 0 || clip.height == 0;
}

Core::C2DSize MeasureText(const char* text, IFont* font, IDrawSurface* surface)
{
    CDIBBitmap* scratch = nullptr;
    IDrawSurface* own = nullptr;
    if (surface == nullptr)
    {
        // Measuring draws nothing, so a tiny bitmap serves. If it yields no surface, the result
        // stays 0 x 0.
        scratch = new CDIBBitmap(Core::C2DSize(2, 2), 32);
        own = scratch->CreateDrawSurface(nullptr);
        surface = own;
    }
    Core::C2DSize size(0, 0);
    if (surface != nullptr)
    {
        // The font changes inside a saved state, so a caller's surface gets its own back; with a
        // null font the current one is measured.
        surface->SaveState();
        if (font != nullptr)
            surface->GetFont().SetFont(font);
        const CDrawSize textSize = surface->GetFont().GetTextSize(text, 1);
        surface->RestoreState();
        size = Core::C2DSize(static_cast<int>(std::ceil(textSize.width)), static_cast<int>(std::ceil(textSize.height)));
    }
    delete own;
    delete scratch;
    return size;
}

Core::C2DSize MeasureTextBox(const char* text, const CTextSettings& settings, int, IFont* font, IDrawSurface* surface)
{
    const Core::C2DSize size = MeasureText(text, font, surface);
    if (settings.angle == 0)
        return size;
    const float r = static_cast<float>(settings.angle * kDegreesToRadians);
    const float c = std::fabs(std::cos(r));
    const float s = std::fabs(std::sin(r));
    const double w = size.width;
    const double h = size.height;
    // Bounds of the turned text, rounded by the added 0.5: 100 x 20 at 30 degrees gives a width of
    // 86.6 + 0.5 + 10 = 97.1, cut to 97.
    return Core::C2DSize(static_cast<int>(static_cast<double>(c) * w + 0.5 + static_cast<double>(s) * h),
                         static_cast<int>(static_cast<double>(c) * h + 0.5 + static_cast<double>(s) * w));
}

void DrawText(IDrawSurface& surface, const char* text, const Core::C2DRectangle& box, const CTextSettings& settings)
{
    surface.SaveState();
    IDrawTransform& transform = surface.GetTransform();
    transform.Translate(box.x, box.y);
    const double W = box.width;
    const double H = box.height;
    const double A = settings.angle;
    double BW = W;
    double BH = H;
    if (A != 0)
    {
        const double r = A * kDegreesToRadians;
        const double c = std::fabs(std::cos(r));
        const double s = std::fabs(std::sin(r));
        // The divisor below is 0 where c equals s, hence the separate case.
        if (std::fabs(c - s) >= 1e-6)
        {
            // Solves W = c * BW + s * BH and H = s * BW + c * BH for the unturned box. At 90
            // degrees, 20 x 100 gives BW = 100 and BH = 20.
            BW = (c * W - s * H) / (c * c - s * s);
            BH = (c * H - s * W) / (c * c - s * s);
        }
        else
        {
            // 45 degrees from an axis: the box has no single unturned
            // solution, so the text's own height decides.
            BH = surface.GetFont().GetTextExtents(text, 1).height;
            BW = H / c - BH;
        }
        // An angle of -90 becomes 270 here. Each quadrant then moves the origin so that the turned
        // box falls within W x H: at 90 degrees in a 20 x 100 box it goes to (0, 100), and the
        // text runs upwards.
        const double m = std::fmod(A + 360, 360);
        double tx = 0;
        double ty = 0;
        if (m <= 90)
        {
            ty = s * BW;
        }
        else if (m <= 180)
        {
            tx = c * BW;
            ty = H;
        }
        else if (m <= 270)
        {
            tx = W;
            ty = H - s * BW;
        }
        else
        {
            tx = W - c * BW;
        }
        transform.Translate(tx, ty);
        transform.Rotate(-A);
    }
    const CDrawRect e = surface.GetFont().GetTextExtents(text, 1);
    // Alignments without a branch of their own centre vertically and keep left horizontally. Text
    // larger than the box is not clipped and sticks out.
    double y = (BH - e.height) * 0.5;
    if (settings.verticalAlignment == 0)
        y = 0;
    else if (settings.verticalAlignment == 2)
        y = BH - e.height;
    double x = 0;
    if (settings.horizontalAlignment == 1)
        x = (BW - e.width) * 0.5;
    else if (settings.horizontalAlignment == 2)
        x = BW - e.width;
    // In mode 1, e.y is minus the ascent, so subtracting it turns the line's top into its
    // baseline: y = 10 with ascent 15 writes at 25.
    surface.GetPath().MoveTo(x - e.x, y - e.y);
    surface.WriteText(text);
    surface.RestoreState();
}

} // namespace Draw
} // namespace Graphics
} // namespace Tavrel
