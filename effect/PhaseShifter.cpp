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

void CRampRun::DesignFrom(int i)
{
    m_first = i;
    m_designed = m_count - i < kLanes ? m_count - i : kLanes;
    Tavrel::Audio::DSP::Algorithm::DesignAllPassFrames(m_orders + i, m_angles + i, m_designed, m_designs, m_sections,
                                                        kSections);
}

bool CRampRun::Run(CCascade& shifter, const double* const* in, double* const* out, int channels, int frames)
{
    m_first = 0;
    m_designed = 0;
    CCascade::CChannelState* states = shifter.GetChannels().GetData();
    // The sections in force: the shifter's own until a recorded design is
    // taken, then that design's, where it was made.
    const CCascade::CAllPassCoefficients* sections = shifter.GetAllPassSections().GetData();
    int count = shifter.GetAllPassSections().GetSize();
    int next = 0;
    bool any = false;
    // The ceiling the channel memories follow since the last design taken
    // (-1: none taken yet).
    int followed = -1;
    for (int s = 0; s < frames; ++s)
    {
        for (; next < m_count && m_frames[next] <= s; ++next)
        {
            const CCascade::CAllPassFrame& design = Design(next);
            shifter.TakeAllPassStructure(design, design.ceiling != followed);
            followed = design.ceiling;
            sections = Sections(next);
            count = SectionsCount(next);
        }
        const bool shifts = count > 0 || shifter.GetStageWeight() != 0.0;
        any = any || shifts;
        ProcessFrameWith(shifter, sections, count, states, in, out, channels, s, shifts);
    }
    // The shifter keeps the last recorded design, its sections included.
    if (m_count > 0)
        shifter.TakeAllPassFrame(Design(m_count - 1), Sections(m_count - 1));
    m_count = 0;
    return any;
}

} // namespace PhaseShifter
} // namespace PluginsFilters
