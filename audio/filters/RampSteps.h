#pragma once

// The frame loop's parameter steps for filters that take ramped blocks in
// runs of frames rather than through the frame loop: the block-start values
// and the increments of each ramp order, one advance of the parameters
// between frames (highest order first), and after the last frame the
// frame loop's last advance and update, then the exact end values. A run
// form that takes the frames' parameters in this order sees the values the
// frame loop's hooks would see.

#include "audio/dsp/PropertiesVariations.h"
#include "audio/filters/FrameLoop.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

template <class TFilter>
class TRampSteps
{
public:
    // SetProperties (start values), then ReadParams of every ramp order the
    // sets hold. Without variations (a block without changes) nothing is
    // set and nothing moves.
    TRampSteps(TFilter& filter, const IConstFilterPropertiesVariations* variations)
        : m_filter(filter), m_variations(variations), m_orders(0)
    {
        if (variations == nullptr)
            return;
        filter.SetProperties(variations->GetStartProperties());
        const auto& points = variations->GetVariationPoints(0);
        m_orders = points.GetCount() < kMaxRampOrders ? points.GetCount() : kMaxRampOrders;
        for (int k = 0; k < m_orders; ++k)
            filter.ReadParams(points.GetItem(k), k + 1);
    }

    // The ramp orders the block holds (0: start values only).
    int GetOrders() const { return m_orders; }

    // The parameters move by one frame.
    void Advance()
    {
        if (m_orders >= 2)
            m_filter.AdvanceRamp(1);
        if (m_orders >= 1)
            m_filter.AdvanceRamp(0);
    }

    // Advance on copies of the filter's sets 0, 1 and 2 (current, first,
    // second), each order moved by move (target, step) as the filter's
    // AdvanceRamp moves its own: a run keeps the copies in registers while
    // it steps them frame by frame, and hands them back before Finish.
    template <class TSet, class TMove>
    [[gnu::always_inline]] void Advance(TSet& current, TSet& first, const TSet& second, TMove&& move) const
    {
        if (m_orders >= 2)
            move(first, second);
        if (m_orders >= 1)
            move(current, first);
    }

    // After the block: the last frame's advance and update (with a ramp),
    // then the exact end values (with variations).
    void Finish()
    {
        if (m_orders >= 1)
        {
            Advance();
            m_filter.UpdateCoefficients();
        }
        if (m_variations != nullptr)
            m_filter.SetProperties(m_variations->GetEndProperties());
    }

    // Finish for a filter whose update from values (UpdateParams) sets
    // everything the last frame's update sets: `updates` counts those
    // updates, and the last frame's update is taken only when the end
    // values bring none. The filter ends as after Finish.
    void FinishUpdatingOnce(const unsigned& updates)
    {
        if (m_orders >= 1)
            Advance();
        const unsigned before = updates;
        if (m_variations != nullptr)
            m_filter.SetProperties(m_variations->GetEndProperties());
        if (m_orders >= 1 && updates == before)
            m_filter.UpdateCoefficients();
    }

private:
    TFilter& m_filter;
    const IConstFilterPropertiesVariations* m_variations;
    int m_orders;
};

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
