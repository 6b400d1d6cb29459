#pragma once

// The host-side classes of the VST3 interface that a host hands to the
// plug-ins it loads: a byte stream in memory, the host application with the
// messages and attribute lists it makes, and the event and parameter-change
// lists of a process call. Every object is reference counted (one reference
// at creation, the creator's; the last release deletes it) and answers
// FUnknown and its own interface.
//
// The lists are made once with their room and then used on the audio
// thread: adding to them allocates nothing while there is room. An event
// list refuses events once full; a parameter-change list makes a further
// queue when an id beyond its room comes (the one case that allocates); a
// queue holds at most kMaxPoints points, and a second point at one sample
// offset replaces the first.

#include "platform/vst3/VST3Interface.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Steinberg {

// The reference count every class here shares.
class FObjectCount
{
public:
    uint32 Add() { return m_count.fetch_add(1, std::memory_order_acq_rel) + 1; }
    uint32 Remove() { return m_count.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    uint32 Get() const { return m_count.load(std::memory_order_acquire); }

private:
    std::atomic<uint32> m_count{1};
};

// A stream over bytes in memory: its own growing buffer, or bytes of the
// caller's that it reads and overwrites but never grows or frees.
//
// Positions and sizes stay within what the stream can hold: an own stream
// holds at most kMaxSize bytes, a wrapped one the caller's. A seek outside
// 0 to that bound is refused (the position stays); a seek past the end is
// allowed within it, and a write there first fills the gap with zeros, so
// a write grows an own stream to at most kMaxSize bytes and is refused
// whole (nothing written) where it would end beyond.
class MemoryStream : public IBStream, public ISizeableStream
{
public:
    // The most an own stream holds: 1 GiB.
    static constexpr TSize kMaxSize = TSize(1) << 30;

    MemoryStream();
    MemoryStream(void* memory, TSize size);
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    virtual ~MemoryStream();

    // FUnknown, IBStream and ISizeableStream.
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return m_count.Add(); }
    uint32 release() override;

    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    // Refused (kResultFalse, nothing written) where the bytes would end
    // beyond what the stream can hold.
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
    // A position before 0 or beyond what the stream can hold is refused
    // (kResultFalse).
    tresult seek(int64 pos, int32 mode, int64* result) override;
    tresult tell(int64* pos) override;

    tresult getStreamSize(int64& size) override;
    // An own stream takes any size up to kMaxSize (new bytes are zero, the
    // position stays); a wrapped one refuses every change.
    tresult setStreamSize(int64 size) override;

    // The bytes written or wrapped, and how many.
    char* getData() { return m_data; }
    TSize getSize() const { return m_size; }
    // The most this stream holds: kMaxSize, or the caller's size.
    TSize getLimit() const { return m_owns ? kMaxSize : m_capacity; }

private:
    bool Reserve(TSize size);

    FObjectCount m_count;
    char* m_data;
    TSize m_size;
    TSize m_capacity;
    TSize m_cursor;
    bool m_owns;
};

namespace Vst {

class HostAttributeList : public IAttributeList
{
public:
    HostAttributeList() = default;
    HostAttributeList(const HostAttributeList&) = delete;
    HostAttributeList& operator=(const HostAttributeList&) = delete;
    virtual ~HostAttributeList() = default;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return m_count.Add(); }
    uint32 release() override;

    tresult setInt(AttrID id, int64 value) override;
    tresult getInt(AttrID id, int64& value) override;
    tresult setFloat(AttrID id, double value) override;
    tresult getFloat(AttrID id, double& value) override;
    tresult setString(AttrID id, const TChar* string) override;
    tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) override;
    tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) override;
    tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) override;

private:
    struct Value
    {
        enum Kind
        {
            kInt,
            kFloat,
            kString,
            kBinary
        } kind = kInt;
        int64 integer = 0;
        double number = 0.0;
        std::u16string text;
        std::string bytes;
    };
    Value* Find(AttrID id, Value::Kind kind);
    template <class T>
    tresult SetNumber(AttrID id, Value::Kind kind, T Value::*field, T value);
    template <class T>
    tresult GetNumber(AttrID id, Value::Kind kind, T Value::*field, T& value);

    FObjectCount m_count;
    std::map<std::string, Value> m_values;
};

class HostMessage : public IMessage
{
public:
    HostMessage();
    HostMessage(const HostMessage&) = delete;
    HostMessage& operator=(const HostMessage&) = delete;
    virtual ~HostMessage();

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return m_count.Add(); }
    uint32 release() override;

    FIDString getMessageID() override { return m_id.c_str(); }
    void setMessageID(FIDString id) override { m_id = id != nullptr ? id : ""; }
    IAttributeList* getAttributes() override { return m_attributes; }

private:
    FObjectCount m_count;
    std::string m_id;
    HostAttributeList* m_attributes;
};

// The host application given to a plug-in's initialize: its name, and the
// messages and attribute lists a plug-in asks it to make.
class HostApplication : public IHostApplication
{
public:
    HostApplication() = default;
    HostApplication(const HostApplication&) = delete;
    HostApplication& operator=(const HostApplication&) = delete;
    virtual ~HostApplication() = default;

    // FUnknown and IHostApplication; any other id gives null and
    // kResultFalse.
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return m_count.Add(); }
    uint32 release() override;

    // "Host".
    tresult getName(String128 name) override;
    // A HostMessage for the class and interface id of IMessage, a
    // HostAttributeList for those of IAttributeList; null and kResultFalse
    // otherwise.
    tresult createInstance(TUID cid, TUID iid, void** obj) override;

    uint32 GetReferenceCount() const { return m_count.Get(); }

private:
    FObjectCount m_count;
};

class EventList : public IEventList
{
public:
    explicit EventList(int32 maxSize = 2048);
    EventList(const EventList&) = delete;
    EventList& operator=(const EventList&) = delete;
    virtual ~EventList() = default;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return m_count.Add(); }
    uint32 release() override;

    int32 getEventCount() override { return m_used; }
    tresult getEvent(int32 index, Event& e) override;
    // kResultFalse once the list holds maxSize events.
    tresult addEvent(Event& e) override;

    void clear() { m_used = 0; }
    int32 getMaxSize() const { return static_cast<int32>(m_events.size()); }

private:
    FObjectCount m_count;
    std::vector<Event> m_events;
    int32 m_used;
};

class ParameterValueQueue : public IParamValueQueue
{
public:
    static constexpr int32 kMaxPoints = 128;

    explicit ParameterValueQueue(ParamID id = 0);
    ParameterValueQueue(const ParameterValueQueue&) = delete;
    ParameterValueQueue& operator=(const ParameterValueQueue&) = delete;
    virtual ~ParameterValueQueue() = default;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return m_count.Add(); }
    uint32 release() override;

    ParamID getParameterId() override { return m_id; }
    int32 getPointCount() override { return m_used; }
    tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
    // Points stay in the order of their offsets; at an offset that has a
    // point already, the value replaces that point's. kResultFalse when the
    // queue is full.
    tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) override;

    void setParamID(ParamID id) { m_id = id; }
    void clear() { m_used = 0; }

private:
    struct Point
    {
        int32 offset;
        ParamValue value;
    };

    FObjectCount m_count;
    ParamID m_id;
    Point m_points[kMaxPoints];
    int32 m_used;
};

class ParameterChanges : public IParameterChanges
{
public:
    // Room for `maxParameters` queues.
    explicit ParameterChanges(int32 maxParameters = 0);
    ParameterChanges(const ParameterChanges&) = delete;
    ParameterChanges& operator=(const ParameterChanges&) = delete;
    virtual ~ParameterChanges();

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return m_count.Add(); }
    uint32 release() override;

    int32 getParameterCount() override { return m_used; }
    IParamValueQueue* getParameterData(int32 index) override;
    IParamValueQueue* addParameterData(const ParamID& id, int32& index) override;

    // Forgets every queue (their room stays).
    void clearQueue();
    int32 getRoom() const { return static_cast<int32>(m_queues.size()); }

private:
    FObjectCount m_count;
    std::vector<ParameterValueQueue*> m_queues;
    int32 m_used;
};

} // namespace Vst
} // namespace Steinberg
