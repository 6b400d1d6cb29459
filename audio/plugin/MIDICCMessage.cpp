/*
 * Keeps one control change in three relaxed atomics and carries word of its stores to a timer's
 * thread. The setters store before they notify, so a listener that calls the getters finds the new
 * number in place. The proxy hangs two commands on its source that only raise flags, and its timer
 * command turns raised flags into the proxy's own events.
 */
#include "audio/plugin/MIDICCMessage.h"

#include "foundation/core/Command.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

// Stores `value` and tells whether it differed.
bool Store(std::atomic<int>& member, int value)
{
    // The exchange returns the old number in the same atomic step that stores the new one: with 64
    // held, storing 64 gives false and storing 65 gives true.
    return member.exchange(value, std::memory_order_relaxed) != value;
}

} // namespace

void CMIDICCMessage::SetChannel(int channel)
{
    if (Store(m_channel, channel))
        m_changedEvent.Notify();
    m_receivedEvent.Notify();
}

void CMIDICCMessage::SetNumber(int number)
{
    if (Store(m_number, number))
        m_changedEvent.Notify();
    m_receivedEvent.Notify();
}

void CMIDICCMessage::SetValue(int value)
{
    if (Store(m_value, value))
        m_changedEvent.Notify();
    m_receivedEvent.Notify();
}

void CMIDICCMessage::Set(const IConstMIDICCMessage& source, bool force)
{
    // Each getter is called once, so the numbers compared below are the very ones stored, even if
    // another thread writes to the source meanwhile.
    const int value = source.GetValue();
    const int channel = source.GetChannel();
    const int number = source.GetNumber();
    if (force || value != GetValue() || channel != GetChannel() || number != GetNumber())
    {
        m_value.store(value, std::memory_order_relaxed);
        m_channel.store(channel, std::memory_order_relaxed);
        m_number.store(number, std::memory_order_relaxed);
        m_changedEvent.Notify();
    }
    m_receivedEvent.Notify();
}

void CMIDICCMessage::StoreQuietly(int channel, int number, int value)
{
    m_channel.store(channel, std::memory_order_relaxed);
    m_number.store(number, std::memory_order_relaxed);
    m_value.store(value, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------

CConstMIDICCMessageTimerProxy::CConstMIDICCMessageTimerProxy(const IConstMIDICCMessage& source,
                                                             System::ITimerProvider& timerProvider)
    : m_source(source),
      m_timerProvider(timerProvider),
      m_receivedListener(new Core::TCommand<CConstMIDICCMessageTimerProxy>(
          this, &CConstMIDICCMessageTimerProxy::OnSourceReceived)),
      m_changedListener(new Core::TCommand<CConstMIDICCMessageTimerProxy>(
          this, &CConstMIDICCMessageTimerProxy::OnSourceChanged)),
      m_timerCommand(new Core::TCommand<CConstMIDICCMessageTimerProxy>(this, &CConstMIDICCMessageTimerProxy::Refresh))
{
    m_source.GetReceivedEvent().Connect(m_receivedListener);
    m_source.GetChangedEvent().Connect(m_changedListener);
    m_timerProvider.StartTimer(m_refreshTime, m_timerCommand);
}

CConstMIDICCMessageTimerProxy::~CConstMIDICCMessageTimerProxy()
{
    // Both listeners and the timer command were built with this proxy's pointer, so all three must
    // be detached before its members go.
    m_source.GetReceivedEvent().Disconnect(m_receivedListener, true);
    m_source.GetChangedEvent().Disconnect(m_changedListener, true);
    m_timerProvider.StopTimer(m_timerCommand, true);
    m_timerCommand = nullptr;
}

void CConstMIDICCMessageTimerProxy::SetRefreshTime(int ms)
{
    m_refreshTime = ms;
    // The pending flags are left alone: what was raised under the old period is delivered at the
    // first tick of the new one.
    m_timerProvider.StopTimer(m_timerCommand, true);
    m_timerCommand = new Core::TCommand<CConstMIDICCMessageTimerProxy>(this, &CConstMIDICCMessageTimerProxy::Refresh);
    m_timerProvider.StartTimer(m_refreshTime, m_timerCommand);
}

void CConstMIDICCMessageTimerProxy::Refresh()
{
    // The flag is cleared before the listeners run, so a store that arrives during Notify raises
    // it again and is reported at the next tick. Clearing it afterwards would lose that store.
    if (m_receivedPending.exchange(false))
        m_receivedEvent.Notify();
    if (m_changedPending.exchange(false))
        m_changedEvent.Notify();
}

void CConstMIDICCMessageTimerProxy::OnSourceReceived() { m_receivedPending.store(true); }

void CConstMIDICCMessageTimerProxy::OnSourceChanged() { m_changedPending.store(true); }

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
