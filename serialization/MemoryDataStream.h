#pragma once

// What the data streams kept in memory share: a table from entry names to
// entries that each hold one typed value in a buffer, the reads (find the
// name's buffer, ask it for the value) and the plain writes (each hands its
// value to the stream's own store rule).
//
// Derived provides, to this base (a friend):
//   static const Buffer* BufferOf(Entry entry)
//   static void ReleaseEntry(Entry entry)
//   template <class Store, class Equals>
//   bool WriteValue(const char* name, Store store, Equals equals)
// where store(buffer) puts the value into a new buffer and returns the
// buffer's result, and equals(buffer) tells whether a buffer holds the value
// already (both take the buffer as a generic argument, so a store rule that
// never compares never needs the buffer's comparisons).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <boost/unordered_map.hpp>

#include "foundation/core/StringHash.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Serialization {
namespace Detail {

template <class Derived, class Entry, class Buffer>
class TMemoryDataStream : public virtual IReadWriteDataStream
{
public:
    TMemoryDataStream(const TMemoryDataStream&) = delete;
    TMemoryDataStream& operator=(const TMemoryDataStream&) = delete;
    ~TMemoryDataStream() override { ReleaseAll(); }

    bool ReadBool(const char* name, bool& value) const override
    {
        const Buffer* buffer = GetBuffer(name);
        return buffer != nullptr && buffer->GetBool(value);
    }
    bool ReadInt32(const char* name, std::int32_t& value) const override
    {
        const Buffer* buffer = GetBuffer(name);
        return buffer != nullptr && buffer->GetInt32(value);
    }
    bool ReadInt64(const char* name, std::int64_t& value) const override
    {
        const Buffer* buffer = GetBuffer(name);
        return buffer != nullptr && buffer->GetInt64(value);
    }
    bool ReadFloat(const char* name, float& value) const override
    {
        const Buffer* buffer = GetBuffer(name);
        return buffer != nullptr && buffer->GetFloat(value);
    }
    bool ReadDouble(const char* name, double& value) const override
    {
        const Buffer* buffer = GetBuffer(name);
        return buffer != nullptr && buffer->GetDouble(value);
    }
    bool ReadString(const char* name, char*& text) const override
    {
        const Buffer* buffer = GetBuffer(name);
        return buffer != nullptr && buffer->GetString(text);
    }
    bool ReadNewData(const char* name, void*& data, unsigned int& count) const override
    {
        const Buffer* buffer = GetBuffer(name);
        return buffer != nullptr && buffer->GetNewData(data, count);
    }
    bool ReadNewData(const char* name, void*& data, unsigned long& count) const override
    {
        const Buffer* buffer = GetBuffer(name);
        return buffer != nullptr && buffer->GetNewData(data, count);
    }
    bool ReadObject(const char* name, IDeSerialize& object) const override
    {
        const Buffer* buffer = GetBuffer(name);
        return buffer != nullptr && buffer->GetObject(object);
    }
    bool ReadData(const char* name, void* buffer, unsigned int& count) const override
    {
        const Buffer* stored = GetBuffer(name);
        return stored != nullptr && stored->GetData(buffer, count);
    }
    const Containers::IConstNamedAttributes* GetContext() const override { return m_context; }
    bool HasValue(const char* name) const override { return Find(name) != nullptr; }

    bool WriteBool(const char* name, const bool& value) override
    {
        return Self().WriteValue(
            name, [&](auto& b) { return b.SetBool(value); }, [&](const auto& b) { return b.Equals(value); });
    }
    bool WriteInt32(const char* name, const std::int32_t& value) override
    {
        return Self().WriteValue(
            name, [&](auto& b) { return b.SetInt32(value); }, [&](const auto& b) { return b.Equals(value); });
    }
    bool WriteInt64(const char* name, const std::int64_t& value) override
    {
        return Self().WriteValue(
            name, [&](auto& b) { return b.SetInt64(value); }, [&](const auto& b) { return b.Equals(value); });
    }
    bool WriteFloat(const char* name, const float& value) override
    {
        return Self().WriteValue(
            name, [&](auto& b) { return b.SetFloat(value); }, [&](const auto& b) { return b.Equals(value); });
    }
    bool WriteDouble(const char* name, const double& value) override
    {
        return Self().WriteValue(
            name, [&](auto& b) { return b.SetDouble(value); }, [&](const auto& b) { return b.Equals(value); });
    }
    bool WriteString(const char* name, const char* text) override
    {
        return Self().WriteValue(
            name, [&](auto& b) { return b.SetString(text); }, [&](const auto& b) { return b.Equals(text); });
    }
    bool WriteData(const char* name, const void* data, unsigned int count) override
    {
        return Self().WriteValue(
            name, [&](auto& b) { return b.SetData(data, count); },
            [&](const auto& b) { return b.Equals(data, count); });
    }

    // Releases the entry of that name; true, also when the name was absent.
    virtual bool RemoveValue(const char* name)
    {
        if (name == nullptr)
            return true;
        typename CEntriesMap::iterator it = m_entries.find(name);
        if (it != m_entries.end())
        {
            const char* key = it->first;
            Entry entry = it->second;
            m_entries.erase(it);
            delete[] key;
            Derived::ReleaseEntry(entry);
        }
        return true;
    }
    // Releases every entry.
    virtual void Clear() { ReleaseAll(); }

    // Number of entries.
    std::size_t GetCount() const { return m_entries.size(); }

protected:
    typedef boost::unordered_map<const char*, Entry, CoreUtilities::CCharHash, CoreUtilities::CCharEquals>
        CEntriesMap;

    explicit TMemoryDataStream(const Containers::IConstNamedAttributes* context)
        : m_entries(kInitialBuckets), m_context(context)
    {
        m_entries.max_load_factor(CoreUtilities::kMaxLoadFactor);
    }

    // The entry entered under the name, or null.
    Entry Find(const char* name) const
    {
        if (name == nullptr)
            return nullptr;
        typename CEntriesMap::const_iterator it = m_entries.find(name);
        return it != m_entries.end() ? it->second : nullptr;
    }
    // The buffer stored under the name, or null.
    const Buffer* GetBuffer(const char* name) const
    {
        const Entry entry = Find(name);
        return entry != nullptr ? Derived::BufferOf(entry) : nullptr;
    }
    // Enters the entry under a copy of the name; the name must be absent.
    void Enter(const char* name, Entry entry)
    {
        const std::size_t length = std::strlen(name);
        char* key = new char[length + 1];
        std::memcpy(key, name, length + 1);
        m_entries.emplace(key, entry);
    }

    CEntriesMap m_entries; // keys: new[] copies, owned
    const Containers::IConstNamedAttributes* m_context;

private:
    // The first prime above 10 in the map's prime list.
    static constexpr std::size_t kInitialBuckets = 17;

    Derived& Self() { return static_cast<Derived&>(*this); }

    void ReleaseAll()
    {
        for (typename CEntriesMap::iterator it = m_entries.begin(); it != m_entries.end(); ++it)
        {
            Derived::ReleaseEntry(it->second);
            delete[] it->first;
        }
        m_entries.clear();
    }
};

} // namespace Detail
} // namespace Serialization
} // namespace Tavrel
