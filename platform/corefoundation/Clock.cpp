/*
 * Answers what time it is, either from the system clock or from a stored number that moves only
 * when told to. The flag is atomic so that it can be read without the lock, which guards the
 * number. A change of the virtual time is followed by waking the run loops, so that they look at
 * their timers again.
 */
#include "platform/corefoundation/Clock.h"

#include <atomic>
#include <ctime>
#include <mutex>

#include "platform/corefoundation/RunLoopObjects.h"

namespace Tavrel {
namespace Platform {

namespace {

// Seconds between 1 January 1970 and 1 January 2001.
const double kReferenceDateOffset = 978307200.0;

std::atomic<bool> s_virtual{false};
std::mutex s_virtualLock;
double s_virtualTime = 0.0; // guarded by s_virtualLock

double RealTime()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) - kReferenceDateOffset + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace

bool IsClockVirtual() { return s_virtual.load(std::memory_order_acquire); }

void SetVirtualClock(bool enable, CFAbsoluteTime start)
{
    {
        std::lock_guard<std::mutex> guard(s_virtualLock);
        s_virtualTime = start;
        s_virtual.store(enable, std::memory_order_release);
    }
    // Only after s_virtualLock is released: a run loop reads the time while holding the run-loop
    // lock, which WakeAllRunLoops takes, so waking under s_virtualLock would take the two locks in
    // opposite orders and could deadlock.
    WakeAllRunLoops();
}

void AdvanceVirtualClockTo(CFAbsoluteTime time)
{
    if (!IsClockVirtual())
        return;
    {
        std::lock_guard<std::mutex> guard(s_virtualLock);
        if (time <= s_virtualTime)
            return;
        s_virtualTime = time;
    }
    WakeAllRunLoops();
}

void AdvanceVirtualClock(CFTimeInterval seconds)
{
    if (seconds > 0.0)
        AdvanceVirtualClockTo(CFAbsoluteTimeGetCurrent() + seconds);
}

} // namespace Platform
} // namespace Tavrel

CFAbsoluteTime CFAbsoluteTimeGetCurrent()
{
    using namespace Tavrel::Platform;
    if (IsClockVirtual())
    {
        std::lock_guard<std::mutex> guard(s_virtualLock);
        return s_virtualTime;
    }
    return RealTime();
}
