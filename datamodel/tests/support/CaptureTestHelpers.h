#pragma once

// Test helpers for capture objects: a command that runs a function, and a
// log that records which event fired, in order, with what the listener saw.

#include <functional>
#include <string>
#include <vector>

#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace DataModel {
namespace Testing {

class CFunctionCommand : public Core::ICommand
{
public:
    explicit CFunctionCommand(std::function<void()> function = {}) : m_function(std::move(function)) {}
    void Execute() override
    {
        if (m_function)
            m_function();
    }
    void Set(std::function<void()> function) { m_function = std::move(function); }

private:
    std::function<void()> m_function;
};

// Records the name of each event as it fires. Commands are kept by the log and
// disconnected from their events when the log goes, unless the events went
// first (Forget).
class CEventLog
{
public:
    CEventLog() = default;
    CEventLog(const CEventLog&) = delete;
    CEventLog& operator=(const CEventLog&) = delete;
    ~CEventLog() { DisconnectAll(); }

    // `probe`, when given, runs inside the notification; its text is appended
    // to the name ("changed:0.5").
    void Watch(Core::IEventProvider& event, const std::string& name, std::function<std::string()> probe = {})
    {
        auto* command = new CFunctionCommand([this, name, probe]() {
            m_entries.push_back(probe ? name + ":" + probe() : name);
        });
        m_connections.push_back({&event, command});
        event.Connect(command);
    }

    const std::vector<std::string>& Entries() const { return m_entries; }
    void Clear() { m_entries.clear(); }

    void DisconnectAll()
    {
        for (auto& connection : m_connections)
        {
            if (connection.event != nullptr)
                connection.event->DisconnectAll(connection.command);
            delete connection.command;
        }
        m_connections.clear();
    }
    // The watched object is gone: delete the commands without touching it.
    void Forget()
    {
        for (auto& connection : m_connections)
            connection.event = nullptr;
        DisconnectAll();
    }

private:
    struct SConnection
    {
        Core::IEventProvider* event;
        CFunctionCommand* command;
    };
    std::vector<SConnection> m_connections;
    std::vector<std::string> m_entries;
};

typedef std::vector<std::string> Log;

} // namespace Testing
} // namespace DataModel
} // namespace Tavrel
