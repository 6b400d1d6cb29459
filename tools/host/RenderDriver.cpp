/*
 * Chooses an effect's channel configuration and carries blocks of audio between a host's buffers
 * and the effect's streams. CheckPrepare tests the block size and rate, then has
 * SelectChannelLayout fill a CChannelLayout. MakeInitSettings and CBlockStaging::Prepare must both
 * be given that same layout, or the channel counts passed to Init and those of the streams would
 * differ. For each block, Stage fills the inputs and points the processing block at the streams;
 * once the effect has run, CopyOut returns the audio channels.
 */
#include "tools/host/RenderDriver.h"

#include "audio/dsp/IOConfiguration.h"
#include "audio/dsp/ProcessInfo.h"
#include "tools/host/AudioFiles.h"
#include "tools/host/EffectHost.h"

#include <cstring>

namespace Tavrel {
namespace Tools {

using Audio::DSP::CAudioInitSettings;
using Audio::DSP::CAudioStreams;
using Audio::DSP::CProcessingBlock;
using Audio::DSP::IBusInfo;
using Audio::DSP::IFilter;
using Audio::DSP::IIOConfiguration;
using Audio::DSP::IProcessInfo;

namespace {

// Compared exactly, case included, so a bus called "Sidechain" is not recognised.
const char* const kSideChainBusName = "Side Chain";

// The declared input bus named "Side Chain", or -1.
int FindSideChainBus(const IIOConfiguration& configuration)
{
    // The first bus with the name wins. Busses without a name are passed over, as strcmp needs a
    // real string.
    const Containers::IVector<IBusInfo>& busses = configuration.GetInputBusses();
    for (int i = 0; i < busses.GetCount(); ++i)
    {
        const char* name = busses.GetItem(i).GetName();
        if (name != nullptr && std::strcmp(name, kSideChainBusName) == 0)
            return i;
    }
    return -1;
}

// The layout of one configuration for `channels` audio channels, or false
// when the configuration cannot carry them (the audio channels are inputs
// and outputs [0, channels); a side-chain bus must lie above them).
bool DescribeLayout(const IIOConfiguration& configuration, int index, int channels, CChannelLayout& layout)
{
    // Starting from a fresh layout keeps side-chain values of an earlier call from surviving. The
    // layout is written even when the result is false, so callers pass a local one and copy it on
    // success.
    layout = CChannelLayout();
    layout.configurationIndex = index;
    layout.inputsCount = configuration.GetInputs().GetCount();
    layout.outputsCount = configuration.GetOutputs().GetCount();
    layout.channels = channels;
    if (layout.inputsCount < channels || layout.outputsCount < channels)
        return false;
    const int bus = FindSideChainBus(configuration);
    if (bus >= 0)
    {
        const IBusInfo& info = configuration.GetInputBusses().GetItem(bus);
        const int first = info.GetFirstChannel();
        const int count = info.GetChannelsCount();
        // A bus that overlaps the audio channels or runs past the inputs counts as no side chain,
        // but does not rule the configuration out. For stereo with 4 inputs, a bus of 2 channels
        // from input 2 is accepted, one from input 1 is ignored.
        if (count > 0 && first >= channels && first + count <= layout.inputsCount)
        {
            layout.sideChainFirst = first;
            layout.sideChainCount = count;
        }
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Configuration

bool SelectChannelLayout(const IFilter& filter, int channels, bool sideChain, CChannelLayout& layout,
                         std::string& error)
{
    // The caller's layout is assigned just before each return of true, so a failure leaves it as
    // it was.
    if (channels < 1)
    {
        error = "no audio channels";
        return false;
    }
    const IProcessInfo& info = filter.GetProcessInfo();
    const int choices = info.GetIOConfigurationsCount();

    // The configurations that fit exactly: nothing to fill with silence,
    // nothing to drop.
    int plain = -1;
    int withSideChain = -1;
    CChannelLayout plainLayout;
    CChannelLayout sideChainLayout;
    for (int choice = 0; choice < choices; ++choice)
    {
        CChannelLayout candidate;
        // The loop counts positions in the filter's list, while the layout keeps the configuration
        // index that belongs to the position, since that is what Init takes.
        if (!DescribeLayout(info.GetIOConfigurationAt(choice), info.GetIOConfigurationIndex(choice), channels,
                            candidate))
            continue;
        if (candidate.outputsCount != channels)
            continue;
        // The test for a negative value keeps the first match in the filter's order. For stereo
        // this wants 2 inputs and 2 outputs, and the side-chain case below 4 inputs and 2 outputs
        // with the bus on inputs 2 and 3.
        if (plain < 0 && candidate.sideChainCount == 0 && candidate.inputsCount == channels)
        {
            plain = choice;
            plainLayout = candidate;
        }
        if (withSideChain < 0 && candidate.sideChainCount == channels && candidate.sideChainFirst == channels &&
            candidate.inputsCount == 2 * channels)
        {
            withSideChain = choice;
            sideChainLayout = candidate;
        }
    }
    if (sideChain && withSideChain >= 0)
    {
        layout = sideChainLayout;
        return true;
    }
    if (!sideChain && plain >= 0)
    {
        layout = plainLayout;
        return true;
    }
    // A side-chain configuration still serves plain audio: Stage feeds the bus silence when its
    // side-chain argument is null.
    if (!sideChain && withSideChain >= 0)
    {
        layout = sideChainLayout;
        return true;
    }

    // The framework's own choice, when it has room for the channels.
    const int index = info.FindBestIOConfiguration(sideChain ? 2 * channels : channels, channels, 0, 0);
    // The test is looser here: spare inputs and outputs are allowed, and a side chain needs one
    // channel or more, not as many as the audio. Mono through a stereo configuration leaves input
    // 1 silent and output 1 unused.
    CChannelLayout best;
    if (DescribeLayout(info.GetIOConfiguration(index), index, channels, best) &&
        (!sideChain || best.sideChainCount > 0))
    {
        layout = best;
        return true;
    }
    // The framework's choice had no usable side chain, so the first scan takes any configuration
    // that holds the audio and has one, whatever its width.
    if (sideChain)
    {
        // Is it the side chain or the channel count that does not fit?
        for (int choice = 0; choice < choices; ++choice)
        {
            CChannelLayout candidate;
            if (DescribeLayout(info.GetIOConfigurationAt(choice), info.GetIOConfigurationIndex(choice), channels,
                               candidate) &&
                candidate.sideChainCount > 0)
            {
                layout = candidate;
                return true;
            }
        }
        // This scan only picks the message: if some configuration holds the audio, the side chain
        // is what is lacking; otherwise the channel count is to blame and the general message
        // below applies.
        for (int choice = 0; choice < choices; ++choice)
        {
            CChannelLayout candidate;
            if (DescribeLayout(info.GetIOConfigurationAt(choice), info.GetIOConfigurationIndex(choice), channels,
                               candidate))
            {
                error = "the effect has no side-chain input for " + std::to_string(channels) + "-channel audio";
                return false;
            }
        }
    }
    error = "the effect does not process " + std::to_string(channels) + "-channel audio";
    return false;
}

// ---------------------------------------------------------------------------
// Preparing

bool CheckPrepare(const IFilter& filter, double sampleRate, int channels, bool sideChain, int maxBlockSize,
                  CChannelLayout& layout, std::string& error)
{
    // The upper limit bounds the memory: staging holds maxBlockSize floats for each channel, 256
    // KiB at the largest size.
    if (maxBlockSize < 1 || maxBlockSize > kMaxBlockSize)
    {
        error = "the block size must be from 1 to " + std::to_string(kMaxBlockSize) + ", not " +
                std::to_string(maxBlockSize);
        return false;
    }
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // along with infinities.
    if (!(sampleRate >= kMinSampleRate && sampleRate <= kMaxSampleRate))
    {
        // Buffers are sized from the rate: a forged one must not reach Init.
        error = "the sample rate " + FormatNumber(sampleRate) + " Hz is outside " + std::to_string(kMinSampleRate) +
                " to " + std::to_string(kMaxSampleRate) + " Hz";
        return false;
    }
    return SelectChannelLayout(filter, channels, sideChain, layout, error);
}

CAudioInitSettings MakeInitSettings(const CChannelLayout& layout, int maxBlockSize)
{
    CAudioInitSettings settings;
    settings.applyDefaults = false;
    settings.maxBlockSize = maxBlockSize;
    settings.variationPointsCount = 1;
    settings.ioConfigurationIndex = layout.configurationIndex;
    settings.inputsCount = layout.inputsCount;
    settings.outputsCount = layout.outputsCount;
    return settings;
}

// ---------------------------------------------------------------------------
// CBlockStaging

CBlockStaging::CBlockStaging() : m_inputStreams(nullptr), m_outputStreams(nullptr) {}

// The stream lists are owned through raw pointers, which is why copying is disabled. Both are null
// until the first Prepare, and deleting null does nothing.
CBlockStaging::~CBlockStaging()
{
    delete m_inputStreams;
    delete m_outputStreams;
}

// May be called again for a new layout. The pointers are taken after the buffers have their final
// size, since resizing may move them. The old stream lists are deleted, so a block staged earlier
// must not be used afterwards.
void CBlockStaging::Prepare(const CChannelLayout& layout, int maxBlockSize)
{
    m_layout = layout;
    m_inputBuffers.assign(layout.inputsCount, std::vector<float>(maxBlockSize, 0.0f));
    m_outputBuffers.assign(layout.outputsCount, std::vector<float>(maxBlockSize, 0.0f));
    m_inputPointers.resize(layout.inputsCount);
    m_outputPointers.resize(layout.outputsCount);
    for (int c = 0; c < layout.inputsCount; ++c)
        m_inputPointers[c] = m_inputBuffers[c].data();
    for (int c = 0; c < layout.outputsCount; ++c)
        m_outputPointers[c] = m_outputBuffers[c].data();
    delete m_inputStreams;
    delete m_outputStreams;
    m_inputStreams = new CAudioStreams(layout.inputsCount);
    m_outputStreams = new CAudioStreams(layout.outputsCount);
}

// Needs a Prepare first and at most its maxBlockSize frames, which is not checked here. The input
// must hold layout.channels pointers, and a side chain that is not null sideChainCount of them.
void CBlockStaging::Stage(const float* const* input, const float* const* sideChain, int frames,
                          CProcessingBlock& block)
{
    const std::size_t bytes = static_cast<std::size_t>(frames) * sizeof(float);
    const CChannelLayout& layout = m_layout;
    const int channels = layout.channels;
    for (int c = 0; c < layout.inputsCount; ++c)
    {
        float* buffer = m_inputPointers[c];
        const float* source = nullptr;
        // With stereo audio and a two-channel bus from input 2, input 3 takes sideChain[1]. Inputs
        // that belong to neither keep a null source and are zeroed.
        if (c < channels)
            source = input[c];
        else if (sideChain != nullptr && c >= layout.sideChainFirst && c < layout.sideChainFirst + layout.sideChainCount)
            source = sideChain[c - layout.sideChainFirst];
        if (source != nullptr)
            std::memcpy(buffer, source, bytes);
        else
            std::memset(buffer, 0, bytes);
    }
    m_inputStreams->SetBuffers(m_inputPointers.data(), frames);
    for (int c = 0; c < layout.inputsCount; ++c)
    {
        // Inputs the host has nothing for are silence, and say so.
        const bool missing = c >= channels && (sideChain == nullptr || c < layout.sideChainFirst ||
                                               c >= layout.sideChainFirst + layout.sideChainCount);
        m_inputStreams->GetStream(c).SetSilent(missing);
    }
    // The buffers still hold the previous block; without clearing, an output the effect does not
    // write would repeat it.
    for (int c = 0; c < layout.outputsCount; ++c)
        std::memset(m_outputPointers[c], 0, bytes);
    m_outputStreams->SetBuffers(m_outputPointers.data(), frames);
    for (int c = 0; c < layout.outputsCount; ++c)
        m_outputStreams->GetStream(c).SetSilent(false);

    // The block borrows the stream lists, which stay owned here and last until the next Prepare or
    // the destructor.
    block.inputs = m_inputStreams;
    block.outputs = m_outputStreams;
    block.samplesCount = frames;
}

// Call it after the effect has processed the block and before the next Stage, which clears the
// outputs. The frame count should be the one staged: samples beyond it are left from earlier
// blocks.
void CBlockStaging::CopyOut(float* const* output, int frames) const
{
    const std::size_t bytes = static_cast<std::size_t>(frames) * sizeof(float);
    for (int c = 0; c < m_layout.channels; ++c)
        std::memcpy(output[c], m_outputPointers[c], bytes);
}

} // namespace Tools
} // namespace Tavrel
