/*
 * Binds native edit boxes and tooltips to model objects by passing each native base the address of
 * the control or viewer held in the first base. The base order matters, since that object must be
 * constructed before its address is used.
 */
#include "gui/widgets/SysEditBoxes.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

CGUISysParamTextEditBox::CGUISysParamTextEditBox(ICaptureParam& parameter)
    : Core::TRefHolder<Controls::CParamTextControl, 0>(parameter),
      GUI::Widgets::CTextEditBoxBase(static_cast<Controls::IParamTextControl*>(&m_held))
{
    // Applying each keystroke would send unfinished numbers to the parameter: typing 12 would set
    // 1 first.
    SetChangeOnType(false);
}

CGUISysStringEditBox::CGUISysStringEditBox(ICaptureString& string)
    : Core::TRefHolder<Controls::CStringControl, 0>(string), GUI::Widgets::CTextEditBoxBase(&m_held)
{
    SetChangeOnType(true);
}

CGUISysParamTooltip::CGUISysParamTooltip(const IConstCaptureParam& parameter, bool balloon)
    : Core::TRefHolder<Controls::CParamTextViewer, 0>(parameter),
      GUI::Widgets::CTooltipBase(static_cast<Controls::IParamTextViewer*>(&m_held), balloon ? 1 : 0)
{
}

CGUISysStringTooltip::CGUISysStringTooltip(const IConstCaptureString& string, bool balloon)
    : Core::TRefHolder<Controls::CStringViewer, 0>(string), GUI::Widgets::CTooltipBase(&m_held, balloon ? 1 : 0)
{
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
