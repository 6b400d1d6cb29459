#pragma once

// The MIDI control settings of the plug-in's parameters and the last
// control change received, published into a skin model as parameters, so
// that skins, the MIDI setup dialog and the settings page show and edit them
// with ordinary widgets.
//
// A setting's five properties, under its prefix ("midi.input0",
// "midi.output3") followed by ".channel", ".cc", ".min", ".max" and
// ".enabled", are wrappers over the setting that the skin sees through a
// parameter timer proxy on the model's refresh timer: a setting changed on
// another thread (its event fires there) only flags the proxies, and the
// skin hears of it on the next tick. The setting's one change event covers
// all its properties, so all five announce whenever any of them changes.
// The wrappers pass written numbers on truncated and unclamped; the setting
// refuses channels and controller numbers it cannot hold.
//
// "midi.last_message.channel" and "midi.last_message.cc" are read-only
// wrappers over a timer proxy of the message record, owned by the model;
// the proxy's refresh period is the dynamic object "midi.last_message",
// which is always there, so that a skin or model can set it whatever else
// it requires.
//
// Each other object is created only when the model requires its id (a null
// set requires everything). The settings and the message record must
// outlive the model's contents.

#include "SkinEngine/reader/SkinModel.h"
#include "audio/plugin/MIDICCMessage.h"
#include "audio/plugin/MIDICCSetting.h"
#include "datamodel/binding/CaptureValueWrapper.h"
#include "foundation/system/MTEventProvider.h"

#include <initializer_list>

namespace Tavrel {
namespace AppEngine {

typedef DataModel::TCaptureValueWrapper<Audio::Plugin::IMIDICCSetting, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, int, int, System::CMTEventProvider>
    CMIDICCNumberWrapper;
typedef DataModel::TCaptureValueWrapper<Audio::Plugin::IMIDICCSetting, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, double, double, System::CMTEventProvider>
    CMIDICCLimitWrapper;
typedef DataModel::TCaptureValueWrapper<Audio::Plugin::IMIDICCSetting, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, bool, bool, System::CMTEventProvider>
    CMIDICCSwitchWrapper;
typedef DataModel::TConstCaptureValueWrapper<Audio::Plugin::IConstMIDICCMessage, DataModel::Objects::IConstParamInfo,
                                             DataModel::Objects::CParamInfo, int, Core::CEventProvider>
    CMIDIMessageNumberWrapper;

// The descriptions of a setting's properties; `paramName` is the name of the
// parameter the setting belongs to, `paramInfo` its description.
DataModel::Objects::CParamInfo MakeMIDIChannelInfo(const char* paramName);
DataModel::Objects::CParamInfo MakeMIDINumberInfo(const char* paramName);
DataModel::Objects::CParamInfo MakeMIDIEnabledInfo(const char* paramName);
// A copy of the parameter's description named paramName + " min" or " max".
DataModel::Objects::CParamInfo MakeMIDILimitInfo(const DataModel::Objects::IConstParamInfo& paramInfo, bool maximum);

// The minimum or maximum of a setting as the setup dialogs bind it: the
// parameter's description with the parameter's minimum or maximum as
// default. The caller owns the wrapper.
CMIDICCLimitWrapper* CreateMIDILimitWrapper(Audio::Plugin::IMIDICCSetting& setting,
                                            const DataModel::Objects::IConstParamInfo& paramInfo, bool maximum);
// The channel or controller number of a message record, described with the
// given range. The caller owns the wrapper.
CMIDIMessageNumberWrapper* CreateMIDIMessageWrapper(Audio::Plugin::IConstMIDICCMessage& message, bool channel,
                                                    double minimum, double maximum);

// The five properties of one setting under `prefix`. Each property's proxy
// runs the hooks (null entries are skipped) when it announces a change, and
// reads the setting on every tick when `pollSource` is set.
bool PublishMIDICCSetting(ISkinModel& model, ISkinModelExposure* required, const char* prefix,
                          Audio::Plugin::IMIDICCSetting& setting, const DataModel::Objects::IConstParamInfo& paramInfo,
                          std::initializer_list<Core::ICommand*> hooks = {}, bool pollSource = false);
// The last message received, through a timer proxy on the model's timer
// (which the model needs for this).
bool PublishMIDILastMessage(ISkinModel& model, ISkinModelExposure* required,
                            const Audio::Plugin::IConstMIDICCMessage& message);

} // namespace AppEngine
} // namespace Tavrel
