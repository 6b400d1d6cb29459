#include "SkinEngine/ui/ActionButtonElements.h"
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

void CActionButtonElements::RegisterElementHandlers()
{
    static const TWidgetElement<CActionButtonElements> kElements[] = {
        {"IMAGE_ACTION_BUTTON", &CActionButtonElements::OnImageActionButtonBegin},
        {"INVISIBLE_ACTION_BUTTON", &CActionButtonElements::OnInvisibleActionButtonBegin},
        {"SYSTEM_ACTION_BUTTON", &CActionButtonElements::OnSystemActionButtonBegin},
    };
    AddWidgetElements(kElements);
}

bool CActionButtonElements::OnImageActionButtonBegin(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    auto* button = new DataModel::GUIWidgets::CGUIImageActionButton(m_handler.Model().GetMissingAction());
    m_handler.ConnectAction(button->GetActionControl(), attributes);
    m_handler.LoadStateImages(button->GetWidgetGraphics().GetCatalog(), attributes);
    button->GetWidgetGraphics().FitSizeToImages();
    return PlaceLightActionButton(m_handler, button, attributes, button->GetWidgetGraphics().GetSize(), false, false);
}

bool CActionButtonElements::OnInvisibleActionButtonBegin(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    auto* button = new DataModel::GUIWidgets::CGUIInvisibleActionButton(m_handler.Model().GetMissingAction());
    m_handler.ConnectAction(button->GetActionControl(), attributes);
    // -1 leaves the side to the layout; any other negative size is a
    // zero-sized side that is set all the same.
    const int width = CNamedAttributesUtilities::GetInt(attributes, "width", -1);
    const int height = CNamedAttributesUtilities::GetInt(attributes, "height", -1);
    const Core::C2DSize size(std::max(0, width), std::max(0, height));
    return PlaceLightActionButton(m_handler, button, attributes, size, width == -1, height == -1);
}

bool CActionButtonElements::OnSystemActionButtonBegin(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    auto* button = new DataModel::GUIWidgets::CGUISysActionButton(m_handler.Model().GetMissingAction());
    m_handler.ConnectAction(button->GetActionControl(), attributes);

    // The window the button shows in: the innermost open widget's, else the
    // skin's root window.
    GUI::IWindow* window = m_handler.GetCurrentHost().window;
    GUI::CDefaultButtonManager* buttons = window != nullptr ? window->GetDefaultButtonManager() : nullptr;
    if (buttons != nullptr)
    {
        // The focused button becomes the window's default one.
        buttons->AddButton(button);
        // The window may outlive the skin: the button leaves its manager
        // before it goes.
        typedef Core::TArgCommand<GUI::CDefaultButtonManager, GUI::IButton*> CRemoveButton;
        m_handler.GetSkin().AddCloseCommand(new Core::TArgCommandWrapper<CRemoveButton>(
            buttons, &GUI::CDefaultButtonManager::RemoveButton, static_cast<GUI::IButton*>(button), false));
    }
    if (Is(attributes, "default_button", "true"))
    {
        if (buttons != nullptr)
            buttons->SetDefaultButton(button);
        else
            button->SetDefault(true);
    }

    const bool placed = m_handler.PlaceNativeWidget(button, attributes);
    m_handler.GetSkin().AddCaptureSource(&button->GetActionControl());
    return placed;
}

} // namespace AppEngine
} // namespace Tavrel
