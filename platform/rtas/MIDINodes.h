#pragma once

// MIDI between the host and an instance. An instance that set up MIDI
// (CEffectProcessMIDI::SetupMIDI) has a MIDI context; its nodes are made over
// that context and become reachable by the host once opened:
//
// - the buffered input node keeps the events the host queued for the coming
//   blocks (at most its capacity) and hands them, on the audio thread, into
//   the instance's record buffer, as many per fetch as the instance asks;
// - the buffered output node keeps what the instance sends until the host
//   reads it; a full node refuses an event with kMIDINodeRefused.
//
// Records are the host's 16-byte MIDI records. The queues take no lock and
// allocate nothing after construction.

#include "platform/rtas/BoundedQueue.h"

#include <atomic>
#include <cstdint>
#include <string>

// The answer of a node that refuses an event.
constexpr int32_t kMIDINodeRefused = -9145;

// One MIDI event: its sample offset in the block, the count of valid data
// bytes (the host writes it; an instance must not trust it beyond 4) and up
// to four data bytes, status first.
struct SMIDIRecord
{
    uint32_t time;
    int32_t length;
    uint8_t data[4];
    uint8_t reserved[4];
};
static_assert(sizeof(SMIDIRecord) == 16, "the host's MIDI record is 16 bytes");

class CEffectMIDIOtherBufferedNode;
class CEffectMIDIRTASBufferedOutputNode;

// The MIDI connection of one instance: its routing and its open nodes.
class CMIDIContext
{
public:
    CMIDIContext();
    CMIDIContext(const CMIDIContext&) = delete;
    CMIDIContext& operator=(const CMIDIContext&) = delete;
    ~CMIDIContext();

    // The host's current routing of the instance's MIDI input.
    int32_t GetRouting() const { return m_routing.load(std::memory_order_acquire); }
    void SetRouting(int32_t routing) { m_routing.store(routing, std::memory_order_release); }

    // The open nodes, or null.
    CEffectMIDIOtherBufferedNode* GetInputNode() const { return m_input.load(std::memory_order_acquire); }
    CEffectMIDIRTASBufferedOutputNode* GetOutputNode() const { return m_output.load(std::memory_order_acquire); }

    // The host no longer reaches the nodes; none can open from now on.
    void Close();
    bool IsClosed() const { return m_closed.load(std::memory_order_acquire); }

private:
    friend class CEffectMIDIOtherBufferedNode;
    friend class CEffectMIDIRTASBufferedOutputNode;

    std::atomic<int32_t> m_routing;
    std::atomic<CEffectMIDIOtherBufferedNode*> m_input;
    std::atomic<CEffectMIDIRTASBufferedOutputNode*> m_output;
    std::atomic<bool> m_closed;
};

class CEffectMIDIOtherBufferedNode
{
public:
    // Over the instance's record buffer, keeping up to `capacity` queued
    // events; `flags` are reserved (0).
    CEffectMIDIOtherBufferedNode(CMIDIContext* context, const char* name, SMIDIRecord* buffer, int32_t capacity,
                                 int32_t flags);
    CEffectMIDIOtherBufferedNode(const CEffectMIDIOtherBufferedNode&) = delete;
    CEffectMIDIOtherBufferedNode& operator=(const CEffectMIDIOtherBufferedNode&) = delete;
    // Leaves the context when open.
    ~CEffectMIDIOtherBufferedNode();

    // Joins the context for the channels of `channelMask` on `ports` ports:
    // 0, or a negative code without a context or buffer, or when the context
    // has an input node already.
    int32_t Open(int32_t channelMask, int32_t ports);
    bool IsOpen() const { return m_open; }

    int32_t GetRouting() const { return m_routing.load(std::memory_order_acquire); }
    void UpdateRouting(int32_t routing) { m_routing.store(routing, std::memory_order_release); }

    // Audio thread: moves up to `maxRecords` queued events, oldest first,
    // into the buffer and answers how many; the rest stay queued for the
    // next fetch. A negative code when the node is not open.
    int32_t FetchRecords(int32_t samples, int32_t maxRecords);
    bool HasPendingRecords() const { return !m_queue.IsEmpty(); }

    // Host side: queues an event for the coming blocks; false when full.
    bool QueueRecord(const SMIDIRecord& record) { return m_queue.Push(record); }

    const std::string& GetName() const { return m_name; }

private:
    CMIDIContext* m_context;
    std::string m_name;
    SMIDIRecord* m_buffer;
    std::atomic<int32_t> m_routing;
    bool m_open;
    TBoundedQueue<SMIDIRecord> m_queue;
};

class CEffectMIDIRTASBufferedOutputNode
{
public:
    CEffectMIDIRTASBufferedOutputNode(CMIDIContext* context, const char* name, int32_t capacity);
    CEffectMIDIRTASBufferedOutputNode(const CEffectMIDIRTASBufferedOutputNode&) = delete;
    CEffectMIDIRTASBufferedOutputNode& operator=(const CEffectMIDIRTASBufferedOutputNode&) = delete;
    virtual ~CEffectMIDIRTASBufferedOutputNode();

    int32_t Open(int32_t channelMask);
    bool IsOpen() const { return m_open; }

    // Any thread: 0, or kMIDINodeRefused when the node is full or closed.
    virtual int32_t SendRecord(const SMIDIRecord& record);
    // Host side: the oldest event sent; false when there is none.
    bool TakeRecord(SMIDIRecord& record) { return m_queue.Pop(record); }

    const std::string& GetName() const { return m_name; }

private:
    CMIDIContext* m_context;
    std::string m_name;
    bool m_open;
    TBoundedQueue<SMIDIRecord> m_queue;
};
