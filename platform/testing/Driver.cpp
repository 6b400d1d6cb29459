#include "platform/testing/Driver.h"

#include <cstring>

#include "platform/corefoundation/RunLoop.h"

namespace Tavrel {
namespace Platform {
namespace Testing {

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
        const CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
        if (now >= end)
            return false;
        if (CFRunLoopRunInMode(kCFRunLoopDefaultMode, end - now, true) == kCFRunLoopRunFinished)
            return condition();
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
