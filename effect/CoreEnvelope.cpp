#include "effect/CoreEnvelope.h"

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Algorithm {

template class ShapedEnvelopeProc<double>;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
