/*
 * Tests the shape calls for union, intersection, offset, emptiness, null arguments and copying.
 * Two helpers read results back: Bounds returns the bounding rectangle, and Covers asks whether
 * one unit square meets the shape. The mutating tests pass one shape as both input and result, so
 * they also check that a call may overwrite its own operand. Each test releases the shapes it
 * creates.
 */
#include "platform/carbon/HIShape.h"

#include <gtest/gtest.h>

namespace {

CGRect Bounds(HIShapeRef shape)
{
    CGRect bounds;
    HIShapeGetBounds(shape, &bounds);
    return bounds;
}

// The area of the shape inside the rectangle, from the bounds of pieces:
// a shape of disjoint rectangles must give every point once.
bool Covers(HIShapeRef shape, CGFloat x, CGFloat y)
{
    // The probe is the unit square whose corner is (x, y), so integer coordinates name one cell of
    // a grid.
    const CGRect pixel = CGRectMake(x, y, 1, 1);
    HIShapeRef probe = HIShapeCreateWithRect(&pixel);
    HIShapeRef common = HIShapeCreateIntersection(shape, probe);
    const bool covered = !HIShapeIsEmpty(common);
    CFRelease(common);
    CFRelease(probe);
    return covered;
}

TEST(HIShapeTest, UnionsOfOverlappingRectanglesCoverExactlyTheirPoints)
{
    const CGRect a = CGRectMake(0, 0, 4, 4);
    const CGRect b = CGRectMake(2, 2, 4, 4);
    HIMutableShapeRef shape = HIShapeCreateMutableWithRect(&a);
    HIShapeRef other = HIShapeCreateWithRect(&b);
    EXPECT_EQ(noErr, HIShapeUnion(shape, other, shape));
    // The grid runs one cell past the union's far edge at 6, so row and column 6 must be
    // uncovered. Cell (4, 1) lies in the bounding box but in neither rectangle, so a union kept
    // only as its bounds would fail there.
    for (int y = 0; y < 7; ++y)
    {
        for (int x = 0; x < 7; ++x)
        {
            const bool inA = x < 4 && y < 4;
            const bool inB = x >= 2 && x < 6 && y >= 2 && y < 6;
            EXPECT_EQ(inA || inB, Covers(shape, x, y)) << x << ", " << y;
        }
    }
    const CGRect bounds = Bounds(shape);
    EXPECT_EQ(6.0f, bounds.size.width);
    CFRelease(other);
    CFRelease(shape);
}

TEST(HIShapeTest, IntersectAndOffsetWorkInPlace)
{
    const CGRect a = CGRectMake(0.5f, 0, 10, 10);
    const CGRect b = CGRectMake(5, 5, 10, 10);
    HIMutableShapeRef shape = HIShapeCreateMutableWithRect(&a);
    HIShapeRef other = HIShapeCreateWithRect(&b);
    EXPECT_EQ(noErr, HIShapeIntersect(shape, other, shape));
    EXPECT_EQ(noErr, HIShapeOffset(shape, -5, 0.25f));
    // In x, 0.5 to 10.5 meets 5 to 15 in 5 to 10.5, which is 5.5 wide and moves by -5 to 0. In y,
    // the common part 5 to 10 moves by 0.25 to 5.25.
    const CGRect bounds = Bounds(shape);
    EXPECT_EQ(0.0f, bounds.origin.x);
    EXPECT_EQ(5.25f, bounds.origin.y);
    EXPECT_EQ(5.5f, bounds.size.width);
    EXPECT_EQ(5.0f, bounds.size.height);
    CFRelease(other);
    CFRelease(shape);
}

TEST(HIShapeTest, EmptyAndNullShapes)
{
    HIMutableShapeRef empty = HIShapeCreateMutable();
    EXPECT_TRUE(HIShapeIsEmpty(empty));
    EXPECT_TRUE(HIShapeIsEmpty(nullptr));
    const CGRect bounds = Bounds(empty);
    EXPECT_EQ(0.0f, bounds.size.width);
    // Zero width makes the rectangle empty even though its height is 5.
    const CGRect flat = CGRectMake(3, 3, 0, 5);
    HIShapeRef line = HIShapeCreateWithRect(&flat);
    EXPECT_TRUE(HIShapeIsEmpty(line));
    EXPECT_EQ(paramErr, HIShapeUnion(empty, nullptr, empty));
    EXPECT_EQ(paramErr, HIShapeOffset(nullptr, 1, 1));
    EXPECT_EQ(nullptr, HIShapeGetBounds(empty, nullptr));
    EXPECT_EQ(nullptr, HIShapeCreateMutableCopy(nullptr));
    CFRelease(line);
    CFRelease(empty);
}

TEST(HIShapeTest, CopiesAreIndependent)
{
    const CGRect a = CGRectMake(0, 0, 2, 2);
    HIMutableShapeRef shape = HIShapeCreateMutableWithRect(&a);
    HIMutableShapeRef copy = HIShapeCreateMutableCopy(shape);
    HIShapeOffset(copy, 10, 0);
    EXPECT_EQ(0.0f, Bounds(shape).origin.x);
    EXPECT_EQ(10.0f, Bounds(copy).origin.x);
    CFRelease(copy);
    CFRelease(shape);
}

} // namespace
