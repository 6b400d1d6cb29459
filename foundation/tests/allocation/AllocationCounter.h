#pragma once

// Counts the allocations a thread makes through the global operator new
// family (replaced in AllocationCounter.cpp, which test programs link through
// the tavrel_allocation_counter target), so that tests can show a per-block
// path allocates nothing:
//
//     CScopedAllocationCounter counter;
//     ProcessBlock();
//     const long long allocations = counter.GetCount();
//     EXPECT_EQ(allocations, 0);
//
// GetBytes gives the bytes asked for, so that tests can bound what an
// initialisation reserves. Read the count into a variable before asserting:
// the assertion itself may allocate.

namespace Tavrel {
namespace Testing {

// Allocations made by the calling thread since it started.
long long GetThreadAllocationsCount();
// Blocks the calling thread gave back (deleting null does not count).
long long GetThreadReleasesCount();
// Bytes those allocations asked for (releases are not subtracted).
long long GetThreadAllocatedBytes();

// Allocations made by the constructing thread since construction, and the
// blocks it gave back meanwhile. Allocations equal to releases over a scope
// show that the scope leaked nothing it allocated (as long as it frees
// nothing allocated before).
class CScopedAllocationCounter
{
public:
    CScopedAllocationCounter()
        : m_start(GetThreadAllocationsCount()), m_releasesStart(GetThreadReleasesCount()),
          m_startBytes(GetThreadAllocatedBytes())
    {
    }
    CScopedAllocationCounter(const CScopedAllocationCounter&) = delete;
    CScopedAllocationCounter& operator=(const CScopedAllocationCounter&) = delete;

    long long GetCount() const { return GetThreadAllocationsCount() - m_start; }
    long long GetReleasesCount() const { return GetThreadReleasesCount() - m_releasesStart; }
    long long GetBytes() const { return GetThreadAllocatedBytes() - m_startBytes; }
    void Restart()
    {
        m_start = GetThreadAllocationsCount();
        m_releasesStart = GetThreadReleasesCount();
        m_startBytes = GetThreadAllocatedBytes();
    }

private:
    long long m_start;
    long long m_releasesStart;
    long long m_startBytes;
};

// Makes allocation number `n` of the calling thread from now on fail (0: the
// next one): the throwing forms of operator new throw std::bad_alloc, the
// nothrow forms answer null. Only that one fails; the destructor (or
// Disarm) cancels a failure that has not happened.
class CScopedAllocationFailure
{
public:
    explicit CScopedAllocationFailure(long long n);
    CScopedAllocationFailure(const CScopedAllocationFailure&) = delete;
    CScopedAllocationFailure& operator=(const CScopedAllocationFailure&) = delete;
    ~CScopedAllocationFailure() { Disarm(); }

    void Disarm();
    // True once the chosen allocation has failed.
    bool HasFailed() const;
};

} // namespace Testing
} // namespace Tavrel
