#pragma once

// The test driver of the platform frameworks: what a test needs to run the
// frameworks headless and deterministically, without a test library.
//
// - Time: tests run on virtual time (platform/corefoundation/Clock.h).
//   Advance lets time pass on the main run loop, firing its timers in order,
//   each at its own date; RunUntil runs the main run loop until a condition
//   holds or a time cap has passed.
// - Diagnostics: a recorder collects the frameworks' messages.
//
// Event builders and the answers to alerts are in platform/testing/Events.h.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/objc/Diagnostics.h"

namespace Tavrel {
namespace Platform {
namespace Testing {

// Lets `milliseconds` of virtual time pass on the main run loop in the
// default mode (or the given mode): every timer due meanwhile fires at its
// date. Ends exactly that much later. Main thread only.
void Advance(int milliseconds, const char* mode = nullptr);

// Runs the main run loop in the default mode until `condition` answers true
// (true), or until `capMilliseconds` of virtual time have passed (false).
// Virtual time moves from timer to timer; when no timer is due before the
// cap, it waits (up to 10 s of real time) for another thread to wake the
// loop or to make the condition true (asked every millisecond meanwhile),
// and gives up when neither happens. The condition is asked first and after
// everything the loop does. Main thread only.
bool RunUntil(const std::function<bool()>& condition, int capMilliseconds);

// While it lives, collects the frameworks' messages instead of printing them,
// and hands each to the callback as well (when one is given).
class CMessageRecorder
{
public:
    struct CMessage
    {
        EMessageLevel level;
        std::string text;
    };

    explicit CMessageRecorder(std::function<void(const CMessage&)> callback = nullptr);
    ~CMessageRecorder();
    CMessageRecorder(const CMessageRecorder&) = delete;
    CMessageRecorder& operator=(const CMessageRecorder&) = delete;

    std::vector<CMessage> GetMessages() const;
    // Messages of that level whose text holds `part` (all of them for "").
    int Count(EMessageLevel level, const char* part = "") const;
    void Clear();

private:
    static void Sink(EMessageLevel level, const char* text, void* context);

    mutable std::mutex m_lock;
    std::vector<CMessage> m_messages;
    std::function<void(const CMessage&)> m_callback;
};

} // namespace Testing
} // namespace Platform
} // namespace Tavrel
