/*
 * Counts blocks, bytes and releases for each thread and can make one chosen allocation fail. The
 * operator new forms end in Allocate or AllocateAligned, the delete forms in Release. The counters
 * are thread-local, so they need no lock, and a block freed on another thread counts as a release
 * there. CScopedAllocationFailure keeps its state in the same thread-locals, not in the object, so
 * a second one on a thread replaces the first one's setting.
 */
#include "AllocationCounter.h"

// Replaces every form of the global operator new and delete. Allocation goes
// to malloc (posix_memalign for over-aligned types) and release to free, so
// the replacement stays consistent for any mix of forms, and the sanitizers
// still see every block through their malloc interceptors.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Initial-exec TLS with constant initialisation: reading it never allocates
// and needs no guard, even inside the allocator on a brand-new thread.
__attribute__((tls_model("initial-exec"))) thread_local long long t_allocations = 0;
__attribute__((tls_model("initial-exec"))) thread_local long long t_releases = 0;
// The value of t_allocations at which the next allocation fails; -1: none.
__attribute__((tls_model("initial-exec"))) thread_local long long t_failAt = -1;
// Outlives Disarm, so a test can still ask after the fact; the next CScopedAllocationFailure
// resets it.
__attribute__((tls_model("initial-exec"))) thread_local bool t_failed = false;

// True (once) when this allocation is the one chosen to fail.
bool ChosenToFail()
{
    if (t_failAt < 0 || t_allocations != t_failAt)
        return false;
    // A refused allocation is not counted, so t_allocations stays equal to t_failAt; without this
    // reset each later allocation would fail too.
    t_failAt = -1;
    t_failed = true;
    return true;
}

// One function serves both allocators, because free also accepts blocks from posix_memalign.
void Release(void* block) noexcept
{
    if (block == nullptr)
        return;
    ++t_releases;
    std::free(block);
}
__attribute__((tls_model("initial-exec"))) thread_local long long t_bytes = 0;

void* Allocate(std::size_t size)
{
    if (ChosenToFail())
        throw std::bad_alloc();
    // malloc(0) may answer null, which would look like exhausted memory, while operator new must
    // give a non-null pointer. An empty request therefore counts as 1 byte.
    if (size == 0)
        size = 1;
    for (;;)
    {
        if (void* block = std::malloc(size))
        {
            // Counted only once the block exists, so retries after the new handler do not inflate
            // the numbers.
            ++t_allocations;
            t_bytes += static_cast<long long>(size);
            return block;
        }
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        // The handler may free memory and return, which leads to another try, or throw, which
        // leaves the loop.
        handler();
    }
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (ChosenToFail())
        throw std::bad_alloc();
    if (size == 0)
        size = 1;
    std::size_t align = static_cast<std::size_t>(alignment);
    // posix_memalign demands a power of two that is a multiple of the pointer size; with 8-byte
    // pointers an alignment of 4 is raised to 8.
    if (align < sizeof(void*))
        align = sizeof(void*);
    for (;;)
    {
        void* block = nullptr;
        if (posix_memalign(&block, align, size) == 0)
        {
            ++t_allocations;
            t_bytes += static_cast<long long>(size);
            return block;
        }
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

// Turns any exception from the allocator, including one thrown by a new handler, into null. Going
// through the throwing path keeps the counting and the chosen failure the same for the nothrow
// forms.
template <class F>
void* NoThrow(F allocate) noexcept
{
    try
    {
        return allocate();
    }
    catch (...)
    {
        return nullptr;
    }
}

} // namespace

namespace Tavrel {
namespace Testing {

long long GetThreadAllocationsCount() { return t_allocations; }
long long GetThreadReleasesCount() { return t_releases; }

CScopedAllocationFailure::CScopedAllocationFailure(long long n)
{
    t_failed = false;
    // With 10 allocations so far and n = 2 the mark is 12: two more succeed, and the third is
    // refused when it finds the count at 12. A negative n arms nothing.
    t_failAt = n >= 0 ? t_allocations + n : -1;
}

void CScopedAllocationFailure::Disarm() { t_failAt = -1; }

bool CScopedAllocationFailure::HasFailed() const { return t_failed; }

long long GetThreadAllocatedBytes() { return t_bytes; }

} // namespace Testing
} // namespace Tavrel

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return NoThrow([size] { return Allocate(size); });
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return NoThrow([size] { return Allocate(size); });
}
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NoThrow([size, alignment] { return AllocateAligned(size, alignment); });
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NoThrow([size, alignment] { return AllocateAligned(size, alignment); });
}

// The size and alignment that some forms receive are ignored, since free needs neither.
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { Release(block); }
