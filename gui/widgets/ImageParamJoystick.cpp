/*
 * Draws a thumb where two parameter positions put it, and joins that drawer, the parameter
 * controls and the mouse and keyboard controls into one widget. Position, size and look changes
 * reach the drawer as events. It caches the last computed place in m_thumbPosition, which drawing,
 * hit testing and the next partial redraw read. Size and margin changes also refit the controls'
 * pixel ranges.
 */
#include "gui/widgets/ImageParamJoystick.h"

#include "graphics/DrawSurface.h"
#include "graphics/DrawingHelpers.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

namespace {

const float kThumbHitThreshold = 0.2f;

} // namespace

// --- CImageJoystickGraphics -------------------------------------------------

CImageJoystickGraphics::CImageJoystickGraphics(const Core::TIConstValue<PushableWidget::EStateValue>& state,
                                               const Controls::IParamViewer& x, const Controls::IParamViewer& y)
    : m_thumbAnchor(-1, -1),
      m_thumbs(0),
      m_state(state),
      m_x(x),
      m_y(y),
      m_hMargin(0),
      m_vMargin(0),
      m_positionCommand(this, &CImageJoystickGraphics::OnPositionChanged),
      m_stateCommand(this, &CImageJoystickGraphics::OnStateChanged),
      m_opacity(1.0)
{
    m_thumbs.SetImageCount(PushableWidget::kStatesCount);
    m_x.GetPositionChangedEvent().Connect(m_positionCommand);
    m_y.GetPositionChangedEvent().Connect(m_positionCommand);
    GetSizeChangedEventProvider().Connect(m_positionCommand);
    m_state.GetValueChangedEvent().Connect(m_stateCommand);
    m_thumbPosition = ComputeThumbPosition();
}

CImageJoystickGraphics::~CImageJoystickGraphics()
{
    // The state and the parameters outlive the drawer, so a command left connected could be called
    // after its destruction.
    m_state.GetValueChangedEvent().DisconnectAll(&m_stateCommand);
    GetSizeChangedEventProvider().DisconnectAll(&m_positionCommand);
    m_y.GetPositionChangedEvent().DisconnectAll(&m_positionCommand);
    m_x.GetPositionChangedEvent().DisconnectAll(&m_positionCommand);
}

void CImageJoystickGraphics::SetThumbImage(int slot, const Graphics::ISharedBitmap& image,
                                           const Graphics::ISharedBitmap* mask)
{
    m_thumbs.SetImage(slot, image, mask);
    Relayout();
}

void CImageJoystickGraphics::SetThumbAlphaImage(int slot, const Graphics::ISharedBitmap& image,
                                                const Graphics::ISharedBitmap* mask, int alpha)
{
    m_thumbs.SetAlphaImage(slot, image, mask, alpha);
    Relayout();
}

Core::C2DSize CImageJoystickGraphics::GetThumbSize() const { return m_thumbs.GetImageSize(PushableWidget::kNormal); }

void CImageJoystickGraphics::SetThumbAnchor(const Core::C2DPoint& anchor)
{
    if (anchor == m_thumbAnchor)
        return;
    m_thumbAnchor = anchor;
    Relayout();
}

// Each coordinate is resolved on its own at every call, so a default anchor follows a later change
// of the normal image. With a 33 x 20 thumb, (-1, 4) gives (16, 4).
Core::C2DPoint CImageJoystickGraphics::GetThumbAnchor() const
{
    const Core::C2DSize thumb = GetThumbSize();
    return Core::C2DPoint(m_thumbAnchor.x == -1 ? thumb.width / 2 : m_thumbAnchor.x,
                          m_thumbAnchor.y == -1 ? thumb.height / 2 : m_thumbAnchor.y);
}

void CImageJoystickGraphics::SetHorizontalMargin(int margin)
{
    if (margin == m_hMargin)
        return;
    m_hMargin = margin;
    // The new margin is stored before listeners run, because UpdatePixelRanges reads it back
    // through the getter.
    m_marginsChanged.Notify();
    Relayout();
}

void CImageJoystickGraphics::SetVerticalMargin(int margin)
{
    if (margin == m_vMargin)
        return;
    m_vMargin = margin;
    m_marginsChanged.Notify();
    Relayout();
}

// Spreads each position over the inner field, rounds to a pixel and steps back by the anchor; y is
// flipped since pixels grow downwards. With size 200 x 100, margins of 10, anchor (8, 8) and both
// positions at 0.25, left is 10 + 45 - 8 = 47 and top is 60 + 10 - 8 = 62.
Core::C2DPoint CImageJoystickGraphics::ComputeThumbPosition() const
{
    const Core::C2DSize size = GetSize();
    const Core::C2DPoint anchor = GetThumbAnchor();
    const double px = m_x.GetPosition();
    const double py = m_y.GetPosition();
    const int left = m_hMargin + static_cast<int>((size.width - 2 * m_hMargin) * px + 0.5) - anchor.x;
    const int top = static_cast<int>((size.height - 2 * m_vMargin) * (1.0 - py) + 0.5) + m_vMargin - anchor.y;
    return Core::C2DPoint(left, top);
}

Core::C2DRectangle CImageJoystickGraphics::ThumbRectangle(const Core::C2DPoint& position) const
{
    return Core::C2DRectangle(position, GetThumbSize());
}

void CImageJoystickGraphics::Relayout()
{
    m_thumbPosition = ComputeThumbPosition();
    // The thumb's size may have changed, so the rectangle it used to cover can no longer be worked
    // out; hence the full redraw.
    InvalidateAll();
}

void CImageJoystickGraphics::OnPositionChanged()
{
    const Core::C2DPoint position = ComputeThumbPosition();
    // The old rectangle has to be marked before m_thumbPosition is overwritten, or the thumb would
    // leave a trace there.
    Invalidate(ThumbRectangle(m_thumbPosition));
    Invalidate(ThumbRectangle(position));
    m_thumbPosition = position;
}

void CImageJoystickGraphics::OnStateChanged() { InvalidateAll(); }

void CImageJoystickGraphics::Draw(Graphics::IDrawSurface& surface) const
{
    surface.SaveState();
    // The clip has the normal thumb's size, so a larger image of another look is cut to the area
    // OnPositionChanged invalidates.
    Graphics::Draw::ClipRectangle(surface, ThumbRectangle(m_thumbPosition));
    m_thumbs.Draw(m_state.GetValue(), surface, m_thumbPosition, m_opacity);
    surface.RestoreState();
}

bool CImageJoystickGraphics::HitTest(const Core::C2DPoint& point) const
{
    return m_thumbs.HitTest(m_state.GetValue(), point, kThumbHitThreshold, m_thumbPosition);
}

bool CImageJoystickGraphics::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

// --- CGUIImageParamJoystick -------------------------------------------------

CGUIImageParamJoystick::CGUIImageParamJoystick(ICaptureParam& x, ICaptureParam& y, ICaptureParam& z)
    : m_x(x),
      m_y(y),
      m_z(z),
      m_pushable(*this),
      m_drawer(m_pushable, m_x, m_y),
      m_mouseControl(CLightWidget::GetOwnMouseTarget(), *this, m_x, m_y, m_z, &m_pushable),
      m_keyboardControl(CLightWidget::GetOwnKeyboardTarget(), *this, m_x, m_y, m_z),
      m_rangesCommand(this, &CGUIImageParamJoystick::UpdatePixelRanges)
{
    // The mouse and keyboard controls were given the base class's own targets by qualified calls;
    // a plain virtual call would already resolve to the overrides here and hand each control a
    // pointer to itself.
    ConnectGraphics();
    m_drawer.GetSizeChangedEventProvider().Connect(m_rangesCommand);
    m_drawer.GetMarginsChangedEvent().Connect(m_rangesCommand);
    SetAutoFocus(true);
}

CGUIImageParamJoystick::~CGUIImageParamJoystick()
{
    DisconnectGraphics();
    m_drawer.GetMarginsChangedEvent().DisconnectAll(&m_rangesCommand);
    m_drawer.GetSizeChangedEventProvider().DisconnectAll(&m_rangesCommand);
}

void CGUIImageParamJoystick::SetFineEditEnabled(bool enabled)
{
    m_mouseControl.SetFineEditEnabled(enabled);
    m_keyboardControl.SetFineEditEnabled(enabled);
}

// Uses the same inner extent as ComputeThumbPosition: 200 pixels with margins of 10 give 180, the
// distance the thumb travels from position 0 to 1.
void CGUIImageParamJoystick::UpdatePixelRanges()
{
    const Core::C2DSize size = m_drawer.GetSize();
    const double width = size.width - 2 * m_drawer.GetHorizontalMargin();
    const double height = size.height - 2 * m_drawer.GetVerticalMargin();
    m_mouseControl.SetXPixelRange(width);
    m_mouseControl.SetYPixelRange(height);
    m_keyboardControl.SetXPixelRange(width);
    m_keyboardControl.SetYPixelRange(height);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
