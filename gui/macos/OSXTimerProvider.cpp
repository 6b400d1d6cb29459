/*
 * Runs commands periodically through Core Foundation run-loop timers, held in a map keyed by the
 * command. StartTimer creates and schedules a timer; when it is due, the run loop calls
 * OnTimerFired, which executes the command it receives as the timer's info pointer. The map holds
 * the creation reference of its timers, so the code that drops an entry also unschedules and
 * releases the timer.
 */
#include "gui/macos/OSXTimerProvider.h"

#include "foundation/core/Command.h"

namespace Tavrel {
namespace GUI {

namespace {

const CFRunLoopMode kTimerModes[] = {kCFRunLoopDefaultMode, NSModalPanelRunLoopMode, NSEventTrackingRunLoopMode};

} // namespace

COSXTimerProvider::~COSXTimerProvider()
{
    for (auto& entry : m_timers)
    {
        Unschedule(entry.second);
        CFRelease(entry.second);
    }
    m_timers.clear();
}

void COSXTimerProvider::Schedule(CFRunLoopTimerRef timer)
{
    if (m_runLoop == nullptr || timer == nullptr)
        return;
    for (CFRunLoopMode mode : kTimerModes)
        CFRunLoopAddTimer(m_runLoop, timer, mode);
}

void COSXTimerProvider::Unschedule(CFRunLoopTimerRef timer)
{
    if (m_runLoop == nullptr || timer == nullptr)
        return;
    for (CFRunLoopMode mode : kTimerModes)
        CFRunLoopRemoveTimer(m_runLoop, timer, mode);
}

void COSXTimerProvider::OnTimerFired(CFRunLoopTimerRef, void* info)
{
    if (info != nullptr)
        static_cast<Core::ICommand*>(info)->Execute();
}

void COSXTimerProvider::StartTimer(int periodMs, Core::ICommand* command)
{
    if (command == nullptr)
        return;
    StopTimer(command, false);
    // A period of 250 gives 0.25 seconds, both until the first firing and between firings.
    const CFTimeInterval interval = periodMs * 0.001;
    // The null callbacks mean that the timer merely borrows the command, which must outlive it.
    CFRunLoopTimerContext context{0, command, nullptr, nullptr};
    CFRunLoopTimerRef timer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + interval, interval, 0, 0,
                                                   &OnTimerFired, &context);
    if (timer == nullptr)
        return;
    Schedule(timer);
    m_timers[command] = timer;
}

void COSXTimerProvider::StopTimer(Core::ICommand* command, bool deleteCommand)
{
    auto found = m_timers.find(command);
    if (found != m_timers.end())
    {
        CFRunLoopTimerRef timer = found->second;
        m_timers.erase(found);
        Unschedule(timer);
        CFRelease(timer);
    }
    if (command != nullptr && deleteCommand)
        delete command;
}

void COSXTimerProvider::SetRunLoop(CFRunLoopRef runLoop)
{
    if (runLoop == m_runLoop)
        return;
    for (auto& entry : m_timers)
        Unschedule(entry.second);
    // Unschedule works on m_runLoop, so the timers must leave the old loop before the member
    // changes.
    m_runLoop = runLoop;
    for (auto& entry : m_timers)
        Schedule(entry.second);
}

} // namespace GUI
} // namespace Tavrel
