#pragma once

// Actions over member functions of an object: the editor's menu commands and
// buttons, undo and redo over a history.
//
// TActionWrapper runs the member function at once. It keeps an enabled flag
// with its event; with an enabled function, every query asks the function
// and keeps the answer as the flag.
//
// TConstAsyncActionWrapper posts the member function to a thread invoker and
// runs it there. Its enabled state is the answer of its enabled function
// (true without one); with a source event, each notification of the source
// fires the action's enabled-changed event. A posted run still queued when
// the action goes is dropped: it holds a token the destructor clears.
//
// Both count themselves as running around each run, so running-changed fires
// once when the outermost run starts and once when it stops.

#include "datamodel/controls/Action.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/system/ThreadInvoker.h"

#include <cstdint>
#include <memory>

namespace Tavrel {
namespace DataModel {
namespace Objects {

namespace Detail {

// The running count and its event, shared by both wrappers.
class CRunningCount
{
public:
    bool IsRunning() const { return m_depth > 0; }
    Core::IEventProvider& GetEvent() const { return m_event; }
    void Enter()
    {
        if (m_depth++ == 0)
            m_event.Notify();
    }
    void Leave()
    {
        if (--m_depth == 0)
            m_event.Notify();
    }

private:
    mutable Core::CEventProvider m_event;
    int32_t m_depth = 0;
};

class CRunningScope
{
public:
    explicit CRunningScope(CRunningCount& count) : m_count(count) { m_count.Enter(); }
    ~CRunningScope() { m_count.Leave(); }
    CRunningScope(const CRunningScope&) = delete;
    CRunningScope& operator=(const CRunningScope&) = delete;

private:
    CRunningCount& m_count;
};

} // namespace Detail

template <class T>
class TActionWrapper : public virtual IAction
{
public:
    typedef void (T::*Method)();
    typedef bool (T::*EnabledMethod)() const;

    TActionWrapper(T* object, Method method, EnabledMethod enabled = nullptr)
        : m_object(object), m_method(method), m_enabledMethod(enabled)
    {
    }
    TActionWrapper(const TActionWrapper&) = delete;
    TActionWrapper& operator=(const TActionWrapper&) = delete;
    ~TActionWrapper() override = default;

    bool IsEnabled() const override
    {
        if (m_enabledMethod != nullptr && m_object != nullptr)
            m_enabled = (m_object->*m_enabledMethod)();
        return m_enabled;
    }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }
    // Fires enabled-changed when the flag changes.
    void SetEnabled(bool enabled) override
    {
        if (enabled == m_enabled)
            return;
        m_enabled = enabled;
        m_enabledChangedEvent.Notify();
    }

    bool IsRunning() const override { return m_running.IsRunning(); }
    Core::IEventProvider& GetRunningChangedEvent() const override { return m_running.GetEvent(); }
    const IConstActionInfo& GetInfo() const override { return m_info; }
    CActionInfo& GetInfo() { return m_info; }

    // Nothing while disabled.
    void Execute() override
    {
        if (!IsEnabled() || m_object == nullptr || m_method == nullptr)
            return;
        Detail::CRunningScope scope(m_running);
        (m_object->*m_method)();
    }

private:
    T* m_object;
    Method m_method;
    EnabledMethod m_enabledMethod;
    CActionInfo m_info;
    mutable bool m_enabled = true;
    mutable Core::CEventProvider m_enabledChangedEvent;
    mutable Detail::CRunningCount m_running;
};

template <class T>
class TConstAsyncActionWrapper : public virtual IConstAction
{
public:
    typedef void (T::*Method)();
    typedef bool (T::*EnabledMethod)() const;

    // The invoker and the source event must outlive the action.
    TConstAsyncActionWrapper(System::IThreadInvoker* invoker, T* object, Method method,
                             EnabledMethod enabled = nullptr, Core::IEventProvider* enabledSource = nullptr)
        : m_invoker(invoker), m_object(object), m_method(method), m_enabledMethod(enabled),
          m_enabledSource(enabledSource), m_sourceCommand(this, &TConstAsyncActionWrapper::OnSourceChanged),
          m_token(std::make_shared<TConstAsyncActionWrapper*>(this))
    {
        if (m_enabledSource != nullptr)
            m_enabledSource->Connect(m_sourceCommand);
    }
    TConstAsyncActionWrapper(const TConstAsyncActionWrapper&) = delete;
    TConstAsyncActionWrapper& operator=(const TConstAsyncActionWrapper&) = delete;
    ~TConstAsyncActionWrapper() override
    {
        *m_token = nullptr;
        if (m_enabledSource != nullptr)
            m_enabledSource->DisconnectAll(&m_sourceCommand);
    }

    bool IsEnabled() const override
    {
        if (m_enabledMethod != nullptr && m_object != nullptr)
            return (m_object->*m_enabledMethod)();
        return true;
    }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }
    bool IsRunning() const override { return m_running.IsRunning(); }
    Core::IEventProvider& GetRunningChangedEvent() const override { return m_running.GetEvent(); }
    const IConstActionInfo& GetInfo() const override { return m_info; }
    CActionInfo& GetInfo() { return m_info; }

    // Posts the run; running while it posts.
    void Execute() override
    {
        if (m_invoker == nullptr)
            return;
        Detail::CRunningScope scope(m_running);
        m_invoker->InvokeAsync(
            new Core::TGuardedCommand<TConstAsyncActionWrapper>(m_token, &TConstAsyncActionWrapper::Run), true);
    }

private:
    void Run()
    {
        if (m_object == nullptr || m_method == nullptr)
            return;
        Detail::CRunningScope scope(m_running);
        (m_object->*m_method)();
    }
    void OnSourceChanged() { m_enabledChangedEvent.Notify(); }

    System::IThreadInvoker* m_invoker;
    T* m_object;
    Method m_method;
    EnabledMethod m_enabledMethod;
    Core::IEventProvider* m_enabledSource;
    Core::TCommand<TConstAsyncActionWrapper> m_sourceCommand;
    CActionInfo m_info;
    mutable Core::CEventProvider m_enabledChangedEvent;
    mutable Detail::CRunningCount m_running;
    std::shared_ptr<TConstAsyncActionWrapper*> m_token;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
