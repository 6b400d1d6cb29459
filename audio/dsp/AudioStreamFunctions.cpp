/*
 * Copies, mixes, scales, silences, tests and fades audio streams, singly or as channel lists. The
 * list versions pair channels by index and hand each pair to the single-stream function, while the
 * two fades run their own sample loops. The silent flag shapes the control flow: streams are
 * inspected through const references, since non-const GetData may lower the flag, and raising the
 * flag zeroes the whole stream, not just the first n samples. Copies and fades read a source
 * without data as one zero cell. The caller keeps n within the buffers, because the sample loops
 * do not clamp it.
 */
#include "audio/dsp/AudioStreamFunctions.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <typeinfo>

namespace Tavrel {
namespace Audio {
namespace DSP {

namespace {

// What a stream without data reads as.
const float kZeroCell = 0.0f;

// Widens before multiplying: sample 3,000,000 at stride 1000 is offset 3,000,000,000, which a
// 32-bit int cannot hold.
inline std::ptrdiff_t At(int i, int stride) { return static_cast<std::ptrdiff_t>(i) * stride; }

// A float whose exponent field is 0 (zero or denormal).
inline bool IsZeroOrDenormal(float value)
{
    std::uint32_t bits;
    // Copying the bytes reads the bit pattern without breaking the aliasing rules. The mask leaves
    // out the sign bit, so -0.0 and negative denormals match too.
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) == 0;
}

// Returns exactly 0 or 1 once a ramp passes an end, which is what lets IsFading compare with ==.
inline float ClampGain(float g) { return g < 0.0f ? 0.0f : (g > 1.0f ? 1.0f : g); }

// Read pointer and stride of a stream, a zero cell for a stream without data.
inline const float* ReadPointer(const IAudioStream& stream, int& stride)
{
    const float* data = stream.GetData();
    stride = stream.GetStride();
    if (data == nullptr)
    {
        // Stride 0 makes every index land on the single zero cell, so callers need no separate
        // branch for missing data.
        stride = 0;
        return &kZeroCell;
    }
    return data;
}

// The stream of index min(c, count - 1), or null for an empty list.
inline const IAudioStream* ChannelOrLast(const IAudioStreams& list, int c)
{
    // Repeating the last stream spreads a short list over more outputs: with one input, output
    // channels 0 and 1 both read input 0.
    const int count = list.GetCount();
    if (count <= 0)
        return nullptr;
    return &list.GetItem(c < count ? c : count - 1);
}

// Steps and clamps sample by sample like the fade loops, so a channel that is skipped ends on the
// same gain, rounding included, as one that is rendered.
inline float AdvanceGain(float g, float step, int n)
{
    for (int i = 0; i < n; ++i)
        g = ClampGain(g + step);
    return g;
}

inline bool IsFading(float gain) { return gain != 0.0f && gain != 1.0f; }

} // namespace

// Makes the first n samples of destination equal to source, passing silence on as a flag where it
// can. Streams that already share pointer and stride are left untouched, flag included.
void CopyStream(const IAudioStream& source, IAudioStream& destination, int n)
{
    if (&source == &destination)
        return;
    const IAudioStream& destinationView = destination;
    const float* sourceData = source.GetData();
    int sourceStride = source.GetStride();
    if (sourceData == destinationView.GetData() && sourceStride == destinationView.GetStride())
        return;
    // The flag vouches only for the samples the source has, hence the first test. The destination
    // must be exactly n long because SetSilent zeroes all of it: with 512 samples and n = 256,
    // samples 256 to 511 would be lost.
    if (source.GetSamplesCount() >= n && destinationView.GetSamplesCount() == n && source.IsSilent())
    {
        destination.SetSilent(true);
        return;
    }

    // Write access lowers the destination's silent flag, so it is taken only after the exits that
    // should leave the flag alone.
    float* target = destination.GetData();
    const int targetStride = destination.GetStride();
    if (target == nullptr || (target == sourceData && targetStride == sourceStride))
        return;
    if (sourceData == nullptr)
    {
        sourceData = &kZeroCell;
        sourceStride = 0;
    }
    if (n <= 0)
        return;
    // A one-cell destination takes the first source sample; the general loop would leave the last
    // one there.
    if (targetStride == 0)
    {
        *target = *sourceData;
        return;
    }
    if (targetStride == 1 && sourceStride == 1)
    {
        // The two ranges may overlap at different start addresses, which memmove permits and
        // memcpy does not.
        std::memmove(target, sourceData, sizeof(float) * static_cast<size_t>(n));
        return;
    }
    for (int i = 0; i < n; ++i)
        target[At(i, targetStride)] = sourceData[At(i, sourceStride)];
}

// Surplus sources are ignored and surplus destinations repeat the last source: 1 source into 2
// destinations fills both, 3 into 2 drops the third. An empty source list leaves the destinations
// unchanged, unlike CopyStreamsOrSilence.
void CopyStreams(const IAudioStreams& sources, IAudioStreams& destinations, int n)
{
    if (&sources == &destinations)
        return;
    const int sourcesCount = sources.GetCount();
    const int destinationsCount = destinations.GetCount();
    if (sourcesCount <= 0 || destinationsCount <= 0)
        return;
    const int paired = sourcesCount < destinationsCount ? sourcesCount : destinationsCount;
    // In place (a chain's members read and write the same streams) every
    // pair is one stream: nothing to copy.
    for (int i = 0; i < paired; ++i)
    {
        const IAudioStream& source = sources.GetItem(i);
        IAudioStream& destination = destinations.GetItem(i);
        if (&source != &destination)
            CopyStream(source, destination, n);
    }
    const IAudioStream& last = sources.GetItem(paired - 1);
    for (int i = paired; i < destinationsCount; ++i)
        CopyStream(last, destinations.GetItem(i), n);
}

// Destinations beyond the source count become silent instead of repeating the last source, so an
// empty source list silences every destination.
void CopyStreamsOrSilence(const IAudioStreams& sources, IAudioStreams& destinations, int n)
{
    const int sourcesCount = sources.GetCount() > 0 ? sources.GetCount() : 0;
    const int destinationsCount = destinations.GetCount();
    const int paired = sourcesCount < destinationsCount ? sourcesCount : destinationsCount;
    for (int i = 0; i < paired; ++i)
        CopyStream(sources.GetItem(i), destinations.GetItem(i), n);
    for (int i = paired < 0 ? 0 : paired; i < destinationsCount; ++i)
        SilenceStream(destinations.GetItem(i), n);
}

void MixStream(const IAudioStream& source, IAudioStream& destination, int n)
{
    // Adding zeros changes nothing, and leaving before write access keeps a silent destination
    // flagged.
    if (source.IsSilent())
        return;
    const float* sourceData = source.GetData();
    const int sourceStride = source.GetStride();
    if (sourceData == nullptr || static_cast<const IAudioStream&>(destination).GetData() == nullptr)
        return;
    float* target = destination.GetData();
    const int targetStride = destination.GetStride();
    for (int i = 0; i < n; ++i)
        target[At(i, targetStride)] += sourceData[At(i, sourceStride)];
}

// Uses the same channel pairing as CopyStreams, so a single source is added to every destination.
void MixStreams(const IAudioStreams& sources, IAudioStreams& destinations, int n)
{
    const int sourcesCount = sources.GetCount();
    const int destinationsCount = destinations.GetCount();
    if (sourcesCount <= 0 || destinationsCount <= 0)
        return;
    const int paired = sourcesCount < destinationsCount ? sourcesCount : destinationsCount;
    for (int i = 0; i < paired; ++i)
        MixStream(sources.GetItem(i), destinations.GetItem(i), n);
    const IAudioStream& last = sources.GetItem(paired - 1);
    for (int i = paired; i < destinationsCount; ++i)
        MixStream(last, destinations.GetItem(i), n);
}

void ApplyGain(IAudioStream& stream, float gain, int n)
{
    const IAudioStream& view = stream;
    // A stream that is silent over exactly n samples stays zero under the gain, and skipping it
    // preserves its flag.
    if ((n == view.GetSamplesCount() && view.IsSilent()) || view.GetData() == nullptr || n <= 0)
        return;
    float* data = stream.GetData();
    const int stride = stream.GetStride();
    // A stride-0 stream has one sample, scaled once.
    const int count = stride == 0 ? 1 : n;
    // Attenuation can push samples into the denormal range, where arithmetic may be slow. For
    // example, 1.5e-38 at gain 0.5 gives 7.5e-39, below the smallest normal float of about
    // 1.18e-38, and is stored as 0. Gains of 1 or more skip the flush.
    const bool flush = gain < 1.0f;
    for (int i = 0; i < count; ++i)
    {
        float& sample = data[At(i, stride)];
        const float product = sample * gain;
        sample = flush && IsZeroOrDenormal(product) ? 0.0f : product;
    }
}

void ApplyGain(IAudioStreams& streams, float gain, int n)
{
    const int count = streams.GetCount();
    for (int i = 0; i < count; ++i)
        ApplyGain(streams.GetItem(i), gain, n);
}

void SilenceStream(IAudioStream& stream, int n)
{
    const IAudioStream& view = stream;
    if (view.GetData() == nullptr || n <= 0)
        return;
    // Only a full-length request may use the flag, since raising it zeroes every sample. A shorter
    // one writes n zeros by hand and leaves the rest, and the stream then no longer counts as
    // flagged silent.
    if (n == view.GetSamplesCount())
    {
        stream.SetSilent(true);
        return;
    }
    float* data = stream.GetData();
    const int stride = stream.GetStride();
    if (stride == 0)
    {
        *data = 0.0f;
        return;
    }
    for (int i = 0; i < n; ++i)
        data[At(i, stride)] = 0.0f;
}

// Differs from SilenceStream when the whole stream is covered: ZeroStream rewrites the zeros of a
// view even if its flag is already up, so stale data in external memory is overwritten.
void ClearStream(IAudioStream& stream, int n)
{
    const IAudioStream& view = stream;
    if (view.GetData() == nullptr || n <= 0)
        return;
    if (n >= view.GetSamplesCount())
    {
        ZeroStream(stream);
        return;
    }
    float* data = stream.GetData();
    const int stride = stream.GetStride();
    if (stride == 0)
        *data = 0.0f;
    else if (stride == 1)
        std::memset(data, 0, sizeof(float) * static_cast<size_t>(n));
    else
        for (int i = 0; i < n; ++i)
            data[At(i, stride)] = 0.0f;
}

void ZeroStream(IAudioStream& stream)
{
    const IAudioStream& view = stream;
    // A scratch stream owns its samples: while its flag is raised its zeros
    // are there (only write access lowers the flag), so there is nothing to
    // write. Only a view on memory someone else owns must be written anew.
    if (view.IsSilent() && typeid(view) == typeid(CDynamicAudioStream))
        return;
    if (view.GetData() == nullptr)
        return;
    // Taking write access lowers the flag, whatever it said; raising it again
    // writes the zeros over every sample (what every stream promises), once.
    stream.GetData();
    stream.SetSilent(true);
}

void ZeroStreams(IAudioStreams& streams)
{
    const int count = streams.GetCount();
    for (int i = 0; i < count; ++i)
        ZeroStream(streams.GetItem(i));
}

// Trusts a raised flag without scanning, and treats a stream with no data or no samples as silent.
// Otherwise the first sample that is too loud ends the scan.
bool IsStreamSilent(const IAudioStream& stream, float threshold)
{
    if (stream.IsSilent())
        return true;
    const float* data = stream.GetData();
    const int count = stream.GetSamplesCount();
    if (data == nullptr || count <= 0)
        return true;
    const int stride = stream.GetStride();
    if (stride == 0)
        return std::fabs(*data) < threshold;
    for (int i = 0; i < count; ++i)
    {
        // Written so that a NaN sample is not silent.
        if (!(std::fabs(data[At(i, stride)]) <= threshold))
            return false;
    }
    return true;
}

// An empty list counts as silent.
bool AreStreamsSilent(const IAudioStreams& streams, float threshold)
{
    const int count = streams.GetCount();
    for (int i = 0; i < count; ++i)
    {
        if (!IsStreamSilent(streams.GetItem(i), threshold))
            return false;
    }
    return true;
}

// Compares address spans, not individual samples, so the answer is conservative. Two channels of
// one stereo interleaved buffer with 4 samples each span bytes 0 to 24 and 4 to 28 and are
// reported as overlapping, though they share no sample.
bool StreamsOverlap(const IAudioStream& a, const IAudioStream& b)
{
    const int countA = a.GetSamplesCount();
    const int countB = b.GetSamplesCount();
    if (countA <= 0 || countB <= 0)
        return false;
    if (&a == &b)
        return true;
    const float* dataA = a.GetData();
    const float* dataB = b.GetData();
    if (dataA == nullptr || dataB == nullptr)
        return false;
    // Spans in bytes, both ends included; a negative stride runs backwards.
    auto span = [](const float* data, int count, int stride, std::uintptr_t& low, std::uintptr_t& high) {
        const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(data);
        // Distance from the first sample to the start of the last one, negative for a backward
        // stride; the ends are swapped below so that low never exceeds high.
        const std::intptr_t reach =
            static_cast<std::intptr_t>(count - 1) * stride * static_cast<std::intptr_t>(sizeof(float));
        const std::uintptr_t last = first + static_cast<std::uintptr_t>(reach);
        low = reach < 0 ? last : first;
        high = reach < 0 ? first : last;
    };
    std::uintptr_t lowA, highA, lowB, highB;
    span(dataA, countA, a.GetStride(), lowA, highA);
    span(dataB, countB, b.GetStride(), lowB, highB);
    return lowA <= highB && lowB <= highA;
}

// Blends from first (gain 0) to second (gain 1) and returns whether the fade is still between the
// ends. With gain 0, step 0.25 and n = 4 the samples use 0, 0.25, 0.5 and 0.75; gain then becomes
// 1 and the result is false. A negative channelLimit means no limit, and with no channels to
// process gain stays as it was.
bool CrossfadeStreams(const IAudioStreams& first, const IAudioStreams& second, IAudioStreams& output, int n,
                      float& gain, float step, int channelLimit)
{
    int channels = output.GetCount();
    if (channelLimit >= 0 && channelLimit < channels)
        channels = channelLimit;
    float reached = gain;
    for (int c = 0; c < channels; ++c)
    {
        // Each channel restarts from the caller's gain so that they all follow the same ramp; gain
        // itself is updated only after the last channel.
        float g = gain;
        IAudioStream& out = output.GetItem(c);
        if (static_cast<const IAudioStream&>(out).GetData() == nullptr || n <= 0)
        {
            reached = AdvanceGain(g, step, n);
            continue;
        }
        const IAudioStream* firstStream = ChannelOrLast(first, c);
        const IAudioStream* secondStream = ChannelOrLast(second, c);
        int firstStride = 0;
        int secondStride = 0;
        const float* a = firstStream != nullptr ? ReadPointer(*firstStream, firstStride) : &kZeroCell;
        const float* b = secondStream != nullptr ? ReadPointer(*secondStream, secondStride) : &kZeroCell;
        float* target = out.GetData();
        const int targetStride = out.GetStride();
        for (int i = 0; i < n; ++i)
        {
            // Both inputs are read before the write, so the output channel may be the same stream
            // as either of its inputs.
            const float x = a[At(i, firstStride)];
            const float y = b[At(i, secondStride)];
            target[At(i, targetStride)] = (y - x) * g + x;
            g = ClampGain(g + step);
        }
        reached = g;
    }
    gain = reached;
    return IsFading(gain);
}

// Multiplies the input by the ramp, so a positive step fades in and a negative one fades out: gain
// 1, step -0.25 and n = 4 use 1, 0.75, 0.5 and 0.25, then end at 0 and return false. An empty
// input list writes zeros while the gain still advances.
bool FadeStreams(const IAudioStreams& input, IAudioStreams& output, int n, float& gain, float step)
{
    const int channels = output.GetCount();
    float reached = gain;
    for (int c = 0; c < channels; ++c)
    {
        float g = gain;
        IAudioStream& out = output.GetItem(c);
        if (static_cast<const IAudioStream&>(out).GetData() == nullptr || n <= 0)
        {
            reached = AdvanceGain(g, step, n);
            continue;
        }
        const IAudioStream* source = ChannelOrLast(input, c);
        int sourceStride = 0;
        const float* x = source != nullptr ? ReadPointer(*source, sourceStride) : &kZeroCell;
        float* target = out.GetData();
        const int targetStride = out.GetStride();
        for (int i = 0; i < n; ++i)
        {
            target[At(i, targetStride)] = x[At(i, sourceStride)] * g;
            g = ClampGain(g + step);
        }
        reached = g;
    }
    gain = reached;
    return IsFading(gain);
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
