/*
 * Builds the widgets that show a parameter's value as text and, for two of them, let the user
 * change it. Each handler creates its widget on the model's missing parameter, asks for the
 * connection, applies the text attributes and value format, and then has it placed. The plain text
 * and the draggable one share SizeParamText, which measures the text and so must run after font
 * and format are set. The edit box leaves its setup to the handler. A refused format makes the
 * result false but the widget is placed all the same.
 */
#include "SkinEngine/ui/ElementAttributes.h"
#include "SkinEngine/ui/ParamTextElements.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"
#include "graphics/TextDrawer.h"
#include "gui/widgets/ParamTextWidgets.h"
#include "gui/widgets/SysEditBoxes.h"

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;
using namespace ElementAttributes;
using namespace DataModel::GUIWidgets;

void CParamTextElements::RegisterElementHandlers()
{
    static const TWidgetElement<CParamTextElements> kElements[] = {
        {"PARAM_TEXT", &CParamTextElements::OnParamTextStart},
        {"PARAM_TEXT_EDIT_BOX", &CParamTextElements::OnParamTextEditBoxStart},
        {"PARAM_TEXT_CONTROL", &CParamTextElements::OnParamTextControlStart},
    };
    AddWidgetElements(kElements);
}

Core::C2DSize CParamTextElements::SizeParamText(Graphics::CTextDrawer& drawer, const Attributes& attributes)
{
    // A negative dimension counts as not given.
    const int width = CNamedAttributesUtilities::GetInt(attributes, "width", -1);
    // A height of 0 counts as given here, as does a width of 0; only negative values leave a side
    // to the text.
    const int height = CNamedAttributesUtilities::GetInt(attributes, "height", -1);
    if (width < 0)
    {
        // A text as wide as it needs has no line to break at.
        Graphics::CTextSettings settings = drawer.GetTextSettings();
        settings.flags &= ~Graphics::CTextSettings::kWordBreak;
        drawer.SetTextSettings(settings);
    }
    // The width limits the measuring only when given; otherwise 0 is passed, with word breaking
    // already switched off.
    Core::C2DSize size = drawer.MeasureText(width < 0 ? 0 : width, nullptr);
    // A text measured as 64 x 14 with width="80" becomes 80 x 14. The drawer then keeps the width
    // and follows its text in height only.
    if (width >= 0)
        size.width = width;
    if (height >= 0)
        size.height = height;
    drawer.SetSize(size);
    drawer.SetAutoSize(width < 0, height < 0);
    return size;
}

bool CParamTextElements::OnParamTextStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    CGUIParamTextWidget* text = new CGUIParamTextWidget(m_handler.Model().GetMissingParam());
    m_handler.ConnectReadOnlyParam(text->GetTextViewer(), attributes);
    // The text attributes and the value format both change what is measured, so both come before
    // SizeParamText.
    m_handler.ApplyTextAttributes(text->GetTextDrawer(), attributes);
    const bool formatted =
        m_handler.GetModelFactory().ReadValueFormatAttribute(text->GetTextViewer().GetConverter(), attributes);
    const Core::C2DSize size = SizeParamText(text->GetTextDrawer(), attributes);
    // The same test as in SizeParamText, so the placement and the drawer agree on whether the
    // width is fixed.
    const bool widthGiven = CNamedAttributesUtilities::GetInt(attributes, "width", -1) >= 0;
    const bool placed = m_handler.PlaceLightWidget(text, attributes, false, size, false, false, widthGiven, 1);
    return placed && formatted;
}

bool CParamTextElements::OnParamTextEditBoxStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    CGUISysParamTextEditBox* box = new CGUISysParamTextEditBox(m_handler.Model().GetMissingParam());
    // The connection is an editing one, in contrast to the plain text: the box writes typed values
    // back to the parameter.
    m_handler.ConnectParam(box->GetTextControl(), attributes, "");
    const bool formatted =
        m_handler.GetModelFactory().ReadValueFormatAttribute(box->GetTextControl().GetConverter(), attributes);
    const bool placed = m_handler.SetupTextEditBox(*box, attributes);
    // Typing into the box is an edit gesture of the skin.
    m_handler.GetSkin().AddCaptureSource(&box->GetTextControl());
    return formatted && placed;
}

bool CParamTextElements::OnParamTextControlStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    CGUIParamTextControl* control = new CGUIParamTextControl(m_handler.Model().GetMissingParam(), true);
    // The widget has two links to the parameter: the control that changes it and the viewer that
    // prints it. Both must be connected, or one of them would stay on the missing parameter.
    m_handler.ConnectParam(control->GetParamControl(), attributes, "");
    m_handler.ConnectReadOnlyParam(control->GetTextViewer(), attributes);
    m_handler.ApplyTextAttributes(control->GetTextDrawer(), attributes);
    const bool formatted =
        m_handler.GetModelFactory().ReadValueFormatAttribute(control->GetTextViewer().GetConverter(), attributes);
    control->GetMouseControl().SetResetModifierKey(
        static_cast<GUI::EModifierKey>(m_handler.ReadResetModifierKey(attributes)));
    const Core::C2DSize size = SizeParamText(control->GetTextDrawer(), attributes);

    // A look without a colour of its own takes the text colour; focus and
    // pushed follow the look before them, so one hover colour serves all
    // three highlighted looks.
    CTextControlGraphics& look = control->GetTextGraphics();
    // The fallback is the handler's current colour, read after PushTextStyle at the top of this
    // method.
    const Graphics::CColor normal = m_handler.GetCurrentColor();
    // With only "text_color_hover" set to red, hover, focused and pushed are red, and normal and
    // disabled keep the text colour. Adding a blue "text_color_focus" turns focused and pushed
    // blue.
    const Graphics::CColor hover = CNamedAttributesUtilities::GetColor(attributes, "text_color_hover", normal);
    const Graphics::CColor focus = CNamedAttributesUtilities::GetColor(attributes, "text_color_focus", hover);
    look.SetStateTextColor(PushableWidget::kNormal, normal);
    look.SetStateTextColor(PushableWidget::kDisabled,
                           CNamedAttributesUtilities::GetColor(attributes, "text_color_disabled", normal));
    look.SetStateTextColor(PushableWidget::kMouseOver, hover);
    look.SetStateTextColor(PushableWidget::kFocused, focus);
    look.SetStateTextColor(PushableWidget::kPushed,
                           CNamedAttributesUtilities::GetColor(attributes, "text_color_pushed", focus));

    const int range = CNamedAttributesUtilities::GetInt(attributes, "pixel_range", -1);
    // Without the attribute the control keeps the range it was created with.
    if (range != -1)
        control->SetPixelRange(range);
    control->SetHorizontal(Is(attributes, "orientation", "horizontal"));
    const bool setUp = m_handler.SetupParamControl(control->GetParamControl(), attributes, "");
    const bool widthGiven = CNamedAttributesUtilities::GetInt(attributes, "width", -1) >= 0;
    const bool placed = m_handler.PlaceLightWidget(control, attributes, true, size, false, false, widthGiven, 1);
    return placed && formatted && setUp;
}

} // namespace AppEngine
} // namespace Tavrel
