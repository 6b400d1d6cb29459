#pragma once

// What the plug-in editor publishes of the processing side into a skin
// model besides its capture objects: observable numbers (sample rate, block
// size, channel and bus counts) as read-only parameters, and the pause
// switch of every timer proxy it registers, a boolean parameter under the
// proxy's id followed by ".paused" through which a skin stops and restarts
// the refresh of that one object.
//
// Each function creates its wrappers only when the model requires their ids
// (a null set requires everything), hands them to the model owned, and
// returns false when a registration failed. Wrappers never clamp: a switch
// pauses for any value but 0.
//
// Threads: the observable numbers may change and notify on any thread; their
// wrappers only re-notify, and the parameter timer proxy above each one
// brings the change to the model's refresh timer. The pause switches run on
// the model's thread; the flag they set is atomic and read by the proxy's
// timer.

#include "SkinEngine/reader/SkinModel.h"
#include "datamodel/binding/CaptureObjectTimerProxy.h"
#include "datamodel/binding/CaptureValueWrapper.h"
#include "datamodel/proxies/ParamTimerProxy.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Value.h"

namespace Tavrel {
namespace AppEngine {

// Observable numbers of the processing side, read-only.
typedef DataModel::TConstCaptureValueWrapper<const Core::TIConstValue<double>, DataModel::Objects::IConstParamInfo,
                                             DataModel::Objects::CParamInfo, double>
    CObservableRealWrapper;
typedef DataModel::TConstCaptureValueWrapper<const Core::TIConstValue<int>, DataModel::Objects::IConstParamInfo,
                                             DataModel::Objects::CParamInfo, int>
    CObservableCountWrapper;

// Pause switches of the parameter timer proxies and of the object timer
// proxies (curves, strings, surfaces, custom properties; a writable proxy is
// switched through its read-only base).
typedef DataModel::TCaptureValueWrapper<DataModel::Objects::CCaptureParamTimerProxy,
                                        DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool>
    CParamProxyPauseSwitch;
typedef DataModel::TCaptureValueWrapper<DataModel::Objects::CConstCaptureParamTimerProxy,
                                        DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool>
    CConstParamProxyPauseSwitch;
template <class T, class Info>
using TObjectProxyPauseSwitch =
    DataModel::TCaptureValueWrapper<DataModel::TConstCaptureObjectTimerProxy<T, Info>,
                                    DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool>;

// The suffix of a pause switch, after the proxy's id and a dot.
extern const char* const kPauseSwitchSuffix;

// The description of a pause switch: named after its own id, boolean, 0..1.
DataModel::Objects::CParamInfo MakePauseSwitchInfo(const char* switchId);

// A read-only parameter over the number, seen by the skin through a
// parameter timer proxy on the model's refresh timer, which reads the
// number on every tick when `pollSource` is set (for numbers that change
// without announcing it). `info` is copied. The number must outlive the
// model's contents.
bool PublishObservableValue(ISkinModel& model, ISkinModelExposure* required, const char* id,
                            const Core::TIConstValue<double>& value, const DataModel::Objects::IConstParamInfo& info,
                            bool pollSource = false);
bool PublishObservableValue(ISkinModel& model, ISkinModelExposure* required, const char* id,
                            const Core::TIConstValue<int>& value, const DataModel::Objects::IConstParamInfo& info,
                            bool pollSource = false);

// Runs the command (null: nothing) whenever the event fires, for as long as
// the model keeps its objects: the connection is the model's, and goes
// before anything published earlier. The event must outlive the model's
// contents.
void HookToModel(ISkinModel& model, Core::IEventProvider& event, Core::ICommand* command);

namespace Detail {

// Files a new switch (owned, disconnectable) under proxyId + ".paused" when
// both ids are required.
template <class Switch, class Proxy>
bool PublishPauseSwitch(ISkinModel& model, ISkinModelExposure* required, const char* proxyId, Proxy& proxy)
{
    if (proxyId == nullptr || *proxyId == 0)
        return false;
    Core::CCharString id(proxyId);
    id.Append(".");
    id.Append(kPauseSwitchSuffix);
    if (required != nullptr && !(required->Contains(proxyId) && required->Contains(id.GetString())))
        return true;
    Switch* pause =
        new Switch(&proxy, &Proxy::IsPaused, &Proxy::SetPaused, nullptr, nullptr, nullptr, nullptr, nullptr);
    pause->GetWritableInfo().CopyFrom(MakePauseSwitchInfo(id.GetString()));
    return model.AddDisconnectableParam(id.GetString(), pause, required, true);
}

} // namespace Detail

// The pause switch of a published proxy, under proxyId + ".paused". The
// proxy must outlive the model's DisconnectAll.
inline bool PublishPauseSwitch(ISkinModel& model, ISkinModelExposure* required, const char* proxyId,
                               DataModel::Objects::CCaptureParamTimerProxy& proxy)
{
    return Detail::PublishPauseSwitch<CParamProxyPauseSwitch>(model, required, proxyId, proxy);
}
inline bool PublishPauseSwitch(ISkinModel& model, ISkinModelExposure* required, const char* proxyId,
                               DataModel::Objects::CConstCaptureParamTimerProxy& proxy)
{
    return Detail::PublishPauseSwitch<CConstParamProxyPauseSwitch>(model, required, proxyId, proxy);
}
template <class T, class Info>
bool PublishPauseSwitch(ISkinModel& model, ISkinModelExposure* required, const char* proxyId,
                        DataModel::TConstCaptureObjectTimerProxy<T, Info>& proxy)
{
    return Detail::PublishPauseSwitch<TObjectProxyPauseSwitch<T, Info>>(model, required, proxyId, proxy);
}

} // namespace AppEngine
} // namespace Tavrel
