// The elements that draw a parameter's range rather than its value: the
// ruler, labels of values along a scale beside a slider, knob or graph, and
// the colour scale, a gradient over the range. Both follow the description
// of the parameter named by "param_info_id", and the placeholder's until
// the link pass binds it.

#include "SkinEngine/ui/BindingCommands.h"
#include "SkinEngine/ui/ElementAttributes.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"
#include "gui/widgets/ColorScale.h"
#include "gui/widgets/Ruler.h"

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;
using namespace ElementAttributes;
using namespace DataModel::GUIWidgets;

void CSkinUIElementsHandler::RegisterRulerElementHandlers()
{
    AddStart("RULER", &CSkinUIElementsHandler::OnRulerStart);
    AddEnd("RULER", &CSkinUIElementsHandler::OnWidgetEnd);
    AddStart("COLOR_SCALE", &CSkinUIElementsHandler::OnColorScaleStart);
    AddEnd("COLOR_SCALE", &CSkinUIElementsHandler::OnWidgetEnd);
}

bool CSkinUIElementsHandler::OnRulerStart(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    CGUIRuler* ruler = new CGUIRuler(TPlaceholder<DataModel::Objects::IConstParamInfo>::Get(Model()));
    ConnectParamInfo(ruler->GetMapping(), attributes, "");
    const bool mapped = ApplyViewerConfigAttributes(ruler->GetMapping(), attributes, "");
    CGUIRulerGraphics& look = ruler->GetRulerGraphics();
    // A refused format is reported and leaves the labels' default one.
    m_modelFactory.ReadValueFormatAttribute(look.GetTextViewer().GetConverter(), attributes);
    look.SetColor(CNamedAttributesUtilities::GetColor(attributes, "color", GetCurrentColor()));
    // Only the margin along the ruler's own direction counts.
    const int margin = CNamedAttributesUtilities::GetInt(attributes, "margin", 0);
    if (Is(attributes, "orientation", "vertical"))
    {
        look.SetVertical(true);
        look.SetMargin(CNamedAttributesUtilities::GetInt(attributes, "v_margin", margin));
        look.SetTextCentered(Is(attributes, "text_v_align", "center"));
    }
    else
    {
        look.SetMargin(CNamedAttributesUtilities::GetInt(attributes, "h_margin", margin));
        look.SetTextCentered(Is(attributes, "text_h_align", "center"));
    }
    look.SetFont(GetCurrentFont());
    look.FitHeightToText();

    const int width = CNamedAttributesUtilities::GetInt(attributes, "width", -1);
    const int height = CNamedAttributesUtilities::GetInt(attributes, "height", -1);
    Core::C2DSize size = look.GetSize();
    if (width != -1)
        size.width = width;
    if (height != -1)
        size.height = height;
    look.SetSize(size);
    // The labels are one line high: the height never follows the layout.
    const bool placed = PlaceLightWidget(ruler, attributes, false, size, width == -1, false, true, 1);
    return mapped && placed;
}

bool CSkinUIElementsHandler::OnColorScaleStart(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    CGUIColorScaleViewer* scale =
        new CGUIColorScaleViewer(TPlaceholder<DataModel::Objects::IConstParamInfo>::Get(Model()));
    ConnectParamInfo(scale->GetMapping(), attributes, "");
    const bool mapped = ApplyViewerConfigAttributes(scale->GetMapping(), attributes, "");
    CColorScaleGraphics& look = scale->GetScaleGraphics();
    look.SetLowColor(CNamedAttributesUtilities::GetColor(attributes, "low_color", Graphics::CColor(0, 0, 0)));
    look.SetHighColor(CNamedAttributesUtilities::GetColor(attributes, "high_color", Graphics::CColor(255, 255, 255)));
    look.SetVertical(Is(attributes, "orientation", "vertical") ? 1 : 0);
    const bool placed = PlaceAtGivenSize(scale, look, attributes, false);
    return mapped && placed;
}

} // namespace AppEngine
} // namespace Tavrel
