#pragma once

// Event providers: an ordered list of listener commands, run on Notify. The
// provider never owns its listeners. A notification pass runs each listener
// at most once, in connection order, never re-enters a listener that is still
// running, and tolerates listeners being connected or removed while it runs.

#include "foundation/core/Command.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Tavrel {
namespace Core {

// ---------------------------------------------------------------------------
// Interfaces

class INotify
{
public:
    virtual void Notify() = 0;
    virtual ~INotify() = default;
};

template <class A>
class TIArgNotify
{
public:
    virtual void Notify(A argument) = 0;
    virtual ~TIArgNotify() = default;
};

class IEventProvider
{
public:
    virtual void Connect(ICommand* command) = 0;
    virtual void Connect(ICommand& command) = 0;
    // Removes the first connection of the command; with deleteCommand, then
    // deletes the command and nulls the caller's pointer (connected or not).
    virtual void Disconnect(ICommand*& command, bool deleteCommand) = 0;
    // Removes every connection of the command; never deletes it.
    virtual void DisconnectAll(ICommand* command) = 0;
    virtual ~IEventProvider() = default;
};

template <class A>
class TIArgEventProvider
{
public:
    typedef TIArgCommand<A> CommandType;

    virtual void Connect(TIArgCommand<A>* command) = 0;
    virtual void Connect(TIArgCommand<A>& command) = 0;
    // Removes every connection of the command; with deleteCommand, then
    // deletes it and nulls the caller's pointer.
    virtual void Disconnect(TIArgCommand<A>*& command, bool deleteCommand) = 0;
    virtual void DisconnectAll(TIArgCommand<A>* command) = 0;
    virtual ~TIArgEventProvider() = default;
};

// ---------------------------------------------------------------------------
// The listener list shared by the providers.

namespace Detail {

template <class Command>
class TListenerList
{
public:
    TListenerList() = default;
    TListenerList(const TListenerList&) = delete;
    TListenerList& operator=(const TListenerList&) = delete;

    ~TListenerList()
    {
        CEntry* entry = m_first;
        while (entry != nullptr)
        {
            CEntry* next = entry->next;
            delete entry;
            entry = next;
        }
    }

    void Append(Command* command)
    {
        if (command == nullptr)
            return;
        CEntry* entry = new CEntry{command, false, m_last, nullptr};
        if (m_last != nullptr)
            m_last->next = entry;
        else
            m_first = entry;
        m_last = entry;
        ++m_count;
        if (m_index != nullptr)
            m_index->emplace(command, entry);
        else if (m_count > kIndexFrom)
            BuildIndex();
    }

    // Removes the first entry of the command (or all of them); returns
    // whether one was found.
    bool Remove(Command* command, bool all)
    {
        if (m_index != nullptr)
            return RemoveIndexed(command, all);
        bool found = false;
        CEntry* entry = m_first;
        while (entry != nullptr)
        {
            CEntry* next = entry->next;
            if (entry->command == command)
            {
                Unlink(entry);
                found = true;
                if (!all)
                    break;
            }
            entry = next;
        }
        return found;
    }

    bool IsEmpty() const { return m_first == nullptr; }

    // One notification pass: calls run(command) for every entry that is not
    // busy. A nested pass (started by a listener) restarts from the first
    // entry; when it returns, the outer pass ends, since its next entry is
    // then the end of the list.
    template <class Run>
    void Pass(Run run)
    {
        SPass pass{m_current, m_passes};
        m_passes = &pass;

        m_next = m_first;
        while (m_next != nullptr)
        {
            CEntry* entry = m_next;
            m_current = entry;
            m_next = entry->next;
            if (entry->busy)
                continue;
            entry->busy = true;
            run(entry->command);
            // The entry may have been removed (and freed) meanwhile; it is
            // only touched again when it is still the current entry.
            if (m_current == entry)
                entry->busy = false;
        }

        m_passes = pass.outer;
        m_current = pass.savedCurrent;
    }

private:
    struct CEntry
    {
        Command* command;
        bool busy;
        CEntry* previous;
        CEntry* next;
    };

    // The current entry that each enclosing pass will restore when the pass
    // nested inside it returns.
    struct SPass
    {
        CEntry* savedCurrent;
        SPass* outer;
    };

    // A list longer than this finds its entries through an index, so that
    // the listeners of one event (one per collection item, say) leave it in
    // constant time each instead of one walk of the list each. Shorter lists,
    // the usual ones, carry no index.
    static constexpr std::uint32_t kIndexFrom = 16;
    typedef std::unordered_multimap<Command*, CEntry*> CIndex;

    void BuildIndex()
    {
        m_index = std::make_unique<CIndex>();
        m_index->reserve(m_count);
        for (CEntry* entry = m_first; entry != nullptr; entry = entry->next)
            m_index->emplace(entry->command, entry);
    }

    bool RemoveIndexed(Command* command, bool all)
    {
        const auto range = m_index->equal_range(command);
        if (range.first == range.second)
            return false;
        if (!all)
        {
            // The first connection; a command connected more than once (rare)
            // finds it by walking the list.
            CEntry* first = range.first->second;
            if (std::next(range.first) != range.second)
            {
                first = m_first;
                while (first->command != command)
                    first = first->next;
            }
            Unlink(first);
            return true;
        }
        std::vector<CEntry*> entries;
        for (auto it = range.first; it != range.second; ++it)
            entries.push_back(it->second);
        for (CEntry* entry : entries)
            Unlink(entry);
        return true;
    }

    void Unlink(CEntry* entry)
    {
        if (entry == m_current)
            m_current = nullptr;
        if (entry == m_next)
            m_next = entry->next;
        for (SPass* pass = m_passes; pass != nullptr; pass = pass->outer)
        {
            if (pass->savedCurrent == entry)
                pass->savedCurrent = nullptr;
        }

        if (entry->previous != nullptr)
            entry->previous->next = entry->next;
        else
            m_first = entry->next;
        if (entry->next != nullptr)
            entry->next->previous = entry->previous;
        else
            m_last = entry->previous;
        if (m_index != nullptr)
        {
            const auto range = m_index->equal_range(entry->command);
            for (auto it = range.first; it != range.second; ++it)
            {
                if (it->second == entry)
                {
                    m_index->erase(it);
                    break;
                }
            }
        }
        --m_count;
        delete entry;
    }

    CEntry* m_first = nullptr;
    CEntry* m_last = nullptr;
    CEntry* m_next = nullptr;    // next entry of the running pass; null: end
    CEntry* m_current = nullptr; // entry whose command runs; null: none
    SPass* m_passes = nullptr;   // innermost running pass
    std::uint32_t m_count = 0;
    std::unique_ptr<CIndex> m_index;
};

} // namespace Detail

// ---------------------------------------------------------------------------
// CEventProvider

class CEventProvider : public virtual IEventProvider, public virtual INotify
{
public:
    CEventProvider();
    // Listeners belong to the object they listen to: a copy starts with an
    // empty list, and assignment leaves both lists as they are.
    CEventProvider(const CEventProvider&);
    CEventProvider& operator=(const CEventProvider&);
    ~CEventProvider() override;

    void Connect(ICommand* command) override;
    void Connect(ICommand& command) override;
    void Disconnect(ICommand*& command, bool deleteCommand) override;
    void DisconnectAll(ICommand* command) override;
    void Notify() override;

    // Disabling makes Notify count the notifications instead of running the
    // listeners; enabling resets the count and replays nothing.
    void EnableNotifications(bool enable);
    bool IsNotificationEnabled() const;
    bool HasListeners() const;
    // Notifications missed while disabled.
    int GetMissedNotificationsCount() const;

private:
    Detail::TListenerList<ICommand> m_listeners;
    int m_missedCount;
    bool m_enabled;
};

// ---------------------------------------------------------------------------
// TArgEventProvider<A>

template <class A>
class TArgEventProvider : public virtual TIArgEventProvider<A>, public virtual TIArgNotify<A>
{
public:
    TArgEventProvider() = default;
    // A copy starts with an empty list; assignment leaves both lists alone.
    TArgEventProvider(const TArgEventProvider&) : TArgEventProvider() {}
    TArgEventProvider& operator=(const TArgEventProvider&) { return *this; }
    ~TArgEventProvider() override = default;

    void Connect(TIArgCommand<A>* command) override { m_listeners.Append(command); }
    void Connect(TIArgCommand<A>& command) override { m_listeners.Append(&command); }

    void Disconnect(TIArgCommand<A>*& command, bool deleteCommand) override
    {
        if (command == nullptr)
            return;
        m_listeners.Remove(command, true);
        if (deleteCommand)
        {
            delete command;
            command = nullptr;
        }
    }

    void DisconnectAll(TIArgCommand<A>* command) override
    {
        if (command != nullptr)
            m_listeners.Remove(command, true);
    }

    void Notify(A argument) override
    {
        m_listeners.Pass([&argument](TIArgCommand<A>* command) { command->Execute(static_cast<A>(argument)); });
    }

    bool HasListeners() const { return !m_listeners.IsEmpty(); }

private:
    Detail::TListenerList<TIArgCommand<A>> m_listeners;
};

} // namespace Core
} // namespace Tavrel
