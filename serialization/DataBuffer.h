#pragma once

// One typed value of a memory data object.
//
// A buffer holds nothing (type -1), a nested memory data object (type 0) or
// the bytes of one value: bool (1), int32 (2), float (3), double (4), string
// with its terminator (5), a data block (6) or int64 (7). Numbers are kept
// in little-endian byte order, which is also what the buffer writes when it
// serialises itself, so a stored buffer reads back the same on any host.
//
// There is no conversion between kinds: a value reads back only with the
// kind it was stored with and, for the fixed-size kinds, its exact byte
// count.

#include <cstdint>

#include "foundation/runtime/TypeInfo.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Containers {
class IConstNamedAttributes;
}

namespace Serialization {

class CMemDataObject;

// The read side of a typed value.
class IConstDataHolder
{
public:
    virtual bool GetBool(bool& value) const = 0;
    virtual bool GetInt32(std::int32_t& value) const = 0;
    virtual bool GetInt64(std::int64_t& value) const = 0;
    virtual bool GetFloat(float& value) const = 0;
    virtual bool GetDouble(double& value) const = 0;
    // A new[] copy of the text (the caller frees it), null for a null text.
    virtual bool GetString(char*& text) const = 0;
    // A new[] copy of the block and its byte count, null and 0 when empty.
    virtual bool GetNewData(void*& data, unsigned int& count) const = 0;
    virtual bool GetNewData(void*& data, unsigned long& count) const = 0;
    virtual bool GetObject(IDeSerialize& object) const = 0;
    virtual ~IConstDataHolder() = default;
};

// The write side of a typed value.
class IDataHolder : public virtual IConstDataHolder
{
public:
    virtual bool SetBool(const bool& value) = 0;
    virtual bool SetInt32(const std::int32_t& value) = 0;
    virtual bool SetInt64(const std::int64_t& value) = 0;
    virtual bool SetFloat(const float& value) = 0;
    virtual bool SetDouble(const double& value) = 0;
    virtual bool SetString(const char* text) = 0;
    virtual bool SetData(const void* data, unsigned int count) = 0;
    virtual bool SetObject(const ISerialize& object) = 0;
    ~IDataHolder() override = default;
};

class CDataBuffer : public virtual IDataHolder, public virtual ISerializable
{
public:
    enum EType : std::int32_t
    {
        kNone = -1,
        kObject = 0,
        kBool = 1,
        kInt32 = 2,
        kFloat = 3,
        kDouble = 4,
        kString = 5,
        kData = 6,
        kInt64 = 7
    };

    // An empty buffer (type -1). A nested memory object created by SetObject
    // or DeSerialize gets the context.
    explicit CDataBuffer(const Containers::IConstNamedAttributes* context = nullptr);
    CDataBuffer(const CDataBuffer&) = delete;
    CDataBuffer& operator=(const CDataBuffer&) = delete;
    ~CDataBuffer() override;

    bool GetBool(bool& value) const override;
    bool GetInt32(std::int32_t& value) const override;
    bool GetInt64(std::int64_t& value) const override;
    bool GetFloat(float& value) const override;
    bool GetDouble(double& value) const override;
    bool GetString(char*& text) const override;
    bool GetNewData(void*& data, unsigned int& count) const override;
    bool GetNewData(void*& data, unsigned long& count) const override;
    bool GetObject(IDeSerialize& object) const override;

    bool SetBool(const bool& value) override;
    bool SetInt32(const std::int32_t& value) override;
    bool SetInt64(const std::int64_t& value) override;
    bool SetFloat(const float& value) override;
    bool SetDouble(const double& value) override;
    bool SetString(const char* text) override;
    bool SetData(const void* data, unsigned int count) override;
    // Always true: what the object wrote is kept whatever it returned.
    bool SetObject(const ISerialize& object) override;

    // Type 6 only. Null buffer: count := stored size, true. A count below
    // the stored size: count := stored size, false. Else copies, true.
    virtual bool GetData(void* buffer, unsigned int& count) const;

    virtual bool Equals(const bool& value) const;
    virtual bool Equals(const std::int32_t& value) const;
    virtual bool Equals(const std::int64_t& value) const;
    virtual bool Equals(const float& value) const;
    virtual bool Equals(const double& value) const;
    virtual bool Equals(const char* text) const;
    virtual bool Equals(const void* data, unsigned int count) const;

    // Stored as "type" (int32) and "value" (the bytes as data, or the nested
    // object for type 0). Reading a type code outside -1 .. 7 fails and
    // leaves the buffer empty.
    bool Serialize(IWriteDataStream& stream) const override;
    bool DeSerialize(const IReadDataStream& stream) override;

    virtual const char* GetTypeId() const;

    // Writes the held value into another stream under the name, with the
    // write operation of its kind; a nested object becomes a nested object
    // of that stream, a null text a null text. False, nothing written, for an
    // empty or inconsistent buffer.
    virtual bool WriteTo(IWriteDataStream& stream, const char* name) const;

    std::int32_t GetType() const { return m_type; }
    unsigned int GetCount() const { return m_count; }
    // The nested memory object of a type 0 buffer, else null.
    CMemDataObject* GetMemDataObject() const;
    const Containers::IConstNamedAttributes* GetContext() const { return m_context; }

private:
    void Free();
    bool SetBytes(std::int32_t type, const void* bytes, unsigned int count);
    // The stored bytes of a fixed-size kind, or null when type or count
    // differ.
    const unsigned char* FixedBytes(std::int32_t type, unsigned int count) const;

    unsigned int m_count;
    std::int32_t m_type;
    void* m_data; // unsigned char[] for types 1 to 7, CMemDataObject* for 0
    const Containers::IConstNamedAttributes* m_context;
};

} // namespace Serialization
} // namespace Tavrel

TAVREL_TYPE_INFO(Tavrel::Serialization::CDataBuffer, "Serialization::CDataBuffer",
                 "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}")
