#pragma once

// The XYZ parameter scratch pad: an invisible rectangle that edits three
// parameters at once, and its mouse and keyboard controls, which the image
// joystick uses as well.
//
// Mouse: a left drag moves x with the horizontal and y with the vertical
// pointer movement (up raises y), relative to where the drag began, so the
// pad works like a trackpad: `pixel range` pixels span a whole sweep (the
// fine ratio more with Shift, re-anchored when Shift changes so the values
// never jump). The wheel moves z, one gesture per wheel event. The right
// button, or a left press with the reset modifier, sets all three to their
// defaults. A double click opens the fine-edit dialog of z.
// Keys: the arrows step x and y, the page keys step y in large steps, + and
// - step z (following its reverse flag), D sets the defaults and E opens the
// fine-edit dialog of z at the pad's centre. A key's gesture lasts until the
// key is released or the focus goes.
//
// Every change goes through the controls (positions 0..1; nothing while a
// control is disabled). Both controls hand every event on to their forward
// target afterwards. Each owns the dialog it opened last. GUI thread only;
// nothing is locked.

#include <cmath>
#include <memory>

#include "datamodel/controls/ParamControl.h"
#include "gui/Events.h"
#include "gui/LightWidget.h"
#include "gui/widgets/FineEditDialogs.h"
#include "gui/widgets/ParamButtons.h"
#include "gui/widgets/PushableWidgetState.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

class CScratchPadMouseControl : public GUI::CMouseTarget
{
public:
    // None of the arguments is owned; all must outlive the control. A drag
    // shows the pushed look of `pushable` when one is given.
    CScratchPadMouseControl(GUI::IMouseTarget* forward, GUI::CLightWidget& owner, Controls::IParamControl& x,
                            Controls::IParamControl& y, Controls::IParamControl& z,
                            CPushableWidgetState* pushable = nullptr);
    CScratchPadMouseControl(const CScratchPadMouseControl&) = delete;
    CScratchPadMouseControl& operator=(const CScratchPadMouseControl&) = delete;
    ~CScratchPadMouseControl() override = default;

    // A range of 0 keeps that axis still (z: a continuous z).
    void SetXPixelRange(double range) { m_xRange = range; }
    void SetYPixelRange(double range) { m_yRange = range; }
    void SetZPixelRange(double range) { m_zRange = range; }
    // Rounded to the nearest pixel, halves upward (a negative range written
    // through the pad reads back as written).
    int GetXPixelRange() const { return Round(m_xRange); }
    int GetYPixelRange() const { return Round(m_yRange); }
    int GetZPixelRange() const { return Round(m_zRange); }
    void SetFineEditEnabled(bool enabled) { m_fineEdit = enabled; }
    bool IsFineEditEnabled() const { return m_fineEdit; }
    // Alt (Option) unless set.
    void SetResetModifier(GUI::EModifierKey key) { m_resetModifier = key; }
    GUI::EModifierKey GetResetModifier() const { return m_resetModifier; }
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
    static int Round(double value) { return static_cast<int>(std::floor(value + 0.5)); }
    void SetFineModes(bool fine);

    GUI::CLightWidget& m_owner;
    Controls::IParamControl& m_x;
    Controls::IParamControl& m_y;
    Controls::IParamControl& m_z;
    CPushableWidgetState* m_pushable;
    bool m_dragging;
    bool m_lastFine;
    GUI::EModifierKey m_resetModifier;
    Core::C2DPoint m_anchor;
    Core::C2DPoint m_lastPoint;
    double m_startX;
    double m_startY;
    double m_xRange;
    double m_yRange;
    double m_zRange;
    bool m_fineEdit;
    std::unique_ptr<CGUISysParamFineEditDialog> m_dialog;
};

class CScratchPadKeyboardControl : public GUI::CKeyboardTarget
{
public:
    // None of the arguments is owned; all must outlive the control.
    CScratchPadKeyboardControl(GUI::IKeyboardTarget* forward, GUI::CLightWidget& owner, Controls::IParamControl& x,
                               Controls::IParamControl& y, Controls::IParamControl& z);
    CScratchPadKeyboardControl(const CScratchPadKeyboardControl&) = delete;
    CScratchPadKeyboardControl& operator=(const CScratchPadKeyboardControl&) = delete;
    ~CScratchPadKeyboardControl() override = default;

    void SetXPixelRange(double range) { m_xRange = range; }
    void SetYPixelRange(double range) { m_yRange = range; }
    void SetZPixelRange(double range) { m_zRange = range; }
    void SetFineEditEnabled(bool enabled) { m_fineEdit = enabled; }
    bool IsFineEditEnabled() const { return m_fineEdit; }
    CGUISysParamFineEditDialog* GetDialog() const { return m_dialog.get(); }

    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    // The arrows, the page keys and + - D E d e.
    bool AcceptsKey(const GUI::IKeyEvent& event) override;
    // Ends the gestures held keys began: their release will not come here.
    void OnFocusLost(const GUI::IEvent& event) override;

private:
    void SetFineModes(bool fine);
    // Whether the keys began the control's capture, and so end it.
    bool& OwnCaptureOf(const Controls::IParamControl& control);
    void BeginKeyCapture(Controls::IParamControl& control);
    void EndKeyCaptures();
    void Step(Controls::IParamControl& control, double range, int n);
    void PageStep(Controls::IParamControl& control, double range, int n);

    GUI::CLightWidget& m_owner;
    Controls::IParamControl& m_x;
    Controls::IParamControl& m_y;
    Controls::IParamControl& m_z;
    double m_xRange;
    double m_yRange;
    double m_zRange;
    bool m_fineEdit;
    bool m_ownXCapture;
    bool m_ownYCapture;
    bool m_ownZCapture;
    std::unique_ptr<CGUISysParamFineEditDialog> m_dialog;
};

class CParamScratchPad : public GUI::CLightWidget
{
public:
    // None of the parameters is owned; all must outlive the pad, or the
    // controls be detached first.
    CParamScratchPad(ICaptureParam& x, ICaptureParam& y, ICaptureParam& z);
    ~CParamScratchPad() override;

    // Both controls.
    void SetXPixelRange(int range);
    void SetYPixelRange(int range);
    void SetZPixelRange(int range);
    int GetXPixelRange() const { return m_mouseControl.GetXPixelRange(); }
    int GetYPixelRange() const { return m_mouseControl.GetYPixelRange(); }
    int GetZPixelRange() const { return m_mouseControl.GetZPixelRange(); }
    void SetFineEditEnabled(bool enabled);

    Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &m_mouseControl; }
    GUI::IKeyboardTarget* GetOwnKeyboardTarget() override { return &m_keyboardControl; }

    Controls::CParamControl& GetXControl() { return m_x; }
    Controls::CParamControl& GetYControl() { return m_y; }
    Controls::CParamControl& GetZControl() { return m_z; }
    CScratchPadMouseControl& GetMouseControl() { return m_mouseControl; }
    CScratchPadKeyboardControl& GetKeyboardControl() { return m_keyboardControl; }

private:
    Controls::CParamControl m_x;
    Controls::CParamControl m_y;
    Controls::CParamControl m_z;
    CInvisibleWidgetGraphics m_graphics;
    CScratchPadMouseControl m_mouseControl;
    CScratchPadKeyboardControl m_keyboardControl;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
