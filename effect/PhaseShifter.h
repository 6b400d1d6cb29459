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

// Frame s of `channels` channels, in[c][s] into out[c][s]: through the
// all-pass steps with `count` sections held elsewhere (and the shifter's
// weights and first-order stage) where `shifts`, copied otherwise. Channels
// go two at a time, as ProcessPair takes them. Inline: a ramp takes one per
// frame.
__attribute__((always_inline)) inline void ProcessFrameWith(const CCascade& shifter,
                                                            const CCascade::CAllPassCoefficients* sections, int count,
                                                            CCascade::CChannelState* states, const double* const* in,
                                                            double* const* out, int channels, int s, bool shifts)
{
    int c = 0;
    for (; c + 1 < channels; c += 2)
    {
        double x0 = in[c][s];
        double x1 = in[c + 1][s];
        if (shifts)
            shifter.ProcessAllPassSamplePairWith(sections, count, states[c], states[c + 1], x0, x1);
        out[c][s] = x0;
        out[c + 1][s] = x1;
    }
    if (c < channels)
    {
        double x = in[c][s];
        if (shifts)
            shifter.ProcessAllPassSampleWith(sections, count, states[c], x);
        out[c][s] = x;
    }
}

// The designs of a ramping run of frames, made four frames at a time in the
// four-double lanes (use only where Lanes::WideLanes() allows) instead of
// one per frame, and the frames run through them by stretches of frames:
// the run's rebuilds record the values of the frames whose design changes
// (Record); Run designs them (DesignAllPassFrames, sections kept in lane
// order, up to kStretch frames' designs at a time), takes those frames
// through the sections that all of them run plainly, then each stretch of
// frames whose designs share one structure through the rest and the stage,
// one section after the other (RunAllPassSections, RunAllPassStretch), a
// channel pair at a time. Holds no state between runs.
class CRampRun
{
public:
    // Frames 0 to kMaxFrames - 1 may be recorded.
    static constexpr int kMaxFrames = 129;

    // Forgets the recorded designs.
    void Start() { m_count = 0; }

    // Frame `frame` runs through the design for `order` and w: what Design
    // would make (order held likewise), from the lanes' series. Frames come
    // in order: a frame recorded again replaces its values, a frame before
    // the last recorded one or outside 0..kMaxFrames - 1 is dropped.
    void Record(int frame, double order, double w)
    {
        if (frame < 0 || frame >= kMaxFrames)
            return;
        if (!(order > 0.0))
            order = 0.0;
        if (order > kMaxOrder)
            order = kMaxOrder;
        if (m_count > 0 && frame <= m_frames[m_count - 1])
        {
            if (frame < m_frames[m_count - 1])
                return;
            --m_count;
        }
        m_frames[m_count] = frame;
        m_orders[m_count] = order;
        m_angles[m_count] = w;
        ++m_count;
    }

    // `frames` frames of `channels` channels, in[c][s] through Process into
    // out[c][s]: frame 0 through the shifter's own design, every other
    // frame through the design recorded for it or, if none, the one before;
    // the last design recorded for frame `frames` or later is taken at the
    // end, so the shifter is left with the design of the run's last
    // rebuild. Every out[c][s] is written; answers whether any frame went
    // through a design that shifts. The values are those of Process frame
    // after frame within rounding.
    bool Run(CCascade& shifter, const double* const* in, double* const* out, int channels, int frames);

private:
    static constexpr int kSections = kMaxOrder / 2;
    static constexpr int kLanes = 4;
    // The frames whose designs are made together, at most.
    static constexpr int kStretch = 64;
    // Design columns: 0 for the design in force before the frames designed
    // together, then their recorded designs (and the run's last one),
    // written four at a time.
    static constexpr int kColumns = 1 + kStretch + 1 + (kLanes - 1);

    // Designs records [first, first + count) into columns 1 onwards; with
    // `last` set, the run's last record after them.
    int DesignColumns(int first, int count, bool last);
    // Column `column` as the cascade's steps read it.
    CCascade::CAllPassColumn Column(int column) const
    {
        return CCascade::CAllPassColumn{m_a + column, m_b + column, kColumns};
    }
    // Column 0 becomes a copy of `column`.
    void KeepColumn(int column);
    // The weights, first-order coefficients, plain sections and structure of
    // column `column`'s design in the arrays by column. Inline: every
    // designed frame takes it.
    __attribute__((always_inline)) void SpreadDesign(int column)
    {
        const CCascade::CAllPassFrame& design = m_designs[column];
        m_sectionWeights[column] = design.sectionWeight;
        m_stageWeights[column] = design.stageWeight;
        m_d0[column] = design.firstOrder.d0;
        m_d1[column] = design.firstOrder.d1;
        m_d2[column] = design.firstOrder.d2;
        const int crossfaded = design.sectionWeight != 0.0 && design.sectionsCount > 0 ? 1 : 0;
        m_plains[column] = design.sectionsCount - crossfaded;
        m_structures[column] = 4 * design.ceiling + 2 * crossfaded + (design.stageWeight != 0.0 ? 1 : 0);
    }

    int m_count = 0;
    int m_frames[kMaxFrames] = {};
    double m_orders[kMaxFrames] = {};
    double m_angles[kMaxFrames] = {};
    double m_designOrders[kColumns] = {};
    double m_designAngles[kColumns] = {};
    CCascade::CAllPassFrame m_designs[kColumns] = {};
    // Section k's coefficients of column j at k * kColumns + j.
    double m_a[kSections * kColumns] = {};
    double m_b[kSections * kColumns] = {};
    double m_sectionWeights[kColumns] = {};
    double m_stageWeights[kColumns] = {};
    double m_d0[kColumns] = {};
    double m_d1[kColumns] = {};
    double m_d2[kColumns] = {};
    // Each column's count of plainly run sections, and its structure: the
    // ceiling, whether the last section is crossfaded and whether the stage
    // is in use.
    int m_plains[kColumns] = {};
    int m_structures[kColumns] = {};
    // The frames designed together of each channel pair (the first
    // kValuePairs pairs; a stretch's frames of one pair after them), the
    // pair's two channels side by side.
    static constexpr int kValuePairs = 8;
    alignas(16) double m_values[kValuePairs + 1][2 * kStretch] = {};
};

} // namespace PhaseShifter
} // namespace PluginsFilters
