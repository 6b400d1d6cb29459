#pragma once

// Buttons that run a model action: at the release of the left button over
// the button (the look already back up), or at the press when asked to run
// on mouse down; Return works like the left button. The widget is enabled
// exactly while its action is. No edit gesture is held while the button is
// down: the gesture brackets the action's run only.
//
// GUI thread only; the action runs inside the mouse or key handler.

#include "datamodel/controls/ActionControl.h"
#include "foundation/core/Command.h"
#include "gui/Events.h"
#include "gui/LightWidget.h"
#include "gui/widgets/ParamButtons.h"
#include "gui/widgets/PushableWidgetState.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

class CActionButtonUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    // None is owned; all must outlive the control.
    CActionButtonUserControl(GUI::CLightWidget& widget, Controls::CActionControl& control,
                             CPushableWidgetState& pushable);

    void SetExecuteOnMouseDown(bool onMouseDown) { m_executeOnMouseDown = onMouseDown; }
    bool IsExecuteOnMouseDown() const { return m_executeOnMouseDown; }

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
    void OnMouseEnter(const GUI::IMouseEvent& event) override;
    void OnMouseLeave(const GUI::IEvent& event) override;
    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    bool AcceptsKey(const GUI::IKeyEvent& event) override;

private:
    bool ShownPushed() const;
    void Run();
    void Release(bool inside);

    GUI::CLightWidget& m_widget;
    bool m_heldOutside;
    bool m_executeOnMouseDown;
    Controls::CActionControl& m_control;
    CPushableWidgetState& m_pushable;
};

template <class DrawerT>
class TActionButton : public GUI::CLightWidget
{
public:
    // The action must outlive the button, or the control be connected to
    // another one first.
    explicit TActionButton(Objects::IConstAction& action);
    ~TActionButton() override;

    Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
    GUI::IKeyboardTarget* GetOwnKeyboardTarget() override { return &m_user; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &m_user; }

    Controls::CActionControl& GetActionControl() { return m_control; }
    CPushableWidgetState& GetPushableState() { return m_pushable; }
    DrawerT& GetWidgetGraphics() { return m_graphics; }
    CActionButtonUserControl& GetUserControl() { return m_user; }

private:
    void FollowEnabled() { SetEnabled(m_control.IsEnabled()); }

    Controls::CActionControl m_control;
    CPushableWidgetState m_pushable;
    DrawerT m_graphics;
    CActionButtonUserControl m_user;
    Core::TCommand<TActionButton> m_enabledCommand;
};

typedef TActionButton<CPushableImageWidgetGraphics> CGUIImageActionButton;
typedef TActionButton<CInvisibleWidgetGraphics> CGUIInvisibleActionButton;

extern template class TActionButton<CPushableImageWidgetGraphics>;
extern template class TActionButton<CInvisibleWidgetGraphics>;

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
