/*
 * Drives a region built from rectangles through its changes and compares its bounds and emptiness
 * with worked values. A table applies one change per case to the same starting rectangle; the
 * separate tests cover queries, gaps between parts, clones, a null shape and the ownership of a
 * shape passed in. Rectangles read as x, y, width, height, so (10, 20, 30, 40) reaches to x 40 and
 * y 60.
 */
#include "graphics/Region.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace Tavrel {
namespace Graphics {
namespace {

using Core::C2DRectangle;
using Core::C2DVector;

struct RegionCase
{
    // Also becomes the suffix of the generated test name, so it must be unique and keep to
    // letters, digits and underscores.
    const char* name;
    std::function<void(ISimple2DRegion&)> change;
    C2DRectangle bounds;
    bool empty;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.name; }

class RegionTest : public ::testing::TestWithParam<RegionCase>
{
};

TEST_P(RegionTest, ChangesTheShapeInPlace)
{
    CSimple2DRegion region(C2DRectangle(10, 20, 30, 40));
    GetParam().change(region);
    EXPECT_EQ(GetParam().bounds, region.GetBounds());
    EXPECT_EQ(GetParam().empty, region.IsEmpty());
}

// IntersectOverlapping keeps x from 10 to min(40, 20) and y from 20 to min(60, 30), hence 10 x 10.
// IntersectTouching shares only the edge x = 40, which has no area, so the result is empty and its
// bounds are all zero.
INSTANTIATE_TEST_SUITE_P(
    Changes, RegionTest,
    ::testing::Values(
        RegionCase{"Unchanged", [](ISimple2DRegion&) {}, C2DRectangle(10, 20, 30, 40), false},
        RegionCase{"Offset", [](ISimple2DRegion& r) { r.Offset(C2DVector(5, -5)); }, C2DRectangle(15, 15, 30, 40),
                   false},
        RegionCase{"IntersectOverlapping", [](ISimple2DRegion& r) { r.Intersect(C2DRectangle(0, 0, 20, 30)); },
                   C2DRectangle(10, 20, 10, 10), false},
        RegionCase{"IntersectDisjoint", [](ISimple2DRegion& r) { r.Intersect(C2DRectangle(100, 0, 5, 5)); },
                   C2DRectangle(0, 0, 0, 0), true},
        RegionCase{"IntersectTouching", [](ISimple2DRegion& r) { r.Intersect(C2DRectangle(40, 20, 5, 5)); },
                   C2DRectangle(0, 0, 0, 0), true},
        RegionCase{"UnionApart", [](ISimple2DRegion& r) { r.Union(C2DRectangle(50, 20, 10, 10)); },
                   C2DRectangle(10, 20, 50, 40), false},
        RegionCase{"UnionInside", [](ISimple2DRegion& r) { r.Union(C2DRectangle(15, 25, 5, 5)); },
                   C2DRectangle(10, 20, 30, 40), false},
        RegionCase{"UnionThenIntersect",
                   [](ISimple2DRegion& r) {
                       // The bounds are now (0, 0, 40, 60), but between x 5 and 10 there is
                       // nothing. Clipping to x < 6 must therefore give width 5; a region that
                       // kept only its bounding box would give 6.
                       r.Union(C2DRectangle(0, 0, 5, 5));
                       r.Intersect(C2DRectangle(0, 0, 6, 100));
                   },
                   C2DRectangle(0, 0, 5, 5), false},
        RegionCase{"NegativeOffsetBounds", [](ISimple2DRegion& r) { r.Offset(C2DVector(-15, -25)); },
                   C2DRectangle(-5, -5, 30, 40), false}),
    [](const ::testing::TestParamInfo<RegionCase>& info) { return std::string(info.param.name); });

TEST(RegionTest, IntersectionBoundsLeaveTheRegionAlone)
{
    CSimple2DRegion region(C2DRectangle(10, 20, 30, 40));
    EXPECT_EQ(C2DRectangle(10, 20, 10, 10), region.GetIntersectionBounds(C2DRectangle(0, 0, 20, 30)));
    EXPECT_EQ(C2DRectangle(0, 0, 0, 0), region.GetIntersectionBounds(C2DRectangle(0, 0, 5, 5)));
    EXPECT_EQ(C2DRectangle(10, 20, 30, 40), region.GetBounds());
}

TEST(RegionTest, AUnionKeepsTheGapBetweenItsPartsOut)
{
    CSimple2DRegion region(C2DRectangle(0, 0, 10, 10));
    region.Union(C2DRectangle(20, 0, 10, 10));
    EXPECT_EQ(C2DRectangle(0, 0, 30, 10), region.GetBounds());
    // This square fills exactly the gap from x 10 to 20: inside the bounds, yet in neither part.
    EXPECT_EQ(C2DRectangle(0, 0, 0, 0), region.GetIntersectionBounds(C2DRectangle(10, 0, 10, 10)));
    // Of x 5 to 15 only 5 to 10 is covered, hence the width of 5.
    EXPECT_EQ(C2DRectangle(5, 0, 5, 10), region.GetIntersectionBounds(C2DRectangle(5, 0, 10, 10)));
    // Overlapping parts are counted once: cutting the middle out of three
    // overlapping rectangles leaves the two ends.
    region.Union(C2DRectangle(5, 0, 20, 10));
    EXPECT_EQ(C2DRectangle(0, 0, 30, 10), region.GetIntersectionBounds(C2DRectangle(0, 0, 30, 10)));
    std::unique_ptr<ISimple2DRegion> left(region.Clone());
    left->Intersect(C2DRectangle(0, 0, 12, 10));
    EXPECT_EQ(C2DRectangle(0, 0, 12, 10), left->GetBounds());
}

TEST(RegionTest, ClonesAreIndependent)
{
    CSimple2DRegion region(C2DRectangle(0, 0, 10, 10));
    std::unique_ptr<ISimple2DRegion> clone(region.Clone());
    // If both shared one shape, this move would shift the original's bounds too.
    clone->Offset(C2DVector(100, 0));
    EXPECT_EQ(C2DRectangle(0, 0, 10, 10), region.GetBounds());
    EXPECT_EQ(C2DRectangle(100, 0, 10, 10), clone->GetBounds());
}

TEST(RegionTest, ARegionWithoutAShapeIsEmptyAndIgnoresChanges)
{
    CSimple2DRegion region(nullptr, true);
    EXPECT_TRUE(region.IsEmpty());
    region.Intersect(C2DRectangle(0, 0, 5, 5));
    // On a region with a shape this would give (0, 0, 5, 5); here it must stay empty.
    region.Union(C2DRectangle(0, 0, 5, 5));
    region.Offset(C2DVector(3, 3));
    EXPECT_TRUE(region.IsEmpty());
    EXPECT_EQ(C2DRectangle(0, 0, 0, 0), region.GetBounds());
    EXPECT_EQ(C2DRectangle(0, 0, 0, 0), region.GetIntersectionBounds(C2DRectangle(0, 0, 5, 5)));
    std::unique_ptr<ISimple2DRegion> clone(region.Clone());
    EXPECT_TRUE(clone->IsEmpty());
    // The clone has a shape of its own: it grows.
    clone->Union(C2DRectangle(1, 2, 3, 4));
    EXPECT_EQ(C2DRectangle(1, 2, 3, 4), clone->GetBounds());
}

TEST(RegionTest, AnAdoptedShapeStaysWithItsOwner)
{
    const CGRect rect = CGRectMake(0, 0, 4, 4);
    HIMutableShapeRef shape = HIShapeCreateMutableWithRect(&rect);
    {
        // With false the region works on the caller's shape without taking over its reference.
        CSimple2DRegion region(shape, false);
        region.Offset(C2DVector(1, 1));
    }
    // The region is gone by now, so a count of 1 means that the caller's own reference is the one
    // left. The offset still shows in the shape, as both used the same object.
    EXPECT_EQ(1, CFGetRetainCount(shape));
    CGRect bounds;
    HIShapeGetBounds(shape, &bounds);
    EXPECT_EQ(1.0f, bounds.origin.x);
    CFRelease(shape);
}

} // namespace
} // namespace Graphics
} // namespace Tavrel
