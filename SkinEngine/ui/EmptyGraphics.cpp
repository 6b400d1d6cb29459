/*
 * Gives an area without a picture its size and, when hit by area, a rectangle that takes the
 * mouse.
 */
#include "SkinEngine/ui/EmptyGraphics.h"

namespace Tavrel {
namespace Graphics {

C2DEmptyGraphics::C2DEmptyGraphics(const Core::C2DSize& size, bool transparent, bool hitByArea)
    : m_transparent(transparent), m_hitByArea(hitByArea)
{
    SetSize(size);
}

bool C2DEmptyGraphics::HitTest(const Core::C2DPoint& point) const
{
    if (!m_hitByArea)
        return false;
    const Core::C2DSize size = GetSize();
    // At width 10, x = 9 is inside and x = 10 is outside.
    return point.x >= 0 && point.x < size.width && point.y >= 0 && point.y < size.height;
}

} // namespace Graphics
} // namespace Tavrel
