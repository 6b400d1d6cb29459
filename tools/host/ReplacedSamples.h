#pragma once

// How many non-finite input samples (NaN, infinities) a filter replaced by
// silence before processing them. A filter class that cleans its input says
// so through GetReplacedSampleCount(), a count since its Init; the host only
// reports it, so a render of damaged audio does not pass unnoticed.
//
// The class is a template argument, not an interface: the host reads the
// count wherever a hosted class offers it and needs nothing from a class
// that does not.

#include "audio/dsp/Filter.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace Tavrel {
namespace Tools {

// True when TFilter keeps the count.
template <class TFilter, class = void>
struct TCountsReplacedSamples : std::false_type
{
};

template <class TFilter>
struct TCountsReplacedSamples<TFilter, decltype(void(std::declval<TFilter&>().GetReplacedSampleCount()))>
    : std::true_type
{
};

// The filter's count when it is a TFilter whose class keeps one; -1
// otherwise (nothing to report).
template <class TFilter>
std::int64_t ReadReplacedSampleCount(Audio::DSP::IFilter& filter)
{
    if constexpr (TCountsReplacedSamples<TFilter>::value)
    {
        TFilter* typed = dynamic_cast<TFilter*>(&filter);
        if (typed != nullptr)
            return static_cast<std::int64_t>(typed->GetReplacedSampleCount());
    }
    return -1;
}

} // namespace Tools
} // namespace Tavrel
