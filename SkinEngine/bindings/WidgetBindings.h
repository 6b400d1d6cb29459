#pragma once

// The settings of a skin's own interface published as parameters and
// strings of its model: the opacity of the editor window, the focus,
// opacity and mouse-over state of widgets, the visibility, modality, title
// and position of windows, the visibility of layout cells, the zoom, offset
// and positions of viewers, the value of controls and meters, and the view
// and rendering settings of 3-D views and objects.
//
// Object ids are the element's id, a point, a prefix (the axis of a pad or
// joystick, empty for single-parameter widgets) and the property's name.
// Each object is created only for an element with an id and only when the
// skin requires its id; the model owns it and disconnects it before the
// widgets go. A property whose owner announces its changes notifies exactly
// when the owner does; the others notify on every write through them.
//
// The descriptions: booleans are boolean parameters over 0..1 reading
// "Off"/"On"; counts are integers from 0; opacities and positions real
// numbers over 0..1; zooms real from 1; angles in degrees over -360..360;
// translations and scale ratios real over -100..100; each named after its
// object id and with the owner's value at publication as default.
//
// GUI thread only.

#include "SkinEngine/bindings/SkinHosts.h"
#include "SkinEngine/reader/SkinModel.h"
#include "datamodel/binding/CaptureValueSubStructWrapper.h"
#include "datamodel/binding/CaptureValueWrapper.h"
#include "datamodel/controls/CurveViewer.h"
#include "datamodel/controls/ParamControl.h"
#include "datamodel/controls/ParamViewer.h"
#include "gui/Object.h"
#include "gui/WidgetLayoutCell.h"
#include "gui/Window.h"
#include "gui/opengl/Objects3D.h"
#include "gui/opengl/OpenGLWidget.h"

namespace Tavrel {
namespace AppEngine {

template <class Owner, class T>
using TParamProperty =
    DataModel::TCaptureValueWrapper<Owner, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, T, T>;
template <class Owner, class T>
using TConstParamProperty =
    DataModel::TConstCaptureValueWrapper<Owner, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, T>;
typedef DataModel::TCaptureValueWrapper<GUI::IWindow, DataModel::Objects::IConstStringInfo,
                                        DataModel::Objects::CStringInfo, const char*, const char*>
    CWindowTitleWrapper;
typedef DataModel::TConstCaptureValueWrapper<GUI::OpenGL::COpenGLWidgetBase, DataModel::Objects::IConstStringInfo,
                                             DataModel::Objects::CStringInfo, const char*>
    COpenGLTextWrapper;
typedef DataModel::TCaptureValueSubStructWrapper<GUI::IObject, DataModel::Objects::IConstParamInfo,
                                                 DataModel::Objects::CParamInfo, Core::C2DPoint, int, int>
    CObjectPositionWrapper;

// "window.opacity" of the skin's window.
bool PublishSkinWindowOpacity(ISkinModel& model, ISkinModelExposure* required, ISkinWidget& skin);

// ".mouse_over" (read-only), ".focus", ".opacity".
bool PublishWidgetProperties(ISkinModel& model, ISkinModelExposure* required, const char* id, GUI::IWidgetBase& widget);

// ".focus", ".opacity", ".visible", ".modal", ".title", ".h_position",
// ".v_position" of a window element.
bool PublishWindowProperties(ISkinModel& model, ISkinModelExposure* required, const char* id,
                             CWindowController& controller, GUI::IWindow& window);

// ".visible" of a widget in a layout cell.
bool PublishCellVisible(ISkinModel& model, ISkinModelExposure* required, const char* id,
                        GUI::CLightWidgetLayoutCell& cell);
bool PublishCellVisible(ISkinModel& model, ISkinModelExposure* required, const char* id, GUI::CWidgetLayoutCell& cell);

// prefix + "positions_count", "zoom", "offset" of a viewer's mapping.
bool PublishViewerMapping(ISkinModel& model, ISkinModelExposure* required, const char* id, const char* prefix,
                          DataModel::Controls::IParamViewerConfig& mapping);
// prefix + "orientation" of a curve display.
bool PublishCurveOrientation(ISkinModel& model, ISkinModelExposure* required, const char* id, const char* prefix,
                             DataModel::Controls::ICurveViewer& viewer);
// ".value" of a meter (read-only), following the viewer's position and the
// parameter's gesture.
bool PublishMeterValue(ISkinModel& model, ISkinModelExposure* required, const char* id,
                       DataModel::Controls::IParamViewer& viewer);
// prefix + "value" of a parameter control: writes set the control's
// position; a capture is the control's position gesture.
bool PublishControlValue(ISkinModel& model, ISkinModelExposure* required, const char* id, const char* prefix,
                         DataModel::Controls::CParamControl& control);

// ".positions_count" of 3-D curves; ".draw_style" of a 3-D surface (1
// wireframe, 2 solid: the points a skin may ask for are not offered).
bool Publish3DCurvesPositions(ISkinModel& model, ISkinModelExposure* required, const char* id,
                              DataModel::GUIWidgets::C3DXYZCurves& curves);
bool Publish3DSurfaceDrawStyle(ISkinModel& model, ISkinModelExposure* required, const char* id,
                               DataModel::GUIWidgets::C3DColorSurface& surface);
// ".x_ratio" .. ".z_ratio", ".transform.rx" .. ".transform.rz",
// ".transform.tx" .. ".transform.tz", and the read-only strings ".vendor",
// ".renderer", ".version" (empty until the view's context exists).
bool Publish3DViewProperties(ISkinModel& model, ISkinModelExposure* required, const char* id,
                             GUI::OpenGL::CGUI3DObjectViewer& view);

} // namespace AppEngine
} // namespace Tavrel
