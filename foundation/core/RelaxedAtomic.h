#pragma once

// A plain value that one thread sets while others read it, each access
// whole and without ordering: the settings that an audio thread reads while
// a GUI thread or a skin changes them. Copies and assignments take the
// value; nothing is locked or allocated.

#include <atomic>

namespace Tavrel {
namespace Core {

template <class T>
class TRelaxedAtomic
{
public:
    TRelaxedAtomic(T value = T()) : m_value(value) {}
    TRelaxedAtomic(const TRelaxedAtomic& other) : m_value(other.Load()) {}
    TRelaxedAtomic& operator=(const TRelaxedAtomic& other)
    {
        Store(other.Load());
        return *this;
    }
    TRelaxedAtomic& operator=(T value)
    {
        Store(value);
        return *this;
    }

    operator T() const { return Load(); }
    T Load() const { return m_value.load(std::memory_order_relaxed); }
    void Store(T value) { m_value.store(value, std::memory_order_relaxed); }

private:
    std::atomic<T> m_value;
};

} // namespace Core
} // namespace Tavrel
