#pragma once

// The image knob: one parameter shown as one frame of a film strip, one
// strip per look (the slots of PushableWidget::EStateValue), edited with the
// knob controls. The frames count doubles as the positions count of the
// parameter mapping, so every frame stands for exactly one value.
//
// GUI thread only; nothing is locked.

#include "datamodel/controls/ParamControl.h"
#include "foundation/core/Command.h"
#include "graphics/GraphicsBase.h"
#include "graphics/ImageDrawers.h"
#include "gui/LightWidget.h"
#include "gui/widgets/ParamFilmStripGraphics.h"
#include "gui/widgets/ParamKnobControls.h"
#include "gui/widgets/PushableWidgetState.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

using CParamKnobGraphics =
    TParamFilmStripGraphics<PushableWidget::EStateValue, PushableWidget::kStatesCount, true>;

class CGUIImageParamKnob : public GUI::CLightWidget
{
public:
    // The parameter must outlive the knob, or the control be detached first.
    explicit CGUIImageParamKnob(ICaptureParam& parameter);
    ~CGUIImageParamKnob() override;

    // Both controls.
    void SetPixelRange(int range);
    void SetHorizontal(bool horizontal);

    Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
    GUI::IKeyboardTarget* GetOwnKeyboardTarget() override { return &m_keyboardControl; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &m_mouseControl; }

    Controls::CParamControl& GetParamControl() { return m_control; }
    CPushableWidgetState& GetPushableState() { return m_pushable; }
    CParamKnobGraphics& GetKnobGraphics() { return m_graphics; }
    CParamKnobMouseControl& GetMouseControl() { return m_mouseControl; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return m_keyboardControl; }

private:
    Controls::CParamControl m_control;
    CPushableWidgetState m_pushable;
    CParamKnobGraphics m_graphics;
    CParamKnobMouseControl m_mouseControl;
    CParamKnobKeyboardControl m_keyboardControl;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
