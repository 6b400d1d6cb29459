/*
 * Runs a callback on a POSIX thread: Start passes the object to the static Body, which records the
 * handle and makes the call. CCommandThread takes the same route with itself as the argument and
 * executes its command. m_joinable tells whether a thread still has to be joined or detached; it
 * is not atomic, so calls that use it must not overlap.
 */
#include "foundation/system/Thread.h"

#include <sched.h>

namespace Tavrel {
namespace System {

CThread::CThread(Callback callback, void* argument, bool startNow)
    : m_handle(ThreadHandle()), m_argument(argument), m_callback(callback), m_joinable(false)
{
    if (startNow)
        Start();
}

CThread::~CThread()
{
    m_callback = nullptr;
    if (m_joinable)
        pthread_detach(m_handle.load());
}

int CThread::Start()
{
    if (m_joinable)
    {
        pthread_detach(m_handle.load());
        m_joinable = false;
    }
    ThreadHandle handle;
    // The new thread works on this object directly, so the object must outlive the body. If
    // creation fails, m_joinable stays false and Join has nothing to wait for.
    const int status = pthread_create(&handle, nullptr, &CThread::Body, this);
    if (status == 0)
    {
        m_handle.store(handle);
        m_joinable = true;
    }
    return status;
}

void CThread::Cancel()
{
    if (m_joinable)
        pthread_cancel(m_handle.load());
}

bool CThread::IsCurrentThread()
{
    const ThreadHandle handle = m_handle.load();
    // A value-initialised handle means no thread was started, and it is ruled out before the
    // comparison.
    return handle != ThreadHandle() && pthread_equal(handle, pthread_self()) != 0;
}

bool CThread::Join(int timeoutMs)
{
    if (timeoutMs != -1 || !m_joinable)
        return false;
    if (pthread_join(m_handle.load(), nullptr) != 0)
        return false;
    // Joining or detaching the same thread again would be undefined. The handle itself is kept, so
    // GetHandle still returns it.
    m_joinable = false;
    return true;
}

ThreadHandle CThread::GetHandle()
{
    return m_handle.load();
}

void* CThread::Body(void* self)
{
    CThread* thread = static_cast<CThread*>(self);
    // The creator stores the same handle once pthread_create returns; storing
    // it here as well lets the body ask IsCurrentThread at once.
    thread->m_handle.store(pthread_self());
    if (thread->m_callback != nullptr)
        thread->m_callback(thread->m_argument);
    return nullptr;
}

ThreadHandle CThread::GetCurrentThreadHandle()
{
    return pthread_self();
}

bool CThread::JoinThread(ThreadHandle handle)
{
    return pthread_join(handle, nullptr) == 0;
}

bool CThread::IsSameThread(ThreadHandle a, ThreadHandle b)
{
    return pthread_equal(a, b) != 0;
}

bool CThread::SetThreadPriority(ThreadHandle handle, float fraction)
{
    int policy = 0;
    sched_param parameters;
    if (pthread_getschedparam(handle, &policy, &parameters) != 0)
        return false;
    const int minimum = sched_get_priority_min(policy);
    const int maximum = sched_get_priority_max(policy);
    // With a range of 1 to 99, a fraction of 0.5 gives 1 + 49 = 50. The fraction is not clamped,
    // so callers keep it within 0 to 1. A policy whose minimum equals its maximum gets the same
    // priority for every fraction.
    parameters.sched_priority = minimum + static_cast<int>(static_cast<float>(maximum - minimum) * fraction);
    return pthread_setschedparam(handle, policy, &parameters) == 0;
}

// ---------------------------------------------------------------------------
// CCommandThread

CCommandThread::CCommandThread(Core::ICommand* command, bool owned, bool startNow)
    : CThread(&CCommandThread::RunCommand, this, false), m_command(command, owned)
{
    // The base is told not to start, because its constructor runs before m_command exists and the
    // new thread could read the member too early.
    if (startNow)
        Start();
}

CCommandThread::~CCommandThread() = default;

void CCommandThread::RunCommand(void* self)
{
    // The constructor passed a CCommandThread pointer as void*, so it must be cast back to exactly
    // that type.
    Core::ICommand* command = static_cast<CCommandThread*>(self)->m_command.Get();
    if (command != nullptr)
        command->Execute();
}

} // namespace System
} // namespace Tavrel
