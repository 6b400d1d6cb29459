/*
 * Checks the integer geometry value types by running small tables of inputs through one operation
 * each and comparing the results with expected values. Rectangles are half-open: a point on the
 * left or top edge is inside, one at x + width or y + height is not, and the other expectations
 * build on that. The PrintTo overloads sit in the namespace of the types because GoogleTest finds
 * them by argument-dependent lookup when it formats a failed comparison. The tests share no state,
 * so they can run in any order.
 */
#include "foundation/core/Geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

namespace Tavrel {
namespace Core {

// Readable failure messages for the value types.
void PrintTo(const C2DRectangle& r, std::ostream* os)
{
    *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
void PrintTo(const C2DPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
void PrintTo(const C2DVector& v, std::ostream* os) { *os << "<" << v.dx << ", " << v.dy << ">"; }

} // namespace Core
} // namespace Tavrel

using namespace Tavrel::Core;

namespace {

TEST(GeometryTest, RectangleFromCornersIncludesBothCorners)
{
    // Both corners belong to the result, so each extent is the difference plus one: 0 to 9 gives
    // width 10, -5 to 0 gives height 6, and two equal corners give a 1 by 1 rectangle, not an
    // empty one.
    struct Case {
        C2DPoint first, second;
        C2DRectangle expected;
    } const cases[] = {
        {C2DPoint(2, 3), C2DPoint(2, 3), C2DRectangle(2, 3, 1, 1)},
        {C2DPoint(0, 0), C2DPoint(9, 4), C2DRectangle(0, 0, 10, 5)},
        {C2DPoint(-5, -5), C2DPoint(-1, 0), C2DRectangle(-5, -5, 5, 6)},
    };
    for (const Case& c : cases) {
        const C2DRectangle r(c.first, c.second);
        EXPECT_EQ(r, c.expected);
        EXPECT_TRUE(c.first.IsInside(r));
        // This holds only because of the added one; with a plain difference the second corner
        // would lie on the excluded right and bottom edges.
        EXPECT_TRUE(c.second.IsInside(r));
    }
}

TEST(GeometryTest, IsInsideKeepsLeftTopEdgesAndExcludesRightBottom)
{
    // With x = 0 and width 10 the accepted values are 0 to 9, so 9 is in while 10 and -1 are out.
    // Each failing point breaks the rule on one axis only, which shows that both axes are checked.
    const C2DRectangle r(0, 0, 10, 10);
    struct Case {
        C2DPoint point;
        bool inside;
    } const cases[] = {
        {C2DPoint(0, 0), true},   {C2DPoint(9, 9), true},   {C2DPoint(10, 5), false},
        {C2DPoint(5, 10), false}, {C2DPoint(-1, 5), false}, {C2DPoint(5, -1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.point.IsInside(r), c.inside) << c.point.x << "," << c.point.y;

    // The point meets the left edge, but with width 0 no x can be at or after 0 and also before 0.
    EXPECT_FALSE(C2DPoint(0, 0).IsInside(C2DRectangle(0, 0, 0, 10))) << "an empty rectangle holds nothing";
    // Edges near the int limit do not wrap around.
    EXPECT_TRUE(C2DPoint(INT_MAX - 1, 0).IsInside(C2DRectangle(INT_MAX - 5, 0, 100, 1)));
}

TEST(GeometryTest, NormalizeFlipsNegativeExtents)
{
    // A negative extent moves the origin by that amount and then changes sign: x 10 with width -4
    // covers the same span as x 6 with width 4. Each axis is handled separately, and positive
    // extents stay as they are.
    struct Case {
        C2DRectangle input, expected;
    } const cases[] = {
        {C2DRectangle(10, 10, -4, 6), C2DRectangle(6, 10, 4, 6)},
        {C2DRectangle(10, 10, 4, -6), C2DRectangle(10, 4, 4, 6)},
        {C2DRectangle(0, 0, -1, -1), C2DRectangle(-1, -1, 1, 1)},
        {C2DRectangle(1, 2, 3, 4), C2DRectangle(1, 2, 3, 4)},
    };
    for (const Case& c : cases) {
        C2DRectangle r = c.input;
        EXPECT_EQ(r.Normalize(), c.expected);
    }
}

TEST(GeometryTest, IntersectionTable)
{
    // The result starts at the larger left and top and ends at the smaller right and bottom. In
    // the last case x runs from 5 to 10, giving width 5, while y would run from 20 to 10, giving
    // height 0. An empty result can therefore keep one nonzero extent.
    struct Case {
        C2DRectangle a, b, expected;
    } const cases[] = {
        // Disjoint: position stays as computed, extents clamp to 0.
        {C2DRectangle(0, 0, 10, 10), C2DRectangle(20, 20, 5, 5), C2DRectangle(20, 20, 0, 0)},
        {C2DRectangle(0, 0, 10, 10), C2DRectangle(5, 5, 10, 10), C2DRectangle(5, 5, 5, 5)},
        // Touching edges share nothing.
        {C2DRectangle(0, 0, 10, 10), C2DRectangle(10, 0, 5, 10), C2DRectangle(10, 0, 0, 10)},
        // Containment gives the inner rectangle.
        {C2DRectangle(0, 0, 10, 10), C2DRectangle(2, 3, 4, 5), C2DRectangle(2, 3, 4, 5)},
        {C2DRectangle(2, 3, 4, 5), C2DRectangle(0, 0, 10, 10), C2DRectangle(2, 3, 4, 5)},
        // Overlap in one direction only.
        {C2DRectangle(0, 0, 10, 10), C2DRectangle(5, 20, 10, 10), C2DRectangle(5, 20, 5, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.GetIntersection(c.b), c.expected);
}

TEST(GeometryTest, UnionTable)
{
    // The union is the bounding box of both inputs, including area that neither covers: 20 to 25
    // joined with 0 to 1 gives 0 to 25.
    struct Case {
        C2DRectangle a, b, expected;
    } const cases[] = {
        {C2DRectangle(0, 0, 10, 10), C2DRectangle(5, 5, 10, 10), C2DRectangle(0, 0, 15, 15)},
        {C2DRectangle(0, 0, 10, 10), C2DRectangle(2, 2, 3, 3), C2DRectangle(0, 0, 10, 10)},
        {C2DRectangle(20, 20, 5, 5), C2DRectangle(0, 0, 1, 1), C2DRectangle(0, 0, 25, 25)},
        // An empty rectangle is not skipped: its position takes part.
        {C2DRectangle(10, 10, 5, 5), C2DRectangle(0, 0, 0, 0), C2DRectangle(0, 0, 15, 15)},
    };
    for (const Case& c : cases) {
        C2DRectangle r = c.a;
        EXPECT_EQ(r.Union(c.b), c.expected);
    }
}

TEST(GeometryTest, SubtractTable)
{
    // Subtraction changes the base only if what remains is a single rectangle, so the other
    // rectangle must span the base fully on one axis and reach an edge on the other. For example,
    // x from -3 to 2 over the full height leaves x 2 and width 10 - 2 = 8.
    const C2DRectangle base(0, 0, 10, 10);
    struct Case {
        C2DRectangle other, expected;
    } const cases[] = {
        // Top band removed.
        {C2DRectangle(0, 0, 10, 4), C2DRectangle(0, 4, 10, 6)},
        // Bottom band removed.
        {C2DRectangle(-2, 6, 14, 10), C2DRectangle(0, 0, 10, 6)},
        // Right part removed.
        {C2DRectangle(6, -5, 10, 20), C2DRectangle(0, 0, 6, 10)},
        // Left part removed.
        {C2DRectangle(-3, 0, 5, 10), C2DRectangle(2, 0, 8, 10)},
        // Hole in the middle would leave two pieces: nothing changes.
        {C2DRectangle(2, 2, 3, 3), C2DRectangle(0, 0, 10, 10)},
        // Full-width band in the middle: also two pieces.
        {C2DRectangle(0, 3, 10, 2), C2DRectangle(0, 0, 10, 10)},
        // Partial overlap in both directions: nothing changes.
        {C2DRectangle(5, 5, 10, 10), C2DRectangle(0, 0, 10, 10)},
        // Disjoint.
        {C2DRectangle(0, 20, 10, 5), C2DRectangle(0, 0, 10, 10)},
        // Fully covered: height 0 at other's bottom.
        {C2DRectangle(-1, -1, 20, 20), C2DRectangle(0, 19, 10, 0)},
    };
    for (const Case& c : cases) {
        // Subtract is judged by what it leaves in the object, so every case needs a fresh copy of
        // the base.
        C2DRectangle r = base;
        r.Subtract(c.other);
        EXPECT_EQ(r, c.expected) << "other (" << c.other.x << ", " << c.other.y << ", " << c.other.width << ", "
                                 << c.other.height << ")";
    }
}

TEST(GeometryTest, MovingValues)
{
    C2DPoint p(1, 2);
    p += C2DVector(3, -4);
    EXPECT_EQ(p, C2DPoint(4, -2));

    C2DRectangle r(1, 2, 3, 4);
    r += C2DVector(-1, 1);
    EXPECT_EQ(r, C2DRectangle(0, 3, 3, 4));

    C2DSegment s(C2DPoint(0, 0), C2DPoint(5, 5));
    s += C2DVector(1, 2);
    EXPECT_EQ(s.first, C2DPoint(1, 2));
    EXPECT_EQ(s.second, C2DPoint(6, 7));

    // The box starts at centre minus radius, 10 - 3 = 7, and its side is twice the radius, 6,
    // without the extra one that the corner constructor adds.
    C2DCircle circle(C2DPoint(10, 10), 3);
    EXPECT_EQ(circle.GetBoundingRectangle(), C2DRectangle(7, 7, 6, 6));
    circle += C2DVector(-10, 0);
    EXPECT_EQ(circle.GetBoundingRectangle(), C2DRectangle(-3, 7, 6, 6));
}

TEST(GeometryTest, VectorBetweenPointsAndNegate)
{
    // The vector is the second point minus the first: 4 - 1 = 3 and -1 - 1 = -2.
    C2DVector v(C2DPoint(1, 1), C2DPoint(4, -1));
    EXPECT_EQ(v, C2DVector(3, -2));
    // Taken before Negate, so the later inequality proves that Negate changes the vector itself
    // and not just its return value.
    const C2DVector copy(v);
    EXPECT_EQ(v.Negate(), C2DVector(-3, 2));
    EXPECT_NE(v, copy);
    EXPECT_EQ(C2DSize(3, 4), C2DSize(3, 4));
    EXPECT_NE(C2DSize(3, 4), C2DSize(4, 3));
    EXPECT_TRUE(C2DDoublePoint(0.5, 1.5) == C2DDoublePoint(0.5, 1.5));
    EXPECT_FALSE(C2DDoublePoint(0.5, 1.5) == C2DDoublePoint(0.5, 2.5));
}

} // namespace
