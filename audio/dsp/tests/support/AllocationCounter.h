#pragma once

// Counts the allocations a thread makes through the global operator new
// family (replaced in AllocationCounter.cpp for every audio test program), so
// that tests can show a per-block path allocates nothing:
//
//     CScopedAllocationCounter counter;
//     ProcessBlock();
//     const long long allocations = counter.GetCount();
//     EXPECT_EQ(allocations, 0);
//
// Read the count into a variable before asserting: the assertion itself may
// allocate.

namespace Tavrel {
namespace Testing {

// Allocations made by the calling thread since it started.
long long GetThreadAllocationsCount();

// Allocations made by the constructing thread since construction.
class CScopedAllocationCounter
{
public:
    CScopedAllocationCounter() : m_start(GetThreadAllocationsCount()) {}
    CScopedAllocationCounter(const CScopedAllocationCounter&) = delete;
    CScopedAllocationCounter& operator=(const CScopedAllocationCounter&) = delete;

    long long GetCount() const { return GetThreadAllocationsCount() - m_start; }
    void Restart() { m_start = GetThreadAllocationsCount(); }

private:
    long long m_start;
};

} // namespace Testing
} // namespace Tavrel
