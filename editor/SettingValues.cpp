/*
 * Presents single settings, each held by its owner as a getter and setter pair, as parameters that
 * the settings controls can show and edit. The Make functions build a description (type, range,
 * default) and the Create functions bind a new wrapper to the owner, then copy such a description
 * into it through one shared helper. The owner stays the place where the value lives: the wrapper
 * gets a pointer to it, so a wrapper must be disconnected before its owner goes. What a wrapper
 * reports depends on the change event it is given here.
 */
#include "editor/SettingValues.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;

namespace {

// Starts from a neutral description and overwrites type, minimum, maximum and default, so the
// name, unit and comment stay empty for every value described this way.
CParamInfo MakeInfo(DataModel::Objects::EParamType type, double minimum, double maximum, double defaultValue)
{
    // As every value's own description starts: a real parameter over 0..0
    // with empty texts.
    CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, "", "", "");
    info.SetType(type);
    info.SetMin(minimum);
    info.SetMax(maximum);
    info.SetDefault(defaultValue);
    return info;
}

// Copies the description and hands the same pointer back, so a creator can make, describe and
// return a wrapper in one expression. The copy matters because most callers pass a temporary that
// is gone once their return statement ends. The wrapper must not be null.
template <class Wrapper>
Wrapper* Described(Wrapper* wrapper, const IConstParamInfo& info)
{
    wrapper->GetWritableInfo().CopyFrom(info);
    return wrapper;
}

// A value over one getter and setter pair of the setting, without gestures
// of its own owner.
template <class Wrapper>
Wrapper* NewSettingValue(IMIDICCSetting& setting, typename Wrapper::Getter getter, typename Wrapper::Setter setter,
                         Core::IEventProvider* changed, const IConstParamInfo& info)
{
    // The argument order can be read from CreateCapturedParamValue: the first two nulls stand for
    // the begin and end capture functions, the last two for their events. Only the change event is
    // passed on, and it may be null as well.
    return Described(new Wrapper(&setting, getter, setter, nullptr, nullptr, changed, nullptr, nullptr), info);
}

} // namespace

CParamInfo MakeSwitchValueInfo() { return MakeInfo(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0); }

CParamInfo MakeCurveValueInfo()
{
    // Curves are numbered from 0, so the highest value is one less than the count: a maximum of 12
    // means 13 curves, with the linear one, 6, exactly in the middle.
    return MakeInfo(DataModel::Objects::kParamTypeInteger, 0.0, DataModel::Objects::kParamValueCurveCount - 1,
                    DataModel::Objects::kParamValueCurveLinear);
}

CParamInfo MakeChannelValueInfo(bool output)
{
    // One number serves as both minimum and default, so a disconnected output value reads channel
    // 1 and a disconnected input value reads 0.
    const double lowest = output ? 1.0 : 0.0;
    return MakeInfo(DataModel::Objects::kParamTypeInteger, lowest, kMIDICCMaxChannel, lowest);
}

CParamInfo MakeControllerNumberValueInfo()
{
    return MakeInfo(DataModel::Objects::kParamTypeInteger, 0.0, kMIDICCMaxNumber, 65.0);
}

CParamInfo MakeRefreshRateValueInfo() { return MakeInfo(DataModel::Objects::kParamTypeReal, 1.0, 500.0, 20.0); }

CMIDICCCurveValueWrapper* CreateCurveValue(IMIDICCSetting& setting, Core::IEventProvider* changed)
{
    // The wrapper type has to be spelled out: NewSettingValue mentions it only through its nested
    // Getter and Setter types, from which a compiler cannot deduce it.
    return NewSettingValue<CMIDICCCurveValueWrapper>(setting, &IMIDICCSetting::GetCurve, &IMIDICCSetting::SetCurve,
                                                     changed, MakeCurveValueInfo());
}

CMIDICCIntValueWrapper* CreateChannelValue(IMIDICCSetting& setting, bool output, Core::IEventProvider* changed)
{
    // The direction changes the description only; inputs and outputs go through the same getter
    // and setter.
    return NewSettingValue<CMIDICCIntValueWrapper>(setting, &IMIDICCSetting::GetChannel, &IMIDICCSetting::SetChannel,
                                                   changed, MakeChannelValueInfo(output));
}

CMIDICCIntValueWrapper* CreateControllerNumberValue(IMIDICCSetting& setting, Core::IEventProvider* changed)
{
    return NewSettingValue<CMIDICCIntValueWrapper>(setting, &IMIDICCSetting::GetNumber, &IMIDICCSetting::SetNumber,
                                                   changed, MakeControllerNumberValueInfo());
}

CMIDICCBoolValueWrapper* CreateMIDIEnabledValue(IMIDICCSetting& setting, Core::IEventProvider* changed)
{
    return NewSettingValue<CMIDICCBoolValueWrapper>(setting, &IMIDICCSetting::IsMIDIEnabled,
                                                    &IMIDICCSetting::SetMIDIEnabled, changed, MakeSwitchValueInfo());
}

CMIDICCBoolValueWrapper* CreateAutomationEnabledValue(IMIDICCSetting& setting, Core::IEventProvider* changed)
{
    // Differs from the MIDI switch only in its getter and setter. When both are given the
    // setting's one change event, each also reports changes made to the other.
    return NewSettingValue<CMIDICCBoolValueWrapper>(setting, &IMIDICCSetting::IsAutomationEnabled,
                                                    &IMIDICCSetting::SetAutomationEnabled, changed,
                                                    MakeSwitchValueInfo());
}

CEnableValueWrapper* CreateEnableValue(Core::IEnable& owner, Core::IEventProvider* changed)
{
    // Built directly because NewSettingValue accepts only a MIDI CC setting, while the owner here
    // is any object with an enabled flag.
    return Described(new CEnableValueWrapper(&owner, &Core::IEnable::IsEnabled, &Core::IEnable::SetEnabled, nullptr,
                                             nullptr, changed, nullptr, nullptr),
                     MakeSwitchValueInfo());
}

CDoubleValueWrapper* CreateDoubleValue(CDoubleSettingValue& value, const IConstParamInfo& info)
{
    // No change event is connected, so a SetValue made directly on `value` is not reported by this
    // wrapper; only writes through the wrapper are, even when they store the number already there.
    return Described(new CDoubleValueWrapper(&value, &CDoubleSettingValue::GetValue, &CDoubleSettingValue::SetValue,
                                             nullptr, nullptr, nullptr, nullptr, nullptr),
                     info);
}

CBoolValueWrapper* CreateBoolValue(CBoolSettingValue& value)
{
    return Described(new CBoolValueWrapper(&value, &CBoolSettingValue::GetValue, &CBoolSettingValue::SetValue, nullptr,
                                           nullptr, nullptr, nullptr, nullptr),
                     MakeSwitchValueInfo());
}

CCapturedParamValueWrapper* CreateCapturedParamValue(DataModel::Objects::CCaptureParam& parameter)
{
    typedef DataModel::Objects::CCaptureParam Param;
    // The one creator that passes capture functions and events, so a gesture on the wrapper is a
    // gesture on the parameter itself. The description is taken from the parameter at this moment
    // instead of from a Make function.
    return Described(new CCapturedParamValueWrapper(&parameter, &Param::GetValue, &Param::SetValue,
                                                    &Param::BeginCapture, &Param::EndCapture,
                                                    &parameter.GetValueChangedEvent(),
                                                    &parameter.GetBeginCaptureEvent(), &parameter.GetEndCaptureEvent()),
                     parameter.GetInfo());
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
