#pragma once

// The simplest drawer: fills its area with one colour, at its opacity.
// Widgets and dialogs use it as a plain background; its hit-test answer is
// fixed at construction, so that a background can catch the mouse or let
// it through.

#include "foundation/core/Color.h"
#include "graphics/GraphicsBase.h"

namespace Tavrel {
namespace Graphics {

class CColorDrawer : public C2DGraphicsBase
{
public:
    // Size 0 x 0, opacity 1.
    CColorDrawer(const CColor& color, bool hitTest);

    // Fills {0, 0, width, height}: a plain RGB source at opacity 1 or
    // more, an RGBA one below.
    void Draw(IDrawSurface& surface) const override;
    // The constructor's answer, for any point.
    bool HitTest(const Core::C2DPoint& point) const override;
    // Stored unchanged; invalidates nothing.
    bool SetOpacity(double opacity) override;
    // False, whatever the opacity.
    bool IsTransparent() const override;

    // A different colour is stored and invalidates the whole area.
    void SetColor(const CColor& color);
    const CColor& GetColor() const { return m_color; }

private:
    CColor m_color;
    bool m_hitTest;
    double m_opacity;
};

} // namespace Graphics
} // namespace Tavrel
