#include "audio/dsp/FilterCascade.h"

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Algorithm {

namespace {

const double kPi = 3.141592653589793;

int NonNegativeCount(int count)
{
    return count > 0 ? count : 0;
}

} // namespace

template <class T>
BiquadFiltersCascadeProc<T>::BiquadFiltersCascadeProc(int sectionsCount, int channelsCount, int channelOrder)
    : m_sections(NonNegativeCount(sectionsCount), false), m_channels(NonNegativeCount(channelsCount), false)
{
    const int sections = NonNegativeCount(sectionsCount);
    for (int c = 0; c < m_channels.GetSize(); ++c)
    {
        CChannelState& channel = m_channels[c];
        // Built zeroed with its flag clear, like the cascade's own arrays.
        channel.sections = Core::Array<CSectionState>(sections, false);
        channel.firstOrder = CFirstOrderMemory();
        channel.order = channelOrder;
    }
}

template <class T>
ButterworthFilterProc<T>::ButterworthFilterProc(int channelsCount, int order)
    : BiquadFiltersCascadeProc<T>(NonNegative(order) / 2, channelsCount, NonNegative(order)),
      m_firstOrder(),
      m_odd(NonNegative(order) % 2 != 0),
      m_sectionWeight(T(0)),
      m_stageWeight(T(0)),
      // An order of 0 has no pole pairs; its step stays 0 instead of an
      // infinite angle.
      m_poleStep(order > 0 ? T(kPi / static_cast<double>(order)) : T(0))
{
}

template class BiquadFiltersCascadeProc<double>;
template class ButterworthFilterProc<double>;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
