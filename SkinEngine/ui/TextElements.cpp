// The text elements: TEXT (a static text or the live text of a string),
// TEXT_FIELD (a string edited in place), TEXT_EDIT_BOX (a native edit box
// over a string), and the two tooltips of the enclosing widget, TOOLTIP (a
// static text or a string) and PARAM_TOOLTIP (a parameter's value text).
//
// Strings and parameters are bound in the link pass; until then, and once
// the skin is closed, the widgets show the model's placeholder. A tooltip
// is made during the parse, kept by the skin, and attached to the widget
// (or window) around its element when that opens.

#include "SkinEngine/ui/SkinUIElementsHandler.h"

#include "SkinEngine/ui/ElementAttributes.h"
#include "foundation/core/Destroy.h"
#include "graphics/TextDrawer.h"
#include "gui/LightWidgets.h"
#include "gui/Tooltip.h"
#include "gui/widgets/StringViewers.h"
#include "gui/widgets/SysEditBoxes.h"

#include <algorithm>

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;
using namespace ElementAttributes;

namespace {

// The size of a text element: a side given by "width" or "height" is
// fixed, a side not given follows the text. A text without a width never
// breaks words.
Core::C2DSize SizeText(Graphics::CTextDrawer& drawer, const Containers::IConstNamedAttributes& attributes)
{
    const int width = CNamedAttributesUtilities::GetInt(attributes, "width", -1);
    const int height = CNamedAttributesUtilities::GetInt(attributes, "height", -1);
    if (!IsPresent(attributes, "width"))
    {
        Graphics::CTextSettings settings = drawer.GetTextSettings();
        settings.flags &= ~Graphics::CTextSettings::kWordBreak;
        drawer.SetTextSettings(settings);
    }
    drawer.SetAutoSize(!IsPresent(attributes, "width"), !IsPresent(attributes, "height"));
    Core::C2DSize size = drawer.MeasureText(IsPresent(attributes, "width") ? width : 0, nullptr);
    if (IsPresent(attributes, "width"))
        size.width = width;
    if (IsPresent(attributes, "height"))
        size.height = height;
    return size;
}

// Keeps the cell of a text bound to a string as large as the text in the
// sides the element left free: the string is linked after the element is
// placed (the text then is the placeholder's) and may change at any time.
// Only the text is followed, never the size the layout gives the drawer, so
// a cell that the layout stretched does not keep the stretched size.
class CTextCellFollower : public virtual Core::IDisconnect
{
public:
    CTextCellFollower(const Core::TIConstValue<const char*>& text, Graphics::CTextDrawer& drawer,
                      Layout::IGroupLayoutCell& cell, int width, int height)
        : m_text(&text), m_drawer(drawer), m_cell(cell), m_width(width), m_height(height),
          m_command(this, &CTextCellFollower::OnTextChanged)
    {
        m_text->GetValueChangedEvent().Connect(m_command);
    }
    CTextCellFollower(const CTextCellFollower&) = delete;
    CTextCellFollower& operator=(const CTextCellFollower&) = delete;
    ~CTextCellFollower() override { Disconnect(); }

    void Disconnect() override
    {
        if (m_text != nullptr)
            m_text->GetValueChangedEvent().DisconnectAll(&m_command);
        m_text = nullptr;
    }

private:
    void OnTextChanged()
    {
        Core::C2DSize size = m_drawer.MeasureText(m_width >= 0 ? m_width : 0, nullptr);
        if (m_width >= 0)
            size.width = m_width;
        if (m_height >= 0)
            size.height = m_height;
        m_cell.SetExplicitSize(size);
    }

    const Core::TIConstValue<const char*>* m_text;
    Graphics::CTextDrawer& m_drawer;
    Layout::IGroupLayoutCell& m_cell;
    int m_width;
    int m_height;
    Core::TCommand<CTextCellFollower> m_command;
};

// "balloon" exactly: 1; anything else the plain tip, 0.
bool IsBalloon(const Containers::IConstNamedAttributes& attributes) { return Is(attributes, "tip_style", "balloon"); }

} // namespace

void CSkinUIElementsHandler::RegisterTextElementHandlers()
{
    AddStart("TEXT", &CSkinUIElementsHandler::OnTextBegin);
    AddEnd("TEXT", &CSkinUIElementsHandler::OnWidgetEnd);
    AddStart("TEXT_FIELD", &CSkinUIElementsHandler::OnTextFieldBegin);
    AddEnd("TEXT_FIELD", &CSkinUIElementsHandler::OnWidgetEnd);
    AddStart("TEXT_EDIT_BOX", &CSkinUIElementsHandler::OnTextEditBoxBegin);
    AddEnd("TEXT_EDIT_BOX", &CSkinUIElementsHandler::OnWidgetEnd);
    AddStart("PARAM_TOOLTIP", &CSkinUIElementsHandler::OnParamTooltipBegin);
    AddEnd("PARAM_TOOLTIP", &CSkinUIElementsHandler::OnTooltipEnd);
    AddStart("TOOLTIP", &CSkinUIElementsHandler::OnTooltipBegin);
    AddEnd("TOOLTIP", &CSkinUIElementsHandler::OnTooltipEnd);
}

bool CSkinUIElementsHandler::OnTextBegin(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    GUI::CLightWidget* widget = nullptr;
    Graphics::CTextDrawer* drawer = nullptr;
    const Core::TIConstValue<const char*>* bound = nullptr;
    // An empty id is no binding: the static text shows.
    if (IsGiven(attributes.GetValue("string_id")))
    {
        auto* viewer = new DataModel::GUIWidgets::CGUIStringViewer(Model().GetMissingString(), true);
        ConnectReadOnlyString(viewer->GetStringViewer(), attributes, "");
        widget = viewer;
        drawer = &viewer->GetTextDrawer();
        bound = &viewer->GetStringViewer();
    }
    else
    {
        auto* text = new GUI::LightWidgets::CTextLightWidget(true);
        text->text.SetValue(attributes.GetValue("value"));
        widget = text;
        drawer = &text->drawer;
    }
    ApplyTextAttributes(*drawer, attributes);
    const Core::C2DSize size = SizeText(*drawer, attributes);
    const bool placed = PlaceLightWidget(widget, attributes, false, size, false, false, true, 1);
    if (bound != nullptr)
        FollowBoundText(*bound, *drawer, attributes);
    return placed;
}

bool CSkinUIElementsHandler::OnTextFieldBegin(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* field = new DataModel::GUIWidgets::CGUIStringEditableViewer(Model().GetMissingString(), true);
    ConnectString(field->GetStringControl(), attributes, "");
    ApplyTextAttributes(field->GetTextDrawer(), attributes);
    const Core::C2DSize size = SizeText(field->GetTextDrawer(), attributes);
    const bool placed = PlaceLightWidget(field, attributes, true, size, false, false, true, 1);
    FollowBoundText(field->GetStringControl(), field->GetTextDrawer(), attributes);
    return placed;
}

void CSkinUIElementsHandler::FollowBoundText(const Core::TIConstValue<const char*>& text,
                                             Graphics::CTextDrawer& drawer, const Attributes& attributes)
{
    const bool widthGiven = IsPresent(attributes, "width");
    const bool heightGiven = IsPresent(attributes, "height");
    Layout::IGroupLayoutCell* cell = GetCurrentLayoutCell();
    if ((widthGiven && heightGiven) || cell == nullptr)
        return;
    const int width = widthGiven ? std::max(0, CNamedAttributesUtilities::GetInt(attributes, "width", 0)) : -1;
    const int height = heightGiven ? std::max(0, CNamedAttributesUtilities::GetInt(attributes, "height", 0)) : -1;
    // The model disconnects it before the widgets and cells go.
    Model().AddDisconnectable(new CTextCellFollower(text, drawer, *cell, width, height), true);
}

bool CSkinUIElementsHandler::OnTextEditBoxBegin(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* box = new DataModel::GUIWidgets::CGUISysStringEditBox(Model().GetMissingString());
    ConnectString(box->GetStringControl(), attributes, "");
    const bool placed = SetupTextEditBox(*box, attributes);
    // What is typed into the box is an edit of the whole skin.
    m_skin->AddCaptureSource(&box->GetStringControl());
    return placed;
}

void CSkinUIElementsHandler::AddTooltip(GUI::Widgets::CTooltipBase* tooltip, const Attributes& attributes)
{
    // The model goes before the widgets the tooltip is attached to, so the
    // tooltip leaves them while they still exist.
    Model().AdoptObject(new CoreUtilities::TDestroyAdapter<GUI::Widgets::CTooltipBase>(tooltip));
    m_lastTooltip = tooltip;
    ReadTooltipAttributes(*tooltip, attributes);
    // Outside any widget or window there is nothing to attach it to.
    QueueOpenCommand(*tooltip);
}

bool CSkinUIElementsHandler::OnParamTooltipBegin(const Attributes& attributes)
{
    auto* tooltip = new DataModel::GUIWidgets::CGUISysParamTooltip(Model().GetMissingParam(), IsBalloon(attributes));
    ConnectReadOnlyParam(tooltip->GetTextViewer(), attributes);
    AddTooltip(tooltip, attributes);
    // A refused format is logged as a warning and the default one stays.
    return m_modelFactory.ReadValueFormatAttribute(tooltip->GetTextViewer().GetConverter(), attributes);
}

bool CSkinUIElementsHandler::OnTooltipBegin(const Attributes& attributes)
{
    const bool balloon = IsBalloon(attributes);
    GUI::Widgets::CTooltipBase* tooltip = nullptr;
    // A "string_id" given at all, even empty, makes the string form.
    if (IsPresent(attributes, "string_id"))
    {
        auto* stringTooltip = new DataModel::GUIWidgets::CGUISysStringTooltip(Model().GetMissingString(), balloon);
        ConnectReadOnlyString(stringTooltip->GetStringViewer(), attributes, "");
        tooltip = stringTooltip;
    }
    else
    {
        auto* textTooltip = new GUI::Widgets::CTooltip(balloon ? 1 : 0);
        textTooltip->SetText(attributes.GetValue("text"));
        tooltip = textTooltip;
    }
    AddTooltip(tooltip, attributes);
    return true;
}

} // namespace AppEngine
} // namespace Tavrel
