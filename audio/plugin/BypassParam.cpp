/*
 * Describes the on/off bypass switch by building a complete boolean record first and then
 * assigning it over the caller's object in one step.
 */
#include "audio/plugin/BypassParam.h"

#include "datamodel/objects/EnumerationTexts.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

const char* const kBypassParamName = "Bypass";

void BuildBypassParamInfo(DataModel::Objects::CParamInfo& info)
{
    DataModel::Objects::CParamInfo bypass(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0, kBypassParamName, "", "",
                                          new DataModel::Objects::CEnumToText("Off;On", 0));
    info = bypass;
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
