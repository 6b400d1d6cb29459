// The plug-in core as a skin model finds it: which names are published for
// which required ids, the descriptions they carry, the hooks they run and
// the proxies that bring the core's changes onto the model's own timer.

#include "editor/PluginPublication.h"
#include "editor/tests/support/PublicationRig.h"

#include "SkinEngine/reader/tests/support/PublishedObjects.h"
#include "audio/plugin/MIDIController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <limits>
#include <thread>

using namespace Tavrel;
using EditorTests::CCountingCommand;
using EditorTests::CParamTable;
using ModelTests::ExpectPublished;
using ModelTests::FindParam;
using ModelTests::FindWritableParam;
using ModelTests::SPublishedParam;
// The set is sorted and free of duplicates, so two lists of names compare equal whatever order
// they were published in.
typedef std::set<std::string> CNames;

namespace {

// Each test first prepares `connections`, then publishes from it into the fixture's `model`, and
// moves `timer` by hand to let core changes through. Tests that publish more than once put a new
// model in place before each publication.
class PublicationTest : public EditorTests::CPublicationTest
{
protected:
    // A null `required` asks for every name the tables offer, and a hook left null is simply not
    // given. The hooks are in the order any input, non-trigger input, input CC, output CC.
    void Publish(AppEngine::ISkinModelExposure* required, Core::ICommand* onInput = nullptr,
                 Core::ICommand* onNonTrigger = nullptr, Core::ICommand* onInputCC = nullptr,
                 Core::ICommand* onOutputCC = nullptr)
    {
        // The tables are taken from `connections` as they stand at this call, so a test has to
        // swap or clear its entries before publishing.
        Audio::Plugin::PublishPluginObjects(connections, *model, required, onInput, onNonTrigger, onInputCC, onOutputCC,
                                        false);
    }
};

TEST_F(PublicationTest, OnlyTheRequiredNamesArePublishedAndTheLastMessageAlways)
{
    // `required` holds the ids a skin asks for, `published` the complete set expected in return.
    struct SCase
    {
        std::vector<std::string> required;
        CNames published;
    };
    // A ".paused" id brings its base name along, but a base name does not bring its switch:
    // "dsp.input3" alone gives no "dsp.input3.paused". An index the core does not have, such as
    // "dsp.input9", is left out without disturbing its neighbours. A MIDI field comes alone:
    // "midi.input1.cc" does not bring "midi.input1.min".
    const SCase cases[] = {
        {{"dsp.input3"}, {"dsp.input3", "midi.last_message"}},
        {{"dsp.input3.paused"}, {"dsp.input3", "dsp.input3.paused", "midi.last_message"}},
        {{"dsp.input3", "dsp.input9", "dsp.output_curve0.paused"},
         {"dsp.input3", "dsp.output_curve0", "dsp.output_curve0.paused", "midi.last_message"}},
        {{"dsp.sample_rate", "midi.input1.cc", "midi.output0.enabled", "midi.last_message.channel"},
         {"dsp.sample_rate", "midi.input1.cc", "midi.output0.enabled", "midi.last_message",
          "midi.last_message.channel"}},
        {{"dsp.private_output0.paused", "dsp.private_output1", "dsp.input_string0"},
         {"dsp.private_output0", "dsp.private_output0.paused", "dsp.private_output1", "dsp.input_string0",
          "midi.last_message"}},
    };
    for (const SCase& c : cases)
    {
        // The first required id labels the case in a failure, so no case may have an empty list.
        SCOPED_TRACE(*c.required.begin());
        // A new model for each case, as names published by the case before would otherwise be
        // counted again.
        model.reset(new AppEngine::CSkinModel(&timer, nullptr, &log));
        Publish(Require(c.required));
        // Whole sets are compared, so a superfluous name fails the case just as a missing one
        // does.
        EXPECT_EQ(c.published, PluginNames());
    }
}

TEST_F(PublicationTest, WithoutARequiredSetEveryNameOfTheTablesIsThere)
{
    Publish(nullptr);
    const CNames names = PluginNames();
    // "Bypass" and the filter's four parameters; every family with its
    // pause switches; five fields per MIDI CC setting.
    std::vector<std::string> expected = {"dsp.sample_rate", "dsp.max_block_size", "dsp.connected_inputs_count",
                                         "dsp.connected_outputs_count", "dsp.input_busses_count",
                                         "dsp.output_busses_count", "midi.last_message", "midi.last_message.channel",
                                         "midi.last_message.cc"};
    // The number is how many indices the family has. Each index gives two names, so these twelve
    // give 24, starting with "dsp.input0" and "dsp.input0.paused".
    const std::pair<const char*, int> families[] = {
        {"dsp.input", 5},         {"dsp.output", 1},        {"dsp.private_output", 2}, {"dsp.input_curve", 1},
        {"dsp.output_curve", 1},  {"dsp.input_string", 1},  {"dsp.output_string", 1},
    };
    for (const auto& family : families)
    {
        for (int i = 0; i < family.second; ++i)
        {
            expected.push_back(family.first + std::to_string(i));
            expected.push_back(family.first + std::to_string(i) + ".paused");
        }
    }
    // Five input settings and one output setting with five fields each add 30 names. With the nine
    // fixed ones and the 24 of the families, 63 names are looked for.
    for (const char* direction : {"midi.input", "midi.output"})
        for (int i = 0; i < (std::string(direction) == "midi.input" ? 5 : 1); ++i)
            for (const char* field : {".channel", ".cc", ".min", ".max", ".enabled"})
                expected.push_back(direction + std::to_string(i) + field);
    // This loop checks presence only, and an extra name does not fail it. The two lookups that
    // follow check for names that must be absent.
    for (const std::string& name : expected)
        EXPECT_EQ(1u, names.count(name)) << name;
    // The five inputs have the indices 0 to 4, so 5 is the first one past the end.
    EXPECT_EQ(nullptr, model->GetObjectsDictionary().GetObject("dsp.input5")) << "no index past the core's";
    EXPECT_EQ(nullptr, model->GetObjectsDictionary().GetObject("dsp.input_surface0"));
}

TEST_F(PublicationTest, ProcessingValuesAreDescribedAsTheSkinShowsThem)
{
    // Sample rate and block size are published without a practical upper limit, which shows as the
    // largest double.
    const double largest = std::numeric_limits<double>::max();
    struct SCase
    {
        bool processInfo;
        std::vector<SPublishedParam> rows;
    };
    // The test filter's main configuration has two inputs and two outputs;
    // the bus counts are what its process info reports.
    const Audio::DSP::IProcessInfo& info = *connections.GetProcessInfo();
    // Both counts are read before the loop, because its second case sets `processInfo` to null.
    const double inputBusses = info.GetMaxInputsCount();
    const double outputBusses = info.GetMaxOutputsCount();
    // The process info supplies the upper limits: two connected inputs at most with it, the
    // largest int without it. The case without it has to stay last, since the pointer is not put
    // back between cases.
    const SCase cases[] = {
        {true,
         {{"dsp.sample_rate", false, "Sample Rate", 0, largest, 0, 2, {{44100, "44100.00"}}},
          {"dsp.max_block_size", false, "Max Block Size", 0, largest, 0, 2, {}},
          {"dsp.connected_inputs_count", false, "Connected Audio Inputs", 0, 2, 0, 1, {}},
          {"dsp.connected_outputs_count", false, "Connected Audio Outputs", 0, 2, 0, 1, {}},
          {"dsp.input_busses_count", false, "Audio Input Busses", 0, inputBusses, 0, 1, {}},
          {"dsp.output_busses_count", false, "Audio Output Busses", 0, outputBusses, 0, 1, {}}}},
        {false,
         {{"dsp.connected_inputs_count", false, "Connected Audio Inputs", 0, INT_MAX, 0, 1, {}},
          {"dsp.output_busses_count", false, "Audio Output Busses", 0, 2147483647, 0, 1, {}}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.processInfo ? "with process info" : "without process info");
        model.reset(new AppEngine::CSkinModel(&timer, nullptr, &log));
        if (!c.processInfo)
            connections.processInfo = nullptr;
        Publish(nullptr);
        for (const SPublishedParam& row : c.rows)
            ExpectPublished(*model, row);
    }
    // This is still the model of the last case, so the units are there without process info too.
    EXPECT_STREQ("Hz", FindParam(*model, "dsp.sample_rate")->GetInfo().GetUnit());
    EXPECT_STREQ("samples", FindParam(*model, "dsp.max_block_size")->GetInfo().GetUnit());

    // A missing value leaves out just its own name.
    model.reset(new AppEngine::CSkinModel(&timer, nullptr, &log));
    // `processInfo` is still null here as well. The block size does not depend on the sample
    // rate's entry and has to stay published.
    connections.sampleRate = nullptr;
    Publish(nullptr);
    EXPECT_EQ(nullptr, FindParam(*model, "dsp.sample_rate"));
    EXPECT_NE(nullptr, FindParam(*model, "dsp.max_block_size"));
}

TEST_F(PublicationTest, ProxiesFollowTheCoreOnTheModelsTimerOnly)
{
    Publish(nullptr);
    // The parameters are looked up once and kept, so the later checks see the same published
    // objects change their values.
    AppEngine::CParamFaces::Const* rate = FindParam(*model, "dsp.sample_rate");
    AppEngine::CParamFaces::Writable* input = FindWritableParam(*model, "dsp.input1");
    ASSERT_NE(nullptr, rate);
    ASSERT_NE(nullptr, input);
    const double before = rate->GetValue();
    // If the rate were 12345 from the start, the checks below would pass without anything having
    // moved.
    ASSERT_NE(12345.0, before);
    Processor().Init(12345.0, Audio::DSP::CAudioInitSettings());
    EXPECT_EQ(before, rate->GetValue()) << "nothing moves before the model's timer ticks";
    // The core holds 7 at once, while the published input still shows its earlier 1 until the
    // tick.
    SetParam(1, 7.0);
    EXPECT_EQ(1.0, input->GetValue());
    timer.TickAll();
    EXPECT_EQ(12345.0, rate->GetValue());
    EXPECT_EQ(7.0, input->GetValue());

    // The skin's writes go straight to the core.
    input->SetValue(3.0);
    // There is no tick between the write and this check: only the way from the core to the model
    // waits for the timer.
    EXPECT_EQ(3.0, Param(1));
    EXPECT_EQ(nullptr, FindWritableParam(*model, "dsp.output0")) << "outputs are read-only";
}

TEST_F(PublicationTest, APausedMeterStaysFrozenWhileAudioRunsAndFollowsAgainWhenResumed)
{
    // The ".paused" id brings the first meter with its switch. The second meter is published
    // without a switch and serves as the control that keeps moving.
    Publish(Require({"dsp.private_output0.paused", "dsp.private_output1"}));
    Audio::DSP::CAudioInitSettings setup;
    setup.maxBlockSize = 441;
    // The blocks below have 441 samples, just the maximum given here; at 44100 Hz each stands for
    // 10 ms of audio.
    Processor().Init(44100.0, setup);
    AppEngine::CParamFaces::Const* meter = FindParam(*model, "dsp.private_output0");
    AppEngine::CParamFaces::Const* other = FindParam(*model, "dsp.private_output1");
    AppEngine::CParamFaces::Writable* paused = FindWritableParam(*model, "dsp.private_output0.paused");
    // These checks leave the test when they fail, so they come before the audio thread starts:
    // destroying a thread that was not joined ends the whole program. While it runs, only EXPECT
    // is used.
    ASSERT_NE(nullptr, meter);
    ASSERT_NE(nullptr, other);
    ASSERT_NE(nullptr, paused);
    EXPECT_EQ(0.0, paused->GetValue());

    // The audio thread sets both meters to the level on every block; the
    // core publishes them every other block.
    std::atomic<double> level{10.0};
    // The two threads share just these atomics directly: `level` and `stop` go to the audio
    // thread, `blocks` comes back from it.
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        for (int k = 1; !stop.load(); ++k)
        {
            filter->SetPrivateValue(0, level.load());
            filter->SetPrivateValue(1, level.load());
            Audio::DSP::CProcessingBlock block;
            block.samplesCount = 441;
            Processor().Process(block);
            // The count is stored after `Process` returns, so a reader who sees k knows that k
            // blocks are finished.
            blocks.store(k);
        }
    });
    // Sets the level and lets the audio publish it, then ticks the model.
    const auto play = [&](double value) {
        // The level is stored before the count is read. The block then under way, start + 1, may
        // still carry the old level, but start + 2 to start + 4 carry the new one. With a
        // publication every other block, at least one of these three publishes it.
        level.store(value);
        const int start = blocks.load();
        while (blocks.load() < start + 4)
            std::this_thread::yield();
        // The audio goes on during the tick, but with an unchanged level, so the values can be
        // compared exactly.
        timer.TickAll();
    };
    play(10.0);
    EXPECT_EQ(10.0, meter->GetValue()) << "the meter follows the audio";

    paused->SetValue(1.0);
    EXPECT_EQ(1.0, paused->GetValue());
    // Three different levels, so a meter that merely lagged by one tick would show 20 or 30 and
    // fail.
    for (const double value : {20.0, 30.0, 40.0})
    {
        play(value);
        EXPECT_EQ(10.0, meter->GetValue());
        EXPECT_EQ(value, other->GetValue()) << "only the paused meter stops";
    }
    // Resuming is checked with a new level, 50, which the meter can only show if it follows the
    // core again.
    paused->SetValue(0.0);
    play(50.0);
    EXPECT_EQ(50.0, meter->GetValue());
    // The thread uses this function's locals by reference and must be joined before they go.
    stop.store(true);
    audio.join();
}

TEST_F(PublicationTest, ATriggerInputRunsOnlyTheFirstHookAndOtherInputsRunBoth)
{
    using DataModel::Objects::kParamTypeReal;
    using DataModel::Objects::kParamTypeTrigger;
    // Index 0 is the real parameter and index 1 the trigger, published as "dsp.input0" and
    // "dsp.input1".
    CParamTable params({kParamTypeReal, kParamTypeTrigger});
    connections.inputParams = &params;
    CCountingCommand onInput;
    CCountingCommand onNonTrigger;
    Publish(nullptr, &onInput, &onNonTrigger);

    // `input` and `nonTrigger` are the runs expected of the two hooks after one tick.
    struct SCase
    {
        const char* what;
        std::function<void()> change;
        int input;
        int nonTrigger;
    };
    const SCase cases[] = {
        {"a real input changed by the core", [&] { params.GetItem(0).SetValue(2.0); }, 1, 1},
        {"a trigger input changed by the core", [&] { params.GetItem(1).SetValue(1.0); }, 1, 0},
        {"an input curve changed by the core",
         [&] { Core().GetConnections().GetInputCurves()->GetItem(0).SetValue(Audio::Plugin::Testing::CTracedFunction(3.0)); },
         1, 1},
        {"an input string changed by the core",
         [&] { Core().GetConnections().GetInputStrings()->GetItem(0).SetValue("new"); }, 1, 1},
        {"an output changed by the audio", [&] {
             // An output reaches the core by way of a processed block. It is no input, so neither
             // hook may run.
             filter->SetOutputValue(0, 0.5);
             Audio::DSP::CProcessingBlock block;
             block.samplesCount = 64;
             Processor().Process(block);
         }, 0, 0},
    };
    Processor().Init(44100.0, Audio::DSP::CAudioInitSettings());
    // This tick delivers whatever the start of processing changed, so that the first case counts
    // its own change alone.
    timer.TickAll();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        onInput.count = 0;
        onNonTrigger.count = 0;
        c.change();
        EXPECT_EQ(0, onInput.count) << "a core change is heard on the next tick";
        timer.TickAll();
        EXPECT_EQ(c.input, onInput.count);
        EXPECT_EQ(c.nonTrigger, onNonTrigger.count);
    }

    // The skin's own write is announced at once, and not again at the tick.
    onInput.count = 0;
    // The second case left the trigger at 1, so writing 0 is a real change. As a trigger it runs
    // the first hook only.
    FindWritableParam(*model, "dsp.input1")->SetValue(0.0);
    EXPECT_EQ(1, onInput.count);
    EXPECT_EQ(0, onNonTrigger.count);
    timer.TickAll();
    EXPECT_EQ(1, onInput.count);
    // The table of parameters goes before the fixture's model.
    model.reset();
}

TEST_F(PublicationTest, MIDISettingsCarryTheirParametersDescriptionsAndRunTheirHooksAtTheSkinsWrite)
{
    CCountingCommand onInput;
    CCountingCommand onNonTrigger;
    CCountingCommand onInputCC;
    CCountingCommand onOutputCC;
    Publish(nullptr, &onInput, &onNonTrigger, &onInputCC, &onOutputCC);
    Audio::Plugin::IMIDICCSetting& setting = Core().GetMIDIController().GetInputCCSettings().GetItem(0);
    // The limits are the parameter's own description under another name:
    // "Bypass" shows its own texts.
    const DataModel::Objects::IConstParamInfo& bypass = Core().GetInputParamInfos().GetItem(0);
    // The text for "on" is taken from the parameter itself, so the row below checks that the
    // description was carried over and not a fixed word.
    const std::string bypassOn = ModelTests::ValueText(bypass, 1.0);
    // After the title come minimum, maximum, default and type. Channel, CC and enabled have ranges
    // of their own, while min and max take the range of the parameter: "P1 max" runs from 0 to 10
    // like P1.
    const SPublishedParam rows[] = {
        {"midi.input0.cc", true, "Bypass CC", 0, 127, 65, 1, {{65, "65"}}},
        {"midi.input0.channel", true, "Bypass Channel", 0, 16, 0, 1, {{0, "0"}, {16, "16"}}},
        {"midi.input0.min", true, "Bypass min", bypass.GetMin(), bypass.GetMax(), bypass.GetDefault(),
         static_cast<int>(bypass.GetType()), {{1, bypassOn}}},
        {"midi.input0.enabled", true, "Bypass Enabled", 0, 1, 0, 0, {{0, "Off"}, {1, "On"}}},
        {"midi.input2.max", true, "P1 max", 0, 10, 1, 2, {}},
        {"midi.output0.cc", true, "Out0 CC", 0, 127, 65, 1, {}},
    };
    for (const SPublishedParam& row : rows)
        ExpectPublished(*model, row);
    EXPECT_EQ(static_cast<double>(setting.GetNumber()), FindParam(*model, "midi.input0.cc")->GetValue());

    // Each write names the one CC hook, input or output, that it may run.
    const struct
    {
        const char* id;
        double value;
        int inputCC;
        int outputCC;
    } writes[] = {{"midi.input0.channel", 5, 1, 0}, {"midi.output0.cc", 12, 0, 1}};
    for (const auto& write : writes)
    {
        SCOPED_TRACE(write.id);
        // The counters are cleared in each pass because the tick at the end of the pass before may
        // have run hooks again.
        onInput.count = onNonTrigger.count = onInputCC.count = onOutputCC.count = 0;
        // The counts are read with no tick in between. Setting the channel to 5 runs both general
        // hooks and the input CC hook once each, and leaves the output CC hook alone.
        FindWritableParam(*model, write.id)->SetValue(write.value);
        EXPECT_EQ(1, onInput.count);
        EXPECT_EQ(1, onNonTrigger.count);
        EXPECT_EQ(write.inputCC, onInputCC.count);
        EXPECT_EQ(write.outputCC, onOutputCC.count);
        // The setting's other fields follow on the next tick.
        timer.TickAll();
    }
    EXPECT_EQ(5, setting.GetChannel());

    // A change made elsewhere is heard on the next tick.
    onInputCC.count = 0;
    setting.SetNumber(20);
    EXPECT_EQ(0, onInputCC.count);
    timer.TickAll();
    // Only at least one run is asked for; how many of the setting's fields announce the change is
    // left open.
    EXPECT_GE(onInputCC.count, 1);
    EXPECT_EQ(20.0, FindParam(*model, "midi.input0.cc")->GetValue());
}

// Each setting belongs to the parameter of its index: a core that reports
// more settings than parameters (or fewer) gets as many as both have, and
// one warning per family.
TEST_F(PublicationTest, SettingsAndParametersOfDifferentCountsPublishWhatBothHaveAndWarnOnce)
{
    using DataModel::Objects::kParamTypeReal;
    struct SCase
    {
        int settings;
        int params;
        int published;
    };
    // The published count is the smaller of the two: 3 settings over 2 parameters give 2, and 2
    // over none give 0. The last case has equal counts and must stay silent.
    for (const SCase& c : {SCase{3, 2, 2}, SCase{1, 2, 1}, SCase{2, 0, 0}, SCase{2, 2, 2}})
    {
        SCOPED_TRACE(std::to_string(c.settings) + " settings over " + std::to_string(c.params) + " parameters");
        model.reset(new AppEngine::CSkinModel(&timer, nullptr, &log));
        // Cleared for each case, so the counts below cover this publication alone.
        log.Clear();
        // No output settings here and no output parameters below, so a warning can only come from
        // the input family.
        Audio::Plugin::CMIDIController midi(c.settings, 0);
        CParamTable params(std::vector<DataModel::Objects::EParamType>(static_cast<std::size_t>(c.params), kParamTypeReal));
        connections.midiController = &midi;
        connections.inputParams = &params;
        connections.outputParams = nullptr;
        Publish(nullptr);
        // Indices 0 to 3 reach past the largest number of settings, 3, so names beyond either
        // count would be noticed.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(i < c.published, FindParam(*model, ("midi.input" + std::to_string(i) + ".cc").c_str()) != nullptr)
                << i;
        const int warnings = c.settings != c.params ? 1 : 0;
        EXPECT_EQ(warnings, log.GetCount(Core::IMessageLog::kWarning));
        EXPECT_EQ(0, log.GetCount(Core::IMessageLog::kError));
        if (warnings > 0)
        {
            // For the first case this reads "midi.input: 3 MIDI CC settings for 2 parameters; only
            // the first 2 are published".
            EXPECT_EQ("midi.input: " + std::to_string(c.settings) + " MIDI CC settings for " + std::to_string(c.params) +
                          " parameters; only the first " + std::to_string(c.published) + " are published",
                      log.GetMessages().back().text.GetString());
        }
        // The controller and the parameters are locals of this pass. The model published from them
        // has to go first; the reset at the top of the next pass would come after they are
        // destroyed.
        model.reset();
    }
}

TEST_F(PublicationTest, WithoutAMIDIControllerThereIsNoMIDIName)
{
    connections.midiController = nullptr;
    Publish(nullptr);
    // `rfind` from position 0 gives 0 only for a name that starts with "dsp.", so even
    // "midi.last_message", otherwise published every time, must be absent.
    for (const std::string& name : PluginNames())
        EXPECT_EQ(0u, name.rfind("dsp.", 0)) << name;
    // The loop above would also pass with no names at all; this rules that out.
    EXPECT_FALSE(PluginNames().empty());
}

} // namespace
