/*
 * Keeps one value as a kind code plus an owned block, and moves it between callers and named data
 * streams. Setters for plain values reduce their input to bytes and hand them to one routine that
 * drops the old value and copies the new one; getters check kind and size before they rebuild the
 * value from those bytes. A nested object is the exception: the same pointer then owns a whole
 * memory data object, so the kind code also decides how the block is released. Loading takes over
 * the block that the stream allocated, while copying to another stream goes back through the typed
 * view of the value.
 */
#include "serialization/DataBuffer.h"

#include <climits>
#include <cstring>
#include <new>

#include "foundation/runtime/ObjectsFactory.h"
#include "serialization/MemoryDataObject.h"

// Created empty by the objects factory, found by its class id.
TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Serialization::CDataBuffer, Tavrel::Serialization::CDataBuffer)

namespace Tavrel {
namespace Serialization {

namespace {

// Numbers are stored little-endian whatever the host order is.
template <class U>
void StoreLittleEndian(unsigned char* bytes, U value)
{
    // Shifting works on the value, not on its layout in memory, so the host order has no
    // influence: 0x01020304 is stored as 04 03 02 01.
    for (std::size_t i = 0; i < sizeof(U); ++i)
    {
        bytes[i] = static_cast<unsigned char>(value & 0xFF);
        value = static_cast<U>(value >> 8);
    }
}

template <class U>
U LoadLittleEndian(const unsigned char* bytes)
{
    U value = 0;
    // Runs from the most significant byte down. The index stays one above the byte it reads
    // because an unsigned counter could not drop below zero to end the loop.
    for (std::size_t i = sizeof(U); i > 0; --i)
        value = static_cast<U>((value << 8) | bytes[i - 1]);
    return value;
}

// Copies the bit pattern into an unsigned integer of the same width, since a float cannot be
// shifted and a signed value should not be. For example, 1.0f becomes 0x3F800000 and is stored as
// 00 00 80 3F.
template <class T, class U>
void StoreValue(unsigned char* bytes, const T& value)
{
    static_assert(sizeof(T) == sizeof(U), "width mismatch");
    U raw;
    std::memcpy(&raw, &value, sizeof(U));
    StoreLittleEndian<U>(bytes, raw);
}

template <class T, class U>
T LoadValue(const unsigned char* bytes)
{
    static_assert(sizeof(T) == sizeof(U), "width mismatch");
    U raw = LoadLittleEndian<U>(bytes);
    T value;
    std::memcpy(&value, &raw, sizeof(U));
    return value;
}

// Stands for the size of a nested object: non-zero while one is held.
const unsigned int kObjectCount = sizeof(CMemDataObject*);

} // namespace

// The context is only borrowed: it is passed on to nested objects and not deleted here, so it has
// to outlive the buffer's use of it.
CDataBuffer::CDataBuffer(const Containers::IConstNamedAttributes* context)
    : m_count(0), m_type(kNone), m_data(nullptr), m_context(context)
{
}

CDataBuffer::~CDataBuffer()
{
    Free();
}

void CDataBuffer::Free()
{
    // The kind must still describe the block at this point, so callers change m_type only after
    // Free has run. Free leaves m_type as it was, and the caller then sets the kind that goes with
    // the new content.
    if (m_type == kObject)
        delete static_cast<CMemDataObject*>(m_data);
    else
        delete[] static_cast<unsigned char*>(m_data);
    m_data = nullptr;
    m_count = 0;
}

// Null bytes or a zero count still set the kind, with a null block and count 0; this is how a null
// text or an empty data block is held. The source must not lie inside the current block, which is
// released before the copy.
bool CDataBuffer::SetBytes(std::int32_t type, const void* bytes, unsigned int count)
{
    Free();
    if (bytes != nullptr && count > 0)
    {
        unsigned char* copy = new unsigned char[count];
        std::memcpy(copy, bytes, count);
        m_data = copy;
        m_count = count;
    }
    m_type = type;
    return true;
}

// The count is compared as well as the kind because DeSerialize accepts a block of any length for
// a number. An int32 loaded with 3 bytes is held, but GetInt32 then returns false instead of
// reading a fourth byte.
const unsigned char* CDataBuffer::FixedBytes(std::int32_t type, unsigned int count) const
{
    if (m_type != type || m_count != count || m_data == nullptr)
        return nullptr;
    return static_cast<const unsigned char*>(m_data);
}

// The pointer stays owned by the buffer and is valid until the next Set call, DeSerialize or
// destruction. It is also null for kind 0 when no nested object could be read.
CMemDataObject* CDataBuffer::GetMemDataObject() const
{
    return m_type == kObject ? static_cast<CMemDataObject*>(m_data) : nullptr;
}

// ---------------------------------------------------------------------------
// Reading

bool CDataBuffer::GetBool(bool& value) const
{
    const unsigned char* bytes = FixedBytes(kBool, 1);
    if (bytes == nullptr)
        return false;
    // Any non-zero byte (stored data may hold other values than 1) is true.
    value = bytes[0] != 0;
    return true;
}

bool CDataBuffer::GetInt32(std::int32_t& value) const
{
    const unsigned char* bytes = FixedBytes(kInt32, 4);
    if (bytes == nullptr)
        return false;
    value = LoadValue<std::int32_t, std::uint32_t>(bytes);
    return true;
}

bool CDataBuffer::GetInt64(std::int64_t& value) const
{
    const unsigned char* bytes = FixedBytes(kInt64, 8);
    if (bytes == nullptr)
        return false;
    value = LoadValue<std::int64_t, std::uint64_t>(bytes);
    return true;
}

bool CDataBuffer::GetFloat(float& value) const
{
    const unsigned char* bytes = FixedBytes(kFloat, 4);
    if (bytes == nullptr)
        return false;
    value = LoadValue<float, std::uint32_t>(bytes);
    return true;
}

bool CDataBuffer::GetDouble(double& value) const
{
    const unsigned char* bytes = FixedBytes(kDouble, 8);
    if (bytes == nullptr)
        return false;
    value = LoadValue<double, std::uint64_t>(bytes);
    return true;
}

bool CDataBuffer::GetString(char*& text) const
{
    if (m_type != kString)
        return false;
    if (m_data == nullptr || m_count == 0)
    {
        // A null text is a valid value, so the call succeeds. An empty text takes the path below
        // instead and yields a one-byte block holding the terminator.
        text = nullptr;
        return true;
    }
    // The stored bytes end with their terminator (SetString and DeSerialize
    // make sure of it).
    char* copy = new char[m_count];
    std::memcpy(copy, m_data, m_count);
    copy[m_count - 1] = 0;
    text = copy;
    return true;
}

bool CDataBuffer::GetNewData(void*& data, unsigned int& count) const
{
    unsigned long count2 = 0;
    if (!GetNewData(data, count2))
        return false;
    // Nothing is lost in narrowing, because the count comes from m_count, itself an unsigned int.
    // The separate variable keeps the caller's count untouched on failure.
    count = static_cast<unsigned int>(count2);
    return true;
}

bool CDataBuffer::GetNewData(void*& data, unsigned long& count) const
{
    if (m_type != kData)
        return false;
    if (m_data == nullptr || m_count == 0)
    {
        data = nullptr;
        count = 0;
        return true;
    }
    unsigned char* copy = new unsigned char[m_count];
    std::memcpy(copy, m_data, m_count);
    data = copy;
    count = m_count;
    return true;
}

bool CDataBuffer::GetObject(IDeSerialize& object) const
{
    CMemDataObject* nested = GetMemDataObject();
    if (nested == nullptr)
        return false;
    return object.DeSerialize(*nested);
}

bool CDataBuffer::GetData(void* buffer, unsigned int& count) const
{
    if (m_type != kData)
        return false;
    unsigned int stored = m_data != nullptr ? m_count : 0;
    if (buffer == nullptr)
    {
        count = stored;
        return true;
    }
    // With 8 bytes stored, a count of 4 copies nothing, becomes 8 and gives false, so the caller
    // can retry with a larger buffer. A count of 16 copies 8 bytes and becomes 8.
    if (count < stored)
    {
        count = stored;
        return false;
    }
    if (stored > 0)
        std::memcpy(buffer, m_data, stored);
    count = stored;
    return true;
}

// ---------------------------------------------------------------------------
// Writing

bool CDataBuffer::SetBool(const bool& value)
{
    // Going through an explicit byte fixes the stored size at 1, which GetBool requires, whatever
    // size the platform gives bool.
    unsigned char byte = value ? 1 : 0;
    return SetBytes(kBool, &byte, 1);
}

bool CDataBuffer::SetInt32(const std::int32_t& value)
{
    unsigned char bytes[4];
    StoreValue<std::int32_t, std::uint32_t>(bytes, value);
    return SetBytes(kInt32, bytes, 4);
}

bool CDataBuffer::SetInt64(const std::int64_t& value)
{
    unsigned char bytes[8];
    StoreValue<std::int64_t, std::uint64_t>(bytes, value);
    return SetBytes(kInt64, bytes, 8);
}

bool CDataBuffer::SetFloat(const float& value)
{
    unsigned char bytes[4];
    StoreValue<float, std::uint32_t>(bytes, value);
    return SetBytes(kFloat, bytes, 4);
}

bool CDataBuffer::SetDouble(const double& value)
{
    unsigned char bytes[8];
    StoreValue<double, std::uint64_t>(bytes, value);
    return SetBytes(kDouble, bytes, 8);
}

bool CDataBuffer::SetString(const char* text)
{
    if (text == nullptr)
        return SetBytes(kString, nullptr, 0);
    // The terminator is counted: "abc" takes 4 bytes and "" takes 1, which keeps an empty text
    // distinct from a null one with count 0.
    return SetBytes(kString, text, static_cast<unsigned int>(std::strlen(text) + 1));
}

bool CDataBuffer::SetData(const void* data, unsigned int count)
{
    return SetBytes(kData, data, count);
}

bool CDataBuffer::SetObject(const ISerialize& object)
{
    // The old value goes before the object writes itself, so the object must not be the nested one
    // held here or depend on it.
    Free();
    CMemDataObject* nested = new CMemDataObject(m_context);
    object.Serialize(*nested);
    // Kind and pointer change together, with no Free in between, so the next Free picks the
    // matching delete.
    m_type = kObject;
    m_data = nested;
    m_count = kObjectCount;
    return true;
}

// ---------------------------------------------------------------------------
// Comparing

bool CDataBuffer::Equals(const bool& value) const
{
    bool stored = false;
    return GetBool(stored) && stored == value;
}

bool CDataBuffer::Equals(const std::int32_t& value) const
{
    std::int32_t stored = 0;
    return GetInt32(stored) && stored == value;
}

bool CDataBuffer::Equals(const std::int64_t& value) const
{
    std::int64_t stored = 0;
    return GetInt64(stored) && stored == value;
}

bool CDataBuffer::Equals(const float& value) const
{
    float stored = 0;
    // This is a numeric comparison, not one of bytes: 0.0 equals -0.0, and a stored NaN equals
    // nothing, not even another NaN.
    return GetFloat(stored) && stored == value;
}

bool CDataBuffer::Equals(const double& value) const
{
    double stored = 0;
    return GetDouble(stored) && stored == value;
}

bool CDataBuffer::Equals(const char* text) const
{
    if (m_type != kString)
        return false;
    bool storedNull = m_data == nullptr || m_count == 0;
    if (text == nullptr)
        return storedNull;
    if (storedNull)
        return false;
    const char* stored = static_cast<const char*>(m_data);
    // The terminator takes part in the comparison, so "ab" does not match a stored "abc". Bytes
    // after the first stored zero are ignored.
    std::size_t length = std::strlen(text);
    // Bounded by the stored count, so a stored text is never read past its
    // block.
    return length + 1 <= m_count && std::memcmp(stored, text, length + 1) == 0;
}

bool CDataBuffer::Equals(const void* data, unsigned int count) const
{
    if (m_type != kData)
        return false;
    bool storedNull = m_data == nullptr || m_count == 0;
    if (data == nullptr && storedNull)
        return true;
    // A null pointer counts as an empty block whatever count comes with it, and so does a non-null
    // pointer with count 0; both equal a stored empty block.
    unsigned int stored = storedNull ? 0 : m_count;
    if (stored != (data != nullptr ? count : 0))
        return false;
    return stored == 0 || std::memcmp(m_data, data, stored) == 0;
}

// ---------------------------------------------------------------------------
// Serialisation

bool CDataBuffer::Serialize(IWriteDataStream& stream) const
{
    bool result = stream.WriteInt32("type", m_type);
    if (m_type != kObject)
    {
        // The bytes are already little-endian and go out as they are. An empty buffer writes an
        // empty block too, because DeSerialize expects a "value" entry for this kind as well.
        bool written = stream.WriteData("value", m_data, m_data != nullptr ? m_count : 0);
        return result && written;
    }
    CMemDataObject* nested = GetMemDataObject();
    if (nested != nullptr)
        stream.WriteObject("value", *nested);
    return result;
}

bool CDataBuffer::DeSerialize(const IReadDataStream& stream)
{
    Free();
    // Starts from the current kind, so when "type" is absent the value is still read as that kind,
    // while the final result reports the failure.
    std::int32_t type = m_type;
    bool result = stream.ReadInt32("type", type);
    if (type < kNone || type > kInt64)
    {
        // A kind this buffer does not know: reading it as bytes would pass
        // off a value no getter can give back as a successful read.
        m_type = kNone;
        return false;
    }
    m_type = type;

    if (m_type != kObject)
    {
        void* data = nullptr;
        unsigned long count = 0;
        // On failure the buffer keeps the new kind with no bytes.
        if (!stream.ReadNewData("value", data, count))
            return false;
        unsigned char* bytes = static_cast<unsigned char*>(data);
        // Byte counts are 32-bit; a larger block cannot be a stored value.
        if (count > UINT_MAX)
        {
            delete[] bytes;
            return false;
        }
        // A stored text must end with its terminator; anything else would
        // later be read past its block.
        if (m_type == kString && bytes != nullptr && (count == 0 || bytes[count - 1] != 0))
        {
            delete[] bytes;
            return false;
        }
        // Keeps a null pointer and a zero count together, so a held block has at least one byte.
        if (bytes != nullptr && count == 0)
        {
            delete[] bytes;
            bytes = nullptr;
        }
        // The block is taken over without a copy; it came from new[], which matches the delete[]
        // in Free.
        m_data = bytes;
        m_count = bytes != nullptr ? static_cast<unsigned int>(count) : 0;
        return result;
    }

    CMemDataObject* nested = new CMemDataObject(m_context);
    bool read = stream.ReadObject("value", *nested);
    // An incremental stream keeps whatever the nested object took in, although the return value
    // still reports the failed read. With a full stream the object is dropped, leaving kind 0 with
    // a null pointer, for which GetObject and WriteTo return false.
    if (read || stream.IsIncremental())
    {
        m_data = nested;
        m_count = kObjectCount;
    }
    else
        delete nested;
    return read && result;
}

const char* CDataBuffer::GetTypeId() const
{
    return Runtime::TTypeInfo<CDataBuffer>::TypeId();
}

bool CDataBuffer::WriteTo(IWriteDataStream& stream, const char* name) const
{
    // Numbers pass through their getters, which turn the stored bytes back into host values for
    // the target stream. If the byte count does not fit the kind, the getter fails and the write
    // is skipped.
    switch (m_type)
    {
    case kObject:
    {
        CMemDataObject* nested = GetMemDataObject();
        if (nested == nullptr)
            return false;
        return stream.WriteObject(name, CMemDataObjectWriter(nested));
    }
    case kBool:
    {
        bool value = false;
        return GetBool(value) && stream.WriteBool(name, value);
    }
    case kInt32:
    {
        std::int32_t value = 0;
        return GetInt32(value) && stream.WriteInt32(name, value);
    }
    case kFloat:
    {
        float value = 0;
        return GetFloat(value) && stream.WriteFloat(name, value);
    }
    case kDouble:
    {
        double value = 0;
        return GetDouble(value) && stream.WriteDouble(name, value);
    }
    case kInt64:
    {
        std::int64_t value = 0;
        return GetInt64(value) && stream.WriteInt64(name, value);
    }
    case kString:
        // A null text is stored with no bytes and copies as a null text; a
        // text is always terminated.
        if (m_data == nullptr || m_count == 0)
            return stream.WriteString(name, nullptr);
        return stream.WriteString(name, static_cast<const char*>(m_data));
    case kData:
        return stream.WriteData(name, m_data, m_data != nullptr ? m_count : 0);
    // Reached by an empty buffer, whose kind is -1.
    default:
        return false;
    }
}

} // namespace Serialization
} // namespace Tavrel
