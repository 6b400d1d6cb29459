/*
 * Checks the conversion between RGB and HSV and the blending of two colours through HSV. Hue is
 * counted in sectors from 0 up to 6, with red at 0, green at 2 and blue at 4; saturation runs from
 * 0 to 1, and value keeps the 0 to 255 scale of the components. The byte results are cut, not
 * rounded, while the double variants keep the fraction. Several tests fill the output beforehand,
 * because a hue without a sector must leave it as it was.
 */
#include "graphics/HSVColorRange.h"

#include <ostream>

#include <gtest/gtest.h>

namespace Tavrel {
namespace Graphics {
namespace {

// A colour and the exact HSV triple expected for it.
struct ToHSVCase
{
    CColor color;
    double hue, saturation, value;
};

// The components are bytes, which a stream would print as characters, hence the int casts.
void PrintTo(const ToHSVCase& c, std::ostream* os)
{
    *os << "(" << int(c.color.R) << ", " << int(c.color.G) << ", " << int(c.color.B) << ")";
}

class RGBToHSVTest : public ::testing::TestWithParam<ToHSVCase>
{
};

TEST_P(RGBToHSVTest, GivesHueInSectorsSaturationAndValue)
{
    // No valid result is negative, so an output that is never written shows up.
    double h = -1, s = -1, v = -1;
    CHSVColorRange::RGBToHSV(GetParam().color, h, s, v);
    EXPECT_DOUBLE_EQ(GetParam().hue, h);
    EXPECT_DOUBLE_EQ(GetParam().saturation, s);
    EXPECT_DOUBLE_EQ(GetParam().value, v);
}

// With R largest the hue is (G - B) / (max - min), and a negative one is moved up by 6: (0 - 128)
// / 255 becomes 6 - 128 / 255. The last case gives (200 - 100) / 100 = 1 and saturation 100 / 200
// = 0.5. Greys have no hue and get 0, and black gets saturation 0 although its largest component
// is 0.
INSTANTIATE_TEST_SUITE_P(Colors, RGBToHSVTest,
                         ::testing::Values(ToHSVCase{CColor(255, 0, 0), 0, 1, 255},
                                           ToHSVCase{CColor(0, 0, 255), 4, 1, 255},
                                           ToHSVCase{CColor(0, 255, 0), 2, 1, 255},
                                           ToHSVCase{CColor(255, 0, 128), 6 - 128.0 / 255, 1, 255},
                                           ToHSVCase{CColor(128, 128, 128), 0, 0, 128},
                                           ToHSVCase{CColor(0, 0, 0), 0, 0, 0},
                                           // R and G both largest: R is tested first.
                                           ToHSVCase{CColor(200, 200, 100), 1, 0.5, 200}));

struct InterpolateCase
{
    const char* name;
    CColor low, high;
    double x;
    CColor result;
};

void PrintTo(const InterpolateCase& c, std::ostream* os) { *os << c.name; }

class InterpolateTest : public ::testing::TestWithParam<InterpolateCase>
{
};

TEST_P(InterpolateTest, BlendsThroughHSV)
{
    CHSVColorRange range;
    range.SetLowColor(GetParam().low);
    range.SetHighColor(GetParam().high);
    // A colour that only the last case expects, where Interpolate must not write at all.
    CColor out(1, 2, 3);
    range.Interpolate(GetParam().x, out);
    EXPECT_EQ(GetParam().result, out) << int(out.R) << ", " << int(out.G) << ", " << int(out.B);
}

// Hue, saturation and value are blended separately. Red has hue 0 and blue hue 4, so halfway lies
// 2, pure green, where a blend in RGB would give purple. For grey with red, 191.5 is cut to 191
// and 191.5 x 0.5 = 95.75 to 95. The two ends must come back exactly, without loss from the round
// trip.
INSTANTIATE_TEST_SUITE_P(
    Ranges, InterpolateTest,
    ::testing::Values(InterpolateCase{"red to blue through green", CColor(255, 0, 0), CColor(0, 0, 255), 0.5,
                                      CColor(0, 255, 0)},
                      // hue 0, saturation 0.5, value 191.5
                      InterpolateCase{"grey with red", CColor(128, 128, 128), CColor(255, 0, 0), 0.5,
                                      CColor(191, 95, 95)},
                      InterpolateCase{"low end", CColor(10, 20, 30), CColor(200, 100, 0), 0, CColor(10, 20, 30)},
                      InterpolateCase{"high end", CColor(10, 20, 30), CColor(200, 100, 0), 1, CColor(200, 100, 0)},
                      // hue 8 lies beyond the table: the output stays.
                      InterpolateCase{"extrapolated beyond the table", CColor(255, 0, 0), CColor(0, 0, 255), 2,
                                      CColor(1, 2, 3)}));

TEST(HSVColorRangeTest, AFreshRangeRunsFromBlackToWhite)
{
    // No colours are set, so this pins the defaults of the constructor.
    const CHSVColorRange range;
    CColor out;
    range.Interpolate(0, out);
    EXPECT_EQ(CColor(0, 0, 0), out);
    range.Interpolate(0.5, out);
    // 127.5 is cut to 127.
    EXPECT_EQ(CColor(127, 127, 127), out);
    range.Interpolate(1, out);
    EXPECT_EQ(CColor(255, 255, 255), out);
    double rgb[3] = {-1, -1, -1};
    // The same halfway point on a scale of 0 to 1, where it is exactly 0.5 and not 127 / 255.
    range.InterpolateNormalized(0.5, rgb);
    EXPECT_DOUBLE_EQ(0.5, rgb[0]);
    EXPECT_DOUBLE_EQ(0.5, rgb[1]);
    EXPECT_DOUBLE_EQ(0.5, rgb[2]);
}

TEST(HSVColorRangeTest, NormalizedComponentsAreNotTruncated)
{
    // The same colours as in the "grey with red" case, whose bytes were cut to 191 and 95.
    CHSVColorRange range;
    range.SetLowColor(CColor(128, 128, 128));
    range.SetHighColor(CColor(255, 0, 0));
    double rgb[3];
    range.InterpolateNormalized(0.5, rgb);
    // v = 191.5 / 255, m = v / 2
    EXPECT_NEAR(191.5 / 255, rgb[0], 1e-12);
    EXPECT_NEAR(191.5 / 510, rgb[1], 1e-12);
    EXPECT_NEAR(191.5 / 510, rgb[2], 1e-12);
}

// A hue in sectors and the colour it gives at full saturation and value.
struct SectorCase
{
    double hue;
    CColor result;
};

void PrintTo(const SectorCase& c, std::ostream* os) { *os << "hue " << c.hue; }

class HSVToRGBTest : public ::testing::TestWithParam<SectorCase>
{
};

// Full saturation and value: every sector of the table.
TEST_P(HSVToRGBTest, EachSectorHasItsRow)
{
    // Matches the two cases whose hue has no row, so an unchanged output can be told from a
    // written one.
    CColor out(9, 9, 9);
    CHSVColorRange::HSVToRGB(GetParam().hue, 1, 255, out);
    EXPECT_EQ(GetParam().result, out) << int(out.R) << ", " << int(out.G) << ", " << int(out.B);
}

// The sector is the hue cut towards zero, then reduced to its low eight bits, but the fraction is
// taken from the full hue. In even sectors one component rises, as G = 255 x 0.5 = 127 at hue 0.5;
// in odd ones one falls, as R = 255 x (2 - 1.5) = 127 at hue 1.5. Hue 6 does not wrap round to
// red.
INSTANTIATE_TEST_SUITE_P(Sectors, HSVToRGBTest,
                         ::testing::Values(SectorCase{0.5, CColor(255, 127, 0)}, SectorCase{1.5, CColor(127, 255, 0)},
                                           SectorCase{2.5, CColor(0, 255, 127)}, SectorCase{3.5, CColor(0, 127, 255)},
                                           SectorCase{4.5, CColor(127, 0, 255)}, SectorCase{5.5, CColor(255, 0, 127)},
                                           // The low eight bits of the truncated hue: 257 is
                                           // sector 1, R = 255 x (2 - 257.5) = -65152 in a byte.
                                           SectorCase{257.5, CColor(128, 255, 0)},
                                           // Sector 0: G = 255 x -0.5 = -127 in a byte.
                                           SectorCase{-0.5, CColor(255, 129, 0)},
                                           SectorCase{-1.5, CColor(9, 9, 9)}, // sector 255: unchanged
                                           SectorCase{6.0, CColor(9, 9, 9)}));

TEST(HSVToRGBTest, ZeroSaturationIsGrey)
{
    CColor out;
    // Without saturation the hue has no effect, and 100.9 is cut to 100 in each component.
    CHSVColorRange::HSVToRGB(3.7, 0, 100.9, out);
    EXPECT_EQ(CColor(100, 100, 100), out);
    double rgb[3];
    // The double variant neither cuts the value nor scales it to 0 to 1.
    CHSVColorRange::HSVToRGBDouble(3.7, 0, 100.9, rgb);
    EXPECT_DOUBLE_EQ(100.9, rgb[0]);
    EXPECT_DOUBLE_EQ(100.9, rgb[2]);
}

} // namespace
} // namespace Graphics
} // namespace Tavrel
