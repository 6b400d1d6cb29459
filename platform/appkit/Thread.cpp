/*
 * Gives each thread one NSThread object, made on first request and tied to that thread's run loop,
 * and adds the selector-performing methods to the root class. The variants that name a thread, or
 * the main thread, meet in PerformOnThread, which wraps the call in a closure and hands it to the
 * target's run loop; the plain variant calls Perform at once on the calling thread.
 */
#include <cstring>

#include "platform/appkit/AppKit.h"

using namespace Tavrel::Platform;

namespace {

// Each thread's object, released when the thread ends.
struct CThreadHolder
{
    NSThread* thread = nullptr;
    ~CThreadHolder()
    {
        // The main object is shared and outlives its thread's holder, so only an object made by
        // GetCurrent for another thread gives up its reference here.
        if (thread != nullptr && !thread->IsMain())
            thread->Release();
    }
};

thread_local CThreadHolder t_thread;

id CurrentThread(id, SEL) { return NSThread::GetCurrent(); }
id MainThread(id, SEL) { return NSThread::GetMain(); }
BOOL ClassIsMainThread(id, SEL) { return NSThread::GetCurrent()->IsMain() ? YES : NO; }

// Whether the method the receiver runs for the selector takes an argument.
bool TakesArgument(id receiver, SEL selector)
{
    Method method = class_getInstanceMethod(object_getClass(receiver), selector);
    const char* types = method != nullptr ? method_getTypeEncoding(method) : nullptr;
    if (types == nullptr)
        return false;
    // The text after the receiver and selector marks decides: "v@:@" leaves "@", so there is an
    // argument, while "v@:" leaves nothing and gives false.
    const char* rest = std::strstr(types, "@:");
    return rest != nullptr && rest[2] != '\0';
}

void Perform(id receiver, SEL selector, id argument)
{
    if (TakesArgument(receiver, selector))
        Send<void>(receiver, selector, argument);
    else
        Send<void>(receiver, selector);
}

std::vector<CFRunLoopMode> ModesOf(NSArray* modes)
{
    // A null array gives an empty list, which makes PerformOnThread return without queuing
    // anything.
    std::vector<CFRunLoopMode> names;
    if (modes == nullptr)
        return names;
    // Mode texts are compared by their characters; the array's strings live
    // until the call has queued its entry.
    for (id mode : modes->GetObjects())
        names.push_back(NSString::TextOf(mode));
    return names;
}

void PerformOnThread(id self, SEL selector, NSThread* thread, id argument, bool wait,
                     const std::vector<CFRunLoopMode>& modes)
{
    if (self == nullptr || selector == nullptr || thread == nullptr || thread->GetRunLoop() == nullptr
        || modes.empty())
        return;
    // Without waiting, the caller may drop its references before the target thread gets to the
    // call, so the closure holds its own. They are taken only after the checks above, so an early
    // return leaves nothing to give back.
    self->Retain();
    if (argument != nullptr)
        argument->Retain();
    auto run = [self, selector, argument] {
        Perform(self, selector, argument);
        if (argument != nullptr)
            argument->Release();
        self->Release();
    };
    if (wait)
    {
        // The closure releases both objects once it has run, so they are released here only on
        // failure; doing it in both cases would release them twice.
        if (!PerformOnRunLoopAndWait(thread->GetRunLoop(), modes, run))
        {
            // The thread ended first: nothing ran.
            if (argument != nullptr)
                argument->Release();
            self->Release();
        }
    }
    else
        PerformOnRunLoop(thread->GetRunLoop(), modes, run);
}

void PerformSelectorOnThread(id self, SEL, SEL selector, NSThread* thread, id argument, BOOL wait)
{
    PerformOnThread(self, selector, thread, argument, wait != NO, {kCFRunLoopCommonModes});
}

void PerformSelectorOnThreadModes(id self, SEL, SEL selector, NSThread* thread, id argument, BOOL wait, NSArray* modes)
{
    // Strings made for the modes must outlive the queuing: the entry copies
    // the texts.
    PerformOnThread(self, selector, thread, argument, wait != NO, ModesOf(modes));
}

void PerformSelectorOnMainThread(id self, SEL, SEL selector, id argument, BOOL wait)
{
    PerformOnThread(self, selector, NSThread::GetMain(), argument, wait != NO, {kCFRunLoopCommonModes});
}

void PerformSelectorWithObject(id self, SEL, SEL selector, id argument) { Perform(self, selector, argument); }

// Runs during static initialisation, so the root class gains these methods without an explicit
// setup call.
const bool s_performMethodsAdded = [] {
    Class root = GetRootClass();
    AddMethod<&PerformSelectorOnThread>(root, "performSelector:onThread:withObject:waitUntilDone:");
    AddMethod<&PerformSelectorOnThreadModes>(root, "performSelector:onThread:withObject:waitUntilDone:modes:");
    AddMethod(root, "performSelectorOnMainThread:withObject:waitUntilDone:", &PerformSelectorOnMainThread);
    AddMethod(root, "performSelector:withObject:", &PerformSelectorWithObject);
    return true;
}();

} // namespace

NSThread::NSThread(Class cls) : CObject(cls) {}

NSThread::~NSThread()
{
    if (m_runLoop != nullptr)
        CFRelease(m_runLoop);
}

Class NSThread::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSThread::BuildClass()
{
    Class cls = AllocateNativeClass<NSThread>("NSThread", GetRootClass());
    AddMethod<&NSThread::IsMainMethod>(cls, "isMainThread");
    // Class methods belong to the metaclass. "isMainThread" is thus added twice: an instance
    // answers for itself, the class for the calling thread.
    Class meta = object_getClass(cls);
    AddMethod(meta, "currentThread", &CurrentThread);
    AddMethod(meta, "mainThread", &MainThread);
    AddMethod(meta, "isMainThread", &ClassIsMainThread);
    objc_registerClassPair(cls);
    return cls;
}

NSThread* NSThread::GetCurrent()
{
    if (t_thread.thread == nullptr)
    {
        // The main thread stores the shared object, so GetCurrent there and GetMain return the
        // same pointer.
        if (IsMainThread())
            t_thread.thread = GetMain();
        else
        {
            NSThread* thread = new NSThread;
            thread->m_runLoop = CFRunLoopGetCurrent();
            // CFRunLoopGetCurrent gives no ownership; this retain balances the release in the
            // destructor.
            CFRetain(thread->m_runLoop);
            t_thread.thread = thread;
        }
    }
    return t_thread.thread;
}

NSThread* NSThread::GetMain()
{
    // Lives as long as the process.
    static NSThread* main = [] {
        NSThread* thread = new NSThread;
        // The first caller may be on any thread, so the main run loop is asked for by name rather
        // than taken from the current thread.
        thread->m_runLoop = CFRunLoopGetMain();
        CFRetain(thread->m_runLoop);
        thread->m_main = true;
        return thread;
    }();
    return main;
}
