#pragma once

// Incremental in-memory snapshots, the storage of the undo history.
//
// A snapshot is built on the previous one: a value written with the same
// kind, width and content as the previous snapshot's value of that name is
// not copied; both snapshots refer to one reference-counted holder. Nested
// objects are snapshots chained to the previous snapshot's nested object,
// and an unchanged nested object shares the previous nested snapshot whole.
//
// BuildDelta fills a stream with only the values that differ between two
// adjacent snapshots; it is flagged incremental when it left values out, so
// readers then keep their current value for every absent entry.
//
// The type codes of a buffer never leave memory: a 64-bit integer is code 2
// with length 8, a 32-bit one code 2 with length 4.

#include <cstdint>

#include "serialization/DataStream.h"
#include "serialization/MemoryDataStream.h"

namespace Tavrel {
namespace Containers {
class IConstNamedAttributes;
}

namespace Serialization {

class CIncrementalMemDataObject;

// One typed value of a snapshot. Owned by exactly one CSharedBufferHolder.
class CIncrementalDataBuffer
{
public:
    enum EType : std::int32_t
    {
        kNone = -1,
        kObject = 0,
        kBool = 1,
        kInteger = 2,
        kFloat = 3,
        kDouble = 4,
        kString = 5,
        kData = 6
    };

    // A buffer without value (type -1); `length` bytes are reserved when
    // non-zero.
    CIncrementalDataBuffer(unsigned int length, const Containers::IConstNamedAttributes* context);
    CIncrementalDataBuffer(const CIncrementalDataBuffer&) = delete;
    CIncrementalDataBuffer& operator=(const CIncrementalDataBuffer&) = delete;
    virtual ~CIncrementalDataBuffer();

    virtual bool GetBool(bool& value) const;
    virtual bool GetInt32(std::int32_t& value) const;
    virtual bool GetInt64(std::int64_t& value) const;
    virtual bool GetFloat(float& value) const;
    virtual bool GetDouble(double& value) const;
    virtual bool GetString(char*& text) const;
    virtual bool GetNewData(void*& data, unsigned int& count) const;
    virtual bool GetNewData(void*& data, unsigned long& count) const;
    virtual bool GetData(void* buffer, unsigned int& count) const;
    virtual bool GetObject(IDeSerialize& object) const;

    virtual bool SetBool(const bool& value);
    virtual bool SetInt32(const std::int32_t& value);
    virtual bool SetInt64(const std::int64_t& value);
    virtual bool SetFloat(const float& value);
    virtual bool SetDouble(const double& value);
    virtual bool SetString(const char* text);
    virtual bool SetData(const void* data, unsigned int count);
    // Writes the object into a new nested snapshot built on the previous
    // buffer's nested snapshot (when it holds one); `same` receives the
    // nested snapshot's same-as-previous flag. Returns the serializer's
    // result.
    virtual bool SetObject(const ISerialize& object, const CIncrementalDataBuffer* previous, bool& same);

    virtual bool Equals(const bool& value) const;
    virtual bool Equals(const std::int32_t& value) const;
    virtual bool Equals(const std::int64_t& value) const;
    virtual bool Equals(const float& value) const;
    virtual bool Equals(const double& value) const;
    virtual bool Equals(const char* text) const;
    virtual bool Equals(const void* data, unsigned int count) const;
    virtual bool Equals(const CIncrementalDataBuffer& other) const;

    unsigned int GetLength() const { return m_length; }
    std::int32_t GetType() const { return m_type; }
    const void* GetData() const { return m_data; }
    // The nested snapshot of an object value, else null.
    CIncrementalMemDataObject* GetObjectValue() const;
    // Adopts data as it is (no copy); the old value is freed.
    void SetRawData(void* data, unsigned int length, std::int32_t type);

private:
    void Free();
    bool SetBytes(std::int32_t type, const void* bytes, unsigned int length);
    const unsigned char* FixedBytes(std::int32_t type, unsigned int length) const;

    unsigned int m_length;
    std::int32_t m_type;
    void* m_data; // unsigned char[] for values, CIncrementalMemDataObject* for 0
    const Containers::IConstNamedAttributes* m_context;
};

// Shares one buffer between snapshots. Created with one reference; the last
// Release destroys the buffer (and a nested snapshot with it) and the holder.
class CSharedBufferHolder
{
public:
    explicit CSharedBufferHolder(CIncrementalDataBuffer* buffer) : m_buffer(buffer), m_references(1) {}
    CSharedBufferHolder(const CSharedBufferHolder&) = delete;
    CSharedBufferHolder& operator=(const CSharedBufferHolder&) = delete;

    CSharedBufferHolder* Acquire()
    {
        ++m_references;
        return this;
    }

    void Release()
    {
        if (--m_references == 0)
            delete this;
    }

    CIncrementalDataBuffer* GetBuffer() const { return m_buffer; }
    std::int32_t GetReferenceCount() const { return m_references; }

private:
    ~CSharedBufferHolder() { delete m_buffer; }

    CIncrementalDataBuffer* m_buffer;
    std::int32_t m_references;
};

class CIncrementalMemDataObject
    : public Detail::TMemoryDataStream<CIncrementalMemDataObject, CSharedBufferHolder*, CIncrementalDataBuffer>
{
    typedef Detail::TMemoryDataStream<CIncrementalMemDataObject, CSharedBufferHolder*, CIncrementalDataBuffer> Base;
    friend Base;

public:
    // A snapshot built on `previous` (none: a first snapshot).
    CIncrementalMemDataObject(const CIncrementalMemDataObject* previous, bool incremental,
                              const Containers::IConstNamedAttributes* context);
    explicit CIncrementalMemDataObject(const Containers::IConstNamedAttributes* context = nullptr);
    CIncrementalMemDataObject(const CIncrementalMemDataObject&) = delete;
    CIncrementalMemDataObject& operator=(const CIncrementalMemDataObject&) = delete;
    ~CIncrementalMemDataObject() override;

    bool IsIncremental() const override;
    void SetIncremental(bool incremental) { m_incremental = incremental; }

    // The reads, GetContext, HasValue, the plain writes (a value equal to
    // the previous snapshot's shares its holder), RemoveValue (true always)
    // and GetCount: see TMemoryDataStream.

    // The serializer's result; after a failure the name has no entry.
    bool WriteObject(const char* name, const ISerialize& object) override;

    // Releases every entry; the snapshot is then not same-as-previous.
    void Clear() override;

    // Sets the snapshot this one is built on and clears same-as-previous.
    void SetPrevious(const CIncrementalMemDataObject* previous);
    // The snapshot this one was built on; only valid while that one exists.
    const CIncrementalMemDataObject* GetPrevious() const { return m_previous; }
    // Same-as-previous := a previous snapshot exists (before a rewrite in
    // place).
    void ResetSameAsPrevious();
    // True while every value written so far was shared with the previous
    // snapshot.
    bool IsSameAsPrevious() const { return m_sameAsPrevious; }

    // Fills `delta` with the values of `to` that differ from `from`; the two
    // must be adjacent (one built on the other), else false and `delta` is
    // untouched.
    static bool BuildDelta(const CIncrementalMemDataObject& from, const CIncrementalMemDataObject& to,
                           CIncrementalMemDataObject& delta);

    // The holder entered under the name, or null.
    const CSharedBufferHolder* GetHolder(const char* name) const { return Find(name); }

private:
    static const CIncrementalDataBuffer* BufferOf(CSharedBufferHolder* holder) { return holder->GetBuffer(); }
    static void ReleaseEntry(CSharedBufferHolder* holder) { holder->Release(); }

    // The plain write: shares the previous snapshot's holder when `equals`
    // says its buffer holds the value, else stores it with `store`. True.
    template <class Store, class Equals>
    bool WriteValue(const char* name, Store store, Equals equals)
    {
        if (name == nullptr)
            return false;
        RemoveValue(name);
        if (m_previous != nullptr)
        {
            CSharedBufferHolder* previous = m_previous->Find(name);
            if (previous != nullptr && equals(*previous->GetBuffer()))
            {
                // The previous snapshot's holder is shared: the reference
                // taken here belongs to this snapshot's entry.
                Enter(name, previous->Acquire());
                return true;
            }
        }
        m_sameAsPrevious = false;
        CIncrementalDataBuffer* buffer = new CIncrementalDataBuffer(0, m_context);
        store(*buffer);
        Enter(name, new CSharedBufferHolder(buffer));
        return true;
    }

    // Adjacency is decided by serial numbers, not addresses: a nested
    // snapshot's previous one may be gone (and its address reused) while the
    // nested snapshot still exists.
    bool IsBuiltOn(const CIncrementalMemDataObject& other) const { return m_previousSerial == other.m_serial; }

    const CIncrementalMemDataObject* m_previous; // not owned; followed only while writing
    std::uint64_t m_serial;                      // unique per snapshot, never 0
    std::uint64_t m_previousSerial;              // the previous snapshot's serial, 0 for none
    bool m_sameAsPrevious;
    bool m_incremental;
};

} // namespace Serialization
} // namespace Tavrel
