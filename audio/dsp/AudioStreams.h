#pragma once

// Lists of streams: the inputs or the outputs of one processing block are an
// IVector<IAudioStream>.

#include "audio/dsp/AudioStream.h"
#include "foundation/containers/Collections.h"
#include "foundation/containers/Containers.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

typedef Containers::IVector<IAudioStream> IAudioStreams;

// CAudioStream objects kept in one array; the host wrappers' view of the
// host's buffers.
class CAudioStreams : public IAudioStreams
{
public:
    // Takes an existing new[] array of `count` streams (a null array gives an
    // empty list); with `owns` set the list deletes it.
    CAudioStreams(int count, CAudioStream* streams, bool owns);
    // `count` default streams, owned by the list.
    explicit CAudioStreams(int count);
    // `count` default streams, stream i pointing at channels[i] (samples count
    // 0 until SetBuffers gives one).
    CAudioStreams(float* const* channels, int count);
    CAudioStreams(const CAudioStreams&) = delete;
    CAudioStreams& operator=(const CAudioStreams&) = delete;
    ~CAudioStreams() override;

    // A new list of `count` streams, each with an owned buffer of
    // samplesCount floats when samplesCount is above 0.
    static CAudioStreams* Create(int count, int samplesCount);

    // Points stream i at channels[i] with samplesCount samples, stride 1, not
    // owned (a null channel table gives every stream a null pointer). Offset
    // and silent flag are left as they were. Allocates nothing.
    void SetBuffers(float* const* channels, int samplesCount);

    int GetCount() const override { return m_count; }
    const IAudioStream& GetItem(int index) const override { return m_streams[index]; }
    IAudioStream& GetItem(int index) override { return m_streams[index]; }
    CAudioStream& GetStream(int index) { return m_streams[index]; }

private:
    CAudioStream* m_streams;
    bool m_owns;
    int m_count;
};

// One stream presented as a list of one (or of none for a null stream);
// every index answers that stream.
class CAudioStreamToStreams : public IAudioStreams
{
public:
    explicit CAudioStreamToStreams(IAudioStream* stream, bool owns = false)
        : m_stream(stream), m_owns(owns), m_count(stream != nullptr ? 1 : 0)
    {
    }
    CAudioStreamToStreams(const CAudioStreamToStreams&) = delete;
    CAudioStreamToStreams& operator=(const CAudioStreamToStreams&) = delete;
    ~CAudioStreamToStreams() override
    {
        if (m_owns)
            delete m_stream;
    }

    int GetCount() const override { return m_count; }
    const IAudioStream& GetItem(int) const override { return *m_stream; }
    IAudioStream& GetItem(int) override { return *m_stream; }

private:
    IAudioStream* m_stream;
    bool m_owns;
    int m_count;
};

// `count` identical silent channels: one embedded empty stream behind every
// index. Built on the stack for one block.
class CEmptyStreams : public IAudioStreams
{
public:
    CEmptyStreams(int count, int samplesCount) : m_count(count > 0 ? count : 0), m_stream(samplesCount) {}

    int GetCount() const override { return m_count; }
    const IAudioStream& GetItem(int) const override { return m_stream; }
    IAudioStream& GetItem(int) override { return m_stream; }

    void SetSamplesCount(int samplesCount) { m_stream.SetSamplesCount(samplesCount); }

private:
    int m_count;
    CEmptyStream m_stream;
};

// The scratch channel list of chains and bypass managers.
typedef CoreUtilities::TDynamicCollection<
    CDynamicAudioStream, IAudioStream, IAudioStreams,
    Core::TDynamicVector<CDynamicAudioStream, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>>
    CDynamicAudioStreams;

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
