#include "platform/rtas/HostConnection.h"

#include <cstring>

namespace {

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
    : m_automation(kAutomationCapacity), m_dropped(0), m_stateChanges(0), m_blockStart(0), m_transportSequence(0)
{
    for (std::atomic<uint64_t>& word : m_transport)
        word.store(0, std::memory_order_relaxed);
    SetTransport(STransportState());
}

void CHostConnection::RecordAutomation(int32_t kind, int32_t control, int32_t value)
{
    SAutomationEntry entry;
    entry.frame = GetBlockStart();
    entry.kind = kind;
    entry.control = control;
    entry.value = value;
    if (!m_automation.Push(entry))
        m_dropped.fetch_add(1, std::memory_order_relaxed);
}

void CHostConnection::SetTransport(const STransportState& state)
{
    const uint64_t words[kTransportWords] = {
        DoubleBits(state.tempo),
        static_cast<uint64_t>(static_cast<uint32_t>(state.numerator)) |
            (static_cast<uint64_t>(static_cast<uint32_t>(state.denominator)) << 32),
        (state.playing ? 1u : 0u) | (state.looping ? 2u : 0u) | (state.recording ? 4u : 0u),
        static_cast<uint64_t>(state.samplePosition),
        DoubleBits(state.loopStart),
        DoubleBits(state.loopEnd),
        0};
    const uint32_t sequence = m_transportSequence.load(std::memory_order_relaxed);
    m_transportSequence.store(sequence + 1, std::memory_order_relaxed);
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
    state.samplePosition = static_cast<int64_t>(words[3]);
    state.loopStart = BitsDouble(words[4]);
    state.loopEnd = BitsDouble(words[5]);
    return state;
}
