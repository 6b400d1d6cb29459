#include "SkinEngine/bindings/StateBindings.h"

#include "SkinEngine/bindings/PublishSequence.h"

namespace Tavrel {
namespace AppEngine {

using Bindings::CPublishSequence;
using DataModel::GUIWidgets::CPushableWidgetState;
using GUI::OpenGL::I3DObject;

bool PublishPushedState(ISkinModel& model, ISkinModelExposure* required, const char* id, CPushableWidgetState& state)
{
    CPublishSequence sequence(model, required, id);
    sequence.Const(
        {"pushed", "Pushed", DataModel::Objects::kParamTypeBoolean, 0, 1, true, 0, Bindings::kListTexts, "up;down"},
        [&] {
            return new CPushedStateWrapper(&state, &CPushableWidgetState::IsPushed, &CPushableWidgetState::SetPushed,
                                           nullptr, nullptr, &state.GetPushedChangedEvent(), nullptr, nullptr);
        });
    return sequence.GetResult();
}

bool Publish3DObjectProperties(ISkinModel& model, ISkinModelExposure* required, const char* id, I3DObject& object)
{
    CPublishSequence sequence(model, required, id, false);
    // Named after the object id itself (a null name).
    sequence.Writable(
        {"opacity", nullptr, DataModel::Objects::kParamTypeReal, 0, 1, true, 0, Bindings::kStandardTexts, nullptr},
        [&] {
            return new C3DObjectOpacityWrapper(&object, &I3DObject::GetOpacity, &I3DObject::SetOpacity, nullptr,
                                               nullptr, nullptr, nullptr, nullptr);
        });
    sequence.Writable(
        {"visible", nullptr, DataModel::Objects::kParamTypeBoolean, 0, 1, true, 0, Bindings::kListTexts, "false;true"},
        [&] {
            return new C3DObjectVisibleWrapper(&object, &I3DObject::IsVisible, &I3DObject::SetVisible, nullptr, nullptr,
                                               nullptr, nullptr, nullptr);
        });
    return sequence.GetResult();
}

} // namespace AppEngine
} // namespace Tavrel
