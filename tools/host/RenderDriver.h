#pragma once

// What every render driver of tavrel-host shares: the driver interface that
// the render loop (EffectHost.h) drives, block by block, over the effect
// itself, the plug-in in-process (PluginHost.h) or the plug-in loaded from
// its shared object (RTASPluginHost.h); and what each driver does alike to
// prepare: the checks before it touches the effect, the configuration for
// the file's channels, what a host bridge passes to Init, and the host's
// side of one block.

#include "audio/dsp/AudioInit.h"
#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/Filter.h"
#include "audio/dsp/MIDIEvent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tavrel {
namespace Tools {

// The largest block a caller may ask for.
const int kMaxBlockSize = 65536;
// The block size a render uses when none is given.
const int kDefaultBlockSize = 512;

struct CParameterSetting
{
    int index = -1;
    double value = 0.0;
};

typedef Containers::IConstVector<DataModel::Objects::IConstParamInfo> IConstParamInfos;

// How the host's channels meet the filter's for one configuration.
struct CChannelLayout
{
    // The index Init is given (-1 for the main configuration).
    int configurationIndex = -1;
    // Channels of the configuration.
    int inputsCount = 0;
    int outputsCount = 0;
    // The audio channels: inputs and outputs [0, channels).
    int channels = 0;
    // The input channels of the "Side Chain" bus; count 0 when the
    // configuration has none.
    int sideChainFirst = 0;
    int sideChainCount = 0;
};

// Chooses the configuration for `channels` audio channels: first one with
// exactly that many outputs and either exactly that many inputs (without a
// side-chain signal) or that many more on a "Side Chain" bus (with one, and
// without one when there is no plain configuration); otherwise the best fit
// by the framework's own rule when it has room for the channels. Inputs the
// host has nothing for are fed silence, outputs beyond the channels dropped.
bool SelectChannelLayout(const Audio::DSP::IFilter& filter, int channels, bool sideChain, CChannelLayout& layout,
                         std::string& error);

// The checks every driver's Prepare makes before it touches the effect: a
// block size from 1 to kMaxBlockSize, a supported rate, and a configuration
// for the channels (SelectChannelLayout).
bool CheckPrepare(const Audio::DSP::IFilter& filter, double sampleRate, int channels, bool sideChain,
                  int maxBlockSize, CChannelLayout& layout, std::string& error);
// What a host bridge passes to Init for the layout: no defaults, the
// largest block, one variation point, the layout's configuration and
// channels.
Audio::DSP::CAudioInitSettings MakeInitSettings(const CChannelLayout& layout, int maxBlockSize);

// The host's side of one block for a channel layout: input buffers that
// take the caller's audio (the side chain on its bus, inputs the host has
// nothing for silent and flagged so) and cleared output buffers, shown to
// the processor as stream lists. Prepare allocates; the per-block calls do
// not.
class CBlockStaging
{
public:
    CBlockStaging();
    CBlockStaging(const CBlockStaging&) = delete;
    CBlockStaging& operator=(const CBlockStaging&) = delete;
    ~CBlockStaging();

    void Prepare(const CChannelLayout& layout, int maxBlockSize);
    // Copies the caller's input (the processor never writes it), clears the
    // outputs and points the block at both.
    void Stage(const float* const* input, const float* const* sideChain, int frames,
               Audio::DSP::CProcessingBlock& block);
    // The audio channels of the outputs into the caller's buffers.
    void CopyOut(float* const* output, int frames) const;

private:
    CChannelLayout m_layout;
    std::vector<std::vector<float>> m_inputBuffers;
    std::vector<std::vector<float>> m_outputBuffers;
    std::vector<float*> m_inputPointers;
    std::vector<float*> m_outputPointers;
    Audio::DSP::CAudioStreams* m_inputStreams;
    Audio::DSP::CAudioStreams* m_outputStreams;
};

struct CRenderResult;

// What a render drives, block by block: the effect itself or the plug-in
// around it. Everything but ProcessBlock runs on the render's main thread,
// between blocks; ProcessBlock may run on a processing thread of its own,
// which then never runs at the same time as the others.
class CRenderDriver
{
public:
    virtual ~CRenderDriver() = default;

    // The parameters that settings and automation name.
    virtual const IConstParamInfos& GetParamInfos() const = 0;
    // Chooses the configuration, initialises processing for the rate with
    // the starting values (the defaults with `initial` applied) in place
    // before the first block, and sizes everything for blocks of up to
    // maxBlockSize frames.
    virtual bool Prepare(double sampleRate, int channels, bool sideChain, int maxBlockSize,
                         const std::vector<CParameterSetting>& initial, std::string& error) = 0;
    virtual const CChannelLayout& GetLayout() const = 0;
    // Frames of output that follow the end of the input; -1 for an endless
    // tail.
    virtual std::int64_t GetTailLength() const = 0;
    // A host's change for the next block, which ramps to it.
    virtual void SetParameter(int index, double value) = 0;
    virtual double GetParameter(int index) const = 0;
    // The MIDI events of the next block (times from its start), or null.
    virtual void SetBlockMIDI(const Containers::IConstVector<Audio::MIDI::IConstMIDIEvent>*) {}
    virtual void SetBypass(bool) {}
    virtual void ProcessBlock(const float* const* input, const float* const* sideChain, float* const* output,
                              int frames) = 0;
    // While a processing thread runs a block: what a host's main thread
    // does meanwhile (reading the values it shows).
    virtual void WhileProcessing() {}
    // After the block that started at frame `start`; false with `error`
    // ends the render.
    virtual bool AfterBlock(std::int64_t /*start*/, int /*frames*/, std::string& /*error*/) { return true; }
    // After the last block, before the output file is committed.
    virtual bool FinishRender(CRenderResult& /*result*/, std::string& /*error*/) { return true; }
    // The effect that renders.
    virtual Audio::DSP::IFilter& GetEffect() const = 0;
};

} // namespace Tools
} // namespace Tavrel
