// The slot's context menu and the short operations its items run.

#include "audio/host/action/LoadAudioPluginAction.h"

#include "audio/host/action/HostedSlot.h"
#include "audio/host/vst/VSTPluginPropertyValue.h"
#include "audio/host/vst3/VST3PluginPropertyValue.h"
#include "audio/plugin/CustomPropertyConnect.h"
#include "datamodel/controls/Action.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "gui/NativeFacade.h"
#include "gui/Window.h"
#include "audio/host/windows/AudioPluginIOWindow.h"
#include "audio/host/windows/PluginEditorWindow.h"
#include "gui/macos/Menu.h"
#include "gui/widgets/FineEditDialogs.h"
#include "serialization/MemoryDataObject.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace PluginHost {

namespace {

typedef DataModel::Objects::CAction CMenuAction;
// Holds the action and a member function, so an item built with it calls back into the action that
// opened the menu.
typedef Core::TCommand<CLoadAudioPluginAction> COperation;
// Also stores an int fixed when the item is built, so one method can serve many items. The int is
// a parameter index or an output port, and -1 addresses all of them at once.
typedef Core::TArgCommandWrapper<Core::TArgCommand<CLoadAudioPluginAction, int>> CIndexOperation;
typedef Core::TArgCommandWrapper<Core::TArgCommand<CLoadAudioPluginAction, CLoadAudioPluginAction::MIDIInRoute>>
    CMIDIInOperation;

// Loads one of the hosted plug-in's presets.
class CPresetCommand : public virtual Core::ICommand
{
public:
    explicit CPresetCommand(Plugin::IPreset& preset) : m_preset(preset) {}
    void Execute() override { m_preset.Load(); }

private:
    // Held by reference, so the preset has to outlive the menu item. Execute() takes it from the
    // running plug-in's own program list.
    Plugin::IPreset& m_preset;
};

// A menu action named `label` that owns its command.
CMenuAction* NewAction(const char* label, Core::ICommand* command)
{
    auto* action = new CMenuAction(command, true);
    action->GetInfo().SetName(label);
    return action;
}

// Adds an item that the menu owns; answers its index.
int AddItem(GUI::IMenu& menu, const char* label, Core::ICommand* command, bool checked = false)
{
    const int index = menu.AddActionItem(NewAction(label, command), true, nullptr);
    if (checked)
        menu.SetItemChecked(index, true);
    return index;
}

// Tells the value classes apart by asking the value for a class id. A non-null answer counts as a
// match, so the caller needs no cast.
bool IsPluginValueOf(const IAudioPluginPropertyValue& value, const char* classId)
{
    return value.GetObject(classId) != nullptr;
}

} // namespace

// Builds the menu afresh from the slot's current state on each run. Three states decide the items:
// an empty slot, a value whose plug-in is not running (which can be relocated), and a running
// plug-in, which adds presets, cut, copy, mapping, routing and I/O.
void CLoadAudioPluginAction::Execute()
{
    if (m_pluginProperty == nullptr || m_sampleRateParam == nullptr)
        return;
    // The value and the running plug-in are tested separately, because a slot can hold a value
    // although its plug-in is not running.
    const IAudioPluginPropertyValue* value = GetPluginValue();
    const bool hasValue = value != nullptr;
    Plugin::IAudioPlugin* plugin = GetRunningPlugin();
    const bool running = plugin != nullptr;

    // The top-level items live while the menu does; the menu does not own
    // them.
    auto item = [this](const char* label, void (CLoadAudioPluginAction::*operation)()) {
        // All top-level items are created up front, including those that are not added in the
        // current state. Each pointer keeps its action, and the command inside it, alive until
        // Execute() returns.
        return std::unique_ptr<CMenuAction>(NewAction(label, new COperation(this, operation)));
    };
    const char* editorLabel = "Show Editor";
    // A running plug-in with its editor open gives "Hide Editor"; a value without a running
    // plug-in gives "More Info". For an empty slot the label is still chosen, but the item is
    // never added.
    if (running || !hasValue)
        editorLabel = IsEditorShown() ? "Hide Editor" : "Show Editor";
    else
        editorLabel = "More Info";
    auto editorItem = item(editorLabel, &CLoadAudioPluginAction::ToggleEditor);
    editorItem->SetEnabled(hasValue);
    // Both items carry the same label but run different commands; the class of the value decides
    // below which one is added.
    auto relocateVST = item("Relocate...", &CLoadAudioPluginAction::RelocateVSTPlugin);
    auto relocateVST3 = item("Relocate...", &CLoadAudioPluginAction::RelocateVST3Plugin);
    auto centerItem = item("Center Editor", &CLoadAudioPluginAction::CenterEditor);
    auto bypassItem = item("Bypass", &CLoadAudioPluginAction::ToggleBypass);
    bypassItem->SetEnabled(running);
    auto loadVST = item("Load VST...", &CLoadAudioPluginAction::LoadVSTPlugin);
    auto loadVST3 = item("Load VST3...", &CLoadAudioPluginAction::LoadVST3Plugin);
    auto loadAU = item("Load AU...", &CLoadAudioPluginAction::LoadAUPlugin);
    auto cutItem = item("Cut", &CLoadAudioPluginAction::CutPlugin);
    auto copyItem = item("Copy", &CLoadAudioPluginAction::CopyPlugin);
    auto pasteItem = item("Paste", &CLoadAudioPluginAction::PastePlugin);
    auto pasteWithMapItem = item("Paste with Map", &CLoadAudioPluginAction::PastePluginWithMap);
    auto unloadItem = item("No Plug-in", &CLoadAudioPluginAction::UnloadPlugin);
    auto renameItem = item("Rename...", &CLoadAudioPluginAction::RenamePlugin);
    auto trackUndoItem = item("Track Undo", &CLoadAudioPluginAction::ToggleUndoTracking);
    auto audioIOItem = item("Audio I/O...", &CLoadAudioPluginAction::EditAudioIO);
    const bool canPaste = IsPasteEnabled();
    pasteItem->SetEnabled(canPaste);
    // The second test is consulted only when a plain paste is possible, so this item is never
    // enabled while "Paste" is greyed.
    pasteWithMapItem->SetEnabled(canPaste && IsPasteWithMapEnabled());

    // Declared after the items, so it is destroyed before them; it holds only plain pointers to
    // them.
    GUI::CPopupMenu menu;
    // The bypass item is added for any value, but its check mark needs the running plug-in's
    // processor. The index is therefore kept until the running branch further down.
    int bypassIndex = -1;
    if (hasValue)
    {
        menu.AddActionItem(editorItem.get(), false, nullptr);
        if (!running)
        {
            if (IsPluginValueOf(*value, Runtime::TTypeInfo<VSTHost::CVSTPluginPropertyValue>::TypeId()))
                menu.AddActionItem(relocateVST.get(), false, nullptr);
            if (IsPluginValueOf(*value, Runtime::TTypeInfo<VST3Host::CVST3PluginPropertyValue>::TypeId()))
                menu.AddActionItem(relocateVST3.get(), false, nullptr);
        }
        bypassIndex = menu.AddActionItem(bypassItem.get(), false, nullptr);
    }
    if (running)
    {
        // Unlike the top-level items, a sub-menu is handed over with `true` when it is added, so
        // nothing here deletes it.
        GUI::CMenu* presets = new GUI::CMenu("Presets");
        Containers::IVector<Plugin::IPreset>* programs = plugin->GetPrograms();
        // A plug-in may have no program list at all. That counts as zero presets, and the sub-menu
        // then stays visible but greyed.
        const int count = programs != nullptr ? programs->GetCount() : 0;
        for (int i = 0; i < count; ++i)
        {
            Plugin::IPreset& preset = programs->GetItem(i);
            AddItem(*presets, preset.GetName(), new CPresetCommand(preset));
        }
        const int index = menu.AddSubMenu(presets, true);
        menu.SetItemEnabled(index, count > 0);
        menu.AddActionItem(cutItem.get(), false, nullptr);
        menu.AddActionItem(copyItem.get(), false, nullptr);
        menu.AddActionItem(centerItem.get(), false, nullptr);
    }
    // Only a slot with a value has items above this point, so an empty slot's menu does not start
    // with a separator.
    if (hasValue)
        menu.AddSeparator();
    menu.AddActionItem(loadVST.get(), false, nullptr);
    menu.AddActionItem(loadVST3.get(), false, nullptr);
    menu.AddActionItem(loadAU.get(), false, nullptr);
    menu.AddActionItem(pasteItem.get(), false, nullptr);
    if (m_paramMappingProperty != nullptr)
        menu.AddActionItem(pasteWithMapItem.get(), false, nullptr);
    if (hasValue)
        menu.AddActionItem(unloadItem.get(), false, nullptr);
    menu.AddSeparator();
    if (running)
    {
        // Mapping and routing entries are matched by plug-in number. A slot whose number is -1 has
        // none to match, so both sub-menus are left out.
        if (m_paramMappingProperty != nullptr && m_pluginNumber != -1)
            AddParamsMapMenu(menu, *plugin);
        if (m_midiRoutingProperty != nullptr && m_pluginNumber != -1)
            AddMIDIMenus(menu);
        menu.AddActionItem(audioIOItem.get(), false, nullptr);
        menu.AddSeparator();
        // Relies on the bypass item having been added above: a running plug-in has to come with a
        // value, or the index would still be -1.
        menu.SetItemChecked(bypassIndex, plugin->GetAudioProcessor().IsBypassed());
        if (m_pluginNameString != nullptr && m_pluginCustomNameString != nullptr)
            menu.AddActionItem(renameItem.get(), false, nullptr);
    }
    const int trackIndex = menu.AddActionItem(trackUndoItem.get(), false, nullptr);
    menu.SetItemChecked(trackIndex, m_trackUndo);

    if (m_skinWidget != nullptr)
    {
        const Core::C2DPoint position = GUI::GetMouseScreenPosition();
        // Kept for RenamePlugin(), which opens its dialog at this spot. It is stored before the
        // popup because the chosen item's command lives in a local of this method and so has to
        // run before the method returns.
        m_menuPositionX = position.x;
        m_menuPositionY = position.y;
        menu.Popup(*m_skinWidget, position);
    }
    // Has to come while both the menu and the items exist; on return the menu is destroyed first
    // and the items after it.
    menu.DisconnectItems(true);
}

// Turns the mapping table, which is ordered by slot, into a list ordered by parameter, then adds
// one item per parameter. If entry 2 names this plug-in and parameter 5, assigned[5] becomes 2,
// and item 5 shows the name of control 2 in brackets, or "(Assign # 2)" if that slot has no
// control. The caller has already checked the mapping property and the plug-in number.
void CLoadAudioPluginAction::AddParamsMapMenu(GUI::IMenu& menu, Plugin::IAudioPlugin& plugin)
{
    auto& params = plugin.GetAudioProcessor().GetParams();
    const int count = params.GetCount();
    std::vector<std::int32_t> assigned(static_cast<std::size_t>(count), -1);
    bool hasMapping = false;
    // Without a table every parameter stays at -1 and is listed as unassigned.
    if (const CParamsMappingTable* table = CParamsMappingTable::Of(m_paramMappingProperty->GetValue()))
    {
        const CParamsMappingTable::CEntries& entries = table->GetEntries();
        // The position in the table is the slot number. Entries of other plug-ins, and parameter
        // indices this plug-in does not have, are skipped, which keeps the write below inside
        // `assigned`. If two entries name the same parameter, the later one is shown.
        for (int i = 0; i < entries.GetSize(); ++i)
            if (entries[i].pluginPropIndex == m_pluginNumber && entries[i].paramIndex >= 0 &&
                entries[i].paramIndex < count)
            {
                assigned[static_cast<std::size_t>(entries[i].paramIndex)] = i;
                hasMapping = true;
            }
    }

    GUI::CMenu* map = new GUI::CMenu("Params Map");
    AddItem(*map, "Map All Params", new COperation(this, &CLoadAudioPluginAction::MapAllParameters));
    AddItem(*map, m_learnMode ? "Learn Mode (On)" : "Learn Mode (Off)",
            new COperation(this, &CLoadAudioPluginAction::ToggleLearnMode), m_learnMode);
    // Shares the method of the single parameters; -1 in place of an index asks for all
    // assignments.
    AddItem(*map, "Reset All Assignments",
            new CIndexOperation(this, &CLoadAudioPluginAction::ToggleParameterMapping, -1));
    map->AddSeparator();
    for (int p = 0; p < count; ++p)
    {
        Core::CCharString label(params.GetItem(p).GetInfo().GetName());
        const std::int32_t slot = assigned[static_cast<std::size_t>(p)];
        if (slot != -1)
        {
            // The table can have more entries than the skin has controls, and a listed control can
            // be null, so both are checked before its name is read.
            if (slot < m_mappingParams.GetSize() && m_mappingParams[slot] != nullptr)
            {
                label.Append(" (");
                label.Append(m_mappingParams[slot]->GetInfo().GetName());
                label.Append(")");
            }
            else
            {
                Core::CCharString number;
                number.Format(" (Assign # %d)", static_cast<int>(slot));
                label.Append(number);
            }
        }
        // Mapped and unmapped parameters run the same toggle; the check mark tells the user which
        // way it will go.
        AddItem(*map, label.GetString(), new CIndexOperation(this, &CLoadAudioPluginAction::ToggleParameterMapping, p),
                slot != -1);
    }
    const int index = menu.AddSubMenu(map, true);
    menu.SetItemEnabled(index, count > 0);
    menu.SetItemChecked(index, hasMapping);
}

// Reads the routing table once into flags, then builds the input and output sub-menus from them.
// In a connection, endpoint type 1 is a plug-in, identified by its number, and type 0 is a MIDI
// port, identified by its position in the port list.
void CLoadAudioPluginAction::AddMIDIMenus(GUI::IMenu& menu)
{
    const int inputs = m_midiInputPorts.GetSize();
    const int outputs = m_midiOutputPorts.GetSize();
    const std::int32_t n = m_pluginNumber;
    std::vector<bool> inputRouted(static_cast<std::size_t>(inputs), false);
    // Each port has 17 flags: index 0 stands for all channels, 1 to 16 for single ones. A
    // connection from port 1 on channel 10 sets inputRouted[1] and channelRouted[1][10] but not
    // channelRouted[1][0], so "All Channels" stays unticked.
    std::vector<std::vector<bool>> channelRouted(static_cast<std::size_t>(inputs), std::vector<bool>(17, false));
    std::vector<bool> outputRouted(static_cast<std::size_t>(outputs), false);
    bool anyInput = false;
    bool anyOutput = false;
    if (const CMIDIRoutingTable* table = CMIDIRoutingTable::Of(m_midiRoutingProperty->GetValue()))
        for (const CMIDIRoutingTable::MIDIConnection& connection : table->GetConnections())
        {
            // The table may name a port beyond the current list; the range check keeps such an
            // entry from indexing past the flags.
            if (connection.destinationType == 1 && connection.destinationIndex == n && connection.sourceIndex >= 0 &&
                connection.sourceIndex < inputs)
            {
                const auto port = static_cast<std::size_t>(connection.sourceIndex);
                inputRouted[port] = true;
                anyInput = true;
                // A channel outside 0 to 16 still marks the port as routed, but ticks no channel
                // item.
                if (connection.channel >= 0 && connection.channel <= 16)
                    channelRouted[port][static_cast<std::size_t>(connection.channel)] = true;
            }
            if (connection.sourceType == 1 && connection.sourceIndex == n && connection.destinationIndex >= 0 &&
                connection.destinationIndex < outputs)
            {
                outputRouted[static_cast<std::size_t>(connection.destinationIndex)] = true;
                anyOutput = true;
            }
        }

    auto inRoute = [](int port, int channel) {
        MIDIInRoute route;
        route.port = port;
        route.channel = channel;
        return route;
    };
    auto inCommand = [this](bool connect, MIDIInRoute route) -> Core::ICommand* {
        // Whether an item connects or disconnects is settled here, while the menu is built, and
        // not when the item runs.
        return new CMIDIInOperation(this,
                                    connect ? &CLoadAudioPluginAction::ConnectMIDIInput
                                            : &CLoadAudioPluginAction::DisconnectMIDIInput,
                                    route);
    };
    if (inputs > 0)
    {
        GUI::CMenu* input = new GUI::CMenu("MIDI Input");
        // On an empty list both tests would be true; the check for at least one input rules that
        // out.
        const bool none = std::none_of(inputRouted.begin(), inputRouted.end(), [](bool b) { return b; });
        // A port counts as routed on any channel, so this is true once each port has at least one
        // connection, even if only on a single channel.
        const bool all = std::all_of(inputRouted.begin(), inputRouted.end(), [](bool b) { return b; });
        AddItem(*input, "None", inCommand(false, inRoute(-1, 0)), none);
        AddItem(*input, "All Inputs", inCommand(true, inRoute(-1, 0)), all);
        input->AddSeparator();
        for (int p = 0; p < inputs; ++p)
        {
            const std::vector<bool>& channels = channelRouted[static_cast<std::size_t>(p)];
            GUI::CMenu* port = new GUI::CMenu(m_midiInputPorts[p].GetString());
            AddItem(*port, "None", inCommand(false, inRoute(p, 0)), !inputRouted[static_cast<std::size_t>(p)]);
            AddItem(*port, "All Channels", inCommand(true, inRoute(p, 0)), channels[0]);
            port->AddSeparator();
            for (int c = 1; c <= 16; ++c)
            {
                Core::CCharString label;
                label.Format("Channel %d", c);
                const bool routed = channels[static_cast<std::size_t>(c)];
                // A routed channel gets the disconnect command and an unrouted one the connect
                // command, so choosing the item flips it.
                AddItem(*port, label.GetString(), inCommand(!routed, inRoute(p, c)), routed);
            }
            const int index = input->AddSubMenu(port, true);
            input->SetItemChecked(index, inputRouted[static_cast<std::size_t>(p)]);
        }
        const int index = menu.AddSubMenu(input, true);
        menu.SetItemChecked(index, anyInput);
    }
    if (outputs > 0)
    {
        auto outCommand = [this](bool connect, int port) -> Core::ICommand* {
            // Outputs have no channel choice, so the port number is all the command needs to
            // carry.
            return new CIndexOperation(this,
                                       connect ? &CLoadAudioPluginAction::ConnectMIDIOutput
                                               : &CLoadAudioPluginAction::DisconnectMIDIOutput,
                                       port);
        };
        GUI::CMenu* output = new GUI::CMenu("MIDI Output");
        const bool none = std::none_of(outputRouted.begin(), outputRouted.end(), [](bool b) { return b; });
        const bool all = std::all_of(outputRouted.begin(), outputRouted.end(), [](bool b) { return b; });
        AddItem(*output, "None", outCommand(false, -1), none);
        AddItem(*output, "All Outputs", outCommand(true, -1), all);
        output->AddSeparator();
        for (int o = 0; o < outputs; ++o)
        {
            const bool routed = outputRouted[static_cast<std::size_t>(o)];
            AddItem(*output, m_midiOutputPorts[o].GetString(), outCommand(!routed, o), routed);
        }
        const int index = menu.AddSubMenu(output, true);
        menu.SetItemChecked(index, anyOutput);
    }
}

// ---------------------------------------------------------------------------
// The items' own operations

void CLoadAudioPluginAction::ToggleEditor() { ShowEditorOrReportError(!IsEditorShown(), true); }

// Opens the editor first if it has no window yet, or one without a system object. Opening can fail
// and leave no window, hence the second null check.
void CLoadAudioPluginAction::CenterEditor()
{
    if (m_editorWindow == nullptr || !m_editorWindow->HasSystemObject())
        ShowEditor(true, true);
    if (m_editorWindow == nullptr)
        return;
    GUI::CenterWindow(*m_editorWindow);
    m_editorWindow->BringToFront();
}

void CLoadAudioPluginAction::ToggleBypass()
{
    Plugin::IAudioPlugin* plugin = HostedPluginOf(GetPluginValue());
    if (plugin == nullptr)
        return;
    Plugin::IAudioProcessor& processor = plugin->GetAudioProcessor();
    // The new state is derived from the processor and not from the parameter, so the parameter
    // follows the processor even if the two had drifted apart. The parameter is optional.
    const bool bypass = !processor.IsBypassed();
    processor.SetBypass(bypass);
    if (m_pluginBypassParam != nullptr)
        m_pluginBypassParam->SetValue(bypass ? 1.0 : 0.0);
}

void CLoadAudioPluginAction::ToggleUndoTracking()
{
    bool track = false;
    {
        // The lock covers only the flag. The new state is copied out so that the parameter is set
        // after the lock is released, and whatever that triggers does not run under it.
        Core::CAutoLock guard(m_lock);
        m_trackUndo = !m_trackUndo;
        track = m_trackUndo;
    }
    if (m_trackPluginUndoParam != nullptr)
        SetInGesture(*m_trackPluginUndoParam, track ? 1.0 : 0.0);
}

void CLoadAudioPluginAction::RenamePlugin()
{
    if (m_pluginCustomNameString == nullptr || m_skinWidget == nullptr)
        return;
    // The dialog is kept in a member after it closes, so the one from an earlier rename has to go
    // before a new one is made.
    delete m_customNameDialog;
    m_customNameDialog = new DataModel::GUIWidgets::CGUISysStringFineEditDialog(*m_pluginCustomNameString);
    m_customNameDialog->SetEditWidth(120);
    // Stays hidden until it is parented, placed and raised, so it does not appear in the wrong
    // place first.
    m_customNameDialog->SetVisible(false);
    m_customNameDialog->CreateNative(m_skinWidget->GetNativeWindow());
    m_customNameDialog->SetPosition(Core::C2DPoint(m_menuPositionX, m_menuPositionY));
    m_customNameDialog->BringToFront();
    m_customNameDialog->SetVisible(true);
    m_customNameDialog->RunModal();
}

// Lets the user edit a copy of the I/O map. The current value is never changed in place: a second
// value is built from its saved state, given the new map and set into the property.
void CLoadAudioPluginAction::EditAudioIO()
{
    const IAudioPluginPropertyValue* value = GetPluginValue();
    Plugin::IAudioPlugin* plugin = HostedPluginOf(GetPluginValue());
    if (plugin == nullptr || m_connectedInputsParam == nullptr || m_connectedOutputsParam == nullptr)
        return;
    DSP::CProcessorIOMap map(value->GetIOMap());
    // Adding 0.5 before truncating rounds to the nearest count, so 1.9999 gives 2 and not 1. The
    // larger count serves both directions: 2 inputs and 6 outputs open the window with 6 and 6.
    const int hostChannels = std::max(static_cast<int>(m_connectedInputsParam->GetValue() + 0.5),
                                      static_cast<int>(m_connectedOutputsParam->GetValue() + 0.5));
    CAudioPluginIOWindow window(map, plugin->GetAudioProcessor(), hostChannels, hostChannels);
    Core::CCharString title;
    if (m_pluginCustomNameString != nullptr && Core::CCharString::SafeLength(m_pluginCustomNameString->GetValue()) > 0)
        title = m_pluginCustomNameString->GetValue();
    else
        title = value->GetPluginName();
    title.Append(" Audio I/O");
    window.SetTitle(title.GetString());
    GUI::IWindow* owner =
        m_skinWidget != nullptr ? GUI::GetWindowFromNativeWindow(m_skinWidget->GetNativeWindow()) : nullptr;
    // A cancelled dialog, or one that left the map as it was, must not produce a property change.
    if (!window.ShowModal(owner) || !(map != value->GetIOMap()))
        return;

    // A new value of the same class, read from the current one, with the
    // edited map.
    Serialization::CMemDataObject saved;
    if (!value->Serialize(saved))
        return;
    // Created by the type id of the current value, so the copy is of the same plug-in format
    // without this code knowing which.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(
        static_cast<DataModel::Objects::IDynamicPropertyValue*>(Runtime::CreateObject(
            value->GetTypeId(), Runtime::TTypeInfo<DataModel::Objects::IDynamicPropertyValue>::TypeId())));
    if (copy == nullptr)
        return;
    const DSP::CAudioInitConfig init = GetAudioInitInfo();
    // Comes before DeSerialize() so that the copy already has its property info, preferences and
    // audio settings when it reads the saved state.
    Plugin::ConnectCustomPropertyValue(copy.get(), &m_pluginProperty->GetInfo(), m_preferences, &init);
    copy->DeSerialize(saved);
    if (IAudioPluginPropertyValue* edited = Runtime::QueryInterface<IAudioPluginPropertyValue>(copy.get()))
    {
        // Set after reading, so that a map in the saved state cannot replace the edited one.
        edited->SetIOMap(map);
        SetInGesture(*m_pluginProperty, *copy);
    }
}

// ---------------------------------------------------------------------------
// MIDI routing

bool CLoadAudioPluginAction::ChangeRouting(const std::function<bool(CMIDIRoutingTable&)>& change)
{
    if (m_midiRoutingProperty == nullptr || m_pluginNumber == -1)
        return false;
    const CMIDIRoutingTable* table = CMIDIRoutingTable::Of(m_midiRoutingProperty->GetValue());
    if (table == nullptr)
        return false;
    // The change is tried on a copy. If the callback reports that nothing changed, the copy is
    // dropped and the property sees no gesture; otherwise the whole table is set in one.
    CMIDIRoutingTable copy(*table);
    if (!change(copy))
        return false;
    SetInGesture(*m_midiRoutingProperty, copy);
    return true;
}

void CLoadAudioPluginAction::ConnectMIDIInput(MIDIInRoute route)
{
    const std::int32_t n = m_pluginNumber;
    const int inputs = m_midiInputPorts.GetSize();
    ChangeRouting([&](CMIDIRoutingTable& table) {
        // With plug-in 3, port 1 and channel 10 this adds (0, 1, 1, 3, 10): from port 1 to plug-in
        // 3 on channel 10. Channel 0 stands for all channels.
        if (route.port != -1)
            return table.AddConnection(CMIDIRoutingTable::MIDIConnection(0, route.port, 1, n, route.channel));
        bool any = false;
        for (int p = 0; p < inputs; ++p)
            any = table.AddConnection(CMIDIRoutingTable::MIDIConnection(0, p, 1, n, route.channel)) || any;
        return any;
    });
}

void CLoadAudioPluginAction::DisconnectMIDIInput(MIDIInRoute route)
{
    const std::int32_t n = m_pluginNumber;
    ChangeRouting([&](CMIDIRoutingTable& table) {
        // Unlike connecting, there is no loop here: a port of -1 goes to the table as it is, and
        // reading it as all ports is left to RemoveConnections().
        return table.RemoveConnections(CMIDIRoutingTable::MIDIConnection(0, route.port, 1, n, route.channel));
    });
}

// The mirror image of an input: the plug-in is the source and the port the destination. A port of
// -1 adds each listed output in turn, and the channel is always 0.
void CLoadAudioPluginAction::ConnectMIDIOutput(int port)
{
    const std::int32_t n = m_pluginNumber;
    const int outputs = m_midiOutputPorts.GetSize();
    ChangeRouting([&](CMIDIRoutingTable& table) {
        if (port != -1)
            return table.AddConnection(CMIDIRoutingTable::MIDIConnection(1, n, 0, port, 0));
        bool any = false;
        for (int o = 0; o < outputs; ++o)
            any = table.AddConnection(CMIDIRoutingTable::MIDIConnection(1, n, 0, o, 0)) || any;
        return any;
    });
}

void CLoadAudioPluginAction::DisconnectMIDIOutput(int port)
{
    const std::int32_t n = m_pluginNumber;
    ChangeRouting([&](CMIDIRoutingTable& table) {
        // As with inputs, -1 is passed through for the table to interpret.
        return table.RemoveConnections(CMIDIRoutingTable::MIDIConnection(1, n, 0, port, 0));
    });
}

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
