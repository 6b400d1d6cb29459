#pragma once

#include "SkinEngine/ui/SkinUIElementFamily.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"

namespace Tavrel {
namespace AppEngine {

// The elements that show or edit one model parameter with images or with
// invisible hit areas (buttons, switches, menu buttons, knobs, sliders and
// meters), and the plain picture, IMAGE.
//
// Each control is made on the model's placeholder parameter and bound to
// the parameter its "param_id" names in the link pass; a closed skin puts
// it back on the placeholder. Sizes come from the images unless the
// element gives them; the invisible forms take the size they are given,
// a side not given following the layout.
class CParamControlElements : public CSkinUIElementFamily
{
public:
    explicit CParamControlElements(CSkinUIElementsHandler& handler) : CSkinUIElementFamily(handler) {}
    void RegisterElementHandlers() override;

private:
    bool OnImageStart(const Attributes& attributes);
    bool OnImageParamButtonStart(const Attributes& attributes);
    bool OnInvisibleParamButtonStart(const Attributes& attributes);
    bool OnImageParamToggleSwitchStart(const Attributes& attributes);
    bool OnInvisibleParamToggleSwitchStart(const Attributes& attributes);
    bool OnImageParamMenuButtonStart(const Attributes& attributes);
    bool OnInvisibleParamMenuButtonStart(const Attributes& attributes);
    bool OnImageParamKnobStart(const Attributes& attributes);
    bool OnImageParamSliderStart(const Attributes& attributes);
    bool OnImageParamMeterStart(const Attributes& attributes);
    bool OnImageParamLinearMeterStart(const Attributes& attributes);
    // What the two parameter buttons share after their connection: the
    // loop flag, the control's attributes, and with an id the pushed state
    // and the loop flag published.
    template <class Button>
    bool SetupLoopingButton(Button& button, const Attributes& attributes);
    template <class Menu>
    bool SetupParamMenu(Menu& menu, const Attributes& attributes);
    // The bar, lit part and thumb images of a slider or linear meter (the
    // first `states` states of each), its margins and its size.
    template <class Drawer>
    void LoadLinearImages(Drawer& graphics, const Attributes& attributes, int states);
};

} // namespace AppEngine
} // namespace Tavrel
