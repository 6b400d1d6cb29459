// The elements that show or edit one model parameter with images or with
// invisible hit areas (buttons, switches, menu buttons, knobs, sliders and
// meters), and the plain picture, IMAGE.
//
// Each control is made on the model's placeholder parameter and bound to
// the parameter its "param_id" names in the link pass; a closed skin puts
// it back on the placeholder. Sizes come from the images unless the
// element gives them; the invisible forms take the size they are given,
// a side not given following the layout.

#include "SkinEngine/bindings/GraphAndButtonBindings.h"
#include "SkinEngine/ui/ElementAttributes.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"
#include "gui/LightWidgets.h"
#include "gui/widgets/ImageParamKnob.h"
#include "gui/widgets/ImageParamMeters.h"
#include "gui/widgets/LinearParamSlider.h"
#include "gui/widgets/ParamButtons.h"
#include "gui/widgets/ParamMenuButtons.h"

#include <memory>

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;
using namespace ElementAttributes;
using namespace DataModel::GUIWidgets;

namespace {

// "width" and "height" as the element gives them: a side not given (-1)
// is 0 in the size and free in the layout.
struct SGivenSize
{
    explicit SGivenSize(const Containers::IConstNamedAttributes& attributes)
        : width(CNamedAttributesUtilities::GetInt(attributes, "width", -1)),
          height(CNamedAttributesUtilities::GetInt(attributes, "height", -1))
    {
    }
    Core::C2DSize Size() const { return Core::C2DSize(width == -1 ? 0 : width, height == -1 ? 0 : height); }
    bool WidthFree() const { return width == -1; }
    bool HeightFree() const { return height == -1; }
    // The size with the given sides in place of its own.
    Core::C2DSize Over(const Core::C2DSize& size) const
    {
        return Core::C2DSize(width == -1 ? size.width : width, height == -1 ? size.height : height);
    }
    bool AnyGiven() const { return width != -1 || height != -1; }

    int width;
    int height;
};

bool IsHorizontal(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    return Is(attributes, name, "horizontal");
}

GUI::EModifierKey ResetModifier(const Containers::IConstNamedAttributes& attributes)
{
    return static_cast<GUI::EModifierKey>(CSkinUIElementsHandler::ReadResetModifierKey(attributes));
}

Core::C2DSize GraphicsSize(GUI::ILightWidget& widget) { return widget.GetGraphics()->GetSize(); }

} // namespace

void CSkinUIElementsHandler::RegisterParamControlElementHandlers()
{
    struct SElement
    {
        const char* name;
        bool (CSkinUIElementsHandler::*start)(const Attributes&);
    };
    static const SElement kElements[] = {
        {"IMAGE", &CSkinUIElementsHandler::OnImageStart},
        {"IMAGE_PARAM_BUTTON", &CSkinUIElementsHandler::OnImageParamButtonStart},
        {"IMAGE_PARAM_TOGGLE_SWITCH", &CSkinUIElementsHandler::OnImageParamToggleSwitchStart},
        {"INVISIBLE_PARAM_TOGGLE_SWITCH", &CSkinUIElementsHandler::OnInvisibleParamToggleSwitchStart},
        {"IMAGE_PARAM_SLIDER", &CSkinUIElementsHandler::OnImageParamSliderStart},
        {"IMAGE_PARAM_METER", &CSkinUIElementsHandler::OnImageParamMeterStart},
        {"IMAGE_PARAM_LINEAR_METER", &CSkinUIElementsHandler::OnImageParamLinearMeterStart},
        {"IMAGE_PARAM_KNOB", &CSkinUIElementsHandler::OnImageParamKnobStart},
        {"IMAGE_PARAM_MENU_BUTTON", &CSkinUIElementsHandler::OnImageParamMenuButtonStart},
        {"INVISIBLE_PARAM_MENU_BUTTON", &CSkinUIElementsHandler::OnInvisibleParamMenuButtonStart},
        {"INVISIBLE_PARAM_BUTTON", &CSkinUIElementsHandler::OnInvisibleParamButtonStart},
    };
    for (const SElement& element : kElements)
    {
        AddStart(element.name, element.start);
        AddEnd(element.name, &CSkinUIElementsHandler::OnWidgetEnd);
    }
}

// ---------------------------------------------------------------------------
// The picture

bool CSkinUIElementsHandler::OnImageStart(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* widget = new GUI::LightWidgets::CBitmapLightWidget;
    Graphics::ISharedBitmap* image = nullptr;
    Graphics::ISharedBitmap* mouseMask = nullptr;
    const bool transparent = LoadMaskedImage(attributes, {"image"}, &image, &mouseMask);
    const std::unique_ptr<Graphics::ISharedBitmap> imageHeld(image);
    const std::unique_ptr<Graphics::ISharedBitmap> maskHeld(mouseMask);
    if (image != nullptr)
    {
        if (transparent)
            widget->image.SetAlphaImage(*image, mouseMask, 255);
        else
            widget->image.SetImage(*image, mouseMask);
    }
    const bool repeat = Is(attributes, "repeat", "true");
    if (repeat)
        widget->image.SetDrawMode(Graphics::CImageGraphics::kTiled);
    // Read after "repeat": it wins when both are set.
    if (Is(attributes, "stretch", "true"))
        widget->image.SetDrawMode(Graphics::CImageGraphics::kStretched);
    widget->image.FitSizeToImage();
    const SGivenSize given(attributes);
    // A tiled picture without a side of its own fills what the layout gives.
    return PlaceLightWidget(widget, attributes, false, given.Over(widget->image.GetSize()),
                            repeat && !IsPresent(attributes, "width"), repeat && !IsPresent(attributes, "height"),
                            true, 1);
}

// ---------------------------------------------------------------------------
// Buttons, switches and menu buttons

template <class Button>
bool CSkinUIElementsHandler::SetupLoopingButton(Button& button, const Attributes& attributes)
{
    button.SetLoop(!Is(attributes, "loop", "false"));
    bool success = SetupParamControl(button.GetParamControl(), attributes, "");
    const char* id = attributes.GetValue("id");
    if (!IsGiven(id))
        return success;
    success = PublishPushedState(button.GetPushableState(), attributes) && success;
    // Its default is the flag the skin gave.
    return PublishButtonLoop(Model(), RequiredIds(), id, button) && success;
}

namespace {

// A switch publishes its pushed state whenever it has an id.
template <class Switch>
bool SetupSwitch(CSkinUIElementsHandler& handler, Switch& toggle, const Containers::IConstNamedAttributes& attributes)
{
    const bool setup = handler.SetupParamControl(toggle.GetParamControl(), attributes, "");
    handler.ConnectParam(toggle.GetParamControl(), attributes, "");
    return handler.PublishPushedState(toggle.GetPushableState(), attributes) && setup;
}

} // namespace

bool CSkinUIElementsHandler::OnImageParamButtonStart(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* button = new CGUIImageParamButton(Model().GetMissingParam());
    ConnectParam(button->GetParamControl(), attributes, "");
    CParamKnobGraphics& strip = button->GetWidgetGraphics();
    strip.SetImagesCount(CNamedAttributesUtilities::GetInt(attributes, "images_count", 2));
    if (IsHorizontal(attributes, "image_orientation"))
        strip.SetVertical(false);
    button->GetUserControl().SetResetModifierKey(ResetModifier(attributes));
    const bool setup = SetupLoopingButton(*button, attributes);
    LoadStateImages(strip.GetCatalog(), attributes);
    strip.UpdateSize();
    const bool placed = PlaceLightWidget(button, attributes, true, GraphicsSize(*button), false, false, true, 1);
    return placed && setup;
}

bool CSkinUIElementsHandler::OnInvisibleParamButtonStart(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* button = new CGUIInvisibleParamButton(Model().GetMissingParam());
    ConnectParam(button->GetParamControl(), attributes, "");
    const bool setup = SetupLoopingButton(*button, attributes);
    const SGivenSize given(attributes);
    const bool placed =
        PlaceLightWidget(button, attributes, true, given.Size(), given.WidthFree(), given.HeightFree(), true, 1);
    return placed && setup;
}

bool CSkinUIElementsHandler::OnImageParamToggleSwitchStart(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* toggle = new CGUIImageParamToggleSwitch(Model().GetMissingParam());
    const bool setup = SetupSwitch(*this, *toggle, attributes);
    LoadStateImages(toggle->GetWidgetGraphics().GetCatalog(), attributes);
    toggle->GetWidgetGraphics().FitSizeToImages();
    const bool placed = PlaceLightWidget(toggle, attributes, true, GraphicsSize(*toggle), false, false, true, 1);
    return placed && setup;
}

bool CSkinUIElementsHandler::OnInvisibleParamToggleSwitchStart(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* toggle = new CGUIInvisibleParamToggleSwitch(Model().GetMissingParam());
    const bool setup = SetupSwitch(*this, *toggle, attributes);
    const SGivenSize given(attributes);
    const bool placed =
        PlaceLightWidget(toggle, attributes, true, given.Size(), given.WidthFree(), given.HeightFree(), true, 1);
    return placed && setup;
}

template <class Menu>
bool CSkinUIElementsHandler::SetupParamMenu(Menu& menu, const Attributes& attributes)
{
    bool success = SetupParamControl(menu.GetParamControl(), attributes, "");
    // A refused format is logged and changes no result.
    m_modelFactory.ReadValueFormatAttribute(menu.GetMenuAction().GetItemTextViewer().GetConverter(), attributes);
    ConnectParam(menu.GetParamControl(), attributes, "");
    return PublishPushedState(menu.GetPushableState(), attributes) && success;
}

bool CSkinUIElementsHandler::OnImageParamMenuButtonStart(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* menu = new CGUIImageParamDropDownList(Model().GetMissingParam());
    LoadStateImages(menu->GetWidgetGraphics().GetCatalog(), attributes);
    menu->GetWidgetGraphics().FitSizeToImages();
    const bool setup = SetupParamMenu(*menu, attributes);
    const bool placed = PlaceLightWidget(menu, attributes, true, GraphicsSize(*menu), false, false, true, 1);
    return placed && setup;
}

bool CSkinUIElementsHandler::OnInvisibleParamMenuButtonStart(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* menu = new CGUIInvisibleParamDropDownList(Model().GetMissingParam());
    const bool setup = SetupParamMenu(*menu, attributes);
    const SGivenSize given(attributes);
    const bool placed =
        PlaceLightWidget(menu, attributes, true, given.Size(), given.WidthFree(), given.HeightFree(), true, 1);
    return placed && setup;
}

// ---------------------------------------------------------------------------
// Knobs and sliders

// Bar, lit part and thumb of a slider or a linear meter, each in its
// catalog, laid out and sized to hold the thumb at both ends of the
// course; "width" and "height" replace the sides they give.
template <class Drawer>
void CSkinUIElementsHandler::LoadLinearImages(Drawer& graphics, const Attributes& attributes, int states)
{
    CMultiBitmapLinearDrawer& bar = graphics.GetBar();
    bar.SetStartMargin(CNamedAttributesUtilities::GetInt(attributes, "margin_before", 0));
    bar.SetEndMargin(CNamedAttributesUtilities::GetInt(attributes, "margin_after", 0));
    LoadStateImageSet(bar.GetUnlitCatalog(), attributes, "image", nullptr, states);
    LoadStateImageSet(bar.GetLitCatalog(), attributes, "image", "_selected", states);
    LoadStateImageSet(graphics.GetThumb().GetCatalog(), attributes, "thumb_image", nullptr, states);
    bar.FitSizeToImages();
    graphics.GetThumb().FitSizeToImages();
    graphics.SetSize(graphics.ComputeRequiredSize());
    const SGivenSize given(attributes);
    if (given.AnyGiven())
        graphics.SetSize(given.Over(graphics.GetSize()));
}


bool CSkinUIElementsHandler::OnImageParamKnobStart(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* knob = new CGUIImageParamKnob(Model().GetMissingParam());
    ConnectParam(knob->GetParamControl(), attributes, "");
    CParamKnobGraphics& strip = knob->GetKnobGraphics();
    // The frames are the positions: a "positions_count" read next wins.
    strip.SetImagesCount(CNamedAttributesUtilities::GetInt(attributes, "images_count", 2));
    bool success = SetupParamControl(knob->GetParamControl(), attributes, "");
    const int pixelRange = CNamedAttributesUtilities::GetInt(attributes, "pixel_range", -1);
    if (pixelRange != -1)
        knob->SetPixelRange(pixelRange);
    knob->GetMouseControl().SetResetModifierKey(ResetModifier(attributes));
    knob->GetMouseControl().SetHorizontal(IsHorizontal(attributes, "orientation"));
    if (IsHorizontal(attributes, "image_orientation"))
        strip.SetVertical(false);
    LoadStateImages(strip.GetCatalog(), attributes);
    strip.UpdateSize();
    success = PublishPushedState(knob->GetPushableState(), attributes) && success;
    return PlaceLightWidget(knob, attributes, true, GraphicsSize(*knob), false, false, true, 1) && success;
}

bool CSkinUIElementsHandler::OnImageParamSliderStart(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* slider = new CSkinLinearParamSlider(Model().GetMissingParam());
    ConnectParam(slider->GetParamControl(), attributes, "");
    // Whatever it is: on the placeholder, a real parameter, an absent count
    // leaves the mapping continuous.
    slider->GetParamControl().SetPositionsCount(CNamedAttributesUtilities::GetInt(attributes, "positions_count", -1));
    slider->SetHorizontal(IsHorizontal(attributes, "orientation"));
    slider->GetMouseControl().SetResetModifierKey(ResetModifier(attributes));
    bool success = SetupParamControl(slider->GetParamControl(), attributes, "");
    CSkinParamLinearSliderGraphics& graphics = slider->GetSliderGraphics();
    graphics.barCenter = Core::C2DPoint(CNamedAttributesUtilities::GetInt(attributes, "h_center", -1),
                                        CNamedAttributesUtilities::GetInt(attributes, "v_center", -1));
    graphics.thumbCenter = Core::C2DPoint(CNamedAttributesUtilities::GetInt(attributes, "thumb_h_center", -1),
                                          CNamedAttributesUtilities::GetInt(attributes, "thumb_v_center", -1));
    LoadLinearImages(graphics, attributes, 4);
    const int pixelRange = CNamedAttributesUtilities::GetInt(attributes, "pixel_range", -1);
    if (pixelRange != -1)
        slider->SetPixelRange(pixelRange);
    success = PublishPushedState(slider->GetPushableState(), attributes) && success;
    return PlaceLightWidget(slider, attributes, true, GraphicsSize(*slider), false, false, true, 1) && success;
}

// ---------------------------------------------------------------------------
// Meters

bool CSkinUIElementsHandler::OnImageParamMeterStart(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* meter = new CGUIImageParamMeter(Model().GetMissingParam());
    ConnectReadOnlyParam(meter->GetViewer(), attributes);
    CGUIImageParamMeterGraphics& strip = meter->GetMeterGraphics();
    strip.SetImagesCount(CNamedAttributesUtilities::GetInt(attributes, "images_count", 2));
    if (IsHorizontal(attributes, "image_orientation"))
        strip.SetVertical(false);
    const bool setup = SetupMeterViewer(meter->GetViewer(), attributes);
    LoadStateImageSet(strip.GetCatalog(), attributes, "image", nullptr, 2);
    strip.UpdateSize();
    return PlaceLightWidget(meter, attributes, false, GraphicsSize(*meter), false, false, true, 1) && setup;
}

bool CSkinUIElementsHandler::OnImageParamLinearMeterStart(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* meter = new CGUIImageParamLinearMeter(Model().GetMissingParam());
    ConnectReadOnlyParam(meter->GetViewer(), attributes);
    CGUIImageParamLinearMeterGraphics& graphics = meter->GetMeterGraphics();
    graphics.GetBar().SetHorizontal(IsHorizontal(attributes, "orientation"));
    const bool setup = SetupMeterViewer(meter->GetViewer(), attributes);
    LoadLinearImages(graphics, attributes, 2);
    return PlaceLightWidget(meter, attributes, false, GraphicsSize(*meter), false, false, true, 1) && setup;
}

} // namespace AppEngine
} // namespace Tavrel
