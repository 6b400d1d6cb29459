#include "audio/filters/FFTAnalysis.h"

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Algorithm {

template class TFFT<double>;
template class TFFTAnalyzer<float, double, Core::CConstrainedSplineFloat64Table>;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
