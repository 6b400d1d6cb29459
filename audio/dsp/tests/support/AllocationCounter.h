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
// GetBytes gives the bytes asked for, so that tests can bound what an
// initialisation reserves. Read the count into a variable before asserting:
// the assertion itself may allocate.

namespace Tavrel {
namespace Testing {

// Allocations made by the calling thread since it started.
long long GetThreadAllocationsCount();
// Bytes those allocations asked for (releases are not subtracted).
long long GetThreadAllocatedBytes();

// Allocations made by the constructing thread since construction.
class CScopedAllocationCounter
{
public:
    CScopedAllocationCounter() : m_start(GetThreadAllocationsCount()), m_startBytes(GetThreadAllocatedBytes()) {}
    CScopedAllocationCounter(const CScopedAllocationCounter&) = delete;
    CScopedAllocationCounter& operator=(const CScopedAllocationCounter&) = delete;

    long long GetCount() const { return GetThreadAllocationsCount() - m_start; }
    long long GetBytes() const { return GetThreadAllocatedBytes() - m_startBytes; }
    void Restart()
    {
        m_start = GetThreadAllocationsCount();
        m_startBytes = GetThreadAllocatedBytes();
    }

private:
    long long m_start;
    long long m_startBytes;
};

} // namespace Testing
} // namespace Tavrel
