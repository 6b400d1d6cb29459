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
#include "audio/filters/FrameLoop.h"
#include "audio/filters/GainFilter.h"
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
    __attribute__((always_inline)) void ProcessFrame(double* frame)
    {
        CCascade::CChannelPair* pairs = m_cascade.GetChannelPairs().GetData();
        const int count = m_cascade.GetChannels().GetSize();
        int i = 0;
        for (; i + 1 < count; i += 2)
            m_cascade.ProcessPair(pairs[i / 2], frame[i], frame[i + 1]);
        if (i < count)
            m_cascade.ProcessLane(pairs[i / 2], 0, frame[i]);
    }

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
    // within 0 and the maximum order. Designs made while a ramp moves the
    // parameters (the frame loop's UpdateCoefficients) take the pole sines
    // from the cascade's recurrence (exactPoles false); parameter updates
    // compute them.
    void Design(CCascade::EResponse response, bool exactPoles = true);

    CCascade::EResponse m_responseKind;
    CFilterProcessingState<double> m_state;
    CProcessInfo m_processInfo;
    CCascade m_cascade;
    // Set when skipped silence has cleared the memories; processing sets it
    // back. A run of skipped blocks clears them once.
    bool m_skippedClear = false;
    double m_angularFactor;
    CParameterSets m_parameterSets;
    int m_maxOrder;

private:
    void LinkOutputCurves();

    Functions::CFilterCascadeGainResponse m_response;
    // max (x, floor): keeps a magnitude of 0 out of the logarithm.
    Math::CConstantFunction m_gainFloor;
    Math::CFunctionsCombination m_flooredGain;
    // |H| -> max (|H|, floor) -> 20 log10; borrows all three entries.
    Math::CFunctionsComposition m_gaindBResponse;
    bool m_curvesChanged;
    CDirtyFlags m_outputCurvesDirty;
    TFunctionPointers<kCurvesCount> m_outputCurves;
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

    // The high-pass design from set 0, for a ramp's sample.
    void UpdateCoefficients();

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

    // The low-pass design from set 0, for a ramp's sample.
    void UpdateCoefficients();

protected:
    // Ignored before Init (sample rate 0).
    void UpdateParams(const Containers::IConstValueVector<double>& values) override;
    void DoProcess(const CProcessingBlock& block) override;
};

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
