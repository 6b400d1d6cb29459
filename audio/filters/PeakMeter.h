#pragma once

// Measures the level of each input channel for the editor's level meters
// and publishes four output values per channel: the peak envelope ("Peak"),
// a peak-hold value that holds and then falls at a set speed ("Peak Hold"),
// the highest envelope since the last reset of the maximum ("Peak Max") and
// a sticky clip indicator ("Clipped"). It reads its input streams and never
// writes audio.
//
// Levels are linear magnitudes in double precision; they become decibels
// only when the outputs are published, and a magnitude of 0 publishes the
// floor, never minus infinity.

#include "audio/dsp/CoreFilterBase.h"
#include "audio/dsp/FilterProductInfo.h"
#include "audio/dsp/ParamValueVectors.h"
#include "audio/dsp/ProcessInfo.h"
#include "audio/filters/EnvelopeFollower.h"
#include "foundation/core/Array.h"

#include <cstdint>
#include <cstring>

namespace Tavrel {
namespace Audio {
namespace DSP {
class CRoutingTable;

namespace Filters {

class CPeakMeter : public CBaseCoreDSPFilter
{
public:
    // Its latency is fixed by its class (none), whatever its settings.
    bool HasConstantLatency() const override { return true; }
    struct CSettings
    {
        // Metered channels.
        int channels = 1;
        // Floor of every output, in dB.
        double minimum = -60.0;
        // Ceiling of "Peak" and "Peak Hold", in dB.
        double maximum = 0.0;
        // Ceiling of "Peak Max", in dB.
        double maximumPeak = 10.0;
        // True: editor-only (private) output parameters; false: host-visible.
        bool privateOutputs = true;
    };

    // Input parameter indexes.
    enum EParam
    {
        kAttack = 0,
        kHold = 1,
        kRelease = 2,
        kMeterHold = 3,
        kHoldResetSpeed = 4,
        kClipReset = 5,
        kMaxPeakReset = 6,
        kParamsCount = 7
    };

    // Output values of channel c start at 4c, in this order.
    enum EOutput
    {
        kPeak = 0,
        kPeakHold = 1,
        kPeakMax = 2,
        kClipped = 3,
        kOutputsPerChannel = 4
    };

    // One channel of the peak follower.
    struct CPeakChannel
    {
        int holdCounter = 0;
        // Linear magnitude.
        double envelope = 0.0;
        bool clipped = false;
        // Highest envelope since the last reset of the maximum.
        double maximum = 0.0;
    };

    typedef Algorithm::PeakEnvelopeProc<double> CHoldFollower;

    // A negative channel count is taken as 0.
    explicit CPeakMeter(const CSettings& settings);
    // Continues exactly where the source stands.
    CPeakMeter(const CPeakMeter& other);
    CPeakMeter& operator=(const CPeakMeter&) = delete;
    ~CPeakMeter() override;

    // IFilter
    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    // The fall of the envelope over the published range plus 10 dB, or of
    // the peak-hold value over the range, whichever is longer, at most ten
    // seconds.
    int GetTailSize() const override;
    // Publishes the levels in dB (written directly into the output values).
    void UpdateOutputParams() override;
    const Containers::IConstValueVector<double>& GetOutputParamValues() const override;
    const Containers::IConstValueVector<double>& GetPrivateOutputParamValues() const override;

    // Deferred metering, for an owner that meters several points of each
    // block: while deferred (and within the largest block given at an Init
    // that came after SetDeferred (true)), a block is kept (its start
    // values applied before, its end values after, as for a block metered
    // at once) and metered later, when the owner settles its meters
    // together (SettleAll), when the kept blocks leave no room for the
    // next, or before anything reads or changes the meter's state,
    // whichever comes first. The state it then reaches, and every value it publishes, is the
    // one metering at once gives; metering several meters together keeps
    // several independent chains of steps in flight.
    //
    // Blocks follow one another in the copy: consecutive blocks whose
    // channels all hold samples not flagged silent are metered as one run
    // (their samples take the steps one block after the other would), so an
    // owner of small blocks settles every few blocks, not every one.
    void SetDeferred(bool deferred);
    bool IsDeferred() const { return m_deferred; }
    // Meters the kept blocks of `count` meters (null entries allowed)
    // together.
    static void SettleAll(CPeakMeter* const* meters, int count);
    // True when a block as long as the largest given at Init might not find
    // room beside the blocks kept: the owner settles then.
    bool IsKeptFull() const
    {
        return m_keptSamples > 0 &&
               (m_keptRuns >= kMaxKeptRuns || m_keptCapacity - m_keptSamples < m_keptBlockLimit);
    }
    // The samples the copy of kept blocks holds per channel, at least: what
    // a deferred meter keeps of blocks shorter than that before it settles.
    static constexpr int kKeptSamples = 512;

    // For inspection (a kept block is metered first).
    const Core::Array<CPeakChannel>& GetPeakChannels() const;
    const CHoldFollower& GetHoldFollower() const;
    double GetPeakAttackCoefficient() const { return m_peakAttackCoefficient; }
    double GetPeakReleaseCoefficient() const { return m_peakReleaseCoefficient; }
    int GetPeakHoldLength() const { return m_peakHoldLength; }
    int GetPeakReleaseLength() const { return m_peakReleaseLength; }
    // The level below which a silent channel whose envelopes have fallen is
    // skipped: about FromdB (minimum), by a bit-level approximation.
    double GetSilenceLevel() const;

protected:
    // Ignored before Init (sample rate 0) and for a vector of fewer than the
    // seven values.
    void UpdateParams(const Containers::IConstValueVector<double>& values) override;
    // Envelopes and peak-hold values back to 0; clip flags and maxima stay.
    void OnReset() override;
    // Sizes the copy of kept blocks while deferred.
    void OnInit(const CAudioInitSettings& settings) override;
    void DoProcess(const CProcessingBlock& block) override;

private:
    // Meters the kept block, if there is one.
    void Settle();
    // Keeps the block's input for later, after what is kept; false (keeping
    // nothing) when it does not fit the copy. `resolved`: the routing table
    // the inputs are, when the block carries it, or null.
    bool KeepBlock(const IAudioStreams& inputs, const CRoutingTable* resolved, int samplesCount);
    // KeepBlock for the channels view (c) describes.
    template <class TView>
    bool KeepChannels(TView view, int samplesCount);
    // KeepChannels for two channels of plain memory whose streams are not
    // flagged silent: false (keeping nothing) for any other block, or one
    // that finds no room.
    bool KeepPlainPair(const CRoutingTable& resolved, int samplesCount);
    // True when metering a block of `resolved` now would skip every
    // channel (each flagged silent with its levels below the silence level,
    // or without samples).
    bool SkipsEveryChannel(const CRoutingTable& resolved) const;
    // DoProcess's general steps; `started`: the block's start values are
    // applied already.
    [[gnu::noinline]] void ProcessBlock(const CProcessingBlock& block, bool started);
    // The channels of the first kept run that take steps, with its samples.
    template <class TLaneSet>
    void CollectKeptLanes(TLaneSet& set);
    // Drops the first kept run, metered.
    void DropFirstRun();
    // Fills `list` with 4 x channels entries from `templates`, suffixing
    // "(k)" to the names when there is more than one channel.
    static void BuildOutputInfos(const CParamInfos& templates, CParamInfos& list, int channels);
    double TodB(double magnitude) const;
    // max (minimum, min (dB, ceiling)).
    double Clamp(double dB, double ceiling) const;

    // One published level with the magnitude it was read from. Holds and
    // maxima keep their magnitude for many publications, and log10 is most
    // of a publication's cost: a magnitude bit for bit equal to the last one
    // gives the level it gave then.
    struct CPublishedLevel
    {
        std::uint64_t magnitudeBits = 0;
        double level = 0.0;
    };
    enum ELevel
    {
        kLevelPeak = 0,
        kLevelHold = 1,
        kLevelMax = 2,
        kLevelsPerChannel = 3
    };
    // Clamp (TodB (magnitude), ceiling), through the slot.
    double PublishedLevel(CPublishedLevel& slot, double magnitude, double ceiling) const
    {
        std::uint64_t bits;
        std::memcpy(&bits, &magnitude, sizeof(bits));
        if (bits != slot.magnitudeBits)
        {
            slot.magnitudeBits = bits;
            slot.level = Clamp(TodB(magnitude), ceiling);
        }
        return slot.level;
    }

    CProcessInfo m_processInfo;
    double m_peakReleaseCoefficient;
    double m_peakAttackCoefficient;
    int m_peakHoldLength;
    int m_peakReleaseLength;
    Core::Array<CPeakChannel> m_peakChannels;
    // Release coefficient: the hold decay factor; attack coefficient 0; hold
    // length: the meter hold; release length: samples for a 20 dB fall.
    CHoldFollower m_holdFollower;
    bool m_clipResetState;
    bool m_maxResetState;
    double m_minimum;
    double m_maximum;
    double m_maximumPeak;
    CParamsValues m_outputValues;
    // kLevelsPerChannel per channel; each starts at the level of a magnitude
    // of 0 (the minimum), which is what its zero bits read as.
    Core::Array<CPublishedLevel> m_publishedLevels;
    // The kept blocks as runs, each metered in one go: the samples kept (0:
    // none), the copy of each channel (room for m_keptCapacity samples
    // each), the runs (m_keptRuns of them, those from m_keptFirstRun on not
    // metered yet; each from its start in the copy, as long as its length),
    // and what each channel's stream said in each run (kKeptSilent,
    // kKeptData; run r's channels from r x channels on). m_keptBlockLimit:
    // the largest block of the last Init.
    static constexpr int kMaxKeptRuns = 8;
    bool m_deferred;
    int m_keptSamples;
    int m_keptCapacity;
    int m_keptBlockLimit;
    int m_keptRuns;
    int m_keptFirstRun;
    // The last kept run is one of two channels with samples not flagged
    // silent, not metered yet: a block like it continues it.
    bool m_keptOpenPair;
    int m_keptRunStarts[kMaxKeptRuns];
    int m_keptRunLengths[kMaxKeptRuns];
    Core::Array<float> m_keptData;
    Core::Array<unsigned char> m_keptFlags;
};

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
