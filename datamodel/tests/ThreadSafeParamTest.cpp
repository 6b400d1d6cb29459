#include "datamodel/capture/ThreadSafeParam.h"

#include <atomic>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "datamodel/tests/support/CaptureTestHelpers.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {
namespace {

using Testing::CEventLog;
using Testing::CFunctionCommand;
using Testing::Log;

TEST(ThreadSafeParam, ClampsOnSetOnlyAndFiresOnlyOnChange)
{
    CMTCaptureParam param;
    EXPECT_EQ(0.0, param.GetValue());
    EXPECT_EQ(kParamTypeReal, param.GetInfo().GetType());
    param.GetInfo().SetMax(10.0);

    CEventLog log;
    log.Watch(param.GetValueChangedEvent(), "changed", [&param] { return std::to_string(param.GetValue()); });

    param.SetValue(12.0);
    param.SetValue(10.0); // the stored value: nothing
    param.SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(10.0, param.GetValue());

    // A narrower range leaves the value where it is until the next set.
    param.GetInfo().SetMax(4.0);
    EXPECT_EQ(10.0, param.GetValue());
    param.SetValue(param.GetValue());
    EXPECT_EQ(4.0, param.GetValue());

    param.GetInfo().SetMin(6.0); // minimum above maximum: the maximum
    param.SetValue(-1.0);
    EXPECT_EQ(4.0, param.GetValue());

    EXPECT_EQ((Log{"changed:10.000000", "changed:4.000000"}), log.Entries());
}

TEST(ThreadSafeParam, NaNChangesNothingAndFiresNothing)
{
    CMTCaptureParam param;
    param.GetInfo().SetMin(-60.0);
    param.GetInfo().SetMax(12.0);
    param.SetValue(-20.0);
    CEventLog log;
    log.Watch(param.GetValueChangedEvent(), "changed");
    param.SetValue(std::numeric_limits<double>::quiet_NaN());
    param.SetValue(-std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(-20.0, param.GetValue());
    EXPECT_TRUE(log.Entries().empty());
}

TEST(ThreadSafeParam, GestureFiresOnStateChangesOnly)
{
    CMTCaptureParam param;
    CEventLog log;
    log.Watch(param.GetBeginCaptureEvent(), "begin", [&param] { return param.IsCaptured() ? "on" : "off"; });
    log.Watch(param.GetEndCaptureEvent(), "end", [&param] { return param.IsCaptured() ? "on" : "off"; });
    param.EndCapture();
    param.BeginCapture();
    param.BeginCapture();
    param.EndCapture();
    param.EndCapture();
    EXPECT_EQ((Log{"begin:on", "end:off"}), log.Entries());
}

// The events' locks are recursive: a listener may disconnect itself, or
// connect another listener, from inside its own notification.
TEST(ThreadSafeParam, ListenerChangingItsEventFromInsideDoesNotBlock)
{
    CMTCaptureParam param;
    param.GetInfo().SetMax(10.0);
    int selfCalls = 0;
    int lateCalls = 0;
    CFunctionCommand late([&lateCalls] { ++lateCalls; });
    CFunctionCommand self;
    self.Set([&] {
        ++selfCalls;
        param.GetValueChangedEvent().DisconnectAll(&self);
        param.GetValueChangedEvent().Connect(late);
    });
    param.GetValueChangedEvent().Connect(self);

    param.SetValue(1.0);
    param.SetValue(2.0);
    param.GetValueChangedEvent().DisconnectAll(&late);

    EXPECT_EQ(1, selfCalls);
    EXPECT_EQ(1, lateCalls); // connected during the first pass, heard the second
}

// A writer publishes values as fast as it can; a reader on another thread
// mirrors them the way a timer proxy does (the notification only flags the
// mirror as stale, the reader reads the value later), while a third listener
// is connected and disconnected from the reader's thread all along. The last
// value always reaches the mirror.
TEST(ThreadSafeParam, ValuesWrittenOnOneThreadReachAReaderOnAnother)
{
    const int kCount = 20000;
    CMTCaptureParam param;
    param.GetInfo().SetMax(kCount);

    std::atomic<bool> stale(false);
    std::atomic<bool> writerDone(false);
    std::atomic<int> notifications(0);
    std::atomic<int> probeCalls(0);
    CFunctionCommand flagStale([&] {
        notifications.fetch_add(1, std::memory_order_relaxed);
        stale.store(true, std::memory_order_release);
    });
    CFunctionCommand probe([&] { probeCalls.fetch_add(1, std::memory_order_relaxed); });
    param.GetValueChangedEvent().Connect(flagStale);

    double mirror = -1.0;
    bool ordered = true;
    bool inRange = true;
    std::thread reader([&] {
        double last = 0.0;
        for (;;)
        {
            bool done = writerDone.load(std::memory_order_acquire);
            param.GetValueChangedEvent().Connect(probe);
            if (stale.exchange(false, std::memory_order_acq_rel))
            {
                double value = param.GetValue();
                ordered = ordered && value >= last;
                inRange = inRange && value >= 0.0 && value <= kCount;
                last = value;
                mirror = value;
            }
            else if (done)
                break;
            (void)param.IsCaptured();
            param.GetValueChangedEvent().DisconnectAll(&probe);
            std::this_thread::yield();
        }
        param.GetValueChangedEvent().DisconnectAll(&probe);
    });

    std::thread writer([&] {
        param.BeginCapture();
        for (int i = 1; i <= kCount; ++i)
        {
            param.SetValue(i);
            param.SetValue(i); // unchanged: no notification
        }
        param.EndCapture();
        writerDone.store(true, std::memory_order_release);
    });

    writer.join();
    reader.join();
    param.GetValueChangedEvent().DisconnectAll(&flagStale);

    EXPECT_EQ(double(kCount), mirror);
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(inRange);
    EXPECT_EQ(kCount, notifications.load());
    EXPECT_LE(probeCalls.load(), kCount);
    EXPECT_FALSE(param.IsCaptured());
}

// Of two threads beginning a gesture at once only one fires the event, and
// the same for ending it.
TEST(ThreadSafeParam, ConcurrentGesturesFireOncePerStateChange)
{
    CMTCaptureParam param;
    std::atomic<int> begins(0);
    std::atomic<int> ends(0);
    CFunctionCommand onBegin([&] { begins.fetch_add(1); });
    CFunctionCommand onEnd([&] { ends.fetch_add(1); });
    param.GetBeginCaptureEvent().Connect(onBegin);
    param.GetEndCaptureEvent().Connect(onEnd);

    const int kRounds = 500;
    for (int round = 0; round < kRounds; ++round)
    {
        std::atomic<bool> go(false);
        auto begin = [&] {
            while (!go.load())
                std::this_thread::yield();
            param.BeginCapture();
        };
        std::thread a(begin), b(begin);
        go.store(true);
        a.join();
        b.join();
        go.store(false);
        auto end = [&] {
            while (!go.load())
                std::this_thread::yield();
            param.EndCapture();
        };
        std::thread c(end), d(end);
        go.store(true);
        c.join();
        d.join();
    }
    param.GetBeginCaptureEvent().DisconnectAll(&onBegin);
    param.GetEndCaptureEvent().DisconnectAll(&onEnd);
    EXPECT_EQ(kRounds, begins.load());
    EXPECT_EQ(kRounds, ends.load());
}

} // namespace
} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
