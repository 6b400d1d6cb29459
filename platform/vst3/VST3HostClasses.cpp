/*
 * Implements the reference-counted objects a host hands to plug-ins: a memory stream, attribute
 * lists and messages, the application object that creates those two, and the event and
 * parameter-change lists. Interface queries go through Answer, and each release() goes through
 * Release, which destroys the object at zero. Containers hold references of their own: a message
 * on its attribute list, ParameterChanges on its queues. The event list and the queues have fixed
 * room, and m_used separates their live entries from spare ones. ParameterChanges keeps its queues
 * allocated between uses and adds more only when they run out.
 */
#include "platform/vst3/VST3HostClasses.h"

#include <algorithm>
#include <cstdlib>

namespace Steinberg {

namespace {

// The object as interface I for FUnknown's id and I's, one reference added;
// `refused` (null in `obj`) for any other id.
template <class I, class T>
tresult Answer(T* self, const TUID iid, void** obj, tresult refused = kNoInterface)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (IidEqual(iid, FUnknown::iid) || IidEqual(iid, I::iid))
    {
        // Both ids get the pointer converted to I, because the void* target carries no type to
        // adjust by later. For MemoryStream, which has two interfaces, this makes the IBStream
        // side its answer for FUnknown.
        self->addRef();
        *obj = static_cast<I*>(self);
        return kResultOk;
    }
    *obj = nullptr;
    return refused;
}

// T has to be the concrete class: the interfaces have no virtual destructor, so deleting through
// one of them would not run the right one. `count` is a member of the object, hence the result is
// kept in a local before the delete.
template <class T>
uint32 Release(T* self, FObjectCount& count)
{
    const uint32 left = count.Remove();
    if (left == 0)
        delete self;
    return left;
}

} // namespace

// ---------------------------------------------------------------------------
// MemoryStream

MemoryStream::MemoryStream() : m_data(nullptr), m_size(0), m_capacity(0), m_cursor(0), m_owns(true) {}

// Works directly on the caller's memory, which must outlive the stream and is neither grown nor
// freed. Null memory or a size of zero or less gives an empty stream. m_capacity is initialised
// from m_size, so m_size must stay declared before it.
MemoryStream::MemoryStream(void* memory, TSize size)
    : m_data(static_cast<char*>(memory)), m_size(memory != nullptr && size > 0 ? size : 0), m_capacity(m_size),
      m_cursor(0), m_owns(false)
{
}

MemoryStream::~MemoryStream()
{
    if (m_owns)
        std::free(m_data);
}

tresult MemoryStream::queryInterface(const TUID iid, void** obj)
{
    // Answer knows a single interface besides FUnknown, so the second one is handled first. A null
    // `obj` falls through to Answer, which reports it.
    if (obj != nullptr && IidEqual(iid, ISizeableStream::iid))
    {
        addRef();
        *obj = static_cast<ISizeableStream*>(this);
        return kResultOk;
    }
    return Answer<IBStream>(this, iid, obj);
}

uint32 MemoryStream::release() { return Release(this, m_count); }

// Makes room for `size` bytes without changing m_size; the added bytes are uninitialised, and
// callers must fill any gap they expose. Capacity doubles from at least 256, is capped at kMaxSize
// and is raised to `size` if still too small: from 256, a request for 300 gives 512 and one for
// 2000 gives 2000. Borrowed memory fails as soon as more than its capacity is asked for.
bool MemoryStream::Reserve(TSize size)
{
    if (size <= m_capacity)
        return true;
    if (!m_owns || size > kMaxSize)
        return false;
    TSize capacity = std::min<TSize>(std::max<TSize>(m_capacity * 2, 256), kMaxSize);
    if (capacity < size)
        capacity = size;
    char* data = static_cast<char*>(std::realloc(m_data, static_cast<std::size_t>(capacity)));
    // A failed realloc leaves the old block valid, so m_data is replaced only after this test and
    // the stream keeps its content.
    if (data == nullptr)
        return false;
    m_data = data;
    m_capacity = capacity;
    return true;
}

tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (numBytesRead != nullptr)
        *numBytesRead = 0;
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return kInvalidArgument;
    // The cursor can stand past the end after a seek or a shrink. Such a read succeeds with 0
    // bytes.
    const TSize available = m_cursor < m_size ? m_size - m_cursor : 0;
    const int32 count = static_cast<int32>(std::min<TSize>(available, numBytes));
    if (count > 0)
        std::memcpy(buffer, m_data + m_cursor, static_cast<std::size_t>(count));
    m_cursor += count;
    if (numBytesRead != nullptr)
        *numBytesRead = count;
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytesWritten != nullptr)
        *numBytesWritten = 0;
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return kInvalidArgument;
    // Leaves before the gap is filled, so an empty write past the end does not lengthen the
    // stream.
    if (numBytes == 0)
        return kResultOk;
    // The cursor never passes the limit, so the sum cannot overflow.
    if (numBytes > getLimit() - m_cursor)
        return kResultFalse;
    const TSize end = m_cursor + numBytes;
    if (!Reserve(end))
        return kResultFalse;
    // Seeking past the end leaves a gap that must read as zeros: with size 10 and cursor 20, bytes
    // 10 to 19 are cleared. This has to follow Reserve, which may move m_data.
    if (m_cursor > m_size)
        std::memset(m_data + m_size, 0, static_cast<std::size_t>(m_cursor - m_size));
    std::memcpy(m_data + m_cursor, buffer, static_cast<std::size_t>(numBytes));
    m_cursor = end;
    // Overwriting inside the existing content keeps the size; only a write that ends beyond it
    // extends the stream.
    if (end > m_size)
        m_size = end;
    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult MemoryStream::seek(int64 pos, int32 mode, int64* result)
{
    int64 base = 0;
    switch (mode)
    {
    case kIBSeekSet: base = 0; break;
    case kIBSeekCur: base = m_cursor; break;
    case kIBSeekEnd: base = m_size; break;
    default: return kInvalidArgument;
    }
    // The base lies within 0 and the limit, so neither test overflows.
    const TSize limit = m_owns ? kMaxSize : m_size;
    // From a base of 40, -40 reaches the start and -41 is refused. An owned stream may seek past
    // its size, up to kMaxSize, while a borrowed one stops at its size. A refusal leaves the
    // cursor and `result` untouched.
    if (pos < -base || pos > limit - base)
        return kResultFalse;
    m_cursor = base + pos;
    if (result != nullptr)
        *result = m_cursor;
    return kResultOk;
}

tresult MemoryStream::tell(int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;
    *pos = m_cursor;
    return kResultOk;
}

tresult MemoryStream::getStreamSize(int64& size)
{
    size = m_size;
    return kResultOk;
}

tresult MemoryStream::setStreamSize(int64 size)
{
    if (!m_owns || size < 0 || size > kMaxSize || !Reserve(size))
        return kResultFalse;
    // After an earlier shrink the buffer still holds old bytes beyond m_size, so growing has to
    // clear them. Shrinking gives back no memory and leaves the cursor where it is, possibly past
    // the new end.
    if (size > m_size)
        std::memset(m_data + m_size, 0, static_cast<std::size_t>(size - m_size));
    m_size = size;
    return kResultOk;
}

namespace Vst {

// ---------------------------------------------------------------------------
// HostAttributeList

tresult HostAttributeList::queryInterface(const TUID iid, void** obj) { return Answer<IAttributeList>(this, iid, obj); }

uint32 HostAttributeList::release() { return Release(this, m_count); }

// A value stored under `id` with another kind counts as absent, so getInt does not convert what
// setFloat stored.
HostAttributeList::Value* HostAttributeList::Find(AttrID id, Value::Kind kind)
{
    if (id == nullptr)
        return nullptr;
    auto found = m_values.find(id);
    return found != m_values.end() && found->second.kind == kind ? &found->second : nullptr;
}

template <class T>
tresult HostAttributeList::SetNumber(AttrID id, Value::Kind kind, T Value::*field, T value)
{
    if (id == nullptr)
        return kInvalidArgument;
    // Assigning a fresh Value drops what an earlier set of any kind left, so an id holds one value
    // at a time.
    Value& entry = m_values[id] = Value();
    entry.kind = kind;
    entry.*field = value;
    return kResultOk;
}

template <class T>
tresult HostAttributeList::GetNumber(AttrID id, Value::Kind kind, T Value::*field, T& value)
{
    const Value* entry = Find(id, kind);
    if (entry == nullptr)
        return kResultFalse;
    // Reached only on a match; otherwise the caller's `value` keeps what it held.
    value = entry->*field;
    return kResultOk;
}

tresult HostAttributeList::setInt(AttrID id, int64 value)
{
    return SetNumber(id, Value::kInt, &Value::integer, value);
}
tresult HostAttributeList::getInt(AttrID id, int64& value)
{
    return GetNumber(id, Value::kInt, &Value::integer, value);
}
tresult HostAttributeList::setFloat(AttrID id, double value)
{
    return SetNumber(id, Value::kFloat, &Value::number, value);
}
tresult HostAttributeList::getFloat(AttrID id, double& value)
{
    return GetNumber(id, Value::kFloat, &Value::number, value);
}

tresult HostAttributeList::setString(AttrID id, const TChar* string)
{
    if (id == nullptr || string == nullptr)
        return kInvalidArgument;
    Value& entry = m_values[id] = Value();
    entry.kind = Value::kString;
    entry.text = string;
    return kResultOk;
}

tresult HostAttributeList::getString(AttrID id, TChar* string, uint32 sizeInBytes)
{
    const Value* entry = Find(id, Value::kString);
    // The size is in bytes and an odd one is rounded down: 9 bytes make 4 units, room for 3 and
    // the zero. A longer text is cut and still reported as kResultOk.
    const uint32 units = sizeInBytes / sizeof(TChar);
    if (entry == nullptr || string == nullptr || units == 0)
        return kResultFalse;
    const std::size_t copied = std::min<std::size_t>(entry->text.size(), units - 1);
    std::copy(entry->text.begin(), entry->text.begin() + static_cast<std::ptrdiff_t>(copied), string);
    string[copied] = 0;
    return kResultOk;
}

tresult HostAttributeList::setBinary(AttrID id, const void* data, uint32 sizeInBytes)
{
    if (id == nullptr || (data == nullptr && sizeInBytes > 0))
        return kInvalidArgument;
    Value& entry = m_values[id] = Value();
    entry.kind = Value::kBinary;
    entry.bytes.assign(static_cast<const char*>(data), sizeInBytes);
    return kResultOk;
}

tresult HostAttributeList::getBinary(AttrID id, const void*& data, uint32& sizeInBytes)
{
    const Value* entry = Find(id, Value::kBinary);
    if (entry == nullptr)
        return kResultFalse;
    // Hands out a pointer into the list's own storage, not a copy. It is good only until the id is
    // set again or the list is destroyed.
    data = entry->bytes.data();
    sizeInBytes = static_cast<uint32>(entry->bytes.size());
    return kResultOk;
}

// ---------------------------------------------------------------------------
// HostMessage

HostMessage::HostMessage() : m_attributes(new HostAttributeList()) {}

// Gives up the message's own reference instead of deleting, so a list that someone else still
// holds outlives the message.
HostMessage::~HostMessage() { m_attributes->release(); }

tresult HostMessage::queryInterface(const TUID iid, void** obj) { return Answer<IMessage>(this, iid, obj); }

uint32 HostMessage::release() { return Release(this, m_count); }

// ---------------------------------------------------------------------------
// HostApplication

tresult HostApplication::queryInterface(const TUID iid, void** obj)
{
    // Unlike the other classes here, an unknown id is answered with kResultFalse; `obj` is still
    // set to null.
    return Answer<IHostApplication>(this, iid, obj, kResultFalse);
}

uint32 HostApplication::release() { return Release(this, m_count); }

tresult HostApplication::getName(String128 name)
{
    // The array parameter is really a pointer, so its 128 units cannot be taken from sizeof and
    // are spelled out.
    Utf8ToUtf16("Host", name, 128);
    return kResultOk;
}

tresult HostApplication::createInstance(TUID cid, TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    // Class and interface id must both name the same interface; asking for a message as FUnknown
    // is refused. The new object goes out without an addRef, unlike in Answer.
    if (IidEqual(cid, IMessage::iid) && IidEqual(iid, IMessage::iid))
    {
        *obj = static_cast<IMessage*>(new HostMessage());
        return kResultTrue;
    }
    if (IidEqual(cid, IAttributeList::iid) && IidEqual(iid, IAttributeList::iid))
    {
        *obj = static_cast<IAttributeList*>(new HostAttributeList());
        return kResultTrue;
    }
    return kResultFalse;
}

// ---------------------------------------------------------------------------
// EventList

EventList::EventList(int32 maxSize) : m_events(static_cast<std::size_t>(std::max<int32>(maxSize, 0))), m_used(0) {}

tresult EventList::queryInterface(const TUID iid, void** obj) { return Answer<IEventList>(this, iid, obj); }

uint32 EventList::release() { return Release(this, m_count); }

tresult EventList::getEvent(int32 index, Event& e)
{
    if (index < 0 || index >= m_used)
        return kInvalidArgument;
    e = m_events[static_cast<std::size_t>(index)];
    return kResultOk;
}

tresult EventList::addEvent(Event& e)
{
    // The room is fixed at construction, so a full list refuses the event instead of allocating.
    if (m_used >= static_cast<int32>(m_events.size()))
        return kResultFalse;
    m_events[static_cast<std::size_t>(m_used++)] = e;
    return kResultOk;
}

// ---------------------------------------------------------------------------
// ParameterValueQueue

ParameterValueQueue::ParameterValueQueue(ParamID id) : m_id(id), m_points(), m_used(0) {}

tresult ParameterValueQueue::queryInterface(const TUID iid, void** obj)
{
    return Answer<IParamValueQueue>(this, iid, obj);
}

uint32 ParameterValueQueue::release() { return Release(this, m_count); }

tresult ParameterValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= m_used)
        return kInvalidArgument;
    sampleOffset = m_points[index].offset;
    value = m_points[index].value;
    return kResultOk;
}

// Keeps the points sorted by offset with no offset twice. With points at 0 and 64, adding 32 moves
// 64 up and returns index 1; adding 64 again only replaces its value. Inserting shifts later
// points, so indexes returned earlier may no longer match.
tresult ParameterValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    int32 position = 0;
    while (position < m_used && m_points[position].offset < sampleOffset)
        ++position;
    if (position < m_used && m_points[position].offset == sampleOffset)
    {
        m_points[position].value = value;
        index = position;
        return kResultOk;
    }
    // Tested after the search, so a full queue still accepts a new value for an offset it already
    // has.
    if (m_used >= kMaxPoints)
        return kResultFalse;
    // Runs from the end downwards so that each point is copied before its slot is overwritten.
    for (int32 i = m_used; i > position; --i)
        m_points[i] = m_points[i - 1];
    m_points[position] = Point{sampleOffset, value};
    ++m_used;
    index = position;
    return kResultOk;
}

// ---------------------------------------------------------------------------
// ParameterChanges

ParameterChanges::ParameterChanges(int32 maxParameters) : m_used(0)
{
    const int32 room = std::max<int32>(maxParameters, 0);
    m_queues.reserve(static_cast<std::size_t>(room));
    // Creates the queues up front as spares; they become visible only as addParameterData raises
    // m_used.
    for (int32 i = 0; i < room; ++i)
        m_queues.push_back(new ParameterValueQueue());
}

ParameterChanges::~ParameterChanges()
{
    // Covers the spare queues too, not just the first m_used.
    for (ParameterValueQueue* queue : m_queues)
        queue->release();
}

tresult ParameterChanges::queryInterface(const TUID iid, void** obj)
{
    return Answer<IParameterChanges>(this, iid, obj);
}

uint32 ParameterChanges::release() { return Release(this, m_count); }

IParamValueQueue* ParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || index >= m_used)
        return nullptr;
    // Adds no reference: the queue stays the list's, and a caller who keeps it longer must add
    // one.
    return m_queues[static_cast<std::size_t>(index)];
}

// Returns the existing queue when `id` already has one, so a parameter appears once. The vector
// stores pointers, so growing it leaves queues handed out earlier in place.
IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    for (int32 i = 0; i < m_used; ++i)
    {
        if (m_queues[static_cast<std::size_t>(i)]->getParameterId() == id)
        {
            index = i;
            return m_queues[static_cast<std::size_t>(i)];
        }
    }
    if (m_used >= static_cast<int32>(m_queues.size()))
        m_queues.push_back(new ParameterValueQueue());
    ParameterValueQueue* queue = m_queues[static_cast<std::size_t>(m_used)];
    // A spare queue may still carry the id of an earlier use, so it is renamed and emptied before
    // it is returned.
    queue->setParamID(id);
    queue->clear();
    index = m_used++;
    return queue;
}

// Keeps the queues for reuse. A pointer obtained earlier still refers to a live queue, but later
// additions may give that queue to another parameter.
void ParameterChanges::clearQueue()
{
    for (int32 i = 0; i < m_used; ++i)
        m_queues[static_cast<std::size_t>(i)]->clear();
    m_used = 0;
}

} // namespace Vst
} // namespace Steinberg
