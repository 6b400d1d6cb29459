#pragma once

// An in-process pasteboard: what the system clipboard layer needs of the
// platform's general pasteboard, kept in memory.
//
// A pasteboard holds a list of type names in the order they were declared and,
// for each type, the bytes stored under it (a type may be declared before it
// has data). Clearing empties it and increases the change count by one, as the
// platform pasteboard does; adding types and data to a cleared pasteboard does
// not change the count. Every operation is thread-safe.
//
// The process has one general pasteboard (General()); further private ones
// may be made with the constructor, for instance by tests.

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace Tavrel {
namespace Platform {

class CPasteboard
{
public:
    CPasteboard();
    ~CPasteboard();

    CPasteboard(const CPasteboard&) = delete;
    CPasteboard& operator=(const CPasteboard&) = delete;

    // The process-wide pasteboard, made on first use and kept until exit.
    static CPasteboard& General();

    // Removes every type and its data; returns the new change count.
    long ClearContents();

    // The number of times the pasteboard was cleared.
    long GetChangeCount() const;

    // Appends the type to the declared types when it is not there yet (its
    // data, if any, stays). False for a null type name.
    bool AddType(const char* type);

    // Stores a copy of `size` bytes under a declared type, replacing what was
    // stored there. False for a null type name, a type that is not declared,
    // or null bytes with a size other than 0.
    bool SetData(const void* bytes, std::size_t size, const char* type);

    // True when the type is declared.
    bool HasType(const char* type) const;

    // The declared types, in declaration order.
    std::vector<std::string> GetTypes() const;

    // A copy of the bytes stored under the type; false when the type is
    // absent or holds no data.
    bool GetData(const char* type, std::vector<unsigned char>& bytes) const;

private:
    struct Entry
    {
        std::string type;
        bool hasData;
        std::vector<unsigned char> bytes;
    };

    // Index of the entry of that type, or -1. Called with the lock held.
    long Find(const char* type) const;

    mutable std::mutex m_mutex;
    long m_changeCount;
    std::vector<Entry> m_entries;
};

} // namespace Platform
} // namespace Tavrel
