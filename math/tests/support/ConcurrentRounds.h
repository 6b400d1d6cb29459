#pragma once

// Runs the same rounds of work on several threads at once and checks that no
// thread saw a failure.

#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace Tavrel {
namespace Math {
namespace Testing {

// Each of `threadCount` threads runs `round(thread, round)` for rounds 0 to
// `rounds` - 1; a round returns how many of its checks failed.
inline void ExpectNoFailuresOnThreads(int threadCount, int rounds, const std::function<int(int, int)>& round)
{
    std::vector<int> failures(threadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([t, rounds, &round, &failures] {
            for (int r = 0; r < rounds; ++r)
                failures[t] += round(t, r);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < threadCount; ++t)
        EXPECT_EQ(0, failures[t]) << "thread " << t;
}

} // namespace Testing
} // namespace Math
} // namespace Tavrel
