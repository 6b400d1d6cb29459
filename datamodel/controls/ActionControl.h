#pragma once

// The model half of action widgets: follows one action, mirrors its enabled
// state and its description, and carries the widget's own edit gesture (the
// pushed look while the action runs). A widget runs the action as
// BeginCapture on the control, Execute on the action, EndCapture on the
// control.

#include "datamodel/controls/Action.h"
#include "datamodel/objects/CustomPropertyInfo.h"
#include "foundation/core/Capture.h"
#include "foundation/core/Command.h"
#include "foundation/core/Enable.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace DataModel {
namespace Controls {

using Objects::IConstAction;

// Never owns its action; the action must outlive the control or the control
// must be connected to another one first.
class CActionControl : public Core::CCapture,
                       public virtual Core::TIConnect<IConstAction>,
                       public virtual Core::IConstEnable
{
public:
    explicit CActionControl(IConstAction& action);
    CActionControl(const CActionControl&) = delete;
    CActionControl& operator=(const CActionControl&) = delete;
    // Ends a gesture still in progress, then unsubscribes from the action.
    ~CActionControl() override;

    // IConstEnable: the action's state as seen through the control.
    bool IsEnabled() const override;
    Core::IEventProvider& GetEnabledChangedEvent() const override;

    // TIConnect: follows another action; fires action-changed, then
    // enabled-changed when the state differs, then info-changed.
    void Connect(IConstAction& action) override;

    IConstAction& GetAction() const { return *m_action; }
    Core::IEventProvider& GetActionChangedEvent() const { return m_actionChangedEvent; }
    // The action's name, comment or icon may have changed.
    Core::IEventProvider& GetInfoChangedEvent() const { return m_infoChangedEvent; }

private:
    void Unsubscribe();
    void OnEnabledChanged();
    void OnInfoChanged();

    Core::TCommand<CActionControl> m_enabledRelayCommand;
    Core::TCommand<CActionControl> m_infoRelayCommand;
    IConstAction* m_action;
    mutable Core::CEventProvider m_actionChangedEvent;
    mutable Core::CEventProvider m_enabledChangedEvent;
    mutable Core::CEventProvider m_infoChangedEvent;
};

} // namespace Controls
} // namespace DataModel
} // namespace Tavrel
