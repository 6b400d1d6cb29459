#pragma once

// The image slider: a bar lit up to one parameter's position with a thumb
// on it, edited like a knob. A click on the bar away from the thumb first
// jumps to the clicked value; the drag then continues from there. The drag
// range follows the bar's inner length, so the thumb stays under the
// pointer.
//
// GUI thread only; nothing is locked.

#include "datamodel/controls/ParamControl.h"
#include "foundation/core/Command.h"
#include "gui/LightWidget.h"
#include "gui/widgets/LinearMeterGraphics.h"
#include "gui/widgets/ParamKnobControls.h"
#include "gui/widgets/PushableWidgetState.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

class CParamSliderMouseTarget : public CParamKnobMouseControl
{
public:
    // None of the arguments is owned; all must outlive the target.
    CParamSliderMouseTarget(GUI::IMouseTarget* forward, GUI::CLightWidget& owner, CPushableWidgetState& pushable,
                            Controls::IParamControl& control, CSkinParamLinearSliderGraphics& graphics);

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;

private:
    Controls::IParamControl& m_sliderControl;
    CSkinParamLinearSliderGraphics& m_graphics;
};

class CSkinLinearParamSlider : public GUI::CLightWidget
{
public:
    // The parameter must outlive the slider, or the control be detached first.
    explicit CSkinLinearParamSlider(ICaptureParam& parameter);
    ~CSkinLinearParamSlider() override;

    // The bar's direction and the drag's together.
    void SetHorizontal(bool horizontal);
    // Both controls, until the bar is resized again.
    void SetPixelRange(int range);
    // The bar's inner length, on both controls.
    virtual void UpdatePixelRange();

    Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
    GUI::IKeyboardTarget* GetOwnKeyboardTarget() override { return &m_keyboardControl; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &m_mouseTarget; }

    Controls::CParamControl& GetParamControl() { return m_control; }
    CPushableWidgetState& GetPushableState() { return m_pushable; }
    CSkinParamLinearSliderGraphics& GetSliderGraphics() { return m_graphics; }
    CParamSliderMouseTarget& GetMouseControl() { return m_mouseTarget; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return m_keyboardControl; }

private:
    Controls::CParamControl m_control;
    CPushableWidgetState m_pushable;
    CSkinParamLinearSliderGraphics m_graphics;
    CParamSliderMouseTarget m_mouseTarget;
    CParamKnobKeyboardControl m_keyboardControl;
    Core::TCommand<CSkinLinearParamSlider> m_pixelRangeCommand;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
