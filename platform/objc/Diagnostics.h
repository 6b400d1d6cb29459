#pragma once

// Diagnostics of the platform frameworks: misuse that the frameworks survive
// but that is a fault of their caller (a message whose signature does not
// match the method, an autorelease with no pool in place, disposing a class
// that objects still have) is reported here, never silently ignored.
//
// By default messages go to standard error. A test driver installs its own
// sink, which fails the running test on an error.

namespace Tavrel {
namespace Platform {

enum class EMessageLevel
{
    kWarning,
    kError
};

typedef void (*MessageSink)(EMessageLevel level, const char* text, void* context);

// Installs the sink that receives every message from now on; null restores
// standard error. Any thread may report; the sink is called on the
// reporting thread, never while a lock of the frameworks is held.
void SetMessageSink(MessageSink sink, void* context);

// printf-style; the text is cut at 1,000 characters.
void ReportMessage(EMessageLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The text as it stands, however long (an alert's text that nobody could
// read on a screen).
void ReportText(EMessageLevel level, const char* text);

} // namespace Platform
} // namespace Tavrel
