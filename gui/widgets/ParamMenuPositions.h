#pragma once

// How the widgets that list a parameter's positions as menu items (the
// menu buttons and the native drop-down list) count and place them.
//
// Item i of n stands for position i / (n - 1). A single item stands for
// position 0: every position of a one-position mapping gives the same value,
// and 0 / 0 would hand the parameter no value at all. Skins and scripts can
// set a positions count of up to 2^31 - 1; a list that long is no menu, so
// above kMaxParamMenuItems positions nothing is listed, as for a continuous
// parameter.

#include "datamodel/controls/ParamPositionMapping.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

const int kMaxParamMenuItems = 4096;

// The number of items to list for the mapping (its positions refined by the
// zoom); 0 when there are none to list (continuous, or too many).
inline int ParamMenuItemsCount(const Controls::IParamViewerConfig& mapping)
{
    const int count = mapping.GetZoomedPositionsCount();
    return count > 0 && count <= kMaxParamMenuItems ? count : 0;
}

// The position of item `index` of `count`.
inline double ParamMenuItemPosition(int index, int count)
{
    return count >= 2 ? static_cast<double>(index) / static_cast<double>(count - 1) : 0.0;
}

// The item nearest to the position, of `count` items.
inline int ParamMenuItemAt(double position, int count)
{
    if (count < 2)
        return 0;
    const int index = static_cast<int>(position * static_cast<double>(count - 1) + 0.5);
    return index < 0 ? 0 : (index >= count ? count - 1 : index);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
