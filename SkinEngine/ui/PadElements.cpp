/*
 * Builds the pad widgets of a skin from their XML elements, one handler method for each element
 * name. Each handler creates its widget with the model's missing parameter on every axis, lists
 * the axes in a table of attribute prefixes and controls, and passes that table to shared helpers
 * that bind and set up the controls. Placing the widget comes last, once it is configured. Errors
 * are gathered in a flag and do not end a handler early, so the widget is still placed after a
 * failed step.
 */
#include "SkinEngine/bindings/GraphAndButtonBindings.h"
#include "SkinEngine/ui/ElementAttributes.h"
#include "SkinEngine/ui/PadElements.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"
#include "gui/widgets/ImageParamJoystick.h"
#include "gui/widgets/ParamScratchPad.h"
#include "gui/widgets/XYParamPad.h"
#include "gui/widgets/XYZoomSelector.h"

#include <cstddef>
#include <string>

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;
using namespace ElementAttributes;
using namespace DataModel::GUIWidgets;

namespace {

// One parameter of a pad: the prefix of its attributes and its control.
struct SAxis
{
    // Includes the trailing underscore and is put straight before an attribute name: "x_" and
    // "param_id" give "x_param_id".
    const char* prefix;
    // A reference into the widget, so a table of axes is valid only as long as its widget; the
    // handlers keep theirs as locals.
    DataModel::Controls::CParamControl& control;
};

// What a pad of three axes that names none of them is warned about.
const char kNoAxisOfThree[] = ", not connected to any parameter (x, y or z)";

// Decides whether an axis counts as named. The binding, the enabled state and the fine-edit choice
// all ask here, so they agree about each axis.
bool NamesParam(const Containers::IConstNamedAttributes& attributes, const char* prefix)
{
    return IsPresent(attributes, (std::string(prefix) + "param_id").c_str());
}

GUI::EModifierKey ReadResetModifier(const Containers::IConstNamedAttributes& attributes)
{
    return static_cast<GUI::EModifierKey>(CSkinUIElementsHandler::ReadResetModifierKey(attributes));
}

// Queues the binding of each axis the element names; true when it named
// one.
template <std::size_t N>
bool ConnectNamedAxes(CSkinUIElementsHandler& handler, const SAxis (&axes)[N],
                      const Containers::IConstNamedAttributes& attributes)
{
    bool connected = false;
    for (const SAxis& axis : axes)
    {
        // An axis that is not named keeps the missing parameter its widget was constructed with.
        if (!NamesParam(attributes, axis.prefix))
            continue;
        handler.ConnectParam(axis.control, attributes, axis.prefix);
        connected = true;
    }
    // True after a single named axis, so a pad with only "y_param_id" gives no warning.
    return connected;
}

// The mapping and fine ratio of every axis, named or not.
template <std::size_t N>
bool SetupAxes(CSkinUIElementsHandler& handler, const SAxis (&axes)[N],
               const Containers::IConstNamedAttributes& attributes)
{
    bool success = true;
    // The call stands left of `&&`, so a failure on x does not keep y and z from being set up.
    for (const SAxis& axis : axes)
        success = handler.SetupParamControl(axis.control, attributes, axis.prefix) && success;
    return success;
}

} // namespace

void CPadElements::RegisterElementHandlers()
{
    // Static, so the table outlives this call and is built only once.
    static const TWidgetElement<CPadElements> kElements[] = {
        {"XYZ_PARAM_SCRATCH_PAD", &CPadElements::OnScratchPadStart},
        {"XYZ_IMAGE_PARAM_JOYSTICK", &CPadElements::OnJoystickStart},
        {"XY_PARAM_PAD", &CPadElements::OnXYParamPadStart},
        {"XY_ZOOM_SELECT_PAD", &CPadElements::OnXYZoomSelectPadStart},
    };
    AddWidgetElements(kElements);
}

void CPadElements::WarnNotConnected(const char* suffix)
{
    // The suffix follows the element's name directly, which is why the texts begin with a comma:
    // "XY_PARAM_PAD, not connected to any parameter (x or y)".
    const std::string message = std::string(m_handler.GetParser().GetCurrentElementName()) + suffix;
    m_handler.Log(Core::IMessageLog::kWarning, message.c_str());
}

bool CPadElements::OnScratchPadStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    // Stands in on all axes, so each control has a parameter from construction on, even if the
    // element names none.
    DataModel::ICaptureParam& missing = m_handler.Model().GetMissingParam();
    // Nothing here deletes the pad. It is handed over in PlaceAtGivenSize, and no failure on the
    // way returns before that call.
    CParamScratchPad* pad = new CParamScratchPad(missing, missing, missing);
    const SAxis axes[] = {{"x_", pad->GetXControl()}, {"y_", pad->GetYControl()}, {"z_", pad->GetZControl()}};
    const bool connected = ConnectNamedAxes(m_handler, axes, attributes);
    // Without a z parameter nothing opens the fine-edit dialog of z.
    if (!NamesParam(attributes, "z_"))
        pad->SetFineEditEnabled(false);
    pad->GetMouseControl().SetResetModifier(ReadResetModifier(attributes));
    // Only a warning: `success` is not touched, so an unconnected pad is still a valid element.
    if (!connected)
        WarnNotConnected(kNoAxisOfThree);
    bool success = SetupAxes(m_handler, axes, attributes);

    // -1 marks an absent attribute, and the pad then keeps its own range for that axis. Each axis
    // is independent: giving only "x_pixel_range" leaves y and z alone.
    const int xRange = CNamedAttributesUtilities::GetInt(attributes, "x_pixel_range", -1);
    const int yRange = CNamedAttributesUtilities::GetInt(attributes, "y_pixel_range", -1);
    const int zRange = CNamedAttributesUtilities::GetInt(attributes, "z_pixel_range", -1);
    if (xRange != -1)
        pad->SetXPixelRange(xRange);
    if (yRange != -1)
        pad->SetYPixelRange(yRange);
    if (zRange != -1)
        pad->SetZPixelRange(zRange);
    // Published once the ranges are set: each object's default is its range.
    const char* id = attributes.GetValue("id");
    if (IsGiven(id))
        success = PublishScratchPadPixelRanges(m_handler.Model(), m_handler.RequiredIds(), id, *pad) && success;
    // Placed in a statement of its own so that it happens even when `success` is already false.
    const bool placed = m_handler.PlaceAtGivenSize(pad, *pad->GetGraphics(), attributes, true);
    return placed && success;
}

bool CPadElements::OnJoystickStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    DataModel::ICaptureParam& missing = m_handler.Model().GetMissingParam();
    CGUIImageParamJoystick* joystick = new CGUIImageParamJoystick(missing, missing, missing);
    // The same prefixes as for the scratch pad, so both elements take the same attribute names for
    // binding their axes.
    const SAxis axes[] = {
        {"x_", joystick->GetXControl()}, {"y_", joystick->GetYControl()}, {"z_", joystick->GetZControl()}};
    const bool connected = ConnectNamedAxes(m_handler, axes, attributes);
    bool success = true;
    // Unlike the scratch pad, the joystick settles the enabled state of each axis. With only x and
    // y named, z is disabled here and loses its fine edit below.
    for (const SAxis& axis : axes)
    {
        // An axis without a parameter moves nothing, whatever its enabled
        // attribute says.
        if (NamesParam(attributes, axis.prefix))
            success =
                m_handler.GetModelFactory().SetupEnabledAttribute(axis.control, attributes, axis.prefix) && success;
        else
            axis.control.SetEnabled(false);
    }
    if (!NamesParam(attributes, "z_"))
        joystick->SetFineEditEnabled(false);
    joystick->GetMouseControl().SetResetModifier(ReadResetModifier(attributes));
    if (!connected)
        WarnNotConnected(kNoAxisOfThree);
    // Combined with the earlier result, so a failed enabled attribute is not forgotten.
    success = SetupAxes(m_handler, axes, attributes) && success;

    CImageJoystickGraphics& drawer = joystick->GetDrawer();
    // Sets the thumb images one state slot at a time, choosing the setter by whether the image is
    // transparent. The drawer captured by reference belongs to the joystick and lives as long as
    // it does.
    m_handler.ForEachStateImage(attributes, "thumb_image", nullptr, 5,
                                [&drawer](int slot, const Graphics::ISharedBitmap& image,
                                          const Graphics::ISharedBitmap* mask, bool transparent) {
                                    if (transparent)
                                        drawer.SetThumbAlphaImage(slot, image, mask, 255);
                                    else
                                        drawer.SetThumbImage(slot, image, mask);
                                });
    // The drawer's current margin serves as the default, so a missing attribute writes back the
    // value already there.
    drawer.SetHorizontalMargin(CNamedAttributesUtilities::GetInt(attributes, "h_margin", drawer.GetHorizontalMargin()));
    drawer.SetVerticalMargin(CNamedAttributesUtilities::GetInt(attributes, "v_margin", drawer.GetVerticalMargin()));
    success = m_handler.PublishPushedState(joystick->GetPushableState(), attributes) && success;
    const bool placed = m_handler.PlaceAtGivenSize(joystick, drawer, attributes, true);
    return placed && success;
}

// The simplest of the pads: two axes, and neither a reset modifier nor a fine-edit setting is read
// from the element.
bool CPadElements::OnXYParamPadStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    DataModel::ICaptureParam& missing = m_handler.Model().GetMissingParam();
    CGUIParamMouseCoordinates* pad = new CGUIParamMouseCoordinates(missing, missing);
    const SAxis axes[] = {{"x_", pad->GetXControl()}, {"y_", pad->GetYControl()}};
    // The warning has its own text because this pad has no z axis.
    if (!ConnectNamedAxes(m_handler, axes, attributes))
        WarnNotConnected(", not connected to any parameter (x or y)");
    const bool success = SetupAxes(m_handler, axes, attributes);
    const bool placed = m_handler.PlaceAtGivenSize(pad, *pad->GetGraphics(), attributes, true);
    return placed && success;
}

bool CPadElements::OnXYZoomSelectPadStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    DataModel::ICaptureParam& missing = m_handler.Model().GetMissingParam();
    // One missing parameter for each of the six controls listed in the table below.
    CGUIXYZoomSelector* pad = new CGUIXYZoomSelector(missing, missing, missing, missing, missing, missing);
    // Position, zoom and offset are bound alike and differ only by prefix: "x_zoom_" reads
    // "x_zoom_param_id". The names are matched whole, so "x_" does not pick up the zoom or offset
    // attributes.
    const SAxis axes[] = {{"x_", pad->GetXControl()},
                          {"y_", pad->GetYControl()},
                          {"x_zoom_", pad->GetXZoomControl()},
                          {"y_zoom_", pad->GetYZoomControl()},
                          {"x_offset_", pad->GetXOffsetControl()},
                          {"y_offset_", pad->GetYOffsetControl()}};
    // Unlike the other pads, a selector without parameters logs nothing.
    ConnectNamedAxes(m_handler, axes, attributes);
    // White unless the element gives a color.
    pad->GetDrawer().SetColor(
        CNamedAttributesUtilities::GetColor(attributes, "color", Graphics::CColor(255, 255, 255)));
    pad->GetMouseControl().SetResetModifier(ReadResetModifier(attributes));
    const bool success = SetupAxes(m_handler, axes, attributes);
    // The pad is placed even if an axis failed to set up; the result is then still false.
    const bool placed = m_handler.PlaceAtGivenSize(pad, *pad->GetGraphics(), attributes, true);
    return placed && success;
}

} // namespace AppEngine
} // namespace Tavrel
