#pragma once

// The life cycle that a framework widget and a framework window share with
// their native object (a view, a window): the run-time class made for it,
// the hand-over of the thread invoker and the timers to the thread that
// made it and back, the methods of the class that reach the bound object,
// and its teardown when the framework asks for it. The widget and window
// bases (gui/macos/NativeWidget.h, NativeWindow.h) run these sequences with
// their own native calls; the order of the steps is the one both follow.
//
// Main thread only.

#include "foundation/core/EventProvider.h"
#include "gui/macos/NativeEvents.h"
#include "gui/macos/RuntimeClasses.h"

namespace Tavrel {
namespace GUI {
namespace OSX {

// Binds a thread invoker and a timer provider to the calling thread: the
// invoker first, then the timers on that thread's run loop.
template <class TInvoker, class TTimers>
void AttachToCurrentThread(TInvoker& invoker, TTimers& timers)
{
    invoker.SetThread(Platform::Send<NSThread*>(NSThread::GetNativeClass(), "currentThread"));
    id runLoop = Platform::Send<id>(reinterpret_cast<id>(objc_getClass("NSRunLoop")), "currentRunLoop");
    timers.SetRunLoop(static_cast<CFRunLoopRef>(static_cast<void*>(Platform::Send<id>(runLoop, "getCFRunLoop"))));
}

// The native object went: the invoker leaves its thread and drops what is
// queued (queued commands never run), then the timers stop firing.
template <class TInvoker, class TTimers>
void DetachFromThread(TInvoker& invoker, TTimers& timers)
{
    const bool onOwnThread = invoker.IsInvokerThread();
    invoker.SetThread(nullptr);
    invoker.DropPending(onOwnThread);
    timers.SetRunLoop(nullptr);
}

// The run-time class of a kind of native object, made by `Build` of the
// object that asks first. GetOrBuildRuntimeClass takes a plain function, so
// the object that builds is handed over in `*Building` (one variable per
// kind, in the file of the kind), which a nested build keeps apart.
template <class TObject, TObject** Building, Class (TObject::*Build)(Class, const char*)>
class TRuntimeClassBuilding
{
public:
    static Class GetOrBuild(TObject& object, Class superclass, const char* baseName)
    {
        TObject* outer = *Building;
        *Building = &object;
        Class cls = GetOrBuildRuntimeClass(baseName, superclass, &BuildWithObject);
        *Building = outer;
        return cls;
    }

private:
    static Class BuildWithObject(Class superclass, const char* fullName)
    {
        TObject* object = *Building;
        if (object == nullptr)
            return nullptr;
        Class cls = (object->*Build)(superclass, fullName);
        if (cls != nullptr)
            RegisterRuntimeClass(cls);
        return cls;
    }
};

// A method of the run-time class answering a BOOL through `Handler` of the
// object `Bound` finds for the receiver; NO when there is none.
template <class TObject, TObject* (*Bound)(id), void (TObject::*Handler)(Private::COSXNativeBoolReturnEvent&)>
BOOL BoolAnswerMethod(id self, SEL selector)
{
    TObject* object = Bound(self);
    if (object == nullptr)
        return NO;
    Private::COSXNativeBoolReturnEvent event(self, selector);
    (object->*Handler)(event);
    return event.result;
}

// The dealloc method of the run-time class: the bound object's `Handler`,
// which ends with the superclass's dealloc; a receiver no object is bound to
// goes straight to the dealloc of the class above this one.
template <class TObject, TObject* (*Bound)(id), void (TObject::*Handler)(INativeEvent&)>
void DeallocMethod(id self, SEL selector)
{
    TObject* object = Bound(self);
    Private::COSXNativeEvent event(self, selector);
    if (object != nullptr)
        (object->*Handler)(event);
    else
        event.ProcessDefault(
            GetSuperclassAbove(self, selector, reinterpret_cast<IMP>(&DeallocMethod<TObject, Bound, Handler>)));
}

// The teardown the framework asks for (DestroySystemObject): `dispose`
// removes or closes the native object of `object`. When that deallocated it
// there and then, its dealloc has already run the rest. Otherwise, in this
// order: the system-object event, OnNativeDestroyed with an empty event, and
// `forget` (the binding cleared, the observation stopped, the handle
// forgotten). A listener or handler that deletes the object ends it there.
template <class TObject, class TDispose, class TForget>
void DestroyNativeObject(TObject& object, Core::CEventProvider& systemObjectEvent, TDispose dispose, TForget forget)
{
    void* native = object.GetNativeHandle();
    if (native == nullptr)
        return;
    typename TObject::CLifeGuard guard(object);
    dispose(native);
    if (guard.IsDeleted() || object.GetNativeHandle() == nullptr)
        return;
    systemObjectEvent.Notify();
    if (guard.IsDeleted())
        return;
    Private::CDummyEvent empty;
    object.OnNativeDestroyed(empty);
    if (guard.IsDeleted())
        return;
    forget(native);
}

} // namespace OSX
} // namespace GUI
} // namespace Tavrel
