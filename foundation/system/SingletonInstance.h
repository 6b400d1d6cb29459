#pragma once

#include <new>

namespace Tavrel::System {

// Reference-counted holder of one process-wide instance of T. The first
// holder that needs the instance creates it, the last one to release it
// deletes it. Count and instance are shared by every holder of the same T and
// changed only under one shared lock (TLock: Lock/Unlock, recursive), so
// holders acquired and released on different threads never make two
// instances nor delete one still in use.
template <class T, class TLock>
class TSingletonInstance {
public:
    TSingletonInstance() : m_instance(nullptr) {}
    ~TSingletonInstance() { Release(); }

    TSingletonInstance(const TSingletonInstance&) = delete;
    TSingletonInstance& operator=(const TSingletonInstance&) = delete;

    // The shared instance; acquires a reference on first use by this holder.
    T* Get()
    {
        if (!m_instance) {
            TLock& lock = SharedLock();
            lock.Lock();
            if (SharedCount()++ == 0)
                SharedInstance() = new T();
            m_instance = SharedInstance();
            lock.Unlock();
        }
        return m_instance;
    }
    T* operator->() { return Get(); }
    T& operator*() { return *Get(); }

    // Gives this holder's reference back (the last one deletes the instance).
    void Release()
    {
        if (!m_instance)
            return;
        TLock& lock = SharedLock();
        lock.Lock();
        m_instance = nullptr;
        if (--SharedCount() == 0) {
            T* instance = SharedInstance();
            SharedInstance() = nullptr;
            delete instance;
        }
        lock.Unlock();
    }

private:
    // Never destroyed, so that holders released by static destructors in any
    // order still find their lock. It lives in the image's own static
    // storage, not on the heap: a plug-in that carries this code and is
    // unloaded takes its lock with it instead of leaving it behind.
    static TLock& SharedLock()
    {
        alignas(TLock) static unsigned char storage[sizeof(TLock)];
        static TLock* lock = new (storage) TLock();
        return *lock;
    }
    static T*& SharedInstance()
    {
        static T* instance = nullptr;
        return instance;
    }
    static int& SharedCount()
    {
        static int count = 0;
        return count;
    }

    T* m_instance;
};

} // namespace Tavrel::System
