/*
 * Keeps the log, counters and transport that an instance and its host share. RecordAutomation
 * stamps an entry with the current block start and queues it for the host to take. SetTransport
 * packs the state into 64-bit atomic words behind a sequence counter, and ReadTransport copies
 * them and tries again if a write overlapped, so both must agree on the word layout. The last host
 * request sits in plain members, so calls that touch it must not run concurrently.
 */
#include "platform/rtas/HostConnection.h"

#include <cstring>

namespace {

// Copies the bit pattern, not the number, so a tempo comes back from BitsDouble exactly as it was
// stored.
uint64_t DoubleBits(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

double BitsDouble(uint64_t bits)
{
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

} // namespace

CHostConnection::CHostConnection()
    : m_automation(kAutomationCapacity),
      m_dropped(0),
      m_stateChanges(0),
      m_blockStart(0),
      m_transportSequence(0),
      m_requests(0),
      m_requestLength(0)
{
    std::memset(m_request, 0, sizeof(m_request));
    for (std::atomic<uint64_t>& word : m_transport)
        word.store(0, std::memory_order_relaxed);
    // Without this first publication a reader would decode the zeroed words as tempo 0 and meter
    // 0/0 instead of the defaults of STransportState.
    SetTransport(STransportState());
}

void CHostConnection::RecordAutomation(int32_t kind, int32_t control, int32_t value)
{
    SAutomationEntry entry;
    // All entries recorded within one block carry the same frame; their order in the queue is what
    // separates them.
    entry.frame = GetBlockStart();
    entry.kind = kind;
    entry.control = control;
    entry.value = value;
    if (!m_automation.Push(entry))
        m_dropped.fetch_add(1, std::memory_order_relaxed);
}

void CHostConnection::SetTransport(const STransportState& state)
{
    // Two 32-bit fields share a word, low half first: meter 6/8 becomes 0x0000000800000006. The
    // cast through uint32_t keeps a negative low field from sign-extending over the high half.
    const uint64_t words[kTransportWords] = {
        DoubleBits(state.tempo),
        static_cast<uint64_t>(static_cast<uint32_t>(state.numerator)) |
            (static_cast<uint64_t>(static_cast<uint32_t>(state.denominator)) << 32),
        (state.playing ? 1u : 0u) | (state.looping ? 2u : 0u) | (state.recording ? 4u : 0u) |
            (static_cast<uint64_t>(state.queries) << 32),
        static_cast<uint64_t>(state.playingSamplePosition),
        static_cast<uint64_t>(state.stoppedSamplePosition),
        static_cast<uint64_t>(state.tickPosition),
        static_cast<uint64_t>(state.loopStartTicks),
        static_cast<uint64_t>(state.loopEndTicks),
        static_cast<uint64_t>(static_cast<uint32_t>(state.bar)) |
            (static_cast<uint64_t>(static_cast<uint32_t>(state.beat)) << 32),
        static_cast<uint64_t>(state.ticksIntoBeat),
        0};
    // A plain load and store suffice only because there is one writer; two at once could leave the
    // counter even in the middle of a write.
    const uint32_t sequence = m_transportSequence.load(std::memory_order_relaxed);
    m_transportSequence.store(sequence + 1, std::memory_order_relaxed);
    // Keeps the odd counter ahead of the word stores, so a reader that picks up a new word also
    // finds the counter changed.
    std::atomic_thread_fence(std::memory_order_release);
    for (int i = 0; i < kTransportWords; ++i)
        m_transport[i].store(words[i], std::memory_order_relaxed);
    m_transportSequence.store(sequence + 2, std::memory_order_release);
}

STransportState CHostConnection::ReadTransport() const
{
    uint64_t words[kTransportWords];
    for (;;)
    {
        const uint32_t before = m_transportSequence.load(std::memory_order_acquire);
        if ((before & 1u) != 0)
            continue;
        for (int i = 0; i < kTransportWords; ++i)
            words[i] = m_transport[i].load(std::memory_order_relaxed);
        // Keeps the word loads ahead of the second counter load. If the counter went from 4 to 6
        // meanwhile, the copy may mix two states and is thrown away.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (m_transportSequence.load(std::memory_order_relaxed) == before)
            break;
    }
    STransportState state;
    state.tempo = BitsDouble(words[0]);
    state.numerator = static_cast<int32_t>(static_cast<uint32_t>(words[1]));
    state.denominator = static_cast<int32_t>(static_cast<uint32_t>(words[1] >> 32));
    state.playing = (words[2] & 1u) != 0;
    state.looping = (words[2] & 2u) != 0;
    state.recording = (words[2] & 4u) != 0;
    state.queries = static_cast<uint32_t>(words[2] >> 32);
    state.playingSamplePosition = static_cast<int64_t>(words[3]);
    state.stoppedSamplePosition = static_cast<int64_t>(words[4]);
    state.tickPosition = static_cast<int64_t>(words[5]);
    state.loopStartTicks = static_cast<int64_t>(words[6]);
    state.loopEndTicks = static_cast<int64_t>(words[7]);
    state.bar = static_cast<int32_t>(static_cast<uint32_t>(words[8]));
    state.beat = static_cast<int32_t>(static_cast<uint32_t>(words[8] >> 32));
    state.ticksIntoBeat = static_cast<int64_t>(words[9]);
    return state;
}

bool CHostConnection::RecordHostRequest(const void* block, int32_t length)
{
    if (block == nullptr || length < 0 || length > kHostRequestBytes)
        return false;
    // Clears the tail of a longer predecessor: after 200 bytes and then 50, bytes 50 to 199 read
    // as zero. A refused block never gets here, so it leaves the last request and the count as
    // they were.
    std::memset(m_request, 0, sizeof(m_request));
    std::memcpy(m_request, block, static_cast<std::size_t>(length));
    m_requestLength = length;
    ++m_requests;
    return true;
}
