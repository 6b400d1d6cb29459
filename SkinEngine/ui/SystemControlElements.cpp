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

void CSkinUIElementsHandler::RegisterSystemControlElementHandlers()
{
    AddStart("SYSTEM_PARAM_CHECKBOX", &CSkinUIElementsHandler::OnSystemParamCheckBoxStart);
    AddEnd("SYSTEM_PARAM_CHECKBOX", &CSkinUIElementsHandler::OnWidgetEnd);
    AddStart("SYSTEM_PARAM_DROPDOWN_LIST", &CSkinUIElementsHandler::OnSystemParamDropDownListStart);
    AddEnd("SYSTEM_PARAM_DROPDOWN_LIST", &CSkinUIElementsHandler::OnWidgetEnd);
}

bool CSkinUIElementsHandler::PlaceNativeWidget(GUI::IWidget* widget, const Attributes& attributes)
{
    // A side not given keeps the native control's own size; a negative one
    // is an empty side, set all the same.
    const Core::C2DSize current = widget->GetSize();
    const Core::C2DSize size(std::max(0, CNamedAttributesUtilities::GetInt(attributes, "width", current.width)),
                             std::max(0, CNamedAttributesUtilities::GetInt(attributes, "height", current.height)));
    bool placed = ApplyWidgetAttributes(*widget, attributes);
    return PushWidgetHost(widget, attributes, size, false, false, true) && placed;
}

bool CSkinUIElementsHandler::OnSystemParamCheckBoxStart(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* box = new CGUISysParamCheckBox(Model().GetMissingParam());
    ConnectParam(box->GetParamControl(), attributes, "");
    const bool success = SetupParamControl(box->GetParamControl(), attributes, "");
    if (Is(attributes, "button_style", "true"))
        box->SetPushButtonStyle(true);
    return PlaceNativeWidget(box, attributes) && success;
}

bool CSkinUIElementsHandler::OnSystemParamDropDownListStart(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* list = new CGUISysParamDropDownList(Model().GetMissingParam(), true);
    ConnectParam(list->GetParamControl(), attributes, "");
    ConnectReadOnlyParam(list->GetTextViewer(), attributes);
    bool success = SetupParamControl(list->GetParamControl(), attributes, "");
    success = m_modelFactory.ReadValueFormatAttribute(list->GetTextViewer().GetConverter(), attributes) && success;
    return PlaceNativeWidget(list, attributes) && success;
}

} // namespace AppEngine
} // namespace Tavrel
