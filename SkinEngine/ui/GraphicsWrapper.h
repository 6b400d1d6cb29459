#pragma once

// A look that stands in for another one, exchangeable at any time: the
// sub-skin widget's, whose skin brings its own background. Every operation
// goes to the wrapped look; without one the wrapper draws nothing, is never
// hit, is transparent, has size 0 x 0 and applies opacity itself (there is
// nothing to composite). Its invalidate and size-changed events are its
// own and forward those of the look wrapped at the time, so listeners stay
// connected across exchanges.
//
// GUI thread only.

#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/GraphicsObject.h"

namespace Tavrel {
namespace AppEngine {

class GraphicsWrapper : public virtual Graphics::I2DGraphics
{
public:
    GraphicsWrapper();
    GraphicsWrapper(const GraphicsWrapper&) = delete;
    GraphicsWrapper& operator=(const GraphicsWrapper&) = delete;
    // Lets go of the wrapped look's events; the look is not deleted.
    ~GraphicsWrapper() override;

    // Wraps the look (null: none) and returns the previous one, which is
    // not deleted: whoever sets a look deletes what it gets back.
    Graphics::I2DGraphics* SetGraphics(Graphics::I2DGraphics* graphics);
    Graphics::I2DGraphics* GetGraphics() const { return m_graphics; }

    void Draw(Graphics::IDrawSurface& surface) const override;
    bool HitTest(const Core::C2DPoint& point) const override;
    bool SetOpacity(double opacity) override;
    Core::TIArgEventProvider<const Core::C2DRectangle&>& GetInvalidateEventProvider() override { return m_invalidate; }
    bool IsTransparent() const override;
    void SetSize(const Core::C2DSize& size) override;
    Core::C2DSize GetSize() const override;
    Core::IEventProvider& GetSizeChangedEventProvider() const override { return m_sizeChanged; }

private:
    void ForwardInvalidate(const Core::C2DRectangle& rectangle) { m_invalidate.Notify(rectangle); }
    void ForwardSizeChanged() { m_sizeChanged.Notify(); }

    Graphics::I2DGraphics* m_graphics = nullptr;
    Core::TArgCommand<GraphicsWrapper, const Core::C2DRectangle&> m_invalidateForwarder;
    Core::TCommand<GraphicsWrapper> m_sizeForwarder;
    mutable Core::CEventProvider m_sizeChanged;
    Core::TArgEventProvider<const Core::C2DRectangle&> m_invalidate;
};

} // namespace AppEngine
} // namespace Tavrel
