#pragma once

#include <list>

#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/Enable.h"
#include "foundation/system/TimerProvider.h"

namespace Tavrel::System {

// Multiplexes coarse timers (multiples of 10 ms) onto one timer of an
// underlying provider, which ticks at the greatest common divisor of their
// periods. It has no lock: ticks arrive on the provider's thread, and the
// other operations must run on that thread too (or be kept apart from the
// ticks by the caller).
class CTimerSerializer : public Core::ICommand, public ITimerProvider, public Core::IEnable {
public:
    explicit CTimerSerializer(ITimerProvider* provider);
    // Does not stop the underlying timer: disable the serializer (or stop
    // the provider) first.
    ~CTimerSerializer() override;

    CTimerSerializer(const CTimerSerializer&) = delete;
    CTimerSerializer& operator=(const CTimerSerializer&) = delete;

    // One tick of the underlying timer.
    void Execute() override;

    // Starting a command that is already timed restarts its entry with the
    // new period and no elapsed time.
    void StartTimer(int periodMs, Core::ICommand* command) override;
    void StopTimer(Core::ICommand* command, bool deleteCommand) override;

    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override;
    Core::IEventProvider& GetEnabledChangedEvent() const override;

    void ResetElapsedTimes();
    void SetTimerProvider(ITimerProvider* provider);

    // The period an entry gets for a requested period: the next multiple of
    // 10 ms, at least 10.
    static int RoundPeriod(int periodMs);

private:
    struct CEntry {
        Core::ICommand* command;
        int elapsedMs;
        int periodMs;
    };
    typedef std::list<CEntry> EntryList;

    // Recomputes the tick from the remaining periods and restarts the
    // underlying timer when it changed.
    void UpdateTick();

    EntryList m_entries;
    EntryList::iterator m_cursor; // the entry Execute visits next
    int m_tickMs;                 // -1: no tick, no entries
    ITimerProvider* m_provider;
    bool m_enabled;
    mutable Core::CEventProvider m_enabledChanged;
};

} // namespace Tavrel::System
