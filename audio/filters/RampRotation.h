#pragma once

// The sine and cosine of the angle by which a first-order ramp's designs
// made ahead rotate their angles from one group of lanes to the next. A
// ramp that keeps its slope from block to block, or turns back along it
// (automation between two values), asks for the same angle batch after
// batch: it is computed once and kept.

#include "audio/dsp/SineCosine.h"

#include <cstring>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

class CRampRotation
{
public:
    // sin d and cos d as SineCosine gives them for |d|, the sine's sign
    // turned for a negative d: the same bits whether computed or kept.
    void SineCosineOf(double d, double& sine, double& cosine)
    {
        const double magnitude = d < 0.0 ? -d : d;
        if (std::memcmp(&magnitude, &m_magnitude, sizeof(double)) != 0)
        {
            SineCosine(magnitude, m_sine, m_cosine);
            m_magnitude = magnitude;
        }
        sine = d < 0.0 ? -m_sine : m_sine;
        cosine = m_cosine;
    }

private:
    // -1 is no angle's magnitude: the first call computes.
    double m_magnitude = -1.0;
    double m_sine = 0.0;
    double m_cosine = 1.0;
};

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
