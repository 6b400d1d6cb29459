#include "audio/dsp/RoutingTable.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

void CRoutingTable::Resize(int count, bool free)
{
    if (count < 0)
        count = 0;
    CBase::SetSize(count, free);
    m_streams.SetSize(count, free);
    m_count = count;
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
