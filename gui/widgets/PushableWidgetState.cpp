/*
 * Derives one look for a widget from its enabled, pushed, mouse-over and focus conditions and
 * shows the image that belongs to it. CPushableWidgetState works the value out again when the
 * widget's own state changes or SetPushed flips the flag. CPushableImageWidgetGraphics listens to
 * such a value, uses it directly as the image index and passes the drawer's redraw requests on as
 * its own.
 */
#include "gui/widgets/PushableWidgetState.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

using PushableWidget::EStateValue;

// --- CPushableWidgetState ---------------------------------------------------

CPushableWidgetState::CPushableWidgetState(GUI::CLightWidget& widget)
    : Core::TValue<EStateValue, Core::CEventProvider>(PushableWidget::kNormal),
      m_updateCommand(this, &CPushableWidgetState::Update),
      m_widget(widget),
      m_pushed(false)
{
    m_widget.GetState().GetValueChangedEvent().Connect(m_updateCommand);
    // The widget may already be disabled or focused, and the command only sees later changes.
    Update();
}

CPushableWidgetState::~CPushableWidgetState() { m_widget.GetState().GetValueChangedEvent().DisconnectAll(&m_updateCommand); }

void CPushableWidgetState::Update()
{
    // Asked of the widget itself: its own state value does not know the
    // pushed flag, and a disabled widget stays disabled whatever is pushed.
    EStateValue value = PushableWidget::kNormal;
    // The order of the tests is the priority. A focused widget pressed under the pointer shows
    // kPushed, after the release kMouseOver, and once the pointer leaves kFocused.
    if (!m_widget.IsEnabled())
        value = PushableWidget::kDisabled;
    else if (m_pushed)
        value = PushableWidget::kPushed;
    else if (m_widget.IsMouseOver())
        value = PushableWidget::kMouseOver;
    else if (m_widget.HasFocus())
        value = PushableWidget::kFocused;
    SetValue(value);
}

void CPushableWidgetState::SetPushed(bool pushed)
{
    // A flag, not a count: two calls with true are undone by one with false.
    if (pushed == m_pushed)
        return;
    m_pushed = pushed;
    // The look is brought up to date first, so listeners of the pushed event read the new value.
    // They are told even when the widget is disabled and its look stays the same.
    Update();
    m_pushedChanged.Notify();
}

// --- CPushableImageWidgetGraphics -------------------------------------------

CPushableImageWidgetGraphics::CPushableImageWidgetGraphics(const Core::TIConstValue<EStateValue>& state)
    : m_state(state),
      m_stateCommand(this, &CPushableImageWidgetGraphics::OnStateChanged),
      m_invalidateForwarder(this, &CPushableImageWidgetGraphics::ForwardInvalidate)
{
    // Makes one slot per state before an index is chosen.
    m_drawer.GetCatalog().SetImageCount(PushableWidget::kStatesCount);
    m_state.GetValueChangedEvent().Connect(m_stateCommand);
    m_drawer.GetInvalidateEventProvider().Connect(m_invalidateForwarder);
    m_drawer.SetImageIndex(m_state.GetValue());
}

CPushableImageWidgetGraphics::~CPushableImageWidgetGraphics()
{
    // The state is held by reference and may outlive this object, so the command has to be taken
    // off it.
    m_state.GetValueChangedEvent().DisconnectAll(&m_stateCommand);
    m_drawer.GetInvalidateEventProvider().DisconnectAll(&m_invalidateForwarder);
}

void CPushableImageWidgetGraphics::SetImage(int slot, const Graphics::ISharedBitmap& image,
                                            const Graphics::ISharedBitmap* mask)
{
    // The slot is the state's value: an image in slot kPushed shows while the widget is pushed.
    m_drawer.GetCatalog().SetImage(slot, image, mask);
}

void CPushableImageWidgetGraphics::SetAlphaImage(int slot, const Graphics::ISharedBitmap& image,
                                                 const Graphics::ISharedBitmap* mask, int alpha)
{
    m_drawer.GetCatalog().SetAlphaImage(slot, image, mask, alpha);
}

void CPushableImageWidgetGraphics::FitSizeToImages()
{
    m_drawer.FitSizeToImages();
    // The drawer and this object each keep a size, so the fitted one is copied. Nothing here
    // repeats this when images change; call it again after replacing them.
    SetSize(m_drawer.GetSize());
}

void CPushableImageWidgetGraphics::Draw(Graphics::IDrawSurface& surface) const { m_drawer.Draw(surface); }

bool CPushableImageWidgetGraphics::HitTest(const Core::C2DPoint& point) const { return m_drawer.HitTest(point); }

bool CPushableImageWidgetGraphics::SetOpacity(double opacity) { return m_drawer.SetOpacity(opacity); }

bool CPushableImageWidgetGraphics::IsTransparent() const { return m_drawer.IsTransparent(); }

void CPushableImageWidgetGraphics::OnStateChanged() { m_drawer.SetImageIndex(m_state.GetValue()); }

void CPushableImageWidgetGraphics::ForwardInvalidate(const Core::C2DRectangle& rectangle)
{
    Invalidate(rectangle);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
