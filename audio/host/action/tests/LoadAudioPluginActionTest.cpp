/*
 * Tests how the slot action is created from skin attributes, which ids it looks up on connecting,
 * and how it behaves when look-ups fail or connecting is repeated. The factory tests build an
 * action through Create() and, where they connect it, use a model that finds nothing, so ids and
 * their order can be checked without a skin. The fixture tests open a skin first, then use its own
 * action or connect a second one to the same objects. Such second actions are disconnected again
 * by the test.
 */
#include "audio/host/action/tests/support/SlotRig.h"

#include "foundation/containers/NamedAttributes.h"
#include "foundation/utilities/MemMessageLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio::PluginHost;
using namespace Tavrel::Audio::PluginHost::Testing;

namespace {

// A model access that finds nothing and records what was asked for, as the
// pre-parse pass does.
class CRecordingModel : public AppEngine::IAppModelConnect
{
public:
    // Records the id before answering null, so the list shows that Connect() goes on asking after
    // a look-up has failed.
    Runtime::IDynamicObject* GetObject(const char* id) override
    {
        asked.push_back(id);
        return nullptr;
    }
    System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
    System::ITimerProvider* GetTimerProvider() override { return nullptr; }

    std::vector<std::string> asked;
};

// Builds an action the way a skin would, from attribute names and values. The factory is a local
// and is gone before the caller uses the action, so the action must not depend on it.
std::unique_ptr<AppEngine::ICustomAction> Create(const std::vector<std::pair<const char*, const char*>>& attributes)
{
    Containers::CNamedAttributes named;
    for (const auto& attribute : attributes)
        named.SetValue(attribute.first, attribute.second);
    CLoadAudioPluginActionFactory factory(nullptr, nullptr, nullptr);
    return std::unique_ptr<AppEngine::ICustomAction>(factory.CreateAction(named));
}

// What the plug-in editor publishes for slot n, and an action on it.
std::string SlotSkin(const std::string& propertyId, const std::string& actionAttributes)
{
    // The property id is written twice, as the published property and as the action's attribute,
    // so the two match. Everything optional has to come in through `actionAttributes`.
    return "<SKIN><PROPERTY id='" + propertyId +
           "'/>"
           "<PARAM id='dsp.sample_rate' max='192000' default='44100'/><PARAM id='dsp.max_block_size' max='8192'/>"
           "<PARAM id='dsp.connected_inputs_count' max='64'/><PARAM id='dsp.connected_outputs_count' max='64'/>"
           "<PARAM id='dsp.input_busses_count' max='16'/><PARAM id='dsp.output_busses_count' max='16'/>"
           "<PARAM id='knob_a' name='Knob A' max='1'/><PARAM id='knob_b' name='Knob B' max='1'/>"
           "<ACTION exposed='true' type='load_plugin_action' id='slot' plugin_property_id='" +
           propertyId + "' " + actionAttributes + "/></SKIN>";
}

class LoadAudioPluginActionTest : public CSlotTest
{
};

} // namespace

TEST(LoadAudioPluginActionFactoryTest, TheFactoryKeepsNoLogAndTheActionSwapsItsOwn)
{
    CLoadAudioPluginActionFactory factory(nullptr, nullptr, nullptr);
    CoreUtilities::CMemMessageLog log;
    // SetMessageLog() answers the log that was set before. A null answer to the second call as
    // well shows that the factory did not keep the first log.
    EXPECT_EQ(nullptr, factory.SetMessageLog(&log));
    EXPECT_EQ(nullptr, factory.SetMessageLog(nullptr));

    std::unique_ptr<AppEngine::ICustomAction> action = Create({});
    CoreUtilities::CMemMessageLog other;
    EXPECT_EQ(nullptr, action->SetMessageLog(&log));
    EXPECT_EQ(&log, action->SetMessageLog(&other));
    // Never connected: disconnecting and running it do nothing.
    action->Disconnect();
    action->Execute();
    action->Disconnect();
}

TEST(LoadAudioPluginActionFactoryTest, WithOnlyThePropertyTheActionAsksForTheFixedIdsAndLogsNothing)
{
    // The null entry stands for leaving the attribute out. Both passes must end in the same
    // look-ups, with the fixed sample rate id.
    for (const char* sampleRate : {static_cast<const char*>(nullptr), ""})
    {
        std::vector<std::pair<const char*, const char*>> attributes = {{"plugin_property_id", "dsp.input_property0"}};
        if (sampleRate != nullptr)
            attributes.push_back({"sample_rate_param_id", sampleRate});
        std::unique_ptr<AppEngine::ICustomAction> action = Create(attributes);
        CRecordingModel model;
        EXPECT_FALSE(action->Connect(model)) << "the pre-parse pass finds nothing";
        // Vectors are compared element by element, so the order of the look-ups is checked along
        // with the ids.
        const std::vector<std::string> expected = {"dsp.input_property0",
                                                   "dsp.sample_rate",
                                                   "dsp.max_block_size",
                                                   "dsp.connected_inputs_count",
                                                   "dsp.connected_outputs_count",
                                                   "dsp.input_busses_count",
                                                   "dsp.output_busses_count",
                                                   "alive",
                                                   "tavrelUI.widget"};
        EXPECT_EQ(expected, model.asked);
        action->Disconnect();
    }
}

TEST(LoadAudioPluginActionFactoryTest, ThePrePassAsksForEveryIdGivenAndEveryListEntry)
{
    std::unique_ptr<AppEngine::ICustomAction> action =
        Create({{"plugin_property_id", "p"},
                {"sample_rate_param_id", "rate"},
                {"max_block_size_param_id", "block"},
                {"plugin_name_string_id", "name"},
                {"plugin_bypass_param_id", "bypass"},
                {"message_string_id", "message"},
                {"mapping_parameters_ids", "a;;b"},
                {"mapping_enabled_param_ids", "on"},
                {"midi_input_ports", "In"},
                {"display_prefix", "not looked up"}});
    CRecordingModel model;
    EXPECT_FALSE(action->Connect(model));
    // The two ids given for sample rate and block size replace the fixed ones in the same
    // positions, and the optional ids follow after the widget. "a;;b" gives three look-ups, the
    // middle one empty. The MIDI port names and the display prefix are plain text and do not
    // appear.
    const std::vector<std::string> expected = {
        "p",     "rate", "block", "dsp.connected_inputs_count", "dsp.connected_outputs_count", "dsp.input_busses_count",
        "dsp.output_busses_count", "alive", "tavrelUI.widget", "name", "bypass", "message", "a", "", "b", "on"};
    EXPECT_EQ(expected, model.asked);
    action->Disconnect();
}

TEST(LoadAudioPluginActionFactoryTest, ThePluginNumberIsWhatFollowsThePropertyPrefix)
{
    // Reading stops at the first character that is not a digit, so "5x" gives 5; a leading space
    // is skipped and a sign is accepted. An id without a number gives -1, which the menu code
    // takes as having no plug-in number.
    const struct
    {
        const char* id;
        int number;
    } cases[] = {{"dsp.input_property3", 3},  {"dsp.input_property0", 0},    {"dsp.input_property12", 12},
                 {"dsp.input_property", -1},  {"slot", -1},                  {"dsp.input_property 7", 7},
                 {"dsp.input_property-2", -2}, {"dsp.input_property5x", 5}, {"7", 7}};
    for (const auto& c : cases)
        EXPECT_EQ(c.number, CLoadAudioPluginAction::PluginNumberOf(c.id)) << c.id;
}

TEST_F(LoadAudioPluginActionTest, WithOnlyThePropertyTheActionConnectsToThePublishedObjectsSilently)
{
    ASSERT_TRUE(OpenSlotText(SlotSkin("dsp.input_property3", "")));
    EXPECT_EQ(std::vector<std::string>(), Errors());
    CLoadAudioPluginAction& action = Action();
    EXPECT_EQ(3, action.GetPluginNumber());
    EXPECT_STREQ("dsp.sample_rate", action.GetSampleRateParamId().GetString());
    EXPECT_STREQ("dsp.max_block_size", action.GetMaxBlockSizeParamId().GetString());
    // No mapping ids were given, so there are no slots, and that is not an error.
    EXPECT_EQ(0, action.GetMappingSlotCount());
    // Connected: a plug-in set into the property is attached.
    auto* plugin = new CTestPlugin("Phaser");
    SetSlot(CTestPluginValue(plugin), "dsp.input_property3");
    // Comparing the pointers shows that the action uses the very plug-in object put into the
    // value.
    EXPECT_EQ(plugin, action.GetRunningPlugin());
}

// A second action on the fixture's objects, with a log of its own.
TEST_F(LoadAudioPluginActionTest, LookUpsThatFailLogTheirIdAndLeaveTheirFeatureInert)
{
    ASSERT_TRUE(OpenSlot());
    CSkinModelAccess access(Model());
    // Covers both kinds of failure: an id that does not exist, and an object of the wrong type,
    // such as a parameter where a string is needed. The first message starts with the colon
    // because the id between the two semicolons is empty.
    const struct
    {
        const char* attribute;
        const char* value;
        const char* message;
    } cases[] = {{"mapping_parameters_ids", "knob_a;;knob_b", ": Unknown identifier (object does not exist)."},
                 {"plugin_custom_name_string_id", "knob_a", "knob_a: Unknown object identifier (wrong object type)."},
                 {"plugin_error_param_id", "nowhere", "nowhere: Unknown identifier (object does not exist)."},
                 {"plugin_loaded_param_id", "slot_name", "slot_name: Unknown object identifier (wrong object type)."}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        std::unique_ptr<AppEngine::ICustomAction> action = Create(
            {{"plugin_property_id", "dsp.input_property0"}, {"plugin_name_string_id", "knob_d_name"}, {c.attribute, c.value}});
        CoreUtilities::CMemMessageLog log;
        action->SetMessageLog(&log);
        // A failed optional look-up does not make Connect() fail; it only leaves one error in the
        // log.
        EXPECT_TRUE(action->Connect(access));
        // An assertion and not an expectation, since the next line reads the first message.
        ASSERT_EQ(1, log.GetCount(Core::IMessageLog::kError));
        EXPECT_STREQ(c.message, log.GetMessages()[0].text.GetString());
        action->Disconnect();
    }

    // "a;;b": three slots, the middle one without a control.
    std::unique_ptr<AppEngine::ICustomAction> action =
        Create({{"plugin_property_id", "dsp.input_property0"}, {"mapping_parameters_ids", "knob_a;;knob_b"}});
    EXPECT_TRUE(action->Connect(access));
    auto& slots = dynamic_cast<CLoadAudioPluginAction&>(*action);
    ASSERT_EQ(3, slots.GetMappingSlotCount());
    EXPECT_EQ(&Param("knob_a"), slots.GetMappingParam(0));
    // The empty entry keeps its place, so "knob_b" stays slot 2 and does not move up to 1.
    EXPECT_EQ(nullptr, slots.GetMappingParam(1));
    EXPECT_EQ(&Param("knob_b"), slots.GetMappingParam(2));
    action->Disconnect();
    EXPECT_EQ(0, slots.GetMappingSlotCount());

    // A custom name that is a parameter: the product name shows.
    action = Create({{"plugin_property_id", "dsp.input_property0"},
                     {"plugin_name_string_id", "knob_d_name"},
                     {"plugin_custom_name_string_id", "knob_a"}});
    EXPECT_TRUE(action->Connect(access));
    // The fixture's own action does find this string, so one load gives two results: the custom
    // name in "slot_name" and the product name in the second action's "knob_d_name".
    String("slot_custom_name").SetValue("Amp Two");
    Load("Phaser", false);
    EXPECT_EQ("Phaser", Text("knob_d_name"));
    EXPECT_EQ("Amp Two", Text("slot_name"));
    action->Disconnect();
}

TEST_F(LoadAudioPluginActionTest, ConnectingTwiceIsConnectingOnce)
{
    ASSERT_TRUE(OpenSlot());
    auto* plugin = new CTestPlugin("Phaser");
    DataModel::Objects::CCaptureParam& tone = plugin->processor.params.Add("Tone");
    SetSlot(CTestPluginValue(plugin));
    CLoadAudioPluginAction& action = Action();
    // The fixture has already connected this action, so the two calls below repeat it on the same
    // objects.
    CSkinModelAccess access(Model());
    EXPECT_TRUE(action.Connect(access));
    EXPECT_TRUE(action.Connect(access));
    EXPECT_EQ(plugin, action.GetRunningPlugin());
    // Slots appended on each connect would show up here as a multiple of four.
    EXPECT_EQ(4, action.GetMappingSlotCount());
    EXPECT_EQ(2, action.GetMidiInputPorts().GetSize());
    EXPECT_EQ(1.0, Value("slot_loaded"));
    EXPECT_EQ("Phaser", Text("slot_name"));

    // One listener per hosted event: a doubled begin would keep the gesture
    // open and nothing would be committed.
    tone.BeginCapture();
    tone.SetValue(0.5);
    tone.EndCapture();
    // One complete gesture on the plug-in's parameter must reach the state command as exactly one
    // notification and one commit.
    EXPECT_EQ(1, stateCommand.notifications);
    EXPECT_EQ(1, stateCommand.commits);
}
