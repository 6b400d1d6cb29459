#pragma once

// Counts the blocks operator new hands out and gets back while counting is
// on, so that a test can see that a failed build leaves nothing behind and a
// deleted object takes everything with it.
//
// This header replaces the program's global operator new and delete: include
// it in exactly one source file of a test program.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <new>

namespace Tavrel {
namespace Math {
namespace Testing {
namespace CountedAllocations {

inline std::atomic<bool>& Counting()
{
    static std::atomic<bool> counting(false);
    return counting;
}

inline std::atomic<long>& Allocations()
{
    static std::atomic<long> allocations(0);
    return allocations;
}

inline std::atomic<long>& Releases()
{
    static std::atomic<long> releases(0);
    return releases;
}

inline void* Allocate(std::size_t size)
{
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr)
        throw std::bad_alloc();
    if (Counting().load(std::memory_order_relaxed))
        ++Allocations();
    return block;
}

inline void Release(void* block)
{
    if (block == nullptr)
        return;
    if (Counting().load(std::memory_order_relaxed))
        ++Releases();
    std::free(block);
}

// Runs `action` once uncounted (so that first-use initialisation and shared
// instances do not count), then once counted.
inline void CountSecondRun(const std::function<void()>& action)
{
    action();
    Allocations() = 0;
    Releases() = 0;
    Counting() = true;
    action();
    Counting() = false;
}

} // namespace CountedAllocations

// Live blocks of operator new left by `action`.
inline long BlocksLeftBy(const std::function<void()>& action)
{
    CountedAllocations::CountSecondRun(action);
    return CountedAllocations::Allocations() - CountedAllocations::Releases();
}

// Blocks allocated while `action` runs, given back or not.
inline long BlocksMadeBy(const std::function<void()>& action)
{
    CountedAllocations::CountSecondRun(action);
    return CountedAllocations::Allocations();
}

} // namespace Testing
} // namespace Math
} // namespace Tavrel

void* operator new(std::size_t size) { return Tavrel::Math::Testing::CountedAllocations::Allocate(size); }
void* operator new[](std::size_t size) { return Tavrel::Math::Testing::CountedAllocations::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return Tavrel::Math::Testing::CountedAllocations::Allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { Tavrel::Math::Testing::CountedAllocations::Release(block); }
void operator delete[](void* block) noexcept { Tavrel::Math::Testing::CountedAllocations::Release(block); }
void operator delete(void* block, std::size_t) noexcept { Tavrel::Math::Testing::CountedAllocations::Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Tavrel::Math::Testing::CountedAllocations::Release(block); }
