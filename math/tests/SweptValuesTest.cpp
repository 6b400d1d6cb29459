/*
 * Exercises two ring buffers of timestamped samples: CSweptValues keeps numbers,
 * CSweptCurvesFunction keeps whole curves. A ring is sized with SetPointsCount and then filled in
 * increasing time order. Evaluate takes an offset from the newest time, zero or negative for the
 * past, and interpolates between the two neighbouring samples; offsets outside the recorded span
 * give the default. The tests follow that path from sizing through adding, wrapping and reading,
 * then write the state to a data stream and read it back, complete, damaged or partial. Full and
 * incremental streams are checked separately because they treat absent entries differently.
 */
#include <cmath>
#include "serialization/tests/support/IncrementalView.h"
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/runtime/ObjectsFactory.h"
#include "math/Constants.h"
#include "math/LookupTableFunctions.h"
#include "math/SweptValues.h"
#include "serialization/MemoryDataObject.h"
#include "serialization/Serializers.h"
#include "serialization/XMLDataObject.h"
#include "math/tests/support/XmlRoundTrip.h"

using namespace Tavrel;
using Math::CConstantFunction;
using Math::CSweptCurvesFunction;
using Math::CSweptValues;
using Serialization::CMemDataObject;
using Serialization::CXmlDataObject;
using Math::Testing::RoundTripTyped;

namespace {

const char* const kFunctionInterface = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
const char* const kBinaryFunctionInterface = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";
const char* const kSweptValuesGuid = "{852FDB81-5DDA-4440-9598-AF98A8CFBC3D}";
const char* const kSweptCurvesGuid = "{D4E5AB2C-72BD-446e-BC18-BA7745DCA94A}";
const double kNaN = std::numeric_limits<double>::quiet_NaN();

using Tavrel::Serialization::Testing::CIncrementalView;

// One sample of the reference model that Expected walks. Times in a list must be strictly
// increasing, because Expected divides by the difference of neighbouring times.
struct Point
{
    double time;
    double value;
};

// The value at time offset x by a plain walk over the recorded points
// (oldest first): linear between neighbours, the default outside.
double Expected(const std::vector<Point>& points, double x, double defaultValue)
{
    if (points.empty())
        return defaultValue;
    // A NaN offset fails this comparison and both range comparisons below, so it ends at the
    // default. Negative zero passes it and gives the newest value.
    if (x >= 0)
        return points.back().value;
    const double target = points.back().time + x;
    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        const Point& a = points[i];
        const Point& b = points[i + 1];
        // Both ends are inclusive, so an offset that lands exactly on a recorded time finds that
        // point's value. With points (0, 10), (1, 20), (2, 30) and x = -0.5 the target is 1.5, the
        // second pair matches, and the result is 10 * 0.5 + 20 = 25.
        if (target >= a.time && target <= b.time)
            return (b.value - a.value) * ((target - a.time) / (b.time - a.time)) + a.value;
    }
    // Reached when the target lies before the oldest point, and also for a single point with a
    // negative x, since there is no pair to walk.
    return defaultValue;
}

// A curve that depends on y: a linear table through (0, a) and (1, b).
Math::CLinearFloat64LutFunction Line(double a, double b)
{
    // Returned by value, so callers can pass the table straight to AddCurve as a temporary.
    // Line(20, 30) at y = 0.5 gives 25, which the curve tests count on.
    Math::CLinearFloat64LutFunction line;
    line.GetTable().SetCount(2);
    line.GetTable().SetMin(0.0);
    line.GetTable().SetMax(1.0);
    line.GetTable().GetSamples()[0] = a;
    line.GetTable().GetSamples()[1] = b;
    // Runs after the range and both samples are set; keep it last when the table setup changes.
    line.GetTable().UpdateGuards();
    return line;
}

} // namespace

// ---------------------------------------------------------------------------
// Swept values

TEST(SweptValuesTest, RingSizesArePowersOfTwo)
{
    struct Case
    {
        int count;
        int slots;
    };
    // The slot count is the requested count rounded up to a power of two, so 5 gives 8 and 100
    // gives 128, while 64 stays 64. Two edges stand out: a request for 1 gives 2 slots, and zero
    // or a negative request gives a single slot.
    const Case cases[] = {{100, 128}, {1, 2}, {0, 1}, {5, 8}, {2, 2}, {64, 64}, {-7, 1}};
    for (const Case& c : cases)
    {
        CSweptValues values;
        values.SetPointsCount(c.count);
        EXPECT_EQ(values.GetSlotsCount(), c.slots) << c.count;
        // One less than a power of two has all its low bits set, for example 127 for 128 slots,
        // which is what makes it usable as an index mask.
        EXPECT_EQ(values.GetMask(), c.slots - 1) << c.count;
        // Minus one means that no slot has been written yet; the first point then goes to slot 0.
        EXPECT_EQ(values.GetCurrentIndex(), -1);
        EXPECT_EQ(values.GetPointsCount(), 0);
        CSweptCurvesFunction curves;
        curves.SetPointsCount(c.count);
        EXPECT_EQ(curves.GetSlotsCount(), c.slots) << c.count;
    }
}

TEST(SweptValuesTest, ReadsBetweenRecordedPoints)
{
    CSweptValues values;
    values.SetDefaultValue(-1.0);
    values.SetPointsCount(4);
    EXPECT_TRUE(values.AddValue(0.0, 10.0));
    EXPECT_TRUE(values.AddValue(1.0, 20.0));
    EXPECT_TRUE(values.AddValue(2.0, 30.0));
    // Three points span two intervals in two seconds, hence one per second.
    EXPECT_EQ(values.GetPointsPerSecond(), 1.0);

    struct Case
    {
        double x;
        double value;
    };
    // The newest time is 2, so x = -0.5 asks for time 1.5 and gives 25. An offset of -2 hits the
    // oldest point exactly and still counts as inside, while -2.5 falls before it. Positive
    // offsets hold the newest value, and NaN and negative infinity give the default.
    const Case cases[] = {{0.0, 30.0}, {3.0, 30.0}, {-0.5, 25.0}, {-1.0, 20.0}, {-2.0, 10.0},
                          {-2.5, -1.0}, {kNaN, -1.0}, {-std::numeric_limits<double>::infinity(), -1.0}};
    for (const Case& c : cases)
        EXPECT_EQ(values.Evaluate(c.x), c.value) << "x = " << c.x;
}

TEST(SweptValuesTest, PointsMustFollowTheNewest)
{
    CSweptValues values;
    // Unsized: nothing can be added, the default answers.
    EXPECT_FALSE(values.AddValue(0.0, 1.0));
    EXPECT_EQ(values.Evaluate(0.0), 0.0);

    values.SetPointsCount(4);
    EXPECT_TRUE(values.AddValue(1.0, 10.0));
    EXPECT_TRUE(values.AddValue(2.0, 30.0));
    // An equal time is refused like an earlier one, so neighbouring times never coincide in the
    // ring. The refused calls must leave the count, the index and the newest value as they were,
    // which the checks below confirm.
    EXPECT_FALSE(values.AddValue(2.0, 40.0));
    EXPECT_FALSE(values.AddValue(1.5, 40.0));
    EXPECT_FALSE(values.AddValue(kNaN, 40.0));
    EXPECT_EQ(values.GetPointsCount(), 2);
    EXPECT_EQ(values.GetCurrentIndex(), 1);
    EXPECT_EQ(values.Evaluate(0.0), 30.0);

    // A NaN time is accepted only as the first point.
    CSweptValues first;
    first.SetPointsCount(2);
    EXPECT_TRUE(first.AddValue(kNaN, 5.0));
    // The newest time is now NaN, and no number compares as later than NaN, so a ring begun this
    // way takes no further points.
    EXPECT_FALSE(first.AddValue(1.0, 6.0));

    // Clearing leaves a ring that must be sized again.
    values.Clear();
    // Clear goes down to zero slots, unlike SetPointsCount(0), which leaves one.
    EXPECT_EQ(values.GetSlotsCount(), 0);
    EXPECT_FALSE(values.AddValue(3.0, 1.0));
    EXPECT_EQ(values.Evaluate(-0.5), values.GetDefaultValue());
}

TEST(SweptValuesTest, FullRingOverwritesTheOldest)
{
    CSweptValues values;
    values.SetDefaultValue(99.0);
    values.SetPointsCount(4);
    // Points 0 to 3 fill the slots, then point 4 overwrites slot 0 and point 5 overwrites slot 1.
    // The newest index is therefore 5 & 3 = 1, and the times still held are 2 to 5.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(values.AddValue(i, 10.0 * i));
    EXPECT_EQ(values.GetPointsCount(), 4);
    EXPECT_EQ(values.GetCurrentIndex(), 1);
    EXPECT_EQ(values.Evaluate(0.0), 50.0);
    // Offsets count back from the newest time 5, so -3 means time 2, whose value is 20.
    EXPECT_EQ(values.Evaluate(-3.0), 20.0); // the oldest kept point
    EXPECT_EQ(values.Evaluate(-2.5), 25.0);
    EXPECT_EQ(values.Evaluate(-3.5), 99.0); // before it
    EXPECT_EQ(values.Evaluate(-5.0), 99.0);
}

TEST(SweptValuesTest, SinglePointAnswersOnlyNow)
{
    CSweptValues values;
    values.SetDefaultValue(7.0);
    values.SetPointsCount(8);
    values.AddValue(4.0, 3.0);
    EXPECT_EQ(values.Evaluate(0.0), 3.0);
    // With one point there is no neighbour to interpolate towards, so a past offset gives the
    // default and not the single value.
    EXPECT_EQ(values.Evaluate(-1.0), 7.0);
}

TEST(SweptValuesTest, IrregularTimesMatchAPlainWalk)
{
    // Refresh ticks that arrive at an uneven rate: the density estimate
    // misses and the search must correct it, in both directions.
    const double jitter[] = {0.0, 0.013, -0.02, 0.031, -0.004, 0.5, 0.0, -0.015};
    // Both sizes are already powers of two, so the ring holds exactly as many points as the
    // reference list keeps. The 45 points overfill either size, so wrapped rings are compared as
    // well as partly filled ones.
    for (int slots : {8, 32})
    {
        CSweptValues values;
        values.SetDefaultValue(-123.0);
        values.SetPointsCount(slots);
        std::vector<Point> kept;
        double time = 10.0;
        for (int i = 0; i < 45; ++i)
        {
            // The step must stay positive or AddValue would refuse the point. The smallest is
            // about 0.0333 - 0.02 = 0.0133 seconds. The 0.5 entry applies in full only at i = 21,
            // which leaves a gap of about 0.533 seconds among much shorter ones.
            time += 1.0 / 30.0 + jitter[i % 8] * (i % 3 == 0 ? 1.0 : 0.2);
            const double value = std::sin(0.3 * i) * 5.0;
            ASSERT_TRUE(values.AddValue(time, value));
            kept.push_back({time, value});
            if (static_cast<int>(kept.size()) > slots)
                kept.erase(kept.begin());

            for (int j = 0; j <= 200; ++j)
            {
                // Offsets run from 0 down to -2 seconds in steps of 0.01. With 8 slots that
                // reaches past the oldest point, so the default is compared along with the
                // interpolated values.
                const double x = -2.0 * j / 200.0;
                ASSERT_NEAR(values.Evaluate(x), Expected(kept, x, -123.0), 1e-9)
                    << "slots " << slots << ", point " << i << ", x = " << x;
            }
        }
    }
}

TEST(SweptValuesTest, ShiftTimesMovesTheNewestToTheGivenTime)
{
    CSweptValues values;
    values.SetPointsCount(4);
    values.ShiftTimes(5.0); // nothing recorded: every slot moves, harmlessly
    values.AddValue(1.0, 1.0);
    values.AddValue(2.0, 3.0);
    // The newest time 2 becomes 100 and the older time moves by the same 98 to 99. Spacing is
    // kept, so -0.5 still falls midway between the values 1 and 3.
    values.ShiftTimes(100.0);
    EXPECT_EQ(values.GetTimes()[values.GetCurrentIndex()], 100.0);
    EXPECT_EQ(values.Evaluate(-0.5), 2.0);
    // Order is judged against the shifted newest time: 99 would have been late enough before the
    // shift, but now it is refused.
    EXPECT_FALSE(values.AddValue(99.0, 0.0));
    EXPECT_TRUE(values.AddValue(101.0, 5.0));

    CSweptValues empty;
    empty.ShiftTimes(3.0); // no slots: nothing happens
    EXPECT_EQ(empty.GetSlotsCount(), 0);
}

TEST(SweptValuesTest, RoundTripThroughTheFactory)
{
    // The class is registered, but under another interface, so the factory gives null for this
    // pair of ids.
    EXPECT_EQ(Runtime::CreateObject(kSweptValuesGuid, kBinaryFunctionInterface), nullptr);
    Math::IFunction* made = static_cast<Math::IFunction*>(Runtime::CreateObject(kSweptValuesGuid, kFunctionInterface));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetTypeId(), kSweptValuesGuid);
    delete made;

    CSweptValues values;
    values.SetDefaultValue(0.25);
    values.SetDuration(2.0);
    values.SetPointsCount(8);
    // Eleven points in eight slots, so the ring is stored after it has wrapped: the newest slot is
    // 10 & 7 = 2, and the oldest three points are gone.
    for (int i = 0; i < 11; ++i)
        values.AddValue(0.1 * i, i * i);

    const std::unique_ptr<Math::IFunction> read = RoundTripTyped<Math::IFunction>(values);
    ASSERT_NE(read, nullptr);
    CSweptValues* swept = dynamic_cast<CSweptValues*>(read.get());
    ASSERT_NE(swept, nullptr);
    EXPECT_EQ(swept->GetDuration(), 2.0);
    EXPECT_EQ(swept->GetPointsCount(), 8);
    Math::IFunction* clone = values.Clone();
    // The kept points span 0.7 seconds, while the offsets run from -1.0 to 0.5. That covers the
    // default, the interpolated part and the held newest value for both the read object and the
    // clone.
    for (int j = -20; j <= 10; ++j)
    {
        EXPECT_EQ(read->Evaluate(j * 0.05), values.Evaluate(j * 0.05));
        EXPECT_EQ(clone->Evaluate(j * 0.05), values.Evaluate(j * 0.05));
    }
    // The copy goes on recording like the original.
    EXPECT_TRUE(swept->AddValue(1.1, 5.0));
    EXPECT_FALSE(swept->AddValue(1.0, 5.0));
    delete clone;
}

TEST(SweptValuesTest, DamagedRingIsEmptiedNotHalfLoaded)
{
    CSweptValues stored;
    stored.SetPointsCount(8);
    for (int i = 0; i < 5; ++i)
        stored.AddValue(i, i);

    struct Case
    {
        const char* what;
        const char* name;
        std::int32_t value;
    };
    // The valid state has mask 7, newest slot 4 and five points. Each row replaces one entry,
    // leaving the others valid. A newest slot of -1 is left out because it is the regular mark of
    // a sized but empty ring.
    const Case cases[] = {
        {"mask disagrees with the lists", "mask", 3},
        {"newest slot outside the ring", "currentIndex", 8},
        {"newest slot below -1", "currentIndex", -2},
        {"more points than slots", "pointsCount", 9},
        {"negative points", "pointsCount", -1},
    };
    for (const Case& c : cases)
    {
        CMemDataObject stream;
        stored.Serialize(stream);
        stream.WriteInt32(c.name, c.value);
        for (bool incremental : {false, true})
        {
            // The target already holds a default and a point, so a rejected read that left old
            // state behind would show up in the checks below.
            CSweptValues read;
            read.SetDefaultValue(4.0);
            read.SetPointsCount(2);
            read.AddValue(0.0, 1.0);
            const bool result = incremental ? read.DeSerialize(CIncrementalView(stream)) : read.DeSerialize(stream);
            EXPECT_FALSE(result) << c.what;
            EXPECT_EQ(read.GetSlotsCount(), 0) << c.what;
            EXPECT_EQ(read.GetMask(), 0) << c.what;
            // A rejected read leaves index 0, not the -1 of a freshly sized ring. With zero slots
            // the index refers to nothing.
            EXPECT_EQ(read.GetCurrentIndex(), 0) << c.what;
            EXPECT_EQ(read.GetPointsCount(), 0) << c.what;
            EXPECT_EQ(read.GetDefaultValue(), 0.0) << c.what;
            EXPECT_EQ(read.Evaluate(-0.5), 0.0) << c.what;
            // Time 10 is later than the point held before the read, so the refusal comes from the
            // missing slots and not from the time order.
            EXPECT_FALSE(read.AddValue(10.0, 1.0)) << c.what;
        }
    }

    // A "times" list shorter than "values".
    CMemDataObject shortTimes;
    stored.Serialize(shortTimes);
    CSweptValues::CDoubleVector four(4);
    for (int i = 0; i < 4; ++i)
        four[i] = i;
    shortTimes.WriteObject("times", Serialization::TVectorSerializer<CSweptValues::CDoubleVector>(four, "time"));
    CSweptValues read;
    EXPECT_FALSE(read.DeSerialize(shortTimes));
    EXPECT_EQ(read.GetSlotsCount(), 0);

    // An unsized object written and read back stays unsized.
    CSweptValues unsized;
    CMemDataObject empty;
    unsized.Serialize(empty);
    CSweptValues again;
    // The two kinds of stream differ in the result they report for an unsized object: a full read
    // returns false and an incremental one true. In both cases the ring has no slots.
    EXPECT_FALSE(again.DeSerialize(empty));
    EXPECT_TRUE(again.DeSerialize(CIncrementalView(empty)));
    EXPECT_EQ(again.GetSlotsCount(), 0);
}

TEST(SweptValuesTest, MissingEntriesFollowTheReadingRule)
{
    CSweptValues stored;
    stored.SetDefaultValue(3.0);
    stored.SetDuration(1.5);
    stored.SetPointsCount(4);
    stored.AddValue(0.0, 1.0);
    stored.AddValue(1.0, 2.0);
    CMemDataObject stream;
    stored.Serialize(stream);
    stream.RemoveValue("duration");
    stream.RemoveValue("version");

    CSweptValues full;
    full.SetDuration(9.0);
    EXPECT_FALSE(full.DeSerialize(stream));
    // On a full stream an absent entry resets the field, here from 9 to 0, and makes the read
    // return false. The ring itself is still loaded, so false alone does not mean that the object
    // was emptied.
    EXPECT_EQ(full.GetDuration(), 0.0);
    EXPECT_EQ(full.Evaluate(-0.5), 1.5);

    CSweptValues incremental;
    incremental.SetDuration(9.0);
    EXPECT_TRUE(incremental.DeSerialize(CIncrementalView(stream)));
    // On an incremental stream an absent entry means unchanged: the earlier 9 stays and the read
    // succeeds.
    EXPECT_EQ(incremental.GetDuration(), 9.0);
    EXPECT_EQ(incremental.GetDefaultValue(), 3.0);
}

// ---------------------------------------------------------------------------
// Swept curves

TEST(SweptValuesTest, CurvesInterpolateBetweenRecordedCurves)
{
    CSweptCurvesFunction curves;
    curves.SetDefaultFunction(CConstantFunction(-1.0));
    curves.SetPointsCount(4);
    EXPECT_TRUE(curves.AddCurve(0.0, Line(0.0, 10.0)));
    EXPECT_TRUE(curves.AddCurve(1.0, Line(20.0, 30.0)));
    EXPECT_FALSE(curves.AddCurve(1.0, Line(0.0, 0.0)));
    EXPECT_EQ(curves.GetPointsPerSecond(), 1.0);

    // The first argument is the time offset and the second is handed to the curves. At (-0.25, 1)
    // the two curves give 10 and 30, and three quarters of the way between them is 25.
    EXPECT_EQ(curves.Evaluate(0.0, 0.5), 25.0);
    EXPECT_EQ(curves.Evaluate(-1.0, 0.5), 5.0);
    EXPECT_EQ(curves.Evaluate(-0.5, 0.0), 10.0);
    EXPECT_EQ(curves.Evaluate(-0.25, 1.0), 25.0);
    EXPECT_EQ(curves.Evaluate(-1.5, 0.5), -1.0);
    EXPECT_EQ(curves.Evaluate(kNaN, 0.5), -1.0);

    // The default itself may be passed again.
    curves.SetDefaultFunction(curves.GetDefaultFunction());
    // GetDefaultFunction returns a reference to the held object, so the setter must not destroy
    // that object before it has taken what it needs from the argument.
    EXPECT_EQ(curves.Evaluate(-1.5, 0.5), -1.0);

    CSweptCurvesFunction unsized;
    EXPECT_FALSE(unsized.AddCurve(0.0, Line(0.0, 1.0)));
    EXPECT_EQ(unsized.Evaluate(0.0, 3.0), 0.0);
}

TEST(SweptValuesTest, CurvesCloneOwnsItsCurves)
{
    CSweptCurvesFunction curves;
    curves.SetPointsCount(2);
    curves.AddCurve(0.0, Line(1.0, 2.0));
    curves.AddCurve(1.0, Line(3.0, 4.0));
    curves.AddCurve(2.0, Line(5.0, 6.0)); // overwrites the first
    Math::IBinaryFunction* clone = curves.Clone();
    CSweptCurvesFunction* copy = dynamic_cast<CSweptCurvesFunction*>(clone);
    ASSERT_NE(copy, nullptr);
    for (int slot = 0; slot < 2; ++slot)
    {
        ASSERT_NE(copy->GetCurve(slot), nullptr);
        // Different addresses show that the clone holds curves of its own; sharing them would
        // leave it with dangling pointers once the source drops its curves.
        EXPECT_NE(copy->GetCurve(slot), curves.GetCurve(slot));
    }
    EXPECT_NE(&copy->GetDefaultFunction(), &curves.GetDefaultFunction());
    curves.SetPointsCount(2); // deletes the source curves
    // Slot 0 holds the third curve and slot 1 the second. At y = 0.5 they give 5.5 and 3.5, and
    // halfway between them is 4.5.
    EXPECT_EQ(copy->Evaluate(-0.5, 0.5), 4.5);
    delete clone;
}

TEST(SweptValuesTest, CurvesRoundTripRecreatesEachCurveByClass)
{
    EXPECT_EQ(Runtime::CreateObject(kSweptCurvesGuid, kFunctionInterface), nullptr);
    Math::IBinaryFunction* made =
        static_cast<Math::IBinaryFunction*>(Runtime::CreateObject(kSweptCurvesGuid, kBinaryFunctionInterface));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetTypeId(), kSweptCurvesGuid);
    EXPECT_EQ(made->Evaluate(0.0, 1.0), 0.0);
    delete made;

    CSweptCurvesFunction curves;
    curves.SetDefaultFunction(Line(-1.0, -2.0));
    curves.SetDuration(0.5);
    curves.SetPointsCount(4);
    // The two curves are of different classes on purpose, so the reader has to create each from
    // its stored type and cannot assume one class for the list. Slots 2 and 3 stay null and must
    // come back null.
    curves.AddCurve(0.0, CConstantFunction(8.0));
    curves.AddCurve(0.25, Line(0.0, 4.0));

    const std::unique_ptr<Math::IBinaryFunction> read = RoundTripTyped<Math::IBinaryFunction>(curves);
    ASSERT_NE(read, nullptr);
    CSweptCurvesFunction* swept = dynamic_cast<CSweptCurvesFunction*>(read.get());
    ASSERT_NE(swept, nullptr);
    EXPECT_STREQ(swept->GetCurve(0)->GetTypeId(), Runtime::TTypeInfo<CConstantFunction>::TypeId());
    EXPECT_STREQ(swept->GetCurve(1)->GetTypeId(), Runtime::TTypeInfo<Math::CLinearFloat64LutFunction>::TypeId());
    EXPECT_EQ(swept->GetCurve(2), nullptr);
    EXPECT_EQ(swept->GetCurve(3), nullptr);
    EXPECT_STREQ(swept->GetDefaultFunction().GetTypeId(), Runtime::TTypeInfo<Math::CLinearFloat64LutFunction>::TypeId());
    EXPECT_EQ(swept->GetDuration(), 0.5);
    for (int i = -10; i <= 2; ++i)
        for (double y : {0.0, 0.3, 1.0})
            EXPECT_EQ(read->Evaluate(i * 0.05, y), curves.Evaluate(i * 0.05, y));

    // Reading into an object that already holds curves: a stored curve of the
    // same class is read in place, a different class replaces the curve.
    CSweptCurvesFunction target;
    target.SetPointsCount(4);
    target.AddCurve(0.0, CConstantFunction(1.0));
    target.AddCurve(1.0, CConstantFunction(2.0));
    // Kept to compare addresses after the read. Such a pointer survives a read only while the
    // stored class matches; slot 1 changes class, so a pointer to its old curve would no longer be
    // valid.
    const Math::IFunction* inPlace = target.GetCurve(0);
    CMemDataObject stream;
    ASSERT_TRUE(curves.Serialize(stream));
    EXPECT_TRUE(target.DeSerialize(stream));
    EXPECT_EQ(target.GetCurve(0), inPlace);
    EXPECT_EQ(target.GetCurve(0)->Evaluate(0.0), 8.0);
    EXPECT_STREQ(target.GetCurve(1)->GetTypeId(), Runtime::TTypeInfo<Math::CLinearFloat64LutFunction>::TypeId());
}

TEST(SweptValuesTest, CurvesDamagedOrNullEntries)
{
    CSweptCurvesFunction stored;
    stored.SetPointsCount(8);
    stored.AddCurve(0.0, CConstantFunction(1.0));
    stored.AddCurve(1.0, CConstantFunction(2.0));

    // "mask" 3 against 8 stored curves: emptied, default reset.
    CMemDataObject forged;
    stored.Serialize(forged);
    forged.WriteInt32("mask", 3);
    CSweptCurvesFunction read;
    read.SetDefaultFunction(CConstantFunction(5.0));
    read.SetPointsCount(2);
    read.AddCurve(0.0, CConstantFunction(6.0));
    EXPECT_FALSE(read.DeSerialize(forged));
    EXPECT_EQ(read.GetSlotsCount(), 0);
    EXPECT_EQ(read.GetPointsCount(), 0);
    // The result is 0 and not 5 or 6, so neither the earlier default nor the earlier curve
    // outlives the rejected read.
    EXPECT_EQ(read.Evaluate(0.0, 0.0), 0.0);

    // A curve of a class the factory does not know fails a full read.
    CMemDataObject unknown;
    stored.Serialize(unknown);
    // Writes the header of a typed object by hand, a null flag and a type id, with no content
    // after it.
    struct CUnknownCurve : Serialization::ISerialize
    {
        bool Serialize(Serialization::IWriteDataStream& s) const override
        {
            return s.WriteBool("isNull", false) && s.WriteString("type", "{00000000-0000-0000-0000-000000000000}");
        }
    };
    struct CList : Serialization::ISerialize
    {
        bool Serialize(Serialization::IWriteDataStream& s) const override
        {
            bool ok = s.WriteInt32("valueCount", 2);
            // The write stands before "&& ok", so it runs even if an earlier one failed; the other
            // order would skip it.
            ok = s.WriteObject("value0", CUnknownCurve()) && ok;
            return s.WriteObject("value1", Serialization::CTypeSerializer(nullptr)) && ok;
        }
    };
    unknown.WriteObject("values", CList());
    CSweptCurvesFunction fresh;
    EXPECT_FALSE(fresh.DeSerialize(unknown));

    // A default stored as null is unreadable: the constant 0 takes its place.
    CMemDataObject nullDefault;
    stored.Serialize(nullDefault);
    nullDefault.WriteObject("defaultValue", Serialization::CTypeSerializer(nullptr));
    CSweptCurvesFunction noDefault;
    noDefault.SetDefaultFunction(CConstantFunction(5.0));
    EXPECT_FALSE(noDefault.DeSerialize(nullDefault));
    EXPECT_EQ(noDefault.Evaluate(-10.0, 0.0), 0.0);
    // The read returns false for the default alone. The recorded curves are loaded, and the newest
    // one answers.
    EXPECT_EQ(noDefault.Evaluate(0.0, 0.0), 2.0);
    EXPECT_STREQ(noDefault.GetDefaultFunction().GetTypeId(), Runtime::TTypeInfo<CConstantFunction>::TypeId());

    // A slot read as null keeps a curve the object already had there.
    CMemDataObject withNulls;
    stored.Serialize(withNulls);
    CSweptCurvesFunction holder;
    holder.SetPointsCount(8);
    for (int i = 0; i < 4; ++i)
        holder.AddCurve(i, CConstantFunction(10.0 + i));
    EXPECT_TRUE(holder.DeSerialize(withNulls));
    ASSERT_NE(holder.GetCurve(3), nullptr);
    EXPECT_EQ(holder.GetCurve(3)->Evaluate(0.0), 13.0);
    EXPECT_EQ(holder.GetCurve(4), nullptr);
    // The stored index and count replace the holder's, so only the two stored points take part:
    // halfway between 1 and 2. The curves kept in slots 2 and 3 are held but not evaluated.
    EXPECT_EQ(holder.Evaluate(-0.5, 0.0), 1.5);
}
