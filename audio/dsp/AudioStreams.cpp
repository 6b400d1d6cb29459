#include "audio/dsp/AudioStreams.h"

#include <memory>

namespace Tavrel {
namespace Audio {
namespace DSP {

CAudioStreams::CAudioStreams(int count, CAudioStream* streams, bool owns)
    : m_streams(streams), m_owns(owns), m_count(streams != nullptr && count > 0 ? count : 0)
{
}

CAudioStreams::CAudioStreams(int count)
    : m_streams(count > 0 ? new CAudioStream[count] : nullptr), m_owns(true), m_count(count > 0 ? count : 0)
{
}

CAudioStreams::CAudioStreams(float* const* channels, int count) : CAudioStreams(count)
{
    if (channels == nullptr)
        return;
    for (int i = 0; i < m_count; ++i)
        m_streams[i].SetBuffer(channels[i], 0, 1);
}

CAudioStreams::~CAudioStreams()
{
    // delete[] tears the streams down from the last to the first, each
    // freeing its own buffer.
    if (m_owns)
        delete[] m_streams;
}

CAudioStreams* CAudioStreams::Create(int count, int samplesCount)
{
    // Held until complete, so that a failed buffer allocation frees the
    // streams made so far.
    std::unique_ptr<CAudioStreams> streams(new CAudioStreams(count));
    if (samplesCount > 0)
    {
        for (int i = 0; i < streams->m_count; ++i)
            streams->m_streams[i] = CAudioStream(samplesCount);
    }
    return streams.release();
}

void CAudioStreams::SetBuffers(float* const* channels, int samplesCount)
{
    for (int i = 0; i < m_count; ++i)
        m_streams[i].SetBuffer(channels != nullptr ? channels[i] : nullptr, samplesCount, 1);
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
