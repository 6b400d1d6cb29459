/*
 * Drives a timer proxy that stands between a capture source and its listeners, and checks when
 * changes and gestures of the source reach those listeners. Source changes are collected and
 * delivered by the next tick, while writes through the proxy are announced at once. Most tests run
 * on one thread, where TickAll stands in for the passing of time and a log records the order of
 * events. The last test repeats the exchange between two real message loops, with the proxy
 * created, read and destroyed on the consumer's side.
 */
#include "datamodel/binding/CaptureObjectTimerProxy.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "datamodel/binding/tests/support/BindingTestDoubles.h"
#include "datamodel/objects/CurveInfo.h"
#include "datamodel/objects/StringInfo.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"
#include "foundation/system/MessageLoop.h"
#include "foundation/tests/support/TestTimerProvider.h"

namespace Tavrel {
namespace DataModel {
namespace {

using Objects::CCurveInfo;
using Objects::CStringInfo;
using Objects::IConstCurveInfo;
using Objects::IConstStringInfo;
using Testing::CEventLog;
using Testing::CFunctionCommand;
using Testing::CTagFunction;
using Testing::LiveTaggedValues;
using Testing::Log;
using Testing::TagOf;
using Tests::CTestTimerProvider;

typedef Testing::TTestCaptureFactory<const Math::IFunction&, IConstCurveInfo, CCurveInfo> CCurveFactory;
typedef Testing::TTestCaptureFactory<const char*, IConstStringInfo, CStringInfo> CStringFactory;
typedef TCaptureObjectTimerProxy<const Math::IFunction&, IConstCurveInfo> CCurveProxy;
// The two proxies cover both kinds of value: an object handed over by reference, and a text
// pointer that can be null.
typedef TCaptureObjectTimerProxy<const char*, IConstStringInfo> CStringProxy;

// Cuts the tag to an int so that entries read "value:4"; std::to_string on the double would give
// "4.000000".
std::string Tag(double tag) { return std::to_string(static_cast<int>(tag)); }

// A curve factory at 1, a writable proxy of it on a test timer provider,
// and a log of the proxy's events; the value listener reads the value.
class CurveTimerProxyFixture : public ::testing::Test
{
public:
    CurveTimerProxyFixture()
    {
        // The source has its value before the proxy exists and before the log listens, so each
        // test starts at 1 with an empty log.
        source.SetValue(CTagFunction(1.0));
        proxy.reset(new CCurveProxy(source, &timers));
        // Reading inside the event proves that the new value is already available to a listener
        // when it is told of the change.
        log.Watch(proxy->GetValueChangedEvent(), "value", [this] { return Tag(TagOf(proxy->GetValue())); });
        log.Watch(proxy->GetBeginCaptureEvent(), "begin");
        log.Watch(proxy->GetEndCaptureEvent(), "end");
    }
    // The logging lambda reaches the proxy through the fixture, so the listeners are disconnected
    // while the proxy still exists. Left to member destruction, the log would go first, as it is
    // declared last.
    ~CurveTimerProxyFixture() override
    {
        log.DisconnectAll();
        proxy.reset();
    }

    void Change(double tag) { source.SetValue(CTagFunction(tag)); }

    // The timers and the source are declared before the proxy that is built on them, so they also
    // outlive it.
    CTestTimerProvider timers;
    CCurveFactory source;
    std::unique_ptr<CCurveProxy> proxy;
    CEventLog log;
};

TEST_F(CurveTimerProxyFixture, ManyChangesBetweenTicksGiveOneEventAndOneCopy)
{
    EXPECT_EQ(1.0, TagOf(proxy->GetValue()));
    EXPECT_EQ(&source.GetInfo(), &proxy->GetInfo());
    // Counted after the first read, so the copy that filled the cache is not part of the sum
    // below.
    const int copies = source.copies.load();

    Change(2.0);
    Change(3.0);
    Change(4.0);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(1.0, TagOf(proxy->GetValue())) << "the copy of before, until the tick";
    timers.TickAll();
    EXPECT_EQ((Log{"value:4"}), log.Entries());
    proxy->GetValue();
    timers.TickAll();
    EXPECT_EQ(1u, log.Entries().size()) << "no change, no event";
    EXPECT_EQ(copies + 1, source.copies.load()) << "one copy for three changes and two reads";
}

// Checks the order within one tick: begin, then value, then end, so a listener sees the change
// inside its gesture. A gesture that both begins and ends between two ticks leaves no trace,
// though a change made during it is still delivered.
TEST_F(CurveTimerProxyFixture, GesturesAroundTheValueOfATick)
{
    struct SCase
    {
        const char* name;
        // When set, the source's gesture is begun and delivered before the case's own steps, so
        // its "begin" is not among the expected entries.
        bool startCaptured;
        std::function<void(CurveTimerProxyFixture&)> betweenTicks;
        Log log;
    };
    const SCase cases[] = {
        {"begin and end", false,
         [](CurveTimerProxyFixture& f) {
             f.source.BeginCapture();
             f.source.EndCapture();
         },
         {}},
        {"begin, change, end", false,
         [](CurveTimerProxyFixture& f) {
             f.source.BeginCapture();
             f.Change(5.0);
             f.source.EndCapture();
         },
         {"value:5"}},
        {"begin with a change", false,
         [](CurveTimerProxyFixture& f) {
             f.Change(6.0);
             f.source.BeginCapture();
         },
         {"begin", "value:6"}},
        {"end with a change", true,
         [](CurveTimerProxyFixture& f) {
             f.source.EndCapture();
             f.Change(7.0);
         },
         {"value:7", "end"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.startCaptured)
        {
            source.BeginCapture();
            timers.TickAll();
        }
        // Drops the entries of the preparation and of the previous case's closing tick, such as
        // the "end" that follows "begin with a change".
        log.Clear();
        c.betweenTicks(*this);
        timers.TickAll();
        EXPECT_EQ(c.log, log.Entries());
        EXPECT_EQ(source.IsCaptured(), proxy->IsCaptured());
        // All cases share one fixture, so a gesture left open is ended and ticked here; otherwise
        // the next case would start captured.
        if (source.IsCaptured())
            source.EndCapture();
        timers.TickAll();
    }
}

// A value listener that begins a gesture of its own during the tick keeps
// the proxy captured: the end of the source's gesture is then not announced.
TEST_F(CurveTimerProxyFixture, AValueListenerDecidesTheEndOfTheTick)
{
    source.BeginCapture();
    timers.TickAll();
    CFunctionCommand beginAgain([this] { proxy->BeginCapture(); });
    proxy->GetValueChangedEvent().Connect(beginAgain);
    log.Clear();
    source.EndCapture();
    Change(8.0);
    timers.TickAll();
    // The "begin" comes from the listener's own gesture. No "end" follows, although the source's
    // gesture was ended before the tick.
    EXPECT_EQ((Log{"value:8", "begin"}), log.Entries());
    EXPECT_TRUE(proxy->IsCaptured());
    // The command is a local and dies before the fixture destroys the proxy, so it must not stay
    // connected.
    proxy->GetValueChangedEvent().DisconnectAll(&beginAgain);
}

// While paused, ticks deliver nothing, but the last value and the gesture state are kept. Of the
// changes to 2 and 3 only 3 is announced later.
TEST_F(CurveTimerProxyFixture, PausedCollectsAndDeliversOnceAfterResuming)
{
    proxy->SetPaused(true);
    EXPECT_TRUE(proxy->IsPaused());
    Change(2.0);
    source.BeginCapture();
    Change(3.0);
    for (int i = 0; i < 3; ++i)
        timers.TickAll();
    EXPECT_TRUE(log.Entries().empty());
    // The proxy reports the state it has delivered, not the source's current one, which is already
    // captured here.
    EXPECT_FALSE(proxy->IsCaptured());

    proxy->SetPaused(false);
    EXPECT_TRUE(log.Entries().empty()) << "resuming takes effect on the next tick";
    timers.TickAll();
    // The second tick shows that the collected state is delivered once and then used up.
    timers.TickAll();
    EXPECT_EQ((Log{"begin", "value:3"}), log.Entries());
}

// Disabling updates holds back values only; gestures still pass. The change to 2 is not lost: it
// is announced by the first tick after enabling.
TEST_F(CurveTimerProxyFixture, DisabledUpdatesKeepTheOldCopyButHandGesturesOver)
{
    EXPECT_EQ(1.0, TagOf(proxy->GetValue()));
    proxy->EnableUpdate(false);
    Change(2.0);
    source.BeginCapture();
    timers.TickAll();
    EXPECT_EQ((Log{"begin"}), log.Entries());
    EXPECT_EQ(1.0, TagOf(proxy->GetValue()));
    // Even an explicit update changes nothing while updates are disabled.
    proxy->UpdateValue();
    EXPECT_EQ(1u, log.Entries().size());

    proxy->EnableUpdate(true);
    EXPECT_EQ(1u, log.Entries().size()) << "enabling alone announces nothing";
    timers.TickAll();
    EXPECT_EQ((Log{"begin", "value:2"}), log.Entries());
}

TEST_F(CurveTimerProxyFixture, SetValueAnnouncesAtOnceAndItsEchoNotAgain)
{
    const int sets = source.sets.load();
    proxy->SetValue(CTagFunction(4.0));
    EXPECT_EQ((Log{"value:4"}), log.Entries());
    EXPECT_EQ(sets + 1, source.sets.load());
    timers.TickAll();
    EXPECT_EQ(1u, log.Entries().size()) << "the source's synchronous echo is absorbed";

    const int copies = source.copies.load();
    // Hands the proxy its own cached value as the argument, so the write has to cope with a source
    // that is its own cache.
    proxy->SetValue(proxy->GetValue());
    EXPECT_EQ((Log{"value:4", "value:4"}), log.Entries()) << "every write announces";
    EXPECT_EQ(copies, source.copies.load()) << "the proxy caches a copy of its own";
}

// Each begin is forwarded, so the source counts two, but listeners hear one. Gestures do not nest:
// a single end releases the proxy after two begins.
TEST_F(CurveTimerProxyFixture, GesturesOfTheProxyGoToTheSourceEveryTime)
{
    proxy->BeginCapture();
    proxy->BeginCapture();
    EXPECT_EQ(2, source.begins.load());
    EXPECT_TRUE(source.IsCaptured());
    timers.TickAll();
    proxy->EndCapture();
    timers.TickAll();
    EXPECT_EQ((Log{"begin", "end"}), log.Entries());
    EXPECT_FALSE(proxy->IsCaptured());
}

TEST_F(CurveTimerProxyFixture, RefreshTimeReplacesTheTimer)
{
    ASSERT_EQ(1u, timers.TimerCount());
    ASSERT_EQ(50, timers.calls.back().periodMs);
    EXPECT_EQ(50, proxy->GetRefreshTime());
    // Kept only to compare addresses; the stop call below asks for the command to be deleted, so
    // it must not be dereferenced afterwards.
    Core::ICommand* first = timers.calls.back().command;

    proxy->SetRefreshTime(200);
    EXPECT_EQ(200, proxy->GetRefreshTime());
    EXPECT_EQ(1u, timers.TimerCount());
    // Three calls at least: the first start, then the stop of the old timer and the start of the
    // new one, which are the last two.
    ASSERT_GE(timers.calls.size(), 3u);
    const CTestTimerProvider::CCall& stop = timers.calls[timers.calls.size() - 2];
    EXPECT_FALSE(stop.start);
    EXPECT_EQ(first, stop.command);
    EXPECT_TRUE(stop.deleteCommand);
    EXPECT_EQ(200, timers.PeriodOf(timers.calls.back().command));

    Change(9.0);
    timers.TickAll();
    EXPECT_EQ((Log{"value:9"}), log.Entries()) << "the new timer ticks the proxy";

    // A period of zero is raised to 1 ms.
    proxy->SetRefreshTime(0);
    EXPECT_EQ(1, proxy->GetRefreshTime());
}

// The proxy takes over the source's gesture state when constructed. The log can connect only
// afterwards, so the check is that the first tick does not deliver a late "begin".
TEST(CaptureObjectTimerProxyTest, StartsCapturedWithoutAnnouncingIt)
{
    CTestTimerProvider timers;
    CCurveFactory source;
    source.SetValue(CTagFunction(1.0));
    source.BeginCapture();
    CCurveProxy proxy(source, &timers);
    EXPECT_TRUE(proxy.IsCaptured());
    CEventLog log;
    log.Watch(proxy.GetBeginCaptureEvent(), "begin");
    timers.TickAll();
    EXPECT_TRUE(log.Entries().empty());
    log.DisconnectAll();
}

// A null text is not cached, so both reads go to the source. The copy count then ends at 3: two
// empty answers and one for "abc".
TEST(CaptureObjectTimerProxyTest, ATextSourceWithoutTextIsAskedAgain)
{
    CTestTimerProvider timers;
    CStringFactory source;
    CStringProxy proxy(source, &timers);
    EXPECT_EQ(nullptr, proxy.GetValue());
    EXPECT_EQ(nullptr, proxy.GetValue());
    EXPECT_EQ(2, source.copies.load());

    source.SetValue("abc");
    timers.TickAll();
    const char* text = proxy.GetValue();
    EXPECT_STREQ("abc", text);
    EXPECT_EQ(text, proxy.GetValue()) << "cached";
    EXPECT_EQ(3, source.copies.load());

    proxy.SetValue("abc");
    // Compares pointers, not characters: a caller that still holds the earlier text keeps a valid
    // pointer after an equal write.
    EXPECT_EQ(text, proxy.GetValue()) << "an equal text keeps the cached copy";
    proxy.SetValue("xyz");
    EXPECT_STREQ("xyz", proxy.GetValue());
    EXPECT_EQ(3, source.copies.load());
}

// Also covers a proxy without a timer provider. The default of -1 comes from the info and is not
// kept as a cached value.
TEST(CaptureObjectTimerProxyTest, AnObjectSourceWithoutValueGivesTheDefault)
{
    CCurveFactory source;
    source.GetWritableInfo().SetDefaultFunction(CTagFunction(-1.0));
    TConstCaptureObjectTimerProxy<const Math::IFunction&, IConstCurveInfo> proxy(source, nullptr);
    EXPECT_EQ(-1.0, TagOf(proxy.GetValue()));
    EXPECT_FALSE(proxy.HasCachedValue());
}

TEST(CaptureObjectTimerProxyTest, TeardownLeavesTheSourceAndStopsTheTimer)
{
    CTestTimerProvider timers;
    CCurveFactory source;
    source.SetValue(CTagFunction(1.0));
    // Taken after the source has its value, so the one extra live value inside the block is the
    // proxy's copy.
    const int live = LiveTaggedValues().load();
    {
        CCurveProxy proxy(source, &timers);
        proxy.GetValue();
        EXPECT_EQ(live + 1, LiveTaggedValues().load());
    }
    EXPECT_EQ(live, LiveTaggedValues().load()) << "the cached copy is freed";
    EXPECT_EQ(0u, timers.TimerCount());
    EXPECT_TRUE(timers.calls.back().deleteCommand);
    // The source is used once more after the proxy is gone; a listener left connected would now be
    // called on a destroyed object.
    source.SetValue(CTagFunction(2.0));
    source.BeginCapture();
    source.EndCapture();
}

// ---------------------------------------------------------------------------
// Real threads: a producer loop changes the source and its gesture, the
// consumer loop is the proxy's timer provider and reads on its ticks.

void RunOn(System::CMessageLoop& loop, std::function<void()> action)
{
    loop.Invoke(new CFunctionCommand(std::move(action)), true);
}

// Polls every millisecond and gives up after 20 seconds, so a lost event fails the test instead of
// hanging it. The condition runs on the calling thread, which is why the callers below read
// atomics.
template <class Condition>
bool WaitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(CaptureObjectTimerProxyThreadsTest, AProducerLoopAndAConsumerLoop)
{
    System::CMessageLoop producer;
    System::CMessageLoop consumer;
    ASSERT_TRUE(producer.Start());
    ASSERT_TRUE(consumer.Start());
    CCurveFactory source;
    source.SetValue(CTagFunction(0.0));
    std::unique_ptr<CCurveProxy> proxy;
    std::atomic<double> seen(0.0);
    std::atomic<int> begins(0);
    std::atomic<int> ends(0);
    // Captures the pointer by reference, since the proxy is created later, before this command is
    // connected.
    CFunctionCommand onValue([&] { seen.store(TagOf(proxy->GetValue())); });
    CFunctionCommand onBegin([&] { ++begins; });
    CFunctionCommand onEnd([&] { ++ends; });
    RunOn(consumer, [&] {
        proxy.reset(new CCurveProxy(source, &consumer));
        // The shortest period gives many ticks while the producer is still writing.
        proxy->SetRefreshTime(1);
        proxy->GetValueChangedEvent().Connect(onValue);
        proxy->GetBeginCaptureEvent().Connect(onBegin);
        proxy->GetEndCaptureEvent().Connect(onEnd);
    });

    const int kChanges = 3000;
    RunOn(producer, [&] {
        for (int i = 1; i <= kChanges; ++i)
        {
            // Gestures begin at 300, 600 and so on up to 3000, and end at 150, 450 and so on up to
            // 2850. The first end therefore has no begin, and the begin at 3000 is closed only
            // after the loop.
            source.SetValue(CTagFunction(i));
            if (i % 300 == 0)
                source.BeginCapture();
            if (i % 300 == 150)
                source.EndCapture();
            if (i % 500 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        source.EndCapture();
    });
    // Only the last value is certain to be seen, as changes between two ticks merge into one.
    EXPECT_TRUE(WaitFor([&] { return seen.load() == kChanges; }));
    // Compares the counts with each other and not with ten, because a gesture that fits between
    // two ticks is never announced.
    EXPECT_TRUE(WaitFor([&] { return begins.load() == ends.load(); }));

    RunOn(consumer, [&] {
        EXPECT_FALSE(proxy->IsCaptured());
        // Announced at once on this loop, so onValue stores -5 before the proxy is destroyed on
        // the next line.
        proxy->SetValue(CTagFunction(-5.0));
        proxy.reset();
    });
    producer.Stop();
    consumer.Stop();
    EXPECT_EQ(-5.0, seen.load());
}

} // namespace
} // namespace DataModel
} // namespace Tavrel
