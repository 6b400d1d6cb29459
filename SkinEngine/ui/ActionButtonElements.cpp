// The action button elements: buttons that run a model action.
// IMAGE_ACTION_BUTTON is drawn from the images of its states,
// INVISIBLE_ACTION_BUTTON draws nothing (a clickable area over a picture),
// SYSTEM_ACTION_BUTTON is the platform's push button.
//
// Each starts on the model's missing action and is bound to the named one
// in the link pass ("action", else "action_id"); a closed skin puts the
// missing action back. Running the action is an edit gesture of the whole
// skin.

#include "SkinEngine/ui/SkinUIElementsHandler.h"

#include "SkinEngine/ui/ElementAttributes.h"
#include "foundation/core/Command.h"
#include "gui/DefaultButtonManager.h"
#include "gui/widgets/ActionButtons.h"
#include "gui/widgets/SystemButton.h"

#include <algorithm>

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;
using namespace ElementAttributes;

namespace {

// What the two light buttons do alike once made: the pushed state under
// the id, when the action runs, the placement, and the skin following the
// button's gesture.
template <class Button>
bool PlaceLightActionButton(CSkinUIElementsHandler& handler, Button* button,
                            const Containers::IConstNamedAttributes& attributes, const Core::C2DSize& size,
                            bool fitWidth, bool fitHeight)
{
    const bool published = handler.PublishPushedState(button->GetPushableState(), attributes);
    // Only the exact word runs the action at the press.
    button->GetUserControl().SetExecuteOnMouseDown(Is(attributes, "execute_on_mouse_down", "true"));
    const bool placed = handler.PlaceLightWidget(button, attributes, true, size, fitWidth, fitHeight, true, 1);
    handler.GetSkin().AddCaptureSource(&button->GetActionControl());
    return placed && published;
}

} // namespace

void CSkinUIElementsHandler::RegisterActionButtonElementHandlers()
{
    AddStart("IMAGE_ACTION_BUTTON", &CSkinUIElementsHandler::OnImageActionButtonBegin);
    AddEnd("IMAGE_ACTION_BUTTON", &CSkinUIElementsHandler::OnWidgetEnd);
    AddStart("INVISIBLE_ACTION_BUTTON", &CSkinUIElementsHandler::OnInvisibleActionButtonBegin);
    AddEnd("INVISIBLE_ACTION_BUTTON", &CSkinUIElementsHandler::OnWidgetEnd);
    AddStart("SYSTEM_ACTION_BUTTON", &CSkinUIElementsHandler::OnSystemActionButtonBegin);
    AddEnd("SYSTEM_ACTION_BUTTON", &CSkinUIElementsHandler::OnWidgetEnd);
}

bool CSkinUIElementsHandler::OnImageActionButtonBegin(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* button = new DataModel::GUIWidgets::CGUIImageActionButton(Model().GetMissingAction());
    ConnectAction(button->GetActionControl(), attributes);
    LoadStateImages(button->GetWidgetGraphics().GetCatalog(), attributes);
    button->GetWidgetGraphics().FitSizeToImages();
    return PlaceLightActionButton(*this, button, attributes, button->GetWidgetGraphics().GetSize(), false, false);
}

bool CSkinUIElementsHandler::OnInvisibleActionButtonBegin(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* button = new DataModel::GUIWidgets::CGUIInvisibleActionButton(Model().GetMissingAction());
    ConnectAction(button->GetActionControl(), attributes);
    // -1 leaves the side to the layout; any other negative size is a
    // zero-sized side that is set all the same.
    const int width = CNamedAttributesUtilities::GetInt(attributes, "width", -1);
    const int height = CNamedAttributesUtilities::GetInt(attributes, "height", -1);
    const Core::C2DSize size(std::max(0, width), std::max(0, height));
    return PlaceLightActionButton(*this, button, attributes, size, width == -1, height == -1);
}

bool CSkinUIElementsHandler::OnSystemActionButtonBegin(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* button = new DataModel::GUIWidgets::CGUISysActionButton(Model().GetMissingAction());
    ConnectAction(button->GetActionControl(), attributes);

    // The window the button shows in: the innermost open widget's, else the
    // skin's root window.
    GUI::IWindow* window = GetCurrentHost().window;
    GUI::CDefaultButtonManager* buttons = window != nullptr ? window->GetDefaultButtonManager() : nullptr;
    if (buttons != nullptr)
    {
        // The focused button becomes the window's default one.
        buttons->AddButton(button);
        // The window may outlive the skin: the button leaves its manager
        // before it goes.
        typedef Core::TArgCommand<GUI::CDefaultButtonManager, GUI::IButton*> CRemoveButton;
        m_skin->AddCloseCommand(new Core::TArgCommandWrapper<CRemoveButton>(
            buttons, &GUI::CDefaultButtonManager::RemoveButton, static_cast<GUI::IButton*>(button), false));
    }
    if (Is(attributes, "default_button", "true"))
    {
        if (buttons != nullptr)
            buttons->SetDefaultButton(button);
        else
            button->SetDefault(true);
    }

    const bool placed = PlaceNativeWidget(button, attributes);
    m_skin->AddCaptureSource(&button->GetActionControl());
    return placed;
}

} // namespace AppEngine
} // namespace Tavrel
