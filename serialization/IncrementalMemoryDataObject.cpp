/*
 * Holds typed values in memory as owned byte blocks and groups them into named snapshots that can
 * be chained to an earlier one. An object written into a snapshot is serialised into a nested
 * snapshot chained to the one the previous snapshot holds under that name; if nothing changed, the
 * previous holder is shared in place of the new one. BuildDelta relies on that sharing: it
 * compares holder pointers between two chained snapshots and descends where both sides hold nested
 * ones. Rewriting an equal value into a separate holder therefore makes it count as changed.
 */
#include "serialization/IncrementalMemoryDataObject.h"

#include <atomic>
#include <cstring>

namespace Tavrel {
namespace Serialization {

namespace {

// Stands for the size of a nested snapshot: non-zero while one is held.
const unsigned int kObjectLength = sizeof(CIncrementalMemDataObject*);

// Snapshots of several histories may be made on several threads.
std::atomic<std::uint64_t> s_lastSerial(0);

// The increment comes before the return, so the first serial is 1. That leaves 0 free to mean "no
// previous snapshot" in m_previousSerial.
std::uint64_t NextSerial()
{
    return ++s_lastSerial;
}

} // namespace

// ---------------------------------------------------------------------------
// CIncrementalDataBuffer

CIncrementalDataBuffer::CIncrementalDataBuffer(unsigned int length, const Containers::IConstNamedAttributes* context)
    : m_length(length), m_type(kNone), m_data(nullptr), m_context(context)
{
    // The trailing () zero-fills the block. The type stays kNone, so the typed getters refuse it
    // until a setter has run.
    if (length > 0)
        m_data = new unsigned char[length]();
}

CIncrementalDataBuffer::~CIncrementalDataBuffer()
{
    Free();
}

// The type decides how the block is deleted, so it must still describe m_data when this runs. That
// is why the setters call Free before they change m_type. The type itself is left as it was, and
// the caller sets the new one.
void CIncrementalDataBuffer::Free()
{
    if (m_type == kObject)
        delete static_cast<CIncrementalMemDataObject*>(m_data);
    else
        delete[] static_cast<unsigned char*>(m_data);
    m_data = nullptr;
    m_length = 0;
}

// The old block is freed before the copy is made, so `bytes` must not point into this buffer. Null
// bytes or a zero length leave a typed value without a block, which is how a null string and an
// empty data block are kept.
bool CIncrementalDataBuffer::SetBytes(std::int32_t type, const void* bytes, unsigned int length)
{
    Free();
    if (bytes != nullptr && length > 0)
    {
        unsigned char* copy = new unsigned char[length];
        std::memcpy(copy, bytes, length);
        m_data = copy;
        m_length = length;
    }
    m_type = type;
    return true;
}

// Type and length must both match, so integers are not converted between widths: SetInt32 stores 4
// bytes, and a later GetInt64 asks for 8, gets null here and returns false.
const unsigned char* CIncrementalDataBuffer::FixedBytes(std::int32_t type, unsigned int length) const
{
    if (m_type != type || m_length != length || m_data == nullptr)
        return nullptr;
    return static_cast<const unsigned char*>(m_data);
}

// The buffer keeps ownership. The pointer goes stale at the next set, because Free deletes the
// nested snapshot.
CIncrementalMemDataObject* CIncrementalDataBuffer::GetObjectValue() const
{
    if (m_type != kObject || m_length == 0)
        return nullptr;
    return static_cast<CIncrementalMemDataObject*>(m_data);
}

// Takes ownership without copying. The block must suit what Free does for `type`: a single
// CIncrementalMemDataObject from new for kObject, otherwise an unsigned char array from new[].
void CIncrementalDataBuffer::SetRawData(void* data, unsigned int length, std::int32_t type)
{
    Free();
    m_data = data;
    m_length = data != nullptr ? length : 0;
    m_type = type;
}

namespace {

// Leaves `value` untouched when the stored type or width did not match. The copy goes through
// memcpy because the block is plain bytes, not an object of type T.
template <class T>
bool CopyOut(const unsigned char* bytes, T& value)
{
    if (bytes == nullptr)
        return false;
    std::memcpy(&value, bytes, sizeof(T));
    return true;
}

} // namespace

bool CIncrementalDataBuffer::GetBool(bool& value) const
{
    const unsigned char* bytes = FixedBytes(kBool, 1);
    if (bytes == nullptr)
        return false;
    value = bytes[0] != 0;
    return true;
}

bool CIncrementalDataBuffer::GetInt32(std::int32_t& value) const
{
    return CopyOut(FixedBytes(kInteger, 4), value);
}

bool CIncrementalDataBuffer::GetInt64(std::int64_t& value) const
{
    return CopyOut(FixedBytes(kInteger, 8), value);
}

bool CIncrementalDataBuffer::GetFloat(float& value) const
{
    return CopyOut(FixedBytes(kFloat, 4), value);
}

bool CIncrementalDataBuffer::GetDouble(double& value) const
{
    return CopyOut(FixedBytes(kDouble, 8), value);
}

// The caller receives a new[] copy to delete. A stored null string succeeds with a null text, so
// false means only that the value is not a string.
bool CIncrementalDataBuffer::GetString(char*& text) const
{
    if (m_type != kString)
        return false;
    if (m_data == nullptr || m_length == 0)
    {
        text = nullptr;
        return true;
    }
    char* copy = new char[m_length];
    std::memcpy(copy, m_data, m_length);
    // SetRawData takes string bytes without looking for a terminator, so the copy is terminated
    // here in every case.
    copy[m_length - 1] = 0;
    text = copy;
    return true;
}

bool CIncrementalDataBuffer::GetNewData(void*& data, unsigned int& count) const
{
    unsigned long count2 = 0;
    if (!GetNewData(data, count2))
        return false;
    // The count comes from m_length, an unsigned int, so narrowing it back loses nothing.
    count = static_cast<unsigned int>(count2);
    return true;
}

bool CIncrementalDataBuffer::GetNewData(void*& data, unsigned long& count) const
{
    if (m_type != kData)
        return false;
    if (m_data == nullptr || m_length == 0)
    {
        data = nullptr;
        count = 0;
        return true;
    }
    unsigned char* copy = new unsigned char[m_length];
    std::memcpy(copy, m_data, m_length);
    data = copy;
    count = m_length;
    return true;
}

// `count` is the capacity on entry and the stored size on return. With 10 bytes stored, a null
// buffer gives count 10 and true; a capacity of 4 gives count 10 and false with nothing copied; a
// capacity of 16 copies 10 bytes and sets count to 10.
bool CIncrementalDataBuffer::GetData(void* buffer, unsigned int& count) const
{
    if (m_type != kData)
        return false;
    unsigned int stored = m_data != nullptr ? m_length : 0;
    if (buffer == nullptr)
    {
        count = stored;
        return true;
    }
    if (stored == 0)
    {
        count = 0;
        return true;
    }
    if (count < stored)
    {
        count = stored;
        return false;
    }
    std::memcpy(buffer, m_data, stored);
    count = stored;
    return true;
}

bool CIncrementalDataBuffer::GetObject(IDeSerialize& object) const
{
    CIncrementalMemDataObject* nested = GetObjectValue();
    if (nested == nullptr)
        return false;
    return object.DeSerialize(*nested);
}

bool CIncrementalDataBuffer::SetBool(const bool& value)
{
    unsigned char byte = value ? 1 : 0;
    return SetBytes(kBool, &byte, 1);
}

bool CIncrementalDataBuffer::SetInt32(const std::int32_t& value)
{
    return SetBytes(kInteger, &value, 4);
}

bool CIncrementalDataBuffer::SetInt64(const std::int64_t& value)
{
    return SetBytes(kInteger, &value, 8);
}

bool CIncrementalDataBuffer::SetFloat(const float& value)
{
    return SetBytes(kFloat, &value, 4);
}

bool CIncrementalDataBuffer::SetDouble(const double& value)
{
    return SetBytes(kDouble, &value, 8);
}

bool CIncrementalDataBuffer::SetString(const char* text)
{
    if (text == nullptr)
        return SetBytes(kString, nullptr, 0);
    // The terminator is stored too, so "" takes 1 byte while null takes none. GetString and Equals
    // tell the two apart by this.
    return SetBytes(kString, text, static_cast<unsigned int>(std::strlen(text) + 1));
}

bool CIncrementalDataBuffer::SetData(const void* data, unsigned int count)
{
    return SetBytes(kData, data, count);
}

// `previous` must be another buffer, since Free would drop its snapshot before it is looked up. If
// it holds no nested snapshot, the new one starts unchained and `same` comes out false. The nested
// snapshot is kept even when Serialize fails, so this buffer still owns and frees it.
bool CIncrementalDataBuffer::SetObject(const ISerialize& object, const CIncrementalDataBuffer* previous, bool& same)
{
    Free();
    const CIncrementalMemDataObject* previousNested = previous != nullptr ? previous->GetObjectValue() : nullptr;
    CIncrementalMemDataObject* nested = new CIncrementalMemDataObject(previousNested, false, m_context);
    bool result = object.Serialize(*nested);
    m_type = kObject;
    m_data = nested;
    m_length = kObjectLength;
    same = nested->IsSameAsPrevious();
    return result;
}

bool CIncrementalDataBuffer::Equals(const bool& value) const
{
    bool stored = false;
    return GetBool(stored) && stored == value;
}

// The stored width counts as well: a 3 stored through SetInt64 does not equal a 32-bit 3.
bool CIncrementalDataBuffer::Equals(const std::int32_t& value) const
{
    std::int32_t stored = 0;
    return GetInt32(stored) && stored == value;
}

bool CIncrementalDataBuffer::Equals(const std::int64_t& value) const
{
    std::int64_t stored = 0;
    return GetInt64(stored) && stored == value;
}

// Numbers compare by their stored bits, not with ==: 0.0 and -0.0 are
// different values to store (a change between them must not be lost), and a
// NaN written again unchanged is no change.
bool CIncrementalDataBuffer::Equals(const float& value) const
{
    float stored = 0;
    return GetFloat(stored) && std::memcmp(&stored, &value, sizeof value) == 0;
}

bool CIncrementalDataBuffer::Equals(const double& value) const
{
    double stored = 0;
    return GetDouble(stored) && std::memcmp(&stored, &value, sizeof value) == 0;
}

bool CIncrementalDataBuffer::Equals(const char* text) const
{
    if (m_type != kString)
        return false;
    bool storedNull = m_data == nullptr || m_length == 0;
    if (text == nullptr)
        return storedNull;
    if (storedNull)
        return false;
    std::size_t length = std::strlen(text);
    // The length test comes first, so memcmp never reads past the stored block.
    return length + 1 == m_length && std::memcmp(m_data, text, length + 1) == 0;
}

// A null pointer counts as an empty block whatever `count` says, and equals a stored block of size
// 0. The final size test keeps null pointers away from memcmp.
bool CIncrementalDataBuffer::Equals(const void* data, unsigned int count) const
{
    if (m_type != kData)
        return false;
    bool storedNull = m_data == nullptr || m_length == 0;
    if (data == nullptr && storedNull)
        return true;
    unsigned int stored = storedNull ? 0 : m_length;
    if (stored != (data != nullptr ? count : 0))
        return false;
    return stored == 0 || std::memcmp(m_data, data, stored) == 0;
}

bool CIncrementalDataBuffer::Equals(const CIncrementalDataBuffer& other) const
{
    if (m_type != other.m_type || m_length != other.m_length)
        return false;
    if (m_data == nullptr || other.m_data == nullptr)
        return m_data == other.m_data;
    if (m_type == kObject)
        return m_data == other.m_data; // nested snapshots compare by identity
    return std::memcmp(m_data, other.m_data, m_length) == 0;
}

// ---------------------------------------------------------------------------
// CIncrementalMemDataObject

CIncrementalMemDataObject::CIncrementalMemDataObject(const CIncrementalMemDataObject* previous, bool incremental,
                                                     const Containers::IConstNamedAttributes* context)
    : Base(context), m_previous(previous), m_serial(NextSerial()),
      m_previousSerial(previous != nullptr ? previous->m_serial : 0), m_sameAsPrevious(previous != nullptr),
      m_incremental(incremental)
{
}

CIncrementalMemDataObject::CIncrementalMemDataObject(const Containers::IConstNamedAttributes* context)
    : CIncrementalMemDataObject(nullptr, false, context)
{
}

CIncrementalMemDataObject::~CIncrementalMemDataObject()
{
    Clear();
}

bool CIncrementalMemDataObject::IsIncremental() const
{
    return m_incremental;
}

// The old entry goes first, so after a failed Serialize the name is missing rather than holding
// its former value. The previous snapshot is read here and must still be alive.
bool CIncrementalMemDataObject::WriteObject(const char* name, const ISerialize& object)
{
    if (name == nullptr)
        return false;
    RemoveValue(name);
    CSharedBufferHolder* previous = m_previous != nullptr ? m_previous->Find(name) : nullptr;

    CSharedBufferHolder* holder = new CSharedBufferHolder(new CIncrementalDataBuffer(0, m_context));
    bool same = false;
    bool result = holder->GetBuffer()->SetObject(object, previous != nullptr ? previous->GetBuffer() : nullptr, same);
    // Once false, the flag stays false for later writes. As SetObject reports it upwards, one
    // change deep inside marks every enclosing snapshot as changed.
    m_sameAsPrevious = m_sameAsPrevious && same;
    if (!result)
    {
        holder->Release();
        return false;
    }
    // A nested snapshot is only same-as-previous when it was built on the
    // previous holder's nested snapshot, so `previous` exists here.
    if (same && previous != nullptr)
    {
        // The fresh copy is dropped for the previous holder, so that BuildDelta sees the same
        // pointer on both sides and leaves the name out.
        holder->Release();
        holder = previous->Acquire();
    }
    Enter(name, holder);
    return true;
}

void CIncrementalMemDataObject::Clear()
{
    Base::Clear();
    m_sameAsPrevious = false;
}

// Existing entries were not compared with the new predecessor, so the flag is dropped. Call
// ResetSameAsPrevious afterwards, before writing, if sameness is to be tracked.
void CIncrementalMemDataObject::SetPrevious(const CIncrementalMemDataObject* previous)
{
    m_previous = previous;
    m_previousSerial = previous != nullptr ? previous->m_serial : 0;
    m_sameAsPrevious = false;
}

// Starts from "same" and lets later writes disprove it; without a predecessor the flag stays
// false.
void CIncrementalMemDataObject::ResetSameAsPrevious()
{
    m_sameAsPrevious = m_previous != nullptr;
}

// Fills `delta` with the values of `to` whose holders differ from those in `from`. If `from` has
// gain in holder A and pan in B, and `to` has gain in A and pan in C, only pan is entered and the
// delta is marked incremental. The chain may run either way, so a delta can also lead back to the
// older snapshot. On false, `delta` is untouched.
bool CIncrementalMemDataObject::BuildDelta(const CIncrementalMemDataObject& from, const CIncrementalMemDataObject& to,
                                           CIncrementalMemDataObject& delta)
{
    if (!to.IsBuiltOn(from) && !from.IsBuiltOn(to))
        return false;

    bool complete = true;
    for (CEntriesMap::const_iterator it = to.m_entries.begin(); it != to.m_entries.end(); ++it)
    {
        const char* name = it->first;
        CSharedBufferHolder* toHolder = it->second;
        const CSharedBufferHolder* fromHolder = from.Find(name);

        if (fromHolder == toHolder)
        {
            complete = false; // unchanged: left out
            continue;
        }

        delta.RemoveValue(name);
        const CIncrementalMemDataObject* fromNested =
            fromHolder != nullptr ? fromHolder->GetBuffer()->GetObjectValue() : nullptr;
        const CIncrementalMemDataObject* toNested = toHolder->GetBuffer()->GetObjectValue();
        if (fromNested == nullptr || toNested == nullptr)
        {
            // New name, or a plain value on either side: transferred whole.
            delta.Enter(name, toHolder->Acquire());
            continue;
        }

        CIncrementalMemDataObject* nestedDelta = new CIncrementalMemDataObject(nullptr, false, delta.m_context);
        if (!BuildDelta(*fromNested, *toNested, *nestedDelta))
        {
            // The nested snapshots are not chained (the current snapshot was
            // rewritten in place): the whole nested snapshot of `to` is what
            // the reader needs, and reading it never resets a value `to`
            // holds.
            delete nestedDelta;
            // The holder is shared with `to`, not copied.
            delta.Enter(name, toHolder->Acquire());
            continue;
        }
        CIncrementalDataBuffer* buffer = new CIncrementalDataBuffer(0, delta.m_context);
        // The buffer takes nestedDelta over, so it is not deleted here.
        buffer->SetRawData(nestedDelta, kObjectLength, CIncrementalDataBuffer::kObject);
        delta.Enter(name, new CSharedBufferHolder(buffer));
        // A gap at a deeper level makes this level incomplete too, so the outermost delta also
        // reports itself as incremental.
        complete = complete && !nestedDelta->IsIncremental();
    }
    delta.m_incremental = !complete;
    return true;
}

} // namespace Serialization
} // namespace Tavrel
