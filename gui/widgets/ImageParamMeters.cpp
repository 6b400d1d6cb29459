#include "gui/widgets/ImageParamMeters.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

// --- CInactiveWidgetState ---------------------------------------------------

CInactiveWidgetState::CInactiveWidgetState(GUI::CLightWidget& widget)
    : Core::TValue<InactiveWidget::EStateValue, Core::CEventProvider>(InactiveWidget::kActive),
      m_updateCommand(this, &CInactiveWidgetState::Update),
      m_widget(widget)
{
    m_widget.GetState().GetValueChangedEvent().Connect(m_updateCommand);
    Update();
}

CInactiveWidgetState::~CInactiveWidgetState()
{
    m_widget.GetState().GetValueChangedEvent().DisconnectAll(&m_updateCommand);
}

void CInactiveWidgetState::Update()
{
    SetValue(m_widget.IsEnabled() ? InactiveWidget::kActive : InactiveWidget::kInactive);
}

// --- CGUIImageParamLinearMeter ----------------------------------------------

CGUIImageParamLinearMeter::CGUIImageParamLinearMeter(const IConstCaptureParam& parameter)
    : m_viewer(parameter), m_graphics(m_viewer, GetState())
{
    SetMouseSensitive(false);
    ConnectGraphics();
}

CGUIImageParamLinearMeter::~CGUIImageParamLinearMeter() { DisconnectGraphics(); }

// --- CGUIImageParamMeterGraphics --------------------------------------------

namespace {
const int kStripSlots = 2;
}

CGUIImageParamMeterGraphics::CGUIImageParamMeterGraphics(Controls::IParamViewer& viewer,
                                                         const Core::TIConstValue<InactiveWidget::EStateValue>& state)
    : m_viewer(viewer),
      m_state(state),
      m_refreshCommand(this, &CGUIImageParamMeterGraphics::Refresh),
      m_invalidateForwarder(this, &CGUIImageParamMeterGraphics::ForwardInvalidate),
      m_imagesCount(2)
{
    m_strip.frameCount = m_imagesCount;
    m_strip.GetCatalog().SetImageCount(kStripSlots);
    m_viewer.GetPositionChangedEvent().Connect(m_refreshCommand);
    m_state.GetValueChangedEvent().Connect(m_refreshCommand);
    m_strip.GetInvalidateEventProvider().Connect(m_invalidateForwarder);
    Refresh();
}

CGUIImageParamMeterGraphics::~CGUIImageParamMeterGraphics()
{
    m_viewer.GetPositionChangedEvent().DisconnectAll(&m_refreshCommand);
    m_state.GetValueChangedEvent().DisconnectAll(&m_refreshCommand);
    m_strip.GetInvalidateEventProvider().DisconnectAll(&m_invalidateForwarder);
}

void CGUIImageParamMeterGraphics::SetImagesCount(int count)
{
    // A skin may give 0 or a negative count; frame offsets and sizes divide
    // by it.
    const int n = count < 1 ? 1 : count;
    if (m_strip.GetCatalog().GetImageCount() < kStripSlots)
        m_strip.GetCatalog().SetImageCount(kStripSlots);
    m_imagesCount = n;
    m_strip.frameCount = n;
    Refresh();
}

void CGUIImageParamMeterGraphics::SetImage(int slot, const Graphics::ISharedBitmap& image,
                                           const Graphics::ISharedBitmap* mask)
{
    m_strip.GetCatalog().SetImage(slot, image, mask);
}

void CGUIImageParamMeterGraphics::SetAlphaImage(int slot, const Graphics::ISharedBitmap& image,
                                                const Graphics::ISharedBitmap* mask, int alpha)
{
    m_strip.GetCatalog().SetAlphaImage(slot, image, mask, alpha);
}

void CGUIImageParamMeterGraphics::SetVertical(bool vertical) { m_strip.vertical = vertical; }

void CGUIImageParamMeterGraphics::UpdateSize()
{
    m_strip.FitSizeToImages();
    SetSize(m_strip.GetSize());
}

void CGUIImageParamMeterGraphics::Refresh()
{
    const int frame = static_cast<int>((m_imagesCount - 1) * m_viewer.GetPosition() + 0.5);
    m_strip.SetFrameIndex(frame);
    m_strip.SetImageIndex(m_state.GetValue());
}

void CGUIImageParamMeterGraphics::Draw(Graphics::IDrawSurface& surface) const { m_strip.Draw(surface); }

bool CGUIImageParamMeterGraphics::HitTest(const Core::C2DPoint& point) const { return m_strip.HitTest(point); }

bool CGUIImageParamMeterGraphics::SetOpacity(double opacity) { return m_strip.SetOpacity(opacity); }

bool CGUIImageParamMeterGraphics::IsTransparent() const { return m_strip.IsTransparent(); }

void CGUIImageParamMeterGraphics::SetSize(const Core::C2DSize& size)
{
    C2DGraphicsBase::SetSize(size);
    m_strip.SetSize(size);
}

void CGUIImageParamMeterGraphics::ForwardInvalidate(const Core::C2DRectangle& rectangle)
{
    dynamic_cast<Core::TIArgNotify<const Core::C2DRectangle&>&>(GetInvalidateEventProvider()).Notify(rectangle);
}

// --- CGUIImageParamMeter ----------------------------------------------------

CGUIImageParamMeter::CGUIImageParamMeter(const IConstCaptureParam& parameter)
    : m_viewer(parameter), m_inactive(*this), m_graphics(m_viewer, m_inactive)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIImageParamMeter::~CGUIImageParamMeter() { DisconnectGraphics(); }

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
