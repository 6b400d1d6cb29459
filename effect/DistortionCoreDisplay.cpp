/*
 * Keeps the effect's display data and publishes copies of it: two value histograms, a waveform
 * ring and the response curves. The live histograms and ring are normalised and their window is
 * fixed by UpdateDisplayData; UpdateOutputData then copies them into the published members, which
 * are what the curve list points to, and raises the dirty flags. While the output histogram
 * follows the input's, its bins and gain are taken from the input histogram whenever they are
 * needed. Size sets the live and published sizes together, so it comes before publishing if that
 * is to stay a plain copy.
 */
#include "effect/DistortionCoreDisplay.h"

#include "audio/dsp/Filter.h"

#include <cstring>

namespace PluginsFilters {

namespace {

// The largest number of values a histogram window may hold: its ring (the
// next power of two above) stays within the ring class's largest size.
constexpr int kMaxWindow = (1 << 29) - 1;

} // namespace

// ---------------------------------------------------------------------------
// CValueHistogram

CValueHistogram::CValueHistogram() : m_window(0)
{
    CTable& table = m_histogram.GetTable();
    m_histogram.SetCount(kBinsCount);
    table.SetMin(kMin);
    table.SetMax(kMax);
    // -1 lies outside the bin indices, so an unused history slot cannot be mistaken for a recorded
    // bin.
    m_history.Fill(-1);
    m_written = 0;
}

// Returns the smallest power of two strictly above the window: 1000 gives 1024, but 1024 gives
// 2048. An empty window still gets one slot. The clamp bounds the doubling at 1 << 29, so the
// shift cannot overflow an int.
int CValueHistogram::CapacityFor(int window)
{
    if (window <= 0)
        return 1;
    if (window > kMaxWindow)
        window = kMaxWindow;
    int capacity = 1;
    while (capacity <= window)
        capacity <<= 1;
    return capacity;
}

// Empties the history for the new window, even when the capacity stays the same. The bins keep
// their counts here; Clear is what zeroes them.
void CValueHistogram::SetWindow(int window)
{
    if (window < 0)
        window = 0;
    if (window > kMaxWindow)
        window = kMaxWindow;
    const int capacity = CapacityFor(window);
    if (capacity != m_history.GetCount())
        m_history.SetCount(capacity);
    m_history.Fill(-1);
    m_written = 0;
    m_window = window;
}

// The window and its capacity stay as they are, and so does the gain, until the next Normalize.
void CValueHistogram::Clear()
{
    CTable& table = m_histogram.GetTable();
    float* bins = table.GetSamples();
    for (int i = 0; i < table.GetCount(); ++i)
        bins[i] = 0.0f;
    m_history.Fill(-1);
    m_written = 0;
}

void CValueHistogram::Normalize()
{
    // Published after every block: the largest bin is found four bins at a
    // time. The bins are counts (whole numbers, never not-a-number), so the
    // order of the comparisons cannot change the result.
    const CTable& table = m_histogram.GetTable();
    const float* bins = table.GetSamples();
    const int count = table.GetCount();
    __m128 largest4 = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= count; i += 4)
        largest4 = _mm_max_ps(largest4, _mm_loadu_ps(bins + i));
    // Folds four lanes into one: the first shuffle swaps the halves, the second swaps neighbours.
    // For {3, 7, 2, 5} the first step gives {3, 7, 3, 7} and the second {7, 7, 7, 7}, so the
    // lowest lane holds the largest.
    largest4 = _mm_max_ps(largest4, _mm_shuffle_ps(largest4, largest4, _MM_SHUFFLE(1, 0, 3, 2)));
    largest4 = _mm_max_ps(largest4, _mm_shuffle_ps(largest4, largest4, _MM_SHUFFLE(2, 3, 0, 1)));
    float largest = _mm_cvtss_f32(largest4);
    for (; i < count; ++i)
        if (bins[i] > largest)
            largest = bins[i];
    // Scales the fullest bin to 1: with a largest count of 8 the gain is 0.125, and a bin of 2
    // shows as 0.25. An empty histogram gets gain 0 instead of a division by zero.
    m_histogram.SetGain(largest != 0.0f ? 1.0 / static_cast<double>(largest) : 0.0);
}

// Without `history` only the bins and the gain are taken, and this histogram keeps its own window,
// ring and write count. That is enough for an output histogram that merely shows the input's
// values.
void CValueHistogram::CopyFrom(const CValueHistogram& other, bool history)
{
    if (this == &other)
        return;
    CTable& table = m_histogram.GetTable();
    const CTable& source = other.m_histogram.GetTable();
    if (table.GetCount() == source.GetCount())
        std::memcpy(table.GetSamples(), source.GetSamples(), sizeof(float) * static_cast<size_t>(table.GetCount()));
    else
        table = source;
    m_histogram.SetGain(other.m_histogram.GetGain());
    if (!history)
        return;
    if (m_history.GetCount() == other.m_history.GetCount())
    {
        std::memcpy(m_history.GetData(), other.m_history.GetData(),
                    sizeof(int) * static_cast<size_t>(m_history.GetCount()));
        m_history.SetPosition(other.m_history.GetPosition());
    }
    else
        m_history = other.m_history;
    m_window = other.m_window;
    m_written = other.m_written;
}

// ---------------------------------------------------------------------------
// CDrevakCoreDisplay

CDrevakCoreDisplay::CDrevakCoreDisplay()
    : m_waveformUnpublished(kWholeWaveform), m_dirty(kCurvesCount), m_outputFollows(true)
{
    LinkCurves();
}

// Only the response curves and dirty flags come from the source; histograms and waveform start
// fresh. The curve list must be linked again, because it holds addresses of this object's own
// members.
CDrevakCoreDisplay::CDrevakCoreDisplay(const CDrevakCoreDisplay& other)
    : m_waveformUnpublished(kWholeWaveform),
      m_responseCopy(other.m_responseCopy),
      m_fullResponseCopy(other.m_fullResponseCopy),
      m_dirty(other.m_dirty),
      m_outputFollows(true)
{
    LinkCurves();
}

CDrevakCoreDisplay::~CDrevakCoreDisplay() {}

void CDrevakCoreDisplay::LinkCurves()
{
    m_curves.SetPointer(0, &m_waveformCopy);
    m_curves.SetPointer(1, &m_inputValuesCopy.GetScaledFunction());
    m_curves.SetPointer(2, &m_responseCopy);
    m_curves.SetPointer(3, &m_fullResponseCopy);
    m_curves.SetPointer(4, &m_outputValuesCopy.GetScaledFunction());
}

void CDrevakCoreDisplay::Size(double sampleRate, int channelsCount)
{
    if (channelsCount < 0)
        channelsCount = 0;
    // Above the highest supported rate the histories keep that rate's size
    // (and so cover a shorter time).
    const double seconds = Tavrel::Audio::DSP::BufferSizingRate(sampleRate) * kWindowSeconds;
    // Despite its name, `seconds` is a number of samples here. It is compared as a double before
    // the cast, since converting a value outside int's range is undefined.
    int points = 0;
    if (seconds >= 1.0)
        points = seconds < static_cast<double>(kMaxWindow) ? static_cast<int>(seconds) : kMaxWindow;
    // points x channels stays within the largest window.
    if (channelsCount > 0 && points > kMaxWindow / channelsCount)
        points = kMaxWindow / channelsCount;
    // The window counts values, not frames: 2 channels of 1000 points need 2000. The limit above
    // keeps this product from overflowing.
    const int window = channelsCount * points;

    // (A following output histogram has the input's bins; both histories
    // are emptied alike.)
    if (m_outputFollows)
        m_outputValues.CopyFrom(m_inputValues, false);
    m_inputValues.SetWindow(window);
    m_outputValues.SetWindow(window);

    // The ring keeps its write index only while the index is inside it: a
    // smaller ring (a lower rate) starts again at 0.
    const int oldPoints = m_waveform.GetCount();
    m_waveform.SetCount(points);
    CTable& table = m_waveform.GetTable();
    table.SetMin(static_cast<float>(-kWindowSeconds));
    table.SetMax(0.0f);
    // With 0 points every index fails this test, so all three positions end at 0.
    if (m_waveform.GetCurrentIndex() < 0 || m_waveform.GetCurrentIndex() >= points)
        m_waveform.SetCurrentIndex(0);
    if (m_waveform.GetOffset() < 0 || m_waveform.GetOffset() >= points)
        m_waveform.SetOffset(0);
    if (m_waveform.GetLimit() < 0 || m_waveform.GetLimit() >= points)
        m_waveform.SetLimit(0);
    // Points that a larger ring adds start silent; the others keep theirs.
    float* samples = table.GetSamples();
    for (int i = oldPoints; i < points; ++i)
        samples[i] = 0.0f;

    // The published copies take their sizes now, so that publishing only
    // copies values.
    m_waveformCopy = m_waveform;
    // The assignment above has just copied the whole ring, so no point is left to publish.
    m_waveformUnpublished = 0;
    CopyTable(m_inputValuesCopy.GetTable(), m_inputValues.GetTable());
    CopyTable(m_outputValuesCopy.GetTable(), m_outputValues.GetTable());
}

// The waveform ring is left alone, and the published copies keep their old content until the next
// UpdateOutputData. Two empty histograms are equal, so the output may follow the input again.
void CDrevakCoreDisplay::Clear()
{
    m_inputValues.Clear();
    m_outputValues.Clear();
    m_outputFollows = true;
}

// The input is normalised first, so that a following output histogram receives the new gain along
// with the bins.
void CDrevakCoreDisplay::UpdateDisplayData()
{
    m_inputValues.Normalize();
    if (m_outputFollows)
        m_outputValues.CopyFrom(m_inputValues, false);
    else
        m_outputValues.Normalize();
    const int index = m_waveform.GetCurrentIndex();
    m_waveform.SetOffset(index);
    m_waveform.SetLimit(index);
}

void CDrevakCoreDisplay::UpdateOutputData(const CResponse& response, const CFullResponse& fullResponse)
{
    CopyTable(m_inputValuesCopy.GetTable(), m_inputValues.GetTable());
    m_inputValuesCopy.SetGain(m_inputValues.GetGain());
    if (m_outputFollows)
        m_outputValues.CopyFrom(m_inputValues, false);
    CopyTable(m_outputValuesCopy.GetTable(), m_outputValues.GetTable());
    m_outputValuesCopy.SetGain(m_outputValues.GetGain());
    CopyWaveform();
    m_responseCopy = response;
    m_fullResponseCopy = fullResponse;
    // Raised last, when every published copy already holds its new values.
    for (int i = 0; i < m_dirty.GetCount(); ++i)
        m_dirty.GetItem(i).SetDirty();
}

void CDrevakCoreDisplay::CopyWaveform()
{
    // Taken and zeroed before any exit, so each path below leaves nothing counted as unpublished.
    const int unpublished = m_waveformUnpublished;
    m_waveformUnpublished = 0;
    if (m_waveformCopy.GetCount() != m_waveform.GetCount() ||
        m_waveformCopy.GetTable().GetCount() != m_waveform.GetTable().GetCount())
    {
        m_waveformCopy = m_waveform;
        return;
    }
    CTable& target = m_waveformCopy.GetTable();
    const CTable& source = m_waveform.GetTable();
    const int count = source.GetCount();
    if (unpublished == kWholeWaveform || unpublished >= count)
        CopyTable(target, source);
    else if (unpublished > 0)
    {
        // The copy holds every other point already: only the newest ones,
        // which end just before the write index, and the guards move.
        float* to = target.GetSamples();
        const float* from = source.GetSamples();
        // The newest points may wrap round the ring's end. With 1000 points, write index 3 and 5
        // unpublished, `first` becomes -2, then 998: two points are copied from 998 on and the
        // other three from 0.
        int first = m_waveform.GetCurrentIndex() - unpublished;
        if (first < 0)
            first += count;
        const int head = count - first < unpublished ? count - first : unpublished;
        std::memcpy(to + first, from + first, sizeof(float) * static_cast<size_t>(head));
        if (head < unpublished)
            std::memcpy(to, from, sizeof(float) * static_cast<size_t>(unpublished - head));
        for (int i = 0; i < CTable::kLeadingGuardCount; ++i)
            target.GetValues()[i] = source.GetValues()[i];
        // The trailing guards start after the leading guards and all the samples, hence the offset
        // by both counts.
        for (int i = count + CTable::kLeadingGuardCount; i < count + CTable::kGuardCount; ++i)
            target.GetValues()[i] = source.GetValues()[i];
        target.SetMin(source.GetMin());
        target.SetMax(source.GetMax());
    }
    // Copied even when no point is new, since UpdateDisplayData moves the offset and the limit on
    // its own.
    m_waveformCopy.SetOffset(m_waveform.GetOffset());
    m_waveformCopy.SetCurrentIndex(m_waveform.GetCurrentIndex());
    m_waveformCopy.SetLimit(m_waveform.GetLimit());
}

// Tables of equal size are copied in place, guards included; otherwise the assignment gives the
// target the source's size.
void CDrevakCoreDisplay::CopyTable(CTable& target, const CTable& source)
{
    if (&target == &source)
        return;
    if (target.GetCount() != source.GetCount())
    {
        target = source;
        return;
    }
    const int values = source.GetCount() + CTable::kGuardCount;
    if (values > 0)
        std::memcpy(target.GetValues(), source.GetValues(), sizeof(float) * static_cast<size_t>(values));
    target.SetMin(source.GetMin());
    target.SetMax(source.GetMax());
}

} // namespace PluginsFilters
