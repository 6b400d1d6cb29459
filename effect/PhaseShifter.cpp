#include "effect/PhaseShifter.h"

#include <cstring>

namespace PluginsFilters {
namespace PhaseShifter {

void Size(CCascade& shifter, int channels, int maxOrder)
{
    shifter.SetChannelsCount(channels);
    // The shifter runs the all-pass sections only.
    shifter.SetOrder(0);
    shifter.SetAllPassOrder(maxOrder);
    shifter.SetChannelsOrder(maxOrder);
}

double HoldAngle(double w)
{
    return CCascade::HoldAngularFrequency(w);
}

int CRampRun::DesignColumns(int first, int count, bool last)
{
    // The records are designed where they stand unless the last one is
    // apart from them.
    const double* orders = m_orders + first;
    const double* angles = m_angles + first;
    if (last)
    {
        if (first + count != m_count - 1)
        {
            for (int i = 0; i < count; ++i)
            {
                m_designOrders[i] = m_orders[first + i];
                m_designAngles[i] = m_angles[first + i];
            }
            m_designOrders[count] = m_orders[m_count - 1];
            m_designAngles[count] = m_angles[m_count - 1];
            orders = m_designOrders;
            angles = m_designAngles;
        }
        ++count;
    }
    for (int g = 0; g < count; g += kLanes)
        Tavrel::Audio::DSP::Algorithm::DesignAllPassFrames(orders + g, angles + g,
                                                            count - g < kLanes ? count - g : kLanes,
                                                            m_designs + 1 + g, m_a + 1 + g, m_b + 1 + g, kColumns);
    for (int c = 1; c <= count; ++c)
        SpreadDesign(c);
    return count;
}

void CRampRun::KeepColumn(int column)
{
    m_designs[0] = m_designs[column];
    for (int k = 0; k < m_designs[column].sectionsCount; ++k)
    {
        m_a[k * kColumns] = m_a[k * kColumns + column];
        m_b[k * kColumns] = m_b[k * kColumns + column];
    }
    SpreadDesign(0);
}

bool CRampRun::Run(CCascade& shifter, const double* const* in, double* const* out, int channels, int frames)
{
    // Column 0: the shifter's own design.
    {
        const auto& own = shifter.GetAllPassSections();
        const int count = own.GetSize();
        for (int k = 0; k < count; ++k)
        {
            m_a[k * kColumns] = own[k].a;
            m_b[k * kColumns] = own[k].b;
        }
        CCascade::CAllPassFrame& design = m_designs[0];
        design.ceiling = 2 * count + (shifter.IsOdd() ? 1 : 0);
        design.sectionsCount = count;
        design.sectionWeight = shifter.GetSectionWeight();
        design.stageWeight = shifter.GetStageWeight();
        design.poleStep = shifter.GetPoleStep();
        design.firstOrder = shifter.GetFirstOrderCoefficients();
        SpreadDesign(0);
    }
    CCascade::CChannelPair* pairs = shifter.GetChannelPairs().GetData();
    const int pairsCount = (channels + 1) / 2;
    bool any = false;
    // The ceiling the channel memories follow since the last design taken
    // (-1: none taken yet).
    int followed = -1;
    const auto take = [&](int column) {
        const CCascade::CAllPassFrame& design = m_designs[column];
        shifter.TakeAllPassStructure(design, design.ceiling != followed);
        followed = design.ceiling;
    };
    // The column of the last record's design once designed.
    int lastColumn = 0;
    int next = 0;
    for (int start = 0; start < frames;)
    {
        // Frames from `start`, whose record (if any) is taken first, the
        // frames after it either all recorded (step 1: a design per frame)
        // or none (step 0: the design in force throughout).
        const int first = next;
        int r = next;
        if (r < m_count && m_frames[r] <= start)
            ++r;
        const int startColumn = r - first;
        int end = start + 1;
        int step = -1;
        while (end < frames && end - start < kStretch)
        {
            const int here = r < m_count && m_frames[r] == end ? 1 : 0;
            if (step >= 0 && here != step)
                break;
            step = here;
            r += here;
            ++end;
        }
        if (step < 0)
            step = 0;
        const bool closing = end == frames && r < m_count;
        const int designed = DesignColumns(first, r - first, closing);
        if (closing)
            lastColumn = designed;
        else if (r > first && r == m_count)
            lastColumn = r - first;
        next = closing ? m_count : r;

        const int n = end - start;
        if (startColumn > 0)
            take(startColumn);
        // The sections that every frame runs plainly, over all the frames
        // at once: the takes of the frames change no memory of theirs
        // (sections that come into use lie after them).
        int common = kSections;
        for (int i = 0; i < n; ++i)
        {
            const int plain = m_plains[startColumn + i * step];
            common = plain < common ? plain : common;
        }
        const int valuePairs = pairsCount < kValuePairs ? pairsCount : kValuePairs;
        // A lone last channel runs in the low lane, beside a high lane
        // whose memories stay at 0.
        const auto spread = [&](int p, int from, int length, double* values) {
            const bool lone = 2 * p + 1 >= channels;
            const double* in0 = in[2 * p] + from;
            const double* in1 = lone ? nullptr : in[2 * p + 1] + from;
            for (int f = 0; f < length; ++f)
            {
                values[2 * f] = in0[f];
                values[2 * f + 1] = lone ? 0.0 : in1[f];
            }
        };
        const auto gather = [&](int p, int from, int length, const double* values) {
            double* out0 = out[2 * p] + from;
            for (int f = 0; f < length; ++f)
                out0[f] = values[2 * f];
            if (2 * p + 1 < channels)
            {
                double* out1 = out[2 * p + 1] + from;
                for (int f = 0; f < length; ++f)
                    out1[f] = values[2 * f + 1];
            }
        };
        for (int p = 0; p < valuePairs; ++p)
        {
            spread(p, start, n, m_values[p]);
            if (common > 0)
                Tavrel::Audio::DSP::Algorithm::RunAllPassSections(pairs[p].sections.GetData(), common,
                                                                  m_a + startColumn, m_b + startColumn, kColumns,
                                                                  step, m_values[p], n);
        }

        // Stretches of one structure: every take of a stretch after its
        // first changes no memory, and only its last leaves a trace (the
        // weights and stage of the stretch's last design).
        for (int i = 0; i < n;)
        {
            const int opened = startColumn + i * step;
            if (i > 0 && step > 0)
                take(opened);
            const CCascade::CAllPassFrame& opening = m_designs[opened];
            int j = i + 1;
            while (j < n && m_structures[startColumn + j * step] == m_structures[opened])
                ++j;
            const int length = j - i;
            const bool staged = opening.stageWeight != 0.0;
            if (opening.sectionsCount > 0 || staged)
            {
                any = true;
                const int plain = m_plains[opened];
                const bool crossfaded = plain < opening.sectionsCount;
                // An odd structure's stage is the design's own; an even one
                // fades the last odd design's, which no take of the stretch
                // changes.
                const CCascade::CFirstOrderCoefficients& kept = shifter.GetFirstOrderCoefficients();
                const bool odd = opening.ceiling % 2 != 0;
                Tavrel::Audio::DSP::Algorithm::CAllPassStretch stretch = {
                    m_a + opened,
                    m_b + opened,
                    kColumns,
                    step,
                    common,
                    plain,
                    crossfaded ? m_sectionWeights + opened : nullptr,
                    staged ? m_stageWeights + opened : nullptr,
                    odd ? m_d0 + opened : &kept.d0,
                    odd ? m_d1 + opened : &kept.d1,
                    odd ? m_d2 + opened : &kept.d2,
                    odd ? step : 0};
                for (int p = 0; p < valuePairs; ++p)
                    Tavrel::Audio::DSP::Algorithm::RunAllPassStretch(pairs[p], stretch, m_values[p] + 2 * i, length);
                // Pairs past the kept values run the stretch whole.
                stretch.first = 0;
                double* values = m_values[kValuePairs];
                for (int p = valuePairs; p < pairsCount; ++p)
                {
                    spread(p, start + i, length, values);
                    Tavrel::Audio::DSP::Algorithm::RunAllPassStretch(pairs[p], stretch, values, length);
                    gather(p, start + i, length, values);
                }
            }
            else
                for (int c = 2 * valuePairs; c < channels; ++c)
                    std::memmove(out[c] + start + i, in[c] + start + i, sizeof(double) * length);
            if (step > 0 && length > 1)
                take(startColumn + (j - 1) * step);
            i = j;
        }
        for (int p = 0; p < valuePairs; ++p)
            gather(p, start, n, m_values[p]);
        const int endColumn = startColumn + (n - 1) * step;
        if (end < frames && endColumn != 0)
            KeepColumn(endColumn);
        start = end;
    }
    if (frames <= 0 && m_count > 0)
        lastColumn = DesignColumns(0, 0, true);
    // The shifter keeps the last recorded design, its sections included.
    if (m_count > 0)
        shifter.TakeAllPassFrame(m_designs[lastColumn], Column(lastColumn));
    m_count = 0;
    return any;
}

} // namespace PhaseShifter
} // namespace PluginsFilters
