#pragma once

// Settings of graph drawers, parameter buttons and the scratch pad published
// under the element's id. Every graph drawer (curve graph, XY curves graph,
// grid, both colour maps) publishes, read-only, how many pixels its drawing
// extends beyond the widget when zoomed (".x_extra_pixels",
// ".y_extra_pixels", following the drawer's event); some publish switches
// and settings: anti-aliasing (".anti_alias"), the XY graph's style and
// number of points (".graph_style", ".positions_count"), the pausing of the
// curve-over-time history (".paused"). Parameter buttons publish whether
// they wrap from their last position to their first (".loop"), the scratch
// pad the pixel range of each of its three parameters (".x_pixel_range",
// ".y_pixel_range", ".z_pixel_range").
//
// The descriptions start as real ones, so the integer properties keep the
// real standard text with two decimals. Written numbers are truncated
// toward zero and passed on without a range check. Switches and settings
// notify on every write and never for changes made by other means.
//
// Each object is created only for an element with an id and only when the
// skin requires its id; the model owns it. GUI thread only.

#include "SkinEngine/reader/SkinModel.h"
#include "datamodel/binding/CaptureValueWrapper.h"
#include "gui/widgets/CurveGraph.h"
#include "gui/widgets/CurveOverTimeColorMap.h"
#include "gui/widgets/GridGraphics.h"
#include "gui/widgets/ParamButtons.h"
#include "gui/widgets/ParamScratchPad.h"
#include "gui/widgets/SurfaceColorMap.h"
#include "gui/widgets/XYCurvesGraph.h"

namespace Tavrel {
namespace AppEngine {

template <class Drawer>
using TExtraPixelsWrapper = DataModel::TConstCaptureValueWrapper<Drawer, DataModel::Objects::IConstParamInfo,
                                                                 DataModel::Objects::CParamInfo, double>;
template <class Owner, class T>
using TSettingWrapper = DataModel::TCaptureValueWrapper<Owner, DataModel::Objects::IConstParamInfo,
                                                        DataModel::Objects::CParamInfo, T, T>;

typedef TExtraPixelsWrapper<DataModel::GUIWidgets::CCurveGraphics> CCurveExtraPixelsWrapper;
typedef TSettingWrapper<DataModel::GUIWidgets::CCurveGraphics, bool> CCurveAntiAliasWrapper;
template <class Button>
using TButtonLoopWrapper = TSettingWrapper<Button, bool>;

// ".x_extra_pixels", ".y_extra_pixels", ".anti_alias" of a curve graph; the
// result is the conjunction of the registrations.
bool PublishCurveGraphProperties(ISkinModel& model, ISkinModelExposure* required, const char* id,
                                 DataModel::GUIWidgets::CCurveGraphics& graphics);

// ".x_extra_pixels", ".y_extra_pixels", ".anti_alias", ".graph_style" (the
// style's own number: 0 dots, 1 curve, others drawn as dots),
// ".positions_count" of an XY curves graph.
bool PublishXYCurvesGraphProperties(ISkinModel& model, ISkinModelExposure* required, const char* id,
                                    DataModel::GUIWidgets::CXYCurvesGraphics& graphics);

// ".x_extra_pixels", ".y_extra_pixels" of a grid or a curve grid.
bool PublishGridProperties(ISkinModel& model, ISkinModelExposure* required, const char* id,
                           DataModel::GUIWidgets::CGridGraphics& graphics);

// ".x_extra_pixels", ".y_extra_pixels", ".paused" of a curve-over-time
// colour map.
bool PublishCurveOverTimeColorMapProperties(ISkinModel& model, ISkinModelExposure* required, const char* id,
                                            DataModel::GUIWidgets::CGUICurveOverTimeColorMapDrawer& drawer);

// ".x_extra_pixels", ".y_extra_pixels" of a surface colour map.
bool PublishSurfaceColorMapProperties(ISkinModel& model, ISkinModelExposure* required, const char* id,
                                      DataModel::GUIWidgets::CGUISurfaceColorMapDrawer& drawer);

// ".loop" of an image or invisible parameter button.
bool PublishButtonLoop(ISkinModel& model, ISkinModelExposure* required, const char* id,
                       DataModel::GUIWidgets::CGUIImageParamButton& button);
bool PublishButtonLoop(ISkinModel& model, ISkinModelExposure* required, const char* id,
                       DataModel::GUIWidgets::CGUIInvisibleParamButton& button);

// ".x_pixel_range", ".y_pixel_range", ".z_pixel_range" of a scratch pad: the
// pixels of a whole sweep of each parameter, for its mouse and its keys.
bool PublishScratchPadPixelRanges(ISkinModel& model, ISkinModelExposure* required, const char* id,
                                  DataModel::GUIWidgets::CParamScratchPad& pad);

} // namespace AppEngine
} // namespace Tavrel
