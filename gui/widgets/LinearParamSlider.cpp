/*
 * Turns presses on the slider into parameter edits and keeps the drag range in step with the bar's
 * size. The mouse target reads the layout from the drawer, writes a clicked position to the
 * control and then lets the knob control run the drag. The position travels back to the drawer
 * through the control, which the drawer follows as its viewer. Whenever the bar's size changes,
 * UpdatePixelRange passes the new inner length to the mouse and keyboard controls.
 */
#include "gui/widgets/LinearParamSlider.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

CParamSliderMouseTarget::CParamSliderMouseTarget(GUI::IMouseTarget* forward, GUI::CLightWidget& owner,
                                                 CPushableWidgetState& pushable, Controls::IParamControl& control,
                                                 CSkinParamLinearSliderGraphics& graphics)
    : CParamKnobMouseControl(forward, owner, pushable, control), m_sliderControl(control), m_graphics(graphics)
{
}

void CParamSliderMouseTarget::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    const Core::C2DPoint p = event.GetPosition();
    const Core::C2DPoint thumb = m_graphics.GetThumbOffset();
    const bool onThumb = m_graphics.GetThumb().HitTest(Core::C2DPoint(p.x - thumb.x, p.y - thumb.y));
    // With the reset modifier held the jump is left out, so the base class gets the press with the
    // value untouched.
    if (!onThumb && !event.IsModifierDown(GetResetModifierKey()))
    {
        const CMultiBitmapLinearDrawer& bar = m_graphics.GetBar();
        const Core::C2DPoint offset = m_graphics.GetBarOffset();
        const int m1 = bar.GetStartMargin();
        const int m2 = bar.GetEndMargin();
        double position = 0.0;
        if (IsHorizontal())
        {
            // With a bar 101 wide, margins of 4 and a bar offset of 6, a click at x = 56 gives 46
            // / 93, about 0.495, which puts the thumb's centre back on pixel 56. Without an inner
            // length the division is skipped and the position stays 0.
            const int length = bar.GetSize().width - m1 - m2;
            if (length >= 1)
                position = static_cast<double>(p.x - m1 - offset.x) / length;
        }
        else
        {
            const int length = bar.GetSize().height - m1 - m2;
            if (length >= 1)
                position = 1.0 - static_cast<double>(p.y - m2 - offset.y) / length;
        }
        m_sliderControl.BeginCapture();
        m_sliderControl.SetPosition(position);
    }
    // The drag starts from the new position; its BeginCapture joins the
    // gesture already begun.
    CParamKnobMouseControl::OnLeftButtonDown(event);
}

// The members are built in declaration order, as the later ones take references to the earlier
// ones. The forward targets are asked for with CLightWidget:: because the plain virtual call would
// return this slider's own controls, which would then forward to themselves.
CSkinLinearParamSlider::CSkinLinearParamSlider(ICaptureParam& parameter)
    : m_control(parameter),
      m_pushable(*this),
      m_graphics(m_control, GetState()),
      m_mouseTarget(CLightWidget::GetOwnMouseTarget(), *this, m_pushable, m_control, m_graphics),
      m_keyboardControl(CLightWidget::GetOwnKeyboardTarget(), *this, m_control),
      m_pixelRangeCommand(this, &CSkinLinearParamSlider::UpdatePixelRange)
{
    SetAutoFocus(true);
    ConnectGraphics();
    m_graphics.GetBar().GetSizeChangedEventProvider().Connect(m_pixelRangeCommand);
}

// Both links are cut while m_graphics still exists; the base destructor runs only after the
// members are gone.
CSkinLinearParamSlider::~CSkinLinearParamSlider()
{
    m_graphics.GetBar().GetSizeChangedEventProvider().DisconnectAll(&m_pixelRangeCommand);
    DisconnectGraphics();
}

// The drawer and the mouse target each keep a direction. If they differed, a click would be
// measured along one axis and the thumb moved along the other.
void CSkinLinearParamSlider::SetHorizontal(bool horizontal)
{
    m_graphics.GetBar().SetHorizontal(horizontal);
    m_mouseTarget.SetHorizontal(horizontal);
}

void CSkinLinearParamSlider::SetPixelRange(int range)
{
    m_mouseTarget.SetPixelRange(range);
    m_keyboardControl.SetPixelRange(range);
}

void CSkinLinearParamSlider::UpdatePixelRange()
{
    const CMultiBitmapLinearDrawer& bar = m_graphics.GetBar();
    const Core::C2DSize size = bar.GetSize();
    SetPixelRange((bar.IsHorizontal() ? size.width : size.height) - bar.GetStartMargin() - bar.GetEndMargin());
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
