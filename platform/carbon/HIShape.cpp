/*
 * Keeps an area as a list of disjoint rectangles and does set arithmetic on it. The create
 * functions and the operations that write a result fill the same kind of object, so the mutable
 * and immutable handles differ only in type. Union and intersection work on plain vectors in the
 * unnamed namespace, and the exported functions around them check the handles and store the
 * result. No step merges neighbouring rectangles, so the list describes the area but not in a
 * unique way.
 */
#include "platform/carbon/HIShape.h"

#include <algorithm>
#include <vector>

#include "platform/coregraphics/RectMath.h"
#include "platform/objc/Object.h"

// An empty list is the empty shape. Since no rectangle without area is stored, HIShapeIsEmpty
// needs only to look at the list and not at sizes.
struct HIShape : public Tavrel::Platform::CObject
{
    // Disjoint rectangles with both sides above 0.
    std::vector<CGRect> rects;
};

namespace {

using Tavrel::Platform::ObjectCast;

CGFloat Right(const CGRect& r) { return r.origin.x + r.size.width; }
CGFloat Bottom(const CGRect& r) { return r.origin.y + r.size.height; }

// Written as a negated "both above 0" so that a NaN side also counts as empty.
bool IsEmpty(const CGRect& r) { return !(r.size.width > 0 && r.size.height > 0); }

bool Intersection(const CGRect& a, const CGRect& b, CGRect& result)
{
    return Tavrel::Platform::IntersectRects(a, b, result);
}

// Appends the parts of `r` outside `cut` (at most four disjoint rectangles:
// the bands above and below it, and the pieces left and right of it).
void AppendDifference(const CGRect& r, const CGRect& cut, std::vector<CGRect>& out)
{
    CGRect common;
    if (!Intersection(r, cut, common))
    {
        out.push_back(r);
        return;
    }
    // The bands take the full width of `r`, the side pieces only the height of the common part, so
    // no corner is covered twice. For `r` (0, 0, 10, 10) and `cut` (3, 3, 4, 4) the pieces are (0,
    // 0, 10, 3), (0, 7, 10, 3), (0, 3, 3, 4) and (7, 3, 3, 4): 84 of 100, the cut being 16. The
    // strict comparisons leave out pieces of zero size.
    if (common.origin.y > r.origin.y)
        out.push_back(CGRectMake(r.origin.x, r.origin.y, r.size.width, common.origin.y - r.origin.y));
    if (Bottom(common) < Bottom(r))
        out.push_back(CGRectMake(r.origin.x, Bottom(common), r.size.width, Bottom(r) - Bottom(common)));
    if (common.origin.x > r.origin.x)
        out.push_back(CGRectMake(r.origin.x, common.origin.y, common.origin.x - r.origin.x, common.size.height));
    if (Right(common) < Right(r))
        out.push_back(CGRectMake(Right(common), common.origin.y, Right(r) - Right(common), common.size.height));
}

// The rectangles of `a` and `b` together, disjoint: every rectangle of `b`
// less what `a` already covers.
std::vector<CGRect> Union(const std::vector<CGRect>& a, const std::vector<CGRect>& b)
{
    std::vector<CGRect> result = a;
    for (const CGRect& added : b)
    {
        std::vector<CGRect> pieces{added};
        // After each pass `pieces` holds what is left of `added` outside the rectangles of `a`
        // seen so far. Comparing with `a` alone is enough, because the rectangles of `b` are
        // already disjoint from each other. With (0, 0, 10, 10) present, adding (5, 0, 10, 10)
        // leaves (10, 0, 5, 10).
        for (const CGRect& present : a)
        {
            std::vector<CGRect> rest;
            for (const CGRect& piece : pieces)
                AppendDifference(piece, present, rest);
            pieces.swap(rest);
        }
        result.insert(result.end(), pieces.begin(), pieces.end());
    }
    return result;
}

// Intersects every pair. The results are disjoint because two different pairs differ in at least
// one operand, whose rectangles do not overlap.
std::vector<CGRect> Intersection(const std::vector<CGRect>& a, const std::vector<CGRect>& b)
{
    std::vector<CGRect> result;
    for (const CGRect& x : a)
    {
        for (const CGRect& y : b)
        {
            CGRect common;
            if (Intersection(x, y, common))
                result.push_back(common);
        }
    }
    return result;
}

HIShape* NewShape(const CGRect* rect)
{
    HIShape* shape = new HIShape;
    if (rect != nullptr)
    {
        // Standardising comes before the empty test, or a rectangle with negative sides would be
        // dropped: (10, 10, -4, -6) becomes (6, 4, 4, 6). A null or empty rectangle still gives a
        // shape, only without rectangles.
        const CGRect r = Tavrel::Platform::StandardizedRect(*rect);
        if (!IsEmpty(r))
            shape->rects.push_back(r);
    }
    return shape;
}

const HIShape* AsShape(HIShapeRef shape) { return ObjectCast<HIShape>(shape); }

} // namespace

extern "C" {

HIShapeRef HIShapeCreateWithRect(const CGRect* rect) { return NewShape(rect); }

HIShapeRef HIShapeCreateIntersection(HIShapeRef first, HIShapeRef second)
{
    const HIShape* a = AsShape(first);
    const HIShape* b = AsShape(second);
    // Null means a bad operand; operands that merely do not meet give an empty shape instead.
    if (a == nullptr || b == nullptr)
        return nullptr;
    HIShape* shape = new HIShape;
    shape->rects = Intersection(a->rects, b->rects);
    return shape;
}

HIMutableShapeRef HIShapeCreateMutable() { return NewShape(nullptr); }

HIMutableShapeRef HIShapeCreateMutableWithRect(const CGRect* rect) { return NewShape(rect); }

HIMutableShapeRef HIShapeCreateMutableCopy(HIShapeRef original)
{
    const HIShape* source = AsShape(original);
    if (source == nullptr)
        return nullptr;
    HIShape* shape = new HIShape;
    shape->rects = source->rects;
    return shape;
}

bool HIShapeIsEmpty(HIShapeRef shape)
{
    const HIShape* s = AsShape(shape);
    return s == nullptr || s->rects.empty();
}

CGRect* HIShapeGetBounds(HIShapeRef shape, CGRect* bounds)
{
    if (bounds == nullptr)
        return nullptr;
    *bounds = CGRectMake(0, 0, 0, 0);
    const HIShape* s = AsShape(shape);
    if (s == nullptr || s->rects.empty())
        return bounds;
    // Starts from the first rectangle and not from zeros, which would pull the point (0, 0) into
    // the bounds of every shape.
    CGFloat x1 = s->rects[0].origin.x, y1 = s->rects[0].origin.y;
    CGFloat x2 = Right(s->rects[0]), y2 = Bottom(s->rects[0]);
    for (const CGRect& r : s->rects)
    {
        x1 = std::min(x1, r.origin.x);
        y1 = std::min(y1, r.origin.y);
        x2 = std::max(x2, Right(r));
        y2 = std::max(y2, Bottom(r));
    }
    *bounds = CGRectMake(x1, y1, x2 - x1, y2 - y1);
    return bounds;
}

OSStatus HIShapeIntersect(HIShapeRef first, HIShapeRef second, HIMutableShapeRef result)
{
    const HIShape* a = AsShape(first);
    const HIShape* b = AsShape(second);
    HIShape* out = ObjectCast<HIShape>(result);
    if (a == nullptr || b == nullptr || out == nullptr)
        return paramErr;
    // The new list is complete before it is assigned, which is why `out` may be `a` or `b`.
    out->rects = Intersection(a->rects, b->rects);
    return noErr;
}

OSStatus HIShapeUnion(HIShapeRef first, HIShapeRef second, HIMutableShapeRef result)
{
    const HIShape* a = AsShape(first);
    const HIShape* b = AsShape(second);
    HIShape* out = ObjectCast<HIShape>(result);
    if (a == nullptr || b == nullptr || out == nullptr)
        return paramErr;
    out->rects = Union(a->rects, b->rects);
    return noErr;
}

OSStatus HIShapeOffset(HIMutableShapeRef shape, CGFloat dx, CGFloat dy)
{
    HIShape* s = ObjectCast<HIShape>(shape);
    if (s == nullptr)
        return paramErr;
    // Only origins change, all by the same distance, so the list needs no new splitting.
    for (CGRect& r : s->rects)
    {
        r.origin.x += dx;
        r.origin.y += dy;
    }
    return noErr;
}

} // extern "C"
