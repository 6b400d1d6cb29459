/*
 * Shows one control's MIDI menu and turns the chosen item into a change of its setting, its
 * learner or its dialog. Execute opens the edit gesture, runs the menu and dispatches to the
 * private methods, which work inside that gesture. The learner exists only while learning is on,
 * so its pointer is also the state behind the menu's tick. Edits in the dialog come back through
 * its settings-changed event to OnDialogChanged, which opens a gesture of its own.
 */
#include "editor/MIDIAutomSetupCommand.h"

#include "editor/ControlSetupDialog.h"
#include "gui/NativeFacade.h"
#include "gui/macos/Menu.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

// Begins the gesture on construction and ends it when it goes, whichever
// way the work in between leaves.
class CGestureScope
{
public:
    explicit CGestureScope(Core::ICapture& gesture) : m_gesture(gesture) { m_gesture.BeginCapture(); }
    CGestureScope(const CGestureScope&) = delete;
    CGestureScope& operator=(const CGestureScope&) = delete;
    ~CGestureScope() { m_gesture.EndCapture(); }

private:
    Core::ICapture& m_gesture;
};

} // namespace

CAudioPluginSkinGUI::CMIDIAutomSetupCommand::CMIDIAutomSetupCommand(
    GUI::IWidget& owner, IMIDICCSetting& setting, const IConstMIDICCMessage& lastMessage,
    const DataModel::Objects::IConstParamInfo& paramInfo, Core::ICapture& editGesture, Core::TIValue<bool>* useDefaults,
    bool output, Core::ICommand* stateCommand, Core::ICommand* allSettingsCommand)
    : m_owner(owner), m_setting(setting), m_lastMessage(lastMessage), m_paramInfo(paramInfo),
      m_editGesture(editGesture), m_useDefaults(useDefaults), m_output(output), m_stateCommand(stateCommand),
      m_allSettingsCommand(allSettingsCommand), m_dialogChangedCommand(this, &CMIDIAutomSetupCommand::OnDialogChanged)
{
}

CAudioPluginSkinGUI::CMIDIAutomSetupCommand::~CMIDIAutomSetupCommand()
{
    // Cut off first, so that no change event raised during the teardown below can reach
    // OnDialogChanged.
    if (m_dialog != nullptr)
        m_dialog->GetSettingsChangedEvent().DisconnectAll(&m_dialogChangedCommand);
    m_learner.reset();
    m_dialog.reset();
    if (m_stateCommand != nullptr)
    {
        // One connection each: the other controls' commands share the flag
        // and keep theirs.
        Core::ICommand* command = m_stateCommand;
        m_setting.GetChangedEvent().Disconnect(command, false);
        if (m_useDefaults != nullptr)
            m_useDefaults->GetValueChangedEvent().Disconnect(command, false);
    }
}

void CAudioPluginSkinGUI::CMIDIAutomSetupCommand::Execute()
{
    // The gesture spans the menu as well as the work, so a menu that leads to no change still
    // begins and ends one.
    const CGestureScope gesture(m_editGesture);
    int chosen = -1;
    {
        // The inner scope destroys the menu before the chosen item's work starts; only the index
        // survives it.
        GUI::CPopupMenu menu;
        // The items must be added in the order of EItem: its values index them in the calls below
        // and in the switch.
        menu.AddTextItem("MIDI Learn", nullptr);
        menu.AddTextItem("MIDI Unlearn", nullptr);
        menu.AddTextItem("Enable Automation", nullptr);
        menu.AddTextItem("Control Settings...", nullptr);
        menu.AddTextItem("All Controls Settings...", nullptr);
        menu.SetItemChecked(kItemLearn, m_learner != nullptr);
        menu.SetItemChecked(kItemAutomation, m_setting.IsAutomationEnabled());
        menu.SetItemEnabled(kItemAutomation, m_output);
        chosen = menu.Popup(m_owner, GUI::GetMouseScreenPosition());
    }
    switch (chosen)
    {
    case kItemLearn:
        ToggleLearning();
        break;
    case kItemUnlearn:
        Unlearn();
        break;
    case kItemAutomation:
        ToggleAutomation();
        break;
    case kItemControlSettings:
        OpenDialog();
        break;
    case kItemAllSettings:
        if (m_allSettingsCommand != nullptr)
            m_allSettingsCommand->Execute();
        break;
    default:
        break;
    }
}

void CAudioPluginSkinGUI::CMIDIAutomSetupCommand::ToggleLearning()
{
    if (m_learner != nullptr)
    {
        // Learning stops; the setting keeps what was learned.
        m_learner.reset();
        return;
    }
    // Each start makes a fresh learner. Learning also turns MIDI control on, and stopping it later
    // leaves that on; only Unlearn turns it off here.
    m_learner.reset(new CMIDILearner(m_lastMessage, m_setting, false));
    m_learner->SetEnabled(true);
    StopFollowingDefaults();
    m_setting.SetMIDIEnabled(true);
}

void CAudioPluginSkinGUI::CMIDIAutomSetupCommand::Unlearn()
{
    // The learner goes before MIDI is switched off, so it is no longer there when the setting
    // changes. The use-defaults flag is left as it is.
    m_learner.reset();
    m_setting.SetMIDIEnabled(false);
}

void CAudioPluginSkinGUI::CMIDIAutomSetupCommand::ToggleAutomation()
{
    StopFollowingDefaults();
    // The current state is read after the flag was cleared: if clearing it alters the setting, the
    // toggle starts from the altered value.
    m_setting.SetAutomationEnabled(!m_setting.IsAutomationEnabled());
}

void CAudioPluginSkinGUI::CMIDIAutomSetupCommand::OpenDialog()
{
    if (m_dialog == nullptr)
    {
        m_dialog.reset(new CGUIControlSetupDialog(m_setting, m_lastMessage, m_paramInfo, &m_editGesture, m_output));
        // Connected once, together with the dialog's creation, so that reopening it does not add a
        // second connection.
        m_dialog->GetSettingsChangedEvent().Connect(&m_dialogChangedCommand);
    }
    // The same dialog each time; a closed one gets a new window.
    m_dialog->Open(&m_owner, GUI::GetMouseScreenPosition());
}

void CAudioPluginSkinGUI::CMIDIAutomSetupCommand::OnDialogChanged()
{
    if (m_useDefaults == nullptr)
        return;
    const CGestureScope gesture(m_editGesture);
    m_useDefaults->SetValue(false);
}

void CAudioPluginSkinGUI::CMIDIAutomSetupCommand::StopFollowingDefaults()
{
    if (m_useDefaults != nullptr)
        m_useDefaults->SetValue(false);
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
