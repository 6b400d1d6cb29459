/*
 * Checks what a link writes from its source parameter to its target, and when. The transfer table
 * covers the number itself, which depends on the ranges, the response curve and the normalise and
 * reverse switches. The other tests follow the timing: what setters, enabling, pausing, difference
 * mode, trigger on modify and range changes write or leave alone. Sources and targets are declared
 * before the link, so the link is destroyed first. Where the moment of a write counts, an event
 * log records the target's value as the event fires.
 */
#include "datamodel/links/ParamLink.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedParam.h"
#include "datamodel/objects/ResponseCurves.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"
#include "math/Function.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {
namespace {

using Testing::CEventLog;
using Testing::Log;

// With %g trailing zeros disappear, so log entries read "set:64" and "set:32.5". It keeps six
// significant digits, enough for the values logged here.
std::string Text(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// The value goes in last so that it meets the new range. A target clamps, as the row that turns 8
// into 5 over 0..5 shows, so setting the value first could store a different one.
void SetRange(CCaptureParam& param, double minimum, double maximum, double value)
{
    param.GetInfo().SetMin(minimum);
    param.GetInfo().SetMax(maximum);
    param.SetValue(value);
}

// f(x) = a * x + b; reports its deletion.
class CAffineFunction : public Math::IFunction
{
public:
    // The optional flag must outlive the function, since the destructor writes to it.
    CAffineFunction(double a, double b, bool* deleted = nullptr) : m_a(a), m_b(b), m_deleted(deleted) {}
    ~CAffineFunction() override
    {
        if (m_deleted != nullptr)
            *m_deleted = true;
    }
    // Both serialisation methods report success without touching the stream, so a and b would not
    // survive a round trip.
    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return "{00000000-0000-0000-0000-0000000000AF}"; }
    double Evaluate(double x) const override { return m_a * x + m_b; }
    // The clone carries no flag; a set flag therefore means the original object was deleted.
    IFunction* Clone() const override { return new CAffineFunction(m_a, m_b); }

private:
    double m_a;
    double m_b;
    bool* m_deleted;
};

// A read-only parameter that can announce a change without changing.
class CAnnouncingParam : public virtual TIConstCaptureObject<double, IConstParamInfo>
{
public:
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChanged; }
    double GetValue() const override { return value; }
    const IConstParamInfo& GetInfo() const override { return info; }
    const IConstParamInfo& GetInfo() override { return info; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_begin; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_end; }
    bool IsCaptured() const override { return false; }

    // Stores before it notifies, so a listener that calls GetValue sees v, and notifies even if v
    // equals the old value.
    void Set(double v)
    {
        value = v;
        m_valueChanged.Notify();
    }

    CParamInfo info{kParamTypeReal, 0.0, 10.0};
    // Public so that a test can set a starting value without an announcement.
    double value = 0.0;

private:
    mutable Core::CEventProvider m_valueChanged;
    mutable Core::CEventProvider m_begin;
    mutable Core::CEventProvider m_end;
};

// The transfer, case by case, with the expected values worked out by hand.
struct STransferCase
{
    const char* name;
    double sourceMin, sourceMax, targetMin, targetMax;
    EParamValueCurve curve;
    bool normalized, reverse;
    // The expected value is what the target holds in the end, after its own clamping.
    double sourceValue, expected;
};

// A normalised transfer takes the position in the source range, applies the curve, reverses and
// then scales to the target range: 5 of 0..10 is 0.5, squared 0.25, reversed 0.75, so 75 of
// 0..100. Reversing before the curve would give 25. Without normalising, the curve works on the
// raw value and reversing mirrors it within the target range: 3 squared is 9, then 0 + 100 - 9 =
// 91.
const STransferCase kTransferCases[] = {
    {"identity", 0, 10, 0, 10, kParamValueCurveLinear, false, false, 3.0, 3.0},
    {"identity, wider target", -100, 100, -50, 50, kParamValueCurveLinear, false, false, -20.0, -20.0},
    {"identity, clamped by the target", 0, 10, 0, 5, kParamValueCurveLinear, false, false, 8.0, 5.0},
    {"reverse: min + max - v", 0, 10, 2, 8, kParamValueCurveLinear, false, true, 3.0, 7.0},
    {"reverse, clamped", 0, 10, 2, 8, kParamValueCurveLinear, false, true, 9.0, 2.0},
    {"normalised, source min", 0, 10, 100, 200, kParamValueCurveLinear, true, false, 0.0, 100.0},
    {"normalised, source max", 0, 10, 100, 200, kParamValueCurveLinear, true, false, 10.0, 200.0},
    {"normalised, quarter", 0, 10, 100, 200, kParamValueCurveLinear, true, false, 2.5, 125.0},
    {"normalised, shifted source", 20, 30, 0, 1, kParamValueCurveLinear, true, false, 26.0, 0.6},
    {"normalised reverse, min", 0, 10, 100, 200, kParamValueCurveLinear, true, true, 0.0, 200.0},
    {"normalised reverse, quarter", 0, 10, 100, 200, kParamValueCurveLinear, true, true, 2.5, 175.0},
    {"normalised square", 0, 10, 0, 100, kParamValueCurveSquare, true, false, 5.0, 25.0},
    {"normalised square, reverse", 0, 10, 0, 100, kParamValueCurveSquare, true, true, 5.0, 75.0},
    {"normalised square root", 0, 10, 0, 100, kParamValueCurveSquareRoot, true, false, 2.5, 50.0},
    {"square, not normalised", 0, 4, 0, 100, kParamValueCurveSquare, false, false, 3.0, 9.0},
    {"square, reverse, not normalised", 0, 4, 0, 100, kParamValueCurveSquare, false, true, 3.0, 91.0},
    // A source without range is normalised as x - min, without a division.
    {"empty source range", 4, 4, 0, 10, kParamValueCurveLinear, true, false, 4.0, 0.0},
};

TEST(ParamLinkTest, TransferTable)
{
    for (const STransferCase& c : kTransferCases)
    {
        SCOPED_TRACE(c.name);
        CCaptureParam source;
        CCaptureParam target;
        SetRange(source, c.sourceMin, c.sourceMax, c.sourceValue);
        SetRange(target, c.targetMin, c.targetMax, c.targetMin);
        CCaptureParamLink link(&source, &target);
        link.SetResponseCurve(c.curve);
        link.SetNormalized(c.normalized);
        link.SetReverse(c.reverse);
        link.SetEnabled(true);
        EXPECT_NEAR(c.expected, target.GetValue(), 1e-12);

        // Following the source afterwards gives the same mapping.
        source.SetValue(c.sourceMin);
        // In rows where the value differs from the minimum, this is a real change and drives the
        // link through the source's event instead of through a setter.
        source.SetValue(c.sourceValue);
        EXPECT_NEAR(c.expected, target.GetValue(), 1e-12);
    }
}

TEST(ParamLinkTest, OwnedFunctionsAreDeletedWhenReplacedAndNullIsRefused)
{
    CCaptureParam source;
    CCaptureParam target;
    SetRange(source, 0, 10, 2.0);
    SetRange(target, -100, 100, 0.0);
    bool firstDeleted = false;
    bool secondDeleted = false;
    {
        CCaptureParamLink link(&source, &target);
        // The setters write at once, even while the link is disabled.
        auto* first = new CAffineFunction(3.0, 1.0, &firstDeleted);
        // 3 * 2 + 1 = 7.
        link.SetFunction(first, true);
        EXPECT_EQ(7.0, target.GetValue());
        link.SetFunction(first, true); // the same object is kept
        EXPECT_FALSE(firstDeleted);

        link.SetFunction(new CAffineFunction(-1.0, 0.0, &secondDeleted), true);
        EXPECT_TRUE(firstDeleted);
        EXPECT_EQ(-2.0, target.GetValue());

        // Null is refused and the current function stays, still owned by the link; SetReverse
        // shows that it is still in use.
        link.SetFunction(nullptr, true);
        EXPECT_FALSE(secondDeleted);
        link.SetReverse(true); // still -x: 100 - (-2) + (-100)
        EXPECT_EQ(2.0, target.GetValue());
    }
    // The link deletes the function it owns when it is destroyed.
    EXPECT_TRUE(secondDeleted);
}

TEST(ParamLinkTest, DifferenceModeMovesTheTargetByTheChangeOfTheTransfer)
{
    CCaptureParam source;
    CCaptureParam target;
    SetRange(source, 0, 10, 1.0);
    SetRange(target, 0, 100, 10.0);
    CCaptureParamLink link(&source, &target);
    link.SetFunction(new CAffineFunction(2.0, 5.0), true); // Transfer(x) = 2x + 5
    EXPECT_EQ(7.0, target.GetValue());
    // Moves the target away from the 7 the transfer gives, so that adding a change and setting the
    // transfer lead to different numbers.
    target.SetValue(10.0);
    link.SetDiffMode(true); // switching on writes nothing
    EXPECT_TRUE(link.IsDiffMode());
    EXPECT_EQ(10.0, target.GetValue());

    link.SetEnabled(true);
    EXPECT_EQ(10.0, target.GetValue()) << "enabling moves nothing";

    source.SetValue(3.0); // + (11 - 7)
    EXPECT_EQ(14.0, target.GetValue());
    // A value set by hand becomes the new base: the next change is added to 50, not to the 14 the
    // link wrote.
    target.SetValue(50.0);
    source.SetValue(2.5); // + (10 - 11)
    EXPECT_EQ(49.0, target.GetValue());

    // Paused: the source moves alone; resuming takes its value as the new
    // reference and moves nothing.
    link.SetPaused(true);
    source.SetValue(8.0);
    link.SetPaused(false);
    EXPECT_EQ(49.0, target.GetValue());
    // Transfer(9) - Transfer(8) = 23 - 21 = 2. Had the reference stayed at 2.5 through the pause,
    // the step would be 13 and the target would end at 62.
    source.SetValue(9.0); // + 2
    EXPECT_EQ(51.0, target.GetValue());

    link.SetDiffMode(false); // sets Transfer(9) at once
    EXPECT_EQ(23.0, target.GetValue());
}

TEST(ParamLinkTest, TriggerOnModifyWritesOnlyForAChangedSourceValue)
{
    CAnnouncingParam source;
    // Set before the link exists, so 4 is the previous value that the first announcement is
    // compared with.
    source.value = 4.0;
    CCaptureParam target;
    SetRange(target, 0, 100, 0.0);
    CEventLog log;
    log.Watch(target.GetValueSetEvent(), "set", [&] { return Text(target.GetValue()); });

    CCaptureParamLink link(&source, &target);
    link.SetTriggerOnModify(true);
    link.SetEnabled(true);
    link.SetReverse(true);
    link.SetNormalized(true);
    link.SetResponseCurve(kParamValueCurveSquare);
    // Leaving difference mode normally sets the transfer at once; with trigger on modify it must
    // not.
    link.SetDiffMode(true);
    link.SetDiffMode(false);
    EXPECT_TRUE(log.Entries().empty()) << "setters and enabling write nothing";

    source.Set(4.0); // announced, unchanged
    EXPECT_TRUE(log.Entries().empty());
    source.Set(std::numeric_limits<double>::quiet_NaN()); // counts as unchanged
    EXPECT_TRUE(log.Entries().empty());
    source.Set(5.0); // a NaN previous value counts as unchanged too
    EXPECT_TRUE(log.Entries().empty());
    // Both the previous value 5 and the new 6 are numbers again, so this is the first announcement
    // to count as a change. The reversed 0.64 becomes 64 over 0..100.
    source.Set(6.0); // 0.6 -> 0.36 -> reversed 0.64
    EXPECT_EQ((Log{"set:64"}), log.Entries());
    log.Clear();

    // The previous value follows the source even while the writes are
    // skipped: difference mode moves by the last change only.
    link.SetDiffMode(true);
    link.SetNormalized(false);
    link.SetReverse(false);
    link.SetResponseCurve(kParamValueCurveLinear);
    target.SetValue(30.0);
    // Drops the entry for the test's own write of 30, so that what follows comes from the link.
    log.Clear();
    source.Set(6.0);
    EXPECT_TRUE(log.Entries().empty());
    // 30 + (8.5 - 6) = 32.5, with the function and curve both plain by now.
    source.Set(8.5);
    EXPECT_EQ((Log{"set:32.5"}), log.Entries());
}

TEST(ParamLinkTest, SetReverseWritesFirstThenAnnouncesOnlyChanges)
{
    CCaptureParam source;
    CCaptureParam target;
    SetRange(source, 0, 10, 3.0);
    SetRange(target, 0, 10, 0.0);
    CCaptureParamLink link(&source, &target); // disabled
    CEventLog log;
    // The text is read from the target while the event fires, so "reverse:7" proves that the
    // write, 0 + 10 - 3, came before the announcement.
    log.Watch(link.GetReverseChangedEvent(), "reverse", [&] { return Text(target.GetValue()); });

    link.SetReverse(true);
    EXPECT_TRUE(link.IsReverse());
    EXPECT_EQ((Log{"reverse:7"}), log.Entries());
    link.SetReverse(true);
    EXPECT_EQ(1u, log.Entries().size());
    link.SetReverse(false);
    EXPECT_EQ((Log{"reverse:7", "reverse:3"}), log.Entries());
}

TEST(ParamLinkTest, AChangeOfTheTargetsRangeRewritesTheTarget)
{
    struct SCase
    {
        const char* name;
        bool enabled, paused, triggerOnModify;
        double expected;
    };
    // The source sits in the middle of its range. An effective link therefore writes 10 once the
    // target's range grows to 0..20; the other three leave the 5 that was there.
    const SCase cases[] = {
        {"effective", true, false, false, 10.0},
        {"disabled", false, false, false, 5.0},
        {"paused", true, true, false, 5.0},
        {"trigger on modify", true, false, true, 5.0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCaptureParam source;
        CCaptureParam target;
        SetRange(source, 0, 10, 5.0);
        SetRange(target, 0, 10, 5.0);
        CCaptureParamLink link(&source, &target);
        link.SetNormalized(true);
        // Set before enabling, so that in this row enabling does not write either.
        link.SetTriggerOnModify(c.triggerOnModify);
        link.SetEnabled(c.enabled);
        link.SetPaused(c.paused);
        target.GetInfo().SetMax(20.0);
        EXPECT_EQ(c.expected, target.GetValue());
    }

    // The description command follows the target.
    CCaptureParam source;
    CCaptureParam first;
    CCaptureParam second;
    SetRange(source, 0, 10, 5.0);
    SetRange(first, 0, 10, 0.0);
    SetRange(second, 0, 10, 0.0);
    {
        CCaptureParamLink link(&source, &first);
        link.SetNormalized(true);
        link.SetEnabled(true);
        // From here on range changes of second count, and first is left alone: it keeps the 1 set
        // by hand when its maximum goes to 40.
        link.SetTarget(&second);
        first.SetValue(1.0);
        first.GetInfo().SetMax(40.0);
        EXPECT_EQ(1.0, first.GetValue());
        second.GetInfo().SetMax(40.0);
        EXPECT_EQ(20.0, second.GetValue());
    }
    // Gone with the link.
    second.GetInfo().SetMax(80.0);
    // A link that was still listening would have written 0.5 * 80 = 40.
    EXPECT_EQ(20.0, second.GetValue());
}

TEST(ParamLinkTest, WithoutSourceOrTargetNothingIsWritten)
{
    CCaptureParam param;
    SetRange(param, 0, 10, 4.0);
    // A null source or target is accepted at construction. The setters, enabling and a direct
    // Update must then all leave the parameter at 4.
    CCaptureParamLink noSource(nullptr, &param);
    noSource.SetEnabled(true);
    noSource.SetReverse(true);
    noSource.Update();
    EXPECT_EQ(4.0, param.GetValue());

    CCaptureParamLink noTarget(&param, nullptr);
    noTarget.SetEnabled(true);
    noTarget.SetNormalized(true);
    // The source announces a change while there is no target to receive it; the parameter simply
    // keeps its own new value.
    param.SetValue(6.0);
    EXPECT_EQ(6.0, param.GetValue());
}

} // namespace
} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
