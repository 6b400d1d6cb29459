#pragma once

// A look that draws nothing: the empty area of a WIDGET element, the
// background of a skin or sub-skin that has none. It may still take the
// mouse inside its rectangle (hit by area), 0 <= x < width and
// 0 <= y < height, so an empty look of size 0 x 0 is never hit.

#include "graphics/GraphicsBase.h"

namespace Tavrel {
namespace Graphics {

class C2DEmptyGraphics : public C2DGraphicsBase
{
public:
    C2DEmptyGraphics(const Core::C2DSize& size, bool transparent, bool hitByArea);

    void Draw(IDrawSurface&) const override {}
    bool HitTest(const Core::C2DPoint& point) const override;
    // Nothing to composite: the opacity counts as applied.
    bool SetOpacity(double) override { return true; }
    bool IsTransparent() const override { return m_transparent; }

private:
    bool m_transparent;
    bool m_hitByArea;
};

} // namespace Graphics
} // namespace Tavrel
