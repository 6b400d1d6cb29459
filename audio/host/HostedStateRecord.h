#pragma once

// What every format's kept state record shares: the record itself, kept in
// a memory object while its plug-in is not loaded and written back
// unchanged, the rule by which reading copies its keys into that object,
// and owners of the buffers a read stream hands out.
//
// A key the stream holds replaces the kept value; a key a full stream does
// not hold is removed, so that the kept record is the stream's; an
// incremental stream (an undo snapshot) leaves keys it does not hold as
// they were.

#include "serialization/DataStream.h"
#include "serialization/MemoryDataObject.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace PluginHost {

struct CDeleteText
{
    void operator()(char* text) const { delete[] text; }
};
// A new[] text from ReadString.
typedef std::unique_ptr<char, CDeleteText> CText;

struct CDeleteBytes
{
    void operator()(void* bytes) const { delete[] static_cast<char*>(bytes); }
};
// New[] bytes from ReadNewData.
typedef std::unique_ptr<void, CDeleteBytes> CBytes;

// Copies one key with `copy` (true when the stream holds it); a key that a
// full stream does not hold is removed from the record.
template <class Copy>
bool CopyKey(const Serialization::IReadDataStream& stream, Serialization::CMemDataObject& data, const char* name,
             Copy copy)
{
    if (copy())
        return true;
    if (!stream.IsIncremental())
        data.RemoveValue(name);
    return false;
}

// A scalar key, read and written with the same type.
template <class T, class Read, class Write>
bool CopyValue(const Serialization::IReadDataStream& stream, Serialization::CMemDataObject& data, const char* name,
               Read read, Write write)
{
    return CopyKey(stream, data, name, [&] {
        T value{};
        if (!(stream.*read)(name, value))
            return false;
        (data.*write)(name, value);
        return true;
    });
}

inline bool CopyString(const Serialization::IReadDataStream& stream, Serialization::CMemDataObject& data,
                       const char* name)
{
    return CopyKey(stream, data, name, [&] {
        char* text = nullptr;
        if (!stream.ReadString(name, text))
            return false;
        CText kept(text);
        data.WriteString(name, kept.get());
        return true;
    });
}

inline bool CopyBytes(const Serialization::IReadDataStream& stream, Serialization::CMemDataObject& data,
                      const char* name)
{
    return CopyKey(stream, data, name, [&] {
        void* bytes = nullptr;
        unsigned int count = 0;
        if (!stream.ReadNewData(name, bytes, count))
            return false;
        CBytes kept(bytes);
        data.WriteData(name, kept.get(), count);
        return true;
    });
}

// A saved record kept while its plug-in is not loaded. Each format reads
// its own keys (DeSerialize, with the rule above) and names them in the
// order its plug-in writes them; writing gives back every kept value under
// its own name, in that order, so that a record read and written again is
// the same text.
class CKeptStateRecord : public virtual Serialization::ISerializable
{
public:
    explicit CKeptStateRecord(std::initializer_list<const char*> order = {}) : m_order(order) {}

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        if (m_order.empty())
        {
            m_data.CopyTo(stream);
            return true;
        }
        for (const char* name : m_order)
            if (const Serialization::CDataBuffer* buffer = m_data.GetBuffer(name))
                buffer->WriteTo(stream, name);
        return true;
    }

    const Serialization::CMemDataObject& GetData() const { return m_data; }
    // Where a plug-in writes its state for keeping.
    Serialization::CMemDataObject& GetMutableData() { return m_data; }
    // Takes another record's values.
    void Assign(const CKeptStateRecord& other) { m_data = other.m_data; }

protected:
    Serialization::CMemDataObject m_data;

private:
    std::vector<const char*> m_order;
};

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
