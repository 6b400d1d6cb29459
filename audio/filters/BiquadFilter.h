#pragma once

// Second-order equaliser sections.
//
// CBiquadFilter is the common base of the bell and shelf equalisers: one
// second-order recursive section run on every channel in double precision,
// one I/O configuration with as many outputs as inputs, and three response
// curves for the editor (magnitude, magnitude in dB, phase in turns). A
// derived class supplies the parameters, the coefficient formula, the
// product info and the block processing.
//
// CPeakFilter is the bell (peaking) equaliser with Frequency, Bandwidth and
// Gain. Its "Bandwidth" is used directly as 1/Q, so stored presets keep the
// curve shape they were made with.
//
// Every design holds its frequency strictly inside (0, half the sample rate)
// before computing coefficients, so no parameter value at any sample rate
// puts a pole on or outside the unit circle.

#include "audio/dsp/BiquadResponse.h"
#include "audio/dsp/CoreFilterBase.h"
#include "audio/dsp/FilterProcessingState.h"
#include "audio/dsp/FilterProductInfo.h"
#include "audio/dsp/ProcessInfo.h"
#include "audio/dsp/SineCosine.h"
#include "audio/dsp/TwoLanes.h"
#include "audio/filters/FrameLoop.h"
#include "audio/filters/RampRotation.h"
#include "foundation/core/Array.h"
#include "math/Constants.h"
#include "math/FunctionAggregates.h"
#include "math/FunctionCombination.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

// One second-order section with a memory per channel:
//   y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2]
// (the feedback coefficients carry their sign, as the response functions
// read them).
//
// The memories are kept by channel pairs, the two channels of a pair side by
// side (channel 2p in the low lane, 2p + 1 in the high one), so the paired
// step loads and stores each of them for both channels in one instruction.
class CBiquadSection
{
public:
    // One channel's memory.
    struct CChannelState
    {
        double x1;
        double x2;
        double y1;
        double y2;
    };

    // The memories of two neighbouring channels.
    struct alignas(16) CChannelPairState
    {
        double x1[2];
        double x2[2];
        double y1[2];
        double y2[2];
    };

    explicit CBiquadSection(int channelsCount);
    CBiquadSection(const CBiquadSection& other) = default;
    CBiquadSection& operator=(const CBiquadSection& other) = default;

    // Exactly `channelsCount` channels: kept ones unchanged, new ones zeroed,
    // no spare capacity. Never called while processing.
    void SetChannelsCount(int channelsCount);
    int GetChannelsCount() const { return m_channelsCount; }
    // Every memory back to 0.
    void Clear();

    // Filters frame[j] for every channel j below the channel count; entries
    // above pass unchanged. An output below 2^-1021 in magnitude (zero and
    // subnormals included) is stored and written as +0, so tiny values never
    // circulate in the recursion. Defined here so that the frame loops
    // inline it (forced: a call per sample costs more than the step).
    __attribute__((always_inline)) inline void ProcessFrame(double* frame);

    // The memories of channels 2p and 2p + 1 (p below the pairs' count).
    CChannelPairState& GetPair(int p) { return m_pairs.GetData()[p]; }

    // One channel's memory (the channel below the count).
    CChannelState GetState(int channel) const
    {
        const CChannelPairState& pair = m_pairs[channel / 2];
        const int lane = channel % 2;
        return CChannelState{pair.x1[lane], pair.x2[lane], pair.y1[lane], pair.y2[lane]};
    }
    void SetState(int channel, const CChannelState& state)
    {
        CChannelPairState& pair = m_pairs[channel / 2];
        const int lane = channel % 2;
        pair.x1[lane] = state.x1;
        pair.x2[lane] = state.x2;
        pair.y1[lane] = state.y1;
        pair.y2[lane] = state.y2;
    }

    double b0;
    double b1;
    double b2;
    double a1;
    double a2;

private:
    // A double whose biased exponent is 0 or 1 (magnitude below 2^-1021,
    // zeros and subnormals of either sign) becomes +0.
    static double FlushTiny(double value)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return ((bits >> 52) & 0x7FFu) <= 1u ? 0.0 : value;
    }

    // (channels + 1) / 2 pairs; the high lane of the last one is unused for
    // an odd count and stays 0.
    Core::Array<CChannelPairState> m_pairs;
    int m_channelsCount;
};

__attribute__((always_inline)) inline void CBiquadSection::ProcessFrame(double* frame)
{
    CChannelPairState* pairs = m_pairs.GetData();
    const int count = m_channelsCount;
    // Channel pairs in the two lanes of one register, each lane with the
    // scalar step's operations in the same order.
    const auto pair = [this](CChannelPairState& m, double* values) {
        namespace L = Lanes;
        const L::CPair x = _mm_loadu_pd(values);
        const L::CPair x1 = _mm_load_pd(m.x1);
        const L::CPair x2 = _mm_load_pd(m.x2);
        const L::CPair y1 = _mm_load_pd(m.y1);
        const L::CPair y2 = _mm_load_pd(m.y2);
        const L::CPair y = L::FlushTinyRarely(
            L::Add(L::Add(L::Add(L::Add(L::Mul(L::Both(b0), x), L::Mul(L::Both(b1), x1)), L::Mul(L::Both(b2), x2)),
                          L::Mul(L::Both(a1), y1)),
                   L::Mul(L::Both(a2), y2)));
        _mm_store_pd(m.x2, x1);
        _mm_store_pd(m.x1, x);
        _mm_store_pd(m.y2, y1);
        _mm_store_pd(m.y1, y);
        _mm_storeu_pd(values, y);
    };
    // Stereo, the common case, without the loop.
    if (count == 2)
    {
        pair(pairs[0], frame);
        return;
    }
    int j = 0;
    for (; j + 1 < count; j += 2)
        pair(pairs[j / 2], &frame[j]);
    if (j < count)
    {
        // The odd last channel, in the low lane of its pair.
        CChannelPairState& m = pairs[j / 2];
        const double x = frame[j];
        const double y = FlushTiny(b0 * x + b1 * m.x1[0] + b2 * m.x2[0] + a1 * m.y1[0] + a2 * m.y2[0]);
        m.x2[0] = m.x1[0];
        m.x1[0] = x;
        m.y2[0] = m.y1[0];
        m.y1[0] = y;
        frame[j] = y;
    }
}

class CBiquadFilter : public CBaseCoreDSPFilter
{
public:
    // Its latency is fixed by its class (none), whatever its settings.
    bool HasConstantLatency() const override { return true; }
    enum ECurve
    {
        kCurveGain = 0,
        kCurveGaindB = 1,
        kCurvePhase = 2,
        kCurvesCount = 3
    };

    // The lowest value the "Gain dB" curve shows, where the magnitude is 0
    // (or below the floor): the curve never reads minus infinity.
    static constexpr double kGainFloordB = -120.0;

    // The highest and lowest design frequencies, in cycles per sample. The
    // highest is the ratio of the top of the frequency ranges (22000 Hz) to
    // the lowest standard rate (44100 Hz): every setting inside the ranges
    // at 44.1 kHz and above is designed as given, and higher settings or
    // lower rates are held there, clear of the pole pair at half the rate.
    static constexpr double kMaxNormalisedFrequency = 22000.0 / 44100.0;
    static constexpr double kMinNormalisedFrequency = 1.0e-7;

    // w0 (radians per sample) held inside [2 pi kMin, 2 pi kMax]; NaN gives
    // the lower bound. Inline: every design of a ramp calls it.
    static double ClampAngularFrequency(double w0)
    {
        const double twoPi = 6.283185307179586;
        const double lowest = twoPi * kMinNormalisedFrequency;
        const double highest = twoPi * kMaxNormalisedFrequency;
        if (!(w0 >= lowest))
            return lowest;
        if (w0 > highest)
            return highest;
        return w0;
    }

    // The designs a ramp makes ahead (see NextRampDesign): the five
    // coefficients of each, and room for the design in force before them
    // where a block's first batch leads with it (LeadRampDesigns).
    static constexpr int kRampAhead = 32;
    struct CRampDesigns
    {
        double b0[kRampAhead + 1];
        double b1[kRampAhead + 1];
        double b2[kRampAhead + 1];
        double a1[kRampAhead + 1];
        double a2[kRampAhead + 1];

        // The five coefficient arrays from design `first` on.
        struct CFrom
        {
            double* b0;
            double* b1;
            double* b2;
            double* a1;
            double* a2;
        };
        CFrom From(int first) { return {b0 + first, b1 + first, b2 + first, a1 + first, a2 + first}; }
    };

    // An angle with its sine and cosine (m_seriesAngle).
    struct CSeriesAngle
    {
        double angle;
        double sine;
        double cosine;
    };

    ~CBiquadFilter() override;

    // IFilter
    IFilter* Clone() const override = 0;
    const IConstFilterProductInfo& GetProductInfo() const override = 0;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    // When the coefficients changed since the last call: hands the rate and
    // the coefficients to the response functions and flags the curves whose
    // function changed.
    void UpdateOutputData() override;
    const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const override
    {
        return m_outputCurves;
    }
    IDirtyFlags& GetOutputCurvesDirty() override { return m_outputCurvesDirty; }

    // Hooks of the frame loop shared by the equalisers: the section on
    // every frame, and a ramp's stereo frames a run at a time.
    __attribute__((always_inline)) void ProcessFrame(double* frame) { m_section.ProcessFrame(frame); }
    // As many frames as designs made ahead are left, counting the one in
    // force, where the frame holds the two channels alone; 0 otherwise
    // (frame after frame, ProcessFrame).
    __attribute__((always_inline)) int RampRunLength(int frameSize, int framesLeft) const
    {
        if (m_rampCount == 0 || frameSize != 2 || m_section.GetChannelsCount() != 2)
            return 0;
        const int ready = m_rampCount - m_rampNext + 1;
        return ready < framesLeft ? ready : framesLeft;
    }
    // `count` stereo frames of the run RampRunLength gave, the design in
    // force on the first and the ones made after it on the next, one per
    // frame: the values of ProcessFrame on each frame with the design the
    // frame loop puts in force for it, within the rounding of the fused
    // multiply-adds and of the order of the sum the run takes in the wide
    // lanes (the last output's term added last), the memories kept in
    // registers over the run (tiny outputs flushed to +0 in them when the
    // run ends, not at every frame: the frame loop's outputs flush them
    // anyway). The design in force stays as it was: the frame loop moves it
    // after each frame.
    void ProcessRampRun(double* frames, int count);
    // The same run straight from two streams of consecutive samples and to
    // two that are the same or do not overlap (the frame loop's conversions
    // of each frame, in registers).
    void ProcessRampPairRun(const float* in0, const float* in1, float* out0, float* out1, int count);

    // What owners and tests read.
    const CBiquadSection& GetSection() const { return m_section; }
    double GetSampleRateReciprocal() const { return m_sampleRateReciprocal; }
    bool GetCoefficientsChanged() const { return m_coefficientsChanged; }
    const Functions::CBiquadGain& GetGainResponse() const { return m_gainResponse; }
    const Functions::CBiquadPhaseShift& GetPhaseResponse() const { return m_phaseResponse; }

protected:
    // Coefficients 0 (silence until a design is computed), zeroed memories,
    // reciprocal 0, flat response functions, clean curve flags.
    explicit CBiquadFilter(int channelsCount);
    // Continues exactly where the source stands: coefficients, memories,
    // rate and the published responses; the curves are the copy's own.
    CBiquadFilter(const CBiquadFilter& other);
    CBiquadFilter& operator=(const CBiquadFilter&) = delete;

    // Clears the memories when samples were skipped.
    void SkipSilence(int samplesCount) override;
    // The memories will hold processed values again.
    void MemoriesInUse() { m_skippedClear = false; }
    void OnInit(const CAudioInitSettings& settings) override;
    void OnReset() override;

    // Stores a design (feedback signs folded in) and flags it for
    // publication. Inline: every design of a ramp calls it.
    void SetCoefficients(double b0, double b1, double b2, double a1, double a2)
    {
        m_coefficientsChanged = true;
        m_section.b0 = b0;
        m_section.b1 = b1;
        m_section.b2 = b2;
        m_section.a1 = a1;
        m_section.a2 = a2;
    }

    // A ramp's designs made ahead, in the four-double lanes (LaneWidth.h):
    // the sections of this sample and of up to kRampAhead - 1 samples after
    // it, from the values the sets take along the ramp (a first-order
    // ramp's in closed form, which its runs then take as theirs; a
    // second-order ramp's moved as the frame loop moves the sets), so that
    // a ramp's design costs a share of one lane group instead of a design
    // of its own. Where the wide lanes are not allowed, every sample makes
    // its own design.
    // The next design made ahead in force; false when none is left.
    __attribute__((always_inline)) bool NextRampDesign()
    {
        if (m_rampNext >= m_rampCount)
            return false;
        const int j = m_rampNext++;
        SetCoefficients(m_rampDesigns.b0[j], m_rampDesigns.b1[j], m_rampDesigns.b2[j], m_rampDesigns.a1[j],
                        m_rampDesigns.a2[j]);
        return true;
    }
    // After a run of `count` frames (RampRunLength) the design in force is
    // the last one of the run; the frame loop's design for the frame after
    // it follows.
    void SkipRampRunDesigns(int count) { m_rampNext += count - 1; }
    // Designs `count` made ahead are in `m_rampDesigns`: the first one in
    // force.
    void StartRampDesigns(int count)
    {
        m_rampCount = count;
        m_rampNext = 0;
        NextRampDesign();
    }
    // The designs made ahead are forgotten (new values or increments); a
    // ramp's increments read into `set` (1 or 2) count its orders anew.
    void ForgetRampDesigns(int set = 0)
    {
        m_rampCount = 0;
        m_rampNext = 0;
        if (set > 0)
            m_rampOrders = set;
    }

    // What the equalisers' designs made ahead share, in the four-double
    // lanes (call them only where WideLanes() allows): the values of a
    // first-order ramp's kRampAhead designs, start + j step and start
    // factor^j (within a few units in the last place of the frame loop's
    // sums and products), and sin and cos of their clamped angles w0[j].
    // With `linear` the angles are w0[0] + j step: the first four from
    // SineCosine's series and the others rotated from them by 4 step (a
    // few units in the last place of the series' values), unless the
    // clamp holds one of them; otherwise every angle takes the series.
    // kCount (kShortBatch or kRampAhead) designs each; `rotation` keeps
    // the rotation's sines and cosines for the next batch.
    template <int kCount>
    static void WideLinearRamp(double start, double step, double* values);
    template <int kCount>
    static void WideGeometricRamp(double start, double factor, double* values);
    template <int kCount>
    static void WideRampSinesCosines(const double* w0, bool linear, double step, double* sines, double* cosines,
                                     CRampStepRotations& rotation);

    // A block of `samplesCount` frames starts: the first designs made
    // ahead serve the frames after the first (whose design is in force when
    // the block starts).
    void StartBlock(int samplesCount)
    {
        m_rampFramesLeft = samplesCount - 1;
        m_rampLead = true;
    }
    // The block ended: the hooks alone never lead a batch.
    void EndBlock() { m_rampLead = false; }
    // Whether a block's first run may take its first frame too: at the
    // first run query of a block (StartBlock) whose ramp has no designs
    // made ahead yet, on stereo frames. The block's first batch is then
    // made before its first frame rather than after it, led by the design
    // in force (LeadRampDesigns), so that one run takes the whole block.
    __attribute__((always_inline)) bool TakeRampLead(int frameSize)
    {
        if (!m_rampLead)
            return false;
        m_rampLead = false;
        return m_rampCount == 0 && frameSize == 2 && m_section.GetChannelsCount() == 2;
    }
    // The batch of designs made ahead `lead` (0 or 1) places on: with 1,
    // the design in force first, then the designs the frame loop's moves
    // after this frame would make (the same values, bit for bit); `count`
    // designs made.
    void StartRampDesigns(int count, int lead)
    {
        if (lead > 0)
        {
            m_rampDesigns.b0[0] = m_section.b0;
            m_rampDesigns.b1[0] = m_section.b1;
            m_rampDesigns.b2[0] = m_section.b2;
            m_rampDesigns.a1[0] = m_section.a1;
            m_rampDesigns.a2[0] = m_section.a2;
        }
        StartRampDesigns(count + lead);
    }
    // Whether the next designs made ahead are kRampAhead (the block has
    // frames left for them) or kShortBatch; the frames left count them off.
    static constexpr int kShortBatch = 16;
    bool LongRampBatch()
    {
        const bool longBatch = m_rampFramesLeft >= kRampAhead;
        m_rampFramesLeft -= longBatch ? kRampAhead : kShortBatch;
        return longBatch;
    }

    CFilterProcessingState<double> m_state;
    CProcessInfo m_processInfo;
    CBiquadSection m_section;
    CRampDesigns m_rampDesigns = {};
    int m_rampCount = 0;
    int m_rampNext = 0;
    // The ramp orders whose increments were read last (set 1 is read first
    // for every ramp).
    int m_rampOrders = 0;
    // The frames of the block in process that the next designs made ahead
    // can serve (the processing sets it; the hooks alone leave it high).
    int m_rampFramesLeft = 1 << 30;
    // Set from a block's start until its first run query (TakeRampLead).
    bool m_rampLead = false;
    // The rotations of the designs made ahead (WideRampSinesCosines).
    CRampStepRotations m_rampRotation;
    // The angle of the last design of settled values that took SineCosine's
    // series (inside a ramped block), with that sine and cosine: a block's
    // first batch of designs made ahead, led by that design, turns them by
    // the ramp's steps (RampGroupAfter) instead of taking the series again.
    // No angle (NaN) until such a design is made.
    CSeriesAngle m_seriesAngle = {std::numeric_limits<double>::quiet_NaN(), 0.0, 1.0};
    // The sine and cosine of the first batch's first group, the angle
    // `angle` before the ramp's first move turned by 1 to 4 steps, where
    // they are known (m_seriesAngle): null otherwise.
    const CSeriesAngle* SeriesAngleBefore(double angle) const
    {
        return angle == m_seriesAngle.angle ? &m_seriesAngle : nullptr;
    }
    // Set while a block with parameter ramps runs: the designs of its start
    // and end values (parameter updates inside the block) take SineCosine's
    // series for sin and cos w0, within a few units in the last place of the
    // library's, where settled values outside ramps keep the library's.
    bool m_rampBlock = false;
    // Set when skipped silence has cleared the memories; processing sets it
    // back. A run of skipped blocks clears them once.
    bool m_skippedClear = false;
    double m_sampleRateReciprocal;

private:
    // A fixed list of three borrowed functions seen as a value vector.
    class CCurvePointers : public virtual Containers::IConstValueVector<const Math::IFunction&>
    {
    public:
        CCurvePointers() = default;
        CCurvePointers(const CCurvePointers&) = delete;
        CCurvePointers& operator=(const CCurvePointers&) = delete;
        ~CCurvePointers() override = default;

        int GetCount() const override { return kCurvesCount; }
        // The caller keeps the index below the count.
        const Math::IFunction& GetValue(int index) const override { return *m_items[index]; }
        void Set(int index, const Math::IFunction* function) { m_items[index] = function; }

    private:
        const Math::IFunction* m_items[kCurvesCount] = {};
    };

    void AttachCurves();

    Functions::CBiquadGain m_gainResponse;
    // max (x, floor): keeps a magnitude of 0 out of the logarithm.
    Math::CConstantFunction m_gainFloor;
    Math::CFunctionsCombination m_flooredGain;
    // |H| -> max (|H|, floor) -> 20 log10; borrows all three entries.
    Math::CFunctionsComposition m_gaindBResponse;
    Functions::CBiquadPhaseShift m_phaseResponse;
    bool m_coefficientsChanged;
    CDirtyFlags m_outputCurvesDirty;
    CCurvePointers m_outputCurves;
};

// The bell equaliser: a boost or cut of "Gain" dB centred on "Frequency" with
// a width of "Bandwidth" (used as 1/Q).
class CPeakFilter : public CBiquadFilter
{
public:
    // One parameter set: the current values in set 0, the per-sample
    // increments of first and second order in sets 1 and 2.
    struct CParams
    {
        // Centre frequency in radians per sample (an additive step in sets 1
        // and 2).
        double w0;
        // Bandwidth / 2 (an additive step in sets 1 and 2).
        double halfBandwidth;
        // 10^(Gain / 40) (a per-sample factor in sets 1 and 2).
        double gain;

        static void Move(CParams& params, const CParams& step)
        {
            params.w0 += step.w0;
            params.halfBandwidth += step.halfBandwidth;
            params.gain *= step.gain;
        }
    };
    typedef TFilterParameterSets<CParams> CParameterSets;

    enum EParam
    {
        kParamFrequency = 0,
        kParamBandwidth = 1,
        kParamGain = 2,
        kParamsCount = 3
    };

    explicit CPeakFilter(int channelsCount);
    CPeakFilter(const CPeakFilter& other);
    CPeakFilter& operator=(const CPeakFilter&) = delete;
    ~CPeakFilter() override;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;

    // Hooks of the frame loop.

    // Set `set` from the three values (or their per-sample differences); a
    // vector of fewer values or a set outside the three changes nothing.
    void ReadParams(const Containers::IConstValueVector<double>& values, int set);
    // Set `set` moves by set `set` + 1 (ignored for the last set).
    void AdvanceRamp(int set) { m_parameterSets.Advance(set); }
    // The frame loop's moves and designs after each of a run's `count`
    // frames (`orders` the ramp's): the sets moved `count` times, the
    // highest order first, and the design of the frame after the run in
    // force.
    // A first-order ramp's sets after the run are the values its designs
    // were made from (the frame after the run's).
    __attribute__((always_inline)) void FinishRampRun(int count, int orders)
    {
        if (orders <= 1)
        {
            const int j = m_rampNext - 1 + count;
            m_parameterSets[0] = CParams{m_rampValues.w0[j], m_rampValues.halfBandwidth[j], m_rampValues.gain[j]};
            SkipRampRunDesigns(count);
            UpdateCoefficients();
            return;
        }
        m_parameterSets.AdvanceFrames(orders, count);
        SkipRampRunDesigns(count);
        UpdateCoefficients();
    }
    // The section from set 0: exactly for a parameter update; for a ramp's
    // sample (the frame loop's call) the next design made ahead in the wide
    // lanes (RampDesigns), or, where they are not allowed, the ramp formula
    // below with CRampSineCosine. Inline, like AdvanceRamp, so that the
    // frame loop runs them without a call. `seriesAngle` (with `exact`):
    // sin and cos w0 from SineCosine's series.
    __attribute__((always_inline)) void UpdateCoefficients(bool exact = false, bool seriesAngle = false)
    {
        if (exact)
            ForgetRampDesigns();
        else if (NextRampDesign() || RampDesigns())
            return;
        const CParams& params = m_parameterSets[0];
        const double w0 = ClampAngularFrequency(params.w0);
        const double halfBandwidth =
            params.halfBandwidth >= kMinHalfBandwidth ? params.halfBandwidth : kMinHalfBandwidth;
        const double A = params.gain;

        double s;
        double c;
        if (seriesAngle)
        {
            m_angleSineCosine.Reset();
            SineCosine(w0, s, c);
            m_seriesAngle = CSeriesAngle{w0, s, c};
        }
        else
            m_angleSineCosine.Design(w0, exact, s, c);
        const double alpha = s * halfBandwidth;
        if (exact)
        {
            const double n = 1.0 / (1.0 + alpha / A);
            SetCoefficients((1.0 + alpha * A) * n, -2.0 * c * n, (1.0 - alpha * A) * n, 2.0 * c * n,
                            -(1.0 - alpha / A) * n);
            return;
        }
        // A ramp's design takes one division where the formula above takes
        // two in a row: n = A / (A + alpha) and (1 - alpha / A) n =
        // (A - alpha) / (A + alpha), within a unit or two in the last place.
        const double m = 1.0 / (A + alpha);
        const double n = A * m;
        SetCoefficients((1.0 + alpha * A) * n, -2.0 * c * n, (1.0 - alpha * A) * n, 2.0 * c * n, -(A - alpha) * m);
    }

    // The narrowest bandwidth the parameter allows, halved: a width of 0 or
    // below would put the poles on the unit circle.
    static constexpr double kMinHalfBandwidth = 0.005;

    const CParameterSets& GetParameterSets() const { return m_parameterSets; }

    // The frame loop's run query (CBiquadFilter::RampRunLength), the
    // block's first batch made before its first frame (TakeRampLead).
    __attribute__((always_inline)) int RampRunLength(int frameSize, int framesLeft)
    {
        if (TakeRampLead(frameSize))
            RampDesigns(1);
        return CBiquadFilter::RampRunLength(frameSize, framesLeft);
    }

protected:
    // Ignored before Init (sample rate 0).
    void UpdateParams(const Containers::IConstValueVector<double>& values) override;
    void DoProcess(const CProcessingBlock& block) override;

private:
    // The designs of this sample and the next ones (LongRampBatch) in the
    // wide lanes, the first one in force: the ramp's formula above,
    // operation for operation, with sin and cos w0 from
    // WideRampSinesCosines. False (nothing made) where the wide lanes are
    // not allowed. `lead` 1: the batch leads with the design in force
    // (StartRampDesigns).
    bool RampDesigns(int lead = 0);
    // RampDesigns' kCount designs (the batch size).
    template <int kCount, int kLead>
    void MakeRampDesigns();

    CParameterSets m_parameterSets;
    // The values the designs made ahead come from, and the next group's.
    struct CRampValues
    {
        alignas(32) double w0[kRampAhead + 8];
        alignas(32) double halfBandwidth[kRampAhead + 8];
        alignas(32) double gain[kRampAhead + 8];
    };
    CRampValues m_rampValues = {};
    // sin and cos w0 along a ramp.
    CRampSineCosine m_angleSineCosine;
};

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
