#pragma once

// The common base of every drawer: a size with its changed event and the
// invalidate event (foundation/core/GraphicsObject.h has the interfaces).
// Derived drawers announce a needed redraw by notifying the invalidate
// event; the whole area is {0, 0, width, height}. The events do not own
// their listeners.

#include "foundation/core/EventProvider.h"
#include "foundation/core/GraphicsObject.h"

namespace Tavrel {
namespace Graphics {

class C2DGraphicsBase : public virtual I2DGraphics
{
public:
    C2DGraphicsBase() = default;
    ~C2DGraphicsBase() override = default;

    // Cannot take an opacity: false for every value, nothing stored.
    bool SetOpacity(double opacity) override;
    Core::TIArgEventProvider<const Core::C2DRectangle&>& GetInvalidateEventProvider() override;
    // A different size is stored and then notified once; an equal one
    // changes nothing. Never invalidates.
    void SetSize(const Core::C2DSize& size) override;
    Core::C2DSize GetSize() const override;
    Core::IEventProvider& GetSizeChangedEventProvider() const override;

protected:
    // Notifies the invalidate event with the whole area.
    void InvalidateAll();
    // Notifies the invalidate event with `rectangle` (widget coordinates).
    void Invalidate(const Core::C2DRectangle& rectangle);

private:
    Core::C2DSize m_size;
    mutable Core::CEventProvider m_sizeChanged;
    Core::TArgEventProvider<const Core::C2DRectangle&> m_invalidate;
};

} // namespace Graphics
} // namespace Tavrel
