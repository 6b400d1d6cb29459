#pragma once

// The per-channel peak envelope follower with attack, hold and release that
// the gate, the compressor and the brickwall limiter use as their detector
// and the peak meter as its peak-hold follower.

#include "audio/dsp/LaneWidth.h"
#include "audio/dsp/TwoLanes.h"
#include "audio/dsp/WideLanesTarget.h"
#include "foundation/core/Array.h"

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Algorithm {

template <class T>
class PeakEnvelopeProc;

// PeakEnvelopeProc<double>::ProcessFramesVarying for exactly two channels in
// the wide lanes' encoding (below); only where WideLanes() allows.
TAVREL_BEGIN_WIDE_LANES
inline void FollowTwoVaryingWide(PeakEnvelopeProc<double>& follower, const double* const* x, int n, double* peaks,
                                 const double* attack, const double* release);
TAVREL_END_WIDE_LANES

template <class T>
class PeakEnvelopeProc
{
public:
    struct CChannelData
    {
        // Samples held so far.
        int holdCounter;
        // The current peak envelope, never negative.
        T envelope;
    };

    // ln 0.1 = -ln 10: after N samples of a constant input the envelope has
    // covered 90 % of the distance to it.
    static constexpr double kLogTenth = -2.302585092994046;

    // The time-to-coefficient rule of the follower's users: exp(K / N) for a
    // time of N samples, 0 for N = 0 (the envelope then follows its input at
    // once). A negative time, which no parameter range gives, is taken as 0
    // too: its coefficient would exceed 1 and the envelope would diverge.
    static double TimeToCoefficient(double samples)
    {
        return samples > 0.0 ? std::exp(kLogTenth / samples) : 0.0;
    }

    // Both coefficients 0, hold and release lengths 0, `channelsCount`
    // zeroed records (capacity equal to the count, dropped records keeping
    // their values). A negative count is taken as 0.
    explicit PeakEnvelopeProc(int channelsCount = 0);
    PeakEnvelopeProc(const PeakEnvelopeProc&) = default;
    PeakEnvelopeProc& operator=(const PeakEnvelopeProc&) = default;
    ~PeakEnvelopeProc() = default;

    // Exactly n records: the existing ones stay, new ones start zeroed, and
    // the storage is trimmed to n records. Called from OnInit, never while
    // processing. A negative count is taken as 0.
    void SetChannelsCount(int channelsCount);
    int GetChannelsCount() const { return m_channels.GetSize(); }

    // Every record back to hold counter 0 and envelope 0; coefficients and
    // lengths stay.
    void Reset();

    // One envelope step of one channel's record for the input x.
    void ProcessSample(CChannelData& channel, T x) const
    {
        const T a = std::fabs(x);
        if (a > channel.envelope)
        {
            channel.holdCounter = 0;
            channel.envelope = a + static_cast<T>(m_attackCoefficient) * (channel.envelope - a);
        }
        else if (channel.holdCounter < m_holdLength)
            ++channel.holdCounter;
        else
            channel.envelope = a + static_cast<T>(m_releaseCoefficient) * (channel.envelope - a);
        channel.envelope = FlushTiny(channel.envelope);
    }

    // ProcessSample on two records at once, x0 for `first` and x1 for
    // `second`, one per lane of a register: every branch is computed and
    // the taken one selected, so the values are those of the two scalar
    // steps without a branch that depends on the signal (double followers;
    // other types make the two calls).
    void ProcessSamplePair(CChannelData& first, CChannelData& second, T x0, T x1) const
    {
        if constexpr (!std::is_same<T, double>::value)
        {
            ProcessSample(first, x0);
            ProcessSample(second, x1);
        }
        else
        {
            namespace L = Lanes;
            const L::CPair a = L::Make(std::fabs(x0), std::fabs(x1));
            const L::CPair envelope = L::Make(first.envelope, second.envelope);
            const L::CPair counter =
                L::Make(static_cast<double>(first.holdCounter), static_cast<double>(second.holdCounter));
            const L::CPair rising = _mm_cmpgt_pd(a, envelope);
            const L::CPair holding =
                _mm_andnot_pd(rising, _mm_cmplt_pd(counter, L::Both(static_cast<double>(m_holdLength))));
            const L::CPair attacked = L::Add(a, L::Mul(L::Both(m_attackCoefficient), L::Sub(envelope, a)));
            const L::CPair released = L::Add(a, L::Mul(L::Both(m_releaseCoefficient), L::Sub(envelope, a)));
            const L::CPair next =
                L::FlushTinyRarely(L::Select(rising, attacked, L::Select(holding, envelope, released)));
            // Counters are whole numbers from +0 up: adding +0 leaves them as
            // they are, and a rising lane is set to +0.
            const L::CPair nextCounter = _mm_andnot_pd(rising, L::Add(counter, _mm_and_pd(holding, L::Both(1.0))));
            first.envelope = L::Low(next);
            second.envelope = L::High(next);
            first.holdCounter = static_cast<int>(L::Low(nextCounter));
            second.holdCounter = static_cast<int>(L::High(nextCounter));
        }
    }

    // The envelope step of channel `channel` (below GetChannelsCount ()).
    T ProcessSample(int channel, T x)
    {
        CChannelData& data = m_channels[channel];
        ProcessSample(data, x);
        return data.envelope;
    }

    // Linked detection: the envelope step on frame[c] for every record, and
    // the largest envelope (0 when there is no record).
    T ProcessFrame(const T* frame)
    {
        T level = T(0);
        CChannelData* channels = m_channels.GetData();
        const int count = m_channels.GetSize();
        int c = 0;
        for (; c + 1 < count; c += 2)
        {
            ProcessSamplePair(channels[c], channels[c + 1], frame[c], frame[c + 1]);
            if (channels[c].envelope > level)
                level = channels[c].envelope;
            if (channels[c + 1].envelope > level)
                level = channels[c + 1].envelope;
        }
        if (c < count)
        {
            ProcessSample(channels[c], frame[c]);
            if (channels[c].envelope > level)
                level = channels[c].envelope;
        }
        return level;
    }

    // ProcessFrame on n frames at once, channel c's value of frame s at
    // x[c][s] (one array per record): peaks[s] receives frame s's largest
    // envelope. The records' values are ProcessFrame's, frame after frame,
    // for finite values (the frame loop reads non-finite samples as 0);
    // each channel pair's memories stay in registers for the run.
    void ProcessFrames(const T* const* x, int n, T* peaks)
    {
        CChannelData* channels = m_channels.GetData();
        const int count = m_channels.GetSize();
        int c = 0;
        if constexpr (std::is_same<T, double>::value)
        {
            namespace L = Lanes;
            const L::CPair attack = L::Both(m_attackCoefficient);
            const L::CPair release = L::Both(m_releaseCoefficient);
            const L::CPair holdLength = L::Both(static_cast<double>(m_holdLength));
            const L::CPair one = L::Both(1.0);
            // The first pair writes the peaks; the others raise them.
            if (count < 2)
                ClearPeaks(peaks, n);
            // An instant attack without hold (the limiter's): a rising input
            // becomes the envelope itself (a + 0 (e - a) is a for the finite
            // values the frames hold) and no counter moves. The release from
            // e towards a lies on a's side of e, so the larger of a and the
            // released value is the step: a when it rises above e (the
            // released value is then at most a), the released value
            // otherwise (then at least a).
            const bool instant = m_attackCoefficient == 0.0 && m_holdLength == 0;
            for (; instant && c + 1 < count && channels[c].holdCounter == 0 && channels[c + 1].holdCounter == 0;
                 c += 2)
            {
                FollowPairOf(c, channels, x, n, peaks, [&](L::CPair a, L::CPair envelope) {
                    return L::FlushTinyRarely(_mm_max_pd(a, L::Add(a, L::Mul(release, L::Sub(envelope, a)))));
                });
            }
            // No hold (the gate's and the compressor's): with every counter
            // at 0 no lane ever holds, a falling input is released from and
            // the counters stay at +0. Each lane's step takes the
            // coefficient of its side.
            const bool holdless = m_holdLength == 0;
            for (; holdless && c + 1 < count && channels[c].holdCounter == 0 && channels[c + 1].holdCounter == 0;
                 c += 2)
            {
                FollowPairOf(c, channels, x, n, peaks, [&](L::CPair a, L::CPair envelope) {
                    const L::CPair coefficient = L::Select(_mm_cmpgt_pd(a, envelope), attack, release);
                    return L::FlushTinyRarely(L::Add(a, L::Mul(coefficient, L::Sub(envelope, a))));
                });
            }
            for (; c + 1 < count; c += 2)
            {
                // ProcessSamplePair's steps.
                L::CPair counter = L::Make(static_cast<double>(channels[c].holdCounter),
                                           static_cast<double>(channels[c + 1].holdCounter));
                FollowPairOf(c, channels, x, n, peaks, [&](L::CPair a, L::CPair envelope) {
                    const L::CPair rising = _mm_cmpgt_pd(a, envelope);
                    const L::CPair holding = _mm_andnot_pd(rising, _mm_cmplt_pd(counter, holdLength));
                    const L::CPair attacked = L::Add(a, L::Mul(attack, L::Sub(envelope, a)));
                    const L::CPair released = L::Add(a, L::Mul(release, L::Sub(envelope, a)));
                    counter = _mm_andnot_pd(rising, L::Add(counter, _mm_and_pd(holding, one)));
                    return L::FlushTinyRarely(L::Select(rising, attacked, L::Select(holding, envelope, released)));
                });
                channels[c].holdCounter = static_cast<int>(L::Low(counter));
                channels[c + 1].holdCounter = static_cast<int>(L::High(counter));
            }
        }
        else
            ClearPeaks(peaks, n);
        for (; c < count; ++c)
            for (int s = 0; s < n; ++s)
            {
                ProcessSample(channels[c], x[c][s]);
                if (channels[c].envelope > peaks[s])
                    peaks[s] = channels[c].envelope;
            }
    }

    // Whether ProcessFramesVarying may take the records: no hold length and
    // every hold counter at 0 (without a hold no counter ever moves).
    bool IsHoldless() const
    {
        const CChannelData* channels = m_channels.GetData();
        for (int c = 0; c < m_channels.GetSize(); ++c)
            if (channels[c].holdCounter != 0)
                return false;
        return m_holdLength == 0;
    }

    // ProcessFrames for a holdless follower (IsHoldless) whose coefficients
    // change from frame to frame, as under a parameter ramp: frame s takes
    // attack[s] and release[s]. The records' values are those of n
    // ProcessFrame calls with the coefficients set before each; the
    // follower's own coefficients are neither read nor changed.
    void ProcessFramesVarying(const T* const* x, int n, T* peaks, const double* attack, const double* release)
    {
        static_assert(std::is_same<T, double>::value, "double followers");
        CChannelData* channels = m_channels.GetData();
        const int count = m_channels.GetSize();
        // Two channels, the commonest case, in the wide lanes' encoding
        // where the processor has it: the same values.
        if (count == 2 && Lanes::WideLanes())
        {
            FollowTwoVaryingWide(*this, x, n, peaks, attack, release);
            return;
        }
        int c = 0;
        namespace L = Lanes;
        // The first pair writes the peaks; the others raise them.
        if (count < 2)
            ClearPeaks(peaks, n);
        for (; c + 1 < count; c += 2)
        {
            int s = 0;
            FollowPairOf(c, channels, x, n, peaks, [&](L::CPair a, L::CPair envelope) {
                // Each lane's step takes the coefficient of its side.
                const L::CPair coefficient =
                    L::Select(_mm_cmpgt_pd(a, envelope), L::Both(attack[s]), L::Both(release[s]));
                ++s;
                return L::FlushTinyRarely(L::Add(a, L::Mul(coefficient, L::Sub(envelope, a))));
            });
        }
        for (; c < count; ++c)
        {
            CChannelData& channel = channels[c];
            for (int s = 0; s < n; ++s)
            {
                // ProcessSample's steps without a hold.
                const T a = std::fabs(x[c][s]);
                const double coefficient = a > channel.envelope ? attack[s] : release[s];
                channel.envelope = FlushTiny(a + coefficient * (channel.envelope - a));
                if (channel.envelope > peaks[s])
                    peaks[s] = channel.envelope;
            }
        }
    }

    double GetReleaseCoefficient() const { return m_releaseCoefficient; }
    void SetReleaseCoefficient(double coefficient) { m_releaseCoefficient = coefficient; }
    double GetAttackCoefficient() const { return m_attackCoefficient; }
    void SetAttackCoefficient(double coefficient) { m_attackCoefficient = coefficient; }
    int GetHoldLength() const { return m_holdLength; }
    void SetHoldLength(int samples) { m_holdLength = samples; }
    int GetReleaseLength() const { return m_releaseLength; }
    void SetReleaseLength(int samples) { m_releaseLength = samples; }

    Core::Array<CChannelData>& GetChannels() { return m_channels; }
    const Core::Array<CChannelData>& GetChannels() const { return m_channels; }

private:
    static void ClearPeaks(T* peaks, int n)
    {
        for (int s = 0; s < n; ++s)
            peaks[s] = T(0);
    }

    // Runs two channels' envelopes over n frames through step(|x|, envelope)
    // (the new envelope), each frame's peak the largest so far, channel
    // after channel, as ProcessFrame takes them; the envelopes stay in
    // registers for the run. kFirst: the pair of channels 0 and 1, whose
    // peaks are written rather than raised. Envelopes are never below +0,
    // so the first channel's envelope is what raising 0 by it gives.
    template <bool kFirst, typename TStep>
    __attribute__((always_inline)) static void FollowPair(CChannelData& firstChannel, CChannelData& secondChannel,
                                                          const double* first, const double* second, int n,
                                                          double* peaks, TStep& step)
    {
        namespace L = Lanes;
        const L::CPair magnitudeMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
        L::CPair envelope = L::Make(firstChannel.envelope, secondChannel.envelope);
        for (int s = 0; s < n; ++s)
        {
            envelope = step(_mm_and_pd(L::Make(first[s], second[s]), magnitudeMask), envelope);
            __m128d level = envelope;
            if (!kFirst)
                level = _mm_max_sd(envelope, _mm_load_sd(peaks + s));
            level = _mm_max_sd(_mm_unpackhi_pd(envelope, envelope), level);
            _mm_store_sd(peaks + s, level);
        }
        firstChannel.envelope = L::Low(envelope);
        secondChannel.envelope = L::High(envelope);
    }

    // FollowPair on channels c and c + 1.
    template <typename TStep>
    __attribute__((always_inline)) static void FollowPairOf(int c, CChannelData* channels, const double* const* x,
                                                            int n, double* peaks, TStep&& step)
    {
        if (c == 0)
            FollowPair<true>(channels[0], channels[1], x[0], x[1], n, peaks, step);
        else
            FollowPair<false>(channels[c], channels[c + 1], x[c], x[c + 1], n, peaks, step);
    }

    // An envelope whose biased exponent is 0 or 1 (magnitude below 2^-1021,
    // zero included) becomes 0.
    static double FlushTiny(double value)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return ((bits >> 52) & 0x7FFu) <= 1u ? 0.0 : value;
    }

    double m_releaseCoefficient;
    double m_attackCoefficient;
    int m_holdLength;
    // Release time in samples, truncated; users derive their tail from it.
    int m_releaseLength;
    Core::Array<CChannelData> m_channels;
};

template <class T>
PeakEnvelopeProc<T>::PeakEnvelopeProc(int channelsCount)
    : m_releaseCoefficient(0.0),
      m_attackCoefficient(0.0),
      m_holdLength(0),
      m_releaseLength(0),
      m_channels(channelsCount > 0 ? channelsCount : 0, false)
{
}

template <class T>
void PeakEnvelopeProc<T>::SetChannelsCount(int channelsCount)
{
    const int count = channelsCount > 0 ? channelsCount : 0;
    const int oldCount = m_channels.GetSize();
    m_channels.SetSize(count);
    // Records that come back into use within the capacity hold old values
    // (the array keeps dropped records); new channels start zeroed.
    for (int c = oldCount; c < count; ++c)
        m_channels[c] = CChannelData();
    if (m_channels.GetCapacity() > count)
    {
        // A copy holds exactly its count, with the same flag.
        const Core::Array<CChannelData> trimmed(m_channels);
        m_channels = trimmed;
    }
}

template <class T>
void PeakEnvelopeProc<T>::Reset()
{
    CChannelData* channels = m_channels.GetData();
    for (int c = 0; c < m_channels.GetSize(); ++c)
    {
        channels[c].holdCounter = 0;
        channels[c].envelope = T(0);
    }
}

extern template class PeakEnvelopeProc<double>;

TAVREL_BEGIN_WIDE_LANES

// ProcessFramesVarying for a follower of exactly two channels, in the wide
// lanes' encoding: the same steps in the same order, each frame's
// coefficient chosen by one blend, so the same records and peaks bit for
// bit. Only where WideLanes() allows.
inline void FollowTwoVaryingWide(PeakEnvelopeProc<double>& follower, const double* const* x, int n, double* peaks,
                                 const double* attack, const double* release)
{
    namespace L = Lanes;
    PeakEnvelopeProc<double>::CChannelData* channels = follower.GetChannels().GetData();
    const L::CPair magnitudeMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    const double* first = x[0];
    const double* second = x[1];
    L::CPair envelope = L::Make(channels[0].envelope, channels[1].envelope);
    for (int s = 0; s < n; ++s)
    {
        const L::CPair a = _mm_and_pd(L::Make(first[s], second[s]), magnitudeMask);
        const L::CPair coefficient = _mm_blendv_pd(L::Both(release[s]), L::Both(attack[s]), _mm_cmpgt_pd(a, envelope));
        envelope = L::FlushTinyRarely(L::Add(a, L::Mul(coefficient, L::Sub(envelope, a))));
        _mm_store_sd(peaks + s, _mm_max_sd(_mm_unpackhi_pd(envelope, envelope), envelope));
    }
    channels[0].envelope = L::Low(envelope);
    channels[1].envelope = L::High(envelope);
}

TAVREL_END_WIDE_LANES

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
