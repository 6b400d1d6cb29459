#pragma once

// One channel of 32-bit float samples with a silent flag.
//
// Sample i of a stream lives i x stride floats after the pointer GetData
// returns. The silent flag promises that every sample is zero; the zeros are
// really there (raising the flag writes them), so a reader that ignores the
// flag still reads zeros. Streams belong to the audio thread and take no lock.

#include "foundation/core/DynamicVector.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

struct CResolvedStream;

class IAudioStream
{
public:
    // Read access.
    virtual const float* GetData() const = 0;
    // Write access; taking it clears the silent flag.
    virtual float* GetData() = 0;
    virtual int GetSamplesCount() const = 0;
    // Floats between two consecutive samples: 1 for a plain buffer, the
    // channel count inside an interleaved buffer, 0 when every sample shares
    // one cell.
    virtual int GetStride() const = 0;
    virtual bool IsSilent() const = 0;
    virtual void SetSilent(bool silent) = 0;
    virtual ~IAudioStream() = default;
};

// A view on external float memory, or on a buffer of its own (owns set).
class CAudioStream final : public virtual IAudioStream
{
public:
    // Host wrappers build their stream arrays with the defaults and point
    // every stream at the host's buffers for each block (CAudioStreams).
    explicit CAudioStream(float* data = nullptr, int size = 0, int offset = 0, int stride = 1, bool owns = false);
    // A buffer of its own of samplesCount floats (none for 0), stride 1.
    explicit CAudioStream(int samplesCount);
    // An owned buffer is copied (the floats up to the last sample); a view
    // stays a view on the same memory.
    CAudioStream(const CAudioStream& other);
    CAudioStream& operator=(const CAudioStream& other);
    ~CAudioStream() override;

    const float* GetData() const override { return m_data != nullptr ? m_data + m_offset : nullptr; }
    float* GetData() override
    {
        m_silent = false;
        return m_data != nullptr ? m_data + m_offset : nullptr;
    }
    int GetSamplesCount() const override { return m_stride != 0 ? m_size / m_stride : m_size; }
    int GetStride() const override { return m_stride; }
    bool IsSilent() const override { return m_silent; }
    // Raising the flag zeroes the samples; clearing it leaves them.
    void SetSilent(bool silent) override;

    // Points the stream at external memory of `size` floats with the given
    // stride; an owned buffer is freed first. Offset and silent flag stay.
    void SetBuffer(float* data, int size, int stride = 1);
    void SetOffset(int offset) { m_offset = offset; }
    int GetOffset() const { return m_offset; }
    int GetSize() const { return m_size; }
    bool OwnsData() const { return m_owns; }

private:
    // Resolves the stream's memory and flag once per block for a routing
    // table (see RoutingTable.h).
    friend struct CResolvedStream;

    void CopyFrom(const CAudioStream& other);
    void FreeData();

    float* m_data;
    int m_offset;
    int m_size;
    int m_stride;
    bool m_owns;
    bool m_silent;
};

// A scratch channel that owns a growable sample vector (stride 1). The owner
// sizes it before each block; growing happens in Init, so the per-block
// resize finds the capacity already there.
class CDynamicAudioStream final : public virtual IAudioStream
{
public:
    typedef Core::TDynamicVector<float, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> CSamples;

    CDynamicAudioStream() = default;
    CDynamicAudioStream(const CDynamicAudioStream& other);
    CDynamicAudioStream& operator=(const CDynamicAudioStream& other);
    ~CDynamicAudioStream() override = default;

    const float* GetData() const override { return m_samples.GetData(); }
    float* GetData() override
    {
        m_silent = false;
        return m_samples.GetData();
    }
    int GetSamplesCount() const override { return m_samples.GetSize(); }
    int GetStride() const override { return 1; }
    bool IsSilent() const override { return m_silent; }
    // Either change of the flag zeroes the whole vector.
    void SetSilent(bool silent) override;

    // Grows the vector to at least n samples (keeping the old ones) and never
    // shrinks its storage. While the stream is flagged silent the samples
    // that become visible are zeroed, so the flag stays true to its word.
    void SetSamplesCount(int n)
    {
        if (n != m_samples.GetSize())
            Resize(n);
    }
    CSamples& GetSamples() { return m_samples; }
    const CSamples& GetSamples() const { return m_samples; }

private:
    friend struct CResolvedStream;

    void Resize(int n);
    void ZeroStorage();

    CSamples m_samples;
    bool m_silent = false;
};

// A stream without storage: every sample reads and writes one cell, and the
// stream is silent while that cell holds 0.
class CEmptyStream : public virtual IAudioStream
{
public:
    explicit CEmptyStream(int samplesCount = 0) : m_samplesCount(samplesCount) {}

    const float* GetData() const override { return &m_cell; }
    float* GetData() override { return &m_cell; }
    int GetSamplesCount() const override { return m_samplesCount; }
    int GetStride() const override { return 0; }
    bool IsSilent() const override { return m_cell == 0.0f; }
    void SetSilent(bool silent) override
    {
        if (silent)
            m_cell = 0.0f;
    }

    void SetSamplesCount(int samplesCount) { m_samplesCount = samplesCount; }

private:
    float m_cell = 0.0f;
    int m_samplesCount;
};

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
