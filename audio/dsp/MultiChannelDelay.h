#pragma once

// Delays every channel of a block by a whole number of samples, one ring
// buffer per channel. The hosts of plug-ins use it for latency-compensated
// bypass: while the hosted plug-in runs they keep recording its input
// (Write); while it is bypassed they pass the input through the delay
// (Process), so the signal stays aligned and continuous across the switch.
//
// Sizing (Resize, SetDelay, PrepareBuffers) allocates and belongs to the
// set-up side; Process and Write allocate nothing and take no lock.
//
// A channel's delay never exceeds its buffer: reading further back than the
// ring holds would silently return a much more recent sample. SetDelay and
// PrepareBuffers grow the buffers as needed (never shrinking one below its
// channel's stored delay), SetChannelDelay refuses a delay its buffer cannot
// hold, and every delay is clamped to kMaxDelay.

#include "audio/dsp/Filter.h"
#include "foundation/core/Array.h"
#include "foundation/core/CircularBuffer.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

class CMultiChannelDelay
{
public:
    typedef Core::TCircularBuffer<float> CBuffer;

    // The longest delay, in samples, that sizing accepts (about 87 seconds at
    // 48 kHz, 16 MB per channel); larger requests are clamped to it.
    static constexpr int kMaxDelay = 1 << 22;

    // `channels` one-sample buffers (a negative count gives none), every
    // delay 0, maxDelay 0.
    explicit CMultiChannelDelay(int channels = 0);
    CMultiChannelDelay(const CMultiChannelDelay& other) = default;
    CMultiChannelDelay& operator=(const CMultiChannelDelay& other) = default;
    ~CMultiChannelDelay() = default;

    // With channels >= 0 the channel count becomes `channels` (new channels
    // with a one-sample buffer and delay 0); then every buffer is made at
    // least maxDelay samples long, and every buffer is zeroed with its write
    // position at 0.
    void Resize(int maxDelay, int channels = -1);
    // The same delay for every channel; buffers too short for it (or, when
    // the last Resize was for less, of another size than the delay needs) are
    // replaced by zeroed ones, the others keep their history.
    void SetDelay(int delay);
    // Stores the delay of one channel; the buffers are not touched. False,
    // with nothing changed, for a channel that does not exist or a delay
    // above the channel's buffer size.
    bool SetChannelDelay(int channel, int delay);
    int GetChannelsCount() const { return m_buffers.GetSize(); }
    // Zeroes every buffer and sets its write position to 0.
    void Clear();
    // The buffer part of SetDelay; the stored delays stay as they are (and
    // no buffer is made shorter than its own channel's delay).
    void PrepareBuffers(int delay);

    // Delays the inputs into the outputs. A block without inputs plays the
    // recorded tail out; a block without outputs does nothing.
    void Process(const CProcessingBlock& block);
    // Records the inputs without producing any output.
    void Write(const CProcessingBlock& block);

    // For inspection; the caller keeps the channel below the count.
    int GetChannelDelay(int channel) const { return m_delays[channel]; }
    const CBuffer& GetBuffer(int channel) const { return m_buffers[channel]; }
    int GetMaxDelay() const { return m_maxDelay; }

private:
    // Makes the buffer `count` samples (rounded to a power of two) and, when
    // its size changed, zeroes it: new storage is never read uninitialised.
    static void SizeBuffer(CBuffer& buffer, int count);
    static void ZeroBuffer(CBuffer& buffer);
    // The buffer step of SetDelay and PrepareBuffers for one channel.
    void PrepareBuffer(int channel, int delay);
    // The channel's delay, never more than its buffer holds (the sizing
    // operations keep it so; this is the last guard against a wrap).
    int ReadableDelay(int channel) const;

    Core::Array<CBuffer> m_buffers;
    Core::Array<int> m_delays;
    int m_maxDelay;
};

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
