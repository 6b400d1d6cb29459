/*
 * Tests the pop-up menu that a plug-in slot's action opens: which items it lists for an empty,
 * missing or running plug-in, and what choosing one does. Each test opens a skin from the fixture
 * text, at times edited first, and fills the slot, mapping or routing through the skin's
 * properties. It then executes the action, and the menu recorder keeps the items as text and picks
 * a path if one was given. Results are read back from the skin's parameters, strings and tables,
 * or from the test plug-in. Menu state is a snapshot, so a test opens the menu again before it
 * checks the effect of a change.
 */
#include "audio/host/action/tests/support/SlotRig.h"

#include "audio/host/HostTables.h"
#include "audio/host/tests/support/ScratchUserRoot.h"
#include "audio/host/vst/VSTPluginPropertyValue.h"
#include "audio/host/windows/PluginEditorWindow.h"
#include "platform/testing/Events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio::PluginHost;
using namespace Tavrel::Audio::PluginHost::Testing;

namespace {

// One menu level, a string for each item: "-" is a separator, "[x]" after a title marks a ticked
// item and "(off)" one that is disabled.
typedef std::vector<std::string> CLines;
// The five numbers are source kind, source index, target kind, target index and channel. Kind 0 is
// a MIDI port and kind 1 a plug-in; channel 0 means all channels. So (0, 2, 1, 0, 4) leads input
// port 2 to plug-in 0 on channel 4, and (1, 0, 0, 2, 0) leads plug-in 0 to output port 2.
typedef CMIDIRoutingTable::MIDIConnection CConnection;

// Adds menu opening, choosing and fixture editing to the slot rig. The open functions build a new
// skin widget, so the slot's content and references into the former skin don't carry over from one
// call to the next.
class LoadAudioPluginMenuTest : public CSlotTest
{
protected:
    // The top level of the menu that opened.
    CLines Open()
    {
        // The recorder keeps the menus of the whole test, so the count is compared with the one
        // before, not with 1.
        const std::size_t before = menus.GetShown().size();
        Action().Execute();
        EXPECT_EQ(before + 1, menus.GetShown().size()) << "the menu opened once";
        return menus.GetShown().empty() ? CLines() : menus.GetShown().back();
    }
    // Takes plain titles without the "[x]" mark, while SubMenu is asked for the title as it is
    // shown, mark included.
    void Choose(const CLines& path)
    {
        // The path has to be set before the action runs, because the menu opens and is answered
        // inside Execute.
        menus.Choose(path);
        Action().Execute();
    }
    // The fixture with one attribute of the action replaced.
    bool OpenWith(const std::string& attribute, const std::string& value)
    {
        std::string text = Tavrel::AppEngine::Testing::ReadText(std::string(TAVREL_UI_FIXTURES) + "/slot.xml");
        const std::string start = attribute + "=\"";
        const std::size_t at = text.find(start);
        EXPECT_NE(std::string::npos, at) << attribute;
        // The search starts behind the opening quote, so it finds the closing one. Only the text
        // between the two is replaced; the name and both quotes stay.
        const std::size_t end = text.find('"', at + start.size());
        text.replace(at + start.size(), end - at - start.size(), value);
        return OpenSlotText(text);
    }
    // The fixture without one attribute of the action.
    bool OpenWithout(const std::string& attribute)
    {
        std::string text = Tavrel::AppEngine::Testing::ReadText(std::string(TAVREL_UI_FIXTURES) + "/slot.xml");
        const std::size_t at = text.find(attribute + "=\"");
        EXPECT_NE(std::string::npos, at) << attribute;
        // The inner find gives the opening quote and the outer one the closing quote; the erased
        // range runs from the attribute's name through that closing quote.
        const std::size_t end = text.find('"', text.find('"', at) + 1);
        text.erase(at, end + 1 - at);
        return OpenSlotText(text);
    }
    // Puts a whole new table into the slot's routing. An empty list still gives a table, which is
    // not the same as having none.
    void SetRouting(const std::vector<CConnection>& connections)
    {
        CMIDIRoutingTable table;
        for (const CConnection& connection : connections)
            EXPECT_TRUE(table.AddConnection(connection));
        SetSlot(table, "slot_routing");
    }
    // The connections in sorted order, so that comparisons don't depend on the order in which the
    // menu added them. The result is empty both for an empty table and for no table.
    std::vector<CConnection> Routing()
    {
        const CMIDIRoutingTable* table = CMIDIRoutingTable::Of(Property("slot_routing").GetValue());
        if (table == nullptr)
            return {};
        std::vector<CConnection> connections(table->GetConnections().begin(), table->GetConnections().end());
        std::sort(connections.begin(), connections.end());
        return connections;
    }

    CMenuTree menus;
};

} // namespace

TEST_F(LoadAudioPluginMenuTest, AnEmptySlotOffersLoadingPastingAndUndoTracking)
{
    ASSERT_TRUE(OpenSlot());
    EXPECT_EQ((CLines{"Load VST...", "Load VST3...", "Load AU...", "Paste (off)", "Paste with Map (off)", "-",
                      "Track Undo [x]"}),
              Open());
    // Without a mapping property the item for pasting with a map is gone, not just disabled.
    ASSERT_TRUE(OpenWithout("param_mapping_property_id"));
    EXPECT_EQ((CLines{"Load VST...", "Load VST3...", "Load AU...", "Paste (off)", "-", "Track Undo [x]"}), Open());
}

TEST_F(LoadAudioPluginMenuTest, AMissingPluginOffersMoreInfoAndRelocationForItsFormat)
{
    Tavrel::Testing::CScratchUserRoot root;
    ASSERT_TRUE(OpenSlot());
    Audio::VSTHost::CVSTPluginPropertyValue vst;
    // The load has to fail. The value still counts as a VST plug-in but has none running, which is
    // the state the menu treats as missing.
    EXPECT_FALSE(vst.LoadPlugin("/nowhere/Echo.vst", 0));
    SetSlot(vst);
    const CLines loadAndPaste = {"Load VST...", "Load VST3...", "Load AU...", "Paste (off)", "Paste with Map (off)",
                                 "No Plug-in"};
    CLines expected = {"More Info", "Relocate...", "Bypass (off)", "-"};
    expected.insert(expected.end(), loadAndPaste.begin(), loadAndPaste.end());
    expected.insert(expected.end(), {"-", "Track Undo [x]"});
    EXPECT_EQ(expected, Open());

    // A format that cannot be relocated.
    SetSlot(CTestPluginValue());
    // Index 1 is "Relocate..."; the other items stay as they were.
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(expected, Open());
}

TEST_F(LoadAudioPluginMenuTest, ARunningPluginOffersItsEditorPresetsMappingRoutingAndRenaming)
{
    ASSERT_TRUE(OpenSlot());
    CTestPlugin& plugin = Load("Phaser");
    // A new test plug-in has neither presets nor parameters, hence the two disabled submenus.
    const CLines expected = {"Show Editor",
                             "Bypass",
                             "Presets (off)",
                             "Cut",
                             "Copy",
                             "Center Editor",
                             "-",
                             "Load VST...",
                             "Load VST3...",
                             "Load AU...",
                             "Paste (off)",
                             "Paste with Map (off)",
                             "No Plug-in",
                             "-",
                             "Params Map (off)",
                             "MIDI Input",
                             "MIDI Output",
                             "Audio I/O...",
                             "-",
                             "Rename...",
                             "Track Undo [x]"};
    EXPECT_EQ(expected, Open());

    // Shown editor, bypass, presets, undo tracking off.
    plugin.processor.params.Add("Drive");
    plugin.presets.Add("Warm");
    plugin.presets.Add("Cold");
    Param("slot_show_editor").SetValue(1.0);
    plugin.processor.bypassed = true;
    Param("slot_track_undo").SetValue(0.0);
    const CLines top = Open();
    // The states change titles and marks but not the number of items, so the fixed indices below
    // stay valid; index 14 is the item after the second separator.
    ASSERT_EQ(expected.size(), top.size());
    EXPECT_EQ("Hide Editor", top[0]);
    EXPECT_EQ("Bypass [x]", top[1]);
    EXPECT_EQ("Presets", top[2]);
    EXPECT_EQ("Params Map", top[14]);
    EXPECT_EQ("Track Undo", top.back());
    EXPECT_EQ((CLines{"Warm", "Cold"}), menus.SubMenu("Presets"));

    // The load counters show that the chosen preset was loaded once and its neighbour not at all.
    Choose({"Presets", "Cold"});
    EXPECT_EQ(1, static_cast<CTestPresets::CPreset&>(plugin.presets.GetItem(1)).loads);
    EXPECT_EQ(0, static_cast<CTestPresets::CPreset&>(plugin.presets.GetItem(0)).loads);
}

TEST_F(LoadAudioPluginMenuTest, WithoutNamesOrANumberTheirItemsAreLeftOut)
{
    // No plug-in number: no mapping or routing; no name string: no rename.
    std::string text = Tavrel::AppEngine::Testing::ReadText(std::string(TAVREL_UI_FIXTURES) + "/slot.xml");
    // The lengths are those of the replaced text: 19 is the property id up to its closing quote,
    // 40 and 33 are whole attributes. The property and the action's reference to it must get the
    // same new id, or the action would not find its slot.
    text.replace(text.find("dsp.input_property0\" exposed"), 19, "dsp.slot");
    text.replace(text.find("plugin_property_id=\"dsp.input_property0\""), 40, "plugin_property_id=\"dsp.slot\"");
    text.replace(text.find("plugin_name_string_id=\"slot_name\""), 33, "");
    ASSERT_TRUE(OpenSlotText(text));
    // The id is given because the default one no longer exists in this skin.
    SetSlot(CTestPluginValue(new CTestPlugin("Phaser")), "dsp.slot");
    const CLines top = Open();
    EXPECT_EQ(std::find(top.begin(), top.end(), "Params Map (off)"), top.end());
    EXPECT_EQ(std::find(top.begin(), top.end(), "MIDI Input"), top.end());
    EXPECT_EQ(std::find(top.begin(), top.end(), "Rename..."), top.end());
    // This item needs neither a name nor a number. Finding it proves that the running plug-in's
    // menu did open, so the three absences above mean something.
    EXPECT_NE(std::find(top.begin(), top.end(), "Audio I/O..."), top.end());
}

TEST_F(LoadAudioPluginMenuTest, MappedParametersNameTheirControlOrTheirSlot)
{
    ASSERT_TRUE(OpenSlot());
    auto* plugin = new CTestPlugin("Filter");
    plugin->processor.params.Add("Cutoff");
    plugin->processor.params.Add("Resonance");
    plugin->processor.params.Add("Drive");
    SetSlot(CTestPluginValue(plugin));
    // Slot 0 and slot 5 (beyond the four controls); an entry of another
    // plug-in and one past the parameters are not this slot's.
    CParamsMappingTable table(7);
    // The position in the table is the control and the entry is {plug-in, parameter}. Entry 0 ties
    // Cutoff to Knob A; entry 5 ties Resonance to a position with no control, so its number is
    // shown. Entry 2 belongs to plug-in 1, which leaves Drive unticked, and entry 3 names
    // parameter 9 of three.
    table.GetEntries()[0] = CParamsMappingTable::PluginParamIndex(0, 0);
    table.GetEntries()[2] = CParamsMappingTable::PluginParamIndex(1, 2);
    table.GetEntries()[3] = CParamsMappingTable::PluginParamIndex(0, 9);
    table.GetEntries()[5] = CParamsMappingTable::PluginParamIndex(0, 1);
    SetSlot(table, "slot_mapping");
    const CLines top = Open();
    EXPECT_NE(std::find(top.begin(), top.end(), "Params Map [x]"), top.end());
    EXPECT_EQ((CLines{"Map All Params", "Learn Mode (Off)", "Reset All Assignments", "-", "Cutoff (Knob A) [x]",
                      "Resonance (Assign # 5) [x]", "Drive"}),
              menus.SubMenu("Params Map"));

    // Without a table nothing is ticked.
    SetSlot(DataModel::Objects::CEmptyDynamicPropertyValue(), "slot_mapping");
    Open();
    EXPECT_EQ((CLines{"Map All Params", "Learn Mode (Off)", "Reset All Assignments", "-", "Cutoff", "Resonance",
                      "Drive"}),
              menus.SubMenu("Params Map"));
}

TEST_F(LoadAudioPluginMenuTest, MIDIInputsShowWhatFeedsThePluginAndAChannelReplacesAllChannels)
{
    ASSERT_TRUE(OpenWith("midi_input_ports", "In A;In B;In C"));
    Load("Synth");
    // Ports 0 and 2 feed this plug-in on all channels; port 1 feeds plug-in 3 and must not tick
    // anything here.
    SetRouting({CConnection(0, 0, 1, 0, 0), CConnection(0, 2, 1, 0, 0), CConnection(0, 1, 1, 3, 0)});
    Open();
    const CLines input = menus.SubMenu("MIDI Input [x]");
    // Three lines come first, then 20 for each port: its title, None, All Channels, a separator
    // and 16 channels. Port p's title is therefore at 3 + 20p, and channel c is c + 3 lines below
    // it: for In C, 43 and 50 for channel 4.
    ASSERT_EQ(3u + 3u * 20u, input.size());
    EXPECT_EQ((CLines{"None", "All Inputs", "-", "In A [x]"}), CLines(input.begin(), input.begin() + 4));
    // Port 0's submenu, then port 1 (routed to another plug-in only), then 2.
    EXPECT_EQ("  None", input[4]);
    EXPECT_EQ("  All Channels [x]", input[5]);
    EXPECT_EQ("In B", input[4 + 19]);
    EXPECT_EQ("  None [x]", input[4 + 20]);
    EXPECT_EQ("In C [x]", input[3 + 2 * 20]);
    EXPECT_EQ("  Channel 4", input[3 + 2 * 20 + 7]);

    // The new channel 4 connection takes the place of port 2's connection for all channels. Port 0
    // and the other plug-in's connection are left alone.
    Choose({"MIDI Input", "In C", "Channel 4"});
    EXPECT_EQ((std::vector<CConnection>{CConnection(0, 0, 1, 0, 0), CConnection(0, 1, 1, 3, 0),
                                        CConnection(0, 2, 1, 0, 4)}),
              Routing());
    Open();
    EXPECT_EQ("  Channel 4 [x]", menus.SubMenu("MIDI Input [x]")[3 + 2 * 20 + 7]);

    // All inputs, then none.
    Choose({"MIDI Input", "All Inputs"});
    Open();
    EXPECT_EQ("All Inputs [x]", menus.SubMenu("MIDI Input [x]")[1]);
    // None removes this plug-in's inputs only; the connection to plug-in 3 survives.
    Choose({"MIDI Input", "None"});
    EXPECT_EQ((std::vector<CConnection>{CConnection(0, 1, 1, 3, 0)}), Routing());
}

TEST_F(LoadAudioPluginMenuTest, MIDIOutputsListEveryPortAndToggleThem)
{
    ASSERT_TRUE(OpenWith("midi_output_ports", "Out A;Out B;Out C;Out D"));
    Load("Synth");
    // An empty table is set first because the commands edit an existing table and don't create
    // one, as the end of this test shows.
    SetRouting({});
    Open();
    EXPECT_EQ((CLines{"None [x]", "All Outputs", "-", "Out A", "Out B", "Out C", "Out D"}),
              menus.SubMenu("MIDI Output"));
    // Choosing the same port twice adds its connection and then removes it.
    Choose({"MIDI Output", "Out C"});
    EXPECT_EQ((std::vector<CConnection>{CConnection(1, 0, 0, 2, 0)}), Routing());
    Choose({"MIDI Output", "Out C"});
    EXPECT_EQ(std::vector<CConnection>(), Routing());
    Choose({"MIDI Output", "All Outputs"});
    EXPECT_EQ(4u, Routing().size());
    Choose({"MIDI Output", "None"});
    EXPECT_EQ(std::vector<CConnection>(), Routing());

    // Without a table the commands change nothing.
    SetSlot(DataModel::Objects::CEmptyDynamicPropertyValue(), "slot_routing");
    // The property is checked directly afterwards, since Routing would also be empty for a newly
    // made table without connections.
    Choose({"MIDI Output", "All Outputs"});
    EXPECT_EQ(nullptr, CMIDIRoutingTable::Of(Property("slot_routing").GetValue()));
}

TEST_F(LoadAudioPluginMenuTest, TheItemsOwnOperationsToggleWhatTheyShow)
{
    ASSERT_TRUE(OpenSlot());
    CTestPlugin& plugin = Load("Phaser");

    Choose({"Track Undo"});
    EXPECT_FALSE(Action().IsTrackingUndo());
    // The action's own state and the skin's parameter have to agree after each toggle.
    EXPECT_EQ(0.0, Value("slot_track_undo"));
    Choose({"Track Undo"});
    EXPECT_TRUE(Action().IsTrackingUndo());
    EXPECT_EQ(1.0, Value("slot_track_undo"));

    Choose({"Bypass"});
    EXPECT_TRUE(plugin.processor.bypassed);
    EXPECT_EQ(1.0, Value("slot_bypass"));
    Choose({"Bypass"});
    EXPECT_FALSE(plugin.processor.bypassed);
    EXPECT_EQ(0.0, Value("slot_bypass"));

    Choose({"Show Editor"});
    EXPECT_EQ(1.0, Value("slot_show_editor"));
    ASSERT_NE(nullptr, Action().GetEditorWindow());
    EXPECT_TRUE(Action().GetEditorWindow()->HasSystemObject());
    // The item's title follows the editor's state, so the same item now has to be chosen under its
    // other name.
    Choose({"Hide Editor"});
    EXPECT_EQ(0.0, Value("slot_show_editor"));
    // Hiding destroys the system window but keeps the window object, so the pointer may still be
    // used.
    EXPECT_FALSE(Action().GetEditorWindow()->HasSystemObject());
    Choose({"Center Editor"});
    EXPECT_EQ(1.0, Value("slot_show_editor")) << "centring shows a closed editor";
    EXPECT_TRUE(Action().GetEditorWindow()->HasSystemObject());

    // Dismissed: nothing runs.
    Open();
    EXPECT_EQ(1.0, Value("slot_show_editor"));
}

TEST_F(LoadAudioPluginMenuTest, RenameEditsTheCustomNameThatTheSlotShows)
{
    ASSERT_TRUE(OpenSlot());
    Load("Phaser");
    Platform::Testing::CModalResponder modal;
    // The dialog's answer is set up before the item is chosen, because the modal dialog runs
    // inside Choose. Return confirms the typed name.
    modal.Run([](NSWindow* window) {
        Platform::Testing::CEventInjector keys(window);
        keys.Type(u"Amp Two");
        keys.Key(u'\r');
    });
    Choose({"Rename..."});
    EXPECT_EQ("Amp Two", Text("slot_custom_name"));
    EXPECT_EQ("Amp Two", Text("slot_name"));
    // Without a plug-in running there is nothing to rename.
    Empty();
    const CLines top = Open();
    EXPECT_EQ(std::find(top.begin(), top.end(), "Rename..."), top.end());
}

TEST_F(LoadAudioPluginMenuTest, TheItemsRunTheMappingAndUnloadingOperations)
{
    ASSERT_TRUE(OpenSlot());
    auto* plugin = new CTestPlugin("Filter");
    plugin->processor.params.Add("Cutoff");
    plugin->processor.params.Add("Resonance");
    SetSlot(CTestPluginValue(plugin));

    // Choosing an unassigned parameter maps it to the first control: one entry {0, 1}, plug-in 0
    // and parameter 1, which the menu then shows as Knob A.
    Choose({"Params Map", "Resonance"});
    const CParamsMappingTable* table = CParamsMappingTable::Of(Property("slot_mapping").GetValue());
    ASSERT_NE(nullptr, table);
    ASSERT_EQ(1, table->GetEntries().GetSize());
    EXPECT_EQ(CParamsMappingTable::PluginParamIndex(0, 1), table->GetEntries()[0]);
    Open();
    EXPECT_EQ("Resonance (Knob A) [x]", menus.SubMenu("Params Map [x]").back());

    Choose({"Params Map", "Reset All Assignments"});
    Open();
    EXPECT_EQ("Resonance", menus.SubMenu("Params Map").back());

    // This unloads the plug-in, so the local pointer must not be used from here on.
    Choose({"No Plug-in"});
    EXPECT_EQ("No Plug-in", Text("slot_name"));
    EXPECT_EQ(nullptr, Action().GetRunningPlugin());
}
