#pragma once

// Blocks without ramps through a peak follower and a gain per frame, in runs
// of frames rather than frame by frame: each run's inputs into frames, the
// follower over the run, the run's gains from its peaks, then the products,
// flushed as the frame loop flushes them, written out by the frame loop's
// output step. The values are those of the frame loop, bit for bit.

#include "audio/dsp/ExpLogLanes.h"
#include "audio/dsp/ExpLogWideLanes.h"
#include "audio/dsp/FilterProcessingState.h"
#include "audio/filters/DirectChannels.h"
#include "audio/filters/EnvelopeFollower.h"
#include "audio/filters/FrameLoop.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Tavrel {
namespace Audio {
namespace DSP {

namespace FollowerRunsDetail {

constexpr int kRun = 64;

// Samples offset .. offset + n - 1 of direct channel c written as the frame
// loop's input and output steps leave them without a gain (zeros,
// subnormals, not-a-numbers and infinities as +0, every other sample as it
// is), straight from the input floats, four at a time: the count written.
// Direct channels share no memory across channels, so a channel's input is
// still as it was after the channels before it were written; other
// channels write nothing here.
inline int StoreUnityRun(const CDirectChannels& channels, int c, int offset, int n)
{
    const float* in = channels.Input(c, offset);
    float* out = channels.Output(c, offset);
    const __m128i exponent = _mm_set1_epi32(0x7F800000);
    int s = 0;
    for (; s + 4 <= n; s += 4)
    {
        const __m128 x = _mm_loadu_ps(in + s);
        const __m128i bits = _mm_and_si128(_mm_castps_si128(x), exponent);
        const __m128i dropped =
            _mm_or_si128(_mm_cmpeq_epi32(bits, _mm_setzero_si128()), _mm_cmpeq_epi32(bits, exponent));
        _mm_storeu_ps(out + s, _mm_andnot_ps(_mm_castsi128_ps(dropped), x));
    }
    return s;
}
inline int StoreUnityRun(const CRunCursors&, int, int, int) { return 0; }

// The frames of a mapped block in runs of up to kRun: each run's inputs
// into one double array per channel (channels[c]), then
// run(channels, offset, n, gains) fills the run's gains (the run's first
// frame is frame `offset` of the block), then the products, flushed as the
// frame loop flushes them, go out through the frame loop's output step.
// run returns true only when every gain it gave is exactly 1: the products
// are then the frames themselves (widened floats, never below 2^-1021 but
// for zeros, which the output step flushes as well) and are not formed.
// currentGain is left at the last frame's gain.
template <class TChannels, typename TRun>
__attribute__((always_inline)) inline void RunGainFrames(const TChannels& cursors, int count, int samplesCount, double& currentGain, TRun&& run)
{
    alignas(16) double values[CRunCursors::kMaxStreams][kRun];
    alignas(16) double gains[kRun];
    // Only the first count entries are read.
    double* channels[CRunCursors::kMaxStreams];
    for (int c = 0; c < count; ++c)
        channels[c] = values[c];
    // A product whose magnitude is below 2^-1021 (biased exponent 0 or 1)
    // becomes +0.
    const __m128d tiny = _mm_set1_pd(0x1p-1021);
    const __m128d magnitudeMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    for (int offset = 0; offset < samplesCount; offset += kRun)
    {
        const int n = samplesCount - offset < kRun ? samplesCount - offset : kRun;
        for (int c = 0; c < count; ++c)
        {
            // A stream without data (a silent input's zero cell) reads one
            // value for the whole run.
            if (cursors.InputStride(c) == 0)
            {
                double value;
                FrameLoopDetail::ToFrameSample(*cursors.Input(c, offset), value);
                for (int s = 0; s < n; ++s)
                    values[c][s] = value;
            }
            else
                FrameLoopDetail::ToFrameRun(cursors.Input(c, offset), cursors.InputStride(c), values[c], n);
        }
        const bool unity = run(static_cast<const double* const*>(channels), offset, n, static_cast<double*>(gains));
        currentGain = gains[n - 1];
        for (int c = 0; c < count; ++c)
        {
            float* out = cursors.Output(c, offset);
            const std::ptrdiff_t stride = cursors.OutputStride(c);
            int s = unity ? StoreUnityRun(cursors, c, offset, n) : 0;
            if (unity)
                for (; s + 2 <= n; s += 2)
                    FrameLoopDetail::StoreOutputLanes(FrameLoopDetail::ToOutputLanes(_mm_load_pd(values[c] + s)),
                                                      out + s * stride, stride);
            for (; s + 2 <= n; s += 2)
            {
                const __m128d product = _mm_mul_pd(_mm_load_pd(values[c] + s), _mm_load_pd(gains + s));
                const __m128d kept = _mm_cmpnlt_pd(_mm_and_pd(product, magnitudeMask), tiny);
                FrameLoopDetail::StoreOutputLanes(FrameLoopDetail::ToOutputLanes(_mm_and_pd(product, kept)),
                                                  out + s * stride, stride);
            }
            for (; s < n; ++s)
            {
                double product = values[c][s] * gains[s];
                std::uint64_t bits;
                std::memcpy(&bits, &product, sizeof(bits));
                if (((bits >> 52) & 0x7FFu) <= 1u)
                    product = 0.0;
                out[s * stride] = FrameLoopDetail::ToOutputSample(product);
            }
        }
    }
}

} // namespace FollowerRunsDetail

// The followers' time-to-coefficient rule for the times of n frames, in
// place, as ramps need it after every frame: a time of N samples becomes
// exp (ln 0.1 / N), and 0 for a time that is not above 0. Frames s and
// s + 1 go in the two lanes of a register, each lane a chain that steps by
// two frames. A chain's first pair, and any pair where a time is not above
// 0, an exponent lies outside Exp's range or the exponent moved by more
// than 2^-6 since the pair before, takes ExpOrLibrary (within 1e-12 of the
// library's exp; the library's outside Exp's range). Elsewhere the
// coefficient is the one two frames before times exp of the exponent's
// step by its series to the 6th power (the next term is below 5e-17 of
// the sum there): along a ramp the step is tiny, and a run's chain of at
// most 32 such products stays within about 1e-14 of the exponentials.
inline void TimesToCoefficients(double* times, int n)
{
    const double k = Algorithm::PeakEnvelopeProc<double>::kLogTenth;
    const __m128d numerator = _mm_set1_pd(k);
    const __m128d zero = _mm_setzero_pd();
    const __m128d magnitudeMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    const __m128d smallStep = _mm_set1_pd(0x1p-6);
    const auto c = [](double value) { return _mm_set1_pd(value); };
    int s = 0;
    // Nothing in either chain yet: the first pair takes the exponentials.
    __m128d exponent = zero;
    __m128d coefficients = zero;
    __m128d usable = zero;
    for (; s + 2 <= n; s += 2)
    {
        const __m128d time = _mm_load_pd(times + s);
        const __m128d next = _mm_div_pd(numerator, time);
        const __m128d positive = _mm_cmpgt_pd(time, zero);
        const __m128d step = _mm_sub_pd(next, exponent);
        const __m128d nextUsable = _mm_and_pd(positive, Lanes::ExpRange(next));
        const __m128d near =
            _mm_and_pd(_mm_and_pd(usable, nextUsable), _mm_cmple_pd(_mm_and_pd(step, magnitudeMask), smallStep));
        if (_mm_movemask_pd(near) == 3)
        {
            // e^d = 1 + d (1 + d/2 (1 + d/3 (1 + d/4 (1 + d/5 (1 + d/6))))).
            __m128d series = _mm_add_pd(c(1.0 / 120.0), _mm_mul_pd(step, c(1.0 / 720.0)));
            series = _mm_add_pd(c(1.0 / 24.0), _mm_mul_pd(step, series));
            series = _mm_add_pd(c(1.0 / 6.0), _mm_mul_pd(step, series));
            series = _mm_add_pd(c(1.0 / 2.0), _mm_mul_pd(step, series));
            series = _mm_add_pd(c(1.0), _mm_mul_pd(step, series));
            series = _mm_add_pd(c(1.0), _mm_mul_pd(step, series));
            coefficients = _mm_mul_pd(coefficients, series);
        }
        else
            coefficients = _mm_and_pd(positive, Lanes::ExpOrLibrary(next));
        _mm_store_pd(times + s, coefficients);
        exponent = next;
        usable = nextUsable;
    }
    for (; s < n; ++s)
    {
        double coefficient;
        double unused;
        Lanes::ExpOfTwo(k / times[s], 0.0, coefficient, unused);
        times[s] = times[s] > 0.0 ? coefficient : 0.0;
    }
}

TAVREL_BEGIN_WIDE_LANES

// TimesToCoefficients of two arrays of n times at once (a ramp's attack and
// release), in the wide lanes: frames s and s + 1 of `first` in the low two
// lanes and of `second` in the high two, each pair of lanes the two-double
// form's chains with its choices of series or Exp, so both arrays get
// TimesToCoefficients' values bit for bit. Only where WideLanes() allows.
inline void TimesToCoefficientsWide(double* first, double* second, int n)
{
    const double k = Algorithm::PeakEnvelopeProc<double>::kLogTenth;
    const __m256d numerator = _mm256_set1_pd(k);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d magnitudeMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    const __m256d smallStep = _mm256_set1_pd(0x1p-6);
    using Lanes::ExpLogWideDetail::C;
    __m256d exponent = zero;
    __m256d coefficients = zero;
    __m256d usable = zero;
    int s = 0;
    for (; s + 2 <= n; s += 2)
    {
        const __m256d time = _mm256_set_m128d(_mm_loadu_pd(second + s), _mm_loadu_pd(first + s));
        const __m256d next = _mm256_div_pd(numerator, time);
        const __m256d positive = _mm256_cmp_pd(time, zero, _CMP_GT_OQ);
        const __m256d step = _mm256_sub_pd(next, exponent);
        const __m256d nextUsable = _mm256_and_pd(positive, Lanes::ExpRangeWide(next));
        const __m256d near = _mm256_and_pd(_mm256_and_pd(usable, nextUsable),
                                           _mm256_cmp_pd(_mm256_and_pd(step, magnitudeMask), smallStep, _CMP_LE_OQ));
        const int nearLanes = _mm256_movemask_pd(near);
        __m256d series = _mm256_add_pd(C(1.0 / 120.0), _mm256_mul_pd(step, C(1.0 / 720.0)));
        series = _mm256_add_pd(C(1.0 / 24.0), _mm256_mul_pd(step, series));
        series = _mm256_add_pd(C(1.0 / 6.0), _mm256_mul_pd(step, series));
        series = _mm256_add_pd(C(1.0 / 2.0), _mm256_mul_pd(step, series));
        series = _mm256_add_pd(C(1.0), _mm256_mul_pd(step, series));
        series = _mm256_add_pd(C(1.0), _mm256_mul_pd(step, series));
        const __m256d stepped = _mm256_mul_pd(coefficients, series);
        if (nearLanes == 15)
            coefficients = stepped;
        else
        {
            // A pair takes the series only when both of its lanes may.
            const long long low = (nearLanes & 3) == 3 ? -1 : 0;
            const long long high = (nearLanes & 12) == 12 ? -1 : 0;
            const __m256d exact = _mm256_and_pd(positive, Lanes::ExpOrLibraryWide(next));
            coefficients =
                _mm256_blendv_pd(exact, stepped, _mm256_castsi256_pd(_mm256_set_epi64x(high, high, low, low)));
        }
        _mm_storeu_pd(first + s, _mm256_castpd256_pd128(coefficients));
        _mm_storeu_pd(second + s, _mm256_extractf128_pd(coefficients, 1));
        exponent = next;
        usable = nextUsable;
    }
    for (; s < n; ++s)
    {
        double a;
        double b;
        Lanes::ExpOfTwo(k / first[s], k / second[s], a, b);
        first[s] = first[s] > 0.0 ? a : 0.0;
        second[s] = second[s] > 0.0 ? b : 0.0;
    }
}

TAVREL_END_WIDE_LANES

// Whether the runs may take a block of this layout: the inputs and the
// outputs one per follower channel, and streams that map (cursors then
// hold them).
inline bool MapFollowerRuns(const CProcessingBlock& block, const CFilterProcessingState<double>& state,
                            const Algorithm::PeakEnvelopeProc<double>& follower, CRunCursors& cursors)
{
    const int count = follower.GetChannelsCount();
    return state.GetInputsCount() == count && state.GetOutputsCount() == count && count <= CRunCursors::kMaxStreams &&
           cursors.Map(block, count, count);
}

// run (channels) over the block's channels, one per follower channel in and
// out: direct channels where the block's layout is theirs, else the run
// cursors (the same pointers where both map); false, with nothing run and
// nothing touched, for a block neither takes.
template <typename TRun>
__attribute__((always_inline)) inline bool RunFollowerChannels(const CProcessingBlock& block,
                                                               const CFilterProcessingState<double>& state,
                                                               const Algorithm::PeakEnvelopeProc<double>& follower,
                                                               TRun&& run)
{
    const int count = follower.GetChannelsCount();
    CDirectChannels direct;
    if (count <= CDirectChannels::kMaxChannels && state.GetInputsCount() == count &&
        state.GetOutputsCount() == count && direct.Map(block, count))
    {
        run(static_cast<const CDirectChannels&>(direct));
        return true;
    }
    CRunCursors cursors;
    if (!MapFollowerRuns(block, state, follower, cursors))
        return false;
    run(static_cast<const CRunCursors&>(cursors));
    return true;
}

// The follower over each run of frames of a mapped block, then
// computeGains(peaks, gains, n) fills the run's gains from its peaks and
// returns true only when all of them are exactly 1.
template <class TChannels, typename TComputeGains>
__attribute__((always_inline)) inline void RunPeakFollower(const TChannels& cursors, int samplesCount, Algorithm::PeakEnvelopeProc<double>& follower,
                     double& currentGain, TComputeGains&& computeGains)
{
    FollowerRunsDetail::RunGainFrames(cursors, follower.GetChannelsCount(), samplesCount, currentGain,
                                      [&](const double* const* channels, int, int n, double* gains) {
                                          alignas(16) double peaks[FollowerRunsDetail::kRun];
                                          follower.ProcessFrames(channels, n, peaks);
                                          return computeGains(static_cast<const double*>(peaks), gains, n);
                                      });
}

// computeGains(peaks, gains, n) fills a run's gains from its peaks (true
// only when all are exactly 1); currentGain is left at the last frame's
// gain. False, with nothing
// processed, for a block the runs do not take (ramps, unequal channel
// lists, streams that do not map): the caller then runs the frame loop.
template <typename TComputeGains>
bool ProcessPeakFollowerRuns(const CProcessingBlock& block, const CFilterProcessingState<double>& state,
                             Algorithm::PeakEnvelopeProc<double>& follower, double& currentGain,
                             TComputeGains&& computeGains)
{
    if (block.propertiesVariations != nullptr)
        return false;
    return RunFollowerChannels(block, state, follower, [&](const auto& channels) {
        RunPeakFollower(channels, block.samplesCount, follower, currentGain, computeGains);
    });
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
