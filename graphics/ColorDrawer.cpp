/*
 * Paints through the Draw helpers with the stored colour and opacity, read anew at each Draw; only
 * a real colour change invalidates the area.
 */
#include "graphics/ColorDrawer.h"

#include "graphics/DrawingHelpers.h"

namespace Tavrel {
namespace Graphics {

CColorDrawer::CColorDrawer(const CColor& color, bool hitTest) : m_color(color), m_hitTest(hitTest), m_opacity(1.0) {}

void CColorDrawer::Draw(IDrawSurface& surface) const
{
    // No state is saved here, so the surface keeps this source and the rectangle as its path
    // afterwards.
    Draw::SetSourceColor(surface, m_color, m_opacity);
    Draw::FillRectangle(surface, Core::C2DRectangle(Core::C2DPoint(0, 0), GetSize()));
}

bool CColorDrawer::HitTest(const Core::C2DPoint&) const { return m_hitTest; }

bool CColorDrawer::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

bool CColorDrawer::IsTransparent() const { return false; }

void CColorDrawer::SetColor(const CColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    InvalidateAll();
}

} // namespace Graphics
} // namespace Tavrel
