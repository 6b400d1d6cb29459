#pragma once

// The host's side of one instance, which the library's instance reports to:
// the automation log (touches, values and releases of controls, stamped with
// the first frame of the block that was current), the counter of the
// instance's state changes and the transport the host plays. The host's
// main thread reads the log and writes the transport; the plug-in writes the
// log and the counter from any thread and reads the transport on the audio
// thread. Nothing here takes a lock or allocates after construction.

#include "platform/rtas/BoundedQueue.h"

#include <atomic>
#include <cstdint>

struct SAutomationEntry
{
    enum EKind
    {
        kTouch = 1,
        kValue = 2,
        kRelease = 3
    };

    int64_t frame;
    int32_t kind;
    int32_t control;
    int32_t value;
};

// What the host's transport interface answers; a host whose interface is
// too old for a query leaves its bit out and the query fails.
enum ETransportQuery : uint32_t
{
    kTransportTempoQuery = 1u << 0,
    kTransportMeterQuery = 1u << 1,
    kTransportPlayStateQuery = 1u << 2,
    kTransportTickPositionQuery = 1u << 3,
    kTransportLoopQuery = 1u << 4,
    kTransportSamplePositionQuery = 1u << 5,
    kTransportBarBeatQuery = 1u << 6,
    kAllTransportQueries = (1u << 7) - 1
};

// The host's transport at the start of the coming block. Positions in ticks
// count 960,000 to the quarter note. The bar, the beat (both from 1) and the
// ticks into that beat describe the song position (the playing position
// while playing, else the stopped one).
struct STransportState
{
    uint32_t queries = kAllTransportQueries;
    double tempo = 120.0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool playing = false;
    bool looping = false;
    bool recording = false;
    int64_t playingSamplePosition = 0;
    int64_t stoppedSamplePosition = 0;
    int64_t tickPosition = 0;
    int64_t loopStartTicks = 0;
    int64_t loopEndTicks = 0;
    int32_t bar = 1;
    int32_t beat = 1;
    int64_t ticksIntoBeat = 0;
};

class CHostConnection
{
public:
    static constexpr std::size_t kAutomationCapacity = 16384;
    static constexpr int32_t kHostRequestBytes = 256;

    CHostConnection();
    CHostConnection(const CHostConnection&) = delete;
    CHostConnection& operator=(const CHostConnection&) = delete;

    // Plug-in side.
    void RecordAutomation(int32_t kind, int32_t control, int32_t value);
    void CountStateChange() { m_stateChanges.fetch_add(1, std::memory_order_relaxed); }
    // Audio thread: the latest transport the host set.
    STransportState ReadTransport() const;

    // Main thread: the plug-in hands the host a parameter block of at most
    // kHostRequestBytes bytes; false for a longer one. The host keeps the
    // last one and counts them.
    bool RecordHostRequest(const void* block, int32_t length);

    // Host side.
    bool TakeAutomation(SAutomationEntry& entry) { return m_automation.Pop(entry); }
    int64_t GetAutomationDropped() const { return m_dropped.load(std::memory_order_relaxed); }
    int64_t GetStateChangesCount() const { return m_stateChanges.load(std::memory_order_relaxed); }
    void SetTransport(const STransportState& state);
    // The first frame of the block being rendered (or of the next one).
    int64_t GetHostRequestsCount() const { return m_requests; }
    // The last parameter block (its length, 0 before the first).
    int32_t GetLastHostRequest(const uint8_t*& bytes) const
    {
        bytes = m_request;
        return m_requestLength;
    }
    void SetBlockStart(int64_t frame) { m_blockStart.store(frame, std::memory_order_release); }
    int64_t GetBlockStart() const { return m_blockStart.load(std::memory_order_acquire); }

private:
    static constexpr int kTransportWords = 11;

    TBoundedQueue<SAutomationEntry> m_automation;
    std::atomic<int64_t> m_dropped;
    std::atomic<int64_t> m_stateChanges;
    std::atomic<int64_t> m_blockStart;
    // The transport behind a sequence counter: odd while the host writes.
    std::atomic<uint32_t> m_transportSequence;
    std::atomic<uint64_t> m_transport[kTransportWords];
    int64_t m_requests;
    int32_t m_requestLength;
    uint8_t m_request[kHostRequestBytes];
};
