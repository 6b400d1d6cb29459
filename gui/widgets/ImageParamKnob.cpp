#include "gui/widgets/ImageParamKnob.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

// --- CGUIImageParamKnob -----------------------------------------------------

CGUIImageParamKnob::CGUIImageParamKnob(ICaptureParam& parameter)
    : m_control(parameter),
      m_pushable(*this),
      m_graphics(m_control, m_pushable),
      m_mouseControl(CLightWidget::GetOwnMouseTarget(), *this, m_pushable, m_control),
      m_keyboardControl(CLightWidget::GetOwnKeyboardTarget(), *this, m_control)
{
    ConnectGraphics();
    // The keys work as soon as the mouse is over the knob, without a click.
    SetAutoFocus(true);
    m_graphics.SetImagesCount(2);
}

CGUIImageParamKnob::~CGUIImageParamKnob() { DisconnectGraphics(); }

void CGUIImageParamKnob::SetPixelRange(int range)
{
    m_mouseControl.SetPixelRange(range);
    m_keyboardControl.SetPixelRange(range);
}

void CGUIImageParamKnob::SetHorizontal(bool horizontal) { m_mouseControl.SetHorizontal(horizontal); }

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
