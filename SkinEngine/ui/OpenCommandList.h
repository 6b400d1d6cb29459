#pragma once

// The commands waiting for the native parts of a skin to be made, each
// under a key (the object it will create), in the order queued. The list
// owns them; equal keys may be queued more than once.
//
// GUI thread only; nothing is locked.

#include "foundation/core/Command.h"

#include <cstdint>
#include <iterator>
#include <list>
#include <unordered_map>

namespace Tavrel {
namespace AppEngine {

class COpenCommandList
{
public:
    COpenCommandList() = default;
    COpenCommandList(const COpenCommandList&) = delete;
    COpenCommandList& operator=(const COpenCommandList&) = delete;
    // Commands still queued are destroyed unrun.
    ~COpenCommandList()
    {
        for (auto& entry : m_commands)
            delete entry.command;
    }

    // Null is ignored.
    void Add(const void* key, Core::ICommand* command)
    {
        if (command == nullptr)
            return;
        m_commands.push_back(SEntry{key, command, m_nextOrder++});
        m_index.emplace(key, std::prev(m_commands.end()));
    }
    // The first entry of that key goes, its command destroyed unrun. Found
    // through the index: a list may hold the commands of very many widgets
    // (a collection's items in a window not opened yet).
    void Remove(const void* key)
    {
        const auto range = m_index.equal_range(key);
        if (range.first == range.second)
            return;
        auto first = range.first;
        for (auto it = range.first; it != range.second; ++it)
        {
            if (it->second->order < first->second->order)
                first = it;
        }
        delete first->second->command;
        m_commands.erase(first->second);
        m_index.erase(first);
    }
    // In queue order each command runs (unless `run` is false) and is
    // destroyed. The list is taken out first: what the commands queue
    // meanwhile waits for the next call.
    void RunAll(bool run = true)
    {
        std::list<SEntry> commands;
        commands.swap(m_commands);
        m_index.clear();
        for (auto& entry : commands)
        {
            if (run)
                entry.command->Execute();
            delete entry.command;
        }
    }
    int GetCount() const { return static_cast<int>(m_commands.size()); }

private:
    struct SEntry
    {
        const void* key;
        Core::ICommand* command;
        // Entries are only appended: a smaller order was queued earlier.
        std::uint64_t order;
    };

    std::list<SEntry> m_commands;
    std::unordered_multimap<const void*, std::list<SEntry>::iterator> m_index;
    std::uint64_t m_nextOrder = 0;
};

} // namespace AppEngine
} // namespace Tavrel
