#pragma once

// The mouse and keyboard controls of the widgets that edit one parameter
// like a knob. Neither touches the parameter: every edit goes through the
// widget's parameter control as one gesture (BeginCapture, SetPosition or
// ResetToDefault, EndCapture), in positions 0..1.
//
// Mouse: a left drag is absolute from its anchor, `pixel range` pixels
// spanning the whole travel (ten times more with Shift, re-anchored when
// Shift changes so the value never jumps); a click with the reset modifier
// or a right click sets the default; each wheel event is one gesture.
// Keys: + and - (following the mapping's reverse flag), the arrows and the
// page keys step; D sets the default; a gesture a key began lasts until the
// key is released or the focus goes (to another widget, or with the window's
// key status). A double click, or the key E, opens the fine-edit dialog
// (each control owns the one it opened last; a new one replaces it).
//
// Both hand every event on to their forward target afterwards. GUI thread
// only; nothing is locked.

#include <memory>

#include "datamodel/controls/ParamControl.h"
#include "gui/Events.h"
#include "gui/LightWidget.h"
#include "gui/widgets/FineEditDialogs.h"
#include "gui/widgets/PushableWidgetState.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

// The step of one key press or wheel unit: one position of a stepped
// mapping, else 1 / pixel range (divided by the fine ratio in fine mode);
// 0 when neither gives a step.
double ParamKnobStep(const Controls::IParamControl& control, double pixelRange);

// The keys that edit a parameter from the keyboard: the arrows, the page
// keys, "+", "-", and D (default) and E (fine-edit dialog) in either case.
bool IsParamEditKey(const GUI::IKeyEvent& event);

class CParamKnobMouseControl : public GUI::CMouseTarget
{
public:
    // None of the arguments is owned; all must outlive the control.
    CParamKnobMouseControl(GUI::IMouseTarget* forward, GUI::CLightWidget& owner, CPushableWidgetState& pushable,
                           Controls::IParamControl& control);
    CParamKnobMouseControl(const CParamKnobMouseControl&) = delete;
    CParamKnobMouseControl& operator=(const CParamKnobMouseControl&) = delete;
    ~CParamKnobMouseControl() override = default;

    // A negative range reverses the drag, and the wheel of a continuous
    // parameter; 0 stops both for a continuous parameter.
    void SetPixelRange(int range) { m_pixelRange = range; }
    double GetPixelRange() const { return m_pixelRange; }
    void SetHorizontal(bool horizontal) { m_horizontal = horizontal; }
    bool IsHorizontal() const { return m_horizontal; }
    void SetResetModifierKey(GUI::EModifierKey key) { m_resetModifier = key; }
    GUI::EModifierKey GetResetModifierKey() const { return m_resetModifier; }
    bool IsDragging() const { return m_dragging; }
    CGUISysParamFineEditDialog* GetDialog() const { return m_dialog.get(); }

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    void OnMouseDrag(const GUI::IMouseEvent& event) override;
    void OnMouseWheel(const GUI::IMouseWheelEvent& event) override;

private:
    double FineScale() const;

    GUI::CLightWidget& m_owner;
    Controls::IParamControl& m_control;
    CPushableWidgetState& m_pushable;
    bool m_dragging;
    bool m_lastFineMode;
    GUI::EModifierKey m_resetModifier;
    Core::C2DPoint m_anchor;
    Core::C2DPoint m_lastPoint;
    double m_startPosition;
    double m_pixelRange;
    bool m_horizontal;
    std::unique_ptr<CGUISysParamFineEditDialog> m_dialog;
};

class CParamKnobKeyboardControl : public GUI::CKeyboardTarget
{
public:
    // None of the arguments is owned; all must outlive the control.
    CParamKnobKeyboardControl(GUI::IKeyboardTarget* forward, GUI::CLightWidget& owner,
                              Controls::IParamControl& control);
    CParamKnobKeyboardControl(const CParamKnobKeyboardControl&) = delete;
    CParamKnobKeyboardControl& operator=(const CParamKnobKeyboardControl&) = delete;
    ~CParamKnobKeyboardControl() override = default;

    // A negative range reverses the steps of a continuous parameter.
    void SetPixelRange(int range) { m_pixelRange = range; }
    double GetPixelRange() const { return m_pixelRange; }
    CGUISysParamFineEditDialog* GetDialog() const { return m_dialog.get(); }

    void OnKeyDown(const GUI::IKeyEvent& event) override;
    // Ends the gesture only when a key of this control began it: releasing
    // Shift during a mouse drag leaves the drag's gesture alone.
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    // Shift, the arrows, the page keys and + - D E d e.
    bool AcceptsKey(const GUI::IKeyEvent& event) override;
    // Ends a gesture a held key began: its release will not come here.
    void OnFocusLost(const GUI::IEvent& event) override;

private:
    void Step(int k);
    void PageStep(int k);
    void BeginKeyCapture();
    void EndKeyCapture();

    Controls::IParamControl& m_control;
    double m_pixelRange;
    std::unique_ptr<CGUISysParamFineEditDialog> m_dialog;
    GUI::CLightWidget& m_owner;
    // The open gesture was begun by a key of this control.
    bool m_ownCapture;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
