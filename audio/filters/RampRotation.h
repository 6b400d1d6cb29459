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

// The sines and cosines of d, 2 d, 3 d and 4 d for the step d of a
// first-order ramp: the rotations that take a group of four designs' angles
// from one angle (the first group's from the angle of the design in force,
// each later group's from the group before, by 4 d). Kept for |d| as its
// owner computed them (SineCosine's values, bit for bit), so that a ramp
// that keeps its slope, or turns back along it, computes them once.
class CRampStepRotations
{
public:
    // Whether the values of `magnitude` (|d|) are the ones kept.
    bool Keeps(double magnitude) const { return std::memcmp(&magnitude, &m_magnitude, sizeof(double)) == 0; }
    // The values of `magnitude`: sin and cos of 1, 2, 3 and 4 times it.
    void Keep(double magnitude, const double* sines, const double* cosines)
    {
        m_magnitude = magnitude;
        std::memcpy(m_sines, sines, sizeof(m_sines));
        std::memcpy(m_cosines, cosines, sizeof(m_cosines));
    }
    const double* GetSines() const { return m_sines; }
    const double* GetCosines() const { return m_cosines; }

private:
    // -1 is no step's magnitude: nothing is kept yet.
    double m_magnitude = -1.0;
    alignas(32) double m_sines[4] = {0.0, 0.0, 0.0, 0.0};
    alignas(32) double m_cosines[4] = {1.0, 1.0, 1.0, 1.0};
};

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
