#pragma once

// Serializer templates over data streams: lists stored under a prefix, (name,
// value) pairs and typed pointers (a polymorphic object stored with its class
// GUID and re-created through the objects factory when read back).
//
// Serializers are short-lived adapters built on the stack around a member for
// one Serialize or DeSerialize call:
//
//   bool CPreset::Serialize(IWriteDataStream& stream) const
//   {
//       return stream.WriteObject("gains", TVectorSerializer<CGainVector>(m_gains, "gain"));
//   }
//   bool CPreset::DeSerialize(const IReadDataStream& stream)
//   {
//       TDynamicVectorDeSerializer<CGainVector> gains(m_gains, "gain");
//       return stream.ReadObject("gains", gains);
//   }
//
// Lists: prefix + "Count" (int32) holds the number of items, prefix + decimal
// index (from 0) each item. Items are written with the operation of their
// kind: objects (ISerialize / IDeSerialize) as nested objects, int as int32,
// double as double (float, bool and int64 items as their kinds too).
//
// Typed pointers: "isNull" (bool), "type" (class GUID text) and the object's
// own entries in a nested object named by the Base64 text of "content"
// followed by the GUID; read back with a fallback to the nested name
// "content".
//
// Counts read from a stream are checked before they size or walk anything:
// a negative count fails the read, and so does a count above the items
// actually stored, with the list left as it was. An incremental stream holds
// only the items that changed, but an item beyond the list's current length
// is new and always stored, so a count is checked there from that length on.

#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "foundation/core/DynamicVector.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "foundation/runtime/TypeInfo.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace CoreUtilities {

// Replaces the content of `text` with the decimal form of `value` in the
// classic "C" locale (no grouping, no leading zeros, "-" for negatives).
// `allowShrink` is passed to the string's assignment; `sizeHint` is unused.
void IntToString(const int& value, Core::CCharString& text, bool allowShrink, int sizeHint);

} // namespace CoreUtilities

namespace Serialization {

// ---------------------------------------------------------------------------
// Keys and items

// prefix + "Count".
void MakeListCountKey(const char* prefix, Core::CCharString& key);
// prefix + decimal index.
void MakeListItemKey(const char* prefix, int index, Core::CCharString& key);

// The nested-object name of a typed pointer's content: the Base64 text of
// the bytes of "content" followed by the type id (a null id counts as empty).
void MakeTypedContentName(const char* typeId, Core::CCharString& name);

// Reads a typed pointer's content into `object`: the nested object named by
// MakeTypedContentName(typeId), else the one named "content".
bool ReadTypedContent(const IReadDataStream& stream, const char* typeId, IDeSerialize& object);

// True when every item of the list under `prefix` that the stream must hold
// for `count` items exists: in a full stream the items 0 .. count - 1, in an
// incremental stream (which holds only changed items) those from
// `currentCount`, the length of the list being read into, up to count - 1.
// Stops at the first missing one, so a forged count costs no more than the
// entries really stored. False for a negative count.
bool IsStoredListCountPlausible(const IReadDataStream& stream, const char* prefix, int count, int currentCount);

// One list item, written and read with the operation of its kind.
inline bool WriteStreamItem(IWriteDataStream& stream, const char* name, const ISerialize& item)
{
    return stream.WriteObject(name, item);
}
inline bool WriteStreamItem(IWriteDataStream& stream, const char* name, const int& item)
{
    return stream.WriteInt32(name, item);
}
inline bool WriteStreamItem(IWriteDataStream& stream, const char* name, const std::int64_t& item)
{
    return stream.WriteInt64(name, item);
}
inline bool WriteStreamItem(IWriteDataStream& stream, const char* name, const double& item)
{
    return stream.WriteDouble(name, item);
}
inline bool WriteStreamItem(IWriteDataStream& stream, const char* name, const float& item)
{
    return stream.WriteFloat(name, item);
}
inline bool WriteStreamItem(IWriteDataStream& stream, const char* name, const bool& item)
{
    return stream.WriteBool(name, item);
}

inline bool ReadStreamItem(const IReadDataStream& stream, const char* name, IDeSerialize& item)
{
    return stream.ReadObject(name, item);
}
inline bool ReadStreamItem(const IReadDataStream& stream, const char* name, int& item)
{
    return stream.ReadInt32(name, item);
}
inline bool ReadStreamItem(const IReadDataStream& stream, const char* name, std::int64_t& item)
{
    return stream.ReadInt64(name, item);
}
inline bool ReadStreamItem(const IReadDataStream& stream, const char* name, double& item)
{
    return stream.ReadDouble(name, item);
}
inline bool ReadStreamItem(const IReadDataStream& stream, const char* name, float& item)
{
    return stream.ReadFloat(name, item);
}
inline bool ReadStreamItem(const IReadDataStream& stream, const char* name, bool& item)
{
    return stream.ReadBool(name, item);
}

// ---------------------------------------------------------------------------
// Typed pointers

// Writes one typed object (or null) as "isNull", "type" and its content.
// Holds a pointer it does not own, null by default; copying copies it.
class CTypeSerializer : public virtual ISerialize
{
public:
    CTypeSerializer() : m_object(nullptr) {}
    explicit CTypeSerializer(const ITypeSerializable* object) : m_object(object) {}
    CTypeSerializer(const CTypeSerializer& other) : ISerialize(), m_object(other.m_object) {}
    CTypeSerializer& operator=(const CTypeSerializer& other)
    {
        m_object = other.m_object;
        return *this;
    }

    const ITypeSerializable* GetObject() const { return m_object; }
    void SetObject(const ITypeSerializable* object) { m_object = object; }

    bool Serialize(IWriteDataStream& stream) const override;

private:
    const ITypeSerializable* m_object;
};

// Reads one typed object into a target variable, re-creating it through the
// objects factory (class GUID from "type", interface GUID of Interface) unless
// the target already holds an object of the stored type, which is then
// reused. Never owns what it creates: replacing the object in the target
// leaves deleting the old one to its owner; an object created for a read that
// fails is deleted again and the target set to null.
//
// Built with a target address it writes the caller's variable; default-built
// (as a vector element) its target is its own slot (GetObject()).
//
// An optional post-create callback (not owned) is run on every object the
// reader creates, before its content is read, so that the object can be
// prepared for the values it is about to take; objects read in place are
// not handed to it.
template <class Interface>
class TRuntimeDeSerializer : public virtual IDeSerialize
{
public:
    typedef Core::TIArgCommand<Interface*> IPostCreate;

    TRuntimeDeSerializer() : m_target(&m_object), m_object(nullptr), m_postCreate(nullptr) {}
    explicit TRuntimeDeSerializer(Interface** target, IPostCreate* postCreate = nullptr)
        : m_target(target), m_object(nullptr), m_postCreate(postCreate)
    {
    }
    TRuntimeDeSerializer(const TRuntimeDeSerializer& other)
        : IDeSerialize(),
          m_target(other.HasOwnTarget() ? &m_object : other.m_target),
          m_object(other.m_object),
          m_postCreate(other.m_postCreate)
    {
    }
    TRuntimeDeSerializer& operator=(const TRuntimeDeSerializer& other)
    {
        if (this != &other)
        {
            m_target = other.HasOwnTarget() ? &m_object : other.m_target;
            m_object = other.m_object;
            m_postCreate = other.m_postCreate;
        }
        return *this;
    }

    void SetPostCreateCallback(IPostCreate* postCreate) { m_postCreate = postCreate; }

    // The object in the target (null when none or no target).
    Interface* GetObject() const { return m_target != nullptr ? *m_target : nullptr; }
    Interface** GetTarget() const { return m_target; }
    bool HasOwnTarget() const { return m_target == &m_object; }

    bool DeSerialize(const IReadDataStream& stream) override
    {
        if (m_target == nullptr)
            return false;

        bool isNull = false;
        const bool hasNull = stream.ReadBool("isNull", isNull);
        if (hasNull && isNull)
        {
            *m_target = nullptr;
            return true;
        }
        if (!hasNull && !stream.IsIncremental())
            return false;

        char* type = nullptr;
        if (stream.ReadString("type", type))
        {
            Interface* current = *m_target;
            const char* currentType = current != nullptr ? current->GetTypeId() : nullptr;
            if (type != nullptr && currentType != nullptr && std::strcmp(currentType, type) == 0)
            {
                delete[] type;
                return ReadTypedContent(stream, current->GetTypeId(), *current);
            }
            Interface* created = static_cast<Interface*>(
                Runtime::CreateObject(type, Runtime::TTypeInfo<Interface>::TypeId()));
            if (created == nullptr)
            {
                delete[] type;
                *m_target = nullptr;
                return false;
            }
            if (m_postCreate != nullptr)
                m_postCreate->Execute(created);
            const bool result = ReadTypedContent(stream, type, *created);
            delete[] type;
            if (!result)
            {
                delete created;
                *m_target = nullptr;
                return false;
            }
            *m_target = created;
            return true;
        }

        // No "type": an incremental stream keeps and updates the current
        // object; a full one cannot tell what to create.
        Interface* current = *m_target;
        if (stream.IsIncremental() && current != nullptr)
            return ReadTypedContent(stream, current->GetTypeId(), *current);
        return false;
    }

private:
    Interface** m_target;
    Interface* m_object;
    IPostCreate* m_postCreate;
};

// Probes a stored typed pointer without creating anything.
class CTypeDeSerializerTester : public virtual IDeSerialize
{
public:
    CTypeDeSerializerTester() : m_ran(false), m_incremental(false), m_hasIsNull(false), m_hasType(false) {}

    // Always true.
    bool DeSerialize(const IReadDataStream& stream) override;

    bool HasRun() const { return m_ran; }
    bool IsIncremental() const { return m_incremental; }
    // Recorded in incremental streams only.
    bool HasIsNull() const { return m_hasIsNull; }
    bool HasType() const { return m_hasType; }

private:
    bool m_ran;
    bool m_incremental;
    bool m_hasIsNull;
    bool m_hasType;
};

// ---------------------------------------------------------------------------
// Vectors (TDynamicVector, TNCDynamicVector, or any vector with GetSize(),
// operator[] and SetSize(count, allowShrink))

// Writes the count and every element.
template <class Vector>
class TVectorSerializer : public virtual ISerialize
{
public:
    TVectorSerializer(const Vector& vector, const char* prefix) : m_vector(vector), m_prefix(prefix) {}

    bool Serialize(IWriteDataStream& stream) const override
    {
        Core::CCharString key;
        MakeListCountKey(m_prefix, key);
        const std::int32_t count = m_vector.GetSize();
        bool result = stream.WriteInt32(key.GetString(), count);
        for (int i = 0; i < count; ++i)
        {
            MakeListItemKey(m_prefix, i, key);
            result = WriteStreamItem(stream, key.GetString(), m_vector[i]) && result;
        }
        return result;
    }

protected:
    const Vector& m_vector;
    const char* m_prefix;
};

// Reads the elements 0 .. count - 1 of the vector's current count; reads no
// count. True when all reads succeeded, else IsIncremental().
template <class Vector>
class TVectorDeSerializer : public virtual IDeSerialize
{
public:
    TVectorDeSerializer(Vector& vector, const char* prefix) : m_vector(vector), m_prefix(prefix) {}

    bool DeSerialize(const IReadDataStream& stream) override { return ReadElements(stream); }

protected:
    bool ReadElements(const IReadDataStream& stream)
    {
        Core::CCharString key;
        bool result = true;
        const int count = m_vector.GetSize();
        for (int i = 0; i < count; ++i)
        {
            MakeListItemKey(m_prefix, i, key);
            result = ReadStreamItem(stream, key.GetString(), m_vector[i]) && result;
        }
        return result || stream.IsIncremental();
    }

    Vector& m_vector;
    const char* m_prefix;
};

// Reads the count, sizes the vector to it (shrinking allowed), then reads the
// elements. Without a count: false; an incremental stream still reads the
// elements of the current count. A count that fails the plausibility check
// fails the read with the vector unchanged.
template <class Vector>
class TDynamicVectorDeSerializer : public TVectorDeSerializer<Vector>
{
    typedef TVectorDeSerializer<Vector> Base;

public:
    TDynamicVectorDeSerializer(Vector& vector, const char* prefix) : Base(vector, prefix) {}

    bool DeSerialize(const IReadDataStream& stream) override
    {
        Core::CCharString key;
        MakeListCountKey(this->m_prefix, key);
        std::int32_t count = 0;
        if (stream.ReadInt32(key.GetString(), count))
        {
            if (!IsStoredListCountPlausible(stream, this->m_prefix, count, this->m_vector.GetSize()))
                return false;
            this->m_vector.SetSize(count, true);
            return this->ReadElements(stream);
        }
        if (stream.IsIncremental())
            this->ReadElements(stream);
        return false;
    }
};

// ---------------------------------------------------------------------------
// Standard linked lists

// Writes the count and every item in list order.
template <class Container>
class TStdContainerSerializer : public virtual ISerialize
{
public:
    TStdContainerSerializer(const Container& container, const char* prefix) : m_container(container), m_prefix(prefix)
    {
    }

    bool Serialize(IWriteDataStream& stream) const override
    {
        Core::CCharString key;
        MakeListCountKey(m_prefix, key);
        const std::int32_t count = static_cast<std::int32_t>(std::distance(m_container.begin(), m_container.end()));
        bool result = stream.WriteInt32(key.GetString(), count);
        int index = 0;
        for (typename Container::const_iterator it = m_container.begin(); it != m_container.end(); ++it, ++index)
        {
            MakeListItemKey(m_prefix, index, key);
            result = WriteStreamItem(stream, key.GetString(), *it) && result;
        }
        return result;
    }

private:
    const Container& m_container;
    const char* m_prefix;
};

// Reads the count n, reads the first n existing items in place, erases the
// rest, and appends new default items (value-initialised: zero for numbers)
// for the missing indices. In a full stream an appended item is kept only
// while every read so far succeeded. In an incremental stream a count whose
// new items are not all stored fails the read with the list unchanged. True
// when all reads succeeded, else IsIncremental().
template <class Item, class Container>
class TStdContainerDeSerializer : public virtual IDeSerialize
{
public:
    TStdContainerDeSerializer(Container& container, const char* prefix) : m_container(container), m_prefix(prefix) {}

    bool DeSerialize(const IReadDataStream& stream) override
    {
        const bool incremental = stream.IsIncremental();
        Core::CCharString key;
        MakeListCountKey(m_prefix, key);
        std::int32_t count = 0;
        bool result = stream.ReadInt32(key.GetString(), count);
        if (!result)
        {
            if (!incremental)
                return false;
            count = static_cast<std::int32_t>(std::distance(m_container.begin(), m_container.end()));
        }
        else if (count < 0)
        {
            return false;
        }
        else if (incremental)
        {
            // Every item appended is read from the stream, so a count that
            // would append items it does not hold is forged.
            const int length = static_cast<int>(std::distance(m_container.begin(), m_container.end()));
            if (!IsStoredListCountPlausible(stream, m_prefix, count, length))
                return false;
        }

        int index = 0;
        typename Container::iterator it = m_container.begin();
        for (; it != m_container.end() && index < count; ++it, ++index)
        {
            MakeListItemKey(m_prefix, index, key);
            result = ReadStreamItem(stream, key.GetString(), *it) && result;
        }
        m_container.erase(it, m_container.end());

        for (; index < count; ++index)
        {
            // In a full stream nothing more is appended once a read failed,
            // so a forged count walks no further than the stored items.
            if (!result && !incremental)
                break;
            Item item{};
            MakeListItemKey(m_prefix, index, key);
            result = ReadStreamItem(stream, key.GetString(), item) && result;
            if (result || incremental)
                m_container.push_back(std::move(item));
        }
        return result || incremental;
    }

private:
    Container& m_container;
    const char* m_prefix;
};

// ---------------------------------------------------------------------------
// Named pairs: entries "name" (string) and "value". Serialize writes both and
// returns the AND; DeSerialize reads both (the second even when the first
// failed).

// A serialisable class T held by value; DeSerialize gives the AND of the two
// reads.
template <class T>
class TSerializableNamedValue : public virtual ISerializable
{
public:
    TSerializableNamedValue() : m_value() {}
    TSerializableNamedValue(const char* name, const T& value) : m_name(name), m_value(value) {}

    const Core::CCharString& GetName() const { return m_name; }
    void SetName(const char* name) { m_name.Assign(name, true); }
    const T& GetValue() const { return m_value; }
    T& GetValue() { return m_value; }
    void SetValue(const T& value) { m_value = value; }

    bool Serialize(IWriteDataStream& stream) const override
    {
        const bool name = stream.WriteString("name", m_name.GetString());
        const bool value = stream.WriteObject("value", m_value);
        return name && value;
    }

    bool DeSerialize(const IReadDataStream& stream) override
    {
        char* text = nullptr;
        const bool name = stream.ReadString("name", text);
        if (name)
            m_name.Attach(text);
        const bool value = stream.ReadObject("value", m_value);
        return name && value;
    }

private:
    Core::CCharString m_name;
    T m_value;
};

// A text value; DeSerialize is true when both were read, else IsIncremental().
template <>
class TSerializableNamedValue<char*> : public virtual ISerializable
{
public:
    TSerializableNamedValue() {}
    TSerializableNamedValue(const char* name, const char* value) : m_name(name), m_value(value) {}

    const Core::CCharString& GetName() const { return m_name; }
    void SetName(const char* name) { m_name.Assign(name, true); }
    const Core::CCharString& GetValue() const { return m_value; }
    void SetValue(const char* value) { m_value.Assign(value, true); }

    bool Serialize(IWriteDataStream& stream) const override;
    bool DeSerialize(const IReadDataStream& stream) override;

private:
    Core::CCharString m_name;
    Core::CCharString m_value;
};

// An int32 value; DeSerialize gives the AND of the two reads.
template <>
class TSerializableNamedValue<int> : public virtual ISerializable
{
public:
    TSerializableNamedValue() : m_value(0) {}
    TSerializableNamedValue(const char* name, int value) : m_name(name), m_value(value) {}

    const Core::CCharString& GetName() const { return m_name; }
    void SetName(const char* name) { m_name.Assign(name, true); }
    int GetValue() const { return m_value; }
    void SetValue(int value) { m_value = value; }

    bool Serialize(IWriteDataStream& stream) const override;
    bool DeSerialize(const IReadDataStream& stream) override;

private:
    Core::CCharString m_name;
    int m_value;
};

// A double value; DeSerialize gives the AND of the two reads.
template <>
class TSerializableNamedValue<double> : public virtual ISerializable
{
public:
    TSerializableNamedValue() : m_value(0.0) {}
    TSerializableNamedValue(const char* name, double value) : m_name(name), m_value(value) {}

    const Core::CCharString& GetName() const { return m_name; }
    void SetName(const char* name) { m_name.Assign(name, true); }
    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }

    bool Serialize(IWriteDataStream& stream) const override;
    bool DeSerialize(const IReadDataStream& stream) override;

private:
    Core::CCharString m_name;
    double m_value;
};

// A borrowed pointer to a serialisable T, written and read as a nested
// object; a null pointer writes and reads no value. DeSerialize is true when
// both were read, else IsIncremental().
template <class T>
class TSerializableNamedPointer : public virtual ISerializable
{
public:
    TSerializableNamedPointer() : m_value(nullptr) {}
    TSerializableNamedPointer(const char* name, T* value) : m_name(name), m_value(value) {}

    const Core::CCharString& GetName() const { return m_name; }
    void SetName(const char* name) { m_name.Assign(name, true); }
    T* GetValue() const { return m_value; }
    void SetValue(T* value) { m_value = value; }

    bool Serialize(IWriteDataStream& stream) const override
    {
        const bool name = stream.WriteString("name", m_name.GetString());
        const bool value = m_value != nullptr && stream.WriteObject("value", *m_value);
        return name && value;
    }

    bool DeSerialize(const IReadDataStream& stream) override
    {
        char* text = nullptr;
        const bool name = stream.ReadString("name", text);
        if (name)
            m_name.Attach(text);
        const bool value = m_value != nullptr && stream.ReadObject("value", *m_value);
        return (name && value) || stream.IsIncremental();
    }

private:
    Core::CCharString m_name;
    T* m_value;
};

// An owned typed object (T derives from ITypeSerializable and is registered
// with the objects factory under T's interface GUID), written through a
// CTypeSerializer and re-created through a TRuntimeDeSerializer<T>. A failed
// read of "value" from a full stream leaves the pointer null; whenever the
// pointer changes the previous object is deleted. Movable, not copyable.
template <class T>
class TSerializableNamedTypedPointer : public virtual ISerializable
{
public:
    TSerializableNamedTypedPointer() : m_value(nullptr) {}
    // Takes ownership of `value`.
    TSerializableNamedTypedPointer(const char* name, T* value) : m_name(name), m_value(value) {}
    ~TSerializableNamedTypedPointer() override { delete m_value; }

    TSerializableNamedTypedPointer(const TSerializableNamedTypedPointer&) = delete;
    TSerializableNamedTypedPointer& operator=(const TSerializableNamedTypedPointer&) = delete;
    TSerializableNamedTypedPointer(TSerializableNamedTypedPointer&& other)
        : ISerialize(), IDeSerialize(), ISerializable(), m_name(other.m_name), m_value(other.m_value)
    {
        other.m_value = nullptr;
    }
    TSerializableNamedTypedPointer& operator=(TSerializableNamedTypedPointer&& other)
    {
        if (this != &other)
        {
            delete m_value;
            m_name = other.m_name;
            m_value = other.m_value;
            other.m_value = nullptr;
        }
        return *this;
    }

    const Core::CCharString& GetName() const { return m_name; }
    void SetName(const char* name) { m_name.Assign(name, true); }
    T* GetValue() const { return m_value; }
    // Takes ownership of `value`; deletes the previous object.
    void SetValue(T* value)
    {
        if (value != m_value)
        {
            delete m_value;
            m_value = value;
        }
    }
    // Hands the object to the caller.
    T* DetachValue()
    {
        T* value = m_value;
        m_value = nullptr;
        return value;
    }

    bool Serialize(IWriteDataStream& stream) const override
    {
        const bool name = stream.WriteString("name", m_name.GetString());
        const bool value = stream.WriteObject("value", CTypeSerializer(m_value));
        return name && value;
    }

    bool DeSerialize(const IReadDataStream& stream) override
    {
        char* text = nullptr;
        const bool name = stream.ReadString("name", text);
        if (name)
            m_name.Attach(text);
        T* previous = m_value;
        TRuntimeDeSerializer<T> reader(&m_value);
        const bool value = stream.ReadObject("value", reader);
        if (!value && !stream.IsIncremental())
            m_value = nullptr;
        if (m_value != previous)
            delete previous;
        return (name && value) || stream.IsIncremental();
    }

private:
    Core::CCharString m_name;
    T* m_value;
};

} // namespace Serialization
} // namespace Tavrel
