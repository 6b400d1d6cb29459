#pragma once

// Settings of graph drawers and parameter buttons published under the
// element's id: how many pixels a zoomed curve graph extends beyond its
// widget (".x_extra_pixels", ".y_extra_pixels", read-only, following the
// drawer's event), its anti-aliasing switch (".anti_alias"), and whether a
// parameter button wraps from its last position to its first (".loop").
//
// The descriptions start as real ones, so the integer extra pixels keep the
// real standard text with two decimals. Switches notify on every write and
// never for changes made by other means.
//
// Each object is created only for an element with an id and only when the
// skin requires its id; the model owns it. GUI thread only.

#include "SkinEngine/reader/SkinModel.h"
#include "datamodel/binding/CaptureValueWrapper.h"
#include "gui/widgets/CurveGraph.h"
#include "gui/widgets/ParamButtons.h"

namespace Tavrel {
namespace AppEngine {

typedef DataModel::TConstCaptureValueWrapper<DataModel::GUIWidgets::CCurveGraphics, DataModel::Objects::IConstParamInfo,
                                             DataModel::Objects::CParamInfo, double>
    CCurveExtraPixelsWrapper;
typedef DataModel::TCaptureValueWrapper<DataModel::GUIWidgets::CCurveGraphics, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, bool, bool>
    CCurveAntiAliasWrapper;
template <class Button>
using TButtonLoopWrapper = DataModel::TCaptureValueWrapper<Button, DataModel::Objects::IConstParamInfo,
                                                           DataModel::Objects::CParamInfo, bool, bool>;

// ".x_extra_pixels", ".y_extra_pixels", ".anti_alias" of a curve graph; the
// result is the conjunction of the registrations.
bool PublishCurveGraphProperties(ISkinModel& model, ISkinModelExposure* required, const char* id,
                                 DataModel::GUIWidgets::CCurveGraphics& graphics);

// ".loop" of an image or invisible parameter button.
bool PublishButtonLoop(ISkinModel& model, ISkinModelExposure* required, const char* id,
                       DataModel::GUIWidgets::CGUIImageParamButton& button);
bool PublishButtonLoop(ISkinModel& model, ISkinModelExposure* required, const char* id,
                       DataModel::GUIWidgets::CGUIInvisibleParamButton& button);

} // namespace AppEngine
} // namespace Tavrel
