/*
 * Keeps a drawer's size and passes resizes and redraw requests to listeners through two separate
 * events, so a drawer whose look depends on its size has to invalidate itself.
 */
#include "graphics/GraphicsBase.h"

namespace Tavrel {
namespace Graphics {

bool C2DGraphicsBase::SetOpacity(double) { return false; }

Core::TIArgEventProvider<const Core::C2DRectangle&>& C2DGraphicsBase::GetInvalidateEventProvider()
{
    return m_invalidate;
}

void C2DGraphicsBase::SetSize(const Core::C2DSize& size)
{
    if (size == m_size)
        return;
    // Stored before notifying, so a listener that calls GetSize gets the new size.
    m_size = size;
    m_sizeChanged.Notify();
}

Core::C2DSize C2DGraphicsBase::GetSize() const { return m_size; }

Core::IEventProvider& C2DGraphicsBase::GetSizeChangedEventProvider() const { return m_sizeChanged; }

void C2DGraphicsBase::InvalidateAll() { Invalidate(Core::C2DRectangle(Core::C2DPoint(0, 0), GetSize())); }

void C2DGraphicsBase::Invalidate(const Core::C2DRectangle& rectangle) { m_invalidate.Notify(rectangle); }

} // namespace Graphics
} // namespace Tavrel
