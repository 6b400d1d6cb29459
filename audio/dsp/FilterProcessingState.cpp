#include "audio/dsp/FilterProcessingState.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

template class CFilterProcessingState<float>;
template class CFilterProcessingState<double>;

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
