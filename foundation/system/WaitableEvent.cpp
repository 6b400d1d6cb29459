#include "foundation/system/WaitableEvent.h"

#include <cerrno>

namespace Tavrel {
namespace System {

namespace {

void InitCondition(pthread_cond_t& condition)
{
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&condition, &attributes);
    pthread_condattr_destroy(&attributes);
}

// Waits on the condition until flag is set or the absolute monotonic
// deadline passes. Returns true when it was set, false when the deadline
// passed first or the wait failed. The caller holds the mutex.
bool WaitForFlagUntil(pthread_cond_t& condition, pthread_mutex_t& mutex, const bool& flag, const timespec& deadline)
{
    while (!flag)
    {
        // A wake-up that finds the flag still clear waits again until the
        // deadline, so a true result always means the flag was set.
        const int result = pthread_cond_timedwait(&condition, &mutex, &deadline);
        if (result == ETIMEDOUT)
            return flag;
        if (result != 0)
            return false;
    }
    return true;
}

// As above with a time-out relative to now; negative waits without limit.
bool WaitForFlag(pthread_cond_t& condition, pthread_mutex_t& mutex, const bool& flag, int timeoutMs)
{
    if (flag)
        return true;

    if (timeoutMs < 0)
    {
        while (!flag)
        {
            if (pthread_cond_wait(&condition, &mutex) != 0)
                return false;
        }
        return true;
    }

    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return WaitForFlagUntil(condition, mutex, flag, AddTimeout(now, timeoutMs));
}

} // namespace

timespec AddTimeout(const timespec& now, int timeoutMs)
{
    timespec deadline;
    deadline.tv_sec = now.tv_sec + timeoutMs / 1000;
    long nanoseconds = now.tv_nsec + static_cast<long>(timeoutMs % 1000) * 1000000L;
    if (nanoseconds >= 1000000000L)
    {
        nanoseconds -= 1000000000L;
        deadline.tv_sec += 1;
    }
    deadline.tv_nsec = nanoseconds;
    return deadline;
}

// ---------------------------------------------------------------------------
// CEvent

CEvent::CEvent(bool initialState) : m_state(initialState)
{
    InitCondition(m_condition);
    pthread_mutex_init(&m_mutex, nullptr);
}

CEvent::~CEvent()
{
    pthread_cond_destroy(&m_condition);
    pthread_mutex_destroy(&m_mutex);
}

bool CEvent::Set()
{
    pthread_mutex_lock(&m_mutex);
    m_state = true;
    const bool result = pthread_cond_broadcast(&m_condition) == 0;
    pthread_mutex_unlock(&m_mutex);
    return result;
}

bool CEvent::Reset()
{
    pthread_mutex_lock(&m_mutex);
    m_state = false;
    pthread_mutex_unlock(&m_mutex);
    return true;
}

bool CEvent::Wait(int timeoutMs)
{
    pthread_mutex_lock(&m_mutex);
    const bool result = WaitForFlag(m_condition, m_mutex, m_state, timeoutMs);
    pthread_mutex_unlock(&m_mutex);
    return result;
}

// ---------------------------------------------------------------------------
// CWaitableEvent

CWaitableEvent::CWaitableEvent(bool initialFlag) : m_flag(initialFlag)
{
    InitCondition(m_condition);
    pthread_mutex_init(&m_mutex, nullptr);
}

CWaitableEvent::~CWaitableEvent()
{
    pthread_cond_destroy(&m_condition);
    pthread_mutex_destroy(&m_mutex);
}

bool CWaitableEvent::Signal()
{
    pthread_mutex_lock(&m_mutex);
    m_flag = true;
    const bool result = pthread_cond_signal(&m_condition) == 0;
    pthread_mutex_unlock(&m_mutex);
    return result;
}

bool CWaitableEvent::Wait(int timeoutMs)
{
    pthread_mutex_lock(&m_mutex);
    const bool result = WaitForFlag(m_condition, m_mutex, m_flag, timeoutMs);
    if (result)
        m_flag = false;
    pthread_mutex_unlock(&m_mutex);
    return result;
}

bool CWaitableEvent::WaitUntil(const timespec& deadline)
{
    pthread_mutex_lock(&m_mutex);
    const bool result = WaitForFlagUntil(m_condition, m_mutex, m_flag, deadline);
    if (result)
        m_flag = false;
    pthread_mutex_unlock(&m_mutex);
    return result;
}

} // namespace System
} // namespace Tavrel
