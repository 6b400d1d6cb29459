#pragma once

// Sample functions on streams and stream lists, for the chain, the bypass
// manager and the plug-in core. n is the number of samples of the block;
// sample i of a stream is addressed with that stream's own stride. Sources
// are read through the read-only access, destinations through the writable
// one. None of these functions allocates or locks.

#include "audio/dsp/AudioStreams.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

// Copies n samples (one when the destination's stride is 0). Nothing when
// both are the same memory; a silent source of at least n samples into a
// destination of exactly n only raises the destination's flag; a source
// without data reads as zeros.
void CopyStream(const IAudioStream& source, IAudioStream& destination, int n);
// Pairwise copies; destinations beyond the sources get the last source.
void CopyStreams(const IAudioStreams& sources, IAudioStreams& destinations, int n);
// Pairwise copies; destinations beyond the sources are silenced.
void CopyStreamsOrSilence(const IAudioStreams& sources, IAudioStreams& destinations, int n);

// destination += source over n samples, unless the source is flagged silent.
void MixStream(const IAudioStream& source, IAudioStream& destination, int n);
void MixStreams(const IAudioStreams& sources, IAudioStreams& destinations, int n);

// Multiplies n samples by gain; a silent stream of exactly n samples is left
// alone. For a gain below 1, products in the denormal range are stored as 0.
void ApplyGain(IAudioStream& stream, float gain, int n);
void ApplyGain(IAudioStreams& streams, float gain, int n);

// Clears n samples; for the whole stream only the silent flag is raised.
void SilenceStream(IAudioStream& stream, int n);
// Writes n zeros (at most the stream's samples; one cell for stride 0) and,
// when they cover the whole stream, raises the silent flag. For streams the
// caller does not own: a host buffer pointed at a stream keeps the flag it
// had, so a flag already raised says nothing about the memory behind it.
void ClearStream(IAudioStream& stream, int n);
// Zeroes every sample and raises the silent flag.
void ZeroStream(IAudioStream& stream);
void ZeroStreams(IAudioStreams& streams);

// True when the stream is flagged silent or no sample's magnitude exceeds the
// threshold (a stride-0 stream: its one sample is below the threshold).
bool IsStreamSilent(const IAudioStream& stream, float threshold);
// True when every stream is silent; an empty list is.
bool AreStreamsSilent(const IAudioStreams& streams, float threshold);

// True when the memory spans (first to last sample) of two streams intersect.
bool StreamsOverlap(const IAudioStream& a, const IAudioStream& b);

// output = (second - first) x g + first per sample, with g starting at `gain`
// for every channel and advanced by `step` (clamped to 0..1) per sample; the
// channel count is the output count, lowered to `channelLimit` when that is
// not negative. `gain` ends at the value reached by the last channel. Returns
// true while the fade is under way (gain neither 0 nor 1).
bool CrossfadeStreams(const IAudioStreams& first, const IAudioStreams& second, IAudioStreams& output, int n,
                      float& gain, float step, int channelLimit = -1);
// output = input x g, g advanced as in CrossfadeStreams; outputs beyond the
// inputs read the last input.
bool FadeStreams(const IAudioStreams& input, IAudioStreams& output, int n, float& gain, float step);

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
