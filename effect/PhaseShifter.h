#pragma once

// The all-pass phase shifter of the distortion core ("Shift Freq", "Shift
// Amount"), run on the Butterworth cascade of the audio framework: the same
// structure, channel memories, first-order stage and crossfade weights,
// with the cascade's all-pass sections (two coefficients each,
// ButterworthFilterProc::CAllPassCoefficients) and their per-sample step
// (ProcessAllPassSample) in place of the low-pass / high-pass ones.
//
//   PhaseShifter::Size(shifter, outputChannels);        // OnInit: order 100
//   PhaseShifter::Design(shifter, shiftAmount, w);      // every rebuild
//   PhaseShifter::Process(shifter, state, x);           // per channel sample
//
// An order C gives ceil(C) / 2 second-order all-pass sections, each turning
// the phase by 180 degrees at w, their widths following the pole angles of a
// Butterworth prototype of order C, and for an odd ceiling a first-order
// all-pass turning it by 90 degrees at w. A fractional order blends the last
// stage between bypass and full effect, so the shift moves smoothly while
// "Shift Amount" ramps. |H| = 1 at every frequency.

#include "audio/dsp/FilterCascade.h"

namespace PluginsFilters {
namespace PhaseShifter {

typedef Tavrel::Audio::DSP::Algorithm::ButterworthFilterProc<double> CCascade;

// The largest order ("Shift Amount" 100); the cascade is sized for it once,
// so designs never allocate.
constexpr int kMaxOrder = 100;

// Sizes the cascade for `channels` channels and `maxOrder` (all-pass
// coefficients and every channel's memories for maxOrder / 2 sections,
// memories zeroed, the order recorded; no low-pass / high-pass sections).
// Not for the audio thread.
void Size(CCascade& shifter, int channels, int maxOrder = kMaxOrder);

// w (radians per sample) held inside the open range (0, pi), where every
// section is stable: the same design range as the framework's Butterworth
// filters (ButterworthFilterProc::HoldAngularFrequency). At w = pi the
// sections' poles would sit on the unit circle and the first-order
// coefficient would divide by zero; beyond it the poles leave the circle.
double HoldAngle(double w);

// The design for order C (held to 0..kMaxOrder; not-a-number counts as 0)
// at w radians per sample (held by HoldAngle). Allocates nothing once Size
// has run for an order of at least C: the cascade's own all-pass design
// (ButterworthFilterProc::DesignAllPass), in the cascade's code so that the
// pole sines, made every sample while the order ramps, are made inline
// there. `exactPoles` false, for the designs
// a ramp makes every sample, takes the pole sines from the cascade's
// recurrence when the order moved (ButterworthFilterProc::PoleSines) and
// sin and cos w from the cascade's AngleSineCosine (a rotation of the last
// values while w moves by a constant step).
// Inline: a ramp designs once per sample.
inline void Design(CCascade& shifter, double order, double w, bool exactPoles = true)
{
    if (!(order > 0.0))
        order = 0.0;
    if (order > kMaxOrder)
        order = kMaxOrder;
    shifter.DesignAllPass(w, order, exactPoles);
}

// The design's all-pass sections.
inline const Tavrel::Core::Array<CCascade::CAllPassCoefficients>& Sections(const CCascade& shifter)
{
    return shifter.GetAllPassSections();
}

// Set while the design passes every sample unchanged (order 0).
inline bool PassesAll(const CCascade& shifter)
{
    return shifter.GetAllPassSections().GetSize() == 0 && shifter.GetStageWeight() == 0.0;
}

// One sample of one channel, in place: the cascade's all-pass step.
inline void Process(const CCascade& shifter, CCascade::CChannelState& state, double& x)
{
    shifter.ProcessAllPassSample(state, x);
}

// Process on two channels at once: the same values, bit for bit.
inline void ProcessPair(const CCascade& shifter, CCascade::CChannelState& first, CCascade::CChannelState& second,
                        double& x0, double& x1)
{
    shifter.ProcessAllPassSamplePair(first, second, x0, x1);
}

} // namespace PhaseShifter
} // namespace PluginsFilters
