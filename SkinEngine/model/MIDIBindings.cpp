/*
 * Describes the channel, controller number, limits and switch of a MIDI setting, plus the last
 * message received, and registers them in a skin model. For a setting, each required property
 * takes the same path: an id joined from the prefix, a wrapper over one getter and setter pair, a
 * description copied into it, then PublishUnderProxy, which gives wrapper and timer proxy to the
 * model. The message record goes the other way round: one timer proxy is made first, and the
 * channel and number wrappers read from it. The order of registration matters, because the model
 * destroys what it was given later first.
 */
#include "SkinEngine/model/MIDIBindings.h"

#include "SkinEngine/model/ProcessingBindings.h"
#include "datamodel/objects/EnumerationTexts.h"
#include "datamodel/objects/ParamValueToText.h"
#include "datamodel/proxies/ParamTimerProxy.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Destroy.h"
#include "foundation/runtime/InterfaceObject.h"

namespace Tavrel {
namespace AppEngine {

using Audio::Plugin::CConstMIDICCMessageTimerProxy;
using Audio::Plugin::IConstMIDICCMessage;
using Audio::Plugin::IMIDICCSetting;
using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::IConstParamInfo;

namespace {

const char* const kLastMessageId = "midi.last_message";

// A null text counts as empty, so a null name with " CC" yields just " CC". The string is returned
// by value: its GetString() pointer holds only while the result lives, which is why the callers
// below keep ids in locals.
Core::CCharString Join(const char* text, const char* suffix)
{
    Core::CCharString joined(text != nullptr ? text : "");
    joined.Append(suffix);
    return joined;
}

// The lower bound is fixed at 0 and the value text is formatted without decimals, so only the
// upper bound, the default and the name suffix differ between callers.
CParamInfo MakeNumberInfo(const char* paramName, const char* suffix, double maximum, double defaultValue)
{
    return CParamInfo(DataModel::Objects::kParamTypeInteger, 0.0, maximum, defaultValue,
                      Join(paramName, suffix).GetString(), "", "", new CParamValueToText("%.0f", false, "{value}"));
}

// The list only refers to an array made by the caller and copying it copies no elements, so the
// options must not be kept beyond the publishing call.
struct SProxyOptions
{
    std::initializer_list<Core::ICommand*> hooks;
    bool poll;
};

// Adopts the wrapper and registers a parameter timer proxy over it under
// the id; the adapter goes in first, so the model destroys the proxy first,
// and the hooks after it, so their connections go before the proxy.
bool PublishUnderProxy(ISkinModel& model, ISkinModelExposure* required, const char* id,
                       CParamFaces::Disconnectable* wrapper, const SProxyOptions& options)
{
    // From here the model owns the wrapper whatever the registration returns, so a caller must not
    // delete it after a false result.
    model.AdoptObject(new CoreUtilities::TDestroyAdapter<CParamFaces::Disconnectable>(wrapper));
    auto* proxy = new DataModel::Objects::CCaptureParamTimerProxy(wrapper, model.GetTimerProvider());
    proxy->SetPolling(options.poll);
    const bool result = model.AddParamTimerProxy(id, proxy, required, true);
    for (Core::ICommand* hook : options.hooks)
        HookToModel(model, proxy->GetValueChangedEvent(), hook);
    return result;
}

// One flag picks the getter and the setter together, so a limit cannot read the maximum and write
// the minimum. The description is left unset: each caller has to fill it through GetWritableInfo()
// before handing the wrapper on.
CMIDICCLimitWrapper* NewLimitWrapper(IMIDICCSetting& setting, bool maximum)
{
    return new CMIDICCLimitWrapper(&setting, maximum ? &IMIDICCSetting::GetMax : &IMIDICCSetting::GetMin,
                                   maximum ? &IMIDICCSetting::SetMax : &IMIDICCSetting::SetMin, nullptr, nullptr,
                                   &setting.GetChangedEvent(), nullptr, nullptr);
}

// Asked before a wrapper is made, so nothing is allocated for an id the model does not require.
bool Required(ISkinModelExposure* required, const char* id) { return required == nullptr || required->Contains(id); }

} // namespace

// The range starts at 0, which is also the default, one below the 1 to 16 used for the channel of
// the last message.
CParamInfo MakeMIDIChannelInfo(const char* paramName)
{
    return MakeNumberInfo(paramName, " Channel", Audio::Plugin::kMIDICCMaxChannel, 0.0);
}

// For a parameter named "Gain" this gives "Gain CC" with default 65. The default is the same for
// all parameters and independent of the setting's current number.
CParamInfo MakeMIDINumberInfo(const char* paramName)
{
    return MakeNumberInfo(paramName, " CC", Audio::Plugin::kMIDICCMaxNumber, 65.0);
}

CParamInfo MakeMIDIEnabledInfo(const char* paramName)
{
    return CParamInfo(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0, Join(paramName, " Enabled").GetString(), "",
                      "", new CEnumToText("Off;On", 0));
}

// Only the name changes; range and default stay those of the parameter. With a range of -12 to 12
// and default 0, the "max" description still defaults to 0, whereas CreateMIDILimitWrapper gives
// it 12.
CParamInfo MakeMIDILimitInfo(const IConstParamInfo& paramInfo, bool maximum)
{
    CParamInfo info(paramInfo);
    info.SetName(Join(paramInfo.GetName(), maximum ? " max" : " min").GetString());
    return info;
}

// Here the parameter's name is kept without a suffix, and the default moves to the end of the
// range that the limit stands for.
CMIDICCLimitWrapper* CreateMIDILimitWrapper(IMIDICCSetting& setting, const IConstParamInfo& paramInfo, bool maximum)
{
    CMIDICCLimitWrapper* wrapper = NewLimitWrapper(setting, maximum);
    CParamInfo info(paramInfo);
    info.SetDefault(maximum ? paramInfo.GetMax() : paramInfo.GetMin());
    wrapper->GetWritableInfo().CopyFrom(info);
    return wrapper;
}

// The minimum doubles as the default, so a range of 1 to 16 starts at 1. The wrapper keeps a
// pointer to the message, which must therefore outlive it.
CMIDIMessageNumberWrapper* CreateMIDIMessageWrapper(IConstMIDICCMessage& message, bool channel, double minimum,
                                                    double maximum)
{
    CMIDIMessageNumberWrapper* wrapper = new CMIDIMessageNumberWrapper(
        &message, channel ? &IConstMIDICCMessage::GetChannel : &IConstMIDICCMessage::GetNumber,
        &message.GetChangedEvent(), nullptr, nullptr);
    wrapper->GetWritableInfo().CopyFrom(CParamInfo(DataModel::Objects::kParamTypeInteger, minimum, maximum, minimum,
                                                   channel ? "Channel" : "CC", "", ""));
    return wrapper;
}

// An empty or null prefix is refused before anything is created. A property that is not required
// is skipped and does not make the result false.
bool PublishMIDICCSetting(ISkinModel& model, ISkinModelExposure* required, const char* prefix, IMIDICCSetting& setting,
                          const IConstParamInfo& paramInfo, std::initializer_list<Core::ICommand*> hooks,
                          bool pollSource)
{
    if (prefix == nullptr || *prefix == 0)
        return false;
    const SProxyOptions options = {hooks, pollSource};
    const char* name = paramInfo.GetName();
    Core::IEventProvider* changed = &setting.GetChangedEvent();
    bool result = true;

    const Core::CCharString channelId = Join(prefix, ".channel");
    if (Required(required, channelId.GetString()))
    {
        auto* wrapper = new CMIDICCNumberWrapper(&setting, &IMIDICCSetting::GetChannel, &IMIDICCSetting::SetChannel,
                                                 nullptr, nullptr, changed, nullptr, nullptr);
        wrapper->GetWritableInfo().CopyFrom(MakeMIDIChannelInfo(name));
        // The call stands left of && so that it runs even after an earlier failure: one refused
        // property makes the result false but does not keep the others from being published.
        result = PublishUnderProxy(model, required, channelId.GetString(), wrapper, options) && result;
    }
    const Core::CCharString numberId = Join(prefix, ".cc");
    if (Required(required, numberId.GetString()))
    {
        auto* wrapper = new CMIDICCNumberWrapper(&setting, &IMIDICCSetting::GetNumber, &IMIDICCSetting::SetNumber,
                                                 nullptr, nullptr, changed, nullptr, nullptr);
        wrapper->GetWritableInfo().CopyFrom(MakeMIDINumberInfo(name));
        result = PublishUnderProxy(model, required, numberId.GetString(), wrapper, options) && result;
    }
    // With the prefix "midi.input0" this yields "midi.input0.min" first and "midi.input0.max"
    // second.
    for (const bool maximum : {false, true})
    {
        const Core::CCharString id = Join(prefix, maximum ? ".max" : ".min");
        if (!Required(required, id.GetString()))
            continue;
        CMIDICCLimitWrapper* wrapper = NewLimitWrapper(setting, maximum);
        wrapper->GetWritableInfo().CopyFrom(MakeMIDILimitInfo(paramInfo, maximum));
        result = PublishUnderProxy(model, required, id.GetString(), wrapper, options) && result;
    }
    const Core::CCharString enabledId = Join(prefix, ".enabled");
    if (Required(required, enabledId.GetString()))
    {
        auto* wrapper =
            new CMIDICCSwitchWrapper(&setting, &IMIDICCSetting::IsMIDIEnabled, &IMIDICCSetting::SetMIDIEnabled, nullptr,
                                     nullptr, changed, nullptr, nullptr);
        wrapper->GetWritableInfo().CopyFrom(MakeMIDIEnabledInfo(name));
        result = PublishUnderProxy(model, required, enabledId.GetString(), wrapper, options) && result;
    }
    return result;
}

bool PublishMIDILastMessage(ISkinModel& model, ISkinModelExposure* required, const IConstMIDICCMessage& message)
{
    // The proxy takes the timer provider by reference, so a null one has to be turned away before
    // the dereference.
    if (model.GetTimerProvider() == nullptr)
        return false;
    const Core::CCharString channelId = Join(kLastMessageId, ".channel");
    const Core::CCharString numberId = Join(kLastMessageId, ".cc");

    auto* proxy = new CConstMIDICCMessageTimerProxy(message, *model.GetTimerProvider());
    // Adopted before the wrappers that read from the proxy are registered, so the proxy outlasts
    // them when the model is torn down.
    model.AdoptObject(new CoreUtilities::TDestroyAdapter<CConstMIDICCMessageTimerProxy>(proxy));
    // The dictionary gets this separate entry, which merely exposes the proxy's refresh interface;
    // the proxy itself stays owned through the adapter above.
    auto* entry = new Runtime::CDynamicObject(1);
    Runtime::AddInterface<Core::IRefreshTime>(*entry, proxy);
    bool result = model.GetObjectsDictionary().AddObject(kLastMessageId, entry, true);
    if (Required(required, channelId.GetString()))
        result = model.AddDisconnectableConstParam(channelId.GetString(),
                                                   CreateMIDIMessageWrapper(*proxy, true, 1.0, 16.0), required, true) &&
                 result;
    if (Required(required, numberId.GetString()))
        result = model.AddDisconnectableConstParam(
                     numberId.GetString(), CreateMIDIMessageWrapper(*proxy, false, 0.0, 127.0), required, true) &&
                 result;
    return result;
}

} // namespace AppEngine
} // namespace Tavrel
