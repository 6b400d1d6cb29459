#pragma once

// Locks: the lock interface, the recursive priority-inheriting mutex that
// implements it, and the scope guard. The audio thread, the message-loop
// threads and the GUI thread meet on these locks, so a lower-priority holder
// borrows the priority of the audio thread that waits for it.

#include <pthread.h>

namespace Tavrel {
namespace Core {

class ILock
{
public:
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual ~ILock() = default;
};

// Locks in its constructor, unlocks the same lock when it goes out of scope.
class CAutoLock
{
public:
    explicit CAutoLock(ILock& lock) : m_lock(&lock) { m_lock->Lock(); }
    explicit CAutoLock(ILock* lock) : m_lock(lock)
    {
        if (m_lock != nullptr)
            m_lock->Lock();
    }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

    virtual ~CAutoLock()
    {
        if (m_lock != nullptr)
            m_lock->Unlock();
    }

private:
    ILock* m_lock;
};

} // namespace Core

namespace System {

// A recursive mutex with priority inheritance: a thread may lock it again
// while it holds it and must unlock it as many times.
class CCriticalSection : public virtual Core::ILock
{
public:
    CCriticalSection();
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;
    ~CCriticalSection() override;

    void Lock() override;
    void Unlock() override;
    // True when the mutex was taken without waiting (also when the calling
    // thread already holds it), false when another thread holds it.
    virtual bool TryLock();

    // The underlying mutex, for inspection of its attributes.
    pthread_mutex_t* GetNativeHandle() { return &m_mutex; }

private:
    pthread_mutex_t m_mutex;
};

// A critical section carrying one bool that its users read and write while
// they hold the lock.
class CLockableBool : public CCriticalSection
{
public:
    explicit CLockableBool(bool value = true) : m_value(value) {}

    bool GetValue() const { return m_value; }
    void SetValue(bool value) { m_value = value; }

private:
    bool m_value;
};

} // namespace System
} // namespace Tavrel
