#pragma once

// Measures the spectrum of its input and publishes it to the editor as
// curves of level (dB) over frequency (Hz). It passes no audio: its only
// configuration has inputs and no outputs.
//
// Each analysed channel runs one FFT analysis engine (CFFTAnalyzer) and
// publishes two curves, "Instant Spectrum" (smoothed power) and "Max
// Spectrum" (a falling peak hold). In mono sum a single engine analyses the
// average of all channels and every channel shows its curves.
//
// Publication runs in two steps on the processing thread, between blocks:
// UpdateDisplayData lets the engines rewrite their curves, UpdateOutputData
// copies the new curves into the published functions and raises their dirty
// flags. The copy reuses the published functions' storage, so after Init
// neither processing nor publication allocates while the transform size
// stays the same.

#include <memory>
#include <vector>

#include "audio/dsp/CoreFilterBase.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/FilterProductInfo.h"
#include "audio/dsp/ParamValueVectors.h"
#include "audio/dsp/ProcessInfo.h"
#include "audio/filters/FFTAnalysis.h"
#include "foundation/core/Array.h"
#include "math/LookupTableFunctions.h"

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

class CSpectrumAnalyzer : public CBaseCoreDSPFilter
{
public:
    // Its latency is fixed by its class (none), whatever its settings.
    bool HasConstantLatency() const override { return true; }
    struct CSettings
    {
        // Input channels (a negative count is taken as 0).
        int channels = 1;
        // Range of the instant spectrum's frequency axis, Hz.
        double minFrequency = 20.0;
        double maxFrequency = 22000.0;
        // Bottom of both curves' gain axes, dB.
        double minGain = -120.0;
        // Analyse the average of all channels with one engine (ignored for
        // one channel).
        bool monoSum = false;
        // Frame start offset of every engine as a fraction of a frame; a
        // negative value asks for a random offset.
        double phase = 0.0;
    };

    // Input parameter indexes.
    enum EParam
    {
        kPrecision = 0,
        kSpeed = 1,
        kAttack = 2,
        kRelease = 3,
        kPeakReset = 4,
        kAbsThreshold = 5,
        kRelThreshold = 6,
        kParamsCount = 7
    };

    // Output curves of channel c sit at 2c (instant) and 2c + 1 (max).
    enum ECurve
    {
        kInstantCurve = 0,
        kMaxCurve = 1,
        kCurvesPerChannel = 2
    };

    typedef Algorithm::CFFTAnalyzer CEngine;
    // The published curve type: the engine's own curve function.
    typedef CEngine::CCurve CCurveFunction;

    // Floor of every engine's curves, in dB: well below any gain axis, so
    // that a bin without power sits under the bottom of the display.
    static constexpr double kEngineFloor = -200.0;
    // The top of the frequency range every engine keeps, Hz.
    static constexpr double kEngineMaxFrequency = 22000.0;

    explicit CSpectrumAnalyzer(const CSettings& settings);
    // An independent copy: its own engines and curves (a new random phase
    // when the source asked for one).
    CSpectrumAnalyzer(const CSpectrumAnalyzer& other);
    CSpectrumAnalyzer& operator=(const CSpectrumAnalyzer&) = delete;
    ~CSpectrumAnalyzer() override;

    // IFilter
    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    // Engine 0's tail (the time its curves need to fall to the floor), 0
    // without engines.
    int GetTailSize() const override;
    // Copies the engines' new curves into the published functions and flags
    // them.
    void UpdateOutputData() override;
    // While bypassed the analyser shows nothing, so its silent-input path
    // analyses nothing and writes nothing: it only takes the block's
    // values and answers false. Otherwise the base's path.
    bool ProcessSilentInput(const CProcessingBlock& block) override;
    // The same rule for the owner that discards the outputs: bypassed,
    // nothing is left to do.
    bool SkipDiscardedSilence(int samplesCount) override;
    // Enabled again after a bypass, the engines start from silence (the
    // state a long bypass used to leave them in), not from the audio
    // before it.
    void SetBypass(bool bypass) override;
    const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const override
    {
        return m_curves;
    }
    IDirtyFlags& GetOutputCurvesDirty() override { return m_curvesDirty; }

    // For owners and inspection.
    int GetEnginesCount() const { return static_cast<int>(m_engines.size()); }
    const CEngine& GetEngine(int index) const { return *m_engines[static_cast<size_t>(index)]; }
    const CCurveFunction& GetInstantFunction(int channel) const { return m_instantFunctions[channel]; }
    const CCurveFunction& GetMaxFunction(int channel) const { return m_maxFunctions[channel]; }
    int GetChannelsCount() const { return m_changed.GetSize(); }
    bool IsMonoSum() const { return m_monoSum; }
    bool HasRandomPhase() const { return m_randomPhase; }
    float GetAveragingFactor() const { return m_averagingFactor; }
    double GetMinFrequency() const { return m_minFrequency; }
    double GetMaxFrequency() const { return m_maxFrequency; }
    double GetMinGain() const { return m_minGain; }

    // The transform size for a "Precision" value at a sample rate: the power
    // of two nearest to sr / 44100 * 2^(Precision + 4), at least 2.
    static int ComputeFrameSize(double sampleRate, double precision);
    // The overlapping frames for a transform size and a "Speed" value, at
    // least 1.
    static int ComputeFramesCount(double sampleRate, int frameSize, double speed);

protected:
    // Ignored before Init (sample rate 0) and for fewer than seven values.
    void UpdateParams(const Containers::IConstValueVector<double>& values) override;
    void SkipSilence(int samplesCount) override;
    void UpdateDisplayData() override;
    // Outside mono sum the engines follow the input channel count.
    void OnInit(const CAudioInitSettings& settings) override;
    void OnReset() override;
    void AnalyzeInput(const IAudioStreams& inputs, IAudioStreams& outputs, int samplesCount,
                      const IConstFilterPropertiesVariations* variations) override;

private:
    // A fixed list of borrowed curve functions seen as a value vector.
    class CCurvePointers : public virtual Containers::IConstValueVector<const Math::IFunction&>
    {
    public:
        explicit CCurvePointers(int count) : m_items(count) {}
        CCurvePointers(const CCurvePointers&) = delete;
        CCurvePointers& operator=(const CCurvePointers&) = delete;
        ~CCurvePointers() override = default;

        int GetCount() const override { return m_items.GetSize(); }
        // The caller keeps the index below the count.
        const Math::IFunction& GetValue(int index) const override { return *m_items[index]; }
        void Set(int index, const Math::IFunction* function) { m_items[index] = function; }

    private:
        Core::Array<const Math::IFunction*> m_items;
    };

    typedef std::unique_ptr<CEngine> CEnginePointer;

    // Points the curves at the published functions, draws the random phase
    // when asked for and prepares every engine (release memory off, floor).
    void LinkAndPrepare();
    void PrepareEngine(CEngine& engine) const;
    void BuildCurveInfos(int channels);
    // Channels that have both an engine and published functions.
    int PublishedChannels() const;
    // Copies an engine curve into a published function without giving up
    // the function's storage.
    static void CopyCurve(const CCurveFunction& source, CCurveFunction& destination);

    CProcessInfo m_processInfo;
    std::vector<CEnginePointer> m_engines;
    CCurvePointers m_curves;
    CDirtyFlags m_curvesDirty;
    Core::Array<CCurveFunction> m_instantFunctions;
    Core::Array<CCurveFunction> m_maxFunctions;
    // An engine has new curves not yet published.
    Core::Array<bool> m_changed;
    double m_minFrequency;
    double m_maxFrequency;
    double m_minGain;
    bool m_monoSum;
    // Per input stream, in mono sum: the offset of the stream's current
    // sample, and the stream's data and stride for the block.
    Core::Array<int> m_readPositions;
    Core::Array<const float*> m_readData;
    Core::Array<int> m_readStrides;
    float m_averagingFactor;
    bool m_randomPhase;
    // The phase every engine starts with (drawn when random), given to
    // engines that an Init adds.
    double m_phase;
};

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
