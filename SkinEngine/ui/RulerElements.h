#pragma once

#include "SkinEngine/ui/SkinUIElementFamily.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"

namespace Tavrel {
namespace AppEngine {

// The elements that draw a parameter's range rather than its value: the
// ruler, labels of values along a scale beside a slider, knob or graph, and
// the colour scale, a gradient over the range. Both follow the description
// of the parameter named by "param_info_id", and the placeholder's until
// the link pass binds it.
class CRulerElements : public CSkinUIElementFamily
{
public:
    explicit CRulerElements(CSkinUIElementsHandler& handler) : CSkinUIElementFamily(handler) {}
    void RegisterElementHandlers() override;

private:
    bool OnRulerStart(const Attributes& attributes);
    bool OnColorScaleStart(const Attributes& attributes);
};

} // namespace AppEngine
} // namespace Tavrel
