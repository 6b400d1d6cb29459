#include "effect/TransferCurve.h"

#include "audio/dsp/LaneWidth.h"
#include "effect/CoreBlocks.h"

#include <algorithm>
#include <cfenv>
#include <cfloat>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/tests/allocation/AllocationCounter.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "serialization/MemoryDataObject.h"
#include "serialization/Serializers.h"
#include "serialization/XMLDataObject.h"

namespace {

using PluginsFilters::DrevakCoreCurves::CAsymWaveShapingFunction;
using PluginsFilters::DrevakCoreCurves::CTransferFunction;
using PluginsFilters::DrevakCoreCurves::CWaveShapingFunction;
using Tavrel::Math::IFunction;
using Tavrel::Runtime::TTypeInfo;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const char* const kIFunctionId = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";

// The user's breakpoints as the core hands them to SetPoints.
struct CPoints
{
    double xDown, yDown, xUp, yUp, smooth, driveGain, yMax;
};

void Apply(CWaveShapingFunction& curve, const CPoints& p)
{
    curve.SetPoints(p.xDown, p.yDown, p.xUp, p.yUp, p.smooth, p.driveGain, p.yMax);
}

struct CSample
{
    double x;
    double y;
};

// ---------------------------------------------------------------------------
// One polarity: values worked out by hand from the geometry of each curve
// (the lines through the origin, between the points and up to yMax at x = 1,
// and the quadratic knees that join them).

struct CCurveCase
{
    const char* label;
    CPoints points;
    std::vector<CSample> samples;
};

const CCurveCase kCurveCases[] = {
    // Corners at (0.2, 0.4) and (0.6, 0.8): slopes 2, 1 and 0.5.
    {"sharp corners", {0.2, 0.4, 0.6, 0.8, 0.0, 1.0, 1.0},
     {{0.0, 0.0}, {0.1, 0.2}, {0.2, 0.4}, {0.4, 0.6}, {0.6, 0.8}, {0.8, 0.9}, {1.0, 1.0}, {1.4, 1.2}, {-0.1, -0.2}}},
    // The same points entered the other way round give the same curve.
    {"points exchanged", {0.6, 0.8, 0.2, 0.4, 0.0, 1.0, 1.0},
     {{0.1, 0.2}, {0.2, 0.4}, {0.4, 0.6}, {0.6, 0.8}, {0.8, 0.9}, {1.0, 1.0}}},
    // Smooth 0.5: the down knee is 0.1 wide each side (0.5 x 0.2), the up
    // knee 0.2 (limited by half the distance between the points).
    {"smoothed knees", {0.2, 0.4, 0.6, 0.8, 0.5, 1.0, 1.0},
     {{0.05, 0.1},
      {0.1, 0.2},
      {0.15, 0.3 - 0.05 * 0.05 / 0.4},
      {0.2, 0.4 - 0.1 * 0.1 / 0.4},
      {0.3, 0.5},
      {0.4, 0.6},
      {0.5, 0.7 - 0.5 * 0.1 * 0.1 / 0.8},
      {0.6, 0.8 - 0.5 * 0.2 * 0.2 / 0.8},
      {0.8, 0.9},
      {1.0, 1.0}}},
    // Both points at x = 0.5: middle slope 1, no knees, a step at 0.5.
    {"same x", {0.5, 0.2, 0.5, 0.7, 0.5, 1.0, 0.9},
     {{0.25, 0.1}, {0.4999, 0.4999 * 0.4}, {0.5, 0.7}, {0.75, 0.8}, {1.0, 0.9}}},
    // Down point at x = 0 above the origin: the middle segment starts at
    // (0, 0.3).
    {"down point on the y axis", {0.0, 0.3, 0.5, 0.8, 0.0, 1.0, 1.0},
     {{0.0, 0.3}, {0.25, 0.55}, {0.5, 0.8}, {0.75, 0.9}, {1.0, 1.0}, {-0.5, -0.5}}},
    // Up point at x = 1: the top segment continues the middle one.
    {"up point at 1", {0.25, 0.5, 1.0, 0.75, 0.0, 1.0, 0.2},
     {{0.125, 0.25}, {0.25, 0.5}, {0.625, 0.625}, {1.0, 0.75}, {2.0, 0.75 + 1.0 / 3.0}}},
    // Drive gain 0.5: the off-diagonal down point moves to x = 0.1, the up
    // point on the diagonal stays at 0.6.
    {"drive moves only off-diagonal points", {0.2, 0.4, 0.6, 0.6, 0.0, 0.5, 1.0},
     {{0.05, 0.2}, {0.1, 0.4}, {0.35, 0.5}, {0.6, 0.6}, {0.8, 0.8}, {1.0, 1.0}}},
    // Drive gain 0.25 takes the off-diagonal up point (0.8, 0.2) to x = 0.2,
    // below the down point (0.5, 0.5) on the diagonal: they are exchanged.
    {"drive reorders the points", {0.5, 0.5, 0.8, 0.2, 0.0, 0.25, 0.7},
     {{0.1, 0.1}, {0.2, 0.2}, {0.35, 0.35}, {0.5, 0.5}, {0.75, 0.6}, {1.0, 0.7}}},
};

TEST(WaveShapingFunctionTest, DefaultIsTheIdentityEverywhere)
{
    const CWaveShapingFunction curve;
    for (double x : {-3.0, -1.0, -0.25, 0.0, 0.3, 1.0, 1.5, 40.0})
        EXPECT_EQ(x, curve.Evaluate(x)) << x;
    EXPECT_EQ(0.0, curve.GetUpKnee());
    EXPECT_EQ(0.0, curve.GetDownKnee());
    EXPECT_EQ(1.0, curve.GetXUp());
    EXPECT_EQ(1.0, curve.GetYUp());
    EXPECT_EQ(1.0, curve.GetXDown());
    EXPECT_EQ(0.0, curve.GetYDown());
    EXPECT_EQ(0.0, curve.GetUpKneeCurvature());
    EXPECT_EQ(1.0, curve.GetUpKneeSlope());
    EXPECT_EQ(0.0, curve.GetDownKneeCurvature());
    EXPECT_EQ(1.0, curve.GetDownKneeSlope());
}

TEST(WaveShapingFunctionTest, CurvesFollowTheirBreakpoints)
{
    for (const CCurveCase& c : kCurveCases)
    {
        CWaveShapingFunction curve;
        Apply(curve, c.points);
        for (const CSample& s : c.samples)
            EXPECT_NEAR(s.y, curve.Evaluate(s.x), 1e-12) << c.label << " at x = " << s.x;
    }
}

TEST(WaveShapingFunctionTest, StoredPointsAndSlopesAfterDriveAndOrdering)
{
    CWaveShapingFunction curve;
    Apply(curve, {0.5, 0.5, 0.8, 0.2, 0.3, 0.25, 0.7});
    EXPECT_EQ(0.2, curve.GetXDown());
    EXPECT_EQ(0.2, curve.GetYDown());
    EXPECT_EQ(0.5, curve.GetXUp());
    EXPECT_EQ(0.5, curve.GetYUp());
    EXPECT_DOUBLE_EQ(1.0, curve.GetDownRatio());
    EXPECT_DOUBLE_EQ(1.0, curve.GetMidRatio());
    EXPECT_DOUBLE_EQ(0.4, curve.GetUpRatio());
    // Knees: min(0.5 x 0.3, 0.15) and min(0.15, 0.2 x 0.3).
    EXPECT_DOUBLE_EQ(0.15, curve.GetUpKnee());
    EXPECT_DOUBLE_EQ(0.06, curve.GetDownKnee());
    EXPECT_DOUBLE_EQ((0.4 - 1.0) / 4, curve.GetUpKneeCurvature());
    EXPECT_DOUBLE_EQ((0.4 + 1.0) / 2, curve.GetUpKneeSlope());
    EXPECT_DOUBLE_EQ(0.0, curve.GetDownKneeCurvature());
    EXPECT_DOUBLE_EQ(1.0, curve.GetDownKneeSlope());

    // Degenerate points never divide by zero.
    Apply(curve, {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0});
    EXPECT_EQ(1.0, curve.GetDownRatio());
    EXPECT_EQ(1.0, curve.GetMidRatio());
    EXPECT_EQ(0.0, curve.GetUpKnee());
    EXPECT_EQ(0.0, curve.GetDownKnee());
    Apply(curve, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.5});
    EXPECT_EQ(1.0, curve.GetMidRatio());
    EXPECT_EQ(1.0, curve.GetUpRatio());
    for (double x : {-1.0, 0.0, 0.5, 1.0, 2.0})
        EXPECT_TRUE(std::isfinite(curve.Evaluate(x))) << x;
}

TEST(WaveShapingFunctionTest, DriveMovesOffDiagonalPointsTowardZero)
{
    double previousX = 2.0;
    for (double drive : {0.0, 1.0, 3.0, 6.0, 11.0})
    {
        const double gain = std::pow(10.0, -0.3 * drive);
        CWaveShapingFunction curve;
        Apply(curve, {0.3, 0.3, 0.7, 0.9, 0.0, gain, 1.0});
        // Whichever place each point takes after ordering, the point on the
        // diagonal keeps its x and the other one moves to 0.7 x gain.
        const bool exchanged = curve.GetYDown() == 0.9;
        const double diagonalX = exchanged ? curve.GetXUp() : curve.GetXDown();
        const double movedX = exchanged ? curve.GetXDown() : curve.GetXUp();
        EXPECT_EQ(0.3, diagonalX) << drive;
        EXPECT_EQ(0.7 * gain, movedX) << drive;
        EXPECT_EQ(movedX < 0.3, exchanged) << drive;
        EXPECT_LT(movedX, previousX) << drive;
        EXPECT_LE(curve.GetXDown(), curve.GetXUp()) << drive;
        previousX = movedX;
    }
}

// Smoothed curves are continuous and their slope never leaves the range of
// the three segment slopes: a knee meets both of its lines with matching
// slopes.
TEST(WaveShapingFunctionTest, SmoothedCurvesAreContinuousWithBoundedSlope)
{
    const CPoints cases[] = {
        {0.2, 0.4, 0.6, 0.8, 1.0, 1.0, 1.0},
        {0.1, 0.5, 0.9, 0.6, 0.7, 1.0, 1.0},
        {0.3, 0.1, 0.5, 0.9, 0.25, 1.0, 0.95},
        {0.4, 0.05, 0.45, 0.95, 1.0, 0.5, 1.0},
    };
    for (const CPoints& p : cases)
    {
        CWaveShapingFunction curve;
        Apply(curve, p);
        const double slopes[] = {curve.GetDownRatio(), curve.GetMidRatio(), curve.GetUpRatio()};
        const double lowest = std::min({slopes[0], slopes[1], slopes[2]});
        const double highest = std::max({slopes[0], slopes[1], slopes[2]});
        const double h = 1.0 / 4096;
        for (double x = 0.0; x < 1.2; x += h)
        {
            const double slope = (curve.Evaluate(x + h) - curve.Evaluate(x)) / h;
            EXPECT_GE(slope, lowest - 1e-6) << x;
            EXPECT_LE(slope, highest + 1e-6) << x;
        }
        // Outside the knees the curve lies on its lines.
        const double xd = curve.GetXDown(), xu = curve.GetXUp();
        const double kd = curve.GetDownKnee(), ku = curve.GetUpKnee();
        EXPECT_NEAR(curve.GetDownRatio() * (xd - kd), curve.Evaluate(xd - kd), 1e-12);
        EXPECT_NEAR(curve.GetYDown() + curve.GetMidRatio() * kd, curve.Evaluate(xd + kd), 1e-12);
        EXPECT_NEAR(curve.GetYUp() - curve.GetMidRatio() * ku, curve.Evaluate(xu - ku), 1e-12);
        EXPECT_NEAR(curve.GetYUp() + curve.GetUpRatio() * ku, curve.Evaluate(xu + ku), 1e-12);
        EXPECT_NEAR(p.yMax, curve.Evaluate(1.0), 1e-12);
    }
}

// ---------------------------------------------------------------------------
// Two-sided curve

TEST(AsymWaveShapingFunctionTest, NegativeHalfIsItsCurveMirroredThroughTheOrigin)
{
    CAsymWaveShapingFunction curve;
    Apply(curve.GetPositiveFunction(), {0.2, 0.4, 0.6, 0.8, 0.0, 1.0, 1.0});
    // "X- Down" -0.5, "Y- Down" -0.2 ... as the core hands them: negated.
    Apply(curve.GetNegativeFunction(), {0.5, 0.2, 0.5, 0.7, 0.0, 1.0, 0.9});

    const CSample samples[] = {{0.1, 0.2},   {0.8, 0.9},    {1.0, 1.0},   {-0.25, -0.1},
                               {-0.5, -0.7}, {-0.75, -0.8}, {-1.0, -0.9}, {0.0, 0.0}};
    for (const CSample& s : samples)
        EXPECT_NEAR(s.y, curve.Evaluate(s.x), 1e-12) << s.x;
    EXPECT_TRUE(std::isnan(curve.Evaluate(kNaN)));

    // A down point at x = 0 above the origin makes a step at the origin.
    Apply(curve.GetPositiveFunction(), {0.0, 0.3, 0.5, 0.8, 0.0, 1.0, 1.0});
    Apply(curve.GetNegativeFunction(), {0.0, 0.3, 0.5, 0.8, 0.0, 1.0, 1.0});
    EXPECT_DOUBLE_EQ(0.3, curve.Evaluate(0.0));
    EXPECT_NEAR(-0.3, curve.Evaluate(-1e-12), 1e-9);
}

// ---------------------------------------------------------------------------
// Full transfer

// The blend of the dry input and the shaped value, as described for the
// shape amount.
double Blend(double x, double a, double p)
{
    const double sa = std::signbit(a) && a != 0.0 ? -1.0 : 1.0;
    const double sx = std::signbit(x) && x != 0.0 ? -1.0 : 1.0;
    const double sign = sx + (sa - sx) * p;
    return sign * std::exp(p * std::log(std::fabs(a)) + (1.0 - p) * std::log(std::fabs(x)));
}

struct CTransferCase
{
    const char* label;
    double rectify;
    double maxValue;
    double shapeAmount;
    std::vector<CSample> samples;
};

// Over the identity curve: rectification, quantisation and the blend on
// their own.
const CTransferCase kTransferCases[] = {
    {"identity", 1.0, CTransferFunction::kNoQuantization, 1.0,
     {{-2.0, -2.0}, {-0.3, -0.3}, {0.0, 0.0}, {0.123456789, 0.123456789}, {5.0, 5.0}}},
    {"rectify 50 %", 0.0, CTransferFunction::kNoQuantization, 1.0, {{-0.5, 0.0}, {-1.0, 0.0}, {0.5, 0.5}}},
    {"rectify 100 %", -1.0, CTransferFunction::kNoQuantization, 1.0, {{-0.5, 0.5}, {-1.0, 1.0}, {0.25, 0.25}}},
    {"rectify 25 %", 0.5, CTransferFunction::kNoQuantization, 1.0, {{-0.5, -0.25}, {0.5, 0.5}}},
    {"1 bit", 1.0, 1.0, 1.0,
     {{0.49, 0.0}, {0.5, 1.0}, {1.49, 1.0}, {1.5, 2.0}, {-0.49, 0.0}, {-0.5, -1.0}, {-1.2, -1.0}}},
    {"3 bits", 1.0, 4.0, 1.0, {{0.3, 0.25}, {0.375, 0.5}, {-0.375, -0.5}, {0.1, 0.0}, {-0.9, -1.0}}},
    {"16 bits", 1.0, 32768.0, 1.0, {{0.5, 0.5}, {1.0 / 65536.0, 1.0 / 32768.0}, {0.4 / 32768.0, 0.0}}},
    {"shape 0 is the dry input", 1.0, CTransferFunction::kNoQuantization, 0.0,
     {{-0.7, -0.7}, {0.0, 0.0}, {0.3, 0.3}}},
    // Flipped negative values with p = 0.5: the sign factor is 0.
    {"half shape, flipped sign", -1.0, CTransferFunction::kNoQuantization, 0.5, {{-0.25, 0.0}, {0.25, 0.25}}},
};

TEST(TransferFunctionTest, RectifyQuantizeAndBlendOverTheIdentityCurve)
{
    for (const CTransferCase& c : kTransferCases)
    {
        CTransferFunction f;
        f.SetRectify(c.rectify);
        f.SetMaxValue(c.maxValue);
        f.SetShapeAmount(c.shapeAmount);
        for (const CSample& s : c.samples)
            EXPECT_NEAR(s.y, f.Evaluate(s.x), 1e-12) << c.label << " at x = " << s.x;
    }
}

TEST(TransferFunctionTest, RectifiedZeroCountsAsPositive)
{
    CTransferFunction f;
    f.SetRectify(0.0);
    const double y = f.Evaluate(-0.5);
    EXPECT_EQ(0.0, y);
    EXPECT_FALSE(std::signbit(y));
    f.SetShapeAmount(0.5);
    // Shaped value 0: the magnitude blend is 0 whatever the sign factor.
    EXPECT_EQ(0.0, f.Evaluate(-0.5));
    // With quantisation, small negative values round to +0 too.
    f.SetRectify(1.0);
    f.SetShapeAmount(1.0);
    f.SetMaxValue(1.0);
    EXPECT_FALSE(std::signbit(f.Evaluate(-0.3)));
}

TEST(TransferFunctionTest, ShapedCurveBlendedWithTheDryInput)
{
    CTransferFunction f;
    Apply(f.GetResponseCurve().GetPositiveFunction(), {0.2, 0.4, 0.6, 0.8, 0.3, 1.0, 1.0});
    Apply(f.GetResponseCurve().GetNegativeFunction(), {0.1, 0.5, 0.7, 0.9, 0.0, 1.0, 1.0});
    f.SetRectify(0.4);
    for (double p : {1.0, 0.75, 0.5, 0.2})
    {
        f.SetShapeAmount(p);
        for (double x = -1.0; x <= 1.0; x += 1.0 / 16)
        {
            if (x == 0.0)
                continue;
            double a = f.GetResponseCurve().Evaluate(x);
            if (a < 0.0)
                a *= 0.4;
            EXPECT_NEAR(Blend(x, a, p), f.Evaluate(x), 1e-12) << "p = " << p << " x = " << x;
        }
    }
    // A sample of this curve by hand: x = 0.1 -> 0.2, then rectified by 0.4
    // on the negative side (x = -0.05 -> -0.25 x 0.4 = -0.1).
    f.SetShapeAmount(1.0);
    EXPECT_NEAR(0.2, f.Evaluate(0.1), 1e-12);
    EXPECT_NEAR(-0.1, f.Evaluate(-0.05), 1e-12);
    f.SetShapeAmount(0.5);
    EXPECT_NEAR(std::sqrt(0.2 * 0.1), f.Evaluate(0.1), 1e-12);
}

// The blend as written, with both powers: ((sa - sx) p + sx) |a|^p |x|^(1 - p).
double TwoPowers(double x, double a, double p)
{
    const double sa = a >= 0.0 ? 1.0 : -1.0;
    const double sx = x >= 0.0 ? 1.0 : -1.0;
    return ((sa - sx) * p + sx) * std::pow(std::fabs(a), p) * std::pow(std::fabs(x), 1.0 - p);
}

// Shape amounts 0 and 1 give exactly what the two powers give, without
// them; between, one power of |a| / |x| through the two-lane exponential
// and logarithm stays within 1e-12 of them (relative, growing with the
// logarithm of the ratio), plus what the two powers' own rounding allows:
// more for magnitudes far from 1, where the rounding of 1 - p is
// multiplied by |ln |x||. EvaluatePair, EvaluateFour and EvaluateEight give Evaluate's
// values bit for bit.
TEST(TransferFunctionTest, BlendShortcutsMatchTheTwoPowers)
{
    CTransferFunction f;
    Apply(f.GetResponseCurve().GetPositiveFunction(), {0.2, 0.4, 0.6, 0.8, 0.3, 0.5, 1.0});
    Apply(f.GetResponseCurve().GetNegativeFunction(), {0.1, 0.5, 0.7, 0.9, 0.0, 0.5, 1.0});
    f.SetRectify(-0.6);
    std::vector<double> inputs = {0.0, -0.0, 1e-310, -1e-310, 0x1p-1022, 1e-300, -1e-300, 1e300, -1e300};
    for (int i = -400; i <= 400; ++i)
        inputs.push_back(i / 173.0);
    for (double maxValue : {CTransferFunction::kNoQuantization, 64.0})
    {
        f.SetMaxValue(maxValue);
        for (double p : {0.0, -0.0, 1.0, 0.999, 0.5, 0.25, 1e-9})
        {
            f.SetShapeAmount(p);
            for (double x : inputs)
            {
                double a = f.GetResponseCurve().Evaluate(x);
                if (!(a >= 0.0))
                    a *= -0.6;
                a = CTransferFunction::Quantize(a, maxValue);
                const double expected = TwoPowers(x, a, p);
                const double actual = f.Evaluate(x);
                double pair0 = x;
                double pair1 = -x / 3.0;
                f.EvaluatePair(pair0, pair1);
                const double other = f.Evaluate(-x / 3.0);
                EXPECT_EQ(0, std::memcmp(&actual, &pair0, sizeof(double))) << "p = " << p << " x = " << x;
                EXPECT_EQ(0, std::memcmp(&other, &pair1, sizeof(double))) << "p = " << p << " x = " << x;
                double four[4] = {-x / 3.0, x, 1e-300, x * 0.7};
                f.EvaluateFour(four);
                EXPECT_EQ(0, std::memcmp(&other, &four[0], sizeof(double))) << "p = " << p << " x = " << x;
                EXPECT_EQ(0, std::memcmp(&actual, &four[1], sizeof(double))) << "p = " << p << " x = " << x;
                const double tiny = f.Evaluate(1e-300);
                const double scaled = f.Evaluate(x * 0.7);
                EXPECT_EQ(0, std::memcmp(&tiny, &four[2], sizeof(double))) << "p = " << p << " x = " << x;
                EXPECT_EQ(0, std::memcmp(&scaled, &four[3], sizeof(double))) << "p = " << p << " x = " << x;
                double eight[8] = {x, -x / 3.0, 1e-300, x * 0.7, x * 0.7, 1e-300, -x / 3.0, x};
                f.EvaluateEight(eight);
                const double eightExpected[8] = {actual, other, tiny, scaled, scaled, tiny, other, actual};
                for (int i = 0; i < 8; ++i)
                    EXPECT_EQ(0, std::memcmp(&eightExpected[i], &eight[i], sizeof(double)))
                        << "p = " << p << " x = " << x << " eight[" << i << "]";
                if (p == 0.0 || p == 1.0 || expected == 0.0 || !std::isfinite(expected))
                {
                    EXPECT_EQ(0, std::memcmp(&expected, &actual, sizeof(double)))
                        << "p = " << p << " x = " << x << ": " << expected << " " << actual;
                }
                else
                {
                    const double spread = 1.0 + std::fabs(std::log(std::fabs(x))) + std::fabs(std::log(std::fabs(a)));
                    const double lanes = 1e-12 * (1.0 + std::fabs(std::log(std::fabs(a) / std::fabs(x))));
                    EXPECT_NEAR(expected, actual,
                                (4.0 * DBL_EPSILON * spread + lanes) * std::fabs(expected) + 1e-323)
                        << "p = " << p << " x = " << x;
                }
            }
        }
    }
}

// Sets the processor's rounding mode for its lifetime.
class CRoundingMode
{
public:
    explicit CRoundingMode(int mode) : previous(std::fegetround()) { std::fesetround(mode); }
    ~CRoundingMode() { std::fesetround(previous); }

private:
    int previous;
};

// EvaluateEight rectifies and quantises its values in lanes, with
// selections instead of Evaluate's branches: every value as Evaluate gives
// it, bit for bit, at the edges of every segment (each knee's ends and a hair either side), for
// zeros of both signs, subnormals, infinities and not-a-number, for curves
// with and without knees, with a step at the origin, with different
// positive and negative halves, and levels that quantise or do not.
TEST(TransferFunctionTest, EightValuesInLanesAreEvaluateBitForBit)
{
    const CPoints curves[][2] = {
        {{0.2, 0.4, 0.6, 0.8, 0.3, 0.5, 1.0}, {0.1, 0.5, 0.7, 0.9, 0.0, 0.5, 1.0}},
        {{0.2, 0.4, 0.6, 0.8, 0.0, 1.0, 1.0}, {0.2, 0.4, 0.6, 0.8, 1.0, 1.0, 1.0}},
        {{0.0, 0.3, 0.5, 0.8, 0.0, 1.0, 1.0}, {0.5, 0.5, 0.5, 0.9, 0.5, 2.0, 0.7}},
        {{0.15, 0.45, 0.7, 0.85, 0.4, 0.7, 0.95}, {0.3, 0.1, 0.6, 0.9, 0.8, 0.7, 1.0}},
    };
    for (const auto& halves : curves)
    {
        CTransferFunction f;
        Apply(f.GetResponseCurve().GetPositiveFunction(), halves[0]);
        Apply(f.GetResponseCurve().GetNegativeFunction(), halves[1]);
        std::vector<double> inputs = {0.0, -0.0, 1e-310, -1e-310, 0x1p-1022, -0x1p-1022, kInf, -kInf, kNaN, -kNaN,
                                      1e300, -1e300, 1.0, -1.0};
        for (double side : {1.0, -1.0})
            for (const CWaveShapingFunction* c :
                 {&f.GetResponseCurve().GetPositiveFunction(), &f.GetResponseCurve().GetNegativeFunction()})
                for (double edge : {c->GetXUp() + c->GetUpKnee(), c->GetXUp() - c->GetUpKnee(), c->GetXUp(),
                                    c->GetXDown() + c->GetDownKnee(), c->GetXDown() - c->GetDownKnee(), c->GetXDown()})
                    for (double v : {edge, std::nextafter(edge, -1.0), std::nextafter(edge, 2.0)})
                        inputs.push_back(side * v);
        for (int i = -300; i <= 300; ++i)
            inputs.push_back(i / 211.0);
        while (inputs.size() % 8 != 0)
            inputs.push_back(0.5);
        // Shape amount 1 also under every rounding mode: the whole part of
        // the quantisation must not lean on rounding to nearest.
        struct CMode
        {
            int mode;
            double p;
        };
        const CMode modes[] = {{FE_TONEAREST, 1.0}, {FE_TONEAREST, 0.5}, {FE_UPWARD, 1.0}, {FE_DOWNWARD, 1.0},
                               {FE_TOWARDZERO, 1.0}};
        for (double rectify : {1.0, 0.4, 0.0, -0.6})
            for (double maxValue : {CTransferFunction::kNoQuantization, 64.0, 3.0, 0.0})
                for (const CMode& mode : modes)
                {
                    const double p = mode.p;
                    CRoundingMode rounding(mode.mode);
                    f.SetRectify(rectify);
                    f.SetMaxValue(maxValue);
                    f.SetShapeAmount(p);
                    for (size_t start = 0; start < inputs.size(); start += 8)
                    {
                        double eight[8];
                        std::copy(inputs.begin() + start, inputs.begin() + start + 8, eight);
                        f.EvaluateEight(eight);
                        for (int i = 0; i < 8; ++i)
                        {
                            const double expected = f.Evaluate(inputs[start + i]);
                            ASSERT_EQ(0, std::memcmp(&expected, &eight[i], sizeof(double)))
                                << "x = " << inputs[start + i] << " rectify " << rectify << " levels " << maxValue
                                << " p = " << p << " mode " << mode.mode << ": " << expected << " " << eight[i];
                        }
                    }
                }
    }
}

// The core's lanes of both widths quantise as Evaluate does, bit for bit:
// halves on either side of every level (rounded away from zero), values so
// large that they lie on the grid, zeros of both signs, infinities and
// not-a-number, for levels that are powers of two (their reciprocal is
// exact and multiplies) and levels that are not, under every rounding mode.
TEST(TransferFunctionTest, RunLanesQuantiseAsEvaluateBitForBit)
{
    const double kLevels[] = {64.0, 1073741824.0, 0.5, 3.0, 1e-300, 0x1p1023};
    const int kModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
    std::vector<bool> widths = {false};
    if (Tavrel::Audio::DSP::Lanes::WideLanes())
        widths.push_back(true);
    for (double levels : kLevels)
    {
        CTransferFunction f;
        f.SetMaxValue(levels);
        f.SetShapeAmount(1.0);
        std::vector<double> inputs = {0.0, -0.0, kInf, -kInf, kNaN, 1e300, -1e300, 4503599627370496.0 / levels};
        for (int k = -40; k <= 40; ++k)
            for (double offset : {0.0, 0.5, 0.25, 0.75})
            {
                const double x = (k + offset) / levels;
                inputs.insert(inputs.end(), {x, std::nextafter(x, -kInf), std::nextafter(x, kInf)});
            }
        for (int mode : kModes)
            for (bool wide : widths)
            {
                CRoundingMode rounding(mode);
                std::vector<double> lanes = inputs;
                PluginsFilters::CoreBlocks::Evaluate(wide, f, lanes.data(), nullptr, static_cast<int>(lanes.size()));
                for (size_t i = 0; i < inputs.size(); ++i)
                {
                    const double expected = f.Evaluate(inputs[i]);
                    // A zero's sign comes from x + 0 in the lanes, which
                    // rounding downwards makes -0: only its value counts there.
                    if (mode != FE_TONEAREST && expected == 0.0 && lanes[i] == 0.0)
                        continue;
                    ASSERT_EQ(0, std::memcmp(&expected, &lanes[i], sizeof(double)))
                        << "x = " << inputs[i] << " levels " << levels << " mode " << mode << " wide " << wide
                        << ": " << expected << " " << lanes[i];
                }
            }
    }
}

// The ramping runs' fused lanes round each product-and-sum once: they stay
// within a few roundings of Evaluate for every segment of asymmetric curves
// with knees, rectified, at shape amounts 0, 1 and between, for every width
// of a run (padded groups included). Values that are not numbers stay so.
TEST(TransferFunctionTest, FusedLanesFollowEvaluateWithinRoundings)
{
    if (!Tavrel::Audio::DSP::Lanes::WideLanes())
        GTEST_SKIP() << "the processor has no four-double lanes";
    const CPoints curves[][2] = {
        {{0.2, 0.4, 0.6, 0.8, 0.3, 0.5, 1.0}, {0.1, 0.5, 0.7, 0.9, 0.0, 0.5, 1.0}},
        {{0.15, 0.45, 0.7, 0.85, 0.4, 0.7, 0.95}, {0.3, 0.1, 0.6, 0.9, 0.8, 0.7, 1.0}},
        {{0.0, 0.3, 0.5, 0.8, 0.0, 1.0, 1.0}, {0.5, 0.5, 0.5, 0.9, 0.5, 2.0, 0.7}},
    };
    std::vector<double> inputs = {0.0, -0.0, kNaN, 1e-300, -1e-300, 1.0, -1.0, 3.5, -3.5};
    for (int i = -400; i <= 400; ++i)
        inputs.push_back(i / 263.0);
    double worst = 0.0;
    for (const auto& halves : curves)
        for (double rectify : {1.0, 0.4, -0.6})
            for (double p : {0.0, 1.0, 0.5, 0.13, 0.97})
            {
                CTransferFunction f;
                Apply(f.GetResponseCurve().GetPositiveFunction(), halves[0]);
                Apply(f.GetResponseCurve().GetNegativeFunction(), halves[1]);
                f.SetRectify(rectify);
                f.SetShapeAmount(p);
                for (int n : {static_cast<int>(inputs.size()), 7, 2})
                {
                    std::vector<double> fused(inputs.begin(), inputs.begin() + n);
                    PluginsFilters::CoreBlocks::EvaluateFused(f, fused.data(), nullptr, n);
                    for (int i = 0; i < n; ++i)
                    {
                        const double x = inputs[i];
                        const double expected = f.Evaluate(x);
                        if (std::isnan(expected))
                        {
                            ASSERT_TRUE(std::isnan(fused[i])) << "x = " << x;
                            continue;
                        }
                        const double scale = std::max(std::fabs(expected), std::fabs(x));
                        const double error = std::fabs(fused[i] - expected);
                        ASSERT_LE(error, 1e-14 * scale) << "x = " << x << " rectify " << rectify << " p = " << p
                                                        << ": " << expected << " " << fused[i];
                        if (scale > 0.0)
                            worst = std::max(worst, error / scale);
                    }
                }
            }
    std::printf("largest relative difference of the fused lanes: %.3g\n", worst);
}

// A ramping run through the oversampler with each frame's own transfer
// shapes every frame's values as the fused lanes shape them with that
// frame's transfer: the run's top-rate values, each frame's taken through
// EvaluateFused with its transfer and decimated by a twin oversampler, give
// the run's output within a few roundings (a half of the wrong sign, a
// knee or a level taken from another frame would be far off), at 2 and 4 times the rate, for
// frames of asymmetric and symmetric curves with and without knees,
// rectified, quantised with levels whose reciprocal is exact and with
// levels whose is not, at shape amounts 0, 1 and between.
TEST(TransferFunctionTest, RampingRunFramesShapeAsTheFusedLanes)
{
    namespace CB = PluginsFilters::CoreBlocks;
    if (!Tavrel::Audio::DSP::Lanes::WideLanes())
        GTEST_SKIP() << "the processor has no four-double lanes";
    const CPoints curves[][2] = {
        {{0.2, 0.4, 0.6, 0.8, 0.3, 0.5, 1.0}, {0.1, 0.5, 0.7, 0.9, 0.0, 0.5, 1.0}},
        {{0.15, 0.45, 0.7, 0.85, 0.4, 0.7, 0.95}, {0.15, 0.45, 0.7, 0.85, 0.4, 0.7, 0.95}},
        {{0.0, 0.3, 0.5, 0.8, 0.0, 1.0, 1.0}, {0.5, 0.5, 0.5, 0.9, 0.5, 2.0, 0.7}},
        {{0.2, 0.4, 0.6, 0.8, 0.0, 1.0, 1.0}, {0.3, 0.1, 0.6, 0.9, 0.0, 0.7, 1.0}},
    };
    const double rectifies[] = {1.0, 0.4, -0.6};
    const double levels[] = {CTransferFunction::kNoQuantization, 64.0, 3.0, 0.5};
    const double amounts[] = {0.0, 1.0, 0.5, 0.13, 0.97};
    constexpr int kFrames = 23;
    for (int level : {1, 2})
    {
        const int perFrame = 1 << level;
        PluginsFilters::COversampler run(2, 2);
        PluginsFilters::COversampler twin(2, 2);
        run.SetStages(level, 3, false);
        twin.SetStages(level, 3, false);
        std::vector<CTransferFunction> transfers(kFrames);
        CB::CTransferFields fields[kFrames];
        double p[kFrames];
        std::vector<double> in[2];
        for (int s = 0; s < kFrames; ++s)
        {
            CTransferFunction& f = transfers[s];
            Apply(f.GetResponseCurve().GetPositiveFunction(), curves[s % 4][0]);
            Apply(f.GetResponseCurve().GetNegativeFunction(), curves[s % 4][1]);
            f.SetRectify(rectifies[s % 3]);
            f.SetMaxValue(levels[(s / 2) % 4]);
            p[s] = amounts[s % 5];
            f.SetShapeAmount(p[s]);
            CB::FieldsOf(f, fields[s]);
            for (int c = 0; c < 2; ++c)
                in[c].push_back(1.3 * std::sin(0.7 * s + 1.9 * c) + 0.05 * c);
        }
        std::vector<double> out[2];
        std::vector<double> top[2];
        for (int c = 0; c < 2; ++c)
        {
            out[c].assign(kFrames, 0.0);
            top[c].assign(kFrames * perFrame, 0.0);
        }
        CB::CShapingRun shaping;
        shaping.oversampler = &run;
        shaping.transfer = &transfers[0];
        shaping.channel = 0;
        shaping.both = true;
        shaping.level = level;
        shaping.frames = kFrames;
        shaping.in[0] = in[0].data();
        shaping.in[1] = in[1].data();
        shaping.out[0] = out[0].data();
        shaping.out[1] = out[1].data();
        shaping.p = p;
        shaping.top[0] = top[0].data();
        shaping.top[1] = top[1].data();
        shaping.frameTransfers = fields;
        ASSERT_TRUE(CB::ShapeRun(true, shaping));

        std::vector<double> shaped[2] = {top[0], top[1]};
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < kFrames; ++s)
                CB::EvaluateFused(transfers[s], shaped[c].data() + s * perFrame, nullptr, perFrame);
        std::vector<double> expected[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
        const double* const tops[2] = {shaped[0].data(), shaped[1].data()};
        double* const expectedOut[2] = {expected[0].data(), expected[1].data()};
        ASSERT_TRUE(CB::DecimateRun(true, twin, 0, true, level, kFrames, tops, expectedOut));
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < kFrames; ++s)
                ASSERT_NEAR(expected[c][s], out[c][s], 1e-14 * std::max(1.0, std::fabs(expected[c][s])))
                    << "level " << level << " channel " << c << " frame " << s;
    }
}

// The general blend against the two library powers over the whole range of
// magnitudes and ratios. With the identity curve a negative x is shaped to
// x times the rectify factor, so the factor sets the ratio |a| / |x|: from
// far below the smallest normal quotient (1e-310, where the quotient itself
// is subnormal but both magnitudes are normal) to 1e308, densely and close
// to 1, of both signs, for every magnitude of x from the smallest normal
// to the largest, and shape amounts close to 0 and to 1. Within 1e-10 of
// the library (relative) wherever both magnitudes are normal; a magnitude
// that is 0, subnormal or infinite takes the library powers themselves.
TEST(TransferFunctionTest, GeneralBlendFollowsTheLibraryPowersOverTheWholeRange)
{
    std::vector<double> ratios = {1e-310, 4e-309, 1.0, std::nextafter(1.0, 0.0), std::nextafter(1.0, 2.0), 1e308};
    for (int i = -3100; i <= 3080; i += 7)
        ratios.push_back(std::pow(10.0, i / 10.0));
    for (int i = -50; i <= 50; ++i)
        ratios.push_back(1.0 + i * 1e-7);
    std::vector<double> magnitudes = {0x1p-1022, DBL_MAX, 1.0, 0.0, 1e-310, DBL_TRUE_MIN, kInf};
    for (int e = -1022; e <= 1023; e += 31)
        magnitudes.push_back(std::ldexp(1.37, e > 1022 ? 1022 : e));
    while (magnitudes.size() % 8 != 0)
        magnitudes.push_back(0.3);
    double worst = 0.0;
    for (double p : {1e-12, 1e-9, 1e-3, 0.25, 0.5, 0.75, 0.999, 1.0 - 1e-9, 0.9999999999999998})
        for (double ratio : ratios)
            for (double sign : {1.0, -1.0})
            {
                CTransferFunction f;
                f.SetShapeAmount(p);
                f.SetRectify(sign * ratio);
                for (size_t start = 0; start < magnitudes.size(); start += 8)
                {
                    double eight[8];
                    for (int i = 0; i < 8; ++i)
                        eight[i] = -magnitudes[start + i];
                    f.EvaluateEight(eight);
                    for (int i = 0; i < 8; ++i)
                    {
                        const double x = -magnitudes[start + i];
                        const double a = x * (sign * ratio);
                        const double expected = TwoPowers(x, a, p);
                        const bool normal = std::isnormal(x) && std::isnormal(a);
                        if (!normal)
                        {
                            ASSERT_EQ(0, std::memcmp(&expected, &eight[i], sizeof(double)))
                                << "p = " << p << " x = " << x << " a = " << a << ": " << expected << " " << eight[i];
                            continue;
                        }
                        // In long double: the two double powers' product can
                        // overflow next to the largest double.
                        const long double sa = a >= 0.0 ? 1.0L : -1.0L;
                        const long double sx = x >= 0.0 ? 1.0L : -1.0L;
                        const long double lp = p;
                        const long double exact = ((sa - sx) * lp + sx) * std::pow(std::fabs((long double)a), lp) *
                                                  std::pow(std::fabs((long double)x), 1.0L - lp);
                        const double error = static_cast<double>(std::fabs(eight[i] - exact));
                        ASSERT_LE(error, 1e-10 * static_cast<double>(std::fabs(exact)))
                            << "p = " << p << " x = " << x << " a = " << a << ": " << expected << " " << eight[i];
                        if (exact != 0.0L)
                            worst = std::max(worst, error / static_cast<double>(std::fabs(exact)));
                    }
                }
            }
    std::printf("largest relative difference from the library powers: %.3g\n", worst);
}

TEST(TransferFunctionTest, OriginWithAStepAtTheDownPoint)
{
    CTransferFunction f;
    Apply(f.GetResponseCurve().GetPositiveFunction(), {0.0, 0.3, 0.5, 0.8, 0.0, 1.0, 1.0});
    EXPECT_DOUBLE_EQ(0.3, f.Evaluate(0.0));
    for (double p : {0.0, 0.25, 0.5, 0.99})
    {
        f.SetShapeAmount(p);
        EXPECT_EQ(0.0, f.Evaluate(0.0)) << p;
    }
    // With the down point above 0 the origin maps to 0 for any p.
    Apply(f.GetResponseCurve().GetPositiveFunction(), {0.2, 0.3, 0.5, 0.8, 0.5, 1.0, 1.0});
    for (double p : {0.0, 0.5, 1.0})
    {
        f.SetShapeAmount(p);
        EXPECT_EQ(0.0, f.Evaluate(0.0)) << p;
    }
}

TEST(TransferFunctionTest, MaxValueOfEveryBitDepth)
{
    EXPECT_EQ(1.0, CTransferFunction::MaxValueForBitDepth(1));
    EXPECT_EQ(2.0, CTransferFunction::MaxValueForBitDepth(2));
    EXPECT_EQ(128.0, CTransferFunction::MaxValueForBitDepth(8));
    EXPECT_EQ(32768.0, CTransferFunction::MaxValueForBitDepth(16));
    EXPECT_EQ(1073741824.0, CTransferFunction::MaxValueForBitDepth(31));
    EXPECT_EQ(-2147483648.0, CTransferFunction::MaxValueForBitDepth(32));
    EXPECT_EQ(-2147483648.0, CTransferFunction::kNoQuantization);
    // Every depth, and the depths outside 1 to 32 that a ramp's rounding or a
    // stored value may give.
    for (int bits = -40; bits <= 80; ++bits)
    {
        const double expected =
            bits >= 32 ? CTransferFunction::kNoQuantization : std::ldexp(1.0, (bits < 1 ? 1 : bits) - 1);
        EXPECT_EQ(expected, CTransferFunction::MaxValueForBitDepth(bits)) << bits << " bits";
    }
}

// Quantisation rounds in double precision: no signal level and no bit depth
// overflows (a 32-bit conversion would, from |value| x maxValue >= 2^31).
TEST(TransferFunctionTest, BitDepthNeverOverflowsAtAnyLevel)
{
    const double levels[] = {3.0,     -3.0,     2.5,      -2.75,  1e10,     -1e10,  4503599627370497.0,
                             1e300,   -1e300,   DBL_MAX,  -DBL_MAX, 1e-300, -1e-300, DBL_TRUE_MIN};
    for (int bits = 1; bits <= 32; ++bits)
    {
        CTransferFunction f;
        const double m = CTransferFunction::MaxValueForBitDepth(bits);
        f.SetMaxValue(m);
        for (double x : levels)
        {
            const double y = f.Evaluate(x);
            ASSERT_TRUE(std::isfinite(y)) << bits << " bits, x = " << x;
            if (bits < 32)
            {
                // Nearest step of 1 / m.
                EXPECT_LE(std::fabs(y - x), 0.5 / m) << bits << " bits, x = " << x;
                EXPECT_EQ(y * m, std::round(y * m)) << bits << " bits, x = " << x;
            }
            else
                EXPECT_EQ(x, y);
        }
        EXPECT_EQ(kInf, f.Evaluate(kInf)) << bits;
        EXPECT_EQ(-kInf, f.Evaluate(-kInf)) << bits;
        EXPECT_TRUE(std::isnan(f.Evaluate(kNaN))) << bits;
    }
    // Whole numbers stay exact at the finest depth.
    CTransferFunction f;
    f.SetMaxValue(CTransferFunction::MaxValueForBitDepth(31));
    EXPECT_EQ(3.0, f.Evaluate(3.0));
    EXPECT_EQ(-1e300, f.Evaluate(-1e300));
    EXPECT_EQ(DBL_MAX, f.Evaluate(DBL_MAX));
    EXPECT_EQ(3.0 + 1.0 / 1073741824.0, f.Evaluate(3.0 + 0.6 / 1073741824.0));
    // Levels read from stored data that cannot quantise leave values alone.
    for (double m : {0.0, kNaN, kInf})
    {
        EXPECT_EQ(0.3, CTransferFunction::Quantize(0.3, m)) << m;
    }
}

TEST(TransferFunctionTest, NonNumbersPropagate)
{
    CTransferFunction f;
    Apply(f.GetResponseCurve().GetPositiveFunction(), {0.2, 0.4, 0.6, 0.8, 0.5, 1.0, 1.0});
    f.SetMaxValue(8.0);
    for (double p : {1.0, 0.5, 0.0})
    {
        f.SetShapeAmount(p);
        EXPECT_TRUE(std::isnan(f.Evaluate(kNaN))) << p;
    }
}

TEST(TransferFunctionTest, EvaluationAllocatesNothing)
{
    CTransferFunction f;
    Apply(f.GetResponseCurve().GetPositiveFunction(), {0.2, 0.4, 0.6, 0.8, 0.5, 0.5, 1.0});
    f.SetMaxValue(16.0);
    f.SetShapeAmount(0.7);
    double sum = 0.0;
    Tavrel::Testing::CScopedAllocationCounter counter;
    for (int i = -1000; i <= 1000; ++i)
        sum += f.Evaluate(i / 700.0);
    const long long allocations = counter.GetCount();
    EXPECT_EQ(0, allocations);
    EXPECT_TRUE(std::isfinite(sum));
}

// ---------------------------------------------------------------------------
// Identity, factories, clones and stored form

// A transfer function away from every default.
void Configure(CTransferFunction& f)
{
    Apply(f.GetResponseCurve().GetPositiveFunction(), {0.15, 0.45, 0.7, 0.85, 0.4, 0.7, 0.95});
    Apply(f.GetResponseCurve().GetNegativeFunction(), {0.3, 0.1, 0.6, 0.9, 0.8, 0.7, 1.0});
    f.SetRectify(0.3);
    f.SetMaxValue(64.0);
}

void ExpectSameCurve(const CWaveShapingFunction& a, const CWaveShapingFunction& b)
{
    EXPECT_EQ(a.GetUpKnee(), b.GetUpKnee());
    EXPECT_EQ(a.GetDownKnee(), b.GetDownKnee());
    EXPECT_EQ(a.GetXUp(), b.GetXUp());
    EXPECT_EQ(a.GetYUp(), b.GetYUp());
    EXPECT_EQ(a.GetUpRatio(), b.GetUpRatio());
    EXPECT_EQ(a.GetMidRatio(), b.GetMidRatio());
    EXPECT_EQ(a.GetXDown(), b.GetXDown());
    EXPECT_EQ(a.GetYDown(), b.GetYDown());
    EXPECT_EQ(a.GetDownRatio(), b.GetDownRatio());
    EXPECT_EQ(a.GetUpKneeCurvature(), b.GetUpKneeCurvature());
    EXPECT_EQ(a.GetUpKneeSlope(), b.GetUpKneeSlope());
    EXPECT_EQ(a.GetDownKneeCurvature(), b.GetDownKneeCurvature());
    EXPECT_EQ(a.GetDownKneeSlope(), b.GetDownKneeSlope());
}

void ExpectSameSweep(const IFunction& expected, const IFunction& actual)
{
    for (int i = -1300; i <= 1300; ++i)
    {
        const double x = i / 1000.0;
        EXPECT_EQ(expected.Evaluate(x), actual.Evaluate(x)) << x;
    }
}

TEST(TransferCurveIdentityTest, TypeNamesGuidsAndFactories)
{
    struct CIdentity
    {
        const char* name;
        const char* id;
        const char* typeName;
        const char* typeId;
        const char* objectId;
    };
    const CWaveShapingFunction wave;
    const CAsymWaveShapingFunction asym;
    const CTransferFunction transfer;
    const CIdentity identities[] = {
        {"CDrevakCore::CWaveShapingFunction", "{F85A01EE-14A2-433e-B0B0-1C0D7E087306}",
         TTypeInfo<CWaveShapingFunction>::GetInstance().GetName(), TTypeInfo<CWaveShapingFunction>::GetInstance().GetId(),
         wave.GetTypeId()},
        {"CDrevakCore::CAsymWaveShapingFunction", "{F1C8A05E-D89E-4400-85C0-5983F727E7AF}",
         TTypeInfo<CAsymWaveShapingFunction>::GetInstance().GetName(),
         TTypeInfo<CAsymWaveShapingFunction>::GetInstance().GetId(), asym.GetTypeId()},
        {"CDrevakCore::CTransferFunction", "{97DFF935-BDCD-4e40-AE60-1457A78D9611}",
         TTypeInfo<CTransferFunction>::GetInstance().GetName(), TTypeInfo<CTransferFunction>::GetInstance().GetId(),
         transfer.GetTypeId()},
    };
    for (const CIdentity& c : identities)
    {
        EXPECT_STREQ(c.name, c.typeName);
        EXPECT_STREQ(c.id, c.typeId);
        EXPECT_STREQ(c.id, c.objectId);
        EXPECT_TRUE(Tavrel::Runtime::IsObjectFactoryRegistered(c.id, c.id)) << c.name;
        EXPECT_TRUE(Tavrel::Runtime::IsObjectFactoryRegistered(c.id, kIFunctionId)) << c.name;

        std::unique_ptr<IFunction> made(static_cast<IFunction*>(Tavrel::Runtime::CreateObject(c.id, kIFunctionId)));
        ASSERT_NE(nullptr, made) << c.name;
        EXPECT_STREQ(c.id, made->GetTypeId());
        // A new object is the identity.
        for (double x : {-0.75, 0.0, 0.5, 2.0})
            EXPECT_EQ(x, made->Evaluate(x)) << c.name;

        // Ids are compared as exact strings.
        std::string lower(c.id);
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(nullptr, Tavrel::Runtime::CreateObject(lower.c_str(), kIFunctionId)) << c.name;
    }
    EXPECT_TRUE((Tavrel::Runtime::TStaticFactory<CWaveShapingFunction, CWaveShapingFunction>::registered));
    EXPECT_TRUE((Tavrel::Runtime::TStaticFactory<CTransferFunction, IFunction>::registered));

    // Each class by its own GUID alone.
    std::unique_ptr<CTransferFunction> byClass(static_cast<CTransferFunction*>(
        Tavrel::Runtime::CreateObjectByClassId("{97DFF935-BDCD-4e40-AE60-1457A78D9611}")));
    ASSERT_NE(nullptr, byClass);
    EXPECT_EQ(1.0, byClass->GetShapeAmount());
    EXPECT_EQ(1.0, byClass->GetRectify());
    EXPECT_EQ(CTransferFunction::kNoQuantization, byClass->GetMaxValue());
    std::unique_ptr<CWaveShapingFunction> wavebyClass(static_cast<CWaveShapingFunction*>(
        Tavrel::Runtime::CreateObjectByClassId("{F85A01EE-14A2-433e-B0B0-1C0D7E087306}")));
    ASSERT_NE(nullptr, wavebyClass);
    ExpectSameCurve(CWaveShapingFunction(), *wavebyClass);

    // Mixed pairs give nothing.
    EXPECT_EQ(nullptr, Tavrel::Runtime::CreateObject("{F85A01EE-14A2-433e-B0B0-1C0D7E087306}",
                                                     "{97DFF935-BDCD-4e40-AE60-1457A78D9611}"));
}

TEST(TransferCurveCloneTest, ClonesAreIndependentDeepCopies)
{
    CTransferFunction original;
    Configure(original);
    original.SetShapeAmount(0.6);
    std::vector<double> before;
    for (int i = -100; i <= 100; ++i)
        before.push_back(original.Evaluate(i / 80.0));

    std::unique_ptr<IFunction> clone(original.Clone());
    ASSERT_NE(nullptr, clone);
    EXPECT_STREQ(original.GetTypeId(), clone->GetTypeId());
    const CTransferFunction& copy = dynamic_cast<const CTransferFunction&>(*clone);
    EXPECT_EQ(0.6, copy.GetShapeAmount());
    ExpectSameCurve(original.GetResponseCurve().GetPositiveFunction(), copy.GetResponseCurve().GetPositiveFunction());
    ExpectSameCurve(original.GetResponseCurve().GetNegativeFunction(), copy.GetResponseCurve().GetNegativeFunction());

    // Changing the original leaves the clone as it was.
    Apply(original.GetResponseCurve().GetPositiveFunction(), {0.5, 0.1, 0.9, 0.2, 0.0, 1.0, 0.3});
    Apply(original.GetResponseCurve().GetNegativeFunction(), {0.5, 0.1, 0.9, 0.2, 0.0, 1.0, 0.3});
    original.SetRectify(-1.0);
    original.SetMaxValue(2.0);
    original.SetShapeAmount(0.1);
    for (int i = -100; i <= 100; ++i)
        EXPECT_EQ(before[i + 100], clone->Evaluate(i / 80.0)) << i;

    // The curve classes clone alike.
    CAsymWaveShapingFunction asym;
    Apply(asym.GetPositiveFunction(), {0.2, 0.4, 0.6, 0.8, 0.5, 1.0, 1.0});
    std::unique_ptr<IFunction> asymClone(asym.Clone());
    Apply(asym.GetPositiveFunction(), {0.1, 0.1, 0.2, 0.2, 0.0, 1.0, 1.0});
    EXPECT_NEAR(0.8 - 0.025, asymClone->Evaluate(0.6), 1e-12);
    std::unique_ptr<IFunction> waveClone(asym.GetPositiveFunction().Clone());
    ExpectSameCurve(asym.GetPositiveFunction(), dynamic_cast<const CWaveShapingFunction&>(*waveClone));
}

// Writes `function` as a typed object into an XML document, prints it, and
// re-creates it from the printed text by its class GUID.
std::unique_ptr<IFunction> RoundTripThroughXml(const IFunction& function, std::string* text = nullptr)
{
    Tavrel::Serialization::CXmlDataObject out("Preset", Tavrel::Serialization::kXmlModeAttributes);
    const Tavrel::Serialization::CTypeSerializer writer(&function);
    EXPECT_TRUE(out.WriteObject("curve", writer));
    char* printed = nullptr;
    EXPECT_TRUE(out.PrintToString(printed));
    const std::string document(printed != nullptr ? printed : "");
    delete[] printed;
    if (text != nullptr)
        *text = document;

    Tavrel::Serialization::CXmlDataObject in("Preset", Tavrel::Serialization::kXmlModeAttributes);
    EXPECT_TRUE(in.LoadFromString(document.c_str(), document.size()));
    IFunction* created = nullptr;
    Tavrel::Serialization::TRuntimeDeSerializer<IFunction> reader(&created);
    EXPECT_TRUE(in.ReadObject("curve", reader));
    return std::unique_ptr<IFunction>(created);
}

TEST(TransferCurveStorageTest, XmlRoundTripThroughTheFactoryEvaluatesIdentically)
{
    CTransferFunction original;
    Configure(original);
    std::string text;
    std::unique_ptr<IFunction> restored = RoundTripThroughXml(original, &text);
    ASSERT_NE(nullptr, restored);
    EXPECT_STREQ("{97DFF935-BDCD-4e40-AE60-1457A78D9611}", restored->GetTypeId());
    ExpectSameSweep(original, *restored);
    const CTransferFunction& copy = dynamic_cast<const CTransferFunction&>(*restored);
    EXPECT_EQ(0.3, copy.GetRectify());
    EXPECT_EQ(64.0, copy.GetMaxValue());
    EXPECT_EQ(1.0, copy.GetShapeAmount());
    ExpectSameCurve(original.GetResponseCurve().GetPositiveFunction(), copy.GetResponseCurve().GetPositiveFunction());
    ExpectSameCurve(original.GetResponseCurve().GetNegativeFunction(), copy.GetResponseCurve().GetNegativeFunction());
    // The shape amount is not stored.
    EXPECT_EQ(std::string::npos, text.find("shapeAmount"));
    EXPECT_EQ(std::string::npos, text.find("upKneeSlope"));

    // The curve classes alone.
    std::unique_ptr<IFunction> asym = RoundTripThroughXml(original.GetResponseCurve());
    ASSERT_NE(nullptr, asym);
    ExpectSameSweep(original.GetResponseCurve(), *asym);
    std::unique_ptr<IFunction> wave = RoundTripThroughXml(original.GetResponseCurve().GetNegativeFunction());
    ASSERT_NE(nullptr, wave);
    ExpectSameSweep(original.GetResponseCurve().GetNegativeFunction(), *wave);
}

TEST(TransferCurveStorageTest, StoredKeysAndNesting)
{
    CTransferFunction f;
    Configure(f);
    Tavrel::Serialization::CMemDataObject stream;
    ASSERT_TRUE(f.Serialize(stream));

    double rectify = 0.0, maxValue = 0.0;
    EXPECT_TRUE(stream.ReadDouble("rectify", rectify));
    EXPECT_TRUE(stream.ReadDouble("maxValue", maxValue));
    EXPECT_EQ(0.3, rectify);
    EXPECT_EQ(64.0, maxValue);
    EXPECT_FALSE(stream.HasValue("shapeAmount"));

    // Nested objects in place: the response curve, then its two halves with
    // the nine values each.
    struct CHalfReader : public virtual Tavrel::Serialization::IDeSerialize
    {
        bool DeSerialize(const Tavrel::Serialization::IReadDataStream& s) override
        {
            const char* keys[] = {"upKnee", "downKnee", "xUp", "yUp", "upRatio", "midRatio", "xDown", "yDown",
                                  "downRatio"};
            bool ok = !s.HasValue("type") && !s.HasValue("upKneeSlope") && !s.HasValue("downKneeCurvature");
            for (const char* key : keys)
            {
                double value = 0.0;
                ok = s.ReadDouble(key, value) && ok;
                values.push_back(value);
            }
            return ok;
        }
        std::vector<double> values;
    };
    struct CCurveReader : public virtual Tavrel::Serialization::IDeSerialize
    {
        bool DeSerialize(const Tavrel::Serialization::IReadDataStream& s) override
        {
            return !s.HasValue("type") && s.ReadObject("positiveFunction", positive) &&
                   s.ReadObject("negativeFunction", negative);
        }
        CHalfReader positive;
        CHalfReader negative;
    };
    CCurveReader curve;
    ASSERT_TRUE(stream.ReadObject("responseCurve", curve));
    const CWaveShapingFunction& p = f.GetResponseCurve().GetPositiveFunction();
    const std::vector<double> expected = {p.GetUpKnee(),  p.GetDownKnee(), p.GetXUp(),  p.GetYUp(),     p.GetUpRatio(),
                                          p.GetMidRatio(), p.GetXDown(),   p.GetYDown(), p.GetDownRatio()};
    EXPECT_EQ(expected, curve.positive.values);
    EXPECT_EQ(9u, curve.negative.values.size());
}

// A write stream that records every name written (nested objects
// flattened) and refuses one of them.
class CRecordingStream : public virtual Tavrel::Serialization::IWriteDataStream
{
public:
    explicit CRecordingStream(const char* refused) : m_refused(refused) {}

    bool WriteBool(const char* name, const bool&) override { return Record(name); }
    bool WriteInt32(const char* name, const std::int32_t&) override { return Record(name); }
    bool WriteInt64(const char* name, const std::int64_t&) override { return Record(name); }
    bool WriteFloat(const char* name, const float&) override { return Record(name); }
    bool WriteDouble(const char* name, const double&) override { return Record(name); }
    bool WriteString(const char* name, const char*) override { return Record(name); }
    bool WriteData(const char* name, const void*, unsigned int) override { return Record(name); }
    bool WriteObject(const char* name, const Tavrel::Serialization::ISerialize& object) override
    {
        const bool own = Record(name);
        const bool inner = object.Serialize(*this);
        return own && inner;
    }
    const Tavrel::Containers::IConstNamedAttributes* GetContext() const override { return nullptr; }

    std::vector<std::string> names;

private:
    bool Record(const char* name)
    {
        names.push_back(name);
        return std::strcmp(name, m_refused) != 0;
    }

    const char* m_refused;
};

TEST(TransferCurveStorageTest, EveryWriteIsAttemptedAndAFailureIsReported)
{
    const std::vector<std::string> half = {"upKnee", "downKnee", "xUp",   "yUp",      "upRatio",
                                           "midRatio", "xDown",  "yDown", "downRatio"};
    std::vector<std::string> expected = {"responseCurve", "positiveFunction"};
    expected.insert(expected.end(), half.begin(), half.end());
    expected.push_back("negativeFunction");
    expected.insert(expected.end(), half.begin(), half.end());
    expected.push_back("rectify");
    expected.push_back("maxValue");

    const CTransferFunction f;
    for (const char* refused : {"none", "upKnee", "downRatio", "negativeFunction", "rectify", "maxValue"})
    {
        CRecordingStream stream(refused);
        EXPECT_EQ(std::strcmp(refused, "none") == 0, f.Serialize(stream)) << refused;
        EXPECT_EQ(expected, stream.names) << refused;
    }
}

TEST(TransferCurveStorageTest, MissingValuesKeepTheirFieldsAndFailTheRead)
{
    CWaveShapingFunction source;
    Apply(source, {0.2, 0.4, 0.6, 0.8, 0.5, 1.0, 1.0});
    Tavrel::Serialization::CMemDataObject stream;
    ASSERT_TRUE(source.Serialize(stream));
    ASSERT_TRUE(stream.RemoveValue("upRatio"));

    CWaveShapingFunction target;
    Apply(target, {0.1, 0.3, 0.5, 0.6, 0.0, 1.0, 0.9});
    const double keptUpRatio = target.GetUpRatio();
    EXPECT_FALSE(target.DeSerialize(stream));
    EXPECT_EQ(keptUpRatio, target.GetUpRatio());
    EXPECT_EQ(source.GetMidRatio(), target.GetMidRatio());
    EXPECT_EQ(source.GetXUp(), target.GetXUp());
    EXPECT_EQ(source.GetUpKnee(), target.GetUpKnee());
    // The knee coefficients follow the slopes now held.
    EXPECT_DOUBLE_EQ((keptUpRatio - source.GetMidRatio()) * 0.25, target.GetUpKneeCurvature());
    EXPECT_DOUBLE_EQ((keptUpRatio + source.GetMidRatio()) * 0.5, target.GetUpKneeSlope());
    EXPECT_DOUBLE_EQ(source.GetDownKneeCurvature(), target.GetDownKneeCurvature());

    // A transfer function without its curve keeps the curve and reads the
    // rest.
    CTransferFunction transfer;
    Configure(transfer);
    Tavrel::Serialization::CMemDataObject partial;
    const double rectify = -0.5;
    partial.WriteDouble("rectify", rectify);
    CTransferFunction reader;
    Configure(reader);
    reader.SetRectify(0.9);
    EXPECT_FALSE(reader.DeSerialize(partial));
    EXPECT_EQ(-0.5, reader.GetRectify());
    EXPECT_EQ(64.0, reader.GetMaxValue());
    ExpectSameCurve(transfer.GetResponseCurve().GetPositiveFunction(), reader.GetResponseCurve().GetPositiveFunction());

    // An empty stream: nothing changes, the read fails.
    Tavrel::Serialization::CMemDataObject empty;
    CAsymWaveShapingFunction asym;
    EXPECT_FALSE(asym.DeSerialize(empty));
    ExpectSameCurve(CWaveShapingFunction(), asym.GetPositiveFunction());
}

} // namespace

// Quantisation rounds exactly as std::round does (halves away from zero),
// at the halves, next to them and across the whole range of magnitudes
// that are not yet whole numbers.
TEST(TransferFunctionTest, QuantizationRoundsAsStdRound)
{
    std::vector<double> values = {0.5, -0.5, 1.5, -2.5, 0.49999999999999994, -0.49999999999999994, 0.0, -0.0,
                                  4503599627370495.5, -4503599627370495.5, 1e-300, -1e-300};
    for (int e = -30; e <= 51; ++e)
        for (double m : {1.0, 1.25, 1.5, 1.75, 1.9999999999999998})
            for (double sign : {1.0, -1.0})
            {
                const double v = sign * std::ldexp(m, e);
                values.push_back(v);
                values.push_back(std::nextafter(v, 0.0));
                values.push_back(std::nextafter(v, 2.0 * v));
            }
    for (double levels : {1.0, 64.0, 0.25})
        for (double v : values)
        {
            const double scaled = levels * v;
            if (!(std::fabs(scaled) < 4503599627370496.0))
                continue;
            const double expected = (std::round(scaled) + 0.0) / levels;
            const double actual = CTransferFunction::Quantize(v, levels);
            ASSERT_EQ(0, std::memcmp(&expected, &actual, sizeof(double))) << v << " at " << levels;
        }
}

// Two curves set up at once in lanes get every field SetPoints gives each,
// bit for bit: points on and off the diagonal, exchanged points, points at
// 0 and at 1, equal x, knees limited either way, drives of 1 and below, and
// values that are not numbers.
namespace {

typedef PluginsFilters::DrevakCoreCurves::CWaveShapingFunction CPointsCurve;

// Points of every kind SetPoints sorts out (on and off the diagonal,
// swapped, at 0 and 1, not numbers, a negative zero) and many drawn ones.
std::vector<CPointsCurve::CPoints> PointCases()
{
    typedef CPointsCurve CCurve;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<CCurve::CPoints> cases = {
        {0.2, 0.3, 0.6, 0.7, 0.4, 0.8}, {0.5, 0.5, 0.8, 0.8, 0.3, 1.0}, {0.7, 0.2, 0.3, 0.6, 0.5, 0.9},
        {0.0, 0.4, 1.0, 0.9, 1.0, 0.95}, {0.4, 0.1, 0.4, 0.6, 0.2, 0.7}, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
        {1.0, 1.0, 1.0, 1.0, 1.0, 1.0},  {nan, 0.2, 0.5, 0.6, 0.3, 0.8}, {0.2, 0.3, nan, 0.6, 0.3, 0.8},
        {0.2, 0.3, 0.5, 0.6, nan, 0.8},  {0.1, 0.9, 0.9, 0.1, 0.0, 0.0}, {-0.0, 0.0, 0.5, 0.25, 0.5, 0.5}};
    unsigned seed = 5;
    const auto unit = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0;
    };
    for (int i = 0; i < 400; ++i)
        cases.push_back({unit(), unit(), unit(), unit(), unit(), unit()});
    return cases;
}

// The drive gains of the tests: none, a little and a lot.
const double kPointGains[] = {1.0, 0.5011872336272722, 0.0005011872336272725};

} // namespace

TEST(WaveShapingFunctionTest, PairOfSetUpsIsSetPointsBitForBit)
{
    typedef CPointsCurve CCurve;
    const std::vector<CCurve::CPoints> cases = PointCases();
    const auto fields = [](const CCurve& f) {
        return std::vector<double>{f.GetUpKnee(),         f.GetDownKnee(),         f.GetXUp(),
                                   f.GetYUp(),            f.GetUpRatio(),          f.GetMidRatio(),
                                   f.GetXDown(),          f.GetYDown(),            f.GetDownRatio(),
                                   f.GetUpKneeCurvature(), f.GetUpKneeSlope(),     f.GetDownKneeCurvature(),
                                   f.GetDownKneeSlope()};
    };
    const auto sameBits = [](const std::vector<double>& a, const std::vector<double>& b) {
        return std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
    };
    for (double gain : kPointGains)
        for (size_t i = 0; i < cases.size(); ++i)
        {
            const CCurve::CPoints& a = cases[i];
            const CCurve::CPoints& b = cases[(i * 5 + 1) % cases.size()];
            CCurve single[2];
            single[0].SetPoints(a.xDown, a.yDown, a.xUp, a.yUp, a.smooth, gain, a.yMax);
            single[1].SetPoints(b.xDown, b.yDown, b.xUp, b.yUp, b.smooth, gain, b.yMax);
            CCurve paired[2];
            CCurve::SetPointsPair(paired[0], a, paired[1], b, gain);
            ASSERT_TRUE(sameBits(fields(single[0]), fields(paired[0]))) << "case " << i << ", gain " << gain;
            ASSERT_TRUE(sameBits(fields(single[1]), fields(paired[1]))) << "case " << i << ", gain " << gain;
        }
}

// A ramping run's curves made ahead, two frames per four-double register,
// are each frame's SetPoints of both halves bit for bit (an odd count takes
// the last frame alone), with FieldsOf's flags of the halves (equal halves
// every third frame), and leave the other fields as they were.
TEST(WaveShapingFunctionTest, FramesOfCurvesInWideLanesAreSetPointsBitForBit)
{
    namespace CB = PluginsFilters::CoreBlocks;
    if (!Tavrel::Audio::DSP::Lanes::WideLanes())
        GTEST_SKIP() << "the processor has no four-double lanes";
    const std::vector<CPointsCurve::CPoints> cases = PointCases();
    constexpr int kFrames = 7;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double kLevels[] = {1.0, 128.0, 0.5, 3.0};
    for (double gain : kPointGains)
        for (size_t first = 0; first + kFrames <= cases.size(); first += kFrames)
        {
            CB::CCurvePoints points[kFrames];
            CB::CTransferFields fields[kFrames];
            for (int s = 0; s < kFrames; ++s)
            {
                const CPointsCurve::CPoints& a = cases[first + s];
                const CPointsCurve::CPoints& b = s % 3 == 0 ? a : cases[(first + s) * 3 % cases.size()];
                // The values the points do not read hold not-a-number.
                points[s] = {{a.xDown, a.yDown, a.xUp, a.yUp, a.yMax, b.xDown, b.yDown, b.xUp, b.yUp, b.yMax, nan,
                              a.smooth, nan, nan, nan, gain}};
                fields[s].rectify = 0.25 * s;
                fields[s].levels = kLevels[(first + s) % 4];
                fields[s].quantizes = s % 2 == 0;
            }
            CB::CurveFieldsOf(points, fields, kFrames);
            for (int s = 0; s < kFrames; ++s)
            {
                const CPointsCurve::CPoints& a = cases[first + s];
                const CPointsCurve::CPoints& b = s % 3 == 0 ? a : cases[(first + s) * 3 % cases.size()];
                PluginsFilters::DrevakCoreCurves::CTransferFunction expected;
                CPointsCurve& positive = expected.GetResponseCurve().GetPositiveFunction();
                CPointsCurve& negative = expected.GetResponseCurve().GetNegativeFunction();
                positive.SetPoints(a.xDown, a.yDown, a.xUp, a.yUp, a.smooth, gain, a.yMax);
                negative.SetPoints(b.xDown, b.yDown, b.xUp, b.yUp, a.smooth, gain, b.yMax);
                CB::CTransferFields reference;
                CB::FieldsOf(expected, reference);
                ASSERT_EQ(0, std::memcmp(&reference.positive, &fields[s].positive, sizeof(reference.positive)))
                    << "frame " << first + s << ", gain " << gain;
                ASSERT_EQ(0, std::memcmp(&reference.negative, &fields[s].negative, sizeof(reference.negative)))
                    << "frame " << first + s << ", gain " << gain;
                EXPECT_EQ(reference.sameHalves, fields[s].sameHalves) << "frame " << first + s;
                EXPECT_EQ(reference.knees, fields[s].knees) << "frame " << first + s;
                EXPECT_EQ(s % 2 == 0, fields[s].quantizes);
                EXPECT_EQ(kLevels[(first + s) % 4], fields[s].levels);
                EXPECT_EQ(0.25 * s, fields[s].rectify);
            }
        }
}

// The curves made ahead find equal halves exactly where their thirteen
// fields agree bit for bit: halves whose points agree but whose tops end
// apart (or whose top slope rounds alike, or is the middle one), points
// given in either order, not-a-number points and signed zeros.
TEST(WaveShapingFunctionTest, CurvesMadeAheadFindEqualHalvesBitForBit)
{
    namespace CB = PluginsFilters::CoreBlocks;
    if (!Tavrel::Audio::DSP::Lanes::WideLanes())
        GTEST_SKIP() << "the processor has no four-double lanes";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double s = 0.3;
    const struct
    {
        CPointsCurve::CPoints positive;
        CPointsCurve::CPoints negative;
        // At gain 1, where the points stay in place.
        bool same;
    } cases[] = {
        {{0.2, 0.3, 0.6, 0.7, s, 0.8}, {0.2, 0.3, 0.6, 0.7, s, 0.8}, true},
        {{0.2, 0.3, 0.6, 0.7, s, 0.8}, {0.2, 0.3, 0.6, 0.7, s, 0.9}, false},
        {{0.2, 0.3, 0.6, 0.7, s, 0.8}, {0.2, 0.35, 0.6, 0.7, s, 0.8}, false},
        {{0.2, 0.3, 0.6, 0.7, s, 0.8}, {0.6, 0.7, 0.2, 0.3, s, 0.8}, true},
        {{0.2, 0.3, 1.0, 0.7, s, 0.8}, {0.2, 0.3, 1.0, 0.7, s, 0.1}, true},
        {{0.2, 0.3, 0.6, 0.5, s, 1.0e-17}, {0.2, 0.3, 0.6, 0.5, s, 2.0e-17}, true},
        {{nan, 0.3, 0.6, 0.7, s, 0.8}, {nan, 0.3, 0.6, 0.7, s, 0.8}, true},
        {{-0.0, 0.0, 0.5, 0.25, s, 0.5}, {0.0, 0.0, 0.5, 0.25, s, 0.5}, false},
    };
    constexpr int kCases = sizeof(cases) / sizeof(cases[0]);
    for (double gain : kPointGains)
    {
        CB::CCurvePoints points[kCases];
        CB::CTransferFields fields[kCases];
        for (int k = 0; k < kCases; ++k)
        {
            const CPointsCurve::CPoints& a = cases[k].positive;
            const CPointsCurve::CPoints& b = cases[k].negative;
            points[k] = {{a.xDown, a.yDown, a.xUp, a.yUp, a.yMax, b.xDown, b.yDown, b.xUp, b.yUp, b.yMax, nan, s, nan,
                          nan, nan, gain}};
        }
        CB::CurveFieldsOf(points, fields, kCases);
        for (int k = 0; k < kCases; ++k)
        {
            const CPointsCurve::CPoints& a = cases[k].positive;
            const CPointsCurve::CPoints& b = cases[k].negative;
            PluginsFilters::DrevakCoreCurves::CTransferFunction expected;
            expected.GetResponseCurve().GetPositiveFunction().SetPoints(a.xDown, a.yDown, a.xUp, a.yUp, s, gain,
                                                                         a.yMax);
            expected.GetResponseCurve().GetNegativeFunction().SetPoints(b.xDown, b.yDown, b.xUp, b.yUp, s, gain,
                                                                         b.yMax);
            CB::CTransferFields reference;
            CB::FieldsOf(expected, reference);
            EXPECT_EQ(reference.sameHalves, fields[k].sameHalves) << "case " << k << ", gain " << gain;
            if (gain == 1.0)
            {
                EXPECT_EQ(cases[k].same, fields[k].sameHalves) << "case " << k;
            }
        }
    }
}
