/*
 * Draws a rectangle outline from stored colour, line style and opacity, and invalidates its area
 * when colour or style really changes.
 */
#include "gui/opengl/RectangleGraphics.h"

#include "graphics/DrawSurface.h"
#include "graphics/DrawingHelpers.h"

namespace Tavrel {
namespace Graphics {

C2DRectangleGraphics::C2DRectangleGraphics() : m_color(255, 255, 255), m_lineStyle(0), m_opacity(1.0) {}

void C2DRectangleGraphics::Draw(IDrawSurface& surface) const
{
    const Core::C2DSize size = GetSize();
    // Only 0 x 0 is skipped; a 10 x 0 outline still reaches DrawRectangle.
    if (size.width == 0 && size.height == 0)
        return;
    Draw::SetSourceColor(surface, m_color, m_opacity);
    Draw::SetLineStyle(surface, m_lineStyle);
    surface.GetSettings().SetLineWidth(1.0);
    Draw::DrawRectangle(surface, Core::C2DRectangle(Core::C2DPoint(0, 0), size));
}

bool C2DRectangleGraphics::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

void C2DRectangleGraphics::SetColor(const CColor& color)
{
    // Setting the same colour again causes no invalidation, so repeated calls cost no redraw.
    if (color == m_color)
        return;
    m_color = color;
    InvalidateAll();
}

void C2DRectangleGraphics::SetLineStyle(int style)
{
    if (style == m_lineStyle)
        return;
    m_lineStyle = style;
    InvalidateAll();
}

} // namespace Graphics
} // namespace Tavrel
