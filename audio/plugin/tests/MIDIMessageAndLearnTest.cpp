/*
 * Checks how a stored control change travels from a message record to its listeners and on into a
 * learnt setting. The record tells "received" from "changed". A proxy holds both notifications
 * back until its timer ticks, while its getters read the record directly. A learner listens to
 * either one and writes number and channel into a setting. The tests drive ticks by hand through a
 * test timer provider, so what arrives before and after a tick can be checked without waiting.
 */
#include "audio/plugin/MIDICCMessage.h"
#include "audio/plugin/MIDICCSetting.h"
#include "audio/plugin/MIDILearner.h"

#include "audio/plugin/tests/support/PluginTestSupport.h"
#include "foundation/core/Command.h"
#include "foundation/tests/support/TestTimerProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using namespace Tavrel::Audio::Plugin;
using Tavrel::Audio::Plugin::Testing::CEventCounter;
using Tavrel::Tests::CTestTimerProvider;

namespace {

// A control change as the MIDI controller stores it.
void Receive(CMIDICCMessage& last, int channel, int number, int value)
{
    // The message is filled in apart from the record and stored with one Set, so listeners hear
    // one notification for the whole message, not one per field.
    CMIDICCMessage incoming;
    incoming.SetChannel(channel);
    incoming.SetNumber(number);
    incoming.SetValue(value);
    // With false as the second argument, storing an identical message raises the received event
    // but not the changed one.
    last.Set(incoming, false);
}

} // namespace

TEST(MIDICCMessageTest, ChangedFiresOnChangeOrForceReceivedOnEveryStore)
{
    CMIDICCMessage source;
    source.SetChannel(3);
    source.SetNumber(7);
    source.SetValue(64);

    CMIDICCMessage message;
    CEventCounter changed(message.GetChangedEvent());
    CEventCounter received(message.GetReceivedEvent());
    message.Set(source, false);
    EXPECT_EQ(message.GetChannel(), 3);
    EXPECT_EQ(message.GetNumber(), 7);
    EXPECT_EQ(message.GetValue(), 64);
    // Channel, number and value are stored together, so they count as one change.
    EXPECT_EQ(std::make_pair(changed.count, received.count), std::make_pair(1, 1));
    message.Set(source, false);
    EXPECT_EQ(std::make_pair(changed.count, received.count), std::make_pair(1, 2));
    // Nothing differs here; true alone makes the changed count go from 1 to 2.
    message.Set(source, true);
    EXPECT_EQ(std::make_pair(changed.count, received.count), std::make_pair(2, 3));
    // A single-field setter follows the same rule as an unforced Set: 64 over 64 is only received,
    // 65 over 64 is also a change.
    message.SetValue(64);
    EXPECT_EQ(std::make_pair(changed.count, received.count), std::make_pair(2, 4));
    message.SetValue(65);
    EXPECT_EQ(std::make_pair(changed.count, received.count), std::make_pair(3, 5));
}

TEST(MIDICCMessageTimerProxyTest, ManyStoresBetweenTicksGiveOneNotificationOfEachKind)
{
    CTestTimerProvider timer;
    CMIDICCMessage source;
    CConstMIDICCMessageTimerProxy proxy(source, timer);
    // Constructing the proxy is enough to start its timer, at a default period of 50 ms.
    ASSERT_EQ(timer.TimerCount(), 1u);
    EXPECT_EQ(timer.calls.at(0).periodMs, 50);

    std::vector<char> order;
    // Both recorders append to the same vector, so it shows the order of the two events as well as
    // their number.
    struct CRecorder
    {
        std::vector<char>* order;
        char tag;
        void Record() { order->push_back(tag); }
    } receivedRecorder{&order, 'r'}, changedRecorder{&order, 'c'};
    Tavrel::Core::TCommand<CRecorder> onReceived(receivedRecorder, &CRecorder::Record);
    Tavrel::Core::TCommand<CRecorder> onChanged(changedRecorder, &CRecorder::Record);
    proxy.GetReceivedEvent().Connect(onReceived);
    proxy.GetChangedEvent().Connect(onChanged);

    for (int i = 0; i < 10; ++i)
        Receive(source, 1, 20, i);
    EXPECT_TRUE(order.empty()) << "nothing reaches the proxy's listeners before a tick";
    EXPECT_EQ(proxy.GetValue(), 9) << "the getters read the record itself";
    // Ten stores, values 0 to 9, collapse into one notification of each kind, received before
    // changed.
    timer.TickAll();
    EXPECT_EQ(order, (std::vector<char>{'r', 'c'}));
    timer.TickAll();
    EXPECT_EQ(order.size(), 2u) << "an idle tick is silent";

    Receive(source, 1, 20, 9); // the same message again: received only
    timer.TickAll();
    EXPECT_EQ(order, (std::vector<char>{'r', 'c', 'r'}));
    // The commands are declared after the proxy and so are destroyed before it; they are
    // disconnected while both ends still exist.
    proxy.GetReceivedEvent().DisconnectAll(&onReceived);
    proxy.GetChangedEvent().DisconnectAll(&onChanged);
}

TEST(MIDICCMessageTimerProxyTest, NewPeriodRestartsTheTimerAndTeardownLeavesTheRecordClean)
{
    CTestTimerProvider timer;
    CMIDICCMessage source;
    {
        CConstMIDICCMessageTimerProxy proxy(source, timer);
        proxy.SetRefreshTime(120);
        EXPECT_EQ(proxy.GetRefreshTime(), 120);
        ASSERT_EQ(timer.TimerCount(), 1u);
        // Guards the indexing below. Entry 0 is the start made by the constructor; the new period
        // adds a stop that also deletes the timer's command, then a start at 120 ms.
        ASSERT_GE(timer.calls.size(), 3u);
        EXPECT_FALSE(timer.calls[1].start);
        EXPECT_TRUE(timer.calls[1].deleteCommand);
        EXPECT_TRUE(timer.calls[2].start);
        EXPECT_EQ(timer.calls[2].periodMs, 120);
    }
    EXPECT_EQ(timer.TimerCount(), 0u);
    // The proxy's listeners are gone from the record: storing must not reach
    // freed memory (the address sanitizer run would catch it).
    Receive(source, 2, 3, 4);
}

TEST(MIDICCMessageTimerProxyTest, StoresOnAnotherThreadReachTheTimerThread)
{
    CTestTimerProvider timer;
    CMIDICCMessage source;
    CConstMIDICCMessageTimerProxy proxy(source, timer);
    CEventCounter changed(proxy.GetChangedEvent());
    std::atomic<bool> done{false};
    std::thread audio([&source, &done] {
        // Consecutive messages differ in channel and number, so each store is a change. The last
        // one, i = 1999, carries channel 16, number 79 and value 94.
        for (int i = 0; i < 2000; ++i)
            Receive(source, 1 + i % 16, i % 128, i % 127);
        done = true;
    });
    int ticks = 0;
    while (!done)
    {
        // Ticks and reads run while the other thread is still storing.
        timer.TickAll();
        (void)proxy.GetChannel();
        ++ticks;
    }
    audio.join();
    // Picks up stores made after the loop's last tick. It also guarantees one notification if the
    // loop never ran, and accounts for the extra 1 in the upper bound below.
    timer.TickAll();
    EXPECT_GE(changed.count, 1);
    EXPECT_LE(changed.count, ticks + 1);
    EXPECT_EQ(proxy.GetValue(), 1999 % 127);
}

// ---------------------------------------------------------------------------
// MIDI learn

namespace {

// The setting's (number, channel) each time it announces a change.
struct CChangeLog
{
    // The setting must outlive the log, because the destructor disconnects through the stored
    // reference.
    explicit CChangeLog(IMIDICCSetting& setting) : m_setting(setting), m_command(this, &CChangeLog::Record)
    {
        m_setting.GetChangedEvent().Connect(m_command);
    }
    ~CChangeLog() { m_setting.GetChangedEvent().DisconnectAll(&m_command); }
    // Reads the setting during the notification, so a half-finished update is recorded as it
    // stood.
    void Record() { seen.emplace_back(m_setting.GetNumber(), m_setting.GetChannel()); }

    std::vector<std::pair<int, int>> seen;

private:
    IMIDICCSetting& m_setting;
    Tavrel::Core::TCommand<CChangeLog> m_command;
};

} // namespace

TEST(MIDILearnerTest, LearnsEveryControlChangeWhileEnabled)
{
    CMIDICCMessage last;
    CInputMIDICCSetting setting;
    // Set beforehand so that the check further down can show that learning leaves the type alone.
    setting.SetType(kMIDICCTypeNote);
    CChangeLog log(setting);
    CMIDILearner learner(last, setting, false);
    CEventCounter enabledChanged(learner.GetEnabledChangedEvent());

    Receive(last, 4, 10, 1);
    EXPECT_TRUE(log.seen.empty()) << "a disabled learner learns nothing";

    learner.SetEnabled(true);
    // Enabling an enabled learner is no change and raises no event.
    learner.SetEnabled(true);
    EXPECT_EQ(enabledChanged.count, 1);
    Receive(last, 4, 11, 1);
    // The number first, then the channel, each its own change.
    EXPECT_EQ(log.seen, (std::vector<std::pair<int, int>>{{11, 0}, {11, 4}}));
    // Learning is not finished by the first message: 12 on channel 9 replaces 11 on channel 4.
    Receive(last, 9, 12, 1);
    EXPECT_EQ(setting.GetNumber(), 12);
    EXPECT_EQ(setting.GetChannel(), 9);
    EXPECT_FALSE(setting.IsMIDIEnabled()) << "learning leaves switching MIDI on to the editor";
    EXPECT_EQ(setting.GetType(), kMIDICCTypeNote);

    learner.SetEnabled(false);
    Receive(last, 1, 1, 1);
    EXPECT_EQ(setting.GetNumber(), 12);
}

TEST(MIDILearnerTest, UnlearningStopsForGoodAndTwoLearnersBothTakeTheSameController)
{
    CMIDICCMessage last;
    CInputMIDICCSetting drive;
    CInputMIDICCSetting mix;
    {
        // "MIDI Learn" on both: nothing keeps two settings from one controller.
        CMIDILearner learnDrive(last, drive, true);
        drive.SetMIDIEnabled(true);
        // Held by pointer so that this learner can be deleted while the other goes on.
        std::unique_ptr<CMIDILearner> learnMix(new CMIDILearner(last, mix, true));
        mix.SetMIDIEnabled(true);
        Receive(last, 2, 74, 100);
        EXPECT_EQ(std::make_pair(drive.GetChannel(), drive.GetNumber()), std::make_pair(2, 74));
        EXPECT_EQ(std::make_pair(mix.GetChannel(), mix.GetNumber()), std::make_pair(2, 74));

        // "MIDI Unlearn" on one: its learner goes, MIDI goes off.
        learnMix.reset();
        mix.SetMIDIEnabled(false);
        // Only the remaining learner follows to controller 75; the other setting keeps 74 on
        // channel 2.
        Receive(last, 3, 75, 100);
        EXPECT_EQ(std::make_pair(drive.GetChannel(), drive.GetNumber()), std::make_pair(3, 75));
        EXPECT_EQ(std::make_pair(mix.GetChannel(), mix.GetNumber()), std::make_pair(2, 74));
        EXPECT_FALSE(mix.IsMIDIEnabled());
    }
    // The remaining learner ended with the block, but the record and both settings live on.
    Receive(last, 5, 76, 100);
    EXPECT_EQ(drive.GetNumber(), 75) << "a deleted learner is disconnected";
    EXPECT_TRUE(drive.IsMIDIEnabled()) << "what was learnt stays";
}

TEST(MIDILearnerTest, LearnsOnTheTimerThreadThroughAProxy)
{
    CTestTimerProvider timer;
    CMIDICCMessage last;
    CConstMIDICCMessageTimerProxy proxy(last, timer);
    CInputMIDICCSetting setting;
    // The learner takes the proxy in place of the record, so the setting is written inside the
    // tick, on the thread that runs it.
    CMIDILearner learner(proxy, setting, true);
    Receive(last, 6, 30, 1);
    EXPECT_EQ(setting.GetNumber(), 0) << "not before the tick";
    timer.TickAll();
    EXPECT_EQ(std::make_pair(setting.GetChannel(), setting.GetNumber()), std::make_pair(6, 30));
}
