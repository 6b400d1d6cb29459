#pragma once

// The values the settings UI edits, as parameters that native and light
// parameter controls show: one getter and setter pair of a plain settings
// object presented as a writable capture parameter (the binding templates
// of datamodel/binding/CaptureValueWrapper.h). The control setup dialog
// and the settings panes make them through the creators below, which give
// each value its description.
//
// Conversions between the owner's value and the parameter's double:
// - doubles pass unchanged;
// - ints (a MIDI channel or controller number) read exactly and are written
//   truncated toward zero (15.9 stores 15, -0.5 stores 0);
// - the response curve reads as an unsigned number and is written truncated
//   (12.7 stores curve 12);
// - bools read 0 or 1 and are written true for every value other than 0
//   (0.5 and -1 store true, NaN stores false).
// The owner's setter decides what it keeps: a MIDI CC setting refuses a
// channel or a controller number outside its range.
//
// Notifications: a value given its owner's change event reports exactly the
// owner's notifications (a MIDI CC setting's fire only on a real change); a
// value given none reports every SetValue, changed or not. The values
// without capture functions bracket a gesture with their own flag and
// events; the captured-parameter value begins and ends the parameter's own
// gesture and relays its events.
//
// Every creator returns a new value the caller owns (normally handed to a
// model, which disconnects it before the owner goes). After Disconnect a
// value reads its description's default.

#include "SkinEngine/model/MIDIBindings.h"
#include "audio/plugin/MIDICCSetting.h"
#include "datamodel/binding/CaptureValueWrapper.h"
#include "datamodel/capture/CapturedParam.h"
#include "datamodel/objects/ParamInfo.h"
#include "foundation/core/Enable.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/Value.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

typedef Core::TValue<double, Core::CEventProvider> CDoubleSettingValue;
typedef Core::TValue<bool, Core::CEventProvider> CBoolSettingValue;

typedef DataModel::TCaptureValueWrapper<CDoubleSettingValue, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, double, double>
    CDoubleValueWrapper;
typedef DataModel::TCaptureValueWrapper<CBoolSettingValue, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, bool, bool>
    CBoolValueWrapper;
typedef DataModel::TCaptureValueWrapper<Core::IEnable, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, bool, bool>
    CEnableValueWrapper;
typedef DataModel::TCaptureValueWrapper<DataModel::Objects::CCaptureParam, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, double, double>
    CCapturedParamValueWrapper;
// The response curve of a MIDI CC setting.
typedef DataModel::TCaptureValueWrapper<IMIDICCSetting, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, unsigned, int>
    CMIDICCCurveValueWrapper;
// The channel and controller number, the two switches, the minimum and
// maximum of a MIDI CC setting: the instances the skin model publishes.
typedef AppEngine::CMIDICCNumberWrapper CMIDICCIntValueWrapper;
typedef AppEngine::CMIDICCSwitchWrapper CMIDICCBoolValueWrapper;
typedef AppEngine::CMIDICCLimitWrapper CMIDICCDoubleValueWrapper;

// Descriptions (type, minimum, maximum, default; no name, unit or comment).
// A switch: boolean 0, 1, 0.
DataModel::Objects::CParamInfo MakeSwitchValueInfo();
// A response curve: integer 0, 12, 6 (linear).
DataModel::Objects::CParamInfo MakeCurveValueInfo();
// A MIDI channel: integer, 1 (an output sends on a real channel) or 0 (an
// input also listens on every channel) to 16, the minimum as default.
DataModel::Objects::CParamInfo MakeChannelValueInfo(bool output);
// A controller number: integer 0, 127, 65.
DataModel::Objects::CParamInfo MakeControllerNumberValueInfo();
// The output data refresh rate in Hz: real 1, 500, 20.
DataModel::Objects::CParamInfo MakeRefreshRateValueInfo();

// The values of a MIDI CC setting. `changed` is the event the value follows
// (the setting's GetChangedEvent, or null for a value that reports only its
// own changes).
CMIDICCCurveValueWrapper* CreateCurveValue(IMIDICCSetting& setting, Core::IEventProvider* changed);
CMIDICCIntValueWrapper* CreateChannelValue(IMIDICCSetting& setting, bool output, Core::IEventProvider* changed);
CMIDICCIntValueWrapper* CreateControllerNumberValue(IMIDICCSetting& setting, Core::IEventProvider* changed);
CMIDICCBoolValueWrapper* CreateMIDIEnabledValue(IMIDICCSetting& setting, Core::IEventProvider* changed);
CMIDICCBoolValueWrapper* CreateAutomationEnabledValue(IMIDICCSetting& setting, Core::IEventProvider* changed);
// The minimum and maximum follow the setting: AppEngine::CreateMIDILimitWrapper.

// An enabled flag (MIDI learn, a control's or link's enabled state) as a
// switch; `changed` is normally the owner's enabled-changed event.
CEnableValueWrapper* CreateEnableValue(Core::IEnable& owner, Core::IEventProvider* changed);
// A plain double or bool setting, reporting only its own changes, with the
// given description.
CDoubleValueWrapper* CreateDoubleValue(CDoubleSettingValue& value, const DataModel::Objects::IConstParamInfo& info);
CBoolValueWrapper* CreateBoolValue(CBoolSettingValue& value);
// A stand-alone parameter with its own gestures and events, described as it
// is.
CCapturedParamValueWrapper* CreateCapturedParamValue(DataModel::Objects::CCaptureParam& parameter);

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
