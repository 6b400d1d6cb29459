#pragma once

// The command behind a skin's control-setup action of one plug-in control
// (an input parameter or an output value): it pops up the control's MIDI
// menu at the mouse,
//
//   0 "MIDI Learn"               ticked while learning; chosen again, stops
//   1 "MIDI Unlearn"             stops learning, MIDI control off
//   2 "Enable Automation"        ticked while on; outputs only (greyed out
//                                for an input)
//   3 "Control Settings..."      the control's setup dialog
//   4 "All Controls Settings..." the editor's dialog of every control
//
// and does what the chosen item says, inside one edit gesture of the skin.
// Learning, automation and the dialog's edits make the control's direction
// stop following the global default settings (the use-defaults flag becomes
// false). The setup dialog is made on first use and kept: later uses show
// the same dialog again, with a new window when the last one was closed.
//
// The editor's builder connects the state command to the setting's changed
// event and, when there is one, to the use-defaults flag's changed event
// before it hands the command over; deleting the command removes those two
// connections (one each, so that other controls' commands keep theirs),
// stops learning and deletes the dialog. Nothing else given is owned; the
// setting, the message record, the description, the gesture and the flag
// outlive the command. GUI thread only.

#include "editor/AudioPluginSkinGUI.h"

#include "audio/plugin/MIDICCMessage.h"
#include "audio/plugin/MIDICCSetting.h"
#include "audio/plugin/MIDILearner.h"
#include "datamodel/objects/ParamInfo.h"
#include "foundation/core/Capture.h"
#include "foundation/core/Command.h"
#include "foundation/core/Value.h"
#include "gui/Widget.h"

#include <memory>

namespace Tavrel {
namespace Audio {
namespace Plugin {

class CGUIControlSetupDialog;

class CAudioPluginSkinGUI::CMIDIAutomSetupCommand : public virtual Core::ICommand
{
public:
    // The menu's items, by index.
    enum EItem
    {
        kItemLearn = 0,
        kItemUnlearn = 1,
        kItemAutomation = 2,
        kItemControlSettings = 3,
        kItemAllSettings = 4
    };

    // `owner` owns the menu and the dialog (the skin widget); `lastMessage`
    // is the editor's timer-refreshed record of the last control change;
    // `editGesture` the loaded skin's; `useDefaults` the core's flag that
    // this control's direction follows the global defaults (may be null);
    // `stateCommand` the editor's skin-changed command (see the top);
    // `allSettingsCommand` opens the editor's dialog of every control (may
    // be null: the item then does nothing).
    CMIDIAutomSetupCommand(GUI::IWidget& owner, IMIDICCSetting& setting, const IConstMIDICCMessage& lastMessage,
                           const DataModel::Objects::IConstParamInfo& paramInfo, Core::ICapture& editGesture,
                           Core::TIValue<bool>* useDefaults, bool output, Core::ICommand* stateCommand,
                           Core::ICommand* allSettingsCommand);
    CMIDIAutomSetupCommand(const CMIDIAutomSetupCommand&) = delete;
    CMIDIAutomSetupCommand& operator=(const CMIDIAutomSetupCommand&) = delete;
    ~CMIDIAutomSetupCommand() override;

    // The menu, then the chosen item's work.
    void Execute() override;
    // The dialog began an edit: the direction stops following the defaults,
    // inside one edit gesture of the skin.
    void OnDialogChanged();

    bool IsLearning() const { return m_learner != nullptr; }
    bool IsOutput() const { return m_output; }
    // Null until "Control Settings..." was first chosen.
    CGUIControlSetupDialog* GetDialog() const { return m_dialog.get(); }

private:
    void ToggleLearning();
    void Unlearn();
    void ToggleAutomation();
    void OpenDialog();
    void StopFollowingDefaults();

    GUI::IWidget& m_owner;
    IMIDICCSetting& m_setting;
    const IConstMIDICCMessage& m_lastMessage;
    const DataModel::Objects::IConstParamInfo& m_paramInfo;
    Core::ICapture& m_editGesture;
    Core::TIValue<bool>* m_useDefaults;
    bool m_output;
    std::unique_ptr<CMIDILearner> m_learner;
    std::unique_ptr<CGUIControlSetupDialog> m_dialog;
    Core::ICommand* m_stateCommand;
    Core::ICommand* m_allSettingsCommand;
    Core::TCommand<CMIDIAutomSetupCommand> m_dialogChangedCommand;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
