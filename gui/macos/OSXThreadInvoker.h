#pragma once

// The thread invoker of native widgets and windows: runs commands on the
// thread that owns the widget or window (normally the main thread), either
// waiting for them (Invoke) or queued (InvokeAsync). Each command travels
// inside a small native object whose one method runs it, sent with
// performSelector:onThread:; the invoker keeps every command sent and not yet
// run, so that it can cancel them all (DropPending) when its widget or window
// loses its native object.
//
// InvokeAsync allocates per call: it is for the user interface's threads and
// message loops, never for the audio thread (audio news travel through the
// plug-in framework's flags and queues).
//
// Invoke and InvokeAsync may be called from any thread; commands run on the
// target thread with the run lock held, and the lock order is always run
// lock, then pending lock. Both locks are recursive, so a command that
// invokes on its own invoker from the target thread runs the inner command
// at once.

#include <set>

#include "foundation/core/Command.h"
#include "foundation/core/Ownership.h"
#include "foundation/system/CriticalSection.h"
#include "foundation/system/ThreadInvoker.h"
#include "platform/appkit/AppKit.h"

namespace Tavrel {
namespace GUI {

class COSXThreadInvoker;

namespace Private {

// One sent command; allocated by the sender, freed by whoever takes it out
// of the pending set.
struct CallbackStruct
{
    Core::TOwnership<Core::ICommand> command;
    id callbackObject;
    COSXThreadInvoker* invoker;
};

} // namespace Private

class COSXThreadInvoker : public virtual System::IThreadInvoker
{
public:
    // The widgets and windows pass none: they bind the thread when their
    // native object is made.
    explicit COSXThreadInvoker(NSThread* thread = nullptr);
    COSXThreadInvoker(const COSXThreadInvoker&) = delete;
    COSXThreadInvoker& operator=(const COSXThreadInvoker&) = delete;
    // Drops what is pending.
    ~COSXThreadInvoker() override;

    // False (deleting an owned command at once) without a target thread.
    bool Invoke(Core::ICommand* command, bool owned) override;
    bool InvokeAsync(Core::ICommand* command, bool owned) override;
    bool IsInvokerThread() const override;

    void SetThread(NSThread* thread);
    NSThread* GetThread() const;
    // Cancels every pending command: none of them runs, owned ones are
    // deleted. Waits for a command that is running on another thread to
    // finish; called on the invoker's own thread (`onOwnThread`), a running
    // command is further up that very call and there is nothing to wait for.
    void DropPending(bool onOwnThread = false);

    // Runs a record that arrived on the target thread.
    void RunPending(Private::CallbackStruct* record);

    // Commands sent and not run yet.
    int GetPendingCount();

    // The run-time class of the callback objects.
    static Class GetCallbackClass();

private:
    bool Send(Core::ICommand* command, bool owned, bool wait);

    std::set<Private::CallbackStruct*> m_pending;
    System::CCriticalSection m_pendingLock;
    System::CCriticalSection m_runLock;
    NSThread* m_thread; // not retained
};

} // namespace GUI
} // namespace Tavrel
