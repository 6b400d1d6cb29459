#pragma once

// The two conversions between a normalised control value (a host
// automation value, a MIDI controller value divided by 127) and a parameter
// value, through a parameter's MIDI CC and automation setting: its response
// curve bends the control value, and its minimum and maximum, taken as
// positions of the parameter's position mapper, bound the travel.
//
//   low  = position(setting min), high = position(setting max)
//   ControlToParamValue(c) = value(low + (high - low) * curve(c))
//   ParamValueToControl(v) = inverse(clamp01((position(v) - low) / (high - low)))
//
// (the division is left out when high equals low or either is not a number;
// a NaN before the clamp gives 1). The control value is not clamped on the
// way in.

#include "audio/plugin/MIDICCSetting.h"
#include "datamodel/objects/ParamInfo.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

double ControlToParamValue(const DataModel::Objects::IConstParamInfo& description, const IMIDICCSetting& setting,
                           double control);

double ParamValueToControl(const DataModel::Objects::IConstParamInfo& description, const IMIDICCSetting& setting,
                           double value);

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
