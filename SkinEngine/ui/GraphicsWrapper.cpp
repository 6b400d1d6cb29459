/*
 * Lets the look behind a widget be exchanged while callers and listeners keep the same object.
 * Only SetGraphics changes the wrapped look, and it moves the two event forwarders along with it.
 */
#include "SkinEngine/ui/GraphicsWrapper.h"

namespace Tavrel {
namespace AppEngine {

GraphicsWrapper::GraphicsWrapper()
    : m_invalidateForwarder(this, &GraphicsWrapper::ForwardInvalidate),
      m_sizeForwarder(this, &GraphicsWrapper::ForwardSizeChanged)
{
}

// A look still wrapped here must still exist, because its event providers are used to disconnect.
// Unwrap it with null before deleting it.
GraphicsWrapper::~GraphicsWrapper() { SetGraphics(nullptr); }

Graphics::I2DGraphics* GraphicsWrapper::SetGraphics(Graphics::I2DGraphics* graphics)
{
    Graphics::I2DGraphics* previous = m_graphics;
    if (previous != nullptr)
    {
        // Disconnecting comes before connecting, so setting the same look again leaves it
        // connected once.
        previous->GetInvalidateEventProvider().DisconnectAll(&m_invalidateForwarder);
        previous->GetSizeChangedEventProvider().DisconnectAll(&m_sizeForwarder);
    }
    m_graphics = graphics;
    if (graphics != nullptr)
    {
        graphics->GetInvalidateEventProvider().Connect(m_invalidateForwarder);
        graphics->GetSizeChangedEventProvider().Connect(m_sizeForwarder);
    }
    return previous;
}

void GraphicsWrapper::Draw(Graphics::IDrawSurface& surface) const
{
    if (m_graphics != nullptr)
        m_graphics->Draw(surface);
}

bool GraphicsWrapper::HitTest(const Core::C2DPoint& point) const
{
    return m_graphics != nullptr && m_graphics->HitTest(point);
}

bool GraphicsWrapper::SetOpacity(double opacity) { return m_graphics == nullptr || m_graphics->SetOpacity(opacity); }

bool GraphicsWrapper::IsTransparent() const { return m_graphics == nullptr || m_graphics->IsTransparent(); }

// Without a look the size is dropped, not kept for the next one.
void GraphicsWrapper::SetSize(const Core::C2DSize& size)
{
    if (m_graphics != nullptr)
        m_graphics->SetSize(size);
}

Core::C2DSize GraphicsWrapper::GetSize() const
{
    return m_graphics != nullptr ? m_graphics->GetSize() : Core::C2DSize(0, 0);
}

} // namespace AppEngine
} // namespace Tavrel
