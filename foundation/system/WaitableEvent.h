#pragma once

// Event objects for waiting across threads:
// - CEvent: a manual-reset event; Set releases every waiter and the state
//   stays set until Reset.
// - CWaitableEvent: an auto-reset event; Signal releases one waiter (or the
//   next caller of Wait), and a successful Wait consumes the flag.
// Wait(timeoutMs) waits without limit for a negative time-out. It returns
// true when the state was set and false when the time-out passed first (or the
// wait failed). Deadlines are measured on the monotonic clock, so changes of
// the time of day do not shorten or stretch a wait.

#include <pthread.h>
#include <time.h>

namespace Tavrel {
namespace System {

// The absolute deadline timeoutMs (>= 0) after now, with the nanoseconds
// carried into the seconds.
timespec AddTimeout(const timespec& now, int timeoutMs);

class CEvent
{
public:
    explicit CEvent(bool initialState = false);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;
    virtual ~CEvent();

    // Sets the state and wakes all waiters; true when the wake-up succeeded.
    bool Set();
    // Clears the state; returns true.
    bool Reset();
    // Waits until the state is set; leaves the state unchanged.
    bool Wait(int timeoutMs);

private:
    pthread_cond_t m_condition;
    pthread_mutex_t m_mutex;
    bool m_state;
};

class CWaitableEvent
{
public:
    explicit CWaitableEvent(bool initialFlag = false);
    CWaitableEvent(const CWaitableEvent&) = delete;
    CWaitableEvent& operator=(const CWaitableEvent&) = delete;
    virtual ~CWaitableEvent();

    // Sets the flag and wakes one waiter; true when the wake-up succeeded.
    bool Signal();
    // Waits until the flag is set and clears it.
    bool Wait(int timeoutMs);
    // The same with an absolute deadline on the monotonic clock, so that a
    // caller who knows when it must wake is not limited to whole milliseconds.
    bool WaitUntil(const timespec& deadline);

private:
    pthread_cond_t m_condition;
    pthread_mutex_t m_mutex;
    bool m_flag;
};

} // namespace System
} // namespace Tavrel
