/*
 * Keeps a list of entries, each with its own elapsed time, and drives them from a single
 * underlying timer whose command is this object. StartTimer and StopTimer edit the list and then
 * let UpdateTick settle the tick length. Each Execute adds one tick to the entries and runs those
 * whose period is reached. SetEnabled starts and stops the underlying timer, and UpdateTick uses
 * it for restarts too.
 */
#include "foundation/system/TimerSerializer.h"

#include <climits>

namespace Tavrel::System {

using Core::ICommand;

namespace {

// Euclid's method: for 30 and 20 the pair goes (30, 20), (20, 10), (10, 0), giving 10.
int GreatestCommonDivisor(int a, int b)
{
    while (b != 0) {
        const int r = a % b;
        a = b;
        b = r;
    }
    return a;
}

} // namespace

CTimerSerializer::CTimerSerializer(ITimerProvider* provider)
    : m_entries(), m_cursor(m_entries.end()), m_tickMs(-1), m_provider(provider), m_enabled(true)
{
}

CTimerSerializer::~CTimerSerializer() = default;

int CTimerSerializer::RoundPeriod(int periodMs)
{
    if (periodMs < 10)
        return 10;
    // In 64 bits so that the largest requests do not overflow.
    long long rounded = (static_cast<long long>(periodMs) + 9) / 10 * 10;
    // The cap is itself a multiple of 10, 2147483640, so the rule for periods holds at the top
    // too.
    if (rounded > INT_MAX)
        rounded = INT_MAX / 10 * 10;
    return static_cast<int>(rounded);
}

void CTimerSerializer::StartTimer(int periodMs, ICommand* command)
{
    if (command == nullptr)
        return;
    const int period = RoundPeriod(periodMs);
    EntryList::iterator it = m_entries.begin();
    while (it != m_entries.end() && it->command != command)
        ++it;
    if (it != m_entries.end()) {
        it->elapsedMs = 0;
        it->periodMs = period;
    } else {
        m_entries.push_back(CEntry{command, 0, period});
    }
    UpdateTick();
}

void CTimerSerializer::StopTimer(ICommand* command, bool deleteCommand)
{
    if (command == nullptr)
        return;
    EntryList::iterator it = m_entries.begin();
    while (it != m_entries.end() && it->command != command)
        ++it;
    if (it != m_entries.end()) {
        // Erasing invalidates iterators to this entry, so a pass under way in Execute must step
        // off it first.
        if (it == m_cursor)
            ++m_cursor;
        m_entries.erase(it);
    }
    if (deleteCommand)
        delete command;
    UpdateTick();
}

void CTimerSerializer::UpdateTick()
{
    if (m_entries.empty()) {
        if (m_provider != nullptr)
            m_provider->StopTimer(this, false);
        // No real tick equals -1, so the next StartTimer passes the comparison below and starts
        // the underlying timer again.
        m_tickMs = -1;
        return;
    }
    int tick = m_entries.front().periodMs;
    for (const CEntry& entry : m_entries)
        tick = GreatestCommonDivisor(tick, entry.periodMs);
    if (tick < 10)
        tick = 10;
    if (tick == m_tickMs)
        return;
    m_tickMs = tick;
    if (m_enabled) {
        // Switching off and on hands the new tick to the provider; listeners of the enabled event
        // are notified of both changes.
        SetEnabled(false);
        SetEnabled(true);
    }
}

void CTimerSerializer::Execute()
{
    const int tick = m_tickMs;
    if (tick <= 0)
        return;
    m_cursor = m_entries.begin();
    while (m_cursor != m_entries.end()) {
        // The cursor moves on first: the command may stop timers, its own
        // included, and StopTimer keeps the cursor valid.
        CEntry& entry = *m_cursor;
        ++m_cursor;
        const long long elapsed = static_cast<long long>(entry.elapsedMs) + tick;
        if (elapsed >= entry.periodMs) {
            // Reset before the command runs, because the command may stop its own timer and so
            // free this entry.
            entry.elapsedMs = 0;
            entry.command->Execute();
        } else {
            entry.elapsedMs = static_cast<int>(elapsed);
        }
    }
}

void CTimerSerializer::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_provider != nullptr) {
        if (m_enabled && m_tickMs != -1)
            m_provider->StartTimer(m_tickMs, this);
        else
            m_provider->StopTimer(this, false);
    }
    m_enabledChanged.Notify();
}

bool CTimerSerializer::IsEnabled() const
{
    return m_enabled;
}

Core::IEventProvider& CTimerSerializer::GetEnabledChangedEvent() const
{
    return m_enabledChanged;
}

void CTimerSerializer::ResetElapsedTimes()
{
    for (CEntry& entry : m_entries)
        entry.elapsedMs = 0;
}

void CTimerSerializer::SetTimerProvider(ITimerProvider* provider)
{
    // Disabling first takes this object off the old provider while m_provider still points to it.
    SetEnabled(false);
    m_provider = provider;
    SetEnabled(true);
}

} // namespace Tavrel::System
