#pragma once

// How every hosted processor hands a block's streams to its plug-in: block
// stream c is the plug-in's channel c. A stream with memory and a stride
// of 1 is handed over as it is; any other goes through the channel's
// scratch stream. One input stream feeds every plug-in input; plug-in
// inputs without a stream read silence. Outputs without a plain stream
// render into scratch, which the processor copies back where there is a
// stream to take it.
//
// The scratch streams are sized by the processor's Init; a block of at most
// that size allocates nothing here.

#include "audio/dsp/AudioStream.h"
#include "audio/dsp/AudioStreamFunctions.h"
#include "audio/dsp/Filter.h"

namespace Tavrel {
namespace Audio {
namespace PluginHost {

// The samples the plug-in reads for its input `channel`, `n` of them.
inline float* HostedInputPointer(const DSP::CProcessingBlock& block, int channel, int n,
                                 DSP::CDynamicAudioStream& scratch)
{
    const int streams = block.inputs != nullptr ? block.inputs->GetCount() : 0;
    if (channel < streams)
    {
        const DSP::IAudioStream& stream = static_cast<const DSP::IAudioStream&>(block.inputs->GetItem(channel));
        // The plug-in reads the caller's memory; it does not write its
        // inputs.
        if (stream.GetData() != nullptr && stream.GetStride() == 1)
            return const_cast<float*>(stream.GetData());
        scratch.SetSamplesCount(n);
        DSP::CopyStream(stream, scratch, n);
    }
    else if (streams == 1)
    {
        scratch.SetSamplesCount(n);
        DSP::CopyStream(static_cast<const DSP::IAudioStream&>(block.inputs->GetItem(0)), scratch, n);
    }
    else
    {
        scratch.SetSamplesCount(n);
        DSP::CopyStream(DSP::CEmptyStream(n), scratch, n);
    }
    return scratch.GetData();
}

// The samples the plug-in writes for its output `channel`: the block's
// stream itself when it can take them directly, else the scratch stream.
inline float* HostedOutputPointer(const DSP::CProcessingBlock& block, int channel, int n,
                                  DSP::CDynamicAudioStream& scratch)
{
    const int streams = block.outputs != nullptr ? block.outputs->GetCount() : 0;
    if (channel < streams)
    {
        DSP::IAudioStream& stream = block.outputs->GetItem(channel);
        const DSP::IAudioStream& readable = stream;
        if (readable.GetData() != nullptr && readable.GetStride() == 1)
            return stream.GetData();
    }
    scratch.SetSamplesCount(n);
    return scratch.GetData();
}

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
