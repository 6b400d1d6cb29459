#pragma once

// Action types that the application registers with the model factory by
// name. An ACTION element whose "type" names such a type is served by the
// type's factory, which makes one action per element.
//
// The action takes part in both passes. In the pre-parse pass a temporary
// action connects to a model access that only records the ids it asks for as
// required (and finds nothing), so the objects it needs get built; it is then
// thrown away. In the model pass the action lives in a wrapper registered as
// a model action under the element's id; the link phase connects it to the
// model's objects, and the model disconnects it before it deletes it.
//
// One thread (the one that loads the skin); no locks.

#include "SkinEngine/reader/ObjectsDictionary.h"
#include "datamodel/controls/Action.h"
#include "foundation/containers/NamedAttributes.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "foundation/core/MessageLog.h"
#include "foundation/core/Ownership.h"
#include "foundation/core/StringHash.h"
#include "foundation/runtime/DynamicObject.h"
#include "foundation/runtime/InterfaceObject.h"
#include "foundation/system/ThreadInvoker.h"
#include "foundation/system/TimerProvider.h"

#include <boost/unordered_map.hpp>
#include <memory>

namespace Tavrel {
namespace AppEngine {

class CSkinModelFactory;

// The model as a custom element sees it while it is connected.
class IAppModelConnect
{
public:
    // The object registered under the id, null when there is none.
    virtual Runtime::IDynamicObject* GetObject(const char* id) = 0;
    virtual System::IThreadInvoker* GetThreadInvoker() = 0;
    virtual System::ITimerProvider* GetTimerProvider() = 0;
    virtual ~IAppModelConnect() = default;
};

class ICustomAction
{
public:
    // Returns the previous log.
    virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
    // Resolves the ids the action holds; true when it found all it needs.
    virtual bool Connect(IAppModelConnect& model) = 0;
    virtual void Disconnect() = 0;
    virtual void Execute() = 0;
    virtual ~ICustomAction() = default;
};

class ICustomActionFactory
{
public:
    // Returns the previous log.
    virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
    // A new action for the element, owned by the caller; null when none can
    // be made.
    virtual ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const = 0;
    virtual ~ICustomActionFactory() = default;
};

// Hold the log the action or factory reports to (not owned, null at first).
class CBaseCustomAction : public virtual ICustomAction
{
public:
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
    Core::IMessageLog* GetMessageLog() const { return m_log; }

private:
    Core::IMessageLog* m_log = nullptr;
};

class CBaseCustomActionFactory : public virtual ICustomActionFactory
{
public:
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
    Core::IMessageLog* GetMessageLog() const { return m_log; }

private:
    Core::IMessageLog* m_log = nullptr;
};

// The typed lookup over a model access: the object's interface T, or null,
// with the reason logged when a log is given. The kind word names T in the
// wrong-type complaint; each action type words its own.
template <class T>
T* GetDictionaryObject(IAppModelConnect& source, const char* id, Core::IMessageLog* log, const char* kind)
{
    Runtime::IDynamicObject* object = source.GetObject(id);
    if (object == nullptr)
    {
        if (log != nullptr)
            Detail::LogUnknownIdentifier(*log, id, nullptr);
        return nullptr;
    }
    T* result = Runtime::QueryInterface<T>(object);
    if (result == nullptr && log != nullptr)
        Detail::LogUnknownIdentifier(*log, id, kind);
    return result;
}

// What both passes' model accesses share: the skin model's invoker and
// timers.
class CFactoryModelAccess : public virtual IAppModelConnect
{
public:
    explicit CFactoryModelAccess(CSkinModelFactory& factory) : m_factory(factory) {}
    System::IThreadInvoker* GetThreadInvoker() override;
    System::ITimerProvider* GetTimerProvider() override;

protected:
    CSkinModelFactory& m_factory;
};

// The pre-parse pass's access: every id asked for becomes required; nothing
// is found.
class CPreProAppModel : public CFactoryModelAccess
{
public:
    using CFactoryModelAccess::CFactoryModelAccess;
    Runtime::IDynamicObject* GetObject(const char* id) override;
};

// The link phase's access: the objects of the model being built.
class CLinkAppModel : public CFactoryModelAccess
{
public:
    using CFactoryModelAccess::CFactoryModelAccess;
    Runtime::IDynamicObject* GetObject(const char* id) override;
};

// One registered type.
class CCustomActionEntry
{
public:
    CCustomActionEntry(CSkinModelFactory& modelFactory, const char* type, const ICustomActionFactory* factory,
                       bool owned)
        : m_type(type), m_factory(factory, owned), m_modelFactory(modelFactory)
    {
    }
    CCustomActionEntry(const CCustomActionEntry&) = delete;
    CCustomActionEntry& operator=(const CCustomActionEntry&) = delete;

    const char* GetType() const { return m_type.GetString(); }
    const ICustomActionFactory* GetFactory() const { return m_factory.Get(); }
    CSkinModelFactory& GetModelFactory() const { return m_modelFactory; }

private:
    Core::CCharString m_type;
    Core::TOwnership<const ICustomActionFactory> m_factory;
    CSkinModelFactory& m_modelFactory;
};

// The registered types by name (exact comparison).
class CCustomActionRegistry
{
public:
    CCustomActionRegistry();
    CCustomActionRegistry(const CCustomActionRegistry&) = delete;
    CCustomActionRegistry& operator=(const CCustomActionRegistry&) = delete;

    // Takes the entry over when it is filed; false, leaving it to the caller,
    // when its name is empty or taken.
    bool Insert(CCustomActionEntry* entry);
    // Removes and destroys the entry; false when there is none of that name.
    bool Remove(const char* type);
    const CCustomActionEntry* Find(const char* type) const;
    std::size_t GetCount() const { return m_entries.size(); }
    // The hash the map files a name under.
    std::size_t HashOf(const char* type) const { return m_entries.hash_function()(type); }

private:
    typedef boost::unordered_map<const char*, std::unique_ptr<CCustomActionEntry>, CoreUtilities::CCharHash,
                                 CoreUtilities::CCharEquals>
        CEntries;
    CEntries m_entries;
};

// The model action that holds a custom action: executing it runs the
// custom action, disconnecting it disconnects the custom action.
class CCustomActionWrapper : public DataModel::Objects::CAction
{
public:
    // Takes the action over.
    explicit CCustomActionWrapper(ICustomAction* action);
    CCustomActionWrapper(const CCustomActionWrapper&) = delete;
    CCustomActionWrapper& operator=(const CCustomActionWrapper&) = delete;
    ~CCustomActionWrapper() override;

    void Disconnect() override;
    ICustomAction* GetAction() const { return m_action.get(); }

private:
    void Run();

    std::unique_ptr<ICustomAction> m_action;
    Core::TCommand<CCustomActionWrapper> m_command;
};

// Connects one custom action to the model in the link phase, with the
// factory's log lent to it for the call.
class CCustomActionConnect : public virtual Core::TIReturnCommand<bool>
{
public:
    CCustomActionConnect(CSkinModelFactory& factory, ICustomAction& action) : m_factory(factory), m_action(action) {}
    bool Execute() override;

private:
    CSkinModelFactory& m_factory;
    ICustomAction& m_action;
};

// The two passes of an ACTION element of a registered type.
bool PreParseCustomAction(const CCustomActionEntry& entry, const Containers::IConstNamedAttributes& attributes);
bool CreateCustomAction(const CCustomActionEntry& entry, const Containers::IConstNamedAttributes& attributes);

} // namespace AppEngine
} // namespace Tavrel
