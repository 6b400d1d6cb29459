#pragma once

// Native controls bound to a parameter: a check box (checked while the
// position is above one half) and a drop-down list (item i of n standing for
// position i / (n - 1)). Both follow the parameter by copying its position
// into the native control in Invalidate, which a listener of the control's
// position-changed event calls; setting a native control from code reports
// nothing back. Every click or choice is one edit gesture.
//
// An auto-filled list builds its items from the parameter's positions, each
// reading the value text of its position, once the native view exists and
// again whenever the mapping or the text format changes; the creators of the
// other lists add their own items.
//
// GUI thread only.

#include "datamodel/controls/ParamControl.h"
#include "datamodel/controls/ParamTextViewer.h"
#include "foundation/core/Command.h"
#include "gui/DropDownList.h"
#include "gui/macos/Button.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

class CGUISysParamCheckBox;
class CGUISysParamDropDownList;

// The check box's click receiver: the native state has already toggled when
// it is called, and the parameter follows it.
class CGUISysParamCheckBoxEventsHandler : public GUI::IButtonEventsHandler
{
public:
    explicit CGUISysParamCheckBoxEventsHandler(CGUISysParamCheckBox& owner) : m_owner(owner) {}
    void OnButtonClicked() override;

private:
    CGUISysParamCheckBox& m_owner;
};

// The list's choice receiver. A choice is one gesture, ended as soon as the
// chosen position is set.
class CGUISysParamDropDownListEventsHandler : public IDropDownListEventsHandler
{
public:
    explicit CGUISysParamDropDownListEventsHandler(CGUISysParamDropDownList& owner) : m_owner(owner) {}
    void OnSelectionBegin() override;
    void OnItemSelected(int index) override;
    void OnSelectionEnd() override;

    // Off while the list is rebuilt: nothing then reaches the parameter.
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

private:
    CGUISysParamDropDownList& m_owner;
    bool m_enabled = true;
};

class CGUISysParamCheckBox : public GUI::Widgets::CCheckBoxBase
{
public:
    // The parameter must outlive the check box, or the control be detached
    // first.
    explicit CGUISysParamCheckBox(ICaptureParam& parameter);
    ~CGUISysParamCheckBox() override;

    // Shows the position's state, then redraws.
    void Invalidate() override;
    using GUI::Widgets::CCheckBoxBase::Invalidate;
    GUI::IButtonEventsHandler* GetButtonEventsHandler() override { return &m_handler; }

    Controls::CParamControl& GetParamControl() { return m_control; }

private:
    Controls::CParamControl m_control;
    Core::TCommand<CGUISysParamCheckBox> m_refreshCommand;
    CGUISysParamCheckBoxEventsHandler m_handler;
};

class CGUISysParamDropDownList : public GUI::Widgets::CDropDownListWidgetBase
{
public:
    // The parameter must outlive the list, or the control and the viewer be
    // detached first.
    CGUISysParamDropDownList(ICaptureParam& parameter, bool autoFill);
    ~CGUISysParamDropDownList() override;

    // Creates the native list, then fills it when auto-filling.
    bool CreateInWidget(GUI::IWidget& parent) override;
    // Selects the item of the position among the items there are, then
    // redraws.
    void Invalidate() override;
    using GUI::Widgets::CDropDownListWidgetBase::Invalidate;
    IDropDownListEventsHandler* GetEventsHandler() override { return &m_handler; }

    // Rebuilds the items of an auto-filled list that has its native view.
    // Nothing is listed for a continuous parameter or for more positions
    // than a menu can show: the items stay as they are.
    void Refill();

    bool IsAutoFill() const { return m_autoFill; }
    Controls::CParamControl& GetParamControl() { return m_control; }
    // Its converter makes the item texts.
    Controls::CParamTextViewer& GetTextViewer() { return m_textViewer; }

private:
    Controls::CParamControl m_control;
    Controls::CParamTextViewer m_textViewer;
    Core::TCommand<CGUISysParamDropDownList> m_refillCommand;
    Core::TCommand<CGUISysParamDropDownList> m_refreshCommand;
    CGUISysParamDropDownListEventsHandler m_handler;
    bool m_autoFill;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
