/*
 * Builds one light widget for each skin element of its table and hands it to the handler for
 * placement. All but the plain picture follow much the same path: push the text style, create the
 * widget on the model's missing parameter, ask the handler to connect it to the named one, apply
 * the attributes, load any images, size the graphics and place the widget. Placement receives a
 * size worked out beforehand, so whatever changes that size has to come earlier. A setup step that
 * fails makes the handler return false but doesn't keep the widget from being placed.
 */
#include "SkinEngine/bindings/GraphAndButtonBindings.h"
#include "SkinEngine/ui/ElementAttributes.h"
#include "SkinEngine/ui/ParamControlElements.h"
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
    // Only -1 stands for a side not given. A 0 counts as given and is used as it is, so it neither
    // frees the side nor falls back to the size of the image.
    explicit SGivenSize(const Containers::IConstNamedAttributes& attributes)
        : width(CNamedAttributesUtilities::GetInt(attributes, "width", -1)),
          height(CNamedAttributesUtilities::GetInt(attributes, "height", -1))
    {
    }
    // Meant for widgets without images. With only width="120" the size is 120 x 0 and HeightFree()
    // is true, so the 0 is a filler for a side the layout decides.
    Core::C2DSize Size() const { return Core::C2DSize(width == -1 ? 0 : width, height == -1 ? 0 : height); }
    bool WidthFree() const { return width == -1; }
    bool HeightFree() const { return height == -1; }
    // The size with the given sides in place of its own.
    Core::C2DSize Over(const Core::C2DSize& size) const
    {
        // Each side is replaced on its own and proportions are not kept: width="50" over an 80 x
        // 20 image gives 50 x 20.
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

// Gives the size the graphics have at the moment of the call, so images must be loaded and the
// graphics fitted first.
Core::C2DSize GraphicsSize(GUI::ILightWidget& widget) { return widget.GetGraphics()->GetSize(); }

} // namespace

void CParamControlElements::RegisterElementHandlers()
{
    // The table is static, so it is built once and stays valid after this method returns. A new
    // element needs its name here as well as its method; a method that isn't listed is not reached
    // through this table.
    static const TWidgetElement<CParamControlElements> kElements[] = {
        {"IMAGE", &CParamControlElements::OnImageStart},
        {"IMAGE_PARAM_BUTTON", &CParamControlElements::OnImageParamButtonStart},
        {"IMAGE_PARAM_TOGGLE_SWITCH", &CParamControlElements::OnImageParamToggleSwitchStart},
        {"INVISIBLE_PARAM_TOGGLE_SWITCH", &CParamControlElements::OnInvisibleParamToggleSwitchStart},
        {"IMAGE_PARAM_SLIDER", &CParamControlElements::OnImageParamSliderStart},
        {"IMAGE_PARAM_METER", &CParamControlElements::OnImageParamMeterStart},
        {"IMAGE_PARAM_LINEAR_METER", &CParamControlElements::OnImageParamLinearMeterStart},
        {"IMAGE_PARAM_KNOB", &CParamControlElements::OnImageParamKnobStart},
        {"IMAGE_PARAM_MENU_BUTTON", &CParamControlElements::OnImageParamMenuButtonStart},
        {"INVISIBLE_PARAM_MENU_BUTTON", &CParamControlElements::OnInvisibleParamMenuButtonStart},
        {"INVISIBLE_PARAM_BUTTON", &CParamControlElements::OnInvisibleParamButtonStart},
    };
    AddWidgetElements(kElements);
}

// ---------------------------------------------------------------------------
// The picture

bool CParamControlElements::OnImageStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    auto* widget = new GUI::LightWidgets::CBitmapLightWidget;
    Graphics::ISharedBitmap* image = nullptr;
    Graphics::ISharedBitmap* mouseMask = nullptr;
    // The result tells only whether to draw with alpha. Whether an image was loaded at all shows
    // in the image pointer, which starts as null.
    const bool transparent = m_handler.LoadMaskedImage(attributes, {"image"}, &image, &mouseMask);
    // From here this method owns both bitmaps and deletes them on return, so the raw pointers are
    // for use inside it only. A null pointer is fine in either holder.
    const std::unique_ptr<Graphics::ISharedBitmap> imageHeld(image);
    const std::unique_ptr<Graphics::ISharedBitmap> maskHeld(mouseMask);
    // An element without an image is no error here: its widget is still placed, and the result is
    // that of the placement alone.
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
    // The image's own size has to be known before the given sides are laid over it.
    widget->image.FitSizeToImage();
    // A 64 x 64 image with width="200" gives 200 x 64. If it is also tiled, the height stays free
    // for the layout and the width is fixed; an image that is not tiled has neither side free.
    const SGivenSize given(attributes);
    // A tiled picture without a side of its own fills what the layout gives.
    return m_handler.PlaceLightWidget(widget, attributes, false, given.Over(widget->image.GetSize()),
                                      repeat && !IsPresent(attributes, "width"),
                                      repeat && !IsPresent(attributes, "height"), true, 1);
}

// ---------------------------------------------------------------------------
// Buttons, switches and menu buttons

template <class Button>
bool CParamControlElements::SetupLoopingButton(Button& button, const Attributes& attributes)
{
    // Looping is the default: only "false" turns it off, and a missing attribute leaves it on. It
    // must be set before the flag is published at the end, as the published default is read from
    // the button.
    button.SetLoop(!Is(attributes, "loop", "false"));
    bool success = m_handler.SetupParamControl(button.GetParamControl(), attributes, "");
    const char* id = attributes.GetValue("id");
    // Without an id there is no name to publish under, so the result is that of the control's
    // attributes alone.
    if (!IsGiven(id))
        return success;
    // The call stands to the left of && so that the pushed state is published even when the setup
    // before it failed. The other order would skip it. The loop flag below follows the same rule.
    success = m_handler.PublishPushedState(button.GetPushableState(), attributes) && success;
    // Its default is the flag the skin gave.
    return PublishButtonLoop(m_handler.Model(), m_handler.RequiredIds(), id, button) && success;
}

namespace {

// A switch publishes its pushed state whenever it has an id.
template <class Switch>
bool SetupSwitch(CSkinUIElementsHandler& handler, Switch& toggle, const Containers::IConstNamedAttributes& attributes)
{
    // The result is kept and tested last, so a control whose attributes were refused is still
    // connected and still publishes its pushed state.
    const bool setup = handler.SetupParamControl(toggle.GetParamControl(), attributes, "");
    handler.ConnectParam(toggle.GetParamControl(), attributes, "");
    return handler.PublishPushedState(toggle.GetPushableState(), attributes) && setup;
}

} // namespace

bool CParamControlElements::OnImageParamButtonStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    auto* button = new CGUIImageParamButton(m_handler.Model().GetMissingParam());
    // Until the connection is made the button works on the missing parameter it was created with,
    // so the steps below can use its control at once.
    m_handler.ConnectParam(button->GetParamControl(), attributes, "");
    CParamKnobGraphics& strip = button->GetWidgetGraphics();
    // The strip holds two images unless the element says otherwise, which fits a button with an
    // off and an on picture.
    strip.SetImagesCount(CNamedAttributesUtilities::GetInt(attributes, "images_count", 2));
    // Only "horizontal" changes the strip. Any other value, or none, leaves the direction it was
    // created with.
    if (IsHorizontal(attributes, "image_orientation"))
        strip.SetVertical(false);
    button->GetUserControl().SetResetModifierKey(ResetModifier(attributes));
    // Kept in a variable and not returned at once, because the images still have to be loaded and
    // the button placed when it is false.
    const bool setup = SetupLoopingButton(*button, attributes);
    m_handler.LoadStateImages(strip.GetCatalog(), attributes);
    // Takes no arguments and works from what the strip holds, so it comes after the image count,
    // the direction and the images, and before GraphicsSize reads the result.
    strip.UpdateSize();
    const bool placed =
        m_handler.PlaceLightWidget(button, attributes, true, GraphicsSize(*button), false, false, true, 1);
    return placed && setup;
}

bool CParamControlElements::OnInvisibleParamButtonStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    auto* button = new CGUIInvisibleParamButton(m_handler.Model().GetMissingParam());
    m_handler.ConnectParam(button->GetParamControl(), attributes, "");
    const bool setup = SetupLoopingButton(*button, attributes);
    // There are no images to measure, so the size comes from the element alone: width="40" without
    // a height is placed as 40 x 0 with the height free.
    const SGivenSize given(attributes);
    const bool placed = m_handler.PlaceLightWidget(button, attributes, true, given.Size(), given.WidthFree(),
                                                   given.HeightFree(), true, 1);
    return placed && setup;
}

bool CParamControlElements::OnImageParamToggleSwitchStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    auto* toggle = new CGUIImageParamToggleSwitch(m_handler.Model().GetMissingParam());
    // Unlike the image button, the switch reads no image count or direction: its pictures come one
    // set per state from the catalog loaded next.
    const bool setup = SetupSwitch(m_handler, *toggle, attributes);
    m_handler.LoadStateImages(toggle->GetWidgetGraphics().GetCatalog(), attributes);
    // Without this step the size passed to the placement would not reflect the images just loaded.
    toggle->GetWidgetGraphics().FitSizeToImages();
    const bool placed =
        m_handler.PlaceLightWidget(toggle, attributes, true, GraphicsSize(*toggle), false, false, true, 1);
    return placed && setup;
}

bool CParamControlElements::OnInvisibleParamToggleSwitchStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    auto* toggle = new CGUIInvisibleParamToggleSwitch(m_handler.Model().GetMissingParam());
    const bool setup = SetupSwitch(m_handler, *toggle, attributes);
    // With neither side given the size is 0 x 0 and both sides are free, so the hit area is
    // whatever the layout gives it.
    const SGivenSize given(attributes);
    const bool placed = m_handler.PlaceLightWidget(toggle, attributes, true, given.Size(), given.WidthFree(),
                                                   given.HeightFree(), true, 1);
    return placed && setup;
}

template <class Menu>
bool CParamControlElements::SetupParamMenu(Menu& menu, const Attributes& attributes)
{
    // Shared by the image and the invisible menu button. Both have a parameter control for the
    // value, a menu action whose items show values as text, and a pushable state; a new menu type
    // needs all three.
    bool success = m_handler.SetupParamControl(menu.GetParamControl(), attributes, "");
    // A refused format is logged and changes no result.
    m_handler.GetModelFactory().ReadValueFormatAttribute(menu.GetMenuAction().GetItemTextViewer().GetConverter(),
                                                         attributes);
    m_handler.ConnectParam(menu.GetParamControl(), attributes, "");
    // Publishing comes first in the expression so that a failed setup cannot skip it.
    return m_handler.PublishPushedState(menu.GetPushableState(), attributes) && success;
}

bool CParamControlElements::OnImageParamMenuButtonStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    auto* menu = new CGUIImageParamDropDownList(m_handler.Model().GetMissingParam());
    m_handler.LoadStateImages(menu->GetWidgetGraphics().GetCatalog(), attributes);
    // The button is sized by its own pictures; the menu items set up next have no part in the size
    // given to the placement.
    menu->GetWidgetGraphics().FitSizeToImages();
    const bool setup = SetupParamMenu(*menu, attributes);
    const bool placed = m_handler.PlaceLightWidget(menu, attributes, true, GraphicsSize(*menu), false, false, true, 1);
    return placed && setup;
}

bool CParamControlElements::OnInvisibleParamMenuButtonStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    auto* menu = new CGUIInvisibleParamDropDownList(m_handler.Model().GetMissingParam());
    const bool setup = SetupParamMenu(*menu, attributes);
    // As with the other invisible forms, a side not given is passed as 0 and marked free, and the
    // layout settles it.
    const SGivenSize given(attributes);
    const bool placed = m_handler.PlaceLightWidget(menu, attributes, true, given.Size(), given.WidthFree(),
                                                   given.HeightFree(), true, 1);
    return placed && setup;
}

// ---------------------------------------------------------------------------
// Knobs and sliders

// Bar, lit part and thumb of a slider or a linear meter, each in its
// catalog, laid out and sized to hold the thumb at both ends of the
// course; "width" and "height" replace the sides they give.
template <class Drawer>
void CParamControlElements::LoadLinearImages(Drawer& graphics, const Attributes& attributes, int states)
{
    // Used by the slider with four states and by the linear meter with two. The orientation must
    // already be set by the caller, since the size computed here depends on the direction of the
    // course.
    CMultiBitmapLinearDrawer& bar = graphics.GetBar();
    bar.SetStartMargin(CNamedAttributesUtilities::GetInt(attributes, "margin_before", 0));
    bar.SetEndMargin(CNamedAttributesUtilities::GetInt(attributes, "margin_after", 0));
    // The unlit and lit parts share the attribute name "image"; the "_selected" suffix on the next
    // line is what tells the lit pictures apart.
    m_handler.LoadStateImageSet(bar.GetUnlitCatalog(), attributes, "image", nullptr, states);
    m_handler.LoadStateImageSet(bar.GetLitCatalog(), attributes, "image", "_selected", states);
    m_handler.LoadStateImageSet(graphics.GetThumb().GetCatalog(), attributes, "thumb_image", nullptr, states);
    bar.FitSizeToImages();
    graphics.GetThumb().FitSizeToImages();
    // Margins, images and the fitted sizes of bar and thumb must all be in place by now, because
    // the required size is computed from the graphics alone.
    graphics.SetSize(graphics.ComputeRequiredSize());
    const SGivenSize given(attributes);
    // For a required size of 100 x 30, width="150" gives 150 x 30. With nothing given Over would
    // return the same size, so the test only saves a second SetSize.
    if (given.AnyGiven())
        graphics.SetSize(given.Over(graphics.GetSize()));
}

bool CParamControlElements::OnImageParamKnobStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    auto* knob = new CGUIImageParamKnob(m_handler.Model().GetMissingParam());
    m_handler.ConnectParam(knob->GetParamControl(), attributes, "");
    CParamKnobGraphics& strip = knob->GetKnobGraphics();
    // The frames are the positions: a "positions_count" read next wins.
    strip.SetImagesCount(CNamedAttributesUtilities::GetInt(attributes, "images_count", 2));
    // Must stay after SetImagesCount: in the other order the image count would replace a
    // "positions_count" the element gives.
    bool success = m_handler.SetupParamControl(knob->GetParamControl(), attributes, "");
    const int pixelRange = CNamedAttributesUtilities::GetInt(attributes, "pixel_range", -1);
    // An absent range leaves the knob's own default in force; -1 is never passed on.
    if (pixelRange != -1)
        knob->SetPixelRange(pixelRange);
    knob->GetMouseControl().SetResetModifierKey(ResetModifier(attributes));
    // Two separate directions are read here: "orientation" is that of the mouse drag, while
    // "image_orientation" below is how the frames lie in the picture.
    knob->GetMouseControl().SetHorizontal(IsHorizontal(attributes, "orientation"));
    if (IsHorizontal(attributes, "image_orientation"))
        strip.SetVertical(false);
    m_handler.LoadStateImages(strip.GetCatalog(), attributes);
    strip.UpdateSize();
    success = m_handler.PublishPushedState(knob->GetPushableState(), attributes) && success;
    // Placement is called before success is looked at, so a knob with a refused attribute still
    // appears.
    return m_handler.PlaceLightWidget(knob, attributes, true, GraphicsSize(*knob), false, false, true, 1) && success;
}

bool CParamControlElements::OnImageParamSliderStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    auto* slider = new CSkinLinearParamSlider(m_handler.Model().GetMissingParam());
    m_handler.ConnectParam(slider->GetParamControl(), attributes, "");
    // Whatever it is: on the placeholder, a real parameter, an absent count
    // leaves the mapping continuous.
    slider->GetParamControl().SetPositionsCount(CNamedAttributesUtilities::GetInt(attributes, "positions_count", -1));
    // Set on every slider, so one without "orientation" is vertical. It has to come before
    // LoadLinearImages, which computes the size.
    slider->SetHorizontal(IsHorizontal(attributes, "orientation"));
    slider->GetMouseControl().SetResetModifierKey(ResetModifier(attributes));
    bool success = m_handler.SetupParamControl(slider->GetParamControl(), attributes, "");
    CSkinParamLinearSliderGraphics& graphics = slider->GetSliderGraphics();
    // Each axis is read on its own, and an absent one is passed as -1. The centres are set before
    // the images are laid out, as the size is computed in that step.
    graphics.barCenter = Core::C2DPoint(CNamedAttributesUtilities::GetInt(attributes, "h_center", -1),
                                        CNamedAttributesUtilities::GetInt(attributes, "v_center", -1));
    graphics.thumbCenter = Core::C2DPoint(CNamedAttributesUtilities::GetInt(attributes, "thumb_h_center", -1),
                                          CNamedAttributesUtilities::GetInt(attributes, "thumb_v_center", -1));
    LoadLinearImages(graphics, attributes, 4);
    const int pixelRange = CNamedAttributesUtilities::GetInt(attributes, "pixel_range", -1);
    if (pixelRange != -1)
        slider->SetPixelRange(pixelRange);
    success = m_handler.PublishPushedState(slider->GetPushableState(), attributes) && success;
    return m_handler.PlaceLightWidget(slider, attributes, true, GraphicsSize(*slider), false, false, true, 1) &&
           success;
}

// ---------------------------------------------------------------------------
// Meters

bool CParamControlElements::OnImageParamMeterStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    auto* meter = new CGUIImageParamMeter(m_handler.Model().GetMissingParam());
    // A meter shows its parameter and never edits it, so it has a viewer in place of a parameter
    // control, and no reset key, pixel range or pushed state is read for it.
    m_handler.ConnectReadOnlyParam(meter->GetViewer(), attributes);
    CGUIImageParamMeterGraphics& strip = meter->GetMeterGraphics();
    strip.SetImagesCount(CNamedAttributesUtilities::GetInt(attributes, "images_count", 2));
    if (IsHorizontal(attributes, "image_orientation"))
        strip.SetVertical(false);
    const bool setup = m_handler.SetupMeterViewer(meter->GetViewer(), attributes);
    // Two states are loaded, not the full set of a control, under the plain "image" name without a
    // suffix.
    m_handler.LoadStateImageSet(strip.GetCatalog(), attributes, "image", nullptr, 2);
    strip.UpdateSize();
    // The third argument is false for the picture and the meters, which only show something, and
    // true for the controls in these handlers.
    return m_handler.PlaceLightWidget(meter, attributes, false, GraphicsSize(*meter), false, false, true, 1) && setup;
}

bool CParamControlElements::OnImageParamLinearMeterStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    auto* meter = new CGUIImageParamLinearMeter(m_handler.Model().GetMissingParam());
    m_handler.ConnectReadOnlyParam(meter->GetViewer(), attributes);
    CGUIImageParamLinearMeterGraphics& graphics = meter->GetMeterGraphics();
    // Has to precede LoadLinearImages, for the same reason as on the slider; without the attribute
    // the meter is vertical.
    graphics.GetBar().SetHorizontal(IsHorizontal(attributes, "orientation"));
    const bool setup = m_handler.SetupMeterViewer(meter->GetViewer(), attributes);
    // The thumb images are read here too, so a linear meter can carry a thumb that marks its
    // value.
    LoadLinearImages(graphics, attributes, 2);
    return m_handler.PlaceLightWidget(meter, attributes, false, GraphicsSize(*meter), false, false, true, 1) && setup;
}

} // namespace AppEngine
} // namespace Tavrel
