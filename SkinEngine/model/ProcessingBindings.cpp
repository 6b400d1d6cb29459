/*
 * Publishes a processing-side number in a skin model as a read-only parameter, through two objects
 * in a chain: a wrapper that reads the number and hears its change event, and a timer proxy over
 * the wrapper, which is what the model registers under the id. The double and the int overload
 * share one template and differ only in the wrapper type. The description and suffix used by the
 * header's pause switch templates are defined here too.
 */
#include "SkinEngine/model/ProcessingBindings.h"

#include "foundation/core/CallbackHelper.h"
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
                       const IConstParamInfo& info, bool pollSource)
{
    // A missing id is a failure, but an id the model does not require counts as success, so false
    // is left for real errors.
    if (id == nullptr || *id == 0)
        return false;
    if (required != nullptr && !required->Contains(id))
        return true;
    Wrapper* wrapper = new Wrapper(&value, &Value::GetValue, &value.GetValueChangedEvent(), nullptr, nullptr);
    // Copied before the proxy is built over the wrapper, so the caller's description may be a
    // temporary.
    wrapper->GetWritableInfo().CopyFrom(info);
    // Adopted before the proxy is registered: the model destroys the newest
    // first, so the proxy lets go of the wrapper before the wrapper goes.
    model.AdoptObject(new CoreUtilities::TDestroyAdapter<CParamFaces::DisconnectableConst>(wrapper));
    auto* proxy = new CConstCaptureParamTimerProxy(wrapper, model.GetTimerProvider());
    proxy->SetPolling(pollSource);
    // If this fails, the wrapper still stays with the model, which adopted it above.
    return model.AddConstParamTimerProxy(id, proxy, required, true);
}

} // namespace

bool PublishObservableValue(ISkinModel& model, ISkinModelExposure* required, const char* id,
                            const Core::TIConstValue<double>& value, const IConstParamInfo& info, bool pollSource)
{
    return PublishObservable<CObservableRealWrapper>(model, required, id, value, info, pollSource);
}

bool PublishObservableValue(ISkinModel& model, ISkinModelExposure* required, const char* id,
                            const Core::TIConstValue<int>& value, const IConstParamInfo& info, bool pollSource)
{
    return PublishObservable<CObservableCountWrapper>(model, required, id, value, info, pollSource);
}

void HookToModel(ISkinModel& model, Core::IEventProvider& event, Core::ICommand* command)
{
    // A null command creates no helper, so the event gets no connection.
    if (command != nullptr)
        model.AdoptObject(new CoreUtilities::TDestroyAdapter<CoreUtilities::CCallbackHelper>(
            new CoreUtilities::CCallbackHelper(event, *command)));
}

} // namespace AppEngine
} // namespace Tavrel
