#pragma once

// When a processor's output data (output values, strings, curves, surfaces,
// custom properties) is published: processed samples are counted against a
// threshold of sample rate / refresh rate samples. The owner advances the
// counter by every block, asks IsDue after the block, and on true resets the
// counter and publishes. No lock: the owner calls it from its processing
// path and from its (re)initialisation of processing.

#include <cstdint>

namespace Tavrel {
namespace Audio {
namespace DSP {

class IOutputDataSync
{
public:
    virtual bool IsDue() const = 0;
    virtual void Reset() = 0;
    virtual void SetRefreshRate(double hz) = 0;
    virtual double GetRefreshRate() const = 0;
    virtual ~IOutputDataSync() = default;
};

class COutputDataSync : public virtual IOutputDataSync
{
public:
    // Everything 0: the first IsDue answers true.
    COutputDataSync() = default;
    ~COutputDataSync() override = default;

    bool IsDue() const override { return m_counter >= m_threshold; }
    void Reset() override { m_counter = 0; }
    // Recomputes the threshold; the counter is kept.
    void SetRefreshRate(double hz) override;
    double GetRefreshRate() const override { return m_refreshRate; }

    // Recomputes the threshold and primes the counter to it, so that the
    // first check after a (re)initialisation is due.
    void SetSampleRate(double hz);
    double GetSampleRate() const { return m_sampleRate; }
    // Adds the samples of a processed block; the counter saturates instead of
    // wrapping when nobody resets it for a long time.
    void Advance(std::int32_t samples);
    void UpdateThreshold();

    std::int32_t GetCounter() const { return m_counter; }
    std::int32_t GetThreshold() const { return m_threshold; }

private:
    std::int32_t m_counter = 0;
    std::int32_t m_threshold = 0;
    double m_refreshRate = 0.0;
    double m_sampleRate = 0.0;
};

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
