/*
 * Builds the stream keys for lists and typed pointers and holds the non-template serializers that
 * use them. List items get their names from a prefix and a decimal index, and a stored count can
 * be tested against those names before a reader sizes anything. A typed object is written as a
 * null flag, its type id and a nested object whose name is derived from that id, so writer and
 * reader must build the name the same way. The named-value pairs write and read their two entries
 * independently and combine the results afterwards.
 */
#include "serialization/Serializers.h"

#include <charconv>
#include <cstring>

#include "foundation/utilities/TextEncoders.h"

namespace Tavrel {
namespace CoreUtilities {

void IntToString(const int& value, Core::CCharString& text, bool allowShrink, int /*sizeHint*/)
{
    // to_chars is locale-independent: plain decimal, "-" for negatives.
    char buffer[16];
    // to_chars writes no terminator, so one byte is held back for it. The longest 32-bit value,
    // -2147483648, takes 11 characters and fits the 15 offered, so the conversion cannot run out
    // of room.
    const std::to_chars_result converted = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *converted.ptr = 0;
    text.Assign(buffer, allowShrink);
}

} // namespace CoreUtilities

namespace Serialization {

namespace {

// TRuntimeDeSerializer and the named-value templates in the header spell these names as literals;
// a change here must be made there too, or stored objects no longer read back.
const char* const kIsNullKey = "isNull";
const char* const kTypeKey = "type";
const char* const kContentKey = "content";
const char* const kNameKey = "name";
const char* const kValueKey = "value";

} // namespace

void MakeListCountKey(const char* prefix, Core::CCharString& key)
{
    key.Assign(prefix, false);
    key.Append("Count", false);
}

void MakeListItemKey(const char* prefix, int index, Core::CCharString& key)
{
    // The number needs its own string because IntToString replaces the content of its target.
    // Prefix "gain" with index 12 gives "gain12".
    Core::CCharString number;
    CoreUtilities::IntToString(index, number, false, 256);
    key.Assign(prefix, false);
    key.Append(number, false);
}

void MakeTypedContentName(const char* typeId, Core::CCharString& name)
{
    Core::CCharString bytes(kContentKey);
    bytes.Append(typeId, false);
    // For a type id "AB" the bytes "contentAB" become "Y29udGVudEFC". The encoder returns an array
    // that this function must free once the name has been assigned.
    char* encoded = CoreUtilities::EncodeBase64(bytes.GetString(), static_cast<size_t>(bytes.GetLength()));
    name.Assign(encoded, false);
    delete[] encoded;
}

bool ReadTypedContent(const IReadDataStream& stream, const char* typeId, IDeSerialize& object)
{
    Core::CCharString name;
    MakeTypedContentName(typeId, name);
    // Any failed read leads to the fallback, not just a missing entry, so `object` may be handed
    // to a second read after a partial first one.
    if (stream.ReadObject(name.GetString(), object))
        return true;
    return stream.ReadObject(kContentKey, object);
}

bool IsStoredListCountPlausible(const IReadDataStream& stream, const char* prefix, int count, int currentCount)
{
    if (count < 0)
        return false;
    // With 3 current items and a count of 5, an incremental stream is checked for items 3 and 4, a
    // full one for 0 to 4. An incremental count of 2 checks nothing, as the list only shrinks.
    const int first = stream.IsIncremental() && currentCount > 0 ? currentCount : 0;
    Core::CCharString key;
    for (int i = first; i < count; ++i)
    {
        MakeListItemKey(prefix, i, key);
        if (!stream.HasValue(key.GetString()))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

bool CTypeSerializer::Serialize(IWriteDataStream& stream) const
{
    // Written for null objects too: a reader of a full stream fails when the flag is absent.
    if (!stream.WriteBool(kIsNullKey, m_object == nullptr))
        return false;
    if (m_object == nullptr)
        return true;
    const char* type = m_object->GetTypeId();
    if (type == nullptr)
        return true;
    if (!stream.WriteString(kTypeKey, type))
        return false;
    Core::CCharString name;
    MakeTypedContentName(type, name);
    return stream.WriteObject(name.GetString(), *m_object);
}

bool CTypeDeSerializerTester::DeSerialize(const IReadDataStream& stream)
{
    m_ran = true;
    m_incremental = stream.IsIncremental();
    if (m_incremental)
    {
        bool isNull = false;
        // Records that the entry is present, not what it says; the value read is dropped.
        m_hasIsNull = stream.ReadBool(kIsNullKey, isNull);
        char* type = nullptr;
        m_hasType = stream.ReadString(kTypeKey, type);
        delete[] type;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Named values

bool TSerializableNamedValue<char*>::Serialize(IWriteDataStream& stream) const
{
    const bool name = stream.WriteString(kNameKey, m_name.GetString());
    const bool value = stream.WriteString(kValueKey, m_value.GetString());
    return name && value;
}

bool TSerializableNamedValue<char*>::DeSerialize(const IReadDataStream& stream)
{
    char* text = nullptr;
    const bool name = stream.ReadString(kNameKey, text);
    if (name)
        m_name.Attach(text);
    // The first buffer now belongs to m_name, so the pointer is cleared before it is used for the
    // second read.
    text = nullptr;
    const bool value = stream.ReadString(kValueKey, text);
    if (value)
        m_value.Attach(text);
    return (name && value) || stream.IsIncremental();
}

bool TSerializableNamedValue<int>::Serialize(IWriteDataStream& stream) const
{
    const bool name = stream.WriteString(kNameKey, m_name.GetString());
    const std::int32_t number = m_value;
    const bool value = stream.WriteInt32(kValueKey, number);
    return name && value;
}

bool TSerializableNamedValue<int>::DeSerialize(const IReadDataStream& stream)
{
    char* text = nullptr;
    const bool name = stream.ReadString(kNameKey, text);
    if (name)
        m_name.Attach(text);
    const bool value = stream.ReadInt32(kValueKey, m_value);
    // Unlike the text version, this also returns false for an incremental stream that holds just
    // one of the entries, although that entry has been taken over by then.
    return name && value;
}

bool TSerializableNamedValue<double>::Serialize(IWriteDataStream& stream) const
{
    const bool name = stream.WriteString(kNameKey, m_name.GetString());
    const bool value = stream.WriteDouble(kValueKey, m_value);
    return name && value;
}

bool TSerializableNamedValue<double>::DeSerialize(const IReadDataStream& stream)
{
    char* text = nullptr;
    const bool name = stream.ReadString(kNameKey, text);
    if (name)
        m_name.Attach(text);
    const bool value = stream.ReadDouble(kValueKey, m_value);
    return name && value;
}

} // namespace Serialization
} // namespace Tavrel
