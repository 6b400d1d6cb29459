#pragma once

// The pushed flag of button-like widgets and the visibility and opacity of
// the objects of a 3-D view, published under the element's id followed by
// ".pushed", ".visible" and ".opacity".
//
// ".pushed" follows the widget's pushed-changed event and is registered
// read-only: skins follow a press, they do not make one. ".visible" and
// ".opacity" have no owner event: they notify on every write through them;
// the opacity is handed on unclamped, rounded to the nearest float.
//
// Each is created only for an element with an id and only when the skin
// requires it; the model owns it. GUI thread only.

#include "SkinEngine/reader/SkinModel.h"
#include "datamodel/binding/CaptureValueWrapper.h"
#include "gui/opengl/Objects3D.h"
#include "gui/widgets/PushableWidgetState.h"

namespace Tavrel {
namespace AppEngine {

typedef DataModel::TCaptureValueWrapper<DataModel::GUIWidgets::CPushableWidgetState,
                                        DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool>
    CPushedStateWrapper;
typedef DataModel::TCaptureValueWrapper<GUI::OpenGL::I3DObject, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, bool, bool>
    C3DObjectVisibleWrapper;
typedef DataModel::TCaptureValueWrapper<GUI::OpenGL::I3DObject, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, float, float>
    C3DObjectOpacityWrapper;

bool PublishPushedState(ISkinModel& model, ISkinModelExposure* required, const char* id,
                        DataModel::GUIWidgets::CPushableWidgetState& state);

// ".opacity", then ".visible"; both are attempted, the result says whether
// both succeeded.
bool Publish3DObjectProperties(ISkinModel& model, ISkinModelExposure* required, const char* id,
                               GUI::OpenGL::I3DObject& object);

} // namespace AppEngine
} // namespace Tavrel
