/*
 * Serves ACTION elements of application-registered types in two passes. The pre-parse pass
 * connects a throwaway action to an access that records the ids it asks for; the model pass makes
 * a wrapped action, keeps it only if its own id was recorded, and queues a command that connects
 * it in the link phase. The registry maps a type name to the entry whose factory makes the
 * actions. Both passes lend the action a log around Connect and put the previous one back.
 */
#include "SkinEngine/model/CustomActions.h"

#include "SkinEngine/model/SkinModelFactory.h"

namespace Tavrel {
namespace AppEngine {

// Handing back the old log lets a caller lend one for a single connection and restore it
// afterwards.
Core::IMessageLog* CBaseCustomAction::SetMessageLog(Core::IMessageLog* log)
{
    Core::IMessageLog* previous = m_log;
    m_log = log;
    return previous;
}

Core::IMessageLog* CBaseCustomActionFactory::SetMessageLog(Core::IMessageLog* log)
{
    Core::IMessageLog* previous = m_log;
    m_log = log;
    return previous;
}

// ---------------------------------------------------------------------------
// Model access

System::IThreadInvoker* CFactoryModelAccess::GetThreadInvoker() { return m_factory.GetModel().GetThreadInvoker(); }

System::ITimerProvider* CFactoryModelAccess::GetTimerProvider() { return m_factory.GetModel().GetTimerProvider(); }

// Returns null even for an id it has just recorded, so an action has to cope with failed lookups
// in this pass. A null id is not recorded.
Runtime::IDynamicObject* CPreProAppModel::GetObject(const char* id)
{
    if (id != nullptr)
        m_factory.GetRequiredIds().AddId(id);
    return nullptr;
}

Runtime::IDynamicObject* CLinkAppModel::GetObject(const char* id)
{
    return id != nullptr ? m_factory.GetObjects().GetObject(id) : nullptr;
}

// ---------------------------------------------------------------------------
// Registry

CCustomActionRegistry::CCustomActionRegistry() { m_entries.max_load_factor(CoreUtilities::kMaxLoadFactor); }

bool CCustomActionRegistry::Insert(CCustomActionEntry* entry)
{
    if (entry == nullptr || entry->GetType()[0] == '\0' || m_entries.find(entry->GetType()) != m_entries.end())
        return false;
    // The key is the entry's own string, not a copy, so it must not outlive the entry.
    m_entries.emplace(entry->GetType(), std::unique_ptr<CCustomActionEntry>(entry));
    return true;
}

bool CCustomActionRegistry::Remove(const char* type)
{
    if (type == nullptr || m_entries.empty())
        return false;
    CEntries::iterator found = m_entries.find(type);
    if (found == m_entries.end())
        return false;
    // The key points into the entry: unfile it before the entry goes.
    std::unique_ptr<CCustomActionEntry> entry = std::move(found->second);
    m_entries.erase(found);
    return true;
}

// The entry remains the registry's: the pointer is good until Remove takes that type out, and
// filing other types does not move it.
const CCustomActionEntry* CCustomActionRegistry::Find(const char* type) const
{
    if (type == nullptr || m_entries.empty())
        return nullptr;
    CEntries::const_iterator found = m_entries.find(type);
    return found != m_entries.end() ? found->second.get() : nullptr;
}

// ---------------------------------------------------------------------------
// Wrapper and link command

CCustomActionWrapper::CCustomActionWrapper(ICustomAction* action)
    : m_action(action), m_command(this, &CCustomActionWrapper::Run)
{
    SetCommand(&m_command, false);
}

CCustomActionWrapper::~CCustomActionWrapper()
{
    // Emptied first, so that Run and Disconnect find null from here on. The base must then let go
    // of m_command, which is destroyed before the base part is.
    m_action.reset();
    SetCommand(nullptr, false);
}

void CCustomActionWrapper::Disconnect()
{
    if (m_action)
        m_action->Disconnect();
}

void CCustomActionWrapper::Run()
{
    if (m_action)
        m_action->Execute();
}

bool CCustomActionConnect::Execute()
{
    Core::IMessageLog* previous = m_action.SetMessageLog(m_factory.GetMessageLog());
    // The access lives on the stack: an action may keep the objects it got from it, but not the
    // access itself.
    CLinkAppModel model(m_factory);
    const bool connected = m_action.Connect(model);
    m_action.SetMessageLog(previous);
    return connected;
}

// ---------------------------------------------------------------------------
// The two passes

bool PreParseCustomAction(const CCustomActionEntry& entry, const Containers::IConstNamedAttributes& attributes)
{
    std::unique_ptr<ICustomAction> action(entry.GetFactory()->CreateAction(attributes));
    if (!action)
        return false;
    // The pass is silent: every lookup fails on purpose.
    Core::IMessageLog* previous = action->SetMessageLog(nullptr);
    CPreProAppModel model(entry.GetModelFactory());
    // A false result is expected here and ignored; what counts is the ids recorded on the way.
    action->Connect(model);
    action->Disconnect();
    action->SetMessageLog(previous);
    return true;
}

bool CreateCustomAction(const CCustomActionEntry& entry, const Containers::IConstNamedAttributes& attributes)
{
    CSkinModelFactory& factory = entry.GetModelFactory();
    ICustomAction* action = entry.GetFactory()->CreateAction(attributes);
    if (action == nullptr)
        return false;
    // From here the wrapper owns the action, so each early return below destroys both.
    std::unique_ptr<CCustomActionWrapper> wrapper(new CCustomActionWrapper(action));
    const char* id = attributes.GetValue("id");
    if (id == nullptr || id[0] == '\0')
    {
        if (factory.GetMessageLog() != nullptr)
        {
            Core::CCharString text("Cannot create action of type ");
            text.Append(entry.GetType());
            text.Append(": id field is empty.");
            factory.GetMessageLog()->Log(Core::IMessageLog::kError, text.GetString(), 0);
        }
        return false;
    }
    // An id that nothing asked for is not an error: the action is dropped and the element still
    // succeeds. This relies on the required ids having been gathered before this pass.
    if (!factory.GetRequiredIds().Contains(id))
        return true;
    // The command keeps a reference to the action, which stays at the same address when the
    // wrapper is released to the model below.
    factory.QueueLinkCommand(new CCustomActionConnect(factory, *action));
    factory.SetupEnabledAttribute(*wrapper, attributes, "");
    factory.ReadObjectInfoAttributes(wrapper->GetInfo(), attributes, "");
    return factory.GetModel().AddDisconnectableAction(id, wrapper.release(), &factory.GetRequiredIds(), true);
}

} // namespace AppEngine
} // namespace Tavrel
