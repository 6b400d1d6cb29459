#include "audio/filters/EnvelopeFollower.h"

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Algorithm {

template class PeakEnvelopeProc<double>;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
