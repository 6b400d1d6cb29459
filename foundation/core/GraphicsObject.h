#pragma once

// Graphics objects: the look of a widget, something that draws itself on a
// draw surface, answers whether a point hits it, may take an opacity, has a
// size, and announces when part of it needs redrawing and when its size
// changed.
//
// The interfaces live here, below every layer that holds graphics objects
// (the data model's actions carry one as their icon), and depend on nothing
// but the geometry and events of this library; the draw surface they draw
// on, the common base class and the drawers belong to the graphics layer
// (graphics/).

#include "foundation/core/EventProvider.h"
#include "foundation/core/Geometry.h"

namespace Tavrel {
namespace Graphics {

class IDrawSurface;

class I2DDrawer
{
public:
    // Draws the object with its top-left corner at the surface's current
    // origin; the caller has translated and clipped the surface.
    virtual void Draw(IDrawSurface& surface) const = 0;
    // Whether the point, relative to the object's top-left corner, belongs
    // to the object for the mouse.
    virtual bool HitTest(const Core::C2DPoint& point) const = 0;
    // True when the object stores the opacity (0 transparent ... 1 opaque)
    // and applies it whenever it draws; false when it cannot, and the caller
    // must composite it itself.
    virtual bool SetOpacity(double opacity) = 0;
    virtual ~I2DDrawer() = default;
};

class IConst2DSize
{
public:
    virtual Core::C2DSize GetSize() const = 0;
    // Notified after the size changed; the event carries no argument.
    virtual Core::IEventProvider& GetSizeChangedEventProvider() const = 0;
    virtual ~IConst2DSize() = default;
};

class I2DSize : public virtual IConst2DSize
{
public:
    virtual void SetSize(const Core::C2DSize& size) = 0;
};

class I2DGraphics : public virtual I2DDrawer, public virtual I2DSize
{
public:
    // Listeners receive the rectangle, in the object's own coordinates, that
    // must be redrawn.
    virtual Core::TIArgEventProvider<const Core::C2DRectangle&>& GetInvalidateEventProvider() = 0;
    // True when the object does not cover its whole rectangle with opaque
    // pixels, so that what lies beneath shows through.
    virtual bool IsTransparent() const = 0;
};

} // namespace Graphics
} // namespace Tavrel
