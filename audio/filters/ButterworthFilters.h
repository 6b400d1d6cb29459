#pragma once

// Butterworth high-pass and low-pass filters with a cut-off frequency and a
// slope chosen in steps of 6 dB per octave (one filter order per step, 0 to
// the maximum order given at construction; slope 0 passes the signal).
//
// Both run a ButterworthFilterProc cascade (second-order sections plus a
// first-order stage for odd orders) in double precision. While the slope
// ramps inside a block the order takes fractional values and the cascade
// crossfades between the two neighbouring integer structures, so slope
// changes never step. Each filter publishes its magnitude response as a
// linear curve and as a dB curve; both describe the integer structure.
//
// The cut-off is designed below half the sample rate whatever the setting
// and the rate (see ButterworthFilterProc::HoldAngularFrequency), so no value
// makes the filter unstable.

#include "audio/dsp/CascadeResponse.h"
#include "audio/dsp/CoreFilterBase.h"
#include "audio/dsp/FilterCascade.h"
#include "audio/dsp/FilterProcessingState.h"
#include "audio/dsp/FilterProductInfo.h"
#include "audio/dsp/ProcessInfo.h"
#include "audio/dsp/TwoLanes.h"
#include "audio/filters/FrameLoop.h"
#include "audio/filters/GainFilter.h"
#include "audio/filters/RampRotation.h"
#include "math/Constants.h"
#include "math/FunctionAggregates.h"
#include "math/FunctionCombination.h"

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

class CButterworthFilter : public CBaseCoreDSPFilter
{
public:
    // Its latency is fixed by its class (none), whatever its settings.
    bool HasConstantLatency() const override { return true; }
    struct CSettings
    {
        int channelsCount = 1;
        // The highest slope step (order); the effect uses 20 (120 dB/oct).
        int maxOrder = 20;
    };

    // One parameter set: the current values in set 0, the per-sample
    // increments of first and second order in sets 1 and 2.
    struct CParams
    {
        // Cut-off in radians per sample.
        double w;
        // The slope step, i.e. the filter order (fractional during a ramp).
        double order;

        static void Move(CParams& params, const CParams& step)
        {
            params.w += step.w;
            params.order += step.order;
        }
    };
    typedef TFilterParameterSets<CParams> CParameterSets;
    typedef Algorithm::ButterworthFilterProc<double> CCascade;

    enum EParam
    {
        kParamFrequency = 0,
        kParamSlope = 1,
        kParamsCount = 2
    };

    enum ECurve
    {
        kCurveGain = 0,
        kCurveGaindB = 1,
        kCurvesCount = 2
    };

    // The lowest value the dB curve shows, where the magnitude is 0 (or below
    // the floor): the curve never reads minus infinity.
    static constexpr double kGainFloordB = -120.0;

    ~CButterworthFilter() override;

    // IFilter
    IFilter* Clone() const override = 0;
    const IConstFilterProductInfo& GetProductInfo() const override = 0;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    // When the design changed since the last call: refreshes the response
    // and flags both curves when it differs from the published one.
    void UpdateOutputData() override;
    const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const override
    {
        return m_outputCurves;
    }
    IDirtyFlags& GetOutputCurvesDirty() override { return m_outputCurvesDirty; }

    // Hooks of the frame loop.

    // Set `set` from the frequency (times 2 pi / sample rate) and the slope,
    // or their per-sample differences; a vector of fewer values or a set
    // outside the three changes nothing.
    void ReadParams(const Containers::IConstValueVector<double>& values, int set);
    // Set `set` moves by set `set` + 1 (ignored for the last set).
    void AdvanceRamp(int set);
    // Every channel memory's sample through the cascade, channel pairs two
    // lanes at a time. Inline in the frame loop.
    // While a ramp's designs are in force (RampDesigns), the sections run in
    // the ramp's factored form instead.
    __attribute__((always_inline)) void ProcessFrame(double* frame)
    {
        if (m_rampPending)
            MakePendingDesign();
        CCascade::CChannelPair* pairs = m_cascade.GetChannelPairs().GetData();
        const int count = m_cascade.GetChannels().GetSize();
        int i = 0;
        if (m_rampForm)
        {
            if (count == 2)
            {
                // Stereo, the common case, without the loop; where the
                // four-double lanes are allowed, a run of one frame (the
                // runs' fused arithmetic).
                if (m_rampWide)
                {
                    ProcessRampRun(frame, 1);
                    return;
                }
                Lanes::CPair value = _mm_loadu_pd(frame);
                RampPair(pairs[0], value);
                _mm_storeu_pd(frame, value);
                return;
            }
            for (; i + 1 < count; i += 2)
            {
                Lanes::CPair value = _mm_loadu_pd(&frame[i]);
                RampPair(pairs[i / 2], value);
                _mm_storeu_pd(&frame[i], value);
            }
            if (i < count)
            {
                // The odd last channel in the low lane; the unused high
                // lane's memories are 0 and stay 0.
                Lanes::CPair value = Lanes::Make(frame[i], 0.0);
                RampPair(pairs[i / 2], value);
                frame[i] = Lanes::Low(value);
            }
            return;
        }
        if (count == 2)
        {
            m_cascade.ProcessPair(pairs[0], frame[0], frame[1]);
            return;
        }
        for (; i + 1 < count; i += 2)
            m_cascade.ProcessPair(pairs[i / 2], frame[i], frame[i + 1]);
        if (i < count)
            m_cascade.ProcessLane(pairs[i / 2], 0, frame[i]);
    }

    // A ramp's stereo frames a run at a time (the frame loop's run hooks):
    // as many frames as designs made ahead are left, where the wide lanes
    // are allowed and the frame holds the two channels alone; 0 otherwise
    // (frame after frame, ProcessFrame).
    // At a block's first query, a ramp with no designs made ahead yet
    // makes its first batch now, led by the design in force (LeadRampDesigns),
    // so that one run takes the block's first frame too.
    __attribute__((always_inline)) int RampRunLength(int frameSize, int framesLeft)
    {
        if (!m_rampWide || frameSize != 2 || m_cascade.GetChannels().GetSize() != 2)
            return 0;
        if (m_rampLead)
        {
            m_rampLead = false;
            if ((m_rampForm || m_rampWritten) && m_rampBlock && m_rampNext >= m_rampCount && m_rampFramesLeft >= 1 &&
                !m_rampPending)
                LeadRampDesigns(m_responseKind);
        }
        if (!m_rampForm)
            return 0;
        // A run may cross the batch's change of structure (ProcessRampRun).
        const int ready = m_rampCount - m_rampCurrent;
        return ready < framesLeft ? ready : framesLeft;
    }
    // `count` stereo frames (two doubles each) of the run RampRunLength
    // gave, the design in force and the ones made after it, one per frame:
    // the values of ProcessFrame on each frame with the design the frame
    // loop puts in force for it, bit for bit (the wide lanes' single frames
    // are runs of one). Section after section over the run, neighbouring
    // plain sections in the four-double lanes as a wavefront (section i on
    // frame r - i): two at a time on short runs, up to six (with the
    // crossfaded section after them on a run without a switch) on long
    // ones, so that a frame waits on one section's chain; with fused
    // multiply-adds: within the rounding of the two-double form's values.
    // Tiny values (below 2^-1021) are flushed to +0 in the memories when
    // the run ends rather than at every sample; the frame loop's outputs
    // flush them anyway.
    // A run across the batch's change of structure takes the second
    // structure from its first design on and leaves the cascade in it: the
    // values and memories of the two runs on either side of the change.
    // The designs in force stay as they were: the frame loop moves them
    // after each frame. Only where WideLanes() allows.
    void ProcessRampRun(double* frames, int count);

    // Brings `response` to the integer structure of `cascade`: one biquad
    // per section, the first-order stage when the order is odd, the
    // response's inverse sample rate on every biquad. True when anything
    // changed.
    static bool UpdateResponse(Functions::CFilterCascadeGainResponse& response, const CCascade& cascade);

    // What owners and tests read.
    const CCascade& GetCascade() const { return m_cascade; }
    const CParameterSets& GetParameterSets() const { return m_parameterSets; }
    const Functions::CFilterCascadeGainResponse& GetResponse() const { return m_response; }
    double GetAngularFactor() const { return m_angularFactor; }
    int GetMaxOrder() const { return m_maxOrder; }
    bool GetCurvesChanged() const { return m_curvesChanged; }

protected:
    // `responseKind` is the design the subclass runs.
    CButterworthFilter(const CSettings& settings, CCascade::EResponse responseKind);
    // Continues exactly where the source stands (coefficients, weights,
    // memories, parameter sets, response, and the room of the maximum
    // order); the curves are the copy's own.
    CButterworthFilter(const CButterworthFilter& other);
    CButterworthFilter& operator=(const CButterworthFilter&) = delete;

    // Clears the memories when samples were skipped.
    void SkipSilence(int samplesCount) override;
    // The memories will hold processed values again.
    void MemoriesInUse() { m_skippedClear = false; }
    void OnInit(const CAudioInitSettings& settings) override;
    void OnReset() override;

    // The cascade from set 0 for the given response; the order is held
    // within 0 and the maximum order. `exactPoles` false takes the pole
    // sines from the cascade's recurrence; parameter updates compute them.
    // The designs of a ramp's samples are RampDesigns'.
    void Design(CCascade::EResponse response, bool exactPoles = true);

    // The design of a ramp's sample (the frame loop's UpdateCoefficients,
    // after the sets moved): the next of the designs made ahead, or, when
    // none is left, RampDesigns from here on.
    // After the block's last frame the design waits (MakePendingDesign)
    // until a frame or the block's end needs it: the block's end values
    // usually bring their own.
    __attribute__((always_inline)) void NextRampDesign(CCascade::EResponse response)
    {
        if (m_rampNext < m_rampCount)
        {
            m_rampCurrent = m_rampNext++;
            if (m_rampCurrent == m_rampSplit)
                SetStructure(m_rampSplitStructure);
            ApplyRampDesign();
        }
        else if (m_rampFramesLeft <= 0)
            m_rampPending = true;
        else
            RampDesigns(response);
    }
    // The design of set 0 that NextRampDesign left waiting (RampDesign).
    void MakePendingDesign();
    // The cascade's integer structure `structure` (sections, the odd flag
    // and the memories following), as its Design sets it.
    void SetStructure(int structure);
    // The frame loop's moves and designs after each of a run's `count`
    // frames (`orders` the ramp's), at once: the sets moved `count` times,
    // the highest order first, and the design of the frame after the run
    // in force (the designs between only pass through the cascade).
    __attribute__((always_inline)) void MoveOverRampRun(int count, int orders, CCascade::EResponse response)
    {
        m_parameterSets.AdvanceFrames(orders, count);
        m_rampNext += count - 1;
        NextRampDesign(response);
    }
    // The cascade's weights, pole step and first-order stage from the
    // design in force.
    __attribute__((always_inline)) void ApplyRampDesign()
    {
        const int current = m_rampCurrent;
        m_cascade.SetSectionWeight(m_ramp.sectionWeight[current]);
        m_cascade.SetStageWeight(m_ramp.stageWeight[current]);
        m_cascade.SetPoleStep(m_ramp.poleStep[current]);
        m_cascade.GetFirstOrderCoefficients().Set(m_ramp.d0[current], m_ramp.d1[current], m_ramp.d2[current]);
    }
    // The designs of this sample and of up to kRampAhead - 1 samples after
    // it, as far as the integer structure changes at most once (the second
    // structure comes in force with its first design) and the block has
    // frames left for them (m_rampFramesLeft), from the sets
    // moved as the frame loop will move them (each design's values are the
    // ones the loop's sets will hold then, bit for bit). Each design is the
    // cascade's Butterworth design (structure, crossfade weights, pole
    // pairs, first-order stage, as Design makes them) in the ramp's
    // factored form:
    // with g = 1 / (1 + alpha) every section is
    //   y = y2 + g (F (x + 2 sigma x1 + x2) + 2 cos w y1 - 2 y2),
    // F = (1 - cos w) / 2 and sigma = 1 for the low-pass, F = (1 + cos w) / 2
    // and sigma = -1 for the high-pass: the section of Design with its
    // products gathered (c0 = c2 = F g, c1 = 2 sigma F g, c3 = 2 cos w g,
    // c4 = (alpha - 1) g = 1 - 2 g), so a design keeps one value per
    // section. Two samples' designs are made at a time, one per register
    // lane: sin and cos w and the half pole step's sine from SineCosine's
    // series (SineCosineLanes; for a first-order ramp clear of the clamp,
    // sin and cos w after the first four designs rotated from the four
    // before by 4 steps), the pole sines from their recurrence
    // s(k + 1) = 2 cos (a) s(k) - s(k - 1). The memories are the cascade's
    // own, so the two forms hand over sample for sample; the section
    // coefficients are written out (EndRamp) when a block ends in the
    // ramp's form.
    void RampDesigns(CCascade::EResponse response);
    // RampDesigns for this sample alone: the design of the start and end
    // values of a ramped block. The end values' design comes from the lane
    // the block's last batch made it in, where it did (the same values bit
    // for bit: the same operations on the same values), its structure
    // coming in force with it.
    void RampDesign(CCascade::EResponse response);
    // The end values of a ramped block (its variations; none for a block
    // without them), read as ReadParams reads them: the block's last batch
    // of designs makes their design too, whatever their structure, in a
    // lane it has to spare.
    void NoteBlockEnd(const IConstFilterPropertiesVariations* variations);
    // The cascade's section coefficients from the design in force, the
    // ramp's form left. Nothing when no ramp design is in force.
    void EndRamp();
    // A block of `samplesCount` frames starts: the first designs made
    // ahead serve the frames after the first (whose design is in force when
    // the block starts).
    void StartBlock(int samplesCount)
    {
        m_rampFramesLeft = samplesCount - 1;
        m_rampLead = true;
    }
    // The block ended (EndRamp made any design left waiting): the hooks
    // alone design every frame again.
    void EndBlock()
    {
        m_rampFramesLeft = kNoBlock;
        m_rampLead = false;
    }
    // The designs made ahead are forgotten (new values or increments).
    void ForgetRampDesigns()
    {
        m_rampCount = 0;
        m_rampNext = 0;
        m_rampSplit = 0;
        m_rampEndDesign = -1;
    }

    CCascade::EResponse m_responseKind;
    CFilterProcessingState<double> m_state;
    CProcessInfo m_processInfo;
    CCascade m_cascade;
    // Set when skipped silence has cleared the memories; processing sets it
    // back. A run of skipped blocks clears them once.
    bool m_skippedClear = false;
    // Set while a block with parameter ramps runs: the designs of its start
    // and end values (parameter updates inside the block) are ramp designs
    // (RampDesigns), written out in the cascade's form when the block ends,
    // where settled values outside ramps keep the library's sines.
    bool m_rampBlock = false;
    double m_angularFactor;
    CParameterSets m_parameterSets;
    int m_maxOrder;

private:
    void LinkOutputCurves();
    // RampDesigns' designs, `limit` (1 to kRampAhead, a constant at each
    // call) at most; `withEnd`: the limit is the block's frames left, and
    // a batch that reaches them adds the end values' design after its own
    // (NoteBlockEnd).
    // `lead` 1: the designs go from index 1 on, after the design in force,
    // which stays at index 0 (LeadRampDesigns); the wide lanes only.
    void MakeRampDesigns(CCascade::EResponse response, int limit, bool withEnd = false, int lead = 0);
    // RampDesigns for the frames after this one, the design in force kept
    // first; a change of structure at the next frame comes in force with
    // the batch's first design (the batch then ends at its own first
    // change). The same designs as the frame loop would make after the
    // first frame, bit for bit. Nothing where the wide lanes are not
    // allowed.
    void LeadRampDesigns(CCascade::EResponse response);

    // One sample of both channels of `pair` through the ramp's form with
    // the design in force, in the order of ProcessPair: plain sections, the
    // last one crossfaded when the section weight is not 0, then the
    // first-order stage.
    __attribute__((always_inline)) void RampPair(CCascade::CChannelPair& pair, Lanes::CPair& value) const
    {
        namespace L = Lanes;
        const int current = m_rampCurrent;
        const int sectionsCount = m_cascade.GetSections().GetSize();
        const double* gains = m_rampGains.GetData() + current;
        CCascade::CSectionPairState* memories = pair.sections.GetData();
        const double sectionWeight = m_cascade.GetSectionWeight();
        const int plainCount = sectionWeight != 0.0 && sectionsCount > 0 ? sectionsCount - 1 : sectionsCount;
        const L::CPair input = _mm_load1_pd(&m_ramp.input[current]);
        const L::CPair feedback = _mm_load1_pd(&m_ramp.feedback[current]);
        const L::CPair middle = _mm_load_pd(m_rampMiddle);
        const auto section = [&](int k, CCascade::CSectionPairState& m, L::CPair x) {
            const L::CPair x1 = _mm_load_pd(m.x1);
            const L::CPair x2 = _mm_load_pd(m.x2);
            const L::CPair y1 = _mm_load_pd(m.y1);
            const L::CPair y2 = _mm_load_pd(m.y2);
            const L::CPair u = L::Add(L::Add(x, x2), L::Mul(middle, x1));
            const L::CPair t = L::Sub(L::Add(L::Mul(input, u), L::Mul(feedback, y1)), L::Add(y2, y2));
            const L::CPair y = L::FlushTinyRarely(L::Add(y2, L::Mul(_mm_load1_pd(&gains[k * kRampAhead]), t)));
            _mm_store_pd(m.x2, x1);
            _mm_store_pd(m.x1, x);
            _mm_store_pd(m.y2, y1);
            _mm_store_pd(m.y1, y);
            return y;
        };
        L::CPair v = value;
        for (int j = 0; j < plainCount; ++j)
            v = section(j, memories[j], v);
        if (plainCount < sectionsCount)
        {
            const L::CPair y = section(plainCount, memories[plainCount], L::Mul(L::Both(sectionWeight), v));
            v = L::Add(y, L::Mul(L::Both(1.0 - sectionWeight), v));
        }
        const double stageWeight = m_cascade.GetStageWeight();
        if (stageWeight != 0.0)
        {
            const CCascade::CFirstOrderCoefficients& d = m_cascade.GetFirstOrderCoefficients();
            auto& memory = pair.firstOrder;
            const L::CPair w = L::Mul(L::Both(stageWeight), v);
            const L::CPair sum =
                L::Add(L::Mul(_mm_load_pd(&d.d0), w), L::Mul(_mm_load_pd(&d.d1), _mm_load_pd(memory.x1)));
            const L::CPair y = L::FlushTinyRarely(L::Add(sum, L::Mul(_mm_load_pd(&d.d2), _mm_load_pd(memory.y1))));
            _mm_store_pd(memory.x1, w);
            _mm_store_pd(memory.y1, y);
            v = L::Add(y, L::Mul(L::Both(1.0 - stageWeight), v));
        }
        value = v;
    }


    Functions::CFilterCascadeGainResponse m_response;
    // max (x, floor): keeps a magnitude of 0 out of the logarithm.
    Math::CConstantFunction m_gainFloor;
    Math::CFunctionsCombination m_flooredGain;
    // |H| -> max (|H|, floor) -> 20 log10; borrows all three entries.
    Math::CFunctionsComposition m_gaindBResponse;
    bool m_curvesChanged;
    CDirtyFlags m_outputCurvesDirty;
    TFunctionPointers<kCurvesCount> m_outputCurves;

    // The designs made ahead for a ramp: g of each section of each design
    // (section k of design j at k kRampAhead + j; room for the maximum
    // order), and per design F, 2 cos w, the weights and the first-order
    // stage; 2 sigma with its twin; how many designs are made, the next one
    // and the one in force; the ramp orders the frame loop moves; whether
    // the ramp's form is in force.
    static constexpr int kRampAhead = 64;
    struct CRampDesigns
    {
        alignas(16) double input[kRampAhead];
        alignas(16) double feedback[kRampAhead];
        alignas(16) double sectionWeight[kRampAhead];
        alignas(16) double stageWeight[kRampAhead];
        alignas(16) double poleStep[kRampAhead];
        alignas(16) double d0[kRampAhead];
        alignas(16) double d1[kRampAhead];
        alignas(16) double d2[kRampAhead];
    };
    Core::Array<double> m_rampGains;
    CRampDesigns m_ramp = {};
    alignas(16) double m_rampMiddle[2] = {2.0, 2.0};
    int m_rampCount = 0;
    int m_rampNext = 0;
    int m_rampCurrent = 0;
    int m_rampOrders = 0;
    // The first design of the batch's second structure, and that structure
    // (the designs' count: one structure).
    int m_rampSplit = 0;
    int m_rampSplitStructure = 0;
    // The frames of the block in process that the next designs made ahead
    // can serve (the processing sets it; the hooks alone leave it high).
    static constexpr int kNoBlock = 1 << 30;
    int m_rampFramesLeft = kNoBlock;
    // The block's end values as ReadParams would set them (NoteBlockEnd),
    // and where their design was made: its index in the designs, after the
    // ones the batch gives out; -1 for none.
    double m_rampEndW = 0.0;
    double m_rampEndOrder = 0.0;
    bool m_rampEndKnown = false;
    int m_rampEndDesign = -1;
    // That design's structure.
    int m_rampEndStructure = 0;
    // Set from a block's start until its first run query (RampRunLength).
    bool m_rampLead = false;
    // Set 0's design waits to be made (NextRampDesign).
    bool m_rampPending = false;
    bool m_rampForm = false;
    // The cascade's coefficients are the ramp design at m_rampCurrent,
    // written out (EndRamp): a block may lead with it again.
    bool m_rampWritten = false;
    // The ramp's frames take ProcessRampRun (the wide lanes were allowed when
    // the designs in force were made).
    bool m_rampWide = false;
    // The rotation of the designs made ahead after their first four.
    CRampRotation m_rampRotation;
};

class CButterworthHighPassFilter : public CButterworthFilter
{
public:
    // "Frequency" defaults to 20 Hz.
    explicit CButterworthHighPassFilter(const CSettings& settings);
    CButterworthHighPassFilter(const CButterworthHighPassFilter& other);
    ~CButterworthHighPassFilter() override;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;

    // The high-pass design from set 0, for a ramp's sample. Inline, so that
    // the frame loop makes no call for a design made ahead.
    __attribute__((always_inline)) void UpdateCoefficients() { NextRampDesign(CCascade::kHighPass); }
    __attribute__((always_inline)) void FinishRampRun(int count, int orders)
    {
        MoveOverRampRun(count, orders, CCascade::kHighPass);
    }

protected:
    // Ignored before Init (sample rate 0).
    void UpdateParams(const Containers::IConstValueVector<double>& values) override;
    void DoProcess(const CProcessingBlock& block) override;
};

class CButterworthLowPassFilter : public CButterworthFilter
{
public:
    // "Frequency" defaults to 22000 Hz.
    explicit CButterworthLowPassFilter(const CSettings& settings);
    CButterworthLowPassFilter(const CButterworthLowPassFilter& other);
    ~CButterworthLowPassFilter() override;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;

    // The low-pass design from set 0, for a ramp's sample. Inline, so that
    // the frame loop makes no call for a design made ahead.
    __attribute__((always_inline)) void UpdateCoefficients() { NextRampDesign(CCascade::kLowPass); }
    __attribute__((always_inline)) void FinishRampRun(int count, int orders)
    {
        MoveOverRampRun(count, orders, CCascade::kLowPass);
    }

protected:
    // Ignored before Init (sample rate 0).
    void UpdateParams(const Containers::IConstValueVector<double>& values) override;
    void DoProcess(const CProcessingBlock& block) override;
};

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
