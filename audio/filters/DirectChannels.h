#pragma once

// The one or two channels of a chain member's block in their commonest
// layout, found with a few loads: the block carries its lists as routing
// tables resolved for it, every channel is contiguous memory, every output
// a framework stream whose silent flag its entry holds, and no channel's
// output shares memory with another channel's input or output (its own
// input it may be, sample for sample: a member working in place). There
// the run cursors' mapping gives these very pointers, and running the
// channels one after the other gives the frame loop's results; any other
// block is left to the cursors, nothing having been touched.

#include "audio/dsp/Filter.h"
#include "audio/dsp/RoutingTable.h"

#include <cstddef>
#include <cstdint>

namespace Tavrel {
namespace Audio {
namespace DSP {

class CDirectChannels
{
public:
    static constexpr int kMaxChannels = 2;

    // True, with the outputs' silent flags cleared (as taking write access
    // clears them), for a block of that layout with `count` (1 or 2)
    // channels in and out.
    bool Map(const CProcessingBlock& block, int count)
    {
        const CResolvedRouting* routing = block.routing;
        if (routing == nullptr || static_cast<unsigned>(count - 1) >= static_cast<unsigned>(kMaxChannels))
            return false;
        const CRoutingTable* inputs = routing->Find(block.inputs);
        if (inputs == nullptr)
            return false;
        const bool inPlace = static_cast<const void*>(block.outputs) == static_cast<const void*>(block.inputs);
        const CRoutingTable* outputs = inPlace ? inputs : routing->Find(block.outputs);
        if (outputs == nullptr || inputs->GetResolvedCount() < count || outputs->GetResolvedCount() < count)
            return false;
        const std::uintptr_t bytes = static_cast<std::uintptr_t>(block.samplesCount > 0 ? block.samplesCount : 0) *
                                     sizeof(float);
        for (int c = 0; c < count; ++c)
        {
            const CResolvedStream& input = inputs->GetResolved(c);
            const CResolvedStream& output = outputs->GetResolved(c);
            if ((input.stride != 1) | (output.stride != 1) | (input.data == nullptr) | (output.data == nullptr) |
                (output.silent == nullptr))
                return false;
            m_in[c] = input.data;
            m_out[c] = const_cast<float*>(output.data);
            // A channel's output is its input or apart from it.
            if (!inPlace && m_in[c] != m_out[c] && Overlap(m_in[c], m_out[c], bytes))
                return false;
        }
        // The two channels apart: in place only the outputs are to compare.
        if (count == 2 &&
            (Overlap(m_out[0], m_out[1], bytes) ||
             (!inPlace && (Overlap(m_in[0], m_out[1], bytes) || Overlap(m_in[1], m_out[0], bytes)))))
            return false;
        *outputs->GetResolved(0).silent = false;
        if (count == 2)
            *outputs->GetResolved(1).silent = false;
        return true;
    }

    // As the run cursors': sample `offset` of each channel, and the step
    // to the next.
    const float* Input(int c, int offset) const { return m_in[c] + offset; }
    std::ptrdiff_t InputStride(int) const { return 1; }
    float* Output(int c, int offset) const { return m_out[c] + offset; }
    std::ptrdiff_t OutputStride(int) const { return 1; }

private:
    // Whether `bytes` from a and from b share an address.
    static bool Overlap(const float* a, const float* b, std::uintptr_t bytes)
    {
        const std::uintptr_t x = reinterpret_cast<std::uintptr_t>(a);
        const std::uintptr_t y = reinterpret_cast<std::uintptr_t>(b);
        return x < y + bytes && y < x + bytes;
    }

    const float* m_in[kMaxChannels];
    float* m_out[kMaxChannels];
};

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
