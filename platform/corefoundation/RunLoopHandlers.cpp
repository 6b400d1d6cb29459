/*
 * Keeps two tables of callbacks, one for descriptors and one for timers, and gets both kinds
 * called on the main run loop in the common modes. For descriptors, a detached thread polls and
 * queues a call by id; the main thread looks the id up, runs the handler and then hands the
 * descriptor back to the poll. Timers need no such thread: a run-loop timer carries the id and
 * looks its handler up when it fires. Each table has its own lock, which is released before a
 * handler runs, so a handler may add or remove entries.
 */
#include "platform/corefoundation/RunLoopHandlers.h"

#include "platform/corefoundation/RunLoop.h"
#include "platform/corefoundation/Timer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Tavrel {
namespace Platform {

namespace {

std::atomic<RunLoopHandlerID> s_nextID{1};

// Descriptor handlers and timers draw from the same counter, starting at 1 so that 0 can mean
// none. Ids are not handed out again, so a call still queued for a removed id cannot reach a newer
// handler.
RunLoopHandlerID NextID() { return s_nextID.fetch_add(1); }

// ---------------------------------------------------------------------------
// File descriptors

class CDescriptorWatch
{
public:
    RunLoopHandlerID Add(int fd, std::function<void(int)> handler)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!StartLocked())
            return 0;
        const RunLoopHandlerID id = NextID();
        CEntry entry;
        entry.fd = fd;
        entry.handler = std::make_shared<std::function<void(int)>>(std::move(handler));
        m_entries.emplace(id, std::move(entry));
        // The thread polls a snapshot of the table, so without this wake a new descriptor would go
        // unnoticed until something else ended the poll.
        WakeLocked();
        return id;
    }

    bool Remove(RunLoopHandlerID id)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_entries.erase(id) == 0)
            return false;
        WakeLocked();
        return true;
    }

    int Count()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return static_cast<int>(m_entries.size());
    }

private:
    // An entry is polled only while both flags are false. A dropped one stays in the table, and in
    // the count, until it is removed.
    struct CEntry
    {
        int fd = -1;
        std::shared_ptr<std::function<void(int)>> handler;
        bool queued = false; // its handler waits on the main run loop
        bool dropped = false; // the descriptor was found closed
    };

    // The watching thread starts with the first handler and then runs for
    // the life of the process, asleep in poll while nothing is watched.
    bool StartLocked()
    {
        if (m_started)
            return true;
        // Non-blocking at both ends: the drain in Watch ends when the pipe is empty, and a write
        // to a full pipe returns instead of stalling with the lock held. On failure m_started
        // stays false, so the next Add tries again.
        if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        {
            m_wake[0] = m_wake[1] = -1;
            return false;
        }
        // The caller holds m_lock, so the new thread's first snapshot waits until Add has stored
        // its entry.
        std::thread([this] { Watch(); }).detach();
        m_started = true;
        return true;
    }

    void WakeLocked()
    {
        if (m_wake[1] < 0)
            return;
        const char byte = 0;
        // A full pipe is awake already.
        while (write(m_wake[1], &byte, 1) < 0 && errno == EINTR)
        {
        }
    }

    void Watch()
    {
        std::vector<pollfd> polled;
        std::vector<RunLoopHandlerID> ids;
        for (;;)
        {
            polled.clear();
            ids.clear();
            {
                std::lock_guard<std::mutex> guard(m_lock);
                polled.push_back(pollfd{m_wake[0], POLLIN, 0});
                for (const auto& entry : m_entries)
                {
                    if (entry.second.queued || entry.second.dropped)
                        continue;
                    // polled[0] is the wake pipe, so polled[i] belongs to ids[i - 1]. With ids 5,
                    // 7 and 8 where 5 is queued, ids is {7, 8} and polled[2] leads to ids[1],
                    // which is 8.
                    polled.push_back(pollfd{entry.second.fd, POLLIN, 0});
                    ids.push_back(entry.first);
                }
            }
            const int ready = poll(polled.data(), polled.size(), -1);
            if (ready < 0)
                continue;
            if ((polled[0].revents & POLLIN) != 0)
            {
                char bytes[64];
                while (read(m_wake[0], bytes, sizeof(bytes)) > 0)
                {
                }
            }
            std::lock_guard<std::mutex> guard(m_lock);
            for (std::size_t i = 1; i < polled.size(); ++i)
            {
                if (polled[i].revents == 0)
                    continue;
                // The lock was free during the poll, so the entry may have been removed since the
                // snapshot.
                auto found = m_entries.find(ids[i - 1]);
                if (found == m_entries.end())
                    continue;
                if ((polled[i].revents & POLLNVAL) != 0)
                {
                    found->second.dropped = true;
                    continue;
                }
                // Set before queuing, so that data still unread does not queue the same handler
                // again on the next pass.
                found->second.queued = true;
                const RunLoopHandlerID id = found->first;
                PerformOnRunLoop(CFRunLoopGetMain(), kCFRunLoopCommonModes, [this, id] { Run(id); });
            }
        }
    }

    // On the main thread.
    void Run(RunLoopHandlerID id)
    {
        std::shared_ptr<std::function<void(int)>> handler;
        int fd = -1;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            auto found = m_entries.find(id);
            if (found == m_entries.end())
                return;
            // This shared copy keeps the function alive if the handler removes its own entry while
            // running.
            handler = found->second.handler;
            fd = found->second.fd;
        }
        (*handler)(fd);
        std::lock_guard<std::mutex> guard(m_lock);
        // Searched afresh, because the handler may have erased the entry and left the earlier
        // iterator dangling.
        auto found = m_entries.find(id);
        if (found == m_entries.end())
            return;
        found->second.queued = false;
        // Puts the descriptor back in the poll set; poll reports it again at once if data was left
        // unread.
        WakeLocked();
    }

    std::mutex m_lock;
    std::map<RunLoopHandlerID, CEntry> m_entries;
    bool m_started = false;
    int m_wake[2] = {-1, -1};
};

CDescriptorWatch& Descriptors()
{
    // Never destroyed: handlers may go from other static destructors.
    static CDescriptorWatch* watch = new CDescriptorWatch;
    return *watch;
}

// ---------------------------------------------------------------------------
// Timers

struct CTimerEntry
{
    CFRunLoopTimerRef timer = nullptr;
    std::shared_ptr<std::function<void()>> handler;
};

// Allocated once and never destroyed, like the table below, so both remain usable during static
// destruction.
std::mutex& TimerLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::map<RunLoopHandlerID, CTimerEntry>& Timers()
{
    static std::map<RunLoopHandlerID, CTimerEntry>* timers = new std::map<RunLoopHandlerID, CTimerEntry>;
    return *timers;
}

void FireTimer(CFRunLoopTimerRef, void* info)
{
    const RunLoopHandlerID id = static_cast<RunLoopHandlerID>(reinterpret_cast<std::uintptr_t>(info));
    std::shared_ptr<std::function<void()>> handler;
    {
        std::lock_guard<std::mutex> guard(TimerLock());
        auto found = Timers().find(id);
        if (found == Timers().end())
            return;
        handler = found->second.handler;
    }
    (*handler)();
}

} // namespace

RunLoopHandlerID AddFileDescriptorHandler(int fd, std::function<void(int)> handler)
{
    if (fd < 0 || !handler)
        return 0;
    return Descriptors().Add(fd, std::move(handler));
}

bool RemoveFileDescriptorHandler(RunLoopHandlerID id) { return id != 0 && Descriptors().Remove(id); }

int GetFileDescriptorHandlerCount() { return Descriptors().Count(); }

RunLoopHandlerID AddRunLoopTimer(double interval, std::function<void()> handler)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(interval > 0.0) || !handler)
        return 0;
    const RunLoopHandlerID id = NextID();
    CFRunLoopTimerContext context = {0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)), nullptr, nullptr};
    // The first firing is one interval away: at clock 100.0 with interval 0.5, it is due at 100.5.
    CFRunLoopTimerRef timer =
        CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + interval, interval, 0, 0, &FireTimer, &context);
    if (timer == nullptr)
        return 0;
    {
        std::lock_guard<std::mutex> guard(TimerLock());
        // Stored before the timer joins the loop, so that even an immediate firing finds its
        // handler. The entry owns the reference from the create call, which RemoveRunLoopTimer
        // releases.
        Timers()[id] = CTimerEntry{timer, std::make_shared<std::function<void()>>(std::move(handler))};
    }
    CFRunLoopAddTimer(CFRunLoopGetMain(), timer, kCFRunLoopCommonModes);
    return id;
}

bool RemoveRunLoopTimer(RunLoopHandlerID id)
{
    CTimerEntry entry;
    {
        std::lock_guard<std::mutex> guard(TimerLock());
        auto found = Timers().find(id);
        if (found == Timers().end())
            return false;
        entry = std::move(found->second);
        Timers().erase(found);
    }
    // Done after the lock is released; a firing that comes after the erase finds no entry and
    // returns.
    CFRunLoopTimerInvalidate(entry.timer);
    CFRelease(entry.timer);
    return true;
}

int GetRunLoopTimerCount()
{
    std::lock_guard<std::mutex> guard(TimerLock());
    return static_cast<int>(Timers().size());
}

} // namespace Platform
} // namespace Tavrel
