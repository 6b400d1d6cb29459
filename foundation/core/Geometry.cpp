#include "foundation/core/Geometry.h"

#include <algorithm>
#include <climits>

namespace Tavrel {
namespace Core {

namespace {

// Edges are computed in 64 bits so that rectangles near the int limits
// compare and combine without overflow.
typedef long long Edge;

inline Edge Right(const C2DRectangle& r) { return static_cast<Edge>(r.x) + r.width; }
inline Edge Bottom(const C2DRectangle& r) { return static_cast<Edge>(r.y) + r.height; }

// An extent of at least 0 that fits an int.
inline int NonNegativeExtent(Edge value)
{
    if (value < 0)
        return 0;
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

inline int ClampToInt(Edge value)
{
    if (value < INT_MIN)
        return INT_MIN;
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

// Cuts the span [start, start + extent) by [otherStart, otherEnd) along one
// axis, for an `other` that spans the rectangle fully along the other axis.
void CutSpan(int& start, int& extent, Edge otherStart, Edge otherEnd)
{
    const Edge end = static_cast<Edge>(start) + extent;
    if (start < otherStart && otherEnd >= end && otherStart < end) {
        // `other` covers the far part: keep the near part.
        extent = NonNegativeExtent(otherStart - start);
    } else if (start >= otherStart && start < otherEnd) {
        // `other` covers the near part: start where it ends. When it covers
        // everything the extent goes negative and is clamped to 0 below.
        const Edge newExtent = end - otherEnd;
        start = ClampToInt(otherEnd);
        extent = NonNegativeExtent(newExtent);
    }
}

} // namespace

bool C2DPoint::IsInside(const C2DRectangle& rectangle) const
{
    return x >= rectangle.x && y >= rectangle.y && x < Right(rectangle) && y < Bottom(rectangle);
}

C2DRectangle& C2DRectangle::Normalize()
{
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    return *this;
}

C2DRectangle C2DRectangle::GetIntersection(const C2DRectangle& other) const
{
    C2DRectangle result;
    result.x = std::max(x, other.x);
    result.y = std::max(y, other.y);
    result.width = NonNegativeExtent(std::min(Right(*this), Right(other)) - result.x);
    result.height = NonNegativeExtent(std::min(Bottom(*this), Bottom(other)) - result.y);
    return result;
}

C2DRectangle& C2DRectangle::Union(const C2DRectangle& other)
{
    const Edge right = std::max(Right(*this), Right(other));
    const Edge bottom = std::max(Bottom(*this), Bottom(other));
    x = std::min(x, other.x);
    y = std::min(y, other.y);
    width = NonNegativeExtent(right - x);
    height = NonNegativeExtent(bottom - y);
    return *this;
}

C2DRectangle& C2DRectangle::Subtract(const C2DRectangle& other)
{
    if (other.x <= x && Right(*this) <= Right(other)) {
        CutSpan(y, height, other.y, Bottom(other));
    } else if (other.y <= y && Bottom(*this) <= Bottom(other)) {
        CutSpan(x, width, other.x, Right(other));
    }
    if (width < 0)
        width = 0;
    if (height < 0)
        height = 0;
    return *this;
}

} // namespace Core
} // namespace Tavrel
