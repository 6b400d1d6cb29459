#pragma once

// The output limiter: keeps every output sample within +-1.0 (0 dBFS).
//
// A linked peak detector with instant attack and an exponential release
// ("Decay Time") follows the loudest channel; one gain for all channels
// leaves levels below the knee alone, bends them quadratically through the
// knee ("Knee" dB wide, below the ceiling) and holds everything above at
// exactly 1.0. The attack being instant, the detected peak is never below
// the current sample's magnitude, so no look-ahead (and no latency) is
// needed. The current gain reduction is published as "Attenuation" in dB.

#include "audio/dsp/CoreFilterBase.h"
#include "audio/dsp/FilterProcessingState.h"
#include "audio/dsp/FilterProductInfo.h"
#include "audio/dsp/ParamValueVectors.h"
#include "audio/dsp/ProcessInfo.h"
#include "audio/filters/EnvelopeFollower.h"
#include "audio/filters/FrameLoop.h"

#include <cstdint>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

class CBrickwallLimiter : public CBaseCoreDSPFilter
{
public:
    // Its latency is fixed by its class (none), whatever its settings.
    bool HasConstantLatency() const override { return true; }
    struct CSettings
    {
        // Input and output channels.
        int channelsCount = 1;
        // True: "Attenuation" is a private output (shown by the editor, not a
        // host parameter).
        bool privateOutputs = false;
    };

    // One parameter set: the current values in set 0, the per-sample
    // increments of first and second order in sets 1 and 2.
    struct CParams
    {
        // Decay time in samples (an additive step in sets 1 and 2).
        double decayLength;
        // FromdB (-Knee), the level where the knee begins (a per-sample
        // factor in sets 1 and 2).
        double kneeFactor;
    };
    typedef TFilterParameterSets<CParams> CParameterSets;

    enum EParam
    {
        kParamDecayTime = 0,
        kParamKnee = 1,
        kParamsCount = 2
    };

    // The range of the gain-to-dB table: gains at or below kMinGain read
    // kMinGaindB.
    static constexpr double kMinGain = 0.001;
    static constexpr double kMaxGain = 1.0;
    static constexpr double kMinGaindB = -60.0;
    static constexpr int kGainTableCount = 2048;

    explicit CBrickwallLimiter(const CSettings& settings);
    // Continues exactly where the source stands, detector included.
    CBrickwallLimiter(const CBrickwallLimiter& other);
    CBrickwallLimiter& operator=(const CBrickwallLimiter&) = delete;
    ~CBrickwallLimiter() override;

    // IFilter
    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    // Four decay lengths: by then the detector has fallen by 80 dB.
    int GetTailSize() const override;
    const Containers::IConstValueVector<double>& GetOutputParamValues() const override;
    const Containers::IConstValueVector<double>& GetPrivateOutputParamValues() const override;

    // Hooks of the frame loop.

    // Set `set` from the two values (or their per-sample differences); a
    // vector of fewer values or a set outside the three changes nothing.
    void ReadParams(const Containers::IConstValueVector<double>& values, int set);
    // Set `set` moves by set `set` + 1 (ignored for the last set).
    void AdvanceRamp(int set);
    // Knee factor and detector coefficients from set 0.
    void UpdateCoefficients();
    // Detects, computes the gain and applies it to every channel.
    void ProcessFrame(double* frame);
    // The frame loop's steps for a block without ramps, over runs of
    // frames: the same values. False, having done nothing, for a block the
    // frame loop must take.
    bool ProcessRuns(const CProcessingBlock& block);
    // A block with ramps over runs of frames, with the frame loop's
    // parameter steps: the decay coefficients of each frame in lanes (Exp,
    // within 1e-12 of the library's exp), the follower with them, each
    // frame's knee. A block whose increments move nothing (or that holds no
    // ramp) runs as one without ramps. False, having done nothing, for a block the frame loop
    // must take.
    bool ProcessRampRuns(const CProcessingBlock& block);

    // The gain for a detected peak with the knee beginning at k.
    static double ComputeGain(double peak, double k);
    // The linear gain in dB through the interpolated table, within
    // [kMinGaindB, 0]; NaN reads kMinGaindB.
    static double GainTodB(double gain);

    const CParameterSets& GetParameterSets() const { return m_parameterSets; }
    const Algorithm::PeakEnvelopeProc<double>& GetFollower() const { return m_follower; }
    double GetKneeFactor() const { return m_kneeFactor; }
    double GetCurrentGain() const { return m_currentGain; }

protected:
    // Ignored before Init (sample rate 0).
    void UpdateParams(const Containers::IConstValueVector<double>& values) override;
    // "Attenuation" from the current gain.
    void UpdateOutputParamValues() override;
    void OnInit(const CAudioInitSettings& settings) override;
    // Clears the detector; the current gain back to 1.
    void OnReset() override;
    void DoProcess(const CProcessingBlock& block) override;

private:
    // ProcessRampRuns over mapped channels.
    template <class TChannels>
    void ProcessRampRun(const TChannels& channels, const CProcessingBlock& block);

    CFilterProcessingState<double> m_state;
    CProcessInfo m_processInfo;
    CParameterSets m_parameterSets;
    Algorithm::PeakEnvelopeProc<double> m_follower;
    double m_kneeFactor;
    double m_currentGain;
    // The bits of set 0's two values the coefficients were last made from
    // (none at first, nor after Init).
    bool m_coefficientsKnown;
    std::uint64_t m_coefficientsBits[2];
    CParamsValues m_outputValues;
};

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
