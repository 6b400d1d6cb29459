#pragma once

// The custom action type "TestEcho": an action that asks the model for the
// objects named by its "first" and "second" attributes and records what it
// saw. Every record goes to one CEchoRecord that outlives the actions.

#include "SkinEngine/model/CustomActions.h"

#include <string>
#include <vector>

namespace Tavrel {
namespace ModelTests {

struct CEchoRecord
{
    struct CConnect
    {
        Core::IMessageLog* log;    // the action's log during Connect
        bool foundFirst;
        bool foundSecond;
    };
    int created = 0;
    int destroyed = 0;
    int disconnected = 0;
    std::vector<CConnect> connects;
    std::vector<std::string> executed; // the "id" of each action run
    // The log an action held when it ran and when it went.
    std::vector<Core::IMessageLog*> logsWhenExecuted;
    std::vector<Core::IMessageLog*> logsWhenDestroyed;
};

class CEchoAction : public AppEngine::CBaseCustomAction
{
public:
    CEchoAction(CEchoRecord& record, const Containers::IConstNamedAttributes& attributes, Core::IMessageLog* own)
        : m_record(record), m_id(Text(attributes, "id")), m_first(Text(attributes, "first")),
          m_second(Text(attributes, "second"))
    {
        SetMessageLog(own);
        ++m_record.created;
    }
    ~CEchoAction() override
    {
        ++m_record.destroyed;
        m_record.logsWhenDestroyed.push_back(GetMessageLog());
    }

    bool Connect(AppEngine::IAppModelConnect& model) override
    {
        const bool first = model.GetObject(m_first.c_str()) != nullptr;
        const bool second = model.GetObject(m_second.c_str()) != nullptr;
        m_record.connects.push_back({GetMessageLog(), first, second});
        return first && second;
    }
    void Disconnect() override { ++m_record.disconnected; }
    void Execute() override
    {
        m_record.executed.push_back(m_id);
        m_record.logsWhenExecuted.push_back(GetMessageLog());
    }

private:
    static std::string Text(const Containers::IConstNamedAttributes& attributes, const char* name)
    {
        const char* value = attributes.GetValue(name);
        return value != nullptr ? value : "";
    }

    CEchoRecord& m_record;
    std::string m_id;
    std::string m_first;
    std::string m_second;
};

// Gives each action `own` as its log from the start, so that a test can
// tell the action's own log from the ones lent to it.
class CEchoFactory : public AppEngine::CBaseCustomActionFactory
{
public:
    CEchoFactory(CEchoRecord& record, Core::IMessageLog* own, bool* deleted = nullptr)
        : m_record(record), m_own(own), m_deleted(deleted)
    {
    }
    ~CEchoFactory() override
    {
        if (m_deleted != nullptr)
            *m_deleted = true;
    }
    AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override
    {
        return new CEchoAction(m_record, attributes, m_own);
    }

private:
    CEchoRecord& m_record;
    Core::IMessageLog* m_own;
    bool* m_deleted;
};

} // namespace ModelTests
} // namespace Tavrel
