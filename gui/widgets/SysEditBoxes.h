#pragma once

// Native text edit boxes and tooltips joined to model objects. The model
// control is held by the first base, so it exists before the native control
// is bound to it and goes after it. Re-binding goes through the held
// control's Connect.
//
// GUI thread only.

#include <cstdint>

#include "datamodel/controls/ParamTextControl.h"
#include "datamodel/controls/ParamTextViewer.h"
#include "datamodel/controls/StringViewer.h"
#include "foundation/core/RefHolder.h"
#include "gui/macos/TextEditBox.h"
#include "gui/macos/Tooltip.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

// Shows the parameter's value text; typed text is applied when editing ends
// (converted, limited to the range; text that does not convert is replaced
// by the current value text).
class CGUISysParamTextEditBox : public Core::TRefHolder<Controls::CParamTextControl, 0>,
                                public GUI::Widgets::CTextEditBoxBase
{
public:
    explicit CGUISysParamTextEditBox(ICaptureParam& parameter);
    ~CGUISysParamTextEditBox() override = default;

    Controls::CParamTextControl& GetTextControl() { return m_held; }
};

// Sets the string at every keystroke and once more when editing ends.
class CGUISysStringEditBox : public Core::TRefHolder<Controls::CStringControl, 0>,
                             public GUI::Widgets::CTextEditBoxBase
{
public:
    explicit CGUISysStringEditBox(ICaptureString& string);
    ~CGUISysStringEditBox() override = default;

    Controls::CStringControl& GetStringControl() { return m_held; }
};

// The balloon flag is the tooltip's style; it draws the same on this
// platform.
class CGUISysParamTooltip : public Core::TRefHolder<Controls::CParamTextViewer, 0>, public GUI::Widgets::CTooltipBase
{
public:
    CGUISysParamTooltip(const IConstCaptureParam& parameter, bool balloon);
    ~CGUISysParamTooltip() override = default;

    Controls::CParamTextViewer& GetTextViewer() { return m_held; }
};

class CGUISysStringTooltip : public Core::TRefHolder<Controls::CStringViewer, 0>, public GUI::Widgets::CTooltipBase
{
public:
    CGUISysStringTooltip(const IConstCaptureString& string, bool balloon);
    ~CGUISysStringTooltip() override = default;

    Controls::CStringViewer& GetStringViewer() { return m_held; }
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
