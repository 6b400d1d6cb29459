#include "platform/testing/Driver.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/corefoundation/Timer.h"

namespace Tavrel {
namespace Platform {
namespace Testing {

namespace {
// How long RunUntil waits in real time for other threads when no timer is due.
const double kRealTimeWait = 10.0;
// How often, in real time, it asks the condition again meanwhile.
const double kConditionPoll = 0.001;
} // namespace

void Advance(int milliseconds, const char* mode)
{
    const CFAbsoluteTime end = CFAbsoluteTimeGetCurrent() + milliseconds / 1000.0;
    for (;;)
    {
        const CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
        if (now >= end)
            break;
        const CFRunLoopRunResult result =
            CFRunLoopRunInMode(mode != nullptr ? mode : kCFRunLoopDefaultMode, end - now, false);
        if (result == kCFRunLoopRunFinished)
            break;
    }
    AdvanceVirtualClockTo(end);
}

bool RunUntil(const std::function<bool()>& condition, int capMilliseconds)
{
    const CFAbsoluteTime end = CFAbsoluteTimeGetCurrent() + capMilliseconds / 1000.0;
    for (;;)
    {
        if (condition())
            return true;
        const CFRunLoopRunResult result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.0, true);
        if (condition())
            return true;
        // One thing done: more may be waiting.
        if (result == kCFRunLoopRunHandledSource)
            continue;
        const CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
        if (now >= end)
            return false;
        const CFAbsoluteTime next = CFRunLoopGetNextTimerFireDate(CFRunLoopGetMain(), kCFRunLoopDefaultMode);
        if (next != 0.0 && next <= end)
        {
            // Virtual time moves on to the next timer, which fires.
            CFRunLoopRunInMode(kCFRunLoopDefaultMode, std::max(0.0, next - now), true);
            continue;
        }
        // Nothing is due before the cap: only another thread can help. It
        // may wake the loop, or only change what the condition reads (a
        // flag set once a call it posted has come back), so the condition
        // is asked again every millisecond while the wait lasts.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(kRealTimeWait);
        bool woken = false;
        while (!woken && std::chrono::steady_clock::now() < giveUp)
        {
            woken = WaitForRunLoopWakeUp(kConditionPoll);
            if (!woken && condition())
                return true;
        }
        if (!woken)
        {
            AdvanceVirtualClockTo(end);
            return condition();
        }
    }
}

CMessageRecorder::CMessageRecorder(std::function<void(const CMessage&)> callback) : m_callback(std::move(callback))
{
    SetMessageSink(&CMessageRecorder::Sink, this);
}

CMessageRecorder::~CMessageRecorder() { SetMessageSink(nullptr, nullptr); }

void CMessageRecorder::Sink(EMessageLevel level, const char* text, void* context)
{
    CMessageRecorder* recorder = static_cast<CMessageRecorder*>(context);
    CMessage message{level, text};
    {
        std::lock_guard<std::mutex> guard(recorder->m_lock);
        recorder->m_messages.push_back(message);
    }
    if (recorder->m_callback)
        recorder->m_callback(message);
}

std::vector<CMessageRecorder::CMessage> CMessageRecorder::GetMessages() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_messages;
}

int CMessageRecorder::Count(EMessageLevel level, const char* part) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    int count = 0;
    for (const CMessage& message : m_messages)
    {
        if (message.level == level && message.text.find(part) != std::string::npos)
            ++count;
    }
    return count;
}

void CMessageRecorder::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_messages.clear();
}

} // namespace Testing
} // namespace Platform
} // namespace Tavrel
