/*
 * Keeps declared types and their bytes in memory, in a vector of entries guarded by one mutex. A
 * type must be added before data can be stored under it, and clearing drops all entries and
 * advances the change count. The mutex is not recursive, so the public methods share the unlocked
 * Find and must not call one another while holding the lock.
 */
#include "platform/clipboard/Pasteboard.h"

namespace Tavrel {
namespace Platform {

CPasteboard::CPasteboard() : m_changeCount(0) {}

CPasteboard::~CPasteboard() {}

CPasteboard& CPasteboard::General()
{
    // Initialising a function-local static is thread-safe, so concurrent first calls get the same
    // object.
    static CPasteboard general;
    return general;
}

long CPasteboard::Find(const char* type) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
    {
        if (m_entries[i].type == type)
            return static_cast<long>(i);
    }
    return -1;
}

long CPasteboard::ClearContents()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
    return ++m_changeCount;
}

long CPasteboard::GetChangeCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_changeCount;
}

bool CPasteboard::AddType(const char* type)
{
    if (type == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Find(type) < 0)
        m_entries.push_back(Entry{type, false, {}});
    return true;
}

bool CPasteboard::SetData(const void* bytes, std::size_t size, const char* type)
{
    // Null bytes with size 0 are accepted: the entry becomes empty but counts as having data, so
    // GetData then succeeds with no bytes.
    if (type == nullptr || (bytes == nullptr && size != 0))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    const long index = Find(type);
    if (index < 0)
        return false;
    Entry& entry = m_entries[static_cast<std::size_t>(index)];
    const unsigned char* begin = static_cast<const unsigned char*>(bytes);
    entry.bytes.assign(begin, begin + size);
    entry.hasData = true;
    return true;
}

bool CPasteboard::HasType(const char* type) const
{
    if (type == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return Find(type) >= 0;
}

std::vector<std::string> CPasteboard::GetTypes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> types;
    types.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        types.push_back(entry.type);
    return types;
}

bool CPasteboard::GetData(const char* type, std::vector<unsigned char>& bytes) const
{
    if (type == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    const long index = Find(type);
    if (index < 0 || !m_entries[static_cast<std::size_t>(index)].hasData)
        return false;
    // The output is written only on success; after a false return the caller's vector is
    // unchanged.
    bytes = m_entries[static_cast<std::size_t>(index)].bytes;
    return true;
}

} // namespace Platform
} // namespace Tavrel
