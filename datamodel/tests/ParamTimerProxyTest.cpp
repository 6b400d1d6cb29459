#include "datamodel/proxies/ParamTimerProxy.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedParam.h"
#include "datamodel/capture/ThreadSafeParam.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"
#include "datamodel/tests/support/TestTimers.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {
namespace {

using Testing::CEventLog;
using Testing::CTestTimerProvider;
using Testing::Log;

std::string Text(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// A parameter over 0..10 at 2, a writable proxy of it on a test timer
// provider, and a log of the proxy's events.
class ParamTimerProxyFixture : public ::testing::Test
{
protected:
    ParamTimerProxyFixture()
    {
        source.GetInfo().SetMax(10.0);
        source.SetValue(2.0);
        proxy.reset(new CCaptureParamTimerProxy(&source, &timers));
        log.Watch(proxy->GetValueChangedEvent(), "value", [this] { return Text(proxy->GetValue()); });
        log.Watch(proxy->GetBeginCaptureEvent(), "begin");
        log.Watch(proxy->GetEndCaptureEvent(), "end");
    }
    ~ParamTimerProxyFixture() override
    {
        log.DisconnectAll();
        proxy.reset();
    }

    CTestTimerProvider timers;
    CCaptureParam source;
    std::unique_ptr<CCaptureParamTimerProxy> proxy;
    CEventLog log;
};

TEST_F(ParamTimerProxyFixture, MirrorsTheSourceOnTheNextTick)
{
    EXPECT_EQ(2.0, proxy->GetValue());
    EXPECT_EQ(50, timers.OnlyPeriod());
    EXPECT_EQ(50, proxy->GetRefreshTime());
    EXPECT_EQ(&source.GetInfo(), &proxy->GetInfo());
    const CConstCaptureParamTimerProxy& constProxy = *proxy;
    EXPECT_EQ(&source.GetInfo(), &constProxy.GetInfo());

    source.SetValue(3.0);
    source.SetValue(4.0);
    EXPECT_EQ(2.0, proxy->GetValue());
    EXPECT_TRUE(log.Entries().empty());
    timers.TickAll();
    EXPECT_EQ((Log{"value:4"}), log.Entries());
    timers.TickAll();
    EXPECT_EQ(1u, log.Entries().size());
}

TEST_F(ParamTimerProxyFixture, AChangeAndItsReversalBeforeTheTick)
{
    struct SCase
    {
        bool polling;
        Log expected;
    };
    const SCase cases[] = {
        {false, Log{"value:2"}}, // announced, so notified even though it came back
        {true, Log{}},           // polled: no real difference
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.polling ? "polling" : "normal");
        proxy->SetPolling(c.polling);
        log.Clear();
        source.SetValue(7.0);
        source.SetValue(2.0);
        timers.TickAll();
        EXPECT_EQ(c.expected, log.Entries());
    }
}

TEST_F(ParamTimerProxyFixture, PollingReadsTheSourceOnEveryTickWithoutAnAnnouncement)
{
    // The source changes silently.
    auto* sourceEvent = dynamic_cast<Core::CEventProvider*>(&source.GetValueChangedEvent());
    ASSERT_NE(nullptr, sourceEvent);
    sourceEvent->EnableNotifications(false);
    source.SetValue(5.0);
    timers.TickAll();
    EXPECT_TRUE(log.Entries().empty()) << "normal mode waits for an announcement";

    proxy->SetPolling(true);
    timers.TickAll();
    EXPECT_EQ((Log{"value:5"}), log.Entries());
    timers.TickAll();
    EXPECT_EQ(1u, log.Entries().size());
    sourceEvent->EnableNotifications(true);
}

TEST_F(ParamTimerProxyFixture, GesturesAreAnnouncedAroundTheValuesTheyCarry)
{
    source.BeginCapture();
    source.SetValue(6.0);
    timers.TickAll();
    EXPECT_TRUE(proxy->IsCaptured());
    source.SetValue(7.0);
    source.EndCapture();
    EXPECT_TRUE(proxy->IsCaptured()) << "published on the tick only";
    timers.TickAll();
    EXPECT_FALSE(proxy->IsCaptured());
    EXPECT_EQ((Log{"begin", "value:6", "value:7", "end"}), log.Entries());
    log.Clear();

    // Begun and ended between two ticks: not announced.
    source.BeginCapture();
    source.EndCapture();
    timers.TickAll();
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(ParamTimerProxyFixture, WithUpdatesDisabledGesturesAreStillTakenOver)
{
    proxy->EnableUpdate(false);
    source.BeginCapture();
    source.SetValue(8.0);
    timers.TickAll();
    EXPECT_EQ((Log{"begin"}), log.Entries());
    EXPECT_EQ(2.0, proxy->GetValue());

    proxy->EnableUpdate(true);
    EXPECT_EQ(2.0, proxy->GetValue()) << "nothing is refreshed at once";
    timers.TickAll();
    EXPECT_EQ((Log{"begin", "value:8"}), log.Entries());
}

TEST_F(ParamTimerProxyFixture, APausedProxyFiresNothingButStillWritesTheSource)
{
    proxy->SetPaused(true);
    EXPECT_TRUE(proxy->IsPaused());
    source.BeginCapture();
    source.SetValue(9.0);
    timers.TickAll();
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_FALSE(proxy->IsCaptured());
    source.EndCapture();

    proxy->SetValue(1.0);
    EXPECT_EQ(1.0, source.GetValue());
    proxy->BeginCapture();
    EXPECT_TRUE(source.IsCaptured());
    proxy->EndCapture();
    EXPECT_FALSE(source.IsCaptured());

    proxy->SetPaused(false);
    EXPECT_FALSE(proxy->IsPaused());
}

TEST_F(ParamTimerProxyFixture, WritesAreAnnouncedAtOnceAndNotAgainOnTheTick)
{
    proxy->BeginCapture();
    proxy->SetValue(5.0);
    proxy->SetValue(5.0); // same as the cache, nothing stale
    proxy->EndCapture();
    EXPECT_EQ((Log{"begin", "value:5", "end"}), log.Entries());
    EXPECT_EQ(5.0, source.GetValue());
    timers.TickAll();
    EXPECT_EQ(3u, log.Entries().size());

    // A clamped write: the proxy shows what the source kept, at once and
    // after the tick.
    proxy->SetValue(50.0);
    EXPECT_EQ(10.0, source.GetValue());
    EXPECT_EQ(10.0, proxy->GetValue());
    timers.TickAll();
    EXPECT_EQ(10.0, proxy->GetValue());
    source.SetValue(4.0);
    timers.TickAll();
    EXPECT_EQ(4.0, proxy->GetValue());

    // A write over a stale cache is announced even when it matches the cache.
    log.Clear();
    source.SetValue(6.0);
    proxy->SetValue(4.0);
    EXPECT_EQ((Log{"value:4"}), log.Entries());
    timers.TickAll();
    EXPECT_EQ(1u, log.Entries().size());
}

TEST_F(ParamTimerProxyFixture, SetRefreshTimeReplacesTheTimer)
{
    const std::size_t before = timers.calls.size();
    proxy->SetRefreshTime(200);
    EXPECT_EQ(200, proxy->GetRefreshTime());
    EXPECT_EQ(200, timers.OnlyPeriod());
    ASSERT_EQ(before + 2, timers.calls.size());
    EXPECT_FALSE(timers.calls[before].start);
    EXPECT_TRUE(timers.calls[before].deleteCommand);

    // Periods of 0 or less are raised to the minimum.
    for (int period : {0, -1})
    {
        proxy->SetRefreshTime(period);
        EXPECT_EQ(CConstCaptureParamTimerProxy::kMinimumRefreshTimeMs, proxy->GetRefreshTime());
        EXPECT_EQ(CConstCaptureParamTimerProxy::kMinimumRefreshTimeMs, timers.OnlyPeriod());
    }
    source.SetValue(3.0);
    timers.TickAll();
    EXPECT_EQ((Log{"value:3"}), log.Entries());
}

TEST_F(ParamTimerProxyFixture, TearDownLeavesTheSourceAndTheTimersClean)
{
    log.DisconnectAll();
    proxy.reset();
    EXPECT_EQ(0u, timers.TimerCount());
    EXPECT_TRUE(timers.calls.back().deleteCommand);
    source.SetValue(5.0);
    source.BeginCapture();
    source.EndCapture();
}

TEST(ParamTimerProxyTest, ReadOnlyProxyStartsFromTheSourcesState)
{
    CTestTimerProvider timers;
    CCaptureParam source;
    source.GetInfo().SetMax(1.0);
    source.SetValue(0.5);
    source.BeginCapture();
    CConstCaptureParamTimerProxy proxy(&source, &timers);
    EXPECT_EQ(0.5, proxy.GetValue());
    EXPECT_TRUE(proxy.IsCaptured());

    // Without a source or a timer provider nothing breaks.
    CConstCaptureParamTimerProxy empty(nullptr, nullptr);
    empty.OnRefreshTimer();
    empty.UpdateValue();
    empty.SetRefreshTime(100);
    EXPECT_EQ(0.0, empty.GetValue());
    EXPECT_FALSE(empty.IsCaptured());
    EXPECT_EQ(0.0, empty.GetInfo().GetMax());
}

// A writer thread sets values at a high rate and moves through gestures; the
// reader mirrors them on its timer while a third thread switches updates off
// and on. The reader only ever sees values the writer wrote, in order, and
// the last one always arrives.
TEST(ParamTimerProxyTest, MirrorsAWriterOnAnotherThread)
{
    const int kCount = 20000;
    CMTCaptureParam source;
    source.GetInfo().SetMax(static_cast<double>(kCount));
    CTestTimerProvider timers;
    CConstCaptureParamTimerProxy proxy(&source, &timers);

    std::vector<double> seen;
    int begins = 0;
    int ends = 0;
    Testing::CFunctionCommand onValue([&] { seen.push_back(proxy.GetValue()); });
    Testing::CFunctionCommand onBegin([&] { ++begins; });
    Testing::CFunctionCommand onEnd([&] { ++ends; });
    proxy.GetValueChangedEvent().Connect(onValue);
    proxy.GetBeginCaptureEvent().Connect(onBegin);
    proxy.GetEndCaptureEvent().Connect(onEnd);

    std::atomic<bool> writing{true};
    std::thread writer([&] {
        for (int i = 1; i <= kCount; ++i)
        {
            if (i % 1000 == 1)
                source.BeginCapture();
            source.SetValue(static_cast<double>(i));
            if (i % 1000 == 0)
                source.EndCapture();
        }
        writing.store(false);
    });
    std::thread switcher([&] {
        bool enable = false;
        while (writing.load())
        {
            proxy.EnableUpdate(enable);
            enable = !enable;
        }
        proxy.EnableUpdate(true);
    });

    while (writing.load())
        timers.TickAll();
    writer.join();
    switcher.join();
    timers.TickAll();

    ASSERT_FALSE(seen.empty());
    for (std::size_t i = 1; i < seen.size(); ++i)
        ASSERT_LE(seen[i - 1], seen[i]) << "at " << i;
    EXPECT_EQ(static_cast<double>(kCount), seen.back());
    EXPECT_EQ(static_cast<double>(kCount), proxy.GetValue());
    EXPECT_FALSE(proxy.IsCaptured());
    EXPECT_EQ(begins, ends);

    proxy.GetValueChangedEvent().DisconnectAll(&onValue);
    proxy.GetBeginCaptureEvent().DisconnectAll(&onBegin);
    proxy.GetEndCaptureEvent().DisconnectAll(&onEnd);
}

} // namespace
} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
