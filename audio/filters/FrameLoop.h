#pragma once

// The per-sample frame loop that every core filter of the library runs from
// its DoProcess, and the parameter sets its ramps move.
//
// The loop is one template, instantiated per filter with the filter's own
// hooks, so nothing is called virtually per sample:
//   filter.SetProperties (properties)            block start and end values
//   filter.ReadParams (values, set)              fills parameter set `set`
//   filter.AdvanceRamp (set)                     set `set` moves by set + 1
//   filter.UpdateCoefficients ()                 coefficients from set 0
//   frameProcessor.ProcessFrame (T* frame)       transforms the frame in place
// and, for frame processors that take a ramp's frames a run at a time:
//   frameProcessor.RampRunLength (frameSize, n)  frames it takes as one run
//   frameProcessor.ProcessRampRun (T* frames, n) transforms n frames in place
//   frameProcessor.ProcessRampPairRun (in0, in1, out0, out1, n)
//                                                (optional) the same on the
//                                                two streams of a stereo run
//   filter.FinishRampRun (n, orders)             (optional) the n ramp moves
//                                                and designs after a run
// The block is the processing block given to DoProcess: its input and output
// stream lists (either may be null), its sample count and its properties
// variations (null when nothing changed in the block).

#include "audio/dsp/FilterProcessingState.h"
#include "audio/dsp/PropertiesVariations.h"
#include "audio/dsp/RoutingTable.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace Tavrel {
namespace Audio {
namespace DSP {

// Parameter set 0 holds the current values; sets 1 and 2 the per-sample
// increments of first and second order during a ramp. The sets start
// value-initialised (zero), so a ramp that runs before the first parameter
// update starts from a defined state; owners that know better (the converted
// defaults) overwrite them in their constructors.
template <class TSet>
struct TFilterParameterSets
{
    static constexpr int kCount = 3;

    TSet& operator[](int index) { return sets[index]; }
    const TSet& operator[](int index) const { return sets[index]; }

    // Set `set` moves by set `set` + 1, each value by its own kind of step
    // (TSet::Move: added or multiplied); the last set and sets outside
    // stay.
    void Advance(int set)
    {
        if (set < 0 || set + 1 >= kCount)
            return;
        TSet::Move(sets[set], sets[set + 1]);
    }

    // `count` frames' moves of copies of sets 0, 1 and 2 (`orders` the
    // ramp's), the highest order first: what `count` rounds of Advance(1),
    // Advance(0) do to the sets themselves.
    [[gnu::always_inline]] static void MoveFrames(TSet& value, TSet& step, const TSet& step2, int orders, int count)
    {
        for (int r = 0; r < count; ++r)
        {
            if (orders >= 2)
                TSet::Move(step, step2);
            TSet::Move(value, step);
        }
    }
    // The same on the sets themselves (moved in copies, which a run keeps
    // in registers).
    [[gnu::always_inline]] void AdvanceFrames(int orders, int count)
    {
        TSet value = sets[0];
        TSet step = sets[1];
        MoveFrames(value, step, sets[2], orders, count);
        sets[0] = value;
        sets[1] = step;
    }

    TSet sets[kCount] = {};
};

// The ramp orders the parameter sets hold: variation points beyond these are
// ignored, so the loop never reads or writes past the third set.
constexpr int kMaxRampOrders = TFilterParameterSets<int>::kCount - 1;

namespace FrameLoopDetail {

// A float whose exponent field is 0 (a zero or a subnormal, negative zero
// included) is written as +0.
inline float FlushToPositiveZero(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) == 0 ? 0.0f : value;
}

// Double frames belong to the filters that keep state (recursive sections,
// envelopes, delay lines): they read a NaN or an infinite input sample as 0,
// so that one such sample cannot settle in their state and poison or silence
// everything after it. Float frames read every sample as it is.
inline void ToFrameSample(float value, double& sample)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    sample = (bits & 0x7F800000u) == 0x7F800000u ? 0.0 : static_cast<double>(value);
}

inline void ToFrameSample(float value, float& sample)
{
    sample = value;
}

// Double frames are converted to the nearest float and flushed; float frames
// are written as they are (their frame hook does its own flushing).
inline float ToOutputSample(double value)
{
    return FlushToPositiveZero(static_cast<float>(value));
}

inline float ToOutputSample(float value)
{
    return value;
}

// The cells that stand in for a stream without data: reads give 0 and writes
// land in a per-thread sink, both with stride 0.
inline const float* ZeroInputCell()
{
    static const float zero = 0.0f;
    return &zero;
}

inline float* DiscardOutputCell()
{
    static thread_local float sink = 0.0f;
    return &sink;
}

// Two channels at once, in the lanes of one register, with the values of
// two ToFrameSample calls: the exponent test of each float selects +0 for a
// NaN or an infinity, every other float is widened exactly. Float frames
// copy the two samples.
inline void ToFramePair(const float* first, const float* second, double* frame)
{
    const __m128 samples = _mm_unpacklo_ps(_mm_load_ss(first), _mm_load_ss(second));
    const __m128i exponent = _mm_and_si128(_mm_castps_si128(samples), _mm_set1_epi32(0x7F800000));
    const __m128i notFinite = _mm_cmpeq_epi32(exponent, _mm_set1_epi32(0x7F800000));
    // The low two 32-bit masks widened to the two 64-bit lanes.
    const __m128d drop = _mm_castsi128_pd(_mm_unpacklo_epi32(notFinite, notFinite));
    _mm_storeu_pd(frame, _mm_andnot_pd(drop, _mm_cvtps_pd(samples)));
}

inline void ToFramePair(const float* first, const float* second, float* frame)
{
    frame[0] = *first;
    frame[1] = *second;
}

// Two frame entries to two streams with the values of two ToOutputSample
// calls (nearest float, then the flush of zeros and subnormals to +0), the
// first stream written first.
inline void ToOutputPair(const double* frame, float* first, float* second)
{
    const __m128 samples = _mm_cvtpd_ps(_mm_loadu_pd(frame));
    const __m128i exponent = _mm_and_si128(_mm_castps_si128(samples), _mm_set1_epi32(0x7F800000));
    const __m128 flushed =
        _mm_andnot_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(exponent, _mm_setzero_si128())), samples);
    _mm_store_ss(first, flushed);
    _mm_store_ss(second, _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(flushed), 1)));
}

inline void ToOutputPair(const float* frame, float* first, float* second)
{
    *first = frame[0];
    *second = frame[1];
}

// The stream cursors of the fixed loops. With kOneStride every stream moves
// by the same stride, so one offset serves them all; otherwise each pointer
// moves by its own stride.
template <int kInputs, int kOutputs, bool kOneStride>
class TFixedCursors
{
public:
    TFixedCursors(const float* const* inputData, const int* inputStrides, const int* inputPositions,
                  float* const* outputData, const int* outputStrides, const int* outputPositions)
        : m_offset(0), m_stride(kInputs > 0 ? inputStrides[0] : outputStrides[0])
    {
        for (int i = 0; i < kInputs; ++i)
        {
            m_in[i] = inputData[i] + inputPositions[i];
            m_inStride[i] = inputStrides[i];
        }
        for (int o = 0; o < kOutputs; ++o)
        {
            m_out[o] = outputData[o] + outputPositions[o];
            m_outStride[o] = outputStrides[o];
        }
    }

    const float* In(int i) const { return kOneStride ? m_in[i] + m_offset : m_in[i]; }
    float* Out(int o) const { return kOneStride ? m_out[o] + m_offset : m_out[o]; }

    // The frame at the cursors: the inputs converted, in pairs where there
    // are two, and the channels beyond them cleared.
    template <int kChannels, class T>
    [[gnu::always_inline]] void ReadFrame(T* frame) const
    {
        int i = 0;
        for (; i + 1 < kInputs; i += 2)
            ToFramePair(In(i), In(i + 1), frame + i);
        if (i < kInputs)
            ToFrameSample(*In(i), frame[i]);
        for (int c = kInputs; c < kChannels; ++c)
            frame[c] = T(0);
    }
    // The frame's outputs written at the cursors.
    template <class T>
    [[gnu::always_inline]] void WriteFrame(const T* frame) const
    {
        int o = 0;
        for (; o + 1 < kOutputs; o += 2)
            ToOutputPair(frame + o, Out(o), Out(o + 1));
        if (o < kOutputs)
            *Out(o) = ToOutputSample(frame[o]);
    }

    // n frames on, with one stride for every stream.
    void AdvanceFrames(int n) { m_offset += n * m_stride; }

    void Advance()
    {
        if (kOneStride)
            m_offset += m_stride;
        else
        {
            for (int i = 0; i < kInputs; ++i)
                m_in[i] += m_inStride[i];
            for (int o = 0; o < kOutputs; ++o)
                m_out[o] += m_outStride[o];
        }
    }

private:
    const float* m_in[kInputs];
    std::ptrdiff_t m_inStride[kInputs];
    float* m_out[kOutputs];
    std::ptrdiff_t m_outStride[kOutputs];
    std::ptrdiff_t m_offset;
    std::ptrdiff_t m_stride;
};

// The most frames of a ramp one run takes.
constexpr int kMaxRampRun = 64;

// Four frames of two channels from two streams of consecutive samples,
// with the values of ToFramePair on each frame, into the lanes of four
// registers (a frame each).
[[gnu::always_inline]] inline void ToFramePairGroup(const float* first, const float* second, __m128d (&frames)[4])
{
    const __m128i exponent = _mm_set1_epi32(0x7F800000);
    // A NaN or an infinity (exponent all ones) becomes +0 before it widens.
    const auto finite = [exponent](__m128 samples) {
        const __m128i bits = _mm_and_si128(_mm_castps_si128(samples), exponent);
        return _mm_andnot_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(bits, exponent)), samples);
    };
    const __m128 a = _mm_loadu_ps(first);
    const __m128 b = _mm_loadu_ps(second);
    const __m128 low = finite(_mm_unpacklo_ps(a, b));
    const __m128 high = finite(_mm_unpackhi_ps(a, b));
    frames[0] = _mm_cvtps_pd(low);
    frames[1] = _mm_cvtps_pd(_mm_movehl_ps(low, low));
    frames[2] = _mm_cvtps_pd(high);
    frames[3] = _mm_cvtps_pd(_mm_movehl_ps(high, high));
}

// n frames of two channels from two streams of consecutive samples, with
// the values of ToFramePair on each frame, four frames at a time.
inline void ToFramePairRun(const float* first, const float* second, double* frames, int n)
{
    int r = 0;
    for (; r + 4 <= n; r += 4)
    {
        __m128d group[4];
        ToFramePairGroup(first + r, second + r, group);
        double* f = frames + 2 * r;
        _mm_storeu_pd(f, group[0]);
        _mm_storeu_pd(f + 2, group[1]);
        _mm_storeu_pd(f + 4, group[2]);
        _mm_storeu_pd(f + 6, group[3]);
    }
    for (; r < n; ++r)
        ToFramePair(first + r, second + r, frames + 2 * r);
}

// Four frames of two channels in the lanes of four registers to two streams
// of consecutive samples that are the same or do not overlap, with the
// values of ToOutputPair on each frame (where both streams are one, the
// second's values land last, as frame after frame).
[[gnu::always_inline]] inline void ToOutputPairGroup(const __m128d (&frames)[4], float* first, float* second)
{
    const __m128i exponent = _mm_set1_epi32(0x7F800000);
    // Zeros and subnormals (exponent 0) become +0.
    const auto flushed = [exponent](__m128 samples) {
        const __m128i bits = _mm_and_si128(_mm_castps_si128(samples), exponent);
        return _mm_andnot_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(bits, _mm_setzero_si128())), samples);
    };
    const __m128 low = flushed(_mm_movelh_ps(_mm_cvtpd_ps(frames[0]), _mm_cvtpd_ps(frames[1])));
    const __m128 high = flushed(_mm_movelh_ps(_mm_cvtpd_ps(frames[2]), _mm_cvtpd_ps(frames[3])));
    _mm_storeu_ps(first, _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storeu_ps(second, _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
}

// n frames of two channels to two streams of consecutive samples that are
// the same or do not overlap, with the values of ToOutputPair on each
// frame, four frames at a time (where both streams are one, the second's
// values land last, as frame after frame).
inline void ToOutputPairRun(const double* frames, float* first, float* second, int n)
{
    int r = 0;
    for (; r + 4 <= n; r += 4)
    {
        const double* f = frames + 2 * r;
        const __m128d group[4] = {_mm_loadu_pd(f), _mm_loadu_pd(f + 2), _mm_loadu_pd(f + 4), _mm_loadu_pd(f + 6)};
        ToOutputPairGroup(group, first + r, second + r);
    }
    for (; r < n; ++r)
        ToOutputPair(frames + 2 * r, first + r, second + r);
}

// Whether a frame processor takes a ramp's frames in runs (RampRunLength and
// ProcessRampRun).
template <class TFrameProcessor, class = void>
struct THasRampRuns : std::false_type
{
};

template <class TFrameProcessor>
struct THasRampRuns<TFrameProcessor,
                    decltype(void(std::declval<TFrameProcessor&>().RampRunLength(0, 0)))> : std::true_type
{
};

// Whether a frame processor takes a run of stereo frames straight from and
// to two streams of consecutive samples (ProcessRampPairRun: the values of
// ToFramePairRun, ProcessRampRun and ToOutputPairRun on the run).
template <class TFrameProcessor, class = void>
struct THasRampPairRuns : std::false_type
{
};

template <class TFrameProcessor>
struct THasRampPairRuns<TFrameProcessor, decltype(void(std::declval<TFrameProcessor&>().ProcessRampPairRun(
                                             nullptr, nullptr, nullptr, nullptr, 0)))> : std::true_type
{
};

// Whether a filter moves its ramp over a whole run at once (FinishRampRun).
template <class TFilter, class = void>
struct THasRampRunFinish : std::false_type
{
};

template <class TFilter>
struct THasRampRunFinish<TFilter, decltype(void(std::declval<TFilter&>().FinishRampRun(0, 0)))> : std::true_type
{
};

// Whether a run may read all its frames before it writes any: no output
// shares memory with an input but sample for sample (the same memory and
// stride). The writes keep the frame loop's order, so outputs may overlap
// one another.
template <int kInputs, int kOutputs>
bool RunsMayReadAhead(const float* const* inputData, const int* inputStrides, const int* inputPositions,
                      float* const* outputData, const int* outputStrides, const int* outputPositions,
                      int samplesCount)
{
    const auto span = [samplesCount](const float* data, std::ptrdiff_t stride, std::uintptr_t& low,
                                     std::uintptr_t& high) {
        if (stride == 1)
        {
            // The common case, without the product and the sign tests.
            low = reinterpret_cast<std::uintptr_t>(data);
            high = reinterpret_cast<std::uintptr_t>(data + samplesCount);
            return;
        }
        const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(samplesCount - 1) * stride;
        low = reinterpret_cast<std::uintptr_t>(data + (last < 0 ? last : 0));
        high = reinterpret_cast<std::uintptr_t>(data + (last < 0 ? 0 : last) + 1);
    };
    // Each input's span once, then each output's against them.
    const float* in[kInputs > 0 ? kInputs : 1];
    std::uintptr_t inLow[kInputs > 0 ? kInputs : 1];
    std::uintptr_t inHigh[kInputs > 0 ? kInputs : 1];
    for (int i = 0; i < kInputs; ++i)
    {
        in[i] = inputData[i] + inputPositions[i];
        span(in[i], inputStrides[i], inLow[i], inHigh[i]);
    }
    for (int o = 0; o < kOutputs; ++o)
    {
        const float* out = outputData[o] + outputPositions[o];
        std::uintptr_t outLow;
        std::uintptr_t outHigh;
        span(out, outputStrides[o], outLow, outHigh);
        for (int i = 0; i < kInputs; ++i)
            if (inLow[i] < outHigh && outLow < inHigh[i] && !(in[i] == out && inputStrides[i] == outputStrides[o]))
                return false;
    }
    return true;
}

// The frame loop for kInputs inputs, kOutputs outputs and kRampOrders ramp
// orders known at compile time: the same steps as the general loop of
// ProcessBlock, in the same order, with the cursors in locals, channel pairs
// converted together and the ramp's calls made with constant sets (so the
// hooks' range checks fold away). The frame lives on the stack, where its
// address costs no register across the hooks' calls; every entry is written
// before each ProcessFrame, so it needs no initial values. The positions are
// written back after the block.
template <int kInputs, int kOutputs, int kRampOrders, bool kOneStride, class T, class TFilter,
          class TFrameProcessor>
void RunFixedFrames(TFilter& filter, TFrameProcessor& frameProcessor, const float* const* inputData,
                    const int* inputStrides, int* inputPositions, float* const* outputData, const int* outputStrides,
                    int* outputPositions, int samplesCount, int updateMask)
{
    static_assert(kRampOrders >= 0 && kRampOrders <= kMaxRampOrders, "ramp orders the sets hold");
    constexpr int kFrameSize = kInputs > kOutputs ? kInputs : kOutputs;
    // Room for one channel pair at least: frame processors step channel
    // pairs in register lanes, and their pair loop is compiled for any
    // count even where the frame holds one channel.
    alignas(16) T frame[kFrameSize < 2 ? 2 : kFrameSize] = {};
    TFixedCursors<kInputs, kOutputs, kOneStride> cursors(inputData, inputStrides, inputPositions, outputData,
                                                         outputStrides, outputPositions);

    // A frame processor that takes a ramp's frames in runs gets them read
    // ahead into `frames`, and the ramp moves after each frame of a run as
    // it does after each single frame (the processor made the run's
    // coefficients ahead from the same moves).
    constexpr bool kRuns = kRampOrders >= 1 && THasRampRuns<TFrameProcessor>::value;
    // Stereo double runs of a filter that finishes them at once, on streams
    // of consecutive samples whose outputs are one or apart, convert four
    // frames at a time.
    constexpr bool kPairRuns = kRuns && kInputs == 2 && kOutputs == 2 && kOneStride &&
                               std::is_same<T, double>::value && THasRampRunFinish<TFilter>::value;
    [[maybe_unused]] bool runs = false;
    [[maybe_unused]] bool pairRuns = false;
    if constexpr (kRuns)
    {
        if (updateMask == 0)
        {
            // Such streams that are also the inputs, channel for channel (a
            // chain's member working in place), may take runs without the
            // general test: each input is its own output sample for sample,
            // and the channels are one or apart.
            bool apart = false;
            if constexpr (kPairRuns)
            {
                const float* first = outputData[0] + outputPositions[0];
                const float* second = outputData[1] + outputPositions[1];
                const std::uintptr_t low = reinterpret_cast<std::uintptr_t>(first);
                const std::uintptr_t high = reinterpret_cast<std::uintptr_t>(second);
                const std::uintptr_t span = static_cast<std::uintptr_t>(samplesCount) * sizeof(float);
                apart = inputStrides[0] == 1 && inputData[0] + inputPositions[0] == first &&
                        inputData[1] + inputPositions[1] == second &&
                        (low == high || low + span <= high || high + span <= low);
            }
            runs = apart || RunsMayReadAhead<kInputs, kOutputs>(inputData, inputStrides, inputPositions, outputData,
                                                                outputStrides, outputPositions, samplesCount);
            if constexpr (kPairRuns)
            {
                const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(outputData[0] + outputPositions[0]);
                const std::uintptr_t second = reinterpret_cast<std::uintptr_t>(outputData[1] + outputPositions[1]);
                const std::uintptr_t span = static_cast<std::uintptr_t>(samplesCount) * sizeof(float);
                pairRuns = apart || (runs && inputStrides[0] == 1 &&
                                     (first == second || first + span <= second || second + span <= first));
            }
        }
    }
    for (int s = 0; s < samplesCount; ++s)
    {
        if constexpr (kRuns)
        {
            const int left = samplesCount - s < kMaxRampRun ? samplesCount - s : kMaxRampRun;
            const int run = runs ? frameProcessor.RampRunLength(kFrameSize, left) : 0;
            if (run > 1)
            {
                constexpr int kSize = kFrameSize < 2 ? 2 : kFrameSize;
                alignas(16) T frames[kMaxRampRun * kSize];
                if constexpr (kPairRuns)
                {
                    if (pairRuns)
                    {
                        if constexpr (THasRampPairRuns<TFrameProcessor>::value)
                            frameProcessor.ProcessRampPairRun(cursors.In(0), cursors.In(1), cursors.Out(0),
                                                              cursors.Out(1), run);
                        else
                        {
                            ToFramePairRun(cursors.In(0), cursors.In(1), frames, run);
                            frameProcessor.ProcessRampRun(frames, run);
                            ToOutputPairRun(frames, cursors.Out(0), cursors.Out(1), run);
                        }
                        cursors.AdvanceFrames(run);
                        filter.FinishRampRun(run, kRampOrders);
                        s += run - 1;
                        continue;
                    }
                }
                TFixedCursors<kInputs, kOutputs, kOneStride> reader = cursors;
                for (int r = 0; r < run; ++r)
                {
                    reader.template ReadFrame<kOutputs>(frames + r * kSize);
                    reader.Advance();
                }

                frameProcessor.ProcessRampRun(frames, run);

                constexpr bool kFinish = THasRampRunFinish<TFilter>::value;
                for (int r = 0; r < run; ++r)
                {
                    cursors.WriteFrame(frames + r * kSize);
                    cursors.Advance();
                    if constexpr (!kFinish)
                    {
                        if (kRampOrders >= 2)
                            filter.AdvanceRamp(1);
                        filter.AdvanceRamp(0);
                        filter.UpdateCoefficients();
                    }
                }
                // A filter that can leaves its sets and its design where
                // `run` of the steps above would.
                if constexpr (kFinish)
                    filter.FinishRampRun(run, kRampOrders);
                s += run - 1;
                continue;
            }
        }
        cursors.template ReadFrame<kOutputs>(frame);

        frameProcessor.ProcessFrame(frame);

        cursors.WriteFrame(frame);
        cursors.Advance();

        // Highest order first.
        if (kRampOrders >= 2)
            filter.AdvanceRamp(1);
        if (kRampOrders >= 1)
        {
            filter.AdvanceRamp(0);
            if ((s & updateMask) == 0)
                filter.UpdateCoefficients();
        }
    }

    for (int i = 0; i < kInputs; ++i)
        inputPositions[i] += samplesCount * inputStrides[i];
    for (int o = 0; o < kOutputs; ++o)
        outputPositions[o] += samplesCount * outputStrides[o];
}

// RunFixedFrames with the ramp order and the stride layout of the block
// chosen once.
template <int kInputs, int kOutputs, class T, class TFilter, class TFrameProcessor>
void RunFixedBlock(TFilter& filter, TFrameProcessor& frameProcessor, const float* const* inputData,
                   const int* inputStrides, int* inputPositions, float* const* outputData, const int* outputStrides,
                   int* outputPositions, int samplesCount, int rampOrders, int updateMask)
{
    bool oneStride = true;
    const int stride = kInputs > 0 ? inputStrides[0] : outputStrides[0];
    for (int i = 0; i < kInputs; ++i)
        oneStride = oneStride && inputStrides[i] == stride;
    for (int o = 0; o < kOutputs; ++o)
        oneStride = oneStride && outputStrides[o] == stride;
    const auto run = [&](auto orders, auto shared) {
        RunFixedFrames<kInputs, kOutputs, decltype(orders)::value, decltype(shared)::value, T>(
            filter, frameProcessor, inputData, inputStrides, inputPositions, outputData, outputStrides,
            outputPositions, samplesCount, updateMask);
    };
    typedef std::integral_constant<int, 0> CNone;
    typedef std::integral_constant<int, 1> CFirst;
    typedef std::integral_constant<int, 2> CSecond;
    if (oneStride)
    {
        if (rampOrders == 0)
            run(CNone(), std::true_type());
        else if (rampOrders == 1)
            run(CFirst(), std::true_type());
        else
            run(CSecond(), std::true_type());
    }
    else
    {
        if (rampOrders == 0)
            run(CNone(), std::false_type());
        else if (rampOrders == 1)
            run(CFirst(), std::false_type());
        else
            run(CSecond(), std::false_type());
    }
}

} // namespace FrameLoopDetail

namespace FrameLoopDetail {

// The routing a block carries (a CProcessingBlock's), none for other blocks.
inline const CResolvedRouting* RoutingOf(const CProcessingBlock& block) { return block.routing; }
template <class TBlock>
const CResolvedRouting* RoutingOf(const TBlock&)
{
    return nullptr;
}

// A block's stream list, asked stream by stream.
template <class TList>
class CAskedStreams
{
public:
    explicit CAskedStreams(TList* list) : m_list(list) {}
    int GetCount() const { return m_list->GetCount(); }
    // Read access and the stride.
    const float* Read(int k, std::ptrdiff_t& stride) const
    {
        const auto& stream = m_list->GetItem(k);
        stride = stream.GetStride();
        return stream.GetData();
    }
    // Write access (it clears the stream's silent flag) and the stride.
    float* Write(int k, std::ptrdiff_t& stride) const
    {
        auto& stream = m_list->GetItem(k);
        float* data = stream.GetData();
        stride = stream.GetStride();
        return data;
    }

private:
    TList* m_list;
};
template <class TList>
CAskedStreams<TList> MakeAskedStreams(TList* list)
{
    return CAskedStreams<TList>(list);
}

// A routing table's entries as resolved for the block.
class CResolvedStreams
{
public:
    explicit CResolvedStreams(const CRoutingTable* table) : m_table(table) {}
    int GetCount() const { return m_table->GetResolvedCount(); }
    const float* Read(int k, std::ptrdiff_t& stride) const
    {
        const CResolvedStream& entry = m_table->GetResolved(k);
        stride = entry.stride;
        return entry.data;
    }
    float* Write(int k, std::ptrdiff_t& stride) const
    {
        const CResolvedStream& entry = m_table->GetResolved(k);
        stride = entry.stride;
        return entry.Write();
    }

private:
    const CRoutingTable* m_table;
};

} // namespace FrameLoopDetail

// The streams of a block for filters that take their stages over runs of
// frames instead of frame after frame (when no parameter ramps): the
// cursors of ProcessBlock (a stream without data reads 0, one without
// memory to write takes the writes and keeps none), and the test that a run
// may read all its frames before it writes: an output that overlaps an
// input or another output anywhere but sample for sample (the same memory
// and stride: a filter working in place) would let the frame loop read a
// sample it wrote, and is left to it.
class CRunCursors
{
public:
    static constexpr int kMaxStreams = 16;

    CRunCursors() = default;
    // The cursors of a stream without memory point into the object itself.
    CRunCursors(const CRunCursors&) = delete;
    CRunCursors& operator=(const CRunCursors&) = delete;

    // False (cursors of no use) when the block's lists are missing or
    // short, a count is above kMaxStreams, or the streams overlap as said.
    // `channelByChannel`: a filter that runs the whole block of one channel
    // after the other, so that an output may share memory only with its
    // own channel's input. Lists that are routing tables the block carries
    // resolved are read from their entries; the streams are asked only for
    // write access.
    template <class TBlock>
    [[gnu::always_inline]] bool Map(const TBlock& block, int inputsCount, int outputsCount,
                                    bool channelByChannel = false)
    {
        m_kept.valid = false;
        if (const CResolvedRouting* routing = FrameLoopDetail::RoutingOf(block))
        {
            const CRoutingTable* inputs = routing->Find(block.inputs);
            const CRoutingTable* outputs = inputs != nullptr ? routing->Find(block.outputs) : nullptr;
            if (outputs != nullptr)
                return MapShortOrGeneral(FrameLoopDetail::CResolvedStreams(inputs),
                                         FrameLoopDetail::CResolvedStreams(outputs), inputs == outputs,
                                         block.samplesCount, inputsCount, outputsCount, channelByChannel);
        }
        if (block.inputs == nullptr || block.outputs == nullptr)
            return false;
        return MapShortOrGeneral(FrameLoopDetail::MakeAskedStreams(block.inputs),
                                 FrameLoopDetail::MakeAskedStreams(block.outputs),
                                 static_cast<const void*>(block.inputs) == static_cast<const void*>(block.outputs),
                                 block.samplesCount, inputsCount, outputsCount, channelByChannel);
    }

    // Map for cursors kept from block to block (a filter's own): a block
    // whose lists are routing tables the block carries resolved, whose
    // entries hold the memory and strides of the last block mapped so, with
    // the same counts and sample count, is mapped as that one was without
    // the look-ups and the overlap test (only the write access to its
    // outputs, which clears their silent flags, is taken again). Any other
    // block is mapped by Map.
    template <class TBlock>
    bool MapKept(const TBlock& block, int inputsCount, int outputsCount, bool channelByChannel = false)
    {
        const CResolvedRouting* routing = FrameLoopDetail::RoutingOf(block);
        const CRoutingTable* inputs = routing != nullptr ? routing->Find(block.inputs) : nullptr;
        const CRoutingTable* outputs = inputs != nullptr ? routing->Find(block.outputs) : nullptr;
        if (outputs == nullptr)
        {
            m_kept.valid = false;
            return Map(block, inputsCount, outputsCount, channelByChannel);
        }
        const int n = block.samplesCount;
        if (m_kept.valid && m_kept.n == n && m_kept.inputsCount == inputsCount &&
            m_kept.outputsCount == outputsCount && m_kept.channelByChannel == channelByChannel &&
            m_kept.inPlace == (inputs == outputs) && HoldsKept(*inputs, *outputs))
        {
            for (int o = 0; o < outputsCount; ++o)
                outputs->GetResolved(o).Write();
            return true;
        }
        m_kept.valid = false;
        if (!Map(block, inputsCount, outputsCount, channelByChannel))
            return false;
        for (int i = 0; i < inputsCount; ++i)
        {
            m_kept.inData[i] = inputs->GetResolved(i).data;
            m_kept.inStride[i] = inputs->GetResolved(i).stride;
        }
        for (int o = 0; o < outputsCount; ++o)
        {
            m_kept.outData[o] = outputs->GetResolved(o).data;
            m_kept.outStride[o] = outputs->GetResolved(o).stride;
        }
        m_kept.n = n;
        m_kept.inputsCount = inputsCount;
        m_kept.outputsCount = outputsCount;
        m_kept.channelByChannel = channelByChannel;
        m_kept.inPlace = inputs == outputs;
        m_kept.valid = true;
        return true;
    }

    // Map by the general steps alone, asking every stream, for every
    // layout: the same mapping and result as Map, which tests hold it to.
    template <class TBlock>
    bool MapGeneral(const TBlock& block, int inputsCount, int outputsCount, bool channelByChannel = false)
    {
        m_kept.valid = false;
        if (block.inputs == nullptr || block.outputs == nullptr)
            return false;
        const auto inputs = FrameLoopDetail::MakeAskedStreams(block.inputs);
        const auto outputs = FrameLoopDetail::MakeAskedStreams(block.outputs);
        if (!Listed(inputs, outputs, inputsCount, outputsCount))
            return false;
        if (static_cast<const void*>(block.inputs) == static_cast<const void*>(block.outputs))
            return MapInPlace(outputs, block.samplesCount, inputsCount, outputsCount, channelByChannel);
        return MapSeparate(inputs, outputs, block.samplesCount, inputsCount, outputsCount, channelByChannel);
    }

    // Sample `offset` of each stream, and the step to the next.
    const float* Input(int i, int offset) const { return m_in[i] + offset * m_inStride[i]; }
    std::ptrdiff_t InputStride(int i) const { return m_inStride[i]; }
    float* Output(int o, int offset) const { return m_out[o] + offset * m_outStride[o]; }
    std::ptrdiff_t OutputStride(int o) const { return m_outStride[o]; }

private:
    template <class TInputs, class TOutputs>
    [[gnu::always_inline]] static bool Listed(const TInputs& inputs, const TOutputs& outputs, int inputsCount, int outputsCount)
    {
        return inputsCount <= kMaxStreams && outputsCount <= kMaxStreams && inputs.GetCount() >= inputsCount &&
               outputs.GetCount() >= outputsCount;
    }

    // True when the tables list the streams MapKept mapped last, with
    // their memory and strides.
    bool HoldsKept(const CRoutingTable& inputs, const CRoutingTable& outputs) const
    {
        if (inputs.GetResolvedCount() < m_kept.inputsCount || outputs.GetResolvedCount() < m_kept.outputsCount)
            return false;
        for (int i = 0; i < m_kept.inputsCount; ++i)
        {
            const CResolvedStream& entry = inputs.GetResolved(i);
            if (entry.data != m_kept.inData[i] || entry.stride != m_kept.inStride[i])
                return false;
        }
        for (int o = 0; o < m_kept.outputsCount; ++o)
        {
            const CResolvedStream& entry = outputs.GetResolved(o);
            if (entry.data != m_kept.outData[o] || entry.stride != m_kept.outStride[o])
                return false;
        }
        return true;
    }

    // The short steps where they apply, the general ones elsewhere.
    template <class TInputs, class TOutputs>
    [[gnu::always_inline]] bool MapShortOrGeneral(const TInputs& inputs, const TOutputs& outputs, bool inPlace, int n, int inputsCount,
                           int outputsCount, bool channelByChannel)
    {
        if (!Listed(inputs, outputs, inputsCount, outputsCount))
            return false;
        if (inPlace)
        {
            // A chain's member working in place on one or two channels, the
            // common case, takes the short steps.
            if (inputsCount == outputsCount && (inputsCount == 1 || inputsCount == 2))
                return MapInPlaceShort(outputs, n, inputsCount, channelByChannel);
            return MapInPlace(outputs, n, inputsCount, outputsCount, channelByChannel);
        }
        return MapSeparate(inputs, outputs, n, inputsCount, outputsCount, channelByChannel);
    }

    // Map for separate input and output lists.
    template <class TInputs, class TOutputs>
    [[gnu::noinline]] bool MapSeparate(const TInputs& inputs, const TOutputs& outputs, int n, int inputsCount, int outputsCount,
                     bool channelByChannel)
    {
        const float* const zero = FrameLoopDetail::ZeroInputCell();
        for (int i = 0; i < inputsCount; ++i)
        {
            m_in[i] = inputs.Read(i, m_inStride[i]);
            if (m_in[i] == nullptr)
            {
                m_in[i] = zero;
                m_inStride[i] = 0;
            }
        }
        bool sinks = false;
        for (int o = 0; o < outputsCount; ++o)
        {
            // Taking write access clears the stream's silent flag.
            m_out[o] = outputs.Write(o, m_outStride[o]);
            if (m_out[o] == nullptr)
            {
                m_out[o] = &m_sink;
                m_outStride[o] = 0;
                sinks = true;
            }
        }
        // A single frame is read whole before it is written, as the frame
        // loop reads it.
        if (n <= 1)
            return true;
        // Each stream's memory as [low, high).
        std::uintptr_t inLow[kMaxStreams];
        std::uintptr_t inHigh[kMaxStreams];
        for (int i = 0; i < inputsCount; ++i)
            Span(m_in[i] == zero ? nullptr : m_in[i], m_inStride[i], n, inLow[i], inHigh[i]);
        std::uintptr_t outLow[kMaxStreams];
        std::uintptr_t outHigh[kMaxStreams];
        for (int o = 0; o < outputsCount; ++o)
        {
            Span(sinks && m_out[o] == &m_sink ? nullptr : m_out[o], m_outStride[o], n, outLow[o], outHigh[o]);
            for (int i = 0; i < inputsCount; ++i)
                if (inLow[i] < outHigh[o] && outLow[o] < inHigh[i] &&
                    !(m_in[i] == m_out[o] && m_inStride[i] == m_outStride[o] && (i == o || !channelByChannel)))
                    return false;
            for (int other = 0; other < o; ++other)
                if (outLow[other] < outHigh[o] && outLow[o] < outHigh[other] &&
                    !(m_out[other] == m_out[o] && m_outStride[other] == m_outStride[o]))
                    return false;
        }
        return true;
    }

    // MapInPlace for `count` (1 or 2) streams that are inputs and outputs
    // alike: the same look-ups in the same order, and the one pair there
    // is to test.
    template <class TStreams>
    [[gnu::noinline]] bool MapInPlaceShort(const TStreams& streams, int n, int count, bool channelByChannel)
    {
        const float* const zero = FrameLoopDetail::ZeroInputCell();
        float* data[2];
        std::ptrdiff_t stride[2];
        for (int k = 0; k < count; ++k)
        {
            // Taking write access clears the stream's silent flag.
            data[k] = streams.Write(k, stride[k]);
            const bool present = data[k] != nullptr;
            m_in[k] = present ? data[k] : zero;
            m_inStride[k] = present ? stride[k] : 0;
            m_out[k] = present ? data[k] : &m_sink;
            m_outStride[k] = present ? stride[k] : 0;
        }
        if (count < 2 || n <= 1 || data[0] == nullptr || data[1] == nullptr)
            return true;
        // Both streams are written: the same memory sample for sample is
        // fine only when channels run side by side, other shared memory
        // never.
        if (data[0] == data[1] && stride[0] == stride[1])
            return !channelByChannel;
        std::uintptr_t low[2];
        std::uintptr_t high[2];
        Span(data[0], stride[0], n, low[0], high[0]);
        Span(data[1], stride[1], n, low[1], high[1]);
        return !(low[0] < high[1] && low[1] < high[0]);
    }

    // Map for a block whose inputs are its outputs, stream for stream (a
    // chain's member working in place): each stream is looked up once, and
    // only different streams can overlap.
    template <class TStreams>
    [[gnu::noinline]] bool MapInPlace(const TStreams& streams, int n, int inputsCount, int outputsCount, bool channelByChannel)
    {
        const float* const zero = FrameLoopDetail::ZeroInputCell();
        const int count = inputsCount > outputsCount ? inputsCount : outputsCount;
        std::uintptr_t low[kMaxStreams];
        std::uintptr_t high[kMaxStreams];
        const float* starts[kMaxStreams];
        std::ptrdiff_t strides[kMaxStreams];
        for (int k = 0; k < count; ++k)
        {
            const float* data;
            std::ptrdiff_t stride;
            if (k < outputsCount)
            {
                // Taking write access clears the stream's silent flag.
                m_out[k] = streams.Write(k, stride);
                data = m_out[k];
            }
            else
                data = streams.Read(k, stride);
            starts[k] = data;
            strides[k] = stride;
            if (k < inputsCount)
            {
                m_in[k] = data != nullptr ? data : zero;
                m_inStride[k] = data != nullptr ? stride : 0;
            }
            if (k < outputsCount)
            {
                m_outStride[k] = data != nullptr ? stride : 0;
                if (data == nullptr)
                    m_out[k] = &m_sink;
            }
            Span(data, stride, n, low[k], high[k]);
        }
        if (n <= 1)
            return true;
        // Two streams of memory in common, but for one that only reads a
        // channel the other writes sample for sample when channels run
        // side by side.
        for (int k = 0; k < count; ++k)
            for (int j = 0; j < k; ++j)
                if (low[j] < high[k] && low[k] < high[j])
                {
                    const bool same = starts[k] == starts[j] && strides[k] == strides[j];
                    const bool written = k < outputsCount || j < outputsCount;
                    if (!same || (written && channelByChannel))
                        return false;
                }
        return true;
    }

    // The addresses a stream's n samples cover; an empty range for none
    // (the cells that stand in for missing streams overlap nothing).
    static void Span(const float* data, std::ptrdiff_t stride, int n, std::uintptr_t& low, std::uintptr_t& high)
    {
        if (data == nullptr)
        {
            low = 1;
            high = 0;
            return;
        }
        if (stride == 1)
        {
            // The common case, without the product and the sign tests.
            low = reinterpret_cast<std::uintptr_t>(data);
            high = reinterpret_cast<std::uintptr_t>(data + n);
            return;
        }
        const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(n - 1) * stride;
        low = reinterpret_cast<std::uintptr_t>(data + (last < 0 ? last : 0));
        high = reinterpret_cast<std::uintptr_t>(data + (last < 0 ? 0 : last) + 1);
    }
    const float* m_in[kMaxStreams];
    std::ptrdiff_t m_inStride[kMaxStreams];
    float* m_out[kMaxStreams];
    std::ptrdiff_t m_outStride[kMaxStreams];
    // The writes of a stream without memory.
    float m_sink = 0.0f;
    // What MapKept mapped last (valid only after a mapping that succeeded).
    struct CKept
    {
        bool valid = false;
        bool channelByChannel = false;
        bool inPlace = false;
        int n = 0;
        int inputsCount = 0;
        int outputsCount = 0;
        const float* inData[kMaxStreams];
        std::ptrdiff_t inStride[kMaxStreams];
        const float* outData[kMaxStreams];
        std::ptrdiff_t outStride[kMaxStreams];
    } m_kept;
};

namespace FrameLoopDetail {

// ToFrameSample over n samples from `data` (step `stride`) into out.
inline void ToFrameRun(const float* data, std::ptrdiff_t stride, double* out, int n)
{
    int s = 0;
    if (stride == 1)
    {
        const __m128i exponent = _mm_set1_epi32(0x7F800000);
        for (; s + 4 <= n; s += 4)
        {
            const __m128 samples = _mm_loadu_ps(data + s);
            const __m128i bits = _mm_and_si128(_mm_castps_si128(samples), exponent);
            // NaN and infinities (exponent all ones) read 0.
            const __m128 kept = _mm_andnot_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(bits, exponent)), samples);
            _mm_storeu_pd(out + s, _mm_cvtps_pd(kept));
            _mm_storeu_pd(out + s + 2, _mm_cvtps_pd(_mm_movehl_ps(kept, kept)));
        }
    }
    for (; s < n; ++s)
        ToFrameSample(data[s * stride], out[s]);
}

// ToOutputSample of two doubles in the low lanes of the result.
inline __m128 ToOutputLanes(__m128d values)
{
    const __m128 samples = _mm_cvtpd_ps(values);
    const __m128i exponent = _mm_and_si128(_mm_castps_si128(samples), _mm_set1_epi32(0x7F800000));
    return _mm_andnot_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(exponent, _mm_setzero_si128())), samples);
}

// The two floats of ToOutputLanes to out[0] and out[stride].
inline void StoreOutputLanes(__m128 values, float* out, std::ptrdiff_t stride)
{
    if (stride == 1)
        _mm_storel_pi(reinterpret_cast<__m64*>(out), values);
    else
    {
        _mm_store_ss(out, values);
        _mm_store_ss(out + stride, _mm_shuffle_ps(values, values, 1));
    }
}

} // namespace FrameLoopDetail

template <class T>
template <class TFilter, class TFrameProcessor, class TBlock>
void CFilterProcessingState<T>::ProcessBlock(TFilter& filter, TFrameProcessor& frameProcessor, const TBlock& block)
{
    const int inputsCount = m_inputsCount;
    const int outputsCount = m_outputsCount;

    // A block whose stream lists are missing or too short is skipped whole:
    // nothing is read, written or applied.
    if (block.inputs == nullptr || block.outputs == nullptr)
        return;
    const auto& inputs = *block.inputs;
    auto& outputs = *block.outputs;
    if (inputs.GetCount() < inputsCount || outputs.GetCount() < outputsCount)
        return;

    // Block-start values (set 0 and the coefficients), then the increments of
    // each ramp order the sets can hold.
    int rampOrders = 0;
    const auto* variations = block.propertiesVariations;
    if (variations != nullptr)
    {
        filter.SetProperties(variations->GetStartProperties());
        const auto& points = variations->GetVariationPoints(0);
        rampOrders = points.GetCount();
        if (rampOrders > kMaxRampOrders)
            rampOrders = kMaxRampOrders;
        for (int k = 0; k < rampOrders; ++k)
            filter.ReadParams(points.GetItem(k), k + 1);
    }

    // Map the streams once per block: from the entries of the routing
    // tables the block carries resolved where its lists are those tables,
    // otherwise by asking each stream.
    const float** inputData = m_inputData.GetData();
    int* inputStrides = m_inputStrides.GetData();
    int* inputPositions = m_inputPositions.GetData();
    float** outputData = m_outputData.GetData();
    int* outputStrides = m_outputStrides.GetData();
    int* outputPositions = m_outputPositions.GetData();
    const CResolvedRouting* routing = FrameLoopDetail::RoutingOf(block);
    const CRoutingTable* inputTable = routing != nullptr ? routing->Find(block.inputs) : nullptr;
    const CRoutingTable* outputTable = inputTable != nullptr ? routing->Find(block.outputs) : nullptr;
    for (int i = 0; i < inputsCount; ++i)
    {
        if (outputTable != nullptr)
        {
            const CResolvedStream& entry = inputTable->GetResolved(i);
            inputData[i] = entry.data;
            inputStrides[i] = static_cast<int>(entry.stride);
        }
        else
        {
            const auto& stream = inputs.GetItem(i);
            inputData[i] = stream.GetData();
            inputStrides[i] = stream.GetStride();
        }
        inputPositions[i] = 0;
        if (inputData[i] == nullptr)
        {
            inputData[i] = FrameLoopDetail::ZeroInputCell();
            inputStrides[i] = 0;
        }
    }
    for (int o = 0; o < outputsCount; ++o)
    {
        // Taking write access clears the stream's silent flag.
        if (outputTable != nullptr)
        {
            const CResolvedStream& entry = outputTable->GetResolved(o);
            outputData[o] = entry.Write();
            outputStrides[o] = static_cast<int>(entry.stride);
        }
        else
        {
            auto& stream = outputs.GetItem(o);
            outputData[o] = stream.GetData();
            outputStrides[o] = stream.GetStride();
        }
        outputPositions[o] = 0;
        if (outputData[o] == nullptr)
        {
            outputData[o] = FrameLoopDetail::DiscardOutputCell();
            outputStrides[o] = 0;
        }
    }

    T* frame = m_frame.GetData();
    const int samplesCount = block.samplesCount;
    const int updateMask = m_updateMask;
    // The common layouts run with their channel counts known to the
    // compiler: the channel loops unroll and the cursors live in registers.
    // The order of every operation is the same as in the general loop.
    const auto fixed = [&](auto inputs, auto outputs) {
        FrameLoopDetail::RunFixedBlock<decltype(inputs)::value, decltype(outputs)::value, T>(
            filter, frameProcessor, inputData, inputStrides, inputPositions, outputData, outputStrides,
            outputPositions, samplesCount, rampOrders, updateMask);
    };
    typedef std::integral_constant<int, 1> COne;
    typedef std::integral_constant<int, 2> CTwo;
    typedef std::integral_constant<int, 4> CFour;
    if (inputsCount == 2 && outputsCount == 2)
        fixed(CTwo(), CTwo());
    else if (inputsCount == 4 && outputsCount == 2)
        fixed(CFour(), CTwo());
    else if (inputsCount == 4 && outputsCount == 4)
        fixed(CFour(), CFour());
    else if (inputsCount == 1 && outputsCount == 1)
        fixed(COne(), COne());
    else if (inputsCount == 2 && outputsCount == 1)
        fixed(CTwo(), COne());
    else
    {
        for (int s = 0; s < samplesCount; ++s)
        {
            for (int i = 0; i < inputsCount; ++i)
            {
                FrameLoopDetail::ToFrameSample(inputData[i][inputPositions[i]], frame[i]);
                inputPositions[i] += inputStrides[i];
            }
            for (int c = inputsCount; c < outputsCount; ++c)
                frame[c] = T(0);

            frameProcessor.ProcessFrame(frame);

            for (int o = 0; o < outputsCount; ++o)
            {
                outputData[o][outputPositions[o]] = FrameLoopDetail::ToOutputSample(frame[o]);
                outputPositions[o] += outputStrides[o];
            }

            if (rampOrders > 0)
            {
                // Highest order first, so each set moves by the set above it
                // already advanced.
                for (int k = rampOrders - 1; k >= 0; --k)
                    filter.AdvanceRamp(k);
                if ((s & updateMask) == 0)
                    filter.UpdateCoefficients();
            }
        }
    }

    // The exact end values, once, after the last frame: the ramp's rounding
    // never carries into the next block.
    if (variations != nullptr)
        filter.SetProperties(variations->GetEndProperties());
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
