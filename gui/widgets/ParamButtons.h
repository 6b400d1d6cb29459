#pragma once

// Buttons and momentary switches on one parameter.
//
// A parameter button steps its parameter to the next position at each click
// (at the release over the button, wrapping after the last when looping);
// a toggle switch holds its parameter at position 1 while the left button or
// a key holds it, and puts it back to 0 when let go. Either opens one edit
// gesture per press, so a host records one touch per click; dragging out
// ends the gesture and shows the button up, coming back in begins another.
//
// The invisible forms draw nothing and take the mouse over their whole
// rectangle. GUI thread only; nothing is locked.

#include "datamodel/controls/ParamControl.h"
#include "graphics/GraphicsBase.h"
#include "gui/Events.h"
#include "gui/LightWidget.h"
#include "gui/widgets/ImageParamKnob.h"
#include "gui/widgets/PushableWidgetState.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

// Draws nothing, is transparent, and hits anywhere inside its size.
class CInvisibleWidgetGraphics : public Graphics::C2DGraphicsBase
{
public:
    void Draw(Graphics::IDrawSurface&) const override {}
    bool HitTest(const Core::C2DPoint& point) const override;
    bool IsTransparent() const override { return true; }
};

class CButtonUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    // None is owned; all must outlive the control.
    CButtonUserControl(GUI::CLightWidget& widget, Controls::IParamControl& control, CPushableWidgetState& pushable);

    void SetLoop(bool loop) { m_loop = loop; }
    bool IsLoop() const { return m_loop; }
    void SetResetModifierKey(GUI::EModifierKey key) { m_resetModifier = key; }
    GUI::EModifierKey GetResetModifierKey() const { return m_resetModifier; }

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    void OnMouseEnter(const GUI::IMouseEvent& event) override;
    void OnMouseLeave(const GUI::IEvent& event) override;
    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    bool AcceptsKey(const GUI::IKeyEvent& event) override;
    // A press a held key began is let go without a step: the key's release
    // will not come here.
    void OnFocusLost(const GUI::IEvent& event) override;

private:
    bool ShownPushed() const;
    void Press();
    void Release(bool step);

    GUI::CLightWidget& m_widget;
    bool m_heldOutside;
    Controls::IParamControl& m_control;
    CPushableWidgetState& m_pushable;
    bool m_loop;
    GUI::EModifierKey m_resetModifier;
    // The press was begun by a key.
    bool m_keyPress;
};

class CToggleSwitchUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    // None is owned; all must outlive the control.
    CToggleSwitchUserControl(GUI::CLightWidget& widget, Controls::IParamControl& control,
                             CPushableWidgetState& pushable);

    void SetOn(bool on);
    bool IsOn() const { return m_on; }

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
    void OnMouseEnter(const GUI::IMouseEvent& event) override;
    void OnMouseLeave(const GUI::IEvent& event) override;
    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    bool AcceptsKey(const GUI::IKeyEvent& event) override;
    // A switch a held key holds goes back to 0: the key's release will not
    // come here.
    void OnFocusLost(const GUI::IEvent& event) override;

private:
    GUI::CLightWidget& m_widget;
    bool m_on;
    // It is on because a key holds it.
    bool m_keyHold;
    bool m_heldOutside;
    Controls::IParamControl& m_control;
    CPushableWidgetState& m_pushable;
};

// A button widget over one parameter: the control, the pushable look, the
// drawer and the user control, in that order.
template <class DrawerT, class UserControl>
class TParamPushWidget : public GUI::CLightWidget
{
public:
    // The parameter must outlive the widget, or the control be detached first.
    explicit TParamPushWidget(ICaptureParam& parameter);
    ~TParamPushWidget() override { DisconnectGraphics(); }

    Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
    GUI::IKeyboardTarget* GetOwnKeyboardTarget() override { return &m_user; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &m_user; }

    Controls::CParamControl& GetParamControl() { return m_control; }
    CPushableWidgetState& GetPushableState() { return m_pushable; }
    DrawerT& GetWidgetGraphics() { return m_graphics; }
    UserControl& GetUserControl() { return m_user; }

protected:
    Controls::CParamControl m_control;
    CPushableWidgetState m_pushable;
    DrawerT m_graphics;
    UserControl m_user;
};

class CGUIImageParamButton : public TParamPushWidget<CParamKnobGraphics, CButtonUserControl>
{
public:
    explicit CGUIImageParamButton(ICaptureParam& parameter);
    void SetLoop(bool loop) { m_user.SetLoop(loop); }
    bool IsLoop() const { return m_user.IsLoop(); }
};

class CGUIInvisibleParamButton : public TParamPushWidget<CInvisibleWidgetGraphics, CButtonUserControl>
{
public:
    explicit CGUIInvisibleParamButton(ICaptureParam& parameter);
    void SetLoop(bool loop) { m_user.SetLoop(loop); }
    bool IsLoop() const { return m_user.IsLoop(); }
};

class CGUIImageParamToggleSwitch : public TParamPushWidget<CPushableImageWidgetGraphics, CToggleSwitchUserControl>
{
public:
    explicit CGUIImageParamToggleSwitch(ICaptureParam& parameter);
};

class CGUIInvisibleParamToggleSwitch : public TParamPushWidget<CInvisibleWidgetGraphics, CToggleSwitchUserControl>
{
public:
    explicit CGUIInvisibleParamToggleSwitch(ICaptureParam& parameter);
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
