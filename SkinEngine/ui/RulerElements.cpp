/*
 * Builds the ruler and the colour scale from their attributes. Both handlers follow one order:
 * push the text style, create the widget on the placeholder description, queue the link to the
 * real one, apply the mapping attributes, set up the look and finally place the widget. A failed
 * mapping does not stop the placing; it shows in the result, which is true when both steps
 * succeeded.
 */
#include "SkinEngine/ui/BindingCommands.h"
#include "SkinEngine/ui/ElementAttributes.h"
#include "SkinEngine/ui/RulerElements.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"
#include "gui/widgets/ColorScale.h"
#include "gui/widgets/Ruler.h"

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;
using namespace ElementAttributes;
using namespace DataModel::GUIWidgets;

void CRulerElements::RegisterElementHandlers()
{
    static const TWidgetElement<CRulerElements> kElements[] = {
        {"RULER", &CRulerElements::OnRulerStart},
        {"COLOR_SCALE", &CRulerElements::OnColorScaleStart},
    };
    AddWidgetElements(kElements);
}

bool CRulerElements::OnRulerStart(const Attributes& attributes)
{
    // Has to come first: the default colour and the font set further down are the handler's
    // current ones, which this call determines.
    m_handler.PushTextStyle(attributes, false);
    CGUIRuler* ruler = new CGUIRuler(TPlaceholder<DataModel::Objects::IConstParamInfo>::Get(m_handler.Model()));
    m_handler.ConnectParamInfo(ruler->GetMapping(), attributes, "");
    const bool mapped = m_handler.ApplyViewerConfigAttributes(ruler->GetMapping(), attributes, "");
    CGUIRulerGraphics& look = ruler->GetRulerGraphics();
    // A refused format is reported and leaves the labels' default one.
    m_handler.GetModelFactory().ReadValueFormatAttribute(look.GetTextViewer().GetConverter(), attributes);
    look.SetColor(CNamedAttributesUtilities::GetColor(attributes, "color", m_handler.GetCurrentColor()));
    // Only the margin along the ruler's own direction counts.
    const int margin = CNamedAttributesUtilities::GetInt(attributes, "margin", 0);
    // The plain "margin" is the fallback for the directional one. With margin="4" and
    // v_margin="10" a vertical ruler gets 10 and a horizontal one 4.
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
    look.SetFont(m_handler.GetCurrentFont());
    // The fitting needs the font, so it follows SetFont, and it precedes GetSize below, which
    // picks up the fitted height.
    look.FitHeightToText();

    const int width = CNamedAttributesUtilities::GetInt(attributes, "width", -1);
    const int height = CNamedAttributesUtilities::GetInt(attributes, "height", -1);
    // Starts from the look's own size and replaces just the sides that are given. Since -1 marks
    // an absent attribute, writing width="-1" is the same as leaving it out.
    Core::C2DSize size = look.GetSize();
    if (width != -1)
        size.width = width;
    if (height != -1)
        size.height = height;
    look.SetSize(size);
    // The labels are one line high: the height never follows the layout.
    const bool placed = m_handler.PlaceLightWidget(ruler, attributes, false, size, width == -1, false, true, 1);
    return mapped && placed;
}

bool CRulerElements::OnColorScaleStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    CGUIColorScaleViewer* scale =
        new CGUIColorScaleViewer(TPlaceholder<DataModel::Objects::IConstParamInfo>::Get(m_handler.Model()));
    m_handler.ConnectParamInfo(scale->GetMapping(), attributes, "");
    const bool mapped = m_handler.ApplyViewerConfigAttributes(scale->GetMapping(), attributes, "");
    CColorScaleGraphics& look = scale->GetScaleGraphics();
    // Without colours the gradient runs from black at the low end to white at the high end.
    look.SetLowColor(CNamedAttributesUtilities::GetColor(attributes, "low_color", Graphics::CColor(0, 0, 0)));
    look.SetHighColor(CNamedAttributesUtilities::GetColor(attributes, "high_color", Graphics::CColor(255, 255, 255)));
    look.SetVertical(Is(attributes, "orientation", "vertical") ? 1 : 0);
    const bool placed = m_handler.PlaceAtGivenSize(scale, look, attributes, false);
    return mapped && placed;
}

} // namespace AppEngine
} // namespace Tavrel
