#pragma once

// The system action button: the platform push button whose caption is an
// action's name, which is enabled exactly while the action is, and which
// runs the action when clicked. The native control draws itself, its
// caption and its disabled look.

#include "datamodel/controls/ActionControl.h"
#include "foundation/core/Command.h"
#include "gui/macos/Button.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

// Mirrors the action's enabled state and name (not its comment, icon or
// running state). A press runs the action when it is enabled, without an
// edit gesture on the control. The skin binds another action through the
// control's Connect.
class CGUISysActionButton : public GUI::Widgets::CButton
{
public:
    explicit CGUISysActionButton(Objects::IConstAction& action);
    ~CGUISysActionButton() override;

    Controls::CActionControl& GetActionControl() { return m_actionControl; }
    const Controls::CActionControl& GetActionControl() const { return m_actionControl; }

protected:
    void OnClicked() override;

private:
    void UpdateEnabled();
    void UpdateCaption();

    Controls::CActionControl m_actionControl;
    Core::TCommand<CGUISysActionButton> m_enabledCommand;
    Core::TCommand<CGUISysActionButton> m_captionCommand;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
