#pragma once

// The FFT analysis engine of the spectrum analyser: one stream of samples in,
// two spectrum curves out.
//
// The input is cut into F overlapping frames of N samples, started N/F
// samples apart and Hann-windowed while they fill. Each full frame is
// transformed in place (TFFT<double>), its bin powers are normalised so that
// a full-scale sine at a bin centre reads a power of 1/4 (about -6 dB), and
// they are smoothed with an attack coefficient for rising bins and a release
// coefficient for falling ones. UpdateCurves writes
//
//   - the instant spectrum: 10 log10 of the smoothed power per bin, with the
//     bins below the threshold (absolute and/or relative to the highest bin)
//     at the floor, and
//   - the max spectrum: a peak hold of the instant spectrum that falls by
//     the peak decay (dB per sample),
//
// into two constrained-spline lookup-table functions over frequency in Hz,
// which the editor evaluates anywhere. A power of 0 always shows the floor,
// never minus infinity.
//
// Every operation runs on the processing thread of the owning filter; there
// is no lock. AddSample allocates nothing; memory is sized only by
// SetParameters.

#include <emmintrin.h>
#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "audio/dsp/ExpLogLanes.h"
#include "audio/dsp/LaneWidth.h"
#include "audio/dsp/WideLanesTarget.h"
#include "audio/filters/RealFFT.h"
#include "foundation/core/DynamicVector.h"
#include "math/FunctionsLibrary.h"
#include "math/LookupTable.h"
#include "math/LookupTableFunctions.h"

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Algorithm {

template <class TSample, class TValue, class TTable>
class TFFTAnalyzer
{
public:
    typedef Math::TLUTFunction<TTable> CCurve;
    typedef Core::TDynamicVector<TValue, Core::CStepGrowthStrategy, Core::TMemoryCopier> CValueVector;
    typedef Core::TDynamicVector<float, Core::CStepGrowthStrategy, Core::TMemoryCopier> CPowerVector;

    // One overlapping frame.
    struct CFFTLocalData
    {
        CFFTLocalData() : position(0) {}

        CValueVector buffer; // the frame's windowed samples, transformed in place when full
        int position;        // next sample index; negative while the frame waits for its start
    };

    typedef Core::TDynamicVector<CFFTLocalData, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> CFramesVector;

    TFFTAnalyzer();
    TFFTAnalyzer(const TFFTAnalyzer& other);
    TFFTAnalyzer& operator=(const TFFTAnalyzer&) = delete;

    // Sizes and times: N = frameSize (a power of two), attack and release in
    // samples, F = framesCount overlapping frames (0 counts as 1), bins up to
    // maxFrequency kept.
    void SetParameters(double sampleRate, int frameSize, double attack, double release, int framesCount,
                       double maxFrequency);

    // Linear power under which a bin shows the floor; the first call switches
    // the absolute threshold on.
    void SetAbsThreshold(double power);
    // Fraction (0 to 1) of the way from the floor to the highest bin, in dB,
    // under which a bin shows the floor; the first call switches it on.
    void SetRelThreshold(double fraction);
    void SetPeakDecay(double dBPerSample) { m_peakDecay = dBPerSample; }
    // Start offset of the frames as a fraction of a frame, used by Reset.
    void SetPhase(double phase) { m_phase = phase; }
    void SetFloor(double floor);
    void SetReleaseMemory(bool releaseMemory) { m_releaseMemory = releaseMemory; }

    void AddSample(TSample x);
    // AddSample on data[0], data[stride], ... data[(count - 1) x stride], in
    // that order, with the same values: each frame takes the samples up to
    // the next completed frame in one run, and the frames that complete on
    // that sample are transformed in frame order, as the sample-by-sample
    // steps would. A count of 0 or less adds nothing.
    void AddSamples(const TSample* data, long long stride, int count);
    // count samples of silence, without transforming.
    void SkipSamples(int count);
    // Rewrites both curves when something changed since the last update;
    // true when it did.
    bool UpdateCurves();
    // Clears the smoothing state and restarts the frames with the phase.
    void Reset();
    // Samples the curves need to settle after the input falls silent.
    int GetTailSize() const;

    const CCurve& GetInstantSpectrum() const { return m_instantSpectrum; }
    const CCurve& GetMaxSpectrum() const { return m_maxSpectrum; }

    // State, for the owner and for inspection.
    int GetFrameSize() const { return m_frameSize; }
    int GetFramesCount() const { return m_frames.GetSize(); }
    int GetFramePosition(int frame) const { return m_frames[frame].position; }
    int GetBinsCount() const { return m_instantSpectrum.GetTable().GetCount(); }
    float GetSmoothedPower(int bin) const { return m_smoothedPower[bin]; }
    float GetAttackCoefficient() const { return m_attackCoeff; }
    float GetReleaseCoefficient() const { return m_releaseCoeff; }
    double GetFloor() const { return m_floor; }
    double GetPhase() const { return m_phase; }
    double GetPeakDecay() const { return m_peakDecay; }
    bool HaveCurvesChanged() const { return m_curvesChanged; }

private:
    static void SetCurveValue(TTable& table, int index, TValue value);
    static void FillCurve(TTable& table, TValue value);
    static float StoredPower(double power);

    void RestartFrames();
    void TransformFrame(CFFTLocalData& frame);
    // Bin k's smoothing towards its power `raw` (before the scale).
    void SmoothBin(int k, double raw, double scale);

    bool m_releaseMemory;
    double m_phase;
    CPowerVector m_smoothedPower;
    CCurve m_instantSpectrum;
    CCurve m_maxSpectrum;
    float m_attackCoeff;
    float m_releaseCoeff;
    double m_releaseTime;
    int m_frameSize;
    double m_floor;
    double m_absThreshold;
    double m_relThreshold;
    double m_peakDecay;
    bool m_absThresholdOn;
    bool m_relThresholdOn;
    bool m_curvesChanged;
    int m_samplesSinceUpdate;
    CFramesVector m_frames;
    TFFT<TValue> m_transform;
    CValueVector m_window;
    double m_windowLength;
};

// ---------------------------------------------------------------------------

namespace FFTAnalysisDetail {
const double kLn10 = 2.302585092994046;
const double kTwoPi = 6.283185307179586;
// Bin counts beyond this are not a spectrum any display can use; the bound
// keeps a wild frequency ratio from overflowing the conversion to int.
const double kMaxBins = 16777216.0;
} // namespace FFTAnalysisDetail

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Tavrel

TAVREL_BEGIN_WIDE_LANES

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Algorithm {
namespace FFTAnalysisDetail {

// TransformFrame's smoothing of the bins from k on, four at a time while
// they lie below `inside`, each lane with the two-double form's steps (the
// power, the sum of the squares in that order, rounded to float, scaled,
// smoothed with its side's coefficient, stored with subnormals as 0); the
// next bin is returned. Only where WideLanes() allows.
inline int SmoothBinsWide(const double* a, float* smoothed, int k, int inside, double scale, float attack,
                          float release)
{
    const __m256d scales = _mm256_set1_pd(scale);
    const __m256d attackLanes = _mm256_set1_pd(attack);
    const __m256d releaseLanes = _mm256_set1_pd(release);
    const __m128i exponent = _mm_set1_epi32(0x7F800000);
    for (; k + 4 <= inside; k += 4)
    {
        const __m256d first = _mm256_loadu_pd(a + 2 * k);
        const __m256d second = _mm256_loadu_pd(a + 2 * k + 4);
        // The sums come as bins k, k + 2, k + 1, k + 3.
        const __m256d sums = _mm256_permute4x64_pd(
            _mm256_hadd_pd(_mm256_mul_pd(first, first), _mm256_mul_pd(second, second)), 0xD8);
        const __m256d p = _mm256_mul_pd(_mm256_cvtps_pd(_mm256_cvtpd_ps(sums)), scales);
        const __m256d before = _mm256_cvtps_pd(_mm_loadu_ps(smoothed + k));
        const __m256d rising = _mm256_cmp_pd(p, before, _CMP_GE_OQ);
        const __m256d c = _mm256_blendv_pd(releaseLanes, attackLanes, rising);
        const __m128 stored = _mm256_cvtpd_ps(_mm256_add_pd(p, _mm256_mul_pd(c, _mm256_sub_pd(before, p))));
        const __m128i tiny = _mm_cmpeq_epi32(_mm_and_si128(_mm_castps_si128(stored), exponent), _mm_setzero_si128());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(smoothed + k), _mm_andnot_si128(tiny, _mm_castps_si128(stored)));
    }
    return k;
}

// AddSamples' windowing of contiguous float samples in[i] into
// buffer[p] = window[p] x in[i], four at a time while i + 4 <= run; the
// samples done are returned (p moves with i). Only where WideLanes()
// allows.
inline int WindowRunWide(const float* in, const double* window, double* buffer, int i, int p, int run)
{
    const int first = i;
    for (; i + 4 <= run; i += 4, p += 4)
        _mm256_storeu_pd(buffer + p, _mm256_mul_pd(_mm256_loadu_pd(window + p), _mm256_cvtps_pd(_mm_loadu_ps(in + i))));
    return i - first;
}

} // namespace FFTAnalysisDetail
} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Tavrel

TAVREL_END_WIDE_LANES

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Algorithm {

template <class TSample, class TValue, class TTable>
TFFTAnalyzer<TSample, TValue, TTable>::TFFTAnalyzer()
    : m_releaseMemory(true), m_phase(0.0), m_attackCoeff(0.0f), m_releaseCoeff(0.0f), m_releaseTime(0.0),
      m_frameSize(0), m_floor(-120.0), m_absThreshold(Math::FunctionsLibrary::FromdB(-120.0)), m_relThreshold(0.0),
      m_peakDecay(0.0), m_absThresholdOn(false), m_relThresholdOn(false), m_curvesChanged(true),
      m_samplesSinceUpdate(0), m_windowLength(0.0)
{
}

template <class TSample, class TValue, class TTable>
TFFTAnalyzer<TSample, TValue, TTable>::TFFTAnalyzer(const TFFTAnalyzer& other)
    : m_releaseMemory(other.m_releaseMemory), m_phase(other.m_phase), m_smoothedPower(other.m_smoothedPower),
      m_instantSpectrum(other.m_instantSpectrum), m_maxSpectrum(other.m_maxSpectrum),
      m_attackCoeff(other.m_attackCoeff), m_releaseCoeff(other.m_releaseCoeff), m_releaseTime(other.m_releaseTime),
      m_frameSize(other.m_frameSize), m_floor(other.m_floor), m_absThreshold(other.m_absThreshold),
      m_relThreshold(other.m_relThreshold), m_peakDecay(other.m_peakDecay), m_absThresholdOn(other.m_absThresholdOn),
      m_relThresholdOn(other.m_relThresholdOn), m_curvesChanged(other.m_curvesChanged),
      m_samplesSinceUpdate(other.m_samplesSinceUpdate), m_frames(other.m_frames), m_transform(other.m_transform),
      m_window(other.m_window), m_windowLength(other.m_windowLength)
{
}

template <class TSample, class TValue, class TTable>
void TFFTAnalyzer<TSample, TValue, TTable>::SetCurveValue(TTable& table, int index, TValue value)
{
    TValue* storage = table.GetValues();
    const int count = table.GetCount();
    storage[index + 1] = value;
    if (index == 0)
        storage[0] = value;
    if (index == count - 1)
    {
        storage[count + 1] = value;
        storage[count + 2] = value;
    }
}

template <class TSample, class TValue, class TTable>
void TFFTAnalyzer<TSample, TValue, TTable>::FillCurve(TTable& table, TValue value)
{
    TValue* storage = table.GetValues();
    const int size = table.GetCount() + 3;
    for (int i = 0; i < size; ++i)
        storage[i] = value;
}

template <class TSample, class TValue, class TTable>
float TFFTAnalyzer<TSample, TValue, TTable>::StoredPower(double power)
{
    // A power whose exponent bits are all zero (zero or subnormal) is stored
    // as +0, so that no denormal lingers in the smoothing state.
    const float stored = static_cast<float>(power);
    std::uint32_t bits;
    std::memcpy(&bits, &stored, sizeof(bits));
    if ((bits & 0x7F800000u) == 0)
        return 0.0f;
    return stored;
}

template <class TSample, class TValue, class TTable>
void TFFTAnalyzer<TSample, TValue, TTable>::RestartFrames()
{
    const int count = m_frames.GetSize();
    for (int k = 0; k < count; ++k)
    {
        CFFTLocalData& frame = m_frames[k];
        const int size = frame.buffer.GetSize();
        const long long start = (-static_cast<long long>(k) * size) / count;
        // The offset is held within a range a position can take.
        double offset = size * m_phase;
        if (!(offset > -1e9))
            offset = offset < 0.0 ? -1e9 : 0.0;
        if (offset > 1e9)
            offset = 1e9;
        long long position = start - static_cast<long long>(offset);
        // A phase outside 0..1 must still leave a position the buffer holds.
        if (size > 0 && position >= size)
            position %= size;
        frame.position = static_cast<int>(position);
    }
}

template <class TSample, class TValue, class TTable>
void TFFTAnalyzer<TSample, TValue, TTable>::SetParameters(double sampleRate, int frameSize, double attack,
                                                          double release, int framesCount, double maxFrequency)
{
    using namespace FFTAnalysisDetail;
    if (framesCount < 1)
        framesCount = 1;
    if (frameSize < 0)
        frameSize = 0;
    const int n = frameSize;

    bool sizeChanged = false;
    if (framesCount != m_frames.GetSize() || n != m_frameSize)
    {
        m_curvesChanged = true;
        sizeChanged = n != m_frameSize;
        m_frameSize = n;
        m_frames.SetSize(framesCount, m_releaseMemory);
        for (int k = 0; k < framesCount; ++k)
        {
            m_frames[k].buffer.SetSize(n, m_releaseMemory);
            m_frames[k].position = static_cast<int>((-static_cast<long long>(k) * n) / framesCount);
        }
        if (m_transform.GetCount() != n)
            m_transform.SetCount(n);
        if (m_window.GetSize() != n)
        {
            m_window.SetSize(n, m_releaseMemory);
            for (int j = 0; j < n; ++j)
                m_window[j] = n > 1 ? 0.5 - 0.5 * std::cos(kTwoPi * j / (n - 1)) : 1.0;
            m_windowLength = n;
        }
    }

    double bins = sampleRate > 0.0 ? static_cast<double>(n) * maxFrequency / sampleRate + 0.5 : 0.0;
    if (!(bins >= 0.0))
        bins = 0.0;
    if (bins > kMaxBins)
        bins = kMaxBins;
    const int binsCount = static_cast<int>(bins) + 1;
    if (binsCount != m_instantSpectrum.GetTable().GetCount())
    {
        m_curvesChanged = true;
        const double maxX = n > 1 ? binsCount * sampleRate / (n - 1) : 0.0;
        TTable& instant = m_instantSpectrum.GetTable();
        TTable& peak = m_maxSpectrum.GetTable();
        instant.SetCount(binsCount);
        peak.SetCount(binsCount);
        instant.SetMax(maxX);
        peak.SetMax(maxX);
        m_smoothedPower.SetSize(binsCount, m_releaseMemory);
        FillCurve(instant, m_floor);
        FillCurve(peak, m_floor);
        for (int k = 0; k < binsCount; ++k)
            m_smoothedPower[k] = 0.0f;
    }

    m_releaseTime = release;
    const double frames = static_cast<double>(framesCount);
    m_releaseCoeff = release != 0.0 ? static_cast<float>(std::exp(-kLn10 * n / (0.5 * frames * release))) : 0.0f;
    m_attackCoeff = attack != 0.0 ? static_cast<float>(std::exp(-kLn10 * n / (0.5 * frames * attack))) : 0.0f;

    if (sizeChanged)
    {
        const int binsNow = m_smoothedPower.GetSize();
        for (int k = 0; k < binsNow; ++k)
            m_smoothedPower[k] = 0.0f;
        RestartFrames();
        m_samplesSinceUpdate = 0;
        m_curvesChanged = true;
        TTable& instant = m_instantSpectrum.GetTable();
        TTable& peak = m_maxSpectrum.GetTable();
        const int size = instant.GetCount() + 3;
        for (int i = 0; i < size; ++i)
            peak.GetValues()[i] = instant.GetValues()[i];
    }
}

template <class TSample, class TValue, class TTable>
void TFFTAnalyzer<TSample, TValue, TTable>::SetAbsThreshold(double power)
{
    if (power != m_absThreshold || !m_absThresholdOn)
        m_curvesChanged = true;
    m_absThreshold = power;
    m_absThresholdOn = true;
}

template <class TSample, class TValue, class TTable>
void TFFTAnalyzer<TSample, TValue, TTable>::SetRelThreshold(double fraction)
{
    if (fraction != m_relThreshold || !m_relThresholdOn)
        m_curvesChanged = true;
    m_relThreshold = fraction;
    m_relThresholdOn = true;
}

template <class TSample, class TValue, class TTable>
void TFFTAnalyzer<TSample, TValue, TTable>::SetFloor(double floor)
{
    if (floor != m_floor)
        m_curvesChanged = true;
    m_floor = floor;
}

template <class TSample, class TValue, class TTable>
void TFFTAnalyzer<TSample, TValue, TTable>::TransformFrame(CFFTLocalData& frame)
{
    TValue* a = frame.buffer.GetData();
    m_transform.Forward(a);

    const int n = m_frameSize;
    const int halfN = n / 2;
    const int bins = m_smoothedPower.GetSize();
    const int last = halfN + 1 < bins ? halfN + 1 : bins;
    const double scale = 4.0 / (m_windowLength * m_windowLength);
    int k = 0;
    if constexpr (std::is_same<TValue, double>::value)
    {
        // The bins inside the spectrum two at a time, each lane with the
        // steps below: the power rounded to float, scaled, smoothed with
        // its side's coefficient and stored.
        const int inside = halfN < last ? halfN : last;
        const __m128d scales = _mm_set1_pd(scale);
        const __m128d attack = _mm_set1_pd(m_attackCoeff);
        const __m128d release = _mm_set1_pd(m_releaseCoeff);
        const __m128i exponent = _mm_set1_epi32(0x7F800000);
        float* smoothed = m_smoothedPower.GetData();
        if (last > 0)
            SmoothBin(0, static_cast<float>(a[0] * a[0]), scale);
        k = 1;
        if (Lanes::WideLanes())
            k = FFTAnalysisDetail::SmoothBinsWide(a, smoothed, k, inside, scale, m_attackCoeff, m_releaseCoeff);
        for (; k + 2 <= inside; k += 2)
        {
            const __m128d first = _mm_loadu_pd(a + 2 * k);
            const __m128d second = _mm_loadu_pd(a + 2 * k + 2);
            const __m128d squares0 = _mm_mul_pd(first, first);
            const __m128d squares1 = _mm_mul_pd(second, second);
            const __m128d sums = _mm_add_pd(_mm_unpacklo_pd(squares0, squares1), _mm_unpackhi_pd(squares0, squares1));
            const __m128d p = _mm_mul_pd(_mm_cvtps_pd(_mm_cvtpd_ps(sums)), scales);
            const __m128d before =
                _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(smoothed + k))));
            const __m128d rising = _mm_cmpge_pd(p, before);
            const __m128d c = _mm_or_pd(_mm_and_pd(rising, attack), _mm_andnot_pd(rising, release));
            const __m128 stored = _mm_cvtpd_ps(_mm_add_pd(p, _mm_mul_pd(c, _mm_sub_pd(before, p))));
            const __m128i tiny = _mm_cmpeq_epi32(_mm_and_si128(_mm_castps_si128(stored), exponent), _mm_setzero_si128());
            _mm_storel_epi64(reinterpret_cast<__m128i*>(smoothed + k),
                             _mm_andnot_si128(tiny, _mm_castps_si128(stored)));
        }
    }
    for (; k < last; ++k)
    {
        double raw;
        if (k == 0)
            raw = static_cast<float>(a[0] * a[0]);
        else if (k < halfN)
            raw = static_cast<float>(a[2 * k] * a[2 * k] + a[2 * k + 1] * a[2 * k + 1]);
        else
            raw = a[1] * a[1];
        SmoothBin(k, raw, scale);
    }
}

template <class TSample, class TValue, class TTable>
void TFFTAnalyzer<TSample, TValue, TTable>::SmoothBin(int k, double raw, double scale)
{
    const double p = raw * scale;
    const double s = m_smoothedPower[k];
    const double c = p >= s ? m_attackCoeff : m_releaseCoeff;
    m_smoothedPower[k] = StoredPower(p + c * (s - p));
}

template <class TSample, class TValue, class TTable>
void TFFTAnalyzer<TSample, TValue, TTable>::AddSample(TSample x)
{
    ++m_samplesSinceUpdate;
    const int n = m_frameSize;
    if (n <= 0)
        return;
    const int count = m_frames.GetSize();
    const TValue value = static_cast<TValue>(x);
    for (int k = 0; k < count; ++k)
    {
        CFFTLocalData& frame = m_frames[k];
        const int p = frame.position;
        if (p >= 0)
            frame.buffer[p] = m_window[p] * value;
        frame.position = p + 1;
        if (frame.position == n)
        {
            m_curvesChanged = true;
            frame.position = 0;
            TransformFrame(frame);
        }
    }
}

template <class TSample, class TValue, class TTable>
void TFFTAnalyzer<TSample, TValue, TTable>::AddSamples(const TSample* data, long long stride, int count)
{
    if (count <= 0)
        return;
    m_samplesSinceUpdate += count;
    const int n = m_frameSize;
    if (n <= 0)
        return;
    const int frames = m_frames.GetSize();
    const TValue* window = m_window.GetData();
    const bool wide = Lanes::WideLanes();
    int done = 0;
    while (done < count)
    {
        // The samples up to and including the next one that completes a
        // frame: no transform falls inside the run, so the frames can take
        // it one after the other. A transform reads and writes only its own
        // frame's buffer and the shared results, which no write of a sample
        // touches, so transforming after every frame's writes of the last
        // sample gives what transforming in between would.
        int run = count - done;
        for (int k = 0; k < frames; ++k)
        {
            const long long left = static_cast<long long>(n) - m_frames[k].position;
            if (left > 0 && left < run)
                run = static_cast<int>(left);
        }
        const TSample* in = data + done * stride;
        for (int k = 0; k < frames; ++k)
        {
            CFFTLocalData& frame = m_frames[k];
            TValue* buffer = frame.buffer.GetData();
            int p = frame.position;
            int i = 0;
            // A frame waiting for its start skips samples without writing.
            for (; i < run && p < 0; ++i)
                ++p;
            if constexpr (std::is_same<TValue, double>::value && std::is_same<TSample, float>::value)
            {
                // Two samples at a time from contiguous input: each widened
                // exactly, then windowed.
                if (stride == 1 && wide && p >= 0)
                {
                    const int done4 = FFTAnalysisDetail::WindowRunWide(in, window, buffer, i, p, run);
                    i += done4;
                    p += done4;
                }
                if (stride == 1)
                    for (; i + 2 <= run; i += 2, p += 2)
                    {
                        const __m128 pair = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i)));
                        _mm_storeu_pd(buffer + p, _mm_mul_pd(_mm_loadu_pd(window + p), _mm_cvtps_pd(pair)));
                    }
            }
            for (; i < run; ++i, ++p)
                buffer[p] = window[p] * static_cast<TValue>(in[i * stride]);
            frame.position = p;
        }
        done += run;
        for (int k = 0; k < frames; ++k)
        {
            CFFTLocalData& frame = m_frames[k];
            if (frame.position == n)
            {
                m_curvesChanged = true;
                frame.position = 0;
                TransformFrame(frame);
            }
        }
    }
}

template <class TSample, class TValue, class TTable>
void TFFTAnalyzer<TSample, TValue, TTable>::SkipSamples(int count)
{
    if (count <= 0)
        return;
    m_samplesSinceUpdate += count;
    const int n = m_frameSize;
    if (n <= 0)
        return;
    const int frames = m_frames.GetSize();
    for (int k = 0; k < frames; ++k)
    {
        CFFTLocalData& frame = m_frames[k];
        long long p = frame.position;
        long long remaining = count;
        if (p < 0)
        {
            // Waiting: only the position moves until the frame starts.
            const long long wait = -p;
            if (remaining < wait)
            {
                frame.position = static_cast<int>(p + remaining);
                continue;
            }
            remaining -= wait;
            p = 0;
        }
        // Silence is written from the current position on, wrapping at the
        // end of the frame; a skip of a whole frame or more clears it all.
        TValue* buffer = frame.buffer.GetData();
        if (remaining >= n)
        {
            for (int j = 0; j < n; ++j)
                buffer[j] = TValue(0);
        }
        else
        {
            for (long long j = 0; j < remaining; ++j)
                buffer[(p + j) % n] = TValue(0);
        }
        frame.position = static_cast<int>((p + remaining) % n);
    }
}

template <class TSample, class TValue, class TTable>
bool TFFTAnalyzer<TSample, TValue, TTable>::UpdateCurves()
{
    using Math::FunctionsLibrary;
    if (!m_curvesChanged)
        return false;
    m_curvesChanged = false;

    const double floorPower = FunctionsLibrary::FromdB(2.0 * m_floor);
    double threshold = floorPower;
    if (m_absThresholdOn && m_absThreshold > threshold)
        threshold = m_absThreshold;

    const int bins = m_smoothedPower.GetSize();
    if (m_relThresholdOn)
    {
        double peak = 0.0;
        for (int k = 0; k < bins; ++k)
            if (m_smoothedPower[k] > peak)
                peak = m_smoothedPower[k];
        const double floorPowerSingle = static_cast<float>(floorPower);
        if (floorPowerSingle > peak)
            peak = floorPowerSingle;
        // Without any power at all there is no level to be relative to.
        if (peak > 0.0)
        {
            const double level =
                (FunctionsLibrary::TodB(peak) - 2.0 * m_floor) * m_relThreshold + 2.0 * m_floor;
            double relative = FunctionsLibrary::FromdB(level);
            // A fraction of at most 1 never sets the threshold above the
            // highest bin; the clamp only takes back the rounding of the
            // decibel round trip, so that a fraction of 1 keeps that bin.
            if (relative > peak)
                relative = peak;
            if (relative > threshold)
                threshold = relative;
        }
    }

    const double decay = m_peakDecay * m_samplesSinceUpdate;
    TTable& instant = m_instantSpectrum.GetTable();
    TTable& peakHold = m_maxSpectrum.GetTable();
    const TValue* held = peakHold.GetSamples();
    const auto show = [&](int k, double v) {
        double maxValue = held[k] - decay;
        if (v > maxValue)
            maxValue = v;
        SetCurveValue(peakHold, k, static_cast<TValue>(maxValue));
        SetCurveValue(instant, k, static_cast<TValue>(v));
    };
    // A power of 0 shows the floor even when the floor is so low that its
    // power (the threshold) is 0 too: never minus infinity.
    const auto level = [&](double p) {
        return (p >= threshold && p > 0.0) ? 0.5 * FunctionsLibrary::TodB(p) : m_floor;
    };
    // 10 log10 p for two bins at a time through the lanes' logarithm, where
    // both show a level and lie in its range: within about 5e-12 dB of the
    // library's value, for a display a thousand bins wide that the effect
    // refreshes after every block.
    namespace L = Lanes;
    const __m128d lowest = _mm_set1_pd(threshold);
    const __m128d decibelsPerNeper = _mm_set1_pd(4.3429448190325175); // 10 / ln 10
    int k = 0;
    for (; k + 1 < bins; k += 2)
    {
        const double p0 = m_smoothedPower[k];
        const double p1 = m_smoothedPower[k + 1];
        const __m128d p = _mm_set_pd(p1, p0);
        const __m128d lanes =
            _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(p, lowest), _mm_cmpgt_pd(p, _mm_setzero_pd())), L::LogRange(p));
        if (_mm_movemask_pd(lanes) == 3)
        {
            alignas(16) double v[2];
            _mm_store_pd(v, _mm_mul_pd(L::Log(p), decibelsPerNeper));
            show(k, v[0]);
            show(k + 1, v[1]);
        }
        else
        {
            show(k, level(p0));
            show(k + 1, level(p1));
        }
    }
    if (k < bins)
        show(k, level(m_smoothedPower[k]));
    m_samplesSinceUpdate = 0;
    return true;
}

template <class TSample, class TValue, class TTable>
void TFFTAnalyzer<TSample, TValue, TTable>::Reset()
{
    const int bins = m_smoothedPower.GetSize();
    for (int k = 0; k < bins; ++k)
        m_smoothedPower[k] = 0.0f;
    RestartFrames();
    m_samplesSinceUpdate = 0;
    m_curvesChanged = true;
}

template <class TSample, class TValue, class TTable>
int TFFTAnalyzer<TSample, TValue, TTable>::GetTailSize() const
{
    const double level = std::fabs(m_floor);
    // Both parts are held below a bound that the sum cannot overflow.
    const double bound = 1e9;
    double releasePart = 0.05 * level * m_releaseTime;
    if (!(releasePart < bound))
        releasePart = releasePart > 0.0 ? bound : 0.0;
    const double decayPart = m_peakDecay > 1e-5 ? (level / m_peakDecay < bound ? level / m_peakDecay : bound) : 0.0;
    const int longest = static_cast<int>(releasePart > decayPart ? releasePart : decayPart);
    return longest + 2 * m_frameSize;
}

// The engine of the spectrum analyser.
typedef TFFTAnalyzer<float, double, Core::CConstrainedSplineFloat64Table> CFFTAnalyzer;

extern template class TFFT<double>;
extern template class TFFTAnalyzer<float, double, Core::CConstrainedSplineFloat64Table>;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
