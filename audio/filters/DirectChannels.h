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
    [[gnu::always_inline]] bool Map(const CProcessingBlock& block, int count)
    {
        const CResolvedRouting* routing = block.routing;
        if (routing == nullptr || static_cast<unsigned>(count - 1) >= static_cast<unsigned>(kMaxChannels))
            return false;
        const CRoutingTable* outputs = routing->Find(block.outputs);
        if (outputs == nullptr || outputs->GetResolvedCount() < count)
            return false;
        const std::uintptr_t bytes =
            static_cast<std::uintptr_t>(block.samplesCount > 0 ? block.samplesCount : 0) * sizeof(float);
        const CResolvedStream& first = outputs->GetResolved(0);
        const CResolvedStream& second = outputs->GetResolved(count - 1);
        if (!Plain(first) || !Plain(second))
            return false;
        m_out[0] = const_cast<float*>(first.data);
        m_out[1] = const_cast<float*>(second.data);
        // The two outputs apart (for one channel, "both" are the same).
        if (count == 2 && Overlap(m_out[0], m_out[1], bytes))
            return false;
        if (static_cast<const void*>(block.inputs) == static_cast<const void*>(block.outputs))
        {
            m_in[0] = m_out[0];
            m_in[1] = m_out[1];
        }
        else
        {
            const CRoutingTable* inputs = routing->Find(block.inputs);
            if (inputs == nullptr || inputs->GetResolvedCount() < count)
                return false;
            const CResolvedStream& firstInput = inputs->GetResolved(0);
            const CResolvedStream& secondInput = inputs->GetResolved(count - 1);
            if (firstInput.data == nullptr || firstInput.stride != 1 || secondInput.data == nullptr ||
                secondInput.stride != 1)
                return false;
            m_in[0] = firstInput.data;
            m_in[1] = secondInput.data;
            // Each input its own channel's output or apart from every
            // output.
            for (int c = 0; c < count; ++c)
                if ((m_in[c] != m_out[c] && Overlap(m_in[c], m_out[c], bytes)) ||
                    (count == 2 && Overlap(m_in[c], m_out[1 - c], bytes)))
                    return false;
        }
        *first.silent = false;
        *second.silent = false;
        return true;
    }

    // As the run cursors': sample `offset` of each channel, and the step
    // to the next.
    const float* Input(int c, int offset) const { return m_in[c] + offset; }
    std::ptrdiff_t InputStride(int) const { return 1; }
    float* Output(int c, int offset) const { return m_out[c] + offset; }
    std::ptrdiff_t OutputStride(int) const { return 1; }

private:
    // Contiguous memory of a framework stream.
    static bool Plain(const CResolvedStream& entry)
    {
        return entry.data != nullptr && entry.stride == 1 && entry.silent != nullptr;
    }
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
