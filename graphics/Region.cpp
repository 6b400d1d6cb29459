/*
 * Keeps a set of pixels in a mutable platform shape, turning integer rectangles into float ones on
 * the way in and bounds back into integers on the way out. Intersect and Union wrap the given
 * rectangle in a temporary shape, combine it into the member and release it. Every operation tests
 * for a null shape first, so a region without one simply stays empty.
 */
#include "graphics/Region.h"

#include "graphics/BitmapContext.h"

namespace Tavrel {
namespace Graphics {

namespace {

CGRect ToCGRect(const Core::C2DRectangle& r)
{
    return CGRectMake(static_cast<CGFloat>(r.x), static_cast<CGFloat>(r.y), static_cast<CGFloat>(r.width),
                      static_cast<CGFloat>(r.height));
}

Core::C2DRectangle BoundsOf(HIShapeRef shape)
{
    if (shape == nullptr)
        return Core::C2DRectangle(0, 0, 0, 0);
    CGRect bounds;
    HIShapeGetBounds(shape, &bounds);
    // Adding 0.5 before the cast rounds the size: a width of 9.6 gives 10 and 9.4 gives 9, while
    // an x of 3.9 gives 3.
    return Core::C2DRectangle(static_cast<int>(bounds.origin.x), static_cast<int>(bounds.origin.y),
                              static_cast<int>(bounds.size.width + 0.5f), static_cast<int>(bounds.size.height + 0.5f));
}

} // namespace

CSimple2DRegion::CSimple2DRegion(HIMutableShapeRef shape, bool owned) : m_shape(shape), m_owned(owned) {}

CSimple2DRegion::CSimple2DRegion(const Core::C2DRectangle& rectangle) : m_shape(nullptr), m_owned(true)
{
    const CGRect rect = ToCGRect(rectangle);
    m_shape = HIShapeCreateMutableWithRect(&rect);
}

CSimple2DRegion::~CSimple2DRegion()
{
    if (m_owned)
        SafeRelease(m_shape);
}

Core::C2DRectangle CSimple2DRegion::GetBounds() const { return BoundsOf(m_shape); }

bool CSimple2DRegion::IsEmpty() const { return m_shape == nullptr || HIShapeIsEmpty(m_shape); }

ISimple2DRegion* CSimple2DRegion::Clone() const
{
    // The clone gets a real shape of zero size, so unlike its source it can grow through Union.
    if (m_shape == nullptr)
        return new CSimple2DRegion(Core::C2DRectangle(0, 0, 0, 0));
    // The clone owns its copy even when this region only borrows its shape.
    return new CSimple2DRegion(HIShapeCreateMutableCopy(m_shape), true);
}

void CSimple2DRegion::Intersect(const Core::C2DRectangle& rectangle)
{
    if (m_shape == nullptr)
        return;
    const CGRect rect = ToCGRect(rectangle);
    HIShapeRef other = HIShapeCreateWithRect(&rect);
    // The member is operand and result at once, so the handle from GetShape stays the same.
    HIShapeIntersect(m_shape, other, m_shape);
    SafeRelease(other);
}

void CSimple2DRegion::Union(const Core::C2DRectangle& rectangle)
{
    if (m_shape == nullptr)
        return;
    const CGRect rect = ToCGRect(rectangle);
    HIShapeRef other = HIShapeCreateWithRect(&rect);
    HIShapeUnion(m_shape, other, m_shape);
    SafeRelease(other);
}

void CSimple2DRegion::Offset(const Core::C2DVector& offset)
{
    if (m_shape != nullptr)
        HIShapeOffset(m_shape, static_cast<CGFloat>(offset.dx), static_cast<CGFloat>(offset.dy));
}

Core::C2DRectangle CSimple2DRegion::GetIntersectionBounds(const Core::C2DRectangle& rectangle) const
{
    if (m_shape == nullptr)
        return Core::C2DRectangle(0, 0, 0, 0);
    const CGRect rect = ToCGRect(rectangle);
    HIShapeRef other = HIShapeCreateWithRect(&rect);
    // The overlap goes into a new shape, which leaves the region as it is. A region {0, 0, 10, 10}
    // and a rectangle {6, 6, 10, 10} give {6, 6, 4, 4}.
    HIShapeRef common = HIShapeCreateIntersection(m_shape, other);
    const Core::C2DRectangle bounds = BoundsOf(common);
    SafeRelease(common);
    SafeRelease(other);
    return bounds;
}

} // namespace Graphics
} // namespace Tavrel
