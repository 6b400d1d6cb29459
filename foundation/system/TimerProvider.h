#pragma once

namespace Tavrel::Core {
class ICommand;
}

namespace Tavrel::System {

// Periodic timers identified by their command. The provider never owns a
// timer command; StopTimer deletes it only when asked to.
class ITimerProvider {
public:
    // Starts the command's timer, or restarts it with the new period.
    virtual void StartTimer(int periodMs, Core::ICommand* command) = 0;
    virtual void StopTimer(Core::ICommand* command, bool deleteCommand) = 0;
    virtual ~ITimerProvider() {}
};

} // namespace Tavrel::System
