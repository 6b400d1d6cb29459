#pragma once

// Regions: sets of pixels made of rectangles, to collect and clip the areas
// to redraw, kept in a platform shape (single-precision floats) with
// integer geometry outside.

#include "foundation/core/Geometry.h"
#include "platform/carbon/HIShape.h"

namespace Tavrel {
namespace Graphics {

class ISimple2DRegion
{
public:
    virtual Core::C2DRectangle GetBounds() const = 0;
    virtual bool IsEmpty() const = 0;
    // A new region, owned by the caller.
    virtual ISimple2DRegion* Clone() const = 0;
    virtual void Intersect(const Core::C2DRectangle& rectangle) = 0;
    virtual void Offset(const Core::C2DVector& offset) = 0;
    // The bounds of the intersection with the rectangle; the region stays.
    virtual Core::C2DRectangle GetIntersectionBounds(const Core::C2DRectangle& rectangle) const = 0;
    virtual ~ISimple2DRegion() = default;
    virtual void Union(const Core::C2DRectangle& rectangle) = 0;
};

// Without a shape the region is empty, has bounds {0, 0, 0, 0} and ignores
// every change.
class CSimple2DRegion : public virtual ISimple2DRegion
{
public:
    // Adopts the shape (or null), releasing it at teardown when owned.
    CSimple2DRegion(HIMutableShapeRef shape, bool owned);
    // A new owned shape holding the rectangle.
    explicit CSimple2DRegion(const Core::C2DRectangle& rectangle);
    ~CSimple2DRegion() override;

    CSimple2DRegion(const CSimple2DRegion&) = delete;
    CSimple2DRegion& operator=(const CSimple2DRegion&) = delete;

    // Position truncated, size rounded.
    Core::C2DRectangle GetBounds() const override;
    bool IsEmpty() const override;
    ISimple2DRegion* Clone() const override;
    void Intersect(const Core::C2DRectangle& rectangle) override;
    void Offset(const Core::C2DVector& offset) override;
    Core::C2DRectangle GetIntersectionBounds(const Core::C2DRectangle& rectangle) const override;
    void Union(const Core::C2DRectangle& rectangle) override;

    HIMutableShapeRef GetShape() const { return m_shape; }

private:
    HIMutableShapeRef m_shape;
    bool m_owned;
};

} // namespace Graphics
} // namespace Tavrel
