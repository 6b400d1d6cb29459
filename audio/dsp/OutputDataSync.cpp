#include "audio/dsp/OutputDataSync.h"

#include <cmath>
#include <limits>

namespace Tavrel {
namespace Audio {
namespace DSP {

namespace {

// sample rate / refresh rate truncated toward zero; 0 for a refresh rate of
// 0 or a quotient that is not a number, and held inside the int32 range so
// that odd rates never make the conversion undefined.
std::int32_t ComputeThreshold(double sampleRate, double refreshRate)
{
    if (refreshRate == 0.0 || std::isnan(refreshRate))
        return 0;
    const double quotient = sampleRate / refreshRate;
    if (std::isnan(quotient))
        return 0;
    const double high = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    const double low = static_cast<double>(std::numeric_limits<std::int32_t>::min());
    if (quotient >= high)
        return std::numeric_limits<std::int32_t>::max();
    if (quotient <= low)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(quotient);
}

} // namespace

void COutputDataSync::SetRefreshRate(double hz)
{
    m_refreshRate = hz;
    UpdateThreshold();
}

void COutputDataSync::SetSampleRate(double hz)
{
    m_sampleRate = hz;
    UpdateThreshold();
    m_counter = m_threshold;
}

void COutputDataSync::Advance(std::int32_t samples)
{
    const std::int64_t sum = static_cast<std::int64_t>(m_counter) + samples;
    if (sum > std::numeric_limits<std::int32_t>::max())
        m_counter = std::numeric_limits<std::int32_t>::max();
    else if (sum < std::numeric_limits<std::int32_t>::min())
        m_counter = std::numeric_limits<std::int32_t>::min();
    else
        m_counter = static_cast<std::int32_t>(sum);
}

void COutputDataSync::UpdateThreshold() { m_threshold = ComputeThreshold(m_sampleRate, m_refreshRate); }

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
