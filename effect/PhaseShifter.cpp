#include "effect/PhaseShifter.h"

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
    for (int i = 0; i < count; ++i)
    {
        m_designOrders[i] = m_orders[first + i];
        m_designAngles[i] = m_angles[first + i];
    }
    if (last)
    {
        m_designOrders[count] = m_orders[m_count - 1];
        m_designAngles[count] = m_angles[m_count - 1];
        ++count;
    }
    for (int g = 0; g < count; g += kLanes)
        Tavrel::Audio::DSP::Algorithm::DesignAllPassFrames(m_designOrders + g, m_designAngles + g,
                                                            count - g < kLanes ? count - g : kLanes,
                                                            m_designs + 1 + g, m_a + 1 + g, m_b + 1 + g, kColumns);
    for (int c = 1; c <= count; ++c)
        SpreadDesign(c);
    return count;
}

void CRampRun::SpreadDesign(int column)
{
    const CCascade::CAllPassFrame& design = m_designs[column];
    m_sectionWeights[column] = design.sectionWeight;
    m_stageWeights[column] = design.stageWeight;
    m_d0[column] = design.firstOrder.d0;
    m_d1[column] = design.firstOrder.d1;
    m_d2[column] = design.firstOrder.d2;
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
    const int fullPairs = channels / 2;
    const int stretchPairs = fullPairs < kStretchPairs ? fullPairs : kStretchPairs;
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
        // A stretch: from `start`, whose record (if any) is taken first,
        // the frames after it either all recorded (step 1: a design per
        // frame) or none (step 0: the design in force throughout).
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

        if (startColumn > 0)
            take(startColumn);
        const int n = end - start;
        // The sections that every frame of the stretch runs plainly; and
        // whether every frame has the structure of the first, so that its
        // takes change no memory and the pairs run whole by stretches.
        const CCascade::CAllPassFrame& opening = m_designs[startColumn];
        const bool staged = opening.stageWeight != 0.0;
        const bool crossfaded = opening.sectionWeight != 0.0 && opening.sectionsCount > 0;
        bool uniform = true;
        int plain = kSections;
        for (int i = 0; i < n; ++i)
        {
            const CCascade::CAllPassFrame& design = m_designs[startColumn + i * step];
            const int count = design.sectionWeight != 0.0 && design.sectionsCount > 0 ? design.sectionsCount - 1
                                                                                        : design.sectionsCount;
            plain = count < plain ? count : plain;
            uniform = uniform && design.ceiling == opening.ceiling && (design.stageWeight != 0.0) == staged &&
                      (design.sectionWeight != 0.0 && design.sectionsCount > 0) == crossfaded;
        }
        Tavrel::Audio::DSP::Algorithm::CAllPassStretch stretch = {
            m_a + startColumn, m_b + startColumn, kColumns, step, plain, nullptr, nullptr, nullptr, nullptr, nullptr,
            0};
        if (uniform)
        {
            if (crossfaded)
                stretch.sectionWeights = m_sectionWeights + startColumn;
            if (staged)
            {
                stretch.stageWeights = m_stageWeights + startColumn;
                // An odd structure's stage is the design's own; an even one
                // fades the last odd design's, which no take of the stretch
                // changes.
                const CCascade::CFirstOrderCoefficients& kept = shifter.GetFirstOrderCoefficients();
                const bool odd = opening.ceiling % 2 != 0;
                stretch.d0 = odd ? m_d0 + startColumn : &kept.d0;
                stretch.d1 = odd ? m_d1 + startColumn : &kept.d1;
                stretch.d2 = odd ? m_d2 + startColumn : &kept.d2;
                stretch.stageStep = odd ? step : 0;
            }
        }
        for (int p = 0; p < stretchPairs; ++p)
        {
            double* values = m_values[p];
            const double* in0 = in[2 * p] + start;
            const double* in1 = in[2 * p + 1] + start;
            for (int i = 0; i < n; ++i)
            {
                values[2 * i] = in0[i];
                values[2 * i + 1] = in1[i];
            }
            Tavrel::Audio::DSP::Algorithm::RunAllPassStretch(pairs[p], stretch, values, n);
        }
        const bool shiftsThroughout = opening.sectionsCount > 0 || staged;
        if (uniform && stretchPairs == fullPairs && channels % 2 == 0)
        {
            // Only the last take leaves a trace: the weights and stage of
            // the stretch's last design.
            if (step > 0 && n > 1)
                take(startColumn + n - 1);
            any = any || shiftsThroughout;
            for (int p = 0; p < stretchPairs; ++p)
            {
                const double* values = m_values[p];
                double* out0 = out[2 * p] + start;
                double* out1 = out[2 * p + 1] + start;
                for (int i = 0; i < n; ++i)
                {
                    out0[i] = values[2 * i];
                    out1[i] = values[2 * i + 1];
                }
            }
        }
        else
            // Frame by frame: the designs taken, the sections left and the
            // first-order stage.
            for (int i = 0; i < n; ++i)
            {
                const int column = startColumn + i * step;
                if (i > 0 && step > 0)
                    take(column);
                const int count = m_designs[column].sectionsCount;
                const bool shifts = count > 0 || shifter.GetStageWeight() != 0.0;
                any = any || shifts;
                const CCascade::CAllPassColumn sections = Column(column);
                const int s = start + i;
                for (int p = 0; p < fullPairs; ++p)
                {
                    const bool stretched = p < stretchPairs;
                    double x0 = stretched ? m_values[p][2 * i] : in[2 * p][s];
                    double x1 = stretched ? m_values[p][2 * i + 1] : in[2 * p + 1][s];
                    if (shifts && !(stretched && uniform))
                        shifter.ProcessAllPassColumnPair(sections, count, stretched ? plain : 0, pairs[p], x0, x1);
                    out[2 * p][s] = x0;
                    out[2 * p + 1][s] = x1;
                }
                if (channels % 2 != 0)
                {
                    double x = in[channels - 1][s];
                    if (shifts)
                        shifter.ProcessAllPassColumnLane(sections, count, 0, pairs[fullPairs], 0, x);
                    out[channels - 1][s] = x;
                }
            }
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
