/*
 * Checks that a proxy on one thread mirrors the value and capture state of an object on another,
 * and passes writes and gestures back to it. Most tests use the test thread for both sides: source
 * commands run at once, while commands for the proxy wait until RunPending, so posts can be
 * counted and teardown placed between a post and its run. A proxy with a queue is in push mode;
 * one given no proxy invoker is in pull mode, posts nothing and notifies when read. The last tests
 * repeat this on two real message loops and hand results to the test thread through atomics.
 */
#include "datamodel/binding/CaptureObjectMTProxy.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "datamodel/binding/CaptureValueWrapper.h"
#include "datamodel/binding/tests/support/BindingTestDoubles.h"
#include "datamodel/capture/CapturedCurve.h"
#include "datamodel/capture/CapturedCustomProperty.h"
#include "datamodel/capture/CapturedParam.h"
#include "datamodel/capture/CapturedString.h"
#include "datamodel/capture/CapturedSurface.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"
#include "foundation/system/MessageLoop.h"
#include "foundation/tests/support/TestTimerProvider.h"

namespace Tavrel {
namespace DataModel {
namespace {

using Objects::CCaptureCurve;
using Objects::CCaptureParam;
using Objects::CCaptureString;
using Objects::CParamFloatValueHolder;
using Objects::CStringValueHolder;
using Objects::IConstCurveInfo;
using Objects::IConstParamInfo;
using Objects::IConstStringInfo;
using Testing::CEventLog;
using Testing::CFunctionCommand;
using Testing::CTagFunction;
using Testing::LiveTaggedValues;
using Testing::Log;
using Testing::TagOf;
using Tests::CTestThreadInvoker;

// A value proxy is given a holder type that decides how the value crosses the threads: an atomic
// double here, a text under its own section for the string proxy below.
typedef TCaptureValueMTProxy<TICaptureObject<double, IConstParamInfo>, TIConstCaptureObject<double, IConstParamInfo>,
                             IConstParamInfo, double, CParamFloatValueHolder>
    CParamProxy;
typedef TCaptureValueMTProxy<TICaptureObject<const char*, IConstStringInfo>,
                             TIConstCaptureObject<const char*, IConstStringInfo>, IConstStringInfo, const char*,
                             CStringValueHolder>
    CStringProxy;
// An object value is handed out by reference to its interface, so this proxy takes no holder and
// mirrors the value as a clone. The curve tests count those clones through LiveTaggedValues.
typedef TObjectMTProxy<TICaptureObject<const Math::IFunction&, IConstCurveInfo>,
                       TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>, IConstCurveInfo, Math::IFunction>
    CCurveProxy;

// With %g a whole number prints without decimals, so 3.0 becomes "3" and an expected log entry can
// be written as "value:3".
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A parameter over 0..10 that counts the gestures it is asked for.
class CCountingParam : public CCaptureParam
{
public:
    // The in-class initializer builds m_onSet before this body runs, so the command exists when it
    // is connected. The maximum of 10 is what the limiting test relies on: a write of 20 leaves
    // 10.
    CCountingParam()
    {
        GetInfo().SetMax(10.0);
        GetValueSetEvent().Connect(m_onSet);
    }
    // The event belongs to the base part and outlives m_onSet, so the command has to leave it
    // here, before the members are destroyed.
    ~CCountingParam() override { GetValueSetEvent().DisconnectAll(&m_onSet); }

    // Counts each request, also one made while the parameter is already captured, so a test can
    // tell that the proxy passed a gesture on even though no state changed.
    void BeginCapture() override
    {
        ++begins;
        CCaptureParam::BeginCapture();
    }

    int begins = 0;
    // Counts runs of the value-set event, which also fires when the written value equals the held
    // one. A test therefore compares against a count taken just before its own write.
    int sets = 0;

private:
    CFunctionCommand m_onSet{[this] { ++sets; }};
};

enum EMode
{
    kPush,
    kPull
};

const char* Name(EMode mode) { return mode == kPush ? "push" : "pull"; }

// The source invoker runs commands at once (the test is the source thread);
// the proxy invoker queues what is posted until the test runs it.
struct CThreads
{
    // The null invoker is what puts a proxy in pull mode; the source invoker is given in both
    // modes.
    System::IThreadInvoker* ProxyInvoker(EMode mode) { return mode == kPush ? &proxy : nullptr; }

    CTestThreadInvoker source;
    // The tests declare CThreads before their proxies, so this queue outlives them and can still
    // run what they posted.
    CTestThreadInvoker proxy;
};

// ---------------------------------------------------------------------------
// Parameters and strings

TEST(CaptureValueMTProxyTest, ChangesBeforeTheProxyThreadRuns)
{
    // The field posts applies to push mode only, as pull mode must post nothing; log is what the
    // watcher must have seen once the queue has run and, in pull mode, the proxy has been read.
    struct SCase
    {
        const char* name;
        std::vector<double> changes;
        std::size_t posts;
        Log log;
    };
    // The proxy keeps showing 1 until its queue runs, and each change is compared with that 1. For
    // 2 then 3 both differ, giving two posts: the first to run takes 3 and announces it, the
    // second finds nothing new. For 2 then 1 only the 2 posts, and its run finds 1 again, so
    // nothing is announced.
    const SCase cases[] = {
        {"1 to 2 to 3", {2.0, 3.0}, 2, {"value:3"}},
        {"back to the first value", {2.0, 1.0}, 1, {}},
        {"the same value", {1.0}, 0, {}},
    };
    for (EMode mode : {kPush, kPull})
    {
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(std::string(Name(mode)) + ", " + c.name);
            CThreads threads;
            CCountingParam source;
            source.SetValue(1.0);
            CParamProxy proxy(&source, threads.ProxyInvoker(mode), &threads.source);
            EXPECT_EQ(1.0, proxy.GetValue());
            CEventLog log;
            // The watcher reads the proxy from inside the notification. The new value must already
            // be in place by then, and in pull mode this nested read must not announce the change
            // a second time.
            log.Watch(proxy.GetValueChangedEvent(), "value", [&] { return Number(proxy.GetValue()); });

            for (double value : c.changes)
                source.SetValue(value);
            EXPECT_EQ(mode == kPush ? c.posts : 0u, threads.proxy.PendingCount());
            // In both modes a change at the source alone must not reach the listeners, since they
            // belong to the proxy's thread.
            EXPECT_TRUE(log.Entries().empty());
            threads.proxy.RunPending();
            if (mode == kPull)
            {
                EXPECT_TRUE(log.Entries().empty()) << "pull mode notifies only when read";
                // In pull mode this read stands in the place of a queued command: it takes the
                // latest source value over and notifies.
                proxy.GetValue();
            }
            EXPECT_EQ(c.log, log.Entries());
            EXPECT_EQ(source.GetValue(), proxy.GetValue());
            log.DisconnectAll();
        }
    }
}

// The texts "b" and "c" differ from the mirrored "a" and post once each, while the return to "a"
// posts nothing, hence two commands. Both then find the pending text equal to the current one and
// stay silent.
TEST(CaptureValueMTProxyTest, StringChangesPostOnlyWhenTheTextDiffers)
{
    CThreads threads;
    CCaptureString source("a");
    CStringProxy proxy(&source, &threads.proxy, &threads.source);
    EXPECT_STREQ("a", proxy.GetValue());
    CEventLog log;
    log.Watch(proxy.GetValueChangedEvent(), "value", [&] { return std::string(proxy.GetValue()); });

    source.SetValue("b");
    source.SetValue("c");
    source.SetValue("a");
    EXPECT_EQ(2u, threads.proxy.PendingCount());
    threads.proxy.RunPending();
    EXPECT_TRUE(log.Entries().empty()) << "the text came back before the proxy thread ran";
    source.SetValue("d");
    threads.proxy.RunPending();
    EXPECT_EQ((Log{"value:d"}), log.Entries());
    // Compares the pointers, not the characters: the proxy must hand out its own buffer, because
    // the source may change its text on the other thread at any time.
    EXPECT_NE(source.GetValue(), proxy.GetValue()) << "a copy of its own";
    log.DisconnectAll();
}

TEST(CaptureValueMTProxyTest, SetValueRunsAtTheSourceAndAnnouncesADifference)
{
    CThreads threads;
    CCountingParam source;
    source.SetValue(4.0);
    CParamProxy proxy(&source, &threads.proxy, &threads.source);
    CEventLog log;
    // The label reads the source instead of the proxy, so an entry also shows what the source held
    // at the moment of the notification. This is how the order of write and announcement is
    // checked.
    log.Watch(proxy.GetValueChangedEvent(), "value", [&] { return Number(source.GetValue()); });

    const int sets = source.sets;
    proxy.SetValue(4.0);
    EXPECT_EQ(sets + 1, source.sets) << "the current value still reaches the source";
    EXPECT_TRUE(log.Entries().empty());

    proxy.SetValue(6.0);
    EXPECT_EQ((Log{"value:6"}), log.Entries()) << "once, after the source took the value";
    // The write makes the source announce 6 back to the proxy, whose current value is already 6 by
    // then. The comparison finds no difference, so no command is queued.
    EXPECT_EQ(0u, threads.proxy.PendingCount()) << "the source's echo posts nothing";

    // The source limits the value; the proxy follows with the posted update.
    log.Clear();
    // The proxy shows 20 at once, but the source limits it to 10, which differs from 20 and so
    // posts an update. Both log entries read 10 because the label reads the source: the first
    // comes with the write, the second when the update brings the proxy down to 10.
    proxy.SetValue(20.0);
    EXPECT_EQ(20.0, proxy.GetValue());
    threads.proxy.RunPending();
    EXPECT_EQ(10.0, proxy.GetValue());
    EXPECT_EQ((Log{"value:10", "value:10"}), log.Entries());
    log.DisconnectAll();
}

TEST(CaptureValueMTProxyTest, GesturesInPushAndPullMode)
{
    for (EMode mode : {kPush, kPull})
    {
        SCOPED_TRACE(Name(mode));
        CThreads threads;
        CCountingParam source;
        CParamProxy proxy(&source, threads.ProxyInvoker(mode), &threads.source);
        CEventLog log;
        log.Watch(proxy.GetBeginCaptureEvent(), "begin");
        log.Watch(proxy.GetEndCaptureEvent(), "end");

        source.BeginCapture();
        EXPECT_TRUE(log.Entries().empty());
        threads.proxy.RunPending();
        // In pull mode the begin event comes out only when the state is read, so the IsCaptured
        // call in this branch is what produces the entry checked next.
        if (mode == kPull)
        {
            EXPECT_TRUE(log.Entries().empty());
            EXPECT_TRUE(proxy.IsCaptured());
        }
        EXPECT_EQ((Log{"begin"}), log.Entries());
        EXPECT_TRUE(proxy.IsCaptured());

        // An own gesture while captured: the source runs it again, the proxy
        // announces nothing, the source's echo posts nothing.
        proxy.BeginCapture();
        // One request came from the source itself and one through the proxy.
        EXPECT_EQ(2, source.begins);
        EXPECT_EQ(0u, threads.proxy.PendingCount());
        // Captures are not counted as nested: after two begins this single end releases the
        // source, and the proxy announces the end once.
        proxy.EndCapture();
        EXPECT_FALSE(source.IsCaptured());
        threads.proxy.RunPending();
        EXPECT_FALSE(proxy.IsCaptured());
        EXPECT_EQ((Log{"begin", "end"}), log.Entries());
        log.DisconnectAll();
    }
}

// The capture state is taken over in the constructor like the first value, so a gesture already
// under way needs no queued command to show.
TEST(CaptureValueMTProxyTest, ASourceCapturedAtConstructionIsMirrored)
{
    CThreads threads;
    CCountingParam source;
    source.BeginCapture();
    CParamProxy proxy(&source, &threads.proxy, &threads.source);
    EXPECT_TRUE(proxy.IsCaptured());
    EXPECT_EQ(0u, threads.proxy.PendingCount());
}

// Holding back applies to values only. After 2 and 3 the proxy still reads its first value, 0,
// while the begin event passes through. Enabling updates again announces nothing by itself;
// UpdateValue then delivers only the latest value, 3.
TEST(CaptureValueMTProxyTest, DisabledUpdatesWaitForTheNextUpdateValue)
{
    CThreads threads;
    CCountingParam source;
    CParamProxy proxy(&source, &threads.proxy, &threads.source);
    CEventLog log;
    log.Watch(proxy.GetValueChangedEvent(), "value", [&] { return Number(proxy.GetValue()); });
    log.Watch(proxy.GetBeginCaptureEvent(), "begin");

    proxy.EnableUpdate(false);
    source.SetValue(2.0);
    source.SetValue(3.0);
    source.BeginCapture();
    threads.proxy.RunPending();
    EXPECT_EQ((Log{"begin"}), log.Entries()) << "the capture state is not held back";
    EXPECT_EQ(0.0, proxy.GetValue());
    proxy.EnableUpdate(true);
    EXPECT_EQ(1u, log.Entries().size());
    proxy.UpdateValue();
    EXPECT_EQ((Log{"begin", "value:3"}), log.Entries());
    log.DisconnectAll();
}

// A text source may give null (here a wrapper over an owner without text):
// the proxy mirrors it as the empty text.
struct CTextOwner
{
    const char* GetText() const { return text; }
    // Keeps the pointer without copying the characters, so a text set here has to outlive its use
    // by the owner.
    void SetText(const char* value) { text = value; }
    const char* text = nullptr;
};

TEST(CaptureValueMTProxyTest, ANullTextIsMirroredAsEmpty)
{
    CThreads threads;
    CTextOwner owner;
    // The null arguments are the capture and release functions and the three owner events. Without
    // a value-changed event the wrapper notifies on every SetValue, which is how the proxy hears
    // of the null text set below.
    TCaptureValueWrapper<CTextOwner, IConstStringInfo, Objects::CStringInfo, const char*, const char*> source(
        &owner, &CTextOwner::GetText, &CTextOwner::SetText, nullptr, nullptr, nullptr, nullptr, nullptr);
    CStringProxy proxy(&source, &threads.proxy, &threads.source);
    ASSERT_NE(nullptr, proxy.GetValue());
    EXPECT_STREQ("", proxy.GetValue());

    proxy.SetValue("x");
    EXPECT_STREQ("x", owner.text);
    // The null is held as the empty text, which differs from the mirrored "x", so an update is
    // queued and the proxy ends on the empty text.
    source.SetValue(nullptr);
    threads.proxy.RunPending();
    EXPECT_STREQ("", proxy.GetValue());
}

// ---------------------------------------------------------------------------
// Curves

TEST(ObjectMTProxyTest, TenChangesPostOneUpdateWithTheLast)
{
    for (EMode mode : {kPush, kPull})
    {
        SCOPED_TRACE(Name(mode));
        CThreads threads;
        CCaptureCurve source;
        source.SetValue(CTagFunction(0.0));
        // Taken after the source holds its own tagged value, so any excess over this count belongs
        // to the proxy.
        const int live = LiveTaggedValues().load();
        {
            CCurveProxy proxy(&source, threads.ProxyInvoker(mode), &threads.source);
            EXPECT_EQ(0.0, TagOf(proxy.GetValue()));
            EXPECT_NE(&source.GetValue(), &proxy.GetValue()) << "a clone";
            CEventLog log;
            log.Watch(proxy.GetValueChangedEvent(), "value", [&] { return Number(TagOf(proxy.GetValue())); });

            for (int i = 1; i <= 10; ++i)
                source.SetValue(CTagFunction(i));
            // Unlike the value proxies, which post for each change that differs, one update on its
            // way covers all later changes: they only replace the pending clone, and the command
            // delivers the one present when it runs.
            EXPECT_EQ(mode == kPush ? 1u : 0u, threads.proxy.PendingCount());
            EXPECT_EQ(live + 2, LiveTaggedValues().load()) << "the current clone and one pending";
            threads.proxy.RunPending();
            EXPECT_EQ(10.0, TagOf(proxy.GetValue()));
            EXPECT_EQ((Log{"value:10"}), log.Entries());
            // The pending clone has become the current one and the former current clone is gone,
            // so one remains.
            EXPECT_EQ(live + 1, LiveTaggedValues().load());
            log.DisconnectAll();
        }
        EXPECT_EQ(live, LiveTaggedValues().load());
    }
}

// The source has the curve as soon as SetValue returns, but the event is not raised by the write
// itself, unlike with a parameter. It comes when the queued update runs in push mode, and at the
// next read in pull mode.
TEST(ObjectMTProxyTest, SetValueIsReadAtOnceAndAnnouncedWithTheUpdate)
{
    for (EMode mode : {kPush, kPull})
    {
        SCOPED_TRACE(Name(mode));
        CThreads threads;
        CCaptureCurve source;
        CCurveProxy proxy(&source, threads.ProxyInvoker(mode), &threads.source);
        CEventLog log;
        log.Watch(proxy.GetValueChangedEvent(), "value");

        proxy.SetValue(CTagFunction(4.0));
        EXPECT_EQ(4.0, TagOf(source.GetValue()));
        EXPECT_TRUE(log.Entries().empty());
        threads.proxy.RunPending();
        EXPECT_EQ(mode == kPush ? 1u : 0u, log.Entries().size());
        EXPECT_EQ(4.0, TagOf(proxy.GetValue()));
        EXPECT_EQ(1u, log.Entries().size());

        // The current clone itself, written back.
        proxy.SetValue(proxy.GetValue());
        // The argument refers to the very clone that the write replaces. Letting that clone go
        // before it had been copied would leave both sides reading a destroyed object.
        EXPECT_EQ(4.0, TagOf(proxy.GetValue()));
        EXPECT_EQ(4.0, TagOf(source.GetValue()));
        threads.proxy.RunPending();
        log.DisconnectAll();
    }
}

// The command posted for curve 1 runs while updates are disabled and delivers nothing, so that
// update still counts as under way. Curves 2 and 3 therefore post no command and only replace the
// pending clone, and UpdateValue brings out curve 3.
TEST(ObjectMTProxyTest, WhileDisabledLaterChangesOnlyReplaceThePendingClone)
{
    CThreads threads;
    CCaptureCurve source;
    CCurveProxy proxy(&source, &threads.proxy, &threads.source);
    CEventLog log;
    log.Watch(proxy.GetValueChangedEvent(), "value", [&] { return Number(TagOf(proxy.GetValue())); });

    proxy.EnableUpdate(false);
    source.SetValue(CTagFunction(1.0));
    threads.proxy.RunPending();
    source.SetValue(CTagFunction(2.0));
    source.SetValue(CTagFunction(3.0));
    EXPECT_EQ(0u, threads.proxy.PendingCount()) << "an update is still on its way";
    EXPECT_TRUE(log.Entries().empty());
    proxy.EnableUpdate(true);
    proxy.UpdateValue();
    EXPECT_EQ((Log{"value:3"}), log.Entries());
    log.DisconnectAll();
}

// Every kind of object value behaves alike.
TEST(ObjectMTProxyTest, SurfacesAndCustomPropertiesToo)
{
    CThreads threads;
    Objects::CCaptureSurface surface;
    TObjectMTProxy<TICaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>,
                   TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>,
                   Objects::IConstSurfaceInfo, Math::IBinaryFunction>
        surfaceProxy(&surface, &threads.proxy, &threads.source);
    Objects::CCaptureCustomProperty property;
    TObjectMTProxy<TICaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>,
                   TIConstCaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>,
                   Objects::IConstCustomPropertyInfo, Objects::IDynamicPropertyValue>
        propertyProxy(&property, &threads.proxy, &threads.source);

    surface.SetValue(Testing::CTagSurface(2.0));
    property.SetValue(Testing::CTagProperty(3.0));
    surfaceProxy.SetValue(Testing::CTagSurface(4.0));
    // One command for each proxy: the write of 4 through the surface proxy comes while the update
    // for 2 is still queued, so it adds none, and 4 is what that update delivers.
    EXPECT_EQ(2u, threads.proxy.PendingCount());
    threads.proxy.RunPending();
    EXPECT_EQ(4.0, TagOf(surfaceProxy.GetValue()));
    EXPECT_EQ(3.0, TagOf(propertyProxy.GetValue()));
    // Compares addresses: the proxy serves the description of its source, not a copy.
    EXPECT_EQ(&surface.GetInfo(), &surfaceProxy.GetInfo());
}

// ---------------------------------------------------------------------------
// Teardown with commands still queued for the proxy thread: they run after
// the proxy is gone and call nothing (the address sanitizer checks).

TEST(MTProxyTeardownTest, CommandsQueuedForADeletedProxyCallNothing)
{
    struct SCase
    {
        const char* name;
        // Builds its own source and proxy and deletes the proxy with commands still queued. The
        // queue belongs to the caller and outlives both.
        std::function<void(CThreads&)> run;
    };
    const SCase cases[] = {
        {"parameter",
         [](CThreads& threads) {
             CCountingParam source;
             std::unique_ptr<CParamProxy> proxy(new CParamProxy(&source, &threads.proxy, &threads.source));
             source.SetValue(2.0);
             source.BeginCapture();
             source.SetValue(3.0);
             // The values 2 and 3 each differ from the mirrored 0 and the gesture adds one more,
             // which makes three.
             EXPECT_EQ(3u, threads.proxy.PendingCount());
             proxy.reset();
             source.SetValue(4.0);
             EXPECT_EQ(3u, threads.proxy.PendingCount()) << "nothing is posted after the teardown";
             // RunPending gives the number of commands run: all three are still in the queue and
             // do run, but must no longer touch the deleted proxy.
             EXPECT_EQ(3u, threads.proxy.RunPending());
         }},
        {"string",
         [](CThreads& threads) {
             CCaptureString source("a");
             std::unique_ptr<CStringProxy> proxy(new CStringProxy(&source, &threads.proxy, &threads.source));
             source.SetValue("b");
             source.BeginCapture();
             proxy.reset();
             EXPECT_EQ(2u, threads.proxy.RunPending());
         }},
        {"curve",
         [](CThreads& threads) {
             CCaptureCurve source;
             // The source does not hold a tagged curve yet. After the change below it holds one
             // and the proxy a pending clone of it, so a count of one above this level after the
             // teardown means that only the source's own curve is left.
             const int live = LiveTaggedValues().load();
             std::unique_ptr<CCurveProxy> proxy(new CCurveProxy(&source, &threads.proxy, &threads.source));
             source.SetValue(CTagFunction(1.0));
             source.BeginCapture();
             source.EndCapture();
             proxy.reset();
             EXPECT_EQ(live + 1, LiveTaggedValues().load()) << "the pending clone went with the proxy";
             // One command for the curve and one for the gesture, whose end came before the queue
             // ran and added none.
             EXPECT_EQ(2u, threads.proxy.RunPending());
         }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CThreads threads;
        c.run(threads);
        EXPECT_EQ(0u, threads.proxy.PendingCount());
    }
}

// The commands queued for a live proxy and those of a deleted one, mixed in
// one queue.
TEST(MTProxyTeardownTest, AnotherProxyOnTheSameQueueStillHearsItsSource)
{
    CThreads threads;
    CCountingParam source;
    std::unique_ptr<CParamProxy> going(new CParamProxy(&source, &threads.proxy, &threads.source));
    CParamProxy staying(&source, &threads.proxy, &threads.source);
    CEventLog log;
    log.Watch(staying.GetValueChangedEvent(), "value", [&] { return Number(staying.GetValue()); });
    source.SetValue(5.0);
    // Both proxies have a command for 5 in the shared queue at this point. Deleting one must
    // neither remove nor disturb the command of the other.
    going.reset();
    threads.proxy.RunPending();
    EXPECT_EQ((Log{"value:5"}), log.Entries());
    log.DisconnectAll();
}

// ---------------------------------------------------------------------------
// Real threads: the source lives on one message loop, the proxy on another.

void RunOn(System::CMessageLoop& loop, std::function<void()> action)
{
    // Passing true hands the command to the loop, which deletes it after use. Invoke returns only
    // once the action has run, so actions may capture the caller's locals by reference.
    loop.Invoke(new CFunctionCommand(std::move(action)), true);
}

// Waits until everything posted to the loop so far has run.
void Drain(System::CMessageLoop& loop)
{
    // The loop runs its commands in order, so this flag is set behind everything posted earlier.
    // The function must not return before that, as the command refers to this local. Calling it on
    // the loop's own thread would wait forever.
    std::atomic<bool> done(false);
    loop.InvokeAsync(new CFunctionCommand([&] { done.store(true); }), true);
    while (!done.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Polls on the calling thread, so the condition should read only atomics. It gives false after 20
// seconds, so an update that never arrives fails the test instead of hanging it.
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

TEST(MTProxyThreadsTest, AParameterAcrossTwoLoops)
{
    System::CMessageLoop sourceLoop;
    System::CMessageLoop proxyLoop;
    ASSERT_TRUE(sourceLoop.Start());
    ASSERT_TRUE(proxyLoop.Start());
    std::unique_ptr<CCountingParam> source;
    RunOn(sourceLoop, [&] { source.reset(new CCountingParam); });
    std::unique_ptr<CParamProxy> proxy;
    // Starts outside the parameter's range of 0 to 10, so it cannot be mistaken for a value that
    // was delivered.
    std::atomic<double> seen(-1.0);
    std::atomic<bool> shownCaptured(false);
    // Runs where the proxy notifies and copies the value into an atomic, so the test thread never
    // touches the proxy while both loops are working.
    CFunctionCommand onValue([&] { seen.store(proxy->GetValue()); });
    CFunctionCommand onGesture([&] { shownCaptured.store(proxy->IsCaptured()); });
    RunOn(proxyLoop, [&] {
        proxy.reset(new CParamProxy(source.get(), &proxyLoop, &sourceLoop));
        proxy->GetValueChangedEvent().Connect(onValue);
        proxy->GetBeginCaptureEvent().Connect(onGesture);
        proxy->GetEndCaptureEvent().Connect(onGesture);
    });

    // The source changes on its thread while the proxy thread writes.
    sourceLoop.InvokeAsync(new CFunctionCommand([&] {
                               for (int i = 0; i < 2000; ++i)
                               {
                                   // Runs through 0 to 9.9 in steps of 0.1, all within the range,
                                   // so the source never limits them. Gestures begin at 0, 50, 100
                                   // and so on and end 25 steps later; the last one, begun at
                                   // 1950, ends at 1975.
                                   source->SetValue((i % 100) * 0.1);
                                   if (i % 50 == 0)
                                       source->BeginCapture();
                                   if (i % 50 == 25)
                                       source->EndCapture();
                               }
                           }),
                           true);
    proxyLoop.InvokeAsync(new CFunctionCommand([&] {
                              for (int i = 0; i < 200; ++i)
                                  proxy->SetValue(i % 2 == 0 ? 2.5 : 7.5);
                          }),
                          true);
    Drain(sourceLoop);
    Drain(proxyLoop);
    RunOn(sourceLoop, [&] {
        source->EndCapture();
        // Neither burst contains 8.25: one writes multiples of 0.1, the other 2.5 and 7.5. Seeing
        // it at the proxy proves that this last change arrived.
        source->SetValue(8.25);
        source->BeginCapture();
    });
    // The value and the gesture are announced separately, so the wait is for both to have come
    // through.
    EXPECT_TRUE(WaitFor([&] { return seen.load() == 8.25 && shownCaptured.load(); }));

    // Torn down on its own thread right after a burst of changes: what is
    // still queued for it runs after it is gone.
    sourceLoop.InvokeAsync(new CFunctionCommand([&] {
                               // Alternates between two values so that every write is a real
                               // change while the proxy is being torn down.
                               for (int i = 0; i < 500; ++i)
                                   source->SetValue(i % 2 == 0 ? 1.0 : 9.0);
                           }),
                           true);
    RunOn(proxyLoop, [&] { proxy.reset(); });
    // The source loop is drained first so that the burst is over, then the proxy loop, so that
    // leftover commands run while the test is still watching. Only then is the source deleted, on
    // its own thread, and the loops stopped.
    Drain(sourceLoop);
    Drain(proxyLoop);
    RunOn(sourceLoop, [&] { source.reset(); });
    sourceLoop.Stop();
    proxyLoop.Stop();
}

TEST(MTProxyThreadsTest, AStringAcrossTwoLoops)
{
    System::CMessageLoop sourceLoop;
    System::CMessageLoop proxyLoop;
    ASSERT_TRUE(sourceLoop.Start());
    ASSERT_TRUE(proxyLoop.Start());
    std::unique_ptr<CCaptureString> source;
    RunOn(sourceLoop, [&] { source.reset(new CCaptureString("start")); });
    std::unique_ptr<CStringProxy> proxy;
    std::atomic<bool> done(false);
    // Evaluated again at each notification, so it ends up true only if the text shown last is
    // "last". The comparison runs on the proxy's thread because the pointer is valid only until
    // the text next changes.
    CFunctionCommand onValue([&] { done.store(std::string(proxy->GetValue()) == "last"); });
    RunOn(proxyLoop, [&] {
        proxy.reset(new CStringProxy(source.get(), &proxyLoop, &sourceLoop));
        proxy->GetValueChangedEvent().Connect(onValue);
    });

    sourceLoop.InvokeAsync(new CFunctionCommand([&] {
                               // Cycles through the texts "0" to "36", so neighbouring writes
                               // always differ.
                               for (int i = 0; i < 2000; ++i)
                                   source->SetValue(std::to_string(i % 37).c_str());
                           }),
                           true);
    proxyLoop.InvokeAsync(new CFunctionCommand([&] {
                              for (int i = 0; i < 100; ++i)
                                  proxy->SetValue(i % 2 == 0 ? "even" : "odd");
                          }),
                          true);
    Drain(sourceLoop);
    Drain(proxyLoop);
    RunOn(sourceLoop, [&] { source->SetValue("last"); });
    EXPECT_TRUE(WaitFor([&] { return done.load(); }));

    RunOn(proxyLoop, [&] { proxy.reset(); });
    // No burst is running at the source here, so only the proxy's own queue needs draining before
    // the source goes.
    Drain(proxyLoop);
    RunOn(sourceLoop, [&] { source.reset(); });
    sourceLoop.Stop();
    proxyLoop.Stop();
}

TEST(MTProxyThreadsTest, ACurveAcrossTwoLoops)
{
    System::CMessageLoop sourceLoop;
    System::CMessageLoop proxyLoop;
    ASSERT_TRUE(sourceLoop.Start());
    ASSERT_TRUE(proxyLoop.Start());
    std::unique_ptr<CCaptureCurve> source;
    RunOn(sourceLoop, [&] { source.reset(new CCaptureCurve); });
    std::unique_ptr<CCurveProxy> proxy;
    std::atomic<double> seen(-1.0);
    CFunctionCommand onValue([&] { seen.store(TagOf(proxy->GetValue())); });
    RunOn(proxyLoop, [&] {
        proxy.reset(new CCurveProxy(source.get(), &proxyLoop, &sourceLoop));
        proxy->GetValueChangedEvent().Connect(onValue);
    });

    sourceLoop.InvokeAsync(new CFunctionCommand([&] {
                               // The tags tell the writers apart: 1 to 2000 come from the source
                               // and 0 down to -99 from the proxy. The 5000 set afterwards belongs
                               // to neither, so seeing it proves that the final curve crossed
                               // over.
                               for (int i = 1; i <= 2000; ++i)
                                   source->SetValue(CTagFunction(i));
                           }),
                           true);
    proxyLoop.InvokeAsync(new CFunctionCommand([&] {
                              for (int i = 0; i < 100; ++i)
                                  proxy->SetValue(CTagFunction(-i));
                          }),
                          true);
    Drain(sourceLoop);
    Drain(proxyLoop);
    RunOn(sourceLoop, [&] { source->SetValue(CTagFunction(5000.0)); });
    EXPECT_TRUE(WaitFor([&] { return seen.load() == 5000.0; }));

    sourceLoop.InvokeAsync(new CFunctionCommand([&] {
                               // Keeps replacing curves while the proxy is deleted on the other
                               // loop, so the teardown can meet a pending clone and a queued
                               // update at the same time.
                               for (int i = 0; i < 300; ++i)
                                   source->SetValue(CTagFunction(i));
                           }),
                           true);
    RunOn(proxyLoop, [&] { proxy.reset(); });
    Drain(sourceLoop);
    Drain(proxyLoop);
    RunOn(sourceLoop, [&] { source.reset(); });
    sourceLoop.Stop();
    proxyLoop.Stop();
}

} // namespace
} // namespace DataModel
} // namespace Tavrel
