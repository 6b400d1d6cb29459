#pragma once

// The call log every test plug-in's probe keeps: a fixed table of short
// entries, written without allocating (so that processing stays free of
// allocations even while it logs) and read by the tests through the probe.
// Entries beyond the table are counted, not kept. Thread-safe.

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace Tavrel {
namespace Testing {

template <int Entries, int EntryBytes>
class TProbeLog
{
public:
    void LogV(const char* format, va_list arguments) __attribute__((format(printf, 2, 0)))
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_count >= Entries)
        {
            ++m_dropped;
            return;
        }
        std::vsnprintf(m_entries[m_count], EntryBytes, format, arguments);
        ++m_count;
    }

    int GetCount() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_count;
    }

    // Copies entry `index` into `text` (at most `size` bytes with the
    // terminating zero); false past the end.
    bool GetEntry(int index, char* text, int size) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (index < 0 || index >= m_count || text == nullptr || size <= 0)
            return false;
        std::snprintf(text, static_cast<std::size_t>(size), "%s", m_entries[index]);
        return true;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_count = 0;
        m_dropped = 0;
    }

    int GetDropped() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_dropped;
    }

private:
    mutable std::mutex m_lock;
    char m_entries[Entries][EntryBytes];
    int m_count = 0;
    int m_dropped = 0;
};

// A probe of `Interface` that keeps such a log and answers the log's part
// of the interface (GetLogCount, GetLogEntry, GetDroppedLogCount). The probe
// itself clears it, with whatever else it records.
template <class Interface, int Entries, int EntryBytes>
class TLoggingProbe : public Interface
{
public:
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list arguments;
        va_start(arguments, format);
        m_log.LogV(format, arguments);
        va_end(arguments);
    }

    int GetLogCount() const override { return m_log.GetCount(); }
    bool GetLogEntry(int index, char* text, int size) const override { return m_log.GetEntry(index, text, size); }
    int GetDroppedLogCount() const override { return m_log.GetDropped(); }

protected:
    TProbeLog<Entries, EntryBytes> m_log;
};

} // namespace Testing
} // namespace Tavrel
