#include "effect/PhaseShifter.h"

namespace PluginsFilters {
namespace PhaseShifter {

void Size(CCascade& shifter, int channels, int maxOrder)
{
    shifter.SetChannelsCount(channels);
    // The shifter runs the all-pass sections only.
    shifter.SetOrder(0);
    shifter.SetAllPassOrder(maxOrder);
    shifter.SetChannelsOrder(maxOrder);
}

double HoldAngle(double w)
{
    return CCascade::HoldAngularFrequency(w);
}

} // namespace PhaseShifter
} // namespace PluginsFilters
