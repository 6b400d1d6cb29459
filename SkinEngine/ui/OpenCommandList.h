#pragma once

// The commands waiting for the native parts of a skin to be made, each
// under a key (the object it will create), in the order queued. The list
// owns them; equal keys may be queued more than once.
//
// GUI thread only; nothing is locked.

#include "foundation/core/Command.h"

#include <utility>
#include <vector>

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
            delete entry.second;
    }

    // Null is ignored.
    void Add(const void* key, Core::ICommand* command)
    {
        if (command != nullptr)
            m_commands.emplace_back(key, command);
    }
    // The first entry of that key goes, its command destroyed unrun.
    void Remove(const void* key)
    {
        for (auto it = m_commands.begin(); it != m_commands.end(); ++it)
        {
            if (it->first != key)
                continue;
            delete it->second;
            m_commands.erase(it);
            return;
        }
    }
    // In queue order each command runs (unless `run` is false) and is
    // destroyed. The list is taken out first: what the commands queue
    // meanwhile waits for the next call.
    void RunAll(bool run = true)
    {
        std::vector<std::pair<const void*, Core::ICommand*>> commands;
        commands.swap(m_commands);
        for (auto& entry : commands)
        {
            if (run)
                entry.second->Execute();
            delete entry.second;
        }
    }
    int GetCount() const { return static_cast<int>(m_commands.size()); }

private:
    std::vector<std::pair<const void*, Core::ICommand*>> m_commands;
};

} // namespace AppEngine
} // namespace Tavrel
