#include "audio/dsp/AudioStream.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace Tavrel {
namespace Audio {
namespace DSP {

namespace {

// Writes zeros over `count` samples at `data` with `stride`; one cell when the
// stride is 0.
void ZeroSamples(float* data, int count, int stride)
{
    if (data == nullptr || count <= 0)
        return;
    if (stride == 0)
    {
        *data = 0.0f;
        return;
    }
    if (stride == 1)
    {
        std::memset(data, 0, sizeof(float) * static_cast<size_t>(count));
        return;
    }
    for (int i = 0; i < count; ++i)
        data[static_cast<std::ptrdiff_t>(i) * stride] = 0.0f;
}

} // namespace

// ---------------------------------------------------------------------------
// CAudioStream

CAudioStream::CAudioStream(float* data, int size, int offset, int stride, bool owns)
    : m_data(data), m_offset(offset), m_size(size), m_stride(stride), m_owns(owns), m_silent(false)
{
}

CAudioStream::CAudioStream(int samplesCount)
    : m_data(samplesCount > 0 ? new float[samplesCount] : nullptr),
      m_offset(0),
      m_size(samplesCount > 0 ? samplesCount : 0),
      m_stride(1),
      m_owns(true),
      m_silent(false)
{
}

CAudioStream::CAudioStream(const CAudioStream& other)
    : IAudioStream(), m_data(nullptr), m_offset(0), m_size(0), m_stride(1), m_owns(false), m_silent(false)
{
    CopyFrom(other);
}

CAudioStream& CAudioStream::operator=(const CAudioStream& other)
{
    if (this != &other)
    {
        // Build the copy first, so that a failed allocation leaves this
        // stream as it was.
        CAudioStream copy(other);
        FreeData();
        m_data = copy.m_data;
        m_offset = copy.m_offset;
        m_size = copy.m_size;
        m_stride = copy.m_stride;
        m_owns = copy.m_owns;
        m_silent = copy.m_silent;
        copy.m_data = nullptr;
        copy.m_owns = false;
    }
    return *this;
}

CAudioStream::~CAudioStream() { FreeData(); }

void CAudioStream::CopyFrom(const CAudioStream& other)
{
    m_offset = other.m_offset;
    m_size = other.m_size;
    m_stride = other.m_stride;
    m_owns = other.m_owns;
    m_silent = other.m_silent;
    if (!other.m_owns || other.m_data == nullptr)
    {
        m_data = other.m_data;
        return;
    }

    // An owned buffer holds samples count x stride + offset floats. Of those,
    // only the floats up to the last sample are known to exist in the source
    // (an interleaved stream's last frame need not be complete), so only that
    // span is read; a stride-0 stream's span is its one cell.
    const std::int64_t count = other.GetSamplesCount();
    const std::int64_t offset = other.m_offset > 0 ? other.m_offset : 0;
    const std::int64_t stride = other.m_stride;
    std::int64_t span = 0;
    std::int64_t allocated = 0;
    if (count > 0 && stride >= 0)
    {
        span = offset + (count - 1) * stride + 1;
        allocated = count * stride + offset;
        if (allocated < span)
            allocated = span;
    }
    if (allocated <= 0 || allocated > INT_MAX)
    {
        m_data = nullptr;
        return;
    }
    m_data = new float[static_cast<size_t>(allocated)]();
    std::memcpy(m_data, other.m_data, sizeof(float) * static_cast<size_t>(span));
}

void CAudioStream::FreeData()
{
    if (m_owns)
        delete[] m_data;
    m_data = nullptr;
    m_owns = false;
}

void CAudioStream::SetSilent(bool silent)
{
    if (silent == m_silent)
        return;
    m_silent = silent;
    if (silent && m_data != nullptr)
        ZeroSamples(m_data + m_offset, GetSamplesCount(), m_stride);
}

void CAudioStream::SetBuffer(float* data, int size, int stride)
{
    if (m_owns && data != m_data)
        delete[] m_data;
    m_data = data;
    m_owns = false;
    m_size = size;
    m_stride = stride;
}

// ---------------------------------------------------------------------------
// CDynamicAudioStream

CDynamicAudioStream::CDynamicAudioStream(const CDynamicAudioStream& other)
    : IAudioStream(), m_samples(other.m_samples), m_silent(other.m_silent)
{
}

CDynamicAudioStream& CDynamicAudioStream::operator=(const CDynamicAudioStream& other)
{
    if (this == &other)
        return *this;
    const int count = other.m_samples.GetSize();
    // The storage-dropping resize of the base vector: a new array only when
    // the step rule changes the capacity, and the old samples are not kept
    // since they are overwritten right after.
    m_samples.Core::TNCDynamicVector<float, Core::CStepGrowthStrategy>::SetSize(count, true);
    if (count > 0)
        std::memcpy(m_samples.GetData(), other.m_samples.GetData(), sizeof(float) * static_cast<size_t>(count));
    m_silent = other.m_silent;
    return *this;
}

void CDynamicAudioStream::SetSilent(bool silent)
{
    if (silent == m_silent)
        return;
    m_silent = silent;
    ZeroStorage();
}

void CDynamicAudioStream::Resize(int n)
{
    const int oldCount = m_samples.GetSize();
    m_samples.SetSize(n, false);
    const int newCount = m_samples.GetSize();
    if (m_silent && newCount > oldCount)
        ZeroSamples(m_samples.GetData() + oldCount, newCount - oldCount, 1);
}

void CDynamicAudioStream::ZeroStorage()
{
    // The whole storage, so that samples exposed later by a resize within
    // the capacity are zeros too.
    ZeroSamples(m_samples.GetData(), m_samples.GetCapacity(), 1);
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
