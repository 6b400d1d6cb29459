/*
 * Formats diagnostics and passes them to one process-wide sink, or to standard error when none is
 * set. ReportMessage goes through ReportText, which copies the sink and its context as a pair
 * under the lock and calls the sink after letting go, so a sink may itself report or install
 * another.
 */
#include "platform/objc/Diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace Tavrel {
namespace Platform {

namespace {

struct CSinkSlot
{
    std::mutex lock;
    MessageSink sink = nullptr;
    void* context = nullptr;
};

// Never destroyed: objects may report while the process's statics go.
CSinkSlot& GetSlot()
{
    static CSinkSlot* slot = new CSinkSlot;
    return *slot;
}

} // namespace

void SetMessageSink(MessageSink sink, void* context)
{
    CSinkSlot& slot = GetSlot();
    std::lock_guard<std::mutex> guard(slot.lock);
    slot.sink = sink;
    slot.context = context;
}

void ReportMessage(EMessageLevel level, const char* format, ...)
{
    // Room for 1,000 characters and the ending zero; vsnprintf cuts longer text and still ends it.
    char text[1001];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    ReportText(level, text);
}

void ReportText(EMessageLevel level, const char* text)
{
    if (text == nullptr)
        text = "";
    MessageSink sink;
    void* context;
    {
        CSinkSlot& slot = GetSlot();
        std::lock_guard<std::mutex> guard(slot.lock);
        sink = slot.sink;
        context = slot.context;
    }
    if (sink != nullptr)
        sink(level, text, context);
    else
        std::fprintf(stderr, "%s: %s\n", level == EMessageLevel::kError ? "error" : "warning", text);
}

} // namespace Platform
} // namespace Tavrel
