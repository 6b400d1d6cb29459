#include "gui/widgets/ImageParamKnob.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

// --- CParamKnobGraphics -----------------------------------------------------

CParamKnobGraphics::CParamKnobGraphics(Controls::IParamViewer& viewer,
                                       const Core::TIConstValue<PushableWidget::EStateValue>& state)
    : m_viewer(viewer),
      m_state(state),
      m_refreshCommand(this, &CParamKnobGraphics::Refresh),
      m_invalidateForwarder(this, &CParamKnobGraphics::ForwardInvalidate),
      m_imagesCount(2)
{
    m_strip.frameCount = m_imagesCount;
    m_viewer.GetPositionChangedEvent().Connect(m_refreshCommand);
    m_state.GetValueChangedEvent().Connect(m_refreshCommand);
    m_strip.GetInvalidateEventProvider().Connect(m_invalidateForwarder);
    Refresh();
}

CParamKnobGraphics::~CParamKnobGraphics()
{
    m_viewer.GetPositionChangedEvent().DisconnectAll(&m_refreshCommand);
    m_state.GetValueChangedEvent().DisconnectAll(&m_refreshCommand);
    m_strip.GetInvalidateEventProvider().DisconnectAll(&m_invalidateForwarder);
}

void CParamKnobGraphics::SetImagesCount(int count)
{
    // A skin may give 0 or a negative count; frame offsets and sizes divide
    // by it.
    const int n = count < 1 ? 1 : count;
    m_strip.GetCatalog().SetImageCount(PushableWidget::kStatesCount);
    m_viewer.SetPositionsCount(n);
    m_imagesCount = n;
    m_strip.frameCount = n;
    Refresh();
}

void CParamKnobGraphics::SetImage(int slot, const Graphics::ISharedBitmap& image, const Graphics::ISharedBitmap* mask)
{
    m_strip.GetCatalog().SetImage(slot, image, mask);
}

void CParamKnobGraphics::SetAlphaImage(int slot, const Graphics::ISharedBitmap& image,
                                       const Graphics::ISharedBitmap* mask, int alpha)
{
    m_strip.GetCatalog().SetAlphaImage(slot, image, mask, alpha);
}

void CParamKnobGraphics::SetVertical(bool vertical) { m_strip.vertical = vertical; }

void CParamKnobGraphics::UpdateSize()
{
    m_strip.FitSizeToImages();
    SetSize(m_strip.GetSize());
}

void CParamKnobGraphics::Refresh()
{
    // The nearest frame; halfway shows the upper one.
    const int frame = static_cast<int>((m_imagesCount - 1) * m_viewer.GetPosition() + 0.5);
    m_strip.SetFrameIndex(frame);
    m_strip.SetImageIndex(m_state.GetValue());
}

void CParamKnobGraphics::Draw(Graphics::IDrawSurface& surface) const { m_strip.Draw(surface); }

bool CParamKnobGraphics::HitTest(const Core::C2DPoint& point) const { return m_strip.HitTest(point); }

bool CParamKnobGraphics::SetOpacity(double opacity) { return m_strip.SetOpacity(opacity); }

bool CParamKnobGraphics::IsTransparent() const { return m_strip.IsTransparent(); }

void CParamKnobGraphics::SetSize(const Core::C2DSize& size)
{
    m_strip.SetSize(size);
    C2DGraphicsBase::SetSize(size);
}

void CParamKnobGraphics::ForwardInvalidate(const Core::C2DRectangle& rectangle)
{
    dynamic_cast<Core::TIArgNotify<const Core::C2DRectangle&>&>(GetInvalidateEventProvider()).Notify(rectangle);
}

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
