#pragma once

// The distortion core: one DSP filter with N main inputs, N side-chain inputs
// and N outputs.
//
// Per frame, the mean absolute level of the side-chain channels drives an
// envelope that sets how much of the shaping is applied (the transfer
// function's shape amount); every main channel is then phase-shifted by an
// all-pass cascade, shaped through the transfer function (optionally at 2x
// or 4x the rate), decimated, and mixed with its own dry input:
//
//   dry -> phase shifter -> [input histogram] -> shaping (oversampled)
//       -> [output histogram] -> decimator -> flush -> (x - dry') mix + dry'
//
// While oversampling is on, the dry signal dry' that "Mix" blends in has
// been through the same interpolation and decimation filters as the wet
// one (a second oversampler with the same design, without the shaping), so
// that mixing never comb-filters the two paths' different delays. The
// phase shifter and the decimator are the effect itself and stay on the wet
// path only.
//
// Parameter values are converted into value sets (set 0: the current values;
// sets 1 and 2: per-sample increments of first and second order while a
// block ramps), and everything that depends on set 0 is rebuilt after every
// sample of a ramp. The drive is a gain, so it ramps geometrically: its
// increments are per-sample ratios.
//
// Threads: everything runs on the audio thread (or under the plug-in core's
// processing lock for initialisation and reset); no locks, and no
// allocation after Init. The display data (histograms, waveform ring,
// published curves) lives in CDrevakCoreDisplay.

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/CoreFilterBase.h"
#include "audio/dsp/FilterCascade.h"
#include "audio/dsp/FilterProcessingState.h"
#include "audio/dsp/ParamValueVectors.h"
#include "audio/dsp/ProcessInfo.h"
#include "audio/filters/FrameLoop.h"
#include "effect/CoreBlocks.h"
#include "effect/CoreEnvelope.h"
#include "effect/DistortionCoreDisplay.h"
#include "effect/DistortionCoreParams.h"
#include "effect/Oversampling.h"
#include "effect/PhaseShifter.h"
#include "effect/TransferCurve.h"
#include "foundation/core/Array.h"

namespace PluginsFilters {

class CDrevakCore : public Tavrel::Audio::DSP::CBaseCoreDSPFilter
{
public:
    // Its latency is fixed by its class (none), whatever its settings.
    bool HasConstantLatency() const override { return true; }
    typedef DrevakCoreCurves::CWaveShapingFunction CWaveShapingFunction;
    typedef DrevakCoreCurves::CAsymWaveShapingFunction CAsymWaveShapingFunction;
    typedef DrevakCoreCurves::CTransferFunction CTransferFunction;
    typedef Tavrel::Audio::DSP::Algorithm::ShapedEnvelopeProc<double> CEnvelope;
    typedef CEnvelope::CState CEnvelopeState;
    typedef Tavrel::Audio::DSP::Algorithm::ButterworthFilterProc<double> CPhaseShifter;
    typedef Tavrel::Containers::IConstValueVector<double> IConstValues;

    static constexpr int kParamsCount = DrevakCoreParams::kInputParamsCount;
    // The phase shifter's largest order ("Shift Amount" 100).
    static constexpr int kMaxShiftOrder = PhaseShifter::kMaxOrder;
    // Oversampling uses the steep 3-section half-band design.
    static constexpr int kOversamplingSections = 3;
    // Blocks of cores with up to this many inputs run stage by stage.
    static constexpr int kMaxRunChannels = Tavrel::Audio::DSP::CRunCursors::kMaxStreams;

    // One value set: field k belongs to parameter k (DrevakCoreParams), in
    // processing units (fractions, samples, radians per sample, gains).
    struct CValueSet
    {
        double values[kParamsCount];

        double& operator[](int k) { return values[k]; }
        double operator[](int k) const { return values[k]; }
    };
    typedef Tavrel::Audio::DSP::TFilterParameterSets<CValueSet> CValueSets;

    // N main channels (negative counts as 0): 2N inputs, N outputs.
    explicit CDrevakCore(int channelsCount);
    // Continues exactly where the source stands: the processing state,
    // value sets and factors included, so the copy renders what the source
    // would. The display data starts fresh.
    CDrevakCore(const CDrevakCore& other);
    CDrevakCore& operator=(const CDrevakCore&) = delete;
    ~CDrevakCore() override;

    // IFilter
    IFilter* Clone() const override;
    const Tavrel::Audio::DSP::IConstFilterProductInfo& GetProductInfo() const override;
    const Tavrel::Audio::DSP::IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    // Two seconds.
    int GetTailSize() const override;
    // Refreshes the published curves and raises their dirty flags.
    void UpdateOutputData() override;
    const IConstParamInfos& GetPrivateOutputParamInfos() const override;
    const Tavrel::Containers::IConstValueVector<double>& GetPrivateOutputParamValues() const override
    {
        return m_privateOutputs;
    }
    const Tavrel::Containers::IConstValueVector<const Tavrel::Math::IFunction&>& GetOutputCurves() const override
    {
        return m_display.GetOutputCurves();
    }
    IDirtyFlags& GetOutputCurvesDirty() override { return m_display.GetOutputCurvesDirty(); }

    // Hooks of the frame loop.

    // Converts 29 values into set `set` (0 to 2); a vector of another length
    // or a set outside the three changes nothing.
    void ReadParams(const IConstValues& values, int set);
    // Set `set` moves by set `set` + 1 (the drive gain by its ratio); ignored
    // for the last set and outside.
    void AdvanceRamp(int set);
    // AdvanceRamp of every set below `orders`, the highest first (a ramp's
    // step); `wide` (only where Lanes::WideLanes says the processor has
    // them) takes two orders in one pass of four-double lanes, with the
    // same values.
    void AdvanceRamps(int orders, bool wide);
    // The rebuild after a ramp's sample.
    void UpdateCoefficients() { Rebuild(true); }
    // Rebuilds everything that depends on set 0: envelope, transfer
    // function, phase shifter.
    void BuildTransferFunction();
    // One frame of every channel, in place.
    void ProcessFrame(double* frame);

    // Shapes one sample at 2^level times the rate.
    static void ShapeOversampled(COversampler& oversampler, const CTransferFunction& transfer, double& sample,
                                 int channel, int level)
    {
        PluginsFilters::ShapeOversampled(oversampler, transfer, sample, channel, level);
    }

    // Inspection.
    const CValueSets& GetValueSets() const { return m_sets; }
    double GetMsToSamples() const { return m_msToSamples; }
    double GetHzToRadians() const { return m_hzToRadians; }
    double GetSideChainScale() const { return m_sideChainScale; }
    int GetFirstSideChainInput() const { return m_firstSideChainInput; }
    bool IsDisplayRefreshPending() const { return m_displayRefresh; }
    const CEnvelope& GetEnvelope() const { return m_envelope; }
    const CEnvelopeState& GetEnvelopeState() const { return m_envelopeState; }
    const CTransferFunction& GetTransferFunction() const { return m_transfer; }
    const CAsymWaveShapingFunction& GetDisplayCurve() const { return m_displayCurve; }
    const COversampler& GetOversampler() const { return m_oversampler; }
    const COversampler& GetDryOversampler() const { return m_dryOversampler; }
    const CPhaseShifter& GetPhaseShifter() const { return m_phaseShifter; }
    int GetDecimatorsCount() const { return m_decimatorsCount; }
    const CDecimator& GetDecimator(int channel) const { return m_decimators[channel]; }
    const CDrevakCoreDisplay& GetDisplay() const { return m_display; }
    const Tavrel::Audio::DSP::CFilterProcessingState<double>& GetProcessingState() const { return m_state; }

protected:
    // Ignored before Init (sample rate 0).
    void UpdateParams(const IConstValues& values) override;
    // "Dyn Level" and "Dist Level", each within [0, 100].
    void UpdateOutputParamValues() override;
    // Normalises the histograms, fixes the waveform window, and brings the
    // full response's shape amount to "Shape Mix" when no audio did.
    void UpdateDisplayData() override;
    void OnInit(const Tavrel::Audio::DSP::CAudioInitSettings& settings) override;
    void OnReset() override;
    void DoProcess(const Tavrel::Audio::DSP::CProcessingBlock& block) override;

private:
    // What set 0 held when each part was last built.
    // Set 0 as it stood at the end of the last rebuild: a part whose fields
    // all still compare equal was built from exactly these values. (The
    // rebuilds that leave the curve behind keep the envelope's and the phase
    // shifter's fields only.)
    struct CBuilt
    {
        bool valid = false;
        CValueSet values = {};
        bool negativeIsCopy = false;
        bool shiftExact = false;
    };

    // BuildTransferFunction, rebuilding only the parts whose values
    // changed; while `ramping`, the phase shifter's pole sines may come
    // from the recurrence of its cascade.
    void Rebuild(bool ramping);
    // Rebuild's steps for the transfer's levels, rectification and curve,
    // from set 0; `stale`: the curve stands behind m_built, both halves are
    // made.
    void BuildCurve(bool stale);
    // The curve a rebuild left behind, made for set 0 as the rebuild that
    // did not leave it would have (nothing when none is behind).
    void SettleCurve();

    // A block without ramps, stage by stage over runs of frames
    // (CoreBlocks): the values ProcessFrame gives frame by frame. False,
    // having done nothing, for a block the frame loop must take.
    bool ProcessRuns(const Tavrel::Audio::DSP::CProcessingBlock& block);
    // One run of `frames` frames from `offset` on; with `rampOrders` above
    // 0 the block's sets ramp, and every frame is shaped through the
    // transfer as the rebuild after the frame before left it. `endFollows`:
    // the run is a ramping block's last, and the block's end values are set
    // after it (then SettleCurve): its last rebuild leaves the curve behind.
    void ProcessRun(const Tavrel::Audio::DSP::CRunCursors& cursors, int offset, int frames, int rampOrders = 0,
                    bool endFollows = false);
    // The levels of the last bit depth a ramping run recorded.
    struct CRecordedLevels
    {
        int depth = -1;
        double levels = 0.0;
        bool quantizes = false;
    };
    // Records set 0's curve values for frame `frame` of a ramping run
    // (m_runPoints; a symmetric curve's positive points for both halves)
    // and what the rebuild sets on the transfer (the rectification, the
    // levels and whether they quantise, in m_runTransfers[frame]).
    void RecordCurvePoints(int frame, CRecordedLevels& levels);
    // RecordCurvePoints, then the rebuild a ramping run in four-double lanes
    // makes after the frame before `frame` while it leaves the curve behind
    // and records the envelope's and the phase shifter's designs: only the
    // steps Rebuild takes in that case, with the same results. The flags
    // the run's last (full) rebuild sets again are left to it; the curve is
    // marked stale for it. Only once the parts were built (m_built.valid).
    void RebuildAheadFrame(int frame, CRecordedLevels& levels);
    // Every ramp step of the run leaves the curve's values in set 0 as they
    // are, bit for bit (their increments are zeros that add nothing to
    // them, the drive's ratios are 1): every frame after the first step has
    // the curve points of that frame.
    bool CurveHolds(int rampOrders) const;
    // The phase shifter as designed passes every sample unchanged (order 0).
    bool ShiftsNothing() const;
    // The processing transfer leaves every value as it is, but for the
    // rounding of its segments (identity halves, no rectification, no
    // quantisation), whatever the shape amount.
    bool ShapesNothing() const;
    // ShapesNothing, asked again only after the transfer was rebuilt.
    bool ShapesNothingSinceRebuild()
    {
        if (!m_shapesKnown)
        {
            m_shapesNothing = ShapesNothing();
            m_shapesKnown = true;
        }
        return m_shapesNothing;
    }
    // The dry path's interpolators take the shaped path's memories: from
    // now on they run on their own.
    void SeparateDryPath();
    // The exact phase-shifter design owed since a ramp ended, before a frame
    // that does not ramp.
    void SettleShift()
    {
        if (m_shiftPending && !m_rampRead)
            DesignExactShift();
    }
    void DesignExactShift();

    Tavrel::Audio::DSP::CFilterProcessingState<double> m_state;
    COversampler m_oversampler;
    // The dry path's interpolation and decimation: the same stages as
    // m_oversampler, with memories of their own.
    COversampler m_dryOversampler;
    Tavrel::Audio::DSP::CProcessInfo m_processInfo;
    CValueSets m_sets;
    double m_msToSamples;
    double m_hzToRadians;
    double m_sideChainScale;
    int m_firstSideChainInput;
    // Set when "Shape Mix" changed; cleared once audio (which keeps the
    // shape amount up to date) or a display refresh has followed.
    bool m_displayRefresh;
    // Whether the block's oversampled frames use four-double lanes, asked
    // once per block.
    bool m_wideLanes;
    CEnvelope m_envelope;
    CTransferFunction m_transfer;
    // What ShapesNothing answered for the transfer as last rebuilt (known:
    // asked since).
    bool m_shapesKnown;
    bool m_shapesNothing;
    CEnvelopeState m_envelopeState;
    Tavrel::Core::Array<CDecimator> m_decimators;
    int m_decimatorsCount;
    // Where a channel pair's decimators run their filters side by side:
    // their memories pass through it for each run.
    COversampler m_pairedDecimation;
    CPhaseShifter m_phaseShifter;
    // A ramping run's phase shifter designs, and the frame whose design the
    // rebuild in progress records there (-1: the rebuild designs at once).
    PhaseShifter::CRampRun m_shiftRun;
    int m_shiftRecordFrame = -1;
    Tavrel::Audio::DSP::Algorithm::CShapedEnvelopeRamp m_envelopeRamp;
    // Channels a frame processes: the output count.
    int m_channelsCount;
    Tavrel::Audio::DSP::CParamsValues m_privateOutputs;
    // The designed curve for display, without drive.
    CAsymWaveShapingFunction m_displayCurve;
    CDrevakCoreDisplay m_display;
    CBuilt m_built;
    // While the phase shifter passes its input unchanged, the dry path's
    // interpolators would see exactly the shaped path's input and hold its
    // memories: they are not run, and the dry decimators take the shaped
    // path's interpolated values. True from a reset of both paths until a
    // block needs the dry interpolators of their own.
    bool m_dryShares;
    // Set by a frame whose phase shifter changed its input.
    bool m_shiftedInFrames;
    // A ramp's increments were read since the last parameter update: the
    // next update brings the ramp's end values.
    bool m_rampRead;
    // The phase shifter holds a ramp's design (pole sines from the
    // recurrence) for values that have settled: the exact design is made
    // before the next frame that does not ramp. Along blocks that keep
    // ramping it is never needed, as every frame's rebuild replaces it.
    bool m_shiftPending;
    // The last ramp step's rebuild came after the step's values moved: the
    // phase shifter's design stands for set 0 as the ramp left it.
    bool m_shiftFollowsRamp;
    // Set while a ramping run's rebuilds leave the curve to the frames'
    // curves made ahead; stale: the curve stands behind set 0 since, and the
    // next rebuild makes both halves.
    bool m_curveAhead;
    bool m_curveStale;
    // The "Oversample" choice the stages were last designed for (-1: none
    // since sizing).
    int m_stagesSet;
    // The runs' scratch (sized at initialisation): sample values and bins.
    // The runs' cursors, kept from block to block: a block whose streams
    // stay where they were is mapped as the last one was. A copy starts
    // without a mapping.
    struct CKeptCursors
    {
        CKeptCursors() = default;
        CKeptCursors(const CKeptCursors&) {}
        CKeptCursors& operator=(const CKeptCursors&) { return *this; }
        Tavrel::Audio::DSP::CRunCursors cursors;
    };
    CKeptCursors m_runCursors;
    // The runs' arrays in the scratch below, laid out for the scratch's
    // memory, the inputs and the channels they were set for (a copy's own
    // scratch lies elsewhere: it lays them out anew).
    struct CRunLayout
    {
        const double* values = nullptr;
        const int* bins = nullptr;
        int inputsCount = -1;
        int channels = -1;
        double* in[kMaxRunChannels];
        const double* zero = nullptr;
        double* sideChain = nullptr;
        double* amounts = nullptr;
        double* points = nullptr;
        const double* dry[kMaxRunChannels];
        double* shiftedStore[kMaxRunChannels];
        double* wetStore[kMaxRunChannels];
        double* linearStore[kMaxRunChannels];
        double* top[kMaxRunChannels];
        int* inputBins[kMaxRunChannels];
        int* outputBins[kMaxRunChannels];
    };
    CRunLayout m_runLayout;
    // The layout for the scratch as it is now.
    CRunLayout& RunLayout(int inputsCount);
    Tavrel::Core::Array<double> m_runValues;
    Tavrel::Core::Array<int> m_runBins;
    // A ramping run's transfer and mix of every frame.
    Tavrel::Core::Array<CoreBlocks::CTransferFields> m_runTransfers;
    Tavrel::Core::Array<double> m_runMixes;
    // A ramping run's curve points of every frame (RecordCurvePoints).
    Tavrel::Core::Array<CoreBlocks::CCurvePoints> m_runPoints;
};

} // namespace PluginsFilters
