#pragma once

// The system's log: where the system writes what a user looking into a
// failure would want to read and no caller reports otherwise (a picture that
// could not be decoded, and the decoder's reason). On this platform it is
// syslog (facility user, the program's name as identity); nothing goes to
// standard error, which belongs to the host program.
//
// A test installs a sink of its own and reads the messages there instead.
// Any thread may log; the sink is called on the logging thread.

namespace Tavrel {
namespace System {

enum class ESystemLogLevel
{
    kError,
    kWarning
};

typedef void (*SystemLogSink)(ESystemLogLevel level, const char* text, void* context);

// Messages go to the sink from now on; null goes back to the system's log.
void SetSystemLogSink(SystemLogSink sink, void* context);

// printf-style; the text is cut at 1,000 characters.
void LogToSystem(ESystemLogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace System
} // namespace Tavrel
