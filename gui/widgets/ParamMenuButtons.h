#pragma once

// Parameter menu buttons: action buttons whose action pops up a menu of
// every position of a parameter, each item named by the text the parameter
// shows for that position's value, the nearest to the current value ticked.
// Choosing an item sets its position; the whole menu is one edit gesture,
// also when it is dismissed. A right click sets the default; the arrows and
// + - step the parameter without a menu, D sets the default.
//
// GUI thread only; the menu blocks the GUI thread in the platform's menu
// loop while it is open.

#include "datamodel/capture/CapturedParam.h"
#include "datamodel/controls/Action.h"
#include "datamodel/controls/ParamControl.h"
#include "datamodel/controls/ParamTextViewer.h"
#include "datamodel/controls/UpdateAndEnable.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/RefHolder.h"
#include "gui/Events.h"
#include "gui/LightWidget.h"
#include "gui/widgets/ActionButtons.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

// The menu as an action. Nothing in the menu button disables it.
class CDropDownListButtonAction : public virtual Objects::IConstAction, public Core::CEnable
{
public:
    // The widget (not owned) is the one the menu pops up over; it may be set
    // later. The parameter must outlive the action, or the control be
    // detached first.
    CDropDownListButtonAction(GUI::CLightWidget* widget, ICaptureParam& parameter);
    CDropDownListButtonAction(const CDropDownListButtonAction&) = delete;
    CDropDownListButtonAction& operator=(const CDropDownListButtonAction&) = delete;
    ~CDropDownListButtonAction() override;

    using Core::CEnable::GetEnabledChangedEvent;
    using Core::CEnable::IsEnabled;

    // The empty description.
    const Objects::IConstActionInfo& GetInfo() const override { return m_info; }
    // Shows the menu at the widget's centre and applies the choice; nothing
    // without a host widget or a position to list.
    void Execute() override;
    bool IsRunning() const override { return m_running > 0; }
    Core::IEventProvider& GetRunningChangedEvent() const override { return m_runningChangedEvent; }

    void SetWidget(GUI::CLightWidget* widget) { m_widget = widget; }
    GUI::CLightWidget* GetWidget() const { return m_widget; }
    Controls::CParamControl& GetParamControl() { return m_control; }
    // Formats the item texts (number format, template).
    Controls::CParamTextViewer& GetItemTextViewer() { return m_itemTextViewer; }

private:
    void ShowMenu(GUI::IWidget& host);

    Objects::CActionInfo m_info;
    // Only ever holds the value of the item being named.
    Objects::CCaptureParam m_scratch;
    int m_running;
    mutable Core::CEventProvider m_runningChangedEvent;
    GUI::CLightWidget* m_widget;
    Controls::CParamControl m_control;
    Controls::CParamTextViewer m_itemTextViewer;
};

// The parameter's own mouse and key handling of a menu button; everything
// else goes on to the action button's control.
class CSkinParamDropDownUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    // Nothing is owned; all must outlive the control.
    CSkinParamDropDownUserControl(GUI::IMouseTarget* mouseForward, GUI::IKeyboardTarget* keyboardForward,
                                  Controls::IParamControl& control);

    void OnRightClick(const GUI::IMouseEvent& event) override;
    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    bool AcceptsKey(const GUI::IKeyEvent& event) override;
    // Ends the gesture a held key began: its release will not come here.
    void OnFocusLost(const GUI::IEvent& event) override;

private:
    // -1 up, +1 down, 0 for a key that does not step.
    int StepDirection(const GUI::IKeyEvent& event) const;
    bool IsOwnKey(const GUI::IKeyEvent& event) const;

    Controls::IParamControl& m_control;
    // The open gesture was begun by a key.
    bool m_keyCapture;
};

template <class ButtonT>
class TParamDropDownList : public Core::TRefHolder<CDropDownListButtonAction, 0>, public ButtonT
{
public:
    // The parameter must outlive the button, or the control be detached
    // first.
    explicit TParamDropDownList(ICaptureParam& parameter);
    ~TParamDropDownList() override = default;

    GUI::IMouseTarget* GetOwnMouseTarget() override { return &m_menuControl; }
    GUI::IKeyboardTarget* GetOwnKeyboardTarget() override { return &m_menuControl; }

    CDropDownListButtonAction& GetMenuAction() { return this->m_held; }
    Controls::CParamControl& GetParamControl() { return this->m_held.GetParamControl(); }
    CSkinParamDropDownUserControl& GetMenuControl() { return m_menuControl; }

private:
    CSkinParamDropDownUserControl m_menuControl;
};

typedef TParamDropDownList<CGUIImageActionButton> CGUIImageParamDropDownList;
typedef TParamDropDownList<CGUIInvisibleActionButton> CGUIInvisibleParamDropDownList;

extern template class TParamDropDownList<CGUIImageActionButton>;
extern template class TParamDropDownList<CGUIInvisibleActionButton>;

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
