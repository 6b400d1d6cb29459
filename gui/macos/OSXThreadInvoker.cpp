/*
 * Carries commands to a target thread by wrapping each one in a record, listing it as pending and
 * posting a one-shot Objective-C object to that thread. When the object's method fires there,
 * RunPending takes the record out of the pending set, executes the command and frees the record.
 * DropPending empties the same set, so removal from it decides who frees a record. The pending
 * lock guards the set and the thread pointer, and the run lock is held while a command executes.
 */
#include "gui/macos/OSXThreadInvoker.h"

#include "gui/macos/RuntimeClasses.h"

namespace Tavrel {
namespace GUI {

namespace {

const char* const kCallbackDataName = "ObjCCallbackClass_callbackData";
const char* const kCallbackDataTypes =
    "^{CallbackStruct={TOwnership<Tavrel::Core::ICommand>=^^?^{ICommand}i}@^{COSXThreadInvoker}}";

Private::CallbackStruct* GetRecord(id object)
{
    void* record = nullptr;
    object_getInstanceVariable(object, kCallbackDataName, &record);
    return static_cast<Private::CallbackStruct*>(record);
}

// Stores a bare pointer: the object never owns the record, so it must be reset to null before the
// record is freed.
void SetRecord(id object, Private::CallbackStruct* record)
{
    object_setInstanceVariable(object, kCallbackDataName, record);
}

void OnCallback(id self, SEL)
{
    // Null when the record was dropped while this call was still queued; then only the release
    // below is left to do.
    if (Private::CallbackStruct* record = GetRecord(self))
        record->invoker->RunPending(record);
    // Made with one reference for this single call.
    Platform::Send<void>(self, "release");
}

Class BuildCallbackClass()
{
    char* name = OSX::MakeUniqueClassName("COSXThreadInvoker_ObjCCallback");
    Class cls = OSX::AllocateRuntimeClass(name, nullptr);
    if (cls == nullptr)
        cls = OSX::GetClassByName(name);
    else
    {
        // The Objective-C runtime accepts new instance variables only between allocating a class
        // and registering it, so this must precede the registration.
        OSX::AddBindingVariable(cls, kCallbackDataName, kCallbackDataTypes);
        Platform::AddMethod(cls, "OnCallback", &OnCallback);
        OSX::RegisterRuntimeClass(cls);
    }
    delete[] name;
    return cls;
}

} // namespace

Class COSXThreadInvoker::GetCallbackClass()
{
    // Built on the first call; a static local is initialised once even when several threads send
    // their first command together.
    static Class cls = BuildCallbackClass();
    return cls;
}

COSXThreadInvoker::COSXThreadInvoker(NSThread* thread) : m_thread(thread) {}

COSXThreadInvoker::~COSXThreadInvoker() { DropPending(); }

bool COSXThreadInvoker::Invoke(Core::ICommand* command, bool owned) { return Send(command, owned, true); }

bool COSXThreadInvoker::InvokeAsync(Core::ICommand* command, bool owned) { return Send(command, owned, false); }

bool COSXThreadInvoker::IsInvokerThread() const
{
    NSThread* thread = GetThread();
    return thread != nullptr && thread == NSThread::GetCurrent();
}

void COSXThreadInvoker::SetThread(NSThread* thread)
{
    Core::CAutoLock guard(m_pendingLock);
    m_thread = thread;
}

NSThread* COSXThreadInvoker::GetThread() const
{
    Core::CAutoLock guard(const_cast<System::CCriticalSection&>(m_pendingLock));
    return m_thread;
}

bool COSXThreadInvoker::Send(Core::ICommand* command, bool owned, bool wait)
{
    NSThread* thread = GetThread();
    if (thread == nullptr || OSX::CastToClass(thread, NSThread::GetNativeClass()) == nullptr)
    {
        if (owned)
            delete command;
        return false;
    }
    auto* record = new Private::CallbackStruct{Core::TOwnership<Core::ICommand>(command, owned), nullptr, this};
    id callback = class_createInstance(GetCallbackClass(), 0);
    if (callback != nullptr)
        SetRecord(callback, record);
    record->callbackObject = callback;
    {
        // The record must be listed before the message goes out: RunPending ignores a record it
        // cannot find, so one that arrived earlier than its entry would never run.
        Core::CAutoLock guard(m_pendingLock);
        m_pending.insert(record);
    }
    SEL selector = sel_registerName("OnCallback");
    if (wait)
    {
        Platform::Send<void>(callback, "performSelector:onThread:withObject:waitUntilDone:", selector, thread, nullptr,
                             YES);
    }
    else if (thread->IsMain())
    {
        // Not inside an event-tracking loop (a menu, a drag): it waits until
        // that ends.
        NSString* defaultMode = NSString::Create(kCFRunLoopDefaultMode);
        // With this mode listed too, queued commands still run while a modal window has its own
        // loop.
        NSString* modalMode = NSString::Create(NSModalPanelRunLoopMode);
        NSArray* modes = NSArray::Create({defaultMode, modalMode});
        // The array retains its elements, so the references from Create can go.
        defaultMode->Release();
        modalMode->Release();
        Platform::Send<void>(callback, "performSelector:onThread:withObject:waitUntilDone:modes:", selector, thread,
                             nullptr, NO, modes);
        modes->Release();
    }
    else
    {
        Platform::Send<void>(callback, "performSelector:onThread:withObject:waitUntilDone:", selector, thread, nullptr,
                             NO);
    }
    if (callback == nullptr)
    {
        // Nothing can carry the command: it is dropped as if cancelled.
        Core::CAutoLock guard(m_pendingLock);
        // Erasing nothing means DropPending already freed the record.
        if (m_pending.erase(record) != 0)
            delete record;
    }
    return true;
}

void COSXThreadInvoker::RunPending(Private::CallbackStruct* record)
{
    Core::CAutoLock runGuard(m_runLock);
    {
        Core::CAutoLock pendingGuard(m_pendingLock);
        // Taken out before it executes, so a command that itself causes DropPending does not get
        // its own record deleted underneath it.
        if (m_pending.erase(record) == 0)
            return; // dropped meanwhile
    }
    if (Core::ICommand* command = record->command.Get())
        command->Execute();
    if (record->callbackObject != nullptr)
        SetRecord(record->callbackObject, nullptr);
    delete record; // deletes an owned command
}

void COSXThreadInvoker::DropPending(bool onOwnThread)
{
    // Not taken on the own thread: it would only order the run lock after
    // whatever lock the caller holds while its view goes, against every
    // command that takes that lock while it runs.
    Core::ILock* runLock = nullptr;
    if (!onOwnThread)
        runLock = &m_runLock;
    Core::CAutoLock runGuard(runLock);
    Core::CAutoLock pendingGuard(m_pendingLock);
    // Owned commands are destroyed here on the calling thread, with the pending lock held.
    for (Private::CallbackStruct* record : m_pending)
    {
        // The callback object, still queued, then only releases itself.
        if (record->callbackObject != nullptr)
            SetRecord(record->callbackObject, nullptr);
        delete record;
    }
    m_pending.clear();
}

// Excludes a command already executing: with two queued, the first one sees 1 while it runs.
int COSXThreadInvoker::GetPendingCount()
{
    Core::CAutoLock guard(m_pendingLock);
    return static_cast<int>(m_pending.size());
}

} // namespace GUI
} // namespace Tavrel
