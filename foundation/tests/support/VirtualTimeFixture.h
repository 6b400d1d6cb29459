#pragma once

// A test fixture whose precise watches (CPreciseCPUWatch) read the clock of
// the fixture it builds on: while a test runs, the foundation's tick counter
// follows `Seconds`, so the intervals a widget measures pass in step with
// the run-loop timers that drive it. The base fixture starts and stops that
// clock; this header knows nothing of it, so any fixture with a clock of
// seconds composes with it, e.g.
//
//   class CMyTest
//       : public Tests::TVirtualTimeFixture<Platform::Testing::CPlatformTest, &CFAbsoluteTimeGetCurrent> {};
//
// A plug-in module built with hidden symbols keeps its own tick hook, which
// this fixture does not reach.

#include <cmath>
#include <cstdint>

#include "foundation/system/TickSource.h"

namespace Tavrel::Tests {

template <class Fixture, double (*Seconds)()>
class TVirtualTimeFixture : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        System::SetTickSource(&Ticks);
    }

    void TearDown() override
    {
        System::SetTickSource(nullptr);
        Fixture::TearDown();
    }

    // The clock's seconds as nanosecond ticks.
    static std::uint64_t Ticks() { return static_cast<std::uint64_t>(std::llround(Seconds() * 1e9)); }
};

} // namespace Tavrel::Tests
