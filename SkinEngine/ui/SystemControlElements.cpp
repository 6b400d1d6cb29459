/*
 * Builds the native checkbox and drop-down list of a skin and ties each to a parameter. Both
 * handlers take the same path: push the text style, create the control on the model's
 * missing-parameter placeholder, connect it through the attributes, apply the attributes, then
 * place it. A failed step is remembered and reported at the end, so the control is still placed.
 */
#include "SkinEngine/ui/SystemControlElements.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"

#include "SkinEngine/ui/ElementAttributes.h"
#include "gui/widgets/SysParamControls.h"

#include <algorithm>

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;
using namespace ElementAttributes;
using DataModel::GUIWidgets::CGUISysParamCheckBox;
using DataModel::GUIWidgets::CGUISysParamDropDownList;

void CSystemControlElements::RegisterElementHandlers()
{
    static const TWidgetElement<CSystemControlElements> kElements[] = {
        {"SYSTEM_PARAM_CHECKBOX", &CSystemControlElements::OnSystemParamCheckBoxStart},
        {"SYSTEM_PARAM_DROPDOWN_LIST", &CSystemControlElements::OnSystemParamDropDownListStart},
    };
    AddWidgetElements(kElements);
}

bool CSystemControlElements::OnSystemParamCheckBoxStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    auto* box = new CGUISysParamCheckBox(m_handler.Model().GetMissingParam());
    m_handler.ConnectParam(box->GetParamControl(), attributes, "");
    const bool success = m_handler.SetupParamControl(box->GetParamControl(), attributes, "");
    if (Is(attributes, "button_style", "true"))
        box->SetPushButtonStyle(true);
    // Placement stands left of the && so that it runs even when the setup failed; swapped, a false
    // success would skip it and leave the new box unplaced.
    return m_handler.PlaceNativeWidget(box, attributes) && success;
}

bool CSystemControlElements::OnSystemParamDropDownListStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    auto* list = new CGUISysParamDropDownList(m_handler.Model().GetMissingParam(), true);
    m_handler.ConnectParam(list->GetParamControl(), attributes, "");
    m_handler.ConnectReadOnlyParam(list->GetTextViewer(), attributes);
    bool success = m_handler.SetupParamControl(list->GetParamControl(), attributes, "");
    // The format is read before the earlier result is tested, so a failed setup does not keep the
    // converter from getting its format.
    success = m_handler.GetModelFactory().ReadValueFormatAttribute(list->GetTextViewer().GetConverter(), attributes) &&
              success;
    return m_handler.PlaceNativeWidget(list, attributes) && success;
}

} // namespace AppEngine
} // namespace Tavrel
