/*
 * Implements run-loop timers as C functions and, over the same objects, the methods of the NSTimer
 * and NSRunLoop classes. A loop's modes hold the timers, one reference per mode, and timer->loop
 * names that loop; both change only under the run-loop lock. Adding a timer or moving its date
 * wakes the loop, so it can work out anew how long to wait. Removal and invalidation collect
 * references under the lock and release them after it, since a release may run client code. Timers
 * made with a target and selector use CallTarget as their callout, which turns the firing into a
 * message.
 */
#include "platform/corefoundation/Timer.h"

#include <algorithm>
#include <atomic>

#include "platform/corefoundation/RunLoopObjects.h"

using Tavrel::Platform::GetRunLoopLock;

namespace {

// Atomic because timers are created without the run-loop lock; the first timer gets 1.
std::atomic<unsigned long> s_timerSequence{0};

// The common modes are stored as three ordinary modes, so a timer added for them is listed three
// times, with three references, and is found under each single name too. A null mode gives no
// names, which makes adding and removing do nothing.
std::vector<std::string> TimerModes(CFRunLoopMode mode)
{
    if (mode == nullptr)
        return {};
    if (std::string(mode) == kCFRunLoopCommonModes)
        return {kCFRunLoopDefaultMode, NSModalPanelRunLoopMode, NSEventTrackingRunLoopMode};
    return {mode};
}

// The caller holds the run-loop lock, which guards wakePending. The flag is needed besides the
// notification, because a notification sent while the loop is not waiting is lost. The loop is
// null for a timer not added anywhere.
void WakeLocked(CFRunLoopRef loop)
{
    if (loop == nullptr)
        return;
    loop->wakePending = true;
    loop->wake.notify_all();
}

} // namespace

__CFRunLoopTimer::__CFRunLoopTimer(Class cls) : CObject(cls), sequence(++s_timerSequence) {}

// Runs client code (the context's release, the objects' Release), so the last reference must not
// be dropped while the run-loop lock is held. After CFRunLoopTimerInvalidate target and userInfo
// are already null and are not released twice.
__CFRunLoopTimer::~__CFRunLoopTimer()
{
    if (context.release != nullptr && context.info != nullptr)
        context.release(context.info);
    if (target != nullptr)
        target->Release();
    if (userInfo != nullptr)
        userInfo->Release();
}

CFRunLoopTimerRef CFRunLoopTimerCreate(CFTypeRef, CFAbsoluteTime fireDate, CFTimeInterval interval, CFOptionFlags,
                                       CFIndex order, CFRunLoopTimerCallBack callout, CFRunLoopTimerContext* context)
{
    CFRunLoopTimerRef timer = new __CFRunLoopTimer(Tavrel::Platform::GetTimerClass());
    timer->fireDate = fireDate;
    // Zero is the mark of a one-shot timer; a negative interval becomes zero as well.
    timer->interval = interval > 0.0 ? interval : 0.0;
    timer->order = order;
    timer->callout = callout;
    if (context != nullptr)
    {
        timer->context = *context;
        // The retain callback may return another pointer than it was given; that one is kept, and
        // the destructor releases it.
        if (timer->context.retain != nullptr && timer->context.info != nullptr)
            timer->context.info = const_cast<void*>(timer->context.retain(timer->context.info));
    }
    return timer;
}

void CFRunLoopAddTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode)
{
    if (loop == nullptr || timer == nullptr)
        return;
    std::lock_guard<std::mutex> guard(GetRunLoopLock());
    // A timer belongs to one run loop at a time.
    if (!timer->valid || (timer->loop != nullptr && timer->loop != loop))
        return;
    for (const std::string& name : TimerModes(mode))
    {
        auto& timers = loop->modes[name].timers;
        // A second add to the same mode takes no second reference, so that the single erase on
        // removal balances it.
        if (std::find(timers.begin(), timers.end(), timer) != timers.end())
            continue;
        CFRetain(timer);
        timers.push_back(timer);
        timer->loop = loop;
    }
    // The loop may be waiting for a date later than this timer's.
    WakeLocked(loop);
}

void CFRunLoopRemoveTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode)
{
    if (loop == nullptr || timer == nullptr)
        return;
    // Released only after the lock is gone: the last release runs the destructor, whose client
    // code may call back into functions that take this same non-recursive lock.
    std::vector<CFTypeRef> released;
    {
        std::lock_guard<std::mutex> guard(GetRunLoopLock());
        for (const std::string& name : TimerModes(mode))
        {
            auto found = loop->modes.find(name);
            if (found == loop->modes.end())
                continue;
            auto& timers = found->second.timers;
            auto it = std::find(timers.begin(), timers.end(), timer);
            if (it != timers.end())
            {
                timers.erase(it);
                released.push_back(timer);
            }
        }
        // The timer stays bound to the loop while any mode holds it. Added for the common modes
        // and removed from the default one, it is still in two modes and keeps its loop; once
        // those two are removed, it can be added to another loop.
        bool stillThere = false;
        for (auto& entry : loop->modes)
        {
            auto& timers = entry.second.timers;
            stillThere = stillThere || std::find(timers.begin(), timers.end(), timer) != timers.end();
        }
        // Asking a loop that does not hold the timer leaves the timer's real loop untouched.
        if (!stillThere && timer->loop == loop)
            timer->loop = nullptr;
    }
    for (CFTypeRef object : released)
        CFRelease(object);
}

Boolean CFRunLoopContainsTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode)
{
    if (loop == nullptr || timer == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(GetRunLoopLock());
    const std::vector<std::string> names = TimerModes(mode);
    // Without this check a null mode would pass the loop below without a test and give true.
    if (names.empty())
        return false;
    // For the common modes the timer has to be in all three; one missing gives false.
    for (const std::string& name : names)
    {
        auto found = loop->modes.find(name);
        if (found == loop->modes.end())
            return false;
        auto& timers = found->second.timers;
        if (std::find(timers.begin(), timers.end(), timer) == timers.end())
            return false;
    }
    return true;
}

CFAbsoluteTime CFRunLoopGetNextTimerFireDate(CFRunLoopRef loop, CFRunLoopMode mode)
{
    if (loop == nullptr || mode == nullptr)
        return 0.0;
    std::lock_guard<std::mutex> guard(GetRunLoopLock());
    auto found = loop->modes.find(mode);
    if (found == loop->modes.end())
        return 0.0;
    // Tells "nothing found yet" from a real date of zero or below.
    bool any = false;
    CFAbsoluteTime next = 0.0;
    for (CFRunLoopTimerRef timer : found->second.timers)
    {
        if (timer->valid && (!any || timer->fireDate < next))
        {
            next = timer->fireDate;
            any = true;
        }
    }
    return next;
}

// Final, as nothing sets valid back to true. A second call returns early, so no reference is given
// up twice.
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer)
{
    if (timer == nullptr)
        return;
    std::vector<CFTypeRef> released;
    {
        std::lock_guard<std::mutex> guard(GetRunLoopLock());
        if (!timer->valid)
            return;
        timer->valid = false;
        if (CFRunLoopRef loop = timer->loop)
        {
            for (auto& entry : loop->modes)
            {
                auto& timers = entry.second.timers;
                auto it = std::find(timers.begin(), timers.end(), timer);
                if (it != timers.end())
                {
                    timers.erase(it);
                    released.push_back(timer);
                }
            }
            timer->loop = nullptr;
        }
        // An invalidated timer lets go of its target.
        if (timer->target != nullptr)
            released.push_back(timer->target);
        if (timer->userInfo != nullptr)
            released.push_back(timer->userInfo);
        // Cleared under the lock, so that neither CallTarget nor the destructor uses a reference
        // handed to the list.
        timer->target = nullptr;
        timer->userInfo = nullptr;
    }
    // This may destroy the timer, so nothing below may touch it.
    for (CFTypeRef object : released)
        CFRelease(object);
}

Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer)
{
    if (timer == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(GetRunLoopLock());
    return timer->valid;
}

CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer)
{
    if (timer == nullptr)
        return 0.0;
    std::lock_guard<std::mutex> guard(GetRunLoopLock());
    return timer->fireDate;
}

void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate)
{
    if (timer == nullptr)
        return;
    std::lock_guard<std::mutex> guard(GetRunLoopLock());
    timer->fireDate = fireDate;
    // A loop already waiting for the old date has to look again, above all when the new date is
    // earlier.
    WakeLocked(timer->loop);
}

CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer)
{
    if (timer == nullptr)
        return 0.0;
    std::lock_guard<std::mutex> guard(GetRunLoopLock());
    return timer->interval;
}

// Takes the run-loop lock through the getter, so it must not be called with the lock held. Null
// counts as not repeating.
Boolean CFRunLoopTimerDoesRepeat(CFRunLoopTimerRef timer) { return CFRunLoopTimerGetInterval(timer) > 0.0; }

// ---------------------------------------------------------------------------
// The application layer's faces: NSTimer and NSRunLoop.

namespace Tavrel {
namespace Platform {

namespace {

// The callout of target timers. It holds a reference of its own during the call, because the
// target's method may invalidate the timer, which releases the timer's reference to the target.
// The message is sent without the lock, so the method may use the timer functions.
void CallTarget(CFRunLoopTimerRef timer, void*)
{
    id target;
    SEL selector;
    {
        std::lock_guard<std::mutex> guard(GetRunLoopLock());
        target = timer->target;
        selector = timer->selector;
        if (target != nullptr)
            target->Retain();
    }
    if (target == nullptr)
        return;
    Send<void>(target, selector, static_cast<id>(timer));
    target->Release();
}

CFRunLoopTimerRef MakeTargetTimer(double interval, id target, SEL selector, id userInfo, BOOL repeats)
{
    // A negative interval is due at once. A repeating timer gets at least 0.0001 seconds, as zero
    // would make it one-shot: interval 0 with repeats gives 0.0001, interval 5 without repeats
    // gives a date 5 seconds ahead and a stored interval of 0.
    CFRunLoopTimerRef timer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + std::max(0.0, interval),
                                                   repeats != NO ? std::max(interval, 0.0001) : 0.0, 0, 0,
                                                   &CallTarget, nullptr);
    // Set without the lock, since no other thread can know the new timer yet.
    timer->target = target;
    timer->selector = selector;
    timer->userInfo = userInfo;
    if (target != nullptr)
        target->Retain();
    if (userInfo != nullptr)
        userInfo->Retain();
    return timer;
}

id TimerWithInterval(id, SEL, double interval, id target, SEL selector, id userInfo, BOOL repeats)
{
    // The creation reference goes to the autorelease pool; the caller must retain the timer or add
    // it to a loop to keep it.
    return Send<id>(MakeTargetTimer(interval, target, selector, userInfo, repeats), "autorelease");
}

id ScheduledTimerWithInterval(id, SEL, double interval, id target, SEL selector, id userInfo, BOOL repeats)
{
    CFRunLoopTimerRef timer = MakeTargetTimer(interval, target, selector, userInfo, repeats);
    // The timer goes on the loop of the calling thread, which takes its own reference before the
    // creation reference is autoreleased.
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
    return Send<id>(timer, "autorelease");
}

CFRunLoopTimerRef AsTimer(id self) { return static_cast<CFRunLoopTimerRef>(self); }

void TimerInvalidate(id self, SEL) { CFRunLoopTimerInvalidate(AsTimer(self)); }
BOOL TimerIsValid(id self, SEL) { return CFRunLoopTimerIsValid(AsTimer(self)) ? YES : NO; }
double TimerFireDate(id self, SEL) { return CFRunLoopTimerGetNextFireDate(AsTimer(self)); }
double TimerInterval(id self, SEL) { return CFRunLoopTimerGetInterval(AsTimer(self)); }
// The pointer comes without a reference for the caller, and is null once the timer is invalidated.
id TimerUserInfo(id self, SEL)
{
    std::lock_guard<std::mutex> guard(GetRunLoopLock());
    return AsTimer(self)->userInfo;
}
// Fires at once on the calling thread and leaves the fire date alone. An invalid timer does
// nothing; a one-shot timer is invalidated afterwards, as after a normal firing.
void TimerFire(id self, SEL)
{
    CFRunLoopTimerRef timer = AsTimer(self);
    CFRunLoopTimerCallBack callout;
    void* info;
    {
        std::lock_guard<std::mutex> guard(GetRunLoopLock());
        if (!timer->valid)
            return;
        callout = timer->callout;
        info = timer->context.info;
    }
    // The callout may invalidate the timer and so drop the loop's references; this one keeps it
    // alive for the lines after the callout.
    CFRetain(timer);
    if (callout != nullptr)
        callout(timer, info);
    if (!CFRunLoopTimerDoesRepeat(timer))
        CFRunLoopTimerInvalidate(timer);
    CFRelease(timer);
}

Class BuildTimerClass()
{
    Class cls = AllocateNativeClass<__CFRunLoopTimer>("NSTimer", GetRootClass());
    AddMethod(cls, "invalidate", &TimerInvalidate);
    AddMethod(cls, "isValid", &TimerIsValid);
    AddMethod(cls, "fireDate", &TimerFireDate);
    AddMethod(cls, "timeInterval", &TimerInterval);
    AddMethod(cls, "userInfo", &TimerUserInfo);
    AddMethod(cls, "fire", &TimerFire);
    // Methods called on the class itself belong to its metaclass.
    Class meta = object_getClass(cls);
    AddMethod(meta, "timerWithTimeInterval:target:selector:userInfo:repeats:", &TimerWithInterval);
    AddMethod(meta, "scheduledTimerWithTimeInterval:target:selector:userInfo:repeats:", &ScheduledTimerWithInterval);
    objc_registerClassPair(cls);
    return cls;
}

id CurrentRunLoop(id, SEL) { return CFRunLoopGetCurrent(); }
id MainRunLoop(id, SEL) { return CFRunLoopGetMain(); }
id GetCFRunLoop(id self, SEL) { return self; }
void AddTimerForMode(id self, SEL, id timer, const char* mode)
{
    // The argument can be any object; one of another class, or null, is ignored.
    CFRunLoopRef loop = dynamic_cast<CFRunLoopRef>(self);
    CFRunLoopTimerRef cfTimer = dynamic_cast<CFRunLoopTimerRef>(timer);
    if (loop != nullptr && cfTimer != nullptr)
        CFRunLoopAddTimer(loop, cfTimer, mode);
}

Class BuildRunLoopClass()
{
    Class cls = AllocateNativeClass<__CFRunLoop>("NSRunLoop", GetRootClass());
    AddMethod(cls, "getCFRunLoop", &GetCFRunLoop);
    AddMethod(cls, "addTimer:forMode:", &AddTimerForMode);
    Class meta = object_getClass(cls);
    AddMethod(meta, "currentRunLoop", &CurrentRunLoop);
    AddMethod(meta, "mainRunLoop", &MainRunLoop);
    objc_registerClassPair(cls);
    return cls;
}

} // namespace

Class GetTimerClass()
{
    // Built on the first call, so code that needs the class during static initialization gets it
    // whatever the order of the files.
    static Class cls = BuildTimerClass();
    return cls;
}

Class GetRunLoopClass()
{
    static Class cls = BuildRunLoopClass();
    return cls;
}

// Builds both classes at program start, so they are registered before any timer or loop is
// created.
static const bool s_classesMade = GetTimerClass() != nullptr && GetRunLoopClass() != nullptr;

} // namespace Platform
} // namespace Tavrel
