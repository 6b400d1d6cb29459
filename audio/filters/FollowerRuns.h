#pragma once

// Blocks without ramps through a peak follower and a gain per frame, in runs
// of frames rather than frame by frame: each run's inputs into frames, the
// follower over the run, the run's gains from its peaks, then the products,
// flushed as the frame loop flushes them, written out by the frame loop's
// output step. The values are those of the frame loop, bit for bit.

#include "audio/dsp/FilterProcessingState.h"
#include "audio/filters/EnvelopeFollower.h"
#include "audio/filters/FrameLoop.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Tavrel {
namespace Audio {
namespace DSP {

// computeGains(peaks, gains, n) fills a run's gains from its peaks;
// currentGain is left at the last frame's gain. False, with nothing
// processed, for a block the runs do not take (ramps, unequal channel
// lists, streams that do not map): the caller then runs the frame loop.
template <typename TComputeGains>
bool ProcessPeakFollowerRuns(const CProcessingBlock& block, const CFilterProcessingState<double>& state,
                             Algorithm::PeakEnvelopeProc<double>& follower, double& currentGain,
                             TComputeGains&& computeGains)
{
    constexpr int kRun = 64;
    const int count = follower.GetChannelsCount();
    if (block.propertiesVariations != nullptr || state.GetInputsCount() != count ||
        state.GetOutputsCount() != count || count > CRunCursors::kMaxStreams)
        return false;
    CRunCursors cursors;
    if (!cursors.Map(block, count, count))
        return false;
    alignas(16) double values[CRunCursors::kMaxStreams][kRun];
    alignas(16) double peaks[kRun];
    alignas(16) double gains[kRun];
    double* channels[CRunCursors::kMaxStreams] = {};
    for (int c = 0; c < count; ++c)
        channels[c] = values[c];
    // A product whose magnitude is below 2^-1021 (biased exponent 0 or 1)
    // becomes +0.
    const __m128d tiny = _mm_set1_pd(0x1p-1021);
    const __m128d magnitudeMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    for (int offset = 0; offset < block.samplesCount; offset += kRun)
    {
        const int n = block.samplesCount - offset < kRun ? block.samplesCount - offset : kRun;
        for (int c = 0; c < count; ++c)
            FrameLoopDetail::ToFrameRun(cursors.Input(c, offset), cursors.InputStride(c), values[c], n);
        follower.ProcessFrames(channels, n, peaks);
        computeGains(static_cast<const double*>(peaks), static_cast<double*>(gains), n);
        currentGain = gains[n - 1];
        for (int c = 0; c < count; ++c)
        {
            float* out = cursors.Output(c, offset);
            const std::ptrdiff_t stride = cursors.OutputStride(c);
            int s = 0;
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
    return true;
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
