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
#include "audio/filters/FrameLoop.h"
#include "foundation/core/Array.h"
#include "math/Constants.h"
#include "math/FunctionAggregates.h"
#include "math/FunctionCombination.h"

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

// One second-order section with a memory per channel:
//   y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2]
// (the feedback coefficients carry their sign, as the response functions
// read them).
class CBiquadSection
{
public:
    struct CChannelState
    {
        double x1;
        double x2;
        double y1;
        double y2;
    };

    explicit CBiquadSection(int channelsCount);
    CBiquadSection(const CBiquadSection& other) = default;
    CBiquadSection& operator=(const CBiquadSection& other) = default;

    // Exactly `channelsCount` records: kept ones unchanged, new ones zeroed,
    // no spare capacity. Never called while processing.
    void SetChannelsCount(int channelsCount);
    int GetChannelsCount() const { return m_states.GetSize(); }
    // Every memory back to 0.
    void Clear();

    // Filters frame[j] for every channel j below the channel count; entries
    // above pass unchanged. An output below 2^-1021 in magnitude (zero and
    // subnormals included) is stored and written as +0, so tiny values never
    // circulate in the recursion.
    void ProcessFrame(double* frame);

    Core::Array<CChannelState>& GetStates() { return m_states; }
    const Core::Array<CChannelState>& GetStates() const { return m_states; }

    double b0;
    double b1;
    double b2;
    double a1;
    double a2;

private:
    Core::Array<CChannelState> m_states;
};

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
    // the lower bound.
    static double ClampAngularFrequency(double w0);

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
    void OnInit(const CAudioInitSettings& settings) override;
    void OnReset() override;

    // Stores a design (feedback signs folded in) and flags it for
    // publication.
    void SetCoefficients(double b0, double b1, double b2, double a1, double a2);

    CFilterProcessingState<double> m_state;
    CProcessInfo m_processInfo;
    CBiquadSection m_section;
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
    void AdvanceRamp(int set);
    // The section from set 0: exactly for a parameter update, through
    // SineCosine for a ramp's sample (the frame loop's call).
    void UpdateCoefficients(bool exact = false);

    const CParameterSets& GetParameterSets() const { return m_parameterSets; }

protected:
    // Ignored before Init (sample rate 0).
    void UpdateParams(const Containers::IConstValueVector<double>& values) override;
    void DoProcess(const CProcessingBlock& block) override;

private:
    CParameterSets m_parameterSets;
};

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
