#pragma once

// The commands a proxy posts to another thread's queue. A queue never owns
// such a command and offers no way to withdraw it, so the commands do not
// live inside the proxy: they live in a block of their own that counts its
// queued copies and outlives the proxy until the last copy has run. The
// proxy's teardown retires the block; a copy that runs afterwards calls
// nothing. Posting allocates nothing: the block is made once, with the proxy.
//
// Threads: Post may run on any thread and takes no lock. A retired block is
// freed by whichever comes last, the teardown or the last queued copy. The
// proxy must be torn down on the thread that runs the posted copies (or
// while that thread runs none of them), and only after the last Post.

#include "foundation/core/Command.h"
#include "foundation/system/ThreadInvoker.h"

#include <atomic>

namespace Tavrel {
namespace DataModel {
namespace Detail {

template <class Proxy>
class TPostedCommands
{
public:
    typedef void (Proxy::*Method)() const;

    // Two commands, each calling one member of the proxy.
    TPostedCommands(const Proxy& proxy, Method first, Method second)
        : m_state(kAlive), m_proxy(proxy), m_first(*this, first), m_second(*this, second)
    {
    }
    TPostedCommands(const TPostedCommands&) = delete;
    TPostedCommands& operator=(const TPostedCommands&) = delete;

    void PostFirst(System::IThreadInvoker& invoker) { Post(invoker, m_first); }
    void PostSecond(System::IThreadInvoker& invoker) { Post(invoker, m_second); }

    // The proxy is going: queued copies will call nothing. Frees the block
    // at once when nothing is queued. The block is not to be used again.
    void Retire()
    {
        if (m_state.fetch_and(~kAlive) == kAlive)
            delete this;
    }

    // Copies posted and not run yet.
    unsigned GetQueuedCount() const { return m_state.load() / kQueued; }

private:
    class CCommand : public Core::ICommand
    {
    public:
        CCommand(TPostedCommands& owner, Method method) : m_owner(owner), m_method(method) {}
        void Execute() override { m_owner.Run(m_method); }

    private:
        TPostedCommands& m_owner;
        Method m_method;
    };

    // The state: bit 0 set while the proxy lives, the rest counts queued
    // copies. Only one caller sees it fall to zero and frees the block.
    static constexpr unsigned kAlive = 1;
    static constexpr unsigned kQueued = 2;

    ~TPostedCommands() = default;

    void Post(System::IThreadInvoker& invoker, CCommand& command)
    {
        m_state.fetch_add(kQueued);
        if (!invoker.InvokeAsync(&command, false))
            Done();
    }

    void Run(Method method)
    {
        if ((m_state.load() & kAlive) != 0)
            (m_proxy.*method)();
        Done();
    }

    void Done()
    {
        if (m_state.fetch_sub(kQueued) == kQueued)
            delete this;
    }

    std::atomic<unsigned> m_state;
    const Proxy& m_proxy;
    CCommand m_first;
    CCommand m_second;
};

} // namespace Detail
} // namespace DataModel
} // namespace Tavrel
