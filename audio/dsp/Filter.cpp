/*
 * Maps a value kind to the length of the filter's matching input description list, and defines the
 * interface's destructor.
 */
#include "audio/dsp/Filter.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

// Virtual, so deleting a Clone result through IFilter runs the derived destructor.
IFilter::~IFilter() {}

int GetInputInfosCount(const IFilter& filter, int kind)
{
    switch (kind)
    {
    case kParamValues:
        return filter.GetInputParamInfos().GetCount();
    case kStringValues:
        return filter.GetInputStringInfos().GetCount();
    case kCurveValues:
        return filter.GetInputCurveInfos().GetCount();
    case kSurfaceValues:
        return filter.GetInputSurfaceInfos().GetCount();
    case kCustomPropertyValues:
        return filter.GetInputCustomPropertyInfos().GetCount();
    // kValueKindsCount (5) lands here too, being a count and not a kind.
    default:
        return 0;
    }
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
