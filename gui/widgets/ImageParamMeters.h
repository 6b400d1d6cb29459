#pragma once

// Widgets that only show a parameter: the linear meter (a bar lit up to the
// value, with an optional thumb), the film-strip meter (one frame per
// value), and the two-look state they share: inactive while the widget is
// disabled, active otherwise. Both meters ignore the mouse unless told
// otherwise.
//
// GUI thread only; nothing is locked.

#include "datamodel/controls/ParamViewer.h"
#include "foundation/core/Command.h"
#include "foundation/core/Value.h"
#include "graphics/GraphicsBase.h"
#include "graphics/ImageDrawers.h"
#include "gui/LightWidget.h"
#include "gui/widgets/LinearMeterGraphics.h"
#include "gui/widgets/ParamFilmStripGraphics.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

// Follows the widget's enabled flag: 1 while enabled, else 0. Focus and
// mouse-over changes reach Update but change nothing.
class CInactiveWidgetState : public Core::TValue<InactiveWidget::EStateValue, Core::CEventProvider>,
                             public virtual Core::IUpdate
{
public:
    // The widget must outlive the state.
    explicit CInactiveWidgetState(GUI::CLightWidget& widget);
    CInactiveWidgetState(const CInactiveWidgetState&) = delete;
    CInactiveWidgetState& operator=(const CInactiveWidgetState&) = delete;
    ~CInactiveWidgetState() override;

    void Update() override;

private:
    Core::TCommand<CInactiveWidgetState> m_updateCommand;
    GUI::CLightWidget& m_widget;
};

class CGUIImageParamLinearMeter : public GUI::CLightWidget
{
public:
    // The parameter must outlive the meter, or the viewer be reconnected.
    explicit CGUIImageParamLinearMeter(const IConstCaptureParam& parameter);
    ~CGUIImageParamLinearMeter() override;

    Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }

    Controls::CParamViewer& GetViewer() { return m_viewer; }
    CGUIImageParamLinearMeterGraphics& GetMeterGraphics() { return m_graphics; }

private:
    Controls::CParamViewer m_viewer;
    CGUIImageParamLinearMeterGraphics m_graphics;
};

// One frame of a film strip per value: slot 0 holds the inactive strip,
// slot 1 the active one.
using CGUIImageParamMeterGraphics = TParamFilmStripGraphics<InactiveWidget::EStateValue, 2, false>;

class CGUIImageParamMeter : public GUI::CLightWidget
{
public:
    // The parameter must outlive the meter, or the viewer be reconnected.
    explicit CGUIImageParamMeter(const IConstCaptureParam& parameter);
    ~CGUIImageParamMeter() override;

    Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }

    Controls::CParamViewer& GetViewer() { return m_viewer; }
    CInactiveWidgetState& GetInactiveState() { return m_inactive; }
    CGUIImageParamMeterGraphics& GetMeterGraphics() { return m_graphics; }

private:
    Controls::CParamViewer m_viewer;
    CInactiveWidgetState m_inactive;
    CGUIImageParamMeterGraphics m_graphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
