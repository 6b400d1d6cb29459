#include "foundation/core/CallbackHelper.h"
#include "foundation/core/Capture.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/EventProviderMux.h"
#include "foundation/system/MTEventProvider.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Tavrel::Core;
using Tavrel::CoreUtilities::CCallbackHelper;
using Tavrel::CoreUtilities::CEventProviderMux;
using Tavrel::CoreUtilities::TArgEventProviderMux;
using Tavrel::System::CMTEventProvider;

namespace {

// A listener that writes its name into a shared log, then runs an optional
// action (which may change the provider it listens to).
struct CListener
{
    CListener(std::string name, std::string& log) : name(std::move(name)), log(log) {}

    void Run()
    {
        log += name;
        if (action)
            action();
    }

    std::string name;
    std::string& log;
    std::function<void()> action;
    TCommand<CListener> command{this, &CListener::Run};
};

// A listener that does nothing: a list made long by these behaves as a
// short one.
struct CSilent
{
    void Run() {}
    TCommand<CSilent> command{this, &CSilent::Run};
};

// A provider with listeners A, B, C (and D, not connected at first).
struct SListeners
{
    SListeners() : a("A", log), b("B", log), c("C", log), d("D", log) {}

    void ConnectABC()
    {
        provider.Connect(a.command);
        provider.Connect(b.command);
        provider.Connect(c.command);
    }
    // Connects that many silent listeners (a long list keeps an index of
    // its entries).
    void ConnectSilent(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            silent.push_back(std::make_unique<CSilent>());
            provider.Connect(silent.back()->command);
        }
    }

    // Runs one notification and returns what ran.
    std::string NotifyOnce()
    {
        log.clear();
        provider.Notify();
        return log;
    }

    std::string log;
    CListener a, b, c, d;
    std::vector<std::unique_ptr<CSilent>> silent;
    CEventProvider provider;
};

class EventProviderTest : public ::testing::Test, public SListeners
{
};

struct SReentrancyCase
{
    const char* name;
    // Installs the listeners' actions; runs after A, B and C are connected.
    std::function<void(SListeners&)> setup;
    const char* firstPass;
    const char* secondPass;
};

} // namespace

TEST(EventProviderTableTest, ReentrancyAndRemoval)
{
    const SReentrancyCase cases[] = {
        {"plain order", [](SListeners&) {}, "ABC", "ABC"},
        {"A disconnects itself",
         [](SListeners& f) {
             f.a.action = [&f] {
                 ICommand* command = &f.a.command;
                 f.provider.Disconnect(command, false);
             };
         },
         "ABC", "BC"},
        {"A disconnects B",
         [](SListeners& f) {
             f.a.action = [&f] { f.provider.DisconnectAll(&f.b.command); };
         },
         "AC", "AC"},
        {"A disconnects C, the last entry",
         [](SListeners& f) {
             f.a.action = [&f] { f.provider.DisconnectAll(&f.c.command); };
         },
         "AB", "AB"},
        {"A notifies again: nested pass runs B and C, then the outer pass ends",
         [](SListeners& f) {
             f.a.action = [&f] { f.provider.Notify(); };
         },
         "ABC", "ABC"},
        {"B notifies again: A runs twice",
         [](SListeners& f) {
             f.b.action = [&f] { f.provider.Notify(); };
         },
         "ABAC", "ABAC"},
        {"A connects D during the pass",
         [](SListeners& f) {
             f.a.action = [&f, done = false]() mutable {
                 if (!done)
                     f.provider.Connect(f.d.command);
                 done = true;
             };
         },
         "ABCD", "ABCD"},
        {"C disconnects A, which already ran",
         [](SListeners& f) {
             f.c.action = [&f] { f.provider.DisconnectAll(&f.a.command); };
         },
         "ABC", "BC"},
        {"nested pass removes the entry that runs in the outer pass",
         [](SListeners& f) {
             f.a.action = [&f, done = false]() mutable {
                 if (!done)
                 {
                     done = true;
                     f.provider.Notify();
                 }
             };
             f.b.action = [&f] { f.provider.DisconnectAll(&f.a.command); };
         },
         "ABC", "BC"},
        {"nested pass removes the entry after the outer one",
         [](SListeners& f) {
             f.a.action = [&f, done = false]() mutable {
                 if (!done)
                 {
                     done = true;
                     f.provider.Notify();
                 }
             };
             f.c.action = [&f] { f.provider.DisconnectAll(&f.b.command); };
         },
         "ABC", "AC"},
        {"listener removes itself and every other one",
         [](SListeners& f) {
             f.b.action = [&f] {
                 f.provider.DisconnectAll(&f.a.command);
                 f.provider.DisconnectAll(&f.b.command);
                 f.provider.DisconnectAll(&f.c.command);
             };
         },
         "AB", ""},
    };

    // A short list, and long ones with the silent listeners before, among
    // and after the others.
    for (const int silent : {0, 40})
    {
        for (const SReentrancyCase& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            SCOPED_TRACE(silent);
            SListeners listeners;
            listeners.ConnectSilent(silent);
            listeners.ConnectABC();
            testCase.setup(listeners);
            EXPECT_EQ(testCase.firstPass, listeners.NotifyOnce());
            EXPECT_EQ(testCase.secondPass, listeners.NotifyOnce());
        }
    }
}

// Disconnect removes the first connection of a command connected twice, in
// a short list and in a long one; DisconnectAll every connection, and
// the commands still connected run in their order.
TEST(EventProviderTableTest, TheFirstConnectionLeavesFirstInShortAndLongLists)
{
    for (const int silent : {0, 40})
    {
        SCOPED_TRACE(silent);
        SListeners listeners;
        CEventProvider& provider = listeners.provider;
        provider.Connect(listeners.a.command);
        listeners.ConnectSilent(silent);
        provider.Connect(listeners.b.command);
        provider.Connect(listeners.a.command);
        provider.Connect(listeners.c.command);
        EXPECT_EQ("ABAC", listeners.NotifyOnce());
        ICommand* a = &listeners.a.command;
        provider.Disconnect(a, false);
        EXPECT_EQ("BAC", listeners.NotifyOnce());
        provider.Connect(listeners.a.command);
        provider.Connect(listeners.b.command);
        EXPECT_EQ("BACAB", listeners.NotifyOnce());
        provider.DisconnectAll(&listeners.a.command);
        EXPECT_EQ("BCB", listeners.NotifyOnce());
        for (const auto& quiet : listeners.silent)
            provider.DisconnectAll(&quiet->command);
        provider.DisconnectAll(&listeners.b.command);
        EXPECT_EQ("C", listeners.NotifyOnce());
        provider.DisconnectAll(&listeners.c.command);
        EXPECT_FALSE(provider.HasListeners());
    }
}

TEST_F(EventProviderTest, CommandConnectedTwiceRunsTwiceAndDisconnectRemovesOneEntry)
{
    provider.Connect(a.command);
    provider.Connect(&a.command);
    provider.Connect(b.command);
    EXPECT_EQ("AAB", NotifyOnce());

    ICommand* command = &a.command;
    provider.Disconnect(command, false);
    EXPECT_EQ(&a.command, command);
    EXPECT_EQ("AB", NotifyOnce());

    provider.Connect(a.command);
    provider.DisconnectAll(&a.command);
    EXPECT_EQ("B", NotifyOnce());

    provider.DisconnectAll(&b.command);
    EXPECT_FALSE(provider.HasListeners());
}

TEST_F(EventProviderTest, NullCommandsAreIgnored)
{
    provider.Connect(static_cast<ICommand*>(nullptr));
    EXPECT_FALSE(provider.HasListeners());
    ICommand* none = nullptr;
    provider.Disconnect(none, true);
    provider.DisconnectAll(nullptr);
    EXPECT_EQ("", NotifyOnce());
}

namespace {

struct CDeletionCounter : ICommand
{
    explicit CDeletionCounter(int& deleted) : deleted(deleted) {}
    ~CDeletionCounter() override { ++deleted; }
    void Execute() override { ++executed; }
    int& deleted;
    int executed = 0;
};

} // namespace

TEST_F(EventProviderTest, DisconnectWithDeleteDeletesConnectedOrNotAndNullsPointer)
{
    int deleted = 0;
    ICommand* never = new CDeletionCounter(deleted);
    provider.Disconnect(never, true);
    EXPECT_EQ(nullptr, never);
    EXPECT_EQ(1, deleted);

    ICommand* connected = new CDeletionCounter(deleted);
    provider.Connect(connected);
    provider.Connect(a.command);
    provider.Disconnect(connected, true);
    EXPECT_EQ(nullptr, connected);
    EXPECT_EQ(2, deleted);
    EXPECT_EQ("A", NotifyOnce());
}

TEST_F(EventProviderTest, ListenerDeletingItselfDuringNotify)
{
    int deleted = 0;
    struct CSelfDeleting : ICommand
    {
        CSelfDeleting(CEventProvider& provider, int& deleted) : provider(provider), deleted(deleted) {}
        ~CSelfDeleting() override { ++deleted; }
        void Execute() override
        {
            ICommand* self = this;
            provider.Disconnect(self, true);
        }
        CEventProvider& provider;
        int& deleted;
    };
    provider.Connect(new CSelfDeleting(provider, deleted));
    provider.Connect(b.command);
    EXPECT_EQ("B", NotifyOnce());
    EXPECT_EQ(1, deleted);
    EXPECT_EQ("B", NotifyOnce());
}

TEST_F(EventProviderTest, DestroyingProviderLeavesCommandsAlone)
{
    int deleted = 0;
    CDeletionCounter command(deleted);
    {
        CEventProvider local;
        local.Connect(command);
        local.Notify();
    }
    EXPECT_EQ(1, command.executed);
    EXPECT_EQ(0, deleted);
}

TEST_F(EventProviderTest, CopiesStartWithoutListeners)
{
    ConnectABC();
    CEventProvider copy(provider);
    EXPECT_FALSE(copy.HasListeners());
    CEventProvider assigned;
    assigned.Connect(d.command);
    assigned = provider;
    log.clear();
    assigned.Notify();
    EXPECT_EQ("D", log);
    EXPECT_EQ("ABC", NotifyOnce());

    CMTEventProvider threadSafe;
    threadSafe.Connect(a.command);
    CMTEventProvider threadSafeCopy(threadSafe);
    EXPECT_FALSE(threadSafeCopy.HasListeners());
    EXPECT_TRUE(threadSafe.HasListeners());
}

TEST_F(EventProviderTest, DisabledProviderCountsAndReplaysNothing)
{
    ConnectABC();
    EXPECT_TRUE(provider.IsNotificationEnabled());
    provider.EnableNotifications(false);
    EXPECT_FALSE(provider.IsNotificationEnabled());
    EXPECT_EQ("", NotifyOnce());
    EXPECT_EQ("", NotifyOnce());
    EXPECT_EQ(2, provider.GetMissedNotificationsCount());

    // Disabling again is no change and keeps the count.
    provider.EnableNotifications(false);
    EXPECT_EQ(2, provider.GetMissedNotificationsCount());

    log.clear();
    provider.EnableNotifications(true);
    EXPECT_EQ("", log);
    EXPECT_EQ(0, provider.GetMissedNotificationsCount());
    EXPECT_EQ("ABC", NotifyOnce());
}

TEST_F(EventProviderTest, ListenerDisablingProviderStopsNestedNotifications)
{
    ConnectABC();
    a.action = [this] {
        provider.EnableNotifications(false);
        provider.Notify();
    };
    EXPECT_EQ("ABC", NotifyOnce());
    EXPECT_EQ(1, provider.GetMissedNotificationsCount());
}

TEST_F(EventProviderTest, VirtualListenerReachesOverride)
{
    struct CBase
    {
        virtual ~CBase() = default;
        virtual void OnEvent() { log += "base"; }
        std::string log;
    };
    struct CDerived : CBase
    {
        void OnEvent() override { log += "derived"; }
    };
    CDerived derived;
    TCommand<CBase> command(&derived, &CBase::OnEvent);
    provider.Connect(command);
    provider.Notify();
    EXPECT_EQ("derived", derived.log);
}

// ---------------------------------------------------------------------------
// TArgEventProvider

namespace {

struct CArgListener
{
    void OnValue(int value)
    {
        values.push_back(value);
        if (action)
            action(value);
    }
    std::vector<int> values;
    std::function<void(int)> action;
    TArgCommand<CArgListener, int> command{this, &CArgListener::OnValue};
};

} // namespace

TEST(ArgEventProviderTest, PassesArgumentInConnectionOrder)
{
    TArgEventProvider<int> provider;
    std::vector<int> order;
    CArgListener first, second;
    first.action = [&order](int) { order.push_back(1); };
    second.action = [&order](int) { order.push_back(2); };
    provider.Connect(first.command);
    provider.Connect(&second.command);
    provider.Notify(7);
    EXPECT_EQ(std::vector<int>({7}), first.values);
    EXPECT_EQ(std::vector<int>({7}), second.values);
    EXPECT_EQ(std::vector<int>({1, 2}), order);
}

TEST(ArgEventProviderTest, DisconnectRemovesEveryEntryOfTheCommand)
{
    TArgEventProvider<int> provider;
    CArgListener listener, other;
    provider.Connect(listener.command);
    provider.Connect(listener.command);
    provider.Connect(other.command);
    provider.Notify(1);
    EXPECT_EQ(std::vector<int>({1, 1}), listener.values);

    TIArgCommand<int>* command = &listener.command;
    provider.Disconnect(command, false);
    EXPECT_EQ(&listener.command, command);
    provider.Notify(2);
    EXPECT_EQ(std::vector<int>({1, 1}), listener.values);
    EXPECT_EQ(std::vector<int>({1, 2}), other.values);

    struct CDeleted : TIArgCommand<int>
    {
        explicit CDeleted(bool& deleted) : deleted(deleted) {}
        ~CDeleted() override { deleted = true; }
        void Execute(int) override {}
        bool& deleted;
    };
    bool deleted = false;
    TIArgCommand<int>* owned = new CDeleted(deleted);
    provider.Connect(owned);
    provider.Disconnect(owned, true);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(nullptr, owned);
}

TEST(ArgEventProviderTest, RemovalAndReentryDuringNotify)
{
    TArgEventProvider<int> provider;
    CArgListener first, second, third;
    // The first listener removes the second and re-notifies once with a new
    // value; it is busy, so the nested pass reaches only the third.
    first.action = [&](int value) {
        provider.DisconnectAll(&second.command);
        if (value == 1)
            provider.Notify(2);
    };
    provider.Connect(first.command);
    provider.Connect(second.command);
    provider.Connect(third.command);
    provider.Notify(1);
    EXPECT_EQ(std::vector<int>({1}), first.values);
    EXPECT_TRUE(second.values.empty());
    EXPECT_EQ(std::vector<int>({2}), third.values);
    EXPECT_TRUE(provider.HasListeners());
}

TEST(ArgEventProviderTest, ReferenceArgumentsReachListeners)
{
    struct SPoint
    {
        int x, y;
    };
    struct CReceiver
    {
        void OnPoint(SPoint const& point) { received = &point; }
        SPoint const* received = nullptr;
    };
    TArgEventProvider<SPoint const&> provider;
    CReceiver receiver;
    TArgCommand<CReceiver, SPoint const&> command(&receiver, &CReceiver::OnPoint);
    provider.Connect(command);
    const SPoint point{3, 4};
    provider.Notify(point);
    EXPECT_EQ(&point, receiver.received);
}

// ---------------------------------------------------------------------------
// Scoped connections and muxes

TEST_F(EventProviderTest, CallbackHelperRemovesEveryEntryOfItsCommand)
{
    provider.Connect(b.command);
    {
        CCallbackHelper helper(provider, a.command);
        provider.Connect(a.command);
        EXPECT_EQ("BAA", NotifyOnce());
    }
    EXPECT_EQ("B", NotifyOnce());
}

TEST(EventProviderMuxTest, NotifiesOncePerSourceNotificationAndLeavesSourcesClean)
{
    CEventProvider source1, source2;
    std::string log;
    CListener listener("L", log);
    {
        CEventProviderMux mux(source1, source2);
        mux.Connect(listener.command);
        source1.Notify();
        EXPECT_EQ("L", log);
        source2.Notify();
        EXPECT_EQ("LL", log);
        mux.Notify();
        EXPECT_EQ("LLL", log);
        EXPECT_TRUE(source1.HasListeners());
        EXPECT_TRUE(source2.HasListeners());
    }
    EXPECT_FALSE(source1.HasListeners());
    EXPECT_FALSE(source2.HasListeners());
    source1.Notify();
    EXPECT_EQ("LLL", log);
}

TEST(EventProviderMuxTest, SameSourceTwiceNotifiesTwice)
{
    CEventProvider source;
    std::string log;
    CListener listener("L", log);
    {
        CEventProviderMux mux(source, source);
        mux.Connect(listener.command);
        source.Notify();
        EXPECT_EQ("LL", log);
    }
    EXPECT_FALSE(source.HasListeners());
}

TEST(EventProviderMuxTest, ArgMuxForwardsTheArgument)
{
    TArgEventProvider<int> source1, source2;
    CArgListener listener;
    {
        TArgEventProviderMux<int> mux(source1, source2);
        mux.Connect(listener.command);
        source1.Notify(1);
        source2.Notify(2);
        EXPECT_EQ(std::vector<int>({1, 2}), listener.values);
    }
    EXPECT_FALSE(source1.HasListeners());
    EXPECT_FALSE(source2.HasListeners());
}

// ---------------------------------------------------------------------------
// Capture

TEST(CaptureTest, BeginAndEndEventsAlternate)
{
    CCapture capture;
    std::string log;
    CListener begin("B", log), end("E", log);
    bool capturedInBegin = false, capturedInEnd = true;
    begin.action = [&] { capturedInBegin = capture.IsCaptured(); };
    end.action = [&] { capturedInEnd = capture.IsCaptured(); };
    capture.GetBeginCaptureEvent().Connect(begin.command);
    capture.GetEndCaptureEvent().Connect(end.command);

    EXPECT_FALSE(capture.IsCaptured());
    capture.EndCapture();
    EXPECT_EQ("", log);

    capture.BeginCapture();
    capture.BeginCapture();
    EXPECT_EQ("B", log);
    EXPECT_TRUE(capture.IsCaptured());
    EXPECT_TRUE(capturedInBegin);

    capture.EndCapture();
    capture.EndCapture();
    EXPECT_EQ("BE", log);
    EXPECT_FALSE(capture.IsCaptured());
    EXPECT_FALSE(capturedInEnd);

    capture.BeginCapture();
    EXPECT_EQ("BEB", log);
}

TEST(CaptureTest, ListenerEndingTheGestureFromBeginEvent)
{
    CCapture capture;
    std::string log;
    CListener begin("B", log), end("E", log);
    begin.action = [&] { capture.EndCapture(); };
    capture.GetBeginCaptureEvent().Connect(begin.command);
    capture.GetEndCaptureEvent().Connect(end.command);
    capture.BeginCapture();
    EXPECT_EQ("BE", log);
    EXPECT_FALSE(capture.IsCaptured());
}

// ---------------------------------------------------------------------------
// Thread-safe provider

TEST(MTEventProviderTest, ListenerMayChangeProviderOnItsOwnThread)
{
    CMTEventProvider provider;
    std::string log;
    CListener a("A", log), b("B", log);
    a.action = [&] {
        provider.DisconnectAll(&a.command);
        provider.Connect(b.command);
        provider.Notify();
    };
    provider.Connect(a.command);
    provider.Notify();
    EXPECT_EQ("AB", log);
}

TEST(MTEventProviderTest, ConcurrentConnectNotifyAndDisconnect)
{
    CMTEventProvider provider;
    struct CCounter
    {
        void Run() { ++count; }
        int count = 0; // written only under the provider's lock
        TCommand<CCounter> command{this, &CCounter::Run};
    };
    CCounter always;
    provider.Connect(always.command);

    const int kRounds = 200;
    std::vector<std::unique_ptr<CCounter>> transient(4);
    for (auto& counter : transient)
        counter = std::make_unique<CCounter>();

    std::vector<std::thread> threads;
    for (auto& counter : transient)
    {
        CCounter* own = counter.get();
        threads.emplace_back([&provider, own] {
            for (int i = 0; i < kRounds; ++i)
            {
                provider.Connect(own->command);
                provider.Notify();
                provider.DisconnectAll(&own->command);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(4 * kRounds, always.count);
    for (auto& counter : transient)
        EXPECT_GE(counter->count, kRounds);
    EXPECT_TRUE(provider.HasListeners());
    provider.DisconnectAll(&always.command);
    EXPECT_FALSE(provider.HasListeners());
}
