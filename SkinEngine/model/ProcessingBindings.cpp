#include "SkinEngine/model/ProcessingBindings.h"

#include "foundation/core/Destroy.h"

namespace Tavrel {
namespace AppEngine {

using DataModel::Objects::CConstCaptureParamTimerProxy;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;

const char* const kPauseSwitchSuffix = "paused";

CParamInfo MakePauseSwitchInfo(const char* switchId)
{
    return CParamInfo(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0, switchId, "", "");
}

namespace {

template <class Wrapper, class Value>
bool PublishObservable(ISkinModel& model, ISkinModelExposure* required, const char* id, const Value& value,
                       const IConstParamInfo& info)
{
    if (id == nullptr || *id == 0)
        return false;
    if (required != nullptr && !required->Contains(id))
        return true;
    Wrapper* wrapper = new Wrapper(&value, &Value::GetValue, &value.GetValueChangedEvent(), nullptr, nullptr);
    wrapper->GetWritableInfo().CopyFrom(info);
    // Adopted before the proxy is registered: the model destroys the newest
    // first, so the proxy lets go of the wrapper before the wrapper goes.
    model.AdoptObject(new CoreUtilities::TDestroyAdapter<CParamFaces::DisconnectableConst>(wrapper));
    return model.AddConstParamTimerProxy(id, new CConstCaptureParamTimerProxy(wrapper, model.GetTimerProvider()),
                                         required, true);
}

} // namespace

bool PublishObservableValue(ISkinModel& model, ISkinModelExposure* required, const char* id,
                            const Core::TIConstValue<double>& value, const IConstParamInfo& info)
{
    return PublishObservable<CObservableRealWrapper>(model, required, id, value, info);
}

bool PublishObservableValue(ISkinModel& model, ISkinModelExposure* required, const char* id,
                            const Core::TIConstValue<int>& value, const IConstParamInfo& info)
{
    return PublishObservable<CObservableCountWrapper>(model, required, id, value, info);
}

} // namespace AppEngine
} // namespace Tavrel
