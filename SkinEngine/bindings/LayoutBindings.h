#pragma once

// The settings of an element's layout cell and of its place in the parent
// group, published as parameters under the element's id, a point and the
// property's name ("panel.display", "column.width", "knob.h_align"), so
// that links and scripts read, follow and change the layout while the skin
// runs.
//
// Enumerations (alignments, layout type) read as their numbers and take a
// written value truncated toward zero; integers (sizes, margins, spacing,
// offsets) likewise, saturating at the ends of int, NaN giving 0; flags are
// true for any value but 0. Nothing is clamped on the way: the descriptions'
// ranges are what controls and links keep to.
//
// "width" and "height" follow the cell's size-changed event, "h_position"
// and "v_position" (read-only, the layout's result) its position-changed
// event; a write notifies only through them. Every other property notifies
// on every write through it and never for changes made by other means.
//
// Each property is created only for an element with an id and only when the
// skin requires its object id; the model owns what is registered and
// disconnects it before the cells go. GUI thread only.

#include "SkinEngine/reader/SkinModel.h"
#include "datamodel/binding/CaptureValueSubStructWrapper.h"
#include "datamodel/binding/CaptureValueWrapper.h"
#include "gui/GroupLayoutCell.h"
#include "gui/LayoutCell.h"

namespace Tavrel {
namespace AppEngine {

typedef DataModel::TCaptureValueWrapper<Layout::ILayoutOptions, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, int, int>
    CLayoutOptionsAlignWrapper;
typedef DataModel::TCaptureValueWrapper<Layout::ILayoutOptions, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, float, float>
    CLayoutOptionsFlexWrapper;
typedef DataModel::TCaptureValueWrapper<Layout::IGroupLayoutCell, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, int, int>
    CGroupCellNumberWrapper;
typedef DataModel::TCaptureValueWrapper<Layout::ILayoutCell, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, bool, bool>
    CCellDisplayWrapper;
typedef DataModel::TCaptureValueSubStructWrapper<Layout::ILayoutCell, DataModel::Objects::IConstParamInfo,
                                                 DataModel::Objects::CParamInfo, Core::C2DSize, int, int>
    CCellSizeWrapper;
typedef DataModel::TConstCaptureValueSubStructWrapper<Layout::ILayoutCell, DataModel::Objects::IConstParamInfo,
                                                      DataModel::Objects::CParamInfo, Core::C2DPoint, int>
    CCellPositionWrapper;
typedef DataModel::TCaptureValueSubStructWrapper<Layout::ILayoutCell, DataModel::Objects::IConstParamInfo,
                                                 DataModel::Objects::CParamInfo, Core::C2DVector, int, int>
    CCellOffsetWrapper;
typedef DataModel::TCaptureValueWrapper<Layout::CGroupLayoutCell, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, int, int>
    CGroupLayoutNumberWrapper;
typedef DataModel::TCaptureValueWrapper<Layout::CGroupLayoutCell, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, bool, bool>
    CGroupLayoutFlagWrapper;

// The element attributes that set the ranges of the margins and the spacing
// ("min_h_margin", "max_h_margin", "min_v_margin", "max_v_margin",
// "min_spacing", "max_spacing").
struct SLayoutRanges
{
    int minHMargin = -100;
    int maxHMargin = 100;
    int minVMargin = -100;
    int maxVMargin = 100;
    int minSpacing = -100;
    int maxSpacing = 100;
};

// The properties of an element's cell, in this order: those of a cell with
// children ("h_margin", "v_margin", "internal_h_align", "internal_v_align")
// when `group` is given, those of every cell ("display", "width", "height",
// "min_width", "min_height", "max_width", "max_height", "h_position",
// "v_position", "h_offset", "v_offset"), then those of a row, column or
// layer stack ("layout_type", "spacing", "reflow") when `rowColumn` is given
// (a TABLE gives none). The first failed registration ends the publication
// and makes the result false.
bool PublishLayoutCellProperties(ISkinModel& model, ISkinModelExposure* required, const char* id,
                                 Layout::ILayoutCell& cell, Layout::IGroupLayoutCell* group,
                                 Layout::CGroupLayoutCell* rowColumn, const SLayoutRanges& ranges);

// The options of the element's place in its parent group: "h_align",
// "v_align", "flex". The first failed registration ends it.
bool PublishLayoutOptions(ISkinModel& model, ISkinModelExposure* required, const char* id,
                          Layout::ILayoutOptions& options);

} // namespace AppEngine
} // namespace Tavrel
