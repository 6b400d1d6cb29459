#include "audio/dsp/MIDISort.h"

namespace Tavrel {
namespace Audio {
namespace MIDI {

void SortEventsByTime(CMIDIEvent* first, int count)
{
    Detail::CEventTimeLess less;
    Detail::SortEventsByTime(first, count, less);
}

} // namespace MIDI
} // namespace Audio
} // namespace Tavrel
