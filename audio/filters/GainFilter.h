#pragma once

// A gain stage set in decibels. Every channel of the input is multiplied by
// one linear factor; when the gain moves during a block the factor glides
// across it in equal decibel steps, one per sample, so level changes never
// jump. The filter publishes a flat magnitude curve holding the current
// linear factor and a phase curve that is constantly zero.
//
// It processes single-precision frames: the factor, its ramp and the product
// are all float arithmetic.

#include "audio/dsp/CoreFilterBase.h"
#include "audio/dsp/FilterProcessingState.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/FilterProductInfo.h"
#include "audio/dsp/ProcessInfo.h"
#include "audio/dsp/PropertiesVariations.h"
#include "audio/filters/FrameLoop.h"
#include "foundation/core/CharString.h"
#include "math/Constants.h"
#include "math/FunctionPointers.h"

#include <cstdint>

namespace Tavrel {
namespace Audio {
namespace DSP {
class CDirectChannels;

namespace Filters {

using Math::TFunctionPointers;

class CGain : public CBaseCoreDSPFilter
{
public:
    // Its latency is fixed by its class (none), whatever its settings.
    bool HasConstantLatency() const override { return true; }
    struct CSettings
    {
        // Input and output channels.
        int channelsCount = 1;
        // Range of the "Gain" parameter, in dB.
        double minGain = -60.0;
        double maxGain = +60.0;
        // Number format of the parameter's value text.
        Core::CCharString valueFormat = "%+.2f";
    };

    // One float per set: set 0 is the factor the next sample is multiplied
    // by, sets 1 and 2 the per-sample ramp factors of first and second order.
    typedef TFilterParameterSets<float> CParameterSets;

    explicit CGain(const CSettings& settings);
    // Applies the same gain and declares the same channel layout as the
    // source; the curves are the copy's own.
    CGain(const CGain& other);
    CGain& operator=(const CGain&) = delete;
    ~CGain() override;

    // IFilter
    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    // Brings the magnitude curve up to the current gain factor; its dirty
    // flag is set only when the published value changes.
    void UpdateOutputData() override;
    const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const override
    {
        return m_outputCurves;
    }
    IDirtyFlags& GetOutputCurvesDirty() override { return m_outputCurvesDirty; }

    // Hooks of the frame loop.

    // When `values` holds exactly one value v (the gain in dB, or its
    // per-sample increment), set `set` becomes the factor FromdB (v)
    // (FromdBByExp (v) for the increment sets); any other vector, or a set
    // outside the three, changes nothing.
    void ReadParams(const Containers::IConstValueVector<double>& values, int set);
    // Set `set` is multiplied by set `set` + 1.
    void AdvanceRamp(int set);
    // The gain has no coefficients.
    void UpdateCoefficients() {}
    // Multiplies every output channel of the frame by the gain factor; zero
    // and subnormal products (negative zero included) become +0.
    void ProcessFrame(float* frame);

    // The factor the next sample is multiplied by.
    float GetGainFactor() const { return m_parameterSets[0]; }
    const CParameterSets& GetParameterSets() const { return m_parameterSets; }

protected:
    // Ignored before Init (sample rate 0); otherwise the "Gain" value sets
    // the gain factor.
    void UpdateParams(const Containers::IConstValueVector<double>& values) override;
    // Sizes the processing state for the channel counts chosen by Init.
    void OnInit(const CAudioInitSettings& settings) override;
    void DoProcess(const CProcessingBlock& block) override;

private:
    void AttachCurves();
    // A block whose channels take the run cursors, or the frame loop where
    // they do not map.
    [[gnu::noinline]] void ProcessMapped(const CProcessingBlock& block);
    // A block with ramps over mapped channels (run cursors or direct ones).
    // ReadParams of the one value `dB`.
    void ReadValue(double dB, int set);
    // SetProperties for a plain set.
    void TakePlainSet(const CFilterProperties& set);
    // ProcessRamp over direct channels for plain variations.
    [[gnu::noinline]] void ProcessPlainRamp(const CDirectChannels& channels, int count, int n,
                          const CFilterPropertiesVariations& variations);
    template <class TChannels>
    void ProcessRamp(const TChannels& channels, int inputsCount, int outputsCount, const CProcessingBlock& block);

    CFilterProcessingState<float> m_state;
    CParameterSets m_parameterSets;
    // The gain set 0 was last read from (its bits; none at first) and its
    // factor: a block's start value is most often the last block's end
    // value, converted once.
    std::uint64_t m_lastGainBits;
    bool m_hasLastGain;
    float m_lastGainFactor;
    Math::CConstantFunction m_gainResponse;
    Math::CConstantFunction m_phaseResponse;
    TFunctionPointers<2> m_outputCurves;
    CDirtyFlags m_outputCurvesDirty;
    CProcessInfo m_processInfo;
};

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
