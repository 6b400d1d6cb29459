#pragma once

#include "SkinEngine/ui/SkinUIElementFamily.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"

namespace Tavrel {
namespace AppEngine {

// The native parameter controls: SYSTEM_PARAM_CHECKBOX and
// SYSTEM_PARAM_DROPDOWN_LIST, each bound to the parameter its id names.
class CSystemControlElements : public CSkinUIElementFamily
{
public:
    explicit CSystemControlElements(CSkinUIElementsHandler& handler) : CSkinUIElementFamily(handler) {}
    void RegisterElementHandlers() override;

private:
    bool OnSystemParamCheckBoxStart(const Attributes& attributes);
    bool OnSystemParamDropDownListStart(const Attributes& attributes);
};

} // namespace AppEngine
} // namespace Tavrel
