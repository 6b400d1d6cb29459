#pragma once

// Threads: the one place of the system that creates a thread. CThread runs a
// callback with an argument on a new joinable thread; CCommandThread runs one
// command. Nothing in CThread synchronises with the thread's body except
// Join(-1); the owner must make sure the thread has ended (or will no longer
// touch the object) before destroying it.

#include "foundation/core/Command.h"
#include "foundation/core/Ownership.h"

#include <atomic>
#include <pthread.h>

namespace Tavrel {
namespace System {

typedef pthread_t ThreadHandle;

class CThread
{
public:
    typedef void (*Callback)(void* argument);

    CThread(Callback callback, void* argument, bool startNow);
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Creates the thread; returns the creation status (0 on success). A
    // thread started earlier and not joined is detached first, so that its
    // resources are released when it ends.
    virtual int Start();
    // Requests cancellation of the thread.
    virtual void Cancel();
    // True when called on this thread.
    virtual bool IsCurrentThread();
    // With -1, waits for the thread to end and returns true when it was
    // joined; any other value returns false at once without waiting.
    virtual bool Join(int timeoutMs);
    // The thread handle; 0 until started.
    virtual ThreadHandle GetHandle();
    // Clears the callback. A thread that was never joined is detached; it is
    // neither stopped nor waited for.
    virtual ~CThread();

    static ThreadHandle GetCurrentThreadHandle();
    // Waits for the thread to end; true on success. Not for the thread of a
    // CThread, which is joined with Join(-1).
    static bool JoinThread(ThreadHandle handle);
    static bool IsSameThread(ThreadHandle a, ThreadHandle b);
    // Sets the thread's priority to min + (max - min) * fraction of its
    // scheduling policy's range; true on success.
    static bool SetThreadPriority(ThreadHandle handle, float fraction);

private:
    static void* Body(void* self);

    std::atomic<ThreadHandle> m_handle;
    void* m_argument;
    Callback m_callback;
    bool m_joinable;
};

// A thread whose body executes one command once. The command is deleted with
// the thread object when the thread owns it.
class CCommandThread : public CThread
{
public:
    CCommandThread(Core::ICommand* command, bool owned, bool startNow);
    ~CCommandThread() override;

private:
    static void RunCommand(void* self);

    Core::TOwnership<Core::ICommand> m_command;
};

} // namespace System
} // namespace Tavrel
