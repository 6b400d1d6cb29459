/*
 * Each channel has a power-of-two ring of past samples and a stored delay, and output is read from
 * the ring that many pushes back. Process reads and pushes sample by sample, while Write only
 * pushes, so either may handle a given block and the next one finds an unbroken history. Both
 * reach the ring through CRing, which works on a local write index and stores it back when it goes
 * out of scope. The sizing methods keep each ring long enough for its delay, and replaced or
 * cleared storage is zeroed before it is read.
 */
#include "audio/dsp/MultiChannelDelay.h"

#include "audio/dsp/AudioStreamFunctions.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

namespace {

// Only the upper end is limited: zero and negative delays pass through, and Process treats both as
// no delay.
inline int ClampDelay(int delay) { return delay > CMultiChannelDelay::kMaxDelay ? CMultiChannelDelay::kMaxDelay : delay; }

// Offset of sample i in a stream of the given stride.
inline long long At(int i, int stride) { return static_cast<long long>(i) * stride; }

// The ring arithmetic of one channel: the buffer, its mask and write index
// held in locals for the length of a block.
class CRing
{
public:
    // Caches the data pointer and mask, so the buffer must not be resized while a CRing on it is
    // alive.
    explicit CRing(Core::TCircularBuffer<float>& buffer)
        : m_buffer(buffer),
          m_data(buffer.GetData()),
          m_mask(static_cast<unsigned>(buffer.GetMask())),
          m_writeIndex(static_cast<unsigned>(buffer.GetPosition()))
    {
    }
    // A copy would write its own index back on destruction and could overwrite the newer position.
    CRing(const CRing&) = delete;
    CRing& operator=(const CRing&) = delete;
    ~CRing() { m_buffer.SetPosition(static_cast<int>(m_writeIndex)); }

    // The sample pushed `delay` pushes ago (1 <= delay <= size), read before
    // the current sample is pushed.
    float Read(unsigned delay) const { return m_data[(m_writeIndex + 1u - delay) & m_mask]; }
    void Push(float x)
    {
        // The index advances before the store, so it names the newest sample. With 4 samples and
        // index 0, Read(1) takes slot 0, and Read(4) takes (0 + 1 - 4) & 3 = 1, the oldest slot
        // and the one this push overwrites next.
        m_writeIndex = (m_writeIndex + 1u) & m_mask;
        m_data[m_writeIndex] = x;
    }

private:
    Core::TCircularBuffer<float>& m_buffer;
    float* m_data;
    unsigned m_mask;
    unsigned m_writeIndex;
};

int Smallest(int a, int b) { return a < b ? a : b; }

} // namespace

CMultiChannelDelay::CMultiChannelDelay(int channels)
    : m_buffers(channels > 0 ? channels : 0), m_delays(channels > 0 ? channels : 0), m_maxDelay(0)
{
    // A new buffer's one sample is not initialised; a delay of 1 on it would
    // read it.
    Clear();
}

void CMultiChannelDelay::SizeBuffer(CBuffer& buffer, int count)
{
    const int oldSize = buffer.GetCount();
    buffer.SetCount(count);
    // The size is compared after SetCount because the count is rounded: asking for 120 on a
    // 128-sample buffer leaves 128, so the history stays.
    if (buffer.GetCount() != oldSize)
        ZeroBuffer(buffer);
}

void CMultiChannelDelay::ZeroBuffer(CBuffer& buffer)
{
    buffer.Fill(0.0f);
    buffer.SetPosition(0);
}

void CMultiChannelDelay::Resize(int maxDelay, int channels)
{
    if (channels >= 0)
    {
        m_buffers.SetSize(channels);
        m_delays.SetSize(channels);
    }
    maxDelay = ClampDelay(maxDelay);
    // SetDelay and PrepareBuffers leave this value alone; PrepareBuffer compares later requests
    // with it.
    m_maxDelay = maxDelay;
    const int count = m_buffers.GetSize();
    for (int j = 0; j < count; ++j)
    {
        if (m_buffers[j].GetCount() < maxDelay)
            SizeBuffer(m_buffers[j], maxDelay);
    }
    Clear();
}

void CMultiChannelDelay::PrepareBuffer(int channel, int delay)
{
    CBuffer& buffer = m_buffers[channel];
    // The second test also sends a long enough buffer to SizeBuffer, which can shrink it: with
    // m_maxDelay 0 and a stored delay of 100, a request for 100 turns 1024 samples into 128 zeroed
    // ones.
    if (buffer.GetCount() < delay || m_maxDelay < delay)
    {
        // Never below what this channel's own delay reads.
        const int stored = ClampDelay(m_delays[channel]);
        SizeBuffer(buffer, stored > delay ? stored : delay);
    }
}

void CMultiChannelDelay::SetDelay(int delay)
{
    delay = ClampDelay(delay);
    const int count = m_buffers.GetSize();
    // Delays are stored before the buffers are sized, because PrepareBuffer takes the larger of
    // the stored delay and the request; an old, longer delay would otherwise hold the size up.
    for (int j = 0; j < count; ++j)
        m_delays[j] = delay;
    for (int j = 0; j < count; ++j)
        PrepareBuffer(j, delay);
}

bool CMultiChannelDelay::SetChannelDelay(int channel, int delay)
{
    if (channel < 0 || channel >= m_delays.GetSize())
        return false;
    if (delay > m_buffers[channel].GetCount())
        return false;
    m_delays[channel] = delay;
    return true;
}

void CMultiChannelDelay::Clear()
{
    const int count = m_buffers.GetSize();
    for (int j = 0; j < count; ++j)
        ZeroBuffer(m_buffers[j]);
}

void CMultiChannelDelay::PrepareBuffers(int delay)
{
    delay = ClampDelay(delay);
    const int count = m_buffers.GetSize();
    for (int j = 0; j < count; ++j)
        PrepareBuffer(j, delay);
}

// Without the limit, a delay of 6 on a 4-sample ring would mask to the same slot as a delay of 2.
int CMultiChannelDelay::ReadableDelay(int channel) const
{
    const int size = m_buffers[channel].GetCount();
    const int delay = m_delays[channel];
    return delay > size ? size : delay;
}

void CMultiChannelDelay::Process(const CProcessingBlock& block)
{
    if (block.outputs == nullptr)
        return;
    IAudioStreams& outputs = *block.outputs;
    const int n = block.samplesCount;
    const int channelsCount = m_buffers.GetSize();
    const int outputLimit = Smallest(outputs.GetCount(), channelsCount);

    if (block.inputs == nullptr)
    {
        // Silence path: play the buffered tail out.
        for (int j = 0; j < outputLimit; ++j)
        {
            IAudioStream& output = outputs.GetItem(j);
            const int d = ReadableDelay(j);
            if (d <= 0)
            {
                ClearStream(output, n);
                continue;
            }
            float* target = output.GetData();
            if (target == nullptr)
                continue;
            const int stride = output.GetStride();
            CRing ring(m_buffers[j]);
            for (int i = 0; i < n; ++i)
            {
                // Reading comes before pushing, since a delay equal to the ring size refers to the
                // slot the push overwrites.
                const float delayed = ring.Read(static_cast<unsigned>(d));
                ring.Push(0.0f);
                target[At(i, stride)] = delayed;
            }
        }
        return;
    }

    const IAudioStreams& inputs = *block.inputs;
    const int processed = Smallest(inputs.GetCount(), outputLimit);
    for (int j = 0; j < processed; ++j)
    {
        const IAudioStream& input = inputs.GetItem(j);
        IAudioStream& output = outputs.GetItem(j);
        const float* source = input.GetData();
        const int sourceStride = input.GetStride();
        const int d = ReadableDelay(j);
        CRing ring(m_buffers[j]);
        if (d >= 1)
        {
            float* target = output.GetData();
            const int targetStride = output.GetStride();
            for (int i = 0; i < n; ++i)
            {
                // The input sample is taken before the output is written, so both streams may
                // share one buffer with the same stride. A null source counts as silence and still
                // advances the ring.
                const float x = source != nullptr ? source[At(i, sourceStride)] : 0.0f;
                const float delayed = ring.Read(static_cast<unsigned>(d));
                ring.Push(x);
                if (target != nullptr)
                    target[At(i, targetStride)] = delayed;
            }
        }
        else
        {
            // With no delay the input is still recorded, so a delay set later finds real history
            // as long as the buffer is not replaced. Recording precedes the copy to the output.
            for (int i = 0; i < n; ++i)
                ring.Push(source != nullptr ? source[At(i, sourceStride)] : 0.0f);
            CopyStream(input, output, n);
        }
    }
    // Written, not only flagged: an output re-pointed at a new buffer keeps
    // the flag it had.
    for (int j = processed; j < outputLimit; ++j)
        ZeroStream(outputs.GetItem(j));
}

void CMultiChannelDelay::Write(const CProcessingBlock& block)
{
    if (block.inputs == nullptr)
        return;
    const IAudioStreams& inputs = *block.inputs;
    int count = Smallest(inputs.GetCount(), m_buffers.GetSize());
    // The output list only bounds the channel count; without one the inputs
    // are still recorded.
    if (block.outputs != nullptr)
        count = Smallest(count, block.outputs->GetCount());
    const int n = block.samplesCount;
    for (int j = 0; j < count; ++j)
    {
        const IAudioStream& input = inputs.GetItem(j);
        const float* source = input.GetData();
        const int stride = input.GetStride();
        CRing ring(m_buffers[j]);
        // Pushes one sample per frame, exactly as Process does, so a later Process call reads the
        // right distance back.
        for (int i = 0; i < n; ++i)
            ring.Push(source != nullptr ? source[At(i, stride)] : 0.0f);
    }
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
