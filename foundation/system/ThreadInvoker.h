#pragma once

namespace Tavrel::Core {
class ICommand;
}

namespace Tavrel::System {

// Runs commands on one particular thread. With owned true the invoker takes
// the command over and deletes it once it has run (or when it discards it).
class IThreadInvoker {
public:
    // Runs the command on the invoker's thread and returns once it has run;
    // on the invoker's own thread it runs at once.
    virtual bool Invoke(Core::ICommand* command, bool owned) = 0;
    // Queues the command and returns at once.
    virtual bool InvokeAsync(Core::ICommand* command, bool owned) = 0;
    virtual bool IsInvokerThread() const = 0;
    virtual ~IThreadInvoker() {}
};

} // namespace Tavrel::System
