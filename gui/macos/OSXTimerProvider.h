#pragma once

// The timer provider of native widgets and windows: periodic timers that run
// commands on the thread of the run loop the widget or window lives on. Each
// command gets one run-loop timer, scheduled in the default, modal-panel and
// event-tracking modes, so that it also fires while a modal panel runs and
// while the mouse is tracked. A provider without a run loop keeps its timers
// unscheduled until it gets one. Commands are never owned. Thread of the run
// loop only; no lock.

#include <boost/unordered_map.hpp>

#include "foundation/system/TimerProvider.h"
#include "platform/corefoundation/Timer.h"

namespace Tavrel {
namespace GUI {

class COSXTimerProvider : public System::ITimerProvider
{
public:
    explicit COSXTimerProvider(CFRunLoopRef runLoop = nullptr) : m_runLoop(runLoop) {}
    COSXTimerProvider(const COSXTimerProvider&) = delete;
    COSXTimerProvider& operator=(const COSXTimerProvider&) = delete;
    // Unschedules and releases every timer; deletes no command.
    ~COSXTimerProvider() override;

    // Starts or restarts the command's timer; a period of 0 fires once.
    void StartTimer(int periodMs, Core::ICommand* command) override;
    // Deletes the command when asked, also when it had no timer.
    void StopTimer(Core::ICommand* command, bool deleteCommand) override;

    // Moves every timer to another run loop, keeping their fire dates.
    void SetRunLoop(CFRunLoopRef runLoop);
    CFRunLoopRef GetRunLoop() const { return m_runLoop; }
    int GetTimerCount() const { return static_cast<int>(m_timers.size()); }

private:
    void Schedule(CFRunLoopTimerRef timer);
    void Unschedule(CFRunLoopTimerRef timer);
    static void OnTimerFired(CFRunLoopTimerRef timer, void* info);

    CFRunLoopRef m_runLoop; // not retained
    boost::unordered_map<Core::ICommand*, CFRunLoopTimerRef> m_timers;
};

} // namespace GUI
} // namespace Tavrel
