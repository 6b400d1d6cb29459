/*
 * Checks links that carry a value and its capture gesture from a source object to a target. A
 * fixture holds three parameters, one link and a log; the tests enable, pause, retarget or destroy
 * the link in the middle of gestures and compare the exact order of what the target and the link
 * announce. The state that matters is whether the link is enabled, whether it is paused and
 * whether it holds a gesture open on the target. Plain tests at the end cover links with null ends
 * and a link between strings.
 */
#include "datamodel/links/CaptureLink.h"

#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedParam.h"
#include "datamodel/capture/CapturedString.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {
namespace {

using Testing::CEventLog;
using Testing::Log;

typedef TCaptureObjectLink<IConstCaptureParam, ICaptureParam> CParamCopyLink;

// With %g whole numbers print without decimals, so 4.0 gives "4" and entries read "value:4". Six
// significant digits fit easily into the buffer.
std::string Text(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// The limits are set before the value, so the value is applied with the new range already in
// place.
void SetRange(CCaptureParam& param, double minimum, double maximum, double value)
{
    param.GetInfo().SetMin(minimum);
    param.GetInfo().SetMax(maximum);
    param.SetValue(value);
}

// Source and target over 0..10, a link between them, and a log of what the
// target and the link announce (each value with the target's state).
class CaptureLinkFixture : public ::testing::Test
{
protected:
    CaptureLinkFixture()
    {
        SetRange(source, 0.0, 10.0, 3.0);
        SetRange(target, 0.0, 10.0, 0.0);
        SetRange(other, 0.0, 10.0, 7.0);
        // Built after the values are set and before the log is attached, so tests start with an
        // idle link, an empty log and the values 3, 0 and 7.
        link.reset(new CParamCopyLink(&source, &target));
        WatchTarget(target, "");
        log.Watch(link->GetEnabledChangedEvent(), "enabled", [this] { return link->IsEnabled() ? "on" : "off"; });
    }
    ~CaptureLinkFixture() override
    {
        // Listeners go first so that tearing down the link logs nothing; the link then goes while
        // the parameters it refers to still exist.
        log.DisconnectAll();
        link.reset();
    }

    // The listener keeps a reference to param, which must live until the log is disconnected. The
    // prefix tells two watched targets apart.
    void WatchTarget(CCaptureParam& param, const std::string& prefix)
    {
        log.Watch(param.GetValueChangedEvent(), prefix + "value", [&param] { return Text(param.GetValue()); });
        log.Watch(param.GetBeginCaptureEvent(), prefix + "begin");
        log.Watch(param.GetEndCaptureEvent(), prefix + "end");
    }

    CCaptureParam source;
    CCaptureParam target;
    CCaptureParam other;
    std::unique_ptr<CParamCopyLink> link;
    CEventLog log;
};

TEST_F(CaptureLinkFixture, WritesNothingUntilEnabledThenFollowsTheSource)
{
    EXPECT_FALSE(link->IsEnabled());
    EXPECT_FALSE(link->IsPaused());
    source.SetValue(4.0);
    EXPECT_EQ(0.0, target.GetValue());
    EXPECT_TRUE(log.Entries().empty());

    link->SetEnabled(true);
    // Enabling writes the source's current value first and announces the enabled state afterwards.
    EXPECT_EQ((Log{"value:4", "enabled:on"}), log.Entries());
    log.Clear();

    source.SetValue(6.0);
    source.BeginCapture();
    source.SetValue(8.0);
    source.EndCapture();
    EXPECT_EQ((Log{"value:6", "begin", "value:8", "end"}), log.Entries());
    EXPECT_FALSE(link->IsTargetGestureHeld());
    log.Clear();

    // The current state again: nothing at all.
    link->SetEnabled(true);
    EXPECT_TRUE(log.Entries().empty());

    link->SetEnabled(false);
    source.SetValue(1.0);
    // The target keeps the last value it was given, 8; disabling neither restores the old one nor
    // lets the 1 through.
    EXPECT_EQ(8.0, target.GetValue());
    EXPECT_EQ((Log{"enabled:off"}), log.Entries());
    log.Clear();
    link->SetEnabled(false);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(CaptureLinkFixture, EnablingDuringAGestureBeginsTheTargetsGestureBeforeTheValue)
{
    source.BeginCapture();
    source.SetValue(5.0);
    link->SetEnabled(true);
    // The begin comes first so that the target receives the value inside its gesture, as it would
    // have done had the link been enabled all along.
    EXPECT_EQ((Log{"begin", "value:5", "enabled:on"}), log.Entries());
    EXPECT_TRUE(link->IsTargetGestureHeld());
    EXPECT_TRUE(target.IsCaptured());
}

TEST_F(CaptureLinkFixture, DisablingEndsAHeldGesturePausingLeavesItOpen)
{
    link->SetEnabled(true);
    source.BeginCapture();
    log.Clear();

    link->SetPaused(true);
    EXPECT_TRUE(target.IsCaptured());
    EXPECT_TRUE(link->IsTargetGestureHeld());
    EXPECT_TRUE(log.Entries().empty());

    // Resuming ends the held gesture and begins it again, since the source
    // is still in one, then writes the current value; no enabled event.
    source.SetValue(9.0);
    link->SetPaused(false);
    EXPECT_EQ((Log{"end", "begin", "value:9"}), log.Entries());
    log.Clear();

    link->SetEnabled(false);
    // The held gesture is closed before the link reports that it is off.
    EXPECT_EQ((Log{"end", "enabled:off"}), log.Entries());
    EXPECT_FALSE(target.IsCaptured());
    EXPECT_FALSE(link->IsTargetGestureHeld());
}

TEST_F(CaptureLinkFixture, WhilePausedChangesAndGesturesAreIgnored)
{
    link->SetEnabled(true);
    link->SetPaused(true);
    // Pausing is a flag and not a count: a single SetPaused(false) below is enough to resume.
    link->SetPaused(true);
    log.Clear();

    source.BeginCapture();
    source.SetValue(2.0);
    source.EndCapture();
    source.SetValue(5.0);
    EXPECT_TRUE(log.Entries().empty());
    // This is the value written when the link was enabled; the 2 and the 5 have not arrived.
    EXPECT_EQ(3.0, target.GetValue());

    link->SetPaused(false);
    // Only the current value is written on resuming. The 2 and the finished gesture are not
    // replayed.
    EXPECT_EQ((Log{"value:5"}), log.Entries());
    EXPECT_TRUE(link->IsEnabled());

    // Resuming a disabled link only clears the flag.
    link->SetEnabled(false);
    link->SetPaused(true);
    source.SetValue(1.0);
    log.Clear();
    link->SetPaused(false);
    EXPECT_FALSE(link->IsPaused());
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(CaptureLinkFixture, TriggerOnModifyWritesOnlyOnAChangeOfTheSource)
{
    // Enabling, resuming and setting a new target or source would each write the current value
    // otherwise. With this flag none of them does, so target keeps 0 and other keeps 7 until the
    // source itself changes.
    link->SetTriggerOnModify(true);
    link->SetEnabled(true);
    link->SetPaused(true);
    link->SetPaused(false);
    link->SetTarget(&other);
    link->SetSource(&source);
    EXPECT_EQ(0.0, target.GetValue());
    EXPECT_EQ(7.0, other.GetValue());

    source.SetValue(2.0);
    EXPECT_EQ(2.0, other.GetValue());
    EXPECT_EQ(0.0, target.GetValue());
}

TEST_F(CaptureLinkFixture, SetSourceResynchronisesAnEnabledLink)
{
    link->SetEnabled(true);
    log.Clear();

    link->SetSource(&other);
    // Changing the source of an enabled link switches it off and on again, and the write falls
    // between the two events.
    EXPECT_EQ((Log{"enabled:off", "value:7", "enabled:on"}), log.Entries());
    log.Clear();

    source.SetValue(1.0);
    EXPECT_TRUE(log.Entries().empty());
    other.SetValue(2.0);
    EXPECT_EQ((Log{"value:2"}), log.Entries());
    log.Clear();

    // Without a source the link stays enabled but does nothing.
    link->SetSource(nullptr);
    EXPECT_TRUE(link->IsEnabled());
    EXPECT_EQ((Log{"enabled:off", "enabled:on"}), log.Entries());
    log.Clear();
    other.SetValue(4.0);
    source.SetValue(5.0);
    EXPECT_TRUE(log.Entries().empty());
    link->SetEnabled(false);
    link->SetEnabled(true);
    EXPECT_EQ((Log{"enabled:off", "enabled:on"}), log.Entries());
    // The last value that reached the target; switching off and on without a source writes
    // nothing.
    EXPECT_EQ(2.0, target.GetValue());
}

TEST_F(CaptureLinkFixture, SetSourceDuringAHeldGestureEndsItAndFollowsTheNewSourcesGesture)
{
    link->SetEnabled(true);
    source.BeginCapture();
    // Both sources are in a gesture, so the link has one to end for the old source and one to
    // begin for the new one.
    other.BeginCapture();
    log.Clear();

    link->SetSource(&other);
    EXPECT_EQ((Log{"end", "enabled:off", "begin", "value:7", "enabled:on"}), log.Entries());
    log.Clear();
    // The old source is no longer followed, so the end of its gesture must not close the one now
    // held for other.
    source.EndCapture();
    EXPECT_TRUE(log.Entries().empty());
    other.EndCapture();
    EXPECT_EQ((Log{"end"}), log.Entries());
}

TEST_F(CaptureLinkFixture, TheNewTargetOfAGestureReceivesTheEndWithoutTheBegin)
{
    WatchTarget(other, "other.");
    link->SetEnabled(true);
    source.BeginCapture();
    other.BeginCapture(); // so that the end the link forwards shows
    log.Clear();

    link->SetTarget(&other);
    // Unlike SetSource(), a new target causes no enabled events and no begin; it just receives the
    // current value, 3.
    EXPECT_EQ((Log{"other.value:3"}), log.Entries());
    EXPECT_TRUE(link->IsTargetGestureHeld());
    log.Clear();
    source.EndCapture();
    EXPECT_EQ((Log{"other.end"}), log.Entries());
    EXPECT_FALSE(link->IsTargetGestureHeld());
    EXPECT_TRUE(target.IsCaptured()); // the old target was left as it was
}

TEST_F(CaptureLinkFixture, TwoLinksInOppositeDirectionsSettleAfterOneExchange)
{
    CParamCopyLink back(&target, &source);
    link->SetEnabled(true);
    back.SetEnabled(true);
    // Connected after the links, so on a source change the link has already written the target
    // when this listener runs. That is why "value:6" comes before "source:6".
    log.Watch(source.GetValueChangedEvent(), "source", [this] { return Text(source.GetValue()); });
    log.Clear();

    // The link writes 6 to the target, the back link writes 6 to the source, and since the source
    // already has 6 no further event is raised and the exchange stops.
    source.SetValue(6.0);
    EXPECT_EQ((Log{"value:6", "source:6"}), log.Entries());
    log.Clear();
    target.SetValue(2.0);
    EXPECT_EQ((Log{"value:2", "source:2"}), log.Entries());
    EXPECT_EQ(2.0, source.GetValue());
}

TEST_F(CaptureLinkFixture, DisconnectEndsTheGestureItBeganAndLetsGoOfBothEnds)
{
    link->SetEnabled(true);
    source.BeginCapture();
    log.Clear();

    link->Disconnect();
    // Letting go of the ends passes through off and on, but the link is still enabled afterwards.
    EXPECT_EQ((Log{"end", "enabled:off", "enabled:on"}), log.Entries());
    EXPECT_FALSE(target.IsCaptured());
    EXPECT_TRUE(link->IsEnabled());
    EXPECT_EQ(nullptr, link->GetSource());
    EXPECT_EQ(nullptr, link->GetTarget());
    log.Clear();

    source.SetValue(1.0);
    source.EndCapture();
    EXPECT_TRUE(log.Entries().empty());
}

// A link torn down in the middle of a gesture it began ends that gesture,
// whether it is effective or paused.
TEST_F(CaptureLinkFixture, TearDownEndsTheGestureItBegan)
{
    for (bool paused : {false, true})
    {
        SCOPED_TRACE(paused ? "paused" : "effective");
        source.BeginCapture();
        {
            CParamCopyLink scoped(&source, &other);
            // The source is already captured, so enabling begins a gesture on other; pausing next
            // leaves it open for the destructor to end.
            scoped.SetEnabled(true);
            scoped.SetPaused(paused);
            EXPECT_TRUE(other.IsCaptured());
        }
        EXPECT_FALSE(other.IsCaptured());
        source.EndCapture();
    }

    // A gesture the link did not begin is left alone.
    other.BeginCapture();
    {
        CParamCopyLink scoped(&source, &other);
        // The source is idle here, so the link begins nothing and its destructor has nothing to
        // end.
        scoped.SetEnabled(true);
    }
    EXPECT_TRUE(other.IsCaptured());
    other.EndCapture();
}

TEST(CaptureLinkTest, LinksWithoutEndsDoNothing)
{
    CParamCopyLink link(nullptr, nullptr);
    link.SetEnabled(true);
    link.SetPaused(true);
    link.SetPaused(false);
    // The handlers are called directly because without a source no event would reach them.
    link.OnSourceBeginCapture();
    link.OnSourceValueChanged();
    link.OnSourceEndCapture();
    link.Disconnect();
    EXPECT_TRUE(link.IsEnabled());

    CCaptureParam source;
    CParamCopyLink noTarget(&source, nullptr);
    noTarget.SetEnabled(true);
    source.BeginCapture();
    source.EndCapture();
    // With no target there is nothing to hold, so the source's gesture must leave no mark on the
    // link.
    EXPECT_FALSE(noTarget.IsTargetGestureHeld());

    CCaptureCurveLink curves(nullptr, nullptr);
    CCaptureSurfaceLink surfaces(nullptr, nullptr);
    CCaptureCustomPropertyLink properties(nullptr, nullptr);
    curves.SetEnabled(true);
    surfaces.SetEnabled(true);
    properties.SetEnabled(true);
    EXPECT_TRUE(curves.IsEnabled() && surfaces.IsEnabled() && properties.IsEnabled());
}

TEST(CaptureLinkTest, StringLinkHandsTheTextOver)
{
    CCaptureString source("first");
    CCaptureString target;
    CCaptureStringLink link(&source, &target);
    EXPECT_STREQ("", target.GetValue());
    link.SetEnabled(true);
    EXPECT_STREQ("first", target.GetValue());
    source.SetValue("second");
    EXPECT_STREQ("second", target.GetValue());
    // Compares the two pointers, not the texts, which are equal at this point.
    EXPECT_NE(source.GetValue(), target.GetValue()); // the target keeps its own copy
}

} // namespace
} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
