#pragma once

// The pieces the settings windows share (the control setup dialog and the
// panes of the plug-in settings dialog): the background of their light-widget
// hosts, labels, the response curve list and the range fields, each made the
// same way wherever it is shown. GUI thread only.

#include "datamodel/capture/CaptureObject.h"
#include "graphics/Font.h"
#include "gui/GroupLayoutCell.h"
#include "gui/LayoutCell.h"
#include "gui/LightWidget.h"
#include "gui/LightWidgets.h"
#include "gui/widgets/ParamTextWidgets.h"
#include "gui/widgets/SysEditBoxes.h"
#include "gui/widgets/SysParamControls.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

// The platform's system colours and cursors the settings windows use.
const int kSettingsTextColor = 0;
const int kSettingsControlBackgroundColor = 3;
const int kSettingsVerticalResizeCursor = 7;
const int kSettingsWorkingCursor = 11;

// A host's root: the control background, drawn opaque and never hit.
GUI::ILightWidget* NewSettingsBackground();

// Options that align a child (0 left or top, 1 centred, 2 right or bottom).
Layout::CLayoutOptions SettingsAligned(int hAlign, int vAlign);

// An empty column cell without margins or spacing.
Layout::CGroupLayoutCell* NewSettingsColumn();

// A label in the text colour; `filled` puts the control background behind
// the text.
GUI::LightWidgets::CTextLightWidget* NewSettingsLabel(const char* text, const Graphics::IFont& font, bool filled);
// Gives an existing label its text, font and colours.
void SetUpSettingsLabel(GUI::LightWidgets::CTextLightWidget& label, const char* text, const Graphics::IFont& font);

// A response curve list bound to `curve`, its native view made in `parent`:
// 13 items, item k always standing for curve k. An output's curve bends the
// value it sends, the reverse of what an input's does to the value it
// receives, so an output list names item k after curve 12 - k ("Slow 5"
// first). 72 x 22 in the given font.
DataModel::GUIWidgets::CGUISysParamDropDownList* NewCurveList(DataModel::ICaptureParam& curve, bool output,
                                                              const Graphics::IFont& font, GUI::IWidget& parent);

// A native check box bound to `value`, its view made in `parent`.
DataModel::GUIWidgets::CGUISysParamCheckBox* NewSettingsCheckBox(DataModel::ICaptureParam& value, GUI::IWidget& parent);

// A native number box bound to `value` ("{value}": the bare number), its
// view made in `parent`, 30 x 20.
DataModel::GUIWidgets::CGUISysParamTextEditBox* NewSettingsNumberBox(DataModel::ICaptureParam& value,
                                                                     GUI::IWidget& parent);

// Makes a check box the "Learn" push button, 60 x 25.
void SetUpLearnButton(DataModel::GUIWidgets::CGUISysParamCheckBox& box);

// The minimum or maximum of a MIDI range as a draggable value text (not
// attached anywhere): "{text_value} {unit}" (or without a unit), SI
// suffixes, one line aligned right and centred vertically in the text
// colour, 70 pixels wide at the text's height, a 100-pixel drag range and
// the up-down cursor.
DataModel::GUIWidgets::CGUIParamTextControl* NewRangeField(DataModel::ICaptureParam& value, const char* unit,
                                                           const Graphics::IFont& font);

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
