#pragma once

// The data behind the distortion core's five display curves:
//
//   0 "Input Waveform"  the recent input (0.2 s), a ring of points written
//                       once per frame, published through a copy;
//   1 "Input Values"    how often each input value occurred in the last
//                       0.2 s (all channels), normalised to a peak of 1;
//   2 "Response"        the designed curve without drive;
//   3 "Full Response"   the complete transfer applied to the signal;
//   4 "Output Values"   the same count as 1 for the shaped values.
//
// The histograms and the ring are filled on the audio thread, per sample and
// per frame, in constant time and without allocating. What the editor reads
// are copies: UpdateOutputData (run by the framework when it publishes
// outputs, under its outputs lock) copies the histograms, the ring and the
// two response curves into the published objects and raises their dirty
// flags. The objects the audio thread keeps rewriting (the processing
// transfer function changes its shape amount every frame and its curves every
// sample of a ramp) are therefore never handed out themselves.
//
// Sizing (at initialisation) is the only step that allocates; publications
// copy into storage of the same size.

#include "audio/dsp/FilterProperties.h"
#include "audio/filters/GainFilter.h"
#include "effect/Oversampling.h"
#include "effect/TransferCurve.h"
#include "foundation/core/CircularBuffer.h"
#include "math/Histogram.h"
#include "math/LookupTable.h"
#include "math/LookupTableFunctions.h"

#include <emmintrin.h>

#include <cstdint>
#include <type_traits>

namespace PluginsFilters {

// A histogram of the values of the last `window` + 1 samples over [-1, 1] in
// 151 bins (nearest bin; beyond the range in the end bins; not-a-number in
// bin 0), offered as gain x count.
//
// The window is kept exactly as sized: the history ring is always larger
// than the window (the smallest power of two above it), so the entry that
// leaves the window is never the one written just before.
class CValueHistogram
{
public:
    typedef Tavrel::Core::CNearestFloat32Table CTable;
    typedef Tavrel::Math::THistogram<CTable> CHistogram;

    static constexpr int kBinsCount = 151;
    static constexpr float kMin = -1.0f;
    static constexpr float kMax = 1.0f;

    // 151 zero bins over [-1, 1], gain 1, one empty history entry, window 0
    // (nothing is counted until SetWindow).
    CValueHistogram();
    // A fresh histogram: the core's copies start counting anew.
    CValueHistogram(const CValueHistogram&) = delete;
    CValueHistogram& operator=(const CValueHistogram&) = delete;

    // The ring size used for a window: the smallest power of two above it
    // (0 gives 1, 1 gives 2, 2 gives 4, 17640 gives 32768).
    static int CapacityFor(int window);
    // The bin a value falls in (single precision, as counted).
    static int BinOf(double value)
    {
        // Limiting before the conversion gives the same bin as converting first
        // and keeps huge values clear of the float range.
        if (!(value >= static_cast<double>(kMin)))
            value = kMin; // below the range, or not a number
        else if (value > static_cast<double>(kMax))
            value = kMax;
        const float v = static_cast<float>(value);
        const float scale = static_cast<float>(kBinsCount - 1) / (kMax - kMin);
        const int bin = static_cast<int>((v - kMin) * scale + 0.5f);
        return bin < kBinsCount ? bin : kBinsCount - 1;
    }

    // Sets the window (negative counts as 0); the ring is reallocated only
    // when its size changes; every history entry becomes empty. Bins stay.
    void SetWindow(int window);
    // Every bin 0 and every history entry empty; the window stays.
    void Clear();

    // Counts one value and drops the one that leaves the window. Nothing is
    // counted while the window is 0.
    void Add(double value)
    {
        if (m_window == 0)
            return;
        const int bin = BinOf(value);
        float* bins = m_histogram.GetTable().GetSamples();
        bins[bin] += 1.0f;
        const int position = m_history.GetPosition();
        const int old = m_history[position - m_window];
        if (old >= 0)
            bins[old] -= 1.0f;
        m_history.SetPosition(position + 1);
        m_history[position + 1] = bin;
    }

    // Add (first), then Add (second): the same bins and history, with both
    // bins found side by side in one register's lanes. (The ring is larger
    // than the window, so neither value leaving the window is one written
    // here.)
    void AddPair(double first, double second)
    {
        if (m_window == 0)
            return;
        int firstBin;
        int secondBin;
        BinsOf(first, second, firstBin, secondBin);
        float* bins = m_histogram.GetTable().GetSamples();
        const int position = m_history.GetPosition();
        const int firstOld = m_history[position - m_window];
        const int secondOld = m_history[position + 1 - m_window];
        bins[firstBin] += 1.0f;
        if (firstOld >= 0)
            bins[firstOld] -= 1.0f;
        bins[secondBin] += 1.0f;
        if (secondOld >= 0)
            bins[secondOld] -= 1.0f;
        m_history[position + 1] = firstBin;
        m_history[position + 2] = secondBin;
        m_history.SetPosition(position + 2);
    }

    // Add of the values whose bins (BinOf) are given, frame after frame:
    // bins[c][s] for the channels c below `channels` and the frames s below
    // `frames`, in the order (s, c), the same bins and history.
    void AddBins(const int* const* bins, int channels, int frames)
    {
        if (m_window == 0)
            return;
        float* counts = m_histogram.GetTable().GetSamples();
        int* history = m_history.GetData();
        const int mask = m_history.GetMask();
        int position = m_history.GetPosition();
        // The entry that leaves the window follows the one written, window
        // entries behind.
        int leaving = (position - m_window) & mask;
        const auto add = [&](int bin) {
            counts[bin] += 1.0f;
            const int old = history[leaving];
            if (old >= 0)
                counts[old] -= 1.0f;
            leaving = (leaving + 1) & mask;
            position = (position + 1) & mask;
            history[position] = bin;
        };
        if (channels == 2)
        {
            const int* first = bins[0];
            const int* second = bins[1];
            int s = 0;
            while (s < frames)
            {
                // The frames whose entries neither wrap the ring (leaving
                // nor written) take the same steps on plain pointers.
                int stretch = frames - s;
                const int beforeLeavingWraps = (mask + 1 - leaving) / 2;
                const int beforeWrittenWraps = (mask - position) / 2;
                stretch = stretch < beforeLeavingWraps ? stretch : beforeLeavingWraps;
                stretch = stretch < beforeWrittenWraps ? stretch : beforeWrittenWraps;
                if (stretch == 0)
                {
                    add(first[s]);
                    add(second[s]);
                    ++s;
                    continue;
                }
                const int* out = history + leaving;
                int* in = history + position + 1;
                // Once no entry is empty, every leaving entry holds a bin.
                const auto stretchOf = [&](auto full) {
                    for (int k = 0; k < stretch; ++k, ++s)
                    {
                        const int a = first[s];
                        counts[a] += 1.0f;
                        const int oldA = out[2 * k];
                        if (full || oldA >= 0)
                            counts[oldA] -= 1.0f;
                        in[2 * k] = a;
                        const int b = second[s];
                        counts[b] += 1.0f;
                        const int oldB = out[2 * k + 1];
                        if (full || oldB >= 0)
                            counts[oldB] -= 1.0f;
                        in[2 * k + 1] = b;
                    }
                };
                if (m_written >= mask + 1)
                    stretchOf(std::true_type());
                else
                    stretchOf(std::false_type());
                leaving = (leaving + 2 * stretch) & mask;
                position += 2 * stretch;
            }
        }
        else
        {
            for (int s = 0; s < frames; ++s)
                for (int c = 0; c < channels; ++c)
                    add(bins[c][s]);
        }
        m_history.SetPosition(position);
        const long long written = static_cast<long long>(channels) * frames;
        const int room = mask + 1 - m_written;
        m_written += written < room ? static_cast<int>(written) : room;
    }

    // BinOf of both values, in the two lanes of one register: the same
    // limits (maximum with the bottom first, which gives the bottom for
    // not-a-number as BinOf's first test does), the same conversion to
    // single precision and the same float arithmetic.
    static void BinsOf(double first, double second, int& firstBin, int& secondBin)
    {
        __m128d v = _mm_set_pd(second, first);
        v = _mm_min_pd(_mm_max_pd(v, _mm_set1_pd(static_cast<double>(kMin))), _mm_set1_pd(static_cast<double>(kMax)));
        const float scale = static_cast<float>(kBinsCount - 1) / (kMax - kMin);
        const __m128 shifted = _mm_sub_ps(_mm_cvtpd_ps(v), _mm_set1_ps(kMin));
        const __m128i bin = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(shifted, _mm_set1_ps(scale)), _mm_set1_ps(0.5f)));
        firstBin = _mm_cvtsi128_si32(bin);
        secondBin = _mm_cvtsi128_si32(_mm_shuffle_epi32(bin, 1));
        if (firstBin >= kBinsCount)
            firstBin = kBinsCount - 1;
        if (secondBin >= kBinsCount)
            secondBin = kBinsCount - 1;
    }

    // gain = 1 / the largest bin, 0 when every bin is 0.
    void Normalize();

    // The bins and gain of `other` (a histogram of the same bins), and with
    // `history` its history, write position and window too: this histogram
    // then counts on as `other` would. Allocates nothing between two
    // histograms of one display.
    void CopyFrom(const CValueHistogram& other, bool history);

    const CTable& GetTable() const { return m_histogram.GetTable(); }
    double GetGain() const { return m_histogram.GetGain(); }
    // gain x count at x.
    const Tavrel::Math::IFunction& GetFunction() const { return m_histogram.GetFunction(); }
    int GetWindow() const { return m_window; }
    int GetCapacity() const { return m_history.GetCount(); }
    const Tavrel::Core::TCircularBuffer<int>& GetHistory() const { return m_history; }

private:
    // Bins, gain and their product; the history is kept here, beside it.
    CHistogram m_histogram;
    Tavrel::Core::TCircularBuffer<int> m_history;
    int m_window;
    // The entries AddBins wrote since the history was last emptied, up to
    // its capacity (the other writes are not counted): at the capacity no
    // entry is empty.
    int m_written = 0;
};

// The core's display data and the published curves.
class CDrevakCoreDisplay
{
public:
    typedef Tavrel::Core::CNearestFloat32Table CTable;
    typedef Tavrel::Math::TCircularLUTFunction<CTable> CWaveform;
    typedef DrevakCoreCurves::CAsymWaveShapingFunction CResponse;
    typedef DrevakCoreCurves::CTransferFunction CFullResponse;
    typedef Tavrel::Audio::DSP::CDirtyFlags CDirtyFlags;
    typedef Tavrel::Audio::DSP::Filters::TFunctionPointers<5> CCurves;

    // Length of the waveform and of the histograms' window, in seconds.
    static constexpr double kWindowSeconds = 0.2;
    static constexpr int kCurvesCount = 5;

    // Fresh histograms (window 0), an empty ring, empty copies, identity
    // response curves, 5 clear dirty flags; the curve list linked.
    CDrevakCoreDisplay();
    // The copy of a core: fresh histograms, ring and display copies, sized
    // again by the copy's initialisation; the dirty flags and the published
    // response curves are copied.
    CDrevakCoreDisplay(const CDrevakCoreDisplay& other);
    CDrevakCoreDisplay& operator=(const CDrevakCoreDisplay&) = delete;
    ~CDrevakCoreDisplay();

    // Initialisation: trunc(rate x 0.2) points per channel; the histograms
    // count channels x points values; the ring holds the points over x from
    // -0.2 to 0. A ring made smaller starts writing at 0 again. The
    // published copies are sized alike, so publications do not allocate.
    void Size(double sampleRate, int channelsCount);
    // Reset: both histograms emptied (the ring keeps its points).
    void Clear();

    void AddInputValue(double value) { m_inputValues.Add(value); }
    void AddOutputValue(double value)
    {
        Diverge();
        m_outputValues.Add(value);
    }
    // Two values in order, as two calls of the one-value forms.
    void AddInputValues(double first, double second) { m_inputValues.AddPair(first, second); }
    void AddOutputValues(double first, double second)
    {
        Diverge();
        m_outputValues.AddPair(first, second);
    }
    // Both histograms, from the values' bins (CValueHistogram::AddBins).
    void AddInputBins(const int* const* bins, int channels, int frames)
    {
        m_inputValues.AddBins(bins, channels, frames);
    }
    void AddOutputBins(const int* const* bins, int channels, int frames)
    {
        Diverge();
        m_outputValues.AddBins(bins, channels, frames);
    }
    // AddOutputBins of the bins AddInputBins has just counted: the output
    // values were the input values.
    void AddOutputBinsOfInput(const int* const* bins, int channels, int frames)
    {
        if (!m_outputFollows)
            m_outputValues.AddBins(bins, channels, frames);
    }
    // WriteWaveform of values[0] to values[n - 1], in order.
    void WriteWaveformRun(const double* values, int n)
    {
        const int count = m_waveform.GetCount();
        if (count <= 0 || n <= 0)
            return;
        float* samples = m_waveform.GetTable().GetSamples();
        int index = m_waveform.GetCurrentIndex();
        for (int s = 0; s < n; ++s)
        {
            samples[index] = static_cast<float>(values[s]);
            ++index;
            if (index >= count)
                index -= count;
        }
        m_waveform.SetCurrentIndex(index);
        CountWaveformPoints(n, count);
    }
    // Appends one waveform point (single precision).
    void WriteWaveform(double value)
    {
        const int count = m_waveform.GetCount();
        if (count <= 0)
            return;
        int index = m_waveform.GetCurrentIndex();
        m_waveform.GetTable().GetSamples()[index] = static_cast<float>(value);
        ++index;
        if (index >= count)
            index -= count;
        m_waveform.SetCurrentIndex(index);
        CountWaveformPoints(1, count);
    }

    // Normalises both histograms and fixes the ring's read window (oldest
    // point at x = -0.2, newest at 0).
    void UpdateDisplayData();
    // Refreshes every published curve from the live data and the given
    // curves, and raises the 5 dirty flags.
    void UpdateOutputData(const CResponse& response, const CFullResponse& fullResponse);

    const Tavrel::Containers::IConstValueVector<const Tavrel::Math::IFunction&>& GetOutputCurves() const
    {
        return m_curves;
    }
    CDirtyFlags& GetOutputCurvesDirty() { return m_dirty; }

    // The live data.
    const CValueHistogram& GetInputValues() const { return m_inputValues; }
    const CValueHistogram& GetOutputValues() const
    {
        if (m_outputFollows)
            m_outputValues.CopyFrom(m_inputValues, true);
        return m_outputValues;
    }
    const CWaveform& GetWaveform() const { return m_waveform; }
    int GetPointsCount() const { return m_waveform.GetCount(); }

    // The published copies.
    const CWaveform& GetWaveformCopy() const { return m_waveformCopy; }
    const CScaledLUTFunction& GetInputValuesCopy() const { return m_inputValuesCopy; }
    const CScaledLUTFunction& GetOutputValuesCopy() const { return m_outputValuesCopy; }
    const CResponse& GetResponseCopy() const { return m_responseCopy; }
    const CFullResponse& GetFullResponseCopy() const { return m_fullResponseCopy; }

    // `target` takes the samples and range of `source`; within storage of the
    // same size without allocating.
    static void CopyTable(CTable& target, const CTable& source);

private:
    void LinkCurves();
    void CopyWaveform();
    // n more points written into a ring of `count` points since the last
    // publication (a ring's worth or more means every point).
    void CountWaveformPoints(int n, int count)
    {
        if (m_waveformUnpublished >= 0)
            m_waveformUnpublished = n < count - m_waveformUnpublished ? m_waveformUnpublished + n : count;
    }
    // The output histogram takes the input histogram's state when it
    // followed it: from now on it counts values of its own.
    void Diverge()
    {
        if (!m_outputFollows)
            return;
        m_outputValues.CopyFrom(m_inputValues, true);
        m_outputFollows = false;
    }

    CValueHistogram m_inputValues;
    // While the output values have been the input values ever since both
    // histograms were cleared, only the input histogram counts, and the
    // output histogram takes its state when it is read or stops following.
    mutable CValueHistogram m_outputValues;
    CWaveform m_waveform;
    CWaveform m_waveformCopy;
    // The ring points written since the copy last took the ring (the newest
    // ones, ending before the write index), or kWholeWaveform when the copy
    // must take the whole ring: publishing a small block copies only what
    // the block wrote.
    static constexpr int kWholeWaveform = -1;
    int m_waveformUnpublished;
    CScaledLUTFunction m_inputValuesCopy;
    CScaledLUTFunction m_outputValuesCopy;
    CResponse m_responseCopy;
    CFullResponse m_fullResponseCopy;
    CDirtyFlags m_dirty;
    CCurves m_curves; // points at the copies above
    // See m_outputValues.
    bool m_outputFollows;
};

} // namespace PluginsFilters
