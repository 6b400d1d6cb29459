/*
 * Formats each message into a stack buffer and passes it to the installed sink, or to syslog when
 * there is none. The sink and its context sit in one mutex-guarded slot, so a logging thread never
 * pairs one sink with another's context.
 */
#include "foundation/system/SystemLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <syslog.h>

namespace Tavrel {
namespace System {

namespace {

struct CSinkSlot
{
    std::mutex lock;
    SystemLogSink sink = nullptr;
    void* context = nullptr;
};

// Never destroyed: statics of other units may log while the process ends.
CSinkSlot& GetSlot()
{
    static CSinkSlot* slot = new CSinkSlot;
    return *slot;
}

} // namespace

void SetSystemLogSink(SystemLogSink sink, void* context)
{
    CSinkSlot& slot = GetSlot();
    std::lock_guard<std::mutex> guard(slot.lock);
    slot.sink = sink;
    slot.context = context;
}

void LogToSystem(ESystemLogLevel level, const char* format, ...)
{
    // 1,000 characters and the terminator; vsnprintf cuts whatever is longer.
    char text[1001];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);

    SystemLogSink sink;
    void* context;
    {
        // Copied out so that the lock is free during the call: a sink may log or replace the sink
        // without deadlocking. A call under way can outlast SetSystemLogSink, so the old context
        // must stay valid until it returns.
        CSinkSlot& slot = GetSlot();
        std::lock_guard<std::mutex> guard(slot.lock);
        sink = slot.sink;
        context = slot.context;
    }
    if (sink != nullptr)
        sink(level, text, context);
    else
        syslog(LOG_USER | (level == ESystemLogLevel::kError ? LOG_ERR : LOG_WARNING), "%s", text);
}

} // namespace System
} // namespace Tavrel
