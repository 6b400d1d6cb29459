/*
 * Makes the building blocks of the settings user interface, so that labels, boxes, lists and
 * fields share their colours, sizes and text formats. The functions that take a parent widget
 * create the native control inside it before returning, while the others return light widgets or
 * layout objects that the caller still has to place. Objects made with new are returned as plain
 * pointers and no reference to them is kept here. The controls for values work on the parameters
 * passed in, such as the wrappers from the setting value creators.
 */
#include "editor/SettingsControls.h"

#include "audio/plugin/MIDICCSetting.h"
#include "graphics/ColorDrawer.h"
#include "graphics/TextDrawer.h"
#include "gui/NativeFacade.h"
#include "gui/macos/ResourcesManager.h"

#include <cstring>
#include <memory>

namespace Tavrel {
namespace Audio {
namespace Plugin {

GUI::ILightWidget* NewSettingsBackground()
{
    return new GUI::LightWidgets::CGraphicsLightWidget(
        new Graphics::CColorDrawer(GUI::GetSystemColor(kSettingsControlBackgroundColor), false), true);
}

Layout::CLayoutOptions SettingsAligned(int hAlign, int vAlign)
{
    Layout::CLayoutOptions options;
    options.SetHAlign(hAlign);
    options.SetVAlign(vAlign);
    return options;
}

Layout::CGroupLayoutCell* NewSettingsColumn()
{
    return new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::kLayoutColumn);
}

// Works on a label that already exists, so labels made elsewhere can get the same look as those
// from NewSettingsLabel.
void SetUpSettingsLabel(GUI::LightWidgets::CTextLightWidget& label, const char* text, const Graphics::IFont& font)
{
    label.text.SetValue(text);
    label.drawer.SetFont(font);
    label.drawer.SetTextColor(GUI::GetSystemColor(kSettingsTextColor));
    label.drawer.SetBackgroundColor(GUI::GetSystemColor(kSettingsControlBackgroundColor));
}

GUI::LightWidgets::CTextLightWidget* NewSettingsLabel(const char* text, const Graphics::IFont& font, bool filled)
{
    // The constructor's flag is the opposite of `filled`: a filled label passes false. The
    // background colour is set in both cases.
    auto* label = new GUI::LightWidgets::CTextLightWidget(!filled);
    SetUpSettingsLabel(*label, text, font);
    return label;
}

DataModel::GUIWidgets::CGUISysParamCheckBox* NewSettingsCheckBox(DataModel::ICaptureParam& value, GUI::IWidget& parent)
{
    auto* box = new DataModel::GUIWidgets::CGUISysParamCheckBox(value);
    box->CreateInWidget(parent);
    return box;
}

DataModel::GUIWidgets::CGUISysParamTextEditBox* NewSettingsNumberBox(DataModel::ICaptureParam& value,
                                                                     GUI::IWidget& parent)
{
    auto* box = new DataModel::GUIWidgets::CGUISysParamTextEditBox(value);
    // Shows the bare number, without the unit that a range field can add.
    box->GetTextControl().GetConverter().SetTemplate("{value}");
    box->CreateInWidget(parent);
    box->SetSize(Core::C2DSize(30, 20));
    return box;
}

// Restyles an existing check box as a button; it stays bound to the same on/off value.
void SetUpLearnButton(DataModel::GUIWidgets::CGUISysParamCheckBox& box)
{
    box.SetPushButtonStyle(true);
    box.SetTitle("Learn");
    box.SetSize(Core::C2DSize(60, 25));
}

DataModel::GUIWidgets::CGUISysParamDropDownList* NewCurveList(DataModel::ICaptureParam& curve, bool output,
                                                              const Graphics::IFont& font, GUI::IWidget& parent)
{
    auto* list = new DataModel::GUIWidgets::CGUISysParamDropDownList(curve, false);
    list->CreateInWidget(parent);
    const int count = DataModel::Objects::kParamValueCurveCount;
    // The text size is only an estimate, twice the length of the first label: 6 characters would
    // give 12. That label must be a real string, since strlen reads it.
    list->ReserveItems(count, 2 * static_cast<int>(std::strlen(GetMIDICCCurveLabel(0))));
    // For an output the labels run backwards: with 13 curves, item 0 shows label 12, item 6 keeps
    // label 6 and item 12 shows label 0. Only the labels turn round; the curve parameter given to
    // the list is the same either way.
    for (int item = 0; item < count; ++item)
        list->AddItem(GetMIDICCCurveLabel(output ? count - 1 - item : item));
    list->SetSize(Core::C2DSize(72, 22));
    list->SetFont(font);
    list->Invalidate();
    return list;
}

DataModel::GUIWidgets::CGUIParamTextControl* NewRangeField(DataModel::ICaptureParam& value, const char* unit,
                                                           const Graphics::IFont& font)
{
    auto* field = new DataModel::GUIWidgets::CGUIParamTextControl(value, true);
    DataModel::Objects::CParamDataToText& converter = field->GetTextViewer().GetConverter();
    // `unit` only chooses the template, and its text is not used beyond that. Null and empty both
    // select the form without a unit, which also avoids a trailing space; null is tested first
    // because the second test reads the text.
    converter.SetTemplate(unit != nullptr && *unit != '\0' ? "{text_value} {unit}" : "{text_value}");
    converter.SetValueSuffix(true);
    Graphics::CTextDrawer& drawer = field->GetTextDrawer();
    drawer.SetFont(font);
    Graphics::CTextSettings settings;
    settings.flags = Graphics::CTextSettings::kSingleLine;
    settings.verticalAlignment = 1;
    settings.horizontalAlignment = 2;
    settings.angle = 0.0;
    drawer.SetTextSettings(settings);
    const Graphics::CColor textColor = GUI::GetSystemColor(kSettingsTextColor);
    // Every state gets the same colour, so the text does not change colour when the field changes
    // state.
    for (int state = 0; state < DataModel::GUIWidgets::PushableWidget::kStatesCount; ++state)
        field->GetTextGraphics().SetStateTextColor(state, textColor);
    const int width = 70;
    drawer.SetAutoSize(false, true);
    // The width is fixed and the height is measured from the drawer, so this has to come after the
    // font and the text settings are set; measured earlier, the height could belong to another
    // font.
    field->GetTextGraphics().SetSize(Core::C2DSize(width, drawer.MeasureText(width, nullptr).height));
    field->SetPixelRange(100);
    std::unique_ptr<GUI::ICursor> cursor(GUI::CreateSystemCursor(kSettingsVerticalResizeCursor));
    field->SetCursor(cursor.get());
    return field;
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
