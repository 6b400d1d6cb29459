#pragma once

#include "SkinEngine/ui/SkinUIElementFamily.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"

namespace Tavrel {
namespace AppEngine {

// The pads: widgets that drive several parameters from one pointer
// position. The scratch pad and the image joystick drag x and y and turn z;
// the XY pad follows the pointer with x and y; the zoom selector draws a
// selection that sets zooms and offsets. Every axis starts on the model's
// placeholder parameter and is bound only when the element names its
// parameter; an axis left unbound stays on the placeholder.
class CPadElements : public CSkinUIElementFamily
{
public:
    explicit CPadElements(CSkinUIElementsHandler& handler) : CSkinUIElementFamily(handler) {}
    void RegisterElementHandlers() override;

private:
    bool OnScratchPadStart(const Attributes& attributes);
    bool OnJoystickStart(const Attributes& attributes);
    bool OnXYParamPadStart(const Attributes& attributes);
    bool OnXYZoomSelectPadStart(const Attributes& attributes);
    // The warning of a pad that names none of its parameters: the element's
    // name followed by `suffix`.
    void WarnNotConnected(const char* suffix);
};

} // namespace AppEngine
} // namespace Tavrel
