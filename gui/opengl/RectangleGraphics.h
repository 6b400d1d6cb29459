#pragma once

// The outline frame that the XY zoom-selection pad draws: a one-pixel
// rectangle through the centres of the outermost pixels of its area.

#include "foundation/core/Color.h"
#include "graphics/GraphicsBase.h"

namespace Tavrel {
namespace Graphics {

class C2DRectangleGraphics : public C2DGraphicsBase
{
public:
    // White, line style 0, opacity 1, size 0 x 0.
    C2DRectangleGraphics();

    // Nothing for a size of 0 x 0.
    void Draw(IDrawSurface& surface) const override;
    bool HitTest(const Core::C2DPoint&) const override { return false; }
    // Stored; the outline applies it itself.
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override { return true; }

    // A change is stored and invalidates the whole area.
    void SetColor(const CColor& color);
    void SetLineStyle(int style);
    const CColor& GetColor() const { return m_color; }

private:
    CColor m_color;
    int m_lineStyle;
    double m_opacity;
};

} // namespace Graphics
} // namespace Tavrel
