#pragma once

// The two dynamics stages of the effect chain: a downward expander (gate)
// that lowers signal below a threshold and a downward compressor that lowers
// signal above it. Both detect with one linked peak follower over the
// processed channels themselves (no side chain, no RMS): the largest channel
// envelope drives one gain for every channel. They share parameters, detector
// and block loop, and differ only in ranges, texts, product names and the
// comparison that decides on which side of the threshold the gain falls.
//
// Parameters: "Threshold" (dB), "Ratio", "Attack" (ms), "Release" (ms).
// Private output: "Attenuation", the gain of the last processed frame in dB
// (0 down to -60).

#include "audio/dsp/CoreFilterBase.h"
#include "audio/dsp/FilterProcessingState.h"
#include "audio/dsp/FilterProductInfo.h"
#include "audio/dsp/ParamValueVectors.h"
#include "audio/dsp/ProcessInfo.h"
#include "audio/dsp/PropertiesVariations.h"
#include "audio/filters/EnvelopeFollower.h"
#include "audio/filters/FrameLoop.h"

#include <limits>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

// One parameter set in processing units. In an increment set the threshold
// is the per-sample gain factor and the others per-sample changes.
struct CDynamicsParameterSet
{
    // Threshold as a linear gain.
    double thresholdGain;
    double ratio;
    // Times in samples, fractions kept.
    double attack;
    double release;
};

// The detector and gain computer that the frame loop hands each frame to:
// the follower, the exponent (ratio - 1), the threshold (linear) and the gain
// applied to the last frame. kExpander selects the gate's side of the
// threshold; otherwise the compressor's.
template <bool kExpander>
struct TDynamicsGainComputer
{
    explicit TDynamicsGainComputer(int channelsCount) : follower(channelsCount) {}

    // Linked detection, the gain for the largest envelope, and that gain on
    // every channel the follower has a record for; products below 2^-1021
    // become 0.
    void ProcessFrame(double* frame);

    Algorithm::PeakEnvelopeProc<double> follower;
    double exponent = 1.0;
    double threshold = 1.0;
    double currentGain = 1.0;
};

// Everything the gate and the compressor share. Not used on its own.
template <bool kExpander>
class TSimpleDynamicsFilter : public CBaseCoreDSPFilter
{
public:
    // Its latency is fixed by its class (none), whatever its settings.
    bool HasConstantLatency() const override { return true; }
    typedef TFilterParameterSets<CDynamicsParameterSet> CParameterSets;
    typedef TDynamicsGainComputer<kExpander> CGainComputer;

    // Attenuation never reads below this, in dB.
    static constexpr double kAttenuationFloor = -60.0;

    ~TSimpleDynamicsFilter() override;

    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    // Four times the release length (0 for an instant release) plus the hold
    // length, in samples.
    int GetTailSize() const override;
    const IConstParamInfos& GetPrivateOutputParamInfos() const override;
    const Containers::IConstValueVector<double>& GetPrivateOutputParamValues() const override
    {
        return m_privateOutputValues;
    }

    // Hooks of the frame loop.

    // Fills set `set` from values in parameter order: threshold gain =
    // FromdB (values[0]) (FromdBByExp for the increment sets), ratio =
    // values[1], attack and release = values[2] and values[3] x 0.001 x
    // sample rate. A vector of fewer than four values, or a set outside the
    // three, changes nothing.
    void ReadParams(const Containers::IConstValueVector<double>& values, int set);
    // Set `set` moves by set `set` + 1: the threshold gain by multiplication
    // (a ramp linear in dB), the others by addition.
    void AdvanceRamp(int set);
    // Follower coefficients and lengths, exponent and threshold from set 0.
    void UpdateCoefficients();

    // Read access for owners and tests.
    const CDynamicsParameterSet& GetParameterSet(int set) const { return m_parameterSets[set]; }
    const CGainComputer& GetGainComputer() const { return m_gainComputer; }

protected:
    TSimpleDynamicsFilter(int channelsCount, const IConstParamInfos& inputParamInfos);
    TSimpleDynamicsFilter(const TSimpleDynamicsFilter& other);
    TSimpleDynamicsFilter& operator=(const TSimpleDynamicsFilter&) = delete;

    // Ignored before Init (sample rate 0).
    void UpdateParams(const Containers::IConstValueVector<double>& values) override;
    void UpdateOutputParamValues() override;
    // Sizes the processing state and gives the follower max(inputs, outputs)
    // records.
    void OnInit(const CAudioInitSettings& settings) override;
    // Envelopes and hold counters to 0, current gain 1; coefficients and
    // parameter sets stay.
    void OnReset() override;
    void DoProcess(const CProcessingBlock& block) override;
    // A block without ramps, its inputs and outputs one per follower
    // channel, in runs: the follower over a run of frames, then the gains,
    // then the products; false (nothing done) for any other block.
    bool ProcessRuns(const CProcessingBlock& block);
    // A block with ramps, its inputs and outputs one per follower channel
    // and a follower without hold, in runs with the frame loop's steps of
    // the parameters: within a run the parameters of every frame, then
    // their coefficients in lanes, the follower with them, the gains (the
    // power through exp and log in lanes), the products. A block whose
    // increments move nothing (or that holds no ramp) runs as one without
    // ramps. False (nothing
    // done) for any other block.
    bool ProcessRampRuns(const CProcessingBlock& block);

private:
    CFilterProcessingState<double> m_state;
    CProcessInfo m_processInfo;
    CParameterSets m_parameterSets;
    CGainComputer m_gainComputer;
    CParamsValues m_privateOutputValues;
    // The last threshold set 0 took, in dB, and its gain (NaN: none yet).
    double m_convertedThreshold = std::numeric_limits<double>::quiet_NaN();
    double m_convertedThresholdGain = 1.0;
    // The last times UpdateCoefficients converted, in samples (NaN: none
    // yet), and their coefficients.
    struct CTimeCoefficients
    {
        double attack = std::numeric_limits<double>::quiet_NaN();
        double release = std::numeric_limits<double>::quiet_NaN();
        double attackCoefficient = 0.0;
        double releaseCoefficient = 0.0;
    };
    CTimeCoefficients m_convertedTimes;
    // The gain published last (bits compared; NaN: none yet) and its
    // attenuation: a gain that holds between publications, as it does while
    // the input stays beyond or below the threshold, is not taken through
    // log10 again.
    double m_publishedGain = std::numeric_limits<double>::quiet_NaN();
    double m_publishedAttenuation = kAttenuationFloor;
    // Updates from values (UpdateParams) so far.
    unsigned m_updates = 0;
};

extern template class TSimpleDynamicsFilter<true>;
extern template class TSimpleDynamicsFilter<false>;

// Below the threshold the output level follows threshold x (m / threshold)
// ^ ratio: expansion at 1:ratio; ratio 1 leaves the signal untouched.
class CSimpleGate : public TSimpleDynamicsFilter<true>
{
public:
    explicit CSimpleGate(int channelsCount);
    // Continues exactly where the source stands, envelopes included.
    CSimpleGate(const CSimpleGate& other);
    ~CSimpleGate() override;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
};

// Above the threshold the output level follows threshold x (m / threshold)
// ^ ratio, ratio in [0, 1]; ratio 0 holds the detected level at the
// threshold.
class CSimpleCompressor : public TSimpleDynamicsFilter<false>
{
public:
    explicit CSimpleCompressor(int channelsCount);
    // Continues exactly where the source stands, envelopes included.
    CSimpleCompressor(const CSimpleCompressor& other);
    ~CSimpleCompressor() override;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
};

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
