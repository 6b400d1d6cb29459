#pragma once

// A feed-forward comb filter: every channel plus a copy of itself delayed by
// one period of "Freq" and weighted by "Mix" (-100 % to +100 %). Positive mix
// gives peaks at the multiples of the frequency, negative mix notches there.
//
// The delay glides towards its target (90 % of a step in 50 ms) and
// fractional delays are read by linear interpolation, so frequency sweeps
// stay click-free. The filter publishes the magnitude response of the target
// delay as a linear curve and as a dB curve.

#include "audio/dsp/CombFilterResponse.h"
#include "audio/dsp/CoreFilterBase.h"
#include "audio/dsp/FilterProcessingState.h"
#include "audio/dsp/FilterProductInfo.h"
#include "audio/dsp/ProcessInfo.h"
#include "audio/filters/FrameLoop.h"
#include "audio/filters/GainFilter.h"
#include "foundation/core/Array.h"
#include "foundation/core/CircularBuffer.h"
#include "math/Constants.h"
#include "math/FunctionAggregates.h"
#include "math/FunctionCombination.h"

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

class CCombFilter : public CBaseCoreDSPFilter
{
public:
    // Its latency is fixed by its class (none), whatever its settings.
    bool HasConstantLatency() const override { return true; }
    struct CSettings
    {
        int channelsCount = 1;
    };

    // One parameter set: the current values in set 0, the per-sample
    // increments of first and second order in sets 1 and 2.
    struct CParams
    {
        // Frequency / sample rate.
        double frequency;
        // Mix percentage / 100.
        double mix;
    };
    typedef TFilterParameterSets<CParams> CParameterSets;
    typedef Core::TCircularBuffer<double> CDelayLine;

    enum EParam
    {
        kParamFreq = 0,
        kParamMix = 1,
        kParamsCount = 2
    };

    enum ECurve
    {
        kCurveGain = 0,
        kCurveGaindB = 1,
        kCurvesCount = 2
    };

    // The lowest value the dB curve shows, where the magnitude is 0 (an exact
    // notch): the curve never reads minus infinity.
    static constexpr double kGainFloordB = -120.0;
    // The longest delay the lines are sized for, in seconds (one period of
    // the lowest "Freq", 20 Hz).
    static constexpr double kMaxDelaySeconds = 0.05;

    explicit CCombFilter(const CSettings& settings);
    // Continues exactly where the source stands: delay lines, gains, the
    // gliding delay with its target and smoothing, and the parameter sets;
    // the curves are the copy's own (both flags clear).
    CCombFilter(const CCombFilter& other);
    CCombFilter& operator=(const CCombFilter&) = delete;
    ~CCombFilter() override;

    // IFilter
    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    // The current delay in whole samples.
    int GetTailSize() const override;
    // Copies the gains and the target delay into the gain function and flags
    // both curves when any of them changed.
    void UpdateOutputData() override;
    const IConstCurveInfos& GetOutputCurveInfos() const override;
    const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const override
    {
        return m_outputCurves;
    }
    IDirtyFlags& GetOutputCurvesDirty() override { return m_outputCurvesDirty; }

    // Hooks of the frame loop.

    // Set `set` from the frequency (divided by the sample rate) and the mix
    // (times 0.01), or their per-sample differences; a vector of fewer values
    // or a set outside the three changes nothing.
    void ReadParams(const Containers::IConstValueVector<double>& values, int set);
    // Target delay (from a non-zero frequency) and gains from set 0.
    void UpdateCoefficients();
    // Set `set` moves by set `set` + 1 (ignored for the last set).
    void AdvanceRamp(int set);
    // One order's move: target by step, as AdvanceRamp moves its sets.
    static void MoveSet(CParams& target, const CParams& step);
    // One glide step of the delay, then every delay line's channel.
    void ProcessFrame(double* frame);

    // What owners and tests read.
    double GetDryGain() const { return m_dryGain; }
    double GetWetGain() const { return m_wetGain; }
    double GetCurrentDelay() const { return m_currentDelay; }
    double GetTargetDelay() const { return m_targetDelay; }
    int GetIntegerDelay() const { return m_integerDelay; }
    double GetFractionalDelay() const { return m_fractionalDelay; }
    double GetSmoothingCoefficient() const { return m_smoothingCoefficient; }
    const Core::Array<CDelayLine>& GetDelayLines() const { return m_delayLines; }
    const CParameterSets& GetParameterSets() const { return m_parameterSets; }
    const Functions::CCombFilterGain& GetGainFunction() const { return m_gainFunction; }

protected:
    // Ignored before Init (sample rate 0). Values that come before the first
    // frame after Init or Reset (a block's start values included) put the
    // delay on its target at once; later ones make it glide.
    void UpdateParams(const Containers::IConstValueVector<double>& values) override;
    void OnInit(const CAudioInitSettings& settings) override;
    // Clears the delay lines and puts the delay on its target.
    void OnReset() override;
    void DoProcess(const CProcessingBlock& block) override;

private:
    void LinkOutputCurves();
    void SplitDelay();
    // One glide step of the delay towards its target, split.
    void GlideStep();
    // A block whose inputs and outputs are one per delay line, in runs of
    // frames: the glide and parameters of each frame of a run, then each
    // line over the run, with ProcessFrame's values and the frame loop's
    // ramp steps; false (nothing done) for any other block.
    bool ProcessRuns(const CProcessingBlock& block);
    // ProcessRuns over the channels the block mapped to.
    template <class TChannels>
    void ProcessRunsOf(const TChannels& channels, const CProcessingBlock& block);
    // The most frames of a run.
    static constexpr int kRunFrames = 64;

    CProcessInfo m_processInfo;
    double m_dryGain;
    double m_wetGain;
    double m_fractionalDelay;
    int m_integerDelay;
    Core::Array<CDelayLine> m_delayLines;
    CFilterProcessingState<double> m_state;
    CParameterSets m_parameterSets;
    double m_smoothingCoefficient;
    double m_currentDelay;
    double m_targetDelay;
    // The longest target delay the lines can read with both interpolation
    // taps (line size - 2); 0 before Init.
    double m_maxDelay;
    // True once a frame has run since Init or Reset. Until then there is no
    // audio to glide over: values put the delay on its target at once.
    bool m_started;
    Functions::CCombFilterGain m_gainFunction;
    // max (x, floor): keeps a magnitude of 0 out of the logarithm.
    Math::CConstantFunction m_gainFloor;
    Math::CFunctionsCombination m_flooredGain;
    // |H| -> max (|H|, floor) -> 20 log10; borrows all three entries.
    Math::CFunctionsComposition m_gaindBResponse;
    CDirtyFlags m_outputCurvesDirty;
    TFunctionPointers<kCurvesCount> m_outputCurves;
};

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
