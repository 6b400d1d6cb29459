/*
 * Connects two display-only meters to their graphics: the linear meter draws from the widget's own
 * state, the film-strip meter from an active or inactive value that is refreshed whenever that
 * state changes.
 */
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
    // The value starts out active and no event has come yet, so a widget that is already disabled
    // is caught here.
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

// --- CGUIImageParamMeter ----------------------------------------------------

CGUIImageParamMeter::CGUIImageParamMeter(const IConstCaptureParam& parameter)
    : m_viewer(parameter), m_inactive(*this), m_graphics(m_viewer, m_inactive)
{
    // Members are built in declaration order, so m_viewer and m_inactive must stay declared before
    // m_graphics, whose constructor takes both.
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIImageParamMeter::~CGUIImageParamMeter() { DisconnectGraphics(); }

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
