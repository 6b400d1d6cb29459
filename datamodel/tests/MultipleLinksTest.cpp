/*
 * Checks the links that combine several sources into several targets: parameters through a mux
 * function, curves through a sum or product, and strings by joining. The mux functions are first
 * run alone over a table of values. The tests of whole links then follow a value from the sources
 * through the mux function, the response function and the reversal into the range of a target.
 * They also fix when a write takes place (on enabling, from a setter, on a source change), when it
 * must not set the link off again, and how capture gestures pass from sources to targets.
 */
#include "datamodel/links/MultipleLinks.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedCurve.h"
#include "datamodel/capture/CapturedParam.h"
#include "datamodel/capture/CapturedString.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"
#include "math/Constants.h"
#include "math/UnaryFunctions.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {
namespace {

using Testing::CFunctionCommand;

void SetRange(CCaptureParam& param, double minimum, double maximum, double value)
{
    param.GetInfo().SetMin(minimum);
    param.GetInfo().SetMax(maximum);
    param.SetValue(value);
}

// Counts how often an event fires during its own lifetime. The event has to outlive the counter,
// because the destructor disconnects from it. The callback holds this object's address, so a
// connected counter must stay where it is.
class CCounter
{
public:
    explicit CCounter(Core::IEventProvider& event) : m_event(event), m_command([this] { ++count; })
    {
        event.Connect(m_command);
    }
    // Without this the event would keep a command that no longer exists and call it the next time
    // it fires.
    ~CCounter() { m_event.DisconnectAll(&m_command); }
    int count = 0;

private:
    Core::IEventProvider& m_event;
    CFunctionCommand m_command;
};

// ---------------------------------------------------------------------------
// The mux functions over plain lists of values.

double RunMux(MuxFunction mux, const std::vector<double>& numbers)
{
    // The mux functions take an iterator over value objects, not numbers, so each number is
    // wrapped. The converter turns the stored pointers into the references the iterator yields.
    typedef Core::TValue<double, Core::CEventProvider> CNumber;
    std::vector<std::unique_ptr<CNumber>> values;
    for (double number : numbers)
        values.emplace_back(new CNumber(number));
    Containers::TStdConstIterator<Core::TIConstValue<double>, std::vector<std::unique_ptr<CNumber>>,
                                  Core::TPointerToRefConverter>
        iterator(values);
    return mux(iterator);
}

struct SMuxCase
{
    std::vector<double> values;
    const char* name;
    double expected;
};

// A leading minus negates the finished result: "-max" over 0.2, 0.8 and 0.5 is -0.8, not the
// maximum of the negated values, -0.2. The comparisons test neighbouring pairs and give 1 or 0.
// For 0.1, 0.5, 0.2 the first pair is increasing but the second is not, so "<" gives 0. An empty
// list gives 0, also for the mean, where dividing by the count would fail.
const SMuxCase kMuxCases[] = {
    // Spread values, not ordered.
    {{0.2, 0.8, 0.5}, "max", 0.8},
    {{0.2, 0.8, 0.5}, "min", 0.2},
    {{0.2, 0.8, 0.5}, "mean", 0.5},
    {{0.2, 0.8, 0.5}, "-max", -0.8},
    {{0.2, 0.8, 0.5}, "-min", -0.2},
    {{0.2, 0.8, 0.5}, "-mean", -0.5},
    {{0.2, 0.8, 0.5}, "<", 0.0},
    {{0.2, 0.8, 0.5}, "<=", 0.0},
    {{0.2, 0.8, 0.5}, ">", 0.0},
    {{0.2, 0.8, 0.5}, ">=", 0.0},
    {{0.2, 0.8, 0.5}, "=", 0.0},
    // Strictly increasing.
    {{-1.0, 0.0, 2.5}, "<", 1.0},
    {{-1.0, 0.0, 2.5}, "<=", 1.0},
    {{-1.0, 0.0, 2.5}, ">", 0.0},
    {{-1.0, 0.0, 2.5}, ">=", 0.0},
    {{-1.0, 0.0, 2.5}, "max", 2.5},
    {{-1.0, 0.0, 2.5}, "min", -1.0},
    // Strictly decreasing.
    {{0.9, 0.5, 0.1}, ">", 1.0},
    {{0.9, 0.5, 0.1}, ">=", 1.0},
    {{0.9, 0.5, 0.1}, "<", 0.0},
    {{0.9, 0.5, 0.1}, "<=", 0.0},
    // A repeated value: only the non-strict orders and "=" hold.
    {{0.4, 0.4, 0.6}, "<", 0.0},
    {{0.4, 0.4, 0.6}, "<=", 1.0},
    {{0.6, 0.4, 0.4}, ">", 0.0},
    {{0.6, 0.4, 0.4}, ">=", 1.0},
    {{0.4, 0.4, 0.4}, "=", 1.0},
    {{0.4, 0.4, 0.4}, "<=", 1.0},
    {{0.4, 0.4, 0.4}, ">=", 1.0},
    {{0.4, 0.4, 0.5}, "=", 0.0},
    // A failing first pair decides, whatever follows.
    {{0.5, 0.1, 0.2, 0.3}, "<", 0.0},
    {{0.1, 0.5, 0.2}, "<", 0.0},
    {{0.1, 0.5, 0.2}, "mean", 0.8 / 3.0},
    // One value: the comparisons hold, the others give the value.
    {{0.3}, "<", 1.0},
    {{0.3}, "<=", 1.0},
    {{0.3}, ">", 1.0},
    {{0.3}, ">=", 1.0},
    {{0.3}, "=", 1.0},
    {{0.3}, "max", 0.3},
    {{0.3}, "-min", -0.3},
    {{0.3}, "mean", 0.3},
    // No value.
    {{}, "max", 0.0},
    {{}, "min", 0.0},
    {{}, "mean", 0.0},
    {{}, "-mean", 0.0},
};

TEST(MuxFunctionTest, EveryFunctionOverATableOfInputs)
{
    for (const SMuxCase& c : kMuxCases)
    {
        // The inputs go into the trace, since several rows share the same function name.
        std::string values;
        for (double v : c.values)
            values += std::to_string(v) + " ";
        SCOPED_TRACE(std::string(c.name) + " over " + values);
        EXPECT_DOUBLE_EQ(RunMux(GetMuxFunction(c.name), c.values), c.expected);
    }
}

TEST(MuxFunctionTest, NamesAndTheMeanFallback)
{
    EXPECT_EQ(GetMuxFunction("max"), &MuxMax);
    // The function behind ">=" holds when no value is greater than the one before it, so equal
    // neighbours pass.
    EXPECT_EQ(GetMuxFunction(">="), &MuxNotIncreasing);
    EXPECT_EQ(GetMuxFunction(nullptr), &MuxMean);
    // Names are case-sensitive, and an unknown, empty or null name gives the mean instead of a
    // null pointer, so the result can be called without a check. This differs from a link on which
    // no function was set, which uses the maximum.
    EXPECT_EQ(GetMuxFunction("MAX"), &MuxMean);
    EXPECT_EQ(GetMuxFunction(""), &MuxMean);
    EXPECT_EQ(GetMuxFunction("median"), &MuxMean);
}

// ---------------------------------------------------------------------------
// The parameter multiple link.

// Three sources over 0..1 at 0.2, 0.8 and 0.5 and two targets over -1..1 at
// 0; the link has them all and is disabled.
class MultipleParamLinkFixture : public ::testing::Test
{
protected:
    MultipleParamLinkFixture()
    {
        const double values[3] = {0.2, 0.8, 0.5};
        for (int i = 0; i < 3; ++i)
        {
            SetRange(sources[i], 0.0, 1.0, values[i]);
            // The link is still disabled here, so adding the ends leaves the targets at 0 until a
            // test enables it.
            link.AddSource(&sources[i]);
        }
        for (CCaptureParam& target : targets)
        {
            SetRange(target, -1.0, 1.0, 0.0);
            link.AddTarget(&target);
        }
    }

    CCaptureParam sources[3];
    CCaptureParam targets[2];
    // Declared last, so it is destroyed before the sources and targets it is attached to.
    CMultipleCaptureParamLink link;
};

TEST_F(MultipleParamLinkFixture, AddingToADisabledLinkWritesNothingAndEnablingWritesAll)
{
    EXPECT_EQ(targets[0].GetValue(), 0.0);
    link.SetEnabled(true); // "max" is the default
    EXPECT_EQ(targets[0].GetValue(), 0.8);
    EXPECT_EQ(targets[1].GetValue(), 0.8);
}

TEST_F(MultipleParamLinkFixture, EveryMuxFunctionWritesItsResultIntoEveryTarget)
{
    const struct
    {
        const char* name;
        double expected;
    } cases[] = {{"max", 0.8},  {"min", 0.2}, {"mean", 0.5}, {"-max", -0.8}, {"-min", -0.2}, {"-mean", -0.5},
                 {"<", 0.0},    {"<=", 0.0},  {">", 0.0},    {">=", 0.0},    {"=", 0.0}};
    link.SetEnabled(true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Start away from the expected value, so that a missing write shows.
        targets[0].SetValue(0.99);
        targets[1].SetValue(0.99);
        // On an enabled link the setter itself writes the new result; no source has to change.
        link.SetMuxFunction(GetMuxFunction(c.name));
        EXPECT_DOUBLE_EQ(targets[0].GetValue(), c.expected);
        EXPECT_DOUBLE_EQ(targets[1].GetValue(), c.expected);
    }
}

TEST_F(MultipleParamLinkFixture, SourceChangesAreCombinedAgain)
{
    link.SetMuxFunction(&MuxMean);
    link.SetEnabled(true);
    sources[0].SetValue(0.5); // (0.5 + 0.8 + 0.5) / 3
    EXPECT_DOUBLE_EQ(targets[0].GetValue(), 0.6);
    // The link keeps its ends while disabled but ignores their changes, so the target stays at the
    // last value written.
    link.SetEnabled(false);
    sources[0].SetValue(0.2);
    EXPECT_DOUBLE_EQ(targets[0].GetValue(), 0.6);
}

TEST(MultipleParamLinkTest, OneSourceWithIncreasingGivesOne)
{
    CCaptureParam source;
    CCaptureParam target;
    SetRange(source, 0.0, 1.0, 0.7);
    SetRange(target, 0.0, 1.0, 0.0);
    CMultipleCaptureParamLink link;
    // A single value has no neighbour that could break the order, so the comparison holds and
    // gives 1.
    link.SetMuxFunction(&MuxIncreasing);
    link.AddSource(&source);
    link.AddTarget(&target);
    link.SetEnabled(true);
    EXPECT_EQ(target.GetValue(), 1.0);
}

// A parameter that is a source and a target at once is not written back
// when it changes, and the notifications of the other targets during that
// update are ignored.
TEST(MultipleParamLinkTest, SourceThatIsAlsoATarget)
{
    CCaptureParam a, b, c;
    SetRange(a, 0.0, 1.0, 0.2);
    SetRange(b, 0.0, 1.0, 0.5);
    SetRange(c, 0.0, 1.0, 0.1);
    CMultipleCaptureParamLink link;
    for (CCaptureParam* param : {&a, &b, &c})
    {
        link.AddSource(param);
        link.AddTarget(param);
    }
    link.SetEnabled(true); // every one becomes the maximum
    EXPECT_EQ(a.GetValue(), 0.5);
    EXPECT_EQ(c.GetValue(), 0.5);

    // The counters are connected after enabling, so the first round of writes is not counted.
    CCounter setA(a.GetValueSetEvent());
    CCounter setB(b.GetValueSetEvent());
    CCounter setC(c.GetValueSetEvent());
    // The maximum of 0.9, 0.5 and 0.5 goes to the two other parameters. These are sources too, and
    // if their notifications were not ignored, a second round would raise the counts above 1.
    a.SetValue(0.9);
    EXPECT_EQ(b.GetValue(), 0.9);
    EXPECT_EQ(c.GetValue(), 0.9);
    EXPECT_EQ(setA.count, 1); // only the user's write
    EXPECT_EQ(setB.count, 1);
    EXPECT_EQ(setC.count, 1);
}

// A setter's write of every target does not set the link off again through
// a target that is also a source.
TEST(MultipleParamLinkTest, SetterWriteDoesNotEchoThroughASourceTarget)
{
    CCaptureParam a, b, t;
    SetRange(a, 0.0, 1.0, 0.2);
    SetRange(b, 0.0, 1.0, 0.8);
    SetRange(t, 0.0, 1.0, 0.0);
    CMultipleCaptureParamLink link;
    link.SetMuxFunction(&MuxMean);
    link.AddSource(&a);
    link.AddSource(&b);
    link.AddTarget(&a);
    link.AddTarget(&t);
    link.SetEnabled(true);
    // The mean of 0.2 and 0.8 is written into a source as well. Starting again from that source's
    // new value would give the mean of 0.5 and 0.8, 0.65.
    EXPECT_DOUBLE_EQ(a.GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(t.GetValue(), 0.5);

    CCounter setT(t.GetValueSetEvent());
    link.SetReverse(true); // 1 - mean(0.5, 0.8), once
    // The mean is now 0.65, and 1 - 0.65 is 0.35. An echo through the source would take the mean
    // of 0.35 and 0.8 and end at 0.425.
    EXPECT_DOUBLE_EQ(a.GetValue(), 0.35);
    EXPECT_DOUBLE_EQ(t.GetValue(), 0.35);
    EXPECT_EQ(setT.count, 1);
}

TEST(MultipleParamLinkTest, NormalisedMeanIsMappedIntoEachTargetsRange)
{
    CCaptureParam s1, s2, t1, t2;
    SetRange(s1, 0.0, 10.0, 5.0);
    SetRange(s2, 0.0, 100.0, 50.0);
    SetRange(t1, 0.0, 2.0, 0.0);
    SetRange(t2, -10.0, 10.0, -10.0);
    CMultipleCaptureParamLink link;
    link.SetMuxFunction(&MuxMean);
    link.SetNormalized(true);
    link.AddSource(&s1);
    link.AddSource(&s2);
    link.AddTarget(&t1);
    link.AddTarget(&t2);
    link.SetEnabled(true);
    // Both sources lie in the middle of their ranges, 5 of 10 and 50 of 100, so the normalised
    // mean is 0.5. That is 1 in the range 0..2 and 0 in the range -10..10.
    EXPECT_DOUBLE_EQ(t1.GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(t2.GetValue(), 0.0);

    // A response result above 1 is clamped to 1 before the mapping.
    link.SetFunction(new Math::CConstantFunction(3.0), true);
    EXPECT_DOUBLE_EQ(t1.GetValue(), 2.0);
    EXPECT_DOUBLE_EQ(t2.GetValue(), 10.0);
    // And one below 0 to 0; reverse mirrors the clamped result.
    link.SetFunction(new Math::CConstantFunction(-0.5), true);
    EXPECT_DOUBLE_EQ(t1.GetValue(), 0.0);
    link.SetReverse(true);
    // The clamped 0 turns into 1, which is the top of either target's range.
    EXPECT_DOUBLE_EQ(t1.GetValue(), 2.0);
    EXPECT_DOUBLE_EQ(t2.GetValue(), 10.0);
}

TEST(MultipleParamLinkTest, ReverseWithoutNormalisationWritesOneMinusTheResult)
{
    CCaptureParam s1, s2, t;
    SetRange(s1, 0.0, 10.0, 3.0);
    SetRange(s2, 0.0, 10.0, 4.0);
    // The range reaches below zero because the reversed result is not limited to 0..1 without
    // normalisation: the maximum is 4, and 1 - 4 is -3.
    SetRange(t, -10.0, 10.0, 0.0);
    CMultipleCaptureParamLink link;
    link.AddSource(&s1);
    link.AddSource(&s2);
    link.AddTarget(&t);
    link.SetEnabled(true);
    CCounter reversed(link.GetReverseChangedEvent());
    link.SetReverse(true);
    EXPECT_DOUBLE_EQ(t.GetValue(), -3.0);
    // Setting the flag to the value it already has fires no event, so the count stays at 1.
    link.SetReverse(true);
    EXPECT_EQ(reversed.count, 1);
}

TEST(MultipleParamLinkTest, ResponseCurveIsAppliedToTheMuxResult)
{
    CCaptureParam s, t;
    SetRange(s, 0.0, 1.0, 0.5);
    SetRange(t, 0.0, 1.0, 0.0);
    CMultipleCaptureParamLink link;
    link.AddSource(&s);
    link.AddTarget(&t);
    link.SetEnabled(true);
    // The setter writes at once: the square of the mux result 0.5 is 0.25.
    link.SetResponseCurve(kParamValueCurveSquare);
    EXPECT_DOUBLE_EQ(t.GetValue(), 0.25);
}

// Trigger range 0.5..1: changes of a source to a value outside it write
// nothing; a write of all targets only reaches those outside it.
TEST(MultipleParamLinkTest, TriggerRange)
{
    CCaptureParam s1, s2, t1, t2;
    SetRange(s1, 0.0, 1.0, 0.4);
    SetRange(s2, 0.0, 1.0, 0.2);
    SetRange(t1, 0.0, 1.0, 0.6);
    SetRange(t2, 0.0, 1.0, 0.1);
    CMultipleCaptureParamLink link;
    // A bound has a value and a switch of its own, and both are set here.
    link.SetTriggerMin(0.5);
    link.SetTriggerMax(1.0);
    link.EnableTriggerMin(true);
    link.EnableTriggerMax(true);
    link.AddSource(&s1);
    link.AddSource(&s2);
    link.AddTarget(&t1);
    link.AddTarget(&t2);

    // Enabling writes to all targets, so here the targets' values are tested against the range,
    // not the sources'. The result, the maximum of 0.4 and 0.2, is itself outside the range and is
    // still written.
    link.SetEnabled(true);
    EXPECT_EQ(t1.GetValue(), 0.6); // inside the range: left alone
    EXPECT_EQ(t2.GetValue(), 0.4); // outside: written

    // The changed source is at 0.3, below the range, so neither target is written.
    s1.SetValue(0.3);
    EXPECT_EQ(t1.GetValue(), 0.6);
    EXPECT_EQ(t2.GetValue(), 0.4);
    // Now the changed source is inside the range, and its change reaches both targets, also the
    // first one, whose own value lies inside it.
    s1.SetValue(0.7);
    EXPECT_EQ(t1.GetValue(), 0.7);
    EXPECT_EQ(t2.GetValue(), 0.7);
}

// The trigger range is closed: a value on either bound is inside it. For a
// source that means its change writes; for a target of a write of all, that
// it is left alone.
TEST(MultipleParamLinkTest, TriggerBoundsBelongToTheRange)
{
    struct SCase
    {
        double value;
        bool inside;
    };
    // nextafter gives the closest double beyond a bound, so these rows show that the comparison is
    // exact and has no tolerance.
    const SCase cases[] = {
        {0.5, true}, {0.75, true}, {0.6, true}, {std::nextafter(0.5, 0.0), false}, {std::nextafter(0.75, 1.0), false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        {
            // The source's change.
            CCaptureParam s, t;
            SetRange(s, 0.0, 1.0, 0.0);
            SetRange(t, 0.0, 1.0, 0.0);
            CMultipleCaptureParamLink link;
            link.SetTriggerMin(0.5);
            link.SetTriggerMax(0.75);
            link.EnableTriggerMin(true);
            link.EnableTriggerMax(true);
            link.AddSource(&s);
            link.AddTarget(&t);
            link.SetEnabled(true);
            // Makes the starting value explicit, so a source change that writes nothing is seen as
            // 0.
            t.SetValue(0.0);
            s.SetValue(c.value);
            EXPECT_EQ(c.inside ? c.value : 0.0, t.GetValue()) << "source change";
        }
        {
            // A write of all reaches only the targets outside the range.
            CCaptureParam s, t;
            // The source is outside the range on purpose: a write of all does not test it, so a
            // target outside the range still receives 0.9.
            SetRange(s, 0.0, 1.0, 0.9);
            SetRange(t, 0.0, 1.0, c.value);
            CMultipleCaptureParamLink link;
            link.SetTriggerMin(0.5);
            link.SetTriggerMax(0.75);
            link.EnableTriggerMin(true);
            link.EnableTriggerMax(true);
            link.AddSource(&s);
            link.AddTarget(&t);
            link.SetEnabled(true);
            EXPECT_EQ(c.inside ? c.value : 0.9, t.GetValue()) << "target of a write of all";
        }
    }
}

TEST(MultipleParamLinkTest, NormalisedTriggerUsesTheSourcesRange)
{
    CCaptureParam s, t;
    SetRange(s, 0.0, 10.0, 0.0);
    SetRange(t, 0.0, 10.0, 0.0);
    CMultipleCaptureParamLink link;
    link.SetNormalized(true);
    // The bound is compared with the normalised source: 4 of 10 is 0.4 and writes nothing, 6 of 10
    // is 0.6 and does. Compared with the raw value, 4 would already have passed. The upper bound
    // stays switched off.
    link.SetTriggerMin(0.5);
    link.EnableTriggerMin(true);
    link.AddSource(&s);
    link.AddTarget(&t);
    link.SetEnabled(true);
    s.SetValue(4.0);
    EXPECT_EQ(t.GetValue(), 0.0);
    s.SetValue(6.0);
    EXPECT_DOUBLE_EQ(t.GetValue(), 6.0);
}

TEST(MultipleParamLinkTest, TriggerOnModifyWritesOnlyOnSourceChanges)
{
    CCaptureParam s1, s2, t;
    SetRange(s1, 0.0, 1.0, 0.3);
    SetRange(s2, 0.0, 1.0, 0.6);
    SetRange(t, 0.0, 1.0, 0.0);
    CMultipleCaptureParamLink link;
    // Set before enabling, because otherwise enabling and the calls after it would write. The
    // target has to stay at 0 through added ends, setters, pausing and resuming.
    link.SetTriggerOnModify(true);
    link.SetEnabled(true);
    link.AddSource(&s1);
    link.AddTarget(&t);
    link.AddSource(&s2);
    link.SetMuxFunction(&MuxMin);
    link.SetNormalized(true);
    link.SetReverse(true);
    link.SetFunction(new Math::CConstantFunction(0.25), true);
    // The linear curve takes the place of the constant function just set. That is why the result
    // below is 1 - 0.4 = 0.6 and not 1 - 0.25 = 0.75.
    link.SetResponseCurve(kParamValueCurveLinear);
    link.SetPaused(true);
    link.SetPaused(false);
    EXPECT_EQ(t.GetValue(), 0.0);
    s1.SetValue(0.4); // min 0.4, reversed
    EXPECT_DOUBLE_EQ(t.GetValue(), 0.6);
}

TEST(MultipleParamLinkTest, SetFunctionWritesEvenWhileDisabledButOtherSettersDoNot)
{
    CCaptureParam s, t;
    SetRange(s, 0.0, 1.0, 0.5);
    SetRange(t, 0.0, 1.0, 0.0);
    CMultipleCaptureParamLink link;
    link.AddSource(&s);
    link.AddTarget(&t);
    // On a disabled link these two setters store their value without writing. The stored reversal
    // still counts in the write below: 1 - 0.25 is 0.75.
    link.SetMuxFunction(&MuxMean);
    link.SetReverse(true);
    EXPECT_EQ(t.GetValue(), 0.0);
    link.SetFunction(new Math::CConstantFunction(0.25), true);
    EXPECT_DOUBLE_EQ(t.GetValue(), 0.75);
    // A null function is refused; the current one stays.
    link.SetFunction(nullptr, false);
    EXPECT_DOUBLE_EQ(link.GetFunction().Evaluate(0.0), 0.25);
}

TEST_F(MultipleParamLinkFixture, SourceGestureIsRepeatedOnEveryOtherTarget)
{
    link.SetEnabled(true);
    targets[1].BeginCapture(); // already in a gesture of its own
    // Connected after the target's own gesture has begun, so it would count just a second begin
    // coming from the link.
    CCounter begun(targets[1].GetBeginCaptureEvent());
    sources[0].BeginCapture();
    EXPECT_TRUE(targets[0].IsCaptured());
    EXPECT_EQ(begun.count, 0);
    sources[0].EndCapture();
    EXPECT_FALSE(targets[0].IsCaptured());
    EXPECT_FALSE(targets[1].IsCaptured()); // every captured target is ended

    // Disabling leaves the gestures the link began open.
    sources[1].BeginCapture();
    link.SetEnabled(false);
    EXPECT_TRUE(targets[0].IsCaptured());
    // The disabled link no longer hears that the source's gesture ends, so the target stays
    // captured.
    sources[1].EndCapture();
    EXPECT_TRUE(targets[0].IsCaptured());
    // Nobody else will end this gesture, so the test does it itself.
    targets[0].EndCapture();
}

TEST_F(MultipleParamLinkFixture, EnablingDuringASourceGestureBeginsTheTargets)
{
    // The gesture begins before the link is enabled. The link therefore has to look at the state
    // of its sources when it is enabled, not just wait for their events.
    sources[2].BeginCapture();
    link.SetEnabled(true);
    EXPECT_TRUE(targets[0].IsCaptured());
    EXPECT_TRUE(targets[1].IsCaptured());
    sources[2].EndCapture();
    EXPECT_FALSE(targets[0].IsCaptured());
}

// Released, or disconnected, in the middle of a gesture it began, the link
// ends that gesture; a target's own gesture is left alone.
TEST(MultipleParamLinkTest, TearDownEndsTheGesturesItBegan)
{
    for (bool release : {true, false})
    {
        SCOPED_TRACE(release ? "release" : "disconnect");
        CCaptureParam s, t1, t2;
        SetRange(s, 0.0, 1.0, 0.5);
        SetRange(t1, 0.0, 1.0, 0.0);
        SetRange(t2, 0.0, 1.0, 0.0);
        std::unique_ptr<CMultipleCaptureParamLink> link(new CMultipleCaptureParamLink);
        link->AddSource(&s);
        link->AddTarget(&t1);
        link->AddTarget(&t2);
        link->SetEnabled(true);
        // This target is captured before the source, so the link finds it in a gesture and does
        // not begin one there.
        t2.BeginCapture();
        s.BeginCapture();
        ASSERT_TRUE(t1.IsCaptured());
        if (release)
            link.reset();
        else
            link->Disconnect();
        EXPECT_FALSE(t1.IsCaptured());
        // Tearing down ends just the gestures the link itself began. This is narrower than the end
        // of a source's gesture, which also ends a target's own one.
        EXPECT_TRUE(t2.IsCaptured());
        EXPECT_TRUE(s.IsCaptured());
        if (!release)
        {
            // Disconnecting drops the ends but leaves the enabled flag as it was.
            EXPECT_TRUE(link->IsEnabled());
            EXPECT_EQ(link->GetSourceCount(), 0);
            EXPECT_EQ(link->GetTargetCount(), 0);
        }
        s.SetValue(0.9); // nothing is listening any more
        // This is the value written on enabling, before the link let go of the source.
        EXPECT_EQ(t1.GetValue(), 0.5);
    }
}

TEST_F(MultipleParamLinkFixture, ResumingFiresEnabledChangedTwiceAndRewrites)
{
    link.SetEnabled(true);
    CCounter enabled(link.GetEnabledChangedEvent());
    link.SetPaused(true);
    // While the link is paused, neither this change nor the gesture after it reaches a target.
    sources[1].SetValue(0.1);
    sources[1].BeginCapture();
    EXPECT_EQ(targets[0].GetValue(), 0.8);
    EXPECT_FALSE(targets[0].IsCaptured());
    link.SetPaused(false);
    // Read after pausing and resuming, so two is the total for both calls.
    EXPECT_EQ(enabled.count, 2);
    // Resuming combines the current values, 0.2, 0.1 and 0.5, so the change made during the pause
    // is caught up with.
    EXPECT_EQ(targets[0].GetValue(), 0.5);
    EXPECT_TRUE(targets[0].IsCaptured()); // a source was still in a gesture
    sources[1].EndCapture();
    EXPECT_FALSE(targets[0].IsCaptured());
}

TEST_F(MultipleParamLinkFixture, RemoveAllKeepsTargetsAndWritesNothing)
{
    link.SetEnabled(true);
    // Removes the sources alone. The targets stay attached but have nothing to follow.
    link.RemoveAll();
    EXPECT_EQ(link.GetSourceCount(), 0);
    EXPECT_EQ(link.GetTargetCount(), 2);
    sources[0].SetValue(1.0);
    link.SetMuxFunction(&MuxMin); // no source: nothing is written
    // The minimum of no values is 0, so a write would have shown here as a change from 0.8.
    EXPECT_EQ(targets[0].GetValue(), 0.8);
    // Adding null is ignored at either end, so the counts do not move.
    link.AddSource(nullptr);
    link.AddTarget(nullptr);
    EXPECT_EQ(link.GetSourceCount(), 0);
    EXPECT_EQ(link.GetTargetCount(), 2);
}

// ---------------------------------------------------------------------------
// The curve and string multiple links.

TEST(MultipleCurveLinkTest, CombinesTheSourcesFunctions)
{
    CCaptureCurve f, g, target, both;
    f.SetValue(Math::CConstantFunction(2.0));
    g.SetValue(*Math::TFunction<&Math::FunctionsLibrary::Square>::GetInstance());
    CMultipleCaptureCurveLink link;
    link.AddSource(&f);
    link.AddSource(&g);
    link.AddTarget(&target);
    link.AddTarget(&both);
    // This curve has no value set and acts as the identity. It feeds the sum as a source and also
    // receives it as a target.
    link.AddSource(&both);
    link.SetEnabled(true);
    // "+" is the default; `both` (identity) is a source as well.
    EXPECT_DOUBLE_EQ(target.GetValue().Evaluate(3.0), 2.0 + 9.0 + 3.0);
    // The sum of 14 at 3 is written here without setting the link off again. A second round would
    // put that 14 in place of the identity's 3, giving 25.
    EXPECT_DOUBLE_EQ(both.GetValue().Evaluate(3.0), 2.0 + 9.0 + 3.0);

    // A change of `both` is not written back into it.
    CCounter bothChanged(both.GetValueChangedEvent());
    both.SetValue(Math::CConstantFunction(1.0));
    EXPECT_EQ(bothChanged.count, 1);
    // The other target follows the change, 2 + 9 + 1 = 12, while the changed curve keeps its own
    // new function.
    EXPECT_DOUBLE_EQ(target.GetValue().Evaluate(3.0), 2.0 + 9.0 + 1.0);
    EXPECT_DOUBLE_EQ(both.GetValue().Evaluate(3.0), 1.0);

    Math::CFunctionsProduct product;
    link.SetOperation(&product);
    EXPECT_DOUBLE_EQ(target.GetValue().Evaluate(3.0), 2.0 * 9.0 * 1.0);
    // The link's operation holds no functions between updates, so none of the sources' functions
    // stays behind in it.
    EXPECT_EQ(link.GetOperation().GetCount(), 0);
    EXPECT_TRUE(link.GetOperation().IsOwned());
    link.SetOperation(nullptr);
    // A null operation is refused: the product stays in use and the target keeps its 18.
    EXPECT_DOUBLE_EQ(target.GetValue().Evaluate(3.0), 2.0 * 9.0 * 1.0);
}

TEST(MultipleStringLinkTest, JoinsTheSourcesTextsWithTheSeparator)
{
    CCaptureString one("one"), two("two"), target, both("x");
    CMultipleCaptureStringLink link;
    link.SetSeparator(", ");
    link.AddSource(&one);
    link.AddSource(&two);
    link.AddTarget(&target);
    link.SetEnabled(true);
    EXPECT_STREQ(target.GetValue(), "one, two");
    // A null separator is stored as an empty text, and the targets are rewritten at once.
    link.SetSeparator(nullptr);
    EXPECT_STREQ(target.GetValue(), "onetwo");
    EXPECT_STREQ(link.GetSeparator(), "");

    // The changed source is written too when it is a target.
    link.AddSource(&both);
    link.AddTarget(&both);
    // The link is enabled, so adding an end writes straight away. The old "x" is joined as the
    // third text and then replaced by the result, which is not joined once more.
    EXPECT_STREQ(both.GetValue(), "onetwox");
    both.SetValue("!");
    EXPECT_STREQ(target.GetValue(), "onetwo!");
    // Unlike the parameter and curve links, this one also writes the changed source. It does so
    // once: joining again from the new text would give "onetwoonetwo!".
    EXPECT_STREQ(both.GetValue(), "onetwo!");
}

} // namespace
} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
