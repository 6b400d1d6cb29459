#pragma once

// Data streams: the storage-neutral interfaces every persistent object is
// written to and read from.
//
// A stream is a flat set of named entries. An entry is a bool, an int32, an
// int64, a float, a double, a string, a byte block or a nested object (itself
// a stream of the same kind). Names are NUL-terminated C strings compared
// exactly (case-sensitive); a name identifies at most one entry of any kind,
// and writing an entry replaces whatever entry had that name.
//
// Reading an absent name returns false and leaves the out-parameter
// untouched. Text and byte blocks handed out by reads are new[] blocks that
// the caller frees with delete[].
//
// The reading rule every DeSerialize follows for a scalar member:
//
//   bool ok = stream.ReadInt32("gain", m_gain);
//   if (!ok && !stream.IsIncremental())
//       m_gain = kDefaultGain;           // full stream: default, report failure
//   return ok || stream.IsIncremental(); // incremental: keep, report success
//
// Readers of several entries read all of them (no short-circuit), AND the
// results, and return true when all succeeded, else IsIncremental().
//
// Every stream carries an optional applicative context (named attributes, not
// owned, possibly null) that nested streams inherit. The one key in use is
// "ApplicativeContext"; its value "Undo" marks undo snapshots.

#include <cstdint>

namespace Tavrel {
namespace Containers {
class IConstNamedAttributes;
}

namespace Serialization {

class ISerialize;
class IDeSerialize;

// The key and value of the applicative context that mark undo snapshots.
const char* const kApplicativeContextKey = "ApplicativeContext";
const char* const kUndoContextValue = "Undo";

// Read side of a data stream. All operations are const.
class IReadDataStream
{
public:
    // True for a stream holding only what changed relative to a previous
    // state (undo snapshots); false for a full stream.
    virtual bool IsIncremental() const = 0;

    virtual bool ReadBool(const char* name, bool& value) const = 0;
    virtual bool ReadInt32(const char* name, std::int32_t& value) const = 0;
    virtual bool ReadInt64(const char* name, std::int64_t& value) const = 0;
    virtual bool ReadFloat(const char* name, float& value) const = 0;
    virtual bool ReadDouble(const char* name, double& value) const = 0;

    // A new[] copy of the stored text in `text`; the caller deletes it with
    // delete[].
    virtual bool ReadString(const char* name, char*& text) const = 0;

    // A new[] copy of the stored bytes in `data` (null for an empty block) and
    // its byte count; the caller deletes the block with delete[]. A read that
    // fails leaves both the block pointer and the count as they were. The two
    // overloads differ only in the type of the byte count; a count never
    // exceeds 32 bits.
    virtual bool ReadNewData(const char* name, void*& data, unsigned int& byteCount) const = 0;
    virtual bool ReadNewData(const char* name, void*& data, unsigned long& byteCount) const = 0;

    // The result of object.DeSerialize on the nested stream of that name;
    // false without calling the object when there is no nested object.
    virtual bool ReadObject(const char* name, IDeSerialize& object) const = 0;

    // Copies the stored bytes into `buffer`. A null buffer only sets
    // `byteCount` to the stored size and succeeds; a buffer smaller than the
    // stored size (as given by `byteCount`) sets `byteCount` to the stored size
    // and fails; otherwise the bytes are copied and `byteCount` is set to the
    // number copied.
    virtual bool ReadData(const char* name, void* buffer, unsigned int& byteCount) const = 0;

    // The applicative context; may be null.
    virtual const Containers::IConstNamedAttributes* GetContext() const = 0;

    virtual ~IReadDataStream() {}

    // True when a value or a nested object of that name exists.
    virtual bool HasValue(const char* name) const = 0;
};

// Write side of a data stream. Values are copied. A write replaces any entry
// (value or nested object) of the same name; false when the storage fails to
// take the entry.
class IWriteDataStream
{
public:
    virtual bool WriteBool(const char* name, const bool& value) = 0;
    virtual bool WriteInt32(const char* name, const std::int32_t& value) = 0;
    virtual bool WriteInt64(const char* name, const std::int64_t& value) = 0;
    virtual bool WriteFloat(const char* name, const float& value) = 0;
    virtual bool WriteDouble(const char* name, const double& value) = 0;
    virtual bool WriteString(const char* name, const char* text) = 0;
    virtual bool WriteData(const char* name, const void* data, unsigned int byteCount) = 0;

    // Creates the nested object of that name, then returns the result of
    // object.Serialize on it; what that call wrote stays even when it fails.
    virtual bool WriteObject(const char* name, const ISerialize& object) = 0;

    // The applicative context (the same pointer as the read side's); may be
    // null.
    virtual const Containers::IConstNamedAttributes* GetContext() const = 0;

    virtual ~IWriteDataStream() {}
};

// Both sides together. Concrete data objects add RemoveValue(name) and
// Clear() after the inherited operations.
class IReadWriteDataStream : public virtual IReadDataStream, public virtual IWriteDataStream
{
public:
    // One context for both sides: a final overrider of GetContext overrides
    // both; this only makes the name unambiguous on this interface.
    using IReadDataStream::GetContext;
};

// An object that can write itself to a stream.
class ISerialize
{
public:
    virtual bool Serialize(IWriteDataStream& stream) const = 0;
    virtual ~ISerialize() {}
};

// An object that can read itself from a stream.
class IDeSerialize
{
public:
    virtual bool DeSerialize(const IReadDataStream& stream) = 0;
    virtual ~IDeSerialize() {}
};

// Both.
class ISerializable : public virtual ISerialize, public virtual IDeSerialize
{
};

// A serialisable object whose class can be re-created through the objects
// factory: GetTypeId() is the class GUID text ("{" + 8-4-4-4-12 hexadecimal
// digits + "}", 38 characters) under which the class is registered.
class ITypeSerializable : public virtual ISerializable
{
public:
    virtual const char* GetTypeId() const = 0;
};

} // namespace Serialization
} // namespace Tavrel
