#pragma once

#include "SkinEngine/ui/SkinUIElementFamily.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"

namespace Tavrel {
namespace AppEngine {

// The action button elements: buttons that run a model action.
// IMAGE_ACTION_BUTTON is drawn from the images of its states,
// INVISIBLE_ACTION_BUTTON draws nothing (a clickable area over a picture),
// SYSTEM_ACTION_BUTTON is the platform's push button.
//
// Each starts on the model's missing action and is bound to the named one
// in the link pass ("action", else "action_id"); a closed skin puts the
// missing action back. Running the action is an edit gesture of the whole
// skin.
class CActionButtonElements : public CSkinUIElementFamily
{
public:
    explicit CActionButtonElements(CSkinUIElementsHandler& handler) : CSkinUIElementFamily(handler) {}
    void RegisterElementHandlers() override;

private:
    bool OnImageActionButtonBegin(const Attributes& attributes);
    bool OnInvisibleActionButtonBegin(const Attributes& attributes);
    bool OnSystemActionButtonBegin(const Attributes& attributes);
};

} // namespace AppEngine
} // namespace Tavrel
