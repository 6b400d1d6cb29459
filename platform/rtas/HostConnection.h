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

struct STransportState
{
    double tempo = 120.0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool playing = false;
    bool looping = false;
    bool recording = false;
    int64_t samplePosition = 0;
    double loopStart = 0.0;
    double loopEnd = 0.0;
};

class CHostConnection
{
public:
    static constexpr std::size_t kAutomationCapacity = 16384;

    CHostConnection();
    CHostConnection(const CHostConnection&) = delete;
    CHostConnection& operator=(const CHostConnection&) = delete;

    // Plug-in side.
    void RecordAutomation(int32_t kind, int32_t control, int32_t value);
    void CountStateChange() { m_stateChanges.fetch_add(1, std::memory_order_relaxed); }
    // Audio thread: the latest transport the host set.
    STransportState ReadTransport() const;

    // Host side.
    bool TakeAutomation(SAutomationEntry& entry) { return m_automation.Pop(entry); }
    int64_t GetAutomationDropped() const { return m_dropped.load(std::memory_order_relaxed); }
    int64_t GetStateChangesCount() const { return m_stateChanges.load(std::memory_order_relaxed); }
    void SetTransport(const STransportState& state);
    // The first frame of the block being rendered (or of the next one).
    void SetBlockStart(int64_t frame) { m_blockStart.store(frame, std::memory_order_release); }
    int64_t GetBlockStart() const { return m_blockStart.load(std::memory_order_acquire); }

private:
    static constexpr int kTransportWords = 7;

    TBoundedQueue<SAutomationEntry> m_automation;
    std::atomic<int64_t> m_dropped;
    std::atomic<int64_t> m_stateChanges;
    std::atomic<int64_t> m_blockStart;
    // The transport behind a sequence counter: odd while the host writes.
    std::atomic<uint32_t> m_transportSequence;
    std::atomic<uint64_t> m_transport[kTransportWords];
};
