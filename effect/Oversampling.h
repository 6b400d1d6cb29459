#pragma once

// Sample-rate conversion inside the distortion core.
//
//   CHalfBandFilter       a two-path polyphase IIR half-band filter: two chains
//                         of first-order all-pass sections in z^-2, path B one
//                         sample late, summed and scaled. Fixed coefficient
//                         designs (a gentle and a steep family, 1 to 6
//                         sections per path).
//   COversamplingStage    one 2:1 step: an interpolator (gain 1, makes up for
//                         the zero stuffing) and a decimator (gain 0.5).
//   COversampler          the stages that let the core shape at 2x or 4x.
//   ShapeOversampled      one sample shaped at 2^level times the rate.
//   CDecimator            one channel reduced by 2^levels and restored to the
//                         full rate, with or without the half-band filters.
//   CScaledLUTFunction    gain x lookup table, the display copy of a value
//                         histogram.
//
// Everything that runs per sample works on storage sized beforehand: the
// section memories are fixed arrays of the largest design, the ring buffers
// are sized at construction. Tiny values (magnitude below 2^-1021) are
// flushed to +0 after every recursive step.
//
// The oversampler and the decimator run their half-band filters in the
// polyphase forms of CHalfBandFilter (Interpolate, Decimate), which skip the
// work on stuffed zeros and on outputs that are dropped and give the same
// values as filtering every sample.
//
// A filter keeps the memories of channels 2p and 2p + 1 side by side
// (HalfBandLanes::CPairState), so that a channel's two paths fill two-double
// lanes and a pair's four fill four-double lanes. The core's channel pairs
// run their shaped and dry filters together (ShapeOversampledPairWithLinear),
// in four-double lanes where the processor has them (chosen at run time,
// Lanes::WideLanes) and in two-double lanes otherwise, with the same values.

#include "audio/dsp/LaneWidth.h"
#include "audio/dsp/TwoLanes.h"
#include "foundation/core/Array.h"
#include "foundation/core/CircularBuffer.h"
#include "math/Constants.h"
#include "math/FunctionAggregates.h"
#include "math/FunctionsLibrary.h"
#include "math/LookupTable.h"
#include "math/LookupTableFunctions.h"

#include <cmath>
#include <type_traits>

namespace PluginsFilters {

namespace HalfBandLanes {

// One section's memories of a channel pair: row k of x holds x_k of
// (path A, path B) of the pair's first channel, then of its second, so
// that one row loads into the lanes of either width.
struct alignas(32) CSectionQuad
{
    double x[3][4];
    double y[3][4];
};

// The largest design has 6 sections per path.
constexpr int kMaxSections = 6;

// The memories of two channels (2p and 2p + 1), side by side.
struct alignas(32) CPairState
{
    CSectionQuad sections[kMaxSections];
    // Path B's output for the previous input sample of each channel, in
    // its path A lane; the path B lanes stay 0.
    double delayed[4];
    int sectionsCount[2];
};

} // namespace HalfBandLanes

// The steps in two-double lanes: one channel's path A and path B.
namespace HalfBandPortable {

typedef Tavrel::Audio::DSP::Lanes::CPair V;
constexpr int kLanes = 2;

using Tavrel::Audio::DSP::Lanes::Add;
using Tavrel::Audio::DSP::Lanes::Both;
using Tavrel::Audio::DSP::Lanes::FlushTiny;
using Tavrel::Audio::DSP::Lanes::Mul;
using Tavrel::Audio::DSP::Lanes::Sub;
inline V Load(const double* p) { return _mm_load_pd(p); }
inline void Store(double* p, V value) { _mm_store_pd(p, value); }
inline V Zero() { return _mm_setzero_pd(); }
// A not-a-number in `a` gives `b`.
inline V Min(V a, V b) { return _mm_min_pd(a, b); }
inline V Magnitude(V value) { return _mm_and_pd(value, _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL))); }
// Whether a lane of magnitudes is below 2^-1021.
inline bool AnyTiny(V magnitude) { return _mm_movemask_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(0x1p-1021))) != 0; }
// Each channel's path B lane.
inline void StoreHighLanes(double* p, V value) { _mm_storeh_pd(p + 1, value); }
// Per channel: (a's lane B, b's lane B).
inline V UnpackHigh(V a, V b) { return _mm_unpackhi_pd(a, b); }
inline V UnpackLow(V a, V b) { return _mm_unpacklo_pd(a, b); }
// Each channel's lane A, lane B in both of its lanes.
inline V DuplicateLow(V value) { return _mm_unpacklo_pd(value, value); }
inline V DuplicateHigh(V value) { return _mm_unpackhi_pd(value, value); }
// The group's channel inputs (one here), each in both of its lanes.
inline V Spread(const double* x) { return _mm_load1_pd(x); }
// Each channel's lane A to x[channel].
inline void StoreLowLanes(double* x, V value) { _mm_store_sd(x, value); }

#include "effect/HalfBandSteps.inc"

} // namespace HalfBandPortable

class CHalfBandFilter
{
public:
    static constexpr int kMaxSections = HalfBandLanes::kMaxSections;

    // One path's memories of one section. x0, x1, x2: the section's last
    // three inputs, newest first; y0, y1, y2: its last three outputs, newest
    // first.
    struct CSectionState
    {
        double x0, x1, x2, y0, y1, y2;
    };

    // Both paths' memories of one section, path A in the low lane of every
    // pair and path B in the high one. x[k][0] is path A's x_k, y[k][0] its
    // y_k; where path B's values sit depends on the filter's arrangement
    // (EArrangement).
    struct CSectionLanes
    {
        double x[3][2];
        double y[3][2];
    };

    // Where path B's memories sit beside path A's. The two polyphase forms
    // pair path A's previous even-position values (x1, y1) with different
    // values of path B: Interpolate with its x1 and y1 (kPaired: B's x_k in
    // x[k][1]), Decimate with its x0 and y0 (kStaggered: B's x_k in
    // x[(k + 1) % 3][1], so x[1] holds A's x1 and B's x0, and B's x2 sits in
    // x[0][1]; the same for y). Each form brings the filter into its own
    // arrangement first (a plain move of values); the memories' values are
    // the same in both. The value is the shift of path B's slots.
    enum EArrangement
    {
        kPaired = 0,
        kStaggered = 1
    };

    // A copy of one channel's memories, as the filter holds them.
    struct CChannelState
    {
        CChannelState() : lanes(), delayedB(0.0), sectionsCount(0), arrangement(kPaired) {}

        // Path A's and path B's memories of section `section`, whatever the
        // arrangement.
        CSectionState PathA(int section) const { return Unpack(section, 0, 0); }
        CSectionState PathB(int section) const { return Unpack(section, 1, arrangement); }

        CSectionLanes lanes[kMaxSections];
        // Path B's output for the previous input sample.
        double delayedB;
        // Sections in use as last sized (a design may use fewer); the storage
        // always holds the largest design, so no design outruns it.
        int sectionsCount;
        int arrangement;

    private:
        // Lane `lane` of a section, whose x_k and y_k sit in slot
        // (k + shift) % 3.
        CSectionState Unpack(int section, int lane, int shift) const
        {
            const CSectionLanes& s = lanes[section];
            const int k0 = shift % 3;
            const int k1 = (1 + shift) % 3;
            const int k2 = (2 + shift) % 3;
            return {s.x[k0][lane], s.x[k1][lane], s.x[k2][lane], s.y[k0][lane], s.y[k1][lane], s.y[k2][lane]};
        }
    };

    // `sections` zero coefficients per path (held to 0..6), gain 0.5, the
    // gentle family, `channels` zeroed channel states (negative counts as 0).
    explicit CHalfBandFilter(int channels = 1, int sections = kMaxSections);

    // Both paths get the table's design for (sections, steep); a count
    // outside the table (above 6, below 0, or 0 in the gentle family) gives
    // the 4-section design of the family. Gain and memories stay. Allocates
    // nothing.
    void Design(int sections, bool steep);

    // Exactly `channels` channel states (kept ones unchanged, new ones
    // zeroed), each sized for `sections` (held to 0..6; sections that come
    // into use start from 0). Sizing, not for the audio thread.
    void SetChannelsCount(int channels);
    void SetStateSections(int sections);
    // The coefficient arrays resized to `sections` (held to 0..6; new
    // coefficients 0).
    void SetSectionsCount(int sections);

    // Zeroes every section memory and delayed-B value.
    void Reset();

    // One sample of `channel` (0 to GetChannelsCount () - 1), in place.
    void Process(int channel, double& sample)
    {
        if (m_arrangement != kPaired)
            Arrange(kPaired);
        HalfBandLanes::CPairState& pair = Pair(channel);
        const int lane = Lane(channel);
        const double u = sample;
        const double a = RunPath(m_pathA, m_sectionsCount, pair.sections, lane, sample);
        sample = FlushTiny((a + pair.delayed[lane]) * m_gain);
        pair.delayed[lane] = RunPath(m_pathB, m_sectionsCount, pair.sections, lane + 1, u);
    }

    // The polyphase forms of the two uses the stages make of a filter. Every
    // section works in z^-2, so the samples at even and at odd positions run
    // through two independent chains of each path; the output at an even
    // position is A (even) + B (odd, one sample late), at an odd position
    // A (odd) + B (even). Each form runs only the chains whose values reach
    // an output that is kept, with the very operations Process would apply,
    // so the outputs are bit for bit those of Process.

    // The zero-stuffed pair (x, 0): Process (channel, x) gives `first`,
    // Process (channel, 0) gives `second`. The chains of the odd positions
    // only ever see zeros and stay at rest (all 0), so only the even chains
    // run, and the memories end as Process would leave them. Holds for a
    // filter that only ever sees such pairs (or is reset).
    void Interpolate(int channel, double x, double& first, double& second)
    {
        InterpolateSections<0>(channel, x, first, second);
    }

    // Interpolate with the section count known to the compiler (kSections,
    // which must be the filter's count), so that the chain unrolls; 0 reads
    // the count.
    template <int kSections>
    __attribute__((always_inline)) void InterpolateSections(int channel, double x, double& first, double& second)
    {
        namespace L = Tavrel::Audio::DSP::Lanes;
        const L::CPair out = InterpolatePair<kSections>(channel, x);
        first = L::Low(out);
        second = L::High(out);
    }

    // InterpolateSections with `first` in the low lane of the result and
    // `second` in the high one.
    template <int kSections>
    __attribute__((always_inline)) Tavrel::Audio::DSP::Lanes::CPair InterpolatePair(int channel, double x)
    {
        if (__builtin_expect(m_arrangement != kPaired, 0))
            Arrange(kPaired);
        // Path A in the low lane, path B in the high one, both on x; the
        // even chain's previous input and output sit in x1 and y1 at a pair
        // boundary (Process shifts them to x2 and y2 before it uses them).
        // first = (A + delayed B) x gain, second = (B + 0) x gain.
        const HalfBandPortable::V value = Tavrel::Audio::DSP::Lanes::Both(x);
        if (kSections == 0)
            return HalfBandPortable::InterpolateFlushing(m_coefficients, m_gains, Pair(channel), Lane(channel), value,
                                                         m_sectionsCount);
        return HalfBandPortable::Interpolate<kSections>(m_coefficients, m_gains, Pair(channel), Lane(channel), value);
    }

    // The pair (first, second) when only the output for the first is kept:
    // returns what Process (channel, first) gives, and advances the chain
    // that carries `second` into the next kept output (path B at odd
    // positions). The chains that only feed the dropped output (path A at
    // odd, path B at even positions) keep their memories unchanged.
    double Decimate(int channel, double first, double second) { return DecimateSections<0>(channel, first, second); }

    // Decimate with the section count known to the compiler, as
    // InterpolateSections.
    template <int kSections>
    __attribute__((always_inline)) double DecimateSections(int channel, double first, double second)
    {
        return DecimatePair<kSections>(channel, Tavrel::Audio::DSP::Lanes::Make(first, second));
    }

    // DecimateSections of (first, second) = (low, high lane of `pair`).
    template <int kSections>
    __attribute__((always_inline)) double DecimatePair(int channel, Tavrel::Audio::DSP::Lanes::CPair pair)
    {
        if (__builtin_expect(m_arrangement != kStaggered, 0))
            Arrange(kStaggered);
        // The even chain of path A on `first` in the low lane; the odd chain
        // of path B on `second` in the high one, whose previous input and
        // output sit in x0 and y0 (and the ones before in x2 and y2) once
        // the even sample has passed. Staggered, x[1] and y[1] hold exactly
        // these pairs, and B's x2 and y2 sit in the high lanes of x[0], y[0].
        const HalfBandPortable::V kept =
            kSections == 0 ? HalfBandPortable::DecimateFlushing(m_coefficients, m_gains, Pair(channel), Lane(channel),
                                                                pair, m_sectionsCount)
                           : HalfBandPortable::Decimate<kSections>(m_coefficients, m_gains, Pair(channel),
                                                                   Lane(channel), pair);
        return Tavrel::Audio::DSP::Lanes::Low(kept);
    }

    int GetSectionsCount() const { return m_sectionsCount; }
    const double* GetPathA() const { return m_pathA; }
    const double* GetPathB() const { return m_pathB; }
    double GetGain() const { return m_gain; }
    void SetGain(double gain)
    {
        m_gain = gain;
        for (double& g : m_gains)
            g = gain;
    }
    bool IsSteep() const { return m_steep; }
    int GetChannelsCount() const { return m_channelsCount; }
    // A copy of the channel's memories.
    CChannelState GetChannelState(int channel) const;

    // What the lane steps work on: the memories of the pair that holds
    // `channel` (channels 2p and 2p + 1 share pair p), the channel's first
    // lane in its rows (Lane), and the coefficients and gains of both paths
    // repeated for the two channels of a pair.
    HalfBandLanes::CPairState& Pair(int channel) { return m_pairs[channel >> 1]; }
    static int Lane(int channel) { return (channel & 1) * 2; }
    const double (*GetLaneCoefficients() const)[4] { return m_coefficients; }
    const double* GetLaneGains() const { return m_gains; }
    int GetArrangement() const { return m_arrangement; }
    // Moves path B's memories of every channel into `arrangement`.
    void Arrange(int arrangement);
    // The memories (and their arrangement) of `other`, a filter for as many
    // channels: this filter goes on as `other` would. Allocates nothing.
    void CopyMemories(const CHalfBandFilter& other);

    // Magnitude below 2^-1021 (biased exponent 0 or 1, either sign) gives +0.
    static double FlushTiny(double value) { return std::fabs(value) < 0x1p-1021 ? 0.0 : value; }

    // The table's coefficients of one design: `sections` values per path,
    // after the same substitution Design makes for counts outside the table.
    // Returns the section count of the design.
    static int GetDesign(int sections, bool steep, const double*& pathA, const double*& pathB);

private:
    // One path (lane A or lane B of a channel) of a paired filter, sample by
    // sample.
    static double RunPath(const double* coefficients, int count, HalfBandLanes::CSectionQuad* sections, int lane,
                          double input)
    {
        for (int i = 0; i < count; ++i)
        {
            HalfBandLanes::CSectionQuad& s = sections[i];
            s.x[2][lane] = s.x[1][lane];
            s.x[1][lane] = s.x[0][lane];
            s.x[0][lane] = input;
            s.y[2][lane] = s.y[1][lane];
            s.y[1][lane] = s.y[0][lane];
            const double out = FlushTiny(s.x[2][lane] + (input - s.y[2][lane]) * coefficients[i]);
            s.y[0][lane] = out;
            input = out;
        }
        return input;
    }

    static int HoldSections(int sections);
    // m_coefficients from m_pathA and m_pathB.
    void PairCoefficients();

    // Section i's coefficients of path A and path B, side by side, twice.
    alignas(32) double m_coefficients[kMaxSections][4];
    // The gain in every lane.
    alignas(32) double m_gains[4];
    double m_pathA[kMaxSections];
    double m_pathB[kMaxSections];
    // The table design whose coefficients the paths hold as Design left
    // them (null after anything else set them), so that designing the same
    // again is known at once.
    const double* m_heldDesign;
    int m_sectionsCount;
    double m_gain;
    bool m_steep;
    int m_channelsCount;
    int m_arrangement;
    Tavrel::Core::Array<HalfBandLanes::CPairState> m_pairs;
};

class COversamplingStage
{
public:
    // Both filters built for (channels, sections); the interpolator's gain
    // is 1.0 (it makes up for the zero stuffing).
    explicit COversamplingStage(int channels = 1, int sections = CHalfBandFilter::kMaxSections);

    // For each filter: `channels` channel states, `sections` coefficients,
    // Design (sections, its own family), section memories sized for it.
    void Setup(int sections, int channels);
    void Reset();

    CHalfBandFilter& GetInterpolator() { return m_interpolator; }
    const CHalfBandFilter& GetInterpolator() const { return m_interpolator; }
    CHalfBandFilter& GetDecimator() { return m_decimator; }
    const CHalfBandFilter& GetDecimator() const { return m_decimator; }
    int GetChannelsCount() const { return m_channels; }

private:
    CHalfBandFilter m_interpolator;
    CHalfBandFilter m_decimator;
    int m_channels;
};

class COversampler
{
public:
    // `stageCount` stages for `channels` channels, each with the gentle
    // 6-section design; none active.
    explicit COversampler(int channels = 1, int stageCount = 2);

    // The stage count (new stages built for 1 channel, 6 sections), then
    // Setup (6, channels) on every stage. Sizing, not for the audio thread.
    void SetSize(int channels, int stageCount);
    // `count` active stages (held to 0..stage count); the stages that become
    // active are reset; every active stage gets Design (sections, steep) on
    // both filters. Allocates nothing.
    void SetStages(int count, int sections, bool steep);
    // Reset of every active stage.
    void Reset();

    int GetStageCount() const { return m_stages.GetSize(); }
    int GetActiveCount() const { return m_active; }
    COversamplingStage& GetStage(int index) { return m_stages[index]; }
    const COversamplingStage& GetStage(int index) const { return m_stages[index]; }

private:
    Tavrel::Core::Array<COversamplingStage> m_stages;
    int m_active;
};

namespace OversamplingDetail {

// Two values through the transfer: its EvaluatePair where it has one (and
// gives Evaluate's values through it), otherwise two Evaluate calls.
template <class Transfer>
auto EvaluatePair(const Transfer& transfer, double& a, double& b, int) -> decltype(transfer.EvaluatePair(a, b), void())
{
    transfer.EvaluatePair(a, b);
}

template <class Transfer>
void EvaluatePair(const Transfer& transfer, double& a, double& b, long)
{
    a = transfer.Evaluate(a);
    b = transfer.Evaluate(b);
}

// Four values through the transfer: its EvaluateFour where it has one,
// otherwise two pairs.
template <class Transfer>
auto EvaluateFour(const Transfer& transfer, double* x, int) -> decltype(transfer.EvaluateFour(x), void())
{
    transfer.EvaluateFour(x);
}

template <class Transfer>
void EvaluateFour(const Transfer& transfer, double* x, long)
{
    EvaluatePair(transfer, x[0], x[1], 0);
    EvaluatePair(transfer, x[2], x[3], 0);
}

// Eight values through the transfer: its EvaluateEight where it has one,
// otherwise two fours.
template <class Transfer>
auto EvaluateEight(const Transfer& transfer, double* x, int) -> decltype(transfer.EvaluateEight(x), void())
{
    transfer.EvaluateEight(x);
}

template <class Transfer>
void EvaluateEight(const Transfer& transfer, double* x, long)
{
    EvaluateFour(transfer, x, 0);
    EvaluateFour(transfer, x + 4, 0);
}

} // namespace OversamplingDetail

// Shapes `sample` with `transfer` (anything with double Evaluate (double)
// const) at 2^level times the rate: level 0 evaluates the function; level L
// runs stage L - 1's interpolator over the pair (sample, 0), shapes both at
// level L - 1 and keeps the decimator's output for the first of the pair.
// A level above the stage count is held to it. The stages run in their
// polyphase forms (CHalfBandFilter::Interpolate, Decimate): the values are
// those of processing every sample of the pair.
template <class Transfer>
void ShapeOversampled(COversampler& oversampler, const Transfer& transfer, double& sample, int channel, int level)
{
    if (level > oversampler.GetStageCount())
        level = oversampler.GetStageCount();
    if (level <= 0)
    {
        sample = transfer.Evaluate(sample);
        return;
    }
    COversamplingStage& stage = oversampler.GetStage(level - 1);
    double s0;
    double s1;
    stage.GetInterpolator().Interpolate(channel, sample, s0, s1);
    if (level == 1)
    {
        OversamplingDetail::EvaluatePair(transfer, s0, s1, 0);
    }
    else
    {
        ShapeOversampled(oversampler, transfer, s0, channel, level - 1);
        ShapeOversampled(oversampler, transfer, s1, channel, level - 1);
    }
    sample = stage.GetDecimator().Decimate(channel, s0, s1);
}

// ShapeOversampled on two channels at once: each channel's filters take
// exactly the steps of its own ShapeOversampled, in the same order, so both
// samples get the same values; the two channels' steps alternate, so that
// the processor overlaps their chains. Levels above 2 shape the channels
// one after the other.
template <class Transfer>
void ShapeOversampledPair(COversampler& oversampler, const Transfer& transfer, double& sample0, double& sample1,
                          int channel0, int channel1, int level)
{
    if (level > oversampler.GetStageCount())
        level = oversampler.GetStageCount();
    if (level <= 0)
    {
        OversamplingDetail::EvaluatePair(transfer, sample0, sample1, 0);
        return;
    }
    if (level > 2)
    {
        ShapeOversampled(oversampler, transfer, sample0, channel0, level);
        ShapeOversampled(oversampler, transfer, sample1, channel1, level);
        return;
    }
    // One stage around the transfer itself.
    const auto once = [&transfer](COversamplingStage& stage, double& x0, double& x1, int c0, int c1) {
        double a0;
        double a1;
        double b0;
        double b1;
        stage.GetInterpolator().Interpolate(c0, x0, a0, a1);
        stage.GetInterpolator().Interpolate(c1, x1, b0, b1);
        double values[4] = {a0, b0, a1, b1};
        OversamplingDetail::EvaluateFour(transfer, values, 0);
        a0 = values[0];
        b0 = values[1];
        a1 = values[2];
        b1 = values[3];
        x0 = stage.GetDecimator().Decimate(c0, a0, a1);
        x1 = stage.GetDecimator().Decimate(c1, b0, b1);
    };
    COversamplingStage& inner = oversampler.GetStage(0);
    if (level == 1)
    {
        once(inner, sample0, sample1, channel0, channel1);
        return;
    }
    // Two stages: the inner stage's two steps interpolate first (each
    // channel's interpolator in its own order), the eight shaped values are
    // evaluated together, then the inner decimators run in the order of the
    // steps, so every filter sees what two separate steps would give it.
    COversamplingStage& outer = oversampler.GetStage(1);
    double a0;
    double a1;
    double b0;
    double b1;
    outer.GetInterpolator().Interpolate(channel0, sample0, a0, a1);
    outer.GetInterpolator().Interpolate(channel1, sample1, b0, b1);
    CHalfBandFilter& up = inner.GetInterpolator();
    double values[8];
    up.Interpolate(channel0, a0, values[0], values[2]);
    up.Interpolate(channel1, b0, values[1], values[3]);
    up.Interpolate(channel0, a1, values[4], values[6]);
    up.Interpolate(channel1, b1, values[5], values[7]);
    OversamplingDetail::EvaluateEight(transfer, values, 0);
    CHalfBandFilter& down = inner.GetDecimator();
    a0 = down.Decimate(channel0, values[0], values[2]);
    b0 = down.Decimate(channel1, values[1], values[3]);
    a1 = down.Decimate(channel0, values[4], values[6]);
    b1 = down.Decimate(channel1, values[5], values[7]);
    sample0 = outer.GetDecimator().Decimate(channel0, a0, a1);
    sample1 = outer.GetDecimator().Decimate(channel1, b0, b1);
}

namespace OversamplingDetail {

// One channel pair's frame of ShapeOversampledPairWithLinear: the two
// oversamplers (shaped, identity), the pair (channels 2 pair and 2 pair + 1),
// the level (1 or 2); the inputs (shaped pair, then identity pair), each
// path's values at the top rate (per channel the first and the second
// output of its innermost interpolator; at 4x those of the outer stage's
// first output, then of its second), and the outputs in the order of the
// inputs.
struct alignas(32) CFrame
{
    double in[4];
    double shaped[8];
    double linear[8];
    double out[4];
    COversampler* oversamplers[2];
    int pair;
    int level;
    // Filled by ShapeFrame: [path][stage], path 0 the shaped one.
    CHalfBandFilter* up[2][2];
    CHalfBandFilter* down[2][2];
};

// The transfer of the frame's `count` shaped values, in place.
typedef void (*CEvaluateFrame)(const void* transfer, double* values, int count);

template <class Transfer>
void EvaluateFrame(const void* transfer, double* values, int count)
{
    const Transfer& t = *static_cast<const Transfer*>(transfer);
    if (count == 4)
        EvaluateFour(t, values, 0);
    else
        EvaluateEight(t, values, 0);
}

// The frame through both oversamplers' interpolators, `evaluate` on the
// shaped values, then both decimators, when every filter of the frame's
// stages has one section count and the oversamplers have as many stages:
// in four-double lanes when `wide` (the processor has them:
// Lanes::WideLanes), else in two-double lanes, the same values. Returns
// false, having run nothing, for other filters.
bool ShapeFrame(bool wide, CFrame& frame, CEvaluateFrame evaluate, const void* transfer);

} // namespace OversamplingDetail

// ShapeOversampledPair of (sample0, sample1) through `transfer` with
// `oversampler`, and of (linear0, linear1) through the identity with
// `linearOversampler`, at the same level: both pairs get exactly the values
// of two separate calls (the identity path runs its filters with nothing
// between them). A channel pair (channel0 even, channel1 = channel0 + 1) at
// 2x or 4x runs as OversamplingDetail::ShapeFrame, the two paths' filters
// side by side; other channels and levels, and filters it does not take,
// make the two calls. `evaluate` (with `context`), when given, shapes the
// frame's values in place of the transfer's own EvaluateFour and
// EvaluateEight, with the same values.
template <class Transfer>
void ShapeOversampledPairWithLinear(COversampler& oversampler, COversampler& linearOversampler,
                                    const Transfer& transfer, double& sample0, double& sample1, double& linear0,
                                    double& linear1, int channel0, int channel1, int level,
                                    bool wide = Tavrel::Audio::DSP::Lanes::WideLanes(),
                                    OversamplingDetail::CEvaluateFrame evaluate = nullptr,
                                    const void* context = nullptr)
{
    struct CIdentity
    {
        double Evaluate(double x) const { return x; }
    };
    if (level > oversampler.GetStageCount())
        level = oversampler.GetStageCount();
    if (level <= 0)
    {
        OversamplingDetail::EvaluatePair(transfer, sample0, sample1, 0);
        return;
    }
    if (level <= 2 && (channel0 & 1) == 0 && channel1 == channel0 + 1)
    {
        OversamplingDetail::CFrame frame;
        frame.in[0] = sample0;
        frame.in[1] = sample1;
        frame.in[2] = linear0;
        frame.in[3] = linear1;
        frame.oversamplers[0] = &oversampler;
        frame.oversamplers[1] = &linearOversampler;
        frame.pair = channel0 >> 1;
        frame.level = level;
        const bool own = evaluate != nullptr;
        if (OversamplingDetail::ShapeFrame(wide, frame, own ? evaluate : &OversamplingDetail::EvaluateFrame<Transfer>,
                                           own ? context : static_cast<const void*>(&transfer)))
        {
            sample0 = frame.out[0];
            sample1 = frame.out[1];
            linear0 = frame.out[2];
            linear1 = frame.out[3];
            return;
        }
    }
    ShapeOversampledPair(oversampler, transfer, sample0, sample1, channel0, channel1, level);
    ShapeOversampledPair(linearOversampler, CIdentity(), linear0, linear1, channel0, channel1, level);
}

class CDecimator
{
public:
    static constexpr int kMaxLevels = 8;

    // Levels 0, anti-alias off, 8 stages for 1 channel with 6 zero
    // coefficients per path, down buffers of 2, up buffer k of 2^(8-k)
    // samples, all counters 0.
    CDecimator();

    // Counters of the levels above the new count are cleared when the count
    // drops; buffers and memories stay. Held to 0..8.
    void SetLevels(int levels);
    // n = level held to 0..6; anti-alias = n > 0; n > 0 designs every filter
    // with the gentle n-section design, n = 0 keeps the coefficients.
    void SetAntiAlias(int level);
    // Filter memories and counters cleared, buffers brought back to their
    // sizes (contents kept).
    void Reset();

    // Replaces the sample by the decimated-and-restored stream. Without
    // levels the sample passes; that test is inline, so the core pays no
    // call per sample while decimation is off.
    void Process(double& sample)
    {
        if (m_levels > 0)
            ProcessLevels(sample);
    }

    // Process of x[0] to x[n - 1] in order, with the same values; the
    // filters' section count is read once for the run.
    void ProcessRun(double* x, int n);

    // The filter steps of two channels' decimators run side by side on
    // `paired` (an oversampler whose first stage has two channels, holding
    // the decimators' designs and, for the call, their memories): for each
    // of the `count` completed pairs j, (pairs[c][2j], pairs[c][2j + 1])
    // through channel c's anti-alias decimator when `antiAlias` (else its
    // second value passes), then through its interpolator into up[c][2j]
    // and up[c][2j + 1]. `context` is the caller's.
    typedef void (*CPairFilters)(COversampler& paired, bool antiAlias, int count, const double* const pairs[2],
                                 double* const up[2], const void* context);

    // ProcessRun (x0, n) on this decimator and ProcessRun (x1, n) on
    // `other`, with the same values, their filters run together by
    // `filters` on `paired`. Runs only for two decimators at one level with
    // the same counters, ring positions, choice and designs, whose design
    // `paired` can take (it is designed again when it holds another);
    // returns false, having run nothing, otherwise.
    bool ProcessPairRun(CDecimator& other, COversampler& paired, double* x0, double* x1, int n,
                        CPairFilters filters, const void* context);

    int GetLevels() const { return m_levels; }
    bool GetAntiAlias() const { return m_antiAlias; }
    const COversamplingStage& GetStage(int level) const { return m_stages[level]; }
    int GetPhase(int level) const { return m_phase[level]; }
    int GetPending(int level) const { return m_pending[level]; }

private:
    static int UpSize(int level) { return 1 << (kMaxLevels - level); }

    // Process with at least one level.
    void ProcessLevels(double& sample);
    // ProcessLevels with every filter of the levels in use holding
    // kSections sections (0: each filter's own count, read at every step).
    template <int kSections>
    void ProcessLevelsWith(double& sample);
    // A run of ProcessLevelsWith with one level.
    template <int kSections>
    void ProcessFirstLevelRun(double* x, int n);

    // Pushes a sample into a ring, newest at the advanced position.
    static void Push(Tavrel::Core::TCircularBuffer<double>& buffer, double value)
    {
        const int position = (buffer.GetPosition() + 1) & buffer.GetMask();
        buffer.SetPosition(position);
        buffer[position] = value;
    }
    // The oldest of the `pending` newest samples.
    static double Oldest(const Tavrel::Core::TCircularBuffer<double>& buffer, int pending)
    {
        return buffer[buffer.GetPosition() + 1 - pending];
    }

    int m_levels;
    bool m_antiAlias;
    // The gentle design every filter holds (0: none yet).
    int m_designed;
    COversamplingStage m_stages[kMaxLevels];
    Tavrel::Core::TCircularBuffer<double> m_down[kMaxLevels];
    Tavrel::Core::TCircularBuffer<double> m_up[kMaxLevels];
    int m_phase[kMaxLevels];
    int m_pending[kMaxLevels];
};

// gain x table (x): the display copy of a value histogram, refreshed by
// assigning the histogram's table and then its gain. Its value, copies and
// saved form are those of the product of its two members.
class CScaledLUTFunction : public virtual Tavrel::Math::IFunction
{
public:
    typedef Tavrel::Core::CNearestFloat32Table CTable;
    typedef Tavrel::Math::TLUTFunction<CTable> CTableFunction;
    typedef Tavrel::Math::TFunctionsOperation<&Tavrel::Math::FunctionsLibrary::Product> CProduct;

    // Empty table over 0 to 0, gain 1.
    CScaledLUTFunction();
    CScaledLUTFunction(const CScaledLUTFunction& other);
    CScaledLUTFunction& operator=(const CScaledLUTFunction& other);
    ~CScaledLUTFunction() override {}

    // The product's saved form: the gain, then the table function.
    bool Serialize(Tavrel::Serialization::IWriteDataStream& stream) const override;
    // The product's class GUID: a stored copy reads back as the product.
    const char* GetTypeId() const override;
    double Evaluate(double x) const override { return m_scaled.Evaluate(x); }
    IFunction* Clone() const override { return new CScaledLUTFunction(*this); }
    // Reads the product's saved form into the gain and the table; fails,
    // keeping both, when the stream does not hold a constant and a table
    // function of this type.
    bool DeSerialize(const Tavrel::Serialization::IReadDataStream& stream) override;

    CTable& GetTable() { return m_table.GetTable(); }
    const CTable& GetTable() const { return m_table.GetTable(); }
    double GetGain() const { return m_gain.GetValue(); }
    void SetGain(double gain) { m_gain.SetValue(gain); }
    const CTableFunction& GetTableFunction() const { return m_table; }
    const CProduct& GetScaledFunction() const { return m_scaled; }

private:
    void Link();

    CTableFunction m_table;
    Tavrel::Math::CConstantFunction m_gain;
    CProduct m_scaled; // borrows m_gain and m_table
};

} // namespace PluginsFilters
