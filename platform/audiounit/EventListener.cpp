// The parameter event listener of the audio plug-in interface's stand-in:
// notifications are queued on each listener's run loop and delivered when
// that loop runs in the listener's mode.

#include "platform/audiounit/AudioUnit.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// State of one listener, shared by the list in CListeners and the deliveries queued for it, so it
// outlives its disposal until the last of them lets go. The events are read and changed under the
// list's lock, alive is used under deliveryLock, and the other fields are set in
// AUEventListenerCreate before the listener is listed.
struct AUListenerBase
{
    AUEventListenerProc proc = nullptr;
    void* userData = nullptr;
    CFRunLoopRef runLoop = nullptr;
    std::string mode;
    std::vector<AudioUnitEvent> events;
    // Held while the procedure runs, so that disposing from another thread
    // waits for a delivery under way; recursive, so that the procedure may
    // dispose its own listener.
    std::recursive_mutex deliveryLock;
    bool alive = true;
};

namespace {

typedef std::shared_ptr<AUListenerBase> CListener;

struct CListeners
{
    std::mutex lock;
    std::vector<CListener> listeners;
};

CListeners& GetListeners()
{
    static CListeners* listeners = new CListeners;
    return *listeners;
}

bool SameTarget(const AudioUnitEvent& a, const AudioUnitEvent& b)
{
    // The type counts too: a listener registered for value changes of parameter 7 does not match a
    // gesture event on parameter 7.
    if (a.mEventType != b.mEventType)
        return false;
    if (a.mEventType == kAudioUnitEvent_PropertyChange)
        return a.mArgument.mProperty.mAudioUnit == b.mArgument.mProperty.mAudioUnit &&
               a.mArgument.mProperty.mPropertyID == b.mArgument.mProperty.mPropertyID &&
               a.mArgument.mProperty.mScope == b.mArgument.mProperty.mScope &&
               a.mArgument.mProperty.mElement == b.mArgument.mProperty.mElement;
    // Every type but a property change is compared by its parameter fields; mArgument is a union,
    // so the type decides which member may be read.
    return a.mArgument.mParameter.mAudioUnit == b.mArgument.mParameter.mAudioUnit &&
           a.mArgument.mParameter.mParameterID == b.mArgument.mParameter.mParameterID &&
           a.mArgument.mParameter.mScope == b.mArgument.mParameter.mScope &&
           a.mArgument.mParameter.mElement == b.mArgument.mParameter.mElement;
}

CListener Find(CListeners& all, AUEventListenerRef listener)
{
    // The caller holds the list's lock. Handles are compared by address and not dereferenced, so
    // one that has left the list yields null rather than a read of freed memory.
    for (const CListener& present : all.listeners)
        if (present.get() == listener)
            return present;
    return nullptr;
}

void Deliver(const CListener& listener, const AudioUnitEvent& event, UInt64 hostTime)
{
    std::lock_guard<std::recursive_mutex> guard(listener->deliveryLock);
    if (!listener->alive)
        return;
    // Stays 0 for event types other than a value change. The value is read at delivery and not at
    // the notification, so changes to 0.2 and then 0.6, both queued before the loop runs, are both
    // reported as 0.6.
    AudioUnitParameterValue value = 0.0f;
    if (event.mEventType == kAudioUnitEvent_ParameterValueChange)
        AudioUnitGetParameter(event.mArgument.mParameter.mAudioUnit, event.mArgument.mParameter.mParameterID,
                              event.mArgument.mParameter.mScope, event.mArgument.mParameter.mElement, &value);
    listener->proc(listener->userData, nullptr, &event, hostTime, value);
}

} // namespace

extern "C" {

OSStatus AUEventListenerCreate(AUEventListenerProc proc, void* userData, CFRunLoopRef runLoop, CFRunLoopMode mode,
                               Float32, Float32, AUEventListenerRef* outListener)
{
    if (proc == nullptr || runLoop == nullptr || outListener == nullptr)
        return paramErr;
    CListener listener = std::make_shared<AUListenerBase>();
    listener->proc = proc;
    listener->userData = userData;
    listener->runLoop = runLoop;
    listener->mode = mode != nullptr ? mode : kCFRunLoopDefaultMode;
    CListeners& all = GetListeners();
    std::lock_guard<std::mutex> guard(all.lock);
    all.listeners.push_back(listener);
    *outListener = listener.get();
    return noErr;
}

OSStatus AUEventListenerAddEventType(AUEventListenerRef listener, void*, const AudioUnitEvent* event)
{
    CListeners& all = GetListeners();
    std::lock_guard<std::mutex> guard(all.lock);
    CListener found = Find(all, listener);
    if (found == nullptr || event == nullptr)
        return paramErr;
    // Duplicates are kept. An event registered twice still gives one delivery per notification,
    // since AUEventListenerNotify stops at the first match, and one removal erases both entries.
    found->events.push_back(*event);
    return noErr;
}

OSStatus AUEventListenerRemoveEventType(AUEventListenerRef listener, void*, const AudioUnitEvent* event)
{
    CListeners& all = GetListeners();
    std::lock_guard<std::mutex> guard(all.lock);
    CListener found = Find(all, listener);
    if (found == nullptr || event == nullptr)
        return paramErr;
    auto& events = found->events;
    events.erase(std::remove_if(events.begin(), events.end(),
                                [&](const AudioUnitEvent& e) { return SameTarget(e, *event); }),
                 events.end());
    return noErr;
}

OSStatus AUListenerDispose(AUEventListenerRef listener)
{
    CListener found;
    {
        CListeners& all = GetListeners();
        std::lock_guard<std::mutex> guard(all.lock);
        found = Find(all, listener);
        if (found == nullptr)
            return paramErr;
        all.listeners.erase(std::remove(all.listeners.begin(), all.listeners.end(), found), all.listeners.end());
    }
    // Taken only after the list's lock is released: a procedure under way holds deliveryLock and
    // may itself call functions that need the list's lock, so holding both here could deadlock.
    // The guard is declared after found, so it unlocks before the last reference can go.
    std::lock_guard<std::recursive_mutex> guard(found->deliveryLock);
    found->alive = false;
    return noErr;
}

OSStatus AUEventListenerNotify(AUEventListenerRef, void*, const AudioUnitEvent* event)
{
    if (event == nullptr)
        return paramErr;
    // Targets are gathered under the lock and queued after its release; these shared references
    // keep a listener valid if it is disposed in between.
    std::vector<CListener> targets;
    {
        CListeners& all = GetListeners();
        std::lock_guard<std::mutex> guard(all.lock);
        for (const CListener& listener : all.listeners)
            for (const AudioUnitEvent& registered : listener->events)
                if (SameTarget(registered, *event))
                {
                    targets.push_back(listener);
                    break;
                }
    }
    // Each queued delivery carries its own copy, so the caller's event need only last for this
    // call. The time below is likewise that of the notification, not of the delivery.
    const AudioUnitEvent copy = *event;
    const UInt64 hostTime = AudioGetCurrentHostTime();
    for (const CListener& listener : targets)
    {
        const std::string& mode = listener->mode;
        Tavrel::Platform::PerformOnRunLoop(listener->runLoop, mode == kCFRunLoopCommonModes ? kCFRunLoopCommonModes
                                                                                           : mode.c_str(),
                                           [listener, copy, hostTime] { Deliver(listener, copy, hostTime); });
    }
    return noErr;
}

} // extern "C"
