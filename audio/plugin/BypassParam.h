#pragma once

// The "Bypass" parameter that the plug-in core puts in front of its filter's
// own parameters: input parameter 0 of every core, filter parameter i being
// core parameter i + 1.

#include "datamodel/objects/ParamInfo.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

extern const char* const kBypassParamName;

// Boolean, 0 to 1, default 0 (off), no unit or comment, shown as "Off" and
// "On".
void BuildBypassParamInfo(DataModel::Objects::CParamInfo& info);

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
