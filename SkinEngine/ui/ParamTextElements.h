#pragma once

#include "SkinEngine/ui/SkinUIElementFamily.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"

namespace Tavrel {
namespace AppEngine {

// The elements that show a parameter's value as text: the plain value
// text, the native edit box that sets the parameter from typed text, and
// the value text that is dragged like a knob. Each starts on the model's
// placeholder parameter and is bound in the link pass.
class CParamTextElements : public CSkinUIElementFamily
{
public:
    explicit CParamTextElements(CSkinUIElementsHandler& handler) : CSkinUIElementFamily(handler) {}
    void RegisterElementHandlers() override;

private:
    bool OnParamTextStart(const Attributes& attributes);
    bool OnParamTextEditBoxStart(const Attributes& attributes);
    bool OnParamTextControlStart(const Attributes& attributes);
    // The size of a value text: the text measured (within "width" when
    // given, never broken into words without it), given dimensions
    // replacing measured ones; the drawer follows its text in every
    // dimension not given.
    Core::C2DSize SizeParamText(Graphics::CTextDrawer& drawer, const Attributes& attributes);
};

} // namespace AppEngine
} // namespace Tavrel
