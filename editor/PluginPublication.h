#pragma once

// The plug-in core's objects made visible in one skin model under fixed
// dotted names, so that the model elements, scripts and widgets of a skin or
// of the plug-in's model file bind to them by id:
//
//   dsp.sample_rate, dsp.max_block_size, dsp.connected_inputs_count,
//   dsp.connected_outputs_count, dsp.input_busses_count,
//   dsp.output_busses_count                      processing values, read-only
//   dsp.input<i>, dsp.output<i>, dsp.private_output<i>          parameters
//   dsp.input_curve<i>, dsp.output_curve<i>, dsp.input_string<i>,
//   dsp.output_string<i>, dsp.input_surface<i>, dsp.output_surface<i>,
//   dsp.input_property<i>, dsp.output_property<i>       the other objects
//   <each dsp. entry above but the processing values>.paused      its pause
//   midi.last_message (its refresh period), midi.last_message.channel,
//   midi.last_message.cc                       the last control change
//   midi.input<i>.channel/.cc/.min/.max/.enabled, and the same for
//   midi.output<i>                              the MIDI CC settings
//
// with i counted from 0 over what the core reports (input parameter 0 is
// "Bypass"). The inputs are writable, the outputs read-only; nothing the
// core owns is handed to the skin: every object is a timer proxy on the
// model's timer provider that mirrors its source, so the skin reads the core
// only on its own refresh timer. What the model is given becomes the model's
// and dies with it; the core must outlive the model's contents.
//
// Runs on the thread that builds the model; it reads the core's tables
// (counts and elements) without locking.

#include "SkinEngine/reader/SkinModel.h"
#include "SkinEngine/reader/SkinModelExposure.h"
#include "audio/plugin/GUIConnections.h"
#include "foundation/core/Command.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

// Publishes every name of the list above that `requiredIds` contains (null:
// every name) and whose source exists; a name left out also leaves out its
// pause switch. midi.last_message is there whenever the core has a MIDI
// controller. The hooks (each may be null) run when a published object
// announces a change:
// - onInputChanged: any input object or MIDI CC setting value;
// - onNonTriggerInputChanged: the same but for input parameters of type
//   trigger;
// - onInputCCSettingChanged, onOutputCCSettingChanged: a value of an input,
//   respectively output, MIDI CC setting.
// A proxy announces a change of its source on its next refresh, and a value
// the skin sets through a writable one at once. With `pollSources` the
// parameter proxies read their sources on every refresh (for sources that
// change without announcing it).
//
// Each MIDI CC setting belongs to the parameter of its index: where the
// core reports more settings than parameters (or fewer), only as many as
// both have are published, and the model's log gets one warning for that
// family.
void PublishPluginObjects(const IPluginGUIConnections& connections, AppEngine::ISkinModel& model,
                          AppEngine::ISkinModelExposure* requiredIds, Core::ICommand* onInputChanged,
                          Core::ICommand* onNonTriggerInputChanged, Core::ICommand* onInputCCSettingChanged,
                          Core::ICommand* onOutputCCSettingChanged, bool pollSources);

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
