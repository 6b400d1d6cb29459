#pragma once

// The record of the last MIDI control change received, and its read-only
// view for GUI threads.
//
// The record is stored on the audio thread; its events fire there, so their
// listeners must be short. GUI code reads it through a timer proxy, whose
// listeners on the record only raise flags and whose own events fire on the
// thread of its timer provider, at most once of each kind per tick.

#include "foundation/core/EventProvider.h"
#include <atomic>

#include "foundation/core/RefreshTime.h"
#include "foundation/system/MTEventProvider.h"
#include "foundation/system/TimerProvider.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

class IConstMIDICCMessage
{
public:
    // Channel of the message, 1 to 16 (0 before any message).
    virtual int GetChannel() const = 0;
    virtual int GetNumber() const = 0;
    virtual int GetValue() const = 0;
    // Fires when a stored value changes, or on a forced store.
    virtual Core::IEventProvider& GetChangedEvent() const = 0;
    // Fires on every store, whether or not anything changed.
    virtual Core::IEventProvider& GetReceivedEvent() const = 0;
    virtual ~IConstMIDICCMessage() = default;
};

class IMIDICCMessage : public virtual IConstMIDICCMessage
{
public:
    virtual void SetChannel(int channel) = 0;
    virtual void SetNumber(int number) = 0;
    virtual void SetValue(int value) = 0;
    // Takes value, channel and number of `source`; with `force`, or when any
    // of them differs, stores all three and fires the changed event; then
    // fires the received event in every case.
    virtual void Set(const IConstMIDICCMessage& source, bool force) = 0;
};

// Starts at channel 0, number 0, value 0. The single setters store and fire
// the changed event when the value differs, and the received event always.
class CMIDICCMessage : public virtual IMIDICCMessage
{
public:
    CMIDICCMessage() = default;
    CMIDICCMessage(const CMIDICCMessage&) = delete;
    CMIDICCMessage& operator=(const CMIDICCMessage&) = delete;
    ~CMIDICCMessage() override = default;

    int GetChannel() const override { return m_channel.load(std::memory_order_relaxed); }
    int GetNumber() const override { return m_number.load(std::memory_order_relaxed); }
    int GetValue() const override { return m_value.load(std::memory_order_relaxed); }
    Core::IEventProvider& GetChangedEvent() const override { return m_changedEvent; }
    Core::IEventProvider& GetReceivedEvent() const override { return m_receivedEvent; }

    void SetChannel(int channel) override;
    void SetNumber(int number) override;
    void SetValue(int value) override;
    void Set(const IConstMIDICCMessage& source, bool force) override;
    // Stores all three without firing anything: for a scratch record that
    // collects a block's last control change before it is Set elsewhere.
    void StoreQuietly(int channel, int number, int value);

private:
    // Written on the audio thread and read on others without a lock: each
    // number is atomic on its own, the three together are not.
    std::atomic<int> m_channel{0};
    std::atomic<int> m_number{0};
    std::atomic<int> m_value{0};
    mutable System::CMTEventProvider m_changedEvent;
    mutable System::CMTEventProvider m_receivedEvent;
};

// A timer-refreshed view of a message record. The getters read the record's
// current values on every call (a tick may see values of two consecutive
// stores). Several notifications of the record between two ticks give one
// notification of each kind at the next tick: the received event first,
// then the changed event. The record and the timer provider must outlive
// the proxy.
class CConstMIDICCMessageTimerProxy : public virtual IConstMIDICCMessage, public virtual Core::IRefreshTime
{
public:
    static const int kDefaultRefreshTimeMs = 50;

    CConstMIDICCMessageTimerProxy(const IConstMIDICCMessage& source, System::ITimerProvider& timerProvider);
    CConstMIDICCMessageTimerProxy(const CConstMIDICCMessageTimerProxy&) = delete;
    CConstMIDICCMessageTimerProxy& operator=(const CConstMIDICCMessageTimerProxy&) = delete;
    ~CConstMIDICCMessageTimerProxy() override;

    int GetChannel() const override { return m_source.GetChannel(); }
    int GetNumber() const override { return m_source.GetNumber(); }
    int GetValue() const override { return m_source.GetValue(); }
    Core::IEventProvider& GetChangedEvent() const override { return m_changedEvent; }
    Core::IEventProvider& GetReceivedEvent() const override { return m_receivedEvent; }

    // Restarts the timer at the new period.
    void SetRefreshTime(int ms) override;
    int GetRefreshTime() const override { return m_refreshTime; }

    // The timer tick.
    virtual void Refresh();

private:
    void OnSourceReceived();
    void OnSourceChanged();

    mutable Core::CEventProvider m_changedEvent;
    mutable Core::CEventProvider m_receivedEvent;
    // Raised on the record's thread, cleared on the timer's.
    std::atomic<bool> m_receivedPending{false};
    std::atomic<bool> m_changedPending{false};
    const IConstMIDICCMessage& m_source;
    System::ITimerProvider& m_timerProvider;
    Core::ICommand* m_receivedListener;
    Core::ICommand* m_changedListener;
    Core::ICommand* m_timerCommand;
    int m_refreshTime = kDefaultRefreshTimeMs;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
